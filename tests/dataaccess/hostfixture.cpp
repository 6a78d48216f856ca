/*
 * Sets up a test's whole surroundings for the host library: a private folder and environment, the
 * loaded library, settings that point it at the test database, and a small seeded venue. SetUp
 * runs in a fixed order, settings, table declarations, schema, rows and only then Initialize, and
 * TearDown undoes it starting with Finalize. Lines the library writes go through one callback into
 * a list shared by the tests and emptied at each set-up. TraceViewer listens on a local socket in
 * the library's viewer's place and collects trace records, while Refuse and LostServer make the
 * database fail on purpose.
 */
#include "tests/dataaccess/hostfixture.h"

#include <algorithm>
#include <cstdlib>
#include <QDir>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "dataaccess/iokinds.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "framework/app/logdirector.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/localipc.h"
#include "platform/settings.h"
#include "tests/support/waitfor.h"

using namespace framework::db;

namespace hosttest {

namespace {
// One folder for the library and the test, set before either reads it.
QTemporaryDir& hostDir() {
    // Built at the first call rather than at namespace scope, so it exists whenever
    // environmentSet's initializer asks for it; the folder is removed when the process exits.
    static QTemporaryDir dir;
    return dir;
}
// The lambda runs during static initialization, before main and so before a test can load the
// library through Lib().
const bool environmentSet = [] {
    qputenv("CORVIX_HOME", hostDir().path().toLocal8Bit());
    QDir(hostDir().path()).mkpath(QStringLiteral("settings"));
    qputenv("CORVIX_SETTINGS", (hostDir().path() + QStringLiteral("/settings")).toLocal8Bit());
    // The library's trace records go to this process's own viewer folder.
    qputenv("XDG_RUNTIME_DIR", hostDir().path().toLocal8Bit());
    return true;
}();

// One entry per call of the output procedure, in order of arrival.
std::vector<QStringList> received;
void output(const char* const* lines, int32_t count) {
    // The lines are converted into strings of our own, so no pointer from the library is kept
    // after the call returns.
    QStringList l;
    for (int32_t i = 0; i < count; ++i)
        l << QString::fromLatin1(lines[i]);
    received.push_back(l);
}
} // namespace

QString HostFolder() { return hostDir().path(); }

// Returned by reference: a test that clears the list between two calls clears what output appends
// to.
std::vector<QStringList>& Received() { return received; }

void* OpenQuenby() {
    // RTLD_NOW resolves the library's symbols here, so one that cannot be found fails the load
    // instead of a later call; RTLD_LOCAL keeps its symbols from serving libraries loaded
    // afterwards.
    void* h = dlopen(QUENBY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!h)
        ADD_FAILURE() << "dlopen: " << dlerror();
    // ADD_FAILURE records the failure without stopping, so after a failed load a null handle is
    // returned and the Quenby constructor still receives it.
    return h;
}

Quenby::Quenby() : handle(OpenQuenby()) {}

const Quenby& Lib() {
    // Loaded at the first call and shared by the tests of the process; state the library keeps
    // must therefore be ended by Finalize in TearDown, not by unloading.
    static const Quenby lib;
    return lib;
}

QString HostTest::Message() const {
    // The first byte holds the length and the text follows, so 256 bytes take up to 255
    // characters: 3, 'a', 'b', 'c' reads as "abc". The cast to uint8_t keeps lengths above 127
    // from turning negative, and the zeroed buffer reads as an empty text if nothing is written.
    char buffer[256] = {};
    q().ResultMessage(buffer);
    return QString::fromLatin1(buffer + 1, uint8_t(buffer[0]));
}

QStringList HostTest::AllOutput() const {
    // Joins the calls' lines in order and drops the borders between calls: {a, b} and {c} become
    // a, b, c.
    QStringList all;
    for (const QStringList& l : received)
        all << l;
    return all;
}

// The till is the row's ID, not its logical number: Queue(13, 201, 9, 120) is handed over as till
// 1. The row's own ID is also its Data, since arg replaces both places of %1, so that delivery
// carries the text "13". Updating 'N' marks the row as waiting.
void HostTest::Queue(int id, int till, int type, int priority) {
    Exec(QStringLiteral("insert into tblTillUpdate (ID, TillID, UpdateTypeID, Data, Priority, Updating, Created) values "
                        "(%1, %2, %3, '%1', %4, 'N', '2026-03-01 00:00:00')")
             .arg(id)
             .arg(till)
             .arg(type)
             .arg(priority));
}

// Counts in days from midnight of 1 March 2026, the start of the seeded event: Day(0) is that
// midnight and Day(0.5) noon.
double HostTest::Day(double days) {
    return platform::toDateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(0, 0))) + days;
}

// Makes the database reject an insert or update on the table whenever the condition holds for the
// row. The condition is SQL over the new row and cannot use OLD, because the insert trigger has
// none. The trigger's name comes from the table, so a second call for the same table in one
// database fails on the name.
void HostTest::Refuse(const QString& table, const QString& condition) {
    const QString name = QStringLiteral("refuse_") + table;
    if (backend() == TBackend::PostgreSQL) {
        Raw(QStringLiteral("create or replace function corvix_test_refuse() returns trigger language plpgsql as "
                           "$$ begin raise exception 'refused by the test'; end $$"));
        // One trigger covers both events here. The arguments are filled in together, so a percent
        // sign followed by a digit inside the condition is left as it is. The exception also
        // aborts the transaction around the statement unless a savepoint catches it.
        Raw(QStringLiteral("create trigger %1 before insert or update on %2 for each row when (%3) "
                           "execute procedure corvix_test_refuse()")
                .arg(name, table, condition));
        return;
    }
    // An SQLite trigger takes a single event, hence two triggers with the event in their names.
    // raise(abort) undoes the failing statement but leaves the transaction open with its earlier
    // changes, unlike PostgreSQL.
    for (const char* event : {"insert", "update"})
        Raw(QStringLiteral("create trigger %1_%2 before %2 on %3 when %4 begin select raise(abort, 'refused by the test'); end")
                .arg(name, QLatin1String(event), table, condition));
}

// The folder is declared first so that it is destroyed last, after the endpoint that listens in
// it.
struct TraceViewer::Parts {
    // Not under TMPDIR: a test run's TMPDIR lies deep in the build folder,
    // and a local socket's path has room for 107 bytes only.
    QTemporaryDir dir{QStringLiteral("/tmp/corvix-trace-XXXXXX")};
    QByteArray runtime;
    // Needed because qgetenv gives an empty value both for an unset variable and for an empty one.
    bool hadRuntime = false;
    std::unique_ptr<platform::LocalEndpoint> endpoint;
    std::vector<Record> records;
};

TraceViewer::TraceViewer() : p_(std::make_unique<Parts>()) {
    // The library finds the viewer through the same variable.
    p_->hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    p_->runtime = qgetenv("XDG_RUNTIME_DIR");
    // The endpoint makes its folder itself, closed to others whatever the
    // umask: one made here with the umask's mode may be group-writable, and
    // the endpoint rightly refuses to listen in it.
    qputenv("XDG_RUNTIME_DIR", p_->dir.path().toLocal8Bit());
    p_->endpoint = std::make_unique<platform::LocalEndpoint>(framework::kTraceWindowClass);
    // Connected before listen() so that no message arrives without a handler. Without a receiver
    // object the lambda runs directly in the thread that emits the signal.
    QObject::connect(p_->endpoint.get(), &platform::LocalEndpoint::messageReceived, [this](quint32, const QByteArray& payload) {
        // dd/mm/yyyy|hh:nn:ss|type|category|text
        const QStringList f = platform::fromCp1252(payload.left(payload.size() - 1)).split(QLatin1Char('|'));
        // The text may hold the separator itself, so the fields from the fifth on are joined
        // again: "01/03/2026|10:00:00|3|X|a|b" gives type 3, category X and text "a|b". A record
        // with fewer than five fields is dropped.
        if (f.size() >= 5)
            p_->records.push_back({f[2].toInt(), f[3], f.mid(4).join(QLatin1Char('|'))});
    });
    // ASSERT cannot be used in a constructor, so a viewer that does not listen is reported and the
    // test goes on without records.
    EXPECT_TRUE(p_->endpoint->listen()) << "the trace viewer cannot listen at " << p_->endpoint->path().toStdString();
}

TraceViewer::~TraceViewer() {
    // Members are destroyed in reverse order, the records before the endpoint, so the endpoint is
    // closed while the list its handler fills still exists.
    p_->endpoint->close();
    // A variable that was unset has to be removed again; setting it to an empty value would leave
    // it present.
    if (p_->hadRuntime)
        qputenv("XDG_RUNTIME_DIR", p_->runtime);
    else
        qunsetenv("XDG_RUNTIME_DIR");
}

std::vector<TraceViewer::Record> TraceViewer::WaitFor(const std::function<bool(const Record&)>& test) {
    // The result is ignored: running out of time is no failure here, and the records so far are
    // returned either way, so the caller has to check for the one it wanted.
    testsupport::waitFor([&] { return std::any_of(p_->records.begin(), p_->records.end(), test); });
    return p_->records;
}

// Returns the records that came before a marker, as "category|text", and removes them with the
// marker. The marker is a statement sent through the library, whose own trace line then stands
// behind those of the earlier calls. It must work as an SQL column name and differ from markers
// still in the list.
QStringList TraceViewer::Until(const QString& marker) {
    Lib().ExternalExecSQL(("select 1 as " + marker).toLatin1().constData());
    const QString wanted = QStringLiteral("ExternalExecSQL: select 1 as ") + marker;
    // The whole text is compared, so the marker "m1" does not stop at the line of "m10".
    auto isMarker = [&](const Record& r) { return r.category == QLatin1String("TDataAccessModuleInterface") && r.text == wanted; };
    EXPECT_TRUE(testsupport::waitFor([&] { return std::any_of(p_->records.begin(), p_->records.end(), isMarker); }))
        << marker.toStdString();
    QStringList before;
    // Ends as the marker's index, or as the number of records if it never came. In that case
    // everything is returned and removed, and the min below keeps the erase within the list.
    size_t n = 0;
    for (; n < p_->records.size() && !isMarker(p_->records[n]); ++n)
        before << p_->records[n].category + QLatin1Char('|') + p_->records[n].text;
    // What came after the marker belongs to the next call.
    p_->records.erase(p_->records.begin(), p_->records.begin() + qsizetype(std::min(n + 1, p_->records.size())));
    return before;
}

std::vector<TraceViewer::Record> TraceViewer::Records() const { return p_->records; }

int TraceViewer::Count(int type, const QString& prefix) const {
    // Counts what has arrived so far and does not wait, so a caller first waits for a record it
    // expects.
    return int(std::count_if(p_->records.begin(), p_->records.end(),
                             [&](const Record& r) { return r.type == type && r.text.startsWith(prefix); }));
}

void HostTest::SetUp() {
    EngineTest::SetUp();
    // A fatal failure in the base set-up only returns from that function; without this check the
    // code below would go on with a database that may not be ready.
    if (HasFatalFailure())
        return;
    platform::SettingsStore::reset();
    auto& m = platform::SettingsStore::machine();
    if (backend() == TBackend::SQLite) {
        m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
        m.writeString(kPalomirKey, QStringLiteral("File"), sqliteFile());
        m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("backoffice"));
        m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(QStringLiteral("x")));
    } else {
        const auto pg = dbtest::Pg();
        ASSERT_TRUE(pg.has_value());
        m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
        const int port = dbtest::PgPortUnderTest();
        ASSERT_NE(port, 0);
        // Host and port share one value, such as "localhost:5432". The port is the one under test,
        // whereas serverAdmin connects at the configured pg->port.
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg->host).arg(port));
        m.writeString(kPalomirKey, QStringLiteral("File"), QString());
        m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), dbtest::PgTestDatabase());
        m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), pg->user);
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(pg->password));
    }
    // Each test starts without this value; one that needs it writes it after set-up.
    m.removeValue(QStringLiteral("Software\\Kelvo POS\\Corvix\\DataAccess"), QStringLiteral("AllowExternalSQL"));
    // The declarations from here on come before SetupBackOfficeSchema, so that the tables it sets
    // up include them. The event objects installed among them are taken out again in TearDown.
    DeclareFrameworkTables();
    objects::InstallVenueKinds();
    objects::rows::InstallTillKinds();
    objects::rows::InstallStockKinds();
    objects::rows::InstallEventKinds();
    objects::InstallEventObjects(); // the event objects' own columns, as the program declares them
    dataaccess::InstallDataAccessKinds();
    objects::suites::InstallSuiteKinds();
    const TSetupResult r = SetupBackOfficeSchema(*db_);
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    // A small venue: two locations and a kiosk, three tills, stock, media,
    // an open event at the bar.
    for (const char* sql : {
             "insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
             "StockFamilyID, TrailerText) values (101, 1, 'Bar', 102, 0, 0, 'Thank you'), "
             "(102, 2, 'Store', 0, 0, 0, ''), (103, 3, 'Kiosk', 0, 0, 0, '')",
             "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
             "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values "
             "(201, 1, 'Till One', 101, 0, '1', 1, 100, 50, 'N', '', 0), "
             "(202, 2, 'Till Two', 101, 0, '1', 1, 100, 50, 'N', '', 0), "
             "(203, 3, 'Kiosk Till', 103, 0, '1', 1, 100, 50, 'N', '', 0)",
             "insert into tblTerminalType (ID, LogicalID, Description) values (1, 1, 'Standard'), (2, 2, 'Compact')",
             "insert into tblMovementType (ID, Description) values (1, 'Sale'), (8, 'Stocktake'), (9, 'Transfer'), "
             "(10, 'Start count'), (11, 'End count'), (12, 'Spoilage'), (13, 'Meals'), (18, 'Employee sale')",
             "insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, PayLocationID) values "
             "(301, 5, 'Ann Lee', 0, 101)",
             "insert into tblUnit (ID, Description) values (1, 'Can'), (2, 'Bottle'), (3, 'Keg')",
             // Lager sells in six-packs (its stock unit) and transfers in cases of 24.
             "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
             "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, BaseUnitID, TransferUnitID, "
             "ChargeableItemID, ChargeableRecipeID, TotalQuantityOnHand, TotalQuantityOnOrder) "
             "values (401, 100, 'Lager', 'Lager', 'S', 'B', 'S', 6, 24, 1, 0, 0, 0, 5, 2), "
             "(402, 200, 'Cola', 'Cola', 'S', 'B', 'B', 1, 12, 2, 0, 0, 0, 0, 0), "
             "(403, 300, 'Combo', 'Combo', 'R', 'B', 'B', 1, 1, 0, 0, 404, 0, 0, 0), "
             "(404, 301, 'Burger', 'Burger', 'S', 'B', 'B', 1, 1, 0, 0, 0, 0, 0, 0), "
             "(405, 302, 'Fries', 'Fries', 'S', 'B', 'B', 1, 1, 0, 0, 0, 0, 0, 0), "
             "(406, 500, 'Service', 'Service', 'O', 'B', 'B', 1, 1, 0, 0, 0, 0, 0, 0), "
             "(407, 600, 'Keg', 'Keg', 'S', 'T', 'B', 1, 50, 0, 3, 0, 0, 0, 0)",
             "insert into tblStockRecipe (ID, ParentStockID, StockID, Amount) values "
             "(451, 403, 404, 1), (452, 403, 405, 2)",
             "insert into tblMedia (ID, LogicalID, Description) values (501, 1, 'Cash'), (502, 3, 'Card'), "
             "(503, 65503, 'Redeemed')",
             "insert into tblCashMedia (ID, LogicalID, Description, Denomination, MediaID) values "
             "(601, 1, 'Twenty', 'Y', 501), (602, 2, 'Cheques', 'N', 502)",
             "insert into tblEvent (ID, LogicalID, Description, ProgressStateID, TimeStart, TimeEnd) values "
             "(701, 1, 'Match Day', 1, '2026-03-01 00:00:00', '2026-03-02 00:00:00')",
             "insert into tblEventHistory (ID, EventID, StartTime, EndTime) values "
             "(721, 701, '2026-03-01 00:00:00', '1899-12-30 00:00:00')",
             "insert into tblEventLocation (ID, EventID, LocationID, Status) values (711, 701, 101, 'O')",
             "insert into tblSystemOption (ID, Value, Description) values (94, 'N', 'Stocktake'), "
             "(113, '0', 'Variance'), (162, '', 'PTD end'), (163, '', 'PTD start'), (164, '', 'YTD end'), "
             "(165, '', 'YTD start')",
             "insert into tblAdjustmentType (ID, Description) values (801, 'Inventory in')",
             "insert into tblAdjustmentGroup (ID, Description, MovementTypeID, AdjustmentTypeID, GroupTypeID) values "
             "(811, 'Delivery', 12, 801, 3)",
         })
        Raw(QString::fromLatin1(sql));
    // Emptied and connected before Initialize, so that lines written during the start already
    // count for this test and none remain from the one before.
    received.clear();
    q().SetOutputProcedure(output);
    ASSERT_TRUE(q().Initialize()) << Message().toStdString();
    // Reached only after a successful start; when an assertion above ends the set-up, TearDown
    // skips Finalize.
    initialized_ = true;
}

namespace {
// A connection to the server's own database, from which the test database's
// connections are refused and allowed again.
QSqlDatabase serverAdmin() {
    const QString name = QStringLiteral("hosttest.admin");
    // Reuses the connection across tests, since adding the same name again would replace it;
    // database() reopens it if it was closed.
    if (QSqlDatabase::contains(name)) return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    if (const auto pg = dbtest::Pg()) {
        db.setHostName(pg->host);
        db.setPort(pg->port);
        db.setUserName(pg->user);
        db.setPassword(pg->password);
    }
    // PostgreSQL does not let a session disallow connections to the database it is in, so this one
    // sits in another database.
    db.setDatabaseName(QStringLiteral("postgres"));
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
    return db;
}

// Affects new connections only; sessions already open stay until they are ended. The name is
// quoted to keep its case and must not contain a double quote itself.
void allowConnections(const QString& database, bool on) {
    QSqlQuery q(serverAdmin());
    EXPECT_TRUE(q.exec(QStringLiteral("alter database \"%1\" allow_connections %2").arg(database, on ? "true" : "false")))
        << q.lastError().text().toStdString();
}
} // namespace

HostTest::LostServer::LostServer(HostTest& test)
    : test_(test), database_(test.Text(QStringLiteral("select current_database()"))) {
    // New connections are refused before the old ones are ended; the other way round, a client
    // could reconnect in between.
    allowConnections(database_, false);
    // Works on PostgreSQL only. The test's own session is spared, so its queries still run, and
    // the backend type leaves the server's background processes alone. Selecting the count calls
    // the function for each matching session and returns a single row.
    test_.Exec(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = "
                              "current_database() and pid <> pg_backend_pid() and backend_type = 'client backend'"));
}

// Lets clients connect again but brings no ended session back: each has to open a new connection.
HostTest::LostServer::~LostServer() { allowConnections(database_, true); }

void HostTest::TearDown() {
    if (initialized_)
        q().Finalize();
    // Follows Finalize, so lines written while the library shuts down still reach the list. It
    // also runs after a set-up that stopped early.
    q().SetOutputProcedure(nullptr);
    objects::RemoveEventObjects();
    EngineTest::TearDown();
}

} // namespace hosttest
