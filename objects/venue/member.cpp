#include "objects/venue/member.h"

#include <QStandardItem>

#include "framework/common/commonconvert.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/venuequery.h"
#include "objects/venue/venuetables.h"
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::venue {

TmgrMember* MemberRef = nullptr;
TmgrMemberType* MemberTypeRef = nullptr;
TmgrInterestGroup* InterestGroupRef = nullptr;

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

const TKindDecl<TInterestGroup>& TInterestGroup::Kind() {
    using G = TInterestGroup;
    static const TKindDecl<G> k{kInterestGroupTable,
                                {Column<&G::LogicalID>("LogicalID"), Column<&G::Description>("Description")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 50}}},
                                {.deletedByCode = true}};
    return k;
}

TInterestGroup::TInterestGroup() : TKindObject(InterestGroupRef) { GUI->ShowRemovedAsInactive = true; }

bool TInterestGroup::ObjectMatch(const TBASEObject* other, const QString& key) const {
    if (key == QLatin1String("ID"))
        return TBASEObject::ObjectMatch(other, key);
    auto* g = dynamic_cast<const TInterestGroup*>(other);
    return g && g->Code == Code;
}

void TInterestGroup::SetLogicalIDAsString(const QString& text) { LogicalID = LogicalIDFromText(text); }

TmgrInterestGroup::TmgrInterestGroup() : TKindManager(InterestGroupRef) { GUI->ShowRemovedAsInactive = true; }

TInterestGroup* TmgrInterestGroup::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TInterestGroup& g) { return g.Code == code; });
}

// ---- member types ---------------------------------------------------------------

const TKindDecl<TMemberType>& TMemberType::Kind() {
    using T = TMemberType;
    static const TKindDecl<T> k{kMemberTypeTable,
                                {Column<&T::LogicalID>("LogicalID"), Column<&T::Description>("Description")},
                                {{}, {{QStringLiteral("Code"), TColumnKind::Text, 50}}},
                                {.deletedByCode = true}};
    return k;
}

TMemberType::TMemberType() : TKindObject(MemberTypeRef) {
    GUI->ShowRemovedAsInactive = true;
    SubjectState = sbUncreated;
}

TMemberType::~TMemberType() = default;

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

void TMemberTypeDB::GetWhereSQL(TSQLStrings& lines) {
    auto* t = dynamic_cast<TMemberType*>(OwnerObject());
    if (t && t->MatchByKey && t->ID == 0 && t->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(t->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
}

TmgrMemberType::TmgrMemberType() : TKindManager(MemberTypeRef) { GUI->ShowRemovedAsInactive = true; }

TMemberType* TmgrMemberType::ObjectByCode(const QString& code) {
    return LoadedFirstWhere([&](const TMemberType& t) { return t.Code == code; });
}

// ---- members --------------------------------------------------------------------

const TKindDecl<TMember>& TMember::Kind() {
    using M = TMember;
    constexpr auto date = TColumnKind::DateTime;
    static const TKindDecl<M> k{
        kMemberTable,
        {Column<&M::LogicalID>("LogicalID"), Column<&M::NameSalutation>("NameSalutation"),
         Column<&M::NameFirst>("NameFirst"), Column<&M::NameInitials>("NameInitials"), Column<&M::NameLast>("NameLast"),
         Column<&M::Gender>("Gender"), Column<&M::DateBirth>("DateBirth", 0, crPlain, date),
         Column<&M::DateJoin>("DateJoin", 0, crPlain, date), Reference<&M::MemberType>("MemberTypeID"),
         Reference<&M::PriceLevel>("PriceLevelID"), Column<&M::UseAccount>("UseAccount"),
         Column<&M::CreditLimit>("CreditLimit", 0, crHundredths), Column<&M::HomePhone>("HomePhone"),
         JoinedLines<&M::HomeAddress>("HomeAddress", kAnyWidth),
         JoinedLines<&M::MailAddress>("MailAddress", kAnyWidth),
         Column<&M::MailList>("MailList"), Column<&M::Email>("Email"), Column<&M::WorkCompany>("WorkCompany"),
         Column<&M::WorkTitle>("WorkTitle"), Column<&M::WorkPhone>("WorkPhone"), Column<&M::WorkMobile>("WorkMobile"),
         Column<&M::WorkFax>("WorkFax"), JoinedLines<&M::Notes>("Notes", kAnyWidth), Column<&M::Code>("Code"),
         Column<&M::NotAPerson>("NotAPerson"), Column<&M::PointsObtained>("PointsObtained", 0, crHundredths),
         Column<&M::Password>("Password", 50, crSecret)},
        {},
        {.deletedByCode = true}};
    return k;
}

TMember::TMember() : TKindObject(MemberRef) {
    GUI = std::make_unique<TMemberGUI>(this);
    SubjectState = sbUncreated;
}

TMember::~TMember() = default;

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

void TMemberDB::GetWhereSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TMember*>(OwnerObject());
    if (m && m->MatchByKey && m->LogicalID != 0)
        lines.Add(QStringLiteral("  (LogicalID = ?)"), {SqlInt(m->LogicalID)});
    else
        TKindDB::GetWhereSQL(lines);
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

TmgrMember::TmgrMember() : TKindManager(MemberRef) {
    GUI = std::make_unique<TMemberGUI>(this);
    ReferenceName = QStringLiteral("MEMBER");
}

bool TmgrMember::Matches(const TMember& m) const {
    return Filter.LogicalIDList.isEmpty() || m.LogicalIDExistsInIDList(Filter.LogicalIDList);
}

TMember* TmgrMember::ObjectByLogicalID(qint32 logicalID) {
    return LoadedFirstWhere([&](const TMember& m) { return m.LogicalID == logicalID; });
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
    // The member table keeps the order its columns are stored in, with the
    // full name the name check asks for.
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
    DeclareKindTable<TMemberType>();
    DeclareKindTable<TInterestGroup>();
    for (auto spec : {MemberTypeLoyaltyConditionSpec, MemberInterestGroupSpec}) {
        const TLinkSpec& s = spec();
        DeclareMergedTable({s.table,
                            {{s.ownerColumn, K::Integer}, {s.linkedColumn, K::Integer}, {QStringLiteral("Code"), K::Text, 50}},
                            {},
                            {{s.ownerColumn}}});
    }
    MakeReference<TmgrInterestGroup>(InterestGroupRef);
    MakeReference<TmgrMemberType>(MemberTypeRef);
    MakeReference<TmgrMember>(MemberRef);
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
