/*
 * Gives business object kinds their shared helpers for text and number values, query columns,
 * marking rows as deleted and declaring tables. Reading a result goes through TKindPlaces, which
 * turns column names into positions once and reuses them while the result keeps its shape. Table
 * declarations from several places are merged into one, and a shared set records which columns
 * have so far only been borrowed, so that a full declaration can still settle their kind and
 * width.
 */
#include "framework/bo/kind.h"

#include "framework/common/commonconvert.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>

namespace framework::bo {

using namespace framework::db;

// Halves round away from zero: 0.125 becomes 12.5, then 13, then 0.13, and -0.125 gives -0.13.
double RoundHundredths(double v) { return std::round(v * 100.0) / 100.0; }

QString MarkedLines(const QStringList& lines) {
    QString out;
    // The mark follows every line, the last included, so an empty last line survives the way back
    // through SplitMarkedLines.
    for (const QString& l : lines)
        out += l + framework::kLineMark;
    return out;
}

QStringList SplitMarkedLines(const QString& text) {
    QStringList out = text.split(framework::kLineMark);
    // The piece after the final mark is no line of its own. Empty text splits into one empty piece
    // and so returns an empty list. Text without a final mark keeps its last piece.
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

QString TrimmedBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == QLatin1Char(' '))
        ++b;
    while (e > b && s[e - 1] == QLatin1Char(' '))
        --e;
    // Only spaces are cut, while tabs and line breaks stay. Unchanged text is returned as it is,
    // without building a new string.
    return b == 0 && e == s.size() ? s : s.mid(b, e - b);
}

TFieldValue FieldNamed(const TBASEQuery& query, const char* name) {
    // One buffer per thread: a name read per column per row allocates no string.
    thread_local QString buffer;
    // Shrinking to 0 keeps the allocated storage for the next name, where clear would release it.
    buffer.resize(0);
    buffer.append(QLatin1String(name));
    return query.FieldByName(buffer);
}

bool HasFieldNamed(const TBASEQuery& query, const char* name) {
    thread_local QString buffer;
    buffer.resize(0);
    buffer.append(QLatin1String(name));
    return query.HasField(buffer);
}

bool SameColumnNames(const QStringList& names, const TBASEQuery& query) {
    if (names.size() != query.FieldCount())
        return false;
    for (int i = 0; i < names.size(); ++i) {
        const QString name = query.FieldName(i);
        // Equal data pointers mean shared text, which spares the comparison of characters; only
        // differing pointers need it. Order and letter case count.
        if (name.constData() != names[i].constData() && name != names[i])
            return false;
    }
    return true;
}

namespace {
// An exact match anywhere beats one that differs in case: among "id" and "ID", the wanted "ID"
// gives 1. A missing column gives -1.
int placeOf(const QStringList& names, const char* name) {
    const QLatin1String wanted(name);
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == wanted)
            return i;
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(wanted, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
} // namespace

const std::vector<int>& TKindPlaces::For(const TBASEQuery& query, bool nextOfList, const std::vector<const char*>& names) {
    if (!query.GetActive() || query.GetEOF()) {
        // No current row: every column goes to FieldByName, which reports it.
        places_.assign(names.size(), -1);
        // Forgetting the list makes the next call with a current row work the places out again
        // instead of reusing the -1 entries.
        asked_ = nullptr;
        ++generation_;
        return places_;
    }
    // The cheap test for further rows of one list: same query object, same statement, same name
    // list and same column count, with no names compared. Name lists are told apart by address, so
    // a caller must pass the same vector each time to profit, and must not change its contents.
    const bool sameResult = nextOfList && &query == lastQuery_ && lastStatement_ == statement_ && asked_ == &names &&
                            names_.size() == query.FieldCount();
    lastQuery_ = &query;
    lastStatement_ = statement_;
    if (sameResult || (asked_ == &names && SameColumnNames(names_, query)))
        return places_;
    names_.clear();
    for (int i = 0; i < query.FieldCount(); ++i)
        names_ << query.FieldName(i);
    places_.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        places_[i] = placeOf(names_, names[i]);
    asked_ = &names;
    // The generation moves whenever the places are rewritten and stays when they are reused, so a
    // change in it shows that anything derived from them is out of date.
    ++generation_;
    return places_;
}

void AuditDeleteByCode(TBASEObjectDB& db, TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" Code = 'DELETED' "));
    lines.Add(QStringLiteral("WHERE "));
    // Without an owner object the bound ID is 0.
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject() ? db.OwnerObject()->ID : 0)});
}

void AuditDeleteByFlag(TBASEObjectDB& db, TSQLStrings& lines, const char* flag) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + db.TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" ") + QLatin1String(flag) + QStringLiteral(" = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(db.OwnerObject() ? db.OwnerObject()->ID : 0)});
}

void ThrowUndeclaredColumn(const QString& table, const char* name) {
    throw std::logic_error((table + QStringLiteral(" declares no column ") + QLatin1String(name)).toStdString());
}

void ThrowTooManyOnRequest(const QString& table) {
    throw std::logic_error((table + QStringLiteral(" declares more columns written on request than a kind may")).toStdString());
}

namespace {
// The columns declared only as borrowed so far, "table.column" in lower case.
std::set<QString>& borrowedColumns() {
    // Use this set only while holding borrowedLock.
    static std::set<QString> s;
    return s;
}
std::mutex& borrowedLock() {
    static std::mutex m;
    return m;
}
QString columnKey(const QString& table, const QString& column) { return (table + QLatin1Char('.') + column).toLower(); }
} // namespace

void DeclareMergedTable(const TTableDecl& table) {
    // Held until DeclareTable returns, so two declarations of one table cannot both start from the
    // same old state and lose each other's columns.
    std::lock_guard<std::mutex> g(borrowedLock());
    TTableDecl merged = table;
    if (const std::optional<TTableDecl> declared = DeclaredTable(table.name)) {
        const TTableDecl& existing = *declared;
        merged.columns = existing.columns;
        for (const TColumnDecl& c : table.columns) {
            bool found = false;
            for (TColumnDecl& e : merged.columns)
                if (e.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    found = true;
                    // The first full declaration of a borrowed column replaces its guessed kind
                    // and width, even with a narrower one, and erases the mark. From then on the
                    // kind is fixed and later text declarations only go through WiderTextWidth.
                    if (borrowedColumns().erase(columnKey(table.name, c.name)) > 0) {
                        e.kind = c.kind;
                        e.width = c.width;
                    } else if (e.kind == TColumnKind::Text && c.kind == TColumnKind::Text) {
                        e.width = WiderTextWidth(e.width, c.width);
                    }
                }
            if (!found)
                merged.columns.push_back(c);
        }
        // A unique column named by the new declaration wins; otherwise the existing one is kept.
        if (merged.uniqueColumn.isEmpty())
            merged.uniqueColumn = existing.uniqueColumn;
        merged.indexes = existing.indexes;
        for (const QStringList& index : table.indexes)
            if (std::find(merged.indexes.begin(), merged.indexes.end(), index) == merged.indexes.end())
                merged.indexes.push_back(index);
    }
    DeclareTable(merged);
}

void DeclareBorrowedColumns(const TTableDecl& table) {
    std::lock_guard<std::mutex> g(borrowedLock());
    TTableDecl merged{table.name, {}};
    if (const std::optional<TTableDecl> declared = DeclaredTable(table.name))
        merged = *declared;
    for (const TColumnDecl& c : table.columns) {
        const bool found = std::any_of(merged.columns.begin(), merged.columns.end(), [&](const TColumnDecl& e) {
            return e.name.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        // A column already declared, fully or as borrowed, keeps its kind and width; only a new
        // one is added and marked as borrowed.
        if (found)
            continue;
        merged.columns.push_back(c);
        borrowedColumns().insert(columnKey(table.name, c.name));
    }
    DeclareTable(merged);
}

} // namespace framework::bo
