/*
 * Builds vending order and settlement receipts as fixed-width text lines and prints them on a
 * serial printer at the workstation's COM port. PrintReceipt makes the text on the calling thread
 * through ReceiptText, hands the finished strings to a thread that sends them twice, and posts the
 * outcome back to the application's thread. An order receipt lists one order's own lines, while a
 * settlement saves the order, loads the vendor's lines from the database, merges them by stock and
 * adds commissions. Those commissions come from the procedure registered at the end.
 */
#include "objects/suites/vendorreceipt.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QLocale>
#include <QThread>

#include "framework/bo/boservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "objects/events/companydetails.h"
#include "objects/suites/vending.h"
#include "objects/venue/commission.h"
#include "objects/venue/systemoption.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/serialport.h"
#include "services/workers.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects::suites {

// ---- the port ---------------------------------------------------------------------

TAproComPortDirector::TAproComPortDirector() = default;
TAproComPortDirector::~TAproComPortDirector() = default;

// A port held open by SendChar belongs to the old number, so a change of number drops it; setting
// the same number again keeps it.
void TAproComPortDirector::SetPort(int comNumber) {
    if (comNumber != port_)
        held_.reset();
    port_ = comNumber;
}

// Each line ends in LF then CR, in that order, and an empty string still gives the two bytes that
// feed a blank line. {"AB", ""} becomes 41 42 0A 0D 0A 0D.
QByteArray TAproComPortDirector::Encode(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += platform::toCp1252(line) + QByteArray("\x0A\x0D", 2);
    return bytes;
}

// Returns null with error_ set when the number is out of range or the open fails, so callers only
// test the pointer. The settings must be in place before open().
std::unique_ptr<platform::SerialPort> TAproComPortDirector::openPort() {
    if (port_ < 1 || port_ > platform::SerialPort::MaxComNumber) {
        error_ = QStringLiteral("COM%1 is not a serial port of this computer.").arg(port_);
        return nullptr;
    }
    auto port = std::make_unique<platform::SerialPort>();
    port->setComNumber(port_);
    port->setBaudRate(9600);
    port->setHwFlowOptions(platform::hwfUseRTS);
    if (!port->open()) {
        error_ = QStringLiteral("COM%1 could not be opened: %2").arg(port_).arg(port->errorText());
        return nullptr;
    }
    return port;
}

// Blocks until the text has left, the port fails, a stop is requested or the time runs out, and
// closes the port in every case that got one open. An empty list returns false with no error text.
bool TAproComPortDirector::SendStrings(const QStringList& lines) {
    error_.clear();
    if (lines.isEmpty())
        return false;
    // The port SendChar left open is used (and closed) here; else one is opened.
    std::unique_ptr<platform::SerialPort> port = std::move(held_);
    // held_ has just been emptied, so the count kept for it starts again.
    heldQueued_ = 0;
    if (!port || !port->isOpen())
        port = openPort();
    if (!port)
        return false;
    const QByteArray bytes = Encode(lines);
    // Twice the time 9600 baud needs for the text (ten bits a byte), at least two seconds.
    const qint64 limitMs = std::max<qint64>(2000, qint64(bytes.size()) * 10 * 1000 * 2 / 9600);
    QDeadlineTimer deadline(limitMs);
    bool ok = port->write(bytes);
    // A break leaves output pending, and that is how the code after the loop tells a stop or a
    // timeout from a finished send. Pending is tested again before the sleep so that the last
    // drain costs no extra wait.
    while (ok && port->outputPending()) {
        port->drainOutput(1);
        if (!port->errorText().isEmpty() || stop_ || deadline.hasExpired())
            break;
        if (port->outputPending())
            QThread::msleep(1);
    }
    if (!ok || !port->errorText().isEmpty())
        error_ = QStringLiteral("COM%1: %2").arg(port_).arg(port->errorText().isEmpty() ? QStringLiteral("write failed")
                                                                                         : port->errorText());
    else if (port->outputPending())
        error_ = stop_ ? QStringLiteral("COM%1: printing stopped").arg(port_)
                       : QStringLiteral("COM%1: the printer did not take the text in time").arg(port_);
    // Flushing drops only what a failed send left behind: a drained line has
    // nothing of ours left (and a pseudo-terminal would lose unread text).
    if (!error_.isEmpty())
        port->flushOutput();
    port->flushInput();
    port->close();
    return error_.isEmpty();
}

// Queues one character and leaves the port open for the next call. A full buffer returns false but
// keeps the port, so the same character can be tried again later; a port error drops it, and the
// next call opens it anew.
bool TAproComPortDirector::SendChar(char ch) {
    error_.clear();
    if (!held_ || !held_->isOpen()) {
        held_ = openPort();
        heldQueued_ = 0;
        if (!held_)
            return false;
    }
    // Comes before the checks so that they see the port's state after earlier characters were
    // handled.
    held_->processCommunications();
    if (!held_->errorText().isEmpty()) {
        error_ = QStringLiteral("COM%1: %2").arg(port_).arg(held_->errorText());
        held_.reset();
        return false;
    }
    // heldQueued_ counts what was written since the output was last seen empty, not what is still
    // waiting. It never falls by one, only to zero, so the buffer may count as full while part of
    // it has already gone out.
    if (!held_->outputPending())
        heldQueued_ = 0;
    if (OutputBufferSize - heldQueued_ < 1) {
        error_ = QStringLiteral("COM%1: the output buffer is full").arg(port_);
        return false;
    }
    if (!held_->write(QByteArray(1, ch)) || !held_->errorText().isEmpty()) {
        error_ = QStringLiteral("COM%1: %2").arg(port_).arg(held_->errorText().isEmpty() ? QStringLiteral("write failed")
                                                                                          : held_->errorText());
        held_.reset();
        return false;
    }
    ++heldQueued_;
    return true;
}

// ---- receipt text ------------------------------------------------------------------

namespace {

// Rounds to cents first. -0.004 rounds to negative zero, which would print as "$-0.00"; the
// comparison turns it into plain 0. True negatives keep their sign after the dollar, as in
// "$-1.50".
QString money(double v) {
    const double r = std::round(v * 100) / 100;
    return QStringLiteral("$") + QString::number(r == 0 ? 0.0 : r, 'f', 2);
}

// Up to 15 significant digits with no trailing zeros: 3 prints as "3" and 2.5 as "2.5".
QString amount(double v) { return QString::number(v, 'g', 15); }

// The C locale keeps the month names in English whatever the workstation's settings.
QString dateTimeText(double value) {
    return QLocale::c().toString(platform::fromDateTimeValue(value), QStringLiteral("dd MMM yyyy hh:mm"));
}

// Columns of 16, 7, 6 and 12 characters make 41, matching the STOCK / QTY / RET / PRICE heading in
// CreateStringTitle, so change both together. Padding does not cut: a description over 16
// characters pushes the rest of its line to the right.
QString stockLine(TVendorEventOrderItem& line) {
    TStock& s = line.GetStock();
    return s.ShortDescription.leftJustified(16) + amount(line.OrderQuantity.GetAmountAsSellingUnit()).rightJustified(7) +
           amount(line.ReturnQuantity.GetAmountAsSellingUnit()).rightJustified(6) + money(line.CalculatedTotalPrice()).rightJustified(12);
}

// Every label is 27 characters wide and the money 14, so the amounts end in column 41 under the
// prices of stockLine.
void totals(QStringList& lines, double sub, double returned, double tax, double total) {
    lines << QString() << QStringLiteral("                  SUB TOTAL") + money(sub).rightJustified(14)
          << QStringLiteral("                   RETURNED") + money(returned).rightJustified(14)
          << QStringLiteral("                  SALES TAX") + money(tax).rightJustified(14)
          << QStringLiteral("                      TOTAL") + money(total).rightJustified(14);
}

void signature(QStringList& lines) {
    for (int i = 0; i < 6; ++i)
        lines << QString();
    lines << QStringLiteral("SIGNATURE : ___________________________") << QString() << QString()
          << QStringLiteral("-------------End Vending---------------") << QString() << QString();
}

// Adds up the Commission column over all rows returned. No director or a failed query gives 0,
// which prints the same as no commission earned.
double commissionOf(TBASEObjectDB& db, qint32 group, qint32 vendor, qint32 location, qint32 event) {
    TDatabaseDirector* d = db.DatabaseDirector();
    if (!d)
        return 0;
    // The order group, vendor, location, event is the one the registered procedure reads by
    // position.
    const TSqlValues args{SqlInt(group), SqlInt(vendor), SqlInt(location), SqlInt(event)};
    auto q = d->CreateQuery();
    q->SetProcedure(PlainCall(QStringLiteral("sp_tblVendorEvent_CalculateCommission"),
                              QStringLiteral("execute sp_tblVendorEvent_CalculateCommission "), args, QStringLiteral(", "),
                              QString()));
    d->ConnectQuery(*q);
    d->ExecuteQuery(q.get());
    double sum = 0;
    if (!q->IsSuccessful())
        return 0;
    for (q->First(); !q->GetEOF(); q->Next())
        sum += q->FieldByName(QStringLiteral("Commission")).AsFloat();
    return sum;
}

} // namespace

// withOrderNumber also picks the date: an order receipt shows when the order was created, so a
// reprint carries the same date, while a settlement shows the current time.
void TVendorEventOrder::CreateStringTitle(QStringList& lines, bool withOrderNumber) {
    objects::TCompanyDetails details;
    details.Load();
    const QString company = details.CompanyName();
    lines << QString();
    // Centres the name in 40 columns: 10 letters get 20 - 5 = 15 spaces before them and are then
    // padded to 40. Longer names go out as they are, since the space count would turn negative.
    if (company.size() >= 40)
        lines << company;
    else
        lines << (QString(40 / 2 - company.size() / 2, QLatin1Char(' ')) + company).leftJustified(40);
    lines << QString();
    if (withOrderNumber)
        lines << QStringLiteral("Order #   : ") + OrderNumber;
    lines << QStringLiteral("Generated : ") +
                 dateTimeText(withOrderNumber ? DateCreated : platform::toDateTimeValue(platform::clock().now()));
    lines << QStringLiteral("Vendor    : ") + GetVendorClerk().DisplayString();
    lines << QStringLiteral("Event     : ") + GetEvent().DisplayString();
    lines << QStringLiteral("Location  : ") + GetLocation().DisplayString();
    lines << QString() << QStringLiteral("STOCK               QTY   RET       PRICE") << QString(42, QLatin1Char('-'));
}

// Tax is reconciled before any price or total is read. Removed items are left off the printed
// lines.
void TVendorEventOrder::CreateOrderReceiptStrings(QStringList& lines) {
    ReconcileTax();
    lines << QStringLiteral("--------------Vending Order-------------");
    CreateStringTitle(lines, true);
    for (int i = 0; i < Items->GetCount(); ++i)
        if (!Items->GetItem(i)->IsRemoved())
            lines << stockLine(*Items->GetItem(i));
    totals(lines, CalculatedItemsSubTotalPrice(), CalculatedItemsReturnedPrice(), CalculatedTaxExclusive(),
           CalculatedItemsTotalPrice());
    signature(lines);
}

// Has a side effect beyond the text: it saves this order. The line load and the commission
// procedure both read the database, so the save has to come before them.
void TVendorEventOrder::CreateSettlementReceiptStrings(QStringList& lines) {
    SetChanged();
    Save();
    TmgrVendorEventOrderItem all;
    all.VendorEventOrder = this;
    all.AllVendorOrders = true;
    all.DB->DirectorCode = DB->DirectorCode;
    all.LoadFromDB();
    TmgrVendorEventOrderItem merged;
    merged.VendorEventOrder = this;
    for (int i = 0; i < all.GetCount(); ++i) {
        TVendorEventOrderItem* line = all.GetItem(i);
        // One printed line per stock: 10 ordered and 2 returned on one order, 5 and 0 on another,
        // become 15 and 2. Prices are taken from the first line met for a stock; later lines add
        // only their amounts.
        TVendorEventOrderItem* m = merged.ObjectByStockID(line->OrderQuantity.Stock->ID);
        if (!m) {
            m = merged.Add();
            m->OrderQuantity.Stock->ID = line->OrderQuantity.Stock->ID;
            m->ReturnQuantity.Stock->ID = line->OrderQuantity.Stock->ID;
            m->OrderQuantity.AltPrice = line->OrderQuantity.AltPrice;
            m->ReturnQuantity.AltPrice = line->ReturnQuantity.AltPrice;
            // Starts at zero because the first line is added below like all the others.
            m->OrderQuantity.Amount = m->ReturnQuantity.Amount = 0;
            m->VendorEventOrder = this;
        }
        m->OrderQuantity.Amount += line->OrderQuantity.Amount;
        m->ReturnQuantity.Amount += line->ReturnQuantity.Amount;
    }
    lines.clear();
    lines << QStringLiteral("-----------Vending Settlement-----------");
    CreateStringTitle(lines, false);
    for (int i = 0; i < merged.GetCount(); ++i) {
        TVendorEventOrderItem* m = merged.GetItem(i);
        if (m->IsRemoved())
            continue;
        // The merged lines are new objects with summed amounts, so their tax is worked out here,
        // before stockLine and the totals after the loop read them.
        m->ReconcileTax();
        lines << stockLine(*m);
    }
    totals(lines, merged.CalculatedSubTotalPrice(), merged.CalculatedTotalReturnedPrice(), merged.CalculatedTotalTaxExclusive(),
           merged.CalculatedTotalPrice());
    lines << QString() << QString();
    venue::TmgrCommissionGroup groups;
    groups.LoadFromReferenceFlag = false;
    groups.DB->DirectorCode = DB->DirectorCode;
    groups.Load();
    double total = 0;
    for (int i = 0; i < groups.GetCount(); ++i) {
        venue::TCommissionGroup* g = groups.GetItem(i);
        const double c = commissionOf(*DB, g->ID, VendorClerkID, LocationID, EventID);
        total += c;
        // The name is cut or padded to 21 and the money takes 20, keeping the 41 column width even
        // for long names.
        lines << g->DisplayString().leftJustified(21, QLatin1Char(' '), true) + money(c).rightJustified(20);
    }
    // With a single group the sum would only repeat the line above it.
    if (groups.GetCount() > 1) {
        lines << QString(21, QLatin1Char(' ')) + QStringLiteral("---------").rightJustified(20);
        lines << QStringLiteral("Commission Payable").leftJustified(21) + money(total).rightJustified(20);
    }
    signature(lines);
}

// Asking for a settlement text also saves the order, as CreateSettlementReceiptStrings does. The
// workstation's trailer and three blank lines close both kinds.
QStringList TVendorEventOrder::ReceiptText(bool orderReceipt) {
    QStringList lines;
    if (orderReceipt)
        CreateOrderReceiptStrings(lines);
    else
        CreateSettlementReceiptStrings(lines);
    lines << GetVendingWorkstationTrailerFormatted(ThisWorkstationID()) << QString() << QString() << QString();
    return lines;
}

namespace {

// One receipt send on its own thread (a QThread, whose event dispatcher the
// port's notifiers need); the result goes back to the main thread, where
// the message box and the caller's callback run.
struct PrintJob {
    TAproComPortDirector port;
    std::unique_ptr<QThread> thread;
    int worker = 0;
    // A thread cannot wait for its own end, so a call from the job's thread does nothing.
    void join() {
        if (thread && QThread::currentThread() != thread.get())
            thread->wait();
    }
    // Normally joined on the main thread; a thread still running when the
    // last holder lets go is left to end on its own.
    ~PrintJob() {
        // Destroying a QThread object that is still running aborts the program, so ownership is
        // given up and the object deletes itself once finished.
        if (thread && !thread->isFinished()) {
            QThread* t = thread.release();
            QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
        }
    }
};

} // namespace

// True means only that the sending began; the result reaches done later. With no COM port it
// returns false and never calls done, though the text, and so a settlement's save, has been made
// by then.
bool TVendorEventOrder::PrintReceipt(bool orderReceipt, TPrintDone done) {
    const qint32 comPort = GetVendingWorkstationComPort(ThisWorkstationID());
    const QStringList text = ReceiptText(orderReceipt);
    if (comPort <= 0)
        return false;
    auto job = std::make_shared<PrintJob>();
    job->port.SetPort(comPort);
    // The worker entry holds the job weakly, so being registered does not keep the port and thread
    // alive.
    std::weak_ptr<PrintJob> weak = job;
    job->worker = services::RegisterWorker(services::WorkerEntry{
        QStringLiteral("vendor receipt COM%1").arg(comPort),
        [weak] {
            if (auto j = weak.lock())
                j->port.RequestStop();
        },
        [weak](std::chrono::milliseconds) {
            // Asked to stop, the send gives up within a few milliseconds.
            if (auto j = weak.lock())
                j->join();
            return true;
        }});
    QObject* home = QCoreApplication::instance();
    // The lambda takes the finished text, so the thread does not touch the order itself. Its copy
    // of job keeps the port alive during the send.
    job->thread.reset(QThread::create([job, text, home, done] {
        // Two identical copies, each one open of the port.
        const bool ok = job->port.SendStrings(text) && job->port.SendStrings(text);
        const QString error = job->port.ErrorText();
        QMetaObject::invokeMethod(
            home,
            [job, ok, error, done] {
                // Posting this call is the thread's last step, so the wait is short. The worker
                // entry stays registered until the thread has ended.
                job->join();
                services::UnregisterWorker(job->worker);
                if (!ok)
                    ShowInformation(error);
                if (done)
                    done(ok);
            },
            Qt::QueuedConnection);
    }));
    job->thread->start();
    return true;
}

// ---- procedures ----------------------------------------------------------------------

void RegisterVendingProcedures(bool replace) {
    const QString name = QStringLiteral("sp_tblVendorEvent_CalculateCommission");
    // Without replace, a procedure already provided under this name is kept.
    if (!replace && ProcedureProvided(name))
        return;
    RegisterProcedure(name, [](TProcContext& c, const TSqlValues& a) {
        // An argument that was not passed counts as 0.
        auto arg = [&](size_t i) { return i < a.size() ? a[i].value.toLongLong() : 0; };
        const TSqlValues key{SqlInt(arg(0)), SqlInt(arg(1)), SqlInt(arg(2)), SqlInt(arg(3))};
        // Sums price and net quantity (ordered less returned, in base units) over the lines whose
        // stock category is tied to this commission group for the clerk's vendor type. COALESCE
        // turns the sum of no lines into 0.
        const TRows sold = c.Select(
            QStringLiteral("select COALESCE(sum(I.TotalPrice), 0), COALESCE(sum(I.OrderBaseUnitQty - I.ReturnBaseUnitQty), 0) "
                           "from tblVendorEventOrderItem I join tblVendorEventOrder O on O.ID = I.VendorEventOrderID "
                           "join tblStock S on S.ID = I.StockID join tblVendorClerk VC on VC.ID = O.VendorClerkID "
                           "join tblVendorTypeCategory VTC on VTC.VendorTypeID = VC.VendorTypeID and VTC.CategoryID = S.CategoryID "
                           "where VTC.CommissionGroupID = ? and O.VendorClerkID = ? and O.LocationID = ? and O.EventID = ?"),
            key);
        double sales = 0, quantity = 0;
        if (!sold.rows.empty()) {
            sales = sold.rows.front().value(0).toDouble();
            quantity = sold.rows.front().value(1).toDouble();
        }
        // The net quantity chooses the range. Both ends are inclusive and a negative RangeEndQty
        // means no upper limit. With ranges 0 to 100 and 100 to -1, a quantity of 100 fits both,
        // and the ordering puts the lower one first.
        const QVariant rate = c.Scalar(QStringLiteral("select CommissionRate from tblCommissionGroupRange where CommissionGroupID = ? "
                                                      "and RangeStartQty <= ? and (RangeEndQty >= ? or RangeEndQty < 0) "
                                                      "order by RangeStartQty"),
                                       {SqlInt(arg(0)), SqlFloat(quantity), SqlFloat(quantity)});
        // The rate is a percentage on the whole sales sum, not split by range: sales of 500 at
        // rate 8 give 40. An empty rate converts to 0, and so does the commission.
        return SingleValue(QStringLiteral("Commission"), sales * rate.toDouble() / 100);
    });
}

} // namespace objects::suites
