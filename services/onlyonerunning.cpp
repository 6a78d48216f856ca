#include "services/onlyonerunning.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <map>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace services {

namespace {
// Locks this process holds, by path; the descriptors stay open on purpose.
std::map<QString, int>& heldLocks() {
    static std::map<QString, int> held;
    return held;
}

QString lockFileName(const QString& name) {
    // A base name never holds a folder separator; keep it that way in the lock's name.
    QString file = name;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    return file + QStringLiteral(".lock");
}

QString runtimeFolder() {
    const QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

QString inFolder(const QString& folder, const QString& file) {
    return folder.endsWith(QLatin1Char('/')) ? folder + file : folder + QLatin1Char('/') + file;
}

enum class Take { Held, Busy, Failed };

// Opens (creating it when `create`) and locks one lock file.
Take take(const QString& path, bool create, QString& failure) {
    if (heldLocks().count(path)) return Take::Held;
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0600);
    if (fd < 0) {
        failure = QString::fromLocal8Bit(std::strerror(errno));
        return Take::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return Take::Busy;
    }
    heldLocks()[path] = fd;
    return Take::Held;
}
} // namespace

QString InstanceLockPath(const QString& name, const QString& programFolder) {
    const QString runtime = runtimeFolder();
    return inFolder(runtime.isEmpty() ? programFolder : runtime, lockFileName(name));
}

InstanceCheck OnlyOneRunning(const QString& name, const QString& programFolder) {
    InstanceCheck check;
    check.lockPath = InstanceLockPath(name, programFolder);
    switch (take(check.lockPath, true, check.failure)) {
    case Take::Busy: check.result = InstanceCheck::AlreadyRunning; return check;
    case Take::Failed: check.result = InstanceCheck::NoLock; return check;
    case Take::Held: break;
    }
    // A copy that started while the runtime folder was missing holds the
    // program folder's lock: that one counts as well.
    const QString programLock = inFolder(programFolder, lockFileName(name));
    if (programLock != check.lockPath && QFile::exists(programLock)) {
        QString ignored;
        if (take(programLock, false, ignored) == Take::Busy) check.result = InstanceCheck::AlreadyRunning;
    }
    return check;
}

} // namespace services
