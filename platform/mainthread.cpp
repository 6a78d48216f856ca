#include "platform/mainthread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <unistd.h>

namespace platform {

namespace {

std::mutex mu;
std::condition_variable cv;
std::atomic<bool> shuttingDown{false};
// Workers whose call is handed over and not yet done (guarded by mu); a
// call leaves the count the moment it is done, not when its worker wakes.
int waiters = 0;

struct Call {
    std::function<void()> fn;
    bool running = false;
    bool done = false;
    bool abandoned = false;
    bool counted = false;  // in `waiters`
    std::exception_ptr error;
};

// Calls handed over and not yet begun, in order; whichever of the main
// loop's event and a serving wait takes one first runs it (guarded by mu).
std::vector<std::shared_ptr<Call>> pending;
std::condition_variable mainCv;  // a call was handed over, or a waiter woken
unsigned wakes = 0;              // wakeMainWaiter calls (guarded by mu)

// Takes the call out of the pending list; false when it was taken already
// or abandoned. Under mu.
bool claim(const std::shared_ptr<Call>& call) {
    const auto it = std::find(pending.begin(), pending.end(), call);
    if (it == pending.end()) return false;
    pending.erase(it);
    if (call->abandoned) return false;
    call->running = true;
    return true;
}

// Runs a claimed call on the main thread and releases its worker.
void runClaimed(const std::shared_ptr<Call>& call) {
    try {
        call->fn();
    } catch (...) {
        call->error = std::current_exception();
    }
    {
        std::lock_guard lk(mu);
        call->running = false;
        call->done = true;
        if (call->counted) {
            call->counted = false;
            --waiters;
        }
    }
    cv.notify_all();
}

} // namespace

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {
thread_local bool markedHostMain = false;
}

bool isHostMainThread() {
    if (markedHostMain) return true;
    if (QCoreApplication::instance()) return isMainThread();
    return ::gettid() == ::getpid();
}

void markHostMainThread() { markedHostMain = true; }

bool runOnMain(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    if (shuttingDown.load()) return false;

    auto call = std::make_shared<Call>();
    call->fn = fn;
    {
        std::lock_guard lk(mu);
        pending.push_back(call);
    }
    mainCv.notify_all();
    QMetaObject::invokeMethod(app, [call] {
        {
            std::lock_guard lk(mu);
            if (!claim(call)) return;
        }
        runClaimed(call);
    }, Qt::QueuedConnection);

    std::unique_lock lk(mu);
    if (!call->done) {
        call->counted = true;
        ++waiters;
    }
    cv.wait(lk, [&] { return call->done || (shuttingDown.load() && !call->running); });
    if (call->counted) {
        call->counted = false;
        --waiters;
    }
    if (!call->done) {
        call->abandoned = true;
        const auto it = std::find(pending.begin(), pending.end(), call);
        if (it != pending.end()) pending.erase(it);
        return false;
    }
    lk.unlock();
    if (call->error) std::rethrow_exception(call->error);
    return true;
}

bool postToMain(std::function<void()> fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return false;
    if (QThread::currentThread() == app->thread()) {
        fn();
        return true;
    }
    if (shuttingDown.load()) return false;
    return QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void waitServingMainCalls(const std::function<bool()>& done) {
    const bool main = isMainThread();
    std::unique_lock lk(mu);
    for (;;) {
        const unsigned seen = wakes;
        lk.unlock();
        if (done()) return;
        lk.lock();
        if (main && !pending.empty()) {
            const std::shared_ptr<Call> call = pending.front();
            if (!claim(call)) continue;
            lk.unlock();
            runClaimed(call);
            lk.lock();
            continue;
        }
        mainCv.wait_for(lk, std::chrono::milliseconds(50), [&] { return wakes != seen || (main && !pending.empty()); });
    }
}

void wakeMainWaiter() {
    {
        std::lock_guard lk(mu);
        ++wakes;
    }
    mainCv.notify_all();
}

int runOnMainWaiters() {
    std::lock_guard lk(mu);
    return waiters;
}

void beginShutdown() {
    {
        std::lock_guard lk(mu);
        shuttingDown.store(true);
    }
    cv.notify_all();
}

bool shutdownBegun() { return shuttingDown.load(); }

void resumeRunning() {
    std::lock_guard lk(mu);
    shuttingDown.store(false);
}

} // namespace platform
