/*
 * Checks the working list behind stock transfers and the figures of a stock reorder. A transfer
 * item holds one line per destination location, and a single query over the list fills in what the
 * source and the destinations have on hand. The reorder calculator combines the order's own
 * quantity and price with the supplier's stored terms. The first test needs no database; the
 * others run once per engine on the purchasing fixture.
 */
#include "objects/stock/stockorder.h"
#include "objects/stock/transferworklist.h"
#include "tests/objects/stock/purchasingfixture.h"

using namespace objects;

namespace stocktest {
namespace {

TEST(TransferWorkList, AnEmptyListAsksNothingAndLinesAddUpPerLocation) {
    TmgrTempTransferItem list;
    list.QueryQuantityOnHand();
    EXPECT_EQ(list.QueriesRun, 0);

    TTempTransferItem* item = list.Add();
    item->Stock().ID = 5;
    venue::TLocation a, b;
    a.ID = 1;
    b.ID = 2;
    item->DestLocationAdd(a);
    item->DestLocationAdd(b);
    // Location 1 is asked for twice but keeps one line, so the count below is 2 and not 3.
    item->DestLocationAdd(a);
    ASSERT_EQ(item->GetLines().GetCount(), 2);
    item->GetLines().ObjectByLocation(1)->Quantity.Amount = 4;
    item->GetLines().ObjectByLocation(2)->Quantity.Amount = 6;
    EXPECT_DOUBLE_EQ(item->CalculatedSourceLocationTransferQuantity(), 10);
    item->GetLines().ObjectByLocation(1)->SetRemoved();
    // Adding a location whose line was removed brings that line back instead of making a second
    // one.
    item->DestLocationAdd(a);
    EXPECT_FALSE(item->GetLines().ObjectByLocation(1)->IsRemoved());
    item->Event1Qty = 3;
    // ClearData keeps both destination lines and resets only their amounts and the event quantity:
    // the sum drops from 10 to 0.
    item->ClearData();
    EXPECT_EQ(item->GetLines().GetCount(), 2);
    EXPECT_EQ(item->CalculatedSourceLocationTransferQuantity(), 0);
    EXPECT_EQ(item->Event1Qty, 0);
    // Without a source location nothing is asked either.
    list.QueryQuantityOnHand();
    EXPECT_EQ(list.QueriesRun, 0);
    EXPECT_EQ(item->UnitType.Value, suBase);
}

class OrderingTest : public PurchasingTest {};

TEST_P(OrderingTest, OneQueryFillsTheQuantitiesOnHandOfTheWholeList) {
    const qint32 source = storeLocation(1, QStringLiteral("Store"));
    const qint32 bar = storeLocation(2, QStringLiteral("Bar"));
    const qint32 kiosk = storeLocation(3, QStringLiteral("Kiosk"));
    auto ale = storeUnitItem(QStringLiteral("ALE"), 1);
    auto stout = storeUnitItem(QStringLiteral("STOUT"), 2);
    // The item has 20 at the source and 4 and 6 at the two destinations. STOUT gets no rows at
    // all. The marker %4 appears three times and each one is replaced by the same stock ID.
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity) values (%1, %4, 20), (%2, %4, 4), (%3, %4, 6)")
             .arg(source).arg(bar).arg(kiosk).arg(ale->ID));
    TmgrTempTransferItem list;
    for (const TStock* s : {ale.get(), stout.get()}) {
        TTempTransferItem* item = list.Add();
        item->Stock().Assign(s);
        item->Source.Location.ID = source;
        for (qint32 l : {bar, kiosk}) {
            venue::TLocation loc;
            loc.ID = l;
            item->DestLocationAdd(loc);
        }
    }
    // This item has no source location and an ID that no stored stock item uses, so the query
    // leaves it unknown and its unit type stays suBase.
    TTempTransferItem* unknown = list.Add();
    unknown->Stock().ID = 987654;
    list.QueryQuantityOnHand();
    EXPECT_EQ(list.QueriesRun, 1);
    TTempTransferItem* a = list.ObjectByStockID(ale->ID);
    EXPECT_DOUBLE_EQ(a->SourceQuantity, 20);
    // The destination figure is the sum over the item's lines, 4 + 6.
    EXPECT_DOUBLE_EQ(a->DestQuantity, 10);
    EXPECT_TRUE(a->QuantitiesKnown);
    EXPECT_EQ(a->UnitType.Value, suTransfer);
    EXPECT_DOUBLE_EQ(a->CalculatedDestLocationsQuantityOnHand(), 10);
    EXPECT_DOUBLE_EQ(a->CalculatedSourceLocationQuantityOnHand(), 20);
    // A stored item without location rows counts as 0 on hand.
    EXPECT_DOUBLE_EQ(list.ObjectByStockID(stout->ID)->DestQuantity, 0);
    EXPECT_FALSE(unknown->QuantitiesKnown);
    EXPECT_EQ(unknown->UnitType.Value, suBase);
}

TEST_P(OrderingTest, ReorderFiguresFollowTheSuppliersTerms) {
    auto acme = storeSupplier(QStringLiteral("ACME"));
    auto ale = storeUnitItem(QStringLiteral("ALE"), 1);
    // One supply unit costs 18 and holds 12 base units; an order parcel holds 24 base units.
    auto terms = storeTerms(*ale, *acme, 18, 12);
    terms->OrderUnitQty = 24;
    terms->SetChanged();
    terms->Save();
    TStockOrder order;
    order.Supplier.Assign(acme.get());
    order.Quantity.Stock->Assign(ale.get());
    order.Quantity.Amount = 30;
    order.Quantity.AltPrice = 1.40;
    TStockOrderCalc& c = *order.Calc;
    // 30 base units are 30 / 12 = 2.5 supply units and 30 / 24 = 1.25 parcels. The supplier's base
    // unit cost is 18 / 12 = 1.5. The order's own price of 1.40 gives 1.40 * 12 = 16.80 per supply
    // unit, and 2.5 of them cost 42.
    EXPECT_DOUBLE_EQ(c.GetRequireSupplyUnitQuantity(), 2.5);
    EXPECT_DOUBLE_EQ(c.GetOrderParcels(), 1.25);
    EXPECT_DOUBLE_EQ(c.GetOrderBaseUnitQuantity(), 30);
    EXPECT_DOUBLE_EQ(c.GetOrderSupplyUnitQuantity(), 2.5);
    EXPECT_DOUBLE_EQ(c.GetSupplierBaseUnitCost(), 1.5);
    EXPECT_DOUBLE_EQ(c.GetSupplierSupplyUnitCost(), 18);
    EXPECT_NEAR(c.GetOrderSupplyUnitCost(), 16.80, 1e-9);
    EXPECT_NEAR(c.GetOrderTotalCost(), 42, 1e-9);
    EXPECT_DOUBLE_EQ(c.GetQuantityOnHandAfterOrder(), c.GetQuantityOnHand() + 30);
    // With no parcel size the parcels and the ordered base quantity are 0, although the order
    // still asks for 30.
    terms->OrderUnitQty = 0;
    terms->SetChanged();
    terms->Save();
    EXPECT_EQ(c.GetOrderParcels(), 0); // every read recalculates
    EXPECT_EQ(c.GetOrderBaseUnitQuantity(), 0);

    auto other = storeSupplier(QStringLiteral("OTHER"));
    // This supplier has no terms for the item, so the order adds nothing to the quantity on hand,
    // and 3 supply units convert to an amount of 0.
    order.Supplier.Assign(other.get());
    EXPECT_EQ(c.GetRequireSupplyUnitQuantity(), 0);
    EXPECT_EQ(c.GetOrderParcels(), 0);
    EXPECT_EQ(c.GetQuantityOnHandAfterOrder(), c.GetQuantityOnHand());
    order.SetAmountAsSupplyUnit(3);
    EXPECT_EQ(order.Quantity.Amount, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, OrderingTest, DB_ENGINES);

} // namespace
} // namespace stocktest
