#pragma once
// PostgreSQL selects read on libpq under the driver's connection. The
// driver runs a statement with values as "EXECUTE name (values)" in the
// simple protocol, and the server answers such an EXECUTE only after it has
// run the whole statement into a store of its own (spilled to disk past the
// session's work memory): the first row of a long result waits for the
// last. Here the statement is prepared at the protocol level and run with
// its values bound there, so its rows come as the server makes them, one
// at a time, as the driver reads a plain select. Values are those the
// driver would bind (a value the server would take otherwise than from the
// driver's literal leaves the statement to the driver); rows read as the
// driver reads them.
//
// The driver is told nothing of these runs. So that a run never reads the
// rows of a statement of the driver's, or the driver one of ours, every
// other statement the director runs on PostgreSQL reads its results whole
// (the connection is idle after it), and a run first clears what an
// earlier one left unread, as the driver does before each statement.

#include <memory>
#include <optional>
#include <utility>
#include <vector>
#include <QSqlDatabase>
#include <QString>

#include "framework/db/query.h"
#include "framework/db/sqlvalue.h"

namespace framework::db {

class TSqlDialect;

// The "?" markers outside quotes numbered as the server's "$1", "$2" ….
QString NumberedMarkers(const QString& sql);

// Whether this thread ran this select without values before. Such a read
// (a table's highest ID, say) is kept prepared from its second run on; a
// text made once with its values written into it is not kept, so it never
// pushes the statements used again out of the connection's cache.
bool RepeatedPlainRead(const QString& sql);

// Runs the select sql with its values on the connection and answers its
// rows as they come; null when the statement is left to the driver (a
// value of a kind bound otherwise, or not a PostgreSQL connection). A
// statement the server refuses throws TDbException as the driver's run
// would.
std::unique_ptr<TRowCursor> OpenPostgresRows(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                             const TSqlValues& values);

// Runs a write of rows inside the caller's transaction as the director's
// guarded write (statementguard.h), at the protocol level: the statement
// kept prepared on the connection with its values bound as a select's
// are, then the statement savepoint let go and set again, in one round
// trip, and its result read whole. Null, with nothing run, when its values
// are left to the driver (as for a select, and a text holding a NUL). A
// refused write throws TDbException and leaves the transaction for the
// caller's rollback to the savepoint; a statement the server no longer
// holds, or whose tables changed, is prepared again and run once more.
std::unique_ptr<TRowCursor> RunPostgresGuardedWrite(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql,
                                                    const TSqlValues& values);

// Several writes of rows inside the caller's transaction in one round trip:
// each kept prepared with its values bound as RunPostgresGuardedWrite binds
// them, all sent in one pipeline, then the statement savepoint let go and
// set again, or (commit) the transaction committed. Answers the rows each
// wrote, in their order; none, with nothing run, when any one's values are
// left to the driver. Only for writes that return no rows. The first
// refused write ends the pipeline (the writes after it, and the commit, are
// not run) and throws TDbException, the transaction left for the caller's
// rollback to the savepoint; a refused commit throws with `ended` set, the
// transaction over.
std::optional<std::vector<int>> RunPostgresGuardedWrites(QSqlDatabase& db, const TSqlDialect& dialect,
                                                         const std::vector<std::pair<QString, TSqlValues>>& writes,
                                                         bool commit, bool& ended);

// Whether an idle connection has been lost, asked of what the server has
// sent it meanwhile, without a round trip: a server that ended the session
// (a restart, a terminated backend) has closed it. False for a connection
// that is not PostgreSQL's.
bool PostgresConnectionLost(const QSqlDatabase& db);

// While one lives, the connection's requests may go unanswered for at most
// `ms` milliseconds: when a request is out and the server has sent nothing
// for that long (a link that holds what it is given and passes nothing on, which no
// TCP time-out sees), the connection is shut, so that the read waiting for
// the answer ends at once and its statement fails as a lost connection.
// Every byte the server sends starts the time again. Fired tells whether it
// shut the connection. Nothing is watched for a connection that is not
// PostgreSQL's over TCP. Made and ended on the connection's own thread.
class TAnswerWatch {
public:
    TAnswerWatch(const QSqlDatabase& db, int ms);
    ~TAnswerWatch();
    TAnswerWatch(const TAnswerWatch&) = delete;
    TAnswerWatch& operator=(const TAnswerWatch&) = delete;
    bool Fired() const;

private:
    quint64 id_ = 0;
};

} // namespace framework::db
