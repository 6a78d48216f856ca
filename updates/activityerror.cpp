/*
 * Holds one path under a mutex, composed on the first read that finds it empty, and forwards error
 * lines to the activity list.
 */
#include "updates/activityerror.h"

#include <mutex>

#include "platform/programfolder.h"
#include "tillstore/sharedhelpers.h"

namespace updates {

namespace {
std::mutex mu;
QString libraryPath;
} // namespace

QString DataAccessLibraryPath() {
    std::lock_guard lk(mu);
    if (libraryPath.isEmpty()) libraryPath = platform::programFolder() + QStringLiteral("Quenby.dll");
    return libraryPath;
}

void SetDataAccessLibraryPath(const QString& path) {
    std::lock_guard lk(mu);
    // An empty path counts as unset: the next read composes it again.
    libraryPath = path;
}

void LogActivityError(const QString& text) { tillstore::PostActivityLine(text, platform::MainListed); }

} // namespace updates
