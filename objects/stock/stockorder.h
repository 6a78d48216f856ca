#pragma once
// Stock ordering: a stock order (TStockOrder) is one line of a reorder
// proposal — a stock item, the supplier to order it from, the quantity
// wanted and the price, both per base unit. It is not stored. Its
// calculator TStockOrderCalc gives the figures a reorder screen shows, from
// the supplier's terms for the item (tblStockSupplier). A division by 0
// gives 0; parcels are not rounded to whole parcels.
//
// The calculator recalculates on every read unless its owner switches it
// to the cached mode. Plain values, the caller's thread and connection.

#include <memory>
#include <QString>

#include "framework/app/basebatchcalc.h"
#include "objects/stock/stocksupplier.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockunits.h"

namespace objects {

class TStockOrder;

class TStockOrderCalc : public framework::TBaseBatchCalc {
public:
    explicit TStockOrderCalc(TStockOrder& order) : Order(order) { SetAlways(); }
    TStockOrder& Order;
#define CORVIX_ORDER_FIGURE(type, name) \
    type Get##name() { RecalculateIfRequired(); return name##_; }
    CORVIX_ORDER_FIGURE(double, RequireBaseUnitQuantity)
    CORVIX_ORDER_FIGURE(double, RequireSupplyUnitQuantity)
    CORVIX_ORDER_FIGURE(double, ParcelBaseUnitQuantity)
    CORVIX_ORDER_FIGURE(double, OrderParcels)
    CORVIX_ORDER_FIGURE(double, SupplierBaseUnitCost)
    CORVIX_ORDER_FIGURE(double, SupplierSupplyUnitCost)
    CORVIX_ORDER_FIGURE(QString, SupplierUnitAsString)
    CORVIX_ORDER_FIGURE(double, OrderBaseUnitCost)
    CORVIX_ORDER_FIGURE(double, OrderBaseUnitQuantity)
    CORVIX_ORDER_FIGURE(double, OrderSupplyUnitCost)
    CORVIX_ORDER_FIGURE(double, OrderSupplyUnitQuantity)
    CORVIX_ORDER_FIGURE(double, OrderTotalCost)
    CORVIX_ORDER_FIGURE(double, QuantityOnHand)
    CORVIX_ORDER_FIGURE(double, QuantityToMaintain)
    CORVIX_ORDER_FIGURE(double, QuantityOnHandAfterOrder)
#undef CORVIX_ORDER_FIGURE

protected:
    void Recalculations() override;

private:
    double RequireBaseUnitQuantity_ = 0, RequireSupplyUnitQuantity_ = 0, ParcelBaseUnitQuantity_ = 0, OrderParcels_ = 0,
           SupplierBaseUnitCost_ = 0, SupplierSupplyUnitCost_ = 0, OrderBaseUnitCost_ = 0, OrderBaseUnitQuantity_ = 0,
           OrderSupplyUnitCost_ = 0, OrderSupplyUnitQuantity_ = 0, OrderTotalCost_ = 0, QuantityOnHand_ = 0,
           QuantityToMaintain_ = 0, QuantityOnHandAfterOrder_ = 0;
    QString SupplierUnitAsString_;
};

class TStockOrder : public framework::bo::TBASEObject {
public:
    TStockOrder();
    ~TStockOrder() override;
    TSupplier Supplier;
    TStockQuantity Quantity;
    std::unique_ptr<TStockOrderCalc> Calc;

    void Assign(const framework::bo::TBASEObject* source) override;
    void Clear() override;
    QString DisplayString() const override { return Quantity.Stock->Description; }
    // The supplier's terms for the item, read afresh; null without.
    TStockSupplier* GetStockSupplier();
    double GetAmountAsSupplyUnit();
    void SetAmountAsSupplyUnit(double quantity);
    double GetAltPriceAsSupplyUnit();
    void SetAltPriceAsSupplyUnit(double price);
    double CalculateStockSupplierBaseUnitCost();

private:
    std::unique_ptr<TStockSupplier> stockSupplier_;
};

} // namespace objects
