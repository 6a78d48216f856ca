#pragma once
// Purchase orders (tblPurchaseOrder) and their lines (tblPurchaseOrderItem).
//
// An order asks one supplier for stock; its lines hold the quantity ordered
// and the price, both per base unit, and read the quantity delivered so far
// (BaseUnitQuantityDelivered, kept by the delivery posting, never written
// here). Saving a line refreshes the item's TotalQuantityOnOrder: what the
// open orders still wait for (ordered less delivered, where positive).
//
// Order numbers: a new order's Ref comes from GenerateUniqueOrderNumber (or,
// when it has none, from its first save). The save takes the numbering row
// lock (tblPurchaseOrderNumbering) in the insert's transaction, so two
// savers, also two processes, never hand out one number; Ref carries a
// unique index as the last word. A number already taken is stepped past
// inside that transaction.
//
// Closing an order (Completed or Cancelled) soft-deletes its deliveries
// that are still open, in the order's save.
//
// Threads: an object belongs to the thread that uses it. PurchaseOrderRef
// is a locked manager; a worker thread reads it through PurchaseOrderByRef,
// which copies the order out under the list lock, on the worker's own
// "GLOBAL" connection.

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/kind.h"
#include "framework/bo/filters.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockunits.h"
#include "objects/stock/supplier.h"

namespace objects {

class TStockSupplier;

inline const QString kPurchaseOrderTable = QStringLiteral("tblPurchaseOrder");
constexpr int kPurchaseOrderRefLength = 30;
inline const QString kPurchaseOrderItemTable = QStringLiteral("tblPurchaseOrderItem");

enum class TEnumPurchaseOrderState : quint8 { osNew = 0, osSubmitted = 1, osCompleted = 2, osCancelled = 3 };
QString ReturnPurchaseOrderStateAsChar(TEnumPurchaseOrderState state);
TEnumPurchaseOrderState ReturnCharAsPurchaseOrderState(const QString& text);

class TPurchaseOrderState {
public:
    TEnumPurchaseOrderState Value = TEnumPurchaseOrderState::osNew;
    QString GetAsChar() const { return ReturnPurchaseOrderStateAsChar(Value); }
    void SetAsChar(const QString& text) { Value = ReturnCharAsPurchaseOrderState(text); }
    // "Pending" (new, submitted) or "Delivered" (completed, cancelled).
    QString GetAsString() const;
    void Assign(const TPurchaseOrderState& other) { Value = other.Value; }
    bool IsClosed() const {
        return Value == TEnumPurchaseOrderState::osCompleted || Value == TEnumPurchaseOrderState::osCancelled;
    }
};

class TPurchaseOrderStates {
public:
    void Clear() { bits_ = 0; }
    bool IsEmpty() const { return bits_ == 0; }
    void Add(TEnumPurchaseOrderState s) { bits_ |= 1u << unsigned(s); }
    void AddNew() { Add(TEnumPurchaseOrderState::osNew); }
    void AddSubmitted() { Add(TEnumPurchaseOrderState::osSubmitted); }
    void AddCompleted() { Add(TEnumPurchaseOrderState::osCompleted); }
    void AddCancelled() { Add(TEnumPurchaseOrderState::osCancelled); }
    bool Contains(TEnumPurchaseOrderState s) const { return bits_ & (1u << unsigned(s)); }
    void Assign(const TPurchaseOrderStates& o) { bits_ = o.bits_; }
    // "'N','A'": the quoted characters in state order.
    QString GetAsString() const;
    QStringList Chars() const;

private:
    unsigned bits_ = 0;
};

class TPurchaseOrder;
class TPurchaseOrderItem;

class TPurchaseOrderItemDB : public framework::bo::TKindDB<TPurchaseOrderItem> {
public:
    using TKindDB::TKindDB;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("  order by ID ")); }
};

class TPurchaseOrderItem : public framework::bo::TKindObject<TPurchaseOrderItem, TPurchaseOrderItemDB> {
public:
    static const framework::bo::TKindDecl<TPurchaseOrderItem>& Kind();
    TPurchaseOrderItem();
    ~TPurchaseOrderItem() override;
    // Not owned.
    TPurchaseOrder* Order = nullptr;
    // Stock item, quantity ordered and price, per base unit.
    TStockQuantity Quantity;
    TStockQuantity QuantityDelivered;
    QString StyleNumber;
    double DateDue = 0;
    bool UpdateStockPrice = false;
    double SavedQuantity = 0;
    double TaxPayable = 0;
    TStockUnitType UnitType;

    void Save() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

    void SetDateDueFromSupplierLeadTimeStartingNow();
    TSupplier* GetOrderSupplier() const;
    // The order supplier's terms for the item (cached); null without.
    TStockSupplier* GetOrderStockSupplier();
    void ClearTempStockSupplier();
    double GetTaxRate() const;
    double CalculatedUnitPrice() const { return Quantity.GetAltPriceAsDefSupplyUnit(); }
    double CalculatedLinePrice() const;
    double CalculatedTax();
    double CalculatedTotalPrice();
    double CalculatedSupplierUnitCost();
    void RecalculateCostBySupplier();
    QString CalculatedSupplierStockCodeAsString();
    QString CalculatedSupplierUnitAsString();
    void WriteStockPrice();
    // A REORDER movement of the change against SavedQuantity.
    void WriteLocationStockMovement();
    // The stock item of a row just read (see purchasingsql.h: LoadByID).
    qint32 PendingStockID = 0;
    void ResolveLoaded();

protected:
    // The quantities, the pending item and the price flag; a clear dates
    // the line by the lead time from now.
    void AssignRest(const TPurchaseOrderItem& s) override;
    void ClearRest() override;

private:
    std::unique_ptr<TStockSupplier> stockSupplier_;
    bool stockSupplierLooked_ = false;
};

class TfltPurchaseOrderItem : public framework::bo::TObjectFilter {
public:
    void Clear() { StockID = 0; DateDueFrom = DateDueTo = 0; }
    TPurchaseOrder* Order = nullptr;
    qint32 StockID = 0;
    double DateDueFrom = 0, DateDueTo = 0;
    // 0 any order, 1 closed orders, 2 open orders.
    int OrderClosedMode = 0;
};

class TmgrPurchaseOrderItem : public framework::bo::TKindManager<TPurchaseOrderItem, TPurchaseOrderItemDB> {
public:
    TmgrPurchaseOrderItem();
    TfltPurchaseOrderItem Filter;
    // The rows, then each line's stock item.
    void Load();
    TPurchaseOrderItem* ObjectByStock(qint32 stockID) const;
    TPurchaseOrderItem* ObjectByStockUnremoved(qint32 stockID) const;
    TPurchaseOrderItem* ObjectByPLU(const QString& plu) const;
    double CalculatedTotalPrice() const;
    double CalculatedTotalQuantity() const;
    double CalculatedTotalQuantityDelivered() const;
    double CalculatedTotalQuantityOutstanding() const;
    bool ContainsDuplicates() const;
    double CalculatedDateDueFirst() const;
    double CalculatedDateDueLast() const;
    bool HasExcludedTaxItem() const;

protected:
    // A new line belongs to the filter's order and is due after its
    // supplier's lead time.
    void Added(TPurchaseOrderItem& i) override;
    bool Matches(const TPurchaseOrderItem& i) const override;
};

class TPurchaseOrderDB : public framework::bo::TKindDB<TPurchaseOrder> {
public:
    explicit TPurchaseOrderDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TPurchaseOrder : public framework::bo::TKindObject<TPurchaseOrder, TPurchaseOrderDB> {
public:
    static const framework::bo::TKindDecl<TPurchaseOrder>& Kind();
    TPurchaseOrder();
    ~TPurchaseOrder() override;
    QString Ref;
    TSupplier Supplier;
    QString SupplierRef;
    double DateCreated = 0, CancelDate = 0;
    qint32 ClerkID = 0, DepartmentID = 0;
    double DeliveryCost = 0;
    QStringList Comments;
    TPurchaseOrderState OrderState;
    bool OrderSent = false;
    double TaxLevel = 0;
    std::unique_ptr<TmgrPurchaseOrderItem> Items;
    TStockUnitType UnitType;
    bool Payed = false;
    bool IsDeleted = false;

    void Save() override;
    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;

    void GenerateUniqueOrderNumber();
    double CalculatedItemsTotalPrice();
    double CalculatedTotalPrice() { return CalculatedItemsTotalPrice() + DeliveryCost; }
    double CalculatedItemsDateDueFirst();
    double CalculatedItemsDateDueLast();
    bool IsOrderClosed() const { return OrderState.IsClosed(); }
    bool IsOrderPartiallySatisfied();
    bool IsOrderSatisfied();
    bool IsOrderOverSatisfied();
    bool IsOrderPayed();
    // Quiet: closes a satisfied open order without asking.
    void ValidateOrderSatisfied(bool quiet);
    TPurchaseOrderItem* PostOrderItem(const TStock& stock, double quantity, bool replace, double price, bool setPrice);
    TmgrPurchaseOrderItem& GetItems();
    void Load() override;
    qint32 PendingSupplierID = 0;
    void ResolveLoaded();

protected:
    // The unit type and the pending supplier are assigned, not cleared.
    void AssignRest(const TPurchaseOrder& s) override;
    void ClearRest() override;
};

class TfltPurchaseOrder : public framework::bo::TObjectFilter {
public:
    TfltPurchaseOrder() { Clear(); }
    // Leaves FamilyID.
    void Clear();
    qint32 SupplierID = 0, ClerkID = 0, DepartmentID = 0, FamilyID = 0;
    double DateFrom = 0, DateTo = 0, DueDateFrom = 0, DueDateTo = 0;
    QString PLU;
    TPurchaseOrderStates OrderStates;
    framework::bo::TBooleanFilter OrderSentMode = framework::bo::bfUnfiltered;
    qint32 DBQueryLimit = 0;
    bool OrderByDateDesc = false;
    QString OrderRef;
    framework::bo::TBooleanFilter PayedMode = framework::bo::bfUnfiltered;
};

class TmgrPurchaseOrder : public framework::bo::TKindManager<TPurchaseOrder, TPurchaseOrderDB> {
public:
    TmgrPurchaseOrder();
    TfltPurchaseOrder Filter;
    // The rows, then each order's supplier.
    void Load();
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Loads the manager; case-sensitive.
    TPurchaseOrder* ObjectByOrderNumber(const QString& ref);
    TPurchaseOrder* ObjectBySupplier(qint32 supplierID);
    double CalculatedTotalPrice();
};

extern TmgrPurchaseOrder* PurchaseOrderRef;

bool IsOrderAlreadyClosed(qint32 id);
bool PurchaseOrderRefExists(qint32 id, const QString& ref);
QString PurchaseOrderLastOrderNumber();
// The order of that Ref copied into order (its lines loaded on demand);
// false when none. Any thread, on its own connection.
bool PurchaseOrderByRef(const QString& ref, TPurchaseOrder& order);
// The item's TotalQuantityOnOrder from the lines of open orders.
void RefreshQuantityOnOrder(framework::bo::TBASEObjectDB& db, qint32 stockID);

void InstallPurchaseOrderKind();
void RemovePurchaseOrderKind();

} // namespace objects
