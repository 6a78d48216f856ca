#pragma once
// The price lists of a location, each a registered location link kind:
// the price levels enabled there (tblLocationPriceLevel), the periods that
// switch it to a price level on certain days and times
// (tblLocationPriceLevelPeriod), the member types it accepts
// (tblLocationMemberType) and the price level of each member type there
// (tblLocationMemberTypePriceLevel).
//
// Days of periods run 0 = Sunday to 6 = Saturday (PeriodDayOfWeek); a day
// outside 0-6 is refused: such a row never starts and a save of one writes
// nothing. "The current moment" is the platform clock's.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/db/schema.h"
#include "objects/venue/location.h"
#include "objects/venue/member.h"
#include "objects/venue/ownedlink.h"
#include "objects/venue/pricelevel.h"

namespace objects::venue {

// The day number of a moment in the period numbering: 0 = Sunday.
int PeriodDayOfWeek(double moment);

const TLinkSpec& LocationPriceLevelSpec();
const TLinkSpec& LocationPriceLevelPeriodSpec();
// The period table's columns, for the set-up step and the data-access rows.
const framework::db::TTableDecl& LocationPriceLevelPeriodTable();
const TLinkSpec& LocationMemberTypeSpec();
const TLinkSpec& LocationMemberTypePriceLevelSpec();

// Flag is Active.
class TLocationPriceLevel : public TOwnedLink<TLocation, TPriceLevel, LocationPriceLevelSpec> {
public:
    TLocation*& Location = Owner;
    TPriceLevel& PriceLevel = Linked;
    bool& Active = Flag;
};

class TmgrLocationPriceLevel : public TLinkManager<TLocationPriceLevel, TLocation> {
public:
    TLocationPriceLevel* ObjectByPriceLevel(const TPriceLevel& level) const { return ObjectByLinkedID(level.ID); }
    QString GetLogicalIDList() const;
    // Compared by value; non-numbers and 0 skipped.
    void SetLogicalIDList(const QString& list);
    void AddPriceLevelStubByID(qint32 id);
    // The price level ID behind a till's price-level number.
    qint32 IDByActiveIndex(int n) const;
    static int PriceLevelCompare(const framework::bo::TBASEObject* a, const framework::bo::TBASEObject* b);
    void SortByPriceLevel() { Sort(PriceLevelCompare); }
};

class TLocationPriceLevelPeriod : public TOwnedLink<TLocation, TPriceLevel, LocationPriceLevelPeriodSpec> {
public:
    TLocationPriceLevelPeriod();
    TLocation*& Location = Owner;
    TPriceLevel& PriceLevel = Linked;
    qint32 StartDayOfWeek = 0;
    qint32 EndDayOfWeek = 0;
    double StartTime = 0;
    double EndTime = 0;
    bool IsPermanent = false;
    bool IsActive = false;
    // As read from the row.
    qint32 LocationID = 0;
    qint32 RemoveMark = 0;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void Save() override;
    QString DisplayString() const override { return PriceLevel.Description; }
    // The price level is named by ID only.
    void ResolveOwned() override {}
    // The days from start to end, "5,6,0,1"; empty for a day outside 0-6.
    QString GetActiveDays() const;
    bool DaysValid() const { return StartDayOfWeek >= 0 && StartDayOfWeek <= 6 && EndDayOfWeek >= 0 && EndDayOfWeek <= 6; }
};

class TLocationPriceLevelPeriodDB : public TLinkDB {
public:
    using TLinkDB::TLinkDB;
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::db::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TfltLocationPriceLevelPeriod : public framework::bo::TObjectFilter {
public:
    bool DueToday = false;
    bool ActiveOnly = false;
    void Clear() { DueToday = ActiveOnly = false; }
};

class TmgrLocationPriceLevelPeriod : public TLinkManager<TLocationPriceLevelPeriod, TLocation> {
public:
    TmgrLocationPriceLevelPeriod();
    TfltLocationPriceLevelPeriod Filter;
    TLocationPriceLevelPeriod* ObjectByPriceLevel(const TPriceLevel& level) const { return ObjectByLinkedID(level.ID); }
    static bool StartValid(const TLocationPriceLevelPeriod& period, double moment);
    static bool EndValid(const TLocationPriceLevelPeriod& period, double moment);
    bool StartValid(const TLocationPriceLevelPeriod& period) const;
    bool EndValid(const TLocationPriceLevelPeriod& period) const;
    void SetValidCreatePeriods();
    void SetValidRemovePeriods();
};

// Flag is Active.
class TLocationMemberType : public TOwnedLink<TLocation, TMemberType, LocationMemberTypeSpec> {
public:
    TLocation*& Location = Owner;
    TMemberType& MemberType = Linked;
    bool& Active = Flag;
};

class TmgrLocationMemberType : public TLinkManager<TLocationMemberType, TLocation> {
public:
    TLocationMemberType* ObjectByMemberType(const TMemberType& type) const { return ObjectByLinkedID(type.ID); }
    QString GetLogicalIDList() const;
    void SetLogicalIDList(const QString& list);
    void AddMemberTypeStubByID(qint32 logicalID);
};

enum TPriceLevelType : uint8_t { ptPriceLevel, ptOpenDrawer, ptCurrentPriceLevel };

class TLocationMemberTypePriceLevel : public TOwnedLink<TLocation, TMemberType, LocationMemberTypePriceLevelSpec> {
public:
    TLocationMemberTypePriceLevel();
    TLocation*& Location = Owner;
    TMemberType& MemberType = Linked;
    bool& Active = Flag;
    TPriceLevelType PriceLevelType = ptPriceLevel;
    TPriceLevel PriceLevel;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    void ResolveOwned() override;
    QString GetPriceLevelTypeAsString() const;
    // Exactly "P", "D" or "C"; anything else leaves the type.
    void SetPriceLevelTypeAsString(const QString& code);
};

class TLocationMemberTypePriceLevelDB : public TLinkDB {
public:
    using TLinkDB::TLinkDB;
    void SetFieldStrings(framework::bo::TSQLStrings& lines) override;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void LoadObject(framework::db::TBASEQuery& query) override;
};

class TmgrLocationMemberTypePriceLevel : public TLinkManager<TLocationMemberTypePriceLevel, TLocation> {
public:
    TmgrLocationMemberTypePriceLevel() { UseDB<TLocationMemberTypePriceLevelDB>(); }
    TLocationMemberTypePriceLevel* ObjectByMemberType(const TMemberType& type) const { return ObjectByLinkedID(type.ID); }
    // "3:2,4:D,5:C".
    QString GetLogicalIDList() const;
    void SetLogicalIDList(const QString& list);
    void AddMemberTypePriceLevelStubByID(qint32 logicalID, TPriceLevelType type, qint32 priceLevelID);
};

inline const QString kLocationPriceLevelPeriodLinks = QStringLiteral("PriceLevelPeriods");
inline const QString kLocationMemberTypeLinks = QStringLiteral("MemberTypes");
inline const QString kLocationMemberTypePriceLevelLinks = QStringLiteral("MemberTypePriceLevels");

void InstallLocationPricingKinds();

} // namespace objects::venue
