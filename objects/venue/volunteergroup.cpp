#include "objects/venue/volunteergroup.h"

#include "framework/bo/boservices.h"
#include "objects/venue/numberlinks.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrVolunteerGroup* VolunteerGroupRef = nullptr;
TmgrVolunteerGroupExpense* VolunteerGroupExpenseRef = nullptr;

// ---- category links ---------------------------------------------------------

namespace {
// A money amount, written as amounts are.
template <class T>
TKindColumn<T> amount(TKindColumn<T> c, std::type_identity_t<TSqlValue (*)(const T&)> value) {
    c.value = value;
    return c;
}
} // namespace

const TKindDecl<TVolunteerGroupCategory>& TVolunteerGroupCategory::Kind() {
    using L = TVolunteerGroupCategory;
    auto category = Reference<&L::Category>("CategoryID");
    // A list looks its categories up once its rows are read (ObjectsLoaded).
    category.read = [](L& l, const TFieldValue& f) {
        l.Category.Clear();
        l.Category.ID = f.AsInteger();
        if (l.DB->IsSingleObject() && !l.DB->OwnerManager())
            LoadStockCategory(l.Category);
    };
    static const TKindDecl<L> k{
        kVolunteerGroupCategoryTable,
        {Owner<&L::VolunteerGroup>("VolunteerGroupID"), category,
         amount(Column<&L::CommissionPercentage>("CommissionPercentage"),
                [](const L& l) { return SqlAmount(l.CommissionPercentage); })},
        {{}, {}, {}, {{QStringLiteral("VolunteerGroupID")}}}};
    return k;
}

TVolunteerGroupCategory::TVolunteerGroupCategory() : TKindObject(nullptr) { GUI->ShowRemovedAsInactive = true; }

void TVolunteerGroupCategoryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrVolunteerGroupCategory*>(OwnerManager()); m && m->VolunteerGroup)
        lines.Add(QStringLiteral("  ( VolunteerGroupID = ?)"), {SqlInt(m->VolunteerGroup->ID)});
}

void TVolunteerGroupCategoryDB::ObjectsLoaded() {
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    ReadStockCategories();
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        LoadStockCategory(static_cast<TVolunteerGroupCategory*>(o.get())->Category);
}

TmgrVolunteerGroupCategory::TmgrVolunteerGroupCategory() : TKindManager(nullptr) {
    GUI->ShowRemovedAsInactive = true;
}

namespace {
qint32 groupCategoryNumberOf(const TVolunteerGroupCategory& l) { return l.Category.LogicalID; }
} // namespace

TVolunteerGroupCategory* TmgrVolunteerGroupCategory::ObjectByCategory(const TStockCategory& category) const {
    return FirstWhere([&](const TVolunteerGroupCategory& l) { return l.Category.ID == category.ID; });
}

QString TmgrVolunteerGroupCategory::GetLogicalIDList() const {
    return LinkNumberList<TVolunteerGroupCategory>(*this, groupCategoryNumberOf);
}

void TmgrVolunteerGroupCategory::SetLogicalIDList(const QString& list) {
    const QList<qint32> numbers = ListNumbers(list);
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* l = static_cast<TVolunteerGroupCategory*>(o.get());
            if (!numbers.contains(l->Category.LogicalID))
                l->SetRemoved();
            else if (l->IsRemoved())
                l->SetUnRemoved(); // listed again: the link stays
        }
    }
    for (qint32 n : numbers)
        if (n != 0)
            AddCategoryByLogicalID(n);
    SetChanged();
}

void TmgrVolunteerGroupCategory::AddCategoryByLogicalID(qint32 logicalID) {
    if (LinksNumber<TVolunteerGroupCategory>(*this, logicalID, groupCategoryNumberOf))
        return;
    TStockCategory probe;
    FindStockCategoryByLogicalID(probe, logicalID);
    if (probe.ID == 0) {
        // A link to no category would be stored as category 0.
        LogLine(QStringLiteral("Volunteer groups"),
                QStringLiteral("category %1 does not exist: not linked").arg(logicalID));
        return;
    }
    TVolunteerGroupCategory* l = Add();
    l->VolunteerGroup = VolunteerGroup;
    l->Category.Assign(&probe);
    l->Category.MatchByKey = true;
    l->CommissionPercentage = 0;
    SetChanged();
}

void TmgrVolunteerGroupCategory::ImportCategories(const TmgrStockCategory* categories) {
    if (!categories)
        return;
    std::vector<const TStockCategory*> source;
    {
        auto g = categories->LockList();
        for (const auto& o : categories->GetList())
            source.push_back(static_cast<const TStockCategory*>(o.get()));
    }
    for (const TStockCategory* c : source) {
        if (TVolunteerGroupCategory* l = ObjectByCategory(*c)) {
            if (l->IsRemoved())
                l->SetUnRemoved();
            continue;
        }
        TVolunteerGroupCategory* l = Add();
        l->Category.Assign(c);
        l->CommissionPercentage = 0;
        SetChanged();
    }
}

void TmgrVolunteerGroupCategory::ImportCategoriesExclusive(const TmgrStockCategory* categories) {
    if (!categories)
        return;
    ImportCategories(categories);
    auto g = LockList();
    for (const auto& o : GetList()) {
        auto* l = static_cast<TVolunteerGroupCategory*>(o.get());
        if (!categories->ObjectByID(l->Category.ID))
            l->SetRemoved();
    }
}

void TmgrVolunteerGroupCategory::SortByCategoryDescription() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        if (!a || !b)
            return 0;
        return static_cast<const TVolunteerGroupCategory*>(a)->Category.Description.compare(
            static_cast<const TVolunteerGroupCategory*>(b)->Category.Description, Qt::CaseInsensitive);
    });
}

// ---- groups -------------------------------------------------------------------

const TKindDecl<TVolunteerGroup>& TVolunteerGroup::Kind() {
    using G = TVolunteerGroup;
    static const TKindDecl<G> k{kVolunteerGroupTable,
                                {Column<&G::Description>("Description", 100), Reference<&G::Department>("DepartmentID"),
                                 Reference<&G::VolunteerType>("VolunteerTypeID"), Column<&G::IsDeleted>("IsDeleted")},
                                {},
                                {.deletedFlag = "IsDeleted"}};
    return k;
}

TVolunteerGroup::TVolunteerGroup() : TKindObject(VolunteerGroupRef) { GUI->ShowRemovedAsInactive = true; }

TVolunteerGroup::~TVolunteerGroup() { Categories.reset(); }

void TVolunteerGroup::Load() {
    TBASEObject::Load();
    if (!LoadFromReferenceFlag)
        ResolveOwned();
}

void TVolunteerGroup::Save() {
    if (IsRemoved())
        IsDeleted = true;
    TBASEObject::Save();
}

bool TVolunteerGroup::ObjectMatch(const TBASEObject* other, const QString&) const {
    auto* g = dynamic_cast<const TVolunteerGroup*>(other);
    return g && g->Description == Description;
}

void TVolunteerGroup::ResolveOwned() {
    if (Department.ID != 0 && Department.Description.isEmpty()) {
        const qint32 id = Department.ID;
        Department.Load();
        Department.ID = id;
    }
    if (VolunteerType.ID != 0 && !VolunteerType.IsLoaded())
        VolunteerType.Load();
}

void TVolunteerGroup::CreateSubjects() {
    TBASEObject::CreateSubjects();
    Categories = std::make_unique<TmgrVolunteerGroupCategory>();
    Categories->VolunteerGroup = this;
    Categories->DB->DirectorCode = DB->DirectorCode;
}

void TVolunteerGroup::DestroySubjects() {
    Categories.reset();
    TBASEObject::DestroySubjects();
}

void TVolunteerGroup::LoadSubjects() {
    TBASEObject::LoadSubjects();
    if (!Categories)
        return;
    Categories->VolunteerGroup = this;
    Categories->Load();
}

void TVolunteerGroup::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TVolunteerGroup*>(source);
    if (!s || !s->Categories)
        return;
    if (!Categories)
        CreateSubjects();
    SubjectState = sbActivated;
    Categories->Assign(s->Categories.get());
}

void TVolunteerGroup::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!Categories)
        return;
    {
        auto g = Categories->LockList();
        for (const auto& o : Categories->GetList())
            static_cast<TVolunteerGroupCategory*>(o.get())->VolunteerGroup = this;
    }
    Categories->Save();
}

void TVolunteerGroup::SetSubjectsNew() {
    TBASEObject::SetSubjectsNew();
    if (Categories)
        Categories->SetAllNew();
}

void TVolunteerGroup::SetSubjectsRemoved() {
    TBASEObject::SetSubjectsRemoved();
    if (Categories)
        Categories->SetAllRemoved();
}

void TVolunteerGroupDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrVolunteerGroup*>(OwnerManager());
    if (!m)
        return;
    const TfltVolunteerGroup& f = m->Filter;
    AddNumberListCondition(*this, lines, QStringLiteral("ID"), f.IDList);
    if (f.Department)
        lines.Add(QStringLiteral("  ( DepartmentID = ? ) "), {SqlInt(f.Department->ID)});
    if (f.VolunteerType)
        lines.Add(QStringLiteral("  ( VolunteerTypeID = ? ) "), {SqlInt(f.VolunteerType->ID)});
    if (f.Deleted != bfUnfiltered)
        lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = ? ) "),
                  {SqlText(f.Deleted == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
}

void TVolunteerGroupDB::GetOrderSQL(TSQLStrings& lines) { lines.Add(QStringLiteral("  ORDER BY Description ")); }

void TVolunteerGroupDB::ObjectsLoaded() {
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    auto g = m->LockList();
    for (const auto& o : m->GetList())
        static_cast<TVolunteerGroup*>(o.get())->ResolveOwned();
}

TmgrVolunteerGroup::TmgrVolunteerGroup() : TKindManager(VolunteerGroupRef) { GUI->ShowRemovedAsInactive = true; }

bool TmgrVolunteerGroup::Matches(const TVolunteerGroup& g) const {
    const TfltVolunteerGroup& f = Filter;
    if (!f.IDList.isEmpty() && !NumberInList(g.ID, f.IDList))
        return false;
    if (f.Department && f.Department->ID != g.Department.ID)
        return false;
    if (f.VolunteerType && f.VolunteerType->ID != g.VolunteerType.ID)
        return false;
    // As in SQL (the reference holds no deleted group: "deleted only" gives none).
    return TObjectFilter::MatchBoolean(f.Deleted, g.IsDeleted);
}

TVolunteerGroup* TmgrVolunteerGroup::ObjectByDescription(const QString& text) {
    return LoadedFirstWhere([&](const TVolunteerGroup& g) { return g.Description == text; });
}

// ---- expense kinds ------------------------------------------------------------

const TKindDecl<TVolunteerGroupExpense>& TVolunteerGroupExpense::Kind() {
    static const TKindDecl<TVolunteerGroupExpense> k{kVolunteerGroupExpenseTable,
                                                     {Column<&TVolunteerGroupExpense::Description>("Description", 100)}};
    return k;
}

TVolunteerGroupExpense::TVolunteerGroupExpense() : TKindObject(VolunteerGroupExpenseRef) {
    GUI->ShowRemovedAsInactive = true;
}

TmgrVolunteerGroupExpense::TmgrVolunteerGroupExpense() : TKindManager(VolunteerGroupExpenseRef) {
    GUI->ShowRemovedAsInactive = true;
}

// ---- expense amounts at a stand -----------------------------------------------

const TKindDecl<TEventLocationVolunteerGroupExpense>& TEventLocationVolunteerGroupExpense::Kind() {
    using E = TEventLocationVolunteerGroupExpense;
    static const TKindDecl<E> k{
        kEventLocationVolunteerGroupExpenseTable,
        {Owner<&E::EventLocationVolunteerGroup>("EventLocationVolunteerGroupID"),
         Reference<&E::VolunteerGroupExpense>("VolunteerGroupExpenseID"),
         amount(Column<&E::Expense>("Expense"), [](const E& e) { return SqlAmount(e.Expense); })},
        {{}, {}, {}, {{QStringLiteral("EventLocationVolunteerGroupID")}}}};
    return k;
}

TEventLocationVolunteerGroupExpense::TEventLocationVolunteerGroupExpense() : TKindObject(nullptr) {
    GUI->ShowRemovedAsInactive = true;
}

void TEventLocationVolunteerGroupExpenseDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrEventLocationVolunteerGroupExpense*>(OwnerManager());
        m && m->EventLocationVolunteerGroup)
        lines.Add(QStringLiteral("  ( EventLocationVolunteerGroupID = ?)"), {SqlInt(m->EventLocationVolunteerGroup->ID)});
}

void TEventLocationVolunteerGroupExpenseDB::ObjectsLoaded() {
    TBASEObjectManager* m = OwnerManager();
    if (!m)
        return;
    auto g = m->LockList();
    for (const auto& o : m->GetList()) {
        TVolunteerGroupExpense& kind = static_cast<TEventLocationVolunteerGroupExpense*>(o.get())->VolunteerGroupExpense;
        if (kind.ID != 0) {
            const qint32 id = kind.ID;
            kind.Load();
            kind.ID = id;
        }
    }
}

TmgrEventLocationVolunteerGroupExpense::TmgrEventLocationVolunteerGroupExpense() : TKindManager(nullptr) {
    GUI->ShowRemovedAsInactive = true;
}

bool TmgrEventLocationVolunteerGroupExpense::Matches(const TEventLocationVolunteerGroupExpense& e) const {
    return !EventLocationVolunteerGroup ||
           (e.EventLocationVolunteerGroup && e.EventLocationVolunteerGroup->ID == EventLocationVolunteerGroup->ID);
}

TEventLocationVolunteerGroupExpense*
TmgrEventLocationVolunteerGroupExpense::ObjectByVolunteerGroupExpense(const TVolunteerGroupExpense& expense) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* e = static_cast<TEventLocationVolunteerGroupExpense*>(o.get()); e->VolunteerGroupExpense.ID == expense.ID)
            return e;
    return nullptr;
}

bool VolunteerGroupNameExists(qint32 id, const QString& name) {
    TVolunteerGroup probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(name), id);
}

void InstallVolunteerGroupKinds() {
    DeclareVenueDoubleTables();
    InstallDepartmentKind();
    DeclareKindTable<TVolunteerGroup>();
    DeclareKindTable<TVolunteerGroupCategory>();
    DeclareKindTable<TVolunteerGroupExpense>();
    DeclareKindTable<TEventLocationVolunteerGroupExpense>();
    MakeReference<TmgrVolunteerGroup>(VolunteerGroupRef);
    MakeReference<TmgrVolunteerGroupExpense>(VolunteerGroupExpenseRef);
}

void RemoveVolunteerGroupKinds() {
    delete VolunteerGroupExpenseRef;
    VolunteerGroupExpenseRef = nullptr;
    delete VolunteerGroupRef;
    VolunteerGroupRef = nullptr;
    RemoveDepartmentKind();
}

} // namespace objects::venue
