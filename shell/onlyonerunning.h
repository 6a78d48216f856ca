#pragma once
// The single-instance check. The lock is a file named after the name given
// (the executable's base name) in the user's runtime folder
// ($XDG_RUNTIME_DIR), never in the program folder, so a second copy of the
// same program is refused whatever folder it runs from, while programs of
// other names run beside it. The lock is held until the process ends (the
// system drops it then, also after a crash). Main thread, at start-up.

#include <QString>

namespace shell {

// True when this process holds the lock of that name (also when it already
// did); false when another running process holds it.
bool OnlyOneRunning(const QString& name);

// The lock file of a name.
QString InstanceLockPath(const QString& name);

} // namespace shell
