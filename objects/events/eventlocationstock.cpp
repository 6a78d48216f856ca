#include "objects/events/eventlocationstock.h"
#include "objects/events/eventvalues.h"

#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "objects/events/eventlocation.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuequery.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
// The columns in their stored order; DiscountValue is left out of updates.
const char* const kLineColumns[] = {
    "EventID", "LocationID", "StockID", "StartQty", "PhysicalStartQty", "PhysicalStartQtyPosted", "PreTransferInQty",
    "PreTransferOutQty", "EventTransferInQty", "EventTransferOutQty", "AdjustMealsQty", "AdjustSpoilageQty",
    "AdjustInvInQty", "AdjustInvOutQty", "EndQty", "PhysicalEndQty", "PhysicalEndQtyPosted", "DiscountValue",
    "UnitPrice", "RecipeUnitQty", "TillSoldQty", "TillSoldValue", "TillSoldValueTaxExc", "CloseOutQty"};
const QString kDiscount = QStringLiteral("DiscountValue");
} // namespace

TEventLocationStock::TEventLocationStock() {
    DB = std::make_unique<TEventLocationStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

TEventLocationStock::~TEventLocationStock() = default;

void TEventLocationStock::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TEventLocationStock*>(source);
    if (!s)
        return;
    if (!EventLocation)
        EventLocation = s->EventLocation;
    if (EventID == 0)
        EventID = s->EventID;
    if (LocationID == 0)
        LocationID = s->LocationID;
    StockID = s->StockID;
    StockCode = s->StockCode;
    StockDescription = s->StockDescription;
    StockPLU = s->StockPLU;
    StartQty = s->StartQty;
    PhysicalStartQty = s->PhysicalStartQty;
    PhysicalStartQtyPosted = s->PhysicalStartQtyPosted;
    PreTransferInQty = s->PreTransferInQty;
    PreTransferOutQty = s->PreTransferOutQty;
    EventTransferInQty = s->EventTransferInQty;
    EventTransferOutQty = s->EventTransferOutQty;
    AdjustMealsQty = s->AdjustMealsQty;
    AdjustSpoilageQty = s->AdjustSpoilageQty;
    AdjustInvInQty = s->AdjustInvInQty;
    AdjustInvOutQty = s->AdjustInvOutQty;
    EndQty = s->EndQty;
    PhysicalEndQty = s->PhysicalEndQty;
    PhysicalEndQtyPosted = s->PhysicalEndQtyPosted;
    DiscountValue = s->DiscountValue;
    UnitPrice = s->UnitPrice;
    RecipeUnitQty = s->RecipeUnitQty;
    TillSoldQty = s->TillSoldQty;
    TillSoldValue = s->TillSoldValue;
    TillSoldValueTaxExc = s->TillSoldValueTaxExc;
    CloseOutQty = s->CloseOutQty;
}

void TEventLocationStock::Clear() {
    TBASEObject::Clear();
    EventLocation = nullptr;
    EventID = LocationID = StockID = StockPLU = 0;
    StockCode.clear();
    StockDescription.clear();
    StartQty = PhysicalStartQty = PreTransferInQty = PreTransferOutQty = EventTransferInQty = EventTransferOutQty = 0;
    AdjustMealsQty = AdjustSpoilageQty = AdjustInvInQty = AdjustInvOutQty = EndQty = PhysicalEndQty = 0;
    PhysicalStartQtyPosted = PhysicalEndQtyPosted = false;
    DiscountValue = UnitPrice = RecipeUnitQty = TillSoldQty = TillSoldValue = TillSoldValueTaxExc = CloseOutQty = 0;
    InsertExists = ieIgnore;
}

void TEventLocationStock::CreateSubjects() {
    if (!Adjustments)
        Adjustments = std::make_unique<TmgrEventLocationStockAdjustment>(this);
    Adjustments->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TEventLocationStock::LoadSubjects() {
    CreateSubjects();
    ReloadFromDB(*Adjustments);
    SubjectState = sbActivated;
}

void TEventLocationStock::DestroySubjects() {
    Adjustments.reset();
    SubjectState = sbUncreated;
}

void TEventLocationStock::SaveSubjects() {
    if (!Adjustments)
        return;
    for (int i = 0; i < Adjustments->GetCount(); ++i)
        Adjustments->GetItem(i)->EventLocationStock = this;
    Adjustments->Save();
}

void TEventLocationStock::Save() {
    EndQty = GetEndQtyDynamicAdjusted();
    // A new line of a stock the sheet already holds takes that row.
    if (ID == 0 && !IsRemoved()) {
        TSQLStrings probe;
        DB->GetValidateSQL(probe);
        const QVariant existing = venue::QueryScalar(*DB, probe.Lines.join(QLatin1Char(' ')), probe.Values);
        if (existing.isValid() && existing.toInt() != 0) {
            ID = existing.toInt();
            ReloadFromDB(*this);
            return;
        }
    }
    TBASEObject::Save();
}

double TEventLocationStock::OpeningCount() const {
    if (EventLocation && EventLocation->CalculationType.Value != elcNormal && PhysicalStartQtyPosted)
        return PhysicalStartQty;
    return StartQty;
}

bool TEventLocationStock::PreEventTransfersLeftOut() const {
    return EventLocation && EventLocation->CalculationType.Value == elcManagerExt && PhysicalStartQtyPosted;
}

double TEventLocationStock::GetTotalAvailable() const { return OpeningCount() + PreTransferInQty - PreTransferOutQty; }

namespace {
double movements(const TEventLocationStock& l) {
    return l.EventTransferInQty - l.EventTransferOutQty - l.AdjustMealsQty - l.AdjustSpoilageQty + l.AdjustInvInQty -
           l.AdjustInvOutQty;
}
// Opening plus pre-event transfers, or the opening alone when the count
// was taken after them.
double openingWithTransfers(const TEventLocationStock& l) {
    if (l.PreEventTransfersLeftOut())
        return l.OpeningCount();
    return l.OpeningCount() + l.PreTransferInQty - l.PreTransferOutQty;
}
} // namespace

double TEventLocationStock::GetEndQtyDynamicAdjusted() const { return openingWithTransfers(*this) + movements(*this) - TillSoldQty; }

double TEventLocationStock::GetPhysicalSoldQty() const { return openingWithTransfers(*this) + movements(*this) - PhysicalEndQty; }

double TEventLocationStock::GetPhysicalSoldValue() const {
    if (UnitPrice != 0)
        return UnitPrice * GetPhysicalSoldQty() + DiscountValue;
    return GetTillSoldValueTotal();
}

// ---- TEventLocationStockDB -------------------------------------------------------

void TEventLocationStockDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : kLineColumns)
        if (!(forUpdate_ && kDiscount == QLatin1String(c)))
            lines.Add(QLatin1String(c));
}

void TEventLocationStockDB::SetObjectStrings(TSQLStrings& lines) {
    auto* l = static_cast<TEventLocationStock*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(l->EventID));
    lines.AddValue(SqlInt(l->LocationID));
    lines.AddValue(SqlInt(l->StockID));
    for (double v : {l->StartQty, l->PhysicalStartQty})
        lines.AddValue(SqlFloat(v));
    lines.AddValue(SqlBool(l->PhysicalStartQtyPosted));
    for (double v : {l->PreTransferInQty, l->PreTransferOutQty, l->EventTransferInQty, l->EventTransferOutQty,
                     l->AdjustMealsQty, l->AdjustSpoilageQty, l->AdjustInvInQty, l->AdjustInvOutQty, l->EndQty,
                     l->PhysicalEndQty})
        lines.AddValue(SqlFloat(v));
    lines.AddValue(SqlBool(l->PhysicalEndQtyPosted));
    if (!forUpdate_)
        lines.AddValue(SqlFloat(l->DiscountValue));
    for (double v : {l->UnitPrice, l->RecipeUnitQty, l->TillSoldQty, l->TillSoldValue, l->TillSoldValueTaxExc, l->CloseOutQty})
        lines.AddValue(SqlFloat(v));
    RefuseImpossibleValues(lines, TableName());
}

void TEventLocationStockDB::GetSelectSQL(TSQLStrings& lines) {
    if (!IsManagerObject()) {
        GetSelectSQLFromFields(lines);
        return;
    }
    QStringList cols{QStringLiteral("ELS.ID")};
    for (const char* c : kLineColumns)
        cols << QStringLiteral("ELS.") + QLatin1String(c);
    cols << QStringLiteral("S.Code as StockCode") << QStringLiteral("S.Description as StockDescription")
         << QStringLiteral("S.PLU as StockPLU");
    lines.Add(QStringLiteral("select ") + cols.join(QStringLiteral(", ")));
    lines.Add(QStringLiteral("from tblEventLocationStock ELS left outer join tblStock S on S.ID = ELS.StockID"));
}

void TEventLocationStockDB::GetUpdateSQL(TSQLStrings& lines) {
    forUpdate_ = true;
    try {
        GetUpdateSQLFromFields(lines);
    } catch (...) {
        forUpdate_ = false;
        throw;
    }
    forUpdate_ = false;
}

void TEventLocationStockDB::GetValidateSQL(TSQLStrings& lines) {
    auto* l = static_cast<TEventLocationStock*>(OwnerObject());
    lines.Add(QStringLiteral("select ID from tblEventLocationStock where StockID = ? and EventID = ? and LocationID = ?"),
              {SqlInt(l->StockID), SqlInt(l->EventID), SqlInt(l->LocationID)});
}

void TEventLocationStockDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* l = static_cast<TEventLocationStock*>(OwnerObject());
    auto f = [&](const char* c) { return FieldByLatin1Name(query, c).AsFloat(); };
    if (!l->EventLocation) {
        l->EventID = query.FieldByName(QStringLiteral("EventID")).AsInteger();
        l->LocationID = query.FieldByName(QStringLiteral("LocationID")).AsInteger();
    }
    l->StockID = query.FieldByName(QStringLiteral("StockID")).AsInteger();
    l->StartQty = f("StartQty");
    l->PhysicalStartQty = f("PhysicalStartQty");
    l->PhysicalStartQtyPosted = query.FieldByName(QStringLiteral("PhysicalStartQtyPosted")).AsBoolean();
    l->PreTransferInQty = f("PreTransferInQty");
    l->PreTransferOutQty = f("PreTransferOutQty");
    l->EventTransferInQty = f("EventTransferInQty");
    l->EventTransferOutQty = f("EventTransferOutQty");
    l->AdjustMealsQty = f("AdjustMealsQty");
    l->AdjustSpoilageQty = f("AdjustSpoilageQty");
    l->AdjustInvInQty = f("AdjustInvInQty");
    l->AdjustInvOutQty = f("AdjustInvOutQty");
    l->EndQty = f("EndQty");
    l->PhysicalEndQty = f("PhysicalEndQty");
    l->PhysicalEndQtyPosted = query.FieldByName(QStringLiteral("PhysicalEndQtyPosted")).AsBoolean();
    l->DiscountValue = f("DiscountValue");
    l->UnitPrice = f("UnitPrice");
    l->RecipeUnitQty = f("RecipeUnitQty");
    l->TillSoldQty = f("TillSoldQty");
    l->TillSoldValue = f("TillSoldValue");
    l->TillSoldValueTaxExc = f("TillSoldValueTaxExc");
    l->CloseOutQty = f("CloseOutQty");
    if (IsManagerObject() || query.FieldByName(QStringLiteral("StockCode")).IsNull() == false) {
        l->StockCode = query.FieldByName(QStringLiteral("StockCode")).AsString();
        l->StockDescription = query.FieldByName(QStringLiteral("StockDescription")).AsString();
        l->StockPLU = query.FieldByName(QStringLiteral("StockPLU")).AsInteger();
    }
}

void TEventLocationStockDB::NextObject(TBASEQuery& query) {
    auto* l = static_cast<TmgrEventLocationStock*>(OwnerManager())->Add();
    l->DB->LoadObject(query);
    l->DB->SetLoaded();
}

void TEventLocationStockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventLocationStock*>(OwnerManager());
    if (!m)
        return;
    const TfltEventLocationStock& f = m->Filter;
    if (f.EventID)
        lines.Add(QStringLiteral("  ELS.EventID = ?"), {SqlInt(f.EventID)});
    if (f.LocationID)
        lines.Add(QStringLiteral("  ELS.LocationID = ?"), {SqlInt(f.LocationID)});
    if (f.StockID)
        lines.Add(QStringLiteral("  ELS.StockID = ?"), {SqlInt(f.StockID)});
    QString family, activity;
    if (f.FamilyID)
        family = QStringLiteral("( ELS.StockID in ( select StockID from tblStockFamilyItem where FamilyID = %1 ) )").arg(f.FamilyID);
    if (f.HasActivity != bfUnfiltered) {
        activity = QStringLiteral(
            "( ( ELS.PhysicalStartQtyPosted = 'Y' ) or ( ELS.PreTransferInQty <> 0 ) or ( ELS.PreTransferOutQty <> 0 ) or "
            "( ELS.EventTransferInQty <> 0 ) or ( ELS.EventTransferOutQty <> 0 ) or ( ELS.AdjustMealsQty <> 0 ) or "
            "( ELS.AdjustSpoilageQty <> 0 ) or ( ELS.AdjustInvInQty <> 0 ) or ( ELS.AdjustInvOutQty <> 0 ) or "
            "( ELS.PhysicalEndQtyPosted = 'Y' ) or ( ELS.DiscountValue <> 0 ) or ( ELS.TillSoldQty <> 0 ) or "
            "( ELS.TillSoldValue <> 0 ) ) ");
        if (f.HasActivity == bfFilterNo)
            activity = QStringLiteral("( not ") + activity + QStringLiteral(" )");
    }
    if (f.ActivityOrFamily && !family.isEmpty() && !activity.isEmpty()) {
        lines.Add(QStringLiteral("  ( ") + family + QStringLiteral(" OR ") + activity + QStringLiteral(" )"));
    } else {
        if (!family.isEmpty())
            lines.Add(family);
        if (!activity.isEmpty())
            lines.Add(activity);
    }
    if (f.AvailableQty != bfUnfiltered)
        lines.Add(QStringLiteral(" ( ( COALESCE( ELS.StartQty, 0 ) + COALESCE( ELS.PreTransferInQty, 0 ) - "
                                 "COALESCE( ELS.PreTransferOutQty, 0 ) + COALESCE( ELS.EventTransferInQty, 0 ) - "
                                 "COALESCE( ELS.EventTransferOutQty, 0 ) ) ") +
                  (f.AvailableQty == bfFilterYes ? QStringLiteral("<> 0 ) ") : QStringLiteral("= 0 ) ")));
}

// ---- TmgrEventLocationStock -----------------------------------------------------

TmgrEventLocationStock::TmgrEventLocationStock() {
    DB = std::make_unique<TEventLocationStockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

TEventLocationStock* TmgrEventLocationStock::Add() {
    auto* l = TBASEObjectManagerOf<TEventLocationStock>::Add();
    l->EventLocation = Filter.EventLocation;
    l->EventID = Filter.EventID;
    l->LocationID = Filter.LocationID;
    return l;
}

void TmgrEventLocationStock::LoadFromReferenceObject(const TBASEObject* object) {
    if (object)
        Add()->Assign(object);
}

TEventLocationStock* TmgrEventLocationStock::ObjectByStockID(qint32 stockID) const {
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->StockID == stockID)
            return GetItem(i);
    return nullptr;
}

namespace {
template <class F>
double sumOf(const TmgrEventLocationStock& m, F f) {
    double total = 0;
    auto lock = m.LockList();
    for (int i = 0; i < m.GetCount(); ++i)
        if (!m.GetItem(i)->IsRemoved())
            total += f(*m.GetItem(i));
    return total;
}
} // namespace

double TmgrEventLocationStock::CalculatedPhysicalSalesValue() const {
    return sumOf(*this, [](const TEventLocationStock& l) { return l.GetPhysicalSoldValue(); });
}

double TmgrEventLocationStock::CalculatedTillSalesValue() const {
    return sumOf(*this, [](const TEventLocationStock& l) { return l.GetTillSoldValueTotal(); });
}

double TmgrEventLocationStock::CalculatedTipSalesValue() const {
    return sumOf(*this, [](const TEventLocationStock& l) { return l.StockPLU == kTipPLU ? l.GetTillSoldValueTotal() : 0.0; });
}

bool TmgrEventLocationStock::ValidateAllEndQuantity() const {
    auto lock = LockList();
    for (int i = 0; i < GetCount(); ++i)
        if (!GetItem(i)->IsRemoved() && !GetItem(i)->ValidateEndQuantity())
            return false;
    return true;
}

bool TmgrEventLocationStock::ValidateCashCount() const {
    const TEventLocation* stand = Filter.EventLocation;
    if (!stand)
        return false;
    return stand->CashCount > 0 || (stand->CashCount == 0 && stand->ZeroCashCountAccepted);
}

// ---- adjustments ---------------------------------------------------------------

const TKindDecl<TEventLocationStockAdjustment>& TEventLocationStockAdjustment::Kind() {
    using A = TEventLocationStockAdjustment;
    static const TKindDecl<A> k{kEventLocationStockAdjustmentTable,
                                {Owner<&A::EventLocationStock>("EventLocationStockID", ocKeepOwn),
                                 Column<&A::AdjustmentTypeID>("AdjustmentTypeID"), Column<&A::Quantity>("Quantity")},
                                {{}, {}, {}, {{QStringLiteral("EventLocationStockID")}}}};
    return k;
}

TEventLocationStockAdjustment::TEventLocationStockAdjustment() : TKindObject(nullptr) {}

void TEventLocationStockAdjustmentDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    RefuseImpossibleValues(lines, TableName());
}

void TEventLocationStockAdjustmentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrEventLocationStockAdjustment*>(OwnerManager()); m && m->Line)
        lines.Add(QStringLiteral("  EventLocationStockID = ?"), {SqlInt(m->Line->ID)});
}

TmgrEventLocationStockAdjustment::TmgrEventLocationStockAdjustment(TEventLocationStock* line)
    : TKindManager(nullptr), Line(line) {}

TEventLocationStockAdjustment* TmgrEventLocationStockAdjustment::ObjectByAdjustmentType(qint32 typeID) {
    if (typeID == 0)
        return nullptr;
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->AdjustmentTypeID == typeID)
            return GetItem(i);
    return nullptr;
}

void InstallEventLocationStockKinds() {
    using K = TColumnKind;
    TTableDecl t{kEventLocationStockTable, {}, {}, {}};
    for (const char* c : kLineColumns) {
        const QString n = QLatin1String(c);
        const bool id = n == QLatin1String("EventID") || n == QLatin1String("LocationID") || n == QLatin1String("StockID");
        const bool flag = n.endsWith(QLatin1String("Posted"));
        t.columns.push_back({n, id ? K::Integer : flag ? K::Flag : K::Float, 0});
    }
    t.uniqueIndexes = {{QStringLiteral("EventID"), QStringLiteral("LocationID"), QStringLiteral("StockID")}};
    DeclareTable(t);
    DeclareTable(TEventLocationStockAdjustment::Kind().Table());
}

} // namespace objects
