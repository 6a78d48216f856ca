// The running program in SQL mode binds the data-access library, and the
// library it initialised is the one its binder hands out: a movement posted
// through the binder's exports reaches the back office, on SQLite and on the
// PostgreSQL server that scripts/services starts. As head office, its FTP
// exchange has the library write the Orvane stores' scripts and import the
// sale folders it collects.

#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "comms/ftparchive.h"
#include "comms/ftpsites.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/libraries.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "tests/dataaccess/paradoxwriter.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/ftpserver.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "updates/sqldataaccesscore.h"

namespace {

using framework::db::TBackend;

// The library keeps the settings folder it first read: both runs share one.
QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramDataAccess : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("da"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The back office as the set-up step makes it, and a till, a
        // location, a movement type and a stock item.
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        objects::InstallEventObjects();
        dataaccess::InstallDataAccessKinds();
        objects::suites::InstallSuiteKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 1, 'Till One', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblMovementType (ID, Description) values (1, 'Sale')",
              "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder) "
              "values (401, 100, 'Lager', 'Lager', 'S', 'B', 'S', 6, 1, 0, 0)"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        // The settings block the start reads, named after the program.
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        // The module outlives the program's window: the next start initialises it anew.
        Finalize();
        if (window)
            programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("da"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    qint64 rows(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInt64() : -1;
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

template <class F>
F bound(const char* name) {
    return reinterpret_cast<F>(updates::SQLDataAccessCore::LoadDataAccessFunction(name));
}

TEST_P(ProgramDataAccess, SqlModeStartInitialisesTheLibraryTheBinderHandsOut) {
    programtest::startInProcess(window);
    // The binder's library is the one the program links: one module.
    auto resultID = bound<decltype(&::ResultID)>("ResultID");
    ASSERT_NE(resultID, nullptr);
    EXPECT_EQ(resultID, &::ResultID);
    // The binder lists it, so the program's exit gives it its before-destroy call.
    EXPECT_TRUE(updates::SQLDataAccessCore::LoadedLibraries().join(QLatin1Char(',')).contains(QStringLiteral("Quenby")));
    // LocalInit ran at the start: initialising again is refused.
    EXPECT_FALSE(Initialize());
    EXPECT_EQ(resultID(), 1002);

    programtest::onWorker([&] {
        auto open = bound<decltype(&::MovementOpen)>("MovementOpen");
        auto add = bound<decltype(&::MovementAddStock)>("MovementAddStock");
        auto close = bound<decltype(&::MovementClose)>("MovementClose");
        ASSERT_TRUE(open && add && close);
        open(1, 1, platform::toDateTimeValue(QDateTime::currentDateTime()));
        EXPECT_EQ(resultID(), 0);
        add(100, 2);
        EXPECT_EQ(close(), 0);
        EXPECT_EQ(::ResultID(), resultID());
        EXPECT_EQ(rows(QStringLiteral("select count(*) from tblLocationStockMovement where StockID = 401 and Quantity = 12")), 1);
    });
}

namespace {
// The libraries the program's exit released, in order.
QStringList& releasedAtExit() {
    static QStringList list;
    return list;
}
// The program's own releaser, each name noted.
bool recordRelease(const QString& library) {
    releasedAtExit() << library;
    return platform::unloadLibrary(library);
}
} // namespace

// The program's exit hands the library its before-destroy call, which the
// binder finds among the library's exports and which finalises the module,
// and then releases it.
TEST_P(ProgramDataAccess, TheExitGivesTheLibraryItsBeforeDestroyCallAndReleasesIt) {
    programtest::startInProcess(window);
    const QStringList loaded = updates::SQLDataAccessCore::LoadedLibraries();
    ASSERT_EQ(loaded.filter(QStringLiteral("Quenby.dll")).size(), 1) << loaded.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(bound<void (*)()>("PerformBeforeDLLDestroy"), &::PerformBeforeDLLDestroy);
    releasedAtExit().clear();
    updates::SQLDataAccessCore::SetLibraryReleaser(recordRelease);
    programtest::endInProcess(window);
    EXPECT_EQ(releasedAtExit().filter(QStringLiteral("Quenby.dll")), loaded.filter(QStringLiteral("Quenby.dll")));
    EXPECT_TRUE(updates::SQLDataAccessCore::LoadedLibraries().isEmpty());
    // The call finalised the module: its back office is closed, and a host
    // may initialise it afresh (the test's process links it).
    EXPECT_TRUE(Initialize());
    EXPECT_EQ(ResultID(), 0);
}

// The program's online list reports a till coming online to the back
// office's list through the library, and a row queued for till 1 is handed
// by the library's update handler to the update procedure the program
// registered at its SQL-mode start (which takes it: marked, or closed).
TEST_P(ProgramDataAccess, ATillOnlineReachesTheBackOfficeAndAQueuedUpdateReachesTheProgram) {
    programtest::startInProcess(window);
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    ASSERT_NE(online, nullptr);
    tillstore::SRMStruct entry;
    ASSERT_TRUE(online->TillOnline(entry, 2, 1, true, 0, QStringLiteral("127.0.0.2")));
    // Reported on the data-access worker.
    EXPECT_TRUE(testsupport::waitFor([&] { return rows(QStringLiteral("select count(*) from tblTillOnline where TillLogicalID = 2")) == 1; }));
    EXPECT_EQ(UpdateTimerActive(), 1) << "the SQL-mode start switches the handler's timer on";

    auto queue = bound<decltype(&::SetTillUpdate2)>("SetTillUpdate2");
    auto pass = bound<decltype(&::ProcessPriorityUpdates2)>("ProcessPriorityUpdates2");
    ASSERT_TRUE(queue && pass);
    programtest::onWorker([&] {
        queue(1, 27, "", 100);
        ASSERT_EQ(rows(QStringLiteral("select count(*) from tblTillUpdate where TillID = 201 and Updating = 'N'")), 1);
        pass();
    });
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return rows(QStringLiteral("select count(*) from tblTillUpdate where TillID = 201 and Updating = 'N'")) == 0; }))
        << "the program's procedure took the row";
}

namespace {

// Wall time from a moment on at the real pace, so that the minute jobs
// come within seconds of the start.
class ClockFrom final : public platform::Clock {
public:
    explicit ClockFrom(const QDateTime& start) : start_(start) { real_.start(); }
    QDateTime now() const override { return start_.addMSecs(real_.elapsed()); }

private:
    QDateTime start_;
    QElapsedTimer real_;
};

} // namespace

// Head office in SQL mode: the minute job connects the permanent site, the
// library writes the script of Orvane store 12's queued PLU update (taken
// off the queue), the exchange collects the store's sale folder and sends
// the script packed into a dated folder under the store's updates folder,
// and the library imports the collected sale into location and till 1012.
TEST_P(ProgramDataAccess, TheExchangeImportsAnOrvaneSaleFolderAndWritesTheStoresScript) {
    for (const char* sql :
         {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
          "StockFamilyID, TrailerText) values (112, 1012, 'Store 12', 0, 0, 31, '')",
          "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
          "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (212, 1012, 'Store 12 Till', 112, 0, '1', 1, 0, 0, 'N', '', 0)",
          "insert into tblStockFamilyItem (ID, FamilyID, StockID) values (1, 31, 401)",
          "insert into tblTillUpdate (TillID, UpdateTypeID, Updating, Data, Priority) values (212, 9, 'N', '0', 0)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;

    testsupport::FtpServer ftp;
    {
        // The permanent site, its password and the archive password.
        auto stores = tillstore::RecordStores::Create();
        std::vector<uint8_t> b(tillstore::FTPStruct::Size, 0);
        const tillstore::FTPStruct site(platform::ByteView(b.data(), b.size()));
        site.setNumber(3);
        site.setStartDay(9);
        site.setEndDay(10);
        site.setHost(ftp.address());
        site.setUser(QStringLiteral("store"));
        site.setExchangeMinutes(60);
        stores->store(tillstore::StoreKind::FTPSite).AddRecord(b.data(), b.data(), true);
        ASSERT_TRUE(stores->store(tillstore::StoreKind::FTPSite).SaveFile());
    }
    ASSERT_TRUE(comms::SetFtpSiteSecret(3, {QStringLiteral("secret"), false}));
    ASSERT_TRUE(comms::SetFtpArchivePassword(QStringLiteral("123456")));
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setFtpExchange(1);
    block.setCorporateLink(1);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));

    // Store 12's delivery: one sale of PLU 100, three for 15.00.
    QTemporaryDir scratch;
    paradoxtest::TSaleFolder sale;
    sale.headers = {{7, QDateTime(QDate(2026, 12, 1), QTime(12, 30)), "4711", 12}};
    sale.items = {{7, 1, 100, 3.0, 1500.0}};
    sale.media = {{7, 1, 1500.0}};
    ASSERT_TRUE(sale.Write(scratch.path()));
    QString why;
    ASSERT_EQ(comms::PackArchive(scratch.filePath("Devazodur.zip"),
                                 {scratch.filePath("OVtblSaleHeader.db"), scratch.filePath("OVtblSaleItems.db"),
                                  scratch.filePath("OVtblSaleMedia.db")},
                                 QStringLiteral("123456"), why),
              comms::ArchiveResult::Ok)
        << why.toStdString();
    {
        QFile zip(scratch.filePath("Devazodur.zip"));
        ASSERT_TRUE(zip.open(QIODevice::ReadOnly));
        ftp.put("/DevazOdur/Sales/12/20261201/Devazodur.zip", zip.readAll());
    }

    ClockFrom clock(QDateTime(QDate::currentDate(), QTime(9, 0, 58)));
    platform::ScopedClock scoped(&clock);
    programtest::startInProcess(window);
    EXPECT_TRUE(testsupport::waitFor([&] { return rows(QStringLiteral("select count(*) from tblSale")) == 1; }, 60000))
        << "the collected sale was not imported";
    EXPECT_EQ(rows(QStringLiteral("select LocationID from tblSale")), 112);
    EXPECT_EQ(rows(QStringLiteral("select TillID from tblSale")), 212);
    EXPECT_EQ(rows(QStringLiteral("select StockID from tblSaleItem")), 401);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tblSaleItem where TotalPrice = 15")), 1);
    EXPECT_TRUE(testsupport::waitFor([&] { return !home.exists(QStringLiteral("DevazOdur/Sales/12/20261201")); }))
        << "the imported sale folder stays";
    EXPECT_TRUE(testsupport::waitFor([&] { return ftp.entries(QStringLiteral("/DevazOdur/Sales")).isEmpty(); }))
        << "the collected archive left the server";

    // The stores script the session wrote is on the server.
    const QString updates = QStringLiteral("/DevazOdur/Updates/12/") + platform::clock().now().date().toString("yyyyMMdd");
    ASSERT_TRUE(testsupport::waitFor([&] { return ftp.entries(updates) == QStringList{"site_update_1.zip"}; }))
        << ftp.entries(updates).join(", ").toStdString();
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tblTillUpdate")), 0) << "the written update left the queue";
    QTemporaryDir out;
    ASSERT_EQ(comms::UnpackArchive(ftp.local(updates + "/site_update_1.zip"), out.path(), QStringLiteral("123456"), why),
              comms::ArchiveResult::Ok)
        << why.toStdString();
    QFile script(out.filePath("site_update_1.rpl"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QByteArray text = script.readAll();
    EXPECT_TRUE(text.contains(";PLU Updates\r\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("eP,     100, \"Lager\", ")) << text.toStdString();
    EXPECT_FALSE(home.exists(QStringLiteral("DevazOdur/Updates/12/site_update_1.rpl"))) << "a sent script goes";
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramDataAccess,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
