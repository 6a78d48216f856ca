// The running program in SQL mode holds the purchasing and stocktake
// objects: a till's stocktake count posted through the data-access library
// lands in the stocktake's counted line with its total in base units, and a
// worker thread finds a purchase order by its Ref on its own connection
// while the main thread saves orders — on SQLite and on the PostgreSQL
// server that scripts/services starts.

#include <gtest/gtest.h>
#include <atomic>
#include <memory>
#include <thread>
#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/purchaseorder.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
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

// Made on the first call and kept until the process ends, so the runs for both engines share one
// settings folder, while the program folder is new for each test.
QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramPurchasing : public ::testing::TestWithParam<TBackend> {
protected:
    // The order matters: the environment is set before the settings store is reset, the tables are
    // declared and the kinds installed before the schema is set up, and the rows are inserted once
    // their tables exist. The system settings are saved last, before a test body starts the
    // program.
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        // An empty text means success, with director and database filled in. Any other text is the
        // reason, and FAIL leaves SetUp at once.
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("po"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        objects::InstallStockObjects();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // A kiosk in no event, its till, the stocktake movement type, the
        // stocktake switch, and an item sold singly and counted in six-packs.
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText, IsDeleted) values (101, 1, 'Kiosk', 0, 0, 0, '', 'N')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 1, 'Till One', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblMovementType (ID, Description) values (8, 'Stocktake')",
              "insert into tblSystemOption (ID, Value, Description) values (94, 'N', 'Stocktake')",
              "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder, IsDeleted) "
              "values (401, 100, 'Lager', 'Lager', 'S', 'S', 'B', 6, 24, 0, 0, 'N')"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        // Remembered before it is replaced. If SetUp ends earlier it stays empty, which tells
        // TearDown that there is no name to put back.
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        // The block is a reference to the process-wide settings, not a copy. The defaults come
        // first because they would otherwise overwrite the SQL mode set next.
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    // GoogleTest calls this even when SetUp ended early, so the window may be null and the base
    // name empty.
    void TearDown() override {
        Finalize();
        if (window)
            programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        // The fixture's own director is released before the database it was using is dropped.
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("po"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    // First field of the first row, read through the fixture's own director. A failed query or an
    // empty result gives an invalid QVariant, which converts to 0 or an empty string, so the
    // caller's comparison fails instead of reading a row that is not there.
    QVariant value(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).Value() : QVariant();
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

// Callers pass decltype of the declared function as F, so the pointer's type follows the header.
// The cast itself checks nothing, and the test asserts that the pointers are not null before it
// calls them.
template <class F>
F bound(const char* name) {
    return reinterpret_cast<F>(updates::SQLDataAccessCore::LoadDataAccessFunction(name));
}

TEST_P(ProgramPurchasing, ATillsStocktakeCountLandsInTheCountedLineWithItsBaseUnitTotal) {
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        auto open = bound<decltype(&::MovementOpen)>("MovementOpen");
        auto add = bound<decltype(&::MovementAddStock)>("MovementAddStock");
        auto close = bound<decltype(&::MovementClose)>("MovementClose");
        ASSERT_TRUE(open && add && close);
        // 8 is the ID of the 'Stocktake' movement type that SetUp inserted.
        open(1, 8, platform::toDateTimeValue(QDateTime::currentDateTime()));
        // The library is given the item's PLU, 100, while the query below looks for its ID, 401.
        add(100, 2); // two six-packs
        // Zero is success. The assertion must hold before the counted line is read, and on failure
        // it prints the library's ResultID.
        ASSERT_EQ(close(), 0) << ::ResultID();
        const QString line = QStringLiteral("select %1 from tblStockTakeLocationItem where StockID = 401");
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("CountStockUnitQuantity"))).toDouble(), 2);
        EXPECT_EQ(value(line.arg(QStringLiteral("CountStockUnitQuantityPosted"))).toString(), QStringLiteral("Y"));
        // Two counted units of StockUnitBaseQty 6 make 2 x 6 = 12 base units.
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("CountTotalBaseUnitQuantity"))).toDouble(), 12);
        // A second count the same day goes to the same stocktake.
        open(1, 8, platform::toDateTimeValue(QDateTime::currentDateTime()));
        add(100, 3);
        ASSERT_EQ(close(), 0);
        EXPECT_EQ(value(QStringLiteral("select count(*) from tblStockTake")).toLongLong(), 1);
        // The new count replaces the earlier one: 3 x 6 = 18. Adding to it would give 5 x 6 = 30.
        EXPECT_DOUBLE_EQ(value(line.arg(QStringLiteral("CountTotalBaseUnitQuantity"))).toDouble(), 18);
    });
}

// The handheld's look-up runs on its own connection while another thread
// saves orders (both callers that may wait, as the program's are).
TEST_P(ProgramPurchasing, AWorkerThreadFindsAnOrderByItsRefWhileAnotherThreadSavesOrders) {
    programtest::startInProcess(window);
    ASSERT_NE(objects::PurchaseOrderRef, nullptr) << "the program installs the order reference";
    programtest::onWorker([&] {
        objects::TPurchaseOrder target;
        // Saved before the other thread starts, so every look-up has an order to find and a single
        // miss is an error. After that, target is only read.
        target.Ref = QStringLiteral("HH-1");
        target.Save();
        ASSERT_TRUE(target.DB->IsLoaded());
        std::atomic<bool> stop{false};
        std::atomic<int> found{0}, wrong{0};
        std::thread handheld([&] {
            while (!stop.load()) {
                objects::TPurchaseOrder o;
                // Counts as found only when the look-up succeeds and the order is the one saved
                // above; a different order with that Ref counts as wrong.
                if (objects::PurchaseOrderByRef(QStringLiteral("HH-1"), o) && o.ID == target.ID)
                    ++found;
                else
                    ++wrong;
            }
        });
        // These orders are given no Ref here; the count at the end of the test expects each to
        // have received one of its own.
        for (int i = 0; i < 30; ++i) {
            objects::TPurchaseOrder o;
            o.Save();
        }
        // The saves may be done before the reader has made three look-ups, so wait for them. The
        // first wrong answer also ends the wait, as the test has failed by then and three finds
        // might never come.
        while (found.load() < 3 && wrong.load() == 0)
            std::this_thread::yield();
        stop = true;
        // The thread uses stop, found, wrong and target by reference, and destroying a std::thread
        // that was not joined ends the process. So no assertion that returns early may stand
        // between its start and this join.
        handheld.join();
        EXPECT_GE(found.load(), 3);
        EXPECT_EQ(wrong.load(), 0);
    });
    // 30 orders from the loop and HH-1 make 31. count(distinct) skips nulls and counts equal
    // values once, so an order without a Ref, or two sharing one, would lower the number.
    EXPECT_EQ(value(QStringLiteral("select count(distinct Ref) from tblPurchaseOrder")).toLongLong(), 31);
}

// Runs each test once per engine. The lambda's result becomes part of the test's name, so it must
// be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, ProgramPurchasing, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
