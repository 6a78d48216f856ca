#include "sales/sharedsyncs.h"

#include <algorithm>
#include <atomic>
#include <utility>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/files.h"
#include "platform/mainthread.h"
#include "sales/keptfiles.h"
#include "sales/saleintake.h"
#include "services/workers.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilltexts.h"

namespace sales {

namespace {
std::atomic<SharedSaleSyncs*> installed{nullptr};

// Whether two handles are open on the same file.
bool sameFile(int a, int b) {
    struct stat x {}, y {};
    return ::fstat(a, &x) == 0 && ::fstat(b, &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void closeWith(platform::FileLayer* layer, int fd) {
    if (layer == &platform::files()) layer->close(fd);
    else ::close(fd);
}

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
    CloseAll();
}

void SharedSaleSyncs::CloseAll() {
    open_.handles.clear();
    for (const auto& [path, kept] : kept_) closeWith(layer_, kept.fd);
    kept_.clear();
    for (const auto& [fd, layer] : retired_) closeWith(layer, fd);
    retired_.clear();
}

void SharedSaleSyncs::Retire(int fd) { retired_.emplace_back(fd, layer_); }

void SharedSaleSyncs::CloseRetired() {
    const auto held = [this](int fd) {
        const auto in = [fd](const Round& r) {
            return std::any_of(r.handles.begin(), r.handles.end(), [fd](const auto& h) { return h.second == fd; });
        };
        return in(open_) || (syncing_ && in(*syncing_));
    };
    std::erase_if(retired_, [&](const std::pair<int, platform::FileLayer*>& r) {
        if (held(r.first)) return false;
        closeWith(r.second, r.first);
        return true;
    });
}

int SharedSaleSyncs::SyncHandle(std::unique_lock<std::mutex>& lock, const QString& path, int written) {
    if (layer_ != &platform::files()) {
        // Handles of another layer are not this one's to use.
        for (const auto& [p, kept] : kept_) Retire(kept.fd);
        kept_.clear();
        layer_ = &platform::files();
    }
    CloseRetired();
    if (const auto it = kept_.find(path); it != kept_.end()) {
        // Without the writer's handle (the answer of a block joined in the
        // same call) the kept one was checked at that join.
        if (written < 0 || sameFile(it->second.fd, written)) {
            it->second.used = ++clock_;
            return it->second.fd;
        }
        Retire(it->second.fd);
        kept_.erase(it);
    }
    lock.unlock();
    const int fd = platform::files().open(path, O_RDONLY, platform::ShareMode::DenyNone);
    lock.lock();
    if (fd < 0) return -1;
    // Kept meanwhile by no one else: Join and Hold are called on one thread.
    kept_[path] = Kept{fd, ++clock_};
    const size_t limit = DefaultKeptHandles();
    while (kept_.size() > limit) {
        auto oldest = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (it->second.fd != fd && !open_.handles.count(it->first) &&
                (oldest == kept_.end() || it->second.used < oldest->second.used))
                oldest = it;
        if (oldest == kept_.end()) break;
        Retire(oldest->second.fd);
        kept_.erase(oldest);
    }
    return fd;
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

bool SharedSaleSyncs::Join(const QString& path, int written) {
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
        const int fd = SyncHandle(lock, path, written);
        if (fd < 0 || stop_) return false;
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
    std::unique_lock lock(mu_);
    if (killed_->load()) return true;
    if (stop_) return false;
    const QString path = std::exchange(joined_, QString());
    if (!path.isEmpty() && !open_.handles.count(path)) {
        // The round this block's write joined was taken before its answer
        // came: the answer's round syncs the buffer again.
        const int fd = SyncHandle(lock, path, -1);
        if (stop_) return false;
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
        syncing_ = &round;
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
        syncing_ = nullptr;
        CloseRetired();
        if (go) {
            ++rounds_;
            syncs_ += syncs;
        }
    }
    ended_ = true;
    wake_.notify_all();
}

} // namespace sales
