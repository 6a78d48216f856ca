#pragma once
// Vending: vendors (tblVendorClerk) and their types (tblVendorType), the
// vending settings of a workstation (tblVendingWorkstation) and of a stock
// category (tblVendingCategory), and vendor event orders
// (tblVendorEventOrder) with their lines (tblVendorEventOrderItem) and
// payments (tblVendorEventOrderTransaction).
//
// An order is Pending while the vendor trades and Closed once settled.
// Saving a Closed order that is not yet Adjusted posts it as a back-office
// sale (TSale). The sale and the order row are written in one transaction:
// Adjusted becomes true only once the sale row holds its ID, and a sale that
// cannot be stored leaves nothing written, the order Closed and unposted,
// and the reason shown through the error handler.
//
// Order numbers are text that follows the most recently created order
// (AlphaNumericIncrement). A new order takes its number inside its insert
// transaction, under a lock of the table where the engine has one, and the
// table keeps OrderNumber unique: two workstations closing orders at once
// never share a number.
//
// Lists an operator or a screen hands in (ExcludedIDs, logical ID lists)
// are read as integers; an entry that is no whole number is dropped, so no
// text of them reaches a statement.
//
// Owned records (clerk, event, location, sale, a line's stock) are set by
// ID while a row is read and load on first use.
//
// Threads: the caller's, as bobject.h. Receipts (vendorreceipt.cpp) build
// their text on the caller's thread and send it from a worker (see
// PrintReceipt).

#include <functional>
#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "objects/events/event.h"
#include "objects/stock/stock.h"
#include "framework/bo/kind.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockunits.h"
#include "objects/venue/clerk.h"
#include "objects/venue/location.h"

namespace objects {
class TStockFamily;
}

namespace objects::suites {

class TSale;

inline const QString kVendorClerkTable = QStringLiteral("tblVendorClerk");
inline const QString kVendorTypeTable = QStringLiteral("tblVendorType");
inline const QString kVendingWorkstationTable = QStringLiteral("tblVendingWorkstation");
inline const QString kVendingCategoryTable = QStringLiteral("tblVendingCategory");
inline const QString kVendorEventOrderTable = QStringLiteral("tblVendorEventOrder");
inline const QString kVendorEventOrderItemTable = QStringLiteral("tblVendorEventOrderItem");
inline const QString kVendorEventOrderTransactionTable = QStringLiteral("tblVendorEventOrderTransaction");

// The whole numbers of a comma list, entries that are none dropped.
QList<qint32> ParseIDList(const QString& list);
bool IDInList(qint32 id, const QString& list);

// ---- vending workstations and categories -------------------------------------

enum TVendorSortOrder : uint8_t { vsoBadge = 0, vsoName = 1 };
TVendorSortOrder ReturnCharAsVendorSortOrder(const QString& text);
QString ReturnVendorSortOrderAsChar(TVendorSortOrder order);

class TVendingWorkstation;
using TVendingWorkstationDB = framework::bo::TKindDB<TVendingWorkstation>;

class TVendingWorkstation : public framework::bo::TKindObject<TVendingWorkstation> {
public:
    static const framework::bo::TKindDecl<TVendingWorkstation>& Kind();
    TVendingWorkstation();
    qint32 WorkstationID = 0;
    qint32 LocationID = 0;
    qint32 VendingPrintComPort = 0;
    QString TrailerText;
    TVendorSortOrder VendorSortOrder = vsoBadge;
    QString GetVendorSortOrderAsChar() const { return ReturnVendorSortOrderAsChar(VendorSortOrder); }
    void SetVendorSortOrderAsChar(const QString& text) { VendorSortOrder = ReturnCharAsVendorSortOrder(text); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrVendingWorkstation : public framework::bo::TKindManager<TVendingWorkstation> {
public:
    TmgrVendingWorkstation();
    TVendingWorkstation* ObjectByWorkstation(qint32 workstationID) const;
};

extern TmgrVendingWorkstation* VendingWorkstationRef;

// By workstation ID (0: none). Get… of a workstation without a row answer
// the defaults (port 0, no trailer, by badge); GetVendingWorkstation makes
// and saves the row.
TVendingWorkstation* GetVendingWorkstation(qint32 workstationID);
qint32 GetVendingWorkstationComPort(qint32 workstationID);
QString GetVendingWorkstationTrailer(qint32 workstationID);
QString GetVendingWorkstationTrailerFormatted(qint32 workstationID);
// False for no workstation; true when it has no row or shows by badge.
bool GetVendingWorkstationVendorSortOrder(qint32 workstationID);
bool VendingWorkstationLocation(qint32 workstationID, venue::TLocation& location);
bool VendingLocationGlobal(venue::TLocation& location);
bool SetVendingWorkstationLocation(qint32 workstationID, qint32 locationID);
bool SetVendingWorkstationComPort(qint32 workstationID, qint32 port);
bool SetVendingWorkstationTrailer(qint32 workstationID, const QString& text);
bool SetVendingWorkstationVendorSortOrder(qint32 workstationID, bool byBadge);
// This computer's workstation row ID as the back-office connection knows it.
qint32 ThisWorkstationID();

// A backslash and two hex digits become that character (00 and non-hex
// pairs stay as written, as does a backslash too near the end).
QString FormatTrailerEscapes(const QString& text);

class TVendingCategory;
class TVendingCategoryDB : public framework::bo::TKindDB<TVendingCategory> {
public:
    explicit TVendingCategoryDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { WithComputed = true; }
    void GetSelectSQL(framework::bo::TSQLStrings& lines) override;
    // A stored 0 reads as 1.
    void LoadObject(framework::bo::TBASEQuery& query) override;
};

class TVendingCategory : public framework::bo::TKindObject<TVendingCategory, TVendingCategoryDB> {
public:
    static const framework::bo::TKindDecl<TVendingCategory>& Kind();
    TVendingCategory();
    qint32 CategoryID = 0;
    qint32 CategoryLogicalID = 0; // read with the row, not stored
    QString CategoryDescription;  // read with the row, not stored
    double MinimumLoadQty = 1;
    // A stored 0 read as 1: written back at the next save.
    bool StoredZero = false;
    void Save() override;
    QString DisplayString() const override { return CategoryDescription; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void ClearRest() override { MinimumLoadQty = 1; }
};

class TmgrVendingCategory : public framework::bo::TKindManager<TVendingCategory, TVendingCategoryDB> {
public:
    TmgrVendingCategory();
    TVendingCategory* ObjectByCategory(qint32 categoryID) const;
    QString GetLogicalIDList() const;
    void SetLogicalIDList(const QString& text);
    void AddCategoryByLogicalID(qint32 logicalID);
};

extern TmgrVendingCategory* VendingCategoryRef;
double VendingCategoryQuantity(qint32 categoryID);

// ---- vendors -------------------------------------------------------------------

class TmgrVendorTypeCategory;

class TVendorType;
using TVendorTypeDB = framework::bo::TKindDB<TVendorType>;

class TVendorType : public framework::bo::TKindObject<TVendorType> {
public:
    static const framework::bo::TKindDecl<TVendorType>& Kind();
    TVendorType();
    ~TVendorType() override;
    QString Description;
    bool TabLoads = false, TabCommission = false, TabVendorTypes = false, TabVendors = false, TabPreferences = false;
    // The categories the type carries (vendortypecategory.h).
    std::unique_ptr<TmgrVendorTypeCategory> Categories;
    QString DisplayString() const override { return Description; }
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }
    void CreateSubjects() override;
    void DestroySubjects() override;
    void LoadSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    TmgrVendorTypeCategory& GetCategories();
    // The given list := copies of the active entries' categories (removed
    // entries included); nothing without a list.
    void ExportCategories(objects::TmgrStockCategory* categories);
};

class TmgrVendorType : public framework::bo::TKindManager<TVendorType> {
public:
    TmgrVendorType();
    TVendorType* ObjectByDescription(const QString& text);
};

extern TmgrVendorType* VendorTypeRef;
bool VendorTypeNameExists(qint32 id, const QString& description);

class TVendorClerk;
class TVendorClerkDB : public framework::bo::TKindDB<TVendorClerk> {
public:
    using TKindDB::TKindDB;
    // A balance that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
};

class TVendorClerk : public framework::bo::TKindObject<TVendorClerk, TVendorClerkDB> {
public:
    static const framework::bo::TKindDecl<TVendorClerk>& Kind();
    TVendorClerk();
    qint32 ClerkID = 0;
    qint32 VendorTypeID = 0;
    QString BadgeNumber;
    double TotalBalance = 0;
    venue::TClerk& GetClerk();
    // "B12 - N" by badge (or for a workstation without a vending row),
    // "N - B12" by name; without a badge the name alone.
    QString DisplayString() const override;
    QString DisplayStringFor(TVendorSortOrder order) const;
    bool ClerkLogicalIDExistsInIDList(const QString& list);
    bool ObjectMatch(const framework::bo::TBASEObject* other, const QString&) const override { return other && other->ID == ID; }

private:
    mutable venue::TClerk clerk_;
    mutable qint32 clerkLoaded_ = 0;
};

class TmgrVendorClerk : public framework::bo::TKindManager<TVendorClerk, TVendorClerkDB> {
public:
    TmgrVendorClerk();
    TVendorClerk* ObjectByClerk(qint32 clerkID);
};

extern TmgrVendorClerk* VendorClerkRef;

// A vendor's name is its clerk's full name (the name its list shows): true
// when a vendor other than ID is a clerk of that name.
bool VendorClerkNameExists(qint32 id, const QString& fullName);

// ---- vendor event orders ------------------------------------------------------

enum TEnumVendorEventOrderState : uint8_t { ssPending = 0, ssClosed = 1 };
QString ReturnVendorEventOrderStateAsChar(int state);
TEnumVendorEventOrderState ReturnCharAsVendorEventOrderState(const QString& text);
QString ReturnVendorEventOrderStateAsString(int state);

class TVendorEventOrderStates {
public:
    bool Pending = false, Closed = false;
    void Clear() { Pending = Closed = false; }
    bool IsEmpty() const { return !Pending && !Closed; }
    void AddPending() { Pending = true; }
    void AddClosed() { Closed = true; }
    bool Has(TEnumVendorEventOrderState s) const { return s == ssClosed ? Closed : Pending; }
    // The members' codes in single quotes, joined by ",".
    QString GetAsString() const;
};

class TVendorEventOrder;

class TVendorEventOrderItem;
class TVendorEventOrderItemDB : public framework::bo::TKindDB<TVendorEventOrderItem> {
public:
    using TKindDB::TKindDB;
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
};

class TVendorEventOrderItem : public framework::bo::TKindObject<TVendorEventOrderItem, TVendorEventOrderItemDB> {
public:
    static const framework::bo::TKindDecl<TVendorEventOrderItem>& Kind();
    TVendorEventOrderItem();
    ~TVendorEventOrderItem() override;
    TVendorEventOrder* VendorEventOrder = nullptr; // not owned
    TStockQuantity OrderQuantity;
    TStockQuantity ReturnQuantity;
    double TaxInclusive = 0;
    double TaxExclusive = 0;

    TStock& GetStock();
    double CalculatedTotalPrice() const;
    double CalculatedLineQuantity() const { return OrderQuantity.Amount - ReturnQuantity.Amount; }
    double CalculatedSubTotalPrice() const { return OrderQuantity.Amount * OrderQuantity.AltPrice; }
    double CalculatedTotalReturnedPrice() const { return -(ReturnQuantity.Amount * ReturnQuantity.AltPrice); }
    double CalculatedUnitPrice() const { return OrderQuantity.GetAltPriceAsSellingUnit(); }
    // Price level 1 for none; order and return prices from the stock's price.
    void ReconcileUnitPriceByPriceLevel(qint32 priceLevelID);
    // Nothing without an order; by the event's tax table once the event
    // has started, else by the tax levels.
    void ReconcileTax();
    void ReconcileTaxByStock();
    void ReconcileTaxByEventStock();

    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TVendorEventOrderItem& s) override;
    void ClearRest() override;

private:
    qint32 stockLoaded_ = 0;
};

class TmgrVendorEventOrderItem : public framework::bo::TKindManager<TVendorEventOrderItem, TVendorEventOrderItemDB> {
public:
    TmgrVendorEventOrderItem();
    // The filter.
    TVendorEventOrder* VendorEventOrder = nullptr;
    qint32 StockID = 0;
    bool AllVendorOrders = false;

    double CalculatedTotalPrice() const;
    double CalculatedSubTotalPrice() const;
    double CalculatedTotalReturnedPrice() const;
    double CalculatedTotalTaxInclusive() const;
    double CalculatedTotalTaxExclusive() const;
    double CalculatedTotalQuantity() const;
    void ReconcileTax();
    TVendorEventOrderItem* ObjectByStockID(qint32 stockID) const;
    TVendorEventOrderItem* ObjectByStockUnremoved(qint32 stockID) const;
    TVendorEventOrderItem* ObjectByPLU(const QString& text);
    bool ContainsDuplicates() const;
    bool RemoveEmptyItems();
    // Lines from a stock family: a line added for each member (saleable
    // ones only when asked) that has none, a removed one taken back; false
    // without a family.
    bool ImportStockFamilyItems(TStockFamily* family, bool saleableOnly);
    // Every line removed, then those of the family's members taken back;
    // false without a family.
    bool ImportStockFamilyItemsInclusive(TStockFamily* family);
    // Lines for the members the two families share, walking the smaller;
    // nothing without both. Always false.
    bool ImportTwoStockFamilyItems(TStockFamily* first, TStockFamily* second, bool saleableOnly);

protected:
    // A new line belongs to the list's order.
    void Added(TVendorEventOrderItem& i) override { i.VendorEventOrder = VendorEventOrder; }
    bool Matches(const TVendorEventOrderItem& i) const override;

private:
    template <class F> double sum(F f) const;
};

class TVendorEventOrderTransaction;
class TVendorEventOrderTransactionDB : public framework::bo::TKindDB<TVendorEventOrderTransaction> {
public:
    using TKindDB::TKindDB;
    // An amount that is no number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
};

class TVendorEventOrderTransaction : public framework::bo::TKindObject<TVendorEventOrderTransaction, TVendorEventOrderTransactionDB> {
public:
    static const framework::bo::TKindDecl<TVendorEventOrderTransaction>& Kind();
    TVendorEventOrderTransaction() : TKindObject(nullptr) {}
    TVendorEventOrder* VendorEventOrder = nullptr; // not owned
    double Amount = 0;
    double DateCreated = 0;
    QString DisplayString() const override { return QString::number(Amount, 'f', 2); }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
};

class TmgrVendorEventOrderTransaction
    : public framework::bo::TKindManager<TVendorEventOrderTransaction, TVendorEventOrderTransactionDB> {
public:
    TmgrVendorEventOrderTransaction() : TKindManager(nullptr) {}
    TVendorEventOrder* VendorEventOrder = nullptr;
    double CalculatedTotalAmount() const;

protected:
    void Added(TVendorEventOrderTransaction& t) override { t.VendorEventOrder = VendorEventOrder; }
    // Without an order every payment; else the order's.
    bool Matches(const TVendorEventOrderTransaction& t) const override;
};

// What a receipt send reports, on the main thread.
using TPrintDone = std::function<void(bool sent)>;

class TVendorEventOrder;
class TVendorEventOrderDB : public framework::bo::TKindDB<TVendorEventOrder> {
public:
    using TKindDB::TKindDB;
    // The state read is also the state loaded.
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereSQL(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("order by ID")); }
};

class TVendorEventOrder : public framework::bo::TKindObject<TVendorEventOrder, TVendorEventOrderDB> {
public:
    static const framework::bo::TKindDecl<TVendorEventOrder>& Kind();
    TVendorEventOrder();
    ~TVendorEventOrder() override;

    QString OrderNumber;
    qint32 VendorClerkID = 0;
    qint32 EventID = 0;
    qint32 LocationID = 0;
    double DateCreated = 0;
    TEnumVendorEventOrderState OrderState = ssPending;
    TEnumVendorEventOrderState LoadedOrderState = ssPending;
    bool Adjusted = false;
    qint32 SaleID = 0;
    bool ActiveTaxLevel[4] = {false, false, false, false};
    std::unique_ptr<TmgrVendorEventOrderItem> Items;
    std::unique_ptr<TmgrVendorEventOrderTransaction> Transactions;
    double StartingBalance = 0;
    // The error text of the last save that failed (empty after a good one).
    QString LastSaveError;

    TVendorClerk& GetVendorClerk();
    TEvent& GetEvent();
    venue::TLocation& GetLocation();
    TSale& GetSale();

    // Posts (when due), numbers a new order, writes the row and its lines
    // and payments, all in one transaction; see the header.
    void Save() override;
    bool PerformAdjustments();
    void GenerateUniqueOrderNumber();
    void ReconcileActiveTaxLevels();
    void ReconcileTax();
    double CalculatedItemsTotalPrice();
    double CalculatedItemsPrice() { return CalculatedItemsTotalPrice(); }
    double CalculatedItemsSubTotalPrice();
    double CalculatedItemsReturnedPrice();
    double CalculatedTaxInclusive();
    double CalculatedTaxExclusive();
    double CalculatedTotalTransactions();
    double CalculatedBalance();
    void CalculateOriginalTotal();
    void AdjustClerkBalance();
    double GetSingleTransactionAmount();
    void SetSingleTransactionAmount(double amount);
    void AssignBlankOrderItems(TVendorEventOrder* source);

    // ---- receipts (vendorreceipt.cpp) ----
    void CreateStringTitle(QStringList& lines, bool withOrderNumber);
    void CreateOrderReceiptStrings(QStringList& lines);
    void CreateSettlementReceiptStrings(QStringList& lines);
    // The text of one receipt as PrintReceipt sends it (trailer included).
    QStringList ReceiptText(bool orderReceipt);
    // Builds the receipt on this thread and sends it twice to this
    // workstation's vending printer from a worker; done runs on the main
    // thread with the result. False at once (nothing sent) when the port is
    // 0 or below. A failure shows its message once in an "Information" box.
    bool PrintReceipt(bool orderReceipt, TPrintDone done = {});

    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    void CreateSubjects() override;
    void LoadSubjects() override;
    void DestroySubjects() override;
    void SaveSubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    void ensureSubjects();

protected:
    void AssignRest(const TVendorEventOrder& o) override { LoadedOrderState = o.LoadedOrderState; }
    void ClearRest() override;

private:
    friend class TVendorEventOrderDB;
    bool saveBody();
    // The lines, the subjects made or read first.
    TmgrVendorEventOrderItem& items();
    std::unique_ptr<TVendorClerk> clerk_;
    std::unique_ptr<TEvent> event_;
    std::unique_ptr<venue::TLocation> location_;
    std::unique_ptr<TSale> sale_;
    qint32 clerkLoaded_ = 0, eventLoaded_ = 0, locationLoaded_ = 0, saleLoaded_ = 0;
};

class TfltVendorEventOrder : public framework::bo::TObjectFilter {
public:
    QString ExcludedIDs;
    qint32 VendorClerkID = 0;
    QString BadgeNumber;
    qint32 EventID = 0;
    qint32 LocationID = 0;
    qint32 FamilyID = 0;
    double DateCreatedFrom = 0, DateCreatedTo = 0;
    TVendorEventOrderStates OrderStates;
    void Clear();
};

class TmgrVendorEventOrder : public framework::bo::TKindManager<TVendorEventOrder, TVendorEventOrderDB> {
public:
    TmgrVendorEventOrder();
    TfltVendorEventOrder Filter;
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    TVendorEventOrder* ObjectByOrderNumber(const QString& number);
    // This list := a copy of each order of the source not removed, with a
    // copy of each of its lines not removed (both orders' subjects loaded
    // first: a copy of a stored order holds its stored lines too).
    void AssignCompact(const TmgrVendorEventOrder& source);
};

extern TmgrVendorEventOrder* VendorEventOrderRef;

bool VendorEventOrderNumberExists(qint32 id, const QString& number);
QString VendorEventOrderLastOrderNumber();

void InstallVendingKinds();
void RemoveVendingKinds();

} // namespace objects::suites
