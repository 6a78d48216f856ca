#pragma once
// The dot cell of the tills' own characters: 6 dots wide, 11 rows high, one
// row byte per row, top row first. Column j (0 leftmost) is the bit
// 0x80 >> (j + 2); the two highest bits are never set.

#include <cstdint>

namespace setup::system {

constexpr int FontCellWidth = 6;
constexpr int FontCellHeight = 11;

constexpr uint8_t FontDotMask(int column) { return uint8_t(0x80u >> (column + 2)); }
constexpr bool FontDotSet(uint8_t row, int column) { return (row & FontDotMask(column)) != 0; }

} // namespace setup::system
