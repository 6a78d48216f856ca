#pragma once
// Tax levels (tblTaxLevel) and tax styles (tblTaxStyle), with the two
// exclusion lists of a tax level: the stock categories
// (tblTaxLevelCategoryEx) and the price levels (tblTaxLevelPriceLevelEx)
// the tax does not apply to. tblTaxLevelCategory is a second category link
// of the same shape, listed by category ID.
//
// Numbers in use by application type: corporate sites (type 2) load tax
// levels 1 to 50, every other type 1 to 4, from the table and from the
// reference alike.
//
// A tax level applies to a sale line of category C at price level P when it
// is active and neither list holds C or P; on an amount A at rate R the tax
// is A × R / (100 + R) when the style includes it in the item price, else
// A × R / 100.

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/stockcategory.h"

namespace objects::venue {

inline const QString kTaxLevelTable = QStringLiteral("tblTaxLevel");
inline const QString kTaxStyleTable = QStringLiteral("tblTaxStyle");
inline const QString kTaxLevelCategoryExTable = QStringLiteral("tblTaxLevelCategoryEx");
inline const QString kTaxLevelPriceLevelExTable = QStringLiteral("tblTaxLevelPriceLevelEx");
inline const QString kTaxLevelCategoryTable = QStringLiteral("tblTaxLevelCategory");

// The highest tax-level number of the application type.
qint32 HighestTaxLevel();

// ---- tax styles -----------------------------------------------------------

class TTaxStyle;

class TTaxStyleDB : public framework::bo::TKindDB<TTaxStyle> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTaxStyle : public framework::bo::TKindObject<TTaxStyle, TTaxStyleDB> {
public:
    static const framework::bo::TKindDecl<TTaxStyle>& Kind();
    TTaxStyle();
    QString Description;
    bool IncludedInItemPrice = false;
    QString DisplayString() const override { return Description; }
    // Same description, case-sensitive.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
};

class TfltTaxStyle : public framework::bo::TObjectFilter {
public:
    QString IDList;
    void Clear() { IDList.clear(); }
};

class TmgrTaxStyle : public framework::bo::TKindManager<TTaxStyle, TTaxStyleDB> {
public:
    TmgrTaxStyle();
    TfltTaxStyle Filter;
    TTaxStyle* ObjectByDescription(const QString& text);

protected:
    bool Matches(const TTaxStyle& style) const override;
};

extern TmgrTaxStyle* TaxStyleRef;

// ---- exclusion entries ----------------------------------------------------

class TTaxLevel;

class TTaxLevelCategoryEx;

class TTaxLevelCategoryExDB : public TNamesStockCategoriesDB<TTaxLevelCategoryEx> {
public:
    using TNamesStockCategoriesDB::TNamesStockCategoriesDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

// One kind, two tables: tblTaxLevelCategoryEx, and tblTaxLevelCategory
// (TTaxLevelCategory below) with the same columns.
class TTaxLevelCategoryEx : public framework::bo::TKindObject<TTaxLevelCategoryEx, TTaxLevelCategoryExDB> {
public:
    static const framework::bo::TKindDecl<TTaxLevelCategoryEx>& Kind();
    TTaxLevelCategoryEx();
    // Not owned; an assigned entry keeps its own, and a clear keeps it.
    TTaxLevel* TaxLevel = nullptr;
    TStockCategory Category;
    QString DisplayString() const override { return Category.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    explicit TTaxLevelCategoryEx(bool plainLink);
};

class TmgrTaxLevelCategoryEx : public framework::bo::TKindManager<TTaxLevelCategoryEx, TTaxLevelCategoryExDB> {
public:
    TmgrTaxLevelCategoryEx();
    TTaxLevel* TaxLevel = nullptr; // not owned
    // A row of this list's own kind (AddObject), a copy of the object.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // No load; removed entries are found too.
    TTaxLevelCategoryEx* ObjectByCategory(const TStockCategory& category) const;
    // The categories' logical numbers in list order, "3,7,9".
    QString GetLogicalIDList() const;
    // Marks removed every entry whose number the text does not hold and
    // adds the numbers it lacks (non-numbers and 0 skipped; a number no
    // category has adds nothing). Numbers compare by value, so " 3" keeps 3.
    void SetLogicalIDList(const QString& list);
    void AddCategoryStubByID(qint32 id);
    void AddCategoryStubByLogicalID(qint32 logicalID);

protected:
    // tblTaxLevelCategory lists and matches category IDs.
    bool ByCategoryID = false;
};

// ---- tblTaxLevelCategory: the same link listed by category ID ----------

class TTaxLevelCategory : public TTaxLevelCategoryEx {
public:
    TTaxLevelCategory();
};

class TTaxLevelCategoryDB : public TTaxLevelCategoryExDB {
public:
    using TTaxLevelCategoryExDB::TTaxLevelCategoryExDB;
    QString TableName() const override { return kTaxLevelCategoryTable; }
};

class TmgrTaxLevelCategory : public TmgrTaxLevelCategoryEx {
public:
    TmgrTaxLevelCategory();
    TTaxLevelCategory* AddLink();
    framework::bo::TBASEObject* AddObject() override { return AddLink(); }
};

class TTaxLevelPriceLevelEx;

class TTaxLevelPriceLevelExDB : public TNamesPriceLevelsDB<TTaxLevelPriceLevelEx> {
public:
    using TNamesPriceLevelsDB::TNamesPriceLevelsDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTaxLevelPriceLevelEx : public framework::bo::TKindObject<TTaxLevelPriceLevelEx, TTaxLevelPriceLevelExDB> {
public:
    static const framework::bo::TKindDecl<TTaxLevelPriceLevelEx>& Kind();
    TTaxLevelPriceLevelEx();
    // Not owned; an assigned entry keeps its own, and a clear keeps it.
    TTaxLevel* TaxLevel = nullptr;
    TPriceLevel PriceLevel;
    QString DisplayString() const override { return PriceLevel.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrTaxLevelPriceLevelEx : public framework::bo::TKindManager<TTaxLevelPriceLevelEx, TTaxLevelPriceLevelExDB> {
public:
    TmgrTaxLevelPriceLevelEx();
    TTaxLevel* TaxLevel = nullptr; // not owned
    TTaxLevelPriceLevelEx* ObjectByPriceLevel(const TPriceLevel& level) const;
    // The price levels' numbers (their IDs) in list order.
    QString GetLogicalIDList() const;
    void SetLogicalIDList(const QString& list);
    void AddPriceLevelStubByID(qint32 id);
};

// ---- tax levels -------------------------------------------------------------

class TTaxLevelDB : public framework::bo::TKindDB<TTaxLevel> {
public:
    using TKindDB::TKindDB;
    // A new tax level takes the lowest free number of the application
    // type's range (the ID is the level's number); none free fails the save.
    framework::db::TIDGenerationType DBDIDGenType() override;
    // A rate or threshold that is not a number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TTaxLevel : public framework::bo::TKindObject<TTaxLevel, TTaxLevelDB> {
public:
    static const framework::bo::TKindDecl<TTaxLevel>& Kind();
    TTaxLevel();
    ~TTaxLevel() override;
    qint32 LogicalID = 0;
    QString Code; // in memory only
    QString Description;
    TTaxStyle TaxStyle;
    double Rate = 0;
    double MinThreshold = 0;
    bool DisplayTax = true;
    bool Active = true;
    bool IsGross = false;
    std::unique_ptr<TmgrTaxLevelCategoryEx> CategoriesEx;
    std::unique_ptr<TmgrTaxLevelPriceLevelEx> PriceLevelsEx;

    QString DisplayString() const override { return Description; }
    // Same logical number.
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    bool GetIsNett() const { return !IsGross; }
    bool LogicalIDExistsInIDList(const QString& list) const;
    // Active and neither list holds the category or the level (the subjects
    // are made available first).
    bool AppliesTo(qint32 categoryID, qint32 priceLevelID);
    // The tax on the amount at this level's rate and style.
    double TaxOn(double amount) const;

protected:
    void AssignRest(const TTaxLevel& source) override { Code = source.Code; }
    void ClearRest() override;
};

class TfltTaxLevel : public framework::bo::TObjectFilter {
public:
    QString LogicalIDList;
    void Clear() { LogicalIDList.clear(); }
};

class TmgrTaxLevel : public framework::bo::TKindManager<TTaxLevel, TTaxLevelDB> {
public:
    TmgrTaxLevel();
    TfltTaxLevel Filter;
    TTaxLevel* ObjectByCode(const QString& text);
    TTaxLevel* ObjectByLogicalID(qint32 logicalID);

protected:
    // The filter's numbers, within the application type's range.
    bool Matches(const TTaxLevel& level) const override;
};

extern TmgrTaxLevel* TaxLevelRef;

bool TaxLevelNameExists(qint32 id, const QString& description);
bool TaxLevelLogicalIDExists(qint32 id, qint32 logicalID);
bool TaxStyleNameExists(qint32 id, const QString& description);

void InstallTaxKinds();
void RemoveTaxKinds();

} // namespace objects::venue
