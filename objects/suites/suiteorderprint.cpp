// Suite order printing: pantry dockets (through a till's receipt printer
// or on a named printer of this computer), the order detail report, the
// customer summary and the suite exception report sent to tills, and the
// consolidated item list of several orders.
//
// A named printer is only ever driven on the main thread: a worker's call
// waits for it there. The "not available" message is handed to the main
// thread and never waited for.
#include <set>

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "framework/bo/boservices.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "objects/suites/suiteorder.h"
#include "objects/suites/suiteorderhelpers.h"
#include "objects/venue/tillupdate.h"
#include "platform/mainthread.h"

using namespace framework::bo;
using namespace framework::db;
using namespace objects::suites::detail;

namespace objects::suites {

namespace {
// Builds fixed-width text as a list of lines, then hands it to venue::TillUpdateSendReceipt for a
// till or, as rows with a bold flag, to PrintDocketOnPrinter. Docket bodies come from a cursor
// loop: the items are sorted by category and GetPrinterItems is called once per category until the
// cursor it gets by reference comes back as -1. PreviousOrder, when there is one, decides whether
// a docket shows earlier quantities as voids, full present quantities or just the difference.
// Reports and summaries take their priced lines from GetPrinterItemsNormal, which needs no
// sorting. PrintUnPrintedItems also changes the order: it sets Printed on lines and saves.
const QString kSeparator(40, QLatin1Char('-'));

// Holds the one replaceable printing routine shared by the whole process. It is a function-local
// static, so it is constructed on first use and does not depend on the start-up order of other
// globals.
TDocketPrinter& docketPrinter() {
    static TDocketPrinter p;
    return p;
}

// The pad helpers only ever lengthen: text already n characters or longer comes back whole and
// pushes later columns to the right. Use padCut where the column width must hold.
QString padRight(const QString& s, int n) { return s.size() >= n ? s : s + QString(n - s.size(), QLatin1Char(' ')); }
QString padLeft(const QString& s, int n) { return s.size() >= n ? s : QString(n - s.size(), QLatin1Char(' ')) + s; }
QString padCut(const QString& s, int n) { return padRight(s.left(n), n); }
QString quantityText(double q) { return QString::number(q, 'g', 12); }
QString floatText(double v) { return QString::number(v, 'f', 2); }
// The dollar sign is added before padding so that it stays next to the amount: "12.50" becomes
// three spaces and "$12.50", nine characters in all.
QString money9(const QString& v) { return padLeft(QStringLiteral("$") + v, 9); }
// Uses the data source's own currency formatting when there is one and falls back to two plain
// decimals, so receipts can still be built without a data source.
QString displayAmount(double v) {
    if (TdsdZavarUviager* d = ApplicationDatasource())
        return d->SystemCurrencyDisplayAmount(v);
    return floatText(v);
}
QString nowText() {
    const QDateTime now = platform::fromDateTimeValue(nowValue());
    return now.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ') + now.toString(QStringLiteral("hh:mm:ss"));
}
QString trailer() { return SystemOptionTextValueByCode(QStringLiteral("SUITEReceiptTrailerText")); }

// Columns are a space, the quantity right-aligned in 4, a space, the docket name in at least 16, a
// space and the stock code. A name over 16 characters is not cut; it moves the code to the right.
QString docketLine(double q, const TSuiteOrderItem& i) {
    return QLatin1Char(' ') + padLeft(quantityText(q), 4) + QLatin1Char(' ') + padRight(i.DocketName(), 16) + QLatin1Char(' ') +
           i.Stock().Code;
}
// Adds two entries to the list, so VOID stands on its own line above the item line it applies to.
void voidLine(QStringList& lines, double q, const TSuiteOrderItem& i) {
    lines << QStringLiteral("  VOID ") << docketLine(q, i);
}
double docketQuantity(const TSuiteOrderItem& i) { return i.Quantity.AmountFromDisplay(i.Stock().DataInputUnitType); }

// A null pantry accepts every item. Otherwise the item belongs either through the pantry's stock
// family, passed in as members, or through its own GenericPantryID. The test for 0 keeps an item
// with no generic pantry from matching a pantry whose ID is also 0.
bool inPantry(const TSuiteOrderItem& i, const QList<qint32>& members, const TSuitePantry* pantry) {
    return !pantry || members.contains(i.Stock().ID) || (i.GenericPantryID != 0 && i.GenericPantryID == pantry->ID);
}

// Ends with a line break as well, so whatever a caller appends, such as the trailer, starts on a
// new line.
QString joinLines(const QStringList& lines) { return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"); }

// A logical ID of 0 returns false and leaves the till untouched. Otherwise the till is cleared
// first, so nothing from an earlier load survives, and then loaded by its logical key. True needs
// both a row ID and a loaded database object.
bool loadTillByLogicalID(venue::TTill& till, qint32 logicalID) {
    if (logicalID == 0)
        return false;
    till.Clear();
    till.LogicalID = logicalID;
    till.MatchByKey = true;
    till.LoadFromDB();
    return till.ID != 0 && till.DB->IsLoaded();
}

// The printer-not-available message, shown on the main thread.
void showPrinterMissing(const QString& path) {
    // Single quotes in the path are doubled because the path is itself shown between single
    // quotes.
    QString quoted = path;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString text = QStringLiteral("Printer '") + quoted + QStringLiteral("' not available on this computer");
    // The text is captured by value: the message is shown later, when this function's locals are
    // gone.
    platform::postToMain([text] { framework::bo::ShowError(text); });
}

// Returns false when the printer can't be found or painting can't be started on it, which callers
// take as "not available". Nothing has been drawn in either case.
bool printOnInstalledPrinter(const QString& name, const std::vector<TDocketRow>& rows) {
    QPrinterInfo info = QPrinterInfo::printerInfo(name);
    // The name must match exactly, including case, so a docket is not sent to a printer that
    // differs from the one asked for.
    if (info.isNull() || info.printerName() != name)
        return false;
    QPrinter printer(info);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    QFont font(QStringLiteral("Courier New"));
    painter.setFont(font);
    // The line step is measured once from the regular font and used for bold rows too, which keeps
    // the spacing even. With a font height of 15 the step is 25, and the rows are drawn at y = 25,
    // 50, 75 and so on. The first row is one step down because drawText takes the baseline and not
    // the top of the text.
    const int step = QFontMetrics(font).height() + 10;
    for (size_t r = 0; r < rows.size(); ++r) {
        font.setBold(rows[r].bold);
        painter.setFont(font);
        painter.drawText(0, int(r) * step + step, rows[r].text);
    }
    painter.end();
    return true;
}
} // namespace

// Replaces how named printers are driven. Setting an empty TDocketPrinter goes back to the
// printers installed on this computer.
void SetDocketPrinter(TDocketPrinter printer) { docketPrinter() = std::move(printer); }

// Returns true only when the job ran and the printing routine reported success. A caller can't
// tell from false whether the main thread refused the job or the printer failed.
bool PrintDocketOnPrinter(const QString& printerName, const std::vector<TDocketRow>& rows) {
    bool printed = false;
    // Capturing by reference is sound only because the call is waited for: printerName, rows and
    // printed must outlive the job. Handing it over with postToMain instead would leave it with
    // dangling references.
    const auto job = [&] {
        printed = docketPrinter() ? docketPrinter()(printerName, rows) : printOnInstalledPrinter(printerName, rows);
    };
    // On the main thread the job runs directly; it must not be queued and waited for there, as the
    // thread would be waiting for itself.
    if (platform::isMainThread())
        job();
    else if (!platform::runOnMain(job))
        return false;
    return printed;
}

// ---- dockets -----------------------------------------------------------------------------

void TSuiteOrder::GetPrinterHeader(QStringList& lines, TSuitePantry* pantry, bool fromPrevious, venue::TTill* till) {
    // With fromPrevious the suite, customer, clerk and order number come from PreviousOrder, so a
    // void docket carries the details it was first printed with. Without a previous order the
    // present one is used. The date is the time of printing in both cases.
    TSuiteOrder& from = fromPrevious && PreviousOrder ? *PreviousOrder : *this;
    lines << kSeparator << QStringLiteral("SUITE      : ") + from.Suite.DisplayString()
          << QStringLiteral("CUSTOMER   : ") + from.Customer.DisplayString();
    if (pantry)
        lines << QStringLiteral("PANTRY     : ") + pantry->DisplayString();
    if (till)
        lines << QStringLiteral("TILL       : ") + till->Description;
    lines << QStringLiteral("CLERK      : ") + from.Clerk.DisplayString() << QStringLiteral("ORDER #    : ") + from.GetOrderNumber()
          << QStringLiteral("DATE       : ") + nowText() << kSeparator;
}

// Fills lines with the docket lines of one category and returns that category's text. On entry
// category is the one handled last, or 0 to start; on return it is the one just handled, or -1
// when none is left. Items must already be grouped by category. A category with nothing to print
// in this pantry still moves the cursor on, with empty lines and an empty result, so callers must
// go on until -1.
QString TSuiteOrder::GetPrinterItems(QStringList& lines, TSuitePantry* pantry, qint32& category, bool voidPrevious, bool fullQuantities,
                                     bool unprintedOnly) {
    lines.clear();
    QString result;
    ActivateSubjects(true, false);
    const std::vector<TSuiteOrderItem*> items = Items->All();
    const QList<qint32> members = pantry && pantry->GetStockFamily().ID ? pantry->GetStockFamily().MemberStockIDs() : QList<qint32>();
    size_t start = 0;
    // Resumes at the first item of the last category; the loop below then passes over its items
    // until the category changes. If that category is no longer present, start is the end of the
    // list, nothing is chosen and the cursor becomes -1.
    if (category != 0) {
        start = items.size();
        for (size_t k = 0; k < items.size(); ++k)
            if (items[k]->CategoryID() == category) {
                start = k;
                break;
            }
    }
    bool chosen = false;
    qint32 next = -1;
    for (size_t k = start; k < items.size(); ++k) {
        TSuiteOrderItem& i = *items[k];
        // The same stock's line in the previous order, or null when there is no previous order or
        // the stock was not on it.
        TSuiteOrderItem* previous = PreviousOrder && PreviousOrder->Items ? PreviousOrder->Items->ObjectByStock(&i.Stock()) : nullptr;
        const qint32 cat = i.CategoryID();
        // The first item whose category differs from the cursor fixes the category for this call.
        // With categories 5, 5, 8 and a cursor of 5, the two 5s are passed over and 8 is chosen.
        if (!chosen && cat != category) {
            chosen = true;
            next = cat;
        }
        const QString catText = i.CategoryText();
        // A removed line appears only as a void, and only if the previous order had it; otherwise
        // it was never on a docket. In an unprinted-only run removed lines are not stopped here
        // and go through the ordinary path below.
        if (i.IsRemoved() && !unprintedOnly) {
            if (previous && chosen && cat == next) {
                voidLine(lines, docketQuantity(i), i);
                result = catText;
            }
            continue;
        }
        if (!chosen || cat != next || !inPantry(i, members, pantry))
            continue;
        if (voidPrevious) {
            if (!previous)
                continue; // added after the copy was taken: nothing to void
            voidLine(lines, docketQuantity(*previous), i);
        } else if (!previous || fullQuantities) {
            // Prints the full present quantity, either because there is nothing to compare with or
            // because the caller asked for it. A negative quantity comes out as a void.
            const double q = docketQuantity(i);
            if (!unprintedOnly || !i.Printed) {
                if (q < 0)
                    voidLine(lines, q, i);
                else
                    lines << docketLine(q, i);
            } else {
                continue;
            }
        } else {
            // Prints only the change since the previous order: from 5 to 3 gives a void of 2, from
            // 2 to 5 gives a line of 3, and an unchanged quantity gives nothing.
            const double q = docketQuantity(i), q0 = docketQuantity(*previous);
            if (q0 > q)
                voidLine(lines, q0 - q, i);
            else if (q0 < q)
                lines << docketLine(q - q0, i);
            else
                continue;
        }
        // Reached only when a line was added, so the returned text is empty if the category had
        // nothing to print.
        result = catText;
    }
    category = chosen ? next : -1;
    return result;
}

// Appends priced lines and, unlike GetPrinterItems, does not clear the list first, so callers can
// put headings before them. unprintedOnly has an effect only when consolidate is false.
void TSuiteOrder::GetPrinterItemsNormal(QStringList& lines, bool consolidate, bool unprintedOnly) {
    ActivateSubjects(true, false);
    // Without a generic description the stock's short description is used. With one, a PLU below
    // 19001 shows the generic description alone, and a higher PLU shows the short description with
    // the generic one indented on a second line inside the same list entry.
    auto name = [](const TSuiteOrderItem& i) {
        if (i.GenericStockDescription.isEmpty())
            return i.Stock().ShortDescription;
        return i.Stock().PLU < 19001 ? i.GenericStockDescription
                                     : i.Stock().ShortDescription + QStringLiteral("\r") + QString(8, QLatin1Char(' ')) + i.GenericStockDescription;
    };
    // A quantity of 1 takes a single line with the name cut to 16. Any other quantity puts the
    // name on its own line and, unless it is 0, a line such as "3 @ 2.50" with the amount below.
    // Both forms end the amount at column 31: 6 + 16 + 1 + 8 and 9 + 13 + 1 + 8.
    auto layout = [&](const QString& n, double q, const QString& unit, double v) {
        if (q != 1) {
            lines << QString(6, QLatin1Char(' ')) + n;
            if (q != 0)
                lines << QString(9, QLatin1Char(' ')) + padRight(quantityText(q) + QStringLiteral(" @ ") + unit, 13) + QLatin1Char(' ') +
                             padLeft(floatText(v), 8);
        } else {
            lines << QString(6, QLatin1Char(' ')) + padCut(n, 16) + QLatin1Char(' ') + padLeft(floatText(v), 8);
        }
    };
    const std::vector<TSuiteOrderItem*> items = Items->All();
    if (consolidate) {
        std::set<qint32> listed;
        for (TSuiteOrderItem* i : items) {
            // Items with a generic description are listed one by one and never merged, since the
            // same stock can stand for different things. Testing v alone is enough to guard the
            // division: v is a multiple of q, so it can't be nonzero when q is 0.
            if (!i->GenericStockDescription.isEmpty()) {
                const double q = i->Quantity.Amount, v = q * i->Quantity.AltPrice;
                layout(name(*i), q, v != 0 ? floatText(v / q) : QString(), v);
                continue;
            }
            // The first item of a stock prints the total for all of them; later ones are skipped
            // here.
            if (!listed.insert(i->Stock().ID).second)
                continue;
            // The unit price shown is the average. Two at 5.00 and one at 8.00 give q = 3 and v =
            // 18, printed as "3 @ 6.00" and 18.00. The unit price is left empty when v or q is 0,
            // which avoids dividing by zero.
            double q = 0, v = 0;
            for (TSuiteOrderItem* j : items)
                if (j->Stock().ID == i->Stock().ID && j->GenericStockDescription.isEmpty()) {
                    q += j->Quantity.Amount;
                    v += j->Quantity.Amount * j->Quantity.AltPrice;
                }
            layout(i->Stock().ShortDescription, q, v != 0 && q != 0 ? floatText(v / q) : QString(), v);
        }
        return;
    }
    for (TSuiteOrderItem* i : items) {
        if ((!unprintedOnly && i->IsRemoved()) || (unprintedOnly && i->Printed))
            continue;
        // The fraction is dropped before the amount is worked out, so the line agrees with itself:
        // 2.5 at 4.00 prints as "2 @ 4.00" and 8.00.
        const double q = std::trunc(i->Quantity.Amount);
        layout(name(*i), q, floatText(i->Quantity.AltPrice), q * i->Quantity.AltPrice);
    }
}

// With unprintedOnly a line counts if it has not been printed, even if it was removed; without it,
// a line counts if it has not been removed, printed or not.
bool TSuiteOrder::HasPrintableItems(bool unprintedOnly) {
    ActivateSubjects(true, false);
    for (TSuiteOrderItem* i : Items->All())
        if (unprintedOnly ? !i->Printed : !i->IsRemoved())
            return true;
    return false;
}

namespace {
// The docket of one pantry category by category; true when a line was added.
bool pantryBody(TSuiteOrder& o, TSuitePantry& pantry, QStringList& lines, bool voidPrevious, bool fullQuantities, bool unprintedOnly,
                std::vector<TDocketRow>* rows) {
    // The cursor in GetPrinterItems relies on this order. If categories were interleaved, as in 5,
    // 8, 5, the cursor would go from 5 to 8 and back to 5, and the loop would not end.
    o.Items->SortByCategory();
    bool printed = false;
    qint32 cursor = 0;
    while (cursor != -1) {
        QStringList docket;
        const QString category = o.GetPrinterItems(docket, &pantry, cursor, voidPrevious, fullQuantities, unprintedOnly);
        // The cursor has already moved on inside the call, so skipping an empty category can't
        // repeat it.
        if (docket.isEmpty() || (unprintedOnly && category.isEmpty()))
            continue;
        printed = true;
        if (!category.isEmpty()) {
            lines << QStringLiteral("CATEGORY : ") + category;
            // rows is given only for a named printer and mirrors lines, with the category headings
            // in bold. Tills get plain text, so callers pass null for them.
            if (rows)
                rows->push_back({QStringLiteral("CATEGORY : ") + category, true});
        }
        lines << docket;
        if (rows)
            for (const QString& l : docket)
                rows->push_back({l, false});
    }
    return printed;
}
} // namespace

// Prints a docket for each pantry of the suite family that holds items of this order. The two
// flags go straight to GetPrinterItems: voidPrevious cancels what the previous order had,
// fullQuantities prints present quantities, and with neither the docket shows the changes. Printed
// is not touched here.
void TSuiteOrder::PerformReceiptPrinting(bool voidPrevious, bool fullQuantities) {
    if (IsRestock())
        return;
    TSuiteFamily& family = GetSuiteFamily();
    family.ActivateSubjects(true, false);
    if (!family.Pantries)
        return;
    ActivateSubjects(true, false);
    for (TSuiteFamilyPantry* fp : rowsOf<TSuiteFamilyPantry>(family.Pantries.get())) {
        TSuitePantry& pantry = fp->Pantry;
        if (pantry.PrinterType == 1) {
            QStringList lines;
            GetPrinterHeader(lines, &pantry, voidPrevious, nullptr);
            if (!Items->HasItemsInPantry(pantry, false))
                continue;
            // The header is already in lines, so the return value, and not an empty list, tells
            // whether there is anything worth sending.
            if (pantryBody(*this, pantry, lines, voidPrevious, fullQuantities, false, nullptr))
                venue::TillUpdateSendReceipt(pantry.GetTill(), joinLines(lines) + venue::GetPrinterExcapeCharacterText(trailer()), true,
                                             true, 0);
        } else if (!pantry.PrinterPath.isEmpty() && pantry.ReceiptPrinter) {
            QStringList lines;
            GetPrinterHeader(lines, &pantry, voidPrevious, nullptr);
            if (!Items->HasItemsInPantry(pantry, false))
                continue;
            std::vector<TDocketRow> rows;
            for (const QString& l : lines)
                rows.push_back({l, false});
            rows.push_back({QStringLiteral("SERVER     : ") + CaptainClerk.DisplayString(), true});
            // Only a sink for the plain text that pantryBody writes; what gets printed is in rows.
            QStringList body;
            pantryBody(*this, pantry, body, voidPrevious, fullQuantities, false, &rows);
            if (!PrintDocketOnPrinter(pantry.PrinterPath, rows))
                showPrinterMissing(pantry.PrinterPath);
        }
    }
}

// Prints the lines not yet marked as printed, in full quantities, then marks and saves them.
// Restock orders are neither printed nor marked.
bool TSuiteOrder::PrintUnPrintedItems() {
    if (IsRestock())
        return false;
    bool result = false;
    TSuiteFamily& family = GetSuiteFamily();
    family.ActivateSubjects(true, false);
    ActivateSubjects(true, false);
    // The lines a pantry could not be reached for stay unprinted.
    std::set<TSuiteOrderItem*> unreached;
    const std::vector<TSuiteFamilyPantry*> pantries =
        family.Pantries ? rowsOf<TSuiteFamilyPantry>(family.Pantries.get()) : std::vector<TSuiteFamilyPantry*>();
    for (TSuiteFamilyPantry* fp : pantries) {
        TSuitePantry& pantry = fp->Pantry;
        // Passing over a pantry here does not keep its lines unprinted; only a failed named
        // printer does that.
        if (!pantry.PrintsDockets() || !Items->HasItemsInPantry(pantry, true))
            continue;
        const QList<qint32> members = pantry.GetStockFamily().ID ? pantry.GetStockFamily().MemberStockIDs() : QList<qint32>();
        QStringList lines;
        GetPrinterHeader(lines, &pantry, false, nullptr);
        if (pantry.PrinterType == 1) {
            if (pantryBody(*this, pantry, lines, false, true, true, nullptr)) {
                result = true;
                const QString text = venue::GetPrinterExcapeCharacterText(QStringLiteral("\\1B\\21\\10")) + joinLines(lines) +
                                     venue::GetPrinterExcapeCharacterText(trailer()) + QStringLiteral("\\1B\\21\\00");
                venue::TillUpdateSendReceipt(pantry.GetTill(), text, true, true, 0);
            }
        } else {
            std::vector<TDocketRow> rows;
            for (const QString& l : lines)
                rows.push_back({l, false});
            rows.push_back({QStringLiteral("SERVER   : ") + CaptainClerk.DisplayString(), true});
            QStringList body;
            pantryBody(*this, pantry, body, false, true, true, &rows);
            if (PrintDocketOnPrinter(pantry.PrinterPath, rows)) {
                result = true;
            } else {
                result = false;
                // Every unprinted line of this pantry is held back. Printed is not set until all
                // pantries are done, so a line shared by two pantries still shows on both dockets,
                // and if one of the two printers fails it stays unprinted and goes to both again
                // next time.
                for (TSuiteOrderItem* i : Items->All())
                    if (!i->Printed && inPantry(*i, members, &pantry))
                        unreached.insert(i);
            }
        }
    }
    // Marking waits until after the pantry loop because GetPrinterItems and HasPrintableItems go
    // by Printed; setting it earlier would hide a line from the pantries still to come.
    for (TSuiteOrderItem* i : Items->All()) {
        if (unreached.count(i))
            continue;
        i->Printed = true;
        i->SetChanged();
    }
    Items->SetChanged();
    SetChanged();
    Save();
    return result;
}

// Sends the order detail report, followed by text, when the order has an unprinted line. The
// report then lists the whole order, not just the new lines. With nothing unprinted, only text is
// sent, and nothing at all if it is empty.
void TSuiteOrder::PrintTillReceipt(qint32 tillLogicalID, double suiteDiscountAmount, double serviceChargeAmount, const QString& text) {
    venue::TTill till;
    if (HasPrintableItems(true)) {
        // Puts the four amounts back when the block is left, also by an exception. The report
        // works with the discount and service charge passed in, which must not stay on the order.
        struct Back {
            TSuiteOrder& o;
            double d, c, i, e;
            ~Back() {
                o.SuiteDiscountAmount = d;
                o.ServiceChargeAmount = c;
                o.ServiceChargeTaxInclusive = i;
                o.ServiceChargeTaxExclusive = e;
            }
        } back{*this, SuiteDiscountAmount, ServiceChargeAmount, ServiceChargeTaxInclusive, ServiceChargeTaxExclusive};
        // Set before any total is asked for, so that the calculations below see the amounts passed
        // in and not the stored ones.
        SuiteDiscountAmount = suiteDiscountAmount;
        ServiceChargeAmount = serviceChargeAmount;
        loadTillByLogicalID(till, tillLogicalID);
        const bool noInclusive = optionTrue(200);
        QStringList l;
        l << kSeparator << QStringLiteral("---------ORDER DETAIL REPORT------------") << kSeparator
          << QStringLiteral("Event    :  ") + Event.DisplayString() << QStringLiteral("Customer :  ") + Customer.DisplayString()
          << QStringLiteral("Printed  :  ") + nowText() << kSeparator << QStringLiteral("Suite    :  ") + Suite.DisplayString()
          << QStringLiteral("Order #  :  ") + GetOrderNumber() << QStringLiteral("Order Tot:  $") + displayAmount(CalculatedTotalPrice(true))
          << kSeparator;
        GetPrinterItemsNormal(l, true, false);
        l << kSeparator;
        l << QStringLiteral("Items Tot:") + money9(displayAmount(CalculatedItemsPrice(true))) + QStringLiteral("  ") +
                 QStringLiteral("Discount :") + money9(floatText(SuiteDiscountAmount));
        const double itemsInc = Items->CalculatedTotalTaxInclusive(true), itemsExc = Items->CalculatedTotalTaxExclusive(true);
        if (!noInclusive && itemsInc != 0)
            l << QStringLiteral("  Tax Inc:") + money9(displayAmount(itemsInc));
        if (itemsExc != 0)
            l << QStringLiteral("  Tax Exc:") + money9(displayAmount(itemsExc));
        l << QStringLiteral("Service C:") + money9(displayAmount(ServiceChargeAmount));
        // The service charge tax is stored on the order before the overall tax is calculated, so
        // that a calculation reading the field finds the value for this charge. When the option is
        // on, inclusive tax is neither worked out nor shown.
        const double s = noInclusive ? 0 : GetServiceChargeTaxInclusive(true);
        if (!noInclusive)
            ServiceChargeTaxInclusive = s;
        const double t = noInclusive ? 0 : CalculatedTaxInclusive(true);
        if (s != 0 && t != 0)
            l << QStringLiteral("  Tax Inc:") + money9(floatText(s)) + QStringLiteral("  Tax Inc  :") + money9(floatText(t));
        const double se = GetServiceChargeTaxExclusive(true);
        ServiceChargeTaxExclusive = se;
        const double te = CalculatedTaxExclusive(true);
        if (se != 0 && te != 0)
            l << QStringLiteral("  Tax Exc:") + money9(floatText(se)) + QStringLiteral("  Tax Exc  :") + money9(floatText(te));
        l << QStringLiteral("                     Order Tot:") + padLeft(displayAmount(CalculatedTotalPrice(true)), 9) << kSeparator
          << QString() << QString() << QStringLiteral(" SIGN: _________________________________") << QString() << kSeparator;
        venue::TillUpdateSendReceipt(till, joinLines(l) + text + venue::GetPrinterExcapeCharacterText(trailer()), true, false, -1);
    } else if (!text.isEmpty()) {
        loadTillByLogicalID(till, tillLogicalID);
        venue::TillUpdateSendReceipt(till, text + venue::GetPrinterExcapeCharacterText(trailer()), true, false, -1);
    }
}

// ---- till receipts -----------------------------------------------------------------------

namespace {
// Prints one customer's orders as a single summary. A null suite means the summary may span
// suites, so each order line then names its own. Returns false, sending nothing, when no order has
// a printable item or the customer has no ID.
bool sendSummary(std::vector<TSuiteOrder*> group, const venue::TSuite* suite, const TEvent& event, venue::TTill& till, int copies) {
    bool any = false;
    for (TSuiteOrder* o : group) {
        o->ActivateSubjects(true, false);
        any = any || o->HasPrintableItems(false);
    }
    if (!any || group.empty() || group.front()->Customer.ID == 0)
        return false;
    const TCustomer& customer = group.front()->Customer;
    QStringList l;
    l << kSeparator
      << (suite ? QStringLiteral("--------CUSTOMER SUITE SUMMARY----------") : QStringLiteral("-----------CUSTOMER SUMMARY-------------"))
      << kSeparator << QStringLiteral("Event    :  ") + event.DisplayString() << QStringLiteral("Customer :  ") + customer.DisplayString()
      << QStringLiteral("Printed  :  ") + nowText();
    if (suite)
        l << QStringLiteral("Suite    :  ") + suite->DisplayString();
    l << kSeparator;
    for (TSuiteOrder* o : group) {
        // Orders with nothing printable are left out both here and in the totals loop below; the
        // two tests must stay the same or the listed orders would not add up to the totals.
        if (!o->HasPrintableItems(false))
            continue;
        QString line = (o->OrderType == soAdvanceDayOrder ? QStringLiteral(" ADO   #") : QStringLiteral(" EDO   #")) + o->GetOrderNumber() +
                       QStringLiteral("  ") + padLeft(QStringLiteral("$") + displayAmount(o->CalculatedTotalPrice(false)), 8);
        if (!suite)
            line += QStringLiteral("   ") + o->Suite.DisplayString();
        l << line;
    }
    double items = 0, inc = 0, exc = 0, charge = 0, chargeInc = 0, chargeExc = 0, discount = 0, payments = 0, tips = 0, balance = 0;
    for (TSuiteOrder* o : group) {
        if (!o->HasPrintableItems(false))
            continue;
        l << kSeparator;
        o->GetPrinterItemsNormal(l, true, false);
        items += o->CalculatedItemsPrice(false);
        inc += o->Items->CalculatedTotalTaxInclusive(false);
        exc += o->Items->CalculatedTotalTaxExclusive(false);
        charge += o->ServiceChargeAmount;
        chargeInc += o->ServiceChargeTaxInclusive;
        chargeExc += o->ServiceChargeTaxExclusive;
        discount += o->SuiteDiscountAmount;
        payments += o->CalculatedNonDynamicTransactionsTotalAmount();
        tips += o->ServiceTip;
        balance += o->CalculatedTotalBalance();
    }
    const bool noInclusive = optionTrue(200);
    // Stands in for a missing tax column: a 10-character label, a 9-character amount and 2 spaces.
    // Payments and Tips so stay in the right-hand column whether or not there is tax to show.
    const QString pad21(21, QLatin1Char(' '));
    l << kSeparator << QStringLiteral("Items Tot:") + money9(floatText(items)) + QStringLiteral("  Discount :") + money9(floatText(discount));
    const double i = noInclusive ? 0 : inc;
    l << (i != 0 ? QStringLiteral("  Tax Inc:") + money9(floatText(i)) + QStringLiteral("  ") : pad21) + QStringLiteral("Payments :") +
             money9(floatText(payments));
    l << (exc != 0 ? QStringLiteral("  Tax Exc:") + money9(floatText(exc)) + QStringLiteral("  ") : pad21) + QStringLiteral("Tips     :") +
             money9(floatText(tips));
    l << QStringLiteral("Service C:") + money9(floatText(charge));
    // The second figure is item tax plus service charge tax: 8.00 and 2.00 print as 2.00 and
    // 10.00. The line appears only when the service charge has tax of its own, as the item tax is
    // already shown above.
    const double j = noInclusive ? 0 : chargeInc, m = noInclusive ? 0 : inc + j;
    if (j != 0 && m != 0)
        l << QStringLiteral("  Tax Inc:") + money9(floatText(j)) + QStringLiteral("  Tax Inc  :") + money9(floatText(m));
    const double f = chargeExc, o = exc + f;
    if (f != 0 && o != 0)
        l << QStringLiteral("  Tax Exc:") + money9(floatText(f)) + QStringLiteral("  Tax Exc  :") + money9(floatText(o));
    l << QStringLiteral("                     Order Bal:") + padLeft(floatText(balance), 9) << kSeparator << kSeparator
      << QStringLiteral("\\1B\\21\\10        ORDER TOTAL : $") + floatText(balance) + QStringLiteral("\\1B\\21\\00") << kSeparator
      << kSeparator;
    if (!customer.ReportOmitTip)
        l << QString() << QString() << QStringLiteral(" TIP : _________________________________");
    l << QString() << QString() << QStringLiteral(" SIGN: _________________________________") << QString() << kSeparator;
    for (int c = 0; c < copies; ++c)
        venue::TillUpdateSendReceipt(till, QStringLiteral("\\1B\\21\\00") + joinLines(l) + trailer(), true, false, -1);
    return true;
}
} // namespace

// Prints one summary per customer for a single event. A table number takes precedence: the first
// order found at the table supplies the customer, suite and event in place of the arguments.
// Otherwise the event is the first active one at the till's location. Without a till or an event
// nothing is printed.
bool PrintCustomerSummaryReceipt(qint32 customerLogicalID, qint32 suiteLogicalID, qint32 tillLogicalID, qint32 captainLogicalID,
                                 int copies, qint32 tableNumber) {
    TCustomer customer;
    venue::TSuite suite;
    venue::TClerk captain;
    venue::TTill till;
    TEvent event;
    if (tableNumber != 0) {
        TmgrSuiteOrder byTable;
        byTable.LoadFromReferenceFlag = false;
        byTable.Filter.TableNumber = tableNumber;
        byTable.Load();
        TSuiteOrder* first = byTable.GetItem(0);
        if (!first)
            return false;
        // What is needed from the order is taken out here, while byTable is still in scope; the
        // event is assigned into the local object for the same reason.
        customerLogicalID = first->Customer.LogicalID;
        suiteLogicalID = first->Suite.LogicalID;
        event.Assign(&first->Event);
    }
    // logical must be a reference to the same object's own LogicalID, because the load that
    // follows looks the object up by that key.
    auto byKey = [](TBASEObject& o, qint32& logical, qint32 number) {
        logical = number;
        o.MatchByKey = true;
        o.LoadFromDB();
    };
    if (customerLogicalID)
        byKey(customer, customer.LogicalID, customerLogicalID);
    if (suiteLogicalID)
        byKey(suite, suite.LogicalID, suiteLogicalID);
    // The captain only narrows a search that is missing a customer or a suite. When both are given
    // the captain is not loaded, and the filter further down does nothing.
    if ((!customerLogicalID || !suiteLogicalID) && captainLogicalID)
        byKey(captain, captain.LogicalID, captainLogicalID);
    const bool haveTill = loadTillByLogicalID(till, tillLogicalID);
    if (tableNumber == 0 && haveTill)
        event.LoadFirstActiveEventAtLocation(till.Location.ID);
    if (event.ID == 0 || !haveTill)
        return false;
    TmgrSuiteOrder orders;
    orders.LoadFromReferenceFlag = false;
    orders.Filter.Event = &event;
    if (customer.ID)
        orders.Filter.Customer = &customer;
    if (suite.ID)
        orders.Filter.Suite = &suite;
    if (tableNumber)
        orders.Filter.TableNumber = tableNumber;
    orders.Load();
    // Grouping below compares each order only with the group before it, so a customer's orders
    // must be next to each other. Sorted customers A, A, B give two groups; unsorted A, B, A would
    // give three and split A's summary.
    orders.SortByEventCustomerSuite();
    std::vector<std::vector<TSuiteOrder*>> groups;
    for (TSuiteOrder* o : orders.All()) {
        if (captain.ID && o->Suite.GetCaptainClerk().ID != captain.ID)
            continue;
        // groups.back().front() is valid because a new group gets its first order straight after
        // it is created.
        if (groups.empty() || groups.back().front()->Customer.ID != o->Customer.ID)
            groups.emplace_back();
        groups.back().push_back(o);
    }
    bool result = false;
    for (auto& g : groups)
        result = sendSummary(g, suite.ID ? &suite : nullptr, event, till, copies);
    return result;
}

// Lists the customer and suite pairs that have no order in state 'P' for the first active event at
// the till's location. Returns false when the till, event, database or query is not available; an
// empty result is still reported and returns true.
bool PrintSuiteCustomerWithoutEDOReceipt(qint32 tillLogicalID) {
    const bool suiteFirst = optionTrue(169);
    venue::TTill till;
    if (!loadTillByLogicalID(till, tillLogicalID))
        return false;
    TEvent event;
    event.LoadFirstActiveEventAtLocation(till.Location.ID);
    if (event.ID == 0)
        return false;
    TQtDatabaseDirector* d = venue::QtDirectorOf(*till.DB);
    if (!d)
        return false;
    // The same option sets the sort order and the column order, so the report is always sorted by
    // its left column. A column list can't be a bound parameter, so one of two fixed texts is
    // appended, while the event ID is bound.
    const QString order = suiteFirst ? QStringLiteral("s.Code, c.Code") : QStringLiteral("c.Code, s.Code");
    auto q = d->Run(QStringLiteral("select s.Code as SuiteDesc, c.Code as CustDesc from tblCustomerSuite cs "
                                   "left outer join tblSuite s on s.ID = cs.SuiteID "
                                   "left outer join tblCustomer c on c.ID = cs.CustomerID "
                                   "where not exists ( select 1 from tblSuiteOrder o where o.CustomerID = cs.CustomerID "
                                   "and o.SuiteID = cs.SuiteID and o.OrderState = 'P' and o.EventID = ? ) order by ") +
                        order,
                    {SqlInt(event.ID)});
    if (!q || !q->IsSuccessful())
        return false;
    QStringList l;
    l << kSeparator << QStringLiteral("--------SUITE EXCEPTION REPORT----------") << kSeparator
      << QStringLiteral("Event    : ") + event.DisplayString() << kSeparator;
    bool any = false;
    for (q->First(); !q->GetEOF(); q->Next()) {
        any = true;
        // Both columns are cut as well as padded: 19 + 1 + 19 makes 39 characters, within the
        // 40-character separator.
        const QString s = padCut(q->FieldByName(QStringLiteral("SuiteDesc")).AsString(), 19);
        const QString c = padCut(q->FieldByName(QStringLiteral("CustDesc")).AsString(), 19);
        l << (suiteFirst ? s + QLatin1Char(' ') + c : c + QLatin1Char(' ') + s);
    }
    if (!any)
        l << (suiteFirst ? QStringLiteral("All customer/suite combos with EDO's") : QStringLiteral("All suite/customer combos with EDO's"));
    l << kSeparator;
    venue::TillUpdateSendReceipt(till, joinLines(l) + venue::GetPrinterExcapeCharacterText(trailer()), true, false, -1);
    return true;
}

// Merges the items of all loaded orders into a temporary order that is never saved, then formats
// it as a docket without a pantry. text is replaced, has no line break at its end, and is empty
// when there is nothing to list.
void TmgrSuiteOrder::GetConsolidatedReceiptItems(QString& text) {
    TSuiteOrder temp;
    temp.CreateSubjects();
    for (TSuiteOrder* o : All()) {
        o->ActivateSubjects(true, false);
        for (TSuiteOrderItem* i : o->Items->All()) {
            if (i->Stock().PLU >= 19000)
                continue;
            TSuiteOrderItem* t = temp.Items->ObjectByStock(&i->Stock());
            // A line is reused only at the same price. Two at 5.00 and three more at 5.00 become
            // one line of 5, while a different price starts a new line for the same stock.
            if (!t || t->Quantity.AltPrice != i->Quantity.AltPrice) {
                t = temp.Items->Add();
                t->Stock().Assign(&i->Stock());
            }
            t->Quantity.Amount += i->Quantity.Amount;
            t->Quantity.AltPrice = i->Quantity.AltPrice;
        }
    }
    // The cursor loop below needs the items grouped by category, just as in pantryBody.
    temp.Items->SortByCategory();
    QStringList lines;
    qint32 cursor = 0;
    while (cursor != -1) {
        QStringList docket;
        // temp has no previous order to compare with, so the merged quantities are printed in
        // full.
        const QString category = temp.GetPrinterItems(docket, nullptr, cursor, false, true, false);
        if (!docket.isEmpty() && !category.isEmpty())
            lines << QStringLiteral("CATEGORY : ") + category << docket;
    }
    text = lines.join(QStringLiteral("\r\n"));
}

} // namespace objects::suites
