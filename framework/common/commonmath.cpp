/*
 * Computes prices, taxes, roundings, range positions, year bounds and bits from the arguments
 * alone; the object keeps no state. The pricing formulas divide through Divide, so a zero price or
 * cost gives a finite figure instead of an infinity. RoundDecimal, RoundFrac and ModReal pass
 * their whole numbers through fitWhole, which turns a NaN, an infinity or a value beyond 64 bits
 * into an EMathError. RoundingModeScope confines the one change to thread state to the block that
 * rounds. RangeOverlap reads the code RangeCompare returns, and the bit helpers work on the binary
 * text made by TCommonConvert.
 */
#include "framework/common/commonmath.h"

#include <cfenv>
#include <cmath>
#include <numbers>

#include "framework/common/commonconvert.h"
#include "framework/common/exceptions.h"

namespace framework {

namespace {

// Whole numbers pass through a signed 64-bit integer, as the original's did.
double fitWhole(double w) {
    // As a double the upper literal is 2^63, which no longer fits, so the test is >=; -2^63 does
    // fit and passes. The cast below would be undefined for anything refused here.
    if (!std::isfinite(w) || w >= 9223372036854775807.0 || w < -9223372036854775808.0)
        throw EMathError(QStringLiteral("Floating point overflow"));
    return double(int64_t(w));
}

double roundHalfEven(double x) {
    const double r = std::round(x);  // halves away from zero
    // A tie is settled by halving, rounding and doubling: 2.5 goes 1.25, 1, 2 and 3.5 goes 1.75,
    // 2, 4.
    if (std::fabs(x - std::trunc(x)) == 0.5) return 2.0 * std::round(x / 2.0);
    return r;
}

// Holds the caller's rounding mode until destruction. A copy would restore it a second time, so
// copying is deleted.
class RoundingModeScope {
public:
    explicit RoundingModeScope(int mode) : saved_(std::fegetround()) {
        static const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
        if (mode >= 0 && mode <= 3) std::fesetround(modes[mode]);
    }
    ~RoundingModeScope() { std::fesetround(saved_); }
    RoundingModeScope(const RoundingModeScope&) = delete;
    RoundingModeScope& operator=(const RoundingModeScope&) = delete;
private:
    int saved_;
};

} // namespace

double TCommonMath::Divide(double numerator, double denominator) const {
    return denominator == 0 ? 0 : numerator / denominator;
}
double TCommonMath::FloatInverse(double x) const { return x == 0 ? 0 : 1 / x; }

// {3, 6} gives 1/3 + 1/6 = 0.5 and so 2. Values that cancel, such as {2, -2}, leave a sum of 0 and
// raise as a zero element does.
float TCommonMath::InverseSum(const std::vector<float>& values) const {
    if (values.empty()) throw EMathError(QStringLiteral("Invalid floating point operation"));
    float sum = 0;
    for (float v : values) {
        if (v == 0) throw EMathError(QStringLiteral("Floating point division by zero"));
        sum += 1.0f / v;
    }
    if (sum == 0) throw EMathError(QStringLiteral("Floating point division by zero"));
    return 1.0f / sum;
}

// Halves go to the even neighbour: 0.125 to 2 places is 12.5, then 12, then 0.12. Negative places
// round to tens and up: 25 with -1 gives 20.
double TCommonMath::RoundDecimal(double value, double places) const {
    const double scale = std::pow(10.0, places);
    return fitWhole(roundHalfEven(value * scale)) / scale;
}
double TCommonMath::RoundUp(double x) const { return std::ceil(x); }
double TCommonMath::RoundDown(double x) const { return std::floor(x); }

double TCommonMath::RoundDownCurrency(double x) const {
    // Hundredths that the binary value falls just short of (0.29 * 100 is
    // 28.999999999999996) count as reached.
    double t = std::fabs(x) * 100.0;
    const double nearest = std::round(t);
    if (std::fabs(t - nearest) <= 1e-9 * std::max(1.0, t)) t = nearest;
    // The floor works on the absolute value, so the cut goes towards zero: -1.239 becomes -1.23.
    const double r = std::floor(t) / 100.0;
    return x < 0 ? -r : r;
}

// Rounds to a multiple of step: 7.3 with step 0.25 and mode 0 is 29.2 steps, then 29, then 7.25. A
// step of 0 rounds to a whole number.
double TCommonMath::RoundFrac(double value, double step, int mode) const {
    const double q = step != 0 ? value / step : value;
    double whole;
    {
        // The block ends before fitWhole and the multiplication, so only nearbyint runs under the
        // chosen mode.
        RoundingModeScope scope(mode);
        whole = std::nearbyint(q);
    }
    whole = fitWhole(whole);
    return step != 0 ? whole * step : whole;
}

// The quotient comes from the whole parts, cut towards zero, but the subtraction uses the full
// values: 7.5 and 2 give 7 / 2 = 3 and a remainder of 1.5.
double TCommonMath::ModReal(double x, double y) const {
    const double wx = fitWhole(std::trunc(x));
    const double wy = fitWhole(std::trunc(y));
    if (wy == 0) throw EMathError(QStringLiteral("Division by zero"));
    const int64_t q = int64_t(wx) / int64_t(wy);
    return x - y * double(q);
}

// Sell 200 and cost 150 give 100 - 75 = 25. A sell price of 0 gives 100, because Divide answers 0.
double TCommonMath::GrossMarginPercentFromSellPriceAndCostPrice(double sell, double cost) const {
    return 100 - Divide(cost, sell) * 100;
}
// Sell 150 and cost 100 give 50; a cost of 0 gives -100.
double TCommonMath::MarkupPercentFromSellPriceAndCostPrice(double sell, double cost) const {
    return Divide(sell, cost) * 100 - 100;
}
double TCommonMath::CostOfSalePercentFromSellPriceAndCostPrice(double sell, double cost) const {
    return Divide(cost, sell) * 100;
}
// Cost 75 at a margin of 25 gives 100 / 75 * 75 = 100. A margin of 100 gives 0.
double TCommonMath::SellPriceFromCostPriceAndGrossMarginPercent(double cost, double margin) const {
    return Divide(100, 100 - margin) * cost;
}
double TCommonMath::SellPriceFromCostPriceAndMarkupPercent(double cost, double markup) const {
    return Divide(markup + 100, 100) * cost;
}
double TCommonMath::SellPriceFromCostPriceAndCostOfSalePercent(double cost, double costOfSale) const {
    return Divide(cost * 100, costOfSale);
}
// The share of a gross amount that is tax: at 25 percent it is 1 - 100 / 125 = 0.2, so a gross 125
// holds 25 of tax.
double TCommonMath::PercentInclusiveToFraction(double p) const { return 1 - Divide(100, p + 100); }
double TCommonMath::TaxAmountFromNetAmountAndTaxPercent(double net, double p) const {
    return PercentToFraction(p) * net;
}
double TCommonMath::TaxAmountFromGrossAmountAndTaxPercent(double gross, double p) const {
    return PercentInclusiveToFraction(p) * gross;
}

// Ends may come in either order. 0 means equal ranges, -1 that range 2 covers range 1, 1 that it
// lies within it; -3 and 3 mean wholly before and after, -2 and 2 a partial overlap towards the
// lower or upper side.
int TCommonMath::RangeCompare(double a1, double a2, double b1, double b2, bool inclusive) const {
    if (a2 < a1) SwapReal(a1, a2);
    if (b2 < b1) SwapReal(b1, b2);
    const double d1 = b1 - a1, d2 = b2 - a1, d3 = b1 - a2, d4 = b2 - a2;
    if (d1 == 0 && d4 == 0) return 0;
    // Inclusive decides whether touching ends meet: 1..5 against 5..9 gives 2 when inclusive, but
    // 3 otherwise because d3 is 0.
    if (inclusive) {
        if (d1 <= 0 && d4 >= 0) return -1;
        if (d1 >= 0 && d4 <= 0) return 1;
        if (d2 < 0) return -3;
        if (d3 > 0) return 3;
        if (d4 <= 0) return -2;
        return 2;
    }
    if (d1 < 0 && d4 > 0) return -1;
    if (d1 > 0 && d4 < 0) return 1;
    if (d2 <= 0) return -3;
    if (d3 >= 0) return 3;
    if (d4 < 0) return -2;
    return 2;
}

bool TCommonMath::RangeOverlap(double a1, double a2, double b1, double b2, bool inclusive) const {
    const int c = RangeCompare(a1, a2, b1, b2, inclusive);
    return c >= -2 && c <= 2;
}

void TCommonMath::SwapReal(double& a, double& b) const { std::swap(a, b); }

TDateTime TCommonMath::YearBegin(TDateTime d) const {
    int y, m, day;
    platform::decodeDate(d, y, m, day);
    TDateTime out = 0;
    platform::encodeDate(y, 1, 1, out);
    return out;
}
// The last millisecond of the year, made by adding the time fraction to the day number of 31
// December.
TDateTime TCommonMath::YearEnd(TDateTime d) const {
    int y, m, day;
    platform::decodeDate(d, y, m, day);
    TDateTime date = 0, time = 0;
    platform::encodeDate(y, 12, 31, date);
    platform::encodeTime(23, 59, 59, 999, time);
    return date + time;
}
TDateTime TCommonMath::YearBeginNext(TDateTime d) const {
    int y, m, day;
    platform::decodeDate(d, y, m, day);
    TDateTime out = 0;
    platform::encodeDate(y + 1, 1, 1, out);
    return out;
}

// Takes the first mean full moon from 21 March on, finds the Sunday after it and steps back three
// days. For 2024 the moon falls on 25 March, the Sunday is 31 March and the answer 28 March.
TDateTime TCommonMath::GoodThursday(int year) const {
    constexpr double kFullMoon = 34804.33889;
    constexpr double kMonth = 29.53058912;
    TDateTime m = 0;
    platform::encodeDate(year, 3, 21, m);
    // Subtracting a truncated difference from 10000 rounds up: 357.85 months become 10000 - 9642 =
    // 358.
    const double n = 10000 - std::trunc(10000 - (m - kFullMoon) / kMonth);
    const double f = kMonth * n + kFullMoon;
    // Day numbers of the form 7 * w + 1 are Sundays, hence the shift by 1 before counting weeks.
    const double w = 10000 - std::trunc(10000 - (f - 1) / 7);
    return 7 * w + 1 - 3;
}

// Index 0 is the rightmost digit. An index beyond the text reads as an unset bit, and so does a
// negative one.
bool TCommonMath::IntegerGetBit(int32_t value, int index) const {
    if (index < 0) return false;
    static const TCommonConvert convert;
    const QString bits = convert.IntegerToBinary(value);
    const qsizetype pos = bits.size() - index;  // 1-based
    return pos >= 1 && bits[pos - 1] == QLatin1Char('1');
}

bool TCommonMath::IntegerSetBit(int32_t& value, int index, bool set) const {
    if (index < 0) return true;
    static const TCommonConvert convert;
    QString bits = convert.IntegerToBinary(value);
    if (bits.startsWith(QLatin1Char('-'))) bits.remove(0, 1);
    // Padding makes the wanted position exist: setting bit 3 of 6 turns 110 into 0110, then 1110,
    // which is 14.
    if (bits.size() < index + 1) bits.prepend(QString(index + 1 - bits.size(), QLatin1Char('0')));
    bits[bits.size() - index - 1] = set ? QLatin1Char('1') : QLatin1Char('0');
    value = convert.BinaryToInteger(bits);
    return true;
}

// The conversion to double comes first, so the products are not computed in float.
double TCommonMath::SphereVolume(float r) const { return 4.0 / 3.0 * std::numbers::pi * double(r) * r * r; }
double TCommonMath::SphereArea(float r) const { return 4.0 * std::numbers::pi * double(r) * r; }
double TCommonMath::CylinderVolume(float r, float h) const { return std::numbers::pi * double(r) * r * h; }
// The curved side only; the two end discs are not counted.
double TCommonMath::CylinderArea(float r, float h) const { return 2.0 * std::numbers::pi * double(r) * h; }

} // namespace framework
