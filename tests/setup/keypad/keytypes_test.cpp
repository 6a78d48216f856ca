// The key-type catalogue: what choosing each type writes into a key, the
// key-type list of each layout, and the key group bits.
#include <gtest/gtest.h>
#include <cstring>

#include "setup/keypad/keytypes.h"
#include "tillstore/recordview.h"

using namespace setup::keypad;
using tillstore::KeypadKey;

namespace {

// A marker recognised by its address, not its text, so rows must name this constant; a literal
// with the same characters need not compare equal.
const char* const Kept = "\x01kept";

// What a used key must hold after a type is chosen with the values of context(). Colour and font
// are int so that -1 can mean "left as it was" beside real values up to 254. The data column often
// comes from the context: type 4 gets medium 1, type 30 exchange rate 2 and type 83 upsize 4.
struct Defaults {
    uint16_t code;
    const char* description;
    const char* display;   // Kept: the key's old display string stays
    uint16_t data;
    int colour, font;      // on a touch keypad; -1: left as it was
};

// As the catalogue lists them, with the first items of the fixture's lists.
const Defaults Table[] = {
    {0, "", Kept, 0, 8, 8},
    {1, "Fast product", Kept, 0, 119, 8},
    {2, "Char", Kept, 0, 254, 12},
    {3, "PLU", "Enter PLU", 0, 119, 8},
    {4, "Cash", Kept, 1, 2, 12},
    {5, "Quantity", Kept, 0, 6, 12},
    {6, "No sale", "No sale", 99, 71, 8},
    {7, "Clear", Kept, 65280, 71, 8},
    {8, "Inc quantity", Kept, 0, 155, 8},
    {9, "Subtotal", "Subtotal", 0, 155, 8},
    {10, "Delete", Kept, 65280, 71, 8},
    {11, "Priority1", "Priority", 2, 155, 8},
    {12, "Priority2", "Priority", 2, 155, 8},
    {13, "Priority3", "Priority", 2, 155, 8},
    {14, "Stored1", "Special", 2, 155, 8},
    {15, "Recall/Hold", Kept, 0, 155, 8},
    {16, "Next item", "", 0, 155, 8},
    {17, "Previous item", "", 0, 155, 8},
    {18, "Normal", "Price change", 101, 155, 8},
    {19, "Ok", Kept, 0, 166, 8},
    {20, "Table", "Table number", 0, 2, 12},
    {22, "Stored2", "Special", 2, 155, 8},
    {23, "Stored3", "Special", 2, 155, 8},
    {24, "Cancel sale", "Sale cleared", 0, 71, 8},
    {25, "Cash", Kept, 1, 166, 8},
    {26, "String", "", 255, 155, 8},
    {27, "Receipt mode", "Print mode", 0, 155, 8},
    {28, "Print receipt", "Printing...", 0, 155, 8},
    {29, "Barcode entry", "Enter barcode", 0, 6, 12},
    {30, "Currency", "Euro", 2, 155, 8},
    {31, "Priority4", "Priority", 2, 155, 8},
    {32, "Priority5", "Priority", 2, 155, 8},
    {33, "Priority6", "Priority", 2, 155, 8},
    {34, "Show", "Show", 0, 155, 8},
    {35, "Down", "Rounding", 110, 155, 8},
    {36, "Discount %", "Discount %", 0, 155, 8},
    {37, "Discount amount", "Discount amount", 0, 155, 8},
    {38, "Print journal", "Printing...", 0, 155, 8},
    {40, "Account charge", "Account number", 0, 166, 8},
    {41, "Account balance", "Account number", 0, 155, 8},
    {42, "Account payment", "Account number", 0, 166, 8},
    {50, "Credit sale", "Credit sale", 0, 166, 8},
    {51, "Credit item", "Credit item", 0, 166, 8},
    {62, "Large (Beer)", Kept, 769, 119, 8},
    {63, "Pint ", Kept, 5, 119, 8},
    {65, "Loyalty", "Loyalty number", 0, 6, 12},
    {66, "Log on(Clerk)", "Log on", 0, 155, 8},
    {67, "Fast clerk", "Cash1", 0, 155, 8},
    {68, "Log off(Clerk)", "Log off", 0, 155, 8},
    {74, "Category", "Category", 0, 119, 8},
    {79, "Setup", Kept, 0, 6, 8},
    {80, "Stock entry", "Stock entry", 0, 155, 8},
    {83, "Upsize", Kept, 4, 155, 8},
    {100, "Fast cash", "20", 255, 166, 8},
    {200, "Receipt feed", "Receipt feed", 0, 155, 8},
    {201, "Journal feed", "Journal feed", 0, 155, 8},
    {244, "Location assign", "Enter location #", 0, 6, 12},
    {245, "Training mode", "Training mode", 0, 155, 8},
    {246, "Clock in(Clerk)", "Clock in", 0, 155, 8},
    {247, "Clock out(Clerk)", "Clock out", 0, 155, 8},
    {248, "Table (Split)", "Split to table", 0, 6, 12},
    {249, "Report", "Report", 0, 155, 8},
    {251, "Page up", "", 0, -1, -1},
    {252, "Page down", "", 0, -1, -1},
    {253, "00 String", "00", 255, 254, 12},
    {254, "Table (Transfer)", "table transfer", 0, 6, 12},
    {257, "Report (Reset)", "Report (Reset)", 7, 155, 8},
    {258, "Report (Consolidated)", "Report (Consolidated)", 7, 155, 8},
    {259, "Custom key", "Custom key", 0, 254, 12},
    {260, "Report (Time & Attendance)", "Report (time & Attendance)", 7, 155, 8},
    {261, "Keypad change", Kept, 0, 155, 8},
    {262, "Kitchen monitor mode", Kept, 0, 155, 8},
};

// Stands for the first items of the lists a key type may draw on. Most numbers differ from one
// another, so a type that takes its default from the wrong list shows up in the data column.
KeyTypeContext context(uint8_t layout) {
    KeyTypeContext c;
    c.layoutType = layout;
    c.firstNormalMedium = {QStringLiteral("Cash"), 1};
    // Two numbers packed into one word: 3 in the high byte and 1 in the low byte make 769, the
    // data expected for type 62.
    c.firstModifier = {QStringLiteral("Large (Beer)"), 3 * 256 + 1};
    // The label keeps only the text before the brace, so type 63 expects "Pint " with its trailing
    // space, while the 5 goes into the key data.
    c.firstBasePLU = {QStringLiteral("Pint {5}"), 5};
    c.firstExchangeRate = {QStringLiteral("Euro"), 2};
    c.firstUpsize = {QStringLiteral("Big"), 4};
    c.firstLocation = {QStringLiteral("Enter location #"), 0};
    c.firstKeypad = {QStringLiteral(" <None>"), 0};
    c.priceLevel1Name = QStringLiteral("Normal");
    c.firstReport = 7;
    return c;
}

// Hands each text back unchanged, so the labels can be compared with the table as they stand.
QString same(const QString& s) { return s; }

// A key that held something in every field.
struct UsedKey {
    // Colour 40, font size 14 and data 4321 occur in no row of the table, so a field that was
    // written can be told from one that was left alone.
    tillstore::Record<KeypadKey> key;
    UsedKey() {
        // Clearing comes first so that fields not set below, such as bold and spare, start from a
        // known state; the test for other layouts relies on bold being off.
        tillstore::ClearKeypadKey(key);
        key.setKeyType(3);
        key.setPrintLabel(QStringLiteral("Old"));
        key.setDisplayPrompt(QStringLiteral("Enter PLU"));
        key.setKeyData(4321);
        key.setColour(40);
        key.setFontSize(14);
        // 0x80 is the entry flag and 0x04, bit 2, is group 3. Choosing a type must clear the first
        // and keep the second, which leaves 0x04.
        key.setSecurity(0x84);   // entry disabled, group 3
    }
};

} // namespace

TEST(KeyTypeCatalogue, ChoosingEachTypeWritesItsDefaultsOnATouchKeypad) {
    for (const Defaults& d : Table) {
        SCOPED_TRACE(testing::Message() << "type " << d.code);
        const KeyTypeEntry* e = FindKeyType(d.code);
        // The entry is dereferenced below, so a type missing from the catalogue has to end the
        // test here.
        ASSERT_NE(e, nullptr);
        UsedKey k;
        ChooseKeyTypeDefaults(k.key, *e, context(7), same);
        EXPECT_EQ(k.key.keyType(), d.code);
        EXPECT_EQ(k.key.printLabel(), QString::fromLatin1(d.description));
        // Compares pointers on purpose: only rows that name the marker itself expect the old
        // prompt to survive.
        if (d.display == Kept) EXPECT_EQ(k.key.displayPrompt(), QStringLiteral("Enter PLU"));
        else EXPECT_EQ(k.key.displayPrompt(), QString::fromLatin1(d.display));
        EXPECT_EQ(k.key.keyData(), d.data);
        // The page keys 251 and 252 are the rows with -1: they keep 40 and 14, and bold stays off
        // as well, because it is written together with the colour.
        EXPECT_EQ(k.key.colour(), d.colour < 0 ? 40 : d.colour);
        EXPECT_EQ(k.key.fontSize(), d.font < 0 ? 14 : d.font);
        EXPECT_EQ(k.key.bold(), d.colour >= 0);
        EXPECT_EQ(k.key.security(), 0x04) << "keypad entry enabled, the group kept";
    }
}

TEST(KeyTypeCatalogue, ListKeysStartWithEveryEntryEmpty) {
    // The value that marks an empty entry differs by type: 255, 60000 or 65535. None of them is 0,
    // so zeroing the key would not empty such a list.
    struct { uint16_t code; uint16_t slot; int count; } cases[] = {{60, 255, 8}, {82, 60000, 9}, {264, 65535, 9}};
    for (auto& c : cases) {
        UsedKey k;
        ChooseKeyTypeDefaults(k.key, *FindKeyType(c.code), context(1), same);
        // Entries are 16-bit words from byte 48 on: entry 0 is at 48 and entry 8, the last of
        // nine, at 64.
        for (int i = 0; i < c.count; ++i) EXPECT_EQ(k.key.bytes().u16(48 + 2 * size_t(i)), c.slot) << c.code << " " << i;
    }
    UsedKey k;
    ChooseKeyTypeDefaults(k.key, *FindKeyType(11), context(1), same);
    EXPECT_EQ(k.key.spare(), 1) << "a priority key starts user defined";
}

TEST(KeyTypeCatalogue, OffATouchKeypadTheLookOfTheKeyStays) {
    // On a touch keypad type 2 would write colour 254, font size 12 and bold; on these four
    // layouts the old look has to survive.
    for (uint8_t layout : {1, 3, 10, 21}) {
        UsedKey k;
        ChooseKeyTypeDefaults(k.key, *FindKeyType(2), context(layout), same);
        EXPECT_EQ(k.key.colour(), 40);
        EXPECT_EQ(k.key.fontSize(), 14);
        EXPECT_FALSE(k.key.bold());
    }
    // Layout 12 counts as a touch keypad just as 7 does.
    UsedKey touch;
    ChooseKeyTypeDefaults(touch.key, *FindKeyType(2), context(12), same);
    EXPECT_EQ(touch.key.colour(), 254);
    EXPECT_EQ(touch.key.fontSize(), 12);
}

TEST(KeyTypeCatalogue, EmptyListsGiveNoneAndZero) {
    KeyTypeContext c = context(1);
    // An empty list still supplies a first item, the text " <None>" with number 0, and it is
    // copied like any other. The leading space is part of the text and ends up in the label.
    c.firstNormalMedium = {QStringLiteral(" <None>"), 0};
    UsedKey k;
    ChooseKeyTypeDefaults(k.key, *FindKeyType(4), c, same);
    EXPECT_EQ(k.key.printLabel(), QStringLiteral(" <None>"));
    EXPECT_EQ(k.key.keyData(), 0);
}

TEST(KeyTypeList, LoyaltyKeypadsOfferSixPriorityKeysAndNoneMenuKeypadsNoCategoryOrMultiPLU) {
    std::vector<uint16_t> loyalty;
    for (const ChoiceItem& i : KeyTypeListItems(10)) loyalty.push_back(uint16_t(i.id));
    // The comparison fixes the order too. Priority keys 4 to 6 have the codes 31 to 33, so they do
    // not follow 13 directly, and the entry for no type, 0, comes last.
    EXPECT_EQ(loyalty, (std::vector<uint16_t>{11, 12, 13, 31, 32, 33, 0}));
    EXPECT_EQ(KeyTypeListItems(10).back().text, QStringLiteral(" <None>"));

    auto has = [](uint8_t layout, int code) {
        for (const ChoiceItem& i : KeyTypeListItems(layout))
            if (i.id == code) return true;
        return false;
    };
    // Type 82 is one of the list keys tested above, with nine entries. It and Category are offered
    // on layout 1 but withheld on layout 9.
    EXPECT_TRUE(has(1, 74));
    EXPECT_TRUE(has(1, 82));
    EXPECT_FALSE(has(9, 74));
    EXPECT_FALSE(has(9, 82));
    EXPECT_FALSE(has(1, 251)) << "page keys are set through the page option";
    EXPECT_FALSE(has(1, 252));
    // The difference of two is the two page keys, so nothing else in the catalogue is withheld on
    // layout 1.
    EXPECT_EQ(KeyTypeListItems(1).size(), KeyTypeCatalogue().size() - 2);
}

TEST(KeyGroups, TheHighestGroupBitIsShownAndAChoiceKeepsTheEntryFlag) {
    // The item is the number of the highest set bit among bits 0 to 6, plus one, and 0 if none is
    // set: 0x41 has bits 6 and 0 and gives 7. Bit 7 is the entry flag and is ignored, so 0x80
    // gives 0.
    EXPECT_EQ(KeyGroupItem(0x00), 0);
    EXPECT_EQ(KeyGroupItem(0x84), 3);
    EXPECT_EQ(KeyGroupItem(0x80), 0);
    EXPECT_EQ(KeyGroupItem(0x41), 7);
    // Bits 0 to 6 are replaced and bit 7 is kept: 0x84 loses 0x04, gains 0x10 for group 5 and
    // becomes 0x90.
    EXPECT_EQ(WithKeyGroup(0x84, 5), 0x90);
    EXPECT_EQ(WithKeyGroup(0x84, 0), 0x80) << "No Group clears bits 0 to 6 only";
    EXPECT_EQ(WithKeyGroup(0x04, 1), 0x01);
}
