// Next-key and multi-key recording on the keypad picture and in the menu
// design: what a click records, when recording ends, the lists of recorded
// keys and deleting an entry.
#include <gtest/gtest.h>

#include "setup/keypad/keydata.h"
#include "setup/keypad/keypadeditor.h"
#include "tests/setup/keypad/keypadsite.h"

using namespace setup::keypad;
using keypadtest::clickKey;
using keypadtest::KeypadSite;
using Rec = TKeypadEditor::Recording;

namespace {

// Keypad 1 with keys 0-11 named and given a type; key 20 keeps type 0.
std::unique_ptr<TKeypadEditor> onBar(KeypadSite& site) {
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    // Key 12 is included because the first test records it and expects to find its label "K12" in
    // the list.
    for (int k = 0; k <= 12; ++k) {
        e->keypad().key(k).setKeyType(3);
        e->keypad().key(k).setPrintLabel(QStringLiteral("K%1").arg(k));
    }
    // Key 5 keeps its type, so it can still be recorded, but it has no label. The list then has to
    // show a substitute text for it.
    e->keypad().key(5).setPrintLabel(QString());
    return e;
}

// Chooses the key's type as the operator does: click, then the type.
void make(TKeypadEditor& e, int key, uint16_t type) {
    // A failed ASSERT leaves this helper only and the calling test goes on, so later failures in a
    // test may stem from here.
    clickKey(e, key);
    ASSERT_EQ(e.currentKeyIndex(), key);
    ASSERT_TRUE(e.ChooseKeyType(type, true));
}

} // namespace

TEST(Recording, AClearKeyActiveForTablesRecordsKeyTwelveAs3075) {
    KeypadSite site;
    auto e = onBar(site);
    make(*e, 30, 7);
    SetActiveForTables(*e->currentKey(), true);
    e->StartRecording(Rec::Clear);
    // The high byte holds the next key and 255 there stands for none: 255 * 256 + 1 = 65281. The
    // low byte is 1 because the key was made active for tables before recording began.
    EXPECT_EQ(e->keypad().key(30).keyData(), 65281);
    clickKey(*e, 12);
    EXPECT_EQ(e->recording(), Rec::None) << "one next key ends the recording";
    // Key 12 goes into the high byte: 12 * 256 + 3 = 3075.
    EXPECT_EQ(e->keypad().key(30).keyData(), 3075);
    EXPECT_EQ(e->currentKeyIndex(), 30) << "the recording key is current again";
    ASSERT_TRUE(e->Commit());
    EXPECT_EQ(KeypadSite::stored(site.keypads(), 1).key(30).keyData(), 3075);
    e->ShowRecordedKeys();
    ASSERT_EQ(e->recordedList().size(), 1u);
    EXPECT_EQ(e->recordedList()[0].text, QStringLiteral("K12"));
    EXPECT_EQ(e->recordedList()[0].id, 12);
}

TEST(Recording, StartingAndStoppingAClearOrDeleteKeyLeavesNoNextKey) {
    KeypadSite site;
    auto e = onBar(site);
    for (auto [type, mode] : {std::pair{uint16_t(7), Rec::Clear}, std::pair{uint16_t(10), Rec::Delete}}) {
        make(*e, 30, type);
        // The key begins with next key 12 recorded, so the test shows that starting and stopping
        // drops an earlier choice: 3075 becomes 65281.
        e->currentKey()->setKeyData(12 * 256 + 3);
        e->StartRecording(mode);
        e->StopRecording();
        EXPECT_EQ(e->keypad().key(30).keyData(), 65281);
        clickKey(*e, 30);
        clickKey(*e, 30);
        SetActiveForTables(*e->currentKey(), false);
        e->StartRecording(mode);
        e->StopRecording();
        // Not active for tables, the low byte is 0: 255 * 256 + 0 = 65280.
        EXPECT_EQ(e->keypad().key(30).keyData(), 65280);
        e->ShowRecordedKeys();
        ASSERT_EQ(e->recordedList().size(), 1u);
        EXPECT_EQ(e->recordedList()[0].text, QStringLiteral(" <None>"));
        // An unset next key is listed as one entry with id 255, not as an empty list.
        EXPECT_EQ(e->recordedList()[0].id, 255);
        clickKey(*e, 30);
    }
}

TEST(Recording, AMultiKeyTakesNineKeysAndStopsByItself) {
    KeypadSite site;
    auto e = onBar(site);
    make(*e, 40, 60);
    e->StartRecording(Rec::MultiKey);
    clickKey(*e, 40);   // itself: ignored
    clickKey(*e, 20);   // type 0: nothing, still recording
    EXPECT_EQ(e->recording(), Rec::MultiKey);
    EXPECT_TRUE(e->recordedList().empty());
    // Ten clicks for nine slots: key 8 fills the last slot and ends the recording, so the click on
    // key 9 is an ordinary selection again.
    for (int k = 0; k < 10; ++k) clickKey(*e, k);
    EXPECT_EQ(e->recording(), Rec::None);
    const tillstore::KeypadKey key = e->keypad().key(40);
    // The slots are filled in click order, so slot s holds key s. This also shows that the two
    // ignored clicks used up no slot.
    for (int s = 0; s < MultiKeySlots; ++s) EXPECT_EQ(MultiKeySlot(key, s), s) << s;
    e->ShowRecordedKeys();
    // The click on key 9 moved the selection away, so key 40 has to be selected again before its
    // list can be checked.
    clickKey(*e, 40);
    e->ShowRecordedKeys();
    ASSERT_EQ(e->recordedList().size(), 9u);
    EXPECT_EQ(e->recordedList()[5].text, QStringLiteral("<No Description>"));
    EXPECT_EQ(e->keypad().key(9).keyType(), 3) << "the tenth click only selected key 9";
}

TEST(Recording, DeletingTheFirstOfThreeEntriesMovesTheOthersDown) {
    KeypadSite site;
    auto e = onBar(site);
    make(*e, 40, 60);
    EXPECT_FALSE(e->DeleteRecordedEntry(-1)) << "nothing chosen: nothing changes";
    e->StartRecording(Rec::MultiKey);
    // Slots 0 to 2 become 3, 4 and 6. Deleting entry 0 leaves 4 and 6 in slots 0 and 1, and 255,
    // the mark of a free slot, in the rest.
    for (int k : {3, 4, 6}) clickKey(*e, k);
    e->StopRecording();
    clickKey(*e, 40);
    e->ShowRecordedKeys();
    ASSERT_EQ(e->recordedList().size(), 3u);
    ASSERT_TRUE(e->DeleteRecordedEntry(0));
    const tillstore::KeypadKey key = e->keypad().key(40);
    EXPECT_EQ(MultiKeySlot(key, 0), 4);
    EXPECT_EQ(MultiKeySlot(key, 1), 6);
    for (int s = 2; s < MultiKeySlots; ++s) EXPECT_EQ(MultiKeySlot(key, s), 255) << s;
    // The list follows the deletion by itself; ShowRecordedKeys is not called again.
    EXPECT_EQ(e->recordedList().size(), 2u);
}

TEST(Recording, FastCashStringAndFastClerkRecordOneKeyEach) {
    KeypadSite site;
    auto e = onBar(site);
    make(*e, 50, 100);
    e->StartRecording(Rec::FastCash);
    // Starting clears the old choice to 255. Here the key data is the plain key number, 7 after
    // the click, and not a number shifted into the high byte as for a Clear key.
    EXPECT_EQ(e->keypad().key(50).keyData(), 255);
    clickKey(*e, 7);
    EXPECT_EQ(e->recording(), Rec::None);
    EXPECT_EQ(e->keypad().key(50).keyData(), 7);
    make(*e, 51, 67);
    // Puts an out-of-range number straight into the record's bytes, to check how the list shows a
    // value that no click could have recorded.
    e->keypad().bytes().setU16(25, 400);
    e->ShowRecordedKeys();
    ASSERT_EQ(e->recordedList().size(), 1u);
    EXPECT_EQ(e->recordedList()[0].text, QStringLiteral(" <None>")) << "above 300 reads as none";
    e->StartRecording(Rec::FastClerk);
    clickKey(*e, 8);
    EXPECT_EQ(e->keypad().fastClerkKey(), 8);
}

TEST(Recording, OnAMenuKeypadAStringKeyRecordsTheKeyItemsSequenceNumber) {
    KeypadSite site;
    auto e = site.open();
    ASSERT_TRUE(e->AddKeypad(9));
    TMenuDesign& d = e->menuDesign();
    // A new sub-menu is expected to have at least one child already: the keys are added below its
    // first child, and front() needs one to exist.
    MenuNode* sub = d.AddSubMenu(d.root());
    std::vector<MenuNode*> keys;
    for (int i = 0; i < 7; ++i) keys.push_back(d.AddKey(sub->children.front().get()));
    // Key items are numbered from 1, so after seven additions number 7 must exist.
    MenuNode* target = d.KeyItemOf(7);
    ASSERT_TRUE(target);
    d.keyOf(target).setPrintLabel(QStringLiteral("Seven"));
    d.keyOf(target).setKeyType(3);
    MenuNode* str = d.KeyItemOf(1);
    e->SelectMenuNode(str);
    ASSERT_TRUE(e->ChooseKeyType(26, true));
    e->StartRecording(Rec::String);
    e->SelectMenuNode(target);
    e->RecordMenuKey(7);
    EXPECT_EQ(e->recording(), Rec::None);
    // Recording moved the selection to the target; once the key is recorded the string key is
    // selected again, as with the key picture.
    EXPECT_EQ(e->selectedMenuNode(), str);
    EXPECT_EQ(d.keyOf(str).keyData(), 7);
    e->ShowRecordedKeys();
    ASSERT_EQ(e->recordedList().size(), 1u);
    EXPECT_EQ(e->recordedList()[0].text, QStringLiteral("Seven"));
    EXPECT_EQ(e->recordedList()[0].id, 7);
}
