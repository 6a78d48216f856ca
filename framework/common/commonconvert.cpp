#include "framework/common/commonconvert.h"

#include <cmath>
#include <cstring>
#include <QLocale>

#include "framework/common/exceptions.h"
#include "framework/common/strcon.h"
#include "platform/cp1252.h"

namespace framework {

namespace {

QChar localeDecimal() {
    const QString d = QLocale().decimalPoint();
    return d.isEmpty() ? QChar('.') : d.front();
}

QString two(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

struct Parts {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
};
Parts partsOf(TDateTime dt) {
    Parts p;
    if (!std::isfinite(dt)) return p;
    platform::decodeDate(dt, p.y, p.mo, p.d);
    platform::decodeTime(dt, p.h, p.mi, p.s, p.ms);
    return p;
}

QString pattern(int places) {
    return places <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(places, QLatin1Char('0'));
}

bool readInt(const QString& text, int& out) {
    if (text.isEmpty()) return false;
    for (QChar c : text)
        if (!c.isDigit() || c.unicode() > '9') return false;
    bool ok = false;
    out = text.toInt(&ok);
    return ok;
}

char* copyOut(const QByteArray& bytes) {
    char* p = new char[size_t(bytes.size()) + 1];
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    p[bytes.size()] = '\0';
    return p;
}

} // namespace

QString TCommonConvert::BooleanToString(bool b) const { return b ? QStringLiteral("Y") : QStringLiteral("N"); }
QString TCommonConvert::BooleanToSQLString(bool b) const { return b ? QStringLiteral("'Y'") : QStringLiteral("'N'"); }
QString TCommonConvert::BooleanToFullString(bool b) const { return b ? QStringLiteral("Yes") : QStringLiteral("No"); }
QString TCommonConvert::BooleanToBinary(bool b) const { return b ? QStringLiteral("1") : QStringLiteral("0"); }
bool TCommonConvert::StringToBoolean(const QString& text) const {
    return !text.isEmpty() && QStringLiteral("1TtYy").contains(text.front());
}

QString TCommonConvert::QuotedSQLString(const QString& text) const {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : text) {
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

QString TCommonConvert::DateToSQLString(TDateTime dt) const {
    const Parts p = partsOf(dt);
    const QString month = QLocale::c().monthName(std::clamp(p.mo, 1, 12), QLocale::ShortFormat);
    return QuotedSQLString(two(p.d) + QLatin1Char(' ') + month + QLatin1Char(' ') +
                           QStringLiteral("%1").arg(p.y, 4, 10, QLatin1Char('0')) + QLatin1Char(' ') + two(p.h) +
                           QLatin1Char(':') + two(p.mi) + QLatin1Char(':') + two(p.s));
}

QString TCommonConvert::DateToDisplayString(TDateTime dt) const {
    const Parts p = partsOf(dt);
    const QString month = QLocale().monthName(std::clamp(p.mo, 1, 12), QLocale::ShortFormat);
    return two(p.d) + QLatin1Char(' ') + month + QLatin1Char(' ') + QStringLiteral("%1").arg(p.y, 4, 10, QLatin1Char('0'));
}

QString TCommonConvert::TimeToDisplayString(TDateTime dt) const {
    const Parts p = partsOf(dt);
    return two(p.h) + QLatin1Char(':') + two(p.mi);
}

QString TCommonConvert::FloatToNPlaceString(double value, int places) const {
    return FormatFloatPattern(value, pattern(places), localeDecimal());
}

QString TCommonConvert::FloatToNPlaceStoredString(double value, int places) const {
    return FormatFloatPattern(value, pattern(places), QChar('.'));
}

QString TCommonConvert::FloatToCurrencyString(double value) const {
    return QLatin1Char('$') + FloatToNPlaceString(value, 2);
}

QString TCommonConvert::StringForFormatFloat(int places) const { return pattern(places); }

QString TCommonConvert::FloatToStringFull(double value) const {
    QString s = QString::number(value, 'g', 15);
    const QChar dec = localeDecimal();
    if (dec != QLatin1Char('.')) s.replace(QLatin1Char('.'), dec);
    return s;
}

double TCommonConvert::StringToFloat(const QString& text) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return 0.0;
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = user.toDouble(t, &ok);
    if (ok && std::isfinite(v)) return v;
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    v = c.toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

QString TCommonConvert::MinutesToDisplayString(int minutes) const {
    const int hours = minutes / 60;
    const int rest = minutes % 60;
    return QString::number(hours) + QLatin1Char(':') +
           (rest < 10 ? QLatin1Char('0') + QString::number(rest) : QString::number(rest));
}

double TCommonConvert::StringToMinutes(const QString& text) const {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) return StringToFloat(text.mid(colon + 1)) / 60.0 + StringToFloat(text.left(colon));
    const QString t = text.trimmed();
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = user.toDouble(t, &ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

TDateTime TCommonConvert::StringYYYYMMDDToDateTime(const QString& text) const {
    int y = 0, m = 0, d = 0;
    if (text.size() < 8 || !readInt(text.mid(0, 4), y) || !readInt(text.mid(4, 2), m) || !readInt(text.mid(6, 2), d))
        return 0;
    TDateTime out = 0;
    return platform::encodeDate(y, m, d, out) ? out : 0;
}

TDateTime TCommonConvert::StringHHNNToDateTime(const QString& text) const {
    int h = 0, n = 0;
    if (text.size() < 4 || !readInt(text.mid(0, 2), h) || !readInt(text.mid(2, 2), n)) return 0;
    TDateTime out = 0;
    return platform::encodeTime(h, n, 0, 0, out) ? out : 0;
}

QString TCommonConvert::StringsToString(const QStringList& list) const {
    QString out;
    for (const QString& line : list) {
        out += line;
        out += QLatin1Char(' ');
    }
    return out;
}

QString TCommonConvert::StringsToDelimString(const QStringList& list, const QString& delimiter,
                                             bool delimiterAfterLast) const {
    if (list.isEmpty()) return QString();
    qsizetype total = 0;
    for (const QString& line : list) total += line.size() + delimiter.size();
    QString out;
    out.reserve(total);
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i) out += delimiter;
        out += list[i];
    }
    if (delimiterAfterLast) out += delimiter;
    return out;
}

QStringList& TCommonConvert::DelimStringToStrings(const QString& text, const QString& delimiter,
                                                  QStringList& list) const {
    list.clear();
    if (text.isEmpty()) return list;
    if (delimiter.isEmpty()) {
        list.append(text);
        return list;
    }
    qsizetype pos = 0;
    while (pos < text.size()) {
        const qsizetype p = text.indexOf(delimiter, pos);
        if (p < 0) {
            list.append(text.mid(pos));
            break;
        }
        list.append(text.mid(pos, p - pos));
        pos = p + delimiter.size();
    }
    return list;
}

QStringList& TCommonConvert::DelimBracketStringToStrings(const QString& text, const QString& delimiter,
                                                         const QString& bracket, QStringList& list) const {
    list.clear();
    const bool hasDelim = delimiter.size() == 1;
    const bool hasBracket = bracket.size() == 1;
    const QChar d = hasDelim ? delimiter.front() : QChar();
    const QChar b = hasBracket ? bracket.front() : QChar();
    bool inside = false;
    QString current;
    for (QChar c : text) {
        if (hasBracket && c == b) {
            inside = !inside;
            current += c;
        } else if (hasDelim && c == d && !inside) {
            list.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) list.append(current);
    return list;
}

QString TCommonConvert::StringsToSQLString(const QStringList& list) const {
    qsizetype total = 2;
    for (const QString& line : list) total += line.size() + kLineMark.size();
    QString out;
    out.reserve(total + total / 64);
    out += QLatin1Char('\'');
    for (const QString& line : list) {
        for (QChar c : line) {
            if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
            out += c;
        }
        out += kLineMark;
    }
    out += QLatin1Char('\'');
    return out;
}

QStringList& TCommonConvert::SQLStringToStrings(const QString& text, QStringList& list) const {
    return DelimStringToStrings(text, kLineMark, list);
}

char* TCommonConvert::StringsToPChar(const QStringList& list) const {
    QString all;
    for (const QString& line : list) {
        all += line;
        all += QStringLiteral("\r\n");
    }
    return copyOut(platform::toCp1252(all));
}

QStringList TCommonConvert::PCharToStrings(const char* p) const {
    QStringList out;
    const QString text = PCharToString(p);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    if (start < text.size()) out.append(text.mid(start));
    return out;
}

QString TCommonConvert::PCharToString(const char* p) const {
    return p ? platform::fromCp1252(p, qsizetype(std::strlen(p))) : QString();
}

QString TCommonConvert::PCharToStringMove(char*& p) const {
    const QString s = PCharToString(p);
    FreePChar(p);
    p = nullptr;
    return s;
}

char* TCommonConvert::StringToPChar(const QString& text) const { return copyOut(platform::toCp1252(text)); }

char* TCommonConvert::StringToPChar(const QString& text, int size) const {
    if (size <= 0) return nullptr;
    QByteArray bytes = platform::toCp1252(text);
    if (bytes.size() > size - 1) bytes.truncate(size - 1);
    char* p = new char[size_t(size)];
    std::memset(p, 0, size_t(size));
    std::memcpy(p, bytes.constData(), size_t(bytes.size()));
    return p;
}

void TCommonConvert::StringToPChar(const QString& text, QByteArray& buffer) const {
    buffer = platform::toCp1252(text);
    buffer.append('\0');
}

void TCommonConvert::FreePChar(char* p) { delete[] p; }

QString TCommonConvert::IntegerToBinary(int32_t n) const {
    if (n == 0) return QString(32, QLatin1Char('0'));
    const int64_t v = n;
    uint64_t mag = uint64_t(v < 0 ? -v : v);
    QString digits;
    while (mag) {
        digits.prepend((mag & 1) ? QLatin1Char('1') : QLatin1Char('0'));
        mag >>= 1;
    }
    return n < 0 ? QLatin1Char('-') + digits : digits;
}

int32_t TCommonConvert::BinaryToInteger(const QString& text) const {
    uint32_t v = 0;  // 32-bit, as the original's integer arithmetic
    for (QChar c : text) v = (v << 1) | (c == QLatin1Char('1') ? 1u : 0u);
    return int32_t(v);
}

QString TCommonConvert::IntegerToRomanString(int n) const {
    static const struct {
        int value;
        const char* numeral;
    } table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                 {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
    QString out;
    for (const auto& row : table)
        while (n >= row.value) {
            out += QLatin1String(row.numeral);
            n -= row.value;
        }
    return out;
}

QString TCommonConvert::AlphaNumericIncrement(const QString& text) const {
    if (text.isEmpty()) return QStringLiteral("1");
    QString r(text);
    bool carry = true;
    for (qsizetype i = r.size() - 1; i >= 0 && carry; --i) {
        const char16_t c = r[i].unicode();
        if ((c >= 'a' && c <= 'y') || (c >= 'A' && c <= 'Y') || (c >= '0' && c <= '8')) {
            r[i] = QChar(char16_t(c + 1));
            carry = false;
        } else if (c == 'z') {
            r[i] = QLatin1Char('a');
        } else if (c == 'Z') {
            r[i] = QLatin1Char('A');
        } else if (c == '9') {
            r[i] = QLatin1Char('0');
        }
    }
    if (carry) {
        const char16_t first = text.front().unicode();
        if (first >= 'a' && first <= 'z') r.prepend(QLatin1Char('a'));
        else if (first >= 'A' && first <= 'Z') r.prepend(QLatin1Char('A'));
        else if (first >= '0' && first <= '9') r.prepend(QLatin1Char('1'));
    }
    if (r == text) r.prepend(QLatin1Char('1'));
    return r;
}

QString TCommonConvert::StringToSoundexString(const QString& text) const {
    static const TStringCollection str;
    const QString t = str.AZUpCase(str.Trim(text, QChar(' ')));
    if (t.isEmpty()) return QStringLiteral("0000");
    auto digit = [](QChar c) -> char {
        switch (c.unicode()) {
        case 'B': case 'F': case 'P': case 'V': return '1';
        case 'C': case 'G': case 'J': case 'K': case 'Q': case 'S': case 'X': case 'Z': return '2';
        case 'D': case 'T': return '3';
        case 'L': return '4';
        case 'M': case 'N': return '5';
        case 'R': return '6';
        default: return 0;
        }
    };
    QString code(t.front());
    bool havePrevious = false;
    QChar previous;
    for (qsizetype i = 1; i < t.size() && code.size() < 4; ++i) {
        const QChar c = t[i];
        if (havePrevious && c == previous) continue;
        if (const char d = digit(c)) code += QLatin1Char(d);
        previous = c;
        havePrevious = true;
    }
    while (code.size() < 4) code += QLatin1Char('0');
    return code;
}

} // namespace framework
