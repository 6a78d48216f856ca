/*
 * Puts the POSIX file calls behind a virtual layer and builds whole-file operations on top of it.
 * The helpers ask files() for the layer at the time of use, so a ScopedFileLayer changes what they
 * work on, while folder creation and the handling of permission bits call the system directly.
 * Failures come back as -1, false, an empty string or nullopt. Replacing a file means writing,
 * syncing and renaming a temporary; the cleanup function recognises such a temporary by the shape
 * of its name.
 */
#include "platform/files.h"

#include <cerrno>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

namespace {
FileLayer& realLayer() {
    static FileLayer layer;
    return layer;
}
// Null means no substitute is installed, and files() falls back to the real layer.
std::atomic<FileLayer*> current{nullptr};
QByteArray native(const QString& p) { return QFile::encodeName(p); }
} // namespace

FileLayer& files() {
    FileLayer* l = current.load();
    return l ? *l : realLayer();
}

// The exchange installs the new layer and fetches the old one in a single step. Nested scopes must
// end in reverse order, since each destructor puts back what its own constructor found.
ScopedFileLayer::ScopedFileLayer(FileLayer* layer) : previous_(current.exchange(layer)) {}
ScopedFileLayer::~ScopedFileLayer() { current.store(previous_); }

int FileLayer::open(const QString& path, int flags, ShareMode share, int perm) {
    int fd;
    // A signal that interrupts the call is no failure, so EINTR starts it again; the transfers
    // below do the same.
    do fd = ::open(native(path).constData(), flags | O_CLOEXEC, perm);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    int lock = 0;
    // O_RDWR counts as writing too. Under DenyWrite, O_WRONLY | O_CREAT therefore takes LOCK_EX
    // and plain O_RDONLY takes LOCK_SH.
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    switch (share) {
    case ShareMode::Exclusive: lock = LOCK_EX; break;
    case ShareMode::DenyWrite: lock = writing ? LOCK_EX : LOCK_SH; break;
    case ShareMode::DenyNone: lock = 0; break;
    }
    // The lock belongs to the open file and goes when its last descriptor is closed, which is why
    // the layer has no unlock call.
    if (lock && ::flock(fd, lock | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

qint64 FileLayer::read(int fd, void* buf, qint64 len) {
    ssize_t n;
    do n = ::read(fd, buf, size_t(len));
    while (n < 0 && errno == EINTR);
    return n;
}

qint64 FileLayer::write(int fd, const void* buf, qint64 len) {
    ssize_t n;
    do n = ::write(fd, buf, size_t(len));
    while (n < 0 && errno == EINTR);
    return n;
}

qint64 FileLayer::readAt(int fd, void* buf, qint64 len, qint64 offset) {
    ssize_t n;
    do n = ::pread(fd, buf, size_t(len), off_t(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

qint64 FileLayer::writeAt(int fd, const void* buf, qint64 len, qint64 offset) {
    ssize_t n;
    do n = ::pwrite(fd, buf, size_t(len), off_t(offset));
    while (n < 0 && errno == EINTR);
    return n;
}

qint64 FileLayer::seek(int fd, qint64 offset, int whence) { return ::lseek(fd, offset, whence); }

qint64 FileLayer::size(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return -1;
    return st.st_size;
}

bool FileLayer::truncate(int fd, qint64 length) { return ::ftruncate(fd, length) == 0; }
bool FileLayer::sync(int fd) { return ::fsync(fd) == 0; }
int FileLayer::close(int fd) { return ::close(fd); }

bool FileLayer::rename(const QString& from, const QString& to) {
    return ::rename(native(from).constData(), native(to).constData()) == 0;
}

bool FileLayer::remove(const QString& path) { return ::unlink(native(path).constData()) == 0; }

bool FileLayer::exists(const QString& path) { return ::access(native(path).constData(), F_OK) == 0; }

bool FileLayer::syncFolder(const QString& folder) {
    // A rename or removal changes the folder's entries, so making it last takes an fsync of the
    // folder itself.
    int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool readExact(int fd, void* buf, qint64 len) {
    auto* p = static_cast<char*>(buf);
    while (len > 0) {
        qint64 n = files().read(fd, p, len);
        // Zero means the end of the file and fails here, as bytes are still wanted. For 10 bytes,
        // reads of 6 and 4 succeed; 6 and then 0 answers false with buf partly filled.
        if (n <= 0) return false;
        p += n;
        len -= n;
    }
    return true;
}

bool writeExact(int fd, const void* buf, qint64 len) {
    auto* p = static_cast<const char*>(buf);
    while (len > 0) {
        qint64 n = files().write(fd, p, len);
        if (n <= 0) return false;
        p += n;
        len -= n;
    }
    return true;
}

bool readExactAt(int fd, void* buf, qint64 len, qint64 offset) {
    auto* p = static_cast<char*>(buf);
    while (len > 0) {
        const qint64 n = files().readAt(fd, p, len, offset);
        if (n <= 0) return false;
        p += n;
        len -= n;
        // pread does not move the handle's position, so the offset has to advance together with
        // the pointer.
        offset += n;
    }
    return true;
}

bool writeExactAt(int fd, const void* buf, qint64 len, qint64 offset) {
    auto* p = static_cast<const char*>(buf);
    while (len > 0) {
        const qint64 n = files().writeAt(fd, p, len, offset);
        if (n <= 0) return false;
        p += n;
        len -= n;
        offset += n;
    }
    return true;
}

bool replaceFileAtomic(const QString& path, const QByteArray& data) {
    static std::atomic<unsigned> serial{0};
    // The pid tells processes apart and the serial tells calls within one process apart: a.db in
    // process 812 gives a.db.812.0.tmp at first, then a.db.812.1.tmp. Staying in the target's
    // folder keeps the rename within one file system.
    const QString tmp = path + QStringLiteral(".%1.%2.tmp").arg(::getpid()).arg(serial++);
    FileLayer& fl = files();
    // The replacement is no more open than the file it replaces.
    struct stat old;
    const bool replacing = ::stat(native(path).constData(), &old) == 0;
    const mode_t perm = replacing ? (old.st_mode & 07777) : 0600;
    int fd = fl.open(tmp, O_WRONLY | O_CREAT | O_TRUNC, ShareMode::Exclusive, int(perm));
    if (fd < 0) return false;
    // open(2) narrows the mode by the umask; the old file's bits are kept as they were.
    if (replacing) ::fchmod(fd, perm);
    // The data is synced before the rename; otherwise a crash could leave the final name on
    // incomplete contents.
    bool ok = writeExact(fd, data.constData(), data.size()) && fl.sync(fd);
    // The handle is closed whatever happened before, and an error from close also prevents the
    // rename.
    ok = (fl.close(fd) == 0) && ok;
    if (ok) ok = fl.rename(tmp, path);
    if (!ok) {
        fl.remove(tmp);
        return false;
    }
    // The new file is already in place here, so the result of the folder sync does not change the
    // answer.
    fl.syncFolder(QFileInfo(path).absolutePath());
    return true;
}

bool makeOwnerFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    QByteArray path = native(clean);
    // Each prefix that ends before a slash or at the end is created in turn; starting at 1 skips
    // the root. For /a/b that makes /a, then /a/b.
    for (qsizetype i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/') continue;
        const QByteArray part = path.left(i);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st;
    // mkdir reports EEXIST for a plain file of that name as well, so the final path is checked to
    // be a folder.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QStringList removeInterruptedReplaces(const QString& folder) {
    // Two all-digit parts must stand before the ending: a.db.812.0.tmp matches, a.tmp does not.
    static const QRegularExpression temporary(QStringLiteral("^.+\\.[0-9]+\\.[0-9]+\\.tmp$"));
    QStringList removed;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!temporary.match(name).hasMatch()) continue;
        if (files().remove(dir.filePath(name))) removed << name;
    }
    if (!removed.isEmpty()) files().syncFolder(dir.absolutePath());
    return removed;
}

QString keepCopyAside(const QString& path, const QByteArray& bytes) {
    const QString base = path + QStringLiteral(".damaged");
    for (int n = 0; n < 1000; ++n) {
        const QString aside = n == 0 ? base : base + QLatin1Char('.') + QString::number(n);
        if (files().exists(aside)) {
            // A copy that cannot be read gives nullopt, which equals no byte array, so its name is
            // passed over and the next number is tried.
            if (readWholeFile(aside) == bytes) return aside;
            continue;
        }
        return replaceFileAtomic(aside, bytes) ? aside : QString();
    }
    return {};
}

std::optional<QByteArray> readWholeFile(const QString& path) {
    FileHandle fh(files().open(path, O_RDONLY, ShareMode::DenyNone));
    if (!fh.valid()) return std::nullopt;
    qint64 sz = files().size(fh.get());
    if (sz < 0) return std::nullopt;
    QByteArray out;
    out.resize(sz);
    // An empty file answers an empty array, not nullopt. A file that shrinks after its size was
    // taken ends the read early and answers nullopt.
    if (sz > 0 && !readExact(fh.get(), out.data(), sz)) return std::nullopt;
    return out;
}

} // namespace platform
