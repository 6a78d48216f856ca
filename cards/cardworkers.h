#pragma once
// The card request workers of the running program: one thread per request,
// at most a set number serving requests at once. A request beyond the cap
// is refused to its till at once ("Card requests busy, try again") and
// journalled, so a burst never piles up threads. A worker that only watches
// a timed-out approval program for its late answer does not count.
//
// The program registers one CardWorkers as the dispatch's card family; its
// till requests answer through the links' queue and hand table-form
// approvals to the tips table. Stop() asks every worker to give up its
// waits; Join() waits for them within a limit (shutdown).
//
// Threads: Start and StartCardRequest from any thread (the threaded till
// server's readers call in); Stop and Join from the main thread, Join only
// once the program's shutdown has begun (platform::beginShutdown), which
// releases workers waiting for the main thread.

#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "cards/cardrequest.h"
#include "dispatch/families.h"

namespace cards {

class fTrans_Thread_Call;

constexpr int DefaultConcurrentRequests = 64;
extern const char BusyRefusal[];
// A till message longer than the request block is refused with this.
extern const char TooLongRefusal[];

class CardWorkers final : public dispatch::CardApproval {
public:
    explicit CardWorkers(int cap = DefaultConcurrentRequests);
    ~CardWorkers() override;

    // The record of a till's card message, with the settings of the moment.
    Thread_Struct RecordOf(const dispatch::CardRequest& request) const;
    void StartCardRequest(const dispatch::CardRequest& request) override;
    std::optional<QByteArray> RunCardRequest(const dispatch::CardRequest& request) override;
    // False when the cap was reached and the till was refused.
    bool Start(const Thread_Struct& record);

    int Serving() const;
    int Running() const;
    void Stop();
    // True when every worker ended within the limit.
    bool Join(std::chrono::milliseconds limit);

    // What a till's request answers through and hands approvals to.
    ReplyFn Reply;
    ApprovalListFn ApprovalList;

private:
    struct Entry;
    void reapLocked();
    void refuseBusy(const Thread_Struct& record, const QByteArray& text);  // any refusal without a worker

    // Shared with the worker threads, so a worker that outlives the object
    // (shutdown past its limit) still has what it touches.
    struct State {
        std::mutex mu;
        std::condition_variable ended;
        std::list<std::shared_ptr<Entry>> entries;
    };
    const int cap_;
    std::shared_ptr<State> s_;
};

// The tips table's callback for approved table-form requests.
void StoreApprovedCardTip(const QByteArray& block, const QByteArray& approved, uint16_t tillNumber);

} // namespace cards
