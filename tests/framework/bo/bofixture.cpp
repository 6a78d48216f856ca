/*
 * Surrounds each back-office test with a working application: settings for the backend under test,
 * a new application manager, the registered procedures, queries and tables, a connection and the
 * schema. SetUp has to go in that order, because connecting relies on the settings and on the
 * manager's DatasourceDirector, and the schema is created over the open connection. The other
 * helpers reach the database, the handler and the log through the global AppMgr, so they work only
 * between SetUp and TearDown.
 */
#include "tests/framework/bo/bofixture.h"

#include "framework/bo/filters.h"
#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "platform/settings.h"

using namespace framework::bo;
using namespace framework::db;

namespace botest {

// Locked so that messages may come from several threads at once. The list itself is a plain one,
// so a test should read it when no other thread is still reporting.
void RecordingHandler::Show(const QString& text, int) {
    const std::lock_guard<std::mutex> g(mu);
    boxes << text;
}
void RecordingHandler::ShowInformation(const QString& text, int) {
    const std::lock_guard<std::mutex> g(mu);
    information << text;
}

void BoTest::SetUp() {
    EngineTest::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so the failure has to be
    // looked for here before going on.
    if (HasFatalFailure())
        return;
    auto& m = platform::SettingsStore::machine();
    if (backend() == TBackend::SQLite) {
        m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
        m.writeString(kPalomirKey, QStringLiteral("File"), sqliteFile());
        m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("backoffice"));
        m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
        // The password is stored encrypted for both backends.
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(QStringLiteral("x")));
    } else {
        const auto pg = dbtest::Pg();
        ASSERT_TRUE(pg.has_value());
        m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
        // Host and port share one value, joined by a colon.
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg->host).arg(pg->port));
        m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), dbtest::PgTestDatabase());
        m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), pg->user);
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(pg->password));
    }
    // A manager left from before is freed first, since the next line overwrites the only global
    // pointer to it.
    framework::FreeAppMgr();
    framework::AppMgr = new framework::TApplicationManager();
    // handler() casts to this type without a check, so a test that puts in another handler must
    // not call it.
    framework::AppMgr->ErrorHandler = std::make_unique<RecordingHandler>();
    // The internal output keeps the lines in memory, where logLines() reads them.
    framework::AppMgr->LogDirector->Outputs = framework::OutputBit(framework::lgInternal);
    framework::AppMgr->LogDirector->Active = true;
    framework::AppMgr->DatasourceDirector = std::make_unique<TZavarUviagerConnection>();
    RegisterFrameworkProcedures();
    RegisterFrameworkQueries();
    DeclareFrameworkTables();
    InstallSampleKind();
    // The director keeps its own lock wait: a shorter one turned a slow
    // transaction of another connection on a loaded machine into a failure.
    ASSERT_TRUE(global()->Connect()) << global()->LastError.toStdString();
    const TSetupResult r = SetupBackOfficeSchema(*global());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
}

void BoTest::TearDown() {
    // Taken down in the reverse order: the references and the sample kind go while the manager
    // still exists, and the base class comes last.
    References(kGlobalDirector).ClearList();
    RemoveSampleKind();
    framework::FreeAppMgr();
    EngineTest::TearDown();
}

TQtDatabaseDirector* BoTest::global() const { return ApplicationDatasource()->Global(); }

RecordingHandler& BoTest::handler() const {
    return static_cast<RecordingHandler&>(*framework::AppMgr->ErrorHandler);
}

QStringList BoTest::logLines() const { return framework::AppMgr->LogDirector->Entries(); }

// Saves a sample through its own data layer and hands it to the caller. The checks are EXPECTs,
// since an ASSERT cannot be used in a function that returns a value; after a failed save the test
// goes on with the unsaved object.
std::unique_ptr<TSample> BoTest::store(qint32 logicalID, const QString& name, double date, bool active) {
    auto s = std::make_unique<TSample>();
    s->LogicalID = logicalID;
    s->Name = name;
    s->StartDate = date;
    s->Active = active;
    s->Save();
    EXPECT_EQ(s->DB->State, psLoaded) << name.toStdString();
    EXPECT_GT(s->ID, 0);
    return s;
}

// Counts by a direct statement instead of through the objects, so it shows what was really stored.
qint64 BoTest::rowCount(const QString& table) { return Raw(QStringLiteral("select count(*) from ") + table).toLongLong(); }

} // namespace botest
