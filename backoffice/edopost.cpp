// The event-day order worker's posting of a suite table: the entries a till
// submitted since its last submission become the order's items and
// payments; on the table's last packet the order's discount, service charge
// and tax are worked out again and written back into the till table as its
// total lines, a card is pre-authorised when the customer needs it, the card
// details are put in their standard place and the new items are printed.

#include <algorithm>
#include <array>
#include <cmath>

#include "backoffice/edointernal.h"
#include "backoffice/edothread.h"
#include "backoffice/tablemessages.h"
#include "objects/stock/quantityfamily.h"
#include "objects/stock/stock.h"
#include "objects/suites/suitestock.h"
#include "objects/venue/keypad.h"
#include "objects/venue/location.h"
#include "objects/venue/suite.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tag.h"
#include "objects/venue/till.h"
#include "objects/venue/tilltable.h"
#include "objects/venue/tillupdate.h"
#include "platform/clock.h"
#include "services/modulebinder.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"

namespace backoffice {

using namespace objects::suites;
using objects::venue::TTillTable;
using objects::venue::TTillTableItem;
using edo::loadByNumber;

namespace {

// Stands in an entry's quantity field, not its PLU: the entry is then the header of a text line
// and the next two entries hold its text.
constexpr uint16_t TextHeader = 65524;
// In a message this entry carries a tag number in its price. In the till table it is the row where
// the search for old total lines stops.
constexpr uint16_t MarkerPLU = 65526;
// Discount and service charge as order items. The till table uses the same numbers plus 40000, as
// 19497 and 59497, and old total lines are recognised in either form.
constexpr int DiscountPLU = 19497, ServiceChargePLU = 19499;
constexpr int TableDiscountPLU = 59497, TableServiceChargePLU = 59499;
constexpr int MediaPLU = 65520;
// Bases for four tax rows each: the tax index 0 to 3 is added, giving 65488 to 65491 and 65496 to
// 65499. Both runs must stay inside 65488 to 65503, the range cleared before new total lines are
// written.
constexpr int ExclusiveTaxMedia = 65488, InclusiveTaxMedia = 65496;

// Rounds to whole cents, halves away from zero. Sums of doubles must pass through it before they
// are compared, or equal amounts could differ in the last bits.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

struct Entry {
    uint16_t plu = 0, quantity = 0;
    int32_t price = 0;
};

// Reads one little-endian entry: bytes 0x21 0x4E give PLU 0x4E21, which is 20001. The price is
// built unsigned and cast last, so a set top bit becomes a negative price without shifting into a
// signed sign bit. There is no bounds check, so the index must be below the number of whole
// entries in the message.
Entry entryOf(const QByteArray& m, int index) {
    const int at = tablewire::Header + index * tablewire::EntrySize;
    const auto* p = reinterpret_cast<const uint8_t*>(m.constData() + at);
    Entry e;
    e.plu = uint16_t(p[0] | (p[1] << 8));
    e.quantity = uint16_t(p[2] | (p[3] << 8));
    e.price = int32_t(uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24));
    return e;
}

QString textOf(const Entry& e) { return edo::entryText(e.plu, e.quantity, e.price); }

// Gives 0 for an item without stock, so callers must rule out 0 before comparing with a configured
// PLU.
int pluOf(const TSuiteOrderItem& item) { return item.Quantity.Stock ? item.Stock().PLU : 0; }

// Maps a till's logical media number to a payment type; unknown numbers become ptOther. 65535
// shares ptEscrow with two others, but postTable also tests for that number itself, because such a
// payment takes the order's balance instead of the entry's amount.
TPaymentType paymentTypeOfMedia(qint32 media) {
    switch (media) {
    case 1:
        return ptCash;
    case 3:
        return ptCreditCard;
    case 9991:
        return ptComp;
    case 9992:
        return ptInvoice;
    case 65525:
    case 65526:
    case 65535:
        return ptEscrow;
    default:
        return ptOther;
    }
}


} // namespace

// Folds the order's tip lines into the first one and returns it, or null when there is none. A
// first line at 5.00 and a second of 2 at 1.50 leave one line at 8.00.
TSuiteOrderItem* TEDOADOThread::MergeTipItems(TmgrSuiteOrderItem& items) {
    const int tipsPLU = tillstore::SystemSettings().cardTipsChoice();
    TSuiteOrderItem* first = nullptr;
    for (int i = 0; i < items.GetCount(); ++i) {
        TSuiteOrderItem* item = items.GetItem(i);
        if (!item->Quantity.Stock || item->Stock().ID == 0) continue;
        if (item->Stock().PLU != tipsPLU) continue;
        if (!first) {
            first = item;
            first->SetChanged();
            continue;
        }
        first->SetVirtualUnitPrice(first->CalculatedUnitPrice() + item->CalculatedUnitPrice() * item->GetVirtualUnitAmount());
        // The price is zeroed as well as the line removed, because the loop does not skip removed
        // lines: a later call for the next payment meets this line again and must add nothing for
        // it.
        item->SetVirtualUnitPrice(0);
        item->SetRemoved();
    }
    return first;
}

// Does nothing when the till can't be loaded. postTable calls it with the suite print lock held.
void TEDOADOThread::SendReceipt() {
    objects::venue::TTill till;
    if (!loadByNumber(till, request_.Data.Endpoint.TillID)) return;
    objects::venue::TillUpdateSendReceipt(till, receiptText_, true, false, 1);
}

// Handles one packet. It finds the till, the order and the table, turns entries into items and
// payments, works out totals if the packet is the last, then saves the order, saves the table,
// acknowledges and finalises, in that order. The early returns come before any entry is read and
// send no acknowledgement from here.
void TEDOADOThread::postTable() {
    const dispatch::EventDayOrderRequestData& d = request_.Data;
    QByteArray m = d.TableMessage;
    // After the table handler's swap: the table number at d[1..2], the
    // finalise state at d[3].
    const uint16_t number = m.size() >= 3 ? uint16_t(uint8_t(m[1]) | (uint8_t(m[2]) << 8)) : 0;
    const uint8_t finaliseState = m.size() >= 4 ? uint8_t(m[3]) : 0;
    // Both states keep the till table from being written; only state 2 goes on to finaliseEDO at
    // the end.
    const bool finalising = finaliseState == 1 || finaliseState == 2;
    // Also catches a message under three bytes, for which the number was set to 0.
    if (number == 0) {
        ShowTillText(QStringLiteral("Invalid table number"));
        return;
    }
    objects::venue::TTill till;
    loadByNumber(till, d.Endpoint.TillID);
    if (till.ID == 0 || till.Location.ID == 0) {
        ShowTillText(QStringLiteral("No Active Event!"));
        return;
    }
    objects::venue::TLocation location;
    location.LoadFromReferenceFlag = false;
    location.ID = till.Location.ID;
    location.Load();
    TmgrSuiteOrder orders;
    edo::loadTableEDOs(orders, number, nullptr);
    if (orders.GetCount() == 0) {
        ShowTillText(QStringLiteral("No EDO active"));
        return;
    }
    // Only a notice: the work goes on with the first order found.
    if (orders.GetCount() > 1) ShowTillText(QStringLiteral("Multiple EDOs active"));
    TSuiteOrder& order = *orders.GetItem(0);
    order.ActivateSubjects(true, false);
    // A table already held by the request is reused, so rows added to it earlier are kept.
    if (!request_.Table) request_.Table = LoadTillTable(number, requestTillNumber());
    TTillTable& table = *request_.Table;
    table.ActivateSubjects(true, false);

    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    const int cardNumberPLU = settings.cardTypeChoice();
    const int cardAuthPLU = settings.cardAuthorisationChoice();
    const int cardExpiryPLU = settings.cardExpiryChoice();
    const int tipsPLU = settings.cardTipsChoice();
    const bool tipsAllowed = location.EnableTip != 0;

    bool itemsChanged = false, paymentsChanged = false;
    qint32 tagNumber = 0;
    const int inMessage = m.size() > tablewire::Header ? (int(m.size()) - tablewire::Header) / tablewire::EntrySize : 0;
    // The claimed count is limited to the whole entries present: a claim of 12 with 9 in the
    // message gives 9, and a negative claim gives 0. Every entryOf call below relies on this
    // bound.
    const int count = std::min(std::max(request_.ItemCount, 0), inMessage);

    // The till's price levels for linked items, read once.
    bool levelsRead = false;
    // Slot 0 holds the number of levels and slots 1 to 4 the levels themselves, so a set copied in
    // from slot 1 may have at most four.
    uint8_t levelMap[5] = {4, 1, 2, 3, 4};
    objects::TPriceLevel orderLevel;

    // The newest item not marked removed, or null. Removed items stay in the list until they are
    // stripped, so the list's last element may not be a live one.
    const auto lastItem = [&]() -> TSuiteOrderItem* {
        for (int i = order.Items->GetCount() - 1; i >= 0; --i)
            if (!order.Items->GetItem(i)->IsRemoved()) return order.Items->GetItem(i);
        return nullptr;
    };
    const auto activeItems = [&] {
        int n = 0;
        for (int i = 0; i < order.Items->GetCount(); ++i)
            if (!order.Items->GetItem(i)->IsRemoved()) ++n;
        return n;
    };
    // Divides a payment that includes its tip. With 4.00 on the tip line, a payment of 25.00
    // becomes 21.00 plus a 4.00 tip and the line drops to 0, so the next payment takes no tip. A
    // payment of 3.00 is all tip and leaves 1.00 on the line; one of -10.00 stays whole.
    const auto tipSplit = [&](TSuiteOrderTransaction& t, double amount) {
        TSuiteOrderItem* tip = MergeTipItems(*order.Items);
        if (!tip) {
            t.Amount = amount;
            return;
        }
        // Only a payment carries a tip, and never more than the tip line
        // holds: a refund, or a tip line already paid off, takes none.
        const double tipAmount = std::max(0.0, std::min(tip->CalculatedUnitPrice(), amount));
        t.Amount = round2(amount - tipAmount);
        t.TipAmount = tipAmount;
        tip->SetVirtualUnitPrice(round2(tip->CalculatedUnitPrice() - tipAmount));
        tip->SetChanged();
        order.ServiceTip = round2(order.ServiceTip + tipAmount);
    };
    // Uses the tag number from the latest marker, so a marker has to precede its payment in the
    // message. An unknown tag gives ID 0.
    const auto loadTag = [&](TSuiteOrderTransaction& t) {
        objects::venue::TTag tag;
        t.TagID = loadByNumber(tag, tagNumber) ? tag.ID : 0;
    };

    for (int i = 0; i < count; ++i) {
        const Entry e = entryOf(m, i);
        if (e.plu == MarkerPLU) {
            // A marker with price 0 leaves the earlier tag number in force.
            if (e.price != 0) tagNumber = e.price;
            continue;
        }
        // A text line in this range adds nothing to the order, but its two text entries must be
        // stepped over too, or their characters would be decoded as entries.
        if (e.plu < 20000 && e.quantity == TextHeader) {
            i += 2;
            continue;
        }
        // Newly submitted items carry their stock PLU plus 20000.
        if (e.plu >= 20001 && e.plu <= 39999) {
            const bool text = e.quantity == TextHeader;
            // A text line's two text entries are consumed whatever becomes
            // of its header, so its bytes are never read as entries.
            const int textAt = i + 1;
            if (text) i += 2;
            // The quantity field is unsigned, so the direction of the line is taken from the
            // price.
            const int sign = e.price < 0 ? -1 : 1;
            const double quantity = tillstore::DecodeScaledNumber(e.quantity, sign);
            const double lineTotal = tillstore::ScaleByEncodedQuantity(e.quantity, e.price) * 0.01;
            // The unit price is kept free of sign, since the quantity carries it: -6.00 for a
            // quantity of -2 gives 3.00 each. A zero quantity gives 0 instead of a division by
            // zero.
            const double unitPrice = quantity != 0 ? std::fabs(lineTotal) / std::fabs(quantity) : 0;
            objects::TmgrStock stocks;
            stocks.LoadFromReferenceFlag = false;
            stocks.Filter.Clear();
            // Takes the offset off again: 20125 looks up stock 125, and 39497 looks up 19497, the
            // discount line that the last-packet pass picks out.
            stocks.Filter.PLU = e.plu % 20000;
            stocks.Reload();
            if (stocks.GetCount() == 0) continue;
            const objects::TStock& stock = *stocks.GetItem(0);
            TSuiteOrderItem* item = order.Items->Add();
            item->Order = &order;
            item->Stock().Assign(&stock);
            if (item->Stock().ID == 0) {
                item->SetRemoved();
                continue;
            }
            item->CanGeneratePrice = false;
            // Unprinted also means not yet totalled: the last-packet pass treats any unprinted
            // item as a change, including one saved by an earlier packet.
            item->Printed = false;
            if (!text) {
                item->SetVirtualUnitAmount(quantity);
                item->SetVirtualUnitPrice(unitPrice);
                if (stock.PLU == tipsPLU) {
                    item->GenericCategoryID = 0;
                    item->GenericStockDescription = QStringLiteral("Tip");
                    // Marked as printed so that a tip neither prints nor counts as a new item. A
                    // packet with only a tip is saved through paymentsChanged, without new totals.
                    item->Printed = true;
                    paymentsChanged = true;
                } else {
                    itemsChanged = true;
                }
            } else {
                item->SetVirtualUnitAmount(0);
                item->SetVirtualUnitPrice(0);
                item->GenericCategoryID = stock.CategoryID;
                // The text comes from the two entries after the header; the bound on count covers
                // a header at the end of the packet.
                for (int k = textAt; k < textAt + 2 && k < count; ++k) item->GenericStockDescription += textOf(entryOf(m, k));
                // Card details must not reach the printer with the new items, so they start out as
                // printed.
                if (stock.PLU == cardNumberPLU || stock.PLU == cardAuthPLU || stock.PLU == cardExpiryPLU) item->Printed = true;
            }
            item->SetChanged();
            {
                // The braces end this tax scope before linked items are added; each of those opens
                // its own.
                TSuiteOrder::TTaxScope scope(order);
                item->ReconcileTax(false);
            }
            // Items the stock brings with it.
            TmgrSuiteStockLink links;
            links.LoadFromReferenceFlag = false;
            links.Filter.Clear();
            links.Filter.Stock = &stock;
            links.Reload();
            // Each link names a quantity family, and every live member of that family becomes a
            // further order item. Links without a family, and families or stock that can't be
            // loaded, are passed over.
            for (int l = 0; l < links.GetCount(); ++l) {
                const TSuiteStockLink& link = *links.GetItem(l);
                if (link.StockQuantityFamilyID == 0) continue;
                objects::TStockQuantityFamily family;
                family.LoadFromReferenceFlag = false;
                family.ID = link.StockQuantityFamilyID;
                family.Load();
                if (!family.DB->IsLoaded()) continue;
                family.ActivateSubjects(true, false);
                objects::TmgrStockQuantityFamilyItem& members = family.GetItems();
                for (int f = 0; f < members.GetCount(); ++f) {
                    const objects::TStockQuantityFamilyItem& member = *members.GetItem(f);
                    if (member.IsRemoved()) continue;
                    objects::TStock linked;
                    linked.LoadFromReferenceFlag = false;
                    linked.ID = member.StockID;
                    linked.Load();
                    if (!linked.DB->IsLoaded()) continue;
                    if (!levelsRead) {
                        // The till's area carries no price-level list of its
                        // own in the back office: the default levels 1 to 4.
                        const tillstore::PriceLevelSet set = tillstore::GetActivePriceLevels(0);
                        levelMap[0] = set.count;
                        std::copy(set.levels.begin(), set.levels.end(), levelMap + 1);
                        order.DeterminePriceLevelByCustomerAndOrderType(orderLevel);
                        levelsRead = true;
                    }
                    TSuiteOrderItem* added = order.Items->Add();
                    added->Order = &order;
                    added->Stock().Assign(&linked);
                    objects::TStockQuantity amount;
                    amount.Stock = std::make_unique<objects::TStock>();
                    amount.Stock->Assign(&linked);
                    amount.Amount = member.Amount;
                    const double selling = amount.GetAmountAsSellingUnit();
                    // The linked item is free unless the link includes prices; otherwise the
                    // order's price level is mapped through levelMap to pick the price.
                    const double price =
                        link.IncludeItemPrices ? linked.Price(tillstore::MapPriceLevel(orderLevel.ID, levelMap)) : 0;
                    added->SetVirtualUnitAmount(selling);
                    added->SetVirtualUnitPrice(price);
                    added->CanGeneratePrice = false;
                    added->Printed = false;
                    added->SetChanged();
                    itemsChanged = true;
                    // The till did not send this item, so a row is added to its table as well.
                    // When finalising the table is not saved, and without a PLU there is nothing
                    // to identify the row by.
                    if (linked.PLU != 0 && !finalising) {
                        TTillTableItem* row = table.Items->Add();
                        row->Table = &table;
                        row->PLU = linked.PLU;
                        row->Quantity = qint32(std::trunc(selling));
                        row->Price = qint32(std::trunc(price * 100.0));
                        row->State = 0;
                    }
                    TSuiteOrder::TTaxScope scope(order);
                    added->ReconcileTax(false);
                }
            }
            continue;
        }
        if ((e.plu == tablewire::MediaPLU || e.plu == tablewire::MediaPLU2) && e.quantity >= 256 && e.quantity <= 512 &&
            (e.quantity >> 8) != 0) {
            // The low byte of the quantity is the keypad key: 259 is 0x0103, so key 3.
            const qint32 media = objects::venue::TillMediaLogicalIDFromKeypadKey(d.Endpoint.TillID, e.quantity & 0xFF);
            const TPaymentType type = paymentTypeOfMedia(media);
            // Invoice payments are ignored unless system option 203 is set to Y.
            if (type == ptInvoice && objects::SystemOptionValueByID(203) != QLatin1String("Y")) continue;
            paymentsChanged = true;
            const double amount = e.price * 0.01;
            // A negative amount first tries to cancel an earlier payment of the same type and
            // size. The tip is added back for the comparison because tipSplit took it out: -25.00
            // matches 21.00 plus a 4.00 tip. Payments still waiting for adjustment never match.
            // With no match, the negative amount is posted as a transaction of its own.
            if (media != 65535 && amount < 0) {
                bool refunded = false;
                for (int k = 0; k < order.Transactions->GetCount() && !refunded; ++k) {
                    TSuiteOrderTransaction* t = order.Transactions->GetItem(k);
                    if (t->IsRemoved() || !t->Adjusted || t->PaymentType != type) continue;
                    if (round2(t->Amount + t->TipAmount) != round2(-amount)) continue;
                    t->SetRemoved();
                    refunded = true;
                }
                if (refunded) continue;
            }
            // Posted at 0; each branch below sets the real amount.
            TSuiteOrderTransaction* t = order.PostOrderTransaction(type, 0);
            if (media == 65535) {
                t->Adjusted = true;
                loadTag(*t);
                // Settles whatever the order still owes and ignores the entry's price. The new
                // transaction is still at 0 here, so it does not lower the balance being read.
                tipSplit(*t, order.CalculatedTotalBalance());
            } else if (type != ptCreditCard) {
                t->Adjusted = true;
                if (type == ptEscrow) loadTag(*t);
                tipSplit(*t, amount);
            } else {
                QString cardNumber, authorisation, expiry;
                bool haveNumber = false, haveAuth = false, haveExpiry = false;
                // Searches from the newest item back and keeps the first hit for each detail, so a
                // card entered later replaces an earlier one. The text lines must therefore come
                // before the payment in the message, or in an earlier packet.
                for (int k = order.Items->GetCount() - 1; k >= 0; --k) {
                    const TSuiteOrderItem* item = order.Items->GetItem(k);
                    const int plu = pluOf(*item);
                    if (plu == 0) continue;
                    if (!haveNumber && plu == cardNumberPLU) {
                        cardNumber = item->GenericStockDescription;
                        haveNumber = true;
                    } else if (!haveAuth && plu == cardAuthPLU) {
                        authorisation = item->GenericStockDescription;
                        haveAuth = true;
                    } else if (!haveExpiry && plu == cardExpiryPLU) {
                        expiry = item->GenericStockDescription;
                        haveExpiry = true;
                    }
                }
                // Without an expiry line the current month is used, in the form 032031 for March
                // 2031.
                if (!haveExpiry) expiry = platform::clock().now().toString(QStringLiteral("MMyyyy"));
                t->PaymentCCNumber = cardNumber;
                t->ExpiryStr = expiry;
                t->Authorisation = authorisation;
                const TSuiteOrderItem* last = lastItem();
                const bool tipLast = last && pluOf(*last) == tipsPLU;
                // A tip may still follow when the location allows tips, at least two live items
                // exist and the last is not a tip. The payment then stays prior-authorised and
                // unadjusted at its full amount. With a tip last it is split at once. Text lines
                // count as live items here.
                if (tipsAllowed && activeItems() >= 2 && !tipLast) {
                    t->PriorAuthed = true;
                    t->Adjusted = false;
                    t->Amount = amount;
                } else {
                    t->Adjusted = true;
                    if (tipsAllowed && activeItems() >= 2 && tipLast)
                        tipSplit(*t, amount);
                    else
                        t->Amount = amount;
                }
                t->PaymentCCExpiry = edo::expiryDateOf(expiry);
            }
            t->SetChanged();
            continue;
        }
    }

    // A packet with fewer entries than a full one is the table's last. After a full packet the
    // totals wait, and the items are only saved.
    if (request_.ItemCount < tablewire::FullPacket) {
        bool haveDiscount = false, haveCharge = false;
        double discount = 0, charge = 0;
        for (int i = 0; i < order.Items->GetCount(); ++i) {
            TSuiteOrderItem* item = order.Items->GetItem(i);
            const int plu = pluOf(*item);
            // The payment branch above has already read these lines, so they can go now; removing
            // them before the entry loop would leave the payments without card details or tip. The
            // test for 0 protects items without stock from matching an unset PLU.
            if (finalising && plu != 0 &&
                (plu == cardNumberPLU || plu == cardExpiryPLU || plu == cardAuthPLU || plu == tipsPLU))
                item->SetRemoved();
            if (item->Printed) continue;
            // Set before the removed check, so removing an unprinted item also brings new totals.
            // The flag starts false for each packet, and this is how items from earlier packets
            // are noticed.
            itemsChanged = true;
            if (item->IsRemoved()) continue;
            // A charge or discount keyed at the till overrides the calculated one. Its value moves
            // to the order and the line goes, so it is not counted twice. Discount lines are
            // negative, so -5.00 becomes a discount of 5.00; if there are several, the last
            // counts.
            if (plu == ServiceChargePLU || plu == DiscountPLU) {
                const double value = item->CalculatedUnitPrice() * item->GetVirtualUnitAmount();
                if (plu == ServiceChargePLU) {
                    charge = value;
                    haveCharge = true;
                } else {
                    discount = -value;
                    haveDiscount = true;
                }
                item->SetRemoved();
                TSuiteOrder::TTaxScope scope(order);
                item->ReconcileTax(false);
            }
        }
        if (itemsChanged) {
            order.Items->StripRemovedWithNoID();
            if (!haveDiscount) discount = order.GetSuiteDiscountAmount(false);
            if (!haveCharge) charge = order.GetServiceCharge(false);
            order.SuiteDiscountAmount = discount;
            order.ServiceChargeAmount = charge;
            const auto append = [&](int plu, int quantity, int32_t price) {
                TTillTableItem* row = table.Items->Add();
                row->Table = &table;
                row->PLU = plu;
                row->Quantity = quantity;
                row->Price = price;
                row->State = 0;
            };
            // Old total lines have to go before new ones are added, or each submission would leave
            // another set in the table.
            if (!finalising) {
                // The total lines of the last submission go; those before the
                // table's first marker belong to its advance orders.
                for (int i = table.Items->GetCount() - 1; i >= 0; --i) {
                    TTillTableItem* row = table.Items->GetItem(i);
                    if (row->IsRemoved()) continue;
                    if (row->PLU == MarkerPLU) break;
                    const bool totalLine = row->PLU == TableDiscountPLU || row->PLU == DiscountPLU ||
                                           row->PLU == TableServiceChargePLU || row->PLU == ServiceChargePLU ||
                                           (row->PLU == MediaPLU && row->Quantity >= 65488 && row->Quantity <= 65503);
                    if (totalLine) row->SetRemoved();
                }
                // Discounts are written as negative cents, 5.00 as -500, and charges as positive
                // ones. Zero amounts get no row.
                if (const int32_t c = edo::cents(-order.SuiteDiscountAmount)) append(TableDiscountPLU, 1, c);
                if (const int32_t c = edo::cents(order.ServiceChargeAmount)) append(TableServiceChargePLU, 1, c);
            }
            // These calls depend on the discount and charge just stored on the order. The
            // breakdowns are read last, after both reconciliations, so the tax rows reflect the
            // new totals.
            order.ApplyDiscountToItems();
            order.ReconcileTax(false);
            order.ReconcileServiceChargeTax(true, false);
            std::array<double, 8> items{}, service{};
            order.CalculatedTaxBrokenOut(items, false);
            order.CalculatedServiceChargeTaxBrokenOut(true, service, false);
            // Members that outlive this call, so they are reset before the sums are built.
            taxExclusiveCents_ = taxInclusiveCents_ = 0;
            std::array<int32_t, 4> exclusive{}, inclusive{};
            // The arrays alternate inclusive and exclusive tax: index 1 uses slots 2 and 3. Each
            // tax is rounded to cents before it is summed, so the totals agree with the rows
            // written below.
            for (int n = 0; n < 4; ++n) {
                inclusive[size_t(n)] = edo::cents(items[size_t(2 * n)] + service[size_t(2 * n)]);
                exclusive[size_t(n)] = edo::cents(items[size_t(2 * n + 1)] + service[size_t(2 * n + 1)]);
                taxInclusiveCents_ += inclusive[size_t(n)];
                taxExclusiveCents_ += exclusive[size_t(n)];
            }
            if (!finalising) {
                // Tax rows carry negated cents: an exclusive tax of 1.25 at index 2 becomes
                // quantity 65490 with price -125.
                for (int n = 0; n < 4; ++n)
                    if (exclusive[size_t(n)] != 0) append(MediaPLU, ExclusiveTaxMedia + n, -exclusive[size_t(n)]);
                for (int n = 0; n < 4; ++n)
                    if (inclusive[size_t(n)] != 0) append(MediaPLU, InclusiveTaxMedia + n, -inclusive[size_t(n)]);
            }
            if (order.Customer.PreAuthItems && preAuthorise(order, table, finalising)) itemsChanged = true;
            // Runs after the total and tax rows are appended, so it works on the complete table.
            if (!finalising) regroupCardDetails(table);
            {
                // One lock covers both calls, so no other holder can print between the receipt and
                // the items. Printing comes before the save, so any change it makes to the items
                // is stored with the order.
                std::lock_guard<std::mutex> g(SuitePrintLock());
                SendReceipt();
                order.PrintUnPrintedItems();
            }
            services::RequestTillUpdatesNow();
        }
    }

    // Runs for every packet that changed something, not just the last, because the order is loaded
    // afresh for each packet and would otherwise lose the earlier ones.
    if (itemsChanged || paymentsChanged) {
        order.Items->SetChanged();
        order.Transactions->SetChanged();
        order.AdjustOnComplete = false;
        order.SetChanged();
        orders.SetChanged();
        orders.Save();
    }
    if (tillText_.isEmpty())
        ShowTillText(QStringLiteral("EDO Committed, ") + order.Suite.Description + QLatin1Char('/') + order.Customer.Name);
    if (!finalising) {
        // A table number not yet stored is saved as a new record, with its ID cleared first.
        if (!objects::venue::TillTableLogicalIDExists(0, number)) {
            table.ID = 0;
            table.SetNew();
        }
        table.Items->SetChanged();
        table.SetChanged();
        // The total has to be worked out after the last row change and before the save.
        CalcTableTotalValue(table);
        if (!SaveTillTable(table)) log(QStringLiteral("EDO Table %1 of Till %2 not saved").arg(number).arg(d.Endpoint.TillID));
    }
    // Comes after both saves, so the till gets its acknowledgement only once they have been
    // attempted.
    if (hasAcknowledgement_) {
        const uint8_t packet = uint8_t(d.Acknowledgement[7]);
        sendAcknowledgement();
        log(QStringLiteral("Sending Msg Ack, Packet %1").arg(packet));
    }
    // Last on purpose: the order is already saved and the packet acknowledged when finalising
    // starts.
    if (finaliseState == 2) finaliseEDO(order, orders);
}

} // namespace backoffice
