#pragma once
// Row kinds declared by their columns (namespace objects::rows, apart from
// the full business kinds of the objects folders): the business classes of the
// data-access calls (tills, clerks, media, cash counts, stock, movements,
// events and their stand sheets) are rows whose columns one declaration
// names, once for the set-up step and once for the statements. A kind
// derives from TVenueRow with its declaration and adds typed accessors;
// TVenueRowDB builds the select, insert and update from the declaration
// with every value bound.
//
// Loads: LoadByID and LoadWhere answer whether a row was found; a load that
// failed on the server (lost connection, missing table) throws
// TRowLoadError, so a caller never takes "not reachable" for "not there".
// LoadRows answers every row of a condition, in ID order.
//
// Threads: an object belongs to the thread that uses it (bobject.h).

#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>
#include <QString>
#include <QVariant>

#include "framework/bo/bobjectdb.h"
#include "framework/db/dialect.h"

namespace objects::rows {

using framework::db::TColumnKind;
using framework::db::TSqlValue;
using framework::db::TSqlValues;

struct TRowColumn {
    QString name;
    framework::db::TColumnKind kind = framework::db::TColumnKind::Integer;
    int width = 0;
};

struct TRowSpec {
    QString table;
    std::vector<TRowColumn> columns;
    int IndexOf(const QString& column) const;
};

// A row kind of a table a business kind (TKind, with its Kind()
// declaration) declares: the columns it reads, as that declaration has them.
template <class TKind>
TRowSpec DeclaredRowSpec(std::initializer_list<const char*> names) {
    TRowSpec spec{TKind::Kind().TableName(), {}};
    for (const auto& c : TKind::Kind().Columns(names))
        spec.columns.push_back({c.name, c.kind, c.width});
    return spec;
}

// Declares the table of a kind for the set-up step; columns another kind
// declared for the same table stay, and the missing ones are added.
void DeclareRowTable(const TRowSpec& spec);

class TRowLoadError : public std::runtime_error {
public:
    explicit TRowLoadError(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// One condition of a load: column = value (texts compared as stored).
struct TRowCondition {
    QString column;
    framework::db::TSqlValue value;
};

class TVenueRow : public framework::bo::TBASEObject {
public:
    explicit TVenueRow(const TRowSpec& spec);
    const TRowSpec& Spec() const { return *spec_; }

    QVariant Get(const QString& column) const;
    // The value of the declared column at that place (kinds that read a
    // column often keep its place: Spec().IndexOf once).
    QVariant At(int index) const;
    static bool IsFlagText(const QString& value);
    qint32 Int(const QString& column) const { return Get(column).toInt(); }
    double Float(const QString& column) const { return Get(column).toDouble(); }
    QString Text(const QString& column) const { return Get(column).toString(); }
    // Flags are stored as 'Y'/'N'.
    bool Flag(const QString& column) const;
    QByteArray Bytes(const QString& column) const { return Get(column).toByteArray(); }
    void Set(const QString& column, const QVariant& value);
    // Set of the declared column at that place.
    void SetAt(int index, const QVariant& value);
    void SetFlag(const QString& column, bool on) { Set(column, on ? QStringLiteral("Y") : QStringLiteral("N")); }

    // True when the row was found (the object then holds it); a new, empty
    // object otherwise. Throws TRowLoadError when the server failed.
    bool LoadByID(qint32 id);
    bool LoadWhere(const std::vector<TRowCondition>& conditions);
    bool LoadWhere(const QString& column, const framework::db::TSqlValue& value) { return LoadWhere({{column, value}}); }
    bool Exists() const { return ID != 0; }
    // LoadWhere for a caller that reads a few columns of a wide row: the
    // select's lines answer the ID, then the declared columns at these
    // places in their order, of the rows meeting the conditions. The other
    // columns stay empty and reading one throws, until it is set; such a row
    // is never stored. A caller keeps its lines, so the statement's text is
    // worked out once for them. A failure throws TRowLoadError as LoadWhere
    // does, naming the row's own select of the conditions.
    bool LoadColumns(const QStringList& select, const std::vector<TRowCondition>& conditions, const std::vector<int>& places);
    // Stores the row (insert when new, else update); throws TRowLoadError
    // when the server refused it.
    void Store();

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }

    // The conditions of the load in progress (the companion reads them).
    std::vector<TRowCondition> Where;

private:
    friend class TVenueRowDB;
    const TRowSpec* spec_;
    std::vector<QVariant> values_;
    // values_ hold the declaration's empty values and nothing has written
    // them since: a clear has nothing to copy (rows clear again and again
    // before each load and at each reuse).
    bool cleared_ = false;
    // The declared columns a partial load did not read (by place).
    quint64 unread_ = 0;
    void checkRead(int index) const;
    [[noreturn]] void throwLoadFailure(const std::vector<TRowCondition>& conditions);
};

class TVenueRowDB : public framework::bo::TFieldListObjectDB {
public:
    TVenueRowDB(TVenueRow* owner) : framework::bo::TFieldListObjectDB(owner), row_(owner) {}
    QString TableName() const override { return row_->Spec().table; }
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::db::TBASEQuery& query) override;
    // The same from the result's columns by place: the ID's and one per
    // declared column, in the declaration's order.
    void LoadObjectAt(framework::db::TBASEQuery& query, int idColumn, const std::vector<int>& columns);
    // Load() of the row's own select (its ID, then the declared columns in
    // order), the first row's cells taken by place as they are read.
    void LoadByPlace();
    // TVenueRow::LoadColumns's read.
    bool LoadColumnsByPlace(const QStringList& select, const TSqlValues& values, const std::vector<int>& places);
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override { lines.Clear(); }

private:
    // The first row of the lines' select: its ID, then the declared columns
    // at these places in their order (every one, in order, without).
    // Whether a row was found; a failed run marks the load failed.
    bool readFirstRow(const framework::bo::TSQLStrings& lines, const std::vector<int>* places);
    TVenueRow* row_;
};

// Every row of T meeting the conditions, in ID order. Throws TRowLoadError.
std::vector<std::unique_ptr<TVenueRow>> LoadRowsOf(const std::function<std::unique_ptr<TVenueRow>()>& make,
                                                   const std::vector<TRowCondition>& conditions);
// Every row of T whose column holds one of the values, in ID order, by one
// statement for each 500 values. Throws TRowLoadError.
std::vector<std::unique_ptr<TVenueRow>> LoadRowsInOf(const std::function<std::unique_ptr<TVenueRow>()>& make,
                                                     const QString& column, const framework::db::TSqlValues& values);
template <class T>
std::vector<std::unique_ptr<T>> LoadRowsIn(const QString& column, const framework::db::TSqlValues& values) {
    std::vector<std::unique_ptr<T>> out;
    for (auto& r : LoadRowsInOf([] { return std::unique_ptr<TVenueRow>(new T()); }, column, values))
        out.emplace_back(static_cast<T*>(r.release()));
    return out;
}
template <class T>
std::vector<std::unique_ptr<T>> LoadRows(const std::vector<TRowCondition>& conditions = {}) {
    std::vector<std::unique_ptr<T>> out;
    for (auto& r : LoadRowsOf([] { return std::unique_ptr<TVenueRow>(new T()); }, conditions))
        out.emplace_back(static_cast<T*>(r.release()));
    return out;
}

} // namespace objects::rows
