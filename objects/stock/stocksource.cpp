/*
 * Answers two stock questions for the till updates, reading the stock tables afresh on each call.
 * InstallStockSource hands both functions to the venue side as callbacks, and RemoveStockSource
 * puts an empty set in their place. Both functions let through only PLUs that are valid till
 * numbers.
 */
#include "objects/stock/stocksource.h"

#include "framework/bo/bobjectdb.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/backofficesource.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
// Has to pass before any cast to uint16_t: 65536 would otherwise wrap round to 0.
bool tillNumber(qint64 plu) { return plu >= 1 && plu <= 65535; }
} // namespace

std::optional<uint16_t> StockNumberOfItem(int stockId) {
    if (stockId <= 0)
        return std::nullopt;
    rows::TStock item;
    if (!item.LoadByID(stockId) || !tillNumber(item.Int(QStringLiteral("PLU"))))
        return std::nullopt;
    return uint16_t(item.Int(QStringLiteral("PLU")));
}

std::vector<uint16_t> FamilyDefaultPLUsOf(int32_t familyId) {
    std::vector<uint16_t> out;
    if (familyId <= 0)
        return out;
    // Never loaded itself; only its DB is used, to run the join. A failed statement gives the same
    // empty list as a family without default items.
    rows::TStock probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select s.PLU as PLU from tblStockFamilyCategory fc"));
    lines.Add(QStringLiteral("join tblCategory c on c.ID = fc.CategoryID"));
    lines.Add(QStringLiteral("join tblStock s on s.ID = c.DefaultStockID"));
    lines.Add(QStringLiteral("where fc.StockFamilyID = ? order by fc.ID"), {SqlInt(familyId)});
    auto q = probe.DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful())
        return out;
    for (; !q->GetEOF(); q->Next()) {
        const qint64 plu = q->FieldByName(QStringLiteral("PLU")).AsInteger();
        if (tillNumber(plu))
            out.push_back(uint16_t(plu));
    }
    return out;
}

void InstallStockSource() {
    venue::SetStockAnswers({[](int id) { return StockNumberOfItem(id); },
                            [](int32_t family) { return FamilyDefaultPLUsOf(family); }});
}

void RemoveStockSource() { venue::SetStockAnswers({}); }

} // namespace objects
