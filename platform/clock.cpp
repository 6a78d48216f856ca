#include "platform/clock.h"
#include "platform/localzone.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace platform {

namespace {
Clock& realClock() { static Clock c; return c; }
std::atomic<Clock*> current{nullptr};
} // namespace

QDateTime Clock::now() const { return QDateTime::currentDateTime(); }

uint32_t Clock::ticks() const {
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void settleLocalTimeZone() {
    if (std::getenv("TZ")) return;
    ::setenv("TZ", ":/etc/localtime", 0);
    ::tzset();
}

Clock& clock() { Clock* c = current.load(); return c ? *c : realClock(); }

ScopedClock::ScopedClock(Clock* c) : previous_(current.exchange(c)) {}
ScopedClock::~ScopedClock() { current.store(previous_); }

} // namespace platform
