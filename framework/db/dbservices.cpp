/*
 * Holds the process's one set of database-layer services, filled on first use with defaults that
 * need no screen, and appends text to files of the program folder. Callers share the set by
 * reference, so a member replaced by one is replaced for all.
 */
#include "framework/db/dbservices.h"

#include <cstdio>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

#include "platform/programfolder.h"

namespace framework::db {

namespace {
TDbServices defaults() {
    // Logging is left empty, which LogWanted reads as yes.
    TDbServices s;
    s.Log = [](const QString&, const QString&) {};
    s.Show = [](const QString& text, int) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); };
    s.ShowAndConfirm = [](const QString& text) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return false;
    };
    s.ConfirmDialog = [](const QString&) { return false; };
    s.MemoDialog = [](const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); };
    s.SetSQLCursor = [] {};
    s.ResetCursor = [] {};
    s.LogStringAndClose = AppendToProgramFile;
    return s;
}
} // namespace

TDbServices& DbServices() {
    static TDbServices services = defaults();
    return services;
}

void ResetDbServices() { DbServices() = defaults(); }

void AppendToProgramFile(const QString& fileName, const QString& text) {
    static std::mutex lock;
    const QByteArray path = platform::programPath(fileName).toLocal8Bit();
    QByteArray bytes = text.toLocal8Bit();
    bytes.append("\r\n");
    // One lock serves all files, so lines from several threads do not mix even when a write is
    // split.
    std::lock_guard<std::mutex> g(lock);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked: after 5 of 12, the next turn sends the
        // remaining 7.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            break;
        done += n;
    }
    ::close(fd);
}

} // namespace framework::db
