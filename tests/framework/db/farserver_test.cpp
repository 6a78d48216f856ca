// A PostgreSQL back office one network hop away, through the delaying
// proxy: the main thread of a host that must not wait never logs in (a
// worker does, again by itself until the server takes it, and hands the
// connection over), a host's own start waits for its login, a login that
// gets no answer ends at the connection's time-out, and a statement that
// gets none gives its connection up.

#include <atomic>
#include <chrono>
#include <thread>
#include <QSet>
#include <QSqlDatabase>
#include <QThread>

#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "tests/framework/db/dbfixture.h"
#include "tests/support/delayproxy.h"
#include "tests/support/waitfor.h"

using namespace framework::db;
using testsupport::DelayProxy;
using testsupport::waitFor;

namespace {

class FarServerTest : public dbtest::EngineTest {
protected:
    void SetUp() override {
        dbtest::EngineTest::SetUp();
        const auto pg = dbtest::Pg();
        ASSERT_TRUE(pg.has_value());
        DelayProxy::Options options;
        options.targetPort = uint16_t(pg->port);
        proxy_ = std::make_unique<DelayProxy>(options);
        std::string error;
        ASSERT_TRUE(proxy_->start(&error)) << error;
        far_ = MakeDirector(QStringLiteral("FAR"));
        far_->Location = QStringLiteral("127.0.0.1:%1;%2").arg(proxy_->port()).arg(dbtest::PgTestDatabase());
        far_->NoLockWaitOnMainThread = true;
    }
    void TearDown() override {
        far_.reset();
        proxy_.reset();
        dbtest::EngineTest::TearDown();
    }
    bool answers() { return far_->Run(QStringLiteral("select 1"))->IsSuccessful(); }
    QString lastBox() {
        std::lock_guard<std::mutex> g(rec_.mu);
        return rec_.boxes.isEmpty() ? QString() : rec_.boxes.last();
    }

    std::unique_ptr<DelayProxy> proxy_;
    std::unique_ptr<TADODatabaseDirector> far_;
};

TEST_P(FarServerTest, TheMainThreadGetsItsConnectionFromAWorkersLoginAndNeverWaitsForIt) {
    ASSERT_TRUE(QThread::currentThread() == QCoreApplication::instance()->thread());
    // A link that answers nothing: a login on this thread would wait out
    // the connection's 30 s.
    proxy_->setMode(DelayProxy::Mode::BlackHole);
    EXPECT_FALSE(answers());
    EXPECT_TRUE(lastBox().contains(QLatin1String("The back office is not connected yet"))) << lastBox().toStdString();
    ASSERT_TRUE(waitFor([&] { return proxy_->acceptedConnections() == 1; })) << "the worker's login is under way";
    EXPECT_FALSE(answers());
    EXPECT_EQ(proxy_->acceptedConnections(), 1) << "one login at a time, however often the main thread asks";

    // The link comes back far away: the same login goes through.
    proxy_->setDelayMs(150);
    proxy_->setMode(DelayProxy::Mode::Forward);
    ASSERT_TRUE(waitFor([&] { return answers(); }));
    EXPECT_EQ(proxy_->acceptedConnections(), 1);
    EXPECT_TRUE(answers()) << "the connection handed over stays the main thread's";
    EXPECT_EQ(proxy_->acceptedConnections(), 1);
}

TEST_P(FarServerTest, ALostConnectionFailsItsStatementAndTheWorkerLogsInAgain) {
    proxy_->setDelayMs(60);
    ASSERT_TRUE(waitFor([&] { return answers(); }));
    // A server restart as the client sees it.
    proxy_->cutAll();
    EXPECT_FALSE(answers()) << "the statement on the lost session";
    EXPECT_FALSE(answers()) << "the next one while the worker logs in";
    EXPECT_TRUE(lastBox().contains(QLatin1String("The back office is not connected yet"))) << lastBox().toStdString();
    ASSERT_TRUE(waitFor([&] { return answers(); }));
    EXPECT_EQ(proxy_->acceptedConnections(), 2);
}

// A worker asks for the main thread's login again (the host's library is
// started once more) while the main thread uses the connection it was
// handed: the new login is a connection of its own, and the main thread's
// statements go on on theirs.
TEST_P(FarServerTest, ASecondLoginForTheMainThreadLeavesTheConnectionInUseAlone) {
    ASSERT_TRUE(waitFor([&] { return answers(); }));
    auto kept = far_->Run(QStringLiteral("select 7 as Seven"));
    ASSERT_TRUE(kept->IsSuccessful());
    bool prepared = false;
    std::thread([&] { prepared = far_->PrepareMainThreadLogin(); }).join();
    EXPECT_TRUE(prepared);
    EXPECT_EQ(proxy_->acceptedConnections(), 2) << "a login of its own";
    const QStringList names = QSqlDatabase::connectionNames();
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(answers()) << lastBox().toStdString();
    EXPECT_EQ(kept->FieldByName(QStringLiteral("Seven")).AsInteger(), 7);
}

TEST_P(FarServerTest, ARefusedLoginIsNamedAndTriedAgainUntilTheServerTakesIt) {
    proxy_->setMode(DelayProxy::Mode::Refuse);
    EXPECT_FALSE(answers());
    // The worker's failure is what the next statement names.
    ASSERT_TRUE(waitFor([&] {
        answers();
        return lastBox().contains(QLatin1String("Connection refused"));
    })) << lastBox().toStdString();
    proxy_->setMode(DelayProxy::Mode::Forward);
    EXPECT_TRUE(waitFor([&] { return answers(); }));
}

TEST_P(FarServerTest, AHostsOwnStartWaitsForItsLoginOnTheMainThread) {
    proxy_->setDelayMs(150);
    TMainThreadStart start;
    EXPECT_TRUE(far_->Connect()) << far_->LastError.toStdString();
    EXPECT_TRUE(answers()) << lastBox().toStdString();
}

TEST_P(FarServerTest, ALoginThatGetsNoAnswerEndsAtTheConnectionsTimeOut) {
    far_->ConnectTimeoutSeconds = 2;
    proxy_->setMode(DelayProxy::Mode::BlackHole);
    std::atomic<bool> answered{true};
    std::chrono::steady_clock::duration took{};
    std::thread worker([&] {
        const auto started = std::chrono::steady_clock::now();
        answered = far_->Run(QStringLiteral("select 1"))->IsSuccessful();
        took = std::chrono::steady_clock::now() - started;
    });
    worker.join();
    EXPECT_FALSE(answered);
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_TRUE(lastBox().contains(QLatin1String("timeout expired"))) << lastBox().toStdString();
}

// A link that holds what it is given and passes nothing on: no TCP time-out
// ends a statement waiting on it. On the main thread of a host that may not
// wait the statement gives its connection up after MainThreadAnswerMs; on a
// worker whose caller tries again by itself (it fails on a lock), after the
// connection's time-out. Either fails as a lost connection, an outage.
TEST_P(FarServerTest, AStatementOnALinkThatStopsAnsweringGivesItsConnectionUp) {
    far_->ConnectTimeoutSeconds = 2;
    ASSERT_TRUE(waitFor([&] { return answers(); }));
    proxy_->setMode(DelayProxy::Mode::BlackHole);
    EXPECT_FALSE(answers());
    EXPECT_TRUE(lastBox().contains(QLatin1String("The back office did not answer within 1 s."))) << lastBox().toStdString();
    proxy_->setMode(DelayProxy::Mode::Forward);
    EXPECT_TRUE(waitFor([&] { return answers(); }));
    std::thread([&] {
        SetThreadFailsOnLock(true);
        ASSERT_TRUE(answers());
        proxy_->setMode(DelayProxy::Mode::BlackHole);
        ClearThreadOutage();
        EXPECT_FALSE(answers());
        EXPECT_TRUE(ThreadMetOutage());
        EXPECT_EQ(ThreadOutageText().toStdString(), "The back office did not answer within 2 s.");
        proxy_->setMode(DelayProxy::Mode::Forward);
        EXPECT_TRUE(answers());
    }).join();
}

// A worker's connection the server closed while it stood idle (a restart,
// as its clients see it) is opened again before the next statement, which
// the server answers; one statement, one new login.
TEST_P(FarServerTest, AnIdleConnectionTheServerClosedOpensAgainBeforeItsNextStatement) {
    std::thread([&] {
        EXPECT_TRUE(answers());
        const int before = proxy_->acceptedConnections();
        proxy_->cutAll();
        EXPECT_TRUE(waitFor([&] { return proxy_->openConnections() == 0; }));
        EXPECT_TRUE(answers()) << lastBox().toStdString();
        EXPECT_EQ(proxy_->acceptedConnections(), before + 1);
    }).join();
}

INSTANTIATE_TEST_SUITE_P(Server, FarServerTest, ::testing::Values(TBackend::PostgreSQL), dbtest::ParamName);

TEST(ConnectOptions, TheTimeOutBoundsTheLoginAndTheSilenceOfAnOpenConnection) {
    struct Case {
        int seconds;
        const char* options;
    };
    const Case cases[] = {
        {30, "connect_timeout=30;keepalives=1;keepalives_idle=10;keepalives_interval=5;keepalives_count=4;"
             "tcp_user_timeout=30000"},
        {2, "connect_timeout=2;keepalives=1;keepalives_idle=1;keepalives_interval=1;keepalives_count=1;"
            "tcp_user_timeout=2000"},
        {1, "connect_timeout=2;keepalives=1;keepalives_idle=1;keepalives_interval=1;keepalives_count=1;"
            "tcp_user_timeout=2000"},
        {120, "connect_timeout=120;keepalives=1;keepalives_idle=40;keepalives_interval=20;keepalives_count=4;"
              "tcp_user_timeout=120000"},
    };
    for (const Case& c : cases) {
        TConnectionSpec spec;
        spec.connectTimeoutSeconds = c.seconds;
        EXPECT_EQ(ConnectOptions(spec).toStdString(), c.options) << c.seconds;
    }
}

} // namespace
