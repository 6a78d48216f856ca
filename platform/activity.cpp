#include "platform/activity.h"

#include <mutex>

namespace platform {

namespace {
std::mutex mu;
ActivitySink sink;
QStringList pending;
} // namespace

void postActivity(const QString& text, const ActivityFlags& flags) {
    ActivitySink s;
    {
        std::lock_guard lk(mu);
        if (!sink) {
            if (pending.size() >= 10000) pending.removeFirst();
            pending.append(text);
            return;
        }
        s = sink;
    }
    s(text, flags);
}

void setActivitySink(ActivitySink s) {
    std::lock_guard lk(mu);
    sink = std::move(s);
}

QStringList takeUnsunkActivity() {
    std::lock_guard lk(mu);
    QStringList out;
    out.swap(pending);
    return out;
}

} // namespace platform
