#include "framework/db/director.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <map>
#include <optional>
#include <utility>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QCoreApplication>
#include <QThread>
#include <QtNumeric>

#include "framework/db/dbservices.h"
#include "framework/db/pgread.h"
#include "framework/db/procedures.h"
#include "framework/db/sqliteread.h"
#include "framework/db/statementguard.h"
#include "framework/db/tablechanges.h"
#include "framework/db/tablestate.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"

namespace framework::db {

namespace {
// Two copies of this layer in one process (the program and a library it
// loads) number their directors apart, so their Qt connection names never meet.
const char copyAnchor = 0;
std::atomic<quint64> nextDirectorId{(quint64(reinterpret_cast<quintptr>(&copyAnchor)) << 8) + 1};
std::atomic<quint64> nextThreadId{1};

thread_local bool threadMetOutage = false;
thread_local QString threadOutageText;
thread_local bool threadLostConnection = false;
thread_local bool threadFailsOnLock = false;

quint64 thisThreadId() {
    thread_local const quint64 id = nextThreadId.fetch_add(1);
    return id;
}

// A plain read takes no row lock, so it never waits for another connection's.
bool LooksLikeRead(const QString& sql) {
    const QStringView t = QStringView(sql).trimmed();
    return t.startsWith(u"select", Qt::CaseInsensitive) && !t.contains(u" for update", Qt::CaseInsensitive);
}

// The statement starts with SELECT, blanks and letter case aside (looked at
// without going over the rest of the text).
bool StartsWithSelect(const QString& sql) {
    qsizetype b = 0;
    while (b < sql.size() && sql[b].unicode() <= ' ')
        ++b;
    return QStringView(sql).mid(b, 6).compare(u"select", Qt::CaseInsensitive) == 0;
}

// SAVEPOINT, RELEASE and ROLLBACK steer the transaction themselves: run
// inside a statement savepoint, a caller's savepoint would end with it.
bool IsTransactionControl(const QString& sql) {
    const QStringView t = QStringView(sql).trimmed();
    for (QStringView word : {u"savepoint", u"release", u"rollback", u"commit", u"begin"})
        if (t.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

// A write with values inside a transaction on PostgreSQL goes with the
// renewal of the statement savepoint after it in one round trip: on libpq
// at the protocol level, the write and the savepoint's two statements kept
// prepared (pgread.h). A write whose values the driver binds otherwise runs
// as a statement the connection prepared itself:
//   EXECUTE corvix_wN (values); RELEASE SAVEPOINT s; SAVEPOINT s
// (a write without values goes as its text, the renewal after it). The
// driver writes the values as it writes those of its own prepared
// statements, and answers the first result: the write's. At most
// kGuardedWriteLimit such statements are kept per connection.
constexpr qsizetype kGuardedWriteLimit = 128;
struct TGuardedWrites {
    QHash<QString, QString> names; // statement text -> prepared name
    // The columns of the rows a kept statement answers (a write's returned
    // key), read from its first result: the statement's are fixed while it
    // is kept.
    QHash<QString, TColumnIndex> columns; // by prepared name
    int next = 0;
};
QHash<QString, TGuardedWrites>& guardedWrites() {
    thread_local QHash<QString, TGuardedWrites> writes; // by connection name
    return writes;
}

bool variantIsNull(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDateTime: return v.toDateTime().isNull();
    case QMetaType::QDate: return v.toDate().isNull();
    case QMetaType::QTime: return v.toTime().isNull();
    default: return false;
    }
}

// Two digits of a date or time field.
void appendTwo(QString& out, int v) {
    out += QLatin1Char(char('0' + v / 10));
    out += QLatin1Char(char('0' + v % 10));
}

// The value as the PostgreSQL driver writes it into a statement's text
// (QSqlDriver::formatValue, same text), without the driver's general
// conversions for the plain forms: whole numbers, finite floats (shortest
// exact form), texts without a backslash (quotes doubled; a backslash is the
// driver's, whose escaping depends on the server's string setting) and
// date-times of years 1000 to 9999 (in UTC with milliseconds, zone "Z").
// Anything else is written by the driver itself.
void appendWrittenValue(QString& out, const QSqlDriver& driver, const QVariant& value) {
    if (variantIsNull(value)) {
        out += QLatin1String("NULL");
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong: {
        // Decimal digits written straight into the text.
        const qlonglong n = value.toLongLong();
        char digits[24];
        char* const end = digits + sizeof digits;
        char* p = end;
        quint64 u = n < 0 ? 0 - quint64(n) : quint64(n);
        do {
            *--p = char('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (n < 0)
            *--p = '-';
        out += QLatin1StringView(p, end - p);
        return;
    }
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!qIsFinite(d))
            break;
        out += QString::number(d, 'g', QLocale::FloatingPointShortest);
        return;
    }
    case QMetaType::QString: {
        const QString s = value.toString();
        if (s.contains(QLatin1Char('\\')))
            break;
        out += QLatin1Char('\'');
        qsizetype from = 0;
        for (qsizetype at = s.indexOf(QLatin1Char('\'')); at >= 0; at = s.indexOf(QLatin1Char('\''), from)) {
            out += QStringView(s).mid(from, at + 1 - from);
            out += QLatin1Char('\'');
            from = at + 1;
        }
        out += QStringView(s).mid(from);
        out += QLatin1Char('\'');
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime utc = value.toDateTime().toUTC();
        const QDate date = utc.date();
        const QTime time = utc.time();
        if (!date.isValid() || !time.isValid() || date.year() < 1000 || date.year() > 9999)
            break;
        out += QLatin1String("TIMESTAMP WITH TIME ZONE '");
        out += QString::number(date.year());
        out += QLatin1Char('-');
        appendTwo(out, date.month());
        out += QLatin1Char('-');
        appendTwo(out, date.day());
        out += QLatin1Char('T');
        appendTwo(out, time.hour());
        out += QLatin1Char(':');
        appendTwo(out, time.minute());
        out += QLatin1Char(':');
        appendTwo(out, time.second());
        out += QLatin1Char('.');
        const int ms = time.msec();
        out += QLatin1Char(char('0' + ms / 100));
        appendTwo(out, ms % 100);
        out += QLatin1String("Z'");
        return;
    }
    default:
        break;
    }
    QSqlField field;
    field.setMetaType(value.metaType());
    field.setValue(value);
    out += driver.formatValue(field);
}

} // namespace

QString WrittenValues(const QSqlDriver& driver, const TSqlDialect& dialect, const TSqlValues& values) {
    QString params;
    if (values.empty())
        return params;
    params.reserve(qsizetype(values.size()) * 12);
    bool first = true;
    for (const TSqlValue& v : values) {
        if (!first)
            params += QLatin1String(", ");
        first = false;
        appendWrittenValue(params, driver,
                           v.form == TArgForm::Null ? QVariant(QMetaType::fromType<QString>()) : BindValue(dialect, v));
    }
    return params;
}

namespace {

// True for the statements the server prepares: a write of rows (and a
// locking select). Any other (a table's definition, a setting) runs on the
// driver's own path, and the next write renews the savepoint first.
bool PreparableWrite(const QString& sql) {
    const QStringView t = QStringView(sql).trimmed();
    for (QStringView word : {u"insert", u"update", u"delete", u"with", u"select", u"values"})
        if (t.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

// A guarded write's answer: its result read on libpq, or the driver's query.
struct TGuardedAnswer {
    std::unique_ptr<TRowCursor> result;
    std::unique_ptr<QSqlQuery> q;
};

// Runs a guarded write under a fresh statement savepoint and leaves the
// savepoint fresh again. Rows it returns are fetched whole: the savepoint's
// statements follow them. A statement the server no longer knows, or whose
// plan went stale, is taken back, prepared again and run once more.
TGuardedAnswer runGuardedWrite(QSqlDatabase& db, const TSqlDialect& dialect, const QString& connection,
                               const QString& text, const TSqlValues& values, TColumnIndex* columns = nullptr) {
    // On a line of its own, so that a comment ending the statement cannot hide it.
    const QString renewal = QStringLiteral("\n; RELEASE SAVEPOINT ") + kStatementSavepoint +
                            QStringLiteral("; SAVEPOINT ") + kStatementSavepoint;
    if (values.empty()) {
        // A statement of its own text: sent as it is, the renewal after it.
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(false);
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!q->exec(text + renewal))
            throw TDbException(dialect.Classify(q->lastError()));
        return {nullptr, std::move(q)};
    }
    if (std::unique_ptr<TRowCursor> result = RunPostgresGuardedWrite(db, dialect, text, values))
        return {std::move(result), nullptr};
    for (int attempt = 0;; ++attempt) {
        TGuardedWrites& writes = guardedWrites()[connection];
        auto it = writes.names.find(text);
        if (it == writes.names.end() && writes.names.size() >= kGuardedWriteLimit) {
            // Beyond the limit the connection's own statements start afresh.
            QString drop;
            for (const QString& name : std::as_const(writes.names))
                drop += QStringLiteral("DEALLOCATE ") + name + QStringLiteral("; ");
            ExecStatement(db, dialect, drop, {});
            writes.names.clear();
            writes.columns.clear();
            it = writes.names.end();
        }
        if (it == writes.names.end()) {
            const QString name = QStringLiteral("corvix_w%1").arg(++writes.next);
            ExecStatement(db, dialect, QStringLiteral("PREPARE ") + name + QStringLiteral(" AS ") + NumberedMarkers(text), {});
            it = writes.names.insert(text, name);
        }
        const QString name = *it;
        const QString params = WrittenValues(*db.driver(), dialect, values);
        const QString sent = QStringLiteral("EXECUTE ") + name +
                             (params.isNull() ? QString() : QStringLiteral(" (") + params + QLatin1Char(')')) + renewal;
        auto q = std::make_unique<QSqlQuery>(db);
        q->setForwardOnly(false);
        q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (q->exec(sent)) {
            if (columns && q->isSelect()) {
                auto known = writes.columns.find(name);
                if (known == writes.columns.end()) {
                    const QSqlRecord record = q->record();
                    QStringList names;
                    for (int i = 0; i < record.count(); ++i)
                        names << record.fieldName(i);
                    known = writes.columns.insert(name, IndexColumnNames(names));
                }
                *columns = *known;
            }
            return {nullptr, std::move(q)};
        }
        const QSqlError error = q->lastError();
        const QString code = error.nativeErrorCode();
        const bool stale = code == QLatin1String("26000") ||
                           error.databaseText().contains(QLatin1String("cached plan"), Qt::CaseInsensitive);
        if (!stale || attempt > 0)
            throw TDbException(dialect.Classify(error));
        q.reset();
        // Back to the savepoint (fresh again), then the statement anew.
        ExecStatement(db, dialect, StatementGuardRollback(connection), {});
        if (code == QLatin1String("26000"))
            guardedWrites().remove(connection);
        else {
            ExecStatement(db, dialect, QStringLiteral("DEALLOCATE ") + name, {});
            writes.names.remove(text);
            writes.columns.remove(name);
        }
    }
}

QString oneLine(const QStringList& lines) {
    QString s;
    for (const QString& l : lines)
        s += l + QLatin1Char(' ');
    return s;
}

const char* const kStampMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString displayStamp() {
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(kStampMonths[d.month() - 1]))
        .arg(d.year())
        .arg(now.time().toString(QStringLiteral("HH:mm")));
}

void log(const QString& text) { DbServices().Log(QStringLiteral("DB"), text); }

// Sets the connection's statement savepoint again when the last write used
// it up; a refusal leaves the connection without one.
void renewStatementGuard(QSqlDatabase& db, const TSqlDialect& dialect, const QString& connection) {
    const QString before = StatementGuardBefore(connection);
    if (before.isEmpty())
        return;
    try {
        ExecStatement(db, dialect, before, {});
    } catch (const TDbException&) {
        StatementGuardGone(connection);
        throw;
    }
}
} // namespace

std::optional<int> RunGuardedWrite(QSqlDatabase& db, const TSqlDialect& dialect, const QString& connection,
                                   const QString& text, const TSqlValues& values) {
    if (!PreparableWrite(text))
        return std::nullopt;
    renewStatementGuard(db, dialect, connection);
    try {
        const TGuardedAnswer answer = runGuardedWrite(db, dialect, connection, text, values);
        return answer.result ? answer.result->RowsAffected() : answer.q->numRowsAffected();
    } catch (const TDbException&) {
        try {
            ExecStatement(db, dialect, StatementGuardRollback(connection), {});
        } catch (const TDbException&) {
            // A lost connection has taken the transaction with it.
            StatementGuardGone(connection);
        }
        throw;
    }
}

// Connections of one director, by thread. Threads that end close theirs.
struct TDatabaseDirector::Shared {
    std::mutex lock;
    quint64 id = 0;
    quint64 generation = 1;
    struct Connection {
        QString name;
        quint64 generation = 0;
        // The thread's handle, kept so a statement need not look the name up.
        QSqlDatabase db;
    };
    std::map<quint64, Connection> connections; // by thread
    std::map<quint64, std::shared_ptr<TStatementCache>> statements; // thread -> its connection's statements
    bool closed = false;
    // The main thread's PostgreSQL login, made on a worker of its own (the
    // main thread never logs in): the settings it logs in with (0: none
    // under way), the open connection once it is ready, the last failure.
    struct MainLogin {
        quint64 generation = 0;
        bool ready = false;
        Connection connection;
        QString failure;
        std::condition_variable changed;
    } mainLogin;
    // Tables the catalogue listed (lower case), while neither the settings
    // (generation) nor the tables (TableListChanges) have changed since.
    // Only a table found is kept: one missing is asked for again, so a
    // table made later by any road is found.
    QSet<QString> tablesFound;
    quint64 tablesFoundGeneration = 0;
    quint64 tablesFoundChanges = 0;

    void remove(quint64 thread) {
        // The statements go before their connection does.
        if (auto s = statements.find(thread); s != statements.end()) {
            s->second->Close();
            statements.erase(s);
        }
        auto it = connections.find(thread);
        if (it == connections.end())
            return;
        const QString name = it->second.name;
        connections.erase(it); // lets go of the handle before the name goes
        QSqlDatabase::removeDatabase(name);
    }
};

namespace {
// The directors this thread has a connection of. A connection is only ever
// closed and removed by the thread that opened it (a driver handle belongs
// to its thread): when the thread ends, or when it next asks any director
// for a connection after the director of an older one went away.
struct ThreadCleanup {
    std::vector<std::pair<std::shared_ptr<TDatabaseDirector::Shared>, quint64>> owners;
    ~ThreadCleanup() {
        for (auto& [shared, thread] : owners) {
            std::lock_guard<std::mutex> g(shared->lock);
            shared->remove(thread);
        }
    }
    // Removes this thread's connections of directors that are gone.
    void sweepClosed() {
        for (auto it = owners.begin(); it != owners.end();) {
            bool closed = false;
            {
                std::lock_guard<std::mutex> g(it->first->lock);
                closed = it->first->closed;
                if (closed)
                    it->first->remove(it->second);
            }
            it = closed ? owners.erase(it) : it + 1;
        }
    }
};
thread_local ThreadCleanup threadCleanup;

thread_local int mainThreadStarts = 0;

// Every attempt of a main-thread login names its connection anew: a second
// login of the same settings (a worker that asks again while the main
// thread uses the one it was handed) must not take over that one's name,
// which would close it under the main thread.
std::atomic<quint64> nextMainLogin{1};

// Logs in for the main thread on a thread of its own, again and again after
// a growing pause until the server takes the login or the settings it was
// given change; the open connection is handed to the main thread.
void StartMainThreadLogin(const std::shared_ptr<TDatabaseDirector::Shared>& shared, const TConnectionSpec& spec,
                          quint64 generation, QThread* mainThread) {
    std::thread([shared, spec, generation, mainThread] {
        auto& login = shared->mainLogin;
        const TSqlDialect& dialect = DialectOf(spec.backend);
        int pauseMs = 1000;
        for (;;) {
            const QString name =
                QStringLiteral("corvix.db.%1.main.%2.%3").arg(shared->id).arg(generation).arg(nextMainLogin.fetch_add(1));
            QString failure;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(dialect.DriverName(), name);
                dialect.Configure(db, spec);
                if (!db.open()) {
                    failure = dialect.Classify(db.lastError()).message.trimmed();
                } else {
                    try {
                        dialect.AfterOpen(db, spec);
                    } catch (const TDbException& e) {
                        failure = e.error.message;
                    }
                }
                if (failure.isEmpty()) {
                    // A driver's objects belong to the thread that uses them.
                    db.driver()->moveToThread(mainThread);
                    std::lock_guard<std::mutex> g(shared->lock);
                    if (!shared->closed && login.generation == generation) {
                        login.connection = {name, generation, db};
                        login.ready = true;
                        login.generation = 0;
                        login.failure.clear();
                        login.changed.notify_all();
                        return;
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
            std::unique_lock<std::mutex> g(shared->lock);
            if (shared->closed || login.generation != generation)
                return;
            login.failure = failure.isEmpty() ? QStringLiteral("The server did not take the login.") : failure;
            login.changed.notify_all();
            login.changed.wait_for(g, std::chrono::milliseconds(pauseMs),
                                   [&] { return shared->closed || login.generation != generation; });
            if (shared->closed || login.generation != generation)
                return;
            pauseMs = qMin(pauseMs * 2, 30000);
        }
    }).detach();
}
} // namespace

bool TDatabaseDirector::PrepareMainThreadLogin() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!NoLockWaitOnMainThread || !app || platform::isHostMainThread())
        return false;
    const TConnectionSpec spec = Spec();
    if (spec.backend != TBackend::PostgreSQL)
        return true;
    std::unique_lock<std::mutex> g(shared_->lock);
    auto& login = shared_->mainLogin;
    if (login.generation != shared_->generation && !(login.ready && login.connection.generation == shared_->generation)) {
        login.generation = shared_->generation;
        login.failure.clear();
        StartMainThreadLogin(shared_, spec, shared_->generation, app->thread());
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(qMax(1, spec.connectTimeoutSeconds) + 1);
    login.changed.wait_until(g, until, [&] { return shared_->closed || login.ready || !login.failure.isEmpty(); });
    return login.ready;
}

TMainThreadStart::TMainThreadStart() { ++mainThreadStarts; }
TMainThreadStart::~TMainThreadStart() { --mainThreadStarts; }

void SplitLocation(const QString& location, QString& server, QString& database) {
    const qsizetype semi = location.indexOf(QLatin1Char(';'));
    if (semi < 0) {
        server = location;
        database.clear();
    } else {
        server = location.left(semi);
        database = location.mid(semi + 1);
    }
}

namespace {
QString parameterText(const QString& value) {
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) &&
                       !value.contains(QLatin1Char('}')) && value == value.trimmed();
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + quoted + QLatin1Char('}');
}
} // namespace

QString LoginParameters(const QString& login, const QString& password) {
    return QStringLiteral("UID=") + parameterText(login) + QStringLiteral(";PWD=") + parameterText(password) +
           QLatin1Char(';');
}

QString ParameterValue(const QString& parameters, const QString& key) {
    qsizetype at = 0;
    const qsizetype n = parameters.size();
    while (at < n) {
        const qsizetype eq = parameters.indexOf(QLatin1Char('='), at);
        const qsizetype semi = parameters.indexOf(QLatin1Char(';'), at);
        if (eq < 0 || (semi >= 0 && semi < eq)) {
            // A part with no "=" names nothing.
            if (semi < 0)
                break;
            at = semi + 1;
            continue;
        }
        const bool wanted = QStringView(parameters).mid(at, eq - at).trimmed().compare(key, Qt::CaseInsensitive) == 0;
        QString value;
        qsizetype next = n;
        if (eq + 1 < n && parameters[eq + 1] == QLatin1Char('{')) {
            qsizetype i = eq + 2;
            for (; i < n; ++i) {
                if (parameters[i] != QLatin1Char('}')) {
                    value += parameters[i];
                } else if (i + 1 < n && parameters[i + 1] == QLatin1Char('}')) {
                    value += QLatin1Char('}');
                    ++i;
                } else {
                    break;
                }
            }
            const qsizetype after = parameters.indexOf(QLatin1Char(';'), i);
            next = after < 0 ? n : after + 1;
        } else {
            const qsizetype end = semi < 0 ? n : semi;
            value = parameters.mid(eq + 1, end - eq - 1);
            next = semi < 0 ? n : semi + 1;
        }
        if (wanted)
            return value;
        at = next;
    }
    return {};
}

void NoteThreadDbFailure(const TDbError& error) {
    switch (error.kind) {
    case TDbErrorClass::UniqueID:
    case TDbErrorClass::Application: return;
    case TDbErrorClass::Other:
        // SQLSTATE class 22: a value of the request the column cannot hold.
        if (error.code.size() == 5 && error.code.startsWith(QLatin1String("22"))) return;
        break;
    default: break;
    }
    // The first failure is the cause; those after it are its echoes.
    if (!threadMetOutage) {
        threadOutageText = error.message;
        threadLostConnection = error.kind == TDbErrorClass::Connection;
    }
    threadMetOutage = true;
}
bool ThreadLostConnection() { return threadMetOutage && threadLostConnection; }
bool ThreadMetOutage() { return threadMetOutage; }
QString ThreadOutageText() { return threadMetOutage ? threadOutageText : QString(); }
void ClearThreadOutage() {
    threadMetOutage = false;
    threadLostConnection = false;
    threadOutageText.clear();
}
void SetThreadFailsOnLock(bool on) { threadFailsOnLock = on; }
bool ThreadFailsOnLock() { return threadFailsOnLock; }

TDatabaseDirector::TDatabaseDirector(const QString& name)
    : Name(name), shared_(std::make_shared<Shared>()), tableStates_(std::make_unique<TTableStateManager>(*this)) {
    shared_->id = nextDirectorId.fetch_add(1);
    RetryWait = [](int ms) { QThread::msleep(ulong(ms)); };
}

TDatabaseDirector::~TDatabaseDirector() {
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->closed = true;
    auto& login = shared_->mainLogin;
    login.changed.notify_all();
    if (login.ready) {
        const QString name = login.connection.name;
        login.connection = {};
        login.ready = false;
        QSqlDatabase::removeDatabase(name);
    }
    // This thread's connection goes now; every other thread removes its own
    // (when it ends, or at its next connection of any director).
    shared_->remove(thisThreadId());
    const QString templ = QStringLiteral("corvix.db.%1.settings.%2").arg(shared_->id).arg(shared_->generation);
    if (QSqlDatabase::contains(templ))
        QSqlDatabase::removeDatabase(templ);
}

bool TDatabaseDirector::SetLocation(const QString& location) {
    Location = location;
    return Connect();
}

bool TDatabaseDirector::ChangeLocation(const QString& location) {
    Disconnect();
    const QString old = Location;
    if (SetLocation(location))
        return true;
    Location = old;
    Connect();
    return false;
}

QString TDatabaseDirector::GetFirstFieldFirstString(const QString& table) {
    const QStringList l = GetFirstFieldStrings(table);
    return l.isEmpty() ? QString() : l.first();
}

QString TDatabaseDirector::GetFirstFieldLastString(const QString& table) {
    const QStringList l = GetFirstFieldStrings(table);
    return l.isEmpty() ? QString() : l.last();
}

TConnectionSpec TDatabaseDirector::Spec() const {
    TConnectionSpec spec;
    spec.backend = Backend;
    spec.lockWaitMs = LockWaitMs;
    spec.connectTimeoutSeconds = ConnectTimeoutSeconds;
    QString server, database, file = File;
    if (!ConnectionStringOverride.isEmpty()) {
        const QString& o = ConnectionStringOverride;
        const QString b = ParameterValue(o, QStringLiteral("Backend"));
        if (b.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
            spec.backend = TBackend::PostgreSQL;
        else if (b.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
            spec.backend = TBackend::SQLite;
        server = ParameterValue(o, QStringLiteral("Server"));
        database = ParameterValue(o, QStringLiteral("Database"));
        if (!ParameterValue(o, QStringLiteral("File")).isEmpty())
            file = ParameterValue(o, QStringLiteral("File"));
        spec.user = ParameterValue(o, QStringLiteral("UID"));
        spec.password = ParameterValue(o, QStringLiteral("PWD"));
    } else {
        SplitLocation(Location, server, database);
        spec.user = ParameterValue(Parameters, QStringLiteral("UID"));
        spec.password = ParameterValue(Parameters, QStringLiteral("PWD"));
    }
    if (spec.backend == TBackend::SQLite) {
        QString path = file.isEmpty() ? database : file;
        if (!path.isEmpty() && !path.startsWith(QLatin1Char('/')) && path != QLatin1String(":memory:"))
            path = platform::programPath(path);
        spec.database = path;
    } else {
        QString host = server.trimmed();
        const qsizetype sep = qMax(host.lastIndexOf(QLatin1Char(':')), host.lastIndexOf(QLatin1Char(',')));
        if (sep > 0) {
            spec.port = host.mid(sep + 1).toInt();
            host = host.left(sep);
        }
        spec.host = host;
        spec.database = database;
    }
    return spec;
}

const TSqlDialect& TDatabaseDirector::Dialect() const {
    // Only an override's "Backend=" can name another engine than the field.
    if (ConnectionStringOverride.isEmpty())
        return DialectOf(Backend);
    return DialectOf(Spec().backend);
}

QSqlDatabase TDatabaseDirector::ThreadConnection() {
    const quint64 thread = thisThreadId();
    threadCleanup.sweepClosed();
    // The connection opens outside the director's lock: every other
    // thread's statements on the director need that lock, and a login to a
    // server takes long. Only this thread makes or keeps its own connection,
    // so none can be listed for it meanwhile; settings changed meanwhile
    // (Connect) make the new connection stale, and it opens again.
    for (;;) {
        QString name;
        quint64 generation = 0;
        TConnectionSpec spec;
        QSqlDatabase db;
        {
            std::lock_guard<std::mutex> g(shared_->lock);
            auto it = shared_->connections.find(thread);
            if (it != shared_->connections.end()) {
                // A connection the server closed while it stood idle opens
                // again here instead of failing the next statement; one in a
                // transaction is the caller's to lose (its statements fail).
                const Shared::Connection& c = it->second;
                if (c.generation == shared_->generation && c.db.isOpen() &&
                    (InTransactionOn(c.name) || !Dialect().ConnectionLost(c.db)))
                    return c.db;
                shared_->remove(thread);
            }
            generation = shared_->generation;
            name = QStringLiteral("corvix.db.%1.%2.%3").arg(shared_->id).arg(thread).arg(generation);
            spec = Spec();
            const TSqlDialect& dialect = DialectOf(spec.backend);
            // The thread's connection is a clone of the director's settings.
            const QString templ = QStringLiteral("corvix.db.%1.settings.%2").arg(shared_->id).arg(generation);
            if (!QSqlDatabase::contains(templ)) {
                QSqlDatabase t = QSqlDatabase::addDatabase(dialect.DriverName(), templ);
                dialect.Configure(t, spec);
            }
            db = QSqlDatabase::cloneDatabase(templ, name);
            bool known = false;
            for (auto& [owner, t] : threadCleanup.owners)
                if (t == thread && owner == shared_)
                    known = true;
            if (!known)
                threadCleanup.owners.emplace_back(shared_, thread);
        }
        const TSqlDialect& dialect = DialectOf(spec.backend);
        const auto drop = [&] {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
        };
        // The main thread waits for no lock longer than MainThreadLockWaitMs
        // and never logs in to a server: a worker does, trying again by
        // itself, and hands the connection over. Until then a statement
        // there fails at once as an outage. Only a host's own start call
        // (TMainThreadStart) waits for a login there, up to its time-out.
        const bool bounded = NoLockWaitOnMainThread && platform::isHostMainThread();
        if (bounded)
            spec.lockWaitMs = qMax(0, MainThreadLockWaitMs);
        if (bounded && spec.backend == TBackend::PostgreSQL && mainThreadStarts == 0) {
            drop();
            QString failure;
            {
                std::lock_guard<std::mutex> g(shared_->lock);
                auto& login = shared_->mainLogin;
                if (login.ready && login.connection.generation == shared_->generation &&
                    shared_->connections.count(thread) == 0) {
                    Shared::Connection c = login.connection;
                    login.ready = false;
                    login.connection = {};
                    shared_->connections[thread] = c;
                    shared_->statements[thread] = std::make_shared<TStatementCache>();
                    return c.db;
                }
                if (login.ready) {
                    // Made with settings that have changed since.
                    const QString stale = login.connection.name;
                    login.ready = false;
                    login.connection = {};
                    QSqlDatabase::removeDatabase(stale);
                }
                failure = login.failure;
                if (login.generation != shared_->generation) {
                    login.generation = shared_->generation;
                    login.failure.clear();
                    // The host's main thread is the caller's (a Qt thread
                    // object stands for it in a host without Qt, too).
                    StartMainThreadLogin(shared_, spec, shared_->generation, QThread::currentThread());
                }
            }
            throw TDbException({TDbErrorClass::Connection,
                                failure.isEmpty() ? QStringLiteral("The back office is not connected yet.")
                                                  : QStringLiteral("The back office is not connected yet: ") + failure,
                                {}});
        }
        if (!db.open()) {
            TDbError e = dialect.Classify(db.lastError());
            e.kind = TDbErrorClass::Connection;
            drop();
            throw TDbException(e);
        }
        try {
            dialect.AfterOpen(db, spec);
        } catch (...) {
            drop();
            throw;
        }
        std::lock_guard<std::mutex> g(shared_->lock);
        if (shared_->generation != generation || shared_->connections.count(thread) != 0) {
            drop();
            continue;
        }
        shared_->connections[thread] = {name, generation, db};
        shared_->statements[thread] = std::make_shared<TStatementCache>();
        return db;
    }
}

std::shared_ptr<TStatementCache> TDatabaseDirector::ThreadStatements() {
    std::lock_guard<std::mutex> g(shared_->lock);
    auto it = shared_->statements.find(thisThreadId());
    return it == shared_->statements.end() ? nullptr : it->second;
}

void TDatabaseDirector::DropThreadConnection() {
    std::lock_guard<std::mutex> g(shared_->lock);
    shared_->remove(thisThreadId());
}

// ---------------------------------------------------------------------------

TQtDatabaseDirector::TQtDatabaseDirector(const QString& name, TFlavour flavour)
    : TDatabaseDirector(name), flavour_(std::move(flavour)) {
    baseName_ = QStringLiteral("corvix.db.%1.base").arg(shared_->id);
}

TQtDatabaseDirector::~TQtDatabaseDirector() {
    if (QSqlDatabase::contains(baseName_))
        QSqlDatabase::removeDatabase(baseName_);
}

bool TQtDatabaseDirector::Connect() {
    if (flavour_.clearLastError)
        LastError.clear();
    if (!flavour_.reconnectAlways && connected_)
        return true;
    if (QSqlDatabase::contains(baseName_))
        QSqlDatabase::removeDatabase(baseName_);
    connected_ = false;
    TConnectionSpec spec = Spec();
    const TSqlDialect& dialect = DialectOf(spec.backend);
    // As for a thread's connection: the main thread waits for no lock
    // longer than MainThreadLockWaitMs. The login itself is the caller's
    // own (a host's start): it waits up to the connection's time-out.
    const bool bounded = NoLockWaitOnMainThread && platform::isHostMainThread();
    if (bounded) spec.lockWaitMs = qMax(0, MainThreadLockWaitMs);
    {
        // New settings: every thread's connection opens again with them.
        std::lock_guard<std::mutex> g(shared_->lock);
        const QString old = QStringLiteral("corvix.db.%1.settings.%2").arg(shared_->id).arg(shared_->generation);
        if (QSqlDatabase::contains(old))
            QSqlDatabase::removeDatabase(old);
        ++shared_->generation;
    }
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(dialect.DriverName(), baseName_);
        dialect.Configure(db, spec);
        if (!SettingsError.isEmpty()) {
            failure = SettingsError;
        } else if (spec.database.isEmpty() && spec.backend == TBackend::SQLite) {
            failure = QStringLiteral("No database file named.");
        } else if (!db.open()) {
            failure = db.lastError().databaseText().trimmed();
            if (failure.isEmpty())
                failure = db.lastError().text().trimmed();
        } else {
            try {
                dialect.AfterOpen(db, spec);
            } catch (const TDbException& e) {
                failure = e.error.message;
            }
        }
    }
    if (!failure.isEmpty()) {
        QSqlDatabase::removeDatabase(baseName_);
        if (flavour_.clearLastError)
            LastError = failure;
        else
            LastError += failure + QLatin1Char('\r');
        return false;
    }
    connected_ = true;
    log(QStringLiteral("Connected to : ") + Location);
    return true;
}

void TQtDatabaseDirector::Disconnect() {
    if (!connected_)
        return;
    connected_ = false;
    QSqlDatabase::removeDatabase(baseName_);
    if (flavour_.logsDisconnect)
        log(QStringLiteral("Disconnected from : ") + Location);
}

std::unique_ptr<TBASEQuery> TQtDatabaseDirector::CreateQuery() { return std::make_unique<TBASEQuery>(); }

bool TQtDatabaseDirector::ConnectQuery(TBASEQuery& query) {
    query.SetActive(false);
    return true;
}

bool TQtDatabaseDirector::ExecuteQuery(TBASEQuery* query) {
    TDbServices& services = DbServices();
    if (flavour_.sqlCursor)
        services.SetSQLCursor();
    struct CursorBack {
        bool on;
        ~CursorBack() {
            if (on)
                DbServices().ResetCursor();
        }
    } cursorBack{flavour_.sqlCursor};

    if (query)
        query->Status = TQueryState::qsExecuting;
    if ((Location.isEmpty() && ConnectionStringOverride.isEmpty()) || !SettingsError.isEmpty()) {
        services.Show(prefix() + QStringLiteral("Access Database Path not specified."), 0);
        return false;
    }
    if (!query) {
        services.Show(prefix() + flavour_.queryName + QStringLiteral(" object does not exist."), 0);
        return false;
    }
    bool anyLine = false;
    for (const QString& l : std::as_const(*query).GetSQL())
        if (!QStringView(l).trimmed().isEmpty()) {
            anyLine = true;
            break;
        }
    if (!anyLine) {
        services.Show(prefix() + QStringLiteral("No SQL Statement available."), 0);
        return false;
    }

    int retries = 0;
    for (;;) {
        TDbError e;
        try {
            attempt(*query);
            return true;
        } catch (const TDbException& ex) {
            e = ex.error;
        }
        const QString shown = oneLine(query->ShownLines());
        const QString message = MaskSecrets(e.message);
        if (e.kind == TDbErrorClass::Connection)
            DropThreadConnection();
        switch (e.kind) {
        case TDbErrorClass::Busy:
            query->Status = TQueryState::qsErrorLocked;
            if (flavour_.writesErrorFiles)
                writeBusyEntry(*query, message);
            if (retries <= 10) {
                ++retries;
                RetryWait(500);
                continue;
            }
            return false;
        case TDbErrorClass::Locked:
            query->Status = TQueryState::qsErrorLocked;
            if ((NoLockWaitOnMainThread && platform::isHostMainThread()) || ThreadFailsOnLock()) {
                log(message + QStringLiteral("| [") + Name + QStringLiteral("] SQL : ") + shown);
                return false;
            }
            if (retries <= 10) {
                ++retries;
                RetryWait(500);
                continue;
            }
            services.MemoDialog(message + QLatin1Char('\r') +
                                QStringLiteral("Please close all other connections.  Try ODBCQuery again?"));
            return false;
        case TDbErrorClass::UniqueID:
            query->Status = TQueryState::qsErrorUniqueID;
            return false;
        case TDbErrorClass::Application:
            query->Status = TQueryState::qsErrorSQL;
            services.Show(message, 0);
            log(message + QStringLiteral("| [") + Name + QStringLiteral("] SQL : ") + shown);
            return false;
        case TDbErrorClass::LogFull:
            if (flavour_.writesErrorFiles) {
                writeQueryError(*query, retries, message);
                QString q = message;
                q.replace(QLatin1Char('\''), QLatin1String("''"));
                services.Show(QStringLiteral("Transaction log full.\r"
                                             "1. Check hard disks on SQL Server do not of un-necessary data stored on them. \r"
                                             "2. Try shrinking database in Maintenance Tab. \r"
                                             "3. Try running 'exec sp_ShrinkDatabase' in Query Analyser.\r"
                                             "4. Try running 'exec sp_ShrinkLog' in Query Analyser.\r'") +
                                  q + QStringLiteral("'\r") + query->ShownLines().join(QLatin1Char('\n')),
                              0);
                return false;
            }
            [[fallthrough]];
        case TDbErrorClass::Connection:
        case TDbErrorClass::Other:
            if (flavour_.unknownIsSQLError) {
                query->Status = TQueryState::qsErrorSQL;
                services.Show(QStringLiteral("Error in SQL : ") + message + QStringLiteral("| [") + Name +
                                  QStringLiteral("] SQL : ") + shown,
                              0);
            } else {
                if (flavour_.writesErrorFiles)
                    writeQueryError(*query, retries, message);
                QString q = message;
                q.replace(QLatin1Char('\''), QLatin1String("''"));
                services.Show(QStringLiteral("Error in SQL.  Please see details in application log.\r'") + q +
                                  QStringLiteral("'\r") + query->ShownLines().join(QLatin1Char('\n')),
                              0);
            }
            log(message + QStringLiteral("| [") + Name + QStringLiteral("] SQL : ") + shown);
            return false;
        }
        return false;
    }
}

namespace {
// Logs a run that succeeded and sets its state.
void logRun(const QString& Name, TBASEQuery& query) {
    const bool logged = DbServices().LogWanted();
    if (query.IsSelectQuery()) {
        if (logged)
            log(QStringLiteral("[") + Name + QStringLiteral("] SQL:") + query.ShownText());
        query.Status = TQueryState::qsSuccessSelect;
    } else {
        if (logged)
            log(QStringLiteral("[") + Name + QStringLiteral("] SQL : ") + query.ShownText());
        query.Status = TQueryState::qsSuccessExecute;
    }
}
} // namespace

void TQtDatabaseDirector::attempt(TBASEQuery& query) {
    ConnectQuery(query);
    QSqlDatabase db = ThreadConnection();
    // A thread whose caller tries again by itself does not wait on a link
    // that has stopped answering any longer than on a login; a main thread
    // that may not wait, no longer than MainThreadAnswerMs.
    int boundMs = 0;
    if (ThreadFailsOnLock())
        boundMs = qMax(1, ConnectTimeoutSeconds) * 1000;
    else if (NoLockWaitOnMainThread && platform::isHostMainThread())
        boundMs = qMax(1, MainThreadAnswerMs);
    std::optional<TAnswerWatch> watch;
    if (boundMs > 0)
        watch.emplace(db, boundMs);
    try {
        attemptOn(query, db);
    } catch (const TDbException&) {
        if (!watch || !watch->Fired())
            throw;
        // What the shut connection said is not the cause.
        ClearThreadOutage();
        throw TDbException({TDbErrorClass::Connection,
                            boundMs % 1000 == 0
                                ? QStringLiteral("The back office did not answer within %1 s.").arg(boundMs / 1000)
                                : QStringLiteral("The back office did not answer within %1 ms.").arg(boundMs),
                            {}});
    }
}

void TQtDatabaseDirector::attemptOn(TBASEQuery& query, QSqlDatabase& db) {
    const TSqlDialect& dialect = Dialect();
    if (const TProcedureCall* call = query.Procedure()) {
        TProcContext context(db, dialect, *this);
        // The procedure leaves the statement savepoint as its work left it.
        query.AttachRows(RunProcedure(context, *call), &dialect);
    } else {
        const QString text = query.Text();
        if (text.contains(QLatin1Char(';')) && HoldsSeveralStatements(text))
            throw TDbException({TDbErrorClass::Other,
                                QStringLiteral("A text of several statements is refused: send each statement on its own."),
                                {}});
        std::shared_ptr<TStatementCache> statements = ThreadStatements();
        TColumnIndex columns;
        // PostgreSQL ends a transaction at its first failed statement, so a
        // write that waited too long for a lock could never be tried again
        // in it: inside a transaction the write runs under a savepoint, which
        // a failure rolls back to, and the transaction stays usable. The
        // write renews the savepoint in its own round trip (runGuardedWrite).
        const bool postgres = dialect.Backend() == TBackend::PostgreSQL;
        QString connection;
        bool guarded = false, control = false;
        if (postgres) {
            connection = db.connectionName();
            if (InTransactionOn(connection) && !LooksLikeRead(text)) {
                control = IsTransactionControl(text);
                guarded = !control;
            }
        }
        QString sent = text;
        // A caller's savepoint, its release or a rollback to it sets the
        // statement savepoint again after it in the same round trip, instead
        // of the next write setting it in one of its own.
        bool guardAfter = false;
        if (guarded) {
            renewStatementGuard(db, dialect, connection);
        } else if (control) {
            const QStringView t = QStringView(text).trimmed();
            const bool savepoint = t.startsWith(u"savepoint", Qt::CaseInsensitive);
            guardAfter = savepoint || t.startsWith(u"release", Qt::CaseInsensitive) ||
                         t.startsWith(u"rollback to ", Qt::CaseInsensitive);
            // A caller's savepoint: the statement savepoint never lies beneath it.
            if (savepoint)
                sent = StatementGuardBeforeOther(connection) + text;
            if (guardAfter)
                sent += QStringLiteral("\n; SAVEPOINT ") + kStatementSavepoint;
        }
        // A SQLite look-up with values, or one without run before, reads its
        // rows whole on the engine's own statement kept prepared
        // (sqliteread.h); a long result is the driver's.
        if (statements && !postgres && StartsWithSelect(text) &&
            (!query.Values().empty() || RepeatedPlainRead(text))) {
            // A read into a sink hands its rows over as they come.
            if (const TRowSink* sink = query.RowSink())
                if (RunSqliteRead(db, dialect, sent, query.Values(), *statements, *sink, columns)) {
                    query.AttachFedRows(&dialect, columns);
                    logRun(Name, query);
                    return;
                }
            TRows rows;
            if (RunSqliteRead(db, dialect, sent, query.Values(), *statements, rows, &columns, kSqliteReadRows)) {
                query.AttachReadRows(std::move(rows), &dialect, columns,
                                     [connection = db.connectionName(), d = &dialect, sent, values = query.Values(),
                                      home = std::weak_ptr<TStatementCache>(statements)](TRows& again) {
                                         QSqlDatabase conn = QSqlDatabase::database(connection, false);
                                         const std::shared_ptr<TStatementCache> cache = home.lock();
                                         if (!cache || !conn.isOpen())
                                             return false;
                                         try {
                                             return RunSqliteRead(conn, *d, sent, values, *cache, again);
                                         } catch (const TDbException&) {
                                             return false;
                                         }
                                     });
                logRun(Name, query);
                return;
            }
        }
        // Any other select on PostgreSQL is read as its rows come (pgread.h);
        // every statement the driver runs there reads its results whole, so
        // that the connection is idle after it.
        if (postgres && !guarded && StartsWithSelect(text))
            if (std::unique_ptr<TRowCursor> cursor = dialect.OpenRows(db, sent, query.Values())) {
                query.AttachCursor(std::move(cursor), &dialect);
                logRun(Name, query);
                return;
            }
        // A table lock without values goes as a guarded write does, the
        // savepoint renewal after it, so the write after it needs no renewal
        // of its own.
        const bool prepared =
            guarded && (PreparableWrite(text) ||
                        (query.Values().empty() && QStringView(text).trimmed().startsWith(u"lock ", Qt::CaseInsensitive)));
        std::unique_ptr<QSqlQuery> q;
        TWriteAnswer write;
        try {
            if (prepared) {
                TGuardedAnswer answer = runGuardedWrite(db, dialect, connection, text, query.Values(), &columns);
                if (answer.result) {
                    query.AttachCursor(std::move(answer.result), &dialect);
                    logRun(Name, query);
                    return;
                }
                q = std::move(answer.q);
            } else
                q = statements ? ExecCachedStatement(db, dialect, sent, query.Values(), *statements, &columns, postgres, &write)
                               : ExecStatement(db, dialect, sent, query.Values(), postgres);
        } catch (const TDbException&) {
            if (guarded) {
                try {
                    ExecStatement(db, dialect, StatementGuardRollback(connection), {});
                } catch (const TDbException&) {
                    // A lost connection has taken the transaction with it.
                    StatementGuardGone(connection);
                }
            } else if (control) {
                StatementGuardGone(connection);
            }
            throw;
        }
        if (guarded && !prepared)
            StatementGuardSpent(connection);
        else if (guardAfter)
            StatementGuardSet(connection);
        else if (control)
            // A release, rollback or commit ends the savepoints above its own.
            StatementGuardGone(connection);
        const bool rows = !write.ran && q->isSelect();
        const int affected = rows ? 0 : write.ran ? write.rowsAffected : q->numRowsAffected();
        if (write.ran)
            query.AttachWrite(std::move(q), &dialect, affected, write.insertID, std::move(statements), text);
        else if (statements && !query.Values().empty() && !prepared)
            query.AttachResult(std::move(q), &dialect, rows, affected, std::move(statements), text, &columns);
        else
            query.AttachResult(std::move(q), &dialect, rows, affected, nullptr, {}, prepared ? &columns : nullptr);
    }
    logRun(Name, query);
}


void TQtDatabaseDirector::writeQueryError(const TBASEQuery& query, int retries, const QString& message) {
    auto& append = DbServices().LogStringAndClose;
    const QString file = QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_QueryError.txt");
    QString sql;
    for (const QString& l : query.ShownLines())
        sql += l + QStringLiteral("\r\n");
    append(file, QStringLiteral("------------------\r\n"));
    append(file, QStringLiteral("COUNT:%1\r\n").arg(retries));
    append(file, displayStamp() + QStringLiteral("\r\n"));
    append(file, sql + QStringLiteral("\r\n"));
    append(file, message + QStringLiteral("\r\n"));
}

void TQtDatabaseDirector::writeBusyEntry(const TBASEQuery& query, const QString& message) {
    auto& append = DbServices().LogStringAndClose;
    const QString file = QStringLiteral("PQ_QueryOpen.txt");
    QString sql;
    for (const QString& l : query.ShownLines())
        sql += l + QStringLiteral("\r\n");
    append(file, QStringLiteral("------------------\r\n"));
    append(file, displayStamp() + QStringLiteral("\r\n"));
    append(file, sql + QStringLiteral("\r\n"));
    append(file, message + QStringLiteral("\r\n"));
}

std::unique_ptr<TBASEQuery> TQtDatabaseDirector::Run(const QString& sql, const TSqlValues& values, bool forceSelect) {
    auto q = CreateQuery();
    q->SetText(sql);
    for (const TSqlValue& v : values)
        q->Bind(v);
    q->ForceSelect = forceSelect;
    ConnectQuery(*q);
    ExecuteQuery(q.get());
    return q;
}

std::optional<std::vector<int>> TQtDatabaseDirector::RunWritesTogether(
    const std::vector<std::pair<QString, TSqlValues>>& writes, bool commit, bool& ended) {
    ended = false;
    if (writes.size() < (commit ? 1u : 2u) || Dialect().Backend() != TBackend::PostgreSQL || !SettingsError.isEmpty())
        return std::nullopt;
    // A failure here is met again one write at a time, where it is noted for
    // what it is; one that does not come again is no outage.
    const bool outageBefore = ThreadMetOutage();
    try {
        QSqlDatabase db = ThreadConnection();
        const QString connection = db.connectionName();
        bool together = InTransactionOn(connection);
        for (const auto& w : writes)
            together = together && !w.second.empty() && PreparableWrite(w.first) && !LooksLikeRead(w.first);
        if (together) {
            renewStatementGuard(db, Dialect(), connection);
            try {
                if (std::optional<std::vector<int>> done = RunPostgresGuardedWrites(db, Dialect(), writes, commit, ended)) {
                    if (DbServices().LogWanted())
                        for (const auto& w : writes)
                            log(QStringLiteral("[") + Name + QStringLiteral("] SQL : ") + w.first);
                    return done;
                }
            } catch (const TDbException&) {
                if (ended)
                    throw;
                // Back to the savepoint, the writes undone.
                try {
                    ExecStatement(db, Dialect(), StatementGuardRollback(connection), {});
                } catch (const TDbException&) {
                    // A lost connection has taken the transaction with it.
                    StatementGuardGone(connection);
                }
            }
        }
    } catch (const TDbException&) {
        if (ended)
            throw;
        // The connection could not be had: the first write on its own says so.
    }
    if (!outageBefore)
        ClearThreadOutage();
    return std::nullopt;
}

std::vector<int> TQtDatabaseDirector::RunWrites(const std::vector<std::pair<QString, TSqlValues>>& writes, int& refused) {
    refused = -1;
    bool ended = false;
    if (std::optional<std::vector<int>> done = RunWritesTogether(writes, false, ended))
        return *done;
    std::vector<int> affected;
    for (size_t i = 0; i < writes.size(); ++i) {
        auto q = Run(writes[i].first, writes[i].second);
        if (!q->IsSuccessful()) {
            refused = int(i);
            break;
        }
        affected.push_back(q->GetRowsAffected());
    }
    return affected;
}

QStringList TQtDatabaseDirector::TableNames() {
    QStringList names;
    try {
        QSqlDatabase db = ThreadConnection();
        for (const QString& t : db.tables(QSql::Tables))
            names << t.toLower();
    } catch (const TDbException& e) {
        log(e.error.message);
    }
    return names;
}

bool TQtDatabaseDirector::TablesExist(const QStringList& tables) {
    QStringList keys;
    for (const QString& t : tables) {
        if (!IsPlainIdentifier(t))
            return false;
        keys << PlainIdentifier(t).toLower();
    }
    const auto allFound = [&] {
        for (const QString& k : std::as_const(keys))
            if (!shared_->tablesFound.contains(k))
                return false;
        return true;
    };
    // Read before the listing: a change made while it runs makes the next
    // question list again.
    const quint64 changes = TableListChanges();
    {
        std::lock_guard<std::mutex> g(shared_->lock);
        if (shared_->tablesFoundChanges == changes && shared_->tablesFoundGeneration == shared_->generation && allFound())
            return true;
    }
    const QStringList names = TableNames();
    std::lock_guard<std::mutex> g(shared_->lock);
    if (shared_->tablesFoundChanges != changes || shared_->tablesFoundGeneration != shared_->generation) {
        shared_->tablesFound.clear();
        shared_->tablesFoundChanges = changes;
        shared_->tablesFoundGeneration = shared_->generation;
    }
    for (const QString& n : names)
        shared_->tablesFound.insert(n);
    return allFound();
}

bool TQtDatabaseDirector::TableExists(const QString& table) { return TablesExist(QStringList{table}); }

bool TQtDatabaseDirector::TableCreate(const QString& table) {
    if (!IsPlainIdentifier(table))
        return false;
    // Asked of the catalogue itself: another program may have dropped it.
    if (TableNames().contains(PlainIdentifier(table).toLower()))
        return true;
    return Run(QStringLiteral("create table %1 ( %2 )").arg(PlainIdentifier(table), Dialect().IDColumn()))
        ->IsSuccessful();
}

bool TQtDatabaseDirector::TableAddBooleanField(const QString& table, const QString& field) {
    return TableAddStringField(table, field, 1);
}

bool TQtDatabaseDirector::TableAddStringField(const QString& table, const QString& field, int width) {
    if (!IsPlainIdentifier(table) || !IsPlainIdentifier(field))
        return false;
    if (!TableNames().contains(PlainIdentifier(table).toLower()))
        return true;
    return Run(QStringLiteral("ALTER TABLE %1\nADD COLUMN %2 %3")
                   .arg(PlainIdentifier(table), PlainIdentifier(field), Dialect().ColumnType(TColumnKind::Text, width)))
        ->IsSuccessful();
}

bool TQtDatabaseDirector::StringTableCreate(const QString& table, int width) {
    TableCreate(table);
    return TableAddStringField(table, QStringLiteral("StringValue"), width);
}

bool TQtDatabaseDirector::StringTableAppend(const QString& table, const QString& value) {
    if (!TableExists(table))
        return false;
    return Run(QStringLiteral("INSERT INTO %1\n( StringValue ) VALUES (?)").arg(PlainIdentifier(table)), {SqlText(value)})
        ->IsSuccessful();
}

QString TQtDatabaseDirector::StringTableLastRecord(const QString& table) {
    if (!TableExists(table))
        return {};
    auto q = Run(QStringLiteral("SELECT StringValue FROM %1 ORDER BY ID").arg(PlainIdentifier(table)));
    if (!q->IsSuccessful() || q->IsEmpty())
        return {};
    q->Last();
    return q->FieldByName(QStringLiteral("StringValue")).AsString();
}

QStringList TQtDatabaseDirector::GetNamedFieldStrings(const QString& table, const QString& field) {
    QStringList out;
    if (!IsPlainIdentifier(field) || !TableExists(table))
        return out;
    auto q = Run(QStringLiteral(" select %1 from %2").arg(PlainIdentifier(field), PlainIdentifier(table)));
    if (!q->IsSuccessful())
        return out;
    for (; !q->GetEOF(); q->Next())
        out << q->Field(0).AsString();
    return out;
}

QStringList TQtDatabaseDirector::GetNumberedFieldStrings(const QString& table, int fieldNumber) {
    QStringList out;
    if (!TableExists(table))
        return out;
    auto q = Run(QStringLiteral(" select * from %1").arg(PlainIdentifier(table)));
    if (!q->IsSuccessful() || fieldNumber < 0 || fieldNumber >= q->FieldCount())
        return out;
    for (; !q->GetEOF(); q->Next())
        out << q->Field(fieldNumber).AsString();
    return out;
}

bool TQtDatabaseDirector::TableExport(const QString& table, TDatabaseDirector& destination) {
    QString src = Location, dst = destination.Location;
    src.replace(QLatin1Char(':'), QLatin1String("::"));
    dst.replace(QLatin1Char(':'), QLatin1String("::"));
    if (src == dst || dst.isEmpty() || !IsPlainIdentifier(table) || !TableExists(table))
        return false;
    auto* dest = dynamic_cast<TQtDatabaseDirector*>(&destination);
    if (!dest)
        return false;
    const QString name = PlainIdentifier(table);
    auto rows = Run(QStringLiteral(" select * from %1").arg(name));
    if (!rows->IsSuccessful())
        return false;
    QSqlRecord rec = ThreadConnection().record(name);
    const TSqlDialect& dd = dest->Dialect();
    QStringList cols, marks;
    for (int i = 0; i < rec.count(); ++i) {
        const QString col = rec.fieldName(i);
        if (col.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            cols.prepend(dd.IDColumn());
            continue;
        }
        TColumnKind kind = TColumnKind::Text;
        switch (rec.field(i).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong: kind = TColumnKind::BigInt; break;
        case QMetaType::Double: kind = TColumnKind::Float; break;
        case QMetaType::QDateTime: kind = TColumnKind::DateTime; break;
        case QMetaType::QByteArray: kind = TColumnKind::Blob; break;
        default: break;
        }
        cols << col + QLatin1Char(' ') + dd.ColumnType(kind, 0);
    }
    dest->Run(QStringLiteral(" drop table if exists %1").arg(name));
    if (!dest->Run(QStringLiteral("create table %1 ( %2 )").arg(name, cols.join(QStringLiteral(", "))))->IsSuccessful())
        return false;
    QStringList names;
    for (int i = 0; i < rows->FieldCount(); ++i) {
        names << rows->FieldName(i);
        marks << QStringLiteral("?");
    }
    const QString insert =
        QStringLiteral("insert into %1 ( %2 ) values ( %3 )").arg(name, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    for (; !rows->GetEOF(); rows->Next()) {
        TSqlValues values;
        for (int i = 0; i < rows->FieldCount(); ++i) {
            const QVariant v = rows->Field(i).Value();
            if (v.isNull()) values.push_back(SqlNull());
            else if (v.typeId() == QMetaType::QByteArray) values.push_back(SqlBlob(v.toByteArray()));
            else if (v.typeId() == QMetaType::Double) values.push_back(SqlFloat(v.toDouble()));
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) values.push_back(SqlInt(v.toLongLong()));
            else values.push_back(SqlText(rows->Field(i).AsString()));
        }
        if (!dest->Run(insert, values)->IsSuccessful())
            return false;
    }
    return true;
}

bool TQtDatabaseDirector::ExportDatabase(TDatabaseDirector& destination) {
    const TConnectionSpec from = Spec(), to = destination.Spec();
    if (from.backend != TBackend::SQLite || to.backend != TBackend::SQLite || from.database.isEmpty() ||
        to.database.isEmpty() || from.database == to.database)
        return false;
    QFile::remove(to.database);
    return QFile::copy(from.database, to.database);
}

bool TQtDatabaseDirector::DeleteDatabase() {
    const TConnectionSpec spec = Spec();
    if (spec.backend != TBackend::SQLite || spec.database.isEmpty())
        return false;
    Disconnect();
    DropThreadConnection();
    return QFile::remove(spec.database);
}

TADODatabaseDirector::TADODatabaseDirector(const QString& name)
    : TQtDatabaseDirector(name, {QStringLiteral("adoQuery"), true, false, false, true, true, false}) {}

TODBCDatabaseDirector::TODBCDatabaseDirector(const QString& name)
    : TQtDatabaseDirector(name, {QStringLiteral("ODBCQuery"), false, true, true, false, false, true}) {}

// ---------------------------------------------------------------------------

namespace {

// Bumped under a list's lock at every change to any director list (a
// director added, replaced or taken out, a list torn down). A thread keeps
// its last found director beside the number it was found under, and uses
// it again without the list's lock while the number still stands: no list
// changed since, so the director is still listed (and alive) there.
std::atomic<quint64> directorListGeneration{1};

struct TDirectorLookup {
    const TmgrDatabaseDirector* list = nullptr;
    quint64 generation = 0;
    QString name;
    TDatabaseDirector* director = nullptr;
};

TDirectorLookup& lastDirectorLookup() {
    thread_local TDirectorLookup lookup;
    return lookup;
}

void directorListChanged() { directorListGeneration.fetch_add(1, std::memory_order_acq_rel); }

} // namespace

TmgrDatabaseDirector::~TmgrDatabaseDirector() {
    std::vector<TDatabaseDirector*> items;
    {
        std::lock_guard<std::mutex> g(lock_);
        items.swap(items_);
        directorListChanged();
    }
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        delete *it;
}

int TmgrDatabaseDirector::Count() const {
    std::lock_guard<std::mutex> g(lock_);
    return int(items_.size());
}

TDatabaseDirector* TmgrDatabaseDirector::GetItem(int index) const {
    std::lock_guard<std::mutex> g(lock_);
    return index >= 0 && index < int(items_.size()) ? items_[size_t(index)] : nullptr;
}

void TmgrDatabaseDirector::SetItem(int index, TDatabaseDirector* director) {
    std::lock_guard<std::mutex> g(lock_);
    if (index >= 0 && index < int(items_.size())) {
        items_[size_t(index)] = director;
        directorListChanged();
    }
}

TDatabaseDirector* TmgrDatabaseDirector::AddObject(TDatabaseDirector* director) {
    std::lock_guard<std::mutex> g(lock_);
    items_.push_back(director);
    directorListChanged();
    return director;
}

bool TmgrDatabaseDirector::DeleteObject(TDatabaseDirector* director) {
    std::lock_guard<std::mutex> g(lock_);
    for (auto it = items_.begin(); it != items_.end(); ++it) {
        if (*it == director) {
            items_.erase(it);
            directorListChanged();
            break;
        }
    }
    return true;
}

TDatabaseDirector* TmgrDatabaseDirector::DatabaseDirector(const QString& name) const {
    // A thread asks for the same director again and again (its statements
    // all go through it): the last one found serves while no list changed.
    // Its name is compared again, so a director renamed since is looked up
    // afresh; a look-up that found none is not kept.
    TDirectorLookup& last = lastDirectorLookup();
    if (last.list == this && last.generation == directorListGeneration.load(std::memory_order_acquire) &&
        last.name == name && last.director->Name == name)
        return last.director;
    std::lock_guard<std::mutex> g(lock_);
    for (TDatabaseDirector* d : items_) {
        if (d && d->Name == name) {
            last.list = this;
            last.generation = directorListGeneration.load(std::memory_order_relaxed);
            last.name = name;
            last.director = d;
            return d;
        }
    }
    return nullptr;
}

bool TmgrDatabaseDirector::DisconnectAll() {
    for (int i = 0; i < Count(); ++i)
        if (TDatabaseDirector* d = GetItem(i))
            d->Disconnect();
    return true;
}

TDatasourceDirector::TDatasourceDirector() = default;

TDatasourceDirector::~TDatasourceDirector() { Directors.DisconnectAll(); }

bool TDatasourceDirector::DeleteDatabaseDirector(const QString& name) {
    TDatabaseDirector* d = Directors.DatabaseDirector(name);
    if (!d)
        return false;
    Directors.DeleteObject(d);
    return true;
}

} // namespace framework::db
