// The running program in SQL mode binds the data-access library, and the
// library it initialised is the one its binder hands out: a movement posted
// through the binder's exports reaches the back office, on SQLite and on the
// PostgreSQL server that scripts/services starts.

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

#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/eventkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "tillstore/activetills.h"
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
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tblTillOnline where TillLogicalID = 2")), 1);
    EXPECT_EQ(UpdateTimerActive(), 1) << "the SQL-mode start switches the handler's timer on";

    auto queue = bound<decltype(&::SetTillUpdate2)>("SetTillUpdate2");
    auto pass = bound<decltype(&::ProcessPriorityUpdates2)>("ProcessPriorityUpdates2");
    ASSERT_TRUE(queue && pass);
    queue(1, 27, "", 100);
    ASSERT_EQ(rows(QStringLiteral("select count(*) from tblTillUpdate where TillID = 201 and Updating = 'N'")), 1);
    pass();
    QElapsedTimer t;
    t.start();
    while (rows(QStringLiteral("select count(*) from tblTillUpdate where TillID = 201 and Updating = 'N'")) != 0 &&
           t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from tblTillUpdate where TillID = 201 and Updating = 'N'")), 0)
        << "the program's procedure took the row";
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramDataAccess,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
