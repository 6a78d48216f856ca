#pragma once
// The procedure host: the back office's stored procedures as C++ bodies, the
// same code on both engines, each run in one transaction on the calling
// thread's connection (a read, one select, without one). A body reads its arguments, runs bound statements
// through its context and answers rows (an ID call answers one row with the
// column "ID"). Units register the bodies of the procedures they own; a call
// of a name without a body fails as an application error
// "procedure <name> is not provided".
//
// Registration happens at start-up, before statements run; look-ups may
// come from any thread.

#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "framework/db/query.h"

namespace framework::db {

class TQtDatabaseDirector;

// Runs one statement with its values bound; throws TDbException.
// `wholeResult` fetches every row at once instead of row by row, so the rows
// outlive another statement run on the connection before they are read.
std::unique_ptr<QSqlQuery> ExecStatement(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                         const TSqlValues& values, bool wholeResult = false);

// The idle prepared statements of one connection, by their text: a statement
// run again with new values is not prepared again (on PostgreSQL that saves
// the PREPARE and DEALLOCATE round trips). A statement in use by a query is
// out of the cache until the query lets go of it. Closed with its
// connection, before the connection goes; a statement returned after that
// is freed. Any thread may return a statement; the connection's own thread
// takes them.
class TStatementCache : public TStatementHome {
public:
    // At most this many idle statements; beyond it the cache starts afresh.
    static constexpr size_t kLimit = 128;
    // An idle statement of the text and the columns of its last result.
    std::unique_ptr<QSqlQuery> Take(const QString& text, TColumnIndex* columns = nullptr);
    void Return(const QString& text, std::unique_ptr<QSqlQuery> statement, TColumnIndex columns) override;
    // Frees the idle statements (the tables they read may have changed).
    void Forget();
    // Frees them and takes none back from now on.
    void Close();
    size_t IdleCount() const;

private:
    mutable std::mutex lock_;
    bool closed_ = false;
    size_t count_ = 0;
    struct Idle {
        std::unique_ptr<QSqlQuery> statement;
        TColumnIndex columns;
    };
    using Idles = std::unordered_map<QString, std::vector<Idle>>;
    Idles idle_;
    // The entry of the text taken or returned last, and that text. Statements
    // of one shape share their text's storage, so the same storage finds the
    // entry without a look-up (the copy kept here keeps the storage from
    // being reused). Entries stay in place when the map grows; clearing
    // drops the entry.
    Idles::value_type* last_ = nullptr;
    QString lastText_;
    Idles::value_type* entry(const QString& text);
};

// ExecStatement through a connection's cache: a statement with values reuses
// an idle statement of the same text, and goes back to the cache through the
// query that keeps its result (TBASEQuery::AttachResult with the cache as its
// home). A statement without values runs as ExecStatement does; one that
// changes tables (create, alter, drop) makes the cache forget its statements.
//
// Given `write`, a SQLite statement that answers no rows runs on the
// engine's own statement with its values bound there (the driver's binding
// looks up a named place for every value, which costs more than the insert
// itself); `write` then holds what the run answered, and the returned
// statement, not run through the driver, only goes back to the cache.
struct TWriteAnswer {
    bool ran = false;   // run on the engine's statement
    int rowsAffected = 0;
    QVariant insertID;  // the connection's last row ID, invalid when none
};
std::unique_ptr<QSqlQuery> ExecCachedStatement(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                               const TSqlValues& values, TStatementCache& cache,
                                               TColumnIndex* columns = nullptr, bool wholeResult = false,
                                               TWriteAnswer* write = nullptr);

class TProcContext {
public:
    TProcContext(QSqlDatabase& db, const TSqlDialect& dialect, TQtDatabaseDirector& director)
        : db_(db), dialect_(dialect), director_(director) {}
    const TSqlDialect& Dialect() const { return dialect_; }
    TQtDatabaseDirector& Director() { return director_; }
    QSqlDatabase& Db() { return db_; }
    // All rows of a select.
    TRows Select(const QString& sql, const TSqlValues& values = {});
    // Rows changed.
    int Exec(const QString& sql, const TSqlValues& values = {});
    // The first column of the first row, null when none.
    QVariant Scalar(const QString& sql, const TSqlValues& values = {});
    // Refuses the call: the caller sees an application error with this text.
    [[noreturn]] void Fail(const QString& message);

private:
    QSqlDatabase& db_;
    const TSqlDialect& dialect_;
    TQtDatabaseDirector& director_;
};

using TProcBody = std::function<TRows(TProcContext&, const TSqlValues& args)>;

void RegisterProcedure(const QString& name, TProcBody body);
// A body that runs one select and writes nothing: it runs without a
// transaction of its own (saving the BEGIN and COMMIT round trips), on the
// calling thread's connection, so inside a caller's transaction it reads
// what that transaction wrote; there, on PostgreSQL, it is a savepoint of
// it, so a failed select leaves the caller's transaction usable.
void RegisterReadProcedure(const QString& name, TProcBody body);
// A body that runs one write statement (or none): the statement is whole by
// itself, so it runs without a transaction or savepoint of its own (saving
// their round trips); inside a caller's transaction on PostgreSQL it runs as
// the director's writes do, under the statement savepoint, which it renews
// in its own round trip, so a failed write leaves the transaction usable.
void RegisterWriteProcedure(const QString& name, TProcBody body);

// One transaction on this thread's connection of a director: everything run
// on that connection while it lives (statements and procedures, which then
// nest as savepoints) is committed by Commit or rolled back when the scope
// ends without it. Begin waits for another connection's lock as a statement
// does (ExecuteQuery), then throws TDbException. One thread; not nestable.
// One transaction on this thread's connection of the director; opened
// inside another, it is a savepoint of that one (its commit releases the
// savepoint, its end without commit takes back only its own work).
class TDbTransaction {
public:
    explicit TDbTransaction(TQtDatabaseDirector& director);
    ~TDbTransaction();
    TDbTransaction(const TDbTransaction&) = delete;
    TDbTransaction& operator=(const TDbTransaction&) = delete;
    void Commit();
    // Runs the writes as TQtDatabaseDirector::RunWrites does, then commits
    // when none was refused; on PostgreSQL the commit goes in the writes'
    // round trip. A refusal leaves the transaction open, as RunWrites does.
    std::vector<int> CommitAfter(const std::vector<std::pair<QString, TSqlValues>>& writes, int& refused);

private:
    void close();
    TQtDatabaseDirector& director_;
    QString connection_;
    QString savepoint_; // set when it nests inside another on the connection
    bool open_ = false;
};
bool ProcedureProvided(const QString& name);
// True while a TDbTransaction is open on this thread's connection of the
// director (work done then belongs to it: nest it as a savepoint).
bool InTransaction(TQtDatabaseDirector& director);
// Runs the body in one transaction (rolled back when it throws).
TRows RunProcedure(TProcContext& context, const TProcedureCall& call);

// One row with one column.
TRows SingleValue(const QString& column, const QVariant& value);

// The T-SQL text of a call: prefix, the arguments joined by the separator, end.
TProcedureCall PlainCall(const QString& name, const QString& prefix, TSqlValues args,
                         const QString& separator = QStringLiteral(" , "), const QString& end = QStringLiteral(" ; "));
// The T-SQL text of a call from a template whose {0}, {1} … take the
// arguments' written forms.
TProcedureCall TemplateCall(const QString& name, const QString& templ, TSqlValues args);

// The bodies this layer provides: the ID procedures, the table-state update,
// the maintenance procedures and the text copy.
void RegisterFrameworkProcedures();

} // namespace framework::db
