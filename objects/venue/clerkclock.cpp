#include "objects/venue/clerkclock.h"

#include "objects/venue/tag.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrClerkTypePay* ClerkTypePayRef = nullptr;

namespace {
void loadIfNeeded(TBASEObject& o) {
    if (o.ID != 0 && !o.DB->IsLoaded())
        o.Load();
}
void setID(TBASEObject& o, qint32 id) {
    o.Clear();
    o.ID = id;
}
} // namespace

// ---- pay --------------------------------------------------------------------------

TClerkTypePay::TClerkTypePay() {
    DB = std::make_unique<TClerkTypePayDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = ClerkTypePayRef;
    LoadFromReferenceFlag = ClerkTypePayRef != nullptr;
}

void TClerkTypePay::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TClerkTypePay*>(source)) {
        ClerkType.Assign(&s->ClerkType);
        Location.Assign(&s->Location);
        FlatPay = s->FlatPay;
        OffSet1 = s->OffSet1;
        Rate1 = s->Rate1;
        OffSet2 = s->OffSet2;
        Rate2 = s->Rate2;
    }
}

void TClerkTypePay::Clear() {
    TBASEObject::Clear();
    ClerkType.Clear();
    Location.Clear();
    FlatPay = OffSet1 = Rate1 = OffSet2 = Rate2 = 0;
}

void TClerkTypePay::Load() {
    TBASEObject::Load();
    ResolveOwned();
}

void TClerkTypePay::ResolveOwned() {
    loadIfNeeded(ClerkType);
    loadIfNeeded(Location);
}

void TClerkTypePayDB::ObjectsLoaded() { ResolveOwnedOf<TClerkTypePay>(OwnerManager()); }

void TClerkTypePayDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"ClerkTypeID", "LocationID", "FlatPay", "OffSet1", "Rate1", "OffSet2", "Rate2"})
        lines.Add(QLatin1String(c));
}

void TClerkTypePayDB::SetObjectStrings(TSQLStrings& lines) {
    auto* p = static_cast<TClerkTypePay*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(p->ClerkType.ID));
    lines.AddValue(SqlInt(p->Location.ID));
    lines.AddValue(SqlAmount(p->FlatPay));
    lines.AddValue(SqlDate(p->OffSet1));
    lines.AddValue(SqlAmount(p->Rate1));
    lines.AddValue(SqlDate(p->OffSet2));
    lines.AddValue(SqlAmount(p->Rate2));
}

void TClerkTypePayDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* p = static_cast<TClerkTypePay*>(OwnerObject());
    setID(p->ClerkType, q.FieldByName(QStringLiteral("ClerkTypeID")).AsInteger());
    setID(p->Location, q.FieldByName(QStringLiteral("LocationID")).AsInteger());
    p->FlatPay = q.FieldByName(QStringLiteral("FlatPay")).AsFloat();
    p->OffSet1 = q.FieldByName(QStringLiteral("OffSet1")).AsDateTime();
    p->Rate1 = q.FieldByName(QStringLiteral("Rate1")).AsFloat();
    p->OffSet2 = q.FieldByName(QStringLiteral("OffSet2")).AsDateTime();
    p->Rate2 = q.FieldByName(QStringLiteral("Rate2")).AsFloat();
}

void TClerkTypePayDB::NextObject(TBASEQuery& q) { static_cast<TmgrClerkTypePay*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TClerkTypePayDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrClerkTypePay*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.ClerkTypeID)
        lines.Add(QStringLiteral("  ( ClerkTypeID = ? )"), {SqlInt(m->Filter.ClerkTypeID)});
    if (m->Filter.LocationID)
        lines.Add(QStringLiteral("  ( LocationID = ? )"), {SqlInt(m->Filter.LocationID)});
}

TmgrClerkTypePay::TmgrClerkTypePay() {
    DB = std::make_unique<TClerkTypePayDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = ClerkTypePayRef;
    LoadFromReferenceFlag = ClerkTypePayRef != nullptr;
}

void TmgrClerkTypePay::LoadFromReferenceObject(const TBASEObject* object) {
    auto* p = dynamic_cast<const TClerkTypePay*>(object);
    if (!p || (Filter.ClerkTypeID && p->ClerkType.ID != Filter.ClerkTypeID) ||
        (Filter.LocationID && p->Location.ID != Filter.LocationID))
        return;
    Add()->Assign(p);
}

TClerkTypePay* TmgrClerkTypePay::ObjectByClerkType(const TClerkType& type) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TClerkTypePay*>(o.get())->ClerkType.ID == type.ID)
            return static_cast<TClerkTypePay*>(o.get());
    return nullptr;
}

// ---- clock ------------------------------------------------------------------------

TClerkClock::TClerkClock() {
    DB = std::make_unique<TClerkClockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TClerkClock::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TClerkClock*>(source)) {
        Clerk.Assign(&s->Clerk);
        Location.Assign(&s->Location);
        ClockOn = s->ClockOn;
        ClockOff = s->ClockOff;
    }
}

void TClerkClock::Clear() {
    TBASEObject::Clear();
    Clerk.Clear();
    Location.Clear();
    ClockOn = ClockOff = 0;
}

QString TClerkClock::DisplayString() const { return const_cast<TClerkClock*>(this)->GetClerk().FullName; }

TClerk& TClerkClock::GetClerk() {
    loadIfNeeded(Clerk);
    return Clerk;
}

TLocation& TClerkClock::GetLocation() {
    loadIfNeeded(Location);
    return Location;
}

void TClerkClock::Save() {
    TBASEObject::Save();
    if (DB->IsLoaded())
        SaveTag();
}

void TClerkClock::SaveTag() {
    TIDStub event;
    event.ID = FirstActiveEventAtLocation(*DB, Location.ID);
    if (event.ID == 0)
        return;
    if (IsActive())
        TagClerkOn(GetClerk(), &event);
    else
        TagClerkOff(GetClerk(), &event);
}

void TClerkClock::LoadLocationFromClerkTypePay() {
    TmgrClerkTypePay pays;
    pays.Filter.ClerkTypeID = GetClerk().GetClerkType().ID;
    pays.Load();
    if (pays.GetCount() > 0)
        Location.Assign(&pays.GetItem(0)->Location);
}

void TClerkClockDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"ClerkID", "LocationID", "ClockOn", "ClockOff"})
        lines.Add(QLatin1String(c));
}

void TClerkClockDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TClerkClock*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(c->Clerk.ID));
    lines.AddValue(SqlInt(c->Location.ID));
    lines.AddValue(SqlDate(c->ClockOn));
    lines.AddValue(c->ClockOff > 0 ? SqlDate(c->ClockOff) : SqlNull());
}

void TClerkClockDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* c = static_cast<TClerkClock*>(OwnerObject());
    setID(c->Clerk, q.FieldByName(QStringLiteral("ClerkID")).AsInteger());
    setID(c->Location, q.FieldByName(QStringLiteral("LocationID")).AsInteger());
    c->ClockOn = q.FieldByName(QStringLiteral("ClockOn")).AsDateTime();
    const auto& off = q.FieldByName(QStringLiteral("ClockOff"));
    c->ClockOff = off.IsNull() ? 0 : off.AsDateTime();
}

void TClerkClockDB::NextObject(TBASEQuery& q) { static_cast<TmgrClerkClock*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TClerkClockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrClerkClock*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.ClerkID)
        lines.Add(QStringLiteral("  ( ClerkID = ? )"), {SqlInt(m->Filter.ClerkID)});
    if (m->Filter.LocationID)
        lines.Add(QStringLiteral("  ( LocationID = ? )"), {SqlInt(m->Filter.LocationID)});
    if (m->Filter.OpenOnly)
        lines.Add(QStringLiteral("  ( ClockOn IS NOT NULL ) and ( ClockOff IS NULL )"));
}

TmgrClerkClock::TmgrClerkClock() {
    DB = std::make_unique<TClerkClockDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TmgrClerkClock::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TClerkClock*>(object);
    if (!c || (Filter.ClerkID && c->Clerk.ID != Filter.ClerkID) || (Filter.LocationID && c->Location.ID != Filter.LocationID) ||
        (Filter.OpenOnly && !c->IsActive()))
        return;
    Add()->Assign(c);
}

TClerkClock* TmgrClerkClock::ObjectByClerkClockedOn(const TClerk& clerk) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* c = static_cast<TClerkClock*>(o.get());
        if (c->Clerk.ID == clerk.ID && c->IsActive())
            return c;
    }
    return nullptr;
}

TClerkClock* TmgrClerkClock::ObjectByClerkLocationClockedOn(const TClerk& clerk, const TLocation& location) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* c = static_cast<TClerkClock*>(o.get());
        if (c->Clerk.ID == clerk.ID && c->Location.ID == location.ID && c->IsActive())
            return c;
    }
    return nullptr;
}

// ---- movements ----------------------------------------------------------------------

TClerkMovement::TClerkMovement() {
    DB = std::make_unique<TClerkMovementDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TClerkMovement::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TClerkMovement*>(source)) {
        Clerk.Assign(&s->Clerk);
        MoveType = s->MoveType;
        Location.Assign(&s->Location);
        Till.Assign(&s->Till);
        MoveDate = s->MoveDate;
    }
}

void TClerkMovement::Clear() {
    TBASEObject::Clear();
    Clerk.Clear();
    MoveType = cmUnknown;
    Location.Clear();
    Till.Clear();
    MoveDate = 0;
}

QString TClerkMovement::DisplayString() const { return const_cast<TClerkMovement*>(this)->GetClerk().FullName; }

TClerk& TClerkMovement::GetClerk() {
    loadIfNeeded(Clerk);
    return Clerk;
}

QString TClerkMovement::GetMoveTypeAsString() const {
    switch (MoveType) {
    case cmLogon:
        return QStringLiteral("Logon");
    case cmLogoff:
        return QStringLiteral("Logoff");
    default:
        return {};
    }
}

void TClerkMovement::SetMoveTypeAsString(const QString& text) {
    MoveType = text == QLatin1String("Logon") ? cmLogon : text == QLatin1String("Logoff") ? cmLogoff : cmUnknown;
}

void TClerkMovementDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"ClerkID", "MoveTypeID", "LocationID", "TillID", "MoveDate"})
        lines.Add(QLatin1String(c));
}

void TClerkMovementDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TClerkMovement*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(m->Clerk.ID));
    lines.AddValue(SqlInt(m->GetMoveTypeAsInteger()));
    lines.AddValue(SqlInt(m->Location.ID));
    lines.AddValue(SqlInt(m->Till.ID));
    lines.AddValue(SqlDate(m->MoveDate));
}

void TClerkMovementDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* m = static_cast<TClerkMovement*>(OwnerObject());
    setID(m->Clerk, q.FieldByName(QStringLiteral("ClerkID")).AsInteger());
    m->SetMoveTypeAsInteger(q.FieldByName(QStringLiteral("MoveTypeID")).AsInteger());
    setID(m->Location, q.FieldByName(QStringLiteral("LocationID")).AsInteger());
    setID(m->Till, q.FieldByName(QStringLiteral("TillID")).AsInteger());
    m->MoveDate = q.FieldByName(QStringLiteral("MoveDate")).AsDateTime();
}

void TClerkMovementDB::NextObject(TBASEQuery& q) { static_cast<TmgrClerkMovement*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TClerkMovementDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrClerkMovement*>(OwnerManager()); m && m->Filter.ClerkID)
        lines.Add(QStringLiteral("  ( ClerkID = ? )"), {SqlInt(m->Filter.ClerkID)});
}

TmgrClerkMovement::TmgrClerkMovement() {
    DB = std::make_unique<TClerkMovementDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void InstallClerkClockKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kClerkTypePayTable,
                        {{QStringLiteral("ClerkTypeID"), K::Integer},
                         {QStringLiteral("LocationID"), K::Integer},
                         {QStringLiteral("FlatPay"), K::Float},
                         {QStringLiteral("OffSet1"), K::DateTime},
                         {QStringLiteral("Rate1"), K::Float},
                         {QStringLiteral("OffSet2"), K::DateTime},
                         {QStringLiteral("Rate2"), K::Float}},
                        {}});
    DeclareMergedTable({kClerkClockTable,
                        {{QStringLiteral("ClerkID"), K::Integer},
                         {QStringLiteral("LocationID"), K::Integer},
                         {QStringLiteral("ClockOn"), K::DateTime},
                         {QStringLiteral("ClockOff"), K::DateTime}},
                        {},
                        {{QStringLiteral("ClerkID")}}});
    DeclareMergedTable({kClerkMovementTable,
                        {{QStringLiteral("ClerkID"), K::Integer},
                         {QStringLiteral("MoveTypeID"), K::Integer},
                         {QStringLiteral("LocationID"), K::Integer},
                         {QStringLiteral("TillID"), K::Integer},
                         {QStringLiteral("MoveDate"), K::DateTime}},
                        {},
                        {{QStringLiteral("ClerkID")}}});
    if (!ClerkTypePayRef) {
        ClerkTypePayRef = new TmgrClerkTypePay();
        ClerkTypePayRef->SetAsReference();
    }
}

void RemoveClerkClockKinds() {
    delete ClerkTypePayRef;
    ClerkTypePayRef = nullptr;
}

} // namespace objects::venue
