#pragma once
// The engine dialects of the back office. A dialect is the only code that
// knows which engine it talks to: connection set-up, column types, limits,
// identity, server time, case-insensitive compares, upsert, how values are
// bound and read back, and what an engine error code means. Every statement
// elsewhere is written once, in the common subset both engines accept, with
// its values bound; the pieces that differ come from here.

#include <memory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "framework/db/dbtypes.h"
#include "framework/db/sqlvalue.h"
#include "platform/datetime.h"

namespace framework::db {

class TRowCursor;

// Column kinds a table declaration uses.
enum class TColumnKind { Integer, BigInt, Float, Text, DateTime, Flag, Blob };

// A function the back office's statements call inside SQL, over rows
// ("select StockID, func_X( EventID, StockID ) from ..."). Its body is one
// select of one value, written once in the subset both engines accept, its
// arguments named $1, $2 ... (integers); the value is a float, null when the
// select finds no row. The set-up step makes it once the tables it reads
// exist (PostgreSQL keeps it in the database); on SQLite every connection
// the director opens registers it.
struct TFunctionDecl {
    QString name;
    int arguments = 0;
    QString body;
    QStringList tables; // the tables the body reads
};

// How a director reaches its database, read from its fields.
// A back office may be a WAN hop away: a login there is a few round
// trips, and a route may stall for some seconds and recover.
constexpr int kDefaultConnectTimeoutSeconds = 30;

struct TConnectionSpec {
    TBackend backend = TBackend::SQLite;
    QString host;     // PostgreSQL: address; SQLite: unused
    int port = 0;     // 0: the engine's default
    QString database; // PostgreSQL: database name; SQLite: file path
    QString user;
    QString password;
    int lockWaitMs = 0; // how long a statement waits for another connection's lock
    // PostgreSQL: how long a login may take, and how long an open
    // connection may go unanswered before it counts as lost (seconds).
    int connectTimeoutSeconds = kDefaultConnectTimeoutSeconds;
};

// A statement's command time-out (seconds).
constexpr int kCommandTimeoutSeconds = 10000;

// The libpq options of a PostgreSQL connection: the login's time-out, and
// keepalives and a TCP user time-out of the same length, so that a link
// that stops answering (a dropped route, a firewall that goes silent)
// ends an open connection with an error instead of a wait without end.
QString ConnectOptions(const TConnectionSpec& spec);

class TSqlDialect {
public:
    virtual ~TSqlDialect() = default;
    virtual TBackend Backend() const = 0;
    virtual QString DriverName() const = 0;
    virtual QString EngineName() const = 0;

    // Driver options before open; session settings after.
    virtual void Configure(QSqlDatabase& db, const TConnectionSpec& spec) const = 0;
    // Throws TDbException when a session setting is refused.
    virtual void AfterOpen(QSqlDatabase& db, const TConnectionSpec& spec) const = 0;

    // SQL pieces.
    virtual QString ServerTime() const = 0;              // expression: the server's local date-time
    virtual QString Limit(int rows) const;               // suffix of a select
    QString IsNull(const QString& expr, const QString& fallback) const;
    virtual QString EqualsNoCase(const QString& column) const = 0; // "column = ?" ignoring letter case
    virtual QString LikeNoCase(const QString& column) const = 0;   // "column LIKE ?" ignoring letter case
    QString InsertIgnore(const QString& conflictColumn) const;      // suffix: keep the row that is there
    // Suffix that makes an insert answer its new ID as a row (empty: ask LastInsertID).
    virtual QString ReturningID() const = 0;
    virtual QString LastInsertID() const = 0; // a select on the same connection, or empty
    virtual QString ColumnType(TColumnKind kind, int width) const = 0;
    virtual QString IDColumn() const = 0; // the ID key column's declaration
    // A select of a table's text columns and their widths as the database
    // holds them (the table's name in lower case bound; a width of null or 0
    // for any length), and the statement that widens one to a type; both
    // empty where the engine does not hold a text to its column's width.
    virtual QString TextWidthsQuery() const { return {}; }
    // A select of every column of the connection's own tables: the table's
    // name, the column's, and the width a text column is held to (0 any
    // length; -1 for other columns, and for every column where the engine
    // holds no text to its width).
    virtual QString ColumnsQuery() const = 0;
    virtual QString WidenColumn(const QString& table, const QString& column, const QString& type) const;
    // A table or column name, delimited so that any character stays part of it.
    QString DelimitedIdentifier(const QString& name) const;
    // A column or table name as the statements this layer builds write it:
    // as it stands, or delimited when it is a reserved word of either engine
    // ("Offset", "Order", "User"). PostgreSQL's delimited form is in lower
    // case, as the engine folds the plain names beside it, so the column
    // reads back under the same name as the others do.
    QString Identifier(const QString& name) const;

    // Values in and out.
    virtual QVariant BindDateTime(platform::TDateTime value) const = 0;
    virtual QVariant BindText(const QString& value) const;
    virtual QString ReadText(const QVariant& value) const;
    platform::TDateTime ReadDateTime(const QVariant& value) const;

    // The statement that keeps a declared function in the database (empty
    // when the engine holds it per connection instead).
    virtual QString FunctionStatement(const TFunctionDecl& function) const = 0;

    // Runs a select on the engine's own client library and answers its rows
    // as they come; null when the driver runs it instead (the default). A
    // refused statement throws TDbException.
    virtual std::unique_ptr<TRowCursor> OpenRows(QSqlDatabase& db, const QString& sql, const TSqlValues& values) const;

    // Whether an idle open connection is known to be lost without asking the
    // server (it closed the session meanwhile); the default knows nothing.
    virtual bool ConnectionLost(const QSqlDatabase& db) const {
        (void)db;
        return false;
    }

    // A transaction of the procedure host; SQLite takes the write lock at once.
    virtual QString BeginStatement() const { return QStringLiteral("BEGIN"); }

    // Holds off other writers of the table until the transaction ends (empty
    // when the transaction holds the whole database already).
    virtual QString LockTable(const QString& table) const = 0;
    // Statements of the maintenance procedures (empty: nothing to do).
    virtual QStringList ReindexStatements(const QStringList& tables) const = 0;
    virtual QString ShrinkDatabaseStatement() const = 0;
    virtual QString ShrinkLogStatement() const = 0;

    // What an engine error means.
    virtual TDbError Classify(const QSqlError& error) const = 0;
};

// The dialect of an engine; one instance each for the process.
const TSqlDialect& DialectOf(TBackend backend);

// A name that may be spliced into a statement as an identifier: letters,
// digits and "_", optionally behind "dbo.".
bool IsPlainIdentifier(const QString& name);
// The name without its "dbo." owner.
QString PlainIdentifier(const QString& name);
// True for a word one of the engines refuses as a plain column or table name.
bool IsReservedWord(const QString& name);

// True when the text holds a second statement after a ";" (quotes, quoted
// identifiers and comments respected); a lone trailing ";" is one statement.
bool HoldsSeveralStatements(const QString& sql);

// Removes one trailing ";" and blanks.
QString WithoutTrailingSemicolon(const QString& sql);

} // namespace framework::db
