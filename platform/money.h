#pragma once
// Money: an amount held as a signed 64-bit count of ten-thousandths of the
// currency unit, the precision the settings store and the back office keep
// currency in. Sums and differences are exact; every step that leaves the
// ten-thousandths (to cents for a till record, to a double for display)
// names its rounding at the call.
//
// A plain value: any thread, no allocation. Construction from a double is the
// one place floating point enters; it takes the nearest ten-thousandth.

#include <cstdint>
#include <compare>

namespace platform {

enum class Rounding {
    TowardZero,  // the till commands' cents: 12.349 -> 12.34, -0.019 -> -0.01
    HalfUp,      // halves away from zero: 2.345 -> 2.35, -2.345 -> -2.35
};

class Money {
public:
    static constexpr int64_t UnitsPerCent = 100;
    static constexpr int64_t UnitsPerWhole = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(int64_t tenThousandths) { return Money(tenThousandths); }
    static constexpr Money fromCents(int64_t cents) { return Money(cents * UnitsPerCent); }
    // Nearest ten-thousandth of a currency amount (2.5 units = 2.5).
    static Money fromDouble(double amount);
    // Cents in a double (sale walk totals the Parts keep as doubles): taken to
    // the nearest ten-thousandth of a cent's hundredth, i.e. exact for whole
    // and fractional cents down to 0.01 cent.
    static Money fromCentsDouble(double cents);

    constexpr int64_t units() const { return v_; }
    int64_t cents(Rounding r) const { return divide(v_, UnitsPerCent, r); }
    // Cents as the double the display formats take (cents x 0.01 = units).
    double toDouble() const { return double(v_) / double(UnitsPerWhole); }
    double centsAsDouble() const { return double(v_) / double(UnitsPerCent); }
    // Rounded to whole cents, still as money.
    Money roundedToCents(Rounding r) const { return fromCents(cents(r)); }

    // The amount times a decimal factor mantissa x 10^-decimals (the scaled
    // quantities of the till records), rounded to ten-thousandths by r.
    Money timesDecimal(int64_t mantissa, int decimals, Rounding r) const;

    constexpr Money operator-() const { return Money(-v_); }
    constexpr Money operator+(Money o) const { return Money(v_ + o.v_); }
    constexpr Money operator-(Money o) const { return Money(v_ - o.v_); }
    constexpr Money& operator+=(Money o) { v_ += o.v_; return *this; }
    constexpr Money& operator-=(Money o) { v_ -= o.v_; return *this; }
    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return v_ == 0; }

    // n / d rounded by r (d > 0).
    static int64_t divide(int64_t n, int64_t d, Rounding r);

private:
    constexpr explicit Money(int64_t v) : v_(v) {}
    int64_t v_ = 0;
};

} // namespace platform
