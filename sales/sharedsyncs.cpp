#include "sales/sharedsyncs.h"

#include <atomic>
#include <utility>
#include "platform/files.h"
#include "platform/mainthread.h"
#include "sales/saleintake.h"
#include "services/workers.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilltexts.h"

namespace sales {

namespace {
std::atomic<SharedSaleSyncs*> installed{nullptr};

} // namespace

void InstallSharedSaleSyncs(SharedSaleSyncs* syncs) { installed.store(syncs); }
SharedSaleSyncs* InstalledSharedSaleSyncs() { return installed.load(); }

SharedSaleSyncs::SharedSaleSyncs(std::function<bool(std::function<void()>)> toMain)
    : toMain_(toMain ? std::move(toMain) : [](std::function<void()> fn) { return platform::postToMain(std::move(fn)); }) {}

SharedSaleSyncs::~SharedSaleSyncs() {
    if (InstalledSharedSaleSyncs() == this) InstallSharedSaleSyncs(nullptr);
    Stop();
    if (workerId_ >= 0) services::UnregisterWorker(workerId_);
    std::lock_guard lock(mu_);
    Close(open_);
}

void SharedSaleSyncs::Close(Round& round) {
    for (const auto& [path, fd] : round.handles) platform::files().close(fd);
    round.handles.clear();
}

void SharedSaleSyncs::SetStepProbe(StepProbe probe) {
    std::lock_guard lock(mu_);
    probe_ = std::move(probe);
}

bool SharedSaleSyncs::Probe(Step step) {
    if (killed_->load()) return false;
    StepProbe probe;
    {
        std::lock_guard lock(mu_);
        probe = probe_;
    }
    if (!probe || probe(step)) return true;
    // Stopped as a killed run would be: nothing after this point is done.
    killed_->store(true);
    return false;
}

bool SharedSaleSyncs::Join(const QString& path) {
    if (!Probe(Step::Written)) return true;  // left unsynced, as a killed run leaves it
    std::unique_lock lock(mu_);
    if (stop_ && ended_ && !platform::shutdownBegun()) {
        // The program's workers were stopped and it runs again: a new worker.
        lock.unlock();
        if (worker_.joinable()) worker_.join();
        if (workerId_ >= 0) services::UnregisterWorker(workerId_);
        workerId_ = -1;
        lock.lock();
        stop_ = false;
        ended_ = false;
    }
    if (stop_) return false;
    if (!open_.handles.count(path)) {
        lock.unlock();
        const int fd = platform::files().open(path, O_RDONLY, platform::ShareMode::DenyNone);
        if (fd < 0) return false;
        lock.lock();
        if (stop_) {
            platform::files().close(fd);
            return false;
        }
        // Joined meanwhile by no one else: Join is called on one thread.
        open_.handles.emplace(path, fd);
    }
    joined_ = path;
    if (!worker_.joinable()) {
        worker_ = std::thread([this] { Worker(); });
        services::WorkerEntry entry;
        entry.name = QStringLiteral("Sale buffer sync");
        entry.requestStop = [this] {
            std::lock_guard l(mu_);
            stop_ = true;
            wake_.notify_all();
        };
        entry.join = [this](std::chrono::milliseconds limit) {
            {
                std::unique_lock l(mu_);
                if (!wake_.wait_for(l, limit, [this] { return ended_; })) return false;
            }
            if (worker_.joinable()) worker_.join();
            return true;
        };
        workerId_ = services::RegisterWorker(std::move(entry));
    }
    // The worker waits for the answer: Hold wakes it.
    return true;
}

bool SharedSaleSyncs::Hold(Answer answer) {
    std::lock_guard lock(mu_);
    if (killed_->load()) return true;
    if (stop_) return false;
    const QString path = std::exchange(joined_, QString());
    if (!path.isEmpty() && !open_.handles.count(path)) {
        // The round this block's write joined was taken before its answer
        // came: the answer's round syncs the buffer again.
        const int fd = platform::files().open(path, O_RDONLY, platform::ShareMode::DenyNone);
        if (fd < 0) {
            // No sync of it can be had: answered nothing, the till sends the
            // block again.
            platform::postJournalOnly(
                QStringLiteral("FW_Sale, temp sales buffer %1 not reopened for its sync, answer held back").arg(path));
            return true;
        }
        open_.handles.emplace(path, fd);
    }
    open_.answers.push_back(std::move(answer));
    wake_.notify_all();
    return true;
}

void SharedSaleSyncs::Stop() {
    {
        std::lock_guard lock(mu_);
        stop_ = true;
        wake_.notify_all();
    }
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
    std::lock_guard lock(mu_);
    if (!worker_.joinable()) ended_ = true;
}

uint64_t SharedSaleSyncs::RoundsSynced() const {
    std::lock_guard lock(mu_);
    return rounds_;
}

uint64_t SharedSaleSyncs::BufferSyncs() const {
    std::lock_guard lock(mu_);
    return syncs_;
}

void SharedSaleSyncs::Worker() {
    std::unique_lock lock(mu_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !open_.answers.empty(); });
        if (stop_) break;
        Round round;
        std::swap(round, open_);
        lock.unlock();
        bool go = Probe(Step::Taken);
        bool synced = true;
        uint64_t syncs = 0;
        QString failed;
        if (go)
            for (const auto& [path, fd] : round.handles) {
                ++syncs;
                if (!platform::files().sync(fd)) {
                    synced = false;
                    failed = path;
                }
            }
        Close(round);
        if (go && !synced) {
            platform::postJournalOnly(QStringLiteral("FW_Sale, temp sales buffer %1 not synced, %2 answers held back")
                                          .arg(failed)
                                          .arg(round.answers.size()));
        }
        go = go && synced && Probe(Step::Synced);
        if (go && !round.answers.empty()) {
            StepProbe probe;
            {
                std::lock_guard l(mu_);
                probe = probe_;
            }
            std::shared_ptr<std::atomic<bool>> killed = killed_;
            // The answers are queued on the main thread, where the links take
            // them; the till's next block comes only after its answer.
            toMain_([answers = std::move(round.answers), probe, killed] {
                if (killed->load()) return;
                for (const Answer& a : answers)
                    tillstore::QueueTillMessage(SaleReplyKind, 0, 0, a.tillId, int(a.bytes.size()),
                                                reinterpret_cast<const uint8_t*>(a.bytes.constData()), &a.endpoint,
                                                SaleReplyPriority, a.deviceType);
                if (probe && !probe(Step::Answered)) killed->store(true);
            });
        }
        lock.lock();
        if (go) {
            ++rounds_;
            syncs_ += syncs;
        }
    }
    ended_ = true;
    wake_.notify_all();
}

} // namespace sales
