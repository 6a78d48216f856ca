#pragma once
// A whole number's decimal text written into a caller's buffer (of char or
// char16_t), as QString::number spells it, for texts built a character at a
// time; and the same padded to a width, as printf pads it. Any thread.

#include <cstdint>

namespace platform {

// The most characters SpellDecimal writes: 19 digits and a minus sign.
constexpr int DecimalTextMax = 20;

// Writes m's digits so that they end just before `end`, and answers where
// they begin. The DecimalTextMax characters before `end` must be the caller's.
template <class C> C* SpellUnsigned(uint64_t m, C* end) {
    do {
        *--end = C('0' + m % 10);
        m /= 10;
    } while (m != 0);
    return end;
}

// Writes v's digits (a '-' first for a negative) so that they end just
// before `end`, and answers where they begin. The DecimalTextMax characters
// before `end` must be the caller's.
template <class C> C* SpellDecimal(int64_t v, C* end) {
    end = SpellUnsigned(v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v), end);
    if (v < 0) *--end = C('-');
    return end;
}

// Writes m's digits from `at`, after as many `fill` characters as make them
// `width` long (a longer number is written whole: printf's "%<width>u" with
// a blank fill, "%.<width>u" with a '0' for widths from 1), and answers the
// end of what it wrote.
template <class C> C* SpellPadded(uint64_t m, int width, C fill, C* at) {
    C digits[DecimalTextMax];
    C* const end = digits + DecimalTextMax;
    const C* begin = SpellUnsigned(m, end);
    for (int n = int(end - begin); n < width; ++n) *at++ = fill;
    while (begin != end) *at++ = *begin++;
    return at;
}

} // namespace platform
