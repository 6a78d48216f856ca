#pragma once
// Location types (tblLocationType) with their member locations
// (tblLocationLocationType seen from the type), and the five link lists of
// a location: stock categories (tblLocationCategory), clerk types
// (tblLocationClerkType), tills (tblLocationTill), location types
// (tblLocationLocationType) and keypads (tblLocationKeypad). The five are
// registered location link kinds, so a location creates, loads, saves and
// copies them (a copy gets new rows).
//
// Logical-ID lists ("3,5") compare by integer value ("03" is 3); parts that
// are not numbers are skipped.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/clerktype.h"
#include "objects/venue/keypad.h"
#include "objects/venue/location.h"
#include "objects/venue/ownedlink.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/till.h"

namespace objects::venue {

inline const QString kLocationTypeTable = QStringLiteral("tblLocationType");

class TLocationType;

const TLinkSpec& LocationTypeLocationSpec();
const TLinkSpec& LocationCategorySpec();
const TLinkSpec& LocationClerkTypeSpec();
const TLinkSpec& LocationTillSpec();
const TLinkSpec& LocationLocationTypeSpec();
const TLinkSpec& LocationKeypadSpec();

// A member location of a type (Flag is DefaultAdded).
class TLocationTypeLocation : public TOwnedLink<TLocationType, TLocation, LocationTypeLocationSpec> {
public:
    TLocationType*& LocationType = Owner;
    TLocation& Location = Linked;
    bool& DefaultAdded = Flag;
};

class TmgrLocationTypeLocation : public TLinkManager<TLocationTypeLocation, TLocationType> {
public:
    TLocationTypeLocation* ObjectByLocation(const TLocation& location) const { return ObjectByLinkedID(location.ID); }
    TLocationTypeLocation* ObjectByCode(const QString&) { return nullptr; }
    QString GetLocationLogicalIDList() const;
};

class TLocationTypeDB : public framework::bo::TKindDB<TLocationType> {
public:
    using TKindDB::TKindDB;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TLocationType : public framework::bo::TKindObject<TLocationType, TLocationTypeDB> {
public:
    static const framework::bo::TKindDecl<TLocationType>& Kind();
    TLocationType();
    ~TLocationType() override;
    qint32 LogicalID = 0;
    QString Description;
    // By ID (the stock family and the transfer location load when asked).
    TIDStub StockFamily;
    TLocationStub TransferFromLocation;
    QString ItemDescriptions;
    std::unique_ptr<TmgrLocationTypeLocation> Locations;

    void Save() override;
    QString DisplayString() const override;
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
    bool LogicalIDExistsInIDList(const QString& list) const;
    // Counting from 1; null outside the list.
    TLocationTypeLocation* LocationItem(int n);
    // Up to count member names joined by " , ", " ..." when more follow;
    // in corporate mode templates (below 1000) marked " (template)".
    QString LocationNames(int count);
    bool GenerateLogicalID(bool above1000, bool upTo255);

protected:
    void ClearRest() override {
        if (Locations)
            Locations->Clear();
    }
};

class TfltLocationType : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    QString Description;
    QString LogicalIDNotInList;
    qint32 StockFamilyID = 0;
    // Types linked to this location; 0 for no condition.
    qint32 LocationID = 0;
    void Clear() {
        LogicalIDList.clear();
        Description.clear();
        LogicalIDNotInList.clear();
        StockFamilyID = LocationID = 0;
    }
};

class TmgrLocationType : public framework::bo::TKindManager<TLocationType, TLocationTypeDB> {
public:
    TmgrLocationType();
    TfltLocationType Filter;
    TLocationType* ObjectByDescription(const QString& text);
    TLocationType* ObjectByLogicalID(qint32 logicalID);
    void StripEmptyTypes();

protected:
    // The filter as the select applies it.
    bool Matches(const TLocationType& type) const override;
};

extern TmgrLocationType* LocationTypeRef;

bool LocationTypeNameExists(qint32 id, const QString& name);
bool LocationTypeLogicalIDExists(qint32 id, qint32 logicalID);

// ---- the links of a location ------------------------------------------------

class TLocationCategory : public TOwnedLink<TLocation, TStockCategory, LocationCategorySpec> {
public:
    TLocation*& Location = Owner;
    TStockCategory& Category = Linked;
    bool& Selected = Flag;
};
class TLocationClerkType : public TOwnedLink<TLocation, TClerkType, LocationClerkTypeSpec> {
public:
    TLocation*& Location = Owner;
    TClerkType& ClerkType = Linked;
    bool& Selected = Flag;
};
class TLocationTill : public TOwnedLink<TLocation, TTill, LocationTillSpec> {
public:
    TLocation*& Location = Owner;
    TTill& Till = Linked;
    bool& Selected = Flag;
};
class TLocationLocationType : public TOwnedLink<TLocation, TLocationType, LocationLocationTypeSpec> {
public:
    TLocation*& Location = Owner;
    TLocationType& LocationType = Linked;
    bool& DefaultAdded = Flag;
};
class TLocationKeypad : public TOwnedLink<TLocation, TKeypad, LocationKeypadSpec> {
public:
    TLocation*& Location = Owner;
    TKeypad& Keypad = Linked;
};

// The logical-ID list operations of a location's link list.
template <class TLink>
class TLogicalIDLinks : public TLinkManager<TLink, TLocation> {
public:
    // The linked objects' numbers in list order, removed links too.
    QString GetLogicalIDList() const;
    // Marks removed the links whose number the text lacks and adds the
    // numbers it has (compared by value; non-numbers and 0 skipped).
    void SetLogicalIDList(const QString& list);
    // Adds a link to the object with that number unless one exists.
    void AddStubByLogicalID(qint32 logicalID);
};

class TmgrLocationCategory : public TLogicalIDLinks<TLocationCategory> {
public:
    TLocationCategory* ObjectByCategory(const TStockCategory& c) const { return ObjectByLinkedID(c.ID); }
    void AddCategoryStubByID(qint32 logicalID) { AddStubByLogicalID(logicalID); }
};
class TmgrLocationClerkType : public TLogicalIDLinks<TLocationClerkType> {
public:
    TLocationClerkType* ObjectByClerkType(const TClerkType& t) const { return ObjectByLinkedID(t.ID); }
    void AddClerkTypeStubByID(qint32 logicalID) { AddStubByLogicalID(logicalID); }
};
class TmgrLocationTill : public TLinkManager<TLocationTill, TLocation> {
public:
    TLocationTill* ObjectByTill(const TTill& t) const { return ObjectByLinkedID(t.ID); }
};
class TmgrLocationLocationType : public TLogicalIDLinks<TLocationLocationType> {
public:
    TLocationLocationType* ObjectByLocationType(const framework::bo::TBASEObject* o) const {
        return dynamic_cast<const TLocationType*>(o) ? ObjectByLinkedID(o->ID) : nullptr;
    }
    void AddLocationTypeStubByID(qint32 logicalID) { AddStubByLogicalID(logicalID); }
};
class TmgrLocationKeypad : public TLogicalIDLinks<TLocationKeypad> {
public:
    TLocationKeypad* ObjectByKeypad(const TKeypad& k) const { return ObjectByLinkedID(k.ID); }
    void AddKeypadStubByID(qint32 logicalID) { AddStubByLogicalID(logicalID); }
};

// The registered kind names.
inline const QString kLocationCategoryLinks = QStringLiteral("Categories");
inline const QString kLocationClerkTypeLinks = QStringLiteral("ClerkTypes");
inline const QString kLocationTillLinks = QStringLiteral("Tills");
inline const QString kLocationLocationTypeLinks = QStringLiteral("LocationTypes");
inline const QString kLocationKeypadLinks = QStringLiteral("Keypads");

void InstallLocationTypeKinds();
void RemoveLocationTypeKinds();

} // namespace objects::venue
