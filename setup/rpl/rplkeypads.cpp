// The Keypads section's lines and their export.
//
// Key lines, one letter pair per keypad model (K, KC, KL, D, E, W):
//   eK, "Name", R<row>, C<column>, L<level>, Key type, "Display prompt", "Print label", Data, "Password", Rate
//   eK, "Name", R.., C.., L.., 60, "l,r,c;l,r,c;...", "Print label", "Password"      (multi key)
//   eK, "Name", R.., C.., L.., 82, "PLU;PLU;...", "Print label", "Password"          (multi PLU)
//   eK, "Name", <key index 0-299>, Key type, ...                                  (by index)
//   eK, "Name", R0, C0, L0, Next key                                             (fast clerk)
//   eWC, "Name", R.., C.., L.., Font size, Bold, Colour, Key size                (touch-screen key looks)
//   dK, -1 | "Name"
// Handheld keypads (menus instead of keys):
//   eWK, "Name"      eWM, "Name", Menu ID, "Label", Sticky, Sorted      eWD, "Name", ID, Menu ID, Item ID, Link ID
//
// A line never re-reads an existing keypad as another model: a key line of
// another model, or a handheld line for a keypad with keys, is refused. A
// keypad that has no model yet (made by a till line, layout 0) takes the
// line's. A keypad store without a free number refuses new keypads.
#include <cstring>

#include "services/registry.h"
#include "setup/rpl/rplexport.h"
#include "setup/rpl/rplfields.h"
#include "setup/rpl/rplkeygrids.h"
#include "setup/rpl/rpllinekinds.h"
#include "setup/rpl/rpllookups.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/storeiterators.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {

using tillstore::KeypadKey;
using tillstore::KeypadMenu;
using tillstore::KeypadMenuItem;
using tillstore::KeypadStruct;
using tillstore::Record;

constexpr int NameLength = 16;
// Offset in the keypad record; LabelOffset has the same value but counts from the start of a key
// record.
constexpr size_t NameOffset = 3, NameWidth = 20;
constexpr size_t LabelOffset = 3, PromptOffset = 48, PasswordOffset = 94, TextWidth = 41;
// The code list shares its bytes with the display prompt, which also starts at 48. The key type
// decides which of the two a key holds, so a key must be read and written according to its type.
constexpr size_t CodeList = 48;
constexpr int CodeSlots = 8;
// EndOfKeys closes a multi-key list early, while NoPLU fills every unused multi-PLU slot; it lies
// above 20000, the highest PLU a list accepts.
constexpr uint16_t EndOfKeys = 255, NoPLU = 60000;
constexpr uint16_t KeyTypeNone = 0, KeyTypeFastProduct = 1, KeyTypeMultiKey = 60, KeyTypeMultiPLU = 82;
constexpr uint8_t NoModelYet = 0;
constexpr int32_t KeypadValueMax = 0x7FFFFFFF;

// What tells the key line kinds apart. listRows and listColumns bound only the triples of a
// multi-key list, and properties selects the WC form, which sets a key's looks instead of its
// function.
struct KindSpec {
    KeypadModel model;
    int listRows, listColumns;
    bool properties;
};

tillstore::RecordStores& stores() { return *tillstore::RecordStores::instance(); }
tillstore::ListStruct& keypads() { return stores().store(tillstore::StoreKind::Keypad); }

// Key indexes count from 0, but menu and item numbers count from 1, so the two helpers below
// subtract one: menu 1 lies at KeypadStruct::Menus itself.
size_t keyOffset(int k) { return KeypadStruct::Keys + KeypadKey::Size * size_t(k); }
size_t menuOffset(int n) { return KeypadStruct::Menus + KeypadMenu::Size * size_t(n - 1); }
size_t itemOffset(int n) { return KeypadStruct::MenuItems + KeypadMenuItem::Size * size_t(n - 1); }

// The keypad the line names, made when missing: its number, 0 when the line
// is refused. A stored keypad keeps its layout when the line's model is the
// one it is written as.
uint16_t keypadForLine(const QByteArray& name, KeypadModel model) {
    tillstore::ListStruct& store = keypads();
    Record<KeypadStruct> kp;
    kp.bytes().setRawText(NameOffset, NameWidth, name);
    kp.setLayoutType(LayoutOfModel(model));
    // The search works on kp itself: a hit leaves the stored number and layout there, a miss the
    // number a new keypad is to take.
    if (FindKeypadByName(kp, store)) {
        const uint16_t number = kp.number();
        if (kp.layoutType() == NoModelYet) {
            // The whole record is read back before it is changed, so what the keypad already holds
            // survives the new layout; only its keys are cleared for the new model.
            store.GetRecord(number, kp.data());
            kp.setLayoutType(LayoutOfModel(model));
            kp.ClearKeys();
            store.PutRecord(number, kp.data(), 0, 0, true);
            return number;
        }
        // Compares models, not layout codes: an eE line is accepted for a stored layout 6,
        // although a new keypad of that model would get 5. An eD line for it yields 0.
        return ModelOfLayout(kp.layoutType()) == model ? number : 0;
    }
    if (kp.number() == 0) return 0;  // no free keypad number
    // Stored at once, because the callers then read and write single keys or menus inside the
    // record by this number.
    store.PutRecord(kp.number(), kp.data(), 0, 0, true);
    return kp.number();
}

// The delete forms shared by every keypad line kind.
RplResult deleteKeypads(RplLine& line) {
    tillstore::ListStruct& tills = stores().tills();
    // Reads ahead on its own pointer, so the name form below can start again from the same field.
    // The result is ignored: unless a negative number was read, the field is taken as a name.
    const char* peek = line.cursor;
    int32_t first = 0;
    ReadRPLInteger(first, peek, 20000);
    if (first < 0) {
        keypads().FreeRecords();
        // Tills refer to keypads by number, so their references must go together with the records.
        tillstore::ClearTerminalsKeypad(tills);
        return RplResult::Accepted;
    }
    const char* c = line.cursor;
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, NameLength)) return RplResult::Malformed;
    Record<KeypadStruct> kp;
    kp.bytes().setRawText(NameOffset, NameWidth, name);
    kp.setNumber(0);
    // An empty or unknown name removes nothing and the line still counts as accepted.
    if (!name.isEmpty() && FindKeypadByName(kp, keypads())) {
        // Taken before the delete, because the tills are searched for this number afterwards.
        const uint16_t number = kp.number();
        keypads().DeleteRecord(kp.data());
        tillstore::RemoveKeypadFromTerminals(tills, number);
    }
    return RplResult::Accepted;
}

// Digits right after a position letter (blanks allowed between).
bool readPositionNumber(const char*& c, int maximum, int& value) {
    while (*c == ' ' || *c == '\t') ++c;
    if (*c < '0' || *c > '9') return false;
    int64_t v = 0;
    while (*c >= '0' && *c <= '9') {
        v = v * 10 + (*c++ - '0');
        // Tested after every digit, so v cannot overflow however long the number is: with a
        // maximum of 11, "12" is refused at its second digit.
        if (v > maximum) return false;
    }
    value = int(v);
    return true;
}

bool readLetterNumber(const char*& c, char letter, int maximum, int& value) {
    // Takes the letter in either case; the sum turns 'C' into 'c'.
    if (!SkipToRPLField(c) || (*c != letter && *c != char(letter + 'a' - 'A'))) return false;
    ++c;
    return readPositionNumber(c, maximum, value);
}

// Numbers of a list text, separated by any RPL separator; a token that is
// not a number, or is over its bound, reads as 0.
class ListTokens {
public:
    explicit ListTokens(const QByteArray& text) : text_(text) {}
    bool atEnd() {
        skip();
        return at_ >= text_.size();
    }
    // -1 when the text has no further token.
    int64_t next() {
        // Takes one whole token even if it is bad, so the following call starts at the next one.
        // The callers treat -1 and -2 alike, as the end of the list.
        skip();
        if (at_ >= text_.size()) return -1;
        int64_t v = 0;
        bool digits = true;
        for (; at_ < text_.size() && !separator(text_[at_]); ++at_) {
            const char ch = text_[at_];
            // The cap is tested before a digit is added, so v can reach 10000009 but never more.
            // It only prevents overflow; the real limits are applied by the callers.
            if (ch < '0' || ch > '9' || v > 1000000)
                digits = false;
            else
                v = v * 10 + (ch - '0');
        }
        return digits ? v : -2;
    }

private:
    static bool separator(char ch) { return ch == ' ' || ch == ',' || ch == ';' || ch == ':' || ch == '\t'; }
    // Runs of separators count as one, so "5;;7" holds two tokens and there is no empty one.
    void skip() {
        while (at_ < text_.size() && separator(text_[at_])) ++at_;
    }
    QByteArray text_;
    qsizetype at_ = 0;
};

// KeypadKey is a view, so a const key can still be written through its bytes. Slots 0 to 7 are
// two-byte codes at offsets 48 to 62.
void setCode(const KeypadKey& key, int slot, uint16_t code) { key.bytes().setU16(CodeList + 2 * size_t(slot), code); }
uint16_t codeAt(const KeypadKey& key, int slot) { return key.bytes().u16(CodeList + 2 * size_t(slot)); }

// One level, row, column triple of a multi-key list: the key there, -1 for
// an end (a 0, a value over its bound, or no key at that place).
int listKey(ListTokens& t, const KindSpec& spec) {
    // The list order is level, row, column, unlike the R, C, L of the line itself. The
    // initialisers run from left to right, which the parsing depends on: "1,2,3" on a K keypad is
    // level 1, row 2, column 3, key 5.
    const int64_t level = t.next(), row = t.next(), column = t.next();
    // Turns the negative results of next() and values over the limit into 0, which no position
    // uses.
    const auto bounded = [](int64_t v, int max) { return v < 0 || v > max ? 0 : int(v); };
    const int l = bounded(level, 2), r = bounded(row, spec.listRows), c = bounded(column, spec.listColumns);
    if (l == 0 || r == 0 || c == 0) return -1;
    // Yields -1 for a cell without a key, so such a triple ends the list just like a bad number.
    return KeyIndexAtPosition(spec.model, r, c, l);
}

// The first key goes into the key data and up to eight more into the slots, nine in all. On a K
// keypad "1,1,4;1,2,4" stores data 0, slot 0 = 4 and slot 1 = 255.
void applyMultiKeys(const KeypadKey& key, const QByteArray& text, const KindSpec& spec) {
    ListTokens t(text);
    const int first = listKey(t, spec);
    // Without a usable first key the stored data and codes stay as they were.
    if (first < 0) return;
    key.setKeyData(uint16_t(first));
    for (int slot = 0; slot < CodeSlots; ++slot) {
        const int k = listKey(t, spec);
        if (k < 0) {
            // Slots behind the end mark keep their old content, so a reader has to stop at it. A
            // list that fills all eight slots has no mark.
            setCode(key, slot, EndOfKeys);
            return;
        }
        setCode(key, slot, uint16_t(k));
    }
}

// The layout is that of the multi-key list, data first and then eight slots: "100;200" stores data
// 100, slot 0 = 200 and 60000 in slots 1 to 7.
void applyMultiPLUs(const KeypadKey& key, const QByteArray& text) {
    ListTokens t(text);
    const int64_t first = t.next();
    if (first >= 0 && first <= 20000) key.setKeyData(uint16_t(first));
    int slot = 0;
    if (first >= 0 && first <= 20000) {
        for (; slot < CodeSlots; ++slot) {
            const int64_t plu = t.next();
            if (plu < 0 || plu > 20000) break;
            setCode(key, slot, uint16_t(plu));
        }
    }
    // Also runs when the first PLU is unusable: slot is then still 0, so all eight slots are
    // emptied while the key data keeps its value.
    for (; slot < CodeSlots; ++slot) setCode(key, slot, NoPLU);
}

bool readKeyText(const KeypadKey& key, size_t offset, int length, const char*& c) {
    // Begins with the stored text, so a field the reader leaves untouched is written back
    // unchanged.
    QByteArray t = key.bytes().rawText(offset, TextWidth);
    if (!ReadRPLEscapedText(t, c, length)) return false;
    key.bytes().setRawText(offset, TextWidth, t);
    return true;
}

// The four values start from the stored looks and are set only after all have been read.
bool readProperties(const KeypadKey& key, const char*& c) {
    uint16_t font = key.fontSize(), bold = key.bold() ? 1 : 0, size = key.keySize();
    int32_t colour = key.colour();
    if (!ReadRPLShort(font, c, 0xFFFF) || !ReadRPLShort(bold, c, 0xFFFF) || !ReadRPLInteger(colour, c, KeypadValueMax) ||
        !ReadRPLShort(size, c, 0xFFFF))
        return false;
    key.setFontSize(font);
    // Only the lowest bit counts: 3 means bold, 2 does not.
    key.setBold(bold & 1);
    key.setColour(uint8_t(colour));
    // Keeps the lower seven bits, so 130 is stored as 2.
    key.setKeySize(uint8_t(size & 0x7F));
    return true;
}

// Which fields follow depends on the type just read. The key is changed along the way, so the
// caller must pass a working copy and drop it when this returns false.
bool readKeyFields(const KeypadKey& key, const char*& c, const KindSpec& spec) {
    uint16_t type = key.keyType();
    if (!ReadRPLShort(type, c, 0xFFFF)) return false;
    key.setKeyType(type);
    // For these two types the list stands in the prompt's place on the line and also in the
    // record, so a prompt must not be written as well.
    if (type == KeyTypeMultiKey || type == KeyTypeMultiPLU) {
        QByteArray list;
        if (!ReadRPLLongText(list, c, 60)) return false;
        if (type == KeyTypeMultiKey)
            applyMultiKeys(key, list, spec);
        else
            applyMultiPLUs(key, list);
    } else if (!readKeyText(key, PromptOffset, 16, c)) {
        return false;
    }
    if (!readKeyText(key, LabelOffset, 16, c)) return false;
    // A list key has already put its first entry into the key data, and its line has no data
    // field; reading one here would take the password for it.
    if (type != KeyTypeMultiKey && type != KeyTypeMultiPLU) {
        uint16_t data = key.keyData();
        if (!ReadRPLShort(data, c, 0xFFFF)) return false;
        key.setKeyData(data);
    }
    QByteArray password = key.bytes().rawText(PasswordOffset, TextWidth);
    if (!ReadRPLEscapedText(password, c, 17)) return false;
    key.bytes().setRawText(PasswordOffset, TextWidth, password);
    // Derived from the text, so an empty password clears the flag; the export goes by the flag and
    // not by the stored bytes.
    key.setPasswordSet(password.isEmpty() ? 0 : 1);
    if (type != KeyTypeMultiKey && type != KeyTypeMultiPLU) {
        int32_t rate = key.conversionRate();
        if (!ReadRPLInteger(rate, c, KeypadValueMax)) return false;
        key.setConversionRate(uint16_t(rate));
    }
    return true;
}

RplResult importKeyLine(RplLine& line, const KindSpec& spec) {
    // A WC line describes only the looks of a key and so deletes nothing; the other key kinds
    // share the keypad delete.
    if (line.mode == ModeDelete) return spec.properties ? RplResult::Accepted : deleteKeypads(line);
    const char* c = line.cursor;
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, NameLength) || name.isEmpty()) return RplResult::Malformed;
    const uint16_t number = keypadForLine(name, spec.model);
    if (number == 0) return RplResult::Malformed;
    tillstore::ListStruct& store = keypads();

    int keyIndex = -1;
    // Looks ahead without moving c, because the form by key index has to read this same field from
    // its start.
    const char* p = c;
    SkipToRPLField(p);
    if (*p == 'R' || *p == 'r') {
        c = p + 1;
        int row = 0, column = 0, level = 0;
        // These limits cover every model at once: 11 rows as on K, 18 columns as on E.
        // KeyIndexAtPosition then refuses what the line's own model lacks.
        if (!readPositionNumber(c, 11, row) || !readLetterNumber(c, 'C', 18, column) ||
            !readLetterNumber(c, 'L', 7, level))
            return RplResult::Malformed;
        // Must come before the position lookup, which answers -1 for all zeros. This form sets the
        // next fast-clerk key in the keypad's header, and a looks line has no use for it.
        if (row == 0 && column == 0 && level == 0) {
            if (spec.properties) return RplResult::Malformed;
            uint16_t next = 255;
            if (!ReadRPLShort(next, c, 255)) return RplResult::Malformed;
            // Only the header is read and written back, so the keys behind it are not touched.
            Record<KeypadStruct> header(KeypadStruct::HeaderSize);
            store.GetRecord(number, header.data(), 0, KeypadStruct::HeaderSize);
            // An unchanged value is neither stored nor flagged, which spares the tills a needless
            // update.
            if (header.fastClerkKey() != next) {
                header.setFastClerkKey(next);
                store.PutRecord(number, header.data(), 0, KeypadStruct::HeaderSize, true);
                FlagTillsForKeypad(line.run, number);
            }
            return RplResult::Accepted;
        }
        keyIndex = KeyIndexAtPosition(spec.model, row, column, level);
    } else {
        int32_t index = -1;
        if (!ReadRPLInteger(index, c, 300)) return RplResult::Malformed;
        // The reader lets 300 through, one above the last index, so the range is tested again; -1
        // then refuses the line below.
        keyIndex = index >= 0 && index < KeypadStruct::KeyCount ? index : -1;
    }
    if (keyIndex < 0) return RplResult::Malformed;

    Record<KeypadKey> key;
    // Only this key's bytes are fetched. They serve as defaults for the fields, and the edits stay
    // in the copy until PutRecord, so a line with a bad field leaves the stored key alone.
    store.GetRecord(number, key.data(), uint32_t(keyOffset(keyIndex)), KeypadKey::Size);
    if (spec.properties ? !readProperties(key, c) : !readKeyFields(key, c, spec)) return RplResult::Malformed;
    store.PutRecord(number, key.data(), uint32_t(keyOffset(keyIndex)), KeypadKey::Size, true);
    FlagTillsForKeypad(line.run, number);
    return RplResult::Accepted;
}

// ---- handheld keypads

// The common head of WK, WM and WD: the handheld keypad the line names,
// made when missing; 0 when refused.
uint16_t handheldForLine(const char*& c) {
    // Moves the caller's pointer past the name, so the menu or item fields can be read next.
    QByteArray name;
    if (!ReadRPLEscapedText(name, c, NameLength) || name.isEmpty()) return 0;
    return keypadForLine(name, KeypadModel::Handheld);
}

// Reads into a temporary, so value is unchanged on failure. The range also applies to a starting
// value that the field leaves as it is.
bool readBounded(int32_t& value, const char*& c, int32_t minimum, int32_t maximum) {
    int32_t v = value;
    if (!ReadRPLInteger(v, c, KeypadValueMax) || v < minimum || v > maximum) return false;
    value = v;
    return true;
}

RplResult importHandheldKeypad(RplLine& line) {
    if (line.mode == ModeDelete) return deleteKeypads(line);
    const char* c = line.cursor;
    const uint16_t number = handheldForLine(c);
    if (number == 0) return RplResult::Malformed;
    // The name is all that a WK line carries, so creating the keypad if needed and flagging its
    // tills is the whole job.
    FlagTillsForKeypad(line.run, number);
    return RplResult::Accepted;
}

// WM and WD have no delete form: a 'd' line is applied like an edit line.
RplResult importHandheldMenu(RplLine& line) {
    const char* c = line.cursor;
    const uint16_t number = handheldForLine(c);
    if (number == 0) return RplResult::Malformed;
    int32_t id = 1;
    if (!readBounded(id, c, 1, KeypadStruct::MenuCount)) return RplResult::Malformed;
    Record<KeypadMenu> menu;
    keypads().GetRecord(number, menu.data(), uint32_t(menuOffset(id)), KeypadMenu::Size);
    // The ID is both the slot number and the mark that the slot is in use, because the export
    // skips menus with ID 0.
    menu.setMenuId(uint8_t(id));
    QByteArray label = menu.bytes().rawText(1, 17);
    int32_t sticky = menu.sticky(), sorted = menu.sortOrder();
    if (!ReadRPLEscapedText(label, c, 16) || !readBounded(sticky, c, 0, 1) || !readBounded(sorted, c, 0, 2))
        return RplResult::Malformed;
    // Set only after sticky and sorted have been read too. The field is 17 bytes wide for a label
    // of at most 16 characters.
    menu.bytes().setRawText(1, 17, label);
    menu.setSticky(uint8_t(sticky));
    menu.setSortOrder(sorted);
    keypads().PutRecord(number, menu.data(), uint32_t(menuOffset(id)), KeypadMenu::Size, true);
    FlagTillsForKeypad(line.run, number);
    return RplResult::Accepted;
}

RplResult importHandheldItem(RplLine& line) {
    const char* c = line.cursor;
    const uint16_t number = handheldForLine(c);
    if (number == 0) return RplResult::Malformed;
    int32_t id = 1;
    if (!readBounded(id, c, 1, KeypadStruct::MenuItemCount)) return RplResult::Malformed;
    Record<KeypadMenuItem> item;
    keypads().GetRecord(number, item.data(), uint32_t(itemOffset(id)), KeypadMenuItem::Size);
    // The record holds the number counted from 0, so item 1 stores 0; the slot itself comes from
    // itemOffset.
    item.setWord0(uint16_t(id - 1));
    int32_t menu = item.menuId(), itemId = item.itemId(), link = item.linkId();
    if (!readBounded(menu, c, 0, 255) || !readBounded(itemId, c, 0, 40000) || !readBounded(link, c, 0, 2000))
        return RplResult::Malformed;
    // Menu ID 0 is allowed and takes the item out of use, as the export skips items without a
    // menu.
    item.setMenuId(uint8_t(menu));
    item.setItemId(uint16_t(itemId));
    item.setLinkId(uint16_t(link));
    keypads().PutRecord(number, item.data(), uint32_t(itemOffset(id)), KeypadMenuItem::Size, true);
    FlagTillsForKeypad(line.run, number);
    return RplResult::Accepted;
}

// ---- export

const char* prefixOf(KeypadModel model) {
    // The default serves Dextrel. Handheld keypads are written by writeHandheldKeypad and do not
    // come through here.
    switch (model) {
    case KeypadModel::Roziz445: return "eE";
    case KeypadModel::Roziz645: return "eD";
    case KeypadModel::Touch: return "eW";
    case KeypadModel::Concession: return "eKC";
    case KeypadModel::Loyalty: return "eKL";
    default: return "eK";
    }
}

void appendText(QByteArray& out, const KeypadKey& key, size_t offset, size_t width) {
    AppendQuotedRPLField(out, key.bytes().data() + offset, width);
}

void appendPassword(QByteArray& out, const KeypadKey& key) {
    // The flag decides: without it an empty text is written, whatever bytes the password field
    // still holds.
    if (key.passwordSet())
        appendText(out, key, PasswordOffset, 18);
    else
        out += "\"\"";
}

void appendPlainKeyFields(QByteArray& out, const KeypadKey& key) {
    AppendRPLFormat(out, "%i, ", int(key.keyType()));
    appendText(out, key, PromptOffset, 17);
    out += ", ";
    appendText(out, key, LabelOffset, 17);
    AppendRPLFormat(out, ", %hu, ", key.keyData());
    appendPassword(out, key);
    // The rate is stored in hundredths, so 150 is written as 1.50.
    AppendRPLFormat(out, ", %.2f", double(key.conversionRate()) * 0.01);
}

// The multi-key list: the data and then each code while it has a position.
void appendPositionList(QByteArray& out, const KeypadKey& key, KeypadModel model) {
    // The reverse of applyMultiKeys: data 0 with slots 4 and 255 on a K keypad becomes
    // "1,1,4;1,2,4;". If the data itself has no position, the list stays empty.
    KeyPosition p;
    if (!KeyPositionOfCode(model, key.keyData(), p)) return;
    AppendRPLFormat(out, "%i,%i,%i;", p.level, p.row, p.column);
    for (int slot = 0; slot < CodeSlots; ++slot) {
        // KeyPositionOfCode refuses 255, so the end mark stops the loop, as does a code that the
        // model cannot place.
        if (!KeyPositionOfCode(model, codeAt(key, slot), p)) break;
        AppendRPLFormat(out, "%i,%i,%i;", p.level, p.row, p.column);
    }
}

void appendKeyFields(QByteArray& out, const KeypadKey& key, KeypadModel model) {
    const uint16_t type = key.keyType();
    // Must mirror readKeyFields: list keys carry no data or rate field, since the data is the
    // first entry of the list.
    if (type != KeyTypeMultiKey && type != KeyTypeMultiPLU) {
        appendPlainKeyFields(out, key);
        return;
    }
    AppendRPLFormat(out, "%i, \"", int(type));
    if (type == KeyTypeMultiKey)
        appendPositionList(out, key, model);
    else
        out += tillstore::FormatKeyCodeList(key).toLatin1();
    out += "\", ";
    appendText(out, key, LabelOffset, 17);
    out += ", ";
    appendPassword(out, key);
}

void appendPropertiesLine(QByteArray& out, const QByteArray& quotedName, const KeyPosition& p, const KeypadKey& key) {
    out += "\r\neWC, ";
    out += quotedName;
    AppendRPLFormat(out, ", R%i, C%i, L%i, %i, %i, %i, %i", p.row, p.column, p.level, int(key.fontSize()),
                    key.bold() ? 1 : 0, int(key.colour()), int(key.keySize()));
}

void writeKeyKeypad(QByteArray& out, const KeypadStruct& kp) {
    const KeypadModel model = ModelOfLayout(kp.layoutType());
    const QByteArray quotedName = QuotedRPLText(kp.bytes().rawText(NameOffset, NameLength + 1));
    // The line break stands in front, so the fields can be appended piece by piece to a line that
    // is already open.
    const QByteArray head = "\r\n" + QByteArray(prefixOf(model)) + ", " + quotedName;
    out += head;
    // Written before the keys, in the same R0, C0, L0 form that importKeyLine takes for the
    // header.
    AppendRPLFormat(out, ", R0, C0, L0, %hu", kp.fastClerkKey());
    const bool touch = model == KeypadModel::Touch;
    QByteArray looks;
    for (const KeyPosition& p : ExportCellOrder(kp.layoutType())) {
        if (p.key < 0) continue;
        const KeypadKey key = kp.key(p.key);
        // The looks as stored, also of an empty key: an empty double-height
        // key shapes the screen as much as a full one.
        if (touch) {
            // Has to be built before the key may be cleared below, so that the looks are the
            // stored ones. The buffer is reused for each key.
            looks.resize(0);
            appendPropertiesLine(looks, quotedName, p, key);
        }
        out += head;
        AppendRPLFormat(out, ", R%i, C%i, L%i, ", p.row, p.column, p.level);
        // The touch screen's row 0 keys are written with the plain fields whatever their type, and
        // are never cleared.
        if (touch && p.row == 0) {
            appendPlainKeyFields(out, key);
        } else {
            // The working copy only: what the line carries for such keys.
            if (key.keyType() == KeyTypeNone) tillstore::ClearKeypadKey(key);
            // The prompt of a fast-product key is blanked in the copy, so its line carries an
            // empty text there.
            if (key.keyType() == KeyTypeFastProduct) key.bytes().setRawText(PromptOffset, TextWidth, QByteArray());
            appendKeyFields(out, key, model);
        }
        if (touch) out += looks;
    }
}

void writeHandheldKeypad(QByteArray& out, const KeypadStruct& kp) {
    const QByteArray quotedName = QuotedRPLText(kp.bytes().rawText(NameOffset, NameLength + 1));
    AppendRPLLine(out, "eWK, " + quotedName);
    for (int n = 1; n <= KeypadStruct::MenuCount; ++n) {
        const KeypadMenu m = kp.menu(n - 1);
        // ID 0 means an unused slot, as the import gives every menu it stores an ID from 1.
        if (m.menuId() == 0) continue;
        AppendRPLLine(out, "eWM, " + quotedName + QString::asprintf(", %i, ", int(m.menuId())).toLatin1() +
                               QuotedRPLText(m.bytes().rawText(1, 17)) +
                               QString::asprintf(", %hu, %i", uint16_t(m.sticky()), m.sortOrder()).toLatin1());
    }
    for (int n = 1; n <= KeypadStruct::MenuItemCount; ++n) {
        const KeypadMenuItem item = kp.menuItem(n - 1);
        // An item without a menu is unused. The ID written is the slot number n, so a later import
        // puts the item back into the same slot.
        if (item.menuId() == 0) continue;
        AppendRPLLine(out, "eWD, " + quotedName +
                               QString::asprintf(", %i, %hu, %hu, %hu", n, uint16_t(item.menuId()), item.itemId(),
                                                 item.linkId())
                                   .toLatin1());
    }
}

void writeKeypadSection(QByteArray& out, RplExportRun& run) {
    // The registry value only names the key type reference in the heading; when it is empty a
    // general wording is used, and the keypad lines do not depend on it.
    const QByteArray ref =
        services::ReadRegString(QStringLiteral("KeyTypeReference"), QStringLiteral("RPL"), services::HKEY_LOCAL_MACHINE)
            .toLatin1();
    const QByteArray reference = ref.isEmpty() ? QByteArray("the keypad key type list") : ref;
    const QByteArray position =
        "\"Name\" (16 characters), R# (Row # = 1-11), C# (Column # = 1-11), L# (Level # = 1-2), Key Type (0-255, "
        "refer to " +
        reference + "), ";
    const QByteArray k = "<e,d>K, " + position;
    const QByteArray lines[] = {
        "Dextrel Keypad = " + k +
            "\"Display Prompt\" (upto 16 characters), \"Print Label\" (upto 16 characters), Data (0-65535), "
            "\"Password\" (upto 16 characters)",
        "Delete all keypad types = dK, -1",
        "Note for Key R0, C0, L0 (Fast Clerk Next Key) format is = <e,d>K, \"Name\" (16 characters), R0, C0, L0, "
        "Next Key#",
        "Note for Key Type = 60 (Multi Key) format is = " + k +
            "\"Multi String\" (Key1#, Key2#, ... upto 9), \"Print Label\" (upto 16 characters), \"Password\" (upto 16 "
            "characters)",
        "Note for Key Type = 82 (Multi PLU) format is = " + k +
            "\"Multi PLU\" (PLU1#, PLU2#, ... upto 9), \"Print Label\" (upto 16 characters), \"Password\" (upto 16 "
            "characters)",
        "Note for Key Type = 30 (Currency Key) format is = " + k +
            "\"Display Prompt\" (upto 16 characters), \"Print Label\" (upto 16 characters), Data (0-65535), "
            "\"Password\" (upto 16 characters), Conversion Rate (0-42949672.95)",
        "Note the following keypad types also have the above format but use different line identifiers:",
        "  Roziz645 = D",
        "  Roziz445 = E",
        "  Brandel= W",
        "  Concession till= KC",
        "  Loyalty node= KL",
        "Brandel Key Properties = <e,d>WC, \"Keypad Name\", R# , C# , L# , FontSize (8, 10, 12, 14), Bold (0=No, "
        "1=Yes), Colour (1-17), KeySize (0=Default, 1=Not visible, 2=Double width, 3=Double height, 4=Double height "
        "& width)",
        "Rovane Keypad = <e,d>WK, \"Name\" (upto 16 charaters)",
        "Rovane Menus = <e,d>WM, \"Keypad Name\", Menu ID, \"Menu Label\" (upto 16 characters), Sticky Menu (0=No, "
        "1= Yes), Sorted (0 = No, 1 = Yes, 2 = Reverse sort)",
        "Rovane Menu Items = <e,d>WD, \"Keypad Name\", ID (unique between menu items), Menu ID, Item ID (1-20000 = "
        "PLU item, 20001...30000 = Category Menu, 30001..40000 Menu Link), Link ID (1-255 = Menu link, 1000-1255 = "
        "Category link. Only valid for ItemID <= 20000, i.e. a PLU item)",
    };
    AppendRPLLine(out, ';' + QByteArray(77, '*'));
    AppendRPLLine(out, ";  Update Type: Keypads");
    AppendRPLLine(out, ";  Format: ");
    // Each heading line gets a leading semicolon, like the frame around it, which sets it apart
    // from the keypad lines below.
    for (const QByteArray& l : lines) AppendRPLLine(out, ";    " + l);
    AppendRPLLine(out, ';' + QByteArray(77, '*'));

    int32_t cursor = 0;
    keypads().First(cursor);
    QByteArray record;
    // A local copy, so the loop can hand it on without changing the run's own setting.
    uint16_t single = run.singleKeypad;
    while (NextKeypadForExport(cursor, record, run.sections[SectionKeypad], single)) {
        // A view on the record buffer, which must therefore outlive it. The clearing done by
        // writeKeyKeypad changes this buffer and not the keypad store.
        const KeypadStruct kp(platform::ByteView(reinterpret_cast<uint8_t*>(record.data()), size_t(record.size())));
        if (kp.number() == 0) continue;  // a single keypad that is not stored
        // Menus and keys need different line kinds, and the layout code alone decides; every other
        // layout is written as keys.
        if (kp.layoutType() == KeypadStruct::HandheldLayout)
            writeHandheldKeypad(out, kp);
        else
            writeKeyKeypad(out, kp);
    }
    AppendRPLLine(out, "");
}

} // namespace

void RegisterKeypadLineKinds() {
    const uint16_t section = SectionBit(SectionKeypad);
    struct Kind {
        const char* letters;
        KindSpec spec;
        FullResetOnDelete fullReset;
    };
    // The row and column counts limit multi-key lists only. KC accepts up to 11 columns in this
    // check, but column 8 is still refused because KeyIndexAtPosition finds no key there.
    static const Kind kinds[] = {
        {"K", {KeypadModel::Dextrel, 11, 11, false}, FullResetOnDelete::WhenAccepted},
        {"KC", {KeypadModel::Concession, 11, 11, false}, FullResetOnDelete::WhenAccepted},
        {"KL", {KeypadModel::Loyalty, 2, 3, false}, FullResetOnDelete::WhenAccepted},
        {"D", {KeypadModel::Roziz645, 10, 17, false}, FullResetOnDelete::WhenAccepted},
        {"E", {KeypadModel::Roziz445, 10, 18, false}, FullResetOnDelete::Never},
        {"W", {KeypadModel::Touch, 10, 10, false}, FullResetOnDelete::WhenAccepted},
        {"WC", {KeypadModel::Touch, 10, 10, true}, FullResetOnDelete::WhenAccepted},
    };
    for (const Kind& k : kinds) {
        // Copied, so that each handler owns its specification; importKeyLine serves all seven
        // kinds and differs only by this value.
        const KindSpec spec = k.spec;
        RegisterRPLLineKind(k.letters, section, k.fullReset, [spec](RplLine& l) { return importKeyLine(l, spec); });
    }
    RegisterRPLLineKind("WK", section, FullResetOnDelete::WhenAccepted, importHandheldKeypad);
    RegisterRPLLineKind("WM", section, FullResetOnDelete::WhenAccepted, importHandheldMenu);
    RegisterRPLLineKind("WD", section, FullResetOnDelete::WhenAccepted, importHandheldItem);
}

void RegisterKeypadExportSection() { RegisterRPLExportSection(RplExportSection::Keypads, writeKeypadSection); }

} // namespace setup::rpl
