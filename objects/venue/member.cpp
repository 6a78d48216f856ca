#include "objects/venue/member.h"

#include <QStandardItem>

#include "framework/common/commonconvert.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"

using namespace framework::db;

namespace objects::venue {

TmgrMember* MemberRef = nullptr;
TmgrMemberType* MemberTypeRef = nullptr;
TmgrInterestGroup* InterestGroupRef = nullptr;

namespace {

void codeDeleted(TBASEObjectDB& db, TSQLStrings& lines) {
    AuditDeleteByCode(db, lines);
}

QStringList splitLines(const QString& text) { return text.isEmpty() ? QStringList() : text.split(framework::kLineMark); }

template <class T>
T* firstWhere(TBASEObjectManager& m, const std::function<bool(const T&)>& pick) {
    m.Load();
    auto g = m.LockList();
    for (const auto& o : m.GetList())
        if (pick(*static_cast<T*>(o.get())))
            return static_cast<T*>(o.get());
    return nullptr;
}

} // namespace

const TLinkSpec& MemberTypeLoyaltyConditionSpec() {
    static const TLinkSpec s{QStringLiteral("tblMemberTypeLoyaltyCondition"), QStringLiteral("MemberTypeID"),
                             QStringLiteral("LoyaltyConditionID"), {}, false};
    return s;
}
const TLinkSpec& MemberInterestGroupSpec() {
    static const TLinkSpec s{QStringLiteral("tblMemberInterestGroup"), QStringLiteral("MemberID"),
                             QStringLiteral("InterestGroupID")};
    return s;
}

// ---- interest groups ------------------------------------------------------------

TInterestGroup::TInterestGroup() {
    DB = std::make_unique<TInterestGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = InterestGroupRef;
    LoadFromReferenceFlag = InterestGroupRef != nullptr;
}

void TInterestGroup::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TInterestGroup*>(source)) {
        LogicalID = s->LogicalID;
        Code = s->Code;
        Description = s->Description;
    }
}

void TInterestGroup::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Description.clear();
}

bool TInterestGroup::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* g = dynamic_cast<const TInterestGroup*>(other);
    return g && g->Code == Code;
}

void TInterestGroup::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

void TInterestGroupDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("LogicalID"));
    lines.Add(QStringLiteral("Description"));
}

void TInterestGroupDB::SetObjectStrings(TSQLStrings& lines) {
    auto* g = static_cast<TInterestGroup*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(g->LogicalID));
    lines.AddValue(SqlText(g->Description));
}

void TInterestGroupDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* g = static_cast<TInterestGroup*>(OwnerObject());
    g->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    g->Description = q.FieldByName(QStringLiteral("Description")).AsString();
}

void TInterestGroupDB::NextObject(TBASEQuery& q) { static_cast<TmgrInterestGroup*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TInterestGroupDB::GetAuditDeleteSQL(TSQLStrings& lines) { codeDeleted(*this, lines); }

TmgrInterestGroup::TmgrInterestGroup() {
    DB = std::make_unique<TInterestGroupDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = InterestGroupRef;
    LoadFromReferenceFlag = InterestGroupRef != nullptr;
}

void TmgrInterestGroup::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* g = dynamic_cast<const TInterestGroup*>(object))
        Add()->Assign(g);
}

TInterestGroup* TmgrInterestGroup::ObjectByCode(const QString& code) {
    return firstWhere<TInterestGroup>(*this, [&](const TInterestGroup& g) { return g.Code == code; });
}

// ---- member types ---------------------------------------------------------------

TMemberType::TMemberType() {
    DB = std::make_unique<TMemberTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = MemberTypeRef;
    LoadFromReferenceFlag = MemberTypeRef != nullptr;
    SubjectState = sbUncreated;
}

TMemberType::~TMemberType() = default;

void TMemberType::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    if (auto* s = dynamic_cast<const TMemberType*>(source)) {
        LogicalID = s->LogicalID;
        Code = s->Code;
        Description = s->Description;
    }
}

void TMemberType::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    Code.clear();
    Description.clear();
}

bool TMemberType::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* t = dynamic_cast<const TMemberType*>(other);
    return t && t->LogicalID == LogicalID;
}

void TMemberType::CreateSubjects() {
    LoyaltyConditions = std::make_unique<TmgrMemberTypeLoyaltyCondition>();
    LoyaltyConditions->Owner = this;
    TBASEObject::CreateSubjects();
}

void TMemberType::DestroySubjects() {
    LoyaltyConditions.reset();
    TBASEObject::DestroySubjects();
}

void TMemberType::LoadSubjects() {
    LoyaltyConditions->Clear();
    LoyaltyConditions->LoadFromDB();
    TBASEObject::LoadSubjects();
}

void TMemberType::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TMemberType*>(source);
    if (s && s->LoyaltyConditions)
        LoyaltyConditions->Assign(s->LoyaltyConditions.get());
    TBASEObject::AssignSubjects(source);
}

void TMemberType::SaveSubjects() { LoyaltyConditions->SaveWithOwner(this); }

void TMemberType::SetSubjectsNew() {
    LoyaltyConditions->SetAllNew();
    TBASEObject::SetSubjectsNew();
}

void TMemberType::SetSubjectsRemoved() { LoyaltyConditions->SetAllRemoved(); }

void TMemberType::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

void TMemberTypeDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    lines.Add(QStringLiteral("LogicalID"));
    lines.Add(QStringLiteral("Description"));
}

void TMemberTypeDB::SetObjectStrings(TSQLStrings& lines) {
    auto* t = static_cast<TMemberType*>(OwnerObject());
    lines.Clear();
    lines.AddValue(SqlInt(t->LogicalID));
    lines.AddValue(SqlText(t->Description));
}

void TMemberTypeDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* t = static_cast<TMemberType*>(OwnerObject());
    t->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    t->Description = q.FieldByName(QStringLiteral("Description")).AsString();
}

void TMemberTypeDB::NextObject(TBASEQuery& q) { static_cast<TmgrMemberType*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TMemberTypeDB::GetAuditDeleteSQL(TSQLStrings& lines) { codeDeleted(*this, lines); }

void TMemberTypeDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TMemberType*>(OwnerObject());
    if (t && t->MatchByKey && t->ID == 0 && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

TmgrMemberType::TmgrMemberType() {
    DB = std::make_unique<TMemberTypeDB>(this);
    GUI = std::make_unique<TBASEObjectGUI>(this);
    GUI->ShowRemovedAsInactive = true;
    ReferenceManager = MemberTypeRef;
    LoadFromReferenceFlag = MemberTypeRef != nullptr;
}

void TmgrMemberType::LoadFromReferenceObject(const TBASEObject* object) {
    if (auto* t = dynamic_cast<const TMemberType*>(object))
        Add()->Assign(t);
}

TMemberType* TmgrMemberType::ObjectByCode(const QString& code) {
    return firstWhere<TMemberType>(*this, [&](const TMemberType& t) { return t.Code == code; });
}

// ---- members --------------------------------------------------------------------

TMember::TMember() {
    DB = std::make_unique<TMemberDB>(this);
    GUI = std::make_unique<TMemberGUI>(this);
    ReferenceManager = MemberRef;
    LoadFromReferenceFlag = MemberRef != nullptr;
    SubjectState = sbUncreated;
}

TMember::~TMember() = default;

void TMember::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    auto* s = dynamic_cast<const TMember*>(source);
    if (!s)
        return;
    LogicalID = s->LogicalID;
    NameSalutation = s->NameSalutation;
    NameFirst = s->NameFirst;
    NameInitials = s->NameInitials;
    NameLast = s->NameLast;
    Gender = s->Gender;
    DateBirth = s->DateBirth;
    DateJoin = s->DateJoin;
    MemberType.Assign(&s->MemberType);
    PriceLevel.Assign(&s->PriceLevel);
    UseAccount = s->UseAccount;
    CreditLimit = s->CreditLimit;
    HomePhone = s->HomePhone;
    HomeAddress = s->HomeAddress;
    MailAddress = s->MailAddress;
    MailList = s->MailList;
    Email = s->Email;
    WorkCompany = s->WorkCompany;
    WorkTitle = s->WorkTitle;
    WorkPhone = s->WorkPhone;
    WorkMobile = s->WorkMobile;
    WorkFax = s->WorkFax;
    Notes = s->Notes;
    Code = s->Code;
    NotAPerson = s->NotAPerson;
    PointsObtained = s->PointsObtained;
    Password = s->Password;
}

void TMember::Clear() {
    TBASEObject::Clear();
    LogicalID = 0;
    NameSalutation.clear();
    NameFirst.clear();
    NameInitials.clear();
    NameLast.clear();
    Gender.clear();
    DateBirth = DateJoin = 0;
    MemberType.Clear();
    PriceLevel.Clear();
    UseAccount = false;
    CreditLimit = 0;
    HomePhone.clear();
    HomeAddress.clear();
    MailAddress.clear();
    MailList = false;
    Email.clear();
    WorkCompany.clear();
    WorkTitle.clear();
    WorkPhone.clear();
    WorkMobile.clear();
    WorkFax.clear();
    Notes.clear();
    Code.clear();
    NotAPerson = false;
    PointsObtained = 0;
    Password.clear();
}

QString TMember::DisplayString() const {
    if (GUI && GUI->IsDisplayStringFull())
        return NameFirst + QLatin1Char(' ') + NameInitials + QLatin1Char(' ') + NameLast;
    return NameLast;
}

bool TMember::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* m = dynamic_cast<const TMember*>(other);
    return m && m->LogicalID == LogicalID;
}

void TMember::Load() {
    TBASEObject::Load();
    ResolveOwned();
}

void TMember::ResolveOwned() {
    if (MemberType.ID != 0 && !MemberType.DB->IsLoaded())
        MemberType.Load();
    if (PriceLevel.ID != 0 && !PriceLevel.DB->IsLoaded())
        PriceLevel.Load();
}

void TMemberDB::ObjectsLoaded() { ResolveOwnedOf<TMember>(OwnerManager()); }

void TMember::CreateSubjects() {
    InterestGroups = std::make_unique<TmgrMemberInterestGroup>();
    InterestGroups->Owner = this;
    TBASEObject::CreateSubjects();
}

void TMember::DestroySubjects() {
    InterestGroups.reset();
    TBASEObject::DestroySubjects();
}

void TMember::LoadSubjects() {
    InterestGroups->Clear();
    InterestGroups->LoadFromDB();
    TBASEObject::LoadSubjects();
}

void TMember::AssignSubjects(const TBASEObject* source) {
    auto* s = dynamic_cast<const TMember*>(source);
    if (s && s->InterestGroups)
        InterestGroups->Assign(s->InterestGroups.get());
    TBASEObject::AssignSubjects(source);
}

void TMember::SaveSubjects() { InterestGroups->SaveWithOwner(this); }

void TMember::SetSubjectsNew() {
    InterestGroups->SetNew();
    TBASEObject::SetSubjectsNew();
}

void TMember::SetSubjectsRemoved() { InterestGroups->SetAllRemoved(); }

QString TMember::NameFull() const {
    QString out;
    if (!NameFirst.isEmpty())
        out += NameFirst + QLatin1Char(' ');
    if (!NameInitials.isEmpty())
        out += NameInitials + QLatin1Char(' ');
    return out + NameLast;
}

void TMember::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

bool TMember::LogicalIDExistsInIDList(const QString& list) const { return NumberInList(LogicalID, list); }

void TMemberDB::SetFieldStrings(TSQLStrings& lines) {
    lines.Clear();
    for (const char* c : {"LogicalID", "NameSalutation", "NameFirst", "NameInitials", "NameLast", "Gender", "DateBirth",
                          "DateJoin", "MemberTypeID", "PriceLevelID", "UseAccount", "CreditLimit", "HomePhone",
                          "HomeAddress", "MailAddress", "MailList", "Email", "WorkCompany", "WorkTitle", "WorkPhone",
                          "WorkMobile", "WorkFax", "Notes", "Code", "NotAPerson", "PointsObtained", "Password"})
        lines.Add(QLatin1String(c));
}

void TMemberDB::SetObjectStrings(TSQLStrings& lines) {
    auto* m = static_cast<TMember*>(OwnerObject());
    const QString mark = framework::kLineMark;
    lines.Clear();
    lines.AddValue(SqlInt(m->LogicalID));
    lines.AddValue(SqlText(m->NameSalutation));
    lines.AddValue(SqlText(m->NameFirst));
    lines.AddValue(SqlText(m->NameInitials));
    lines.AddValue(SqlText(m->NameLast));
    lines.AddValue(SqlText(m->Gender));
    lines.AddValue(SqlDate(m->DateBirth));
    lines.AddValue(SqlDate(m->DateJoin));
    lines.AddValue(SqlInt(m->MemberType.ID));
    lines.AddValue(SqlInt(m->PriceLevel.ID));
    lines.AddValue(SqlBool(m->UseAccount));
    lines.AddValue(SqlAmount(m->CreditLimit));
    lines.AddValue(SqlText(m->HomePhone));
    lines.AddValue(SqlText(m->HomeAddress.join(mark)));
    lines.AddValue(SqlText(m->MailAddress.join(mark)));
    lines.AddValue(SqlBool(m->MailList));
    lines.AddValue(SqlText(m->Email));
    lines.AddValue(SqlText(m->WorkCompany));
    lines.AddValue(SqlText(m->WorkTitle));
    lines.AddValue(SqlText(m->WorkPhone));
    lines.AddValue(SqlText(m->WorkMobile));
    lines.AddValue(SqlText(m->WorkFax));
    lines.AddValue(SqlText(m->Notes.join(mark)));
    lines.AddValue(SqlText(m->Code));
    lines.AddValue(SqlBool(m->NotAPerson));
    lines.AddValue(SqlAmount(m->PointsObtained));
    lines.AddValue(SqlText(m->Password));
}

void TMemberDB::LoadObject(TBASEQuery& q) {
    TBASEObjectDB::LoadObject(q);
    auto* m = static_cast<TMember*>(OwnerObject());
    auto text = [&](const char* c) { return FieldByLatin1Name(q, c).AsString(); };
    m->LogicalID = q.FieldByName(QStringLiteral("LogicalID")).AsInteger();
    m->NameSalutation = text("NameSalutation");
    m->NameFirst = text("NameFirst");
    m->NameInitials = text("NameInitials");
    m->NameLast = text("NameLast");
    m->Gender = text("Gender");
    m->DateBirth = q.FieldByName(QStringLiteral("DateBirth")).AsDateTime();
    m->DateJoin = q.FieldByName(QStringLiteral("DateJoin")).AsDateTime();
    m->MemberType.Clear();
    m->MemberType.ID = q.FieldByName(QStringLiteral("MemberTypeID")).AsInteger();
    m->PriceLevel.Clear();
    m->PriceLevel.ID = q.FieldByName(QStringLiteral("PriceLevelID")).AsInteger();
    m->UseAccount = q.FieldByName(QStringLiteral("UseAccount")).AsBoolean();
    m->CreditLimit = q.FieldByName(QStringLiteral("CreditLimit")).AsFloat();
    m->HomePhone = text("HomePhone");
    m->HomeAddress = splitLines(text("HomeAddress"));
    m->MailAddress = splitLines(text("MailAddress"));
    m->MailList = q.FieldByName(QStringLiteral("MailList")).AsBoolean();
    m->Email = text("Email");
    m->WorkCompany = text("WorkCompany");
    m->WorkTitle = text("WorkTitle");
    m->WorkPhone = text("WorkPhone");
    m->WorkMobile = text("WorkMobile");
    m->WorkFax = text("WorkFax");
    m->Notes = splitLines(text("Notes"));
    m->Code = text("Code");
    m->NotAPerson = q.FieldByName(QStringLiteral("NotAPerson")).AsBoolean();
    m->PointsObtained = q.FieldByName(QStringLiteral("PointsObtained")).AsFloat();
    m->Password = text("Password");
}

void TMemberDB::NextObject(TBASEQuery& q) { static_cast<TmgrMember*>(OwnerManager())->Add()->DB->LoadObject(q); }

void TMemberDB::GetAuditDeleteSQL(TSQLStrings& lines) { codeDeleted(*this, lines); }

void TMemberDB::GetWhereSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TMember*>(OwnerObject());
    if (m && m->MatchByKey && m->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(m->LogicalID)});
    else
        TFieldListObjectDB::GetWhereSQL(lines);
}

void TMemberDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    if (auto* m = dynamic_cast<TmgrMember*>(OwnerManager()))
        AddNumberListCondition(*this, lines, QStringLiteral("LogicalID"), m->Filter.LogicalIDList);
}

void TMemberGUI::CopyToListItem(QList<QStandardItem*>& row) {
    if (auto* m = dynamic_cast<TMember*>(Owner); m && !row.isEmpty())
        row.first()->setText(m->NameLast);
}

TmgrMember::TmgrMember() {
    DB = std::make_unique<TMemberDB>(this);
    GUI = std::make_unique<TMemberGUI>(this);
    ReferenceManager = MemberRef;
    LoadFromReferenceFlag = MemberRef != nullptr;
    ReferenceName = QStringLiteral("MEMBER");
}

void TmgrMember::LoadFromReferenceObject(const TBASEObject* object) {
    auto* m = dynamic_cast<const TMember*>(object);
    if (m && (Filter.LogicalIDList.isEmpty() || m->LogicalIDExistsInIDList(Filter.LogicalIDList)))
        Add()->Assign(m);
}

TMember* TmgrMember::ObjectByLogicalID(qint32 logicalID) {
    return firstWhere<TMember>(*this, [&](const TMember& m) { return m.LogicalID == logicalID; });
}

bool MemberNameExists(qint32 id, const QString& name) {
    TMember probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("FullName"), SqlText(name), id);
}
bool MemberLogicalIDExists(qint32 id, qint32 logicalID) {
    TMember probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}
bool MemberTypeNameExists(qint32 id, const QString& description) {
    TMemberType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}
bool MemberTypeLogicalIDExists(qint32 id, qint32 logicalID) {
    TMemberType probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}
bool InterestGroupNameExists(qint32 id, const QString& description) {
    TInterestGroup probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Description"), SqlText(description), id);
}
bool InterestGroupLogicalIDExists(qint32 id, qint32 logicalID) {
    TInterestGroup probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("LogicalID"), SqlInt(logicalID), id);
}

void InstallMemberKinds() {
    using K = TColumnKind;
    std::vector<framework::db::TColumnDecl> member;
    for (const char* c : {"LogicalID", "MemberTypeID", "PriceLevelID"})
        member.push_back({QLatin1String(c), K::Integer});
    for (const char* c : {"NameSalutation", "NameFirst", "NameInitials", "NameLast", "Gender", "HomePhone", "Email",
                          "WorkCompany", "WorkTitle", "WorkPhone", "WorkMobile", "WorkFax", "Code", "Password"})
        member.push_back({QLatin1String(c), K::Text, 50});
    for (const char* c : {"HomeAddress", "MailAddress", "Notes"})
        member.push_back({QLatin1String(c), K::Text, 0});
    for (const char* c : {"DateBirth", "DateJoin"})
        member.push_back({QLatin1String(c), K::DateTime});
    for (const char* c : {"UseAccount", "MailList", "NotAPerson"})
        member.push_back({QLatin1String(c), K::Flag});
    for (const char* c : {"CreditLimit", "PointsObtained"})
        member.push_back({QLatin1String(c), K::Float});
    member.push_back({QStringLiteral("FullName"), K::Text, 100});
    DeclareMergedTable({kMemberTable, member, {}, {{QStringLiteral("LogicalID")}}});
    for (const QString& t : {kMemberTypeTable, kInterestGroupTable})
        DeclareMergedTable({t,
                            {{QStringLiteral("LogicalID"), K::Integer},
                             {QStringLiteral("Description"), K::Text, 50},
                             {QStringLiteral("Code"), K::Text, 50}},
                            {}});
    for (auto spec : {MemberTypeLoyaltyConditionSpec, MemberInterestGroupSpec}) {
        const TLinkSpec& s = spec();
        DeclareMergedTable({s.table,
                            {{s.ownerColumn, K::Integer}, {s.linkedColumn, K::Integer}, {QStringLiteral("Code"), K::Text, 50}},
                            {},
                            {{s.ownerColumn}}});
    }
    if (!InterestGroupRef) {
        InterestGroupRef = new TmgrInterestGroup();
        InterestGroupRef->SetAsReference();
    }
    if (!MemberTypeRef) {
        MemberTypeRef = new TmgrMemberType();
        MemberTypeRef->SetAsReference();
    }
    if (!MemberRef) {
        MemberRef = new TmgrMember();
        MemberRef->SetAsReference();
    }
}

void RemoveMemberKinds() {
    delete MemberRef;
    MemberRef = nullptr;
    delete MemberTypeRef;
    MemberTypeRef = nullptr;
    delete InterestGroupRef;
    InterestGroupRef = nullptr;
}

} // namespace objects::venue
