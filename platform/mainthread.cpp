#include "platform/mainthread.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

namespace {

std::mutex mu;
std::condition_variable cv;
std::atomic<bool> shuttingDown{false};
int waiters = 0;  // guarded by mu

struct Call {
    std::function<void()> fn;
    bool running = false;
    bool done = false;
    bool abandoned = false;
    std::exception_ptr error;
};

} // namespace

bool isMainThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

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
    QMetaObject::invokeMethod(app, [call] {
        {
            std::lock_guard lk(mu);
            if (call->abandoned) return;
            call->running = true;
        }
        try {
            call->fn();
        } catch (...) {
            call->error = std::current_exception();
        }
        {
            std::lock_guard lk(mu);
            call->running = false;
            call->done = true;
        }
        cv.notify_all();
    }, Qt::QueuedConnection);

    std::unique_lock lk(mu);
    ++waiters;
    cv.wait(lk, [&] { return call->done || (shuttingDown.load() && !call->running); });
    --waiters;
    if (!call->done) {
        call->abandoned = true;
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
