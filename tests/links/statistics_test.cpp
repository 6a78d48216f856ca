#include <gtest/gtest.h>

#include "links/fsalestats.h"
#include "platform/clock.h"

using namespace links;

namespace {

class TickClock : public platform::Clock {
public:
    uint32_t ticks() const override { return now; }
    uint32_t now = 1000;
};

class Statistics : public ::testing::Test {
protected:
    TickClock clock;
    platform::ScopedClock scoped{&clock};
};

} // namespace

TEST_F(Statistics, SaleStatsCountTheTotalAndTheRateOverItsWindow) {
    TSaleStats stats;
    stats.AddSale(1999);
    stats.AddSale(-250);
    EXPECT_EQ(stats.Transactions, 2);
    EXPECT_NEAR(double(stats.SalesTotal), 17.49, 1e-9);
    // No time passed: the rate is the window's count.
    EXPECT_EQ(stats.GetRate(), 2u);

    for (int i = 0; i < 19; ++i) stats.AddSale(100);
    // 10.5 s after the window began: 21 sales over 10.5 s, and a new window.
    clock.now += 10500;
    EXPECT_EQ(stats.GetRate(), 2u);
    EXPECT_EQ(stats.windowStart(), clock.now);
    EXPECT_EQ(stats.windowCount(), 0);
    // Inside the window the rate stays with its count.
    stats.AddSale(100);
    clock.now += 500;
    EXPECT_EQ(stats.GetRate(), 2u);
    EXPECT_EQ(stats.windowCount(), 1);

    // A reset clears the figures but not the window's count.
    stats.Reset();
    EXPECT_EQ(stats.Transactions, 0);
    EXPECT_EQ(double(stats.SalesTotal), 0.0);
    EXPECT_EQ(stats.windowCount(), 1);
    EXPECT_EQ(stats.resetTick(), clock.now);

    // A window start after now lies across a tick wrap: no time has passed.
    clock.now = 10;
    EXPECT_EQ(stats.GetRate(), 1u);
}

TEST_F(Statistics, TrafficCountsMessagesAndSalesPerTill) {
    TTraffic traffic;
    // Till 5's first message is a sale: one sale. Till 6's first sale follows
    // another message: it only marks the first sale.
    traffic.Count(5, true);
    traffic.Count(6, false);
    clock.now = 2000;
    traffic.Count(6, true);
    clock.now = 3000;
    traffic.Count(6, true);
    traffic.Count(6, true);
    traffic.Count(7, true);

    std::vector<TrafficEntry> e = traffic.Entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Sales, 1u);
    EXPECT_EQ(e[1].Messages, 4u);
    EXPECT_EQ(e[1].Sales, 2u);
    EXPECT_EQ(e[1].FirstSaleTick, 2000u);
    EXPECT_EQ(e[1].LastSaleTick, 3000u);

    // Till 5 and 7 have one sale each: rate 0. Till 6: 2 sales in 1 s. The
    // total spans the earliest first sale to the latest last one: 4 sales
    // over 2 s.
    EXPECT_EQ(traffic.Report(), (QStringList{"5\t1\t1\t0", "6\t4\t2\t2", "7\t1\t1\t0", "Total\t6\t4\t2"}));

    // After a clear the tills stay; the next sale only marks the first sale.
    traffic.Clear();
    traffic.Count(5, true);
    e = traffic.Entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].Messages, 1u);
    EXPECT_EQ(e[0].Sales, 0u);
    EXPECT_EQ(e[0].FirstSaleTick, 3000u);
    EXPECT_EQ(e[1].Messages, 0u);
}
