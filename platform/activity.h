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

// The kinds of line the program posts, by what the window does with them.
// A line only the journal gets.
inline constexpr ActivityFlags JournalOnly{
    .transient = false, .replacePrevious = false, .show = false, .mainList = false};
// Shown in the list on show (the update list while it is up) and journalled.
inline constexpr ActivityFlags Listed{.transient = false, .replacePrevious = false, .show = true, .mainList = false};
// Shown in the main list and journalled.
inline constexpr ActivityFlags MainListed{.transient = false, .replacePrevious = false, .show = true, .mainList = true};
// The usual line: as Listed, taking the place of a status line before it.
inline constexpr ActivityFlags Ordinary{.transient = false, .replacePrevious = true, .show = true, .mainList = false};
// As Ordinary, in the main list.
inline constexpr ActivityFlags OrdinaryMain{
    .transient = false, .replacePrevious = true, .show = true, .mainList = true};
// A status line: shown, never journalled, taking the place of the status line before it.
inline constexpr ActivityFlags Status{.transient = true, .replacePrevious = true, .show = true, .mainList = false};
// A status line of the main list that does not replace one before it.
inline constexpr ActivityFlags StatusMain{.transient = true, .replacePrevious = false, .show = true, .mainList = true};

using ActivitySink = std::function<void(const QString& text, const ActivityFlags& flags)>;

// Safe from any thread.
void postActivity(const QString& text, const ActivityFlags& flags = {});
// The two lines most code posts.
inline void postJournalOnly(const QString& text) { postActivity(text, JournalOnly); }
inline void postOrdinary(const QString& text) { postActivity(text, Ordinary); }
// Installs a sink (nullptr puts the in-memory list back). Safe from any thread.
void setActivitySink(ActivitySink sink);
// Lines posted while no sink was installed (tests), oldest first.
QStringList takeUnsunkActivity();

} // namespace platform
