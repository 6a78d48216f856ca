/*
 * Walks the record stores, serves the keypad load, save and delete, and turns keypad keys into
 * texts and grid positions. A null store argument is replaced by the process-wide store, and when
 * that does not exist either the functions return their empty or false result. The copying walks
 * put records into the caller's buffer, while the pointer walks and the member look-up hand out
 * the store's own bytes. The key functions go from a till to its keypad number, then to the stored
 * keypad, then to the key.
 */
#include "tillstore/storeiterators.h"

#include "tillstore/hashstruct.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

namespace {

// Can still return null, when the process has no RecordStores, so callers have to test the result.
const ListStruct* orProcess(const ListStruct* s, StoreKind kind) {
    if (s) return s;
    RecordStores* rs = RecordStores::instance();
    return rs ? &rs->store(kind) : nullptr;
}
ListStruct* orProcess(ListStruct* s, StoreKind kind) {
    if (s) return s;
    RecordStores* rs = RecordStores::instance();
    return rs ? &rs->store(kind) : nullptr;
}

// Copies the next record with a non-zero number (16 bits at 0).
bool nextNumbered(int32_t& cursor, uint8_t* buffer, const ListStruct* store) {
    if (!store) return false;
    while (store->ReadNext(cursor, buffer))
        if (buffer[0] | buffer[1]) return true;
    return false;
}

// First merely places the cursor; the record itself comes from the read that follows.
bool first(int32_t& cursor, uint8_t* buffer, const ListStruct* store) {
    if (!store) return false;
    store->First(cursor);
    return nextNumbered(cursor, buffer, store);
}

// Eight 16-bit codes from this offset on, taking bytes 48 to 63 of a key.
constexpr size_t FurtherCodes = 48;
constexpr int FurtherCodeCount = 8;
constexpr uint16_t LastKeyCode = 59999;
constexpr uint16_t NoPositionCode = 255;

// i runs from 0 to 7; the last code is at byte 62.
uint16_t furtherCode(const KeypadKey& key, int i) { return key.bytes().u16(FurtherCodes + 2 * size_t(i)); }

// The stored keypad of a till's keypad number, or null.
const uint8_t* tillKeypad(uint16_t tillId, const ListStruct* tills, const ListStruct* keypads) {
    if (!tills || !keypads) return nullptr;
    Record<TillStruct> till;
    // The buffer carries the wanted ID into GetTillRecord, and an ID of 0 afterwards means that
    // the till was not found.
    till.setTillId(tillId);
    GetTillRecord(till, *tills);
    // The keypad number is signed, so zero and negative values are refused before the cast to
    // unsigned, which would turn -1 into 4294967295.
    if (till.tillId() == 0 || till.keypadNumber() <= 0) return nullptr;
    const uint8_t* k = keypads->FindRecord(uint32_t(till.keypadNumber()));
    // A record whose number is 0 is an empty slot and counts as not stored.
    return k && (k[0] | k[1]) ? k : nullptr;
}

// The cast drops const merely because the view takes a writable pointer: the bytes belong to the
// store, so use the key for reading. The index is 0-based and has to be checked by the caller.
KeypadKey keyOf(const uint8_t* keypad, int index) {
    return KeypadStruct(platform::ByteView(const_cast<uint8_t*>(keypad), KeypadStruct::Size)).key(index);
}

} // namespace

bool FirstPLU(int32_t& c, const ProdStruct& b, const ListStruct* s) { return first(c, b.data(), orProcess(s, StoreKind::PLU)); }
bool NextPLU(int32_t& c, const ProdStruct& b, const ListStruct* s) { return nextNumbered(c, b.data(), orProcess(s, StoreKind::PLU)); }
bool FirstCategory(int32_t& c, const CategoryStruct& b, const ListStruct* s) { return first(c, b.data(), orProcess(s, StoreKind::Category)); }
bool NextCategory(int32_t& c, const CategoryStruct& b, const ListStruct* s) { return nextNumbered(c, b.data(), orProcess(s, StoreKind::Category)); }
bool FirstMedia(int32_t& c, const MediaStruct& b, const ListStruct* s) { return first(c, b.data(), orProcess(s, StoreKind::Media)); }
bool NextMedia(int32_t& c, const MediaStruct& b, const ListStruct* s) { return nextNumbered(c, b.data(), orProcess(s, StoreKind::Media)); }
bool FirstKeypad(int32_t& c, const KeypadStruct& b, const ListStruct* s) { return first(c, b.data(), orProcess(s, StoreKind::Keypad)); }
bool NextKeypad(int32_t& c, const KeypadStruct& b, const ListStruct* s) { return nextNumbered(c, b.data(), orProcess(s, StoreKind::Keypad)); }

// Unlike the numbered walks, this one does not skip empty slots: with IDs 1, 0, 3 in the store it
// yields till 1 and stops.
bool NextTill(int32_t& cursor, const TillStruct& buffer, const ListStruct* store) {
    store = orProcess(store, StoreKind::Till);
    return store && store->ReadNext(cursor, buffer.data()) && buffer.tillId() != 0;
}

bool FirstTill(int32_t& cursor, const TillStruct& buffer, const ListStruct* store) {
    store = orProcess(store, StoreKind::Till);
    if (!store) return false;
    store->First(cursor);
    return NextTill(cursor, buffer, store);
}

// Records with number 0 are handed out too, since nothing is skipped here.
uint8_t* FirstKeypadPointer(int32_t& cursor, const ListStruct* store) {
    store = orProcess(store, StoreKind::Keypad);
    if (!store) return nullptr;
    store->First(cursor);
    return store->Next(cursor);
}

uint8_t* NextKeypadPointer(int32_t& cursor, const ListStruct* store) {
    store = orProcess(store, StoreKind::Keypad);
    return store ? store->Next(cursor) : nullptr;
}

bool LoadKeypadRecord(uint16_t number, const KeypadStruct& buffer, const ListStruct* keypads) {
    keypads = orProcess(keypads, StoreKind::Keypad);
    buffer.setNumber(number);
    // The number is tested after the read as well, because an empty slot must not pass for a
    // stored keypad.
    if (keypads && keypads->GetRecord(number, buffer.data()) && buffer.number() != 0) return true;
    buffer.setNumber(0);
    buffer.ClearKeys();
    return false;
}

// The tills are marked before the keypad is stored, and its changed mark is cleared before
// PutRecord, so the stored copy does not carry the mark.
bool SaveKeypadRecord(const KeypadStruct& keypad, ListStruct* keypads, ListStruct* tills) {
    if (keypad.number() == 0) return true;
    keypads = orProcess(keypads, StoreKind::Keypad);
    tills = orProcess(tills, StoreKind::Till);
    if (keypad.changed()) {
        if (tills) {
            int32_t cursor;
            tills->First(cursor);
            while (uint8_t* p = tills->Next(cursor)) {
                // A view over the till inside the store, so setUpdate below changes the stored
                // record directly. A keypad word of 0x00020005 matches keypad 5.
                const TillStruct t(platform::ByteView(p, TillStruct::Size));
                // Till records are read up to the first ID of 0, as in NextTill.
                if (t.tillId() == 0) break;
                // A till names its keypad in the low 16 bits of its keypad word.
                if (uint16_t(t.keypadNumber()) == keypad.number()) t.setUpdate(ukKeypad, 1);
            }
        }
        keypad.setChanged(0);
    }
    return keypads && keypads->PutRecord(keypad.number(), keypad.data(), 0, 0, true);
}

void DeleteKeypadRecord(const KeypadStruct& keypad, ListStruct* keypads) {
    keypads = orProcess(keypads, StoreKind::Keypad);
    if (keypads) keypads->DeleteRecord(keypad.data());
}

// The hash may be null when just the free number is wanted. If no empty slot follows a used
// record, firstFree can stay 0, which means that none was found.
bool BuildMemberHash(HashStruct* hash, uint16_t& firstFree, const ListStruct* customers) {
    customers = orProcess(customers, StoreKind::Customer);
    // Starts at -1 so that an empty slot 0 raises it to 0 and leaves free at 0. With the numbers
    // 0, 1, 2, 0 the first slot gives 0, the next two move last to 2, and the final one sets free
    // to 3.
    int32_t last = -1;
    int32_t free = 0;
    bool result = false;
    if (customers) {
        Record<CustomerStruct> rec;
        int32_t cursor;
        customers->First(cursor);
        while ((result = customers->ReadNext(cursor, rec.data()))) {
            if (rec.number() != 0) {
                last = rec.number();
                if (hash && (rec.loyaltyMember() || rec.accountHolder())) hash->Insert(rec.MemberID(), rec.number());
            } else if (free == 0) {
                free = ++last;
            }
        }
    }
    firstFree = uint16_t(free);
    return result;
}

// The index yields record numbers, so a hash that is passed in must have been built from the same
// customer store. Number 0 means an unknown member.
uint8_t* FindMemberByID(uint32_t memberId, const HashStruct* hash, const ListStruct* customers) {
    RecordStores* rs = RecordStores::instance();
    if (!hash && rs) hash = &rs->memberIndex();
    customers = orProcess(customers, StoreKind::Customer);
    if (!hash || !customers) return nullptr;
    const uint16_t number = hash->Lookup(memberId);
    return number ? FindRecordByNumber(number, *customers) : nullptr;
}

// A link with value 41 moves the index to 42. The new index is not checked here, but on the next
// call an index outside the keypad gives 0.
void NextLinkedKeyIndex(int32_t& keyIndex, uint16_t tillId, const ListStruct* tills, const ListStruct* keypads) {
    const uint8_t* k = keyIndex >= 0 && keyIndex < KeypadStruct::KeyCount
                           ? tillKeypad(tillId, orProcess(tills, StoreKind::Till), orProcess(keypads, StoreKind::Keypad))
                           : nullptr;
    if (k && keyOf(k, keyIndex).keyType() == KeyTypeLink)
        keyIndex = keyOf(k, keyIndex).keyData() + 1;
    else
        keyIndex = 0;
}

void KeypadKeyText(int32_t keyIndex, uint16_t tillId, uint16_t& value, QString& text, const ListStruct* tills,
                   const ListStruct* keypads) {
    // Set before the first test, so an early return leaves the documented defaults.
    value = 1;
    text.clear();
    if (keyIndex < 0 || keyIndex >= KeypadStruct::KeyCount) return;
    const uint8_t* k = tillKeypad(tillId, orProcess(tills, StoreKind::Till), orProcess(keypads, StoreKind::Keypad));
    if (!k) return;
    const KeypadKey key = keyOf(k, keyIndex);
    if (key.keyType() != KeyTypeText) return;
    text = key.displayPrompt();
    value = key.keyData();
}

// A main code of 12 with further codes 40 and 65535 gives "12;40;". A main code above the limit
// gives an empty text, whatever the further codes hold.
QString FormatKeyCodeList(const KeypadKey& key) {
    QString out;
    if (key.keyData() > LastKeyCode) return out;
    out += QString::asprintf("%hu;", key.keyData());
    for (int i = 0; i < FurtherCodeCount; ++i) {
        const uint16_t c = furtherCode(key, i);
        if (c > LastKeyCode) break;
        out += QString::asprintf("%hu;", c);
    }
    return out;
}

// Searches page 1 completely before page 2, so a code present on both is reported on page 1. An
// explicit table takes precedence over the layout type.
bool FindKeyPosition(uint16_t code, int& page, int& row, int& column, int rows, int columns,
                     const KeyPositionTables& tables, int layoutType) {
    page = row = column = 0;
    // This code counts as having no position, even if a table contains it.
    if (code == NoPositionCode) return false;
    for (int p = 1; p <= 2; ++p)
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
                int32_t cell;
                if (tables.explicitTable) {
                    cell = tables.explicitTable[p - 1][r][c];
                } else if (layoutType == 7) {
                    // Computed without a table, so the first pass through the loops already
                    // returns.
                    return TouchKeyPosition(code, page, row, column);
                } else if (layoutType == 3) {
                    if (!tables.layout3) return false;
                    // 54 is 18 columns of 3 pages. Row 1, column 2, page 1 is entry 54 + 6 + 1 =
                    // 61; rows, columns and pages count from 1.
                    cell = tables.layout3[r * 54 + c * 3 + p];
                } else {
                    if (!tables.other) return false;
                    // 48 is 12 columns of 4 pages: row 2, column 3, page 1 is entry 96 + 12 + 1 =
                    // 109.
                    cell = tables.other[r * 48 + c * 4 + p];
                }
                if (uint16_t(cell) == code) {
                    page = p;
                    row = r;
                    column = c;
                    return true;
                }
            }
    return false;
}

bool TouchKeyPosition(uint16_t code, int& level, int& row, int& column) {
    level = row = column = 0;
    if (code < 216) {
        // 36 keys to a level, in six rows of six. Code 100 is on level 3 with 28 left over, which
        // gives row 5 and column 9.
        level = code / 36 + 1;
        row = (code % 36) / 6 + 1;
        column = (code % 36) % 6 + 5;
    } else if (code < 256) {
        level = 1;
        // Code 230 is 14 keys into this block: row 8, column 5.
        row = (code - 216) / 10 + 7;
        column = (code - 216) % 10 + 1;
    } else if (code <= 261) {
        level = 1;
        // Row stays 0 from the reset above; code 258 lands in column 7.
        column = code - 251;
    } else {
        return false;
    }
    return true;
}

QString FormatKeyPositionList(const KeypadKey& key, int rows, int columns, const KeyPositionTables& tables,
                              int layoutType) {
    QString out;
    int p, r, c;
    if (!FindKeyPosition(key.keyData(), p, r, c, rows, columns, tables, layoutType)) return out;
    out += QString::asprintf("%i,%i,%i;", p, r, c);
    for (int i = 0; i < FurtherCodeCount; ++i) {
        // The first further code without a position ends the list, even if later ones could be
        // found.
        if (!FindKeyPosition(furtherCode(key, i), p, r, c, rows, columns, tables, layoutType)) break;
        out += QString::asprintf("%i,%i,%i;", p, r, c);
    }
    return out;
}

} // namespace tillstore
