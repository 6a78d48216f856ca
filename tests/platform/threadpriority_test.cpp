#include <gtest/gtest.h>
#include <algorithm>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "platform/threadpriority.h"

namespace {
int processNice() { return ::getpriority(PRIO_PROCESS, id_t(::getpid())); }
} // namespace

// The thread that asks goes below the others in the normal class, never
// into the idle class; the rest of the process keeps its priority, and
// asking again changes nothing.
TEST(ThreadPriorityTest, RaisesTheCallingThreadsNiceValueOnly) {
    const int base = processNice();
    const int expected = std::min(19, base + platform::BackgroundNiceRaise);
    int lowered = -100, again = -100, policy = -1;
    bool first = false, second = false;
    std::thread t([&] {
        first = platform::LowerThreadPriority();
        lowered = platform::ThreadNiceValue();
        second = platform::LowerThreadPriority();
        again = platform::ThreadNiceValue();
        policy = ::sched_getscheduler(0);
    });
    t.join();
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(lowered, expected);
    EXPECT_EQ(again, expected);
    EXPECT_EQ(policy, SCHED_OTHER);
    EXPECT_EQ(platform::ThreadNiceValue(), base);
    EXPECT_EQ(processNice(), base);
}
