#pragma once
// Small text helpers of the till reports: fixed-width fields, the "ddmmm"
// date form, amounts in the regional currency format, and the period line
// both reports print. Any thread.

#include <cstdint>
#include <QString>

#include "reports/reportdata.h"

namespace reports {

// Left-aligned (width > 0) or right-aligned (width < 0) in |width| columns;
// a longer text is kept whole.
QString Field(const QString& text, int width);
// Two-digit day and the regional short month name: "05Mar".
QString DayMonth(const DateRecord& date);
// Hundredths as a currency amount with two decimals (regional format).
QString Amount(double hundredths);
// Currency units in the regional currency format with that many decimals.
QString CurrencyText(double units, int decimals);
// "Period: hh:mm-hh:mm ddmmm" on one date, else
// "Period: hh:mm ddmmm-hh:mm ddmmm"; then CR LF.
QString PeriodLine(const Event& start, const Event& end);
// "Generated: hh:mm ddmmm" and CR LF.
QString GeneratedLine(const Event& now);

} // namespace reports
