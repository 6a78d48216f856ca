#pragma once
// SQLite statements run on the engine's own statement, under the driver's
// prepared one: values bound as the driver binds them, rows read as the
// driver reads them (integers as 64-bit, floats as doubles, texts as texts,
// blobs as bytes, NULL as a null text, column names without quotes). The
// driver builds a description of every column at each run of a statement,
// which for a row of twenty columns costs more than the engine's own work;
// these reads build none.

#include <QSqlDatabase>
#include <QString>
#include <QVarLengthArray>
#include <QVariant>

#include "framework/db/query.h"
#include "framework/db/sqlvalue.h"

struct sqlite3_stmt;

namespace framework::db {

class TSqlDialect;
class TStatementCache;

// The engine's statement under a prepared SQLite statement of the driver,
// null for any other.
sqlite3_stmt* SqliteStatement(const QSqlQuery& q);

// Binds the values by position as the driver binds them (texts and blobs in
// place, null texts as NULL, integers and floats as numbers); bound holds
// what the texts and blobs bound point into until the statement is reset.
// False, with nothing bound, when a value is of a kind the driver converts
// first. A refused value throws TDbException.
bool BindSqliteValues(sqlite3_stmt* s, const TSqlDialect& dialect, const TSqlValues& values,
                      QVarLengthArray<QVariant, 16>& bound);

// Results longer than this are left to the driver by the director's run of
// a select, which reads a long result row by row.
constexpr int kSqliteReadRows = 128;

// Runs the statement sql, which answers rows, with its values on SQLite
// through the connection's cache of prepared statements, and reads its rows
// whole into rows. The statement is reset at once, so a look-up never keeps
// its read open. With columns, their index is set there (from the cache when
// the statement ran before) and rows.columns is left empty; without, the
// names are in rows.columns. A limit above 0 gives up on a result longer
// than it, and on that statement from then on.
//
// False, with nothing kept and the statement back in the cache, when this
// is not SQLite, the statement answers no columns, a value is of another
// kind or the result is too long: the driver runs it then. A failure throws
// TDbException as the driver's run would.
bool RunSqliteRead(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql, const TSqlValues& values,
                   TStatementCache& cache, TRows& rows, TColumnIndex* columns = nullptr, int limit = 0);

// The same run handing each row to the sink as it is read (start first), the
// cells read from the engine's row as the rows above hold them; no result is
// too long for it. False as above, before the sink has been started.
bool RunSqliteRead(QSqlDatabase& db, const TSqlDialect& dialect, const QString& sql, const TSqlValues& values,
                   TStatementCache& cache, const TRowSink& sink, TColumnIndex& columns);

} // namespace framework::db
