/*
 * Converts between Windows-1252 bytes, QString and UTF-8, and implements ByteView's text fields on
 * top of that. Only bytes 0x80 to 0x9F need the table; the others equal their code point. The
 * field readers and writers check the whole field against the buffer before touching it.
 */
#include "platform/cp1252.h"
#include "platform/bytes.h"

#include <array>

namespace platform {

namespace {
// 0x80..0x9F; undefined positions keep the C1 control of the same value.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

char32_t cp1252ToUnicode(unsigned char b) {
    // For example, 0x85 reads entry 5 and gives U+2026, while 0xE9 stays U+00E9.
    if (b >= 0x80 && b < 0xA0) return kHigh[b - 0x80];
    return b;
}

int unicodeToCp1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
    // U+0081 is in the table and maps back to 0x81, but U+0080 is not and gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == c) return 0x80 + i;
    return -1;
}

QString fromCp1252(const char* data, qsizetype len) {
    QString out;
    // A length of zero or less returns before any byte is read.
    if (len <= 0) {
        out.reserve(len);
        return out;
    }
    // Every byte is one character: the text is written in place at its size.
    out.resize(len);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < len; ++i) {
        const uint8_t b = uint8_t(data[i]);
        to[i] = b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b);
    }
    return out;
}

void appendCp1252AsUtf8(std::string& to, const char* data, size_t len) {
    for (size_t i = 0; i < len;) {
        // Plain ASCII, nearly every text, goes across as it stands.
        size_t ascii = i;
        while (ascii < len && uint8_t(data[ascii]) < 0x80) ++ascii;
        to.append(data + i, ascii - i);
        if (ascii == len) return;
        const char32_t c = cp1252ToUnicode(uint8_t(data[ascii]));
        // Two bytes are enough below 0x800: 0xE9 becomes C3 A9. Byte 0x80, which is U+20AC, takes
        // the three-byte branch and becomes E2 82 AC. No table entry exceeds 16 bits, so a
        // four-byte form is never needed.
        if (c < 0x800) {
            to.push_back(char(0xC0 | (c >> 6)));
            to.push_back(char(0x80 | (c & 0x3F)));
        } else {
            to.push_back(char(0xE0 | (c >> 12)));
            to.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            to.push_back(char(0x80 | (c & 0x3F)));
        }
        i = ascii + 1;
    }
}

QByteArray cp1252ToUtf8(const char* data, qsizetype len) {
    qsizetype ascii = 0;
    while (ascii < len && uint8_t(data[ascii]) < 0x80) ++ascii;
    // All-ASCII text is copied once, without the intermediate std::string.
    if (ascii == len) return QByteArray(data, len);
    std::string out(data, size_t(ascii));
    appendCp1252AsUtf8(out, data + ascii, size_t(len - ascii));
    return QByteArray(out.data(), qsizetype(out.size()));
}

QString fromCp1252(const QByteArray& bytes) { return fromCp1252(bytes.constData(), bytes.size()); }

QByteArray toCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    if (text.isEmpty()) return out;
    // Every character is one byte: the bytes are written in place at their size.
    out.resize(text.size());
    char* to = out.data();
    for (QChar ch : text) {
        // Plain ASCII, nearly every text, goes across as it stands.
        if (ch.unicode() < 0x80) {
            *to++ = char(ch.unicode());
            continue;
        }
        // This works on UTF-16 units, so a character stored as a surrogate pair comes out as two
        // question marks.
        const int b = unicodeToCp1252(ch.unicode());
        *to++ = b < 0 ? '?' : char(b);
    }
    return out;
}

// ByteView text fields live here so bytes.h stays header-light.
QByteArray ByteView::rawText(size_t off, size_t width) const {
    check(off, width);
    size_t len = 0;
    while (len < width && d_[off + len] != 0) ++len;
    return QByteArray(reinterpret_cast<const char*>(d_ + off), qsizetype(len));
}

QString ByteView::text(size_t off, size_t width) const { return fromCp1252(rawText(off, width)); }

void ByteView::setRawText(size_t off, size_t width, const QByteArray& s) const {
    check(off, width);
    size_t len = std::min(width, size_t(s.size()));
    std::memcpy(d_ + off, s.constData(), len);
    // Clearing the rest keeps the tail of a longer earlier text from being read back.
    std::memset(d_ + off + len, 0, width - len);
}

void ByteView::setText(size_t off, size_t width, const QString& s) const { setRawText(off, width, toCp1252(s)); }

void ByteView::setTextZ(size_t off, size_t width, const QString& s) const {
    // Without this, width - 1 would wrap round to a huge size.
    if (width == 0) return;
    QByteArray b = toCp1252(s);
    // With width 4, "ABCDE" is cut to "ABC" and the zero fill supplies the last byte.
    if (size_t(b.size()) > width - 1) b.truncate(qsizetype(width - 1));
    setRawText(off, width, b);
}

} // namespace platform
