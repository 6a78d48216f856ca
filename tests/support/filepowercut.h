#pragma once
// A file layer that keeps what a power cut would leave of the program's own
// files (SQLite's files have SqlitePowerCut, sqlitepowercut.h).

#include <atomic>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <QByteArray>
#include <QFile>
#include <QString>
#include "platform/files.h"

namespace testsupport {

// What each file would hold after a power cut: its bytes at its last sync
// (as it was when first opened here, for a file that was there before; gone
// for one never synced). Syncs can be made to fail. While `off` is set the
// power has gone already: syncs still reach the disk, but not what cut()
// leaves (a run's workers may be stopped then, whatever they sync).
class PowerCut : public platform::FileLayer {
public:
    static QByteArray WholeFile(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    int open(const QString& path, int flags, platform::ShareMode share, int perm) override {
        const bool existed = QFile::exists(path);
        const int fd = FileLayer::open(path, flags, share, perm);
        std::lock_guard lock(mu_);
        if (fd >= 0) paths_[fd] = path;
        if (fd >= 0 && existed && !durable_.count(path)) durable_[path] = WholeFile(path);
        if (fd >= 0) known_[path] = true;
        return fd;
    }
    int close(int fd) override {
        {
            std::lock_guard lock(mu_);
            paths_.erase(fd);
        }
        return FileLayer::close(fd);
    }
    bool sync(int fd) override {
        std::lock_guard lock(mu_);
        const auto p = paths_.find(fd);
        // Only the named file's syncs fail: the intake syncs other files on
        // its own thread too, in no fixed order against the shared worker.
        if (failSyncs > 0 && p != paths_.end() && p->second == failSyncsOf) {
            --failSyncs;
            return false;
        }
        if (!FileLayer::sync(fd)) return false;
        if (off) return true;
        if (p != paths_.end()) {
            // A handle on a file the name has left (removed, or another
            // renamed over it) puts nothing of the named file on disk.
            struct stat held {}, named {};
            if (::fstat(fd, &held) != 0 || ::stat(p->second.toLocal8Bit().constData(), &named) != 0 ||
                held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
                ++staleSyncs;
                return true;
            }
            durable_[p->second] = WholeFile(p->second);
        }
        ++syncs;
        return true;
    }
    bool rename(const QString& from, const QString& to) override {
        if (!FileLayer::rename(from, to)) return false;
        std::lock_guard lock(mu_);
        if (durable_.count(from)) durable_[to] = durable_[from];
        known_[to] = true;
        return true;
    }
    QByteArray durable(const QString& path) {
        std::lock_guard lock(mu_);
        const auto d = durable_.find(path);
        return d == durable_.end() ? QByteArray() : d->second;
    }
    // Every file as its last sync left it, and the power on again; the
    // handles stay open on them.
    void cut() {
        std::lock_guard lock(mu_);
        for (const auto& [path, known] : known_) {
            const auto d = durable_.find(path);
            QFile f(path);
            if (d == durable_.end()) {
                if (f.open(QIODevice::ReadWrite)) f.resize(0);
                continue;
            }
            if (f.open(QIODevice::ReadWrite)) {
                f.resize(0);
                f.write(d->second);
            }
        }
        off = false;
    }
    std::atomic<bool> off{false};
    int failSyncs = 0;
    QString failSyncsOf;
    int syncs = 0;
    // Syncs through a handle on a file its name no longer holds.
    int staleSyncs = 0;

private:
    std::mutex mu_;
    std::map<int, QString> paths_;
    std::map<QString, QByteArray> durable_;
    std::map<QString, bool> known_;
};

} // namespace testsupport
