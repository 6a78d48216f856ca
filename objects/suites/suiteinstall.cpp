/*
 * Puts the suite-catering kinds into the program and takes them out again.
 * InstallSuitesIntoProgram runs InstallSuiteKinds first, then ties events to the new kinds through
 * stock forecasting and the advance-order hook. Code that calls InstallSuiteKinds alone gets the
 * kinds without those two ties.
 */
#include "objects/suites/suiteinstall.h"
#include "objects/suites/suitegui.h"

#include "objects/events/event.h"
#include "objects/suites/categorylinks.h"
#include "objects/suites/customerinstall.h"
#include "objects/suites/eventattribute.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/eventsuite.h"
#include "objects/suites/eventtype.h"
#include "objects/suites/historicaleventgroup.h"
#include "objects/suites/multitransfer.h"
#include "objects/suites/sale.h"
#include "objects/suites/servicecharge.h"
#include "objects/suites/suitediscount.h"
#include "objects/suites/suitefamily.h"
#include "objects/suites/suitepantry.h"
#include "objects/suites/suitestock.h"
#include "objects/suites/vending.h"
#include "objects/suites/vendorreceipt.h"
#include "objects/suites/volunteertype.h"

namespace objects::suites {

void InstallSuiteKinds() {
    // Before any reference manager: each companion finds its declaration when made.
    InstallSuiteCompanions();
    InstallSaleKinds();
    InstallServiceKinds();
    InstallHistoricalEventGroupKind();
    InstallCategoryLinkTables();
    InstallSuiteDiscountKind();
    InstallSuitePantryKind();
    InstallSuiteFamilyKind();
    InstallSuiteStockKinds();
    InstallCustomerAndOrderKinds();
    InstallVendingKinds();
    InstallEventTypeKinds();
    InstallVolunteerTypeKind();
    InstallEventAttributeKinds();
    InstallEventSuiteKinds();
    InstallStockMultiTransferReference();
    RegisterVendingProcedures(false);
}

// The first group goes in the order of its installation, from customers and orders through the
// multi transfer reference. The kinds from suite stock back to services then go in reverse of
// their installation. A kind added to InstallSuiteKinds needs its matching place in one of these
// two groups.
void RemoveSuiteKinds() {
    RemoveCustomerAndOrderKinds();
    RemoveVendingKinds();
    RemoveEventTypeKinds();
    RemoveVolunteerTypeKind();
    RemoveEventAttributeKinds();
    RemoveEventSuiteKinds();
    RemoveStockMultiTransferReference();
    RemoveSuiteStockKinds();
    RemoveSuiteFamilyKind();
    RemoveSuitePantryKind();
    RemoveSuiteDiscountKind();
    RemoveHistoricalEventGroupKind();
    RemoveServiceKinds();
}

void InstallSuitesIntoProgram() {
    InstallSuiteKinds();
    // An event's subject load rebuilds its forecast lines from its type.
    InstallEventStockForecasting();
    // An event's start completes its pending advance-day orders.
    objects::EventAdvanceOrdersComplete() = CompleteEventAdvanceDayOrders;
}

} // namespace objects::suites
