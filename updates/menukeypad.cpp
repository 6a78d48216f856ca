/*
 * Builds the link tree in three passes over the source keypad and then writes it out. The first
 * pass enters the stored menus, the second turns each menu item into items and modifiers, and the
 * third makes the category menus that earlier steps only reserved a number for. Additions go to
 * the list's current link, so each step selects its menu first. MenuStream fills a value message
 * and a name message side by side and sends either one when it is full, so the last part-filled
 * ones must be sent at the end.
 */
#include "updates/menukeypad.h"

#include "platform/cp1252.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "updates/keypadmessages.h"
#include "updates/menulinks.h"

namespace updates {

using tillstore::KeypadStruct;
namespace km = keypadmsg;

namespace {
constexpr uint8_t Handheld = 15;
// An item's id tells its kind: up to 20000 a PLU, 20001 to 30000 a category, 30001 to 49999
// another menu, 60000 the menu key, and the rest from 50000 a key.
constexpr int32_t FirstCategoryItem = 20001, LastCategoryItem = 30000, FirstSubMenuItem = 30001,
                  LastSubMenuItem = 49999, FirstKeyItem = 50000, MenuKeyItem = 60000, LastPLUItem = 20000;
constexpr int HandheldMenuKey = 239;

// The names and stream messages of one conversion, with their counter.
class MenuStream {
public:
    MenuStream(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int deviceType, int kind, int tag2)
        : queue_(thread, tillId, endpoint, deviceType), kind_(kind), tag2_(tag2), handheld_(deviceType == Handheld),
          names_(0), values_(0) {
        resetNames();
        resetValues();
    }
    bool Send(const uint8_t* data, int length) { return queue_.Send(kind_, tag2_, data, length); }
    bool Value(int32_t v) {
        values_.v().setU16(size_t(valuesAt() + 2 * valueCount_), uint16_t(v));
        // A full message goes out at once, so the next value always finds room.
        return ++valueCount_ < km::MenuValuesPerMessage || SendValues();
    }
    bool Name(uint8_t code, const QString& text) {
        const size_t at = size_t(namesAt() + km::MenuNameEntrySize * nameCount_);
        names_.v().setU8(at, code);
        // The text is converted before it is cut and padded, so the width counts bytes of the code
        // page, not characters of the string.
        names_.v().setRawText(at + 1, km::TextWidth, platform::toCp1252(text).left(km::TextWidth).leftJustified(km::TextWidth, ' '));
        return ++nameCount_ < km::MenuNamesPerMessage || SendNames();
    }
    bool SendNames() {
        if (nameCount_ == 0) return true;
        names_.setLength(namesAt() + km::MenuNameEntrySize * nameCount_);
        const bool ok = queue_.Send(kind_, tag2_, names_);
        resetNames();
        return ok;
    }
    bool SendValues() {
        if (valueCount_ == 0) return true;
        values_.setLength(valuesAt() + 2 * valueCount_);
        const bool ok = queue_.Send(kind_, tag2_, values_);
        // Must be set before the reset, which writes the flag into the next message's header: 0 in
        // the first value message, 1 in the later ones.
        continued_ = true;
        resetValues();
        return ok;
    }
    bool Close() { return queue_.Close(kind_, tag2_); }

private:
    int namesAt() const { return handheld_ ? 2 : 1; }
    int valuesAt() const { return handheld_ ? 4 : 2; }
    void resetNames() {
        names_ = handheld_ ? UpdateMessage(km::HandheldPrefix, km::MenuNames) : UpdateMessage(km::MenuNames);
        nameCount_ = 0;
    }
    void resetValues() {
        if (handheld_) {
            values_ = UpdateMessage(km::HandheldPrefix, km::MenuStream);
            values_.v().setU8(2, km::MenuStream);
            values_.v().setU8(3, continued_ ? 1 : 0);
        } else {
            values_ = UpdateMessage(km::MenuStream, continued_ ? 1 : 0);
        }
        valueCount_ = 0;
    }

    KeypadMessageQueue queue_;
    int kind_, tag2_;
    bool handheld_;
    UpdateMessage names_, values_;
    int nameCount_ = 0, valueCount_ = 0;
    bool continued_ = false;
};

// Answers 0 without a store, for PLU 0 and for a PLU that is not found, which the caller treats as
// having no category.
uint16_t storedCategoryOf(uint32_t plu) {
    tillstore::RecordStores* rs = tillstore::RecordStores::instance();
    uint8_t* p = rs && plu ? rs->store(tillstore::StoreKind::PLU).FindRecord(plu) : nullptr;
    return p ? tillstore::ProdStruct(platform::ByteView(p, tillstore::ProdStruct::Size)).CategoryID() : 0;
}

void copyKey(const KeypadStruct& plain, int keyNumber, const tillstore::KeypadKey& key) {
    // The image holds 300 keys; a key item naming a number past them has no
    // key to become.
    if (keyNumber < KeypadStruct::KeyCount) plain.key(keyNumber).bytes().copyIn(0, key.data(), tillstore::KeypadKey::Size);
}
} // namespace

bool SendMenuKeypad(UpdateThread* thread, uint16_t tillId, const KeypadStruct* source, const KeypadStruct& plain,
                    const SRMStruct* endpoint, platform::ByteView categorySet, int tag2, int deviceType, int kind) {
    if (!source) return true;
    const bool handheld = deviceType == Handheld;
    MenuStream out(thread, tillId, endpoint, deviceType, kind, tag2);
    if (handheld) {
        const uint8_t option[4] = {km::HandheldPrefix, km::MenuOption, 0, source->sticky()};
        const uint8_t names[2] = {km::HandheldPrefix, km::MenuNames};
        if (!out.Send(option, 4) || !out.Send(names, 2)) return false;
    }

    // Numbers for the menus made here start above all stored ones: stored menus 1, 5 and 3 leave
    // nextMenu at 6. This pass must therefore finish before items are handled.
    uint16_t nextMenu = 2;
    TCategoryDataList categories;
    LoadCategoryData(categories, categorySet);
    TLinkList links;
    for (int i = 0; i < KeypadStruct::MenuCount; ++i) {
        const tillstore::KeypadMenu menu = source->menu(i);
        if (menu.menuId() == 0) continue;
        links.AddLink(menu.menuId(), menu.label(), menu.sortOrder(), menu.sticky() != 0);
        if (menu.menuId() >= nextMenu) nextMenu = uint16_t(menu.menuId() + 1);
    }

    for (int i = 0; i < KeypadStruct::MenuItemCount; ++i) {
        const tillstore::KeypadMenuItem key = source->menuItem(i);
        const int32_t m = key.menuId(), item = key.itemId(), link = key.linkId();
        if (m == 0 || item == 0) continue;
        if (item >= FirstCategoryItem && item <= LastCategoryItem) {
            // Item 20007 puts the products of category 7 straight into menu m, with the item's
            // link id applied to each product.
            AddCategoryMenu(m, (item % 10000) & 0xFF, categories, false, nextMenu, links, deviceType, link);
        } else if (item >= FirstSubMenuItem && item <= LastSubMenuItem) {
            links.AddLink(m, QString(), 0, false);
            const int32_t n = (item % 10000) & 0xFF;
            links.AddMenuItem(n, links.GetLinkText(n, false));
        } else if (item == MenuKeyItem) {
            if (handheld) copyKey(plain, HandheldMenuKey, key.key());
        } else if (item <= LastPLUItem) {
            // Selects menu m again, or creates it untitled if no stored menu had that number. The
            // item before may have left another link current.
            links.AddLink(m, QString(), 0, false);
            links.AddItem(item, GetPLUName(uint32_t(item)));
            if (link == 0) {
                // Without a link of its own, the product takes the link of its stored category, if
                // that has one.
                if (const uint16_t category = storedCategoryOf(uint32_t(item)))
                    AddCategoryLinkModifier(category, categories, nextMenu, links, deviceType);
            } else if (link >= 1000) {
                // Link 1012 stands for category 12, shown as a menu of its own.
                const int32_t category = link % 1000;
                if (AddCategoryMenu(m, category, categories, true, nextMenu, links, deviceType, 0)) {
                    // Making the category's menu moved the current link. Selecting m again also
                    // selects its last item, the product just added, so the modifier lands under
                    // that product.
                    links.AddLink(m, QString(), 0, false);
                    const TCategoryData& c = *categories[size_t(category)];
                    links.AddModifier(c.linkMenu, c.name);
                }
            } else {
                links.AddModifier(link & 0xFF, links.GetLinkText(link & 0xFF, false));
            }
        } else if (item >= FirstKeyItem && handheld) {
            links.AddLink(m, QString(), 0, false);
            links.AddItem(item, key.key().printLabel());
            // Item 50017 becomes key 17 of the plain image. Other device types drop these items,
            // as the condition above lets only the handheld in.
            copyKey(plain, item % 1000, key.key());
        }
    }

    // Category menus that items asked for but no menu key made.
    for (int c = 1; c < CategoryDataCount; ++c) {
        TCategoryData* e = size_t(c) < categories.size() ? categories[size_t(c)].get() : nullptr;
        if (!e) continue;
        // Making one menu may reserve a number for a category already passed, so the pass goes
        // back to category 1 and continues from there. It still ends, because menuDone is set in
        // the call and each category can cause one restart at most.
        if (e->linkMenu != 0 && !e->menuDone && AddCategoryMenu(0, c, categories, true, nextMenu, links, deviceType, 0)) {
            c = 1;
            e = categories[1].get();
            if (!e) continue;
        }
        if (e->pluLinkMenu != 0 && !e->pluLinkDone) AddCategoryPLULinkMenu(c, categories, links);
    }

    // Sorting waits until the tree is complete, because adding modifiers relies on the last item
    // being the newest.
    links.SortLinks();
    for (int l = 0; l < links.Count(); ++l) {
        TLink& link = links.at(l);
        // Each menu goes out as its number, then every item's value followed directly by the
        // values of that item's modifiers.
        if (!out.Value(link.number)) return false;
        for (int i = 0; i < link.Count(); ++i) {
            TLinkData& item = link.at(i);
            if (!out.Value(item.value)) return false;
            if (item.value >= FirstKeyItem && !item.text.isEmpty()) {
                // A key's name code is its number plus 100, cut to a byte: item 50017 is named
                // under 117.
                if (!out.Name(uint8_t(item.value % 10000 + 100), item.text)) return false;
            } else if (item.value >= FirstSubMenuItem && item.value <= 40000) {
                // An existing menu hands out its text here only once, so several items leading to
                // the same menu queue one name, under code 12 for item 30012.
                const QString text = links.GetLinkText(item.value % 10000, true);
                if (!text.isEmpty() && !out.Name(uint8_t(item.value % 10000), text)) return false;
            }
            for (int k = 0; k < item.Count(); ++k)
                if (!out.Value(item.at(k).value)) return false;
        }
    }
    if (!out.SendNames() || !out.SendValues()) return false;
    // The handheld's series stays open here, while the gateway's gets its closing message.
    return handheld || out.Close();
}

} // namespace updates
