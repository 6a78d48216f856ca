// The menus of a menu keypad without a widget: the record they are stored
// in, the design tree built from it, the pool, the per-menu limit and the
// limits of the record, deleting and renumbering, and links.
#include <gtest/gtest.h>

#include "setup/keypad/menudesign.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/recordview.h"

using namespace setup::keypad;
using tillstore::KeypadStruct;

namespace {

// Categories 1 "Beer" (PLUs 10, 20, 30) and 5 "Wine" (PLUs 50, 51); PLU 99
// has no category node.
MenuSources sources() {
    // The number of PLUs in a category is its weight in a menu, so Beer weighs 3 and Wine 2. The
    // limit and move tests depend on these numbers.
    MenuSources s;
    s.categories = {{1, QStringLiteral("Beer")}, {5, QStringLiteral("Wine")}};
    s.plus = {{10, QStringLiteral("Lager"), 1}, {20, QStringLiteral("Ale"), 1}, {30, QStringLiteral("Stout"), 1},
              {50, QStringLiteral("Red"), 5},   {51, QStringLiteral("White"), 5}, {99, QStringLiteral("Crisps"), 7}};
    return s;
}

// A handheld keypad record and the design loaded from it. The two callbacks hold the address of
// this object, so it must stay where it was constructed; a copy or a move would leave them
// pointing at the old one.
struct Design {
    tillstore::Record<KeypadStruct> record;
    TMenuDesign d;
    // Text first, caption second. Refusals share the same text, and the caption tells which
    // operation refused.
    std::vector<std::pair<QString, QString>> messages;
    // What the next confirmation returns; tests switch it to false to play a cancelled question.
    bool answer = true;
    std::vector<QString> asked;
    Design() {
        record.InitNew(nullptr);
        record.setLayoutType(KeypadStruct::HandheldLayout);
        record.ClearKeys();
        // Writes the main menu into the record, so that Load below finds a root and a default
        // finaliser to build the tree from.
        TMenuDesign::InitMenuKeypad(record, QStringLiteral("Main menu"));
        // Must come before Load, which drops stored items whose PLU or category is not in the
        // sources.
        d.setSources(sources());
        d.message = [this](const QString& t, const QString& c) { messages.push_back({t, c}); };
        d.confirm = [this](const QString& t, const QString&) {
            asked.push_back(t);
            return answer;
        };
        d.Load(record);
    }
    // Saves and builds the tree again from the record. Tests look their nodes up afresh from
    // root() afterwards instead of using pointers from before.
    void reload() {
        d.Save(record);
        d.Load(record);
    }
    // The parent's list owns the node; the pointer is only borrowed. A wrong index throws and
    // fails the test instead of reading past the end.
    MenuNode* child(MenuNode* n, int i) { return n->children.at(size_t(i)).get(); }
    QString lastMessage() const { return messages.empty() ? QString() : messages.back().first; }
};

} // namespace

TEST(MenuDesign, ANewMenuKeypadStoresItsMainMenuAndTheEmptyDefaultFinaliser) {
    Design t;
    t.d.Save(t.record);
    // The checks read raw bytes to pin the stored format. Menu entries start at byte 34 and are 24
    // bytes long, so the second one begins at 58, and a 0 in its first byte means it is unused.
    const uint8_t* b = t.record.data();
    EXPECT_EQ(b[34], 1);
    EXPECT_EQ(t.record.menu(0).label(), QStringLiteral("Main menu"));
    EXPECT_EQ(b[34 + 18], 1);
    EXPECT_EQ(b[34 + 19], 0);
    EXPECT_EQ(t.record.bytes().i32(34 + 20), 1);
    EXPECT_EQ(b[34 + 24], 0) << "no second menu";
    // The first menu key starts here and the next one 147 bytes later. Byte 2 is 1 in the entry in
    // use and 0 in the unused one. The default finaliser carries the code 60000.
    const size_t k0 = 6410;
    EXPECT_EQ(t.record.bytes().u16(k0), 0);
    EXPECT_EQ(b[k0 + 2], 1);
    EXPECT_EQ(t.record.bytes().u16(k0 + 3), 60000);
    EXPECT_EQ(t.record.bytes().u16(k0 + 5), 0);
    EXPECT_EQ(b[k0 + 147 + 2], 0) << "one menu key only";
    EXPECT_EQ(t.record.menuItem(0).key().keyType(), 0);
    EXPECT_EQ(t.record.menuItem(0).key().printLabel(), QString());
}

TEST(MenuDesign, PlaceholdersComeAndGoWithAMenusItems) {
    Design t;
    MenuNode* sub = t.d.AddSubMenu(t.d.root());
    ASSERT_TRUE(sub);
    ASSERT_EQ(sub->children.size(), 1u);
    // An empty menu has one placeholder child, which gives drops and additions a node to aim at.
    MenuNode* placeholder = t.child(sub, 0);
    EXPECT_TRUE(placeholder->placeholder());
    EXPECT_EQ(t.d.caption(placeholder), QStringLiteral(" <None>"));
    // The flag picks the source: true for a PLU number, false for a category number.
    MenuNode* plu = t.d.DropSource(placeholder, true, 10);
    ASSERT_TRUE(plu);
    EXPECT_EQ(plu, placeholder) << "the placeholder takes the item in place";
    EXPECT_EQ(t.d.item(sub).count, 1);
    EXPECT_EQ(t.d.caption(plu), QStringLiteral("Lager {10}"));
    EXPECT_EQ(t.d.image(plu), 6);
    EXPECT_TRUE(t.d.Delete(plu));
    EXPECT_EQ(t.asked.back(), QStringLiteral("Sure you want to delete this item?"));
    // With its last item gone the menu gets a placeholder back. There is one child again, but the
    // count is 0, because a placeholder has no weight.
    ASSERT_EQ(sub->children.size(), 1u);
    EXPECT_TRUE(t.child(sub, 0)->placeholder());
    EXPECT_EQ(t.d.item(sub).count, 0);
    EXPECT_FALSE(t.d.Delete(t.d.finaliser())) << "the default finaliser stays";
}

TEST(MenuDesign, AMenuTakesAHundredEntriesByWeightAndRefusesMoreWithNothingChanged) {
    Design t;
    MenuNode* sub = t.d.AddSubMenu(t.d.root());
    MenuNode* at = t.child(sub, 0);
    // Each key weighs 1 and the placeholder nothing, so 99 additions give exactly 99 and leave
    // room for one more.
    for (int i = 0; i < 99; ++i) ASSERT_TRUE(t.d.AddKey(at)) << i;
    EXPECT_EQ(t.d.item(sub).count, 99);
    // 99 + 3 would be 102. One place is free, but a category is not split to fill it; the single
    // PLU dropped next does fit and brings the menu to 100.
    EXPECT_FALSE(t.d.DropSource(t.child(sub, 0), false, 1)) << "Beer weighs 3: refused as a whole";
    EXPECT_EQ(t.lastMessage(), QStringLiteral("Menus can only have 100 items included in them."));
    EXPECT_EQ(t.messages.back().second, QStringLiteral("Error - DragFromCategoryStock()."));
    ASSERT_TRUE(t.d.DropSource(t.child(sub, 0), true, 10));
    EXPECT_EQ(t.d.item(sub).count, 100);
    // Remembered to show that the refused additions below leave no node behind.
    const size_t before = sub->children.size();
    EXPECT_FALSE(t.d.AddSubMenu(t.child(sub, 0)));
    EXPECT_EQ(t.messages.back().second, QStringLiteral("Error - btnAddClick()."));
    EXPECT_FALSE(t.d.AddKey(t.child(sub, 0)));
    EXPECT_EQ(t.messages.back().second, QStringLiteral("Error - btnAddKeyClick()."));
    EXPECT_EQ(sub->children.size(), before);
    // A move into the full menu is refused the same way.
    MenuNode* other = t.d.AddSubMenu(t.d.root());
    // Red weighs 1, so even the lightest item no longer fits. After the refusal it must still be
    // in its old menu.
    MenuNode* red = t.d.DropSource(t.child(other, 0), true, 50);
    EXPECT_FALSE(t.d.Move(red, t.child(sub, 1), false));
    EXPECT_EQ(t.messages.back().second, QStringLiteral("Error - DragFromMenuTree()."));
    EXPECT_EQ(red->parent, other);
}

TEST(MenuDesign, NoAdditionTakesTheRecordPastItsMenuKeysOrMenus) {
    Design t;
    // Three hundred menu keys: the finaliser and 299 items in menus of 99.
    MenuNode* menu = nullptr;
    // Starts at 1 because the default finaliser already takes a stored key. Each sub menu takes
    // one too, besides its items: 1 + (1 + 99) + (1 + 99) + (1 + 98) = 300.
    int placed = 1;
    while (placed < 300) {
        if (!menu || t.d.item(menu).count >= 99) {
            // The finaliser's parent is the main menu, so the new menus lie side by side and the
            // main menu stays far below its own limit of 100.
            menu = t.d.AddSubMenu(t.d.finaliser()->parent);
            ASSERT_TRUE(menu);
            ++placed;
            continue;
        }
        ASSERT_TRUE(t.d.AddKey(t.child(menu, 0)));
        ++placed;
    }
    EXPECT_EQ(t.d.storedKeyCount(), 300);
    t.messages.clear();
    // The third menu holds only 98 items here, so it is the limit of the whole record that
    // refuses, not that of the menu.
    EXPECT_FALSE(t.d.AddKey(t.child(menu, 0)));
    EXPECT_EQ(t.lastMessage(), QStringLiteral("Menu keypads can only have 300 items included in them."));
    EXPECT_FALSE(t.d.DropSource(t.child(menu, 0), true, 20));
    EXPECT_EQ(t.d.storedKeyCount(), 300);
    // Saved and read back whole.
    t.reload();
    EXPECT_EQ(t.d.storedKeyCount(), 300);
}

TEST(MenuDesign, TwoHundredAndFiftyFiveMenusAreTheMost) {
    Design t;
    // Each menu is put inside the one before it, so no menu fills up. The main menu, this one and
    // the 253 from the loop make 255. They need 254 stored keys plus the finaliser, fewer than
    // 300, so the menu limit is reached first.
    MenuNode* holder = t.d.AddSubMenu(t.d.root());
    for (int i = 2; i < 255; ++i) {
        holder = t.d.AddSubMenu(t.child(holder, 0));
        ASSERT_TRUE(holder) << i;
    }
    EXPECT_EQ(t.d.menuCount(), 255);
    EXPECT_FALSE(t.d.AddSubMenu(t.d.root()));
    EXPECT_EQ(t.lastMessage(), QStringLiteral("Menu keypads can only have 255 menus included in them."));
    t.d.Save(t.record);
    EXPECT_EQ(t.record.menu(254).menuId(), 255) << "the 255th menu has the last entry to itself";
    t.d.Load(t.record);
    EXPECT_EQ(t.d.menuCount(), 255);
}

TEST(MenuDesign, AFullPoolGivesNoMenuIdentifier) {
    Design t;
    // The pool is handed out read-only. The cast lets the test use up the slots directly, since
    // the limits on menus and keys would stop ordinary additions.
    auto& pool = const_cast<std::array<MenuItem, TMenuDesign::PoolSize>&>(t.d.pool());
    for (MenuItem& m : pool)
        if (m.free()) {
            // Occupies the slot as a PLU with identifier 0, so no menu identifier is used up and
            // the failure can only come from the lack of a free slot.
            m.id = 0;
            m.kind = PluItem;
        }
    EXPECT_EQ(t.d.GetFreeMenuID(), -1);
    EXPECT_EQ(t.lastMessage(), QStringLiteral("Error getting Menu ID."));
    EXPECT_EQ(t.messages.back().second, QStringLiteral("Error - GetFreeMenuID()."));
    // Emptied so that the message checked next must come from AddSubMenu, which passes the failure
    // on and returns no node.
    t.messages.clear();
    EXPECT_FALSE(t.d.AddSubMenu(t.d.root()));
    EXPECT_EQ(t.lastMessage(), QStringLiteral("Error getting Menu ID."));
}

TEST(MenuDesign, ASavedDesignLoadsBackWithItsMenusItemsKeysAndLinks) {
    Design t;
    MenuNode* drinks = t.d.AddSubMenu(t.d.root());
    t.d.Rename(drinks, QStringLiteral("Drinks and more drinks"));
    t.d.SetSticky(drinks, true);
    t.d.SetSortMode(drinks, 2);
    MenuNode* lager = t.d.DropSource(t.child(drinks, 0), true, 10);
    // A drop on an item goes directly before it. Wine and then the key are both aimed at Lager,
    // which gives the order Wine, key, Lager checked after loading.
    MenuNode* wine = t.d.DropSource(lager, false, 5);
    MenuNode* key = t.d.AddKey(lager);
    t.d.keyOf(key).setKeyType(7);
    t.d.keyOf(key).setPrintLabel(QStringLiteral("Clear"));
    t.d.keyOf(t.d.finaliser()).setKeyType(4);
    t.d.keyOf(t.d.finaliser()).setPrintLabel(QStringLiteral("Cash"));
    MenuNode* food = t.d.AddSubMenu(t.d.root());
    const int foodId = t.d.item(food).id;
    // A link can hold a menu's identifier, which saving translates to the stored number, or a
    // value such as 1005, which names no menu here and comes back unchanged.
    t.d.SetLink(lager, foodId);
    t.d.SetLink(wine, 1005);
    t.reload();
    MenuNode* root = t.d.root();
    ASSERT_EQ(root->children.size(), 3u);
    EXPECT_EQ(t.d.item(t.child(root, 0)).kind, DefaultFinaliser);
    EXPECT_EQ(t.d.caption(t.child(root, 0)), QStringLiteral("Cash"));
    EXPECT_EQ(t.d.keyOf(t.child(root, 0)).keyType(), 4);
    // Items added before the first child of the main menu come before it
    // in the stored order; the finaliser is put first on loading.
    MenuNode* d2 = nullptr;
    MenuNode* f2 = nullptr;
    for (auto& c : root->children) {
        // The menus are found by name, as their position depends on the stored order. The cut
        // after 16 characters falls just behind a space, so the expected name ends in one.
        if (t.d.item(c.get()).name == QStringLiteral("Drinks and more ")) d2 = c.get();
        if (t.d.item(c.get()).name == QStringLiteral("Sub menu")) f2 = c.get();
    }
    ASSERT_TRUE(d2) << "the name keeps 16 characters";
    ASSERT_TRUE(f2);
    EXPECT_EQ(t.d.item(d2).sticky, 1);
    EXPECT_EQ(t.d.item(d2).sortMode, 2);
    // Before saving the count was 4, because a key added by hand weighs 1; loading gives 2 + 1 +
    // 0.
    EXPECT_EQ(t.d.item(d2).count, 3) << "Wine weighs 2, Lager 1, a loaded key item 0";
    ASSERT_EQ(d2->children.size(), 3u);
    EXPECT_EQ(t.d.caption(t.child(d2, 0)), QStringLiteral("Wine"));
    EXPECT_EQ(t.d.item(t.child(d2, 0)).link, 1005);
    EXPECT_EQ(t.d.image(t.child(d2, 0)), 7);
    EXPECT_EQ(t.d.caption(t.child(d2, 1)), QStringLiteral("Clear"));
    EXPECT_EQ(t.d.keyOf(t.child(d2, 1)).keyType(), 7);
    EXPECT_EQ(t.d.caption(t.child(d2, 2)), QStringLiteral("Lager {10}"));
    // Compared with the loaded menu's identifier and not with foodId, because saving numbers the
    // menus by their place in the tree.
    EXPECT_EQ(t.d.item(t.child(d2, 2)).link, t.d.item(f2).id) << "the link still names the food menu";
    EXPECT_EQ(t.d.image(t.child(d2, 2)), 5);
    EXPECT_TRUE(t.d.placed(true, 10));
    EXPECT_TRUE(t.d.placed(false, 5));
    EXPECT_FALSE(t.d.placed(true, 20));
}

TEST(MenuDesign, InsertingOrDeletingASubMenuNeverRetargetsALink) {
    Design t;
    MenuNode* a = t.d.AddSubMenu(t.d.root());     // identifier 2
    MenuNode* b = t.d.AddSubMenu(t.d.root());     // identifier 3, before a
    MenuNode* c = t.d.AddSubMenu(t.d.root());     // identifier 4, before b
    t.d.Rename(a, QStringLiteral("A"));
    t.d.Rename(b, QStringLiteral("B"));
    t.d.Rename(c, QStringLiteral("C"));
    MenuNode* lager = t.d.DropSource(t.child(a, 0), true, 10);
    // The links cross the tree on purpose: Lager in A names C (4), and Ale in C names B (3).
    // Neither identifier equals the stored number of the menu it names by accident only in B's
    // case, so both look-ups go by name.
    t.d.SetLink(lager, t.d.item(c).id);
    MenuNode* ale = t.d.DropSource(t.child(c, 0), true, 20);
    t.d.SetLink(ale, t.d.item(b).id);
    t.d.Save(t.record);
    // Stored numbers follow the tree (C, B, A after the main menu), not the
    // identifiers (A 2, B 3, C 4): each link names its menu's stored number.
    auto numberNamed = [&](const char* name) {
        // Looks up the number a menu was stored under, or -1 if no entry has that label.
        for (int e = 0; e < 255; ++e)
            if (t.record.menu(e).label() == QString::fromLatin1(name)) return int(t.record.menu(e).menuId());
        return -1;
    };
    auto linkOf = [&](uint16_t code) {
        // Finds the stored link of a PLU. Here 0 means that the item has no link, and -1 that it
        // is not stored at all.
        for (int j = 0; j < 300; ++j)
            if (t.record.menuItem(j).itemId() == code) return int(t.record.menuItem(j).linkId());
        return -1;
    };
    EXPECT_EQ(numberNamed("C"), 2);
    // The link is 4 in the design but is stored as 2, the place of C in the tree.
    EXPECT_EQ(linkOf(10), numberNamed("C"));
    EXPECT_EQ(linkOf(20), numberNamed("B"));
    // Deleting B renumbers C down into its identifier; the link to C
    // follows, the link to B goes.
    ASSERT_TRUE(t.d.Delete(b));
    EXPECT_EQ(t.asked.back(), QStringLiteral("This will delete ALL Sub-Menu Items, are you sure?"));
    // Identifiers above the deleted 3 move down by one: C goes from 4 to 3, and A keeps 2. Lager's
    // link follows from 4 to 3. Ale's link was 3 and has to become 0, since a 3 left there would
    // now name C.
    EXPECT_EQ(t.d.item(c).id, 3);
    EXPECT_EQ(t.d.item(a).id, 2);
    EXPECT_EQ(t.d.item(lager).link, 3);
    EXPECT_EQ(t.d.item(ale).link, 0);
    t.d.Save(t.record);
    // With B gone the stored numbers are C 2 and A 3, so they still differ from the identifiers C
    // 3 and A 2.
    EXPECT_EQ(linkOf(10), numberNamed("C"));
    EXPECT_EQ(linkOf(20), 0);
    // And it reads back to the same menu.
    t.d.Load(t.record);
    MenuNode* c2 = nullptr;
    MenuNode* l2 = nullptr;
    for (MenuNode* n : t.d.Nodes()) {
        // The placeholder test comes first, so that item() is asked only about nodes that hold an
        // item.
        if (!n->placeholder() && t.d.item(n).name == QStringLiteral("C")) c2 = n;
        if (!n->placeholder() && t.d.item(n).kind == PluItem && t.d.item(n).number == 10) l2 = n;
    }
    ASSERT_TRUE(c2 && l2);
    EXPECT_EQ(t.d.item(l2).link, t.d.item(c2).id);
}

TEST(MenuDesign, CancelKeepsAndIdentifiersStayUniqueAfterAFreedSlot) {
    Design t;
    MenuNode* a = t.d.AddSubMenu(t.d.root());
    MenuNode* lager = t.d.DropSource(t.child(a, 0), true, 10);
    MenuNode* b = t.d.AddSubMenu(t.d.root());
    // A cancelled question makes Delete return false, for a single item as well as for a whole
    // menu.
    t.answer = false;
    EXPECT_FALSE(t.d.Delete(lager));
    EXPECT_FALSE(t.d.Delete(a));
    t.answer = true;
    ASSERT_TRUE(t.d.Delete(lager));   // frees a slot before b's
    // The new menu may take the freed slot ahead of b's, so its identifier must not depend on slot
    // order or on the number of menus placed before it.
    MenuNode* c = t.d.AddSubMenu(t.d.root());
    EXPECT_NE(t.d.item(c).id, t.d.item(b).id);
    EXPECT_NE(t.d.item(c).id, t.d.item(a).id);
}

TEST(MenuDesign, LinkingAWholeMenuAsksAndSetsItsOwnItemsOnly) {
    Design t;
    MenuNode* m = t.d.AddSubMenu(t.d.root());
    MenuNode* lager = t.d.DropSource(t.child(m, 0), true, 10);
    MenuNode* beer = t.d.DropSource(lager, false, 1);
    MenuNode* inner = t.d.AddSubMenu(lager);
    // Red sits one menu deeper than the linked one, to show that the link does not descend into
    // nested menus.
    MenuNode* deep = t.d.DropSource(t.child(inner, 0), true, 50);
    MenuNode* key = t.d.AddKey(lager);
    t.answer = false;
    EXPECT_FALSE(t.d.SetLink(m, 1005));
    EXPECT_EQ(t.d.item(lager).link, 0);
    t.answer = true;
    // Only the PLU and the category directly in the menu take the link; the key item beside them
    // keeps 0.
    ASSERT_TRUE(t.d.SetLink(m, 1005));
    EXPECT_EQ(t.asked.back(), QStringLiteral("This action will replace ALL links within this Menu.  Do you wish to continue?"));
    EXPECT_EQ(t.d.item(lager).link, 1005);
    EXPECT_EQ(t.d.item(beer).link, 1005);
    EXPECT_EQ(t.d.item(deep).link, 0);
    EXPECT_EQ(t.d.item(key).link, 0);
    // The image shows the kind of link: a PLU has 6 without one, 5 when linked to a menu and 4
    // with 1005.
    EXPECT_EQ(t.d.image(lager), 4);
}

TEST(MenuDesign, AStoredItemWhosePluOrCategoryIsGoneIsDroppedOnLoading) {
    Design t;
    MenuNode* m = t.d.AddSubMenu(t.d.root());
    t.d.DropSource(t.child(m, 0), true, 30);
    // Lands before Stout, so the item that will be missing is the last one in the menu.
    t.d.DropSource(t.child(m, 0), true, 10);
    t.d.Save(t.record);
    MenuSources s = sources();
    s.plus.erase(s.plus.begin() + 2);   // Stout is deleted
    // The design was saved with both PLUs; only the sources shrink before it is loaded again. The
    // count of 1 at the end shows that a dropped item leaves no weight behind.
    t.d.setSources(s);
    t.d.Load(t.record);
    MenuNode* loaded = nullptr;
    for (auto& n : t.d.root()->children)
        if (t.d.item(n.get()).kind == SubMenu) loaded = n.get();
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->children.size(), 1u);
    EXPECT_EQ(t.d.caption(t.child(loaded, 0)), QStringLiteral("Lager {10}"));
    EXPECT_EQ(t.d.item(loaded).count, 1);
}

TEST(MenuDesign, MovingANodeCarriesItsWeightAndLeavesAPlaceholderBehind) {
    Design t;
    MenuNode* a = t.d.AddSubMenu(t.d.root());
    MenuNode* b = t.d.AddSubMenu(t.d.root());
    MenuNode* beer = t.d.DropSource(t.child(a, 0), false, 1);
    // With true the node goes into the target menu, with false next to the target node. Beer takes
    // its weight of 3 from a to b.
    ASSERT_TRUE(t.d.Move(beer, b, true));
    EXPECT_EQ(t.d.item(a).count, 0);
    EXPECT_EQ(t.d.item(b).count, 3);
    EXPECT_TRUE(t.child(a, 0)->placeholder());
    ASSERT_EQ(b->children.size(), 1u) << "the placeholder of b went";
    // The same node has moved, not a copy, so pointers to it stay usable after a move.
    EXPECT_EQ(t.child(b, 0), beer);
    // Beer now lies inside b, so a place next to it would put b within itself.
    EXPECT_FALSE(t.d.Move(b, beer, false)) << "never into itself";
    EXPECT_FALSE(t.d.Move(t.d.finaliser(), a, true));
}
