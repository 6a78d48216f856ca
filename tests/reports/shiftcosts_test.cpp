/*
 * Feeds clock-ins and clock-outs to WalkClerks and compares the report text, the costs and the
 * breaches of the rules for minors with worked examples. Each test creates a Walked with a report
 * kind and a fixed "now", adds clock times with the clerk's rules, and calls run. The walk returns
 * the texts and total cost and spreads the same cost over the hours of the sales table. Clerk
 * names, birth dates and clock-outs reach it through callbacks that Walked supplies.
 */
#include <gtest/gtest.h>

#include "reports/shiftcosts.h"

using namespace reports;

namespace {

const QDate Today(2026, 3, 5);
const DateRecord TodayRec{5, 3, 2026};

// The result is in days, so dayOffset adds whole days and an hour is 1/24.
double at(int h, int m, int dayOffset = 0) { return EventValue(Event{TimeRecord{0, uint16_t(m), uint16_t(h)}, TodayRec}) + dayOffset; }

// The overtime limits are hours worked and the overtime rates are multiples of the base rate: a
// rate of 10 at 1.5 pays 15 an hour. A second multiple of 0 means there is no second level.
ClerkClockRulesStruct rules(uint32_t clerk, double rate, double ot1, double r1, double ot2, double r2) {
    ClerkClockRulesStruct r;
    r.ClerkID = int32_t(clerk);
    r.Rate = rate;
    r.OT_Hours1 = ot1;
    r.OT_Rate1 = r1;
    r.OT_Hours2 = ot2;
    r.OT_Rate2 = r2;
    r.JobDescription = QStringLiteral("Bar");
    r.JobTypeID = 3;
    r.LocationID = 2;
    return r;
}

// Holds everything one walk needs. The callbacks capture this, so a Walked must stay where it was
// built and not be copied or moved.
struct Walked {
    TReportData data{0, true, false, Event{{}, TodayRec}, Event{{}, TodayRec}};
    THourlySalesData table;
    ShiftWalkInput in;
    std::vector<uint32_t> clockedOut;
    bool refuse = false;
    Walked(uint8_t kind, double now) {
        in.kind = kind;
        in.now = now;
        in.tradingDate = TodayRec;
        in.clerkName = [this](uint32_t clerk, QDate& birth) {
            // A clerk without an entry gets an invalid date, which the walk treats as no minor.
            birth = births.count(clerk) ? births[clerk] : QDate();
            return QStringLiteral("Clerk%1").arg(clerk);
        };
        in.clockOut = [this](uint32_t clerk, int32_t, int32_t) {
            // Recorded even when the clock-out is refused, so a test can see that it was
            // attempted.
            clockedOut.push_back(clerk);
            return !refuse;
        };
        data.Close(nullptr, nullptr);
    }
    std::map<uint32_t, QDate> births;
    // Sorting comes first because the walk pairs clock-ins and clock-outs in order of time.
    ShiftWalkResult run() {
        data.SortClockTimes();
        return WalkClerks(data, table, in);
    }
};

} // namespace

// Of the 11 hours, 8 cost 10, the next 2 cost 15 and the last costs 20: 80 + 30 + 20 = 130.
// Without a second level the last hour stays at 15, which gives 125. The hour from 19:00 is that
// last one, so its slot in the table must hold 20 or 15.
TEST(ShiftCost, OvertimeLevelsPriceEachHourSlice) {
    struct Case { double rate2; const char* total; };
    for (const Case& c : {Case{2, "Total: 11.00 hrs, Cost $130.00\r\n"}, Case{0, "Total: 11.00 hrs, Cost $125.00\r\n"}}) {
        Walked w(0, at(22, 0));
        const auto r = rules(12, 10, 8, 1.5, 10, c.rate2);
        w.data.AddClockIn(at(9, 0), r);
        w.data.AddClockOut(at(20, 0), r);
        const ShiftWalkResult out = w.run();
        EXPECT_EQ(out.body.toStdString(), std::string("\r\nClerk12(#12)\r\n  09:00 - 20:00 OT Bar\r\n") + c.total);
        // The cost spread over the hours must add up to the cost in the report.
        double hourly = 0;
        for (const auto& h : w.table.Hours)
            for (const auto& j : h.JobTypes) hourly += j.Cost;
        EXPECT_NEAR(hourly, out.reportCost, 1e-9);
        EXPECT_NEAR(w.table.Hours[19].JobTypes.at(0).Cost, c.rate2 != 0 ? 20 : 15, 1e-6);
    }
}

// Hours add up over both shifts: the first uses 6 of the 8 normal hours, so overtime starts 2
// hours into the second. A clock-in during an open shift ends that shift at the same moment. A
// clock-out with no open shift is listed with an unknown start and adds neither hours nor cost;
// before the clerk's first clock-in it has no job either.
TEST(ShiftCost, SecondShiftCountsFromTheFirstAndLoneClockOutsCostNothing) {
    Walked w(0, at(23, 0));
    const auto r = rules(4, 10, 8, 1.5, 0, 0);
    w.data.AddClockOut(at(6, 30), r);   // no clock-in before it
    w.data.AddClockIn(at(7, 0), r);
    w.data.AddClockIn(at(13, 0), r);    // ends the first shift
    w.data.AddClockOut(at(16, 0), r);
    w.data.AddClockOut(at(16, 30), r);  // a second clock-out in a row
    const ShiftWalkResult out = w.run();
    // 6 h at 10, then 2 h at 10 and 1 h at 15.
    EXPECT_EQ(out.body.toStdString(),
              "\r\nClerk4(#4)\r\n  Unknown - 06:30    \r\n  07:00 - 13:00    Bar\r\n  13:00 - 16:00 OT Bar\r\n"
              "  Unknown - 16:30    Bar\r\nTotal: 9.00 hrs, Cost $95.00\r\n");
}

TEST(ShiftCost, ApproachingOvertimeListsOnlyClerksPastTheWarning) {
    Walked w(2, at(16, 0));
    w.in.otWarningHours = 6;
    w.data.AddClockIn(at(9, 0), rules(7, 10, 8, 1.5, 0, 0));   // 7 h on shift
    w.data.AddClockIn(at(12, 0), rules(8, 10, 8, 1.5, 0, 0));  // 4 h: left out
    const ShiftWalkResult out = w.run();
    EXPECT_EQ(out.body.toStdString(),
              "\r\nClerk7(#7)\r\n  09:00 - 16:00*   Bar\r\n                   (1.00hrs to OT)\r\nTotal: 7.00 hrs, Cost $70.00\r\n");
}

// The limit is the birthday after the age given: someone born on 1 May 2010 with a limit of 16
// stops being a minor on turning 17 in 2027. From 29 February 2008 this leads to 28 February in
// 2025 and to the 29th in the leap year 2024.
TEST(MinorRules, AgeLimitDateFallsOnTheBirthdayAndTwentyNinthFebruaryStaysValid) {
    EXPECT_EQ(AgeLimitDate(QDate(2010, 5, 1), 16), QDate(2027, 5, 1));
    EXPECT_EQ(AgeLimitDate(QDate(2008, 2, 29), 16), QDate(2025, 2, 28));
    EXPECT_EQ(AgeLimitDate(QDate(2008, 2, 29), 15), QDate(2024, 2, 29));
    EXPECT_FALSE(AgeLimitDate(QDate(), 16).isValid());
}

// Today is 5 March 2026. A clerk born on 5 March 2010 turns 16 today and still falls under the
// rules for 16, while one born a year earlier turns 17 and no longer does. In the hours case,
// 09:00 to 15:00 is 6 hours against 5 allowed.
TEST(MinorRules, BreachesOfMinorsStillOnShift) {
    struct Case {
        const char* name;
        QDate birth;
        double clockIn, now;
        double hours, start, finish;
        const char* minor;
    };
    // Start and finish limits are fractions of a day, so 09:00 is 0.375.
    const double nine = 9.0 / 24, five = 17.0 / 24;
    const std::vector<Case> cases = {
        {"clocked in before the earliest start", QDate(2010, 5, 1), at(8, 0), at(10, 0), 8, nine, five,
         "\r\nClerk3(#3)\r\n    is clocked in outside allowed times\r\n"},
        {"too many hours", QDate(2010, 5, 1), at(9, 0), at(15, 0), 5, nine, five,
         "\r\nClerk3(#3)\r\n    has exceeded allowed hours\r\n"},
        {"no finish time set: always outside", QDate(2010, 5, 1), at(10, 0), at(11, 0), 8, nine, 0,
         "\r\nClerk3(#3)\r\n    is clocked in outside allowed times\r\n"},
        {"aged exactly the limit is still a minor", QDate(2010, 3, 5), at(8, 0), at(10, 0), 8, nine, five,
         "\r\nClerk3(#3)\r\n    is clocked in outside allowed times\r\n"},
        {"on the next birthday no longer", QDate(2009, 3, 5), at(8, 0), at(10, 0), 8, nine, five, ""},
        {"within the rules", QDate(2010, 5, 1), at(10, 0), at(12, 0), 8, nine, five, ""},
        {"no date of birth: no minor", QDate(), at(8, 0), at(10, 0), 8, nine, five, ""},
    };
    for (const Case& c : cases) {
        Walked w(3, c.now);
        w.births[3] = c.birth;
        auto r = rules(3, 10, 0, 0, 0, 0);
        r.M_Age1 = 16;
        r.M_Hours1 = c.hours;
        r.M_Start1 = c.start;
        r.M_Finish1 = c.finish;
        w.data.AddClockIn(c.clockIn, r);
        const ShiftWalkResult out = w.run();
        EXPECT_EQ(out.minorText.toStdString(), c.minor) << c.name;
        // A breach also reports the location from the clerk's rules, which is 2; without one it
        // stays 0. The test on *c.minor asks whether any text is expected.
        EXPECT_EQ(out.minorLocation, *c.minor ? 2u : 0u) << c.name;
        EXPECT_TRUE(w.clockedOut.empty()) << c.name;
    }
}

// The clock-out is attempted in both rounds. If it succeeds, the breach goes into minorText; if it
// is refused, the same text goes into minorNotClockedOut instead, never into both.
TEST(MinorRules, AutomaticClockOutSeparatesClerksItCouldNotClockOut) {
    for (bool refuse : {false, true}) {
        Walked w(4, at(10, 0));
        w.in.autoClockOut = true;
        w.refuse = refuse;
        w.births[3] = QDate(2010, 5, 1);
        auto r = rules(3, 10, 0, 0, 0, 0);
        r.M_Age1 = 16;
        r.M_Hours1 = 8;
        r.M_Start1 = 9.0 / 24;
        r.M_Finish1 = 17.0 / 24;
        w.data.AddClockIn(at(8, 0), r);
        const ShiftWalkResult out = w.run();
        EXPECT_EQ(w.clockedOut, std::vector<uint32_t>{3});
        const std::string breach = "\r\nClerk3(#3)\r\n    is clocked in outside allowed times\r\n";
        EXPECT_EQ(out.minorText.toStdString(), refuse ? "" : breach);
        EXPECT_EQ(out.minorNotClockedOut.toStdString(), refuse ? breach : "");
    }
}
