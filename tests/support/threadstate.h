#pragma once
// Whether a thread of this process is asleep in the kernel (waiting for a
// lock, a condition or a time), read from /proc. A test that must show a
// thread has not got past a point waits for the thread to be asleep there:
// a thread that was let through never sleeps on the way, it runs on.

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>
#include <QFile>
#include <QString>

namespace testsupport {

inline pid_t currentThreadId() { return pid_t(::syscall(SYS_gettid)); }

inline bool threadSleeping(pid_t tid) {
    QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    // "tid (name) S ...": the name may hold spaces and parentheses.
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() && line[close + 2] == 'S';
}

} // namespace testsupport
