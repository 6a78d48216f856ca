#include "objects/venue/venuerow.h"

#include <algorithm>

#include "framework/db/director.h"
#include "framework/db/schema.h"

using namespace framework::db;

namespace objects::rows {

int TRowSpec::IndexOf(const QString& column) const {
    // Callers nearly always spell the column as declared: that look is a
    // plain comparison; other spellings are looked for after it.
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name == column)
            return int(i);
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void DeclareRowTable(const TRowSpec& spec) {
    // Another kind may declare the same table: the columns join, the ones
    // declared first keep their form.
    TTableDecl t;
    t.name = spec.table;
    for (const TTableDecl& d : DeclaredTables())
        if (d.name.compare(spec.table, Qt::CaseInsensitive) == 0)
            t = d;
    for (const TRowColumn& c : spec.columns) {
        bool present = false;
        for (const TColumnDecl& have : t.columns)
            present = present || have.name.compare(c.name, Qt::CaseInsensitive) == 0;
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

TSqlValue bound(const TRowColumn& c, const QVariant& v) {
    switch (c.kind) {
    case TColumnKind::Integer:
    case TColumnKind::BigInt: return SqlInt(v.toLongLong());
    case TColumnKind::Float: return SqlFloat(v.toDouble());
    case TColumnKind::DateTime: return SqlDate(v.toDouble());
    case TColumnKind::Flag: return SqlText(v.toString().left(1));
    case TColumnKind::Blob: return SqlBlob(v.toByteArray());
    case TColumnKind::Text: return SqlText(v.toString());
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

QVariant TVenueRow::Get(const QString& column) const {
    int i;
    columnOf(*spec_, column, i);
    return values_[size_t(i)];
}

QVariant TVenueRow::At(int index) const {
    if (index < 0 || size_t(index) >= values_.size())
        throw std::logic_error(("no column at " + QString::number(index) + " in " + spec_->table).toStdString());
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
    values_[size_t(i)] = value;
}

void TVenueRow::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TVenueRow*>(source); s && s->spec_ == spec_)
        values_ = s->values_;
}

void TVenueRow::Clear() {
    TBASEObject::Clear();
    ID = 0;
    values_.resize(spec_->columns.size());
    for (size_t i = 0; i < values_.size(); ++i)
        values_[i] = emptyValue(spec_->columns[i].kind);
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
    DB->Load();
    if (DB->IsLoadErr()) {
        // The statement that failed names what could not be read.
        TSQLStrings lines;
        DB->GenerateSQL(lines);
        Where.clear();
        throw TRowLoadError(QStringLiteral("%1 could not be read: %2")
                                .arg(Spec().table, lines.Literal().join(QLatin1Char(' ')).simplified()));
    }
    Where.clear();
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

void TVenueRowDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const TRowColumn& c : row_->Spec().columns)
        lines.Add(c.name);
}

void TVenueRowDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const TRowColumn& c : row_->Spec().columns)
        lines.AddValue(bound(c, row_->Get(c.name)));
}

namespace {
QVariant columnValue(const TRowColumn& c, const TFieldValue& f) {
    switch (c.kind) {
    case TColumnKind::Integer:
    case TColumnKind::BigInt: return f.AsInt64();
    case TColumnKind::Float: return f.AsFloat();
    case TColumnKind::DateTime: return f.IsNull() ? 0.0 : f.AsDateTime();
    case TColumnKind::Blob: return f.AsBytes();
    case TColumnKind::Flag:
    case TColumnKind::Text: return f.AsString();
    }
    return {};
}
} // namespace

void TVenueRowDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    const auto& columns = row_->Spec().columns;
    for (size_t i = 0; i < columns.size(); ++i)
        row_->values_[i] = columnValue(columns[i], query.FieldByName(columns[i].name));
}

void TVenueRowDB::LoadObjectAt(TBASEQuery& query, int idColumn, const std::vector<int>& columns) {
    row_->ID = query.Field(idColumn).AsInteger();
    State = psLoaded;
    const auto& spec = row_->Spec().columns;
    for (size_t i = 0; i < spec.size(); ++i)
        row_->values_[i] = columnValue(spec[i], query.Field(columns[i]));
}

void TVenueRowDB::GetWhereSQL(TSQLStrings& lines) {
    if (row_->Where.empty()) {
        TBASEObjectDB::GetWhereSQL(lines);
        return;
    }
    for (const TRowCondition& c : row_->Where)
        lines.Add(QStringLiteral("  (%1 = ?)").arg(c.column), {c.value});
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
            where.Add(QStringLiteral("  (%1 = ?)").arg(c.column), {c.value});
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
