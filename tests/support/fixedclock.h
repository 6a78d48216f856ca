#pragma once
// A wall clock standing still at one moment, for code that stamps what it
// writes with the time of day; put in place with platform::ScopedClock.

#include <utility>

#include <QDateTime>

#include "platform/clock.h"

namespace testsupport {

class FixedClock : public platform::Clock {
public:
    explicit FixedClock(QDateTime at) : at_(std::move(at)) {}
    QDateTime now() const override { return at_; }

private:
    QDateTime at_;
};

} // namespace testsupport
