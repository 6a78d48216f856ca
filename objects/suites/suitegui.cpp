// The suite, customer, sale, event-type and vending kinds' display
// companions, one declaration each (companion.h).

#include "objects/suites/suitegui.h"

#include <QComboBox>

#include "framework/bo/companion.h"
#include "objects/suites/customer.h"
#include "objects/suites/customersuite.h"
#include "objects/suites/eventattribute.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/eventtype.h"
#include "objects/suites/multitransfer.h"
#include "objects/suites/sale.h"
#include "objects/suites/suitediscount.h"
#include "objects/suites/suitefamily.h"
#include "objects/suites/suiteorder.h"
#include "objects/suites/suitepantry.h"
#include "objects/suites/suitestock.h"

namespace objects::suites {

using framework::bo::AddComboEntry;
using framework::bo::Cell;
using framework::bo::ObjectOfEntry;
using framework::bo::TComboItemsUpdate;
using framework::bo::Companion;
using framework::bo::dsShort;
using framework::bo::Member;
using framework::bo::Shown;

void InstallSuiteCompanions() {
    // Event types, their stock, stands and stand stock.
    Companion<TEventType, TmgrEventType>({.name = "TEventTypeGUI", .caption = Member<&TEventType::Code>(),
                                          .subItems = {Member<&TEventType::Description>()},
                                          .code = Member<&TEventType::Code>()});
    Companion<TEventTypeStock, TmgrEventTypeStock>(
        {.name = "TEventTypeStockGUI", .caption = Member<&TEventTypeStock::StockDescription>()});
    Companion<TEventTypeLocation, TmgrEventTypeLocation>(
        {.name = "TEventTypeLocationGUI", .caption = Member<&TEventTypeLocation::LocationDescription>()});
    Companion<TEventTypeLocationStock, TmgrEventTypeLocationStock>(
        {.name = "TEventTypeLocationStockGUI", .caption = Member<&TEventTypeLocationStock::StockDescription>()});
    Companion<TEventStock, TmgrEventStock>({.name = "TEventStockGUI", .caption = Member<&TEventStock::StockDescription>()});

    // Event attributes, their values and an event type's defaults.
    Companion<TEventAttribute, TmgrEventAttribute>({.name = "TEventAttributeGUI",
                                                    .caption = Member<&TEventAttribute::AttributeType>(),
                                                    .subItems = {Member<&TEventAttribute::Description>()}});
    Companion<TEventAttributeValue, TmgrEventAttributeValue>(
        {.name = "TEventAttributeValueGUI", .code = Member<&TEventAttributeValue::Value>()});
    Companion<TEventTypeAttribute, TmgrEventTypeAttribute>({.name = "TEventTypeAttributeGUI",
                                                            .subItems = {Member<&TEventTypeAttribute::DefaultValue>()},
                                                            .code = Member<&TEventTypeAttribute::DefaultValue>()});

    // Multi-location transfers.
    Companion<TStockMultiTransfer, TmgrStockMultiTransfer>({.name = "TStockMultiTransferGUI"});
    Companion<TStockMultiTransferLocation, TmgrStockMultiTransferLocation>(
        {.name = "TStockMultiTransferLocationGUI", .caption = Member<&TStockMultiTransferLocation::LocationDescription>()});
    Companion<TStockMultiTransferItem, TmgrStockMultiTransferItem>({.name = "TStockMultiTransferItemGUI"});

    InstallVendingCompanions();

    // Suite orders, their lines and payments, and the sales they post.
    Companion<TSuiteOrder, TmgrSuiteOrder>({.name = "TSuiteOrderGUI", .caption = Member<&TSuiteOrder::OrderNumber>()});
    Companion<TSuiteOrderItem, TmgrSuiteOrderItem>({.name = "TSuiteOrderItemGUI"});
    Companion<TSuiteOrderTransaction, TmgrSuiteOrderTransaction>({.name = "TSuiteOrderTransactionGUI"});
    Companion<TSale, TmgrSale>({.name = "TSaleGUI", .caption = Member<&TSale::SaleNumber>()});

    // Customers, their cards, escrow payments and suite stock.
    Companion<TCustomer, TmgrCustomer>({.name = "TCustomerGUI", .caption = Shown<TCustomer>(), .displayMode = dsShort});
    Companion<TCustomerCreditCard, TmgrCustomerCreditCard>({.name = "TCustomerCreditCardGUI"});
    Companion<TCustomerEscrowPayment, TmgrCustomerEscrowPayment>({.name = "TCustomerEscrowPaymentGUI"});
    Companion<TCustomerSuiteStock, TmgrCustomerSuiteStock>({.name = "TCustomerSuiteStockGUI"});

    // Suite discounts, families, pantries and suite stock.
    Companion<TSuiteDiscount, TmgrSuiteDiscount>({.name = "TSuiteDiscountGUI",
                                                  .caption = Member<&TSuiteDiscount::Description>(),
                                                  .displayMode = dsShort});
    Companion<TSuiteFamily, TmgrSuiteFamily>({.name = "TSuiteFamilyGUI"});
    Companion<TSuitePantry, TmgrSuitePantry>({.name = "TSuitePantryGUI"});
    Companion<TSuiteStock, TmgrSuiteStock>({.name = "TSuiteStockGUI"});
    Companion<TSuiteStockLink, TmgrSuiteStockLink>({.name = "TSuiteStockLinkGUI"});
}

// ---- the companions' own combo operations ------------------------------------------

void TCustomerCreditCardGUI::SetComboBoxByCardNumber(const TCustomerCreditCard& card, QComboBox* box, const QString& number) {
    const QString wanted = number.isEmpty() ? card.CardNumber : number;
    for (int i = 0; box && i < box->count(); ++i) {
        const auto* entry = dynamic_cast<const TCustomerCreditCard*>(ObjectOfEntry(box, i));
        if (entry && entry->CardNumber == wanted) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

void TEventAttributeGUI::LoadComboBoxWithAttributeType(TmgrEventAttribute& attributes, QComboBox* box, const QString& type) {
    if (!box)
        return;
    const TComboItemsUpdate bracket(box);
    auto g = attributes.LockList();
    for (const auto& o : attributes.GetList())
        if (static_cast<TEventAttribute*>(o.get())->AttributeType == type)
            AddComboEntry(box, o->DisplayString(), o.get());
}

void TEventAttributeValueGUI::LoadComboBoxUnique(TmgrEventAttributeValue& values, QComboBox* box) {
    if (!box)
        return;
    const TComboItemsUpdate bracket(box);
    auto g = values.LockList();
    for (const auto& o : values.GetList()) {
        const QString& text = static_cast<TEventAttributeValue*>(o.get())->Value;
        if (box->findText(text, Qt::MatchFixedString) < 0)
            AddComboEntry(box, text, o.get());
    }
}

} // namespace objects::suites
