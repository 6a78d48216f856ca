#include "platform/locallog.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include "platform/localtables.h"

namespace platform {

namespace {

sqlite3* engineHandle(LocalDatabase& db) {
    const QVariant v = db.connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

} // namespace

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
