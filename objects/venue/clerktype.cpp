#include "objects/venue/clerktype.h"

#include "framework/bo/boservices.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrClerkType* ClerkTypeRef = nullptr;
TmgrAccessArea* AccessAreaRef = nullptr;
TmgrAccessLevel* AccessLevelRef = nullptr;

const TLinkSpec& ClerkTypeAccessAreaSpec() {
    static const TLinkSpec s{QStringLiteral("tblClerkTypeAccessArea"), QStringLiteral("ClerkTypeID"),
                             QStringLiteral("AccessAreaID")};
    return s;
}
const TLinkSpec& ClerkTypeAccessLevelSpec() {
    static const TLinkSpec s{QStringLiteral("tblClerkTypeAccessLevel"), QStringLiteral("ClerkTypeID"),
                             QStringLiteral("AccessLevelID")};
    return s;
}
const TLinkSpec& ClerkTypeTagTypeSpec() {
    static const TLinkSpec s{QStringLiteral("tblClerkTypeTagType"), QStringLiteral("ClerkTypeID"),
                             QStringLiteral("TagTypeID")};
    return s;
}

// ---- access areas and levels ------------------------------------------------

TAccessArea::TAccessArea() {
    DB = std::make_unique<TAccessAreaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = AccessAreaRef;
    LoadFromReferenceFlag = AccessAreaRef != nullptr;
}

void TAccessArea::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TAccessArea*>(source)) {
        Code = s->Code;
        Description = s->Description;
    }
}

void TAccessArea::Clear() {
    TBASEObject::Clear();
    Code.clear();
    Description.clear();
}

bool TAccessArea::ObjectMatch(const TBASEObject* other, const QString& key) const {
    // Loading by ID from the reference finds the area by its ID.
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* a = dynamic_cast<const TAccessArea*>(other);
    return a && a->Code == Code;
}

void TAccessAreaDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("Description"));
}

void TAccessAreaDB::SetObjectStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.AddValue(SqlText(static_cast<TAccessArea*>(OwnerObject())->Description));
}

void TAccessAreaDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    static_cast<TAccessArea*>(OwnerObject())->Description = q.FieldByName(QStringLiteral("Description")).AsString();
}

void TAccessAreaDB::NextObject(TBASEQuery& q) { static_cast<TmgrAccessArea*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TAccessAreaDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrAccessArea*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("ID"), m->Filter.IDList);
}

TmgrAccessArea::TmgrAccessArea() {
    DB = std::make_unique<TAccessAreaDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = AccessAreaRef;
    LoadFromReferenceFlag = AccessAreaRef != nullptr;
}

void TmgrAccessArea::LoadFromReferenceObject(const TBASEObject* object) {
    auto* a = dynamic_cast<const TAccessArea*>(object);
    if (a && (Filter.IDList.isEmpty() || NumberInList(a->ID, Filter.IDList)))
        Add()->Assign(a);
}

TAccessArea* TmgrAccessArea::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TAccessArea*>(o.get())->Code == code)
            return static_cast<TAccessArea*>(o.get());
    return nullptr;
}

TAccessLevel::TAccessLevel() {
    DB = std::make_unique<TAccessLevelDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = AccessLevelRef;
    LoadFromReferenceFlag = AccessLevelRef != nullptr;
}

void TAccessLevel::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TAccessLevel*>(source)) {
        LogicalID = s->LogicalID;
        Code = s->Code;
        Description = s->Description;
    }
}

void TAccessLevel::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Description.clear();
}

bool TAccessLevel::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* a = dynamic_cast<const TAccessLevel*>(other);
    return a && a->Code == Code;
}

void TAccessLevelDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("LogicalID"));
    lines.Add(QStringLiteral("Description"));
}

void TAccessLevelDB::SetObjectStrings(TSQLStrings& lines) {
    auto* a = static_cast<TAccessLevel*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(a->LogicalID));
    lines.AddValue(SqlText(a->Description));
}

void TAccessLevelDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* a = static_cast<TAccessLevel*>(OwnerObject());
    a->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    a->Description = q.FieldByName(QStringLiteral("Description")).AsString();
}

void TAccessLevelDB::NextObject(TBASEQuery& q) { static_cast<TmgrAccessLevel*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TAccessLevelDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrAccessLevel*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrAccessLevel::TmgrAccessLevel() {
    DB = std::make_unique<TAccessLevelDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = AccessLevelRef;
    LoadFromReferenceFlag = AccessLevelRef != nullptr;
}

void TmgrAccessLevel::LoadFromReferenceObject(const TBASEObject* object) {
    auto* a = dynamic_cast<const TAccessLevel*>(object);
    if (a && (Filter.LogicalIDList.isEmpty() || NumberInList(a->LogicalID, Filter.LogicalIDList)))
        Add()->Assign(a);
}

TAccessLevel* TmgrAccessLevel::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TAccessLevel*>(o.get())->Code == code)
            return static_cast<TAccessLevel*>(o.get());
    return nullptr;
}

QString TmgrClerkTypeAccessArea::ListAsString() const {
    return Joined([](const TClerkTypeAccessArea& l) { return l.Linked.ID; }, true, QStringLiteral(", "));
}
QString TmgrClerkTypeAccessLevel::ListAsString() const {
    return Joined([](const TClerkTypeAccessLevel& l) { return l.Linked.LogicalID; }, true, QStringLiteral(", "));
}
QString TmgrClerkTypeTagType::ListAsString() const {
    return Joined([](const TClerkTypeTagType& l) { return l.Linked.ID; }, true, QStringLiteral(", "));
}

qint32 LinkNumbersAsMask(const QList<qint32>& numbers, const QString& what) {
    quint32 mask = 0;
    for (qint32 n : numbers) {
        if (n < 1 || n > 32) {
            LogLine(QStringLiteral("Clerk type"), what + QStringLiteral(" %1 has no bit of the mask (1-32): left out").arg(n));
            continue;
        }
        mask |= quint32(1) << (n - 1);
    }
    return qint32(mask);
}

// ---- clerk types ----------------------------------------------------------------

TClerkType::TClerkType() {
    DB = std::make_unique<TClerkTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = ClerkTypeRef;
    LoadFromReferenceFlag = ClerkTypeRef != nullptr;
    SubjectState = sbUncreated;
}

TClerkType::~TClerkType() = default;

void TClerkType::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TClerkType*>(source)) {
        LogicalID = s->LogicalID;
        Code = s->Code;
        Description = s->Description;
        Allowance = s->Allowance;
        CreditLimit = s->CreditLimit;
        Department.Assign(&s->Department);
    }
}

void TClerkType::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Description.clear();
    Allowance = CreditLimit = 0;
    Department.Clear();
    if (AccessLevels)
        AccessLevels->Clear();
    if (AccessAreas)
        AccessAreas->Clear();
    if (TagTypes)
        TagTypes->Clear();
}

bool TClerkType::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* t = dynamic_cast<const TClerkType*>(other);
    return t && t->LogicalID == LogicalID;
}

void TClerkType::CreateSubjects() {
    AccessLevels = std::make_unique<TmgrClerkTypeAccessLevel>();
    AccessAreas = std::make_unique<TmgrClerkTypeAccessArea>();
    TagTypes = std::make_unique<TmgrClerkTypeTagType>();
    AccessLevels->Owner = AccessAreas->Owner = TagTypes->Owner = this;
    TBASEObject::CreateSubjects();
}

void TClerkType::DestroySubjects() {
    AccessLevels.reset();
    AccessAreas.reset();
    TagTypes.reset();
    TBASEObject::DestroySubjects();
}

void TClerkType::LoadSubjects() {
    for (TBASEObjectManager* m : std::initializer_list<TBASEObjectManager*>{AccessLevels.get(), AccessAreas.get(), TagTypes.get()}) {
        m->Clear();
        m->LoadFromDB();
    }
    TBASEObject::LoadSubjects();
}

void TClerkType::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TClerkType*>(source);
    if (s && s->AccessLevels) {
        AccessLevels->Assign(s->AccessLevels.get());
        AccessAreas->Assign(s->AccessAreas.get());
        TagTypes->Assign(s->TagTypes.get());
    }
    TBASEObject::AssignSubjects(source);
}

void TClerkType::SaveSubjects() {
    AccessLevels->SaveWithOwner(this);
    AccessAreas->SaveWithOwner(this);
    TagTypes->SaveWithOwner(this);
}

void TClerkType::SetSubjectsNew() {
    AccessLevels->SetAllNew();
    AccessAreas->SetAllNew();
    TagTypes->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TClerkType::SetSubjectsRemoved() {
    AccessLevels->SetAllRemoved();
    AccessAreas->SetAllRemoved();
    TagTypes->SetAllRemoved();
}

void TClerkType::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TClerkType::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

QString TClerkType::AccessAreasAsString() {
    ActivateSubjects(true, false);
    return AccessAreas->ListAsString();
}

QString TClerkType::AccessLevelsAsString() {
    ActivateSubjects(true, false);
    return AccessLevels->ListAsString();
}

qint32 TClerkType::AccessAreasAsInteger() {
    ActivateSubjects(true, false);
    QList<qint32> numbers;
    auto g = AccessAreas->LockList();
    for (const auto& o : AccessAreas->GetList())
        numbers << static_cast<TClerkTypeAccessArea*>(o.get())->Linked.ID;
    return LinkNumbersAsMask(numbers, QStringLiteral("Access area"));
}

qint32 TClerkType::AccessLevelsAsInteger() {
    ActivateSubjects(true, false);
    QList<qint32> numbers;
    auto g = AccessLevels->LockList();
    for (const auto& o : AccessLevels->GetList())
        numbers << static_cast<TClerkTypeAccessLevel*>(o.get())->Linked.LogicalID;
    return LinkNumbersAsMask(numbers, QStringLiteral("Access level"));
}

void TClerkTypeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "Description", "Allowance", "CreditLimit", "DepartmentID"})
        lines.Add(QLatin1String(c));
}

void TClerkTypeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TClerkType*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(t->LogicalID));
    lines.AddValue(SqlText(t->Description));
    lines.AddValue(SqlAmount(t->Allowance));
    lines.AddValue(SqlAmount(t->CreditLimit));
    lines.AddValue(SqlInt(t->GetDepartment().ID));
}

void TClerkTypeDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* t = static_cast<TClerkType*>(OwnerObject());
    t->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    t->Description = q.FieldByName(QStringLiteral("Description")).AsString();
    t->Allowance = q.FieldByName(QStringLiteral("Allowance")).AsFloat();
    t->CreditLimit = q.FieldByName(QStringLiteral("CreditLimit")).AsFloat();
    t->Department.Clear();
    t->Department.ID = q.FieldByName(QStringLiteral("DepartmentID")).AsInteger();
}

void TClerkTypeDB::NextObject(TBASEQuery& q) { static_cast<TmgrClerkType*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TClerkTypeDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TClerkType*>(OwnerObject());
    if (t && t->MatchByKey && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

void TClerkTypeDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrClerkType*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

TmgrClerkType::TmgrClerkType() {
    DB = std::make_unique<TClerkTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = ClerkTypeRef;
    LoadFromReferenceFlag = ClerkTypeRef != nullptr;
    ReferenceName = QStringLiteral("CLERKTYPE");
}

void TmgrClerkType::LoadFromReferenceObject(const TBASEObject* object) {
    auto* t = dynamic_cast<const TClerkType*>(object);
    if (t && (Filter.LogicalIDList.isEmpty() || t->LogicalIDExistsInIDList(Filter.LogicalIDList)))
        Add()->Assign(t);
}

TClerkType* TmgrClerkType::ObjectByCode(const QString& code) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TClerkType*>(o.get())->Code == code)
            return static_cast<TClerkType*>(o.get());
    return nullptr;
}

TClerkType* TmgrClerkType::ObjectByLogicalID(qint32 logicalID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (static_cast<TClerkType*>(o.get())->LogicalID == logicalID)
            return static_cast<TClerkType*>(o.get());
    return nullptr;
}

bool ClerkTypeNameExists(qint32 id, const QString& description) {
    TClerkType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool ClerkTypeLogicalIDExists(qint32 id, qint32 logicalID) {
    TClerkType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

bool AccessAreaNameExists(qint32 id, const QString& description) {
    TAccessArea probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool AccessLevelNameExists(qint32 id, const QString& description) {
    TAccessLevel probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}

bool AccessLevelLogicalIDExists(qint32 id, qint32 logicalID) {
    TAccessLevel probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallClerkTypeKinds() {
    using K = TColumnKind;
    DeclareMergedTable({kClerkTypeTable,
                        {{QStringLiteral("LogicalID"), K::Integer},
                         {QStringLiteral("Description"), K::Text, 50},
                         {QStringLiteral("Allowance"), K::Float},
                         {QStringLiteral("CreditLimit"), K::Float},
                         {QStringLiteral("DepartmentID"), K::Integer}},
                        {}});
    DeclareMergedTable({kAccessAreaTable, {{QStringLiteral("Description"), K::Text, 50}}, {}});
    DeclareMergedTable({kAccessLevelTable,
                        {{QStringLiteral("LogicalID"), K::Integer}, {QStringLiteral("Description"), K::Text, 50}},
                        {}});
    for (auto spec : {ClerkTypeAccessAreaSpec, ClerkTypeAccessLevelSpec, ClerkTypeTagTypeSpec}) {
        const TLinkSpec& s = spec();
        DeclareMergedTable({s.table,
                            {{s.ownerColumn, K::Integer}, {s.linkedColumn, K::Integer}},
                            {},
                            {{s.ownerColumn}}});
    }
    if (!AccessAreaRef) {
        AccessAreaRef = new TmgrAccessArea();
        AccessAreaRef->SetAsReference();
    }
    if (!AccessLevelRef) {
        AccessLevelRef = new TmgrAccessLevel();
        AccessLevelRef->SetAsReference();
    }
    if (!ClerkTypeRef) {
        ClerkTypeRef = new TmgrClerkType();
        ClerkTypeRef->SetAsReference();
    }
}

void RemoveClerkTypeKinds() {
    delete ClerkTypeRef;
    ClerkTypeRef = nullptr;
    delete AccessLevelRef;
    AccessLevelRef = nullptr;
    delete AccessAreaRef;
    AccessAreaRef = nullptr;
}

} // namespace objects::venue
