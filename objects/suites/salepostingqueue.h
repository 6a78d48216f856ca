#pragma once
// The sale posting queue: a caller hands over back-office sales and goes on;
// the queue's worker paces one processing step at a time, each run on the
// main thread while the worker waits for it. A step takes the oldest
// pending sale, keeps a copy of it in Posted, saves it with its lines and
// payments and raises OnSaved, or OnError when the save failed. A step
// that finds nothing pending raises nothing. The queue is active (its
// worker running) from AddSale until a step empties Pending.
//
// The worker is registered with the program's workers (services/workers.h)
// for as long as the queue lives. Destroying the queue wakes the worker,
// releases it from a step it is waiting for and joins it; a step that was
// handed to the main thread and has not started by then never runs, so no
// step meets a queue that is gone.
//
// Threads: construct, use and destroy the queue on the main thread; the
// lists and the notifications are only touched there.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "objects/suites/sale.h"

namespace objects::suites {

class TSalePostingQueue {
public:
    TSalePostingQueue();
    ~TSalePostingQueue();
    TSalePostingQueue(const TSalePostingQueue&) = delete;
    TSalePostingQueue& operator=(const TSalePostingQueue&) = delete;

    TmgrSale Pending;
    TmgrSale Posted;
    std::function<void(TSale&)> OnSaved;
    std::function<void(TSale&)> OnError;

    bool Active() const;
    // A copy of the sale (header, lines, payments) joins Pending; the caller
    // keeps its own. Answers false, as the family does.
    bool AddSale(const TSale& sale);
    bool PopSale(TSale& sale);
    bool PopSalePosted(TSale& sale);
    // Saves the sale with its lists; true when it is stored without error.
    bool SaveSale(TSale* sale);
    void DoOnSaved(TSale& sale);
    void DoOnError(TSale& sale);
    void SetActive(bool on);
    // One processing step (the worker hands it to the main thread).
    void ProcessSale();

private:
    struct Shared;
    void run();
    std::shared_ptr<Shared> shared_;
    std::thread worker_;
    int registration_ = 0;
};

} // namespace objects::suites
