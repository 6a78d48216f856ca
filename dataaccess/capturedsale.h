#pragma once
// Captured sales: a sale as a till reported it, held in flat holders before
// it becomes back-office data. The sale datapacket reader (xmlsale.h) fills
// the holders; SaveToDatabase posts the sale (the captured-sale row, its
// items and payments, the tag charge, loyalty points and clerk clocking) as
// one transaction: a failure rolls every part back and answers its bit, and
// the same till, sale number and date again is answered as stored without
// storing it twice. The same transaction saves the back office's sale
// (tblSale with its lines and payments, CopyToSale) before the tag
// history, so a history row names the sale that moved the balance. WriteReceipt writes the receipt text through
// TSaleReceipt's fixed line layouts.
//
// The packed item and transaction texts of the suite-order fall-back rows
// (tblCapturedSale) are read by SetSaleItemData / SetSaleTransactionData.
//
// Threads: a captured sale belongs to the thread that made it; it posts on
// that thread's back-office connection.

#include <functional>
#include <vector>
#include <QString>
#include <QStringList>

namespace objects::suites {
class TSale;
}
namespace objects::venue {
class TTag;
}

namespace dataaccess {

struct TSaleHolder {
    qint32 CapturedSaleID = 0;
    qint32 SaleID = 0;
    double SaleDate = 0;
    qint32 TillID = 0;
    qint32 LocationID = 0;
    qint32 ClerkID = 0;
    qint32 MemberID = 0;
    qint32 TableNumber = 0;
    QString CreditCard; // at most 20 characters
    qint32 ItemCount = 0;
    qint32 TransactionCount = 0;
    qint32 AccountID = 0;
    double PointsBalance = 0;
    double PointsEarned = 0;
    double ItemsTotal = 0;
    qint32 ClerkClockOn = 0;
    qint32 ClerkClockOff = 0;
    double Redemption = 0;
};

struct TSaleItemHolder {
    qint32 StockID = 0; // PLU
    double Quantity = 0;
    double Price = 0; // line amount
    qint32 PriceLevelID = 0;
    qint32 ClerkID = 0;
    double TaxInclusive = 0, TaxExclusive = 0, Discount = 0;
    QString StringData{};
    double Points = 0;
};

struct TSaleTransactionHolder {
    qint32 MediaID = 0;
    double Amount = 0;
    qint32 TagID = 0;
    qint32 MemberID = 0;
    double Points = 0;
};

// Media numbers the receipts and the tag charge treat apart.
inline constexpr qint32 kMediaNoLine = 39318;
inline bool IsIncludedTax(qint32 media) { return media >= 65488 && media <= 65495; }
inline bool IsAddedTax(qint32 media) { return media >= 65496 && media <= 65503; }
inline bool IsTagChargeMedia(qint32 media) { return media == 65525 || media == 65526 || media == 65535; }

// SaveToDatabase's result bits; the lowest set bit is the failure.
enum : int { sdSaleNumber = 1, sdSale = 2, sdItem = 4, sdTransaction = 8 };

// One string per printed line.
class TSaleReceipt : public QStringList {
public:
    void AddSummary(qint32 sale, qint32 table, const QString& till, const QString& location, const QString& event,
                    const QString& clerk, double time, double total);
    void AddHeader(qint32 sale, qint32 till, double time);
    void AddItem(qint32 plu, const QString& description, double quantity, double unitPrice, double amount,
                 const QString& amountText);
    void AddItemsFooter(double total);
    void AddTransactionsFooter(double total) { AddItemsFooter(total); }
    void AddTransaction(const QString& name, double amount);
    void AddTagTransaction(const QString& tag, double amount);
    void AddChange(double amount);
    void AddClerk(qint32 number, const QString& name);
    void AddFooter() { append(QString()); }
};

// "hh:nn, dd-mm-yyyy" of a TDateTime.
QString ReceiptTime(double dateTime);
// An amount in the system country's currency format; two places without one.
QString ReceiptAmount(double amount);
// The general floating form (up to 15 significant digits, ".").
QString GeneralFloat(double v);

// The card charge of a tag's automatic top-up (amount, the tag's two card
// texts; approved out) answering the card's receipt text. The host hands
// it in through SetCreditCardExpenseProcedure; while it is empty nothing is
// approved and the text is empty. Read by the posting under the library's
// lock, so it is set under that lock too.
using TCreditCardExpense = std::function<QString(double, const QString&, const QString&, bool&)>;
TCreditCardExpense& CreditCardExpense();

class TCapturedSale {
public:
    TSaleHolder Sale;
    std::vector<TSaleItemHolder> Items;
    std::vector<TSaleTransactionHolder> Transactions;
    bool Detailed = false;
    bool NoReceipt = false;
    double ReceiptTotal = 0;
    double TagChargeTotal = 0;
    std::function<void(qint32 till, qint32 tag)> TagHistoryReceipt;
    QString DirectorCode;
    // The row ID of the sale's till when the packet's reader looked it up
    // by its logical ID (0: none such); -1: not looked up, the posting
    // looks it up itself.
    qint32 KnownTillRowID = -1;

    void Clear();
    bool SetSale(qint32 capturedSaleID, qint32 saleID, double saleDate, qint32 tillID, qint32 locationID, qint32 clerkID,
                 qint32 tableNumber, const QString& creditCard);
    bool AddSaleItem(qint32 clerkID, qint32 stockID, qint32 priceLevelID, double quantity, double price);
    bool AddSaleTransaction(qint32 mediaID, double amount, qint32 tagID, qint32 memberID);
    bool SetSaleItemData(const QString& packed);
    bool SetSaleTransactionData(const QString& packed);
    static qint64 GetCapturedSalesCount();

    // Posts the sale: 0 stored (or stored before), else the failure's bit;
    // topUpReceipt receives the top-up receipt text when one is made: a
    // charged tag with automatic top-up whose balance fell below its limit
    // asks the card expense (CreditCardExpense) for its top-up amount.
    int SaveToDatabase(QString& topUpReceipt);
    int SaveTagsToDatabase();
    static bool NotifyDatabase(bool success);

    // The back office's sale of these holders, its event the one at the
    // location and time (nothing saved): 0, or sdSale when what it refers to
    // could not be read. Given `stored`, the same read answers there the
    // row of this sale when the back office holds it already (the same
    // till, number and date), else 0.
    int CopyToSale(objects::suites::TSale* sale, qint32* stored = nullptr);

    bool WriteReceipt(TSaleReceipt& receipt);
    void WriteReceiptDetailed(TSaleReceipt& receipt);
    void WriteReceiptSummary(TSaleReceipt& receipt);
    void ReceiptHeader(QStringList& lines) const;
    void ReceiptTrailer(QStringList& lines) const;

private:
    // Makes a clerk's missing tag and answers the charged tag's balance
    // before the charge; the charge itself is chargeStep's, once the back
    // office's sale is stored, so that its history rows name the sale.
    double tagStep(objects::venue::TTag& tag);
    void chargeStep(objects::venue::TTag& tag, const objects::suites::TSale& sale);
    bool charging_ = false;
    // The payments whose history row the charge wrote (SaveTagsToDatabase
    // writes the others').
    std::vector<bool> chargeHistory_;
    // The automatic top-up of the charged tag (its receipt into topUp_).
    void topUpStep(objects::venue::TTag& tag);
    bool tagReachedZero_ = false;
    QString topUp_;
    void loyaltyStep();
    void clockStep();
};

// The packed texts: records joined by "#", fields by ";".
QString PackItem(const TSaleItemHolder& item);

} // namespace dataaccess
