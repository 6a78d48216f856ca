#pragma once
// Members (tblMember), member types (tblMemberType) with their loyalty
// conditions (tblMemberTypeLoyaltyCondition), interest groups
// (tblInterestGroup) and a member's interest groups (tblMemberInterestGroup).
//
// tblMember belongs to the back-office database that other programs share:
// the member's password stays in the stored form, the text as entered; it
// never reaches a log, a shown statement or a list text. The FullName
// column (searched by MemberNameExists) is the other programs' to fill.
//
// A member's interest-group links and a member type's loyalty-condition
// links are subject lists: stored rows arrive selected; saving a switched-off
// stored link deletes its row and a switched-off new one writes nothing.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/loyalty.h"
#include "objects/venue/ownedlink.h"
#include "objects/venue/pricelevel.h"

namespace objects::venue {

inline const QString kMemberTable = QStringLiteral("tblMember");
inline const QString kMemberTypeTable = QStringLiteral("tblMemberType");
inline const QString kInterestGroupTable = QStringLiteral("tblInterestGroup");

class TInterestGroup;

class TInterestGroupDB : public framework::bo::TKindDB<TInterestGroup> {
public:
    using TKindDB::TKindDB;
};

class TInterestGroup : public framework::bo::TKindObject<TInterestGroup, TInterestGroupDB> {
public:
    static const framework::bo::TKindDecl<TInterestGroup>& Kind();
    TInterestGroup();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    QString DisplayString() const override { return Description; }
    // Equal codes (case-sensitive).
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);

protected:
    void AssignRest(const TInterestGroup& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TmgrInterestGroup : public framework::bo::TKindManager<TInterestGroup, TInterestGroupDB> {
public:
    TmgrInterestGroup();
    TInterestGroup* ObjectByCode(const QString& code);
};

class TMemberType;
class TMember;

const TLinkSpec& MemberTypeLoyaltyConditionSpec();
const TLinkSpec& MemberInterestGroupSpec();

// A stored row is a kept link (no flag: a link is dropped by removing it).
class TMemberTypeLoyaltyCondition
    : public TOwnedLink<TMemberType, TLoyaltyCondition, MemberTypeLoyaltyConditionSpec> {
public:
    TMemberType*& MemberType = Owner;
    TLoyaltyCondition& LoyaltyCondition = Linked;
};

class TmgrMemberTypeLoyaltyCondition : public TLinkManager<TMemberTypeLoyaltyCondition, TMemberType> {
public:
    TMemberTypeLoyaltyCondition* ObjectByLoyaltyCondition(const TLoyaltyCondition& condition) {
        Load();
        return ObjectByLinkedID(condition.ID);
    }
};

// Flag is Selected.
class TMemberInterestGroup : public TOwnedLink<TMember, TInterestGroup, MemberInterestGroupSpec> {
public:
    TMember*& Member = Owner;
    TInterestGroup& InterestGroup = Linked;
    bool& Selected = Flag;
};

class TmgrMemberInterestGroup : public TLinkManager<TMemberInterestGroup, TMember> {
public:
    TMemberInterestGroup* ObjectByInterestGroup(const TInterestGroup& group) const { return ObjectByLinkedID(group.ID); }
};

class TMemberTypeDB : public framework::bo::TKindDB<TMemberType> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
};

class TMemberType : public framework::bo::TKindObject<TMemberType, TMemberTypeDB> {
public:
    static const framework::bo::TKindDecl<TMemberType>& Kind();
    TMemberType();
    ~TMemberType() override;
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    std::unique_ptr<TmgrMemberTypeLoyaltyCondition> LoyaltyConditions;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);

protected:
    void AssignRest(const TMemberType& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TmgrMemberType : public framework::bo::TKindManager<TMemberType, TMemberTypeDB> {
public:
    TmgrMemberType();
    TMemberType* ObjectByCode(const QString& code);
};

class TMemberDB : public framework::bo::TKindDB<TMember> {
public:
    using TKindDB::TKindDB;
    void ObjectsLoaded() override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TMember : public framework::bo::TKindObject<TMember, TMemberDB> {
public:
    static const framework::bo::TKindDecl<TMember>& Kind();
    TMember();
    ~TMember() override;
    qint32 LogicalID = 0;
    QString NameSalutation;
    QString NameFirst;
    QString NameInitials;
    QString NameLast;
    QString Gender;
    double DateBirth = 0;
    double DateJoin = 0;
    TMemberType MemberType;
    TPriceLevel PriceLevel;
    bool UseAccount = false;
    double CreditLimit = 0;
    QString HomePhone;
    QStringList HomeAddress;
    QStringList MailAddress;
    bool MailList = false;
    QString Email;
    QString WorkCompany;
    QString WorkTitle;
    QString WorkPhone;
    QString WorkMobile;
    QString WorkFax;
    QStringList Notes;
    QString Code;
    bool NotAPerson = false;
    double PointsObtained = 0;
    QString Password;
    std::unique_ptr<TmgrMemberInterestGroup> InterestGroups;

    // Full mode: first, blank, initials, blank, last; otherwise the last name.
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void Load() override;
    // The member type and price level the row named.
    void ResolveOwned();
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    // First and initials each followed by a blank when given, then last.
    QString NameFull() const;
    // Last, one blank, first.
    QString TillName() const { return NameLast + QLatin1Char(' ') + NameFirst; }
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
};

class TMemberGUI : public framework::bo::TBASEObjectGUI {
public:
    explicit TMemberGUI(framework::bo::TABSTRACTObject* owner) : framework::bo::TBASEObjectGUI(owner) {
        ShowRemovedAsInactive = true;
        DisplayMode = framework::bo::dsShort;
    }
    // The last name only: no password or card detail in a list.
    void CopyToListItem(QList<QStandardItem*>& row) override;
};

class TfltMember : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrMember : public framework::bo::TKindManager<TMember, TMemberDB> {
public:
    TmgrMember();
    TfltMember Filter;
    TMember* ObjectByLogicalID(qint32 logicalID);

protected:
    bool Matches(const TMember& m) const override;
};

extern TmgrMember* MemberRef;
extern TmgrMemberType* MemberTypeRef;
extern TmgrInterestGroup* InterestGroupRef;

bool MemberNameExists(qint32 id, const QString& name);
bool MemberLogicalIDExists(qint32 id, qint32 logicalID);
bool MemberTypeNameExists(qint32 id, const QString& description);
bool MemberTypeLogicalIDExists(qint32 id, qint32 logicalID);
bool InterestGroupNameExists(qint32 id, const QString& description);
bool InterestGroupLogicalIDExists(qint32 id, qint32 logicalID);

void InstallMemberKinds();
void RemoveMemberKinds();

} // namespace objects::venue
