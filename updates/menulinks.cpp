/*
 * Keeps a three-level tree of menus, their items and the modifiers under each item, and fills it
 * from the stored categories and products. The list has one current link and each link one current
 * item, and additions go to the current one. A caller that builds another menu in between must
 * therefore select its own again before adding more. Category entries hold the menu numbers
 * reserved for them and flags for the menus already built, so a number can be handed out well
 * before its menu exists. Sort only when building is over, as it moves items without adjusting the
 * cursors.
 */
#include "updates/menulinks.h"

#include <algorithm>
#include <QCollator>

#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/storeiterators.h"
#include "updates/storewalk.h"

namespace updates {

using tillstore::CategoryStruct;
using tillstore::ProdStruct;

namespace {
const QChar LinkMark(0xAB);  // '«' of the till's code page
} // namespace

// A value already present is not added twice; it only becomes the current one.
void TLinkData::AddLink(int32_t modifierValue) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->value == modifierValue) {
            cursor = int32_t(i);
            return;
        }
    items_.push_back(std::make_unique<TLinkDataLink>(modifierValue));
    cursor = int32_t(items_.size()) - 1;
}

// The number is stored with LinkNumberBase added. Find and Select add the same base, so callers
// pass plain menu numbers.
TLink::TLink(int32_t menuNumber, const QString& title, int32_t mode, bool amp)
    : text(QString(LinkMark) + QLatin1Char(' ') + title), number(menuNumber + LinkNumberBase), sortMode(mode),
      ampersand(amp) {}

void TLink::AddItem(int32_t value, const QString& itemText) {
    // A modifier value goes under the current item; in a link that has none yet it becomes an item
    // itself.
    if (IsModifierValue(value) && Current()) {
        Current()->AddLink(value);
        return;
    }
    items_.push_back(std::make_unique<TLinkData>(value, itemText));
    cursor = int32_t(items_.size()) - 1;
}

int CompareLinkDataText(const TLinkData* a, const TLinkData* b) {
    // A missing entry compares as equal, which leaves the order alone.
    if (!a || !b) return 0;
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a->text, b->text);
}

int CompareLinkDataValue(const TLinkData* a, const TLinkData* b) {
    if (!a || !b) return 0;
    return a->value - b->value;
}

// The sort is stable, so items with equal keys keep the order in which they were added, and any
// other sort mode leaves the whole link in that order. Whole items move, so modifiers stay with
// theirs.
void TLink::Sort() {
    auto by = [](int (*compare)(const TLinkData*, const TLinkData*)) {
        return [compare](const std::unique_ptr<TLinkData>& a, const std::unique_ptr<TLinkData>& b) {
            return compare(a.get(), b.get()) < 0;
        };
    };
    if (sortMode == LinkSortByText)
        std::stable_sort(items_.begin(), items_.end(), by(CompareLinkDataText));
    else if (sortMode == LinkSortByValue)
        std::stable_sort(items_.begin(), items_.end(), by(CompareLinkDataValue));
}

TLink* TLinkList::Find(int32_t menuNumber) const {
    for (const auto& l : items_)
        if (l->number == menuNumber + LinkNumberBase) return l.get();
    return nullptr;
}

bool TLinkList::Select(int32_t menuNumber) {
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->number == menuNumber + LinkNumberBase) {
            current_ = items_[i].get();
            cursor = int32_t(i);
            // Modifiers added next belong to the newest item, whatever was current in this link
            // before.
            current_->SelectLastItem();
            return true;
        }
    // A failed search clears the current link, so a following AddItem answers false and does not
    // land in the menu used before.
    current_ = nullptr;
    cursor = 0;
    return false;
}

void TLinkList::AddLink(int32_t menuNumber, const QString& title, int32_t sortMode, bool ampersand) {
    // An existing menu is only selected: it keeps its first title, sort mode and ampersand, and
    // the arguments are ignored. Menu 0 changes nothing, not even the current link.
    if (menuNumber == 0 || Select(menuNumber)) return;
    items_.push_back(std::make_unique<TLink>(menuNumber, title, sortMode, ampersand));
    current_ = items_.back().get();
    cursor = int32_t(items_.size()) - 1;
}

bool TLinkList::AddItem(int32_t value, const QString& text) {
    // Value 0 means no item and counts as success, even with no current link.
    if (value == 0) return true;
    if (!current_) return false;
    current_->AddItem(value, text);
    return true;
}

QString TLinkList::GetLinkText(int32_t menuNumber, bool useOnce) {
    TLink* l = Find(menuNumber);
    // A menu not in the list gets a made-up text such as "Menu 12" on every call, even with
    // useOnce, since there is no link to mark as used.
    if (!l) return QStringLiteral("Menu %1").arg(menuNumber);
    if (useOnce) {
        if (l->used) return QString();
        l->used = true;
    }
    return l->ampersand ? QLatin1Char('&') + l->text : l->text;
}

void TLinkList::SortLinks() {
    for (const auto& l : items_) l->Sort();
}

// ---- category data

QString GetPLUName(uint32_t plu) {
    if (const auto p = Stored<ProdStruct>(tillstore::StoreKind::PLU, plu)) return p->description();
    return QStringLiteral("PLU %1").arg(plu);
}

void LoadCategoryData(TCategoryDataList& list, platform::ByteView categorySet) {
    list.clear();
    // Slot 0 is a filler so that the index equals the category number. Every slot gets an entry,
    // and one whose category is outside the set or not stored is left without number, name or
    // link.
    list.push_back(std::make_unique<TCategoryData>());
    for (int c = 1; c < CategoryDataCount; ++c) {
        auto entry = std::make_unique<TCategoryData>();
        const std::optional<CategoryStruct> cat =
            categorySet.setBit(0, unsigned(c)) ? Stored<CategoryStruct>(tillstore::StoreKind::Category, uint32_t(c))
                                               : std::nullopt;
        if (cat && cat->number() != 0) {
            entry->number = c;
            entry->name = cat->name();
            // The first link wins; the second counts only when the first is 0. A value above
            // LinkNumberBase names a category, a lower one a PLU.
            entry->link = cat->firstLink() != 0 ? cat->firstLink() : cat->secondLink();
            if (entry->link > LinkNumberBase) {
                const int32_t linked = entry->link % LinkNumberBase;
                const auto q = Stored<CategoryStruct>(tillstore::StoreKind::Category, uint32_t(linked));
                entry->linkText = q ? q->name() : QStringLiteral("Category %1").arg(linked);
            } else if (entry->link >= 1) {
                entry->linkText = GetPLUName(uint32_t(entry->link));
            }
        }
        list.push_back(std::move(entry));
    }

    tillstore::ListStruct* plus = StoreOf(tillstore::StoreKind::PLU);
    if (!plus) return;
    tillstore::Record<ProdStruct> plu;
    int32_t cursor = 0;
    for (bool ok = tillstore::FirstPLU(cursor, plu, plus); ok; ok = tillstore::NextPLU(cursor, plu, plus)) {
        const uint16_t c = plu.CategoryID();
        // Products of categories that were not loaded above are dropped, so this walk has to
        // follow the category loop. Each list keeps the order of the walk.
        if (plu.number() == 0 || c == 0 || c >= list.size() || list[c]->number == 0) continue;
        list[c]->plus.emplace_back(plu.number(), plu.description());
    }
}

// Reserves a menu number and adds the modifier, but builds no menu. With nextMenu at 6, the first
// product of a category takes 6 and the following ones reuse it, while nextMenu stays at 7. Device
// type 15 gets no modifier for a PLU link.
void AddCategoryLinkModifier(int32_t category, TCategoryDataList& list, uint16_t& nextMenu, TLinkList& links,
                             int deviceType) {
    if (category <= 0 || size_t(category) >= list.size()) return;
    TCategoryData& e = *list[size_t(category)];
    if (e.number == 0 || e.link == 0) return;
    constexpr int RovaneHandheld = 15;
    if (e.link > LinkNumberBase) {
        if (e.linkMenu == 0) e.linkMenu = nextMenu++;
        links.AddModifier(e.linkMenu, e.linkText);
    } else if (e.link < LinkNumberBase && deviceType != RovaneHandheld) {
        if (e.pluLinkMenu == 0) e.pluLinkMenu = nextMenu++;
        links.AddModifier(e.pluLinkMenu, e.linkText);
    }
}

bool AddCategoryMenu(int32_t menuNumber, int32_t category, TCategoryDataList& list, bool asSubMenu,
                     uint16_t& nextMenu, TLinkList& links, int deviceType, int32_t modifier) {
    // A category number outside 1 to 255 asks for nothing and counts as done. False means that the
    // category has no slot, no record or no products.
    if (category <= 0 || category > 255) return true;
    if (size_t(category) >= list.size()) return false;
    TCategoryData& e = *list[size_t(category)];
    if (asSubMenu) {
        // Set at the first call, the flag makes later calls for the same category return at once,
        // so its products are entered only once.
        if (e.menuDone) return true;
        if (e.linkMenu == 0) e.linkMenu = nextMenu++;
        e.menuDone = true;
    } else {
        // Only selects: if the list has no such menu, there is no current link and the products
        // below are not added.
        links.Select(menuNumber);
    }
    if (e.number == 0 || e.plus.empty()) return false;
    if (asSubMenu) {
        const TLink* existing = links.Find(e.linkMenu);
        links.AddLink(e.linkMenu, e.name, existing ? existing->sortMode : LinkUnsorted, false);
    }
    for (const TPLUData& p : e.plus) {
        links.AddItem(int32_t(p.number), p.name);
        if (modifier == 0) {
            AddCategoryLinkModifier(category, list, nextMenu, links, deviceType);
        } else if (modifier > 999) {
            const int32_t sub = modifier % 1000;
            // Modifier 1012 calls this method again for category 12. The inner call passes
            // modifier 0, so it goes no deeper. For the second product onwards it returns at once,
            // but the modifier is still added to each product.
            if (AddCategoryMenu(0, sub, list, true, nextMenu, links, deviceType, 0)) {
                // The inner call may have made its own menu current; this returns to the menu
                // being filled and to the product just added.
                links.AddLink(asSubMenu ? e.linkMenu : menuNumber, QString(), LinkUnsorted, false);
                if (sub > 0 && size_t(sub) < list.size())
                    links.AddModifier(list[size_t(sub)]->linkMenu, list[size_t(sub)]->name);
            }
        } else if (modifier > 0) {
            links.AddModifier(modifier % 256, links.GetLinkText(modifier % 256, false));
        }
    }
    return true;
}

// Builds a menu with one item, the linked PLU. pluLinkMenu must already be reserved: with 0,
// AddLink would do nothing and the item would go into whichever link is current.
bool AddCategoryPLULinkMenu(int32_t category, TCategoryDataList& list, TLinkList& links) {
    if (category <= 0 || size_t(category) >= list.size()) return true;
    TCategoryData& e = *list[size_t(category)];
    e.pluLinkDone = true;
    links.AddLink(e.pluLinkMenu, e.name, LinkUnsorted, false);
    links.AddItem(e.link % LinkNumberBase, e.linkText);
    return true;
}

bool ContainsValue(int32_t value, const int32_t* values, int count) {
    // A null array contains nothing, and a negative count is treated as 0.
    return values && std::find(values, values + std::max(count, 0), value) != values + std::max(count, 0);
}

} // namespace updates
