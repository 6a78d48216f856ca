// Two processes taking suite order numbers on one back office: the test
// starts this test program twice as a numbering worker (the environment
// below takes over the run when CORVIX_SUITE_NUMBERING names the back
// office), each with four takers of its own, and finds every order,
// table and invoice number once.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <QCoreApplication>
#include <QProcess>

#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/suites/customerinstall.h"
#include "objects/suites/customerinvoice.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "tests/objects/suites/orderfixture.h"
#include "tests/support/tempfolder.h"

using namespace objects::suites;
using namespace framework::db;

namespace suitetest {
namespace {

constexpr int kTakers = 4, kOrdersPerTaker = 100;

// Saves the worker's orders and invoices; the exit code is the number that
// failed (capped at 100). `spec`: engine, SQLite file or PostgreSQL
// database, customer ID, separated by ";".
int runNumberingWorker(const QString& spec) {
    const QStringList parts = spec.split(QLatin1Char(';'));
    if (parts.size() != 3)
        return 100;
    testsupport::TempProgramFolder folder;
    RemoveCustomerAndOrderKinds();
    InstallCustomerAndOrderKinds();
    objects::InstallEventObjects();
    objects::rows::InstallEventKinds();
    InstallSuiteKinds();
    objects::InstallStockObjects();
    objects::InstallVenueKinds();
    auto& m = platform::SettingsStore::machine();
    if (parts[0] == QLatin1String("SQLite")) {
        m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
        m.writeString(kPalomirKey, QStringLiteral("File"), parts[1]);
        m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("backoffice"));
        m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(QStringLiteral("x")));
    } else {
        const auto pg = dbtest::Pg();
        if (!pg)
            return 100;
        m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg->host).arg(pg->port));
        m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), parts[1]);
        m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), pg->user);
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(pg->password));
    }
    framework::FreeAppMgr();
    framework::AppMgr = new framework::TApplicationManager();
    framework::AppMgr->ErrorHandler = std::make_unique<botest::RecordingHandler>();
    framework::AppMgr->DatasourceDirector = std::make_unique<TZavarUviagerConnection>();
    RegisterFrameworkProcedures();
    RegisterFrameworkQueries();
    DeclareFrameworkTables();
    ApplicationDatasource()->Global()->LockWaitMs = 50;
    if (!ApplicationDatasource()->Global()->Connect())
        return 100;
    const qint32 customer = parts[2].toInt();
    std::atomic<int> failed{0};
    std::vector<std::thread> takers;
    for (int t = 0; t < kTakers; ++t)
        takers.emplace_back([&, t] {
            for (int n = 0; n < kOrdersPerTaker; ++n) {
                try {
                    TSuiteOrder o;
                    o.LoadFromReferenceFlag = false;
                    o.Customer.ID = customer;
                    o.DateCreated = 46000 + n;
                    o.GenerateUniqueOrderNumber();
                    o.GenerateUniqueTableNumber();
                    o.Save();
                    TCustomerInvoice i;
                    i.LoadFromReferenceFlag = false;
                    i.CustomerID = customer;
                    i.DateCreated = 46000 + n;
                    i.GenerateUniqueInvoiceNumber();
                    i.Save();
                    failed += o.DB->IsLoaded() && i.DB->IsLoaded() ? 0 : 1;
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "taker %d, order %d: %s\n", t, n, e.what());
                    ++failed;
                }
            }
        });
    for (auto& t : takers)
        t.join();
    return std::min(failed.load(), 100);
}

class NumberingWorker : public ::testing::Environment {
public:
    void SetUp() override {
        const QString spec = qEnvironmentVariable("CORVIX_SUITE_NUMBERING");
        if (!spec.isEmpty())
            std::_Exit(runNumberingWorker(spec));
    }
};
[[maybe_unused]] ::testing::Environment* const kWorker = ::testing::AddGlobalTestEnvironment(new NumberingWorker);

class SuiteNumberingTest : public OrderTest {};

TEST_P(SuiteNumberingTest, TwoProcessesOfFourTakersEachNeverShareANumber) {
    const QString target = backend() == TBackend::SQLite ? sqliteFile() : dbtest::PgTestDatabase();
    QProcess workers[2];
    for (QProcess& w : workers) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("CORVIX_SUITE_NUMBERING"),
                   QStringList{backend() == TBackend::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"), target,
                               QString::number(customer_->ID)}
                       .join(QLatin1Char(';')));
        // The worker runs as itself, not as a shard of this run, whose share
        // of the tests might hold none to set the environment up for.
        for (const char* v : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
            env.remove(QLatin1String(v));
        w.setProcessEnvironment(env);
        w.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Any one test, so the environment runs.
        w.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=Engines/SuiteNumberingTest.*")});
    }
    for (QProcess& w : workers) {
        ASSERT_TRUE(w.waitForFinished(240000));
        EXPECT_EQ(w.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(w.exitCode(), 0) << "orders or invoices that failed to save";
    }
    constexpr int all = 2 * kTakers * kOrdersPerTaker;
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct OrderNumber) from tblSuiteOrder")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct TableNumber) from tblSuiteOrder")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCustomerInvoice")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct InvoiceNumber) from tblCustomerInvoice")), all);
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteNumberingTest, DB_ENGINES);

} // namespace
} // namespace suitetest
