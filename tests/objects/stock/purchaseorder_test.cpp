/*
 * Checks purchase orders from single lines up to concurrent use. The first tests work on objects
 * in memory: outstanding amounts, due dates, states and whether an order is satisfied. The rest
 * run once per engine and follow an order through numbering, saving, reloading and closing, along
 * with what a save changes elsewhere, namely the stock row's quantity on order and the order's
 * deliveries. They often read the tables directly, so that a result is checked in the database and
 * not just in the object that was saved.
 */
#include <cmath>
#include <thread>

#include "objects/stock/purchasedelivery.h"
#include "objects/stock/purchaseorder.h"
#include "tests/objects/stock/purchasingfixture.h"

using namespace framework::bo;
using namespace objects;

namespace stocktest {
namespace {

TEST(PurchaseOrderLines, OutstandingCountsOnlyWhatIsStillOwedAndDueDatesSkipUnset) {
    TmgrPurchaseOrderItem lines;
    auto* a = lines.Add();
    a->Quantity.Amount = 10;
    a->QuantityDelivered.Amount = 12;
    auto* b = lines.Add();
    b->Quantity.Amount = 5;
    b->QuantityDelivered.Amount = 2;
    // The first line is over-delivered by 2 and counts as 0, not as -2, so it cannot hide the 5 -
    // 2 = 3 still owed on the second.
    EXPECT_DOUBLE_EQ(lines.CalculatedTotalQuantityOutstanding(), 3);
    a->DateDue = 0;
    b->DateDue = 45000;
    // With one line at 0 the first due date is 0 and the last is 45000. Once both lines are dated,
    // they are 45000 and 45010.
    EXPECT_EQ(lines.CalculatedDateDueFirst(), 0);
    EXPECT_EQ(lines.CalculatedDateDueLast(), 45000);
    a->DateDue = 45010;
    EXPECT_EQ(lines.CalculatedDateDueFirst(), 45000);
    EXPECT_EQ(lines.CalculatedDateDueLast(), 45010);
}

TEST(PurchaseOrderStates, CharactersTextsAndSets) {
    // Lower case is accepted, and a character that stands for no state falls back to osNew.
    EXPECT_EQ(ReturnCharAsPurchaseOrderState(QStringLiteral("a")), TEnumPurchaseOrderState::osCancelled);
    EXPECT_EQ(ReturnCharAsPurchaseOrderState(QStringLiteral("?")), TEnumPurchaseOrderState::osNew);
    TPurchaseOrderState s;
    s.Value = TEnumPurchaseOrderState::osSubmitted;
    EXPECT_EQ(s.GetAsString(), QStringLiteral("Pending"));
    s.Value = TEnumPurchaseOrderState::osCancelled;
    EXPECT_EQ(s.GetAsString(), QStringLiteral("Delivered"));
    TPurchaseOrderStates set;
    set.AddCancelled();
    set.AddNew();
    // The text follows a fixed order of states, not the order of adding: 'N' comes first although
    // it was added last. The quoted, comma-separated form fits an SQL in list.
    EXPECT_EQ(set.GetAsString(), QStringLiteral("'N','A'"));
}

TEST(PurchaseOrderSatisfaction, ReturnsAreSatisfiedWhenDeliveredDownToTheirQuantity) {
    // The sign of the ordered amount sets the direction. A return of 5 with 3 sent back (-5, -3)
    // is still open, even though -3 is the greater number.
    const struct { double ordered, delivered; bool satisfied; } cases[] = {
        {-5, -5, true}, {-5, -3, false}, {10, 10, true}, {10, 9, false}, {0, 0, true}};
    for (const auto& c : cases) {
        TPurchaseOrder order;
        auto* line = order.GetItems().Add();
        line->Quantity.Amount = c.ordered;
        line->QuantityDelivered.Amount = c.delivered;
        EXPECT_EQ(order.IsOrderSatisfied(), c.satisfied) << c.ordered << "/" << c.delivered;
    }
    TPurchaseOrder empty;
    // An order without lines has nothing outstanding, so it counts as satisfied.
    EXPECT_TRUE(empty.IsOrderSatisfied());
}

class PurchaseOrderTest : public PurchasingTest {
protected:
    // Pass a Ref that is not taken yet: a save replaces a taken one with a generated number, and
    // the returned order would carry that instead.
    std::unique_ptr<TPurchaseOrder> storeOrder(const QString& ref, const TSupplier* supplier = nullptr) {
        auto o = std::make_unique<TPurchaseOrder>();
        o->Ref = ref;
        if (supplier)
            o->Supplier.Assign(supplier);
        o->Save();
        EXPECT_TRUE(o->DB->IsLoaded());
        return o;
    }
};

TEST_P(PurchaseOrderTest, LinePricesTaxAndTotalsFollowTheSuppliersTaxType) {
    // 2.50 per supply unit, 3 supply units, tax level 10.
    const struct { TSupplierTaxType tax; double taxAmount, total; } cases[] = {
        {ttExclusive, 0.75, 8.25}, {ttInclusive, 0.68, 7.50}, {ttExempt, 0.0, 7.50}};
    auto ale = storeUnitItem(QStringLiteral("ALE"), 1);
    int n = 0;
    for (const auto& c : cases) {
        auto supplier = storeSupplier(QStringLiteral("S%1").arg(++n));
        // The tax type belongs to the terms between item and supplier, so each case needs its own
        // supplier with stored terms.
        storeTerms(*ale, *supplier, 2.5, 1, c.tax);
        TPurchaseOrder order;
        order.TaxLevel = 10;
        order.Supplier.Assign(supplier.get());
        TPurchaseOrderItem* line = order.PostOrderItem(*ale, 3, false, 2.5, true);
        EXPECT_DOUBLE_EQ(line->CalculatedLinePrice(), 7.50);
        EXPECT_DOUBLE_EQ(line->CalculatedTax(), c.taxAmount) << int(c.tax);
        EXPECT_DOUBLE_EQ(line->CalculatedTotalPrice(), c.total) << int(c.tax);
    }
    // No terms for the supplier: no tax, no codes or unit texts.
    auto none = storeSupplier(QStringLiteral("NONE"));
    TPurchaseOrder order;
    // The tax level is 10 here as well, so the zero tax below comes from the missing terms alone.
    order.TaxLevel = 10;
    order.Supplier.Assign(none.get());
    TPurchaseOrderItem* line = order.PostOrderItem(*ale, 3, false, 2.5, true);
    EXPECT_EQ(line->CalculatedTax(), 0);
    EXPECT_DOUBLE_EQ(line->CalculatedTotalPrice(), 7.50);
    EXPECT_TRUE(line->CalculatedSupplierStockCodeAsString().isEmpty());
    EXPECT_TRUE(line->CalculatedSupplierUnitAsString().isEmpty());
}

TEST_P(PurchaseOrderTest, NumbersFollowTheLastOrderAndStepPastTakenOnes) {
    TPurchaseOrder first;
    // Generating a number only sets Ref on the object; the number is taken once the order is
    // saved.
    first.GenerateUniqueOrderNumber();
    EXPECT_EQ(first.Ref, QStringLiteral("000001"));
    first.DateCreated = 45000;
    first.Save();
    TPurchaseOrder older;
    older.Ref = QStringLiteral("000002");
    // The earlier date keeps 000001 the last order. The next number would be 000002, which this
    // order holds, so the generator steps on to 000003.
    older.DateCreated = 44000;
    older.Save();
    TPurchaseOrder next;
    next.GenerateUniqueOrderNumber();
    EXPECT_EQ(next.Ref, QStringLiteral("000003"));
    // A new order without a number, or with one taken, gets one at its save.
    TPurchaseOrder blank;
    // The order called next was never saved, so 000003 is still free and goes to this one.
    blank.Save();
    EXPECT_EQ(blank.Ref, QStringLiteral("000003"));
    TPurchaseOrder taken;
    taken.Ref = QStringLiteral("000002");
    taken.Save();
    EXPECT_EQ(taken.Ref, QStringLiteral("000004"));
    // The first argument is the ID of an order to leave out of the search. With 0 every order
    // counts; with the order's own ID its Ref does not clash with itself.
    EXPECT_TRUE(PurchaseOrderRefExists(0, QStringLiteral("000002")));
    EXPECT_FALSE(PurchaseOrderRefExists(older.ID, QStringLiteral("000002")));
}

TEST_P(PurchaseOrderTest, RefsFromOutsideAreDataNeverSQL) {
    // One Ref carries a quote and SQL text, one has letters, one fills the column with 30
    // characters and one contains the LIKE wildcards.
    const QStringList refs = {QStringLiteral("O'Brien'; drop table x; --"), QStringLiteral("PO-ABC"),
                              QString(30, QLatin1Char('9')), QStringLiteral("50%_off")};
    for (const QString& r : refs)
        storeOrder(r);
    for (const QString& r : refs) {
        EXPECT_TRUE(PurchaseOrderRefExists(0, r)) << r.toStdString();
        TPurchaseOrder found;
        EXPECT_TRUE(PurchaseOrderByRef(r, found)) << r.toStdString();
        EXPECT_EQ(found.Ref, r);
    }
    TmgrPurchaseOrder like;
    // The filter matches part of a Ref. Taken as wildcards, these two characters would match all
    // four orders instead of one.
    like.Filter.OrderRef = QStringLiteral("%_");
    like.Load();
    ASSERT_EQ(like.GetCount(), 1); // "%" and "_" stand for themselves
    EXPECT_EQ(like.GetItem(0)->Ref, QStringLiteral("50%_off"));
    // The alphanumeric step carries through letters and the thirty nines.
    TPurchaseOrder next;
    next.GenerateUniqueOrderNumber();
    EXPECT_FALSE(next.Ref.isEmpty());
    // Still 4, because generating a number writes no row.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPurchaseOrder")), 4);
    // Longer than the column: refused on both engines, nothing written.
    TPurchaseOrder tooLong;
    tooLong.Ref = QString(31, QLatin1Char('9'));
    EXPECT_ANY_THROW(tooLong.Save());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPurchaseOrder")), 4);
}

TEST_P(PurchaseOrderTest, LinesAddUpOnOneLineAndRefreshWhatIsOnOrder) {
    auto acme = storeSupplier(QStringLiteral("ACME"));
    auto ale = storeUnitItem(QStringLiteral("ALE"), 1);
    TPurchaseOrder order;
    order.Supplier.Assign(acme.get());
    // Posting the same item again adds to its line: 4 + 6 = 10. The NaN quantity adds nothing, and
    // after the third call the price is 0 and not NaN.
    order.PostOrderItem(*ale, 4, false, 2.5, true);
    order.PostOrderItem(*ale, 6, false, 3.0, false);
    order.PostOrderItem(*ale, std::nan(""), false, std::nan(""), true);
    ASSERT_EQ(order.GetItems().GetCount(), 1);
    EXPECT_DOUBLE_EQ(order.GetItems().GetItem(0)->Quantity.Amount, 10);
    EXPECT_DOUBLE_EQ(order.GetItems().GetItem(0)->Quantity.AltPrice, 0);
    order.GetItems().GetItem(0)->Quantity.AltPrice = 2.5;
    order.Save();
    // Saving the order also refreshes the item's quantity on order in its stock row.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select TotalQuantityOnOrder from tblStock where ID = %1").arg(ale->ID)).toDouble(), 10);
    // Lead time: one day by default.
    EXPECT_NEAR(order.GetItems().GetItem(0)->DateDue - order.DateCreated, 1.0, 0.01);

    TPurchaseOrder again;
    again.ID = order.ID;
    again.Load();
    ASSERT_EQ(again.GetItems().GetCount(), 1);
    EXPECT_DOUBLE_EQ(again.GetItems().GetItem(0)->Quantity.Amount, 10);
    EXPECT_DOUBLE_EQ(again.GetItems().GetItem(0)->QuantityDelivered.Amount, 0);
    // A cancelled order no longer counts as on order, so saving it takes the stock row from 10
    // back to 0.
    again.OrderState.Value = TEnumPurchaseOrderState::osCancelled;
    again.SetChanged();
    again.Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select TotalQuantityOnOrder from tblStock where ID = %1").arg(ale->ID)).toDouble(), 0);
    EXPECT_FALSE(IsOrderAlreadyClosed(again.ID)); // cancelled does not count
}

TEST_P(PurchaseOrderTest, ClosingSoftDeletesOnlyTheOpenDeliveries) {
    auto order = storeOrder(QStringLiteral("PO1"));
    QList<qint32> ids;
    // One delivery each in the states new, submitted and completed; ids keeps this order for the
    // checks below.
    for (const char* state : {"N", "S", "C"}) {
        TPurchaseDelivery d;
        d.PurchaseOrder->ID = order->ID;
        d.OrderNumber = QStringLiteral("PO1");
        d.DeliveryState.SetAsChar(QLatin1String(state));
        d.Save();
        ids << d.ID;
    }
    // The deliveries are not touched here: saving the order as completed is what marks the open
    // ones deleted.
    order->OrderState.Value = TEnumPurchaseOrderState::osCompleted;
    order->SetChanged();
    order->Save();
    // A NULL in IsDeleted reads as not deleted.
    const QString q = QStringLiteral("select COALESCE(IsDeleted, 'N') from tblPurchaseDelivery where ID = %1");
    EXPECT_EQ(Text(q.arg(ids[0])), QStringLiteral("Y"));
    EXPECT_EQ(Text(q.arg(ids[1])), QStringLiteral("Y"));
    EXPECT_EQ(Text(q.arg(ids[2])), QStringLiteral("N"));
    EXPECT_TRUE(IsOrderAlreadyClosed(order->ID));
}

TEST_P(PurchaseOrderTest, ASatisfiedOrderClosesQuietlyAndIsPaidWhenItsDeliveriesAre) {
    auto ale = storeUnitItem(QStringLiteral("ALE"), 1);
    TPurchaseOrder order;
    order.Ref = QStringLiteral("V1");
    order.PostOrderItem(*ale, 5, false, 1, true);
    order.Save();
    // The delivered quantity is written straight to the table, so the order object above does not
    // know it. The check therefore loads a second object.
    Exec(QStringLiteral("update tblPurchaseOrderItem set BaseUnitQuantityDelivered = 5"));
    TPurchaseDelivery paid;
    paid.PurchaseOrder->ID = order.ID;
    paid.DeliveryState.Value = TEnumPurchaseOrderState::osCompleted;
    // The order's only delivery is completed and paid, which lets the order become paid as it
    // closes.
    paid.Payed = true;
    paid.Save();
    TPurchaseOrder again;
    again.ID = order.ID;
    again.Load();
    EXPECT_TRUE(again.IsOrderSatisfied());
    // The test never saves this order itself. The CY read back below, state C followed by Payed Y,
    // shows that the call stores the result.
    again.ValidateOrderSatisfied(true);
    EXPECT_EQ(again.OrderState.Value, TEnumPurchaseOrderState::osCompleted);
    EXPECT_TRUE(again.Payed);
    EXPECT_EQ(Text(QStringLiteral("select OrderState || Payed from tblPurchaseOrder where ID = %1").arg(order.ID)), QStringLiteral("CY"));
    // The completed delivery survives the closing, unlike open ones.
    EXPECT_EQ(Text(QStringLiteral("select COALESCE(IsDeleted, 'N') from tblPurchaseDelivery where ID = %1").arg(paid.ID)), QStringLiteral("N"));
}

TEST_P(PurchaseOrderTest, PayedModeTwoSelectsUnpaidOrdersInSQLAndInMemory) {
    // The third row has NULL in both flags: it must count as unpaid and as not deleted, so B and C
    // are expected.
    Exec(QStringLiteral("insert into tblPurchaseOrder (Ref, Payed, IsDeleted) values ('A', 'Y', 'N'), ('B', 'N', 'N'), ('C', NULL, NULL)"));
    TmgrPurchaseOrder db;
    db.Filter.PayedMode = bfFilterNo;
    db.Load();
    QStringList refs;
    for (int i = 0; i < db.GetCount(); ++i)
        refs << db.GetItem(i)->Ref;
    EXPECT_EQ(refs, QStringList({QStringLiteral("B"), QStringLiteral("C")}));
    // Due dates: a line without one never passes a bound.
    Exec(QStringLiteral("insert into tblPurchaseOrderItem (PurchaseOrderID, StockID, DateDue) select ID, 0, NULL from tblPurchaseOrder where Ref = 'A'"));
    TPurchaseOrder dated;
    dated.Ref = QStringLiteral("D");
    // 46000 passes the lower bound of 45999 used below, while the undated line of order A does
    // not.
    dated.GetItems().Add()->DateDue = 46000;
    dated.GetItems().SetChanged();
    dated.Save();
    TmgrPurchaseOrder due;
    due.Filter.DueDateFrom = 45999;
    due.Load();
    ASSERT_EQ(due.GetCount(), 1);
    EXPECT_EQ(due.GetItem(0)->Ref, QStringLiteral("D"));
    TmgrPurchaseOrder memory;
    memory.Filter.PayedMode = bfFilterNo;
    TPurchaseOrder paid, unpaid;
    paid.Payed = true;
    // Adding objects in memory applies the same filter as the query, so the paid order is left out
    // and only the unpaid one is kept.
    memory.LoadFromReferenceObject(&paid);
    memory.LoadFromReferenceObject(&unpaid);
    EXPECT_EQ(memory.GetCount(), 1);
}

TEST_P(PurchaseOrderTest, AWorkerThreadFindsOrdersByRefOnItsOwnConnectionWhileOrdersAreSaved) {
    auto target = storeOrder(QStringLiteral("HANDHELD"));
    std::atomic<bool> stop{false};
    // Both threads use these counters and the stop flag, hence the atomics.
    std::atomic<int> found{0}, missed{0};
    std::thread worker([&] {
        while (!stop.load()) {
            TPurchaseOrder o;
            // A lookup that returns some other order counts as a miss, just like one that finds
            // nothing.
            if (PurchaseOrderByRef(QStringLiteral("HANDHELD"), o) && o.ID == target->ID)
                ++found;
            else
                ++missed;
        }
    });
    for (int i = 0; i < 40; ++i) {
        TPurchaseOrder o;
        o.Save();
    }
    // The 40 saves may finish before the worker has made three lookups, so wait for those. One
    // miss also ends the wait; otherwise a failing lookup could keep it spinning forever.
    while (found.load() < 3 && missed.load() == 0)
        std::this_thread::yield();
    // The worker loops until it sees this flag, so it must be set before join.
    stop = true;
    worker.join();
    EXPECT_GE(found.load(), 3);
    EXPECT_EQ(missed.load(), 0);
    // The 40 numbered orders and HANDHELD make 41 different Refs.
    EXPECT_EQ(Number(QStringLiteral("select count(distinct Ref) from tblPurchaseOrder")), 41);
}

INSTANTIATE_TEST_SUITE_P(Engines, PurchaseOrderTest, DB_ENGINES);

} // namespace
} // namespace stocktest
