#pragma once
// The stock rows the movement calls post through: stock items with their
// units and recipe ingredients, movement types, the stock movement lines
// (tblLocationStockMovement), stock transfers and their items, stocktakes
// with their location entries and counted items, and the adjustment groups
// and types of the adjustment movements.
//
// Units: a stock's data-input unit type says in which unit a till counts
// it; BaseQuantityOf turns such a count into base units.

#include "objects/venue/tillkinds.h"

namespace objects::rows {

const TRowSpec& StockSpec();
const TRowSpec& StockRecipeSpec();
const TRowSpec& MovementTypeSpec();
const TRowSpec& LocationStockMovementSpec();
const TRowSpec& StockTransferSpec();
const TRowSpec& StockTransferItemSpec();
const TRowSpec& StockTakeSpec();
const TRowSpec& StockTakeLocationSpec();
const TRowSpec& StockTakeLocationItemSpec();
const TRowSpec& AdjustmentGroupSpec();
const TRowSpec& AdjustmentTypeSpec();

enum TStockType : qint32 { stSupplied = 0, stRecipe = 1, stCoupon = 3 };
// Data-input unit types.
enum TUnitType : qint32 { utNone = 0, utBase = 1, utTransfer = 2, utStockUnit = 3, utPurchase = 4, utDefault = 5, utSelling = 6 };

class TStock : public TRow<StockSpec> {
public:
    qint32 StockType() const { return Int(QStringLiteral("StockTypeID")); }
    bool IsRecipe() const { return StockType() == stRecipe; }
    qint32 DataInputUnitType() const { return Int(QStringLiteral("DataInputUnitTypeID")); }
    // Base units in one selling unit (1 when not set).
    double SellingUnitQuantity() const;
    // The factor of a unit type: base units in one such unit (1 for none,
    // base, default and selling, and for a factor not set).
    double UnitFactor(qint32 unitType) const;
    double BaseQuantityOf(double quantity) const { return quantity * UnitFactor(DataInputUnitType()); }
    // The data-input unit's description, at most 10 characters.
    QString AsStockUnitDescription() const { return Text(QStringLiteral("UnitDescription")).left(10); }
    QString ShortDescription() const;
};

using TStockRecipe = TRow<StockRecipeSpec>;
using TMovementType = TRow<MovementTypeSpec>;
using TLocationStockMovement = TRow<LocationStockMovementSpec>;
using TStockTransfer = TRow<StockTransferSpec>;
using TStockTransferItem = TRow<StockTransferItemSpec>;
using TStockTake = TRow<StockTakeSpec>;
using TStockTakeLocation = TRow<StockTakeLocationSpec>;
using TStockTakeLocationItem = TRow<StockTakeLocationItemSpec>;
using TAdjustmentGroup = TRow<AdjustmentGroupSpec>;
using TAdjustmentType = TRow<AdjustmentTypeSpec>;

// Adjustment group kinds.
enum TAdjustmentGroupType : qint32 { agMeals = 1, agSpoilage = 2, agInventoryIn = 3, agInventoryOut = 4, agOther = 5 };

// The group of a movement type, the type of a group; false when none.
bool AdjustmentGroupByMovementTypeID(qint32 movementTypeID, TAdjustmentGroup& group);
bool AdjustmentTypeByID(qint32 id, TAdjustmentType& type);

// The open stocktake that has an entry for the location; false when none.
bool LoadCurrentStockTakeWithLocation(qint32 locationID, TStockTake& take);
// Adds an entry per location that has none yet (for the given location at least).
void GenerateStockTakeItems(TStockTake& take, qint32 locationID);

// A transfer number no transfer holds yet.
qint32 GenerateUniqueTransferNumber();

void InstallStockKinds();

} // namespace objects::rows
