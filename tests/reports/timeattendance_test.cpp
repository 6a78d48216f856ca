/*
 * Checks the time and attendance report against a real local database, with the clock fixed at
 * 21:00 on a Thursday. A fixture creates the tables, one clerk and one job, and the tests add
 * clock rows, clerk states and settings. Three tests call the report thread's load steps
 * themselves, in the order load, sort, then build or merge, and look at the loaded shifts or the
 * text. The last one runs the whole thread and catches what it sends to the minor-alert hook.
 */
#include <gtest/gtest.h>

#include "localdb/localtablemaint.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "reports/reporttext.h"
#include "reports/timeattendance.h"
#include "tests/localdb/fixture.h"
#include "tests/support/fixedclock.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"

using namespace reports;

namespace {

const QDate Today(2026, 3, 5);  // a Thursday
// The fields run day, month, year; TimeRecord likewise starts at the smallest unit, so
// TimeRecord{0, 0, 21} is 21:00.
const DateRecord TodayRec{5, 3, 2026};

// Settings and the trading day start are process-wide, so the constructor puts them in a known
// state before a test adds its own values.
struct Site : localdbtest::Db {
    localdbtest::FakeSources src;
    testsupport::FixedClock clock{QDateTime(Today, QTime(21, 0))};
    // Declared after clock because it holds a pointer to it: members are destroyed in reverse
    // order, so the scope ends before the clock does.
    platform::ScopedClock scoped{&clock};
    Site() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        data->InstallTillStoreLinks([] { return 3; });
        tillstore::SetTradingDayStart(6, 0);
        platform::SettingsStore::reset();
        db().exec("insert into Clerks (ID, Name, DOB) values (12, 'Sam', ?)", {QDateTime(QDate(1990, 1, 1), QTime())});
        db().exec("insert into JobCode (ID, Name) values (3, 'Bar')");
    }
    // This body runs before the Db base is destroyed, so the clerk database is unset while the
    // database still exists. The reset keeps one test's settings from reaching the next.
    ~Site() {
        tillstore::SetClerkDatabase(nullptr);
        platform::SettingsStore::reset();
    }
    void setting(const char* name, double v) {
        platform::SettingsStore::machine().writeDouble(QStringLiteral("Software\\Kelvo POS\\Corvix\\TimeAttendance"),
                                                       QLatin1String(name), v);
    }
    // Type 0 is a clock-in and 1 a clock-out. The stored description differs on purpose from the
    // JobCode name: the report is expected to show "Bar", not "stored".
    void clockRow(int type, const QDateTime& at, int location = 0) {
        db().exec("insert into tblClerkClockData (ClerkID, TillID, LocationID, Type, DateTime, JobTypeID, Rate, "
                  "JobDescription) values (12, 5, ?, ?, ?, 3, 10, 'stored')",
                  {location, type, at});
    }
    // Fills in by hand the state that the load steps read, so that a test can call them without
    // Execute. Settings are read here, so a test must call setting() before report().
    TTimeAttendanceReportThread report(uint8_t kind) {
        TTimeAttendanceReportThread t(12, std::nullopt, TimeRecord{0, 0, 21}, TodayRec, kind, 0);
        t.Now = CurrentEvent();
        t.Settings = TimeAttendanceSettings::Read();
        t.TradingDate = TodayRec;
        t.PeriodStart = Event{TimeRecord{0, 0, 6}, TodayRec};
        return t;
    }
};

} // namespace

TEST(TimeAttendanceReport, ClockInClockOutTextWithShiftCosts) {
    Site s;
    // The 11 hours from 09:00 to 20:00 at rate 10 cross both overtime limits: 8 x 10 = 80, then 2
    // x 15 = 30, then 1 x 20 = 20, which makes the 130.00 expected below.
    s.setting("OT_Hours", 8);
    s.setting("OT_Rate", 1.5);
    s.setting("OT_Hours2", 10);
    s.setting("OT_Rate2", 2);
    s.clockRow(0, QDateTime(Today, QTime(9, 0)));
    s.clockRow(1, QDateTime(Today, QTime(20, 0)));
    s.clockRow(0, QDateTime(Today, QTime(5, 0)));      // before the period
    s.clockRow(0, QDateTime(Today, QTime(10, 0)), 2);  // another location
    TTimeAttendanceReportThread t = s.report(ClockInClockOut);
    TReportData data(0, true, false, t.PeriodStart, t.PeriodStart);
    data.Close(nullptr, nullptr);
    // Stays empty, so the expected text has no sales figures.
    THourlySalesData table;
    t.LoadPeriodClockEvents(0, data);
    data.SortClockTimes();
    const QString text = t.BuildText(data, table);
    const QString expected = QStringLiteral("--------- Clock In/Clock Out ----------\r\n") +
                             GeneratedLine(t.Now) + QStringLiteral("Period: 06:00-21:00 ") + DayMonth(TodayRec) +
                             QStringLiteral("\r\nLocation: All\r\nRequested by: Sam\r\n"
                                            "\r\nSam(#12)\r\n  09:00 - 20:00 OT Bar\r\n"
                                            "Total: 11.00 hrs, Cost $130.00\r\n"
                                            "\r\nTotal Cost: $130.00\r\n"
                                            "-------------- End Report --------------\r\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

TEST(TimeAttendanceReport, ClerksStillOnFromYesterdayStartAtTheTradingDayStart) {
    Site s;
    // 22:00 is before today's 06:00 trading day start, so the shift spans two trading days.
    const double yesterday22 = platform::toDateTimeValue(QDateTime(Today.addDays(-1), QTime(22, 0)));
    s.db().exec("update Clerks set ClockOnLocation = 1, LastClockOnLocation = 1, TALastClockOn = ?, LastJobCode = 3 "
                "where ID = 12",
                {yesterday22});
    TTimeAttendanceReportThread t = s.report(CurrentClockIn);
    TReportData data(0, true, false, t.PeriodStart, t.PeriodStart);
    data.Close(nullptr, nullptr);
    t.LoadClockedInClerks(0, data);
    const TClerkObject* c = data.FindClerk(12);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->ClockTimes.size(), 1u);
    // The shift is cut at 06:00, and the 8 hours from 22:00 until then move to
    // PreviousHoursWorked. That field counts in days, hence the factor 24.
    EXPECT_DOUBLE_EQ(c->ClockTimes[0].DateTime, platform::toDateTimeValue(QDateTime(Today, QTime(6, 0))));
    EXPECT_NEAR(c->ClockTimes[0].PreviousHoursWorked * 24, 8, 1e-9);
    EXPECT_EQ(c->ClockTimes[0].JobDescription, "Bar");
}

TEST(TimeAttendanceReport, EarlierHoursOfTheWeekFromSundayOn) {
    Site s;
    // The week runs from Sunday 1 March; Monday's 8 hours are earlier hours
    // of today's shift.
    s.clockRow(0, QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    s.clockRow(1, QDateTime(QDate(2026, 3, 2), QTime(17, 0)));
    s.clockRow(0, QDateTime(Today, QTime(9, 0)));  // today's shift is the report's
    TTimeAttendanceReportThread t = s.report(ClockInClockOut);
    // Two separate sets: data takes the report's own shifts, week the earlier ones, whose hours
    // are then added to the shifts in data.
    TReportData data(0, true, false, t.PeriodStart, t.PeriodStart), week(0, true, false, t.PeriodStart, t.PeriodStart);
    data.Close(nullptr, nullptr);
    week.Close(nullptr, nullptr);
    t.LoadPeriodClockEvents(0, data);
    const Event w = t.LoadEarlierWeekShifts(week);
    // The week's start is handed on to AddEarlierWeekHours, so a wrong day here would also change
    // which hours count as earlier.
    EXPECT_EQ(w.date.day, 1);
    week.SortClockTimes();
    t.AddEarlierWeekHours(data, week, w);
    ASSERT_NE(data.FindClerk(12), nullptr);
    EXPECT_NEAR(data.FindClerk(12)->ClockTimes.at(0).PreviousHoursWorked * 24, 8, 1e-9);
}

// The automatic check with a minor in breach shows the report's own text in
// the server's minor-alert window, once, even with no till to print on.
TEST(TimeAttendanceReport, AutomaticMinorBreachShowsTheReportInTheAlertWindow) {
    Site s;
    s.setting("M_Age1", 16);
    s.setting("M_Hours1", 20);
    s.setting("M_Start1", 0.9999);   // every clock-in today is before it
    // As fractions of a day, the allowed window runs from about 23:59:51 to 23:59:59, so both the
    // 20:59 clock-in and the 21:00 check fall outside it.
    s.setting("M_Finish1", 0.99999);
    // The clerk is 14, under the age limit of 16. The last clock-off at 19:00 is older than the
    // clock-on at 20:59, so the clerk is still on, and one minute of work leaves only the allowed
    // times to be breached.
    s.db().exec("update Clerks set DOB = ?, ClockOnLocation = 1, LastClockOnLocation = 1, TALastClockOn = ?, "
                "TALastClockOff = ? where ID = 12",
                {QDateTime(Today.addYears(-14), QTime(0, 0)),
                 platform::toDateTimeValue(QDateTime(Today, QTime(20, 59))),
                 platform::toDateTimeValue(QDateTime(Today, QTime(19, 0)))});
    QStringList shown;
    MinorAlerts().showMinorError = [&](const QString& text) { shown << text; };
    // No clerk asks for this report: the id is -1, and the text says "Requested by: Auto".
    TTimeAttendanceReportThread t(-1, std::nullopt, TimeRecord{0, 0, 21}, TodayRec, AutomaticMinor, 0);
    t.Now = CurrentEvent();
    t.Settings = TimeAttendanceSettings::Read();
    t.TradingDate = TodayRec;
    t.PeriodStart = Event{TimeRecord{0, 0, 6}, TodayRec};
    // Never set, so Execute runs to its end on this thread and the results can be read as soon as
    // it returns.
    const std::atomic<bool> stop{false};
    t.Execute(stop);
    // The hook refers to the local list and outlives this test, so it is cleared before the first
    // ASSERT that could return early.
    MinorAlerts().showMinorError = nullptr;
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], t.MinorAlertText);
    EXPECT_TRUE(shown[0].startsWith("----------- Automatic Minor ------------\r\n" + GeneratedLine(t.Now)))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("Requested by: Auto\r\n\r\n************* MINOR ALERT **************\r\nSam(#12)\r\n"
                                  "    is clocked in outside allowed times\r\n\r\n"
                                  "********* CLOCKOUT IMMEDIATELY *********\r\n"))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith("-------------- End Report --------------\r\n")) << shown[0].toStdString();
}
