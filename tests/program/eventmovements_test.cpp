// The running program in SQL mode books a till's sale at a stand to the
// event that is open there, and a till's transfer request becomes a stored
// transfer with the first transfer number, both through the data-access
// library the program binds, on SQLite and on PostgreSQL.

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QDateTime>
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

// The function-local static makes one settings folder for both engine runs and keeps it until the
// process exits, whereas the fixture's home folder is new for each run.
QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

// SetUp prepares the database and the settings but leaves starting the program to the test body.
// Much of what it changes belongs to the whole process (environment variables, settings store,
// base name, system settings block), so TearDown has to put it back before another test runs.
class ProgramEventMovements : public ::testing::TestWithParam<TBackend> {
protected:
    // A fatal failure in here makes GoogleTest skip the test body but still call TearDown, which
    // must therefore cope with a half-built fixture.
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        // An empty string means success; otherwise the text is the reason and ends the set-up. The
        // "evm" tag has to match the one TearDown passes when it drops the database.
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("evm"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The table and kind declarations come before the schema is set up, and the schema before
        // the inserts, which need its tables.
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // A bar supplied by a cellar (the stock is in neither's family, so
        // the second supply location takes it), a till at the bar, an Open event with
        // a stand at the bar and its run, and a supplied stock item.
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText) values (101, 1, 'Bar', 102, 102, 0, '')",
              "insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText) values (102, 2, 'Cellar', 0, 0, 0, '')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 1, 'Till One', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblMovementType (ID, Description) values (1, 'Sale')",
              "insert into tblMovementType (ID, Description) values (9, 'Transfer request')",
              "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder) "
              "values (401, 100, 'Lager', 'Lager', 'S', 'B', 'S', 6, 1, 0, 0)",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (501, 1, 'Derby', 1)",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (502, 2, 'Later', 0)",
              "insert into tblEventLocation (ID, EventID, LocationID) values (601, 502, 101)",
              "insert into tblEventLocation (ID, EventID, LocationID) values (602, 501, 101)"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        // Kept so that TearDown can restore it. If SetUp fails earlier, this stays empty and
        // TearDown leaves the base name alone.
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        // SQL mode is switched on over the defaults and saved here, before the test body starts
        // the program.
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        Finalize();
        if (window)
            programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        // Released before the drop, because PostgreSQL refuses to drop a database that still has a
        // connection open.
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("evm"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    QString text(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsString().trimmed() : QStringLiteral("<none>");
    }

    // Declared first and so destroyed last, after the director and the window that may still use
    // files in it.
    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

// The cast is unchecked: F must be the exact type of the named function. Callers take it with
// decltype from the declared prototype, so a changed signature reaches the calls at compile time.
template <class F>
F bound(const char* name) {
    return reinterpret_cast<F>(updates::SQLDataAccessCore::LoadDataAccessFunction(name));
}

TEST_P(ProgramEventMovements, ASaleAtAStandIsBookedToTheOpenEventAndATransferRequestIsNumbered) {
    programtest::startInProcess(window);
    // An ASSERT in the lambda leaves only the lambda, so nothing that relies on its success should
    // follow this call.
    programtest::onWorker([&] {
        auto open = bound<decltype(&::MovementOpen)>("MovementOpen");
        auto add = bound<decltype(&::MovementAddStock)>("MovementAddStock");
        auto close = bound<decltype(&::MovementClose)>("MovementClose");
        ASSERT_TRUE(open && add && close);
        const double now = platform::toDateTimeValue(QDateTime::currentDateTime());
        // The second argument is the movement type inserted in SetUp: 1 is a sale, 9 a transfer
        // request.
        open(1, 1, now);
        add(100, 2);
        ASSERT_EQ(close(), 0);
        // The pending event 502 has the lower stand row, 601 against 602, so code that simply took
        // the first stand at the bar would be caught here.
        EXPECT_EQ(text(QStringLiteral("select EventID from tblLocationStockMovement where StockID = 401 and MoveTypeID = 1")),
                  QStringLiteral("501"))
            << "the open event, not the pending one with a stand there too";

        open(1, 9, now);
        add(100, 3);
        ASSERT_EQ(close(), 0);
        EXPECT_EQ(text(QStringLiteral("select Ref from tblStockTransfer where TransferState = 'R' and SourceLocationID = 102 "
                                      "and DestLocationID = 101 and DestTillID = 201")),
                  QStringLiteral("1"));
        // The line's quantity in base units: 3 stock units of 6.
        EXPECT_EQ(text(QStringLiteral("select BaseUnitQty from tblStockTransferItem where StockID = 401")).toDouble(), 18.0);
        // A request moves no stock.
        EXPECT_EQ(text(QStringLiteral("select count(*) from tblLocationStockMovement where MoveTypeID <> 1")), QStringLiteral("0"));
    });
}

// The last argument names each run for test filters. Names must be unique, and any value but
// SQLite is called "PostgreSQL", so a third engine needs its own name here.
INSTANTIATE_TEST_SUITE_P(Engines, ProgramEventMovements,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
