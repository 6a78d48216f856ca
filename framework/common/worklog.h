#pragma once
// Where the framework's own workers report what went wrong: the application
// manager's log director while there is one (it installs itself here), else
// the activity journal (a journal-only line "category: text"). Any thread.

#include <functional>
#include <QString>

namespace framework {

void WorkLog(const QString& category, const QString& text);

using WorkLogSink = std::function<void(const QString& category, const QString& text)>;
// nullptr puts the activity journal back. Any thread.
void SetWorkLogSink(WorkLogSink sink);

} // namespace framework
