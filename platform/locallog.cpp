#include "platform/locallog.h"

#include <sqlite3.h>
#include <QSqlDriver>
#include "platform/localtables.h"

namespace platform {

bool SyncLocalLog(LocalDatabase& db) {
    const QVariant v = db.connection().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0 || !*static_cast<sqlite3* const*>(v.constData()))
        return false;
    sqlite3* handle = *static_cast<sqlite3* const*>(v.constData());
    // The connection read the file's header when it opened, which opened its
    // log; in WAL mode the pointer is that log's handle.
    sqlite3_file* log = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK || !log ||
        !log->pMethods)
        return false;
    return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

} // namespace platform
