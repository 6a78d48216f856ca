/*
 * Keeps an item's prices per price level, with the tax figures worked out from them, and a small
 * view of an item's stock totals. Price rows are read for the item the manager points to, and each
 * takes its level from the price level reference. CompletePriceLevelSet fills in the levels that
 * have no row, and CalculateTaxPrice works on the rows then in the list, so it has to run again
 * after prices change.
 */
#include "objects/stock/stockpricelevel.h"


#include "framework/db/schema.h"
#include "objects/stock/stock.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/taxlevel.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// ---- TStockPriceLevel ---------------------------------------------------------

const TKindDecl<TStockPriceLevel>& TStockPriceLevel::Kind() {
    using C = TStockPriceLevel;
    // The level is taken out of the price level reference as the row is read.
    auto level = Reference<&C::PriceLevel>("PriceLevelID");
    level.read = [](C& p, const TFieldValue& f) { LoadPriceLevel(p.PriceLevel, f.AsInteger()); };
    // Written with two decimals as it stands.
    auto price = Column<&C::Price>("Price");
    price.value = [](const C& p) { return SqlFloat2(p.Price); };
    // The declaration is built once, on the first call, from the adjusted level and price columns,
    // so their overrides must be set above this line.
    static const TKindDecl<C> k{kStockPriceLevelTable, {Owner<&C::Stock>("StockID"), level, price}};
    return k;
}

TStockPriceLevel::TStockPriceLevel() : TKindObject(nullptr) {}

void TStockPriceLevel::Save() {
    // A price of 0 is not kept as a row: the record is marked removed, and this has to happen
    // before the base Save acts on it.
    if (Price == 0)
        SetRemoved();
    TBASEObject::Save();
}

void TStockPriceLevelDB::GetSelectSQL(TSQLStrings& lines) {
    // The rows take their levels out of the reference, read before the select runs.
    ReadPriceLevels();
    TKindDB::GetSelectSQL(lines);
}

void TStockPriceLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockPriceLevel*>(OwnerManager());
    // Without a manager or an item no condition is added, so the select is not limited to one
    // item.
    if (m && m->Stock)
        lines.Add(QStringLiteral("  ( StockID = ?)"), {SqlInt(m->Stock->ID)});
}

void TStockPriceLevelDB::GetOrderSQL(TSQLStrings& lines) {
    lines.Add(QStringLiteral("ORDER BY"));
    lines.Add(QStringLiteral("  PriceLevelID"));
}

// ---- TmgrStockPriceLevel ---------------------------------------------------------

TmgrStockPriceLevel::TmgrStockPriceLevel() : TKindManager(nullptr) {}

TStockPriceLevel* TmgrStockPriceLevel::ObjectByPriceLevelID(qint32 id) const {
    return FirstWhere([&](const TStockPriceLevel& x) { return x.PriceLevel.ID == id; });
}

void TmgrStockPriceLevel::CompletePriceLevelSet() {
    // Rows marked removed, as Save does at price 0, come back into use first, so that the set is
    // complete again.
    SetAllUnremoved();
    TmgrPriceLevel levels;
    levels.Load();
    auto g = levels.LockList();
    for (const auto& o : levels.GetList()) {
        auto* level = static_cast<TPriceLevel*>(o.get());
        // Levels that have a row keep their price, and a second call adds nothing. With levels 1
        // to 3 and a row for 2, only 1 and 3 are added.
        if (ObjectByPriceLevelID(level->ID))
            continue;
        TStockPriceLevel* p = Add();
        p->Stock = Stock;
        // The level is copied because the list it comes from is local and ends with this method.
        p->PriceLevel.Assign(level);
        p->Price = kPriceLevelUnsetPrice;
    }
}

void TmgrStockPriceLevel::CalculateTaxPrice() {
    auto* stock = dynamic_cast<TStock*>(Stock);
    {
        // The figures are zeroed before the early return, so an empty result never shows old tax.
        // The block also ends the lock before the tax levels are loaded.
        auto g = LockList();
        for (const auto& o : GetList())
            static_cast<TStockPriceLevel*>(o.get())->TaxPrice = 0;
        if (GetList().empty() || !stock)
            return;
    }
    venue::TmgrTaxLevel taxes;
    taxes.Load();
    // Only the ID is filled in; the object serves as the key for the category lookup below.
    venue::TStockCategory category;
    category.ID = stock->CategoryID;
    // An exclusion that is itself marked removed no longer counts.
    auto live = [](const TBASEObject* o) { return o && !o->IsRemoved(); };
    auto gt = taxes.LockList();
    for (const auto& t : taxes.GetList()) {
        auto* tax = static_cast<venue::TTaxLevel*>(t.get());
        tax->ActivateSubjects(true, false);
        if (!tax->TaxStyle.IncludedInItemPrice)
            continue;
        // A category exclusion drops the tax for the whole item, while the price level exclusion
        // further down drops it for single rows.
        if (tax->CategoriesEx && live(tax->CategoriesEx->ObjectByCategory(category)))
            continue;
        // The part of a tax-inclusive price that is tax: a rate of 25 gives 1 - 100 / 125 = 0.2,
        // or 2.00 of a price of 10.00. Each tax is reckoned on the full price, not on what another
        // tax leaves.
        const double share = 1 - 100 / (100 + tax->Rate);
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* p = static_cast<TStockPriceLevel*>(o.get());
            if (tax->PriceLevelsEx && live(tax->PriceLevelsEx->ObjectByPriceLevel(p->PriceLevel)))
                continue;
            p->TaxPrice -= p->Price * share;
        }
    }
}

// ---- TStockQOH ----------------------------------------------------------------

// The item's PLU and the two totals the stock postings keep, read and
// never written here.
const TKindDecl<TStockQOH>& TStockQOH::Kind() {
    using Q = TStockQOH;
    static const TKindDecl<Q> k{kStockTable,
                                {Column<&Q::PLU>("PLU"), Column<&Q::TotalQuantityOnHand>("TotalQuantityOnHand", 0, crReadOnly),
                                 Column<&Q::TotalQuantityOnOrder>("TotalQuantityOnOrder", 0, crReadOnly)},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TStockQOH::TStockQOH() : TKindObject(nullptr) { Clear(); }

bool TStockQOH::ObjectMatch(const TBASEObject* other, const QString&) const {
    // Two records match by PLU alone, whatever their IDs; null or an object of another class does
    // not match.
    auto* s = dynamic_cast<const TStockQOH*>(other);
    return s && s->PLU == PLU;
}

void TStockQOHDB::GetWhereSQL(TSQLStrings& lines) {
    auto* s = dynamic_cast<TStockQOH*>(OwnerObject());
    // The PLU serves as the key only when MatchByKey is set and the PLU is not 0; otherwise the
    // base class's condition applies.
    if (s && s->MatchByKey && s->PLU != 0)
        lines.Add(QStringLiteral("  (PLU = ?)"), {SqlInt(s->PLU)});
    else
        TBASEObjectDB::GetWhereSQL(lines);
}

TmgrStockQOH::TmgrStockQOH() : TKindManager(nullptr) { ReferenceName = kStockReferenceName; }

TStockQOH* TmgrStockQOH::ObjectByPLU(qint32 plu) {
    return LoadedFirstWhere([&](const TStockQOH& x) { return x.PLU == plu; });
}

void InstallStockPriceLevelKinds() {
    using K = TColumnKind;
    // The column names have to agree with those in TStockPriceLevel::Kind and in the filter and
    // order clauses above.
    DeclareTable({kStockPriceLevelTable,
                  {{QStringLiteral("StockID"), K::Integer, 0}, {QStringLiteral("PriceLevelID"), K::Integer, 0},
                   {QStringLiteral("Price"), K::Float, 0}},
                  {},
                  {{QStringLiteral("StockID")}}});
}

} // namespace objects
