/*
 * Puts what differs between SQLite and PostgreSQL behind one interface: connection settings, SQL
 * fragments, column types, the binding and reading of values, and the meaning of an engine's
 * error. A caller takes the dialect from DialectOf, uses Configure before the connection opens and
 * AfterOpen once it is open, then builds its statements from the fragments. An empty fragment
 * means the engine has nothing to run for that purpose. A setting that fails is classified and
 * thrown as TDbException. The free functions near the end judge names and SQL text without a
 * connection.
 */
#include "framework/db/dialect.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

#include "framework/db/insertrows.h"
#include "framework/db/pgread.h"
#include "framework/db/schema.h"

namespace framework::db {

namespace {

// A declared function on one SQLite connection: each call runs its body on
// the connection that calls it, so it reads what that connection's
// transaction sees. The statement is prepared per call and finalized before
// the call answers: a statement kept open would hold the connection from
// closing.
struct SqliteFunction {
    // UTF-8 text of one statement whose parameters are named $1, $2 and so on, the same form
    // PostgreSQL takes in a function body.
    QByteArray body;
};

// Called by SQLite for each use of a declared function. The answer is the first column of the
// first row, null when there is no row, and an SQL error when the body cannot be prepared or run.
void callSqliteFunction(sqlite3_context* context, int argc, sqlite3_value** argv) {
    const auto* f = static_cast<const SqliteFunction*>(sqlite3_user_data(context));
    sqlite3* handle = sqlite3_context_db_handle(context);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, f->body.constData(), int(f->body.size()), &statement, nullptr) != SQLITE_OK) {
        sqlite3_result_error(context, sqlite3_errmsg(handle), -1);
        sqlite3_finalize(statement);
        return;
    }
    for (int i = 0; i < argc; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "$%d", i + 1);
        // Looked up by name because the body may use its arguments in another order, or more than
        // once. An index of 0 means the body does not mention this argument, which is then
        // skipped.
        if (const int at = sqlite3_bind_parameter_index(statement, name); at > 0)
            sqlite3_bind_value(statement, at, argv[i]);
    }
    switch (sqlite3_step(statement)) {
    // The column value belongs to the statement, so it must be handed to the result before the
    // finalize below; sqlite3_result_value takes a copy.
    case SQLITE_ROW: sqlite3_result_value(context, sqlite3_column_value(statement, 0)); break;
    case SQLITE_DONE: sqlite3_result_null(context); break;
    default: sqlite3_result_error(context, sqlite3_errmsg(handle), -1); break;
    }
    sqlite3_finalize(statement);
}

void registerSqliteFunctions(sqlite3* handle) {
    for (const TFunctionDecl& f : DeclaredFunctions()) {
        // SQLite owns this object from the next call on: it runs the deleter when the connection
        // closes, when the function is replaced, and also when the registration fails. Deleting it
        // here as well would free it twice.
        auto* data = new SqliteFunction{f.body.toUtf8()};
        sqlite3_create_function_v2(handle, PlainIdentifier(f.name).toUtf8().constData(), f.arguments, SQLITE_UTF8, data,
                                   callSqliteFunction, nullptr, nullptr,
                                   [](void* p) { delete static_cast<SqliteFunction*>(p); });
    }
}

// PostgreSQL text cannot hold character 0. Such values are stored with an
// escape from the private-use area and read back unchanged:
// U+E000 U+E000 is U+E000 itself, U+E000 "0" is character 0.
constexpr char16_t kEscape = 0xE000;

// Must stay the exact reverse of unescapeZero. The escape character is doubled as well as
// character 0 being replaced, since otherwise a text that already held the escape followed by "0"
// would come back as character 0. The common text with neither is returned without a rebuild.
QString escapeZero(const QString& s) {
    if (!s.contains(QChar(0)) && !s.contains(QChar(kEscape)))
        return s;
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        if (c == QChar(0)) {
            out += QChar(kEscape);
            out += QLatin1Char('0');
        } else if (c == QChar(kEscape)) {
            out += QChar(kEscape);
            out += QChar(kEscape);
        } else {
            out += c;
        }
    }
    return out;
}

QString unescapeZero(const QString& s) {
    if (!s.contains(QChar(kEscape)))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Takes the escape and the character after it as one pair: the escape and "0" give
        // character 0, two escapes give one. An escape at the very end has no partner and is kept
        // as it stands.
        if (s[i] == QChar(kEscape) && i + 1 < s.size()) {
            ++i;
            out += s[i] == QLatin1Char('0') ? QChar(0) : s[i];
        } else {
            out += s[i];
        }
    }
    return out;
}

// Runs a statement whose rows nobody needs, and turns a refusal into an exception already
// classified by the dialect that asked for it.
void runSetting(QSqlDatabase& db, const QString& sql, const TSqlDialect& d) {
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw TDbException(d.Classify(q.lastError()));
}

// The dialect for a database file shared by several processes. Writers are serialized by the
// engine's single write lock, so it needs no table locks.
class SqliteDialect final : public TSqlDialect {
public:
    TBackend Backend() const override { return TBackend::SQLite; }
    QString DriverName() const override { return QStringLiteral("QSQLITE"); }
    QString EngineName() const override { return QStringLiteral("SQLite"); }

    void Configure(QSqlDatabase& db, const TConnectionSpec& spec) const override {
        db.setDatabaseName(spec.database);
        // Lock waits are ours to count: the engine waits only as long as asked.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(spec.lockWaitMs));
    }

    void AfterOpen(QSqlDatabase& db, const TConnectionSpec& spec) const override {
        // The driver gives its raw handle inside a variant. The type name is checked before the
        // cast, because reading another type as sqlite3* would be undefined behaviour.
        const QVariant h = db.driver()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
            if (auto* handle = *static_cast<sqlite3* const*>(h.data())) {
                // Extended codes keep the general error in the low byte and add the detail above
                // it; Classify reads both.
                sqlite3_extended_result_codes(handle, 1);
                // The connection's own wait, which may be shorter than the
                // one its settings were made with.
                sqlite3_busy_timeout(handle, spec.lockWaitMs);
                registerSqliteFunctions(handle);
            }
        }
        // Several processes share the file: readers never block the writer.
        runSetting(db, QStringLiteral("PRAGMA journal_mode=WAL"), *this);
        // In WAL mode NORMAL syncs at checkpoints rather than at each commit. A power cut may lose
        // the latest commits but does not corrupt the file.
        runSetting(db, QStringLiteral("PRAGMA synchronous=NORMAL"), *this);
    }

    QString FunctionStatement(const TFunctionDecl&) const override { return {}; }
    // Takes the write lock at the start. A plain BEGIN would take it at the first write, where a
    // transaction that has already read can fail because another one wrote in between.
    QString BeginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString LockTable(const QString&) const override { return {}; }
    // REINDEX without a name rebuilds every index, so the table list is not needed.
    QStringList ReindexStatements(const QStringList&) const override { return {QStringLiteral("REINDEX")}; }
    // VACUUM rewrites the whole file and is refused inside a transaction.
    QString ShrinkDatabaseStatement() const override { return QStringLiteral("VACUUM"); }
    // Copies the write-ahead log into the database and cuts the log file to zero length.
    QString ShrinkLogStatement() const override { return QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"); }
    // Gives text of the same shape as BindDateTime, to the millisecond, so stored and server times
    // compare correctly as text.
    QString ServerTime() const override {
        return QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
    }
    // NOCASE folds only the ASCII letters; "Ä" and "ä" stay different.
    QString EqualsNoCase(const QString& column) const override {
        return column + QStringLiteral(" = ? COLLATE NOCASE");
    }
    QString LikeNoCase(const QString& column) const override {
        // LIKE ignores letter case here already; say so all the same.
        return QStringLiteral("lower(%1) LIKE lower(?)").arg(column);
    }
    QString ReturningID() const override { return {}; }
    // The number is kept per connection, so this must run on the connection that made the insert,
    // before it inserts again.
    QString LastInsertID() const override { return QStringLiteral("select last_insert_rowid()"); }
    // A rowid table numbers each row of an insert one above the highest
    // there before it. Rows a statement answers would be bound and read
    // through the driver, which costs more than the inserts themselves.
    TInsertRowsKeys InsertRowsKeys() const { return {TInsertRowsKeys::Consecutive, {}}; }
    // SQLite does not enforce the width in VARCHAR(n); it only records it in the declared type.
    // Both integer kinds share INTEGER, which holds 64 bits.
    QString ColumnType(TColumnKind kind, int width) const override {
        switch (kind) {
        case TColumnKind::Integer:
        case TColumnKind::BigInt: return QStringLiteral("INTEGER");
        case TColumnKind::Float: return QStringLiteral("REAL");
        case TColumnKind::Text:
            return width > 0 ? QStringLiteral("VARCHAR(%1)").arg(width) : QStringLiteral("TEXT");
        case TColumnKind::DateTime: return QStringLiteral("TEXT");
        case TColumnKind::Flag: return QStringLiteral("VARCHAR(1)");
        case TColumnKind::Blob: return QStringLiteral("BLOB");
        }
        return QStringLiteral("TEXT");
    }
    // The type must be exactly INTEGER: only then is the column another name for the rowid, which
    // last_insert_rowid() answers.
    QString IDColumn() const override { return QStringLiteral("ID INTEGER PRIMARY KEY"); }
    // The third column is the text width, as in the PostgreSQL query; here it is -1 throughout, so
    // no width is reported.
    QString ColumnsQuery() const override {
        return QStringLiteral("select m.name, c.name, -1 from sqlite_master m join pragma_table_info(m.name) c "
                              "where m.type = 'table'");
    }

    QVariant BindDateTime(platform::TDateTime value) const override {
        // The wall-clock value as it stands, written without a time-zone
        // look-up (a local QDateTime reads the zone files on every call).
        int year, month, day;
        platform::decodeDate(value, year, month, day);
        // The fixed layout below has room for four digits of the year; other years go through the
        // general formatting at the end.
        if (year >= 1 && year <= 9999) {
            int h, mi, s, ms;
            platform::decodeTime(value, h, mi, s, ms);
            if (QTime::isValid(h, mi, s, ms)) {
                // yyyy-MM-dd HH:mm:ss.zzz
                char16_t text[23];
                // Writes the digits from right to left and fills with zeros: month 3 in two places
                // gives "3" at the second, then "0" at the first.
                auto put = [&text](int at, int value, int digits) {
                    for (int i = digits - 1; i >= 0; --i, value /= 10)
                        text[at + i] = char16_t(u'0' + value % 10);
                };
                put(0, year, 4);
                text[4] = u'-';
                put(5, month, 2);
                text[7] = u'-';
                put(8, day, 2);
                text[10] = u' ';
                put(11, h, 2);
                text[13] = u':';
                put(14, mi, 2);
                text[16] = u':';
                put(17, s, 2);
                text[19] = u'.';
                put(20, ms, 3);
                // The array has no terminating zero, so the length is passed. These 23 characters
                // are the longest form readPlainDateTime accepts, so a value written here is read
                // back on the short path.
                return QString(reinterpret_cast<const QChar*>(text), 23);
            }
        }
        return platform::fromDateTimeValue(value).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    }

    TDbError Classify(const QSqlError& error) const override {
        TDbError e;
        e.message = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        e.code = error.nativeErrorCode();
        bool ok = false;
        const int code = e.code.toInt(&ok);
        // Without a numeric code only the driver's own error type is left to tell a failed
        // connection from the rest.
        if (!ok) {
            e.kind = error.type() == QSqlError::ConnectionError ? TDbErrorClass::Connection : TDbErrorClass::Other;
            return e;
        }
        // The low byte is the general code. SQLITE_BUSY_SNAPSHOT, 517, is 2 * 256 + 5, so it gives
        // 5, SQLITE_BUSY, and counts as a lock like the plain code.
        switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED: e.kind = TDbErrorClass::Locked; break;
        case SQLITE_FULL: e.kind = TDbErrorClass::LogFull; break;
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB: e.kind = TDbErrorClass::Connection; break;
        default: e.kind = TDbErrorClass::Other; break;
        }
        // These two need the full code. Both have the low byte 19, which they share with failures
        // such as NOT NULL and foreign keys, and those must stay Other.
        if (code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE)
            e.kind = TDbErrorClass::UniqueID;
        return e;
    }
};

// The dialect for a database server, where many connections write at once. Hence the explicit
// table lock, the server-side time limits, and identities read from the inserting statement
// itself.
class PostgresDialect final : public TSqlDialect {
public:
    TBackend Backend() const override { return TBackend::PostgreSQL; }
    QString DriverName() const override { return QStringLiteral("QPSQL"); }
    QString EngineName() const override { return QStringLiteral("PostgreSQL"); }

    void Configure(QSqlDatabase& db, const TConnectionSpec& spec) const override {
        db.setHostName(spec.host);
        // A port of 0 or less leaves the driver's default in place.
        if (spec.port > 0)
            db.setPort(spec.port);
        db.setDatabaseName(spec.database);
        db.setUserName(spec.user);
        db.setPassword(spec.password);
        db.setConnectOptions(ConnectOptions(spec));
    }

    // Both limits last as long as the session, so they are set again after each open. A lock wait
    // of 0 is raised to 1 ms, because PostgreSQL reads 0 as no limit.
    void AfterOpen(QSqlDatabase& db, const TConnectionSpec& spec) const override {
        // Without a bound the statement would wait on another connection's
        // lock for ever; the director retries it instead.
        // A statement's command time-out is kept by the server: one that
        // runs longer is cancelled there, whatever waits for it here. The
        // settings go in one round trip: the server may be far away.
        runSetting(db,
                   QStringLiteral("SET lock_timeout = %1; SET client_min_messages = warning; "
                                  "SET statement_timeout = '%2s'")
                       .arg(qMax(1, spec.lockWaitMs))
                       .arg(kCommandTimeoutSeconds),
                   *this);
    }

    // Two arguments give the list "bigint, bigint", which the body reads as $1 and $2. The dollar
    // quotes let the body hold single quotes without doubling them, and "create or replace" allows
    // the statement to be run again on a database that has the function.
    QString FunctionStatement(const TFunctionDecl& f) const override {
        QStringList arguments;
        for (int i = 0; i < f.arguments; ++i)
            arguments << QStringLiteral("bigint");
        // Reads tables only: the planner may run it once per set of values.
        return QStringLiteral("create or replace function %1 ( %2 ) returns double precision language sql stable as "
                              "$corvix$ select ( %3 ) $corvix$")
            .arg(PlainIdentifier(f.name), arguments.join(QStringLiteral(", ")), f.body);
    }
    // A time without a zone, fixed at the start of the transaction: repeated reads within one
    // transaction give the same value.
    QString ServerTime() const override { return QStringLiteral("LOCALTIMESTAMP"); }
    // This mode keeps out other writers and other holders of the same lock, while plain reads go
    // on. The lock lasts until the transaction ends, so it must be taken inside one.
    QString LockTable(const QString& table) const override {
        return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(table);
    }
    // One statement for each table, in the order given; an empty list gives no statements.
    QStringList ReindexStatements(const QStringList& tables) const override {
        QStringList out;
        for (const QString& t : tables)
            out << QStringLiteral("REINDEX TABLE %1").arg(t);
        return out;
    }
    // Plain VACUUM mostly makes dead rows' space reusable rather than returning it to the system.
    // It too is refused inside a transaction.
    QString ShrinkDatabaseStatement() const override { return QStringLiteral("VACUUM"); }
    // The server recycles its own write-ahead log.
    QString ShrinkLogStatement() const override { return {}; }
    // Both sides are folded by the server, so an ordinary index on the column does not serve this
    // comparison; one on lower(column) does.
    QString EqualsNoCase(const QString& column) const override {
        return QStringLiteral("lower(%1) = lower(?)").arg(column);
    }
    // As with LIKE, "%" and "_" in the bound value act as wildcards.
    QString LikeNoCase(const QString& column) const override { return column + QStringLiteral(" ILIKE ?"); }
    QString ReturningID() const override { return QStringLiteral(" RETURNING ID"); }
    QString LastInsertID() const override { return {}; }
    // The keys come back as rows of the insert. They cannot be counted up from one number, since
    // another session may draw from the same sequence in between.
    TInsertRowsKeys InsertRowsKeys() const { return {TInsertRowsKeys::Rows, ReturningID()}; }
    QString ColumnType(TColumnKind kind, int width) const override {
        switch (kind) {
        case TColumnKind::Integer: return QStringLiteral("integer");
        case TColumnKind::BigInt: return QStringLiteral("bigint");
        case TColumnKind::Float: return QStringLiteral("double precision");
        case TColumnKind::Text:
            return width > 0 ? QStringLiteral("varchar(%1)").arg(width) : QStringLiteral("text");
        case TColumnKind::DateTime: return QStringLiteral("timestamp");
        case TColumnKind::Flag: return QStringLiteral("varchar(1)");
        case TColumnKind::Blob: return QStringLiteral("bytea");
        }
        return QStringLiteral("text");
    }
    // BY DEFAULT lets an insert bring its own ID. Such an insert does not move the sequence on, so
    // a number given by hand may come up again later.
    QString IDColumn() const override {
        return QStringLiteral("ID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    }
    // The width column reads n for varchar(n), 0 for text without a limit, and -1 for columns that
    // are not text.
    QString ColumnsQuery() const override {
        return QStringLiteral("select table_name, column_name, case when data_type in ('character varying', 'text') "
                              "then coalesce(character_maximum_length, 0) else -1 end from information_schema.columns "
                              "where table_schema = current_schema()");
    }
    QString TextWidthsQuery() const override {
        return QStringLiteral("select column_name, character_maximum_length from information_schema.columns "
                              "where table_schema = current_schema() and table_name = ? "
                              "and data_type in ('character varying', 'text')");
    }
    QString WidenColumn(const QString& table, const QString& column, const QString& type) const override {
        return QStringLiteral("alter table %1 alter column %2 type %3").arg(table, column, type);
    }

    QVariant BindDateTime(platform::TDateTime value) const override {
        QDateTime dt = platform::fromDateTimeValue(value);
        return dt;
    }
    // The driver would run a select with values as an EXECUTE, whose rows
    // the server sends only once it has made them all.
    bool ConnectionLost(const QSqlDatabase& db) const override { return PostgresConnectionLost(db); }
    std::unique_ptr<TRowCursor> OpenRows(QSqlDatabase& db, const QString& sql, const TSqlValues& values) const override {
        return OpenPostgresRows(db, *this, sql, values);
    }
    // Values for a comparison need this as much as values to be stored; otherwise a text with
    // character 0 would not match its own stored form.
    QVariant BindText(const QString& value) const override { return escapeZero(value); }
    QString ReadText(const QVariant& value) const override { return unescapeZero(value.toString()); }

    TDbError Classify(const QSqlError& error) const override {
        TDbError e;
        e.message = error.databaseText().isEmpty() ? error.text() : error.databaseText();
        // Server messages arrive with a line end, which would otherwise reach the log and the
        // boxes.
        e.message = e.message.trimmed();
        e.code = error.nativeErrorCode();
        const QString& c = e.code;
        // A lock not granted in time, a deadlock and a serialization failure all count as Locked,
        // since trying again can succeed. The order of the tests below does not matter for the
        // exact codes, but the empty state must come before Other. A statement cancelled by its
        // time-out has state 57014, which does not begin with "57P", so it ends as Other and not
        // as a lost connection.
        if (c == QLatin1String("55P03") || c == QLatin1String("40P01") || c == QLatin1String("40001"))
            e.kind = TDbErrorClass::Locked;
        else if (c == QLatin1String("23505"))
            e.kind = TDbErrorClass::UniqueID;
        else if (c == QLatin1String("53100"))
            e.kind = TDbErrorClass::LogFull;
        else if (c == QLatin1String("P0001"))
            e.kind = TDbErrorClass::Application;
        else if (c.startsWith(QLatin1String("08")) || c.startsWith(QLatin1String("57P")) || c.isEmpty() ||
                 error.type() == QSqlError::ConnectionError)
            // A statement the server refused always carries a state; none
            // means the connection itself failed.
            e.kind = TDbErrorClass::Connection;
        else
            e.kind = TDbErrorClass::Other;
        return e;
    }
};

} // namespace

QString ConnectOptions(const TConnectionSpec& spec) {
    // libpq takes no login time-out below 2 s.
    const int seconds = qMax(2, spec.connectTimeoutSeconds);
    // The first keepalive after a third of the time idle, the rest spread
    // over what is left: a silent link is given up after about `seconds`.
    const int idle = qMax(1, seconds / 3), interval = qMax(1, seconds / 6);
    // With 20 s the first probe goes after 6 s, then 4 probes 3 s apart, 18 s in all. With the
    // least value, 2 s, each of the three numbers is 1. The maxima keep the interval from being 0,
    // which would divide by zero here.
    const int count = qMax(1, (seconds - idle) / interval);
    return QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;keepalives_interval=%3;"
                          "keepalives_count=%4;tcp_user_timeout=%5")
        .arg(seconds)
        .arg(idle)
        .arg(interval)
        .arg(count)
        .arg(seconds * 1000);
}

// Empty: without an override the dialect has no statement to widen a column.
QString TSqlDialect::WidenColumn(const QString&, const QString&, const QString&) const { return {}; }

QString TSqlDialect::Limit(int rows) const { return QStringLiteral(" LIMIT %1").arg(rows); }

QString TSqlDialect::IsNull(const QString& expr, const QString& fallback) const {
    return QStringLiteral("COALESCE(%1, %2)").arg(expr, fallback);
}

// Begins with a blank because it is appended to an insert. Both engines demand a unique index or
// primary key on the named column, or they refuse the statement.
QString TSqlDialect::InsertIgnore(const QString& conflictColumn) const {
    return QStringLiteral(" ON CONFLICT (%1) DO NOTHING").arg(conflictColumn);
}

QString TSqlDialect::DelimitedIdentifier(const QString& name) const {
    // A plain name keeps the engine's own folding, so it names the table
    // that was created without quotes.
    if (IsPlainIdentifier(name))
        return PlainIdentifier(name);
    QString inner = name;
    // A quote inside a quoted name is written twice: a"b becomes "a""b".
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

QString TSqlDialect::Identifier(const QString& name) const {
    if (!IsReservedWord(name))
        return name;
    // PostgreSQL folds unquoted names to lower case but keeps quoted ones as written. Lowering the
    // name makes "User" and "USER" both mean "user"; SQLite ignores the case of names even in
    // quotes.
    return QLatin1Char('"') + (Backend() == TBackend::PostgreSQL ? name.toLower() : name) + QLatin1Char('"');
}

// Null says that the dialect has no row reader of its own.
std::unique_ptr<TRowCursor> TSqlDialect::OpenRows(QSqlDatabase&, const QString&, const TSqlValues&) const { return nullptr; }

QVariant TSqlDialect::BindText(const QString& value) const { return value; }

QString TSqlDialect::ReadText(const QVariant& value) const { return value.toString(); }

namespace {
// The date-time text the engines store ("2026-03-15", "2026-03-15 12:00:00",
// with "T" for the blank, or with one to three digits of the second after a
// point) read field by field: the value is its date and time as written, so
// it needs no round trip through the machine's time zone. Anything else
// (zones, offsets, other shapes) answers false.
bool readPlainDateTime(QStringView s, platform::TDateTime& out) {
    // Reads n digits from position at into v; the caller must have checked the length, as nothing
    // here does.
    const auto digits = [&](qsizetype at, qsizetype n, int& v) {
        v = 0;
        for (qsizetype i = at; i < at + n; ++i) {
            const char16_t c = s[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + int(c - u'0');
        }
        return true;
    };
    const qsizetype n = s.size();
    // The length is tested first because the fixed positions below are read without further
    // checks. Length 20 is left out: it would be a point with no digits after it.
    if (n != 10 && n != 19 && !(n >= 21 && n <= 23))
        return false;
    int y, mo, d, h = 0, mi = 0, sec = 0, ms = 0;
    if (s[4] != u'-' || s[7] != u'-' || !digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d))
        return false;
    if (n > 10) {
        if ((s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':' || !digits(11, 2, h) ||
            !digits(14, 2, mi) || !digits(17, 2, sec))
            return false;
        if (n > 19) {
            if (s[19] != u'.' || !digits(20, n - 20, ms))
                return false;
            // Scales the fraction to milliseconds: ".5" has length 21, reads as 5 and is
            // multiplied twice to 500, while ".123" needs no step.
            for (qsizetype i = n - 20; i < 3; ++i)
                ms *= 10;
        }
    }
    // Digits in the right places are not yet a date: 2026-02-30 comes this far and is refused
    // here.
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        return false;
    const double days = platform::toDateValue(date);
    const double frac = time.msecsSinceStartOfDay() / 86400000.0;
    // In this format the fraction counts forward within the day even when the day number is
    // negative, so it is subtracted there: 06:00 on day -1 is -1.25, not -0.75.
    out = days >= 0 ? days + frac : days - frac;
    return true;
}
} // namespace

// Turns whatever type the driver delivers into the day-count value. Null gives 0, and so does text
// that is neither a date nor a number, so a caller cannot tell these apart by the result.
platform::TDateTime TSqlDialect::ReadDateTime(const QVariant& value) const {
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::QDateTime)
        return platform::toDateTimeValue(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return platform::toDateValue(value.toDate());
    // A number is taken as the day count itself: 2.5 is noon of day 2.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int ||
        value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    QString s = value.toString().trimmed();
    platform::TDateTime plain;
    if (readPlainDateTime(s, plain))
        return plain;
    // Only shapes the short path refused come here, such as "2026-03-15 12:00:00+02:00". Qt's ISO
    // parser is given the "T" in place of the blank.
    if (s.size() > 10 && s[10] == QLatin1Char(' '))
        s[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(s, Qt::ISODateWithMs);
    if (!dt.isValid()) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        return ok ? d : 0;
    }
    return platform::toDateTimeValue(dt);
}

const TSqlDialect& DialectOf(TBackend backend) {
    // Built once on first use, even with several threads calling, and kept until the process ends,
    // so the reference may be held.
    static const SqliteDialect sqlite;
    static const PostgresDialect postgres;
    return backend == TBackend::PostgreSQL ? static_cast<const TSqlDialect&>(postgres) : sqlite;
}

// InsertRowsKeys is not a virtual method of the interface, so the concrete class is looked up
// here. A dialect of another class gets the default value.
TInsertRowsKeys InsertRowsKeys(const TSqlDialect& dialect) {
    if (auto* sqlite = dynamic_cast<const SqliteDialect*>(&dialect))
        return sqlite->InsertRowsKeys();
    if (auto* postgres = dynamic_cast<const PostgresDialect*>(&dialect))
        return postgres->InsertRowsKeys();
    return {};
}

// Letters, digits and "_" with an optional "dbo." prefix: "dbo.Orders" is plain, while
// "sales.Orders", "Order Lines" and the empty name are not.
bool IsPlainIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^(dbo\\.)?[A-Za-z0-9_]+$"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// Drops a leading "dbo." in any letter case, so "DBO.Orders" gives "Orders". It does not check the
// remainder; IsPlainIdentifier does that.
QString PlainIdentifier(const QString& name) {
    if (name.startsWith(QLatin1String("dbo."), Qt::CaseInsensitive))
        return name.mid(4);
    return name;
}

bool IsReservedWord(const QString& name) {
    // PostgreSQL's reserved words (those it refuses as column names too) and
    // the SQLite keywords that cannot stand as a plain name; sorted, for a
    // look-up that makes no copy of the name.
    static const char* const words[] = {
        "ADD", "ALL", "ALTER", "ANALYSE", "ANALYZE", "AND", "ANY", "ARRAY", "AS", "ASC", "ASYMMETRIC",
        "AUTHORIZATION", "AUTOINCREMENT", "BETWEEN", "BINARY", "BOTH", "CASE", "CAST", "CHECK", "COLLATE",
        "COLLATION", "COLUMN", "COMMIT", "CONCURRENTLY", "CONSTRAINT", "CREATE", "CROSS", "CURRENT_CATALOG",
        "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME", "CURRENT_TIMESTAMP", "CURRENT_USER",
        "DEFAULT", "DEFERRABLE", "DELETE", "DESC", "DISTINCT", "DO", "DROP", "ELSE", "END", "ESCAPE", "EXCEPT",
        "EXISTS", "FALSE", "FETCH", "FOR", "FOREIGN", "FREEZE", "FROM", "FULL", "GRANT", "GROUP", "HAVING",
        "ILIKE", "IN", "INDEX", "INITIALLY", "INNER", "INSERT", "INTERSECT", "INTO", "IS", "ISNULL", "JOIN",
        "LATERAL", "LEADING", "LEFT", "LIKE", "LIMIT", "LOCALTIME", "LOCALTIMESTAMP", "NATURAL", "NOT",
        "NOTHING", "NOTNULL", "NULL", "OFFSET", "ON", "ONLY", "OR", "ORDER", "OUTER", "OVERLAPS", "PLACING",
        "PRIMARY", "RAISE", "REFERENCES", "RETURNING", "RIGHT", "SELECT", "SESSION_USER", "SET", "SIMILAR",
        "SOME", "SYMMETRIC", "TABLE", "TABLESAMPLE", "THEN", "TO", "TRAILING", "TRANSACTION", "TRUE", "UNION",
        "UNIQUE", "UPDATE", "USER", "USING", "VALUES", "VARIADIC", "VERBOSE", "WHEN", "WHERE", "WINDOW", "WITH"};
    // The length of CURRENT_TIMESTAMP, the longest word in the list. It also sizes the buffer
    // below, so a longer word added to the list needs a larger value here.
    constexpr qsizetype kLongest = 17;
    if (name.isEmpty() || name.size() > kLongest)
        return false;
    char upper[kLongest + 1];
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Only ASCII letters and "_" occur in the list, so a name with a digit or any other
        // character is answered at once.
        const char16_t c = name[i].unicode();
        if (c >= u'a' && c <= u'z')
            upper[i] = char(c - u'a' + u'A');
        else if ((c >= u'A' && c <= u'Z') || c == u'_')
            upper[i] = char(c);
        else
            return false;
    }
    upper[name.size()] = 0;
    // The search compares bytes, so the list must be kept in byte order, where "_" comes after the
    // capital letters. A word out of place could be missed.
    return std::binary_search(std::begin(words), std::end(words), upper,
                              [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

// Walks the text once, tracking whether it is inside quotes or a comment, so that only a semicolon
// outside them ends a statement. "select ';'" is one statement, and "select 1; select 2" is
// several.
bool HoldsSeveralStatements(const QString& sql) {
    enum { Plain, Single, Double, Line, Block } st = Plain;
    bool sawEnd = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        const QChar n = i + 1 < sql.size() ? sql[i + 1] : QChar();
        switch (st) {
        case Plain:
            // Blanks and further semicolons after the end still leave one statement: "select 1; ;"
            // answers false.
            if (sawEnd && !c.isSpace() && c != QLatin1Char(';'))
                return true;
            if (c == QLatin1Char('\'')) st = Single;
            else if (c == QLatin1Char('"')) st = Double;
            else if (c == QLatin1Char('-') && n == QLatin1Char('-')) st = Line;
            else if (c == QLatin1Char('/') && n == QLatin1Char('*')) st = Block;
            else if (c == QLatin1Char(';')) sawEnd = true;
            break;
        case Single:
            // A doubled quote needs no case of its own: in 'it''s' the first closes the text and
            // the second opens it again at once.
            if (c == QLatin1Char('\'')) st = Plain;
            break;
        case Double:
            if (c == QLatin1Char('"')) st = Plain;
            break;
        case Line:
            if (c == QLatin1Char('\n')) st = Plain;
            break;
        case Block:
            if (c == QLatin1Char('*') && n == QLatin1Char('/')) {
                st = Plain;
                // Steps over the slash as well, so that a "*" right after it is not taken as the
                // start of another comment.
                ++i;
            }
            break;
        }
    }
    return false;
}

QString WithoutTrailingSemicolon(const QString& sql) {
    QString s = sql.trimmed();
    // Blanks are trimmed again after each semicolon, so "select 1 ; ; " becomes "select 1". Text
    // of nothing but semicolons and blanks becomes empty.
    while (s.endsWith(QLatin1Char(';')))
        s = s.chopped(1).trimmed();
    return s;
}

} // namespace framework::db
