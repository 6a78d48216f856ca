/*
 * Checks the ground that sale processing stands on: the byte layout of sale blocks and their
 * 8-byte records, quantity and cent arithmetic, trading dates with the file names made from them,
 * and the search for a sale header in a day file. Most tests feed known bytes or numbers in and
 * compare with values worked out by hand. Times are written as seconds, minutes, hours and dates
 * as day, month, year. The trading day start is shared state, so the test that changes it puts the
 * old value back.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/money.h"
#include "sales/saledates.h"
#include "sales/saleobjects.h"
#include "sales/salerecords.h"
#include "tests/sales/salefixture.h"
#include "tillstore/datedfiles.h"
#include "tillstore/saleamounts.h"

using namespace sales;
using platform::Money;
using platform::Rounding;
using tillstore::DateRecord;
using tillstore::TimeRecord;

namespace {

TEST(SaleRecords, BlockAndRecordFieldsSitAtTheirOffsets) {
    const QByteArray b = salestest::block(0x1234, 2, {salestest::rec(0xFFF0, 0x0203, -2)}, 40, 9);
    // A block has a 5-byte head and room for 31 records of 8 bytes, 5 + 31 * 8 = 253, however few
    // are filled. The head holds the sale number low byte first, then the count byte, the area and
    // the part.
    ASSERT_EQ(b.size(), 253);
    EXPECT_EQ(b.left(10), QByteArray::fromHex("34122809" "02" "f0ff0302" "fe"));
    EXPECT_EQ(b.mid(10, 3), QByteArray::fromHex("ffffff"));
    QByteArray copy = b;
    const SaleBlock v{platform::ByteView(copy)};
    EXPECT_EQ(v.saleNumber(), 0x1234);
    EXPECT_EQ(v.recordCountByte(), 40);
    // 40 is binary 101000, and its low five bits give 8, so the raw count byte must not be used as
    // a loop limit.
    EXPECT_EQ(v.recordCount(), 8) << "bits 0 to 4";
    EXPECT_EQ(v.areaNumber(), 9);
    EXPECT_EQ(v.partNumber(), 2);
    EXPECT_EQ(v.record(0).kind(), RecordKind::Media);
    EXPECT_EQ(v.record(0).value(), 0x0203);
    EXPECT_EQ(v.record(0).amount(), -2);
    const QByteArray slot = MakeBufferedSaleBlock(0x0507, b);
    // The buffer slot puts the till number, low byte first, before the unchanged block: 2 + 253 =
    // 255.
    ASSERT_EQ(slot.size(), 255);
    EXPECT_EQ(slot.left(2), QByteArray::fromHex("0705"));
    EXPECT_EQ(slot.mid(2), b);
}

TEST(SaleRecords, EveryCodeDecodesToItsKind) {
    // The cases sit on the edges: 65518 is still an item and 65519 is the first special code.
    // Codes without a meaning must give Nothing, not an item.
    const std::pair<uint16_t, RecordKind> cases[] = {
        {0, RecordKind::Item},           {65518, RecordKind::Item},        {65519, RecordKind::Loyalty},
        {65520, RecordKind::Media},      {65521, RecordKind::Event},       {65522, RecordKind::Nothing},
        {65523, RecordKind::Table},      {65524, RecordKind::PriceLevel},  {65525, RecordKind::TimeStamp},
        {65526, RecordKind::ClerkMember}, {65527, RecordKind::StoredTable}, {65528, RecordKind::ButtonLevy},
        {65529, RecordKind::TextItem},   {65530, RecordKind::LoyaltyEntry}, {65531, RecordKind::Nothing},
        {65535, RecordKind::Nothing},
    };
    for (auto [code, kind] : cases) EXPECT_EQ(KindOfCode(code), kind) << code;
}

TEST(SaleRecords, TimeStampBytesAreClampedAndTheCenturyTakenFromTheYearByte) {
    // In the first row seconds 60 and minutes 61 become 59, hour 25 becomes 23, day 0 becomes 1
    // and month 13 becomes 12. The century turns at year byte 90: 0x5a is 90 and gives 1990, 0x59
    // is 89 and gives 2089.
    struct Case {
        QByteArray bytes;
        TimeRecord time;
        DateRecord date;
    } cases[] = {
        {QByteArray::fromHex("f5ff3c3d19000d5f"), {59, 59, 23}, {1, 12, 1995}},
        {QByteArray::fromHex("f5ff0a0b0c010259"), {10, 11, 12}, {1, 2, 2089}},
        {QByteArray::fromHex("f5ff0a0b0c01025a"), {10, 11, 12}, {1, 2, 1990}},
    };
    for (Case& c : cases) {
        TimeRecord t;
        DateRecord d;
        SaleRecord(platform::ByteView(c.bytes)).timeStamp(t, d);
        EXPECT_TRUE(tillstore::SameTime(t, c.time)) << c.bytes.toHex().toStdString();
        EXPECT_TRUE(tillstore::SameDate(d, c.date)) << c.bytes.toHex().toStdString();
        QByteArray again(8, '\0');
        SaleRecord::encodeTimeStamp(platform::ByteView(again), t, d);
        SaleRecord(platform::ByteView(again)).timeStamp(t, d);
        EXPECT_TRUE(tillstore::SameDate(d, c.date));
    }
}

TEST(SaleRecords, ScaledQuantitiesAndLineTotals) {
    // The ten-thousands digit is the number of decimals and the other four digits are the number:
    // 10015 is 15 / 10 = 1.5, and 65535 is 5535 / 1000000. The second argument supplies the sign.
    EXPECT_DOUBLE_EQ(tillstore::DecodeScaledNumber(10000, 1), 0);
    EXPECT_NEAR(tillstore::DecodeScaledNumber(65535, 1), 0.005535, 1e-12);
    EXPECT_DOUBLE_EQ(tillstore::DecodeScaledNumber(10015, 1), 1.5);
    EXPECT_DOUBLE_EQ(tillstore::DecodeScaledNumber(20125, -1), -1.25);
    // The price is in cents and rounding comes after the multiplication: 1.5 * 200 = 300, 1.5 * -5
    // = -7.5 and 1.1 * -3 = -3.3.
    EXPECT_EQ(tillstore::LineTotal(20150, 200), Money::fromCents(300));
    EXPECT_EQ(tillstore::LineTotal(10015, -5), Money::fromCents(-8)) << "half up, away from zero";
    EXPECT_EQ(tillstore::LineTotal(10011, -3), Money::fromCents(-3));
}

TEST(Money, RoundingsAreNamedAndExact) {
    struct Case {
        double amount;
        int64_t towardZero, halfUp;
    } cases[] = {{12.349, 1234, 1235}, {-0.019, -1, -2}, {2.345, 234, 235}, {-2.345, -234, -235}, {0.1 + 0.2, 30, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(Money::fromDouble(c.amount).cents(Rounding::TowardZero), c.towardZero) << c.amount;
        EXPECT_EQ(Money::fromDouble(c.amount).cents(Rounding::HalfUp), c.halfUp) << c.amount;
    }
    Money sum;
    for (int i = 0; i < 1000; ++i) sum += Money::fromCents(1);
    EXPECT_EQ(sum, Money::fromCents(1000));
}

TEST(SaleDates, TimeDifferenceDayOfYearAndTradingDay) {
    // First minus second, with no wrap at midnight: 10 - 86390 = -86380.
    EXPECT_EQ(TimeDifferenceSeconds({10, 0, 0}, {50, 59, 23}), -86380);
    EXPECT_EQ(DayOfYear({1, 3, 2023}), 60);
    EXPECT_EQ(DayOfYear({1, 3, 2024}), 61);
    EXPECT_EQ(DayOfYear({1, 3, 1900}), 60);
    EXPECT_EQ(DayOfYear({1, 3, 2000}), 61);
    int h, m;
    tillstore::GetTradingDayStart(h, m);
    tillstore::SetTradingDayStart(6, 0);
    // With a start of 06:00, a sale at 05:59 belongs to the day before, across a leap day or a
    // year end, while 06:00 sharp stays on its own day.
    struct Case {
        TimeRecord time;
        DateRecord date, want;
    } cases[] = {{{0, 59, 5}, {1, 3, 2024}, {29, 2, 2024}},
                 {{0, 59, 5}, {1, 1, 2024}, {31, 12, 2023}},
                 {{0, 0, 6}, {1, 3, 2024}, {1, 3, 2024}}};
    for (Case& c : cases) {
        tillstore::ApplyTradingDayStart(c.time, c.date);
        EXPECT_TRUE(tillstore::SameDate(c.date, c.want)) << c.want.day << "." << c.want.month;
    }
    tillstore::SetTradingDayStart(h, m);
}

TEST(SaleDates, PreviousDayFileNamesStepThroughRealDaysToTheLimit) {
    DateRecord d{1, 5, 2024};
    QString name;
    ASSERT_TRUE(PreviousDayFileName(d, {1, 4, 2024}, name, "sls"));
    EXPECT_EQ(name, tillstore::FormatDatedFileName({30, 4, 2024}, "sls"));
    // The date is stepped before it is compared with the limit: 30 April lies before 1 May, so the
    // call fails although the date has already moved.
    DateRecord e{1, 5, 2024};
    EXPECT_FALSE(PreviousDayFileName(e, {1, 5, 2024}, name, "sls"));
    EXPECT_TRUE(tillstore::SameDate(e, {30, 4, 2024})) << "the date stays stepped";
}

TEST(SaleDates, SalesFileNameOfARecordAndByteToStr) {
    const QByteArray s = QByteArray::fromHex("f5ff000a0c0f0318");
    EXPECT_EQ(SalesFileNameForRecord(reinterpret_cast<const uint8_t*>(s.constData())),
              tillstore::FormatDailySalesFileName({15, 3, 2024}));
    DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    const QByteArray item = salestest::rec(5, 1, 100);
    EXPECT_EQ(SalesFileNameForRecord(reinterpret_cast<const uint8_t*>(item.constData())),
              tillstore::FormatDailySalesFileName(today));
    EXPECT_EQ(ByteToStr(0), "0");
    EXPECT_EQ(ByteToStr(255), "255");
}

TEST(SaleDates, SeekNextSaleHeaderStopsOneBeforeTheNextHeader) {
    testsupport::TempProgramFolder folder;
    QByteArray file;
    // The header lands at index 13 of the file. The first read takes ten records, so the header is
    // found at index 3 of the four in the second read, and the cursor stops at 2.
    for (int i = 0; i < 10; ++i) file += salestest::rec(1, 1, 1);
    for (int i = 0; i < 3; ++i) file += salestest::rec(1, 1, 1);
    file += salestest::rec(65523, 4, 7);
    folder.write("day.sls", file);
    platform::FileHandle fd(platform::files().open(folder.file("day.sls"), O_RDONLY, platform::ShareMode::DenyNone));
    tillstore::EightByteBuffer buf{};
    int n = 0;
    ASSERT_TRUE(tillstore::ReadEightByteRecords(buf, n, fd.get()));
    uint16_t count = uint16_t(n), cursor = 0;
    SeekNextSaleHeader(buf, count, cursor, fd.get());
    EXPECT_EQ(count, 4);
    EXPECT_EQ(cursor, 2);
    // Starting on the header itself, the search finds no other and runs off the file, which leaves
    // both count and cursor at 0.
    cursor = 3;  // the caller reads the header and looks for the next
    SeekNextSaleHeader(buf, count, cursor, fd.get());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(cursor, 0);
}

} // namespace
