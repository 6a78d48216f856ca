#include "platform/locallog.h"

#include <mutex>
#include <sqlite3.h>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlDriver>
#include "platform/localtables.h"

namespace platform {

namespace {

sqlite3* engineHandle(const QSqlDatabase& connection) {
    if (!connection.driver()) return nullptr;
    const QVariant v = connection.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}
sqlite3* engineHandle(LocalDatabase& db) { return engineHandle(db.connection()); }

// The one connection whose moves are handed off, and to whom. The hook
// runs on that connection's thread; the lock keeps a hand-off that ends
// from under a page count set meanwhile.
struct HandedOff {
    std::mutex mutex;
    sqlite3* handle = nullptr;
    int pages = 1000;
    std::function<void(int)> due;
};
// Never freed: a connection may close during the program's exit.
HandedOff& handedOff() {
    static HandedOff* h = new HandedOff;
    return *h;
}

int dueAfterCommit(void*, sqlite3* handle, const char*, int frames) {
    HandedOff& h = handedOff();
    std::function<void(int)> due;
    {
        std::lock_guard lock(h.mutex);
        if (h.handle != handle || h.pages <= 0 || frames < h.pages) return SQLITE_OK;
        due = h.due;
    }
    if (due) due(frames);
    return SQLITE_OK;
}

} // namespace

void SetLocalLogPages(LocalDatabase& db, int pages) {
    sqlite3* handle = engineHandle(db);
    if (!handle) return;
    HandedOff& h = handedOff();
    {
        std::lock_guard lock(h.mutex);
        if (h.handle == handle) {
            h.pages = pages;
            return;
        }
    }
    sqlite3_wal_autocheckpoint(handle, pages);
}

LocalLogHandOff::LocalLogHandOff(LocalDatabase& db, std::function<void(int frames)> due) {
    sqlite3* handle = nullptr;
    try {
        handle = engineHandle(db);
    } catch (const std::exception&) {
        return;
    }
    if (!handle) return;
    HandedOff& h = handedOff();
    std::lock_guard lock(h.mutex);
    if (h.handle) return;
    // The engine's own moves run from the hook this one replaces; the page
    // count it had is where the hand-off is told.
    sqlite3_stmt* st = nullptr;
    int pages = 1000;
    if (sqlite3_prepare_v2(handle, "PRAGMA wal_autocheckpoint", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
        pages = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    h.handle = handle;
    h.pages = pages;
    h.due = std::move(due);
    handle_ = handle;
    sqlite3_wal_hook(handle, dueAfterCommit, nullptr);
}

LocalLogHandOff::~LocalLogHandOff() {
    if (!handle_) return;
    HandedOff& h = handedOff();
    std::lock_guard lock(h.mutex);
    // A connection that closed meanwhile took its settings with it.
    if (h.handle != handle_) return;
    h.handle = nullptr;
    h.due = nullptr;
    sqlite3_wal_autocheckpoint(handle_, h.pages);
}

void LocalConnectionClosing(const QSqlDatabase& connection) {
    sqlite3* handle = engineHandle(connection);
    HandedOff& h = handedOff();
    std::lock_guard lock(h.mutex);
    if (handle && h.handle == handle) {
        h.handle = nullptr;
        h.due = nullptr;
    }
}

LocalLogMover::LocalLogMover(const QString& file) : file_(file) {}

LocalLogMover::~LocalLogMover() {
    if (handle_) sqlite3_close_v2(handle_);
}

LocalLogMover::Moved LocalLogMover::move() {
    Moved out;
    if (!handle_) {
        // An existing file only: this connection makes none.
        if (sqlite3_open_v2(QFile::encodeName(file_).constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK) {
            sqlite3_close_v2(handle_);
            handle_ = nullptr;
            return out;
        }
        // Reading the schema opens the log (the database is in WAL mode).
        sqlite3_exec(handle_, "select count(*) from sqlite_master", nullptr, nullptr, nullptr);
    }
    out.done = sqlite3_wal_checkpoint_v2(handle_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &out.logFrames,
                                         &out.movedFrames) == SQLITE_OK;
    return out;
}

bool SyncLocalLog(LocalDatabase& db) {
    sqlite3* handle = engineHandle(db);
    if (!handle) return false;
    // The connection read the file's header when it opened, which opened its
    // log; in WAL mode the pointer is that log's handle.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        return false;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

bool EmptyLocalLog(LocalDatabase& db) {
    sqlite3* handle = engineHandle(db);
    if (!handle) return false;
    // No busy wait: a connection in the way is tried again later, and
    // none is held up behind this one for longer than the move itself.
    sqlite3_busy_timeout(handle, 0);
    const int rc = sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    sqlite3_busy_timeout(handle, LocalDatabase::BusyTimeoutMs);
    return rc == SQLITE_OK;
}

} // namespace platform
