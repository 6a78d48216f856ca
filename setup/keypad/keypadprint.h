#pragma once
// The printed keypad layout: a workbook with one worksheet per keypad
// level ("Level 1", "Level 2"), one cell per key position holding the key's
// caption, the keypad name in A11 (white bold Arial 12 on black), captions
// shorter than three characters in bold 22 points, thin borders round the
// key area except where the keyboard has no keys, landscape on one page.
// Written as an .xlsx file; the operator prints it from the desktop's
// spreadsheet program.
//
// Pure functions over a keypad record; any thread.

#include <cstdint>
#include <functional>
#include <optional>
#include <QString>

#include "tillstore/keypadrecord.h"

namespace setup::keypad {

struct SheetCell {
    int row = 0, column = 0;   // both from 1
    bool operator==(const SheetCell&) const = default;
};

// How many keys are printed (indexes 0 .. n-1), how many of them go on
// "Level 1", and the offset of "Level 2" keys in the cell tables.
int PrintedKeyCount(uint8_t layoutType);
int FirstSheetKeyCount(uint8_t layoutType);
int PrintLevelOffset(uint8_t layoutType);
// The key-area size of a layout's cell table (11 rows; its columns).
int PrintColumns(uint8_t layoutType);

// The cell of a key, none when the layout does not place it. Cells without
// a key match no index: key 255 lands at its level offset like any other.
std::optional<SheetCell> FindKeyCell(int key, uint8_t layoutType);

// The caption printed for a key: the page and item keys by their function.
QString PrintCaption(const tillstore::KeypadKey& key, const std::function<QString(const QString&)>& translate);

// Writes the workbook. False with `error` set when the file could not be
// written.
bool WriteKeypadWorkbook(const tillstore::KeypadStruct& keypad, const QString& path,
                         const std::function<QString(const QString&)>& translate, QString* error);

} // namespace setup::keypad
