// Row loading and saving of the kinds kept in local tables, and the plain
// files of record kinds (trading date, levies), and the ECM password setting.

#include <map>
#include <sys/stat.h>
#include <set>
#include <stdexcept>
#include <gtest/gtest.h>
#include <QFile>

#include "platform/datetime.h"
#include "recordimage.h"
#include "tests/support/tempfolder.h"
#include "tillstore/datedfiles.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/programvalues.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/workrecords.h"

using namespace tillstore;

namespace {

const QDate Today(2024, 3, 15);

// The current row of a table: columns that are missing make the step throw,
// as the table layer does; every call is recorded.
class RowOf : public RowDataset {
public:
    explicit RowOf(std::map<QString, QVariant> row) : row(std::move(row)) {}
    void open() override { log += "open;"; }
    QVariant value(const QString& c) const override {
        auto it = row.find(c);
        if (it == row.end()) throw std::runtime_error("no such column");
        return it->second;
    }
    void edit() override { log += "edit;"; }
    void setValue(const QString& c, const QVariant& v) override {
        if (c == failOn) throw std::runtime_error("write refused");
        written[c] = v;
    }
    void post() override { log += "post;"; }
    void cancel() override { log += "cancel;"; }

    std::map<QString, QVariant> row;
    std::map<QString, QVariant> written;
    QString failOn;
    std::string log;
};

class RowsTest : public ::testing::Test {
protected:
    recordimage::FixedClock fixed{QDateTime(Today, QTime(9, 0))};
    platform::ScopedClock clock{&fixed};
};

TEST_F(RowsTest, ClerkLoadsTodayForAZeroBirthDateAndNoFilePositionsForNulls) {
    RowOf ds({{"ID", 12}, {"Name", "A very long clerk name"}, {"Address", "1 Road"}, {"PhoneH", "1"}, {"PhoneW", "2"},
              {"Type", 3}, {"Password", 4321}, {"Mode", 1}, {"ClockOnLocation", 2}, {"TALastClockOn", 45000.5},
              {"TALastClockOff", 45000.75}, {"DefaultJobType", 4}, {"DOB", 0.0},
              {"TAClockOnFilePos", QVariant()}, {"TAClockOffFilePos", 88}});
    Record<ClerkStruct> c;
    c.Clear();
    c.LoadFromTable(ds);
    EXPECT_EQ(c.ID(), 12);
    EXPECT_EQ(c.Name(), QStringLiteral("A very long cler"));
    EXPECT_EQ(c.Password(), 4321u);
    EXPECT_EQ(c.DOB(), platform::toDateValue(Today));
    EXPECT_EQ(c.TAClockOnFilePos(), -1);
    EXPECT_EQ(c.TAClockOffFilePos(), 88);
}

TEST_F(RowsTest, AFailedLoadKeepsWhatWasReadSoFar) {
    RowOf ds({{"ID", 5}, {"Name", "Ann"}});  // Address missing
    Record<ClerkStruct> c;
    c.Clear();
    c.LoadFromTable(ds);
    EXPECT_EQ(c.ID(), 5);
    EXPECT_EQ(c.Name(), QStringLiteral("Ann"));
    EXPECT_EQ(c.Address(), QStringLiteral("None"));
}

TEST_F(RowsTest, ClerkSaveWritesTheEditableColumnsOnly) {
    RowOf ds({});
    Record<ClerkStruct> c;
    c.Clear();
    c.setID(3);
    c.SaveToTable(ds);
    EXPECT_EQ(ds.log, "open;edit;post;");
    std::set<QString> cols;
    for (auto& [k, v] : ds.written) cols.insert(k);
    EXPECT_EQ(cols, (std::set<QString>{"ID", "Name", "Address", "PhoneH", "PhoneW", "Type", "Password", "Mode",
                                       "DefaultJobType", "DOB"}));
}

TEST_F(RowsTest, AFailedSaveCancelsTheEditAndPassesTheErrorOn) {
    RowOf ds({});
    ds.failOn = QStringLiteral("Name");
    Record<FamilyStruct> f;
    f.Construct();
    EXPECT_THROW(f.SaveToTable(ds), std::runtime_error);
    EXPECT_EQ(ds.log, "open;edit;cancel;");
}

TEST_F(RowsTest, JobScheduleSavesTheDayAtMidnight) {
    RowOf load({{"ID", 2}, {"ClerkID", 9}, {"Name", "Late"}, {"DateTime", platform::toDateValue(Today) + 14.5 / 24},
                {"JobCodeID", 4}});
    Record<JobScheduleStruct> s;
    s.Clear();
    s.LoadFromTable(load);
    EXPECT_EQ(s.day(), platform::toGridDay(Today));
    RowOf save({});
    s.SaveToTable(save);
    EXPECT_EQ(save.written["DateTime"].toDouble(), platform::toDateValue(Today));
}

TEST_F(RowsTest, FamilyNamesAreCutToThirtyTwoAndPLUFamilySavesNeverWriteTheID) {
    RowOf ds({{"ID", 7}, {"Name", QString(40, QLatin1Char('x'))}});
    Record<FamilyStruct> f;
    f.Construct();
    f.LoadFromTable(ds);
    EXPECT_EQ(f.Name(), QString(32, QLatin1Char('x')));
    EXPECT_EQ(f.bytes().i32(36), 0);

    PLUFamilyStruct pf;
    pf.ID = 9;
    pf.FamilyID = 7;
    pf.PLUID = 120;
    RowOf out({});
    pf.SaveToTable(out);
    EXPECT_EQ(out.written.count("ID"), 0u);
    EXPECT_EQ(out.written["PLUID"].toInt(), 120);
    pf.changed = 0;
    pf.SetState(1);
    EXPECT_EQ(pf.changed, 1);
}

TEST_F(RowsTest, MessageRowThatFailsToLoadComesBackEmpty) {
    RowOf ds({{"ID", 4}, {"Type", 2}, {"Name", "Fire"}});
    Record<ExceptionTypeStruct> m;
    m.InitNew(*std::make_unique<ListStruct>(20000, 1044, 29, true, 0, 2, 2, 2, 0, 0));
    m.LoadFromTable(ds);
    EXPECT_EQ(m.ID(), 0);
    EXPECT_EQ(m.Type(), 0);
    EXPECT_EQ(m.Name(), QString());
}

class PlainFiles : public RowsTest {
protected:
    PlainFiles() { SetBaseName(QStringLiteral("Corvix")); }
    testsupport::TempProgramFolder folder;
};

TEST_F(PlainFiles, NewTradingDateFileHoldsTheFirstOfJanuary) {
    Record<TradingDateStruct> td;
    ASSERT_TRUE(LoadTradingDateFile(td));
    const QByteArray file = folder.read(QStringLiteral("Corvix.trd"));
    ASSERT_EQ(file.size(), 20);
    TradingDateStruct stored(platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(file.constData())), 20));
    EXPECT_EQ(stored.yearStart(), QDate(2024, 1, 1));
    EXPECT_EQ(stored.startHour(), 0);
    EXPECT_EQ(stored.startMinute(), 0);
    EXPECT_EQ(stored.firstWeekDay(), 0);
}

TEST_F(PlainFiles, ExistingTradingDateFileIsReadIntoTheRecord) {
    QByteArray file(20, '\0');
    file[4] = 6;   // 06:30
    file[2] = 30;
    file[8] = 1;   // Monday
    file[12] = 1; file[14] = 7; file[16] = char(0xE8); file[17] = 0x07;  // 1 July 2024
    folder.write(QStringLiteral("Corvix.trd"), file);
    Record<TradingDateStruct> td;
    ASSERT_TRUE(LoadTradingDateFile(td));
    EXPECT_EQ(td.startHour(), 6);
    EXPECT_EQ(td.startMinute(), 30);
    EXPECT_EQ(td.firstWeekDay(), 1);
    EXPECT_EQ(td.yearStart(), QDate(2024, 7, 1));
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.trd")), file);
    int hour = -1, minute = -1;
    GetTradingDayStart(hour, minute);
    SetTradingDayStart(0, 0);
    EXPECT_EQ(hour, 6);
    EXPECT_EQ(minute, 30);
}

// A whole file is only read; a short one becomes whole, its bytes first.
TEST_F(PlainFiles, ExistingTradingDateFileIsRewrittenOnlyWhenShort) {
    Record<TradingDateStruct> cleared;
    cleared.Clear();
    const QByteArray clearedBytes(reinterpret_cast<const char*>(cleared.data()), 20);
    const QByteArray shortFile("\0\0\x0f\0\x05\0", 6);
    struct Case {
        const char* what;
        QByteArray file;
        QByteArray after;  // empty: the file as it was, never replaced
        int hour, minute;
    } cases[] = {
        // Seconds, minutes, hours only: the rest of the record stays cleared.
        {"short", shortFile, shortFile + clearedBytes.mid(6), 5, 15},
        {"whole", clearedBytes, {}, 0, 0},
        {"long", QByteArray(20, '\x01') + QByteArray("tail"), {}, 0x0101, 0x0101},
    };
    auto inode = [this] {
        struct stat st {};
        ::stat(QFile::encodeName(folder.file(QStringLiteral("Corvix.trd"))).constData(), &st);
        return st.st_ino;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(QStringLiteral("Corvix.trd"), c.file);
        const auto before = inode();
        Record<TradingDateStruct> td;
        ASSERT_TRUE(LoadTradingDateFile(td));
        EXPECT_EQ(folder.read(QStringLiteral("Corvix.trd")), c.after.isEmpty() ? c.file : c.after);
        if (c.after.isEmpty()) { EXPECT_EQ(inode(), before); }
        EXPECT_EQ(td.startHour(), c.hour);
        EXPECT_EQ(td.startMinute(), c.minute);
    }
    Record<TradingDateStruct> td;
    ASSERT_TRUE(LoadTradingDateFile(td));
    EXPECT_EQ(td.firstWeekDay(), 0x01010101);
    folder.write(QStringLiteral("Corvix.trd"), cases[0].file);
    ASSERT_TRUE(LoadTradingDateFile(td));
    EXPECT_EQ(td.firstWeekDay(), 0);
    EXPECT_EQ(td.yearStart(), QDate(2024, 1, 1));
    SetTradingDayStart(0, 0);
}

TEST_F(PlainFiles, LevyFileIsCreatedWhenMissingAndLeftAloneOtherwise) {
    ASSERT_TRUE(EnsureLevyFile());
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.lvy")), QByteArray(250, '\0'));
    folder.write(QStringLiteral("Corvix.lvy"), QByteArray("short"));
    ASSERT_TRUE(EnsureLevyFile());
    EXPECT_EQ(folder.read(QStringLiteral("Corvix.lvy")), QByteArray("short"));
}

TEST_F(PlainFiles, NewECMRecordsTakeTheConfiguredPassword) {
    Record<ECMStruct> e;
    e.SetDefaults();
    EXPECT_EQ(e.password(), QStringLiteral("acovt"));
    SetDefaultECMPassword(QStringLiteral("s3cret"));
    e.SetDefaults();
    EXPECT_EQ(e.password(), QStringLiteral("s3cret"));
    EXPECT_EQ(ipText(e.bytes(), ECMStruct::HostIP), QStringLiteral("0.0.0.0"));
}

} // namespace
