/*
 * Maps volunteer types to their table, builds the SQL that filters them and marks them deleted,
 * and owns the shared list VolunteerTypeRef. InstallVolunteerTypeKind has to run first: it
 * declares the table and makes that list, which the constructors of the type and of its manager
 * hand to their base classes. A manager's Filter becomes SQL in GetWhereFilterSQL and is tested on
 * a single object by Matches.
 */
#include "objects/suites/volunteertype.h"

#include "framework/db/schema.h"
#include "objects/suites/suitecommon.h"
#include "objects/suites/vending.h"
#include "objects/venue/venuekind.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

// Null until InstallVolunteerTypeKind has run, and again after RemoveVolunteerTypeKind.
TmgrVolunteerType* VolunteerTypeRef = nullptr;

// The texts are of any length, the notes their lines each followed by the
// line mark (empty lines are not read back); the deleted mark is a flag.
const TKindDecl<TVolunteerType>& TVolunteerType::Kind() {
    using T = TVolunteerType;
    using P = TVolunteerContact;
    // Row and column order both count: row i names the columns of Contacts[i], and each name pairs
    // with the member at the same place in the FieldRows list below. So kContacts[1][3],
    // Contact2Mobile, goes with Contacts[1].Mobile.
    static const char* const kContacts[3][7] = {
        {"Contact1Name", "Contact1Phone", "Contact1Fax", "Contact1Mobile", "Contact1Pager", "Contact1Email", "Contact1Web"},
        {"Contact2Name", "Contact2Phone", "Contact2Fax", "Contact2Mobile", "Contact2Pager", "Contact2Email", "Contact2Web"},
        {"Contact3Name", "Contact3Phone", "Contact3Fax", "Contact3Mobile", "Contact3Pager", "Contact3Email", "Contact3Web"}};
    auto notes = Lines<&T::Notes>("Notes", 4000);
    // The reader is replaced before the column is put into the declaration. Because the last line
    // is followed by a mark too, a plain split would give one extra empty line at the end.
    notes.read = [](T& t, const TFieldValue& f) { t.Notes = f.AsString().split(framework::kLineMark, Qt::SkipEmptyParts); };
    static const TKindDecl<T> k{
        kVolunteerTypeTable,
        Joined<T>({{Column<&T::Code>("Code", kAnyWidth), Column<&T::Description>("Description", kAnyWidth),
                    Column<&T::DepartmentID>("DepartmentID"), Column<&T::AddressLine1>("AddressLine1", kAnyWidth),
                    Column<&T::AddressLine2>("AddressLine2", kAnyWidth), Column<&T::AddressLine3>("AddressLine3", kAnyWidth),
                    Column<&T::State>("State", kAnyWidth), Column<&T::Postcode>("Postcode", kAnyWidth)},
                   FieldRows<&T::Contacts, &P::Name, &P::Phone, &P::Fax, &P::Mobile, &P::Pager, &P::Email, &P::Web>(kContacts,
                                                                                                              kAnyWidth),
                   {Column<&T::ABN>("ABN", kAnyWidth), Column<&T::GeneralLedger>("GeneralLedger", kAnyWidth), notes,
                    Column<&T::IsDeleted>("IsDeleted")}})};
    return k;
}

TVolunteerType::TVolunteerType() : TKindObject(VolunteerTypeRef) {}

// Null or an object of another kind does not match; the key is not used.
bool TVolunteerType::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* t = dynamic_cast<const TVolunteerType*>(other);
    return t && t->Code == Code;
}

void TVolunteerTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrVolunteerType*>(OwnerManager());
    if (!m)
        return;
    const TfltVolunteerType& f = m->Filter;
    if (!f.IDList.trimmed().isEmpty()) {
        QStringList marks;
        TSqlValues values;
        for (qint32 id : ParseIDList(f.IDList)) {
            marks << QStringLiteral("?");
            values.push_back(SqlInt(id));
        }
        // A text that is not blank but yields no ID has to match nothing: "in ( )" without values
        // is not valid SQL, and leaving the condition out would lift the restriction. A list of 3
        // and 8 gives "ID in ( ?,? )" with both values bound.
        if (marks.isEmpty())
            lines.Add(QStringLiteral("  1 = 0"));
        else
            lines.Add(QStringLiteral("  ID in ( %1 ) ").arg(marks.join(QLatin1Char(','))), values);
    }
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("  ( DepartmentID = ? ) "), {SqlInt(f.DepartmentID)});
    // A null mark counts as 'N'. Any other filter value adds no condition, so deleted and
    // undeleted types are both read.
    if (f.IsDeleted == bfFilterYes)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'Y' ) "));
    else if (f.IsDeleted == bfFilterNo)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'N' ) "));
}

void TVolunteerTypeDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    // One update statement in four pieces, bound to the owner's ID. The row stays in the table and
    // only its mark changes.
    lines.Add(QStringLiteral("update tblVolunteerType set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

TmgrVolunteerType::TmgrVolunteerType() : TKindManager(VolunteerTypeRef) { Filter.Clear(); }

// The same ID list and department tests as in GetWhereFilterSQL, so change both together. A blank
// list and department 0 let every type through.
bool TmgrVolunteerType::Matches(const TVolunteerType& t) const {
    if (!Filter.IDList.trimmed().isEmpty() && !IDInList(t.ID, Filter.IDList))
        return false;
    return Filter.DepartmentID == 0 || t.DepartmentID == Filter.DepartmentID;
}

TVolunteerType* TmgrVolunteerType::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TVolunteerType& x) { return x.Description == text; });
}

bool VolunteerTypeNameExists(qint32 id, const QString& description) {
    // The probe stays empty; it is made only for its DB.
    TVolunteerType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

void InstallVolunteerTypeKind() {
    DeclareOwnTable(TVolunteerType::Kind().Table());
    MakeReference<TmgrVolunteerType>(VolunteerTypeRef);
}

void RemoveVolunteerTypeKind() {
    delete VolunteerTypeRef;
    // With the pointer nulled a second call does nothing, and objects made later are not handed a
    // deleted list.
    VolunteerTypeRef = nullptr;
}

} // namespace objects::suites
