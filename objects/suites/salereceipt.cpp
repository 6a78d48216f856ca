// The receipt texts of a back-office sale (sale.h): the sale's own receipt,
// its heading block, the summary receipt of a list of sales and the texts
// for a till's printers, queued as receipt rows of the till update queue.

#include <cmath>

#include "framework/bo/boservices.h"
#include "framework/common/strcon.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/suites/sale.h"
#include "objects/venue/porttypeid.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/venuequery.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

namespace {
// The static is built on the first call and then shared by the three padding helpers below. They
// narrow their width argument to 16 bits, so widths must stay small and not negative.
const framework::TStringCollection& strings() {
    static const framework::TStringCollection s;
    return s;
}
QString pad(const QString& t, int n) { return strings().Pad(t, int16_t(n)); }
QString padCut(const QString& t, int n) { return strings().PadCut(t, int16_t(n)); }
QString padLeft(const QString& t, int n) { return strings().PadLeft(t, uint16_t(n)); }

// With an application datasource the amount takes the system's currency format. Without one it
// falls back to up to 15 significant digits and no fixed decimals, so 12.50 comes out as "12.5".
QString systemMoney(double amount) {
    if (TdsdZavarUviager* d = ApplicationDatasource())
        return d->SystemCurrencyFormatAmount(amount);
    return QString::number(amount, 'g', 15);
}
QString twoPlaces(double v) { return FloatToNPlaceString(v, 2); }

const QString kDashes = QStringLiteral("    -------------------------------");

// The value column of a line: its text, its total, or both.
QString valueText(const QString& stringData, double total) {
    // An empty text always shows the total, even a zero one ("0.00"). With a text, a zero total is
    // dropped, so "Free" and 0 give "Free", while "Half" and 4.5 give "Half 4.50".
    if (stringData.isEmpty())
        return twoPlaces(total);
    if (total == 0)
        return stringData;
    return stringData + QLatin1Char(' ') + twoPlaces(total);
}

bool hasCategory(const venue::TTillPort* port, qint32 categoryID) {
    // A null port or one without categories answers false, which lets callers pass the result of
    // portAt on without checking it.
    if (!port || !port->Categories)
        return false;
    auto g = port->Categories->LockList();
    // Categories marked as removed are still in the list but do not count.
    for (const auto& o : port->Categories->GetList())
        if (!o->IsRemoved() && static_cast<const venue::TTillPortCategory*>(o.get())->Category.ID == categoryID)
            return true;
    return false;
}

// The pointer belongs to the till's port list, so it must not be kept longer than the till.
const venue::TTillPort* portAt(venue::TTill& till, int index) {
    if (!till.Ports)
        return nullptr;
    return static_cast<const venue::TTillPort*>(till.Ports->ObjectByIndex(index));
}

void loadPorts(venue::TTill& till) {
    // The till's own subjects come first, because this step may be what provides the port list
    // tested next.
    till.ActivateSubjects(true, false);
    if (!till.Ports)
        return;
    auto g = till.Ports->LockList();
    // Only ports whose subjects have not been set up yet are activated; ports in another state are
    // left as they are.
    for (const auto& o : till.Ports->GetList())
        if (o->SubjectState == sbNone || o->SubjectState == sbUncreated)
            o->ActivateSubjects(true, false);
}
} // namespace

// The two forms treat the list differently: the detailed one clears it first, the summary one
// appends a single line to what is already there.
bool TSale::WriteReceipt(QStringList& lines) {
    return DetailedReceipt ? WriteReceiptDetailed(lines) : WriteReceiptSummary(lines);
}

bool TSale::WriteReceiptDetailed(QStringList& lines) {
    lines.clear();
    // Items and Transactions are used below without a null check, so this call has to come first.
    ensureSubjects();
    lines << QStringLiteral("Sale# ") + SaleNumber + QStringLiteral("  (Till ") + QString::number(GetTill().LogicalID) +
                 QStringLiteral(")  ") + platform::fromDateTimeValue(SaleDate).toString(QStringLiteral("HH:mm, dd-MM-yyyy"));
    {
        auto g = Items->LockList();
        for (const auto& o : Items->GetList()) {
            auto* i = static_cast<TSaleItem*>(o.get());
            // The trimmed text is written back to the item, so producing a receipt changes the
            // sale in memory. It also makes a text of blanks count as empty in valueText.
            i->StringData = i->StringData.trimmed();
            const QString value = valueText(i->StringData, i->CalculatedAltTotalPrice());
            const QString name = padCut(i->GetStock().Description, 20);
            // A single unit fits on one line; other amounts put the name on its own line and
            // "amount @ price" below it. The widths 4+20+1 and 8+16+1 both start the value column
            // at 25.
            if (i->CalculatedAmount() == 1) {
                lines << QStringLiteral("    ") + name + QLatin1Char(' ') + padLeft(value, 10);
            } else {
                lines << QStringLiteral("    ") + name;
                lines << QStringLiteral("        ") +
                             pad(i->CalculatedAmountAsString() + QStringLiteral(" @ ") +
                                     FloatToCurrencyString(i->Quantity.GetAltPriceAsSellingUnit()),
                                 16) +
                             QLatin1Char(' ') + padLeft(value, 10);
            }
        }
    }
    const double itemsTotal = CalculatedItemsTotalPrice();
    lines << kDashes;
    lines << QStringLiteral("    Sub-Total            ") + padLeft(systemMoney(itemsTotal), 10);
    // The balance is what is still owed after the payments printed so far. For items of 25.00 paid
    // with 10.00 and 20.00, it goes 25, 15, -5: a sub-total of 15.00 follows the first payment and
    // none follows the second. A hidden transaction of 5.00 then supplies the change line.
    double balance = itemsTotal, change = 0;
    {
        auto g = Transactions->LockList();
        for (const auto& o : Transactions->GetList()) {
            auto* t = static_cast<TSaleTransaction*>(o.get());
            // Transactions not displayed on the receipt are added up as change; they get no line
            // and do not lower the balance.
            if (!t->IsDisplayedOnReceipt()) {
                change += t->Amount;
                continue;
            }
            lines << QStringLiteral("    ") + pad(t->GetMedia().Description, 20) + QLatin1Char(' ') +
                         padLeft(FloatToCurrencyString(t->Amount), 10);
            // A payment can be printed without counting towards the total; then the balance stays
            // as it was and no new sub-total is written.
            if (t->IsIncludedInTotalAmount()) {
                balance -= t->Amount;
                if (balance > 0) {
                    lines << kDashes;
                    lines << QStringLiteral("    Sub-Total            ") + padLeft(systemMoney(balance), 10);
                }
            }
        }
    }
    if (change > 0) {
        lines << kDashes;
        lines << QStringLiteral("    Change               ") + padLeft(systemMoney(change), 10);
    }
    // A logical ID of 0 means that there is no clerk, and the block is left out. The account below
    // follows the same rule.
    if (GetClerk().LogicalID() != 0)
        lines << QString() << QStringLiteral("  Clerk : ") + QString::number(Clerk.LogicalID())
              << QStringLiteral("  ") + Clerk.FullName();
    if (GetAccount().LogicalID != 0)
        lines << QString() << QStringLiteral("  Tag : ") + QString::number(Account.LogicalID)
              << QStringLiteral("  ") + Account.Name();
    lines << QString();
    return false;
}

bool TSale::WriteReceiptSummary(QStringList& lines) {
    QString line = QStringLiteral("Sale:") + SaleNumber + QStringLiteral(" Time:") +
                   platform::fromDateTimeValue(SaleDate).date().toString(QStringLiteral("dd/MM/yyyy")) +
                   QStringLiteral(" Table:") + QString::number(TableNumber) + QStringLiteral(" Till:") + GetTill().Description +
                   QStringLiteral(" Locn:") + GetLocation().Description + QStringLiteral(" Event:") + GetEvent().Description() +
                   QStringLiteral(" Clerk:") + GetClerk().FullName();
    // This form does not call ensureSubjects, so the item list can be null here and the bracketed
    // total is then left out.
    if (Items)
        line += QLatin1Char('(') + systemMoney(Items->CalculatedTotalPrice()) + QLatin1Char(')');
    lines << line;
    return false;
}

// Only the heading block is built: an empty line, then the sale number between two rules of 63
// dashes. The caller owns the list.
std::unique_ptr<QStringList> TSale::GenerateReceipt() {
    auto out = std::make_unique<QStringList>();
    const QString dashes(63, QLatin1Char('-'));
    *out << QString() << dashes << QStringLiteral(" Sale #:   ") + SaleNumber << dashes;
    return out;
}

// Works in two passes. The first merges the lines of all sales into two local lists, items by
// stock and payments by medium; the second formats those lists. The sales' own amounts are not
// changed, as the sums are kept in the local rows.
void TmgrSale::CreateSummaryReceipt(QString& text) {
    text.clear();
    // The text has already been cleared, so an empty list of sales gives an empty text and no rule
    // line.
    if (GetCount() == 0)
        return;
    TmgrSaleItem items;
    TmgrSaleTransaction payments;
    {
        auto g = LockList();
        for (const auto& o : GetList()) {
            auto* s = static_cast<TSale*>(o.get());
            s->ensureSubjects();
            {
                // This lock ends with its block, so a sale's item list is released before its
                // transaction list is locked. The list of sales stays locked throughout.
                auto gi = s->Items->LockList();
                for (const auto& io : s->Items->GetList()) {
                    auto* i = static_cast<TSaleItem*>(io.get());
                    // One merged row stands for each stock. Two sales with amounts 2 and 3 of the
                    // same stock add the row once and leave Amount at 5.
                    TSaleItem* w = items.ObjectByStock(&i->GetStock());
                    if (!w) {
                        w = items.Add();
                        w->Quantity.Stock->Assign(&i->GetStock());
                        // The sum must start at zero whatever amount a newly added row carries,
                        // since the amount of the first line is added below like the others.
                        w->Quantity.Amount = 0;
                        // The price is taken from the first line met for this stock and applies to
                        // the whole merged row.
                        w->Quantity.AltPrice = i->Quantity.AltPrice;
                    }
                    w->Quantity.Amount += i->Quantity.Amount;
                }
            }
            auto gt = s->Transactions->LockList();
            for (const auto& to : s->Transactions->GetList()) {
                auto* t = static_cast<TSaleTransaction*>(to.get());
                // Payments are matched by the logical ID of their medium, so equal media from
                // different sales share one row.
                TSaleTransaction* w = payments.ItemByLogicalID(t->GetMedia().LogicalID);
                if (!w) {
                    w = payments.Add();
                    w->Media.Assign(&t->GetMedia());
                    w->Amount = 0;
                }
                w->Amount += t->Amount;
            }
        }
    }
    QStringList lines;
    {
        auto g = items.LockList();
        for (const auto& o : items.GetList()) {
            auto* i = static_cast<TSaleItem*>(o.get());
            const QString name = padCut(i->Quantity.Stock->ShortDescription, 16);
            const QString value = valueText(QString(), i->CalculatedAltTotalPrice());
            // The test is on the merged amount in selling units, so two sales of one unit each
            // take the two-line form. The value is 14 wide here and 10 wide below because
            // 4+16+1+14 and 8+16+1+10 both end at column 35.
            if (i->Quantity.GetAmountAsSellingUnit() == 1) {
                lines << QStringLiteral("    ") + name + QLatin1Char(' ') + padLeft(value, 14);
            } else {
                lines << QStringLiteral("    ") + name;
                lines << QStringLiteral("        ") +
                             padCut(QString::number(i->Quantity.GetAmountAsSellingUnit(), 'g', 15) + QStringLiteral(" @ ") +
                                        FloatToCurrencyString(i->Quantity.GetAltPriceAsSellingUnit()),
                                    16) +
                             QLatin1Char(' ') + padLeft(value, 10);
            }
        }
    }
    lines << kDashes;
    // Points into the local payments list, which lives until the end of the method, so it can
    // still be read after the lock is released.
    const TSaleTransaction* account = nullptr;
    {
        auto g = payments.LockList();
        for (const auto& o : payments.GetList()) {
            auto* t = static_cast<TSaleTransaction*>(o.get());
            // The row with this logical ID is held back so that it is written last, whatever its
            // place in the list. It also skips the IsDisplayedOnReceipt test that the other rows
            // must pass.
            if (t->Media.LogicalID == 65535) {
                account = t;
                continue;
            }
            if (t->IsDisplayedOnReceipt())
                lines << QStringLiteral("    ") + pad(t->Media.Description, 20) + QLatin1Char(' ') +
                             padLeft(FloatToCurrencyString(t->Amount), 10);
        }
    }
    if (account)
        lines << QStringLiteral("    ") + pad(account->Media.Description, 20) + QLatin1Char(' ') +
                     padLeft(FloatToCurrencyString(account->Amount), 10);
    // The last line gets a line end as well.
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
}

// ---- till texts -----------------------------------------------------------------------

namespace {
// The lines of a sale for a port (every line, or those of its categories);
// answers the subtotal of every line.
double writeItemLines(TSale& sale, QStringList& lines, const venue::TTillPort* port, bool everyLine) {
    double subtotal = 0;
    auto g = sale.Items->LockList();
    for (const auto& o : sale.Items->GetList()) {
        auto* i = static_cast<TSaleItem*>(o.get());
        const QString name = padCut(i->GetStock().ShortDescription, 16);
        const double total = i->CalculatedAltTotalPrice();
        // Added before the category test, so lines that this port does not print still count. With
        // lines of 10.00 and 15.00 of which only the first is in the port's categories, one line
        // is written and 25.00 is returned.
        subtotal += total;
        if (!everyLine && !hasCategory(port, i->GetStock().CategoryID))
            continue;
        if (i->CalculatedAmount() == 1) {
            lines << QStringLiteral("       ") + name + QLatin1Char(' ') + padLeft(FloatToCurrencyString(total), 10);
        } else {
            lines << QStringLiteral("       ") + name;
            // The widths 11+3+5+1+14 end at column 34, the same as 7+16+1+10 in the one-line form,
            // which keeps the totals under each other.
            lines << padLeft(i->CalculatedAmountAsString(), 11) + QStringLiteral(" @ ") +
                         padLeft(i->CalculatedUnitPriceAsString(), 5) + QLatin1Char(' ') +
                         padLeft(FloatToCurrencyString(total), 14);
        }
    }
    return subtotal;
}

// Each displayed payment is preceded by the sub-total still open before it. The subtotal is a
// by-value copy that shrinks as payments are passed: 25.00 with payments of 10.00 and 15.00 prints
// 25.00 and then 15.00.
void writePaymentsAndChange(TSale& sale, QStringList& lines, double subtotal) {
    double change = 0;
    {
        auto g = sale.Transactions->LockList();
        for (const auto& o : sale.Transactions->GetList()) {
            auto* t = static_cast<TSaleTransaction*>(o.get());
            if (!t->IsDisplayedOnReceipt()) {
                change += t->Amount;
                continue;
            }
            // The amount is printed without its sign, while the subtraction below uses the signed
            // value.
            lines << QString() << QStringLiteral("       Sub-Total        ") + padLeft(systemMoney(subtotal), 10)
                  << QStringLiteral("       ") + padCut(t->GetMedia().Description, 16) + QLatin1Char(' ') +
                         padLeft(systemMoney(std::fabs(t->Amount)), 10);
            if (t->IsIncludedInTotalAmount())
                subtotal -= t->Amount;
        }
    }
    // Written even when it is zero, unlike the change line of the detailed receipt.
    lines << QString() << QStringLiteral("       Change           ") + padLeft(systemMoney(change), 10);
}
} // namespace

void TSale::WriteRecieptJournalTotals(QStringList& lines, venue::TTill& target, int portIndex) {
    ensureSubjects();
    const venue::TTillPort* port = portAt(target, portIndex);
    // Category 4 on the port selects every line; otherwise only lines of the port's own categories
    // are written. The subtotal covers the whole sale in both cases.
    const double subtotal = writeItemLines(*this, lines, port, hasCategory(port, 4));
    writePaymentsAndChange(*this, lines, subtotal);
    lines << QString() << GetLocation().TrailerText;
}

// Writes names and amounts but no prices or payments, and only for items in the port's categories.
// A port that is null or has no categories gets just the trailer.
void TSale::WriteRecieptJournalWOTotals(QStringList& lines, venue::TTill& target, int portIndex) {
    ensureSubjects();
    const venue::TTillPort* port = portAt(target, portIndex);
    {
        auto g = Items->LockList();
        for (const auto& o : Items->GetList()) {
            auto* i = static_cast<TSaleItem*>(o.get());
            if (!hasCategory(port, i->GetStock().CategoryID))
                continue;
            const QString name = padCut(i->GetStock().ShortDescription, 16);
            if (i->CalculatedAmount() == 1)
                lines << QStringLiteral("   ") + name;
            else
                lines << pad(i->CalculatedAmountAsString(), 3) + QLatin1Char(' ') + name;
        }
    }
    lines << QString() << GetLocation().TrailerText;
}

void TSale::WriteRecieptToSend(QStringList& lines, venue::TTill& target, int portIndex) {
    ensureSubjects();
    const venue::TTillPort* port = portAt(target, portIndex);
    lines << GetLocation().HeaderText;
    const double subtotal = writeItemLines(*this, lines, port, hasCategory(port, 4));
    // A port with category 2 but not 4 gets the totals of the whole sale under a partial list of
    // lines. A port with neither gets its lines without payments.
    if (hasCategory(port, 4) || hasCategory(port, 2))
        writePaymentsAndChange(*this, lines, subtotal);
    lines << QString() << GetLocation().TrailerText;
}

// Builds a separate text for each port of the sale's till, on that till or on the one a remote
// port links to, and saves it as receipt rows. The result is true when the rows of at least one
// port were saved. The list is reused for each port, so afterwards it does not hold the texts of
// all ports.
bool TSale::SendReceipt(QStringList& lines) {
    ensureSubjects();
    venue::TTill& till = GetTill();
    loadPorts(till);
    if (!till.Ports)
        return false;
    const qint32 terminal = till.GetTerminalType().ID;
    bool queued = false;
    const int count = till.Ports->GetCount();
    for (int index = 0; index < count; ++index) {
        auto* p = static_cast<venue::TTillPort*>(till.Ports->ObjectByIndex(index));
        if (!p)
            continue;
        lines.clear();
        // Declared inside the loop so that each port starts with an empty till. It must outlive
        // the target pointer, which may refer to it until the end of the pass.
        venue::TTill remoteTill;
        venue::TTill* target = &till;
        int targetIndex = index;
        qint32 kind = p->PortType.ID;
        int printer = p->PortNumber;
        // For a remote port, the stored port type packs three values: the kind, the logical ID of
        // the other till and its printer number. They replace the local kind and printer.
        if (venue::IsRemoteTillPort(p->PortNumber, terminal)) {
            const venue::TRemotePortType link = venue::DecodeRemotePortType(p->PortType.ID);
            kind = link.kind;
            printer = link.portNumber;
            if (kind != 1 && kind != 9)
                continue;
            venue::TTill* found =
                venue::TillRef && link.tillLogicalID != 0 ? venue::TillRef->ObjectByLogicalID(link.tillLogicalID) : nullptr;
            // -1 means "not found" and remains when the till is unknown, has no ports or has no
            // port with that number.
            targetIndex = -1;
            if (found) {
                // The till from the shared reference list is copied, and its ports are loaded
                // through the copy.
                remoteTill.Assign(found);
                loadPorts(remoteTill);
                if (remoteTill.Ports) {
                    auto g = remoteTill.Ports->LockList();
                    const auto& list = remoteTill.Ports->GetList();
                    // The position found here is later passed to ObjectByIndex, so both must
                    // number the ports alike.
                    for (int k = 0; k < int(list.size()); ++k)
                        if (static_cast<const venue::TTillPort*>(list[size_t(k)].get())->PortNumber == printer)
                            targetIndex = k; // the last such port
                }
            }
            if (targetIndex < 0) {
                // A link to a till or printer that is not there prints nothing.
                LogLine(QStringLiteral("Sale receipt"),
                        QStringLiteral("Sale %1: port %2 of till %3 links to printer %4 of till %5, which is not there")
                            .arg(SaleNumber)
                            .arg(p->PortNumber)
                            .arg(till.LogicalID)
                            .arg(printer)
                            .arg(link.tillLogicalID));
                continue;
            }
            target = &remoteTill;
        }
        // For a link, the categories of the port on the other till decide what is printed, not
        // those of the local port.
        const venue::TTillPort* targetPort = portAt(*target, targetIndex);
        const bool totals = hasCategory(targetPort, 4) || hasCategory(targetPort, 2);
        // Kind 9 gets the journal with or without totals, and kind 1 gets the full receipt with
        // header. Other kinds queue nothing.
        if (kind == 9) {
            if (totals)
                WriteRecieptJournalTotals(lines, *target, targetIndex);
            else
                WriteRecieptJournalWOTotals(lines, *target, targetIndex);
        } else if (kind == 1) {
            WriteRecieptToSend(lines, *target, targetIndex);
        } else {
            continue;
        }
        QString text;
        for (const QString& l : lines)
            text += l + QStringLiteral("\r\n");
        auto rows = venue::ReceiptRows(*target, text, printer);
        // This check must come before rows.front(), which needs at least one row.
        if (rows.empty())
            continue;
        // All rows of one text are saved in a single transaction. The first save error ends the
        // loop and answers false; the remaining ports are still tried.
        const bool ok = venue::InOneTransaction(*rows.front()->DB, [&] {
            for (auto& r : rows) {
                r->Save();
                if (r->DB->IsSaveErr())
                    return false;
            }
            return true;
        });
        queued = queued || ok;
    }
    return queued;
}

} // namespace objects::suites
