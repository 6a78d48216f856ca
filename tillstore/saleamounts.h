#pragma once
// Sale amounts in the forms the tills use (scaled numbers, cents), sale item
// names, member points and account balances kept in the customer store, and
// loyalty percentages from the loyalty condition records.
//
// Main thread only (the sale intake runs synchronised to it): the customer
// store and the member index are not locked.

#include "platform/hooks.h"
#include <array>
#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QString>
#include "platform/bytes.h"
#include "platform/money.h"
#include "tillstore/daterecords.h"

namespace tillstore {

// ---- amounts

// Nearest whole number, halves away from zero (a refund line of -2.5 gives
// -3, one of -2.3 gives -2).
int64_t RoundHalfUp(double value);
// A scaled number: mantissa = value mod 10000, decimals = value / 10000.
double DecodeScaledNumber(uint16_t scaled, int sign);
// A negative value flips sign and is made positive. Whole values below 10000
// encode as themselves; a fraction takes the fewest decimals (up to 3) that
// hold it, rounded at 3 when none does exactly; values that do not fit a
// four-digit mantissa are held at 9999 (or the largest the decimals allow).
uint16_t EncodeScaledNumber(double value, int& sign);
// An item's line total: the unit price in cents times the scaled quantity,
// rounded half up to whole cents, in integers throughout.
platform::Money LineTotal(uint16_t scaledQuantity, int32_t unitPriceCents);
// LineTotal in cents, as the callers that still keep double totals read it.
double ScaleByEncodedQuantity(uint16_t scaledQuantity, int32_t amount);
QString FormatFixed(double value, int decimals);
QString FormatCurrency(platform::Money value);
QString FormatCurrency(double value);
// The currency symbol of the amount texts: the hook's, the system locale's
// when it is not set. Asked afresh at each call, unless a SaleCurrencySymbol
// lives on the calling thread: then the first call within it asks, and the
// calls after it take that answer.
QString CurrencySymbol();
// Puts the currency symbol into the padding of a right-aligned amount text.
void InsertCurrencySymbol(QString& text);

// One sale's currency symbol: while it lives, the amount texts of the
// calling thread take the symbol asked for at their first use within it, so
// a sale reads the till text file once, not once per line. Scopes nest; an
// inner one asks afresh.
class SaleCurrencySymbol {
public:
    SaleCurrencySymbol();
    ~SaleCurrencySymbol();
    SaleCurrencySymbol(const SaleCurrencySymbol&) = delete;
    SaleCurrencySymbol& operator=(const SaleCurrencySymbol&) = delete;

private:
    friend QString CurrencySymbol();
    SaleCurrencySymbol* outer_;
    QString symbol_;
    bool asked_ = false;
};
// level mod 100; levels 0 to 4 replaced by their map entry when non-zero.
int MapPriceLevel(int level, const uint8_t map[5]);

// An area's active price levels: their count (1 to 4) and the levels (1 to
// 10) in ascending order, unused places 0.
struct PriceLevelSet {
    uint8_t count = 4;
    std::array<uint8_t, 4> levels{1, 2, 3, 4};
};
// Levels 1 to 10 whose bit is set in the word, at most four; none set gives
// 1, 2, 3, 4.
PriceLevelSet GetActivePriceLevels(uint16_t activeWord);
// The sale item's text (modifiers, PLUs 20001 to 40000, in braces) and its
// category's instruction flag; amounts of category kind 20 sold in a marked
// area are added to total. Always true.
bool PLUItemName(const uint8_t* areaRecord, double& total, uint16_t plu, int32_t amount, QString& text,
                 uint8_t& instruction);

// ---- members and accounts

double NegatedHundredths(int32_t fallback, int32_t amount);
// Posts the member's name and points; answers the member flag.
uint8_t LogMemberBalance(uint32_t memberId, double& points, bool log);
void LogAccountBalance(uint32_t memberId, int32_t& balance, bool log);
// points += NegatedHundredths(fallback, amount); 1 without change for an
// unknown member, a non-member or a change of 0; otherwise the result of
// storing the record back. recordOut (CustomerStruct size) gets the record.
int UpdateMemberBalance(uint32_t memberId, int32_t fallback, int32_t amount, QByteArray* recordOut);
// Account balance += floor(amount); starts a member-node request when the
// kind's member link is on for the till's area and the till is online.
int AddMemberPoints(uint16_t area, platform::ByteView till, uint32_t memberId, double amount, int kind);
// The sale entry at index becomes a redemption; total += 100 x the redeemed
// value.
void AddMemberRedeemEntry(int index, platform::ByteView entries, int32_t amount, double& total);

// ---- loyalty

bool LoyaltyConditionActive(platform::ByteView condition, const TimeRecord& time, const DateRecord& date);
// The sum of the percents of the applying conditions (100 when none); the
// entry at index records a percent other than 100; total -= percent % of
// amount.
int LoyaltyConditionPercent(const TimeRecord& time, const DateRecord& date, int index, uint16_t till,
                            platform::ByteView entries, uint16_t plu, int64_t amount, double& total);

// ---- what these helpers need from other parts of the program

struct SaleAmountHooks {
    platform::Hook<int()> editionLevel{"tillstore.editionLevel"};                                        // 0 when not set
    platform::Hook<bool(int32_t memberId, double points)> setPointsInTable{"tillstore.setPointsInTable"};    // local customer table
    platform::Hook<bool(int32_t memberId, double balance)> setBalanceInTable{"tillstore.setBalanceInTable"};  // local customer table
    platform::Hook<void(uint32_t memberId)> markTillsForMember{"tillstore.markTillsForMember"};                // every till gets the member
    platform::Hook<bool(uint16_t tillId)> tillOnline{"tillstore.tillOnline"};
    // A member-node request: request code, member, program path, amount,
    // till record.
    platform::Hook<void(int requestCode, uint32_t memberId, const QString& path, int64_t amount, platform::ByteView till)> startMemberRequest{"tillstore.startMemberRequest"};
    platform::Hook<QString()> currencySymbol{"tillstore.currencySymbol"};  // the system locale's when not set
};
void SetSaleAmountHooks(SaleAmountHooks hooks);
const SaleAmountHooks& SaleAmountHooksInForce();

// Offsets the helpers read.
namespace saleamounts {
constexpr size_t CategoryKindOffset = 40;
constexpr uint16_t SummedCategoryKind = 20;
constexpr size_t AreaMarkedOffset = 2727;
constexpr int16_t LoyaltyEntryType = -6;
} // namespace saleamounts

} // namespace tillstore
