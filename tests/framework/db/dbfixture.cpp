/*
 * Prepares a database for each test on SQLite or PostgreSQL and lets the test look at it from
 * outside the director. Server settings come from the environment or a settings file and are
 * cached, and one database per test process is built from them on first use. SetUp empties that
 * database's schema, or picks a SQLite file in a new folder, then aims a director at it and
 * connects. Checks and table locks run on Qt connections of their own, looked up by name, so they
 * see only what the director has committed. TearDown lets go in the reverse order.
 */
#include "tests/framework/db/dbfixture.h"

#include <cerrno>
#include <csignal>
#include <unistd.h>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

#include "framework/db/dbservices.h"
#include "platform/programfolder.h"
#include "tests/support/delayproxy.h"

using namespace framework::db;

namespace dbtest {

namespace {
// The environment wins over the file; a variable set to an empty text counts as not set.
QString setting(const QString& name, const QMap<QString, QString>& file) {
    const QByteArray env = qgetenv(name.toLatin1().constData());
    return env.isEmpty() ? file.value(name) : QString::fromLocal8Bit(env);
}

QSqlDatabase adminConnection(const QString& database) {
    const QString name = QStringLiteral("dbtest.admin.") + database;
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    const auto pg = Pg();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    db.setHostName(pg->host);
    db.setPort(pg->port);
    db.setUserName(pg->user);
    db.setPassword(pg->password);
    db.setDatabaseName(database);
    if (!db.open())
        ADD_FAILURE() << "PostgreSQL: " << db.lastError().text().toStdString();
    // Dropping with IF EXISTS or CASCADE raises notices, which this threshold keeps out of the
    // test output.
    QSqlQuery(db).exec(QStringLiteral("SET client_min_messages = warning"));
    return db;
}

QSqlDatabase rawConnection(TBackend backend, const QString& sqliteFile) {
    if (backend == TBackend::PostgreSQL)
        return adminConnection(PgTestDatabase());
    // TearDown builds this same name to remove the connection, so the two must change together.
    const QString name = QStringLiteral("dbtest.raw.") + sqliteFile;
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(sqliteFile);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    db.open();
    return db;
}
} // namespace

std::optional<PgSettings> Pg() {
    // Only a complete answer is cached: without a server, each call reads the settings again and
    // fails the test that asked.
    static std::optional<PgSettings> cached;
    if (cached)
        return cached;
    QMap<QString, QString> file;
    QFile f(QStringLiteral(CORVIX_SERVICES_ENV));
    if (f.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : f.readAll().split('\n')) {
            const int eq = line.indexOf('=');
            // The first "=" splits the line, so "A=b=c" gives key "A" and value "b=c". Lines with
            // no "=" or nothing before it are skipped.
            if (eq > 0)
                file.insert(QString::fromLatin1(line.left(eq)), QString::fromLocal8Bit(line.mid(eq + 1)).trimmed());
        }
    }
    PgSettings s;
    s.host = setting(QStringLiteral("CORVIX_PG_HOST"), file);
    // A missing or non-numeric port becomes 0, which the check below treats as no server.
    s.port = setting(QStringLiteral("CORVIX_PG_PORT"), file).toInt();
    s.user = setting(QStringLiteral("CORVIX_PG_USER"), file);
    s.password = setting(QStringLiteral("CORVIX_PG_PASSWORD"), file);
    s.database = setting(QStringLiteral("CORVIX_PG_DATABASE"), file);
    if (s.host.isEmpty() || s.port == 0) {
        ADD_FAILURE() << "No PostgreSQL server: scripts/services start sets CORVIX_PG_HOST and CORVIX_PG_PORT";
        return std::nullopt;
    }
    cached = s;
    return cached;
}

int PgPortUnderTest() {
    const auto pg = Pg();
    if (!pg)
        return 0;
    bool isNumber = false;
    const int delayMs = qEnvironmentVariableIntValue("CORVIX_PG_DELAY_MS", &isNumber);
    if (!isNumber || delayMs <= 0)
        return pg->port;
    static std::unique_ptr<testsupport::DelayProxy> proxy;
    if (!proxy) {
        testsupport::DelayProxy::Options options;
        options.targetHost = pg->host.toStdString();
        options.targetPort = uint16_t(pg->port);
        options.delayMs = delayMs;
        auto made = std::make_unique<testsupport::DelayProxy>(options);
        std::string error;
        if (!made->start(&error)) {
            ADD_FAILURE() << "The delaying proxy in front of PostgreSQL did not start: " << error;
            return 0;
        }
        // Stored only once started, so a failed start is tried afresh on the next call.
        proxy = std::move(made);
    }
    return proxy->port();
}

QString PgTestDatabase() {
    static QString name;
    if (!name.isEmpty())
        return name;
    const auto pg = Pg();
    if (!pg)
        return {};
    // The process ID keeps test processes running side by side apart and tells a later run whose
    // database it was: process 4711 makes corvix_t_4711.
    const QString wanted = QStringLiteral("corvix_t_%1").arg(::getpid());
    QSqlDatabase admin = adminConnection(pg->database);
    QSqlQuery q(admin);
    // Databases of earlier runs go. Those of test processes still alive
    // stay: one that has just made its database has no session on it yet,
    // so the server alone would not keep it from a drop. Only names of this
    // fixture's own form are looked at ("_" matches any character in LIKE,
    // so the pattern alone also finds other tests' databases, such as
    // corvix_tillreq_<pid>, which must not be dropped under them).
    QStringList stale;
    q.exec(QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE 'corvix\\_t\\_%'"));
    while (q.next()) {
        const QString datname = q.value(0).toString();
        if (!datname.startsWith(QLatin1String("corvix_t_")))
            continue;
        bool isNumber = false;
        const qint64 pid = datname.mid(int(qstrlen("corvix_t_"))).toLongLong(&isNumber);
        // For kill, zero and negative numbers mean process groups, so they must not reach the
        // probe below.
        if (!isNumber || pid <= 0)
            continue;
        // Signal 0 delivers nothing and only asks whether the process exists. EPERM means it does,
        // under another user, so its database stays.
        if (::kill(pid_t(pid), 0) != 0 && errno != EPERM)
            stale << datname;
    }
    // The names were gathered first because running a DROP on the same query discards the rows
    // still being read.
    for (const QString& s : stale)
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(s));
    if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(wanted)))
        ADD_FAILURE() << q.lastError().text().toStdString();
    name = wanted;
    return name;
}

const char* EngineName(TBackend b) { return b == TBackend::PostgreSQL ? "PostgreSQL" : "SQLite"; }

// GoogleTest allows only letters, digits and underscores here, which limits what EngineName may
// return.
std::string ParamName(const ::testing::TestParamInfo<TBackend>& info) { return EngineName(info.param); }

void Aim(TDatabaseDirector& d, TBackend backend, const QString& sqliteFile) {
    d.Backend = backend;
    d.LockWaitMs = 50;
    if (backend == TBackend::SQLite) {
        // The director refuses to run with an empty Location, so SQLite gets one too, though its
        // data is in File.
        d.Location = QStringLiteral("localhost;backoffice");
        d.File = sqliteFile;
        d.Parameters.clear();
    } else {
        const auto pg = Pg();
        if (!pg)
            return;
        d.Location = QStringLiteral("%1:%2;%3").arg(pg->host).arg(pg->port).arg(PgTestDatabase());
        d.Parameters = QStringLiteral("UID=%1;PWD=%2;").arg(pg->user, pg->password);
    }
}

// The handlers keep a reference to r, so r must outlive their stay in the services. The answer is
// read at each question, so a test can change it between two.
void RecordServices(Recorded& r) {
    TDbServices& s = DbServices();
    const auto add = [&r](QStringList& list, const QString& t) {
        const std::lock_guard<std::mutex> g(r.mu);
        list << t;
    };
    s.Log = [&r, add](const QString& c, const QString& t) { add(r.logs, c + QLatin1Char('|') + t); };
    s.Show = [&r, add](const QString& t, int) { add(r.boxes, t); };
    s.ShowAndConfirm = [&r, add](const QString& t) {
        add(r.questions, t);
        return r.answer;
    };
    s.ConfirmDialog = [&r, add](const QString& t) {
        add(r.questions, t);
        return r.answer;
    };
    s.MemoDialog = [&r, add](const QString& t) { add(r.memos, t); };
}

// Gives the first column of the first row. No row, or a failed statement, gives an invalid value
// that reads as 0 through toInt; the failure is also reported.
QVariant Raw(TBackend backend, const QString& sqliteFile, const QString& sql) {
    QSqlDatabase db = rawConnection(backend, sqliteFile);
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        return {};
    }
    return q.next() ? q.value(0) : QVariant();
}

LockHolder::LockHolder(TBackend backend, const QString& sqliteFile, const QString& table)
    : backend_(backend), table_(table) {
    // The object's address keeps holders alive at the same time on separate connections.
    name_ = QStringLiteral("dbtest.lock.%1").arg(quintptr(this));
    QSqlDatabase db;
    if (backend == TBackend::PostgreSQL) {
        const auto pg = Pg();
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        db.setHostName(pg->host);
        db.setPort(pg->port);
        db.setUserName(pg->user);
        db.setPassword(pg->password);
        db.setDatabaseName(PgTestDatabase());
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(sqliteFile);
    }
    EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
}

LockHolder::~LockHolder() {
    Release();
    // Qt wants no handle or query left on a connection being removed; that is why the class keeps
    // only the name and Release's query is local.
    QSqlDatabase::removeDatabase(name_);
}

void LockHolder::Hold() {
    QSqlDatabase db = QSqlDatabase::database(name_);
    QSqlQuery q(db);
    if (backend_ == TBackend::PostgreSQL) {
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN")));
        // This mode conflicts with every other, so even plain reads of the table wait. It lasts
        // until the transaction ends, hence the BEGIN before it.
        EXPECT_TRUE(q.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table_)))
            << q.lastError().text().toStdString();
    } else {
        // SQLite locks the whole file for writing, so the table name plays no part; IMMEDIATE
        // takes the lock now instead of at the first write.
        EXPECT_TRUE(q.exec(QStringLiteral("BEGIN IMMEDIATE"))) << q.lastError().text().toStdString();
    }
    held_ = true;
}

void LockHolder::Release() {
    // Lets a test release early and the destructor call this again without a second ROLLBACK.
    if (!held_)
        return;
    QSqlQuery q(QSqlDatabase::database(name_));
    EXPECT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
    held_ = false;
}

void EngineTest::SetUp() {
    folder_ = std::make_unique<testsupport::TempProgramFolder>();
    ResetDbServices();
    // Must follow the reset, which would otherwise undo the recording.
    RecordServices(rec_);
    sqliteFile_ = folder_->file(QStringLiteral("backoffice.sqlite"));
    if (backend() == TBackend::PostgreSQL) {
        ASSERT_TRUE(Pg().has_value());
        // All tests of the process share one server database, so the previous test's tables go
        // with the schema.
        Raw(QStringLiteral("DROP SCHEMA public CASCADE"));
        Raw(QStringLiteral("CREATE SCHEMA public"));
    }
    db_ = MakeDirector();
    ASSERT_TRUE(db_->Connect()) << db_->LastError.toStdString();
}

void EngineTest::TearDown() {
    // The director goes first, while its file and services are still in place.
    db_.reset();
    // Each SQLite test has its own file and so its own raw connection, removed here before the
    // folder goes. The PostgreSQL one is reused by later tests.
    if (backend() == TBackend::SQLite) {
        const QString name = QStringLiteral("dbtest.raw.") + sqliteFile_;
        if (QSqlDatabase::contains(name))
            QSqlDatabase::removeDatabase(name);
    }
    ResetDbServices();
    folder_.reset();
}

std::unique_ptr<TADODatabaseDirector> EngineTest::MakeDirector(const QString& name) {
    auto d = std::make_unique<TADODatabaseDirector>(name);
    Aim(*d, backend(), sqliteFile_);
    return d;
}

} // namespace dbtest
