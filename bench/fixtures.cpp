/*
 * Fills the record stores with predictable PLUs and tills, does the comparison work with plain
 * POSIX and SQLite calls, and turns the timings into benchmark counters. A StoreFolder owns a
 * folder and the stores made in it, and refills a store by emptying it, putting records and
 * saving. The raw functions report failure through their result, while the fixtures and statement
 * preparation throw, so a broken setup stops a benchmark instead of being timed. PluRows borrows
 * its Sqlite connection and must be destroyed before it. TimingFileLayer adds up calls and seconds
 * until reset, and its report divides them by the iterations.
 */
#include "bench/fixtures.h"

#include <algorithm>
#include <cstdio>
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
    // Zero-filled, so price levels 4 to 50 and the other fields not set below read as 0.
    QByteArray r(int(ProdStruct::Size + PluElements * ProdStruct::ElementSize), '\0');
    platform::ByteView v(r);
    v.setU16(0, number);
    v.setTextZ(6, 20, QStringLiteral("PLU %1").arg(number));
    // Categories run from 1 to 250 and never reach 0: PLU 249 gets 250, PLU 250 gets 1.
    v.setU16(26, uint16_t(number % 250 + 1));
    // Must agree with the elements written at the end, since FillPlus relies on this count to size
    // the stored block.
    v.setU16(ProdStruct::CountOffset, PluElements);
    // Levels 1 to 3 sit at offsets 64, 68 and 72; a price of 250 gives 260, 270 and 280.
    for (int level = 1; level <= 3; ++level) v.setI32(64 + 4 * size_t(level - 1), price + 10 * level);
    v.setI32(264, price / 2);
    // Padding to six digits keeps the barcodes equally long and distinct: PLU 42 gets
    // 930000000042.
    v.setTextZ(268, 300, QStringLiteral("930000%1").arg(number, 6, 10, QLatin1Char('0')));
    // PLU 7 gets elements 70 and 71. The values stay unique across PLUs as long as there are at
    // most ten elements.
    for (uint16_t e = 0; e < PluElements; ++e) v.setU32(ProdStruct::Size + 4 * e, uint32_t(number) * 10 + e);
    return r;
}

void FillPlus(tillstore::ListStruct& list, uint16_t n) {
    // Emptied first, so that a smaller n leaves nothing behind from an earlier, larger fill.
    list.FreeRecords();
    for (uint32_t i = 1; i <= n; ++i) {
        const QByteArray r = PluRecord(uint16_t(i));
        // The fixed part makes the record (its count sizes the block), then
        // the elements go behind it.
        if (!list.PutRecord(i, r.constData()) ||
            !list.PutRecord(i, r.constData() + tillstore::ProdStruct::Size, tillstore::ProdStruct::Size,
                            uint32_t(r.size()) - uint32_t(tillstore::ProdStruct::Size)))
            throw std::runtime_error("PLU store refused a record");
    }
}

StoreFolder::StoreFolder(bool saved) {
    stores_ = tillstore::RecordStores::Create();
    FillPlus(plus(), PluCount);
    if (saved && !plus().SaveFile()) throw std::runtime_error("PLU store could not be saved");
}

tillstore::ListStruct& StoreFolder::plus(uint16_t n) {
    tillstore::ListStruct& list = plus();
    FillPlus(list, n);
    if (!list.SaveFile()) throw std::runtime_error("PLU store could not be saved");
    return list;
}

// The stores go before the folder they were made in. Member order gives the same result, and the
// explicit reset keeps it if the members are rearranged.
StoreFolder::~StoreFolder() { stores_.reset(); }

tillstore::ListStruct& StoreFolder::tills(uint16_t n) {
    tillstore::ListStruct& list = stores_->store(tillstore::StoreKind::Till);
    list.FreeRecords();
    tillstore::Record<tillstore::TillStruct> t;
    for (uint16_t id = 1; id <= n; ++id) {
        t.setTillId(id);
        t.setName(QStringLiteral("Till %1").arg(id));
        t.setDeviceTypeByte(1);
        // Tills are stored from index 0, so till 1 is record 0, whereas a PLU's index is its
        // number.
        if (!list.PutRecord(id - 1u, t.data())) throw std::runtime_error("till store refused a record");
    }
    if (!list.SaveFile()) throw std::runtime_error("till store could not be saved");
    return list;
}

namespace {
// Takes a copy, so sorting leaves the caller's samples in round order. An even count averages the
// middle two: 1, 2, 4, 10 gives 3.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}
QByteArray native(const QString& p) { return QFile::encodeName(p); }
// write may accept fewer bytes than asked, so the loop goes on from where it stopped. A result of
// 0 counts as failure, as it would otherwise loop forever.
bool writeAll(int fd, const char* p, qint64 n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, size_t(n));
        if (w <= 0) return false;
        p += w;
        n -= w;
    }
    return true;
}
// A rename or unlink changes the folder, not the file, so it needs an fsync of the folder itself
// to survive a power loss.
bool syncFolderOf(const QString& path) {
    const int fd = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}
} // namespace

double Paired::oursMedian() const { return median(ours_); }
double Paired::anchorMedian() const { return median(anchor_); }

void Paired::report(benchmark::State& state, const char* anchorName) const {
    const double ours = median(ours_), anchor = median(anchor_);
    state.counters["ours_ms"] = ours * 1000;
    state.counters[anchorName] = anchor * 1000;
    // This is the ratio of the medians, not the median of per-round ratios: 6 ms against 4 ms
    // gives 1.5. It is left out when the anchor has no samples or a zero median.
    if (anchor > 0) state.counters["ratio"] = ours / anchor;
}

namespace raw {

bool replaceFile(const QString& path, const QByteArray& data) {
    // Placed beside the target, so the rename stays within one file system and replaces the file
    // in one step.
    const QString tmp = path + QStringLiteral(".raw.tmp");
    const int fd = ::open(native(tmp).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    // The data must be on disk before the rename; otherwise a crash could leave the new name
    // pointing at incomplete content.
    bool ok = writeAll(fd, data.constData(), data.size()) && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even after a failed write.
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(native(tmp).constData(), native(path).constData()) == 0;
    return ok && syncFolderOf(path);
}

bool patchFile(const QString& path, const std::vector<Region>& regions) {
    constexpr qint64 PageSize = 4096;
    std::vector<const Region*> ordered;
    for (const Region& r : regions)
        if (!r.bytes.isEmpty()) ordered.push_back(&r);
    // With regions in offset order, each one needs comparing with the last span alone.
    std::sort(ordered.begin(), ordered.end(), [](const Region* a, const Region* b) { return a->at < b->at; });
    struct Span {
        qint64 at, end;
        std::vector<const Region*> parts;
    };
    std::vector<Span> spans;
    for (const Region* r : ordered) {
        const qint64 end = r->at + r->bytes.size();
        // With 100 bytes at 0, 3000 and 9000, the second is 2900 bytes past the first and joins
        // it; the third is 5900 bytes past that span and starts a new one. Overlapping regions
        // give a negative gap and join too.
        if (!spans.empty() && r->at - spans.back().end < PageSize) {
            // A region can lie wholly inside the span, so the end must not move back: 100 to 150
            // within 0 to 500 leaves 500.
            spans.back().end = std::max(spans.back().end, end);
            spans.back().parts.push_back(r);
        } else {
            spans.push_back({r->at, end, {r}});
        }
    }
    const int fd = ::open(native(path).constData(), O_RDWR);
    if (fd < 0) return false;
    // After these 20 zero bytes comes, for each span, its 8-byte offset and then the old content.
    QByteArray journal(20, '\0');
    std::vector<QByteArray> images;
    images.reserve(spans.size());
    for (const Span& s : spans) {
        QByteArray old(s.end - s.at, '\0');
        const ssize_t got = ::pread(fd, old.data(), size_t(old.size()), s.at);
        journal.append(reinterpret_cast<const char*>(&s.at), 8);
        // A span reaching past the end of the file reads short, and just the bytes that existed go
        // into the journal. The clamp matters because QByteArray takes a negative length as a
        // request to measure the string.
        journal.append(old.constData(), std::max<ssize_t>(got, 0));
        QByteArray image = old;
        // Equal lengths on both sides keep the image the size of the span. Bytes between regions
        // keep their old values and are written back unchanged.
        for (const Region* r : s.parts) image.replace(r->at - s.at, r->bytes.size(), r->bytes);
        images.push_back(image);
    }
    const QString jpath = path + QStringLiteral(".raw.undo");
    // The old content must be durable under its final name before the first pwrite touches the
    // file.
    bool ok = replaceFile(jpath, journal);
    for (size_t i = 0; i < spans.size(); ++i)
        ok = ok && ::pwrite(fd, images[i].constData(), size_t(images[i].size()), spans[i].at) == images[i].size();
    // The new data must reach the disk before the journal is unlinked, or a crash could lose both.
    // After a failed step the journal stays.
    ok = ok && ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::unlink(native(jpath).constData()) == 0;
    return ok && syncFolderOf(path);
}

bool writeAndSync(const QString& path, const QByteArray& bytes) {
    // There is no O_TRUNC, so repeated calls with equal sizes overwrite the same bytes instead of
    // growing the file anew.
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT, 0600);
    if (fd < 0) return false;
    bool ok = ::pwrite(fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size() && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

Sqlite::Sqlite(const QString& path) {
    if (sqlite3_open_v2(native(path).constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "unix") !=
        SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed. The
        // null afterwards makes ok() false and the destructor's close a no-op.
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    if (!exec(QStringLiteral("PRAGMA journal_mode=WAL")) || !exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

// sqlite3_close refuses while prepared statements remain, so they must be finalized first.
Sqlite::~Sqlite() { sqlite3_close(db_); }

bool Sqlite::exec(const QString& sql) {
    if (!db_) return false;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    fprintf(stderr, "raw SQLite: %s: %s\n", sqlite3_errmsg(db_), qPrintable(sql.left(80)));
    return false;
}

namespace {
// Columns in the PLU writer's order: ID, Description, CategoryID, Barcode,
// PLV1 to PLV50, Cost.
QString pluColumns(const char* separator, bool update) {
    // The list position sets the parameter number: ID to Barcode are 1 to 4, PLV1 to PLV50 are 5
    // to 54 and Cost is 55. run binds by these numbers, so both must change together.
    QStringList names{QStringLiteral("ID"), QStringLiteral("Description"), QStringLiteral("CategoryID"),
                      QStringLiteral("Barcode")};
    for (int level = 1; level <= 50; ++level) names << QStringLiteral("PLV%1").arg(level);
    names << QStringLiteral("Cost");
    // The update form names its parameters, for example "PLV1" = ?5; the insert form gives quoted
    // names alone.
    if (update)
        for (qsizetype i = 0; i < names.size(); ++i) names[i] = QStringLiteral("\"%1\" = ?%2").arg(names[i]).arg(i + 1);
    else
        for (QString& n : names) n = QLatin1Char('"') + n + QLatin1Char('"');
    return names.join(QLatin1String(separator));
}
sqlite3_stmt* prepare(sqlite3* db, const QString& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    return s;
}
} // namespace

PluRows::PluRows(Sqlite& db) : db_(db) {
    // The key has its own parameter after the 55 columns, although run binds the same number to ?1
    // and ?56.
    update_ = prepare(db.handle(), QStringLiteral("update tblPLU set ") + pluColumns(", ", true) +
                                       QStringLiteral(" where \"ID\" = ?56"));
    QStringList marks;
    for (int i = 1; i <= 55; ++i) marks << QStringLiteral("?%1").arg(i);
    insert_ = prepare(db.handle(), QStringLiteral("insert into tblPLU (") + pluColumns(", ", false) +
                                       QStringLiteral(") values (") + marks.join(QLatin1String(", ")) +
                                       QLatin1Char(')'));
}

PluRows::~PluRows() {
    sqlite3_finalize(update_);
    sqlite3_finalize(insert_);
}

// keyAt is the parameter of the where clause, or 0 for none, which works because SQLite numbers
// parameters from 1.
bool PluRows::run(sqlite3_stmt* s, const QByteArray& record, int keyAt) {
    // The texts decoded and cut as the writer does, bound as UTF-16 as the
    // Qt driver binds them.
    const platform::ByteView v(reinterpret_cast<uint8_t*>(const_cast<char*>(record.constData())), size_t(record.size()));
    const QString description = v.text(6, 20).left(40), barcode = v.text(268, 300).left(300);
    const int number = v.u16(0);
    sqlite3_bind_int(s, 1, number);
    // The length is in bytes, two per UTF-16 unit. SQLITE_STATIC makes SQLite keep the pointer
    // without copying, so both strings must live until the step is done; the next run binds fresh
    // ones before stepping.
    sqlite3_bind_text16(s, 2, description.utf16(), int(description.size() * 2), SQLITE_STATIC);
    sqlite3_bind_int(s, 3, v.u16(26));
    sqlite3_bind_text16(s, 4, barcode.utf16(), int(barcode.size() * 2), SQLITE_STATIC);
    // Level 1 goes from offset 64 to parameter 5, and level 50 from offset 260 to parameter 54,
    // just before the cost at 264.
    for (int level = 1; level <= 50; ++level) sqlite3_bind_int(s, 4 + level, v.i32(64 + 4 * size_t(level - 1)));
    sqlite3_bind_int(s, 55, v.i32(264));
    if (keyAt) sqlite3_bind_int(s, keyAt, number);
    const bool done = sqlite3_step(s) == SQLITE_DONE;
    // Without the reset the statement could not be bound again for the next record.
    sqlite3_reset(s);
    return done;
}

bool PluRows::save(const QByteArray& record) {
    if (!run(update_, record, 56)) return false;
    // SQLite counts matched rows even if their values stay the same, so 0 means the ID is absent.
    // The count must be read before another statement changes it.
    return sqlite3_changes(db_.handle()) > 0 || run(insert_, record, 0);
}

bool PluRows::insert(const QByteArray& record) { return run(insert_, record, 0); }

std::vector<std::vector<QString>> schemaOf(const QString& path) {
    // This opens for reading and writing: a missing file is created and yields an empty list, and
    // an existing database is switched to WAL.
    Sqlite db(path);
    std::vector<std::vector<QString>> out;
    if (!db.ok()) return out;
    sqlite3_stmt* s = prepare(db.handle(), QStringLiteral("select type, tbl_name, sql from sqlite_master "
                                                           "where sql is not null and name not like 'sqlite%' order by rowid"));
    // Runs parallel to out: the name at index i belongs to the statements at index i, so both grow
    // together.
    std::vector<QString> tables;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
        const QString table = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 1)));
        const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 2)));
        auto at = std::find(tables.begin(), tables.end(), table);
        if (at == tables.end()) {
            tables.push_back(table);
            out.push_back({});
            at = tables.end() - 1;
        }
        std::vector<QString>& statements = out[size_t(at - tables.begin())];
        // The table's own statement goes to the front, so that replaying a group in order creates
        // the table before its indexes.
        if (type == QLatin1String("table"))
            statements.insert(statements.begin(), sql);
        else
            statements.push_back(sql);
    }
    sqlite3_finalize(s);
    return out;
}

} // namespace raw

StoreFolder& StoreFolder::shared() {
    // Built on the first call and kept until the program ends; if construction throws, the next
    // call tries again.
    static StoreFolder folder;
    return folder;
}

int TimingFileLayer::open(const QString& path, int flags, platform::ShareMode share, int perm) {
    // The qualified call reaches the base class directly. An unqualified open would dispatch back
    // here and recurse without end; the other overrides follow the same pattern.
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
    // A skipped sync reports success and is still counted, with next to no time, so the number of
    // syncs stays comparable between modes.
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
    // The tallies cover everything since the last reset, so setup work counts too unless reset is
    // called before the measured loop.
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
    // The division happens here, so the counters need no averaging flag: 3 syncs taking 0.012 s
    // over 4 iterations give 0.75 syncs and 3 ms.
    state.counters["sync_ms"] = Counter(tally_[Sync].seconds * 1000 / n);
    state.counters["dirsyncs"] = Counter(double(tally_[SyncFolder].calls) / n);
    state.counters["dirsync_ms"] = Counter(tally_[SyncFolder].seconds * 1000 / n);
    state.counters["fileops"] = Counter(double(otherCalls) / n);
    state.counters["fileops_ms"] = Counter(otherSeconds * 1000 / n);
}

} // namespace bench
