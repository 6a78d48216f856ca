#pragma once
// The one way any layer posts a line to the activity window. Below the shell
// the lines go to a sink that the shell's activity-window queue installs at
// start-up; before that (and in tests that install none) they are kept in a
// small in-memory list that tests can read.

#include <functional>
#include <QString>
#include <QStringList>

namespace platform {

struct ActivityFlags {
    bool transient = false;        // shown, never journalled
    bool replacePrevious = false;  // replaces the last line of its list
    bool show = true;
    bool mainList = true;
};

using ActivitySink = std::function<void(const QString& text, const ActivityFlags& flags)>;

// Safe from any thread.
void postActivity(const QString& text, const ActivityFlags& flags = {});
// Installs a sink (nullptr puts the in-memory list back). Safe from any thread.
void setActivitySink(ActivitySink sink);
// Lines posted while no sink was installed (tests), oldest first.
QStringList takeUnsunkActivity();

} // namespace platform
