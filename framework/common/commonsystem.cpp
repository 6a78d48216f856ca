/*
 * Answers questions about the machine, the user, folders and files through Qt, POSIX calls and the
 * platform layer. Folder results pass through withSlash, so a file name can be appended directly.
 * The module helpers tell a program from a library by comparing the file holding this code with
 * the running executable. Failure shows in different ways: the user and host names raise, the file
 * operations return false, and FileDate gives a sentinel date. FolderExists and CreateFolder
 * succeed by moving the process into the folder, which changes how later relative paths resolve.
 */
#include "framework/common/commonsystem.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QProcess>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <QUrl>

#include "framework/common/exceptions.h"
#include "framework/common/tpath.h"
#include "platform/cp1252.h"
#include "platform/files.h"
#include "platform/printing.h"
#include "platform/serialport.h"

namespace framework {

namespace {

// Empty text stays empty; adding a slash would turn it into the root folder.
QString withSlash(QString s) {
    if (!s.isEmpty() && !s.endsWith(QLatin1Char('/'))) s += QLatin1Char('/');
    return s;
}

QString selfExecutable() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

// dladdr names the loaded file that contains this very function. The name is made canonical so
// that it can be compared with selfExecutable, which also stands in when the look-up or the
// resolving fails.
QString thisModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&thisModule), &info) == 0 || !info.dli_fname) return selfExecutable();
    const QString name = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
    return name.isEmpty() ? selfExecutable() : name;
}

} // namespace

// A program is started detached; other files and folders go to the desktop's handler, where
// parameters and folder are not used. The path is made absolute because the new process starts in
// another folder.
bool TCommonSystem::Shell(QWidget*, const QString& fileName, const QString& parameters, const QString& folder) const {
    const QFileInfo fi(fileName);
    if (!fi.exists()) return false;
    // Folders carry the execute permission too, so they are excluded here.
    if (fi.isExecutable() && !fi.isDir())
        return QProcess::startDetached(fi.absoluteFilePath(), QProcess::splitCommand(parameters), folder);
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
}

QString TCommonSystem::WindowsDefaultPrinterName() const {
    platform::ServerPrinter current{QString()};
    return current.printerName();
}

QString TCommonSystem::WindowsUserName() const {
    // getpwuid can return null without setting errno when the user has no entry. Clearing it first
    // keeps a stale error out of the message, and ENOENT is used instead.
    errno = 0;
    const passwd* pw = ::getpwuid(::geteuid());
    if (!pw || !pw->pw_name) throw Exception(QString::fromLocal8Bit(std::strerror(errno ? errno : ENOENT)));
    return QString::fromLocal8Bit(pw->pw_name);
}

QString TCommonSystem::WindowsComputerName() const {
    char name[256] = {};
    // The last byte is held back and stays zero, since a truncated name may come without a
    // terminator.
    if (::gethostname(name, sizeof name - 1) != 0) throw Exception(QString::fromLocal8Bit(std::strerror(errno)));
    return QString::fromLocal8Bit(name);
}

QString TCommonSystem::CurrentDir() const { return withSlash(QDir::currentPath()); }

QString TCommonSystem::ApplicationDir() const {
    // Empty inside a library: the code then serves another program.
    const QString exe = selfExecutable();
    if (thisModule() != exe) return QString();
    return withSlash(QFileInfo(exe).absolutePath());
}

// The test is the change of folder itself, so a folder that exists but cannot be entered gives
// false. On success the process stays there.
bool TCommonSystem::FolderExists(const QString& folder) const { return QDir::setCurrent(folder); }

bool TCommonSystem::CreateFolder(const QString& folder) const {
    // The result of mkpath is not needed: entering the folder decides the answer, whether it was
    // new or already there.
    QDir().mkpath(folder);
    return QDir::setCurrent(folder);
}

// Eight characters, a dot and three more, 12 in all. The bound 36 leaves out the alphabet's
// closing zero byte.
QString TCommonSystem::RandomFileName() const {
    static const char alphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString name;
    while (name.size() < 12) {
        if (name.size() == 8) name += QLatin1Char('.');
        else name += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(36)]);
    }
    return name;
}

// Draws again until no such file exists. Nothing is created, and an empty folder gives a name
// relative to the current one.
QString TCommonSystem::UniqueRandomFileName(const QString& folder) const {
    const QString base = withSlash(folder);
    QString name;
    do {
        name = base + RandomFileName();
    } while (QFileInfo::exists(name));
    return name;
}

bool TCommonSystem::DriveBytesFreeAndUsed(const QString& path, int64_t& freeBytes, int64_t& totalBytes) const {
    const QStorageInfo info(path);
    // On false both output values are left untouched.
    if (!info.isValid() || !info.isReady()) return false;
    freeBytes = info.bytesAvailable();
    totalBytes = info.bytesTotal();
    return true;
}

TDateTime TCommonSystem::FileDate(const QString& fileName) const {
    const QFileInfo fi(fileName);
    // The sentinel lies far beyond real dates, so a missing file compares as newer than an
    // existing one.
    if (!fi.exists()) return 2147483647.0;
    return platform::toDateTimeValue(fi.lastModified());
}

// The source is read whole into memory before the destination is touched, so an unreadable source
// leaves the old destination in place.
bool TCommonSystem::FileCopy(const QString& source, const QString& destination, bool failIfExists) const {
    if (failIfExists && QFileInfo::exists(destination)) return false;
    const std::optional<QByteArray> data = platform::readWholeFile(source);
    if (!data) return false;
    return platform::replaceFileAtomic(destination, *data);
}

// The lines are encoded into one buffer and handed over in a single write, each ending in CR LF.
// An empty list still opens the file and creates it when missing; a new file gets owner-only
// access.
bool TCommonSystem::FileAppendStrings(const QString& fileName, const QStringList& lines) const {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += platform::toCp1252(line);
        bytes += "\r\n";
    }
    platform::FileHandle fd(platform::files().open(fileName, O_WRONLY | O_CREAT | O_APPEND,
                                                   platform::ShareMode::DenyNone, 0600));
    if (!fd.valid()) return false;
    return platform::writeExact(fd.get(), bytes.constData(), bytes.size());
}

QString TCommonSystem::PathAbsolute(const QString& path, const QString& baseFolder) const {
    TPath p;
    p.SetPath(path);
    if (p.IsRelative()) p.SetAbsolute(withSlash(baseFolder));
    return p.Path;
}

QString TCommonSystem::GetModulePath() const { return thisModule(); }

int TCommonSystem::CPUSpeed() const {
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine();
        if (line.startsWith("cpu MHz")) {
            const qsizetype colon = line.indexOf(':');
            bool ok = false;
            const double mhz = line.mid(colon + 1).trimmed().toDouble(&ok);
            return ok ? int(mhz + 0.5) : 0;
        }
    }
    return 0;
}

// Prepending lists the addresses in reverse order of the interfaces. Without one the host name is
// used, and that call may raise. The result is 0 in both cases.
int TCommonSystem::GetLocalIP(QString& text) const {
    QStringList addresses;
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) addresses.prepend(a.toString());
    text = addresses.isEmpty() ? WindowsComputerName() : addresses.join(QStringLiteral(", "));
    return 0;
}

QString TCommonSystem::IPAddress() const {
    QString text;
    GetLocalIP(text);
    return text;
}

// Adds to the list without clearing it, in ascending order, for example COM3: for number 3.
void TCommonSystem::AvailableComPorts(QStringList& list) const {
    for (int n = 1; n <= platform::SerialPort::MaxComNumber; ++n) {
        const QString device = platform::SerialPort::deviceForComNumber(n);
        if (!device.isEmpty() && QFileInfo::exists(device)) list.append(QStringLiteral("COM%1:").arg(n));
    }
}

} // namespace framework
