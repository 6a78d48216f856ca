#pragma once
// The single-instance check. The lock is a file named after the name given
// (the executable's base name) in the user's runtime folder
// ($XDG_RUNTIME_DIR), so a second copy of the same program is refused
// whatever folder it runs from, while programs of other names run beside it.
// A machine without a runtime folder (the variable unset, or naming a
// folder that does not exist) keeps the lock in the program folder instead.
// A lock that cannot be made where it belongs is no reason to run
// unguarded: the caller refuses to start, since nothing could then keep a
// second copy off the same data files and till ports. The lock is held
// until the process ends (the system drops it then, also after a crash).
// Main thread, at start-up.

#include <QString>

namespace services {

struct InstanceCheck {
    enum Result {
        Only,            // this process holds the lock
        AlreadyRunning,  // another running process holds it
        NoLock,          // the lock file could not be made
    };
    Result result = Only;
    QString lockPath;
    QString failure;  // why the lock could not be made (NoLock)
};

// Takes the lock of that name (answering Only also when this process
// already holds it). programFolder is where the lock goes without a
// runtime folder.
InstanceCheck OnlyOneRunning(const QString& name, const QString& programFolder);

// The lock file of a name: in the runtime folder when there is one, else in
// the program folder.
QString InstanceLockPath(const QString& name, const QString& programFolder);

} // namespace services
