#include "dataaccess/iorecords.h"

#include <cmath>
#include <stdexcept>

#include "platform/cp1252.h"

namespace dataaccess::io {

uint8_t* TIOView::at(const TIOField& f, TIOKind expected) const {
    if (f.kind != expected || f.offset < 0 || f.end() > size_)
        throw std::logic_error("interchange field used outside its record or as another kind");
    return p_ + f.offset;
}

int32_t TIOView::Int(const TIOField& f) const {
    const uint8_t* b = at(f, TIOKind::Int32);
    return int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
void TIOView::SetInt(const TIOField& f, int32_t v) {
    uint8_t* b = at(f, TIOKind::Int32);
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        b[i] = uint8_t(u >> (8 * i));
}
uint8_t TIOView::Byte(const TIOField& f) const { return *at(f, TIOKind::Byte); }
void TIOView::SetByte(const TIOField& f, uint8_t v) { *at(f, TIOKind::Byte) = v; }
double TIOView::Double(const TIOField& f) const {
    const uint8_t* b = at(f, TIOKind::Double);
    uint64_t u = 0;
    for (int i = 0; i < 8; ++i)
        u |= uint64_t(b[i]) << (8 * i);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
void TIOView::SetDouble(const TIOField& f, double v) {
    uint8_t* b = at(f, TIOKind::Double);
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i)
        b[i] = uint8_t(u >> (8 * i));
}
QString TIOView::Text(const TIOField& f) const {
    if (f.kind == TIOKind::Char1)
        return CharAsString(p_ + f.offset, 1);
    return CharAsString(at(f, TIOKind::Text), f.width);
}
void TIOView::SetText(const TIOField& f, const QString& s) {
    if (f.kind == TIOKind::Char1) {
        const QByteArray b = StringAsChar1(s);
        std::memcpy(at(f, TIOKind::Char1), b.constData(), 2);
        return;
    }
    const QByteArray b = StringAsChar(s, f.width);
    std::memcpy(at(f, TIOKind::Text), b.constData(), size_t(f.width));
}
uint64_t TIOView::Handle(const TIOField& f) const {
    uint64_t u;
    std::memcpy(&u, at(f, TIOKind::Handle64), 8);
    return u;
}
void TIOView::SetHandle(const TIOField& f, uint64_t v) { std::memcpy(at(f, TIOKind::Handle64), &v, 8); }

QByteArray StringAsChar(const QString& text, int width) {
    QByteArray field(width, '\0');
    const QByteArray b = platform::toCp1252(text);
    std::memcpy(field.data(), b.constData(), size_t(std::min<qsizetype>(b.size(), width)));
    return field;
}

QString CharAsString(const uint8_t* field, int width) {
    int n = 0;
    while (n < width && field[n] != 0)
        ++n;
    return platform::fromCp1252(reinterpret_cast<const char*>(field), n);
}

void Clear(std::span<const TIOField> fields, void* record) {
    uint8_t* p = static_cast<uint8_t*>(record);
    for (const TIOField& f : fields) {
        switch (f.kind) {
        case TIOKind::Reserved: break;
        case TIOKind::Byte: p[f.offset] = f.clearValue; break;
        default: std::memset(p + f.offset, 0, size_t(f.size())); break;
        }
    }
}

uint8_t* Create(std::span<const TIOField> fields, int size, bool clear) {
    if (!clear)
        return new uint8_t[size_t(size)];
    auto* p = new uint8_t[size_t(size)](); // gaps and reserved bytes zero too
    Clear(fields, p);
    return p;
}

void Destroy(uint8_t* record) { delete[] record; }

int32_t TimeAsSeconds(double dateTime) {
    const double s = std::nearbyint(dateTime * 86400.0); // the default rounding mode: halves to even
    if (!std::isfinite(s) || s > 2147483647.0 || s < -2147483648.0)
        return 0;
    return int32_t(s);
}

double SecondsAsTime(int32_t seconds) { return double(seconds) / 86400.0; }

QString TaxLevelCategoryField(const QString& categories) {
    return categories.isEmpty() ? QStringLiteral("0") : categories + QStringLiteral(",0");
}

int32_t PasswordAsNumber(const QString& password) {
    bool ok = false;
    const int32_t v = password.trimmed().toInt(&ok, 10);
    return ok ? v : 0;
}

} // namespace dataaccess::io
