// Two processes taking suite order numbers on one back office: the test
// starts this test program twice as a numbering worker (the environment
// below takes over the run when CORVIX_SUITE_NUMBERING names the back
// office), each with four takers of its own, and finds every order,
// table, payment and invoice number once.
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
    // Each taker waits for another's table lock as long as the program
    // does (its own lock wait, tried again by its rule): a shorter wait
    // made a loaded machine's slow transaction a failed save.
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
                    // A card payment's number is its card reference before
                    // the payment is stored.
                    TSuiteOrderTransaction t;
                    t.LoadFromReferenceFlag = false;
                    t.Order = &o;
                    t.PaymentType = ptCreditCard;
                    t.Amount = 1;
                    const qint32 number = t.GenerateLogicalID();
                    t.Save();
                    TCustomerInvoice i;
                    i.LoadFromReferenceFlag = false;
                    i.CustomerID = customer;
                    i.DateCreated = 46000 + n;
                    i.GenerateUniqueInvoiceNumber();
                    i.Save();
                    failed += o.DB->IsLoaded() && i.DB->IsLoaded() && t.DB->IsLoaded() && number > 0 && t.LogicalID == number ? 0 : 1;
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
        EXPECT_EQ(w.exitCode(), 0) << "orders, payments or invoices that failed to save";
    }
    constexpr int all = 2 * kTakers * kOrdersPerTaker;
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrder")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct OrderNumber) from tblSuiteOrder")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct TableNumber) from tblSuiteOrder")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction")), all) << "one row per payment";
    EXPECT_EQ(Number(QStringLiteral("select count(distinct LogicalID) from tblSuiteOrderTransaction")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction t join tblSuiteOrder o on o.ID = t.SuiteOrderID")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblCustomerInvoice")), all);
    EXPECT_EQ(Number(QStringLiteral("select count(distinct InvoiceNumber) from tblCustomerInvoice")), all);
}

// The card reference carries the payment's number, stored before the card
// is asked: a payment not stored yet has its row made with the number (in
// no order until the payment is saved, which fills that row); a stored one
// has its own row renumbered. Either way one row per payment, and the next
// card payment takes the next number.
TEST_P(SuiteNumberingTest, ACardPaymentsNumberIsStoredBeforeTheCardIsAsked) {
    auto stock = priced(QStringLiteral("A"), 101, 50);
    auto o = order();
    line(*o, *stock, 1, 50);
    o->Save();
    ASSERT_NE(o->ID, 0);
    Exec(QStringLiteral("insert into tblSuiteOrderTransaction (SuiteOrderID, LogicalID, Amount) values (%1, 41, 0)").arg(o->ID + 1000));
    std::vector<std::pair<qint64, qint64>> asked; // reference, the number's row count when asked
    qint32 expected = 0;
    SetSuiteCardCheck([&](const TCardCheckRequest& r) {
        asked.emplace_back(r.reference, Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction where LogicalID = %1").arg(expected)));
        return TCardCheckResult{true, QStringLiteral("OK"), {}, {}};
    });
    struct Case {
        const char* what;
        bool storedFirst;
    };
    for (const Case c : {Case{"new payment", false}, Case{"stored payment", true}}) {
        SCOPED_TRACE(c.what);
        TSuiteOrderTransaction* t = o->PostOrderTransaction(ptCreditCard, 10);
        ASSERT_NE(t, nullptr);
        t->PaymentCCNumber = QStringLiteral("4000000000005555");
        if (c.storedFirst) {
            o->SetChanged();
            o->Save();
            ASSERT_NE(t->ID, 0);
        }
        const qint32 storedID = t->ID;
        const qint64 rowsBefore = Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction"));
        expected = c.storedFirst ? 43 : 42;
        QString r1, r2, r3;
        asked.clear();
        EXPECT_TRUE(PostCreditCardPayment(*o, 10, 0, *t, r1, r2, r3, QStringLiteral("1")));
        EXPECT_EQ(t->LogicalID, expected);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].first, (qint64(o->ID) % 100000) * 10 + expected % 10);
        EXPECT_EQ(asked[0].second, 1) << "the number is stored when the card is asked";
        if (c.storedFirst) {
            EXPECT_EQ(t->ID, storedID) << "the stored row takes the number";
        }
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction")), rowsBefore + (c.storedFirst ? 0 : 1));
        o->SetChanged();
        o->Save();
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteOrderTransaction")), rowsBefore + (c.storedFirst ? 0 : 1))
            << "the payment's save fills its row";
        EXPECT_EQ(Number(QStringLiteral("select SuiteOrderID from tblSuiteOrderTransaction where LogicalID = %1").arg(expected)), o->ID);
        EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select Amount from tblSuiteOrderTransaction where LogicalID = %1").arg(expected)).toDouble(),
                         10);
    }
    SetSuiteCardCheck({});
    TSuiteOrder again;
    again.LoadFromReferenceFlag = false;
    again.ID = o->ID;
    again.Load();
    again.ActivateSubjects(true, false);
    EXPECT_EQ(again.Transactions->GetCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteNumberingTest, DB_ENGINES);

} // namespace
} // namespace suitetest
