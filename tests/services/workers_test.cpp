#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <QThread>

#include "services/workers.h"

using namespace std::chrono_literals;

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
