#pragma once
// The application manager: the one object every back-office service hangs
// off, held in the global AppMgr (null until a creator makes it).
//
// Ownership: the manager owns its log director, error handler, private
// TCommon (distinct from Common()), stopwatches and version reader, and
// every optional director assigned to it (the assigner hands ownership
// over). The destructor frees them in a fixed order, each in its own guard:
// a member whose freeing raises is reported in a plain box ("Error freeing
// ApplicationManager <member>") and the destructor goes on.
//
// The optional directors are the interfaces below; the units that build
// them derive from these (the datasource director of framework/db derives
// from TDatasourceConnection, the registry and login directors from
// TDirectingStep, and so on). Run drives them in the fixed start-up order
// and never ends the host: a failed step answers false.
//
// Threads: made, run and freed on the main thread. The log director, the
// error handler and LogString / LogStringAndClose are safe from any thread
// (the database workers log through them); the rest serves one thread at a
// time.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <QString>

#include "framework/app/errorhandler.h"
#include "framework/app/logdirector.h"
#include "framework/common/common.h"

namespace framework {

enum TApplicationType : uint8_t { atNone = 0, atPalomir = 1, atOrvaneCorporate = 2, atDurazoVavizod = 3 };

// The start-up steps Run drives.
class TSplashSteps {
public:
    virtual ~TSplashSteps() = default;
    virtual void Display() = 0;
    virtual void UpdateDatabasePass() = 0;
    virtual void UpdateLoginPass() = 0;
    virtual void Remove() = 0;
};
class TDirectingStep {
public:
    virtual ~TDirectingStep() = default;
    virtual bool Direct() = 0;
};
class TMainFormSteps {
public:
    virtual ~TMainFormSteps() = default;
    virtual void Initialize() = 0;
    virtual bool Direct() = 0;
};
class TDatasourceConnection {
public:
    virtual ~TDatasourceConnection() = default;
    virtual bool InitialiseConnection() = 0;
    // The language of this computer's workstation row (empty: none chosen).
    virtual QString SystemWorkstationLanguage() const { return {}; }
};
// An owned service whose class another unit supplies (help, progress,
// parameters); the manager only frees it.
class TOwnedService {
public:
    virtual ~TOwnedService() = default;
};

// Version of a module file: this build's own numbers for the program (and
// the libraries of this build); a file without version information keeps
// the previous values (0 after construction).
class TVersion {
public:
    TVersion();
    QString FileName;
    int32_t Major = 0, Minor = 0, Release = 0, Build = 0;
    bool Debug = false, PreRelease = false, SpecialBuild = false, PrivateBuild = false;

    void SetFileName(const QString& name);
    void LoadFromFileName();
    QString VersionAsString() const;
    QString BuildAsString() const { return QString::number(Build); }
    // Fills the numbers from "major.minor.release[.build]".
    void SetFromText(const QString& version);
};

class TApplicationManager {
public:
    TApplicationManager();
    ~TApplicationManager();
    TApplicationManager(const TApplicationManager&) = delete;
    TApplicationManager& operator=(const TApplicationManager&) = delete;

    QString ApplicationName;
    QString AuthorName;
    std::unique_ptr<TLogDirector> LogDirector;
    std::unique_ptr<TErrorHandler> ErrorHandler;
    std::unique_ptr<TCommon> Common;
    std::unique_ptr<TDirectingStep> LoginDirector;
    std::unique_ptr<TMainFormSteps> MainFormDirector;
    std::unique_ptr<TSplashSteps> SplashDirector;
    std::unique_ptr<TDatasourceConnection> DatasourceDirector;
    std::unique_ptr<TOwnedService> HelpInterface;
    std::unique_ptr<TOwnedService> ProgressDirector;
    std::unique_ptr<TStopwatchDirector> Stopwatch;
    std::unique_ptr<TDirectingStep> RegistryDirector;
    std::unique_ptr<TOwnedService> ParameterDirector;
    std::unique_ptr<TVersion> VersionDirector;
    TApplicationType ApplicationType = atNone;
    intptr_t OwnerWindowHandle = 0;
    QString ConnectionString;
    // The help file the help interface opens: "CorvixManual.chm" in the
    // program folder.
    QString HelpFileName;

    bool Run();
    TApplicationType GetApplicationType() const { return ApplicationType; }
    // The SQL-wait cursor while a statement runs. The cursor belongs to the
    // main thread: called on any other (a loader thread's or a request
    // worker's statement) they do nothing.
    void SetSQLCursor();
    void ResetCursor();
    // Appends text + CR LF to the named file in the program folder, keeping
    // one open file per name; raises framework::Exception when the file
    // cannot be opened or written.
    void LogString(const QString& fileName, const QString& text);
    // The same append with the file opened and closed within the call;
    // every failure is swallowed.
    void LogStringAndClose(const QString& fileName, const QString& text);
    bool ChangeDatabase(const QString&) { return false; }
    bool ChangeDatabaseWithLogin(const QString&) { return false; }

private:
    std::mutex logMu_;
    std::map<QString, int> logStreams_;
};

// The progress window's director lives above this layer: the program entry
// installs how each new manager makes it (null: none is made).
using TOwnedServiceFactory = std::function<std::unique_ptr<TOwnedService>()>;
void SetProgressDirectorFactory(TOwnedServiceFactory factory);

// The one manager; null until a creator makes it. Main thread.
extern TApplicationManager* AppMgr;
// Frees the manager and clears AppMgr (a no-op without one).
void FreeAppMgr();

// The log director of the manager, or null without one (any thread).
TLogDirector* ProgramLog();

// The program's single-instance check (services/onlyonerunning.h) by name:
// true while no other running process holds the lock of that name; a lock
// that cannot be made answers false. Main thread, at start-up.
bool OnlyOneRunning(const QString& name);

} // namespace framework
