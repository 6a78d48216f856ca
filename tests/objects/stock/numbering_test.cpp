// Two processes numbering purchase orders on one PostgreSQL database: the
// test starts this test program twice as a numbering worker (the
// environment below takes over the run when CORVIX_PO_WORKER_DB names the
// database) and finds every Ref once.
#include <cstdlib>
#include <cstdio>
#include <QCoreApplication>
#include <QProcess>

#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/stock/purchaseorder.h"
#include "objects/stock/stockinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "tests/objects/stock/purchasingfixture.h"
#include "tests/support/tempfolder.h"

using namespace objects;
using namespace framework::db;

namespace stocktest {
namespace {

// Two workers of 500 make 1000 orders, so an unbroken run of numbers ends at 001000.
constexpr int kOrdersPerWorker = 500;

// Saves the orders the worker was asked for; the exit code is the number that failed (capped at 100).
int runNumberingWorker(const QString& database) {
    testsupport::TempProgramFolder folder;
    const auto pg = dbtest::Pg();
    if (!pg)
        return 100;
    auto& m = platform::SettingsStore::machine();
    // These settings describe the connection, so they are written before the new manager and its
    // datasource director exist and well before Connect runs.
    m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
    m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg->host).arg(pg->port));
    m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), database);
    m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), pg->user);
    m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(pg->password));
    // The old global manager goes first, then the new one gets its error handler and datasource
    // director. Procedures, queries and the venue and stock kinds are registered before the first
    // Connect.
    framework::FreeAppMgr();
    framework::AppMgr = new framework::TApplicationManager();
    framework::AppMgr->ErrorHandler = std::make_unique<botest::RecordingHandler>();
    framework::AppMgr->DatasourceDirector = std::make_unique<TZavarUviagerConnection>();
    RegisterFrameworkProcedures();
    RegisterFrameworkQueries();
    objects::InstallVenueKinds();
    objects::InstallStockObjects();
    if (!ApplicationDatasource()->Global()->Connect())
        return 100;
    int failed = 0;
    for (int i = 0; i < kOrdersPerWorker; ++i) {
        try {
            TPurchaseOrder o;
            o.Save();
            // A save can fail without throwing, so an order that is not loaded afterwards counts
            // as failed too.
            failed += o.DB->IsLoaded() ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "order %d: %s\n", i, e.what());
            ++failed;
        }
    }
    // The cap matters because a POSIX exit code keeps only eight bits: 256 failures would
    // otherwise read as 0, a success.
    return std::min(failed, 100);
}

// GoogleTest runs SetUp before the first test. With the variable unset it does nothing; in a
// worker it ends the process through _Exit, so the selected test never starts and no static
// destructors run.
class NumberingWorker : public ::testing::Environment {
public:
    void SetUp() override {
        const QString database = qEnvironmentVariable("CORVIX_PO_WORKER_DB");
        if (!database.isEmpty())
            std::_Exit(runNumberingWorker(database));
    }
};
// Registered during static initialization, ahead of the test run. GoogleTest takes ownership of
// the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const kWorker = ::testing::AddGlobalTestEnvironment(new NumberingWorker);

class NumberingTest : public PurchasingTest {};

TEST_P(NumberingTest, TwoProcessesOfFiveHundredOrdersEachNeverShareARef) {
    QProcess workers[2];
    // Both workers are started before either is waited for, so that their saves overlap.
    for (QProcess& w : workers) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVIX_PO_WORKER_DB"), dbtest::PgTestDatabase());
        w.setProcessEnvironment(env);
        w.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Any one test, so the environment runs.
        w.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=StockTakeStates.*")});
    }
    for (QProcess& w : workers) {
        ASSERT_TRUE(w.waitForFinished(90000));
        EXPECT_EQ(w.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w.exitCode(), 0) << "orders that failed to save";
    }
    // The row count shows that no order was lost and the distinct count that no Ref repeats. The
    // maximum compares text, which agrees with number order because the Refs are zero-padded to
    // one width.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPurchaseOrder")), 2 * kOrdersPerWorker);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct Ref) from tblPurchaseOrder")), 2 * kOrdersPerWorker);
    EXPECT_EQ(Text(QStringLiteral("select max(Ref) from tblPurchaseOrder")), QStringLiteral("001000"));
}

INSTANTIATE_TEST_SUITE_P(PostgreSQL, NumberingTest, ::testing::Values(TBackend::PostgreSQL), dbtest::ParamName);

} // namespace
} // namespace stocktest
