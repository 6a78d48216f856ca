#pragma once
// Volunteer groups at stands (tblEventLocationVolunteerGroup): one volunteer
// group working one stand location at one event, with the staff it
// provides and its additional staff, and the group's expenses there as its
// subject list (tblEventLocationVolunteerGroupExpense).
//
// The event is the list's: a record takes its filter's event when it is
// added, and the row's EventID is not read back. A row read sets the IDs of
// its location and group; they are looked up once the rows are read. By
// default a list leaves out records whose event or location row is gone.
//
// The table keeps no Description, so there is no name check.
//
// Threads: an object belongs to the thread that uses it.

#include <memory>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/location.h"
#include "objects/venue/volunteergroup.h"

namespace objects {

inline const QString kEventLocationVolunteerGroupTable = QStringLiteral("tblEventLocationVolunteerGroup");

class TEvent;
class TEventLocationVolunteerGroup;

class TEventLocationVolunteerGroupDB : public framework::bo::TKindDB<TEventLocationVolunteerGroup> {
public:
    using TKindDB::TKindDB;
    // Refuses values the engines cannot store.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TEventLocationVolunteerGroup : public framework::bo::TKindObject<TEventLocationVolunteerGroup, TEventLocationVolunteerGroupDB> {
public:
    static const framework::bo::TKindDecl<TEventLocationVolunteerGroup>& Kind();
    TEventLocationVolunteerGroup();
    ~TEventLocationVolunteerGroup() override;
    const TEvent* Event = nullptr; // not owned
    venue::TLocation Location;
    venue::TVolunteerGroup VolunteerGroup;
    qint32 StaffCount = 0;
    qint32 AdditionalStaff = 0;
    std::unique_ptr<venue::TmgrEventLocationVolunteerGroupExpense> Expenses;
    // Whether the location the row names was found (set by a load).
    bool LocationFound = false;

    QString DisplayString() const override { return VolunteerGroup.Description; }
    // The same event, location and group.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // Looks up the location and group the row named.
    void ResolveOwned();

protected:
    void AssignRest(const TEventLocationVolunteerGroup& s) override { LocationFound = s.LocationFound; }
    // A clear empties the expenses held.
    void ClearRest() override;
};

class TfltEventLocationVolunteerGroup : public framework::bo::TObjectFilter {
public:
    TfltEventLocationVolunteerGroup() { Clear(); }
    const TEvent* Event = nullptr;                        // not owned
    const framework::bo::TBASEObject* Location = nullptr;                // not owned
    const framework::bo::TBASEObject* VolunteerGroup = nullptr;          // not owned
    framework::bo::TBooleanFilter EventExists = framework::bo::bfFilterYes;    // 1: event row exists; 2: it is gone
    framework::bo::TBooleanFilter LocationExists = framework::bo::bfFilterYes; // the same for the location
    void Clear() {
        Event = nullptr;
        Location = VolunteerGroup = nullptr;
        EventExists = LocationExists = framework::bo::bfFilterYes;
    }
};

class TmgrEventLocationVolunteerGroup
    : public framework::bo::TKindManager<TEventLocationVolunteerGroup, TEventLocationVolunteerGroupDB> {
public:
    TmgrEventLocationVolunteerGroup();
    TfltEventLocationVolunteerGroup Filter;
    // Loads first.
    TEventLocationVolunteerGroup* ObjectByEventLocation(const framework::bo::TBASEObject* event, const framework::bo::TBASEObject* location);
    // A record for each location without one (taking the filter's event:
    // set it to the same event first); a removed one is taken back.
    bool ImportEventLocations(const framework::bo::TBASEObject* event, const venue::TmgrLocation* locations);
    void SortByEventAndLocation();

protected:
    // A new record has the filter's event.
    void Added(TEventLocationVolunteerGroup& r) override { r.Event = Filter.Event; }
    bool Matches(const TEventLocationVolunteerGroup& r) const override;
};

// A stand's group is named by its volunteer group: true when a row other
// than ID names a volunteer group of that description.
bool EventLocationVolunteerGroupNameExists(qint32 id, const QString& description);

void InstallEventVolunteerGroupKind();

} // namespace objects
