/*
 * Checks the figures a stock item works out from other tables (quantities by location and suite,
 * purchase order balances, included tax), the descriptions looked up by PLU, and the log lines
 * that cost calculations hold back. Most tests save an item, put rows beside it with plain SQL
 * that bypasses the objects, and then ask the item for its figures. The tax levels have to be
 * marked for reload after such an insert, while the quantities are read from the tables again. The
 * log test works on the application's own log, so it counts from the size it finds.
 */
#include <functional>
#include <QCoreApplication>
#include <QDate>

#include "platform/datetime.h"

#include "framework/app/appmgr.h"
#include "framework/common/exceptions.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockingredient.h"
#include "objects/stock/stockinstall.h"
#include "objects/venue/location.h"
#include "objects/venue/suite.h"
#include "objects/venue/taxlevel.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

class StockFiguresTest : public StockTest {
protected:
    // The save gives the item the ID that the SQL rows refer to, and category 7 is the one the tax
    // test later excludes. The check is an EXPECT because ASSERT can't be used in a function that
    // returns a value.
    std::unique_ptr<TStock> stored() {
        auto s = std::make_unique<TStock>();
        s->Code = QStringLiteral("F");
        s->CategoryID = 7;
        s->Save();
        EXPECT_TRUE(s->DB->IsLoaded());
        return s;
    }
    void locationRow(qint32 location, qint32 stock, double onHand, double onOrder) {
        Exec(QStringLiteral("insert into tblLocationStock (ID, LocationID, StockID, Quantity, QuantityOnOrder) "
                            "values (%1, %2, %3, %4, %5)")
                 .arg(++rowID_).arg(location).arg(stock).arg(onHand).arg(onOrder));
    }
    // Last row key used. Googletest builds a new fixture object for each test, so the keys start
    // at 1 again along with the fresh tables.
    int rowID_ = 0;
};

TEST_P(StockFiguresTest, QuantitiesByLocationAndSuiteAreReadAgainOnEveryLook) {
    auto s = stored();
    locationRow(1, s->ID, 5, 2);
    locationRow(2, s->ID, 7, 0);
    locationRow(1, s->ID + 1, 40, 40);  // another item's row
    venue::TLocation one, two, none;
    one.ID = 1;
    two.ID = 2;
    none.ID = 3;
    EXPECT_EQ(s->CalculatedQuantityOnHandAtLocation(&one), 5);
    EXPECT_EQ(s->CalculatedQuantityOnOrderAtLocation(&one), 2);
    EXPECT_EQ(s->CalculatedQuantityOnHandAtLocation(&two), 7);
    EXPECT_EQ(s->CalculatedQuantityOnHandAtLocation(&none), 0);
    EXPECT_EQ(s->CalculatedQuantityOnHandAtLocationQuick(&two), 7);
    EXPECT_EQ(s->CalculatedQuantityOnHandAtLocationQuick(&none), 0);
    // The sum over the item's own rows, 5 + 7; the neighbour's 40 would show up here if the item
    // filter were lost.
    EXPECT_EQ(s->CalculatedQuantityOnHand(), 12);
    TStockStub stub;
    stub.AssignFromStock(*s);
    EXPECT_EQ(stub.CalculatedQuantityOnHandAtLocationQuick(&one), 5);
    // The row changes without the item being told, so a figure kept from the earlier calls would
    // still say 5.
    Exec(QStringLiteral("update tblLocationStock set Quantity = 9 where LocationID = 1 and StockID = %1").arg(s->ID));
    EXPECT_EQ(s->CalculatedQuantityOnHandAtLocation(&one), 9);

    // The quick look-ups, on the item and on the stub, report a null location under the name of
    // the plain on-hand method, so three entries expect the same text.
    const struct { std::function<void()> call; const char* message; } nils[] = {
        {[&] { s->CalculatedQuantityOnHandAtLocation(nullptr); }, "CalculatedQuantityOnHandAtLocation - Unexpected nil parameter"},
        {[&] { s->CalculatedQuantityOnHandAtLocationQuick(nullptr); }, "CalculatedQuantityOnHandAtLocation - Unexpected nil parameter"},
        {[&] { stub.CalculatedQuantityOnHandAtLocationQuick(nullptr); }, "CalculatedQuantityOnHandAtLocation - Unexpected nil parameter"},
        {[&] { s->CalculatedQuantityOnOrderAtLocation(nullptr); }, "CalculatedQuantityOnOrderAtLocation - Unexpected nil parameter"},
        {[&] { s->CalculatedQuantityOnHandAtSuite(nullptr); }, "CalculatedQuantityOnHandAtSuite - Unexpected nil parameter"},
    };
    for (const auto& n : nils) {
        try {
            // A call that returns normally is recorded as a failure and the loop goes on, so one
            // missing exception doesn't hide the others.
            n.call();
            ADD_FAILURE() << n.message;
        } catch (const framework::Exception& e) {
            EXPECT_STREQ(e.what(), n.message);
        }
    }

    // Suites: without the suite table every figure is 0; then the rows count.
    venue::TSuite suite, other;
    suite.ID = 4;
    other.ID = 5;
    EXPECT_EQ(s->CalculatedQuantityOnHandAtSuite(&suite), 0);
    // The inserts below give their values by position, so the column order here matters: the fifth
    // value, 6 for suite 4, is the minimum level that GetParLevel returns.
    Exec(QStringLiteral("create table tblSuiteStock (ID integer primary key, SuiteID integer, StockID integer, "
                        "Quantity double precision, MinimumLevel double precision, Active varchar(1))"));
    Exec(QStringLiteral("insert into tblSuiteStock values (1, 4, %1, 3, 6, 'Y')").arg(s->ID));
    Exec(QStringLiteral("insert into tblSuiteStock values (2, 5, %1, 1, 2, NULL)").arg(s->ID));
    EXPECT_EQ(s->CalculatedQuantityOnHandAtSuite(&suite), 3);
    EXPECT_EQ(s->SuiteCalc->GetParLevel(4), 6);
    EXPECT_TRUE(s->SuiteCalc->GetActive(4));
    // A NULL mark counts as inactive, and suite 6, which has no row at all, has a par level of 0.
    EXPECT_FALSE(s->SuiteCalc->GetActive(5));
    EXPECT_EQ(s->SuiteCalc->GetParLevel(6), 0);
}

TEST_P(StockFiguresTest, QuantityOnOrderCountsNewOrdersNotDeleted) {
    auto s = stored();
    // Set in memory and not saved, so the supply unit figure below has to take it from the object.
    s->DS_SupplyUnitBaseQty = 4;
    // Orders: new with no deleted mark, new kept, new deleted, completed.
    const struct { int id; const char* state; const char* deleted; double ordered, delivered; const char* due; } orders[] = {
        {1, "N", nullptr, 10, 2, "2026-01-10"}, {2, "N", "N", 5, 0, "2026-02-10"},
        {3, "N", "Y", 100, 0, "2025-12-01"}, {4, "C", "N", 100, 0, "2026-01-10"},
    };
    for (const auto& o : orders) {
        // A null pointer becomes a bare NULL while a letter is quoted, which keeps "no mark" apart
        // from "N".
        Exec(QStringLiteral("insert into tblPurchaseOrder (ID, OrderState, IsDeleted) values (%1, '%2', %3)")
                 .arg(o.id).arg(QLatin1String(o.state))
                 .arg(o.deleted ? QStringLiteral("'%1'").arg(QLatin1String(o.deleted)) : QStringLiteral("NULL")));
        // The marker %1 appears twice and one arg call fills both, so each order and its single
        // line share a number.
        Exec(QStringLiteral("insert into tblPurchaseOrderItem (ID, PurchaseOrderID, StockID, BaseUnitQuantity, "
                            "BaseUnitQuantityDelivered, DateDue) values (%1, %1, %2, %3, %4, '%5 00:00:00.000')")
                 .arg(o.id).arg(s->ID).arg(o.ordered).arg(o.delivered).arg(QLatin1String(o.due)));
    }
    // Order 1 leaves 10 - 2 = 8 and order 2 leaves 5, together 13; in supply units of 4 that is
    // 3.25.
    EXPECT_EQ(s->CalculatedQuantityOnOrder(), 13);
    EXPECT_EQ(s->Calc->GetQuantityOnOrderAsSupplyUnit(), 13.0 / 4);
    // Outstanding by due day counts open orders by state alone.
    EXPECT_EQ(s->CalculatedQuantityDeliveredAfterDate(platform::toDateValue(QDate(2026, 2, 1))), 5);
    // Order 1's 8 plus the deleted order 3's 100. Order 4 is due in time as well, but it is
    // completed and stays out.
    EXPECT_EQ(s->CalculatedQuantityDeliveredBeforeDate(platform::toDateValue(QDate(2026, 1, 31))), 108);
    TStock fresh;
    EXPECT_EQ(fresh.CalculatedQuantityDeliveredBeforeDate(platform::toDateValue(QDate(2026, 1, 31))), 0);
}

TEST_P(StockFiguresTest, PriceTaxTakesOutOrAddsTheIncludedTaxesThatApply) {
    auto s = stored();
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (1, 'In price', 'Y')"));
    Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (2, 'Added', 'N')"));
    auto level = [&](int id, int style, const char* active) {
        Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, "
                            "DisplayTax, Active, IsGross) values (%1, %1, 'Tax %1', %2, 10, 0, 'Y', '%3', 'N')")
                 .arg(id).arg(style).arg(QLatin1String(active)));
        venue::TaxLevelRef->MarkForReload();
    };
    // The cases build on each other, since rows from earlier ones stay, so their order matters.
    // Level 1 at 10 percent turns 110 into 110 / 1.1 = 100 when the price includes the tax and
    // into 110 * 1.1 = 121 when it doesn't. The last case takes level 1 away from the item's
    // category, so 110 comes back both ways.
    const struct { const char* name; std::function<void()> setUp; double inclusive, exclusive; } cases[] = {
        {"one included level", [&] { level(1, 1, "Y"); }, 100, 121},
        {"a style not in the price adds nothing", [&] { level(2, 2, "Y"); }, 100, 121},
        {"an inactive level adds nothing", [&] { level(3, 1, "N"); }, 100, 121},
        {"the category excluded", [&] {
             Exec(QStringLiteral("insert into tblTaxLevelCategoryEx (ID, TaxLevelID, CategoryID) values (1, 1, 7)"));
             venue::TaxLevelRef->MarkForReload();
         }, 110, 110},
    };
    // Goes in before level 1 exists; the first case marks the levels for reload after this, so the
    // exclusion is in place when they are read.
    Exec(QStringLiteral("insert into tblTaxLevelPriceLevelEx (ID, TaxLevelID, PriceLevelID) values (1, 1, 2)"));
    for (const auto& c : cases) {
        c.setUp();
        EXPECT_NEAR(s->CalculatePriceTax(1, true, 110), c.inclusive, 1e-9) << c.name;
        EXPECT_NEAR(s->CalculatePriceTax(1, false, 110), c.exclusive, 1e-9) << c.name;
        // Price level 2 is excluded from the one level that applies.
        EXPECT_NEAR(s->CalculatePriceTax(2, true, 110), 110, 1e-9) << c.name;
    }
}

TEST_P(StockFiguresTest, DescriptionsByPLUComeFromTheCachesTheProgramMakes) {
    ASSERT_NE(StockDynRef, nullptr);
    auto s = storeItem(QStringLiteral("P"), 120);
    s->ShortDescription = QStringLiteral("Short P");
    s->SetChanged();
    s->Save();
    EXPECT_EQ(StockDescriptionByPLU(120, true), QStringLiteral("Short P"));
    EXPECT_EQ(StockDescriptionByPLU(120, false), QStringLiteral("Item P"));
    // Nothing has PLU 121 yet. This miss must not be remembered, because item Q takes the number
    // next.
    EXPECT_EQ(StockDescriptionByPLU(121, false), QString());
    // An item stored after the first look-up is found; a deleted one is not.
    auto later = storeItem(QStringLiteral("Q"), 121);
    EXPECT_EQ(StockDescriptionByPLU(121, false), QStringLiteral("Item Q"));
    later->SetRemoved();
    later->Save();
    EXPECT_EQ(StockDescriptionByPLU(121, false), QString());
}

TEST_P(StockFiguresTest, QuantityCostLinesReachTheLogInBatches) {
    framework::TLogDirector& log = *framework::AppMgr->LogDirector;
    // Sends out lines still held from earlier work, which would otherwise arrive later and upset
    // the counts taken from here.
    FlushStockQuantityLog();
    const qsizetype before = log.Entries().size();
    TStockQuantity q;
    q.Stock->DS_SupplyUnitCost = 24;
    q.Stock->DS_SupplyUnitBaseQty = 12;
    q.Stock->TransferUnitBaseQty = 6;
    q.Stock->SellingUnitType.Value = suTransfer;
    q.Amount = 3;
    // One base unit costs 24 / 12 = 2, so an amount of 3 costs 6. Sold in transfer units of 6 base
    // units, the same amount costs 2 * 6 * 3 = 36.
    EXPECT_EQ(q.CalculatedBaseUnitCost(), 6);
    EXPECT_EQ(q.CalculatedSellingUnitCost(), 36);
    EXPECT_EQ(q.CalculatedBaseUnitCost(), 6);
    EXPECT_EQ(log.Entries().size(), before);  // held until the event loop turns
    QCoreApplication::processEvents();
    // One line for each call, in call order; the selling unit cost logs itself as CalculatedCost.
    EXPECT_EQ(log.Entries().mid(before),
              (QStringList{"TStockQuantity|CalculatedBaseUnitCost", "TStockQuantity|CalculatedCost",
                           "TStockQuantity|CalculatedBaseUnitCost"}));
    // A full batch goes at once, without the event loop.
    for (int i = 0; i < kStockQuantityLogBatch; ++i)
        q.CalculatedBaseUnitCost();
    EXPECT_EQ(log.Entries().size(), before + 3 + kStockQuantityLogBatch);
    // Switched off, nothing is held.
    log.Active = false;
    q.CalculatedSellingUnitCost();
    // Back on before the flush, so that a line wrongly held while the log was off would be written
    // and raise the count.
    log.Active = true;
    FlushStockQuantityLog();
    EXPECT_EQ(log.Entries().size(), before + 3 + kStockQuantityLogBatch);
    // A log that ends before the event loop turns again still gets what
    // was held, ahead of its closing line.
    q.CalculatedBaseUnitCost();
    log.EndLog();
    const QStringList tail = log.Entries().mid(before + 3 + kStockQuantityLogBatch);
    ASSERT_EQ(tail.size(), 2) << tail.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tail[0], QStringLiteral("TStockQuantity|CalculatedBaseUnitCost"));
    EXPECT_TRUE(tail[1].contains(QStringLiteral("** Log ended : "))) << tail[1].toStdString();
}

// Runs every test above once for each engine in DB_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, StockFiguresTest, DB_ENGINES);

} // namespace
} // namespace stocktest
