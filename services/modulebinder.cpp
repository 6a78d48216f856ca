#include "services/modulebinder.h"

#include <mutex>
#include <QFileInfo>

#include "platform/activity.h"
#include "platform/libraries.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"
#include "tillstore/systemsettings.h"

namespace services {

namespace {

std::mutex mu;
ModuleBinder installed;
QStringList standInLoaded;

void postMiss(const char* exportName, const QString& library, bool found) {
    platform::postActivity(UnableToLoadText(exportName, library, found), platform::MainListed);
}

void* standInLoad(const char* exportName, const QString& library, bool quiet) {
    void* address = nullptr;
    const bool found = platform::loadLibrary(library) != nullptr;
    if (found) {
        {
            std::lock_guard lk(mu);
            if (!standInLoaded.contains(library)) standInLoaded << library;
        }
        address = platform::resolveExport(library, exportName);
    }
    if (!address && !quiet) postMiss(exportName, library, found);
    return address;
}

} // namespace

QString UnableToLoadText(const char* exportName, const QString& library, bool libraryFound) {
    const QString file = platform::libraryFileName(library);
    return QStringLiteral("Unable to load function ") + QLatin1String(exportName) +
           (libraryFound ? QStringLiteral(": ") + file + QStringLiteral(" does not have it")
                         : QStringLiteral(": no library ") + file + QStringLiteral(" is installed"));
}

void SetModuleBinder(ModuleBinder binder) {
    std::lock_guard lk(mu);
    installed = std::move(binder);
}

void ResetModuleBinder() {
    std::lock_guard lk(mu);
    installed = {};
    standInLoaded.clear();
}

void* LoadModuleFunction(const char* exportName, const QString& library, bool quiet) {
    decltype(installed.loadFunction) fn;
    {
        std::lock_guard lk(mu);
        fn = installed.loadFunction;
    }
    return fn ? fn(exportName, library, quiet) : standInLoad(exportName, library, quiet);
}

void* LoadProgramFolderFunction(const char* exportName, const QString& library, bool quiet) {
    if (!QFileInfo::exists(platform::programPath(platform::libraryFileName(library)))) {
        if (!quiet) postMiss(exportName, library, false);
        return nullptr;
    }
    return LoadModuleFunction(exportName, library, quiet);
}

QStringList LoadedModuleLibraries() {
    decltype(installed.loadedLibraries) fn;
    {
        std::lock_guard lk(mu);
        if (!installed.loadedLibraries) return standInLoaded;
        fn = installed.loadedLibraries;
    }
    return fn();
}

} // namespace services

namespace services {

void* LoadDataAccessFunction(const char* exportName) {
    decltype(installed.loadDataAccessFunction) fn;
    {
        std::lock_guard lk(mu);
        fn = installed.loadDataAccessFunction;
    }
    if (fn) return fn(exportName);
    return LoadModuleFunction(exportName, platform::programFolder() + QStringLiteral("Quenby.dll"), false);
}

void RequestTillUpdatesNow() {
    using Fn = void (*)();
    // Each export is bound on its first use only; a miss is remembered too.
    struct Bound {
        const char* name;
        bool tried = false;
        Fn fn = nullptr;
    };
    static Bound all{"RequestTillUpdates2"}, priority{"ProcessPriorityUpdates2"};
    Bound& b = tillstore::SystemSettings().updateOptions() != 0 ? all : priority;
    if (!b.tried) {
        b.tried = true;
        b.fn = LoadModuleFunctionAs<Fn>(b.name, platform::programFolder() + QStringLiteral("Quenby.dll"), false);
    }
    if (b.fn) CallDataAccess(b.fn);
}

SerialWorker& DataAccessWorker() {
    static SerialWorker worker(QStringLiteral("Data access"));
    return worker;
}

void CallDataAccess(std::function<void()> call) {
    if (platform::isMainThread() && !platform::shutdownBegun() && DataAccessWorker().Hand(call)) return;
    call();
}

bool CallDataAccessInTurn(const std::function<void()>& call) {
    if (platform::isMainThread()) {
        call();
        return true;
    }
    return DataAccessWorker().HandAndWait(call);
}

} // namespace services
