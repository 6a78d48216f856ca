/*
 * Journals hand-made sale blocks and compares the text lines, the collected account charges and
 * the activity lines with what is expected. Journalled::make plays the part of the store: it
 * passes the blocks one at a time to JournalMake with the block that follows, and keeps one carry
 * across the calls for what a later record or step must finish. The lines reach a sink that
 * gathers them in text and can be told to refuse a write. Settings changed by a test are global,
 * so each of these tests puts them back to 0.
 */
#include <gtest/gtest.h>

#include "sales/accountcharge.h"
#include "sales/salejournal.h"
#include "tests/sales/salefixture.h"
#include "tillstore/systemsettings.h"

using namespace salestest;
using sales::SaleJournal;
using sales::SaleRecord;

namespace {

// One sale of till 7 in area 3 journalled block by block, as the store does.
struct Journalled : Intake {
    QByteArray text;
    // Writes are counted from 0, so -1 matches none of them and the sink accepts everything.
    int failAt = -1;  // the sink refuses this write (0 = first)
    int writes = 0;
    sales::SaleJournalCarry carry;
    // The lambda holds this object's address and writes to its members, so a Journalled must stay
    // where it was built and not be copied or moved.
    SaleJournal sj{[this](const QByteArray& line) {
        if (writes++ == failAt) return false;
        text += line;
        return true;
    }};
    // Kept as a member because JournalMake works on views of these bytes and may change records in
    // place, which the foreign currency test reads back.
    std::vector<QByteArray> blocks;  // as the journal left them
    bool make(std::vector<QByteArray> given, uint16_t sale = 117) {
        blocks = std::move(given);
        // The amount packs two numbers, the till in the low 16 bits and the area in the high ones:
        // 7 | (3 << 16) is 196615. The area 3 in the expected lines comes from here, as the blocks
        // themselves carry area 0.
        QByteArray header = rec(sales::salerecord::SaleHeader, sale, 7 | (3 << 16));
        QByteArray none(8, '\0'), points(8, '\0');
        const auto range = sales::JournalDayRange::WholeDayOf({7, 3, 2024});
        for (size_t k = 0; k < blocks.size(); ++k) {
            // The index is held at the last block so that the view is valid in the last round too.
            // There it isn't used: a null pointer is passed to say that no block follows.
            const sales::SaleBlock next(platform::ByteView(blocks[std::min(k + 1, blocks.size() - 1)]));
            // The sale header goes with the first block; later blocks get an empty record in its
            // place.
            if (!sj.JournalMake(SaleRecord(platform::ByteView(k == 0 ? header : none)),
                                     SaleRecord(platform::ByteView(none)), SaleRecord(platform::ByteView(points)),
                                     sales::SaleBlock(platform::ByteView(blocks[k])),
                                     k + 1 < blocks.size() ? &next : nullptr, range, carry))
                return false;
        }
        return true;
    }
    QStringList lines() const { return QString::fromLatin1(text).split('\n', Qt::SkipEmptyParts); }
};

TEST(SaleJournal, ItemsTendersAndTheHeaderLineReadAsTheJournalKeepsThem) {
    Journalled j;
    // An item's value holds its quantity: the ten-thousands digit is the number of decimals and
    // the rest the digits, so 20150 is 150 with two decimals, or 1.5. The amount is the unit price
    // in cents, and 1.5 times 2.00 gives the 3.00 of the line. For a refund the minus sign moves
    // to the quantity and the total stays positive.
    ASSERT_TRUE(j.make({block(117, 0,
                              {stamp(14, 5, 9, 7, 3, 2024), rec(12, 20150, 200), rec(12, 20150, -200), media(1, 1000),
                               media(65533, 2), rec(sales::salerecord::ClerkMember, 3, 0),
                               rec(sales::salerecord::StoredTable, 12, 0), rec(sales::salerecord::PriceLevel, 2, 0)})}));
    EXPECT_EQ(j.lines(), (QStringList{"H, 7, 117, 14,  5, 07, 03, 2024, 3", "I, 12, 1.5, 3.00", "I, 12, -1.5, 3.00",
                                      "T, 1, 10.00", "R, 0.02", "C, 3", "D, 12", "P, 2"}));
}

// Item quantities of every scale (none, whole, fractions, the smallest ones
// in exponent form), refunds, amounts that round and the largest ones, and
// tenders, as printf would write them.
TEST(SaleJournal, ItemAndTenderLinesOfEveryQuantityAndAmount) {
    // More of the same rule: 10015 is 1.5, and 1.5 * 3.33 = 4.995 is written as 5.00. The value
    // 65535 means 5535 with six decimals, 0.005535. A zero quantity with a negative price prints
    // as -0. The lowest 32-bit amount must lose its sign without overflowing, giving 21474836.48.
    // Tenders keep the sign on the amount.
    const struct {
        QByteArray record;
        const char* line;
    } cases[] = {
        {rec(12, 1, 250), "I, 12, 1, 2.50\n"},
        {rec(12, 9999, 1), "I, 12, 9999, 99.99\n"},
        {rec(12, 10015, 333), "I, 12, 1.5, 5.00\n"},
        {rec(12, 10015, -333), "I, 12, -1.5, 5.00\n"},
        {rec(12, 20125, 101), "I, 12, 1.25, 1.26\n"},
        {rec(12, 20100, 101), "I, 12, 1, 1.01\n"},
        {rec(4321, 30001, 100000), "I, 4321, 0.001, 1.00\n"},
        {rec(4321, 30999, 7), "I, 4321, 0.999, 0.07\n"},
        {rec(4321, 40001, 1000000), "I, 4321, 0.0001, 1.00\n"},
        {rec(4321, 40002, 1000000), "I, 4321, 0.0002, 2.00\n"},
        {rec(4321, 50001, 123456789), "I, 4321, 1e-05, 12.35\n"},
        {rec(4321, 65535, 2147483647), "I, 4321, 0.005535, 118863.22\n"},
        {rec(4321, 0, 250), "I, 4321, 0, 0.00\n"},
        {rec(4321, 0, -250), "I, 4321, -0, 0.00\n"},
        {rec(4321, 10000, -1), "I, 4321, -0, 0.00\n"},
        {rec(12, 1, 2147483647), "I, 12, 1, 21474836.47\n"},
        {rec(12, 1, -2147483647 - 1), "I, 12, -1, 21474836.48\n"},
        {rec(12, 60005, -3), "I, 12, -5e-06, 0.00\n"},
        {media(1, 0), "T, 1, 0.00\n"},
        {media(1, -1), "T, 1, -0.01\n"},
        {media(7, 2147483647), "T, 7, 21474836.47\n"},
        {media(1, -2147483647 - 1), "T, 1, -21474836.48\n"},
    };
    for (const auto& c : cases) {
        Journalled j;
        ASSERT_TRUE(j.make({block(117, 0, {c.record})}));
        EXPECT_EQ(j.text.toStdString(), c.line);
    }
}

// The header line's blank- and zero-padded fields at their narrowest and
// widest, with and without the seconds.
TEST(SaleJournal, HeaderLinesOfEveryWidth) {
    // Hour, minute and seconds are padded with a blank, day and month with a zero. The seconds,
    // when asked for, come last, after the area.
    const struct {
        QByteArray stamp;
        uint16_t sale;
        bool seconds;
        const char* line;
    } cases[] = {
        {stamp(0, 0, 0, 7, 3, 2024), 1, false, "H, 7, 1,  0,  0, 07, 03, 2024, 3\n"},
        {stamp(23, 59, 59, 7, 3, 2024), 65535, true, "H, 7, 65535, 23, 59, 07, 03, 2024, 3, 59\n"},
        {stamp(9, 10, 5, 7, 3, 2024), 0, true, "H, 7, 0,  9, 10, 07, 03, 2024, 3,  5\n"},
    };
    for (const auto& c : cases) {
        Journalled j;
        tillstore::SystemSettings().setSaleTimeSeconds(c.seconds ? 1 : 0);
        // The result is kept and checked after the setting is back at 0, because a failing
        // ASSERT_TRUE leaves the test at once and would leave the seconds on for later tests.
        const bool made = j.make({block(c.sale, 0, {c.stamp})}, c.sale);
        tillstore::SystemSettings().setSaleTimeSeconds(0);
        ASSERT_TRUE(made);
        EXPECT_EQ(j.text.toStdString(), c.line);
    }
}

TEST(SaleJournal, TheSecondsFollowWhenTheSettingsAskForThem) {
    Journalled j;
    tillstore::SystemSettings().setSaleTimeSeconds(1);
    ASSERT_TRUE(j.make({block(117, 0, {stamp(14, 5, 9, 7, 3, 2024)})}));
    tillstore::SystemSettings().setSaleTimeSeconds(0);
    EXPECT_EQ(j.lines(), QStringList{"H, 7, 117, 14,  5, 07, 03, 2024, 3,  9"});
}

TEST(SaleJournal, AnAccountTenderChargesTheRunningTotalAndCompletesItsLineLater) {
    Journalled j;
    // For this tender the amount is not money but the account number, 5005. What is charged is the
    // running total of the sale, 1 * 25.00.
    ASSERT_TRUE(j.make({block(117, 0, {rec(12, 1, 2500), media(65535, 5005)})}));
    EXPECT_EQ(j.lines(), QStringList{"I, 12, 1, 25.00"});
    ASSERT_TRUE(j.carry.accountLinePending);
    // The account line has not gone to the sink; it waits in the carry until this call completes
    // it with the total.
    SaleJournal::CompleteAccountLine(j.carry);
    EXPECT_EQ(j.carry.accountLine, "A, 5005, 25.00\n");
    ASSERT_EQ(j.sj.charges().size(), 1u);
    EXPECT_EQ(j.sj.charges()[0].account, 5005u);
    EXPECT_EQ(j.sj.charges()[0].amount, platform::Money::fromCents(2500));
    EXPECT_EQ(j.sj.charges()[0].saleNumber, 117);
    EXPECT_EQ(j.sj.charges()[0].area, 3);
}

TEST(SaleJournal, AMemberCreditIsJournalledAndCharged) {
    Journalled j;
    // The clerk record brings both numbers: clerk 4 as its value and member 880 as its amount. The
    // credit is written at once with its own amount, sign included, rather than waiting for the
    // sale's total.
    ASSERT_TRUE(j.make({block(117, 0, {rec(sales::salerecord::ClerkMember, 4, 880), media(65525, -500)})}));
    EXPECT_EQ(j.lines(), (QStringList{"C, 4", "A, 880, -5.00"}));
    ASSERT_EQ(j.sj.charges().size(), 1u);
    EXPECT_EQ(j.sj.charges()[0].clerk, 4);
    EXPECT_EQ(j.sj.charges()[0].amount, platform::Money::fromCents(-500));
}

TEST(SaleJournal, TheAccountFileSwitchedOffCollectsNoCharge) {
    Journalled j;
    tillstore::SystemSettings().setAccountInterfaceOff(1);
    ASSERT_TRUE(j.make({block(117, 0, {rec(12, 1, 2500), media(65535, 5005)})}));
    tillstore::SystemSettings().setAccountInterfaceOff(0);
    EXPECT_TRUE(j.sj.charges().empty());
}

TEST(SaleJournal, TextItemsAreCopiedAndACardNumberKeepsOnlyItsLastFourDigits) {
    Journalled j;
    // The record's amount is the length of the text, 16, and the text fills the next two 8-byte
    // records. It is copied to its full length, so the blank at its end stays in the line.
    ASSERT_TRUE(j.make({block(117, 0,
                              {rec(sales::salerecord::TextItem, 7, 16), QByteArray("Table by"), QByteArray(" window ")})}));
    EXPECT_EQ(j.text, "S, 7, Table by window \n");

    Journalled c;
    // Text items whose value equals this setting are taken as card numbers. Of the 16 digits, the
    // first twelve become stars.
    tillstore::SystemSettings().setCardTypeChoice(9);
    ASSERT_TRUE(c.make({block(117, 0,
                              {rec(sales::salerecord::TextItem, 9, 16), QByteArray("45321234"), QByteArray("56789012")})}));
    tillstore::SystemSettings().setCardTypeChoice(0);
    EXPECT_EQ(c.text, "S, 9, ************9012\n");
}

TEST(SaleJournal, EventsAndButtonLeviesHaveTheirOwnLines) {
    Journalled j;
    // The levy's pair is the first record of the next block.
    ASSERT_TRUE(j.make({block(117, 1,
                              {rec(sales::salerecord::Event, 1, 0), rec(sales::salerecord::Event, 65531, 12),
                               rec(sales::salerecord::Event, 65532, 0x10000 + 12),
                               rec(sales::salerecord::Event, 65486, 12), rec(12, 1, 400),
                               rec(sales::salerecord::ButtonLevy, 5, 750)}),
                        block(117, 0,
                              {rec(0, 65504 + 2, 4411), rec(sales::salerecord::ButtonLevy, 6, 0),
                               rec(0, 65519, 4412), rec(sales::salerecord::ButtonLevy, 7, 100),
                               rec(0, 65512, 4413)})}));
    EXPECT_EQ(j.lines(), (QStringList{"E", "F, 12", "N, 12", "L, 65486, 12", "I, 12, 1, 4.00",
                                      "B, 4411, 2, 4.00, 7.50, 5", "B, 4412, -1", "B, 4413, 101, 0, 1.00, 7"}));
}

TEST(SaleJournal, WithTheClockFilterOnAnUnknownClerksClockEventIsLeftOut) {
    Journalled j;
    tillstore::SystemSettings().setRefuseUnknownClockOnOff(1);
    // Clerk 42 was not set up by the fixture, so the filter drops that clock event. Event 600
    // isn't a clock event and is written as usual.
    ASSERT_TRUE(j.make({block(117, 0, {rec(sales::salerecord::Event, 65529, 42), rec(sales::salerecord::Event, 600, 5)})}));
    tillstore::SystemSettings().setRefuseUnknownClockOnOff(0);
    EXPECT_EQ(j.lines(), QStringList{"L, 600, 5"});
}

TEST(SaleJournal, AForeignCurrencyTenderIsConvertedAndKeptAsMediaOne) {
    Journalled j;
    ASSERT_TRUE(j.make({block(117, 0, {media(50003, 1000)})}));
    const QStringList lines = j.lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(";Foreign Currency, ")) << lines[0].toStdString();
    EXPECT_EQ(lines[1], "T, 1, 10.00");
    // The conversion is also made in the block itself: the record's value is now 1 in place of
    // 50003, so whoever reads the block after the journal finds an ordinary tender.
    EXPECT_EQ(sales::SaleBlock(platform::ByteView(j.blocks[0])).record(0).value(), 1);
}

TEST(SaleJournal, ARefusedWriteStopsTheCallAndNamesTheWrite) {
    struct Case {
        QByteArray record;
        // The number the activity line gives for the failed write. It differs by kind of record,
        // so the line shows which write was refused.
        int n;
    };
    const Case cases[] = {{rec(12, 1, 100), 27},
                          {media(1, 100), 16},
                          {media(65533, 1), 11},
                          {rec(sales::salerecord::StoredTable, 1, 0), 5},
                          {rec(sales::salerecord::PriceLevel, 1, 0), 6},
                          {rec(sales::salerecord::ClerkMember, 1, 0), 18},
                          {rec(sales::salerecord::Event, 1, 0), 21},
                          {rec(sales::salerecord::Event, 65531, 0), 20},
                          {rec(sales::salerecord::Event, 65532, 0), 19},
                          {rec(sales::salerecord::Event, 77, 0), 24},
                          {rec(sales::salerecord::TextItem, 1, 8), 10},
                          {media(65496, 1), 13}};
    for (const Case& c : cases) {
        Journalled j;
        // Refuses the very first write, which makes JournalMake return false and ends make.
        j.failAt = 0;
        j.journal();
        EXPECT_FALSE(j.make({block(117, 0, {c.record})}));
        EXPECT_TRUE(j.journal().contains(QStringLiteral("FW_Sale, JournalFile write fail %1").arg(c.n))) << c.n;
    }
}

// Lines up to and past the length formatted in one pass come out whole,
// numbers and all.
TEST(SaleJournal, AFormattedLineIsWholeAtAnyLength) {
    // Besides the name the line has 15 characters: "I, ", ", 12.50", ", 42" and the line feed.
    // Widths 240, 241 and 242 therefore give lines of 255, 256 and 257, one on either side of 256.
    for (const int width : {0, 1, 200, 240, 241, 242, 243, 300, 2000}) {
        const QByteArray name(width, 'n');
        const QByteArray line = sales::FormatLine("%s, %s, %.2f, %li\n", "I", name.constData(), 12.5, 42L);
        EXPECT_EQ(line, "I, " + name + ", 12.50, 42\n") << width;
        EXPECT_EQ(line.size(), width + 15) << width;
    }
    EXPECT_EQ(sales::FormatLine("%s", ""), QByteArray());
}

TEST(AccountCharge, TheLineHoldsThirteenFieldsSixteenWide) {
    Intake in;
    // The time is given as second, minute, hour, but the line writes the hour first, after the
    // date. No names are set up for area 2 and clerk 3, so the line shows "Area 2" and "Unknown"
    // instead.
    sales::AccountCharge c{{9, 5, 14}, {7, 3, 2024}, 2, 3, 117, 5005, platform::Money::fromCents(2500)};
    const QByteArray line = sales::AccountChargeLine(c);
    const QByteArray want = "               7,               3,            2024,              14,               5,"
                            "               9,               2,\"          Area 2\",               3,\"         Unknown\","
                            "             117,            5005,           25.00\r\n";
    EXPECT_EQ(line, want);
    c.amount = platform::Money::fromCents(-500);
    // The minus sign takes one of the padding blanks, so the field stays 16 wide.
    EXPECT_TRUE(sales::AccountChargeLine(c).endsWith("           -5.00\r\n"));
}

} // namespace
