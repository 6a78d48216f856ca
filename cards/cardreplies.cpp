/*
 * Builds the fixed-size reply records and reads the ID and result back out of them. Each builder
 * starts from a zero-filled record, writes its numbers low byte first and copies padded texts to
 * the offsets of its form, so bytes not written stay zero, among them the message type at byte 0
 * of the approvals and refusals. Masking is a separate step: the builders copy the card number as
 * given, and callers apply ApplyCardMask beforehand.
 */
#include "cards/cardreplies.h"

#include <algorithm>

namespace cards {

const char SignatureText[] = "Signature Req'd";

namespace {
void put16(QByteArray& r, int at, uint16_t v) {
    r[at] = char(v & 0xFF);
    r[at + 1] = char(v >> 8);
}
// Copies exactly width bytes with no bounds check, so at + width must lie within the record.
void putText(QByteArray& r, int at, const QByteArray& text, int width) {
    const QByteArray t = BlankPadded(text, width);
    std::copy(t.begin(), t.end(), r.begin() + at);
}
} // namespace

QByteArray BlankPadded(const QByteArray& text, int width) {
    QByteArray t = text.left(width);
    if (t.size() < width) t.append(QByteArray(width - t.size(), ' '));
    return t;
}

// "Timeout" with padTo 32 becomes 7 letters, 25 blanks and one zero byte; with 33 the last byte is
// a blank too.
QByteArray RefusalText(const QByteArray& text, int padTo) {
    QByteArray t = text.left(refused::TextWidth);
    if (t.size() < padTo) t.append(QByteArray(padTo - t.size(), ' '));
    if (t.size() < refused::TextWidth) t.append(QByteArray(refused::TextWidth - t.size(), '\0'));
    return t;
}

QByteArray ApplyCardMask(const QByteArray& card, const QByteArray& mask) {
    QByteArray c = card;
    // The shortest of card, mask and field sets the range, so a short mask leaves the remaining
    // digits as they are.
    const int n = std::min<int>(int(std::min(c.size(), mask.size())), approved::FieldWidth);
    for (int i = 0; i < n; ++i)
        if (mask[i] == '*') c[i] = '*';
    return c;
}

QByteArray MakeApproved(uint16_t id, uint16_t result, const QByteArray& card, const QByteArray& expiry,
                        const QByteArray& authorisation) {
    QByteArray r(approved::Size, '\0');
    put16(r, approved::Id, id);
    put16(r, approved::Result, result);
    putText(r, approved::CardNumber, card, approved::FieldWidth);
    putText(r, approved::Expiry, expiry, approved::FieldWidth);
    putText(r, approved::Authorisation, authorisation, approved::FieldWidth);
    putText(r, approved::Signature, SignatureText, approved::FieldWidth);
    return r;
}

// Expiry comes before the card number here, the reverse of the table form, and the result is fixed
// to ResultSignature.
QByteArray MakeSaleApproved(uint16_t id, const QByteArray& expiry, const QByteArray& card,
                            const QByteArray& authorisation) {
    QByteArray r(saleapproved::Size, '\0');
    put16(r, saleapproved::Id, id);
    put16(r, saleapproved::Result, ResultSignature);
    putText(r, saleapproved::Expiry, expiry, approved::FieldWidth);
    putText(r, saleapproved::CardNumber, card, approved::FieldWidth);
    putText(r, saleapproved::Authorisation, authorisation, approved::FieldWidth);
    return r;
}

QByteArray MakeRefusal(bool tableForm, uint16_t id, const QByteArray& text, int padTo) {
    const int size = tableForm ? refused::Size : salerefused::Size;
    QByteArray r(size, '\0');
    // Both refusal forms have ID and result at the same offsets; only the start of the text
    // differs.
    put16(r, refused::Id, id);
    put16(r, refused::Result, ResultRefused);
    const QByteArray t = RefusalText(text, padTo);
    std::copy(t.begin(), t.end(), r.begin() + (tableForm ? refused::Text : salerefused::Text));
    return r;
}

QByteArray MakeDrinkMaximum(uint8_t allowed) {
    QByteArray r(drinkmax::Size, '\0');
    r[0] = 'p';
    r[1] = 'j';
    r[2] = char(allowed);
    return r;
}

uint16_t ReplyId(const QByteArray& record) {
    if (record.size() < 3) return 0;
    // The casts to uint8_t matter where char is signed: a byte of 0xFF would otherwise widen to -1
    // and spoil the high byte.
    return uint16_t(uint8_t(record[1]) | (uint8_t(record[2]) << 8));
}

uint16_t ReplyResult(const QByteArray& record) {
    if (record.size() < 5) return 0;
    return uint16_t(uint8_t(record[3]) | (uint8_t(record[4]) << 8));
}

} // namespace cards
