#pragma once
// Small record layouts, file builders and failing file layers for the record
// store tests. Record files are built byte by byte so a test states exactly
// what the file holds.

#include <cstdint>
#include <initializer_list>
#include <QByteArray>
#include <QSet>
#include <QDateTime>
#include <QFile>
#include <QString>
#include "platform/clock.h"
#include "platform/files.h"
#include "tillstore/recordfile.h"
#include "tests/support/fixedclock.h"
#include "tests/support/refusedopen.h"

namespace storefixtures {

// Record of the small test layouts: key word at 0, flag word at 2, then a
// payload word at 4 and filler up to the base size.
inline QByteArray record(uint16_t key, uint16_t payload, int baseSize = 8, uint16_t flag = 0) {
    QByteArray r(baseSize, '\0');
    r[0] = char(key & 0xFF);
    r[1] = char(key >> 8);
    r[2] = char(flag & 0xFF);
    r[3] = char(flag >> 8);
    r[4] = char(payload & 0xFF);
    r[5] = char(payload >> 8);
    return r;
}

// A record file kept beside the tests, named for the fault it provokes.
inline QByteArray fixture(const char* name) {
    QFile f(QStringLiteral(TILLSTORE_FIXTURES) + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

inline uint16_t word(const QByteArray& b, int at) { return uint16_t(uint8_t(b[at]) | (uint8_t(b[at + 1]) << 8)); }
inline uint32_t dword(const QByteArray& b, int at) { return uint32_t(word(b, at)) | (uint32_t(word(b, at + 2)) << 16); }
inline uint16_t word(const uint8_t* p, int at) { return uint16_t(p[at] | (p[at + 1] << 8)); }

// A current header for the given layout, then the records.
inline QByteArray recordFile(std::initializer_list<QByteArray> records, uint32_t baseSize = 8, uint32_t countOffset = 0,
                             uint32_t elementSize = 1) {
    QByteArray f = tillstore::recordfile::BuildHeader(baseSize, countOffset, elementSize, "Test system file ",
                                                      QDateTime(QDate(2021, 3, 5), QTime(10, 0)), true);
    for (const QByteArray& r : records) f += r;
    return f;
}

// The records of a file, from byte 150, in pieces of `size` bytes.
inline QList<QByteArray> recordsOf(const QByteArray& file, int size) {
    QList<QByteArray> out;
    for (int at = tillstore::recordfile::HeaderSize; at + size <= file.size(); at += size) out << file.mid(at, size);
    return out;
}

using testsupport::FixedClock;

// Writes fail once a byte budget is spent, as a full disk or a crash cuts
// them short.
class FailingWrites : public platform::FileLayer {
public:
    explicit FailingWrites(qint64 budget) : budget_(budget) {}
    qint64 write(int fd, const void* buf, qint64 len) override {
        const qint64 n = take(len);
        return n < 0 ? -1 : FileLayer::write(fd, buf, n);
    }
    qint64 writeAt(int fd, const void* buf, qint64 len, qint64 offset) override {
        const qint64 n = take(len);
        return n < 0 ? -1 : FileLayer::writeAt(fd, buf, n, offset);
    }
private:
    qint64 take(qint64 len) {
        if (budget_ <= 0) return -1;
        const qint64 n = std::min(len, budget_);
        budget_ -= n;
        return n;
    }
    qint64 budget_;
};

using testsupport::RefusedOpen;

// Counts writes and renames: proves that nothing touched the disk.
class CountingLayer : public platform::FileLayer {
public:
    qint64 write(int fd, const void* buf, qint64 len) override {
        ++writes;
        return FileLayer::write(fd, buf, len);
    }
    qint64 writeAt(int fd, const void* buf, qint64 len, qint64 offset) override {
        ++writes;
        return FileLayer::writeAt(fd, buf, len, offset);
    }
    bool rename(const QString& from, const QString& to) override {
        ++renames;
        return FileLayer::rename(from, to);
    }
    int open(const QString& path, int flags, platform::ShareMode share, int perm) override {
        if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT)) ++writeOpens;
        return FileLayer::open(path, flags, share, perm);
    }
    int writes = 0;
    int renames = 0;
    int writeOpens = 0;
};

} // namespace storefixtures

namespace storefixtures {

// Writes to one file fail once `budget` bytes have gone to it, as a crash or
// a full disk would cut them; with `recover` the writes after the first
// failure succeed again (an undo can still be written), without it they all
// fail (as after a crash).
class FailingFileWrites : public platform::FileLayer {
public:
    FailingFileWrites(QString path, qint64 budget, bool recover)
        : path_(std::move(path)), budget_(budget), recover_(recover) {}
    int open(const QString& path, int flags, platform::ShareMode share, int perm) override {
        const int fd = FileLayer::open(path, flags, share, perm);
        if (fd >= 0 && path == path_) fds_.insert(fd);
        return fd;
    }
    int close(int fd) override {
        fds_.remove(fd);
        return FileLayer::close(fd);
    }
    qint64 write(int fd, const void* buf, qint64 len) override {
        const qint64 n = take(fd, len);
        return n < 0 ? -1 : FileLayer::write(fd, buf, n);
    }
    qint64 writeAt(int fd, const void* buf, qint64 len, qint64 offset) override {
        const qint64 n = take(fd, len);
        return n < 0 ? -1 : FileLayer::writeAt(fd, buf, n, offset);
    }
    bool truncate(int fd, qint64 length) override {
        if (fds_.contains(fd) && failed_ && !recover_) return false;
        return FileLayer::truncate(fd, length);
    }
private:
    // How much of a write to one file goes through; -1: none.
    qint64 take(int fd, qint64 len) {
        if (!fds_.contains(fd) || (failed_ && recover_)) return len;
        if (budget_ <= 0) {
            failed_ = true;
            return -1;
        }
        const qint64 n = std::min(len, budget_);
        budget_ -= n;
        return n;
    }
    QString path_;
    qint64 budget_;
    bool recover_;
    bool failed_ = false;
    QSet<int> fds_;
};

} // namespace storefixtures
