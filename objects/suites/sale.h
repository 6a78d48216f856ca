#pragma once
// Back-office sales: a till sale as the back office keeps it, the header
// row in tblSale (TSale), its lines in tblSaleItem (TSaleItem) and its
// payments in tblSaleTransaction (TSaleTransaction), with their list
// managers and the sale filter TfltSale.
//
// Owned records (event, location, till, clerk, member, account tag, a
// line's stock and clerk, a payment's media) are set by ID while a row is
// read and load on first use (GetEvent, GetTill ...), so a list load runs
// no second query while its rows are read. A sale's AccountID that names
// no tag row becomes the tag's LogicalID and is written back as it came.
//
// Saving a sale writes its header, then its lines and payments, in one
// transaction: a failure leaves none of them stored, the sale in the
// save-error state and its new rows new again. New headers take the
// highest ID plus one under a lock of tblSale; lines and payments take the
// identity their own insert answers. Amounts are bound with the decimals
// their column keeps (lines 8, payments 2); an amount that is no number
// refuses the statement before it reaches the server.
//
// Deleting a sale marks its row Code = 'DELETED'; its lines and payments
// stay.
//
// Receipt texts (WriteReceipt ..., SendReceipt, CreateSummaryReceipt) are
// in salereceipt.cpp.
//
// Threads: a sale belongs to the thread that uses it (bobject.h).

#include <memory>
#include <QStringList>

#include "framework/bo/bmanager.h"
#include "framework/bo/filters.h"
#include "framework/bo/kind.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stock.h"
#include "objects/suites/suitecommon.h"
#include "objects/venue/location.h"
#include "objects/venue/media.h"
#include "objects/venue/till.h"
#include "objects/venue/tillkinds.h"

namespace objects::suites {

inline const QString kSaleTable = QStringLiteral("tblSale");
inline const QString kSaleItemTable = QStringLiteral("tblSaleItem");
inline const QString kSaleTransactionTable = QStringLiteral("tblSaleTransaction");

// Media numbers that never count in a sale's payments total.
bool IsMediaExcludedFromTotal(qint32 logicalID);

class TSale;
class TmgrSale;

class TSaleItem;
class TSaleTransaction;

// The companion of a declared kind whose rows take the identity their
// insert answers and are listed in the order they were stored (the lines
// and payments of sales and suite orders).
template <class T>
class TStoredRowsDB : public framework::bo::TKindDB<T> {
public:
    using framework::bo::TKindDB<T>::TKindDB;
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itAutoNumberIdentity; }
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override { lines.Add(QStringLiteral("ORDER BY ID")); }
};

class TSaleItemDB : public TStoredRowsDB<TSaleItem> {
public:
    using TStoredRowsDB::TStoredRowsDB;
    // The line's stock is loaded for its ID and PLU; an amount that is no
    // number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSaleItem : public framework::bo::TKindObject<TSaleItem, TSaleItemDB> {
public:
    static const framework::bo::TKindDecl<TSaleItem>& Kind();
    TSaleItem();
    ~TSaleItem() override;
    TSale* Sale = nullptr; // not owned
    TStockQuantity Quantity;
    rows::TClerk Clerk;
    qint32 PriceLevelID = 0;
    QString StringData;
    double TaxInclusive = 0;
    double TaxExclusive = 0;
    QString Adjusted = QStringLiteral("N");

    // The line's stock, loaded by its ID on first use.
    TStock& GetStock();
    rows::TClerk& GetClerk();

    double CalculatedAmount();
    double CalculatedAltUnitPrice() const { return Quantity.AltPrice; }
    double CalculatedAltTotalPrice() const { return Quantity.Amount * Quantity.AltPrice; }
    double CalculatedPLUnitPrice();
    double CalculatedPLTotalPrice() { return CalculatedPLUnitPrice() * CalculatedAmount(); }
    QString CalculatedAmountAsString();
    QString CalculatedTotalPriceAsString() const;
    QString CalculatedUnitPriceAsString() const;
    // A stored, unchanged line only: its row's Adjusted becomes 'Y'; the
    // field stays as it is. False when nothing was written.
    bool SetAdjusted();

    QString DisplayString() const override;
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TSaleItem& s) override;
    void ClearRest() override;

private:
    qint32 stockLoaded_ = 0, clerkLoaded_ = 0;
};

class TmgrSaleItem : public framework::bo::TKindManager<TSaleItem, TSaleItemDB> {
public:
    TmgrSaleItem() : TKindManager(nullptr) {}
    TSale* Sale = nullptr; // the owning sale; none: every row
    TSaleItem* ObjectByStock(const framework::bo::TBASEObject* stock) const;
    double CalculatedTotalPrice() const;

protected:
    void Added(TSaleItem& item) override { item.Sale = Sale; }
};

class TSaleTransactionDB : public TStoredRowsDB<TSaleTransaction> {
public:
    using TStoredRowsDB::TStoredRowsDB;
    // The media is loaded for its ID and number; an amount that is no
    // number refuses the statement.
    void SetObjectStrings(framework::bo::TSQLStrings& lines) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
};

class TSaleTransaction : public framework::bo::TKindObject<TSaleTransaction, TSaleTransactionDB> {
public:
    static const framework::bo::TKindDecl<TSaleTransaction>& Kind();
    TSaleTransaction();
    TSale* Sale = nullptr; // not owned
    venue::TMedia Media;
    double Amount = 0;
    QString Adjusted = QStringLiteral("N");

    venue::TMedia& GetMedia();
    QString AmountAsString() const { return FloatToCurrencyString(Amount); }
    bool IsDisplayedOnReceipt();
    bool IsIncludedInTotalAmount();
    bool IsIncludedInBAlance();
    bool SetAdjusted();

    QString DisplayString() const override { return Media.Description; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }

protected:
    void AssignRest(const TSaleTransaction& s) override { mediaLoaded_ = s.mediaLoaded_; }
    void ClearRest() override { mediaLoaded_ = 0; }

private:
    qint32 mediaLoaded_ = 0;
};

class TmgrSaleTransaction : public framework::bo::TKindManager<TSaleTransaction, TSaleTransactionDB> {
public:
    TmgrSaleTransaction() : TKindManager(nullptr) {}
    TSale* Sale = nullptr;
    double CalculatedTotalAmount() const;
    TSaleTransaction* ItemByMediaCashType(venue::TMediaCashType type) const;
    TSaleTransaction* ItemByLogicalID(qint32 logicalID) const;
    // A new payment of the amount in the media of that logical number
    // (read now), not adjusted, marked changed.
    TSaleTransaction* AddPayment(qint32 mediaLogicalID, double amount);

protected:
    void Added(TSaleTransaction& t) override { t.Sale = Sale; }
};

class TSaleDB : public framework::bo::TKindDB<TSale> {
public:
    explicit TSaleDB(framework::bo::TABSTRACTObject* owner) : TKindDB(owner) { AuditDelete = true; }
    framework::db::TIDGenerationType DBDIDGenType() override { return framework::db::TIDGenerationType::itIncrementMax; }
    // A row read leaves the owned records to load again on first use.
    void LoadObject(framework::bo::TBASEQuery& query) override;
    void GetWhereFilterSQL(framework::bo::TSQLStrings& lines) override;
    // "ORDER BY ID", then the filter's TopCount as the engine's limit.
    void GetOrderSQL(framework::bo::TSQLStrings& lines) override;
};

class TSale : public framework::bo::TKindObject<TSale, TSaleDB> {
public:
    static const framework::bo::TKindDecl<TSale>& Kind();
    TSale();
    ~TSale() override;

    qint32 LogicalID = 0;
    QString SaleNumber;
    double SaleDate = 0;
    rows::TEvent Event;
    venue::TLocation Location;
    venue::TTill Till;
    rows::TClerk Clerk;
    TMemberHolder Member;
    qint32 TableNumber = 0;
    QStringList Notes;
    bool DetailedReceipt = false;
    // Set by a caller whose open transaction holds the sale table's lock
    // already: a new sale's save does not take it again.
    bool SaleTableLocked = false;
    std::unique_ptr<TmgrSaleItem> Items;
    std::unique_ptr<TmgrSaleTransaction> Transactions;
    TTagHolder Account;

    // The owned records, loaded by their IDs on first use.
    rows::TEvent& GetEvent();
    venue::TLocation& GetLocation();
    venue::TTill& GetTill();
    rows::TClerk& GetClerk();
    TMemberHolder& GetMember();
    TTagHolder& GetAccount();
    // The AccountID column as this sale writes it.
    qint32 AccountColumn() const;

    double CalculatedItemsTotalPrice();
    QString CalculatedItemsTotalPriceAsString();
    double CalculatedItemsTotalPriceQuery();
    double CalculatedTransactionsTotalAmount();
    QString CalculatedTransactionsTotalAmountAsString();
    double CalculatedTotalPrice();
    double SumItems();
    double SumTransactions(qint32 mediaID);
    void GenerateChangeTransaction();
    void UpdateChangeTransaction();
    void GenerateValidClerk();
    bool GenerateLocationFromTill();
    bool GenerateEventFromTime();
    // What GenerateEventFromTime reads, for a caller that reads it within a
    // statement of its own: the rows after "select E.ID " of the events with
    // a stand at the location (the expression given: a "?" or a select of
    // the location's row key) and a history period holding the time, the
    // time's three values after the location's (EventAtTimeValues); the
    // sale's event is the first of them by ID.
    static QString EventAtTimeRows(const QString& location);
    static framework::db::TSqlValues EventAtTimeValues(double saleDate);
    // The event of that row key as the sale's, as GenerateEventFromTime
    // sets the one it finds, its row loaded when first used; 0 for none.
    void SetEventID(qint32 id);
    QString InformationString();

    // Receipts (salereceipt.cpp). The writers answer false as the family does.
    bool WriteReceipt(QStringList& lines);
    bool WriteReceiptDetailed(QStringList& lines);
    bool WriteReceiptSummary(QStringList& lines);
    std::unique_ptr<QStringList> GenerateReceipt();
    bool SendReceipt(QStringList& lines);
    void WriteRecieptJournalTotals(QStringList& lines, venue::TTill& target, int portIndex);
    void WriteRecieptJournalWOTotals(QStringList& lines, venue::TTill& target, int portIndex);
    void WriteRecieptToSend(QStringList& lines, venue::TTill& target, int portIndex);

    QString DisplayString() const override { return SaleNumber; }
    bool ObjectMatch(const framework::bo::TBASEObject*, const QString&) const override { return true; }
    // Header, lines and payments in one transaction (see the header).
    void Save() override;
    void CreateSubjects() override;
    void DestroySubjects() override;
    void AssignSubjects(const framework::bo::TBASEObject* source) override;
    void LoadSubjects() override;
    void SaveSubjects() override;
    void SetSubjectsNew() override;
    void SetSubjectsRemoved() override;
    // A stored sale's lines and payments, loaded once; lists already made
    // are kept as they are.
    void ensureSubjects();

protected:
    void AssignRest(const TSale& s) override;
    void ClearRest() override;

private:
    friend class TSaleDB;
    qint32 accountColumn_ = 0; // the column as read, until the tag is resolved
    bool accountResolved_ = true;
    qint32 eventLoaded_ = 0, locationLoaded_ = 0, tillLoaded_ = 0, clerkLoaded_ = 0, memberLoaded_ = 0;
};

// The sale filter. Object criteria match by the object's ID; an unset
// criterion is null, 0, 0.0 or empty text. Lists are comma-separated: an
// entry that is not a number (a sale number: digits in single quotes) is
// left out, and a list whose entries are all left out matches no sale.
class TfltSale : public framework::bo::TObjectFilter {
public:
    const framework::bo::TBASEObject* Event = nullptr;
    const framework::bo::TBASEObject* Till = nullptr;
    const framework::bo::TBASEObject* Clerk = nullptr;
    const framework::bo::TBASEObject* Location = nullptr;
    QString LogicalIDList;
    quint8 ItemsPresence = 0;
    double QuantityFrom = 0;
    double TotalPriceFrom = 0;
    double DateFrom = 0;
    double DateTo = 0;
    QString SaleNumberList;
    const framework::bo::TBASEObject* Stock = nullptr;
    const framework::bo::TBASEObject* Media = nullptr;
    qint32 TopCount = 0;
    double QuantityTo = 0;
    double TotalPriceTo = 0;
    const framework::bo::TBASEObject* Account = nullptr;
    QString StringDataText;
    double UnitPriceFrom = 0;
    double UnitPriceTo = 0;
    QString IDList;
    double AmountFrom = 0;
    double AmountTo = 0;
    const framework::bo::TBASEObject* Department = nullptr;
    void Clear();
};

class TmgrSale : public framework::bo::TKindManager<TSale, TSaleDB> {
public:
    TmgrSale() : TKindManager(nullptr) {}
    TfltSale Filter;
    // The copy takes the sale's lines and payments too.
    void LoadFromReferenceObject(const framework::bo::TBASEObject* object) override;
    // Loads the list; sales have no code, so none.
    TSale* ObjectByCode(const QString& text);
    // The summary receipt of every sale, lines ended by CR LF (salereceipt.cpp).
    void CreateSummaryReceipt(QString& text);
};

bool SaleLogicalIDExists(qint32 id, qint32 logicalID);
// tblSale has no name column: no sale's name is ever taken.
bool SaleNameExists(qint32 id, const QString& name);

void InstallSaleKinds();

} // namespace objects::suites
