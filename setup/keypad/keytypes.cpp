/*
 * Holds the table of key types and writes the defaults of one entry into a key. KeyTypeListItems
 * gives the codes to choose from, FindKeyType turns a code into its entry, and
 * ChooseKeyTypeDefaults applies that entry. For description, display and data an entry names a
 * Source, and the sources that depend on the till's own records are read from a KeyTypeContext,
 * which has to be filled in beforehand. The catalogue does not change once built, so pointers to
 * its entries stay good while the program runs. The last two functions stand apart and convert
 * between an access group number and its flag bit.
 */
#include "setup/keypad/keytypes.h"

#include "setup/keypad/keypadgrid.h"

namespace setup::keypad {

namespace {

using S = Source;
// Colour and font must be given this value together. ChooseKeyTypeDefaults tests only the colour,
// so a font of -1 beside a real colour would be stored as 65535.
constexpr int None = -1;

// These stand for two neighbouring fields of an entry, a Source and its text or number. A row that
// names a Source directly has to supply the second field itself, as in S::FirstKeypad, 0.
#define LIT(t) S::Literal, t
#define KEPT S::Kept, nullptr
#define EMPTY S::Empty, nullptr
#define NUM(n) S::Literal, n

// Row order is the order KeyTypeListItems returns, and codes must be unique because FindKeyType
// stops at the first match. A null list text, as for 251 and 252, keeps a type out of the list
// while FindKeyType still finds it. A Literal description or display needs a text beside it. Codes
// run past 255, so they do not fit in one byte.
const std::vector<KeyTypeEntry> Catalogue = {
    {0, "None", tbsNone, EMPTY, KEPT, NUM(0), 8, 8, nullptr},
    {1, "Fast product", tbsFProduct, LIT("Fast product"), KEPT, NUM(0), 119, 8, nullptr},
    {2, "Char", tbsChar, LIT("Char"), KEPT, NUM(0), 254, 12, nullptr},
    {3, "PLU", tbsAccBCPBC, LIT("PLU"), LIT("Enter PLU"), NUM(0), 119, 8, "chbABCPDKeypadEntry"},
    {4, "Media", tbsMedia, S::FirstNormalMedium, nullptr, KEPT, S::FirstNormalMedium, 0, 2, 12, "chbMediaKeypadEntry"},
    {5, "Quantity", tbsNone, LIT("Quantity"), KEPT, NUM(0), 6, 12, nullptr},
    {6, "No sale", tbsAccBCPBC, LIT("No sale"), LIT("No sale"), NUM(99), 71, 8, nullptr},
    {7, "Clear", tbsClear, LIT("Clear"), KEPT, NUM(65280), 71, 8, nullptr},
    {8, "Inc quantity", tbsNone, LIT("Inc quantity"), KEPT, NUM(0), 155, 8, nullptr},
    {9, "Subtotal", tbsAccBCPBC, LIT("Subtotal"), LIT("Subtotal"), NUM(0), 155, 8, nullptr},
    {10, "Delete", tbsDelete, LIT("Delete"), KEPT, NUM(65280), 71, 8, nullptr},
    {11, "Priority1", tbsPriority, S::ListText, nullptr, LIT("Priority"), NUM(2), 155, 8, nullptr},
    {12, "Priority2", tbsPriority, S::ListText, nullptr, LIT("Priority"), NUM(2), 155, 8, nullptr},
    {13, "Priority3", tbsPriority, S::ListText, nullptr, LIT("Priority"), NUM(2), 155, 8, nullptr},
    {14, "Stored1", tbsStored, LIT("Stored1"), LIT("Special"), NUM(2), 155, 8, "chbStoredKeypadEntry"},
    {15, "Recall/Hold", tbsRecall, LIT("Recall/Hold"), KEPT, NUM(0), 155, 8, nullptr},
    {16, "Next item", tbsNext, LIT("Next item"), EMPTY, NUM(0), 155, 8, nullptr},
    {17, "Previous item", tbsNext, LIT("Previous item"), EMPTY, NUM(0), 155, 8, nullptr},
    {18, "Price level", tbsPriceLevel, S::PriceLevel1, nullptr, LIT("Price change"), NUM(101), 155, 8, nullptr},
    {19, "Ok", tbsNone, LIT("Ok"), KEPT, NUM(0), 166, 8, nullptr},
    {20, "Table", tbsTable, LIT("Table"), LIT("Table number"), NUM(0), 2, 12, "chbTableKeypadEntry"},
    {22, "Stored2", tbsStored, LIT("Stored2"), LIT("Special"), NUM(2), 155, 8, "chbStoredKeypadEntry"},
    {23, "stored3", tbsStored, LIT("Stored3"), LIT("Special"), NUM(2), 155, 8, "chbStoredKeypadEntry"},
    {24, "Cancel sale", tbsCanSale, LIT("Cancel sale"), LIT("Sale cleared"), NUM(0), 71, 8, nullptr},
    {25, "Fast media", tbsFMedia, S::FirstNormalMedium, nullptr, KEPT, S::FirstNormalMedium, 0, 166, 8, nullptr},
    {26, "String", tbsString, LIT("String"), EMPTY, NUM(255), 155, 8, nullptr},
    {27, "Receipt mode", tbsOOString, LIT("Receipt mode"), LIT("Print mode"), NUM(0), 155, 8, nullptr},
    {28, "Print receipt", tbsPJournal, LIT("Print receipt"), LIT("Printing..."), NUM(0), 155, 8, nullptr},
    {29, "Barcode entry", tbsAccBCPBC, LIT("Barcode entry"), LIT("Enter barcode"), NUM(0), 6, 12, "chbABCPDKeypadEntry"},
    {30, "Currency", tbsCurrency, LIT("Currency"), S::FirstExchangeRate, nullptr, S::FirstExchangeRate, 0, 155, 8, nullptr},
    {31, "Priority4", tbsPriority, S::ListText, nullptr, LIT("Priority"), NUM(2), 155, 8, "chbPriorityKeypadEntry"},
    {32, "Priority5", tbsPriority, S::ListText, nullptr, LIT("Priority"), NUM(2), 155, 8, "chbPriorityKeypadEntry"},
    {33, "Priority6", tbsPriority, S::ListText, nullptr, LIT("Priority"), NUM(2), 155, 8, "chbPriorityKeypadEntry"},
    {34, "PLU function", tbsPMDis, LIT("Show"), LIT("Show"), NUM(0), 155, 8, nullptr},
    {35, "Rounding", tbsRounding, LIT("Down"), LIT("Rounding"), NUM(110), 155, 8, nullptr},
    {36, "Discount %", tbsDiscount, LIT("Discount %"), LIT("Discount %"), NUM(0), 155, 8, "chbDiscountKeypadEntry"},
    {37, "Discount amount", tbsDiscount, LIT("Discount amount"), LIT("Discount amount"), NUM(0), 155, 8,
     "chbDiscountKeypadEntry"},
    {38, "Print journal", tbsPJournal, LIT("Print journal"), LIT("Printing..."), NUM(0), 155, 8, nullptr},
    {40, "Account charge", tbsAccBCPBC, LIT("Account charge"), LIT("Account number"), NUM(0), 166, 8, "chbABCPDKeypadEntry"},
    {41, "Account balance", tbsAccBCPBC, LIT("Account balance"), LIT("Account number"), NUM(0), 155, 8, "chbABCPDKeypadEntry"},
    {42, "Account payment", tbsAccBCPBC, LIT("Account payment"), LIT("Account number"), NUM(0), 166, 8, "chbABCPDKeypadEntry"},
    {50, "Credit sale", tbsAccBCPBC, LIT("Credit sale"), LIT("Credit sale"), NUM(0), 166, 8, nullptr},
    {51, "Credit item", tbsCItem, LIT("Credit item"), LIT("Credit item"), NUM(0), 166, 8, nullptr},
    {60, "Multi key", tbsMultiKey, LIT("Multi key"), S::EmptySlots, nullptr, NUM(255), 119, 8, nullptr},
    {62, "Modifier key", tbsModKey, S::FirstModifier, nullptr, KEPT, S::FirstModifier, 0, 119, 8, nullptr},
    {63, "Modifier base", tbsModBase, S::FirstBasePLU, nullptr, KEPT, S::FirstBasePLU, 0, 119, 8, nullptr},
    {65, "Loyalty", tbsLoyalty, LIT("Loyalty"), LIT("Loyalty number"), NUM(0), 6, 12, "chbLoyaltyKeypadEntry"},
    {66, "Log on(Clerk)", tbsAccBCPBC, LIT("Log on(Clerk)"), LIT("Log on"), NUM(0), 155, 8, "chbABCPDKeypadEntry"},
    {67, "Fast clerk", tbsFClerk, LIT("Fast clerk"), LIT("Cash1"), NUM(0), 155, 8, nullptr},
    {68, "Log off(Clerk)", tbsAccBCPBC, LIT("Log off(Clerk)"), LIT("Log off"), NUM(0), 155, 8, nullptr},
    {74, "Category", tbsCategory, LIT("Category"), LIT("Category"), NUM(0), 119, 8, nullptr},
    {79, "Setup", tbsNone, LIT("Setup"), KEPT, NUM(0), 6, 8, nullptr},
    {80, "Stock entry", tbsAccBCPBC, LIT("Stock entry"), LIT("Stock entry"), NUM(0), 155, 8, nullptr},
    {82, "Multi PLU", tbsMultiPLU, LIT("Multi PLU"), S::PluListEntries, nullptr, NUM(60000), 119, 8, nullptr},
    {83, "Upsize", tbsUpSize, LIT("Upsize"), KEPT, S::FirstUpsize, 0, 155, 8, nullptr},
    {100, "Fast cash", tbsFCash, LIT("Fast cash"), LIT("20"), NUM(255), 166, 8, nullptr},
    {200, "Receipt feed", tbsOOString, LIT("Receipt feed"), LIT("Receipt feed"), NUM(0), 155, 8, nullptr},
    {201, "Journal feed", tbsOOString, LIT("Journal feed"), LIT("Journal feed"), NUM(0), 155, 8, nullptr},
    {244, "Location assign", tbsAreaAssign, LIT("Location assign"), S::FirstLocation, nullptr, NUM(0), 6, 12, "chbAreaAssign"},
    {245, "Training mode", tbsAccBCPBC, LIT("Training mode"), LIT("Training mode"), NUM(0), 155, 8, nullptr},
    {246, "Clock in(Clerk)", tbsClockOn, LIT("Clock in(Clerk)"), LIT("Clock in"), NUM(0), 155, 8, "chbClockOnKeypadEntry"},
    {247, "Clock out(Clerk)", tbsAccBCPBC, LIT("Clock out(Clerk)"), LIT("Clock out"), NUM(0), 155, 8, "chbABCPDKeypadEntry"},
    {248, "Table (Split)", tbsAccBCPBC, LIT("Table (Split)"), LIT("Split to table"), NUM(0), 6, 12, "chbABCPDKeypadEntry"},
    {249, "Report", tbsReport, LIT("Report"), LIT("Report"), NUM(0), 155, 8, nullptr},
    {251, nullptr, tbsNext, LIT("Page up"), EMPTY, NUM(0), None, None, nullptr},
    {252, nullptr, tbsNext, LIT("Page down"), EMPTY, NUM(0), None, None, nullptr},
    {253, "00 string", tbsOOString, LIT("00 String"), LIT("00"), NUM(255), 254, 12, nullptr},
    {254, "Table (Transfer)", tbsAccBCPBC, LIT("Table (Transfer)"), LIT("table transfer"), NUM(0), 6, 12, "chbABCPDKeypadEntry"},
    {257, "Report (Reset)", tbsStored, LIT("Report (Reset)"), LIT("Report (Reset)"), S::FirstReport, 0, 155, 8, nullptr},
    {258, "Report (Consolidated)", tbsStored, LIT("Report (Consolidated)"), LIT("Report (Consolidated)"), S::FirstReport, 0,
     155, 8, nullptr},
    {259, "Custom key", tbsCustomKey, LIT("Custom key"), LIT("Custom key"), NUM(0), 254, 12, nullptr},
    {260, "Report (Time & Attendance)", tbsStored, LIT("Report (Time & Attendance)"), LIT("Report (time & Attendance)"),
     S::FirstReport, 0, 155, 8, nullptr},
    {261, "Keypad change", tbsKeypadChange, LIT("Keypad change"), KEPT, S::FirstKeypad, 0, 155, 8, nullptr},
    {262, "Kitchen monitor mode", tbsRecall, LIT("Kitchen monitor mode"), KEPT, NUM(0), 155, 8, nullptr},
    {264, "Multi Media key", tbsMultiMedia, LIT("Multi Media"), S::MediaListEntries, nullptr, NUM(65535), 119, 8, nullptr},
};

#undef LIT
#undef KEPT
#undef EMPTY
#undef NUM

// Indexed by KeyPage, so the names must stand in the order of the enum: tbsCanSale is 2 and takes
// the third name. A name missing at the end still compiles and leaves a null pointer in the last
// place.
const char* const PageNames[KeyPageCount] = {
    "tbsOOString", "tbsAccBCPBC", "tbsCanSale", "tbsCategory", "tbsChar", "tbsClear", "tbsCItem", "tbsCurrency",
    "tbsDelete", "tbsDiscount", "tbsFCash", "tbsFClerk", "tbsFMedia", "tbsFProduct", "tbsGrand", "tbsMedia",
    "tbsModBase", "tbsModKey", "tbsMultiKey", "tbsMultiPLU", "tbsPriceLevel", "tbsPMDis", "tbsPJournal",
    "tbsPriority", "tbsReport", "tbsRounding", "tbsStored", "tbsString", "tbsNone", "tbsRecall", "tbsNext",
    "tbsCustomKey", "tbsUpSize", "tbsClockOn", "tbsAreaAssign", "tbsTable", "tbsKeypadChange", "tbsLoyalty",
    "tbsMultiMedia"};

} // namespace

// A page number outside the enum, negative ones included, gives an empty text and not null.
const char* KeyPageName(int page) { return page >= 0 && page < KeyPageCount ? PageNames[page] : ""; }

const std::vector<KeyTypeEntry>& KeyTypeCatalogue() { return Catalogue; }

const KeyTypeEntry* FindKeyType(uint16_t code) {
    // A plain search from the top; the result is null for a code without an entry, such as 21, so
    // a caller with an arbitrary code has to test it.
    for (const KeyTypeEntry& e : Catalogue)
        if (e.code == code) return &e;
    return nullptr;
}

std::vector<ChoiceItem> KeyTypeListItems(uint8_t layoutType) {
    std::vector<ChoiceItem> items;
    if (layoutType == 10) {
        // The result of FindKeyType is used without a null test, so these six codes must stay in
        // the catalogue and keep their list texts.
        for (uint16_t code : {11, 12, 13, 31, 32, 33}) items.push_back({QString::fromLatin1(FindKeyType(code)->listText), code});
        // Code 0 is added by hand because this branch does not walk the catalogue, where its text
        // is "None".
        items.push_back({QStringLiteral(" <None>"), 0});
        return items;
    }
    for (const KeyTypeEntry& e : Catalogue) {
        if (!e.listText) continue;
        // This hides the two types from the list only; FindKeyType still returns their entries for
        // a handheld key that already has one of them.
        if (layoutType == tillstore::KeypadStruct::HandheldLayout && (e.code == 74 || e.code == 82)) continue;
        items.push_back({QString::fromLatin1(e.listText), e.code});
    }
    return items;
}

QString DefaultDescription(const KeyTypeEntry& e, const KeyTypeContext& c,
                           const std::function<QString(const QString&)>& tr) {
    switch (e.description) {
    // Only the catalogue's own texts go through tr, which must hold a function here. Names that
    // come from the context are returned as they are.
    case S::Literal: return tr(QString::fromLatin1(e.descriptionText));
    case S::ListText: return tr(QString::fromLatin1(e.listText));
    case S::FirstNormalMedium: return c.firstNormalMedium.text;
    case S::PriceLevel1: return c.priceLevel1Name;
    case S::FirstModifier: return c.firstModifier.text;
    case S::FirstBasePLU: {
        const QString& t = c.firstBasePLU.text;
        // Keeps the text up to and including its last blank, which drops the last word: "Cola
        // Large" gives "Cola ". A text without a blank gives an empty description.
        const qsizetype blank = t.lastIndexOf(QLatin1Char(' '));
        return blank < 0 ? QString() : t.left(blank + 1);
    }
    // Empty ends here, and so would Kept: a description is always replaced, never left as it was.
    default: return QString();
    }
}

void ChooseKeyTypeDefaults(const tillstore::KeypadKey& key, const KeyTypeEntry& e, const KeyTypeContext& c,
                           const std::function<QString(const QString&)>& tr) {
    key.setKeyData(0);
    // Clears bit 7 and leaves the other seven as they were, so 0x84 becomes 0x04 and the group
    // bits survive a change of type.
    key.setSecurity(uint8_t(key.security() & 0x7F));
    key.setKeyType(e.code);
    // Types 251 and 252 have no colour of their own, so a touch key given one of them keeps its
    // colour, font size and weight.
    if (IsTouchLayout(c.layoutType) && e.colour >= 0) {
        key.setColour(uint8_t(e.colour));
        key.setFontSize(uint16_t(e.font));
        key.setBold(true);
    }
    switch (e.display) {
    case S::Literal: key.setDisplayPrompt(QString::fromLatin1(e.displayText)); break;
    case S::Empty: key.setDisplayPrompt(QString()); break;
    case S::FirstExchangeRate: key.setDisplayPrompt(c.firstExchangeRate.text); break;
    case S::FirstLocation: key.setDisplayPrompt(c.firstLocation.text); break;
    case S::EmptySlots:
        // The clearing has to come before the loop, or it would wipe the slots. Eight 16-bit slots
        // follow from byte 48, the last at 48 + 14 = 62, each set to 255, which is also the data
        // value of entry 60.
        key.bytes().fill(48, 41, 0);
        for (int i = 0; i < 8; ++i) key.bytes().setU16(48 + 2 * size_t(i), 255);
        break;
    case S::PluListEntries:
    case S::MediaListEntries: {
        // The number that marks an unused slot differs between the two lists, and in both it
        // equals the data value of the catalogue entry (82 and 264).
        const uint16_t none = e.display == S::PluListEntries ? 60000 : 65535;
        key.bytes().fill(48, 41, 0);
        // Nine slots here, one more than for the multi key, so the last one starts at byte 48 + 16
        // = 64.
        for (int i = 0; i < 9; ++i) key.bytes().setU16(48 + 2 * size_t(i), none);
        break;
    }
    // Kept comes here, and the display prompt is not written.
    default: break;
    }
    // Stands for Literal entries; the sources below replace it. Context IDs are 32 bits wide and
    // are cut to 16, so only 0 to 65535 come through unchanged, and -1 would be stored as 65535. A
    // context item that was never filled in has ID 0 and an empty text.
    uint16_t data = e.dataValue;
    switch (e.data) {
    case S::FirstNormalMedium: data = uint16_t(c.firstNormalMedium.id); break;
    case S::FirstExchangeRate: data = uint16_t(c.firstExchangeRate.id); break;
    case S::FirstModifier: data = uint16_t(c.firstModifier.id); break;
    case S::FirstBasePLU: data = uint16_t(c.firstBasePLU.id); break;
    case S::FirstUpsize: data = uint16_t(c.firstUpsize.id); break;
    case S::FirstKeypad: data = uint16_t(c.firstKeypad.id); break;
    case S::FirstReport: data = uint16_t(c.firstReport); break;
    default: break;
    }
    key.setKeyData(data);
    // The page fields' own defaults that land in the key.
    switch (e.code) {
    case 11: case 12: case 13: case 31: case 32: case 33: key.setSpare(1); break;   // "User Defined"
    case 60: key.setSpare(0); break;                                                // no pause for input
    case 36: case 37: case 74: key.setConversionRate(0); break;                     // amount / option 0
    default: break;
    }
    // At most 40 characters of the description are kept. The text depends on the entry and the
    // context and not on the key, so the writes above do not affect it.
    key.setPrintLabel(DefaultDescription(e, c, tr).left(40));
}

int KeyGroupItem(uint8_t flags) {
    // Counts down so that the highest bit wins when several are set: 0x05 has bits 0 and 2 and
    // gives 3. Bit 7 is not looked at, so 0x80 alone gives 0.
    for (int bit = 6; bit >= 0; --bit)
        if (flags & (1 << bit)) return bit + 1;
    return 0;
}

uint8_t WithKeyGroup(uint8_t flags, int item) {
    // The old group bits are dropped before the new one is set, so at most one remains: 0x85 with
    // item 5 becomes 0x80 | 0x10 = 0x90, which KeyGroupItem reads back as 5.
    uint8_t out = uint8_t(flags & 0x80);
    // An item outside 1 to 7 leaves the key without a group. The range test also keeps the shift
    // from being negative and from reaching bit 7.
    if (item >= 1 && item <= 7) out = uint8_t(out | (1 << (item - 1)));
    return out;
}

} // namespace setup::keypad
