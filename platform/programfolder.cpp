/*
 * Keeps one process-wide folder behind a mutex, resolved on first use and then reused, so a later
 * change of CORVIX_HOME has no effect on it.
 */
#include "platform/programfolder.h"

#include <mutex>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

namespace {
std::mutex mu;
QString folder;

QString withSlash(QString p) {
    p = QDir::cleanPath(QDir(p).absolutePath());
    // cleanPath drops a trailing slash except on the root: "/opt/x/" becomes "/opt/x" and regains
    // it, while "/" stays as it is.
    if (!p.endsWith('/')) p += '/';
    return p;
}

QString executableFolder() {
    QFileInfo exe(QStringLiteral("/proc/self/exe"));
    QString target = exe.symLinkTarget();
    if (!target.isEmpty()) return QFileInfo(target).absolutePath();
    return QDir::currentPath();
}
} // namespace

QString defaultProgramFolder() {
    QByteArray home = qgetenv("CORVIX_HOME");
    return withSlash(home.isEmpty() ? executableFolder() : QString::fromLocal8Bit(home));
}

QString programFolder() {
    std::lock_guard lk(mu);
    if (folder.isEmpty()) folder = defaultProgramFolder();
    return folder;
}

void setProgramFolder(const QString& f) {
    std::lock_guard lk(mu);
    folder = withSlash(f);
}

QString programPath(const QString& name) { return programFolder() + name; }

} // namespace platform
