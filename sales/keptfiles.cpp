#include "sales/keptfiles.h"

#include <algorithm>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/files.h"

namespace sales {

namespace {
// A handle of the layer in force is closed through it; one of a layer no
// longer in force (which may be gone: a test's) directly, as every layer's
// handles are the system's own.
void closeHandle(platform::FileLayer* layer, int fd) {
    if (layer == &platform::files()) layer->close(fd);
    else ::close(fd);
}

} // namespace

size_t DefaultKeptHandles() {
    rlimit rl{};
    if (::getrlimit(RLIMIT_NOFILE, &rl) != 0 || rl.rlim_cur == RLIM_INFINITY) return 256;
    return std::clamp<size_t>(size_t(rl.rlim_cur / 4), 16, 1024);
}

KeptFiles::KeptFiles(Lock lock, size_t limit) : lock_(lock), limit_(limit ? limit : DefaultKeptHandles()) {}

KeptFiles::~KeptFiles() { dropAll(); }

int KeptFiles::take(const QString& path, const std::function<int()>& open, qint64* size) {
    std::lock_guard lk(mu_);
    if (layer_ != &platform::files()) {
        // Handles of another layer are not this one's to use.
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (!it->lent) closeHandle(layer_, it->fd);
        kept_.clear();
        layer_ = &platform::files();
    }
    auto it = kept_.find(path);
    if (it != kept_.end()) {
        if (it->lent) return -1;
        // The loan's lock before its size: a writer that appends between
        // loans does so under its own lock (and at the file's end), so the
        // size read under this lock is where the caller's append goes; read
        // before it, it could miss an append made in between.
        const bool locked = lock_ != Lock::PerLoan || ::flock(it->fd, LOCK_EX | LOCK_NB) == 0;
        // A file removed or replaced (renamed over) meanwhile has no name
        // left: its name is opened afresh.
        struct stat held {};
        if (::fstat(it->fd, &held) == 0 && held.st_nlink > 0) {
            if (!locked) return -1;
            it->lent = true;
            it->used = ++clock_;
            if (size) *size = held.st_size;
            return it->fd;
        }
        closeLocked(path);
    }
    const int fd = open();
    if (fd < 0) return -1;
    if (size) {
        *size = platform::files().size(fd);
        if (*size < 0) {
            platform::files().close(fd);
            return -1;
        }
    }
    kept_.insert(path, Kept{fd, true, ++clock_});
    trimLocked();
    return fd;
}

void KeptFiles::give(const QString& path, bool ok) {
    std::lock_guard lk(mu_);
    auto it = kept_.find(path);
    if (it == kept_.end()) return;
    it->lent = false;
    if (!ok || layer_ != &platform::files()) {
        closeLocked(path);
        return;
    }
    if (lock_ == Lock::PerLoan) ::flock(it->fd, LOCK_UN);
}

bool KeptFiles::holds(const QString& path) {
    std::lock_guard lk(mu_);
    return layer_ == &platform::files() && kept_.contains(path);
}

void KeptFiles::drop(const QString& path) {
    std::lock_guard lk(mu_);
    closeLocked(path);
}

void KeptFiles::dropAll() {
    std::lock_guard lk(mu_);
    for (auto it = kept_.begin(); it != kept_.end(); ++it) closeHandle(layer_, it->fd);
    kept_.clear();
}

void KeptFiles::closeLocked(const QString& path) {
    auto it = kept_.find(path);
    if (it == kept_.end()) return;
    closeHandle(layer_, it->fd);
    kept_.erase(it);
}

void KeptFiles::trimLocked() {
    while (size_t(kept_.size()) > limit_) {
        auto oldest = kept_.end();
        for (auto it = kept_.begin(); it != kept_.end(); ++it)
            if (!it->lent && (oldest == kept_.end() || it->used < oldest->used)) oldest = it;
        if (oldest == kept_.end()) return;
        closeHandle(layer_, oldest->fd);
        kept_.erase(oldest);
    }
}

} // namespace sales
