#pragma once
// The replies a card request sends its till, byte for byte. Every reply is
// the data of one till message: byte 0 the message type (0), a 16-bit ID,
// a 16-bit result whose low byte is 0x46 (the type byte of the card
// messages) and whose high byte gives the outcome, then blank-padded texts
// without terminators. Numbers are little-endian.
//
//   approved, table form   69 bytes (53 when sent without its signature text)
//   approved, sale-ID form 53 bytes
//   refused, table form    39 bytes (a zero byte before the text)
//   refused, sale-ID form  38 bytes
//   drink maximum           3 bytes 'p' 'j' count

#include <cstdint>
#include <QByteArray>

namespace cards {

constexpr uint16_t ResultSignature = 0xFF46;    // approved; the customer signs
constexpr uint16_t ResultNoSignature = 0xF346;  // approved without a signature
constexpr uint16_t ResultRefused = 0x0046;

namespace approved {
constexpr int Size = 69, Id = 1, Result = 3, CardNumber = 5, Expiry = 21, Authorisation = 37, Signature = 53;
constexpr int FieldWidth = 16;
}
namespace saleapproved {
constexpr int Size = 53, Id = 1, Result = 3, Expiry = 5, CardNumber = 21, Authorisation = 37;
}
namespace refused {
constexpr int Size = 39, Id = 1, Result = 3, Reserved = 5, Text = 6, TextWidth = 33;
}
namespace salerefused {
constexpr int Size = 38, Id = 1, Result = 3, Text = 5, TextWidth = 33;
}
namespace drinkmax {
constexpr int Size = 3;
}

extern const char SignatureText[];  // "Signature Req'd"

// The text cut to `width` and filled with blanks up to it.
QByteArray BlankPadded(const QByteArray& text, int width);
// The message text of a refusal: cut to 33 characters, blank-filled up to
// padTo (32 or 33); filled to 32 the 33rd byte stays zero.
QByteArray RefusalText(const QByteArray& text, int padTo);
// Every position of the mask that holds "*" masks the same position of the
// (16-character) card number field; positions beyond it are not applied.
QByteArray ApplyCardMask(const QByteArray& card, const QByteArray& mask);

// The full 69-byte table-form approval; the signature text is always in the
// record, and the sender leaves it off when the request's trim is 16.
QByteArray MakeApproved(uint16_t id, uint16_t result, const QByteArray& card, const QByteArray& expiry,
                        const QByteArray& authorisation);
QByteArray MakeSaleApproved(uint16_t id, const QByteArray& expiry, const QByteArray& card,
                            const QByteArray& authorisation);
// tableForm selects the 39-byte form.
QByteArray MakeRefusal(bool tableForm, uint16_t id, const QByteArray& text, int padTo);
QByteArray MakeDrinkMaximum(uint8_t allowed);

// Fields of a sent or prepared record.
uint16_t ReplyId(const QByteArray& record);
uint16_t ReplyResult(const QByteArray& record);

} // namespace cards
