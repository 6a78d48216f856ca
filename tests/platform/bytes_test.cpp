/*
 * Pins down the exact bytes and characters that the platform helpers produce. The ByteView tests
 * write through a view and then look at the QByteArray beneath it, so a layout error cannot hide
 * behind a matching reader and writer. The code page tests cover the conversion that the text
 * fields' bytes also follow. The last test compares the digit writers with Qt's and printf's
 * output, value by value.
 */
#include <cstdint>
#include <cstdio>
#include <string>
#include <gtest/gtest.h>
#include "platform/bytes.h"
#include "platform/cp1252.h"
#include "platform/decimaltext.h"

using platform::ByteView;

TEST(ByteView, LittleEndianIntegersAtOffsets) {
    QByteArray buf(16, '\0');
    ByteView v(buf);
    // Offsets 1 and 3 are not aligned for their types. Bytes 0 and 7 are never written and must
    // stay zero, which the hex text shows as the "00" before "3412" and after "a1".
    v.setU16(1, 0x1234);
    v.setU32(3, 0xA1B2C3D4);
    v.setI64(8, -2);
    EXPECT_EQ(buf.toHex(), QByteArray("003412d4c3b2a100feffffffffffffff"));
    EXPECT_EQ(uint8_t(buf[1]), 0x34);
    EXPECT_EQ(uint8_t(buf[2]), 0x12);
    EXPECT_EQ(uint8_t(buf[3]), 0xD4);
    EXPECT_EQ(uint8_t(buf[6]), 0xA1);
    EXPECT_EQ(v.u16(1), 0x1234);
    EXPECT_EQ(v.u32(3), 0xA1B2C3D4u);
    // The same four bytes read as signed: the top bit of 0xA1 is set, so the value is negative.
    EXPECT_EQ(v.i32(3), int32_t(0xA1B2C3D4));
    EXPECT_EQ(v.i64(8), -2);
    EXPECT_EQ(v.u64(8), ~uint64_t(1));
}

TEST(ByteView, AccessOutsideTheBufferThrows) {
    QByteArray buf(4, '\0');
    ByteView v(buf);
    // The whole field must fit, not just its start: offset 1 plus 4 bytes ends at 5 in a buffer of
    // 4. Offset 0 ends exactly at 4 and is allowed.
    EXPECT_THROW(v.u32(1), std::out_of_range);
    EXPECT_THROW(v.setU16(3, 1), std::out_of_range);
    EXPECT_THROW(v.text(2, 3), std::out_of_range);
    EXPECT_NO_THROW(v.u32(0));
}

TEST(ByteView, TextFieldsStopAtZeroOrFieldEnd) {
    // Filled with 'x' so that a write past the field shows: byte 5 must still be 'x' after each
    // setText of five bytes.
    QByteArray buf(10, 'x');
    ByteView v(buf);
    v.setText(0, 5, QStringLiteral("ab"));
    EXPECT_EQ(buf.left(6), QByteArray("ab\0\0\0x", 6));
    EXPECT_EQ(v.text(0, 5), "ab");
    // Text that is too long is cut to the field and gets no closing zero, so reading has to stop
    // at the field's end. setTextZ below gives up one character to keep the last byte zero.
    v.setText(0, 5, QStringLiteral("abcdefg"));
    EXPECT_EQ(buf.left(6), QByteArray("abcdex"));
    EXPECT_EQ(v.text(0, 5), "abcde");
    v.setTextZ(0, 5, QStringLiteral("abcdefg"));
    EXPECT_EQ(buf.left(5), QByteArray("abcd\0", 5));
    // Each of the two characters is one byte in code page 1252, though two and three in UTF-8, so
    // one byte is left over for the zero.
    v.setText(0, 3, QString::fromUtf8("é€"));
    EXPECT_EQ(buf.left(3), QByteArray("\xE9\x80\0", 3));
    EXPECT_EQ(v.text(0, 3), QString::fromUtf8("é€"));
}

TEST(ByteView, SetsUseHighBitFirst) {
    QByteArray buf(32, '\0');
    ByteView v(buf);
    // Bit n lies in byte n / 8 under the mask 0x80 >> (n % 8). Bit 9 is byte 1, mask 0x40; bit 255
    // is byte 31, mask 0x01.
    v.setSetBit(0, 0, true);
    v.setSetBit(0, 9, true);
    v.setSetBit(0, 255, true);
    EXPECT_EQ(uint8_t(buf[0]), 0x80);
    EXPECT_EQ(uint8_t(buf[1]), 0x40);
    EXPECT_EQ(uint8_t(buf[31]), 0x01);
    EXPECT_TRUE(v.setBit(0, 9));
    EXPECT_FALSE(v.setBit(0, 8));
    v.setSetBit(0, 9, false);
    EXPECT_EQ(uint8_t(buf[1]), 0x00);
}

TEST(Cp1252, AllBytesRoundTrip) {
    QByteArray all;
    for (int i = 0; i < 256; ++i) all.append(char(i));
    QString s = platform::fromCp1252(all);
    ASSERT_EQ(s.size(), 256);
    EXPECT_EQ(s[0x80], QChar(0x20AC));
    EXPECT_EQ(s[0x9F], QChar(0x0178));
    // Code page 1252 has no character for 0x81. It maps to the code point of the same number,
    // without which the round trip would lose the byte.
    EXPECT_EQ(s[0x81], QChar(0x0081));
    EXPECT_EQ(platform::toCp1252(s), all);
    // A character outside the code page becomes a single '?', not one for each of its UTF-8 bytes.
    EXPECT_EQ(platform::toCp1252(QString::fromUtf8("a\u4e2db")), QByteArray("a?b"));
    EXPECT_EQ(platform::toCp1252(QString::fromUtf8("\u4e2d")), QByteArray("?"));
    EXPECT_TRUE(platform::toCp1252(QString()).isEmpty());
    // A part of a buffer is read to its length, zero bytes included.
    const QString part = platform::fromCp1252(all.constData() + 0x7F, 3);
    const QChar expected[] = {QChar(0x7F), QChar(0x20AC), QChar(0x0081)};
    EXPECT_EQ(part, QString(expected, 3));
    const QChar low[] = {QChar(0), QChar(1)};
    EXPECT_EQ(platform::fromCp1252(all.constData(), 2), QString(low, 2));
    EXPECT_TRUE(platform::fromCp1252(all.constData(), 0).isEmpty());
}

// The digit writers against the formatters whose texts they stand in for:
// QString::number for SpellDecimal, printf's "%*llu" and "%.*llu" for
// SpellPadded, in both character types.
TEST(DecimalText, SpellsAndPadsAsTheFormattersDo) {
    // Covers both signs, the steps where a digit is added, and the limits. INT64_MIN has no
    // positive counterpart in int64_t, so simply negating it would overflow.
    const int64_t signedValues[] = {0, 7, -7, 9, 10, -10, 99, 100, 65535, 2147483647, -2147483647 - 1,
                                    INT64_MAX, INT64_MIN};
    for (int64_t v : signedValues) {
        char16_t wide[platform::DecimalTextMax];
        char narrow[platform::DecimalTextMax];
        // SpellDecimal is given the end of the buffer and returns the first character. The text
        // runs from there to the end with no closing zero, so its length is the difference of the
        // two.
        char16_t* const wideEnd = wide + platform::DecimalTextMax;
        char* const narrowEnd = narrow + platform::DecimalTextMax;
        const char16_t* w = platform::SpellDecimal(v, wideEnd);
        const char* n = platform::SpellDecimal(v, narrowEnd);
        EXPECT_EQ(QString(reinterpret_cast<const QChar*>(w), wideEnd - w), QString::number(v)) << v;
        EXPECT_EQ(QByteArray(n, narrowEnd - n), QByteArray::number(qlonglong(v))) << v;
    }
    const uint64_t values[] = {0, 5, 10, 99, 123, 2026, 99999, UINT64_MAX};
    for (uint64_t v : values) {
        for (int width : {0, 1, 2, 3, 4, 12}) {
            for (char fill : {' ', '0'}) {
                if (fill == '0' && width == 0) continue;  // "%.0u" writes no digit for a zero
                char out[32];
                // SpellPadded works the other way round: it starts at out and returns the end. The
                // width is a minimum, so 123 at width 2 stays "123".
                const char* end = platform::SpellPadded(v, width, fill, out);
                char expected[40];
                std::snprintf(expected, sizeof expected, fill == ' ' ? "%*llu" : "%.*llu", width,
                              (unsigned long long)v);
                // The cast gives both iterators the same type, which the string constructor needs.
                EXPECT_EQ(std::string(static_cast<const char*>(out), end), std::string(expected)) << v << " width " << width << " fill '"
                                                                        << fill << "'";
                char16_t wide[32];
                const char16_t* wideEnd = platform::SpellPadded(v, width, char16_t(fill), wide);
                EXPECT_EQ(QString(reinterpret_cast<const QChar*>(wide), wideEnd - wide), QString::fromLatin1(expected));
            }
        }
    }
}
