#pragma once
// A clock that runs with the real one and that a test moves on at once:
// both the wall time and the millisecond tick jump by what it skips, so a
// program under test sees that much time pass without the test waiting
// for it. Put in place with platform::ScopedClock; read from any thread.

#include <atomic>
#include <cstdint>
#include <QDateTime>

#include "platform/clock.h"

namespace testsupport {

class SkippingClock final : public platform::Clock {
public:
    QDateTime now() const override { return platform::Clock::now().addMSecs(skipped_.load()); }
    uint32_t ticks() const override { return platform::Clock::ticks() + uint32_t(skipped_.load()); }
    void skip(int64_t ms) { skipped_ += ms; }
    int64_t skipped() const { return skipped_.load(); }

private:
    std::atomic<int64_t> skipped_{0};
};

} // namespace testsupport
