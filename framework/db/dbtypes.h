#pragma once
// Small value types shared by the back-office database layer.

#include <cstdint>
#include <stdexcept>
#include <QString>

namespace framework::db {

// Outcome of the last run of a query, written by the director.
enum class TQueryState : uint8_t {
    qsPending = 0,
    qsExecuting = 1,
    qsSuccessSelect = 2,
    qsSuccessExecute = 3,
    qsErrorLocked = 4,
    qsErrorSQL = 5,
    qsErrorUniqueID = 6,
};

enum class TIDGenerationType : uint8_t {
    itAutoNumberLast = 0,
    itAutoNumberIdentity = 1,
    itIncrementMax = 2,
    itFirstUnused = 3,
    itTwoPartKey = 4,
    itStoredProc = 5,
};

enum class TServerSyncType : uint8_t { syNone = 0, syTableState = 1 };

// The engines the back office runs on.
enum class TBackend { SQLite, PostgreSQL };

// What a failed statement means to the director, decided by the dialect from
// the engine's own error code (never from the message text).
enum class TDbErrorClass {
    Locked,      // another connection holds a lock, or the engine is busy: retried
    Busy,        // this connection is busy with another result set: retried, logged
    UniqueID,    // duplicate key: silent, the caller takes a new key
    Application, // a procedure refused its arguments, or is not provided
    LogFull,     // the server's disk or log is full
    Connection,  // the connection went away: reconnect on the next call
    Other,
};

struct TDbError {
    TDbErrorClass kind = TDbErrorClass::Other;
    QString message;
    QString code; // SQLSTATE or the extended SQLite code in decimal
};

// Notes a failure on the calling thread for ThreadMetOutage (director.h).
void NoteThreadDbFailure(const TDbError& error);

// Raised inside procedure bodies and the statement runner; the director
// catches it and classifies it. Never leaves ExecuteQuery. Every failure
// raised is noted on its thread as it is made, wherever it is caught.
class TDbException : public std::runtime_error {
public:
    explicit TDbException(TDbError e) : std::runtime_error(e.message.toStdString()), error(std::move(e)) {
        NoteThreadDbFailure(error);
    }
    TDbError error;
};

} // namespace framework::db
