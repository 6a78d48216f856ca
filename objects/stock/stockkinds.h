#pragma once
// The stock rows the movement calls post through: stock items with their
// units and recipe ingredients, movement types, the stock movement lines
// (tblLocationStockMovement) and the
// adjustment groups and types of the adjustment movements. Stocktakes are
// the business objects of stocktake.h.
//
// Units: a stock's data-input unit type says in which unit a till counts
// it; BaseQuantityOf turns such a count into base units. A recipe row
// (tblStockRecipe) names the recipe in ParentStockID, the ingredient in
// StockID and the ingredient's base units per recipe unit in Amount.

#include <map>

#include "objects/stock/stockunits.h"
#include "objects/venue/tillkinds.h"

namespace objects::rows {

const TRowSpec& StockSpec();
const TRowSpec& StockRecipeSpec();
const TRowSpec& UnitSpec();
const TRowSpec& MovementTypeSpec();
const TRowSpec& LocationStockMovementSpec();
const TRowSpec& AdjustmentGroupSpec();
const TRowSpec& AdjustmentTypeSpec();

enum TStockType : qint32 { stSupplied = 0, stRecipe = 1, stCoupon = 3 };
// Data-input unit types.
enum TUnitType : qint32 { utNone = 0, utBase = 1, utTransfer = 2, utStockUnit = 3, utPurchase = 4, utDefault = 5, utSelling = 6 };

// One row of tblStock in the columns the stock objects (stock.h) write:
// the type and unit types are their one-character codes, the figures the
// totals both sides keep.
class TStock : public TRow<StockSpec> {
public:
    // A till's logical number for a stock item is its PLU.
    bool LoadByLogicalID(qint32 plu) { return LoadWhere(QStringLiteral("PLU"), framework::db::SqlInt(plu)); }
    // The row LoadByLogicalID (by PLU) or LoadByID finds, with only the
    // columns a posted movement line reads of its stock: the units
    // (SellingUnitQuantity, BaseQuantityOf) and the short description.
    bool LoadLineByLogicalID(qint32 plu);
    bool LoadLineByID(qint32 id);
    qint32 LogicalID() const { return Int(QStringLiteral("PLU")); }
    qint32 StockType() const;
    bool IsRecipe() const { return StockType() == stRecipe; }
    // Unit types as TUnitType; a stored "D" or empty code is base units.
    qint32 DataInputUnitType() const;
    qint32 SellingUnitType() const;
    void SetDataInputUnitType(qint32 unitType);
    // Base units in one selling unit (1 when not set).
    double SellingUnitQuantity() const;
    // The factor of a unit type: base units in one such unit (1 for none,
    // base, and for a factor not set; default and selling resolve
    // through the item's types).
    double UnitFactor(qint32 unitType) const;
    double BaseQuantityOf(double quantity) const { return quantity * UnitFactor(DataInputUnitType()); }
    // The data-input unit's description (tblUnit), "unit" when it has
    // none, at most 10 characters.
    QString AsStockUnitDescription() const;
    QString ShortDescription() const;
    // Whether tblStockFamilyStock holds the item in that family.
    bool InFamily(qint32 familyID) const;

private:
    TUnitQuantities Quantities() const;
};

// A stock row in the columns a stocktake's count and its receipt read, as
// TStock reads them: the type and data-input unit type decoded, the base
// units of the transfer, stock and supply unit as stored (0 when missing).
struct TStockCountRow {
    qint32 id = 0, plu = 0;
    qint32 stockType = stSupplied, dataInputUnitType = utBase;
    double transferUnitBaseQty = 0, stockUnitBaseQty = 0, supplyUnitBaseQty = 0;
    QString shortDescription;
};
// Of each of these PLUs the row of the lowest ID, as LoadRowsIn<TStock>
// and TStock::LoadByLogicalID find it, one statement for each 500 PLUs;
// the short description only when asked. Throws TRowLoadError.
std::map<qint32, TStockCountRow> LoadStockCountRows(const framework::bo::TSqlValues& plus, bool withDescription);

using TUnit = TRow<UnitSpec>;
using TStockRecipe = TRow<StockRecipeSpec>;
using TMovementType = TRow<MovementTypeSpec>;
using TLocationStockMovement = TRow<LocationStockMovementSpec>;
using TAdjustmentGroup = TRow<AdjustmentGroupSpec>;
using TAdjustmentType = TRow<AdjustmentTypeSpec>;

// Adjustment group kinds.
enum TAdjustmentGroupType : qint32 { agMeals = 1, agSpoilage = 2, agInventoryIn = 3, agInventoryOut = 4, agOther = 5 };

// The group of a movement type, the type of a group; false when none.
bool AdjustmentGroupByMovementTypeID(qint32 movementTypeID, TAdjustmentGroup& group);
// A group's adjustment type: its default type (DefaultTypeID, as the
// adjustment objects store it), else the AdjustmentTypeID of older rows.
qint32 AdjustmentGroupTypeID(const TAdjustmentGroup& group);
// Which stand-sheet figure a group's adjustments go to: its GroupTypeID
// when set, else the fixed groups 1 to 4 by their IDs, else agOther.
qint32 AdjustmentGroupType(const TAdjustmentGroup& group);
bool AdjustmentTypeByID(qint32 id, TAdjustmentType& type);


void InstallStockKinds();

} // namespace objects::rows
