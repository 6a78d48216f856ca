#pragma once
// Query objects: one statement (SQL lines with bound values, or a call of a
// procedure of the host), the outcome of its last run and, after a select,
// its rows. A director runs it (TDatabaseDirector::ExecuteQuery); the caller
// owns and frees it. A query is used by one thread at a time, the thread of
// the director's connection that ran it.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <QHash>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "framework/db/dbtypes.h"
#include "framework/db/sqlvalue.h"

namespace framework::db {

class TSqlDialect;

// The columns of a result by name (implicitly shared, cheap to copy).
struct TColumnIndex {
    QStringList names;
    QHash<QString, int> lower; // lower-case names
    QHash<QString, int> exact; // names as the result spells them
    bool valid = false;
};

// The index of a result's columns of these names (the first of a name wins).
TColumnIndex IndexColumnNames(const QStringList& names);

// Where a statement goes when the query that ran it lets go of it: the cache
// of prepared statements of the connection it was prepared on. The columns
// of its last result go with it: a statement of the same text answers the
// same columns.
class TStatementHome {
public:
    virtual ~TStatementHome() = default;
    // Takes the finished statement back under the text it was prepared from.
    virtual void Return(const QString& text, std::unique_ptr<QSqlQuery> statement, TColumnIndex columns) = 0;
};

// Rows a procedure of the host answers.
struct TRows {
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

// Reads the rows of a statement again with the values of its first run:
// false, with rows left as they are, when it cannot run.
using TReadAgain = std::function<bool(TRows& rows)>;

// A call of a procedure of the host: its name, its arguments and the T-SQL
// text the original statement had, which logs and messages show.
struct TProcedureCall {
    QString name;
    TSqlValues args;
    QString text;
};

// The rows of a select read on an engine's own client library as they
// come (a dialect's), one row at a time.
class TRowCursor {
public:
    virtual ~TRowCursor() = default;
    // False when the statement answered no rows (a command); then RowsAffected.
    virtual bool HasRows() const = 0;
    virtual int RowsAffected() const = 0;
    virtual const TColumnIndex& Columns() const = 0;
    // Moves to the next row (the first, at the first call): false past the
    // last, or when the read failed, as a driver's forward-only read ends.
    virtual bool Next() = 0;
    virtual QVariant Value(int column) const = 0;
    // Runs the statement again with its values, before its first row:
    // false when it cannot run.
    virtual bool Rerun() = 0;
};

// One column of the current row.
class TFieldValue {
public:
    TFieldValue() = default;
    TFieldValue(QVariant v, const TSqlDialect* d) : value_(std::move(v)), dialect_(d) {}
    bool IsNull() const { return value_.isNull(); }
    QVariant Value() const { return value_; }
    int TypeId() const { return value_.typeId(); }
    // The value itself, moved out: the field holds none after.
    QVariant TakeValue() { return std::move(value_); }
    QString AsString() const;
    qint32 AsInteger() const;
    qint64 AsInt64() const;
    double AsFloat() const;
    platform::TDateTime AsDateTime() const;
    // True when the text begins with 1, T, Y, t or y.
    bool AsBoolean() const;
    QByteArray AsBytes() const;

private:
    QVariant value_;
    const TSqlDialect* dialect_ = nullptr;
};

// The cells of the row a read is at, each as the query's Field(i) answers
// it ("Field index out of range" outside the row).
class TRowCells {
public:
    virtual TFieldValue Field(int i) const = 0;
    // The cell as Field(i).AsInt64(), AsInteger(), AsFloat() and AsString()
    // read it; a read may answer them from its row without making the value.
    virtual qint64 Int64(int i) const { return Field(i).AsInt64(); }
    qint32 Integer(int i) const { return qint32(Int64(i)); }
    virtual double Float(int i) const { return Field(i).AsFloat(); }
    virtual QString Text(int i) const { return Field(i).AsString(); }
    // The number of a cell that holds a real (Field(i).Value() a double),
    // none for a cell of any other kind or none.
    virtual std::optional<double> Real(int i) const {
        const TFieldValue f = Field(i);
        if (f.IsNull() || f.Value().typeId() != QMetaType::Double)
            return std::nullopt;
        return f.AsFloat();
    }

protected:
    ~TRowCells() = default;
};

// Takes the rows of a select one at a time as they are read, in place of the
// query keeping them for First and Next: start before the first row of each
// run (a run tried again after a failure reads its rows again), row for each
// row. Neither runs a statement on the connection: the read is open.
struct TRowSink {
    std::function<void()> start;
    std::function<void(const TRowCells&)> row;
    // Only the first row is wanted (a look-up of one row): the read may end
    // after it, as a look-up by hand stops at its first row.
    bool firstRowOnly = false;
};

class TBASEQuery {
public:
    TBASEQuery();
    virtual ~TBASEQuery();
    TBASEQuery(const TBASEQuery&) = delete;
    TBASEQuery& operator=(const TBASEQuery&) = delete;

    TQueryState Status = TQueryState::qsPending;
    bool ForceSelect = false;

    // The statement. Values bind to the "?" markers in order.
    QStringList& GetSQL() { return sql_; }
    const QStringList& GetSQL() const { return sql_; }
    void SetSQL(const QStringList& lines) { sql_ = lines; }
    void SetText(const QString& text);
    void Bind(const TSqlValue& v) { values_.push_back(v); }
    // Binds a whole list at once, in place of the values bound so far.
    void SetValues(const TSqlValues& values);
    const TSqlValues& Values() const { return values_; }
    void ClearValues() { values_.clear(); }
    // Makes this query a call of a procedure of the host.
    void SetProcedure(TProcedureCall call);
    const TProcedureCall* Procedure() const { return procedure_ ? &*procedure_ : nullptr; }

    // The statement's lines joined with line breaks, as sent.
    QString Text() const;
    // The statement as logs, boxes and error files show it: one line per SQL
    // line (or the procedure's T-SQL), values written in, secrets masked.
    QStringList ShownLines() const;
    // ShownLines on one line: each line followed by a blank.
    QString ShownText() const;

    // True when a line starts with SELECT (blanks and letter case aside) or ForceSelect.
    bool IsSelectQuery() const;
    bool IsSuccessful() const {
        return Status == TQueryState::qsSuccessSelect || Status == TQueryState::qsSuccessExecute;
    }

    int GetRowsAffected() const { return rowsAffected_; }
    // The row ID the connection gave the insert this query ran, when the
    // driver tells it (invalid otherwise).
    QVariant GetLastInsertID() const { return lastInsertID_; }
    bool GetEOF() const;
    bool GetActive() const { return active_; }
    // Closing ends the result (and any lock a select holds); opening is the director's.
    void SetActive(bool active);
    bool IsEmpty() const;
    void First();
    void Next();
    void Last();
    // Raises std::runtime_error when the result has no such column.
    TFieldValue FieldByName(const QString& name) const;
    bool HasField(const QString& name) const;
    int FieldCount() const { return int(names_.size()); }
    QString FieldName(int i) const { return names_.value(i); }
    TFieldValue Field(int i) const;

    // Live query objects of the process.
    static int LiveCount();

    // The rows of the next run go to the sink as they are read when the
    // director's run can hand them over (SinkFed then, and the query holds
    // no rows); otherwise the query keeps them as ever. FeedRows hands them
    // over then.
    void SetRowSink(const TRowSink* sink) { sink_ = sink; }
    const TRowSink* RowSink() const { return sink_; }
    bool SinkFed() const { return sinkFed_; }
    // The director side: the run's rows went to the sink.
    void AttachFedRows(const TSqlDialect* dialect, const TColumnIndex& columns);

    // Director side: the result of a run. A statement with a home goes back
    // to it when the result ends (at once when it has no rows).
    void AttachResult(std::unique_ptr<QSqlQuery> q, const TSqlDialect* dialect, bool hasRows, int rowsAffected,
                      std::shared_ptr<TStatementHome> home = {}, const QString& homeKey = {},
                      const TColumnIndex* columns = nullptr);
    // The result of a write run outside the driver (no rows): the statement
    // goes back to its home as it is.
    void AttachWrite(std::unique_ptr<QSqlQuery> q, const TSqlDialect* dialect, int rowsAffected,
                     const QVariant& insertID, std::shared_ptr<TStatementHome> home, const QString& homeKey);
    void AttachRows(TRows rows, const TSqlDialect* dialect);
    // The rows of a select read whole at its run, their columns by name
    // (rows.columns may then be left empty) and how to read them again:
    // going back to the first row after moving past it reads them again, as
    // a live result runs its statement again.
    void AttachReadRows(TRows rows, const TSqlDialect* dialect, const TColumnIndex& columns, TReadAgain again);
    // The rows of a select as a cursor reads them.
    void AttachCursor(std::unique_ptr<TRowCursor> cursor, const TSqlDialect* dialect);

private:
    void shape() const;
    void indexColumns(const TColumnIndex* known = nullptr);
    QVariant valueAt(int column) const;
    void release(std::unique_ptr<QSqlQuery> q);

    QStringList sql_;
    TSqlValues values_;
    // Text() and the line scan of IsSelectQuery for the lines they were
    // worked out from: lines changed through GetSQL no longer share them.
    mutable QStringList shapeLines_;
    mutable QString text_;
    mutable signed char selectLine_ = -1;
    std::optional<TProcedureCall> procedure_;

    const TSqlDialect* dialect_ = nullptr;
    std::unique_ptr<QSqlQuery> live_;
    std::unique_ptr<TRowCursor> cursor_;
    std::shared_ptr<TStatementHome> home_;
    QString homeKey_;
    std::optional<TRows> rows_;
    TReadAgain again_;
    QStringList names_;
    QHash<QString, int> index_; // lower-case names
    // Names as the result spells them, and as callers have asked for them
    // (an engine that folds names to lower case finds them at once the next row).
    mutable QHash<QString, int> exact_;
    int pos_ = 0;           // row number of the current row
    bool eof_ = true;
    bool active_ = false;
    bool empty_ = true;
    int rowsAffected_ = 0;
    QVariant lastInsertID_;
    QVector<QVariant> cached_; // the current row of a live result after Last
    bool useCached_ = false;
    const TRowSink* sink_ = nullptr;
    bool sinkFed_ = false;
};

// Hands a run query's rows to the sink, unless its run did (SinkFed): start,
// then each row from the first.
void FeedRows(TBASEQuery& query, const TRowSink& sink);

using TPROJBASEQuery = TBASEQuery;

} // namespace framework::db
