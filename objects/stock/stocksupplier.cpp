#include "objects/stock/stocksupplier.h"

#include "framework/db/schema.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/fieldname.h"

using namespace framework::db;

namespace objects {

namespace {
struct TUnitTexts {
    QString singular, plural;
};

// A unit's texts: "unit" without a description, the description and "(s)"
// without a plural.
TUnitTexts unitTexts(qint32 unitID) {
    TUnitTexts t;
    rows::TUnit unit;
    if (unitID > 0 && unit.LoadByID(unitID)) {
        t.singular = unit.Text(QStringLiteral("Description")).trimmed();
        t.plural = unit.Text(QStringLiteral("PluralDescription")).trimmed();
    }
    if (t.singular.isEmpty())
        t.singular = QStringLiteral("unit");
    if (t.plural.isEmpty())
        t.plural = t.singular + QStringLiteral("(s)");
    return t;
}

QString general(double v) { return QString::number(v, 'g', 15); }
} // namespace

QString ReturnSupplyUnitTypeAsChar(TSupplyUnitType type) {
    switch (type) {
    case sfBaseMultiple: return QStringLiteral("B");
    case sfTransferMultiple: return QStringLiteral("T");
    default: return QStringLiteral("S");
    }
}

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

TSupplierTaxType ReturnCharAsSupplierTaxType(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("I"))
        return ttInclusive;
    if (t == QLatin1String("E"))
        return ttExclusive;
    return ttExempt;
}

TStockSupplier::TStockSupplier() {
    DB = std::make_unique<TStockSupplierDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

TStockSupplier::~TStockSupplier() = default;

void TStockSupplier::Clear() {
    TBASEObject::Clear();
    Supplier.Clear();
    Supplier.ID = 0;
    supplierLoaded_ = false;
    SupplierCode.clear();
    SupplyUnitID = 0;
    SupplyUnitBaseQty = 1;
    SupplyUnitTransferQty = 1;
    SupplyUnitType = sfStock;
    SupplyUnitCost = 0;
    OrderUnitQty = 1;
    TaxType = ttInclusive;
    StockDescription.clear();
}

void TStockSupplier::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TStockSupplier*>(source);
    if (!s || s == this)
        return;
    if (!Stock)
        Stock = s->Stock;
    StockID = s->StockID;
    Supplier.Assign(&s->Supplier);
    supplierLoaded_ = s->supplierLoaded_;
    SupplierCode = s->SupplierCode; SupplyUnitID = s->SupplyUnitID;
    SupplyUnitBaseQty = s->SupplyUnitBaseQty; SupplyUnitTransferQty = s->SupplyUnitTransferQty;
    SupplyUnitType = s->SupplyUnitType; SupplyUnitCost = s->SupplyUnitCost; OrderUnitQty = s->OrderUnitQty;
    TaxType = s->TaxType; StockDescription = s->StockDescription;
}

void TStockSupplier::Save() {
    purchasing::TJoinedTransaction tx;
    const bool writing = !IsRemoved();
    TBASEObject::Save();
    // Recorded once the row exists, so the history names it.
    if (writing && ID != 0 && !DB->IsSaveErr())
        if (TdsdZavarUviager* ds = ApplicationDatasource())
            ds->StoredProc_sp_tblStockCostHistory_Update(SupplyUnitCost, ID);
    tx.Commit();
}

void TStockSupplier::InitializeStock() {
    if (!Stock)
        return;
    SupplyUnitType = sfStock;
    SupplyUnitID = Stock->StockUnitID;
    SupplyUnitBaseQty = Stock->GetStockUnitBaseQty();
    SupplyUnitTransferQty = Stock->GetTransferUnitBaseQty();
    SupplyUnitCost = Stock->CalculatedStockUnitCost();
}

void TStockSupplier::ResetSupplyUnit() {
    if (!Stock || SupplyUnitType != sfStock)
        return;
    SupplyUnitID = Stock->StockUnitID;
    SupplyUnitBaseQty = Stock->GetStockUnitBaseQty();
    SupplyUnitTransferQty = Divide(Stock->GetStockUnitBaseQty(), Stock->GetTransferUnitBaseQty());
}

double TStockSupplier::GetBaseUnitCost() const { return Divide(SupplyUnitCost, SupplyUnitBaseQty); }
double TStockSupplier::GetOrderUnitQtyAsSupplyUnit() const { return Divide(OrderUnitQty, SupplyUnitBaseQty); }

TSupplier& TStockSupplier::GetSupplier() {
    if (!supplierLoaded_ && Supplier.ID != 0) {
        Supplier.DB->DirectorCode = DB->DirectorCode;
        const qint32 id = Supplier.ID;
        Supplier.Load();
        Supplier.ID = id; // a supplier the reference does not hold keeps its ID
        supplierLoaded_ = true;
    }
    return Supplier;
}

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

QString TStockSupplier::SupplyUnitDisplayStringSingular() const {
    switch (SupplyUnitType) {
    case sfBaseMultiple: return unitTexts(SupplyUnitID).singular + BaseQtySuffix();
    case sfTransferMultiple: return unitTexts(SupplyUnitID).singular + TransferQtySuffix();
    default: return unitTexts(Stock ? Stock->StockUnitID : 0).singular;
    }
}

QString TStockSupplier::SupplyUnitDisplayStringPlural() const {
    switch (SupplyUnitType) {
    case sfBaseMultiple: return unitTexts(SupplyUnitID).plural + BaseQtySuffix();
    case sfTransferMultiple: return unitTexts(SupplyUnitID).plural + TransferQtySuffix();
    default: return unitTexts(Stock ? Stock->StockUnitID : 0).plural;
    }
}

void TStockSupplierDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"StockID", "SupplierID", "SupplierCode", "SupplyUnitCost", "SupplyUnitID", "SupplyUnitType",
                          "SupplyUnitBaseQty", "SupplyUnitTransferQty", "OrderUnitQty", "TaxType", "StockDescription"})
        lines.Add(QLatin1String(c));
}

void TStockSupplierDB::SetObjectStrings(TSQLStrings& lines) {
    auto* s = static_cast<TStockSupplier*>(OwnerObject());
    // The object keeps what the row keeps.
    s->SupplyUnitCost = purchasing::Round2(s->SupplyUnitCost);
    s->SupplyUnitBaseQty = purchasing::Round2(s->SupplyUnitBaseQty);
    s->SupplyUnitTransferQty = purchasing::Round2(s->SupplyUnitTransferQty);
    s->OrderUnitQty = purchasing::Round2(s->OrderUnitQty);
    if (s->Stock)
        s->StockID = s->Stock->ID;
    lines.Clear();
    lines.AddValue(SqlInt(s->StockID));
    lines.AddValue(SqlInt(s->GetSupplier().ID));
    lines.AddValue(SqlText(s->SupplierCode));
    lines.AddValue(SqlFloat2(s->SupplyUnitCost));
    lines.AddValue(SqlInt(s->SupplyUnitID));
    lines.AddValue(SqlText(s->GetSupplyUnitTypeAsString()));
    lines.AddValue(SqlFloat2(s->SupplyUnitBaseQty));
    lines.AddValue(SqlFloat2(s->SupplyUnitTransferQty));
    lines.AddValue(SqlFloat2(s->OrderUnitQty));
    lines.AddValue(SqlText(s->GetTaxTypeAsChar()));
    lines.AddValue(SqlText(s->StockDescription));
}

void TStockSupplierDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* s = static_cast<TStockSupplier*>(OwnerObject());
    auto f = [&](const char* n) { return FieldByLatin1Name(query, n); };
    s->StockID = f("StockID").AsInteger();
    if (s->Stock && s->Stock->ID == 0)
        s->Stock->ID = s->StockID;
    s->Supplier.ID = f("SupplierID").AsInteger();
    s->SupplierCode = f("SupplierCode").AsString();
    s->SupplyUnitCost = f("SupplyUnitCost").AsFloat();
    s->SupplyUnitID = f("SupplyUnitID").AsInteger();
    s->SetSupplyUnitTypeAsString(f("SupplyUnitType").AsString());
    s->SupplyUnitBaseQty = f("SupplyUnitBaseQty").AsFloat();
    s->SupplyUnitTransferQty = f("SupplyUnitTransferQty").AsFloat();
    s->OrderUnitQty = f("OrderUnitQty").AsFloat();
    s->SetTaxTypeAsChar(f("TaxType").AsString());
    s->StockDescription = f("StockDescription").AsString();
}

void TStockSupplierDB::NextObject(TBASEQuery& query) {
    auto* m = static_cast<TmgrStockSupplier*>(OwnerManager());
    TStockSupplier* s = static_cast<TStockSupplier*>(m->adoptLoaded());
    s->DB->LoadObject(query);
}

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
        if (ObjectBySupplier(*supplier))
            continue;
        TStockSupplier* s = Add();
        s->SetSupplier(*supplier);
    }
}

void TmgrStockSupplier::ResetAllSupplyUnit() {
    auto g = LockList();
    for (const auto& o : GetList())
        static_cast<TStockSupplier*>(o.get())->ResetSupplyUnit();
}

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
    DeclareTable({kStockSupplierTable,
                  {{QStringLiteral("StockID"), K::Integer, 0}, {QStringLiteral("SupplierID"), K::Integer, 0},
                   {QStringLiteral("SupplierCode"), K::Text, 30}, {QStringLiteral("SupplyUnitCost"), K::Float, 0},
                   {QStringLiteral("SupplyUnitID"), K::Integer, 0}, {QStringLiteral("SupplyUnitType"), K::Text, 1},
                   {QStringLiteral("SupplyUnitBaseQty"), K::Float, 0}, {QStringLiteral("SupplyUnitTransferQty"), K::Float, 0},
                   {QStringLiteral("OrderUnitQty"), K::Float, 0}, {QStringLiteral("TaxType"), K::Text, 1},
                   {QStringLiteral("StockDescription"), K::Text, 100}},
                  {},
                  {{QStringLiteral("StockID")}, {QStringLiteral("SupplierID")}}});
    DeclareTable({QStringLiteral("tblStockCostHistory"),
                  {{QStringLiteral("StockSupplierID"), K::Integer, 0}, {QStringLiteral("SupplyUnitCost"), K::Float, 0},
                   {QStringLiteral("DateChanged"), K::DateTime, 0}},
                  {}});
    if (!ProcedureProvided(QStringLiteral("sp_tblStockCostHistory_Update")))
        RegisterProcedure(QStringLiteral("sp_tblStockCostHistory_Update"), [](TProcContext& c, const TSqlValues& a) {
            const double cost = a.empty() ? 0 : a[0].value.toDouble();
            const qint64 id = a.size() > 1 ? a[1].value.toLongLong() : 0;
            if (id > 0)
                c.Exec(QStringLiteral("insert into tblStockCostHistory (StockSupplierID, SupplyUnitCost, DateChanged) values (?, ?, ?)"),
                       {SqlInt(id), SqlFloat(cost), SqlDate(purchasing::NowValue())});
            return TRows{};
        });
}

} // namespace objects
