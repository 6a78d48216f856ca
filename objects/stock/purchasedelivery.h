#pragma once
// Purchase deliveries (tblPurchaseDelivery) and their lines
// (tblPurchaseDeliveryItem): stock received from a supplier at a location,
// against a purchase order (whose lines it copies) or unscheduled.
//
// Posting. Saving a closed delivery ("C" or "A") saves every line, and a
// line of a closed delivery posts in its own save, in one transaction with
// its row (a failure rolls all of it back, shows "Error writing delivery
// movements" and raises again):
//   - the DELIVERY movement of the quantity not yet posted at the location
//     (or, when the location changed, the posted quantity back out of the
//     old location and the whole into the new one) with the location's
//     quantity on hand, the item's TotalQuantityOnHand, the order line's
//     BaseUnitQuantityDelivered and the item's TotalQuantityOnOrder
//     following it — on the save that closes the delivery and on later
//     saves of the same object;
//   - the event's stock at the location: the quantity not yet posted to the
//     event (EventQuantityPosted, kept with the line), pre-transfer while
//     the event is pending, event-transfer once it runs; none for a
//     warehouse or without an event;
//   - the supplier's cost of the item when UpdateStockPrice is set;
//   - the item's average cost, for a new or changed line, with the
//     quantity not yet taken into it (AverageQuantityPosted, kept with the
//     line), at the price paid plus the line's share of the delivery cost.
// A delivery loaded closed posts no movements again.
//
// Threads: an object belongs to the thread that uses it, on its "GLOBAL"
// connection.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "objects/stock/purchaseorder.h"
#include "objects/venue/location.h"

namespace objects {

inline const QString kPurchaseDeliveryTable = QStringLiteral("tblPurchaseDelivery");
inline const QString kPurchaseDeliveryItemTable = QStringLiteral("tblPurchaseDeliveryItem");

// The event progress states the posting reads (tblEvent.ProgressStateID).
enum TEventProgress : qint32 { esPending = 0, esOpen = 1, esClosed = 2 };

class TPurchaseDelivery;

class TPurchaseDeliveryItem;

class TPurchaseDeliveryItemDB : public framework::bo::TKindDB<TPurchaseDeliveryItem> {
public:
    using TKindDB::TKindDB;
    // The rejected quantity's item follows the line's before the values.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TPurchaseDeliveryItem : public framework::bo::TKindObject<TPurchaseDeliveryItem, TPurchaseDeliveryItemDB> {
public:
    static const framework::bo::TKindDecl<TPurchaseDeliveryItem>& Kind();
    TPurchaseDeliveryItem();
    ~TPurchaseDeliveryItem() override;
    TPurchaseDelivery* Delivery = nullptr;
    TStockQuantity Quantity;
    TStockQuantity QuantityRejected;
    bool UpdateStockPrice = true;
    QString RejectReason;
    qint32 PurchaseOrderItemID = 0;
    double PostedQuantity = 0;
    double EventQuantityPosted = 0;
    double AverageQuantityPosted = 0;
    double TaxPayable = 0;
    TStockUnitType UnitType;

    void Save() override;
    QString DisplayString() const override { return Quantity.Stock->Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    TSupplier* GetDeliverySupplier() const;
    TStockSupplier* GetDeliveryStockSupplier();
    TPurchaseOrderItem* RelatedOrderItem();
    double GetTaxRate() const;
    double CalculatedUnitPrice() const { return Quantity.GetAltPriceAsDefSupplyUnit(); }
    double CalculatedLinePrice() const;
    double CalculatedTax();
    double CalculatedTotalPrice();
    double GetUnitsFromTotalPrice(double total, double unitPrice);
    double CalculatedSupplierUnitCost();
    double CalculatedSupplierUnitBaseQty();
    double CalculatedAmortisedDeliveryCostPerSupplyUnit();
    double CalculatedAmortisedDeliveryCostPerBaseUnit();
    void ResyncRejectedStockItem() { QuantityRejected.Stock->Assign(Quantity.Stock.get()); }

    void WriteStockPrice();
    void WriteLocationStockMovement();
    void WriteEventLocationStockMovement();
    void WriteAverageCost();
    qint32 PendingStockID = 0;
    void ResolveLoaded();

protected:
    // The quantities, the pending item, the price flag and what was posted.
    void AssignRest(const TPurchaseDeliveryItem& s) override;
    void ClearRest() override;

private:
    void forgetStockSupplier();
    // The terms of the line's item with the delivery's supplier, looked up
    // once for the pair it was looked up for.
    std::unique_ptr<TStockSupplier> stockSupplier_;
    bool stockSupplierLooked_ = false;
    qint32 lookedStockID_ = 0, lookedSupplierID_ = 0;
};

class TmgrPurchaseDeliveryItem : public framework::bo::TKindManager<TPurchaseDeliveryItem, TPurchaseDeliveryItemDB> {
public:
    TmgrPurchaseDeliveryItem();
    TPurchaseDelivery* Delivery = nullptr;
    // The rows, then each line's stock item.
    void Load();
    TPurchaseDeliveryItem* ObjectByStock(qint32 stockID) const;
    TPurchaseDeliveryItem* ObjectByStockUnlinked(qint32 stockID) const;
    TPurchaseDeliveryItem* ObjectByOrderItemID(qint32 id) const;
    double CalculatedTotalLinePrice() const;
    double CalculatedTotalPrice() const;
    bool HasExcludedTaxItem() const;

protected:
    void Added(TPurchaseDeliveryItem& i) override { i.Delivery = Delivery; }
};

class TPurchaseDeliveryDB : public framework::bo::TKindDB<TPurchaseDelivery> {
public:
    explicit TPurchaseDeliveryDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    // The row, then its closed-at-load mark and previous location.
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TPurchaseDelivery : public framework::bo::TKindObject<TPurchaseDelivery, TPurchaseDeliveryDB> {
public:
    static const framework::bo::TKindDecl<TPurchaseDelivery>& Kind();
    TPurchaseDelivery();
    ~TPurchaseDelivery() override;
    std::unique_ptr<TPurchaseOrder> PurchaseOrder;
    QString OrderNumber;
    TSupplier Supplier;
    QString OverrideSupplierRef;
    double DateDelivered = 0;
    qint32 ClerkID = 0, DepartmentID = 0;
    venue::TLocation Location;
    venue::TLocation PreviousLocation;
    double DeliveryCost = 0, DepositCost = 0, FuelChargeCost = 0, FreightCost = 0, SalesTaxCost = 0, AllowanceCost = 0;
    QStringList Comments;
    TPurchaseOrderState DeliveryState;
    QString InvoiceNumber;
    double InvoiceDate = 0;
    bool Printed = false;
    double TaxLevel = 0;
    double SalesTaxInclusive = 0;
    bool SaleTaxPosted = false, SaleTaxIncPosted = false;
    std::unique_ptr<TmgrPurchaseDeliveryItem> Items;
    TStockUnitType UnitType;
    bool Payed = false;
    bool IsDeleted = false;
    bool ClosedAtLoad = false;
    qint32 EventID = 0;

    void Save() override;
    QString DisplayString() const override { return OrderNumber; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    TmgrPurchaseDeliveryItem& GetItems();

    TPurchaseOrder& GetPurchaseOrder();
    void LoadPurchaseOrder();
    void SetPurchaseOrder(std::unique_ptr<TPurchaseOrder> order);
    void SetOrderNumber(const QString& number);
    bool IsUnscheduled() { return GetPurchaseOrder().ID == 0; }
    bool IsDeliveryClosed() const { return DeliveryState.IsClosed(); }
    bool DeliveryNeedUpdate() const { return IsDeliveryClosed() && !ClosedAtLoad; }
    void CopyDataFromOrder(bool replace, bool setPrice);
    void CopyDataFromOrder_Main();
    void CopyDataFromOrder_Items(bool replace, bool setPrice);
    TPurchaseDeliveryItem* PostDeliveryItem(const TStock& stock, double quantity, bool replace, double price, bool setPrice,
                                            qint32 orderItemID, bool linkUnlinked);
    bool IsOrderOverSatisfied();
    double CalculateSalesTaxExc();
    double CalculateSalesTaxInc();
    double CalculatedItemsTotalPrice();
    double CalculatedItemsTotalLinePrice();
    double CalculatedCostsTotalPrice() const {
        return DeliveryCost + DepositCost + FuelChargeCost + FreightCost + AllowanceCost;
    }
    double CalculatedTotalPrice() { return CalculatedItemsTotalPrice() + DeliveryCost; }
    void WriteDeliveryPrinted();
    // The event's progress state, -1 without an event row.
    qint32 EventProgressState();
    void Load() override;
    qint32 PendingSupplierID = 0, PendingLocationID = 0;
    void ResolveLoaded();
    // The delivery movement type's ID while a save posts the lines, found
    // once for all of them (0: each line looks it up).
    qint32 PostingMoveTypeID = 0;

    // The order object is to be found again (a load gives it its ID).
    void orderLoadedReset() { orderLoaded_ = false; }

protected:
    void AssignRest(const TPurchaseDelivery& s) override;
    void ClearRest() override;

private:
    bool orderLoaded_ = false;
};

class TfltPurchaseDelivery : public framework::bo::TObjectFilter {
public:
    // Leaves FamilyID, LocationID and the states.
    void Clear() {
        OrderID = SupplierID = ClerkID = DepartmentID = 0;
        DateFrom = DateTo = 0;
        PLU.clear();
        DBQueryLimit = 0;
        OrderByDateDesc = false;
        OrderNumber.clear();
        PayedMode = framework::bo::bfUnfiltered;
    }
    qint32 OrderID = 0, SupplierID = 0, ClerkID = 0, DepartmentID = 0, FamilyID = 0, LocationID = 0;
    double DateFrom = 0, DateTo = 0;
    QString PLU;
    TPurchaseOrderStates DeliveryStates;
    qint32 DBQueryLimit = 0;
    bool OrderByDateDesc = false;
    QString OrderNumber;
    framework::bo::TBooleanFilter PayedMode = framework::bo::bfUnfiltered;
};

class TmgrPurchaseDelivery : public framework::bo::TKindManager<TPurchaseDelivery, TPurchaseDeliveryDB> {
public:
    TmgrPurchaseDelivery();
    TfltPurchaseDelivery Filter;
    void Load();
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
};

extern TmgrPurchaseDelivery* PurchaseDeliveryRef;

bool IsDeliveryAlreadyClosed(qint32 id);

void InstallPurchaseDeliveryKind();
void RemovePurchaseDeliveryKind();

} // namespace objects
