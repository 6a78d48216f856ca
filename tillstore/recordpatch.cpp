#include "tillstore/recordpatch.h"

#include <cstring>
#include <QFileInfo>
#include "platform/bytes.h"
#include "platform/files.h"

namespace tillstore {

namespace {
using platform::files;

// Journal: magic, old file length (64-bit), region count (32-bit), then per
// region its position (64-bit), length (32-bit) and the old bytes; last a
// CRC-16 of everything before it.
constexpr char Magic[8] = {'C', 'V', 'X', 'U', 'N', 'D', 'O', '1'};

struct Region {
    qint64 at;
    QByteArray old;
};

QByteArray encode(qint64 oldSize, const std::vector<Region>& regions) {
    QByteArray j(Magic, sizeof Magic);
    for (int i = 0; i < 8; ++i) j.append(char((quint64(oldSize) >> (8 * i)) & 0xFF));
    platform::appendU32(j, uint32_t(regions.size()));
    for (const Region& r : regions) {
        for (int i = 0; i < 8; ++i) j.append(char((quint64(r.at) >> (8 * i)) & 0xFF));
        platform::appendU32(j, uint32_t(r.old.size()));
        j.append(r.old);
    }
    platform::appendU16(j, qChecksum(QByteArrayView(j)));
    return j;
}

bool decode(QByteArray j, qint64& oldSize, std::vector<Region>& regions) {
    if (j.size() < 22 || std::memcmp(j.constData(), Magic, sizeof Magic) != 0) return false;
    platform::ByteView v(j);
    if (v.u16(size_t(j.size()) - 2) != qChecksum(QByteArrayView(j.constData(), j.size() - 2))) return false;
    oldSize = qint64(v.u64(8));
    const uint32_t count = v.u32(16);
    size_t at = 20;
    for (uint32_t i = 0; i < count; ++i) {
        if (at + 12 > size_t(j.size()) - 2) return false;
        Region r;
        r.at = qint64(v.u64(at));
        const uint32_t len = v.u32(at + 8);
        at += 12;
        if (at + len > size_t(j.size()) - 2) return false;
        r.old = j.mid(qsizetype(at), qsizetype(len));
        at += len;
        regions.push_back(std::move(r));
    }
    return true;
}

bool restore(int fd, qint64 oldSize, const std::vector<Region>& regions) {
    bool ok = true;
    for (const Region& r : regions) {
        if (r.old.isEmpty()) continue;
        ok = files().seek(fd, r.at) == r.at && platform::writeExact(fd, r.old.constData(), r.old.size()) && ok;
    }
    ok = files().truncate(fd, oldSize) && ok;
    return files().sync(fd) && ok;
}

bool removeJournal(const QString& journal) {
    if (!files().remove(journal)) return false;
    files().syncFolder(QFileInfo(journal).absolutePath());
    return true;
}
} // namespace

QString UndoJournalPath(const QString& recordFilePath) { return recordFilePath + QStringLiteral(".undo"); }

bool RollBackPendingPatch(const QString& path) {
    const QString journal = UndoJournalPath(path);
    if (!files().exists(journal)) return true;
    auto bytes = platform::readWholeFile(journal);
    if (!bytes) return false;
    qint64 oldSize = 0;
    std::vector<Region> regions;
    // A journal that does not read back whole was never completed: the
    // change it stood for never began.
    if (!decode(*bytes, oldSize, regions)) return removeJournal(journal);
    platform::FileHandle fh(files().open(path, O_RDWR, platform::ShareMode::DenyWrite));
    if (!fh.valid()) return false;
    if (!restore(fh.get(), oldSize, regions)) return false;
    fh.reset();
    return removeJournal(journal);
}

bool PatchRecordFile(const QString& path, const std::vector<FilePatch>& patches) {
    if (!RollBackPendingPatch(path)) return false;
    platform::FileHandle fh(files().open(path, O_RDWR, platform::ShareMode::DenyWrite));
    if (!fh.valid()) return false;
    const int fd = fh.get();
    const qint64 oldSize = files().size(fd);
    if (oldSize < 0) return false;

    std::vector<Region> regions;
    for (const FilePatch& p : patches) {
        Region r{p.at, {}};
        const qint64 inside = std::min<qint64>(p.bytes.size(), std::max<qint64>(0, oldSize - p.at));
        if (inside > 0) {
            r.old.resize(inside);
            if (files().seek(fd, p.at) != p.at || !platform::readExact(fd, r.old.data(), inside)) return false;
        }
        regions.push_back(std::move(r));
    }
    const QString journal = UndoJournalPath(path);
    if (!platform::replaceFileAtomic(journal, encode(oldSize, regions))) return false;

    bool ok = true;
    for (const FilePatch& p : patches) {
        if (p.at > oldSize && files().size(fd) < p.at) ok = ok && files().truncate(fd, p.at);
        ok = ok && files().seek(fd, p.at) == p.at && platform::writeExact(fd, p.bytes.constData(), p.bytes.size());
    }
    ok = ok && files().sync(fd);
    if (ok && removeJournal(journal)) return true;
    // Cut short: put the old bytes back. When even that fails the journal
    // stays, and the next read or write of the file rolls it back.
    if (restore(fd, oldSize, regions)) {
        fh.reset();
        removeJournal(journal);
    }
    return false;
}

} // namespace tillstore
