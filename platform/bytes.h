#pragma once
// Byte-record access: every record, frame and file block of the system is a
// byte buffer read and written at fixed offsets, little-endian. Layout classes
// wrap a ByteView and name the offsets; nothing relies on compiler struct layout.
//
// Offsets are constants of a layout, so an access outside the buffer is a
// programming error: it throws std::out_of_range rather than touching memory.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <QByteArray>
#include <QString>

namespace platform {

class ByteView {
public:
    ByteView() = default;
    ByteView(uint8_t* data, size_t size) : d_(data), n_(size) {}
    explicit ByteView(QByteArray& a) : d_(reinterpret_cast<uint8_t*>(a.data())), n_(size_t(a.size())) {}

    uint8_t* data() const { return d_; }
    size_t size() const { return n_; }

    uint8_t u8(size_t off) const { check(off, 1); return d_[off]; }
    int8_t i8(size_t off) const { return int8_t(u8(off)); }
    uint16_t u16(size_t off) const { check(off, 2); return uint16_t(d_[off] | (d_[off + 1] << 8)); }
    int16_t i16(size_t off) const { return int16_t(u16(off)); }
    uint32_t u32(size_t off) const {
        check(off, 4);
        return uint32_t(d_[off]) | (uint32_t(d_[off + 1]) << 8) | (uint32_t(d_[off + 2]) << 16) |
               (uint32_t(d_[off + 3]) << 24);
    }
    int32_t i32(size_t off) const { return int32_t(u32(off)); }
    uint64_t u64(size_t off) const { return uint64_t(u32(off)) | (uint64_t(u32(off + 4)) << 32); }
    int64_t i64(size_t off) const { return int64_t(u64(off)); }
    double f64(size_t off) const { uint64_t v = u64(off); double r; std::memcpy(&r, &v, 8); return r; }
    float f32(size_t off) const { uint32_t v = u32(off); float r; std::memcpy(&r, &v, 4); return r; }

    void setU8(size_t off, uint8_t v) const { check(off, 1); d_[off] = v; }
    void setU16(size_t off, uint16_t v) const { check(off, 2); d_[off] = uint8_t(v); d_[off + 1] = uint8_t(v >> 8); }
    void setI16(size_t off, int16_t v) const { setU16(off, uint16_t(v)); }
    void setU32(size_t off, uint32_t v) const {
        check(off, 4);
        for (int i = 0; i < 4; ++i) d_[off + i] = uint8_t(v >> (8 * i));
    }
    void setI32(size_t off, int32_t v) const { setU32(off, uint32_t(v)); }
    void setU64(size_t off, uint64_t v) const { setU32(off, uint32_t(v)); setU32(off + 4, uint32_t(v >> 32)); }
    void setI64(size_t off, int64_t v) const { setU64(off, uint64_t(v)); }
    void setF64(size_t off, double v) const { uint64_t u; std::memcpy(&u, &v, 8); setU64(off, u); }
    void setF32(size_t off, float v) const { uint32_t u; std::memcpy(&u, &v, 4); setU32(off, u); }

    // Fixed-width text field: single-byte Windows-1252 text ended by a zero
    // byte or by the end of the field.
    QString text(size_t off, size_t width) const;
    QByteArray rawText(size_t off, size_t width) const;
    // Writes at most `width` bytes and zero-fills the rest of the field; a
    // text as long as the field leaves no terminator (the readers stop at the
    // field's end). Use setTextZ for fields that must keep their terminator.
    void setText(size_t off, size_t width, const QString& s) const;
    void setRawText(size_t off, size_t width, const QByteArray& s) const;
    // Like setText but keeps the last byte of the field for the zero byte.
    void setTextZ(size_t off, size_t width, const QString& s) const;

    // 256-member set stored in 32 bytes: member n is byte n/8 under 0x80 >> (n%8).
    bool setBit(size_t off, unsigned n) const { return (u8(off + n / 8) & (0x80u >> (n % 8))) != 0; }
    void setSetBit(size_t off, unsigned n, bool on) const {
        uint8_t b = u8(off + n / 8);
        uint8_t m = uint8_t(0x80u >> (n % 8));
        setU8(off + n / 8, on ? uint8_t(b | m) : uint8_t(b & ~m));
    }

    void fill(size_t off, size_t len, uint8_t v) const { check(off, len); std::memset(d_ + off, v, len); }
    void copyIn(size_t off, const void* src, size_t len) const { check(off, len); std::memcpy(d_ + off, src, len); }
    void copyOut(size_t off, void* dst, size_t len) const { check(off, len); std::memcpy(dst, d_ + off, len); }
    ByteView sub(size_t off, size_t len) const { check(off, len); return ByteView(d_ + off, len); }

private:
    void check(size_t off, size_t len) const {
        if (off > n_ || len > n_ - off) throw std::out_of_range("byte record access outside the buffer");
    }
    uint8_t* d_ = nullptr;
    size_t n_ = 0;
};

// Little-endian appenders for building wire messages.
inline void appendU8(QByteArray& a, uint8_t v) { a.append(char(v)); }
inline void appendU16(QByteArray& a, uint16_t v) { a.append(char(v & 0xFF)); a.append(char(v >> 8)); }
inline void appendU32(QByteArray& a, uint32_t v) { for (int i = 0; i < 4; ++i) a.append(char((v >> (8 * i)) & 0xFF)); }

} // namespace platform
