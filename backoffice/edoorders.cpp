// The event-day order worker's opening, recreation, creation and closing
// steps: a till's sale opens a suite customer's EDO (or recreates one whose
// till table is gone), each order is mirrored into an open till table the
// till can recall, and a close moves the order's credit onto the customer's
// advance day orders.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>
#include <QThread>

#include "backoffice/edointernal.h"
#include "backoffice/edothread.h"
#include "backoffice/tablemessages.h"
#include "objects/suites/customersuite.h"
#include "objects/venue/clerk.h"
#include "objects/venue/keypad.h"
#include "objects/venue/location.h"
#include "objects/venue/suite.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/till.h"
#include "objects/venue/tilltable.h"
#include "objects/venue/tillupdate.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"
#include "platform/mainthread.h"
#include "services/modulebinder.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"

namespace backoffice {

using namespace framework::bo;
using namespace objects::suites;
using objects::venue::TTillTable;
using objects::venue::TTillTableItem;
using edo::loadByNumber;

namespace {

// In milliseconds, and atomic because SetCloseEDOWaitStep can change it while a worker is closing
// an order.
std::atomic<int> closeWaitStep{1000};

constexpr int kRecreateAccessArea = 917518;
// An entry under this PLU has a clerk number in its quantity field. Number 0 ends the advance
// orders' part of a new table.
constexpr int ClerkLinePLU = 0xFFF6;
constexpr int MediaPLU = 0xFFF0;
constexpr int TextHeader = 0xFFF4;

// Keeps running amounts on whole cents, so a tiny floating-point residue cannot pass a "greater
// than 0" test.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

using edo::cents;

using edo::appendLine;
using edo::appendText;

// The media a payment line names on the till's keypad.
int mediaOf(const TSuiteOrderTransaction& t) {
    // An unadjusted pre-authorised card line without a card number goes to media 1, like the types
    // not listed; other card lines go to 3.
    switch (t.PaymentType) {
    case ptCreditCard:
        return (t.PriorAuthed && !t.Adjusted && t.PaymentCCNumber.trimmed().isEmpty()) ? 1 : 3;
    case ptInvoice:
        return 9992;
    case ptEscrow:
        return -10;
    case ptComp:
        return 9991;
    default:
        return 1;
    }
}

void filterOrders(TmgrSuiteOrder& m) {
    // The managers are used for several searches in turn, so criteria left from the last one would
    // narrow the next.
    m.LoadFromReferenceFlag = false;
    m.Filter.Clear();
}

// The ADOs of a customer at an event and suite, any state, in load order.
void loadADOs(TmgrSuiteOrder& ados, const TBASEObject* customer, const TBASEObject* event, const TBASEObject* suite) {
    filterOrders(ados);
    ados.Filter.Customer = customer;
    ados.Filter.Event = event;
    ados.Filter.Suite = suite;
    ados.Filter.OrderTypes.AddAdvanceDayOrder();
    ados.Reload();
}

// An advance order's clerk and captain clerk as its table took them: the
// stored order with only that changed, so lines marked printed for the
// table stay as they are stored.
bool storeReassignedClerk(qint32 orderId, const objects::venue::TClerk& clerk) {
    // False makes the caller's transaction fail as a whole, whether the order could not be loaded
    // or not saved.
    TSuiteOrder stored;
    stored.LoadFromReferenceFlag = false;
    stored.ID = orderId;
    stored.Load();
    if (!stored.DB->IsLoaded()) return false;
    stored.ActivateSubjects(true, false);
    stored.Clerk.Assign(&clerk);
    stored.CaptainClerk.Assign(&clerk);
    stored.SetChanged();
    stored.Save();
    return !stored.DB->IsSaveErr();
}

} // namespace

// Negative values become 0, with which closeEDO tries again without a pause.
void SetCloseEDOWaitStep(int milliseconds) { closeWaitStep = std::max(0, milliseconds); }

// Moves a credit (negative balance) onto advance orders that still owe something, in their load
// order, and returns the part moved, also negative. With -50 and orders owing 30 and 40, they get
// 30 and 20 and the result is -50; with only 30 owed it is -30. A positive balance moves nothing
// and gives 0.
double TransferCreditToADOs(double balance, TmgrSuiteOrder& ados, int paymentType) {
    if (balance == 0) return 0;
    double remaining = round2(-balance);
    bool changed = false;
    for (int i = 0; i < ados.GetCount() && remaining > 0; ++i) {
        TSuiteOrder* ado = ados.GetItem(i);
        ado->ActivateSubjects(true, false);
        double x = std::min(ado->CalculatedTotalBalance(), remaining);
        // An order that owes nothing, or has a credit itself, takes no part.
        if (!(x > 0)) continue;
        TSuiteOrderTransaction* t = ado->PostOrderTransaction(TPaymentType(paymentType), x);
        t->Adjusted = true;
        changed = true;
        // Has to come before the card loop, which counts x down.
        remaining = round2(remaining - x);
        ado->SetChanged();
        ado->Transactions->SetChanged();
        // What has now been paid no longer needs its card cover, so open pre-authorisations are
        // lowered by the same sum: with x = 30, cards of 20 and 25 go to 0 and 15. The line just
        // posted is left out.
        for (int k = 0; k < ado->Transactions->GetCount() && x > 0; ++k) {
            TSuiteOrderTransaction* c = ado->Transactions->GetItem(k);
            if (c == t || c->IsRemoved() || c->PaymentType != ptCreditCard || c->Adjusted || !c->PriorAuthed) continue;
            const double y = std::min(x, c->Amount);
            c->Amount = round2(c->Amount - y);
            c->SetChanged();
            x = round2(x - y);
        }
    }
    if (changed) {
        ados.SetChanged();
        ados.Save();
    }
    return round2(balance + remaining);
}

// The till number stands in bytes 4 and 5 of the table message, low byte first: 2C 01 (hex) is
// 300. A message too short for them falls back to the endpoint's till.
int32_t TEDOADOThread::requestTillNumber() const {
    const QByteArray& m = request_.Data.TableMessage;
    if (m.size() >= 6) return int32_t(uint8_t(m[4]) | (uint8_t(m[5]) << 8));
    return request_.Data.Endpoint.TillID;
}

// ---- opening and recreation ---------------------------------------------------------

void TEDOADOThread::openEDO() {
    const dispatch::EventDayOrderRequestData& d = request_.Data;
    if (d.B == 0) {
        ShowTillText(QStringLiteral("No customer selected!"));
        return;
    }
    // 500 becomes 0, for which loadByNumber answers false; the branch below then serves each
    // customer of the suite.
    const qint32 customerNumber = d.B == 500 ? 0 : d.B;
    objects::venue::TSuite suite;
    if (!loadByNumber(suite, d.A)) {
        ShowTillText(QStringLiteral("Invalid suite, #%1").arg(d.A));
        return;
    }
    TCustomer customer;
    const bool haveCustomer = loadByNumber(customer, customerNumber);
    objects::venue::TClerk clerk;
    loadByNumber(clerk, d.D);
    objects::venue::TLocation location;
    if (!loadByNumber(location, d.C)) {
        ShowTillText(QStringLiteral("Invalid location, #%1").arg(d.C));
        return;
    }
    TmgrSuiteOrder send, lookup;
    filterOrders(send);
    filterOrders(lookup);
    objects::TEvent event;
    if (!event.LoadFirstActiveEventAtLocation(location.ID)) {
        // No return here: a request that came in as a recreation still has its orders loaded from
        // their IDs below. Otherwise send is empty and createOrdersAndTables ends at once.
        ShowTillText(QStringLiteral("No Suite Event Active"));
    } else {
        lookup.Filter.Event = &event;
        lookup.Filter.Suite = &suite;
        lookup.Filter.OrderTypes.AddEventDayOrder();
        lookup.Filter.RequestTypes.AddTill();
        lookup.Filter.OrderStates.AddPending();
        // Changes only the customer in the filter; event, suite and order type stay set between
        // calls. Only the first pending order found is looked at.
        const auto serve = [&](const TCustomer& who) {
            lookup.Filter.Customer = &who;
            lookup.Reload();
            if (lookup.GetCount() > 0)
                checkExistingOrder(*lookup.GetItem(0), clerk);
            else
                createEventDayOrder(send, event, who, suite, clerk);
            lookup.Clear();
        };
        if (haveCustomer) {
            serve(customer);
        } else {
            TmgrSuiteCustomer customers;
            customers.LoadFromReferenceFlag = false;
            customers.Suite = &suite;
            customers.Load();
            for (int i = 0; i < customers.GetCount(); ++i) serve(customers.GetItem(i)->Customer);
        }
        lookup.Clear();
        lookup.Filter.Clear();
    }
    // Must be tested after the customers are served, because checkExistingOrder may have switched
    // the kind.
    if (request_.Data.Kind == RecreateEDOs) loadRecreatedOrders(send);
    createOrdersAndTables(send, lookup);
}

// Decides whether a pending order's table is to be built again. The outcome travels in the
// request, not in the result: the order's ID is added to the list and the kind is switched.
bool TEDOADOThread::checkExistingOrder(TSuiteOrder& order, const objects::venue::TClerk& clerk) {
    // An order whose till table still exists needs nothing. Only one without a number, or whose
    // table is gone, goes on.
    if (order.TableNumber != 0 && objects::venue::TillTableLogicalIDExists(0, order.TableNumber)) {
        ShowTillText(QStringLiteral("EDO already active"));
        return false;
    }
    // The clerk's access right counts only while the option is "Y"; with another value the check
    // is skipped.
    if (objects::SystemOptionValueByID(206) == QLatin1String("Y") &&
        !objects::venue::CheckAccess(clerk, kRecreateAccessArea)) {
        ShowTillText(QStringLiteral("Error:Recreating EDO - No Access"));
        return false;
    }
    // Every order recreated by this request is kept, each once.
    if (!request_.OrderIDs) request_.OrderIDs = QStringList();
    const QString id = QString::number(order.ID);
    if (!request_.OrderIDs->contains(id)) request_.OrderIDs->append(id);
    ShowTillText(QStringLiteral("Recreating EDO"));
    request_.Data.Kind = RecreateEDOs;
    return true;
}

void TEDOADOThread::loadRecreatedOrders(TmgrSuiteOrder& orders) {
    const QStringList ids = request_.OrderIDs.value_or(QStringList());
    for (const QString& line : ids) {
        bool ok = false;
        const qint32 id = line.trimmed().toInt(&ok);
        // A line that names no order makes no table: an empty order's
        // table would only stand in the till's way.
        if (!ok || id == 0) continue;
        TSuiteOrder* o = orders.Add();
        o->LoadFromReferenceFlag = false;
        o->ID = id;
        o->Load();
        // An order that is no longer stored is only marked here and dropped by StripRemoved, so
        // the count the caller tests covers loaded orders only.
        if (o->ID == 0 || !o->DB->IsLoaded()) o->SetRemoved();
    }
    orders.StripRemoved();
}

// ---- creation -------------------------------------------------------------------------

TSuiteOrder* TEDOADOThread::createEventDayOrder(TmgrSuiteOrder& orders, const objects::TEvent& event,
                                                const TCustomer& customer, const objects::venue::TSuite& suite,
                                                const objects::venue::TClerk& clerk) {
    // The manager owns the new order, so the returned pointer must not be used after that manager
    // is cleared.
    TSuiteOrder* o = orders.Add();
    o->LoadFromReferenceFlag = false;
    o->ActivateSubjects(true, false);
    o->OrderType = soEventDayOrder;
    o->OrderState = ssPending;
    o->GenerateUniqueOrderNumber();
    o->DetermineOrderNumberPrefixByOrderType();
    o->Clerk.Assign(&clerk);
    o->CaptainClerk.Assign(&clerk);
    o->Customer.Assign(&customer);
    o->Suite.Assign(&suite);
    o->Event.Assign(&event);
    o->DateCreated = request_.Data.DateTime;
    o->ActualDate = platform::toDateTimeValue(platform::clock().now());
    o->RequestType = rtTill;
    // The number is given before the first save, so createOrdersAndTables finds it and does not
    // look for another.
    o->GenerateUniqueTableNumber();
    o->ReconcileActiveTaxLevelsFromConfig();
    o->ReconcileServiceChargeByCustomerAndOrderType();
    o->ReconcileSuiteDiscountByCustomer();
    objects::TPriceLevel level;
    o->DeterminePriceLevelByCustomerAndOrderType(level);
    o->GeneratePriceLevelPrices(level);
    o->ServiceChargeAmount = o->GenerateServiceChargeAmount(&o->ServiceCharge, false);
    o->SuiteDiscountAmount = o->GenerateSuiteDiscountAmount(&o->SuiteDiscount, false);
    o->ReconcileTax(false);
    o->ReconcileServiceChargeTax(false, false);
    // Cleared only now, because the amount calculations above still read both objects.
    o->ServiceCharge.Clear();
    o->SuiteDiscount.Clear();
    o->Items->SetChanged();
    o->SetChanged();
    o->Save();
    return o;
}

// Appends an order to a till table: its items, service charge and discount, taxes, then payments.
// Items put into the table are marked printed on the loaded order. A null clerk leaves the order's
// own clerk in place.
void TEDOADOThread::addOrderToTable(TTillTable& table, TSuiteOrder& order, uint8_t& cardFlag,
                                    const objects::venue::TClerk* clerk) {
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    const int cardNumberPLU = settings.cardTypeChoice();
    const int cardAuthPLU = settings.cardAuthorisationChoice();
    const int cardExpiryPLU = settings.cardExpiryChoice();
    const int tipsPLU = settings.cardTipsChoice();
    order.ActivateSubjects(true, false);
    const bool notPending = order.OrderState != ssPending;
    // The clerk goes onto the order here; the caller stores it with the
    // table (storeReassignedClerk).
    if (clerk) {
        order.Clerk.Assign(clerk);
        order.CaptainClerk.Assign(clerk);
        order.SetChanged();
    }
    for (int i = 0; i < order.Items->GetCount(); ++i) {
        TSuiteOrderItem* item = order.Items->GetItem(i);
        if (item->IsRemoved()) continue;
        // A line without a stock item counts as PLU 0 and is skipped before it is marked printed.
        const int plu = item->Quantity.Stock ? item->Stock().PLU : 0;
        if (plu == 0) continue;
        item->Printed = true;
        item->SetChanged();
        // These four PLUs are marked printed but get no entry in the table.
        if (plu >= 19500 && plu <= 19503) continue;
        const double quantity = item->GetVirtualUnitAmount();
        const double price = item->CalculatedUnitPrice();
        // A line with neither price nor quantity carries only a description, which goes in as a
        // text group; an empty one adds nothing.
        if (price == 0 && quantity == 0) {
            if (!item->GenericStockDescription.isEmpty()) appendText(table, plu, item->GenericStockDescription, '\0');
            continue;
        }
        int sign = 1;
        const uint16_t encoded = tillstore::EncodeScaledNumber(quantity, sign);
        int32_t unit = int32_t(std::trunc(price * 100.0));
        // The sign is carried by the unit price: quantity -2 at 4.50 gives -450.
        if (quantity < 0) unit = -unit;
        // Items of an order that is not pending go under a PLU 40000 higher: 1200 becomes 41200.
        appendLine(table, notPending ? plu + 40000 : plu, encoded, unit);
    }
    // Amounts that round to 0 cents add no line.
    if (const int32_t c = cents(order.ServiceChargeAmount)) appendLine(table, 59499, 1, c);
    if (const int32_t c = cents(order.SuiteDiscountAmount)) appendLine(table, 59497, 1, c);
    const int32_t taxExclusive = cents(order.CalculatedTaxExclusive(false));
    const int32_t taxInclusive = cents(order.CalculatedTaxInclusive(false));
    // Both taxes share the media PLU and are told apart by the quantity field; the amounts are
    // stored negated.
    if (taxExclusive != 0) appendLine(table, MediaPLU, 0xFFD0, -taxExclusive);
    if (taxInclusive != 0) appendLine(table, MediaPLU, 0xFFD8, -taxInclusive);
    const double balance = order.CalculatedTotalBalance();
    const qint32 keypadTill = request_.Data.Endpoint.TillID;
    // The offset of 20000 marks the texts of payments not yet adjusted. The card steps for posted
    // tables compare exact PLUs and so pass over them.
    const auto cardTexts = [&](const TSuiteOrderTransaction& t, int offset, bool withAuth) {
        if (!t.PaymentCCNumber.trimmed().isEmpty()) {
            appendText(table, cardNumberPLU + offset, t.PaymentCCNumber.trimmed(), ' ');
            cardFlag = 1;
        }
        if (!t.ExpiryStr.trimmed().isEmpty()) appendText(table, cardExpiryPLU + offset, t.ExpiryStr.trimmed(), ' ');
        if (withAuth && !t.Authorisation.trimmed().isEmpty())
            appendText(table, cardAuthPLU + offset, t.Authorisation.trimmed(), '\0');
    };
    for (int i = 0; i < order.Transactions->GetCount(); ++i) {
        TSuiteOrderTransaction* t = order.Transactions->GetItem(i);
        // A payment that is neither adjusted nor by card matches none of the branches below and
        // leaves no entry.
        if (t->IsRemoved()) continue;
        const bool card = t->PaymentType == ptCreditCard;
        if (t->Adjusted && !card) {
            // The media entry includes the tip, which also has its own line: 20.00 with a tip of
            // 3.00 gives 300 and 2300.
            const double value = (t->Amount + t->TipAmount) * 100.0;
            if (const int32_t tip = cents(t->TipAmount)) appendLine(table, tipsPLU, 1, tip);
            appendLine(table, MediaPLU, objects::venue::KeypadKeyLogicalIDFromTillMedia(keypadTill, mediaOf(*t)),
                       cents(value / 100.0));
        } else if (t->Adjusted) {
            const double value = t->Amount + t->TipAmount;
            cardTexts(*t, 0, true);
            // Written even when the tip is 0, unlike for other payments, so the media always has a
            // tip line in front of it.
            appendLine(table, tipsPLU, 1, cents(t->TipAmount));
            appendLine(table, MediaPLU, objects::venue::KeypadKeyLogicalIDFromTillMedia(keypadTill, 3), cents(value));
        } else if (card) {
            if (!t->PriorAuthed && order.Customer.PreAuthItems) {
                const double outstanding = round2(balance - order.CalculatedNonAdjustedTransactionsTotalAmount());
                // This request sends minus the order's tax, as the approval
                // program has always received it from here (a posted
                // table's request sends the tax positive).
                if (outstanding > 0) preAuthoriseCard(order, *t, outstanding, -(taxExclusive + taxInclusive));
            }
            // Tested again because preAuthoriseCard may just have set it: an approved card goes on
            // to the branch with authorisation and amount, a refused one gets its details only.
            if (!t->PriorAuthed) {
                // Not yet settled: the card's details only; the till takes
                // the payment when the order is closed.
                const QDate expiry = platform::fromDateTimeValue(t->PaymentCCExpiry).date();
                t->ExpiryStr = QString::asprintf("%02i%02i", expiry.month(), expiry.year() % 100);
                t->SetChanged();
                cardTexts(*t, 20000, false);
            } else if (t->Amount > 0 && balance > 0) {
                cardTexts(*t, 20000, true);
                appendLine(table, MediaPLU, objects::venue::KeypadKeyLogicalIDFromTillMedia(keypadTill, mediaOf(*t)),
                           cents(t->Amount));
                if (const int32_t tip = cents(t->TipAmount)) appendLine(table, tipsPLU, 1, tip);
            }
        }
    }
}

// Gives each order a table number, loads or starts that till table, adds the order and saves both
// together. The first failed save ends the run: tables saved in earlier rounds stay and later
// orders are not started.
void TEDOADOThread::createOrdersAndTables(TmgrSuiteOrder& orders, TmgrSuiteOrder& lookup) {
    const bool recreating = request_.OrderIDs.has_value();
    if (orders.GetCount() == 0) return;
    const dispatch::EventDayOrderRequestData& d = request_.Data;
    const int32_t tillNumber = requestTillNumber();
    bool firstTableCleared = false;
    try {
        // The count is read anew each round, because a recreation may append orders that need a
        // round of their own.
        for (int i = 0; i < orders.GetCount(); ++i) {
            TSuiteOrder* order = orders.GetItem(i);
            order->ActivateSubjects(true, false);
            // An order that is no longer pending gives up its old number and gets one through the
            // steps below.
            if (order->OrderState != ssPending) order->TableNumber = 0;
            qint32 number = order->TableNumber;
            if (number == 0) {
                if (!recreating) {
                    number = order->GenerateUniqueTableNumber();
                } else {
                    filterOrders(lookup);
                    lookup.Filter.Event = &order->Event;
                    lookup.Filter.Suite = &order->Suite;
                    lookup.Filter.Customer = &order->Customer;
                    lookup.Filter.OrderTypes.AddEventDayOrder();
                    lookup.Filter.OrderStates.AddPending();
                    // Looks for a pending order of the same customer, suite and event that already
                    // has a table, whose number is then used.
                    lookup.Filter.TableNumberExists = bfFilterYes;
                    lookup.Reload();
                    if (lookup.GetCount() > 0) {
                        TSuiteOrder* found = lookup.GetItem(0);
                        number = found->TableNumber;
                        const qint32 foundId = found->ID;
                        // The order found may also be in the list; that entry is marked removed
                        // and one copy is added, so it is not handled twice.
                        for (int k = 0; k < orders.GetCount(); ++k)
                            if (k != i && orders.GetItem(k)->ID == foundId) orders.GetItem(k)->SetRemoved();
                        if (foundId != order->ID) {
                            TSuiteOrder* copy = orders.Add();
                            copy->Assign(found);
                        }
                    } else if (order->OrderState != ssPending) {
                        // The new pending order stays in lookup and supplies only the table
                        // number, which must be read before lookup is cleared below.
                        TSuiteOrder* made = createEventDayOrder(lookup, order->Event, order->Customer, order->Suite,
                                                                order->Clerk);
                        number = made->TableNumber;
                    } else {
                        number = order->GenerateUniqueTableNumber();
                    }
                    lookup.Clear();
                }
            }
            // Catches orders that the duplicate search marked in an earlier round.
            if (order->IsRemoved()) continue;
            std::unique_ptr<TTillTable> table = LoadTillTable(number, tillNumber);
            // The flag limits the removal to the first existing table a request meets; after that,
            // orders are added to what the loaded table holds.
            if (table->ID != 0 && recreating && !firstTableCleared) {
                firstTableCleared = true;
                table->SetRemoved();
                SaveTillTable(*table);
                table = LoadTillTable(number, tillNumber);
            }
            std::vector<qint32> reassigned;
            // Only a new table gets the opening part: clerk, suite and customer lines, the advance
            // orders, then a clerk line of 0. An existing table just has the order appended.
            if (table->ID == 0) {
                TmgrSuiteOrder ados;
                loadADOs(ados, &order->Customer, &order->Event, &order->Suite);
                objects::venue::TClerk clerk;
                if (d.D != 0)
                    loadByNumber(clerk, d.D);
                else
                    clerk.Assign(&order->Clerk);
                if (clerk.LogicalID != 0) {
                    appendLine(*table, ClerkLinePLU, clerk.LogicalID, 0);
                    table->ClerkLogicalID = clerk.LogicalID;
                }
                // Suite and customer numbers are subtracted from fixed bases to form the PLU:
                // suite 12 gives 58988 and customer 40 gives 58460.
                appendLine(*table, 59000 - order->Suite.LogicalID, 1, 0);
                appendLine(*table, 58500 - order->Customer.LogicalID, 1, 0);
                uint8_t cardFlag = 0;
                for (int k = 0; k < ados.GetCount(); ++k) {
                    addOrderToTable(*table, *ados.GetItem(k), cardFlag, &order->Clerk);
                    // Only the IDs outlive this block; the clerk change is stored through them in
                    // the common transaction below.
                    reassigned.push_back(ados.GetItem(k)->ID);
                }
                appendLine(*table, ClerkLinePLU, 0, 0);
            }
            uint8_t cardFlag = 0;
            addOrderToTable(*table, *order, cardFlag, nullptr);
            order->TableNumber = number;
            order->Items->SetChanged();
            order->Transactions->SetChanged();
            order->SetChanged();
            table->Items->SetChanged();
            table->SetChanged();
            // Comes after the last entry is added, so the total covers the advance orders and this
            // order.
            CalcTableTotalValue(*table);
            // The advance orders' clerk, the order and its till table are
            // saved together or not at all.
            const qint32 tableIdBefore = table->ID;
            const bool saved = objects::venue::InOneTransaction(*table->DB, [&] {
                for (const qint32 id : reassigned)
                    if (!storeReassignedClerk(id, order->Clerk)) return false;
                order->Save();
                if (order->DB->IsSaveErr()) return false;
                return SaveTillTable(*table);
            });
            if (!saved) {
                // The failed transaction may have given the new table an ID that was never stored;
                // 0 marks it as new again.
                if (tableIdBefore == 0) table->ID = 0;
                log(QStringLiteral("EDO %1 of Table %2 not saved").arg(order->GetOrderNumber()).arg(number));
                ShowTillText(QStringLiteral("EDO not saved"));
                return;
            }
        }
        // Left until after the loop, so indexes stay valid during it and the summaries below pass
        // over removed duplicates.
        orders.StripRemoved();
    } catch (const std::exception& e) {
        log(QStringLiteral("EDOADOThread Exception: ") + QString::fromLocal8Bit(e.what()));
        return;
    }
    ShowTillText(QStringLiteral("EDO(s) created"));
    objects::venue::TillUpdateSuiteCateringLocations(38, 100, QString());
    services::RequestTillUpdatesNow();
    if (recreating || objects::SystemOptionValueByID(205) == QLatin1String("Y")) return;
    bool printed = false;
    {
        // Held over the whole loop, so other printing under this lock cannot come between the
        // summaries of one request.
        std::lock_guard<std::mutex> g(SuitePrintLock());
        for (int i = 0; i < orders.GetCount(); ++i)
            printed = PrintCustomerSummaryReceipt(0, 0, d.Endpoint.TillID, 0, 1, orders.GetItem(i)->TableNumber);
    }
    if (!printed)
        ShowTillText(QStringLiteral("No Customer Summary to print!"));
    else
        services::RequestTillUpdatesNow();
}

// ---- closing --------------------------------------------------------------------------

void TEDOADOThread::printSummaryOfTable(int32_t tableNumber) {
    // The lock covers only the printing and is released before updates are requested or a text is
    // shown.
    bool printed = false;
    {
        std::lock_guard<std::mutex> g(SuitePrintLock());
        printed = PrintCustomerSummaryReceipt(0, 0, request_.Data.Endpoint.TillID, 0, 1, tableNumber);
    }
    if (printed)
        services::RequestTillUpdatesNow();
    else
        ShowTillText(QStringLiteral("No Customer Summary to print!"));
}

// Completes a table's order: waits a little for another request to do it, moves its credit to the
// advance orders, marks it complete and prints the summary.
void TEDOADOThread::closeEDO() {
    const dispatch::EventDayOrderRequestData& d = request_.Data;
    objects::venue::TSuite suite;
    loadByNumber(suite, d.A);
    TCustomer customer;
    loadByNumber(customer, d.B);
    objects::venue::TLocation location;
    if (!loadByNumber(location, d.C)) {
        ShowTillText(QStringLiteral("Invalid Location!"));
        return;
    }
    objects::TEvent event;
    if (!event.LoadFirstActiveEventAtLocation(location.ID)) {
        ShowTillText(QStringLiteral("No Suite Event Active"));
        return;
    }
    TmgrSuiteOrder ados;
    loadADOs(ados, &customer, &event, &suite);
    TmgrSuiteOrder edos;
    // Each call reads the orders again, so a state stored meanwhile is seen. Items fetched before
    // a call must be fetched again.
    const auto loadEDOs = [&] {
        filterOrders(edos);
        edos.Filter.Customer = &customer;
        edos.Filter.Suite = &suite;
        edos.Filter.TableNumber = d.E;
        edos.Filter.OrderTypes.AddEventDayOrder();
        edos.Filter.RequestTypes.AddTill();
        edos.Reload();
    };
    loadEDOs();
    if (edos.GetCount() == 0) return;
    // Another request may be completing the order: wait for it a little.
    for (int i = 0; i < 5 && edos.GetItem(0)->OrderState != ssComplete && !platform::shutdownBegun(); ++i) {
        QThread::msleep(unsigned(closeWaitStep.load()));
        loadEDOs();
        if (edos.GetCount() == 0) return;
    }
    TSuiteOrder* edo = edos.GetItem(0);
    edo->ActivateSubjects(true, false);
    const double moved = TransferCreditToADOs(edo->CalculatedTotalBalance(), ados, ptCash);
    // The amount is negative and mirrors the payments posted on the advance orders: a credit of 25
    // moved gives -25 here and 25 there.
    if (moved != 0) {
        TSuiteOrderTransaction* t = edo->PostOrderTransaction(ptCash, moved);
        t->Adjusted = true;
        edo->Transactions->SetChanged();
    }
    edo->PrintOnSave = false;
    edo->OrderState = ssComplete;
    edo->SetChanged();
    edos.SetChanged();
    edos.Save();
    printSummaryOfTable(edo->TableNumber);
}

// Like closeEDO, but for an order the caller has loaded. The order must belong to the given
// manager, since only the manager is saved.
void TEDOADOThread::finaliseEDO(TSuiteOrder& order, TmgrSuiteOrder& manager) {
    TmgrSuiteOrder ados;
    loadADOs(ados, &order.Customer, &order.Event, &order.Suite);
    order.ActivateSubjects(true, false);
    // Read once before a line is posted, because both steps below work from the balance as it was.
    const double balance = order.CalculatedTotalBalance();
    const double moved = TransferCreditToADOs(balance, ados, ptOther);
    if (moved != 0) order.PostOrderTransaction(ptCredit, moved)->Adjusted = true;
    // Credit the advance orders could not take is posted as a second line: a balance of -80 with
    // 50 moved gives lines of -50 and -30. A positive balance posts neither.
    if (round2(balance - moved) < 0) order.PostOrderTransaction(ptCredit, round2(balance - moved))->Adjusted = true;
    order.Transactions->SetChanged();
    order.AdjustOnComplete = true;
    order.PrintOnSave = false;
    order.SetChanged();
    manager.SetChanged();
    manager.Save();
    printSummaryOfTable(order.TableNumber);
}

} // namespace backoffice
