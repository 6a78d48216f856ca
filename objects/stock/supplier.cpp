/*
 * Maps suppliers to their table, filters and saves them, and manages the global reference and
 * batch store. The column declaration ties each field to its database column. The same filter
 * exists twice, as SQL conditions for database reads and as an in-memory test for copies from a
 * reference manager, and the two have to agree. InstallSupplierKind declares the table and creates
 * the reference; RemoveSupplierKind tears down the store and then the reference.
 */
#include "objects/stock/supplier.h"

#include "framework/common/commonconvert.h"
#include "framework/db/schema.h"
#include "objects/stock/purchasingsql.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Null until InstallSupplierKind runs and again after RemoveSupplierKind, which deletes the
// manager.
TmgrSupplier* SupplierRef = nullptr;

namespace {
// Position alone links a name to its value: the row is the contact and the column follows the
// order of TSupplier::Contact, so reordering either one would swap stored data.
const char* const kContactColumns[3][7] = {
    {"Contact1Name", "Contact1Phone", "Contact1Fax", "Contact1Mobile", "Contact1Pager", "Contact1Email", "Contact1Web"},
    {"Contact2Name", "Contact2Phone", "Contact2Fax", "Contact2Mobile", "Contact2Pager", "Contact2Email", "Contact2Web"},
    {"Contact3Name", "Contact3Phone", "Contact3Fax", "Contact3Mobile", "Contact3Pager", "Contact3Email", "Contact3Web"}};

} // namespace

const TKindDecl<TSupplier>& TSupplier::Kind() {
    using S = TSupplier;
    static const TKindDecl<S> k{
        kSupplierTable,
        Joined<S>({{Column<&S::LogicalID>("LogicalID"), Column<&S::Code>("Code", 20),
                    Column<&S::Description>("Description", 100), Column<&S::DepartmentID>("DepartmentID"),
                    Column<&S::AddressLine1>("AddressLine1", 100), Column<&S::AddressLine2>("AddressLine2", 100),
                    Column<&S::AddressLine3>("AddressLine3", 100), Column<&S::State>("State", 100),
                    Column<&S::Postcode>("Postcode", 100)},
                   ArrayColumns<&S::Contact>(kContactColumns, 100),
                   {Column<&S::ABN>("ABN"), Column<&S::GeneralLedger>("GeneralLedger"),
                    Column<&S::LeadTimeDays>("LeadTimeDays"),
                    Column<&S::LastDelivery>("LastDelivery", 0, crPlain, TColumnKind::DateTime),
                    Column<&S::RetailOrder>("RetailOrder"),
                    Lines<&S::Notes>("Notes", 4000),
                    Column<&S::IsDeleted>("IsDeleted", 0, crKept)}}),
        {{}, {}, {}, {{QStringLiteral("LogicalID")}}},
        {.deletedFlag = "IsDeleted"}};
    return k;
}

TSupplier::TSupplier() : TKindObject(SupplierRef) {
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

bool TSupplier::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* s = dynamic_cast<const TSupplier*>(other);
    // Another class or a null pointer fails the cast and gives no match. Two suppliers with empty
    // codes do match.
    return s && s->Code == Code;
}

bool TSupplier::LogicalIDExistsInIDList(const QString& list) const { return purchasing::PieceListHolds(list, LogicalID); }

void TSupplier::Save() {
    // The soft delete and the removal of the supplier's terms stand or fall together.
    const bool removing = IsRemoved() && ID != 0;
    purchasing::TJoinedTransaction tx;
    const qint32 id = ID;
    TBASEObject::Save();
    if (removing) {
        purchasing::RunBound(*DB, QStringLiteral("delete from tblStockSupplier where SupplierID = ?"), {SqlInt(id)});
        IsDeleted = true;
    }
    // Commit comes last, so an exception from the save or the delete leaves before anything is
    // committed.
    tx.Commit();
}

void TSupplierDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSupplier*>(OwnerManager());
    if (!m)
        return;
    AddIDListCondition(lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
    // Suppliers without a department belong to all of them: a filter on 3 keeps departments 3, 0
    // and null and drops 5.
    if (m->Filter.DepartmentID != 0)
        lines.Add(QStringLiteral("  ( ( COALESCE(DepartmentID,0) = 0 ) or ( DepartmentID = ? ) ) "), {SqlInt(m->Filter.DepartmentID)});
    // A null mark counts as not deleted. A mode other than yes or no adds no condition, so both
    // kinds are read.
    if (m->Filter.DeletedMode == bfFilterYes)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'Y' ) "));
    else if (m->Filter.DeletedMode == bfFilterNo)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = 'N' ) "));
}

void TSupplierDB::GetOrderSQL(TSQLStrings& lines) { lines.Add(QStringLiteral("  ORDER BY Description ")); }

// The in-memory counterpart of GetWhereFilterSQL; a condition changed in one belongs in the other.
// An empty list and a zero department each switch their test off.
bool TfltSupplier::Matches(const TSupplier& s) const {
    if (!LogicalIDList.isEmpty() && !s.LogicalIDExistsInIDList(LogicalIDList))
        return false;
    if (DepartmentID != 0 && s.DepartmentID != 0 && s.DepartmentID != DepartmentID)
        return false;
    return MatchBoolean(DeletedMode, s.IsDeleted);
}

TmgrSupplier::TmgrSupplier() : TKindManager(SupplierRef) {}

void TmgrSupplier::LoadFromReferenceObject(const TBASEObject* object) {
    auto* s = dynamic_cast<const TSupplier*>(object);
    if (!s || !Filter.Matches(*s))
        return;
    TSupplier* copy = Add();
    // Assign leaves IsDeleted alone, so the mark is carried over separately; without this a
    // deleted supplier would arrive looking current.
    copy->IsDeleted = s->IsDeleted;
    copy->Assign(s);
}

TSupplier* TmgrSupplier::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TSupplier& s) { return s.Code == code; });
}

// Pass the supplier's own ID so that it does not clash with itself. Deleted suppliers are not
// counted, which frees their names for reuse.
bool SupplierNameExists(qint32 id, const QString& name) {
    TSupplier probe;
    TSQLStrings where;
    where.Add(QStringLiteral("(Description = ?)"), {SqlText(name)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    where.Add(QStringLiteral("and COALESCE(IsDeleted , 'N')"));
    where.Add(QStringLiteral("      <> 'Y'"));
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

bool SupplierLogicalIDExists(qint32 id, qint32 logicalID) {
    TSupplier probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

TSupplierStakkum& SupplierStakkum() {
    static TSupplierStakkum store;
    return store;
}

void InstallSupplierKind() {
    DeclareTable(TSupplier::Kind().Table());
    // A repeated call keeps the existing manager, so pointers to it stay valid. The new one gets
    // no reference manager and does not load from one, because it is the reference itself.
    if (!SupplierRef) {
        SupplierRef = new TmgrSupplier();
        SupplierRef->ReferenceManager = nullptr;
        SupplierRef->LoadFromReferenceFlag = false;
        SupplierRef->SetAsReference();
    }
}

void RemoveSupplierKind() {
    // The store is emptied while SupplierRef still exists. Resetting the pointer afterwards makes
    // a second removal harmless and lets a later install create a new manager.
    SupplierStakkum().ClearList();
    delete SupplierRef;
    SupplierRef = nullptr;
}

} // namespace objects
