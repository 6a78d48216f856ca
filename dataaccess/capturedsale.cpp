#include "dataaccess/capturedsale.h"

#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

#include "dataaccess/iokinds.h"
#include "dataaccess/module.h"
#include "dataaccess/xmlscan.h"
#include "framework/bo/rowbatch.h"
#include "framework/common/common.h"
#include "framework/db/appservices.h"
#include "framework/db/dialect.h"
#include "framework/db/insertrows.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/sale.h"
#include "dataaccess/venueaccess.h"
#include "objects/venue/clerkclock.h"
#include "objects/venue/loyalty.h"
#include "objects/venue/member.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tag.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;
namespace venue = objects::venue;

namespace dataaccess {

QString ReceiptTime(double dateTime) {
    return platform::fromDateTimeValue(dateTime).toString(QStringLiteral("HH:mm, dd-MM-yyyy"));
}

QString ReceiptAmount(double amount) {
    TdsdZavarUviager* d = ApplicationDatasource();
    if (d && d->CurrentSystemCurrency())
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
    KnownTillRowID = -1;
    Sale.SaleID = Sale.AccountID = 0;
    Sale.PointsBalance = Sale.PointsEarned = Sale.ItemsTotal = Sale.Redemption = 0;
    Sale.ClerkClockOn = Sale.ClerkClockOff = 0;
    Items.clear();
    Transactions.clear();
    chargeHistory_.clear();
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

// The condition's link lists name the sale's location, a payment's media
// and a line's stock category by their rows.
template <class TList, class TMatch>
bool anyLinked(TList* list, TMatch match) {
    if (!list)
        return false;
    for (int i = 0; i < list->GetCount(); ++i)
        if (auto* link = list->Item(i); link && !link->IsRemoved() && match(link->Linked))
            return true;
    return false;
}

// Whether a loyalty condition applies at the time: switched on, the day
// among its active days (0 Monday), and inside its start and end times.
bool conditionApplies(const venue::TLoyaltyCondition& c, double date) {
    if (!c.Enabled)
        return false;
    if (c.StartPeriod != -1 &&
        !c.GetActiveDays().split(QLatin1Char(','), Qt::SkipEmptyParts).contains(QString::number(venue::LoyaltyDayOfWeek(date))))
        return false;
    return c.StartValid(date) && c.EndValid(date);
}

qint32 stockCategoryOfPLU(qint32 plu) {
    auto q = globalinterface().Datasource().Global()->Run(QStringLiteral("select CategoryID from tblStock where PLU = ?"),
                                                          {SqlInt(plu)});
    return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInteger() : 0;
}
} // namespace

void TCapturedSale::loyaltyStep() {
    Sale.PointsBalance = Sale.PointsEarned = 0;
    if (Sale.MemberID == 0)
        return;
    venue::TTag tag;
    venue::TMember member;
    if (!LoadVenueByLogicalID(tag, Sale.MemberID) || tag.TagType.ID() != 5 || !LoadVenueByID(member, tag.Member.ID()))
        return;
    double points = 0;
    if (Sale.Redemption != 0) {
        const double rate = xml::TextAsFloat(objects::SystemOptionValueByID(176));
        const double factor = rate != 0 ? 1000.0 / rate : 0.0;
        points = -std::trunc(Sale.Redemption * factor);
    } else {
        Sale.PointsBalance = member.PointsObtained;
        venue::TMemberType type;
        if (LoadVenueByID(type, member.MemberType.ID)) {
            type.ActivateSubjects(true, false);
            for (int n = 0; n < type.LoyaltyConditions->GetCount(); ++n) {
                auto* link = type.LoyaltyConditions->Item(n);
                venue::TLoyaltyCondition c;
                if (!link || !LoadVenueByID(c, link->LoyaltyCondition.ID))
                    continue;
                c.ActivateSubjects(true, false);
                if (!conditionApplies(c, Sale.SaleDate) ||
                    !anyLinked(c.Locations.get(), [&](const venue::TLocation& l) { return l.LogicalID == Sale.LocationID; }))
                    continue;
                if (c.ConditionType == venue::ctMedia) {
                    for (TSaleTransactionHolder& t : Transactions)
                        if (anyLinked(c.Media.get(), [&](const venue::TMedia& m) { return m.LogicalID == t.MediaID; })) {
                            const double p = std::trunc(std::min(t.Amount, Sale.ItemsTotal) * c.PointsPerDollar);
                            points += p;
                            t.Points += p;
                        }
                } else {
                    for (TSaleItemHolder& i : Items) {
                        const qint32 category = stockCategoryOfPLU(i.StockID);
                        if (category != 0 &&
                            anyLinked(c.StockCategories.get(), [&](const TBASEObject& k) { return k.ID == category; })) {
                            const double p = std::trunc(i.Price * c.PointsPerDollar);
                            points += p;
                            i.Points += p;
                        }
                    }
                }
            }
        }
    }
    member.PointsObtained += points;
    member.SetChanged();
    member.Save();
    if (SaveFailed(member))
        throw TSaveFailure(sdSale, QStringLiteral("the member's points could not be saved"));
    Sale.PointsEarned = points;
}

void TCapturedSale::clockStep() {
    // The clerk's open clocking, read afresh; null when none. Rows are
    // read by clerk and judged open in memory: an open end stored as 0
    // rather than NULL is open too.
    auto openClock = [](venue::TmgrClerkClock& clocks, const venue::TClerk& clerk) {
        clocks.LoadFromReferenceFlag = false;
        clocks.Filter.ClerkID = clerk.ID;
        return clocks.ObjectByClerkClockedOn(clerk);
    };
    if (Sale.ClerkClockOn != 0) {
        venue::TClerk clerk;
        venue::TmgrClerkClock clocks;
        if (LoadVenueByLogicalID(clerk, Sale.ClerkClockOn) && !openClock(clocks, clerk)) {
            venue::TClerkClock clock;
            clock.Clerk.Assign(&clerk);
            venue::TLocation location;
            if (LoadVenueByLogicalID(location, Sale.LocationID))
                clock.Location.Assign(&location);
            clock.ClockOn = Sale.SaleDate;
            clock.ClockOff = 0;
            clock.SetNew();
            clock.Save();
            if (SaveFailed(clock))
                throw TSaveFailure(sdSale, QStringLiteral("the clock-on could not be saved"));
        }
    }
    if (Sale.ClerkClockOff != 0) {
        venue::TClerk clerk;
        venue::TmgrClerkClock clocks;
        if (LoadVenueByLogicalID(clerk, Sale.ClerkClockOff))
            if (venue::TClerkClock* clock = openClock(clocks, clerk)) {
                clock->ClockOff = Sale.SaleDate;
                clock->SetChanged();
                clock->Save();
                if (SaveFailed(*clock))
                    throw TSaveFailure(sdSale, QStringLiteral("the clock-off could not be saved"));
            }
    }
}

double TCapturedSale::tagStep(venue::TTag& tag) {
    charging_ = false;
    chargeHistory_.clear();
    const qint32 number = Sale.AccountID;
    const double amount = TagChargeTotal;
    if (number <= 0 || objects::SystemOptionValueByID(184) != QStringLiteral("T"))
        return 0;
    // Read under the captured tables' lock, which every posting takes first:
    // no other charge comes between this balance and the charge's write.
    bool found = LoadVenueByLogicalID(tag, number);
    // Numbers above 60000 are never made from a clerk.
    if (!found && number <= venue::kLastClerkTagNumber) {
        venue::TClerk clerk;
        tag.Clear();
        tag.LogicalID = number;
        if (LoadVenueByLogicalID(clerk, number)) {
            tag.Name = clerk.FullName;
            tag.Balance = clerk.GetClerkType().Allowance;
            tag.CreditLimit = clerk.GetClerkType().CreditLimit;
        }
        tag.TagType.SetID(4);
        tag.TagStatus.SetID(1);
        tag.ResolveOwned();
        // The allowance is the new tag's opening balance.
        tag.WriteBalance = true;
        tag.SetNew();
        tag.Save();
        if (SaveFailed(tag))
            throw TSaveFailure(sdSale, QStringLiteral("the clerk's tag could not be made"));
        // Its row as stored.
        found = LoadVenueByLogicalID(tag, number);
    }
    if (!found)
        return amount;
    charging_ = true;
    return tag.Balance;
}

// The tag tagStep read, still as stored: nothing of the posting between
// writes tags.
void TCapturedSale::chargeStep(venue::TTag& tag, const objects::suites::TSale& sale) {
    if (!charging_)
        return;
    const qint32 number = Sale.AccountID;
    venue::TTag::TSaleCharge charge;
    charge.SaleID = sale.ID;
    charge.ClerkID = sale.Clerk.ID;
    charge.SaleDate = Sale.SaleDate;
    charge.TillLogicalID = Sale.TillID;
    // Each charged payment naming the tag is a balance write of its own with
    // its history row.
    chargeHistory_.assign(Transactions.size(), false);
    double charged = 0;
    for (size_t i = 0; i < Transactions.size(); ++i) {
        const TSaleTransactionHolder& t = Transactions[i];
        if (t.TagID != number || !IsTagChargeMedia(t.MediaID))
            continue;
        charge.Amount = t.Amount;
        if (!tag.ChargeSale(charge))
            throw TSaveFailure(sdSale, QStringLiteral("the tag charge could not be saved"));
        chargeHistory_[i] = true;
        charged += t.Amount;
    }
    // The part of the charge no payment naming this tag carries (payments
    // naming another tag keep their own history rows) comes off without one.
    const double rest = TagChargeTotal - charged;
    if (std::abs(rest) >= 0.005) {
        charge.Amount = rest;
        tag.NoHistory = true;
        const bool ok = tag.ChargeSale(charge);
        tag.NoHistory = false;
        if (!ok)
            throw TSaveFailure(sdSale, QStringLiteral("the tag charge could not be saved"));
    }
    tagReachedZero_ = tag.Balance == 0;
    topUpStep(tag);
}

TCreditCardExpense& CreditCardExpense() {
    static TCreditCardExpense expense;
    return expense;
}

void TCapturedSale::topUpStep(venue::TTag& tag) {
    if (!tag.CC_EnableAuto || !(tag.Balance < tag.CC_Limit))
        return;
    const double topUp = tag.CC_TopUp != 0 ? tag.CC_TopUp : tag.Balance <= 0 ? -tag.Balance : 0;
    if (topUp == 0)
        return;
    bool approved = false;
    const QString receipt = CreditCardExpense() ? CreditCardExpense()(topUp, tag.CC_Number, tag.CC_Expiry, approved) : QString();
    const QChar cr(13);
    topUp_ = QStringLiteral("TAG TOP UP ") +
             platform::fromDateTimeValue(Sale.SaleDate).toString(QStringLiteral("hh:mm, dd-MM-yyyy")) + cr +
             QStringLiteral("TAG     : ") + tag.DisplayString() + cr + QStringLiteral("AMOUNT  : ") +
             framework::Common().FloatToCurrencyString(topUp) + cr + QStringLiteral("RECEIPT :") + cr + receipt + cr;
    if (!approved) {
        globalinterface().Log(QStringLiteral("SaveToDatabase : the top-up of %1 for tag %2 was not approved")
                                  .arg(framework::Common().FloatToCurrencyString(topUp))
                                  .arg(tag.LogicalID));
        return;
    }
    tag.Balance += topUp;
    tag.WriteBalance = true;
    tag.NoHistory = false;
    tag.SetChanged();
    tag.Save();
    if (SaveFailed(tag))
        throw TSaveFailure(sdSale, QStringLiteral("the tag's top-up could not be saved"));
}

namespace {
qint32 rowIDOf(const QString& sql, qint32 key) {
    auto q = globalinterface().Datasource().Global()->Run(sql, {SqlInt(key)});
    return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInteger() : 0;
}

// The first free ID of a captured-sale table for the rows of one sale,
// taken under the table's lock, which holds until the posting transaction
// ends: the sale's rows take the IDs from it on, as the row procedures
// (sp_tblCapturedSaleNew*_Insert) do one row at a time.
qint64 firstFreeID(TQtDatabaseDirector& d, const QString& table, int bit) {
    const QString lock = d.Dialect().LockTable(table);
    if (!lock.isEmpty() && !d.Run(lock)->IsSuccessful())
        throw TSaveFailure(bit, QStringLiteral("%1 could not be locked").arg(table));
    auto q = d.Run(QStringLiteral("select COALESCE(max(ID), 0) + 1 from ") + table);
    if (!q || !q->IsSuccessful() || q->IsEmpty())
        throw TSaveFailure(bit, QStringLiteral("%1 could not be read").arg(table));
    return q->Field(0).AsInt64();
}

// The first free ID of each captured-sale table a sale writes, as
// firstFreeID takes them, in two round trips however many tables: one lock
// of them all (the dialect's lock names a list as it names one table),
// with the tables of `alsoLocked` after them, and one statement reading
// every captured table's highest ID. A lock or read refused takes them one
// table at a time, so the failure names the table and bit it always named;
// `lockedAlso` says whether the tables after them were locked too.
std::vector<qint64> firstFreeIDs(TQtDatabaseDirector& d, const std::vector<std::pair<QString, int>>& tables,
                                 const QStringList& alsoLocked, bool& lockedAlso) {
    std::vector<qint64> ids;
    lockedAlso = false;
    if (tables.size() + size_t(alsoLocked.size()) > 1) {
        QStringList names, reads;
        for (const auto& [table, bit] : tables) {
            names << table;
            reads << QStringLiteral("(select COALESCE(max(ID), 0) + 1 from %1)").arg(table);
        }
        const QString lock = d.Dialect().LockTable((names + alsoLocked).join(QStringLiteral(", ")));
        if (lock.isEmpty() || d.Run(lock)->IsSuccessful()) {
            auto q = d.Run(QStringLiteral("select ") + reads.join(QStringLiteral(", ")));
            if (q && q->IsSuccessful() && !q->IsEmpty()) {
                for (int i = 0; i < int(tables.size()); ++i)
                    ids.push_back(q->Field(i).AsInt64());
                lockedAlso = !lock.isEmpty();
                return ids;
            }
        }
    }
    for (const auto& [table, bit] : tables)
        ids.push_back(firstFreeID(d, table, bit));
    return ids;
}

// The posted count, with the sale it counts (sp_tblCapturedSale_Next's
// count): one more, its row made when there is none. A count that is not
// written loses the sale nothing.
const QString kCountPosted =
    QStringLiteral("insert into tblCapturedSaleState (ID, Posted, Failed, LastUpdate) values (1, 1, 0, ?) on conflict (ID) "
                   "do update set Posted = tblCapturedSaleState.Posted + 1, LastUpdate = excluded.LastUpdate");

// Writes of the posting whose answer is only whether they were taken, sent
// together (TQtDatabaseDirector::RunWrites), each with the part of the sale
// and the text its refusal is told with.
struct TPostingWrites {
    std::vector<std::pair<QString, TSqlValues>> statements;
    std::vector<std::pair<int, const char*>> parts;

    void add(const QString& sql, TSqlValues values, int bit, const char* what) {
        statements.emplace_back(sql, std::move(values));
        parts.emplace_back(bit, what);
    }
    // Rows of one table in as few inserts as the count's binary digits: 32
    // rows to a statement at most, then 16, 8, 4, 2 and 1, so a sale of ten
    // lines takes two statements (8 and 2 rows), and the statements of
    // every size of sale are the same six shapes (kept prepared by the
    // connection).
    void addRows(const QString& head, const QString& row, size_t count,
                 const std::function<void(size_t, TSqlValues&)>& values, int bit, const char* what) {
        size_t done = 0;
        while (done < count) {
            const size_t n = framework::bo::RowsInNextInsert(count - done);
            TSqlValues v;
            for (size_t k = 0; k < n; ++k)
                values(done + k, v);
            add(framework::db::RowsText(head, row, n), std::move(v), bit, what);
            done += n;
        }
    }
};
} // namespace

namespace {
// What the back office's sale refers to, by the kinds of row the posting
// reads in one statement.
enum TReferenceKind : qint32 { rkTill = 1, rkClerk, rkMember, rkLocation, rkMedia, rkStock, rkEvent, rkStored };
} // namespace

int TCapturedSale::CopyToSale(objects::suites::TSale* sale, qint32* stored) {
    if (!sale)
        return 0;
    sale->Clear();
    sale->CreateSubjects();
    sale->SaleNumber = QString::number(Sale.SaleID);
    sale->SaleDate = Sale.SaleDate;
    sale->TableNumber = Sale.TableNumber;

    // The row keys of what the sale refers to, in one statement, one row
    // each (the first row by key where a number is held twice, as a load by
    // that number takes one): the till, clerk, member and location, each
    // payment's media and each line's stock by PLU, and the event at the
    // location and time. A number 0 names no till, location or media; the
    // location and the media are those not deleted. A round trip a row
    // would cost a posting across a network.
    QStringList parts;
    TSqlValues values;
    const auto add = [&](TReferenceKind kind, const QString& key, const QString& rows, const TSqlValues& v) {
        parts << QStringLiteral("select %1, %2, min(ID) from %3").arg(kind).arg(key, rows);
        values.insert(values.end(), v.begin(), v.end());
    };
    const QString liveLocation = QStringLiteral("tblLocation where LogicalID = ? and COALESCE(IsDeleted, 'N') = 'N'");
    if (KnownTillRowID < 0 && Sale.TillID != 0)
        add(rkTill, QStringLiteral("0"), QStringLiteral("tblTill where LogicalID = ?"), {SqlInt(Sale.TillID)});
    add(rkClerk, QStringLiteral("0"), QStringLiteral("tblClerk where LogicalID = ?"), {SqlInt(Sale.ClerkID)});
    add(rkMember, QStringLiteral("0"), QStringLiteral("tblMember where LogicalID = ?"), {SqlInt(Sale.MemberID)});
    if (Sale.LocationID != 0)
        add(rkLocation, QStringLiteral("0"), liveLocation, {SqlInt(Sale.LocationID)});
    const auto byNumber = [&](TReferenceKind kind, const QString& column, const QString& table, const QString& live,
                              const std::vector<qint32>& numbers) {
        TSqlValues v;
        QStringList marks;
        std::set<qint32> seen;
        for (qint32 n : numbers)
            if (seen.insert(n).second) {
                marks << QStringLiteral("?");
                v.push_back(SqlInt(n));
            }
        if (v.empty())
            return;
        add(kind, column,
            QStringLiteral("%1 where %2 in (%3)%4 group by %2").arg(table, column, marks.join(QStringLiteral(", ")), live), v);
    };
    std::vector<qint32> media, plus;
    for (const TSaleTransactionHolder& h : Transactions)
        if (h.MediaID != 0)
            media.push_back(h.MediaID);
    for (const TSaleItemHolder& h : Items)
        plus.push_back(h.StockID);
    byNumber(rkMedia, QStringLiteral("LogicalID"), QStringLiteral("tblMedia"), QStringLiteral(" and COALESCE(IsDeleted, 'N') = 'N'"),
             media);
    byNumber(rkStock, QStringLiteral("PLU"), QStringLiteral("tblStock"), QString(), plus);
    {
        // The event's rows carry E.ID: its first by key is the one the sale's
        // own search takes.
        TSqlValues v{SqlInt(Sale.LocationID)};
        const QString location =
            Sale.LocationID != 0 ? QStringLiteral("(select min(ID) from ") + liveLocation + QLatin1Char(')') : QStringLiteral("?");
        for (const TSqlValue& x : objects::suites::TSale::EventAtTimeValues(Sale.SaleDate))
            v.push_back(x);
        parts << QStringLiteral("select %1, 0, min(E.ID) ").arg(rkEvent) + objects::suites::TSale::EventAtTimeRows(location);
        values.insert(values.end(), v.begin(), v.end());
    }
    if (stored) {
        *stored = 0;
        add(rkStored, QStringLiteral("0"),
            QStringLiteral("tblCapturedSaleNew where TillLogicalID = ? and SaleNumber = ? and SaleDate = ?"),
            {SqlInt(Sale.TillID), SqlInt(Sale.SaleID), SqlDate(Sale.SaleDate)});
    }
    auto q = globalinterface().Datasource().Global()->Run(parts.join(QStringLiteral(" union all ")), values);
    if (!q || !q->IsSuccessful())
        return sdSale;
    qint32 till = KnownTillRowID >= 0 ? KnownTillRowID : 0, clerk = 0, member = 0, location = 0, event = 0;
    std::map<qint32, qint32> mediaRows, stockRows;
    for (q->First(); !q->GetEOF(); q->Next()) {
        const qint32 key = q->Field(1).AsInteger(), id = q->Field(2).AsInteger();
        switch (q->Field(0).AsInteger()) {
        case rkTill: till = id; break;
        case rkClerk: clerk = id; break;
        case rkMember: member = id; break;
        case rkLocation: location = id; break;
        case rkMedia: mediaRows[key] = id; break;
        case rkStock: stockRows[key] = id; break;
        case rkEvent: event = id; break;
        case rkStored:
            if (stored)
                *stored = id;
            break;
        default: break;
        }
    }
    sale->Till.ID = till;
    sale->Till.LogicalID = Sale.TillID;
    sale->Clerk.ID = clerk;
    sale->Member.ID = member;
    sale->Location.ID = location;
    sale->Location.LogicalID = Sale.LocationID;
    sale->SetEventID(event);
    for (const TSaleItemHolder& h : Items) {
        objects::suites::TSaleItem* i = sale->Items->Add();
        const auto row = stockRows.find(h.StockID);
        // A line of an unknown PLU keeps its price, its quantity and the PLU,
        // marked 'E' as the sale imports mark such lines.
        if (!LoadVenueByID(*i->Quantity.Stock, row != stockRows.end() ? row->second : 0)) {
            i->Quantity.Stock->ID = 0;
            i->Quantity.Stock->PLU = h.StockID;
            i->Adjusted = QStringLiteral("E");
        }
        i->PriceLevelID = h.PriceLevelID;
        i->Quantity.SetAmountAsSellingUnit(h.Quantity);
        i->Quantity.SetAltPriceAsSellingUnit(h.Quantity != 0 ? h.Price / h.Quantity : 0);
        i->StringData = h.StringData;
        i->TaxInclusive = h.TaxInclusive;
        i->TaxExclusive = h.TaxExclusive;
    }
    for (const TSaleTransactionHolder& h : Transactions) {
        objects::suites::TSaleTransaction* t = sale->Transactions->Add();
        const auto row = mediaRows.find(h.MediaID);
        t->Media.Clear();
        t->Media.ID = row != mediaRows.end() ? row->second : 0;
        t->Media.LogicalID = h.MediaID;
        t->Amount = h.Amount;
    }
    sale->Items->SetChanged();
    sale->Transactions->SetChanged();
    return 0;
}

int TCapturedSale::SaveTagsToDatabase() {
    TdsdZavarUviager& ds = globalinterface().Datasource();
    for (size_t i = 0; i < Transactions.size(); ++i) {
        const TSaleTransactionHolder& t = Transactions[i];
        if (t.TagID == 0 || (i < chargeHistory_.size() && chargeHistory_[i]))
            continue;
        if (!ds.StoredProc_sp_tblTagHistory_Insert(t.TagID, Sale.SaleID, Sale.TillID, Sale.SaleDate, t.Amount))
            throw TSaveFailure(sdTransaction, QStringLiteral("the tag history could not be saved"));
    }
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
    // The back office's own sale, with its lines and payments, read before
    // the posting's transaction in one statement with whether the back
    // office holds the sale already: a till that sends a sale again (it saw
    // no answer) is told it is stored.
    objects::suites::TSale sale;
    qint32 stored = 0;
    try {
        if (CopyToSale(&sale, &stored) != 0)
            return sdSale;
    } catch (const std::exception& e) {
        globalinterface().Log(QStringLiteral("SaveToDatabase : sale %1 of till %2 not stored: %3")
                                  .arg(Sale.SaleID)
                                  .arg(Sale.TillID)
                                  .arg(QString::fromLocal8Bit(e.what())));
        NotifyDatabase(false);
        return sdSale;
    }
    if (stored != 0) {
        Sale.CapturedSaleID = stored;
        return 0;
    }
    tagReachedZero_ = false;
    topUp_.clear();
    charging_ = false;
    chargeHistory_.clear();
    int bit = sdSale;
    try {
        TDbTransaction tx(*ds.Global());
        // The captured rows go as bound statements of this transaction: a
        // row procedure per row would cost a savepoint, a lock and a
        // statement prepared afresh for each item. Their tables' lock comes
        // first, so postings follow one another from here on: the tag charge
        // reads and writes the balance inside it, and no posting holds a row
        // another waits for while it waits for the lock.
        TQtDatabaseDirector& g = *ds.Global();
        std::vector<std::pair<QString, int>> tables{{QStringLiteral("tblCapturedSaleNew"), sdSale}};
        if (!Items.empty())
            tables.emplace_back(QStringLiteral("tblCapturedSaleNewItem"), sdItem);
        if (!Transactions.empty())
            tables.emplace_back(QStringLiteral("tblCapturedSaleNewTransaction"), sdTransaction);
        // The back office's sale table is locked with them, after them, as
        // its save would lock it.
        bool saleTableLocked = false;
        const std::vector<qint64> free = firstFreeIDs(g, tables, {QString(objects::suites::kSaleTable)}, saleTableLocked);
        if (objects::SystemOptionValueByID(184) == QStringLiteral("T"))
            loyaltyStep();
        clockStep();
        venue::TTag charged;
        const double before = tagStep(charged);
        sale.SaleTableLocked = saleTableLocked;
        sale.SetNew();
        {
            // A failed save throws below, and the posting's rollback takes
            // back what it wrote: it needs no savepoint of its own.
            venue::TCallerRollsBack whole;
            sale.Save();
        }
        if (SaveFailed(sale))
            throw TSaveFailure(sdSale, QStringLiteral("the sale could not be saved"));
        chargeStep(charged, sale);
        SaveTagsToDatabase();
        // The captured rows, the posted count and the commit, in one round
        // trip where the engine is a network hop away.
        TPostingWrites writes;
        const qint64 id = free[0];
        writes.add(
            QStringLiteral("insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, ConvertState, TillLogicalID, "
                           "LocationLogicalID, ClerkLogicalID, TableNumber, AccountID, MemberID, TagCharge, CreditCard, "
                           "Posted, TagBalance, PointsBalance, PointsEarned, Notes, Reserved) values "
                           "(?, ?, ?, ?, 'N', ?, ?, ?, ?, ?, ?, ?, ?, 'N', ?, ?, ?, '', 0)"),
            {SqlInt(id),
             SqlInt(KnownTillRowID >= 0 ? KnownTillRowID
                                        : rowIDOf(QStringLiteral("select ID from tblTill where LogicalID = ?"), Sale.TillID)),
             SqlInt(Sale.SaleID), SqlDate(Sale.SaleDate), SqlInt(Sale.TillID), SqlInt(Sale.LocationID), SqlInt(Sale.ClerkID),
             SqlInt(Sale.TableNumber), SqlInt(Sale.AccountID), SqlInt(Sale.MemberID), SqlFloat(TagChargeTotal),
             SqlText(Sale.CreditCard), SqlFloat(before), SqlFloat(Sale.PointsBalance), SqlFloat(Sale.PointsEarned)},
            sdSale, "the sale row could not be saved");
        if (!Items.empty()) {
            qint64 next = free[1];
            writes.addRows(
                QStringLiteral("insert into tblCapturedSaleNewItem (ID, CapturedSaleID, ClerkID, StockID, PriceLevelID, "
                               "Quantity, Price, TaxInclusive, TaxExclusive, Discount, StringData, Points) values "),
                QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), Items.size(),
                [&](size_t n, TSqlValues& v) {
                    const TSaleItemHolder& i = Items[n];
                    for (const TSqlValue& x :
                         {SqlInt(next++), SqlInt(id), SqlInt(i.ClerkID), SqlInt(i.StockID), SqlInt(i.PriceLevelID),
                          SqlFloat(i.Quantity), SqlFloat(i.Price), SqlFloat(i.TaxInclusive), SqlFloat(i.TaxExclusive),
                          SqlFloat(i.Discount), SqlText(i.StringData), SqlFloat(i.Points)})
                        v.push_back(x);
                },
                sdItem, "an item could not be saved");
        }
        if (!Transactions.empty()) {
            qint64 next = free[Items.empty() ? 1 : 2];
            writes.addRows(QStringLiteral("insert into tblCapturedSaleNewTransaction (ID, CapturedSaleID, MediaID, Amount, TagID, "
                                          "MemberID, Points) values "),
                           QStringLiteral("(?, ?, ?, ?, ?, ?, ?)"), Transactions.size(),
                           [&](size_t n, TSqlValues& v) {
                               const TSaleTransactionHolder& t = Transactions[n];
                               for (const TSqlValue& x : {SqlInt(next++), SqlInt(id), SqlInt(t.MediaID), SqlFloat(t.Amount),
                                                          SqlInt(t.TagID), SqlInt(t.MemberID), SqlFloat(t.Points)})
                                   v.push_back(x);
                           },
                           sdTransaction, "a payment could not be saved");
        }
        const size_t rows = writes.statements.size();
        writes.statements.emplace_back(kCountPosted, TSqlValues{SqlDate(platform::toDateTimeValue(platform::clock().now()))});
        // The commit goes with them.
        int refused = -1;
        tx.CommitAfter(writes.statements, refused);
        if (refused >= 0 && size_t(refused) < rows) {
            bit = writes.parts[size_t(refused)].first;
            throw TSaveFailure(bit, QString::fromLatin1(writes.parts[size_t(refused)].second));
        }
        if (refused >= 0)
            tx.Commit();
        Sale.CapturedSaleID = qint32(id);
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
    topUpReceipt = topUp_;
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
// Through the dynamic stock reference: loaded at its first use, read again
// when an item is saved here or the table-state check finds tblStock
// changed by another program.
QString stockDescription(qint32 plu) { return objects::StockDescriptionByPLU(plu, true).trimmed(); }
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
    venue::TClerk c;
    return LoadVenueByLogicalID(c, clerk) ? c.FullName : QString();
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
