#pragma once
// Waits for a condition with a time limit while the calling thread's event
// loop keeps running (sockets, timers and queued calls are delivered).
// Tests never sleep for a fixed time; they wait for what they expect.
// The limit only ends a wait that has already failed, so it is wide: on a
// loaded machine a sync to disk alone can take seconds. No wait shows that
// something did not happen: an event that would have come after it does (a
// later message's answer, a journal line written after that point).

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace testsupport {

// The limit of every wait of the tests, and of the waits the simulated
// peers and pseudo-terminals make for the tests.
inline constexpr int WaitLimitMs = 30000;
// The limit of a wait for what the code under test does only once a time of
// its own has passed in real time (a peer's time-out): that time, and the
// shared limit on top.
constexpr int WaitLimitAfter(int ownMs) { return ownMs + WaitLimitMs; }

template <typename Pred>
bool waitFor(Pred pred, int timeoutMs = WaitLimitMs) {
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (pred()) return true;
        if (deadline.hasExpired()) return pred();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
}

} // namespace testsupport
