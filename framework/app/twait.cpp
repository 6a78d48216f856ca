/*
 * SetWait stores the length, Execute starts the one-shot timer before it enters the loop, and
 * TimerOnTimer clears the waiting flag and quits the loop, which lets Execute return.
 */
#include "framework/app/twait.h"

namespace framework {

TWait::TWait() {
    Timer.setInterval(1000);
    Timer.setSingleShot(true);
    Timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&Timer, &QTimer::timeout, [this] { TimerOnTimer(); });
}

void TWait::SetWait(int milliseconds) {
    interval_ = milliseconds;
    Timer.setInterval(milliseconds);
}

void TWait::Execute() {
    if (interval_ <= 0) return;
    waiting_ = true;
    Timer.start();
    loop_.exec();
}

void TWait::TimerOnTimer() {
    waiting_ = false;
    Timer.stop();
    loop_.quit();
}

void Wait(int milliseconds) {
    TWait w;
    w.SetWait(milliseconds);
    w.Execute();
}

} // namespace framework
