/*
 * Keeps purchase orders and their lines in step with the database, from numbering and filtering
 * through to closing. Rows are read with only the IDs of the supplier and stock items, and those
 * objects are loaded in a second pass that works off the pending IDs. A line takes its supplier,
 * tax level and lead time from the order that holds it, so the order must be set before prices or
 * due dates are worked out. Saving runs in a transaction that the nested saves join; each line
 * save, and then the order save, recomputes the stock items' on-order totals from the stored rows.
 * Closing an order also removes its deliveries that are still open. A shared reference list, set
 * up at install, serves look-ups by order number.
 */
#include "objects/stock/purchaseorder.h"

#include <algorithm>

#include "framework/common/common.h"
#include "framework/common/commonconvert.h"
#include "framework/db/schema.h"
#include "objects/stock/purchasedelivery.h"
#include "objects/stock/purchasinglines.h"
#include "objects/stock/purchasingsql.h"
#include "objects/stock/stock.h"
#include "objects/stock/stocksupplier.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/venuekind.h"

using namespace framework::bo;
using namespace framework::db;
using objects::purchasing::Round10;
using objects::purchasing::Round2;

namespace objects {

// Null until InstallPurchaseOrderKind runs and again after RemovePurchaseOrderKind; users outside
// those two must allow for null, as PurchaseOrderByRef does.
TmgrPurchaseOrder* PurchaseOrderRef = nullptr;

namespace {
// The default supplier terms' base quantity of an item.
double defSupplyBaseQty(const TStock& s) { return s.DS_SupplyUnitBaseQty; }
template <class F>
void eachLine(const TmgrPurchaseOrderItem& m, bool skipRemoved, F f) {
    purchasing::EachLine<TPurchaseOrderItem>(m, skipRemoved, f);
}
using TOrderLines = purchasing::TDocumentLines<TPurchaseOrder, TPurchaseOrderItem, &TPurchaseOrderItem::Order>;
} // namespace

QString ReturnPurchaseOrderStateAsChar(TEnumPurchaseOrderState state) {
    switch (state) {
    case TEnumPurchaseOrderState::osNew: return QStringLiteral("N");
    case TEnumPurchaseOrderState::osSubmitted: return QStringLiteral("S");
    case TEnumPurchaseOrderState::osCompleted: return QStringLiteral("C");
    case TEnumPurchaseOrderState::osCancelled: return QStringLiteral("A");
    }
    // Reached only by a value outside the four states, which gives a null string rather than a
    // valid letter.
    return QString();
}

// Tolerates padding and lower case: " c " becomes "C" and reads as completed. Anything unknown,
// including an empty column, reads as new, so a damaged state leaves the order open rather than
// closing it.
TEnumPurchaseOrderState ReturnCharAsPurchaseOrderState(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("S"))
        return TEnumPurchaseOrderState::osSubmitted;
    if (t == QLatin1String("C"))
        return TEnumPurchaseOrderState::osCompleted;
    if (t == QLatin1String("A"))
        return TEnumPurchaseOrderState::osCancelled;
    return TEnumPurchaseOrderState::osNew;
}

QString TPurchaseOrderState::GetAsString() const {
    return IsClosed() ? QStringLiteral("Delivered") : QStringLiteral("Pending");
}

// Walks a fixed list, so the letters come out as N, S, C, A whatever order the states were added
// in.
QStringList TPurchaseOrderStates::Chars() const {
    QStringList out;
    for (auto s : {TEnumPurchaseOrderState::osNew, TEnumPurchaseOrderState::osSubmitted, TEnumPurchaseOrderState::osCompleted,
                   TEnumPurchaseOrderState::osCancelled})
        if (Contains(s))
            out << ReturnPurchaseOrderStateAsChar(s);
    return out;
}

// Builds a quoted list for SQL: new and submitted together give 'N','S'. An empty set gives an
// empty string, which is not a usable "in" list.
QString TPurchaseOrderStates::GetAsString() const {
    QStringList quoted;
    for (const QString& c : Chars())
        quoted << QLatin1Char('\'') + c + QLatin1Char('\'');
    return quoted.join(QLatin1Char(','));
}

// ---- order lines -----------------------------------------------------------

// The order is the list's (kept when the copy has one, dropped by a
// clear); the item is read as its ID and loaded once the rows are in
// (ResolveLoaded). Prices and quantities are per base unit, the supply-unit
// figures and the total written for the reports and never read back; the
// delivered quantity is the delivery posting's.
const TKindDecl<TPurchaseOrderItem>& TPurchaseOrderItem::Kind() {
    using I = TPurchaseOrderItem;
    using K = TColumnKind;
    // The stock column copies and clears nothing by itself, because AssignRest and ClearRest
    // handle the whole quantity, its item and the pending ID.
    const auto none = [](I&, const I&) {};
    const auto kept = [](I&) {};
    static const TKindDecl<I> k = [&] {
        auto amount = purchasing::QuantityFigure<&I::Quantity, &TStockQuantity::Amount, 10>("BaseUnitQuantity");
        // The stored quantity goes into both fields, so after a load the difference between them
        // is zero and grows only with an edit.
        amount.read = [](I& i, const TFieldValue& f) { i.Quantity.Amount = i.SavedQuantity = f.AsFloat(); };
        auto delivered = purchasing::QuantityFigure<&I::QuantityDelivered, &TStockQuantity::Amount, 10>(
            "BaseUnitQuantityDelivered");
        // Read but not written with the line, so saving an order that was loaded earlier cannot
        // put back an old delivered figure over one a delivery has posted since.
        delivered.rule = crReadOnly;
        auto tax = Column<&I::TaxPayable>("TaxPayable");
        tax.value = [](const I& i) { return SqlFloat(Round10(i.TaxPayable)); };
        return TKindDecl<I>{
            kPurchaseOrderItemTable,
            {Owner<&I::Order>("PurchaseOrderID"),
             Custom<I>(
                 "StockID", K::Integer, 0, [](const I& i) { return SqlInt(i.Quantity.Stock->ID); },
                 [](I& i, const TFieldValue& f) {
                     // The ID is usable straight away, before the item itself is loaded; the
                     // pending copy marks the line for ResolveLoaded. Supplier terms cached for
                     // the former item are dropped at the same time.
                     i.Quantity.Stock->ID = i.PendingStockID = f.AsInteger();
                     i.ClearTempStockSupplier();
                 },
                 none, kept),
             Column<&I::StyleNumber>("StyleNumber"),
             purchasing::QuantityFigure<&I::Quantity, &TStockQuantity::AltPrice, 10>("BaseUnitPrice"), amount,
             purchasing::SupplyUnitPriceColumn<I>("SupplyUnitPrice"),
             purchasing::SupplyUnitQuantityColumn<&I::Quantity>("SupplyUnitQuantity"),
             purchasing::LineTotalColumn<I>("TotalPrice"),
             Column<&I::DateDue>("DateDue", 0, crPlain, K::DateTime), delivered, tax,
             purchasing::LineUnitColumn<&I::UnitType, &I::Order>("UnitType")},
            {{}, {}, {}, {{QStringLiteral("PurchaseOrderID")}, {QStringLiteral("StockID")}}}};
    }();
    return k;
}

// No order is attached yet, so the due date set by the clear is simply now; it is set again once
// the line is added to an order's list. The default unit is set before the clear so that it is
// already in place.
TPurchaseOrderItem::TPurchaseOrderItem() : TKindObject(nullptr) {
    GUI->ShowRemovedAsInactive = true;
    UnitType.DefaultValue = suPurchase;
    Clear();
}

TPurchaseOrderItem::~TPurchaseOrderItem() = default;

void TPurchaseOrderItem::ClearRest() {
    Quantity.Clear();
    Quantity.Stock->Clear();
    Quantity.AltPrice = 0;
    QuantityDelivered.Clear();
    QuantityDelivered.Amount = 0;
    UpdateStockPrice = false;
    SavedQuantity = 0;
    ClearTempStockSupplier();
    SetDateDueFromSupplierLeadTimeStartingNow();
}

// The cached supplier terms are dropped, not copied: they belong to one line and point at that
// line's own stock object. The copy looks its terms up again when it needs them.
void TPurchaseOrderItem::AssignRest(const TPurchaseOrderItem& s) {
    if (&s == this)
        return;
    Quantity.Assign(s.Quantity);
    QuantityDelivered.Assign(s.QuantityDelivered);
    UpdateStockPrice = s.UpdateStockPrice;
    SavedQuantity = s.SavedQuantity;
    PendingStockID = s.PendingStockID;
    ClearTempStockSupplier();
}

QString TPurchaseOrderItem::DisplayString() const { return Quantity.Stock->Description; }

// Dates count in days, so a supplier with a lead time of 3 makes the line due three days from now.
// Without an order the line is due now.
void TPurchaseOrderItem::SetDateDueFromSupplierLeadTimeStartingNow() {
    DateDue = purchasing::NowValue();
    if (Order)
        DateDue += Order->Supplier.LeadTimeDays;
}

TSupplier* TPurchaseOrderItem::GetOrderSupplier() const { return Order ? &Order->Supplier : nullptr; }

// Looks the terms up once and keeps them until the order's supplier changes. A change of the
// line's stock item is not noticed here, so code that changes it must call ClearTempStockSupplier.
// The result belongs to the line and is invalid after the next clear or new look-up; it is null
// without an order, an item or matching terms.
TStockSupplier* TPurchaseOrderItem::GetOrderStockSupplier() {
    if (!Order || Quantity.Stock->ID == 0)
        return nullptr;
    if (!stockSupplierLooked_ || (stockSupplier_ && stockSupplier_->SupplierID() != Order->Supplier.ID)) {
        stockSupplier_ = LoadStockSupplier(Quantity.Stock->ID, Order->Supplier.ID);
        // The terms borrow the line's own stock object, so they must not outlive the line.
        if (stockSupplier_)
            stockSupplier_->Stock = Quantity.Stock.get();
        // Only a hit is remembered. A miss is looked up again on the next call, so terms added in
        // the meantime are found.
        stockSupplierLooked_ = stockSupplier_ != nullptr;
    }
    return stockSupplier_.get();
}

void TPurchaseOrderItem::ClearTempStockSupplier() {
    stockSupplier_.reset();
    stockSupplierLooked_ = false;
}

// The tax level is a percentage: 10 gives a rate of 0.10.
double TPurchaseOrderItem::GetTaxRate() const { return Order ? Order->TaxLevel / 100.0 : 0.0; }

// Price and amount are both taken in the default supply unit, so the units cancel out. The product
// is rounded to cents: 2.5 units at 3.333 make 8.3325, stored as 8.33. Tax and total start from
// this rounded figure.
double TPurchaseOrderItem::CalculatedLinePrice() const {
    return Round2(CalculatedUnitPrice() * Quantity.GetAmountAsDefSupplyUnit());
}

double TPurchaseOrderItem::CalculatedTax() {
    return purchasing::LineTax(GetOrderStockSupplier(), CalculatedLinePrice(), GetTaxRate());
}

double TPurchaseOrderItem::CalculatedTotalPrice() {
    return purchasing::LineTotal(GetOrderStockSupplier(), CalculatedLinePrice(), GetTaxRate());
}

// Terms with inclusive tax have the order's tax added to their cost: a cost of 10 at tax level 10
// gives 10 * 110 / 100 = 11. Other tax types give the plain cost of 10, and a line without terms
// gives 0.
double TPurchaseOrderItem::CalculatedSupplierUnitCost() {
    const TStockSupplier* s = GetOrderStockSupplier();
    if (!s)
        return 0;
    return s->TaxType == ttInclusive ? s->SupplyUnitCost * (100 + (Order ? Order->TaxLevel : 0)) / 100 : s->SupplyUnitCost;
}

// Turns the cost of a supply unit into the price per base unit that the line stores: a cost of 12
// for a unit of 24 gives 0.5. Without supplier terms the cost is 0, so this overwrites a price
// that was typed in.
void TPurchaseOrderItem::RecalculateCostBySupplier() {
    Quantity.AltPrice = Divide(CalculatedSupplierUnitCost(), defSupplyBaseQty(*Quantity.Stock));
}

QString TPurchaseOrderItem::CalculatedSupplierStockCodeAsString() {
    const TStockSupplier* s = GetOrderStockSupplier();
    return s ? s->SupplierCode : QString();
}

QString TPurchaseOrderItem::CalculatedSupplierUnitAsString() {
    const TStockSupplier* s = GetOrderStockSupplier();
    return s ? s->SupplyUnitDisplayStringSingular() : QString();
}

// Hands over the price per base unit, not per supply unit. Does nothing for a line without an
// order, since there is no supplier to write the cost for.
void TPurchaseOrderItem::WriteStockPrice() {
    if (Order)
        purchasing::WriteSupplierCost(Quantity.Stock->ID, Order->Supplier.ID, Quantity.AltPrice);
}

// Posts only the difference from the saved quantity: 10 raised to 12 posts 2, and 12 lowered to 10
// posts -2. It has to run before Save, which sets the saved quantity to the current one and so
// makes the difference zero.
void TPurchaseOrderItem::WriteLocationStockMovement() {
    const double change = Quantity.Amount - SavedQuantity;
    if (change == 0)
        return;
    purchasing::PostMovement(*DB, {0, Quantity.Stock->ID, Order ? Order->ClerkID : 0, 0, QStringLiteral("REORDER"), change, false});
}

// The row, the supplier's cost and the on-order total stand or fall together: an exception on the
// way leaves before the commit. The figures are passed through Finite first, so that a failed
// division does not reach the row or the totals summed from it.
void TPurchaseOrderItem::Save() {
    purchasing::TJoinedTransaction tx;
    Quantity.Amount = purchasing::Finite(Quantity.Amount);
    Quantity.AltPrice = purchasing::Finite(Quantity.AltPrice);
    TBASEObject::Save();
    // A removed line is being deleted, so its price must not become the supplier's cost.
    if (UpdateStockPrice && !IsRemoved())
        WriteStockPrice();
    SavedQuantity = Quantity.Amount;
    // Must follow the row's save, because the total is summed from the stored lines. It also runs
    // for a removed line, which takes its quantity off the total.
    RefreshQuantityOnOrder(*DB, Quantity.Stock->ID);
    tx.Commit();
}

// Adds one condition for each filter field that is set; both due date bounds are inclusive. Closed
// mode 1 keeps lines of completed or cancelled orders, 2 keeps the others, and any other value
// adds nothing. Without an owning list of this type there is no filter to read, so the conditions
// stay empty.
void TPurchaseOrderItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrPurchaseOrderItem*>(OwnerManager());
    if (!m)
        return;
    const TfltPurchaseOrderItem& f = m->Filter;
    if (f.Order)
        lines.Add(QStringLiteral("  ( PurchaseOrderID = ?)"), {SqlInt(f.Order->ID)});
    AddIntegerCondition(lines, QStringLiteral("StockID"), f.StockID);
    if (f.DateDueFrom > 0)
        lines.Add(QStringLiteral("  ( DateDue >= ?)"), {SqlDate(f.DateDueFrom)});
    if (f.DateDueTo > 0)
        lines.Add(QStringLiteral("  ( DateDue <= ?)"), {SqlDate(f.DateDueTo)});
    if (f.OrderClosedMode == 1)
        lines.Add(QStringLiteral("  ( PurchaseOrderID in ( select ID from tblPurchaseOrder where ( OrderState in ( 'C','A' ) ) ) )"));
    else if (f.OrderClosedMode == 2)
        lines.Add(QStringLiteral("  ( PurchaseOrderID in ( select ID from tblPurchaseOrder where ( OrderState not in ( 'C','A' ) ) ) )"));
}

// Loads the item the row named and gives the delivered quantity a copy, as both need it to convert
// units. Clearing the pending ID makes a second call do nothing.
void TPurchaseOrderItem::ResolveLoaded() {
    if (PendingStockID == 0)
        return;
    purchasing::LoadByID(*Quantity.Stock, PendingStockID, DB->DirectorCode);
    QuantityDelivered.Stock->Assign(Quantity.Stock.get());
    PendingStockID = 0;
}

void TmgrPurchaseOrderItem::Load() { purchasing::LoadResolved<TPurchaseOrderItem>(*this); }

TmgrPurchaseOrderItem::TmgrPurchaseOrderItem() : TKindManager(nullptr) {}

// The order must be set first, as the due date is worked out from its supplier's lead time.
void TmgrPurchaseOrderItem::Added(TPurchaseOrderItem& i) {
    i.Order = Filter.Order;
    i.SetDateDueFromSupplierLeadTimeStartingNow();
}

// Tests a line in memory against the same filter fields that the SQL conditions use. A line due
// exactly on either date bound matches.
bool TmgrPurchaseOrderItem::Matches(const TPurchaseOrderItem& i) const {
    if (Filter.Order && !TObjectFilter::MatchBASE(Filter.Order, i.Order))
        return false;
    if (Filter.StockID != 0 && i.Quantity.Stock->ID != Filter.StockID)
        return false;
    if (Filter.DateDueFrom > 0 && i.DateDue < Filter.DateDueFrom)
        return false;
    if (Filter.DateDueTo > 0 && i.DateDue > Filter.DateDueTo)
        return false;
    if (Filter.OrderClosedMode == 1 && !(Filter.Order && Filter.Order->IsOrderClosed()))
        return false;
    return !(Filter.OrderClosedMode == 2 && !(Filter.Order && !Filter.Order->IsOrderClosed()));
}

namespace {
using OrderLine = TPurchaseOrderItem;
} // namespace

// May return a line marked as removed, so the caller has to check for that, as PostOrderItem does.
// ObjectByStockUnremoved passes over such lines.
TPurchaseOrderItem* TmgrPurchaseOrderItem::ObjectByStock(qint32 stockID) const {
    return purchasing::FirstLine<OrderLine>(*this, false, [&](const OrderLine& i) { return i.Quantity.Stock->ID == stockID; });
}

TPurchaseOrderItem* TmgrPurchaseOrderItem::ObjectByStockUnremoved(qint32 stockID) const {
    return purchasing::FirstLine<OrderLine>(*this, true, [&](const OrderLine& i) { return i.Quantity.Stock->ID == stockID; });
}

// Compares numbers, so " 0042 " finds PLU 42. Text that is not a number converts to 0 and
// therefore looks for PLU 0.
TPurchaseOrderItem* TmgrPurchaseOrderItem::ObjectByPLU(const QString& plu) const {
    const qint32 n = plu.trimmed().toInt();
    return purchasing::FirstLine<OrderLine>(*this, false, [&](const OrderLine& i) { return i.Quantity.Stock->PLU == n; });
}

double TmgrPurchaseOrderItem::CalculatedTotalPrice() const {
    return purchasing::SumLines<OrderLine>(*this, [](OrderLine& i) { return i.CalculatedTotalPrice(); });
}
double TmgrPurchaseOrderItem::CalculatedTotalQuantity() const {
    return purchasing::SumLines<OrderLine>(*this, [](const OrderLine& i) { return i.Quantity.Amount; });
}
double TmgrPurchaseOrderItem::CalculatedTotalQuantityDelivered() const {
    return purchasing::SumLines<OrderLine>(*this, [](const OrderLine& i) { return i.QuantityDelivered.Amount; });
}
double TmgrPurchaseOrderItem::CalculatedTotalQuantityOutstanding() const {
    // Each line is held at zero before summing, so a surplus on one does not hide a shortage on
    // another: 10 ordered with 12 delivered and 5 ordered with 2 delivered leave 3 outstanding,
    // not 1.
    return purchasing::SumLines<OrderLine>(*this, [](const OrderLine& i) { return std::max(0.0, i.Quantity.Amount - i.QuantityDelivered.Amount); });
}

// Compares stock IDs of lines that are not removed: items 12, 15, 12 give true. Two lines with no
// item chosen share the ID 0 and count as duplicates too.
bool TmgrPurchaseOrderItem::ContainsDuplicates() const {
    QList<qint32> seen;
    bool dup = false;
    eachLine(*this, true, [&](TPurchaseOrderItem* i) {
        dup = dup || seen.contains(i->Quantity.Stock->ID);
        seen << i->Quantity.Stock->ID;
    });
    return dup;
}

// Starts from the first line's date as it stands and then takes any earlier one; later lines dated
// 1 or less count as undated and are passed over. Returns 0 when there are no lines.
double TmgrPurchaseOrderItem::CalculatedDateDueFirst() const {
    double r = 0;
    bool first = true;
    eachLine(*this, true, [&](TPurchaseOrderItem* i) {
        if (first) { r = i->DateDue; first = false; }
        else if (i->DateDue > 1 && i->DateDue < r) r = i->DateDue;
    });
    return r;
}

// The counterpart for the latest date: lines due on days 100, 0 and 105 give 105. No lines give 0.
double TmgrPurchaseOrderItem::CalculatedDateDueLast() const {
    double r = 0;
    bool first = true;
    eachLine(*this, true, [&](TPurchaseOrderItem* i) {
        if (first) { r = i->DateDue; first = false; }
        else if (i->DateDue > 1 && i->DateDue > r) r = i->DateDue;
    });
    return r;
}

// Items exempt from supplier tax do not count, and neither do lines without supplier terms. Once
// one line qualifies the others are skipped, which spares their look-ups of terms.
bool TmgrPurchaseOrderItem::HasExcludedTaxItem() const {
    bool found = false;
    eachLine(*this, true, [&](TPurchaseOrderItem* i) {
        if (found || i->Quantity.Stock->SupplierTaxExempt)
            return;
        const TStockSupplier* s = i->GetOrderStockSupplier();
        found = s && s->TaxType == ttExclusive;
    });
    return found;
}

// ---- orders -------------------------------------------------------------

// The supplier is read as its ID, resolved once the rows are read.
const TKindDecl<TPurchaseOrder>& TPurchaseOrder::Kind() {
    using O = TPurchaseOrder;
    static const TKindDecl<O> k = [] {
        auto supplier = Reference<&O::Supplier>("SupplierID", crPlain);
        // The supplier's ID is set at once so that it can be compared or saved before the supplier
        // is loaded; the pending copy tells ResolveLoaded what to fetch.
        supplier.read = [](O& o, const TFieldValue& f) { o.Supplier.ID = o.PendingSupplierID = f.AsInteger(); };
        return TKindDecl<O>{
            kPurchaseOrderTable,
            {Column<&O::Ref>("Ref", kPurchaseOrderRefLength),
             Column<&O::DateCreated>("DateCreated", 0, crPlain, TColumnKind::DateTime),
             Column<&O::CancelDate>("CancelDate", 0, crPlain, TColumnKind::DateTime), supplier,
             Column<&O::SupplierRef>("SupplierRef"), Column<&O::ClerkID>("ClerkID"),
             Column<&O::DepartmentID>("DepartmentID"), purchasing::CostColumn<&O::DeliveryCost>("DeliveryCost"),
             Lines<&O::Comments>("Comments", 4000), purchasing::StateColumn<&O::OrderState>("OrderState"),
             Column<&O::OrderSent>("OrderSent"), purchasing::CostColumn<&O::TaxLevel>("TaxLevel"),
             Column<&O::Payed>("Payed"), Column<&O::IsDeleted>("IsDeleted")},
            {{}, {}, QStringLiteral("Ref"), {{QStringLiteral("DateCreated")}, {QStringLiteral("SupplierID")}}},
            {.deletedFlag = "IsDeleted"}};
    }();
    return k;
}

TPurchaseOrder::TPurchaseOrder() : TKindObject(PurchaseOrderRef) {
    GUI->ShowRemovedAsInactive = true;
    UnitType.DefaultValue = suPurchase;
    UnitType.Clear();
    LoadFromReferenceFlag = false;
}

TPurchaseOrder::~TPurchaseOrder() = default;

// The list does not exist until CreateSubjects has run, and a clear may come before that.
void TPurchaseOrder::ClearRest() {
    if (Items)
        Items->Clear();
}

// The unit type is not among the stored columns, so it has to be copied here. The pending ID goes
// along so that a copy taken before the supplier was loaded can still load it.
void TPurchaseOrder::AssignRest(const TPurchaseOrder& s) {
    UnitType.Assign(&s.UnitType);
    PendingSupplierID = s.PendingSupplierID;
}

QString TPurchaseOrder::DisplayString() const {
    return Ref.isEmpty() ? Supplier.Description : Ref + QStringLiteral(" - ") + Supplier.Description;
}

// The list's filter must point at this order before lines are added or loaded: added lines take
// their order from it, and the line query binds its ID.
void TPurchaseOrder::CreateSubjects() {
    Items = std::make_unique<TmgrPurchaseOrderItem>();
    Items->Filter.Order = this;
    SubjectState = sbCreated;
}

void TPurchaseOrder::DestroySubjects() { TOrderLines::Destroy(*this); }
void TPurchaseOrder::LoadSubjects() { TOrderLines::Load(*this); }
void TPurchaseOrder::AssignSubjects(const TBASEObject* source) { TOrderLines::Assign(*this, source); }
void TPurchaseOrder::SaveSubjects() { TOrderLines::Save(*this); }

void TPurchaseOrder::SetSubjectsNew() {
    if (Items) {
        Items->SetAllNew();
        Items->SetNew();
    }
    SubjectState = sbCreated;
}

TmgrPurchaseOrderItem& TPurchaseOrder::GetItems() { return TOrderLines::Get(*this); }

// Counts on from the latest order's number until one is free: after "000041" it tries "000042",
// then "000043" if that is taken. With no earlier number it starts from "000000", which is itself
// never given out. Nothing reserves the result, so two callers could get the same one unless they
// hold the numbering row, as Save does.
void TPurchaseOrder::GenerateUniqueOrderNumber() {
    QString candidate = PurchaseOrderLastOrderNumber();
    if (candidate.isEmpty())
        candidate = QStringLiteral("000000");
    const auto& convert = framework::Common().Convert;
    candidate = convert.AlphaNumericIncrement(candidate);
    while (PurchaseOrderRefExists(0, candidate))
        candidate = convert.AlphaNumericIncrement(candidate);
    Ref = candidate;
}

double TPurchaseOrder::CalculatedItemsTotalPrice() { return GetItems().CalculatedTotalPrice(); }
double TPurchaseOrder::CalculatedItemsDateDueFirst() { return GetItems().CalculatedDateDueFirst(); }
double TPurchaseOrder::CalculatedItemsDateDueLast() { return GetItems().CalculatedDateDueLast(); }

// One line with a positive delivered quantity is enough, and removed lines are looked at too.
bool TPurchaseOrder::IsOrderPartiallySatisfied() {
    bool any = false;
    eachLine(GetItems(), false, [&](TPurchaseOrderItem* i) { any = any || i->QuantityDelivered.Amount > 0; });
    return any;
}

// Each line is compared in the direction of its sign: an order for 10 needs at least 10 delivered,
// while a return of -5 needs -5 or lower. An order without lines counts as satisfied.
bool TPurchaseOrder::IsOrderSatisfied() {
    bool all = true;
    eachLine(GetItems(), false, [&](TPurchaseOrderItem* i) {
        const double ordered = i->Quantity.Amount, delivered = i->QuantityDelivered.Amount;
        all = all && (ordered >= 0 ? delivered >= ordered : delivered <= ordered);
    });
    return all;
}

// A single line is enough; a shortage on another line does not offset it.
bool TPurchaseOrder::IsOrderOverSatisfied() {
    bool over = false;
    eachLine(GetItems(), false, [&](TPurchaseOrderItem* i) { over = over || i->QuantityDelivered.Amount > i->Quantity.Amount; });
    return over;
}

// Reads the order's deliveries from the database on each call, through the same connection as the
// order. One unpaid delivery makes it false; an order with no deliveries gives true.
bool TPurchaseOrder::IsOrderPayed() {
    TmgrPurchaseDelivery deliveries;
    deliveries.Filter.OrderID = ID;
    deliveries.DB->DirectorCode = DB->DirectorCode;
    deliveries.Load();
    bool all = true;
    auto g = deliveries.LockList();
    for (const auto& o : deliveries.GetList())
        all = all && static_cast<TPurchaseDelivery*>(o.get())->Payed;
    return all;
}

// Completes an open order whose lines are all delivered, after asking unless quiet is set. It
// saves whatever the answer, so calling it also writes the other pending edits of the order. An
// order that was never loaded and has no ID is left alone.
void TPurchaseOrder::ValidateOrderSatisfied(bool quiet) {
    if (!DB->IsLoaded() && ID == 0)
        return;
    if (!IsOrderClosed() && IsOrderSatisfied()) {
        const QString question = QStringLiteral("The order '") + Ref +
                                 QStringLiteral("' has been satisfied.  Do you want to close this order?") + QChar(13) +
                                 QStringLiteral("Note: all pending deliveries for this order will be deleted");
        if (quiet || framework::Common().GUI.ConfirmDialogYesNo(question))
            OrderState.Value = TEnumPurchaseOrderState::osCompleted;
    }
    // Worked out after the state may have changed, so an order completed just above can be marked
    // paid in the same save. Any state other than completed clears the mark.
    Payed = OrderState.Value == TEnumPurchaseOrderState::osCompleted && IsOrderPayed();
    SetChanged();
    Save();
}

// Merges into the item's existing line or adds one. For a line of 10, posting 5 gives 5 with
// replace and 15 without. The price of an existing line changes only with setPrice, while a new
// line always takes it. The returned line belongs to the order's list.
TPurchaseOrderItem* TPurchaseOrder::PostOrderItem(const TStock& stock, double quantity, bool replace, double price, bool setPrice) {
    quantity = purchasing::Finite(quantity);
    price = purchasing::Finite(price);
    TmgrPurchaseOrderItem& items = GetItems();
    TPurchaseOrderItem* line = items.ObjectByStock(stock.ID);
    // A line marked as removed is due for deletion, so a new one is added instead of bringing it
    // back.
    if (!line || line->IsRemoved()) {
        line = items.Add();
        line->Order = this;
        line->Quantity.Stock->Assign(&stock);
        line->Quantity.Amount = quantity;
        line->Quantity.AltPrice = price;
        line->SetDateDueFromSupplierLeadTimeStartingNow();
        items.SetChanged();
        return line;
    }
    line->Quantity.Amount = replace ? quantity : line->Quantity.Amount + quantity;
    if (setPrice)
        line->Quantity.AltPrice = price;
    line->SetChanged();
    return line;
}

// The order row is written first, then the on-order totals are refreshed and open deliveries are
// removed if the order is closed. All of it shares one transaction, and a raise before the commit
// gives up the whole save.
void TPurchaseOrder::Save() {
    if (Ref.size() > kPurchaseOrderRefLength)
        framework::RaiseException(QStringLiteral("The order number is longer than %1 characters.").arg(kPurchaseOrderRefLength),
                                  QStringLiteral("TPurchaseOrder.Save"));
    purchasing::TJoinedTransaction tx;
    if (ID == 0 && !IsRemoved()) {
        // Numbering is serialised on the numbering row until this transaction ends.
        // Two first orders made at once both find the row missing: the
        // second insert waits for the first and then leaves it be.
        TDatabaseDirector* d = DB->DatabaseDirector();
        // Without a database director the SQLite form of the insert is used.
        const TSqlDialect& dialect = d ? d->Dialect() : DialectOf(TBackend::SQLite);
        purchasing::RunBound(*DB, QStringLiteral("insert into tblPurchaseOrderNumbering (ID, LastRef) values (1, '')") +
                                      dialect.InsertIgnore(QStringLiteral("ID")));
        // Changes no value; it is there to take the write lock on the row, so that another new
        // order waits here until this one has its number stored.
        purchasing::RunBound(*DB, QStringLiteral("update tblPurchaseOrderNumbering set LastRef = LastRef where ID = 1"));
        // Checked only once the lock is held, otherwise another order could take the number
        // between check and insert. A typed number that is already in use is replaced by a
        // generated one without a message.
        if (Ref.trimmed().isEmpty() || PurchaseOrderRefExists(0, Ref))
            GenerateUniqueOrderNumber();
        if (DateCreated < 1)
            DateCreated = purchasing::NowValue();
    }
    TBASEObject::Save();
    // The failed save is turned into an exception so that the totals and deliveries below are not
    // touched and the commit is not reached.
    if (DB->IsSaveErr())
        framework::RaiseException(QStringLiteral("The purchase order ") + Ref + QStringLiteral(" could not be saved."),
                                  QStringLiteral("TPurchaseOrder.Save"));
    // A state change moves what its lines keep on order.
    if (ID != 0) {
        // Each item is refreshed once, however many lines it has: lines for items 7, 7 and 9
        // refresh 7 and 9. Items whose lines this save deleted are no longer found here, but the
        // line's own save has already refreshed them.
        auto q = purchasing::RunBound(*DB, QStringLiteral("select distinct StockID from tblPurchaseOrderItem where PurchaseOrderID = ?"),
                                      {SqlInt(ID)});
        // The IDs are collected before the updates start, so no update runs while the query is
        // still being read.
        QList<qint32> stocks;
        for (; !q->GetEOF(); q->Next())
            stocks << q->FieldByName(QStringLiteral("StockID")).AsInteger();
        for (qint32 s : stocks)
            RefreshQuantityOnOrder(*DB, s);
    }
    // Nothing more is to arrive on a closed order, so its open deliveries are removed. Closed
    // deliveries stay, since their stock has been posted.
    if (IsOrderClosed() && ID != 0) {
        TmgrPurchaseDelivery deliveries;
        deliveries.Filter.OrderID = ID;
        deliveries.DB->DirectorCode = DB->DirectorCode;
        deliveries.Load();
        {
            auto g = deliveries.LockList();
            for (const auto& o : deliveries.GetList())
                if (!static_cast<TPurchaseDelivery*>(o.get())->IsDeliveryClosed())
                    o->SetRemoved();
        }
        // The list lock is released by the inner block before the list is saved.
        deliveries.SetChanged();
        deliveries.Save();
    }
    tx.Commit();
}

void TPurchaseOrderDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrPurchaseOrder*>(OwnerManager());
    if (!m)
        return;
    const TfltPurchaseOrder& f = m->Filter;
    // A missing mark counts as not deleted, so rows that never had the flag written still appear.
    lines.Add(QStringLiteral("  ( COALESCE( IsDeleted , 'N') = 'N') "));
    AddIntegerCondition(lines, QStringLiteral("SupplierID"), f.SupplierID);
    AddIntegerCondition(lines, QStringLiteral("ClerkID"), f.ClerkID);
    // Orders with department 0 belong to no particular department and show up under each one.
    if (f.DepartmentID != 0)
        lines.Add(QStringLiteral("  ( DepartmentID = ? OR DepartmentID = 0 )"), {SqlInt(f.DepartmentID)});
    if (f.FamilyID != 0)
        lines.Add(QStringLiteral("  ( ID in ( select PurchaseOrderID from tblPurchaseOrderItem where StockID in ( "
                                 "select StockID from tblStockFamilyItem where FamilyID = ? ) ) ) "),
                  {SqlInt(f.FamilyID)});
    // The start is inclusive and the end exclusive: from day 100 to day 101 covers the whole of
    // day 100, whatever the time of creation.
    if (f.DateFrom > 1)
        lines.Add(QStringLiteral("  ( DateCreated >= ? ) "), {SqlDate(f.DateFrom)});
    if (f.DateTo > 1)
        lines.Add(QStringLiteral("  ( DateCreated < ? ) "), {SqlDate(f.DateTo)});
    // A line without a due date never passes a bound (as a date of 0 would not).
    if (f.DueDateFrom > 1)
        lines.Add(QStringLiteral("  ( ID in ( select PurchaseOrderID from tblPurchaseOrderItem where DateDue >= ? ) )"),
                  {SqlDate(f.DueDateFrom)});
    if (f.DueDateTo > 1)
        lines.Add(QStringLiteral("  ( ID in ( select PurchaseOrderID from tblPurchaseOrderItem where DateDue <= ? ) )"),
                  {SqlDate(f.DueDateTo)});
    purchasing::AddStatesCondition(lines, QStringLiteral("OrderState"), f.OrderStates);
    if (f.OrderSentMode == bfFilterYes)
        lines.Add(QStringLiteral("  ( COALESCE(OrderSent,'N') = 'Y' ) "));
    else if (f.OrderSentMode == bfFilterNo)
        lines.Add(QStringLiteral("  ( COALESCE(OrderSent,'N') <> 'Y' ) "));
    AddPartOfTextCondition(*this, lines, QStringLiteral("Ref"), f.OrderRef);
    if (f.PayedMode == bfFilterYes)
        lines.Add(QStringLiteral("  ( COALESCE(Payed,'N') = 'Y' ) "));
    else if (f.PayedMode == bfFilterNo)
        lines.Add(QStringLiteral("  ( COALESCE(Payed,'N') <> 'Y' ) "));
}

void TPurchaseOrderDB::GetOrderSQL(TSQLStrings& lines) {
    auto* m = dynamic_cast<TmgrPurchaseOrder*>(OwnerManager());
    if (!m)
        return;
    purchasing::AddDocumentOrder(*this, lines, QStringLiteral("DateCreated"), m->Filter.OrderByDateDesc, m->Filter.DBQueryLimit);
}

// FamilyID keeps its value, so a caller who reuses the filter for another search has to reset it
// separately.
void TfltPurchaseOrder::Clear() {
    SupplierID = ClerkID = DepartmentID = 0;
    DateFrom = DateTo = DueDateFrom = DueDateTo = 0;
    PLU.clear();
    OrderStates.Clear();
    OrderSentMode = bfUnfiltered;
    DBQueryLimit = 0;
    OrderByDateDesc = false;
    OrderRef.clear();
    PayedMode = bfUnfiltered;
}

void TPurchaseOrder::Load() {
    TBASEObject::Load();
    ResolveLoaded();
}

// The pending ID is cleared after the load, so a repeated call does not fetch the supplier again
// and overwrite changes made to it since.
void TPurchaseOrder::ResolveLoaded() {
    if (PendingSupplierID == 0)
        return;
    purchasing::LoadByID(Supplier, PendingSupplierID, DB->DirectorCode);
    PendingSupplierID = 0;
}

void TmgrPurchaseOrder::Load() { purchasing::LoadResolved<TPurchaseOrder>(*this); }

TmgrPurchaseOrder::TmgrPurchaseOrder() : TKindManager(PurchaseOrderRef, false) {}

// Applies the filter in memory to an order from the reference list and adds a copy if it passes,
// so that editing the copy leaves the shared order alone.
void TmgrPurchaseOrder::LoadFromReferenceObject(const TBASEObject* object) {
    auto* src = dynamic_cast<const TPurchaseOrder*>(object);
    if (!src)
        return;
    // The tests below may have to fetch the order's lines, which a const object does not allow.
    auto* o = const_cast<TPurchaseOrder*>(src);
    const TfltPurchaseOrder& f = Filter;
    if (!TObjectFilter::MatchInteger(f.SupplierID, o->Supplier.ID) || !TObjectFilter::MatchInteger(f.ClerkID, o->ClerkID) ||
        !TObjectFilter::MatchInteger(f.DepartmentID, o->DepartmentID))
        return;
    if (f.DateFrom >= 1 && o->DateCreated < f.DateFrom)
        return;
    if (f.DateTo >= 1 && o->DateCreated >= f.DateTo)
        return;
    // The due dates are tested as a span: with bounds 100 and 110, lines due on 102 and 108 pass,
    // while 102 and 112 fail because the last one is not before 110.
    if (f.DueDateFrom >= 1 && o->CalculatedItemsDateDueFirst() < f.DueDateFrom)
        return;
    if (f.DueDateTo >= 1 && o->CalculatedItemsDateDueLast() >= f.DueDateTo)
        return;
    if (!f.PLU.isEmpty() && !o->GetItems().ObjectByPLU(f.PLU))
        return;
    if (!f.OrderStates.IsEmpty() && !f.OrderStates.Contains(o->OrderState.Value))
        return;
    if (!TObjectFilter::MatchBoolean(f.OrderSentMode, o->OrderSent) || !TObjectFilter::MatchSubstring(f.OrderRef, o->Ref) ||
        !TObjectFilter::MatchBoolean(f.PayedMode, o->Payed))
        return;
    Add()->Assign(o);
}

// Reloads the list first, so pointers obtained from it earlier become invalid. The match is exact,
// including case. The order returned stays in the list's ownership and the lock ends with the
// call, so a caller sharing the list must hold the lock itself while using it.
TPurchaseOrder* TmgrPurchaseOrder::ObjectByOrderNumber(const QString& ref) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* p = static_cast<TPurchaseOrder*>(o.get()); p->Ref == ref)
            return p;
    return nullptr;
}

// Also reloads the list, and returns the first order for the supplier that is not marked as
// removed.
TPurchaseOrder* TmgrPurchaseOrder::ObjectBySupplier(qint32 supplierID) {
    Load();
    auto g = LockList();
    for (const auto& o : GetList())
        if (auto* p = static_cast<TPurchaseOrder*>(o.get()); !p->IsRemoved() && p->Supplier.ID == supplierID)
            return p;
    return nullptr;
}

// Sums the orders now in the list without loading, so Load must come first; an empty list gives 0.
double TmgrPurchaseOrder::CalculatedTotalPrice() {
    double t = 0;
    auto g = LockList();
    for (const auto& o : GetList())
        t += static_cast<TPurchaseOrder*>(o.get())->CalculatedItemsTotalPrice();
    return t;
}

// Asks the stored row and not an object in memory, whose state may already have been edited. The
// temporary order only supplies the database access.
bool IsOrderAlreadyClosed(qint32 id) {
    TPurchaseOrder probe;
    return purchasing::StoredCompleted(probe, QStringLiteral("OrderState"), id);
}

// The given ID is left out of the search, so an order does not clash with its own number. A new
// order passes 0.
bool PurchaseOrderRefExists(qint32 id, const QString& ref) {
    TPurchaseOrder probe;
    return ValueExistsElsewhere(*probe.DB, QStringLiteral("Ref"), SqlText(ref), id);
}

// Takes the newest creation date and, where several orders share it, the highest ID. A late entry
// with an older date therefore does not set the next number. Empty when there are no orders.
QString PurchaseOrderLastOrderNumber() {
    TPurchaseOrder probe;
    auto q = purchasing::RunBound(*probe.DB, QStringLiteral("select Ref from tblPurchaseOrder where ID in ( "
                                                           "select max(ID) from tblPurchaseOrder where DateCreated in ( "
                                                           "select max(DateCreated) from tblPurchaseOrder ) )"));
    return q->GetEOF() ? QString() : q->FieldByName(QStringLiteral("Ref")).AsString();
}

bool PurchaseOrderByRef(const QString& ref, TPurchaseOrder& order) {
    if (!PurchaseOrderRef)
        return false;
    // The copy is made under the list lock, so a reload by another thread
    // cannot free the order while it is copied.
    auto g = PurchaseOrderRef->LockList();
    // This look-up takes the same list lock again on this thread, so the lock has to be
    // re-entrant.
    TPurchaseOrder* found = PurchaseOrderRef->ObjectByOrderNumber(ref);
    if (!found)
        return false;
    order.Assign(found);
    // Marks the lines as not yet created, so the copy gets its own when they are first asked for.
    order.SubjectState = sbUncreated;
    return true;
}

// Recomputes the total from the stored lines instead of adjusting it, so calling it twice does no
// harm. Only what is still to come counts: 10 ordered with 4 delivered adds 6, and 5 ordered with
// 8 delivered adds 0. Lines of completed, cancelled or deleted orders are left out. The ID is
// bound twice, for the lines and for the item to update.
void RefreshQuantityOnOrder(TBASEObjectDB& db, qint32 stockID) {
    if (stockID == 0)
        return;
    purchasing::RunBound(db,
                         QStringLiteral("update tblStock set TotalQuantityOnOrder = ( "
                                        "select COALESCE(SUM(CASE WHEN i.BaseUnitQuantity > COALESCE(i.BaseUnitQuantityDelivered, 0) "
                                        "THEN i.BaseUnitQuantity - COALESCE(i.BaseUnitQuantityDelivered, 0) ELSE 0 END), 0) "
                                        "from tblPurchaseOrderItem i join tblPurchaseOrder o on o.ID = i.PurchaseOrderID "
                                        "where i.StockID = ? and o.OrderState not in ('C','A') "
                                        "and COALESCE(o.IsDeleted, 'N') = 'N' ) where ID = ?"),
                         {SqlInt(stockID), SqlInt(stockID)});
}

void InstallPurchaseOrderKind() {
    using K = TColumnKind;
    DeclareTable(TPurchaseOrder::Kind().Table());
    DeclareTable(TPurchaseOrderItem::Kind().Table());
    DeclareTable({QStringLiteral("tblPurchaseOrderNumbering"), {{QStringLiteral("LastRef"), K::Text, 30}}, {}});
    // A second call declares the tables again but keeps the existing list, so pointers to it stay
    // valid.
    if (!PurchaseOrderRef) {
        PurchaseOrderRef = new TmgrPurchaseOrder();
        // The shared list is the reference for the others and must not refer to one itself.
        PurchaseOrderRef->ReferenceManager = nullptr;
        PurchaseOrderRef->SetAsReference();
    }
}

// Frees the shared list with its orders, so no pointer into it may be used afterwards. Setting the
// pointer to null lets a later install build a new list.
void RemovePurchaseOrderKind() {
    delete PurchaseOrderRef;
    PurchaseOrderRef = nullptr;
}

} // namespace objects
