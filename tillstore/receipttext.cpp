#include "tillstore/receipttext.h"

#include <cmath>
#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>

#include "platform/clock.h"
#include "platform/cp1252.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

namespace {

const std::pair<const char*, const char*> tokens[] = {
    {"<Item_#>", "~1"},      {"<HH:MM:SS>", "~6"},        {"<Mem_Name>", "~A"},       {"<Mem_ID>", "~B"},
    {"<Clerk_Name>", "~C"},  {"<Clerk_ID>", "~D"},        {"<Rct_#>", "~2"},          {"<Term_Name>", "~V"},
    {"<Term_ID>", "~3"},     {"<DDMMMYY>", "~4"},         {"<HH:MM>", "~5"},          {"<Covers>", "~T"},
    {"<Print Job9999>", "~N"}, {"<Print Job999>", "~N3"}, {"<Print Job99>", "~N2"},
};

constexpr size_t TrailerOffset = 401;
constexpr size_t TrailerWidth = 513;
constexpr uint16_t TrailerExpansionLength = 508;
constexpr size_t HeaderOffset = 144;
constexpr size_t HeaderWidth = 257;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

// An RPL number at `at`: optional blanks, an optional "-", digits and at
// most three decimals. Answers the characters it used.
qsizetype readNumber(const QByteArray& t, qsizetype at, double& value) {
    qsizetype i = at;
    while (i < t.size() && t[i] == ' ') ++i;
    const qsizetype start = i;
    if (i < t.size() && t[i] == '-') ++i;
    qsizetype digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        qsizetype j = i + 1, decimals = 0;
        while (j < t.size() && decimals < 3 && t[j] >= '0' && t[j] <= '9') ++j, ++decimals;
        if (decimals) {
            i = j;
            digits += decimals;
        }
    }
    if (digits == 0) {
        value = 0;
        return 0;
    }
    value = t.mid(start, i - start).toDouble();
    return i - at;
}

QString twelveHour(const QTime& t, bool seconds) {
    int h = t.hour() % 12;
    if (h == 0) h = 12;
    QString s = QString::asprintf("%02d:%02d", h, t.minute());
    if (seconds) s += QString::asprintf(":%02d", t.second());
    return s + (t.hour() < 12 ? QStringLiteral(" am") : QStringLiteral(" pm"));
}

} // namespace

uint16_t EncodeFourDigitValue(double value) {
    const double a = std::fabs(value);
    // Digits past the fourth are cut, never rounded up: 9.99999 rounded
    // would carry into a fifth digit and read as 0.000. The nudge keeps a
    // typed 2.3 from reading as 2.29999...: the digits written are what count.
    auto scaled = [&](double f) { return int64_t(std::trunc(a * f + 1e-7)); };
    if (a < 10) return uint16_t(30000 + scaled(1000) % 10000);
    if (a < 100) return uint16_t(20000 + scaled(100) % 10000);
    if (a < 1000) return uint16_t(10000 + scaled(10) % 10000);
    return uint16_t(scaled(1) % 10000);
}

QByteArray ConvertPrinterText(const QByteArray& source, int maxLength) {
    QByteArray out;
    for (qsizetype i = 0; i < source.size() && out.size() < maxLength; ++i) {
        const char c = source[i];
        if (c == '\r') {
            out.append("\r\n", 2);
        } else if (c == '\n') {
            continue;
        } else if (source.mid(i, 3) == "\\00") {
            out.append('\0');
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray& TranslateReceiptTokens(QByteArray& text, uint16_t maxLength) {
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0) text.truncate(nul);
    if (text.size() > maxLength) text.truncate(maxLength);
    for (const auto& [token, code] : tokens) {
        const QByteArray t(token);
        for (qsizetype at = text.indexOf(t); at >= 0; at = text.indexOf(t, at)) text.replace(at, t.size(), code);
    }
    for (qsizetype at = text.indexOf("~$"); at >= 0; at = text.indexOf("~$", at + 1)) {
        double value = 0;
        const qsizetype used = readNumber(text, at + 2, value);
        const uint16_t code = EncodeFourDigitValue(value);
        const char bytes[2] = {char(code & 0xFF), char(code >> 8)};
        text.replace(at + 2, used, QByteArray(bytes, 2));
    }
    return text;
}

namespace {
QString expandAreaText(uint16_t areaNumber, unsigned tillNumber, const ListStruct* areas, size_t offset, size_t width);
}

QString ExpandReceiptTrailer(uint16_t areaNumber, unsigned tillNumber, const ListStruct* areas) {
    return expandAreaText(areaNumber, tillNumber, areas, TrailerOffset, TrailerWidth);
}

QString ExpandReceiptHeader(uint16_t areaNumber, unsigned tillNumber, const ListStruct* areas) {
    return expandAreaText(areaNumber, tillNumber, areas, HeaderOffset, HeaderWidth);
}

namespace {
QString expandAreaText(uint16_t areaNumber, unsigned tillNumber, const ListStruct* areas, size_t offset, size_t width) {
    if (!areas) {
        RecordStores* rs = RecordStores::instance();
        if (!rs) return QString();
        areas = &rs->store(StoreKind::Area);
    }
    const uint8_t* area = areaNumber ? FindRecordByNumber(areaNumber, *areas) : nullptr;
    if (!area || (area[0] | area[1]) == 0) return QString();
    const char* text = reinterpret_cast<const char*>(area + offset);
    QByteArray t(text, qsizetype(strnlen(text, width)));
    TranslateReceiptTokens(t, TrailerExpansionLength);

    const QDateTime now = platform::clock().now();
    const QLocale c = QLocale::c();
    QByteArray out;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t[i] != '~') {
            out.append(t[i]);
            continue;
        }
        if (++i >= t.size()) break;
        switch (t[i]) {
        case '3':
        case 'V': out.append(QByteArray::number(tillNumber)); break;
        case '4': out.append(c.toString(now.date(), QStringLiteral("dd-MMM-yyyy")).toLatin1()); break;
        case '5': out.append(twelveHour(now.time(), false).toLatin1()); break;
        case '6': out.append(twelveHour(now.time(), true).toLatin1()); break;
        case '7': out.append(QString::asprintf("%02d:%02d", now.time().hour(), now.time().minute()).toLatin1()); break;
        case 'E':
        case 'K':
        case 'P':
        case 'X': {
            // The till fills this line itself: the server drops it, break and all.
            qsizetype j = i + 1;
            while (j < t.size() && !isLineBreak(t[j])) ++j;
            if (j < t.size()) j += (j + 1 < t.size() && isLineBreak(t[j + 1])) ? 2 : 1;
            i = j - 1;
            break;
        }
        case 'R': return platform::fromCp1252(out);
        default: break;
        }
    }
    return platform::fromCp1252(out);
}
} // namespace

void InsertTextAtCaret(QLineEdit* edit, const QString& text) {
    const int p = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    QString t = edit->text();
    t.insert(p, text);
    edit->setText(t);
    edit->setCursorPosition(p + int(text.size()));
}

void InsertTextAtCaret(QPlainTextEdit* edit, const QString& text) {
    const int p = edit->textCursor().selectionStart();
    QString t = edit->toPlainText();
    t.insert(p, text);
    edit->setPlainText(t);
    QTextCursor c = edit->textCursor();
    c.setPosition(p + int(text.size()));
    edit->setTextCursor(c);
}

void WrapMemoLines(QPlainTextEdit* memo, int width, int maxLength) {
    if (width > 0) {
        QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        int caret = memo->textCursor().position();
        bool changed = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].size() <= width) continue;
            const QString rest = lines[i].mid(width);
            lines[i].truncate(width);
            changed = true;
            if (i + 1 < lines.size())
                lines[i + 1].prepend(rest);
            else
                lines << rest;
        }
        if (changed) {
            const QString text = lines.join(QLatin1Char('\n'));
            memo->setPlainText(text);
            // A caret that lands on a line break stays after it.
            if (caret != 0 && caret < text.size() && text[caret] == QLatin1Char('\n')) ++caret;
            QTextCursor c = memo->textCursor();
            c.setPosition(std::min(caret, int(text.size())));
            memo->setTextCursor(c);
        }
    }
    const QString text = memo->toPlainText();
    const qsizetype length = text.size() + text.count(QLatin1Char('\n'));  // line ends are CR LF on the till
    QPalette pal = QApplication::palette(memo);
    if (length > maxLength) pal.setColor(QPalette::Base, QColor(Qt::red));
    memo->setPalette(pal);
}

void EscapeNonPrintable(QByteArray& text, int maxLength, int count) {
    const qsizetype n = count <= 0 ? text.size() : std::min<qsizetype>(count, text.size());
    QByteArray out;
    for (qsizetype i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(text[i]);
        if (b >= 0x20 && b < 0x7F && b != ',')
            out.append(char(b));
        else
            out.append(QString::asprintf("\\%.2X", unsigned(b)).toLatin1());
    }
    out.append(text.mid(n));
    if (out.size() > maxLength) out.truncate(std::max(maxLength, 0));
    text = out;
}

int EscapeNulBytes(QByteArray& buffer, int maxLength, int count) {
    const qsizetype n = std::clamp<qsizetype>(count, 0, buffer.size());
    QByteArray out;
    for (qsizetype i = 0; i < n; ++i) {
        if (buffer[i] == '\0')
            out.append("\\00");
        else
            out.append(buffer[i]);
    }
    if (out.size() > maxLength) out.truncate(std::max(maxLength, 0));
    buffer = out;
    return int(out.size());
}

void UnescapeHexText(QByteArray& text) {
    qsizetype at = 0;
    for (;;) {
        const qsizetype b = text.indexOf('\\', at);
        if (b < 0) return;
        if (text.mid(b, 3) == "\\00") {
            at = b + 3;
            continue;
        }
        qsizetype i = b + 1;
        if (i < text.size() && text[i] == '\\') ++i;
        if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) ++i;
        if (i + 1 < text.size() && isHex(text[i]) && isHex(text[i + 1])) {
            int v = hexValue(text[i]) * 16 + hexValue(text[i + 1]);
            if (v == 0) v = 1;
            text.replace(b, i + 2 - b, QByteArray(1, char(v)));
            at = b + 1;
        } else {
            // Not an escape after all: only the marker goes.
            text.remove(b, i - b);
            at = b;
        }
    }
}

void UnescapeLineBreaks(QByteArray& text) {
    const std::pair<const char*, char> escapes[] = {{"\\0D", '\r'}, {"\\0A", '\n'}, {"\\0d", '\r'}, {"\\0a", '\n'}};
    for (;;) {
        bool any = false;
        for (const auto& [pattern, byte] : escapes) {
            const qsizetype at = text.indexOf(pattern);
            if (at < 0) continue;
            text.replace(at, 3, QByteArray(1, byte));
            any = true;
            break;
        }
        if (!any) return;
    }
}

void FilterCarriageFromString(QByteArray& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\\' && text[i + 1] == 'r') {
            text[i] = '\r';
            text[i + 1] = '\n';
            ++i;
        }
    }
}

} // namespace tillstore
