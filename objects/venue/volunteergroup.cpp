#include "objects/venue/volunteergroup.h"

#include "framework/bo/boservices.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrVolunteerGroup* VolunteerGroupRef = nullptr;
TmgrVolunteerGroupExpense* VolunteerGroupExpenseRef = nullptr;

// ---- category links ---------------------------------------------------------

TVolunteerGroupCategory::TVolunteerGroupCategory() {
    DB = std::make_unique<TVolunteerGroupCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TVolunteerGroupCategory::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TVolunteerGroupCategory*>(source);
    if (!s)
        return;
    if (!VolunteerGroup)
        VolunteerGroup = s->VolunteerGroup;
    Category.Assign(&s->Category);
    CommissionPercentage = s->CommissionPercentage;
}

void TVolunteerGroupCategory::Clear() {
    TBASEObject::Clear();
    VolunteerGroup = nullptr;
    Category.Clear();
    CommissionPercentage = 0;
}

void TVolunteerGroupCategoryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"VolunteerGroupID", "CategoryID", "CommissionPercentage"})
        lines.Add(QLatin1String(c));
}

void TVolunteerGroupCategoryDB::SetObjectStrings(TSQLStrings& lines) {
    auto* l = static_cast<TVolunteerGroupCategory*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(l->VolunteerGroup ? l->VolunteerGroup->ID : 0));
    lines.AddValue(SqlInt(l->Category.ID));
    lines.AddValue(SqlAmount(l->CommissionPercentage));
}

void TVolunteerGroupCategoryDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* l = static_cast<TVolunteerGroupCategory*>(OwnerObject());
    l->Category.Clear();
    l->Category.ID = query.FieldByName(QStringLiteral("CategoryID")).AsInteger();
    l->CommissionPercentage = query.FieldByName(QStringLiteral("CommissionPercentage")).AsFloat();
    if (IsSingleObject() && !OwnerManager())
        LoadStockCategory(l->Category);
}

void TVolunteerGroupCategoryDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrVolunteerGroupCategory*>(OwnerManager())->Add()->DB->LoadObject(query);
}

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

TmgrVolunteerGroupCategory::TmgrVolunteerGroupCategory() {
    DB = std::make_unique<TVolunteerGroupCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    LoadFromReferenceFlag = false;
}

void TmgrVolunteerGroupCategory::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* l = dynamic_cast<const TVolunteerGroupCategory*>(object))
        Add()->Assign(l);
}

TVolunteerGroupCategory* TmgrVolunteerGroupCategory::ObjectByCategory(const TStockCategory& category) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* l = static_cast<TVolunteerGroupCategory*>(o.get()); l->Category.ID == category.ID)
            return l;
    return nullptr;
}

QString TmgrVolunteerGroupCategory::GetLogicalIDList() const {
    QStringList parts;
    auto g = LockList();
    for (const auto& o : GetList())
        parts << QString::number(static_cast<TVolunteerGroupCategory*>(o.get())->Category.LogicalID);
    return parts.join(QLatin1Char(','));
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
    {
        auto g = LockList();
        for (const auto& o : GetList())
            if (static_cast<TVolunteerGroupCategory*>(o.get())->Category.LogicalID == logicalID)
                return;
    }
    TStockCategory probe;
    probe.LogicalID = logicalID;
    probe.MatchByKey = true;
    ReadStockCategories();
    LoadStockCategory(probe);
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

TVolunteerGroup::TVolunteerGroup() {
    DB = std::make_unique<TVolunteerGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = VolunteerGroupRef;
    LoadFromReferenceFlag = VolunteerGroupRef != nullptr;
}

TVolunteerGroup::~TVolunteerGroup() { Categories.reset(); }

void TVolunteerGroup::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TVolunteerGroup*>(source)) {
        Description = s->Description;
        Department.Assign(&s->Department);
        VolunteerType.Assign(&s->VolunteerType);
        IsDeleted = s->IsDeleted;
    }
}

void TVolunteerGroup::Clear() {
    TBASEObject::Clear();
    Description.clear();
    Department.Clear();
    VolunteerType.Clear();
    IsDeleted = false;
    if (Categories)
        Categories->Clear();
}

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

void TVolunteerGroupDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"Description", "DepartmentID", "VolunteerTypeID", "IsDeleted"})
        lines.Add(QLatin1String(c));
}

void TVolunteerGroupDB::SetObjectStrings(TSQLStrings& lines) {
    auto* g = static_cast<TVolunteerGroup*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(g->Description));
    lines.AddValue(SqlInt(g->Department.ID));
    lines.AddValue(SqlInt(g->VolunteerType.ID));
    lines.AddValue(SqlBool(g->IsDeleted));
}

void TVolunteerGroupDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* g = static_cast<TVolunteerGroup*>(OwnerObject());
    g->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    g->Department.Clear();
    g->Department.ID = query.FieldByName(QStringLiteral("DepartmentID")).AsInteger();
    g->VolunteerType.Clear();
    g->VolunteerType.ID = query.FieldByName(QStringLiteral("VolunteerTypeID")).AsInteger();
    g->IsDeleted = query.FieldByName(QStringLiteral("IsDeleted")).AsBoolean();
}

void TVolunteerGroupDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrVolunteerGroup*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TVolunteerGroupDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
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

TmgrVolunteerGroup::TmgrVolunteerGroup() {
    DB = std::make_unique<TVolunteerGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = VolunteerGroupRef;
    LoadFromReferenceFlag = VolunteerGroupRef != nullptr;
}

void TmgrVolunteerGroup::LoadFromReferenceObject(const TBASEObject* object) {
    auto* g = dynamic_cast<const TVolunteerGroup*>(object);
    if (!g)
        return;
    const TfltVolunteerGroup& f = Filter;
    if (!f.IDList.isEmpty() && !NumberInList(g->ID, f.IDList))
        return;
    if (f.Department && f.Department->ID != g->Department.ID)
        return;
    if (f.VolunteerType && f.VolunteerType->ID != g->VolunteerType.ID)
        return;
    // As in SQL (the reference holds no deleted group: "deleted only" gives none).
    if (!TObjectFilter::MatchBoolean(f.Deleted, g->IsDeleted))
        return;
    Add()->Assign(g);
}

TVolunteerGroup* TmgrVolunteerGroup::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* v = static_cast<TVolunteerGroup*>(o.get()); v->Description == text)
            return v;
    return nullptr;
}

// ---- expense kinds ------------------------------------------------------------

TVolunteerGroupExpense::TVolunteerGroupExpense() {
    DB = std::make_unique<TVolunteerGroupExpenseDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = VolunteerGroupExpenseRef;
    LoadFromReferenceFlag = VolunteerGroupExpenseRef != nullptr;
}

void TVolunteerGroupExpense::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TVolunteerGroupExpense*>(source))
        Description = s->Description;
}

void TVolunteerGroupExpense::Clear() {
    TBASEObject::Clear();
    Description.clear();
}

void TVolunteerGroupExpenseDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
}

void TVolunteerGroupExpenseDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.AddValue(SqlText(static_cast<TVolunteerGroupExpense*>(OwnerObject())->Description));
}

void TVolunteerGroupExpenseDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    static_cast<TVolunteerGroupExpense*>(OwnerObject())->Description =
        query.FieldByName(QStringLiteral("Description")).AsString();
}

void TVolunteerGroupExpenseDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrVolunteerGroupExpense*>(OwnerManager())->Add()->DB->LoadObject(query);
}

TmgrVolunteerGroupExpense::TmgrVolunteerGroupExpense() {
    DB = std::make_unique<TVolunteerGroupExpenseDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = VolunteerGroupExpenseRef;
    LoadFromReferenceFlag = VolunteerGroupExpenseRef != nullptr;
}

void TmgrVolunteerGroupExpense::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* e = dynamic_cast<const TVolunteerGroupExpense*>(object))
        Add()->Assign(e);
}

// ---- expense amounts at a stand -----------------------------------------------

TEventLocationVolunteerGroupExpense::TEventLocationVolunteerGroupExpense() {
    DB = std::make_unique<TEventLocationVolunteerGroupExpenseDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TEventLocationVolunteerGroupExpense::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TEventLocationVolunteerGroupExpense*>(source);
    if (!s)
        return;
    if (!EventLocationVolunteerGroup)
        EventLocationVolunteerGroup = s->EventLocationVolunteerGroup;
    VolunteerGroupExpense.Assign(&s->VolunteerGroupExpense);
    Expense = s->Expense;
}

void TEventLocationVolunteerGroupExpense::Clear() {
    TBASEObject::Clear();
    EventLocationVolunteerGroup = nullptr;
    VolunteerGroupExpense.Clear();
    Expense = 0;
}

void TEventLocationVolunteerGroupExpenseDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"EventLocationVolunteerGroupID", "VolunteerGroupExpenseID", "Expense"})
        lines.Add(QLatin1String(c));
}

void TEventLocationVolunteerGroupExpenseDB::SetObjectStrings(TSQLStrings& lines) {
    auto* e = static_cast<TEventLocationVolunteerGroupExpense*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(e->EventLocationVolunteerGroup ? e->EventLocationVolunteerGroup->ID : 0));
    lines.AddValue(SqlInt(e->VolunteerGroupExpense.ID));
    lines.AddValue(SqlAmount(e->Expense));
}

void TEventLocationVolunteerGroupExpenseDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* e = static_cast<TEventLocationVolunteerGroupExpense*>(OwnerObject());
    e->VolunteerGroupExpense.Clear();
    e->VolunteerGroupExpense.ID = query.FieldByName(QStringLiteral("VolunteerGroupExpenseID")).AsInteger();
    e->Expense = query.FieldByName(QStringLiteral("Expense")).AsFloat();
}

void TEventLocationVolunteerGroupExpenseDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrEventLocationVolunteerGroupExpense*>(OwnerManager())->Add()->DB->LoadObject(query);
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

TmgrEventLocationVolunteerGroupExpense::TmgrEventLocationVolunteerGroupExpense() {
    DB = std::make_unique<TEventLocationVolunteerGroupExpenseDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    LoadFromReferenceFlag = false;
}

void TmgrEventLocationVolunteerGroupExpense::LoadFromReferenceObject(const TBASEObject* object) {
    auto* e = dynamic_cast<const TEventLocationVolunteerGroupExpense*>(object);
    if (!e)
        return;
    if (EventLocationVolunteerGroup &&
        (!e->EventLocationVolunteerGroup || e->EventLocationVolunteerGroup->ID != EventLocationVolunteerGroup->ID))
        return;
    Add()->Assign(e);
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
    TSQLStrings where;
    where.Add(QStringLiteral("(Description = ?)"), {SqlText(name)});
    where.Add(QStringLiteral("and (ID <> ?)"), {SqlInt(id)});
    return probe.DB->DataInstancesWhereSQL(where) > 0;
}

void InstallVolunteerGroupKinds() {
    DeclareVenueDoubleTables();
    InstallDepartmentKind();
    DeclareMergedTable({kVolunteerGroupTable,
                        {{QStringLiteral("Description"), TColumnKind::Text, 100},
                         {QStringLiteral("DepartmentID"), TColumnKind::Integer},
                         {QStringLiteral("VolunteerTypeID"), TColumnKind::Integer},
                         {QStringLiteral("IsDeleted"), TColumnKind::Flag}}, {}, {}, {}});
    DeclareMergedTable({kVolunteerGroupCategoryTable,
                        {{QStringLiteral("VolunteerGroupID"), TColumnKind::Integer},
                         {QStringLiteral("CategoryID"), TColumnKind::Integer},
                         {QStringLiteral("CommissionPercentage"), TColumnKind::Float}},
                        {},
                        {{QStringLiteral("VolunteerGroupID")}}, {}});
    DeclareMergedTable({kVolunteerGroupExpenseTable, {{QStringLiteral("Description"), TColumnKind::Text, 100}}, {}, {}, {}});
    DeclareMergedTable({kEventLocationVolunteerGroupExpenseTable,
                        {{QStringLiteral("EventLocationVolunteerGroupID"), TColumnKind::Integer},
                         {QStringLiteral("VolunteerGroupExpenseID"), TColumnKind::Integer},
                         {QStringLiteral("Expense"), TColumnKind::Float}},
                        {},
                        {{QStringLiteral("EventLocationVolunteerGroupID")}}, {}});
    if (!VolunteerGroupRef) {
        VolunteerGroupRef = new TmgrVolunteerGroup();
        VolunteerGroupRef->SetAsReference();
    }
    if (!VolunteerGroupExpenseRef) {
        VolunteerGroupExpenseRef = new TmgrVolunteerGroupExpense();
        VolunteerGroupExpenseRef->SetAsReference();
    }
}

void RemoveVolunteerGroupKinds() {
    delete VolunteerGroupExpenseRef;
    VolunteerGroupExpenseRef = nullptr;
    delete VolunteerGroupRef;
    VolunteerGroupRef = nullptr;
    RemoveDepartmentKind();
}

} // namespace objects::venue
