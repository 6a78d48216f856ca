/*
 * Checks the stores that load suites, pantries and customers into numbered batches, and the link
 * to the online database. A batch is made by CreateStak or, for a chosen list, by CreateStakSet;
 * PopStak then hands out its objects one at a time until it returns false, and CloseStack gives
 * the number back. The tests cover the numbering, the choice by list, the reports of failed loads
 * and two threads sharing a batch. The last test stands apart from the fixture: it sets up its own
 * application manager and settings and needs a PostgreSQL server.
 */
#include <climits>
#include <thread>

#include "objects/suites/customersuite.h"
#include "objects/suites/onlineinterface.h"
#include "objects/suites/suitestores.h"
#include "tests/framework/db/dbfixture.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

class SuiteStoresTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        // A fatal failure in the base SetUp returns from that method only, so without this check
        // the inserts would run against a database that is not ready.
        if (HasFatalFailure())
            return;
        // Suites get IDs 1 to 4 but logical IDs 5 to 8. The ranges do not overlap, so a list read
        // as the wrong kind of ID finds nothing. Pantries are saved through their class, and their
        // IDs are noted as they turn out.
        for (int n = 1; n <= 4; ++n) {
            TSuitePantry p;
            p.Description = QStringLiteral("Pantry %1").arg(n);
            p.Save();
            pantryIDs_ << QString::number(p.ID);
            Exec(QStringLiteral("insert into tblSuite (ID, LogicalID, Code, Description) values (%1, %2, 'S%2', 'Suite %2')")
                     .arg(n)
                     .arg(n + 4));
        }
    }
    QStringList pantryIDs_;
};

TEST_P(SuiteStoresTest, NumbersAreTheLowestFreeAndClosedOnce) {
    TSuitePantryStakkum store;
    EXPECT_EQ(store.CreateStak(), 1);
    EXPECT_EQ(store.CreateStak(), 2);
    EXPECT_EQ(store.CreateStak(), 3);
    EXPECT_TRUE(store.CloseStack(2));
    EXPECT_FALSE(store.CloseStack(2));
    // Number 2 was given back while 1 and 3 stayed open, so it is the lowest free one and is used
    // before 4.
    EXPECT_EQ(store.CreateStak(), 2);
    TSuitePantry target;
    for (int bad : {0, -1, INT_MAX, 99})
        EXPECT_FALSE(store.PopStak(bad, &target)) << bad;
    EXPECT_FALSE(store.CloseStack(INT_MAX));
    // A refused pop must leave the target as it was.
    EXPECT_EQ(target.ID, 0);
    EXPECT_EQ(target.Description, QString());
    QStringList popped;
    while (store.PopStak(1, &target))
        popped << target.Description;
    EXPECT_EQ(popped, (QStringList{"Pantry 1", "Pantry 2", "Pantry 3", "Pantry 4"}));
    EXPECT_FALSE(store.PopStak(1, &target));
    // Batch 1 has been emptied but not closed, so it still counts beside 2 and 3.
    EXPECT_EQ(store.CountStak(), 3);
}

TEST_P(SuiteStoresTest, SetsSelectSuitesByLogicalIDAndPantriesByID) {
    TSuiteStakkum suites;
    // The x is no number and is passed over without spoiling the rest of the list. Logical IDs 5
    // and 7 belong to the suites with IDs 1 and 3.
    const int s = suites.CreateStakSet(QStringLiteral("5,7,x"));
    objects::venue::TSuite suite;
    QStringList got;
    while (suites.PopStak(s, &suite))
        got << QString::number(suite.LogicalID);
    EXPECT_EQ(got, (QStringList{"5", "7"}));
    TSuitePantryStakkum pantries;
    const int p = pantries.CreateStakSet(pantryIDs_[1] + QLatin1Char(',') + pantryIDs_[3]);
    TSuitePantry pantry;
    QStringList names;
    while (pantries.PopStak(p, &pantry))
        names << pantry.Description;
    EXPECT_EQ(names, (QStringList{"Pantry 2", "Pantry 4"}));
    const int all = pantries.CreateStakSet(QString());
    int count = 0;
    while (pantries.PopStak(all, &pantry))
        ++count;
    EXPECT_EQ(count, 4);
}

TEST_P(SuiteStoresTest, FailingLoadsAreReportedEachTimeAndTheBatchStaysOpen) {
    // Without its table the load must fail at each attempt. CreateStak still returns number 1 and
    // keeps the batch open, though it has nothing to pop.
    Exec(QStringLiteral("drop table tblSuitePantry"));
    TSuitePantryStakkum store;
    store.ReloadMark = true;
    const int id = store.CreateStak();
    EXPECT_EQ(id, 1);
    EXPECT_EQ(store.CountStak(), 1);
    const QStringList reports = handler().boxes.filter(QStringLiteral("TSuitePantryStakkum.CreateStak ; Error occurred while loading for ID:1  attempt:"));
    ASSERT_EQ(reports.size(), 6) << handler().boxes.join('\n').toStdString();
    EXPECT_TRUE(reports.last().endsWith(QStringLiteral("attempt:6")));
    TSuitePantry target;
    EXPECT_FALSE(store.PopStak(id, &target));
}

// A set request whose load fails reports it once with the list as given;
// the customer and suite stores name the list as logical IDs, the pantry
// store as IDs.
TEST_P(SuiteStoresTest, ASetRequestWhoseLoadFailsNamesItsListAsItsStoreKeysIt) {
    for (const char* table : {"tblSuite", "tblSuitePantry", "tblCustomer"})
        Exec(QStringLiteral("drop table %1").arg(QLatin1String(table)));
    // A generic lambda, because the three stores are different types. Clearing the boxes first and
    // comparing the whole filtered list proves that there is exactly one report, where CreateStak
    // above makes six.
    const auto check = [&](auto& store, const QString& kind, const QString& text) {
        EXPECT_TRUE(store.GeneratingNamesLogicalIDs()) << kind.toStdString();
        handler().boxes.clear();
        store.CreateStakSet(QStringLiteral("5,6"));
        EXPECT_EQ(handler().boxes.filter(kind), QStringList{text}) << handler().boxes.join('\n').toStdString();
    };
    TSuiteStakkum suites;
    TSuitePantryStakkum pantries;
    TCustomerStakkum customers;
    suites.ReloadMark = pantries.ReloadMark = customers.ReloadMark = true;
    check(suites, QStringLiteral("TSuiteStakkum"),
          QStringLiteral("TSuiteStakkum.CreateStakSet ; Error occurred while loading stak for logical ids:5,6"));
    check(pantries, QStringLiteral("TSuitePantryStakkum"),
          QStringLiteral("TSuitePantryStakkum.CreateStakSet ; Error occurred while loading stak for ids:5,6"));
    check(customers, QStringLiteral("TCustomerStakkum"),
          QStringLiteral("TCustomerStakkum.CreateStakSet ; Error occurred while loading stak for logical ids:5,6"));
}

TEST_P(SuiteStoresTest, PopAndCloseOfOneBatchFromTwoThreads) {
    TSuitePantryStakkum store;
    for (int round = 0; round < 20; ++round) {
        const int id = store.CreateStak();
        // The popper ends whether it empties the batch or finds it closed halfway, as PopStak
        // returns false in both cases. Repeating the round gives the two threads a chance to meet
        // at different points.
        std::thread popper([&] {
            TSuitePantry p;
            while (store.PopStak(id, &p)) {
            }
        });
        std::thread closer([&] { store.CloseStack(id); });
        // Both threads hold id by reference and must have ended before the round does.
        popper.join();
        closer.join();
        EXPECT_EQ(store.StakByID(id), nullptr);
    }
    EXPECT_EQ(store.CountStak(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteStoresTest, DB_ENGINES);

TEST(SuiteCateringOnline, RunReportsAStoppedServerThenConnects) {
    testsupport::TempProgramFolder folder;
    const auto pg = dbtest::Pg();
    ASSERT_TRUE(pg.has_value());
    dbtest::Recorded rec;
    dbtest::RecordServices(rec);
    framework::FreeAppMgr();
    framework::AppMgr = new framework::TApplicationManager();
    auto* handler = new botest::RecordingHandler();
    // The manager owns the handler from here on. The plain pointer is kept for reading the boxes
    // and is good only until FreeAppMgr.
    framework::AppMgr->ErrorHandler.reset(handler);
    TSuiteCateringOnlineSettings s;
    s.host = pg->host;
    // A port nothing listens on stands for the stopped server.
    s.port = 1;
    s.databaseName = pg->database;
    s.userName = pg->user;
    // The prefix is a marker that can be searched for: the error report must not contain it, and
    // the stored setting must differ from the plain password.
    s.password = QStringLiteral("secret-") + pg->password;
    ASSERT_TRUE(WriteSuiteCateringOnlineSettings(s));
    EXPECT_NE(platform::SettingsStore::machine().readString(kSuiteCateringOnlineKey, QStringLiteral("Password")).value_or(QString()),
              s.password);
    {
        TSuiteCateringOnlineInterface link;
        EXPECT_FALSE(link.Run());
        ASSERT_EQ(handler->boxes.size(), 1);
        EXPECT_FALSE(handler->boxes[0].contains(QStringLiteral("secret-")));
    }
    s.port = pg->port;
    s.password = pg->password;
    ASSERT_TRUE(WriteSuiteCateringOnlineSettings(s));
    TSuiteCateringOnlineInterface link;
    EXPECT_TRUE(link.Run());
    auto q = link.CreateTQuery();
    ASSERT_TRUE(q->exec(QStringLiteral("select 1")));
    ASSERT_TRUE(q->next());
    EXPECT_EQ(q->value(0).toInt(), 1);
    // Two links in one process never share a connection.
    TSuiteCateringOnlineInterface second;
    EXPECT_NE(second.ConnectionName(), link.ConnectionName());
    framework::FreeAppMgr();
}

} // namespace
} // namespace suitetest
