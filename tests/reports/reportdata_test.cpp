/*
 * Checks how TReportData gathers clerk events, media and clock times, and how it derives from the
 * events the time window a report covers for each clerk. Events are added first, Close then works
 * out the windows, and GetClerkTimes reads them; a clerk first met after Close gets a window on
 * request. Tests whose window ends now run under a fixed clock, so their expected times are exact.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "reports/reportdata.h"
#include "tests/support/fixedclock.h"

using namespace reports;

namespace {

// The day that offsets in at() count from. The fixed clocks below are set to the same day.
const QDate Today(2026, 3, 5);

Event at(int dayOffset, int h, int m, int s = 0) {
    const QDate d = Today.addDays(dayOffset);
    return Event{TimeRecord{uint16_t(s), uint16_t(m), uint16_t(h)},
                 DateRecord{uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())}};
}

// Text makes a failed comparison show readable dates and times.
std::string text(const Event& e) {
    return QString::asprintf("%04u-%02u-%02u %02u:%02u:%02u", e.date.year, e.date.month, e.date.day, e.time.hour,
                             e.time.minute, e.time.second).toStdString();
}

ClerkEventStruct clerkEvent(uint32_t clerk, const Event& e) {
    ClerkEventStruct r;
    r.ClerkID = clerk;
    r.Time = e.time;
    r.Date = e.date;
    return r;
}

// One case for the window test: period is where the report period starts, and start and end are
// the window expected for the clerk.
struct WindowCase {
    const char* name;
    bool previousShift, dayStartToday;
    Event period;
    std::vector<Event> events;
    Event start, end;
};

} // namespace

// With events at 07:00 and 15:00, the current shift runs from 15:00 to now and the previous one
// from 07:00 to 15:00. A single event at 07:00 closes a previous shift that began at the period
// start. Two events both at 09:00 enclose no time, so the window starts there and runs to the end
// of the day.
TEST(ClerkWindow, FollowsTheClerksLastTwoEvents) {
    testsupport::FixedClock clock(QDateTime(Today, QTime(18, 30)));
    // Declared after the clock it points to, so it is destroyed first and never outlives it.
    platform::ScopedClock scoped(&clock);
    const Event now = at(0, 18, 30);
    const std::vector<WindowCase> cases = {
        {"current shift runs from the last event until now", false, true, at(0, 6, 0), {at(0, 7, 0), at(0, 15, 0)},
         at(0, 15, 0), now},
        {"previous shift lies between the last two events", true, true, at(0, 6, 0), {at(0, 7, 0), at(0, 15, 0)},
         at(0, 7, 0), at(0, 15, 0)},
        {"one event after the period start ends the previous shift", true, true, at(0, 6, 0), {at(0, 7, 0)},
         at(0, 6, 0), at(0, 7, 0)},
        {"no events, day start yesterday: to the end of the next day", true, false, at(-2, 6, 0), {}, at(-2, 6, 0),
         at(-1, 23, 59, 59)},
        {"no events, day start today: to the end of the day", true, true, at(-1, 6, 0), {}, at(-1, 6, 0),
         at(-1, 23, 59, 59)},
        {"arrival order does not matter and events before the period are dropped", true, true, at(0, 6, 0),
         {at(0, 15, 0), at(0, 7, 0), at(-1, 22, 0)}, at(0, 7, 0), at(0, 15, 0)},
        {"two events at the same moment are no two events", true, true, at(0, 6, 0), {at(0, 9, 0), at(0, 9, 0)},
         at(0, 9, 0), at(0, 23, 59, 59)},
        {"a current shift without events starts at the period start", false, true, at(0, 6, 0), {}, at(0, 6, 0),
         now},
    };
    for (const WindowCase& c : cases) {
        // The constructor takes dayStartToday before previousShift, the reverse of their order in
        // WindowCase.
        TReportData data(12, c.dayStartToday, c.previousShift, c.period, c.period);
        for (const Event& e : c.events) data.AddClerkEvent(clerkEvent(12, e));
        data.Close(nullptr, nullptr);
        Event s, e;
        // The end comes before the start in this parameter list.
        data.GetClerkTimes(12, e.time, e.date, s.time, s.date);
        EXPECT_EQ(text(s), text(c.start)) << c.name;
        EXPECT_EQ(text(e), text(c.end)) << c.name;
    }
}

// Clerk 3 has two events and gets a window from two days ago to yesterday. Clerk 4 has one, so its
// window starts at the period start and ends the same day at 08:00. Both dates passed to Close are
// input and output: end moves up to yesterday, while in the second call a date three days ahead
// stays as it is.
TEST(ClerkWindow, CloseRaisesTheDatesToTheLatestWindowButNeverLowersThem) {
    TReportData data(0, true, true, at(-2, 6, 0), at(-2, 6, 0));
    data.AddClerkEvent(clerkEvent(3, at(-2, 7, 0)));
    data.AddClerkEvent(clerkEvent(3, at(-1, 15, 0)));
    data.AddClerkEvent(clerkEvent(4, at(-2, 8, 0)));
    DateRecord end = at(-2, 0, 0).date, start = at(-2, 0, 0).date;
    data.Close(&end, &start);
    // The time is left at zero on both sides, so only the dates are compared.
    EXPECT_EQ(text(Event{{}, end}), text(at(-1, 0, 0)));    // clerk 3's window ends yesterday
    EXPECT_EQ(text(Event{{}, start}), text(at(-2, 0, 0)));  // both windows start two days ago

    DateRecord later = at(3, 0, 0).date, early = at(-2, 0, 0).date;
    data.Close(&later, &early);
    EXPECT_EQ(text(Event{{}, later}), text(at(3, 0, 0)));
}

// The clerk has no events and the report is for the current shift, so the window runs from the
// period start at 06:00 to the clock's 12:00.
TEST(ClerkWindow, ClerkMetAfterCloseGetsItsWindowAtOnce) {
    testsupport::FixedClock clock(QDateTime(Today, QTime(12, 0)));
    platform::ScopedClock scoped(&clock);
    TReportData data(0, true, false, at(0, 6, 0), at(0, 6, 0));
    data.Close(nullptr, nullptr);
    Event s, e;
    data.GetClerkTimes(99, e.time, e.date, s.time, s.date);
    EXPECT_EQ(text(s), text(at(0, 6, 0)));
    EXPECT_EQ(text(e), text(at(0, 12, 0)));
}

// A negative amount lowers the total but still counts as an entry: 2000 - 1000 gives 1000 with a
// count of 2. Media 65535 has the same 16 bits as -1 and must stay separate from the account
// charge. The entries keep the order in which their media first appeared.
TEST(ClerkMedia, SameMediaAddsUpAndAccountChargeIsItsOwnEntry) {
    TReportData data(0, true, true, at(0, 6, 0), at(0, 6, 0));
    data.AddMedia(1, 2000, 7);
    data.AddMedia(1, -1000, 7);
    data.AddMedia(-1, 500, 7);
    data.AddMedia(65535, 500, 7);
    const TClerkObject* c = data.FindClerk(7);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->Media.size(), 3u);
    EXPECT_EQ(c->Media[0].MediaID, 1);
    EXPECT_DOUBLE_EQ(c->Media[0].Total, 1000);
    EXPECT_EQ(c->Media[0].Count, 2);
    EXPECT_EQ(c->Media[1].MediaID, -1);
    EXPECT_EQ(c->Media[2].MediaID, 65535);
}

// The times are added in the reverse of the expected order, so the sort has to do the work. Kind 0
// is a clock-in and 1 a clock-out; at equal times the clock-in must come first, or a clock-out
// would stand before the shift it ends.
TEST(ClerkClockTimes, ClockInSortsBeforeClockOutAtTheSameMoment) {
    TReportData data(0, true, true, at(0, 6, 0), at(0, 6, 0));
    ClerkClockRulesStruct r;
    r.ClerkID = 5;
    const double t = EventValue(at(0, 9, 0));
    data.AddClockOut(t, r);
    data.AddClockIn(t, r);
    // Times are counted in days, so this is 2 hours 24 minutes earlier, at 06:36.
    data.AddClockIn(t - 0.1, r);
    data.SortClockTimes();
    const auto& times = data.FindClerk(5)->ClockTimes;
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(times[0].Kind, 0);
    EXPECT_DOUBLE_EQ(times[0].DateTime, t - 0.1);
    EXPECT_EQ(times[1].Kind, 0);
    EXPECT_EQ(times[2].Kind, 1);
    // A null entry compares as equal rather than being dereferenced.
    EXPECT_EQ(CompareClockTimes(nullptr, &times[0]), 0);
}
