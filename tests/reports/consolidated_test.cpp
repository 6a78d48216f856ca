/*
 * Builds clerk clock files and daily sales files record by record, runs a report request over them
 * under a fixed clock, and checks both the collected figures and the finished text. Small helpers
 * make single records, which a test joins into one day's file. A Report object prepares the
 * database and the folder; the request then gives the period start, Collect fills a TReportData
 * and Compose turns that into text, so Collect has to run first. Clock, file names and record
 * stamps all hang on one fixed day, with offsets for the days before it.
 */
#include <gtest/gtest.h>

#include "localdb/localtablemaint.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "reports/consolidated.h"
#include "reports/reporttext.h"
#include "tests/localdb/fixture.h"
#include "tests/support/fixedclock.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"

using namespace reports;

namespace {

// TodayRec holds the same day in the record form and has to be changed together with this date.
const QDate Today(2026, 3, 5);
const DateRecord TodayRec{5, 3, 2026};

// QDate does the month arithmetic: an offset of -5 gives 28 February, where subtracting from the
// day field would give 0.
DateRecord day(int offset) {
    const QDate d = Today.addDays(offset);
    return {uint16_t(d.day()), uint16_t(d.month()), uint16_t(d.year())};
}

// General sales record: code in bytes 0-1, sub in bytes 2-3, signed value in bytes 4-7. The view
// writes into r itself, so r must keep its size while the view is in use.
QByteArray rec(uint16_t code, uint16_t sub, int32_t value) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, code);
    v.setU16(2, sub);
    v.setI32(4, value);
    return r;
}
// Uses single bytes instead of the sub and value fields: minute in 3, hour in 4, day in 5, month
// in 6, two-digit year in 7. 09:30 on the fixed day is stored as 30, 9, 5, 3, 26; byte 2 stays
// zero.
QByteArray stamp(int h, int m, int offset = 0) {
    const QDate d = Today.addDays(offset);
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, 0xFFF5);
    v.setU8(3, uint8_t(m));
    v.setU8(4, uint8_t(h));
    v.setU8(5, uint8_t(d.day()));
    v.setU8(6, uint8_t(d.month()));
    v.setU8(7, uint8_t(d.year() % 100));
    return r;
}
// The area sits in the upper half of the value, so area 1 is stored as 65536. Shifting as unsigned
// keeps an area of 32768 or more from overflowing a signed integer.
QByteArray start(uint16_t area = 1) { return rec(0xFFF3, 0, int32_t(uint32_t(area) << 16)); }
QByteArray clerk(uint16_t c) { return rec(0xFFF6, c, 0); }
QByteArray item(int32_t cents) { return rec(17, 1, cents); }
QByteArray tender(uint16_t media, int32_t cents) { return rec(0xFFF0, media, cents); }

// TimeRecord runs from seconds to hours, hence m before h. The store's own encoder makes the
// bytes, so this layout is not spelled out here as the sales records are.
QByteArray clerkEvent(uint32_t clerk, uint8_t kind, int h, int m, int offset = 0) {
    return tillstore::clerkfile::Encode(kind, TimeRecord{0, uint16_t(m), uint16_t(h)}, day(offset), int32_t(clerk));
}

// Member order matters: scoped takes the address of clock, so clock must be declared first and is
// destroyed last. The clock stands at 18:00, the same time request() passes on.
struct Report : localdbtest::Db {
    localdbtest::FakeSources src;
    testsupport::FixedClock clock{QDateTime(Today, QTime(18, 0))};
    platform::ScopedClock scoped{&clock};
    Report() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        data->InstallTillStoreLinks([] { return 3; });
        // The day start is kept outside this object, so each Report sets it anew instead of
        // relying on an earlier test.
        tillstore::SetTradingDayStart(6, 0);
    }
    // A destructor body runs before the members and the base go, so the clerk database is detached
    // while the fixture's database still exists.
    ~Report() { tillstore::SetClerkDatabase(nullptr); }
    // The offset picks only the file name; the caller must give the records inside the same
    // offset.
    void clerkFile(int offset, const QByteArray& bytes) {
        folder.write(tillstore::ClerkClockFileName(day(offset)), bytes);
    }
    void salesFile(int offset, const QByteArray& bytes) {
        folder.write(tillstore::FormatDailySalesFileName(day(offset)), bytes);
    }
    static TConsolidatedReportsThread request(uint8_t kind, uint32_t number, uint8_t dayStartToday,
                                              uint8_t previousShift) {
        return TConsolidatedReportsThread(12, std::nullopt, TimeRecord{0, 0, 18}, TodayRec, dayStartToday,
                                          previousShift, kind, number);
    }
};

const TClerkObject* clerkOf(TReportData& d, uint32_t c) { return d.FindClerk(c); }

} // namespace

// The limit is inclusive on both sides: 11:57:00 and 12:03:00 are exactly 180 seconds away and
// pass, one second more fails. The last case has the right time on the wrong date.
TEST(ConsolidatedRequest, FreshOnlyTodayAndWithinThreeMinutes) {
    testsupport::FixedClock clock(QDateTime(Today, QTime(12, 0, 0)));
    platform::ScopedClock scoped(&clock);
    struct Case { DateRecord date; TimeRecord time; bool fresh; };
    for (const Case& c : {Case{TodayRec, {0, 57, 11}, true}, Case{TodayRec, {0, 3, 12}, true},
                          Case{TodayRec, {59, 56, 11}, false}, Case{TodayRec, {1, 3, 12}, false},
                          Case{day(-1), {0, 0, 12}, false}}) {
        TConsolidatedReportsThread t(1, std::nullopt, c.time, c.date, 1, 1, 1, 12);
        EXPECT_EQ(t.Fresh(), c.fresh) << c.time.hour << ":" << c.time.minute << ":" << c.time.second;
    }
}

TEST(ConsolidatedWalk, PreviousShiftReadsTheClerkFilesBackToThePeriodStart) {
    Report r;
    // Day start yesterday, previous shift: the period starts two days ago.
    r.clerkFile(-2, clerkEvent(12, 0, 7, 0, -2));
    r.clerkFile(-1, clerkEvent(12, 0, 15, 0, -1));
    r.clerkFile(-3, clerkEvent(12, 0, 9, 0, -3));  // before the period: not read
    r.clerkFile(0, clerkEvent(12, 0, 6, 0) + QByteArray(7, '\x01'));  // a partial record after the whole one
    TConsolidatedReportsThread t = Report::request(MediaByClerk, 12, 0, 1);
    // The second and third arguments repeat the request's two period flags. The data object is
    // built separately, so the two must be kept in step by hand.
    TReportData data(12, false, true, t.PeriodStart(), t.PeriodStart());
    t.Collect(data);
    const TClerkObject* c = clerkOf(data, 12);
    ASSERT_NE(c, nullptr);
    // Today's 06:00 is the newest event and yesterday's 15:00 the one before it; the 7 trailing
    // bytes must not turn up as an event.
    EXPECT_EQ(c->LastEvent.date.day, 5);
    EXPECT_EQ(c->LastEvent.time.hour, 6);
    EXPECT_EQ(c->PreviousEvent.date.day, 4);
    EXPECT_EQ(c->PreviousEvent.time.hour, 15);
}

TEST(ConsolidatedWalk, SalesOfTheClerkInsideTheWindowCount) {
    Report r;
    // Clerk 12's two events set the window from 07:00 to 15:00. Clerk 7 has an event too but gets
    // no object, as the request names clerk 12.
    r.clerkFile(0, clerkEvent(12, 0, 7, 0) + clerkEvent(12, 0, 15, 0) + clerkEvent(7, 0, 8, 0));
    // The data block's length of 16 covers two 8-byte records, which is why exactly two items of
    // 99 follow it. The 12:00 block stands after the 15:00 one, so the walk must read on past a
    // stamp outside the window.
    r.salesFile(0,
                // item 10.00 tendered 20.00: total -10.00 at the next start
                start() + stamp(9, 0) + clerk(12) + item(1000) + tender(1, 2000) +
                // another clerk's sale is passed over, its second clerk record too
                start() + stamp(9, 30) + clerk(7) + clerk(12) + item(500) + tender(3, 500) +
                // a data block hides what looks like items
                start() + stamp(10, 0) + clerk(12) + rec(0xFFF9, 0, 16) + item(99) + item(99) + item(700) +
                tender(100, 300) + tender(65490, 200) + tender(65500, 50) + tender(3, 500) +
                // an account sale: change goes to media -1
                start() + stamp(11, 0) + clerk(12) + item(400) + tender(65535, 0) + tender(3, 900) +
                // the window end (15:00) itself is outside
                start() + stamp(15, 0) + clerk(12) + item(100) + tender(1, 100) +
                // a clock record of clerk 12 inside the window; one of clerk 7 is not taken
                start() + stamp(12, 0) + rec(0xFFF1, 65529, 60013) + rec(0xFFF1, 65530, 7));
    TConsolidatedReportsThread t = Report::request(MediaByClerk, 12, 1, 1);
    TReportData data(12, true, true, t.PeriodStart(), t.PeriodStart());
    t.Collect(data);
    const TClerkObject* c = clerkOf(data, 12);
    ASSERT_NE(c, nullptr);
    std::map<int32_t, std::pair<int, double>> media;
    for (const TMediaData& m : c->Media) media[m.MediaID] = {m.Count, m.Total};
    // Two entries: 2000 tendered and -1000 change, together 1000. Counting the 15:00 sale would
    // make it three entries and 1100.
    EXPECT_EQ(media[1], (std::pair<int, double>{2, 1000}));
    EXPECT_EQ(media[100], (std::pair<int, double>{1, 300}));
    EXPECT_EQ(media[3], (std::pair<int, double>{1, 500}));
    // Absence is tested with count(), because media[65490] would insert a zero entry.
    EXPECT_FALSE(media.count(65490));
    EXPECT_FALSE(media.count(65500));
    // 4.00 sold, 0 on the account: the -4.00 is change, not an account charge
    EXPECT_FALSE(media.count(-1));
    EXPECT_EQ(c->ClockTimes.size(), 1u);
    EXPECT_EQ(clerkOf(data, 7), nullptr);
}

TEST(ConsolidatedText, MediaByClerkLayout) {
    Report r;
    r.clerkFile(0, clerkEvent(12, 0, 7, 0) + clerkEvent(12, 0, 15, 0));
    r.salesFile(0, start() + stamp(9, 0) + clerk(12) + item(12345) + tender(1, 12345) + start() + stamp(9, 5) +
                       clerk(12) + item(5000) + tender(3, 5000));
    TConsolidatedReportsThread t = Report::request(MediaByClerk, 12, 1, 1);
    TReportData data(12, true, true, t.PeriodStart(), t.PeriodStart());
    t.Collect(data);
    const QString text = t.Compose(data);
    // The generated line carries the request's 18:00, while the period runs between the two clerk
    // events. The test stores no names, hence Unknown for requester, clerk and media. The total is
    // 12345 + 5000 = 17345.
    const QString expected =
        QStringLiteral("*********** Media by Clerk *************\r\n"
                       "Type:  Previous shift\r\n      (Default day start = Today)\r\n") +
        GeneratedLine(Event{{0, 0, 18}, TodayRec}) + PeriodLine(Event{{0, 0, 7}, TodayRec}, Event{{0, 0, 15}, TodayRec}) +
        QStringLiteral("Requested by: Unknown\r\n\r\nClerk: Unknown\r\n\r\nSales:\r\n") +
        QStringLiteral("   1x Unknown         ") + Field(Amount(12345), -11) + QStringLiteral("\r\n") +
        QStringLiteral("   1x Unknown         ") + Field(Amount(5000), -11) + QStringLiteral("\r\n") +
        QStringLiteral("Total                 ") + Field(Amount(17345), -11) + QStringLiteral("\r\n\r\n") +
        QString(40, QLatin1Char('*')) + QStringLiteral("\r\n");
    // As std::string, googletest can print both texts and show the lines that differ.
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

TEST(ConsolidatedText, HoursLinesAcrossMidnightAndUnmatchedClockIns) {
    Report r;
    r.clerkFile(-1, clerkEvent(12, 0, 20, 0, -1));
    r.salesFile(-1, start() + stamp(22, 0, -1) + rec(0xFFF1, 65529, 12));
    // In the clock records sub 65529 starts a stretch of work and 65530 ends it; 65487 at 17:00
    // ends one as well.
    r.salesFile(0, start() + stamp(6, 15) + rec(0xFFF1, 65530, 12) + start() + stamp(8, 0) + rec(0xFFF1, 65529, 12) +
                       start() + stamp(9, 0) + rec(0xFFF1, 65529, 12) + start() + stamp(17, 0) +
                       rec(0xFFF1, 65487, 12));
    TConsolidatedReportsThread t = Report::request(HoursByClerk, 12, 0, 0);
    TReportData data(12, false, false, t.PeriodStart(), t.PeriodStart());
    t.Collect(data);
    const QString text = t.Compose(data);
    // 22:00 to 06:15 is 8.25 hours and 09:00 to 17:00 is 8, giving 16.25. The 08:00 clock-in is
    // followed by another clock-in, so its end is Unknown and it adds nothing. The date prefix
    // marks the stretch that began the day before.
    EXPECT_TRUE(text.contains(QStringLiteral("Hours worked:\r\n  (04/03)22:00 - 06:15\r\n"
                                             "         08:00 - Unknown\r\n         09:00 - 17:00\r\n"
                                             "Total: 16.25 hrs\r\n\r\n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Grand Total")));
    EXPECT_FALSE(text.contains(QStringLiteral("Sales:")));
}

TEST(ConsolidatedText, ClockOutDeclaredFiguresFromTakingsAndTips) {
    Report r;
    r.clerkFile(0, clerkEvent(12, 0, 7, 0) + clerkEvent(12, 0, 15, 0));
    r.salesFile(0, start() + stamp(9, 0) + clerk(12) + item(10000) + tender(1, 10000));
    r.db().exec("insert into tblTakings (DateTime, ClerkID, Takings) values (?, 12, 9500)",
                {QDateTime(Today, QTime(14, 0))});
    r.db().exec("insert into tblTakings (DateTime, ClerkID, Takings) values (?, 12, 777)",
                {QDateTime(Today, QTime(16, 0))});  // after the window
    r.db().exec("insert into tblTips (DateTime, ClerkID, TipAmount, TipType) values (?, 12, 150, 1)",
                {QDateTime(Today, QTime(10, 0))});
    // A tip at exactly 15:00 counts, unlike a sale with that stamp. TipType 1 goes to the declared
    // line, 0 to the other tips.
    r.db().exec("insert into tblTips (DateTime, ClerkID, TipAmount, TipType) values (?, 12, 350, 0)",
                {QDateTime(Today, QTime(15, 0))});  // the window end is included
    TConsolidatedReportsThread t = Report::request(ClockOutDeclared, 12, 0, 1);
    // Replaces the 0 given to request(), and must come before PeriodStart() is called so that the
    // period is today's.
    t.DayStartToday = 1;
    TReportData data(12, true, true, t.PeriodStart(), t.PeriodStart());
    t.Collect(data);
    const QString text = t.Compose(data);
    // Variance is declared less sold, 9500 - 10000 = -500, and its percentage is printed without
    // the sign: 500 of 10000 is 5.00%. Tips are 150 + 350 = 500, again 5.00% of 10000.
    const QString expected = QStringLiteral("      Cash sales:     ") + Field(Amount(10000), -11) +
                             QStringLiteral("\r\n      Cash declared:  ") + Field(Amount(9500), -11) +
                             QStringLiteral("\r\n             VARIANCE ") + Field(Amount(-500), -11) +
                             QStringLiteral("\r\n           PERCENTAGE        5.00%\r\n\r\n") +
                             QStringLiteral("      Tips declared:  ") + Field(Amount(150), -11) +
                             QStringLiteral("\r\n      Other tips:     ") + Field(Amount(350), -11) +
                             QStringLiteral("\r\n           TIPS TOTAL ") + Field(Amount(500), -11) +
                             QStringLiteral("\r\n           PERCENTAGE        5.00%\r\n");
    EXPECT_TRUE(text.contains(expected)) << text.toStdString();
    EXPECT_TRUE(text.startsWith(QStringLiteral("*************** Clock Out***************\r\n")));
}
