/*
 * Builds short CR-delimited frames on the calling thread and writes them to serial ports from one
 * background thread. PageStaff and SendDeviceText make the frame and pass it to QueuePagerFrame,
 * which fetches the worker, creating it on first use, and adds a job to its queue. The worker's
 * loop takes a job, opens the port and paces the bytes through SendPagerText. One mutex guards the
 * queue and its two flags, another the pointer to the worker.
 */
#include "sales/pager.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <QElapsedTimer>
#include <QThread>

#include "platform/cp1252.h"
#include "platform/serialport.h"
#include "services/workers.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace sales {

namespace {

constexpr char CR = '\r';

struct PagerJob {
    int comNumber = 0;
    QByteArray frame;
};

// The one pager worker: frames in the order handed over, one port at a time.
class PagerWorker final : public QThread {
public:
    PagerWorker() { setObjectName(QStringLiteral("PagerWorker")); }

    // The stop flag is tested under the same lock that adds the job, so no frame can enter the
    // queue after stop().
    bool push(PagerJob job) {
        {
            std::lock_guard lk(mu_);
            if (stopping_) return false;
            jobs_.push_back(std::move(job));
        }
        cv_.notify_all();
        return true;
    }
    // Frames still queued are not sent after this, because run() tests the flag before it takes a
    // job; a frame already being written is finished.
    void stop() {
        {
            std::lock_guard lk(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
    }
    // An empty queue is not enough to be idle: the job being written has already left it, so busy_
    // is tested as well.
    bool waitIdle(int timeoutMs) {
        std::unique_lock lk(mu_);
        return idleCv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [this] { return jobs_.empty() && !busy_; });
    }
    bool stopping() {
        std::lock_guard lk(mu_);
        return stopping_;
    }

protected:
    void run() override {
        for (;;) {
            PagerJob job;
            {
                std::unique_lock lk(mu_);
                cv_.wait(lk, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                // Set in the same locked section as the pop, so waitIdle() cannot see an empty
                // queue while a frame is still to be written.
                busy_ = true;
            }
            // Runs without the lock: a page can take over a second, and push() must not wait for
            // it.
            output(job);
            {
                std::lock_guard lk(mu_);
                busy_ = false;
            }
            idleCv_.notify_all();
        }
    }

private:
    // Catches everything, since an exception leaving run() would end the process; a failing port
    // costs its own frame and the next job still runs.
    void output(const PagerJob& job) {
        try {
            platform::SerialPort port;
            port.close();
            port.setBaudRate(PagerBaudRate);
            port.setComNumber(job.comNumber);
            port.setHwFlowOptions(platform::hwfUseRTS | platform::hwfRequireCTS);
            if (!port.open()) {
                platform::postJournalOnly(QStringLiteral("Pager text not sent, COM%1 cannot be opened: %2")
                                              .arg(job.comNumber)
                                              .arg(port.errorText()));
                return;
            }
            SendPagerText(port, job.frame);
            port.drainOutput();
            port.close();
        } catch (...) {
            platform::postJournalOnly(
                QStringLiteral("Pager text not sent on COM%1: the port failed").arg(job.comNumber));
        }
    }

    // Guards jobs_, stopping_ and busy_. cv_ wakes the worker, idleCv_ the callers of waitIdle().
    std::mutex mu_;
    std::condition_variable cv_, idleCv_;
    std::deque<PagerJob> jobs_;
    bool stopping_ = false;
    bool busy_ = false;
};

std::mutex workerMu;
PagerWorker* worker = nullptr;   // lives until the process ends

PagerWorker* pagerWorker() {
    std::lock_guard lk(workerMu);
    if (!worker) {
        worker = new PagerWorker;
        // The callbacks capture this copy, so they need not read the global pointer, which is
        // guarded by workerMu.
        PagerWorker* w = worker;
        services::RegisterWorker(services::WorkerEntry{
            QStringLiteral("Pager output"), [w] { w->stop(); },
            [w](std::chrono::milliseconds limit) { return w->wait(QDeadlineTimer(limit.count())); }});
        w->start();
    }
    return worker;
}

} // namespace

// Address "12", message "Call", no clerk and location "Bar" give CR 12 CR Call in Bar CR. A clerk
// text from PagerClerkText keeps its padding, so "Ann" stands 14 spaces after "from".
QByteArray PageFrame(const QString& address, const QString& message, const std::optional<QString>& clerkText,
                     const std::optional<QString>& locationName) {
    QByteArray f;
    f += CR;
    f += platform::toCp1252(address);
    f += CR;
    f += platform::toCp1252(message);
    if (clerkText) f += " from " + platform::toCp1252(*clerkText);
    if (locationName) f += " in " + platform::toCp1252(*locationName);
    f += CR;
    return f;
}

// Only the address is converted to Windows-1252; the text goes out byte for byte.
QByteArray SerialTextFrame(const QString& address, const QByteArray& text) {
    QByteArray f;
    f += CR;
    f += platform::toCp1252(address);
    f += CR;
    f += text;
    f += CR;
    return f;
}

// The cut comes first because rightJustified pads but does not shorten: "Ann" gets 13 leading
// spaces, a 20-character name keeps its first 16.
QString PagerClerkText(const QString& name) { return name.left(PagerClerkWidth).rightJustified(PagerClerkWidth, ' '); }

void SendPagerText(platform::SerialPort& port, const QByteArray& text) {
    for (char c : text) {
        port.write(QByteArray(1, c));
        // Started after the write, so the time spent in write() does not shorten the pause. A
        // 9-byte frame takes at least 180 ms.
        QElapsedTimer paced;
        paced.start();
        do {
            port.processCommunications();
            QThread::msleep(1);
        } while (paced.elapsed() < PagerCharacterPauseMs);
    }
}

// Number 0 means no location or no clerk. One that is not found just leaves its part out, and the
// page is still queued.
void PageStaff(int comNumber, const QString& address, const QString& message, uint16_t location, uint16_t clerk) {
    std::optional<QString> locationName;
    if (location != 0)
        if (tillstore::RecordStores* stores = tillstore::RecordStores::instance())
            if (uint8_t* a = tillstore::FindRecordByNumber(location, stores->store(tillstore::StoreKind::Area))) {
                const tillstore::AreaStruct area(platform::ByteView(a, tillstore::AreaStruct::Size));
                if (area.number() != 0) locationName = area.name();
            }
    std::optional<QString> clerkText;
    if (clerk != 0) {
        if (tillstore::SqlModeActive()) {
            // No back-office clerk is at hand here: the clerk by number.
            clerkText = PagerClerkText(QStringLiteral("Clerk %1").arg(clerk));
        } else {
            // Held over both calls, so the clerk found by the first is still there for the second.
            std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
            if (tillstore::ClerkExists(clerk)) clerkText = PagerClerkText(tillstore::ClerkName(clerk));
        }
    }
    QueuePagerFrame(comNumber, PageFrame(address, message, clerkText, locationName));
}

void SendDeviceText(int comNumber, const QString& address, const QByteArray& text) {
    QueuePagerFrame(comNumber, SerialTextFrame(address, text));
}

// True means queued, not sent: a port that fails later shows only in the journal.
bool QueuePagerFrame(int comNumber, const QByteArray& frame) {
    PagerWorker* w = pagerWorker();
    if (w->push(PagerJob{comNumber, frame})) return true;
    platform::postJournalOnly(QStringLiteral("Pager text for COM%1 not sent: the program is closing").arg(comNumber));
    return false;
}

// Does not start the worker: if no frame was ever queued there is nothing to wait for. workerMu is
// released before the wait, so other threads can still queue frames.
bool WaitForPagerIdle(int timeoutMs) {
    PagerWorker* w;
    {
        std::lock_guard lk(workerMu);
        w = worker;
    }
    return !w || w->waitIdle(timeoutMs);
}

} // namespace sales
