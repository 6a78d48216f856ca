#include <gtest/gtest.h>
#include "platform/clock.h"
#include "tests/tillstore/storefixtures.h"
#include "tillstore/daterecords.h"

using namespace tillstore;

namespace {
DateRecord D(int d, int m, int y) { return {uint16_t(d), uint16_t(m), uint16_t(y)}; }
TimeRecord T(int h, int m, int s) { return {uint16_t(s), uint16_t(m), uint16_t(h)}; }
::testing::AssertionResult sameDate(const DateRecord& got, const DateRecord& want) {
    if (SameDate(got, want)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got.day << "-" << got.month << "-" << got.year << " instead of " << want.day
                                         << "-" << want.month << "-" << want.year;
}
} // namespace

TEST(DateRecords, StepsAcrossMonthsYearsAndLeapDays) {
    struct Case { const char* what; void (*step)(DateRecord&); DateRecord from, to; };
    const Case cases[] = {
        {"next", NextDay, D(28, 2, 2024), D(29, 2, 2024)},
        {"next", NextDay, D(28, 2, 2023), D(1, 3, 2023)},
        {"next", NextDay, D(29, 2, 2024), D(1, 3, 2024)},
        {"next", NextDay, D(28, 2, 2000), D(29, 2, 2000)},
        {"next", NextDay, D(28, 2, 1900), D(1, 3, 1900)},
        {"next", NextDay, D(30, 4, 2024), D(1, 5, 2024)},
        {"next", NextDay, D(31, 12, 2023), D(1, 1, 2024)},
        {"previous", PreviousDay, D(1, 3, 2024), D(29, 2, 2024)},
        {"previous", PreviousDay, D(1, 3, 2100), D(28, 2, 2100)},
        {"previous", PreviousDay, D(1, 3, 2000), D(29, 2, 2000)},
        {"previous", PreviousDay, D(1, 1, 2024), D(31, 12, 2023)},
        {"previous", PreviousDay, D(15, 6, 2024), D(14, 6, 2024)},
        {"month end", StepToPreviousMonthEnd, D(17, 5, 2024), D(30, 4, 2024)},
        {"month end", StepToPreviousMonthEnd, D(10, 1, 2024), D(31, 12, 2023)},
        {"next month", NextMonthSameDay, D(31, 1, 2023), D(1, 3, 2023)},
        {"next month", NextMonthSameDay, D(29, 1, 2024), D(29, 2, 2024)},
        {"next month", NextMonthSameDay, D(30, 1, 2024), D(1, 3, 2024)},
        {"next month", NextMonthSameDay, D(15, 12, 2023), D(15, 1, 2024)},
        {"next month", NextMonthSameDay, D(31, 10, 2023), D(1, 12, 2023)},
    };
    for (const Case& c : cases) {
        DateRecord d = c.from;
        c.step(d);
        EXPECT_TRUE(sameDate(d, c.to)) << c.what << " of " << c.from.day << "-" << c.from.month << "-" << c.from.year;
    }
}

TEST(DateRecords, NextDayNotAfterRunsUpToTheEndDate) {
    DateRecord d = D(30, 4, 2024);
    const DateRecord end = D(2, 5, 2024);
    EXPECT_TRUE(NextDayNotAfter(d, end));
    EXPECT_TRUE(sameDate(d, D(1, 5, 2024)));
    EXPECT_TRUE(NextDayNotAfter(d, end));
    EXPECT_FALSE(NextDayNotAfter(d, end));
    EXPECT_TRUE(sameDate(d, D(3, 5, 2024)));
}

TEST(DateRecords, LeapYearsAndDayOfWeek) {
    EXPECT_EQ(LeapYearsBetween(1900, 2001), 25);
    EXPECT_EQ(LeapYearsBetween(2000, 2000), 0);
    EXPECT_EQ(LeapYearsBetween(2000, 2001), 1);
    struct Case { DateRecord d; int dow; };
    for (const Case& c : {Case{D(1, 1, 1901), 2}, Case{D(29, 2, 2000), 2}, Case{D(1, 3, 2000), 3},
                          Case{D(31, 12, 1900), -1}, Case{D(1, 1, 1900), -1}, Case{D(5, 3, 2021), 5},
                          Case{D(29, 2, 2024), 4}, Case{D(1, 1, 2023), 0}, Case{D(1, 13, 2023), -1}}) {
        EXPECT_EQ(DayOfWeek(c.d), c.dow) << c.d.day << "-" << c.d.month << "-" << c.d.year;
        if (c.dow >= 0 && c.d.month <= 12) {
            EXPECT_EQ(c.dow, QDate(c.d.year, c.d.month, c.d.day).dayOfWeek() % 7);
        }
    }
}

TEST(DateRecords, Comparisons) {
    struct Case { DateRecord a, b; bool strict, before; };
    for (const Case& c : {Case{D(1, 1, 2024), D(2, 1, 2024), true, true}, Case{D(1, 2, 2023), D(1, 1, 2024), true, true},
                          Case{D(1, 1, 2024), D(1, 1, 2024), true, false}, Case{D(1, 1, 2024), D(1, 1, 2024), false, true},
                          Case{D(31, 12, 2024), D(1, 1, 2024), false, false}})
        EXPECT_EQ(DateIsBefore(c.a, c.b, c.strict), c.before);

    const DateRecord day = D(5, 3, 2021);
    EXPECT_EQ(CompareDateTime(T(10, 0, 0), day, T(10, 0, 0), day), 2);
    EXPECT_EQ(CompareDateTime(T(9, 59, 59), day, T(10, 0, 0), day), 1);
    EXPECT_EQ(CompareDateTime(T(0, 0, 0), D(6, 3, 2021), T(23, 0, 0), day), 0);

    const TimeRecord start = T(8, 0, 0), end = T(17, 0, 0);
    EXPECT_TRUE(DateTimeInRange(start, day, end, day, start, day)) << "the start belongs to the range";
    EXPECT_FALSE(DateTimeInRange(end, day, end, day, start, day)) << "the end does not";
    EXPECT_TRUE(DateTimeInRange(T(16, 59, 59), day, end, day, start, day));
    EXPECT_FALSE(DateTimeInRange(T(7, 59, 59), day, end, day, start, day));

    EXPECT_TRUE(SameTime(T(1, 2, 3), T(1, 2, 3)));
    EXPECT_FALSE(SameTime(T(1, 2, 3), T(1, 2, 4)));
}

TEST(DateRecords, NestedCounter) {
    int outer = 0, inner = 0;
    EXPECT_TRUE(StepNestedCounter(outer, 2, inner, 2));
    EXPECT_EQ(inner, 1);
    EXPECT_TRUE(StepNestedCounter(outer, 2, inner, 2));
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(outer, 1);
    EXPECT_TRUE(StepNestedCounter(outer, 2, inner, 2));
    EXPECT_FALSE(StepNestedCounter(outer, 2, inner, 2));
    EXPECT_EQ(outer, 2);
}

TEST(DateRecords, TillTimeStampDecoding) {
    auto stamp = [](int sec, int min, int hour, int day, int month, int year, uint32_t mark = 0xFFF5) {
        const uint32_t a = mark | (uint32_t(sec) << 16) | (uint32_t(min) << 24);
        const uint32_t c = uint32_t(hour) | (uint32_t(day) << 8) | (uint32_t(month) << 16) | (uint32_t(year) << 24);
        return std::pair{a, c};
    };
    struct Case { int sec, min, hour, day, month, year; TimeRecord t; DateRecord d; };
    const Case cases[] = {
        {30, 15, 13, 5, 3, 21, T(13, 15, 30), D(5, 3, 2021)},
        {0, 0, 0, 1, 1, 5, T(0, 0, 0), D(1, 1, 2005)},
        {0, 0, 0, 1, 1, 95, T(0, 0, 0), D(1, 1, 1995)},
        {0, 0, 0, 1, 1, 89, T(0, 0, 0), D(1, 1, 2089)},
        {0, 0, 0, 1, 1, 90, T(0, 0, 0), D(1, 1, 1990)},
        {0, 0, 0, 0, 0, 24, T(0, 0, 0), D(1, 1, 2024)},
        {0, 0, 0, 29, 2, 24, T(0, 0, 0), D(29, 2, 2024)},
        {99, 77, 30, 45, 20, 10, T(23, 59, 59), D(31, 12, 2010)},
        {0, 0, 24, 1, 1, 10, T(23, 0, 0), D(1, 1, 2010)},
    };
    for (const Case& c : cases) {
        auto [a, cw] = stamp(c.sec, c.min, c.hour, c.day, c.month, c.year);
        TimeRecord t;
        DateRecord d;
        DecodeTillDateTime(t, d, a, cw);
        EXPECT_TRUE(SameTime(t, c.t)) << c.hour << ":" << c.min << ":" << c.sec << " -> " << t.hour << ":" << t.minute
                                      << ":" << t.second;
        EXPECT_TRUE(sameDate(d, c.d));
    }

    storefixtures::FixedClock clock(QDateTime(QDate(2022, 7, 14), QTime(18, 45, 12)));
    platform::ScopedClock useClock(&clock);
    auto [a, cw] = stamp(1, 2, 3, 4, 5, 6, 0x1234);
    TimeRecord t;
    DateRecord d;
    DecodeTillDateTime(t, d, a, cw);
    EXPECT_TRUE(SameTime(t, T(18, 45, 12))) << "no mark: the current time";
    EXPECT_TRUE(sameDate(d, D(14, 7, 2022)));
}

TEST(DateRecords, WordLayout) {
    uint8_t buf[6];
    D(29, 2, 2024).write(buf);
    EXPECT_EQ(buf[0], 29);
    EXPECT_EQ(buf[2], 2);
    EXPECT_EQ(buf[4] | (buf[5] << 8), 2024);
    EXPECT_TRUE(sameDate(DateRecord::read(buf), D(29, 2, 2024)));
    T(23, 59, 58).write(buf);
    EXPECT_EQ(buf[0], 58);
    EXPECT_EQ(buf[4], 23);
}
