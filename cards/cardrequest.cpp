/*
 * Implements the bounded field access of the request block and the copying of card settings into a
 * request. Numbers are put together byte by byte, so the result does not depend on the byte order
 * of the machine. An offset outside the block reads as zero or empty, and a write there is dropped
 * whole.
 */
#include "cards/cardrequest.h"

#include <algorithm>
#include <cstring>

#include "tillstore/systemsettings.h"

namespace cards {

RequestBlock RequestBlock::fromPayload(const QByteArray& payload) {
    RequestBlock b;
    const int n = std::min<int>(int(payload.size()), PayloadLimit);
    if (n > 0) std::memcpy(b.bytes_.data(), payload.constData(), size_t(n));
    return b;
}

uint16_t RequestBlock::u16(int at) const {
    // The last offset that fits a 16-bit field is 118.
    if (at < 0 || at + 2 > Size) return 0;
    return uint16_t(bytes_[size_t(at)] | (bytes_[size_t(at) + 1] << 8));
}

int32_t RequestBlock::i32(int at) const {
    if (at < 0 || at + 4 > Size) return 0;
    uint32_t v = 0;
    // Built from the highest byte down in an unsigned value, which keeps the shifts clear of
    // signed overflow.
    for (int i = 3; i >= 0; --i) v = (v << 8) | bytes_[size_t(at + i)];
    return int32_t(v);
}

void RequestBlock::setU16(int at, uint16_t v) {
    if (at < 0 || at + 2 > Size) return;
    bytes_[size_t(at)] = uint8_t(v);
    bytes_[size_t(at) + 1] = uint8_t(v >> 8);
}

void RequestBlock::setI32(int at, int32_t v) {
    if (at < 0 || at + 4 > Size) return;
    for (int i = 0; i < 4; ++i) bytes_[size_t(at + i)] = uint8_t(uint32_t(v) >> (8 * i));
}

QByteArray RequestBlock::text(int at, int width) const {
    if (at < 0 || at >= Size || width <= 0) return {};
    const int n = std::min(width, Size - at);
    const auto* p = reinterpret_cast<const char*>(bytes_.data() + at);
    // A field filled to its full width has no zero byte, so the width then ends the text.
    const void* zero = std::memchr(p, 0, size_t(n));
    return QByteArray(p, zero ? int(static_cast<const char*>(zero) - p) : n);
}

void RequestBlock::setText(int at, int width, const QByteArray& text) {
    if (at < 0 || at >= Size || width <= 0) return;
    const int n = std::min(width, Size - at);
    // Clearing the whole field first removes the tail of a longer earlier text.
    std::memset(bytes_.data() + at, 0, size_t(n));
    std::memcpy(bytes_.data() + at, text.constData(), size_t(std::min<int>(n, int(text.size()))));
}

void CopyCardSettings(const tillstore::SystemSettingsStruct& s, Thread_Struct& r) {
    // Latin-1 gives one byte per character, which keeps mask positions in step with card digits.
    r.CardMask = s.cardNumberMask().toLatin1().left(40);
    r.ApprovalSoftwareType = s.cardSoftwareChoice();
    r.ApprovalProgramFile = s.cardRequestFile();
    r.InputFolder = s.cardPaymentFile();
    r.BatchFolder = s.cardBatchPath();
    r.ItemText = s.cardItemText().toLatin1().left(40);
    r.MerchantIndex = uint32_t(s.cardMerchantNumber());
    r.SqlMode = s.sqlMode() != 0;
}

} // namespace cards
