#pragma once
// The rules of the key data editors that need no widget: how the text of a
// key page's edit becomes the number a till reads, the encodings of the
// special key types (reports, clock-in, tables, categories, multi lists)
// and the decimal encoding of exchange rates shared with the update engine.
//
// Each function edits the 140-byte key it is given and nothing else; the
// caller marks the keypad changed when the edit came from the operator.
// Pure byte edits; any thread, though the editor uses them on the main one.

#include <cstdint>
#include <optional>
#include <vector>
#include <QString>

#include "tillstore/keypadrecord.h"
#include "tillstore/receipttext.h"

namespace setup::keypad {

// The keypad editor's amounts are encoded as the tills read every such value.
using tillstore::EncodeFourDigitValue;

// The first 40 characters read as an unsigned 16-bit decimal number
// (leading blanks skipped, reading stops at the first non-digit); none when
// the text does not start with a number. A number past 65535 keeps its low
// 16 bits, as the tills have always read it.
std::optional<uint16_t> ReadUnsigned(const QString& text);
// A whole number, 0 when the text is not one.
int ReadWhole(const QString& text);
// A decimal number; none when the text is not one.
std::optional<double> ReadDecimal(const QString& text);

// Text fields keep at most 40 characters.
QString Field40(const QString& text);

// ---- the ordinary key fields
// edt00String, edtABCPDis, edtCanSale, the display-only edits, edtSKeyID,
// edtGTData, edtChar: display string and data value by the key's type.
void SetDisplayAndData(const tillstore::KeypadKey& key, const QString& control, const QString& text);
// edtDAmount: the amount in hundredths at byte 44. False (the key keeps its
// amount) when the text is a number outside -327.68 ... 327.67; text that is
// not a number stores 0.
bool SetDiscountAmount(const tillstore::KeypadKey& key, const QString& text);
// The rounding modes by their list IDs.
enum RoundingMode { RoundNone = 1, RoundDown = 2, RoundUpDown = 3 };
// The data value of a rounding key: 0, 100 + amount, or amount.
void ApplyRounding(const tillstore::KeypadKey& key, int mode, const QString& amountText);
// "Active for tables" on a Clear or Delete key.
void SetActiveForTables(const tillstore::KeypadKey& key, bool ticked);
// The report bits of a Report key (249): bit 0..4, and the individual
// clerk option (bit 8, clears bit 2).
void SetReportBit(const tillstore::KeypadKey& key, int bit, bool on);
// cbxPLMode: 0 "Permanent", 1 "Full sale", 2 "Item only".
void SetPriceLevelMode(const tillstore::KeypadKey& key, int entry);
// ltbNewLevel: the level kept under the mode's hundreds.
void SetNewLevel(const tillstore::KeypadKey& key, int level);

// ---- the special key types
// The report code of a report entry (IDs 1-3, 11-16, 21-24); for 11-16 by
// "Default start" (today) and "Shift" (previous). None for any other ID.
std::optional<uint16_t> ReportCode(int entryId, bool today, bool previous);
struct ReportChoice {
    int entryId = 0;
    bool today = false, previous = false;
};
// The entry a stored report code selects for its key type (257, 258, 260).
ReportChoice ReportOfCode(uint16_t keyType, uint16_t code);

// Clock in: 65529 for the default entry (ID 0), else 65024 + job code.
uint16_t ClockOnData(int jobCode);
// The job-code entry a stored data value selects (0 for the default).
int JobCodeOfData(uint16_t data);

// The table option's prefix ("*", "@", " ", "#") and the option a display
// string starts with (option 4 only where Split Table Item is offered).
QString TablePrefix(int option);
int TableOptionOf(const QString& display, bool splitOffered);
// The display string of a table key: prefix + text within 40 characters.
void SetTableDisplay(const tillstore::KeypadKey& key, int option, const QString& text);

// A Category key: up to two ticked categories (list order) in one word.
uint16_t CategoryPair(const std::vector<int>& ticked);

// The currency entry's text up to its first "{".
QString CurrencyText(const QString& entryText);

// ---- the multi lists
// Multi PLU (none = 60000) and Multi Media (none = 65535): the first entry
// in the data value, the next nine in the slots at 48 ... 64.
void StoreMultiList(const tillstore::KeypadKey& key, const std::vector<uint16_t>& ids, uint16_t none);
std::vector<uint16_t> MultiListOf(const tillstore::KeypadKey& key, uint16_t none);
constexpr int MultiListMax = 10;

// A multi key: slot 0 is the data value, slots 1-8 the words at 48 ... 62;
// 255 is an empty slot.
constexpr int MultiKeySlots = 9;
uint16_t MultiKeySlot(const tillstore::KeypadKey& key, int slot);
void SetMultiKeySlot(const tillstore::KeypadKey& key, int slot, uint16_t value);

// The text a page key gets for a type (16, 17, 251, 252).
QString PageKeyText(uint16_t type);

} // namespace setup::keypad
