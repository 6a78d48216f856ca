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

// Moves the whole log into the database and empties the log file, through
// the calling thread's connection, when nothing is in the way at once: it
// never waits for another connection (none may be reading an older state
// or writing). What a deleted row held then lives on in no log frame.
// False when something was in the way or the move failed; throws as
// LocalDatabase::connection() does.
bool EmptyLocalLog(LocalDatabase& db);

} // namespace platform
