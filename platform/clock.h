#pragma once
// The clock the system reads: wall time and a 32-bit millisecond tick that
// wraps about every 49.7 days. Tests put their own clock in place.

#include <cstdint>
#include <QDateTime>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const;       // local wall time
    virtual uint32_t ticks() const;      // milliseconds, wrapping
    // The local time of day to the second, as now() gives it. The system's
    // clock turns the time into local time once a second on each thread,
    // not at every call (a sale stamps a score of journal lines).
    virtual QTime timeOfDay() const;
};

Clock& clock();
// Whether the system's own clock is read: no clock is put in its place.
bool systemClockInUse();

class ScopedClock {
public:
    explicit ScopedClock(Clock* c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
private:
    Clock* previous_;
};

inline uint32_t tickCount() { return clock().ticks(); }
// Milliseconds from `earlier` to `later`, correct across one wrap.
inline uint32_t ticksBetween(uint32_t earlier, uint32_t later) { return later - earlier; }
inline uint32_t ticksSince(uint32_t earlier) { return ticksBetween(earlier, tickCount()); }

} // namespace platform
