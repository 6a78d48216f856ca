#pragma once
// What the benchmarks measure against: a program folder holding the real
// record stores with a full PLU store, and a file layer that times every
// call it passes on.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <QString>
#include <QByteArray>
#include "platform/files.h"
#include "tests/support/tempfolder.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

namespace bench {

// Every number a PLU store holds: 1 to capacity - 1.
constexpr uint16_t PluCount = 19999;
// Modifier links each benchmark PLU carries in its variable part.
constexpr uint16_t PluElements = 2;

// A PLU as the setup dialogs leave one: description, category, three price
// levels, cost, barcode and two 4-byte elements behind the fixed part.
QByteArray PluRecord(uint16_t number, int32_t price = 250);
// The store holding PLUs 1 to n (PluRecord) and nothing else, in memory.
void FillPlus(tillstore::ListStruct& list, uint16_t n);

// Medians of paired rounds: each round times our own work and then its raw
// anchor (the same physical work done with plain POSIX or SQLite calls), so
// both see the same disk and the same load. Reported as ours_ms, anchor_ms
// and ratio (ours / anchor).
class Paired {
public:
    template <class F>
    static double seconds(F&& f) {
        const auto start = std::chrono::steady_clock::now();
        f();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    void ours(double s) { ours_.push_back(s); }
    void anchor(double s) { anchor_.push_back(s); }
    void report(benchmark::State& state, const char* anchorName = "anchor_ms") const;
    double oursMedian() const;
    double anchorMedian() const;

private:
    std::vector<double> ours_, anchor_;
};

// Raw anchors: plain POSIX calls doing the physical work of our writes.
namespace raw {
// Write to a temporary file, fsync, rename over the target, fsync the folder.
bool replaceFile(const QString& path, const QByteArray& data);
// The undo-journal protocol with plain calls: journal written whole,
// fsynced and renamed into place, folder fsynced; regions less than a page
// apart are joined into one span, as the record store joins them: one pread
// and one pwrite per span; fdatasync; journal removed; folder fsynced.
struct Region {
    qint64 at;
    QByteArray bytes;
};
bool patchFile(const QString& path, const std::vector<Region>& regions);
// One fdatasync of a file holding `bytes` freshly written bytes.
bool writeAndSync(const QString& path, const QByteArray& bytes);

// A plain SQLite connection with the local database's journal mode (WAL)
// and synchronous setting (NORMAL).
class Sqlite {
public:
    explicit Sqlite(const QString& path);
    ~Sqlite();
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;
    bool ok() const { return db_ != nullptr; }
    bool exec(const QString& sql);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// The PLU writer's work with the C API: the update of every mirrored
// column by position, and the insert when it changed no row; both prepared
// once.
class PluRows {
public:
    explicit PluRows(Sqlite& db);
    ~PluRows();
    PluRows(const PluRows&) = delete;
    PluRows& operator=(const PluRows&) = delete;
    bool save(const QByteArray& record);
    bool insert(const QByteArray& record);

private:
    bool run(sqlite3_stmt* s, const QByteArray& record, int keyAt);
    Sqlite& db_;
    sqlite3_stmt* update_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
};

// The schema of an existing database as its create statements, each
// table's with its indexes, in creation order.
std::vector<std::vector<QString>> schemaOf(const QString& path);
} // namespace raw

// A fresh program folder with the record stores made by start-up and the
// PLU store filled with PluCount PLUs (saved whole when `saved`).
class StoreFolder {
public:
    // One folder for the whole run, made on first use (the benchmarks that
    // change it leave it a full, saved PLU store).
    static StoreFolder& shared();
    explicit StoreFolder(bool saved = true);
    ~StoreFolder();
    tillstore::RecordStores& stores() { return *stores_; }
    tillstore::ListStruct& plus() { return stores_->store(tillstore::StoreKind::PLU); }
    // The PLU store holding PLUs 1 to n and nothing else, saved whole
    // (plus(PluCount) gives the full store back).
    tillstore::ListStruct& plus(uint16_t n);
    // The till store holding tills 1 to n and nothing else, saved whole.
    tillstore::ListStruct& tills(uint16_t n);
    QString path() const { return folder_.path(); }

private:
    testsupport::TempProgramFolder folder_;
    std::unique_ptr<tillstore::RecordStores> stores_;
};

// Passes every call to the real layer and keeps how many there were and how
// long they took, per kind of call.
class TimingFileLayer : public platform::FileLayer {
public:
    enum Op { Open, Read, Write, ReadAt, WriteAt, Seek, Size, Truncate, Sync, Close, Rename, Remove, Exists, SyncFolder, OpCount };
    struct Tally {
        int64_t calls = 0;
        double seconds = 0;
    };

    int open(const QString& path, int flags, platform::ShareMode share, int perm) override;
    qint64 read(int fd, void* buf, qint64 len) override;
    qint64 write(int fd, const void* buf, qint64 len) override;
    qint64 readAt(int fd, void* buf, qint64 len, qint64 offset) override;
    qint64 writeAt(int fd, const void* buf, qint64 len, qint64 offset) override;
    qint64 seek(int fd, qint64 offset, int whence) override;
    qint64 size(int fd) override;
    bool truncate(int fd, qint64 length) override;
    bool sync(int fd) override;
    int close(int fd) override;
    bool rename(const QString& from, const QString& to) override;
    bool remove(const QString& path) override;
    bool exists(const QString& path) override;
    bool syncFolder(const QString& folder) override;

    // Answers every sync at once without syncing: what a write would cost
    // if durability were free (never for real use).
    void setSkipSyncs(bool on) { skipSyncs_ = on; }
    void reset() { tally_ = {}; }
    const Tally& tally(Op op) const { return tally_[op]; }
    // Per iteration: calls and milliseconds of the syncs, the folder syncs
    // and everything else the layer did.
    void report(benchmark::State& state) const;

private:
    template <class F>
    auto timed(Op op, F&& f) {
        const auto start = std::chrono::steady_clock::now();
        auto result = f();
        tally_[op].calls++;
        tally_[op].seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        return result;
    }
    std::array<Tally, OpCount> tally_{};
    bool skipSyncs_ = false;
};

} // namespace bench
