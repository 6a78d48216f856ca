// Menu keypads in the editor: the design follows the keypad it belongs to
// through switching, copying and OK.
#include <gtest/gtest.h>

#include "setup/keypad/keypadeditor.h"
#include "tests/setup/keypad/keypadsite.h"

using namespace setup::keypad;
using keypadtest::KeypadSite;

namespace {

// Counts the items whose id lies strictly between 30000 and 50000, so 30001 counts and 30000 does
// not. All 300 slots are looked at, so a gap between items does not end the count.
int subMenus(const tillstore::KeypadStruct& k) {
    int n = 0;
    for (int j = 0; j < 300; ++j)
        if (k.menuItem(j).itemId() > 30000 && k.menuItem(j).itemId() < 50000) ++n;
    return n;
}

} // namespace

TEST(MenuKeypad, EachKeypadKeepsItsOwnDesignThroughSwitchingCopyingAndOK) {
    KeypadSite site;
    auto e = site.open();
    ASSERT_TRUE(e->AddKeypad(9));
    const uint16_t first = e->keypad().number();
    ASSERT_TRUE(e->menuDesign().AddSubMenu(e->menuDesign().root()));
    ASSERT_TRUE(e->CopyKeypad());
    const uint16_t copy = e->keypad().number();
    ASSERT_NE(copy, first);
    // The copy gets one sub-menu more than the keypad it came from. That difference is what the
    // stored counts of 1 and 2 at the end rely on to tell the two designs apart.
    ASSERT_TRUE(e->menuDesign().AddSubMenu(e->menuDesign().root()));
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    EXPECT_FALSE(e->menuKeypad());
    e->ChooseKeypad(KeypadSite::indexOf(*e, first));
    ASSERT_TRUE(e->menuKeypad());
    // One more than the single sub-menu stored for this keypad below.
    EXPECT_EQ(e->menuDesign().menuCount(), 2) << "the first keypad's design is loaded again";
    ASSERT_TRUE(e->Commit());
    EXPECT_EQ(subMenus(KeypadSite::stored(site.keypads(), first)), 1);
    EXPECT_EQ(subMenus(KeypadSite::stored(site.keypads(), copy)), 2);
    EXPECT_EQ(KeypadSite::stored(site.keypads(), 1).layoutType(), 1) << "a Till keypad gets no menus written into it";
}
