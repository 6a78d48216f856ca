#include <gtest/gtest.h>
#include <functional>

#include "tests/updates/keypadfixture.h"
#include "tillstore/prodrecords.h"
#include "tillstore/receipttext.h"
#include "tillstore/tenderrecords.h"

using namespace keypadfixture;
using tillstore::StoreKind;

namespace {

// One editor key and what the till receives for it: the 'K' entry, and the
// 'M' text when the key type has one.
struct Conversion {
    const char* name;
    int type, data, spare;
    const char* text;
    int codeVersion;
    std::function<void(KeypadTest&)> setUp;
    int sentType, sentValue;
    const char* sentText;  // null: no 'M' entry
};

class KeyTypeTable : public KeypadTest, public ::testing::WithParamInterface<Conversion> {};

const Conversion Conversions[] = {
    {"FastProductWithoutPLU", 1, 0, 0, "", 600, {}, 3, 0, "Enter PLU number"},
    {"FastProduct", 1, 12, 0, "Beer", 600, {}, 1, 12, nullptr},
    {"NoSale", 6, 5, 0, "Drawer", 600, {}, 6, 99, "Drawer"},
    {"ClearKeepsItsHighByteInABlendedArea", 7, 0x1234, 0, "", 600, [](KeypadTest& t) { t.area.setFamilyNumber(256); }, 7, 0x1200, nullptr},
    {"Clear", 7, 0x1234, 0, "", 600, {}, 7, 0x1234, nullptr},
    {"DeleteIsACreditItemInABlendedArea", 10, 9, 0, "Void", 600, [](KeypadTest& t) { t.area.setFamilyNumber(300); }, 51, 0, "_Void"},
    {"PriceLevelMapsItsLevel", 18, 202, 0, "Happy", 600, {}, 18, 202, "Happy"},
    {"PriceLevelSpareOneMarksStar", 18, 102, 1, "Members", 600, {}, 18, 102, "*Members"},
    {"PriceLevelSpareTwoMarksBang", 18, 102, 2, "!Staff", 600, {}, 18, 102, "!Staff"},
    {"CancelSaleRecorded", 24, 0, 0, "Cancel", 600, [](KeypadTest& t) { t.keypad.setRecordCancelledSales(1); }, 24, 100, "Cancel"},
    {"CurrencyWithRate", 30, 2, 0, "USD", 600,
     [](KeypadTest& t) {
         Record<tillstore::ExchangeRateStruct> r;
         r.setNumber(2);
         r.setRate(1.25);
         t.put(StoreKind::ExchangeRate, r);
     },
     30, tillstore::EncodeFourDigitValue(1.25), "USD"},
    {"CurrencyRateCutToFourDigitsNotRoundedUp", 30, 2, 0, "USD", 600,
     [](KeypadTest& t) {
         Record<tillstore::ExchangeRateStruct> r;
         r.setNumber(2);
         r.setRate(9.99999);
         t.put(StoreKind::ExchangeRate, r);
     },
     30, 39999, "USD"},
    {"CurrencyBeforeVersion568", 30, 2, 0, "USD", 567,
     [](KeypadTest& t) {
         Record<tillstore::ExchangeRateStruct> r;
         r.setNumber(2);
         r.setRate(1.25);
         t.put(StoreKind::ExchangeRate, r);
     },
     30, 200, "USD"},
    {"CurrencyWithoutRate", 30, 2, 0, "USD", 600, {}, 30, 100, "USD"},
    {"CreditItemSpareMarksUnderscore", 51, 0, 1, "Refund", 600, {}, 51, 0, "_Refund"},
    {"LoyaltySpareMarksStar", 65, 4, 1, "Points balance please", 600, {}, 65, 4, "*Points balance "},
    {"FastClerkTwo", 67, 2, 0, "Clerk", 521, {}, 72, 0, "Clerk"},
    {"FastClerkBefore521", 67, 2, 0, "Clerk", 520, {}, 67, 2, "Clerk"},
    {"CategoryWithMarker", 74, 3, 1, "Wines", 600, [](KeypadTest&) {}, 74, 3, " Wines"},
    {"StockEntry587", 80, 9, 0, "Stock", 587, {}, 80, 2, "Stock"},
    {"StockEntry586", 80, 9, 0, "Stock", 586, {}, 80, 0, "Stock"},
    {"Upsize", 83, 4, 0, "Large", 600,
     [](KeypadTest& t) {
         Record<tillstore::UpsizeStruct> u;
         u.setNumber(4);
         u.setCategory(3);
         u.setOffset(0x0105);
         t.put(StoreKind::Upsize, u);
     },
     83, (3 << 8) + 5, "Large"},
    {"FastCash", 100, 500, 0, "$5", 600, {}, 26, 500, "$5"},
    {"ReceiptFeed", 200, 0, 0, "", 600, {}, 28, 99, ""},
    {"JournalFeed", 201, 0, 0, "", 600, {}, 38, 99, ""},
    {"LocationAssignToArea", 244, 5, 0, "", 600, {}, 13, 5, ""},
    {"LocationAssignAsk", 244, 0, 0, "", 600, {}, 33, 0xFE00, ""},
    {"TrainingMode", 245, 0, 0, "", 600, {}, 80, 1, ""},
    {"ClockIn", 246, 0, 0, "", 600, {}, 22, 65529, ""},
    {"ClockOutOne", 247, 1, 0, "", 600, {}, 22, 65487, ""},
    {"ClockOutTwo", 247, 2, 0, "", 600, {}, 22, 65486, ""},
    {"ClockOutOther", 247, 7, 0, "", 600, {}, 22, 65530, ""},
    {"TableSplit", 248, 0, 0, "", 600, {}, 20, 2, ""},
    {"Report", 249, 3, 0, "", 600, {}, 71, 3, ""},
    {"Type251", 251, 0, 0, "", 600, {}, 17, 1, ""},
    {"Type252", 252, 0, 0, "", 600, {}, 16, 1, ""},
    {"DoubleZero", 253, 0, 0, "00", 600, {}, 26, 0, "00"},
    {"TableTransfer", 254, 0, 0, "", 600, {}, 20, 1, ""},
    {"Type255", 255, 4, 0, "", 600, {}, 14, 4, ""},
    {"Type256", 256, 4, 0, "", 600, {}, 32, 4, ""},
    {"ResetReport", 257, 65499, 0, "", 600, {}, 14, 65499, ""},
    {"ResetReportOther", 257, 12, 0, "", 600, {}, 22, 12, ""},
    {"ConsolidatedReport", 258, 65517, 0, "", 600, {}, 14, 65517, ""},
    {"CustomKey", 259, 8, 77, "Custom", 600, {}, 77, 8, "Custom"},
    {"TimeAndAttendance", 260, 3, 0, "", 600, {}, 14, 3, ""},
    {"KeypadChange", 261, 770, 0, "", 600, {}, 13, 2, "Keypad Change"},
    {"KitchenMonitorMode", 262, 0, 0, "", 600, {}, 14, 47659, "KM backup mode"},
    {"StockCategoriesInFileMode", 263, 4, 0, "", 600, [](KeypadTest& t) { t.area.setFamilyNumber(256); }, 0, 4, nullptr},
};

TEST_P(KeyTypeTable, IsSentAsTheTillKeyType) {
    const Conversion& c = GetParam();
    till.setCodeVersion(uint16_t(c.codeVersion));
    if (c.setUp) c.setUp(*this);
    Record<KeypadKey> k = key(c.type, c.data);
    k.setSpare(uint16_t(c.spare));
    k.setDisplayPrompt(QString::fromLatin1(c.text));
    buildAll(17, k, updates::PriceLevelSet{2, {1, 2, 3, 4}});
    ASSERT_EQ(keyEntries(), (std::vector<KeyEntry>{{17, c.sentType, c.sentValue}}));
    const auto texts = textEntries();
    if (c.sentText) {
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0], std::make_pair(17, text16(c.sentText)));
    } else {
        EXPECT_TRUE(texts.empty());
    }
}
INSTANTIATE_TEST_SUITE_P(Keypad, KeyTypeTable, ::testing::ValuesIn(Conversions),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

// Level 3 is not among the two active levels: the till gets level 1.
TEST_F(KeypadTest, PriceLevelOutsideTheActiveLevelsGoesToTheFirst) {
    buildAll(4, key(18, 203), updates::PriceLevelSet{2, {1, 2, 3, 4}});
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{4, 18, 201}}));
}

TEST_F(KeypadTest, RecallHoldKeysCountRoundEightEach) {
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(build(i, key(15, 0)));
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(build(20 + i, key(15, 3)));
    ASSERT_TRUE(send().SendKeyEntries());
    std::vector<int> values;
    for (const KeyEntry& e : keyEntries()) values.push_back(e.value);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11, 12, 13, 14, 15, 8}));
    for (const auto& [number, text] : textEntries()) EXPECT_EQ(text, text16("Sale Held")) << number;
}

// Three media and the end mark: three virtual Media keys on the first free
// codes, and the key itself as the list of those keys.
TEST_F(KeypadTest, MultiMediaKeyBecomesVirtualMediaKeysAndTheirList) {
    Record<KeypadKey> k = key(264, 1);
    k.bytes().setU16(48, 2);
    k.bytes().setU16(50, 3);
    k.bytes().setU16(52, 65535);
    k.setPrintLabel(QStringLiteral("Pay"));
    buildAll(30, k);
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{240, 4, 1}, {241, 4, 2}, {242, 4, 3}, {30, 84, 240}}));
    const auto texts = textEntries();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[3], std::make_pair(30, QByteArray::fromHex("f100f200ffffffffffffffffffffffff")));
    const auto captions = captionEntries();
    ASSERT_EQ(captions.size(), 4u);
    EXPECT_EQ(captions[0].left(2), QByteArray::fromHex("f000"));
    EXPECT_EQ(captions[0].mid(2, 16), texts[0].second) << "the media name in both";
    EXPECT_EQ(captions[0].mid(18), QByteArray::fromHex("080008")) << "font size and colour of the key, style 0";
    EXPECT_EQ(captions[3].mid(2, 16), text16("Pay"));
    EXPECT_EQ(send().nextVirtualKey, 3);
}

// The physical key asks for the password; the PLU follows on a virtual key
// with an empty caption.
TEST_F(KeypadTest, PasswordKeyPutsItsFunctionOnAVirtualKey) {
    Record<KeypadKey> k = key(3, 55);
    k.setPasswordSet(1);
    k.setPassword(QStringLiteral("1234"));
    k.setDisplayPrompt(QStringLiteral("Whisky"));
    k.setPrintLabel(QStringLiteral("WHISKY"));
    buildAll(9, k);
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{9, 75, 240}, {240, 3, 55}}));
    EXPECT_EQ(textEntries(), (std::vector<std::pair<int, QByteArray>>{{9, text16("1234")}, {240, text16("Whisky")}}));
    const auto captions = captionEntries();
    ASSERT_EQ(captions.size(), 2u);
    EXPECT_EQ(captions[0].mid(2, 16), text16("WHISKY"));
    EXPECT_EQ(captions[1].left(18), QByteArray::fromHex("f000") + text16(""));
}

TEST_F(KeypadTest, PasswordBeforeVersion447IsNotAsked) {
    till.setCodeVersion(446);
    Record<KeypadKey> k = key(3, 55);
    k.setPasswordSet(1);
    buildAll(9, k);
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{9, 3, 55}}));
}

// A credit item with a product: a multi key of the credit item virtual key
// and the product's own virtual key.
TEST_F(KeypadTest, CreditItemWithAProductIsAMultiKey) {
    send().priceKeyCount = 4;
    send().nextVirtualKey = 6;
    buildAll(12, key(51, 808));
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{12, 60, 244}, {246, 1, 808}}));
    EXPECT_EQ(textEntries(),
              (std::vector<std::pair<int, QByteArray>>{{12, QByteArray::fromHex("f600ff00000000000000000000000000")}}));
}

TEST_F(KeypadTest, DiscountWithAPresetAmountIsAFastCashKey) {
    Record<KeypadKey> k = key(36, 10);
    k.setConversionRate(250);
    k.setDisplayPrompt(QStringLiteral("Staff"));
    buildAll(5, k);
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{5, 26, 240}, {240, 36, 10}}));
    EXPECT_EQ(textEntries(), (std::vector<std::pair<int, QByteArray>>{{5, text16("2.50")}, {240, text16("Staff")}}));
}

// Sixteen keys that each take a code on a fifteen-code layout: the warning,
// and the last two share the last code.
TEST_F(KeypadTest, RunningOutOfVirtualKeysReusesTheLastCode) {
    for (int i = 0; i < 16; ++i) {
        Record<KeypadKey> k = key(36, 1);
        k.setConversionRate(100);
        ASSERT_TRUE(build(i, k));
    }
    ASSERT_TRUE(send().SendKeyEntries());
    std::vector<int> codes;
    for (const KeyEntry& e : keyEntries())
        if (e.type == 26) codes.push_back(e.value);
    ASSERT_EQ(codes.size(), 16u);
    EXPECT_EQ(codes[13], 253);
    EXPECT_EQ(codes[14], 254);
    EXPECT_EQ(codes[15], 254);
    EXPECT_TRUE(platform::takeUnsunkActivity().contains(QStringLiteral("Warning: Number of virtual keys exceeded!")));
}

TEST_F(KeypadTest, CoveredKeysOfTheGraphicTouchTillSendNothing) {
    till.setDeviceTypeByte(12);
    Record<KeypadKey> k = key(3, 1);
    k.setKeySize(1);
    buildAll(3, k);
    EXPECT_TRUE(queue.messages.empty());
}

TEST_F(KeypadTest, FirstPassLeavesTheNumbersOfAllocatedVirtualKeys) {
    send().nextVirtualKey = 2;
    EXPECT_TRUE(updates::BuildKeypadKey(send(), true, 241, key(3, 1), {}));
    EXPECT_TRUE(updates::BuildKeypadKey(send(), true, 242, key(3, 2), {}));
    ASSERT_TRUE(send().SendKeyEntries());
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{242, 3, 2}}));
}

// Modifier keys count from their category's default modifier.
TEST_F(KeypadTest, ModifierKeysCountFromTheCategoryDefault) {
    Record<tillstore::CategoryStruct> c(tillstore::CategoryStruct::Size + 3 * 17);
    c.setNumber(2);
    c.setModifierCount(3);
    c.setDefaultModifier(1);
    c.setModifier(0, QStringLiteral("Small"));
    c.setModifier(1, QStringLiteral("Regular"));
    c.setModifier(2, QStringLiteral("Large"));
    store(StoreKind::Category).WriteRecord(2, c.data(), 0, uint32_t(c.size()));
    Record<tillstore::ProdStruct> p;
    p.setNumber(40);
    p.setCategoryID(2);
    put(StoreKind::PLU, p);
    Record<KeypadKey> base = key(63, 40);
    base.setDisplayPrompt(QStringLiteral("Coffee"));
    ASSERT_TRUE(build(1, base));
    ASSERT_TRUE(build(2, key(62, 2 * 256 + 2)));
    Record<KeypadKey> low = key(62, 2 * 256 + 2);
    low.setSpare(1);
    ASSERT_TRUE(build(3, low));
    ASSERT_TRUE(build(4, key(62, 9 * 256 + 1)));
    ASSERT_TRUE(send().SendKeyEntries());
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{1, 1, 41}, {2, 62, 2 * 256 + 2 - 1 + 128}, {3, 62, (2 * 256 + 1 + 128) & 0xFF},
                                                   {4, 62, 9 * 256 + 1 + 128}}));
    EXPECT_EQ(textEntries(), (std::vector<std::pair<int, QByteArray>>{{1, text16("Coffee")},
                                                                       {2, text16("Large")},
                                                                       {3, text16("Large")},
                                                                       {4, text16("Unknown")}}));
}

// A multi PLU key with its spare set lists its stored products by name.
TEST_F(KeypadTest, MultiPLUListsItsProductsByName) {
    for (auto [number, name] : {std::pair{11, "Pear"}, {12, "apple"}, {13, "Mango"}}) {
        Record<tillstore::ProdStruct> p;
        p.setNumber(uint16_t(number));
        p.bytes().setText(6, 20, QString::fromLatin1(name));
        put(StoreKind::PLU, p);
    }
    Record<KeypadKey> k = key(82, 11);
    k.bytes().setU16(48, 12);
    k.bytes().setU16(50, 99);  // not stored
    k.bytes().setU16(52, 13);
    k.setSpare(1);
    buildAll(6, k);
    EXPECT_EQ(keyEntries(), (std::vector<KeyEntry>{{6, 82, 12}}));
    EXPECT_EQ(textEntries(),
              (std::vector<std::pair<int, QByteArray>>{{6, QByteArray::fromHex("0d000b00000000000000000000000000")}}));
}

// On a 256-byte line 63 'K' and 15 'M' entries fit; the texts fill first
// and take the keys with them.
TEST_F(KeypadTest, FullTextMessageSendsTheKeysWithIt) {
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(build(i, key(3, i)));
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(queue.messages[0].payload.size(), 1 + 4 * 15);
    EXPECT_EQ(queue.messages[1].payload.size(), 1 + 17 * 15);
    EXPECT_EQ(tag1s(), (QList<int>{1, 2}));
    EXPECT_EQ(queue.messages[0].kind, tillstore::ukKeypad);
}

TEST_F(KeypadTest, KeysWithoutTextsFillTheKeyMessage) {
    for (int i = 0; i < 64; ++i) ASSERT_TRUE(build(i, key(1, i + 1)));
    ASSERT_EQ(queue.messages.size(), 1u);
    EXPECT_EQ(queue.messages[0].payload.size(), 1 + 4 * 63);
}

// The touch keypad's captions go out eleven at a time, after the key
// entries they belong with; the style byte carries bold and the key size.
TEST_F(KeypadTest, CaptionsOfTheTouchKeypadGoElevenAtATime) {
    keypad.setLayoutType(7);
    for (int i = 0; i < 11; ++i) {
        Record<KeypadKey> k = key(1, i + 1);
        k.setPrintLabel(QStringLiteral("Key %1").arg(i));
        k.setFontSize(0x10C);
        k.setColour(3);
        k.bytes().setU8(137, uint8_t(1 | (i % 5) << 1));
        ASSERT_TRUE(build(i, k));
    }
    ASSERT_EQ(messagesOf('}').size(), 1u);
    EXPECT_EQ(queue.messages.back().payload[0], '}');
    const auto captions = captionEntries();
    ASSERT_EQ(captions.size(), 11u);
    EXPECT_EQ(captions[2], QByteArray::fromHex("0200") + text16("Key 2") + QByteArray::fromHex("0c8103"));
    EXPECT_EQ(captions[3].mid(19, 1), QByteArray::fromHex("41"));
    EXPECT_EQ(captions[4].mid(19, 1), QByteArray::fromHex("c1"));
    EXPECT_EQ(captions[0].mid(19, 1), QByteArray::fromHex("01"));
}

TEST_F(KeypadTest, CaptionsOfOtherKeypadsAreDropped) {
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(build(i, key(1, i + 1)));
    EXPECT_TRUE(messagesOf('}').isEmpty());
    EXPECT_EQ(send().captionCount, 1);
}

TEST_F(KeypadTest, SecurityByteOfEachKeyGoesToTheMap) {
    Record<KeypadKey> k = key(3, 1);
    k.setSecurity(4);
    ASSERT_TRUE(build(200, k));
    EXPECT_EQ(uint8_t(send().security[1 + 200]), 4);
}

TEST_F(KeypadTest, RefusedMessageFailsTheKey) {
    senderfixture::RefuseFrom refuse(1);
    for (int i = 0; i < 14; ++i) ASSERT_TRUE(build(i, key(3, i)));
    EXPECT_FALSE(build(14, key(3, 14)));
}

TEST(KeypadLayouts, Layout21KeyOrderAndVirtualCodes) {
    const updates::KeypadLayoutKeys k = updates::KeypadLayoutKeysOf(21);
    ASSERT_EQ(k.positions, 154);
    ASSERT_EQ(k.virtualCount, 101);
    const std::vector<std::pair<int, int>> order = {{0, 80},  {6, 86},   {7, 88},   {41, 126}, {42, 35},  {48, 59},
                                                    {49, 0},  {55, 24},  {56, 1},   {63, 2},   {70, 3},   {76, 27},
                                                    {77, 208}, {118, 254}, {119, 163}, {153, 155}};
    for (auto [m, key] : order) EXPECT_EQ(k.keyAt(m), key) << m;
    EXPECT_EQ(k.virtualCodes[0], 28);
    EXPECT_EQ(k.virtualCodes[7], 36);
    EXPECT_EQ(k.virtualCodes[100], 247);
}

TEST(KeypadLayouts, PositionsAndCodesOfEachLayout) {
    struct Row {
        int layout, positions, first, last;
    };
    for (const Row& r : {Row{3, 254, 184, 162}, Row{5, 254, 149, 139}, Row{6, 254, 149, 139}, Row{7, 255, 215, 187},
                         Row{12, 255, 215, 187}, Row{10, 11, 240, 254}, Row{1, 240, 240, 254}}) {
        const updates::KeypadLayoutKeys k = updates::KeypadLayoutKeysOf(r.layout);
        EXPECT_EQ(k.positions, r.positions) << r.layout;
        EXPECT_EQ(k.virtualCount, 15) << r.layout;
        EXPECT_EQ(k.virtualCodes[0], r.first) << r.layout;
        EXPECT_EQ(k.virtualCodes[14], r.last) << r.layout;
        EXPECT_EQ(k.keyAt(17), 17);
    }
}
