#pragma once
// File layer. Every record file, journal and data file goes through files(),
// so a test can put a layer in its place that fails or loses unsynced data.
//
// Share modes stand in for the Windows share flags and map onto flock(2) on
// the open file description:
//   Exclusive  -> LOCK_EX
//   DenyWrite  -> LOCK_EX when opened for writing, LOCK_SH when read-only
//   DenyNone   -> no lock
// so a second exclusive open of a file fails, readers that deny writing
// share, and a writer that denies writing keeps other deny-write opens out.
// Locks are non-blocking: a conflicting open answers -1 at once.

#include <fcntl.h>
#include <optional>
#include <memory>
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace platform {

enum class ShareMode { Exclusive, DenyWrite, DenyNone };

class FileLayer {
public:
    virtual ~FileLayer() = default;
    // flags are POSIX open flags (O_RDONLY, O_WRONLY, O_RDWR, O_CREAT,
    // O_TRUNC, O_APPEND); perm as for open(2). Answers a handle or -1.
    virtual int open(const QString& path, int flags, ShareMode share, int perm = 0600);
    virtual qint64 read(int fd, void* buf, qint64 len);
    virtual qint64 write(int fd, const void* buf, qint64 len);
    // Positioned transfers (pread/pwrite): the handle's own position stays.
    virtual qint64 readAt(int fd, void* buf, qint64 len, qint64 offset);
    virtual qint64 writeAt(int fd, const void* buf, qint64 len, qint64 offset);
    virtual qint64 seek(int fd, qint64 offset, int whence = SEEK_SET);
    virtual qint64 size(int fd);
    virtual bool truncate(int fd, qint64 length);
    virtual bool sync(int fd);
    virtual int close(int fd);
    virtual bool rename(const QString& from, const QString& to);
    virtual bool remove(const QString& path);
    virtual bool exists(const QString& path);
    virtual bool syncFolder(const QString& folder);
};

// The layer in force (the real one unless a test substituted another).
FileLayer& files();

// Puts a layer in place for the lifetime of this object (tests).
class ScopedFileLayer {
public:
    explicit ScopedFileLayer(FileLayer* layer);
    ~ScopedFileLayer();
    ScopedFileLayer(const ScopedFileLayer&) = delete;
    ScopedFileLayer& operator=(const ScopedFileLayer&) = delete;
private:
    FileLayer* previous_;
};

// Reads or writes exactly len bytes, looping over short transfers; false
// when the file ends early or an error occurs.
bool readExact(int fd, void* buf, qint64 len);
bool writeExact(int fd, const void* buf, qint64 len);
bool readExactAt(int fd, void* buf, qint64 len, qint64 offset);
bool writeExactAt(int fd, const void* buf, qint64 len, qint64 offset);

// Whole-file replace: the data goes to a temporary file beside the target
// ("<name>.<pid>.<serial>.tmp"), is synced and renamed over it. The new file
// keeps the permission bits of the one it replaces; a new file is owner-only
// (0600). On any failure the old file is untouched, the temporary is removed
// and the answer is false.
bool replaceFileAtomic(const QString& path, const QByteArray& data);

// Creates a folder and any missing parents owner-only (0700); true when it
// exists afterwards.
bool makeOwnerFolder(const QString& folder);

// Removes the temporaries that an interrupted replace left in a folder (the
// file they were meant to replace is still whole: the rename is the commit).
// Answers the names removed. Call only while no other instance writes there.
QStringList removeInterruptedReplaces(const QString& folder);

// Keeps a copy of bytes that are about to be given up (a damaged or unread
// file) beside the file: "<path>.damaged", or "<path>.damaged.<n>" when that
// name is taken by different bytes. A copy with the same bytes is reused.
// Answers the copy's path, empty when it could not be written.
QString keepCopyAside(const QString& path, const QByteArray& bytes);

// Whole-file read; nullopt when the file cannot be opened or read.
std::optional<QByteArray> readWholeFile(const QString& path);

// Closes a handle at scope end (handles of the file layer).
class FileHandle {
public:
    FileHandle() = default;
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle() { reset(); }
    FileHandle(FileHandle&& o) noexcept : fd_(o.release()) {}
    FileHandle& operator=(FileHandle&& o) noexcept { if (this != &o) { reset(); fd_ = o.release(); } return *this; }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { int f = fd_; fd_ = -1; return f; }
    void reset(int fd = -1) { if (fd_ >= 0) files().close(fd_); fd_ = fd; }
private:
    int fd_ = -1;
};

} // namespace platform
