#pragma once
// The choice lists the keypad editor fills when it opens: every list and
// combo of the key pages and the key property panel, built from the record
// stores, the settings block and the exception types as plain items (text
// and ID, the ID riding on the widget item as its TAttachedData). The form
// puts them into its widgets; the key-type defaults read their first items.
//
// Main thread only.

#include <functional>
#include <map>
#include <vector>
#include <QString>

#include "setup/keypad/keytypes.h"

namespace tillstore {
class ListStruct;
class SystemSettingsStruct;
}

namespace setup::keypad {

struct ChoiceList {
    std::vector<ChoiceItem> items;
    bool sorted = false;
};

struct ChoiceSources {
    const tillstore::ListStruct* areas = nullptr;
    const tillstore::ListStruct* exchangeRates = nullptr;
    const tillstore::ListStruct* upsizes = nullptr;
    const tillstore::ListStruct* plus = nullptr;
    const tillstore::ListStruct* categories = nullptr;
    const tillstore::ListStruct* media = nullptr;
    const tillstore::ListStruct* discountTypes = nullptr;
    const tillstore::SystemSettingsStruct* settings = nullptr;
    // ID and name of each exception type, in table order.
    std::vector<ChoiceItem> exceptionTypes;
    std::function<QString(const QString&)> translate;
};

// Every list by its control name ("cbxAreaAssign", "ltbFProdPLU" ...);
// sorted lists are already in text order.
std::map<QString, ChoiceList> BuildChoiceLists(const ChoiceSources& sources);

// Sorts items by text as the sorted lists keep them (case-insensitive,
// stable).
void SortChoiceItems(std::vector<ChoiceItem>& items);

// The first items the key-type defaults read.
KeyTypeContext ContextFromLists(const std::map<QString, ChoiceList>& lists, uint8_t layoutType);

// The exception types of the program's local table (ID and name, table
// order); none when the table cannot be read.
std::vector<ChoiceItem> ReadExceptionTypes();

} // namespace setup::keypad
