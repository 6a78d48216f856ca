#include "updates/activityerror.h"

#include <mutex>

#include "platform/activity.h"
#include "platform/programfolder.h"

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
    libraryPath = path;
}

void LogActivityError(const QString& text) {
    platform::ActivityFlags flags;
    flags.transient = false;
    flags.replacePrevious = false;
    flags.show = true;
    flags.mainList = true;
    platform::postActivity(text, flags);
}

} // namespace updates
