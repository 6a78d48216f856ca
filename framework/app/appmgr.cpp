/*
 * Builds the application manager with its services, runs the start-up steps and takes everything
 * down in a fixed order. The constructor makes the basic services itself; the splash, registry,
 * datasource, login and main form steps are not made here, and Run() passes over those that are
 * absent. Work log lines reach the manager's log through a sink that lives from the constructor to
 * the start of the destructor. Separately, LogString keeps its text files open in a map guarded by
 * a mutex.
 */
#include "framework/app/appmgr.h"

#include "framework/app/appinterfaces.h"

#include <fcntl.h>
#include <type_traits>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include "framework/common/prompter.h"
#include "framework/common/worklog.h"
#include "platform/activity.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "services/onlyonerunning.h"

#include "corvixversion.h"

namespace framework {

TApplicationManager* AppMgr = nullptr;

namespace {

// Resolves the link to the running executable, so the answer does not depend on the working
// directory or on how the program was called.
QString ownProgram() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

QByteArray lineBytes(const QString& text) { return platform::toCp1252(text) + "\r\n"; }

// Frees one member; a failure is reported and the next member is freed.
template <typename T>
void freeGuarded(std::unique_ptr<T>& member, const char* message) {
    try {
        member.reset();
    } catch (...) {
        prompter().show(BoxKind::Plain, QString::fromLatin1(message), 0);
    }
}

} // namespace

// ---- TVersion --------------------------------------------------------------

TVersion::TVersion() {
    FileName = ownProgram();
    LoadFromFileName();
}

void TVersion::SetFileName(const QString& name) {
    FileName = name;
    LoadFromFileName();
}

void TVersion::LoadFromFileName() {
    // Linux files carry no version resource: the program itself answers
    // with this build's numbers, any other file keeps the previous values.
    const QString canonical = QFileInfo(FileName).canonicalFilePath();
    // Both sides are canonical paths, so a symbolic link to the program is recognised as well. A
    // missing file gives an empty path and leaves the numbers unchanged.
    if (canonical.isEmpty() || canonical != ownProgram()) return;
    SetFromText(QStringLiteral(CORVIX_VERSION_TEXT) + QLatin1Char('.') + QString::number(CORVIX_BUILD_NUMBER));
#ifndef NDEBUG
    Debug = true;
#endif
}

void TVersion::SetFromText(const QString& version) {
    const QStringList parts = version.split(QLatin1Char('.'));
    auto at = [&parts](int i) { return i < parts.size() ? parts[i].toInt() : 0; };
    Major = at(0);
    Minor = at(1);
    Release = at(2);
    Build = at(3);
}

// Three parts only; the build number is left out.
QString TVersion::VersionAsString() const {
    return QString::number(Major) + QLatin1Char('.') + QString::number(Minor) + QLatin1Char('.') +
           QString::number(Release);
}

// ---- TApplicationManager ---------------------------------------------------

namespace {
// A static inside the function is made on first use, so a factory can be set even while other
// files' globals are still being initialised.
TOwnedServiceFactory& progressFactory() {
    static TOwnedServiceFactory factory;
    return factory;
}
} // namespace

// Must be called before the manager is constructed: the constructor reads the factory, and a later
// change does not reach a manager that already stands.
void SetProgressDirectorFactory(TOwnedServiceFactory factory) { progressFactory() = std::move(factory); }

TApplicationManager::TApplicationManager() {
    Common = std::make_unique<TCommon>();
    ErrorHandler = std::make_unique<TErrorHandler>();
    LogDirector = std::make_unique<TLogDirector>();
    LogDirector->StartLog();
    VersionDirector = std::make_unique<TVersion>();
    Stopwatch = std::make_unique<TStopwatchDirector>();
    OwnerWindowHandle = 0;
    ConnectionString.clear();
    HelpFileName = platform::programPath(QStringLiteral("CorvixManual.chm"));
    HelpInterface = std::make_unique<THelpInterface>(HelpFileName);
    // A window: only where the program's windows live.
    if (progressFactory() && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
        QThread::currentThread() == QCoreApplication::instance()->thread())
        ProgressDirector = progressFactory()();
    // The sink keeps this raw pointer, which stays valid because the destructor removes the sink
    // before it frees the log.
    TLogDirector* log = LogDirector.get();
    SetWorkLogSink([log](const QString& category, const QString& text) {
        // While the log is inactive the line goes to the journal instead, with its category in
        // front.
        if (log->Active) {
            log->Write(category, text);
            return;
        }
        platform::postActivity(category + QStringLiteral(": ") + text, platform::JournalOnly);
    });
}

TApplicationManager::~TApplicationManager() {
    // Must come first: a service that logs while it is being freed below would otherwise still go
    // through this manager's log.
    SetWorkLogSink(nullptr);
    {
        // Taken so that no LogString call is writing to a descriptor while it is closed.
        std::lock_guard lk(logMu_);
        for (auto& [name, fd] : logStreams_) platform::files().close(fd);
        logStreams_.clear();
    }
    freeGuarded(SplashDirector, "Error freeing ApplicationManager SplashDirector");
    freeGuarded(RegistryDirector, "Error freeing ApplicationManager RegistryDirector");
    freeGuarded(DatasourceDirector, "Error freeing ApplicationManager DatasourceDirector");
    freeGuarded(HelpInterface, "Error freeing ApplicationManager HelpInterface");
    freeGuarded(LoginDirector, "Error freeing ApplicationManager LoginDirector");
    freeGuarded(MainFormDirector, "Error freeing ApplicationManager MainFormDirector");
    freeGuarded(ParameterDirector, "Error freeing ApplicationManager ParameterDirector");
    freeGuarded(ProgressDirector, "Error freeing ApplicationManager ProgressDirector");
    freeGuarded(VersionDirector, "Error freeing ApplicationManager VersionDirector");
    freeGuarded(Stopwatch, "Error freeing ApplicationManager Stopwatch");
    freeGuarded(Common, "Error freeing ApplicationManager Common");
    // Freed after the services above, so their destructors can still report errors through it.
    freeGuarded(ErrorHandler, "Error freeing ApplicationManager Error manager");
    // Ending the log has its own guard, so the log is freed even when closing it fails.
    try {
        if (LogDirector) LogDirector->EndLog();
    } catch (...) {
        prompter().show(BoxKind::Plain, QStringLiteral("Error freeing ApplicationManager LogDirector"), 0);
    }
    freeGuarded(LogDirector, "Error freeing ApplicationManager LogDirector");
}

// Each step runs only when those before it succeeded: registry, datasource, login, main form. An
// absent director counts as success, so a manager with none of them answers true.
bool TApplicationManager::Run() {
    if (SplashDirector) SplashDirector->Display();
    bool ok = RegistryDirector ? RegistryDirector->Direct() : true;
    if (ok && DatasourceDirector) ok = DatasourceDirector->InitialiseConnection();
    if (ok) {
        if (SplashDirector) SplashDirector->UpdateDatabasePass();
        if (LoginDirector) ok = LoginDirector->Direct();
    }
    if (ok) {
        if (SplashDirector) SplashDirector->UpdateLoginPass();
        if (MainFormDirector) {
            MainFormDirector->Initialize();
            // Removed between Initialize and Direct, so the splash stays up while the main form is
            // being prepared.
            if (SplashDirector) SplashDirector->Remove();
            MainFormDirector->Direct();
        }
    } else if (SplashDirector) {
        SplashDirector->Remove();
    }
    // A failed start answers false; the host decides what follows.
    return ok;
}

// Qt keeps override cursors on a stack. Changing the top entry instead of pushing another keeps
// repeated calls from piling up. Without a GUI application, or off the main thread, nothing
// happens.
void TApplicationManager::SetSQLCursor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !platform::isMainThread()) return;
    if (QGuiApplication::overrideCursor()) QGuiApplication::changeOverrideCursor(Qt::BusyCursor);
    else QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

// Empties the whole stack, including override cursors that other code has set.
void TApplicationManager::ResetCursor() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !platform::isMainThread()) return;
    while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

// Opens each file on first use and keeps it open until the manager is destroyed. Throws when the
// file cannot be opened or written, so callers must be ready for an Exception.
void TApplicationManager::LogString(const QString& fileName, const QString& text) {
    const QByteArray bytes = lineBytes(text);
    std::lock_guard lk(logMu_);
    auto it = logStreams_.find(fileName);
    if (it == logStreams_.end()) {
        const QString path = platform::programPath(fileName);
        const int fd = platform::files().open(path, O_RDWR | O_CREAT | O_APPEND, platform::ShareMode::DenyNone, 0600);
        // Thrown before the map is touched, so a failed open leaves no entry and the next call
        // tries again.
        if (fd < 0) throw Exception(QStringLiteral("Cannot open file \"%1\"").arg(path));
        it = logStreams_.emplace(fileName, fd).first;
    }
    // Written under the lock, so lines from several threads do not mix.
    if (!platform::writeExact(it->second, bytes.constData(), bytes.size()))
        throw Exception(QStringLiteral("Stream write error: %1").arg(fileName));
}

// For single lines: the handle closes the file on return and the map is not used, so no lock is
// needed. Unlike in LogString, a failed open or write raises no exception here and the line is
// dropped.
void TApplicationManager::LogStringAndClose(const QString& fileName, const QString& text) {
    const QByteArray bytes = lineBytes(text);
    platform::FileHandle fd(platform::files().open(platform::programPath(fileName), O_RDWR | O_CREAT | O_APPEND,
                                                   platform::ShareMode::DenyNone, 0600));
    if (!fd.valid()) return;
    platform::writeExact(fd.get(), bytes.constData(), bytes.size());
}

// The pointer is cleared only after the destructor has run, so code called during the teardown
// still finds the manager, but must expect members that are already null.
void FreeAppMgr() {
    delete AppMgr;
    AppMgr = nullptr;
}

TLogDirector* ProgramLog() { return AppMgr ? AppMgr->LogDirector.get() : nullptr; }

namespace {
// The check takes the program folder where its lock may fall back to it.
template <typename Check>
services::InstanceCheck runCheck(Check check, const QString& name) {
    // Decided at compile time from the check's parameters; the branch that does not fit is
    // discarded, so either signature builds.
    if constexpr (std::is_invocable_v<Check, const QString&, const QString&>)
        return check(name, platform::programFolder());
    else
        return check(name);
}
} // namespace

// Any result other than Only answers false.
bool OnlyOneRunning(const QString& name) {
    return runCheck(&services::OnlyOneRunning, name).result == services::InstanceCheck::Only;
}

} // namespace framework
