// The editor's working state: the commit and Cancel, keypad management,
// selecting and dragging keys, sizes and the keyboard moves.
#include <gtest/gtest.h>
#include <cstring>

#include "platform/settings.h"
#include "tests/setup/keypad/keypadsite.h"
#include "tillstore/storeiterators.h"

using namespace setup::keypad;
using keypadtest::KeypadSite;
using keypadtest::clickKey;
using keypadtest::inside;
using tillstore::KeypadStruct;

namespace {

// Changes the record in the live store's memory without saving it, so it must be called before the
// editor is opened. The assertion leaves only this helper when the keypad is missing; the test
// itself would go on.
void setStoredKey(KeypadSite& site, uint16_t keypad, int key, const char* label, uint16_t type = 3) {
    uint8_t* p = site.keypads().FindRecord(keypad);
    ASSERT_NE(p, nullptr);
    const KeypadStruct k(platform::ByteView(p, KeypadStruct::Size));
    k.key(key).setPrintLabel(QString::fromLatin1(label));
    k.key(key).setKeyType(type);
}

// Reads the 32-bit word at byte 44 of a till's record, where these tests expect 1 for a till
// flagged with a keypad change and 0 for one without. A missing till gives -1, which can be
// mistaken for neither.
int32_t keypadWord(const tillstore::ListStruct& tills, uint16_t till) {
    uint8_t* p = tills.FindRecord(till);
    return p ? keypadtest::tillView(p).bytes().i32(44) : -1;
}

void drag(TKeypadEditor& e, int from, int to) {
    // Both points are worked out before the press, from the grid now showing, so both keys must be
    // on the current level. A drag that changes level or keypad has to find its target afterwards.
    const QPoint a = inside(e, from), b = inside(e, to);
    e.MouseDown(Qt::LeftButton, a.x(), a.y());
    e.MouseMove(b.x(), b.y());
    e.MouseUp(Qt::LeftButton, b.x(), b.y());
}

} // namespace

// ---------------------------------------------------------------- OK and Cancel

TEST(KeypadCommit, RoundingOnKeyZeroOfKeypadTwoReachesTheFileAndFlagsOnlyItsTills) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 2));
    clickKey(*e, 0);
    ASSERT_EQ(e->currentKeyIndex(), 0);
    ASSERT_TRUE(e->ChooseKeyType(35, true));
    ASSERT_TRUE(e->Commit()) << e->failure().toStdString();

    // What a fresh start reads from the files.
    auto fresh = tillstore::RecordStores::Create();
    tillstore::Record<KeypadStruct> k;
    ASSERT_TRUE(fresh->store(tillstore::StoreKind::Keypad).GetRecord(2, k.data()));
    EXPECT_EQ(k.number(), 2);
    // Key 0 starts at byte 34 of the record and its type is at byte 1 of the key. Keys take 140
    // bytes each, so key 1 would start at 174; a wrong offset would put the 35 in another field.
    EXPECT_EQ(k.bytes().u16(34 + 1), 35);
    EXPECT_EQ(k.bytes().u16(34 + 91), 110);
    // The stored keypad no longer carries its changed mark; the change is now recorded on tills 1
    // and 2 instead, and the other three stay at 0.
    EXPECT_EQ(k.changed(), 0);
    EXPECT_EQ(keypadWord(fresh->tills(), 1), 1);
    EXPECT_EQ(keypadWord(fresh->tills(), 2), 1) << "keypad 2 in the low 16 bits";
    EXPECT_EQ(keypadWord(fresh->tills(), 3), 0);
    EXPECT_EQ(keypadWord(fresh->tills(), 4), 0);
    EXPECT_EQ(keypadWord(fresh->tills(), 5), 0);
    // Commit also remembers the keypad that was selected, in the user's settings, for the next
    // time the editor opens.
    EXPECT_EQ(platform::SettingsStore::user().readInteger(QString::fromLatin1(SettingsKey), QStringLiteral("Keypad_ID")),
              std::optional<int32_t>(2));
    // The live stores are the committed copies.
    EXPECT_EQ(keypadWord(site.tills(), 1), 1);
}

TEST(KeypadCommit, DroppingTheEditorLeavesTheFilesAndLiveStoresAsTheyWere) {
    KeypadSite site;
    const QByteArray keypadsBefore = keypadtest::fileBytes(site.keypadFile());
    const QByteArray tillsBefore = keypadtest::fileBytes(site.tillFile());
    // A commit puts the edited copies in place of the live stores, so an unchanged address is a
    // sign that no exchange took place.
    const tillstore::ListStruct* liveKeypads = &site.keypads();
    ASSERT_FALSE(keypadsBefore.isEmpty());
    {
        // The editor lives only inside this block. It is destroyed without a Commit after a type
        // change, a drag, an added keypad and a deleted one, so each kind of edit has had its
        // chance to leak.
        auto e = site.open();
        e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
        clickKey(*e, 5);
        e->ChooseKeyType(6, true);
        drag(*e, 5, 9);
        ASSERT_TRUE(e->AddKeypad(1));
        e->ChooseKeypad(KeypadSite::indexOf(*e, 2));
        e->DeleteKeypad();
    }
    EXPECT_EQ(keypadtest::fileBytes(site.keypadFile()), keypadsBefore);
    EXPECT_EQ(keypadtest::fileBytes(site.tillFile()), tillsBefore);
    EXPECT_EQ(&site.keypads(), liveKeypads);
    EXPECT_NE(site.keypads().FindRecord(2), nullptr);
    EXPECT_EQ(keypadWord(site.tills(), 1), 0);
}

TEST(KeypadCommit, AKeypadToSelectThatIsGoneFallsBackToTheFirstKeypad) {
    KeypadSite site;
    // The setting is read when the editor opens, so it is written first. Number 77 is not stored
    // and gives list position 0, while 4 below exists and is selected.
    platform::SettingsStore::user().writeInteger(QString::fromLatin1(SettingsKey), QStringLiteral("Keypad_ID"), 77);
    auto e = site.open();
    EXPECT_EQ(e->selectedKeypad(), 0);
    EXPECT_EQ(e->keypad().number(), e->keypadList().front().number);
    platform::SettingsStore::user().writeInteger(QString::fromLatin1(SettingsKey), QStringLiteral("Keypad_ID"), 4);
    auto again = site.open();
    EXPECT_EQ(again->keypad().number(), 4);
}

// ---------------------------------------------------------------- keypads

TEST(KeypadManagement, AddTakesTheFirstFreeNumberAndCopyAUniqueName) {
    KeypadSite site;
    auto e = site.open();
    ASSERT_TRUE(e->AddKeypad(1));
    EXPECT_EQ(e->keypad().number(), 3) << "keypads 1, 2 and 4 are stored";
    EXPECT_EQ(e->keypad().layoutType(), 1);
    EXPECT_EQ(e->keypadList()[size_t(e->selectedKeypad())].number, 3);
    ASSERT_TRUE(e->CopyKeypad());
    // The keypad just added already occupies 3 in the working copy although nothing is committed,
    // and 4 is stored, so the copy gets 5.
    EXPECT_EQ(e->keypad().number(), 5);
    ASSERT_TRUE(e->Commit());
    EXPECT_NE(site.keypads().FindRecord(3), nullptr);
    EXPECT_NE(site.keypads().FindRecord(5), nullptr);
}

TEST(KeypadManagement, ACopyIsNamedByTheNextFreeKeypadNumber) {
    KeypadSite site(false);
    site.addKeypad(1, "Keypad 1", 1);
    site.addKeypad(2, "Keypad 2", 1);
    ASSERT_TRUE(site.keypads().SaveFile());
    auto e = site.open();
    ASSERT_TRUE(e->CopyKeypad());
    // The name is built from the number the copy receives: with 1 and 2 taken, both become 3.
    EXPECT_EQ(e->keypad().name(), QStringLiteral("Keypad 3"));
    EXPECT_EQ(e->keypad().number(), 3);
}

TEST(KeypadManagement, AddingATouchKeypadRebuildsThePictureForTheTouchLayout) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    // The pointer is kept across the additions on purpose: the grid is rebuilt in place, so code
    // that holds its address must see the new family.
    const KeyGrid* grid = &e->grid();
    ASSERT_TRUE(e->AddKeypad(1));
    EXPECT_EQ(e->grid().family(), Family::Till) << "a Till keypad keeps the Till grid";
    ASSERT_TRUE(e->AddKeypad(7));
    EXPECT_EQ(grid->family(), Family::Touch);
    EXPECT_EQ(e->picture().size(), QSize(336, 277));
    EXPECT_EQ(e->keypad().key(245).keySize(), 3) << "a new touch keypad's key 245 is double height";
}

TEST(KeypadManagement, AFullStoreRefusesAddAndCopyAndStoresNothing) {
    KeypadSite site(false);
    // The store's slots are numbered 1 to 99.
    for (uint16_t n = 1; n < site.keypads().Capacity(); ++n) site.addKeypad(n, QStringLiteral("K%1").arg(n).toLatin1().constData(), 1);
    ASSERT_TRUE(site.keypads().SaveFile());
    const QByteArray before = keypadtest::fileBytes(site.keypadFile());
    auto e = site.open();
    const size_t listed = e->keypadList().size();
    EXPECT_FALSE(e->AddKeypad(1));
    EXPECT_FALSE(e->CopyKeypad());
    EXPECT_EQ(e->keypadList().size(), listed);
    // Refusing is not a failed state: the commit still succeeds, and the file must come out byte
    // for byte as it was.
    ASSERT_TRUE(e->Commit());
    EXPECT_EQ(keypadtest::fileBytes(site.keypadFile()), before);
}

TEST(KeypadManagement, DeletingTheOnlyKeypadLeavesNoneAndNothingStored) {
    KeypadSite site(false);
    site.addKeypad(1, "Only", 1);
    ASSERT_TRUE(site.keypads().SaveFile());
    auto e = site.open();
    e->DeleteKeypad();
    EXPECT_TRUE(e->noKeypads());
    // The list never becomes empty: a placeholder with number 0 takes the deleted keypad's place,
    // so front() and the selected position remain usable.
    ASSERT_EQ(e->keypadList().size(), 1u);
    EXPECT_EQ(e->keypadList().front().number, 0);
    EXPECT_EQ(e->keypadList().front().name, QStringLiteral(" <None>"));
    EXPECT_EQ(e->keypad().number(), 0);
    ASSERT_TRUE(e->Commit());
    EXPECT_EQ(site.keypads().FindRecord(1), nullptr);
    auto fresh = tillstore::RecordStores::Create();
    EXPECT_EQ(fresh->store(tillstore::StoreKind::Keypad).FindRecord(1), nullptr);
}

TEST(KeypadManagement, RenamingKeepsNineteenCharactersAndIsNoChange) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 2));
    // Twenty letters are given and the last one, T, is cut off. The keypad and its list entry must
    // both show the shortened name.
    e->RenameKeypad(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
    EXPECT_EQ(e->keypad().name(), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(e->keypad().changed(), 0);
    EXPECT_EQ(e->keypadList()[size_t(e->selectedKeypad())].name, QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    ASSERT_TRUE(e->Commit());
    EXPECT_EQ(keypadWord(site.tills(), 1), 0) << "a rename alone flags no till";
}

TEST(KeypadManagement, OptionsMarkTheKeypadChangedOnlyWhenTheOperatorSetsThem) {
    KeypadSite site;
    uint8_t* p = site.keypads().FindRecord(2);
    // The option is set in the store before opening, so that reading it back can be told apart
    // from the operator setting it.
    KeypadStruct(platform::ByteView(p, KeypadStruct::Size)).setSticky(1);
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 2));
    EXPECT_TRUE(e->Option(KeypadOption::Sticky));
    EXPECT_EQ(e->keypad().changed(), 0);
    // With false as the last argument the value is still stored, as the recordVoids check at the
    // end shows, but the keypad is not marked. Only the call with true marks it, and only a marked
    // keypad flags its tills on Commit.
    e->SetOption(KeypadOption::RecordVoids, true, false);
    EXPECT_EQ(e->keypad().changed(), 0);
    e->SetOption(KeypadOption::Sticky, false, true);
    EXPECT_EQ(e->keypad().changed(), 1);
    EXPECT_EQ(e->keypad().sticky(), 0);
    EXPECT_EQ(e->keypad().recordVoids(), 1);
}

TEST(KeypadManagement, OnlyTheSiteTillModelsAreOffered) {
    KeypadSite site;
    auto e = site.open();
    EXPECT_EQ(e->OfferedLayouts(), (std::vector<uint8_t>{1, 7, 9}));
}

// ---------------------------------------------------------------- selection

TEST(KeySelection, APressSelectsAKeyAndASecondPressDeselectsIt) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    // This is a copy of the cell, good for its position only. Whether the key is selected must be
    // read from the grid again after each press.
    const KeyCell cell = e->grid().at(e->grid().FindExact(5));
    const QPoint topEdge(cell.left + 10, cell.top), face(cell.left + 4, cell.top + 4);
    EXPECT_EQ(e->picture().pixelColor(topEdge), QColor(Qt::white));
    clickKey(*e, 5);
    EXPECT_TRUE(e->grid().at(e->grid().FindExact(5)).selected);
    EXPECT_EQ(e->currentKeyIndex(), 5);
    EXPECT_EQ(e->picture().pixelColor(topEdge), QColor(Qt::black)) << "the bevel turns sunken";
    EXPECT_EQ(e->picture().pixelColor(face), colours::Light);
    clickKey(*e, 5);
    EXPECT_FALSE(e->grid().at(e->grid().FindExact(5)).selected);
    EXPECT_EQ(e->picture().pixelColor(topEdge), QColor(Qt::white));
    EXPECT_EQ(e->picture().pixelColor(face), colours::Face);
    // Deselecting leaves no current key at all, so code that uses the current cell has to check
    // that it is valid.
    EXPECT_FALSE(e->currentCell().valid());
}

TEST(KeySelection, TheLevelKeySwitchesATillKeypadBetweenItsTwoLevels) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    e->ClickCell(e->grid().FindExact(cellcode::LevelKey));
    EXPECT_TRUE(e->level2());
    EXPECT_EQ(e->FormCaption(), QStringLiteral("Keypad setup - Level 2"));
    // The same cells now stand for other keys: the top left one goes from 3 to 123. The level key
    // alone keeps its code on both levels, which lets the second click below find it again.
    EXPECT_EQ(e->grid().at(0, 0).keyIndex, 123);
    EXPECT_EQ(e->grid().at(10, 10).keyIndex, 224);
    EXPECT_EQ(e->grid().at(10, 0).keyIndex, cellcode::LevelKey) << "the level key still shows Q";
    e->ClickCell(e->grid().FindExact(cellcode::LevelKey));
    EXPECT_FALSE(e->level2());
    EXPECT_EQ(e->FormCaption(), QStringLiteral("Keypad setup - Level 1"));
    EXPECT_EQ(e->grid().at(0, 0).keyIndex, 3);
}

TEST(KeyMoving, DraggingAKeyOntoAnotherSwapsThem) {
    KeypadSite site;
    setStoredKey(site, 1, 5, "Five");
    setStoredKey(site, 1, 9, "Nine", 6);
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    drag(*e, 5, 9);
    EXPECT_EQ(e->keypad().key(5).printLabel(), QStringLiteral("Nine"));
    EXPECT_EQ(e->keypad().key(9).printLabel(), QStringLiteral("Five"));
    // The whole key moves, not just its label: key 9 now has type 3, which came with "Five". The
    // selection follows the dragged key to its new place.
    EXPECT_EQ(e->keypad().key(9).keyType(), 3);
    EXPECT_EQ(e->keypad().changed(), 1);
    EXPECT_TRUE(e->grid().at(e->grid().FindExact(9)).selected);
    EXPECT_EQ(e->currentKeyIndex(), 9);
}

TEST(KeyMoving, ADoubleWidthTouchKeyLeavesItsSizeAtItsPlace) {
    KeypadSite site;
    setStoredKey(site, 4, 10, "Wide");
    setStoredKey(site, 4, 20, "Small", 6);
    KeypadStruct(platform::ByteView(site.keypads().FindRecord(4), KeypadStruct::Size)).key(10).setKeySize(2);
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 4));
    EXPECT_EQ(e->keypad().key(11).keySize(), 1);
    drag(*e, 10, 20);
    EXPECT_EQ(e->keypad().key(20).printLabel(), QStringLiteral("Wide"));
    // Size belongs to the place and everything else to the key. "Wide" becomes single on key 20,
    // and "Small" takes over the double width at key 10, so key 11 remains covered and no other
    // cell has to change.
    EXPECT_EQ(e->keypad().key(20).keySize(), 0);
    EXPECT_EQ(e->keypad().key(10).printLabel(), QStringLiteral("Small"));
    EXPECT_EQ(e->keypad().key(10).keySize(), 2);
}

TEST(KeyMoving, HoldingAKeyOnTheLevelKeyForThreeTicksShowsTheOtherLevelForTheDrop) {
    KeypadSite site;
    setStoredKey(site, 1, 5, "Five");
    setStoredKey(site, 1, 123, "Level two", 6);
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    const QPoint from = inside(*e, 5);
    const QPoint q = inside(*e, cellcode::LevelKey);
    e->MouseDown(Qt::LeftButton, from.x(), from.y());
    // Each call counts as one tick with the pointer on the level key. Two do nothing and the third
    // switches the level, while the button is still held down from the press on key 5.
    e->CheckLevelKeyHover(q.x(), q.y());
    e->CheckLevelKeyHover(q.x(), q.y());
    EXPECT_FALSE(e->level2());
    e->CheckLevelKeyHover(q.x(), q.y());
    EXPECT_TRUE(e->level2());
    // Three further ticks would be enough for a switch back if the count simply started again. It
    // must not, or the levels would keep alternating under a resting pointer.
    e->CheckLevelKeyHover(q.x(), q.y());
    e->CheckLevelKeyHover(q.x(), q.y());
    e->CheckLevelKeyHover(q.x(), q.y());
    EXPECT_TRUE(e->level2()) << "another switch needs the pointer to leave the level key";
    // Taken only after the switch, when the top left cell stands for key 123. The drop then
    // exchanges two keys of different levels.
    const KeyCell& target = e->grid().at(0, 0);
    ASSERT_EQ(target.keyIndex, 123);
    e->MouseUp(Qt::LeftButton, target.left + 5, target.top + 5);
    EXPECT_EQ(e->keypad().key(123).printLabel(), QStringLiteral("Five"));
    EXPECT_EQ(e->keypad().key(5).printLabel(), QStringLiteral("Level two"));
}

TEST(KeyMoving, ADropOnAnotherKeypadExchangesTheKeysAndMarksBothKeypads) {
    KeypadSite site;
    setStoredKey(site, 1, 5, "FromBar");
    setStoredKey(site, 2, 9, "FromLounge", 6);
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    const QPoint from = inside(*e, 5);
    e->MouseDown(Qt::LeftButton, from.x(), from.y());
    // Shows keypad 2 while the drag begun on keypad 1 is still open; crossKeypad() stays true
    // until the release.
    e->DragToKeypad(KeypadSite::indexOf(*e, 2));
    EXPECT_EQ(e->keypad().number(), 2);
    EXPECT_TRUE(e->crossKeypad());
    // The target point has to be worked out after the change of keypad, because it comes from the
    // grid now showing.
    const QPoint to = inside(*e, 9);
    e->MouseUp(Qt::LeftButton, to.x(), to.y());
    EXPECT_FALSE(e->crossKeypad());
    EXPECT_EQ(e->keypad().key(9).printLabel(), QStringLiteral("FromBar"));
    EXPECT_EQ(e->keypad().changed(), 1);
    // Keypad 1 is no longer the one being edited, so its half of the exchange is looked up in the
    // editor's working copy of the store. Till 4 is flagged there at once, whereas keypad 2 flags
    // its tills only on Commit.
    EXPECT_EQ(KeypadSite::stored(e->keypadCopy(), 1).key(5).printLabel(), QStringLiteral("FromLounge"));
    EXPECT_EQ(keypadWord(e->tillCopy(), 4), 1) << "the source keypad was stored changed";
    ASSERT_TRUE(e->Commit());
    EXPECT_EQ(keypadWord(site.tills(), 1), 1);
    EXPECT_EQ(keypadWord(site.tills(), 4), 1);
}

TEST(KeySelection, OnTouchLevelSixAnOddSingleKeyIsInert) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 4));
    e->ClickCell(e->grid().FindExact(261));
    EXPECT_EQ(e->touchLevel(), 6);
    EXPECT_EQ(e->FormCaption(), QStringLiteral("Keypad setup - Level 6"));
    // The odd key does have a cell on this level, so its lack of response comes from the press
    // being ignored and not from a missing cell. Its even neighbour 180 can be selected as usual.
    const CellPos odd = e->grid().FindKeyCell(181, 180);
    ASSERT_TRUE(odd.valid());
    e->ClickCell(odd);
    EXPECT_FALSE(e->grid().at(odd).selected);
    const CellPos even = e->grid().FindKeyCell(180, 180);
    e->ClickCell(even);
    EXPECT_TRUE(e->grid().at(even).selected);
    EXPECT_EQ(e->currentKeyIndex(), 180);
}

TEST(KeySelection, TheLastChosenTypeIsGivenToAnEmptyKeyOnAPressButNotOnADrop) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    clickKey(*e, 5);
    ASSERT_TRUE(e->ChooseKeyType(3, true));
    e->setLastChosenType(3);
    // Key 7 has no type yet, so the press alone gives it the last chosen type 3, along with that
    // type's prompt.
    clickKey(*e, 7);
    EXPECT_EQ(e->keypad().key(7).keyType(), 3);
    EXPECT_EQ(e->keypad().key(7).displayPrompt(), QStringLiteral("Enter PLU"));
    drag(*e, 7, 8);
    EXPECT_EQ(e->keypad().key(8).keyType(), 3);
    // After the drag key 7 is empty again. If the drop counted as a press on it, it would be given
    // type 3 a second time and the move would look like a copy.
    EXPECT_EQ(e->keypad().key(7).keyType(), 0) << "the key moved away stays empty";
}

TEST(KeySelection, DecliningTableIndexingLeavesASelectedKeyWithoutAType) {
    KeypadSite site;
    auto e = site.open();
    // Stands in for the question to the operator and answers no. It must be set before type 248 is
    // chosen, since the refusal is what makes ChooseKeyType return false.
    e->seams.confirmTableIndexing = [](int) { return false; };
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    clickKey(*e, 5);
    EXPECT_FALSE(e->ChooseKeyType(248, true));
    EXPECT_EQ(e->keypad().key(5).keyType(), 0);
    EXPECT_TRUE(e->grid().at(e->grid().FindExact(5)).selected);
}

// ---------------------------------------------------------------- sizes

TEST(KeySizes, WideningOverAFreeCellCoversIt) {
    // The size codes in these tests are 0 for a single key, 1 for a cell covered by another key, 2
    // for double width, 3 for double height and 4 for both. A covered cell holds the index of the
    // key that covers it as its data.
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 4));
    clickKey(*e, 0);
    e->Widen();
    EXPECT_EQ(e->keypad().key(0).keySize(), 2);
    EXPECT_EQ(e->keypad().key(1).keySize(), 1);
    EXPECT_EQ(e->keypad().key(1).keyData(), 0);
    EXPECT_EQ(e->keypad().key(1).printLabel(), QString());
    EXPECT_EQ(e->keypad().changed(), 1);
}

TEST(KeySizes, WideningIntoTheLeftHalfOfADoubleWidthKeyMovesThatKeyRight) {
    KeypadSite site;
    setStoredKey(site, 4, 1, "Moved");
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 4));
    clickKey(*e, 1);
    e->Widen();
    // Key 1 now spans cells 1 and 2. When key 0 is widened it needs cell 1, so "Moved" gives up
    // its left half and continues as a single key on cell 2 with its label intact.
    ASSERT_EQ(e->keypad().key(2).keySize(), 1);
    clickKey(*e, 0);
    e->Widen();
    EXPECT_EQ(e->keypad().key(0).keySize(), 2);
    EXPECT_EQ(e->keypad().key(1).keySize(), 1);
    EXPECT_EQ(e->keypad().key(1).keyData(), 0);
    EXPECT_EQ(e->keypad().key(2).printLabel(), QStringLiteral("Moved"));
    EXPECT_EQ(e->keypad().key(2).keySize(), 0);
}

TEST(KeySizes, SingleOnADoubleWidthAndHeightKeyClearsItsThreeCells) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 4));
    clickKey(*e, 0);
    e->WidenAndHeighten();
    EXPECT_EQ(e->keypad().key(0).keySize(), 4);
    // The touch grid has six keys to a row, so the double key at 0 covers 1 to its right, 6 below
    // it and 7 diagonally. All three point back to key 0.
    for (int k : {1, 6, 7}) {
        EXPECT_EQ(e->keypad().key(k).keySize(), 1) << k;
        EXPECT_EQ(e->keypad().key(k).keyData(), 0) << k;
    }
    e->MakeSingle();
    EXPECT_EQ(e->keypad().key(0).keySize(), 0);
    for (int k : {1, 6, 7}) {
        EXPECT_EQ(e->keypad().key(k).keySize(), 0) << k;
        // The freed cells become usable keys again, with font size 8 and not merely with their
        // covered mark removed.
        EXPECT_EQ(e->keypad().key(k).fontSize(), 8) << k;
    }
}

TEST(KeySizes, ResizingAKeyWithAGraphicMakesTheTillsForgetIt) {
    KeypadSite site;
    // The same graphic, 12, is entered in the tills and on key 0 of the keypad. After the resize
    // the tills' entry must be 0 in the editor's working copy, which is where the loop at the end
    // looks.
    for (uint16_t till : {1, 3}) keypadtest::tillView(site.tills().FindRecord(till)).setGraphicNumber(0, 12);
    ASSERT_TRUE(site.tills().SaveFile());
    KeypadStruct(platform::ByteView(site.keypads().FindRecord(4), KeypadStruct::Size)).key(0).setGraphic(12);
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 4));
    clickKey(*e, 0);
    e->Heighten();
    for (uint16_t till : {1, 3}) EXPECT_EQ(keypadtest::tillView(e->tillCopy().FindRecord(till)).graphicNumber(0), 0);
}

TEST(KeySizes, TheKeyPopupKeepsKeysInsideTheGridAndOffTheTouchSpecialKeys) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    clickKey(*e, 80);   // right column
    // The state describes the key selected at that moment, so it is fetched again after each
    // press. In the right column there is no cell to widen into, which rules out double width and
    // both together, but not double height.
    SizeMenuState s = e->PopupState();
    EXPECT_TRUE(s.size);
    EXPECT_FALSE(s.width2);
    EXPECT_FALSE(s.both2);
    EXPECT_TRUE(s.height2);
    clickKey(*e, 109);  // bottom row
    s = e->PopupState();
    EXPECT_FALSE(s.height2);
    EXPECT_FALSE(s.both2);
    EXPECT_TRUE(s.width2);

    e->ChooseKeypad(KeypadSite::indexOf(*e, 4));
    clickKey(*e, 245);
    // Key 245 offers no size change at all, and key 235 above it may not grow down over it.
    EXPECT_FALSE(e->PopupState().size);
    clickKey(*e, 235);  // above key 245
    EXPECT_FALSE(e->PopupState().height2);
}

// ---------------------------------------------------------------- keyboard

TEST(KeyboardMoves, TheFirstRightSelectsTheTopLeftKeyAndTheNextStepsOn) {
    KeypadSite site;
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 1));
    // With no key selected, the first move only picks the top left cell; it does not step on from
    // there.
    e->MoveSelection(Move::Right);
    EXPECT_EQ(e->currentKeyIndex(), 3);
    EXPECT_TRUE(e->grid().at(0, 0).selected);
    e->MoveSelection(Move::Right);
    // Moves follow the cells and not the key numbers: the top row begins with 3 and then 2, and
    // the cell below key 2 is key 6.
    EXPECT_EQ(e->currentKeyIndex(), 2);
    EXPECT_TRUE(e->grid().at(0, 1).selected);
    EXPECT_FALSE(e->grid().at(0, 0).selected);
    e->MoveSelection(Move::Down);
    EXPECT_EQ(e->currentKeyIndex(), 6);
}

// ---------------------------------------------------------------- bad input

TEST(KeypadBadInput, AnUnknownLayoutOpensOnTheTillGridAndNoPressWritesPastTheKeys) {
    KeypadSite site;
    uint8_t* p = site.keypads().FindRecord(2);
    // Layout 99 belongs to no family, and the editor must fall back to the Till grid instead of
    // failing.
    KeypadStruct(platform::ByteView(p, KeypadStruct::Size)).setLayoutType(99);
    auto e = site.open();
    e->ChooseKeypad(KeypadSite::indexOf(*e, 2));
    EXPECT_EQ(e->grid().family(), Family::Till);
    EXPECT_EQ(e->picture().width(), 365);
    // The keys end at byte 34 + 300 * 140 = 42034. The bytes after that are copied before the
    // presses, so that a write to a key index of 300 or more would show up as a difference.
    const QByteArray tail(reinterpret_cast<const char*>(e->keypad().data()) + 34 + 300 * 140,
                          int(KeypadStruct::Size - 34 - 300 * 140));
    // The sweep starts 5 pixels outside the picture and ends beyond its far edges, so presses also
    // land where there is no cell. Releasing 40 right and 30 down turns many of the presses into
    // drags, some of which end outside.
    for (int y = -5; y < e->picture().height() + 10; y += 7)
        for (int x = -5; x < e->picture().width() + 10; x += 9) {
            e->MouseDown(Qt::LeftButton, x, y);
            e->MouseUp(Qt::LeftButton, x + 40, y + 30);
            e->MouseDown(Qt::RightButton, x, y);
            e->MouseUp(Qt::RightButton, x, y);
        }
    e->WidenAndHeighten();
    e->MoveSelection(Move::Left);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(e->keypad().data()) + 34 + 300 * 140, tail.size()), tail);
    // An index of -1 means that no key is current; anything else must be one of the 300 keys.
    EXPECT_GE(e->currentKeyIndex(), -1);
    EXPECT_LT(e->currentKeyIndex(), 300);
}
