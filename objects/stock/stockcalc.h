#pragma once
// What a stock item costs and how much of it there is: the cost calculator
// of a TStock and the figures built on it (margins, reorder amounts).
//
// Modes: cmAlways recalculates on every read of a figure (the mode a new
// item's calculator has); cmManual keeps the figures of the last
// recalculation until Recalculate runs; cmCached recalculates when the last
// one is older than its interval, measured on the monotonic clock.
//
// Costs by stock type: supplied items cost what their default supplier
// terms say per base unit (supply-unit cost ÷ supply-unit base quantity);
// "other" items the same, but their transfer and stock units cost one base
// unit; recipes the sum of their ingredients' base-unit costs times the
// ingredient quantities, or 0 when the recipe tree goes ten levels deep (the
// recipe itself is level 1), so a recipe cycle ends; coupons and generic
// items 0.
//
// Quantity on hand is the sum of the item's tblLocationStock rows; 0 while
// the back office has no such table. Quantity on order is read on every
// call: base units ordered less delivered on orders in state new that are
// not deleted (an order whose deleted mark is empty counts as not deleted).
//
// TStockLocationCalc and TStockSuiteCalc keep the item's figures per
// location (tblLocationStock) and per suite (tblSuiteStock) and read all of
// the item's rows again on every look-up in mode always. The suite rows are
// read straight from their table (the suite objects sit above this folder);
// without that table every suite figure is 0.
//
// Threads: the item's thread, on its "GLOBAL" connection.

#include <QElapsedTimer>
#include <QHash>

#include "framework/app/basebatchcalc.h"

namespace objects {

class TStock;

enum TCalcMode : quint8 { cmAlways = 0, cmManual = 1, cmCached = 2 };

// Levels a recipe tree may have; a tree that reaches this depth costs 0.
constexpr int kRecipeTreeDepthLimit = 10;

class TStockCalc {
public:
    explicit TStockCalc(const TStock& stock) : stock_(stock) {}
    TCalcMode Mode = cmAlways;
    int CacheMilliseconds = 2000;

    void Recalculate();
    double GetSupplierBaseUnitCost() { return figures().supplierBase; }
    double GetSupplierTransferUnitCost() { return figures().supplierTransfer; }
    double GetSupplierStockUnitCost() { return figures().supplierStock; }
    double GetRecipeBaseUnitCost() { return figures().recipeBase; }
    double GetBaseUnitCost() { return figures().base; }
    double GetTransferUnitCost() { return figures().transfer; }
    double GetStockUnitCost() { return figures().stockUnit; }
    double GetSellingUnitCost() { return figures().selling; }
    double GetSupplierCost() { return figures().supplier; }
    double GetCost() { return figures().cost; }
    double GetSupplierReorderParcelQuantity() { return figures().parcel; }
    double GetQuantityOnHand() { return figures().onHand; }
    double GetRecipeCost() { return figures().recipeBase; }
    double GetQuantityOnHandAsSupplyUnit() { return figures().onHandSupply; }
    double GetAverageCostValueOnHand() { return figures().averageValue; }
    double GetCurrentCostValueOnHand() { return figures().currentValue; }
    // Read on every call, whatever the mode.
    double GetQuantityOnOrder();
    double GetQuantityOnOrderAsSupplyUnit();

    // Recalculations run so far (for the display pass figures).
    int Recalculations = 0;

private:
    struct Figures {
        double supplierBase = 0, supplierTransfer = 0, supplierStock = 0, recipeBase = 0, base = 0, transfer = 0,
               stockUnit = 0, selling = 0, supplier = 0, cost = 0, parcel = 0, onHand = 0, onHandSupply = 0,
               averageValue = 0, currentValue = 0;
    };
    const Figures& figures();
    const TStock& stock_;
    Figures f_;
    QElapsedTimer since_;
};

// Per location: quantity on hand and on order of the item's rows.
class TStockLocationCalc : public framework::TBaseBatchCalc {
public:
    explicit TStockLocationCalc(const TStock& stock) : stock_(stock) { SetAlways(); }
    double GetQuantityOnHand(qint32 locationID);
    double GetQuantityOnOrder(qint32 locationID);
    double QOH(qint32 locationID) const { return onHand_.value(locationID, 0); }
    double QOO(qint32 locationID) const { return onOrder_.value(locationID, 0); }

protected:
    void Recalculations() override;

private:
    const TStock& stock_;
    QHash<qint32, double> onHand_, onOrder_;
};

// Per suite: quantity held, par level and whether the row is active.
class TStockSuiteCalc : public framework::TBaseBatchCalc {
public:
    explicit TStockSuiteCalc(const TStock& stock) : stock_(stock) { SetAlways(); }
    double GetQuantityOnHand(qint32 suiteID);
    double GetParLevel(qint32 suiteID);
    bool GetActive(qint32 suiteID);

protected:
    void Recalculations() override;

private:
    const TStock& stock_;
    QHash<qint32, double> onHand_, par_;
    QHash<qint32, bool> active_;
};

// The recipe's base-unit cost from the stored ingredient rows, 0 when the
// tree reaches the depth limit.
double RecipeBaseUnitCost(qint32 recipeID);

// 0 unless both are non-zero.
double GrossMargin(double cost, double price);
double CostOfSale(double cost, double price);
double Markup(double cost, double price);
// The fewest whole parcels that hold the required quantity (0 for a parcel
// of 0 or nothing required).
double ReorderAmount(double required, double parcel);

} // namespace objects
