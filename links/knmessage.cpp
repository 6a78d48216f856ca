/*
 * Supplies the encoders that the messages share for words, longs, money, text and sets, and the
 * code that appends one entry of each item-list command. Text is converted to code page 1252
 * before it is cut or padded, so widths count bytes on the wire. It also takes in raw caller
 * messages, whose first byte decides whether a reply is expected.
 */
#include "links/knmessage.h"

#include "platform/money.h"

#include <cmath>
#include "platform/bytes.h"
#include "platform/cp1252.h"

namespace links {

QByteArray WordBytes(uint16_t v) {
    QByteArray b;
    platform::appendU16(b, v);
    return b;
}

QByteArray LongBytes(int32_t v) {
    QByteArray b;
    platform::appendU32(b, uint32_t(v));
    return b;
}

int32_t MoneyCents(double amount) {
    // A currency value holds four decimals; cents drop the last two toward zero.
    return int32_t(platform::Money::fromDouble(amount).cents(platform::Rounding::TowardZero));
}

QByteArray MoneyBytes(double amount) { return LongBytes(MoneyCents(amount)); }

// Gives exactly n bytes: longer text is cut, shorter text is filled with spaces.
QByteArray PadText(int n, const QByteArray& text) {
    QByteArray out = text.left(n);
    if (out.size() < n) out.append(QByteArray(n - out.size(), ' '));
    return out;
}

QByteArray PadText(int n, const QString& text) { return PadText(n, platform::toCp1252(text)); }

QByteArray CutText(int n, const QString& text) { return platform::toCp1252(text).left(n); }

QByteArray SetBytes(const TknSet& set) {
    QByteArray out(32, '\0');
    // Member k is bit k % 8 of byte k / 8, lowest bit first: member 10 sets the value 4 in byte 1.
    for (int k = 0; k < 256; ++k)
        if (set.test(size_t(k))) out[k / 8] = char(uint8_t(out[k / 8]) | (1u << (k % 8)));
    return out;
}

// Builds the payload anew and lists its bytes in decimal, so 0x41 0x05 reads "[65] [5] ".
QString TknMessage::GetdOutput() const {
    QString s;
    for (char c : PeekOutput()) s += QStringLiteral("[%1] ").arg(uint8_t(c));
    return s;
}

void TknmGeneric::MessageRaw(int length, const uint8_t* data) {
    // Empty or null input leaves the message as it was.
    if (length < 1 || !data) return;
    payload_ = QByteArray(reinterpret_cast<const char*>(data), length);
    // Kept from the caller's data, before the high bit is taken off below.
    originalType_ = data[0];
    // 0x85 is sent as 0x05 with no reply expected; 0x80 itself is not above the limit and goes out
    // unchanged, expecting one.
    if (data[0] > 0x80) {
        payload_[0] = char(data[0] - 0x80);
        ExpectReply = false;
    } else {
        ExpectReply = true;
    }
}

// The valid numbers have gaps, such as 21, 39 and 43 to 49, so a plain range check would not do.
bool IsValidKeyType(int t) {
    return (t >= 0 && t <= 20) || (t >= 22 && t <= 38) || (t >= 40 && t <= 42) || t == 50 || t == 51 ||
           t == 60 || t == 62 || (t >= 65 && t <= 68) || (t >= 71 && t <= 75);
}

void TknmSetKeyType::appendEntry(QByteArray& out, const TKey& k) const {
    out.append(char(k.KeyNumber));
    out.append(char(k.KeyType));
    out += WordBytes(k.KeyValue);
}

void TknmSetKeyDescription::appendEntry(QByteArray& out, const TKey& k) const {
    out.append(char(k.KeyNumber));
    out += PadText(16, k.Description);
}

// The number goes out as its low byte alone, and the description is added as it stands, without
// padding here.
void TknmSetPluDescription::appendEntry(QByteArray& out, const TPlu& p) const {
    out.append(char(p.PluNumber & 0xFF));
    out += p.Description;
}

void TknmSetPluPrice::appendEntry(QByteArray& out, const TPrice& p) const {
    out.append(char(p.PluNumber & 0xFF));
    out += LongBytes(p.Price);
}

void TknmSetPluBarcode::appendEntry(QByteArray& out, const TBarcode& b) const {
    out.append(char(b.PluNumber & 0xFF));
    out += b.Barcode;
}

void TknmSetNonPlu::appendEntry(QByteArray& out, const TNonPlu& n) const {
    out += LongBytes(n.ID);
    out += n.Name;
    out += LongBytes(n.Number1);
    out += LongBytes(n.Number2);
}

// Unlike the description, price and barcode entries, this one carries the whole number as a word.
void TknmSetPluCategory::appendEntry(QByteArray& out, const TPlu& p) const { out += WordBytes(p.PluNumber); }

void TknmSetPluModifiable::appendEntry(QByteArray& out, const TPlu& p) const { out += WordBytes(p.PluNumber); }

void TknmSetTax::appendEntry(QByteArray& out, const TTax& t) const {
    out.append(char(t.TaxNumber));
    out += WordBytes(t.Rate);
    out += LongBytes(t.Threshold);
    out += t.Name;
    out += SetBytes(t.TaxFlags);
}

// Eight bytes per item: two words and a long.
void TknmAddSaleItems::appendEntry(QByteArray& out, const TSaleItem& s) const {
    out += WordBytes(s.PluNumber);
    out += WordBytes(s.Quantity);
    out += LongBytes(s.UnitPrice);
}

void TknmCategoryLinkPlu::appendEntry(QByteArray& out, const TPlu& p) const { out += WordBytes(p.PluNumber); }

void TknmSetSystemString::appendEntry(QByteArray& out, const TSystemString& s) const {
    out.append(char(s.StringNumber));
    out += s.TheString;
}

} // namespace links
