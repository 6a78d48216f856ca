#pragma once
// Receipt templates and the escapes that let binary bytes travel in text.
//
// Area records carry receipt header and trailer templates written with
// readable insert tokens ("<Clerk_Name>" ...); the tills expect their own
// codes, "~" and one character. When the server itself prints for an area it
// expands the trailer with what it knows here. Hex escapes are a backslash
// and two hex digits ("\00" is a NUL byte and is never decoded inside a
// text); line-break escapes are "\0D" and "\0A".
//
// Texts are single-byte (Windows-1252) byte strings, since escapes and
// encoded values stand for bytes. Main thread; no state between calls.

#include <cstdint>
#include <QByteArray>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace tillstore {

class ListStruct;

// Cuts the text to the maximum length, replaces the insert tokens by till
// codes and the number behind each "~$" by its two-byte encoded value (low
// byte first). Answers the text.
QByteArray& TranslateReceiptTokens(QByteArray& text, uint16_t maxLength);
// Printer text as the till reads it: CR becomes CR LF, LF is dropped,
// "\00" becomes a NUL byte, every other byte is copied, while fewer than
// maxLength bytes are written (a CR at the limit writes both its bytes, so
// the result can be maxLength + 1 long: a caller with a hard limit cuts it).
QByteArray ConvertPrinterText(const QByteArray& source, int maxLength);
// A decimal number in one 16-bit word, as the tills read receipt values,
// exchange rates and keypad amounts: the ten-thousands digit says how many
// decimals are kept (3, 2, 1 or 0), the last four digits are the first four
// significant digits, cut (not rounded): below 10 thousandths + 30000,
// below 100 hundredths + 20000, below 1000 tenths + 10000, else the value
// mod 10000. 1.2345 gives 31234, 9.99999 gives 39999, 12345 gives 2345. The
// sign is dropped.
uint16_t EncodeFourDigitValue(double value);

// The area's receipt trailer expanded for printing by the server; empty when
// the area is not stored. The area store defaults to the process-wide one.
QString ExpandReceiptTrailer(uint16_t areaNumber, unsigned tillNumber, const ListStruct* areas = nullptr);
// The area's printer header, expanded the same way.
QString ExpandReceiptHeader(uint16_t areaNumber, unsigned tillNumber, const ListStruct* areas = nullptr);

// Inserts at the caret (the selection start) and leaves the caret after it.
void InsertTextAtCaret(QLineEdit* edit, const QString& text);
void InsertTextAtCaret(QPlainTextEdit* edit, const QString& text);
// Wraps lines longer than the width onto the next line (a new last line
// when there is none) and colours the memo red while its whole text, with
// CR LF line ends, is longer than maxLength.
void WrapMemoLines(QPlainTextEdit* memo, int width, int maxLength);

// Every byte of the first `count` (0 = all) that is not printable, and every
// comma, becomes a backslash and two upper-case hex digits; the result is
// cut to maxLength.
void EscapeNonPrintable(QByteArray& text, int maxLength, int count);
// Every NUL among the first `count` bytes becomes "\00"; the buffer becomes
// that result cut to maxLength. Answers the result's length.
int EscapeNulBytes(QByteArray& buffer, int maxLength, int count);
// Decodes hex escapes ("\x41" and "\\41" too); "\00" stays as written and an
// escaped 0 becomes 1, so no NUL appears inside a text.
void UnescapeHexText(QByteArray& text);
void UnescapeLineBreaks(QByteArray& text);
// Every backslash followed by "r" becomes CR LF (same length).
void FilterCarriageFromString(QByteArray& text);

} // namespace tillstore
