#include "services/onlyonerunning.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <QDir>
#include <QFile>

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

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Makes the lock folder when it is missing and checks that it can be
// trusted: a real folder (not a link to one), of this user, that nobody
// else may write to. An empty answer means it can.
QString prepareFolder(const QString& folder) {
    const QByteArray f = QFile::encodeName(folder);
    if (::mkdir(f.constData(), 0700) != 0 && errno != EEXIST) return systemError();
    struct stat st;
    if (::lstat(f.constData(), &st) != 0) return systemError();
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 is not a folder").arg(folder);
    if (st.st_uid != ::geteuid()) return QStringLiteral("%1 belongs to another user").arg(folder);
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return QStringLiteral("%1 may be written by other users").arg(folder);
    return {};
}

enum class Take { Held, Busy, Failed };

// Opens (creating it) and locks one lock file.
Take take(const QString& path, QString& failure) {
    if (heldLocks().count(path)) return Take::Held;
    const QByteArray p = QFile::encodeName(path);
    const int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC | O_CREAT | O_NOFOLLOW, 0600);
    if (fd < 0) {
        failure = systemError();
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

QString InstanceLockFolder() {
    return QDir::cleanPath(QDir::tempPath()) + QStringLiteral("/corvix-%1").arg(::geteuid());
}

QString InstanceLockPath(const QString& name) { return InstanceLockFolder() + QLatin1Char('/') + lockFileName(name); }

InstanceCheck OnlyOneRunning(const QString& name) {
    InstanceCheck check;
    check.lockPath = InstanceLockPath(name);
    check.failure = prepareFolder(InstanceLockFolder());
    if (!check.failure.isEmpty()) {
        check.result = InstanceCheck::NoLock;
        return check;
    }
    switch (take(check.lockPath, check.failure)) {
    case Take::Busy: check.result = InstanceCheck::AlreadyRunning; break;
    case Take::Failed: check.result = InstanceCheck::NoLock; break;
    case Take::Held: break;
    }
    return check;
}

} // namespace services
