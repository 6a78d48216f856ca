// The key data rules on a bare 140-byte key: the decimal word encoding,
// number parsing, rounding, "Active for tables", discount amounts, report
// codes, table prefixes, category pairs and the multi lists.
#include <gtest/gtest.h>
#include <array>

#include "setup/keypad/keydata.h"
#include "tillstore/keypadrecord.h"

using namespace setup::keypad;
using tillstore::KeypadKey;

namespace {

// Backs a key with plain bytes, so the rules run without a store or a form. The braces set all
// bytes to zero, and the multi list test relies on that for the bytes it expects untouched.
struct Key {
    std::array<uint8_t, KeypadKey::Size> bytes{};
    // The view points into this object's bytes, so the Key must outlive it.
    KeypadKey view() { return KeypadKey(platform::ByteView(bytes.data(), bytes.size())); }
};

} // namespace

// The ten-thousands digit tells how many decimals the last four digits carry: 12.5 becomes 2 and
// 1250, so 21250. Further decimals are cut, not rounded: 9.99999 gives 39999. From 1000 up there
// are no decimals and only the last four whole digits stay, so 65535.9 gives 5535.
TEST(KeyData, EncodeFourDigitValueKeepsTheFirstFourSignificantDigits) {
    const std::pair<double, uint16_t> cases[] = {
        {1.2345, 31234}, {12.5, 21250}, {123.45, 11234}, {12345, 2345}, {0.5, 30500}, {9.99999, 39999},
        {2.3, 32300},    {0, 30000},    {10, 21000},     {99.99, 29999}, {100, 11000}, {999.9, 19999},
        {1000, 1000},    {65535.9, 5535},
    };
    for (auto [x, want] : cases) EXPECT_EQ(EncodeFourDigitValue(x), want) << x;
}

// ReadUnsigned takes the number at the start of the text, after blanks, and returns nothing if
// there is none or it does not fit. ReadWhole needs the whole text to be a number and otherwise
// gives 0, so 7x is 0 there.
TEST(KeyData, NumbersAreReadAsTheFieldsTakeThem) {
    EXPECT_EQ(ReadUnsigned(QStringLiteral("12abc")), std::optional<uint16_t>(12));
    EXPECT_EQ(ReadUnsigned(QStringLiteral("  7")), std::optional<uint16_t>(7));
    EXPECT_EQ(ReadUnsigned(QStringLiteral("65535")), std::optional<uint16_t>(65535));
    EXPECT_FALSE(ReadUnsigned(QStringLiteral("abc")));
    EXPECT_FALSE(ReadUnsigned(QString()));
    EXPECT_FALSE(ReadUnsigned(QStringLiteral("-5")));
    EXPECT_FALSE(ReadUnsigned(QStringLiteral("65536"))) << "past the 16-bit field: refused";
    EXPECT_EQ(ReadWhole(QStringLiteral("75")), 75);
    EXPECT_EQ(ReadWhole(QStringLiteral("7x")), 0);
}

TEST(KeyData, PromptEditsSetTheDisplayStringAndTheDataByType) {
    Key k;
    KeypadKey key = k.view();
    key.setKeyType(3);
    key.setKeyData(9);
    SetDisplayAndData(key, QStringLiteral("edtABCPDis"), QStringLiteral("12abc"));
    EXPECT_EQ(key.keyData(), 12);
    EXPECT_EQ(key.displayPrompt(), QStringLiteral("12abc"));
    // For type 3 the data changes only when the text starts with a number, so the 12 from the edit
    // before survives.
    SetDisplayAndData(key, QStringLiteral("edtABCPDis"), QStringLiteral("abc"));
    EXPECT_EQ(key.keyData(), 12) << "text that does not start with a number keeps the data";
    key.setKeyType(6);
    SetDisplayAndData(key, QStringLiteral("edtABCPDis"), QStringLiteral("75"));
    EXPECT_EQ(key.keyData(), 75);
    // Type 6 differs from type 3: text that is not a number sets the data to 0 instead of keeping
    // the 75.
    SetDisplayAndData(key, QStringLiteral("edtABCPDis"), QStringLiteral("No sale"));
    EXPECT_EQ(key.keyData(), 0);
    key.setKeyType(253);
    SetDisplayAndData(key, QStringLiteral("edt00String"), QStringLiteral("00"));
    EXPECT_EQ(key.keyData(), 255);
    // The display string holds 40 characters, and the five beyond them are cut.
    SetDisplayAndData(key, QStringLiteral("edtString"), QString(45, QLatin1Char('x')));
    EXPECT_EQ(key.displayPrompt().size(), 40);
    // The character field stores the character code as data, 65 for A, and also writes the
    // character as the print label.
    SetDisplayAndData(key, QStringLiteral("edtChar"), QStringLiteral("A"));
    EXPECT_EQ(key.keyData(), 65);
    EXPECT_EQ(key.printLabel(), QStringLiteral("A"));
}

TEST(KeyData, RoundingStoresNoneDownOrUpDownWhateverTheClicks) {
    Key k;
    KeypadKey key = k.view();
    // The cases run in order on one key. Rounding down stores 100 plus the amount, up or down
    // stores the amount alone, and none stores 0. The repeated first case must give 105 again and
    // not add up, and an amount that cannot be read counts as 0, which leaves 100.
    const std::tuple<int, const char*, uint16_t> cases[] = {
        {RoundDown, "5", 105}, {RoundDown, "5", 105}, {RoundUpDown, "5", 5}, {RoundNone, "5", 0}, {RoundDown, "x", 100},
    };
    for (auto [mode, amount, want] : cases) {
        ApplyRounding(key, mode, QString::fromLatin1(amount));
        EXPECT_EQ(key.keyData(), want) << mode << " " << amount;
    }
}

// Only bit 0 changes. For 12 * 256 + 2, which is 3074, switching on gives 3075 and switching off
// gives 3074 again, so the high byte 12 and the 2 below it are kept.
TEST(KeyData, ActiveForTablesTogglesTheLowBitsAroundTheNextKey) {
    Key k;
    KeypadKey key = k.view();
    key.setKeyData(65280);
    SetActiveForTables(key, true);
    EXPECT_EQ(key.keyData(), 65281);
    SetActiveForTables(key, false);
    EXPECT_EQ(key.keyData(), 65280);
    key.setKeyData(12 * 256 + 2);
    SetActiveForTables(key, true);
    EXPECT_EQ(key.keyData(), 3075);
    SetActiveForTables(key, false);
    EXPECT_EQ(key.keyData(), 3074);
}

// Amounts are stored in hundredths in a signed 16-bit word, so 2.5 is 250 and the range runs from
// -327.68 to 327.67. The stored word is unsigned, hence the casts to int16_t.
TEST(KeyData, DiscountAmountsOutsideTheSignedWordAreRefusedAndKeepTheOldValue) {
    Key k;
    KeypadKey key = k.view();
    EXPECT_TRUE(SetDiscountAmount(key, QStringLiteral("2.5")));
    EXPECT_EQ(key.conversionRate(), 250);
    EXPECT_TRUE(SetDiscountAmount(key, QStringLiteral("-327.68")));
    EXPECT_EQ(int16_t(key.conversionRate()), -32768);
    EXPECT_TRUE(SetDiscountAmount(key, QStringLiteral("327.67")));
    EXPECT_EQ(int16_t(key.conversionRate()), 32767);
    // 327.68 would be 32768, one past the largest signed word. The call returns false and the
    // 32767 stored before stays.
    EXPECT_FALSE(SetDiscountAmount(key, QStringLiteral("327.68")));
    EXPECT_FALSE(SetDiscountAmount(key, QStringLiteral("-400")));
    EXPECT_EQ(int16_t(key.conversionRate()), 32767);
    EXPECT_TRUE(SetDiscountAmount(key, QStringLiteral("two")));
    EXPECT_EQ(key.conversionRate(), 0) << "text that is not a number stores 0";
}

TEST(KeyData, ReportBitsAndTheIndividualClerkOption) {
    Key k;
    KeypadKey key = k.view();
    SetReportBit(key, 2, true);
    SetReportBit(key, 0, true);
    EXPECT_EQ(key.keyData(), 5);
    // Bits 2 and 0 gave 5. Setting bit 8 drops bit 2 but keeps bit 0, so 0x101 is left; clearing
    // bit 8 afterwards does not bring bit 2 back.
    SetReportBit(key, 8, true);
    EXPECT_EQ(key.keyData(), 0x101) << "bit 2 cleared, bit 8 set";
    SetReportBit(key, 8, false);
    EXPECT_EQ(key.keyData(), 1);
}

// The arguments are the entry, today and previous. Each pair of flags has its own code: entry 16
// gives 65493, 65499, 65505 or 65511. Entry 17 has no code, so the result is empty.
TEST(KeyData, ReportCodesAndTheEntriesTheySelect) {
    EXPECT_EQ(ReportCode(16, false, true), std::optional<uint16_t>(65499)) << "System media, Yesterday, Previous";
    EXPECT_EQ(ReportCode(16, true, true), std::optional<uint16_t>(65493));
    EXPECT_EQ(ReportCode(16, true, false), std::optional<uint16_t>(65505));
    EXPECT_EQ(ReportCode(16, false, false), std::optional<uint16_t>(65511));
    EXPECT_EQ(ReportCode(11, true, true), std::optional<uint16_t>(65498));
    EXPECT_EQ(ReportCode(11, false, false), std::optional<uint16_t>(65516));
    EXPECT_EQ(ReportCode(3, false, false), std::optional<uint16_t>(65517));
    EXPECT_EQ(ReportCode(24, false, false), std::optional<uint16_t>(65489));
    EXPECT_FALSE(ReportCode(17, false, false));
    // This is the way back from the first code above: 65499 yields entry 16 with today off and
    // previous on.
    const ReportChoice c = ReportOfCode(258, 65499);
    EXPECT_EQ(c.entryId, 16);
    EXPECT_FALSE(c.today);
    EXPECT_TRUE(c.previous);
    EXPECT_EQ(ReportOfCode(258, 12).entryId, 11) << "an unknown code shows Clerk hours";
    EXPECT_EQ(ReportOfCode(257, 65518).entryId, 2);
    EXPECT_EQ(ReportOfCode(257, 1).entryId, 1);
    EXPECT_EQ(ReportOfCode(260, 65490).entryId, 23);
}

TEST(KeyData, ClockInTablesCategoriesAndCurrencies) {
    EXPECT_EQ(ClockOnData(0), 65529);
    // Job code 7 is stored as 65024 + 7. Job code 0 does not follow that sum but has its own
    // value, 65529, and both must read back unchanged.
    EXPECT_EQ(ClockOnData(7), 65031);
    EXPECT_EQ(JobCodeOfData(65031), 7);
    EXPECT_EQ(JobCodeOfData(65529), 0);
    Key k;
    KeypadKey key = k.view();
    SetTableDisplay(key, 1, QStringLiteral("Table number"));
    EXPECT_EQ(key.displayPrompt(), QStringLiteral("*Table number"));
    // The option's prefix character takes one of the 40 places, so only 39 characters of the text
    // remain.
    SetTableDisplay(key, 2, QString(40, QLatin1Char('t')));
    EXPECT_EQ(key.displayPrompt(), QStringLiteral("@") + QString(39, QLatin1Char('t')));
    EXPECT_EQ(TableOptionOf(QStringLiteral("#5"), true), 4);
    // The same text gives option 4 or 0 depending on the flag, so a caller must pass the right
    // one.
    EXPECT_EQ(TableOptionOf(QStringLiteral("#5"), false), 0);
    EXPECT_EQ(TableOptionOf(QStringLiteral(" x"), false), 3);
    // The first category goes into the low byte and the second into the high byte: 5 and 9 give
    // 2309. A missing category counts as 0.
    EXPECT_EQ(CategoryPair({5, 9}), 9 * 256 + 5);
    EXPECT_EQ(CategoryPair({5}), 5);
    EXPECT_EQ(CategoryPair({}), 0);
    EXPECT_EQ(CurrencyText(QStringLiteral("Euro {$1.5}")), QStringLiteral("Euro "));
    EXPECT_EQ(CurrencyText(QStringLiteral("Euro")), QStringLiteral("Euro"));
}

TEST(KeyData, MultiListsFillTheDataValueAndNineSlots) {
    Key k;
    KeypadKey key = k.view();
    // The first entry goes into the key data and the others into nine 16-bit slots from byte 48
    // on. The last argument fills the slots left over, and reading the list back needs the same
    // value to leave them out.
    StoreMultiList(key, {10, 20, 30}, 60000);
    EXPECT_EQ(key.keyData(), 10);
    EXPECT_EQ(key.bytes().u16(48), 20);
    EXPECT_EQ(key.bytes().u16(50), 30);
    for (size_t s = 2; s < 9; ++s) EXPECT_EQ(key.bytes().u16(48 + 2 * s), 60000) << s;
    EXPECT_EQ(MultiListOf(key, 60000), (std::vector<uint16_t>{10, 20, 30}));
    // With an empty list the key data takes the filler too, so no entry is read back.
    StoreMultiList(key, {}, 65535);
    EXPECT_EQ(key.keyData(), 65535);
    for (size_t s = 0; s < 9; ++s) EXPECT_EQ(key.bytes().u16(48 + 2 * s), 65535) << s;
    EXPECT_TRUE(MultiListOf(key, 65535).empty());
    // Eleven entries are one too many: the data and nine slots hold ten. The last slot starts at
    // byte 48 + 2 * 8 = 64, and byte 66 must keep its initial zero.
    StoreMultiList(key, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 60000);
    EXPECT_EQ(key.bytes().u16(64), 10) << "the tenth entry is the last stored";
    EXPECT_EQ(key.bytes().u16(66), 0) << "nothing past the nine slots";
}
