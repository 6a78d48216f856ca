// The initialisers of new records that take their number from a store.

#include <vector>

#include "platform/translate.h"
#include "tillstore/devicerecords.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordnumbering.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

using platform::TranslateText;

namespace {
// Words passed through here follow the program's language; names built from a plain QStringLiteral
// below stay the same in each language.
QString word(const char* w) { return TranslateText(QString::fromLatin1(w)); }
// Record numbers are 16 bits wide, so only the low 16 bits survive: 65537 would become 1.
uint16_t num(uint32_t n) { return uint16_t(n); }
} // namespace

// The reset comes before the number, as it would otherwise undo it, and the name comes last. Most
// initialisers below keep this order.
void AreaStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByCountingWalk(store)));
    FormatName();
}

void PriceLevelChangeStruct::InitNew(const ListStruct& store) const {
    SetDefaults();
    setNumber(num(NumberByProbingSlots(store)));
}

void KeypadChangeStruct::InitNew(const ListStruct& store) const {
    SetDefaults();
    setNumber(num(NumberByProbingSlots(store)));
}

void ProdStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByCountingWalk(store)));
    // number() reads back the field just set, so the name shows the number as stored, after the
    // cut to 16 bits.
    setDescription(numberedName(word("PLU"), number()));
}

void CategoryStruct::InitNew(const ListStruct& store) const {
    setFieldDefaults();
    // Marked after the defaults are set, so that they cannot overwrite the mark.
    setChanged(1);
    setNumber(num(NumberByCountingWalk(store)));
    FormatName();
}

void UpsizeStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByGapWalk(store)));
    // "Upsize", one blank and the number.
    setName(numberedName(QStringLiteral("Upsize"), number()));
}

void PLUPromoStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByFirstEmptySlot(store)));
    setName(numberedName(QStringLiteral("PLU Promo"), number()));
}

void FamilyStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(num(NumberByFirstEmptySlot(list)));
    setName(numberedName(word("Family"), ID()));
}

// Only answers a number and writes no field. No slot is reserved in the list, so the number counts
// as used only once a record is put there.
uint16_t ClerkStruct::NextFreeNumber(const ListStruct& list) { return num(NumberByFirstEmptySlot(list)); }

void ClerkStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(NextFreeNumber(list));
    formatName();
}

void ClerkTypeStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByFirstEmptySlot(store)));
    setName(numberedName(word("Clerk type"), number()));
}

void CustomerStruct::InitNew(const ListStruct& store) const {
    setFieldDefaults();
    setNumber(num(NumberByCountingWalk(store)));
    setName(numberedName(word("Customer"), number(), true));
    // The address starts as the fixed, untranslated word, not as an empty text.
    setAddress(QStringLiteral("None"));
}

void MemberTypeStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByFirstEmptySlot(store)));
    setName(numberedName(word("Member type"), number()));
}

void JobCodeStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(num(NumberByFirstEmptySlot(list)));
    setName(numberedName(word("Job code"), ID()));
}

void JobGroupStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(num(NumberByFirstEmptySlot(list)));
    setName(numberedName(word("Job group"), ID()));
}

void JobCodeDataStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(num(NumberByFirstEmptySlot(list)));
    setName(numberedName(word("Description"), ID()));
}

// Sets no name of its own, unlike the job group record above.
void JobGroupDataStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(num(NumberByFirstEmptySlot(list)));
}

void JobScheduleStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(num(NumberByFirstEmptySlot(list)));
    setName(numberedName(word("Job schedule"), ID()));
}

// Nothing is cleared first: fields not set here keep what the record's bytes held, so the caller
// must have prepared them.
void MediaStruct::InitNew(const ListStruct& store) const {
    setNumber(num(NumberByRestartingWalk(store, true)));
    FormatName();
    setPrintPrefixMode(0);
    setPrintMarkerMode(0);
}

void ExchangeRateStruct::InitNew(const ListStruct& store) const {
    SetDefaults();
    setNumber(num(NumberByProbingKeys(store)));
    setName(numberedName(QStringLiteral("Exchange Rate"), number()));
}

void DiscountTypeStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByFirstEmptySlot(store)));
    setName(numberedName(word("Discount type"), number()));
}

void RuleStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByGapWalk(store)));
    setName(numberedName(word("Rule"), number()));
}

void LoyaltyConditionStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByProbingKeys(store)));
    setName(numberedName(word("Condition"), number()));
}

void DialupStruct::InitNew(const ListStruct& store) const {
    SetDefaults();
    setNumber(num(NumberByProbingSlots(store)));
    // Number 0 gives the bare word; number 3 gives the word followed by 3.
    setName(number() ? numberedName(word("Dialup"), number()) : word("Dialup"));
}

void FTPStruct::InitNew(const ListStruct& store) const {
    SetDefaults();
    setNumber(num(NumberByProbingSlots(store)));
    setName(number() ? numberedName(QStringLiteral("FTP"), number()) : QStringLiteral("FTP"));
}

void FontStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByProbingKeys(store)));
    setName(numberedName(word("Font"), number()));
}

void GraphicStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByProbingKeys(store)));
    setName(numberedName(QStringLiteral("Graphic"), number()));
}

void DataNameStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByProbingKeys(store)));
    setName(numberedName(word("Data name"), number()));
}

void AJLStruct::InitNew(const ListStruct& store) const {
    Clear();
    setNumber(num(NumberByProbingKeys(store)));
    // The number follows with no blank, so number 7 is named "aj7".
    setName(QStringLiteral("aj") + QString::number(number()));
}

void ExceptionTypeStruct::InitNew(const ListStruct& list) const {
    Clear();
    setID(num(NumberByFirstEmptySlot(list)));
    setName(numberedName(word("Message"), ID()));
}

// Tries the numbers from 1 up and walks the store afresh for each candidate until no record has
// that name. Gaps are used: with "Keypad 1" and "Keypad 3" stored, the answer is "Keypad 2". The
// search ends because a store holds a limited number of names.
void KeypadStruct::MakeUniqueName(const ListStruct* store) const {
    const QString keypad = word("Keypad");
    if (!store) {
        setName(keypad);
        return;
    }
    // The header's 34 bytes already hold the number and the name, so the walk need not copy all
    // 50510 bytes of each record.
    std::vector<uint8_t> header(HeaderSize);
    for (int i = 1;; ++i) {
        // Cutting the word to 13 characters leaves room for the number: 13 + 1 + 5 digits is 19,
        // within the 20-byte name field at one byte a character. A name cut on storing would no
        // longer equal its candidate, and the same name could be given twice.
        const QString candidate =
            i == 1 ? keypad + QStringLiteral(" 1") : keypad.left(13) + QLatin1Char(' ') + QString::number(i);
        bool taken = false;
        int32_t cursor;
        // First puts the cursor at 0 in a keyed list, so the walk starts with record 1; in an
        // unkeyed list it is -1 and the walk starts with slot 0.
        store->First(cursor);
        while (!taken && store->ReadNext(cursor, header.data(), 0, HeaderSize)) {
            // Empty slots carry only a zeroed key; their other bytes are stale.
            const KeypadStruct h(platform::ByteView(header.data(), header.size()));
            // ReadNext also succeeds on the empty slots of a keyed list and leaves the previous
            // record's name in the buffer. Without the number test, that name would be compared
            // again as if the empty slot held it.
            taken = h.number() != 0 && h.name() == candidate;
        }
        if (!taken) {
            setName(candidate);
            return;
        }
    }
}

// The record's number is chosen apart from the one in its name, so keypad 7 may be called "Keypad
// 2". Without a store the number is 0.
void KeypadStruct::NextFreeNumber(const ListStruct* store) const {
    setNumber(store ? num(NumberByRestartingWalk(*store)) : 0);
}

} // namespace tillstore
