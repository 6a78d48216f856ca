#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include "platform/mainthread.h"
#include "tests/support/waitfor.h"

using namespace platform;

namespace {
struct ShutdownReset {
    ~ShutdownReset() { resumeRunning(); }
};
} // namespace

TEST(RunOnMain, RunsDirectlyOnTheMainThread) {
    bool ran = false;
    EXPECT_TRUE(isMainThread());
    EXPECT_TRUE(runOnMain([&] { ran = true; }));
    EXPECT_TRUE(ran);
}

TEST(RunOnMain, WorkerWaitsForTheMainThread) {
    std::atomic<bool> onMain{false}, answered{false}, result{false};
    std::thread worker([&] {
        result = runOnMain([&] { onMain = isMainThread(); });
        answered = true;
    });
    EXPECT_TRUE(testsupport::waitFor([&] { return answered.load(); }));
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(onMain);
}

TEST(RunOnMain, ExceptionReachesTheWorker) {
    std::atomic<bool> caught{false}, answered{false};
    std::thread worker([&] {
        try {
            runOnMain([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        answered = true;
    });
    EXPECT_TRUE(testsupport::waitFor([&] { return answered.load(); }));
    worker.join();
    EXPECT_TRUE(caught);
}

TEST(RunOnMain, WaitingWorkerIsReleasedWhenShutdownBegins) {
    ShutdownReset reset;
    std::atomic<bool> answered{false}, result{true}, ran{false};
    // The main thread does not pump events here, so the call stays queued.
    std::thread worker([&] {
        result = runOnMain([&] { ran = true; });
        answered = true;
    });
    // Wait without pumping events until the worker is blocked in the call.
    QDeadlineTimer deadline(5000);
    while (runOnMainWaiters() == 0 && !deadline.hasExpired()) std::this_thread::yield();
    EXPECT_EQ(runOnMainWaiters(), 1);
    beginShutdown();
    worker.join();  // would hang if the worker were not released
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result);
    EXPECT_TRUE(shutdownBegun());
    // The abandoned call must not run later.
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

TEST(RunOnMain, AfterShutdownWorkersFailAtOnceAndMainStillRuns) {
    ShutdownReset reset;
    beginShutdown();
    bool ranHere = false;
    EXPECT_TRUE(runOnMain([&] { ranHere = true; }));
    EXPECT_TRUE(ranHere);
    std::atomic<bool> ran{false};
    bool result = true;
    std::thread worker([&] { result = runOnMain([&] { ran = true; }); });
    worker.join();
    EXPECT_FALSE(result);
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
}

// A main thread waiting for a worker runs the worker's calls, the one handed
// over before the wait began included, and delivers no other event.
TEST(RunOnMain, AMainThreadWaitingForAWorkerRunsItsCallsAndNothingElse) {
    std::atomic<int> onMain{0};
    std::atomic<bool> finished{false};
    bool otherEvent = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { otherEvent = true; }, Qt::QueuedConnection);
    std::thread worker([&] {
        for (int i = 0; i < 2; ++i) runOnMain([&] { onMain += isMainThread() ? 1 : 100; });
        finished = true;
        wakeMainWaiter();
    });
    QDeadlineTimer deadline(5000);
    while (runOnMainWaiters() == 0 && !deadline.hasExpired()) std::this_thread::yield();
    waitServingMainCalls([&] { return finished.load(); });  // would hang if the calls waited for the loop
    worker.join();
    EXPECT_EQ(onMain.load(), 2);
    EXPECT_FALSE(otherEvent);
    // The calls' own queued events find them run and do nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(otherEvent);
    EXPECT_EQ(onMain.load(), 2);
}

// A call leaves the waiting count when it has run, not when its worker
// wakes, so a main thread serving calls one by one never counts one twice.
TEST(RunOnMain, ACallThatHasRunLeavesTheWaitingCountAtOnce) {
    std::atomic<int> gate{0};
    std::thread worker([&] {
        for (int i = 0; i < 20; ++i) {
            runOnMain([] {});
            while (gate.load() <= i) std::this_thread::yield();  // the next call once the main thread has looked
        }
    });
    int stillCounted = 0;
    for (int i = 0; i < 20; ++i) {
        QDeadlineTimer deadline(5000);
        while (runOnMainWaiters() == 0 && !deadline.hasExpired()) std::this_thread::yield();
        while (runOnMainWaiters() > 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            if (runOnMainWaiters() > 0) ++stillCounted;  // the worker may still be asleep here
        }
        gate = i + 1;
    }
    worker.join();
    EXPECT_EQ(stillCounted, 0);
}
