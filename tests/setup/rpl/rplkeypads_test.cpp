// The keypad lines: key lines of each model by position and by index, the
// fast-clerk form, multi-key and multi-PLU lists, touch-screen key looks,
// handheld menus and items, the deletes, the lines that would re-read a
// keypad as another model, and the Keypads section byte for byte and back.
#include "tests/setup/rpl/rplfixture.h"

#include "setup/rpl/rplexport.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/storeiterators.h"
#include "tillstore/updateflags.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::KeypadKey;
using tillstore::KeypadStruct;
using tillstore::StoreKind;

namespace {

// The tests feed keypad lines through runFile, then look at the result from three sides: the
// stored record, the journal and the exported section.
class RplKeypadTest : public RplRunTest {
protected:
    tillstore::ListStruct& keypads() { return store(StoreKind::Keypad); }
    // The stored keypad of that name; number 0 when there is none.
    KeypadStruct keypad(const char* name) {
        // Walks the store with a cursor and compares the name bytes, 20 at most from offset 3.
        // Records with number 0 are passed over.
        int32_t cursor;
        keypads().First(cursor);
        while (uint8_t* r = keypads().Next(cursor)) {
            const KeypadStruct k(platform::ByteView(r, KeypadStruct::Size));
            if (k.number() != 0 && k.bytes().rawText(3, 20) == name) return k;
        }
        // Static, so that the bytes behind the returned struct outlive the call. They are all
        // zero, which is why a test can ask for number() of a missing keypad and get 0.
        static std::vector<uint8_t> none(KeypadStruct::Size, 0);
        return KeypadStruct(platform::ByteView(none.data(), none.size()));
    }
    // Picks the refusals out of everything journalled, in journal order, so one comparison checks
    // both which lines failed and that no others did.
    QStringList invalid() const { return journalled().filter(QStringLiteral("Invalid Line Format")); }
    // The Keypads section's data lines.
    QList<QByteArray> exportedKeypads() {
        // The braces switch every section off; only the keypads are then turned on.
        RplSections s{};
        s[SectionKeypad] = true;
        const QByteArray file = BuildRPLExport(s);
        const QByteArray stars = ';' + QByteArray(77, '*');
        const qsizetype open = file.indexOf(";  Update Type: Keypads");
        // Searches from the section title for the star line that closes its heading. The + 2 steps
        // over that line's CR LF.
        const qsizetype from = file.indexOf(stars, open) + stars.size() + 2;
        // The CR LF before the next star line is left out of the cut. A section ending
        // "x\r\n\r\n;***" yields "x\r\n", which splits into "x" and one empty entry; the tests use
        // that empty entry as the end mark.
        const qsizetype to = file.indexOf("\r\n" + stars, from);
        QList<QByteArray> out = file.mid(from, to - from).split('\n');
        // Splitting at LF leaves the CR on each line. The last entry has none and is not
        // shortened.
        for (QByteArray& l : out) l.chop(l.endsWith('\r') ? 1 : 0);
        return out;
    }
    void clearFlags() {
        // Resets only the keypad flag, so that a later check sees what the next file did and not
        // what the set-up did.
        for (uint16_t id : {11, 12, 13}) till(id).setUpdate(tillstore::ukKeypad, 0);
    }
};

} // namespace

TEST_F(RplKeypadTest, AKeyLineMakesTheKeypadAndSetsTheKeyAtItsPosition) {
    // Till 12 is given number 1 before any keypad exists. The line below makes the first keypad,
    // which must take that number for the update check to mean anything.
    till(12).setKeypadNumber(1);
    runFile("eK, \"Front\", R1, C4, L1, 3, \"Coke\", \"COKE\", 12, \"\", 0.00\n");
    EXPECT_TRUE(invalid().isEmpty()) << journalled().join('\n').toStdString();
    const KeypadStruct k = keypad("Front");
    ASSERT_EQ(k.number(), 1);
    EXPECT_EQ(k.layoutType(), 1);
    // R1 C4 L1 is key 0 in the Dextrel grid, whose first row reads 3, 2, 1, 0.
    const KeypadKey key = k.key(0);
    EXPECT_EQ(key.keyType(), 3);
    EXPECT_EQ(key.displayPrompt(), "Coke");
    EXPECT_EQ(key.printLabel(), "COKE");
    EXPECT_EQ(key.keyData(), 12);
    EXPECT_EQ(key.passwordSet(), 0);
    EXPECT_EQ(till(12).update(tillstore::ukKeypad), 1) << "the till using Front";
    EXPECT_EQ(till(11).update(tillstore::ukKeypad), 0);

    const QList<QByteArray> lines = exportedKeypads();
    // Guards the indexes used below, up to 258: one fast-clerk line, 257 positions and the empty
    // end entry.
    ASSERT_GE(lines.size(), 259);
    EXPECT_EQ(lines[0], "eK, \"Front\", R0, C0, L0, 0");
    EXPECT_EQ(lines[1], "eK, \"Front\", R1, C1, L1, 0, \"\", \"\", 0, \"\", 0.00");
    // After the fast-clerk line at index 0, the nth position is at index n, and R1 C4 is the
    // fourth.
    EXPECT_EQ(lines[4], "eK, \"Front\", R1, C4, L1, 3, \"Coke\", \"COKE\", 12, \"\", 0.00");
    EXPECT_EQ(lines[257], "eK, \"Front\", R2, C4, L3, 0, \"\", \"\", 0, \"\", 0.00");
    EXPECT_EQ(lines[258], "") << "one fast-clerk line and 257 key lines, then the section's end";
}

TEST_F(RplKeypadTest, FastClerkIndexFormAndBadPositions) {
    // R0, C0, L0 is no position: the line sets the keypad's fast-clerk key, and its last number is
    // that key.
    runFile("eK, \"Front\", R0, C0, L0, 300\n");
    EXPECT_EQ(keypad("Front").fastClerkKey(), 255) << "above 255 gives none";
    // Storing 7 in between makes the second 255 a real reset and not the value left by the first
    // line.
    runFile("eK, \"Front\", R0, C0, L0, 7\n");
    EXPECT_EQ(keypad("Front").fastClerkKey(), 7);
    runFile("eK, \"Front\", R0, C0, L0\n");
    EXPECT_EQ(keypad("Front").fastClerkKey(), 255) << "a missing next key is none too";

    // Without R, C and L the first number is the key index and the second the key type. 299 is the
    // last index accepted; 300 is refused in the next file.
    runFile("eK, \"Front\", 5, 1, \"\", \"Five\", 0, \"\", 0.00\n"
            "eK, \"Front\", 299, 77, \"\", \"Last\", 0, \"\", 0.00\n");
    EXPECT_EQ(keypad("Front").key(5).printLabel(), "Five");
    EXPECT_EQ(keypad("Front").key(299).keyType(), 77) << "any index and any type";
    EXPECT_TRUE(invalid().isEmpty());

    // Line numbers of the refusals: an index beyond the keys, a level-3 key
    // the model lacks, a missing letter, a cell without a key.
    runFile("eK, \"Front\", 300, 1, \"\", \"X\", 0, \"\", 0.00\n"
            "eK, \"Front\", R2, C5, L3, 1, \"\", \"X\", 0, \"\", 0.00\n"
            "eK, \"Front\", R2, 5, L1, 1, \"\", \"X\", 0, \"\", 0.00\n"
            "eK, \"Front\", R3, C0, L1, 1, \"\", \"X\", 0, \"\", 0.00\n"
            "eD, \"Back\", R1, C1, L1, 1, \"\", \"X\", 0, \"\", 0.00\n"
            "eK, \"\", R1, C1, L1, 1, \"\", \"X\", 0, \"\", 0.00\n");
    // Numbers count lines within the file just run. #5 fails because R1 C1 holds no key in the
    // Roziz645 grid that eD lines use, and #6 because the keypad has no name.
    EXPECT_EQ(invalid(), QStringList({"Invalid Line Format: #1", "Invalid Line Format: #2", "Invalid Line Format: #3",
                                      "Invalid Line Format: #4", "Invalid Line Format: #5",
                                      "Invalid Line Format: #6"}));
    EXPECT_EQ(keypad("Front").key(0).printLabel(), "") << "key 0 is not reached through an empty cell";
    EXPECT_EQ(keypad("Back").layoutType(), 3) << "a keypad named first by a failing line stays";
}

TEST_F(RplKeypadTest, LinesOfAnotherModelAreRefusedOnAnExistingKeypad) {
    runFile("eK, \"Front\", R1, C1, L1, 1, \"\", \"A\", 0, \"\", 0.00\n"
            "eW, \"Front\", R1, C5, L1, 1, \"\", \"B\", 0, \"\", 0.00\n"
            "eWM, \"Front\", 1, \"Drinks\", 0, 0\n"
            "eWK, \"Bar\"\n"
            "eK, \"Bar\", 1, 1, \"\", \"C\", 0, \"\", 0.00\n");
    // The first line that names a keypad fixes its model: #1 makes Front a layout 1 keypad and #4
    // makes Bar a handheld. The touch-screen, handheld and key lines that follow for them are
    // refused.
    EXPECT_EQ(invalid(), QStringList({"Invalid Line Format: #2", "Invalid Line Format: #3", "Invalid Line Format: #5"}));
    EXPECT_EQ(keypad("Front").layoutType(), 1);
    // R1 C1 L1 is key 3, so this checks that the key set by the accepted line survived the refused
    // ones.
    EXPECT_EQ(keypad("Front").key(3).printLabel(), "A");
    EXPECT_EQ(keypad("Bar").layoutType(), 9);
    EXPECT_EQ(keypad("Bar").menu(0).menuId(), 0) << "the handheld keypad's menus stay untouched";

    // A keypad a till line made has no model yet: the first key line gives it one.
    tillstore::Record<KeypadStruct> made;
    // Imitates the record a till line leaves: a number and a name, with no layout type set.
    made.ClearKeys();
    made.setNumber(5);
    made.bytes().setRawText(3, 20, "Side");
    keypads().PutRecord(5, made.data(), 0, 0, true);
    // Drops the refusals journalled by the first run, which invalid() would otherwise still
    // report.
    lines.clear();
    runFile("eW, \"Side\", R1, C5, L1, 1, \"\", \"T\", 0, \"\", 0.00\n");
    EXPECT_TRUE(invalid().isEmpty());
    EXPECT_EQ(keypad("Side").layoutType(), 7);
    // The line wrote R1 C5 L1, which is key 0. Key 245 lies in the bottom block at R9 C10 and was
    // not named, so its size of 3 can only come from clearing the whole keypad for the new layout.
    EXPECT_EQ(keypad("Side").key(245).keySize(), 3) << "cleared for the touch-screen layout";
}

TEST_F(RplKeypadTest, AFullKeypadStoreRefusesANewKeypad) {
    // Takes every number from 1 to Capacity() - 1, after which a new name is expected to find no
    // free number.
    for (uint16_t n = 1; n < keypads().Capacity(); ++n) {
        tillstore::Record<KeypadStruct> k;
        k.setNumber(n);
        // Layout 1 matches the eK line below; a different model would have that line refused for
        // another reason than a full store.
        k.setLayoutType(1);
        k.bytes().setRawText(3, 20, QByteArray("Pad ") + QByteArray::number(n));
        keypads().PutRecord(n, k.data(), 0, 0, false);
    }
    runFile("eK, \"Pad 3\", 1, 1, \"\", \"Kept\", 0, \"\", 0.00\n"
            "eK, \"New\", 1, 1, \"\", \"Lost\", 0, \"\", 0.00\n"
            "eWK, \"Newer\"\n");
    // An existing keypad can still be edited when the store is full. Only the two lines that need
    // a new record fail, the key line and the handheld line alike.
    EXPECT_EQ(invalid(), QStringList({"Invalid Line Format: #2", "Invalid Line Format: #3"}));
    EXPECT_EQ(keypad("Pad 3").key(1).printLabel(), "Kept");
    EXPECT_EQ(keypad("New").number(), 0);
}

TEST_F(RplKeypadTest, DeletesRemoveKeypadsAndTakeThemOffTheirTills) {
    runFile("eK, \"Front\", 1, 1, \"\", \"A\", 0, \"\", 0.00\n"
            "eWK, \"Bar\"\n"
            "eE, \"Side\", 1, 1, \"\", \"A\", 0, \"\", 0.00\n");
    // The tills are linked only now, because the numbers are known once the file has made the
    // keypads.
    till(11).setKeypadNumber(keypad("Front").number());
    till(12).setKeypadNumber(keypad("Bar").number());
    // Making keypads and linking tills must not count, so that the flag checked below can come
    // only from the delete.
    clearFlags();
    runFile("dW, \"Front\"\ndWC, \"Bar\"\ndK, \"Nobody\"\n");
    // Neither the WC delete nor the unknown name counts as a format error; both lines pass without
    // effect.
    EXPECT_TRUE(invalid().isEmpty());
    EXPECT_EQ(keypad("Front").number(), 0) << "a delete line removes the keypad whatever its model";
    EXPECT_EQ(till(11).keypadNumber(), 0);
    EXPECT_EQ(till(11).update(tillstore::ukKeypad), 1);
    EXPECT_NE(keypad("Bar").number(), 0) << "WC has no delete";
    // -1 stands for all keypads. A K line is used although the two left are a handheld and an eE
    // keypad, so the model does not limit it.
    runFile("dK, -1\n");
    EXPECT_EQ(keypad("Bar").number(), 0);
    EXPECT_EQ(keypad("Side").number(), 0);
    EXPECT_EQ(till(12).keypadNumber(), 0);
}

TEST_F(RplKeypadTest, MultiKeyAndMultiPluListsGoBothWays) {
    // Multi-key entries (type 60) read level, row, column, so "1,2,3" is R2 C3 L1, key 5.
    // Multi-PLU entries (type 82) are plain numbers. The four positions are keys 3, 2, 1 and 0.
    runFile("eK, \"Front\", R1, C1, L1, 60, \"1,2,3;1,2,4;\", \"Combo\", \"\"\n"
            "eK, \"Front\", R1, C2, L1, 82, \"12;15;\", \"Pair\", \"pw\"\n"
            "eK, \"Front\", R1, C3, L1, 60, \"\", \"Kept\", \"\"\n"
            "eK, \"Front\", R1, C4, L1, 82, \"\", \"NoPLU\", \"\"\n");
    EXPECT_TRUE(invalid().isEmpty()) << journalled().join('\n').toStdString();
    const KeypadStruct k = keypad("Front");
    // Reads one of eight 16-bit slots that start at byte 48 of the key; slot 7 is at byte 62. The
    // first list entry is not among them, as it goes into keyData.
    const auto code = [&](int key, int slot) { return k.key(key).bytes().u16(48 + 2 * size_t(slot)); };
    EXPECT_EQ(k.key(3).keyData(), 5) << "R2 C3 L1";
    EXPECT_EQ(code(3, 0), 4);
    // 255 closes a multi-key list, whereas unused multi-PLU slots hold 60000, as checked below.
    EXPECT_EQ(code(3, 1), 255);
    EXPECT_EQ(k.key(2).keyData(), 12);
    EXPECT_EQ(code(2, 0), 15);
    for (int s = 1; s < 8; ++s) EXPECT_EQ(code(2, s), 60000);
    // The password "pw" shows here only as a set mark; its text is checked through the export
    // line.
    EXPECT_EQ(k.key(2).passwordSet(), 1);
    EXPECT_EQ(k.key(1).keyData(), 0) << "an empty multi-key list keeps data and codes";
    EXPECT_EQ(code(1, 0), 0);
    for (int s = 0; s < 8; ++s) EXPECT_EQ(code(0, s), 60000) << "an empty multi-PLU list empties the slots";

    const QList<QByteArray> out = exportedKeypads();
    // The stored codes 5 and 4 are turned back into positions, so the exported list matches the
    // line that was read.
    EXPECT_EQ(out[1], "eK, \"Front\", R1, C1, L1, 60, \"1,2,3;1,2,4;\", \"Combo\", \"\"");
    EXPECT_EQ(out[2], "eK, \"Front\", R1, C2, L1, 82, \"12;15;\", \"Pair\", \"pw\"");
}

TEST_F(RplKeypadTest, TouchScreenKeysCarryTheirLooksOnPropertiesLines) {
    // The four numbers closing a WC line are font size, bold, colour and key size, in that order.
    runFile("eW, \"Front\", R1, C5, L1, 5, \"Tea\", \"TEA\", 9, \"\", 1.50\n"
            "eWC, \"Front\", R1, C5, L1, 10, 1, 3, 2\n"
            "eW, \"Front\", R0, C6, L1, 0, \"Odd\", \"ROW0\", 4, \"\", 0.00\n"
            "eW, \"Front\", R1, C6, L1, 60, \"1,0,7;\", \"Row0\", \"\"\n");
    EXPECT_TRUE(invalid().isEmpty()) << journalled().join('\n').toStdString();
    // R1 C5 L1 is key 0 on the touch screen, the first key of the middle block.
    const KeypadKey key = keypad("Front").key(0);
    EXPECT_EQ(key.keyType(), 5) << "the looks leave the key";
    EXPECT_EQ(key.fontSize(), 10);
    EXPECT_TRUE(key.bold());
    EXPECT_EQ(key.colour(), 3);
    EXPECT_EQ(key.keySize(), 2);
    // The rate 1.50 is stored in hundredths, as 150.
    EXPECT_EQ(key.conversionRate(), 150);
    // R0 C7 L1 does hold a key, 258, but inside a multi-key list a row of 0 ends the list. Nothing
    // is stored and keyData stays 0.
    EXPECT_EQ(keypad("Front").key(1).keyData(), 0) << "row 0 in a list is its end";

    const QList<QByteArray> out = exportedKeypads();
    ASSERT_GE(out.size(), 1 + 2 * 262);
    EXPECT_EQ(out[0], "eW, \"Front\", R0, C0, L0, 0");
    // Each touch position exports two lines, so position n has its key line at 2n - 1 and its
    // looks at 2n. R0 C6 is second (3 and 4), R1 C5 seventh (13 and 14).
    EXPECT_EQ(out[3], "eW, \"Front\", R0, C6, L1, 0, \"Odd\", \"ROW0\", 4, \"\", 0.00") << "row 0 is not cleared";
    EXPECT_EQ(out[4], "eWC, \"Front\", R0, C6, L1, 8, 0, 8, 0");
    EXPECT_EQ(out[13], "eW, \"Front\", R1, C5, L1, 5, \"Tea\", \"TEA\", 9, \"\", 1.50");
    EXPECT_EQ(out[14], "eWC, \"Front\", R1, C5, L1, 10, 1, 3, 2");
    EXPECT_EQ(out[16], "eWC, \"Front\", R1, C6, L1, 8, 0, 8, 0");
    EXPECT_EQ(out[1 + 2 * 262], "");
}

TEST_F(RplKeypadTest, HandheldMenusAndItems) {
    runFile("eWK, \"Bar\"\n"
            "eWM, \"Bar\", , \"Drinks\", 1, 0\n"
            "eWM, \"Bar\", 4, \"Food\\2C hot\", 0, 2\n"
            "eWD, \"Bar\", 7, 1, 20005, 0\n"
            "eWM, \"Bar\", 0, \"X\", 0, 0\n"
            "eWM, \"Bar\", 256, \"X\", 0, 0\n"
            "eWM, \"Bar\", 2, \"X\", 2, 0\n"
            "eWM, \"Bar\", 2, \"X\", 0, 3\n"
            "eWD, \"Bar\", 301, 1, 1, 1\n"
            "eWD, \"Bar\", 2, 1, 40001, 1\n"
            "eWD, \"Bar\", 2, 1, 1, 2001\n");
    EXPECT_EQ(invalid(), QStringList({"Invalid Line Format: #5", "Invalid Line Format: #6", "Invalid Line Format: #7",
                                      "Invalid Line Format: #8", "Invalid Line Format: #9", "Invalid Line Format: #10",
                                      "Invalid Line Format: #11"}));
    const KeypadStruct k = keypad("Bar");
    EXPECT_EQ(k.layoutType(), 9);
    // menu() and menuItem() count from 0: menu 2 is menu(1) and item 7 is menuItem(6). Refused
    // lines named menu 2 and item 2, so both must still be empty.
    EXPECT_EQ(k.menu(1).menuId(), 0) << "a refused menu line writes nothing";
    EXPECT_EQ(k.menuItem(1).menuId(), 0);
    EXPECT_EQ(k.menuItem(6).word0(), 6);
    const QList<QByteArray> out = exportedKeypads();
    // The menu line without a number took 1, the first free one. Unused menus and items are not
    // exported, and a handheld has no fast-clerk or key lines.
    EXPECT_EQ(out.mid(0, 5), QList<QByteArray>({"eWK, \"Bar\"", "eWM, \"Bar\", 1, \"Drinks\", 1, 0",
                                                 "eWM, \"Bar\", 4, \"Food\\2C hot\", 0, 2",
                                                 "eWD, \"Bar\", 7, 1, 20005, 0", ""}));
}

TEST_F(RplKeypadTest, AnExportedKeypadSectionReadsBackToTheSameRecords) {
    // One keypad for each of seven line kinds, with escaped commas and quotes in names, a
    // non-ASCII byte, both list types and high item values, so that the round trip meets every
    // form of line.
    runFile("eK, \"Front\\2C \\22A\\22\", R1, C1, L1, 3, \"Caf\xe9\", \"A\\2CB\", 12, \"p\", 2.25\n"
            "eK, \"Front\\2C \\22A\\22\", R0, C0, L0, 9\n"
            "eK, \"Front\\2C \\22A\\22\", R11, C1, L2, 60, \"1,2,3;2,1,1;\", \"Multi\", \"\"\n"
            "eKC, \"Kiosk\", R8, C1, L1, 82, \"7;8;9;\", \"Meal\", \"\"\n"
            "eKL, \"Node\", R2, C3, L2, 4, \"\", \"Node\", 1, \"\", 0.00\n"
            "eD, \"Deli\", R10, C4, L1, 5, \"\", \"D\", 2, \"\", 0.00\n"
            "eE, \"Esp\", R5, C2, L1, 6, \"\", \"Tall\", 3, \"\", 0.00\n"
            "eW, \"Touch\", R6, C10, L6, 7, \"\", \"Top\", 4, \"\", 0.00\n"
            "eWC, \"Touch\", R6, C10, L6, 12, 0, 9, 4\n"
            "eWK, \"Hand\"\neWM, \"Hand\", 3, \"M\", 1, 1\neWD, \"Hand\", 300, 3, 30001, 1000\n");
    ASSERT_TRUE(invalid().isEmpty()) << journalled().join('\n').toStdString();
    // Copies the full bytes of each record in store order. They must be copies, because the store
    // is emptied before they are compared.
    const auto all = [&] {
        QList<QByteArray> out;
        int32_t cursor;
        keypads().First(cursor);
        while (uint8_t* r = keypads().Next(cursor))
            out << QByteArray(reinterpret_cast<const char*>(r), qsizetype(KeypadStruct::Size));
        return out;
    };
    const QList<QByteArray> before = all();
    ASSERT_EQ(before.size(), 7);
    RplSections s{};
    s[SectionKeypad] = true;
    const QByteArray file = BuildRPLExport(s);
    // The export has to be built before this. With the store empty, what is read back can come
    // only from the file.
    keypads().FreeRecords();
    runFile(file);
    EXPECT_TRUE(invalid().isEmpty()) << journalled().join('\n').toStdString();
    const QList<QByteArray> after = all();
    ASSERT_EQ(after.size(), before.size());
    // Compares by place in the store, so order counts as well as content. EXPECT_TRUE keeps a
    // failure to the keypad's place instead of printing two whole records.
    for (qsizetype i = 0; i < before.size(); ++i) EXPECT_TRUE(after[i] == before[i]) << "keypad " << i + 1;
}
