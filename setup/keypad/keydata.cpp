/*
 * Converts between what a key page shows and the numbers stored in one key. The readers at the top
 * turn text into numbers, the setters write them through the KeypadKey, and the reverse functions
 * find the entry that a stored value stands for. The key is passed as const yet is written: its
 * setters change the bytes it refers to. There is no shared state, but each pair of encoder and
 * decoder must be changed together, or stored keys select the wrong entry.
 */
#include "setup/keypad/keydata.h"

#include <cmath>

namespace setup::keypad {

using tillstore::KeypadKey;

namespace {

// Truncation toward zero of a scaled decimal. The nudge keeps a typed
// 2.3 from reading as 2.29999...: the operator's digits are what count.
int64_t truncScaled(double x, double factor) {
    const double v = x * factor;
    // 2.3 * 100 is 229.99999999999997 as a double and would be cut to 229. The nudge points away
    // from zero on both sides, so -2.3 gives -230, while 2.349 still gives 234.
    return int64_t(std::trunc(v + (v >= 0 ? 1e-7 : -1e-7)));
}

} // namespace

// " +7" gives 7 and "12a" gives 12; "-5" and an empty text give none, as no digit stands where the
// number should start.
std::optional<uint16_t> ReadUnsigned(const QString& text) {
    const QString t = text.left(40);
    qsizetype i = 0;
    while (i < t.size() && t[i].isSpace()) ++i;
    if (i < t.size() && t[i] == QLatin1Char('+')) ++i;
    const qsizetype start = i;
    uint32_t value = 0;
    while (i < t.size() && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
        // value is at most 65535 before this step, so the 32-bit sum can't wrap before the check.
        value = value * 10 + uint32_t(t[i].unicode() - '0');
        if (value > 65535) return std::nullopt;   // past the field: refused
        ++i;
    }
    if (i == start) return std::nullopt;
    return uint16_t(value);
}

// Stricter than ReadUnsigned: the whole trimmed text must be a number, so "12a" gives 0.
int ReadWhole(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

std::optional<double> ReadDecimal(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

QString Field40(const QString& text) { return text.left(40); }

void SetDisplayAndData(const KeypadKey& key, const QString& control, const QString& text) {
    const uint16_t type = key.keyType();
    // Text without a number leaves the stored data value as it was.
    auto unsignedData = [&] {
        if (auto v = ReadUnsigned(text)) key.setKeyData(*v);
    };
    if (control == QLatin1String("edt00String")) {
        if (type == 253) key.setKeyData(255);
        else unsignedData();
    } else if (control == QLatin1String("edtABCPDis")) {
        // Differs from the other types: text that is no number stores 0 here and does not keep the
        // old value.
        if (type == 6) key.setKeyData(uint16_t(ReadWhole(text)));
        else if (type == 50) key.setKeyData(0);
        else if (type == 255) key.setKeyData(1);
        else unsignedData();
    } else if (control == QLatin1String("edtCanSale")) {
        key.setKeyData(0);
    } else if (control == QLatin1String("edtSKeyID") || control == QLatin1String("edtGTData")) {
        unsignedData();
        return;   // these edits hold the number only
    } else if (control == QLatin1String("edtChar")) {
        // "A5" stores 65, the code of its first character, while the label and the prompt take the
        // whole text.
        key.setKeyData(text.isEmpty() ? 0 : uint16_t(text[0].unicode() & 0x7F));
        key.setPrintLabel(Field40(text));
    }
    key.setDisplayPrompt(Field40(text));
}

bool SetDiscountAmount(const KeypadKey& key, const QString& text) {
    const std::optional<double> v = ReadDecimal(text);
    if (!v) {
        key.setConversionRate(0);
        return true;
    }
    const int64_t hundredths = truncScaled(*v, 100);
    if (hundredths < -32768 || hundredths > 32767) return false;
    // Negative amounts are kept in two's complement: -1.5 becomes -150 and is stored as 65386.
    key.setConversionRate(uint16_t(int16_t(hundredths)));
    return true;
}

void ApplyRounding(const KeypadKey& key, int mode, const QString& amountText) {
    const uint16_t amount = ReadUnsigned(amountText).value_or(0);
    switch (mode) {
    case RoundNone: key.setKeyData(0); break;
    case RoundDown: key.setKeyData(uint16_t(100 + amount)); break;
    case RoundUpDown: key.setKeyData(amount); break;
    default: break;
    }
}

void SetActiveForTables(const KeypadKey& key, bool ticked) {
    // Keeps the high byte and builds the low one anew. With a high byte of 255 the low byte is 1
    // ticked and 0 unticked, otherwise 3 and 2: 1280 becomes 1283 or 1282.
    uint16_t v = uint16_t(key.keyData() & 0xFF00);
    const bool noNext = (v >> 8) == 255;
    if (ticked) v = uint16_t(v + (noNext ? 1 : 3));
    else if (!noNext) v = uint16_t(v + 2);
    key.setKeyData(v);
}

void SetReportBit(const KeypadKey& key, int bit, bool on) {
    uint16_t v = key.keyData();
    if (bit == 8) {
        // Bit 2 goes whether bit 8 is set or cleared: a value of 4 becomes 256 or 0.
        v = uint16_t(v & ~(1u << 2));
    }
    v = uint16_t(on ? (v | (1u << bit)) : (v & ~(1u << bit)));
    key.setKeyData(v);
}

void SetPriceLevelMode(const KeypadKey& key, int entry) {
    const int add = entry == 1 ? 100 : entry == 2 ? 200 : 0;
    // The hundreds hold the mode and the last two digits the level: 203 with entry 1 becomes 103.
    // SetNewLevel changes the other part, so level 4 turns 203 into 204.
    key.setKeyData(uint16_t(key.keyData() % 100 + add));
}

void SetNewLevel(const KeypadKey& key, int level) { key.setKeyData(uint16_t(key.keyData() / 100 * 100 + level)); }

std::optional<uint16_t> ReportCode(int id, bool today, bool previous) {
    switch (id) {
    case 1: return 65519;
    case 2: return 65518;
    case 3: return 65517;
    case 21: return 65492;
    case 22: return 65491;
    case 23: return 65490;
    case 24: return 65489;
    default: break;
    }
    if (id < 11 || id > 16) return std::nullopt;
    // Four adjoining blocks of six codes, counted downwards: 65516, 65510, 65504 and 65498 are the
    // codes of ID 11. ID 13 with today only is 65510 - 2 = 65508. No code occurs twice, which
    // ReportOfCode needs.
    const int base = today ? (previous ? 65498 : 65510) : (previous ? 65504 : 65516);
    return uint16_t(base - (id - 11));
}

ReportChoice ReportOfCode(uint16_t type, uint16_t code) {
    if (type == 257) return {code == 65517 ? 3 : code == 65518 ? 2 : 1};
    if (type == 260) return {code == 65489 ? 24 : code == 65490 ? 23 : code == 65491 ? 22 : 21};
    // Searches by encoding each choice, so it follows ReportCode by itself. An unknown code falls
    // back to entry 11 with both options off.
    for (int id = 11; id <= 16; ++id)
        for (bool today : {true, false})
            for (bool previous : {true, false})
                if (ReportCode(id, today, previous) == code) return {id, today, previous};
    return {11, false, false};
}

uint16_t ClockOnData(int jobCode) { return jobCode == 0 ? 65529 : uint16_t(65024 + jobCode); }

// Job code 12 is stored as 65036 and read back as 12. Data below 65024 gives a negative number,
// which is no job code.
int JobCodeOfData(uint16_t data) { return data == 65529 ? 0 : int(data) - 65024; }

QString TablePrefix(int option) {
    switch (option) {
    case 1: return QStringLiteral("*");
    case 2: return QStringLiteral("@");
    case 3: return QStringLiteral(" ");
    case 4: return QStringLiteral("#");
    default: return QString();
    }
}

int TableOptionOf(const QString& display, bool splitOffered) {
    if (display.isEmpty()) return 0;
    switch (display[0].unicode()) {
    case '*': return 1;
    case '@': return 2;
    case ' ': return 3;
    case '#': return splitOffered ? 4 : 0;
    default: return 0;
    }
}

void SetTableDisplay(const KeypadKey& key, int option, const QString& text) {
    // Cut after joining, so a prefix leaves 39 characters for the text.
    key.setDisplayPrompt(Field40(TablePrefix(option) + text));
    key.setKeyData(0);
}

uint16_t CategoryPair(const std::vector<int>& ticked) {
    const int first = ticked.size() > 0 ? ticked[0] & 0xFF : 0;
    const int second = ticked.size() > 1 ? ticked[1] & 0xFF : 0;
    // The first category is in the low byte: 3 and 7 give 7 * 256 + 3 = 1795. A missing one counts
    // as 0, and entries past the second are ignored.
    return uint16_t(second * 256 + first);
}

QString CurrencyText(const QString& entryText) {
    const qsizetype brace = entryText.indexOf(QLatin1Char('{'));
    return brace < 0 ? entryText : entryText.left(brace);
}

void StoreMultiList(const KeypadKey& key, const std::vector<uint16_t>& ids, uint16_t none) {
    key.setKeyData(ids.empty() ? none : ids[0]);
    // Unused slots are overwritten with none, or entries of a longer earlier list would reappear.
    // Entries past the tenth are dropped.
    for (int s = 0; s < 9; ++s)
        key.bytes().setU16(48 + 2 * size_t(s), size_t(s) + 1 < ids.size() ? ids[size_t(s) + 1] : none);
}

std::vector<uint16_t> MultiListOf(const KeypadKey& key, uint16_t none) {
    std::vector<uint16_t> out;
    if (key.keyData() != none) out.push_back(key.keyData());
    // An empty slot is skipped and does not end the list, so gaps close up and the order is kept.
    for (int s = 0; s < 9; ++s) {
        const uint16_t v = key.bytes().u16(48 + 2 * size_t(s));
        // Multi PLU keys list the slots below 60000, Multi Media every slot
        // but 65535.
        if (none == 60000 ? v < 60000 : v != none) out.push_back(v);
    }
    return out;
}

uint16_t MultiKeySlot(const KeypadKey& key, int slot) {
    return slot == 0 ? key.keyData() : key.bytes().u16(48 + 2 * size_t(slot - 1));
}

void SetMultiKeySlot(const KeypadKey& key, int slot, uint16_t value) {
    // Slot 1 is at byte 48 and slot 8 at 62, the same bytes the multi lists use, so the key's type
    // decides how they are read. Other slot numbers write nothing.
    if (slot == 0) key.setKeyData(value);
    else if (slot > 0 && slot < MultiKeySlots) key.bytes().setU16(48 + 2 * size_t(slot - 1), value);
}

QString PageKeyText(uint16_t type) {
    switch (type) {
    case 16: return QStringLiteral("Next item");
    case 17: return QStringLiteral("Previous item");
    case 251: return QStringLiteral("Page up");
    case 252: return QStringLiteral("Page down");
    default: return QString();
    }
}

} // namespace setup::keypad
