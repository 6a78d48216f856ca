#include "dataaccess/capturedsale.h"

#include <cmath>
#include <stdexcept>

#include "dataaccess/iokinds.h"
#include "dataaccess/module.h"
#include "dataaccess/xmlscan.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/systemoption.h"
#include "platform/datetime.h"

using namespace framework::db;

namespace dataaccess {

QString ReceiptTime(double dateTime) {
    return platform::fromDateTimeValue(dateTime).toString(QStringLiteral("HH:mm, dd-MM-yyyy"));
}

QString ReceiptAmount(double amount) {
    TdsdZavarUviager* d = ApplicationDatasource();
    if (d && d->SystemCurrency && d->SystemCurrency())
        return d->SystemCurrencyFormatAmount(amount);
    return QString::number(amount, 'f', 2);
}

// ---- receipt lines -------------------------------------------------------------

void TSaleReceipt::AddSummary(qint32 sale, qint32 table, const QString& till, const QString& location,
                              const QString& event, const QString& clerk, double time, double total) {
    QString line = QStringLiteral("Sale:%1 Time:%2 Table:%3 Till:%4 Locn:%5 Event:%6 Clerk:%7")
                       .arg(sale)
                       .arg(ReceiptTime(time))
                       .arg(table)
                       .arg(till, location, event, clerk);
    if (total != 0)
        line += QStringLiteral("  (") + ReceiptAmount(total) + QLatin1Char(')');
    append(line);
}

void TSaleReceipt::AddHeader(qint32 sale, qint32 till, double time) {
    append(QStringLiteral("Sale# %1  (Till %2)  %3").arg(sale).arg(till).arg(ReceiptTime(time)));
}

void TSaleReceipt::AddItem(qint32 plu, const QString& description, double quantity, double unitPrice, double amount,
                           const QString& amountText) {
    const QString name = description.isEmpty() ? QStringLiteral("PLU ") + QString::number(plu) : description;
    const QString column = PadLeft(amountText.isEmpty() ? ReceiptAmount(amount) : amountText, 8);
    if (quantity == 1) {
        append(QStringLiteral("      ") + PadRight(name, 16).left(16) + QLatin1Char(' ') + column);
        return;
    }
    append(QStringLiteral("      ") + name);
    append(QStringLiteral("         ") + PadRight(GeneralFloat(quantity) + QStringLiteral(" @ ") + ReceiptAmount(unitPrice), 13) +
           QLatin1Char(' ') + column);
}

void TSaleReceipt::AddItemsFooter(double total) {
    append(QStringLiteral("    -------------------------------"));
    append(QStringLiteral("    Sub-Total            ") + PadLeft(ReceiptAmount(total), 10));
}

void TSaleReceipt::AddTransaction(const QString& name, double amount) {
    append(QStringLiteral("      ") + PadRight(name, 16) + QLatin1Char(' ') + PadLeft(ReceiptAmount(amount), 8));
}

void TSaleReceipt::AddTagTransaction(const QString& tag, double amount) {
    append(QStringLiteral("    Tag Chrg. #") + PadRight(tag, 9) + QLatin1Char(' ') + PadLeft(ReceiptAmount(amount), 10));
}

void TSaleReceipt::AddChange(double amount) {
    if (amount <= 0)
        return;
    append(QStringLiteral("    -------------------------------"));
    append(QStringLiteral("    Change               ") + PadLeft(ReceiptAmount(amount), 10));
}

void TSaleReceipt::AddClerk(qint32 number, const QString& name) {
    if (number == 0)
        return;
    append(QString());
    append(QStringLiteral("  Clerk : ") + QString::number(number));
    append(QStringLiteral("  ") + name);
}

// ---- holders -------------------------------------------------------------------

void TCapturedSale::Clear() {
    Sale.SaleID = Sale.AccountID = 0;
    Sale.PointsBalance = Sale.PointsEarned = Sale.ItemsTotal = Sale.Redemption = 0;
    Sale.ClerkClockOn = Sale.ClerkClockOff = 0;
    Items.clear();
    Transactions.clear();
}

bool TCapturedSale::SetSale(qint32 capturedSaleID, qint32 saleID, double saleDate, qint32 tillID, qint32 locationID,
                            qint32 clerkID, qint32 tableNumber, const QString& creditCard) {
    Sale.CapturedSaleID = capturedSaleID;
    Sale.SaleID = saleID;
    Sale.SaleDate = saleDate;
    Sale.TillID = tillID;
    Sale.LocationID = locationID;
    Sale.ClerkID = clerkID;
    Sale.TableNumber = tableNumber;
    Sale.CreditCard = creditCard.left(20);
    return true;
}

bool TCapturedSale::AddSaleItem(qint32 clerkID, qint32 stockID, qint32 priceLevelID, double quantity, double price) {
    TSaleItemHolder i;
    i.ClerkID = clerkID;
    i.StockID = stockID;
    i.PriceLevelID = priceLevelID;
    i.Quantity = quantity;
    i.Price = price;
    Items.push_back(i);
    ++Sale.ItemCount;
    return true;
}

bool TCapturedSale::AddSaleTransaction(qint32 mediaID, double amount, qint32 tagID, qint32 memberID) {
    TSaleTransactionHolder t;
    t.MediaID = mediaID;
    t.Amount = amount;
    t.TagID = tagID;
    t.MemberID = memberID;
    if (memberID != 0)
        Sale.AccountID = memberID;
    Transactions.push_back(t);
    ++Sale.TransactionCount;
    return true;
}

namespace {
// The records of a packed text; at least one (an empty text gives one empty record).
QList<QStringList> unpack(const QString& packed) {
    QList<QStringList> out;
    for (const QString& record : packed.split(QLatin1Char('#')))
        out << record.split(QLatin1Char(';'));
    return out;
}
QString field(const QStringList& f, int i) { return i < f.size() ? f[i] : QString(); }
} // namespace

bool TCapturedSale::SetSaleItemData(const QString& packed) {
    for (const QStringList& f : unpack(packed))
        AddSaleItem(xml::TextAsInt(field(f, 0)), xml::TextAsInt(field(f, 1)), xml::TextAsInt(field(f, 2)),
                    xml::TextAsFloat(field(f, 3)), xml::TextAsFloat(field(f, 4)));
    return true;
}

bool TCapturedSale::SetSaleTransactionData(const QString& packed) {
    for (const QStringList& f : unpack(packed))
        AddSaleTransaction(xml::TextAsInt(field(f, 0)), xml::TextAsFloat(field(f, 1)), xml::TextAsInt(field(f, 2)),
                           xml::TextAsInt(field(f, 3)));
    return true;
}

QString PackItem(const TSaleItemHolder& i) {
    return QStringList{QString::number(i.ClerkID),     QString::number(i.StockID),    QString::number(i.PriceLevelID),
                       GeneralFloat(i.Quantity),        GeneralFloat(i.Price),         GeneralFloat(i.TaxInclusive),
                       GeneralFloat(i.TaxExclusive),    GeneralFloat(i.Discount)}
        .join(QLatin1Char(';'));
}

qint64 TCapturedSale::GetCapturedSalesCount() {
    auto q = globalinterface().Datasource().Global()->Run(QStringLiteral("select count(ID) as Count from tblCapturedSaleNew"));
    return q && q->IsSuccessful() && !q->IsEmpty() ? q->FieldByName(QStringLiteral("Count")).AsInt64() : 0;
}

// ---- posting -------------------------------------------------------------------

namespace {
struct TSaveFailure : std::runtime_error {
    TSaveFailure(int b, const QString& what) : std::runtime_error(what.toStdString()), bit(b) {}
    int bit;
};

double weekdayIndex(double date) { return platform::fromDateTimeValue(date).date().dayOfWeek() - 1; }
double timeOfDay(double date) { return date - std::floor(date); }

bool inList(const QString& list, qint32 value) {
    for (const QString& v : list.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (v.trimmed().toInt() == value)
            return true;
    return false;
}

// Whether a loyalty condition applies at the time (its days from start to
// end period, wrapping; the start day after its start time, the end day
// before its end time).
bool conditionApplies(const TVenueRow& c, double date) {
    const qint32 start = c.Int(QStringLiteral("StartPeriod")), end = c.Int(QStringLiteral("EndPeriod"));
    const int day = int(weekdayIndex(date));
    if (start != -1) {
        bool active = false;
        for (int d = start, n = 0; n < 7; d = (d + 1) % 7, ++n) {
            if (d == day)
                active = true;
            if (d == end)
                break;
        }
        if (!active)
            return false;
    }
    const double tod = timeOfDay(date);
    if (start != -1 && day == start && !(tod > timeOfDay(c.Float(QStringLiteral("StartTime")))))
        return false;
    if (end != -1 && day == end && !(tod < timeOfDay(c.Float(QStringLiteral("EndTime")))))
        return false;
    return true;
}
} // namespace

void TCapturedSale::loyaltyStep() {
    Sale.PointsBalance = Sale.PointsEarned = 0;
    if (Sale.MemberID == 0)
        return;
    TTag tag;
    TMember member;
    if (!tag.LoadByLogicalID(Sale.MemberID) || !member.LoadByID(tag.Int(QStringLiteral("MemberID"))) ||
        tag.Int(QStringLiteral("TagTypeID")) != 5)
        return;
    double points = 0;
    if (Sale.Redemption != 0) {
        const double rate = xml::TextAsFloat(objects::SystemOptionValueByID(176));
        const double factor = rate != 0 ? 1000.0 / rate : 0.0;
        points = -std::trunc(Sale.Redemption * factor);
    } else {
        Sale.PointsBalance = member.Float(QStringLiteral("PointsObtained"));
        auto conditions = LoadRows<TRow<LoyaltyConditionSpec>>(
            {{QStringLiteral("MemberTypeID"), SqlInt(member.Int(QStringLiteral("MemberTypeID")))}});
        for (const auto& c : conditions) {
            if (!conditionApplies(*c, Sale.SaleDate) || !inList(c->Text(QStringLiteral("Locations")), Sale.LocationID))
                continue;
            const double perDollar = c->Float(QStringLiteral("PointsPerDollar"));
            if (c->Text(QStringLiteral("ConditionType")) == QStringLiteral("M")) {
                for (TSaleTransactionHolder& t : Transactions)
                    if (inList(c->Text(QStringLiteral("Media")), t.MediaID)) {
                        const double p = std::trunc(std::min(t.Amount, Sale.ItemsTotal) * perDollar);
                        points += p;
                        t.Points += p;
                    }
            } else {
                for (TSaleItemHolder& i : Items)
                    if (inList(c->Text(QStringLiteral("Stock")), i.StockID)) {
                        const double p = std::trunc(i.Price * perDollar);
                        points += p;
                        i.Points += p;
                    }
            }
        }
    }
    member.Set(QStringLiteral("PointsObtained"), member.Float(QStringLiteral("PointsObtained")) + points);
    member.Store();
    Sale.PointsEarned = points;
}

void TCapturedSale::clockStep() {
    auto openClock = [](qint32 clerkID) -> std::unique_ptr<TClerkClock> {
        for (auto& c : LoadRows<TClerkClock>({{QStringLiteral("ClerkID"), SqlInt(clerkID)}}))
            if (c->Float(QStringLiteral("ClockOn")) > 0 && c->Float(QStringLiteral("ClockOff")) <= 0)
                return std::move(c);
        return nullptr;
    };
    if (Sale.ClerkClockOn != 0) {
        TClerk clerk;
        if (clerk.LoadByLogicalID(Sale.ClerkClockOn) && !openClock(clerk.ID)) {
            TLocation location;
            location.LoadByLogicalID(Sale.LocationID);
            TClerkClock clock;
            clock.Set(QStringLiteral("ClerkID"), clerk.ID);
            clock.Set(QStringLiteral("LocationID"), location.ID);
            clock.Set(QStringLiteral("ClockOn"), Sale.SaleDate);
            clock.Set(QStringLiteral("ClockOff"), 0.0);
            clock.Store();
        }
    }
    if (Sale.ClerkClockOff != 0) {
        TClerk clerk;
        if (clerk.LoadByLogicalID(Sale.ClerkClockOff))
            if (auto clock = openClock(clerk.ID)) {
                clock->Set(QStringLiteral("ClockOff"), Sale.SaleDate);
                clock->Store();
            }
    }
}

double TCapturedSale::tagStep() {
    const qint32 number = Sale.AccountID;
    const double amount = TagChargeTotal;
    if (number <= 0 || objects::SystemOptionValueByID(184) != QStringLiteral("T"))
        return 0;
    TdsdZavarUviager& ds = globalinterface().Datasource();
    TTag tag;
    // Numbers above 60000 are never made from a clerk.
    if (number <= 60000 && !tag.LoadByLogicalID(number)) {
        TClerkRecord clerk;
        clerk.LoadByLogicalID(number);
        TClerkType type;
        if (clerk.Exists())
            type.LoadByID(clerk.Int(QStringLiteral("ClerkTypeID")));
        tag.Set(QStringLiteral("LogicalID"), number);
        tag.Set(QStringLiteral("Name"), clerk.FullName());
        tag.Set(QStringLiteral("TagTypeID"), 4);
        tag.Set(QStringLiteral("TagStatusID"), 1);
        tag.Set(QStringLiteral("Balance"), type.Float(QStringLiteral("Allowance")));
        tag.Set(QStringLiteral("CreditLimit"), type.Float(QStringLiteral("CreditLimit")));
        tag.Store();
    }
    // The balance changes on the server in one statement, so two charges
    // to one tag never lose each other.
    if (!ds.ExecuteQuery(QStringLiteral("update tblTag set Balance = coalesce(Balance, 0) - ? where LogicalID = ?"),
                         {SqlFloat(amount), SqlInt(number)}))
        throw TSaveFailure(sdSale, QStringLiteral("the tag charge could not be saved"));
    TTag after;
    if (!after.LoadByLogicalID(number))
        return amount;
    const double balance = after.Float(QStringLiteral("Balance"));
    tagReachedZero_ = balance == 0;
    return balance + amount;
}

int TCapturedSale::SaveTagsToDatabase() {
    TdsdZavarUviager& ds = globalinterface().Datasource();
    for (const TSaleTransactionHolder& t : Transactions)
        if (t.TagID != 0 &&
            !ds.StoredProc_sp_tblTagHistory_Insert(t.TagID, Sale.SaleID, Sale.TillID, Sale.SaleDate, t.Amount))
            throw TSaveFailure(sdTransaction, QStringLiteral("the tag history could not be saved"));
    return 0;
}

bool TCapturedSale::NotifyDatabase(bool success) {
    TdsdZavarUviager& ds = globalinterface().Datasource();
    return success ? ds.StoredProc_sp_tblCapturedSale_Next() : ds.StoredProc_sp_tblCapturedSale_Fail();
}

int TCapturedSale::SaveToDatabase(QString& topUpReceipt) {
    topUpReceipt.clear();
    if (Sale.SaleID < 1)
        return sdSaleNumber;
    TdsdZavarUviager& ds = globalinterface().Datasource();
    // A till that sends a sale again (it saw no answer) is told it is stored.
    auto same = ds.Global()->Run(QStringLiteral("select ID from tblCapturedSaleNew where TillLogicalID = ? and "
                                                "SaleNumber = ? and SaleDate = ?"),
                                 {SqlInt(Sale.TillID), SqlInt(Sale.SaleID), SqlDate(Sale.SaleDate)});
    if (!same || !same->IsSuccessful())
        return sdSale;
    if (!same->IsEmpty()) {
        Sale.CapturedSaleID = same->FieldByName(QStringLiteral("ID")).AsInteger();
        return 0;
    }
    tagReachedZero_ = false;
    int bit = sdSale;
    try {
        TDbTransaction tx(*ds.Global());
        if (objects::SystemOptionValueByID(184) == QStringLiteral("T"))
            loyaltyStep();
        clockStep();
        const double before = tagStep();
        const qint64 id = ds.StoredProc_sp_tblCapturedSaleNew_Insert(
            Sale.SaleID, 0, Sale.LocationID, Sale.TillID, Sale.ClerkID, Sale.TableNumber, Sale.AccountID, Sale.MemberID,
            TagChargeTotal, Sale.SaleDate, Sale.CreditCard, QStringLiteral("N"), before, Sale.PointsBalance,
            Sale.PointsEarned, QString());
        if (id <= 0)
            throw TSaveFailure(sdSale, QStringLiteral("the sale row could not be saved"));
        Sale.CapturedSaleID = qint32(id);
        bit = sdItem;
        for (const TSaleItemHolder& i : Items)
            if (ds.StoredProc_sp_tblCapturedSaleNewItem_Insert(id, i.ClerkID, i.StockID, i.PriceLevelID, i.Quantity, i.Price,
                                                               i.TaxInclusive, i.TaxExclusive, i.Discount, i.StringData,
                                                               i.Points) <= 0)
                throw TSaveFailure(sdItem, QStringLiteral("an item could not be saved"));
        bit = sdTransaction;
        for (const TSaleTransactionHolder& t : Transactions)
            if (ds.StoredProc_sp_tblCapturedSaleNewTransaction_Insert(id, t.MediaID, t.TagID, t.MemberID, t.Amount,
                                                                      t.Points) <= 0)
                throw TSaveFailure(sdTransaction, QStringLiteral("a payment could not be saved"));
        SaveTagsToDatabase();
        tx.Commit();
    } catch (const TSaveFailure& f) {
        Sale.CapturedSaleID = 0;
        globalinterface().Log(QStringLiteral("SaveToDatabase : sale %1 of till %2 not stored: %3")
                                  .arg(Sale.SaleID)
                                  .arg(Sale.TillID)
                                  .arg(QString::fromStdString(f.what())));
        NotifyDatabase(false);
        return f.bit;
    } catch (const std::exception& e) {
        Sale.CapturedSaleID = 0;
        globalinterface().Log(QStringLiteral("SaveToDatabase : sale %1 of till %2 not stored: %3")
                                  .arg(Sale.SaleID)
                                  .arg(Sale.TillID)
                                  .arg(QString::fromLocal8Bit(e.what())));
        NotifyDatabase(false);
        return bit;
    }
    NotifyDatabase(true);
    // After the commit: the host prints the zero-balance receipt of a sale
    // that is stored.
    if (tagReachedZero_ && TagHistoryReceipt && objects::SystemOptionValueByID(171) == QStringLiteral("Y"))
        TagHistoryReceipt(Sale.TillID, Sale.AccountID);
    return 0;
}

// ---- receipts ------------------------------------------------------------------

namespace {
QString lookUp(const QString& sql, qint32 key, const QString& column) {
    TdsdZavarUviager* d = ApplicationDatasource();
    if (!d || !d->Global())
        return {};
    auto q = d->Global()->Run(sql, {SqlInt(key)});
    return q && q->IsSuccessful() && !q->IsEmpty() ? q->FieldByName(column).AsString().trimmed() : QString();
}
QString stockDescription(qint32 plu) {
    return lookUp(QStringLiteral("select ShortDescription from tblStock where PLU = ?"), plu, QStringLiteral("ShortDescription"));
}
QString mediaDescription(qint32 media) {
    return lookUp(QStringLiteral("select Description from tblMedia where LogicalID = ?"), media, QStringLiteral("Description"));
}
QString tagName(qint32 tag) {
    return lookUp(QStringLiteral("select Name from tblTag where LogicalID = ?"), tag, QStringLiteral("Name"));
}
QString tillDescription(qint32 till) {
    return lookUp(QStringLiteral("select Description from tblTill where LogicalID = ?"), till, QStringLiteral("Description"));
}
QString clerkDescription(qint32 clerk) {
    TClerk c;
    return c.LoadByLogicalID(clerk) ? c.FullName() : QString();
}
} // namespace

bool TCapturedSale::WriteReceipt(TSaleReceipt& receipt) {
    if (NoReceipt)
        return true;
    if (Detailed)
        WriteReceiptDetailed(receipt);
    else
        WriteReceiptSummary(receipt);
    return true;
}

void TCapturedSale::WriteReceiptDetailed(TSaleReceipt& receipt) {
    receipt.clear();
    double running = 0;
    for (const TSaleItemHolder& i : Items) {
        try {
            running += i.Price;
            receipt.AddItem(i.StockID, stockDescription(i.StockID), i.Quantity, i.Quantity != 0 ? i.Price / i.Quantity : 0,
                            i.Price, i.StringData);
        } catch (...) {
            receipt.append(QStringLiteral("< error in sale item >"));
        }
    }
    for (const TSaleTransactionHolder& t : Transactions)
        try {
            if (IsIncludedTax(t.MediaID)) {
                receipt.AddTransaction(QStringLiteral(" ") + mediaDescription(t.MediaID), -t.Amount);
                running -= t.Amount;
            }
        } catch (...) {
            receipt.append(QStringLiteral("< error in transaction >"));
        }
    ReceiptTotal = running;
    QStringList side;
    for (const TSaleTransactionHolder& t : Transactions)
        try {
            if (t.MediaID == kMediaNoLine || IsIncludedTax(t.MediaID) || IsAddedTax(t.MediaID))
                continue;
            if (t.TagID != 0 && t.MediaID != 65535) {
                side << QString() << QStringLiteral("      ") + PadRight(tagName(t.TagID), 16).left(16)
                     << QStringLiteral("      Account number ") + QString::number(t.TagID);
                continue;
            }
            receipt.append(QString());
            receipt.AddTransaction(QStringLiteral("Subtotal"), running);
            receipt.AddTransaction(mediaDescription(t.MediaID), t.Amount);
            running -= t.Amount;
        } catch (...) {
            receipt.append(QStringLiteral("< error in transaction >"));
        }
    receipt << side;
    receipt.append(QString());
    receipt.AddTransaction(QStringLiteral("Change"), -running);
    for (const TSaleTransactionHolder& t : Transactions)
        try {
            if (IsAddedTax(t.MediaID))
                receipt.AddTransaction(mediaDescription(t.MediaID), -t.Amount);
        } catch (...) {
            receipt.append(QStringLiteral("< error in transaction >"));
        }
}

void TCapturedSale::WriteReceiptSummary(TSaleReceipt& receipt) {
    double total = 0;
    for (const TSaleItemHolder& i : Items)
        total += i.Price;
    for (const TSaleTransactionHolder& t : Transactions)
        if (IsIncludedTax(t.MediaID))
            total -= t.Amount;
    ReceiptTotal = total;
    receipt.clear();
    receipt.AddSummary(Sale.SaleID, Sale.TableNumber, tillDescription(Sale.TillID), QString(), QString(),
                       clerkDescription(Sale.ClerkID), Sale.SaleDate, total);
}

void TCapturedSale::ReceiptHeader(QStringList& lines) const {
    if (!Detailed)
        return;
    lines << QStringLiteral("Sale# %1  (Till %2)  %3").arg(Sale.SaleID).arg(Sale.TillID).arg(ReceiptTime(Sale.SaleDate));
}

void TCapturedSale::ReceiptTrailer(QStringList& lines) const {
    if (!Detailed)
        return;
    lines << QString() << QStringLiteral("Clerk : %1  %2").arg(Sale.ClerkID).arg(clerkDescription(Sale.ClerkID)) << QString();
}

} // namespace dataaccess
