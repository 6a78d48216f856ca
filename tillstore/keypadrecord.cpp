/*
 * Resets keypad records and their keys in place. InitNew fills the header, takes name and number
 * from the store and clears the standard keys; ClearKeys also covers the handheld layout. Both
 * depend on the layout type being set before keys are cleared.
 */
#include "tillstore/keypadrecord.h"

namespace tillstore {

void ClearKeypadKey(const KeypadKey& key) {
    key.bytes().fill(0, KeypadKey::Size, 0);
    key.setFontSize(8);
    key.setColour(8);
}

void ClearKeypadMenuKey(const KeypadMenuItem& item) {
    item.bytes().fill(0, 7, 0);
    ClearKeypadKey(item.key());
}

void KeypadStruct::clearStandardKeys() const {
    for (int k = 0; k < KeyCount; ++k) ClearKeypadKey(key(k));
    // The large layout's key 245 is a double-height key.
    if (layoutType() == 7) key(245).setKeySize(3);
}

void KeypadStruct::ClearKeys() const {
    clearStandardKeys();
    if (layoutType() == HandheldLayout) {
        // Menus share bytes 34 to 6153 with the standard keys, whose clearing left font sizes and
        // colours of 8 there, so this must come second.
        for (int m = 0; m < MenuCount; ++m) menu(m).bytes().fill(0, KeypadMenu::Size, 0);
        v_.setU8(6154, 0);
        v_.fill(6155, 255, 0);
        for (int i = 0; i < MenuItemCount; ++i) ClearKeypadMenuKey(menuItem(i));
    }
}

void KeypadStruct::InitNew(const ListStruct* store) const {
    setChanged(0);
    v_.setU8(24, 0);
    v_.setU8(28, 0);
    v_.setU8(29, 0);
    v_.setU8(27, 1);
    setLayoutType(1);
    v_.setU16(25, 255);
    MakeUniqueName(store);
    NextFreeNumber(store);
    clearStandardKeys();
}

} // namespace tillstore
