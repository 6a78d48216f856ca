#include "framework/db/procedures.h"

#include <atomic>
#include <map>
#include <shared_mutex>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVarLengthArray>
#include <sqlite3.h>

#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "framework/db/sqliteread.h"
#include "framework/db/statementguard.h"
#include "framework/db/tablechanges.h"
#include "platform/files.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"

namespace framework::db {

namespace {
// How a body runs: in a transaction of its own (a savepoint inside a
// caller's), as it stands (the maintenance bodies, which the engines run
// only outside a transaction), or as a read (one select, no transaction
// of its own; a savepoint inside a caller's transaction on PostgreSQL), or
// as a write (one statement, no transaction or savepoint of its own; under
// the statement savepoint inside a caller's transaction on PostgreSQL).
enum class TRunStyle { Transaction, Bare, Read, Write };
struct Entry {
    TProcBody body;
    TRunStyle style = TRunStyle::Transaction;
};

std::shared_mutex& registryLock() {
    static std::shared_mutex m;
    return m;
}
std::map<QString, Entry>& registry() {
    static std::map<QString, Entry> r;
    return r;
}

void registerEntry(const QString& name, TProcBody body, TRunStyle style) {
    std::unique_lock g(registryLock());
    registry()[name.toLower()] = {std::move(body), style};
}

// Connections of this thread inside a TDbTransaction.
QSet<QString>& openTransactions() {
    thread_local QSet<QString> names;
    return names;
}

// How many TDbTransactions are open on each connection of this thread (the
// outermost and its savepoints).
QHash<QString, int>& transactionDepth() {
    thread_local QHash<QString, int> depth;
    return depth;
}

// The statement savepoint of each connection of this thread inside a
// transaction: there and fresh (no write since it was set) or spent.
QHash<QString, bool>& statementGuards() {
    thread_local QHash<QString, bool> fresh;
    return fresh;
}

[[noreturn]] void fail(const QString& message) {
    throw TDbException({TDbErrorClass::Application, message, {}});
}

QString identifierArg(const TSqlValues& args, size_t i, const char* what) {
    const QString name = i < args.size() ? args[i].value.toString().trimmed() : QString();
    if (!IsPlainIdentifier(name))
        fail(QStringLiteral("Invalid %1 name : %2").arg(QLatin1String(what), name));
    return PlainIdentifier(name);
}

qint64 intArg(const TSqlValues& args, size_t i) { return i < args.size() ? args[i].value.toLongLong() : 0; }
QString textArg(const TSqlValues& args, size_t i) { return i < args.size() ? args[i].value.toString() : QString(); }

// A condition of the form "[where] column = value [and column = value …]",
// values integers or quoted texts, made into a bound condition. Anything
// else is refused: the text never reaches a statement as it stands.
bool boundCondition(const QString& text, QString& sql, TSqlValues& values) {
    static const QRegularExpression term(
        QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*=\\s*(-?\\d+|'(?:[^']|'')*')\\s*"));
    static const QRegularExpression andWord(QStringLiteral("^and\\b"), QRegularExpression::CaseInsensitiveOption);
    QString rest = text.trimmed();
    if (rest.startsWith(QLatin1String("where "), Qt::CaseInsensitive))
        rest = rest.mid(6);
    QStringList parts;
    while (!rest.trimmed().isEmpty()) {
        const QRegularExpressionMatch m = term.match(rest);
        if (!m.hasMatch())
            return false;
        parts << m.captured(1) + QStringLiteral(" = ?");
        const QString v = m.captured(2);
        if (v.startsWith(QLatin1Char('\''))) {
            QString inner = v.mid(1, v.size() - 2);
            inner.replace(QLatin1String("''"), QLatin1String("'"));
            values.push_back(SqlText(inner));
        } else {
            values.push_back(SqlInt(v.toLongLong()));
        }
        rest = rest.mid(m.capturedEnd()).trimmed();
        if (rest.isEmpty())
            break;
        const QRegularExpressionMatch a = andWord.match(rest);
        if (!a.hasMatch())
            return false;
        rest = rest.mid(a.capturedEnd());
    }
    if (parts.isEmpty())
        return false;
    sql = parts.join(QStringLiteral(" and "));
    return true;
}

// The lowest value of a column in [low, high] no row holds, or null.
QVariant lowestUnused(TProcContext& c, const QString& table, const QString& column, qint64 low, qint64 high,
                      const QString& condition, const TSqlValues& conditionValues) {
    const QString cond = condition.isEmpty() ? QString() : QStringLiteral(" and ") + condition;
    const QString sql = QStringLiteral(
                            "select min(c) from ( select ? as c union all "
                            "select %2 + 1 from %1 where %2 >= ? and %2 < ?%3 ) x "
                            "where c <= ? and not exists ( select 1 from %1 where %2 = x.c%3 )")
                            .arg(table, column, cond);
    TSqlValues v{SqlInt(low), SqlInt(low), SqlInt(high)};
    v.insert(v.end(), conditionValues.begin(), conditionValues.end());
    v.push_back(SqlInt(high));
    v.insert(v.end(), conditionValues.begin(), conditionValues.end());
    return c.Scalar(sql, v);
}
} // namespace

namespace {
std::atomic<quint64> tableListChanges{0};

// A definition, or a rollback (which may take back one made in its transaction).
bool mayChangeTableList(const QString& sql) {
    const QStringView t = QStringView(sql).trimmed();
    for (QStringView word : {u"create", u"alter", u"drop", u"rollback"})
        if (t.startsWith(word, Qt::CaseInsensitive))
            return true;
    return false;
}

// Counts the statement once it has run (or failed): a director that lists
// the tables from then on sees what it did.
struct TableListWatch {
    bool changes;
    explicit TableListWatch(const QString& sql, bool bound) : changes(!bound && mayChangeTableList(sql)) {}
    ~TableListWatch() {
        if (changes)
            tableListChanges.fetch_add(1, std::memory_order_acq_rel);
    }
};
} // namespace

quint64 TableListChanges() { return tableListChanges.load(std::memory_order_acquire); }

std::unique_ptr<QSqlQuery> ExecStatement(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                         const TSqlValues& values, bool wholeResult) {
    const TableListWatch watch(sql, !values.empty());
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(!wholeResult);
    q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    bool ok;
    if (values.empty()) {
        ok = q->exec(sql);
    } else {
        ok = q->prepare(sql);
        if (ok) {
            for (const TSqlValue& v : values) {
                if (v.form == TArgForm::Null)
                    q->addBindValue(QVariant(QMetaType::fromType<QString>()));
                else
                    q->addBindValue(BindValue(dialect, v));
            }
            ok = q->exec();
        }
    }
    if (!ok)
        throw TDbException(dialect.Classify(q->lastError()));
    return q;
}

namespace {
void bindAll(QSqlQuery& q, const TSqlDialect& dialect, const TSqlValues& values) {
    int i = 0;
    for (const TSqlValue& v : values)
        q.bindValue(i++, v.form == TArgForm::Null ? QVariant(QMetaType::fromType<QString>()) : BindValue(dialect, v));
}

// Runs a prepared SQLite statement that answers no rows on the engine's own
// statement: each value as the dialect binds it, placed by position the way
// the driver places it (texts and blobs unconverted, integers and floats as
// numbers, null texts as NULL). False, with nothing run, when the statement
// is not such a one or holds a value of another kind; the driver runs it then.
bool runSqliteWrite(QSqlQuery& q, const TSqlDialect& dialect, const TSqlValues& values, TWriteAnswer& answer) {
    if (dialect.Backend() != TBackend::SQLite)
        return false;
    sqlite3_stmt* s = SqliteStatement(q);
    if (!s || sqlite3_column_count(s) != 0 || sqlite3_bind_parameter_count(s) != int(values.size()))
        return false;
    QVarLengthArray<QVariant, 16> bound;
    if (!BindSqliteValues(s, dialect, values, bound))
        return false;
    sqlite3* db = sqlite3_db_handle(s);
    const int stepped = sqlite3_step(s);
    if (stepped == SQLITE_DONE || stepped == SQLITE_ROW) {
        answer.ran = true;
        answer.rowsAffected = sqlite3_changes(db);
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        answer.insertID = id ? QVariant(qint64(id)) : QVariant();
        sqlite3_reset(s);
        // The texts bound in place are this call's: none outlives it.
        sqlite3_clear_bindings(s);
        return true;
    }
    // As the driver reports a failed step: the reset's code, the engine's message.
    const int code = sqlite3_reset(s);
    const QString message = QString(reinterpret_cast<const QChar*>(sqlite3_errmsg16(db)));
    sqlite3_clear_bindings(s);
    throw TDbException(dialect.Classify(
        QSqlError(QStringLiteral("Unable to fetch row"), message, QSqlError::ConnectionError, QString::number(code))));
}

bool changesTables(const QString& sql) {
    const QStringView t = QStringView(sql).trimmed();
    return t.startsWith(QLatin1String("create"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("alter"), Qt::CaseInsensitive) ||
           t.startsWith(QLatin1String("drop"), Qt::CaseInsensitive);
}
} // namespace

TStatementCache::Idles::value_type* TStatementCache::entry(const QString& text) {
    if (last_ && lastText_.constData() == text.constData() && lastText_.size() == text.size())
        return last_;
    auto it = idle_.find(text);
    if (it == idle_.end())
        return nullptr;
    last_ = &*it;
    lastText_ = text;
    return last_;
}

std::unique_ptr<QSqlQuery> TStatementCache::Take(const QString& text, TColumnIndex* columns) {
    std::lock_guard<std::mutex> g(lock_);
    Idles::value_type* e = entry(text);
    if (!e || e->second.empty())
        return nullptr;
    Idle idle = std::move(e->second.back());
    e->second.pop_back();
    --count_;
    if (columns)
        *columns = std::move(idle.columns);
    return std::move(idle.statement);
}

void TStatementCache::Return(const QString& text, std::unique_ptr<QSqlQuery> statement, TColumnIndex columns) {
    std::vector<Idle> dropped;
    std::lock_guard<std::mutex> g(lock_);
    if (closed_) {
        statement.reset(); // its connection is gone or going
        return;
    }
    if (count_ >= kLimit) {
        for (auto& [key, list] : idle_)
            for (auto& idle : list)
                dropped.push_back(std::move(idle));
        idle_.clear();
        last_ = nullptr;
        count_ = 0;
    }
    Idles::value_type* e = entry(text);
    if (!e) {
        e = &*idle_.try_emplace(text).first;
        last_ = e;
        lastText_ = text;
    }
    e->second.push_back(Idle{std::move(statement), std::move(columns)});
    ++count_;
}

void TStatementCache::Forget() {
    std::lock_guard<std::mutex> g(lock_);
    idle_.clear();
    last_ = nullptr;
    count_ = 0;
}

void TStatementCache::Close() {
    std::lock_guard<std::mutex> g(lock_);
    closed_ = true;
    idle_.clear();
    last_ = nullptr;
    count_ = 0;
}

size_t TStatementCache::IdleCount() const {
    std::lock_guard<std::mutex> g(lock_);
    return count_;
}

std::unique_ptr<QSqlQuery> ExecCachedStatement(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                               const TSqlValues& values, TStatementCache& cache,
                                               TColumnIndex* columns, bool wholeResult, TWriteAnswer* write) {
    if (values.empty()) {
        if (changesTables(sql))
            cache.Forget();
        return ExecStatement(db, dialect, sql, values, wholeResult);
    }
    if (columns)
        *columns = TColumnIndex();
    if (std::unique_ptr<QSqlQuery> q = cache.Take(sql, columns)) {
        if (write && runSqliteWrite(*q, dialect, values, *write))
            return q;
        q->setForwardOnly(!wholeResult);
        bindAll(*q, dialect, values);
        if (q->exec())
            return q;
        if (columns)
            *columns = TColumnIndex();
        // A plan prepared before its table changed is prepared again; any
        // other failure is the statement's own.
        const QSqlError error = q->lastError();
        if (!error.databaseText().contains(QLatin1String("cached plan"), Qt::CaseInsensitive))
            throw TDbException(dialect.Classify(error));
    }
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(!wholeResult);
    q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    bool ok = q->prepare(sql);
    if (ok) {
        if (write && runSqliteWrite(*q, dialect, values, *write))
            return q;
        bindAll(*q, dialect, values);
        ok = q->exec();
    }
    if (!ok)
        throw TDbException(dialect.Classify(q->lastError()));
    return q;
}

namespace {
// A procedure's statement through its connection's cache of prepared
// statements, given back once its result is read (on PostgreSQL that saves
// the PREPARE and DEALLOCATE round trips of every statement a procedure
// runs line by line).
struct TProcStatement {
    std::shared_ptr<TStatementCache> cache;
    QString text;
    std::unique_ptr<QSqlQuery> q;
    TWriteAnswer write;
    TProcStatement(QSqlDatabase& db, const TSqlDialect& dialect, TQtDatabaseDirector& director, const QString& sql,
                   const TSqlValues& values, bool answersRows) {
        if (!values.empty())
            cache = director.ThreadStatements();
        if (cache) {
            text = sql;
            q = ExecCachedStatement(db, dialect, sql, values, *cache, nullptr, false, answersRows ? nullptr : &write);
        } else {
            q = ExecStatement(db, dialect, sql, values);
        }
    }
    ~TProcStatement() {
        if (!cache || !q)
            return;
        q->finish();
        cache->Return(text, std::move(q), TColumnIndex());
    }
    int rowsAffected() const { return write.ran ? write.rowsAffected : q->numRowsAffected(); }
};
} // namespace

TRows TProcContext::Select(const QString& sql, const TSqlValues& values) {
    if (!values.empty() && dialect_.Backend() == TBackend::SQLite) {
        TRows rows;
        if (std::shared_ptr<TStatementCache> cache = director_.ThreadStatements();
            cache && RunSqliteRead(db_, dialect_, sql, values, *cache, rows))
            return rows;
    }
    // PostgreSQL: read as the rows come (pgread.h).
    if (std::unique_ptr<TRowCursor> cursor = dialect_.OpenRows(db_, sql, values)) {
        TRows rows;
        if (!cursor->HasRows())
            return rows;
        rows.columns = cursor->Columns().names;
        const int n = int(rows.columns.size());
        while (cursor->Next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = cursor->Value(i);
            rows.rows.push_back(std::move(row));
        }
        return rows;
    }
    TProcStatement s(db_, dialect_, director_, sql, values, true);
    QSqlQuery* q = s.q.get();
    TRows rows;
    const QSqlRecord rec = q->record();
    for (int i = 0; i < rec.count(); ++i)
        rows.columns << rec.fieldName(i);
    while (q->next()) {
        QVector<QVariant> row(rec.count());
        for (int i = 0; i < rec.count(); ++i)
            row[i] = q->value(i);
        rows.rows.push_back(std::move(row));
    }
    return rows;
}

namespace {
// The context whose body runs as one guarded write on this thread (a write
// procedure inside a caller's transaction on PostgreSQL).
thread_local const TProcContext* guardedWriteContext = nullptr;
} // namespace

int TProcContext::Exec(const QString& sql, const TSqlValues& values) {
    if (guardedWriteContext == this) {
        if (const std::optional<int> rows = RunGuardedWrite(db_, dialect_, db_.connectionName(), sql, values))
            return *rows;
        // Not a write of rows: it runs past the savepoint and spends it.
        StatementGuardSpent(db_.connectionName());
    }
    TProcStatement s(db_, dialect_, director_, sql, values, false);
    return s.rowsAffected();
}

QVariant TProcContext::Scalar(const QString& sql, const TSqlValues& values) {
    if (std::unique_ptr<TRowCursor> cursor = dialect_.OpenRows(db_, sql, values))
        return cursor->HasRows() && cursor->Next() ? cursor->Value(0) : QVariant();
    TProcStatement s(db_, dialect_, director_, sql, values, true);
    return s.q->next() ? s.q->value(0) : QVariant();
}

void TProcContext::Fail(const QString& message) { fail(message); }

void RegisterProcedure(const QString& name, TProcBody body) { registerEntry(name, std::move(body), TRunStyle::Transaction); }

void RegisterReadProcedure(const QString& name, TProcBody body) { registerEntry(name, std::move(body), TRunStyle::Read); }

void RegisterWriteProcedure(const QString& name, TProcBody body) { registerEntry(name, std::move(body), TRunStyle::Write); }

bool ProcedureProvided(const QString& name) {
    std::shared_lock g(registryLock());
    return registry().count(name.toLower()) > 0;
}

TRows RunProcedure(TProcContext& context, const TProcedureCall& call) {
    Entry entry;
    {
        std::shared_lock g(registryLock());
        auto it = registry().find(call.name.toLower());
        if (it == registry().end())
            fail(QStringLiteral("procedure %1 is not provided").arg(call.name));
        entry = it->second;
    }
    const QString connection = context.Db().connectionName();
    const bool postgres = context.Dialect().Backend() == TBackend::PostgreSQL;
    if (entry.style == TRunStyle::Bare) {
        TRows rows = entry.body(context, call.args);
        // What its statements wrote lies above the statement savepoint.
        if (postgres)
            StatementGuardSpent(connection);
        return rows;
    }
    // Inside a caller's transaction the body is a savepoint of it.
    const bool nested = openTransactions().contains(connection);
    if (entry.style == TRunStyle::Write) {
        // One statement is whole by itself; on PostgreSQL inside a
        // transaction it runs under the statement savepoint and leaves it fresh.
        if (!nested || !postgres)
            return entry.body(context, call.args);
        struct Guarded {
            const TProcContext* before;
            explicit Guarded(const TProcContext* c) : before(guardedWriteContext) { guardedWriteContext = c; }
            ~Guarded() { guardedWriteContext = before; }
        } guarded(&context);
        return entry.body(context, call.args);
    }
    // A read's one select is whole by itself, and on the caller's connection
    // it sees what the caller's transaction wrote. Only PostgreSQL needs the
    // savepoint there: a failed select would end the caller's transaction.
    if (entry.style == TRunStyle::Read && (!nested || !postgres))
        return entry.body(context, call.args);
    context.Exec(nested ? StatementGuardBeforeOther(connection) + QStringLiteral("SAVEPOINT corvix_proc")
                        : context.Dialect().BeginStatement());
    try {
        TRows rows = entry.body(context, call.args);
        // A statement savepoint the body's statements set went with it; on
        // PostgreSQL the next one is set with the release, so the next write
        // finds it fresh without a round trip of its own.
        StatementGuardGone(connection);
        if (nested && postgres) {
            context.Exec(QStringLiteral("RELEASE SAVEPOINT corvix_proc; SAVEPOINT ") + kStatementSavepoint);
            StatementGuardSet(connection);
        } else {
            context.Exec(nested ? QStringLiteral("RELEASE SAVEPOINT corvix_proc") : QStringLiteral("COMMIT"));
        }
        return rows;
    } catch (...) {
        StatementGuardGone(connection);
        try {
            context.Exec(nested ? QStringLiteral("ROLLBACK TO SAVEPOINT corvix_proc") : QStringLiteral("ROLLBACK"));
        } catch (const TDbException&) {
            // The connection that failed has taken the transaction with it.
        }
        throw;
    }
}

bool InTransaction(TQtDatabaseDirector& director) {
    return openTransactions().contains(director.ThreadConnection().connectionName());
}

bool InTransactionOn(const QString& connection) { return openTransactions().contains(connection); }

QString StatementGuardBefore(const QString& connection) {
    QHash<QString, bool>& guards = statementGuards();
    auto it = guards.find(connection);
    if (it == guards.end()) {
        guards.insert(connection, true);
        return QStringLiteral("SAVEPOINT ") + kStatementSavepoint;
    }
    if (*it)
        return {};
    *it = true;
    return QStringLiteral("RELEASE SAVEPOINT ") + kStatementSavepoint + QStringLiteral("; SAVEPOINT ") +
           kStatementSavepoint;
}

bool StatementGuardFresh(const QString& connection) {
    const QHash<QString, bool>& guards = statementGuards();
    const auto it = guards.constFind(connection);
    return it != guards.constEnd() && *it;
}

void StatementGuardSpent(const QString& connection) {
    QHash<QString, bool>& guards = statementGuards();
    if (auto it = guards.find(connection); it != guards.end())
        *it = false;
}

QString StatementGuardRollback(const QString& connection) {
    statementGuards().insert(connection, true);
    return QStringLiteral("ROLLBACK TO SAVEPOINT ") + kStatementSavepoint;
}

void StatementGuardGone(const QString& connection) { statementGuards().remove(connection); }

QString StatementGuardBeforeOther(const QString& connection) {
    if (!statementGuards().remove(connection))
        return {};
    return QStringLiteral("RELEASE SAVEPOINT ") + kStatementSavepoint + QStringLiteral("; ");
}

void StatementGuardSet(const QString& connection) { statementGuards().insert(connection, true); }

namespace {
// A transaction's own statement (its begin, savepoint, release or commit).
// On SQLite the same few texts run at every transaction: each is kept
// prepared on the thread's connection instead of being parsed again. Other
// engines run it as its text, which on PostgreSQL may hold two statements.
void runTransactionStatement(TQtDatabaseDirector& director, QSqlDatabase& db, const QString& sql) {
    const TSqlDialect& dialect = director.Dialect();
    const std::shared_ptr<TStatementCache> cache = dialect.Backend() == TBackend::SQLite ? director.ThreadStatements() : nullptr;
    if (!cache) {
        ExecStatement(db, dialect, sql, {});
        return;
    }
    std::unique_ptr<QSqlQuery> q = cache->Take(sql);
    if (!q) {
        q = std::make_unique<QSqlQuery>(db);
        if (!q->prepare(sql))
            throw TDbException(dialect.Classify(q->lastError()));
    }
    if (!q->exec())
        throw TDbException(dialect.Classify(q->lastError()));
    cache->Return(sql, std::move(q), {});
}

// A begin that finds another connection writing waits for it as a statement
// does: the engine's own wait, then up to eleven more of the director's
// waits, none on a main thread that may not wait (nor on a thread that
// fails on a lock). Nothing has run yet, so
// trying it again loses nothing.
void runBegin(TQtDatabaseDirector& director, QSqlDatabase& db, const QString& sql) {
    for (int retries = 0;; ++retries) {
        try {
            runTransactionStatement(director, db, sql);
            return;
        } catch (const TDbException& e) {
            if (e.error.kind != TDbErrorClass::Locked || retries > 10 ||
                (director.NoLockWaitOnMainThread && platform::isHostMainThread()) || ThreadFailsOnLock())
                throw;
        }
        director.RetryWait(500);
    }
}
} // namespace

TDbTransaction::TDbTransaction(TQtDatabaseDirector& director) : director_(director) {
    QSqlDatabase db = director_.ThreadConnection();
    connection_ = db.connectionName();
    int& depth = transactionDepth()[connection_];
    const TSqlDialect& dialect = director_.Dialect();
    // On PostgreSQL the first statement savepoint goes with the BEGIN (or
    // the nested savepoint), saving a round trip before the first write.
    const bool guarded = dialect.Backend() == TBackend::PostgreSQL;
    const QString guard = guarded ? QStringLiteral("; SAVEPOINT ") + kStatementSavepoint : QString();
    if (openTransactions().contains(connection_)) {
        savepoint_ = QStringLiteral("corvix_tx%1").arg(depth + 1);
        const QString before = StatementGuardBeforeOther(connection_);
        runTransactionStatement(director_, db, before + QStringLiteral("SAVEPOINT ") + savepoint_ + guard);
    } else {
        StatementGuardGone(connection_);
        runBegin(director_, db, dialect.BeginStatement() + guard);
        openTransactions().insert(connection_);
    }
    if (guarded)
        StatementGuardSet(connection_);
    ++depth;
    open_ = true;
}

void TDbTransaction::close() {
    open_ = false;
    // Its end (commit, release or rollback) takes the statement savepoint with it.
    StatementGuardGone(connection_);
    int& depth = transactionDepth()[connection_];
    if (depth > 0)
        --depth;
    if (savepoint_.isEmpty()) {
        openTransactions().remove(connection_);
        transactionDepth().remove(connection_);
    }
}

TDbTransaction::~TDbTransaction() {
    if (!open_)
        return;
    close();
    try {
        QSqlDatabase db = director_.ThreadConnection();
        if (savepoint_.isEmpty()) {
            ExecStatement(db, director_.Dialect(), QStringLiteral("ROLLBACK"), {});
        } else {
            ExecStatement(db, director_.Dialect(), QStringLiteral("ROLLBACK TO SAVEPOINT ") + savepoint_, {});
            ExecStatement(db, director_.Dialect(), QStringLiteral("RELEASE SAVEPOINT ") + savepoint_, {});
        }
    } catch (const TDbException&) {
        // A lost connection has ended the transaction already.
    }
}

void TDbTransaction::Commit() {
    QSqlDatabase db = director_.ThreadConnection();
    runTransactionStatement(director_, db,
                            savepoint_.isEmpty() ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT ") + savepoint_);
    close();
}

std::vector<int> TDbTransaction::CommitAfter(const std::vector<std::pair<QString, TSqlValues>>& writes, int& refused) {
    refused = -1;
    if (savepoint_.isEmpty()) {
        bool ended = false;
        try {
            if (std::optional<std::vector<int>> done = director_.RunWritesTogether(writes, true, ended)) {
                close();
                return *done;
            }
        } catch (const TDbException&) {
            // The commit refused: the transaction is over.
            close();
            throw;
        }
    }
    std::vector<int> done = director_.RunWrites(writes, refused);
    if (refused < 0)
        Commit();
    return done;
}

TRows SingleValue(const QString& column, const QVariant& value) {
    TRows r;
    r.columns << column;
    r.rows.push_back({value});
    return r;
}

TProcedureCall PlainCall(const QString& name, const QString& prefix, TSqlValues args, const QString& separator,
                         const QString& end) {
    QStringList parts;
    for (const TSqlValue& v : args)
        parts << RenderValue(v);
    TProcedureCall call;
    call.name = name;
    call.text = prefix + parts.join(separator) + end;
    call.args = std::move(args);
    return call;
}

TProcedureCall TemplateCall(const QString& name, const QString& templ, TSqlValues args) {
    QString text;
    text.reserve(templ.size() + 32);
    for (qsizetype i = 0; i < templ.size(); ++i) {
        if (templ[i] == QLatin1Char('{')) {
            const qsizetype close = templ.indexOf(QLatin1Char('}'), i);
            bool ok = false;
            const int n = close > i ? templ.mid(i + 1, close - i - 1).toInt(&ok) : -1;
            if (ok && n >= 0 && size_t(n) < args.size()) {
                text += RenderValue(args[size_t(n)]);
                i = close;
                continue;
            }
        }
        text += templ[i];
    }
    TProcedureCall call;
    call.name = name;
    call.text = text;
    call.args = std::move(args);
    return call;
}

void RegisterFrameworkProcedures() {
    // declare @unusedID integer; execute @unusedID = spGetTableUnusedID table , low , high
    RegisterProcedure(QStringLiteral("spGetTableUnusedID"), [](TProcContext& c, const TSqlValues& a) {
        const QString table = identifierArg(a, 0, "table");
        return SingleValue(QStringLiteral("UnusedID"),
                           lowestUnused(c, table, QStringLiteral("ID"), intArg(a, 1), intArg(a, 2), {}, {}));
    });
    // … spGetTableUnusedInteger table , field , low , high , 'condition'
    RegisterProcedure(QStringLiteral("spGetTableUnusedInteger"), [](TProcContext& c, const TSqlValues& a) {
        const QString table = identifierArg(a, 0, "table");
        const QString field = identifierArg(a, 1, "field");
        QString cond;
        TSqlValues condValues;
        const QString condition = textArg(a, 4);
        if (!condition.trimmed().isEmpty() && !boundCondition(condition, cond, condValues))
            c.Fail(QStringLiteral("Invalid condition : ") + condition);
        return SingleValue(QStringLiteral("UnusedID"),
                           lowestUnused(c, table, field, intArg(a, 2), intArg(a, 3), cond, condValues));
    });
    // declare @newID integer; execute @newID = spGenUniqueTableID table; select @newID as value;
    RegisterProcedure(QStringLiteral("spGenUniqueTableID"), [](TProcContext& c, const TSqlValues& a) {
        const QString table = identifierArg(a, 0, "table");
        const QString lock = c.Dialect().LockTable(table);
        if (!lock.isEmpty())
            c.Exec(lock);
        const QVariant v = c.Scalar(QStringLiteral("select COALESCE(max(ID), 0) + 1 from %1").arg(table));
        return SingleValue(QStringLiteral("value"), v);
    });
    // execute sp_tblTableStates_Update table
    RegisterProcedure(QStringLiteral("sp_tblTableStates_Update"), [](TProcContext& c, const TSqlValues& a) {
        const QString table = identifierArg(a, 0, "table");
        const QString update =
            QStringLiteral("update tblTABLESTATES set LastUpdate = %1 where TableName = ?").arg(c.Dialect().ServerTime());
        if (c.Exec(update, {SqlText(table)}) == 0) {
            c.Exec(QStringLiteral("insert into tblTABLESTATES ( TableName, KeyValue ) values ( ?, 1 )") +
                       c.Dialect().InsertIgnore(QStringLiteral("TableName")),
                   {SqlText(table)});
            c.Exec(update, {SqlText(table)});
        }
        return TRows{};
    });
    RegisterProcedure(QStringLiteral("main_ReindexDatabase"), [](TProcContext& c, const TSqlValues&) {
        QStringList tables;
        for (const QString& t : c.Db().tables(QSql::Tables))
            if (IsPlainIdentifier(t))
                tables << t;
        for (const QString& s : c.Dialect().ReindexStatements(tables))
            c.Exec(s);
        return TRows{};
    });
    // Both run outside a transaction: the engines compact only there.
    registerEntry(QStringLiteral("sp_ShrinkDatabase"), [](TProcContext& c, const TSqlValues&) {
        c.Exec(c.Dialect().ShrinkDatabaseStatement());
        return TRows{};
    }, TRunStyle::Bare);
    registerEntry(QStringLiteral("sp_ShrinkLog"), [](TProcContext& c, const TSqlValues&) {
        const QString s = c.Dialect().ShrinkLogStatement();
        if (!s.isEmpty())
            c.Exec(s);
        return TRows{};
    }, TRunStyle::Bare);
    // sp_textcopy @srvname, @login, @password, @dbname, @tbname, @colname,
    // @filename, @whereclause, @direction: copies one text or picture column
    // between a row and a file of this machine, on this connection.
    RegisterProcedure(QStringLiteral("sp_textcopy"), [](TProcContext& c, const TSqlValues& a) {
        const QString table = identifierArg(a, 4, "table");
        const QString column = identifierArg(a, 5, "column");
        QString path = textArg(a, 6);
        if (!path.startsWith(QLatin1Char('/')))
            path = platform::programPath(path);
        QString cond;
        TSqlValues condValues;
        if (!boundCondition(textArg(a, 7), cond, condValues))
            c.Fail(QStringLiteral("Invalid where clause : ") + textArg(a, 7));
        const QString direction = textArg(a, 8).trimmed().toUpper();
        if (direction == QLatin1String("I")) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                c.Fail(QStringLiteral("Cannot read file : ") + path);
            TSqlValues values{SqlBlob(f.readAll())};
            values.insert(values.end(), condValues.begin(), condValues.end());
            if (c.Exec(QStringLiteral("update %1 set %2 = ? where %3").arg(table, column, cond), values) == 0)
                c.Fail(QStringLiteral("No row matches : ") + textArg(a, 7));
        } else if (direction == QLatin1String("O")) {
            const TRows rows = c.Select(QStringLiteral("select %2 from %1 where %3").arg(table, column, cond), condValues);
            if (rows.rows.isEmpty())
                c.Fail(QStringLiteral("No row matches : ") + textArg(a, 7));
            const QVariant v = rows.rows.first().value(0);
            const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
            if (!platform::replaceFileAtomic(path, bytes))
                c.Fail(QStringLiteral("Cannot write file : ") + path);
        } else {
            c.Fail(QStringLiteral("Invalid direction : ") + textArg(a, 8));
        }
        return TRows{};
    });
}

} // namespace framework::db
