#pragma once
// Typed access to the till programming records. A record class wraps a
// ByteView over the record's bytes (the store's own block, a caller's buffer
// or an owned Record<>) and names each field at its stored offset. Fields a
// class does not name are never touched, so reserved bytes survive a
// read-modify-write.
//
// Texts are single-byte Windows-1252, zero-terminated inside their field; a
// setter zero-fills the field behind the text.

#include <cstdint>
#include <vector>
#include <QByteArray>
#include <QDate>
#include <QString>

#include "platform/bytes.h"

namespace tillstore {

class RecordView {
public:
    RecordView() = default;
    explicit RecordView(platform::ByteView v) : v_(v) {}
    platform::ByteView bytes() const { return v_; }
    uint8_t* data() const { return v_.data(); }
    size_t size() const { return v_.size(); }

protected:
    void rebind(platform::ByteView v) { v_ = v; }
    platform::ByteView v_;
};

// Storage first, so the view can be bound to it in the constructor.
struct RecordStorage {
    explicit RecordStorage(size_t n) : storage_(n, 0) {}
    std::vector<uint8_t> storage_;
};

// An owned, zero-filled record of layout L (L::Size bytes, or more for a
// variable part). Copies own their bytes.
template <class L>
class Record : private RecordStorage, public L {
public:
    explicit Record(size_t size = L::Size) : RecordStorage(size), L(platform::ByteView(storage_.data(), storage_.size())) {}
    Record(const Record& o) : RecordStorage(o), L(platform::ByteView(storage_.data(), storage_.size())) {}
    Record& operator=(const Record& o) {
        storage_ = o.storage_;
        this->rebind(platform::ByteView(storage_.data(), storage_.size()));
        return *this;
    }
    const L& view() const { return *this; }
    QByteArray toByteArray() const { return QByteArray(reinterpret_cast<const char*>(storage_.data()), qsizetype(storage_.size())); }
};

// A date stored as three words: day, month, year.
inline void setDateWords(platform::ByteView v, size_t off, const QDate& d) {
    v.setU16(off, uint16_t(d.day()));
    v.setU16(off + 2, uint16_t(d.month()));
    v.setU16(off + 4, uint16_t(d.year()));
}
inline QDate dateWords(platform::ByteView v, size_t off) { return QDate(v.u16(off + 4), v.u16(off + 2), v.u16(off)); }

// Today's local date and the current time as the system clock gives them
// (tests substitute the clock).
QDate today();
QDateTime nowDateTime();

// A default record name: the word, a blank and the number ("%s %hu"); with
// cut13 the word is cut to 13 characters first ("%.13s %hu").
QString numberedName(const QString& word, unsigned number, bool cut13 = false);

} // namespace tillstore

// Accessor helpers for the record classes: getter and setter of one field.
#define TS_FIELD(type, getter, setter, off, rd, wr) \
    type getter() const { return type(v_.rd(off)); } \
    void setter(type x) const { v_.wr(off, x); }
#define TS_U8(g, s, off) TS_FIELD(uint8_t, g, s, off, u8, setU8)
#define TS_U16(g, s, off) TS_FIELD(uint16_t, g, s, off, u16, setU16)
#define TS_I16(g, s, off) TS_FIELD(int16_t, g, s, off, i16, setI16)
#define TS_U32(g, s, off) TS_FIELD(uint32_t, g, s, off, u32, setU32)
#define TS_I32(g, s, off) TS_FIELD(int32_t, g, s, off, i32, setI32)
#define TS_F64(g, s, off) TS_FIELD(double, g, s, off, f64, setF64)
#define TS_TEXT(g, s, off, width) \
    QString g() const { return v_.text(off, width); } \
    void s(const QString& x) const { v_.setTextZ(off, width, x); }
// A text that may fill its whole field; the following field ends it.
#define TS_TEXT_FULL(g, s, off, width) \
    QString g() const { return v_.text(off, width); } \
    void s(const QString& x) const { v_.setText(off, width, x); }
