#pragma once
// Suite orders: a customer's catering order for a suite at an event
// (tblSuiteOrder, TSuiteOrder), its lines (tblSuiteOrderItem,
// TSuiteOrderItem) and its payments (tblSuiteOrderTransaction,
// TSuiteOrderTransaction), with their lists and filters, the pricing, tax
// and payment rules, the completion posting and the printing
// (suiteorderprint.cpp).
//
// Numbers. A new order's OrderNumber and TableNumber are taken again and
// stored in the transaction of its first save, under a lock that holds off
// every other taker of either number, in this process or another
// (SQLite's write lock taken at BEGIN; PostgreSQL's lock of tblSuiteOrder):
// a number generated earlier is only a proposal.
//
// Saving. An order's save is one transaction: the row and its lines and
// payments; for a complete order not yet posted (AdjustOnComplete set) the
// completion posting (movements, suite stock, the sale), the order's second
// write and the customer's balance; the settling of its dynamic payments.
// A failure rolls all of it back, leaves Adjusted false and reaches the
// caller as an exception.
//
// Balances. The customer's Balance is what it owes: completion adds the
// order's total without its tip (CalculatedTotalPriceMinusTip), settling a
// payment takes its amount off. Both are relative updates of the stored
// balance, so concurrent writers never overwrite each other.
//
// Tax. The tax levels and event tax rows one operation needs are read once
// per operation (ReconcileTax, a save, a posting), not once per line.
//
// Threads: an order belongs to the thread that uses it (bobject.h);
// SuiteOrderRef is a locked manager. Printing on a named printer is handed
// to the main thread.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/events/event.h"
#include "objects/stock/stock.h"
#include "objects/suites/customer.h"
#include "objects/suites/sale.h"
#include "objects/suites/servicecharge.h"
#include "objects/suites/suitediscount.h"
#include "objects/suites/suitefamily.h"
#include "objects/suites/suitepantry.h"
#include "objects/suites/suitestock.h"
#include "objects/venue/clerk.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/suite.h"
#include "objects/venue/taxlevel.h"

namespace objects::suites {

inline const QString kSuiteOrderTable = QStringLiteral("tblSuiteOrder");
inline const QString kSuiteOrderItemTable = QStringLiteral("tblSuiteOrderItem");
inline const QString kSuiteOrderTransactionTable = QStringLiteral("tblSuiteOrderTransaction");

// ---- codes ---------------------------------------------------------------------------

enum TEnumSuiteOrderType : uint8_t {
    soAdvanceDayOrder = 0, soEventDayOrder, soRestockCounts, soRestockLevels, soBanquet, soOther
};
enum TEnumSuiteOrderRequestType : uint8_t { rtNone = 0, rtFax, rtInternet, rtEmail, rtPhone, rtOther, rtTill };
enum TEnumSuiteOrderState : uint8_t { ssPending = 0, ssInvoiced, ssComplete };

QString ReturnSuiteOrderTypeAsChar(int type);
TEnumSuiteOrderType ReturnCharAsSuiteOrderType(const QString& text);
TEnumSuiteOrderType ReturnCharAsSuiteOrderTypeDefEDO(const QString& text);
QString ReturnSuiteOrderTypeAsString(int type);
QString ReturnSuiteOrderRequestTypeAsChar(int type);
TEnumSuiteOrderRequestType ReturnCharAsSuiteOrderRequestType(const QString& text);
QString ReturnSuiteOrderStateAsChar(int state);
TEnumSuiteOrderState ReturnCharAsSuiteOrderState(const QString& text);

// Sets of codes; GetAsString is the quoted in-list ("'A','E'"), its members
// in the order of the codes' tables.
class TSuiteOrderTypes {
public:
    uint8_t Bits = 0;
    void Clear() { Bits = 0; }
    bool IsEmpty() const { return Bits == 0; }
    bool Has(TEnumSuiteOrderType t) const { return Bits & (1u << t); }
    void Add(TEnumSuiteOrderType t) { Bits |= uint8_t(1u << t); }
    void AddAdvanceDayOrder() { Add(soAdvanceDayOrder); }
    void AddEventDayOrder() { Add(soEventDayOrder); }
    void AddRestock() { Add(soRestockCounts), Add(soRestockLevels); }
    void AddBanquet() { Add(soBanquet); }
    void AddOther() { Add(soOther); }
    QString GetAsString() const;
};
class TSuiteOrderRequestTypes {
public:
    uint8_t Bits = 0;
    void Clear() { Bits = 0; }
    bool IsEmpty() const { return Bits == 0; }
    bool Has(TEnumSuiteOrderRequestType t) const { return Bits & (1u << t); }
    void Add(TEnumSuiteOrderRequestType t) { Bits |= uint8_t(1u << t); }
    void AddTill() { Add(rtTill); }
    QString GetAsString() const;
};
class TSuiteOrderStates {
public:
    uint8_t Bits = 0;
    void Clear() { Bits = 0; }
    bool IsEmpty() const { return Bits == 0; }
    bool Has(TEnumSuiteOrderState s) const { return Bits & (1u << s); }
    void Add(TEnumSuiteOrderState s) { Bits |= uint8_t(1u << s); }
    void AddPending() { Add(ssPending); }
    void AddInvoiced() { Add(ssInvoiced); }
    void AddComplete() { Add(ssComplete); }
    QString GetAsString() const;
};

bool IsRestockOrderType(int type);

class TSuiteOrder;
class TCustomerInvoice;

// ---- lines -----------------------------------------------------------------------------

class TSuiteOrderItem;
class TSuiteOrderTransaction;

class TSuiteOrderItemDB : public TStoredRowsDB<TSuiteOrderItem> {
public:
    using TStoredRowsDB::TStoredRowsDB;
    // The taxes reconciled and the figures worked out once for the
    // statement; an amount that is no number refuses it.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteOrderItem : public framework::bo::TKindObject<TSuiteOrderItem, TSuiteOrderItemDB> {
public:
    static const framework::bo::TKindDecl<TSuiteOrderItem>& Kind();
    TSuiteOrderItem();
    ~TSuiteOrderItem() override;
    TSuiteOrder* Order = nullptr; // not owned
    TStockQuantity Quantity;
    qint32 GenericCategoryID = 0;
    QString GenericStockDescription;
    TStockUnitType VirtualUnitType;
    double TaxInclusive = 0, TaxExclusive = 0;
    bool ParLevelChanged = false;
    double BaseUnitQOH = 0, BaseUnitPAR = 0;
    double UnitCost = 0;
    TServiceDescription ServiceDescription;
    double DiscountAmount = 0;
    bool CanGeneratePrice = true;
    qint32 GenericPantryID = 0;
    bool Printed = false;

    TStock& Stock() const { return *Quantity.Stock; }
    double GetVirtualUnitAmount() const { return Quantity.AmountFromDisplay(VirtualUnitType); }
    void SetVirtualUnitAmount(double v) { Quantity.AmountSetFromDisplay(VirtualUnitType, v); }
    double GetVirtualUnitPrice() const { return Quantity.AltPriceFromDisplay(VirtualUnitType); }
    void SetVirtualUnitPrice(double v) { Quantity.AltPriceSetFromDisplay(VirtualUnitType, v); }

    double CalculatedLineTotal(bool flag) const;
    double CalculatedTotalPrice(bool flag) const;
    double CalculatedTotalPriceIncDiscount(bool flag);
    double CalculatedUnitPriceIncDiscount(bool flag);
    double CalculatedUnitPrice() const { return GetVirtualUnitPrice(); }
    void ReconcileUnitPriceByPriceLevel(const TPriceLevel* level);
    double ServiceChargeAmount(bool flag, double fraction) const;
    void CalculateTaxByStock(int n, double& inclusive, double& exclusive, bool flag);
    void CalculateTaxByEventStock(int n, double& inclusive, double& exclusive, bool flag);
    // The event rules for an order whose event is not pending, else the stock rules.
    bool UsesEventTax() const;
    void ReconcileTax(bool flag);
    void CalculatedTaxBrokenOut(std::array<double, 8>& out, bool flag);
    void PerformSnap(bool keepInactive);
    void InitializeSuiteStockParLevel(bool keepInactive);
    void InitializeSuiteStockQuantityOnHand();
    // Raises "Could not save SuiteStock ParLevel override." without suite or stock.
    void SaveSuiteStockParLevel();
    // The category the line prints under (its generic category when set).
    qint32 CategoryID() const { return GenericCategoryID ? GenericCategoryID : Stock().CategoryID; }
    QString CategoryText() const;
    QString DocketName() const;

    QString DisplayString() const override { return Stock().Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void Save() override;

protected:
    void AssignRest(const TSuiteOrderItem& s) override;
    void ClearRest() override;

private:
    friend class TSuiteOrderItemDB;
    // The figures a statement writes that are worked out from the line
    // (selling-unit quantity and price, total, line total), made once
    // for it.
    struct TWrittenFigures {
        double sellQuantity = 0, sellPrice = 0, total = 0, lineTotal = 0;
    } written_;
    template <double TWrittenFigures::*F>
    static framework::bo::TKindColumn<TSuiteOrderItem> WorkedOutFigure(const char* name);
};

class TfltSuiteOrderItem : public framework::bo::TObjectFilter {
public:
    TSuiteOrder* SuiteOrder = nullptr;
    const framework::bo::TBASEObject* Stock = nullptr;
    quint8 InvoicedMode = 0;
    void Clear() { Stock = nullptr; }
};

class TmgrSuiteOrderItem : public framework::bo::TKindManager<TSuiteOrderItem, TSuiteOrderItemDB> {
public:
    TmgrSuiteOrderItem() : TKindManager(nullptr) {}
    TfltSuiteOrderItem Filter;
    TSuiteOrderItem* ObjectByStock(const framework::bo::TBASEObject* stock) const;
    TSuiteOrderItem* ObjectByStockID(qint32 stockID) const;
    TSuiteOrderItem* ObjectByStockUnremoved(const framework::bo::TBASEObject* stock) const;
    TSuiteOrderItem* ObjectByPLU(const QString& text) const;
    double CalculatedTotalPrice(bool flag) const;
    double CalculatedDiscountableItemsPrice(TSuiteDiscount* discount, bool flag) const;
    double CalculatedTotalQuantity() const;
    double CalculatedTotalTaxExclusive(bool flag) const;
    double CalculatedTotalTaxInclusive(bool flag) const;
    void CalculatedTaxBrokenOut(std::array<double, 8>& out, bool flag) const;
    bool ContainsDuplicates() const;
    bool RemoveEmptyItems();
    void ReconcileTax(bool flag);
    void SetAmountToPAR();
    void SortByCategory();
    bool HasItemsInPantry(TSuitePantry& pantry, bool flag) const;
    // Marks every line removed, then un-removes those of the family's stock.
    bool ImportStockFamilyItemsInclusive(TStockFamily* family);
    // A line for each member of the family (saleable only when asked), snapped.
    bool ImportStockFamilyItems(TStockFamily* family, bool saleableOnly);
    // The line of the stock, its linked stock below it up to ten levels;
    // a stock already on the order is never added twice.
    void ExecuteAddItemStock(const TStock& stock, int depth, qint32 quantityFamilyID, double amount);
    void AddStockLinks(const TStock& stock, int depth);
    // Lines in a visiting order, the flag's selection.
    std::vector<TSuiteOrderItem*> Selected(bool flag) const;
    std::vector<TSuiteOrderItem*> All() const;

protected:
    void Added(TSuiteOrderItem& item) override { item.Order = Filter.SuiteOrder; }
    // The copy out of the reference takes the lines the filter lets through.
    bool Matches(const TSuiteOrderItem& item) const override;
};

// ---- payments -----------------------------------------------------------------------

class TSuiteOrderTransactionDB : public TStoredRowsDB<TSuiteOrderTransaction> {
public:
    using TStoredRowsDB::TStoredRowsDB;
    // An amount or tip that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteOrderTransaction : public framework::bo::TKindObject<TSuiteOrderTransaction, TSuiteOrderTransactionDB> {
public:
    static const framework::bo::TKindDecl<TSuiteOrderTransaction>& Kind();
    TSuiteOrderTransaction();
    ~TSuiteOrderTransaction() override;
    TSuiteOrder* Order = nullptr; // owned only when OwnsOrder
    TPaymentType PaymentType = ptCash;
    QString PaymentCCType, PaymentCCName, PaymentCCNumber;
    double PaymentCCExpiry = 0;
    double Amount = 0;
    double DateCreated = 0;
    bool InvoicePayment = false;
    bool Dynamic = false;
    bool Adjusted = false;
    double TipAmount = 0;
    QString Comments, Authorisation, ExpiryStr;
    qint32 LogicalID = 0;
    bool PriorAuthed = false;
    qint32 TagID = 0;
    bool AddedToSale = false;
    bool OwnsOrder = false;

    int GetPaymentTypeAsInteger() const { return ReturnPaymentTypeAsInteger(PaymentType); }
    void SetPaymentTypeAsInteger(qint64 code) { PaymentType = ReturnIntegerAsPaymentType(code); }
    QString GetPaymentTypeAsString() const { return ReturnPaymentTypeAsString(PaymentType); }
    bool IsPaymentTypeCash() const { return PaymentType == ptCash; }
    bool IsPaymentTypeCreditCard() const { return PaymentType == ptCreditCard; }
    bool IsPaymentTypeEscrow() const { return PaymentType == ptEscrow; }
    bool IsPaymentTypeComp() const { return PaymentType == ptComp; }
    bool IsPaymentTypeADO() const { return PaymentType == ptADO; }
    void ImportPaymentDetailsFromCustomer();
    qint32 GenerateLogicalID();
    QString PaymentCCNumberMasked() const { return ReturnCreditCardMasked(PaymentCCNumber); }
    // Posts a settled payment of a complete order into its sale once.
    void Save() override;

    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TSuiteOrderTransaction& s) override;
    void ClearRest() override { Dynamic = false; }

private:
    std::unique_ptr<TSuiteOrder> ownOrder_;
    friend class TSuiteOrderTransactionDB;
};

class TfltSuiteOrderTransaction : public framework::bo::TObjectFilter {
public:
    TSuiteOrder* SuiteOrder = nullptr;
    const framework::bo::TBASEObject* Customer = nullptr;
    quint8 CashMode = 0, CreditCardMode = 0, EscrowMode = 0, InvoicedMode = 0;
    void Clear() {
        Customer = nullptr;
        CashMode = CreditCardMode = EscrowMode = InvoicedMode = 0;
    }
};

class TmgrSuiteOrderTransaction : public framework::bo::TKindManager<TSuiteOrderTransaction, TSuiteOrderTransactionDB> {
public:
    TmgrSuiteOrderTransaction() : TKindManager(nullptr) {}
    TfltSuiteOrderTransaction Filter;
    bool OwnsOrders = false;
    TSuiteOrderTransaction* ObjectByDynamicPayment() const;
    TSuiteOrderTransaction* ObjectByInvoicePaymentDynamic() const;
    double CalculatedTotalAmount() const;
    double CalculatedNonDynamicTotalAmount() const;
    double CalculatedNonAdjustedTotalAmount() const;
    double CalculatedDynamicTotalAmount() const;
    double CalculatedDynamicTotalCreditAmount() const;
    double CalculatedInvoicePaymentTotalAmount() const;
    int CountDynamicTransactions() const;
    double CalculatedTipAmount(bool notAdjusted) const;
    double CalculatedTipNonDynamic() const;
    void SetDynamicTransactionsStatic(bool adjustedOnly, const QString& receipt);
    void UpdateDynamicTransactions(TPaymentType type, const QString& cardType, const QString& cardName, const QString& cardNumber,
                                   double cardExpiry, const QString& comments, const QString& expiryText,
                                   const QString& authorisation, qint32 tagID);
    std::vector<TSuiteOrderTransaction*> All() const;

protected:
    void Added(TSuiteOrderTransaction& t) override {
        t.Order = Filter.SuiteOrder;
        t.OwnsOrder = OwnsOrders;
    }
    // The copy out of the reference takes the payments the filter lets through.
    bool Matches(const TSuiteOrderTransaction& t) const override;
};

// ---- the order ------------------------------------------------------------------------

// The card of a payment as the card dialog is asked to approve it.
struct TCardCheckRequest {
    QString number, terminalID, cardNumber, expiryMMYY, authorisation;
    qint64 reference = 0;
    qint32 clerkLogicalID = 0;
    qint64 firstCents = 0, secondCents = 0;
};
struct TCardCheckResult {
    bool approved = false;
    QString result1, result2, result3;
};
// The card verification dialog, installed by the program (main thread).
using TCardCheck = std::function<TCardCheckResult(const TCardCheckRequest&)>;
void SetSuiteCardCheck(TCardCheck check);

class TSuiteOrderDB : public framework::bo::TKindDB<TSuiteOrder> {
public:
    using TKindDB::TKindDB;
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itAutoNumberIdentity; }
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void ObjectsLoaded() override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TSuiteOrder : public framework::bo::TKindObject<TSuiteOrder, TSuiteOrderDB> {
public:
    static const framework::bo::TKindDecl<TSuiteOrder>& Kind();
    TSuiteOrder();
    ~TSuiteOrder() override;

    QString OrderNumberPrefix;
    QString OrderNumber;
    TEnumSuiteOrderType OrderType = soEventDayOrder;
    TEnumSuiteOrderRequestType RequestType = rtNone;
    TCustomer Customer;
    TCustomerTaxStatus CustomerTaxStatus = ctTaxed;
    TEvent Event;
    venue::TSuite Suite;
    venue::TClerk Clerk;
    venue::TClerk CaptainClerk;
    double DateCreated = 0;
    TEnumSuiteOrderState OrderState = ssPending;
    qint32 CustomerInvoiceID = 0;
    TServiceCharge ServiceCharge;
    double ServiceChargeAmount = 0;
    double ServiceTip = 0;
    TSuiteDiscount SuiteDiscount;
    double SuiteDiscountAmount = 0;
    std::array<bool, 4> ActiveTaxLevel{};
    bool SummaryPrinted = false;
    QStringList Comments;
    bool InternalOrder = false;
    bool Adjusted = false;
    qint32 MasterLocationID = 0;
    double ActualDate = 0;
    bool IsRefund = false;
    TSale Sale;
    double ServiceChargeTaxInclusive = 0;
    double ServiceChargeTaxExclusive = 0;
    qint32 TableNumber = 0;

    std::unique_ptr<TmgrSuiteOrderItem> Items;
    std::unique_ptr<TmgrSuiteOrderTransaction> Transactions;
    double DynamicServiceTip = 0;
    bool PrintOnSave = false;
    std::unique_ptr<TSuiteOrder> PreviousOrder;
    bool SaveOrderState = true;
    bool AdjustOnComplete = true;

    // Numbers.
    QString GetOrderNumber() const { return OrderNumberPrefix + OrderNumber; }
    void GenerateUniqueOrderNumber();
    void DetermineOrderNumberPrefixByOrderType();
    qint32 GenerateUniqueTableNumber();
    qint32 GetSaleID() const;
    bool IsOrderInvoiced() const { return OrderState == ssInvoiced; }
    bool IsOrderComplete() const { return OrderState == ssComplete; }
    bool IsRestock() const { return IsRestockOrderType(OrderType); }
    bool EventIDExistsInIDList(const QString& text) const;
    void ReconcileCaptainClerkBySuite();
    TSuiteFamily& GetSuiteFamily();
    TCustomerInvoice* CreateCustomerInvoice();
    bool CustomerInvoiceCreated() const { return invoice_ != nullptr; }
    void FreeCustomerInvoice();

    // Lines.
    TSuiteOrderItem* PostOrderItem(const TStock& stock, bool replaceAmount, bool replacePrice, double price, double amount);
    bool RemoveEmptyStockFamilyItems() { return Items && Items->RemoveEmptyItems(); }
    void RemoveAllStockFamilyItems();
    void GenerateItemValuesToMinimumLevels();
    void SetSubjectsZeroID();
    void ClearOther();

    // Pricing.
    qint32 DeterminePriceLevelIDByOrderType() const;
    void DeterminePriceLevelByOrderType(TPriceLevel& level);
    void DeterminePriceLevelByCustomer(TPriceLevel& level);
    void DeterminePriceLevelByCustomerAndOrderType(TPriceLevel& level);
    void GeneratePriceLevelPrices(const TPriceLevel& level);
    void ReconcileServiceChargeByOrderType();
    void ReconcileServiceChargeByCustomer();
    void ReconcileServiceChargeByCustomerAndOrderType();
    double GenerateServiceChargeAmount(const TServiceCharge* charge, bool unprintedOnly);
    void ReconcileSuiteDiscountByCustomer();
    double GenerateSuiteDiscountAmount(TSuiteDiscount* discount, bool unprintedOnly);
    void ApplyDiscountToItems();
    void ReconcileActiveTaxLevelsFromConfig();
    void ReconcileTax(bool flag);
    void ReconcileServiceChargeTax(bool reconcile, bool flag);
    bool CalculatedServiceChargeTaxBrokenOut(bool reconcile, std::array<double, 8>& out, bool flag);
    void ReconcileItems();
    double GetServiceCharge(bool flag);
    double GetServiceChargeTaxInclusive(bool flag);
    double GetServiceChargeTaxExclusive(bool flag);
    double GetSuiteDiscountAmount(bool flag);

    // Totals.
    double CalculatedItemsPrice(bool flag);
    double CalculatedDiscountableItemsPrice(TSuiteDiscount* discount, bool flag);
    double CalculatedTaxInclusive(bool flag);
    double CalculatedTaxExclusive(bool flag);
    bool CalculatedTaxBrokenOut(std::array<double, 8>& out, bool flag);
    double CalculatedTotalPrice(bool flag);
    double CalculatedTotalPriceMinusTip();
    double CalculatedNonDynamicTransactionsTotalAmount();
    double CalculatedNonAdjustedTransactionsTotalAmount();
    double CalculatedDynamicTransactionsTotalAmount();
    double CalculatedCredits();
    double CalculatedTotalTransactions();
    double CalculatedTotalBalance();
    double CalculatedSubTotal();
    double CalculatedSubTotalNonDynamic();
    int CountDynamicTransactions();

    // Payments.
    TSuiteOrderTransaction* PostOrderTransaction(TPaymentType type, double amount);
    double PostDynamicTransaction(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                  const QString& cardNumber, double cardExpiry, double amount, bool replace,
                                  bool limitToOutstanding, double tip);
    void ClearDynamicTransactions();
    void ClearInvoiceTransactions();
    void SetDynamicTransactionsStatic(bool adjustedOnly, const QString& receipt);
    void UpdateDynamicTransactions(TPaymentType type, const QString& cardType, const QString& cardName,
                                   const QString& cardNumber, double cardExpiry, const QString& comments,
                                   const QString& expiryText, const QString& authorisation, qint32 tagID);
    void PostDynamicServiceTip(double tip) { DynamicServiceTip = tip; }
    void SetDynamicServiceTipStatic();
    bool HasNonAdjustedTransactions();
    int CountNonAdjustedTransactions();
    TSuiteOrderTransaction* GetUnAdjustedUnAuthedTransaction();
    TSuiteOrderTransaction* GetLastCCTransaction();
    bool GetAssignedCreditCard(QString& number, double& expiry);
    void AddResultReceipt(const QString& text);

    // Posting (in the transaction of Save).
    void PerformAdjustments();

    // Printing (suiteorderprint.cpp).
    void GetPrinterHeader(QStringList& lines, TSuitePantry* pantry, bool fromPrevious, venue::TTill* till);
    QString GetPrinterItems(QStringList& lines, TSuitePantry* pantry, qint32& category, bool voidPrevious, bool fullQuantities,
                            bool unprintedOnly);
    void GetPrinterItemsNormal(QStringList& lines, bool consolidate, bool unprintedOnly);
    bool HasPrintableItems(bool unprintedOnly);
    void PerformReceiptPrinting(bool voidPrevious, bool fullQuantities);
    bool PrintUnPrintedItems();
    void PrintTillReceipt(qint32 tillLogicalID, double suiteDiscountAmount, double serviceChargeAmount, const QString& text);

    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void Load() override;
    void Save() override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;

    // The tax level n (1 to 4) and the event tax row of an operation, read
    // once while a TTaxScope of this order is open.
    venue::TTaxLevel* TaxLevel(int n);
    struct TEventTaxRow {
        bool found = false, isIncluded = false, isGross = false, isActive = false, isAlternative = false;
        double percentage = 0;
    };
    TEventTaxRow EventTaxRow(int n, qint32 priceLevelID, qint32 categoryID);
    class TTaxScope {
    public:
        explicit TTaxScope(TSuiteOrder& order);
        ~TTaxScope();
        TTaxScope(const TTaxScope&) = delete;
        TTaxScope& operator=(const TTaxScope&) = delete;

    private:
        TSuiteOrder& order_;
    };
    // Reads of tax levels and event tax rows that reached the database
    // (tests and the bench compare statements per saved line).
    static int TaxReads();

protected:
    void AssignRest(const TSuiteOrder& s) override;
    void ClearRest() override;

private:
    friend class TSuiteOrderDB;
    bool suiteStockAdjust(TSuiteOrderItem& item, double quantity);
    void takeNumbers();
    std::unique_ptr<TCustomerInvoice> invoice_;
    std::unique_ptr<TSuiteFamily> family_;
    bool numberProposed_ = false, tableProposed_ = false;
    int taxDepth_ = 0;
    std::map<int, std::unique_ptr<venue::TTaxLevel>> taxLevels_;
    std::map<std::tuple<int, qint32, qint32>, TEventTaxRow> eventTax_;
};

class TfltSuiteOrder : public framework::bo::TObjectFilter {
public:
    const framework::bo::TBASEObject* CustomerInvoice = nullptr;
    const framework::bo::TBASEObject* Customer = nullptr;
    const framework::bo::TBASEObject* Event = nullptr;
    const framework::bo::TBASEObject* Suite = nullptr;
    const framework::bo::TBASEObject* Clerk = nullptr;
    const framework::bo::TBASEObject* Captain = nullptr;
    const TStockFamily* StockFamily = nullptr;
    double DateFrom = 0, DateTo = 0;
    QString PLU;
    TSuiteOrderTypes OrderTypes;
    TSuiteOrderStates OrderStates;
    TSuiteOrderRequestTypes RequestTypes;
    framework::bo::TBooleanFilter InternalOrder = framework::bo::bfUnfiltered;
    framework::bo::TBooleanFilter InvoicedCustomer = framework::bo::bfUnfiltered;
    QString OrderNumberText;
    QString EventList;
    qint32 TableNumber = 0;
    framework::bo::TBooleanFilter TableNumberExists = framework::bo::bfUnfiltered;
    qint32 DBQueryLimit = 0;
    void Clear();
    bool Match(TSuiteOrder& order) const;
};

class TmgrSuiteOrder : public framework::bo::TKindManager<TSuiteOrder, TSuiteOrderDB> {
public:
    TmgrSuiteOrder();
    TfltSuiteOrder Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TSuiteOrder* ObjectByOrderNumber(const QString& text);
    TSuiteOrder* ObjectByCode(const QString&) {
        Load();
        return nullptr;
    }
    int CountEventOrdersPrintable(const framework::bo::TBASEObject* event) const;
    int SetEventAdvanceDayOrdersComplete(const framework::bo::TBASEObject* event);
    int SetEventEventDayOrdersComplete(const framework::bo::TBASEObject* event);
    void SetEventOrdersPrinted(const framework::bo::TBASEObject* event, TEnumSuiteOrderType type);
    QString EventDecriptions() const;
    void SortByEventCustomerSuite();
    void GetConsolidatedReceiptItems(QString& text);

    double PostDynamicTransactions(bool setDetails, TPaymentType type, const QString& cardType, const QString& cardName,
                                   const QString& cardNumber, double cardExpiry, double amount, bool replace,
                                   bool keepRemainder, qint32 excludedID);
    // The credit the orders that paid too much gave the others.
    double PostCredits();
    bool HasCredits();
    void ClearDynamicTransactions();
    void SetDynamicTransactionsStatic(bool adjustedOnly, const QString& text);
    bool PostDynamicServiceTip(double tip);
    void SetDynamicServiceTipStatic();
    double CalculatedDynamicTransactionsTotalAmount();
    double CalculatedDynamicTipsTotalAmount() const;
    double CalculatedTotalPrice();
    double CalculatedTotalBalance();
    std::vector<TSuiteOrder*> All() const;

protected:
    void Added(TSuiteOrder& order) override { order.DB->DirectorCode = DB->DirectorCode; }
};

extern TmgrSuiteOrder* SuiteOrderRef;

bool SuiteOrderNumberExists(qint32 id, const QString& number);
QString SuiteOrderLastOrderNumber();
qint32 GetNextTableNumber(const framework::bo::TBASEObject* event);

// A card payment through the card verification dialog (approved: true).
bool PostCreditCardPayment(TSuiteOrder& order, double first, double second, TSuiteOrderTransaction& transaction,
                           QString& result1, QString& result2, QString& result3, const QString& number);

// Till receipts (suiteorderprint.cpp).
bool PrintCustomerSummaryReceipt(qint32 customerLogicalID, qint32 suiteLogicalID, qint32 tillLogicalID,
                                 qint32 captainLogicalID, int copies, qint32 tableNumber);
bool PrintSuiteCustomerWithoutEDOReceipt(qint32 tillLogicalID);

// A docket for a pantry's named printer: the rows, bold ones marked.
struct TDocketRow {
    QString text;
    bool bold = false;
};
// Prints on the installed printer of that exact name; false when there is
// none. Runs on the main thread (a worker's call waits for it there).
bool PrintDocketOnPrinter(const QString& printerName, const std::vector<TDocketRow>& rows);
// What stands in for the printers in tests (null: the installed printers).
using TDocketPrinter = std::function<bool(const QString& printerName, const std::vector<TDocketRow>& rows)>;
void SetDocketPrinter(TDocketPrinter printer);

void InstallSuiteOrderKinds();
void RemoveSuiteOrderKinds();

} // namespace objects::suites
