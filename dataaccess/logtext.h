#pragma once
// Numbers in the calls' log lines, written as printf's "%f" writes them (six
// decimals, "." whatever the locale), without a format text parsed at each
// call.

#include <cmath>
#include <cstdint>
#include <QString>

#include "platform/decimaltext.h"

namespace dataaccess {

inline QString LogFixed(double v) { return QString::number(v, 'f', 6); }

// A log line built in one text: its pieces and numbers written in place, as
// the same pieces joined with QString::number's texts would read.
class TLogLine {
public:
    explicit TLogLine(qsizetype reserve = 96) { text_.reserve(reserve); }
    TLogLine& operator<<(QLatin1StringView piece) {
        text_.append(piece);
        return *this;
    }
    // As QString::number(v).
    TLogLine& Int(qint64 v) {
        char16_t digits[platform::DecimalTextMax];
        char16_t* const end = digits + platform::DecimalTextMax;
        const char16_t* const begin = platform::SpellDecimal(v, end);
        text_.append(QStringView(begin, end - begin));
        return *this;
    }
    // As LogFixed(v). A value of at most six binary places (n / 64) has an
    // exact six-decimal text, written here; any other is rounded, and is
    // LogFixed's.
    TLogLine& Fixed(double v) {
        const double a = std::fabs(v);
        const double sixtyfourths = a * 64;
        if (!(a < 0x1p46) || sixtyfourths != std::trunc(sixtyfourths)) {
            text_.append(LogFixed(v));
            return *this;
        }
        const auto whole = uint64_t(a);
        // (a - whole) is k / 64 and its millionths k * 15625, both exact.
        auto millionths = uint32_t((a - double(whole)) * 1e6);
        // Negative zero is written "0.000000", as LogFixed writes it.
        if (v < 0)
            text_.append(u'-');
        Int(qint64(whole));
        char16_t fraction[7];
        fraction[0] = u'.';
        for (int i = 6; i >= 1; --i) {
            fraction[i] = char16_t(u'0' + millionths % 10);
            millionths /= 10;
        }
        text_.append(QStringView(fraction, 7));
        return *this;
    }
    QString Take() { return std::move(text_); }

private:
    QString text_;
};

} // namespace dataaccess
