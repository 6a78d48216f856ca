/*
 * Moves a copied sale through two sets of keys while one thread calls the library.
 * QueueSqlSaleSubmission puts the sale's key in the underway set, then the job in the worker's
 * queue; send takes the key out again and, on result 0, adds it to the accepted set and the text
 * file. The sets share one lock, the queue has its own, and a third guards the worker pointer. The
 * worker is created at the first hand-over and replaced once it has been stopped and has finished.
 */
#include "backoffice/salesubmission.h"

#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>
#include <vector>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include "backoffice/salebindings.h"
#include "backoffice/sqlsaleexport.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "services/workers.h"
#include "tillstore/sharedhelpers.h"

namespace backoffice {

namespace {

using SubmittedKey = std::tuple<uint16_t, uint16_t, uint32_t>;
// Packs the date into one decimal number, so 7 March 2024 becomes 20240307. The same number is the
// third field of a line in the file.
uint32_t dayKey(const tillstore::DateRecord& d) { return uint32_t(d.year) * 10000u + d.month * 100u + d.day; }
const QString SubmittedFile = QStringLiteral("SubmittedSales.txt");

// Accepted sales (kept in the program folder) and those under way.
struct SubmittedSales {
    // Guards both sets and the loaded flag; callers of the methods ending in Locked must already
    // hold it.
    std::mutex mu;
    bool loaded = false;
    std::set<SubmittedKey> keys, underway;

    void loadLocked() {
        if (loaded) return;
        // Set before the file is opened, so a missing file counts as an empty list and is not
        // tried again until ForgetSubmittedSales.
        loaded = true;
        QFile f(platform::programPath(SubmittedFile));
        if (!f.open(QIODevice::ReadOnly)) return;
        while (!f.atEnd()) {
            const QList<QByteArray> parts = f.readLine().trimmed().split(' ');
            // A line "3 1207 20240307" is till 3, sale 1207, that day. Lines without exactly three
            // fields, such as an empty one, are skipped.
            if (parts.size() == 3)
                keys.insert({uint16_t(parts[0].toUInt()), uint16_t(parts[1].toUInt()), parts[2].toUInt()});
        }
    }
    void markLocked(const SubmittedKey& key) {
        loadLocked();
        // The key enters memory before the file is touched, so the sale counts as accepted in this
        // run even when the file cannot be opened. A key already present adds no second line.
        if (!keys.insert(key).second) return;
        const QByteArray line = QByteArray::number(std::get<0>(key)) + ' ' + QByteArray::number(std::get<1>(key)) + ' ' +
                                QByteArray::number(std::get<2>(key)) + '\n';
        const int fd = platform::files().open(platform::programPath(SubmittedFile), O_WRONLY | O_CREAT | O_APPEND,
                                              platform::ShareMode::DenyWrite);
        if (fd < 0) return;
        platform::writeExact(fd, line.constData(), line.size());
        platform::files().close(fd);
    }
};
SubmittedSales& submitted() {
    static SubmittedSales s;
    return s;
}

// A sale record that owns its arrays and texts.
struct OwnedSale {
    KelvoSaleRecord record{};
    std::vector<KLSSaleItemRecord> items;
    std::vector<KLSTaxLineRecord> taxes;
    std::vector<KLSTenderRecord> tenders;
    std::deque<QByteArray> texts;  // a deque: the pointers into it stay

    // Copying the record first takes over its plain values but also the caller's pointers; each
    // text and array pointer is then replaced by one into this object's own storage.
    explicit OwnedSale(const KelvoSaleRecord& s) : record(s) {
        record.CreditCard = keep(s.CreditCard);
        // A null array is read as empty whatever its count says, and the count is set again below
        // from what was copied.
        for (int32_t i = 0; s.SaleItems && i < s.SaleItemCount; ++i) {
            items.push_back(s.SaleItems[i]);
            items.back().StringData = keep(s.SaleItems[i].StringData);
        }
        for (int32_t i = 0; s.TaxItems && i < s.TaxItemCount; ++i) taxes.push_back(s.TaxItems[i]);
        for (int32_t i = 0; s.Tenders && i < s.TenderCount; ++i) {
            tenders.push_back(s.Tenders[i]);
            tenders.back().CardNumber = keep(s.Tenders[i].CardNumber);
        }
        // Taken only after the last push_back, because a growing vector moves its elements and
        // would leave an earlier pointer dangling.
        record.SaleItems = items.data();
        record.SaleItemCount = int32_t(items.size());
        record.TaxItems = taxes.data();
        record.TaxItemCount = int32_t(taxes.size());
        record.Tenders = tenders.data();
        record.TenderCount = int32_t(tenders.size());
    }
    // A copy's record would still point into the first object's arrays, so copying is barred and
    // jobs carry the sale by unique_ptr.
    OwnedSale(const OwnedSale&) = delete;
    OwnedSale& operator=(const OwnedSale&) = delete;

private:
    const char* keep(const char* p) {
        // Null stays null, so the library can still tell a missing text from an empty one.
        if (!p) return nullptr;
        texts.emplace_back(p);
        return texts.back().constData();
    }
};

struct Submission {
    SaleLibraries* libraries = nullptr;
    std::unique_ptr<OwnedSale> sale;
    int32_t value = 0;
    uint16_t tillId = 0, saleNumber = 0;
    SubmittedKey key;
};

void refused(uint16_t tillId, uint16_t saleNumber, int32_t code) {
    tillstore::PostActivityLine(
        QStringLiteral("WebServiceDll SubmitSQLSaleError: Sale failed, Till %1, Sale %2, Code %3")
            .arg(tillId)
            .arg(saleNumber)
            .arg(code),
        platform::Ordinary);
}

class SubmissionWorker final : public QThread {
public:
    SubmissionWorker() { setObjectName(QStringLiteral("SaleSubmission")); }

    bool push(Submission job) {
        {
            std::lock_guard lk(mu_);
            // Tested under the queue's lock: once stopping_ is set nothing more enters, so the
            // final swap in run finds every job left over.
            if (stopping_) return false;
            jobs_.push_back(std::move(job));
        }
        cv_.notify_all();
        return true;
    }
    void stop() {
        {
            std::lock_guard lk(mu_);
            stopping_ = true;
        }
        cv_.notify_all();
    }
    bool stopping() {
        std::lock_guard lk(mu_);
        return stopping_;
    }
    bool waitIdle(int timeoutMs) {
        std::unique_lock lk(mu_);
        // An empty queue is not enough, since a job leaves it before it is sent; busy_ covers that
        // time.
        return idleCv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [this] { return jobs_.empty() && !busy_; });
    }

protected:
    void run() override {
        for (;;) {
            Submission job;
            {
                std::unique_lock lk(mu_);
                cv_.wait(lk, [this] { return stopping_ || !jobs_.empty(); });
                // Stopping wins over waiting jobs. A sale already in send is finished first, as
                // the flag is looked at only between jobs.
                if (stopping_) break;
                job = std::move(jobs_.front());
                jobs_.pop_front();
                busy_ = true;
            }
            // Called without the queue's lock, so further sales can be queued while the library is
            // working.
            send(job);
            {
                std::lock_guard lk(mu_);
                busy_ = false;
            }
            idleCv_.notify_all();
        }
        // Closing: what was not started stays unsent.
        std::deque<Submission> left;
        {
            std::lock_guard lk(mu_);
            left.swap(jobs_);
        }
        for (const Submission& job : left) {
            {
                std::lock_guard lk(submitted().mu);
                // Without this the sale would count as underway for the rest of the run and could
                // not be queued again.
                submitted().underway.erase(job.key);
            }
            tillstore::PostActivityLine(
                QStringLiteral(
                    "Sale not sent to the sales-submission library, the program is closing: Till %1, Sale %2")
                    .arg(job.tillId)
                    .arg(job.saleNumber),
                platform::JournalOnly);
        }
        idleCv_.notify_all();
    }

private:
    static void send(const Submission& job) {
        // Stands unless the call returns, so an exception takes the same path as a refusal.
        int32_t result = 4;
        try {
            result = job.libraries->SubmitSQLSale(job.sale->record, job.value);
        } catch (...) {
            // A library that throws has not taken the sale: it is reported below as refused, code 4.
        }
        std::lock_guard lk(submitted().mu);
        // Leaving one set and entering the other happen under one lock, so no query in between
        // finds the sale in neither.
        submitted().underway.erase(job.key);
        if (result == 0) submitted().markLocked(job.key);
        else refused(job.tillId, job.saleNumber, result);
    }

    std::mutex mu_;
    std::condition_variable cv_, idleCv_;
    std::deque<Submission> jobs_;
    bool stopping_ = false, busy_ = false;
};

std::mutex workerMu;
SubmissionWorker* worker = nullptr;  // a stopped one is replaced by the next program start's first sale
int workerId = 0;

SubmissionWorker* submissionWorker() {
    std::lock_guard lk(workerMu);
    // A worker that is stopping but still running is kept and returned; its push then refuses the
    // job. Only a finished thread may be deleted, and its registry entry goes first because the
    // entry's callbacks hold the pointer.
    if (worker && worker->stopping() && worker->isFinished()) {
        services::UnregisterWorker(workerId);  // when it was stopped outside the program's close
        delete worker;
        worker = nullptr;
    }
    if (!worker) {
        worker = new SubmissionWorker;
        SubmissionWorker* w = worker;
        workerId = services::RegisterWorker(services::WorkerEntry{
            QStringLiteral("Sale submission"), [w] { w->stop(); },
            [w](std::chrono::milliseconds limit) { return w->wait(QDeadlineTimer(limit.count())); }});
        w->start();
    }
    return worker;
}

} // namespace

bool SqlSaleSubmitted(uint16_t tillId, uint16_t saleNumber, const tillstore::DateRecord& date) {
    SubmittedSales& s = submitted();
    std::lock_guard lk(s.mu);
    s.loadLocked();
    return s.keys.count({tillId, saleNumber, dayKey(date)}) != 0;
}

void MarkSqlSaleSubmitted(uint16_t tillId, uint16_t saleNumber, const tillstore::DateRecord& date) {
    SubmittedSales& s = submitted();
    std::lock_guard lk(s.mu);
    s.markLocked({tillId, saleNumber, dayKey(date)});
}

void ForgetSubmittedSales() {
    SubmittedSales& s = submitted();
    std::lock_guard lk(s.mu);
    // Only memory is cleared: the next query reads the file again, and sales underway stay marked.
    s.loaded = false;
    s.keys.clear();
}

bool SqlSaleSubmittedOrUnderway(uint16_t tillId, uint16_t saleNumber, const tillstore::DateRecord& date) {
    SubmittedSales& s = submitted();
    std::lock_guard lk(s.mu);
    s.loadLocked();
    const SubmittedKey key{tillId, saleNumber, dayKey(date)};
    return s.keys.count(key) != 0 || s.underway.count(key) != 0;
}

void QueueSqlSaleSubmission(SaleLibraries& libraries, const KelvoSaleRecord& sale, int32_t value, uint16_t tillId,
                            uint16_t saleNumber, const tillstore::DateRecord& date) {
    if (!libraries.PrepareSubmitSQLSale()) {
        refused(tillId, saleNumber, 1);
        return;
    }
    Submission job;
    job.libraries = &libraries;
    job.sale = std::make_unique<OwnedSale>(sale);
    job.value = value;
    job.tillId = tillId;
    job.saleNumber = saleNumber;
    job.key = {tillId, saleNumber, dayKey(date)};
    {
        std::lock_guard lk(submitted().mu);
        // Inserting is both test and claim, so of two hand-overs of one sale only the first goes
        // on. Accepted sales are not looked up here; SqlSaleSubmittedOrUnderway answers for those.
        if (!submitted().underway.insert(job.key).second) return;
    }
    // Copied because job is moved into push, and the key is still needed when push refuses.
    const SubmittedKey key = job.key;
    if (submissionWorker()->push(std::move(job))) return;
    {
        std::lock_guard lk(submitted().mu);
        submitted().underway.erase(key);
    }
    tillstore::PostActivityLine(
        QStringLiteral("Sale not sent to the sales-submission library, the program is closing: Till %1, Sale %2")
            .arg(tillId)
            .arg(saleNumber),
        platform::JournalOnly);
}

bool WaitForSaleSubmissions(int timeoutMs) {
    SubmissionWorker* w;
    {
        std::lock_guard lk(workerMu);
        w = worker;
    }
    // With no worker yet, nothing was ever queued. The pointer's lock is released before the wait,
    // so it does not hold up hand-overs.
    return !w || w->waitIdle(timeoutMs);
}

bool StopSaleSubmissions(int timeoutMs) {
    SubmissionWorker* w;
    {
        std::lock_guard lk(workerMu);
        w = worker;
    }
    if (!w) return true;
    w->stop();
    // False means the thread is still in its current sale when the time is up; it stays told to
    // stop and ends later.
    return w->wait(QDeadlineTimer(timeoutMs));
}

bool SaleSubmissionsStopping() {
    std::lock_guard lk(workerMu);
    // Stays true after the stopped worker has ended, until the next hand-over replaces it.
    return worker && worker->stopping();
}

} // namespace backoffice
