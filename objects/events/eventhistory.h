#pragma once
// The runs of an event (tblEventHistory: opened at event start, closed at
// stop) and the deposits taken for events (tblEventDeposit).
//
// A run is open while its EndTime is before day 1. ObjectByTime wants a
// start strictly before the time; the database look-up of the dated event
// (event.h) accepts a start at the time.
//
// A deposit owns its event (a TEvent read through the event reference when
// the deposit is read; rows read into a list have theirs read once the
// list's statement is done).
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "objects/events/event.h"
#include "objects/events/eventvalues.h"

namespace objects {

inline const QString kEventHistoryTable = QStringLiteral("tblEventHistory");
inline const QString kEventDepositTable = QStringLiteral("tblEventDeposit");

class TEventHistory;

// Refused when a time cannot be stored.
class TEventHistoryDB : public TCheckedKindDB<TEventHistory> {
public:
    using TCheckedKindDB::TCheckedKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
};

class TEventHistory : public framework::bo::TKindObject<TEventHistory, TEventHistoryDB> {
public:
    static const framework::bo::TKindDecl<TEventHistory>& Kind();
    TEventHistory();
    TEvent* Event = nullptr; // not owned; kept by Clear
    double StartTime = 0, EndTime = 0;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return false; }
    bool IsOpenRun() const { return StartTime > 1 && EndTime < 1; }
};

class TmgrEventHistory : public framework::bo::TKindManager<TEventHistory, TEventHistoryDB> {
public:
    explicit TmgrEventHistory(TEvent* event = nullptr);
    TEvent* Event;
    TEventHistory* ObjectByStart();
    TEventHistory* ObjectByStop();
    TEventHistory* ObjectByTime(double time);

protected:
    // A new run is of the list's event.
    void Added(TEventHistory& run) override { run.Event = Event; }
};

class TDeposit;

// Refused when a value cannot be stored.
class TDepositDB : public TCheckedKindDB<TDeposit> {
public:
    using TCheckedKindDB::TCheckedKindDB;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TDeposit : public framework::bo::TKindObject<TDeposit, TDepositDB> {
public:
    static const framework::bo::TKindDecl<TDeposit>& Kind();
    TDeposit();
    // The deposit's event; its ID is the row's EventID, kept when no such
    // event is found.
    TEvent Event;
    QString Description;
    double Deposit = 0, Created = 0;
    // The row, then its event.
    void Load() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // "Event:" and the event's description.
    QString InformationString() const;
    // Reads the event of a row just read (once); nothing when it has none.
    void LoadEvent();
    bool EventPending = false;

protected:
    void AssignRest(const TDeposit& source) override { EventPending = source.EventPending; }
    void ClearRest() override { EventPending = false; }
};

class TmgrDeposit : public framework::bo::TKindManager<TDeposit, TDepositDB> {
public:
    TmgrDeposit();
    QString IDList;
    qint32 EventID = 0;

protected:
    // The listed IDs (when any) and the event (when set).
    bool Matches(const TDeposit& deposit) const override;
};

void InstallEventHistoryKinds();

} // namespace objects
