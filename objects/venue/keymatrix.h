#pragma once
// Where a key number stands on the fixed key matrices of the three terminal
// types that have one: rows 1 to 11, columns from 1; -1 marks a cell with no
// key. A key number above a level's range is on a further level (see
// KeyPosition).

#include <cstdint>

namespace objects::venue {

inline constexpr int kSRTerminalType = 1;
inline constexpr int kDMTerminalType = 7;
inline constexpr int kFKTerminalType = 21;

inline constexpr int map_sr_keys[11][11] = {
    {3, 2, 1, 0, 35, 34, 33, 32, 64, 72, 80},
    {7, 6, 5, 4, 39, 38, 37, 36, 65, 73, 81},
    {11, 10, 9, 8, 43, 42, 41, 40, 66, 74, 82},
    {15, 14, 13, 12, 47, 46, 45, 44, 67, 75, 83},
    {19, 18, 17, 16, 51, 50, 49, 48, 68, 76, 84},
    {23, 22, 21, 20, 55, 54, 53, 52, 69, 77, 85},
    {27, 26, 25, 24, 59, 58, 57, 56, 70, 78, 86},
    {31, 30, 29, 28, 63, 62, 61, 60, 71, 79, 87},
    {117, 118, 119, 95, 94, 93, 92, 91, 90, 89, 88},
    {114, 115, 116, 103, 102, 101, 100, 99, 98, 97, 96},
    {120, 112, 113, 111, 110, 109, 108, 107, 106, 105, 104},
};

inline constexpr int map_dm_keys[11][10] = {
    {-1, -1, -1, -1, 0, 1, 2, 3, 4, 5},
    {-1, -1, -1, -1, 6, 7, 8, 9, 10, 11},
    {-1, -1, -1, -1, 12, 13, 14, 15, 16, 17},
    {-1, -1, -1, -1, 18, 19, 20, 21, 22, 23},
    {-1, -1, -1, -1, 24, 25, 26, 27, 28, 29},
    {-1, -1, -1, -1, 30, 31, 32, 33, 34, 35},
    {-1, -1, -1, -1, 256, 257, 258, 259, 260, 261},
    {216, 217, 218, 219, 220, 221, 222, 223, 224, 225},
    {226, 227, 228, 229, 230, 231, 232, 233, 234, 235},
    {236, 237, 238, 239, 240, 241, 242, 243, 244, 245},
    {246, 247, 248, 249, 250, 251, 252, 253, 254, 255},
};

inline constexpr int map_fk_keys[11][7] = {
    {80, 81, 82, 83, 84, 85, 86},
    {88, 89, 90, 91, 92, 93, 94},
    {96, 97, 98, 99, 100, 101, 102},
    {104, 105, 106, 107, 108, 109, 110},
    {112, 113, 114, 115, 116, 117, 118},
    {120, 121, 122, 123, 124, 125, 126},
    {35, 39, 43, 47, 51, 55, 59},
    {0, 4, 8, 12, 16, 20, 24},
    {1, 5, 9, 13, 17, 21, 25},
    {2, 6, 10, 14, 18, 22, 26},
    {3, 7, 11, 15, 19, 23, 27},
};

// Sets level, row and column of the key number on the terminal type's
// matrix. Row and column keep what they held when the number is not on it
// (a negative number is never looked for); another terminal type sets
// nothing.
void KeyPosition(qint64 keyNumber, int terminalTypeID, int& row, int& column, int& level);

} // namespace objects::venue
