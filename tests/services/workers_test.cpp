#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>
#include <QThread>

#include "platform/mainthread.h"
#include "services/workers.h"
#include "tests/support/waitfor.h"

using namespace std::chrono_literals;

namespace {
// A call that waits until the test opens the gate.
struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool open = false;
    void wait() {
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return open; });
    }
    void release() {
        {
            std::lock_guard lk(mu);
            open = true;
        }
        cv.notify_all();
    }
};
} // namespace

// Every worker is told to stop before any is waited for, and each one is
// joined; the registry is empty afterwards.
TEST(Workers, AllAreToldToStopAndJoined) {
    QThread loop;
    loop.start();
    std::atomic<bool> stop{false};
    std::thread plain([&] {
        while (!stop) std::this_thread::yield();
    });
    services::RegisterWorker("event loop", &loop);
    services::RegisterWorker(services::WorkerEntry{"plain", [&] { stop = true; },
                                             [&](std::chrono::milliseconds) {
                                                 plain.join();
                                                 return true;
                                             }});
    EXPECT_EQ(services::RegisteredWorkerCount(), 2);
    EXPECT_TRUE(services::StopAllWorkers(5000ms).isEmpty());
    EXPECT_TRUE(loop.isFinished());
    EXPECT_FALSE(plain.joinable());
    EXPECT_EQ(services::RegisteredWorkerCount(), 0);
}

// A worker that does not end is waited for no longer than the limit and is
// named; one that unregistered itself is not waited for.
TEST(Workers, JoinIsBoundedAndLateWorkersAreNamed) {
    std::mutex mu;
    std::condition_variable cv;
    bool release = false;
    std::thread stuck([&] {
        std::unique_lock lk(mu);
        cv.wait(lk, [&] { return release; });
    });
    std::chrono::milliseconds given{-1};
    services::RegisterWorker(services::WorkerEntry{"stuck", [] {}, [&](std::chrono::milliseconds limit) {
                                                 given = limit;
                                                 std::unique_lock lk(mu);
                                                 return cv.wait_for(lk, limit, [&] { return release; });
                                             }});
    const int gone = services::RegisterWorker(services::WorkerEntry{"gone", [] { FAIL(); }, {}});
    services::UnregisterWorker(gone);

    EXPECT_EQ(services::StopAllWorkers(100ms), QStringList{"stuck"});
    EXPECT_GE(given.count(), 0);
    EXPECT_LE(given, 100ms) << "the worker was given longer than the limit";
    {
        std::lock_guard lk(mu);
        release = true;
    }
    cv.notify_all();
    stuck.join();
}

// A serial worker makes its calls in the order handed, on one thread that
// is not the caller's, and Hand never waits for a call under way: a
// blocked call holds only the calls behind it.
TEST(SerialWorker, CallsAreMadeInTheirOrderOnOneThreadAndHandingNeverWaits) {
    services::SerialWorker worker(QStringLiteral("serial"));
    Gate gate;
    std::mutex mu;
    std::vector<int> made;
    std::set<std::thread::id> threads;
    const auto record = [&](int n) {
        std::lock_guard lk(mu);
        made.push_back(n);
        threads.insert(std::this_thread::get_id());
    };
    ASSERT_TRUE(worker.Hand([&] {
        record(1);
        gate.wait();
    }));
    for (int n = 2; n <= 4; ++n) ASSERT_TRUE(worker.Hand([&, n] { record(n); }));
    EXPECT_TRUE(testsupport::waitFor([&] {
        std::lock_guard lk(mu);
        return !made.empty();
    }));
    EXPECT_EQ(worker.Waiting(), 4u) << "the held call and the three behind it";
    {
        std::lock_guard lk(mu);
        EXPECT_EQ(made, std::vector<int>{1});
    }
    gate.release();
    EXPECT_TRUE(testsupport::waitFor([&] { return worker.Waiting() == 0; }));
    std::lock_guard lk(mu);
    EXPECT_EQ(made, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
}

// A worker's call in its turn waits until it is made and gets its
// exception; made from the worker's own thread it runs at once.
TEST(SerialWorker, HandAndWaitReturnsOnceMadeWithTheCallsException) {
    services::SerialWorker worker(QStringLiteral("serial"));
    std::thread caller([&] {
        int n = 0;
        EXPECT_TRUE(worker.HandAndWait([&] {
            EXPECT_TRUE(worker.OnWorkerThread());
            // Inside a call, a call in turn would wait for itself.
            EXPECT_TRUE(worker.HandAndWait([&] { ++n; }));
            ++n;
        }));
        EXPECT_EQ(n, 2);
        EXPECT_THROW(worker.HandAndWait([] { throw std::runtime_error("refused"); }), std::runtime_error);
        EXPECT_FALSE(worker.OnWorkerThread());
    });
    caller.join();
}

// Told to stop, the worker makes the calls already handed, then ends; a
// call handed afterwards starts it again, unless shutdown has begun.
TEST(SerialWorker, AStopMakesTheCallsHandedAndShutdownStartsNoNewThread) {
    services::SerialWorker worker(QStringLiteral("serial"));
    Gate gate;
    std::atomic<int> made{0};
    ASSERT_TRUE(worker.Hand([&] {
        gate.wait();
        ++made;
    }));
    ASSERT_TRUE(worker.Hand([&] { ++made; }));
    // Told after the serial worker (registered later): the gate opens once
    // that one has been told to stop, its second call still waiting.
    services::RegisterWorker(services::WorkerEntry{"gate", [&] { gate.release(); }, {}});
    EXPECT_TRUE(services::StopAllWorkers(std::chrono::milliseconds(testsupport::WaitLimitMs)).isEmpty());
    EXPECT_EQ(made.load(), 2);
    ASSERT_TRUE(worker.Hand([&] { ++made; }));
    EXPECT_TRUE(testsupport::waitFor([&] { return made.load() == 3; }));
    EXPECT_TRUE(services::StopAllWorkers(std::chrono::milliseconds(testsupport::WaitLimitMs)).isEmpty());
    platform::beginShutdown();
    EXPECT_FALSE(worker.Hand([&] { ++made; }));
    platform::resumeRunning();
    EXPECT_EQ(made.load(), 3);
}
