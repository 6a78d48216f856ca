#pragma once
// Waits for a condition with a time limit while the calling thread's event
// loop keeps running (sockets, timers and queued calls are delivered).
// Tests never sleep for a fixed time; they wait for what they expect.
// The limit only ends a wait that has already failed, so it is wide: on a
// loaded machine a sync to disk alone can take seconds. A wait that checks
// that nothing happens gives its own, shorter time.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace testsupport {

template <typename Pred>
bool waitFor(Pred pred, int timeoutMs = 30000) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (pred()) return true;
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

} // namespace testsupport
