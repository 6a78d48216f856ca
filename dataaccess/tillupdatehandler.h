#pragma once
// The till update handler: the data-access module's worker for this
// workstation. It loads the pending rows of tblTillUpdate for the tills
// online here (and till 1, always), highest priority first, and hands them
// one by one to the update procedure the host registered; the host sends
// the till data and closes each row with UpdateClose. It also turns due
// price-level periods into price-level change rows (type 13).
//
// Each row is marked updating before the call (the host may close it inside
// the call). True: the host has it, go on with the next row. False stops
// the pass: when the host took the row (it is still marked updating; the
// SQL update procedure answers 0 once it has taken one) it leaves the
// pending list; when the host refused it (closed it as failed, so it waits
// again) it stays pending and is the first of the next pass, never taken
// as delivered. A call that fails before reaching the host leaves the row
// waiting and first in the next pass. With no procedure registered nothing
// is marked and every row stays.
//
// A row the host took and then closed as failed is not handed over again
// before the next timed pass (the timer's tick, every GetDelay seconds),
// which lets every such row go again: a row the host cannot serve comes
// once a tick, not at every pass the host asks for. A row closed as failed
// inside its own hand-over (the host was busy or the till is not here) was
// never taken and may go at once.
//
// Threads: passes run on the thread that calls them, under the module's
// lock. The timer (the host's SQL-mode start-up switches it on) is a thread
// of the handler's own in every host, whose ticks run the priority pass
// (and call the update procedure) on that thread, under the module's lock:
// a host's main thread never waits on the back office for a tick. In a
// host with no Qt application that thread does the host's main-thread work
// (its waits keep the main thread's bound); in a Qt host it waits as any
// worker does. A tick that finds the lock held by another thread's call
// does not wait for it: its pass is left to the next tick. The busy flag
// keeps a tick from starting a pass inside a pass.

#include <functional>
#include <set>
#include <memory>
#include <vector>
#include <QString>

#include "dataaccess/quenby.h"

namespace dataaccess {

struct TPendingUpdate {
    qint32 ID = 0;
    qint32 TillRecordID = 0;
    qint32 UpdateTypeID = 0;
    qint32 Priority = 0;
    // The payload as the till is sent it (Windows-1252 bytes).
    QByteArray IDList;
    bool Removed = false;
};

class TTillUpdateHandler {
public:
    TTillUpdateHandler();
    ~TTillUpdateHandler();

    TUpdateProcedure Procedure1 = nullptr;
    TUpdateProcedure2 Procedure2 = nullptr;
    TUpdateProcedure3 Procedure3 = nullptr;
    int32_t UpdateLimit = 0;
    int32_t HandlerMode = 0;
    bool PriorityOnly = false;
    bool Busy = false;
    int32_t WorkstationID = 0;
    QString WorkstationName;
    QString TillIDList;
    std::vector<TPendingUpdate> Pending;
    int32_t ErrorCode = 0;
    QString ErrorText;

    bool GetActive() const;
    void SetActive(bool value) { PriorityOnly = !value; }
    int GetDelay() const;
    void SetDelay(int seconds);
    // Switches the timer on or off (any thread).
    void SetTimerEnabled(bool on);
    // What a tick runs; the module installs the locked form.
    std::function<void()> Tick;
    // Ends the timer thread, waiting for a tick under way (never called
    // under the module's lock: the tick takes it). The module does so
    // before its own state goes.
    void EndTimerThread();

    // The tick's pass: held-back rows may go again, then the priority pass
    // (second form, the priority-only flag).
    void TimedPass();
    // Forgets the rows held back (the module's back office goes).
    void ClearHeldBack() { heldBack_.clear(); }
    void RequestUpdates2() { PerformExecuteUpdate2(false); }
    void RequestPriorityMessages2() { PerformExecuteUpdate2(true); }
    // The first-form passes hand nothing over (their routine is not settled
    // beyond its error check).
    void RequestUpdates() { PerformExecuteUpdate(false); }
    void RequestPriorityMessages() { PerformExecuteUpdate(true); }
    void PerformExecuteUpdate(bool priorityOnly);
    void PerformExecuteUpdate2(bool priorityOnly);
    void ReloadUpdates(bool priorityOnly);
    void ExecuteUpdate2(bool priorityOnly);
    int32_t ExecuteUpdateClose(int32_t updateID, bool passed);
    int32_t ExecuteUpdateCloseTill(int32_t tillLogicalID, bool passed);
    void CreateAdditionalUpdates();
    void CheckError();
    // Whether a procedure took the row (false too when none is registered).
    bool ExecuteUpdateProcedure(const TPendingUpdate& update, bool& called);

private:
    void createPriceLevelPeriods();
    void removePriceLevelPeriods();
    void queuePriceLevel(qint32 locationID, qint32 priceLevelID);
    bool hasPending() const;
    static bool stillUpdating(qint32 id);
    template <class F>
    void pass(F body);
    class TTimerThread;
    std::unique_ptr<TTimerThread> timer_;
    int delaySeconds_ = 60;
    // The row being handed over, and the rows held back until the tick.
    qint32 inCall_ = 0;
    std::set<qint32> heldBack_;
};

} // namespace dataaccess
