#pragma once
// Expected record images for the initialiser tests: a buffer of the fill
// byte with the fields a layout table names written at their offsets, so a
// test compares whole records byte for byte (unnamed bytes must keep the
// fill).

#include <cstdint>
#include <cstring>
#include <QByteArray>
#include <QDate>
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "tests/tillstore/storefixtures.h"

namespace recordimage {

constexpr char Fill = char(0xA5);

class Image {
public:
    explicit Image(size_t size, char fill = Fill) : b_(qsizetype(size), fill) {}
    Image& u8(size_t off, uint8_t v) { view().setU8(off, v); return *this; }
    Image& u16(size_t off, uint16_t v) { view().setU16(off, v); return *this; }
    Image& i16(size_t off, int16_t v) { view().setI16(off, v); return *this; }
    Image& i32(size_t off, int32_t v) { view().setI32(off, v); return *this; }
    Image& f64(size_t off, double v) { view().setF64(off, v); return *this; }
    Image& zero(size_t off, size_t len) { return bytes(off, len, 0); }
    Image& bytes(size_t off, size_t len, uint8_t v) { view().fill(off, len, v); return *this; }
    // Text then zeros up to the field's width.
    Image& text(size_t off, size_t width, const char* s) {
        QByteArray t = platform::toCp1252(QString::fromLatin1(s));
        view().fill(off, width, 0);
        view().copyIn(off, t.constData(), size_t(t.size()));
        return *this;
    }
    Image& date(size_t off, const QDate& d) { return u16(off, uint16_t(d.day())).u16(off + 2, uint16_t(d.month())).u16(off + 4, uint16_t(d.year())); }
    QByteArray& data() { return b_; }
    platform::ByteView view() { return platform::ByteView(b_); }

private:
    QByteArray b_;
};

using storefixtures::FixedClock;

// Byte-level difference report: the first differing offsets.
inline std::string firstDifferences(const QByteArray& got, const QByteArray& want) {
    std::string out;
    int shown = 0;
    for (qsizetype i = 0; i < std::min(got.size(), want.size()) && shown < 8; ++i)
        if (got[i] != want[i]) {
            out += "@" + std::to_string(i) + " got " + std::to_string(uint8_t(got[i])) + " want " +
                   std::to_string(uint8_t(want[i])) + "; ";
            ++shown;
        }
    if (got.size() != want.size()) out += "sizes differ";
    return out;
}

} // namespace recordimage
