/*
 * Turns a layout type into a family with its sizes and key map, and runs the cell array built from
 * them. Build takes the sizes from SpecOfLayout, then fills the key indexes and places the
 * rectangles; the searches and the arrow moves work on the result. Cells lie row by row in one
 * flat array, so position i is row i / columns, column i % columns. FindKeyCell writes into the
 * cells it finds, so FillKeyMap has to run before another level is looked up. The move functions
 * only read the grid and return a cell, and a row of -1 means there is none.
 */
#include "setup/keypad/keypadgrid.h"

namespace setup::keypad {

namespace {

constexpr int32_t Q = cellcode::LevelKey, B = cellcode::Blank;

// Eleven rows of eleven: keys 0 to 119 once each, with the level key bottom left. The level offset
// of 120 makes level 2 the keys 120 to 239. The entry count of each map must equal rows x columns
// in SpecOfLayout, or FillKeyMap leaves every cell blank.
const std::vector<int32_t> TillMap = {
    3,   2,   1,   0,   35,  34,  33,  32,  64,  72,  80,   //
    7,   6,   5,   4,   39,  38,  37,  36,  65,  73,  81,   //
    11,  10,  9,   8,   43,  42,  41,  40,  66,  74,  82,   //
    15,  14,  13,  12,  47,  46,  45,  44,  67,  75,  83,   //
    19,  18,  17,  16,  51,  50,  49,  48,  68,  76,  84,   //
    23,  22,  21,  20,  55,  54,  53,  52,  69,  77,  85,   //
    27,  26,  25,  24,  59,  58,  57,  56,  70,  78,  86,   //
    31,  30,  29,  28,  63,  62,  61,  60,  71,  79,  87,   //
    117, 118, 119, 95,  94,  93,  92,  91,  90,  89,  88,   //
    114, 115, 116, 103, 102, 101, 100, 99,  98,  97,  96,   //
    Q,   112, 113, 111, 110, 109, 108, 107, 106, 105, 104,
};

// Ten rows of seventeen. Key 3 has no cell here, so looking it up on level 1 finds none. Key 127
// plus the offset of 128 gives 255, the same number as the blank code; FindKeyCell allows for
// that.
const std::vector<int32_t> Roziz645Map = {
    B,  B,  B,  B,  B,  B,   B,   B,   B,   B,   42,  43,  8,   9,   10,  11,  B,   //
    B,  B,  B,  B,  B,  B,   B,   B,   B,   B,   74,  66,  40,  41,  44,  45,  46,  //
    B,  B,  B,  B,  B,  B,   B,   B,   B,   B,   82,  98,  90,  107, 99,  91,  75,  //
    B,  B,  B,  B,  B,  B,   B,   B,   B,   B,   122, 114, 106, 123, 115, 83,  67,  //
    B,  19, 18, 17, 16, 51,  124, 116, 108, 100, 92,  84,  76,  68,  48,  49,  50,  //
    23, 22, 21, 20, 55, 125, 117, 109, 101, 93,  85,  77,  69,  52,  53,  54,  47,  //
    27, 26, 25, 24, 59, 126, 118, 110, 102, 94,  86,  78,  70,  56,  57,  58,  12,  //
    31, 30, 29, 28, 63, 127, 119, 111, 103, 95,  87,  79,  71,  60,  61,  62,  13,  //
    7,  6,  5,  4,  39, 121, 113, 105, 97,  89,  81,  73,  65,  36,  37,  38,  14,  //
    Q,  2,  1,  0,  35, 120, 112, 104, 96,  88,  80,  72,  64,  32,  33,  34,  15,
};

const std::vector<int32_t> Roziz445Map = {
    B,   B,   B,   B,   B,  B,  B,  B,  B,  B,  B,  72, 64, 32, 33, 34, B,   B,    //
    B,   B,   B,   B,   B,  B,  B,  B,  B,  B,  B,  73, 65, 36, 37, 38, B,   B,    //
    B,   B,   B,   B,   B,  B,  B,  B,  B,  B,  B,  39, 4,  5,  6,  7,  B,   B,    //
    B,   B,   B,   B,   B,  B,  B,  B,  B,  B,  B,  35, 0,  1,  2,  3,  B,   B,    //
    126, 118, 110, 102, 94, 86, 78, 70, 58, 57, 56, 59, 24, 25, 26, 27, 80,  81,   //
    127, 119, 111, 103, 95, 87, 79, 71, 62, 61, 60, 63, 28, 29, 30, 31, 88,  89,   //
    125, 117, 109, 101, 93, 85, 77, 69, 54, 53, 52, 55, 20, 21, 22, 23, 96,  97,   //
    124, 116, 108, 100, 92, 84, 76, 68, 50, 49, 48, 51, 16, 17, 18, 19, 104, 105,  //
    123, 115, 107, 99,  91, 83, 75, 67, 46, 45, 44, 47, 12, 13, 14, 15, 112, 113,  //
    Q,   114, 106, 98,  90, 82, 74, 66, 42, 41, 40, 43, 8,  9,  10, 11, 120, 121,
};

// Builds 11 rows of 10: six rows with four blanks and keys 0 to 35, one row with four blanks and
// the level keys, then four rows of common keys. Those 39 keys and the placeholder fill exactly 40
// cells, which puts key 245 at row 9, column 9 and the placeholder right under it; PlaceCells
// relies on both positions.
std::vector<int32_t> touchMap() {
    std::vector<int32_t> m;
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 4; ++c) m.push_back(B);
        for (int c = 0; c < 6; ++c) m.push_back(6 * r + c);
    }
    for (int c = 0; c < 4; ++c) m.push_back(B);
    for (int k = 256; k <= 261; ++k) m.push_back(k);
    for (int k = 216; k <= 254; ++k) m.push_back(k);
    m.push_back(cellcode::Placeholder);
    return m;
}
const std::vector<int32_t> TouchMap = touchMap();

const std::vector<int32_t> LoyaltyMap = {11, 7, 3, 10, 6, 2};

const std::vector<int32_t> ConcessionMap = {
    80,  81,  82,  83,  84,  85,  86,   //
    88,  89,  90,  91,  92,  93,  94,   //
    96,  97,  98,  99,  100, 101, 102,  //
    104, 105, 106, 107, 108, 109, 110,  //
    112, 113, 114, 115, 116, 117, 118,  //
    120, 121, 122, 123, 124, 125, 126,  //
    35,  39,  43,  47,  51,  55,  59,   //
    0,   4,   8,   12,  16,  20,  24,   //
    1,   5,   9,   13,  17,  21,  25,   //
    2,   6,   10,  14,  18,  22,  26,   //
    Q,   7,   11,  15,  19,  23,  27,
};

// KeyMapOf returns references, so the empty map needs an object that outlives the call.
const std::vector<int32_t> NoMap;

} // namespace

Family FamilyOf(uint8_t t) {
    switch (t) {
    case 3: return Family::Roziz645;
    case 5: case 6: return Family::Roziz445;
    case 7: case 12: return Family::Touch;
    case 9: return Family::Menu;
    case 10: return Family::Loyalty;
    case 21: case 24: return Family::Concession;
    case 15: return Family::Handheld;
    default: return Family::Till;
    }
}

FamilySpec SpecOfLayout(uint8_t t) {
    switch (FamilyOf(t)) {
    case Family::Roziz645: return {Family::Roziz645, 10, 17, 2, 128, 567, 275, 800};
    case Family::Roziz445: return {Family::Roziz445, 10, 18, 2, 128, 600, 275, 800};
    // Six levels of 36 keys take the indexes 0 to 215, so the common keys, which keep their index
    // on each level, start at 216.
    case Family::Touch: return {Family::Touch, 11, 10, 6, 36, 336, 277, 656};
    case Family::Menu: return {Family::Menu, 0, 0, 0, 0, 610, 275, 610};
    case Family::Loyalty: return {Family::Loyalty, 2, 3, 1, 120, 300, 275, 435};
    case Family::Concession: return {Family::Concession, 11, 7, 2, 128, 237, 277, 557};
    case Family::Handheld: return {Family::Handheld, 11, 11, 2, 120, 610, 275, 610};
    case Family::Till: break;
    }
    // Types 1 and 4 open 369 wide; the other Till types, including unknown numbers, open 365 wide
    // on the same grid.
    const bool listed = t == 1 || t == 4;
    return {Family::Till, 11, 11, 2, 120, listed ? 369 : 365, 277, 689};
}

// Only rows and columns are borrowed from the Till layout: the result still says Family::Menu with
// no levels. Build does not use this function, so a KeyGrid built for the menu type stays empty.
FamilySpec GridSpecOf(uint8_t t) {
    FamilySpec s = SpecOfLayout(t);
    if (s.family == Family::Menu) {
        const FamilySpec till = SpecOfLayout(1);
        s.rows = till.rows;
        s.columns = till.columns;
    }
    return s;
}

bool IsTouchLayout(uint8_t t) { return t == 7 || t == 12; }

bool PrintableLayout(uint8_t t) { return t == 1 || t == 3 || t == 5 || t == 6 || t == 21 || t == 24; }

const std::vector<int32_t>& KeyMapOf(Family f) {
    switch (f) {
    case Family::Till: case Family::Handheld: return TillMap;
    case Family::Roziz645: return Roziz645Map;
    case Family::Roziz445: return Roziz445Map;
    case Family::Touch: return TouchMap;
    case Family::Loyalty: return LoyaltyMap;
    case Family::Concession: return ConcessionMap;
    case Family::Menu: break;
    }
    return NoMap;
}

void KeyGrid::Build(uint8_t layoutType, int cellWidth, int cellHeight) {
    const FamilySpec s = SpecOfLayout(layoutType);
    layout_ = layoutType;
    family_ = s.family;
    if (s.family == Family::Menu) {
        Clear();
        return;
    }
    rows_ = s.rows;
    columns_ = s.columns;
    // Assigning fresh cells drops the old indexes, marks and selection. It must come before the
    // two calls below, which write into cells that already exist.
    cells_.assign(size_t(rows_ * columns_), KeyCell{});
    FillKeyMap();
    PlaceCells(cellWidth, cellHeight);
}

void KeyGrid::FillKeyMap() {
    const std::vector<int32_t>& map = KeyMapOf(family_);
    if (map.size() != cells_.size()) return;
    for (size_t i = 0; i < cells_.size(); ++i) cells_[i].keyIndex = map[i];
}

// Key indexes are left alone, so a level being shown survives a new cell size, but the selection
// and level markers are lost.
void KeyGrid::PlaceCells(int w, int h) {
    cellWidth_ = w;
    cellHeight_ = h;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            KeyCell& cell = at(r, c);
            cell.left = c * w;
            cell.top = r * h;
            cell.right = cell.left + w;
            cell.bottom = cell.top + h;
            cell.levelMarker = 1;
            cell.selected = 0;
        }
    if (family_ == Family::Touch) {
        // Key 245 is two rows high; the cell under it is no cell at all.
        at(9, 9).bottom = 11 * h;
        KeyCell& hidden = at(10, 9);
        // HitTest needs left < x <= right, which no point meets when both are 0, so clicks there
        // go to the tall key above.
        hidden.left = hidden.top = hidden.right = hidden.bottom = 0;
    }
}

void KeyGrid::DeselectAll() {
    for (KeyCell& c : cells_) c.selected = 0;
}

CellPos KeyGrid::FindExact(int32_t key) const {
    const KeyCell* c = cells_.data();
    for (size_t i = 0, n = cells_.size(); i < n; ++i)
        if (c[i].keyIndex == key) return {int(i) / columns_, int(i) % columns_};
    return {};
}

CellPos KeyGrid::FindKeyCell(int32_t key, int offset) {
    // An exact match wins over a level match anywhere on the grid: on the
    // touch grid a common key (216 and up) would otherwise be found in the
    // cell of a common key 36 below it.
    KeyCell* c = cells_.data();
    const size_t n = cells_.size();
    // 255 is the blank code and also a real level-2 key where the map has key 127 and the offset
    // is 128. An exact search would stop at the first blank cell, so this number is left to the
    // level pass.
    if (key != cellcode::Blank)
        for (size_t i = 0; i < n; ++i)
            if (c[i].keyIndex == key) {
                c[i].levelMarker = 1;
                return {int(i) / columns_, int(i) % columns_};
            }
    for (size_t i = 0; i < n; ++i) {
        KeyCell& cell = c[i];
        const int32_t k = cell.keyIndex;
        // The level key, blanks, touch level keys and placeholder are the same on each level, so
        // the offset must not be added to them.
        if (k == cellcode::LevelKey || k == cellcode::Blank || k >= cellcode::FirstTouchLevel) continue;
        // Expects level-1 indexes in the cells. Touch key 40 at offset 36 is found in the cell of
        // key 4, which then holds 40 and marker 2.
        if (k + offset == key) {
            cell.levelMarker = 2;
            if (offset != k) cell.keyIndex = key;
            return {int(i) / columns_, int(i) % columns_};
        }
    }
    return {};
}

CellPos KeyGrid::HitTest(int x, int y) const {
    CellPos found;
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c) {
            const KeyCell& cell = at(r, c);
            // Right and bottom edges belong to the cell, left and top edges do not. With cells 33
            // wide, x = 33 is column 0, x = 34 is column 1, and x = 0 hits nothing.
            if (cell.left < x && x <= cell.right && cell.top < y && y <= cell.bottom) found = {r, c};
        }
    return found;
}

CellPos KeyGrid::FirstSelected() const {
    for (int r = 0; r < rows_; ++r)
        for (int c = 0; c < columns_; ++c)
            if (at(r, c).selected) return {r, c};
    return {};
}

// ---------------------------------------------------------------- moves

NavSize NavSizeOf(uint8_t t) {
    switch (t) {
    case 3: return {10, 17};
    case 5: case 6: return {10, 18};
    case 7: case 12: return {11, 10};
    case 10: return {2, 3};
    case 21: case 24: return {11, 7};
    default: return {11, 11};
    }
}

// The blank corner is passed over: type 3 starts at column 10 and types 5 and 6 at column 11, the
// first keys of their top rows. Touch moves to the left or up start at row 9, since the bottom
// right cell is the placeholder.
CellPos FirstMoveCell(uint8_t t, Move move) {
    const bool rightOrDown = move == Move::Right || move == Move::Down;
    switch (t) {
    case 3: return rightOrDown ? CellPos{0, 10} : CellPos{9, 16};
    case 5: case 6: return rightOrDown ? CellPos{0, 11} : CellPos{9, 17};
    case 7: case 12:
        if (move == Move::Right) return {0, 4};
        if (move == Move::Down) return {0, 9};
        return {9, 9};
    case 21: case 24: return rightOrDown ? CellPos{0, 0} : CellPos{10, 6};
    default: return rightOrDown ? CellPos{0, 0} : CellPos{10, 10};
    }
}

// These are the cells of the level key: bottom left, row 9 on the ten-row grids and row 10 on the
// Till and Concession grids. The touch map has no level key.
CellPos JumpCell(uint8_t t) {
    if (IsTouchLayout(t)) return {};
    if (t == 3 || t == 5 || t == 6) return {9, 0};
    return {10, 0};
}

namespace {

// Covers 255 to 263, so arrow moves also pass over the touch level keys. The level key is -1 and
// is not covered; each move in StepFrom handles it separately.
bool skipped(int32_t code) { return code >= cellcode::Blank && code <= cellcode::Placeholder; }

} // namespace

CellPos StepFrom(const KeyGrid& grid, uint8_t t, Move move) {
    // The smaller of both sizes keeps the walk inside the cells. A menu layout has a walking size
    // of 11 x 11 but an empty grid, so it ends at the next line with no cell.
    const int R = std::min(NavSizeOf(t).rows, grid.rows()), C = std::min(NavSizeOf(t).columns, grid.columns());
    if (R <= 0 || C <= 0) return {};
    CellPos p;
    auto sel = [&](int r, int c) { return grid.at(r, c).selected != 0; };
    // When several cells are selected, the scan order decides the start: Right takes the first in
    // row order, Left the last, Down the first in column order, Up the last.
    switch (move) {
    case Move::Right:
        for (int r = 0; r < R && !p.valid(); ++r)
            for (int c = 0; c < C && !p.valid(); ++c)
                if (sel(r, c)) p = {r, c};
        break;
    case Move::Left:
        for (int r = R - 1; r >= 0 && !p.valid(); --r)
            for (int c = C - 1; c >= 0 && !p.valid(); --c)
                if (sel(r, c)) p = {r, c};
        break;
    case Move::Up:
        for (int c = C - 1; c >= 0 && !p.valid(); --c)
            for (int r = R - 1; r >= 0 && !p.valid(); --r)
                if (sel(r, c)) p = {r, c};
        break;
    case Move::Down:
        for (int c = 0; c < C && !p.valid(); ++c)
            for (int r = 0; r < R && !p.valid(); ++r)
                if (sel(r, c)) p = {r, c};
        break;
    }
    if (!p.valid()) return {};

    // On touch grids, Left from key 0 passes the four blanks and leaves the top row. Type 7 wraps
    // to row 9 and lands on key 245; type 12 wraps to row 10, skips the placeholder and lands on
    // key 254.
    const int lastRowLeft = t == 7 ? R - 2 : R - 1;
    auto right = [&] {
        if (++p.column >= C) {
            p.column = 0;
            if (++p.row >= R) p.row = 0;
        }
    };
    auto left = [&] {
        if (--p.column < 0) {
            p.column = C - 1;
            if (--p.row < 0) p.row = lastRowLeft;
        }
    };
    auto up = [&] {
        if (--p.row < 0) {
            p.row = R - 1;
            if (--p.column < 0) p.column = C - 1;
        }
    };
    auto down = [&] {
        if (++p.row >= R) {
            p.row = 0;
            if (++p.column >= C) p.column = 0;
        }
    };
    auto code = [&] { return grid.at(p).keyIndex; };
    // A grid made only of skipped cells must not loop for ever.
    const int limit = R * C + 2;
    switch (move) {
    case Move::Right:
        right();
        // On the Till grid, Right from the end of row 9 meets the level key at row 10, column 0,
        // and goes on to key 112.
        if (code() == cellcode::LevelKey) right();
        for (int i = 0; skipped(code()) && i < limit; ++i) right();
        break;
    case Move::Left:
        left();
        if (code() == cellcode::LevelKey) {
            p.column = C - 1;
            if (--p.row < 0) p.row = lastRowLeft;
        }
        for (int i = 0; skipped(code()) && i < limit; ++i) left();
        break;
    case Move::Up:
        up();
        // Blanks go first here because skipping them can end on the level key. On type 3, Up from
        // key 19 passes the blanks above it, wraps to the level key at the foot of column 0 and
        // steps on to key 7.
        for (int i = 0; skipped(code()) && i < limit; ++i) up();
        if (code() == cellcode::LevelKey) up();
        break;
    case Move::Down:
        down();
        // The level key is tested before the blanks because the next column may start with them.
        // On type 3, Down from key 7 meets the level key, moves to the top of column 1 and skips
        // four blanks to key 19.
        if (code() == cellcode::LevelKey) {
            p.row = 0;
            if (++p.column >= C) p.column = 0;
        }
        for (int i = 0; skipped(code()) && i < limit; ++i) down();
        break;
    }
    // Still on a skipped cell means the step limit ran out without finding a key, so the move has
    // no target.
    if (skipped(code())) return {};
    return p;
}

} // namespace setup::keypad
