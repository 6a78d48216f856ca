/*
 * Loads, edits, prices and saves purchase deliveries with their lines, and posts what a completed
 * delivery brings in. Saving a delivery reaches the lines through the subject hooks; each line
 * writes its row first, then the supplier cost, the average cost, the location movement and the
 * event stock. Each line remembers how much it has already posted, so a repeated save passes on
 * the difference. Rows are read with bare IDs: supplier, location and item are loaded by
 * ResolveLoaded afterwards, and the order when GetPurchaseOrder first needs it. Lines depend on
 * their delivery for supplier, tax level, location and event, so the back pointer has to be set
 * before they price or post.
 */
#include "objects/stock/purchasedelivery.h"

#include <algorithm>

#include "framework/bo/boservices.h"
#include "framework/bo/kind.h"
#include "framework/common/commonconvert.h"
#include "framework/common/raise.h"
#include "framework/db/schema.h"
#include "objects/stock/purchasinglines.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stock.h"
#include "objects/stock/stocksupplier.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/systemoption.h"

using namespace framework::bo;
using namespace framework::db;
using objects::purchasing::Finite;
using objects::purchasing::Round2;

namespace objects {

// Null until InstallPurchaseDeliveryKind runs. Delivery and manager constructors pass on its value
// at that moment, so one built before the install gets null.
TmgrPurchaseDelivery* PurchaseDeliveryRef = nullptr;

namespace {
// ID of the system option that supplies the tax level of a delivery without an order; see
// CopyDataFromOrder_Main.
constexpr qint32 kDeliveryTaxOption = 93;

using DeliveryLine = TPurchaseDeliveryItem;
template <class F>
void eachLine(const TmgrPurchaseDeliveryItem& m, bool skipRemoved, F f) {
    purchasing::EachLine<DeliveryLine>(m, skipRemoved, f);
}
using TDeliveryLines = purchasing::TDocumentLines<TPurchaseDelivery, DeliveryLine, &DeliveryLine::Delivery>;
} // namespace

// ---- lines ------------------------------------------------------------

// The delivery is the list's (kept when the copy has one, dropped by a
// clear), its state written with each line; the item is read as its ID and
// loaded once the rows are in (ResolveLoaded). Prices and quantities are per
// base unit, the supply-unit figures and the total written for the reports
// and never read back. A line read from a closed delivery has posted its
// quantity.
const TKindDecl<TPurchaseDeliveryItem>& TPurchaseDeliveryItem::Kind() {
    using I = TPurchaseDeliveryItem;
    using K = TColumnKind;
    // Empty copy and clear steps for the custom columns below: the state belongs to the delivery,
    // and the item is copied and cleared by AssignRest and ClearRest.
    const auto none = [](I&, const I&) {};
    const auto kept = [](I&) {};
    static const TKindDecl<I> k = [&] {
        auto amount = purchasing::QuantityFigure<&I::Quantity, &TStockQuantity::Amount, 10>("BaseUnitQuantity");
        // Needs the line's Delivery in place before the row is read. A quantity of 12 read from a
        // closed delivery sets PostedQuantity to 12, so a change to 15 leaves 3 to post; read from
        // an open one, all 15 are still to post.
        amount.read = [](I& i, const TFieldValue& f) {
            i.Quantity.Amount = f.AsFloat();
            i.PostedQuantity = i.Delivery && i.Delivery->IsDeliveryClosed() ? i.Quantity.Amount : 0;
        };
        auto rejected = purchasing::QuantityFigure<&I::QuantityRejected, &TStockQuantity::Amount, 10>(
            "BaseUnitQuantityRejected");
        // The item is no more than an ID at this point, so ResolveLoaded repeats the resync once
        // the item itself is loaded.
        rejected.read = [](I& i, const TFieldValue& f) {
            i.QuantityRejected.Amount = f.AsFloat();
            i.ResyncRejectedStockItem();
        };
        return TKindDecl<I>{
            kPurchaseDeliveryItemTable,
            {Owner<&I::Delivery>("PurchaseDeliveryID"),
             Custom<I>(
                 "PurchaseDeliveryState", K::Text, 1,
                 [](const I& i) { return SqlText(i.Delivery ? i.Delivery->DeliveryState.GetAsChar() : QString()); },
                 nullptr, none, kept),
             Custom<I>(
                 "StockID", K::Integer, 0, [](const I& i) { return SqlInt(i.Quantity.Stock->ID); },
                 [](I& i, const TFieldValue& f) { i.Quantity.Stock->ID = i.PendingStockID = f.AsInteger(); }, none, kept),
             purchasing::QuantityFigure<&I::Quantity, &TStockQuantity::AltPrice, 10>("BaseUnitPrice"), amount,
             purchasing::SupplyUnitPriceColumn<I>("SupplyUnitPrice"),
             purchasing::SupplyUnitQuantityColumn<&I::Quantity>("SupplyUnitQuantity"),
             purchasing::LineTotalColumn<I>("TotalPrice"), rejected,
             purchasing::SupplyUnitQuantityColumn<&I::QuantityRejected>("SupplyUnitQuantityRejected"),
             Column<&I::RejectReason>("RejectReason", 255), Column<&I::PurchaseOrderItemID>("PurchaseOrderItemID"),
             purchasing::CostColumn<&I::TaxPayable>("TaxPayable"),
             purchasing::LineUnitColumn<&I::UnitType, &I::Delivery>("UnitType"),
             // What this line has given the event's stock and the average cost.
             Column<&I::EventQuantityPosted>("EventQuantityPosted"),
             Column<&I::AverageQuantityPosted>("AverageQuantityPosted")},
            {{}, {}, {}, {{QStringLiteral("PurchaseDeliveryID")}}}};
    }();
    return k;
}

TPurchaseDeliveryItem::TPurchaseDeliveryItem() : TKindObject(nullptr) {
    UnitType.DefaultValue = suTransfer;
    Clear();
}

TPurchaseDeliveryItem::~TPurchaseDeliveryItem() = default;

void TPurchaseDeliveryItem::ClearRest() {
    Quantity.Clear();
    Quantity.Stock->Clear();
    Quantity.AltPrice = 0;
    QuantityRejected.Clear();
    QuantityRejected.Amount = 0;
    // On by default: a line saved on a closed delivery writes its price to the supplier's terms
    // unless the caller switches this off.
    UpdateStockPrice = true;
    PostedQuantity = 0;
    forgetStockSupplier();
}

// Copies the posted quantity along with the figures, so the copy goes on posting differences from
// the same starting point as its source.
void TPurchaseDeliveryItem::AssignRest(const TPurchaseDeliveryItem& s) {
    if (&s == this)
        return;
    Quantity.Assign(s.Quantity);
    QuantityRejected.Assign(s.QuantityRejected);
    UpdateStockPrice = s.UpdateStockPrice;
    PendingStockID = s.PendingStockID;
    PostedQuantity = s.PostedQuantity;
    // The source's cached terms point at the source's own stock item, so the copy drops its cache
    // and looks the terms up for itself.
    forgetStockSupplier();
}

// Both parts are needed: the flag tells "looked up and found none" from "not looked up yet", and
// clearing it makes the next request read again.
void TPurchaseDeliveryItem::forgetStockSupplier() {
    stockSupplier_.reset();
    stockSupplierLooked_ = false;
}

TSupplier* TPurchaseDeliveryItem::GetDeliverySupplier() const { return Delivery ? &Delivery->Supplier : nullptr; }

// Returns the supplier's terms for this item, or null without a delivery or when there are none.
// The line owns the object; a change of item or supplier, or forgetStockSupplier, replaces it, so
// callers should not hold on to the pointer.
TStockSupplier* TPurchaseDeliveryItem::GetDeliveryStockSupplier() {
    if (!Delivery)
        return nullptr;
    // Every price of a delivery asks for it, a shared delivery cost once per
    // line of the delivery: read once for the line's item and the delivery's
    // supplier, again when either changes.
    const qint32 stock = Quantity.Stock->ID, supplier = Delivery->Supplier.ID;
    // The flag is tested rather than the pointer, so a missing record is remembered too and not
    // looked up again for each price.
    if (!stockSupplierLooked_ || lookedStockID_ != stock || lookedSupplierID_ != supplier) {
        stockSupplier_ = LoadStockSupplier(stock, supplier);
        stockSupplierLooked_ = true;
        lookedStockID_ = stock;
        lookedSupplierID_ = supplier;
    }
    // Set on each call, so the terms refer to the item object this line holds now.
    if (stockSupplier_)
        stockSupplier_->Stock = Quantity.Stock.get();
    return stockSupplier_.get();
}

// Finds the order line this delivery line is linked to, or null without a delivery, an order or a
// match. The order's list owns the result. A link of 0 means unlinked and must not match, or it
// would pair with an order line that has no ID yet.
TPurchaseOrderItem* TPurchaseDeliveryItem::RelatedOrderItem() {
    if (!Delivery)
        return nullptr;
    TPurchaseOrder& order = Delivery->GetPurchaseOrder();
    if (order.ID == 0)
        return nullptr;
    TPurchaseOrderItem* found = nullptr;
    TmgrPurchaseOrderItem& items = order.GetItems();
    auto g = items.LockList();
    for (const auto& o : items.GetList())
        if (o->ID == PurchaseOrderItemID && PurchaseOrderItemID != 0)
            found = static_cast<TPurchaseOrderItem*>(o.get());
    return found;
}

// The level is a percentage: 15 gives 0.15. A line outside a delivery has no tax.
double TPurchaseDeliveryItem::GetTaxRate() const { return Delivery ? Delivery->TaxLevel / 100.0 : 0.0; }

// Price before the tax rules are applied. It is rounded here, so CalculatedTax and
// CalculatedTotalPrice both start from the rounded figure.
double TPurchaseDeliveryItem::CalculatedLinePrice() const {
    return Round2(CalculatedUnitPrice() * Quantity.GetAmountAsDefSupplyUnit());
}

double TPurchaseDeliveryItem::CalculatedTax() {
    return purchasing::LineTax(GetDeliveryStockSupplier(), CalculatedLinePrice(), GetTaxRate());
}

double TPurchaseDeliveryItem::CalculatedTotalPrice() {
    return purchasing::LineTotal(GetDeliveryStockSupplier(), CalculatedLinePrice(), GetTaxRate());
}

// Works back from a total to a number of units. With exclusive tax the total contains tax that the
// unit price does not: at 15 %, a total of 115 and a price of 10 give 115 / 11.5 = 10 units.
// Otherwise, also without supplier terms, the same figures give 115 / 10 = 11.5.
double TPurchaseDeliveryItem::GetUnitsFromTotalPrice(double total, double unitPrice) {
    const TStockSupplier* s = GetDeliveryStockSupplier();
    if (s && s->TaxType == ttExclusive)
        return Divide(total, unitPrice * (1 + GetTaxRate()));
    return Divide(total, unitPrice);
}

// Raises the supplier's cost by the tax rate when its terms are tax inclusive: 20 at 15 % becomes
// 23. Under other terms it stays 20, and without terms it is 0.
double TPurchaseDeliveryItem::CalculatedSupplierUnitCost() {
    const TStockSupplier* s = GetDeliveryStockSupplier();
    if (!s)
        return 0;
    return s->TaxType == ttInclusive ? s->SupplyUnitCost * (1 + GetTaxRate()) : s->SupplyUnitCost;
}

double TPurchaseDeliveryItem::CalculatedSupplierUnitBaseQty() {
    const TStockSupplier* s = GetDeliveryStockSupplier();
    return s ? s->SupplyUnitBaseQty : 0;
}

// Shares the delivery cost by value: a line of 30 in a delivery of 120 with a cost of 8 carries 30
// / 120 * 8 = 2. The result is the share of the whole line, which is why the next method divides
// it by the line's full base quantity.
double TPurchaseDeliveryItem::CalculatedAmortisedDeliveryCostPerSupplyUnit() {
    // Without a delivery cost there is nothing to share out, and the share
    // would cost a pass over every line of the delivery for each line.
    if (!Delivery || Delivery->DeliveryCost == 0)
        return 0;
    return Divide(CalculatedTotalPrice(), Delivery->CalculatedItemsTotalPrice()) * Delivery->DeliveryCost;
}

// A line share of 2 over 40 base units adds 0.05 to the cost of each; WriteAverageCost puts this
// on top of the price.
double TPurchaseDeliveryItem::CalculatedAmortisedDeliveryCostPerBaseUnit() {
    return Divide(CalculatedAmortisedDeliveryCostPerSupplyUnit(), Quantity.Amount);
}

void TPurchaseDeliveryItem::WriteStockPrice() {
    // The line's own terms then hold an older cost.
    if (Delivery && purchasing::WriteSupplierCost(Quantity.Stock->ID, Delivery->Supplier.ID, Quantity.AltPrice))
        forgetStockSupplier();
}

// Brings the stock at the delivery's location in line with the line's quantity, then passes the
// net change on to the order line. Delivery must be set. PostedQuantity is read here but updated
// by Save, once the event stock has been posted too.
void TPurchaseDeliveryItem::WriteLocationStockMovement() {
    TPurchaseDelivery& d = *Delivery;
    const double received = Quantity.Amount;
    // Zero and non-finite quantities make no movement. The movement type is looked up by the first
    // line that posts and kept on the delivery for the others until TPurchaseDelivery::Save ends.
    auto post = [&](qint32 location, double q) {
        if (q == 0 || !std::isfinite(q))
            return;
        if (d.PostingMoveTypeID == 0)
            d.PostingMoveTypeID = purchasing::MovementTypeIDByDescription(*DB, QStringLiteral("DELIVERY"));
        purchasing::PostMovement(*DB, {location, Quantity.Stock->ID, d.ClerkID, d.EventID, QStringLiteral("DELIVERY"), q, true,
                                       d.PostingMoveTypeID});
    };
    double delivered = 0;
    // Same location: just the difference is posted. With 10 posted before and 12 now, 2 go in;
    // with 7 now, 3 come out again.
    if (d.Location.ID == d.PreviousLocation.ID) {
        delivered = received - PostedQuantity;
        post(d.Location.ID, delivered);
    } else {
        // The location was changed: the old one gives back what it got and the new one takes the
        // full quantity. With 10 posted at the old location and 12 now, the movements are -10 and
        // 12, and the order line still gains 2. Without an old location there is nothing to give
        // back, so the order line gains all 12.
        if (d.PreviousLocation.ID != 0 && PostedQuantity != 0)
            post(d.PreviousLocation.ID, -PostedQuantity);
        post(d.Location.ID, received);
        delivered = received - (d.PreviousLocation.ID != 0 ? PostedQuantity : 0);
    }
    // What the order line has received follows what was posted.
    if (delivered != 0 && PurchaseOrderItemID != 0) {
        // COALESCE is needed because adding to a null column would leave it null.
        purchasing::RunBound(*DB,
                             QStringLiteral("update tblPurchaseOrderItem set BaseUnitQuantityDelivered = "
                                            "COALESCE(BaseUnitQuantityDelivered, 0) + ? where ID = ?"),
                             {SqlFloat(delivered), SqlInt(PurchaseOrderItemID)});
        // Runs after the update, so the refresh works with the new delivered quantity.
        RefreshQuantityOnOrder(*DB, Quantity.Stock->ID);
    }
}

// Adjusts the event's stock at the location by what this line has not yet given it. Without an
// event, a location, an item or a difference it returns and leaves EventQuantityPosted as it was.
void TPurchaseDeliveryItem::WriteEventLocationStockMovement() {
    TPurchaseDelivery& d = *Delivery;
    const qint32 state = d.EventProgressState();
    // A negative state means that the delivery has no event or that the event's row was not found.
    if (state < 0)
        return;
    venue::TLocation location;
    purchasing::LoadClearedByID(location, d.Location.ID, DB->DirectorCode);
    // A location marked as a warehouse takes no part in event stock.
    if (location.Warehouse)
        return;
    const double q = Quantity.Amount - EventQuantityPosted;
    if (d.EventID == 0 || d.Location.ID == 0 || Quantity.Stock->ID == 0 || q == 0)
        return;
    TdsdZavarUviager* ds = ApplicationDatasource();
    // Returning before the counter is set keeps the quantity due for a later save.
    if (!ds)
        return;
    // An event still pending takes the quantity as a pre-transfer adjustment; in every other state
    // it goes in as a transfer during the event.
    const bool ok = state == esPending
                        ? ds->StoredProc_sp_tblEventLocationStock_PreTransferAdj(d.EventID, d.Location.ID, Quantity.Stock->ID, q, 0)
                        : ds->StoredProc_sp_tblEventLocationStock_EventTransferAdj(d.EventID, d.Location.ID, Quantity.Stock->ID, q, 0);
    if (!ok) {
        framework::bo::ShowError(QStringLiteral("Error posting event-location-stock adjustments"));
        // The exception leaves through Save, which puts the line's counters back and does not
        // reach its commit.
        framework::RaiseException(QStringLiteral("Error posting event-location-stock adjustments"),
                                  QStringLiteral("WriteEventLocationStockMovement"), QStringLiteral("TPurchaseDeliveryItem"));
    }
    // Set after the call has succeeded, so a failed posting does not count as done.
    EventQuantityPosted = Quantity.Amount;
}

// Sends the quantity not yet averaged, at the price plus the line's share of the delivery cost.
// With 10 on hand at 2.00, and 5 delivered at 2.60 plus a share of 0.40, the average becomes (10 *
// 2 + 5 * 3) / 15 = 2.33.
void TPurchaseDeliveryItem::WriteAverageCost() {
    const double q = Quantity.Amount - AverageQuantityPosted;
    const double cost = Quantity.AltPrice + CalculatedAmortisedDeliveryCostPerBaseUnit();
    if (TdsdZavarUviager* ds = ApplicationDatasource())
        if (!ds->StoredProc_sp_tblStock_AvgAdj(Quantity.Stock->ID, q, cost))
            framework::RaiseException(QStringLiteral("Error writing the average cost"), QStringLiteral("WriteAverageCost"),
                                      QStringLiteral("TPurchaseDeliveryItem"));
    AverageQuantityPosted = Quantity.Amount;
}

// Writes the row and, on a closed delivery, does the line's postings in a fixed order. The
// counters are fields as well as columns, so a failure has to restore them in memory besides
// leaving the transaction uncommitted.
void TPurchaseDeliveryItem::Save() {
    // The figures go through Finite before they are compared, written or posted.
    Quantity.Amount = Finite(Quantity.Amount);
    Quantity.AltPrice = Finite(Quantity.AltPrice);
    QuantityRejected.Amount = Finite(QuantityRejected.Amount);
    // These conditions are taken before the base save, which may change the new, changed and
    // removed marks they are read from.
    const bool closed = Delivery && Delivery->IsDeliveryClosed();
    const bool firstPost = Delivery && Delivery->DeliveryNeedUpdate();
    const bool touched = IsNew() || IsChanged() || DB->IsNew() || DB->IsChanged();
    const bool removing = IsRemoved();
    // Kept for two uses: to restore the fields on failure, and to see after the postings which
    // counters have moved.
    const double posted = PostedQuantity, eventPosted = EventQuantityPosted, averagePosted = AverageQuantityPosted;
    // Due when the line was touched or when its quantity differs from what the average has taken
    // in, so an untouched line that is up to date is left out.
    const bool averageDue = closed && !removing && (touched || AverageQuantityPosted != Quantity.Amount);
    // A row about to be written carries the quantity its average is about
    // to take in, which saves a second update of the row after it.
    const bool averageWithRow = averageDue && (ID == 0 || DB->IsNew() || DB->IsChanged());
    purchasing::TJoinedTransaction tx;
    try {
        if (averageWithRow)
            AverageQuantityPosted = Quantity.Amount;
        TBASEObject::Save();
        // Back to the old value, because WriteAverageCost works out its difference from it. With
        // 10 averaged and 12 now, the row is written with 12, the field returns to 10 and the
        // average is sent 2.
        AverageQuantityPosted = averagePosted;
        if (closed && !removing && !DB->IsSaveErr()) {
            if (UpdateStockPrice)
                WriteStockPrice();
            // The average takes the quantity in against the stock on hand
            // before this delivery reaches it, so it goes first.
            if (averageDue)
                WriteAverageCost();
            // Stock postings hang on DeliveryNeedUpdate, while the costs above are written for any
            // closed delivery.
            if (firstPost) {
                try {
                    WriteLocationStockMovement();
                } catch (...) {
                    framework::bo::ShowError(QStringLiteral("Error writing delivery movements"));
                    throw;
                }
                WriteEventLocationStockMovement();
            }
            // From here on, a further save of this object starts from the new quantity.
            PostedQuantity = Quantity.Amount;
            // The row went out before the postings, so a counter that moved since then needs its
            // own update. The event counter always moves after the row; the average counter was
            // already in it when averageWithRow is set.
            if (EventQuantityPosted != eventPosted || (AverageQuantityPosted != averagePosted && !averageWithRow))
                purchasing::RunBound(*DB,
                                     QStringLiteral("update tblPurchaseDeliveryItem set EventQuantityPosted = ?, "
                                                    "AverageQuantityPosted = ? where ID = ?"),
                                     {SqlFloat(EventQuantityPosted), SqlFloat(AverageQuantityPosted), SqlInt(ID)});
        }
        tx.Commit();
    } catch (...) {
        // A rollback does not reach the object; without these lines a second attempt would take
        // the failed postings as done.
        PostedQuantity = posted;
        EventQuantityPosted = eventPosted;
        AverageQuantityPosted = averagePosted;
        throw;
    }
}

// The rejected quantity is brought onto the line's item before the columns are built, since its
// supply-unit figure is written from it.
void TPurchaseDeliveryItemDB::SetObjectStrings(TSQLStrings& lines) {
    static_cast<TPurchaseDeliveryItem*>(OwnerObject())->ResyncRejectedStockItem();
    TKindDB::SetObjectStrings(lines);
}

// Limits the list to its delivery's lines. The condition depends on the manager's Delivery
// pointer; without it no condition is added.
void TPurchaseDeliveryItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrPurchaseDeliveryItem*>(OwnerManager());
    if (m && m->Delivery)
        lines.Add(QStringLiteral("  ( PurchaseDeliveryID = ?)"), {SqlInt(m->Delivery->ID)});
}

// Loads the item named by the row. The pending ID is cleared last, and a further call with nothing
// pending does no work.
void TPurchaseDeliveryItem::ResolveLoaded() {
    if (PendingStockID == 0)
        return;
    purchasing::LoadByID(*Quantity.Stock, PendingStockID, DB->DirectorCode);
    ResyncRejectedStockItem();
    PendingStockID = 0;
}

void TmgrPurchaseDeliveryItem::Load() { purchasing::LoadResolved<DeliveryLine>(*this); }

TmgrPurchaseDeliveryItem::TmgrPurchaseDeliveryItem() : TKindManager(nullptr) {}

// Removed lines can be found as well, which is why PostDeliveryItem tests IsRemoved on the result.
TPurchaseDeliveryItem* TmgrPurchaseDeliveryItem::ObjectByStock(qint32 stockID) const {
    return purchasing::FirstLine<DeliveryLine>(*this, false, [&](const DeliveryLine& i) { return i.Quantity.Stock->ID == stockID; });
}

// Finds a line of the item that no order line has claimed yet, so two order lines for the same
// item do not end up on one delivery line.
TPurchaseDeliveryItem* TmgrPurchaseDeliveryItem::ObjectByStockUnlinked(qint32 stockID) const {
    return purchasing::FirstLine<DeliveryLine>(
        *this, false, [&](const DeliveryLine& i) { return i.Quantity.Stock->ID == stockID && i.PurchaseOrderItemID == 0; });
}

// An ID of 0 would match any unlinked line; PostDeliveryItem therefore asks with positive IDs
// alone.
TPurchaseDeliveryItem* TmgrPurchaseDeliveryItem::ObjectByOrderItemID(qint32 id) const {
    return purchasing::FirstLine<DeliveryLine>(*this, false, [&](const DeliveryLine& i) { return i.PurchaseOrderItemID == id; });
}

double TmgrPurchaseDeliveryItem::CalculatedTotalLinePrice() const {
    return purchasing::SumLines<DeliveryLine>(*this, [](const DeliveryLine& i) { return i.CalculatedLinePrice(); });
}

// Sums the lines with tax applied by each supplier's terms, unlike the total above. The lines are
// not const here because pricing them may load and cache those terms.
double TmgrPurchaseDeliveryItem::CalculatedTotalPrice() const {
    return purchasing::SumLines<DeliveryLine>(*this, [](DeliveryLine& i) { return i.CalculatedTotalPrice(); });
}

bool TmgrPurchaseDeliveryItem::HasExcludedTaxItem() const {
    bool found = false;
    eachLine(*this, true, [&](TPurchaseDeliveryItem* i) {
        // The loop cannot be left early, so once a line is found the rest are passed over;
        // otherwise a later line would overwrite the result with false.
        if (found || i->Quantity.Stock->SupplierTaxExempt)
            return;
        const TStockSupplier* s = i->GetDeliveryStockSupplier();
        found = s && s->TaxType == ttExclusive;
    });
    return found;
}

// ---- deliveries ------------------------------------------------------------

// The order is read as its ID and found again when asked for; the supplier
// and location as their IDs, resolved once the rows are read.
const TKindDecl<TPurchaseDelivery>& TPurchaseDelivery::Kind() {
    using D = TPurchaseDelivery;
    using purchasing::CostColumn;
    static const TKindDecl<D> k = [] {
        // Writing this column may load the order, hence the const_cast. An order ID that no longer
        // exists is then written as 0.
        auto order = Custom<D>(
            "PurchaseOrderID", TColumnKind::Integer, 0,
            [](const D& d) { return SqlInt(const_cast<D&>(d).GetPurchaseOrder().ID); },
            [](D& d, const TFieldValue& f) {
                // A new order object with nothing but the ID, so no data of an earlier order
                // remains; the reset makes GetPurchaseOrder load it on first use.
                d.PurchaseOrder = std::make_unique<TPurchaseOrder>();
                d.PurchaseOrder->ID = f.AsInteger();
                d.orderLoadedReset();
            },
            [](D&, const D&) {}, [](D&) {});
        auto supplier = Reference<&D::Supplier>("OverrideSupplierID", crPlain);
        supplier.read = [](D& d, const TFieldValue& f) { d.Supplier.ID = d.PendingSupplierID = f.AsInteger(); };
        auto location = Reference<&D::Location>("LocationID");
        location.read = [](D& d, const TFieldValue& f) {
            // Cleared first, so the new ID does not sit beside the fields of another location
            // until ResolveLoaded runs.
            d.Location.Clear();
            d.Location.ID = d.PendingLocationID = f.AsInteger();
        };
        return TKindDecl<D>{
            kPurchaseDeliveryTable,
            {order, Column<&D::OrderNumber>("OrderNumber", 30),
             Column<&D::DateDelivered>("DateDelivered", 0, crPlain, TColumnKind::DateTime), supplier,
             Column<&D::OverrideSupplierRef>("OverrideSupplierRef"), Column<&D::ClerkID>("ClerkID"),
             Column<&D::DepartmentID>("DepartmentID"), location, CostColumn<&D::DeliveryCost>("DeliveryCost"),
             CostColumn<&D::DepositCost>("DepositCost"), CostColumn<&D::FuelChargeCost>("FuelChargeCost"),
             CostColumn<&D::FreightCost>("FreightCost"), CostColumn<&D::SalesTaxCost>("SalesTaxCost"),
             CostColumn<&D::AllowanceCost>("AllowanceCost"), Lines<&D::Comments>("Comments", 4000),
             purchasing::StateColumn<&D::DeliveryState>("DeliveryState"), Column<&D::InvoiceNumber>("InvoiceNumber"),
             Column<&D::InvoiceDate>("InvoiceDate", 0, crPlain, TColumnKind::DateTime), Column<&D::Printed>("Printed"),
             CostColumn<&D::TaxLevel>("TaxLevel"), CostColumn<&D::SalesTaxInclusive>("SalesTaxInclusive"),
             Column<&D::SaleTaxPosted>("SaleTaxPosted"), Column<&D::SaleTaxIncPosted>("SaleTaxIncPosted"),
             Column<&D::Payed>("Payed"), Column<&D::IsDeleted>("IsDeleted"), Column<&D::EventID>("EventID")},
            {{}, {}, {}, {{QStringLiteral("PurchaseOrderID")}}},
            {.deletedFlag = "IsDeleted"}};
    }();
    return k;
}

TPurchaseDelivery::TPurchaseDelivery() : TKindObject(PurchaseDeliveryRef), PurchaseOrder(std::make_unique<TPurchaseOrder>()) {
    GUI->ShowRemovedAsInactive = true;
    UnitType.DefaultValue = suPurchase;
    LoadFromReferenceFlag = false;
    Clear();
}

TPurchaseDelivery::~TPurchaseDelivery() = default;

void TPurchaseDelivery::ClearRest() {
    PreviousLocation.Clear();
    // The lines exist only after CreateSubjects, hence the test.
    if (Items)
        Items->Clear();
    UnitType.Clear();
    ClosedAtLoad = false;
}

// Takes over the previous location along with the state at load, so the copy knows where stock was
// posted before.
void TPurchaseDelivery::AssignRest(const TPurchaseDelivery& s) {
    if (&s == this)
        return;
    PreviousLocation.Assign(&s.PreviousLocation);
    UnitType.Assign(&s.UnitType);
    ClosedAtLoad = s.ClosedAtLoad;
    PendingSupplierID = s.PendingSupplierID;
    PendingLocationID = s.PendingLocationID;
    // Just the order's ID is copied; with the flag reset, the copy loads an order object of its
    // own when asked.
    PurchaseOrder->ID = s.PurchaseOrder->ID;
    orderLoaded_ = false;
}

void TPurchaseDelivery::CreateSubjects() {
    Items = std::make_unique<TmgrPurchaseDeliveryItem>();
    // The lines' filter and their prices go through this pointer. The delivery owns the list, so
    // the pointer stays valid for the list's lifetime.
    Items->Delivery = this;
    SubjectState = sbCreated;
}

void TPurchaseDelivery::DestroySubjects() { TDeliveryLines::Destroy(*this); }
void TPurchaseDelivery::LoadSubjects() { TDeliveryLines::Load(*this); }
void TPurchaseDelivery::AssignSubjects(const TBASEObject* source) { TDeliveryLines::Assign(*this, source); }
void TPurchaseDelivery::SaveSubjects() { TDeliveryLines::Save(*this); }

void TPurchaseDelivery::SetSubjectsNew() {
    if (Items)
        Items->SetNew();
    SubjectState = sbCreated;
}

TmgrPurchaseDeliveryItem& TPurchaseDelivery::GetItems() { return TDeliveryLines::Get(*this); }

// Gives the order, loading it on first use by its ID or, failing that, by the order number. The
// result is always an object: ID 0 stands for no order, and callers test for that. A number that
// matches nothing leaves the flag unset, so the next call searches again.
TPurchaseOrder& TPurchaseDelivery::GetPurchaseOrder() {
    if (!orderLoaded_) {
        if (PurchaseOrder->ID != 0) {
            PurchaseOrder->DB->DirectorCode = DB->DirectorCode;
            PurchaseOrder->DB->SetNew();
            PurchaseOrder->DB->Load();
            PurchaseOrder->ResolveLoaded();
            if (!PurchaseOrder->DB->IsLoaded())
                PurchaseOrder->ID = 0; // a delivery naming a missing order is unscheduled
            orderLoaded_ = true;
        } else if (!OrderNumber.isEmpty()) {
            LoadPurchaseOrder();
        }
    }
    return *PurchaseOrder;
}

// Searches the orders for an exact match of Ref with the order number and copies the first one
// found. Without a match PurchaseOrder keeps what it held.
void TPurchaseDelivery::LoadPurchaseOrder() {
    TmgrPurchaseOrder orders;
    orders.Filter.OrderRef.clear();
    orders.DB->DirectorCode = DB->DirectorCode;
    TSQLStrings where;
    orders.Load();
    auto g = orders.LockList();
    for (const auto& o : orders.GetList())
        if (static_cast<TPurchaseOrder*>(o.get())->Ref == OrderNumber) {
            PurchaseOrder->Assign(o.get());
            // The copy gives up its lines; those who need them ask for them through GetItems.
            PurchaseOrder->DestroySubjects();
            orderLoaded_ = true;
            return;
        }
}

// Takes ownership. A null becomes an empty order, since the rest of the class uses PurchaseOrder
// without a null test, and the flag keeps GetPurchaseOrder from loading over the given order.
void TPurchaseDelivery::SetPurchaseOrder(std::unique_ptr<TPurchaseOrder> order) {
    if (!order)
        order = std::make_unique<TPurchaseOrder>();
    PurchaseOrder = std::move(order);
    orderLoaded_ = true;
}

void TPurchaseDelivery::SetOrderNumber(const QString& number) {
    OrderNumber = number;
    // The old order has to go with the old number: GetPurchaseOrder goes by the ID first, so a
    // remaining ID would win over the new number.
    PurchaseOrder = std::make_unique<TPurchaseOrder>();
    orderLoaded_ = false;
}

void TPurchaseDelivery::CopyDataFromOrder(bool replace, bool setPrice) {
    // Searches by number even if an order is already loaded. The header goes before the lines
    // because the lines are priced with its supplier and tax level.
    LoadPurchaseOrder();
    CopyDataFromOrder_Main();
    CopyDataFromOrder_Items(replace, setPrice);
}

void TPurchaseDelivery::CopyDataFromOrder_Main() {
    TPurchaseOrder& o = GetPurchaseOrder();
    // An order without a reference does not wipe out the number already entered.
    OrderNumber = o.Ref.isEmpty() ? OrderNumber : o.Ref;
    Supplier.Assign(&o.Supplier);
    OverrideSupplierRef = o.SupplierRef;
    DeliveryCost = o.DeliveryCost;
    if (o.DepartmentID != 0)
        DepartmentID = o.DepartmentID;
    TaxLevel = o.TaxLevel;
    // Without an order the tax level comes from the system option; text that is not a number gives
    // 0.
    if (o.ID == 0) {
        bool ok = false;
        const double v = SystemOptionValueByID(kDeliveryTaxOption).trimmed().toDouble(&ok);
        TaxLevel = ok ? Finite(v) : 0;
    }
}

// Turns the order's outstanding quantities into delivery lines and removes the lines the order
// does not name. Without an order the lines stay as they are.
void TPurchaseDelivery::CopyDataFromOrder_Items(bool replace, bool setPrice) {
    TmgrPurchaseDeliveryItem& mine = GetItems();
    TPurchaseOrder& order = GetPurchaseOrder();
    if (order.ID == 0)
        return;
    TmgrPurchaseOrderItem& theirs = order.GetItems();
    QList<qint32> orderLines;
    {
        auto g = theirs.LockList();
        for (const auto& o : theirs.GetList()) {
            auto* line = static_cast<TPurchaseOrderItem*>(o.get());
            orderLines << line->ID;
            // The order's delivered figure includes what this delivery has posted itself, so that
            // part is added back. With 20 ordered and 12 delivered, 5 of them by this delivery,
            // the line should show 20 - 12 + 5 = 13.
            double outstanding = line->Quantity.Amount - line->QuantityDelivered.Amount;
            if (TPurchaseDeliveryItem* d = mine.ObjectByStock(line->Quantity.Stock->ID))
                outstanding += d->PostedQuantity;
            // An order line delivered beyond its quantity gives 0, not a negative line: 10 ordered
            // and 12 delivered would be -2.
            outstanding = std::max(0.0, outstanding);
            PostDeliveryItem(*line->Quantity.Stock, outstanding, replace, line->Quantity.AltPrice, setPrice, line->ID, true);
        }
    }
    // Runs after the loop, when the lines claimed or added there carry their order line's ID.
    // Lines still unlinked are removed too, since 0 is not among the saved order's line IDs.
    eachLine(mine, false, [&](TPurchaseDeliveryItem* d) {
        if (!orderLines.contains(d->PurchaseOrderItemID))
            d->SetRemoved();
    });
    mine.SetChanged();
}

// Finds the line for an order line or item and updates it, or adds one. The order link is tried
// first, then the item. The list owns the returned line.
TPurchaseDeliveryItem* TPurchaseDelivery::PostDeliveryItem(const TStock& stock, double quantity, bool replace, double price,
                                                           bool setPrice, qint32 orderItemID, bool linkUnlinked) {
    quantity = Finite(quantity);
    price = Finite(price);
    TmgrPurchaseDeliveryItem& items = GetItems();
    TPurchaseDeliveryItem* line = orderItemID > 0 ? items.ObjectByOrderItemID(orderItemID) : nullptr;
    if (!line) {
        // With linkUnlinked just an unclaimed line of the item may be used, and it takes the order
        // line's ID; without it, the item's first line will do whatever its link.
        if (linkUnlinked) {
            line = items.ObjectByStockUnlinked(stock.ID);
            if (line)
                line->PurchaseOrderItemID = orderItemID;
        } else {
            line = items.ObjectByStock(stock.ID);
        }
    }
    // A removed line is not brought back; a new one is added beside it. A new line takes quantity
    // and price whatever replace and setPrice say.
    if (!line || line->IsRemoved()) {
        line = items.Add();
        line->Delivery = this;
        line->Quantity.Stock->Assign(&stock);
        line->Quantity.Amount = quantity;
        line->Quantity.AltPrice = price;
        line->PurchaseOrderItemID = orderItemID;
        line->ResyncRejectedStockItem();
        items.SetChanged();
        return line;
    }
    // Without replace the old quantity stands; the given one is not added to it.
    if (replace)
        line->Quantity.Amount = quantity;
    if (setPrice)
        line->Quantity.AltPrice = price;
    line->SetChanged();
    return line;
}

// Tells whether saving this delivery would take an order line past its ordered quantity.
bool TPurchaseDelivery::IsOrderOverSatisfied() {
    TPurchaseOrder& order = GetPurchaseOrder();
    if (order.ID == 0)
        return false;
    TmgrPurchaseOrderItem& theirs = order.GetItems();
    TmgrPurchaseDeliveryItem& mine = GetItems();
    // Paired by position, as the copy from the order makes them; an order
    // line without a delivery line counts what was delivered before.
    const int n = theirs.GetCount();
    for (int i = 0; i < n; ++i) {
        TPurchaseOrderItem* o = theirs.GetItem(i);
        TPurchaseDeliveryItem* d = i < mine.GetCount() ? mine.GetItem(i) : nullptr;
        const double ordered = o->Quantity.Amount;
        // What this delivery has posted is already in the order's delivered figure, so just its
        // unposted part counts. With 10 ordered, 6 delivered and 2 of those posted here, a
        // quantity of 5 gives 5 - 2 + 6 = 9, which fits, while 7 gives 11 and is over. A negative
        // order is exceeded downwards: -6 against -5.
        const double total = (d ? d->Quantity.Amount - d->PostedQuantity : 0) + o->QuantityDelivered.Amount;
        if ((ordered >= 0 && total > ordered) || (ordered < 0 && total < ordered))
            return true;
    }
    return false;
}

// Changes the delivery as well as returning the sum: it stores SalesTaxCost and takes back the
// posted mark. Removed lines and lines without supplier terms do not count.
double TPurchaseDelivery::CalculateSalesTaxExc() {
    SalesTaxCost = 0;
    SaleTaxPosted = false;
    eachLine(GetItems(), true, [&](TPurchaseDeliveryItem* i) {
        const TStockSupplier* s = i->GetDeliveryStockSupplier();
        if (s && s->TaxType == ttExclusive)
            SalesTaxCost += i->CalculatedTax();
    });
    return SalesTaxCost;
}

// The counterpart for tax-inclusive terms, with its own total and posted mark.
double TPurchaseDelivery::CalculateSalesTaxInc() {
    SalesTaxInclusive = 0;
    SaleTaxIncPosted = false;
    eachLine(GetItems(), true, [&](TPurchaseDeliveryItem* i) {
        const TStockSupplier* s = i->GetDeliveryStockSupplier();
        if (s && s->TaxType == ttInclusive)
            SalesTaxInclusive += i->CalculatedTax();
    });
    return SalesTaxInclusive;
}

double TPurchaseDelivery::CalculatedItemsTotalPrice() { return GetItems().CalculatedTotalPrice(); }
// Adds the stored SalesTaxCost, so CalculateSalesTaxExc has to run first after a change to the
// lines.
double TPurchaseDelivery::CalculatedItemsTotalLinePrice() { return GetItems().CalculatedTotalLinePrice() + SalesTaxCost; }

// Updates the one column directly, so printing does not set off a save with its postings. An
// unsaved delivery has no row to mark.
void TPurchaseDelivery::WriteDeliveryPrinted() {
    if (ID == 0)
        return;
    purchasing::RunBound(*DB, QStringLiteral("update tblPurchaseDelivery set Printed = 'Y' where ID = ?"), {SqlInt(ID)});
    Printed = true;
}

// Read from the database on each call, so it reflects the event's present state; -1 stands for no
// event or no such row.
qint32 TPurchaseDelivery::EventProgressState() {
    if (EventID == 0)
        return -1;
    auto q = purchasing::RunBound(*DB, QStringLiteral("select ProgressStateID from tblEvent where ID = ?"), {SqlInt(EventID)});
    return q->GetEOF() ? -1 : q->FieldByName(QStringLiteral("ProgressStateID")).AsInteger();
}

// Saves the header and lines in one joined transaction, then stamps the order's supplier with the
// delivery time if the delivery was closed.
void TPurchaseDelivery::Save() {
    const bool wasClosed = IsDeliveryClosed();
    purchasing::TJoinedTransaction tx;
    // The lines' postings share one look-up of their movement type, good
    // for this save only (its transaction holds the row it found).
    struct PostingType {
        qint32& id;
        // A destructor does the reset, so it also happens when the save ends with an exception.
        ~PostingType() { id = 0; }
    } postingType{PostingMoveTypeID};
    PostingMoveTypeID = 0;
    if (IsChanged() || IsNew() || DB->IsNew() || DB->IsChanged()) {
        ActivateSubjects(true, false);
        if (DeliveryState.Value == TEnumPurchaseOrderState::osCompleted && Items) {
            // A completed delivery has to post all its lines, including those nobody edited, so
            // each one is marked changed to be taken along by the save. Removed lines keep their
            // mark.
            eachLine(*Items, false, [](TPurchaseDeliveryItem* i) { if (!i->IsRemoved()) i->SetChanged(); });
            Items->SetChanged();
        }
    }
    TBASEObject::Save();
    // Raising here keeps a failed save from reaching the commit below.
    if (DB->IsSaveErr())
        framework::RaiseException(QStringLiteral("The delivery ") + OrderNumber + QStringLiteral(" could not be saved."),
                                  QStringLiteral("TPurchaseDelivery.Save"));
    // Must follow the base save: the lines compare the two locations to decide what to move.
    // Afterwards the present location is where the stock was posted.
    PreviousLocation.Assign(&Location);
    if (wasClosed) {
        TPurchaseOrder& order = GetPurchaseOrder();
        if (order.ID != 0 && order.Supplier.ID != 0) {
            // The supplier is read afresh into an object of its own, so nothing held in the
            // order's copy is written back, and it is saved only if its row was found.
            TSupplier s;
            s.LoadFromReferenceFlag = false;
            s.ID = order.Supplier.ID;
            s.DB->DirectorCode = DB->DirectorCode;
            s.DB->Load();
            if (s.DB->IsLoaded()) {
                s.LastDelivery = purchasing::NowValue();
                s.SetChanged();
                s.Save();
            }
        }
    }
    tx.Commit();
}

void TPurchaseDeliveryDB::LoadObject(TBASEQuery& query) {
    TKindDB::LoadObject(query);
    if (auto* d = static_cast<TPurchaseDelivery*>(OwnerObject())) {
        // Taken right after the row is read, before edits can change state or location. The
        // location is just an ID here; ResolveLoaded copies the full one later.
        d->ClosedAtLoad = d->IsDeliveryClosed();
        d->PreviousLocation.Assign(&d->Location);
    }
}

// Builds the list's conditions from its filter, with values passed as parameters.
// LoadFromReferenceObject applies many of the same filters to objects in memory, so a change to a
// shared one belongs in both.
void TPurchaseDeliveryDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrPurchaseDelivery*>(OwnerManager());
    if (!m)
        return;
    const TfltPurchaseDelivery& f = m->Filter;
    lines.Add(QStringLiteral("  ( COALESCE( IsDeleted , 'N') = 'N') "));
    AddIntegerCondition(lines, QStringLiteral("PurchaseOrderID"), f.OrderID);
    AddIntegerCondition(lines, QStringLiteral("OverrideSupplierID"), f.SupplierID);
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), f.ClerkID);
    // A delivery without a department shows up under each department's filter.
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("  ( DepartmentID = ? or COALESCE( DepartmentID , 0 ) = 0 )"), {SqlInt(f.DepartmentID)});
    if (f.FamilyID != 0)
        lines.Add(QStringLiteral("  ( ID in ( select PurchaseDeliveryID from tblPurchaseDeliveryItem where StockID in ( "
                                 "select StockID from tblStockFamilyItem where FamilyID = ? ) ) ) "),
                  {SqlInt(f.FamilyID)});
    AddIntegerCondition(lines, QStringLiteral("LocationID"), f.LocationID);
    // Values up to 1 count as no date set. The upper bound is exclusive: to include all of the
    // 5th, DateTo has to be the 6th.
    if (f.DateFrom > 1)
        lines.Add(QStringLiteral("  ( DateDelivered >= ? ) "), {SqlDate(f.DateFrom)});
    if (f.DateTo > 1)
        lines.Add(QStringLiteral("  ( DateDelivered < ? ) "), {SqlDate(f.DateTo)});
    purchasing::AddStatesCondition(lines, QStringLiteral("DeliveryState"), f.DeliveryStates);
    AddPartOfTextCondition(*this, lines, QStringLiteral("OrderNumber"), f.OrderNumber);
    // A null Payed counts as unpaid; any other mode adds no condition.
    if (f.PayedMode == bfFilterYes)
        lines.Add(QStringLiteral("  ( COALESCE(Payed,'N') = 'Y' ) "));
    else if (f.PayedMode == bfFilterNo)
        lines.Add(QStringLiteral("  ( COALESCE(Payed,'N') = 'N' ) "));
}

void TPurchaseDeliveryDB::GetOrderSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TmgrPurchaseDelivery*>(OwnerManager());
    if (!m)
        return;
    purchasing::AddDocumentOrder(*this, lines, QStringLiteral("DateDelivered"), m->Filter.OrderByDateDesc, m->Filter.DBQueryLimit);
}

// The path for a single delivery; the list's Load resolves its rows through LoadResolved.
void TPurchaseDelivery::Load() {
    TBASEObject::Load();
    ResolveLoaded();
}

// Turns the IDs read from the row into loaded objects. PreviousLocation is copied again because
// LoadObject could give it no more than the ID. Clearing the pending IDs makes a repeated call do
// nothing.
void TPurchaseDelivery::ResolveLoaded() {
    if (PendingSupplierID != 0)
        purchasing::LoadByID(Supplier, PendingSupplierID, DB->DirectorCode);
    if (PendingLocationID != 0) {
        purchasing::LoadClearedByID(Location, PendingLocationID, DB->DirectorCode);
        PreviousLocation.Assign(&Location);
    }
    PendingSupplierID = PendingLocationID = 0;
}

void TmgrPurchaseDelivery::Load() { purchasing::LoadResolved<TPurchaseDelivery>(*this); }

TmgrPurchaseDelivery::TmgrPurchaseDelivery() : TKindManager(PurchaseDeliveryRef, false) {}

// Adds a copy of the given delivery if it passes the filter. The order's ID is read straight from
// PurchaseOrder, so filtering does not load an order for each delivery.
void TmgrPurchaseDelivery::LoadFromReferenceObject(const TBASEObject* object) {
    auto* d = dynamic_cast<const TPurchaseDelivery*>(object);
    if (!d)
        return;
    const TfltPurchaseDelivery& f = Filter;
    if (!TObjectFilter::MatchInteger(f.OrderID, d->PurchaseOrder->ID) || !TObjectFilter::MatchInteger(f.SupplierID, d->Supplier.ID) ||
        !TObjectFilter::MatchInteger(f.ClerkID, d->ClerkID) || !TObjectFilter::MatchInteger(f.LocationID, d->Location.ID))
        return;
    // As in the SQL filter, a delivery without a department passes for all of them.
    if (f.DepartmentID != 0 && d->DepartmentID != 0 && d->DepartmentID != f.DepartmentID)
        return;
    if (f.DateFrom >= 1 && d->DateDelivered < f.DateFrom)
        return;
    if (f.DateTo >= 1 && d->DateDelivered >= f.DateTo)
        return;
    if (!f.DeliveryStates.IsEmpty() && !f.DeliveryStates.Contains(d->DeliveryState.Value))
        return;
    if (!TObjectFilter::MatchSubstring(f.OrderNumber, d->OrderNumber) || !TObjectFilter::MatchBoolean(f.PayedMode, d->Payed))
        return;
    Add()->Assign(d);
}

// Asks for the stored state by ID instead of trusting an object in memory, which may have been
// loaded before the delivery was completed. The empty delivery merely serves the query.
bool IsDeliveryAlreadyClosed(qint32 id) {
    TPurchaseDelivery probe;
    return purchasing::StoredCompleted(probe, QStringLiteral("DeliveryState"), id);
}

void InstallPurchaseDeliveryKind() {
    DeclareTable(TPurchaseDelivery::Kind().Table());
    DeclareTable(TPurchaseDeliveryItem::Kind().Table());
    // A repeated call declares the tables again but keeps the existing reference list.
    if (!PurchaseDeliveryRef) {
        PurchaseDeliveryRef = new TmgrPurchaseDelivery();
        PurchaseDeliveryRef->ReferenceManager = nullptr;
        PurchaseDeliveryRef->SetAsReference();
    }
}

void RemovePurchaseDeliveryKind() {
    delete PurchaseDeliveryRef;
    // Reset to null so that a later install creates a new list and a second removal deletes
    // nothing.
    PurchaseDeliveryRef = nullptr;
}

} // namespace objects
