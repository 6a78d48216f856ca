/*
 * Stores stock groups and categories, filters them, checks category links for loops and queues
 * till updates after saves. Column declarations drive reading, writing and copying, while the
 * methods here add what columns cannot express, such as owned modifiers and the previous group.
 * Two shared reference managers, GroupRef and CategoryRef, hold unfiltered rows; a manager that
 * loads from them applies its filter in Matches, whereas a database load applies it through
 * GetWhereFilterSQL, so a filter field has to be handled in both. InstallStockCategoryKinds must
 * run before the references can be used.
 */
#include "objects/stock/stockcategory.h"

#include "framework/db/appservices.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcategorymodifier.h"
#include "objects/stock/stockfamily.h"
#include "objects/venue/fieldname.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

// Owned by this unit: created by InstallStockCategoryKinds, deleted by RemoveStockCategoryKinds
// and null outside that span, which is why the look-ups test them first.
TmgrGroup* GroupRef = nullptr;
TmgrStockCategory* CategoryRef = nullptr;

namespace {
// An entry of a logical-number list; -1 for one that is no number.
qint64 listEntry(const QString& e) {
    bool ok = false;
    const qint64 v = e.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

// Negative values are refused at once, because listEntry gives -1 for text that is no number and
// -1 would otherwise match such an entry.
bool inList(qint64 value, const QString& list) {
    if (value < 0)
        return false;
    for (const QString& e : list.split(QLatin1Char(',')))
        if (listEntry(e) == value)
            return true;
    return false;
}

// Adds one mark and one bound value per entry, so the two counts agree even for a bad entry. The
// list "3, x" with bfFilterYes becomes "LogicalID in ( ?, ? )" with 3 and -1.
void addLogicalIDList(TSQLStrings& lines, const QString& list, TBooleanFilter filter) {
    if (list.isEmpty() || filter == bfUnfiltered)
        return;
    QStringList marks;
    TSqlValues values;
    for (const QString& e : list.split(QLatin1Char(','))) {
        marks << QStringLiteral("?");
        values.push_back(SqlInt(listEntry(e)));
    }
    lines.Add(QStringLiteral("  LogicalID ") + (filter == bfFilterYes ? QStringLiteral("in") : QStringLiteral("not in")) +
                  QStringLiteral(" ( ") + marks.join(QStringLiteral(", ")) + QStringLiteral(" ) "),
              values);
}

// A row whose mark is null counts as not deleted.
void addDeleted(TSQLStrings& lines, TBooleanFilter filter) {
    if (filter == bfUnfiltered)
        return;
    lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = ? ) "),
              {SqlText(filter == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
}

// Does nothing when there is no data source.
void queueCategoryUpdate(qint32 categoryID) {
    if (TdsdZavarUviager* ds = ApplicationDatasource())
        ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateCategory, QString::number(categoryID));
}

// Gives 0 for no group, an unknown group or a missing reference. The reference also holds deleted
// groups, so the department of a deleted group is still found.
qint32 departmentOfGroup(qint32 groupID) {
    if (!GroupRef || groupID == 0)
        return 0;
    GroupRef->Load();
    // Held while the group pointer is in use; the department is returned by value, so nothing from
    // the list escapes the lock.
    auto g = GroupRef->LockList();
    const TGroup* group = GroupRef->ByID(groupID);
    return group ? group->DepartmentID : 0;
}

// True when another row that is not deleted has the same description, ignoring case. The row with
// the given ID is left out so that an item does not clash with itself. Needs an open application
// data source for the dialect.
bool existsElsewhere(TBASEObjectDB& db, const QString& name, qint32 id) {
    TSQLStrings where;
    where.Add(QStringLiteral("(") + ApplicationDatasource()->Global()->Dialect().EqualsNoCase(QStringLiteral("Description")) +
                  QStringLiteral(")"),
              {SqlText(name)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    where.Add(QStringLiteral("and (COALESCE(IsDeleted, 'N') <> 'Y')"));
    return db.DataInstancesWhereSQL(where) > 0;
}
} // namespace

// ---- groups -------------------------------------------------------------------

const TKindDecl<TGroup>& TGroup::Kind() {
    using G = TGroup;
    // Built on the first call and shared from then on. The deletedFlag option names the column
    // that marks a removed row.
    static const TKindDecl<G> k{kGroupTable,
                                {Column<&G::LogicalID>("LogicalID"), Column<&G::Description>("Description", 40),
                                 Column<&G::DepartmentID>("DepartmentID"), Column<&G::IsDeleted>("IsDeleted")},
                                {},
                                {.deletedFlag = "IsDeleted"}};
    return k;
}

TGroup::TGroup() : TKindObject(GroupRef) { GUI->ShowRemovedAsInactive = true; }

// For keys other than "ID", two groups match when their logical numbers are equal, whatever the
// key says.
bool TGroup::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (auto* g = dynamic_cast<const TGroup*>(other); g && key != QLatin1String("ID"))
        return g->LogicalID == LogicalID;
    return TBASEObject::ObjectMatch(other, key);
}

bool TGroup::LogicalIDExistsInIDList(const QString& list) const { return inList(LogicalID, list); }

// A group has no till update of its own: the change is queued once for each category the load
// finds in the group. After a failed save the method returns with TillUpdateRequired still set, so
// a later successful save can queue the updates.
void TGroup::Save() {
    TBASEObject::Save();
    if (!TillUpdateRequired || DB->IsSaveErr())
        return;
    TillUpdateRequired = false;
    TmgrStockCategory categories;
    // Reads the categories from the database, not from the shared reference.
    categories.LoadFromReferenceFlag = false;
    categories.Filter.GroupID = ID;
    categories.Load();
    auto g = categories.LockList();
    for (const auto& c : categories.GetList())
        queueCategoryUpdate(c->ID);
}

// Turns the owning manager's filter into conditions. An object without a TmgrGroup as owner gets
// an empty list, that is, no restriction.
void TGroupDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrGroup*>(OwnerManager());
    if (!m)
        return;
    const TfltGroup& f = m->Filter;
    addLogicalIDList(lines, f.LogicalIDs, f.LogicalIDFilter);
    AddPartOfTextCondition(*this, lines, QStringLiteral("Description"), f.Description);
    AddIntegerCondition(lines, QStringLiteral("DepartmentID"), f.DepartmentID);
    addDeleted(lines, f.DeletedFilter);
}

// The starting filter hides deleted groups. LogicalIDFilter is set to include, but has no effect
// while the list is empty.
void TfltGroup::Clear() {
    LogicalIDs.clear();
    Description.clear();
    DepartmentID = 0;
    LogicalIDFilter = bfFilterYes;
    DeletedFilter = bfFilterNo;
}

// Tests a group in memory against the same fields that TGroupDB::GetWhereFilterSQL puts in its
// statement; a field added to one belongs in the other, or the two ways of loading give different
// lists.
bool TfltGroup::Matches(const TGroup& g) const {
    // The references hold deleted rows too: a copy applies the mark as the
    // filter's statement does.
    if (DeletedFilter != bfUnfiltered && g.IsDeleted != (DeletedFilter == bfFilterYes))
        return false;
    if (!LogicalIDs.isEmpty() && LogicalIDFilter != bfUnfiltered &&
        g.LogicalIDExistsInIDList(LogicalIDs) != (LogicalIDFilter == bfFilterYes))
        return false;
    return MatchSubstring(Description, g.Description) && MatchInteger(DepartmentID, g.DepartmentID);
}

TmgrGroup::TmgrGroup() : TKindManager(GroupRef) { ReferenceName = QStringLiteral("GROUP"); }

TGroup* TmgrGroup::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TGroup& g) { return g.LogicalID == logicalID; });
}

// ---- categories ---------------------------------------------------------------

QString CategoryLinkTypeAsString(TCategoryLinkType type) {
    return type == ltCategory ? QStringLiteral("C") : type == ltStock ? QStringLiteral("S") : QString();
}

// Accepts either letter case. Text other than C or S becomes ltUnknown, which is written back as
// an empty string.
TCategoryLinkType CategoryLinkTypeFromString(const QString& text) {
    const QString t = text.toUpper();
    return t == QLatin1String("C") ? ltCategory : t == QLatin1String("S") ? ltStock : ltUnknown;
}

namespace {
// A link is its type, stored as "C", "S" or empty, and its ID, stored as 0
// and read as 0 for an unknown type.
template <TStockCategoryLink TStockCategory::*L>
std::vector<TKindColumn<TStockCategory>> linkColumns(const char* type, const char* id) {
    using C = TStockCategory;
    // The type column must come before the ID column, because the ID reader looks at the LinkType
    // just read: a stored empty type with ID 7 reads as 0. The type column also copies and clears
    // the whole link, so the ID column's copy and clear do nothing.
    return {Custom<C>(
                type, TColumnKind::Text, 1, [](const C& c) { return SqlText(CategoryLinkTypeAsString((c.*L).LinkType)); },
                [](C& c, const TFieldValue& f) { (c.*L).LinkType = CategoryLinkTypeFromString(f.AsString()); },
                [](C& to, const C& from) { to.*L = from.*L; }, [](C& c) { (c.*L).Clear(); }),
            Custom<C>(
                id, TColumnKind::Integer, 0,
                [](const C& c) { return SqlInt((c.*L).LinkType == ltUnknown ? 0 : (c.*L).LinkID); },
                [](C& c, const TFieldValue& f) { (c.*L).LinkID = (c.*L).LinkType == ltUnknown ? 0 : f.AsInteger(); },
                [](C&, const C&) {}, [](C&) {})};
}
} // namespace

// The group read is also the group the category had before a change.
const TKindDecl<TStockCategory>& TStockCategory::Kind() {
    using C = TStockCategory;
    // Built in a lambda so that the group column can be given its own read function before the
    // declaration becomes constant.
    static const TKindDecl<C> k = [] {
        auto group = Column<&C::GroupID>("GroupID");
        // Save compares the two values to see whether the category moved to another group, so a
        // read must set them alike.
        group.read = [](C& c, const TFieldValue& f) { c.GroupID = c.PreviousGroupID = f.AsInteger(); };
        return TKindDecl<C>{
            kCategoryTable,
            Joined<C>({{Column<&C::LogicalID>("LogicalID"), Column<&C::Description>("Description", 40), group,
                        Column<&C::AutoAdd>("AutoAdd"), Column<&C::Fractional>("Fractional"),
                        Column<&C::NonSale>("NonSale"), Column<&C::Instruction>("Instruction")},
                       linkColumns<&C::Link1>("Link1Type", "Link1ID"),
                       linkColumns<&C::Link2>("Link2Type", "Link2ID"),
                       {Column<&C::ColourList>("ColourList", 255), Column<&C::SizeList>("SizeList", 255),
                        Column<&C::IsDeleted>("IsDeleted"), Column<&C::DefaultStockID>("DefaultStockID"),
                        Column<&C::RuleID>("RuleID")}}),
            {},
            {.deletedFlag = "IsDeleted"}};
    }();
    return k;
}

TStockCategory::TStockCategory() : TKindObject(CategoryRef) {
    GUI->ShowRemovedAsInactive = true;
    Clear();
}

// Defined here, where the modifier manager is a complete type, as destroying the owned Modifiers
// requires.
TStockCategory::~TStockCategory() = default;

// The modifiers are loaded on demand. The reference belongs to this category and ends with
// DestroySubjects.
TmgrStockCategoryModifier& TStockCategory::GetModifiers() {
    ActivateSubjects(true, false);
    return *Modifiers;
}

// The new manager takes the category's DirectorCode and a plain pointer back to it, so it must not
// outlive the category that owns it.
void TStockCategory::CreateSubjects() {
    Modifiers = std::make_unique<TmgrStockCategoryModifier>();
    Modifiers->Category = this;
    Modifiers->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TStockCategory::LoadSubjects() {
    if (!Modifiers)
        CreateSubjects();
    // Set again although CreateSubjects does so too, since the category's code may have changed
    // after the manager was made.
    Modifiers->DB->DirectorCode = DB->DirectorCode;
    Modifiers->Clear();
    // A category without an ID has no stored modifiers: its list ends up empty but still counts as
    // activated.
    if (ID != 0)
        Modifiers->LoadFromDB();
    SubjectState = sbActivated;
}

void TStockCategory::DestroySubjects() {
    Modifiers.reset();
    SubjectState = sbUncreated;
}

void TStockCategory::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TStockCategory*>(source);
    if (s && s->Modifiers) {
        if (!Modifiers)
            CreateSubjects();
        Modifiers->Assign(s->Modifiers.get());
        auto g = Modifiers->LockList();
        // The copied entries now belong to this category. An entry left with a pointer to the
        // source would dangle once the source is gone.
        for (const auto& o : Modifiers->GetList())
            static_cast<TStockCategoryModifier*>(o.get())->Category = this;
    }
    SubjectState = sbActivated;
}

void TStockCategory::SaveSubjects() {
    if (!Modifiers)
        return;
    {
        // The inner block ends the lock before Modifiers->Save() runs.
        auto g = Modifiers->LockList();
        for (const auto& o : Modifiers->GetList())
            static_cast<TStockCategoryModifier*>(o.get())->Category = this;
    }
    Modifiers->Save();
}

// Marks both the entries and their manager as new, then sets the state back to created.
void TStockCategory::SetSubjectsNew() {
    if (Modifiers) {
        Modifiers->SetAllNew();
        Modifiers->SetNew();
    }
    SubjectState = sbCreated;
}

void TStockCategory::SetSubjectsRemoved() {
    if (Modifiers)
        Modifiers->SetAllRemoved();
}

// AutoAdd is a column that starts as true; the other two fields have no column and need their
// reset here.
void TStockCategory::ClearRest() {
    AutoAdd = true;
    TillUpdateRequired = false;
    PreviousGroupID = 0;
}

// Both checks run on the source before anything is copied, so a category that fails them throws
// and leaves this one unchanged. The checks can read other categories and products from the
// database.
void TStockCategory::Assign(const TBASEObject* source) {
    if (auto* s = dynamic_cast<const TStockCategory*>(source)) {
        if (!s->ValidateCategoryLinks())
            throw ECategoryLinks(QStringLiteral("Error in assigning category links"));
        if (!s->ValidateStockLinks())
            throw ECategoryLinks(QStringLiteral("Error in assigning stock links"));
    }
    TKindObject::Assign(source);
}

// Copies the fields that have no column. With PreviousGroupID carried over, a copy still knows of
// a group change that is not yet saved.
void TStockCategory::AssignRest(const TStockCategory& s) {
    TillUpdateRequired = s.TillUpdateRequired;
    PreviousGroupID = s.PreviousGroupID;
}

bool TStockCategory::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (auto* c = dynamic_cast<const TStockCategory*>(other); c && key != QLatin1String("ID"))
        return c->LogicalID == LogicalID;
    return TBASEObject::ObjectMatch(other, key);
}

// The same four numbers stand in the two till-constant conditions of
// TStockCategoryDB::GetWhereFilterSQL and must change together with them.
bool TStockCategory::IsTillConstant() const {
    return LogicalID == 0 || LogicalID == 253 || LogicalID == 254 || LogicalID == 255;
}

bool TStockCategory::LogicalIDExistsInIDList(const QString& list) const { return inList(LogicalID, list); }

namespace {
struct TLinks {
    TStockCategoryLink one, two;
};

// Reads the links as stored, past the shared reference. No value means ID 0 or a category that
// could not be loaded, and either ends a walk.
std::optional<TLinks> storedLinks(qint32 categoryID) {
    if (categoryID == 0)
        return std::nullopt;
    TStockCategory c;
    c.ID = categoryID;
    c.LoadFromReferenceFlag = false;
    c.Load();
    if (!c.DB->IsLoaded())
        return std::nullopt;
    return TLinks{c.Link1, c.Link2};
}

// The category of a stored product, or 0 when there is no such product.
qint32 stockCategory(qint32 stockID) {
    if (stockID == 0)
        return 0;
    TStock s;
    s.ID = stockID;
    s.LoadFromReferenceFlag = s.NamedReferenceFlag = false;
    s.Load();
    return s.DB->IsLoaded() ? s.CategoryID : 0;
}

// A link passes when it names no product, or a product of another category.
bool linkValid(const TStockCategoryLink& link, qint32 categoryID) {
    if (link.LinkType != ltStock || link.LinkID == 0)
        return true;
    const qint32 c = stockCategory(link.LinkID);
    return c == 0 || c != categoryID;
}

// Walks at most nine categories from the first; next gives the category
// that follows one (0: none). The category's own product links are the
// stock check's (checkFirst); the category walk tests the categories it
// reaches.
bool walk(const TLinks& first, qint32 categoryID, const std::function<qint32(const TLinks&)>& next, bool checkFirst) {
    TLinks at = first;
    for (int step = 0; step < 9; ++step) {
        if ((step > 0 || checkFirst) && (!linkValid(at.one, categoryID) || !linkValid(at.two, categoryID)))
            return false;
        const qint32 following = next(at);
        if (following == 0)
            return true;
        if (following == categoryID && categoryID != 0)
            return false; // the chain comes back
        const auto links = storedLinks(following);
        if (!links)
            return true;
        at = *links;
    }
    return true;
}
} // namespace

// Walks the chain once along the first links and once along the second; a walk does not switch
// between them. The start uses the links in memory, so an edit can be checked before it is saved,
// while the categories that follow are read as stored.
bool TStockCategory::ValidateCategoryLinks() const {
    const TLinks own{Link1, Link2};
    auto along = [](bool first) {
        return [first](const TLinks& l) {
            const TStockCategoryLink& k = first ? l.one : l.two;
            return k.LinkType == ltCategory ? k.LinkID : 0;
        };
    };
    return walk(own, ID, along(true), false) && walk(own, ID, along(false), false);
}

// Moves from a product link to the category of that product. Example: category 5 links to a
// product in 7, whose link names a product in 5; the check at step 1 fails. A link of category 5
// to its own product fails at step 0.
bool TStockCategory::ValidateStockLinks() const {
    const TLinks own{Link1, Link2};
    auto along = [](bool first) {
        return [first](const TLinks& l) {
            const TStockCategoryLink& k = first ? l.one : l.two;
            return k.LinkType == ltStock ? stockCategory(k.LinkID) : 0;
        };
    };
    return walk(own, ID, along(true), true) && walk(own, ID, along(false), true);
}

void TStockCategory::Save() {
    // The state is taken before the save, which may change it, because the steps below depend on
    // what the category was beforehand.
    const bool wasLoaded = DB->IsLoaded();
    const bool loadedOrChanged = wasLoaded || DB->IsChanged();
    TBASEObject::Save();
    if (DB->IsSaveErr())
        return;
    // Both old and new group are passed on, since the move concerns both. PreviousGroupID then
    // catches up, so another save without a move queues nothing.
    if (!wasLoaded && GroupID != PreviousGroupID) {
        StockFamilyAddTillUpdate_ByGroup(PreviousGroupID, GroupID);
        PreviousGroupID = GroupID;
    }
    // A category that was neither loaded nor changed before the save gets no category update, and
    // its TillUpdateRequired stays as it was.
    if (loadedOrChanged && TillUpdateRequired) {
        TillUpdateRequired = false;
        queueCategoryUpdate(ID);
    }
}

void TStockCategoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrStockCategory*>(OwnerManager());
    if (!m)
        return;
    const TfltStockCategory& f = m->Filter;
    if (f.TillConstantFilter == bfFilterNo)
        lines.Add(QStringLiteral("  LogicalID not in ( 253, 254, 255, 0 ) "));
    else if (f.TillConstantFilter == bfFilterYes)
        lines.Add(QStringLiteral("  LogicalID in ( 253, 254, 255, 0 ) "));
    addLogicalIDList(lines, f.LogicalIDs, f.LogicalIDFilter);
    AddPartOfTextCondition(*this, lines, QStringLiteral("Description"), f.Description);
    AddIntegerCondition(lines, QStringLiteral("GroupID"), f.GroupID);
    // A category stores its group but not its department, so the department is reached through
    // tblGroup.
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("  GroupID in ( select ID from tblGroup where DepartmentID = ? ) "), {SqlInt(f.DepartmentID)});
    if (f.ExcludeDepartmentID != 0)
        lines.Add(QStringLiteral("  GroupID in ( select ID from tblGroup where DepartmentID <> ? ) "),
                  {SqlInt(f.ExcludeDepartmentID)});
    addDeleted(lines, f.DeletedFilter);
}

// The starting filter hides both till constants and deleted categories; code that needs them must
// lift those filters itself.
void TfltStockCategory::Clear() {
    TillConstantFilter = bfFilterNo;
    LogicalIDs.clear();
    Description.clear();
    GroupID = DepartmentID = ExcludeDepartmentID = 0;
    LogicalIDFilter = bfFilterYes;
    DeletedFilter = bfFilterNo;
}

bool TfltStockCategory::Matches(const TStockCategory& c) const {
    if (DeletedFilter != bfUnfiltered && c.IsDeleted != (DeletedFilter == bfFilterYes))
        return false;
    if (TillConstantFilter != bfUnfiltered && c.IsTillConstant() != (TillConstantFilter == bfFilterYes))
        return false;
    if (!LogicalIDs.isEmpty() && LogicalIDFilter != bfUnfiltered &&
        c.LogicalIDExistsInIDList(LogicalIDs) != (LogicalIDFilter == bfFilterYes))
        return false;
    if (!MatchSubstring(Description, c.Description) || !MatchInteger(GroupID, c.GroupID))
        return false;
    // The group reference is loaded only when a department filter is set. A category whose group
    // is unknown has department 0 and so fails any DepartmentID filter.
    if (DepartmentID != 0 || ExcludeDepartmentID != 0) {
        const qint32 department = departmentOfGroup(c.GroupID);
        if (DepartmentID != 0 && department != DepartmentID)
            return false;
        if (ExcludeDepartmentID != 0 && department == ExcludeDepartmentID)
            return false;
    }
    return true;
}

TmgrStockCategory::TmgrStockCategory() : TKindManager(CategoryRef) { ReferenceName = QStringLiteral("CATEGORY"); }

void TmgrStockCategory::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TStockCategory*>(object);
    if (!c || !Filter.Matches(*c))
        return;
    TStockCategory* copy = Add();
    // Calls the base Assign directly, passing over TStockCategory::Assign and its link checks,
    // which would query the database for the rows being copied. The columns and PreviousGroupID
    // must therefore be copied by hand; without the latter the copy would seem to have changed
    // group.
    copy->TBASEObject::Assign(c);
    TStockCategory::Kind().AssignColumns(*copy, *c);
    copy->PreviousGroupID = c->PreviousGroupID;
}

TStockCategory* TmgrStockCategory::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TStockCategory& c) { return c.LogicalID == logicalID; });
}

// Compares the text exactly, including letter case, unlike CategoryNameExists.
TStockCategory* TmgrStockCategory::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TStockCategory& c) { return c.Description == text; });
}

// Pass the ID of the group being edited so its own row is ignored. The probe serves for its
// database access alone.
bool GroupNameExists(qint32 id, const QString& name) {
    TGroup probe;
    return existsElsewhere(*probe.DB, name, id);
}

bool CategoryNameExists(qint32 id, const QString& name) {
    TStockCategory probe;
    return existsElsewhere(*probe.DB, name, id);
}

// The result belongs to the shared reference and must not be deleted by the caller. Null before
// installation or for an unknown ID.
TStockCategory* CategoryByID(qint32 id) {
    if (!CategoryRef)
        return nullptr;
    CategoryRef->Load();
    return CategoryRef->ByID(id);
}

QString CategoryModifierDescriptionList(qint32 categoryID) {
    TdsdZavarUviager* ds = ApplicationDatasource();
    if (categoryID == 0 || !ds || !ds->Global())
        return {};
    // Setting the ID is enough: GetModifiers loads the modifiers by it, and the category's own row
    // is not needed.
    TStockCategory category;
    category.ID = categoryID;
    return category.GetModifiers().GetDescriptionList();
}

// Declares the tables and creates the two references. The null tests make a second call keep the
// existing managers.
void InstallStockCategoryKinds() {
    using K = TColumnKind;
    DeclareTable(TGroup::Kind().Table());
    DeclareTable(TStockCategory::Kind().Table());
    DeclareTable({kCategoryModifierTable,
                  {{QStringLiteral("CategoryID"), K::Integer, 0}, {QStringLiteral("Description"), K::Text, 40},
                   {QStringLiteral("Position"), K::Integer, 0}, {QStringLiteral("DefaultMod"), K::Flag, 0}},
                  {}});
    if (!GroupRef) {
        GroupRef = new TmgrGroup();
        // A reference must fill itself from the database, so it is cut off from any reference and
        // from loading through one.
        GroupRef->ReferenceManager = nullptr;
        GroupRef->LoadFromReferenceFlag = false;
        // Deleted rows are kept so that a manager copying from the reference can choose them or
        // not by its own filter. The category reference below lifts the till-constant filter for
        // the same reason.
        GroupRef->Filter.DeletedFilter = bfUnfiltered;
        GroupRef->SetAsReference();
    }
    if (!CategoryRef) {
        CategoryRef = new TmgrStockCategory();
        CategoryRef->ReferenceManager = nullptr;
        CategoryRef->LoadFromReferenceFlag = false;
        CategoryRef->Filter.TillConstantFilter = bfUnfiltered;
        CategoryRef->Filter.DeletedFilter = bfUnfiltered;
        CategoryRef->SetAsReference();
    }
}

// The pointers are set to null after deletion, so CategoryByID and departmentOfGroup fall back to
// null and 0, and a later install can create the references again.
void RemoveStockCategoryKinds() {
    delete CategoryRef;
    CategoryRef = nullptr;
    delete GroupRef;
    GroupRef = nullptr;
}

} // namespace objects
