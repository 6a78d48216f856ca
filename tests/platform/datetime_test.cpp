#include <gtest/gtest.h>
#include <ctime>
#include <vector>
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/localzone.h"

using namespace platform;

TEST(DateTime, DateValuesAgainstKnownDays) {
    struct Case { int y, m, d; double value; };
    const Case cases[] = {
        {1899, 12, 30, 0},
        {1900, 1, 1, 2},
        {1900, 3, 1, 61},      // 1900 is not a leap year
        {2000, 2, 29, 36585},
        {2021, 3, 5, 44260},
        {1600, 1, 1, -109571},
        {2024, 12, 31, 45657},
    };
    for (const Case& c : cases) {
        TDateTime v;
        ASSERT_TRUE(encodeDate(c.y, c.m, c.d, v)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(v, c.value) << c.y << "-" << c.m << "-" << c.d;
        int y, m, d;
        decodeDate(v, y, m, d);
        EXPECT_EQ(std::tuple(y, m, d), std::tuple(c.y, c.m, c.d));
    }
    EXPECT_EQ(toGridDay(QDate(1600, 1, 1)), 0);
    EXPECT_EQ(toGridDay(QDate(1899, 12, 30)), 109571);
    EXPECT_EQ(toGridDay(QDate(1600, 3, 1)), 60);   // 1600 is a leap year
    EXPECT_EQ(fromGridDay(toGridDay(QDate(2026, 12, 15))), QDate(2026, 12, 15));
}

TEST(DateTime, InvalidDatesAndTimesAreRefused) {
    TDateTime v;
    EXPECT_FALSE(encodeDate(2023, 2, 29, v));
    EXPECT_TRUE(encodeDate(2024, 2, 29, v));
    EXPECT_FALSE(encodeDate(1900, 2, 29, v));
    EXPECT_FALSE(encodeDate(2024, 13, 1, v));
    EXPECT_FALSE(encodeTime(24, 0, 0, 0, v));
    EXPECT_TRUE(encodeTime(23, 59, 59, 999, v));
}

TEST(DateTime, TimeFractionsRoundTrip) {
    TDateTime t;
    ASSERT_TRUE(encodeTime(18, 0, 0, 0, t));
    EXPECT_DOUBLE_EQ(t, 0.75);
    QDateTime dt(QDate(2021, 3, 5), QTime(13, 45, 30, 250));
    EXPECT_EQ(fromDateTimeValue(toDateTimeValue(dt)), dt);
    // Before 1899-12-30 the time part counts forward from the day.
    QDateTime early(QDate(1899, 12, 29), QTime(6, 0));
    EXPECT_DOUBLE_EQ(toDateTimeValue(early), -1.25);
    EXPECT_EQ(fromDateTimeValue(-1.25), early);
}

TEST(DateTime, DayOfWeekIsSundayFirst) {
    EXPECT_EQ(dayOfWeekSundayFirst(QDate(2026, 12, 13)), 1);  // Sunday
    EXPECT_EQ(dayOfWeekSundayFirst(QDate(2026, 12, 19)), 7);  // Saturday
}

TEST(Clock, TickDifferencesSurviveTheWrap) {
    EXPECT_EQ(ticksBetween(0xFFFFFF00u, 0x00000010u), 0x110u);
    EXPECT_EQ(ticksBetween(100, 350), 250u);
    struct Fixed : Clock { uint32_t ticks() const override { return 5; } } fixed;
    ScopedClock scope(&fixed);
    EXPECT_EQ(tickCount(), 5u);
    EXPECT_EQ(ticksSince(0xFFFFFFFEu), 7u);
}

// The time of day the journal stamps, to the second: the system's clock
// gives the second its wall time is in, read between two wall-clock reads;
// a substituted clock gives its own time of day.
TEST(Clock, TimeOfDayIsTheWallClocksToTheSecond) {
    const auto second = [](const QTime& t) { return QTime(t.hour(), t.minute(), t.second()); };
    for (int i = 0; i < 3; ++i) {
        const QTime before = second(platform::clock().now().time());
        const QTime t = platform::clock().timeOfDay();
        const QTime after = second(platform::clock().now().time());
        EXPECT_TRUE(t == before || t == after) << t.toString().toStdString();
    }
    struct Fixed : Clock {
        QDateTime now() const override { return QDateTime(QDate(2026, 3, 29), QTime(23, 59, 58, 750)); }
    } fixed;
    ScopedClock scope(&fixed);
    EXPECT_EQ(platform::clock().timeOfDay(), QTime(23, 59, 58));
}

// The program's start names the system's zone file in TZ, so the C library
// reads it once instead of looking at it on every wall-clock read. Local
// time must come out as before, daylight saving included, and a zone the
// environment names already must stay in force.
TEST(DateTime, SettledTimeZoneKeepsLocalTime) {
    const QByteArray saved = qgetenv("TZ");
    const bool hadTz = qEnvironmentVariableIsSet("TZ");
    const auto offsets = [] {
        std::vector<int> out;
        for (qint64 at : {1767225600LL /* 2026-01-01 */, 1782864000LL /* 2026-07-01 */})
            out.push_back(QDateTime::fromSecsSinceEpoch(at).offsetFromUtc());
        return out;
    };

    qunsetenv("TZ");
    ::tzset();
    const std::vector<int> system = offsets();
    settleLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    EXPECT_EQ(offsets(), system);

    // A zone with daylight saving, named by whoever started the program.
    qputenv("TZ", "Europe/London");
    ::tzset();
    settleLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Europe/London"));
    EXPECT_EQ(offsets(), (std::vector<int>{0, 3600}));
    // Clocks go forward at 01:00 UTC on 29 March 2026.
    const qint64 change = 1774746000;
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(change - 1).time(), QTime(0, 59, 59));
    EXPECT_EQ(QDateTime::fromSecsSinceEpoch(change).time(), QTime(2, 0, 0));

    if (hadTz) qputenv("TZ", saved);
    else qunsetenv("TZ");
    ::tzset();
}
