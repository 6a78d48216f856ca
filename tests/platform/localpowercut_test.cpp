// What a power cut leaves of the local database: a commit is durable once
// the log holds it on disk, whether its own commit synced the log, a sync of
// the log made afterwards by another connection on another thread
// (SyncLocalLog), or a checkpoint that moved pages; a commit after the last
// of those is gone, as is one whose checkpoint a reader held back (it moved
// nothing, so it synced nothing), and the file is whole either way.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <QFileInfo>
#include "platform/locallog.h"
#include "platform/localtables.h"
#include "tests/support/sqlitepowercut.h"
#include "tests/support/tempfolder.h"

using namespace platform;

namespace {

// A worker thread with a connection of its own to the database, opened when
// it starts and kept until it goes; sync() has it sync the log.
class LogSyncThread {
public:
    explicit LogSyncThread(LocalDatabase& db) : db_(db), thread_([this] { run(); }) {
        std::unique_lock lock(mu_);
        wake_.wait(lock, [this] { return opened_; });
    }
    ~LogSyncThread() {
        {
            std::lock_guard lock(mu_);
            stop_ = true;
            wake_.notify_all();
        }
        thread_.join();
    }
    LogSyncThread(const LogSyncThread&) = delete;
    LogSyncThread& operator=(const LogSyncThread&) = delete;
    bool sync() {
        std::unique_lock lock(mu_);
        asked_ = true;
        wake_.notify_all();
        wake_.wait(lock, [this] { return !asked_; });
        return synced_;
    }

private:
    void run() {
        db_.connection();
        std::unique_lock lock(mu_);
        opened_ = true;
        wake_.notify_all();
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || asked_; });
            if (stop_) break;
            lock.unlock();
            const bool synced = SyncLocalLog(db_);
            lock.lock();
            synced_ = synced;
            asked_ = false;
            wake_.notify_all();
        }
        lock.unlock();
        db_.closeThreadConnection();
    }
    LocalDatabase& db_;
    std::mutex mu_;
    std::condition_variable wake_;
    bool opened_ = false, asked_ = false, synced_ = false, stop_ = false;
    std::thread thread_;
};

QList<int> committedIds(LocalDatabase& db) {
    LocalQuery q(db);
    q.add("select ID from tblT order by ID");
    q.Open();
    QList<int> out;
    for (; !q.eof(); q.Next()) out << q.field("ID").toInt();
    return out;
}

} // namespace

TEST(LocalPowerCut, ACommitSurvivesOnlyOnceTheLogIsOnDisk) {
    enum class Then {
        Nothing,
        LogSynced,
        LogRestartedThenSynced,
        ReopenedThenSynced,
        Checkpoint,
        CheckpointBehindAReader
    };
    struct Case {
        const char* what;
        const char* setting;
        Then then;
        QList<int> left;
    };
    const Case cases[] = {
        {"a commit that syncs", "FULL", Then::Nothing, {1, 2}},
        {"a commit that does not sync", "NORMAL", Then::Nothing, {1}},
        {"a commit whose log another connection synced", "NORMAL", Then::LogSynced, {1, 2}},
        // The syncing connection opened the log before it was emptied and
        // begun again from its start: its handle is still the log's.
        {"a commit in a restarted log, synced by a connection opened before", "NORMAL", Then::LogRestartedThenSynced,
         {1, 2}},
        // The committing connection closed (the log stays: another is open)
        // and opened again before its commit.
        {"a commit of a connection opened again, synced by one opened before", "NORMAL", Then::ReopenedThenSynced,
         {1, 2}},
        {"a commit checkpointed", "NORMAL", Then::Checkpoint, {1, 2}},
        // Nothing could be moved into the database, so nothing was synced.
        {"a commit whose checkpoint a reader held back", "NORMAL", Then::CheckpointBehindAReader, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        testsupport::SqlitePowerCut power;
        const QString dir = folder.path() + "Corvix32DB/";
        {
            LocalDatabase db("CorvixDB", dir);
            db.exec("PRAGMA synchronous=FULL");
            db.exec("create table tblT (ID integer primary key, Name text)");
            db.exec("insert into tblT (ID, Name) values (1, 'first')");
            db.exec(QStringLiteral("PRAGMA synchronous=%1").arg(QLatin1String(c.setting)));
            std::unique_ptr<LogSyncThread> kept;
            if (c.then == Then::LogRestartedThenSynced) {
                kept = std::make_unique<LogSyncThread>(db);
                db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
                ASSERT_EQ(QFileInfo(db.filePath() + "-wal").size(), 0) << "the log is begun again";
            }
            if (c.then == Then::ReopenedThenSynced) {
                kept = std::make_unique<LogSyncThread>(db);
                db.closeThreadConnection();
                db.exec("PRAGMA synchronous=NORMAL");
                ASSERT_TRUE(QFileInfo::exists(db.filePath() + "-wal")) << "the log is kept for the open connection";
            }
            // A reader that began after a checkpoint, before the commit.
            sqlite3* reader = nullptr;
            if (c.then == Then::CheckpointBehindAReader) {
                db.exec("PRAGMA wal_checkpoint(PASSIVE)");
                ASSERT_EQ(sqlite3_open_v2(db.filePath().toUtf8().constData(), &reader, SQLITE_OPEN_READWRITE, nullptr),
                          SQLITE_OK);
                ASSERT_EQ(sqlite3_exec(reader, "begin; select count(*) from tblT", nullptr, nullptr, nullptr), SQLITE_OK);
            }
            db.exec("insert into tblT (ID, Name) values (2, 'second')");
            if (c.then == Then::LogSynced) {
                LogSyncThread other(db);
                EXPECT_TRUE(other.sync());
            }
            if (kept) {
                EXPECT_TRUE(kept->sync());
            }
            if (c.then == Then::Checkpoint || c.then == Then::CheckpointBehindAReader)
                db.exec("PRAGMA wal_checkpoint(PASSIVE)");
            sqlite3_close(reader);
            kept.reset();
            // Never synced, whatever came before.
            db.exec("PRAGMA synchronous=NORMAL");
            db.exec("insert into tblT (ID, Name) values (3, 'third')");
            ASSERT_EQ(committedIds(db), (QList<int>{1, 2, 3}));
            power.cut();
            db.closeThreadConnection();
        }
        power.restore();
        LocalDatabase again("CorvixDB", dir);
        EXPECT_EQ(committedIds(again), c.left);
        LocalQuery check(again);
        check.add("PRAGMA integrity_check");
        check.Open();
        EXPECT_EQ(check.field(0).toString(), QStringLiteral("ok"));
        check.Close();
        again.closeThreadConnection();
    }
}
