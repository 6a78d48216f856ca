#include "framework/bo/rowbatch.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "framework/db/director.h"
#include "framework/db/insertrows.h"

namespace framework::bo {

using namespace framework::db;

namespace {

struct TNewRow {
    TBASEObject* row;
    TSQLStrings values;
};

// The insert of `count` rows of these columns, with the engine's answer of
// their keys.
QString insertText(const QString& table, const QStringList& columns, size_t count, const TSqlDialect& dialect) {
    QString marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
    QString names;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i)
            names += QStringLiteral(", ");
        names += dialect.Identifier(columns[i]);
    }
    return RowsText(QStringLiteral("insert into ") + table + QStringLiteral(" (") + names + QStringLiteral(") VALUES "),
                    QLatin1Char('(') + marks + QLatin1Char(')'), count) +
           InsertRowsKeys(dialect).suffix;
}

// The statement texts of the inserts written, by table, columns and count,
// kept per thread so the insert of a sale's ten lines is written once (and
// its lines' storage, the same each time, lets the query find its text).
struct TKeptInsert {
    QString table;
    QStringList columns;
    size_t count;
    TBackend backend;
    QStringList lines;
};
const QStringList& keptInsert(const QString& table, const QStringList& columns, size_t count, const TSqlDialect& dialect) {
    constexpr size_t kKept = 32;
    thread_local std::vector<TKeptInsert> kept;
    thread_local size_t next = 0;
    for (const TKeptInsert& k : kept)
        if (k.count == count && k.backend == dialect.Backend() && k.table == table && k.columns == columns)
            return k.lines;
    TKeptInsert made{table, columns, count, dialect.Backend(), {insertText(table, columns, count, dialect)}};
    if (kept.size() < kKept) {
        kept.push_back(std::move(made));
        return kept.back().lines;
    }
    TKeptInsert& slot = kept[next];
    next = (next + 1) % kKept;
    slot = std::move(made);
    return slot.lines;
}

// Writes rows [from, from + count) of one run by one insert; false when the
// insert was refused for a duplicate key (nothing of it stored).
bool insertRows(std::vector<TNewRow>& run, size_t from, size_t count, const QStringList& columns, const TSqlDialect& dialect) {
    TBASEObjectDB& first = *run[from].row->DB;
    TSQLStrings lines;
    lines.Lines = keptInsert(first.TableName(), columns, count, dialect);
    size_t values = 0;
    for (size_t r = from; r < from + count; ++r)
        values += run[r].values.Values.size();
    lines.Values.reserve(values);
    for (size_t r = from; r < from + count; ++r)
        for (TSqlValue& v : run[r].values.Values)
            lines.Values.push_back(std::move(v));
    auto q = first.ExecuteSQL(lines);
    std::vector<qint64> keys;
    if (q->IsSuccessful()) {
        keys.reserve(count);
        if (InsertRowsKeys(dialect).answer == TInsertRowsKeys::Rows) {
            for (q->First(); !q->GetEOF(); q->Next())
                keys.push_back(q->Field(0).AsInt64());
        } else if (const QVariant last = q->GetLastInsertID(); last.isValid() && q->GetRowsAffected() == int(count)) {
            for (size_t r = 0; r < count; ++r)
                keys.push_back(last.toLongLong() - qint64(count - 1 - r));
        }
    } else if (q->Status == TQueryState::qsErrorUniqueID) {
        return false;
    }
    q.reset();
    // An answer of other keys than rows (no engine gives one) fails the rows
    // as a refusal does.
    std::sort(keys.begin(), keys.end());
    const bool stored = keys.size() == count && !keys.empty() && keys.front() > 0 &&
                        keys.back() <= std::numeric_limits<qint32>::max();
    for (size_t r = 0; r < count; ++r) {
        TBASEObject& o = *run[from + r].row;
        o.DB->IncludeID = false;
        o.DB->ManipulationState = msInsert;
        o.ID = stored ? qint32(keys[r]) : 0;
        o.DB->State = stored ? psLoaded : psSaveErr;
    }
    return true;
}

// Writes a run of rows of one kind, table, column list and director.
void saveRun(std::vector<TNewRow>& run, const QStringList& columns, TDatabaseDirector& director) {
    if (run.size() == 1) {
        run.front().row->Save();
        run.clear();
        return;
    }
    const TSqlDialect& dialect = director.Dialect();
    size_t done = 0;
    while (done < run.size()) {
        const size_t count = RowsInNextInsert(run.size() - done);
        if (!insertRows(run, done, count, columns, dialect))
            for (size_t r = done; r < done + count; ++r)
                run[r].row->Save();
        done += count;
    }
    run.clear();
}

} // namespace

namespace detail {

void SaveRowsTogether(TBASEObjectManager& manager, const std::function<bool(const TBASEObject&)>& ofTheKind) {
    if (manager.State() != msChanged)
        return;
    std::vector<TBASEObject*> rows;
    {
        auto g = manager.LockList();
        rows.reserve(manager.GetList().size());
        for (const auto& o : manager.GetList())
            rows.push_back(o.get());
    }
    std::vector<TNewRow> run;
    QStringList runColumns;
    TDatabaseDirector* runDirector = nullptr;
    for (TBASEObject* o : rows) {
        // A new row keyed by its insert's answer, its values all placed.
        bool joins = false;
        TSQLStrings columns, values;
        TDatabaseDirector* d = nullptr;
        if (ofTheKind(*o) && o->ID == 0 && o->DB->State != psDeleted && o->DB->State != psLogicallyDeleted &&
            o->DB->DBDIDGenType() == TIDGenerationType::itAutoNumberIdentity) {
            d = o->DB->DatabaseDirector();
            if (d && InsertRowsKeys(d->Dialect()).answer != TInsertRowsKeys::None) {
                o->DB->SetFieldStrings(columns);
                o->DB->SetObjectStrings(values);
                joins = !values.IsRefused() && !columns.IsRefused() && columns.Count() == values.Count();
            }
        }
        if (!run.empty() && (!joins || d != runDirector || columns.Lines != runColumns ||
                             run.front().row->DB->TableName() != o->DB->TableName()))
            saveRun(run, runColumns, *runDirector);
        if (joins) {
            if (run.empty()) {
                runColumns = columns.Lines;
                runDirector = d;
            }
            run.push_back(TNewRow{o, std::move(values)});
            continue;
        }
        o->Save();
    }
    if (!run.empty())
        saveRun(run, runColumns, *runDirector);
    manager.SetLoaded();
}

} // namespace detail

} // namespace framework::bo
