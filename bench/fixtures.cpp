#include "bench/fixtures.h"

#include <stdexcept>
#include "platform/bytes.h"
#include "tillstore/prodrecords.h"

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
