// The layout families, their key maps, the hit test, level look-ups and the
// arrow-key walk over the grid.
#include <gtest/gtest.h>

#include "setup/keypad/keypadgrid.h"

using namespace setup::keypad;

namespace {

// One expected row per layout number. The case tables fill it by position, so a member moved here
// shifts the values of every row; offset, width and height are compared with levelOffset,
// defaultWidth and defaultHeight.
struct FamilyCase {
    uint8_t layout;
    int rows, columns, levels, offset, width, height, minWidth;
};

} // namespace

TEST(KeypadFamilies, EachLayoutTypeHasItsGridPictureSizeAndMinimumFormWidth) {
    // Layouts that share a grid need not share the rest: 99 has the 11 by 11 grid of layout 1 but
    // is 365 wide instead of 369, and 15 has that grid with a width of 610. Layout 9 has no grid
    // at all, so its rows, columns, levels and offset are 0.
    const FamilyCase cases[] = {
        {1, 11, 11, 2, 120, 369, 277, 689}, {4, 11, 11, 2, 120, 369, 277, 689}, {99, 11, 11, 2, 120, 365, 277, 689},
        {3, 10, 17, 2, 128, 567, 275, 800}, {5, 10, 18, 2, 128, 600, 275, 800}, {6, 10, 18, 2, 128, 600, 275, 800},
        {7, 11, 10, 6, 36, 336, 277, 656},  {12, 11, 10, 6, 36, 336, 277, 656}, {9, 0, 0, 0, 0, 610, 275, 610},
        {10, 2, 3, 1, 120, 300, 275, 435},  {21, 11, 7, 2, 128, 237, 277, 557}, {24, 11, 7, 2, 128, 237, 277, 557},
        {15, 11, 11, 2, 120, 610, 275, 610},
    };
    for (const FamilyCase& c : cases) {
        const FamilySpec s = SpecOfLayout(c.layout);
        // The cast is needed because a uint8_t would be streamed as a character, not as a number.
        SCOPED_TRACE(testing::Message() << "layout " << int(c.layout));
        EXPECT_EQ(s.rows, c.rows);
        EXPECT_EQ(s.columns, c.columns);
        EXPECT_EQ(s.levels, c.levels);
        EXPECT_EQ(s.levelOffset, c.offset);
        EXPECT_EQ(s.defaultWidth, c.width);
        EXPECT_EQ(s.defaultHeight, c.height);
        EXPECT_EQ(s.minFormWidth, c.minWidth);
        // Being printable does not follow from the grid: layouts 1 and 4 have equal rows in the
        // table, yet only 1 is printable.
        EXPECT_EQ(PrintableLayout(c.layout), c.layout == 1 || c.layout == 3 || c.layout == 5 || c.layout == 6 ||
                                                 c.layout == 21 || c.layout == 24);
    }
}

TEST(KeypadFamilies, KeyMapsHoldEachKeyOnceAndTheLevelKeyWhereTheKeyboardHasOne) {
    for (Family f : {Family::Till, Family::Roziz645, Family::Roziz445, Family::Touch, Family::Loyalty, Family::Concession}) {
        const std::vector<int32_t>& map = KeyMapOf(f);
        // Tally of key codes 0 to 299. Blank cells may repeat and are left out, and the level key
        // has its own counter.
        std::vector<int> seen(300, 0);
        int levelKeys = 0;
        for (int32_t k : map) {
            if (k == cellcode::LevelKey) ++levelKeys;
            else if (k != cellcode::Blank && k < 300) ++seen[size_t(k)];
        }
        // At most one, not exactly one, because a keyboard may lack a key, as the two counts at
        // the end show.
        for (int k = 0; k < 300; ++k) EXPECT_LE(seen[size_t(k)], 1) << "key " << k << " family " << int(f);
        // The condition covers both comparisons: Touch and Loyalty must have no level key, the
        // other four families exactly one.
        EXPECT_EQ(levelKeys, f == Family::Touch || f == Family::Loyalty ? 0 : 1);
    }
    // The keyboards that lack a key.
    std::vector<int32_t> r645 = KeyMapOf(Family::Roziz645), r445 = KeyMapOf(Family::Roziz445);
    EXPECT_EQ(std::count(r645.begin(), r645.end(), 3), 0);
    EXPECT_EQ(std::count(r445.begin(), r445.end(), 122), 0);
}

TEST(KeypadGrid, CellsArePlacedByTheCellSizeAndTheTouchGridHasATallKeyAndAHiddenCell) {
    KeyGrid g;
    g.Build(7, 33, 25);
    EXPECT_EQ(g.at(0, 4).keyIndex, 0);
    // Row 2, column 5 with cells of 33 by 25: left is 5 * 33 = 165 and top is 2 * 25 = 50. The
    // right edge, 198, is also the left edge of column 6, which is why the hit test has to settle
    // who owns an edge.
    EXPECT_EQ(g.at(2, 5).left, 165);
    EXPECT_EQ(g.at(2, 5).top, 50);
    EXPECT_EQ(g.at(2, 5).right, 198);
    EXPECT_EQ(g.at(2, 5).bottom, 75);
    EXPECT_EQ(g.at(9, 9).keyIndex, 245);
    // One row would end at 250; the bottom at 275 shows that this cell spans rows 9 and 10.
    EXPECT_EQ(g.at(9, 9).bottom, 11 * 25);
    const KeyCell& hidden = g.at(10, 9);
    EXPECT_EQ(hidden.keyIndex, cellcode::Placeholder);
    // The OR of the four edges is 0 only if each of them is 0, so the hidden cell has an empty
    // rectangle.
    EXPECT_EQ(hidden.left | hidden.top | hidden.right | hidden.bottom, 0);
}

TEST(KeypadGrid, HitTestTakesTheRightAndBottomEdgesAndNothingOutsideTheCells) {
    KeyGrid g;
    g.Build(1, 33, 25);
    // A cell owns its right and bottom edge but not its left and top one: x 33 is column 0 and x
    // 34 is column 1. So x 0 or y 0 hits nothing, while 363, 275 (11 * 33, 11 * 25) is still the
    // last cell. An empty brace is the position that means no cell.
    struct { int x, y; CellPos want; } cases[] = {
        {1, 1, {0, 0}},     {33, 25, {0, 0}},   {34, 25, {0, 1}},  {33, 26, {1, 0}},
        {0, 10, {}},        {10, 0, {}},        {363, 275, {10, 10}}, {364, 10, {}},
    };
    for (auto& c : cases) EXPECT_EQ(g.HitTest(c.x, c.y), c.want) << c.x << "," << c.y;
    // On the touch grid the tall key owns the cell below it.
    KeyGrid t;
    t.Build(7, 33, 25);
    // The point 302, 255 lies in row 10, whose cell there is the hidden one, so the answer has to
    // come from the tall cell's rectangle.
    EXPECT_EQ(t.HitTest(9 * 33 + 5, 10 * 25 + 5), (CellPos{9, 9}));
}

TEST(KeypadGrid, LevelTwoShowsTheOffsetKeysAndRefillingTheMapShowsLevelOneAgain) {
    KeyGrid g;
    g.Build(1, 33, 25);
    // Key 123 is key 3 plus the level offset 120 of this layout. The look-up changes the grid: it
    // puts the level-2 code and marker into the cell it finds, so the checks below depend on
    // running after it.
    const CellPos c = g.FindKeyCell(123, 120);
    EXPECT_EQ(c, (CellPos{0, 0}));
    EXPECT_EQ(g.at(0, 0).keyIndex, 123);
    EXPECT_EQ(g.at(0, 0).levelMarker, 2);
    EXPECT_FALSE(g.FindKeyCell(3, 120).valid()) << "the cell now shows its level-2 key";
    EXPECT_EQ(g.FindExact(cellcode::LevelKey), (CellPos{10, 0}));
    g.FillKeyMap();
    EXPECT_EQ(g.FindKeyCell(3, 120), (CellPos{0, 0}));
}

TEST(KeypadGrid, TouchLevelThreeShowsKeys72To107AndTheCommonKeysUnchanged) {
    KeyGrid g;
    g.Build(7, 33, 25);
    // Offset 72 is twice the 36 keys of one touch level. A level fills six rows of six from column
    // 4: key 80 gives i = 8, hence row 1, column 6.
    for (int k = 72; k <= 107; ++k) {
        const CellPos c = g.FindKeyCell(k, 72);
        const int i = k - 72;
        EXPECT_EQ(c, (CellPos{i / 6, 4 + i % 6})) << k;
    }
    // Keys from 216 (6 levels * 36) lie ten to a row from row 7. Key 245 gives i = 29 and so (9,
    // 9), the tall cell; key 254 ends at (10, 8), just before the hidden cell.
    for (int k = 216; k <= 254; ++k) {
        const CellPos c = g.FindKeyCell(k, 72);
        const int i = k - 216;
        EXPECT_EQ(c, (CellPos{7 + i / 10, i % 10})) << k;
        EXPECT_EQ(g.at(c).keyIndex, k);
    }
}

namespace {

// StepFrom is given no start position: it takes it from the selected flag in the grid, so a case
// is set up by marking one cell of a new grid.
KeyGrid selectedAt(uint8_t layout, CellPos p) {
    KeyGrid g;
    g.Build(layout, 33, 25);
    g.at(p).selected = 1;
    return g;
}

} // namespace

TEST(KeypadMoves, FirstMovesTakeFixedCellsWithoutLookingAtTheSelection) {
    struct { uint8_t layout; Move move; CellPos want; } cases[] = {
        {1, Move::Right, {0, 0}},   {1, Move::Down, {0, 0}},   {1, Move::Left, {10, 10}},  {1, Move::Up, {10, 10}},
        {3, Move::Right, {0, 10}},  {3, Move::Left, {9, 16}},  {5, Move::Down, {0, 11}},   {6, Move::Up, {9, 17}},
        {7, Move::Right, {0, 4}},   {7, Move::Down, {0, 9}},   {12, Move::Left, {9, 9}},   {21, Move::Up, {10, 6}},
        {24, Move::Right, {0, 0}},
    };
    for (auto& c : cases) EXPECT_EQ(FirstMoveCell(c.layout, c.move), c.want) << int(c.layout) << " " << int(c.move);
}

TEST(KeypadMoves, StepsWrapAtTheGridsEdgesAndSkipCellsThatHoldNoKey) {
    // Up and Down change column when they wrap: Up from (0, 5) lands on (10, 4), and Down from
    // (10, 3) on (0, 4).
    struct { uint8_t layout; CellPos from; Move move; CellPos want; } cases[] = {
        // Right on the last key of the last row: the first key of row 0.
        {1, {10, 10}, Move::Right, {0, 0}},
        {1, {0, 10}, Move::Right, {1, 0}},
        // The level key at (10, 0) is stepped over.
        {1, {9, 10}, Move::Right, {10, 1}},
        // Left from row 0, column 0 of a touch keypad: the second-to-last row.
        {7, {0, 4}, Move::Left, {9, 9}},
        // The level keys and the blank cells of row 6 are walked past.
        {7, {7, 0}, Move::Left, {5, 9}},
        {7, {0, 4}, Move::Up, {10, 3}},
        {1, {10, 1}, Move::Left, {9, 10}},
        {1, {0, 5}, Move::Up, {10, 4}},
        {1, {10, 3}, Move::Down, {0, 4}},
        // Blank cells of the Roziz 645 keyboard are walked past.
        {3, {0, 15}, Move::Right, {1, 10}},
        {3, {3, 16}, Move::Right, {4, 1}},
    };
    for (auto& c : cases) {
        const KeyGrid g = selectedAt(c.layout, c.from);
        EXPECT_EQ(StepFrom(g, c.layout, c.move), c.want)
            << int(c.layout) << " from " << c.from.row << "," << c.from.column << " move " << int(c.move);
    }
}

TEST(KeypadMoves, ArrowsNeverReachACellWithoutAKey) {
    for (uint8_t layout : {1, 3, 5, 7, 10, 21}) {
        KeyGrid g;
        g.Build(layout, 33, 25);
        for (Move m : {Move::Right, Move::Left, Move::Up, Move::Down}) {
            // The walk of the previous direction leaves its last cell selected, and a second
            // selected cell would make the start of this walk ambiguous.
            g.DeselectAll();
            CellPos at = {0, 0};
            // The break leaves only the column loop; the outer condition ends the search once the
            // cell found holds a key code from 0 to 254.
            for (int r = 0; r < g.rows() && !(g.at(at).keyIndex >= 0 && g.at(at).keyIndex < 255); ++r)
                for (int c = 0; c < g.columns(); ++c)
                    if (g.at(r, c).keyIndex >= 0 && g.at(r, c).keyIndex < 255) {
                        at = {r, c};
                        break;
                    }
            g.at(at).selected = 1;
            // Twice as many steps as there are cells, 242 on layout 1, so the walk must come back
            // to a cell it has already visited.
            for (int i = 0; i < 2 * g.rows() * g.columns(); ++i) {
                const CellPos next = StepFrom(g, layout, m);
                ASSERT_TRUE(next.valid());
                const int32_t code = g.at(next).keyIndex;
                EXPECT_FALSE(code >= 255 && code <= 263) << "layout " << int(layout) << " reached " << code;
                // Deselect first, then select: if a step returned the cell it started from, the
                // other order would leave nothing selected.
                g.at(at).selected = 0;
                at = next;
                g.at(at).selected = 1;
            }
        }
    }
}

TEST(KeypadMoves, JumpTakesTheBottomLeftCellExceptOnTouchKeypads) {
    // Bottom left is the last row, column 0: row 10 on grids of 11 rows, row 9 on the 10-row
    // layouts 3 and 5. On layout 1 this is the level key's cell, which the arrow steps pass over.
    EXPECT_EQ(JumpCell(1), (CellPos{10, 0}));
    EXPECT_EQ(JumpCell(3), (CellPos{9, 0}));
    EXPECT_EQ(JumpCell(5), (CellPos{9, 0}));
    EXPECT_EQ(JumpCell(21), (CellPos{10, 0}));
    EXPECT_FALSE(JumpCell(7).valid());
    EXPECT_FALSE(JumpCell(12).valid());
}
