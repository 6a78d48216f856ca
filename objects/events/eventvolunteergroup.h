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
#include "objects/venue/location.h"
#include "objects/venue/volunteergroup.h"

namespace objects {

using namespace framework::bo;

inline const QString kEventLocationVolunteerGroupTable = QStringLiteral("tblEventLocationVolunteerGroup");

class TEvent;

class TEventLocationVolunteerGroup : public TBASEObject {
public:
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

    void Assign(const TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return VolunteerGroup.Description; }
    // The same event, location and group.
    bool ObjectMatch(const TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // Looks up the location and group the row named.
    void ResolveOwned();
};

class TEventLocationVolunteerGroupDB : public TFieldListObjectDB {
public:
    using TFieldListObjectDB::TFieldListObjectDB;
    QString TableName() const override { return kEventLocationVolunteerGroupTable; }
    void SetFieldStrings(TSQLStrings& lines) override;
    void SetObjectStrings(TSQLStrings& lines) override;
    void LoadObject(TBASEQuery& query) override;
    void NextObject(TBASEQuery& query) override;
    void GetAuditDeleteSQL(TSQLStrings& lines) override;
    void GetWhereFilterSQL(TSQLStrings& lines) override;
    void ObjectsLoaded() override;
};

class TfltEventLocationVolunteerGroup : public TObjectFilter {
public:
    TfltEventLocationVolunteerGroup() { Clear(); }
    const TEvent* Event = nullptr;                        // not owned
    const TBASEObject* Location = nullptr;                // not owned
    const TBASEObject* VolunteerGroup = nullptr;          // not owned
    TBooleanFilter EventExists = bfFilterYes;    // 1: event row exists; 2: it is gone
    TBooleanFilter LocationExists = bfFilterYes; // the same for the location
    void Clear() {
        Event = nullptr;
        Location = VolunteerGroup = nullptr;
        EventExists = LocationExists = bfFilterYes;
    }
};

class TmgrEventLocationVolunteerGroup : public TBASEObjectManagerOf<TEventLocationVolunteerGroup> {
public:
    TmgrEventLocationVolunteerGroup();
    TfltEventLocationVolunteerGroup Filter;
    // A new record with the filter's event.
    TEventLocationVolunteerGroup* Add();
    TBASEObject* AddObject() override { return Add(); }
    void LoadFromReferenceObject(const TBASEObject* object) override;
    // Loads first.
    TEventLocationVolunteerGroup* ObjectByEventLocation(const TBASEObject* event, const TBASEObject* location);
    // A record for each location without one (taking the filter's event:
    // set it to the same event first); a removed one is taken back.
    bool ImportEventLocations(const TBASEObject* event, const venue::TmgrLocation* locations);
    void SortByEventAndLocation();
};

// A stand's group is named by its volunteer group: true when a row other
// than ID names a volunteer group of that description.
bool EventLocationVolunteerGroupNameExists(qint32 id, const QString& description);

void InstallEventVolunteerGroupKind();

} // namespace objects
