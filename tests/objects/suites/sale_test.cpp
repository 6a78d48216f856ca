#include <cmath>
#include <thread>

#include "framework/db/sqlvalue.h"
#include "objects/suites/sale.h"
#include "objects/suites/servicecharge.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

class SaleTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        if (HasFatalFailure())
            return;
        addMedia(1, 1, QStringLiteral("Cash"), 1);
        addMedia(2, 7, QStringLiteral("Account"), 0);
        addMedia(3, 65533, QStringLiteral("Change"), 4);
        addMedia(4, 65497, QStringLiteral("Added tax"), 0);
        addLocation(1, QStringLiteral("Stand One"));
        addTill(1, 11, 1);
        addClerk(1, 0, QStringLiteral("No"), QStringLiteral("Clerk"));
        addClerk(2, 5, QStringLiteral("Ann"), QStringLiteral("Lee"));
    }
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
    s->Notes = QStringList{QStringLiteral("first"), QStringLiteral("it's second")};
    line(*s, *stock, 2, 1.123456789, QStringLiteral("café"));
    line(*s, *stock, 1, 3);
    pay(*s, 1, 10.005);
    s->Save();
    ASSERT_TRUE(s->DB->IsLoaded());
    ASSERT_GT(s->ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1").arg(s->ID)), 2);
    EXPECT_EQ(Text(QStringLiteral("select Code from tblSale where ID = %1").arg(s->ID)), QString());

    auto back = reload(s->ID);
    EXPECT_EQ(back->SaleNumber, QStringLiteral("1234"));
    EXPECT_EQ(back->LogicalID, 77);
    EXPECT_EQ(back->Notes, s->Notes);
    EXPECT_EQ(back->GetClerk().FullName(), QStringLiteral("Ann Lee"));
    EXPECT_EQ(back->GetTill().LogicalID, 11);
    ASSERT_EQ(back->Items->GetCount(), 2);
    const TSaleItem* first = back->Items->GetItem(0);
    // Lines keep eight decimals, payments two.
    EXPECT_DOUBLE_EQ(first->Quantity.AltPrice, 1.12345679);
    EXPECT_EQ(first->StringData, QStringLiteral("café"));
    EXPECT_EQ(first->Adjusted, QStringLiteral("N"));
    EXPECT_NE(back->Items->GetItem(0)->ID, back->Items->GetItem(1)->ID);
    ASSERT_EQ(back->Transactions->GetCount(), 1);
    EXPECT_DOUBLE_EQ(back->Transactions->GetItem(0)->Amount, 10.01);
    EXPECT_DOUBLE_EQ(back->SumItems(), 2 * 1.12345679 + 3);
    EXPECT_DOUBLE_EQ(back->SumTransactions(1), 10.01);
    EXPECT_DOUBLE_EQ(back->SumTransactions(2), 0);
}

TEST_P(SaleTest, AccountThatNamesNoTagKeepsItsNumber) {
    Exec(QStringLiteral("insert into tblTag (ID, LogicalID, Name) values (3, 900, 'Box Nine')"));
    auto s = sale(QStringLiteral("1"));
    s->Save();
    Exec(QStringLiteral("update tblSale set AccountID = 4242 where ID = %1").arg(s->ID));
    auto unknown = reload(s->ID);
    EXPECT_EQ(unknown->GetAccount().LogicalID, 4242);
    EXPECT_EQ(unknown->GetAccount().ID, 0);
    unknown->SetChanged();
    unknown->Save();
    EXPECT_EQ(Number(QStringLiteral("select AccountID from tblSale where ID = %1").arg(s->ID)), 4242);

    Exec(QStringLiteral("update tblSale set AccountID = 3 where ID = %1").arg(s->ID));
    auto known = reload(s->ID);
    EXPECT_EQ(known->GetAccount().LogicalID, 900);
    EXPECT_EQ(known->GetAccount().Name(), QStringLiteral("Box Nine"));
}

TEST_P(SaleTest, ChangeIsTheOverpaymentInTheChangeMedia) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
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
            s->UpdateChangeTransaction();
            EXPECT_DOUBLE_EQ(change->Amount, c.change + 10);
        } else {
            EXPECT_EQ(change, nullptr);
        }
    }
}

TEST_P(SaleTest, DerivesClerkLocationAndEventFromTheTill) {
    Exec(QStringLiteral("insert into tblEvent (ID, Description) values (8, 'Final')"));
    Exec(QStringLiteral("insert into tblEventLocation (ID, EventID, LocationID) values (1, 8, 1)"));
    const QString start = QStringLiteral("'2025-12-09 00:00:00'");
    const QString end = QStringLiteral("'2025-12-10 00:00:00'");
    Exec(QStringLiteral("insert into tblEventHistory (ID, EventID, StartTime, EndTime) values (1, 8, %1, %2)").arg(start, end));

    auto s = sale(QStringLiteral("3"), 1);
    s->GenerateValidClerk();
    EXPECT_EQ(s->Clerk.ID, 1);
    EXPECT_TRUE(s->GenerateLocationFromTill());
    EXPECT_EQ(s->Location.ID, 1);
    // Outside every history period: false, the event as it was.
    s->Event.ID = 99;
    s->SaleDate = 46100;
    EXPECT_FALSE(s->GenerateEventFromTime());
    EXPECT_EQ(s->Event.ID, 99);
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
    TSale gone;
    gone.ID = id;
    gone.Load();
    gone.ensureSubjects();
    ASSERT_EQ(gone.Items->GetCount(), 1);
    gone.SetRemoved();
    gone.Save();
    EXPECT_EQ(Text(QStringLiteral("select Code from tblSale where ID = %1").arg(id)), QStringLiteral("DELETED"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1").arg(id)), 1);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleTransaction where SaleID = %1").arg(id)), 1);
}

// Tills send their texts in Windows-1252 and may send a date of 0 (the
// day before 1900 begins) or earlier: each is stored and read back as it
// came, and the receipt line shows the text.
TEST_P(SaleTest, TillTextsInWindows1252AndDatesBefore1900ComeBackAsStored) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    const QString text = platform::fromCp1252(QByteArray("Caf\xE9 \x80" "5 \x93ok\x94"));
    ASSERT_EQ(text, QString::fromUtf8("Café €5 “ok”"));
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
        EXPECT_EQ(platform::fromDateTimeValue(back->SaleDate).date().toString(Qt::ISODate), QLatin1String(c.day));
        ASSERT_EQ(back->Items->GetCount(), 1);
        EXPECT_EQ(back->Items->GetItem(0)->StringData, text);
    }
}

TEST_P(SaleTest, AmountThatIsNoNumberStoresNothing) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    for (double bad : {std::nan(""), double(INFINITY)}) {
        auto s = sale(QStringLiteral("6"));
        line(*s, *stock, 1, 2);
        pay(*s, 1, bad);
        s->Save();
        EXPECT_TRUE(s->DB->IsSaveErr());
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
    EXPECT_FALSE(SaleNameExists(0, QStringLiteral("1")));
    TServiceCharge c;
    c.Description = QStringLiteral("Lunch");
    c.Save();
    EXPECT_TRUE(ServiceChargeNameExists(0, QStringLiteral("LUNCH")));
    EXPECT_FALSE(ServiceChargeNameExists(c.ID, QStringLiteral("lunch")));
}

TEST_P(SaleTest, ConcurrentPostingTakesDistinctIDsAndLosesNothing) {
    auto stock = item(QStringLiteral("A"), 101, 3, QStringLiteral("Pie"));
    stock->Load();
    constexpr int kThreads = 4, kSales = 500;
    // Posting threads wait for each other's table lock as a site's would.
    global()->Disconnect();
    global()->LockWaitMs = 30000;
    ASSERT_TRUE(global()->Connect());
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int n = 0; n < kSales; ++n) {
                TSale s;
                s.CreateSubjects();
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
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failed.load(), 0) << handler().boxes.mid(0, 3).join('\n').toStdString()
                                << logLines().filter(QStringLiteral("Rolled")).mid(0, 3).join('\n').toStdString();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), kThreads * kSales);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct SaleNumber) from tblSale")), kThreads * kSales);
    // Every line and payment carries its own sale's ID.
    EXPECT_EQ(Number(QStringLiteral("select count(distinct SaleID) from tblSaleItem")), kThreads * kSales);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct SaleID) from tblSaleTransaction")), kThreads * kSales);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem I join tblSaleTransaction T on T.SaleID = I.SaleID")),
              kThreads * kSales);
}

INSTANTIATE_TEST_SUITE_P(Engines, SaleTest, DB_ENGINES);

} // namespace
} // namespace suitetest
