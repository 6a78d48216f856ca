#include "setup/rpl/tilltextfile.h"

#include <atomic>
#include <ctime>
#include <mutex>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "tillstore/filehelpers.h"
#include "tillstore/programvalues.h"
#include "tillstore/prompttexts.h"

namespace setup::rpl {

namespace {
std::atomic<char> remembered{0};
// One reader of the file at a time in this program: two calls from two
// threads would otherwise find the file held by each other and remember "$".
std::mutex readMutex;
std::mutex heldMutex;
QByteArray heldSymbol;
int heldDepth = 0;

// The file as GetCurrencySymbol last read it (under readMutex). The handle
// stays open without a lock between calls, so a call costs no open: it
// takes the file's exclusive lock on the kept handle, as an exclusive open
// would, and reads entry 0 again only when the file may have changed since
// (another file under the name, another size or time stamp). A file written
// within a second of being read is read again at every call until it has
// been left alone for longer: a write that soon after another may leave the
// time stamp where it was.
struct ReadState {
    platform::FileLayer* layer = nullptr;
    QString path;
    int fd = -1;
    struct stat seen {};
    bool settled = false;
    QByteArray symbol;
};
ReadState readState;

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

bool olderThanASecond(const struct timespec& stamp, const struct timespec& now) {
    return stamp.tv_sec + 1 < now.tv_sec;
}

void dropKept(ReadState& r) {
    if (r.fd >= 0) {
        if (r.layer == &platform::files()) r.layer->close(r.fd);
        else ::close(r.fd);
    }
    r.fd = -1;
    r.settled = false;
    r.symbol.clear();
}

// Entry 0 read with the file's exclusive lock held; nothing when the file
// is missing, held by another opener or empty.
std::optional<QByteArray> readEntryZero(ReadState& r) {
    const QString path = platform::programPath(TillTextFileName());
    if (r.layer != &platform::files() || r.path != path) {
        dropKept(r);
        r.layer = &platform::files();
        r.path = path;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (r.fd < 0) {
            r.fd = platform::files().open(path, O_RDWR, platform::ShareMode::DenyNone);
            if (r.fd < 0) return std::nullopt;
        }
        if (::flock(r.fd, LOCK_EX | LOCK_NB) != 0) return std::nullopt;
        struct stat now {};
        if (::fstat(r.fd, &now) != 0 || now.st_nlink == 0) {
            // Removed or replaced by a rename: its name is opened afresh.
            ::flock(r.fd, LOCK_UN);
            dropKept(r);
            continue;
        }
        std::optional<QByteArray> symbol;
        if (r.settled && sameFile(now, r.seen)) {
            symbol = r.symbol;
        } else {
            struct timespec clock {};
            ::clock_gettime(CLOCK_REALTIME, &clock);
            char entry[TillTextEntrySize] = {};
            const qint64 got = platform::files().readAt(r.fd, entry, TillTextEntrySize, 0);
            r.settled = false;
            if (got > 0) {
                symbol = QByteArray(entry, int(qstrnlen(entry, size_t(got))));
                r.symbol = *symbol;
                r.seen = now;
                r.settled = olderThanASecond(now.st_mtim, clock);
            }
        }
        ::flock(r.fd, LOCK_UN);
        return symbol;
    }
    return std::nullopt;
}
} // namespace

QString TillTextFileName() { return tillstore::BaseName() + QStringLiteral(".int"); }

bool WriteTillTextEntry(int handle, int entry, const QByteArray& text) {
    if (handle < 0) return false;
    QByteArray bytes = text.left(TillTextEntrySize);
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0) bytes.truncate(zero);
    if (bytes.size() < TillTextEntrySize) bytes.append('\0');
    return platform::writeExactAt(handle, bytes.constData(), bytes.size(), qint64(entry) * TillTextEntrySize);
}

QByteArray ReadTillTextEntry(int handle, int entry) {
    if (handle < 0) return {};
    char bytes[TillTextEntrySize] = {};
    const qint64 got = platform::files().readAt(handle, bytes, TillTextEntrySize, qint64(entry) * TillTextEntrySize);
    if (got <= 0) return {};
    return QByteArray(bytes, int(qstrnlen(bytes, size_t(got))));
}

void FillTillTextDefaults(int first, int end, int handle) {
    if (handle < 0) return;
    for (int n = first; n < end; ++n)
        WriteTillTextEntry(handle, n, platform::toCp1252(tillstore::GetDefaultPromptText(n)));
}

void ExtendTillTextFile(int handle) {
    if (handle < 0) return;
    const qint64 size = platform::files().size(handle);
    if (size < 0) return;
    int count = int((size + TillTextEntrySize - 1) / TillTextEntrySize);
    if (count == 67) count = 66;
    FillTillTextDefaults(count, TillTextDefaultEntries, handle);
}

QByteArray GetCurrencySymbol() {
    {
        std::lock_guard<std::mutex> lock(heldMutex);
        if (heldDepth > 0) return heldSymbol;
    }
    if (const char c = remembered.load()) return QByteArray(1, c);
    std::lock_guard<std::mutex> reading(readMutex);
    if (const char c = remembered.load()) return QByteArray(1, c);
    const std::optional<QByteArray> symbol = readEntryZero(readState);
    if (!symbol) {
        dropKept(readState);
        remembered.store('$');
        return QByteArrayLiteral("$");
    }
    return *symbol;
}

ScopedCurrencySymbol::ScopedCurrencySymbol(const QByteArray& symbol) {
    std::lock_guard<std::mutex> lock(heldMutex);
    outer_ = heldSymbol;
    ++heldDepth;
    heldSymbol = symbol;
}

ScopedCurrencySymbol::~ScopedCurrencySymbol() {
    std::lock_guard<std::mutex> lock(heldMutex);
    --heldDepth;
    heldSymbol = outer_;
}

void ScopedCurrencySymbol::set(const QByteArray& symbol) {
    std::lock_guard<std::mutex> lock(heldMutex);
    heldSymbol = symbol;
}

void ForgetRememberedCurrencySymbol() {
    std::lock_guard<std::mutex> reading(readMutex);
    dropKept(readState);
    remembered.store(0);
}

} // namespace setup::rpl
