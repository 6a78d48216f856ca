#include <gtest/gtest.h>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <QDeadlineTimer>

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
