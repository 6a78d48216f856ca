/*
 * Hands each line to the installed sink, or to the journal when there is none; one mutex guards
 * the sink.
 */
#include "framework/common/worklog.h"

#include <mutex>

#include "platform/activity.h"

namespace framework {

namespace {
std::mutex mu;
WorkLogSink& sink() {
    static WorkLogSink s;
    return s;
}
} // namespace

void WorkLog(const QString& category, const QString& text) {
    WorkLogSink s;
    {
        std::lock_guard lk(mu);
        // Copied under the lock but called outside it, so a sink may itself log or be replaced.
        s = sink();
    }
    if (s) {
        s(category, text);
        return;
    }
    platform::postActivity(category + QStringLiteral(": ") + text, platform::JournalOnly);
}

void SetWorkLogSink(WorkLogSink s) {
    std::lock_guard lk(mu);
    sink() = std::move(s);
}

} // namespace framework
