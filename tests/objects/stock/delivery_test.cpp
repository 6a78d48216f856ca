/*
 * Runs purchase deliveries against the test database and reads the tables back with SQL to see
 * what a save wrote. The fixture stores a supplier, two items and two locations. A test builds a
 * delivery from an order or from a single posted line, saves it, often several times, and compares
 * stock, costs and movements. A completed delivery posts on Save, while an open one posts nothing.
 * Each line remembers what it has posted, so a further save may only add the difference. Tests
 * that edit a saved delivery call SetChanged before they save it again.
 */
#include "objects/stock/purchasedelivery.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/stock/purchasingfixture.h"

using namespace framework::bo;
using namespace objects;

namespace stocktest {
namespace {

class DeliveryTest : public PurchasingTest {
protected:
    // The base fixture runs first because the stores below need its database.
    void SetUp() override {
        PurchasingTest::SetUp();
        // A fatal failure in the base only leaves that function, so without this check the stores
        // below would run on a half-prepared database.
        if (HasFatalFailure())
            return;
        supplier = storeSupplier(QStringLiteral("ACME"));
        ale = storeUnitItem(QStringLiteral("ALE"), 1);
        stout = storeUnitItem(QStringLiteral("STOUT"), 2);
        a = storeLocation(1, QStringLiteral("Bar A"));
        b = storeLocation(2, QStringLiteral("Bar B"));
    }
    // An order of ale 10 (6 delivered) and stout 4 (4 delivered).
    std::unique_ptr<TPurchaseOrder> storeOrder() {
        // The delivered quantities go straight into the rows after the save. The returned object
        // was not read again, so only the table knows the 6 and the 4.
        auto o = std::make_unique<TPurchaseOrder>();
        o->Ref = QStringLiteral("PO1");
        o->Supplier.Assign(supplier.get());
        o->TaxLevel = 10;
        o->PostOrderItem(*ale, 10, false, 5, true);
        o->PostOrderItem(*stout, 4, false, 5, true);
        o->Save();
        Exec(QStringLiteral("update tblPurchaseOrderItem set BaseUnitQuantityDelivered = 6 where StockID = %1").arg(ale->ID));
        Exec(QStringLiteral("update tblPurchaseOrderItem set BaseUnitQuantityDelivered = 4 where StockID = %1").arg(stout->ID));
        return o;
    }
    // A closed delivery of one line at location A, not yet saved.
    std::unique_ptr<TPurchaseDelivery> closed(double quantity, double price = 5) {
        // PreviousLocation starts equal to Location, so the first save sees no move. A test that
        // wants a move changes Location alone afterwards.
        auto d = std::make_unique<TPurchaseDelivery>();
        d->Supplier.Assign(supplier.get());
        d->ClerkID = 77;
        d->Location.ID = a;
        d->PreviousLocation.ID = a;
        d->PostDeliveryItem(*ale, quantity, true, price, true, 0, false);
        // The completed state is what makes Save post. The object has not been loaded from a row,
        // so it does not count as closed at load.
        d->DeliveryState.Value = TEnumPurchaseOrderState::osCompleted;
        return d;
    }
    std::unique_ptr<TSupplier> supplier;
    std::unique_ptr<TStock> ale, stout;
    qint32 a = 0, b = 0;
};

TEST_P(DeliveryTest, CopyFromTheOrderTakesWhatIsOutstandingAndCountsPostedQuantitiesBack) {
    auto order = storeOrder();
    TPurchaseDelivery d;
    d.OrderNumber = QStringLiteral("PO1");
    d.CopyDataFromOrder(true, true);
    ASSERT_EQ(d.GetItems().GetCount(), 2);
    // Ordered less delivered: 10 - 6 = 4 for ale and 4 - 4 = 0 for stout. The fully delivered line
    // is still created, with quantity 0, which is why the count above is 2.
    EXPECT_DOUBLE_EQ(d.GetItems().ObjectByStock(ale->ID)->Quantity.Amount, 4);
    EXPECT_DOUBLE_EQ(d.GetItems().ObjectByStock(stout->ID)->Quantity.Amount, 0);
    EXPECT_EQ(d.Supplier.ID, supplier->ID);
    EXPECT_DOUBLE_EQ(d.TaxLevel, 10);

    // Once 4 are posted, the order shows all ten delivered; the copy counts the four back.
    d.GetItems().ObjectByStock(ale->ID)->PostedQuantity = 4;
    // Now 10 - 10 leaves nothing outstanding, and the 4 this delivery posted itself are added
    // back, giving 4 again. The posted quantity therefore has to travel with the lines into the
    // second object.
    Exec(QStringLiteral("update tblPurchaseOrderItem set BaseUnitQuantityDelivered = 10 where StockID = %1").arg(ale->ID));
    TPurchaseDelivery again;
    again.Assign(&d);
    again.AssignSubjects(&d);
    again.OrderNumber = QStringLiteral("PO1");
    again.CopyDataFromOrder(true, true);
    EXPECT_DOUBLE_EQ(again.GetItems().ObjectByStock(ale->ID)->Quantity.Amount, 4);
}

TEST_P(DeliveryTest, AnOrderNumberThatMatchesNoOrderTakesTheTaxLevelOfOptionNinetyThree) {
    // Text that is no number gives 0, and so does "nan", which a number parser may accept and
    // which would then spoil every sum it enters.
    const struct { const char* option; double tax; } cases[] = {{"12.5", 12.5}, {"x", 0}, {"nan", 0}};
    for (const auto& c : cases) {
        Exec(QStringLiteral("delete from tblSystemOption where ID = 93"));
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (93, '%1', 'Tax')").arg(QLatin1String(c.option)));
        // The option list may already be in memory from the case before. Without the reload the
        // second case could still see 12.5.
        if (SystemOptionRef)
            SystemOptionRef->MarkForReload();
        TPurchaseDelivery d;
        d.SetOrderNumber(QStringLiteral("NO-SUCH"));
        d.CopyDataFromOrder_Main();
        EXPECT_DOUBLE_EQ(d.TaxLevel, c.tax) << c.option;
        EXPECT_TRUE(d.IsUnscheduled());
    }
    // A delivery naming a missing order by ID saves as unscheduled.
    TPurchaseDelivery d;
    d.PurchaseOrder->ID = 9999;
    d.Save();
    // The unknown id 9999 must not reach the row: 0 is stored in its place.
    EXPECT_EQ(Number(QStringLiteral("select PurchaseOrderID from tblPurchaseDelivery where ID = %1").arg(d.ID)), 0);
}

TEST_P(DeliveryTest, PayedModeTwoTakesUnpaidAndNullRows) {
    // Row C has NULL in both flags, so it shows that NULL counts as not paid and as not deleted. A
    // plain comparison with 'N' would lose it in SQL.
    Exec(QStringLiteral("insert into tblPurchaseDelivery (OrderNumber, Payed, IsDeleted) values ('A', 'Y', 'N'), ('B', 'N', 'N'), ('C', NULL, NULL)"));
    TmgrPurchaseDelivery m;
    m.Filter.PayedMode = bfFilterNo;
    m.Load();
    QStringList numbers;
    for (int i = 0; i < m.GetCount(); ++i)
        numbers << m.GetItem(i)->OrderNumber;
    EXPECT_EQ(numbers, QStringList({QStringLiteral("B"), QStringLiteral("C")}));

    // A department takes its own deliveries and those of no department.
    Exec(QStringLiteral("update tblPurchaseDelivery set DepartmentID = 5 where OrderNumber = 'A'"));
    Exec(QStringLiteral("update tblPurchaseDelivery set DepartmentID = 6 where OrderNumber = 'B'"));
    // A new list starts without the paid filter, so the paid row A can appear here. C still has no
    // department and comes along, while B belongs to department 6.
    TmgrPurchaseDelivery department;
    department.Filter.DepartmentID = 5;
    department.Load();
    numbers.clear();
    for (int i = 0; i < department.GetCount(); ++i)
        numbers << department.GetItem(i)->OrderNumber;
    EXPECT_EQ(numbers, QStringList({QStringLiteral("A"), QStringLiteral("C")}));
}

TEST_P(DeliveryTest, ClosingPostsOneMovementWithTheDeliveryClerkAndTheFiguresFollow) {
    auto order = storeOrder();
    TPurchaseDelivery d;
    d.OrderNumber = QStringLiteral("PO1");
    d.CopyDataFromOrder(true, true);
    d.Location.ID = a;
    d.ClerkID = 77;
    d.Save(); // open: nothing posted
    EXPECT_EQ(movements(), 0);
    // The state is assigned directly to a member, so the test itself marks the delivery as changed
    // before saving.
    d.DeliveryState.Value = TEnumPurchaseOrderState::osCompleted;
    d.SetChanged();
    d.Save();
    EXPECT_EQ(movements(), 1); // the line of 0 writes none
    // The query has no WHERE clause because exactly one movement exists at this point; %1 takes
    // the column to read. The same text serves below as a subquery for the movement type.
    const QString m = QStringLiteral("select %1 from tblLocationStockMovement");
    EXPECT_DOUBLE_EQ(Raw(m.arg(QStringLiteral("Quantity"))).toDouble(), 4);
    EXPECT_EQ(Number(m.arg(QStringLiteral("ClerkID"))), 77);
    EXPECT_EQ(Number(m.arg(QStringLiteral("LocationID"))), a);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblMovementType where ID = (%1)").arg(m.arg(QStringLiteral("MoveTypeID")))),
              QStringLiteral("DELIVERY"));
    EXPECT_DOUBLE_EQ(onHand(a, ale->ID), 4);
    // The 6 delivered before plus the 4 posted now make 10, the whole order, so nothing of ale
    // stays on order.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select BaseUnitQuantityDelivered from tblPurchaseOrderItem where StockID = %1").arg(ale->ID)).toDouble(), 10);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select TotalQuantityOnOrder from tblStock where ID = %1").arg(ale->ID)).toDouble(), 0);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select TotalQuantityOnHand from tblStock where ID = %1").arg(ale->ID)).toDouble(), 4);
    EXPECT_GT(Raw(QStringLiteral("select LastDelivery from tblSupplier where ID = %1").arg(supplier->ID)).toString().size(), 0);

    // Loaded closed, the delivery never posts movements again.
    TPurchaseDelivery loaded;
    loaded.ID = d.ID;
    loaded.Load();
    EXPECT_TRUE(loaded.ClosedAtLoad);
    // The line goes from 4 to 9, a difference that would be posted on an object closed in memory.
    // Here ClosedAtLoad holds it back and the movement count stays at 1.
    loaded.GetItems().GetItem(0)->Quantity.Amount = 9;
    loaded.GetItems().GetItem(0)->SetChanged();
    loaded.SetChanged();
    loaded.Save();
    EXPECT_EQ(movements(), 1);
}

TEST_P(DeliveryTest, MovingALocationMovesThePostedQuantityAndAThirdSaveChangesNothing) {
    auto d = closed(12);
    d->Save();
    EXPECT_DOUBLE_EQ(d->GetItems().GetItem(0)->PostedQuantity, 12);
    // Only Location changes. The save has to take the 12 out of the old location and put them into
    // the new one.
    d->Location.ID = b;
    d->SetChanged();
    d->Save();
    EXPECT_DOUBLE_EQ(onHand(a, ale->ID), 0);
    EXPECT_DOUBLE_EQ(onHand(b, ale->ID), 12);
    EXPECT_EQ(movements(QStringLiteral("LocationID = %1 and Quantity = -12").arg(a)), 1);
    // Read after the move, so that the comparison at the end covers the third save alone.
    const double average = Raw(QStringLiteral("select BaseUnitAverageCost from tblStock where ID = %1").arg(ale->ID)).toDouble();
    d->SetChanged();
    d->Save();
    // Three in all: +12 at the first location, -12 there for the move and +12 at the second. The
    // last save adds none.
    EXPECT_EQ(movements(), 3);
    EXPECT_DOUBLE_EQ(onHand(b, ale->ID), 12);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select BaseUnitAverageCost from tblStock where ID = %1").arg(ale->ID)).toDouble(), average);
}

TEST_P(DeliveryTest, TheEventsStockIsAdjustedOncePerQuantityByTheEventsProgress) {
    // A pending event goes to the pre-transfer procedure and an open one to the event procedure. A
    // warehouse location calls neither, even with the event open.
    const struct { qint32 progress; bool warehouse; const char* call; } cases[] = {
        {esPending, false, "sp_tblEventLocationStock_PreTransferAdj"},
        {esOpen, false, "sp_tblEventLocationStock_EventTransferAdj"},
        {esOpen, true, nullptr}};
    int n = 10;
    for (const auto& c : cases) {
        // The recorded calls are shared by all cases, so they are emptied before each one to make
        // the counts below hold.
        EventAdjustments().clear();
        // Numbers 11 to 13 stay clear of locations 1 and 2 from the fixture.
        ++n;
        const qint32 location = storeLocation(n, QStringLiteral("L%1").arg(n), c.warehouse);
        const qint32 event = storeEvent(c.progress);
        auto d = closed(12);
        d->Location.ID = location;
        d->PreviousLocation.ID = location;
        d->EventID = event;
        d->Save();
        d->SetChanged();
        d->Save(); // nothing more to post
        if (!c.call) {
            EXPECT_TRUE(EventAdjustments().isEmpty()) << EventAdjustments().join(QLatin1Char('|')).toStdString();
            continue;
        }
        ASSERT_EQ(EventAdjustments().size(), 1) << EventAdjustments().join(QLatin1Char('|')).toStdString();
        // The recorded text is the procedure, then event, location, item and quantity. One entry
        // after two saves shows that the second found nothing left to post.
        EXPECT_EQ(EventAdjustments()[0], QStringLiteral("%1:%2,%3,%4,12,0").arg(QLatin1String(c.call)).arg(event).arg(location).arg(ale->ID));
        // Raised quantity on the same object: only the difference.
        d->GetItems().GetItem(0)->Quantity.Amount = 15;
        d->SetChanged();
        d->Save();
        ASSERT_EQ(EventAdjustments().size(), 2);
        // 15 less the 12 already posted leaves 3.
        EXPECT_TRUE(EventAdjustments()[1].endsWith(QStringLiteral(",3,0")));
    }
}

TEST_P(DeliveryTest, TheAverageCostTakesInEachQuantityOnceWithItsShareOfTheDeliveryCost) {
    // Delivery cost 10 over line totals 60 and 40: 6 for the first line, 0.5 per base unit.
    auto d = closed(12, 5);
    // Line totals are 12 * 5 = 60 and 8 * 5 = 40, so ale carries 60 of 100 parts of the delivery
    // cost.
    d->PostDeliveryItem(*stout, 8, true, 5, true, 0, false);
    d->DeliveryCost = 10;
    auto* first = d->GetItems().ObjectByStock(ale->ID);
    EXPECT_DOUBLE_EQ(first->CalculatedTotalPrice(), 60);
    EXPECT_DOUBLE_EQ(first->CalculatedAmortisedDeliveryCostPerSupplyUnit(), 6);
    EXPECT_DOUBLE_EQ(first->CalculatedAmortisedDeliveryCostPerBaseUnit(), 0.5);
    d->Save();
    const QString avg = QStringLiteral("select BaseUnitAverageCost from tblStock where ID = %1");
    // No ale was in stock before, so the average is the price 5 plus the 0.5 share of the delivery
    // cost.
    EXPECT_DOUBLE_EQ(Raw(avg.arg(ale->ID)).toDouble(), 5.5);
    for (int i = 0; i < 2; ++i) {
        d->SetChanged();
        d->Save();
    }
    EXPECT_DOUBLE_EQ(Raw(avg.arg(ale->ID)).toDouble(), 5.5);
    // The row records how much of the line has entered the average. Once that equals the quantity
    // of 12, later saves have nothing to take in.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select AverageQuantityPosted from tblPurchaseDeliveryItem where StockID = %1").arg(ale->ID)).toDouble(), 12);

    TPurchaseDelivery empty;
    // With no quantity the line total and the sum of totals are both 0. The share must come out as
    // 0 and not as the result of 0 / 0.
    TPurchaseDeliveryItem* zero = empty.PostDeliveryItem(*ale, 0, true, 5, true, 0, false);
    empty.DeliveryCost = 10;
    EXPECT_EQ(zero->CalculatedAmortisedDeliveryCostPerSupplyUnit(), 0);
}

// A line reads its item's terms with the delivery's supplier once, however
// often its prices are asked (a shared delivery cost asks every line's total
// for each line); another supplier, or a cost the line wrote, reads them
// again.
TEST_P(DeliveryTest, ALineReadsItsSupplierTermsOncePerItemAndSupplier) {
    storeTerms(*ale, *supplier, 5, 1, ttExclusive);
    storeTerms(*stout, *supplier, 5, 1, ttExclusive);
    auto other = storeSupplier(QStringLiteral("OTHER"));
    storeTerms(*ale, *other, 5, 1, ttInclusive);
    auto d = closed(12, 5);
    d->PostDeliveryItem(*stout, 8, true, 5, true, 0, false);
    d->TaxLevel = 10;
    d->DeliveryCost = 10;
    auto* first = d->GetItems().ObjectByStock(ale->ID);
    auto* second = d->GetItems().ObjectByStock(stout->ID);
    // The log starts after the lines are posted, so reads made while building the delivery are not
    // counted. The count below runs over the whole log and only grows: 2 first, then 3.
    venuetest::StatementLog log;
    const auto reads = [&log] {
        return log.Lines().filter(QStringLiteral("from tblStockSupplier where StockID"), Qt::CaseInsensitive).size();
    };
    for (int round = 0; round < 3; ++round)
        for (auto* line : {first, second}) {
            // The terms exclude tax, so 10 percent is added: 60 becomes 66 and 40 becomes 44.
            EXPECT_DOUBLE_EQ(line->CalculatedTotalPrice(), line == first ? 66 : 44);
            line->CalculatedAmortisedDeliveryCostPerBaseUnit();
            line->CalculatedTax();
        }
    // Tax does not shift the shares: 10 * 66 / 110 is still 6.
    EXPECT_DOUBLE_EQ(first->CalculatedAmortisedDeliveryCostPerSupplyUnit(), 6);
    EXPECT_EQ(reads(), 2) << "once for each line";

    d->Supplier.Assign(other.get());
    EXPECT_DOUBLE_EQ(first->CalculatedTotalPrice(), 60) << "the other supplier's terms include the tax";
    EXPECT_DOUBLE_EQ(first->CalculatedTotalPrice(), 60);
    EXPECT_EQ(reads(), 3);
    EXPECT_DOUBLE_EQ(first->CalculatedSupplierUnitCost(), 5 * 1.1);
    first->Quantity.AltPrice = 4;
    first->WriteStockPrice();
    EXPECT_DOUBLE_EQ(first->CalculatedSupplierUnitCost(), 4 * 1.1) << "the cost the line wrote";
}

TEST_P(DeliveryTest, AFailedMovementLeavesNeitherTheLineNorTheDeliveryAndIsRaised) {
    auto d = closed(12);
    // Without the table the movement insert fails in the middle of Save, after which no row of the
    // delivery may remain.
    Exec(QStringLiteral("drop table tblLocationStockMovement"));
    EXPECT_ANY_THROW(d->Save());
    EXPECT_TRUE(handler().boxes.contains(QStringLiteral("Error writing delivery movements"))) << handler().boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPurchaseDeliveryItem")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPurchaseDelivery")), 0);
    EXPECT_DOUBLE_EQ(onHand(a, ale->ID), 0);
    // The memory side has to match the tables: a posted quantity of 12 here would claim stock that
    // no movement holds.
    EXPECT_EQ(d->GetItems().GetItem(0)->PostedQuantity, 0);
}

TEST_P(DeliveryTest, NotANumberQuantitiesAndPricesArriveAsZero) {
    auto d = closed(std::nan(""), std::nan(""));
    d->Save();
    // Quantity and price were both not-a-number. The line is stored with quantity 0, and a line of
    // 0 writes no movement.
    EXPECT_EQ(movements(), 0);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select BaseUnitQuantity from tblPurchaseDeliveryItem")).toDouble(), 0);
    // No Save follows: the call itself writes the flag into the row. A delivery without a row, as
    // below, keeps its flag unset.
    d->WriteDeliveryPrinted();
    EXPECT_EQ(Text(QStringLiteral("select Printed from tblPurchaseDelivery where ID = %1").arg(d->ID)), QStringLiteral("Y"));
    TPurchaseDelivery unsaved;
    unsaved.WriteDeliveryPrinted();
    EXPECT_FALSE(unsaved.Printed);
}

INSTANTIATE_TEST_SUITE_P(Engines, DeliveryTest, DB_ENGINES);

} // namespace
} // namespace stocktest
