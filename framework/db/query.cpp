/*
 * Holds one SQL statement with its bound values and serves the rows of its last run. A run ends in
 * one of the Attach methods, each of which first closes the former result and then sets up one row
 * source: a live driver query, a cursor, or rows held in memory. First, Next and Last move over
 * that source under shared state (the row number and the end and empty flags), and the field
 * getters read the current row through valueAt. Closing hands a prepared statement back to its
 * home together with the column index. The statement's text and its select check are worked out on
 * demand and kept per thread.
 */
#include "framework/db/query.h"

#include <QSqlDriver>

#include <limits>
#include <stdexcept>
#include <QSqlRecord>

#include "framework/db/dialect.h"

namespace framework::db {

namespace {
// Atomic because queries are created and destroyed on several threads, while LiveCount reads one
// total for the process.
std::atomic<int> liveQueries{0};
}

// A null gives an empty string, so callers who must tell null from empty text ask IsNull. Doubles
// and date-times are formatted here, ahead of the dialect, so their text does not depend on the
// engine.
QString TFieldValue::AsString() const {
    if (value_.isNull())
        return {};
    if (value_.typeId() == QMetaType::Double) {
        const double d = value_.toDouble();
        return GeneralFloatText(d);
    }
    if (value_.typeId() == QMetaType::QDateTime)
        return SqlDateText(platform::toDateTimeValue(value_.toDateTime()));
    return dialect_ ? dialect_->ReadText(value_) : value_.toString();
}

// Narrows the 64-bit reading without a range check: 4294967297 comes back as 1.
qint32 TFieldValue::AsInteger() const { return qint32(AsInt64()); }

// Null and text that is no number both give 0. Text with a fraction fails the whole-number
// conversion and is read as a double, then cut toward zero: "12.7" gives 12.
qint64 TFieldValue::AsInt64() const {
    if (value_.isNull())
        return 0;
    // The engines' own whole-number kinds without the general conversion.
    switch (value_.typeId()) {
    case QMetaType::LongLong:
        return *static_cast<const qlonglong*>(value_.constData());
    case QMetaType::Int:
        return *static_cast<const int*>(value_.constData());
    case QMetaType::ULongLong:
        // Only values that fit a signed 64-bit number return here; a larger one leaves the switch
        // for the general conversion.
        if (const qulonglong u = *static_cast<const qulonglong*>(value_.constData());
            u <= qulonglong(std::numeric_limits<qint64>::max()))
            return qint64(u);
        break;
    default:
        break;
    }
    bool ok = false;
    const qint64 v = value_.toLongLong(&ok);
    if (ok)
        return v;
    const double d = value_.toDouble(&ok);
    return ok ? qint64(d) : 0;
}

// Gives 0.0 for a value that does not convert. Whole numbers beyond 2^53 may lose their last
// digits in a double.
double TFieldValue::AsFloat() const {
    // The engines' own number kinds without the general conversion.
    switch (value_.typeId()) {
    case QMetaType::Double:
        return *static_cast<const double*>(value_.constData());
    case QMetaType::LongLong:
        return double(*static_cast<const qlonglong*>(value_.constData()));
    case QMetaType::Int:
        return double(*static_cast<const int*>(value_.constData()));
    case QMetaType::ULongLong:
        return double(*static_cast<const qulonglong*>(value_.constData()));
    default:
        break;
    }
    bool ok = false;
    const double d = value_.toDouble(&ok);
    return ok ? d : 0.0;
}

// Without a dialect the value is taken as a date number already.
platform::TDateTime TFieldValue::AsDateTime() const {
    return dialect_ ? dialect_->ReadDateTime(value_) : value_.toDouble();
}

bool TFieldValue::AsBoolean() const {
    // A text's first character as it stands, unless it is the mark of an
    // escaped character (ReadText), which only the whole reading resolves.
    if (value_.typeId() == QMetaType::QString) {
        const QString& text = *static_cast<const QString*>(value_.constData());
        if (text.isEmpty())
            return false;
        const char16_t c = text.front().unicode();
        if (c != 0xE000)
            return c == u'1' || c == u'T' || c == u'Y' || c == u't' || c == u'y';
    }
    // Other kinds are judged by the first character of their text, not by being non-zero: a number
    // shown as 10 is true, one shown as 2 or -1 is false.
    const QString s = AsString();
    if (s.isEmpty())
        return false;
    const QChar c = s[0];
    return c == QLatin1Char('1') || c == QLatin1Char('T') || c == QLatin1Char('Y') || c == QLatin1Char('t') ||
           c == QLatin1Char('y');
}

QByteArray TFieldValue::AsBytes() const { return value_.toByteArray(); }

TBASEQuery::TBASEQuery() { liveQueries.fetch_add(1); }

TBASEQuery::~TBASEQuery() {
    // Closing here gives a statement that is still open back to its home before the members are
    // destroyed.
    SetActive(false);
    liveQueries.fetch_sub(1);
}

int TBASEQuery::LiveCount() { return liveQueries.load(); }

// Replaces the lines only; values bound before stay bound.
void TBASEQuery::SetText(const QString& text) {
    sql_ = text.split(QLatin1Char('\n'));
}

// The lines are taken from the call before it is moved from. Bound values are dropped because a
// procedure carries its own arguments.
void TBASEQuery::SetProcedure(TProcedureCall call) {
    sql_ = call.text.split(QLatin1Char('\n'));
    values_.clear();
    procedure_ = std::move(call);
}

void TBASEQuery::SetValues(const TSqlValues& values) { values_ = values; }

namespace {
// The shapes worked out last on this thread. Statements built from one kept
// list of lines share its storage, so the next query of that list takes the
// text and the select check as they are. The copies held here keep the
// storage alive and shared: a change to the lines detaches them from it.
// One captured sale's save alone runs more shapes than sixteen.
struct TLastShape {
    QStringList lines;
    QString text;
    // -1 marks a slot never filled, 0 a text without a select line, 1 a text with one.
    signed char selectLine = -1;
};
constexpr size_t kLastShapes = 64;
struct TLastShapes {
    TLastShape shapes[kLastShapes];
    size_t next = 0;
    // Compares the address of the storage, not the strings, so a lookup costs the same however
    // long the statement is. An equal text built separately is not found and is simply worked out
    // anew.
    const TLastShape* find(const QStringList& lines) const {
        for (const TLastShape& s : shapes)
            if (s.selectLine >= 0 && s.lines.constData() == lines.constData() && s.lines.size() == lines.size())
                return &s;
        return nullptr;
    }
    // Fills the slots in a ring: after slot 63 the next is 0 again, so the oldest shape is
    // overwritten.
    void keep(const QStringList& lines, const QString& text, signed char selectLine) {
        shapes[next] = TLastShape{lines, text, selectLine};
        next = (next + 1) % kLastShapes;
    }
};
// One set per thread, so no lock is needed.
thread_local TLastShapes lastShapes;
} // namespace

void TBASEQuery::shape() const {
    // The kept copy shares the lines' storage until they change: a list
    // changed in place through GetSQL detaches from it, so the same storage
    // means the same lines.
    if (selectLine_ >= 0 && sql_.constData() == shapeLines_.constData() && sql_.size() == shapeLines_.size())
        return;
    // Taking the copy before the work makes the storage shared. A later change through GetSQL then
    // has to detach, which is what the address test above relies on.
    shapeLines_ = sql_;
    if (!sql_.isEmpty())
        if (const TLastShape* known = lastShapes.find(sql_)) {
            text_ = known->text;
            selectLine_ = known->selectLine;
            return;
        }
    // One line is its own text: it shares the line's storage, which a
    // statement written as one literal keeps from one run to the next.
    text_ = sql_.size() == 1 ? sql_.front() : sql_.join(QLatin1Char('\n'));
    selectLine_ = 0;
    // Any line may decide: a statement whose first line is a WITH clause counts as a select once a
    // later line begins with SELECT.
    for (const QString& line : sql_) {
        // b and e close in on the line without copying it; control characters such as tabs and
        // carriage returns count as blanks.
        qsizetype b = 0, e = line.size();
        while (b < e && line[b].unicode() <= ' ') ++b;
        while (e > b && line[e - 1].unicode() <= ' ') --e;
        if (QStringView(line).mid(b, e - b).startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive)) {
            selectLine_ = 1;
            break;
        }
    }
    if (!sql_.isEmpty())
        lastShapes.keep(sql_, text_, selectLine_);
}

QString TBASEQuery::Text() const {
    shape();
    return text_;
}

QStringList TBASEQuery::ShownLines() const {
    if (procedure_)
        return MaskSecrets(procedure_->text).split(QLatin1Char('\n'));
    // Masking comes after the values are written in, so that secrets that arrived as bound values
    // are masked too.
    return MaskSecrets(RenderStatement(Text(), values_)).split(QLatin1Char('\n'));
}

QString TBASEQuery::ShownText() const {
    QString text = procedure_ ? MaskSecrets(procedure_->text) : MaskSecrets(RenderStatement(Text(), values_));
    // Two lines "A" and "B" become "A B " with the blank at the end.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text += QLatin1Char(' ');
    return text;
}

bool TBASEQuery::IsSelectQuery() const {
    if (ForceSelect)
        return true;
    shape();
    return selectLine_ == 1;
}

void TBASEQuery::AttachResult(std::unique_ptr<QSqlQuery> q, const TSqlDialect* dialect, bool hasRows,
                              int rowsAffected, std::shared_ptr<TStatementHome> home, const QString& homeKey,
                              const TColumnIndex* columns) {
    // Has to come before home_ is replaced: closing returns the former statement, and it must go
    // to its own home under its own key.
    SetActive(false);
    dialect_ = dialect;
    rowsAffected_ = rowsAffected;
    home_ = std::move(home);
    homeKey_ = homeKey;
    lastInsertID_ = QVariant();
    if (!hasRows) {
        // SQLite answers from the connection at no cost; other drivers
        // may run a statement of their own for it, so they are not asked.
        if (q && q->driver() && q->driver()->dbmsType() == QSqlDriver::SQLite)
            lastInsertID_ = q->lastInsertId();
        // The insert ID is read above because the statement is finished and given away here. The
        // query stays closed, so no columns are returned with it.
        release(std::move(q));
        return;
    }
    live_ = std::move(q);
    active_ = true;
    indexColumns(columns);
    // The first row is fetched at once; that is how the query learns whether the result is empty.
    eof_ = !live_->next();
    empty_ = eof_;
    pos_ = 0;
}

void TBASEQuery::AttachRows(TRows rows, const TSqlDialect* dialect) {
    SetActive(false);
    dialect_ = dialect;
    rows_ = std::move(rows);
    active_ = true;
    indexColumns();
    pos_ = 0;
    eof_ = rows_->rows.isEmpty();
    empty_ = eof_;
    rowsAffected_ = int(rows_->rows.size());
}

// For the names "ID", "id" and "Id" the exact index holds three entries, 0, 1 and 2, while the
// lower-case index holds only "id" at 0.
TColumnIndex IndexColumnNames(const QStringList& names) {
    TColumnIndex index;
    index.names = names;
    index.lower.reserve(names.size());
    index.exact.reserve(names.size());
    for (int i = 0; i < names.size(); ++i) {
        if (!index.exact.contains(names[i]))
            index.exact.insert(names[i], i);
        const QString key = names[i].toLower();
        if (!index.lower.contains(key))
            index.lower.insert(key, i);
    }
    index.valid = true;
    return index;
}

void TBASEQuery::AttachReadRows(TRows rows, const TSqlDialect* dialect, const TColumnIndex& columns, TReadAgain again) {
    SetActive(false);
    dialect_ = dialect;
    rows_ = std::move(rows);
    again_ = std::move(again);
    active_ = true;
    // A ready index saves building the hashes again; without one the names come from the columns
    // of the rows.
    if (columns.valid) {
        names_ = columns.names;
        index_ = columns.lower;
        exact_ = columns.exact;
    } else {
        indexColumns();
    }
    pos_ = 0;
    eof_ = rows_->rows.isEmpty();
    empty_ = eof_;
    rowsAffected_ = 0;
    lastInsertID_ = QVariant();
}

void TBASEQuery::AttachFedRows(const TSqlDialect* dialect, const TColumnIndex& columns) {
    AttachReadRows(TRows(), dialect, columns, {});
    // Set last, since AttachReadRows closes the old result and that clears the flag. The query is
    // now open but at its end, with its column names known.
    sinkFed_ = true;
}

namespace {
// Shows the query's current row as cells. It keeps a reference only, so the query has to outlive
// it.
struct TQueryCells final : TRowCells {
    const TBASEQuery& query;
    explicit TQueryCells(const TBASEQuery& q) : query(q) {}
    TFieldValue Field(int i) const override { return query.Field(i); }
};
} // namespace

void FeedRows(TBASEQuery& query, const TRowSink& sink) {
    // The run itself gave these rows to the sink; going on would call start a second time.
    if (query.SinkFed())
        return;
    if (sink.start)
        sink.start();
    // One object serves the whole loop, because Field reads whichever row the query is at when it
    // is called.
    const TQueryCells cells(query);
    // On a query just run, First does nothing and the loop begins with the row already fetched; on
    // one that has moved on, it goes back first.
    for (query.First(); !query.GetEOF(); query.Next()) {
        sink.row(cells);
        if (sink.firstRowOnly)
            break;
    }
}

void TBASEQuery::AttachCursor(std::unique_ptr<TRowCursor> cursor, const TSqlDialect* dialect) {
    SetActive(false);
    dialect_ = dialect;
    rowsAffected_ = 0;
    lastInsertID_ = QVariant();
    // A command leaves only its row count: the cursor is freed on return and the query stays
    // closed.
    if (!cursor->HasRows()) {
        rowsAffected_ = cursor->RowsAffected();
        return;
    }
    cursor_ = std::move(cursor);
    active_ = true;
    indexColumns(&cursor_->Columns());
    eof_ = !cursor_->Next();
    empty_ = eof_;
    pos_ = 0;
}

void TBASEQuery::indexColumns(const TColumnIndex* known) {
    // A cursor has to bring a valid index, as the code below can read names only from held rows or
    // a live driver query.
    if (known && known->valid && !rows_) {
        names_ = known->names;
        index_ = known->lower;
        exact_ = known->exact;
        return;
    }
    QStringList names;
    if (rows_) {
        names = rows_->columns;
    } else if (live_) {
        const QSqlRecord rec = live_->record();
        for (int i = 0; i < rec.count(); ++i)
            names << rec.fieldName(i);
    }
    TColumnIndex index = IndexColumnNames(names);
    names_ = std::move(index.names);
    index_ = std::move(index.lower);
    exact_ = std::move(index.exact);
}

void TBASEQuery::AttachWrite(std::unique_ptr<QSqlQuery> q, const TSqlDialect* dialect, int rowsAffected,
                             const QVariant& insertID, std::shared_ptr<TStatementHome> home, const QString& homeKey) {
    SetActive(false);
    dialect_ = dialect;
    rowsAffected_ = rowsAffected;
    home_ = std::move(home);
    homeKey_ = homeKey;
    lastInsertID_ = insertID;
    release(std::move(q));
}

// Takes ownership. With a home the statement is returned for reuse, otherwise it is destroyed on
// leaving.
void TBASEQuery::release(std::unique_ptr<QSqlQuery> q) {
    if (!q)
        return;
    // Ends the read on the driver, so the statement holds no open result while it waits to be used
    // again.
    q->finish();
    if (home_) {
        TColumnIndex columns;
        // Only an open result has names that belong to this statement. The exact index goes along
        // with the spellings FieldByName has added, so the next run starts with them.
        if (active_ && !rows_) {
            columns.names = names_;
            columns.lower = index_;
            columns.exact = exact_;
            columns.valid = true;
        }
        home_->Return(homeKey_, std::move(q), std::move(columns));
    }
    home_.reset();
}

// Can only close; passing true changes nothing. Repeated closing is harmless.
void TBASEQuery::SetActive(bool active) {
    if (active)
        return;
    // Must run before the clearing below: release still reads active_, the names and both indexes.
    release(std::move(live_));
    cursor_.reset();
    rows_.reset();
    again_ = nullptr;
    names_.clear();
    index_.clear();
    exact_.clear();
    cached_.clear();
    useCached_ = false;
    sinkFed_ = false;
    active_ = false;
    eof_ = true;
    empty_ = true;
}

bool TBASEQuery::GetEOF() const { return eof_; }

bool TBASEQuery::IsEmpty() const { return empty_; }

void TBASEQuery::First() {
    if (!active_)
        return;
    useCached_ = false;
    // At the first row already, or a result that never had one: nothing to
    // go back to.
    const bool atFirst = pos_ == 0 && (!eof_ || empty_);
    if (rows_) {
        if (again_ && !atFirst) {
            // Rows read at the run are read again, as a live result runs again.
            TRows fresh;
            // When the rows cannot be read again, the old ones stay in place but the query stands
            // at its end.
            if (!again_(fresh)) {
                eof_ = true;
                return;
            }
            // Only the rows are replaced; the column names and indexes of the first run stay in
            // use.
            rows_->rows = std::move(fresh.rows);
        }
        pos_ = 0;
        eof_ = rows_->rows.isEmpty();
        return;
    }
    if (atFirst)
        return;
    // A forward-only result starts again by running again.
    if (cursor_) {
        pos_ = 0;
        // If the statement cannot run again, Next is not called and the query is at its end.
        eof_ = !cursor_->Rerun() || !cursor_->Next();
        return;
    }
    // The prepared statement keeps its bound values, so exec repeats the run with the same ones.
    live_->finish();
    if (!live_->exec()) {
        eof_ = true;
        return;
    }
    pos_ = 0;
    eof_ = !live_->next();
}

void TBASEQuery::Next() {
    if (!active_ || eof_)
        return;
    useCached_ = false;
    // For held rows this is the index read by valueAt. For the other sources it is only a count,
    // which lets First tell whether the result has moved.
    ++pos_;
    if (rows_)
        eof_ = pos_ >= rows_->rows.size();
    else if (cursor_)
        eof_ = !cursor_->Next();
    else
        eof_ = !live_->next();
}

void TBASEQuery::Last() {
    if (!active_ || empty_)
        return;
    if (rows_) {
        // Past the end, rows that can be read again are, as a live result would be; from any other
        // row a jump is enough.
        if (again_ && eof_) {
            First();
            if (eof_)
                return;
        }
        pos_ = int(rows_->rows.size()) - 1;
        eof_ = false;
        return;
    }
    if (eof_)
        First();
    // A forward-only read shows that a row was the last only by failing to move on, so each row is
    // copied before the next is tried.
    QVector<QVariant> row;
    while (!eof_) {
        row.resize(names_.size());
        for (int i = 0; i < names_.size(); ++i)
            row[i] = cursor_ ? cursor_->Value(i) : live_->value(i);
        ++pos_;
        eof_ = cursor_ ? !cursor_->Next() : !live_->next();
    }
    // With three rows read from the first, the count ends at 3 and goes back to 2, the index of
    // the last row.
    --pos_;
    cached_ = row;
    useCached_ = true;
    // The source itself is past its end, but the query is on a row again: reads come from the copy
    // until First or Next drops it.
    eof_ = false;
}

// Callers check first that the query is open and on a row. The copy made by Last takes precedence,
// because the source no longer stands on that row.
QVariant TBASEQuery::valueAt(int column) const {
    if (useCached_)
        return cached_.value(column);
    if (rows_)
        return rows_->rows[pos_].value(column);
    if (cursor_)
        return cursor_->Value(column);
    return live_->value(column);
}

// Looks at names only, so it also answers past the last row; after closing it is false, as the
// names are gone.
bool TBASEQuery::HasField(const QString& name) const { return index_.contains(name.toLower()); }

// The name is looked up before the state is checked. A closed query has no names and reports the
// field as not found; the closed dataset message comes for an open result past its last row.
TFieldValue TBASEQuery::FieldByName(const QString& name) const {
    int column = exact_.value(name, -1);
    if (column < 0) {
        column = index_.value(name.toLower(), -1);
        if (column < 0)
            throw std::runtime_error(("Field '" + name + "' not found").toStdString());
        // Remembers the caller's spelling, so that the next row finds it without lowering the
        // name.
        exact_.insert(name, column);
    }
    if (!active_ || eof_)
        throw std::runtime_error("Cannot perform this operation on a closed dataset");
    return TFieldValue(valueAt(column), dialect_);
}

TFieldValue TBASEQuery::Field(int i) const {
    if (!active_ || eof_ || i < 0 || i >= names_.size())
        throw std::runtime_error("Field index out of range");
    return TFieldValue(valueAt(i), dialect_);
}

} // namespace framework::db
