/*
 * Checks that a sale, its lines and its payments are stored as one unit and read back as saved, on
 * each engine. SaleTest covers single sales: rounding, change, values derived from the till,
 * deletion, odd dates and texts, refused amounts and posting from several threads. SaleRowsTest
 * builds on its fixture and compares rows written several to an insert with rows saved one by one,
 * then makes inserts fail inside a caller's transaction. A failed save has to leave no row and put
 * the objects back to new with ID 0, because the tests save the same objects again once the cause
 * is gone.
 */
#include <cmath>
#include <thread>

#include "framework/db/procedures.h"
#include "framework/db/sqlvalue.h"
#include "objects/suites/sale.h"
#include "objects/suites/servicecharge.h"
#include "objects/venue/venuequery.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "tests/objects/suites/suitefixture.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

// Gives each test the master rows a sale refers to; the tests name these rows by the IDs set here.
class SaleTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the inserts below would run on a database that is not ready.
        if (HasFatalFailure())
            return;
        addMedia(1, 1, QStringLiteral("Cash"), 1);
        addMedia(2, 7, QStringLiteral("Account"), 0);
        addMedia(3, 65533, QStringLiteral("Change"), 4);
        addMedia(4, 65497, QStringLiteral("Added tax"), 0);
        addLocation(1, QStringLiteral("Stand One"));
        // Till 1 has logical ID 11 and stands at location 1, which is what the tests derive from
        // it.
        addTill(1, 11, 1);
        // Clerk 1 is the one GenerateValidClerk gives a sale that has none; clerk 2 is there to
        // show that a chosen clerk stays.
        addClerk(1, 0, QStringLiteral("No"), QStringLiteral("Clerk"));
        addClerk(2, 5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    }
    // Loads into a new object, so that what a test compares comes from the database.
    // ensureSubjects follows Load so that the lines and payments can be read too.
    std::unique_ptr<TSale> reload(qint32 id) {
        auto s = std::make_unique<TSale>();
        s->ID = id;
        s->Load();
        s->ensureSubjects();
        return s;
    }
};

TEST_P(SaleTest, SavesHeaderLinesAndPaymentsAndReadsThemBack) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    auto s = sale(QStringLiteral("1234"), 1, 1);
    s->LogicalID = 77;
    s->Clerk.ID = 2;
    s->TableNumber = 4;
    // The apostrophe checks that the notes are quoted properly on their way into SQL.
    s->Notes = QStringList{QStringLiteral("first"), QStringLiteral("it's second")};
    line(*s, *stock, 2, 1.123456789, QStringLiteral("café"));
    line(*s, *stock, 1, 3);
    pay(*s, 1, 10.005);
    s->Save();
    ASSERT_TRUE(s->DB->IsLoaded());
    ASSERT_GT(s->ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1").arg(s->ID)), 2);
    // A sale in use has an empty Code; deletion is what writes a text there.
    EXPECT_EQ(Text(QStringLiteral("select Code from tblSale where ID = %1").arg(s->ID)), QString());

    auto back = reload(s->ID);
    EXPECT_EQ(back->SaleNumber, QStringLiteral("1234"));
    EXPECT_EQ(back->LogicalID, 77);
    EXPECT_EQ(back->Notes, s->Notes);
    EXPECT_EQ(back->GetClerk().FullName(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(back->GetTill().LogicalID, 11);
    ASSERT_EQ(back->Items->GetCount(), 2);
    // Points into back's list and is valid only while back lives.
    const TSaleItem* first = back->Items->GetItem(0);
    // Lines keep eight decimals, payments two.
    EXPECT_DOUBLE_EQ(first->Quantity.AltPrice, 1.12345679);
    EXPECT_EQ(first->StringData, QStringLiteral("café"));
    EXPECT_EQ(first->Adjusted, QStringLiteral("N"));
    EXPECT_NE(back->Items->GetItem(0)->ID, back->Items->GetItem(1)->ID);
    ASSERT_EQ(back->Transactions->GetCount(), 1);
    EXPECT_DOUBLE_EQ(back->Transactions->GetItem(0)->Amount, 10.01);
    // Each line counts as quantity times the rounded price: 2 * 1.12345679 + 3 = 5.24691358.
    EXPECT_DOUBLE_EQ(back->SumItems(), 2 * 1.12345679 + 3);
    // The argument is a media ID: payments by media 1 add up to 10.01, and media 2, which was not
    // used, gives 0 instead of failing.
    EXPECT_DOUBLE_EQ(back->SumTransactions(1), 10.01);
    EXPECT_DOUBLE_EQ(back->SumTransactions(2), 0);
}

TEST_P(SaleTest, AccountThatNamesNoTagKeepsItsNumber) {
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name) values (3, 900, 'Box Nine')"));
    auto s = sale(QStringLiteral("1"));
    s->Save();
    // 4242 is no tag's ID. Such a value is read as the account's own number, with ID 0 to say that
    // no tag stands behind it.
    Exec(QStringLiteral("update tblSale set AccountID = 4242 where ID = %1").arg(s->ID));
    auto unknown = reload(s->ID);
    EXPECT_EQ(unknown->GetAccount().LogicalID, 4242);
    EXPECT_EQ(unknown->GetAccount().ID, 0);
    // Marks the header as changed so that Save writes it again. The number has to be written back;
    // writing the ID would turn 4242 into 0.
    unknown->SetChanged();
    unknown->Save();
    EXPECT_EQ(Number(QStringLiteral("select AccountID from tblSale where ID = %1").arg(s->ID)), 4242);

    // 3 is the ID of a tag, so the account now shows that tag's logical ID, 900, and not the
    // stored 3.
    Exec(QStringLiteral("update tblSale set AccountID = 3 where ID = %1").arg(s->ID));
    auto known = reload(s->ID);
    EXPECT_EQ(known->GetAccount().LogicalID, 900);
    EXPECT_EQ(known->GetAccount().Name(), QStringLiteral("Box Nine"));
}

TEST_P(SaleTest, ChangeIsTheOverpaymentInTheChangeMedia) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    // Each sale totals 2 * 5 = 10: paying 15 leaves 5 in change, while the exact amount and an
    // underpayment of 2 add no change payment.
    const struct { double paid; int changes; double change; } cases[] = {{15, 1, 5}, {10, 0, 0}, {8, 0, 0}};
    for (const auto& c : cases) {
        auto s = sale(QStringLiteral("9"));
        line(*s, *stock, 2, 5);
        pay(*s, 1, c.paid);
        s->GenerateChangeTransaction();
        TSaleTransaction* change = s->Transactions->ItemByMediaCashType(objects::venue::mcChange);
        EXPECT_EQ(s->Transactions->GetCount(), 1 + c.changes) << c.paid;
        if (c.changes) {
            ASSERT_TRUE(change);
            EXPECT_DOUBLE_EQ(change->Amount, c.change);
            EXPECT_FALSE(change->IsDisplayedOnReceipt());
            // A change payment never counts in the payments total.
            EXPECT_DOUBLE_EQ(s->CalculatedTransactionsTotalAmount(), c.paid);
            // A line gone: the change grows by its total.
            s->Items->GetItem(0)->SetRemoved();
            // With the only line removed the sale totals 0, so all 15 paid is change: 5 + 10. The
            // existing payment is altered in place, which is why the pointer taken earlier still
            // serves.
            s->UpdateChangeTransaction();
            EXPECT_DOUBLE_EQ(change->Amount, c.change + 10);
        } else {
            EXPECT_EQ(change, nullptr);
        }
    }
}

TEST_P(SaleTest, DerivesClerkLocationAndEventFromTheTill) {
    Exec(QStringLiteral("insert into tblEvent (ID, Description) values (8, 'Final')"));
    // The event is reached from the sale's location through this row, and the history row below
    // limits it to one day.
    Exec(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID) values (1, 8, 1)"));
    const QString start = QStringLiteral("'2025-12-09 00:00:00'");
    const QString end = QStringLiteral("'2025-12-10 00:00:00'");
    Exec(QStringLiteral("insert into tblEventHistory (ID, EventID, StartTime, EndTime) values (1, 8, %1, %2)").arg(start, end));

    auto s = sale(QStringLiteral("3"), 1);
    s->GenerateValidClerk();
    EXPECT_EQ(s->Clerk.ID, 1);
    // Has to come before GenerateEventFromTime, since the event is linked to a location and the
    // location is taken from the till.
    EXPECT_TRUE(s->GenerateLocationFromTill());
    EXPECT_EQ(s->Location.ID, 1);
    // Outside every history period: false, the event as it was.
    s->Event.ID = 99;
    // Day 46000 is 9 December 2025, so 46100 lies a hundred days after the period begins, in March
    // 2026.
    s->SaleDate = 46100;
    EXPECT_FALSE(s->GenerateEventFromTime());
    EXPECT_EQ(s->Event.ID, 99);
    // Noon lies inside the period, so the 99 set above is now replaced by event 8.
    s->SaleDate = platform::toDateTimeValue(QDateTime(QDate(2025, 12, 9), QTime(12, 0)));
    EXPECT_TRUE(s->GenerateEventFromTime());
    EXPECT_EQ(s->Event.ID, 8);
    EXPECT_EQ(s->Event.Description(), QStringLiteral("Final"));
    // A clerk that is set stays.
    s->Clerk.ID = 2;
    s->GenerateValidClerk();
    EXPECT_EQ(s->Clerk.ID, 2);
}

TEST_P(SaleTest, DeleteMarksTheRowAndKeepsLinesAndPayments) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    auto s = sale(QStringLiteral("5"));
    line(*s, *stock, 1, 2);
    pay(*s, 1, 2);
    s->Save();
    const qint32 id = s->ID;
    // A second object does the deletion, as a program would that finds the sale in the database.
    TSale gone;
    gone.ID = id;
    gone.Load();
    // The lines are in hand when the sale is removed, so the counts below show that removal does
    // not pass on to them.
    gone.ensureSubjects();
    ASSERT_EQ(gone.Items->GetCount(), 1);
    gone.SetRemoved();
    gone.Save();
    // The row itself stays and carries the mark, so code that lists sales has to look at Code.
    EXPECT_EQ(Text(QStringLiteral("select Code from tblSale where ID = %1").arg(id)), QStringLiteral("DELETED"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1").arg(id)), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction where SaleID = %1").arg(id)), 1);
}

// Tills send their texts in Windows-1252 and may send a date of 0 (the
// day before 1900 begins) or earlier: each is stored and read back as it
// came, and the receipt line shows the text.
TEST_P(SaleTest, TillTextsInWindows1252AndDatesBefore1900ComeBackAsStored) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    // The literal is split after \x80 because a hex escape takes in as many hex digits as follow:
    // unsplit, the 5 would become part of it.
    const QString text = platform::fromCp1252(QByteArray("Caf\xE9 \x80" "5 \x93ok\x94"));
    ASSERT_EQ(text, QString::fromUtf8("Café €5 “ok”"));
    // The whole part counts days from 30 December 1899 and may be negative: -36522 gives 1 January
    // 1800. The fraction is the time of day, so 1.5 is noon on 31 December.
    const struct { double date; const char* day; } cases[] = {
        {0, "1899-12-30"}, {-1, "1899-12-29"}, {-36522, "1800-01-01"}, {1.5, "1899-12-31"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        auto s = sale(QStringLiteral("1"), 1, 1);
        s->SaleDate = c.date;
        line(*s, *stock, 1, 2, text);
        s->Save();
        ASSERT_TRUE(s->DB->IsLoaded());
        auto back = reload(s->ID);
        EXPECT_DOUBLE_EQ(back->SaleDate, c.date);
        // The number and the day are checked apart, as a number that survives storage could still
        // be turned into the wrong day.
        EXPECT_EQ(platform::fromDateTimeValue(back->SaleDate).date().toString(Qt::ISODate), QLatin1String(c.day));
        ASSERT_EQ(back->Items->GetCount(), 1);
        EXPECT_EQ(back->Items->GetItem(0)->StringData, text);
    }
}

TEST_P(SaleTest, AmountThatIsNoNumberStoresNothing) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    // Neither value is a number a money column can take. Only the payment is bad, so the good
    // header and line show whether the whole sale is given up with it.
    for (double bad : {std::nan(""), double(INFINITY)}) {
        auto s = sale(QStringLiteral("6"));
        line(*s, *stock, 1, 2);
        pay(*s, 1, bad);
        s->Save();
        EXPECT_TRUE(s->DB->IsSaveErr());
        // The IDs must be 0 again after the failure; otherwise the objects would claim rows that
        // do not exist.
        EXPECT_EQ(s->ID, 0);
        EXPECT_EQ(s->Items->GetItem(0)->ID, 0);
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem")), 0);
}

TEST_P(SaleTest, NameChecksIgnoreCaseAndSalesHaveNoName) {
    auto s = sale(QStringLiteral("1"));
    s->LogicalID = 12;
    s->Save();
    EXPECT_TRUE(SaleLogicalIDExists(0, 12));
    EXPECT_FALSE(SaleLogicalIDExists(s->ID, 12));
    // The sale just saved has the number "1", and still no name is found: a sale's number does not
    // count as a name.
    EXPECT_FALSE(SaleNameExists(0, QStringLiteral("1")));
    TServiceCharge c;
    c.Description = QStringLiteral("Lunch");
    c.Save();
    EXPECT_TRUE(ServiceChargeNameExists(0, QStringLiteral("LUNCH")));
    EXPECT_FALSE(ServiceChargeNameExists(c.ID, QStringLiteral("lunch")));
}

TEST_P(SaleTest, ConcurrentPostingTakesDistinctIDsAndLosesNothing) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    // Loaded before the threads start, because all four copy from this one object.
    stock->Load();
    constexpr int kThreads = 4, kSales = 500;
    // Posting threads wait for each other's table lock as a site's would, at
    // the program's own lock wait.
    global()->Disconnect();
    // The director built here serves only to read the default wait. The value is set while
    // disconnected, so the connection opened next works with it.
    global()->LockWaitMs = framework::db::TADODatabaseDirector(QStringLiteral("defaults")).LockWaitMs;
    ASSERT_TRUE(global()->Connect());
    std::vector<std::thread> threads;
    // Atomic because several threads may add to it; they count failures here and leave the
    // assertions to the main thread.
    std::atomic<int> failed{0};
    // t is captured by value since the loop goes on changing it while the threads run; the rest is
    // captured by reference and outlives them because of the join below.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < kSales; ++n) {
                TSale s;
                // A new sale needs its lists created before lines and payments can be added.
                s.CreateSubjects();
                // Numbers are unique over all threads as long as kSales stays under 10000: thread
                // 3 uses 30000 to 30499.
                s.SaleNumber = QString::number(t * 10000 + n);
                TSaleItem* i = s.Items->Add();
                i->Quantity.Stock->Assign(stock.get());
                i->Quantity.AltPrice = 1;
                TSaleTransaction* p = s.Transactions->Add();
                p->Media.ID = 1;
                p->Amount = 1;
                s.Items->SetChanged();
                s.Transactions->SetChanged();
                s.Save();
                if (!s.DB->IsLoaded())
                    ++failed;
            }
        });
    // All threads must be done before the counter, the messages and the tables are read.
    for (auto& t : threads)
        t.join();
    // On a failure this shows the first three message boxes and the first three log lines that
    // mention a rollback, enough to see the cause without 2000 messages.
    EXPECT_EQ(failed.load(), 0) << handler().boxes.mid(0, 3).join('\n').toStdString()
                                << logLines().filter(QStringLiteral("Rolled")).mid(0, 3).join('\n').toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), kThreads * kSales);
    // The same 2000 as the plain count, so no sale was stored twice in place of another.
    EXPECT_EQ(Number(QStringLiteral("select count(distinct SaleNumber) from tblSale")), kThreads * kSales);
    // Every line and payment carries its own sale's ID.
    EXPECT_EQ(Number(QStringLiteral("select count(distinct SaleID) from tblSaleItem")), kThreads * kSales);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct SaleID) from tblSaleTransaction")), kThreads * kSales);
    // One line and one payment per sale give 2000 joined rows. A sale holding two of each would
    // give 4 by itself, so strays show up here.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem I join tblSaleTransaction T on T.SaleID = I.SaleID")),
              kThreads * kSales);
}

INSTANTIATE_TEST_SUITE_P(Engines, SaleTest, DB_ENGINES);

// The stored rows of one sale's lines or payments in key order, each as its
// key and its columns' text (the engine's own forms: rows are compared on
// one engine).
struct TStoredRows {
    // keys[n] and rows[n] belong to the same stored row.
    std::vector<qint64> keys;
    QStringList rows;
};

// Adds ways to read a sale's stored rows and to build sales of a given size. The tests of SaleTest
// are not run again here, as they are registered under their own fixture's name.
class SaleRowsTest : public SaleTest {
protected:
    // Number and Text answer one value each, so the rows are walked by key: the smallest ID above
    // the last one is asked for until COALESCE turns "none left" into 0. Keys 7 and 9 take three
    // key queries, answering 7, 9 and 0. This relies on keys being above 0.
    TStoredRows stored(const QString& table, const QString& columns, qint32 saleID) {
        TStoredRows out;
        qint64 key = 0;
        for (;;) {
            key = Number(QStringLiteral("select COALESCE(min(ID), 0) from %1 where SaleID = %2 and ID > %3")
                             .arg(table).arg(saleID).arg(key));
            if (key == 0)
                return out;
            out.keys.push_back(key);
            out.rows << Text(QStringLiteral("select %1 from %2 where ID = %3").arg(columns, table).arg(key));
        }
    }
    // ID and SaleID are left out of the columns because they differ between two sales that are
    // otherwise equal; keys are compared apart.
    TStoredRows lines(qint32 saleID) {
        return stored(QStringLiteral("tblSaleItem"),
                      QStringLiteral("StockID || '|' || ClerkID || '|' || PriceLevelID || '|' || UnitPrice || '|' || "
                                     "UnitQuantity || '|' || TotalPrice || '|' || StringData || '|' || TaxInclusive || '|' || "
                                     "TaxExclusive || '|' || Adjusted || '|' || StockPLU"),
                      saleID);
    }
    TStoredRows payments(qint32 saleID) {
        return stored(QStringLiteral("tblSaleTransaction"),
                      QStringLiteral("MediaID || '|' || Amount || '|' || Adjusted || '|' || MediaLogicalID"), saleID);
    }
    // A sale of `count` lines of two stock items and three payments, each
    // line's text its own.
    std::unique_ptr<TSale> filled(const QString& number, int count, const objects::TStock& a, const objects::TStock& b) {
        auto s = sale(number, 1, 1);
        for (int n = 0; n < count; ++n) {
            TSaleItem* i = line(*s, n % 3 ? a : b, 1 + n * 0.25, 1.125 + n, QStringLiteral("line %1 'q'").arg(n));
            i->PriceLevelID = n % 4;
            i->TaxInclusive = n * 0.01;
        }
        pay(*s, 1, 10);
        pay(*s, 2, 2.5);
        // A negative amount by a media used before: payments must not be merged by media or
        // dropped for their sign.
        pay(*s, 1, -0.75);
        return s;
    }
    // Made once in SetUp and passed to filled, so the sales compared refer to the same two stock
    // rows.
    std::unique_ptr<objects::TStock> a_, b_;
    void SetUp() override {
        SaleTest::SetUp();
        if (HasFatalFailure())
            return;
        a_ = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
        b_ = item(QStringLiteral("B"), 102, 3, QStringLiteral("Tea"));
    }
};

// A sale writes its new lines and payments several to an insert where the
// engine answers such an insert's keys; each count of lines (one insert of
// 32, one of 8 and 2, a run of one ...) stores what each row's own save
// stores, with keys in line order.
TEST_P(SaleRowsTest, RowsWrittenTogetherAreTheRowsEachOwnSaveWrites) {
    for (int count : {1, 2, 3, 10, 32, 45}) {
        SCOPED_TRACE(count);
        // The path under test: one Save of the sale writes header, lines and payments.
        auto together = filled(QStringLiteral("T%1").arg(count), count, *a_, *b_);
        together->Save();
        ASSERT_TRUE(together->DB->IsLoaded()) << handler().boxes.join('\n').toStdString();

        // The same sale, its lines and payments saved one row at a time.
        auto single = filled(QStringLiteral("S%1").arg(count), count, *a_, *b_);
        // With both lists emptied, this Save stores the header alone and gives the sale the ID its
        // rows need before they are added.
        single->Items->Clear();
        single->Transactions->Clear();
        single->Save();
        ASSERT_TRUE(single->DB->IsLoaded());
        // Only a source of equal lines and payments; it is never saved, and its empty number is
        // not compared.
        auto again = filled(QString(), count, *a_, *b_);
        for (int n = 0; n < again->Items->GetCount(); ++n)
            single->Items->Add()->Assign(again->Items->GetItem(n));
        for (int n = 0; n < again->Transactions->GetCount(); ++n)
            single->Transactions->Add()->Assign(again->Transactions->GetItem(n));
        single->Items->SetChanged();
        single->Transactions->SetChanged();
        // Naming the base class calls its Save directly, past the list's own version, so the rows
        // are written one at a time.
        single->Items->TBASEObjectManager::Save();
        single->Transactions->TBASEObjectManager::Save();

        const TStoredRows lineRows = lines(together->ID), paymentRows = payments(together->ID);
        EXPECT_EQ(lineRows.rows, lines(single->ID).rows);
        EXPECT_EQ(paymentRows.rows, payments(single->ID).rows);
        // Checked fatally before the loops below index keys by line number.
        ASSERT_EQ(lineRows.keys.size(), size_t(count));
        ASSERT_EQ(paymentRows.keys.size(), 3u);
        for (int n = 0; n < count; ++n) {
            const TSaleItem* i = together->Items->GetItem(n);
            // The keys read back are ascending, so equality shows both that each object got its
            // own row's key and that keys rise in line order.
            EXPECT_EQ(i->ID, lineRows.keys[size_t(n)]) << n;
            EXPECT_TRUE(i->DB->IsLoaded());
        }
        for (int n = 0; n < 3; ++n)
            EXPECT_EQ(together->Transactions->GetItem(n)->ID, paymentRows.keys[size_t(n)]);
        // Read back, each line is the one saved.
        auto back = reload(together->ID);
        ASSERT_EQ(back->Items->GetCount(), count);
        for (int n = 0; n < count; ++n)
            EXPECT_EQ(back->Items->GetItem(n)->StringData, together->Items->GetItem(n)->StringData);
    }
    // None of the saves, whatever the number of lines, may have shown the user a message.
    EXPECT_TRUE(handler().boxes.isEmpty()) << handler().boxes.join('\n').toStdString();
}

// A stored sale given new lines: the stored lines are updated in their
// places and the new ones written together after them.
TEST_P(SaleRowsTest, NewLinesOfAStoredSaleFollowItsStoredOnes) {
    auto s = filled(QStringLiteral("1"), 2, *a_, *b_);
    s->Save();
    ASSERT_TRUE(s->DB->IsLoaded());
    const qint32 first = s->Items->GetItem(0)->ID;
    s->Items->GetItem(0)->StringData = QStringLiteral("changed");
    s->Items->GetItem(0)->DB->SetChanged();
    for (int n = 0; n < 3; ++n)
        line(*s, *a_, 1, 2, QStringLiteral("new %1").arg(n));
    s->Save();
    ASSERT_TRUE(s->DB->IsLoaded()) << handler().boxes.join('\n').toStdString();
    const TStoredRows rows = lines(s->ID);
    // Two stored lines and three new ones. The first key is unchanged, which shows an update
    // rather than a delete and a new insert.
    ASSERT_EQ(rows.keys.size(), 5u);
    EXPECT_EQ(rows.keys[0], first);
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(s->Items->GetItem(n)->ID, rows.keys[size_t(n)]) << n;
    EXPECT_EQ(Text(QStringLiteral("select StringData from tblSaleItem where ID = %1").arg(first)), QStringLiteral("changed"));
    // The fifth key is the last line added, so the new lines kept their order.
    EXPECT_EQ(Text(QStringLiteral("select StringData from tblSaleItem where ID = %1").arg(rows.keys[4])), QStringLiteral("new 2"));
}

// A line refused in the middle of an insert of several: the sale fails as a
// row's own save failed it, nothing of it stays, the caller's transaction
// goes on with what it wrote before and after; once the line is put right
// the same sale stores whole.
TEST_P(SaleRowsTest, ARefusedLineLeavesNothingOfTheSaleAndTheCallersTransactionGoesOn) {
    struct Case {
        const char* name;
        QString spoil;  // what makes the sixth line's insert fail
        QString mend;
        QString report; // what the user is shown
    };
    const std::vector<Case> cases{
        // A duplicate is tried again row by row, each with a new key.
        {"duplicate", QStringLiteral("create unique index IX_SaleItemText on tblSaleItem (StringData)"),
         QStringLiteral("drop index IX_SaleItemText"), QStringLiteral("Could not store a new row in tblSaleItem")},
        // Any other refusal: a column the insert names is gone.
        {"refused", QStringLiteral("alter table tblSaleItem drop column StockPLU"),
         QStringLiteral("alter table tblSaleItem add column StockPLU integer"), QStringLiteral("Error in SQL")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Done before the transaction opens, so the change to the table is not part of what is
        // committed or taken back there.
        Exec(c.spoil);
        auto s = filled(QStringLiteral("%1").arg(c.name), 10, *a_, *b_);
        // Gives the sixth line the text of the second. That breaks the unique index in the first
        // case; in the second it does no harm, as the missing column is what refuses the insert.
        s->Items->GetItem(5)->StringData = s->Items->GetItem(1)->StringData;
        // Declared outside the block so that their states can be checked after the commit.
        std::unique_ptr<TSale> before, after;
        {
            framework::db::TDbTransaction tx(*global());
            before = sale(QStringLiteral("before"), 1, 1);
            before->Save();
            s->Save();
            after = sale(QStringLiteral("after"), 1, 1);
            after->Save();
            // Commits although s failed in between: the failed save has to take back its own rows
            // alone and leave the transaction usable.
            tx.Commit();
        }
        EXPECT_TRUE(s->DB->IsSaveErr());
        EXPECT_EQ(s->ID, 0);
        // Each line and payment must be new again, including the lines ahead of the refused one;
        // one left with an ID would be taken for a stored row at the next save.
        for (int n = 0; n < s->Items->GetCount(); ++n)
            EXPECT_TRUE(s->Items->GetItem(n)->ID == 0 && s->Items->GetItem(n)->DB->IsNew()) << n;
        for (int n = 0; n < s->Transactions->GetCount(); ++n)
            EXPECT_TRUE(s->Transactions->GetItem(n)->ID == 0 && s->Transactions->GetItem(n)->DB->IsNew()) << n;
        // A message may have reached either of the two recorders, so both are searched.
        const QStringList shown = handler().boxes + rec_.boxes;
        EXPECT_FALSE(shown.filter(c.report).isEmpty()) << shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(before->DB->IsLoaded());
        ASSERT_TRUE(after->DB->IsLoaded());
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale where SaleNumber in ('before', 'after')")), 2);
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale where SaleNumber = '%1'").arg(c.name)), 0);
        // The sales before and after have no lines or payments, so the tables must be quite empty.
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem")), 0);
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction")), 0);

        Exec(c.mend);
        // Makes the text unique; the same object with its ten lines is then saved again, not a
        // fresh copy.
        s->Items->GetItem(5)->StringData = QStringLiteral("mended");
        s->Save();
        ASSERT_TRUE(s->DB->IsLoaded()) << handler().boxes.join('\n').toStdString();
        const TStoredRows rows = lines(s->ID);
        ASSERT_EQ(rows.keys.size(), 10u);
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(s->Items->GetItem(n)->ID, rows.keys[size_t(n)]) << n;
        EXPECT_EQ(payments(s->ID).keys.size(), 3u);
        // The next case counts whole tables and names its messages, so rows and boxes of this one
        // must not remain.
        Exec(QStringLiteral("delete from tblSaleItem"));
        Exec(QStringLiteral("delete from tblSaleTransaction"));
        Exec(QStringLiteral("delete from tblSale"));
        handler().boxes.clear();
        rec_.boxes.clear();
    }
}

// A save whose caller takes its whole transaction back when the save fails
// runs without a savepoint of its own: stored by the caller's commit as any
// save; refused, failed as before (the sale and its rows new again, shown
// to the user) and taken back by the caller's rollback; the saves its body
// runs in turn (two sales saved inside one such InOneTransaction) keep their
// savepoints, so a refused one among them takes back only itself.
TEST_P(SaleRowsTest, ASaveWhoseCallerRollsBackRunsWithoutASavepointOfItsOwn) {
    // Matches any statement that contains these words, so the one that sets a savepoint and the
    // one that ends it count separately: one save under a savepoint gives 2.
    const auto savepoints = [](venuetest::StatementLog& log) {
        return log.Lines().filter(QStringLiteral("SAVEPOINT corvix_venue")).size();
    };
    {
        venuetest::StatementLog log;
        framework::db::TDbTransaction tx(*global());
        auto s = filled(QStringLiteral("whole"), 10, *a_, *b_);
        {
            // In force for as long as it lives; the inner block ends it after the save, ahead of
            // the commit.
            objects::venue::TCallerRollsBack whole;
            s->Save();
        }
        ASSERT_TRUE(s->DB->IsLoaded()) << handler().boxes.join('\n').toStdString();
        tx.Commit();
        // No savepoint at all: the ten lines and three payments rest on the caller's transaction
        // alone.
        EXPECT_EQ(savepoints(log), 0);
        const TStoredRows rows = lines(s->ID);
        ASSERT_EQ(rows.keys.size(), 10u);
        for (int n = 0; n < 10; ++n)
            EXPECT_EQ(s->Items->GetItem(n)->ID, rows.keys[size_t(n)]) << n;
        EXPECT_EQ(payments(s->ID).keys.size(), 3u);
    }
    Exec(QStringLiteral("delete from tblSaleItem"));
    Exec(QStringLiteral("delete from tblSaleTransaction"));
    Exec(QStringLiteral("delete from tblSale"));

    // A column the lines' insert names is gone: the header is written
    // before the lines are refused.
    Exec(QStringLiteral("alter table tblSaleItem drop column StockPLU"));
    auto refused = filled(QStringLiteral("refused"), 10, *a_, *b_);
    {
        // Never committed, so leaving the block rolls it back. The guard below is declared later
        // and therefore ends first, while the transaction is still open.
        framework::db::TDbTransaction tx(*global());
        auto before = sale(QStringLiteral("before"), 1, 1);
        before->Save();
        // Makes sure there was a stored sale for the rollback to take back; otherwise the count of
        // 0 below would prove nothing.
        ASSERT_TRUE(before->DB->IsLoaded());
        objects::venue::TCallerRollsBack whole;
        refused->Save();
    }
    EXPECT_TRUE(refused->DB->IsSaveErr());
    // The objects are put back to new by the failed save itself, even though the rows go only with
    // the caller's rollback.
    EXPECT_EQ(refused->ID, 0);
    for (int n = 0; n < refused->Items->GetCount(); ++n)
        EXPECT_TRUE(refused->Items->GetItem(n)->ID == 0 && refused->Items->GetItem(n)->DB->IsNew()) << n;
    for (int n = 0; n < refused->Transactions->GetCount(); ++n)
        EXPECT_TRUE(refused->Transactions->GetItem(n)->ID == 0 && refused->Transactions->GetItem(n)->DB->IsNew()) << n;
    EXPECT_FALSE((handler().boxes + rec_.boxes).filter(QStringLiteral("Error in SQL")).isEmpty());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 0) << "the caller's rollback takes back both";

    {
        venuetest::StatementLog log;
        framework::db::TDbTransaction tx(*global());
        auto first = sale(QStringLiteral("first"), 1, 1);
        auto bad = filled(QStringLiteral("bad"), 3, *a_, *b_);
        objects::venue::TCallerRollsBack whole;
        // The body's result is passed on, so done is true only if the first sale was stored and
        // the second refused. Returning true in spite of the refusal keeps the first.
        const bool done = objects::venue::InOneTransaction(*first->DB, [&] {
            first->Save();
            bad->Save();
            return first->DB->IsLoaded() && bad->DB->IsSaveErr();
        });
        EXPECT_TRUE(done);
        tx.Commit();
        // Two sales, each with a savepoint set and ended, make 4. InOneTransaction adds none of
        // its own under the guard; if it did, the count would be 6.
        EXPECT_EQ(savepoints(log), 4) << "each sale's savepoint and its end";
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale where SaleNumber = 'first'")), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale where SaleNumber = 'bad'")), 0);
    // The first sale has no payments, so a count above 0 would come from the refused one.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction")), 0);

    // Put right, the refused sale stores whole.
    Exec(QStringLiteral("alter table tblSaleItem add column StockPLU integer"));
    // The same object refused earlier, now outside a caller's transaction; its ten lines and three
    // payments were kept in memory through the failure.
    refused->Save();
    ASSERT_TRUE(refused->DB->IsLoaded()) << handler().boxes.join('\n').toStdString();
    EXPECT_EQ(lines(refused->ID).keys.size(), 10u);
    EXPECT_EQ(payments(refused->ID).keys.size(), 3u);
}

// Runs the SaleRowsTest cases once for each engine; the instantiation of SaleTest above does not
// cover them.
INSTANTIATE_TEST_SUITE_P(Engines, SaleRowsTest, DB_ENGINES);


} // namespace
} // namespace suitetest
