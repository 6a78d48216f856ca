/*
 * Tests suite orders on each database engine, from taking a number to posting the finished order.
 * A test builds orders with the fixture's helpers, usually saves them, and compares the objects
 * and the rows read back by SQL with figures worked out by hand. Saving an order whose OrderState
 * is ssComplete is what posts it: sale, stock movements, payments and customer balance follow from
 * that save, and Adjusted then marks the order as posted. Many checks count or read a whole table
 * with no condition, so they need the fresh back office a test starts with.
 */
#include <set>
#include <thread>

#include "framework/common/exceptions.h"
#include "objects/suites/suiteorder.h"
#include "tests/objects/suites/orderfixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

// A suite of its own, so the instantiation at the end covers just the tests written on this class.
class SuiteOrderTest : public OrderTest {};

TEST_P(SuiteOrderTest, OrderAndTableNumbersFollowTheLastAndTheHighest) {
    // The probe is never saved. It proposes numbers from what is stored, and with nothing stored
    // it proposes 1.
    TSuiteOrder probe;
    probe.GenerateUniqueOrderNumber();
    EXPECT_EQ(probe.OrderNumber, QStringLiteral("1"));
    // Returns the table number as it stands after the save, since the save may take the number
    // anew.
    auto stored = [&](const QString& number, int event, double created) {
        auto o = order();
        o->OrderNumber = number;
        o->Event.ID = event;
        o->DateCreated = created;
        o->GenerateUniqueTableNumber();
        o->Save();
        EXPECT_TRUE(o->DB->IsLoaded()) << number.toStdString();
        return o->TableNumber;
    };
    stored(QStringLiteral("Z"), kEvent, 46000.1);
    // Letters count on like spreadsheet columns: Z is followed by AA.
    probe.GenerateUniqueOrderNumber();
    EXPECT_EQ(probe.OrderNumber, QStringLiteral("AA"));
    stored(QStringLiteral("10"), kEvent, 46000.2);
    const qint32 tableA = stored(QStringLiteral("9"), kEvent, 46000.3);
    // The order stored last is 9, though 10 is the higher number. Its successor 10 is in use, so
    // the proposal moves on to 11.
    probe.GenerateUniqueOrderNumber();
    EXPECT_EQ(probe.OrderNumber, QStringLiteral("11")) << "10 is taken";
    // Another event's order still takes a table above every other.
    addEvent(8, QStringLiteral("Semi"));
    EXPECT_GT(stored(QStringLiteral("12"), 8, 46000.4), tableA);

    option(66, QStringLiteral("EDO-"));
    auto o = order();
    // The prefix comes from option 66, so the option has to be stored before this call.
    // GetOrderNumber puts it in front, while DisplayString keeps the bare 13.
    o->DetermineOrderNumberPrefixByOrderType();
    o->OrderNumber = QStringLiteral("13");
    EXPECT_EQ(o->GetOrderNumber(), QStringLiteral("EDO-13"));
    EXPECT_EQ(o->DisplayString(), QStringLiteral("13 - Acme"));
}

TEST_P(SuiteOrderTest, NumbersTakenAtOnceByManyTakersAreNeverShared) {
    // Each thread is its own session of the back office, as a second
    // program would be: the proposal a taker made is taken again under
    // the lock of its save.
    constexpr int kThreads = 4, kOrders = 25;
    std::vector<std::thread> takers;
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        takers.emplace_back([&] {
            for (int n = 0; n < kOrders; ++n) {
                TSuiteOrder o;
                o.LoadFromReferenceFlag = false;
                o.Customer.ID = customer_->ID;
                // The four threads use the same dates, so several orders can tie for the last one
                // and proposals can collide.
                o.DateCreated = 46000 + n;
                o.GenerateUniqueOrderNumber();
                o.GenerateUniqueTableNumber();
                // An exception that left a thread's function would end the whole program, so a
                // failed save is reported from inside the thread.
                try {
                    o.Save();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                    ++failures;
                }
                // A save that threw may be counted a second time here. Only zero passes, so the
                // exact count does not matter.
                if (!o.DB->IsLoaded())
                    ++failures;
            }
        });
    for (auto& t : takers)
        t.join();
    EXPECT_EQ(failures.load(), 0) << logLines().join(QLatin1Char('\n')).right(3000).toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), kThreads * kOrders);
    // 100 rows with 100 different numbers: equal counts mean that no number was given twice.
    EXPECT_EQ(Number(QStringLiteral("select count(distinct OrderNumber) from tblSuiteOrder")), kThreads * kOrders);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct TableNumber) from tblSuiteOrder")), kThreads * kOrders);
}

TEST_P(SuiteOrderTest, BadNumbersAreRefusedOrKeptWhole) {
    // A run of 64 "Z" carries into 65 characters; the highest table number
    // has no successor and the save says so.
    auto o = order();
    // As Z goes to AA, each of the 64 letters turns to A and the carry puts one more in front, so
    // the next number has 65 characters.
    o->OrderNumber = QString(64, QLatin1Char('Z'));
    o->DateCreated = 46001;
    o->TableNumber = std::numeric_limits<qint32>::max();
    // The order has to be stored first, since the proposals below are built from stored rows.
    o->Save();
    TSuiteOrder next;
    next.GenerateUniqueOrderNumber();
    EXPECT_EQ(next.OrderNumber, QStringLiteral("A") + QString(64, QLatin1Char('A')));
    // One above 2147483647 does not fit a qint32, so the proposal itself throws, before any save
    // of this order is tried.
    EXPECT_THROW(next.GenerateUniqueTableNumber(), framework::Exception);
}

// With 10 on hand and a quantity of 4, the restock lines total the difference of 6, negative for
// the internal and the refund order. An event-day line totals its own quantity, 4.
TEST_P(SuiteOrderTest, LineTotalsFollowTheOrderKind) {
    auto stock = priced(QStringLiteral("W"), 101, 5);
    struct Case {
        TEnumSuiteOrderType type;
        bool internal, refund;
        double total;
    } cases[] = {{soRestockCounts, false, false, 6}, {soRestockLevels, true, false, -6}, {soRestockCounts, false, true, -6},
                 {soEventDayOrder, false, false, 4}};
    for (const Case& c : cases) {
        auto o = order(c.type);
        o->InternalOrder = c.internal;
        o->IsRefund = c.refund;
        TSuiteOrderItem* i = line(*o, *stock, 4, 5);
        i->BaseUnitQOH = 10;
        EXPECT_DOUBLE_EQ(i->CalculatedLineTotal(false), c.total) << int(c.type) << c.internal << c.refund;
        // An internal order costs nothing. Otherwise the price follows the signed total, so the
        // refund comes to -6 times 5, or -30.
        EXPECT_DOUBLE_EQ(i->CalculatedTotalPrice(false), c.internal ? 0 : c.total * 5);
        // A removed line counts as 0 unless the argument asks for removed lines too.
        i->SetRemoved();
        EXPECT_DOUBLE_EQ(i->CalculatedLineTotal(false), 0);
        EXPECT_DOUBLE_EQ(i->CalculatedLineTotal(true), c.total);
    }
}

TEST_P(SuiteOrderTest, TaxIsCutToCentsByStyleAndLevel) {
    taxLevel(1, 10, true, 3);
    taxLevel(2, 10, true, 2);
    taxLevel(3, 10, false, 4, false);
    taxLevel(4, 3.33, false, 5);
    auto stock = priced(QStringLiteral("A"), 101, 110);
    auto o = order();
    o->ReconcileActiveTaxLevelsFromConfig();
    // The flags are indexed from 0 and the levels from 1: level 3 is stored as inactive, so index
    // 2 is off.
    EXPECT_EQ(o->ActiveTaxLevel, (std::array<bool, 4>{true, true, false, true}));
    TSuiteOrderItem* i = line(*o, *stock, 1, 110);
    double inc = 0, exc = 0;
    // Both levels have a rate of 10 and are included in the price, but the style decides the sum.
    // Style 3 takes 10 percent of the price itself, 11.00 of 110. Style 2 takes out the tax the
    // price holds: 110 less 110 / 1.1 is 10.00.
    i->CalculateTaxByStock(1, inc, exc, false);
    EXPECT_DOUBLE_EQ(inc, 11.00);
    i->CalculateTaxByStock(2, inc, exc, false);
    EXPECT_DOUBLE_EQ(inc, 10.00);
    // Only level 2 on: outputs 3 and 4 alone.
    o->ActiveTaxLevel = {false, true, false, false};
    // The outputs run in pairs, inclusive then exclusive for each level, so level 2 owns index 2
    // and 3.
    std::array<double, 8> out{};
    o->CalculatedTaxBrokenOut(out, false);
    EXPECT_EQ(out, (std::array<double, 8>{0, 0, 10.00, 0, 0, 0, 0, 0}));
    // A per-unit tax of 0.333 on 3 units is cut, not rounded.
    o->ActiveTaxLevel = {false, false, false, true};
    i->Quantity.Amount = 3;
    i->Quantity.AltPrice = 10;
    i->CalculateTaxByStock(4, inc, exc, false);
    // 3.33 percent of 10 is 0.333, and three units make 0.999. Rounding would give 1.00.
    EXPECT_DOUBLE_EQ(exc, 0.99);
    // A pending event keeps the stock rules; one under way takes the event's tax rows.
    EXPECT_FALSE(i->UsesEventTax());
    // Changing the state in memory is enough for the line to switch; the event is not saved.
    o->Event.ProgressState = objects::esProgress;
    EXPECT_TRUE(i->UsesEventTax());
}

TEST_P(SuiteOrderTest, HugePricesAreNotStoredAndAFixedChargeIsTaxedPerLine) {
    taxLevel(1, 10, false, 4);
    auto stock = priced(QStringLiteral("A"), 101, 1e12);
    auto o = order();
    o->ReconcileActiveTaxLevelsFromConfig();
    TSuiteOrderItem* i = line(*o, *stock, 1, 0);
    i->ReconcileUnitPriceByPriceLevel(nullptr);
    EXPECT_DOUBLE_EQ(i->Quantity.AltPrice, 0) << "a level price of a million or more is taken as 0";
    // Set on the line directly, past the price level's limit, so the 0 stored below has to come
    // from the save.
    i->Quantity.AltPrice = 1e12;
    o->Save();
    // Read with no condition, which works while the order has one line; the second is added
    // further down.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select BaseUnitPrice from tblSuiteOrderItem")).toDouble(), 0);
    // The fixed charge of 10 on two lines is taxed as 10 twice, as it always was.
    Exec(QStringLiteral("insert into tblServiceCharge (ID, Description, ChargeType, PercentValue, FixedValue, ApplyTaxLevel1, "
                        "ApplyTaxLevel2, ApplyTaxLevel3, ApplyTaxLevel4) values (1, 'Fixed', 'F', 0, 10, 'Y', 'N', 'N', 'N')"));
    i->Quantity.AltPrice = 5;
    line(*o, *stock, 1, 5);
    o->ServiceCharge.ID = 1;
    o->ServiceCharge.Load();
    // Each line is taxed on the full charge and not on a share of it: 10 percent of 10 is 1.00,
    // and two lines make 2.00.
    o->ReconcileServiceChargeTax(false, false);
    EXPECT_DOUBLE_EQ(o->ServiceChargeTaxExclusive, 2.00);
}

TEST_P(SuiteOrderTest, ReconcilingTaxReadsEachLevelOncePerOperation) {
    taxLevel(1, 10, false, 4);
    taxLevel(2, 5, false, 4);
    auto o = order();
    o->ReconcileActiveTaxLevelsFromConfig();
    auto stock = priced(QStringLiteral("A"), 101, 2);
    for (int n = 0; n < 40; ++n)
        line(*o, *stock, 1, 2);
    // The counter belongs to the class and keeps running, so only differences mean anything.
    // Reading both levels for each of the 40 lines would come to 80.
    const int before = TSuiteOrder::TaxReads();
    o->ReconcileTax(false);
    EXPECT_EQ(TSuiteOrder::TaxReads() - before, 2) << "each active level once for 40 lines";
    // The save is an operation of its own: it does not reuse the levels ReconcileTax has read, but
    // reads them once more.
    const int beforeSave = TSuiteOrder::TaxReads();
    o->Save();
    EXPECT_EQ(TSuiteOrder::TaxReads() - beforeSave, 2) << "the save reconciles every line on the levels read once";
    // A line of 2.00 has 10 and 5 percent on top, 0.20 and 0.10, so 40 lines make 12.00.
    EXPECT_DOUBLE_EQ(o->CalculatedTaxExclusive(false), 40 * 0.30);
}

// A line is stored with the taxes of the line as it is saved, however stale
// the ones it held were: when first written and when written again after a
// change, whether it is saved with its order or on its own.
TEST_P(SuiteOrderTest, ASavedLineStoresTheTaxesOfTheLineAsSaved) {
    taxLevel(1, 10, true, 4);
    taxLevel(2, 5, false, 4);
    auto o = order();
    o->ReconcileActiveTaxLevelsFromConfig();
    auto stock = priced(QStringLiteral("A"), 101, 11);
    TSuiteOrderItem* i = line(*o, *stock, 3, 11);
    // Works out the taxes of the line as it stands in memory, summed over the four levels. Call it
    // after the quantity is set and before the save, so that the save is held against a separate
    // calculation.
    const auto reconciled = [&] {
        double inc = 0, exc = 0;
        for (int n = 1; n <= 4; ++n) {
            double a = 0, b = 0;
            i->CalculateTaxByStock(n, a, b, false);
            inc += a;
            exc += b;
        }
        return std::pair<double, double>{inc, exc};
    };
    // Finds the row by the line's ID, so it is of use only once a save has given the line one.
    const auto stored = [&] {
        return std::pair<double, double>{
            Raw(QStringLiteral("select TaxInclusive from tblSuiteOrderItem where ID = %1").arg(i->ID)).toDouble(),
            Raw(QStringLiteral("select TaxExclusive from tblSuiteOrderItem where ID = %1").arg(i->ID)).toDouble()};
    };
    // The order of the cases matters: the first inserts the row and the others update it. Each has
    // a different quantity, so taxes left over from the case before would not match.
    const struct {
        const char* how;
        double quantity;
        bool alone;
    } saves[] = {{"first written with the order", 3, false}, {"written again with the order", 5, false},
                 {"written again on its own", 7, true}};
    for (const auto& c : saves) {
        SCOPED_TRACE(c.how);
        i->Quantity.Amount = c.quantity;
        const auto expected = reconciled();
        // Were the expected tax 0, a save that merely cleared both fields would pass.
        ASSERT_GT(expected.first + expected.second, 0);
        // Wrong on purpose: a save that wrote the fields as it found them would put 99 in the row.
        i->TaxInclusive = i->TaxExclusive = 99;
        i->SetChanged();
        if (c.alone)
            i->Save();
        else
            o->Save();
        ASSERT_NE(i->ID, 0);
        EXPECT_NEAR(stored().first, expected.first, 1e-9);
        EXPECT_NEAR(stored().second, expected.second, 1e-9);
        // The object has to hold the new taxes too, not just the row.
        EXPECT_DOUBLE_EQ(i->TaxInclusive, expected.first);
        EXPECT_DOUBLE_EQ(i->TaxExclusive, expected.second);
    }
}

TEST_P(SuiteOrderTest, TaxedOrderCompletesIntoOneSale) {
    taxLevel(1, 10, true, 2);
    taxLevel(2, 5, false, 4);
    option(78, QStringLiteral("2"));
    auto stock = priced(QStringLiteral("A"), 101, 11);
    auto o = order();
    o->ReconcileActiveTaxLevelsFromConfig();
    line(*o, *stock, 2, 11);
    o->ReconcileTax(false);
    o->OrderState = ssComplete;
    o->Save();
    ASSERT_TRUE(o->DB->IsLoaded());
    EXPECT_TRUE(o->Adjusted);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
    // The sale number is the order's ID as text, and the order's SaleID in turn points at the
    // sale.
    EXPECT_EQ(Text(QStringLiteral("select SaleNumber from tblSale")), QString::number(o->ID));
    EXPECT_EQ(Number(QStringLiteral("select TillID from tblSale")), kTill);
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblSuiteOrder")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select SaleID from tblSuiteOrder")), Number(QStringLiteral("select ID from tblSale")));
    EXPECT_EQ(Number(QStringLiteral("select PriceLevelID from tblSaleItem")), 2);
    // Postings name their medium by row ID; the join lets the test ask by logical number.
    auto media = [&](int logical) {
        return Raw(QStringLiteral("select sum(t.Amount) from tblSaleTransaction t join tblMedia m on m.ID = t.MediaID "
                                  "where m.LogicalID = %1")
                       .arg(logical))
            .toDouble();
    };
    // 22.00 holds 2.00 inclusive tax; 1.10 exclusive tax comes on top.
    EXPECT_DOUBLE_EQ(media(9997), 23.10);
    // Taxes are posted as negative amounts, so the three postings add up to the net price: 23.10
    // less 2.00 less 1.10 is 20.00.
    EXPECT_DOUBLE_EQ(media(65496), -2.00);
    EXPECT_DOUBLE_EQ(media(65488), -1.10);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblCustomer")).toDouble(), 23.10);
    // Saved complete again: posted once.
    o->SetChanged();
    o->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblCustomer")).toDouble(), 23.10);
    // A second object took no part in the first posting and can learn of it only from the row it
    // loads.
    TSuiteOrder reread;
    reread.LoadFromReferenceFlag = false;
    reread.ID = o->ID;
    reread.Load();
    reread.OrderState = ssComplete;
    reread.SetChanged();
    reread.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1) << "Adjusted guards across reloads";
}

TEST_P(SuiteOrderTest, CompletingWithoutPostingOrForAnUntaxedCustomer) {
    taxLevel(1, 10, false, 4);
    auto stock = priced(QStringLiteral("A"), 101, 10);
    auto quiet = order();
    line(*quiet, *stock, 1, 10);
    quiet->OrderState = ssComplete;
    // Completing and posting are separate: with this off the order is saved as complete, yet no
    // sale is made and Adjusted stays N.
    quiet->AdjustOnComplete = false;
    quiet->Save();
    EXPECT_FALSE(quiet->Adjusted);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 0);
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblSuiteOrder")), QStringLiteral("N"));

    auto untaxed = customer(13, QStringLiteral("Free"), false);
    auto o = order();
    // The customer is replaced before the tax levels are worked out, because they depend on it:
    // level 1 is active in the back office but comes out off for this customer.
    o->Customer.Assign(untaxed.get());
    o->ReconcileActiveTaxLevelsFromConfig();
    EXPECT_EQ(o->ActiveTaxLevel, (std::array<bool, 4>{false, false, false, false}));
    line(*o, *stock, 1, 10);
    o->OrderState = ssComplete;
    o->Save();
    // The first order made no sale, so the one item in the table is from the second.
    EXPECT_EQ(Number(QStringLiteral("select PriceLevelID from tblSaleItem")), 50);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction")), 1) << "no tax payments";
}

TEST_P(SuiteOrderTest, RestockPostsMovementsAndSuiteStock) {
    auto stock = priced(QStringLiteral("A"), 101, 3);
    // The plain restock moves 10 less 4, which is 6, makes a sale and leaves the suite at its PAR
    // of 12. The refund and the internal order move -6, make no sale and leave the suite at 4.
    // Only the refund has movement type 19.
    struct Case {
        bool refund, internal;
        int type;
        double moved, suiteStock;
        int sales;
    } cases[] = {{false, false, 20, 6, 12, 1}, {true, false, 19, -6, 4, 0}, {false, true, 20, -6, 4, 0}};
    for (const Case& c : cases) {
        // The checks below read single rows with no condition, so whatever the case before left in
        // these tables has to go first.
        Exec(QStringLiteral("delete from tblLocationStockMovement"));
        Exec(QStringLiteral("delete from tblSuiteStock"));
        Exec(QStringLiteral("delete from tblSale"));
        auto o = order(soRestockCounts);
        o->IsRefund = c.refund;
        o->InternalOrder = c.internal;
        TSuiteOrderItem* i = line(*o, *stock, 4, 3);
        i->BaseUnitQOH = 10;
        i->BaseUnitPAR = 12;
        o->OrderState = ssComplete;
        o->Save();
        ASSERT_TRUE(o->Adjusted) << c.refund << c.internal;
        EXPECT_EQ(Number(QStringLiteral("select MoveTypeID from tblLocationStockMovement")), c.type);
        EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Quantity from tblLocationStockMovement")).toDouble(), c.moved);
        EXPECT_EQ(Number(QStringLiteral("select LocationID from tblLocationStockMovement")), kLocation);
        EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Quantity from tblSuiteStock")).toDouble(), c.suiteStock);
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), c.sales);
    }
}

TEST_P(SuiteOrderTest, FailedPostingLeavesNothingAndReachesTheCaller) {
    auto stock = priced(QStringLiteral("A"), 101, 3);
    const double before = Raw(QStringLiteral("select Balance from tblCustomer")).toDouble();
    auto o = order(soRestockCounts);
    o->Suite.Clear(); // no suite: no suite stock to adjust
    line(*o, *stock, 4, 3)->BaseUnitQOH = 10;
    o->OrderState = ssComplete;
    // The order, its lines and its posting stand or fall together, so an error in the suite stock
    // has to undo the order's own rows as well.
    try {
        o->Save();
        FAIL() << "the posting's failure must reach the caller";
    } catch (const framework::Exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Could not adjust Suite Stock Quantity."));
    }
    EXPECT_FALSE(o->Adjusted);
    // The object has to go back too: with an ID left from the undone insert, the next save would
    // take the order for one that has a row.
    EXPECT_EQ(o->ID, 0);
    for (const char* table : {"tblSuiteOrder", "tblSuiteOrderItem", "tblLocationStockMovement", "tblSuiteStock", "tblSale"})
        EXPECT_EQ(Number(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))), 0) << table;
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblCustomer")).toDouble(), before);
    // Mended, the same order posts.
    o->Suite.ID = kSuite;
    o->Suite.Load();
    // No SetChanged comes before this save, so the failed one must have left the order and its
    // line as still to be written.
    o->Save();
    EXPECT_TRUE(o->Adjusted);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderItem")), 1);
}

TEST_P(SuiteOrderTest, SettledPaymentsPostIntoTheSaleOnce) {
    auto stock = priced(QStringLiteral("A"), 101, 50);
    auto o = order();
    line(*o, *stock, 1, 50);
    // Pays 50 with a tip of 5 in cash before the order completes, so the sale takes the payment in
    // as it is made.
    o->PostDynamicTransaction(true, ptCash, {}, {}, {}, 0, 50, true, false, 5);
    o->OrderState = ssComplete;
    o->Save();
    ASSERT_TRUE(o->Adjusted);
    auto media = [&](int logical) {
        return Raw(QStringLiteral("select sum(t.Amount) from tblSaleTransaction t join tblMedia m on m.ID = t.MediaID "
                                  "where m.LogicalID = %1")
                       .arg(logical))
            .toDouble();
    };
    // The cash includes the tip, 50 plus 5. The tip is posted once out and once in, and the
    // account takes 50 less 55. Together the four make 50, the price of the line.
    EXPECT_DOUBLE_EQ(media(1), 55);
    EXPECT_DOUBLE_EQ(media(65523), -5);
    EXPECT_DOUBLE_EQ(media(65503), 5);
    EXPECT_DOUBLE_EQ(media(9997), 50 - 55);
    EXPECT_EQ(Text(QStringLiteral("select AddedToSale from tblSuiteOrderTransaction")), QStringLiteral("Y"));
    EXPECT_EQ(Number(QStringLiteral("select COALESCE(AccountID, 0) from tblSale")), 0) << "no tag, no account";
    const qint64 rows = Number(QStringLiteral("select count(*) from tblSaleTransaction"));
    // The payment is marked so that the save handles it again; being in the sale already, it must
    // add no rows.
    o->Transactions->GetItem(0)->SetChanged();
    o->SetChanged();
    o->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction")), rows);
    // Owed 50, paid 50: the customer owes nothing.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblCustomer")).toDouble(), 0);

    // The last four characters stay and whatever stands before them is starred, dashes and letters
    // included: ABCD-EFGH has nine characters, so five stars. A text of just four stays as it is.
    TSuiteOrderTransaction t;
    for (auto [number, masked] : std::initializer_list<std::pair<const char*, const char*>>{
             {"12345", "*2345"}, {"1234", "1234"}, {"4111111111111234", "************1234"}, {"ABCD-EFGH", "*****EFGH"}}) {
        t.PaymentCCNumber = QString::fromLatin1(number);
        EXPECT_EQ(t.PaymentCCNumberMasked(), QString::fromLatin1(masked)) << number;
    }
}

// A payment on a tag charges the tag its amount and tip by a relative
// update when it is posted: a charge another session made in between is
// kept, and a second save charges nothing.
TEST_P(SuiteOrderTest, TagPaymentChargesTheTagOnceAndKeepsOtherCharges) {
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name, Balance) values (3, 900, 'Box Nine', 100)"));
    auto stock = priced(QStringLiteral("A"), 101, 50);
    auto o = order();
    line(*o, *stock, 1, 50);
    o->PostDynamicTransaction(true, ptCash, {}, {}, {}, 0, 50, true, false, 5);
    // The tag is set on the payment, not on the order, and the sale takes its account from it.
    o->Transactions->GetItem(0)->TagID = 3;
    o->Save();
    ASSERT_NE(o->ID, 0);
    // Another session charges the tag while the order is open.
    Exec(QStringLiteral("update tblTag set Balance = Balance + 20 where ID = 3"));
    o->OrderState = ssComplete;
    o->SetChanged();
    o->Save();
    ASSERT_TRUE(o->Adjusted);
    EXPECT_EQ(Text(QStringLiteral("select AddedToSale from tblSuiteOrderTransaction")), QStringLiteral("Y"));
    // The tag stood at 100, then 120, and is charged 50 plus the tip of 5, leaving 65. A balance
    // worked out from the earlier 100 and written back would leave 45 and lose the other session's
    // 20.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblTag where ID = 3")).toDouble(), 120 - 55);
    EXPECT_EQ(Number(QStringLiteral("select AccountID from tblSale")), 3) << "the sale is booked to the tag";
    // Order and payment are both marked, so the payment goes through the save again while the tag
    // must stay at 65.
    o->Transactions->GetItem(0)->SetChanged();
    o->SetChanged();
    o->Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblTag where ID = 3")).toDouble(), 120 - 55);
}

TEST_P(SuiteOrderTest, BalanceCountsTheOrderOnceWhicheverComesFirst) {
    auto stock = priced(QStringLiteral("A"), 101, 40);
    // Each order gets a customer of its own, so that one balance does not hide an error in the
    // other.
    auto first = customer(20, QStringLiteral("PayFirst"));
    auto second = customer(21, QStringLiteral("CompleteFirst"));
    // Paid 30 with a 4 tip on a 40 order, then completed.
    auto a = order();
    a->Customer.Assign(first.get());
    line(*a, *stock, 1, 40);
    a->PostDynamicTransaction(true, ptCash, {}, {}, {}, 0, 30, true, false, 4);
    a->Save();
    a->OrderState = ssComplete;
    a->SetChanged();
    a->Save();
    // Completed, then paid the same.
    auto b = order();
    b->Customer.Assign(second.get());
    line(*b, *stock, 1, 40);
    b->OrderState = ssComplete;
    b->Save();
    // The order is posted by now, so saving this payment has to lower the balance without the help
    // of a posting.
    b->PostDynamicTransaction(true, ptCash, {}, {}, {}, 0, 30, true, false, 4);
    b->Save();
    // Either way 40 owed less 30 paid leaves 10; the tip of 4 does not count towards the debt.
    for (int id : {first->ID, second->ID})
        EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Balance from tblCustomer where ID = %1").arg(id)).toDouble(), 10) << id;
}

TEST_P(SuiteOrderTest, OnePaymentIsSpreadOverOrdersInListOrder) {
    auto stock = priced(QStringLiteral("A"), 101, 10);
    TmgrSuiteOrder list;
    list.LoadFromReferenceFlag = false;
    for (double owed : {30.0, 50.0}) {
        TSuiteOrder* o = list.Add();
        // These orders come from the list and not from order(), so the subjects are activated here
        // before line() uses Items.
        o->ActivateSubjects(true, false);
        line(*o, *stock, owed / 10, 10);
    }
    // The first order takes the 30 it owes and the last takes the other 70: 50 owed and 20 over,
    // which counts as a tip. Nothing of the 100 is left, hence the returned 0.
    EXPECT_DOUBLE_EQ(list.PostDynamicTransactions(true, ptCash, {}, {}, {}, 0, 100, false, false, 0), 0);
    TSuiteOrderTransaction* second = list.GetItem(1)->Transactions->ObjectByDynamicPayment();
    EXPECT_DOUBLE_EQ(list.GetItem(0)->CalculatedDynamicTransactionsTotalAmount(), 30);
    EXPECT_DOUBLE_EQ(second->Amount, 70);
    EXPECT_DOUBLE_EQ(second->TipAmount, 20);
}

TEST_P(SuiteOrderTest, ListCriteriaInTheDatabaseAndInMemory) {
    auto stock = priced(QStringLiteral("A"), 777, 10);
    auto store = [&](int event, int captain, const QString& number, bool withLine) {
        auto o = order();
        // Clearing first drops the event that order() loaded, so none of its details stay behind
        // under the new ID.
        o->Event.Clear();
        o->Event.ID = event;
        o->CaptainClerk.ID = captain;
        o->OrderNumber = number;
        if (withLine)
            line(*o, *stock, 1, 10);
        o->Save();
    };
    // One order of the event and captain asked for, one with neither, and one of others. The event
    // and captain filters let the first two through.
    store(kEvent, kClerk, QStringLiteral("1"), true);
    store(0, 0, QStringLiteral("2%'x"), false);
    store(99, 99, QStringLiteral("3"), false);
    // Handed to the filters by address, so both have to outlive the lists that load with them. The
    // ID is all that is filled in.
    objects::TEvent event;
    event.ID = kEvent;
    objects::venue::TClerk captain;
    captain.ID = kClerk;
    // With the flag off the criteria go to the database; with it on they are tested on objects in
    // memory. Both ways must find the same orders, PLU apart.
    for (bool fromReference : {false, true}) {
        TmgrSuiteOrder byEvent;
        byEvent.LoadFromReferenceFlag = fromReference;
        byEvent.Filter.Event = &event;
        byEvent.Load();
        EXPECT_EQ(byEvent.GetCount(), 2) << "with and without an event, reference " << fromReference;
        TmgrSuiteOrder byCaptain;
        byCaptain.LoadFromReferenceFlag = fromReference;
        byCaptain.Filter.Captain = &captain;
        byCaptain.Load();
        EXPECT_EQ(byCaptain.GetCount(), 2) << fromReference;
        TmgrSuiteOrder byNumber;
        byNumber.LoadFromReferenceFlag = fromReference;
        // Only 2%'x holds this text. A quote put into the SQL unescaped would end the string
        // early.
        byNumber.Filter.OrderNumberText = QStringLiteral("%'");
        byNumber.Load();
        EXPECT_EQ(byNumber.GetCount(), 1) << "quote and percent stand for themselves " << fromReference;
        TmgrSuiteOrder byPLU;
        byPLU.LoadFromReferenceFlag = fromReference;
        byPLU.Filter.PLU = QStringLiteral("777");
        byPLU.Load();
        EXPECT_EQ(byPLU.GetCount(), fromReference ? 1 : 3) << "PLU is tested in memory only";
    }
    TSuiteOrder probe;
    probe.Event.ID = 7;
    // An entry that is no number is passed over, and the 7 after it is still found.
    EXPECT_TRUE(probe.EventIDExistsInIDList(QStringLiteral("3,x,7")));
    EXPECT_FALSE(probe.EventIDExistsInIDList(QStringLiteral("3,x")));
    TmgrSuiteOrder bad;
    bad.LoadFromReferenceFlag = false;
    bad.Filter.EventList = QStringLiteral("7) or (1=1");
    bad.Load();
    EXPECT_EQ(bad.GetCount(), 0) << "an event list that is no list of numbers matches nothing";
}

TEST_P(SuiteOrderTest, StockLinksAddLinkedItemsTenLevelsDeep) {
    // Item k links (through quantity family k) to item k + 1, twelve deep;
    // items 20 and 21 link to each other.
    std::vector<std::unique_ptr<objects::TStock>> items;
    for (int k = 0; k < 12; ++k)
        items.push_back(priced(QStringLiteral("L%1").arg(k), 200 + k, 1));
    auto a = priced(QStringLiteral("MA"), 300, 1), b = priced(QStringLiteral("MB"), 301, 1);
    int id = 0;
    // A link takes two rows, which share one ID: the stock points at a quantity family, and the
    // family holds the linked stock with an amount of 2.
    auto link = [&](const objects::TStock& from, const objects::TStock& to, int family) {
        ++id;
        Exec(QStringLiteral("insert into tblSuiteStockLink (ID, StockID, StockLink1ID, StockLink2ID, StockQuantityFamilyID, "
                            "IncludeItemPrices) values (%1, %2, 0, 0, %3, 'N')")
                 .arg(id)
                 .arg(from.ID)
                 .arg(family));
        Exec(QStringLiteral("insert into tblStockQuantityFamilyItem (ID, FamilyID, StockID, Amount) values (%1, %2, %3, 2)")
                 .arg(id)
                 .arg(family)
                 .arg(to.ID));
    };
    // Twelve items need eleven links, so the last item sits eleven levels below the first, one
    // more than is followed.
    for (int k = 0; k + 1 < 12; ++k)
        link(*items[size_t(k)], *items[size_t(k + 1)], 100 + k);
    link(*a, *b, 500);
    link(*b, *a, 501);
    auto o = order();
    o->Items->ExecuteAddItemStock(*items[0], 0, 0, 1);
    EXPECT_EQ(o->Items->GetCount(), 11) << "the first item and ten levels below it";
    EXPECT_EQ(o->Items->ObjectByStock(items[11].get()), nullptr);
    // Adding one of the first item brings in the family's amount of 2.
    EXPECT_DOUBLE_EQ(o->Items->ObjectByStock(items[1].get())->Quantity.Amount, 2);
    auto m = order();
    // The two items link in a circle, so the adding has to stop by itself with each of them in the
    // list once.
    m->Items->ExecuteAddItemStock(*a, 0, 0, 1);
    EXPECT_EQ(m->Items->GetCount(), 2);
}

// Runs each test of this suite once for each engine in DB_ENGINES, under names that begin with
// Engines/SuiteOrderTest.
INSTANTIATE_TEST_SUITE_P(Engines, SuiteOrderTest, DB_ENGINES);

} // namespace
} // namespace suitetest
