#pragma once
// TWait: lets the main thread wait a given time while its events keep being
// delivered (a local event loop ended by a timer; the thread sleeps in the
// loop, it never spins). Handlers run inside the wait and may start another
// wait, which nests. A wait of 0 ms or less returns at once. Main thread
// (or any thread that runs a Qt event loop); nothing in the program calls
// it today.

#include <QEventLoop>
#include <QTimer>

namespace framework {

class TWait {
public:
    TWait();
    void SetWait(int milliseconds);
    void Execute();
    bool Waiting() const { return waiting_; }
private:
    void TimerOnTimer();
    QTimer Timer;
    QEventLoop loop_;
    bool waiting_ = false;
    int interval_ = 1000;
};

void Wait(int milliseconds);

} // namespace framework
