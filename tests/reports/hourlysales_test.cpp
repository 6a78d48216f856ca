/*
 * Builds daily sales files in memory out of 8-byte records, scans them and checks what each hour
 * holds per media key; then checks the labour table that sets job costs against sales. For the
 * scan tests, small builders are joined into one sale (start, time stamp, items, tenders) and
 * ScanDailySales fills a THourlySalesData from it. The labour tests fill that structure by hand
 * instead. They need the costs and groups in place before AddJobGroupCosts, and DaySalesTotals
 * before the text is made. Sales amounts are in cents, job costs in whole currency units.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "platform/bytes.h"
#include "reports/hourlysales.h"
#include "reports/reporttext.h"

using namespace reports;

namespace {

// The common record layout: a 16-bit code at offset 0, a 16-bit sub-code at 2 and a signed 32-bit
// value at 4. The view writes straight into r.
QByteArray rec(uint16_t code, uint16_t sub, int32_t value) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, code);
    v.setU16(2, sub);
    v.setI32(4, value);
    return r;
}
// The area sits in the upper 16 bits of the value, so area 2 is stored as 0x00020000. The shift is
// done unsigned so that a large area does not run into the sign bit.
QByteArray saleStart(uint16_t area) { return rec(0xFFF3, 0, int32_t(uint32_t(area) << 16)); }
// Differs from the other records in using single bytes: minute at 3, hour at 4, then day 5, month
// 3 and year 26. That is the same date as at() gives, so the hour alone decides whether a sale
// falls inside the period.
QByteArray stamp(int h, int m) {
    QByteArray r(8, '\0');
    platform::ByteView v(r);
    v.setU16(0, 0xFFF5);
    v.setU8(3, uint8_t(m));
    v.setU8(4, uint8_t(h));
    v.setU8(5, 5);
    v.setU8(6, 3);
    v.setU8(7, 26);
    return r;
}
QByteArray item(uint16_t plu, int32_t cents) { return rec(plu, 1, cents); }
// Media is signed, and -1, the account charge, is stored as 0xFFFF.
QByteArray tender(int16_t media, int32_t cents) { return rec(0xFFF0, uint16_t(media), cents); }

// TimeRecord runs from second to hour, so the arguments go in reversed.
Event at(int h, int m) { return Event{TimeRecord{0, uint16_t(m), uint16_t(h)}, DateRecord{5, 3, 2026}}; }

// Gives 0 for a missing key as well as for a zero total; hasKey tells the two apart.
double keyAmount(const THourlySalesData& t, int hour, int32_t key) {
    for (const TMediaData& m : t.Hours[size_t(hour)].Media)
        if (m.MediaID == key) return m.Total;
    return 0;
}
bool hasKey(const THourlySalesData& t, int hour, int32_t key) {
    for (const TMediaData& m : t.Hours[size_t(hour)].Media)
        if (m.MediaID == key) return true;
    return false;
}

// Scans for the period from 06:00 to 23:00 on 5 March 2026.
THourlySalesData scan(const QByteArray& file, uint32_t tipsPlu = 0, ListPriceLookup price = {}) {
    THourlySalesData t;
    SalesScan s{at(6, 0), at(23, 0), 0, tipsPlu, std::move(price)};
    ScanDailySales(t, file, s);
    return t;
}

} // namespace

// In the third case 1000 is sold and 1500 paid on media 3, which leaves -500. The account charge
// stores that as +500 on key -1, its own 700 plays no part, and the tender after it is ignored. In
// the second case the remainder is still +1000 when the account charge comes, so nothing is
// stored. In the fifth, media 1 keeps its full 500 because the 500 on media 100 left the sale
// total untouched; otherwise it would have been taken for change.
TEST(HourlySales, TendersChangeAccountsAndTipsLandOnTheirKeys) {
    struct Case {
        const char* name;
        QByteArray file;
        std::vector<std::pair<int32_t, double>> keys;  // key, amount in the 10:00 hour
        std::vector<int32_t> absent;
    };
    const std::vector<Case> cases = {
        {"change comes off media 1", saleStart(1) + stamp(10, 5) + item(7, 1500) + tender(1, 2000), {{1, 1500}}, {}},
        {"an account charge stops later tenders and only a negative remainder is kept",
         saleStart(1) + stamp(10, 5) + item(7, 1000) + tender(-1, 1000) + tender(3, 1500),
         {},
         {-1, 3}},
        {"account remainder goes to key -1 as a positive amount",
         saleStart(1) + stamp(10, 5) + item(7, 1000) + tender(3, 1500) + tender(-1, 700) + tender(4, 300),
         {{3, 1500}, {-1, 500}},
         {4}},
        {"a tip sold counts against key -2 and its tender still counts",
         saleStart(1) + stamp(10, 5) + item(99, 300) + tender(2, 300), {{-2, -300}, {2, 300}}, {}},
        {"media 100 is added but does not lower the sale total",
         saleStart(1) + stamp(10, 5) + item(7, 500) + tender(100, 500) + tender(1, 500), {{100, 500}, {1, 500}}, {}},
        {"a sale outside the period is passed over", saleStart(1) + stamp(5, 0) + item(7, 500) + tender(1, 900), {}, {1}},
    };
    for (const Case& c : cases) {
        const THourlySalesData t = scan(c.file, 99);
        const int hour = 10;
        for (const auto& [key, amount] : c.keys) EXPECT_DOUBLE_EQ(keyAmount(t, hour, key), amount) << c.name << " key " << key;
        for (int32_t key : c.absent) {
            EXPECT_FALSE(hasKey(t, hour, key)) << c.name << " key " << key;
            // The sale outside the period is stamped 05:00, so if it were counted it would show up
            // in hour 5 and not in hour 10.
            EXPECT_FALSE(hasKey(t, 5, key)) << c.name << " key " << key;
        }
    }
}

// Item 7 has a list price of 500 and sold for 400, a discount of 100. The plain total adds both
// tenders, 100 + 300. The net total leaves out media 0 and adds the discount, 300 + 100, so both
// come to 400 by different routes.
TEST(HourlySales, NetSalesAddTheDiscountOffTheListPriceAndLeaveOutDiscountMedia) {
    const QByteArray file = saleStart(2) + stamp(11, 0) + item(7, 400) + tender(0, 100) + tender(1, 300);
    THourlySalesData t = scan(file, 0, [](uint16_t area, uint32_t plu) { return area == 2 && plu == 7 ? 500 : 0; });
    EXPECT_DOUBLE_EQ(HourSalesTotal(t, 11, false), 400);
    EXPECT_DOUBLE_EQ(HourSalesTotal(t, 11, true), 300 + 100);
}

TEST(LabourTable, RowsPercentagesAndTotals) {
    THourlySalesData t;
    t.Hours[9].Media.emplace_back(1, 10000);   // 100.00
    t.Hours[10].Media.emplace_back(1, 1000);   // 10.00
    AddHourJobCost(t, 9, 5, 20);  // job 5 in both groups
    AddHourJobCost(t, 10, 6, 15); // above 100 %
    AddHourJobCost(t, 12, 6, 8);  // costs, no sales
    AddHourJobCost(t, 13, 9, 8);  // in no group: left out
    // Job 0 introduces a group under its name; a later call with a real job number puts that job
    // into an existing group. Group 3 was never introduced, which is why two groups remain.
    TJobGroupList list;
    AddJobGroup(list, 0, 1, QStringLiteral("Bar staff"));
    AddJobGroup(list, 0, 2, QStringLiteral("Kitchen"));
    AddJobGroup(list, 5, 1, QStringLiteral("Unknown"));
    AddJobGroup(list, 5, 2, QStringLiteral("Unknown"));
    AddJobGroup(list, 6, 2, QStringLiteral("Unknown"));
    AddJobGroup(list, 6, 3, QStringLiteral("Unknown"));  // no such group: dropped
    AddJobGroupCosts(list, t);
    DaySalesTotals(t, false);
    ASSERT_EQ(list.Groups.size(), 2u);
    EXPECT_DOUBLE_EQ(list.HourlyCost[9], 20);  // job 5 once in the list's cost

    // The 5 is a cost added to the total of each hour printed. Percentages are cut to whole
    // numbers: the day's 58 / 110 is 52.7 and prints as 52%. A figure above 100 % (15 on sales of
    // 10) or without sales prints as a bare % sign. Hour 13 gets no line, as its only job is in no
    // group.
    const QString text = LabourTableText(list, t, 5);
    const QString sales9 = Field(CurrencyText(100, 0), -8), sales10 = Field(CurrencyText(10, 0), -8),
                  sales12 = Field(CurrencyText(0, 0), -8), day = Field(CurrencyText(110, 2), -8);
    const QString expected = QStringLiteral("\r\n              Sales Bar Kit Total\r\n") +
                             // both columns 20 %, the total once: (20 + 5) / 100
                             QStringLiteral("09:00-10:00") + sales9 + QStringLiteral("  20% 20%   25%\r\n") +
                             QStringLiteral("10:00-11:00") + sales10 + QStringLiteral("   0%   %     %\r\n") +
                             QStringLiteral("12:00-13:00") + sales12 + QStringLiteral("    %   %     %\r\n") +
                             // day: bar 20/110, kitchen 43/110, total (3 x 5 + 43) / 110
                             QStringLiteral("\r\nTotals     ") + day + QStringLiteral("  18% 39%   52%\r\n");
    EXPECT_EQ(text.toStdString(), expected.toStdString());
}

// A cost of -7 on sales of 100.00 is -7 %, which must not be left blank like a figure above 100 %.
// The extra cost is 0 here, so the total column shows the same number.
TEST(LabourTable, NegativePercentagePrintsAsANumber) {
    THourlySalesData t;
    t.Hours[8].Media.emplace_back(1, 10000);
    AddHourJobCost(t, 8, 5, -7);
    TJobGroupList list;
    AddJobGroup(list, 0, 1, QStringLiteral("Bar"));
    AddJobGroup(list, 5, 1, {});
    AddJobGroupCosts(list, t);
    DaySalesTotals(t, false);
    EXPECT_TRUE(LabourTableText(list, t, 0).contains(QStringLiteral(" -7%   -7%\r\n")));
}
