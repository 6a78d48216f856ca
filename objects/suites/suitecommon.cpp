/*
 * Helpers shared by the suite objects: rounding and formatting of amounts, name checks, table
 * declarations, and a small holder for one row of a table. Amounts go through the same scale,
 * round and unscale steps whether they are stored or shown. Table declarations are merged with an
 * existing one under the same name, so several modules can describe one table. The row holder is
 * given its table and text column when constructed and reads them by ID on Load.
 */
#include "objects/suites/suitecommon.h"

#include <algorithm>
#include <iterator>

#include "framework/bo/kind.h"
#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "objects/venue/venuequery.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

namespace {
// 10 to the power of `places`; the powers the columns keep come from a table.
double placesScale(int places) {
    // Covers 0 to 12 places; other values, negative ones included, go through std::pow.
    static constexpr double kScales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};
    return places >= 0 && places < int(std::size(kScales)) ? kScales[places] : std::pow(10.0, places);
}
} // namespace

// Halves round away from zero: at two places 0.125 becomes 0.13 and -0.125 becomes -0.13.
TSqlValue SqlPlaces(double v, int places) {
    const double scale = placesScale(places);
    const double r = std::round(v * scale) / scale;
    return places == 2 ? SqlFloat2(r) : SqlFloat(r);
}

// Infinity and NaN refuse the statement being built, with a message that starts with the given
// name. The result tells the caller whether the value was accepted.
bool CheckAmount(TSQLStrings& lines, double v, const QString& what) {
    if (std::isfinite(v))
        return true;
    lines.Refuse(what + QStringLiteral(" is not a number"));
    return false;
}

// Negative places round to the left of the point: 1234 with -1 gives "1230", printed without
// decimals.
QString FloatToNPlaceString(double v, int places) {
    const double scale = std::pow(10.0, places);
    double r = std::round(v * scale) / scale;
    if (r == 0)
        r = 0; // no "-0.00"
    return QString::number(r, 'f', places < 0 ? 0 : places);
}

QString FloatToCurrencyString(double v) { return QStringLiteral("$") + FloatToNPlaceString(v, 2); }

bool NameExistsElsewhere(TBASEObjectDB& db, const QString& column, const QString& name, qint32 id) {
    TDatabaseDirector* d = db.DatabaseDirector();
    // Without a director the SQLite dialect supplies the comparison text, so the condition can
    // still be built.
    const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
    TSQLStrings lines;
    lines.Add(QStringLiteral("(") + dialect.EqualsNoCase(column) + QStringLiteral(")"), {SqlText(name)});
    lines.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return db.DataInstancesWhereSQL(lines) > 0;
}

// The new declaration takes precedence, and the existing one only adds to it: missing columns and
// indexes are appended, and a shared column keeps the larger width. Widths of 1 and 50 give 50.
// Column names are compared without regard to case.
void DeclareOwnTable(const TTableDecl& table) {
    TTableDecl merged = table;
    if (const std::optional<TTableDecl> declared = DeclaredTable(table.name)) {
        const TTableDecl& existing = *declared;
        for (const TColumnDecl& c : existing.columns) {
            bool found = false;
            for (TColumnDecl& m : merged.columns)
                if (m.name.compare(c.name, Qt::CaseInsensitive) == 0) {
                    found = true;
                    m.width = std::max(m.width, c.width);
                }
            if (!found)
                merged.columns.push_back(c);
        }
        for (const QStringList& index : existing.indexes)
            if (std::find(merged.indexes.begin(), merged.indexes.end(), index) == merged.indexes.end())
                merged.indexes.push_back(index);
        // An existing unique column is taken over only when the new declaration names none.
        if (merged.uniqueColumn.isEmpty())
            merged.uniqueColumn = existing.uniqueColumn;
    }
    DeclareTable(merged);
}

void SoftDeleteLines(TBASEObjectDB& db, TSQLStrings& lines) {
    AuditDeleteByCode(db, lines);
}

// ---- TRowHolder ---------------------------------------------------------------

namespace {
class TRowHolderDB : public TBASEObjectDB {
public:
    using TBASEObjectDB::TBASEObjectDB;
    // Read from the owner at each call, which lets one class serve holders of different tables.
    QString TableName() const override { return static_cast<TRowHolder*>(OwnerObject())->Table; }
};
} // namespace

TRowHolder::TRowHolder(const QString& table, const QString& textColumn, bool hasLogicalID)
    : Table(table), TextColumn(textColumn), HasLogicalID(hasLogicalID) {
    DB = std::make_unique<TRowHolderDB>(this);
}

// Only the row's values are copied. Table, TextColumn and HasLogicalID stay as this holder was
// constructed, here and in Clear.
void TRowHolder::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TRowHolder*>(source)) {
        LogicalID = s->LogicalID;
        Text = s->Text;
        Found = s->Found;
    }
}

void TRowHolder::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Text.clear();
    Found = false;
}

// Found is reset first, so each early return leaves it false. LogicalID and Text keep their
// earlier values then, so Found has to be checked before they are used. An ID of 0 or a missing
// director is not marked as a load error, but a failed or empty query is.
void TRowHolder::Load() {
    Found = false;
    if (ID == 0)
        return;
    auto* d = venue::QtDirectorOf(*DB);
    if (!d)
        return;
    // Table and column names cannot be bound as parameters, so they are part of the text; only the
    // ID is bound.
    const QString sql = QStringLiteral("select ") + (HasLogicalID ? QStringLiteral("LogicalID, ") : QString()) + TextColumn +
                        QStringLiteral(" from ") + Table + QStringLiteral(" where ID = ?");
    auto q = d->Run(sql, {SqlInt(ID)});
    if (!q || !q->IsSuccessful() || q->IsEmpty()) {
        DB->SetLoadErr();
        return;
    }
    if (HasLogicalID)
        LogicalID = q->FieldByName(QStringLiteral("LogicalID")).AsInteger();
    Text = q->FieldByName(TextColumn).AsString();
    Found = true;
    DB->SetLoaded();
}

} // namespace objects::suites
