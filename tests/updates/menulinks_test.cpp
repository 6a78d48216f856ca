// The menu link structures and the category data the keypad menus are
// made from.
#include <gtest/gtest.h>

#include "tests/updates/senderfixture.h"
#include "tillstore/prodrecords.h"
#include "updates/menulinks.h"

using namespace updates;
using senderfixture::SenderTest;
using tillstore::Record;

namespace {

// Flattens the modifiers of one menu item, in stored order, so that a test can compare them with a
// literal list in one step.
QList<int32_t> modifiersOf(const TLinkData& d) {
    QList<int32_t> out;
    for (int i = 0; i < d.Count(); ++i) out << d.at(i).value;
    return out;
}

TEST(MenuLinks, ModifierValuesAttachToTheCurrentItemOnce) {
    TLinkList links;
    links.AddLink(3, QStringLiteral("Drinks"), LinkUnsorted, false);
    // The first value, 12, becomes an item, and the values from 40000 up attach to it as
    // modifiers. The second 40003 also returns true although it is not stored again, so the result
    // tells that a link was there to take the value, not that the list grew.
    for (int32_t v : {12, 40003, 40003, 40007}) EXPECT_TRUE(links.AddItem(v, QStringLiteral("x")));
    TLink* l = links.CurrentLink();
    ASSERT_TRUE(l);
    // A link's number is kept with 20000 added: menu 3 is stored as 20003. Items and modifiers
    // have offsets of their own, so one integer tells which kind of entry it is.
    EXPECT_EQ(l->number, 20003);
    EXPECT_EQ(l->text, QString(QChar(0xAB)) + QStringLiteral(" Drinks"));
    ASSERT_EQ(l->Count(), 1);
    EXPECT_EQ(l->at(0).value, 12);
    EXPECT_EQ(modifiersOf(l->at(0)), (QList<int32_t>{40003, 40007}));
    // The item's cursor follows the modifier added last: two modifiers, so index 1.
    EXPECT_EQ(l->at(0).cursor, 1);
}

TEST(MenuLinks, AModifierValueOnAnEmptyLinkIsAnItem) {
    TLinkList links;
    links.AddLink(1, QStringLiteral("A"), LinkUnsorted, false);
    // AddModifier adds 40000 to the menu number, here 40003. With no item to carry it, the value
    // is entered as an item of its own, and so has no modifiers.
    links.AddModifier(3, QStringLiteral("m"));
    ASSERT_EQ(links.CurrentLink()->Count(), 1);
    EXPECT_EQ(links.CurrentLink()->at(0).value, 40003);
    EXPECT_TRUE(modifiersOf(links.CurrentLink()->at(0)).isEmpty());
}

TEST(MenuLinks, AddingAnExistingLinkSelectsItWithItsLastItem) {
    TLinkList links;
    // With no link selected there is nowhere to put an item, and the call reports it by returning
    // false.
    EXPECT_FALSE(links.AddItem(5, QStringLiteral("no link yet")));
    // Menu number 0 creates no link; the count below stays 0.
    links.AddLink(0, QStringLiteral("none"), LinkUnsorted, false);
    EXPECT_EQ(links.Count(), 0);
    links.AddLink(1, QStringLiteral("A"), LinkUnsorted, false);
    links.AddItem(5, QStringLiteral("five"));
    // A sub-menu is entered as 30000 plus its number, so menu 9 is found below as 30009.
    links.AddMenuItem(9, QStringLiteral("sub"));
    links.AddLink(2, QStringLiteral("B"), LinkUnsorted, false);
    // A value of 0 adds nothing yet returns true, unlike the call without a link above.
    EXPECT_TRUE(links.AddItem(0, QString()));  // ignored
    EXPECT_EQ(links.CurrentLink()->Count(), 0);
    // Link 1 exists, so the count stays at 2 and the link becomes current again, at index 0. Its
    // own cursor stands on its last item, index 1, which is where the next modifier goes.
    links.AddLink(1, QStringLiteral("ignored title"), LinkSortByText, true);
    EXPECT_EQ(links.Count(), 2);
    TLink* a = links.CurrentLink();
    EXPECT_EQ(a->number, 20001);
    EXPECT_EQ(links.cursor, 0);
    EXPECT_EQ(a->cursor, 1);
    EXPECT_EQ(a->Current()->value, 30009);
    links.AddModifier(4, QStringLiteral("m"));
    EXPECT_EQ(modifiersOf(a->at(1)), (QList<int32_t>{40004}));
    // A failed Select leaves no current link while the list's cursor reads 0, so the cursor alone
    // does not tell whether a link is selected.
    EXPECT_FALSE(links.Select(7));
    EXPECT_EQ(links.CurrentLink(), nullptr);
    EXPECT_EQ(links.cursor, 0);
}

TEST(MenuLinks, LinkTextsAndTheirSingleUse) {
    TLinkList links;
    // A number without a link gets a made-up text instead of an empty one.
    EXPECT_EQ(links.GetLinkText(7, false), QStringLiteral("Menu 7"));
    links.AddLink(7, QStringLiteral("Wine"), LinkUnsorted, true);
    const QString text = QStringLiteral("&") + QChar(0xAB) + QStringLiteral(" Wine");
    EXPECT_EQ(links.GetLinkText(7, false), text);
    // Passing true uses the text up: the first such call returns it and the second returns an
    // empty string. Passing false neither uses it up nor is affected, as the last check shows.
    EXPECT_EQ(links.GetLinkText(7, true), text);
    EXPECT_EQ(links.GetLinkText(7, true), QString());
    EXPECT_EQ(links.GetLinkText(7, false), text);
}

TEST(MenuLinks, SortingByTextOrValueAndIteration) {
    TLinkList links;
    links.AddLink(1, QStringLiteral("by text"), LinkSortByText, false);
    // The items go in as 3, 1, 2 and must come out as 1, 3, 2: Apple, beer, cider.
    links.AddItem(3, QStringLiteral("beer"));
    links.AddItem(1, QStringLiteral("Apple"));
    links.AddItem(2, QStringLiteral("cider"));
    links.AddLink(2, QStringLiteral("by value"), LinkSortByValue, false);
    links.AddItem(30, QStringLiteral("a"));
    links.AddItem(10, QStringLiteral("b"));
    links.AddLink(3, QStringLiteral("as added"), LinkUnsorted, false);
    links.AddItem(9, QStringLiteral("z"));
    links.AddItem(8, QStringLiteral("a"));
    links.SortLinks();
    QList<QList<int32_t>> values;
    ASSERT_TRUE(links.First());
    do {
        QList<int32_t> v;
        TLink* l = links.Current();
        // First and Next return false when there is no item to move to, so the loop needs no
        // separate count.
        for (bool more = l->First(); more; more = l->Next()) v << l->Current()->value;
        // Running off the end puts the cursor back on the first item; the list of links does the
        // same after its own loop.
        EXPECT_EQ(l->cursor, 0);
        values << v;
    } while (links.Next());
    EXPECT_EQ(links.cursor, 0);
    EXPECT_EQ(values, (QList<QList<int32_t>>{{1, 3, 2}, {10, 30}, {9, 8}}));
    // A null argument compares as equal instead of being read.
    EXPECT_EQ(CompareLinkDataText(nullptr, &links.at(0).at(0)), 0);
}

TEST(MenuLinks, ContainsValue) {
    const int32_t values[] = {4, 9, 12};
    EXPECT_TRUE(ContainsValue(9, values, 3));
    // The count bounds the search: 12 is at index 2, outside the first two values. A null array
    // holds nothing, whatever the count says.
    EXPECT_FALSE(ContainsValue(12, values, 2));
    EXPECT_FALSE(ContainsValue(4, nullptr, 3));
}

// Puts categories into the store and marks the chosen ones in a bit set, as LoadCategoryData needs
// both: the record for the contents, the bit to let the category in. With inSet false the record
// exists but its bit stays clear.
class CategoryDataTest : public SenderTest {
protected:
    void category(uint16_t n, const char* name, uint16_t link1, uint16_t link2, bool inSet = true) {
        Record<tillstore::CategoryStruct> c;
        c.Construct();
        c.setNumber(n);
        c.setName(QString::fromLatin1(name));
        c.setFirstLink(link1);
        c.setSecondLink(link2);
        put(tillstore::StoreKind::Category, c);
        if (inSet) platform::ByteView(set, sizeof set).setSetBit(0, n, true);
    }
    platform::ByteView categorySet() { return platform::ByteView(set, sizeof set); }
    // One bit for each category number from 0 to 255; larger numbers have no place in the set.
    uint8_t set[32] = {};
    TCategoryDataList list;
};

TEST_F(CategoryDataTest, LinksAndLinkTextsOfTheCategories) {
    // A link of 20000 plus a category number points to that category, so 20012 takes its text from
    // category 12, Mixers. The first link is 0 here, and the second is used.
    category(3, "Spirits", 0, 20012);
    category(12, "Mixers", 0, 0);
    category(4, "Food", 101, 0);
    // Category 40 has no record, so the link text falls back to its number. The link of Food, 101,
    // is a plain PLU number and gives the PLU's name.
    category(5, "Cocktails", 20040, 0);
    category(6, "Not here", 0, 0, false);
    plu(101, "Chips", 4);
    plu(102, "Gin", 3);
    plu(103, "Rum", 3);
    plu(104, "Hidden", 6);
    LoadCategoryData(list, categorySet());
    // Entries are indexed by category number and exist for the unused ones too, with number 0.
    // Category 6 is such a blank, its bit being clear, and PLU 104 is therefore not listed under
    // it.
    ASSERT_EQ(list.size(), 255u);
    EXPECT_EQ(list[0]->number, 0);
    EXPECT_EQ(list[3]->link, 20012);
    EXPECT_EQ(list[3]->linkText, QStringLiteral("Mixers"));
    EXPECT_EQ(list[4]->linkText, QStringLiteral("Chips"));
    EXPECT_EQ(list[5]->linkText, QStringLiteral("Category 40"));
    EXPECT_EQ(list[6]->number, 0);
    ASSERT_EQ(list[3]->plus.size(), 2u);
    EXPECT_EQ(list[3]->plus[0].number, 102u);
    EXPECT_EQ(list[3]->plus[1].name, QStringLiteral("Rum"));
    EXPECT_TRUE(list[6]->plus.empty());
    EXPECT_EQ(GetPLUName(999), QStringLiteral("PLU 999"));
}

TEST_F(CategoryDataTest, CategoryMenusWithTheirLinkModifiers) {
    category(3, "Spirits", 0, 20012);
    category(12, "Mixers", 0, 0);
    category(4, "Food", 101, 0);
    plu(101, "Chips", 4);
    plu(102, "Gin", 3);
    plu(120, "Tonic", 12);
    LoadCategoryData(list, categorySet());
    TLinkList links;
    // The counter for new menu numbers: category 3 takes 50 and the PLU-link menu of category 4
    // then takes 51.
    uint16_t next = 50;
    links.AddLink(1, QStringLiteral("Main"), LinkUnsorted, false);
    // Gin offers the Mixers menu, a menu numbered from the counter.
    EXPECT_TRUE(AddCategoryMenu(1, 3, list, false, next, links, 1, 0));
    // This pointer is used again after menu 51 has been added, so the test relies on a link
    // keeping its address while the list grows.
    TLink* main = links.Find(1);
    ASSERT_EQ(main->Count(), 1);
    EXPECT_EQ(main->at(0).value, 102);
    EXPECT_EQ(list[3]->linkMenu, 50);
    EXPECT_EQ(modifiersOf(main->at(0)), (QList<int32_t>{40050}));
    // A category linked to a PLU gets its PLU-link menu, but not on a
    // handheld.
    EXPECT_TRUE(AddCategoryMenu(1, 4, list, false, next, links, 15, 0));
    EXPECT_TRUE(modifiersOf(main->at(1)).isEmpty());
    EXPECT_TRUE(AddCategoryMenu(1, 4, list, false, next, links, 1, 0));
    EXPECT_EQ(list[4]->pluLinkMenu, 51);
    EXPECT_TRUE(AddCategoryPLULinkMenu(4, list, links));
    TLink* pluLink = links.Find(51);
    ASSERT_TRUE(pluLink);
    // The PLU-link menu holds the PLU the category is linked to, not the PLUs that belong to the
    // category.
    EXPECT_EQ(pluLink->at(0).value, 101);
    // As a sub-menu modifier: category 12 gets its own menu once.
    EXPECT_TRUE(AddCategoryMenu(1, 3, list, false, next, links, 1, 1012));
    // The number is read from the category's entry instead of being written out, so the check
    // holds whatever the counter has reached.
    TLink* mixers = links.Find(list[12]->linkMenu);
    ASSERT_TRUE(mixers);
    EXPECT_EQ(mixers->at(0).value, 120);
    EXPECT_EQ(modifiersOf(*main->Current()), (QList<int32_t>{40000 + list[12]->linkMenu}));
    // A category without PLUs reports false, but category 0, meaning no category, counts as done.
    EXPECT_FALSE(AddCategoryMenu(1, 7, list, false, next, links, 1, 0)) << "no PLUs";
    EXPECT_TRUE(AddCategoryMenu(1, 0, list, false, next, links, 1, 0));
}

} // namespace
