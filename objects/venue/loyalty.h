#pragma once
// Loyalty conditions (tblLoyaltyCondition): when, where and on what a
// member earns points, with three link lists: locations
// (tblLoyaltyConditionLocation), stock categories
// (tblLoyaltyConditionCategory) and media (tblLoyaltyConditionMedia).
//
// Days here run 0 = Monday to 6 = Sunday (LoyaltyDayOfWeek); a period of
// -1 means every day. A period outside -1..6 is refused: a row holding one
// loads switched off (never applies) and says so in the log, and a save of
// one writes nothing (the save fails). GetActiveDays therefore always ends.
//
// Threads: as bobject.h.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/media.h"
#include "objects/venue/ownedlink.h"
#include "objects/venue/stockcategory.h"

namespace objects::venue {

inline const QString kLoyaltyConditionTable = QStringLiteral("tblLoyaltyCondition");

enum TConditionType : uint8_t { ctCategory, ctMedia };

// The day number of a moment in the loyalty numbering: 0 = Monday.
int LoyaltyDayOfWeek(double moment);

class TLoyaltyCondition;

const TLinkSpec& LoyaltyConditionLocationSpec();
const TLinkSpec& LoyaltyConditionStockCategorySpec();
const TLinkSpec& LoyaltyConditionMediaSpec();

class TLoyaltyConditionLocation : public TOwnedLink<TLoyaltyCondition, TLocation, LoyaltyConditionLocationSpec> {
public:
    TLoyaltyCondition*& LoyaltyCondition = Owner;
    TLocation& Location = Linked;
};
class TLoyaltyConditionStockCategory
    : public TOwnedLink<TLoyaltyCondition, TStockCategory, LoyaltyConditionStockCategorySpec> {
public:
    TLoyaltyCondition*& LoyaltyCondition = Owner;
    TStockCategory& StockCategory = Linked;
};
class TLoyaltyConditionMedia : public TOwnedLink<TLoyaltyCondition, TMedia, LoyaltyConditionMediaSpec> {
public:
    TLoyaltyCondition*& LoyaltyCondition = Owner;
    TMedia& Media = Linked;
};

class TmgrLoyaltyConditionLocation : public TLinkManager<TLoyaltyConditionLocation, TLoyaltyCondition> {
public:
    TLoyaltyConditionLocation* ObjectByLocation(const TLocation& location);
    TLoyaltyConditionLocation* ObjectByLocationLogicalID(qint32 logicalID);
    TLoyaltyConditionLocation* ObjectByCode(const QString&) { return nullptr; }
};
class TmgrLoyaltyConditionStockCategory
    : public TLinkManager<TLoyaltyConditionStockCategory, TLoyaltyCondition> {
public:
    TLoyaltyConditionStockCategory* ObjectByStockCategory(const TStockCategory& category);
    // The link of the category of the stock item with that PLU (not deleted).
    TLoyaltyConditionStockCategory* ObjectByStockPLU(qint32 plu);
    TLoyaltyConditionStockCategory* ObjectByCode(const QString&) { return nullptr; }
};
class TmgrLoyaltyConditionMedia : public TLinkManager<TLoyaltyConditionMedia, TLoyaltyCondition> {
public:
    TLoyaltyConditionMedia* ObjectByMedia(const TMedia& media);
    TLoyaltyConditionMedia* ObjectByMediaLogicalID(qint32 logicalID);
    TLoyaltyConditionMedia* ObjectByCode(const QString&) { return nullptr; }
};

class TLoyaltyConditionDB : public framework::bo::TKindDB<TLoyaltyCondition> {
public:
    using TKindDB::TKindDB;
    // A row whose days are not -1 to 6 is read switched off.
    void LoadObject(framework::db::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TLoyaltyCondition : public framework::bo::TKindObject<TLoyaltyCondition, TLoyaltyConditionDB> {
public:
    static const framework::bo::TKindDecl<TLoyaltyCondition>& Kind();
    TLoyaltyCondition();
    ~TLoyaltyCondition() override;
    QString Description;
    bool Enabled = true;
    qint32 StartPeriod = -1;
    double StartTime = 0;
    qint32 EndPeriod = -1;
    double EndTime = 0;
    double PointsPerDollar = 0;
    double PointsRedemption = 0;
    double PointsEarned = 0;
    TConditionType ConditionType = ctCategory;
    std::unique_ptr<TmgrLoyaltyConditionLocation> Locations;
    std::unique_ptr<TmgrLoyaltyConditionStockCategory> StockCategories;
    std::unique_ptr<TmgrLoyaltyConditionMedia> Media;

    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    // The window's days, "0,1,2,3,4,5,6" for every day.
    QString GetActiveDays() const;
    bool StartValid(double moment) const;
    bool EndValid(double moment) const;
    QString GetConditionTypeAsChar() const { return ConditionType == ctMedia ? QStringLiteral("M") : QStringLiteral("C"); }
    void SetConditionTypeAsChar(const QString& code);
    static bool PeriodValid(qint32 period) { return period >= -1 && period <= 6; }

protected:
    void ClearRest() override {
        Enabled = true;
        StartPeriod = EndPeriod = -1;
    }
};

class TfltLoyaltyCondition : public framework::bo::TObjectFilter {
public:
    QString Description;
    framework::bo::TBooleanFilter Enabled = framework::bo::bfUnfiltered;
    void Clear() {
        Description.clear();
        Enabled = framework::bo::bfUnfiltered;
    }
};

class TmgrLoyaltyCondition : public framework::bo::TKindManager<TLoyaltyCondition, TLoyaltyConditionDB> {
public:
    TmgrLoyaltyCondition();
    TfltLoyaltyCondition Filter;
    TLoyaltyCondition* ObjectByDescription(const QString& text);
    // Drops the conditions with no location link that is not removed.
    void StripEmptyTypes();

protected:
    bool Matches(const TLoyaltyCondition& c) const override;
};

extern TmgrLoyaltyCondition* LoyaltyConditionRef;

bool LoyaltyConditionNameExists(qint32 id, const QString& name);

void InstallLoyaltyKinds();
void RemoveLoyaltyKinds();

} // namespace objects::venue
