// The key-position grids of the keypad models, cell by cell against the
// published tables, the touch-screen rule, the positions that hold no key,
// the export's cell order and the way back from a key code to its place.
#include <gtest/gtest.h>

#include <set>

#include "setup/rpl/rplkeygrids.h"

using namespace setup::rpl;

namespace {

// Doubles as the value KeyIndexAtPosition is expected to return for a position without a key, so
// table cells and results compare directly.
constexpr int X = -1;

// Level-1 table rows as printed, from R1 and C1; then level 2 by its offset.
template <size_t Rows, size_t Columns>
void expectGrid(KeypadModel model, const int (&table)[Rows][Columns], int levelTwoOffset, int levels = 2) {
    // A model with one level passes levels = 1; the probes further down still run over levels 0 to
    // 3 for it.
    for (int level = 1; level <= levels; ++level)
        for (size_t r = 0; r < Rows; ++r)
            for (size_t c = 0; c < Columns; ++c) {
                const int one = table[r][c];
                // An empty cell must stay X before the offset is added. With an offset of 128 a
                // bare sum would turn X into 127, which looks like a real key; a real key 42
                // becomes 170.
                const int want = one == X ? X : level == 1 ? one : one + levelTwoOffset;
                // Table indexes start at 0 and positions at 1, hence the + 1 on both. The message
                // prints the position as a keypad line would write it.
                EXPECT_EQ(KeyIndexAtPosition(model, int(r + 1), int(c + 1), level), want)
                    << "R" << r + 1 << " C" << c + 1 << " L" << level;
            }
    // Around the table: nothing.
    for (int level = 0; level <= 3; ++level) {
        // The probes step just past each edge, and include levels 0 and 3 so that a level outside
        // the table cannot let a bad row or column through.
        EXPECT_EQ(KeyIndexAtPosition(model, int(Rows + 1), 1, level), X);
        EXPECT_EQ(KeyIndexAtPosition(model, 1, int(Columns + 1), level), X);
        EXPECT_EQ(KeyIndexAtPosition(model, 1, 0, level), X);
        EXPECT_EQ(KeyIndexAtPosition(model, 0, 1, level), X);
    }
    // R1 C1 is inside every grid, so here only the level makes the position invalid.
    EXPECT_EQ(KeyIndexAtPosition(model, 1, 1, 0), X);
}

} // namespace

TEST(RplKeyGrids, DextrelGridMatchesItsTable) {
    // The 121 cells hold keys 0 to 120 once each, one key more than the level offset of 120 used
    // below. That makes neighbouring levels share a key.
    const int k[11][11] = {
        {3, 2, 1, 0, 35, 34, 33, 32, 64, 72, 80},        {7, 6, 5, 4, 39, 38, 37, 36, 65, 73, 81},
        {11, 10, 9, 8, 43, 42, 41, 40, 66, 74, 82},      {15, 14, 13, 12, 47, 46, 45, 44, 67, 75, 83},
        {19, 18, 17, 16, 51, 50, 49, 48, 68, 76, 84},    {23, 22, 21, 20, 55, 54, 53, 52, 69, 77, 85},
        {27, 26, 25, 24, 59, 58, 57, 56, 70, 78, 86},    {31, 30, 29, 28, 63, 62, 61, 60, 71, 79, 87},
        {117, 118, 119, 95, 94, 93, 92, 91, 90, 89, 88}, {114, 115, 116, 103, 102, 101, 100, 99, 98, 97, 96},
        {120, 112, 113, 111, 110, 109, 108, 107, 106, 105, 104},
    };
    expectGrid(KeypadModel::Dextrel, k, 120, 2);
    // Level 3: row 1 keys 240-250, row 2 columns 1-4 keys 251-254, nothing else.
    for (int r = 1; r <= 11; ++r)
        for (int c = 1; c <= 11; ++c) {
            // R1 C11 gives 239 + 11 = 250 and R2 C4 gives 250 + 4 = 254. These 15 cells and the
            // 121 on each lower level add up to the 257 positions the export order test expects.
            const int want = r == 1 ? 239 + c : r == 2 && c <= 4 ? 250 + c : X;
            EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Dextrel, r, c, 3), want) << "R" << r << " C" << c << " L3";
        }
    // The next four checks pin the shared keys. Key 120 is both R11 C1 L1 and R1 C4 L2 (0 + 120),
    // and key 240 is both R11 C1 L2 (120 + 120) and R1 C1 L3.
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Dextrel, 11, 1, 1), 120);
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Dextrel, 1, 4, 2), 120);
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Dextrel, 11, 1, 2), 240);
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Dextrel, 1, 1, 3), 240);
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Dextrel, 1, 1, 4), X);
}

TEST(RplKeyGrids, Roziz645GridMatchesItsTable) {
    // Of the 170 cells 43 are empty, which leaves 127 keys. Key 3 is the one missing from 0 to
    // 127: the corner left of key 2 in the last row holds nothing.
    const int d[10][17] = {
        {X, X, X, X, X, X, X, X, X, X, 42, 43, 8, 9, 10, 11, X},
        {X, X, X, X, X, X, X, X, X, X, 74, 66, 40, 41, 44, 45, 46},
        {X, X, X, X, X, X, X, X, X, X, 82, 98, 90, 107, 99, 91, 75},
        {X, X, X, X, X, X, X, X, X, X, 122, 114, 106, 123, 115, 83, 67},
        {X, 19, 18, 17, 16, 51, 124, 116, 108, 100, 92, 84, 76, 68, 48, 49, 50},
        {23, 22, 21, 20, 55, 125, 117, 109, 101, 93, 85, 77, 69, 52, 53, 54, 47},
        {27, 26, 25, 24, 59, 126, 118, 110, 102, 94, 86, 78, 70, 56, 57, 58, 12},
        {31, 30, 29, 28, 63, 127, 119, 111, 103, 95, 87, 79, 71, 60, 61, 62, 13},
        {7, 6, 5, 4, 39, 121, 113, 105, 97, 89, 81, 73, 65, 36, 37, 38, 14},
        {X, 2, 1, 0, 35, 120, 112, 104, 96, 88, 80, 72, 64, 32, 33, 34, 15},
    };
    expectGrid(KeypadModel::Roziz645, d, 128);
    // A set drops repeats, so 254 entries from 2 x 127 filled cells show that no key occurs twice,
    // within a level or across the two.
    std::set<int> keys;
    for (int l = 1; l <= 2; ++l)
        for (int r = 1; r <= 10; ++r)
            for (int c = 1; c <= 17; ++c)
                if (int k = KeyIndexAtPosition(KeypadModel::Roziz645, r, c, l); k >= 0) keys.insert(k);
    EXPECT_EQ(keys.size(), 254u) << "127 keys a level";
    // 131 is key 3 moved up by the level offset of 128, so the gap must appear on both levels.
    EXPECT_EQ(keys.count(3) + keys.count(131), 0u);
}

TEST(RplKeyGrids, Roziz445GridMatchesItsTableOnOneLevel) {
    // Rows 5 and 6 differ only in column 1 (126 and 127). The other 17 columns repeat the same
    // key, so the 127 filled cells hold 110 different keys.
    const int e[10][18] = {
        {X, X, X, X, X, X, X, X, X, X, X, 72, 64, 32, 33, 34, X, X},
        {X, X, X, X, X, X, X, X, X, X, X, 73, 65, 36, 37, 38, X, X},
        {X, X, X, X, X, X, X, X, X, X, X, 39, 4, 5, 6, 7, X, X},
        {X, X, X, X, X, X, X, X, X, X, X, 35, 0, 1, 2, 3, X, X},
        {126, 118, 110, 102, 94, 86, 78, 70, 58, 57, 56, 59, 24, 25, 26, 27, 80, 81},
        {127, 118, 110, 102, 94, 86, 78, 70, 58, 57, 56, 59, 24, 25, 26, 27, 80, 81},
        {125, 117, 109, 101, 93, 85, 77, 69, 54, 53, 52, 55, 20, 21, 22, 23, 96, 97},
        {124, 116, 108, 100, 92, 84, 76, 68, 50, 49, 48, 51, 16, 17, 18, 19, 104, 105},
        {123, 115, 107, 99, 91, 83, 75, 67, 46, 45, 44, 47, 12, 13, 14, 15, 112, 113},
        {X, 114, 106, 98, 90, 82, 74, 66, 42, 41, 40, 43, 8, 9, 10, 11, 120, 121},
    };
    // With one level the offset is never added, so the 0 has no effect.
    expectGrid(KeypadModel::Roziz445, e, 0, 1);
    for (int r = 1; r <= 10; ++r)
        for (int c = 1; c <= 18; ++c) EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Roziz445, r, c, 2), X) << "no level 2";
}

TEST(RplKeyGrids, ConcessionGridMatchesItsTable) {
    int kc[11][7];
    const int rows[11][7] = {
        {80, 81, 82, 83, 84, 85, 86},        {88, 89, 90, 91, 92, 93, 94},       {96, 97, 98, 99, 100, 101, 102},
        {104, 105, 106, 107, 108, 109, 110}, {112, 113, 114, 115, 116, 117, 118}, {120, 121, 122, 123, 124, 125, 126},
        {35, 39, 43, 47, 51, 55, 59},        {0, 4, 8, 12, 16, 20, 24},           {1, 5, 9, 13, 17, 21, 25},
        {2, 6, 10, 14, 18, 22, 26},          {3, 7, 11, 15, 19, 23, 27},
    };
    // 77 is 11 rows by 7 columns. The count must follow the array sizes, or part of kc would be
    // compared without having been set.
    std::copy(&rows[0][0], &rows[0][0] + 77, &kc[0][0]);
    expectGrid(KeypadModel::Concession, kc, 128);
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Concession, 1, 8, 1), X);
}

TEST(RplKeyGrids, LoyaltyNodeGridMatchesItsTable) {
    // Level 2 adds 120, so R2 C3 becomes 2 + 120 = 122 and the largest key is 11 + 120 = 131.
    const int kl[2][3] = {{11, 7, 3}, {10, 6, 2}};
    expectGrid(KeypadModel::Loyalty, kl, 120);
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Loyalty, 2, 3, 2), 122);
    EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Loyalty, 5, 1, 1), X) << "rows beyond the node's two hold no key";
}

TEST(RplKeyGrids, TouchScreenRuleCoversItsThreeAreasOnly) {
    // The expected keys fit three blocks: row 0, columns 5-10 (256-261); six levels of rows 1-6,
    // columns 5-10 (0-215); and rows 7-10, columns 1-10 (216-255). In the middle block R3 C7 L4 is
    // 3 x 36 + 2 x 6 + 2 = 122. The X cases sit just outside the blocks.
    struct Case {
        int row, column, level, key;
    } cases[] = {
        {0, 5, 1, 256},   {0, 10, 1, 261},  {0, 4, 1, X},    {0, 11, 1, X},   {0, 5, 2, X},   {1, 5, 1, 0},
        {6, 10, 6, 215},  {1, 5, 2, 36},    {3, 7, 4, 122},  {1, 4, 1, X},    {1, 11, 1, X},  {1, 5, 7, X},
        {7, 1, 1, 216},   {10, 10, 1, 255}, {7, 1, 2, X},    {7, 0, 1, X},    {11, 1, 1, X},  {0, 0, 0, X},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyIndexAtPosition(KeypadModel::Touch, c.row, c.column, c.level), c.key)
            << "R" << c.row << " C" << c.column << " L" << c.level;
    // 262 different keys with a lowest of 0 and a highest of 261 leave no gap: 6 + 216 + 40 keys
    // from the three blocks.
    std::set<int> keys;
    for (const KeyPosition& p : ExportCellOrder(7)) keys.insert(p.key);
    EXPECT_EQ(keys.size(), 262u);
    EXPECT_EQ(*keys.begin(), 0);
    EXPECT_EQ(*keys.rbegin(), 261);
}

TEST(RplKeyGrids, ExportOrderVisitsEachModelsCellsInTurn) {
    // Each count is the number of filled cells over all levels, such as 2 x 77 = 154 or 2 x 127 =
    // 254. KeyPosition values read row, column, level, key. The first entry is the first cell with
    // a key, so layout 3 starts at R1 C11 and not at R1 C1.
    struct Case {
        uint8_t layout;
        size_t lines;
        KeyPosition first, last;
    } cases[] = {
        {1, 257, {1, 1, 1, 3}, {2, 4, 3, 254}},   {2, 257, {1, 1, 1, 3}, {2, 4, 3, 254}},
        {21, 154, {1, 1, 1, 80}, {11, 7, 2, 155}}, {10, 12, {1, 1, 1, 11}, {2, 3, 2, 122}},
        {3, 254, {1, 11, 1, 42}, {10, 17, 2, 143}}, {5, 127, {1, 12, 1, 72}, {10, 18, 1, 121}},
        {6, 127, {1, 12, 1, 72}, {10, 18, 1, 121}}, {7, 262, {0, 5, 1, 256}, {10, 10, 1, 255}},
    };
    for (const Case& c : cases) {
        const std::vector<KeyPosition>& order = ExportCellOrder(c.layout);
        // This has to stop the test on a wrong size, because front() and back() below are
        // undefined on an empty vector.
        ASSERT_EQ(order.size(), c.lines) << "layout " << int(c.layout);
        for (const auto& [got, want] : {std::pair{order.front(), c.first}, std::pair{order.back(), c.last}}) {
            EXPECT_EQ(got.row, want.row) << "layout " << int(c.layout);
            EXPECT_EQ(got.column, want.column) << "layout " << int(c.layout);
            EXPECT_EQ(got.level, want.level) << "layout " << int(c.layout);
            EXPECT_EQ(got.key, want.key) << "layout " << int(c.layout);
        }
        for (const KeyPosition& p : order) EXPECT_GE(p.key, 0) << "every visited cell holds a key";
    }
    // The Roziz445 keys two rows high come twice.
    int twice = 0;
    // 118 stands at R5 C2 and R6 C2. The order lists positions and not distinct keys, so both have
    // to come out.
    for (const KeyPosition& p : ExportCellOrder(5)) twice += p.key == 118;
    EXPECT_EQ(twice, 2);
    EXPECT_EQ(ExportCellOrder(9).size(), 0u) << "handheld keypads have menus, not positions";
}

TEST(RplKeyGrids, KeyCodesFindTheirFirstPositionAndResolveBack) {
    // The position here reads level, row, column, unlike the row, column, level order of
    // KeyPosition. For a code that is not found the three zeros are fillers.
    struct Case {
        KeypadModel model;
        uint16_t code;
        bool found;
        int level, row, column;
    } cases[] = {
        {KeypadModel::Dextrel, 5, true, 1, 2, 3},     {KeypadModel::Dextrel, 120, true, 1, 11, 1},
        {KeypadModel::Dextrel, 245, false, 0, 0, 0},  {KeypadModel::Dextrel, 255, false, 0, 0, 0},
        {KeypadModel::Roziz645, 0, true, 1, 10, 4},   {KeypadModel::Roziz445, 0, true, 1, 4, 13},
        {KeypadModel::Roziz445, 200, false, 0, 0, 0}, {KeypadModel::Loyalty, 122, true, 2, 2, 3},
        {KeypadModel::Touch, 0, true, 1, 1, 5},       {KeypadModel::Touch, 122, true, 4, 3, 7},
        {KeypadModel::Touch, 220, true, 1, 7, 5},     {KeypadModel::Touch, 258, true, 1, 0, 7},
        {KeypadModel::Touch, 262, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        KeyPosition p;
        // A wrong result ends the test here, before p is read. For a code expected to be missing,
        // the loop moves on without looking at p.
        ASSERT_EQ(KeyPositionOfCode(c.model, c.code, p), c.found) << "code " << c.code;
        if (!c.found) continue;
        EXPECT_EQ(p.level, c.level) << "code " << c.code;
        EXPECT_EQ(p.row, c.row) << "code " << c.code;
        EXPECT_EQ(p.column, c.column) << "code " << c.code;
        // Only this direction holds for every found code. Dextrel R1 C4 L2 gives key 120, but code
        // 120 leads to R11 C1 L1, the first position that has it.
        EXPECT_EQ(KeyIndexAtPosition(c.model, p.row, p.column, p.level), c.code);
    }
}
