#pragma once
// The file-mode sale store: walks one complete buffered sale, writes its
// records to the day's daily sales file, its journal text to the day's audit
// journals, its account charges to "account.chg", its rows and stock
// movements to the local tables, and updates the account and member records.
//
// Exactly once: every posted sale leaves a posting row (till, sale number,
// daily file, digest of its buffered blocks) in one transaction with its
// rows, its stock movements, its clerk clock entries and the work it still
// owes outside the database: each file append (file, offset, bytes) and
// each account or member balance step (with the balance it expects to find
// before the step). The work is done after the commit; what a failure or the
// end of a run leaves undone is done by the first sale of the next run (or
// the next sale): an append already whole is kept, a torn one completed, one
// that never began made; a balance step is made only when the balance still
// stands where the step expects it. A sale that finds its posting row is
// answered from it and nothing of it is done again, so a sale offered again
// after a crash is neither appended, deducted nor charged twice.
//
// A locked "account.chg" does not hold the sale: its lines wait in the
// posting work, journalled, and are placed when the file can be opened.
//
// Done appends are synced and forgotten in batches, so a sale costs one
// commit and its writes; the posting rows hold every byte until then. The
// syncing is done by the store's sync worker, off the main thread, which
// then also moves the local database's log into the database (a passive
// checkpoint on its own connection), so neither stalls a till's answer; the
// rows of a batch are forgotten on the main thread by the first commit or
// the first turn of its event loop after its files are synced, whichever
// comes first. The rows hold the appended bytes, card numbers among them,
// which belong only in the daily sales file: the local database
// overwrites what it deletes, a batch that waits lingers for a short time
// at most, once no sale is on its way the worker empties the database's
// log, and the program's stop (the worker's join) syncs and forgets what is
// left, so a last sale's bytes outlive it in no file.
//
// Order of the work: the disk-space check, then in one transaction the
// posting row (its key is unique: a sale already posted is refused there),
// the walk (the clerk clock entries join it), the daily-file records and
// journal text assembled in memory, the files opened and the appends
// placed, the local rows and stock, the posting's clerk and its work; the
// commit; the appends; the walk's queued actions; the balance steps; the
// room posting and the summary line. A failure before the commit leaves
// nothing of the sale anywhere, and the sale stays in the buffer.
//
// While the tills' buffers share their syncs (sharedsyncs.h) and the caller
// can take its outcome later (SaleToPost::whenDone), a sale's commit is not
// synced where it is made: the store's sync worker syncs the local
// database's log for every commit made since its last sync ("log synced"),
// and only then does the main thread do the work of those sales, in commit
// order ("appends done"), and hand each back to its caller, which moves the
// buffer on. No append reaches its file, and no buffer lets go of its sale,
// before the rows recording them are on disk, so the rules above stand. A
// sale posted while earlier ones wait places its appends after theirs (their
// files stay open and locked until they are written), and one whose member
// or account an earlier waiting sale still changes waits until that sale's
// work is done, syncing the log itself. So does a sale of a caller that
// cannot wait (a flush), or one whose audit journal another writer waits for
// (tillstore::WaitForHeldJournals): it syncs the log where it is, does the
// waiting sales' work and its own, and gives the files back.
//
// Main thread, inside SaleLock(); the local database is the main window's
// (its connection on this thread).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>
#include <QByteArray>
#include "platform/bytes.h"
#include "platform/localtables.h"
#include "sales/keptfiles.h"
#include "sales/saleintake.h"
#include "sales/salewalk.h"

class QTimer;

namespace sales {

// Disk room a sale needs per buffered block before anything is written.
constexpr double DiskBytesPerBlock = 1275.0;
// The free space asked for at a sale serves the sales of the next
// FreeSpaceKeptMs while it exceeds FreeSpaceSureBytes: no sale needs a
// fraction of that, so only something else filling the disk that fast could
// change a check's outcome. Below it, and after a failed query, every sale
// asks.
constexpr int FreeSpaceKeptMs = 1000;
constexpr double FreeSpaceSureBytes = 256.0 * 1024 * 1024;
// Done appends synced and forgotten together.
constexpr size_t DoneAppendBatch = 32;
// How long a smaller batch waits for more before it is synced and forgotten
// anyway: a posting's bytes (card numbers among them) never outlive their
// sale in the local database for long when no further sale comes.
constexpr int DoneAppendLingerMs = 2000;

// The daily-file records of one walked sale: the header, the time stamp,
// the account, member and price-level records, the sale's records with the
// loyalty entries before the records they belong to, and the member points
// record. tillPriceLevel 0 or below is written as 1.
struct DailySaleRecordsInput {
    const ScanResult* walk = nullptr;
    uint16_t tillId = 0;
    uint16_t area = 0;
    bool tillKnown = false;
    int32_t tillPriceLevel = 0;
    platform::ByteView loyaltyEntries;
    QByteArray memberPointsRecord;  // 8 bytes, or empty when none is made
};
QByteArray BuildDailySaleRecords(const DailySaleRecordsInput& in);

// The member points record of a sale with a member: code 65534, value 1 or
// 65535 by the sign of the points, amount their size in hundredths.
QByteArray MakeMemberPointsRecord(double pointsBase, double redeemTotal);

// The room interface's posting queue, set by the room interface while it
// runs: the till record, the endpoint, the amount in cents and the member.
using RoomPostingQueue = std::function<void(platform::ByteView till, const QString& endpoint, int64_t amount,
                                            int32_t member)>;
void SetRoomPostingQueue(RoomPostingQueue queue);

class FileModeSaleStore : public SaleStores {
public:
    // The local database, looked up at each sale (null: rows cannot be
    // written and the sale is not stored). freeBytes answers the free space
    // of the program folder's file system, or a negative number when that
    // cannot be told (tests substitute it).
    explicit FileModeSaleStore(std::function<platform::LocalDatabase*()> database,
                               std::function<double()> freeBytes = {});
    // Stops and joins the sync worker (when the program has not already).
    ~FileModeSaleStore() override;
    bool StoreFileModeSale(const SaleToStore& sale) override;
    bool ExportSqlModeSale(const SaleToStore& sale) override;

    // The points a held sale passes, for tests that stop a run there: its
    // commit, the sync of the log, its work done (before its caller is told).
    enum class PostingStep { Committed, LogSynced, AppendsDone };
    // Answers false to stop the run at that point as a killed run would:
    // nothing after it is done. Called on the thread that reached it.
    using PostingProbe = std::function<bool(PostingStep)>;
    void SetPostingProbe(PostingProbe probe);
    // Sales committed and not yet handed back (tests).
    size_t HeldSales() const { return held_.size(); }

    // One piece of work a committed sale owes outside the database.
    struct Work {
        qint64 id = 0;
        int kind = 0;         // WorkKind (filemodestore.cpp)
        QString path;         // the file of an append
        qint64 offset = -1;   // where the append begins; -1 not placed yet
        QByteArray bytes;     // the append, or the balance step
        QByteArray header;    // written first when the append makes the file
    };

    // The handle an append is written through: a loan of the kept files or
    // a handle of its own, given back or closed when it goes.
    class AppendFile {
    public:
        AppendFile() = default;
        ~AppendFile() { release(true); }
        AppendFile(AppendFile&& o) noexcept;
        AppendFile& operator=(AppendFile&& o) noexcept;
        bool valid() const { return fd_ >= 0; }
        int get() const { return fd_; }
        qint64 size() const { return size_; }
        // ok false: a transfer failed; a kept handle is closed and forgotten.
        void release(bool ok);

    private:
        friend class FileModeSaleStore;
        QString path_;
        int fd_ = -1;
        qint64 size_ = -1;
        KeptFiles* kept_ = nullptr;
    };

private:
    // A committed sale whose work waits for the log's sync.
    struct HeldPosting {
        uint64_t seq = 0;  // its commit's number
        std::vector<Work> appends;
        std::vector<Work> deferred;  // balance steps and account lines that wait for their file
        std::vector<uint32_t> members;  // whose balances its steps change
        AfterCommit afterCommit;
        std::function<void()> summary;  // the sale's line, before its walk's actions
        std::function<void()> tail;     // after its balance steps
        std::function<void(bool)> done;
    };
    // A file with appends of held sales: its handle stays lent (and locked)
    // until the last of them is written; a later append is placed at `end`.
    struct HeldFile {
        AppendFile file;
        qint64 end = 0;
        int appends = 0;
        bool failed = false;
        bool journal = false;
    };
    bool StoreOnce(const SaleToStore& sale, bool& conflict);
    // Main thread: the work of the held sales committed up to seq, in order;
    // answers whether the last of them was done.
    bool ReleaseHeld(platform::LocalDatabase& db, uint64_t seq);
    bool RunHeld(platform::LocalDatabase& db, HeldPosting& p);
    // Syncs the log here and does every held sale's work; false when the
    // log cannot be synced (they stay held).
    bool FlushHeld(platform::LocalDatabase& db);
    // Asks the sync worker to sync the log for the commits up to seq.
    void WantLogSync(platform::LocalDatabase& db, uint64_t seq);
    void StartSyncWorker();
    bool Probe(PostingStep step);
    bool CompletePendingWork(platform::LocalDatabase& db);
    // The free bytes a sale's check compares with (see FreeSpaceKeptMs).
    double FreeBytes();
    // Opens path for an append (read-write, created, others kept from
    // writing) with its size; through `keep` when given, and always through
    // the kept sales files when they hold it.
    AppendFile OpenAppend(const QString& path, KeptFiles* keep = nullptr);
    bool DoWork(platform::LocalDatabase& db, Work& w);
    // Main thread: hands the done appends to the sync worker (started on
    // first use and registered with the program's workers), which syncs them
    // in batches and then deletes their work rows on its own connection;
    // answers the rows it synced but could not delete, forgotten by the next
    // commit.
    void HandDoneAppends(platform::LocalDatabase& db);
    std::vector<qint64> TakeSyncedAppends();
    // Main thread: deletes the rows the sync worker synced; with no sale on
    // its way, asks the worker to empty the log.
    void ForgetSynced(platform::LocalDatabase& db);
    bool deleteWorkRows(platform::LocalDatabase& db, const std::vector<qint64>& ids);
    // Main thread, once the worker has ended at the program's stop: syncs
    // the done appends not yet synced, forgets every done append's row and
    // empties the log.
    void ForgetAtStop();
    void SyncWorker();
    void StopSyncWorker();
    // The connection's commits synced and its longer log, set before a
    // sale's first statement; kept while sales follow each other and put
    // back once none came for a while (the rest of the program keeps its
    // cheaper setting). Throws when the setting cannot be made.
    // relaxed: the commits are left to the log's shared sync (NORMAL), as
    // while the buffers share their syncs.
    void HoldSyncedCommits(platform::LocalDatabase& db, bool relaxed);
    void ReleaseSyncedCommits(bool idleOnly);

    // The store's queries, kept from sale to sale so their statements are
    // compiled once (made again for another database).
    struct Queries {
        explicit Queries(platform::LocalDatabase& d) : db(&d), lookup(d), general(d), general2(d) {}
        platform::LocalDatabase* db;
        platform::LocalQuery lookup, general, general2;
    };
    Queries& queries(platform::LocalDatabase& db);

    std::function<platform::LocalDatabase*()> database_;
    std::function<double()> freeBytes_;
    double freeKnown_ = -1;
    uint32_t freeAskedAt_ = 0;  // platform::tickCount()
    std::unique_ptr<Queries> queries_;
    // Whose connection holds the sale setting: the database and the
    // connection generation it was made in (a connection opened since has
    // the usual one), the last sale's time and the timer that puts it back.
    platform::LocalDatabase* syncedDb_ = nullptr;
    quint64 syncedGeneration_ = 0;
    const void* syncedThread_ = nullptr;  // whose connection it is
    bool syncedAsked_ = false;    // relaxed asked for
    bool syncedRelaxed_ = false;  // and made (the connection keeps a log)
    std::chrono::steady_clock::time_point lastSyncedSale_;
    std::unique_ptr<QTimer> syncedRelease_;
    bool pendingChecked_ = false;
    std::vector<Work> pending_;                         // committed, not yet done
    std::vector<qint64> doneSteps_;                     // forgotten in the next commit
    std::vector<qint64> forgetAppends_;                 // synced, forgotten in the next commit
    std::vector<std::pair<qint64, QString>> doneAppends_;  // synced and forgotten in batches
    // The day's sales file (and the last day's, round midnight), lock held;
    // the audit journals, locked per sale.
    KeptFiles keptSalesFiles_{KeptFiles::Lock::Held, 2};
    KeptFiles keptJournals_{KeptFiles::Lock::PerLoan, 24};

    // The held sales in commit order, their files, and the commits: made,
    // and known to be on disk.
    std::deque<HeldPosting> held_;
    std::map<QString, HeldFile> heldFiles_;
    std::multiset<uint32_t> heldMembers_;
    uint64_t commits_ = 0;
    uint64_t durable_ = 0;
    platform::LocalDatabase* heldDb_ = nullptr;
    // Set once a probe stopped the run; shared with calls on their way to
    // the main thread, which also find the store gone through it.
    std::shared_ptr<FileModeSaleStore*> alive_ = std::make_shared<FileModeSaleStore*>(this);
    bool stopped_ = false;
    PostingProbe probe_;

    // The sync worker's hand-over, under syncMutex_.
    std::mutex syncMutex_;
    std::condition_variable syncWake_;
    std::vector<std::pair<qint64, QString>> toSync_;  // handed, not yet synced
    std::chrono::steady_clock::time_point toSyncSince_;
    uint64_t logWanted_ = 0;  // the log synced for the commits up to this
    uint64_t logSynced_ = 0;
    std::vector<qint64> synced_;                       // synced rows, not yet forgotten
    bool emptyLogWanted_ = false;                      // the log emptied when due
    std::chrono::steady_clock::time_point emptyLogAt_;
    platform::LocalDatabase* syncDb_ = nullptr;
    bool syncStop_ = false;
    bool syncEnded_ = false;
    std::thread syncThread_;
    int syncWorkerId_ = -1;
};

} // namespace sales
