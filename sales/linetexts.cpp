#include "sales/linetexts.h"

#include <cmath>
#include "tillstore/saleamounts.h"

namespace sales {

namespace {

// A text that its local 8-bit bytes (UTF-8) give back whole: one without a
// zero character, where %s stops, and without surrogates.
bool readsBackWhole(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() == 0 || c.isSurrogate()) return false;
    return true;
}

void pad(QString& text, int width, bool left) {
    const qsizetype fill = width - text.size();
    if (fill <= 0) return;
    if (left) text.append(QString(fill, QLatin1Char(' ')));
    else text.prepend(QString(fill, QLatin1Char(' ')));
}

void appendTwoDigits(QString& text, uint16_t v) {
    if (v < 10) text += QLatin1Char('0');
    text += QString::number(v);
}

} // namespace

bool CertainCents(platform::Money amount, bool& negative, int64_t& cents) {
    // The amount is units / 10000 as a double, which %.2f rounds to cents by
    // its exact binary value. Away from a half cent that value lies on the
    // same side of every rounding point as the units do, so the cents are the
    // units' own, halves away from zero.
    const int64_t v = amount.units();
    constexpr int64_t Limit = int64_t(1000000000000000);  // well inside a double's whole numbers
    const int64_t a = v < 0 ? -v : v;
    if (v <= -Limit || v >= Limit || a % 100 == 50 || (v < 0 && a <= 50)) return false;
    negative = v < 0;
    cents = (a + 50) / 100;
    return true;
}

bool CertainScaled(uint16_t scaled, ScaledParts& parts) {
    // Four digits at most, so %g's six significant digits give them back
    // exactly, without an exponent from above 0.0001 up.
    const int mantissa = scaled % 10000;
    const int decimals = scaled / 10000;
    int scale = 1;
    for (int i = 0; i < decimals; ++i) scale *= 10;
    if (mantissa == 0 || int64_t(mantissa) * 10000 <= scale) return false;
    parts.whole = mantissa / scale;
    parts.fraction = mantissa % scale;
    parts.fractionDigits = decimals;
    while (parts.fractionDigits > 0 && parts.fraction % 10 == 0) {
        parts.fraction /= 10;
        --parts.fractionDigits;
    }
    return true;
}

QString AmountText(platform::Money amount, int width, bool leftAligned) {
    bool negative = false;
    int64_t cents = 0;
    if (CertainCents(amount, negative, cents)) {
        QString text;
        text.reserve(width > 16 ? width : 16);
        if (negative) text += QLatin1Char('-');
        text += QString::number(cents / 100);
        text += QLatin1Char('.');
        appendTwoDigits(text, uint16_t(cents % 100));
        pad(text, width, leftAligned);
        return text;
    }
    const double d = amount.toDouble();
    switch (width) {
    case 9: return leftAligned ? QString::asprintf("%-9.2f", d) : QString::asprintf("%9.2f", d);
    case 11: return leftAligned ? QString::asprintf("%-11.2f", d) : QString::asprintf("%11.2f", d);
    default: {
        QString text = QString::asprintf("%.2f", d);
        pad(text, width, leftAligned);
        return text;
    }
    }
}

QString NameText16(const QString& text) {
    if (!readsBackWhole(text)) return QString::asprintf("%-16s", text.toLocal8Bit().constData());
    QString out = text;
    pad(out, 16, true);
    return out;
}

QString QuantityText(uint16_t scaled, int sign) {
    ScaledParts parts;
    if (!CertainScaled(scaled, parts)) return QString::asprintf("%5g", tillstore::DecodeScaledNumber(scaled, sign));
    QString text;
    if (sign < 0) text += QLatin1Char('-');
    text += QString::number(parts.whole);
    if (parts.fractionDigits > 0) {
        text += QLatin1Char('.');
        const QString f = QString::number(parts.fraction);
        for (qsizetype i = f.size(); i < parts.fractionDigits; ++i) text += QLatin1Char('0');
        text += f;
    }
    pad(text, 5, false);
    return text;
}

QString SaleHeaderText(uint16_t sale, const QString& till, uint16_t hour, uint16_t minute, uint16_t a, uint16_t b,
                       uint16_t year) {
    if (!readsBackWhole(till))
        return QString::asprintf("%s %hu (%s), %.2hu:%.2hu, %.2hu-%.2hu-%.4hu", "Sale#", sale,
                                 till.toLocal8Bit().constData(), hour, minute, a, b, year);
    QString text;
    text.reserve(32 + till.size());
    text += QLatin1String("Sale# ");
    text += QString::number(sale);
    text += QLatin1String(" (");
    text += till;
    text += QLatin1String("), ");
    appendTwoDigits(text, hour);
    text += QLatin1Char(':');
    appendTwoDigits(text, minute);
    text += QLatin1String(", ");
    appendTwoDigits(text, a);
    text += QLatin1Char('-');
    appendTwoDigits(text, b);
    text += QLatin1Char('-');
    const QString y = QString::number(year);
    for (qsizetype i = y.size(); i < 4; ++i) text += QLatin1Char('0');
    text += y;
    return text;
}

} // namespace sales
