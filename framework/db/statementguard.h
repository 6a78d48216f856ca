#pragma once
// The savepoint a write runs under inside a transaction on PostgreSQL, which
// ends a transaction at its first failed statement: a write that waited too
// long for a lock or met a duplicate key rolls back to it, and the
// transaction stays usable for the write to be tried again.
//
// A write renews the savepoint in its own round trip: the write, then the
// savepoint let go and set again (the director's prepared write), so
// the next write finds it fresh. A transaction sets its first one with its
// BEGIN, a commit or rollback lets it go with everything else, and a
// rolled-back write leaves it fresh for its next try. Work that runs past
// the director (a bare procedure's statements) spends it, and the next write
// then sets a fresh one first; a procedure sets a fresh one with the release
// of its own savepoint, and a write procedure's one statement renews it as
// a write does. Only the top savepoint of a connection is ever the
// statement's: any other savepoint set on the connection lets it go first.
//
// Internal to the database layer (the director and the transaction code);
// kept per thread and per connection name, as the open transactions are.

#include <optional>
#include <QString>

#include "framework/db/sqlvalue.h"

class QSqlDatabase;
class QSqlDriver;

namespace framework::db {

class TSqlDialect;

inline const QString kStatementSavepoint = QStringLiteral("corvix_stmt");

// True while a TDbTransaction is open on this thread's connection of that name.
bool InTransactionOn(const QString& connection);

// The text to send before a write inside the transaction: nothing when the
// savepoint is fresh, else the savepoint (after letting the spent one go).
// The savepoint counts as fresh from then on.
QString StatementGuardBefore(const QString& connection);
// True while the savepoint is set and no write ran under it since.
bool StatementGuardFresh(const QString& connection);
// A write (or a procedure's work) ran under the savepoint: it is spent.
void StatementGuardSpent(const QString& connection);
// The text that takes a failed write back; the savepoint stays, fresh.
QString StatementGuardRollback(const QString& connection);
// The savepoint is gone (the connection's transaction or an outer savepoint
// ended, or the rollback to it failed).
void StatementGuardGone(const QString& connection);
// What to send ahead of another savepoint set on the connection, so that the
// statement's savepoint never lies beneath another: its release, or nothing.
QString StatementGuardBeforeOther(const QString& connection);
// Marks a savepoint set together with a transaction's BEGIN (or a nested
// transaction's savepoint) as fresh.
void StatementGuardSet(const QString& connection);

// Runs a write inside the transaction as the director runs its own: under a
// fresh savepoint (set first when spent), prepared on the server, the
// savepoint renewed in the write's round trip; answers the rows it wrote.
// A failed write rolls back to the savepoint and throws TDbException. None,
// with nothing run, for a statement the server does not prepare (not a
// write of rows).
std::optional<int> RunGuardedWrite(QSqlDatabase& db, const TSqlDialect& dialect, const QString& connection,
                                   const QString& text, const TSqlValues& values);

// The values of a prepared write as the driver writes them into an EXECUTE's
// text, separated by ", " (null for no values).
QString WrittenValues(const QSqlDriver& driver, const TSqlDialect& dialect, const TSqlValues& values);

} // namespace framework::db
