// The running program in SQL mode holds the suite-catering customers and
// orders: an event-day order set up as the till handler sets one up,
// priced, paid and completed, posts one sale for the back office and
// leaves its customer owing the rest — on SQLite and on the PostgreSQL
// server that scripts/services starts.

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/customer.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "tillstore/activetills.h"

namespace {

using framework::db::TBackend;
using namespace objects::suites;

QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramSuiteOrders : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("so"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The set-up step makes the tables the program's kinds declare.
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        objects::InstallStockObjects();
        objects::suites::InstallSuiteKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        objects::suites::RemoveSuiteKinds();
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText, IsDeleted) values (101, 1, 'Suites', 0, 0, 0, '', 'N')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 3, 'Till Three', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblTerminalType (ID, Description) values (1, 'Register')",
              "insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (301, 201, 0, 2, 1)",
              "insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (1, 1, 'Cash', 1, 'N')",
              "insert into tblMedia (ID, LogicalID, Description, CashTypeID, IsDeleted) values (2, 9997, 'Account', 0, 'N')",
              "insert into tblSuiteFamily (ID, Description, ClerkID, LocationID) values (1, 'Level 2', 0, 101)",
              "insert into tblSuitePantry (ID, Description, PrinterPath, ReceiptPrinter, StockFamilyID, PrinterType, TillID, "
              "PrinterTrailer) values (1, 'Kitchen', '', 'N', 0, 'T', 201, '')",
              "insert into tblSuiteFamilyPantry (ID, SuiteFamilyID, SuitePantryID) values (1, 1, 1)",
              "insert into tblSuite (ID, LogicalID, Code, Description, SuiteFamilyID, TransferFromLocationID, StockFamilyID, "
              "CaptainClerkID, CustomerOwnedStock) values (1, 1, 'S1', 'Suite One', 1, 0, 0, 0, 'N')",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (7, 7, 'Final', 1)",
              "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder, IsDeleted, "
              "PriceLevel01) values (401, 100, 'Platter', 'Platter', 'S', 'B', 'B', 1, 1, 0, 0, 'N', 45)"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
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
        programtest::DropSqlBackOffice(QStringLiteral("so"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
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

TEST_P(ProgramSuiteOrders, ACompletedTillOrderPostsOneSaleAndChargesItsCustomer) {
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        ASSERT_NE(SuiteOrderRef, nullptr) << "the program installs the suite orders";
        ASSERT_NE(CustomerRef, nullptr);
        TCustomer customer;
        customer.LogicalID = 12;
        customer.Name = QStringLiteral("Acme");
        customer.Save();
        ASSERT_TRUE(customer.DB->IsLoaded());

        TmgrSuiteOrder orders;
        orders.LoadFromReferenceFlag = false;
        TSuiteOrder* o = orders.Add();
        o->ActivateSubjects(true, false);
        o->OrderType = soEventDayOrder;
        o->OrderState = ssPending;
        o->GenerateUniqueOrderNumber();
        o->DetermineOrderNumberPrefixByOrderType();
        o->Customer.Assign(&customer);
        o->Suite.ID = 1;
        o->Suite.Load();
        o->Event.ID = 7;
        o->Event.Load();
        o->RequestType = rtTill;
        o->GenerateUniqueTableNumber();
        o->ReconcileActiveTaxLevelsFromConfig();
        objects::TStock platter;
        platter.ID = 401;
        platter.Load();
        o->PostOrderItem(platter, true, false, 0, 2)->GenericPantryID = 1; // prepared in the kitchen
        objects::TPriceLevel level;
        o->DeterminePriceLevelByCustomerAndOrderType(level);
        o->GeneratePriceLevelPrices(level);
        o->ReconcileTax(false);
        o->Save();
        ASSERT_TRUE(o->DB->IsLoaded());
        EXPECT_EQ(value(QStringLiteral("select OrderNumber from tblSuiteOrder")).toString(), QStringLiteral("1"));

        o->PostDynamicTransaction(true, ptCash, {}, {}, {}, 0, 50, true, true, 0);
        o->OrderState = ssComplete;
        o->Save();
        EXPECT_TRUE(o->Adjusted);
        EXPECT_EQ(value(QStringLiteral("select count(*) from tblSale")).toLongLong(), 1);
        EXPECT_EQ(value(QStringLiteral("select SaleNumber from tblSale")).toString(), QString::number(o->ID));
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select Balance from tblCustomer")).toDouble(), 90 - 50);
        EXPECT_EQ(value(QStringLiteral("select AddedToSale from tblSuiteOrderTransaction")).toString(), QStringLiteral("Y"));
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramSuiteOrders, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
