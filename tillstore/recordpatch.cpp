#include "tillstore/recordpatch.h"

#include <algorithm>
#include <cstring>
#include <iterator>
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
    qsizetype total = qsizetype(sizeof Magic) + 8 + 4 + 2;
    for (const Region& r : regions) total += 12 + r.old.size();
    QByteArray j;
    j.reserve(total);
    j.append(Magic, sizeof Magic);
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
        ok = platform::writeExactAt(fd, r.old.constData(), r.old.size(), r.at) && ok;
    }
    ok = files().truncate(fd, oldSize) && ok;
    return files().sync(fd) && ok;
}

struct Extent {
    qint64 at;
    QByteArray bytes;
};

// The patches as the file is to hold them: overlapping or touching patches
// joined into one extent in file order, a later patch winning where two
// overlap.
std::vector<Extent> joined(const std::vector<FilePatch>& patches) {
    std::vector<std::pair<qint64, qint64>> spans;
    spans.reserve(patches.size());
    for (const FilePatch& p : patches)
        if (!p.bytes.isEmpty()) spans.push_back({p.at, p.at + p.bytes.size()});
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<qint64, qint64>> merged;
    for (auto [at, end] : spans) {
        if (!merged.empty() && at <= merged.back().second)
            merged.back().second = std::max(merged.back().second, end);
        else
            merged.push_back({at, end});
    }
    std::vector<Extent> out;
    out.reserve(merged.size());
    for (auto [at, end] : merged) out.push_back({at, QByteArray(end - at, Qt::Uninitialized)});
    for (const FilePatch& p : patches) {
        if (p.bytes.isEmpty()) continue;
        auto it = std::upper_bound(out.begin(), out.end(), p.at, [](qint64 at, const Extent& e) { return at < e.at; });
        Extent& e = *std::prev(it);
        std::memcpy(e.bytes.data() + (p.at - e.at), p.bytes.constData(), size_t(p.bytes.size()));
    }
    return out;
}

// The runs [from, to) where `now` differs from `old`; runs closer together
// than a few dozen bytes are written as one.
std::vector<std::pair<qint64, qint64>> changedRuns(const char* old, const char* now, qint64 n) {
    constexpr qint64 Block = 64;
    constexpr qint64 Gap = 64;
    std::vector<std::pair<qint64, qint64>> runs;
    qint64 i = 0;
    while (i < n) {
        while (i + Block <= n && std::memcmp(old + i, now + i, Block) == 0) i += Block;
        while (i < n && old[i] == now[i]) ++i;
        if (i >= n) break;
        const qint64 from = i;
        qint64 last = i;
        for (; i < n; ++i) {
            if (old[i] != now[i])
                last = i;
            else if (i - last >= Gap)
                break;
        }
        runs.push_back({from, last + 1});
    }
    return runs;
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

    // Only the bytes that change are journalled: each joined extent is
    // compared with what the file holds, and whatever lies beyond the file's
    // end is appended.
    std::vector<Region> regions;
    // The new bytes go in spans: a changed run and the next one of the same
    // extent are one span when less than a page of unchanged bytes lies
    // between them. Those bytes are the file's own, so writing them again
    // changes nothing however a crash cuts the write, and every page a gap
    // that short touches is a page of a run beside it, so the sync writes no
    // page more. A walk that changes every record costs one call per extent.
    constexpr qint64 PageSize = 4096;
    struct Span {
        qint64 at;
        const char* bytes;
        qint64 length;
    };
    std::vector<Span> spans;
    auto write = [&spans](qint64 at, const char* bytes, qint64 length, bool sameExtent) {
        if (sameExtent && !spans.empty() && at - (spans.back().at + spans.back().length) < PageSize)
            spans.back().length = at + length - spans.back().at;
        else
            spans.push_back({at, bytes, length});
    };
    const std::vector<Extent> extents = joined(patches);
    for (const Extent& e : extents) {
        bool first = true;
        const qint64 inside = std::clamp<qint64>(oldSize - e.at, 0, e.bytes.size());
        if (inside > 0) {
            QByteArray old(inside, Qt::Uninitialized);
            if (!platform::readExactAt(fd, old.data(), inside, e.at)) return false;
            for (auto [from, to] : changedRuns(old.constData(), e.bytes.constData(), inside)) {
                regions.push_back({e.at + from, old.mid(from, to - from)});
                write(e.at + from, e.bytes.constData() + from, to - from, !first);
                first = false;
            }
        }
        if (inside < e.bytes.size()) {
            regions.push_back({e.at + inside, {}});
            write(e.at + inside, e.bytes.constData() + inside, e.bytes.size() - inside, !first);
        }
    }
    if (regions.empty()) return true;  // the file holds every byte already

    const QString journal = UndoJournalPath(path);
    if (!platform::replaceFileAtomic(journal, encode(oldSize, regions))) return false;

    bool ok = true;
    for (size_t i = 0; i < spans.size() && ok; ++i)
        ok = platform::writeExactAt(fd, spans[i].bytes, spans[i].length, spans[i].at);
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
