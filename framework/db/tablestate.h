#pragma once
// Table change tracking and two-part keys over the shared table
// tblTABLESTATES (TableName, KeyValue, LastUpdate), one row per application
// table. A process learns cheaply whether another process changed a table
// since it last read it, and takes blocks of record IDs that never collide
// with another process's: a block is taken by one atomic statement that
// raises KeyValue and answers the new value.
//
// A manager belongs to its director and is shared by every thread that uses
// the director (each on its connection of its own). Its states and its
// server time are kept under the manager's lock, which no statement is run
// under: the statements run on the calling thread's connection between two
// holds of it. A state found or made stays where it is for the manager's
// life; its fields are read and written under the lock only.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <QString>

#include "platform/datetime.h"

namespace framework::db {

class TDatabaseDirector;

class TTwoPartKey {
public:
    qint64 TblKey = 0;
    qint32 TblKeyLength = 0;
    qint64 TblKeyMax = 0;
    qint64 TblKeyStart = 1;
    qint64 AppKey = 0;
    qint32 AppKeyLength = 0;
    qint64 AppKeyMax = 0;
    qint64 AppKeyStart = 1;
    bool NewTblKeyRequired = true;

    void SetTblKeyLength(int n);
    void SetAppKeyLength(int n);
    void AppkeyIncrement() { ++AppKey; }
    void AppkeyReset() { AppKey = AppKeyStart - 1; }
    void AppkeyValidate();
    void TblkeyIncrement();
    void TblkeyReset() { TblKey = TblKeyStart - 1; }
    // Table key blank-padded to its length, then the application key
    // zero-padded to its length.
    QString AsString() const;
    // The number AsString writes.
    qint64 AsNumber() const;
};

class TTableState {
public:
    explicit TTableState(const QString& name) : TableName(name) {}
    QString TableName;
    TTwoPartKey Key;
    platform::TDateTime ServLastUpd = 0;
    platform::TDateTime ServLastLoad = 0;
    platform::TDateTime LastDirtyCheck = 0;
    platform::TDateTime LastDirtySet = 0;
    platform::TDateTime DirtyCheckInterval;
    platform::TDateTime DirtySetInterval;
    // A dirty answer stands until the table is read again (SetClean).
    bool KnownDirty = false;

    bool DirtyCheck(platform::TDateTime now);
    void SetLocallyLoaded() {}
};

class TTableStateManager {
public:
    explicit TTableStateManager(TDatabaseDirector& director);
    ~TTableStateManager();

    TDatabaseDirector& Director;
    qint32 TblKeyLength = 10;
    qint32 AppKeyLength = 5;
    platform::TDateTime ServerTimeReadAt = 0;
    platform::TDateTime ServerTimeInterval;
    platform::TDateTime ServerTime = 0;

    // The table's state (made when `create`), null when there is none. Its
    // fields belong to the manager's lock: read them through the calls
    // below, or in a test on its own thread.
    TTableState* GetTableState(const QString& table, bool create);
    // Neither known dirty nor due to ask the server: what was read of the
    // table stands. False for a table without a state.
    bool IsKnownCurrent(const QString& table);
    bool IsDirty(const QString& table);
    bool SetClean(const QString& table);
    bool SetDirty(const QString& table);
    bool SetDirtyForced(const QString& table);
    bool SetDirtyCheckForced(const QString& table);
    // Empty when no block could be taken.
    QString GenerateTwoPartKeyID(const QString& table);
    // The same key as a number; -1 when no block could be taken.
    qint64 GenerateTwoPartKey(const QString& table);
    bool GenerateNewAppKey(const QString& table);
    bool GenerateNewTblKey(const QString& table);
    void ForceNewTblKeyRequired(const QString& table);
    bool IsDirtyCheckReady(const QString& table);
    bool IsDirtySetReady(const QString& table);
    bool IsServerTimeUpdateReady();
    void ServerTimeUpdate();

    bool QueryCreateTableState(const QString& table, qint64 value);
    qint64 QueryGetTblKey(const QString& table);
    // Raises KeyValue by one and answers the new value; -1 when the row is missing.
    qint64 QueryTakeTblKey(const QString& table);
    bool QuerySetTblKey(const QString& table, qint64 value);
    platform::TDateTime QueryGetLastServerUpdate(const QString& table);
    bool QuerySetLastServerUpdate(const QString& table, platform::TDateTime value);
    platform::TDateTime QueryGetServerDateTime();

    // The local clock (a test may move it).
    std::function<platform::TDateTime()> Now;

    // Tests, with no other thread on the director.
    const std::vector<std::unique_ptr<TTableState>>& TableStates() const { return states_; }

    // Tests: StateMadeHook runs on a thread that made a table's state, with
    // the state in the list and the lock still held; LockWaitHook on a
    // thread that finds the lock held by another, before it waits for it.
    std::function<void(const QString& table)> StateMadeHook;
    std::function<void()> LockWaitHook;

private:
    std::unique_lock<std::mutex> hold();
    TTableState* stateLocked(const QString& table, bool create);
    // The next key block from the table's row, the row made first when
    // there is none (outside the lock); -1 when neither works.
    qint64 takeTblKeyBlock(const QString& table);
    // The server's time: asked again when that is due (outside the lock),
    // else as last read.
    platform::TDateTime serverTime();
    // The next key of the table (the state's key after it was taken), or
    // none when no block could be taken.
    std::optional<TTwoPartKey> takeKey(const QString& table);

    std::mutex lock_;
    std::vector<std::unique_ptr<TTableState>> states_;
};

} // namespace framework::db
