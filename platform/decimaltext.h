#pragma once
// A whole number's decimal text written into a caller's buffer, as
// QString::number spells it, for texts built a character at a time. Any
// thread.

#include <cstdint>

namespace platform {

// The most characters SpellDecimal writes: 19 digits and a minus sign.
constexpr int DecimalTextMax = 20;

// Writes v's digits (a '-' first for a negative) so that they end just
// before `end`, and answers where they begin. The DecimalTextMax characters
// before `end` must be the caller's.
inline char16_t* SpellDecimal(int64_t v, char16_t* end) {
    uint64_t m = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
    do {
        *--end = char16_t(u'0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (v < 0) *--end = u'-';
    return end;
}

} // namespace platform
