/*
 * Maps a suite pantry to its table row, filters pantries in SQL and in memory, and loads a
 * pantry's till and stock family on demand. The manager's Filter is applied in two places,
 * GetWhereFilterSQL for statements and Matches for objects, so a change to one needs the same
 * change in the other. InstallSuitePantryKind declares the table and makes the shared reference
 * that new pantries and managers hand to their base.
 */
#include "objects/suites/suitepantry.h"

#include "objects/suites/servicecharge.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

TmgrSuitePantry* SuitePantryRef = nullptr;

// The receipt-printer mark is set only by "Y"; the printer type is stored
// as "W" or "T"; the family and till are held by their IDs.
const TKindDecl<TSuitePantry>& TSuitePantry::Kind() {
    using P = TSuitePantry;
    // The stored letter differs from the int member, so both directions are replaced: 1 is written
    // as "T", and "T" is read back as 1.
    auto type = Column<&P::PrinterType>("PrinterType", 1, crPlain, TColumnKind::Text);
    type.value = [](const P& p) { return SqlText(p.GetSuitePrinterTypeAsString()); };
    type.read = [](P& p, const TFieldValue& f) { p.SetSuitePrinterTypeAsString(f.AsString()); };
    static const TKindDecl<P> k{kSuitePantryTable,
                                {Column<&P::Description>("Description"), Column<&P::PrinterPath>("PrinterPath", 255),
                                 Column<&P::ReceiptPrinter>("ReceiptPrinter", 1, crExactlyY, TColumnKind::Text),
                                 Reference<&P::StockFamily>("StockFamilyID"), type, Reference<&P::Till>("TillID"),
                                 Column<&P::PrinterTrailer>("PrinterTrailer", kAnyWidth)},
                                {},
                                {.deletedByCode = true}};
    return k;
}

TSuitePantry::TSuitePantry() : TKindObject(SuitePantryRef) {}

QString TSuitePantry::GetSuitePrinterTypeAsString() const {
    // A type other than 0 or 1 gives a null string, and the setter turns any text but "T" into 0.
    return PrinterType == 0 ? QStringLiteral("W") : PrinterType == 1 ? QStringLiteral("T") : QString();
}

bool TSuitePantry::PrintsDockets() const {
    // Type 1 prints whatever the path and mark hold. Type 0 needs both: a path with ReceiptPrinter
    // false gives false.
    return PrinterType == 1 || (!PrinterPath.isEmpty() && ReceiptPrinter);
}

TStockFamily& TSuitePantry::GetStockFamily() { return LoadedOnce(StockFamily, familyLoaded_); }

venue::TTill& TSuitePantry::GetTill() { return LoadedOnce(Till, tillLoaded_); }

void TSuitePantry::AssignRest(const TSuitePantry& s) {
    // The load marks must travel with the copied family and till, since the getters decide by them
    // whether to load.
    familyLoaded_ = s.familyLoaded_;
    tillLoaded_ = s.tillLoaded_;
}

void TSuitePantryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuitePantry*>(OwnerManager());
    if (!m)
        return;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
    // Unfiltered adds no condition; bfFilterYes binds true and the remaining choice false.
    if (m->Filter.ReceiptPrinter != bfUnfiltered)
        lines.Add(QStringLiteral("  ReceiptPrinter = ?"), {SqlBool(m->Filter.ReceiptPrinter == bfFilterYes)});
}

TmgrSuitePantry::TmgrSuitePantry() : TKindManager(SuitePantryRef) {}

bool TmgrSuitePantry::Matches(const TSuitePantry& p) const {
    return (Filter.IDList.isEmpty() || NumberInList(p.ID, Filter.IDList)) && Filter.MatchReceiptPrinter(p);
}

bool SuitePantryNameExists(qint32 id, const QString& name) {
    TSuitePantry probe;
    // The probe only lends its DB object for the query.
    return NameExistsElsewhere(*probe.DB, QStringLiteral("Description"), name, id);
}

void InstallSuitePantryKind() {
    DeclareOwnTable(TSuitePantry::Kind().Table());
    MakeReference<TmgrSuitePantry>(SuitePantryRef);
}

void RemoveSuitePantryKind() {
    delete SuitePantryRef;
    SuitePantryRef = nullptr;
}

} // namespace objects::suites
