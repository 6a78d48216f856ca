#include "bench/fixtures.h"

#include <algorithm>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <QFile>
#include <QFileInfo>
#include "platform/bytes.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tillrecords.h"

namespace bench {

QByteArray PluRecord(uint16_t number, int32_t price) {
    using tillstore::ProdStruct;
    QByteArray r(int(ProdStruct::Size + PluElements * ProdStruct::ElementSize), '\0');
    platform::ByteView v(r);
    v.setU16(0, number);
    v.setTextZ(6, 20, QStringLiteral("PLU %1").arg(number));
    v.setU16(26, uint16_t(number % 250 + 1));
    v.setU16(ProdStruct::CountOffset, PluElements);
    for (int level = 1; level <= 3; ++level) v.setI32(64 + 4 * size_t(level - 1), price + 10 * level);
    v.setI32(264, price / 2);
    v.setTextZ(268, 300, QStringLiteral("930000%1").arg(number, 6, 10, QLatin1Char('0')));
    for (uint16_t e = 0; e < PluElements; ++e) v.setU32(ProdStruct::Size + 4 * e, uint32_t(number) * 10 + e);
    return r;
}

StoreFolder::StoreFolder(bool saved) {
    stores_ = tillstore::RecordStores::Create();
    tillstore::ListStruct& list = plus();
    for (uint32_t n = 1; n <= PluCount; ++n) {
        const QByteArray r = PluRecord(uint16_t(n));
        // The fixed part makes the record (its count sizes the block), then
        // the elements go behind it.
        if (!list.PutRecord(n, r.constData()) ||
            !list.PutRecord(n, r.constData() + tillstore::ProdStruct::Size, tillstore::ProdStruct::Size,
                            uint32_t(r.size()) - uint32_t(tillstore::ProdStruct::Size)))
            throw std::runtime_error("PLU store refused a record");
    }
    if (saved && !list.SaveFile()) throw std::runtime_error("PLU store could not be saved");
}

StoreFolder::~StoreFolder() { stores_.reset(); }

tillstore::ListStruct& StoreFolder::tills(uint16_t n) {
    tillstore::ListStruct& list = stores_->store(tillstore::StoreKind::Till);
    list.FreeRecords();
    tillstore::Record<tillstore::TillStruct> t;
    for (uint16_t id = 1; id <= n; ++id) {
        t.setTillId(id);
        t.setName(QStringLiteral("Till %1").arg(id));
        t.setDeviceTypeByte(1);
        if (!list.PutRecord(id - 1u, t.data())) throw std::runtime_error("till store refused a record");
    }
    if (!list.SaveFile()) throw std::runtime_error("till store could not be saved");
    return list;
}

namespace {
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
QByteArray native(const QString& p) { return QFile::encodeName(p); }
bool writeAll(int fd, const char* p, qint64 n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w <= 0) return false;
        p += w;
        n -= w;
    }
    return true;
}
bool syncFolderOf(const QString& path) {
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

void Paired::report(benchmark::State& state, const char* anchorName) const {
    const double ours = median(ours_), anchor = median(anchor_);
    state.counters["ours_ms"] = ours * 1000;
    state.counters[anchorName] = anchor * 1000;
    if (anchor > 0) state.counters["ratio"] = ours / anchor;
}

namespace raw {

bool replaceFile(const QString& path, const QByteArray& data) {
    const QString tmp = path + QStringLiteral(".raw.tmp");
    const int fd = ::open(native(tmp).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    bool ok = writeAll(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(native(tmp).constData(), native(path).constData()) == 0;
    return ok && syncFolderOf(path);
}

bool patchFile(const QString& path, const std::vector<Region>& regions) {
    const int fd = ::open(native(path).constData(), O_RDWR);
    if (fd < 0) return false;
    QByteArray journal(20, '\0');
    for (const Region& r : regions) {
        QByteArray old(r.bytes.size(), '\0');
        const ssize_t got = ::pread(fd, old.data(), size_t(old.size()), r.at);
        journal.append(reinterpret_cast<const char*>(&r.at), 8);
        journal.append(old.constData(), std::max<ssize_t>(got, 0));
    }
    const QString jpath = path + QStringLiteral(".raw.undo");
    bool ok = replaceFile(jpath, journal);
    for (const Region& r : regions)
        ok = ok && ::pwrite(fd, r.bytes.constData(), size_t(r.bytes.size()), r.at) == r.bytes.size();
    ok = ok && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::unlink(native(jpath).constData()) == 0;
    return ok && syncFolderOf(path);
}

bool writeAndSync(const QString& path, const QByteArray& bytes) {
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    bool ok = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size() && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

} // namespace raw

StoreFolder& StoreFolder::shared() {
    static StoreFolder folder;
    return folder;
}

int TimingFileLayer::open(const QString& path, int flags, platform::ShareMode share, int perm) {
    return timed(Open, [&] { return FileLayer::open(path, flags, share, perm); });
}
qint64 TimingFileLayer::read(int fd, void* buf, qint64 len) {
    return timed(Read, [&] { return FileLayer::read(fd, buf, len); });
}
qint64 TimingFileLayer::write(int fd, const void* buf, qint64 len) {
    return timed(Write, [&] { return FileLayer::write(fd, buf, len); });
}
qint64 TimingFileLayer::readAt(int fd, void* buf, qint64 len, qint64 offset) {
    return timed(ReadAt, [&] { return FileLayer::readAt(fd, buf, len, offset); });
}
qint64 TimingFileLayer::writeAt(int fd, const void* buf, qint64 len, qint64 offset) {
    return timed(WriteAt, [&] { return FileLayer::writeAt(fd, buf, len, offset); });
}
qint64 TimingFileLayer::seek(int fd, qint64 offset, int whence) {
    return timed(Seek, [&] { return FileLayer::seek(fd, offset, whence); });
}
qint64 TimingFileLayer::size(int fd) {
    return timed(Size, [&] { return FileLayer::size(fd); });
}
bool TimingFileLayer::truncate(int fd, qint64 length) {
    return timed(Truncate, [&] { return FileLayer::truncate(fd, length); });
}
bool TimingFileLayer::sync(int fd) {
    return timed(Sync, [&] { return skipSyncs_ || FileLayer::sync(fd); });
}
int TimingFileLayer::close(int fd) {
    return timed(Close, [&] { return FileLayer::close(fd); });
}
bool TimingFileLayer::rename(const QString& from, const QString& to) {
    return timed(Rename, [&] { return FileLayer::rename(from, to); });
}
bool TimingFileLayer::remove(const QString& path) {
    return timed(Remove, [&] { return FileLayer::remove(path); });
}
bool TimingFileLayer::exists(const QString& path) {
    return timed(Exists, [&] { return FileLayer::exists(path); });
}
bool TimingFileLayer::syncFolder(const QString& folder) {
    return timed(SyncFolder, [&] { return skipSyncs_ || FileLayer::syncFolder(folder); });
}

void TimingFileLayer::report(benchmark::State& state) const {
    using benchmark::Counter;
    const double n = double(state.iterations());
    if (n <= 0) return;
    double otherSeconds = 0;
    int64_t otherCalls = 0;
    for (int op = 0; op < OpCount; ++op) {
        if (op == Sync || op == SyncFolder) continue;
        otherSeconds += tally_[op].seconds;
        otherCalls += tally_[op].calls;
    }
    state.counters["syncs"] = Counter(double(tally_[Sync].calls) / n);
    state.counters["sync_ms"] = Counter(tally_[Sync].seconds * 1000 / n);
    state.counters["dirsyncs"] = Counter(double(tally_[SyncFolder].calls) / n);
    state.counters["dirsync_ms"] = Counter(tally_[SyncFolder].seconds * 1000 / n);
    state.counters["fileops"] = Counter(double(otherCalls) / n);
    state.counters["fileops_ms"] = Counter(otherSeconds * 1000 / n);
}

} // namespace bench
