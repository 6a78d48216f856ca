/*
 * Keeps a registry of running workers, so that shutdown can stop them together, and runs queued
 * calls in order on one thread. StartRegisteredWorker makes a QThread that enters itself in the
 * registry and leaves it when its body ends. SerialWorker builds on that: Hand puts a call into a
 * shared Run, whose loop the thread executes, and makes a new Run when the earlier one has ended.
 * StopAllWorkers empties the registry, asks each worker to stop and then joins them against one
 * deadline. The global mu guards the registry; where both locks of a SerialWorker are held, mu_ is
 * taken before the Run's own.
 */
#include "services/workers.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <QCoreApplication>
#include <QThread>

#include "platform/activity.h"
#include "platform/mainthread.h"

namespace services {

namespace {
// The registry outlives the program's static objects: a worker told to stop
// by a static owner's destructor may still unregister itself while the
// program exits, after this file's statics would have gone.
std::mutex& mu = *new std::mutex;
std::map<int, WorkerEntry>& workers = *new std::map<int, WorkerEntry>;
int nextId = 1;
} // namespace

int RegisterWorker(WorkerEntry entry) {
    std::lock_guard lk(mu);
    const int id = nextId++;
    workers.emplace(id, std::move(entry));
    return id;
}

int RegisterWorker(const QString& name, QThread* thread) {
    return RegisterWorker(WorkerEntry{
        name,
        [thread] {
            // quit ends an event loop, while a body that polls needs the interruption flag, so
            // both are given. The entry keeps the bare pointer: the thread object must live until
            // it is unregistered or joined.
            thread->requestInterruption();
            thread->quit();
        },
        [thread](std::chrono::milliseconds limit) { return thread->wait(QDeadlineTimer(limit.count())); },
    });
}

void UnregisterWorker(int id) {
    std::lock_guard lk(mu);
    // An id no longer there is ignored, as happens when StopAllWorkers has already taken the
    // entries.
    workers.erase(id);
}

bool StartRegisteredWorker(const QString& name, std::function<void()> body, std::function<void()> requestStop) {
    // 0: not yet registered, -1: body ended, else the registry id.
    auto workerId = std::make_shared<std::atomic<int>>(0);
    QThread* thread = QThread::create([body = std::move(body), workerId] {
        body();
        // The -1 tells a later join that the body is over, so that it answers without touching the
        // thread object, which deletes itself.
        const int id = workerId->exchange(-1);
        if (id > 0) UnregisterWorker(id);
    });
    if (!thread) return false;
    thread->setObjectName(name);
    // Its deleteLater runs on the main loop, whichever thread started it.
    if (QCoreApplication* app = QCoreApplication::instance()) thread->moveToThread(app->thread());
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    const int id = RegisterWorker(WorkerEntry{
        name,
        [stop = std::move(requestStop)] {
            if (stop) stop();
        },
        [thread, workerId](std::chrono::milliseconds limit) {
            if (workerId->load() < 0) return true;
            return thread->wait(QDeadlineTimer(limit.count()));
        }});
    int expected = 0;
    if (!workerId->compare_exchange_strong(expected, id)) UnregisterWorker(id);
    // Started last, so that the body's end finds the registry id already stored.
    thread->start();
    return true;
}

// One thread's queue; the thread keeps it while it runs.
struct SerialWorker::Run {
    // Guards calls, underWay, stop and ended. The thread id is atomic because OnWorkerThread reads
    // it without this lock.
    std::mutex mu;
    std::condition_variable wake;
    std::deque<std::function<void()>> calls;
    size_t underWay = 0;
    bool stop = false, ended = false;
    std::atomic<std::thread::id> thread{};

    void run(const QString& name) {
        thread = std::this_thread::get_id();
        std::unique_lock lk(mu);
        for (;;) {
            wake.wait(lk, [this] { return stop || !calls.empty(); });
            // An empty queue after the wait means a stop was asked. With calls left the loop goes
            // on, so a stop still drains the queue.
            if (calls.empty()) break;
            std::function<void()> call = std::move(calls.front());
            calls.pop_front();
            underWay = 1;
            // The call runs unlocked, so that other threads, and the call itself, can hand more
            // work meanwhile.
            lk.unlock();
            try {
                call();
            } catch (const std::exception& e) {
                platform::postActivity(name + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()), platform::JournalOnly);
            } catch (...) {
                platform::postActivity(name + QStringLiteral(": a call failed"), platform::JournalOnly);
            }
            lk.lock();
            underWay = 0;
        }
        // Set under the same lock that saw the queue empty: Hand either adds its call before that
        // or sees ended and starts a new Run.
        ended = true;
    }
};

SerialWorker::SerialWorker(QString name) : name_(std::move(name)) {}

// Does not wait for the thread. The thread's body holds its own share of the Run, so the queue
// outlives this object.
SerialWorker::~SerialWorker() {
    std::lock_guard lk(mu_);
    if (!run_) return;
    {
        std::lock_guard rl(run_->mu);
        run_->stop = true;
    }
    run_->wake.notify_all();
}

bool SerialWorker::Hand(std::function<void()> call) {
    std::lock_guard lk(mu_);
    if (run_) {
        std::unique_lock rl(run_->mu);
        if (!run_->ended) {
            run_->calls.push_back(std::move(call));
            rl.unlock();
            run_->wake.notify_all();
            return true;
        }
    }
    if (platform::shutdownBegun()) return false;
    auto run = std::make_shared<Run>();
    run->calls.push_back(std::move(call));
    const QString name = name_;
    if (!StartRegisteredWorker(
            name, [run, name] { run->run(name); },
            [run] {
                {
                    std::lock_guard rl(run->mu);
                    run->stop = true;
                }
                run->wake.notify_all();
            }))
        return false;
    // Stored after a successful start; on failure the old ended Run stays and the next Hand tries
    // again.
    run_ = std::move(run);
    return true;
}

bool SerialWorker::HandAndWait(const std::function<void()>& call) {
    // Waiting here on the worker's own thread would never end, as that thread is the one to make
    // the call.
    if (OnWorkerThread()) {
        call();
        return true;
    }
    struct Done {
        std::mutex mu;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr error;
    };
    auto d = std::make_shared<Done>();
    // The call is made before this returns: the drain at a stop makes every
    // call handed, so the reference stays good.
    if (!Hand([d, &call] {
            std::exception_ptr error;
            try {
                call();
            } catch (...) {
                // Caught here so that the exception reaches the waiting caller and not the
                // journal.
                error = std::current_exception();
            }
            std::lock_guard lk(d->mu);
            d->error = error;
            d->done = true;
            d->cv.notify_all();
        }))
        return false;
    std::unique_lock lk(d->mu);
    d->cv.wait(lk, [&] { return d->done; });
    if (d->error) std::rethrow_exception(d->error);
    return true;
}

bool SerialWorker::OnWorkerThread() const {
    std::lock_guard lk(mu_);
    return run_ && run_->thread.load() == std::this_thread::get_id();
}

size_t SerialWorker::Waiting() const {
    std::lock_guard lk(mu_);
    if (!run_) return 0;
    std::lock_guard rl(run_->mu);
    return run_->calls.size() + run_->underWay;
}

int RegisteredWorkerCount() {
    std::lock_guard lk(mu);
    return int(workers.size());
}

QStringList StopAllWorkers(std::chrono::milliseconds limit) {
    std::map<int, WorkerEntry> stopping;
    {
        std::lock_guard lk(mu);
        // Taken out under the lock and used without it: a worker that ends now calls
        // UnregisterWorker, which needs the same lock.
        stopping.swap(workers);
    }
    for (auto& [id, w] : stopping)
        if (w.requestStop) w.requestStop();

    const auto deadline = std::chrono::steady_clock::now() + limit;
    QStringList late;
    for (auto& [id, w] : stopping) {
        if (!w.join) continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // One limit serves all. With 5000 ms, a first join of 3000 leaves 2000 for the next; past
        // the deadline a join gets 0 and merely tells whether its thread has ended.
        if (left.count() < 0) left = std::chrono::milliseconds(0);
        if (!w.join(left)) late << w.name;
    }
    for (const QString& name : late) {
        platform::postActivity(name + QStringLiteral(" did not stop in time"), platform::JournalOnly);
    }
    return late;
}

} // namespace services
