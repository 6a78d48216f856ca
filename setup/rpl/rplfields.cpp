/*
 * Takes fields from a text line through a cursor passed by reference, and looks up or compares
 * store records for the line kinds. A reader first lets SkipToRPLField find the field, then
 * consumes characters itself or through scanDigits and scanPoints, and stores a value once it is
 * accepted. RPLFieldEnds and RPLAtComma decide whether a field that gave no value may pass. The
 * cursor stays where a reader stopped, so readers must be called in the order of the fields.
 */
#include "setup/rpl/rplfields.h"

#include <cstring>
#include <limits>

#include "setup/rpl/tilltextfile.h"
#include "tillstore/hashstruct.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/tenderrecords.h"

namespace setup::rpl {

namespace {

// Far above every maximum, far below overflow: digits beyond it are still
// consumed, the value stays over the maximum.
constexpr uint64_t Ceiling = uint64_t(1) << 62;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// The NUL is not counted here: callers test for it themselves, and SkipToRPLField answers true on
// it. The cast matters where char is signed, because byte 255 is then -1.
bool isLineEnd(char c) { return c == '\n' || uint8_t(c) == 255; }
void skipBlanks(const char*& c) {
    while (*c == ' ') ++c;
}
void accumulate(uint64_t& value, char digit) {
    if (value < Ceiling) value = value * 10 + uint64_t(digit - '0');
}

// Digits only.
bool scanDigits(const char*& c, uint64_t& value) {
    // '0' and an empty field both leave value at 0; the answer is what tells the callers which it
    // was.
    bool any = false;
    value = 0;
    while (isDigit(*c)) {
        accumulate(value, *c++);
        any = true;
    }
    return any;
}

// Digits and points. Integers (rule A): after the first point at most two
// further digits are taken; a second point before two were taken stops the
// taking. Amounts (rule B) are the same but that second point is malformed,
// and the value is then scaled to hundredths.
struct PointScan {
    bool any = false;        // a digit or a point was read
    bool malformed = false;  // amounts: a second point before two decimals
    uint64_t value = 0;
    int decimals = 0;
};
// Handles one digit or point and steps over it even when it is not taken, so '12.345' is consumed
// whole and gives 1234 with decimals 2. The caller must have checked the character, as anything
// but a point is treated as a digit. point and stopped live with the caller because
// ReadRPLSignedAmount passes blanks and signs between two steps.
void scanPointStep(const char*& c, PointScan& s, bool amount, bool& point, bool& stopped) {
    if (*c == '.') {
        s.any = true;
        if (!point)
            point = true;
        else if (s.decimals < 2 && !stopped) {
            // '1.2.3' comes here with decimals at 1: an integer keeps 12 and passes the rest, an
            // amount is malformed. '1.23.4' does not, its second point is just passed.
            if (amount) s.malformed = true;
            stopped = true;
        }
    } else {
        s.any = true;
        if (!point)
            accumulate(s.value, *c);
        else if (!stopped && s.decimals < 2) {
            accumulate(s.value, *c);
            ++s.decimals;
        }
    }
    ++c;
}
PointScan scanPoints(const char*& c, bool amount) {
    PointScan s;
    bool point = false, stopped = false;
    while (isDigit(*c) || *c == '.') {
        scanPointStep(c, s, amount, point, stopped);
        // The cursor is already behind the second point here.
        if (s.malformed) return s;
    }
    return s;
}
uint64_t toHundredths(const PointScan& s) {
    // '12' is value 12 without decimals, times 100; '12.3' is 123 with one, times 10; '12.34' is
    // 1234 and stays.
    const uint64_t scale = s.decimals == 0 ? 100 : s.decimals == 1 ? 10 : 1;
    // The largest factor is 100, so a value below Ceiling / 100 gives a product below Ceiling.
    // From there up the answer is Ceiling itself, which is over the limit of every amount reader.
    return s.value >= Ceiling / 100 ? Ceiling : s.value * scale;
}

// Each character of the symbol in turn is passed when it is there.
void passSymbol(const char*& c, const QByteArray& symbol) {
    for (char s : symbol) {
        // The cursor stays put for a symbol character that is missing. A NUL in the symbol is
        // skipped, or it would match the end of the line and carry the cursor past it.
        if (*c == s && s != '\0') ++c;
    }
}

template <class T>
bool readUnsigned(T& target, const char*& c, uint64_t maximum) {
    if (!SkipToRPLField(c)) return true;
    uint64_t v;
    const bool any = scanDigits(c, v);
    // What follows the digits is not looked at: '12x' stores 12 and leaves the cursor on the x.
    // Digits over the maximum fall through and pass at the field's end without a store.
    if (any && v <= maximum) {
        target = T(v);
        return true;
    }
    return RPLFieldEnds(c);
}

template <class T>
bool readWordLike(T& target, const char*& c, uint64_t maximum) {
    if (!SkipToRPLField(c)) return true;
    uint64_t v;
    const bool any = scanDigits(c, v);
    if (any && v <= maximum) {
        target = T(v);
        return true;
    }
    // Nothing there at all: the field is empty or absent.
    if (!any && RPLFieldEnds(c) && *c != ',') return true;
    // For a 16-bit target '70000,' is accepted and changes nothing, while '70000' as the last
    // field of the line is malformed.
    return RPLAtComma(c);
}

bool readSignedInteger(int32_t& target, const char*& c, uint64_t maximum) {
    if (!SkipToRPLField(c)) return true;
    bool negative = false;
    // One sign is passed at most, so '--5' gives no value and is malformed.
    if (*c == '-' || *c == '+') negative = *c++ == '-';
    // Without the amount rule the malformed flag stays false. A lone '.' counts as read and gives
    // 0.
    const PointScan s = scanPoints(c, false);
    if (s.any && s.value <= maximum) {
        // The callers cap maximum at Int32Max, so the value fits the target with either sign.
        target = negative ? int32_t(-int64_t(s.value)) : int32_t(s.value);
        return true;
    }
    return RPLFieldEnds(c);
}

uint64_t effectiveMaximum(uint64_t given, uint64_t typeMax) { return given < typeMax ? given : typeMax; }

constexpr uint64_t Int32Max = uint64_t(std::numeric_limits<int32_t>::max());

} // namespace

bool SkipToRPLField(const char*& c) {
    bool comma = false;
    for (;;) {
        const char ch = *c;
        if (ch == ' ' || ch == ';' || ch == ':') {
            ++c;
        } else if (ch == ',') {
            // The first comma is the separator. In '5,,7' with the cursor behind the 5, the walk
            // stops on the second comma, the reader finds no value there, and the next call passes
            // that comma and reaches the 7.
            if (comma) return true;
            comma = true;
            ++c;
        } else {
            return !isLineEnd(ch);
        }
    }
}

bool RPLFieldEnds(const char*& c) {
    skipBlanks(c);
    return *c == ',' || *c == '\0' || isLineEnd(*c);
}

bool RPLAtComma(const char*& c) {
    skipBlanks(c);
    return *c == ',';
}

bool ReadRPLWord(uint16_t& target, const char*& c, uint16_t maximum) {
    // 0 means the full range here; in ReadRPLShort a maximum of 0 lets no value but 0 through.
    return readWordLike(target, c, maximum == 0 ? 0xFFFF : maximum);
}

bool ReadRPLLong(uint32_t& target, const char*& c, uint32_t maximum) {
    return readWordLike(target, c, maximum == 0 ? 0xFFFFFFFFu : maximum);
}

bool ReadRPLShort(uint16_t& target, const char*& c, uint32_t maximum) {
    return readUnsigned(target, c, effectiveMaximum(maximum, 0xFFFF));
}

bool ReadRPLNumber(uint16_t& target, const char*& c, uint32_t maximum) { return ReadRPLShort(target, c, maximum); }

bool ReadRPLByte(uint8_t& target, const char*& c, uint8_t maximum) { return readUnsigned(target, c, maximum); }

bool ReadRPLUnsigned(uint32_t& target, const char*& c, uint32_t maximum) { return readUnsigned(target, c, maximum); }

bool ReadRPLInteger(int32_t& target, const char*& c, int32_t maximum) {
    // Widened before the sign is turned, because the lowest int32_t has no positive counterpart in
    // 32 bits. effectiveMaximum then brings its 2147483648 down to Int32Max.
    const uint64_t magnitude = maximum < 0 ? uint64_t(-int64_t(maximum)) : uint64_t(maximum);
    return readSignedInteger(target, c, effectiveMaximum(magnitude, Int32Max));
}

bool ReadRPLAnyInteger(int32_t& target, const char*& c) { return readSignedInteger(target, c, Int32Max); }

bool ReadRPLDouble(double& target, const char*& c) {
    if (!SkipToRPLField(c)) return true;
    bool negative = false;
    if (*c == '-') {
        negative = true;
        ++c;
    }
    bool any = false, point = false;
    uint64_t value = 0;
    int decimals = 0;
    while (isDigit(*c) || *c == '.') {
        if (*c == '.') {
            if (!point) {
                point = true;
            } else if (decimals < 3) {
                // The cursor stays on this point.
                any = true;
                // '1.2.3' stores 1.2, and the next reader starts at '.3'.
                break;
            }
        } else if (!point) {
            accumulate(value, *c);
        } else if (decimals < 3) {
            // '12.3456' becomes 12345 with three decimals; the 6 is passed but not taken.
            accumulate(value, *c);
            ++decimals;
        }
        any = true;
        ++c;
    }
    // A lone '-' has been consumed by now, but the target is left as it was.
    if (!any) return true;
    double r = double(value);
    // 12345 with three decimals is multiplied by 0.1 three times and ends at 12.345, give or take
    // the rounding of a double.
    for (int i = 0; i < decimals; ++i) r *= 0.1;
    target = negative ? -r : r;
    return true;
}

bool ReadRPLAmount(int32_t& target, const char*& c, const QByteArray& symbol) {
    if (!SkipToRPLField(c)) return true;
    passSymbol(c, symbol);
    if (*c == '-') ++c;
    const PointScan s = scanPoints(c, true);
    if (s.malformed) return false;
    const uint64_t v = toHundredths(s);
    // The highest amount is 21474836.47. A higher one leaves the target and is accepted when the
    // field ends behind it.
    if (s.any && v <= Int32Max) {
        target = int32_t(v);
        return true;
    }
    return RPLFieldEnds(c);
}

bool ReadRPLAmount(int32_t& target, const char*& c) { return ReadRPLAmount(target, c, CurrencySymbolInForce()); }

bool ReadRPLShortAmount(uint16_t& target, const char*& c, uint32_t maximum, const QByteArray& symbol) {
    if (!SkipToRPLField(c)) return true;
    passSymbol(c, symbol);
    if (*c == '-') ++c;
    const PointScan s = scanPoints(c, true);
    if (s.malformed) return false;
    if (!s.any) return RPLFieldEnds(c);
    const uint64_t v = toHundredths(s);
    // '655.35' is 65535 and fits; '655.36' makes the line malformed, where ReadRPLAmount accepts a
    // field over its limit and stores nothing.
    if (v > effectiveMaximum(maximum, 0xFFFF)) return false;
    target = uint16_t(v);
    return true;
}

bool ReadRPLShortAmount(uint16_t& target, const char*& c, uint32_t maximum) {
    return ReadRPLShortAmount(target, c, maximum, CurrencySymbolInForce());
}

bool ReadRPLSignedMoney(int32_t& target, const char*& c, const QByteArray& symbol) {
    if (!SkipToRPLField(c)) return true;
    passSymbol(c, symbol);
    bool negative = false;
    if (*c == '-') {
        negative = true;
        ++c;
    }
    // The symbol may stand on either side of the sign: with '$' as symbol both '$-5' and '-$5'
    // give -500.
    passSymbol(c, symbol);
    const PointScan s = scanPoints(c, true);
    if (s.malformed) return false;
    const uint64_t v = toHundredths(s);
    if (s.any && v <= Int32Max) {
        target = negative ? -int32_t(v) : int32_t(v);
        return true;
    }
    return RPLFieldEnds(c);
}

bool ReadRPLSignedMoney(int32_t& target, const char*& c) {
    return ReadRPLSignedMoney(target, c, CurrencySymbolInForce());
}

bool ReadRPLSignedAmount(int32_t& target, const char*& c) {
    if (!SkipToRPLField(c)) return true;
    PointScan s;
    bool negative = false, point = false, stopped = false;
    // Blanks between digits are passed too, so '1 000' is stored as 100000. Any character without
    // a branch ends the scan, and a value read before it is still stored.
    while (*c != ',' && *c != '\0' && !isLineEnd(*c)) {
        if (*c == ' ') {
            ++c;
        } else if (*c == '-') {
            negative = true;
            ++c;
        } else if (isDigit(*c) || *c == '.') {
            scanPointStep(c, s, true, point, stopped);
            if (s.malformed) return false;
        } else {
            break;
        }
    }
    const uint64_t v = toHundredths(s);
    if (s.any && v <= Int32Max) {
        target = negative ? -int32_t(v) : int32_t(v);
        return true;
    }
    return RPLFieldEnds(c);
}

bool ReadRPLQuotedText(QByteArray& text, const char*& c, int length) {
    if (!SkipToRPLField(c)) return true;
    if (*c != '"') return RPLFieldEnds(c);
    ++c;
    bool doubled = false;
    // Two quotes at the start are the empty text or the opening of a text in doubled quotes:
    // ""abc"" gives abc.
    if (*c == '"') {
        doubled = true;
        ++c;
    }
    QByteArray copied;
    bool any = false;
    while (*c != '"') {
        if (*c == ',' || *c == '\0' || isLineEnd(*c)) {
            if (doubled && !any) {
                text.clear();
                return true;
            }
            // The closing quote is missing. The caller's text is untouched, because copied is
            // handed over only after the loop.
            return false;
        }
        // Bytes beyond length are passed but not kept, so the cursor still reaches the closing
        // quote.
        if (copied.size() < length) copied.append(*c);
        any = true;
        ++c;
    }
    ++c;
    if (*c == '"') ++c;
    text = copied;
    return true;
}

bool ReadRPLEscapedText(QByteArray& text, const char*& c, int length) {
    QByteArray t = text;
    if (!ReadRPLQuotedText(t, c, length * 3 + 4)) return false;
    // Decoding comes before the cut to length; the other way round the cut could split an escape
    // such as \2C.
    UnescapeRPLText(t);
    text = t.left(length);
    return true;
}

bool ReadRPLLongText(QByteArray& text, const char*& c, int length) {
    if (!SkipToRPLField(c)) return true;
    if (*c != '"') return RPLFieldEnds(c);
    ++c;
    QByteArray copied;
    while (*c != '"') {
        // Newlines are text here, so the NUL or byte 255 has to stop the loop when the closing
        // quote is missing.
        if (*c == '\0' || uint8_t(*c) == 255) return false;
        if (copied.size() < length) copied.append(*c);
        ++c;
    }
    ++c;
    text = copied;
    return true;
}

bool ReadRPLRawText(QByteArray& text, const char*& c, int length) {
    if (!SkipToRPLField(c)) return true;
    if (*c == ',') ++c;
    QByteArray copied;
    while (*c != ',' && *c != '\0') {
        if (uint8_t(*c) == 255) return false;
        if (copied.size() < length) copied.append(*c);
        ++c;
    }
    text = copied;
    return true;
}

bool ReadRPLKeyword(int16_t& target, const char*& c, const char* keyword1, const char* keyword0,
                    const char* keyword2) {
    if (!SkipToRPLField(c)) return true;
    if (*c == '"') ++c;
    // At most 17 characters are gathered. In a longer field a keyword must lie within them, and
    // the cursor is left inside the field.
    QByteArray field;
    while (field.size() < 17 && *c != '"' && *c != ',' && *c != '\0' && !isLineEnd(*c)) field.append(*c++);
    if (*c == '"') ++c;
    const std::pair<const char*, int16_t> tests[] = {{keyword2, 2}, {keyword1, 1}, {keyword0, 0}};
    for (const auto& [keyword, value] : tests) {
        if (keyword && field.contains(keyword)) {
            target = value;
            return true;
        }
    }
    // An empty field between two commas holds no keyword of one or more letters and ends here as
    // malformed, unlike in the numeric readers.
    return false;
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // Marks a character that is no hexadecimal digit; UnescapeRPLText then keeps the backslash as
    // text.
    return -1;
}
} // namespace

void UnescapeRPLText(QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a backslash among the last two bytes stays.
        // Output is not decoded again: \5C41 gives the three characters \41, not the letter A.
        if (text[i] == '\\' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            const int v = hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]);
            if (v != 0) {
                out.append(char(v));
                i += 2;
                continue;
            }
        }
        out.append(text[i]);
    }
    text = out;
}

QByteArray EscapeRPLText(const QByteArray& text) {
    QByteArray out;
    for (char ch : text) {
        const uint8_t b = uint8_t(ch);
        // The unsigned byte is compared, since 0x80 to 0xFE would be negative in a signed char and
        // fall below 0x20. Those bytes are written as they are; a comma becomes \2C.
        if (b < 0x20 || b == 0x7F || b == 255 || ch == ',' || ch == '"' || ch == '\\')
            out.append(QString::asprintf("\\%.2X", unsigned(b)).toLatin1());
        else
            out.append(ch);
    }
    return out;
}

bool FindKeypadByName(const tillstore::KeypadStruct& keypad, const tillstore::ListStruct& keypads) {
    using tillstore::KeypadStruct;
    const QByteArray wanted = keypad.bytes().rawText(3, 20);
    uint16_t lastOccupied = 0;
    // Slot 0 is not looked at. The walk goes on past empty slots, because the name may stand in a
    // later one; the header copied then replaces a number given on the way.
    for (uint32_t n = 1; n < keypads.Capacity(); ++n) {
        uint8_t* record = nullptr;
        keypads.GetRecordPointer(n, record);
        const uint16_t number = record ? platform::ByteView(record, KeypadStruct::HeaderSize).u16(0) : 0;
        if (number == 0) {
            // With slots 1 and 2 used and 3 empty the number becomes 3. It is no longer 0 at the
            // next empty slot and so stays.
            if (keypad.number() == 0) keypad.setNumber(uint16_t(lastOccupied + 1));
            continue;
        }
        lastOccupied = uint16_t(n);
        if (platform::ByteView(record, KeypadStruct::HeaderSize).rawText(3, 20) == wanted) {
            keypad.bytes().copyIn(0, record, KeypadStruct::HeaderSize);
            return true;
        }
    }
    // The number is the caller's own or the one given in the loop above.
    if (keypad.number() != 0) keypad.ClearKeys();
    return false;
}

bool FindMemberRecord(uint16_t& record, uint32_t memberId, const tillstore::ListStruct& customers,
                      const tillstore::HashStruct& members, uint16_t* nextFree) {
    record = members.Lookup(memberId);
    // A lookup answer of 0 stands for an unknown member. The free number is taken before it moves
    // on; without nextFree the record stays 0.
    if (record == 0 && nextFree) {
        record = *nextFree;
        AdvanceFreeCustomerNumber(*nextFree, customers);
    }
    return true;
}

void AdvanceFreeCustomerNumber(uint16_t& nextFree, const tillstore::ListStruct& customers) {
    const uint32_t limit = std::min<uint32_t>(customers.Capacity(), 20000);
    for (uint32_t n = 1; n < limit; ++n) {
        // The number just handed out looks empty until its record is stored. No other number is
        // passed over, so a record must be stored before the one after it is asked for, or its
        // slot is found again.
        if (n == nextFree) continue;
        uint8_t* record = nullptr;
        if (customers.GetRecordPointer(n, record) && record == nullptr) {
            nextFree = uint16_t(n);
            return;
        }
    }
    nextFree = 0;
}

bool LevyRecordsEqual(const tillstore::LevyStruct& a, const tillstore::LevyStruct& b) {
    // The three ranges join up: 17 bytes from 0, 32 bytes from 17, then byte 49.
    return a.bytes().rawText(0, 17) == b.bytes().rawText(0, 17) &&
           std::memcmp(a.data() + 17, b.data() + 17, 32) == 0 && a.bytes().u8(49) == b.bytes().u8(49);
}

bool TaxRecordsEqual(const tillstore::TaxStruct* a, const tillstore::TaxStruct* b) {
    // Two missing records do not count as equal either.
    if (!a || !b) return false;
    return a->name() == b->name() && a->type() == b->type() && a->style() == b->style() && a->rate() == b->rate() &&
           a->threshold() == b->threshold() && a->displayOnReceipt() == b->displayOnReceipt() &&
           std::memcmp(a->data() + tillstore::TaxStruct::CategorySet, b->data() + tillstore::TaxStruct::CategorySet,
                       32) == 0 &&
           std::memcmp(a->data() + tillstore::TaxStruct::PriceLevelBits,
                       b->data() + tillstore::TaxStruct::PriceLevelBits, 6) == 0;
}

} // namespace setup::rpl
