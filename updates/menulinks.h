#pragma once
// The menu links of one till's keypad: the links (menus) it offers, the
// items of each link (a PLU, a sub-menu or a modifier menu) and the modifier
// links attached to an item, and the category data from which category menus
// and category-linked modifier menus are made.
//
// Number ranges, as the menu messages carry them: a link is numbered menu
// number + 20000; an item value of 1 to 20000 is a PLU, 30000 + n a
// sub-menu (link n), 40001 to 49999 a modifier menu (link value - 40000);
// values of 50000 and above are the keypad update's own key entries and
// pass through unchanged.
//
// Built and freed by one keypad update; every list owns its elements. The
// cursors are iteration positions that also mark the current element, as
// the keypad update walks them. Not thread-safe: one update's own objects.
// The category data reads the PLU and category stores, so it is built on the
// thread that owns them.

#include <cstdint>
#include <memory>
#include <vector>
#include <QString>

#include "platform/bytes.h"

namespace updates {

constexpr int32_t LinkNumberBase = 20000, SubMenuItemBase = 30000, ModifierItemBase = 40000;
constexpr int32_t FirstModifierValue = 40001, LastModifierValue = 49999;
constexpr bool IsModifierValue(int32_t v) { return v >= FirstModifierValue && v <= LastModifierValue; }

// Iteration over an owning list as the link lists walk theirs: First puts
// the cursor at 0 and is true when the list holds something; Next moves on
// and is true while inside the list, else goes back to 0 and is false.
template <class T>
class CursorList {
public:
    bool First() {
        cursor = 0;
        return !items_.empty();
    }
    bool Next() {
        if (++cursor < int32_t(items_.size())) return true;
        cursor = 0;
        return false;
    }
    T* Current() const { return cursor >= 0 && cursor < int32_t(items_.size()) ? items_[size_t(cursor)].get() : nullptr; }
    int Count() const { return int(items_.size()); }
    T& at(int i) const { return *items_[size_t(i)]; }

    int32_t cursor = 0;

protected:
    std::vector<std::unique_ptr<T>> items_;
};

class TLinkDataLink {
public:
    explicit TLinkDataLink(int32_t v) : value(v) {}
    int32_t value;  // 40001 to 49999
};

// One item of a link. Each modifier value is held once; the cursor marks the
// modifier link last added or found.
class TLinkData : public CursorList<TLinkDataLink> {
public:
    TLinkData(int32_t v, QString t) : text(std::move(t)), value(v) {}
    void AddLink(int32_t modifierValue);

    QString text;
    int32_t value;
};

// Sort modes of a link's items.
enum LinkSortMode : int32_t { LinkUnsorted = 0, LinkSortByText = 1, LinkSortByValue = 2 };

// One link (menu). Its text is '«' and a blank before the title; the cursor
// marks the current item.
class TLink : public CursorList<TLinkData> {
public:
    TLink(int32_t menuNumber, const QString& title, int32_t sortMode, bool ampersand);
    // A modifier value with a current item is attached to it; anything else
    // becomes a new item, which becomes current.
    void AddItem(int32_t value, const QString& text);
    void Sort();
    // The last item current (cursor 0 when empty).
    void SelectLastItem() { cursor = items_.empty() ? 0 : int32_t(items_.size()) - 1; }

    QString text;
    bool used = false;
    int32_t number;
    int32_t sortMode;
    bool ampersand;
};

// Case-insensitive, locale-aware order of the texts; a missing item
// compares equal.
int CompareLinkDataText(const TLinkData* a, const TLinkData* b);
int CompareLinkDataValue(const TLinkData* a, const TLinkData* b);

// Every link of one keypad, numbers unique. The current link is the one last
// added or selected.
class TLinkList : public CursorList<TLink> {
public:
    // Nothing for menu 0; an existing link becomes current (its last item
    // current), else a new link is appended and becomes current.
    void AddLink(int32_t menuNumber, const QString& title, int32_t sortMode, bool ampersand);
    // False (no current link, cursor 0) when there is no such link.
    bool Select(int32_t menuNumber);
    // Value 0 is ignored (true); false without a current link.
    bool AddItem(int32_t value, const QString& text);
    bool AddModifier(int32_t menuNumber, const QString& text) { return AddItem(menuNumber + ModifierItemBase, text); }
    bool AddMenuItem(int32_t menuNumber, const QString& text) { return AddItem(menuNumber + SubMenuItemBase, text); }
    // The link's text, with '&' before it when its flag asks. With useOnce
    // a link already used gives an empty text (and the first use marks it).
    // Without such a link "Menu <n>".
    QString GetLinkText(int32_t menuNumber, bool useOnce);
    void SortLinks();
    TLink* Find(int32_t menuNumber) const;
    TLink* CurrentLink() const { return current_; }

private:
    TLink* current_ = nullptr;
};

// ---- category data

class TPLUData {
public:
    TPLUData(uint32_t n, QString name_) : number(n), name(std::move(name_)) {}
    uint32_t number;
    QString name;
};

class TCategoryData {
public:
    int32_t number = 0;
    int32_t link = 0;         // the category's link value: a PLU, or 20000 + a category
    int32_t linkMenu = 0;     // 0: not assigned
    bool menuDone = false;
    int32_t pluLinkMenu = 0;  // 0: not assigned
    bool pluLinkDone = false;
    QString name;
    QString linkText;
    std::vector<TPLUData> plus;
};

// 255 entries, index = category number; entry 0 is empty.
using TCategoryDataList = std::vector<std::unique_ptr<TCategoryData>>;
constexpr int CategoryDataCount = 255;

// The categories of the 256-bit set (SetBit numbering) that the category
// store holds, with their links and their PLUs in store order.
void LoadCategoryData(TCategoryDataList& list, platform::ByteView categorySet);
// The PLU's description, or "PLU <n>" when the store has no such PLU.
QString GetPLUName(uint32_t plu);

// The category's PLUs as items of a menu. As a sub-menu the category gets a
// menu of its own (numbered from nextMenu, once); otherwise the items go to
// menu `menuNumber`. The modifier value says what follows each PLU: 0 the
// category's own link modifier, above 999 the category (m mod 1000) as a
// sub-menu modifier, 1 to 999 the modifier menu m mod 256. False for a
// category without PLUs.
bool AddCategoryMenu(int32_t menuNumber, int32_t category, TCategoryDataList& list, bool asSubMenu,
                     uint16_t& nextMenu, TLinkList& links, int deviceType, int32_t modifier);
// On the current item of the current link, the modifier menu the
// category's link calls for (its menu number taken from nextMenu once).
void AddCategoryLinkModifier(int32_t category, TCategoryDataList& list, uint16_t& nextMenu, TLinkList& links,
                             int deviceType);
// The one-item menu behind a category linked to a PLU.
bool AddCategoryPLULinkMenu(int32_t category, TCategoryDataList& list, TLinkList& links);
bool ContainsValue(int32_t value, const int32_t* values, int count);

} // namespace updates
