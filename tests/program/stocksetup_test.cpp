// Program test: the stock objects are part of the built program. Its
// --setup-back-office option creates their tables, with the columns of the
// stock items and those the data-access row kinds use, and the program
// entry makes their references, the "GLOBAL" director's "STOCK" and
// "STOCKSTUB" among them.
#include <gtest/gtest.h>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlRecord>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcategory.h"
#include "shell/entry/programinstall.h"
#include "tests/program/programrun.h"
#include "tests/support/tempfolder.h"

namespace {

TEST(StockSetup, SetUpBackOfficeCreatesTheStockTables) {
    ASSERT_TRUE(programtest::programFound(programtest::programPath()));
    testsupport::TempProgramFolder home;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CORVIX_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("CORVIX_BACKOFFICE_PASSWORD"), QStringLiteral("unused"));
    p.setProcessEnvironment(env);
    p.start(programtest::programPath(), {QStringLiteral("--setup-back-office")});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("stocksetup"));
        db.setDatabaseName(home.file(QStringLiteral("backoffice.sqlite")));
        ASSERT_TRUE(db.open());
        const QSqlRecord stock = db.record(QStringLiteral("tblStock"));
        for (const char* column : {"Code", "PLU", "DS_SupplierCode", "TransferUnitBaseQty", "BaseUnitAverageCost",
                                   "PriceLevel01", "PriceLevel10", "ExcludedSuiteServiceCharge", "StockType",
                                   "TotalQuantityOnHand", "DataInputUnitType"})
            EXPECT_GE(stock.indexOf(QLatin1String(column)), 0) << column;
        // One set of columns: the movement calls read the ones the stock objects write.
        for (const char* column : {"StockTypeID", "QuantityOnHand", "DataInputUnitTypeID", "LogicalID"})
            EXPECT_LT(stock.indexOf(QLatin1String(column)), 0) << column;
        const QSqlRecord recipe = db.record(QStringLiteral("tblStockRecipe"));
        for (const char* column : {"ParentStockID", "StockID", "Amount", "DoPrint"})
            EXPECT_GE(recipe.indexOf(QLatin1String(column)), 0) << column;
        EXPECT_LT(recipe.indexOf(QStringLiteral("IngredientStockID")), 0);
        EXPECT_LT(stock.indexOf(QStringLiteral("Code")), stock.indexOf(QStringLiteral("PLU")));
        for (const char* table : {"tblCategory", "tblGroup", "tblStockRecipe", "tblStockFamilyStock", "tblStockPriceLevel",
                                  "tblCategoryModifier", "tblStockFamilyItem", "tblStockFamilyRecipeStock",
                                  "tblEmployeeSaleTransaction"})
            EXPECT_TRUE(db.tables().contains(QLatin1String(table), Qt::CaseInsensitive)) << table;
        EXPECT_GE(db.record(QStringLiteral("tblCategory")).indexOf(QStringLiteral("Link2Type")), 0);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stocksetup"));
}

TEST(StockSetup, TheProgramEntryMakesTheStockReferences) {
    shell::InstallProgram();
    ASSERT_NE(objects::StockRef, nullptr);
    ASSERT_NE(objects::CategoryRef, nullptr);
    // The PLU description look-up's own cache.
    ASSERT_NE(objects::StockDynRef, nullptr);
    EXPECT_NE(objects::StockDynRef, objects::StockRef);
    auto& refs = framework::bo::References(framework::bo::kGlobalDirector);
    EXPECT_EQ(refs.FullReference(QStringLiteral("STOCK")), objects::StockRef);
    EXPECT_NE(refs.FullReference(QStringLiteral("STOCKSTUB")), nullptr);
    // The back office's sold-quantity functions and the procedures built on them.
    for (const char* name : {"sp_tblEvent_GetAutoPurchaseOrderData", "sp_tblEvent_GetStocksPhysicalSoldQtyEstimate_Select",
                             "sp_tblEmployeeSaleTransaction_Add", "Query_tblEventLocationStock_PhysicalSoldQty",
                             "Query_tblEventStock_PhysicalSoldQty"})
        EXPECT_TRUE(framework::db::ProcedureProvided(QLatin1String(name))) << name;
    QStringList functions;
    for (const auto& f : framework::db::DeclaredFunctions())
        functions << f.name;
    for (const char* name : {"func_EventLocationStock_PhysicalSoldQty", "func_EventStock_PhysicalSoldQty"})
        EXPECT_TRUE(functions.contains(QLatin1String(name))) << name;
}

} // namespace
