#include "objects/venue/department.h"

#include "framework/db/director.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrDepartment* DepartmentRef = nullptr;

TDepartment::TDepartment() {
    DB = std::make_unique<TDepartmentDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DepartmentRef;
    LoadFromReferenceFlag = DepartmentRef != nullptr;
}

TDepartment::~TDepartment() = default;

void TDepartment::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TDepartment*>(source)) {
        Description = s->Description;
        IsDeleted = s->IsDeleted;
    }
}

void TDepartment::Clear() {
    TBASEObject::Clear();
    Description.clear();
    if (PriceLevels)
        PriceLevels->ClearItems();
}

void TDepartment::CreateSubjects() {
    TBASEObject::CreateSubjects();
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
    PriceLevels->Department = this;
    PriceLevels->Load();
}

void TDepartment::AssignSubjects(const TBASEObject* source) {
    TBASEObject::AssignSubjects(source);
    auto* s = dynamic_cast<const TDepartment*>(source);
    if (!s || !s->PriceLevels)
        return;
    if (!PriceLevels) {
        CreateSubjects();
        SubjectState = sbActivated;
    }
    PriceLevels->Assign(s->PriceLevels.get());
    PriceLevels->Department = this;
}

void TDepartment::SaveSubjects() {
    TBASEObject::SaveSubjects();
    if (!PriceLevels)
        return;
    PriceLevels->Department = this;
    {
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

void TDepartment::CompletePriceLevels() {
    ActivateSubjects(true, false);
    if (!PriceLevels)
        return;
    objects::TmgrPriceLevel levels;
    levels.Load();
    auto g = levels.LockList();
    for (const auto& o : levels.GetList()) {
        auto* level = static_cast<objects::TPriceLevel*>(o.get());
        if (TDepartmentPriceLevel* entry = PriceLevels->ObjectByPriceLevel(*level)) {
            if (entry->IsRemoved()) {
                entry->SetUnRemoved();
                PriceLevels->SetChanged();
            }
            continue;
        }
        TDepartmentPriceLevel* entry = PriceLevels->Add();
        entry->Department = this;
        entry->PriceLevel.Assign(level);
        entry->PriceLevelDescription = level->Description;
        PriceLevels->SetChanged();
    }
}

// ---- department price levels ----------------------------------------------------

TDepartmentPriceLevel::TDepartmentPriceLevel() {
    DB = std::make_unique<TDepartmentPriceLevelDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TDepartmentPriceLevel::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TDepartmentPriceLevel*>(source)) {
        if (!Department)
            Department = s->Department;
        PriceLevel.Assign(&s->PriceLevel);
        PriceLevelDescription = s->PriceLevelDescription;
    }
}

void TDepartmentPriceLevel::Clear() {
    TBASEObject::Clear();
    Department = nullptr;
    PriceLevel.Clear();
    PriceLevelDescription.clear();
}

void TDepartmentPriceLevelDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"DepartmentID", "PriceLevelID", "PriceLevelDescription"})
        lines.Add(QLatin1String(c));
}

void TDepartmentPriceLevelDB::SetObjectStrings(TSQLStrings& lines) {
    auto* e = static_cast<TDepartmentPriceLevel*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(e->Department ? e->Department->ID : 0));
    lines.AddValue(SqlInt(e->PriceLevel.ID));
    lines.AddValue(SqlText(e->PriceLevelDescription));
}

void TDepartmentPriceLevelDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* e = static_cast<TDepartmentPriceLevel*>(OwnerObject());
    objects::LoadPriceLevel(e->PriceLevel, query.FieldByName(QStringLiteral("PriceLevelID")).AsInteger());
    e->PriceLevelDescription = query.FieldByName(QStringLiteral("PriceLevelDescription")).AsString();
}

void TDepartmentPriceLevelDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrDepartmentPriceLevel*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TDepartmentPriceLevelDB::GetSelectSQL(TSQLStrings& lines) {
    // The levels are copied while the rows are read: no second query then.
    objects::ReadPriceLevels();
    GetSelectSQLFromFields(lines);
}

void TDepartmentPriceLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrDepartmentPriceLevel*>(OwnerManager()); m && m->Department)
        lines.Add(QStringLiteral("  ( DepartmentID = ?)"), {SqlInt(m->Department->ID)});
}

TmgrDepartmentPriceLevel::TmgrDepartmentPriceLevel() {
    DB = std::make_unique<TDepartmentPriceLevelDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
}

void TmgrDepartmentPriceLevel::LoadFromReferenceObject(const TBASEObject* object) {
    auto* e = dynamic_cast<const TDepartmentPriceLevel*>(object);
    if (!e || !e->Department || !Department || e->Department->ID != Department->ID)
        return;
    Add()->Assign(e);
}

TDepartmentPriceLevel* TmgrDepartmentPriceLevel::ObjectByPriceLevel(const objects::TPriceLevel& level) const {
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TDepartmentPriceLevel*>(o.get())->PriceLevel.ID == level.ID)
            return static_cast<TDepartmentPriceLevel*>(o.get());
    return nullptr;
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

void TDepartmentDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
    lines.Add(QStringLiteral("IsDeleted"));
}

void TDepartmentDB::SetObjectStrings(TSQLStrings& lines) {
    auto* d = static_cast<TDepartment*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlText(d->Description));
    lines.AddValue(SqlBool(d->IsDeleted));
}

void TDepartmentDB::LoadObject(TBASEQuery& query) {
    TBASEObjectDB::LoadObject(query);
    auto* d = static_cast<TDepartment*>(OwnerObject());
    d->Description = query.FieldByName(QStringLiteral("Description")).AsString();
    d->IsDeleted = query.FieldByName(QStringLiteral("IsDeleted")).AsBoolean();
}

void TDepartmentDB::NextObject(TBASEQuery& query) {
    static_cast<TmgrDepartment*>(OwnerManager())->Add()->DB->LoadObject(query);
}

void TDepartmentDB::GetAuditDeleteSQL(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("update ") + TableName() + QStringLiteral(" set "));
    lines.Add(QStringLiteral(" IsDeleted = 'Y' "));
    lines.Add(QStringLiteral("WHERE "));
    lines.Add(QStringLiteral("  ID = ?"), {SqlInt(OwnerObject() ? OwnerObject()->ID : 0)});
}

void TDepartmentDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrDepartment*>(OwnerManager());
    if (!m)
        return;
    const TfltDepartment& f = m->Filter;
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
        text.replace(QLatin1Char('!'), QStringLiteral("!!"))
            .replace(QLatin1Char('%'), QStringLiteral("!%"))
            .replace(QLatin1Char('_'), QStringLiteral("!_"));
        TDatabaseDirector* d = DatabaseDirector();
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        lines.Add(QStringLiteral("  ") + dialect.LikeNoCase(QStringLiteral("Description")) + QStringLiteral(" ESCAPE '!' "),
                  {SqlText(QLatin1Char('%') + text + QLatin1Char('%'))});
    }
    if (f.Department)
        lines.Add(QStringLiteral("  ( ID = ? ) "), {SqlInt(f.Department->ID)});
    if (f.Deleted != bfUnfiltered)
        lines.Add(QStringLiteral("  ( COALESCE( IsDeleted, 'N' ) = ? ) "),
                  {SqlText(f.Deleted == bfFilterYes ? QStringLiteral("Y") : QStringLiteral("N"))});
}

TmgrDepartment::TmgrDepartment() {
    DB = std::make_unique<TDepartmentDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = DepartmentRef;
    LoadFromReferenceFlag = DepartmentRef != nullptr;
}

void TmgrDepartment::LoadFromReferenceObject(const TBASEObject* object) {
    auto* d = dynamic_cast<const TDepartment*>(object);
    if (!d)
        return;
    const TfltDepartment& f = Filter;
    if (!f.IDList.isEmpty() && NumberInList(d->ID, f.IDList) != (f.IDListMode != 2))
        return;
    if (!f.DescriptionLike.isEmpty() && !d->Description.contains(f.DescriptionLike, Qt::CaseInsensitive))
        return;
    if (f.Department && f.Department->ID != d->ID)
        return;
    if (!TObjectFilter::MatchBoolean(f.Deleted, d->IsDeleted))
        return;
    Add()->Assign(d);
}

TDepartment* TmgrDepartment::ObjectByDescription(const QString& text) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TDepartment*>(o.get())->Description == text)
            return static_cast<TDepartment*>(o.get());
    return nullptr;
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
    department.ID = id;
    department.Load();
    return department.DB->IsLoaded() && !department.IsDeleted;
}
} // namespace

bool DepartmentGlobal(TDepartment& department) {
    const qint32 id = optionNumber(kGlobalDepartmentOption);
    if (id < 1)
        return false;
    if (loadDepartment(department, id))
        return true;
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
    department.IsDeleted = false;
    department.SetNew();
    // The department and the option that names it are kept together or not at all.
    const bool kept = InOneTransaction(*department.DB, [&] {
        department.Save();
        if (department.DB->IsSaveErr() || department.ID == 0)
            return false;
        return objects::SetSystemOptionValueByID(kOrvaneDepartmentOption, QString::number(department.ID));
    });
    if (!kept) {
        department.ID = 0;
        department.SetNew();
        if (DepartmentRef)
            DepartmentRef->MarkForReload();
        if (objects::SystemOptionRef)
            objects::SystemOptionRef->MarkForReload();
    }
    return kept;
}

void InstallDepartmentKind() {
    DeclareMergedTable({kDepartmentTable,
                        {{QStringLiteral("Description"), TColumnKind::Text, 100},
                         {QStringLiteral("IsDeleted"), TColumnKind::Flag}}, {}, {}, {}});
    DeclareMergedTable({kDepartmentPriceLevelTable,
                        {{QStringLiteral("DepartmentID"), TColumnKind::Integer},
                         {QStringLiteral("PriceLevelID"), TColumnKind::Integer},
                         {QStringLiteral("PriceLevelDescription"), TColumnKind::Text, 50}},
                        {},
                        {{QStringLiteral("DepartmentID")}}});
    if (!DepartmentRef) {
        DepartmentRef = new TmgrDepartment();
        DepartmentRef->SetAsReference();
    }
}

void RemoveDepartmentKind() {
    delete DepartmentRef;
    DepartmentRef = nullptr;
}

} // namespace objects::venue
