#pragma once
// The display companions of the suite catering, customer, sale, event-type
// and vending kinds: what a list row of each shows, what its code combo
// matches, and whether a removed one stays listed as inactive.
// InstallSuiteKinds registers them first.
//
// The companions' own combo operations (beside the declared ones every
// companion has) take the object or list the companion serves. Each works
// on the main thread, within one update of the combo's items.

#include <QString>

class QComboBox;

namespace objects::suites {

class TCustomerCreditCard;
class TmgrEventAttribute;
class TmgrEventAttributeValue;

void InstallSuiteCompanions();
// The vending kinds' part of it.
void InstallVendingCompanions();

struct TCustomerCreditCardGUI {
    // Selects the first entry whose card has exactly that number (the
    // card's own number when the number is empty); the selection stays
    // when none has.
    static void SetComboBoxByCardNumber(const TCustomerCreditCard& card, QComboBox* box, const QString& number);
};

struct TEventAttributeGUI {
    // Appends, in list order, every attribute of the list of that type
    // under its display string (the combo is not emptied).
    static void LoadComboBoxWithAttributeType(TmgrEventAttribute& attributes, QComboBox* box, const QString& type);
};

struct TEventAttributeValueGUI {
    // Appends each value's text the combo does not hold yet (its own
    // search, letter case ignored), carrying the first value of that text.
    static void LoadComboBoxUnique(TmgrEventAttributeValue& values, QComboBox* box);
};

} // namespace objects::suites
