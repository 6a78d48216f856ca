/*
 * Checks how dates turn into file names, when a trading day begins, and how audit journals,
 * eight-byte sale records and sale sequence errors are written and read. Much of this depends on
 * process-wide state: bytes of the shared settings block, the trading-day start, the short-name
 * switch and two lookup callbacks. The fixture puts that state back after each test, so a test can
 * change it freely. Audit journals go through one set of handles that is opened, positioned,
 * written and closed, with -1 marking a slot that is not open.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>

#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/storefixtures.h"
#include "tillstore/datedfiles.h"
#include "tillstore/systemsettings.h"

using namespace tillstore;

namespace {

// Settings bytes and process-wide switches put back after each test.
class DatedFilesTest : public ::testing::Test {
protected:
    // Saves the three bytes before changing two of them, so a test starts with day-first names
    // (byte 500) and SQL mode off (byte 1874).
    void SetUp() override {
        // The order of this list is the order TearDown reads saved_ in: index 0 is byte 497, 1 is
        // 500 and 2 is 1874.
        for (size_t off : {497, 500, 1874}) saved_.push_back(SystemSettings().view().u8(off));
        auto v = SystemSettings().view();
        v.setU8(500, 0);
        v.setU8(1874, 0);
    }
    // Also clears the callbacks. One test installs a lambda that refers to its own local
    // variables, and calling it after that test has ended would read destroyed objects.
    void TearDown() override {
        auto v = SystemSettings().view();
        v.setU8(497, saved_[0]);
        v.setU8(500, saved_[1]);
        v.setU8(1874, saved_[2]);
        SetTradingDayStart(0, 0);
        SetShortAuditJournalNames(false);
        setAuditJournalDefinitions(nullptr);
        setSystemOptionLookup(nullptr);
    }
    void yearFirst(bool on) { SystemSettings().view().setU8(500, on ? 1 : 0); }
    testsupport::TempProgramFolder folder;
    std::vector<uint8_t> saved_;
};

// Dates are given as day, month, year.
const DateRecord kMarch5{5, 3, 2024};
// Times run from the smallest unit up: seconds, minutes, hours. Noon therefore has its 12 last.
const TimeRecord kNoon{0, 0, 12};

} // namespace

TEST_F(DatedFilesTest, NamesInBothOrders) {
    struct Case { bool yearFirst; QString dated, shortName; };
    for (const Case& c : {Case{false, "05032024.ajl", "050324T1.ajl"}, Case{true, "20240305.ajl", "240305T1.ajl"}}) {
        yearFirst(c.yearFirst);
        EXPECT_EQ(FormatDatedFileName(kMarch5, "ajl"), c.dated);
        // No trading-day start is set here, so noon stays on its own date and the name equals the
        // plain one.
        EXPECT_EQ(FormatDatedFileNameWithRollover(kNoon, kMarch5, "ajl"), c.dated);
        // The short name takes a two-digit year and the first two characters of the tag: "T1xx"
        // becomes "T1".
        EXPECT_EQ(FormatShortDatedFileName(kNoon, kMarch5, "T1xx", "ajl"), c.shortName);
    }
    yearFirst(false);
    EXPECT_EQ(FormatDailySalesFileName(kMarch5), QString("05032024.sls"));
    // The extension has a minimum width of three and is never cut.
    EXPECT_EQ(FormatDatedFileName(kMarch5, "audit"), QString("05032024.audit"));
    // An extension that is too short is filled with blanks on the left, so "ab" becomes " ab".
    EXPECT_EQ(FormatDatedFileName(kMarch5, "ab"), QString("05032024. ab"));
    EXPECT_EQ(FormatTillSalesFileName(42), QString("42.sls"));
}

// Each number is zero-padded to its width (day and month two, year four, the
// short year two) and a wider one is kept whole, in both orders.
TEST_F(DatedFilesTest, NumbersOfEveryWidth) {
    // Holds the name expected in each order, so that one table serves both passes of the loop
    // below.
    struct Case { DateRecord date; const char* tag; const char* extension; const char* dayFirst; const char* yearFirst; };
    const Case dated[] = {
        {{0, 12, 5}, "", "ajl", "00120005.ajl", "00051200.ajl"},
        {{31, 1, 65535}, "", "sls", "310165535.sls", "655350131.sls"},
        {{100, 7, 2024}, "", "x", "100072024.  x", "202407100.  x"},
        {{9, 10, 999}, "", "", "09100999.   ", "09991009.   "},
        {{1, 2, 10000}, "", "toolong", "010210000.toolong", "100000201.toolong"},
    };
    // The short year is the remainder after division by 100: 65535 gives 35, 2007 gives 07 and 1
    // gives 01. A tag is cut to two characters but not filled up, so "T" stays a single character.
    const Case shortNames[] = {
        {{9, 1, 2000}, "T", "", "090100T.   ", "000109T.   "},
        {{15, 11, 65535}, "", "ajl", "151135.ajl", "351115.ajl"},
        {{5, 3, 2007}, "Till", "ajl", "050307Ti.ajl", "070305Ti.ajl"},
        {{123, 456, 1}, "T1", "a", "12345601T1.  a", "01456123T1.  a"},
    };
    for (bool first : {false, true}) {
        yearFirst(first);
        for (const Case& c : dated) {
            const QString expect = QString::fromLatin1(first ? c.yearFirst : c.dayFirst);
            EXPECT_EQ(FormatDatedFileName(c.date, QString::fromLatin1(c.extension)), expect);
            EXPECT_EQ(FormatDatedFileNameWithRollover(kNoon, c.date, QString::fromLatin1(c.extension)), expect);
        }
        for (const Case& c : shortNames)
            EXPECT_EQ(FormatShortDatedFileName(kNoon, c.date, QString::fromLatin1(c.tag), QString::fromLatin1(c.extension)),
                      QString::fromLatin1(first ? c.yearFirst : c.dayFirst));
    }
}

TEST_F(DatedFilesTest, TradingDayStartMovesEarlyTimesToThePreviousDay) {
    // With the day starting at 06:30, 06:29 on 1 March 2024 still belongs to 29 February, while
    // 06:30 itself already counts as 1 March.
    SetTradingDayStart(6, 30);
    struct Case { DateRecord date; TimeRecord time; DateRecord expect; };
    const Case cases[] = {
        {{1, 3, 2024}, {0, 29, 6}, {29, 2, 2024}},  // leap year
        {{1, 3, 2023}, {0, 0, 0}, {28, 2, 2023}},
        {{1, 1, 2024}, {59, 59, 5}, {31, 12, 2023}},
        {{15, 7, 2024}, {0, 30, 6}, {15, 7, 2024}},  // at the start: same day
        {{15, 7, 2024}, {0, 0, 7}, {15, 7, 2024}},
    };
    for (const Case& c : cases) {
        // The date is changed in place, so the call works on a copy and the table stays as it is.
        DateRecord d = c.date;
        ApplyTradingDayStart(c.time, d);
        EXPECT_EQ(d.day, c.expect.day);
        EXPECT_EQ(d.month, c.expect.month);
        EXPECT_EQ(d.year, c.expect.year);
    }
}

TEST_F(DatedFilesTest, DateOrderAgreesInBothModes) {
    auto v = SystemSettings().view();
    v.setU8(497, 1);  // day first
    EXPECT_FALSE(MonthFirstDates());
    v.setU8(497, 0);
    EXPECT_TRUE(MonthFirstDates());
    // Byte 497 still holds 0, which has just meant month first. The next check expects day first,
    // so in this mode the byte is no longer asked.
    v.setU8(1874, 1);
    EXPECT_FALSE(MonthFirstDates());  // no back office: day first
    // Answers option 129 alone, so month first can come out just when that is the option looked
    // up.
    setSystemOptionLookup([](int id) { return id == 129 ? QString("MMDDYY") : QString(); });
    EXPECT_TRUE(MonthFirstDates());
    setSystemOptionLookup([](int) { return QString("DDMMYY"); });
    EXPECT_FALSE(MonthFirstDates());
    setSystemOptionLookup([](int) { return QString(); });
    EXPECT_FALSE(MonthFirstDates()) << "no option 129: its default";
}

TEST_F(DatedFilesTest, AuditJournalSetGoesToProgramFolderAndDefinitionFolders) {
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    // The path names a file, but the journal is expected beside it under its own dated name. Just
    // the folder part is used.
    const QString otherPath = other.path() + "/journals/any.txt";
    ASSERT_TRUE(QDir().mkpath(other.path() + "/journals"));
    setAuditJournalDefinitions([&] {
        // The first number of a definition is its slot in the set: 2 and 3 fill set[2] and set[3].
        // No definition has number 1, so set[1] stays at -1.
        return std::vector<AuditJournalDefinition>{{2, "aj2", otherPath}, {3, "aj3", ""}, {0, "aj0", ""}};
    });
    SetTradingDayStart(6, 0);
    AuditJournalSet set = closedAuditJournals();
    // Before the trading-day start the main journal takes the day before; the
    // definition journals keep the date as given.
    ASSERT_TRUE(OpenAuditJournalsAt({0, 0, 5}, {1, 3, 2024}, set, "T1"));
    EXPECT_GE(set[0], 0);
    EXPECT_EQ(set[1], -1);
    EXPECT_GE(set[2], 0);
    EXPECT_GE(set[3], 0);
    // Goes to the end of the open files before writing; the closed slot does not make the call
    // fail.
    EXPECT_TRUE(SeekAuditJournals(set, 0, SEEK_END));
    EXPECT_TRUE(WriteAuditJournals(set, "line\n"));
    CloseAuditJournals(set);
    // Closing resets the handles to -1, which is why the same set can be opened again below.
    for (int h : set) EXPECT_EQ(h, -1);
    // A line feed is written as carriage return and line feed, so the 5 characters of "line\n"
    // become 6 bytes.
    EXPECT_EQ(folder.read("29022024.ajl"), QByteArray("line\r\n"));
    EXPECT_EQ(folder.read("01032024.aj3"), QByteArray("line\r\n"));
    EXPECT_TRUE(QFile::exists(other.path() + "/journals/01032024.aj2"));

    // Appends on the next open; the "/maud" switch gives the short main name.
    SetShortAuditJournalNames(true);
    // Noon is past the start at 06:00, so the main journal keeps 1 March this time. The definition
    // journals keep their long names even with the switch on.
    ASSERT_TRUE(OpenAuditJournalsAt({0, 0, 12}, {1, 3, 2024}, set, "T1"));
    EXPECT_TRUE(SeekAuditJournals(set, 0, SEEK_END));  // also where the files are not empty
    EXPECT_TRUE(WriteAuditJournals(set, "two\n"));
    CloseAuditJournals(set);
    EXPECT_EQ(folder.read("010324T1.ajl"), QByteArray("two\r\n"));
    EXPECT_EQ(folder.read("01032024.aj3"), QByteArray("line\r\ntwo\r\n"));
}

TEST_F(DatedFilesTest, JournalThatCannotOpenIsSkippedAndTheRestStillWritten) {
    setAuditJournalDefinitions([] {
        return std::vector<AuditJournalDefinition>{{1, "aj1", "/nonexistent-folder/x"}, {2, "aj2", ""}};
    });
    AuditJournalSet set = closedAuditJournals();
    // False means that at least one journal failed, not that none is open. The set still holds
    // handles afterwards and has to be closed.
    EXPECT_FALSE(OpenAuditJournals(kMarch5, set));
    EXPECT_EQ(set[1], -1);
    EXPECT_GE(set[2], 0);
    // The closed slot is passed over and does not turn the result into a failure.
    EXPECT_TRUE(WriteAuditJournals(set, "x"));
    // A second open of an exclusive journal fails while the set holds it.
    AuditJournalSet second = closedAuditJournals();
    EXPECT_FALSE(OpenAuditJournals(kMarch5, second));
    EXPECT_EQ(second[0], -1);
    // Closing a set that was opened in part must leave the handles of the first set alone.
    CloseAuditJournals(second);
    CloseAuditJournals(set);
    EXPECT_EQ(folder.read("05032024.aj2"), QByteArray("x"));
}

TEST_F(DatedFilesTest, EightByteRecordsAreReadInTensAndSaleStartsFound) {
    QByteArray data;
    // Builds 25 records whose first two bytes are their type. Record 13 gets the sale start type
    // and the others their own number, so the search below has exactly one place to find.
    for (int i = 0; i < 25; ++i) {
        QByteArray rec(8, char(i));
        platform::ByteView v(rec);
        v.setU16(0, i == 13 ? kSaleStartRecordType : uint16_t(i));
        data += rec;
    }
    // The file is 25 * 8 + 3 = 203 bytes long. The last 3 bytes must not be counted as a record.
    folder.write("sales.sls", data + QByteArray(3, 'x'));  // a partial record at the end
    platform::FileHandle h(platform::files().open(folder.file("sales.sls"), O_RDONLY, platform::ShareMode::DenyNone));
    ASSERT_TRUE(h.valid());

    EightByteBuffer buf;
    int count = 0, index = 0, seen = 0;
    ASSERT_TRUE(ReadEightByteRecords(buf, count, h.get()));
    EXPECT_EQ(count, 10);
    // The first read has already put record 0 in place, so it is counted before the first step.
    // The steps then refill the buffer as it runs out, in batches of 10, 10 and 5.
    do ++seen;
    while (NextEightByteRecord(buf, count, index, h.get()));
    EXPECT_EQ(seen, 25);
    // When the records run out, count and index are both back at 0.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(index, 0);

    // The search starts at record 1 and returns the byte offset of the match, 13 * 8 = 104.
    platform::files().seek(h.get(), 8, SEEK_SET);
    uint8_t rec[8];
    EXPECT_EQ(SeekEightByteRecordType(rec, h.get()), 13 * 8);
    // The file is left at the start of the record found and not behind it, so the next read gets
    // that record again.
    EXPECT_EQ(platform::files().seek(h.get(), 0, SEEK_CUR), 13 * 8);
    platform::files().seek(h.get(), 14 * 8, SEEK_SET);
    EXPECT_EQ(SeekEightByteRecordType(rec, h.get()), 0);  // none before the end
}

TEST_F(DatedFilesTest, SaleSequenceErrorGoesToEveryDayOfTheRange) {
    // The fixed time is needed twice: it is written into each record, and its date names the file
    // when the given date is impossible.
    storefixtures::FixedClock clock(QDateTime(QDate(2024, 5, 2), QTime(9, 8, 7)));
    platform::ScopedClock scoped(&clock);
    const uint16_t till = 7, last = 100, next = 103;
    const DateRecord from{30, 4, 2024}, to{2, 5, 2024};
    const TimeRecord at{5, 4, 3};
    LogSaleSequenceError(2, &till, &last, &next, &from, &to, &at, nullptr);

    // Numbers are two bytes, low byte first: type 2, till 7, last 100 and next 103, then both
    // dates, with 2024 as E8 07. The given time 5, 4, 3 follows, then the clock's 7, 8, 9 and four
    // zero bytes. That makes 8 + 6 + 6 + 6 + 6 + 4 = 36 bytes.
    const QByteArray expected("\x02\x00\x07\x00\x64\x00\x67\x00"
                              "\x1e\x00\x04\x00\xe8\x07"
                              "\x02\x00\x05\x00\xe8\x07"
                              "\x05\x00\x04\x00\x03\x00"
                              "\x07\x00\x08\x00\x09\x00"
                              "\x00\x00\x00\x00", 36);
    // The range includes both ends and crosses the end of April, and the three files get the same
    // record.
    for (const char* name : {"30042024.ser", "01052024.ser", "02052024.ser"}) EXPECT_EQ(folder.read(name), expected) << name;
    EXPECT_FALSE(folder.exists("03052024.ser"));

    // No second date: the first day only; records are appended.
    LogSaleSequenceError(1, &till, nullptr, nullptr, &from, nullptr, nullptr, nullptr);
    // A second record of 36 bytes makes 72. The file of the next day stays at 36, since no range
    // was given.
    EXPECT_EQ(folder.read("30042024.ser").size(), 72);
    EXPECT_EQ(folder.read("01052024.ser").size(), 36);
    // A second date before the first, or an impossible first date, writes one file.
    const DateRecord bad{31, 2, 2024};
    // The dates are passed in reverse, so the first one is 2 May and its file alone grows.
    LogSaleSequenceError(1, &till, nullptr, nullptr, &to, &from, nullptr, nullptr);
    EXPECT_EQ(folder.read("02052024.ser").size(), 72);
    LogSaleSequenceError(1, &till, nullptr, nullptr, &bad, nullptr, nullptr, nullptr);
    // 31 February does not exist, so the record goes to the file of the clock's date, 2 May. It is
    // the third one there: 3 * 36 = 108.
    EXPECT_EQ(folder.read("02052024.ser").size(), 108);  // today
}
