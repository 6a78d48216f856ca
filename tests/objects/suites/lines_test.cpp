/*
 * Checks how sale lines and payments work out their amounts, which payments enter which sum, and
 * how the adjusted mark is written. The objects are built in memory with the fixture's helpers,
 * and stored values are read back with direct queries, because an object and its row can differ.
 */
#include "objects/suites/sale.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

class SaleLineTest : public SuiteTest {};

TEST_P(SaleLineTest, LineOfSellingUnitsIsStoredInBaseUnits) {
    // A selling unit of two base units (the transfer unit).
    auto stock = item(QStringLiteral("W"), 201, 3, QStringLiteral("Wine"), QStringLiteral("T"), 2);
    auto s = sale(QStringLiteral("1"));
    TSaleItem* l = s->Items->Add();
    // The item supplies the unit size: 3 selling units of 2 become 6 base units. AltPrice is per
    // base unit, so the total is 6 x 1.5 = 9, not 3 x 1.5.
    l->Quantity.Stock->Assign(stock.get());
    l->Quantity.SetAmountAsSellingUnit(3);
    l->Quantity.AltPrice = 1.5;
    EXPECT_DOUBLE_EQ(l->CalculatedAmount(), 3);
    EXPECT_DOUBLE_EQ(l->CalculatedAltTotalPrice(), 9);
    s->Items->SetChanged();
    s->Save();
    ASSERT_TRUE(s->DB->IsLoaded());
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select UnitQuantity from tblSaleItem")).toDouble(), 6);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select UnitPrice from tblSaleItem")).toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select TotalPrice from tblSaleItem")).toDouble(), 9);
    EXPECT_EQ(Number(QStringLiteral("select StockPLU from tblSaleItem")), 201);
}

TEST_P(SaleLineTest, PaymentsCountByMediaNumberAndCashType) {
    addMedia(1, 65497, QStringLiteral("Added tax"), 0);
    addMedia(2, 1, QStringLiteral("Cash"), 1);
    addMedia(3, 8, QStringLiteral("Voucher"), 0);
    addMedia(4, 65533, QStringLiteral("Change"), 4);
    addMedia(5, 50010, QStringLiteral("Euro"), 0);
    addMedia(6, 99, QStringLiteral("No Sale"), 0);
    // The first field is the row ID given to addMedia, not the media number; the payment gets its
    // number and cash type through that ID. Cash (row 2) enters the total but not the balance, the
    // voucher (row 3) enters both, and change (row 4) is not even shown on the receipt.
    const struct { int media; bool total, balance, shown; } cases[] = {
        {1, false, false, true}, {2, true, false, true}, {3, true, true, true},
        {4, false, false, false}, {5, false, false, true}, {6, false, false, true},
    };
    for (const auto& c : cases) {
        TSaleTransaction t;
        t.Media.ID = c.media;
        EXPECT_EQ(t.IsIncludedInTotalAmount(), c.total) << c.media;
        EXPECT_EQ(t.IsIncludedInBAlance(), c.balance) << c.media;
        EXPECT_EQ(t.IsDisplayedOnReceipt(), c.shown) << c.media;
    }
    // A removed payment still counts; a removed line does not.
    auto s = sale(QStringLiteral("2"));
    // Both media used here enter the total, so the sum is 4 + 6 = 10 with the removed payment
    // included.
    pay(*s, 3, 4)->SetRemoved();
    pay(*s, 2, 6);
    EXPECT_DOUBLE_EQ(s->Transactions->CalculatedTotalAmount(), 10);
    EXPECT_EQ(s->Transactions->ItemByLogicalID(12345), nullptr);
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    line(*s, *stock, 1, 2)->SetRemoved();
    line(*s, *stock, 1, 3);
    EXPECT_DOUBLE_EQ(s->Items->CalculatedTotalPrice(), 3);
    TmgrSaleItem empty;
    EXPECT_EQ(empty.ObjectByStock(stock.get()), nullptr);
}

TEST_P(SaleLineTest, AdjustedMarkReachesOnlyStoredUnchangedRows) {
    addMedia(2, 1, QStringLiteral("Cash"), 1);
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    auto s = sale(QStringLiteral("3"));
    TSaleItem* l = line(*s, *stock, 1, 2);
    TSaleTransaction* p = pay(*s, 2, 2);
    // Before the first Save there is no row to mark, so the call reports false.
    EXPECT_FALSE(l->SetAdjusted());
    EXPECT_FALSE(p->SetAdjusted());
    s->Save();
    ASSERT_TRUE(s->DB->IsLoaded());
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblSaleItem")), QStringLiteral("N"));
    EXPECT_TRUE(l->SetAdjusted());
    EXPECT_TRUE(p->SetAdjusted());
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblSaleItem")), QStringLiteral("Y"));
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblSaleTransaction")), QStringLiteral("Y"));
    // SetAdjusted writes to the table only: the object in memory keeps its old value after a
    // successful call.
    EXPECT_EQ(l->Adjusted, QStringLiteral("N"));
}

INSTANTIATE_TEST_SUITE_P(Engines, SaleLineTest, DB_ENGINES);

} // namespace
} // namespace suitetest
