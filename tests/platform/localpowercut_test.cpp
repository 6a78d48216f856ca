// What a power cut leaves of the local database: a commit is durable once
// the log holds it on disk, whether its own commit synced the log, a sync of
// the log made afterwards from another connection on another thread, or a
// checkpoint that moved pages; a commit after the last of those is gone, as
// is one whose checkpoint a reader held back (it moved nothing, so it synced
// nothing), and the file is whole either way.

#include <gtest/gtest.h>

#include <sqlite3.h>
#include <thread>
#include <QFileInfo>
#include "platform/localtables.h"
#include "tests/support/sqlitepowercut.h"
#include "tests/support/tempfolder.h"

using namespace platform;

namespace {

sqlite3* openReading(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "select count(*) from sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

// A second connection syncs the log from another thread, through the handle
// of the log it opened.
bool syncLogFromAnotherThread(sqlite3* db) {
    bool synced = false;
    std::thread worker([&] {
        sqlite3_file* log = nullptr;
        if (db && sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
            log->pMethods)
            synced = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
    });
    worker.join();
    return synced;
}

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
    enum class Then { Nothing, LogSynced, LogRestartedThenSynced, Checkpoint, CheckpointBehindAReader };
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
            sqlite3* kept = nullptr;
            if (c.then == Then::LogRestartedThenSynced) {
                kept = openReading(db.filePath());
                ASSERT_TRUE(kept);
                db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
                ASSERT_EQ(QFileInfo(db.filePath() + "-wal").size(), 0) << "the log is begun again";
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
                sqlite3* other = openReading(db.filePath());
                EXPECT_TRUE(syncLogFromAnotherThread(other));
                sqlite3_close(other);
            }
            if (c.then == Then::LogRestartedThenSynced) {
                EXPECT_TRUE(syncLogFromAnotherThread(kept));
            }
            if (c.then == Then::Checkpoint || c.then == Then::CheckpointBehindAReader)
                db.exec("PRAGMA wal_checkpoint(PASSIVE)");
            sqlite3_close(reader);
            sqlite3_close(kept);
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
