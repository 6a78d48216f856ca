/*
 * Runs the record walks, keypad load and save, member hash and key text functions against
 * in-memory stores. A test fills its stores through PutRecord or addTill and then lends them by
 * raw pointer, keeping ownership itself. The walks hold their place in an int32_t cursor that the
 * First call sets and the Next call moves on, so First has to come before Next. Key lookups by
 * till go from the till record to its keypad number and on to that keypad's record, so both stores
 * must be filled first.
 */
#include <gtest/gtest.h>

#include "tests/tillstore/tillfakes.h"
#include "tillstore/hashstruct.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/prodrecords.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"

using namespace tillstore;

// Records 7 and 9 leave slot 8 empty; Next steps over it instead of ending there, and returns
// false only past 9.
TEST(StoreIterators, PLUWalkSkipsEmptySlots) {
    auto plus = tillfakes::memoryStore(StoreKind::PLU);
    Record<ProdStruct> p;
    for (uint16_t n : {7, 9}) {
        p.setNumber(n);
        plus->PutRecord(n, p.data());
    }
    Record<ProdStruct> b;
    int32_t c;
    ASSERT_TRUE(FirstPLU(c, b, plus.get()));
    EXPECT_EQ(b.number(), 7);
    ASSERT_TRUE(NextPLU(c, b, plus.get()));
    EXPECT_EQ(b.number(), 9);
    EXPECT_FALSE(NextPLU(c, b, plus.get()));
}

// Unlike the PLU walk, a gap ends this one: till 8 is in the store but is not reached.
TEST(StoreIterators, TillWalkEndsAtTheFirstFreeSlot) {
    auto tills = tillfakes::tillStore();
    Record<TillStruct> b;
    int32_t c;
    EXPECT_FALSE(FirstTill(c, b, tills.get()));
    tillfakes::addTill(*tills, 3);
    Record<TillStruct> later;
    later.setTillId(8);
    tills->PutRecord(2, later.data());  // beyond a free slot
    ASSERT_TRUE(FirstTill(c, b, tills.get()));
    EXPECT_EQ(b.tillId(), 3);
    EXPECT_FALSE(NextTill(c, b, tills.get()));
}

// The walk returns the same address as FindRecord, not a copy, so a write through it changes the
// stored record.
TEST(StoreIterators, KeypadPointersAreTheStoresOwn) {
    auto keypads = tillfakes::memoryStore(StoreKind::Keypad);
    Record<KeypadStruct> k;
    k.setNumber(4);
    keypads->PutRecord(4, k.data());
    int32_t c;
    uint8_t* p = FirstKeypadPointer(c, keypads.get());
    EXPECT_EQ(p, keypads->FindRecord(4));
    EXPECT_EQ(NextKeypadPointer(c, keypads.get()), nullptr);
}

TEST(KeypadRecords, LoadSaveAndDelete) {
    auto keypads = tillfakes::memoryStore(StoreKind::Keypad);
    auto tills = tillfakes::tillStore();
    // Tills 1 and 4 use keypad 5 and till 2 uses keypad 9, so a save of keypad 5 may flag only the
    // first two.
    for (uint16_t id : {1, 2, 4}) tillfakes::addTill(*tills, id).setKeypadNumber(id == 2 ? 9 : 5);

    Record<KeypadStruct> buf;
    // Dirties the buffer first, to show that a failed load clears it rather than leaving the old
    // keys in it.
    buf.key(3).setKeyType(30);
    EXPECT_FALSE(LoadKeypadRecord(5, buf, keypads.get()));
    EXPECT_EQ(buf.number(), 0);
    EXPECT_EQ(buf.key(3).keyType(), 0);

    Record<KeypadStruct> k;
    k.setNumber(5);
    k.setName(QStringLiteral("Bar"));
    EXPECT_TRUE(SaveKeypadRecord(k, keypads.get(), tills.get()));
    for (uint16_t id : {1, 2, 4})
        EXPECT_EQ(TillStruct(platform::ByteView(tills->FindRecord(id), TillStruct::Size)).update(ukKeypad), 0);
    // Only a record marked as changed flags its tills for an update. The save then clears the mark
    // in the caller's buffer as well as in the stored bytes.
    k.setChanged(1);
    EXPECT_TRUE(SaveKeypadRecord(k, keypads.get(), tills.get()));
    for (uint16_t id : {1, 2, 4})
        EXPECT_EQ(TillStruct(platform::ByteView(tills->FindRecord(id), TillStruct::Size)).update(ukKeypad), id == 2 ? 0 : 1);
    EXPECT_EQ(k.changed(), 0);
    EXPECT_EQ(keypads->FindRecord(5)[2], 0);

    ASSERT_TRUE(LoadKeypadRecord(5, buf, keypads.get()));
    EXPECT_EQ(buf.name(), QStringLiteral("Bar"));
    Record<KeypadStruct> none;
    EXPECT_TRUE(SaveKeypadRecord(none, keypads.get(), tills.get()));
    DeleteKeypadRecord(k, keypads.get());
    EXPECT_EQ(keypads->FindRecord(5), nullptr);
}

TEST(MemberHash, BuildReportsFreeNumberAndHashesMembersAndAccounts) {
    auto customers = tillfakes::memoryStore(StoreKind::Customer);
    Record<CustomerStruct> c;
    for (uint16_t n = 1; n <= 5; ++n) {
        c.setNumber(n);
        c.setMemberID(1000 + n);
        // Customers 1, 2 and 5 are members, 4 only holds an account and 3 is neither, so 3 alone
        // stays out of the hash.
        c.setLoyaltyMember(n != 3 && n != 4);
        c.setAccountHolder(n == 4);
        customers->PutRecord(n, c.data());
    }
    // The buffer still carries the member flag from customer 5, so 9 is hashed too. The gap at 6
    // to 8 makes 6 the free number.
    c.setNumber(9);
    c.setMemberID(1009);
    customers->PutRecord(9, c.data());
    HashStruct hash;
    uint16_t free = 99;
    EXPECT_FALSE(BuildMemberHash(&hash, free, customers.get()));
    EXPECT_EQ(free, 6);
    EXPECT_EQ(hash.Lookup(1001), 1);
    EXPECT_EQ(hash.Lookup(1003), 0);  // neither member nor account
    EXPECT_EQ(hash.Lookup(1004), 4);
    EXPECT_EQ(hash.Lookup(1009), 9);
    EXPECT_EQ(FindMemberByID(1004, &hash, customers.get()), customers->FindRecord(4));
    EXPECT_EQ(FindMemberByID(1003, &hash, customers.get()), nullptr);

    auto gapAtOne = tillfakes::memoryStore(StoreKind::Customer);
    c.setNumber(2);
    gapAtOne->PutRecord(2, c.data());
    // A null hash is accepted: the free number is still worked out.
    BuildMemberHash(nullptr, free, gapAtOne.get());
    // Slot 1 empty gives 0, so the next empty slot (3) decides.
    EXPECT_EQ(free, 3);
}

TEST(TillKeypadKeys, LinkedKeysAndTextKeys) {
    auto tills = tillfakes::tillStore();
    auto keypads = tillfakes::memoryStore(StoreKind::Keypad);
    tillfakes::addTill(*tills, 6).setKeypadNumber(3);
    Record<KeypadStruct> k;
    k.setNumber(3);
    k.key(10).setKeyType(67);
    k.key(10).setKeyData(41);
    k.key(11).setKeyType(30);
    k.key(11).setKeyData(7);
    k.key(11).setDisplayPrompt(QStringLiteral("Table?"));
    keypads->PutRecord(3, k.data());

    // The index is passed in and overwritten. Key 10 has type 67 and data 41, which gives 42, one
    // more than the data. Another key type, a till that isn't there and an index of 300 all give
    // 0.
    for (auto [index, till, want] : {std::tuple{10, 6, 42}, {11, 6, 0}, {10, 5, 0}, {300, 6, 0}}) {
        int32_t i = index;
        NextLinkedKeyIndex(i, uint16_t(till), tills.get(), keypads.get());
        EXPECT_EQ(i, want) << index << " " << till;
    }
    uint16_t value = 0;
    QString text = QStringLiteral("x");
    KeypadKeyText(11, 6, value, text, tills.get(), keypads.get());
    EXPECT_EQ(value, 7);
    EXPECT_EQ(text, QStringLiteral("Table?"));
    // With no such till the outputs are still written: the value becomes 1 and the old text is
    // cleared.
    KeypadKeyText(11, 99, value, text, tills.get(), keypads.get());
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(text.isEmpty());
}

TEST(KeyTexts, CodeListsAndPositions) {
    Record<KeypadStruct> k;
    const KeypadKey key = k.key(0);
    key.setKeyData(60000);
    EXPECT_TRUE(FormatKeyCodeList(key).isEmpty());
    key.setKeyData(220);
    key.bytes().setU16(48, 12);
    key.bytes().setU16(50, 13);
    // 60001 ends the list, so the 14 behind it is not printed. As the key's own code, 60000 leaves
    // the list empty.
    key.bytes().setU16(52, 60001);
    key.bytes().setU16(54, 14);
    EXPECT_EQ(FormatKeyCodeList(key), QStringLiteral("220;12;13;"));

    int p = 9, r = 9, c = 9;
    EXPECT_FALSE(FindKeyPosition(255, p, r, c, 6, 10, {}, 7));
    EXPECT_EQ(p + r + c, 0);
    // A touch key's position is its cell on the drawn touch grid: the
    // common keys from row 7, a level's keys in rows 1-6, columns 5-10, the
    // level keys on row 0.
    struct Touch {
        uint16_t code;
        int page, row, column;
    };
    // Codes 0 to 215 fill six pages of 36 keys, six to a row: 40 is 36 + 4, so page 2, row 1,
    // column 5 + 4 = 9. From 216 the common keys run ten to a row: 254 is 38 further on, so row 7
    // + 3 and column 8 + 1. Codes 256 to 261 are the level keys.
    for (Touch t : {Touch{220, 1, 7, 5}, Touch{40, 2, 1, 9}, Touch{0, 1, 1, 5}, Touch{215, 6, 6, 10},
                    Touch{216, 1, 7, 1}, Touch{254, 1, 10, 9}, Touch{256, 1, 0, 5}, Touch{261, 1, 0, 10}}) {
        ASSERT_TRUE(FindKeyPosition(t.code, p, r, c, 6, 10, {}, 7)) << t.code;
        EXPECT_EQ(std::tuple(p, r, c), std::tuple(t.page, t.row, t.column)) << t.code;
    }
    EXPECT_FALSE(FindKeyPosition(262, p, r, c, 6, 10, {}, 7));

    // Filled with -1 so that an unset cell can't match a code. A row takes 54 entries (18 columns
    // of 3 pages) or 48 (12 columns of 4 pages).
    std::vector<int32_t> layout3(10 * 54, -1), other(10 * 48, -1);
    layout3[2 * 54 + 5 * 3 + 2] = 77;  // row 2, column 5, page 2
    other[3 * 48 + 4 * 4 + 1] = 77;
    KeyPositionTables t{nullptr, layout3.data(), other.data()};
    ASSERT_TRUE(FindKeyPosition(77, p, r, c, 4, 18, t, 3));
    EXPECT_EQ(std::tuple(p, r, c), std::tuple(2, 2, 5));
    ASSERT_TRUE(FindKeyPosition(77, p, r, c, 4, 12, t, 1));
    EXPECT_EQ(std::tuple(p, r, c), std::tuple(1, 3, 4));
    EXPECT_FALSE(FindKeyPosition(78, p, r, c, 4, 12, t, 1));

    // Here the cells are reached through page and row pointers. The page comes back counted from
    // 1, so index 1 gives 2, while row and column stay zero-based.
    int32_t cells[2][3][4] = {};
    cells[1][2][3] = 12;
    const int32_t* rowsOfPage[2][3] = {{cells[0][0], cells[0][1], cells[0][2]}, {cells[1][0], cells[1][1], cells[1][2]}};
    const int32_t* const* pages[2] = {rowsOfPage[0], rowsOfPage[1]};
    KeyPositionTables ex{pages, nullptr, nullptr};
    ASSERT_TRUE(FindKeyPosition(12, p, r, c, 2, 3, ex, 1));
    EXPECT_EQ(std::tuple(p, r, c), std::tuple(2, 2, 3));

    // 77 is both the key's own code and its first listed one, so its position appears twice; 5 is
    // in no table and adds nothing.
    key.setKeyData(77);
    key.bytes().setU16(48, 77);
    key.bytes().setU16(50, 5);
    EXPECT_EQ(FormatKeyPositionList(key, 4, 12, t, 1), QStringLiteral("1,3,4;1,3,4;"));
}
