#pragma once
// Events (tblEvent) as business objects: TEvent with its companion TEventDB,
// the manager TmgrEvent with its filter TfltEvent, the global reference
// EventRef, the batch store TEventStakkum and the unit functions.
//
// An event holds its stands (Locations, eventlocation.h) and its runs
// (History, eventhistory.h) as subject lists, and its forecast lines
// (Stocks). The forecast lines have no table: loading the subjects of an
// event read from the database rebuilds them from the event type through
// the EventStockReconcile hook (filled by the forecasting of
// objects/suites), unless SkipReconcile is set. Everything here that only
// reads stands or runs activates the subjects without rebuilding them
// (ActivateSubjects_SkipReconcile).
//
// The look-ups of the sale road (LoadFirstActiveEventAtLocation,
// LoadFirstDatedEventAtLocation and their till forms) never rebuild the
// forecast lines, and are one indexed query each: the first event by ID that is Open with a stand at the
// location, or whose run at the location covers the time (a run starting at
// the time counts; one ending at it does not; an end before day 1 is no end).
//
// Save writes the row and then fires the e-mail report triggers through the
// EventEmailTrigger hook (filled by the reports' install step). What a save
// fires is measured against the state and cash-room flag of the last save
// or load, so a second save without a change fires nothing.
//
// Start and stop (the Perform… and Validate… operations) are in
// eventstartstop.cpp; the contract of each is at its declaration below.
//
// Threads: an object belongs to the thread that uses it; EventRef is a
// locked manager. Start and stop run on the main thread and never pump
// events: progress goes to an optional callback.

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "framework/bo/stakkum.h"
#include "platform/hooks.h"

namespace objects {

inline const QString kEventTable = QStringLiteral("tblEvent");

enum TEventState : quint8 { esPending = 0, esProgress = 1, esComplete = 2 };
qint32 EventStateAsInteger(TEventState state);
QString EventStateAsString(TEventState state);
// 1 and 2 are Open and Closed; anything else is Pending.
TEventState IntegerAsEventState(qint64 value);

// The e-mail report triggers an event's save fires.
enum TEventEmailTrigger : quint8 { etEventClose = 0, etCashroomClose = 1, etEventCashroomClose = 2 };
// trigger, the event's logical ID, its event type ID (0: none).
using TEventEmailTriggerFn = void(TEventEmailTrigger trigger, qint32 eventLogicalID, qint32 eventTypeID);
platform::Hook<TEventEmailTriggerFn>& EventEmailTrigger();

class TEvent;
// Rebuilds the event's forecast lines (department 0: every supplied item),
// making event.Stocks when it has none.
using TEventStockReconcileFn = void(TEvent& event, qint32 departmentID);
platform::Hook<TEventStockReconcileFn>& EventStockReconcile();

// Completes the pending advance-day suite orders of an event at its start
// (filled by the suite orders' install step); false when an order could not
// be saved. Empty: the start sets the event's flag only.
using TEventAdvanceOrdersCompleteFn = bool(const TEvent& event);
platform::Hook<TEventAdvanceOrdersCompleteFn>& EventAdvanceOrdersComplete();

// Reads the list (or the row) from the database again, whatever was read
// before.
void ReloadFromDB(framework::bo::TBASEObjectManager& list);
void ReloadFromDB(framework::bo::TBASEObject& object);

class TmgrEventLocation;
class TmgrEventHistory;
class TEventHistory;
class TmgrEvent;

class TEventDB : public framework::bo::TKindDB<TEvent> {
public:
    using TKindDB::TKindDB;
    // Refuses values the engines cannot store.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    // A list's select reads the events (E), joined to their history when
    // its filter asks for it.
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by E.ID")); }
};

class TEvent : public framework::bo::TKindObject<TEvent, TEventDB> {
public:
    static const framework::bo::TKindDecl<TEvent>& Kind();
    TEvent();
    ~TEvent() override;

    qint32 LogicalID = 0;
    QString Description;
    qint32 EventTypeID = 0;
    double TimeStart = 0, TimeEnd = 0;
    qint32 DeliveryLeadTimeDays = 0;
    TEventState ProgressState = esPending;
    double PostedTime = 0;
    QString PostedBy;
    bool CashroomClosed = false, PrintChargeableOnly = false;
    double Budget = 0;
    bool WantDisplay = true;
    // Not stored.
    QString Code;
    TEventState LoadedProgressState = esPending;
    bool LoadedCashroomClosed = false;
    bool SkipReconcile = false;

    std::unique_ptr<TmgrEventLocation> Locations;
    std::unique_ptr<TmgrEventHistory> History;
    // The forecast lines (a TmgrEventStock of objects/suites, made by the
    // EventStockReconcile hook); null until the first rebuild.
    std::unique_ptr<framework::bo::TBASEObjectManager> Stocks;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // The row (and the subjects that exist), then the triggers; the loaded
    // state and flag follow only a save that stored the row.
    void Save() override;

    qint32 GetProgressStateAsInteger() const { return EventStateAsInteger(ProgressState); }
    void SetProgressStateAsInteger(qint64 value) { ProgressState = IntegerAsEventState(value); }
    QString GetProgressStateAsString() const { return EventStateAsString(ProgressState); }
    bool IsStatePending() const { return ProgressState == esPending; }
    bool IsStateProgress() const { return ProgressState == esProgress; }
    bool IsStateComplete() const { return ProgressState == esComplete; }
    bool IsLoadedFromDB() const;

    // Creates the stands and history when missing and loads them (again
    // with reload), never rebuilding the event's stock list.
    void ActivateSubjects_SkipReconcile(bool reload = false);
    // The forecast lines rebuilt from the event type through the hook
    // (nothing when the program has no forecasting).
    void ReconcileStockRecords();
    void ReconcileStockRecordsByDepartment(qint32 departmentID);

    // Items that are no integer count as -1; true when an item is 0 or more
    // and equals the logical ID.
    bool LogicalIDExistsInIDList(const QString& text) const;
    // Strict overlap of the planned period with (from, to).
    bool CalculatedOccurringDuringPeriod(double from, double to) const;
    double CalculatedLatestDeliveryDateTime() const;
    QString DatesAsString() const;
    QString StartDateAsString() const;
    QString StartTimeAsString() const;
    QString PostedDateAsString() const;
    QString PostedTimeAsString() const;

    // The open run (history reloaded); null when none.
    TEventHistory* GetHistoryItemStarted();
    bool HasBeenClosedBefore();

    bool DB_GetSuiteADOClosed();
    bool DB_SetSuiteADOClosed(bool flag);
    bool DB_GetSuiteADOPrinted();
    bool DB_SetSuiteADOPrinted(bool flag);

    // The look-ups: false (and the object cleared) when none is found.
    bool LoadFirstActiveEvent();
    bool LoadFirstActiveEventAtLocation(qint32 locationID);
    bool LoadFirstPendingEventAtLocation(qint32 locationID);
    bool LoadFirstActiveEventAtTill(qint32 tillID);
    bool LoadFirstDatedEventAtLocation(qint32 locationID, double time);
    bool LoadFirstDatedEventAtTill(qint32 tillID, double time);

    // ---- start and stop (eventstartstop.cpp) ---------------------------
    // Progress: a message per step; the caller draws it (no event pump).
    using TProgress = std::function<void(const QString& message)>;
    // "No locations found for this event." without stands; the conflict
    // text when another Open event has a stand at one of the locations.
    bool ValidateEventStart(QString& message);
    bool ValidateLocationsInactive(qint32& eventID, qint32& locationID);
    bool ValidateLocationsUnique();
    bool ValidateLocationsAvail(qint32& eventID, qint32& locationID);
    bool ValidateLocationsAvailByEventList(qint32& eventID, qint32& locationID, TmgrEvent& events);
    bool ValidateStartDate();
    bool ValidateEndDate();
    // One transaction: the history run, tax, opening counts, unit prices,
    // pre-event transfers, tag balances, suite orders, tills and the event
    // row itself; on failure nothing is written, the event stays Pending
    // and false is answered (the error handler has shown why).
    bool PerformEventStart(const TProgress& progress = {});
    // The worksheet line and the vending line (joined by a carriage return).
    bool ValidateEventStop(QString& message, const TProgress& progress = {});
    bool ValidateStandsheetsClose(qint32& locationID, QString& locationNames);
    bool PerformStandsheetsClose();
    void PerformUncloseStandsheets();
    // Posts the stands, ends the run, stamps PostedTime and PostedBy (the
    // login name), tax, tags and tills, and saves the event, in one
    // transaction; false leaves the event as it was.
    bool PerformEventStop();
    // Close-out quantities back to each stand's supply location; a stand
    // whose lines all close out 0 writes no transfer. Answers the count of
    // transfers written.
    int PerformEventStop_EndEventTransfers();
    // Loads the stands (no forecast rebuild) and has each stand that is not
    // removed complete its stock lines, which asks nothing of a stand yet.
    void CompleteEventLocationStocks();

    // The steps, runnable one by one.
    void PerformEventStart_WriteTax();
    void PerformEventStart_WriteLocationStockBalances();
    void PerformEventStart_WriteCompletedTransfers();
    void PerformEventStart_WriteTagStartBalance();
    void PerformEventStart_ADO();
    void PerformEventStart_TillOnline();
    // Not a step of the start: saves again every clock record of a clerk
    // clocked on and not off, so that each re-attaches its clerk's tag to
    // the event open at its location. Answers the count saved.
    int PerformEventStart_WriteTags();
    void PerformEventStop_WriteTax();
    void PerformEventStop_WriteTags();
    void PerformEventStop_TillOnline();

protected:
    void AssignRest(const TEvent& e) override { Code = e.Code; }
    // A cleared event is shown; its lists held are emptied.
    void ClearRest() override;

private:
    void fireTriggers(bool closing, bool cashroom);
};

class TfltEvent : public framework::bo::TObjectFilter {
public:
    QString Description;
    double StartDateFrom = 0, StartDateTo = 0, EndDateFrom = 0, StartDateBetween = 0;
    qint32 EventTypeID = 0;
    bool EventTypeSet = false;
    qint32 ExceptEventID = 0;
    framework::bo::TBooleanFilter StatePending = framework::bo::bfUnfiltered, StateProgress = framework::bo::bfUnfiltered, StateComplete = framework::bo::bfUnfiltered;
    bool StatesEither = false;
    QString LogicalIDList, LocationIDList;
    framework::bo::TBooleanFilter CashroomClosed = framework::bo::bfUnfiltered, SuiteADOClosed = framework::bo::bfUnfiltered;
    qint32 DBQueryLimit = 0;
    bool UseHistoryStart = false;
    void Clear();
};

class TmgrEvent : public framework::bo::TBASEObjectManagerOf<TEvent> {
public:
    TmgrEvent();
    TfltEvent Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // The in-memory filter.
    bool Matches(TEvent& event) const;
    TEvent* ObjectByCode(const QString& code);
    TEvent* ObjectByLogicalID(qint32 logicalID);
    TEvent* ObjectByLocationAndTime(qint32 locationID, double time);
    // Empties the list and adds, loaded, each event with a stand at the
    // captured sale's location whose run covers the sale's time (a run
    // without an end is open). The sale's location is the one of its
    // location logical ID when that location is there and not deleted,
    // else its till's. Answers the count added; 0 for an unknown sale.
    int LoadCapturedSaleOverlapping(qint64 capturedSaleID);
    // None for ID-0 pairs (two new events are not the same event).
    TEvent* ObjectByPeriodOverlap(TEvent* event);
    void ExportOpenEvents(TmgrEvent* target) const;
    void ExportPendingEvents(TmgrEvent* target) const;
    void ExportClosedEvents(TmgrEvent* target) const;
    void SortByStartDateAsc();
    void SortByStartDateDesc();
    void SetStakList(const QString& list, bool byDatabaseID);
};

extern TmgrEvent* EventRef;

QString EventDescriptionByID(qint32 id);
QString EventDescriptionByLogicalID(qint32 logicalID);
bool EventNameExists(qint32 id, const QString& name);
bool EventLogicalIDExists(qint32 id, qint32 logicalID);
bool IsAutoCreateEventMode();

// Staks in an owning list (no lock of its own beyond the list's).
class TEventStakkum : public framework::bo::TStakkum<TmgrEvent> {
public:
    TEventStakkum() : framework::bo::TStakkum<TmgrEvent>(QStringLiteral("TEventStakkum"), framework::bo::TStakLock::List) {}
};

} // namespace objects
