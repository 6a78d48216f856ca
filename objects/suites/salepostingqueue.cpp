/*
 * Sales wait in one list and are saved one at a time on the main thread, paced by a worker thread
 * that does no sale work itself. Adding a sale sets the active flag, which wakes the worker; it
 * posts one step, sleeps until that step reports done, and repeats while the flag stays set. The
 * step moves the oldest pending sale to the posted list, saves a working copy and raises one of
 * two callbacks. Flags shared by both threads sit behind one mutex.
 */
#include "objects/suites/salepostingqueue.h"

#include <chrono>

#include "platform/mainthread.h"
#include "services/workers.h"

namespace objects::suites {

// Held by shared pointer because a posted step and the registered stop and wait callbacks may
// outlive the queue object. One condition variable serves the worker, the destructor and those
// callbacks, so wake-ups use notify_all.
struct TSalePostingQueue::Shared {
    std::mutex lock;
    std::condition_variable wake;
    bool active = false;
    bool terminate = false;
    bool ended = false;
    // The step handed to the main thread: set when it finished (or will never run).
    bool stepDone = false;
    TSalePostingQueue* queue = nullptr; // null once the queue is going
};

TSalePostingQueue::TSalePostingQueue() : shared_(std::make_shared<Shared>()) {
    shared_->queue = this;
    std::shared_ptr<Shared> s = shared_;
    worker_ = std::thread([this] { run(); });
    registration_ = services::RegisterWorker(services::WorkerEntry{
        QStringLiteral("Sale posting queue"),
        [s] {
            std::lock_guard<std::mutex> g(s->lock);
            s->terminate = true;
            s->wake.notify_all();
        },
        [s](std::chrono::milliseconds limit) {
            std::unique_lock<std::mutex> g(s->lock);
            return s->wake.wait_for(g, limit, [&] { return s->ended; });
        }});
}

TSalePostingQueue::~TSalePostingQueue() {
    {
        std::lock_guard<std::mutex> g(shared_->lock);
        shared_->terminate = true;
        // Cleared under the lock, so a step that starts later sees null and returns before
        // touching the queue.
        shared_->queue = nullptr;
        shared_->wake.notify_all();
    }
    if (worker_.joinable())
        worker_.join();
    services::UnregisterWorker(registration_);
}

void TSalePostingQueue::run() {
    std::shared_ptr<Shared> s = shared_;
    std::unique_lock<std::mutex> g(s->lock);
    for (;;) {
        s->wake.wait(g, [&] { return s->terminate || s->active; });
        if (s->terminate)
            break;
        s->stepDone = false;
        // The posted step takes this same mutex, so it must be free while the worker hands over.
        g.unlock();
        const bool handed = platform::postToMain([s] {
            {
                std::lock_guard<std::mutex> held(s->lock);
                if (s->stepDone || !s->queue)
                    return; // released or gone: the step never runs
            }
            // Main thread: the queue cannot go while its own thread runs the step.
            s->queue->ProcessSale();
            std::lock_guard<std::mutex> held(s->lock);
            s->stepDone = true;
            s->wake.notify_all();
        });
        g.lock();
        if (!handed)
            break;
        s->wake.wait(g, [&] { return s->stepDone || s->terminate; });
        s->stepDone = true; // a step not yet started stays unrun
    }
    s->ended = true;
    s->wake.notify_all();
}

bool TSalePostingQueue::Active() const {
    std::lock_guard<std::mutex> g(shared_->lock);
    return shared_->active;
}

void TSalePostingQueue::SetActive(bool on) {
    std::lock_guard<std::mutex> g(shared_->lock);
    if (shared_->active == on)
        return;
    shared_->active = on;
    shared_->wake.notify_all();
}

bool TSalePostingQueue::AddSale(const TSale& sale) {
    // The worker may post a step at once, but that step needs the main thread, so it finds the
    // sale added below.
    SetActive(true);
    TSale* copy = Pending.Add();
    copy->CreateSubjects();
    copy->Assign(&sale);
    copy->AssignSubjects(&sale);
    return false;
}

bool TSalePostingQueue::PopSale(TSale& sale) {
    bool popped = false;
    if (Pending.GetCount() > 0) {
        auto* oldest = static_cast<TSale*>(Pending.ObjectByIndex(0));
        sale.Clear();
        sale.Assign(oldest);
        sale.AssignSubjects(oldest);
        Pending.RemoveObject(oldest);
        // Copied before the save, so Posted also keeps sales whose save then fails.
        TSale* copy = Posted.Add();
        copy->Assign(&sale);
        copy->AssignSubjects(&sale);
        popped = true;
    }
    // With two sales pending, the first pop leaves one and the queue stays active; the second
    // leaves none and turns it off, before that sale is saved and its callback raised.
    if (Pending.GetCount() == 0)
        SetActive(false);
    return popped;
}

bool TSalePostingQueue::PopSalePosted(TSale& sale) {
    if (Posted.GetCount() == 0)
        return false;
    auto* oldest = static_cast<TSale*>(Posted.ObjectByIndex(0));
    sale.Clear();
    sale.Assign(oldest);
    sale.AssignSubjects(oldest);
    Posted.RemoveObject(oldest);
    return true;
}

bool TSalePostingQueue::SaveSale(TSale* sale) {
    if (!sale)
        return false;
    sale->ensureSubjects();
    // The copies are marked changed throughout, lists and header, so that Save treats them as
    // needing to be written.
    sale->Items->SetChanged();
    sale->Transactions->SetChanged();
    sale->SetChanged();
    sale->Save();
    return sale->DB->IsLoaded();
}

void TSalePostingQueue::DoOnSaved(TSale& sale) {
    if (OnSaved)
        OnSaved(sale);
}

void TSalePostingQueue::DoOnError(TSale& sale) {
    if (OnError)
        OnError(sale);
}

void TSalePostingQueue::ProcessSale() {
    auto working = std::make_unique<TSale>();
    working->CreateSubjects();
    // Nothing pending is no failure: the step raises nothing.
    if (!PopSale(*working))
        return;
    if (SaveSale(working.get()))
        DoOnSaved(*working);
    else
        DoOnError(*working);
}

} // namespace objects::suites
