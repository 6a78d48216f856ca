#include "objects/stock/stockcategory.h"

#include "framework/db/appservices.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcategorymodifier.h"
#include "objects/stock/stockfamily.h"
#include "objects/venue/fieldname.h"

using namespace framework::db;

namespace objects {

TmgrGroup* GroupRef = nullptr;
TmgrStockCategory* CategoryRef = nullptr;

namespace {
// An entry of a logical-number list; -1 for one that is no number.
qint64 listEntry(const QString& e) {
    bool ok = false;
    const qint64 v = e.trimmed().toLongLong(&ok);
    return ok ? v : -1;
}

bool inList(qint64 value, const QString& list) {
    if (value < 0)
        return false;
    for (const QString& e : list.split(QLatin1Char(',')))
        if (listEntry(e) == value)
            return true;
    return false;
}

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

void addDeleted(TSQLStrings& lines, TBooleanFilter filter) {
    if (filter == bfUnfiltered)
        return;
    lines.Add(QStringLiteral(" ( COALESCE( IsDeleted, 'N' ) = ? ) "),
              {SqlText(filter == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
}

void queueCategoryUpdate(qint32 categoryID) {
    if (TdsdZavarUviager* ds = ApplicationDatasource())
        ds->StoredProc_sp_tblTillUpdate_Add(kTillUpdateCategory, QString::number(categoryID));
}

qint32 departmentOfGroup(qint32 groupID) {
    if (!GroupRef || groupID == 0)
        return 0;
    GroupRef->Load();
    auto g = GroupRef->LockList();
    const TGroup* group = GroupRef->ByID(groupID);
    return group ? group->DepartmentID : 0;
}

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

TGroup::TGroup() {
    DB = std::make_unique<TGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = GroupRef;
    LoadFromReferenceFlag = GroupRef != nullptr;
}

void TGroup::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TGroup*>(source)) {
        LogicalID = s->LogicalID;
        Description = s->Description;
        DepartmentID = s->DepartmentID;
        IsDeleted = s->IsDeleted;
        TillUpdateRequired = s->TillUpdateRequired;
    }
}

void TGroup::Clear() {
    TBASEObject::Clear();
    IsDeleted = false;
    LogicalID = 0;
    Description.clear();
    DepartmentID = 0;
}

bool TGroup::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (auto* g = dynamic_cast<const TGroup*>(other); g && key != QLatin1String("ID"))
        return g->LogicalID == LogicalID;
    return TBASEObject::ObjectMatch(other, key);
}

bool TGroup::LogicalIDExistsInIDList(const QString& list) const { return inList(LogicalID, list); }

void TGroup::Save() {
    TBASEObject::Save();
    if (!TillUpdateRequired || DB->IsSaveErr())
        return;
    TillUpdateRequired = false;
    TmgrStockCategory categories;
    categories.LoadFromReferenceFlag = false;
    categories.Filter.GroupID = ID;
    categories.Load();
    auto g = categories.LockList();
    for (const auto& c : categories.GetList())
        queueCategoryUpdate(c->ID);
}

void TGroupDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "DepartmentID", "IsDeleted"})
        lines.Add(QLatin1String(c));
}

void TGroupDB::SetObjectStrings(TSQLStrings& lines) {
    auto* g = static_cast<TGroup*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(g->LogicalID));
    lines.AddValue(SqlText(g->Description));
    lines.AddValue(SqlInt(g->DepartmentID));
    lines.AddValue(SqlBool(g->IsDeleted));
}

void TGroupDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* g = static_cast<TGroup*>(OwnerObject());
    g->LogicalID = query.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    g->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    g->DepartmentID = query.FieldByName(QStringLiteral("DepartmentID")).AsInteger();
    g->IsDeleted = query.FieldByName(QStringLiteral("IsDeleted")).AsBoolean();
}

void TGroupDB::NextObject(TBASEQuery& query) { static_cast<TmgrGroup*>(OwnerManager())->Add()->DB->LoadObject(query); }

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

void TGroupDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + kGroupTable + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

void TfltGroup::Clear() {
    LogicalIDs.clear();
    Description.clear();
    DepartmentID = 0;
    LogicalIDFilter = bfFilterYes;
    DeletedFilter = bfFilterNo;
}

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

TmgrGroup::TmgrGroup() {
    DB = std::make_unique<TGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = GroupRef;
    LoadFromReferenceFlag = GroupRef != nullptr;
    ReferenceName = QStringLiteral("GROUP");
}

void TmgrGroup::LoadFromReferenceObject(const TBASEObject* object) {
    auto* g = dynamic_cast<const TGroup*>(object);
    if (g && Filter.Matches(*g))
        Add()->Assign(g);
}

TGroup* TmgrGroup::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TGroup*>(o.get())->LogicalID == logicalID)
            return static_cast<TGroup*>(o.get());
    return nullptr;
}

// ---- categories ---------------------------------------------------------------

QString CategoryLinkTypeAsString(TCategoryLinkType type) {
    return type == ltCategory ? QStringLiteral("C") : type == ltStock ? QStringLiteral("S") : QString();
}

TCategoryLinkType CategoryLinkTypeFromString(const QString& text) {
    const QString t = text.toUpper();
    return t == QLatin1String("C") ? ltCategory : t == QLatin1String("S") ? ltStock : ltUnknown;
}

TStockCategory::TStockCategory() {
    DB = std::make_unique<TStockCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = CategoryRef;
    LoadFromReferenceFlag = CategoryRef != nullptr;
    Clear();
}

TStockCategory::~TStockCategory() = default;

TmgrStockCategoryModifier& TStockCategory::GetModifiers() {
    ActivateSubjects(true, false);
    return *Modifiers;
}

void TStockCategory::CreateSubjects() {
    Modifiers = std::make_unique<TmgrStockCategoryModifier>();
    Modifiers->Category = this;
    Modifiers->DB->DirectorCode = DB->DirectorCode;
    SubjectState = sbCreated;
}

void TStockCategory::LoadSubjects() {
    if (!Modifiers)
        CreateSubjects();
    Modifiers->DB->DirectorCode = DB->DirectorCode;
    Modifiers->Clear();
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
        for (const auto& o : Modifiers->GetList())
            static_cast<TStockCategoryModifier*>(o.get())->Category = this;
    }
    SubjectState = sbActivated;
}

void TStockCategory::SaveSubjects() {
    if (!Modifiers)
        return;
    {
        auto g = Modifiers->LockList();
        for (const auto& o : Modifiers->GetList())
            static_cast<TStockCategoryModifier*>(o.get())->Category = this;
    }
    Modifiers->Save();
}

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

void TStockCategory::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Description.clear();
    GroupID = 0;
    AutoAdd = true;
    Fractional = NonSale = Instruction = IsDeleted = false;
    Link1.Clear();
    Link2.Clear();
    ColourList.clear();
    SizeList.clear();
    DefaultStockID = 0;
    TillUpdateRequired = false;
    PreviousGroupID = 0;
    RuleID = 0;
}

void TStockCategory::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TStockCategory*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    Description = s->Description;
    GroupID = s->GroupID;
    AutoAdd = s->AutoAdd; Fractional = s->Fractional; NonSale = s->NonSale; Instruction = s->Instruction;
    if (!s->ValidateCategoryLinks())
        throw ECategoryLinks(QStringLiteral("Error in assigning category links"));
    if (!s->ValidateStockLinks())
        throw ECategoryLinks(QStringLiteral("Error in assigning stock links"));
    Link1 = s->Link1;
    Link2 = s->Link2;
    ColourList = s->ColourList;
    SizeList = s->SizeList;
    DefaultStockID = s->DefaultStockID;
    IsDeleted = s->IsDeleted;
    TillUpdateRequired = s->TillUpdateRequired;
    PreviousGroupID = s->PreviousGroupID;
    RuleID = s->RuleID;
}

bool TStockCategory::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (auto* c = dynamic_cast<const TStockCategory*>(other); c && key != QLatin1String("ID"))
        return c->LogicalID == LogicalID;
    return TBASEObject::ObjectMatch(other, key);
}

bool TStockCategory::IsTillConstant() const {
    return LogicalID == 0 || LogicalID == 253 || LogicalID == 254 || LogicalID == 255;
}

bool TStockCategory::LogicalIDExistsInIDList(const QString& list) const { return inList(LogicalID, list); }

namespace {
struct TLinks {
    TStockCategoryLink one, two;
};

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
    const bool wasLoaded = DB->IsLoaded();
    const bool loadedOrChanged = wasLoaded || DB->IsChanged();
    TBASEObject::Save();
    if (DB->IsSaveErr())
        return;
    if (!wasLoaded && GroupID != PreviousGroupID) {
        StockFamilyAddTillUpdate_ByGroup(PreviousGroupID, GroupID);
        PreviousGroupID = GroupID;
    }
    if (loadedOrChanged && TillUpdateRequired) {
        TillUpdateRequired = false;
        queueCategoryUpdate(ID);
    }
}

void TStockCategoryDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "GroupID", "AutoAdd", "Fractional", "NonSale", "Instruction",
                          "Link1Type", "Link1ID", "Link2Type", "Link2ID", "ColourList", "SizeList", "IsDeleted",
                          "DefaultStockID", "RuleID"})
        lines.Add(QLatin1String(c));
}

void TStockCategoryDB::SetObjectStrings(TSQLStrings& lines) {
    auto* c = static_cast<TStockCategory*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(c->LogicalID));
    lines.AddValue(SqlText(c->Description));
    lines.AddValue(SqlInt(c->GroupID));
    lines.AddValue(SqlBool(c->AutoAdd));
    lines.AddValue(SqlBool(c->Fractional));
    lines.AddValue(SqlBool(c->NonSale));
    lines.AddValue(SqlBool(c->Instruction));
    for (const TStockCategoryLink* l : {&c->Link1, &c->Link2}) {
        lines.AddValue(SqlText(CategoryLinkTypeAsString(l->LinkType)));
        lines.AddValue(SqlInt(l->LinkType == ltUnknown ? 0 : l->LinkID));
    }
    lines.AddValue(SqlText(c->ColourList));
    lines.AddValue(SqlText(c->SizeList));
    lines.AddValue(SqlBool(c->IsDeleted));
    lines.AddValue(SqlInt(c->DefaultStockID));
    lines.AddValue(SqlInt(c->RuleID));
}

void TStockCategoryDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* c = static_cast<TStockCategory*>(OwnerObject());
    auto f = [&](const char* n) { return FieldByLatin1Name(query, n); };
    c->LogicalID = f("LogicalID").AsInteger();
    c->Description = f("Description").AsString();
    c->GroupID = c->PreviousGroupID = f("GroupID").AsInteger();
    c->AutoAdd = f("AutoAdd").AsBoolean();
    c->Fractional = f("Fractional").AsBoolean();
    c->NonSale = f("NonSale").AsBoolean();
    c->Instruction = f("Instruction").AsBoolean();
    c->Link1.LinkType = CategoryLinkTypeFromString(f("Link1Type").AsString());
    c->Link1.LinkID = c->Link1.LinkType == ltUnknown ? 0 : f("Link1ID").AsInteger();
    c->Link2.LinkType = CategoryLinkTypeFromString(f("Link2Type").AsString());
    c->Link2.LinkID = c->Link2.LinkType == ltUnknown ? 0 : f("Link2ID").AsInteger();
    c->ColourList = f("ColourList").AsString();
    c->SizeList = f("SizeList").AsString();
    c->IsDeleted = f("IsDeleted").AsBoolean();
    c->DefaultStockID = f("DefaultStockID").AsInteger();
    c->RuleID = f("RuleID").AsInteger();
}

void TStockCategoryDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrStockCategory*>(OwnerManager())->Add()->DB->LoadObject(query);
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
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("  GroupID in ( select ID from tblGroup where DepartmentID = ? ) "), {SqlInt(f.DepartmentID)});
    if (f.ExcludeDepartmentID != 0)
        lines.Add(QStringLiteral("  GroupID in ( select ID from tblGroup where DepartmentID <> ? ) "),
                  {SqlInt(f.ExcludeDepartmentID)});
    addDeleted(lines, f.DeletedFilter);
}

void TStockCategoryDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + kCategoryTable + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject()->ID)});
}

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
    if (DepartmentID != 0 || ExcludeDepartmentID != 0) {
        const qint32 department = departmentOfGroup(c.GroupID);
        if (DepartmentID != 0 && department != DepartmentID)
            return false;
        if (ExcludeDepartmentID != 0 && department == ExcludeDepartmentID)
            return false;
    }
    return true;
}

TmgrStockCategory::TmgrStockCategory() {
    DB = std::make_unique<TStockCategoryDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    ReferenceManager = CategoryRef;
    LoadFromReferenceFlag = CategoryRef != nullptr;
    ReferenceName = QStringLiteral("CATEGORY");
}

void TmgrStockCategory::LoadFromReferenceObject(const TBASEObject* object) {
    auto* c = dynamic_cast<const TStockCategory*>(object);
    if (!c || !Filter.Matches(*c))
        return;
    // A copy from the reference skips the link checks: the stored links
    // were checked when they were assigned.
    TStockCategory* copy = Add();
    copy->TBASEObject::Assign(c);
    copy->LogicalID = c->LogicalID; copy->Description = c->Description; copy->GroupID = c->GroupID;
    copy->AutoAdd = c->AutoAdd; copy->Fractional = c->Fractional; copy->NonSale = c->NonSale;
    copy->Instruction = c->Instruction; copy->Link1 = c->Link1; copy->Link2 = c->Link2;
    copy->ColourList = c->ColourList; copy->SizeList = c->SizeList; copy->IsDeleted = c->IsDeleted;
    copy->DefaultStockID = c->DefaultStockID; copy->PreviousGroupID = c->PreviousGroupID; copy->RuleID = c->RuleID;
}

TStockCategory* TmgrStockCategory::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockCategory*>(o.get())->LogicalID == logicalID)
            return static_cast<TStockCategory*>(o.get());
    return nullptr;
}

TStockCategory* TmgrStockCategory::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TStockCategory*>(o.get())->Description == text)
            return static_cast<TStockCategory*>(o.get());
    return nullptr;
}

bool GroupNameExists(qint32 id, const QString& name) {
    TGroup probe;
    return existsElsewhere(*probe.DB, name, id);
}

bool CategoryNameExists(qint32 id, const QString& name) {
    TStockCategory probe;
    return existsElsewhere(*probe.DB, name, id);
}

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
    TStockCategory category;
    category.ID = categoryID;
    return category.GetModifiers().GetDescriptionList();
}

void InstallStockCategoryKinds() {
    using K = TColumnKind;
    DeclareTable({kGroupTable,
                  {{QStringLiteral("LogicalID"), K::Integer, 0}, {QStringLiteral("Description"), K::Text, 40},
                   {QStringLiteral("DepartmentID"), K::Integer, 0}, {QStringLiteral("IsDeleted"), K::Flag, 0}},
                  {}});
    std::vector<TColumnDecl> c;
    for (const auto& [name, kind, width] : std::vector<std::tuple<const char*, K, int>>{
             {"LogicalID", K::Integer, 0}, {"Description", K::Text, 40}, {"GroupID", K::Integer, 0},
             {"AutoAdd", K::Flag, 0}, {"Fractional", K::Flag, 0}, {"NonSale", K::Flag, 0},
             {"Instruction", K::Flag, 0}, {"Link1Type", K::Text, 1}, {"Link1ID", K::Integer, 0},
             {"Link2Type", K::Text, 1}, {"Link2ID", K::Integer, 0}, {"ColourList", K::Text, 255},
             {"SizeList", K::Text, 255}, {"IsDeleted", K::Flag, 0}, {"DefaultStockID", K::Integer, 0},
             {"RuleID", K::Integer, 0}})
        c.push_back({QLatin1String(name), kind, width});
    DeclareTable({kCategoryTable, c, {}});
    DeclareTable({kCategoryModifierTable,
                  {{QStringLiteral("CategoryID"), K::Integer, 0}, {QStringLiteral("Description"), K::Text, 40},
                   {QStringLiteral("Position"), K::Integer, 0}, {QStringLiteral("DefaultMod"), K::Flag, 0}},
                  {}});
    if (!GroupRef) {
        GroupRef = new TmgrGroup();
        GroupRef->ReferenceManager = nullptr;
        GroupRef->LoadFromReferenceFlag = false;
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

void RemoveStockCategoryKinds() {
    delete CategoryRef;
    CategoryRef = nullptr;
    delete GroupRef;
    GroupRef = nullptr;
}

} // namespace objects
