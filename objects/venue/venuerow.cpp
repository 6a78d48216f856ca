#include "objects/venue/venuerow.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/venue/fieldname.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::rows {

int TRowSpec::IndexOf(const QString& column) const {
    // The places found last, per thread, by the spelling's storage: a
    // caller's literal keeps its storage, so a column it asks for again is
    // found by one comparison (a place whose name no longer matches the
    // spelling is looked for again).
    struct TPlace {
        const TRowSpec* spec = nullptr;
        const QChar* text = nullptr;
        int index = -1;
    };
    constexpr size_t kPlaces = 64;
    thread_local TPlace places[kPlaces];
    TPlace& kept = places[((reinterpret_cast<quintptr>(column.constData()) >> 4) ^
                           (reinterpret_cast<quintptr>(this) >> 6)) % kPlaces];
    if (kept.spec == this && kept.text == column.constData() && size_t(kept.index) < columns.size()) {
        const QString& name = columns[size_t(kept.index)].name;
        if (name.size() == column.size() &&
            std::memcmp(name.constData(), column.constData(), size_t(column.size()) * sizeof(QChar)) == 0)
            return kept.index;
    }
    // Callers nearly always spell the column as declared: that look is a
    // plain comparison; other spellings are looked for after it.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column) {
            kept = {this, column.constData(), int(i)};
            return int(i);
        }
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void DeclareRowTable(const TRowSpec& spec) {
    // Another kind may declare the same table: the columns join, the ones
    // declared first keep their kind, and a text takes the wider width.
    TTableDecl t;
    t.name = spec.table;
    if (std::optional<TTableDecl> declared = DeclaredTable(spec.table)) t = std::move(*declared);
    for (const TRowColumn& c : spec.columns) {
        bool present = false;
        for (TColumnDecl& have : t.columns)
            if (have.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                present = true;
                if (have.kind == TColumnKind::Text && c.kind == TColumnKind::Text)
                    have.width = WiderTextWidth(have.width, c.width);
            }
        if (!present)
            t.columns.push_back({c.name, c.kind, c.width});
    }
    DeclareTable(t);
}

namespace {
QVariant emptyValue(TColumnKind kind) {
    switch (kind) {
    case TColumnKind::Integer:
    case TColumnKind::BigInt: return qint64(0);
    case TColumnKind::Float:
    case TColumnKind::DateTime: return 0.0;
    case TColumnKind::Flag: return QStringLiteral("N");
    case TColumnKind::Blob: return QByteArray();
    case TColumnKind::Text: return QString();
    }
    return {};
}

const TRowColumn& columnOf(const TRowSpec& spec, const QString& name, int& index) {
    index = spec.IndexOf(name);
    if (index < 0)
        throw std::logic_error(("no column " + name + " in " + spec.table).toStdString());
    return spec.columns[size_t(index)];
}

// A value that already holds what its column binds (a whole number, a
// double, a text) is bound as it is, without the general conversion.
TSqlValue bound(const TRowColumn& c, const QVariant& v) {
    switch (c.kind) {
    case TColumnKind::Integer:
    case TColumnKind::BigInt:
        switch (v.typeId()) {
        case QMetaType::LongLong: return {TArgForm::Integer, v};
        case QMetaType::Int: return SqlInt(*static_cast<const int*>(v.constData()));
        default: return SqlInt(v.toLongLong());
        }
    case TColumnKind::Float: return v.typeId() == QMetaType::Double ? TSqlValue{TArgForm::GeneralFloat, v} : SqlFloat(v.toDouble());
    case TColumnKind::DateTime: return v.typeId() == QMetaType::Double ? TSqlValue{TArgForm::DateTime, v} : SqlDate(v.toDouble());
    case TColumnKind::Flag: return SqlText(v.toString().left(1));
    case TColumnKind::Blob: return SqlBlob(v.toByteArray());
    case TColumnKind::Text: return v.typeId() == QMetaType::QString ? TSqlValue{TArgForm::Text, v} : SqlText(v.toString());
    }
    return SqlNull();
}

QString loadFailure(TBASEObjectDB& db) {
    TDatabaseDirector* d = db.DatabaseDirector();
    return QStringLiteral("%1 could not be read: %2").arg(db.TableName(), d ? d->LastError : QStringLiteral("no connection"));
}
} // namespace

TVenueRow::TVenueRow(const TRowSpec& spec) : spec_(&spec) {
    DB = std::make_unique<TVenueRowDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    Clear();
}

void TVenueRow::checkRead(int index) const {
    if (unread_ >> index & 1)
        throw std::logic_error(("column " + spec_->columns[size_t(index)].name + " of " + spec_->table +
                                " was not read").toStdString());
}

QVariant TVenueRow::Get(const QString& column) const {
    int i;
    columnOf(*spec_, column, i);
    if (unread_)
        checkRead(i);
    return values_[size_t(i)];
}

QVariant TVenueRow::At(int index) const {
    if (index < 0 || size_t(index) >= values_.size())
        throw std::logic_error(("no column at " + QString::number(index) + " in " + spec_->table).toStdString());
    if (unread_)
        checkRead(index);
    return values_[size_t(index)];
}

bool TVenueRow::IsFlagText(const QString& v) {
    return v.startsWith(QLatin1Char('Y'), Qt::CaseInsensitive) || v.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) ||
           v == QLatin1String("1");
}

bool TVenueRow::Flag(const QString& column) const { return IsFlagText(Text(column)); }

void TVenueRow::Set(const QString& column, const QVariant& value) {
    int i;
    columnOf(*spec_, column, i);
    SetAt(i, value);
}

void TVenueRow::SetAt(int index, const QVariant& value) {
    if (index < 0 || size_t(index) >= values_.size())
        throw std::logic_error(("no column at " + QString::number(index) + " in " + spec_->table).toStdString());
    values_[size_t(index)] = value;
    cleared_ = false;
    // Only a row of at most 64 columns is ever partly read.
    if (unread_)
        unread_ &= ~(quint64(1) << index);
}

void TVenueRow::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TVenueRow*>(source); s && s->spec_ == spec_) {
        values_ = s->values_;
        cleared_ = s->cleared_;
        unread_ = s->unread_;
    }
}

namespace {
// The empty values of a declaration's columns, made once per declaration
// and thread and copied into each row that clears. A declaration is known
// by its place and checked by its columns' kinds.
struct TEmptyRow {
    const TRowSpec* spec = nullptr;
    std::vector<TColumnKind> kinds;
    std::vector<QVariant> values;
};
constexpr size_t kEmptyRows = 16;
thread_local TEmptyRow emptyRows[kEmptyRows];
thread_local size_t nextEmptyRow = 0;

const std::vector<QVariant>& emptyValues(const TRowSpec& spec) {
    const auto sameKinds = [&](const TEmptyRow& e) {
        if (e.kinds.size() != spec.columns.size())
            return false;
        for (size_t i = 0; i < e.kinds.size(); ++i)
            if (e.kinds[i] != spec.columns[i].kind)
                return false;
        return true;
    };
    for (const TEmptyRow& e : emptyRows)
        if (e.spec == &spec && sameKinds(e))
            return e.values;
    TEmptyRow& e = emptyRows[nextEmptyRow];
    nextEmptyRow = (nextEmptyRow + 1) % kEmptyRows;
    e.spec = &spec;
    e.kinds.clear();
    e.values.clear();
    for (const TRowColumn& c : spec.columns) {
        e.kinds.push_back(c.kind);
        e.values.push_back(emptyValue(c.kind));
    }
    return e.values;
}
} // namespace

void TVenueRow::Clear() {
    TBASEObject::Clear();
    ID = 0;
    unread_ = 0;
    if (!cleared_) {
        values_ = emptyValues(*spec_);
        cleared_ = true;
    }
    if (DB)
        DB->SetNew();
}

bool TVenueRow::LoadByID(qint32 id) {
    if (id == 0) {
        Clear();
        return false;
    }
    return LoadWhere(QStringLiteral("ID"), SqlInt(id));
}

bool TVenueRow::LoadWhere(const std::vector<TRowCondition>& conditions) {
    Clear();
    Where = conditions;
    DB->SetNew();
    if (typeid(*DB) == typeid(TVenueRowDB))
        static_cast<TVenueRowDB&>(*DB).LoadByPlace();
    else
        DB->Load();
    if (DB->IsLoadErr())
        throwLoadFailure(conditions);
    Where.clear();
    return DB->IsLoaded() && ID != 0;
}

void TVenueRow::throwLoadFailure(const std::vector<TRowCondition>& conditions) {
    // The row's select of the conditions names what could not be read.
    Where = conditions;
    TSQLStrings lines;
    DB->GenerateSQL(lines);
    Where.clear();
    throw TRowLoadError(QStringLiteral("%1 could not be read: %2")
                            .arg(Spec().table, lines.Literal().join(QLatin1Char(' ')).simplified()));
}

bool TVenueRow::LoadColumns(const QStringList& select, const std::vector<TRowCondition>& conditions,
                            const std::vector<int>& places) {
    auto* db = dynamic_cast<TVenueRowDB*>(DB.get());
    if (!db)
        throw std::logic_error(("a row of " + Spec().table + " with a companion of its own cannot be read in part").toStdString());
    Clear();
    TSqlValues values;
    values.reserve(conditions.size());
    for (const TRowCondition& c : conditions)
        values.push_back(c.value);
    if (!db->LoadColumnsByPlace(select, values, places))
        throwLoadFailure(conditions);
    return DB->IsLoaded() && ID != 0;
}

void TVenueRow::Store() {
    if (ID == 0)
        DB->SetNew();
    else
        DB->SetChanged();
    ObjectState = ID == 0 ? osNew : osChanged;
    DB->Save();
    if (DB->IsSaveErr() || ID == 0)
        throw TRowLoadError(QStringLiteral("%1 could not be saved: %2")
                                .arg(Spec().table, DB->DatabaseDirector() ? DB->DatabaseDirector()->LastError : QString()));
}

namespace {
// A declaration's column names and a value marker for each, made once per
// declaration and thread: the statements built from them share these lists,
// so the kept statement of that shape is matched by the list's storage
// instead of name by name.
struct TColumnLists {
    const TRowSpec* spec = nullptr;
    std::vector<QString> declared;
    QStringList names, marks;
};
constexpr size_t kColumnLists = 16;
thread_local TColumnLists columnLists[kColumnLists];
thread_local size_t nextColumnLists = 0;

bool sameDeclaration(const std::vector<QString>& declared, const TRowSpec& spec) {
    if (declared.size() != spec.columns.size())
        return false;
    for (size_t i = 0; i < declared.size(); ++i)
        if (declared[i].constData() != spec.columns[i].name.constData() && declared[i] != spec.columns[i].name)
            return false;
    return true;
}

const TColumnLists& columnListsOf(const TRowSpec& spec) {
    for (const TColumnLists& l : columnLists)
        if (l.spec == &spec && sameDeclaration(l.declared, spec))
            return l;
    TColumnLists& l = columnLists[nextColumnLists];
    nextColumnLists = (nextColumnLists + 1) % kColumnLists;
    l = TColumnLists{&spec, {}, {}, {}};
    for (const TRowColumn& c : spec.columns) {
        l.declared.push_back(c.name);
        l.names << c.name;
        l.marks << QStringLiteral("?");
    }
    return l;
}
} // namespace

void TVenueRowDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Lines = columnListsOf(row_->Spec()).names;
}

void TVenueRowDB::SetObjectStrings(TSQLStrings& lines) {
    if (row_->unread_)
        throw std::logic_error(("a partly read row of " + row_->Spec().table + " cannot be stored").toStdString());
    lines.Clear();
    const auto& columns = row_->Spec().columns;
    lines.Lines = columnListsOf(row_->Spec()).marks;
    lines.Values.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i)
        lines.Values.push_back(bound(columns[i], row_->values_[i]));
}

namespace {
// A cell that holds the value already (a whole number, a double) is taken
// as it is: the value it would be made into is the same.
QVariant columnValue(const TRowColumn& c, TFieldValue&& f) {
    switch (c.kind) {
    case TColumnKind::Integer:
    case TColumnKind::BigInt:
        if (f.TypeId() == QMetaType::LongLong)
            return f.TakeValue();
        return f.AsInt64();
    case TColumnKind::Float:
        if (f.TypeId() == QMetaType::Double)
            return f.TakeValue();
        return f.AsFloat();
    case TColumnKind::DateTime: return f.IsNull() ? 0.0 : f.AsDateTime();
    case TColumnKind::Blob: return f.AsBytes();
    case TColumnKind::Flag:
    case TColumnKind::Text: return f.AsString();
    }
    return {};
}
} // namespace

namespace {
// Where a declaration's ID and columns are in a result of these column
// names, found as FieldByName finds them (the name as spelt first, then
// regardless of case; the first of a name wins). Kept per thread for the
// results met last, so a row of a known result is read by place; a result is
// known by its names, which results of one kept statement share.
struct TResultPlaces {
    const TRowSpec* spec = nullptr;
    std::vector<QString> declared; // the declaration's column names then
    QStringList names;
    int id = -1;
    std::vector<int> columns;
};
constexpr size_t kResultPlaces = 16;
thread_local TResultPlaces resultPlaces[kResultPlaces];
thread_local size_t nextResultPlaces = 0;

int placeOf(const QStringList& names, const QString& name) {
    const int exact = int(names.indexOf(name));
    if (exact >= 0)
        return exact;
    const QString lower = name.toLower();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].toLower() == lower)
            return i;
    return -1;
}

// Null when a column is missing from the result (FieldByName then reports it).
const TResultPlaces* placesOf(const TRowSpec& spec, const TBASEQuery& query) {
    for (const TResultPlaces& p : resultPlaces)
        if (p.spec == &spec && sameDeclaration(p.declared, spec) && SameColumnNames(p.names, query))
            return &p;
    TResultPlaces p;
    p.spec = &spec;
    for (const TRowColumn& c : spec.columns)
        p.declared.push_back(c.name);
    for (int i = 0; i < query.FieldCount(); ++i)
        p.names << query.FieldName(i);
    p.id = placeOf(p.names, QStringLiteral("ID"));
    if (p.id < 0)
        return nullptr;
    for (const TRowColumn& c : spec.columns) {
        const int at = placeOf(p.names, c.name);
        if (at < 0)
            return nullptr;
        p.columns.push_back(at);
    }
    TResultPlaces& kept = resultPlaces[nextResultPlaces];
    nextResultPlaces = (nextResultPlaces + 1) % kResultPlaces;
    kept = std::move(p);
    return &kept;
}
} // namespace

void TVenueRowDB::LoadObject(TBASEQuery& query) {
    const auto& columns = row_->Spec().columns;
    if (query.GetActive() && !query.GetEOF())
        if (const TResultPlaces* places = placesOf(row_->Spec(), query)) {
            LoadObjectAt(query, places->id, places->columns);
            return;
        }
    TBASEObjectDB::LoadObject(query);
    row_->cleared_ = false;
    row_->unread_ = 0;
    for (size_t i = 0; i < columns.size(); ++i)
        row_->values_[i] = columnValue(columns[i], query.FieldByName(columns[i].name));
}

void TVenueRowDB::LoadObjectAt(TBASEQuery& query, int idColumn, const std::vector<int>& columns) {
    row_->ID = query.Field(idColumn).AsInteger();
    State = psLoaded;
    row_->cleared_ = false;
    row_->unread_ = 0;
    const auto& spec = row_->Spec().columns;
    for (size_t i = 0; i < spec.size(); ++i)
        row_->values_[i] = columnValue(spec[i], query.Field(columns[i]));
}

namespace {
// "  (column = ?)": loads ask for the same few columns over and over, so
// the lines made last are kept per thread.
QString conditionLine(const QString& column) {
    struct TLine {
        QString column, line;
    };
    constexpr size_t kLines = 8;
    thread_local TLine made[kLines];
    thread_local size_t next = 0;
    for (const TLine& l : made)
        if (l.column.size() == column.size() && l.column == column)
            return l.line;
    TLine& l = made[next];
    next = (next + 1) % kLines;
    l = {column, QStringLiteral("  (") + column + QStringLiteral(" = ?)")};
    return l.line;
}
} // namespace

namespace {
// A cell as columnValue makes it of the field, read from the row's cells.
QVariant cellValue(const TRowColumn& c, const TRowCells& cells, int i) {
    switch (c.kind) {
    case TColumnKind::Integer:
    case TColumnKind::BigInt: return cells.Int64(i);
    case TColumnKind::Float: return cells.Float(i);
    case TColumnKind::Flag:
    case TColumnKind::Text: return cells.Text(i);
    case TColumnKind::DateTime:
    case TColumnKind::Blob: return columnValue(c, cells.Field(i));
    }
    return {};
}
} // namespace

bool TVenueRowDB::readFirstRow(const TSQLStrings& lines, const std::vector<int>* places) {
    // A run tried again reads its rows again: what an earlier try read is
    // let go.
    const auto& spec = row_->Spec().columns;
    bool found = false, read = false;
    TRowSink sink;
    sink.firstRowOnly = true;
    sink.start = [&] {
        if (read) {
            row_->values_ = emptyValues(row_->Spec());
            row_->cleared_ = true;
            row_->ID = 0;
        }
        found = read = false;
    };
    sink.row = [&](const TRowCells& cells) {
        if (found)
            return;
        read = true;
        row_->cleared_ = false;
        row_->ID = cells.Integer(0);
        const size_t count = places ? places->size() : spec.size();
        for (size_t k = 0; k < count; ++k) {
            const size_t i = places ? size_t((*places)[k]) : k;
            row_->values_[i] = cellValue(spec[i], cells, int(k) + 1);
        }
        found = true;
    };
    auto q = ExecuteSQL(lines, sink);
    if (!q->IsSuccessful()) {
        State = psLoadErr;
        return false;
    }
    if (found)
        State = psLoaded;
    return found;
}

void TVenueRowDB::LoadByPlace() {
    if (State == psLoaded || !DatabaseDirector())
        return;
    try {
        TSQLStrings lines;
        if (!GenerateSQL(lines)) {
            State = psLoadErr;
            return;
        }
        readFirstRow(lines, nullptr);
    } catch (...) {
        State = psLoadErr;
    }
}

bool TVenueRowDB::LoadColumnsByPlace(const QStringList& select, const TSqlValues& values, const std::vector<int>& places) {
    const auto& spec = row_->Spec().columns;
    if (spec.size() > 64)
        throw std::logic_error(("a row of " + row_->Spec().table + " is too wide to be read in part").toStdString());
    quint64 unread = spec.size() == 64 ? ~quint64(0) : (quint64(1) << spec.size()) - 1;
    for (int p : places) {
        if (p < 0 || size_t(p) >= spec.size())
            throw std::logic_error(("no column at " + QString::number(p) + " in " + row_->Spec().table).toStdString());
        unread &= ~(quint64(1) << p);
    }
    if (!DatabaseDirector())
        return true;
    try {
        TSQLStrings lines;
        lines.Lines = select;
        lines.Values = values;
        if (readFirstRow(lines, &places))
            row_->unread_ = unread;
        return !IsLoadErr();
    } catch (...) {
        State = psLoadErr;
        return false;
    }
}

void TVenueRowDB::GetWhereSQL(TSQLStrings& lines) {
    if (row_->Where.empty()) {
        TBASEObjectDB::GetWhereSQL(lines);
        return;
    }
    for (const TRowCondition& c : row_->Where) {
        lines.Lines << conditionLine(c.column);
        lines.Values.push_back(c.value);
    }
}

namespace {
// The rows the select of the kind with the conditions' lines finds, in ID order.
std::vector<std::unique_ptr<TVenueRow>> loadRowsWhere(const std::function<std::unique_ptr<TVenueRow>()>& make,
                                                      const std::function<void(TWhereSQLStrings&)>& conditions) {
    std::unique_ptr<TVenueRow> probe = make();
    TSQLStrings lines;
    probe->DB->GetSelectSQL(lines);
    TWhereSQLStrings where;
    conditions(where);
    where.Format();
    lines.Append(where);
    lines.Add(QStringLiteral("order by ID"));
    auto q = probe->DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful())
        throw TRowLoadError(loadFailure(*probe->DB));
    // The result's columns are found by name once, not once a row.
    auto columnOfResult = [&q](const QString& name) {
        for (int i = 0; i < q->FieldCount(); ++i)
            if (q->FieldName(i).compare(name, Qt::CaseInsensitive) == 0)
                return i;
        throw TRowLoadError(QStringLiteral("no column %1 in the result").arg(name));
    };
    const int idColumn = columnOfResult(QStringLiteral("ID"));
    std::vector<int> columns;
    for (const TRowColumn& c : probe->Spec().columns)
        columns.push_back(columnOfResult(c.name));
    std::vector<std::unique_ptr<TVenueRow>> out;
    for (q->First(); !q->GetEOF(); q->Next()) {
        auto r = make();
        if (auto* db = dynamic_cast<TVenueRowDB*>(r->DB.get()))
            db->LoadObjectAt(*q, idColumn, columns);
        else
            r->DB->LoadObject(*q);
        out.push_back(std::move(r));
    }
    return out;
}
} // namespace

std::vector<std::unique_ptr<TVenueRow>> LoadRowsOf(const std::function<std::unique_ptr<TVenueRow>()>& make,
                                                   const std::vector<TRowCondition>& conditions) {
    return loadRowsWhere(make, [&](TWhereSQLStrings& where) {
        for (const TRowCondition& c : conditions)
            where.Add(conditionLine(c.column), {c.value});
    });
}

std::vector<std::unique_ptr<TVenueRow>> LoadRowsInOf(const std::function<std::unique_ptr<TVenueRow>()>& make,
                                                     const QString& column, const TSqlValues& values) {
    constexpr size_t chunk = 500;
    std::vector<std::unique_ptr<TVenueRow>> out;
    for (size_t at = 0; at < values.size(); at += chunk) {
        const TSqlValues part(values.begin() + qsizetype(at), values.begin() + qsizetype(std::min(values.size(), at + chunk)));
        QStringList marks;
        for (size_t i = 0; i < part.size(); ++i) marks << QStringLiteral("?");
        auto rows = loadRowsWhere(make, [&](TWhereSQLStrings& where) {
            where.Add(QStringLiteral("  (%1 in (%2))").arg(column, marks.join(QStringLiteral(", "))), part);
        });
        for (auto& r : rows) out.push_back(std::move(r));
    }
    if (values.size() > chunk)
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a->ID < b->ID; });
    return out;
}

} // namespace objects::rows
