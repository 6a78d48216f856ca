/*
 * Runs the sale posting queue against a real database, once for each engine. Sales are added from
 * the test thread, and OnSaved or OnError reports each outcome only while the Qt event loop is
 * pumped, so a test that expects results has to wait through waitFor. The row counts then show
 * what reached the tables, and PopSalePosted what the queue kept.
 */
#include <chrono>
#include <QCoreApplication>

#include "objects/suites/salepostingqueue.h"
#include "services/workers.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

class SalePostingQueueTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        // A fatal assertion in the base SetUp ends only that function, so without this check the
        // inserts below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        addMedia(1, 1, QStringLiteral("Cash"), 1);
        pie_ = item(QStringLiteral("A"), 101, 2, QStringLiteral("Pie"));
    }
    // Runs the main loop until the condition holds (at most ten seconds).
    bool waitFor(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Processing events is what lets the queue's callbacks run; a plain sleep here would time
        // out.
        while (!done() && std::chrono::steady_clock::now() < end)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // The sale holds one pie at 2, so an amount of 2 pays it exactly.
    std::unique_ptr<TSale> newSale(const QString& number, double amount) {
        auto s = sale(number);
        line(*s, *pie_, 1, 2);
        pay(*s, 1, amount);
        return s;
    }
    std::unique_ptr<objects::TStock> pie_;
};

TEST_P(SalePostingQueueTest, SalesAreSavedInOrderAndCopiesKept) {
    TSalePostingQueue q;
    QStringList saved, failed;
    q.OnSaved = [&](TSale& s) { saved << s.SaleNumber; };
    q.OnError = [&](TSale& s) { failed << s.SaleNumber; };
    // Each sale is a temporary destroyed at the end of the statement, so the queue must work from
    // its own copy.
    for (const char* n : {"1", "2", "3"})
        EXPECT_FALSE(q.AddSale(*newSale(QString::fromLatin1(n), 2)));
    EXPECT_TRUE(q.Active());
    ASSERT_TRUE(waitFor([&] { return saved.size() == 3; }));
    EXPECT_EQ(saved, (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(failed.isEmpty());
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.Posted.GetCount(), 3);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 3);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSaleItem")), 3);
    TSale back;
    ASSERT_TRUE(q.PopSalePosted(back));
    EXPECT_EQ(back.SaleNumber, QStringLiteral("1"));
    EXPECT_EQ(back.Items->GetCount(), 1);
    // The copies were taken before the save gave the sale its ID.
    EXPECT_EQ(back.ID, 0);
}

TEST_P(SalePostingQueueTest, FailedSaveIsReportedAndTheNextIsStillSaved) {
    TSalePostingQueue q;
    QStringList saved, failed;
    q.OnSaved = [&](TSale& s) { saved << s.SaleNumber; };
    q.OnError = [&](TSale& s) { failed << s.SaleNumber; };
    // The NaN payment is what makes this save fail.
    q.AddSale(*newSale(QStringLiteral("bad"), std::nan("")));
    q.AddSale(*newSale(QStringLiteral("good"), 2));
    // Counting both outcomes ends the wait even if a sale lands in the wrong list, and the checks
    // below then show which.
    ASSERT_TRUE(waitFor([&] { return saved.size() + failed.size() == 2; }));
    EXPECT_EQ(failed, QStringList{QStringLiteral("bad")});
    EXPECT_EQ(saved, QStringList{QStringLiteral("good")});
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSale")), 1);
}

TEST_P(SalePostingQueueTest, NothingPendingRaisesNothing) {
    TSalePostingQueue q;
    int calls = 0;
    q.OnSaved = q.OnError = [&](TSale&) { ++calls; };
    q.ProcessSale();
    EXPECT_EQ(calls, 0);
    TSale s;
    s.SaleNumber = QStringLiteral("kept");
    // A pop from an empty queue must leave its argument as it was.
    EXPECT_FALSE(q.PopSalePosted(s));
    EXPECT_EQ(s.SaleNumber, QStringLiteral("kept"));
    q.SetActive(true);
    q.SetActive(true);
    EXPECT_TRUE(q.Active());
    q.SetActive(false);
}

TEST_P(SalePostingQueueTest, DestroyingAnActiveQueueEndsItsWorker) {
    const int before = services::RegisteredWorkerCount();
    int steps = 0;
    {
        // The inner scope destroys the queue while sales may still be pending; steps is declared
        // outside because the callbacks refer to it.
        TSalePostingQueue q;
        EXPECT_EQ(services::RegisteredWorkerCount(), before + 1);
        q.OnSaved = q.OnError = [&](TSale&) { ++steps; };
        for (int n = 0; n < 5; ++n)
            q.AddSale(*newSale(QString::number(n), 2));
        // The worker may have handed a step to the main loop already.
    }
    EXPECT_EQ(services::RegisteredWorkerCount(), before);
    // A step left in the main loop never runs against the freed queue.
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SalePostingQueueTest, DB_ENGINES);

} // namespace
} // namespace suitetest
