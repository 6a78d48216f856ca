/*
 * Records which volunteer group staffs which location of an event, with its staff numbers and its
 * expenses. A row points to an event it shares with its list but holds its own location and group
 * objects; a load brings in only their IDs, and ObjectsLoaded then has each row look up the rest.
 * The expenses are a child list that follows the row through create, load, assign, save and
 * removal. The list's filter exists twice, as SQL for loading and as Matches for rows in memory,
 * so a new condition belongs in both.
 */
#include "objects/events/eventvolunteergroup.h"
#include "objects/events/eventvalues.h"

#include "objects/events/event.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuetables.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// The event is the list's, taken by a copy and dropped by a clear; the
// location and group are read as their IDs and looked up once the rows are
// in (ResolveOwned). A delete marks the row only when a caller switches the
// audit delete on.
const TKindDecl<TEventLocationVolunteerGroup>& TEventLocationVolunteerGroup::Kind() {
    using R = TEventLocationVolunteerGroup;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const TKindDecl<R> k = [] {
        auto event = Owner<&R::Event>("EventID", ocCleared);
        // Copies the pointer only: both rows then share one event object, which has to outlive
        // them.
        event.copy = [](R& to, const R& from) { to.Event = from.Event; };
        return TKindDecl<R>{kEventLocationVolunteerGroupTable,
                            {event, Reference<&R::Location>("LocationID"),
                             Reference<&R::VolunteerGroup>("VolunteerGroupID"), Column<&R::StaffCount>("StaffCount"),
                             Column<&R::AdditionalStaff>("AdditionalStaff")},
                            {{}, {}, {}, {{QStringLiteral("EventID"), QStringLiteral("LocationID")}}},
                            {.deletedByCode = true}};
    }();
    return k;
}

TEventLocationVolunteerGroup::TEventLocationVolunteerGroup() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

// The expenses point back to this row, so they are released here, while its members are all still
// intact.
TEventLocationVolunteerGroup::~TEventLocationVolunteerGroup() { Expenses.reset(); }

// Resets what is not a declared column. The expenses list is emptied but kept, so pointers to the
// list itself stay valid.
void TEventLocationVolunteerGroup::ClearRest() {
    LocationFound = false;
    if (Expenses)
        Expenses->Clear();
}

// Two rows match when event, location and group agree; staff numbers play no part. Rows for event
// 12, location 3 and group 7 match even with 5 and 8 staff. A row without an event counts as event
// 0, and null or an object of another kind never matches.
bool TEventLocationVolunteerGroup::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* o = dynamic_cast<const TEventLocationVolunteerGroup*>(other);
    return o && (o->Event ? o->Event->ID : 0) == (Event ? Event->ID : 0) && o->Location.ID == Location.ID &&
           o->VolunteerGroup.ID == VolunteerGroup.ID;
}

void TEventLocationVolunteerGroup::ResolveOwned() {
    if (Location.ID != 0) {
        // The ID is set aside and put back after the lookup. A row whose location is not found
        // therefore keeps its reference, and a later save does not write a different one.
        const qint32 id = Location.ID;
        // The comma expression loads the reference list first and then searches it. Without a
        // reference list the location counts as not found, and its details are not loaded.
        LocationFound = venue::LocationRef && (venue::LocationRef->Load(), venue::LocationRef->ObjectByID(id) != nullptr);
        if (LocationFound)
            Location.Load();
        Location.ID = id;
    }
    if (VolunteerGroup.ID != 0) {
        // The ID is kept as for the location, but the group is loaded directly and no flag records
        // whether it was found.
        const qint32 id = VolunteerGroup.ID;
        VolunteerGroup.Load();
        VolunteerGroup.ID = id;
    }
}

// Ties the new expenses list to this row before anything is loaded into it. A second call replaces
// the list, and expenses held only in the old one are gone.
void TEventLocationVolunteerGroup::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Expenses = std::make_unique<venue::TmgrEventLocationVolunteerGroupExpense>();
    Expenses->EventLocationVolunteerGroup = this;
    Expenses->DB->DirectorCode = DB->DirectorCode;
}

void TEventLocationVolunteerGroup::DestroySubjects() {
    Expenses.reset();
    TBASEObject::DestroySubjects();
}

void TEventLocationVolunteerGroup::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Expenses)
        return;
    Expenses->EventLocationVolunteerGroup = this;
    Expenses->Load();
}

// A source without an expenses list leaves this row's expenses as they are; it does not empty
// them.
void TEventLocationVolunteerGroup::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TEventLocationVolunteerGroup*>(source);
    if (!s || !s->Expenses)
        return;
    if (!Expenses)
        CreateSubjects();
    // Marks the subjects as present, so the copied expenses count as this row's loaded ones.
    SubjectState = sbActivated;
    Expenses->Assign(s->Expenses.get());
}

void TEventLocationVolunteerGroup::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Expenses)
        return;
    {
        // Points every expense at this row before the save, whichever row it was copied from. The
        // lock covers just this loop and is released before Save runs.
        auto g = Expenses->LockList();
        for (const auto& o : Expenses->GetList())
            static_cast<venue::TEventLocationVolunteerGroupExpense*>(o.get())->EventLocationVolunteerGroup = this;
    }
    Expenses->Save();
}

void TEventLocationVolunteerGroup::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Expenses)
        Expenses->SetAllNew();
}

// Removal reaches down to the expenses, which would otherwise stay live under a removed row.
void TEventLocationVolunteerGroup::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Expenses)
        Expenses->SetAllRemoved();
}

void TEventLocationVolunteerGroupDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    // Has to follow the base call: the check goes through the values that call has put into the
    // statement.
    RefuseImpossibleValues(lines, TableName());
}

void TEventLocationVolunteerGroupDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrEventLocationVolunteerGroup*>(OwnerManager());
    if (!m)
        return;
    const TfltEventLocationVolunteerGroup& f = m->Filter;
    // A null pointer means no condition, but an object whose ID is 0 still gives one, "EventID =
    // 0".
    if (f.Event)
        lines.Add(QStringLiteral("  EventID = ?"), {SqlInt(f.Event->ID)});
    if (f.Location)
        lines.Add(QStringLiteral("  LocationID = ?"), {SqlInt(f.Location->ID)});
    if (f.VolunteerGroup)
        lines.Add(QStringLiteral("  VolunteerGroupID = ?"), {SqlInt(f.VolunteerGroup->ID)});
    // Finds or leaves out rows whose event is gone. If tblEvent has no row 40, a row with EventID
    // 40 passes only under bfFilterNo; any other setting than yes or no adds no condition.
    if (f.EventExists == bfFilterYes)
        lines.Add(QStringLiteral("  EventID in ( select ID from tblEvent )"));
    else if (f.EventExists == bfFilterNo)
        lines.Add(QStringLiteral("  EventID not in ( select ID from tblEvent )"));
    if (f.LocationExists == bfFilterYes)
        lines.Add(QStringLiteral("  LocationID in ( select ID from tblLocation )"));
    else if (f.LocationExists == bfFilterNo)
        lines.Add(QStringLiteral("  LocationID not in ( select ID from tblLocation )"));
}

void TEventLocationVolunteerGroupDB::ObjectsLoaded() {
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    // The lock is held for the whole pass, so the location and group lookups in ResolveOwned run
    // while this list is locked.
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        static_cast<TEventLocationVolunteerGroup*>(o.get())->ResolveOwned();
}

TmgrEventLocationVolunteerGroup::TmgrEventLocationVolunteerGroup() : TKindManager(nullptr) {
    GUI->ShowRemovedAsInactive = true;
}

// Judges by what the row holds in memory: an event counts as existing when the row has one with a
// nonzero ID, a location when LocationFound is set. No table is queried here.
bool TmgrEventLocationVolunteerGroup::Matches(const TEventLocationVolunteerGroup& r) const {
    const TfltEventLocationVolunteerGroup& f = Filter;
    if (f.Event && (!r.Event || r.Event->ID != f.Event->ID))
        return false;
    if (!TObjectFilter::MatchBASE(f.Location, &r.Location) || !TObjectFilter::MatchBASE(f.VolunteerGroup, &r.VolunteerGroup))
        return false;
    const bool eventLoaded = r.Event && r.Event->ID != 0;
    return TObjectFilter::MatchBoolean(f.EventExists, eventLoaded) &&
           TObjectFilter::MatchBoolean(f.LocationExists, r.LocationFound);
}

// Loads the list if need be and returns the first row for the pair, whatever its group. Removed
// rows are returned too, which ImportEventLocations relies on to revive them. The row stays the
// list's property.
TEventLocationVolunteerGroup* TmgrEventLocationVolunteerGroup::ObjectByEventLocation(const TBASEObject* event,
                                                                                     const TBASEObject* location) {
    Load();
    if (!event || !location)
        return nullptr;
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* r = static_cast<TEventLocationVolunteerGroup*>(o.get());
        if (r->Event && r->Event->ID == event->ID && r->Location.ID == location->ID)
            return r;
    }
    return nullptr;
}

// Ensures a row for each given location without making duplicates. Given locations 3, 5 and 8,
// with a live row for 3 and a removed one for 5, it leaves 3 alone, revives 5 and adds 8. Rows for
// locations not given are left as they are, and nothing is saved here.
bool TmgrEventLocationVolunteerGroup::ImportEventLocations(const TBASEObject* event, const venue::TmgrLocation* locations) {
    if (!locations)
        return true;
    // The pointers are gathered under the source list's lock, which is released before this list
    // is loaded and extended. The locations still belong to the source list and must stay alive
    // until the loop ends.
    std::vector<const venue::TLocation*> source;
    {
        auto g = locations->LockList();
        for (const auto& o : locations->GetList())
            source.push_back(static_cast<const venue::TLocation*>(o.get()));
    }
    for (const venue::TLocation* l : source) {
        if (TEventLocationVolunteerGroup* r = ObjectByEventLocation(event, l)) {
            if (r->IsRemoved())
                r->SetUnRemoved();
            continue;
        }
        TEventLocationVolunteerGroup* r = Add();
        r->Location.Assign(l);
        // ResolveOwned runs only after a load, so the flag is set by hand; without it the new row
        // would fail a filter for existing locations.
        r->LocationFound = true;
        SetChanged();
    }
    return true;
}

void TmgrEventLocationVolunteerGroup::SortByEventAndLocation() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        auto* x = static_cast<const TEventLocationVolunteerGroup*>(a);
        auto* y = static_cast<const TEventLocationVolunteerGroup*>(b);
        if (!x || !y || !x->Event || !y->Event)
            return 0;
        // Descriptions are compared as text without regard to case, so within one event "Bar 10"
        // comes before "bar 2".
        const int byEvent = x->Event->Description.compare(y->Event->Description, Qt::CaseInsensitive);
        return byEvent != 0 ? byEvent : x->Location.Description.compare(y->Location.Description, Qt::CaseInsensitive);
    });
}

// These rows have no name of their own, so the description is looked for in tblVolunteerGroup
// through VolunteerGroupID. The probe is never loaded; it only lends its DB object to the query.
bool EventLocationVolunteerGroupNameExists(qint32 id, const QString& description) {
    TEventLocationVolunteerGroup probe;
    return ReferredValueExistsElsewhere(*probe.DB, QStringLiteral("VolunteerGroupID"), QStringLiteral("tblVolunteerGroup"),
                                        QStringLiteral("Description"), SqlText(description), id);
}

void InstallEventVolunteerGroupKind() { venue::DeclareMergedTable(TEventLocationVolunteerGroup::Kind().Table()); }

} // namespace objects
