#pragma once
// The lexical layer of RPL files: a cursor walks one line (a NUL-terminated
// byte string, normally ending in a newline), and each reader takes one
// field from it, checks it and stores it. Every RPL line kind reads its
// fields only through these readers, and other parts of the program use them
// to take comma-separated text apart.
//
// Separators are blanks, commas, semicolons and colons; one comma separates
// two fields, semicolons and colons count as blanks. A newline or the byte
// 255 ends the line.
//
// Every reader takes the cursor by reference, leaves it behind what it
// consumed and answers true when the field was accepted (stored, or empty
// or absent and left alone) and false when the line is malformed. A reader
// that answers false may have moved the cursor; the caller abandons the
// line. Readers report nothing themselves.
//
// Digits accumulate in 64 bits: a value beyond what the target can hold is
// over the maximum like any other value above it (70000 is never read as
// 4464 into a 16-bit target). An empty field and a missing trailing field
// leave the target as it was, in every reader; only an explicit "" empties
// a text.
//
// Pure functions of their arguments, any thread, except that the amount
// readers without a symbol argument take the currency symbol in force
// (tilltextfile.h).

#include <cstdint>
#include <QByteArray>

namespace tillstore {
class HashStruct;
class KeypadStruct;
class ListStruct;
class LevyStruct;
class TaxStruct;
} // namespace tillstore

namespace setup::rpl {

// ---- field separation
// Moves to the start of the next field: false when a line end comes first,
// true otherwise (the NUL included). A second comma stops the walk on
// itself: the field between the two commas is empty.
bool SkipToRPLField(const char*& cursor);
// After blanks: on a comma, a newline, the NUL or the byte 255.
bool RPLFieldEnds(const char*& cursor);
// After blanks: on a comma.
bool RPLAtComma(const char*& cursor);

// ---- numeric readers (decimal digits only)
// Word and Long: maximum 0 means the target's range; a field without digits
// or over the maximum leaves the target and is accepted only when a comma
// follows.
bool ReadRPLWord(uint16_t& target, const char*& cursor, uint16_t maximum = 0);
bool ReadRPLLong(uint32_t& target, const char*& cursor, uint32_t maximum = 0);
// The rest accept a field without digits or over the (inclusive) maximum
// when only blanks follow before the field's end (RPLFieldEnds), leaving the
// target as it was.
bool ReadRPLShort(uint16_t& target, const char*& cursor, uint32_t maximum);
bool ReadRPLNumber(uint16_t& target, const char*& cursor, uint32_t maximum);
bool ReadRPLByte(uint8_t& target, const char*& cursor, uint8_t maximum);
bool ReadRPLUnsigned(uint32_t& target, const char*& cursor, uint32_t maximum);
// A leading '-' or '+'; the maximum is compared with the magnitude. After a
// point at most two further digits are appended, unscaled ('1.5' is 15).
bool ReadRPLInteger(int32_t& target, const char*& cursor, int32_t maximum);
bool ReadRPLAnyInteger(int32_t& target, const char*& cursor);
// A leading '-'; up to three decimals. Never fails.
bool ReadRPLDouble(double& target, const char*& cursor);

// ---- amounts in hundredths ('12' 1200, '12.3' 1230, '12.345' 1234; a
// second point before two decimals is malformed)
// The currency symbol (a partial or missing one is accepted), then one '-'
// that is passed and ignored.
bool ReadRPLAmount(int32_t& target, const char*& cursor, const QByteArray& symbol);
bool ReadRPLAmount(int32_t& target, const char*& cursor);
// As ReadRPLAmount into 16 bits; over the maximum is malformed.
bool ReadRPLShortAmount(uint16_t& target, const char*& cursor, uint32_t maximum, const QByteArray& symbol);
bool ReadRPLShortAmount(uint16_t& target, const char*& cursor, uint32_t maximum);
// The symbol, an optional '-', the symbol again.
bool ReadRPLSignedMoney(int32_t& target, const char*& cursor, const QByteArray& symbol);
bool ReadRPLSignedMoney(int32_t& target, const char*& cursor);
// No symbol; blanks anywhere in the field are passed and a '-' anywhere
// makes it negative ('- 12.5' and '12.5-' are both -1250).
bool ReadRPLSignedAmount(int32_t& target, const char*& cursor);

// ---- texts (Windows-1252 bytes; at most `length` are kept)
// A text in double quotes without commas; "" is the empty text. An empty
// field or the line end leaves the text; an unquoted text is malformed.
bool ReadRPLQuotedText(QByteArray& text, const char*& cursor, int length);
// A quoted text as the export writes it: its "\xx" escapes decoded (an
// escaped text is up to three times as long), at most `length` bytes kept.
bool ReadRPLEscapedText(QByteArray& text, const char*& cursor, int length);
// A quoted text that may hold commas and newlines.
bool ReadRPLLongText(QByteArray& text, const char*& cursor, int length);
// The unquoted characters up to the next comma (trailing blanks and a
// newline kept); on an empty field the following field's text.
bool ReadRPLRawText(QByteArray& text, const char*& cursor, int length);

// ---- keyword: stores 2, 1 or 0 when the field contains keyword2, keyword1
// or keyword0 (tested in that order, case significant, substring). A null
// keyword is not tested. The line end is accepted and stores nothing.
bool ReadRPLKeyword(int16_t& target, const char*& cursor, const char* keyword1, const char* keyword0,
                    const char* keyword2);

// The "\xx" escapes of a quoted text written by the export, decoded in
// place ("\00" stays as written).
void UnescapeRPLText(QByteArray& text);
// The export's form of a quoted text: commas, double quotes, backslashes and
// control bytes as "\xx", so that the text reads back whole.
QByteArray EscapeRPLText(const QByteArray& text);

// ---- record operations shared by several line kinds
// Looks for a stored keypad named like the header of `keypad` (exact,
// case significant). Found: the stored 34-byte header is copied over the
// caller's, true. Not found: a number of 0 becomes the first empty slot's
// (0 when every slot is used); with a number the caller's keys are cleared
// for its layout; false. Stores nothing.
bool FindKeypadByName(const tillstore::KeypadStruct& keypad, const tillstore::ListStruct& keypads);

// The customer record of a member: the member index's, or for an unknown
// member the run's next free record number, which then moves on (when
// given). A record number of 0 means there is no room. Always true.
bool FindMemberRecord(uint16_t& record, uint32_t memberId, const tillstore::ListStruct& customers,
                      const tillstore::HashStruct& members, uint16_t* nextFree);
// The lowest empty customer slot from 1 that is not the one just handed out;
// 0 when none is left.
void AdvanceFreeCustomerNumber(uint16_t& nextFree, const tillstore::ListStruct& customers);

// Name, category set and active byte.
bool LevyRecordsEqual(const tillstore::LevyStruct& a, const tillstore::LevyStruct& b);
// Name, type, style, rate, threshold, display flag, category and price-level
// sets; false when either is missing.
bool TaxRecordsEqual(const tillstore::TaxStruct* a, const tillstore::TaxStruct* b);

} // namespace setup::rpl
