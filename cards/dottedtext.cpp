/*
 * Builds dates, times and amounts digit by digit with fixed separators, so the locale has no part
 * in them, and filters text down to printable ASCII. The functions keep no state.
 */
#include "cards/dottedtext.h"

#include <cstdio>
#include <cstdlib>

namespace cards {

namespace {
QString two(int v) { return QString::number(v).rightJustified(2, QLatin1Char('0')); }
} // namespace

QString FormatDottedDate(const QDateTime& dt) {
    const QDate d = dt.date();
    return two(d.day()) + QLatin1Char('.') + two(d.month()) + QLatin1Char('.') +
           QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
}

QString FormatDottedDateTime(const QDateTime& dt) {
    const QTime t = dt.time();
    return FormatDottedDate(dt) + QLatin1Char(' ') + two(t.hour()) + QLatin1Char(':') + two(t.minute()) +
           QLatin1Char(':') + two(t.second());
}

// Blanks stay, while tabs, line breaks and zero bytes go, so the result can be shorter than the
// input.
QByteArray StripNonPrintable(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (char c : text)
        if (uint8_t(c) >= 0x20 && uint8_t(c) <= 0x7E) out.append(c);
    return out;
}

QString StripNonPrintable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() <= 0x7E) out.append(c);
    return out;
}

QByteArray SignedCentsText(int64_t cents) {
    // Integer arithmetic, so no locale and no rounding enter the text.
    const bool negative = cents < 0;
    // Negating as unsigned is defined even for the lowest int64_t. For -1234 this gives 1234, then
    // 12 and 34, so "-12.34"; for -5 the sign still shows, as "-0.05".
    const uint64_t a = negative ? uint64_t(0) - uint64_t(cents) : uint64_t(cents);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%llu.%02llu", negative ? "-" : "", (unsigned long long)(a / 100),
                  (unsigned long long)(a % 100));
    return QByteArray(buf);
}

QByteArray CentsText(int64_t cents) { return SignedCentsText(cents < 0 ? -cents : cents); }

} // namespace cards
