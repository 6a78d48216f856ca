/*
 * Translates between a key's row, column and level on a keypad model and its key index. Five
 * models use grids that are built together on first use and then only read, while the touch screen
 * is computed by touchKey. KeyIndexAtPosition is the forward lookup; orderOf runs it over each
 * model's cells to prepare the lists behind ExportCellOrder, and KeyPositionOfCode searches the
 * grids backwards. Layout codes are turned into models first, as lookups work by model.
 */
#include "setup/rpl/rplkeygrids.h"

#include <array>
#include <initializer_list>

#include "tillstore/storeiterators.h"

namespace setup::rpl {

namespace {

constexpr int X = -1;  // no key at this cell

// Key indexes by [level][row][column], each from 1; -1 where the model has
// no key.
class Grid {
public:
    // One extra row, column and level let the 1-based coordinates index directly; the cells at 0
    // stay X. The K grid of 11 by 11 by 3 thus holds 12 * 12 * 4 = 576 cells.
    Grid(int rows, int columns, int levels)
        : rows_(rows), columns_(columns), levels_(levels),
          cells_(size_t((rows + 1) * (columns + 1) * (levels + 1)), X) {}
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // The range test matters because the cells are one flat vector: column 12 of an 11-column grid
    // would otherwise land on column 0 of the next row.
    int at(int row, int column, int level) const {
        if (row < 1 || row > rows_ || column < 1 || column > columns_ || level < 1 || level > levels_) return X;
        return cells_[index(row, column, level)];
    }
    // Does no range test, unlike at(), so the table builders must stay within the size given to
    // the constructor.
    void set(int row, int column, int level, int key) { cells_[index(row, column, level)] = key; }
    void setRow(int row, int level, std::initializer_list<int> keys) {
        int c = 1;
        for (int k : keys) set(row, c++, level, k);
    }
    // Level 2 follows level 1 by a fixed offset, cell by cell.
    void secondLevel(int offset) {
        // Needs level 1 complete. Empty cells are skipped, since X plus an offset of 120 would
        // give 119, a real key index.
        for (int r = 1; r <= rows_; ++r)
            for (int c = 1; c <= columns_; ++c)
                if (at(r, c, 1) != X) set(r, c, 2, at(r, c, 1) + offset);
    }

private:
    // Level, then row, then column: on the K grid level 1, row 2, column 3 is (1 * 12 + 2) * 12 +
    // 3 = 171.
    size_t index(int row, int column, int level) const {
        return size_t((level * (rows_ + 1) + row) * (columns_ + 1) + column);
    }
    int rows_, columns_, levels_;
    std::vector<int> cells_;
};

Grid makeK() {
    Grid g(11, 11, 3);
    for (int r = 1; r <= 8; ++r) {
        // Columns 1 to 4 count from right to left: row 1 holds 3, 2, 1, 0 and row 2 holds 7, 6, 5,
        // 4.
        for (int c = 1; c <= 4; ++c) g.set(r, c, 1, 4 * (r - 1) + (4 - c));
        // The same right-to-left pattern in a second block, from 35 down to 32 in row 1 and ending
        // at 63 in row 8.
        for (int c = 5; c <= 8; ++c) g.set(r, c, 1, 32 + 4 * (r - 1) + (8 - c));
        // Here the count runs down each column instead: 64 to 71 in column 9, 72 to 79 in column
        // 10 and 80 to 87 in column 11.
        for (int c = 9; c <= 11; ++c) g.set(r, c, 1, 64 + 8 * (c - 9) + (r - 1));
    }
    for (int r = 9; r <= 11; ++r)
        for (int c = 4; c <= 11; ++c) g.set(r, c, 1, 88 + 8 * (r - 9) + (11 - c));
    // The lower left corner follows no rule and holds 112 to 120, which completes the 121 indexes
    // of level 1.
    const int corner[3][3] = {{117, 118, 119}, {114, 115, 116}, {120, 112, 113}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) g.set(9 + r, 1 + c, 1, corner[r][c]);
    // Level 2 spans 120 to 240, so index 120 sits both at level 1, row 11, column 1 and at level
    // 2, row 1, column 4.
    g.secondLevel(120);
    // Level 3 has only 15 cells, 240 to 250 in row 1 and 251 to 254 in row 2, which ends just
    // below the code 255 that KeyPositionOfCode refuses.
    for (int c = 1; c <= 11; ++c) g.set(1, c, 3, 239 + c);
    for (int c = 1; c <= 4; ++c) g.set(2, c, 3, 250 + c);
    return g;
}

Grid makeD() {
    Grid g(10, 17, 2);
    g.setRow(1, 1, {X, X, X, X, X, X, X, X, X, X, 42, 43, 8, 9, 10, 11, X});
    g.setRow(2, 1, {X, X, X, X, X, X, X, X, X, X, 74, 66, 40, 41, 44, 45, 46});
    g.setRow(3, 1, {X, X, X, X, X, X, X, X, X, X, 82, 98, 90, 107, 99, 91, 75});
    g.setRow(4, 1, {X, X, X, X, X, X, X, X, X, X, 122, 114, 106, 123, 115, 83, 67});
    g.setRow(5, 1, {X, 19, 18, 17, 16, 51, 124, 116, 108, 100, 92, 84, 76, 68, 48, 49, 50});
    g.setRow(6, 1, {23, 22, 21, 20, 55, 125, 117, 109, 101, 93, 85, 77, 69, 52, 53, 54, 47});
    g.setRow(7, 1, {27, 26, 25, 24, 59, 126, 118, 110, 102, 94, 86, 78, 70, 56, 57, 58, 12});
    g.setRow(8, 1, {31, 30, 29, 28, 63, 127, 119, 111, 103, 95, 87, 79, 71, 60, 61, 62, 13});
    g.setRow(9, 1, {7, 6, 5, 4, 39, 121, 113, 105, 97, 89, 81, 73, 65, 36, 37, 38, 14});
    g.setRow(10, 1, {X, 2, 1, 0, 35, 120, 112, 104, 96, 88, 80, 72, 64, 32, 33, 34, 15});
    g.secondLevel(128);
    return g;
}

Grid makeE() {
    Grid g(10, 18, 1);
    g.setRow(1, 1, {X, X, X, X, X, X, X, X, X, X, X, 72, 64, 32, 33, 34, X, X});
    g.setRow(2, 1, {X, X, X, X, X, X, X, X, X, X, X, 73, 65, 36, 37, 38, X, X});
    g.setRow(3, 1, {X, X, X, X, X, X, X, X, X, X, X, 39, 4, 5, 6, 7, X, X});
    g.setRow(4, 1, {X, X, X, X, X, X, X, X, X, X, X, 35, 0, 1, 2, 3, X, X});
    g.setRow(5, 1, {126, 118, 110, 102, 94, 86, 78, 70, 58, 57, 56, 59, 24, 25, 26, 27, 80, 81});
    // Differs from row 5 only in column 1. The other keys are shared, so a line for either row
    // edits the same key, and a reverse lookup of 118 answers row 5, column 2.
    g.setRow(6, 1, {127, 118, 110, 102, 94, 86, 78, 70, 58, 57, 56, 59, 24, 25, 26, 27, 80, 81});
    g.setRow(7, 1, {125, 117, 109, 101, 93, 85, 77, 69, 54, 53, 52, 55, 20, 21, 22, 23, 96, 97});
    g.setRow(8, 1, {124, 116, 108, 100, 92, 84, 76, 68, 50, 49, 48, 51, 16, 17, 18, 19, 104, 105});
    g.setRow(9, 1, {123, 115, 107, 99, 91, 83, 75, 67, 46, 45, 44, 47, 12, 13, 14, 15, 112, 113});
    g.setRow(10, 1, {X, 114, 106, 98, 90, 82, 74, 66, 42, 41, 40, 43, 8, 9, 10, 11, 120, 121});
    return g;
}

Grid makeKC() {
    Grid g(11, 7, 2);
    // Three number patterns per column: rows 1 to 6 step by 8 from 80, row 7 steps by 4 per column
    // from 35, and rows 8 to 11 count down the column, giving 0 to 3 in column 1 and 24 to 27 in
    // column 7.
    for (int c = 1; c <= 7; ++c) {
        for (int r = 1; r <= 6; ++r) g.set(r, c, 1, 80 + 8 * (r - 1) + (c - 1));
        g.set(7, c, 1, 35 + 4 * (c - 1));
        for (int r = 8; r <= 11; ++r) g.set(r, c, 1, 4 * (c - 1) + (r - 8));
    }
    g.secondLevel(128);
    return g;
}

Grid makeKL() {
    Grid g(2, 3, 2);
    g.setRow(1, 1, {11, 7, 3});
    g.setRow(2, 1, {10, 6, 2});
    g.secondLevel(120);
    return g;
}

const Grid* gridOf(KeypadModel model) {
    // Function-local statics are initialised once even when several threads arrive together. Touch
    // and handheld have no grid and yield null, which callers must test.
    static const Grid k = makeK(), d = makeD(), e = makeE(), kc = makeKC(), kl = makeKL();
    switch (model) {
    case KeypadModel::Dextrel: return &k;
    case KeypadModel::Roziz645: return &d;
    case KeypadModel::Roziz445: return &e;
    case KeypadModel::Concession: return &kc;
    case KeypadModel::Loyalty: return &kl;
    case KeypadModel::Touch:
    case KeypadModel::Handheld: break;
    }
    return nullptr;
}

// Rows 1 to 6 give 36 keys per level, so level 2, row 3, column 7 is 36 + 12 + 2 = 50 and six
// levels fill 0 to 215. Rows 7 to 10 continue with 216 to 255 and row 0 holds 256 to 261; both
// exist on level 1 only.
int touchKey(int row, int column, int level) {
    if (row == 0) return column >= 5 && column <= 10 && level == 1 ? column + 251 : X;
    if (row >= 1 && row <= 6)
        return column >= 5 && column <= 10 && level >= 1 && level <= 6
                   ? 36 * (level - 1) + 6 * (row - 1) + (column - 5)
                   : X;
    if (row >= 7 && row <= 10) return column >= 1 && column <= 10 && level == 1 ? 216 + 10 * (row - 7) + (column - 1) : X;
    return X;
}

// Both column ends are included. A cell without a key is still appended, with key -1, and the
// export passes over it.
void visit(std::vector<KeyPosition>& out, KeypadModel model, int level, int row, int fromColumn, int toColumn) {
    for (int c = fromColumn; c <= toColumn; ++c) out.push_back({row, c, level, KeyIndexAtPosition(model, row, c, level)});
}

// The column ranges trace each model's outline, so they must change together with its grid or with
// touchKey; a key outside them would not be exported.
std::vector<KeyPosition> orderOf(KeypadModel model) {
    std::vector<KeyPosition> out;
    switch (model) {
    case KeypadModel::Dextrel:
        for (int l = 1; l <= 2; ++l)
            for (int r = 1; r <= 11; ++r) visit(out, model, l, r, 1, 11);
        visit(out, model, 3, 1, 1, 11);
        visit(out, model, 3, 2, 1, 4);
        break;
    case KeypadModel::Concession:
        for (int l = 1; l <= 2; ++l)
            for (int r = 1; r <= 11; ++r) visit(out, model, l, r, 1, 7);
        break;
    case KeypadModel::Loyalty:
        for (int l = 1; l <= 2; ++l)
            for (int r = 1; r <= 2; ++r) visit(out, model, l, r, 1, 3);
        break;
    case KeypadModel::Roziz645:
        for (int l = 1; l <= 2; ++l) {
            visit(out, model, l, 1, 11, 16);
            for (int r = 2; r <= 4; ++r) visit(out, model, l, r, 11, 17);
            visit(out, model, l, 5, 2, 17);
            for (int r = 6; r <= 9; ++r) visit(out, model, l, r, 1, 17);
            visit(out, model, l, 10, 2, 17);
        }
        break;
    case KeypadModel::Roziz445:
        for (int r = 1; r <= 4; ++r) visit(out, model, 1, r, 12, 16);
        for (int r = 5; r <= 9; ++r) visit(out, model, 1, r, 1, 18);
        visit(out, model, 1, 10, 2, 18);
        break;
    case KeypadModel::Touch:
        visit(out, model, 1, 0, 5, 10);
        for (int l = 1; l <= 6; ++l)
            for (int r = 1; r <= 6; ++r) visit(out, model, l, r, 5, 10);
        for (int r = 7; r <= 10; ++r) visit(out, model, 1, r, 1, 10);
        break;
    case KeypadModel::Handheld: break;
    }
    return out;
}

} // namespace

// Not reversible for all codes: layout 6 becomes Roziz445, for which LayoutOfModel answers 5.
// Layout 0 and unknown codes fall to Dextrel.
KeypadModel ModelOfLayout(uint8_t layout) {
    switch (layout) {
    case 3: return KeypadModel::Roziz645;
    case 5:
    case 6: return KeypadModel::Roziz445;
    case 7: return KeypadModel::Touch;
    case 9: return KeypadModel::Handheld;
    case 10: return KeypadModel::Loyalty;
    case 21: return KeypadModel::Concession;
    default: return KeypadModel::Dextrel;
    }
}

uint8_t LayoutOfModel(KeypadModel model) {
    switch (model) {
    case KeypadModel::Dextrel: return 1;
    case KeypadModel::Roziz645: return 3;
    case KeypadModel::Roziz445: return 5;
    case KeypadModel::Touch: return 7;
    case KeypadModel::Concession: return 21;
    case KeypadModel::Loyalty: return 10;
    case KeypadModel::Handheld: return 9;
    }
    return 1;
}

int KeyIndexAtPosition(KeypadModel model, int row, int column, int level) {
    if (row == 0 && column == 0 && level == 0) return X;
    if (model == KeypadModel::Touch) return touchKey(row, column, level);
    const Grid* g = gridOf(model);
    return g ? g->at(row, column, level) : X;
}

const std::vector<KeyPosition>& ExportCellOrder(uint8_t layout) {
    // The list is indexed by the enum's value, so its entries must stand in the order KeypadModel
    // declares them.
    static const std::array<std::vector<KeyPosition>, 7> orders{
        orderOf(KeypadModel::Dextrel), orderOf(KeypadModel::Roziz645), orderOf(KeypadModel::Roziz445),
        orderOf(KeypadModel::Touch),   orderOf(KeypadModel::Concession), orderOf(KeypadModel::Loyalty),
        orderOf(KeypadModel::Handheld)};
    return orders[size_t(ModelOfLayout(layout))];
}

bool KeyPositionOfCode(KeypadModel model, uint16_t code, KeyPosition& p) {
    // Reset first, so that a false result leaves key at -1 and not an earlier caller's position.
    p = KeyPosition{};
    if (code == 255) return false;
    if (model == KeypadModel::Touch) {
        int level, row, column;
        if (!tillstore::TouchKeyPosition(code, level, row, column)) return false;
        p = {row, column, level, code};
        return true;
    }
    const Grid* g = gridOf(model);
    if (!g) return false;
    // Asking a one-level grid for level 2 is harmless: at() answers -1, which no unsigned code
    // equals. The first match wins where a key has two cells.
    for (int l = 1; l <= 2; ++l)
        for (int r = 1; r <= g->rows(); ++r)
            for (int c = 1; c <= g->columns(); ++c)
                if (g->at(r, c, l) == int(code)) {
                    p = {r, c, l, code};
                    return true;
                }
    return false;
}

} // namespace setup::rpl
