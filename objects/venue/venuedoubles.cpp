/*
 * Reads single rows of other kinds' tables through one generic object whose table name and text
 * columns are given at construction. TRowDouble holds the values and decides whether a load makes
 * sense; its TRowDoubleDB builds the field list, values and condition from the owner's settings.
 * Both walk LogicalID first and then TextColumns, and that order has to stay the same in each
 * method.
 */
#include "objects/venue/venuedoubles.h"

#include "objects/venue/venuetables.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TRowDouble::TRowDouble(const QString& table, const QStringList& texts, bool hasLogicalID)
    : Table(table), TextColumns(texts), HasLogicalID(hasLogicalID) {
    DB = std::make_unique<TRowDoubleDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
}

// The load state travels with the values, so a copy of a loaded row counts as loaded and Load does
// not query again.
void TRowDouble::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TRowDouble*>(source)) {
        LogicalID = s->LogicalID;
        texts_ = s->texts_;
        if (DB && s->DB)
            DB->State = s->DB->State;
    }
}

void TRowDouble::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    texts_.clear();
}

void TRowDouble::Load() {
    if (ID == 0 && !(MatchByKey && HasLogicalID && LogicalID != 0))
        return;
    if (DB->IsLoaded())
        return;
    DB->Load();
    // Clearing the ID makes IsLoaded false for a missing row. A load error keeps the ID, since it
    // does not prove that the row is absent.
    if (DB->State != psLoaded && DB->State != psLoadErr)
        ID = 0; // not found
}

bool TRowDouble::IsLoaded() const { return DB && DB->IsLoaded() && ID != 0; }

void TRowDouble::Declare() const {
    TTableDecl t{Table, {}, {}};
    if (HasLogicalID)
        t.columns.push_back({QStringLiteral("LogicalID"), TColumnKind::Integer});
    for (const QString& c : TextColumns)
        t.columns.push_back({c, TColumnKind::Text, 100});
    DeclareBorrowedColumns(t);
}

QString TRowDoubleDB::TableName() const { return static_cast<const TRowDouble*>(Owner)->Table; }

void TRowDoubleDB::SetFieldStrings(TSQLStrings& lines) {
    auto* o = static_cast<TRowDouble*>(Owner);
    lines.Clear();
    if (o->HasLogicalID)
        lines.Add(QStringLiteral("LogicalID"));
    for (const QString& c : o->TextColumns)
        lines.Add(c);
}

// Values pair with SetFieldStrings by position, so a column added there must be added here in the
// same place.
void TRowDoubleDB::SetObjectStrings(TSQLStrings& lines) {
    auto* o = static_cast<TRowDouble*>(Owner);
    lines.Clear();
    if (o->HasLogicalID)
        lines.AddValue(SqlInt(o->LogicalID));
    for (const QString& c : o->TextColumns)
        lines.AddValue(SqlText(o->Text(c)));
}

void TRowDoubleDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* o = static_cast<TRowDouble*>(Owner);
    if (o->HasLogicalID)
        o->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    for (const QString& c : o->TextColumns)
        o->SetText(c, query.FieldByName(c).AsString());
}

void TRowDoubleDB::GetWhereSQL(TSQLStrings& lines) {
    auto* o = static_cast<TRowDouble*>(Owner);
    // The ID wins when both are set. With ID 0, MatchByKey on and LogicalID 7, the condition is
    // LogicalID = 7.
    if (o->ID == 0 && o->MatchByKey && o->HasLogicalID && o->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(o->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

// The outer trim drops the joining space when one name is blank: "Ann" and "" give "Ann".
QString TClerkDouble::FullName() const {
    return (Text(QStringLiteral("FirstName")).trimmed() + QLatin1Char(' ') + Text(QStringLiteral("LastName")).trimmed())
        .trimmed();
}

void DeclareVenueDoubleTables() {
    TEventDouble().Declare();
    TEventTypeDouble().Declare();
    TSuiteFamilyDouble().Declare();
    TStockFamilyDouble().Declare();
    TDepartmentDouble().Declare();
    TVolunteerTypeDouble().Declare();
    TCustomerDouble().Declare();
    TStockMiniDouble().Declare();
    TClerkDouble().Declare();
    // This link table has no double of its own, so its two columns are spelled out.
    DeclareBorrowedColumns({QStringLiteral("tblCustomerSuite"),
                        {{QStringLiteral("CustomerID"), TColumnKind::Integer}, {QStringLiteral("SuiteID"), TColumnKind::Integer}},
                        {}});
}

} // namespace objects::venue
