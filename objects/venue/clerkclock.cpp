/*
 * Keeps the pay rates of clerk types, the times clerks clock on and off, and their log-on and
 * log-off movements. Saving a clock row also tags the clerk on or off for the first active event
 * at its location. Pay rows load their clerk type and location as part of loading, while clock and
 * movement rows load their clerk when it is first asked for. A clock row can take its location
 * from the pay rates, by way of its clerk and that clerk's type. As with clerks, the SQL filters
 * and the Matches methods must say the same thing.
 */
#include "objects/venue/clerkclock.h"

#include "objects/venue/tag.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrClerkTypePay* ClerkTypePayRef = nullptr;

namespace {
// Fills an object of which only the ID is known. ID 0 means no reference and stays empty, and an
// object already loaded is not asked for again.
void loadIfNeeded(TBASEObject& o) {
    if (o.ID != 0 && !o.DB->IsLoaded())
        o.Load();
}
} // namespace

// ---- pay --------------------------------------------------------------------------

const TKindDecl<TClerkTypePay>& TClerkTypePay::Kind() {
    using P = TClerkTypePay;
    // The offsets are given the date and time kind explicitly, as the clock and movement times are
    // below.
    constexpr auto date = TColumnKind::DateTime;
    static const TKindDecl<P> k{kClerkTypePayTable,
                                {Reference<&P::ClerkType>("ClerkTypeID"), Reference<&P::Location>("LocationID"),
                                 Column<&P::FlatPay>("FlatPay", 0, crHundredths),
                                 Column<&P::OffSet1>("OffSet1", 0, crPlain, date),
                                 Column<&P::Rate1>("Rate1", 0, crHundredths),
                                 Column<&P::OffSet2>("OffSet2", 0, crPlain, date),
                                 Column<&P::Rate2>("Rate2", 0, crHundredths)}};
    return k;
}

TClerkTypePay::TClerkTypePay() : TKindObject(ClerkTypePayRef) { GUI->ShowRemovedAsInactive = true; }

// A single row resolves its clerk type and location at once; rows read into a list get theirs
// through ObjectsLoaded.
void TClerkTypePay::Load() {
    TBASEObject::Load();
    ResolveOwned();
}

void TClerkTypePay::ResolveOwned() {
    loadIfNeeded(ClerkType);
    loadIfNeeded(Location);
}

// Runs once the rows are in the list, so the extra queries do not fall in the middle of reading
// it.
void TClerkTypePayDB::ObjectsLoaded() { ResolveOwnedOf<TClerkTypePay>(OwnerManager()); }

void TClerkTypePayDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrClerkTypePay*>(OwnerManager());
    if (!m)
        return;
    // A filter ID of 0 means no restriction, so an empty filter selects every pay row. Matches
    // treats 0 the same way.
    if (m->Filter.ClerkTypeID)
        lines.Add(QStringLiteral("  ( ClerkTypeID = ? )"), {SqlInt(m->Filter.ClerkTypeID)});
    if (m->Filter.LocationID)
        lines.Add(QStringLiteral("  ( LocationID = ? )"), {SqlInt(m->Filter.LocationID)});
}

TmgrClerkTypePay::TmgrClerkTypePay() : TKindManager(ClerkTypePayRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrClerkTypePay::Matches(const TClerkTypePay& p) const {
    return (!Filter.ClerkTypeID || p.ClerkType.ID == Filter.ClerkTypeID) &&
           (!Filter.LocationID || p.Location.ID == Filter.LocationID);
}

// Compares the type only. Where a type has rates at several locations the first row in the list is
// returned, so set the location filter beforehand if the location matters.
TClerkTypePay* TmgrClerkTypePay::ObjectByClerkType(const TClerkType& type) {
    return LoadedFirstWhere([&](const TClerkTypePay& p) { return p.ClerkType.ID == type.ID; });
}

// ---- clock ------------------------------------------------------------------------

const TKindDecl<TClerkClock>& TClerkClock::Kind() {
    static const TKindDecl<TClerkClock> k = [] {
        using C = TClerkClock;
        constexpr auto date = TColumnKind::DateTime;
        // Still clocked on: stored NULL, read as 0.
        auto off = Column<&C::ClockOff>("ClockOff", 0, crPlain, date);
        // An open row has ClockOff 0 in memory and NULL in the table. The OpenOnly filter tests
        // for NULL, so writing 0 as a date here would make every open row vanish from it.
        off.value = [](const C& c) { return c.ClockOff > 0 ? SqlDate(c.ClockOff) : SqlNull(); };
        off.read = [](C& c, const TFieldValue& f) { c.ClockOff = f.IsNull() ? 0 : f.AsDateTime(); };
        return TKindDecl<C>{kClerkClockTable,
                            {Reference<&C::Clerk>("ClerkID"), Reference<&C::Location>("LocationID"),
                             Column<&C::ClockOn>("ClockOn", 0, crPlain, date), off},
                            {{}, {}, {}, {{QStringLiteral("ClerkID")}}}};
    }();
    return k;
}

// The const is cast away because the first display may load the clerk, so showing a list of clock
// rows can run a query per row.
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
    // The tag follows only when the row counts as loaded after the save; otherwise the clerk's tag
    // is left as it was.
    if (DB->IsLoaded())
        SaveTag();
}

void TClerkClock::SaveTag() {
    // Only the ID of the event is needed, so a stub carries it to the tag functions.
    TIDStub event;
    event.ID = FirstActiveEventAtLocation(*DB, Location.ID);
    // With no active event at the location there is nothing to tag the clerk for, and the clock
    // row stands on its own.
    if (event.ID == 0)
        return;
    if (IsActive())
        TagClerkOn(GetClerk(), &event);
    else
        TagClerkOff(GetClerk(), &event);
}

void TClerkClock::LoadLocationFromClerkTypePay() {
    // A list of its own, so the filter set here does not disturb the shared ClerkTypePayRef.
    TmgrClerkTypePay pays;
    pays.Filter.ClerkTypeID = GetClerk().GetClerkType().ID;
    pays.Load();
    // The first rate's location is copied, because the list and its rows end with this method.
    // When there is no rate the row keeps the location it had.
    if (pays.GetCount() > 0)
        Location.Assign(&pays.GetItem(0)->Location);
}

void TClerkClockDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrClerkClock*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.ClerkID)
        lines.Add(QStringLiteral("  ( ClerkID = ? )"), {SqlInt(m->Filter.ClerkID)});
    if (m->Filter.LocationID)
        lines.Add(QStringLiteral("  ( LocationID = ? )"), {SqlInt(m->Filter.LocationID)});
    // Needs both times: a row that was never clocked on is not open, even though its ClockOff is
    // NULL too.
    if (m->Filter.OpenOnly)
        lines.Add(QStringLiteral("  ( ClockOn IS NOT NULL ) and ( ClockOff IS NULL )"));
}

bool TmgrClerkClock::Matches(const TClerkClock& c) const {
    return (!Filter.ClerkID || c.Clerk.ID == Filter.ClerkID) && (!Filter.LocationID || c.Location.ID == Filter.LocationID) &&
           (!Filter.OpenOnly || c.IsActive());
}

// The load comes before the lock, which is then held while the list is walked. The result is the
// list's own object, not a copy, and null when the clerk has no open row.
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

// Narrower than the search by clerk alone: someone clocked on at location 2 is found by that one,
// but not here when location 3 is asked for.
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

const TKindDecl<TClerkMovement>& TClerkMovement::Kind() {
    static const TKindDecl<TClerkMovement> k = [] {
        using M = TClerkMovement;
        // A number but 1 and 2 reads as unknown.
        auto type = Column<&M::MoveType>("MoveTypeID");
        type.read = [](M& m, const TFieldValue& f) { m.SetMoveTypeAsInteger(f.AsInteger()); };
        return TKindDecl<M>{kClerkMovementTable,
                            {Reference<&M::Clerk>("ClerkID"), type, Reference<&M::Location>("LocationID"),
                             Reference<&M::Till>("TillID"),
                             Column<&M::MoveDate>("MoveDate", 0, crPlain, TColumnKind::DateTime)},
                            {{}, {}, {}, {{QStringLiteral("ClerkID")}}}};
    }();
    return k;
}

QString TClerkMovement::DisplayString() const { return const_cast<TClerkMovement*>(this)->GetClerk().FullName; }

TClerk& TClerkMovement::GetClerk() {
    loadIfNeeded(Clerk);
    return Clerk;
}

// The texts must stay the same as those SetMoveTypeAsString reads. An unknown type gives an empty
// text, which reads back as unknown.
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
    // The match is exact and case-sensitive, so "logon" becomes cmUnknown.
    MoveType = text == QLatin1String("Logon") ? cmLogon : text == QLatin1String("Logoff") ? cmLogoff : cmUnknown;
}

void TClerkMovementDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    // Without a clerk ID no condition is added, and the movements of all clerks are selected.
    if (auto* m = dynamic_cast<TmgrClerkMovement*>(OwnerManager()); m && m->Filter.ClerkID)
        lines.Add(QStringLiteral("  ( ClerkID = ? )"), {SqlInt(m->Filter.ClerkID)});
}

// All three tables are declared before the shared list is made. Only the pay rates get a shared
// list here; clock and movement rows have just their tables declared.
void InstallClerkClockKinds() {
    DeclareKindTable<TClerkTypePay>();
    DeclareKindTable<TClerkClock>();
    DeclareKindTable<TClerkMovement>();
    MakeReference<TmgrClerkTypePay>(ClerkTypePayRef);
}

void RemoveClerkClockKinds() {
    // Deleting null does nothing, so this may run again or without an install before it.
    delete ClerkTypePayRef;
    ClerkTypePayRef = nullptr;
}

} // namespace objects::venue
