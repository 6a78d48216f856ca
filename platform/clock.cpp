/*
 * Supplies the current time through a replaceable clock. clock() answers the one held in the
 * atomic pointer, or the system clock when that is null, and ScopedClock swaps the pointer for its
 * own lifetime.
 */
#include "platform/clock.h"
#include "platform/localzone.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {
class SystemClock final : public Clock {
public:
    QTime timeOfDay() const override {
        struct Second {
            // No present-day second equals -1, so a thread's first call always converts.
            qint64 at = -1;
            QTime time;
        };
        thread_local Second last;
        const qint64 second = QDateTime::currentMSecsSinceEpoch() / 1000;
        if (second != last.at) {
            const QTime t = QDateTime::fromSecsSinceEpoch(second).time();
            last = {second, t};
        }
        return last.time;
    }
};
Clock& realClock() { static SystemClock c; return c; }
std::atomic<Clock*> current{nullptr};
} // namespace

QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

QTime Clock::timeOfDay() const {
    const QTime t = now().time();
    // Milliseconds are dropped to match the whole seconds SystemClock answers.
    return QTime(t.hour(), t.minute(), t.second());
}

uint32_t Clock::ticks() const {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void settleLocalTimeZone() {
    // A TZ already in the environment wins.
    if (std::getenv("TZ")) return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

Clock& clock() { Clock* c = current.load(); return c ? *c : realClock(); }
bool systemClockInUse() { return current.load(std::memory_order_relaxed) == nullptr; }

// Nested scopes must end in reverse order, as each restores the clock it found.
ScopedClock::ScopedClock(Clock* c) : previous_(current.exchange(c)) {}
ScopedClock::~ScopedClock() { current.store(previous_); }

} // namespace platform
