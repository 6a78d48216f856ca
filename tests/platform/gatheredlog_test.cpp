// The local database's log writes gathered per commit: the log file holds
// exactly the bytes the engine wrote, each commit's pages reach it in one
// write before any other connection can see the commit, and a sync finds
// every written byte in the file.
#include <gtest/gtest.h>

#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>
#include <QFile>
#include "platform/gatheredlog.h"
#include "tests/support/tempfolder.h"

namespace {

// A layer that applies every write to a log (a file opened as one) to an
// image of its own and counts the writes and syncs; other files pass
// through. The engine's file lies first in a file's memory, so every method
// not changed here is the engine's own.
struct Recorder {
    sqlite3_vfs vfs{};
    sqlite3_vfs* under = nullptr;
    std::string name;
    sqlite3_io_methods methods{};
    const sqlite3_io_methods* underMethods = nullptr;
    QByteArray image;
    int writes = 0, syncs = 0;
    // Set on a layer under the gathering one: the layer above it, whose
    // image each sync compares with this one's.
    const Recorder* above = nullptr;
    int syncsBehind = 0;
};

// Files opened through a recorder are known by their methods' table.
std::vector<Recorder*>& recorders() {
    static std::vector<Recorder*> all;
    return all;
}
Recorder* recorderOf(sqlite3_file* f) {
    for (Recorder* r : recorders())
        if (f->pMethods == &r->methods) return r;
    return nullptr;
}

int recWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    Recorder* r = recorderOf(f);
    ++r->writes;
    if (r->image.size() < offset + amount) r->image.resize(qsizetype(offset + amount), '\0');
    std::memcpy(r->image.data() + offset, data, size_t(amount));
    return r->underMethods->xWrite(f, data, amount, offset);
}
int recTruncate(sqlite3_file* f, sqlite3_int64 size) {
    Recorder* r = recorderOf(f);
    if (r->image.size() > size) r->image.truncate(qsizetype(size));
    return r->underMethods->xTruncate(f, size);
}
int recSync(sqlite3_file* f, int flags) {
    Recorder* r = recorderOf(f);
    ++r->syncs;
    if (r->above && r->above->image != r->image) ++r->syncsBehind;
    return r->underMethods->xSync(f, flags);
}

int recOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* r = static_cast<Recorder*>(vfs->pAppData);
    const int rc = r->under->xOpen(r->under, name, f, flags, outFlags);
    if (rc != SQLITE_OK || !(flags & SQLITE_OPEN_WAL) || !f->pMethods) return rc;
    if (!r->underMethods) {
        r->underMethods = f->pMethods;
        r->methods = *f->pMethods;
        r->methods.xWrite = recWrite;
        r->methods.xTruncate = recTruncate;
        r->methods.xSync = recSync;
    }
    r->image.clear();
    f->pMethods = &r->methods;
    return rc;
}

sqlite3_vfs* underOf(sqlite3_vfs* vfs) { return static_cast<Recorder*>(vfs->pAppData)->under; }

Recorder* recorder(const char* name, sqlite3_vfs* under) {
    auto* r = new Recorder;  // lives as long as its registration
    r->under = under;
    r->name = name;
    sqlite3_vfs& v = r->vfs;
    v.iVersion = 2;
    v.szOsFile = under->szOsFile;
    v.mxPathname = under->mxPathname;
    v.zName = r->name.c_str();
    v.pAppData = r;
    v.xOpen = recOpen;
    v.xDelete = [](sqlite3_vfs* vfs, const char* n, int d) { return underOf(vfs)->xDelete(underOf(vfs), n, d); };
    v.xAccess = [](sqlite3_vfs* vfs, const char* n, int f, int* o) {
        return underOf(vfs)->xAccess(underOf(vfs), n, f, o);
    };
    v.xFullPathname = [](sqlite3_vfs* vfs, const char* n, int k, char* o) {
        return underOf(vfs)->xFullPathname(underOf(vfs), n, k, o);
    };
    v.xRandomness = [](sqlite3_vfs* vfs, int n, char* o) { return underOf(vfs)->xRandomness(underOf(vfs), n, o); };
    v.xSleep = [](sqlite3_vfs* vfs, int us) { return underOf(vfs)->xSleep(underOf(vfs), us); };
    v.xCurrentTime = [](sqlite3_vfs* vfs, double* o) { return underOf(vfs)->xCurrentTime(underOf(vfs), o); };
    v.xGetLastError = [](sqlite3_vfs* vfs, int n, char* o) { return underOf(vfs)->xGetLastError(underOf(vfs), n, o); };
    v.xCurrentTimeInt64 = [](sqlite3_vfs* vfs, sqlite3_int64* o) {
        return underOf(vfs)->xCurrentTimeInt64(underOf(vfs), o);
    };
    sqlite3_vfs_register(&v, 0);
    recorders().push_back(r);
    return r;
}

// above -> the gathering layer -> below -> the engine's own.
struct Layers {
    Recorder* below;
    Recorder* above;
};
Layers& layers() {
    static Layers l = [] {
        sqlite3_initialize();
        Recorder* below = recorder("test-below", sqlite3_vfs_find("unix"));
        sqlite3_vfs* gathered = platform::RegisterGatheredLogVfs("test-gathered", &below->vfs, false);
        Recorder* above = recorder("test-above", gathered);
        below->above = above;
        return Layers{below, above};
    }();
    return l;
}

sqlite3* open(const QString& path, const char* vfs) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.toLocal8Bit().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, vfs),
              SQLITE_OK);
    return db;
}

void run(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
}

qint64 one(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const qint64 v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return v;
}

std::string text(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    std::string v = sqlite3_step(st) == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(st, 0)) : "";
    sqlite3_finalize(st);
    return v;
}

} // namespace

TEST(GatheredLog, TheLogHoldsTheEnginesBytesAndACommitIsWholeBeforeAnotherConnectionSeesIt) {
    Layers& l = layers();
    for (const char* synchronous : {"NORMAL", "FULL"}) {
        SCOPED_TRACE(synchronous);
        testsupport::TempProgramFolder folder;
        const QString path = folder.file("log.db");
        sqlite3* db = open(path, "test-above");
        run(db, std::string("PRAGMA journal_mode=WAL; PRAGMA synchronous=") + synchronous +
                    "; PRAGMA wal_autocheckpoint=0; create table t (id integer primary key, k, v);"
                    "create index t_k on t (k);");
        // Another connection reads beside it, through the engine's own layer.
        sqlite3* reader = open(path, "unix");
        l.below->syncsBehind = 0;
        qint64 rows = 0;
        auto check = [&](const char* what) {
            SCOPED_TRACE(what);
            EXPECT_EQ(one(reader, "select count(*) from t"), rows);
            EXPECT_EQ(text(reader, "pragma quick_check"), "ok");
            EXPECT_EQ(folder.read("log.db-wal"), l.above->image);
            EXPECT_EQ(l.below->image, l.above->image);
        };
        // Commits of a few pages each (the table, its index, the rows'
        // keys spread over the index): one write each.
        for (int i = 0; i < 40; ++i) {
            const int writesAbove = l.above->writes, writesBelow = l.below->writes;
            run(db, "insert into t (k, v) values (" + std::to_string((i * 7919) % 1000) + ", randomblob(300))");
            ++rows;
            EXPECT_GE(l.above->writes - writesAbove, 4);
            EXPECT_EQ(l.below->writes - writesBelow, 1);
            check("small commit");
        }
        // A transaction larger than the page cache writes pages to the log
        // before its end: taken back, then one made.
        run(db, "PRAGMA cache_size=8");
        run(db, "begin; with recursive s(n) as (select 1 union all select n + 1 from s where n < 200) "
                "insert into t (k, v) select n, randomblob(2000) from s;");
        EXPECT_EQ(one(db, "select count(*) from t"), rows + 200);
        run(db, "rollback");
        EXPECT_EQ(one(reader, "select count(*) from t"), rows);
        run(db, "begin; with recursive s(n) as (select 1 union all select n + 1 from s where n < 150) "
                "insert into t (k, v) select n, randomblob(1500) from s; commit");
        rows += 150;
        check("spilled commit");
        // The log written again from its start.
        run(reader, "PRAGMA wal_checkpoint(RESTART)");
        for (int i = 0; i < 5; ++i) {
            run(db, "update t set v = randomblob(100) where id = " + std::to_string(i * 30 + 1));
            run(db, "insert into t (k, v) values (5, 'x')");
            ++rows;
            check("after the restart");
        }
        if (std::string(synchronous) == "FULL") { EXPECT_GT(l.below->syncs, 0); }
        EXPECT_EQ(l.below->syncsBehind, 0);
        // The files as a crash would leave them, opened elsewhere.
        const QString copy = folder.file("copy.db");
        QFile::copy(path, copy);
        QFile::copy(path + "-wal", copy + "-wal");
        sqlite3* again = open(copy, "unix");
        EXPECT_EQ(one(again, "select count(*) from t"), rows);
        EXPECT_EQ(text(again, "pragma integrity_check"), "ok");
        sqlite3_close(again);
        sqlite3_close(reader);
        sqlite3_close(db);
    }
}
