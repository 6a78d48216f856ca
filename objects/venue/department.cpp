/*
 * Stores departments with their own names for the price levels, and finds the two special
 * departments that system options point to. A department owns its price level list as a subject;
 * the overrides that create, load, copy or save the list also set its Department pointer, because
 * the list's select and its Matches both work from it. The department filter exists twice, as SQL
 * in GetWhereFilterSQL and in memory in Matches, and the two must stay in step. DepartmentGlobal
 * and DepartmentOrvane read an option's number and load that department into the caller's object.
 */
#include "objects/venue/department.h"

#include "framework/db/director.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrDepartment* DepartmentRef = nullptr;

const TKindDecl<TDepartment>& TDepartment::Kind() {
    // A lambda builds the declaration because the IsDeleted column has to be altered before it
    // goes into the list; it runs once, on the first call.
    static const TKindDecl<TDepartment> k = [] {
        using D = TDepartment;
        // The deleted mark stays through a clear.
        auto deleted = Column<&D::IsDeleted>("IsDeleted");
        deleted.clear = [](D&) {};
        return TKindDecl<D>{kDepartmentTable, {Column<&D::Description>("Description", 100), deleted}, {},
                            {.deletedFlag = "IsDeleted"}};
    }();
    return k;
}

TDepartment::TDepartment() : TKindObject(DepartmentRef) { GUI->ShowRemovedAsInactive = true; }

// Defined here because the header only forward-declares TmgrDepartmentPriceLevel, and destroying
// the unique_ptr needs the complete type.
TDepartment::~TDepartment() = default;

void TDepartment::ClearRest() {
    // Only the entries go; the list object stays, so pointers to it remain valid after a clear.
    if (PriceLevels)
        PriceLevels->ClearItems();
}

void TDepartment::CreateSubjects() {
    TBASEObject::CreateSubjects();
    // A list that already exists is replaced, and its entries go with it.
    PriceLevels = std::make_unique<TmgrDepartmentPriceLevel>();
    PriceLevels->Department = this;
}

void TDepartment::DestroySubjects() {
    PriceLevels.reset();
    TBASEObject::DestroySubjects();
}

void TDepartment::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!PriceLevels)
        return;
    // Must come before Load: the list's select takes its DepartmentID from this pointer, and with
    // a null pointer it would carry no department condition.
    PriceLevels->Department = this;
    PriceLevels->Load();
}

void TDepartment::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TDepartment*>(source);
    // A source of another type, or one whose subjects were never created, leaves this department's
    // list as it is.
    if (!s || !s->PriceLevels)
        return;
    if (!PriceLevels) {
        CreateSubjects();
        // CreateSubjects is called directly here, so the state is set by hand to record that the
        // subjects now exist.
        SubjectState = sbActivated;
    }
    PriceLevels->Assign(s->PriceLevels.get());
    // Set again after the copy, so that the list points at this department and not at the
    // source's, whatever Assign carried over.
    PriceLevels->Department = this;
}

void TDepartment::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!PriceLevels)
        return;
    PriceLevels->Department = this;
    {
        // DepartmentID is written from each entry's own pointer, which may still name another
        // department or none. The inner block releases the list guard before Save runs.
        auto g = PriceLevels->LockList();
        for (const auto& o : PriceLevels->GetList())
            static_cast<TDepartmentPriceLevel*>(o.get())->Department = this;
    }
    PriceLevels->Save();
}

void TDepartment::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (PriceLevels)
        PriceLevels->SetAllNew();
}

void TDepartment::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (PriceLevels)
        PriceLevels->SetAllRemoved();
}

// Compares a fresh load of all price levels with the entries here. With levels 1, 2 and 3, an
// entry for 1 and a removed one for 2, entry 1 is left alone, entry 2 is restored and an entry for
// 3 is added.
void TDepartment::CompletePriceLevels() {
    ActivateSubjects(true, false);
    if (!PriceLevels)
        return;
    objects::TmgrPriceLevel levels;
    levels.Load();
    // Declared after levels, so the guard is released before the list it locks is destroyed.
    auto g = levels.LockList();
    for (const auto& o : levels.GetList()) {
        auto* level = static_cast<objects::TPriceLevel*>(o.get());
        if (TDepartmentPriceLevel* entry = PriceLevels->ObjectByPriceLevel(*level)) {
            // Restoring the removed entry avoids a second one for the same level, and its own
            // description is kept.
            if (entry->IsRemoved()) {
                entry->SetUnRemoved();
                PriceLevels->SetChanged();
            }
            continue;
        }
        TDepartmentPriceLevel* entry = PriceLevels->Add();
        entry->Department = this;
        entry->PriceLevel.Assign(level);
        // A copy of the text: renaming the level later does not change an entry that already
        // exists.
        entry->PriceLevelDescription = level->Description;
        PriceLevels->SetChanged();
    }
}

// ---- department price levels ----------------------------------------------------

const TKindDecl<TDepartmentPriceLevel>& TDepartmentPriceLevel::Kind() {
    using E = TDepartmentPriceLevel;
    // The levels are copied while the rows are read: no second query then.
    static const TKindDecl<E> k{kDepartmentPriceLevelTable,
                                {Owner<&E::Department>("DepartmentID"), PriceLevelColumn<&E::PriceLevel>(),
                                 Column<&E::PriceLevelDescription>("PriceLevelDescription")},
                                {{}, {}, {}, {{QStringLiteral("DepartmentID")}}}};
    return k;
}

// Entries have no shared reference, so null is passed where a department passes DepartmentRef.
TDepartmentPriceLevel::TDepartmentPriceLevel() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TDepartmentPriceLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrDepartmentPriceLevel*>(OwnerManager()); m && m->Department)
        lines.Add(QStringLiteral("  ( DepartmentID = ?)"), {SqlInt(m->Department->ID)});
}

TmgrDepartmentPriceLevel::TmgrDepartmentPriceLevel() : TKindManager(nullptr) { GUI->ShowRemovedAsInactive = true; }

bool TmgrDepartmentPriceLevel::Matches(const TDepartmentPriceLevel& e) const {
    // Compares IDs, not pointers, so a second object for the same department matches too. An entry
    // or a list without a department matches nothing.
    return e.Department && Department && e.Department->ID == Department->ID;
}

TDepartmentPriceLevel* TmgrDepartmentPriceLevel::ObjectByPriceLevel(const objects::TPriceLevel& level) const {
    return FirstWhere([&](const TDepartmentPriceLevel& x) { return x.PriceLevel.ID == level.ID; });
}

void TmgrDepartmentPriceLevel::LoadPriceLevels() {
    objects::TmgrPriceLevel levels;
    levels.Load();
    auto g = levels.LockList();
    for (const auto& o : levels.GetList()) {
        auto* level = static_cast<objects::TPriceLevel*>(o.get());
        if (ObjectByPriceLevel(*level))
            continue;
        TDepartmentPriceLevel* entry = Add();
        entry->Department = Department;
        entry->PriceLevel.Assign(level);
        entry->PriceLevelDescription = level->Description;
    }
}

bool TDepartment::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* d = dynamic_cast<const TDepartment*>(other);
    return d && d->Description == Description;
}

void TDepartmentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrDepartment*>(OwnerManager());
    if (!m)
        return;
    const TfltDepartment& f = m->Filter;
    // The list is parsed and rebuilt from its numbers, so its raw text never enters the SQL. A
    // list without a single number selects nothing in mode 1, through 1 = 0, and excludes nothing
    // in mode 2. Every mode other than 2 acts as mode 1.
    if (!f.IDList.isEmpty()) {
        QStringList parts;
        for (qint32 n : ListNumbers(f.IDList))
            parts << QString::number(n);
        if (!parts.isEmpty())
            AddIDListCondition(lines, QStringLiteral("ID"), parts.join(QLatin1Char(',')), f.IDListMode == 2);
        else if (f.IDListMode != 2)
            lines.Add(QStringLiteral("  1 = 0"));
    }
    if (!f.DescriptionLike.isEmpty()) {
        QString text = f.DescriptionLike;
        // The escape character itself is doubled first; done later, it would also double the marks
        // put before % and _. The text 50%_a! becomes 50!%!_a!!, and is then wrapped in % to match
        // anywhere.
        text.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        TDatabaseDirector* d = DatabaseDirector();
        // Without a director the SQLite dialect is used, so the condition can still be built.
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        lines.Add(QStringLiteral("  ") + dialect.LikeNoCase(QStringLiteral("Description")) + QStringLiteral(" ESCAPE '!' "),
                  {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
    }
    if (f.Department)
        lines.Add(QStringLiteral("  ( ID = ? ) "), {SqlInt(f.Department->ID)});
    // A row whose IsDeleted is null counts as not deleted.
    if (f.Deleted != bfUnfiltered)
        lines.Add(QStringLiteral("  ( COALESCE( IsDeleted, 'N' ) = ? ) "),
                  {SqlText(f.Deleted == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
}

TmgrDepartment::TmgrDepartment() : TKindManager(DepartmentRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrDepartment::Matches(const TDepartment& department) const {
    const TDepartment* d = &department;
    const TfltDepartment& f = Filter;
    // Being listed must equal what the mode wants. With 4 in the list, department 4 gives true
    // against true in mode 1 and goes on, but true against false in mode 2 and is rejected.
    if (!f.IDList.isEmpty() && NumberInList(d->ID, f.IDList) != (f.IDListMode != 2))
        return false;
    if (!f.DescriptionLike.isEmpty() && !d->Description.contains(f.DescriptionLike, Qt::CaseInsensitive))
        return false;
    if (f.Department && f.Department->ID != d->ID)
        return false;
    if (!TObjectFilter::MatchBoolean(f.Deleted, d->IsDeleted))
        return false;
    return true;
}

TDepartment* TmgrDepartment::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TDepartment& d) { return d.Description == text; });
}

bool DepartmentNameExists(qint32 id, const QString& name) {
    TDepartment probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

bool DepartmentDescriptionExists(qint32 id, const QString& description) {
    TDepartment probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("(Description = ?)"), {SqlText(description)});
    lines.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    // Like the filter's select, this counts a row with a null mark as not deleted.
    lines.Add(QStringLiteral("and (COALESCE(IsDeleted, ?) = ?)"), {SqlBool(false), SqlBool(false)});
    return probe.DB->DataInstancesWhereSQL(lines) > 0;
}

namespace {
// The option's number; 0 when it holds anything else.
qint32 optionNumber(qint32 option) { return ListNumber(objects::SystemOptionValueByID(option)).value_or(0); }

// Loaded and not deleted (a department read from its row, not from the
// reference, may be a deleted one).
bool loadDepartment(TDepartment& department, qint32 id) {
    department.SetNew();
    department.Clear();
    // Set after Clear, so that clearing the object cannot lose the ID that Load is to look for.
    department.ID = id;
    department.Load();
    return department.DB->IsLoaded() && !department.IsDeleted;
}
} // namespace

bool DepartmentGlobal(TDepartment& department) {
    const qint32 id = optionNumber(kGlobalDepartmentOption);
    // A text that is not a number arrives here as 0, so this one test covers it along with zero
    // and negative numbers.
    if (id < 1)
        return false;
    if (loadDepartment(department, id))
        return true;
    // The failed load leaves the ID it tried, and perhaps a deleted department's fields, in the
    // object; ID 0 keeps it from passing for a found one.
    department.ID = 0;
    return false;
}

bool DepartmentOrvane(TDepartment& department) {
    const qint32 id = optionNumber(kOrvaneDepartmentOption);
    if (id >= 1) {
        if (loadDepartment(department, id))
            return true;
        department.ID = 0;
    }
    department.Description = kOrvaneDepartmentDescription;
    department.ID = 0;
    // Set by hand because Clear keeps the mark: after a deleted department was loaded, the new row
    // would otherwise be inserted as deleted.
    department.IsDeleted = false;
    department.SetNew();
    // The department and the option that names it are kept together or not at all.
    const bool kept = InOneTransaction(*department.DB, [&] {
        // Saved before the option is written, because the option stores the ID the insert gives.
        // An ID still 0 counts as a failure even when no error was reported.
        department.Save();
        if (department.DB->IsSaveErr() || department.ID == 0)
            return false;
        return objects::SetSystemOptionValueByID(kOrvaneDepartmentOption, QString::number(department.ID));
    });
    if (!kept) {
        // The insert may have given the object an ID before the transaction failed. No such row
        // was kept, so the object goes back to being new.
        department.ID = 0;
        department.SetNew();
        // The references may have taken in values that were then undone, so both are read again.
        // Either is null when its kind is not installed.
        if (DepartmentRef)
            DepartmentRef->MarkForReload();
        if (objects::SystemOptionRef)
            objects::SystemOptionRef->MarkForReload();
    }
    return kept;
}

void InstallDepartmentKind() {
    DeclareKindTable<TDepartment>();
    DeclareKindTable<TDepartmentPriceLevel>();
    MakeReference<TmgrDepartment>(DepartmentRef);
}

void RemoveDepartmentKind() {
    delete DepartmentRef;
    // Departments made after this are handed null instead of a dangling pointer.
    DepartmentRef = nullptr;
}

} // namespace objects::venue
