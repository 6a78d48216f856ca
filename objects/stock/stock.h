#pragma once
// Stock items (tblStock) as business objects: TStock with its companion
// TStockDB, the light copy TStockStub, the manager TmgrStock with its
// filter TfltStock, and the global reference StockRef (also registered as
// the "GLOBAL" director's named reference "STOCK").
//
// The data-access row kind objects::TStock (stockkinds.h) reads and writes
// some columns of the same table for the movement calls; this unit owns the
// table's declaration (its columns first, the row kind's after them).
//
// Prices: outside corporate sites the ten columns PriceLevel01..10 hold the
// prices of price levels 1 to 10. Corporate sites keep them as rows of
// tblStockPriceLevel (PriceLevels, stockpricelevel.h), read on first use
// and saved with the item; there Price(n) is the n-th level present, in
// level order, not level n.
//
// Barcodes are a list (stockbarcode.h) stored as one text in "Barcode";
// an item keeps the text it read until something asks for the list.
// Family memberships (Families, stockstockfamily.h) exist once
// CreateFamilies made them; a save of a pending row saves them.
//
// Saving (Save) runs in one transaction on this thread's "GLOBAL"
// connection: the recipe and chargeable-link clean-up before the row, the
// row (or the soft delete with its family rows), a recipe's families passed
// down to its ingredient items and taken back from items that left it
// (stockstockfamily.h), the recipe cost reset after it, and the till
// updates of a PLU or category change. A part that fails rolls it all back
// and leaves the companion in psSaveErr.
//
// Threads: an object belongs to the thread that uses it; StockRef is a
// locked manager.

#include <array>
#include <memory>
#include <utility>
#include <vector>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/stock/stockbarcode.h"
#include "objects/stock/stockcalc.h"
#include "objects/stock/stockpricelevel.h"
#include "objects/stock/stockunits.h"

namespace objects {
namespace venue { class TLocation; class TSuite; }

class TmgrStockStockFamily;
class TmgrStockIngredient;
class TStockFamily;

inline const QString kStockTable = QStringLiteral("tblStock");
inline const QString kStockReferenceName = QStringLiteral("STOCK");
inline const QString kStockStubReferenceName = QStringLiteral("STOCKSTUB");
// PLUs from here up belong to the system.
constexpr qint32 kSystemPLUFirst = 19000;
constexpr int kStockPriceLevels = 10;

// Till update kinds queued by a stock save.
constexpr qint32 kTillUpdateStock = 9;
constexpr qint32 kTillUpdateCategory = 10;
constexpr qint32 kTillUpdateRemovedPLU = 1009;

enum TStockType : quint8 { stSupplied = 0, stRecipe = 1, stOther = 2, stCoupon = 3, stGeneric = 4 };
QString ReturnStockTypeAsChar(TStockType type);
TStockType ReturnCharAsStockType(const QString& text);
QString ReturnStockTypeAsString(TStockType type);

// A lenient reading of a barcode text (empty entries dropped) and a text
// with each barcode followed by ";", for readers that need only the codes.
// The stock item's own list is TmgrStockBarcode.
QStringList BarcodesFromText(const QString& text);
QString BarcodesAsText(const QStringList& barcodes);

// The price-list text of the tills: ten prices with two decimals and "."
// whatever the locale, joined by ",". Reading: one value per entry, an
// entry that is no number is 0, entries past the tenth are ignored.
QString PriceListText(const std::array<double, kStockPriceLevels>& prices);
std::array<double, kStockPriceLevels> PriceListFromText(const QString& text, int* valuesRead = nullptr);

// "column LIKE ?" ignoring letter case with the text as a part of the
// column: "%" and "_" in the text stand for themselves. Empty adds nothing.
void AddPartOfTextCondition(framework::bo::TBASEObjectDB& db, framework::bo::TSQLStrings& where, const QString& column, const QString& text);

// A calculator of an item, made when first used: most items of a list are
// never asked for a figure. Reads like the pointer it replaces.
template <class TCalc>
class TStockCalcOnUse {
public:
    explicit TStockCalcOnUse(const TStock& stock) : stock_(stock) {}
    TStockCalcOnUse(const TStockCalcOnUse&) = delete;
    TStockCalcOnUse& operator=(const TStockCalcOnUse&) = delete;
    TCalc* operator->() const { return &made(); }
    TCalc& operator*() const { return made(); }

private:
    TCalc& made() const {
        if (!calc_)
            calc_ = std::make_unique<TCalc>(stock_);
        return *calc_;
    }
    const TStock& stock_;
    mutable std::unique_ptr<TCalc> calc_;
};

class TStock;

class TStockDB : public framework::bo::TKindDB<TStock> {
public:
    explicit TStockDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    // BaseUnitAverageCost is written while this is set: set by each select
    // (and ResetAverageCost), cleared by the next insert or update.
    bool WriteAverageCost = true;
    // Corporate sites read an item's price rows on first use.
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    void GetCreateSQL(framework::bo::TSQLStrings& lines) override;
    void GetUpdateSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
    // The row's IsDeleted mark; its family rows go in the same save (TStock::Save).
    void GetAuditDeleteSQL(framework::bo::TSQLStrings& lines) override;

protected:
    // The current base-unit cost is worked out afresh for every write.
    void BeforeBind(TStock& stock) override;
};

class TStock : public framework::bo::TKindObject<TStock, TStockDB> {
public:
    static const framework::bo::TKindDecl<TStock>& Kind();
    TStock();
    ~TStock() override;

    QString Code, ShortDescription, Description;
    qint32 PLU = 0;
    TStockBarcodeList Barcodes{this};
    qint32 CategoryID = 0;
    TStockType StockType = stSupplied;
    qint32 DefaultSupplierID = 0;
    // Default supplier terms (the DS_ columns).
    qint32 DS_SupplierID = 0;
    QString DS_SupplierCode;
    double DS_SupplyUnitCost = 0;
    qint32 DS_SupplyUnitID = 0;
    QString DS_SupplyUnitType;
    double DS_SupplyUnitBaseQty = 0, DS_SupplyUnitTransferQty = 0, DS_OrderUnitQty = 0;
    qint32 BaseUnitID = 0, TransferUnitID = 0, StockUnitID = 0;
    double TransferUnitBaseQty = 1, StockUnitBaseQty = 1;
    TStockUnitType SellingUnitType;
    bool Saleable = false, StringPLU = false, OpenPrice = false, Base = false;
    qint32 ChargeableItemID = 0, ChargeableParentID = 0, ChargeableRecipeID = 0;
    double ReorderLevel = 0;
    // Kept by the database; read, never written.
    double TotalQuantityOnHand = 0, TotalQuantityOnOrder = 0;
    double CriticalFactor = 50;
    QStringList Notes;
    qint32 SaleableGLCodeID = 0, SuppliedGLCodeID = 0;
    double CouponGrossValue = 0, CouponNetValue = 0;
    bool IsDeleted = false;
    double BaseUnitAverageCost = 0, BaseUnitCurrentCost = 0;
    // The ten price columns (sites other than corporate ones).
    std::array<double, kStockPriceLevels> Prices{};
    bool SupplierTaxExempt = true;
    TStockUnitType DataInputUnitType;
    QString GraphicPath;
    bool ExcludedSuiteServiceCharge = false;
    qint32 LoadedCategoryID = 0, LoadedPLU = 0;
    // Set by editors before Save.
    bool PLUUpdatePending = false, CategoryUpdatePending = false;
    bool LinkChargeablePending = false;
    qint32 LinkChargeableID = 0;

    void Save() override;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString& key) const override;

    // A stored 0 reads as 1.
    double GetTransferUnitBaseQty() const { return TransferUnitBaseQty == 0 ? 1 : TransferUnitBaseQty; }
    double GetStockUnitBaseQty() const { return StockUnitBaseQty == 0 ? 1 : StockUnitBaseQty; }
    double GetSellingUnitBaseQty() const { return UnitQuantities().SellingBaseQty(); }
    TUnitQuantities UnitQuantities() const;

    // Prices by position (1-based) and by price level number; 0 outside.
    double Price(int n) const;
    double PriceByPriceLevelID(qint32 id) const;
    double PriceByPriceLevel(const TPriceLevel& level) const { return PriceByPriceLevelID(level.ID); }
    // Price(n) with the tax CalculateTaxPrice took out of it (corporate
    // sites); 0 when there is no n-th level.
    double PriceIncTax(int n) const;
    // A level number outside 1 to 10 (corporate sites: one the site has no
    // price level of) changes nothing.
    void SetPriceByPriceLevelID(qint32 id, double price);
    double PriceAsBaseUnit(int n) const { return Divide(Price(n), GetSellingUnitBaseQty()); }
    QString GetPriceListAsString() const;
    void SetPriceListAsString(const QString& text);
    // Corporate sites' price rows, read from the table on first use for a
    // stored item.
    TmgrStockPriceLevel& GetPriceLevels() const;
    std::unique_ptr<TmgrStockPriceLevel> PriceLevels;

    // The families the item belongs to: made and read by CreateFamilies,
    // saved by Save_Families (a save of a pending row does).
    std::unique_ptr<TmgrStockStockFamily> Families;
    TmgrStockStockFamily& CreateFamilies();
    void FreeFamilies();
    // Also saves the families of the ingredient items a recipe holds, down
    // the objects it holds (a tree: it ends where they end). False when a
    // membership failed to save.
    bool Save_Families();

    // The cost calculator (mode always when made).
    TStockCalcOnUse<TStockCalc> Calc{*this};
    double CalculatedSupplierBaseUnitCost() { return Calc->GetSupplierBaseUnitCost(); }
    double CalculatedBaseUnitCost() { return Calc->GetBaseUnitCost(); }
    double CalculatedTransferUnitCost() { return Calc->GetTransferUnitCost(); }
    double CalculatedStockUnitCost() { return Calc->GetStockUnitCost(); }
    double CalculatedSellingUnitCost() { return Calc->GetSellingUnitCost(); }
    double CalculatedRecipeBaseUnitCost() { return Calc->GetRecipeBaseUnitCost(); }
    double CalculatedDefaultSupplierCost() { return Calc->GetSupplierCost(); }
    double CalculatedCost() { return Calc->GetSellingUnitCost(); }
    double CalculatedQuantityOnHand() { return Calc->GetQuantityOnHand(); }
    double CalculatedCostQuick() const { return BaseUnitCurrentCost * GetSellingUnitBaseQty(); }
    double GetBaseUnitCurrentCost() { return CalculatedBaseUnitCost(); }
    double PriceGrossMargin(int n) { return GrossMargin(CalculatedSellingUnitCost(), Price(n)); }
    double PriceCostOfSale(int n) { return CostOfSale(CalculatedSellingUnitCost(), Price(n)); }
    double PriceMarkup(int n) { return Markup(CalculatedSellingUnitCost(), Price(n)); }
    double CalculatedSupplierTransferUnitCost() { return Calc->GetSupplierTransferUnitCost(); }
    double CalculatedSupplierStockUnitCost() { return Calc->GetSupplierStockUnitCost(); }
    double CalculatedRecipeCost() { return Calc->GetRecipeCost(); }
    double CalculatedSupplierReorderParcelQuantity() { return Calc->GetSupplierReorderParcelQuantity(); }
    double CalculatedQuantityOnOrder() { return Calc->GetQuantityOnOrder(); }
    // Base units still outstanding on lines of open orders due on or after
    // (on or before) the day; 0 when the read fails.
    double CalculatedQuantityDeliveredAfterDate(double date);
    double CalculatedQuantityDeliveredBeforeDate(double date);
    // Whole parcels of the default supplier terms that hold the quantity.
    double CalculatedReorderAmount(double required) { return ReorderAmount(required, Calc->GetSupplierReorderParcelQuantity()); }
    // The price with the item's taxes taken out (inclusive) or added: the
    // active tax levels whose style includes tax in the item price and that
    // exclude neither the item's category nor the price level. No rounding.
    double CalculatePriceTax(qint32 priceLevelID, bool inclusive, double price) const;

    // Figures per location (tblLocationStock) and per suite (tblSuiteStock),
    // recalculated on every read. A null location or suite raises.
    TStockCalcOnUse<TStockLocationCalc> LocationCalc{*this};
    TStockCalcOnUse<TStockSuiteCalc> SuiteCalc{*this};
    double CalculatedQuantityOnHandAtLocation(const venue::TLocation* location);
    double CalculatedQuantityOnOrderAtLocation(const venue::TLocation* location);
    double CalculatedQuantityOnHandAtSuite(const venue::TSuite* suite);
    // The one row's quantity, read straight from the table; nothing kept.
    double CalculatedQuantityOnHandAtLocationQuick(const venue::TLocation* location) const;

    // Recipes (stockingredient.h). The ingredients are the item's subjects.
    std::unique_ptr<TmgrStockIngredient> Ingredients;
    TmgrStockIngredient& GetIngredients();
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // The deepest level of the recipe tree below this item (this item at
    // depth); an ingredient that is the root counts as maxDepth. The walk
    // stops past maxDepth, so stored cycles end.
    int RecipeTreeDepth(int depth, int maxDepth, qint32 rootID);
    // Fewer than ten levels and the item is not its own ingredient.
    bool CheckRecipeTreeDepth();
    bool IsRecipeIngredient();
    // An ingredient of a recipe other than the given one.
    bool IsOtherRecipeIngredient(const TStock* recipe);
    // The recipes that use the item, then the recipes that use those, each
    // level comma-separated; each recipe is followed once.
    QString GetParentsIDsAsString();
    // A recipe gives each of its ingredient items (read when not held) the
    // families it belongs to, and each ingredient that is a recipe passes
    // its own on in turn; Save_Families stores them. Removed memberships
    // and removed ingredients pass nothing. An item met again goes on only
    // with families it has not passed yet, so stored cycles end. Nothing
    // for other items.
    void ReconcileRecipeFamilies();
    // The average becomes the calculated base-unit cost; the next write stores it.
    void ResetAverageCost();
    void ResetBaseUnitCost() { BaseUnitCurrentCost = CalculatedBaseUnitCost(); }

    bool IsSupplied() const { return StockType == stSupplied; }
    bool IsRecipe() const { return StockType == stRecipe; }
    bool IsChargeableQuick() const { return ChargeableParentID != 0; }

    // The code of the newest item below the system PLUs; empty when none.
    QString GetMaxCode();
    // Code := the next code after GetMaxCode that no other item holds.
    void GenerateNewCode();
    // The reference path only while StockRef is loaded.
    void SetReferenceForSpeed();

protected:
    void AssignRest(const TStock& source) override;
    void ClearRest() override;
};

// A light copy of a stock row; GetStockObject builds the full item from the
// database.
class TStockStub : public framework::bo::TBASEObject {
public:
    TStockStub();
    QString Code, ShortDescription, Description;
    qint32 PLU = 0, CategoryID = 0;
    TStockType StockType = stSupplied;
    double TransferUnitBaseQty = 0, StockUnitBaseQty = 0, SupplyUnitBaseQty = 0;
    bool HasSupplyTerms = false;
    TStockUnitType SellingUnitType, DataInputUnitType;
    bool IsDeleted = false;
    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Description; }
    // Stored quantities as they are (0 stays 0).
    TUnitQuantities UnitQuantities() const;
    double GetSellingUnitBaseQty() const { return UnitQuantities().SellingBaseQty(); }
    void AssignFromStock(const TStock& stock);
    // The full item, read from the database (null when the row is gone).
    std::unique_ptr<TStock> GetStockObject() const;
    // As TStock's: the one row's quantity; a null location raises.
    double CalculatedQuantityOnHandAtLocationQuick(const venue::TLocation* location) const;
};

// The criteria of a stock list; Clear matches every item that is not deleted.
class TfltStock : public framework::bo::TObjectFilter {
public:
    TfltStock() { Clear(); }
    void Clear();
    // Comma-separated numbers; entries that are no number are left out,
    // a list without one selects nothing.
    QString CategoryIDs;
    QString StockIDs;
    // Part of the description (or code), any letter case.
    QString Description;
    QString Code;
    qint32 PLU = 0;
    // A list of PLUs (as StockIDs); HasPLU: only items with a PLU other than 0.
    QString PLUs;
    bool HasPLU = false;
    QString Barcode;
    qint32 ChargeableItemID = 0;
    framework::bo::TBooleanFilter DeletedFilter = framework::bo::bfFilterNo;
    framework::bo::TBooleanFilter SaleableFilter = framework::bo::bfUnfiltered;
    // Above 0: at most that many rows are read (the engine's limit).
    qint32 QueryLimit = 0;
    // The item is a member of the family (tblStockFamilyItem); with
    // FamiliesAnyOf one of the families that are set will do, else each of
    // them must hold it (not owned).
    const TStockFamily* Family = nullptr;
    const TStockFamily* Family2 = nullptr;
    bool FamiliesAnyOf = false;
    bool Matches(const TStock& s) const;
    bool MatchFamilies(const TStock& s) const;
    // The in-memory test reads each family's members once per pass over
    // the cache; a new pass forgets them.
    void BeginPass() const { members_.clear(); }

private:
    mutable QHash<qint32, QSet<qint32>> members_;
};

class TmgrStock : public framework::bo::TKindManager<TStock, TStockDB> {
public:
    TmgrStock();
    TfltStock Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TStock* ObjectByPLU(qint32 plu);
    TStock* ObjectByCode(const QString& code);
    // The descriptions of the items, one a line.
    QString StockNames();
};

extern TmgrStock* StockRef;
// The second cache of every item, which the PLU description look-up reads
// first (made at start-up, loaded at its first use).
extern TmgrStock* StockDynRef;

// The short description or the description of the item with that PLU in
// StockDynRef, else in StockRef; empty when neither holds it.
QString StockDescriptionByPLU(qint32 plu, bool shortDescription);

// The saleable items with a PLU other than 0, read from the back office now,
// as (description, PLU) in ID order; with suppliedOrOther only those of the
// stock types Supplied and Other. A failed read gives the items read so far.
std::vector<std::pair<QString, qint32>> SaleableStockPLUs(bool suppliedOrOther);

bool StockCodeExists(qint32 id, const QString& code);
bool StockPLUExists(qint32 id, qint32 plu);
TStock* StockByID(qint32 id);
// The site's generic stock item's id: system option 106 read as a stock id.
qint32 GenericStockID();
bool GenericStock(TStock* stock);
// A stored generic item for the category; the caller owns it.
std::unique_ptr<TStock> CreateGenericStock(qint32 categoryID, const QString& categoryDescription);

void InstallStockObjects();
void RemoveStockObjects();

} // namespace objects
