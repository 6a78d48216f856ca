#include <gtest/gtest.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "platform/bytes.h"
#include "platform/settings.h"
#include "shell/logon.h"
#include "tests/support/tempfolder.h"
#include "tests/program/programrun.h"
#include "tests/program/projectversion.h"
#include "tests/support/waitfor.h"
#include "tillstore/accessrights.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordfile.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"

using namespace programtest;

namespace {

const char* const RecordExtensions[] = {".trm", ".ecm", ".tax", ".fin", ".exr", ".grp", ".are", ".lyt", ".tff",
                                        ".vtg", ".atm", ".ajc", ".crl", ".ups", ".mty", ".ppr", ".cty", ".dty",
                                        ".mdm", ".ftp", ".plc", ".kpc", ".prd", ".tep", ".cus", ".cat"};

// The header text names the program's version; the layout block carries
// the record layout's own numbers.
void expectCurrentHeader(const QByteArray& file, const QString& title) {
    ASSERT_GE(file.size(), 150);
    EXPECT_TRUE(file.startsWith(title.toLatin1())) << file.left(40).toStdString();
    EXPECT_TRUE(file.left(100).contains(", Version " + projectVersion().toLatin1() + '\x1A')) << file.left(100).toStdString();
    EXPECT_EQ(file.mid(100, 7), QByteArray("721205\0", 7));
    QByteArray copy = file;
    platform::ByteView v(copy);
    EXPECT_EQ(v.u16(122), 104);
    EXPECT_EQ(v.u32(136), 48u);
}

class ProgramStart : public ::testing::Test {
protected:
    void SetUp() override {
        exe = programPath();
        ASSERT_TRUE(programFound(exe));
        ASSERT_TRUE(runtime.isValid());
    }
    QString exe;
    QTemporaryDir runtime;
};

} // namespace

TEST_F(ProgramStart, FirstStartCreatesTheDataFilesAndJournalsStartAndShutdown) {
    testsupport::TempProgramFolder home;
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_FALSE(projectVersion().isEmpty());
    ASSERT_TRUE(journalHas(home.path(), "Corvix Startup, version " + projectVersion()))
        << run.process().readAllStandardError().toStdString();
    ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();

    const QString journal = journalOf(home.path());
    EXPECT_TRUE(hasJournalLine(journal, "Corvix Startup, version " + projectVersion())) << journal.toStdString();
    EXPECT_TRUE(hasJournalLine(journal, "Corvix Shutdown")) << journal.toStdString();
    EXPECT_LT(journal.indexOf("Startup"), journal.indexOf("Shutdown"));
    // Without the optional screen library: one plain line naming the file
    // looked for, no error of its exports.
    EXPECT_EQ(journal.count("No screen library " + home.path() + "libLorvet.so: the tills' screens are not shown"), 1)
        << journal.toStdString();
    EXPECT_FALSE(journal.contains("Lorvet.dll")) << journal.toStdString();
    // Nobody asked for help: the stop says nothing of a help viewer.
    EXPECT_FALSE(journal.contains("Help cannot be shown")) << journal.toStdString();

    EXPECT_EQ(fileOf(home.file("Corvix.sys")).size(), 4152);
    QByteArray trd = fileOf(home.file("Corvix.trd"));
    ASSERT_EQ(trd.size(), 20);
    platform::ByteView t(trd);
    EXPECT_EQ(t.u16(12), 1);
    EXPECT_EQ(t.u16(14), 1);
    EXPECT_EQ(t.u16(16), QDate::currentDate().year());
    EXPECT_EQ(fileOf(home.file("Corvix.lvy")), QByteArray(250, '\0'));
    EXPECT_TRUE(home.exists("Corvix.cnb"));
    EXPECT_EQ(fileOf(home.file("Corvix.cnb")).size(), 0);
    const QByteArray texts = fileOf(home.file("Corvix.int"));
    ASSERT_EQ(texts.size(), 1472);
    EXPECT_EQ(texts.mid(0, 2), QByteArray("$\0", 2));
    EXPECT_EQ(texts.mid(38 * 16, 4), QByteArray("JAN\0", 4));
    for (const char* ext : RecordExtensions) {
        SCOPED_TRACE(ext);
        expectCurrentHeader(fileOf(home.file(QString("Corvix") + ext)), "Corvix system file ");
    }
    EXPECT_EQ(fileOf(home.file("Corvix.fin")).size(), 1174);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "startup-check");
        db.setDatabaseName(home.file("Corvix32DB/CorvixDB.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("select count(*) from sqlite_master where type = 'table' and name not like 'sqlite_%'"));
        ASSERT_TRUE(q.next());
        // The local tables and the main window's four declared tables.
        EXPECT_EQ(q.value(0).toInt(), 43);
        for (const char* table : {"Areas", "Tills", "Sales", "Exceptions"})
            EXPECT_TRUE(db.tables().contains(table)) << table;
    }
    QSqlDatabase::removeDatabase("startup-check");
}

TEST_F(ProgramStart, SecondCopyIsRefusedWhileAnotherNameRunsBeside) {
    testsupport::TempProgramFolder first;
    ProgramRun one(exe, first.path(), runtime.path());
    ASSERT_TRUE(one.started());
    ASSERT_TRUE(journalHas(first.path(), "Corvix Startup"));

    // The same program from another folder: refused at once, nothing created
    // beside the settings the test gave it.
    QTemporaryDir secondHome;
    ProgramRun two(exe, secondHome.path() + "/", runtime.path());
    ASSERT_TRUE(two.process().waitForFinished(testsupport::WaitLimitMs));
    EXPECT_EQ(two.process().exitCode(), 0);
    EXPECT_TRUE(two.process().readAllStandardError().contains("Application is already running"));
    EXPECT_EQ(QDir(secondHome.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"settings"});
    EXPECT_EQ(QDir(secondHome.filePath("settings")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"machine.ini"});

    // Another executable name is another program: it runs, as its edition.
    QTemporaryDir bin;
    const QString tw = bin.path() + "/tw";
    if (!QFile::copy(exe, tw)) GTEST_FAIL() << "cannot copy the program";
    QFile::setPermissions(tw, QFile::permissions(exe));
    QTemporaryDir twHome;
    const QString twPath = twHome.path() + "/";
    ProgramRun three(tw, twPath, runtime.path());
    ASSERT_TRUE(three.started());
    ASSERT_TRUE(journalHas(twPath, "T&W Startup, version " + projectVersion()))
        << three.process().readAllStandardError().toStdString();
    EXPECT_EQ(three.terminate(), 0);
    EXPECT_TRUE(hasJournalLine(journalOf(twPath), "T&W Shutdown"));
    EXPECT_EQ(fileOf(twPath + "T&W.sys").size(), 4152);
    for (const char* ext : RecordExtensions) {
        SCOPED_TRACE(ext);
        expectCurrentHeader(fileOf(twPath + "T&W" + ext), "Tapwell system file ");
    }
    EXPECT_FALSE(QFile::exists(twPath + "tw.sys"));

    EXPECT_EQ(one.terminate(), 0);
}

// A lock that cannot be made where it belongs stops the start with the
// reason; nothing of the installation is touched.
TEST_F(ProgramStart, RefusesToStartWhenTheInstanceLockCannotBeMade) {
    const QString lockFolder = runtime.path() + QStringLiteral("/corvix-%1").arg(::geteuid());
    struct Case {
        const char* what;
        std::function<void()> prepare;
        QString reason;
    };
    const Case cases[] = {
        {"a folder in the lock's place",
         [&] {
             ASSERT_TRUE(QDir().mkpath(lockFolder + "/corvix.lock"));
             ::chmod(QFile::encodeName(lockFolder).constData(), 0700);
         },
         "The single-instance lock " + lockFolder + "/corvix.lock cannot be created"},
        {"a lock folder others may write to",
         [&] {
             ASSERT_TRUE(QDir().mkpath(lockFolder));
             ::chmod(QFile::encodeName(lockFolder).constData(), 0777);
         },
         lockFolder + " may be written by other users"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(lockFolder).removeRecursively();
        c.prepare();
        testsupport::TempProgramFolder home;
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.process().waitForFinished(testsupport::WaitLimitMs));
        EXPECT_EQ(run.process().exitCode(), 1);
        const QString err = QString::fromLocal8Bit(run.process().readAllStandardError());
        EXPECT_TRUE(err.contains(c.reason)) << err.toStdString();
        EXPECT_TRUE(journalOf(home.path()).contains(c.reason)) << journalOf(home.path()).toStdString();
        EXPECT_FALSE(home.exists("Corvix.sys"));
    }
}

// The lock is the user's, in one place: neither the program folder nor the
// session's runtime folder moves it. A copy started without a runtime folder
// keeps out one started from another folder with one, and no lock is left in
// a program folder.
TEST_F(ProgramStart, OneCopyRunsWhateverItsFolderAndRuntimeFolder) {
    testsupport::TempProgramFolder home;
    // Named but not there, nor its parent (so nothing on the way makes it).
    const QString missing = runtime.path() + "/gone/run";
    ProgramRun one(exe, home.path(), missing, {}, {"TMPDIR=" + runtime.path()});
    ASSERT_TRUE(one.started());
    ASSERT_TRUE(journalHas(home.path(), "Corvix Startup")) << one.process().readAllStandardError().toStdString();
    EXPECT_TRUE(QFile::exists(runtime.path() + QStringLiteral("/corvix-%1/corvix.lock").arg(::geteuid())));
    EXPECT_FALSE(home.exists("corvix.lock"));

    testsupport::TempProgramFolder other;
    QTemporaryDir otherRuntime;
    ProgramRun two(exe, other.path(), otherRuntime.path(), {}, {"TMPDIR=" + runtime.path()});
    ASSERT_TRUE(two.process().waitForFinished(testsupport::WaitLimitMs));
    EXPECT_EQ(two.process().exitCode(), 0);
    EXPECT_TRUE(two.process().readAllStandardError().contains("Application is already running"));
    EXPECT_FALSE(other.exists("Corvix.sys"));
    EXPECT_EQ(journalOf(home.path()).count("Corvix Startup"), 1);
    EXPECT_EQ(one.terminate(), 0);
    EXPECT_FALSE(QFile::exists(missing));
}

namespace {

void writeMachineSettings(const testsupport::TempProgramFolder& home, const QString& version) {
    QDir().mkpath(home.file("settings"));
    QFile f(home.file("settings/machine.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("[Software\\Kelvo POS\\Corvix\\System Settings]\nVersion=string:" + version.toUtf8() + "\n");
}

QString machineSettings(const testsupport::TempProgramFolder& home) {
    return QString::fromUtf8(fileOf(home.file("settings/machine.ini")));
}

// Starts the program on a folder and stops it once it has started.
void runToTheEnd(const QString& exe, const testsupport::TempProgramFolder& home, const QString& runtime) {
    ProgramRun run(exe, home.path(), runtime);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(testsupport::waitFor(
        [&] { return journalOf(home.path()).count("Corvix Startup") > journalOf(home.path()).count("Corvix Shutdown"); }));
    ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
}

// The operator's own port-slot fields and maximum tender in the settings file.
void writeOperatorSettings(const testsupport::TempProgramFolder& home) {
    QByteArray sys = fileOf(home.file("Corvix.sys"));
    ASSERT_EQ(sys.size(), 4152);
    platform::ByteView s(sys);
    s.setI32(692 + 4, 7);
    s.setI32(692 + 88 * 11 + 64, 9);
    s.setI32(4140, 5);
    home.write("Corvix.sys", sys);
}

} // namespace

// The stored version decides which one-time upgrades run; each start writes
// the current version.
TEST_F(ProgramStart, StoredVersionDecidesTheOneTimeUpgrades) {
    testsupport::TempProgramFolder home;
    runToTheEnd(exe, home, runtime.path());  // first start: every upgrade, the settings file made

    struct Case {
        const char* stored;
        bool portSlots;
        bool maximumTender;
    } cases[] = {{"1.3.28", true, true}, {"1.3.29", false, true}, {"1.4.0", false, true}, {"1.4.48", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        writeOperatorSettings(home);
        writeMachineSettings(home, c.stored);

        runToTheEnd(exe, home, runtime.path());
        QByteArray after = fileOf(home.file("Corvix.sys"));
        ASSERT_EQ(after.size(), 4152);
        platform::ByteView a(after);
        EXPECT_EQ(a.i32(692 + 4), c.portSlots ? 255 : 7);
        EXPECT_EQ(a.i32(692 + 88 * 11 + 64), c.portSlots ? 2 : 9);
        EXPECT_EQ(a.i32(4140), c.maximumTender ? 10000 : 5);
        EXPECT_TRUE(machineSettings(home).contains("Version=string:" + projectVersion())) << machineSettings(home).toStdString();
    }
}

namespace {

constexpr int PluRecordSize = 572;
constexpr int PluCostOffset = 264;

QByteArray pluRecord(uint16_t number, int32_t cost) {
    QByteArray rec(PluRecordSize, '\0');
    platform::ByteView v(rec);
    v.setU16(0, number);
    v.setI32(PluCostOffset, cost);
    return rec;
}

// The cost of a PLU in the PLU file; nullopt when the file does not hold it.
std::optional<int32_t> pluCostInFile(const QByteArray& file, uint16_t number) {
    QByteArray copy = file;
    platform::ByteView v(copy);
    for (qint64 at = 150; at + PluRecordSize <= copy.size();) {
        if (v.u16(size_t(at)) == number) return v.i32(size_t(at) + PluCostOffset);
        at += PluRecordSize + 4 * qint64(v.u16(size_t(at) + 60));
    }
    return std::nullopt;
}

// An installation as it is moved to another machine: its data files of the
// current layout, its settings block holding the operator's port fields and
// maximum tender, two PLUs with costs of their own; no settings store.
void prepareMovedInstallation(const QString& exe, const testsupport::TempProgramFolder& home, const QString& runtime) {
    runToTheEnd(exe, home, runtime);
    home.write("Corvix.prd", fileOf(home.file("Corvix.prd")) + pluRecord(5, 1234) + pluRecord(6, 99));
    writeOperatorSettings(home);
    // A trading-date file cut short on the way.
    home.write("Corvix.trd", fileOf(home.file("Corvix.trd")).left(14));
    // The local tables are made again from the record files.
    ASSERT_TRUE(QDir(home.file("Corvix32DB")).removeRecursively());
    ASSERT_TRUE(QDir(home.file("settings")).removeRecursively());
}

} // namespace

// The settings store starts empty on the machine an installation was moved
// to: the data files say they are current, and no one-time upgrade is made
// to them again.
TEST_F(ProgramStart, MovedInstallationStartsWithItsPluCostsAndPortFieldsUnchanged) {
    testsupport::TempProgramFolder home;
    prepareMovedInstallation(exe, home, runtime.path());
    runToTheEnd(exe, home, runtime.path());

    QByteArray sys = fileOf(home.file("Corvix.sys"));
    ASSERT_EQ(sys.size(), 4152);
    platform::ByteView a(sys);
    EXPECT_EQ(a.i32(692 + 4), 7);
    EXPECT_EQ(a.i32(692 + 88 * 11 + 64), 9);
    EXPECT_EQ(a.i32(4140), 5);
    const QByteArray plu = fileOf(home.file("Corvix.prd"));
    EXPECT_EQ(pluCostInFile(plu, 5), 1234);
    EXPECT_EQ(pluCostInFile(plu, 6), 99);
    EXPECT_TRUE(machineSettings(home).contains("Version=string:" + projectVersion())) << machineSettings(home).toStdString();
    // Start-up wrote the trading-date record back whole, its year start kept.
    QByteArray trd = fileOf(home.file("Corvix.trd"));
    ASSERT_EQ(trd.size(), 20);
    EXPECT_EQ(platform::ByteView(trd).u16(12), 1);
    EXPECT_TRUE(journalOf(home.path()).contains("Trading-date file Corvix.trd held 14 of its 20 bytes"));
}

// The program option asks for the master password twice and keeps only a
// salted digest of it; it never starts the server.
TEST_F(ProgramStart, MasterPasswordOptionStoresItsSaltedDigest) {
    testsupport::TempProgramFolder home;
    const auto setWith = [&](const QByteArray& typed) {
        ProgramRun set(exe, home.path(), runtime.path(), {"--set-master-password"});
        EXPECT_TRUE(set.started());
        set.process().write(typed);
        set.process().closeWriteChannel();
        EXPECT_TRUE(set.process().waitForFinished(testsupport::WaitLimitMs));
        return set.process().exitCode();
    };
    EXPECT_EQ(setWith("31415\n31415\n"), 0);
    const QString stored = machineSettings(home);
    EXPECT_TRUE(stored.contains("MasterPasswordDigest=string:scrypt$")) << stored.toStdString();
    EXPECT_TRUE(stored.contains("MasterPasswordSalt=")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("31415"));
    platform::SettingsStore::reset();
    EXPECT_TRUE(shell::MasterPasswordAccepted(31415));
    EXPECT_FALSE(shell::MasterPasswordAccepted(31416));

    // Entries that differ, or are no number, change nothing.
    EXPECT_EQ(setWith("2718\n2719\n"), 1);
    EXPECT_EQ(setWith("pass\npass\n"), 1);
    EXPECT_EQ(machineSettings(home), stored);
    EXPECT_FALSE(home.exists("Corvix.sys"));
    EXPECT_FALSE(journalOf(home.path()).contains("Startup"));

    // An empty entry removes it.
    EXPECT_EQ(setWith("\n\n"), 0);
    platform::SettingsStore::reset();
    EXPECT_FALSE(shell::MasterPasswordAccepted(31415));
    EXPECT_FALSE(machineSettings(home).contains("MasterPasswordDigest"));
}

// When the cost upgrade does run, a PLU made of a recipe costs its recipe
// and a PLU without one keeps the cost the operator gave it.
TEST_F(ProgramStart, CostUpgradeCostsOnlyThePlusMadeOfARecipe) {
    testsupport::TempProgramFolder home;
    prepareMovedInstallation(exe, home, runtime.path());
    runToTheEnd(exe, home, runtime.path());  // the local tables made from the files
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "recipe-costs");
        db.setDatabaseName(home.file("Corvix32DB/CorvixDB.db"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("insert into tblIngredients (ID, Name, Cost) values (7, 'Syrup', 40)"));
        ASSERT_TRUE(q.exec("insert into tblRecipeItems (PLUID, IngredientID, Quantity) values (6, 7, 2)"));
    }
    QSqlDatabase::removeDatabase("recipe-costs");
    writeMachineSettings(home, "1.3.20");
    runToTheEnd(exe, home, runtime.path());

    const QByteArray plu = fileOf(home.file("Corvix.prd"));
    EXPECT_EQ(pluCostInFile(plu, 5), 1234);
    EXPECT_EQ(pluCostInFile(plu, 6), 80);
}

// Clerk types from before access rights were kept come through the start-up
// conversion with right 0 allowed and every other right denied, and each is
// named in the journal so the operator grants the rest.
TEST_F(ProgramStart, ConvertedClerkTypesKeepRightZeroAndAreNamedForTheOperator) {
    testsupport::TempProgramFolder home;
    QByteArray file = tillstore::recordfile::BuildHeader(136, 0, 1, "Old system file ",
                                                         QDateTime(QDate(2001, 2, 3), QTime(4, 5)), true);
    platform::ByteView h(file);
    h.setU16(122, 101);
    h.setU32(136, 150);
    for (auto [number, name] : {std::pair<uint16_t, const char*>{3, "Manager"}, {7, "Bar"}}) {
        QByteArray r(136, '\0');
        platform::ByteView v(r);
        v.setU16(0, number);
        r.replace(4, int(qstrlen(name)), name);
        file += r;
    }
    home.write("Corvix.cty", file);
    runToTheEnd(exe, home, runtime.path());

    const QString journal = journalOf(home.path());
    for (const char* type : {"Clerk type 3 Manager", "Clerk type 7 Bar"})
        EXPECT_EQ(journal.count(QString(type) + ": access rights denied by the conversion, grant them in clerk type setup"),
                  1)
            << journal.toStdString();
    const auto stores = tillstore::RecordStores::Create();
    for (uint16_t number : {3, 7}) {
        SCOPED_TRACE(number);
        const uint8_t* p = stores->store(tillstore::StoreKind::ClerkType).FindRecord(number);
        ASSERT_NE(p, nullptr);
        const tillstore::ClerkTypeStruct type(platform::ByteView(const_cast<uint8_t*>(p), tillstore::ClerkTypeStruct::Size));
        EXPECT_EQ(type.accessRight(0), tillstore::RightAllowed);
        for (int n = 1; n < int(tillstore::AccessRightCount); ++n) EXPECT_EQ(type.accessRight(n), tillstore::RightDenied) << n;
    }
}

// In SQL mode the card options come from the back office's system options;
// an option the back office does not give reads its default, never what the
// block held before.
TEST_F(ProgramStart, SqlModeCardOptionsTheBackOfficeDoesNotGiveReadTheirDefaults) {
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    {
        tillstore::SystemSettingsStruct block;
        block.SetDefaults();
        block.setSqlMode(1);
        block.setCardApprovalDelay(90);
        block.setCardTypeChoice(5);
        block.setCardAuthorisationChoice(6);
        block.setCardExpiryChoice(7);
        block.setCardTipsChoice(8);
        block.setCardNumberMask(QStringLiteral("XXXX"));
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    platform::SettingsStore::reset();
    runToTheEnd(exe, home, runtime.path());

    QByteArray sys = fileOf(home.file("Corvix.sys"));
    ASSERT_EQ(sys.size(), 4152);
    platform::ByteView b(sys);
    EXPECT_EQ(b.u8(1874), 1);
    EXPECT_EQ(b.i32(2300), 30);
    for (size_t offset : {2564, 2568, 2572, 4112}) EXPECT_EQ(b.i32(offset), 0) << offset;
    EXPECT_EQ(b.u8(2992), 0) << "the card number mask is empty";
}

// Every hook of a lower layer is filled by the program entry once the main
// window stands, in file mode and in SQL mode: a start names none as empty.
TEST_F(ProgramStart, FillsEveryHookInEitherMode) {
    for (uint8_t sqlMode : {0, 1}) {
        SCOPED_TRACE(int(sqlMode));
        testsupport::TempProgramFolder home;
        platform::SettingsStore::reset();
        {
            tillstore::SystemSettingsStruct block;
            block.SetDefaults();
            block.setSqlMode(sqlMode);
            ASSERT_TRUE(tillstore::SaveSystemSettings(block));
        }
        platform::SettingsStore::reset();
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(journalHas(home.path(), "Corvix Startup"));
        ASSERT_EQ(run.terminate(), 0);

        QStringList empty;
        for (const QString& line : QString::fromLocal8Bit(run.process().readAllStandardError()).split('\n'))
            if (line.startsWith("Hook not installed: ")) empty << line.mid(20).trimmed();
        EXPECT_TRUE(empty.isEmpty()) << empty.join(", ").toStdString();
    }
}
