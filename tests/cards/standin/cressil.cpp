/* A stand-in for the loyalty access module: member 12345 has a stored card
 * ($STANDIN_CARD, default 4111111111111111, expiry 1226, postcode
 * "AB-12 3"); every other member has none. Its loyalty record is that of
 * member $STANDIN_MEMBER (default 12345), "Ann" with 250 points. */
#include <cstdint>
#include <cstdlib>

#include "cards/cardlibraries.h"
#include "tests/support/standinlog.h"

extern "C" {

static uint16_t number[64], expiry[] = {'1', '2', '2', '6', 0}, zip[] = {'A', 'B', '-', '1', '2', ' ', '3', 0},
                                name[] = {'A', 'n', 'n', 0}, error[] = {'n', 'o', ' ', 'm', 'e', 'm', 'b', 'e', 'r', 0};

const KLSCCDetails* RequestCCDetails(int32_t member) {
    static KLSCCDetails details;
    logLine("RequestCCDetails(%d)", member);
    if (member != 12345) return NULL;
    const char* card = getenv("STANDIN_CARD");
    if (!card) card = "4111111111111111";
    int i = 0;
    for (; card[i] && i < 63; ++i) number[i] = (uint16_t)(unsigned char)card[i];
    number[i] = 0;
    details.CCNumber = number;
    details.CCExpiry = expiry;
    details.FirstName = name;
    details.Zip = zip;
    return &details;
}

const KLSLoyalty* RequestLoyaltyRecord(int32_t member) {
    static KLSLoyalty loyalty;
    logLine("RequestLoyaltyRecord(%d)", member);
    const char* known = getenv("STANDIN_MEMBER");
    const int32_t number = known ? (int32_t)atol(known) : 12345;
    if (member != number) return NULL;
    loyalty.ID = number;
    loyalty.Name = name;
    loyalty.PointsBalance = 250;
    loyalty.DollarBalance = 12.5;
    return &loyalty;
}

void GetErrorMessage(uint16_t* text, int32_t capacity) {
    int i = 0;
    for (; error[i] && i < capacity - 1; ++i) text[i] = error[i];
    text[i] = 0;
}
}
