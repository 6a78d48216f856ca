#pragma once
// The keypad picture's grid: the layout families (one per keyboard the
// tills have), their key maps, the cells and the operations that find,
// hit-test and step between cells. Pure data: no painting, no widgets.
//
// A cell holds a key index: 0 to 299 a key of the keypad record, -1 the
// level key "Q", 255 a blank cell, 256 to 261 the touch level keys and 263
// the touch grid's hidden placeholder. A cell's key index changes while a
// level is shown (FindKeyCell writes the level-2 index into it); FillKeyMap
// puts the level-1 map back.
//
// Main thread only (the keypad editor's state).

#include <cstdint>
#include <vector>

namespace setup::keypad {

enum class Family { Till, Roziz645, Roziz445, Touch, Menu, Loyalty, Concession, Handheld };

struct FamilySpec {
    Family family;
    int rows, columns;   // 0 for the menu family (no grid)
    int levels;
    int levelOffset;     // 36 per touch level
    int defaultWidth, defaultHeight;
    int minFormWidth;
};
constexpr int MinFormHeight = 380;
constexpr int StartCellWidth = 33, StartCellHeight = 25;

// Key indexes that are no key of the record.
namespace cellcode {
constexpr int32_t LevelKey = -1, Blank = 255, FirstTouchLevel = 256, LastTouchLevel = 261, Placeholder = 263;
}

// Unknown layout types belong to the Till family (drawn 365 wide).
Family FamilyOf(uint8_t layoutType);
FamilySpec SpecOfLayout(uint8_t layoutType);
// The grid the family's cells are built on (type 15 and the menu family use
// the Till grid where one is needed).
FamilySpec GridSpecOf(uint8_t layoutType);
bool IsTouchLayout(uint8_t layoutType);   // 7 and 12
// The layout types whose keypad popup offers "Print".
bool PrintableLayout(uint8_t layoutType);

struct KeyCell {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t keyIndex = cellcode::Blank;
    int32_t levelMarker = 1;
    uint8_t selected = 0;
    uint8_t spare = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

struct CellPos {
    int row = -1, column = -1;
    bool valid() const { return row >= 0; }
    bool operator==(const CellPos&) const = default;
};

class KeyGrid {
public:
    // Allocates rows x columns cells of the family, fills the key map and
    // places the cells at the cell size.
    void Build(uint8_t layoutType, int cellWidth, int cellHeight);
    void Clear() { cells_.clear(); rows_ = columns_ = 0; }
    bool empty() const { return cells_.empty(); }

    // Level-1 key indexes back into every cell.
    void FillKeyMap();
    // Every cell's rectangle from the cell size; level marker 1, unselected.
    void PlaceCells(int cellWidth, int cellHeight);
    void DeselectAll();

    // The cell showing the key on the current level (levelOffset as the
    // family's offset at that level): an exact key index first, else a cell
    // whose level-1 index plus the offset is the key, which then shows it.
    CellPos FindKeyCell(int32_t key, int levelOffset);
    // The exact index only (the touch grid's covered-key look-up).
    CellPos FindExact(int32_t key) const;
    // The last cell with left < x <= right and top < y <= bottom; none when
    // no cell holds the point.
    CellPos HitTest(int x, int y) const;
    CellPos FirstSelected() const;

    KeyCell& at(CellPos p) { return cells_[size_t(p.row * columns_ + p.column)]; }
    const KeyCell& at(CellPos p) const { return cells_[size_t(p.row * columns_ + p.column)]; }
    KeyCell& at(int row, int column) { return at(CellPos{row, column}); }
    const KeyCell& at(int row, int column) const { return at(CellPos{row, column}); }
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    Family family() const { return family_; }
    uint8_t layoutType() const { return layout_; }
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }

private:
    Family family_ = Family::Till;
    uint8_t layout_ = 255;
    int rows_ = 0, columns_ = 0;
    int cellWidth_ = StartCellWidth, cellHeight_ = StartCellHeight;
    std::vector<KeyCell> cells_;
};

// The level-1 key map of a family (rows x columns, row by row); empty for
// the menu family.
const std::vector<int32_t>& KeyMapOf(Family family);

// ---- keyboard moves
// The grid size the arrow keys walk for a layout type.
struct NavSize {
    int rows, columns;
};
NavSize NavSizeOf(uint8_t layoutType);
enum class Move { Right, Left, Up, Down };
// The cell a first move selects without looking at the selection.
CellPos FirstMoveCell(uint8_t layoutType, Move move);
// The cell the move steps to from the selected cell (none without one).
CellPos StepFrom(const KeyGrid& grid, uint8_t layoutType, Move move);
// The cell Ctrl+Q / Ctrl+F2 clicks; none for touch layouts.
CellPos JumpCell(uint8_t layoutType);

} // namespace setup::keypad
