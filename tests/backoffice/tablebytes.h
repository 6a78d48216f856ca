#pragma once
// The bytes of a till's table packets as the tests write them: little-endian
// numbers, a sale entry (product, quantity, price) and a text group.
#include <cstdint>
#include <QByteArray>

namespace backofficetest {
namespace {

inline QByteArray u16(uint16_t v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }
inline QByteArray i32(int32_t v) {
    QByteArray b;
    for (int i = 0; i < 4; ++i) b.append(char((uint32_t(v) >> (8 * i)) & 0xFF));
    return b;
}
inline QByteArray entry(uint16_t plu, uint16_t quantity, int32_t price) { return u16(plu) + u16(quantity) + i32(price); }
// A text group of the till: its header and the 16 characters, zero-filled.
inline QByteArray textGroup(uint16_t plu, const QByteArray& text) {
    return entry(plu, 0xFFF4, 16) + text.leftJustified(16, '\0', true);
}

} // namespace
} // namespace backofficetest
