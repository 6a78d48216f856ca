#pragma once
// Clerk types (tblClerkType): the role a clerk holds, with its allowance,
// credit limit, department and three selection lists: the back-office
// access areas (tblClerkTypeAccessArea), the till access levels
// (tblClerkTypeAccessLevel) and the tag types its clerks may hand out
// (tblClerkTypeTagType). Access areas (tblAccessArea) are numbered by ID,
// access levels (tblAccessLevel) by LogicalID.
//
// The masks the tills and the interchange records receive add, for each
// link, bit (number - 1): levels by LogicalID, areas by ID, selected or
// not. A number outside 1-32 has no bit: it is left out and logged.
//
// Threads: as bobject.h; the references are shared under the framework's
// locking.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/ownedlink.h"
#include "objects/venue/tagtype.h"

namespace objects::venue {

inline const QString kClerkTypeTable = QStringLiteral("tblClerkType");
inline const QString kAccessAreaTable = QStringLiteral("tblAccessArea");
inline const QString kAccessLevelTable = QStringLiteral("tblAccessLevel");

class TAccessArea;
class TAccessLevel;

class TAccessAreaDB : public framework::bo::TKindDB<TAccessArea> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TAccessArea : public framework::bo::TKindObject<TAccessArea, TAccessAreaDB> {
public:
    static const framework::bo::TKindDecl<TAccessArea>& Kind();
    TAccessArea();
    QString Code; // in memory only
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

protected:
    void AssignRest(const TAccessArea& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TfltAccessArea : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrAccessArea : public framework::bo::TKindManager<TAccessArea, TAccessAreaDB> {
public:
    TmgrAccessArea();
    TfltAccessArea Filter;
    TAccessArea* ObjectByCode(const QString& code);

protected:
    bool Matches(const TAccessArea& a) const override;
};

class TAccessLevelDB : public framework::bo::TKindDB<TAccessLevel> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TAccessLevel : public framework::bo::TKindObject<TAccessLevel, TAccessLevelDB> {
public:
    static const framework::bo::TKindDecl<TAccessLevel>& Kind();
    TAccessLevel();
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

protected:
    void AssignRest(const TAccessLevel& source) override { Code = source.Code; }
    void ClearRest() override { Code.clear(); }
};

class TfltAccessLevel : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrAccessLevel : public framework::bo::TKindManager<TAccessLevel, TAccessLevelDB> {
public:
    TmgrAccessLevel();
    TfltAccessLevel Filter;
    TAccessLevel* ObjectByCode(const QString& code);

protected:
    bool Matches(const TAccessLevel& a) const override;
};

class TClerkType;

const TLinkSpec& ClerkTypeAccessAreaSpec();
const TLinkSpec& ClerkTypeAccessLevelSpec();
const TLinkSpec& ClerkTypeTagTypeSpec();

// Flag is Selected.
class TClerkTypeAccessArea : public TOwnedLink<TClerkType, TAccessArea, ClerkTypeAccessAreaSpec> {
public:
    TClerkType*& ClerkType = Owner;
    TAccessArea& AccessArea = Linked;
    bool& Selected = Flag;
};
class TClerkTypeAccessLevel : public TOwnedLink<TClerkType, TAccessLevel, ClerkTypeAccessLevelSpec> {
public:
    TClerkType*& ClerkType = Owner;
    TAccessLevel& AccessLevel = Linked;
    bool& Selected = Flag;
};
class TClerkTypeTagType : public TOwnedLink<TClerkType, TTagType, ClerkTypeTagTypeSpec> {
public:
    TClerkType*& ClerkType = Owner;
    TTagType& TagType = Linked;
    bool& Selected = Flag;
};

class TmgrClerkTypeAccessArea : public TLinkManager<TClerkTypeAccessArea, TClerkType> {
public:
    TClerkTypeAccessArea* ObjectByAccessArea(const TAccessArea& area) const { return ObjectByLinkedID(area.ID); }
    TClerkTypeAccessArea* ObjectByAccessAreaID(qint32 id) const { return ObjectByLinkedID(id); }
    // The selected links' area IDs, ", " between them.
    QString ListAsString() const;
};
class TmgrClerkTypeAccessLevel : public TLinkManager<TClerkTypeAccessLevel, TClerkType> {
public:
    TClerkTypeAccessLevel* ObjectByAccessLevel(const TAccessLevel& level) const { return ObjectByLinkedID(level.ID); }
    // The selected links' level numbers, ", " between them.
    QString ListAsString() const;
};
class TmgrClerkTypeTagType : public TLinkManager<TClerkTypeTagType, TClerkType> {
public:
    TClerkTypeTagType* ObjectByTagType(const TTagType& type) const { return ObjectByLinkedID(type.ID); }
    TClerkTypeTagType* ObjectByTagTypeID(qint32 id) const { return ObjectByLinkedID(id); }
    // The selected links' tag type IDs, ", " between them.
    QString ListAsString() const;
};

class TClerkTypeDB : public framework::bo::TKindDB<TClerkType> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TClerkType : public framework::bo::TKindObject<TClerkType, TClerkTypeDB> {
public:
    static const framework::bo::TKindDecl<TClerkType>& Kind();
    TClerkType();
    ~TClerkType() override;
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    double Allowance = 0;
    double CreditLimit = 0;
    // 0: no department.
    TIDStub Department;
    std::unique_ptr<TmgrClerkTypeAccessLevel> AccessLevels;
    std::unique_ptr<TmgrClerkTypeAccessArea> AccessAreas;
    std::unique_ptr<TmgrClerkTypeTagType> TagTypes;

    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    TIDStub& GetDepartment() { return Department; }
    QString GetLogicalIDAsString() const { return QString::number(LogicalID); }
    void SetLogicalIDAsString(const QString& text);
    bool LogicalIDExistsInIDList(const QString& list) const;
    QString AccessAreasAsString();
    QString AccessLevelsAsString();
    qint32 AccessAreasAsInteger();
    qint32 AccessLevelsAsInteger();

protected:
    void AssignRest(const TClerkType& source) override { Code = source.Code; }
    void ClearRest() override;
};

class TfltClerkType : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrClerkType : public framework::bo::TKindManager<TClerkType, TClerkTypeDB> {
public:
    TmgrClerkType();
    TfltClerkType Filter;
    TClerkType* ObjectByCode(const QString& code);
    TClerkType* ObjectByLogicalID(qint32 logicalID);

protected:
    bool Matches(const TClerkType& t) const override;
};

extern TmgrClerkType* ClerkTypeRef;
extern TmgrAccessArea* AccessAreaRef;
extern TmgrAccessLevel* AccessLevelRef;

// The bit mask of link numbers: bit n - 1 for each number n of 1-32; other
// numbers are logged and add nothing.
qint32 LinkNumbersAsMask(const QList<qint32>& numbers, const QString& what);

bool ClerkTypeNameExists(qint32 id, const QString& description);
bool ClerkTypeLogicalIDExists(qint32 id, qint32 logicalID);
bool AccessAreaNameExists(qint32 id, const QString& description);
bool AccessLevelNameExists(qint32 id, const QString& description);
bool AccessLevelLogicalIDExists(qint32 id, qint32 logicalID);

void InstallClerkTypeKinds();
void RemoveClerkTypeKinds();

} // namespace objects::venue
