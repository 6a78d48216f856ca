#pragma once
// Pieces of the sale lines the activity window shows, each the text its
// printf form gives (QString::asprintf, which the lines were built with), but
// written directly where the answer is certain: a sale shows several lines,
// and the formatter parses its form and converts its numbers through a
// general routine for every one of them. Where the direct text is not
// certain (an amount exactly half a cent off, a negative amount that shows as
// zero, a text holding a zero character or half a surrogate pair) the
// formatter itself gives it, so every text is the formatter's.

#include <cstdint>
#include <QString>
#include "platform/money.h"

namespace sales {

// The cents that "%.2f" writes of amount.toDouble(), where they are certain
// (negative: a '-' goes first). False for an amount exactly half a cent off,
// a negative amount that shows as zero ("-0.00") and amounts past the range
// where a double holds the units exactly: those are the formatter's.
bool CertainCents(platform::Money amount, bool& negative, int64_t& cents);

// What "%g" writes of a scaled quantity's value (mantissa x 10^-decimals),
// where it writes it plainly: `whole`, then, when fractionDigits is above 0,
// a point and `fraction` zero-padded to that many digits. False for a zero
// and for values of at most 0.0001, which are the formatter's.
struct ScaledParts {
    int whole = 0, fraction = 0, fractionDigits = 0;
};
bool CertainScaled(uint16_t scaled, ScaledParts& parts);

// QString::asprintf("%<width>.2f", amount.toDouble()), or "%-<width>.2f" when
// leftAligned.
QString AmountText(platform::Money amount, int width, bool leftAligned = false);
// QString::asprintf("%-16s", text.toLocal8Bit().constData()).
QString NameText16(const QString& text);
// QString::asprintf("%5g", tillstore::DecodeScaledNumber(scaled, sign)).
QString QuantityText(uint16_t scaled, int sign);
// QString::asprintf("%s %hu (%s), %.2hu:%.2hu, %.2hu-%.2hu-%.4hu", "Sale#",
// sale, till.toLocal8Bit().constData(), hour, minute, a, b, year).
QString SaleHeaderText(uint16_t sale, const QString& till, uint16_t hour, uint16_t minute, uint16_t a, uint16_t b,
                       uint16_t year);

} // namespace sales
