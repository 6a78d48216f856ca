/*
 * Checks clerk lookups, clocking on and off, the dated clerk clock file and the tips check after a
 * shift, against real tables and files in a fresh program folder. The functions under test take no
 * database argument: they reach it through the links that the Clerks fixture installs, so a Clerks
 * object must exist before they are called. Clocking writes to two tables, and the tests read both
 * back to see that they agree. The two tests that need only record stores install them by hand and
 * take them out again at the end.
 */
#include <gtest/gtest.h>

#include "localdb/localtablemaint.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "tests/localdb/fixture.h"
#include "tillstore/clerkclock.h"
#include "tillstore/datedfiles.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tests/support/fixedclock.h"

using namespace tillstore;
using localdbtest::record;

namespace {

using testsupport::FixedClock;

const QDate Today(2026, 3, 10);
// The same day as Today, given as day, month, year. The two must stay equal, because tests pass
// this one in and compare the result with values built from the other.
const DateRecord TodayRec{10, 3, 2026};

double dayTime(int h, int m) {
    return platform::toDateTimeValue(QDateTime(Today, QTime(h, m)));
}

// The Db base opens the database first, then the members are built in order. The clock stands
// before the scoped installer that holds its address, so it is also destroyed after it.
struct Clerks : localdbtest::Db {
    localdbtest::FakeSources src;
    FixedClock clock{QDateTime(Today, QTime(18, 0))};
    platform::ScopedClock scoped{&clock};
    Clerks() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        data->InstallTillStoreLinks([] { return 3; });
        // Clerk 4 starts clocked off: the last clock-off, 8:30, is later than the last clock-on,
        // 8:00, and no clock-on location is set. The apostrophe in the name makes the lookups cope
        // with a quote in the data.
        db().exec("insert into Clerks (ID, Name, DOB, TALastClockOn, TALastClockOff, DefaultJobType) values (?, ?, ?, ?, ?, ?)",
                  {4, "Ann O'Neil", QDateTime(QDate(1990, 2, 1), QTime(0, 0)), dayTime(8, 0), dayTime(8, 30), 0});
    }
    QStringList clerk(const QString& columns) {
        return texts("select " + columns + " from Clerks where ID = 4");
    }
};

// Sale records of the daily sales file.
QByteArray sale(uint16_t type, uint16_t value, int32_t amount) {
    // Each record is 8 bytes: type at 0, value at 2 and a signed 32-bit amount at 4.
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, type);
    v.setU16(2, value);
    v.setI32(4, amount);
    return r;
}
// A time record shares the 8-byte size but packs single bytes after its type: second, minute,
// hour, day, month and the year within its century, so 2026 is written as 26.
QByteArray stamp(int h, int m) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, 0xFFF5);
    v.setU8(2, 0);
    v.setU8(3, uint8_t(m));
    v.setU8(4, uint8_t(h));
    v.setU8(5, uint8_t(Today.day()));
    v.setU8(6, uint8_t(Today.month()));
    v.setU8(7, uint8_t(Today.year() % 100));
    return r;
}
// Builds one sale of five records, 40 bytes: an opening 0xFFF3 record, the time, the clerk number,
// a line worth 450 and the payment with its media number. The clerk number sits in a 16-bit field,
// hence the cast.
QByteArray saleOf(int32_t clerk, int h, uint16_t media, int32_t paid) {
    return sale(0xFFF3, 0, 0) + stamp(h, 0) + sale(0xFFF6, uint16_t(clerk), 0) + sale(5, 1, 450) +
           sale(0xFFF0, media, paid);
}

} // namespace

TEST(ClerkLookups, NamesAndExistence) {
    Clerks c;
    QDate dob;
    EXPECT_EQ(ClerkName(4, &dob), "Ann O'Neil");
    EXPECT_EQ(dob, QDate(1990, 2, 1));
    EXPECT_EQ(ClerkName(0), "Unknown");
    EXPECT_EQ(ClerkName(9), "Unknown");
    EXPECT_TRUE(ClerkExists(4));
    EXPECT_FALSE(ClerkExists(9));
    // Empties the collected log lines, so that the check below sees just those of the three
    // LogClerkName calls.
    platform::takeUnsunkActivity();
    EXPECT_TRUE(LogClerkName(4, true));
    EXPECT_FALSE(LogClerkName(9, true));
    // With false nothing is logged, and the result is false although clerk 4 exists.
    EXPECT_FALSE(LogClerkName(4, false));
    // The name is indented by four spaces and padded to 16 characters: 10 letters and 6 blanks for
    // the first line, 7 and 9 for the second.
    EXPECT_EQ(platform::takeUnsunkActivity(), (QStringList{"    Ann O'Neil      ", "    Unknown         "}));
    // The buffer is filled with x to show how far the write reaches: the name starts at byte 40,
    // byte 71 is cleared and byte 72 is left alone.
    QByteArray report(80, 'x');
    FillClerkName(4, reinterpret_cast<uint8_t*>(report.data()), size_t(report.size()));
    EXPECT_EQ(report.mid(40, 11), QByteArray("Ann O'Neil\0", 11));
    EXPECT_EQ(report[71], '\0');
    EXPECT_EQ(report[72], 'x');
    EXPECT_EQ(AreaName(12), "Area 12");
    // Without the table the query itself fails, and the lookup still answers with the name used
    // for a missing clerk.
    c.db().exec("drop table Clerks");
    EXPECT_EQ(ClerkName(4), "Unknown");
}

TEST(ClerkLookups, AreaNameFromTheAreaStore) {
    testsupport::TempProgramFolder folder;
    RecordStores::install(RecordStores::Create());
    QByteArray area = record(2776, 3);
    platform::ByteView(area).setTextZ(3, 17, "Terrace");
    ASSERT_TRUE(RecordStores::instance()->store(StoreKind::Area).PutRecord(3, area.constData()));
    EXPECT_EQ(AreaName(3), "Terrace");
    // The installed stores are program-wide, so they are removed before the folder goes and before
    // another test runs.
    RecordStores::install(nullptr);
}

// The first argument is 0 for on and 1 for off, and times are second, minute, hour. The trailing
// 4, 2, 7 are clerk, till and location, as the rows read at the end show.
TEST(ClerkClock, ClockOnAndOffRules) {
    Clerks c;
    EXPECT_EQ(RecordClerkClock(0, 0, {0, 0, 9}, TodayRec, 4, 2, 7), ClockDone);
    EXPECT_EQ(c.clerk("ClockOnLocation || '/' || LastClockOnLocation"), QStringList{"7/7"});
    EXPECT_DOUBLE_EQ(c.values("select TALastClockOn from Clerks").value(0).toDouble(), dayTime(9, 0));
    EXPECT_EQ(RecordClerkClock(0, 0, {0, 5, 9}, TodayRec, 4, 2, 7), ClockRejected);  // already on
    EXPECT_EQ(RecordClerkClock(1, 0, {0, 0, 8}, TodayRec, 4, 2, 7), ClockRejected);  // before the clock-on
    EXPECT_EQ(RecordClerkClock(1, 0, {0, 0, 17}, TodayRec, 4, 2, 7), ClockDone);
    // Clocking off sets the current location back to 0.
    EXPECT_EQ(c.clerk("ClockOnLocation"), QStringList{"0"});
    EXPECT_DOUBLE_EQ(c.values("select TALastClockOff from Clerks").value(0).toDouble(), dayTime(17, 0));
    EXPECT_EQ(RecordClerkClock(1, 0, {0, 0, 18}, TodayRec, 4, 2, 7), ClockRejected);  // already off
    EXPECT_EQ(RecordClerkClock(0, 0, {0, 0, 9}, TodayRec, 99, 2, 7), ClockUnknownClerk);
    // Six calls were made, but just the two accepted ones left a row. Rejected calls and the
    // unknown clerk must write nothing.
    EXPECT_EQ(c.texts("select ClerkID || '/' || TillID || '/' || LocationID || '/' || Type || '/' || DateTime "
                      "from tblClerkClockData order by ID"),
              (QStringList{"4/2/7/0/2026-03-10 09:00:00", "4/2/7/1/2026-03-10 17:00:00"}));
}

// Job 3 is scheduled for the day at midnight and the clerk's default is job 2. The schedule wins,
// so the rate is 15.5 and not 11, and both the clerk row and the clock row carry the same job and
// rate.
TEST(ClerkClock, ClockOnTakesTheScheduledJobAndItsRate) {
    Clerks c;
    c.db().exec("update Clerks set DefaultJobType = 2");
    c.db().exec("insert into JobScheduleData (ID, ClerkID, JobCodeID, DateTime) values (1, 4, 3, ?)", {QDateTime(Today, QTime(0, 0))});
    c.db().exec("insert into JobCodeData (ID, JobCodeID, ClerkID, Rate) values (1, 3, 4, 15.5), (2, 2, 4, 11)");
    ASSERT_EQ(RecordClerkClock(0, 0, {0, 0, 9}, TodayRec, 4, 1, 1), ClockDone);
    EXPECT_EQ(c.clerk("LastJobCode || '/' || TALastRate"), QStringList{"3/15.5"});
    EXPECT_EQ(c.texts("select JobTypeID || '/' || Rate from tblClerkClockData"), QStringList{"3/15.5"});
}

TEST(ClerkClock, AFailedClockRowUndoesTheClerkUpdate) {
    Clerks c;
    // A non-empty text from the hook makes the statement fail. Here the clerk update goes through
    // and the insert after it does not, so the update has to be rolled back.
    c.db().setFaultHook([](const QString& sql) { return sql.startsWith("insert into tblClerkClockData") ? QString("full") : QString(); });
    EXPECT_EQ(RecordClerkClock(0, 0, {0, 0, 9}, TodayRec, 4, 2, 7), ClockRejected);
    c.db().setFaultHook(nullptr);
    EXPECT_EQ(c.clerk("coalesce(ClockOnLocation, 0)"), QStringList{"0"});
    EXPECT_EQ(c.count("tblClerkClockData"), 0);
}

TEST(ClerkClock, ClerkFileRecords) {
    Clerks c;
    const QString name = FormatDatedFileName(TodayRec, "crs");
    EXPECT_FALSE(c.folder.exists(name));
    ASSERT_TRUE(AppendClerkClockRecord(0, {9, 8, 7}, TodayRec, 4));
    ASSERT_TRUE(AppendClerkClockRecord(1, {0, 0, 17}, TodayRec, 4));
    const QByteArray data = c.folder.read(name);
    // Two records of 20 bytes: the second call appends to the file that the first one created.
    ASSERT_EQ(data.size(), 40);
    // Numbers are stored low byte first. After the clerk and the type come second 9, minute 8,
    // hour 7, day 10, month 3 and the year, where ea 07 is 0x07EA, or 2026.
    EXPECT_EQ(data.left(20), QByteArray("\x04\x00\x00\x00\x00\x00\x09\x00\x08\x00\x07\x00\x0a\x00\x03\x00\xea\x07\x00\x00", 20));
    // Byte 24 is offset 4 of the second record, its type: 1 for clocking off.
    EXPECT_EQ(data[24], '\x01');
}

TEST(ShiftTips, SalesOfTheClerkInTheShift) {
    Clerks c;
    AppendClerkClockRecord(0, {0, 0, 9}, TodayRec, 4);
    AppendClerkClockRecord(1, {0, 0, 17}, TodayRec, 4);
    const QString sales = FormatDailySalesFileName(TodayRec);
    struct Case { const char* what; QByteArray file; int want; };
    // The shift runs from 9:00 to 17:00, so the sale at 8:00 does not count. Media 65490 lies
    // among the numbers kept for taxes. In the raw block case the 16 is the byte length of the two
    // records that follow it.
    const Case cases[] = {
        {"cash sale of the clerk", saleOf(5, 10, 2, 450) + saleOf(4, 11, 1, 450), 1},
        {"only other clerks", saleOf(5, 10, 1, 450) + saleOf(6, 12, 1, 450), 0},
        {"clerk's sale outside the shift", saleOf(4, 8, 1, 450), 0},
        {"account charge only", saleOf(4, 11, 0xFFFF, 450) , 0},
        {"tax media only", saleOf(4, 11, 65490, 450), 0},
        {"raw block skipped", sale(0xFFF3, 0, 0) + stamp(11, 0) + sale(0xFFF6, 4, 0) + sale(0xFFF9, 0, 16) +
                                  sale(0xFFF0, 1, 5) + sale(0xFFF0, 1, 5) + sale(10, 1, -100),
         1},
        {"no sales file", QByteArray(), 0},
    };
    for (const Case& k : cases) {
        // An empty file stands for no file at all; the one written by the case before must be
        // removed or it would be read again.
        if (k.file.isEmpty())
            QFile::remove(c.folder.file(sales));
        else
            c.folder.write(sales, k.file);
        EXPECT_EQ(ClerkShiftNeedsTips(4), k.want) << k.what;
    }
}

TEST(ClerkLookups, AMissingClerkTypeGrantsNothing) {
    testsupport::TempProgramFolder folder;
    RecordStores::install(RecordStores::Create());
    QByteArray type = record(188, 2);
    // The rights are the 50 bytes from offset 136 of the record, so this byte comes back as
    // rights[5].
    type[136 + 5] = 1;
    ASSERT_TRUE(RecordStores::instance()->store(StoreKind::ClerkType).PutRecord(2, type.constData()));
    uint8_t rights[50];
    ASSERT_TRUE(ClerkTypeRights(2, rights));
    EXPECT_EQ(rights[5], 1);
    EXPECT_EQ(rights[4], 0);
    platform::takeUnsunkActivity();
    EXPECT_FALSE(ClerkTypeRights(9, rights));
    // A missing type fills all 50 bytes with 1. Together with the log line this shows that 1
    // withholds a right and 0 grants it, so clearing the buffer instead would open everything.
    for (uint8_t r : rights) EXPECT_EQ(r, 1);
    EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{"Clerk type 9 not found, no access rights given"});
    RecordStores::install(nullptr);
}
