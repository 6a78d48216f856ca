#pragma once
// The single-instance check. The lock is a file named after the name given
// (the executable's base name) in one folder per user: corvix-<uid> in the
// system's temporary folder ($TMPDIR, else /tmp). The place depends neither
// on the folder the program runs from nor on the session's runtime folder,
// so a second copy of the same program is refused wherever it was started
// from, while programs of other names run beside it. The folder is made
// mode 0700; one that is not a folder of this user's own, or that others
// may write to, is not trusted with the lock.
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
// already holds it).
InstanceCheck OnlyOneRunning(const QString& name);

// The user's lock folder, and the lock file of a name in it.
QString InstanceLockFolder();
QString InstanceLockPath(const QString& name);

} // namespace services
