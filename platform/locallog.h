#pragma once
// The local database's log, synced from a thread of its own. A commit made
// with synchronous=NORMAL is written to the log without a sync, so a power
// cut may take it back; once any connection has synced the log since, the
// commit is on disk. A worker that keeps a connection of its own can so make
// the commits of another thread durable without that thread waiting for the
// disk.
//
// Beside that, the moves of the log into the database (checkpoints) can be
// taken off the thread that commits: LocalLogHandOff turns them off on its
// connection and names when one is due; LocalLogMover makes them from
// another thread.

#include <functional>
#include <QString>

class QSqlDatabase;
struct sqlite3;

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

// The move of the log into the database that a commit on the calling
// thread's connection of db makes once the log holds `pages` frames (the
// engine's own automatic checkpoint; 0 turns it off). While that connection's
// moves are handed off (LocalLogHandOff), the number only says when the
// hand-off is told. Throws as LocalDatabase::connection() does.
void SetLocalLogPages(LocalDatabase& db, int pages);

// While alive, a commit on the calling thread's connection of db moves
// nothing into the database: when it leaves the log at or past the pages
// set for the connection, `due` is told the log's frames at once, on that
// thread (it must return at once). When it goes, the connection moves its
// log again at the pages set. Made and ended on the same thread; one at a
// time in the process (a second one hands nothing off: handing() is false).
class LocalLogHandOff {
public:
    LocalLogHandOff(LocalDatabase& db, std::function<void(int frames)> due);
    ~LocalLogHandOff();
    LocalLogHandOff(const LocalLogHandOff&) = delete;
    LocalLogHandOff& operator=(const LocalLogHandOff&) = delete;
    bool handing() const { return handle_ != nullptr; }

private:
    sqlite3* handle_ = nullptr;
};
// Called by LocalDatabase as one of its connections closes: a hand-off on
// it ends there (the engine forgets the connection's settings with it).
void LocalConnectionClosing(const QSqlDatabase& connection);

// A connection of its own to a local database file, for a thread that only
// moves the log into the database: it reads no table and writes none, so
// it holds no other connection up; the move waits for no one and moves what
// no reader still needs. Used on one thread.
class LocalLogMover {
public:
    explicit LocalLogMover(const QString& file);
    ~LocalLogMover();
    LocalLogMover(const LocalLogMover&) = delete;
    LocalLogMover& operator=(const LocalLogMover&) = delete;
    struct Moved {
        bool done = false;  // false: the file cannot be opened, or another move is under way
        int logFrames = 0;  // in the log now
        int movedFrames = 0;  // of those, in the database now
    };
    Moved move();

private:
    QString file_;
    sqlite3* handle_ = nullptr;
};

} // namespace platform
