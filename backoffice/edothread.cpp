/*
 * Carries one till request from its arrival to its end on a worker thread. Both starters lead to
 * Run, which lets Execute pick the steps by request kind and then goes through closingSteps even
 * when those steps threw. While it runs, the request gathers till texts and log lines in its
 * trace; texts and queued replies reach the till through calls on the main thread, and log lines
 * are held back until the end. Requests share the packet counter, the print lock and the trace
 * sink, the last of these guarded by a mutex of its own.
 */
#include "backoffice/edothread.h"

#include "backoffice/edointernal.h"
#include "backoffice/keptposts.h"

#include "dispatch/localport.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/event.h"
#include "objects/suites/suiteorder.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/location.h"
#include "objects/venue/suite.h"
#include "objects/venue/till.h"
#include "objects/venue/tilltable.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/mainthread.h"
#include "services/modulebinder.h"
#include "services/workers.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"

namespace backoffice {

using edo::loadByNumber;
using edo::loadTableEDOs;

namespace {

std::atomic<uint32_t>& packetSequence() {
    // Only the start value is cut to 16 bits; the counter itself runs on in 32 and is masked when
    // read.
    static std::atomic<uint32_t> counter{platform::tickCount() & 0xFFFF};
    return counter;
}

std::mutex traceLock;
std::function<void(const TEDOADOThread::Trace&)>& traceSink() {
    static std::function<void(const TEDOADOThread::Trace&)> sink;
    return sink;
}

// System option 201 as a number, 2 when it is not one.
int summaryOption() {
    bool ok = false;
    const int v = objects::SystemOptionValueByID(201).trimmed().toInt(&ok);
    return ok ? v : 2;
}

} // namespace

// The caller gets the value from before the step: after 65535 the next call answers 0. The 32-bit
// counter overflows at a multiple of 65536, so the sequence has no jump there either.
uint16_t TakeTillPacketSequence() { return uint16_t(packetSequence().fetch_add(1) & 0xFFFF); }

std::mutex& SuitePrintLock() {
    static std::mutex lock;
    return lock;
}

void TEDOADOThread::SetTraceSink(std::function<void(const Trace&)> sink) {
    std::lock_guard<std::mutex> g(traceLock);
    traceSink() = std::move(sink);
}

TEDOADOThread::TEDOADOThread(EDORequest request) : request_(std::move(request)) {
    // Eight bytes are the least that sendAcknowledgement can use, as it sends the first eight and
    // reads the last of them for its log line. Anything shorter counts as no acknowledgement.
    hasAcknowledgement_ = request_.Data.Acknowledgement.size() >= 8;
}

TEDOADOThread::~TEDOADOThread() = default;

bool TEDOADOThread::Start(EDORequest request) {
    if (platform::shutdownBegun()) return false;
    // The lambda holds the shared pointer, so the request lives exactly as long as the registered
    // job does and nobody has to delete it.
    std::shared_ptr<TEDOADOThread> worker(new TEDOADOThread(std::move(request)));
    return services::StartRegisteredWorker(QStringLiteral("EDO request"), [worker] { worker->Run(); });
}

void TEDOADOThread::RunAndWait(EDORequest request) {
    TEDOADOThread worker(std::move(request));
    std::atomic<bool> finished{false};
    std::unique_ptr<QThread> thread(QThread::create([&worker, &finished] {
        worker.Run();
        // The flag is set before the wake, so that a waiter roused by it finds the condition
        // already true.
        finished = true;
        platform::wakeMainWaiter();
    }));
    const int id = services::RegisterWorker(QStringLiteral("EDO restore"), thread.get());
    thread->start();
    // The calls the request hands to the main thread (a card request's
    // steps among them) run while it is waited for.
    platform::waitServingMainCalls([&finished] { return finished.load(); });
    // The flag turns true while the thread is still inside its function. Joining here keeps the
    // worker and the flag, both locals of this call, alive until the thread has let go of them.
    thread->wait();
    services::UnregisterWorker(id);
}

void TEDOADOThread::Run() {
    try {
        Execute();
    } catch (const std::exception& e) {
        log(QStringLiteral("EDOADOThread Exception: ") + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        log(QStringLiteral("EDOADOThread Exception: unknown"));
    }
    try {
        // A separate try block, so a request that failed half way still sends its acknowledgement
        // and posts the line logged just above.
        closingSteps();
    } catch (...) {
        // The closing steps end quietly: the request is over either way.
    }
}

bool TEDOADOThread::SendToTill(int kindTag, int tag1, int tag2, uint16_t tillId, const QByteArray& data,
                               int priority) {
    // Till 0 means there is nobody to answer, which counts as success. Otherwise false covers two
    // cases: the main thread did not take the call, or the queue refused the message.
    if (tillId == 0) return true;
    bool sent = false;
    const tillstore::SRMStruct endpoint = request_.Data.Endpoint;
    if (!platform::runOnMain([&] {
            sent = tillstore::QueueTillMessage(kindTag, tag1, tag2, tillId, int(data.size()),
                                               reinterpret_cast<const uint8_t*>(data.constData()), &endpoint,
                                               priority, 1);
        }))
        return false;
    return sent;
}

void TEDOADOThread::ShowTillText(const QString& text) {
    tillText_ = text;
    // Recorded before the till check, so the trace also shows texts of requests that have no till
    // to display them.
    trace_.tillTexts << text;
    const tillstore::SRMStruct endpoint = request_.Data.Endpoint;
    if (endpoint.TillID == 0) return;
    platform::runOnMain([&] { dispatch::SendLocalPortLineDirect(endpoint.TillID, endpoint, text, 1, 1); });
}

void TEDOADOThread::log(const QString& line) { trace_.logLines << line; }

void TEDOADOThread::sendAcknowledgement() {
    if (!hasAcknowledgement_) return;
    // Cleared before the attempt, so a refused send is logged once and not tried again by a later
    // call.
    hasAcknowledgement_ = false;
    const QByteArray ack = request_.Data.Acknowledgement.left(8);
    if (!SendToTill(tillstore::LocalDataKind, 0, 0, request_.Data.Endpoint.TillID, ack, 2))
        log(QStringLiteral("Error Sending Msg Ack, Packet %1").arg(uint8_t(ack[7])));
}

void TEDOADOThread::closingSteps() {
    request_.OrderIDs.reset();
    // Must come before the log lines are copied, since a failed send adds a line of its own.
    sendAcknowledgement();
    const QStringList lines = trace_.logLines;
    const auto post = [lines] {
        for (const QString& l : lines) tillstore::PostActivityLine(l, platform::MainListed);
    };
    if (!lines.isEmpty()) platform::runOnMain(post);
    std::lock_guard<std::mutex> g(traceLock);
    // The sink runs with traceLock held. It must not call SetTraceSink, which would wait for the
    // same mutex for good.
    if (traceSink()) traceSink()(trace_);
}

void TEDOADOThread::Execute() {
    // Outside SQL mode the request does nothing, yet Run still goes on to the closing steps.
    if (!tillstore::SystemSettings().sqlMode()) return;
    const dispatch::EventDayOrderRequestData& d = request_.Data;
    switch (d.Kind) {
    case OpenEDO:
        openEDO();
        return;
    case PostEDOTable:
        postTable();
        return;
    case CloseEDO:
        closeEDO();
        return;
    case PrintTableSummary:
        printTableSummary();
        return;
    case PrintCustomerSummary: {
        bool printed = false;
        {
            // Held for the printing and the key's transaction only. The block ends before
            // ShowTillText, so no other print waits while this thread waits for the main one.
            std::lock_guard<std::mutex> g(SuitePrintLock());
            // A kept request's key goes with its receipts, or neither does.
            std::optional<framework::db::TDbTransaction> tx;
            framework::db::TQtDatabaseDirector* director =
                framework::db::ApplicationDatasource() ? framework::db::ApplicationDatasource()->Global() : nullptr;
            if (!d.KeptKey.isEmpty()) {
                // A kept request cannot record its key without a database, so it ends before
                // anything is printed.
                if (!director) return;
                tx.emplace(*director);
            }
            // A B of 500 is handed on as 0; other values pass unchanged.
            printed = objects::suites::PrintCustomerSummaryReceipt(d.B == 500 ? 0 : d.B, d.A, d.Endpoint.TillID, 0,
                                                                   summaryOption(), 0);
            if (tx) {
                // The key is stored whether or not there was anything to print. If storing fails,
                // the method leaves without reaching Commit.
                if (!StoreKeptSalePost(*director, d.KeptKey, platform::toDateTimeValue(platform::clock().now()))) {
                    log(QStringLiteral("Customer summary not printed: its kept request's key was not stored"));
                    return;
                }
                tx->Commit();
            }
        }
        if (printed)
            services::RequestTillUpdatesNow();
        else
            ShowTillText(QStringLiteral("No Customer Summary to print!"));
        return;
    }
    case PrintSuiteExceptions:
        if (objects::suites::PrintSuiteCustomerWithoutEDOReceipt(d.Endpoint.TillID))
            services::RequestTillUpdatesNow();
        else
            ShowTillText(QStringLiteral("No suite exceptions to print!"));
        return;
    case RecreateEDOs: {
        objects::suites::TmgrSuiteOrder send, lookup;
        send.LoadFromReferenceFlag = false;
        lookup.LoadFromReferenceFlag = false;
        loadRecreatedOrders(send);
        createOrdersAndTables(send, lookup);
        return;
    }
    default:
        return;
    }
}

void TEDOADOThread::printTableSummary() {
    const dispatch::EventDayOrderRequestData& d = request_.Data;
    // Each check shows its own text and ends the request: no table number, no till or location, no
    // active event, no order on the table.
    if (d.A == 0) {
        ShowTillText(QStringLiteral("EDO missing!"));
        return;
    }
    objects::venue::TTill till;
    loadByNumber(till, d.Endpoint.TillID);
    if (till.ID == 0 || till.Location.ID == 0) {
        ShowTillText(QStringLiteral("No Active Event!"));
        return;
    }
    objects::TEvent event;
    if (!event.LoadFirstActiveEventAtLocation(till.Location.ID)) {
        ShowTillText(QStringLiteral("No Suite Event Active"));
        return;
    }
    objects::suites::TmgrSuiteOrder orders;
    loadTableEDOs(orders, d.A, &event);
    if (orders.GetCount() == 0) {
        ShowTillText(QStringLiteral("No EDO active"));
        return;
    }
    bool printed = false;
    {
        std::lock_guard<std::mutex> g(SuitePrintLock());
        // The table is named by the number its first order carries, with the first two arguments
        // left at 0, unlike the customer summary, which passes B and A there.
        printed = objects::suites::PrintCustomerSummaryReceipt(0, 0, d.Endpoint.TillID, 0, summaryOption(),
                                                               orders.GetItem(0)->TableNumber);
    }
    if (printed)
        services::RequestTillUpdatesNow();
    else
        ShowTillText(QStringLiteral("No Customer Summary to print!"));
}

void SuiteRestoreCallback(const char* orderIds, int32_t) {
    EDORequest r;
    r.Data.Kind = RecreateEDOs;
    const QString text = orderIds ? QString::fromLatin1(orderIds) : QString();
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines) l = l.trimmed();
    // Splitting "12\n15\n" gives "12", "15" and an empty last entry, which is dropped. Null or
    // empty text gives one empty entry and so ends as an empty list. Blank lines further up stay
    // in.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    r.OrderIDs = lines;
    TEDOADOThread::RunAndWait(std::move(r));
}

} // namespace backoffice
