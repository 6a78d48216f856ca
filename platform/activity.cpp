/*
 * Hands each posted line to the installed sink, or keeps its text without the flags while there is
 * none; one mutex guards both.
 */
#include "platform/activity.h"

#include <mutex>

namespace platform {

namespace {
std::mutex activityMu;
ActivitySink activitySink;
QStringList unsunk;  // lines posted before a sink was set
} // namespace

void postActivity(const QString& text, const ActivityFlags& flags) {
    ActivitySink s;
    {
        std::lock_guard lk(activityMu);
        if (!activitySink) {
            if (unsunk.size() >= 10000) unsunk.removeFirst();
            unsunk.append(text);
            return;
        }
        s = activitySink;
    }
    // Called on a copy after the lock is released, so a sink may itself post without deadlocking.
    s(text, flags);
}

void setActivitySink(ActivitySink s) {
    std::lock_guard lk(activityMu);
    activitySink = std::move(s);
}

QStringList takeUnsunkActivity() {
    std::lock_guard lk(activityMu);
    QStringList out;
    out.swap(unsunk);
    return out;
}

} // namespace platform
