/*
 * Turns an object or a manager into SQL, runs it through the database director and records the
 * outcome in State. The builders take column and value lines from the kind, and stores kept per
 * thread hold the finished text of recent statements, so a repeated one only binds new values.
 * Statements pass through runLines, which handles refusals and table tracking, while procedure
 * calls go through runCall. Load fills the one object or the whole list the companion serves. Save
 * chooses insert, update or delete by State, and MakePersistent finds the new row's key and tries
 * again when that key is taken.
 */
#include "framework/bo/bobjectdb.h"

#include <iterator>
#include <limits>
#include <vector>

#include "framework/bo/bmanager.h"
#include "framework/bo/boservices.h"
#include "framework/bo/filters.h"
#include "framework/bo/managerthread.h"
#include "framework/bo/threaddirector.h"
#include "framework/common/exceptions.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/tablestate.h"
#include "platform/mainthread.h"

namespace framework::bo {

using namespace framework::db;

namespace {
// These methods make the key before the insert, so the ID travels as a column of the statement.
// For the auto-number methods readIdentity fetches it afterwards.
bool generatesBefore(TIDGenerationType m) {
    return m == TIDGenerationType::itIncrementMax || m == TIDGenerationType::itFirstUnused ||
           m == TIDGenerationType::itTwoPartKey || m == TIDGenerationType::itStoredProc;
}
// Column names that are reserved words delimited, as the dialect writes them.
void delimitColumns(TSQLStrings& columns, const TSqlDialect& dialect) {
    // Changes the lines in place. The builders therefore look up and copy the plain names first,
    // as the kept shapes are keyed by those.
    for (QString& line : columns.Lines)
        line = dialect.Identifier(line);
}
QString what(const std::exception& e) {
    if (auto* fe = dynamic_cast<const framework::Exception*>(&e))
        return fe->Message();
    return QString::fromStdString(e.what());
}
} // namespace

// ---- kinds' defaults ----------------------------------------------------

TIDGenerationType TBASEObjectDB::DBDIDGenType() {
    // Without a director the key is taken to be numbered by the table itself and read back as the
    // highest ID.
    TDatabaseDirector* d = DatabaseDirector();
    return d ? d->IDGenerationKind : TIDGenerationType::itAutoNumberLast;
}

// Keeps the companion's director while a save runs (nested holds keep the first).
struct TDirectorHold {
    explicit TDirectorHold(TBASEObjectDB& db) : db_(db) {
        // The lookup must come before the count goes up: once holds_ is above zero,
        // DatabaseDirector answers with the held pointer, which is not set yet. A null result is
        // held as well.
        if (db_.holds_ == 0)
            db_.heldDirector_ = db_.DatabaseDirector();
        ++db_.holds_;
    }
    ~TDirectorHold() {
        if (--db_.holds_ == 0)
            db_.heldDirector_ = nullptr;
    }
    TDirectorHold(const TDirectorHold&) = delete;
    TDirectorHold& operator=(const TDirectorHold&) = delete;

private:
    TBASEObjectDB& db_;
};

namespace {
thread_local QString threadDirector;
} // namespace

// An empty code stands for the global director.
QString ThreadDirectorCode() { return threadDirector.isEmpty() ? kGlobalDirector : threadDirector; }

// Scopes nest: each remembers the code it found and puts it back, so they must end in reverse
// order and on the thread that opened them.
TThreadDirector::TThreadDirector(const QString& code) : previous_(threadDirector) { threadDirector = code; }
TThreadDirector::~TThreadDirector() { threadDirector = previous_; }

TDatabaseDirector* TBASEObjectDB::DatabaseDirector() {
    // The held director wins, then the companion's own code, then the thread's code. Any failure
    // on the way comes back as null, so callers test the pointer and need not catch.
    if (holds_ > 0)
        return heldDirector_;
    try {
        TDatasourceDirector* ds = Datasource();
        return ds ? ds->DatabaseDirector(DirectorCode.isEmpty() ? ThreadDirectorCode() : DirectorCode) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void TBASEObjectDB::Assign(const TBASEObjectDB* other) {
    if (!other)
        return;
    // DirectorCode and Owner are left out: a copy made from a cache keeps its own owner and goes
    // on using its own database.
    State = other->State;
    AuditDelete = other->AuditDelete;
}

void TBASEObjectDB::LoadObject(TBASEQuery& query) {
    // State becomes psLoaded only here, when a row has been read into an object; a companion that
    // serves a manager is left untouched.
    if (TBASEObject* o = OwnerObject()) {
        o->ID = query.FieldByName(QStringLiteral("ID")).AsInteger();
        State = psLoaded;
    }
}

void TBASEObjectDB::NextObject2(TBASEQuery& query, TManagerThread*, const QString& directorCode) {
    // The code is set before NextObject so that the row is handled under the director it came
    // from. The thread argument is ignored here.
    DirectorCode = directorCode;
    NextObject(query);
}

void TBASEObjectDB::GetDeleteSQL(TSQLStrings& lines) {
    ManipulationState = msUnknown;
    // Save never gets here with ID 0, because it first turns such a deletion into a logical one,
    // which Delete skips.
    const qint32 id = OwnerObject() ? OwnerObject()->ID : 0;
    lines.Add(QStringLiteral("delete from ") + TableName());
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(id)});
}

void TBASEObjectDB::GetWhereSQL(TSQLStrings& lines) {
    // ID 0 adds no condition. GenerateSQL then returns false and Load ends in psLoadErr, rather
    // than selecting the whole table and taking its first row.
    if (TBASEObject* o = OwnerObject(); o && o->ID != 0)
        lines.Add(QStringLiteral("  (ID = ?)"), {SqlInt(o->ID)});
}

// ---- statement builders -------------------------------------------------

const TSqlDialect& TBASEObjectDB::columnDialect() {
    TDatabaseDirector* d = DatabaseDirector();
    // Falls back to the SQLite dialect, so statement text can be built even when no director is
    // found.
    return d ? d->Dialect() : DialectOf(TBackend::SQLite);
}

namespace {
// The lines a builder made for one shape of statement, kept per thread. They
// depend only on the statement's kind, the engine, the table, the column
// list and the value lines, so the next statement of that shape takes them
// as they are and binds its own values.
enum class TShapeKind { Select, Insert, InsertWithID, Update };
// The values list holds the text of the value lines, not the bound values, so rows with different
// data share a shape as long as those lines read the same. The backend is part of the key because
// delimiting and other text differ by engine.
struct TLinesShape {
    TShapeKind kind;
    TBackend backend;
    QString table;
    QStringList columns, values, lines;
};
constexpr size_t kKeptShapes = 32;
// At most kKeptShapes kept, the oldest replaced first.
template <class T>
struct TKeptShapesOf {
    std::vector<T> shapes;
    size_t next = 0;
    void keep(T shape) {
        // The store fills up to 32 shapes and then works as a ring: the 33rd takes the place of
        // the first, the 34th that of the second, and after index 31 it starts again at 0.
        if (shapes.size() < kKeptShapes) {
            shapes.push_back(std::move(shape));
            return;
        }
        shapes[next] = std::move(shape);
        next = (next + 1) % kKeptShapes;
    }
};
thread_local TKeptShapesOf<TLinesShape> keptShapes;

// The pointer leads into the store and holds only until the next keep on this thread, which may
// move or replace the entry. The builders copy the list at once for that reason.
const QStringList* keptLines(TShapeKind kind, TBackend backend, const QString& table, const QStringList& columns,
                             const QStringList& values) {
    const auto matches = [&](const TLinesShape& s) {
        return s.kind == kind && s.backend == backend && s.table == table && s.columns == columns && s.values == values;
    };
    // The shape found last is most often the one asked for again.
    static thread_local size_t last = 0;
    // The remembered index may by now point at a replaced shape, so it is compared in full like
    // any other; a stale one costs only the search below.
    if (last < keptShapes.shapes.size() && matches(keptShapes.shapes[last]))
        return &keptShapes.shapes[last].lines;
    for (size_t i = 0; i < keptShapes.shapes.size(); ++i)
        if (matches(keptShapes.shapes[i])) {
            last = i;
            return &keptShapes.shapes[i].lines;
        }
    return nullptr;
}

// The column and value lists an insert is built from, kept per thread so a
// statement of a kept shape fills lists that already have their room. A
// kind whose lists build another insert meanwhile gets lists of its own.
struct TInsertLists {
    TSelectSQLStrings columns, given;
    bool inUse = false;
};
thread_local TInsertLists insertLists;

struct TInsertListsHold {
    // Whether the shared lists are free is noted before they are claimed. A nested insert finds
    // them in use and works on ownColumns and ownGiven, so it cannot clear lists the outer insert
    // is still reading.
    TInsertListsHold() : kept(!insertLists.inUse) {
        if (kept) {
            insertLists.inUse = true;
            insertLists.columns.Clear();
            insertLists.given.Clear();
        }
    }
    ~TInsertListsHold() {
        // Only the hold that claimed the lists gives them back; a nested one must leave the flag
        // set for the outer insert.
        if (kept)
            insertLists.inUse = false;
    }
    TInsertListsHold(const TInsertListsHold&) = delete;
    TInsertListsHold& operator=(const TInsertListsHold&) = delete;
    TSelectSQLStrings& columns() { return kept ? insertLists.columns : ownColumns; }
    TSelectSQLStrings& given() { return kept ? insertLists.given : ownGiven; }

private:
    bool kept;
    TSelectSQLStrings ownColumns, ownGiven;
};

void keepLines(TShapeKind kind, TBackend backend, const QString& table, const QStringList& columns,
               const QStringList& values, const QStringList& lines) {
    keptShapes.keep(TLinesShape{kind, backend, table, columns, values, lines});
}

// An insert's lines with the engine's returning clause on the last line.
// The lines of a kept shape get the same extended lines each time, shared,
// so the query takes their text and select check as they are instead of
// joining and checking a fresh copy for every row. The kept source copy
// holds its storage alive, so the same storage means the same lines.
struct TReturningLines {
    QStringList source, lines;
    QString returning;
};
thread_local TKeptShapesOf<TReturningLines> returningLines;

void withReturningID(QStringList& lines, const QString& returning) {
    // An engine without a returning clause gives an empty text, and the insert stays as it was
    // built.
    if (returning.isEmpty() || lines.isEmpty())
        return;
    // Lists are compared by storage address instead of line by line. This works only while callers
    // pass the kept list itself, shared and not modified since it was taken.
    for (const TReturningLines& r : returningLines.shapes)
        if (r.source.constData() == lines.constData() && r.source.size() == lines.size() && r.returning == returning) {
            lines = r.lines;
            return;
        }
    // This copy shares the storage of the lines, so the append below makes the lines detach and
    // leaves the source with the old storage. Copied after the append, it would never match again.
    const QStringList source = lines;
    lines.last() += returning;
    returningLines.keep(TReturningLines{source, lines, returning});
}
} // namespace

// Adds the select of the ID and the kind's columns to the statement, without any condition. The
// plain column names form the key of the kept shape.
void TBASEObjectDB::GetSelectSQLFromFields(TSQLStrings& lines) {
    ManipulationState = msUnknown;
    TSelectSQLStrings columns;
    SetFieldStrings(columns);
    const TSqlDialect& dialect = columnDialect();
    const QString table = TableName();
    if (const QStringList* kept = keptLines(TShapeKind::Select, dialect.Backend(), table, columns.Lines, {})) {
        // Assigning shares the kept storage, which is how GenerateSQL later recognises the select.
        // Appending to lines already there copies the text and gives that up.
        if (lines.Lines.isEmpty())
            lines.Lines = *kept;
        else
            lines.Lines << *kept;
        lines.Values.insert(lines.Values.end(), columns.Values.begin(), columns.Values.end());
        if (columns.IsRefused())
            lines.Refuse(columns.Refusal());
        return;
    }
    // Copied before the names are delimited and ID is put in front; otherwise the stored key would
    // differ from what the next call looks up.
    const QStringList given = columns.Lines;
    TSQLStrings made;
    delimitColumns(columns, dialect);
    // ID goes first, and after the delimiting, which must see only the kind's own columns.
    columns.Insert(0, QStringLiteral("ID"));
    columns.Format();
    made.Add(QStringLiteral("select"));
    made.Append(columns);
    made.Add(QStringLiteral("from "));
    made.Add(table);
    // The statement is built apart from the caller's lines, so the kept text never includes what
    // the caller had put there before.
    keepLines(TShapeKind::Select, dialect.Backend(), table, given, {}, made.Lines);
    lines.Append(made);
}

void TBASEObjectDB::GetCreateSQLFromFields(TSQLStrings& lines) {
    ManipulationState = msInsert;
    TInsertListsHold hold;
    TSelectSQLStrings& columns = hold.columns();
    TSelectSQLStrings& given = hold.given();
    TSelectSQLStrings values;
    SetFieldStrings(columns);
    SetObjectStrings(given);
    const TSqlDialect& dialect = columnDialect();
    const QString table = TableName();
    // The two kinds of insert must not share a shape: for the same column list one text has an
    // additional ID column and marker.
    const TShapeKind kind = IncludeID ? TShapeKind::InsertWithID : TShapeKind::Insert;
    qint32 id = 0;
    // Callers set IncludeID before building, as MakePersistent does, and the owner must already
    // hold the key made for this attempt.
    if (IncludeID)
        if (TBASEObject* o = OwnerObject())
            id = o->ID;
    if (const QStringList* kept = keptLines(kind, dialect.Backend(), table, columns.Lines, given.Lines)) {
        // An empty statement shares the kept lines instead of copying each.
        if (lines.Lines.isEmpty())
            lines.Lines = *kept;
        else
            lines.Lines << *kept;
        // The given values are this statement's alone: they move. A
        // statement that holds nothing else takes the list itself, and the
        // kept list gets room of the same size for the next row.
        if (lines.Values.empty() && columns.Values.empty() && !IncludeID) {
            // With 12 values the statement takes the vector of 12, and the emptied list gets room
            // for 12 again. The swap is allowed only when nothing else has to stand before these
            // values, hence the tests for an ID, column values and values already bound.
            const size_t count = given.Values.size();
            lines.Values.swap(given.Values);
            given.Values.reserve(count);
        } else {
            // Values must follow the order of the markers in the text: those of the columns, then
            // the ID, then the given ones.
            lines.Values.reserve(lines.Values.size() + columns.Values.size() + (IncludeID ? 1 : 0) + given.Values.size());
            lines.Values.insert(lines.Values.end(), columns.Values.begin(), columns.Values.end());
            if (IncludeID)
                lines.Values.push_back(SqlInt(id));
            lines.Values.insert(lines.Values.end(), std::make_move_iterator(given.Values.begin()),
                                std::make_move_iterator(given.Values.end()));
        }
        if (columns.IsRefused())
            lines.Refuse(columns.Refusal());
        if (given.IsRefused())
            lines.Refuse(given.Refusal());
        return;
    }
    const QStringList columnLines = columns.Lines;
    delimitColumns(columns, dialect);
    if (IncludeID) {
        columns.Insert(0, QStringLiteral("ID"));
        // The ID goes into the value list before the given values are appended, matching its first
        // place among the columns.
        values.AddValue(SqlInt(id));
    }
    values.Append(given);
    columns.Format();
    values.Format();
    TSQLStrings made;
    made.Add(QStringLiteral("insert into ") + table + QStringLiteral("("));
    made.Append(columns);
    made.Add(QStringLiteral(") VALUES ("));
    made.Append(values);
    made.Add(QStringLiteral(") "));
    // The given lines are still as the kind wrote them, because only the copy in values was
    // formatted. That keeps the key equal to what the next lookup compares.
    keepLines(kind, dialect.Backend(), table, columnLines, given.Lines, made.Lines);
    lines.Append(made);
}

void TBASEObjectDB::GetUpdateSQLFromFields(TSQLStrings& lines) {
    ManipulationState = msUpdate;
    TSelectSQLStrings columns, values;
    SetFieldStrings(columns);
    SetObjectStrings(values);
    // Columns and values are paired by position, so a differing count would write values into the
    // wrong columns. It is checked before the kept shapes are consulted, and the exception leaves
    // the statement without lines.
    if (columns.Count() != values.Count())
        throw framework::Exception(QStringLiteral("Query Error : number of fields is not equal to number of values."));
    const TSqlDialect& dialect = columnDialect();
    const QString table = TableName();
    const TSqlValue id = SqlInt(OwnerObject() ? OwnerObject()->ID : 0);
    if (const QStringList* kept = keptLines(TShapeKind::Update, dialect.Backend(), table, columns.Lines, values.Lines)) {
        // An empty statement shares the kept lines, so it keeps their text
        // and select check too; the values are this statement's alone.
        if (lines.Lines.isEmpty())
            lines.Lines = *kept;
        else
            lines.Lines << *kept;
        lines.Values.reserve(lines.Values.size() + values.Values.size() + 1);
        lines.Values.insert(lines.Values.end(), std::make_move_iterator(values.Values.begin()),
                            std::make_move_iterator(values.Values.end()));
        // The ID comes last because its marker stands in the condition after all the set pairs.
        lines.Values.push_back(id);
        if (values.IsRefused())
            lines.Refuse(values.Refusal());
        return;
    }
    const QStringList columnLines = columns.Lines;
    delimitColumns(columns, dialect);
    // The pairs keep the values' order, so the markers stay in step.
    TSelectSQLStrings pairs;
    // Columns Code and Name with the value lines "?" and "?" become the pairs "Code = ?" and "Name
    // = ?".
    for (int i = 0; i < columns.Count(); ++i)
        pairs.Lines << columns.Lines[i] + QStringLiteral(" = ") + values.Lines[i];
    pairs.Values = values.Values;
    if (values.IsRefused())
        pairs.Refuse(values.Refusal());
    pairs.Format();
    TSQLStrings made;
    made.Add(QStringLiteral("update ") + table + QStringLiteral(" set "));
    made.Append(pairs);
    made.Add(QStringLiteral("WHERE "));
    made.Add(QStringLiteral("  ID = ?"), {id});
    keepLines(TShapeKind::Update, dialect.Backend(), table, columnLines, values.Lines, made.Lines);
    lines.Append(made);
}

namespace {
// A kept select followed by its condition lines, kept per thread as the
// shapes are: a load of the same select and condition shares these lines,
// so the statement's text and its select check are worked out once for it.
// The kept select lines are known by their storage (the copy held here keeps
// it alive, so no other list can take it meanwhile).
struct TWhereShape {
    QStringList select, where, lines;
};
thread_local TKeptShapesOf<TWhereShape> keptWheres;

// Tells whether these lines are a kept select by storage, not by text. A select built afresh for
// each call gets new storage every time, so an entry for it could never match again and would only
// push out useful ones.
bool isKeptSelect(const QStringList& lines) {
    for (const TLinesShape& s : keptShapes.shapes)
        if (s.kind == TShapeKind::Select && s.lines.constData() == lines.constData() && s.lines.size() == lines.size())
            return true;
    return false;
}
} // namespace

// Returns false when the object gives no condition. The lines then already hold a select without a
// where part, so the caller must not run them.
bool TBASEObjectDB::GenerateSQL(TSQLStrings& lines) {
    GetSelectSQL(lines);
    TWhereSQLStrings where;
    GetWhereSQL(where);
    if (where.IsEmpty())
        return false;
    where.Format();
    // The select is compared by address, and only the short condition text line by line.
    for (const TWhereShape& w : keptWheres.shapes)
        if (w.select.constData() == lines.Lines.constData() && w.select.size() == lines.Lines.size() &&
            w.where == where.Lines) {
            lines.Lines = w.lines;
            lines.Values.insert(lines.Values.end(), where.Values.begin(), where.Values.end());
            // A refusal must travel with the statement even when its text comes from the store, or
            // runLines would execute it. One already recorded is kept.
            if (where.IsRefused() && !lines.IsRefused())
                lines.Refuse(where.Refusal());
            return true;
        }
    // Holds the select's storage while the append below makes the statement detach from it. The
    // kept entry needs that storage as its key.
    const QStringList select = lines.Lines;
    lines.Append(where);
    if (isKeptSelect(select))
        keptWheres.keep(TWhereShape{select, where.Lines, lines.Lines});
    return true;
}

bool TBASEObjectDB::GenerateManagerSQL(TSQLStrings& lines) {
    // The parts go select, filter, order, and their values are bound in the same order. A filter
    // that adds no condition selects the whole table.
    GetSelectSQL(lines);
    TWhereSQLStrings where;
    GetWhereFilterSQL(where);
    where.Format();
    lines.Append(where);
    TSQLStrings order;
    GetOrderSQL(order);
    lines.Append(order);
    return true;
}

void TBASEObjectDB::GenerateManagerCountSQL(TSQLStrings& lines) {
    // Uses the same filter as the list itself, so the count agrees with what a load would select;
    // the order is left out because it cannot change a count.
    lines.Add(QStringLiteral("select count(ID) as recordcount from ") + TableName());
    TWhereSQLStrings where;
    GetWhereFilterSQL(where);
    where.Format();
    lines.Append(where);
}

// ---- running ------------------------------------------------------------

std::unique_ptr<TBASEQuery> TBASEObjectDB::runLines(const TSQLStrings& lines, bool tracking, const TRowSink* sink) {
    // Two kinds of failure leave here differently. A missing director or an exception while
    // creating or running the query is thrown on with its message, while a query that merely
    // failed is returned, and the caller has to ask IsSuccessful.
    TDatabaseDirector* d = DatabaseDirector();
    std::unique_ptr<TBASEQuery> q;
    try {
        if (!d)
            throw framework::Exception(QStringLiteral("no database director ") + GetDirectorCode());
        q = d->CreateQuery();
    } catch (const std::exception& e) {
        throw framework::Exception(QStringLiteral("Error creating query; ") + what(e));
    }
    if (lines.IsRefused()) {
        // An outside value could not be placed safely: nothing runs.
        q->SetSQL(lines.Lines);
        // The query gets an error status by hand, so callers see a refused statement as an
        // ordinary failed query and take their usual error path.
        q->Status = TQueryState::qsErrorSQL;
        ShowError(lines.Refusal());
        LogLine(QStringLiteral("DB"), QStringLiteral("[") + GetDirectorCode() + QStringLiteral("] refused : ") + lines.Refusal());
        return q;
    }
    q->SetSQL(lines.Lines);
    q->SetValues(lines.Values);
    q->SetRowSink(sink);
    // A select marks its table clean before it runs: the mark's own
    // statements must not run on the connection while its rows are read,
    // and a change made meanwhile is newer than the mark.
    const bool select = q->IsSelectQuery();
    // Whether this is a select can only be asked after SetSQL, so the marking has to stand between
    // setting the text and running it.
    if (tracking && select)
        track(*q);
    bool ok = false;
    try {
        d->ConnectQuery(*q);
        ok = d->ExecuteQuery(q.get());
    } catch (const std::exception& e) {
        throw framework::Exception(QStringLiteral("Error executing query; ") + what(e));
    }
    // A write marks the table dirty only after it succeeded; a failed one changed nothing that a
    // cache would have to read again.
    if (ok && tracking && !select)
        track(*q);
    if (sink && q->IsSuccessful())
        FeedRows(*q, *sink);
    return q;
}

std::unique_ptr<TBASEQuery> TBASEObjectDB::ExecuteSQL(const TSQLStrings& lines) { return runLines(lines, true); }

std::unique_ptr<TBASEQuery> TBASEObjectDB::ExecuteSQL(const TSQLStrings& lines, const TRowSink& sink) {
    return runLines(lines, true, &sink);
}

// Leaves the table marks alone. Counts and key lookups use it because they do not refresh any
// cache, and MakePersistent uses it to mark the table itself once the new ID is read.
std::unique_ptr<TBASEQuery> TBASEObjectDB::runPlain(const TSQLStrings& lines) { return runLines(lines, false); }

std::unique_ptr<TBASEQuery> TBASEObjectDB::runCall(const QString& procedure, const QString& text, const TSqlValues& args) {
    TDatabaseDirector* d = DatabaseDirector();
    if (!d)
        throw framework::Exception(QStringLiteral("Error creating query; no database director ") + GetDirectorCode());
    auto q = d->CreateQuery();
    q->SetProcedure(TProcedureCall{procedure, args, text});
    d->ConnectQuery(*q);
    // The result is not looked at here: a failed call comes back as a query that firstInteger
    // turns into 0. Only a missing director raises.
    d->ExecuteQuery(q.get());
    return q;
}

void TBASEObjectDB::track(const TBASEQuery& query) {
    TDatabaseDirector* d = DatabaseDirector();
    const QString table = TableName();
    // Does nothing unless the director tracks by table state and the kind names a table, so other
    // setups pay no additional statements.
    if (!d || d->TableTracking != TServerSyncType::syTableState || table.isEmpty())
        return;
    // A select means this process is about to hold the current rows; anything else means cached
    // rows may now be old.
    if (query.IsSelectQuery())
        d->TableStateManager().SetClean(table);
    else
        d->TableStateManager().SetDirty(table);
}

qint32 TBASEObjectDB::firstInteger(TBASEQuery* query, const QString& column) {
    // Zero stands for no answer: a failed query, no rows, or already at the end. Callers that look
    // for an ID can therefore test for 0 alone.
    if (!query || !query->IsSuccessful() || query->IsEmpty() || query->GetEOF())
        return 0;
    // Uses the first column when the result does not carry the expected name.
    return query->HasField(column) ? query->FieldByName(column).AsInteger() : query->Field(0).AsInteger();
}

// ---- ID and count queries -----------------------------------------------

qint32 TBASEObjectDB::GetLastIDCreated() {
    TSQLStrings lines;
    lines.Add(QStringLiteral("select max( ID ) as LastID from ") + TableName());
    return firstInteger(runPlain(lines).get(), QStringLiteral("LastID"));
}

qint32 TBASEObjectDB::GetFirstUnusedID() {
    const QString table = TableName();
    const QString text = QStringLiteral("declare @unusedID integer;\nexecute @unusedID = spGetTableUnusedID %1 , %2 , %3\n"
                                        "select @unusedID as UnusedID")
                             .arg(table)
                             .arg(UnusedIDLow)
                             .arg(UnusedIDHigh);
    // The call is given in two forms, as text for the engine and as a name with arguments, and
    // both must list the table and the bounds in the same order.
    auto q = runCall(QStringLiteral("spGetTableUnusedID"), text, {SqlConst(table), SqlInt(UnusedIDLow), SqlInt(UnusedIDHigh)});
    return firstInteger(q.get(), QStringLiteral("UnusedID"));
}

qint32 TBASEObjectDB::GenerateNewIDFromStoredProcedure() {
    const QString table = TableName();
    const QString text = QStringLiteral("declare @newID integer;\nexecute @newID = spGenUniqueTableID %1;\nselect @newID as value;")
                             .arg(table);
    auto q = runCall(QStringLiteral("spGenUniqueTableID"), text, {SqlConst(table)});
    return firstInteger(q.get(), QStringLiteral("value"));
}

qint32 TBASEObjectDB::GetIntegerFieldUnused(const QString& field, qint32 low, qint32 high, const QString& condition) {
    const QString table = TableName();
    // The condition is quoted for the text form but passed as it is among the bound arguments, so
    // quoting it there too would change its meaning.
    const QString text = QStringLiteral("declare @unusedID integer;\nexecute @unusedID = spGetTableUnusedInteger %1 , %2 , "
                                        "%3 , %4 , %5;\nselect @unusedID as UnusedID")
                             .arg(table, field)
                             .arg(low)
                             .arg(high)
                             .arg(QuotedText(condition));
    auto q = runCall(QStringLiteral("spGetTableUnusedInteger"), text,
                     {SqlConst(table), SqlConst(field), SqlInt(low), SqlInt(high), SqlText(condition)});
    return firstInteger(q.get(), QStringLiteral("UnusedID"));
}

qint32 TBASEObjectDB::GetIntegerFieldMax(const QString& field, const TSQLStrings& condition) {
    TSQLStrings lines;
    // The condition is appended directly after the table name, so it has to bring its own "where";
    // an empty one takes the maximum of the whole table.
    lines.Add(QStringLiteral("select max( ") + field + QStringLiteral(" ) as MaxValue from ") + TableName() + QStringLiteral(" "));
    lines.Append(condition);
    return firstInteger(runPlain(lines).get(), QStringLiteral("MaxValue"));
}

bool TBASEObjectDB::GetStringFieldUniqueList(const QString& field, QStringList* list) {
    if (!list)
        return false;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select distinct ") + field + QStringLiteral(" as StringValue from ") + TableName() +
              QStringLiteral(" "));
    // Empty and null texts are left out, so the list holds only values worth offering.
    lines.Add(QStringLiteral("where (") + field + QStringLiteral("<>'') and (") + field + QStringLiteral(" is not null)"));
    auto q = runPlain(lines);
    if (!q->IsSuccessful() || q->IsEmpty())
        return false;
    // Adds to whatever the list already holds, without clearing it. False means that nothing was
    // added, either because the query failed or because no value was found.
    for (; !q->GetEOF(); q->Next())
        *list << q->FieldByName(QStringLiteral("StringValue")).AsString();
    return true;
}

qint32 TBASEObjectDB::DataInstancesWhereSQL(const TSQLStrings& condition) {
    TSQLStrings lines;
    // The word "where" is already written here, unlike in GetIntegerFieldMax, so the condition
    // must not be empty and must not start with it.
    lines.Add(QStringLiteral("select count( ID ) as Instances from ") + TableName() + QStringLiteral(" where "));
    lines.Append(condition);
    return firstInteger(runPlain(lines).get(), QStringLiteral("Instances"));
}

qint32 TBASEObjectDB::DataInstances(const QString& field, const TSqlValue& value) {
    TSQLStrings lines;
    lines.Add(QStringLiteral("select count( ID ) as Instances from ") + TableName() + QStringLiteral(" where ") + field +
                  QStringLiteral(" = ?"),
              {value});
    // The owner's own stored row is not counted. When row 7 holds the code "A" and no other row
    // does, the object with ID 7 gets 0, while an unsaved object gets 1.
    if (TBASEObject* o = OwnerObject(); o && o->ID != 0)
        lines.Add(QStringLiteral("and ( ID <> ? ) "), {SqlInt(o->ID)});
    return firstInteger(runPlain(lines).get(), QStringLiteral("Instances"));
}

int TBASEObjectDB::BatchUpdate(const QStringList& columns, const TSqlValues& values) {
    // A result of -1 means that nothing was changed, because the lists did not fit together or the
    // statement failed; 0 means it ran and the filter matched no row.
    if (columns.isEmpty() || size_t(columns.size()) != values.size())
        return -1;
    TSelectSQLStrings pairs;
    for (qsizetype i = 0; i < columns.size(); ++i)
        pairs.Add(QStringLiteral("  ") + columnDialect().Identifier(columns[i]) + QStringLiteral(" = ?"), {values[size_t(i)]});
    pairs.Format();
    TSQLStrings lines;
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Append(pairs);
    // The filter is the manager's own, so a manager without one updates the whole table. Its
    // values come after those of the pairs, as its markers do.
    TWhereSQLStrings where;
    GetWhereFilterSQL(where);
    where.Format();
    lines.Append(where);
    auto q = ExecuteSQL(lines);
    return q->IsSuccessful() ? q->GetRowsAffected() : -1;
}

// Fills the manager and hands the same rows to the caller. Null comes back when the owner is no
// manager or the query failed; an error while reading rows still returns the query, with State at
// psLoadErr.
std::unique_ptr<TBASEQuery> TBASEObjectDB::ReportQuery() {
    if (!IsManagerObject())
        return nullptr;
    TSQLStrings lines;
    GenerateManagerSQL(lines);
    auto q = ExecuteSQL(lines);
    if (!q->IsSuccessful()) {
        State = psLoadErr;
        return nullptr;
    }
    try {
        State = psNew;
        for (; !q->GetEOF(); q->Next())
            NextObject(*q);
        State = psLoaded;
        // The loop has left the query at its end, so it is set back to the first row for the
        // caller.
        q->First();
    } catch (...) {
        State = psLoadErr;
    }
    return q;
}

qint32 TBASEObjectDB::LoadManagerCount() {
    TSQLStrings lines;
    GenerateManagerCountSQL(lines);
    try {
        auto q = runPlain(lines);
        if (!q->IsSuccessful()) {
            // The count alone cannot tell an empty table from a failure, since both give 0; State
            // shows the difference.
            State = psLoadErr;
            return 0;
        }
        return firstInteger(q.get(), QStringLiteral("recordcount"));
    } catch (...) {
        State = psLoadErr;
        return 0;
    }
}

// ---- states ---------------------------------------------------------------

TBASEObject* TBASEObjectDB::OwnerObject() const { return dynamic_cast<TBASEObject*>(Owner); }
// The cast gives null for an owner of the other sort. Load and Save rely on that to tell a single
// object from a list.
TBASEObjectManager* TBASEObjectDB::OwnerManager() const { return dynamic_cast<TBASEObjectManager*>(Owner); }
bool TBASEObjectDB::IsSingleObject() const { return OwnerObject() != nullptr; }
bool TBASEObjectDB::IsManagerObject() const { return OwnerManager() != nullptr; }

void TBASEObjectDB::SetChanged() {
    // Only a loaded row becomes changed. A new one has to stay new or it would be updated instead
    // of inserted, and a deleted one has to stay deleted.
    if (State == psLoaded)
        State = psChanged;
}

void TBASEObjectDB::SetDeleted() {
    // A row that was never stored has nothing to delete in the database, so it is only marked.
    // From psNew this gives psLogicallyDeleted, a second call keeps that, and from psLoaded it
    // gives psDeleted.
    State = (State == psNew || State == psLogicallyDeleted) ? psLogicallyDeleted : psDeleted;
}

bool TBASEObjectDB::IsDirty() {
    TDatabaseDirector* d = DatabaseDirector();
    // Without table tracking nobody records writes, so the answer is false and this test never
    // causes a reload.
    if (!d || d->TableTracking != TServerSyncType::syTableState)
        return false;
    return d->TableStateManager().IsDirty(TableName());
}

void TBASEObjectDB::SetDirty() {
    // Does not ask for the tracking setting, as IsDirty does, and sets the mark through the forced
    // call.
    if (TDatabaseDirector* d = DatabaseDirector())
        d->TableStateManager().SetDirtyForced(TableName());
}

void TBASEObjectDB::ResetDirtyCheck() {
    if (TDatabaseDirector* d = DatabaseDirector())
        d->TableStateManager().SetDirtyCheckForced(TableName());
}

// ---- load and save --------------------------------------------------------

void TBASEObjectDB::Load() {
    // A loaded companion is not read again; whoever wants fresh data calls SetNew first. Without a
    // director State stays as it is, so a later call can still load.
    if (State == psLoaded || !DatabaseDirector())
        return;
    if (IsSingleObject()) {
        try {
            TSQLStrings lines;
            if (!GenerateSQL(lines)) {
                State = psLoadErr;
                return;
            }
            auto q = ExecuteSQL(lines);
            if (!q->IsSuccessful()) {
                State = psLoadErr;
                return;
            }
            // No row is not an error: the object keeps its fields and its State, so one that was
            // new remains new.
            if (!q->IsEmpty())
                LoadObject(*q);
        } catch (...) {
            State = psLoadErr;
        }
        return;
    }
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    try {
        TSQLStrings lines;
        GenerateManagerSQL(lines);
        auto q = ExecuteSQL(lines);
        if (!q->IsSuccessful()) {
            State = psLoadErr;
            return;
        }
        // Set to new while rows are being read, so State says psLoaded only after the loop has
        // ended and an exception leaves psLoadErr.
        State = psNew;
        TManagerThread* thread = m->LoaderThread();
        // An unnamed director stays unnamed: the objects read through the
        // director of the thread that uses them.
        const QString code = DirectorCode;
        for (; !q->GetEOF() && !m->IsTerminated(); q->Next())
            NextObject2(*q, thread, code);
        // The query is released before ObjectsLoaded runs, so whatever that hook does finds no
        // open result of this load.
        q.reset();
        State = psLoaded;
        ObjectsLoaded();
    } catch (...) {
        State = psLoadErr;
    }
}

void TBASEObjectDB::Save() {
    TBASEObject* o = OwnerObject();
    if (!o)
        return;
    // Spans the whole save, so key generation, the insert and the reading of its identity go to
    // one director even if the thread's code would now resolve differently.
    TDirectorHold hold(*this);
    if (o->ID == 0 && State == psDeleted)
        State = psLogicallyDeleted; // never stored: nothing to delete, nothing to insert
    // An object without an ID has no row to update, whatever State says, so it is inserted.
    if (State != psLogicallyDeleted && o->ID == 0)
        State = psNew;
    if (State == psSaveErr)
        State = psChanged; // a failed update is tried again
    switch (State) {
    case psNew: {
        TSQLStrings validate;
        GetValidateSQL(validate);
        qint32 existing = 0;
        // A kind may supply a query that finds a row equal to the new one. Its ID column decides
        // the next step, with 0 meaning there is none.
        if (!validate.IsEmpty())
            existing = firstInteger(runPlain(validate).get(), QStringLiteral("ID"));
        if (existing == 0) {
            MakePersistent();
        } else if (o->InsertExists == ieUpdate) {
            // Takes over the found row's ID and saves again as an update. The nested call has an
            // ID and psChanged, so it cannot come back to this branch, and it sets the final State
            // itself.
            o->ID = existing;
            State = psChanged;
            Save();
            return;
        } else {
            // With ieIgnore nothing is written: the object is loaded again in place of the insert.
            o->Reload();
        }
        break;
    }
    case psChanged:
        Update();
        break;
    case psDeleted:
    case psLogicallyDeleted:
        // Runs for logically deleted objects too, although Delete then returns without a
        // statement.
        BeforeDelete();
        Delete();
        break;
    default:
        break;
    }
    // Deletion states and a failed save must survive: the first so that the object is not taken
    // for a stored row, the second so that the next Save tries again.
    if (State != psDeleted && State != psLogicallyDeleted && State != psSaveErr)
        State = psLoaded;
}

qint32 TBASEObjectDB::newIDByMethod(TIDGenerationType method) {
    switch (method) {
    case TIDGenerationType::itIncrementMax:
        // With 41 as the highest ID the next is 42, and a lookup that yields 0 gives 1. Another
        // writer may take the same number before the insert runs, which MakePersistent answers by
        // asking again.
        return GetLastIDCreated() + 1;
    case TIDGenerationType::itFirstUnused:
        return GetFirstUnusedID();
    case TIDGenerationType::itTwoPartKey: {
        TDatabaseDirector* d = DatabaseDirector();
        if (!d)
            return 0;
        // A key beyond the ID column's range is no key.
        const qint64 id = d->TableStateManager().GenerateTwoPartKey(TableName());
        // The largest key accepted is 2147483647; one more would not fit the ID and gives 0, which
        // the caller treats as no key.
        return id > 0 && id <= std::numeric_limits<qint32>::max() ? qint32(id) : 0;
    }
    case TIDGenerationType::itStoredProc:
        return GenerateNewIDFromStoredProcedure();
    default:
        return 0;
    }
}

void TBASEObjectDB::readIdentity(TBASEQuery& insert, TIDGenerationType method) {
    if (method != TIDGenerationType::itAutoNumberLast && method != TIDGenerationType::itAutoNumberIdentity)
        return; // the key was made before the insert
    TBASEObject* o = OwnerObject();
    if (method == TIDGenerationType::itAutoNumberLast) {
        // The highest ID in the table is taken for the new row's, read in a statement of its own
        // after the insert.
        o->ID = GetLastIDCreated();
        return;
    }
    // The identity of this insert, read on the same connection.
    TDatabaseDirector* d = DatabaseDirector();
    if (!d->Dialect().ReturningID().isEmpty()) {
        // The insert itself carried the returning clause, so its first field is the new ID.
        // Without a row the ID stays 0.
        o->ID = insert.GetActive() && !insert.IsEmpty() ? insert.Field(0).AsInteger() : 0;
        return;
    }
    // The driver's answer for this insert saves a second statement.
    const QVariant known = insert.GetLastInsertID();
    if (known.isValid() && known.toLongLong() > 0) {
        o->ID = qint32(known.toLongLong());
        return;
    }
    TSQLStrings lines;
    lines.Add(d->Dialect().LastInsertID() + QStringLiteral(" as LastID"));
    // The last resort is a further statement, which answers for the connection and so must run
    // before another insert on it.
    o->ID = firstInteger(runPlain(lines).get(), QStringLiteral("LastID"));
}

void TBASEObjectDB::MakePersistent() {
    TBASEObject* o = OwnerObject();
    if (!o)
        return;
    TDirectorHold hold(*this);
    const QString table = TableName();
    int duplicates = 0;
    // Each round makes a key, inserts and leaves on success or on any error other than a taken
    // key. The key method is asked for anew in every round.
    for (;;) {
        const TIDGenerationType method = DBDIDGenType();
        const bool before = generatesBefore(method);
        // Must be set before GetCreateSQL, which reads it to decide whether the ID is a column of
        // the insert.
        IncludeID = before;
        if (before) {
            o->ID = newIDByMethod(method);
            if (o->ID <= 0) {
                // A failed key generation leaves the object without an ID, so a later Save treats
                // it as new again.
                o->ID = 0;
                State = psSaveErr;
                ShowError(QStringLiteral("Could not generate a new primary key ( ") + table + QStringLiteral(" )"));
                return;
            }
        } else {
            o->ID = 0;
        }
        TSQLStrings lines;
        GetCreateSQL(lines);
        // Only the identity method reads its key from the insert's result, so only then is the
        // returning clause added.
        if (method == TIDGenerationType::itAutoNumberIdentity && !lines.IsEmpty())
            if (TDatabaseDirector* d = DatabaseDirector())
                withReturningID(lines.Lines, d->Dialect().ReturningID());
        auto q = runPlain(lines);
        if (q->IsSuccessful()) {
            // The identity is read before the table is marked dirty, since statements of the mark
            // could come between the insert and the question for its last ID.
            readIdentity(*q, method);
            track(*q);
            State = psLoaded;
            return;
        }
        State = psSaveErr;
        // Kept for the message, because the ID is cleared next. A key that was not stored must not
        // remain on the object, or the next Save would take it for an existing row.
        const qint32 failed = o->ID;
        if (before)
            o->ID = 0;
        // Trying again helps only against a taken key; any other failure would repeat, so the save
        // ends with psSaveErr.
        if (q->Status != TQueryState::qsErrorUniqueID)
            return;
        ++duplicates;
        const QString attempting = QStringLiteral("Attempting to generate new primary key ( ") + table +
                                   QStringLiteral(" ID:") + QString::number(failed) + QStringLiteral(")");
        // A worker's save (sale intake, an update thread) may meet many taken
        // keys in a row: its note goes to the log, never a box per key.
        if (platform::isMainThread())
            ShowInformation(attempting, 3);
        else
            LogLine(table, attempting);
        // After 5, 10, 15 and so on taken keys the table's key source is told to start afresh, as
        // it has probably fallen behind the rows.
        if (duplicates % 5 == 0)
            if (TDatabaseDirector* d = DatabaseDirector())
                d->TableStateManager().ForceNewTblKeyRequired(table);
        // Bounds the loop, so a key source that keeps giving taken numbers ends in one error and
        // psSaveErr, not in an endless save.
        if (duplicates >= kDuplicateKeyAttempts) {
            ShowError(QStringLiteral("Could not store a new row in ") + table + QStringLiteral(": ") +
                      QString::number(duplicates) + QStringLiteral(" new primary keys in a row were already taken."));
            return;
        }
    }
}

void TBASEObjectDB::Update() {
    TSQLStrings lines;
    GetUpdateSQL(lines);
    auto q = ExecuteSQL(lines);
    // The row count carries the outcome: -1 for a failed statement, 0 when the ID matched no row,
    // 1 for the normal case.
    const int rows = q->IsSuccessful() ? q->GetRowsAffected() : -1;
    // A failure or a missing row leaves psSaveErr, which the next Save turns back into psChanged
    // and so into another update.
    State = rows > 0 ? psLoaded : psSaveErr;
    if (QuietUpdate) {
        // A quiet kind's row may be gone or doubled (a till dropped the table
        // meanwhile): that passes, with one line in the log and no box.
        if (rows >= 0) {
            State = psLoaded;
            if (rows != 1)
                LogLine(TableName(), QStringLiteral("Quiet update changed %1 rows: ").arg(rows) + lines.LiteralText());
        }
        return;
    }
    if (rows == -1)
        ShowError(QStringLiteral("Error encountered in query."));
    else if (rows == 0)
        ShowError(QStringLiteral("Error : No rows were affected by update") + lines.LiteralText());
    else if (rows > 1)
        ShowError(QStringLiteral("Error : More than one row was affected by update"));
}

void TBASEObjectDB::Delete() {
    // State stays psDeleted afterwards, and a logically deleted object stops here because it has
    // no row.
    if (State != psDeleted)
        return;
    TSQLStrings lines;
    // A kind with AuditDelete supplies its own statement in place of the plain delete.
    if (AuditDelete)
        GetAuditDeleteSQL(lines);
    else
        GetDeleteSQL(lines);
    ExecuteSQL(lines);
}

// ---- filter conditions ------------------------------------------------------

void TBASEObjectDB::AddIDListCondition(TSQLStrings& where, const QString& column, const QString& list, bool notIn) {
    // An empty list means no filter. A list with text but no usable number is refused instead,
    // because dropping the condition would let the statement reach every row.
    if (list.isEmpty())
        return;
    const QList<qint64> numbers = IDListNumbers(list);
    if (numbers.isEmpty()) {
        where.Refuse(QStringLiteral("Invalid identifier list : ") + list);
        return;
    }
    // Each number gets its own marker and bound value: 3, 7 and 9 give " in ( ?,?,? ) " with three
    // values.
    QStringList marks;
    TSqlValues values;
    for (qint64 n : numbers) {
        marks << QStringLiteral("?");
        values.push_back(SqlInt(n));
    }
    where.Add(QStringLiteral("  ") + column + (notIn ? QStringLiteral(" not in ( ") : QStringLiteral(" in ( ")) +
                  marks.join(QLatin1Char(',')) + QStringLiteral(" ) "),
              values);
}

void TBASEObjectDB::AddTextCondition(TSQLStrings& where, const QString& column, const QString& text) {
    // An empty text means that the column is not filtered, so this cannot be used to find rows
    // whose column is empty.
    if (text.isEmpty())
        return;
    TDatabaseDirector* d = DatabaseDirector();
    const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
    where.Add(QStringLiteral("  ") + dialect.EqualsNoCase(column), {SqlText(text)});
}

void TBASEObjectDB::AddSubstringCondition(TSQLStrings& where, const QString& column, const QString& text) {
    // The text "ab" is bound as "%ab%" and so matches anywhere in the column. An empty text would
    // match everything and adds no condition.
    if (text.isEmpty())
        return;
    TDatabaseDirector* d = DatabaseDirector();
    const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
    where.Add(QStringLiteral("  ") + dialect.LikeNoCase(column),
              {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
}

void TBASEObjectDB::AddIntegerCondition(TSQLStrings& where, const QString& column, qint64 value) {
    // Zero means unfiltered, so rows whose column holds 0 cannot be asked for this way.
    if (value != 0)
        where.Add(QStringLiteral("  ") + column + QStringLiteral(" = ?"), {SqlInt(value)});
}

void TBASEObjectDB::AddBooleanCondition(TSQLStrings& where, const QString& column, TBooleanFilter filter) {
    // Three settings, two conditions: unfiltered adds nothing, bfFilterYes binds true and anything
    // else binds false.
    if (filter != bfUnfiltered)
        where.Add(QStringLiteral("  ") + column + QStringLiteral(" = ?"), {SqlBool(filter == bfFilterYes)});
}

void TBASEObjectDB::AddDateAfterCondition(TSQLStrings& where, const QString& column, double date) {
    // Values below 1.0 count as no date. The bound itself is included here and excluded in
    // AddDateBeforeCondition, so ranges that meet at one date do not share rows.
    if (date >= 1.0)
        where.Add(QStringLiteral("  ") + column + QStringLiteral(" >= ?"), {SqlDate(date)});
}

void TBASEObjectDB::AddDateBeforeCondition(TSQLStrings& where, const QString& column, double date) {
    // From 100.0 and before 101.0 takes in 100.0 and 100.5 but not 101.0; to include a whole last
    // day, the caller passes the start of the day after it.
    if (date >= 1.0)
        where.Add(QStringLiteral("  ") + column + QStringLiteral(" < ?"), {SqlDate(date)});
}

} // namespace framework::bo
