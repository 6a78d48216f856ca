#include "framework/db/schema.h"

#include <algorithm>
#include <mutex>
#include <QHash>
#include <QSqlField>
#include <QSqlRecord>

#include "framework/db/director.h"

namespace framework::db {

namespace {
std::mutex& lock() {
    static std::mutex m;
    return m;
}
std::vector<TTableDecl>& tables() {
    static std::vector<TTableDecl> t;
    return t;
}
// Each declared table's place in tables(), by its name case-folded: the
// units declare some hundreds of tables at start-up, and each declaration
// looks for an earlier one of the same name.
QHash<QString, size_t>& places() {
    static QHash<QString, size_t> p;
    return p;
}
std::vector<TFunctionDecl>& functions() {
    static std::vector<TFunctionDecl> f;
    return f;
}
} // namespace

int WiderTextWidth(int a, int b) { return a == 0 || b == 0 ? 0 : std::max(a, b); }

bool TextWiderThan(int declared, int held) { return held != 0 && (declared == 0 || declared > held); }

void DeclareTable(const TTableDecl& table) {
    std::lock_guard<std::mutex> g(lock());
    const QString key = table.name.toCaseFolded();
    if (const auto at = places().constFind(key); at != places().constEnd()) {
        tables()[*at] = table;
        return;
    }
    places().insert(key, tables().size());
    tables().push_back(table);
}

void DeclareTableMerged(TTableDecl table) {
    if (const std::optional<TTableDecl> declared = DeclaredTable(table.name))
        for (const TColumnDecl& c : declared->columns) {
            bool have = false;
            for (const TColumnDecl& mine : table.columns)
                have = have || mine.name.compare(c.name, Qt::CaseInsensitive) == 0;
            if (!have)
                table.columns.push_back(c);
        }
    DeclareTable(table);
}

std::vector<TTableDecl> DeclaredTables() {
    std::lock_guard<std::mutex> g(lock());
    return tables();
}

std::optional<TTableDecl> DeclaredTable(const QString& name) {
    std::lock_guard<std::mutex> g(lock());
    const auto at = places().constFind(name.toCaseFolded());
    if (at == places().constEnd()) return std::nullopt;
    return tables()[*at];
}

void DeclareFunction(const TFunctionDecl& function) {
    std::lock_guard<std::mutex> g(lock());
    for (TFunctionDecl& f : functions()) {
        if (f.name.compare(function.name, Qt::CaseInsensitive) == 0) {
            f = function;
            return;
        }
    }
    functions().push_back(function);
}

std::vector<TFunctionDecl> DeclaredFunctions() {
    std::lock_guard<std::mutex> g(lock());
    return functions();
}

void DeclareFrameworkTables() {
    DeclareTable({QStringLiteral("tblTABLESTATES"),
                  {{QStringLiteral("TableName"), TColumnKind::Text, 64},
                   {QStringLiteral("KeyValue"), TColumnKind::BigInt},
                   {QStringLiteral("LastUpdate"), TColumnKind::DateTime}},
                  QStringLiteral("TableName")});
    DeclareTable({QStringLiteral("tblPROPERTIES"),
                  {{QStringLiteral("Description"), TColumnKind::Text, 64},
                   {QStringLiteral("Value"), TColumnKind::Text, 255}},
                  {}});
    DeclareTable({QStringLiteral("tblWorkstation"),
                  {{QStringLiteral("ComputerName"), TColumnKind::Text, 64},
                   {QStringLiteral("LanguageID"), TColumnKind::Text, 64}},
                  {}});
}

namespace {
// The text columns of an existing table the database holds narrower than
// they are declared, widened in place.
template <class Run>
void widenTexts(TQtDatabaseDirector& director, const QString& name, const TTableDecl& t, Run& run, TSetupResult& result) {
    const TSqlDialect& d = director.Dialect();
    const QString widths = d.TextWidthsQuery();
    if (widths.isEmpty())
        return;
    QHash<QString, int> held;
    auto q = run(widths, {SqlText(name.toLower())});
    if (!q->IsSuccessful())
        return;
    for (q->First(); !q->GetEOF(); q->Next())
        held.insert(q->Field(0).AsString().toLower(), int(q->Field(1).AsInt64()));
    for (const TColumnDecl& c : t.columns) {
        if (c.kind != TColumnKind::Text)
            continue;
        const auto at = held.constFind(c.name.toLower());
        if (at == held.constEnd() || !TextWiderThan(c.width, *at))
            continue;
        run(d.WidenColumn(name, d.Identifier(c.name), d.ColumnType(c.kind, c.width)));
        result.widenedTexts << name + QLatin1Char('.') + c.name;
    }
}
} // namespace

TSetupResult SetupBackOfficeSchema(TQtDatabaseDirector& director) {
    TSetupResult result;
    const TSqlDialect& d = director.Dialect();
    auto run = [&](const QString& sql, const TSqlValues& values = {}) {
        auto q = director.Run(sql, values);
        if (!q->IsSuccessful() && result.error.isEmpty())
            result.error = QStringLiteral("Could not run : ") + sql;
        return q;
    };
    // The catalogue as it is now, not as the director last found it:
    // another program may have dropped a table since.
    const QStringList present = director.TableNames();
    for (const TTableDecl& t : DeclaredTables()) {
        if (!IsPlainIdentifier(t.name)) {
            result.error = QStringLiteral("Invalid table name : ") + t.name;
            return result;
        }
        const QString name = PlainIdentifier(t.name);
        if (!present.contains(name.toLower())) {
            QStringList cols{d.IDColumn()};
            for (const TColumnDecl& c : t.columns)
                cols << d.Identifier(c.name) + QLatin1Char(' ') + d.ColumnType(c.kind, c.width);
            run(QStringLiteral("create table %1 ( %2 )").arg(name, cols.join(QStringLiteral(", "))));
            result.created << name;
        } else {
            const QSqlRecord rec = director.ThreadConnection().record(name.toLower() == name ? name : name);
            QStringList have;
            for (int i = 0; i < rec.count(); ++i)
                have << rec.fieldName(i).toLower();
            // Some drivers answer an empty record for a mixed-case name.
            if (have.isEmpty()) {
                auto probe = director.Run(QStringLiteral("select * from %1 where 1 = 0").arg(name));
                for (int i = 0; i < probe->FieldCount(); ++i)
                    have << probe->FieldName(i).toLower();
            }
            for (const TColumnDecl& c : t.columns) {
                if (have.contains(c.name.toLower()))
                    continue;
                run(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(name, d.Identifier(c.name), d.ColumnType(c.kind, c.width)));
                result.widened << name + QLatin1Char('.') + c.name;
            }
            widenTexts(director, name, t, run, result);
        }
        if (!t.uniqueColumn.isEmpty())
            run(QStringLiteral("create unique index if not exists ux_%1_%2 on %1 ( %3 )")
                    .arg(name, t.uniqueColumn, d.Identifier(t.uniqueColumn)));
        const auto indexOf = [&](const QStringList& index, bool unique) {
            QStringList cols;
            bool plain = !index.isEmpty();
            for (const QString& c : index) {
                plain = plain && IsPlainIdentifier(c);
                cols << d.Identifier(c);
            }
            if (!plain) {
                result.error = QStringLiteral("Invalid index of ") + t.name;
                return;
            }
            run(QStringLiteral("create %1index if not exists %2_%3_%4 on %3 ( %5 )")
                    .arg(unique ? QStringLiteral("unique ") : QString(), unique ? QStringLiteral("ux") : QStringLiteral("ix"),
                         name, index.join(QLatin1Char('_')), cols.join(QStringLiteral(", "))));
        };
        for (const QStringList& index : t.uniqueIndexes)
            indexOf(index, true);
        if (!result.error.isEmpty())
            return result;
        for (const QStringList& index : t.indexes) {
            QStringList cols;
            bool plain = !index.isEmpty();
            for (const QString& c : index) {
                plain = plain && IsPlainIdentifier(c);
                cols << d.Identifier(c);
            }
            if (!plain) {
                result.error = QStringLiteral("Invalid index of ") + t.name;
                return result;
            }
            run(QStringLiteral("create index if not exists ix_%1_%2 on %1 ( %3 )")
                    .arg(name, index.join(QLatin1Char('_')), cols.join(QStringLiteral(", "))));
        }
        if (!result.error.isEmpty())
            return result;
    }
    for (const TFunctionDecl& f : DeclaredFunctions()) {
        if (!IsPlainIdentifier(f.name)) {
            result.error = QStringLiteral("Invalid function name : ") + f.name;
            return result;
        }
        const QString statement = d.FunctionStatement(f);
        if (statement.isEmpty() || !director.TablesExist(f.tables))
            continue;
        run(statement);
        result.functions << PlainIdentifier(f.name);
    }
    if (!result.error.isEmpty())
        return result;
    if (director.TableExists(QStringLiteral("tblPROPERTIES"))) {
        auto q = run(QStringLiteral("select Value from tblPROPERTIES where Description = ?"), {SqlText(QStringLiteral("Version"))});
        if (q->IsSuccessful() && q->IsEmpty())
            run(QStringLiteral("insert into tblPROPERTIES ( Description, Value ) values ( ?, ? )"),
                {SqlText(QStringLiteral("Version")), SqlText(kDatabaseVersion)});
    }
    result.ok = result.error.isEmpty();
    return result;
}

QString TSchemaGaps::Text() const {
    QStringList parts;
    if (!tables.isEmpty()) parts << QStringLiteral("tables ") + tables.join(QStringLiteral(", "));
    if (!columns.isEmpty()) parts << QStringLiteral("columns ") + columns.join(QStringLiteral(", "));
    if (!narrowTexts.isEmpty()) parts << QStringLiteral("narrow texts ") + narrowTexts.join(QStringLiteral(", "));
    return parts.join(QStringLiteral("; "));
}

TSchemaGaps FindSchemaGaps(TQtDatabaseDirector& director) {
    TSchemaGaps gaps;
    // Table (lower case) -> column (lower case) -> width held (-1: none).
    QHash<QString, QHash<QString, int>> held;
    auto q = director.Run(director.Dialect().ColumnsQuery());
    if (!q || !q->IsSuccessful()) {
        gaps.error = director.LastError.trimmed().isEmpty() ? QStringLiteral("the catalogue could not be read")
                                                            : director.LastError.trimmed();
        return gaps;
    }
    for (q->First(); !q->GetEOF(); q->Next())
        held[q->Field(0).AsString().toLower()].insert(q->Field(1).AsString().toLower(), int(q->Field(2).AsInt64()));
    for (const TTableDecl& t : DeclaredTables()) {
        const QString name = PlainIdentifier(t.name);
        const auto table = held.constFind(name.toLower());
        if (table == held.constEnd()) {
            gaps.tables << name;
            continue;
        }
        for (const TColumnDecl& c : t.columns) {
            const auto column = table->constFind(c.name.toLower());
            if (column == table->constEnd())
                gaps.columns << name + QLatin1Char('.') + c.name;
            else if (c.kind == TColumnKind::Text && *column >= 0 && TextWiderThan(c.width, *column))
                gaps.narrowTexts << name + QLatin1Char('.') + c.name;
        }
    }
    return gaps;
}

} // namespace framework::db
