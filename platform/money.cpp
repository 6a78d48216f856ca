#include "platform/money.h"

#include <cmath>

namespace platform {

Money Money::fromDouble(double amount) { return Money(std::llround(amount * double(UnitsPerWhole))); }

Money Money::fromCentsDouble(double cents) { return Money(std::llround(cents * double(UnitsPerCent))); }

int64_t Money::divide(int64_t n, int64_t d, Rounding r) {
    const int64_t q = n / d;
    const int64_t rem = n % d;
    if (r == Rounding::TowardZero || rem == 0) return q;
    // Half up: a remainder of half the divisor or more moves away from zero.
    const int64_t twice = rem < 0 ? -2 * rem : 2 * rem;
    if (twice >= d) return n < 0 ? q - 1 : q + 1;
    return q;
}

Money Money::timesDecimal(int64_t mantissa, int decimals, Rounding r) const {
    int64_t scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    return Money(divide(v_ * mantissa, scale, r));
}

} // namespace platform
