#include "shell/onlyonerunning.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <map>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace shell {

namespace {
// Locks this process holds, by name; the descriptors stay open on purpose.
std::map<QString, int>& heldLocks() {
    static std::map<QString, int> held;
    return held;
}
} // namespace

QString InstanceLockPath(const QString& name) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    // A base name never holds a folder separator; keep it that way in the lock's name.
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    return folder + QLatin1Char('/') + file + QStringLiteral(".lock");
}

bool OnlyOneRunning(const QString& name) {
    if (heldLocks().count(name)) return true;
    const QByteArray path = QFile::encodeName(InstanceLockPath(name));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // Without a lock file nothing can tell two copies apart; refusing to run
    // would stop the server for a reason it cannot mend, so it runs.
    if (fd < 0) return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    heldLocks()[name] = fd;
    return true;
}

} // namespace shell
