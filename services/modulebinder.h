#pragma once
// How the shell binds the exports of module libraries ("Name.dll" files such
// as the kitchen-monitor, banquet, report and language libraries).
//
// The program's one binder lives with the data-access side, which the shell
// is built before; start-up installs it here (SetModuleBinder), so every
// library the shell loads is loaded once, listed among the loaded libraries
// and unloaded at exit like any other. Until then, and in tests, a plain
// binder over the platform loader stands in: it keeps its own list of the
// library names it loaded, in load order.
//
// Both forms follow one contract: LoadFunction answers the export's address
// or null; unless quiet, a miss posts UnableToLoadText as a lasting, shown
// line of the main activity list.
// Safe from any thread; installed once at start-up before any library use.

#include <functional>
#include <QString>
#include <QStringList>

#include "services/workers.h"

namespace services {

struct ModuleBinder {
    std::function<void*(const char* exportName, const QString& library, bool quiet)> loadFunction;
    // The loaded-library list: file names as given to the binder, load order.
    std::function<QStringList()> loadedLibraries;
    // LoadFunction on the data-access library, not quiet.
    std::function<void*(const char* exportName)> loadDataAccessFunction;
};

// The line a library or export that is not there posts, naming the library
// by the file this system looks for: "Unable to load function <export>: no
// library libName.so is installed" or "Unable to load function <export>:
// libName.so does not have it".
QString UnableToLoadText(const char* exportName, const QString& library, bool libraryFound);

// An empty member keeps the stand-in binder for that part.
void SetModuleBinder(ModuleBinder binder);
// Puts the stand-in binder back and forgets what it listed (tests).
void ResetModuleBinder();

void* LoadModuleFunction(const char* exportName, const QString& library, bool quiet);
// As LoadModuleFunction, for a library that is taken from the program folder
// only: when its file is not there it is missing (the same miss line),
// whatever the library path would find.
void* LoadProgramFolderFunction(const char* exportName, const QString& library, bool quiet);
QStringList LoadedModuleLibraries();
// The stand-in takes "Quenby.dll" from the program folder.
void* LoadDataAccessFunction(const char* exportName);

template <typename Fn>
Fn LoadModuleFunctionAs(const char* exportName, const QString& library, bool quiet) {
    return reinterpret_cast<Fn>(LoadModuleFunction(exportName, library, quiet));
}

// The main thread's calls of the data-access library go to one worker,
// "Data access", which makes them one at a time in the order they were
// handed over: the main thread never waits on the back office, nor on the
// module's lock another thread's call holds.
//
// CallDataAccess takes a call whose answer its caller does not use. On the
// main thread it is handed over and the caller goes on; anywhere else it is
// made at once (a worker may wait, and a call made inside one of the
// library's own calls, the update procedure, must not wait for the worker);
// once shutdown has begun the main thread makes it itself.
// CallDataAccessInTurn is a worker's call that keeps its place among the
// main thread's: made on the data-access worker while the caller waits
// (its exception rethrown there), at once on the main thread; false when it
// was not made (shutdown).
void CallDataAccess(std::function<void()> call);
bool CallDataAccessInTurn(const std::function<void()>& call);
SerialWorker& DataAccessWorker();

// Asks the data-access module for till updates: all updates when the
// selective-update word is set, else the priority messages only, through
// CallDataAccess. A missing export makes it do nothing.
void RequestTillUpdatesNow();

} // namespace services
