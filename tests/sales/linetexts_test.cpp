/*
 * Compares the sale line texts with what printf-style formatting gives for the same values,
 * character for character. Amounts go through a chosen list of units in three field shapes,
 * quantities through every 16-bit scaled number with both signs, and names and headers through a
 * table of awkward strings. The expected text is built with QString::asprintf in the test itself,
 * so the formats written here are the reference. The two large sweeps count all mismatches but
 * print only the first ten.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>
#include "sales/linetexts.h"
#include "tillstore/saleamounts.h"

using platform::Money;

namespace {

// Any width other than 9 is formatted as 11, so a new width in the test needs a branch of its own
// here.
QString formatted(Money m, int width, bool left) {
    const double d = m.toDouble();
    if (width == 9) return left ? QString::asprintf("%-9.2f", d) : QString::asprintf("%9.2f", d);
    return left ? QString::asprintf("%-11.2f", d) : QString::asprintf("%11.2f", d);
}

// Amounts as units (ten-thousandths): every unit near zero and near whole
// amounts, half cents and the units either side of them, negative amounts
// that show as zero, amounts wider than the field, the edge of the direct
// path and beyond it, and random ones of every size.
std::vector<int64_t> amountUnits() {
    std::vector<int64_t> v;
    // Covers -3.00 to 3.00 in steps of 0.0001. For example, -49 units is -0.0049, which the
    // formatter shows as -0.00, sign included.
    for (int64_t u = -30000; u <= 30000; ++u) v.push_back(u);
    for (int64_t whole : {int64_t(1), int64_t(99), int64_t(12345), int64_t(999999), int64_t(1000000),
                          int64_t(21474836), int64_t(99999999999)})
        for (int64_t d = -151; d <= 151; ++d) {
            // For a whole amount of 1 this runs from 9849 to 10151 units, 0.9849 to 1.0151, which
            // takes in the half cents at 50 and 150 units on either side.
            v.push_back(whole * 10000 + d);
            v.push_back(-whole * 10000 + d);
        }
    for (int64_t u : {int64_t(999999999999999), int64_t(1000000000000000), int64_t(1000000000000050),
                      int64_t(4503599627370496), int64_t(9007199254740993)}) {
        v.push_back(u);
        v.push_back(-u);
    }
    // The fixed seed gives the same amounts on every run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // The shift is 11 to 60 bits, which leaves between 53 and 4 bits of the random number:
        // small amounts come up as often as huge ones.
        const int64_t u = int64_t(random() >> (11 + random() % 50));
        v.push_back(u);
        v.push_back(-u);
        // Moves the amount to the half cent within its cent: 12345 units become 12350, or 1.2350,
        // where rounding depends on how the double holds the value.
        v.push_back(u - u % 100 + 50);
    }
    return v;
}

} // namespace

TEST(SaleLineTexts, AmountsAreTheFormattersInEveryWidthAndAlignment) {
    const std::vector<int64_t> units = amountUnits();
    int differing = 0;
    for (const int64_t u : units)
        for (const auto& [width, left] : {std::pair{9, false}, std::pair{11, false}, std::pair{9, true}}) {
            const Money m = Money::fromUnits(u);
            const QString expected = formatted(m, width, left);
            const QString got = sales::AmountText(m, width, left);
            // The counter rises only on a mismatch, because the comparison comes first.
            if (got != expected && ++differing <= 10)
                ADD_FAILURE() << u << " units, width " << width << (left ? " left" : "") << ": "
                              << got.toStdString() << " against " << expected.toStdString();
        }
    EXPECT_EQ(differing, 0);
}

TEST(SaleLineTexts, QuantitiesAreTheFormattersForEveryScaledNumberAndSign) {
    int differing = 0;
    // The counter is an int because a uint16_t could never pass 0xffff and the loop would not end.
    for (int s = 0; s <= 0xffff; ++s)
        for (const int sign : {1, -1}) {
            const QString expected = QString::asprintf("%5g", tillstore::DecodeScaledNumber(uint16_t(s), sign));
            const QString got = sales::QuantityText(uint16_t(s), sign);
            if (got != expected && ++differing <= 10)
                ADD_FAILURE() << "scaled " << s << " sign " << sign << ": " << got.toStdString() << " against "
                              << expected.toStdString();
        }
    EXPECT_EQ(differing, 0);
}

TEST(SaleLineTexts, NamesAndHeadersAreTheFormattersForEveryKindOfText) {
    const QString texts[] = {
        QString(),
        QStringLiteral("Beer"),
        QStringLiteral("Exactly sixteen!"),
        QStringLiteral("Longer than sixteen characters"),
        QString::fromUtf8("Caf\xc3\xa9 cr\xc3\xa8me"),          // letters of two bytes
        QString::fromUtf8("\xe2\x82\xac 5 \xe6\x97\xa5\xe6\x9c\xac"),  // three-byte letters
        QString::fromUtf8("\xf0\x9f\x8d\xba pint"),               // a surrogate pair
        QString(QChar(0xd83c)) + QStringLiteral(" half pair"),
        QStringLiteral("nul") + QChar(0) + QStringLiteral("after"),
        QStringLiteral("   spaces   "),
    };
    for (const QString& t : texts) {
        // The expected side reads a C string, so the text with a NUL in it ends at "nul" and gets
        // 13 spaces. The format sets no precision, so longer names are padded by nothing and cut
        // by nothing.
        EXPECT_EQ(sales::NameText16(t), QString::asprintf("%-16s", t.toLocal8Bit().constData())) << t.toStdString();
        // Includes numbers with fewer and with more digits than the format's minimum. With "Beer"
        // the second row gives "Sale# 1 (Beer), 09:05, 01-02-2026"; the year 999 shows as 0999,
        // and an hour of 100 keeps its three digits.
        const struct {
            uint16_t sale, hour, minute, a, b, year;
        } headers[] = {{0, 0, 0, 0, 0, 0},       {1, 9, 5, 1, 2, 2026},    {65535, 23, 59, 31, 12, 9999},
                       {123, 10, 10, 28, 12, 999}, {7, 100, 65535, 120, 7, 65535}, {42, 7, 30, 12, 31, 12}};
        for (const auto& h : headers)
            EXPECT_EQ(sales::SaleHeaderText(h.sale, t, h.hour, h.minute, h.a, h.b, h.year),
                      QString::asprintf("%s %hu (%s), %.2hu:%.2hu, %.2hu-%.2hu-%.4hu", "Sale#", h.sale,
                                        t.toLocal8Bit().constData(), h.hour, h.minute, h.a, h.b, h.year))
                << t.toStdString() << " " << h.sale;
    }
}
