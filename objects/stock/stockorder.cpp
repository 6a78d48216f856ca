/*
 * Holds one reorder line in base units and converts it to and from the supplier's supply units.
 * The conversions and the calculator go through GetStockSupplier, which looks up the terms by the
 * stock and supplier IDs, so both must be set first. The calculator keeps a reference to its order
 * and derives its figures from it in one pass.
 */
#include "objects/stock/stockorder.h"

#include "objects/stock/stock.h"

using namespace framework::bo;

namespace objects {

TStockOrder::TStockOrder() : Calc(std::make_unique<TStockOrderCalc>(*this)) { Clear(); }
TStockOrder::~TStockOrder() = default;

void TStockOrder::Clear() {
    TBASEObject::Clear();
    Supplier.Clear();
    Supplier.ID = 0;
    Quantity.Clear();
    Quantity.Stock->Clear();
    Quantity.AltPrice = 0;
}

void TStockOrder::Assign(const TBASEObject* source) {
    TBASEObject::Assign(source);
    // Calc is left alone, since it is bound to this order and not to the source.
    if (auto* s = dynamic_cast<const TStockOrder*>(source); s && s != this) {
        Supplier.Assign(&s->Supplier);
        Quantity.Assign(s->Quantity);
    }
}

TStockSupplier* TStockOrder::GetStockSupplier() {
    // Each call replaces the terms object, so a pointer from an earlier call is dead afterwards.
    stockSupplier_ = LoadStockSupplier(Quantity.Stock->ID, Supplier.ID);
    if (stockSupplier_)
        stockSupplier_->Stock = Quantity.Stock.get();
    return stockSupplier_.get();
}

double TStockOrder::GetAmountAsSupplyUnit() {
    const TStockSupplier* s = GetStockSupplier();
    return s ? Divide(Quantity.Amount, s->SupplyUnitBaseQty) : 0;
}

void TStockOrder::SetAmountAsSupplyUnit(double quantity) {
    // Without supplier terms the amount stays 0 instead of keeping the old figure. With 12 base
    // units per supply unit, 2.5 becomes 30.
    Quantity.Amount = 0;
    if (const TStockSupplier* s = GetStockSupplier())
        Quantity.Amount = quantity * s->SupplyUnitBaseQty;
}

double TStockOrder::GetAltPriceAsSupplyUnit() {
    const TStockSupplier* s = GetStockSupplier();
    return s ? Quantity.AltPrice * s->SupplyUnitBaseQty : 0;
}

void TStockOrder::SetAltPriceAsSupplyUnit(double price) {
    Quantity.AltPrice = 0;
    // A price per supply unit is spread over its base units: 24 for a unit of 12 is stored as 2.
    if (const TStockSupplier* s = GetStockSupplier())
        Quantity.AltPrice = Divide(price, s->SupplyUnitBaseQty);
}

double TStockOrder::CalculateStockSupplierBaseUnitCost() {
    const TStockSupplier* s = GetStockSupplier();
    return s ? s->GetBaseUnitCost() : 0;
}

void TStockOrderCalc::Recalculations() {
    const TStockSupplier* s = Order.GetStockSupplier();
    RequireBaseUnitQuantity_ = Order.Quantity.Amount;
    // Stays 0 without supplier terms, which also brings the supply unit figures below to 0.
    double b = 0;
    if (s) {
        b = s->SupplyUnitBaseQty;
        RequireSupplyUnitQuantity_ = Divide(RequireBaseUnitQuantity_, b);
        ParcelBaseUnitQuantity_ = s->OrderUnitQty;
        SupplierBaseUnitCost_ = Divide(s->SupplyUnitCost, b);
        SupplierSupplyUnitCost_ = s->SupplyUnitCost;
        SupplierUnitAsString_ = s->SupplyUnitDisplayStringSingular();
    } else {
        RequireSupplyUnitQuantity_ = ParcelBaseUnitQuantity_ = SupplierBaseUnitCost_ = SupplierSupplyUnitCost_ = 0;
        SupplierUnitAsString_.clear();
    }
    // Amount 30 with parcels of 24 gives 1.25 parcels and 30 base units again. A parcel size of 0
    // gives 0 parcels, and so an order quantity and total cost of 0.
    OrderParcels_ = Divide(RequireBaseUnitQuantity_, ParcelBaseUnitQuantity_);
    OrderBaseUnitQuantity_ = OrderParcels_ * ParcelBaseUnitQuantity_;
    OrderBaseUnitCost_ = Order.Quantity.AltPrice;
    OrderSupplyUnitQuantity_ = Divide(OrderBaseUnitQuantity_, b);
    OrderSupplyUnitCost_ = OrderBaseUnitCost_ * b;
    OrderTotalCost_ = OrderBaseUnitCost_ * OrderBaseUnitQuantity_;
    QuantityOnHand_ = Order.Quantity.Stock->ID != 0 ? Order.Quantity.Stock->CalculatedQuantityOnHand() : 0;
    QuantityToMaintain_ = Order.Quantity.Stock->ReorderLevel;
    QuantityOnHandAfterOrder_ = QuantityOnHand_ + OrderBaseUnitQuantity_;
}

} // namespace objects
