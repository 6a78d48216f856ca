/*
 * Turns sales into till receipt lines on a background worker. A sale arrives as a datapacket text,
 * as a ready sale object or as a till's request for a stored sale, each with its own locked queue.
 * The worker loop drains these in turn, building lines in cents arithmetic and looking names up
 * through its own database context. Packets and sale objects go to the registered callback on the
 * main thread; a requested sale, or a packet marked for printing, is sent to a till. Failures are
 * thrown up to the loop, which journals them and goes on. The callback should be set before work
 * is queued, since without one the built lines are dropped.
 */
#include "backoffice/salereceipt.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <QDateTime>

#include "backoffice/memberrequest.h"  // AmountToCents
#include "framework/bo/managerthread.h"
#include "framework/db/director.h"
#include "framework/db/sqlvalue.h"
#include "objects/venue/till.h"
#include "objects/venue/tillupdate.h"
#include "dataaccess/quenby.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/mainthread.h"
#include "tillstore/sharedhelpers.h"
#include "updates/sqldataaccesscore.h"

namespace backoffice {

using framework::db::SqlInt;

namespace {

// Not owned here; the destructor of the thread it points to sets it back to null, so the getter
// never hands out that destroyed object.
TSaleReceiptThread* programThread = nullptr;

// The sign is written apart from the digits because integer division would lose it for small
// amounts: -5 cents divides to 0 and 5, and comes out as "-0.05". 1234 gives "12.34".
QString money(int64_t cents) {
    const int64_t a = cents < 0 ? -cents : cents;
    return QStringLiteral("%1%2.%3").arg(cents < 0 ? QStringLiteral("-") : QString()).arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString padCut(const QString& s, int width) { return s.left(width).leftJustified(width, QLatin1Char(' ')); }

// The line is posted from the main thread whichever thread calls, so the worker can journal from
// its catch blocks. The text is captured by value.
void journal(const QString& text) {
    auto post = [text] { tillstore::PostActivityLine(text, platform::JournalOnly); };
    if (platform::isMainThread()) post();
    else platform::runOnMain(post);
}

// Two adjacent blocks of eight IDs that are treated differently: 65488 to 65495 change the sale's
// total, 65496 to 65503 are only printed, after the change. Moving a bound alters totals as well
// as layout.
bool taxLine(uint32_t id) { return id >= 65488 && id <= 65495; }
bool shownTax(uint32_t id) { return id >= 65496 && id <= 65503; }

// A sale whose date fields are not a real date gives an invalid QDateTime, which prints as an
// empty text instead of failing.
QDateTime saleTime(const sales::loyalty::KLSSale& s) {
    return QDateTime(QDate(s.Year, s.Month, s.Day), QTime(s.Hour, s.Minute, s.Second));
}

// The worker connection's one-value look-ups; empty when there is none.
QString lookUp(const QString& sql, qint64 key) {
    // No director of the expected type, a failed statement and a missing row all end as an empty
    // text, so a receipt is still built with a blank name. Callers cannot tell the three cases
    // apart.
    auto* d = dynamic_cast<framework::db::TQtDatabaseDirector*>(framework::bo::InitializeNewDB(SaleReceiptContext));
    if (!d) return {};
    auto q = d->Run(sql, {SqlInt(key)});
    if (!q || !q->IsSuccessful() || q->IsEmpty()) return {};
    return q->Field(0).AsString();
}

} // namespace

// ---- the receipt's lines ---------------------------------------------------------

void TSaleReceipt::AddItem(uint32_t id, const QString& description, double quantity, int64_t unitCents,
                           int64_t totalCents, const QString& stringData) {
    (void)id;
    (void)unitCents;
    (void)stringData;
    // Whole quantities print without decimals, others with two: 2 gives "2", 1.5 gives "1.50".
    const QString qty = quantity == std::trunc(quantity) ? QString::number(qint64(quantity)) : QString::number(quantity, 'f', 2);
    const QString amount = money(totalCents);
    // The text gives way to the amount: it is cut or padded to what is left of Width after the
    // amount and one blank, so the amounts line up at the right edge. With an amount of "12.34"
    // the text gets Width - 6 characters.
    Lines << padCut(qty + QLatin1Char(' ') + description, Width - amount.size() - 1) + QLatin1Char(' ') + amount;
}

void TSaleReceipt::AddTransaction(const QString& text, int64_t cents) {
    const QString amount = money(cents);
    Lines << padCut(text, Width - amount.size() - 1) + QLatin1Char(' ') + amount;
}

void TSaleReceipt::AddSummary(uint32_t saleId, uint32_t table, const QString& till, const QString& clerk,
                              const QDateTime& time, int64_t cents) {
    // The four texts go in through one arg call, so a till or clerk name that itself holds
    // something like "%5" is not taken for a placeholder.
    Lines << QStringLiteral("Sale# %1 Table %2 %3 %4 %5 %6")
                 .arg(saleId)
                 .arg(table)
                 .arg(till, clerk, time.toString(QStringLiteral("hh:mm, dd-MM-yyyy")), money(cents));
}

// Each callable runs its query when it is called and keeps no connection, so the set can be built
// anywhere, but its look-ups belong on the thread that uses the receipt database context. Media,
// clerks, tills and tags are found by LogicalID, not by the table's ID.
ReceiptNames BackOfficeReceiptNames() {
    ReceiptNames n;
    n.stock = [](uint32_t plu) { return lookUp(QStringLiteral("select ShortDescription from tblStock where PLU = ?"), plu); };
    n.media = [](uint32_t m) { return lookUp(QStringLiteral("select Description from tblMedia where LogicalID = ?"), m); };
    n.clerk = [](uint32_t c) { return lookUp(QStringLiteral("select FullName from tblClerk where LogicalID = ?"), c); };
    n.till = [](uint32_t t) { return lookUp(QStringLiteral("select Description from tblTill where LogicalID = ?"), t); };
    n.tag = [](uint32_t t) { return lookUp(QStringLiteral("select Name from tblTag where LogicalID = ?"), t); };
    n.option = [](int o) {
        return lookUp(QStringLiteral("select Value from tblSystemOption where ID = ?"), o);
    };
    return n;
}

QStringList BuildSummaryReceipt(const sales::loyalty::KLSSale& sale, const ReceiptNames& names, int64_t& total) {
    total = 0;
    // The total is the items less the taxes of the first ID block. Items of 10.00 and 2.50 with a
    // tax amount of -1.25 make 1250 + 125 = 1375 cents. Converting each amount before adding keeps
    // floating-point error from building up.
    for (const auto& i : sale.SaleItems) total += AmountToCents(i.LineTotal);
    for (const auto& t : sale.TaxItems)
        if (taxLine(t.ID)) total -= AmountToCents(t.Amount);
    TSaleReceipt r;
    r.AddSummary(sale.ID, 0, names.till(sale.TerminalID), names.clerk(0), saleTime(sale), total);
    return r.Lines;
}

// Prints items, taxes that count, tenders with a running subtotal, the loyalty account, change and
// last the taxes that are only shown. An item, tax or tender that throws becomes an error line and
// the rest is still printed; an exception from the option or tag look-up leaves the function.
// `total` comes back as the sale's value before tenders.
QStringList BuildDetailedReceipt(const sales::loyalty::KLSSale& sale, const ReceiptNames& names, int64_t& total) {
    TSaleReceipt r;
    total = 0;
    for (const auto& i : sale.SaleItems) {
        try {
            const int64_t line = AmountToCents(i.LineTotal);
            // Added before the name is looked up, so an item whose look-up throws still counts
            // although its line reads as an error.
            total += line;
            // IDs above 20000 are looked up by their remainder and marked with a star: 20005
            // prints as "* " and the name of stock 5. 20000 itself is looked up as it stands.
            const QString description =
                i.ID <= 20000 ? names.stock(i.ID) : QStringLiteral("* ") + names.stock(i.ID % 20000);
            // A quantity of 0 gives 0, since rounding the result of a division by zero has no
            // defined value. 700 cents over 3 gives 233.
            const int64_t unit = i.Qty == 0 ? 0 : int64_t(std::llround(double(line) / double(i.Qty)));
            r.AddItem(i.ID, description, double(i.Qty), unit, line, i.StringData);
        } catch (...) {
            r.AddLine(QStringLiteral("< error in sale item >"));
        }
    }
    for (const auto& t : sale.TaxItems) {
        if (!taxLine(t.ID)) continue;
        try {
            const int64_t a = AmountToCents(t.Amount);
            // Printed and counted with the sign turned: an amount of -1.25 shows as 1.25 and
            // raises the total by 125 cents. The total changes only after the line is made, so a
            // tax that throws here is not counted.
            r.AddTransaction(QStringLiteral(" ") + names.media(t.ID), -a);
            total -= a;
        } catch (...) {
            r.AddLine(QStringLiteral("< error in tax >"));
        }
    }
    const int64_t value = total;
    // What is still to be paid, in cents; it falls with each tender and ends below zero when too
    // much was given. For 12.50 paid with 10.00 and 5.00 the subtotals read 12.50 and 2.50, and
    // 250 cents remain as change.
    int64_t left = total;
    for (const auto& t : sale.Tenders) {
        // Tax IDs are left out because taxes are read from TaxItems. A tender with a non-zero
        // Misc1 is left out too, unless its ID is 65535. What is skipped here neither prints nor
        // lowers `left`.
        if (t.ID == 39318 || shownTax(t.ID) || taxLine(t.ID) || (t.Misc1 != 0 && t.ID != 65535)) continue;
        try {
            const int64_t a = AmountToCents(t.Amount);
            r.AddLine(QString());
            r.AddTransaction(QStringLiteral("Subtotal"), left);
            // Only the printed amount loses its sign; `left` uses the signed one. A tender of
            // -5.00 prints as 5.00 and raises what is left by 500 cents.
            r.AddTransaction(names.media(t.ID), a < 0 ? -a : a);
            left -= a;
        } catch (...) {
            r.AddLine(QStringLiteral("< error in transaction >"));
        }
    }
    // The option is asked first, so this costs one query for every detailed receipt, also for
    // sales without a loyalty account.
    if (names.option(184) == QLatin1String("T") && sale.LoyaltyID != 0) {
        r.AddLine(QString());
        r.AddLine(QStringLiteral("      ") + padCut(names.tag(sale.LoyaltyID), 16));
        r.AddLine(QStringLiteral("      Account number ") + QString::number(sale.LoyaltyID));
    }
    r.AddLine(QString());
    r.AddTransaction(QStringLiteral("Change"), -left);
    for (const auto& t : sale.TaxItems) {
        if (!shownTax(t.ID)) continue;
        try {
            r.AddTransaction(names.media(t.ID), -AmountToCents(t.Amount));
        } catch (...) {
            r.AddLine(QStringLiteral("< error in transaction >"));
        }
    }
    total = value;
    return r.Lines;
}

// ---- the worker --------------------------------------------------------------------

struct TSaleReceiptThread::Impl {
    // One lock for each queue and one for the callback, so a producer of one kind never waits for
    // another. No code here holds two of them at once, and none is held while a receipt is built.
    mutable std::mutex xmlLock, saleLock, requestLock, procLock;
    std::deque<QString> xml;
    std::deque<std::unique_ptr<sales::loyalty::KLSSale>> sales;
    std::deque<std::pair<uint16_t, int32_t>> requests;
    SaleProc proc;
    std::atomic<bool> terminating{false};
    // The pause in milliseconds between passes. Producers set it to 0, which also breaks off a
    // pause under way.
    std::atomic<int> idleDelay{0};
    std::thread worker;
};

TSaleReceiptThread::TSaleReceiptThread() : d_(std::make_unique<Impl>()) {}
// Joins without a time limit, because a std::thread destroyed while joinable ends the program.
// Entries still queued are dropped unprocessed.
TSaleReceiptThread::~TSaleReceiptThread() {
    SetTerminating();
    if (d_->worker.joinable()) d_->worker.join();
    if (programThread == this) programThread = nullptr;
}

// The worker copies the callback under this lock and calls the copy after letting go, so a
// replacement takes effect from the next receipt, and the callback may itself call this.
void TSaleReceiptThread::InitializeSaleProc(SaleProc proc) {
    std::lock_guard<std::mutex> g(d_->procLock);
    d_->proc = std::move(proc);
}

// A second call while the thread is still unjoined starts nothing and answers true. False means
// the system gave no thread.
bool TSaleReceiptThread::Run() {
    if (d_->worker.joinable()) return true;
    try {
        d_->worker = std::thread([this] { execute(); });
    } catch (...) {
        return false;
    }
    return true;
}

// Nothing sets the flag back: a Run after this starts a worker that leaves its loop at once.
void TSaleReceiptThread::SetTerminating() { d_->terminating = true; }

// Asks the worker to stop, then polls until it is between items. False means the time ran out in
// the middle of an item; the thread is then still unjoined, and a later Wait or the destructor
// must join it.
bool TSaleReceiptThread::Wait(int milliseconds) {
    SetTerminating();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (busy_.load() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (busy_.load()) return false;
    if (d_->worker.joinable()) d_->worker.join();
    return true;
}

void TSaleReceiptThread::AddXML(const QString& text) {
    std::lock_guard<std::mutex> g(d_->xmlLock);
    d_->xml.push_back(text);
    d_->idleDelay = 0;
}

int TSaleReceiptThread::StringCount() const {
    std::lock_guard<std::mutex> g(d_->xmlLock);
    return int(d_->xml.size());
}

// An empty result stands for an empty queue, and the worker reads it so. An empty text that was
// queued is taken off and ignored.
QString TSaleReceiptThread::NextXML() {
    std::lock_guard<std::mutex> g(d_->xmlLock);
    if (d_->xml.empty()) return {};
    QString text = std::move(d_->xml.front());
    d_->xml.pop_front();
    return text;
}

// Takes ownership; a null sale is dropped here, so the worker can use a null pointer to mean that
// nothing was queued.
void TSaleReceiptThread::AddKelvoSale(std::unique_ptr<sales::loyalty::KLSSale> sale) {
    if (!sale) return;
    std::lock_guard<std::mutex> g(d_->saleLock);
    d_->sales.push_back(std::move(sale));
    d_->idleDelay = 0;
}

void TSaleReceiptThread::AddReceiptRequest(uint16_t tillId, int32_t saleNumber) {
    std::lock_guard<std::mutex> g(d_->requestLock);
    d_->requests.emplace_back(tillId, saleNumber);
    d_->idleDelay = 0;
}

int TSaleReceiptThread::ObjectCount() const {
    std::lock_guard<std::mutex> g(d_->saleLock);
    return int(d_->sales.size());
}
int TSaleReceiptThread::RequestCount() const {
    std::lock_guard<std::mutex> g(d_->requestLock);
    return int(d_->requests.size());
}

void TSaleReceiptThread::ProcessObject(const sales::loyalty::KLSSale& sale, const ReceiptNames& names) {
    int64_t total = 0;
    QStringList body = Detailed ? BuildDetailedReceipt(sale, names, total) : BuildSummaryReceipt(sale, names, total);
    QStringList lines;
    if (Detailed)
        lines << QStringLiteral("Sale# %1  (Till %2)  %3")
                     .arg(sale.ID)
                     .arg(sale.TerminalID)
                     .arg(saleTime(sale).toString(QStringLiteral("hh:mm, dd-MM-yyyy")));
    lines << body;
    if (Detailed) lines << QString() << QStringLiteral("Clerk : 0  ") + names.clerk(0) << QString();
    SaleProc proc;
    {
        std::lock_guard<std::mutex> g(d_->procLock);
        proc = d_->proc;
    }
    if (!proc) return;
    const double value = double(total) / 100.0;
    // Captures by reference, which holds only because runOnMain returns after the call is done. A
    // posting that does not wait would need copies.
    auto call = [&] { proc(lines, value); };
    if (platform::isMainThread()) call();
    else platform::runOnMain(call);
}

namespace {
// What the library's reader hands back of one packet, copied during its call.
struct PacketParts {
    bool printReceipt = false;
    int32_t tillId = 0;
    QString header, trailer;
    QStringList lines, receipt;
    double total = 0;
};

// The library calls this while its reader runs. Everything is copied into PacketParts, since the
// pointers are not kept beyond the call.
void takeParts(const SaleReceiptParts* p, void* context) {
    auto& out = *static_cast<PacketParts*>(context);
    // A structure of another size means another layout, so no field is read. The parts keep their
    // defaults, with printReceipt false, and nothing is sent to a till.
    if (!p || p->Size != int32_t(sizeof(SaleReceiptParts))) return;
    out.printReceipt = p->PrintReceipt != 0;
    out.tillId = p->TillID;
    out.header = platform::fromCp1252(QByteArray(p->HeaderText ? p->HeaderText : ""));
    out.trailer = platform::fromCp1252(QByteArray(p->TrailerText ? p->TrailerText : ""));
    for (int32_t i = 0; i < p->LineCount; ++i) {
        const QString line = platform::fromCp1252(QByteArray(p->Lines[i] ? p->Lines[i] : ""));
        out.lines << line;
        if (i >= p->ReceiptFirst && i < p->ReceiptFirst + p->ReceiptCount) out.receipt << line;
    }
    out.total = p->Total;
}
} // namespace

void TSaleReceiptThread::ProcessXML(const QString& text) {
    // Bound per packet: the program may have loaded the library again since.
    auto read = reinterpret_cast<decltype(&::XMLSaleReceiptParts)>(
        updates::SQLDataAccessCore::LoadDataAccessFunction("XMLSaleReceiptParts"));
    if (!read) throw std::runtime_error("the data-access library reads no sale datapackets");
    SaleProc proc;
    {
        std::lock_guard<std::mutex> g(d_->procLock);
        proc = d_->proc;
    }
    const QByteArray packet = platform::toCp1252(text);
    PacketParts parts;
    // The library's lock is let go before the main thread is waited on.
    if (read(packet.constData(), Detailed ? 1 : 0, proc ? takeParts : nullptr, &parts) != 1)
        throw std::runtime_error("the sale datapacket is cut short, too long or unread");
    // Without a callback the packet was still read, so a bad one is reported, but nothing was
    // copied out of it and there is nothing to print.
    if (!proc) return;
    const QStringList lines = parts.lines;
    const double value = parts.total;
    auto call = [&] { proc(lines, value); };
    if (platform::isMainThread()) call();
    else platform::runOnMain(call);
    if (!parts.printReceipt || parts.tillId == 0) return;
    QStringList printed;
    // Only the trailer goes through the printer escape conversion; header and receipt lines are
    // sent as they came.
    printed << parts.header << QString() << parts.receipt << objects::venue::GetPrinterExcapeCharacterText(parts.trailer);
    if (!framework::bo::InitializeNewDB(SaleReceiptContext)) throw std::runtime_error("no back-office director");
    objects::venue::TTill till;
    // The till is loaded by its number, not its database key; an ID still 0 after Load means that
    // no such till exists.
    till.LogicalID = parts.tillId;
    till.MatchByKey = true;
    till.Load();
    if (till.ID == 0) throw std::runtime_error("the sale's till is gone");
    objects::venue::TillUpdateSendReceipt(till, printed.join(QStringLiteral("\r\n")), true, false, 0);
}

// False means the till or the sale does not exist, an exception that the database could not
// answer. The loop journals the two differently.
bool TSaleReceiptThread::ProcessRequest(uint16_t tillId, int32_t saleNumber) {
    auto* d = dynamic_cast<framework::db::TQtDatabaseDirector*>(framework::bo::InitializeNewDB(SaleReceiptContext));
    if (!d) throw std::runtime_error("no back-office director");
    // Captured sales refer to the till's database ID, so the number the till sent is translated
    // first.
    auto tillRow = d->Run(QStringLiteral("select ID from tblTill where LogicalID = ?"), {SqlInt(tillId)});
    if (!tillRow || !tillRow->IsSuccessful()) throw std::runtime_error("the tills could not be read");
    if (tillRow->IsEmpty()) return false;
    const qint32 tillKey = tillRow->Field(0).AsInteger();
    tillRow.reset();
    // Several sales of a till may carry the same number; the highest ID comes first and only that
    // row is used.
    auto saleRow = d->Run(QStringLiteral("select ID, SaleDate, MemberID from tblCapturedSaleNew where TillID = ? and "
                                         "SaleNumber = ? order by ID desc"),
                          {SqlInt(tillKey), SqlInt(saleNumber)});
    if (!saleRow || !saleRow->IsSuccessful()) throw std::runtime_error("the captured sales could not be read");
    if (saleRow->IsEmpty()) return false;
    const qint32 captured = saleRow->Field(0).AsInteger();
    QDateTime when;
    platform::TDateTime date = saleRow->Field(1).AsDateTime();
    when = platform::fromDateTimeValue(date);
    sales::loyalty::KLSSale sale;
    sale.ID = uint32_t(saleNumber);
    sale.TerminalID = tillId;
    sale.LoyaltyID = uint32_t(saleRow->Field(2).AsInteger());
    sale.Year = uint16_t(when.date().year());
    sale.Month = uint16_t(when.date().month());
    sale.Day = uint16_t(when.date().day());
    sale.Hour = uint16_t(when.time().hour());
    sale.Minute = uint16_t(when.time().minute());
    sale.Second = uint16_t(when.time().second());
    saleRow.reset();
    auto items = d->Run(QStringLiteral("select StockID, Quantity, Price, StringData from tblCapturedSaleNewItem where "
                                       "CapturedSaleID = ? order by ID"),
                        {SqlInt(captured)});
    if (!items || !items->IsSuccessful()) throw std::runtime_error("the sale's items could not be read");
    for (; !items->GetEOF(); items->Next()) {
        sales::loyalty::KLSSaleItem i;
        i.ID = uint32_t(items->Field(0).AsInteger());
        // Rounded to a whole number, halves away from zero: 1.5 becomes 2. The line total comes
        // from Price as stored and is not multiplied by the quantity.
        i.Qty = int32_t(std::llround(items->Field(1).AsFloat()));
        i.LineTotal = items->Field(2).AsFloat();
        i.StringData = items->Field(3).AsString();
        sale.SaleItems.push_back(i);
    }
    items.reset();
    auto pays = d->Run(QStringLiteral("select MediaID, Amount from tblCapturedSaleNewTransaction where CapturedSaleID = ? "
                                      "order by ID"),
                       {SqlInt(captured)});
    if (!pays || !pays->IsSuccessful()) throw std::runtime_error("the sale's payments could not be read");
    for (; !pays->GetEOF(); pays->Next()) {
        const uint32_t media = uint32_t(pays->Field(0).AsInteger());
        const double amount = pays->Field(1).AsFloat();
        // The table holds taxes and payments together. They are parted by ID because
        // BuildDetailedReceipt takes taxes only from TaxItems and skips their IDs among the
        // tenders.
        if (taxLine(media) || shownTax(media)) sale.TaxItems.push_back({media, amount});
        else sale.Tenders.push_back({media, amount, QString(), 0, 0});
    }
    pays.reset();
    const ReceiptNames names = BackOfficeReceiptNames();
    int64_t total = 0;
    const QStringList lines = BuildDetailedReceipt(sale, names, total);
    objects::venue::TTill till;
    till.LogicalID = tillId;
    till.MatchByKey = true;
    till.Load();
    if (till.ID == 0) return false;
    // The till that asked prints it: its printer 1, whatever its ports.
    objects::venue::TillUpdateSendReceipt(till, lines.join(QStringLiteral("\r\n")), false, false, 1);
    return true;
}

// Each pass takes at most one packet, one request and one sale, so a long queue of one kind cannot
// hold up the others. The stop flag is looked at between passes. An entry leaves its queue before
// it is worked on, so one that fails is journaled and not tried again.
void TSaleReceiptThread::execute() {
    d_->idleDelay = 0;
    while (!d_->terminating.load()) {
        if (const QString packet = NextXML(); !packet.isEmpty()) {
            busy_ = true;
            try {
                ProcessXML(packet);
            } catch (const std::exception& e) {
                journal(QStringLiteral("Receipt of a sale datapacket not built: %1").arg(QString::fromLocal8Bit(e.what())));
            } catch (...) {
                journal(QStringLiteral("Receipt of a sale datapacket not built"));
            }
            busy_ = false;
            d_->idleDelay = 0;
        }
        std::pair<uint16_t, int32_t> request{0, 0};
        // A flag of its own, because a queued request of till 0 and sale 0 would look just like
        // the initial value.
        bool haveRequest = false;
        {
            std::lock_guard<std::mutex> g(d_->requestLock);
            if (!d_->requests.empty()) {
                request = d_->requests.front();
                d_->requests.pop_front();
                haveRequest = true;
            }
        }
        if (haveRequest) {
            busy_ = true;
            try {
                if (!ProcessRequest(request.first, request.second))
                    journal(QStringLiteral("Sale receipt %1 of till %2 not sent: no such sale").arg(request.second).arg(request.first));
            } catch (const std::exception& e) {
                journal(QStringLiteral("Sale receipt %1 of till %2 not sent: %3")
                            .arg(request.second)
                            .arg(request.first)
                            .arg(QString::fromLocal8Bit(e.what())));
            } catch (...) {
                journal(QStringLiteral("Sale receipt %1 of till %2 not sent").arg(request.second).arg(request.first));
            }
            busy_ = false;
            d_->idleDelay = 0;
        }
        std::unique_ptr<sales::loyalty::KLSSale> sale;
        {
            std::lock_guard<std::mutex> g(d_->saleLock);
            if (!d_->sales.empty()) {
                sale = std::move(d_->sales.front());
                d_->sales.pop_front();
            }
        }
        if (sale) {
            busy_ = true;
            try {
                ProcessObject(*sale, BackOfficeReceiptNames());
            } catch (...) {
                journal(QStringLiteral("Receipt of sale %1 not built").arg(sale->ID));
            }
            busy_ = false;
            d_->idleDelay = 0;
        }
        int delay = d_->idleDelay.load();
        // Each idle pass waits one millisecond longer, up to 1000. Any work sets the delay to 0,
        // so the pause after it is 1 ms.
        if (delay < 1000) d_->idleDelay = ++delay;
        // Sleep in short steps so a new sale or the stop is seen at once.
        for (int waited = 0; waited < delay && !d_->terminating.load() && d_->idleDelay.load() != 0; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(10, delay)));
    }
}

TSaleReceiptThread* ProgramSaleReceiptThread() { return programThread; }

void SetProgramSaleReceiptThread(TSaleReceiptThread* t) { programThread = t; }

} // namespace backoffice
