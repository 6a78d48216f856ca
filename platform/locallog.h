#pragma once
// The local database's log, synced from a thread of its own. A commit made
// with synchronous=NORMAL is written to the log without a sync, so a power
// cut may take it back; once any connection has synced the log since, the
// commit is on disk. A worker that keeps a connection of its own can so make
// the commits of another thread durable without that thread waiting for the
// disk.

namespace platform {

class LocalDatabase;

// Syncs db's log to disk through the calling thread's connection's own
// handle of it: every commit any connection had written to the log when the
// call began is then on disk. It moves nothing into the database (a
// checkpoint that a reader holds back would sync nothing) and takes no lock.
// The handle stays the log's while this connection is open, across other
// connections closing and opening and the log being begun again. False when
// the connection has no log open or the sync fails; throws as
// LocalDatabase::connection() does.
bool SyncLocalLog(LocalDatabase& db);

} // namespace platform
