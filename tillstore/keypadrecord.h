#pragma once
// The keypad record: one till keypad layout. Standard layouts hold 300 keys
// of 140 bytes from offset 34; the handheld layout (type 9) holds 255 menus
// and 300 menu items in the same bytes. The layout type says which applies.

#include "tillstore/recordview.h"

namespace tillstore {

class ListStruct;

// The key record. Its back-office names: printLabel is Description (the
// caption), conversionRate DiscountAmount, displayPrompt TillDescription
// (the key text), keyData Data, passwordSet HasPassword.
class KeypadKey : public RecordView {
public:
    static constexpr size_t Size = 140;
    using RecordView::RecordView;

    TS_U16(keyType, setKeyType, 1)
    TS_TEXT(printLabel, setPrintLabel, 3, 41)
    TS_U16(conversionRate, setConversionRate, 44)
    TS_U16(graphic, setGraphic, 46)  // 0 for none
    TS_TEXT(displayPrompt, setDisplayPrompt, 48, 41)
    TS_U16(spare, setSpare, 89)
    TS_U16(keyData, setKeyData, 91)
    TS_U8(passwordSet, setPasswordSet, 93)
    TS_TEXT(password, setPassword, 94, 41)
    TS_U16(fontSize, setFontSize, 135)
    bool bold() const { return v_.u8(137) & 1; }
    void setBold(bool on) const { v_.setU8(137, uint8_t((v_.u8(137) & ~1) | (on ? 1 : 0))); }
    // 0 default, 1 not visible, 2 double width, 3 double height, 4 both.
    uint8_t keySize() const { return uint8_t(v_.u8(137) >> 1); }
    void setKeySize(uint8_t size) const { v_.setU8(137, uint8_t((v_.u8(137) & 1) | (size << 1))); }
    TS_U8(colour, setColour, 138)
    TS_U8(security, setSecurity, 139)
};

void ClearKeypadKey(const KeypadKey& key);

class KeypadMenu : public RecordView {
public:
    static constexpr size_t Size = 24;
    using RecordView::RecordView;
    TS_U8(menuId, setMenuId, 0)
    TS_TEXT(label, setLabel, 1, 17)
    TS_U8(sticky, setSticky, 19)
    TS_I32(sortOrder, setSortOrder, 20)  // 0 none, 1 sorted, 2 reverse
};

class KeypadMenuItem : public RecordView {
public:
    static constexpr size_t Size = 147;
    using RecordView::RecordView;
    TS_U16(word0, setWord0, 0)
    TS_U8(menuId, setMenuId, 2)
    TS_U16(itemId, setItemId, 3)
    TS_U16(linkId, setLinkId, 5)
    KeypadKey key() const { return KeypadKey(v_.sub(7, KeypadKey::Size)); }
};

void ClearKeypadMenuKey(const KeypadMenuItem& item);

class KeypadStruct : public RecordView {
public:
    static constexpr size_t Size = 50510;
    static constexpr int16_t Code = 5;
    static constexpr size_t HeaderSize = 34;
    static constexpr int KeyCount = 300, MenuCount = 255, MenuItemCount = 300;
    static constexpr size_t Keys = 34, Menus = 34, MenuItems = 6410;
    static constexpr uint8_t HandheldLayout = 9;
    using RecordView::RecordView;

    TS_U16(number, setNumber, 0)
    TS_U8(changed, setChanged, 2)
    TS_TEXT(name, setName, 3, 20)
    TS_U8(layoutType, setLayoutType, 23)
    TS_U8(sticky, setSticky, 24)
    TS_U16(fastClerkKey, setFastClerkKey, 25)  // 255: none
    TS_U8(option27, setOption27, 27)
    TS_U8(recordVoids, setRecordVoids, 28)
    TS_U8(recordCancelledSales, setRecordCancelledSales, 29)
    TS_U8(blankLockedKeys, setBlankLockedKeys, 30)
    KeypadKey key(int k) const { return KeypadKey(v_.sub(Keys + KeypadKey::Size * size_t(k), KeypadKey::Size)); }
    KeypadMenu menu(int m) const { return KeypadMenu(v_.sub(Menus + KeypadMenu::Size * size_t(m), KeypadMenu::Size)); }
    KeypadMenuItem menuItem(int i) const {
        return KeypadMenuItem(v_.sub(MenuItems + KeypadMenuItem::Size * size_t(i), KeypadMenuItem::Size));
    }

    // store may be null: the name is then the word alone and the number 0.
    void InitNew(const ListStruct* store) const;
    void ClearKeys() const;
    void MakeUniqueName(const ListStruct* store) const;
    void NextFreeNumber(const ListStruct* store) const;

private:
    void clearStandardKeys() const;
};

} // namespace tillstore
