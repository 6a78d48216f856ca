#pragma once
// Where the keys of each till keypad model sit: RPL key lines name a key by
// row (R), column (C) and level (L) on the physical keypad, the keypad
// record holds it by key index (0 to 299). Five models map positions through
// a constant table; the touch screen through an arithmetic rule; handheld
// keypads (layout 9) have menus instead and no positions.
//
// Only cells that hold a key are positions: a cell the model does not have
// (an empty table cell, a column or level 0, a level the model lacks) is
// refused, so no line can land on key 0 by accident.
//
// Constant data built once; any thread.

#include <cstdint>
#include <vector>

namespace setup::rpl {

enum class KeypadModel : int {
    Dextrel,     // K, layout 1 (and every layout without a model of its own)
    Roziz645,    // D, layout 3
    Roziz445,    // E, layouts 5 and 6
    Touch,       // W and WC, layout 7
    Concession,  // KC, layout 21
    Loyalty,     // KL, layout 10
    Handheld,    // WK, WM, WD, layout 9: no positions
};

struct KeyPosition {
    int row = 0, column = 0, level = 0;
    int key = -1;  // the key index at that position
};

// The model the export writes a keypad of that layout code as.
KeypadModel ModelOfLayout(uint8_t layout);
// The layout code a line of the model gives a new keypad.
uint8_t LayoutOfModel(KeypadModel model);

// The key index at a position of the model's keypad, -1 when the model has
// no key there (also out of its range). Row 0 with column 0 and level 0 (the
// fast-clerk form) is not a position.
int KeyIndexAtPosition(KeypadModel model, int row, int column, int level);

// The positions the export visits for a keypad of that layout, in order,
// each with its key index; a key at two positions comes twice.
const std::vector<KeyPosition>& ExportCellOrder(uint8_t layout);

// The position of a key code in a multi-key list: the touch screen by its
// rule; the grid models' first key cell holding the code, levels 1 then 2,
// rows and columns ascending. Code 255 and codes no cell holds: false.
bool KeyPositionOfCode(KeypadModel model, uint16_t code, KeyPosition& position);

} // namespace setup::rpl
