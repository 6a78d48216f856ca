/*
 * Takes vendor event orders through their life on each database engine: line figures and tax,
 * numbering, the sale a closed order posts, lines imported from stock families, and the receipt
 * sent to a serial port. The base fixture lays down one event, stand, vendor and stock item under
 * fixed IDs; the tests build orders over these rows, save them and read the tables back with plain
 * SQL. A second fixture adds a pseudo-terminal as the printer's line, so the bytes sent can be
 * compared exactly. Printing reports its outcome through a callback, so the printing tests wait
 * for it before their local variables go away.
 */
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <fcntl.h>
#include <sys/inotify.h>
#include <termios.h>
#include <unistd.h>
#include <QThread>

#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventtill.h"
#include "objects/events/eventvolunteergroup.h"
#include "objects/stock/locationstockmovement.h"
#include "objects/stock/stockfamily.h"
#include "objects/suites/sale.h"
#include "objects/suites/vending.h"
#include "objects/suites/vendorreceipt.h"
#include "objects/venue/tillupdate.h"
#include "platform/serialport.h"
#include "tests/objects/suites/suitefixture.h"
#include "tests/support/pty.h"
#include "tests/support/waitfor.h"

using namespace objects::suites;

namespace suitetest {
namespace {

// The tests repeat the IDs set up here as literals: vendor 3 is clerk 5 with badge B12, the event
// is 9, the stand is 1, the tills are 7 and 8, and the pie is of category 4. Changing one of them
// breaks expectations far below, such as the texts "Till 0" and "B12 - Ann Lee".
class VendingTest : public SuiteTest {
protected:
    void SetUp() override {
        // The event kinds go in before the base brings up the back office and come out after it is
        // torn down; TearDown mirrors this order.
        objects::InstallEventObjects();
        SuiteTest::SetUp();
        // A fatal assertion in the base SetUp ends only that function, so without this check the
        // inserts below would run on a back office that did not come up.
        if (HasFatalFailure())
            return;
        // The first argument is the row ID, the second the logical number. Sale transactions refer
        // to the row ID, so the included tax with logical number 65496 is looked up further down
        // as MediaID 2.
        addMedia(1, 1, QStringLiteral("Cash"), 1);
        addMedia(2, 65496, QStringLiteral("Included tax"), 0);
        addMedia(3, 65488, QStringLiteral("Added tax"), 0);
        addLocation(1, QStringLiteral("Stand One"));
        addTill(7, 0, 1);
        addTill(8, 4, 1);
        addClerk(5, 12, QStringLiteral("Ann"), QStringLiteral("Lee"));
        // addClerk takes only a first and a last name, so the full name is written here; the tests
        // expect the vendor and the till clerk to be known as "Ann Lee".
        Exec(QStringLiteral("update tblClerk set FullName = 'Ann Lee' where ID = 5"));
        Exec(QStringLiteral("insert into tblVendorClerk (ID, ClerkID, VendorTypeID, BadgeNumber, TotalBalance) values (3, 5, 0, 'B12', 0)"));
        Exec(QStringLiteral("insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (9, 9, 'Cup Final', 0)"));
        stock = item(QStringLiteral("PIE"), 101, 4, QStringLiteral("Pie"));
    }
    void TearDown() override {
        // ReceiptPrinting installs a device map that captures its fixture. The map is static to
        // SerialPort, so unless it is cleared here a later test could call it on a destroyed
        // object.
        platform::SerialPort::setComDeviceMap(nullptr);
        SuiteTest::TearDown();
        objects::RemoveEventObjects();
    }
    // Builds an order that is not yet stored. With an empty number the numbering is left to Save,
    // which gives the first order "1".
    std::unique_ptr<TVendorEventOrder> order(const QString& number = QString()) {
        auto o = std::make_unique<TVendorEventOrder>();
        o->LoadFromReferenceFlag = false;
        o->OrderNumber = number;
        o->VendorClerkID = 3;
        o->EventID = 9;
        o->LocationID = 1;
        o->ensureSubjects();
        return o;
    }
    // Adds a line of pies with "out" pieces taken and "back" pieces returned at one price. The
    // ordered and the returned quantity each carry their own stock, so both are assigned. The line
    // belongs to the order's list: the caller does not delete it and must not use it after the
    // order is gone.
    TVendorEventOrderItem* line(TVendorEventOrder& o, double out, double back, double price) {
        TVendorEventOrderItem* i = o.Items->Add();
        i->OrderQuantity.Stock->Assign(stock.get());
        i->ReturnQuantity.Stock->Assign(stock.get());
        i->OrderQuantity.Amount = out;
        i->ReturnQuantity.Amount = back;
        i->OrderQuantity.AltPrice = i->ReturnQuantity.AltPrice = price;
        o.Items->SetChanged();
        return i;
    }
    // The style row is written only when its ID is new, so the included flag counts just for the
    // first level of a style; a later level of the same style keeps the flag already stored. The
    // level's ID also serves as its logical number, and orders switch a level on through
    // ActiveTaxLevel at index ID minus one.
    void taxLevel(int id, double rate, int styleID, bool included, bool active = true) {
        if (Number(QStringLiteral("select count(*) from tblTaxStyle where ID = %1").arg(styleID)) == 0)
            Exec(QStringLiteral("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (%1, 'Style %1', '%2')")
                     .arg(styleID)
                     .arg(included ? QStringLiteral("Y") : QStringLiteral("N")));
        Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, Active, IsGross) "
                            "values (%1, %1, 'Tax %1', %2, %3, 0, 'Y', '%4', 'N')")
                 .arg(id)
                 .arg(styleID)
                 .arg(rate)
                 .arg(active ? QStringLiteral("Y") : QStringLiteral("N")));
    }
    std::unique_ptr<objects::TStock> stock;
};

// Ten out and four back at 2.50: the subtotal is what was taken, 10 x 2.5 = 25, the returned price
// is negative, -(4 x 2.5) = -10, and the total is their sum, 15, for 6 pieces sold.
TEST_P(VendingTest, LineFiguresAndTaxFollowTheActiveLevels) {
    auto o = order();
    TVendorEventOrderItem* i = line(*o, 10, 4, 2.5);
    EXPECT_DOUBLE_EQ(i->CalculatedTotalPrice(), 15.00);
    EXPECT_DOUBLE_EQ(i->CalculatedSubTotalPrice(), 25.00);
    EXPECT_DOUBLE_EQ(i->CalculatedTotalReturnedPrice(), -10.00);
    EXPECT_DOUBLE_EQ(i->CalculatedLineQuantity(), 6);

    // An item of 110: included at 10 → 10; style 3 (alternative) → 11;
    // an excepted category nothing; four flags off → 0.
    taxLevel(1, 10, 2, true);
    taxLevel(2, 10, 3, true);
    taxLevel(3, 10, 4, true);
    Exec(QStringLiteral("insert into tblTaxLevelCategoryEx (ID, TaxLevelID, CategoryID) values (1, 3, 4)"));
    // Levels 1 and 2 both hold the tax inside the price but reckon it differently. Level 1 takes
    // out what a price of 110 contains, 110 - 110/1.1 = 10; level 2 takes the rate of the whole
    // price, 110 x 0.10 = 11. Level 3 excepts category 4, the pie's own, and so gives 0.
    struct Case {
        int level;
        double inclusive;
    } cases[] = {{1, 10}, {2, 11}, {3, 0}};
    for (const Case& c : cases) {
        auto one = order();
        TVendorEventOrderItem* l = line(*one, 1, 0, 110);
        one->ActiveTaxLevel[c.level - 1] = true;
        l->ReconcileTax();
        EXPECT_NEAR(l->TaxInclusive, c.inclusive, 1e-9) << "level " << c.level;
        EXPECT_DOUBLE_EQ(l->TaxExclusive, 0);
    }
    auto none = order();
    TVendorEventOrderItem* l = line(*none, 1, 0, 110);
    // The fields start at 5 so that a zero afterwards shows ReconcileTax clearing them, not merely
    // leaving them at a starting value.
    l->TaxInclusive = l->TaxExclusive = 5;
    l->ReconcileTax();
    EXPECT_EQ(l->TaxInclusive, 0);
    EXPECT_EQ(l->TaxExclusive, 0);
    // No order: the fields stay.
    TVendorEventOrderItem loose;
    loose.TaxInclusive = 3;
    loose.ReconcileTax();
    EXPECT_EQ(loose.TaxInclusive, 3);
}

// Once the event has started its lines are taxed by the event's own rules,
// which its start wrote from the tax levels: the same figures as before
// the start, and a rate changed while it runs stays out.
TEST_P(VendingTest, AStartedEventsLinesCarryTheTaxTheLevelsGaveAtItsStart) {
    taxLevel(1, 10, 2, true);
    taxLevel(2, 10, 3, true);
    taxLevel(3, 10, 4, true);
    taxLevel(4, 8, 1, false);
    Exec(QStringLiteral("insert into tblTaxLevelCategoryEx (ID, TaxLevelID, CategoryID) values (1, 3, 4)"));
    // Level 4 is the one whose tax comes on top of the price: 110 x 0.08 = 8.8 goes to
    // TaxExclusive, and TaxInclusive stays 0.
    const struct {
        int level;
        double inclusive, exclusive;
    } cases[] = {{1, 10, 0}, {2, 11, 0}, {3, 0, 0}, {4, 0, 8.8}};
    // Each case gets a new order, so no figure is carried over from the run before the start to
    // the run after it.
    const auto check = [&](const char* when) {
        for (const auto& c : cases) {
            auto one = order();
            TVendorEventOrderItem* l = line(*one, 1, 0, 110);
            one->ActiveTaxLevel[c.level - 1] = true;
            l->ReconcileTax();
            EXPECT_NEAR(l->TaxInclusive, c.inclusive, 1e-9) << when << ", level " << c.level;
            EXPECT_NEAR(l->TaxExclusive, c.exclusive, 1e-9) << when << ", level " << c.level;
        }
    };
    check("pending");
    Exec(QStringLiteral("update tblEvent set ProgressStateID = 1 where ID = 9"));
    // The event row was changed by plain SQL, behind the back of the objects. The shared event
    // reference has to be told to read it again, or orders could go on seeing a pending event.
    objects::EventRef->MarkForReload();
    framework::db::TdsdZavarUviager* d = framework::db::ApplicationDatasource();
    ASSERT_TRUE(d);
    ASSERT_TRUE(d->StoredProc_sp_tblEventLocationTillStock_StoreTax(9));
    // With the live rates level 1 would now give 110 - 110/1.2 = 18.33 and level 4 would give 110
    // x 0.2 = 22. The same figures as before therefore show that the stored event rules are in
    // use.
    Exec(QStringLiteral("update tblTaxLevel set Rate = 20 where ID in (1, 4)"));
    check("started");
}

TEST_P(VendingTest, NumbersFollowTheLastCreatedOrderAndStayUnique) {
    auto first = order();
    first->Save();
    ASSERT_TRUE(first->DB->IsLoaded());
    EXPECT_EQ(first->OrderNumber, QStringLiteral("1"));
    // A number taken already is never stored twice: the insert takes the next.
    auto clash = order(QStringLiteral("1"));
    clash->Save();
    ASSERT_TRUE(clash->DB->IsLoaded());
    EXPECT_EQ(clash->OrderNumber, QStringLiteral("2"));
    EXPECT_TRUE(VendorEventOrderNumberExists(0, QStringLiteral("2")));
    // The first argument names a row to leave out: 0 leaves out none, while an order's own ID
    // keeps it from clashing with itself.
    EXPECT_FALSE(VendorEventOrderNumberExists(clash->ID, QStringLiteral("2")));
    // Quotes in a number are text, not statement.
    EXPECT_FALSE(VendorEventOrderNumberExists(0, QStringLiteral("1' or '1'='1")));
    auto quoted = order(QStringLiteral("O'Neil"));
    quoted->Save();
    EXPECT_EQ(Text(QStringLiteral("select OrderNumber from tblVendorEventOrder where ID = %1").arg(quoted->ID)), QStringLiteral("O'Neil"));
    // The letter is read without regard to case, and an empty or unknown text falls back to
    // pending.
    EXPECT_EQ(ReturnCharAsVendorEventOrderState(QStringLiteral("c")), ssClosed);
    EXPECT_EQ(ReturnCharAsVendorEventOrderState(QString()), ssPending);
    EXPECT_EQ(ReturnCharAsVendorEventOrderState(QStringLiteral("X")), ssPending);
}

// Rows that carry no name of their own (a queued till update, a till
// clerk, a stand's volunteer group, a vendor, a stock movement) are known by
// the row they refer to: each check asks that row's name, leaves the row
// itself out and takes a quote in a name as text.
TEST_P(VendingTest, NameChecksOfReferringRowsAskTheNameOfTheRowReferredTo) {
    Exec(QStringLiteral("insert into tblTillUpdate (ID, TillID, UpdateTypeID, Updating, Priority) values (40, 7, 1, 'N', 1)"));
    Exec(QStringLiteral("insert into tblEventTillClerk (ID, EventID, TillID, LocationID, ClerkID) values (41, 9, 7, 1, 5)"));
    Exec(QStringLiteral("insert into tblVolunteerGroup (ID, Description) values (6, 'Scouts')"));
    Exec(QStringLiteral("insert into tblEventLocationVolunteerGroup (ID, EventID, LocationID, VolunteerGroupID, StaffCount, "
                        "AdditionalStaff) values (42, 9, 1, 6, 0, 0)"));
    Exec(QStringLiteral("insert into tblLocationStockMovement (ID, LocationID, StockID, ClerkID, TillID, MoveTypeID, Quantity) "
                        "values (43, 1, %1, 5, 7, 1, 1)")
             .arg(stock->ID));
    // "row" is the referring row and "name" belongs to the row it points to: till 7 has logical
    // number 0 and is therefore known as "Till 0". The stock movement appears twice because its
    // stand can be asked for by name and by number.
    struct Case {
        const char* kind;
        std::function<bool(qint32, const QString&)> check;
        qint32 row;
        QString name;
    } cases[] = {
        {"till update", objects::venue::TillUpdateNameExists, 40, QStringLiteral("Till 0")},
        {"till clerk", objects::EventTillClerkNameExists, 41, QStringLiteral("Ann Lee")},
        {"stand group", objects::EventLocationVolunteerGroupNameExists, 42, QStringLiteral("Scouts")},
        {"vendor", VendorClerkNameExists, 3, QStringLiteral("Ann Lee")},
        {"movement by name", objects::LocationNameExists, 43, QStringLiteral("Stand One")},
        {"movement by number", [](qint32 id, const QString& n) { return objects::LocationLogicalIDExists(id, n.toInt()); }, 43,
         QStringLiteral("1")},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.check(0, c.name)) << c.kind;
        // Leaving out some other ID changes nothing; the name still counts as taken.
        EXPECT_TRUE(c.check(c.row + 100, c.name)) << c.kind;
        EXPECT_FALSE(c.check(c.row, c.name)) << c.kind << ": the row itself is left out";
        // In the check by number neither this text nor the quoted one below is a number, so toInt
        // gives 0, which must match no stand either.
        EXPECT_FALSE(c.check(0, QStringLiteral("Nobody"))) << c.kind;
        EXPECT_FALSE(c.check(0, c.name + QStringLiteral("' or '1'='1"))) << c.kind;
    }
    EXPECT_FALSE(objects::LocationLogicalIDExists(0, 2));
}

// Each thread is its own session of the back office, as a second program
// would be: orders numbered at once are stored, each under its own number.
TEST_P(VendingTest, OrdersNumberedAtOnceByManyTakersNeverShareANumber) {
    constexpr int kThreads = 4, kOrders = 15;
    // The takers wait for each other's transactions as a site's would, at
    // the program's own lock wait.
    global()->Disconnect();
    // The wait is copied from a director made with default settings, and it is set between
    // Disconnect and Connect so that the new connection starts with it.
    global()->LockWaitMs = framework::db::TADODatabaseDirector(QStringLiteral("defaults")).LockWaitMs;
    ASSERT_TRUE(global()->Connect());
    std::vector<std::thread> takers;
    // Raised from all the threads, hence atomic. A save that throws and leaves its order unloaded
    // adds two, which does no harm since the only accepted count is zero.
    std::atomic<int> failures{0};
    for (int t = 0; t < kThreads; ++t)
        takers.emplace_back([&] {
            for (int n = 0; n < kOrders; ++n) {
                TVendorEventOrder o;
                o.LoadFromReferenceFlag = false;
                o.VendorClerkID = 3;
                o.EventID = 9;
                o.LocationID = 1;
                // An exception that left the thread function would end the whole program, so it is
                // caught and recorded here. ADD_FAILURE does not return, and the thread goes on to
                // its next order.
                try {
                    o.Save();
                } catch (const std::exception& e) {
                    ADD_FAILURE() << e.what();
                    ++failures;
                }
                if (!o.DB->IsLoaded() || !o.LastSaveError.isEmpty()) {
                    ADD_FAILURE() << o.LastSaveError.toStdString();
                    ++failures;
                }
            }
        });
    for (auto& t : takers)
        t.join();
    EXPECT_EQ(failures.load(), 0) << logLines().join(QLatin1Char('\n')).right(3000).toStdString();
    // Both counts must be 4 x 15 = 60: this one shows that no order was lost, the next that no
    // number was given out twice.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblVendorEventOrder")), kThreads * kOrders);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct OrderNumber) from tblVendorEventOrder")), kThreads * kOrders);
}

// Saving a closed order posts its sale and records that on the object and on its row through
// SaleID and Adjusted. Only what was really sold goes over: 10 out and 4 back become one sale item
// of 6, while 3 out and 3 back become none.
TEST_P(VendingTest, AClosedOrderPostsOneSaleWithItsTaxMediaAndTheOrderRowNamesIt) {
    taxLevel(1, 10, 2, true);
    auto o = order(QStringLiteral("17"));
    o->ActiveTaxLevel[0] = true;
    line(*o, 10, 4, 2.5);
    line(*o, 3, 3, 1.0); // all returned: no sale line
    o->OrderState = ssClosed;
    o->Save();
    ASSERT_TRUE(o->DB->IsLoaded()) << o->LastSaveError.toStdString();
    EXPECT_TRUE(o->Adjusted);
    ASSERT_GT(o->SaleID, 0);
    // Marked as changed so that the second Save has cause to write. The single sale counted below
    // then speaks for the posting rule and not for a save that was skipped.
    o->SetChanged();
    o->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
    EXPECT_EQ(Number(QStringLiteral("select SaleID from tblVendorEventOrder where ID = %1").arg(o->ID)), o->SaleID);
    EXPECT_EQ(Text(QStringLiteral("select Adjusted from tblVendorEventOrder where ID = %1").arg(o->ID)), QStringLiteral("Y"));
    EXPECT_EQ(Text(QStringLiteral("select SaleNumber from tblSale where ID = %1").arg(o->SaleID)), QStringLiteral("17"));
    // The order names a stand and no till, so the till is found when the sale is posted. Both
    // tills belong to stand 1, and the sale is expected on till 7.
    EXPECT_EQ(Number(QStringLiteral("select TillID from tblSale where ID = %1").arg(o->SaleID)), 7);
    EXPECT_EQ(Number(QStringLiteral("select EventID from tblSale where ID = %1").arg(o->SaleID)), 9);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1").arg(o->SaleID)), 1);
    EXPECT_NEAR(Raw(QStringLiteral("select UnitQuantity from tblSaleItem where SaleID = %1").arg(o->SaleID)).toDouble(), 6, 1e-9);
    // Media 1 the total, 65496 the tax the total holds.
    EXPECT_NEAR(Raw(QStringLiteral("select Amount from tblSaleTransaction where SaleID = %1 and MediaID = 1").arg(o->SaleID)).toDouble(), 15, 1e-9);
    // The tax held in 15.00 at 10 percent is 15 - 15/1.1 = 1.3636. The tolerance of 0.006 also
    // accepts the amount rounded to cents, 1.36.
    EXPECT_NEAR(Raw(QStringLiteral("select Amount from tblSaleTransaction where SaleID = %1 and MediaID = 2").arg(o->SaleID)).toDouble(),
                15 * (1 - 100.0 / 110), 0.006);
    // Loaded again and saved: no second sale.
    TVendorEventOrder back;
    back.LoadFromReferenceFlag = false;
    back.ID = o->ID;
    // This object shares no memory with the first one, so the knowledge that the order is already
    // posted has to come from the stored row.
    back.LoadFromDB();
    back.SetChanged();
    back.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
}

// Number 17 went over to the sale unchanged, but A7 becomes 0. With 2 out and 2 back nothing is
// sold, yet the sale is still posted, without items but with one payment row, and the order counts
// as adjusted.
TEST_P(VendingTest, ALetterInTheNumberAndAllReturnedPostSaleZeroWithOnePayment) {
    auto o = order(QStringLiteral("A7"));
    line(*o, 2, 2, 3);
    o->OrderState = ssClosed;
    o->Save();
    ASSERT_TRUE(o->Adjusted);
    EXPECT_EQ(Text(QStringLiteral("select SaleNumber from tblSale where ID = %1").arg(o->SaleID)), QStringLiteral("0"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1").arg(o->SaleID)), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction where SaleID = %1").arg(o->SaleID)), 1);
}

// The sale and the order are stored together or not at all: after the failure both tables are
// empty and the object still has ID 0 and SaleID 0. The state stays closed, so the caller need not
// close the order again before the next Save posts it.
TEST_P(VendingTest, ASaleThatCannotBeStoredLeavesTheOrderClosedUnpostedAndUnwritten) {
    auto o = order(QStringLiteral("5"));
    TVendorEventOrderItem* l = line(*o, 1, 0, 2);
    o->OrderState = ssClosed;
    // A price that is no number refuses the sale line before the server.
    l->OrderQuantity.AltPrice = std::nan("");
    o->Save();
    EXPECT_FALSE(o->Adjusted);
    EXPECT_EQ(o->SaleID, 0);
    EXPECT_EQ(o->ID, 0);
    EXPECT_EQ(o->OrderState, ssClosed);
    // The failure is reported in two ways: LastSaveError for the calling code, and a message box,
    // which the test's handler collects.
    EXPECT_FALSE(o->LastSaveError.isEmpty());
    EXPECT_FALSE(handler().boxes.isEmpty());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblVendorEventOrder")), 0);
    // Mended, the next save posts it.
    l->OrderQuantity.AltPrice = 2;
    o->Save();
    EXPECT_TRUE(o->Adjusted);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
}

TEST_P(VendingTest, PaymentsCollapseToOneAndTheFilterNeverYieldsExcludedOrders) {
    auto o = order();
    o->ensureSubjects();
    EXPECT_EQ(o->GetSingleTransactionAmount(), 0);
    for (double a : {1.0, 2.0, 3.0}) {
        auto* t = o->Transactions->Add();
        t->Amount = a;
    }
    // The first payment takes the amount and the others are marked as removed, not deleted, so
    // they can still be reached at index 1 and 2. The total passes over them: 9, not 9 + 2 + 3 =
    // 14.
    o->SetSingleTransactionAmount(9);
    EXPECT_EQ(o->Transactions->GetItem(0)->Amount, 9);
    EXPECT_TRUE(o->Transactions->GetItem(1)->IsRemoved());
    EXPECT_TRUE(o->Transactions->GetItem(2)->IsRemoved());
    EXPECT_DOUBLE_EQ(o->CalculatedTotalTransactions(), 9);
    auto fresh = order();
    // With no payment in the list the setter makes one and gives it a creation date.
    fresh->SetSingleTransactionAmount(4);
    ASSERT_EQ(fresh->Transactions->GetCount(), 1);
    EXPECT_GT(fresh->Transactions->GetItem(0)->DateCreated, 1);

    QList<qint32> ids;
    for (int n = 0; n < 8; ++n) {
        auto saved = order();
        saved->Save();
        ids << saved->ID;
    }
    // Both ways of loading have to apply the same filter: eight stored orders less two excluded
    // ones leave six.
    for (bool fromReference : {false, true}) {
        TmgrVendorEventOrder list;
        list.LoadFromReferenceFlag = fromReference;
        // The last entry is not an ID and must have no effect. Taken over into the condition as it
        // stands, its "or" would let all eight orders in.
        list.Filter.ExcludedIDs = QStringLiteral("%1, %2,x) or (1=1").arg(ids[2]).arg(ids[6]);
        list.Filter.OrderStates.AddPending();
        list.Filter.OrderStates.AddClosed();
        list.Load();
        QStringList got;
        for (int i = 0; i < list.GetCount(); ++i)
            got << QString::number(list.GetItem(i)->ID);
        EXPECT_EQ(list.GetCount(), 6) << (fromReference ? "reference " : "database ") << got.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(list.ByID(ids[2]), nullptr);
        EXPECT_EQ(list.ByID(ids[6]), nullptr);
    }
    TVendorEventOrderStates both;
    both.AddPending();
    both.AddClosed();
    // The states come out as quoted letters with commas between them, the form an SQL "in" list
    // takes, in the order they were added.
    EXPECT_EQ(both.GetAsString(), QStringLiteral("'P','C'"));
}

// Lines from stock families: a member without a line gets one, a removed
// one comes back, saleable only when asked; the inclusive import keeps only
// the members' lines; two families give the members they share. A compact
// copy of a list leaves out removed orders and removed lines.
TEST_P(VendingTest, LinesFromStockFamiliesAndACompactCopyOfOrders) {
    auto cola = item(QStringLiteral("COLA"), 102, 4, QStringLiteral("Cola"));
    auto chips = item(QStringLiteral("CHIPS"), 103, 4, QStringLiteral("Chips"));
    Exec(QStringLiteral("update tblStock set Saleable = 'Y'"));
    Exec(QStringLiteral("update tblStock set Saleable = 'N' where ID = %1").arg(chips->ID));
    Exec(QStringLiteral("insert into tblStockFamily (ID, Description) values (1, 'Bar'), (2, 'Kiosk')"));
    // Bar holds pie, cola and chips, and kiosk holds only cola. Chips are the one item marked as
    // not saleable.
    Exec(QStringLiteral("insert into tblStockFamilyItem (ID, FamilyID, StockID) values (1, 1, %1), (2, 1, %2), (3, 1, %3), (4, 2, %2)")
             .arg(stock->ID)
             .arg(cola->ID)
             .arg(chips->ID));
    objects::TStockFamily bar, kiosk;
    bar.ID = 1;
    kiosk.ID = 2;
    // Gives the stock IDs of the lines that are not removed. They are sorted so that line order
    // does not matter; the expected lists name the items as they were stored and so count on
    // rising IDs.
    auto live = [](TVendorEventOrder& o) {
        QList<qint32> out;
        for (int i = 0; i < o.Items->GetCount(); ++i)
            if (!o.Items->GetItem(i)->IsRemoved())
                out << o.Items->GetItem(i)->OrderQuantity.Stock->ID;
        std::sort(out.begin(), out.end());
        return out;
    };
    auto o = order();
    EXPECT_FALSE(o->Items->ImportStockFamilyItems(nullptr, false));
    // The second argument limits the import to saleable items, which keeps chips out here and lets
    // them in further down.
    EXPECT_TRUE(o->Items->ImportStockFamilyItems(&bar, true));
    EXPECT_EQ(live(*o), (QList<qint32>{stock->ID, cola->ID}));
    // An imported line has to know its order, since ReconcileTax leaves the tax fields alone on a
    // line that has none.
    EXPECT_EQ(o->Items->ObjectByStockID(cola->ID)->VendorEventOrder, o.get());
    o->Items->ObjectByStockID(cola->ID)->SetRemoved();
    EXPECT_TRUE(o->Items->ImportStockFamilyItems(&bar, false));
    EXPECT_EQ(live(*o), (QList<qint32>{stock->ID, cola->ID, chips->ID}));
    // Three lines and not four: the removed cola line was brought back instead of a second one
    // being added beside it.
    EXPECT_EQ(o->Items->GetCount(), 3);
    EXPECT_TRUE(o->Items->ImportStockFamilyItemsInclusive(&kiosk));
    EXPECT_EQ(live(*o), QList<qint32>{cola->ID});
    // Without a family no line belongs to a member, so the call returns false and still leaves no
    // live line behind.
    EXPECT_FALSE(o->Items->ImportStockFamilyItemsInclusive(nullptr));
    EXPECT_EQ(live(*o), QList<qint32>{});
    auto shared = order();
    EXPECT_FALSE(shared->Items->ImportTwoStockFamilyItems(&bar, &kiosk, false));
    // Cola is the only item in both families, so it alone gets a line.
    EXPECT_EQ(live(*shared), QList<qint32>{cola->ID});
    EXPECT_FALSE(shared->Items->ImportTwoStockFamilyItems(&bar, nullptr, false));

    TmgrVendorEventOrder list;
    list.LoadFromReferenceFlag = false;
    TVendorEventOrder* kept = list.Add();
    kept->VendorClerkID = 3;
    kept->ensureSubjects();
    kept->Items->VendorEventOrder = kept;
    for (double out : {5.0, 7.0}) {
        TVendorEventOrderItem* l = kept->Items->Add();
        l->OrderQuantity.Stock->Assign(stock.get());
        l->OrderQuantity.Amount = out;
    }
    // Removed rows stay in the source list, so the copy has to leave them out at both levels: one
    // of the two orders comes over, and of its lines with 5 and 7 only the one with 5.
    kept->Items->GetItem(1)->SetRemoved();
    TVendorEventOrder* gone = list.Add();
    gone->SetRemoved();
    TmgrVendorEventOrder compact;
    compact.LoadFromReferenceFlag = false;
    compact.AssignCompact(list);
    ASSERT_EQ(compact.GetCount(), 1);
    TVendorEventOrder* copy = compact.GetItem(0);
    EXPECT_NE(copy, kept);
    EXPECT_EQ(copy->VendorClerkID, 3);
    ASSERT_EQ(copy->Items->GetCount(), 1);
    EXPECT_DOUBLE_EQ(copy->Items->GetItem(0)->OrderQuantity.Amount, 5);
    // The copied line must point to the copied order. A pointer to the source order would dangle
    // once the source list is gone.
    EXPECT_EQ(copy->Items->GetItem(0)->VendorEventOrder, copy);
}

TEST_P(VendingTest, VendorsShowBadgeOrNameFirstAsTheWorkstationSays) {
    TVendorClerk v;
    v.LoadFromReferenceFlag = false;
    v.ID = 3;
    v.LoadFromDB();
    EXPECT_EQ(v.DisplayStringFor(vsoBadge), QStringLiteral("B12 - Ann Lee"));
    EXPECT_EQ(v.DisplayStringFor(vsoName), QStringLiteral("Ann Lee - B12"));
    // Without a badge the separating dash goes as well, leaving only the name.
    v.BadgeNumber.clear();
    EXPECT_EQ(v.DisplayStringFor(vsoName), QStringLiteral("Ann Lee"));
    // The vendor's clerk has logical number 12. Entries are compared as whole numbers, so -12 does
    // not match although it contains the digits, and the x is passed over.
    EXPECT_TRUE(v.ClerkLogicalIDExistsInIDList(QStringLiteral("x,-12,12")));
    EXPECT_FALSE(v.ClerkLogicalIDExistsInIDList(QStringLiteral("x,-12")));
}

TEST_P(VendingTest, WorkstationSettingsAndTrailerEscapes) {
    // An escape is a backslash and exactly two hex digits. In the first case 0D becomes a carriage
    // return, and the B after it stays text although it is a hex digit too. The escape for 00,
    // digits that are not hex and an escape cut off at the end stay as written.
    struct Case {
        QString in, out;
    } cases[] = {
        {QStringLiteral("A\\0DB"), QStringLiteral("A\rB")},
        {QStringLiteral("\\0D\\0A"), QStringLiteral("\r\n")},
        {QStringLiteral("\\00x"), QStringLiteral("\\00x")},
        {QStringLiteral("\\ZZx"), QStringLiteral("\\ZZx")},
        {QStringLiteral("ab\\"), QStringLiteral("ab\\")},
        {QStringLiteral("ab\\0"), QStringLiteral("ab\\0")},
        {QStringLiteral("\\1B!"), QStringLiteral("\x1b!")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatTrailerEscapes(c.in), c.out) << c.in.toStdString();
    // A workstation without a row: port 0, shown by badge; Get makes the row.
    EXPECT_EQ(GetVendingWorkstationComPort(41), 0);
    EXPECT_TRUE(GetVendingWorkstationVendorSortOrder(41));
    TVendingWorkstation* w = GetVendingWorkstation(41);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->VendingPrintComPort, 0);
    EXPECT_EQ(w->VendorSortOrder, vsoBadge);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblVendingWorkstation where WorkstationID = 41")), 1);
    EXPECT_TRUE(SetVendingWorkstationVendorSortOrder(41, false));
    EXPECT_EQ(Text(QStringLiteral("select VendorSortOrder from tblVendingWorkstation where WorkstationID = 41")), QStringLiteral("N"));
    // Settings cannot be stored for workstation 0; the setter refuses with false.
    EXPECT_FALSE(SetVendingWorkstationComPort(0, 3));

    // A category stored with 0 reads 1 and is written back 1.00.
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (4, 5, 'Food')"));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (6, 8, 'Drink')"));
    Exec(QStringLiteral("insert into tblVendingCategory (ID, CategoryID, MinimumLoadQty) values (1, 4, 0)"));
    TmgrVendingCategory cats;
    cats.LoadFromReferenceFlag = false;
    cats.Load();
    ASSERT_EQ(cats.GetCount(), 1);
    EXPECT_EQ(cats.GetItem(0)->MinimumLoadQty, 1);
    // StoredZero remembers that the column held 0 even though the field already reads 1.
    EXPECT_TRUE(cats.GetItem(0)->StoredZero);
    cats.GetItem(0)->Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select MinimumLoadQty from tblVendingCategory where ID = 1")).toDouble(), 1.0);
    EXPECT_EQ(VendingCategoryQuantity(4), 1);
    // These are logical numbers, not row IDs: 5 belongs to category 4. The 0 and the x are
    // dropped.
    cats.SetLogicalIDList(QStringLiteral("5,0,x"));
    EXPECT_EQ(cats.GetLogicalIDList(), QStringLiteral("5"));
}

// Adds a pseudo-terminal that serves as COM 3. SetUp stores no port for the workstation, so a test
// that wants to print through the order has to set one first.
class ReceiptPrinting : public VendingTest {
protected:
    void SetUp() override {
        VendingTest::SetUp();
        if (HasFatalFailure())
            return;
        // A number other than 3 gives an empty name, which means that there is no such device. The
        // lambda holds the fixture's pointer; VendingTest::TearDown clears it.
        platform::SerialPort::setComDeviceMap([this](int n) { return n == 3 ? pty.slaveName() : QString(); });
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value) values (4, 'Kelvo Park')"));
        framework::db::TdsdZavarUviager* d = framework::db::ApplicationDatasource();
        ASSERT_NE(d, nullptr);
        // Settings need a workstation other than 0, so one is supplied when the datasource has
        // none; an ID already there is kept.
        if (d->WorkstationID == 0)
            d->WorkstationID = 41;
        ws = ThisWorkstationID();
        ASSERT_NE(ws, 0);
        // The trailer is stored with its escape as typed. The receipt text contains it as "Thanks"
        // followed by a real carriage return.
        ASSERT_TRUE(SetVendingWorkstationTrailer(ws, QStringLiteral("Thanks\\0D")));
    }
    testsupport::PtyPair pty;
    qint32 ws = 0;
};

TEST_P(ReceiptPrinting, TheTextGoesOutTwiceEachLineEndingLFCR) {
    ASSERT_TRUE(SetVendingWorkstationComPort(ws, 3));
    auto o = order(QStringLiteral("12"));
    line(*o, 10, 4, 2.5);
    o->Save();
    const QStringList text = o->ReceiptText(true);
    EXPECT_EQ(text.first(), QStringLiteral("--------------Vending Order-------------"));
    EXPECT_TRUE(text.contains(QStringLiteral("Vendor    : B12 - Ann Lee")));
    EXPECT_TRUE(text.contains(QStringLiteral("Pie                  10     4      $15.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("                      TOTAL        $15.00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Thanks\r")));
    const QByteArray copy = TAproComPortDirector::Encode(text);
    // Empty until the callback has run, which tells "not yet reported" from "failed". The callback
    // writes here by reference, so the test must not end before the result is in.
    std::optional<bool> result;
    EXPECT_TRUE(o->PrintReceipt(true, [&](bool ok) { result = ok; }));
    const QByteArray got = pty.readExactly(copy.size() * 2);
    ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    EXPECT_EQ(got, copy + copy);
    // As many LF CR pairs as LFs, one for each line in each of the two copies, means that no LF
    // stands without its CR. CRs are not counted by themselves because the trailer line brings one
    // of its own.
    EXPECT_EQ(got.count("\x0A\x0D"), text.size() * 2);
    EXPECT_EQ(got.count('\x0A'), text.size() * 2);
}

TEST_P(ReceiptPrinting, OneCommissionGroupHasNoTotalAndTwoSettleByStock) {
    Exec(QStringLiteral("insert into tblCommissionGroup (ID, Description) values (1, 'Food')"));
    auto first = order();
    line(*first, 5, 1, 2);
    first->Save();
    auto second = order();
    line(*second, 5, 1, 2);
    // The second order is not saved, yet the settlement joins its line with that of the stored
    // first one: 5 + 5 = 10 out, 1 + 1 = 2 back, and 8 x 2.00 = 16.00.
    const QStringList text = second->ReceiptText(false);
    EXPECT_EQ(text.first(), QStringLiteral("-----------Vending Settlement-----------"));
    EXPECT_TRUE(text.contains(QStringLiteral("Pie                  10     2      $16.00"))) << text.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Food").leftJustified(21) + QStringLiteral("$0.00").rightJustified(20)));
    EXPECT_FALSE(text.join(QLatin1Char('\n')).contains(QStringLiteral("Commission Payable")));
    EXPECT_FALSE(text.contains(QString(21, QLatin1Char(' ')) + QStringLiteral("           ---------")));
    // The same order gives a different text once a second group exists, so the groups are looked
    // up again for each receipt.
    Exec(QStringLiteral("insert into tblCommissionGroup (ID, Description) values (2, 'Drink')"));
    const QStringList two = second->ReceiptText(false);
    EXPECT_TRUE(two.join(QLatin1Char('\n')).contains(QStringLiteral("Commission Payable"))) << two.join(QLatin1Char('|')).toStdString();
}

TEST_P(ReceiptPrinting, NoPortSendsNothingAndABadPortFailsWithOneMessage) {
    auto o = order();
    line(*o, 1, 0, 1);
    // Port 0.
    EXPECT_FALSE(o->PrintReceipt(true));
    // A COM number above 20, and one that maps to no device.
    for (int port : {21, 4}) {
        handler().information.clear();
        ASSERT_TRUE(SetVendingWorkstationComPort(ws, port));
        std::optional<bool> result;
        // True means only that the send was begun; the outcome follows through the callback. With
        // port 0 nothing is begun, and the call itself returns false.
        EXPECT_TRUE(o->PrintReceipt(true, [&](bool ok) { result = ok; }));
        ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        EXPECT_EQ(handler().information.size(), 1) << port;
    }
    EXPECT_TRUE(pty.readAvailable().isEmpty());
}

// The line is held while the send is under way: the port is set as the
// printer wants it (9600 8N1, RTS/CTS handshake, no XON/XOFF), the caller's
// thread runs on, and the send gives up within its limit with one message
// on the main thread, whether the far end stops taking output or hangs up.
TEST_P(ReceiptPrinting, ALineStoppedOrHungUpMidCopyFailsOnceWithThePortSetForThePrinter) {
    ASSERT_TRUE(SetVendingWorkstationComPort(ws, 3));
    // The stopped line has to come first: hanging up replaces the master end of the terminal for
    // good, so no further pass could use it.
    for (bool hangUp : {false, true}) {
        SCOPED_TRACE(hangUp ? "hung up" : "stopped");
        handler().information.clear();
        auto o = order();
        line(*o, 1, 0, 1);
        pty.suspendOutput(true);
        // The line as some other program left it: another speed, no handshake.
        termios was{};
        ::tcgetattr(pty.slaveFd(), &was);
        // The starting speed and handshake differ from what the printer needs, so the wait below
        // can be met only by settings the send itself has made.
        cfsetospeed(&was, B38400);
        cfsetispeed(&was, B38400);
        was.c_cflag &= ~tcflag_t(CRTSCTS);
        ::tcsetattr(pty.slaveFd(), TCSANOW, &was);
        std::optional<bool> result;
        bool onMainThread = false;
        EXPECT_TRUE(o->PrintReceipt(true, [&](bool ok) {
            onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
            result = ok;
        }));
        EXPECT_FALSE(result.has_value()) << "the send holds up its caller";
        termios tio{};
        // Set once the send has opened the port: 9600 with the RTS/CTS handshake.
        EXPECT_TRUE(testsupport::waitFor([&] {
            ::tcgetattr(pty.slaveFd(), &tio);
            return cfgetospeed(&tio) == B9600 && (tio.c_cflag & CRTSCTS) != 0;
        }));
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), tcflag_t(0));
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), tcflag_t(0));
        if (hangUp) {
            // The far end closes the line under the send.
            const int devNull = ::open("/dev/null", O_RDWR);
            ASSERT_GE(devNull, 0);
            // dup2 closes the master end and puts /dev/null under the same descriptor number. The
            // slave sees its line hung up, while the later calls on pty still find an open
            // descriptor.
            ASSERT_GE(::dup2(devNull, pty.masterFd()), 0);
            ::close(devNull);
        }
        ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }));
        EXPECT_FALSE(*result);
        EXPECT_TRUE(onMainThread);
        EXPECT_EQ(handler().information.size(), 1);
        pty.suspendOutput(false);
        // Takes off the bytes held back during the first pass, so that they do not linger on the
        // line in the second.
        pty.readAvailable();
    }
}

// Each copy opens the port once, however many lines it has.
TEST_P(ReceiptPrinting, EachCopyOpensThePortOnce) {
    ASSERT_TRUE(SetVendingWorkstationComPort(ws, 3));
    auto o = order();
    for (int i = 0; i < 5; ++i)
        line(*o, 2, 1, 1);
    // Non-blocking, so that the read loop below ends when the queue is empty and does not wait for
    // another event.
    const int watcher = ::inotify_init1(IN_NONBLOCK);
    ASSERT_GE(watcher, 0);
    // Closes watched too: an open right after an unread open would be merged with it.
    ASSERT_GE(::inotify_add_watch(watcher, pty.slaveName().toLocal8Bit().constData(), IN_OPEN | IN_CLOSE), 0);
    const QStringList text = o->ReceiptText(true);
    // With more than 20 lines in each copy, opening the port for every line would give over 40
    // opens, far from the 2 expected.
    ASSERT_GT(text.size(), 20);
    const QByteArray copy = TAproComPortDirector::Encode(text);
    std::optional<bool> result;
    EXPECT_TRUE(o->PrintReceipt(true, [&](bool ok) { result = ok; }));
    EXPECT_EQ(pty.readExactly(copy.size() * 2).size(), copy.size() * 2);
    ASSERT_TRUE(testsupport::waitFor([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);
    int opens = 0;
    alignas(inotify_event) char buffer[4096];
    // One read can return several events of varying length, so each step moves on by the fixed
    // header plus the name length that the event states. The buffer is aligned because the events
    // are read in place.
    for (ssize_t n; (n = ::read(watcher, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
            opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) ? 1 : 0;
    ::close(watcher);
    EXPECT_EQ(opens, 2);
}

// One byte at a time: SendChar returns at once (the port stays open and the
// line takes the byte later), refuses without sending once the output
// buffer is full, takes bytes again when the line has drained, and leaves
// the port to a following SendStrings on the same director.
TEST_P(ReceiptPrinting, SendCharQueuesOneByteAndRefusesAFullBuffer) {
    TAproComPortDirector port;
    port.SetPort(3);
    ASSERT_TRUE(port.SendChar('\x1B')) << port.ErrorText().toStdString();
    EXPECT_EQ(pty.readExactly(1), QByteArray("\x1B"));

    // The far end takes nothing: the calls never wait for it.
    pty.suspendOutput(true);
    QByteArray sent;
    // While the line is stopped exactly OutputBufferSize bytes are accepted and the next one is
    // refused. The running alphabet makes a lost or misplaced byte show up in the comparison.
    for (int i = 0; i < TAproComPortDirector::OutputBufferSize; ++i) {
        const char ch = char('a' + i % 26);
        ASSERT_TRUE(port.SendChar(ch)) << i << port.ErrorText().toStdString();
        sent += ch;
    }
    EXPECT_FALSE(port.SendChar('!'));
    EXPECT_FALSE(port.ErrorText().isEmpty());
    pty.suspendOutput(false);
    const QByteArray got = pty.readExactly(sent.size());
    EXPECT_EQ(got, sent) << "the refused byte is not sent";
    // Room comes back only as buffered bytes go out, so the call is repeated until it is accepted.
    // A refused call sends nothing, which is why exactly one Z arrives.
    ASSERT_TRUE(testsupport::waitFor([&] { return port.SendChar('Z'); }));
    EXPECT_EQ(pty.readExactly(1), QByteArray("Z"));

    // The port SendChar holds serves the next line, which closes it.
    EXPECT_TRUE(port.SendString(QStringLiteral("OK"))) << port.ErrorText().toStdString();
    EXPECT_EQ(pty.readExactly(4), QByteArray("OK\x0A\x0D"));
    // SendString has closed the port, and SendChar opens it again without a new SetPort.
    EXPECT_TRUE(port.SendChar('Y'));
    EXPECT_EQ(pty.readExactly(1), QByteArray("Y"));

    // A COM number above 20 or without a device: false, nothing sent.
    for (int bad : {21, 4, 0}) {
        // Port 3 was last used for the Y above. If a byte for one of these numbers still went out
        // there, the final read would find it.
        port.SetPort(bad);
        EXPECT_FALSE(port.SendChar('X')) << bad;
        EXPECT_FALSE(port.ErrorText().isEmpty()) << bad;
    }
    EXPECT_TRUE(pty.readAvailable().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, VendingTest, DB_ENGINES);
// TEST_P cases belong to the suite they are declared in, so the derived fixture needs its own
// line. Without it the printing tests would run on no engine.
INSTANTIATE_TEST_SUITE_P(Engines, ReceiptPrinting, DB_ENGINES);

} // namespace
} // namespace suitetest
