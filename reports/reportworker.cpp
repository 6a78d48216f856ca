/*
 * Runs report bodies on detached threads and gives them what they need from the main thread. A
 * worker is registered with a stop and a wait function, and an optional slot name keeps two
 * reports of the same kind from running together. Record stores are read through onMain, which
 * hands back copies or a fallback, so the worker keeps no pointer into them. SendReportText
 * returns finished text to the main thread piece by piece.
 */
#include "reports/reportworker.h"

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "dispatch/localport.h"
#include "platform/bytes.h"
#include "platform/localtables.h"
#include "platform/mainthread.h"
#include "services/workers.h"
#include "tillstore/activetills.h"
#include "tillstore/clerkclock.h"
#include "tillstore/medianumbers.h"
#include "tillstore/receipttext.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tillrecords.h"

namespace reports {

namespace {

// Shared by the thread and the registered stop and wait functions, so it lasts until the last of
// them is gone.
struct WorkerState {
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> stop{false};
    int id = 0;
};

// Guards busySlots, which holds the names of the exclusive reports now running.
std::mutex slotsMu;
std::set<QString> busySlots;
std::atomic<int> running{0};

// Runs fn on the main thread and returns its result. The fallback comes back when the call could
// not be run or ended in a std::exception, so callers get a usable value either way.
template <typename T>
T onMain(std::function<T()> fn, T fallback) {
    T result = fallback;
    try {
        if (!platform::runOnMain([&] { result = fn(); })) return fallback;
    } catch (const std::exception&) {
        return fallback;
    }
    return result;
}

// A view on the array's bytes, not a copy; the array must outlive it.
tillstore::TillStruct tillView(const QByteArray& till) {
    return tillstore::TillStruct(
        platform::ByteView(reinterpret_cast<uint8_t*>(const_cast<char*>(till.constData())), till.size()));
}

} // namespace

// Returns false only when the exclusive slot is taken, and then no thread is started. An empty
// name sets no limit. Stopping just raises the flag, so the body has to check it to end early.
bool StartReportWorker(const QString& name, std::function<void(const std::atomic<bool>&)> body,
                       const QString& exclusive) {
    if (!exclusive.isEmpty()) {
        std::lock_guard lk(slotsMu);
        if (!busySlots.insert(exclusive).second) return false;
    }
    auto state = std::make_shared<WorkerState>();
    state->id = services::RegisterWorker(services::WorkerEntry{
        name,
        [state] { state->stop = true; },
        [state](std::chrono::milliseconds limit) {
            std::unique_lock lk(state->mu);
            // Tells whether the worker finished within the limit. The done flag covers a worker
            // that ended before the wait began.
            return state->cv.wait_for(lk, limit, [&] { return state->done; });
        },
    });
    // Counted before the thread starts, so RunningReportWorkers includes it as soon as this
    // function returns.
    ++running;
    std::thread([state, body = std::move(body), exclusive] {
        try {
            body(state->stop);
        } catch (...) {
            // A report that fails ends without output; the request is not
            // answered and nothing else depends on it.
        }
        // The connection belongs to this thread, so it has to be closed here, before done tells a
        // waiter that the worker is finished.
        if (platform::LocalDatabase* db = tillstore::ClerkDatabase()) db->closeThreadConnection();
        if (!exclusive.isEmpty()) {
            std::lock_guard lk(slotsMu);
            busySlots.erase(exclusive);
        }
        services::UnregisterWorker(state->id);
        {
            // Setting done under the lock keeps a waiter from missing the notification between its
            // check and its sleep.
            std::lock_guard lk(state->mu);
            state->done = true;
        }
        state->cv.notify_all();
        --running;
    }).detach();
    return true;
}

int RunningReportWorkers() { return running.load(); }

// Till 0, an unknown till and a store that is not there all give an empty result. Otherwise the
// whole record is copied, so the report works on the till as it was at this moment.
std::optional<QByteArray> TillRecordCopy(uint16_t tillId) {
    return onMain<std::optional<QByteArray>>(
        [tillId]() -> std::optional<QByteArray> {
            tillstore::RecordStores* stores = tillstore::RecordStores::instance();
            if (!stores || tillId == 0) return std::nullopt;
            const uint8_t* rec = tillstore::FindRecordByNumber(tillId, stores->tills());
            if (!rec) return std::nullopt;
            return QByteArray(reinterpret_cast<const char*>(rec), int(tillstore::TillStruct::Size));
        },
        std::nullopt);
}

QString MediaNameOnMain(int32_t media) {
    return onMain<QString>(
        [media] {
            QString name = QStringLiteral("Unknown");
            if (tillstore::RecordStores* stores = tillstore::RecordStores::instance())
                tillstore::MediaName(name, media, stores->store(tillstore::StoreKind::Media), false,
                                     stores->store(tillstore::StoreKind::Tax));
            return name;
        },
        QStringLiteral("Unknown"));
}

QString AreaNameOnMain(uint16_t area) {
    return onMain<QString>([area] { return tillstore::AreaName(area); }, QStringLiteral("Area %1").arg(area));
}

QString ReceiptHeaderOnMain(uint16_t area, uint16_t till) {
    return onMain<QString>([area, till] { return tillstore::ExpandReceiptHeader(area, till); }, QString());
}

// Returns the first port numbered 1 to 3 whose device kind is 1. 0 means none was found or the
// record is too short.
uint32_t LocalPrinterPort(const QByteArray& till) {
    if (till.size() < int(tillstore::TillStruct::Size)) return 0;
    const tillstore::TillStruct t = tillView(till);
    for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct p = t.port(k);
        const int32_t kind = p.port();
        if (kind >= 1 && kind <= 3 && p.deviceKind() == 1) return uint32_t(kind);
    }
    return 0;
}

// Finds a printer attached to another till. The outputs are written only when the result is true.
bool RedirectedPrinter(const QByteArray& till, uint16_t& targetTill, uint32_t& targetPort) {
    if (till.size() < int(tillstore::TillStruct::Size)) return false;
    const tillstore::TillStruct t = tillView(till);
    for (int k = 0; k < tillstore::TillStruct::PortCount; ++k) {
        const tillstore::TillPortStruct p = t.port(k);
        const uint32_t setting = uint32_t(p.deviceKind());
        // The setting packs three values: 0x02010005 has the marker 1 in bits 16 to 23, till 5 in
        // the low 16 bits and port 2 in the top 8.
        if (p.port() > 3 && ((setting >> 16) & 0xFF) == 1) {
            targetTill = uint16_t(setting & 0xFFFF);
            targetPort = setting >> 24;
            return true;
        }
    }
    return false;
}

std::optional<tillstore::SRMStruct> OnlineEndpoint(uint16_t tillId) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    tillstore::SRMStruct endpoint;
    if (!online || tillId == 0 || !online->FindTill(tillId, endpoint)) return std::nullopt;
    return endpoint;
}

// Each piece is handed over before the next is cut, which keeps the text in order. When the main
// thread does not take one, the rest is dropped, though earlier pieces are already on their way.
// Empty text sends nothing and returns true.
bool SendReportText(uint16_t till, const tillstore::SRMStruct& endpoint, uint32_t port, const QString& text) {
    for (qsizetype at = 0; at < text.size(); at += ReportChunkLength) {
        const QString chunk = text.mid(at, ReportChunkLength);
        const bool handed = platform::runOnMain([&] {
            dispatch::SendLocalPortText(nullptr, till, endpoint, chunk, uint8_t(port + 1), 1, 1);
        });
        if (!handed) return false;
    }
    return true;
}

} // namespace reports
