#pragma once
// TCommonMath: divisions that answer 0 for a zero divisor, the roundings,
// the pricing and tax formulas, range overlap, year bounds, bits and a few
// formulas. Values are doubles; dates are TDateTime day numbers;
// percentages are whole-number percents (12.5 is 12.5 %).
// Reentrant; RoundFrac changes the calling thread's floating-point
// rounding mode for the length of the call only and restores it on every
// path. Raise (EMathError) only: InverseSum on an empty list or a zero
// element, ModReal on a divisor whose whole part is 0, and RoundDecimal,
// RoundFrac and ModReal when a whole number does not fit 64 bits.

#include <cstdint>
#include <vector>

#include "platform/datetime.h"

namespace framework {

using platform::TDateTime;

class TCommonMath {
public:
    double Divide(double numerator, double denominator) const;
    double FloatInverse(double x) const;
    float InverseSum(const std::vector<float>& values) const;

    double RoundDecimal(double value, double places) const;
    double RoundUp(double x) const;
    double RoundDown(double x) const;
    double RoundDownCurrency(double x) const;
    // mode: 0 nearest (halves to even), 1 down, 2 up, 3 towards zero; any
    // other keeps the thread's current mode.
    double RoundFrac(double value, double step, int mode) const;
    double ModReal(double x, double y) const;

    double GrossMarginPercentFromSellPriceAndCostPrice(double sell, double cost) const;
    double MarkupPercentFromSellPriceAndCostPrice(double sell, double cost) const;
    double CostOfSalePercentFromSellPriceAndCostPrice(double sell, double cost) const;
    double SellPriceFromCostPriceAndGrossMarginPercent(double cost, double margin) const;
    double SellPriceFromCostPriceAndMarkupPercent(double cost, double markup) const;
    double SellPriceFromCostPriceAndCostOfSalePercent(double cost, double costOfSale) const;
    // No formula: nothing calls them; they answer 0.
    double CostPriceFromSellPriceAndGrossMarginPercent(double, double) const { return 0; }
    double CostPriceFromSellPriceAndMarkupPercent(double, double) const { return 0; }
    double CostPriceFromSellPriceAndCostOfSalePercent(double, double) const { return 0; }
    double PercentToFraction(double p) const { return p / 100.0; }
    double PercentInclusiveToFraction(double p) const;
    double TaxAmountFromNetAmountAndTaxPercent(double net, double p) const;
    double TaxAmountFromGrossAmountAndTaxPercent(double gross, double p) const;

    // -3 .. 3: where range 2 lies against range 1.
    int RangeCompare(double a1, double a2, double b1, double b2, bool inclusive) const;
    bool RangeOverlap(double a1, double a2, double b1, double b2, bool inclusive) const;
    void SwapReal(double& a, double& b) const;
    TDateTime YearBegin(TDateTime d) const;
    TDateTime YearEnd(TDateTime d) const;
    TDateTime YearBeginNext(TDateTime d) const;
    TDateTime GoodThursday(int year) const;

    bool IntegerGetBit(int32_t value, int index) const;
    bool IntegerSetBit(int32_t& value, int index, bool set) const;

    double SphereVolume(float r) const;
    double SphereArea(float r) const;
    double CylinderVolume(float r, float h) const;
    double CylinderArea(float r, float h) const;
    double CelsiusToKelvin(double c) const { return c + 273.15; }
    double KelvinToCelsius(double k) const { return k - 273.15; }
    double CelsiusToFahrenheit(double c) const { return c * 1.8 + 32; }
    double FahrenheitToCelsius(double f) const { return (f - 32) * 5 / 9; }
    double KelvinToFahrenheit(double k) const { return (k - 273.15) * 1.8 + 32; }
    double FahrenheitToKelvin(double f) const { return (f - 32) * 5 / 9 + 273.15; }
};

} // namespace framework
