// The update frame, the text converters, the price-level mapping and the
// prompt series.
#include <gtest/gtest.h>

#include "tests/updates/senderfixture.h"
#include "tillstore/receipttext.h"
#include "updates/textconvert.h"

using namespace updates;
using senderfixture::hex;
using senderfixture::SenderTest;

namespace {

TEST_F(SenderTest, EntriesPerMessageFollowTheLineOfTheSlot) {
    struct Case { int kind, maxLength; uint16_t header, entry; bool withLine; uint16_t expected; };
    const Case cases[] = {
        {0, 0, 1, 17, false, 15},   // no port object: 256 bytes
        {1, 256, 1, 17, true, 15},  // direct line
        {2, 100, 1, 17, true, 5},   // modem line
        {2, 100, 2, 6, true, 16},
        {0, 0, 2, 6, false, 42},
        {2, 100, 2, 28, true, 3},
        {2, 2, 2, 28, true, 9},     // header as long as the maximum: 256 - header
        {1, 4000, 2, 28, true, 9},  // a stored maximum above 256 counts as 256
        {2, 100, 2, 0, true, 98},   // entry size 0: the free bytes
    };
    for (const Case& c : cases) {
        lines_.clear();
        if (c.withLine) serialLine(c.kind, c.maxLength);
        EXPECT_EQ(MaxRecordsPerMessage(c.header, c.entry, &endpoint), c.expected)
            << c.kind << " " << c.maxLength << " " << c.header << "/" << c.entry;
    }
    lines_.ethernet(0);  // the TCP slot ignores any port record
    EXPECT_EQ(MaxRecordsPerMessage(1, 17, &endpoint), 15);
}

TEST_F(SenderTest, FixedEngineMessages) {
    EXPECT_TRUE(SendResetCode(nullptr, 1, 0, 7, 1, &endpoint));
    EXPECT_TRUE(SendTillSetting25(nullptr, 7, 1, &endpoint));
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(queue.messages[0].payload, hex("21 00 00 A5 A5"));
    EXPECT_EQ(queue.messages[0].tag1, 10000);
    EXPECT_EQ(queue.messages[0].priority, 1);
    EXPECT_EQ(queue.messages[1].payload, hex("70 19 01 00"));
    EXPECT_EQ(queue.messages[1].kind, 18);
    EXPECT_EQ(queue.messages[1].priority, 0);
    SendTillPrinterLine(nullptr, 7, endpoint, 1, QStringLiteral("Keypad change: a name longer than the line"));
    ASSERT_EQ(queue.localTexts.size(), 1u);
    EXPECT_EQ(queue.localTexts[0].text, QStringLiteral("Keypad change: a name longer tha"));
    EXPECT_EQ(queue.localTexts[0].subCode, 1);
}

TEST(TextConversion, TokensEncodedValuesPrinterTextAndEscapedNuls) {
    struct Case { QByteArray in; uint16_t max; QByteArray out; };
    const Case cases[] = {
        {"Served by <Clerk_Name> today", 255, "Served by ~C today"},
        {"<Print Job999><Print Job99><Print Job9999>", 255, "~N3~N2~N"},
        {"~$1.5 off", 255, hex("7E 24 0C 7B") + " off"},
        {"~$", 255, hex("7E 24 30 75")},
        {"<Clerk_Name>", 5, "<Cler"},  // cut before any token is replaced
    };
    for (const Case& c : cases) {
        QByteArray t = c.in;
        EXPECT_EQ(tillstore::TranslateReceiptTokens(t, c.max), c.out) << c.in.constData();
    }
    // A value whose high byte is 0 stays inside the text with its length.
    QByteArray zero("~$1280x");
    EXPECT_EQ(tillstore::TranslateReceiptTokens(zero, 255), hex("7E 24 00 05") + "x");
    EXPECT_EQ(ConvertPrinterText(QByteArray("A\r\nB\\00C"), 100), hex("41 0D 0A 42 00 43"));
    EXPECT_EQ(ConvertPrinterText(QByteArray("AB\rC"), 3), hex("41 42 0D 0A"));
    EXPECT_EQ(ConvertEscapedNuls(QByteArray("\\1B\\00E")), QByteArray("\\1B\0E", 5));
}

TEST(TextConversion, IdleTextLaysOutTwoLinesPerBlock) {
    struct Case { QByteArray in; QByteArray out; };
    const Case cases[] = {
        {"~4\r~5", QByteArray("~4").leftJustified(9, ' ') + QByteArray("~5").leftJustified(23, ' ')},
        {"Hello", QByteArray("Hello").leftJustified(32, ' ')},
        {"Line one\rLine two\rThree", QByteArray("Line one").leftJustified(16, ' ') +
                                          QByteArray("Line two").leftJustified(16, ' ') +
                                          QByteArray("Three").leftJustified(32, ' ')},
        {"A\n\rB", QByteArray("A").leftJustified(16, ' ') + QByteArray("B").leftJustified(16, ' ')},
        {QByteArray(108, 'x'), QByteArray(96, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatIdleText(c.in), c.out) << c.in.constData();
}

TEST(PriceLevels, ActiveSetAndTillPlaces) {
    const PriceLevelSet four = GetActivePriceLevels(0);
    EXPECT_EQ(four.count, 4);
    EXPECT_EQ(four.levels, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    const PriceLevelSet set = GetActivePriceLevels(uint16_t((1 << 2) | (1 << 3) | (1 << 5) | (1 << 7) | (1 << 9)));
    EXPECT_EQ(set.count, 4);
    EXPECT_EQ(set.levels, (std::array<uint8_t, 4>{2, 3, 5, 7}));
    EXPECT_EQ(MapPriceLevelToTill(3, set), 2);
    EXPECT_EQ(MapPriceLevelToTill(9, set), 1);
    EXPECT_EQ(MapPriceLevelToTill(49, set), 49);
    EXPECT_EQ(MapPriceLevelToTill(25, set), 25);
    const PriceLevelSet two = GetActivePriceLevels(uint16_t((1 << 1) | (1 << 2)));
    EXPECT_EQ(two.count, 2);
    EXPECT_EQ(two.levels, (std::array<uint8_t, 4>{1, 2, 0, 0}));
}

class PromptTest : public SenderTest {
protected:
    // Records 0 to n - 1: "$1", ".", "x", then "P<n>".
    void promptFile(int n) {
        QByteArray f;
        for (int i = 0; i < n; ++i) {
            QByteArray r = i == 0 ? "$1" : i == 1 ? "." : i == 2 ? "x" : "P" + QByteArray::number(i);
            f += r.leftJustified(16, '\0');
        }
        home.write("Corvix.int", f);
    }
    tillstore::Record<tillstore::AreaStruct> area;
};

TEST_F(PromptTest, ThreeRecordsGiveTheCharacterEntryAlone) {
    promptFile(3);
    ASSERT_TRUE(SendPromptUpdate(nullptr, 7, &endpoint, 0, 1, area));
    ASSERT_EQ(queue.messages.size(), 2u);
    EXPECT_EQ(queue.messages[0].payload, hex("77 00 24 2E 78 31") + QByteArray(12, ' '));
    EXPECT_EQ(queue.messages[1].payload, QByteArray("J"));
    EXPECT_EQ(tag1s(), (QList<int>{1, 0}));
    EXPECT_EQ(queue.messages[1].kind, 0);
}

TEST_F(PromptTest, ModemLineOfOneHundredCarriesFiveEntriesPerMessage) {
    serialLine(2, 100);
    promptFile(94);  // entry 0 and prompts 3 to 93 less 85 and 90: 90 entries
    ASSERT_TRUE(SendPromptUpdate(nullptr, 7, &endpoint, 0, 1, area));
    const QList<QByteArray> p = payloads();
    ASSERT_EQ(p.size(), 19);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(p[i].size(), 86) << i;
    EXPECT_EQ(p[18], QByteArray("J"));
    // Prompt 84 is entry 82 and prompt 86 entry 84: 85 is never sent.
    QByteArray all;
    for (int i = 0; i < 18; ++i) all += p[i].mid(1);
    EXPECT_EQ(all.mid(17 * 82, 3), QByteArray("\x52P8", 3));
    EXPECT_EQ(all.mid(17 * 83, 3), QByteArray("\x54P8", 3));
}

TEST_F(PromptTest, ReplacedAndShiftedTexts) {
    promptFile(72);
    area.setAgeVerificationMode(1);
    ASSERT_TRUE(SendPromptUpdate(nullptr, 7, &endpoint, 0, 10, area));
    QByteArray all;
    for (const QByteArray& m : payloads())
        if (m.size() > 1) all += m.mid(1);
    auto entry = [&](int prompt) {
        for (qsizetype at = 0; at + 17 <= all.size(); at += 17)
            if (uint8_t(all[at]) == prompt - 2) return all.mid(at + 1, 16);
        return QByteArray();
    };
    EXPECT_EQ(entry(3), QByteArray("Processing...   "));
    EXPECT_EQ(entry(63), QByteArray("Swipe again     "));
    EXPECT_EQ(entry(52), QByteArray("LicenseValidated"));
    EXPECT_EQ(entry(36), QByteArray("Drinks Adjusted "));
    EXPECT_EQ(entry(71), QByteArray(" P71            "));
    EXPECT_EQ(entry(8), QByteArray("P8              "));  // not a suite-catering location
}

TEST_F(PromptTest, MissingPromptFileSendsNothing) {
    EXPECT_FALSE(SendPromptUpdate(nullptr, 7, &endpoint, 0, 1, area));
    EXPECT_TRUE(queue.messages.empty());
}

TEST_F(PromptTest, SeriesWhoseEndCannotBeQueuedFails) {
    promptFile(3);
    senderfixture::RefuseFrom refuse(2);
    EXPECT_FALSE(SendPromptUpdate(nullptr, 7, &endpoint, 0, 1, area));
    EXPECT_EQ(refuse.payloads.size(), 1);
}

} // namespace
