#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>
#include <QDir>
#include <QFile>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include "dispatch/processqueue.h"
#include "platform/activity.h"
#include "platform/mainthread.h"
#include "platform/threadpriority.h"
#include "tests/support/threadstate.h"
#include "tests/support/waitfor.h"

using dispatch::Process_Struct;
using dispatch::TProcessQueue;
using dispatch::TThreadProcessMsg;

namespace {

std::unique_ptr<Process_Struct> message(uint32_t till, uint8_t type = 'S') {
    const uint8_t data[2] = {type, 0};
    return std::make_unique<Process_Struct>(till, data, 2, 0, 0, QString());
}

// What a processor saw, in order, and on which thread.
struct Recorder {
    std::mutex mu;
    std::vector<uint32_t> tills;
    std::atomic<bool> offMain{false};
    dispatch::MessageProcessor processor() {
        return [this](Process_Struct& m) {
            if (!platform::isMainThread()) offMain = true;
            std::lock_guard<std::mutex> lock(mu);
            tills.push_back(m.TillID);
            return true;
        };
    }
    size_t count() {
        std::lock_guard<std::mutex> lock(mu);
        return tills.size();
    }
};

// The processing threads of this process, by their thread IDs.
std::vector<pid_t> processingThreads() {
    std::vector<pid_t> tids;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("TThreadProcess")) tids.push_back(pid_t(task.toInt()));
    }
    return tids;
}

// The processing thread that was not among `before` (another test's may
// still be ending), or 0.
pid_t newProcessingThread(const std::vector<pid_t>& before) {
    for (const pid_t id : processingThreads())
        if (std::find(before.begin(), before.end(), id) == before.end()) return id;
    return 0;
}

class ProcessQueueTest : public ::testing::Test {
protected:
    void SetUp() override { platform::takeUnsunkActivity(); }
    void TearDown() override { platform::takeUnsunkActivity(); }
};

} // namespace

// Card list first, then the priority list, then the normal list; first in
// first out within each; priorities above 2 count as 2, negative ones as 0.
TEST_F(ProcessQueueTest, PopsByListThenByArrival) {
    TProcessQueue q;
    for (uint32_t i = 0; i < 20; ++i) q.Push(message(100 + i), i % 2 ? 0 : -3);
    for (uint32_t i = 0; i < 10; ++i) q.Push(message(200 + i), 1);
    q.Push(message(300), 2);
    q.Push(message(301), 7);
    std::vector<uint32_t> order;
    while (auto m = q.Pop()) order.push_back(m->TillID);
    std::vector<uint32_t> expected = {300, 301};
    for (uint32_t i = 0; i < 10; ++i) expected.push_back(200 + i);
    for (uint32_t i = 0; i < 20; ++i) expected.push_back(100 + i);
    EXPECT_EQ(order, expected);
    const QStringList lines = platform::takeUnsunkActivity();
    EXPECT_EQ(lines.count(QStringLiteral("Popping cc priority msg")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("Popping priority msg")), 10);
    EXPECT_EQ(lines.size(), 12);
}

TEST_F(ProcessQueueTest, PushSetsThePresentEventAndResetClearsIt) {
    TProcessQueue q;
    EXPECT_EQ(q.WaitPresent(10), TProcessQueue::WaitResult::Timeout);
    EXPECT_EQ(q.Push(message(1), 0), 1);
    EXPECT_EQ(q.WaitPresent(10), TProcessQueue::WaitResult::Signaled);
    EXPECT_EQ(q.WaitPresent(10), TProcessQueue::WaitResult::Signaled) << "the event is manual-reset";
    q.ResetPresent();
    EXPECT_EQ(q.WaitPresent(10), TProcessQueue::WaitResult::Timeout);
}

// Messages are processed on the main thread, strictly in pop order, even
// when they were all queued before the thread started.
TEST_F(ProcessQueueTest, ThreadProcessesOnTheMainThreadInPriorityOrder) {
    Recorder rec;
    TThreadProcessMsg t(rec.processor());
    for (uint32_t i = 0; i < 20; ++i) t.Queue().Push(message(100 + i), 0);
    for (uint32_t i = 0; i < 10; ++i) t.Queue().Push(message(200 + i), 1);
    t.Queue().Push(message(300), 2);
    t.start();
    ASSERT_TRUE(testsupport::waitFor([&] { return rec.count() == 31; }));
    EXPECT_FALSE(rec.offMain.load());
    EXPECT_EQ(rec.tills.front(), 300u);
    EXPECT_EQ(rec.tills[1], 200u);
    EXPECT_EQ(rec.tills.back(), 119u);
}

// The processing thread gives way to the main thread but still runs on a
// busy machine: the normal class at a raised nice value, not the idle class.
TEST_F(ProcessQueueTest, TheThreadRunsInTheNormalClassAtARaisedNiceValue) {
    const std::vector<pid_t> others = processingThreads();
    Recorder rec;
    TThreadProcessMsg t(rec.processor());
    t.start();
    t.Queue().Push(message(5), 0);
    ASSERT_TRUE(testsupport::waitFor([&] { return rec.count() == 1; }));
    const pid_t tid = newProcessingThread(others);
    ASSERT_NE(tid, 0);
    EXPECT_EQ(::sched_getscheduler(tid), SCHED_OTHER);
    const int base = ::getpriority(PRIO_PROCESS, id_t(::getpid()));
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(tid)), std::min(19, base + platform::BackgroundNiceRaise));
}

// An idle thread sleeps, and a push wakes it: with its own idle wait, and
// with an idle wait longer than any wait of the test, so that only the push
// can have woken it.
TEST_F(ProcessQueueTest, AnIdleThreadTakesAPushMadeWhileItSleeps) {
    for (const int idleWaitMs : {TThreadProcessMsg::IdleWaitMs, 2 * testsupport::WaitLimitMs}) {
        SCOPED_TRACE(idleWaitMs);
        const std::vector<pid_t> others = processingThreads();
        Recorder rec;
        TThreadProcessMsg t(rec.processor(), nullptr, idleWaitMs);
        t.start();
        pid_t tid = 0;
        ASSERT_TRUE(testsupport::waitFor([&] { return (tid = newProcessingThread(others)) != 0; }));
        // It found the queue empty and went to sleep.
        ASSERT_TRUE(testsupport::waitFor([&] { return testsupport::threadSleeping(tid); }));
        t.Queue().Push(message(5), 0);
        ASSERT_TRUE(testsupport::waitFor([&] { return rec.count() == 1; }));
        // Asleep again with the queue empty, and the next push is taken too.
        ASSERT_TRUE(testsupport::waitFor([&] { return t.Processed() == 1 && testsupport::threadSleeping(tid); }));
        t.Queue().Push(message(6), 0);
        ASSERT_TRUE(testsupport::waitFor([&] { return rec.count() == 2; }));
        // Termination wakes it too.
        t.Terminate();
        ASSERT_TRUE(t.wait(testsupport::WaitLimitMs));
    }
}

TEST_F(ProcessQueueTest, AProcessingFailureIsJournalledAndTheNextMessageFollows) {
    std::vector<uint32_t> seen;
    TThreadProcessMsg t([&](Process_Struct& m) -> bool {
        seen.push_back(m.TillID);
        if (m.TillID == 1) throw std::runtime_error("bad");
        return true;
    });
    t.Queue().Push(message(1), 0);
    t.Queue().Push(message(2), 0);
    t.start();
    ASSERT_TRUE(testsupport::waitFor([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2}));
    EXPECT_TRUE(t.ErrorText().endsWith(QStringLiteral(" Exception in ProcessMsg Loop thread")));
    bool journalled = false;
    for (const QString& l : platform::takeUnsunkActivity())
        journalled |= l.endsWith(QStringLiteral(" Exception in ProcessMsg Loop thread"));
    EXPECT_TRUE(journalled);
    ASSERT_TRUE(testsupport::waitFor([&] { return t.Processed() == 2; }));
}

// Ending the thread with messages queued leaves them unprocessed; the
// queue frees them with the thread.
TEST_F(ProcessQueueTest, TerminatingWithMessagesQueuedLeavesThemUnprocessed) {
    Recorder rec;
    TThreadProcessMsg t(rec.processor());
    for (uint32_t i = 0; i < 5; ++i) t.Queue().Push(message(i + 1), 0);
    t.Terminate();
    t.start();
    ASSERT_TRUE(t.wait(testsupport::WaitLimitMs));
    EXPECT_EQ(rec.count(), 0u);
    EXPECT_EQ(t.Queue().Count(), 5u);
}
