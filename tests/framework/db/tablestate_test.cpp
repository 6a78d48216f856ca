// Table states and two-part keys on both engines.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <QProcess>

#include "framework/db/schema.h"
#include "framework/db/tablestate.h"
#include "tests/framework/db/dbfixture.h"

using namespace framework::db;

namespace {

class TableStateTest : public dbtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DeclareFrameworkTables();
        ASSERT_TRUE(SetupBackOfficeSchema(*db_).ok);
        rec_.logs.clear();
    }
    int logged(const QString& part) const { return int(rec_.logs.filter(part).size()); }
};

TEST_P(TableStateTest, SetDirtyWritesOncePerFiveSecondsAndForcedWritesEachTime) {
    TTableStateManager& m = db_->TableStateManager();
    EXPECT_TRUE(m.SetDirty(QStringLiteral("tblClerk")));
    EXPECT_FALSE(m.SetDirty(QStringLiteral("tblClerk")));
    EXPECT_EQ(logged(QStringLiteral("update tblTABLESTATES set LastUpdate")), 2); // the row was made on the way
    rec_.logs.clear();
    EXPECT_TRUE(m.SetDirtyForced(QStringLiteral("tblClerk")));
    EXPECT_TRUE(m.SetDirtyForced(QStringLiteral("tblClerk")));
    EXPECT_EQ(logged(QStringLiteral("update tblTABLESTATES set LastUpdate")), 2);
    EXPECT_EQ(logged(QStringLiteral("insert into tblTABLESTATES")), 0);
}

TEST_P(TableStateTest, DirtyStaysUntilTheTableIsReadAgain) {
    auto other = MakeDirector(QStringLiteral("OTHER"));
    ASSERT_TRUE(other->Connect());
    TTableStateManager& mine = db_->TableStateManager();
    platform::TDateTime clock = mine.Now();
    mine.Now = [&] { return clock; };
    mine.SetClean(QStringLiteral("tblMedia"));
    // Nothing changed since the read: clean.
    clock += 6.0 / 86400;
    EXPECT_FALSE(mine.IsDirty(QStringLiteral("tblMedia")));
    // Another process changes the table a little later.
    other->TableStateManager().SetDirtyForced(QStringLiteral("tblMedia"));
    clock += 6.0 / 86400;
    rec_.logs.clear();
    EXPECT_TRUE(mine.IsDirty(QStringLiteral("tblMedia")));
    EXPECT_TRUE(mine.IsDirty(QStringLiteral("tblMedia")));
    EXPECT_EQ(logged(QStringLiteral("select LastUpdate from tblTABLESTATES")), 1);
    mine.SetClean(QStringLiteral("tblMedia"));
    EXPECT_FALSE(mine.IsDirty(QStringLiteral("tblMedia")));
}

TEST_P(TableStateTest, KeysComeInBlocksOfTheApplicationKey) {
    TTableStateManager& m = db_->TableStateManager();
    m.AppKeyLength = 3;
    EXPECT_EQ(m.GenerateTwoPartKeyID(QStringLiteral("tblTill")), QStringLiteral("         2001"));
    QString key;
    for (int i = 2; i <= 999; ++i)
        key = m.GenerateTwoPartKeyID(QStringLiteral("tblTill"));
    EXPECT_EQ(key, QStringLiteral("         2999"));
    EXPECT_EQ(m.GenerateTwoPartKeyID(QStringLiteral("tblTill")), QStringLiteral("         3001"));
    EXPECT_EQ(Raw(QStringLiteral("select KeyValue from tblTABLESTATES where TableName = 'tblTill'")).toInt(), 3);
    // A second director takes the next block, never one already taken.
    auto other = MakeDirector(QStringLiteral("OTHER"));
    other->TableStateManager().AppKeyLength = 3;
    EXPECT_EQ(other->TableStateManager().GenerateTwoPartKeyID(QStringLiteral("tblTill")), QStringLiteral("         4001"));
}

TEST_P(TableStateTest, TwoProcessesTakeKeysWithoutDuplicates) {
    Raw(QStringLiteral("create table tblKeyTest ( ID bigint primary key, Worker integer )"));
    const QStringList args{backend() == TBackend::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite"),
                           sqliteFile(), QStringLiteral("tblKeyTest"), QStringLiteral("5000"),
                           backend() == TBackend::PostgreSQL ? dbtest::PgTestDatabase() : QString()};
    QProcess a, b;
    a.start(QStringLiteral(DB_KEYWORKER), args);
    b.start(QStringLiteral(DB_KEYWORKER), args);
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(a.readAllStandardOutput().trimmed(), QByteArray("duplicates=0 failures=0"));
    EXPECT_EQ(b.readAllStandardOutput().trimmed(), QByteArray("duplicates=0 failures=0"));
    EXPECT_EQ(Raw(QStringLiteral("select count(distinct ID) from tblKeyTest")).toInt(), 10000);
}

// The threads of one director share its table states. A thread making a
// state holds the others off the list until it is done: a second thread
// that comes for another table's state meanwhile waits for the lock, and
// does not walk or grow the list beside the first (a list grown under a
// walk moves its entries away from under the walker).
TEST_P(TableStateTest, AThreadMakingATableStateHoldsTheOthersOffTheList) {
    TTableStateManager& m = db_->TableStateManager();
    std::mutex lock;
    std::condition_variable changed;
    bool secondWaits = false, secondMade = false, firstSaw = false, firstSawMade = false;
    std::thread second;
    m.LockWaitHook = [&] {
        std::lock_guard<std::mutex> g(lock);
        secondWaits = true;
        changed.notify_all();
    };
    m.StateMadeHook = [&](const QString& table) {
        if (table == QLatin1String("tblSecond")) {
            std::lock_guard<std::mutex> g(lock);
            secondMade = true;
            changed.notify_all();
            return;
        }
        // The first thread, its state in the list, the lock held.
        second = std::thread([&] { m.GetTableState(QStringLiteral("tblSecond"), true); });
        std::unique_lock<std::mutex> g(lock);
        // The limit only ends a wait that has failed.
        firstSaw = changed.wait_for(g, std::chrono::seconds(30), [&] { return secondWaits || secondMade; });
        firstSawMade = secondMade;
    };
    TTableState* first = m.GetTableState(QStringLiteral("tblFirst"), true);
    second.join();
    m.LockWaitHook = {};
    m.StateMadeHook = {};
    EXPECT_TRUE(firstSaw);
    EXPECT_TRUE(secondWaits) << "the second thread waited for the lock";
    EXPECT_FALSE(firstSawMade) << "the second thread made its state while the first held the list";
    EXPECT_TRUE(secondMade);
    ASSERT_EQ(m.TableStates().size(), 2u);
    EXPECT_EQ(m.GetTableState(QStringLiteral("tblFirst"), false), first);
    EXPECT_NE(m.GetTableState(QStringLiteral("tblSecond"), false), nullptr);
}

// Four threads of one director take keys of one table, each on its own
// connection, the blocks running out and taken anew on the way: no key is
// taken twice.
TEST_P(TableStateTest, ThreadsOfOneDirectorTakeKeysWithoutDuplicates) {
    db_->LockWaitMs = 5000;
    TTableStateManager& m = db_->TableStateManager();
    m.AppKeyLength = 2;
    constexpr int kThreads = 4, kKeys = 400;
    std::vector<std::vector<qint64>> taken(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kKeys; ++i)
                taken[t].push_back(m.GenerateTwoPartKey(QStringLiteral("tblKeyThreads")));
        });
    for (auto& t : threads)
        t.join();
    std::set<qint64> all;
    int failed = 0;
    for (const auto& keys : taken)
        for (qint64 k : keys) {
            failed += k < 0 ? 1 : 0;
            all.insert(k);
        }
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(all.size(), size_t(kThreads * kKeys));
}

INSTANTIATE_TEST_SUITE_P(Engines, TableStateTest, DB_ENGINES);

TEST(TwoPartKey, AsStringPadsBothParts) {
    TTwoPartKey k;
    k.SetTblKeyLength(10);
    k.SetAppKeyLength(3);
    k.TblKey = 2;
    k.AppKey = 7;
    EXPECT_EQ(k.AsString(), QStringLiteral("         2007"));
    EXPECT_EQ(k.AppKeyMax, 999);
    EXPECT_EQ(k.TblKeyMax, 9999999999LL);
}

} // namespace
