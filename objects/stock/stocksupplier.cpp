/*
 * Keeps the lines that tie a stock item to its suppliers, with cost, supply unit, quantities and
 * tax type, and turns the units into display text. A TmgrStockSupplier gives its Stock to each
 * line it makes, whether loaded through NextObject or new through Add, and the lines take their
 * units and ID from that shared record. The supplier is held as an ID until GetSupplier first
 * needs more. Saving a line that is not removed also records its cost in the history, through a
 * procedure that InstallStockSupplierKind registers when none is provided.
 */
#include "objects/stock/stocksupplier.h"

#include "framework/db/schema.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/fieldname.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
struct TUnitTexts {
    QString singular, plural;
};

// A unit's texts: "unit" without a description, the description and "(s)"
// without a plural.
TUnitTexts unitTexts(qint32 unitID) {
    // Reads the unit's row on every call. A unit described as "Case" without a plural gives "Case"
    // and "Case(s)"; an ID of 0 or one without a row gives "unit" and "unit(s)".
    TUnitTexts t;
    rows::TUnit unit;
    if (unitID > 0 && unit.LoadByID(unitID)) {
        t.singular = unit.Text(QStringLiteral("Description")).trimmed();
        t.plural = unit.Text(QStringLiteral("PluralDescription")).trimmed();
    }
    if (t.singular.isEmpty())
        t.singular = QStringLiteral("unit");
    // Built from the singular, so the singular's own default has to be settled first.
    if (t.plural.isEmpty())
        t.plural = t.singular + QStringLiteral("(s)");
    return t;
}

// Drops trailing zeros, so 12.00 shows as 12 and 0.50 as 0.5; fifteen digits also hide binary
// rounding noise.
QString general(double v) { return QString::number(v, 'g', 15); }
} // namespace

QString ReturnSupplyUnitTypeAsChar(TSupplyUnitType type) {
    switch (type) {
    case sfBaseMultiple: return QStringLiteral("B");
    case sfTransferMultiple: return QStringLiteral("T");
    default: return QStringLiteral("S");
    }
}

// Ignores case and surrounding blanks. An empty or unknown text counts as the stock unit, matching
// the default of ReturnSupplyUnitTypeAsChar.
TSupplyUnitType ReturnCharAsSupplyUnitType(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("B"))
        return sfBaseMultiple;
    if (t == QLatin1String("T"))
        return sfTransferMultiple;
    return sfStock;
}

QString ReturnSupplierTaxTypeAsChar(TSupplierTaxType type) {
    switch (type) {
    case ttExempt: return QStringLiteral("X");
    case ttInclusive: return QStringLiteral("I");
    case ttExclusive: return QStringLiteral("E");
    }
    return QString();
}

// An empty or unknown text reads as exempt, whereas a cleared record starts as inclusive (see
// Kind).
TSupplierTaxType ReturnCharAsSupplierTaxType(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("I"))
        return ttInclusive;
    if (t == QLatin1String("E"))
        return ttExclusive;
    return ttExempt;
}

// The supplier is read as its ID and loaded on first use (GetSupplier).
const TKindDecl<TStockSupplier>& TStockSupplier::Kind() {
    using S = TStockSupplier;
    static const TKindDecl<S> k{
        kStockSupplierTable,
        {Custom<S>(
             "StockID", TColumnKind::Integer, 0, [](const S& s) { return SqlInt(s.StockID); },
             [](S& s, const TFieldValue& f) {
                 // A stock record that has no ID yet takes it from the row; one that has an ID
                 // keeps it.
                 s.StockID = f.AsInteger();
                 if (s.Stock && s.Stock->ID == 0)
                     s.Stock->ID = s.StockID;
             },
             [](S& to, const S& from) { to.StockID = from.StockID; }, [](S&) {}),
         Reference<&S::Supplier>("SupplierID", crPlain), Column<&S::SupplierCode>("SupplierCode", 30),
         Column<&S::SupplyUnitCost>("SupplyUnitCost", 0, crHundredths), Column<&S::SupplyUnitID>("SupplyUnitID"),
         Custom<S>(
             "SupplyUnitType", TColumnKind::Text, 1, [](const S& s) { return SqlText(s.GetSupplyUnitTypeAsString()); },
             [](S& s, const TFieldValue& f) { s.SetSupplyUnitTypeAsString(f.AsString()); },
             [](S& to, const S& from) { to.SupplyUnitType = from.SupplyUnitType; },
             [](S& s) { s.SupplyUnitType = sfStock; }),
         Column<&S::SupplyUnitBaseQty>("SupplyUnitBaseQty", 0, crHundredths),
         Column<&S::SupplyUnitTransferQty>("SupplyUnitTransferQty", 0, crHundredths),
         Column<&S::OrderUnitQty>("OrderUnitQty", 0, crHundredths),
         Custom<S>(
             "TaxType", TColumnKind::Text, 1, [](const S& s) { return SqlText(s.GetTaxTypeAsChar()); },
             [](S& s, const TFieldValue& f) { s.SetTaxTypeAsChar(f.AsString()); },
             [](S& to, const S& from) { to.TaxType = from.TaxType; }, [](S& s) { s.TaxType = ttInclusive; }),
         Column<&S::StockDescription>("StockDescription", 100)},
        {{}, {}, {}, {{QStringLiteral("StockID")}, {QStringLiteral("SupplierID")}}}};
    return k;
}

TStockSupplier::TStockSupplier() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

TStockSupplier::~TStockSupplier() = default;

// The base quantity starts at 1 and not 0 because the unit cost and the order quantity are divided
// by it. Resetting the flag makes the next GetSupplier load again.
void TStockSupplier::ClearRest() {
    supplierLoaded_ = false;
    SupplyUnitBaseQty = 1;
    SupplyUnitTransferQty = 1;
    OrderUnitQty = 1;
}

// A line that already belongs to a stock record keeps it when another line is assigned to it. The
// flag is copied too, so a copy of a line whose supplier was loaded does not load it again.
void TStockSupplier::AssignRest(const TStockSupplier& s) {
    if (!Stock)
        Stock = s.Stock;
    supplierLoaded_ = s.supplierLoaded_;
}

// The row and its cost history entry are written within one transaction object and committed at
// the end. The history call is made after each successful save, whether or not the cost changed.
void TStockSupplier::Save() {
    purchasing::TJoinedTransaction tx;
    // Read before the save, so whatever the save does to the record's state cannot alter the
    // decision.
    const bool writing = !IsRemoved();
    TBASEObject::Save();
    // Recorded once the row exists, so the history names it.
    if (writing && ID != 0 && !DB->IsSaveErr())
        if (TdsdZavarUviager* ds = ApplicationDatasource())
            ds->StoredProc_sp_tblStockCostHistory_Update(SupplyUnitCost, ID);
    tx.Commit();
}

// Takes the item's present units and cost as a copy. Later changes to the item reach the line only
// through ResetSupplyUnit, which leaves the cost alone.
void TStockSupplier::InitializeStock() {
    if (!Stock)
        return;
    SupplyUnitType = sfStock;
    SupplyUnitID = Stock->StockUnitID;
    SupplyUnitBaseQty = Stock->GetStockUnitBaseQty();
    SupplyUnitTransferQty = Stock->GetTransferUnitBaseQty();
    SupplyUnitCost = Stock->CalculatedStockUnitCost();
}

// Only lines supplied in the item's stock unit follow the item; a line with a base or transfer
// multiple keeps the quantities entered for it.
void TStockSupplier::ResetSupplyUnit() {
    if (!Stock || SupplyUnitType != sfStock)
        return;
    SupplyUnitID = Stock->StockUnitID;
    SupplyUnitBaseQty = Stock->GetStockUnitBaseQty();
    // With 24 base units in the stock unit and 6 in the transfer unit, this gives 4.
    SupplyUnitTransferQty = Divide(Stock->GetStockUnitBaseQty(), Stock->GetTransferUnitBaseQty());
}

// A supply unit costing 24.00 that holds 12 base units gives 2.00.
double TStockSupplier::GetBaseUnitCost() const { return Divide(SupplyUnitCost, SupplyUnitBaseQty); }
// The order quantity counts base units: 36 ordered at 12 to the supply unit is 3 supply units.
double TStockSupplier::GetOrderUnitQtyAsSupplyUnit() const { return Divide(OrderUnitQty, SupplyUnitBaseQty); }

// Loads at most once until the line is cleared. The flag is set even when nothing was found, so a
// missing supplier is not looked for again; a line without a supplier ID just returns the empty
// record.
TSupplier& TStockSupplier::GetSupplier() {
    if (!supplierLoaded_ && Supplier.ID != 0) {
        // Makes the supplier load through the same director as the line itself.
        Supplier.DB->DirectorCode = DB->DirectorCode;
        const qint32 id = Supplier.ID;
        Supplier.Load();
        Supplier.ID = id; // a supplier the reference does not hold keeps its ID
        supplierLoaded_ = true;
    }
    return Supplier;
}

// A quantity of 12 with the unit "Bottle" and plural "Bottles" gives " of 12 Bottles". Only
// exactly 1 takes the singular, so 0.5 takes the plural. Without a stock record the text falls
// back to "unit(s)" or "unit".
QString TStockSupplier::BaseQtySuffix() const {
    const TUnitTexts t = unitTexts(Stock ? Stock->BaseUnitID : 0);
    return QStringLiteral(" of ") + general(SupplyUnitBaseQty) + QLatin1Char(' ') +
           (SupplyUnitBaseQty != 1 ? t.plural : t.singular);
}

QString TStockSupplier::TransferQtySuffix() const {
    const TUnitTexts t = unitTexts(Stock ? Stock->TransferUnitID : 0);
    return QStringLiteral(" of ") + general(SupplyUnitTransferQty) + QLatin1Char(' ') +
           (SupplyUnitTransferQty != 1 ? t.plural : t.singular);
}

// A "Case" holding 24 base units gives "Case of 24 Bottles". A line in the stock unit shows the
// item's own unit without a quantity and does not look at SupplyUnitID.
QString TStockSupplier::SupplyUnitDisplayStringSingular() const {
    switch (SupplyUnitType) {
    case sfBaseMultiple: return unitTexts(SupplyUnitID).singular + BaseQtySuffix();
    case sfTransferMultiple: return unitTexts(SupplyUnitID).singular + TransferQtySuffix();
    default: return unitTexts(Stock ? Stock->StockUnitID : 0).singular;
    }
}

// Only the leading unit becomes plural, as in "Cases of 24 Bottles"; the suffix picks its form
// from its own quantity.
QString TStockSupplier::SupplyUnitDisplayStringPlural() const {
    switch (SupplyUnitType) {
    case sfBaseMultiple: return unitTexts(SupplyUnitID).plural + BaseQtySuffix();
    case sfTransferMultiple: return unitTexts(SupplyUnitID).plural + TransferQtySuffix();
    default: return unitTexts(Stock ? Stock->StockUnitID : 0).plural;
    }
}

void TStockSupplierDB::SetObjectStrings(TSQLStrings& lines) {
    auto* s = static_cast<TStockSupplier*>(OwnerObject());
    // Rounds the fields themselves, so the record in memory agrees with the two decimals handed on
    // for storing.
    s->SupplyUnitCost = purchasing::Round2(s->SupplyUnitCost);
    s->SupplyUnitBaseQty = purchasing::Round2(s->SupplyUnitBaseQty);
    s->SupplyUnitTransferQty = purchasing::Round2(s->SupplyUnitTransferQty);
    s->OrderUnitQty = purchasing::Round2(s->OrderUnitQty);
    // Taken as late as this because a new item may have had no ID when the line was added to it.
    if (s->Stock)
        s->StockID = s->Stock->ID;
    s->GetSupplier();
    TKindDB::SetObjectStrings(lines);
}

// Uses adoptLoaded rather than Add, whose defaults from the item do not belong on a stored row.
// The line has its Stock before LoadObject runs, as the StockID reader may fill in that record's
// ID.
void TStockSupplierDB::NextObject(TBASEQuery& query) {
    auto* m = static_cast<TmgrStockSupplier*>(OwnerManager());
    TStockSupplier* s = static_cast<TStockSupplier*>(m->adoptLoaded());
    s->DB->LoadObject(query);
}

// A manager without a stock record gets no condition from here, so its list is not narrowed to one
// item.
void TStockSupplierDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockSupplier*>(OwnerManager());
    if (m && m->Stock)
        lines.Add(QStringLiteral("  ( StockID = ?)"), {SqlInt(m->Stock->ID)});
}

TmgrStockSupplier::TmgrStockSupplier() {
    DB = std::make_unique<TStockSupplierDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TBASEObject* TmgrStockSupplier::adoptLoaded() {
    auto s = std::make_unique<TStockSupplier>();
    s->Stock = Stock;
    return adopt(std::move(s));
}

TStockSupplier* TmgrStockSupplier::Add() {
    // Not cleared: a new line starts from nothing but the item's own units.
    auto* s = static_cast<TStockSupplier*>(adoptLoaded());
    s->Stock = Stock;
    s->InitializeStock();
    return s;
}

// Matches by ID when the given supplier has one, otherwise by code, which may load the supplier of
// each line it passes. Loads no lines itself and finds removed ones as well.
TStockSupplier* TmgrStockSupplier::ObjectBySupplier(const TSupplier& supplier) const {
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* s = static_cast<TStockSupplier*>(o.get());
        if (supplier.ID != 0 ? s->SupplierID() == supplier.ID : s->GetSupplier().Code == supplier.Code)
            return s;
    }
    return nullptr;
}

TStockSupplier* TmgrStockSupplier::ObjectBySupplierID(qint32 supplierID) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* s = static_cast<TStockSupplier*>(o.get()); s->SupplierID() == supplierID)
            return s;
    return nullptr;
}

// Removed lines are restored first because ObjectBySupplier finds them too: a supplier whose line
// stayed removed would be skipped below and end up without an active line. The inner block gives
// the lock back before the suppliers are loaded.
void TmgrStockSupplier::CompleteSupplierSet() {
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (o->IsRemoved())
                o->SetUnRemoved();
    }
    TmgrSupplier suppliers;
    suppliers.Load();
    auto g = suppliers.LockList();
    for (const auto& o : suppliers.GetList()) {
        auto* supplier = static_cast<TSupplier*>(o.get());
        // With three suppliers and a line for one of them, two lines are added, each starting from
        // the item's units and cost.
        if (ObjectBySupplier(*supplier))
            continue;
        TStockSupplier* s = Add();
        s->SetSupplier(*supplier);
    }
}

// For use after the item's units have changed; ResetSupplyUnit itself passes over the lines that
// do not follow the stock unit.
void TmgrStockSupplier::ResetAllSupplyUnit() {
    auto g = LockList();
    for (const auto& o : GetList())
        static_cast<TStockSupplier*>(o.get())->ResetSupplyUnit();
}

// Finds the line's ID by the pair, the lowest if there are several, then loads by that ID. The
// caller owns the result, which has no Stock set, so InitializeStock and ResetSupplyUnit do
// nothing on it. Null means a zero ID, no such line or a failed read.
std::unique_ptr<TStockSupplier> LoadStockSupplier(qint32 stockID, qint32 supplierID) {
    if (stockID == 0 || supplierID == 0)
        return nullptr;
    auto s = std::make_unique<TStockSupplier>();
    TSQLStrings lines;
    lines.Add(QStringLiteral("select ID from tblStockSupplier where StockID = ? and SupplierID = ? order by ID"),
              {SqlInt(stockID), SqlInt(supplierID)});
    auto q = s->DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful() || q->GetEOF())
        return nullptr;
    s->ID = q->FieldByName(QStringLiteral("ID")).AsInteger();
    s->DB->Load();
    return s->DB->IsLoaded() ? std::move(s) : nullptr;
}

void InstallStockSupplierKind() {
    using K = TColumnKind;
    DeclareTable(TStockSupplier::Kind().Table());
    DeclareTable({QStringLiteral("tblStockCostHistory"),
                  {{QStringLiteral("StockSupplierID"), K::Integer, 0}, {QStringLiteral("SupplyUnitCost"), K::Float, 0},
                   {QStringLiteral("DateChanged"), K::DateTime, 0}},
                  {}});
    // A procedure provided already is kept and not replaced.
    if (!ProcedureProvided(QStringLiteral("sp_tblStockCostHistory_Update")))
        RegisterProcedure(QStringLiteral("sp_tblStockCostHistory_Update"), [](TProcContext& c, const TSqlValues& a) {
            // The arguments come in the order Save passes them, cost first and then the line's ID.
            // A missing argument counts as 0, and without a positive ID nothing is inserted.
            const double cost = a.empty() ? 0 : a[0].value.toDouble();
            const qint64 id = a.size() > 1 ? a[1].value.toLongLong() : 0;
            if (id > 0)
                c.Exec(QStringLiteral("insert into tblStockCostHistory (StockSupplierID, SupplyUnitCost, DateChanged) values (?, ?, ?)"),
                       {SqlInt(id), SqlFloat(cost), SqlDate(purchasing::NowValue())});
            return TRows{};
        });
}

} // namespace objects
