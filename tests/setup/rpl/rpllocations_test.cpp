// The location lines R and RP and the till line Z: fields stored, range
// checks, the tills' updates, the export byte for byte, round trips and bad
// lines.
#include "tests/setup/rpl/rplfixture.h"

#include "setup/rpl/rplexport.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/staffrecords.h"

using namespace setup::rpl;
using rplfixture::RplRunTest;
using tillstore::AreaStruct;
using tillstore::StoreKind;
using tillstore::TillStruct;

namespace {

// Shares the run-and-inspect pattern of the keypad tests. Location and till tests both use it,
// since a till line can make locations and a location line can flag tills.
class RplLocationTest : public RplRunTest {
protected:
    tillstore::ListStruct& areas() { return store(StoreKind::Area); }
    AreaStruct area(uint16_t n) {
        // The location must exist: callers use this only after a line has made it, and check for
        // missing ones with FindRecord directly.
        uint8_t* r = areas().FindRecord(n);
        EXPECT_NE(r, nullptr) << n;
        return AreaStruct(platform::ByteView(r, AreaStruct::Size));
    }
    std::string exported(RplSection section, const char* prefix) {
        RplSections s{};
        s[section] = true;
        QByteArray out;
        // Export lines end in CR LF. Splitting leaves the CR, which chopped(1) removes, so
        // expected texts can use plain \n. The prefix "eR" also lets the eRP lines through.
        for (const QByteArray& l : BuildRPLExport(s).split('\n'))
            if (l.startsWith(prefix)) out += l.chopped(1) + '\n';
        return out.toStdString();
    }
    // Joins all records in store order, so one comparison covers their count, their order and
    // every byte.
    QByteArray bytesOf(tillstore::ListStruct& s, size_t size) {
        QByteArray out;
        int32_t cursor;
        s.First(cursor);
        while (uint8_t* r = s.Next(cursor)) out += QByteArray(reinterpret_cast<char*>(r), qsizetype(size));
        return out;
    }
    // The location export writes one eRP line for each stored member type, so a test that looks at
    // those lines has to add the types first.
    void addMemberType(uint16_t n) {
        tillstore::Record<tillstore::MemberTypeStruct> t;
        t.Clear();
        t.setNumber(n);
        store(StoreKind::MemberType).PutRecord(n, t.data(), 0, tillstore::MemberTypeStruct::Size);
    }
    void clearFlags() {
        // Clears the three kinds of update that location and till lines are tested for, on each of
        // the fixture's tills.
        for (uint16_t id : {11, 12, 13})
            for (int k : {tillstore::ukArea, tillstore::ukMembers, tillstore::ukTill}) till(id).setUpdate(k, 0);
    }
};

// Serves as input here and again in the round-trip test. In the texts a backslash and two hex
// digits stand for one byte: \0D\0A is CR LF, \2C a comma, \22 a quote and \1B an escape
// character.
const QByteArray BarLine = "eR, 4, \"Bar\", 1, 2, 1030, 3, 2, \"--XX\", 12, \"Welcome\\0D\\0A\", 10, 1, 5, 2, "
                           "\"Head\\2C er\", \"Trail \\22T\\22\", \"\\1B@\", \"\\1B!\",7";

} // namespace

TEST_F(RplLocationTest, LocationLineStoresItsFieldsAndExportsByteForByte) {
    // Only till 11 belongs to location 4. Till 12 is named in the line as master till, which must
    // not be enough to flag it.
    till(11).setAreaNumber(4);
    addMemberType(1);
    addMemberType(3);
    runFile(BarLine + "\neRP, 4, 3, 48\n");
    const AreaStruct a = area(4);
    EXPECT_EQ(a.name(), QStringLiteral("Bar"));
    EXPECT_EQ(a.runningSubtotal(), 1);
    EXPECT_EQ(a.clerkMode(), 2);
    EXPECT_EQ(a.activePriceLevels(), 1030);
    EXPECT_EQ(a.defaultPriceLevel(), 3);
    EXPECT_EQ(a.memberLookupMode(), 2);
    EXPECT_EQ(a.masterTill(), 12);
    // Raw text is read by offset and length, to see the decoded control bytes exactly as stored.
    EXPECT_EQ(a.bytes().rawText(22, 110), QByteArray("Welcome\r\n"));
    EXPECT_EQ(a.idleDelay(), 10);
    EXPECT_EQ(a.scrollMode(), 1);
    EXPECT_EQ(a.scrollRate(), 5);
    EXPECT_EQ(a.displayMode(), 2);
    EXPECT_EQ(a.bytes().rawText(144, 257), QByteArray("Head, er"));
    EXPECT_EQ(a.bytes().rawText(401, 257), QByteArray("Trail \"T\""));
    EXPECT_EQ(a.bytes().rawText(966, 41), QByteArray("\x1B@"));
    EXPECT_EQ(a.familyNumber(), 7);
    EXPECT_EQ(a.memberTypePriceLevel(3), 48);
    EXPECT_EQ(till(11).update(tillstore::ukArea), 1);
    EXPECT_EQ(till(12).update(tillstore::ukArea), 0) << "only the location's tills";
    EXPECT_EQ(till(11).pending(TillStruct::PendingMembers, 0), -1) << "the member-type price level sends every member";
    EXPECT_EQ(till(12).update(tillstore::ukMembers), 0);

    // Types 1 and 3 are both stored, so both get an eRP line. No line set a level for type 1, so
    // its expected value is taken from the record.
    EXPECT_EQ(exported(SectionLocation, "eR"),
              "eR, 4, \"Bar\", 1, 2, 1030, 3, 2, \"--XX\", 12, \"Welcome\\0D\\0A\", 10, 1, 5, 2, \"Head\\2C er\", "
              "\"Trail \\22T\\22\", \"\\1B@\", \"\\1B!\",7\n"
              "eRP, 4, 1, " + std::to_string(a.memberTypePriceLevel(1)) + "\n"
              "eRP, 4, 3, 48\n");

    // Without this the flags from the first run would still be set, and the repeat could not show
    // that it adds none.
    clearFlags();
    runFile(BarLine + "\neRP, 4, 3, 48\n");
    EXPECT_EQ(till(11).update(tillstore::ukArea), 0) << "an unchanged location asks for no update";
    EXPECT_EQ(till(11).update(tillstore::ukMembers), 0);
}

TEST_F(RplLocationTest, LocationFieldsOutsideTheirRangeKeepTheStoredValue) {
    struct Case {
        QByteArray fields;  // default price level, then scroll mode
        uint8_t priceLevel, scroll;
    };
    // The cases build on each other, as all write location 5. The third offers 11 and 3, both out
    // of range, and keeps 10 and 0 from the second; the fourth offers 0 and 1, keeping 10 but
    // storing the scroll mode.
    const Case cases[] = {
        {"8, 2, \"\", 0, \"\", 10, 2", 8, 2},
        {"10, 2, \"\", 0, \"\", 10, 0", 10, 0},
        {"11, 2, \"\", 0, \"\", 10, 3", 10, 0},
        {"0, 2, \"\", 0, \"\", 10, 1", 10, 1},
    };
    for (const Case& k : cases) {
        runFile("eR, 5, \"Deck\", 0, 0, 0, " + k.fields + "\n");
        EXPECT_EQ(area(5).defaultPriceLevel(), k.priceLevel) << k.fields.constData();
        EXPECT_EQ(area(5).scrollMode(), k.scroll) << k.fields.constData();
    }
    // 300 cannot be a location number, so Deck is looked up by name and its next field becomes 1.
    // Patio has no number and gets 1, because only 5 is taken.
    runFile("eR, 300, \"Deck\", 1\neR, , \"Patio\"\n");
    EXPECT_EQ(area(5).runningSubtotal(), 1) << "a number above 255 names the location";
    EXPECT_EQ(area(1).name(), QStringLiteral("Patio")) << "made with the first free number";
}

TEST_F(RplLocationTest, MemberTypePriceLevelsTakeOnlyTheirValues) {
    runFile("eR, 2, \"Bar\"\n");
    struct Case {
        QByteArray line;
        bool malformed;
        int32_t stored;
    };
    // Order matters, since the stored level carries over. 0, 11 and 47 are refused, as is location
    // 3, which does not exist. 60 is no format error but leaves -1 in place of the 7 before it.
    // Member type 0 is passed over and type 5 keeps its value.
    const Case cases[] = {
        {"eRP, 2, 5, 0", true, 0},    {"eRP, 2, 5, 11", true, 0},  {"eRP, 2, 5, 47", true, 0},
        {"eRP, 2, 5, 10", false, 10}, {"eRP, 2, 5, 48", false, 48}, {"eRP, 2, 5, -1", false, -1},
        {"eRP, 2, 5, 7", false, 7},   {"eRP, 2, 5, 60", false, -1}, {"eRP, 3, 5, 1", true, -1},
        {"eRP, 2, 0, 1", false, -1},
    };
    for (const Case& k : cases) {
        // Each case is a file of one line and so always reports #1; an older entry would be
        // mistaken for this one.
        lines.clear();
        const int32_t before = area(2).memberTypePriceLevel(5);
        runFile(k.line + '\n');
        EXPECT_EQ(journalled().contains(QStringLiteral("Invalid Line Format: #1")), k.malformed) << k.line.constData();
        // For a malformed line the value read before the run must still stand, and the stored
        // column is not used.
        EXPECT_EQ(area(2).memberTypePriceLevel(5), k.malformed ? before : k.stored) << k.line.constData();
    }
}

TEST_F(RplLocationTest, ExportedLocationsReadBackAndDeletingThemFreesTheTills) {
    // Without a stored member type the export would have no eRP lines, and the level 5 set for
    // location 9 would be lost on the way back.
    addMemberType(2);
    runFile(BarLine + "\neR, 9, \"Caf\xE9\\2C Deck\", 0, 3\neRP, 9, 2, 5\n");
    till(12).setAreaNumber(9);
    // Both the record bytes and the export text must be taken before the delete line empties the
    // store.
    const QByteArray before = bytesOf(areas(), AreaStruct::Size);
    const QByteArray file = QByteArray::fromStdString(exported(SectionLocation, "eR"));
    clearFlags();
    // -1 deletes every location. Till 12 was using location 9, so it falls back to 0 and is
    // flagged.
    runFile("dR, -1\n");
    EXPECT_TRUE(bytesOf(areas(), AreaStruct::Size).isEmpty());
    EXPECT_EQ(till(12).areaNumber(), 0);
    EXPECT_EQ(till(12).update(tillstore::ukArea), 1);
    runFile(file);
    EXPECT_EQ(bytesOf(areas(), AreaStruct::Size), before);
    // The empty number field makes the name decide, and Bar is location 4.
    runFile("dR, , \"Bar\"\n");
    EXPECT_EQ(areas().FindRecord(4), nullptr) << "deleted by name";
}

TEST_F(RplLocationTest, TillLineChangesAStoredTillAndNamesItsLocationAndKeypad) {
    // Neither Bar nor Main exists yet, so this one line also has to make a location and a keypad
    // and link the till to their numbers.
    runFile("eZ, 11, \"Front\", \"Bar\", \"Main\", 1, 2\n");
    const TillStruct t = till(11);
    EXPECT_EQ(t.name(), QStringLiteral("Front"));
    // Stops the test when no location was linked, because area() needs an existing number.
    ASSERT_GT(t.areaNumber(), 0);
    EXPECT_EQ(area(uint16_t(t.areaNumber())).name(), QStringLiteral("Bar")) << "the location is made by name";
    const uint8_t* keypad = store(StoreKind::Keypad).FindRecord(uint32_t(t.keypadNumber()));
    ASSERT_NE(keypad, nullptr) << "the keypad is made by name";
    EXPECT_EQ(platform::ByteView(const_cast<uint8_t*>(keypad), 34).rawText(3, 20), QByteArray("Main"));
    EXPECT_EQ(t.receiptMode(), 1);
    EXPECT_EQ(t.journalMode(), 2);
    EXPECT_EQ(t.update(tillstore::ukTill), 1);
    // All three tills are exported, not only the changed one. Numbers are padded to a fixed width,
    // and a till without a location or keypad gets empty names.
    EXPECT_EQ(exported(SectionTill, "eZ"), "eZ,   11, \"Front\", \"Bar\", \"Main\", 1, 2\n"
                                           "eZ,   12, \"Till 12\", \"\", \"\", 0, 0\n"
                                           "eZ,   13, \"Till 13\", \"\", \"\", 0, 0\n");

    // The line numbers checked below start again at #1 with the next file, so earlier entries have
    // to go.
    lines.clear();
    // Within the first line each field stands alone: receipt mode 4 is ignored while journal mode
    // 0 and the seventh field are stored. The unknown till gets its own message, and the unquoted
    // name is a format error.
    runFile("eZ, 11, \"Front\", , , 4, 0, 7\neZ, 99, \"X\"\neZ, 12, Twelve\n");
    EXPECT_EQ(till(11).receiptMode(), 1) << "receipt mode 4 keeps the mode";
    EXPECT_EQ(till(11).journalMode(), 0);
    EXPECT_EQ(till(11).deviceType(), 7);
    EXPECT_EQ(area(uint16_t(till(11).areaNumber())).name(), QStringLiteral("Bar")) << "empty names keep them";
    EXPECT_TRUE(journalled().contains(
        QStringLiteral("Till 99 is not available to be updated on this system, line #2")));
    EXPECT_TRUE(journalled().contains(QStringLiteral("Invalid Line Format: #3")));
    EXPECT_EQ(tills().FindRecord(99), nullptr) << "a Z line creates no till";
}

TEST_F(RplLocationTest, ExportedTillsReadBackAndDeletedTillsCloseUp) {
    runFile("eZ, 11, \"A\\2C b\", \"Bar\", \"Main\", 1, 2\neZ, 12, \"\\22Q\\22\", \"Deck\", \"\", 2, 1\n"
            "eZ, 13, \"Caf\xE9\", \"\", \"Main\", 0, 0\n");
    const QByteArray before = bytesOf(tills(), TillStruct::Size);
    const QByteArray file = QByteArray::fromStdString(exported(SectionTill, "eZ"));
    // Changes all three tills first, so that reading the export back has something to restore.
    runFile("eZ, 11, \"X\", \"Deck\", \"Other\", 0, 0\neZ, 12, \"Y\", \"Bar\", \"\", 0, 0\neZ, 13, \"Z\"\n");
    // Bar, Deck and Main are still stored, so their names lead back to the same numbers as before
    // and the till records can match byte for byte.
    runFile(file);
    const QByteArray after = bytesOf(tills(), TillStruct::Size);
    qsizetype differs = -1;
    // Stops at the first differing byte and stays within the shorter of the two texts; a
    // difference in length is caught by the size check below.
    for (qsizetype i = 0; i < std::min(after.size(), before.size()) && differs < 0; ++i)
        if (after[i] != before[i]) differs = i;
    // Splits the byte position into a record, counted from 0, and an offset inside it: one record
    // size plus 5 reads as till 1 offset 5.
    EXPECT_EQ(differs, -1) << "till " << differs / qsizetype(TillStruct::Size) << " offset "
                           << differs % qsizetype(TillStruct::Size);
    EXPECT_EQ(after.size(), before.size());

    runFile("dZ, 12\n");
    int32_t cursor;
    tills().First(cursor);
    QList<uint16_t> left;
    while (uint8_t* r = tills().Next(cursor)) left << platform::ByteView(r, 2).u16(0);
    // The till in the middle is deleted, so the walk must pass from 11 straight to 13 with no
    // empty record between. The number is the first two bytes of each record.
    EXPECT_EQ(left, (QList<uint16_t>{11, 13}));
}
