// Till, area and keypad record behaviour beyond their defaults.

#include <gtest/gtest.h>

#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

using namespace tillstore;

namespace {

// Runs version and build pairs through the formatter, then checks that the till record's own
// fields give the same text.
TEST(TillCodeVersion, FormatsBuildAndVersion) {
    struct Case { uint16_t version, build; const char* text; };
    // Version 1234 reads as 12.34, and 0 as ROM. Build 10203 reads by decimal pairs as 1.02.03,
    // while 0x0142 reads by bytes: 0x42 is the letter B and the high byte 1 picks the text in
    // brackets. High byte 9 has no such text, so just the letter is added.
    const Case cases[] = {
        {1234, 10203, "1.02.03(12.34)"}, {0, 10203, "1.02.03(ROM)"}, {0, 0x0241, "ROMA(AUS&NZ)"},
        {0, 0x0041, "ROMA"},             {512, 0x0142, "5.12B(Roziz)"}, {512, 0x0342, "5.12B(US)"},
        {512, 0x0442, "5.12B(Ostlake)"}, {512, 0x0942, "5.12B"},      {512, 0, "5.12"},
        {50, 0, ".50"},                  {0, 0, "ROM"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCodeVersion(c.version, c.build), QLatin1String(c.text)) << c.text;
    Record<TillStruct> till;
    till.setCodeVersion(1234);
    till.setBuild(10203);
    EXPECT_EQ(FormatTillCodeVersion(till), QStringLiteral("1.02.03(12.34)"));
}

// Starts from values the call itself does not write, so that set, cleared and untouched kinds can
// be told apart.
TEST(TillUpdateFlags, SetAllMarksEverythingAndCallsTheResetHook) {
    std::vector<uint16_t> reset;
    // The hook holds a reference to the local vector, so it is taken out again before the first
    // check.
    setTillResetHook([&](uint16_t id) { reset.push_back(id); });
    Record<TillStruct> till;
    till.setTillId(12);
    for (int k = 0; k < UpdateKindCount; ++k) till.setUpdate(k, 7);
    till.setPending(TillStruct::PendingPLUs, 5, 44);
    till.SetAllUpdateFlags();
    setTillResetHook(nullptr);
    EXPECT_EQ(reset, std::vector<uint16_t>{12});
    for (int k = 0; k < UpdateKindCount; ++k) {
        // Kinds 13, 16, 17 and 22 keep the 7 they had. The rest, 1, 14, 15, 19 and 20 among them,
        // go to 0.
        const int want = (k == 0 || (k >= 2 && k <= 12) || k == 18 || k == 21) ? 1
                         : (k == 13 || k == 16 || k == 17 || k == 22)           ? 7
                                                                                : 0;
        EXPECT_EQ(till.update(k), want) << "kind " << k;
    }
    for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks}) {
        // A first entry of -1 stands for the whole list, so the entry 44 stored above must be
        // gone.
        EXPECT_EQ(till.pending(list, 0), -1);
        for (int i = 1; i < 100; ++i) ASSERT_EQ(till.pending(list, i), 0);
    }
}

// The kept kinds differ from those that setting all flags leaves alone: 15 survives here but is
// zeroed there, and with 16 it is the other way round.
TEST(TillUpdateFlags, ClearKeepsTheScheduledAndSalesKinds) {
    Record<TillStruct> till;
    for (int k = 0; k < UpdateKindCount; ++k) till.setUpdate(k, 1);
    till.setPending(TillStruct::PendingClerks, 0, -1);
    till.ClearUpdateFlags();
    for (int k = 0; k < UpdateKindCount; ++k)
        EXPECT_EQ(till.update(k), (k == 13 || k == 15 || k == 17 || k == 22) ? 1 : 0) << "kind " << k;
    // Clearing the flag words does not touch the pending lists.
    EXPECT_EQ(till.pending(TillStruct::PendingClerks, 0), -1);
}

// Walks one record through several types in a row, so each step must also undo what the one before
// it set.
TEST(TillDeviceType, AdaptsTheFirstPortOnlyWhenTheTypeChanges) {
    Record<TillStruct> till;
    till.SetDefaults();
    till.port(0).setBaudRate(19200);
    // The defaults already have type 1, so the call must leave the hand-set baud rate and the
    // unused port alone.
    till.SetDeviceType(1);  // unchanged
    EXPECT_EQ(till.port(0).baudRate(), 19200);
    EXPECT_EQ(till.port(0).inUse(), 0);

    till.SetDeviceType(8);
    // A view on the record's first port: the checks further down see the later type changes
    // without fetching it again.
    TillPortStruct p = till.port(0);
    EXPECT_EQ(till.deviceType(), 8);
    EXPECT_EQ(p.inUse(), 1);
    EXPECT_EQ(p.deviceKind(), 30);
    EXPECT_FALSE(p.option(0));
    EXPECT_TRUE(p.option(1));
    EXPECT_TRUE(p.option(253));
    EXPECT_FALSE(p.option(254));
    EXPECT_FALSE(p.option(255));

    till.SetDeviceType(13);
    EXPECT_EQ(p.port(), 10);
    EXPECT_EQ(p.deviceKind(), 9);

    till.SetDeviceType(11);
    EXPECT_EQ(till.deviceOption(), 300);

    till.SetDeviceType(2);
    EXPECT_EQ(p.inUse(), 1);
    EXPECT_EQ(p.deviceKind(), 1);
    EXPECT_EQ(p.baudRate(), 9600);
    EXPECT_TRUE(p.option(0));
    // Type 8 had switched this option on; type 2 must switch it off again.
    EXPECT_FALSE(p.option(1));
}

// The second argument changes the wording for products, and kind 18 has no name at all.
TEST(UpdateKinds, NamesAsTheActivityWindowShowsThem) {
    EXPECT_EQ(UpdateKindName(0), QStringLiteral("Till prompts"));
    EXPECT_EQ(UpdateKindName(9), QStringLiteral("Product"));
    EXPECT_EQ(UpdateKindName(9, true), QStringLiteral("Stock"));
    EXPECT_EQ(UpdateKindName(16), QStringLiteral("Keypad change"));
    EXPECT_EQ(UpdateKindName(18), QString());
}

// An in-memory keypad store with its key layout written out: keyed, a two-byte key at offset 0,
// two flag bytes at offset 2, and no counted elements.
std::unique_ptr<ListStruct> keypadStore() {
    const StoreSpec& s = SpecOf(StoreKind::Keypad);
    return std::make_unique<ListStruct>(s.capacity, s.recordSize, s.code, true, 0, 2, 2, 2, 0, 0);
}

// A new keypad takes its number and name from what the store already holds.
TEST(KeypadRecords, NewKeypadsGetUniqueNamesAndFreeNumbers) {
    auto store = keypadStore();
    Record<KeypadStruct> first;
    first.InitNew(store.get());
    EXPECT_EQ(first.number(), 1);
    EXPECT_EQ(first.name(), QStringLiteral("Keypad 1"));
    // InitNew only fills the record. Without this the second keypad would find number 1 still
    // free.
    ASSERT_TRUE(store->PutRecord(1, first.data()));

    Record<KeypadStruct> second;
    second.InitNew(store.get());
    EXPECT_EQ(second.number(), 2);
    EXPECT_EQ(second.name(), QStringLiteral("Keypad 2"));

    Record<KeypadStruct> loose;
    loose.InitNew(nullptr);
    EXPECT_EQ(loose.number(), 0);
    EXPECT_EQ(loose.name(), QStringLiteral("Keypad"));
}

TEST(KeypadRecords, LargeLayoutHasADoubleHeightKey245) {
    Record<KeypadStruct> kp;
    kp.InitNew(nullptr);
    kp.setLayoutType(7);
    // Keys are 140 bytes each, so key 245 starts 34300 bytes after the first. Filling its byte 137
    // with ones shows whether clearing resets the bits next to the key size as well.
    kp.bytes().setU8(KeypadStruct::Keys + 140 * 245 + 137, 0xFF);
    kp.ClearKeys();
    for (int k = 0; k < KeypadStruct::KeyCount; ++k) {
        // ASSERT stops at the first wrong key instead of reporting hundreds.
        ASSERT_EQ(kp.key(k).keySize(), k == 245 ? 3 : 0) << k;
        ASSERT_EQ(kp.key(k).fontSize(), 8);
        ASSERT_EQ(kp.key(k).colour(), 8);
    }
    // Binary 110: size 3 sits above a low bit that is now clear.
    EXPECT_EQ(kp.bytes().u8(34471), 6) << "key size 3, bold bit cleared with the key";
}

// Menus and items have to be cleared through the same call as ordinary keys, and each item's key
// gets font size 8 as those do.
TEST(KeypadRecords, ClearingAHandheldLayoutLeavesNoMenuOrItem) {
    Record<KeypadStruct> kp;
    kp.InitNew(nullptr);
    kp.setLayoutType(KeypadStruct::HandheldLayout);
    kp.menu(3).setLabel(QStringLiteral("Drinks"));
    kp.menu(3).setMenuId(4);
    kp.menuItem(299).setItemId(20001);
    kp.menuItem(299).key().setPrintLabel(QStringLiteral("Beer"));
    // Set by raw offset, to show that clearing also reaches bytes the accessors used here do not
    // cover.
    kp.bytes().setU8(6154, 9);
    kp.ClearKeys();
    for (int m = 0; m < KeypadStruct::MenuCount; ++m) ASSERT_EQ(kp.menu(m).label(), QString());
    for (int i = 0; i < KeypadStruct::MenuItemCount; ++i) {
        ASSERT_EQ(kp.menuItem(i).itemId(), 0);
        ASSERT_EQ(kp.menuItem(i).key().printLabel(), QString());
        ASSERT_EQ(kp.menuItem(i).key().fontSize(), 8);
    }
    EXPECT_EQ(kp.bytes().u8(6154), 0);
}

} // namespace
