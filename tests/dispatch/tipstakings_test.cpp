/*
 * Checks the parsing of amounts into whole cents and the masking of card numbers.
 */
#include <gtest/gtest.h>

#include "dispatch/tipstakings.h"

using namespace dispatch;

// "12.345" gives 1234 and "-0.019" gives -1, not -2; 1e300 is a number but does not fit 32 bits.
TEST(TillAmounts, CentsAreTruncatedTowardZeroAndNonNumbersRefused) {
    struct Case {
        const char* text;
        bool ok;
        int32_t cents;
    } cases[] = {
        {"12.345", true, 1234}, {"-0.019", true, -1}, {"250.5", true, 25050}, {"0", true, 0},
        {"abc", false, 0},      {"", false, 0},       {"1e300", false, 0},
    };
    for (const Case& c : cases) {
        int32_t cents = 0;
        EXPECT_EQ(ParseTillAmount(c.text, cents), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(cents, c.cents) << c.text; }
    }
}

TEST(CardNumbers, OnlyTheLastFourDigitsAreKept) {
    EXPECT_EQ(MaskedCardNumber("4111111111111234"), "************1234");
    // Shorter than four digits, so nothing is masked.
    EXPECT_EQ(MaskedCardNumber("123"), "123");
}
