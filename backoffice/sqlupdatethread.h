#pragma once
// The SQL-mode till update thread: carries out one back-office till update
// (one tblTillUpdate row) for one till and ends. It reads what the update
// needs from the back office on a director of its own ("PQ_SQLUpdateLoop"),
// builds the till's messages and hands each of them and every read of the
// main window's switches to the main thread as a blocking call
// (platform::runOnMain). Every data-access call (the closes of the update
// row, the rows it queues, the till's information) is made on the
// data-access worker in its turn among the main thread's calls
// (services::CallDataAccessInTurn), so the main thread never waits on the
// back office for the job. It waits for each without pumping events itself
// and holds no lock meanwhile.
//
// The row ends one of three ways: closed by the job as passed or failed;
// closed by the send confirmation of the job's final message (tag1 0, tag2
// the row's ID); or left open (an exception, a till record not found, a
// refused send) for the data-access module to deliver again.
//
// One thread at a time: the update procedure's slot is the guard, and the
// thread releases it as its last step, after asking the module for more
// updates. The thread runs below the main thread (a raised nice value),
// registered with the program's workers so shutdown can stop it (a stopped
// thread's main-thread and data-access calls answer false and the row
// stays open). It may be started from any thread (the pass that took its
// row runs on the data-access worker or the module's timer thread).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <QString>

#include "tillstore/saleamounts.h"
#include "updates/sqltillupdate.h"
#include "updates/updateframe.h"

namespace framework::db {
class TDatabaseDirector;
}

namespace backoffice {

using tillstore::PriceLevelSet;
using tillstore::SRMStruct;

inline const QString SQLUpdateContext = QStringLiteral("PQ_SQLUpdateLoop");

// Terminal types the job treats apart (the till device-type numbers).
enum : uint16_t {
    ttController = 2, ttTouchScreen = 7, ttDoorOpener = 11, ttSorrel = 12, ttBrask = 13, ttRovane = 15,
    ttFerrul = 16, ttHalcot = 252, ttWebExchange = 254, ttExchange = 255
};

// What the job reaches outside the back office: the handheld thread, the
// loyalty and exchange nodes, the card settings and the port status
// panel. The program installs them; each missing one does nothing (false).
struct TUpdateJobServices {
    std::function<void(const SRMStruct& endpoint)> startFerrulLocationList;
    std::function<bool(uint16_t tillId, int32_t type, const QString& idList)> loyaltyTillUpdate;
    std::function<void(uint16_t tillId, int32_t value)> exchangeTillUpdate;
    // The five card settings from the system options (main thread).
    std::function<void(const std::function<int(int option)>& option)> applyCardSettings;
    std::function<void(int port)> showPortStatus;
    std::function<void()> requestTillUpdatesNow;
};
void InstallUpdateJobServices(TUpdateJobServices services);
const TUpdateJobServices& UpdateJobServices();

// The numbers of an ID list in order, each at most `maximum`, stopping at
// the first field that is not one (letters, an empty field, a number over
// the maximum) and after `limit` numbers.
std::vector<uint32_t> ReadIDList(const QString& text, uint32_t maximum, size_t limit = 100000);

// Status, ordinary and journal-only lines of the job.
void PostStatusLine(const QString& text);
void PostOrdinaryLine(const QString& text);
void PostJournalLine(const QString& text);

class TThreadSQLTillUpdate : public updates::UpdateThread {
public:
    TThreadSQLTillUpdate(updates::TillUpdateThreadSlot& slot, const updates::SQLTillUpdateRequest& request);
    ~TThreadSQLTillUpdate() override;

    // Starts the job on a new thread below the main thread; the thread frees
    // itself (the caller keeps no pointer). False when it could not start.
    static bool Start(updates::TillUpdateThreadSlot& slot, const updates::SQLTillUpdateRequest& request);

    // The job itself on the calling thread (the worker's body, and tests).
    void Execute();
    bool RunUpdate();
    // The job's director, taken on first use (Execute's first step); the
    // builders and caches read through it. Throws when it cannot be had.
    framework::db::TDatabaseDirector* OpenDirector();

    // ---- fields of the row
    const updates::SQLTillUpdateRequest& Request() const { return r_; }
    int32_t UpdateID() const { return r_.updateId; }
    uint16_t TillID() const { return r_.tillId; }
    uint16_t TerminalType() const { return r_.terminalType; }
    uint16_t Version() const { return uint16_t(r_.tillVersion & 0xFFFF); }
    int PriorityFlag() const { return r_.priority ? 1 : 0; }
    const SRMStruct& Endpoint() const { return r_.endpoint; }
    const PriceLevelSet& ActivePriceLevels() const { return levels_; }
    framework::db::TDatabaseDirector* Director() const { return director_; }
    bool Terminated() const { return terminated_.load(); }
    void Terminate() { terminated_ = true; }

    // ---- synchronised operations (each a blocking main-thread or
    // data-access call)
    bool SendCounted(int kind, int* counter, int tag2, uint16_t tillId, const SRMStruct* endpoint, int length,
                     const uint8_t* data) override;
    bool Send(int kind, int tag1, const SRMStruct* endpoint, const uint8_t* data, int length, uint16_t tillId,
              int tag2) override;
    bool SendWithPriority(int kind, int tag1, int priority, const SRMStruct* endpoint, const uint8_t* data, int length,
                          uint16_t tillId, int tag2) override;
    void CloseUpdate(int32_t updateId, bool passed, bool clearStatus);
    void QueueTillUpdate(uint16_t tillId, int32_t updateType, int priorityFlag, const QString& text);
    void SetTillInformation(uint16_t tillId, const QString& text);
    void DequeueTill(const SRMStruct* endpoint, uint16_t tillId);
    void FlagFullUpdate(uint16_t tillId, uint16_t terminalType, int32_t updateId, int priorityFlag);
    bool NoTillResets();
    bool NoRamUpdates();
    bool ResetPLUs(uint16_t tillId, uint16_t terminalType, const SRMStruct& endpoint, const PriceLevelSet& levels);
    bool RequestCodeLoad(int32_t updateId, uint16_t tillId, const SRMStruct& endpoint, bool codeUpgrade);
    // A line on the till's display: blank-padded or cut to 32 characters.
    void SendDisplayLine(const QString& text);
    // Runs fn on the main thread and waits; false when it could not run
    // (shutdown). An exception of fn reaches the caller.
    bool OnMain(const std::function<void()>& fn);
    // Makes the data-access call fn on the data-access worker and waits, as
    // OnMain does (at once when the job runs on the main thread).
    bool InTurn(const std::function<void()>& fn);

    // The update message protocol's end: with nothing sent the row is
    // closed as passed at once, else the one-byte 'J' (tag1 0) is queued.
    bool FinishSeries(int kind, int counter);

private:
    bool treatedApart();
    bool dispatchType();
    void snoop();

    updates::TillUpdateThreadSlot& slot_;
    updates::SQLTillUpdateRequest r_;
    PriceLevelSet levels_;
    framework::db::TDatabaseDirector* director_ = nullptr;
    std::atomic<bool> terminated_{false};
    bool closed_ = false;
};

} // namespace backoffice
