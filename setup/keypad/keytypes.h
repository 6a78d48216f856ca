#pragma once
// The key-type catalogue: every key type the editor offers, the page of the
// key editor that edits it, and the defaults that choosing it writes into a
// key. ChooseKeyTypeDefaults applies one entry to a 140-byte key; the form
// then shows the page and its fields (the page fields are the key data
// editors' own).
//
// Pure data and byte edits; main thread only (the editor's state).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <QString>

#include "tillstore/keypadrecord.h"

namespace setup::keypad {

// The pages of the key editor, in form order.
enum KeyPage : int {
    tbsOOString, tbsAccBCPBC, tbsCanSale, tbsCategory, tbsChar, tbsClear, tbsCItem, tbsCurrency, tbsDelete,
    tbsDiscount, tbsFCash, tbsFClerk, tbsFMedia, tbsFProduct, tbsGrand, tbsMedia, tbsModBase, tbsModKey,
    tbsMultiKey, tbsMultiPLU, tbsPriceLevel, tbsPMDis, tbsPJournal, tbsPriority, tbsReport, tbsRounding,
    tbsStored, tbsString, tbsNone, tbsRecall, tbsNext, tbsCustomKey, tbsUpSize, tbsClockOn, tbsAreaAssign,
    tbsTable, tbsKeypadChange, tbsLoyalty, tbsMultiMedia,
    KeyPageCount
};
const char* KeyPageName(int page);

// What a default field takes.
enum class Source {
    Literal,        // the entry's text or number
    Kept,           // the key keeps what it held
    Empty,
    ListText,       // the entry's list text
    FirstNormalMedium, PriceLevel1, FirstModifier, FirstBasePLU, FirstExchangeRate, FirstUpsize,
    FirstLocation, FirstKeypad, FirstReport, EmptySlots, PluListEntries, MediaListEntries,
};

struct KeyTypeEntry {
    uint16_t code;
    const char* listText;      // null: not in the key-type list
    int page;
    Source description;
    const char* descriptionText;
    Source display;
    const char* displayText;
    Source data;
    uint16_t dataValue;
    int colour, font;          // -1: not set (touch keypads only)
    const char* entryBox;      // the keypad-entry box shown, or null
};

const std::vector<KeyTypeEntry>& KeyTypeCatalogue();
const KeyTypeEntry* FindKeyType(uint16_t code);

// What the defaults read from the dialog's choice lists: the first item of
// each (text and ID).
struct ChoiceItem {
    QString text;
    int32_t id = 0;
};
struct KeyTypeContext {
    ChoiceItem firstNormalMedium, firstModifier, firstBasePLU, firstExchangeRate, firstUpsize, firstLocation,
        firstKeypad;
    QString priceLevel1Name;
    // The first report item of a stored-report type (257, 258, 260); the
    // report lists are the special key editors'.
    int32_t firstReport = 0;
    uint8_t layoutType = 1;
};

// The list texts and codes for a layout (unsorted, untranslated).
std::vector<ChoiceItem> KeyTypeListItems(uint8_t layoutType);

// Writes the entry's defaults into the key: data 0 and keypad entry enabled
// first, then description, display string, data value and the type's other
// values; colour, font and bold only on touch keypads. `translate` gives
// the shown texts. Types 16 and 17, 251 and 252 also get their type here
// (the page-key handler's work).
void ChooseKeyTypeDefaults(const tillstore::KeypadKey& key, const KeyTypeEntry& entry, const KeyTypeContext& context,
                           const std::function<QString(const QString&)>& translate);

// The description choosing the entry writes (before the key is touched).
QString DefaultDescription(const KeyTypeEntry& entry, const KeyTypeContext& context,
                           const std::function<QString(const QString&)>& translate);

// The access group shown for byte 139: 1 + the highest set bit of 0-6, 0
// for none.
int KeyGroupItem(uint8_t flags);
// Byte 139 with only the keypad-entry bit kept and the group of item i set.
uint8_t WithKeyGroup(uint8_t flags, int item);

} // namespace setup::keypad
