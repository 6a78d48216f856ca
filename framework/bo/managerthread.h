#pragma once
// The manager loader thread: reloads one manager in the background on a
// database director of its own, hands every accepted object to an update
// procedure on the main thread (so a list on screen fills while the rows
// arrive), shows progress texts and runs an end procedure when the load is
// complete. The owner creates it, Initializes it, optionally gives it its
// procedures and starts it with ReLoad; the thread runs once and frees
// itself, clearing the owner's variable (and the manager's loader) first.
// Terminate stops the load between rows and between reference objects; a
// stopped thread calls no further update procedure and no end procedure.
//
// InitializeNewDB gives any worker thread a director of its own (same
// settings as "GLOBAL", its own name, and each thread its own connection).

#include <atomic>
#include <functional>
#include <mutex>
#include <QString>

#include "framework/bo/bobject.h"

namespace framework::db {
class TDatabaseDirector;
}

namespace framework::bo {

class TBASEObjectManager;
class TManagerThread;

enum TExecuteType : uint8_t { etNone = 0, etLoad = 1, etReload = 2 };

using TUpdateProcedure = std::function<void(void* ownerData, TBASEObject* object, TManagerThread* thread)>;
using TStatusBarUpdate = std::function<void(const QString& text, bool turnProgressOn)>;
using TObjectProc = std::function<void()>;

class TManagerThread {
public:
    enum TProgressState : uint8_t { psNone = 0, psRows = 1, psLoading = 2, psTerminating = 3, psStopped = 4 };

    // Created suspended for the manager.
    explicit TManagerThread(TBASEObjectManager* manager);
    TManagerThread(const TManagerThread&) = delete;
    TManagerThread& operator=(const TManagerThread&) = delete;

    TExecuteType ExecuteType = etNone;
    TProgressState ProgressState = psNone;

    void Initialize(void* ownerData, TUpdateProcedure update, const QString& directorCode);
    // Keeps the first procedure given.
    void InitializeStatusBar(TStatusBarUpdate procedure);
    void InitializeClearProc(TObjectProc procedure) { clearProc_ = std::move(procedure); }
    void InitializeEndProc(TObjectProc procedure) { endProc_ = std::move(procedure); }
    // Starts the thread; *threadVariable becomes null when it ends.
    void ReLoad(std::atomic<TManagerThread*>* threadVariable);
    void Terminate() { terminated_.store(true); }
    bool IsTerminated() const { return terminated_.load(); }
    bool IsInCritical() const { return inCritical_.load(); }
    framework::db::TDatabaseDirector* Director() const { return director_; }
    TBASEObjectManager* Manager() const { return manager_; }

    // On the loading thread: the object is loaded; unless terminated the
    // update procedure runs on the main thread.
    void PerformUpdateProcedure(TBASEObject* object);
    void PerformStatusBarProc(const QString& text, bool progress);
    // The method on the main thread, in-critical while it runs.
    void DoSynchronize(const std::function<void()>& method);

private:
    ~TManagerThread();
    void Execute();
    void showProgress();

    TBASEObjectManager* manager_;
    framework::db::TDatabaseDirector* director_ = nullptr;
    QString directorCode_;
    void* ownerData_ = nullptr;
    TUpdateProcedure update_;
    TStatusBarUpdate statusBar_;
    TObjectProc clearProc_;
    TObjectProc endProc_;
    std::atomic<bool> terminated_{false};
    std::atomic<bool> inCritical_{false};
    QString statusText_;
    bool progress_ = false;
    TBASEObject* current_ = nullptr;
    std::atomic<TManagerThread*>* threadVariable_ = nullptr;
};

// A director for a worker thread: the registered one of that name, or a new
// one with the back office's settings, two-part keys, table tracking and an
// application key of 3 digits, connected and registered with the
// datasource director. Null without a datasource director.
framework::db::TDatabaseDirector* InitializeNewDB(const QString& directorName);

} // namespace framework::bo
