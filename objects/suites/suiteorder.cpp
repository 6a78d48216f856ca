/*
 * Computes, stores and reads the lines and payments of suite orders, with the codes, taxes and
 * card check they need. A line works from its base-unit Quantity and its Order; its Save
 * reconciles the taxes, then SetObjectStrings fills written_ before the columns are written.
 * Loading takes the rows first, then ObjectsLoaded fetches the objects held by ID. Tax lookups go
 * through the order, which keeps them while a TTaxScope is open. A payment takes its LogicalID
 * before the card check and, once adjusted on a complete order, books itself to the order's sale.
 */
#include "objects/suites/suiteorder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "framework/common/commonconvert.h"
#include "framework/common/commonmath.h"
#include "framework/common/exceptions.h"
#include "framework/db/dialect.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "objects/stock/stockcategory.h"
#include "objects/suites/suiteorderhelpers.h"
#include "objects/venue/cardconfig.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include <QDate>
#include "objects/suites/customerinvoice.h"
#include "objects/venue/fieldname.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuequery.h"
#include "platform/clock.h"
#include "platform/datetime.h"

using namespace framework::bo;
using namespace framework::db;
using namespace objects::suites::detail;

namespace objects::suites::detail {

// Runs body in a transaction of its own and tries again while the database reports locked or busy,
// up to 51 attempts in total. A body that returns false or throws is not committed. restore runs
// just before a retry, to put back what body changed in memory; after the last failure the caller
// has to do that itself. error receives the text of a database failure that is not a lock, unless
// it already holds one.
bool InWriteTransaction(TBASEObjectDB& db, const std::function<bool()>& body, const std::function<void()>& restore,
                        QString& error) {
    TQtDatabaseDirector* director = venue::QtDirectorOf(db);
    if (!director || InTransaction(*director))
        return venue::InOneTransaction(db, body);
    for (int attempt = 0;; ++attempt) {
        bool ok = false, busy = false;
        try {
            TDbTransaction t(*director);
            ok = body();
            if (ok)
                t.Commit();
        } catch (const TDbException& e) {
            busy = e.error.kind == TDbErrorClass::Locked || e.error.kind == TDbErrorClass::Busy;
            if (error.isEmpty() && !busy)
                error = QString::fromUtf8(e.what());
            ok = false;
        }
        if (ok || !busy || attempt >= 50)
            return ok;
        restore();
        // The wait climbs from 10 to 50 ms and starts over: attempts 0 to 4 wait 10, 20, 30, 40
        // and 50 ms, attempt 5 waits 10 again. The fifty possible waits add up to about 1.5
        // seconds.
        std::this_thread::sleep_for(std::chrono::milliseconds(10 + 10 * (attempt % 5)));
    }
}

} // namespace objects::suites::detail

namespace objects::suites {

TmgrSuiteOrder* SuiteOrderRef = nullptr;

namespace {
constexpr int kPlaces = 10;
// A price of a million or more is written as 0.
double cappedPrice(double price) { return price >= 1000000.0 ? 0.0 : price; }
// A letter's position is the enum value it stands for, and kTypeTexts runs in the same order, so
// the two must be changed together. Value 2 is stored as C and shown as Restock - Counts.
const char kTypeChars[] = "AECRBO";
const char* const kTypeTexts[] = {"Advance Day Order", "Event Day Order", "Restock - Counts", "Restock - Levels", "Banquet", "Other"};
const char kRequestChars[] = " FIEPOT";
const char kStateChars[] = "PIC";

std::atomic<int> gTaxReads{0};
TCardCheck& cardCheck() {
    static TCardCheck c;
    return c;
}

} // namespace

int TSuiteOrder::TaxReads() { return gTaxReads.load(); }
void SetSuiteCardCheck(TCardCheck check) { cardCheck() = std::move(check); }

// ---- codes ---------------------------------------------------------------------------

QString ReturnSuiteOrderTypeAsChar(int t) { return t >= 0 && t <= 5 ? QString(QLatin1Char(kTypeChars[t])) : QString(); }
// Blanks around the letter and its case do not matter, so " e " gives 1. Empty text, an unknown
// letter or more than one letter gives -1, which lets the two callers below apply different
// defaults.
static int typeOf(const QString& text) {
    const QString u = text.trimmed().toUpper();
    for (int i = 0; i < 6; ++i)
        if (u == QLatin1Char(kTypeChars[i]))
            return i;
    return -1;
}
TEnumSuiteOrderType ReturnCharAsSuiteOrderType(const QString& text) {
    const int t = typeOf(text);
    return t < 0 ? soAdvanceDayOrder : TEnumSuiteOrderType(t);
}
TEnumSuiteOrderType ReturnCharAsSuiteOrderTypeDefEDO(const QString& text) {
    const int t = typeOf(text);
    return t < 0 ? soEventDayOrder : TEnumSuiteOrderType(t);
}
QString ReturnSuiteOrderTypeAsString(int t) { return t >= 0 && t <= 5 ? QString::fromLatin1(kTypeTexts[t]) : QString(); }
QString ReturnSuiteOrderRequestTypeAsChar(int t) { return t >= 1 && t <= 6 ? QString(QLatin1Char(kRequestChars[t])) : QString(); }
TEnumSuiteOrderRequestType ReturnCharAsSuiteOrderRequestType(const QString& text) {
    const QString u = text.trimmed().toUpper();
    for (int i = 1; i <= 6; ++i)
        if (u == QLatin1Char(kRequestChars[i]))
            return TEnumSuiteOrderRequestType(i);
    return rtNone;
}
QString ReturnSuiteOrderStateAsChar(int s) { return s >= 0 && s <= 2 ? QString(QLatin1Char(kStateChars[s])) : QString(); }
TEnumSuiteOrderState ReturnCharAsSuiteOrderState(const QString& text) {
    const QString u = text.trimmed().toUpper();
    return u == QLatin1String("I") ? ssInvoiced : u == QLatin1String("C") ? ssComplete : ssPending;
}
bool IsRestockOrderType(int t) { return t == soRestockCounts || t == soRestockLevels; }

static QString inList(const QString& chars) {
    QStringList parts;
    for (QChar c : chars)
        parts << QLatin1Char('\'') + c + QLatin1Char('\'');
    return parts.join(QLatin1Char(','));
}
// The letters (chars, by value) of the values of all that the set has,
// quoted and joined: "'A','E'".
template <class S, class E>
static QString quotedLetters(const S& set, std::initializer_list<E> all, const char* chars) {
    QString s;
    for (E t : all)
        if (set.Has(t))
            s += QLatin1Char(chars[t]);
    return inList(s);
}
QString TSuiteOrderTypes::GetAsString() const {
    return quotedLetters(*this, {soAdvanceDayOrder, soEventDayOrder, soRestockLevels, soRestockCounts, soBanquet, soOther},
                         kTypeChars);
}
QString TSuiteOrderRequestTypes::GetAsString() const {
    return quotedLetters(*this, {rtTill, rtFax, rtInternet, rtEmail, rtPhone, rtOther}, kRequestChars);
}
QString TSuiteOrderStates::GetAsString() const { return quotedLetters(*this, {ssPending, ssInvoiced, ssComplete}, kStateChars); }

// ---- TSuiteOrderItem --------------------------------------------------------------------

namespace {
} // namespace

template <double TSuiteOrderItem::TWrittenFigures::*F>
TKindColumn<TSuiteOrderItem> TSuiteOrderItem::WorkedOutFigure(const char* name) {
    using I = TSuiteOrderItem;
    return writtenOnly<I>(name, TColumnKind::Float, [](const I& i) { return SqlPlaces(i.written_.*F, kPlaces); });
}

// The order is the list's (kept by a copy that has one, dropped by a
// clear); the stock is held by its ID (read without a clear, loaded with
// the service description once the rows are in) and the quantity assigned
// and cleared as a whole. Base-unit quantity and price, selling-unit
// quantity and price and the totals are written with ten decimals, prices
// of a million or more as 0; the selling-unit figures and totals are never
// read back. The unit is stored as its letter (an unknown one reads as the
// base unit); the flags are set only by "Y".
const TKindDecl<TSuiteOrderItem>& TSuiteOrderItem::Kind() {
    using I = TSuiteOrderItem;
    using K = TColumnKind;
    using F = TWrittenFigures;
    static const TKindDecl<I> k = [] {
        // Starts as the usual figure column for AltPrice and swaps the written value for the
        // capped one. A price of 1,000,000 is thus stored as 0, while the line in memory keeps its
        // own until it is read again.
        auto cappedBasePrice = FieldFigure<&I::Quantity, &TStockQuantity::AltPrice, kPlaces>("BaseUnitPrice");
        cappedBasePrice.value = [](const I& i) { return SqlPlaces(cappedPrice(i.Quantity.AltPrice), kPlaces); };
        return TKindDecl<I>{
            kSuiteOrderItemTable,
            {Owner<&I::Order>("SuiteOrderID"), lineStockColumn<I>(),
             FieldFigure<&I::Quantity, &TStockQuantity::Amount, kPlaces>("BaseUnitQty"), cappedBasePrice,
             Column<&I::GenericCategoryID>("GenericCategoryID"), Column<&I::GenericStockDescription>("GenericStockDescription", 100),
             Custom<I>(
                 "VirtualUnitType", K::Text, 1, [](const I& i) { return SqlText(i.VirtualUnitType.GetAsChar()); },
                 [](I& i, const TFieldValue& f) {
                     i.VirtualUnitType.SetAsChar(f.AsString());
                     if (i.VirtualUnitType.Value == suUnknown)
                         i.VirtualUnitType.Value = suBase;
                 },
                 [](I& to, const I& from) { to.VirtualUnitType.Value = from.VirtualUnitType.Value; },
                 [](I& i) { i.VirtualUnitType.Value = suBase; }),
             WorkedOutFigure<&F::sellQuantity>("SellUnitQty"), WorkedOutFigure<&F::sellPrice>("SellUnitPrice"),
             WorkedOutFigure<&F::total>("TotalPrice"), Rounded<&I::TaxInclusive, kPlaces>("TaxInclusive"),
             Rounded<&I::TaxExclusive, kPlaces>("TaxExclusive"), Rounded<&I::BaseUnitQOH, kPlaces>("BaseUnitQOH"),
             Rounded<&I::BaseUnitPAR, kPlaces>("BaseUnitPAR"), Rounded<&I::UnitCost, kPlaces>("UnitCost"),
             WorkedOutFigure<&F::lineTotal>("LineTotalBaseQty"), Reference<&I::ServiceDescription>("ServiceDescriptionID", crPlain),
             Rounded<&I::DiscountAmount, kPlaces>("DiscountAmount"),
             Column<&I::CanGeneratePrice>("CanGeneratePrice", 1, crExactlyY, K::Text), Column<&I::GenericPantryID>("GenericPantryID"),
             Column<&I::Printed>("Printed", 1, crExactlyY, K::Text)},
            {{}, {}, {}, {{QStringLiteral("SuiteOrderID")}, {QStringLiteral("StockID")}}}};
    }();
    return k;
}

TSuiteOrderItem::TSuiteOrderItem() : TKindObject(nullptr) { Clear(); }

TSuiteOrderItem::~TSuiteOrderItem() = default;

// The line's quantity in its display unit. On a restock it is the difference between Quantity and
// the stock on hand, signed by the kind of order: with an amount of 8 and 12 on hand in base
// units, an ordinary restock gives 12 - 8 = 4, an internal order or refund 8 - 12 = -4. A removed
// line counts as 0 unless flag is set; a line with no order is not treated as a restock.
double TSuiteOrderItem::CalculatedLineTotal(bool flag) const {
    if (IsRemoved() && !flag)
        return 0;
    const double a = GetVirtualUnitAmount();
    if (!Order || !Order->IsRestock())
        return a;
    TStockQuantity one;
    one.Stock->Assign(&Stock());
    one.Amount = BaseUnitQOH;
    const double qoh = one.AmountFromDisplay(VirtualUnitType);
    return Order->InternalOrder || Order->IsRefund ? a - qoh : qoh - a;
}

double TSuiteOrderItem::CalculatedTotalPrice(bool flag) const {
    if (IsRemoved() && !flag)
        return 0;
    if (Order && Order->InternalOrder)
        return 0;
    return CalculatedLineTotal(flag) * GetVirtualUnitPrice();
}

// Works in base units, as Quantity.AltPrice is the base-unit price: VirtualUnitType is switched to
// suBase for the calculation, which is why the method is not const. Ten units at 2.50 with a
// DiscountAmount of 3 give 25 - 3 = 22.
double TSuiteOrderItem::CalculatedTotalPriceIncDiscount(bool flag) {
    if (IsRemoved() && !flag)
        return 0;
    const TEnumStockUnitType was = VirtualUnitType.Value;
    VirtualUnitType.Value = suBase;
    // Puts the unit back on each way out, including the early return for internal orders and an
    // exception.
    struct Back {
        TStockUnitType& t;
        TEnumStockUnitType v;
        ~Back() { t.Value = v; }
    } back{VirtualUnitType, was};
    if (Order && Order->InternalOrder)
        return 0;
    return CalculatedLineTotal(flag) * Quantity.AltPrice - DiscountAmount;
}

// Spreads the discounted total over Quantity.Amount, so the tax methods can multiply by that
// amount again: 22 over 10 units is 2.20 each. An amount of 0 gives 0 and avoids the division.
double TSuiteOrderItem::CalculatedUnitPriceIncDiscount(bool flag) {
    if ((IsRemoved() && !flag) || (Order && Order->InternalOrder) || Quantity.Amount == 0)
        return 0;
    return CalculatedTotalPriceIncDiscount(flag) / Quantity.Amount;
}

// Takes the stock's price at the given level, or at level 1 when the level is null or has no saved
// ID. A line with CanGeneratePrice off keeps the price it has. A price that is not finite, is
// 1,000,000 or more, or lies below -1,000,000 becomes 0.
void TSuiteOrderItem::ReconcileUnitPriceByPriceLevel(const TPriceLevel* level) {
    if (!CanGeneratePrice)
        return;
    const qint32 n = level && level->ID > 0 ? level->ID : 1;
    double price = Stock().PriceByPriceLevelID(n);
    if (!std::isfinite(price) || price >= 1000000.0 || price < -1000000.0)
        price = 0;
    Quantity.SetAltPriceAsSellingUnit(price);
}

// fraction is a share of 1: 3 units at 2.50 with 0.18 come to 1.35 before downCents. The charge
// goes on the price before discount. With flag set, removed lines count and printed ones do not,
// the same choice that Selected makes; without it, removed lines are left out. Stock with a PLU
// from kSystemPLUFirst up bears no charge.
double TSuiteOrderItem::ServiceChargeAmount(bool flag, double fraction) const {
    if (Stock().PLU >= kSystemPLUFirst || Stock().ExcludedSuiteServiceCharge || (IsRemoved() && !flag) || (flag && Printed))
        return 0;
    return downCents(Quantity.AltPrice * fraction * Quantity.Amount);
}

// Once its event has left the pending state, an order is taxed from the event's own tax rows;
// before that, or with no event, from the current tax levels.
bool TSuiteOrderItem::UsesEventTax() const {
    return Order && Order->Event.ID != 0 && !Order->Event.IsStatePending();
}

// Works out one tax level for the line, n running from 1 to 4. Both results are 0 when the level
// is switched off, cannot be loaded or does not apply to the stock's category at the order's price
// level. At most one of them is non-zero, as a level is either in the price or on top of it.
void TSuiteOrderItem::CalculateTaxByStock(int n, double& inclusive, double& exclusive, bool flag) {
    inclusive = exclusive = 0;
    if (!Order || n < 1 || n > 4 || !Order->ActiveTaxLevel[size_t(n - 1)])
        return;
    venue::TTaxLevel* level = Order->TaxLevel(n);
    if (!level)
        return;
    const double x = CalculatedUnitPriceIncDiscount(flag);
    if (!level->AppliesTo(Stock().CategoryID, Order->DeterminePriceLevelIDByOrderType()))
        return;
    const double r = level->Rate;
    double inc = 0, exc = 0;
    // For a tax inside the price, 11.00 at 10% holds 11 * 10 / 110 = 1.00; style 3 takes 10% of
    // the full price instead, 1.10. A tax on top of 10.00 is 1.00.
    if (level->TaxStyle.IncludedInItemPrice)
        inc = level->TaxStyle.ID == 3 ? x * r / 100.0 : x * r / (100.0 + r);
    else
        exc = x * r / 100.0;
    // downCents runs once on the line's tax, not on the unit's: a tax of 0.125 a unit reaches it
    // as 1.25 for ten units.
    inclusive = downCents(inc * Quantity.Amount);
    exclusive = downCents(exc * Quantity.Amount);
}

// The counterpart of CalculateTaxByStock for an event's own rows. The formulas are the same, with
// isAlternative in the place of style 3, so a change to one method belongs in the other as well. A
// row that is not found or not active gives 0.
void TSuiteOrderItem::CalculateTaxByEventStock(int n, double& inclusive, double& exclusive, bool flag) {
    inclusive = exclusive = 0;
    if (!Order || n < 1 || n > 4 || !Order->ActiveTaxLevel[size_t(n - 1)])
        return;
    const double x = CalculatedUnitPriceIncDiscount(flag);
    const TSuiteOrder::TEventTaxRow row = Order->EventTaxRow(n, Order->DeterminePriceLevelIDByOrderType(), Stock().CategoryID);
    if (!row.found || !row.isActive)
        return;
    const double p = row.percentage;
    double inc = 0, exc = 0;
    if (row.isIncluded)
        inc = row.isAlternative ? x * p / 100.0 : x * p / (100.0 + p);
    else
        exc = x * p / 100.0;
    inclusive = downCents(inc * Quantity.Amount);
    exclusive = downCents(exc * Quantity.Amount);
}

// Adds up levels 1 to 4 and stores the sums in TaxInclusive and TaxExclusive, which the list's
// totals read later. A removed line keeps its stored taxes unless flag is set. The line is marked
// changed even when the sums come out the same.
void TSuiteOrderItem::ReconcileTax(bool flag) {
    if ((IsRemoved() && !flag) || !Order)
        return;
    double inc = 0, exc = 0;
    const bool event = UsesEventTax();
    for (int n = 1; n <= 4; ++n) {
        double i = 0, e = 0;
        if (event)
            CalculateTaxByEventStock(n, i, e, flag);
        else
            CalculateTaxByStock(n, i, e, flag);
        inc += i;
        exc += e;
    }
    if (inc != TaxInclusive || exc != TaxExclusive) {
        TaxInclusive = inc;
        TaxExclusive = exc;
    }
    SetChanged();
}

// Adds to out rather than setting it, so the caller clears it first. Level n has its inclusive tax
// at 2n - 2 and its exclusive tax at 2n - 1: level 3 uses places 4 and 5.
void TSuiteOrderItem::CalculatedTaxBrokenOut(std::array<double, 8>& out, bool flag) {
    if ((IsRemoved() && !flag) || !Order)
        return;
    const bool event = UsesEventTax();
    for (int n = 1; n <= 4; ++n) {
        double i = 0, e = 0;
        if (event)
            CalculateTaxByEventStock(n, i, e, flag);
        else
            CalculateTaxByStock(n, i, e, flag);
        out[size_t(2 * n - 2)] += i;
        out[size_t(2 * n - 1)] += e;
    }
}

namespace {
// The suite stock row of a suite and stock, read from the database.
std::unique_ptr<TmgrSuiteStock> suiteStockRows(const venue::TSuite& suite, const TStock& stock, const QString& directorCode) {
    auto list = std::make_unique<TmgrSuiteStock>();
    list->LoadFromReferenceFlag = false;
    list->DB->DirectorCode = directorCode;
    list->Filter.Suite = &suite;
    list->Filter.Stock = &stock;
    list->Load();
    return list;
}
} // namespace

// Takes the PAR level from the suite's stock row. With no row the level is 0; with no row or an
// inactive one the line is also marked removed, unless keepInactive is set. An order without a
// suite, or a line without stock, just gets 0 and the line stays.
void TSuiteOrderItem::InitializeSuiteStockParLevel(bool keepInactive) {
    BaseUnitPAR = 0;
    if (!Order || Order->Suite.ID == 0 || Stock().ID == 0)
        return;
    auto rows = suiteStockRows(Order->Suite, Stock(), DB->DirectorCode);
    TSuiteStock* row = rows->GetItem(0);
    if (row)
        BaseUnitPAR = row->MinimumLevel;
    if ((!row || !row->Active) && !keepInactive)
        SetRemoved();
}

void TSuiteOrderItem::InitializeSuiteStockQuantityOnHand() {
    BaseUnitQOH = 0;
    if (!Order || Order->Suite.ID == 0 || Stock().ID == 0)
        return;
    auto rows = suiteStockRows(Order->Suite, Stock(), DB->DirectorCode);
    if (TSuiteStock* row = rows->GetItem(0))
        BaseUnitQOH = row->Quantity;
}

void TSuiteOrderItem::PerformSnap(bool keepInactive) {
    InitializeSuiteStockParLevel(keepInactive);
    InitializeSuiteStockQuantityOnHand();
}

// Writes the line's PAR level back to the suite's stock, adding an active row when the suite has
// none for this stock. Nothing happens unless ParLevelChanged is set; with it set, a suite or
// stock without a saved ID is an error.
void TSuiteOrderItem::SaveSuiteStockParLevel() {
    if (!ParLevelChanged)
        return;
    if (!Order || Order->Suite.ID <= 0 || Stock().ID <= 0)
        throw framework::Exception(QStringLiteral("Could not save SuiteStock ParLevel override."));
    auto rows = suiteStockRows(Order->Suite, Stock(), DB->DirectorCode);
    TSuiteStock* row = rows->GetItem(0);
    if (!row) {
        row = rows->Add();
        row->Suite.ID = Order->Suite.ID;
        row->Stock.Stock.Assign(&Stock());
        row->Active = true;
    }
    row->MinimumLevel = BaseUnitPAR;
    row->SetChanged();
    row->Save();
    // Cleared last: if the save throws, the line still knows that its level has to be stored.
    ParLevelChanged = false;
}

QString TSuiteOrderItem::CategoryText() const {
    if (TStockCategory* c = CategoryByID(CategoryID()))
        return c->Description;
    return {};
}

QString TSuiteOrderItem::DocketName() const {
    return GenericStockDescription.isEmpty() ? Stock().ShortDescription : GenericStockDescription;
}

void TSuiteOrderItem::AssignRest(const TSuiteOrderItem& s) {
    Quantity.Assign(s.Quantity);
    ParLevelChanged = s.ParLevelChanged;
}

void TSuiteOrderItem::ClearRest() {
    Quantity.Stock->Clear();
    Quantity.Amount = 0;
    Quantity.AltPrice = 0;
    ParLevelChanged = false;
    CanGeneratePrice = true;
}

namespace {
// The line whose save reconciled its taxes just now: its statement's values
// take them as they are instead of working them out a second time.
thread_local const TSuiteOrderItem* reconciledLine = nullptr;
} // namespace

void TSuiteOrderItem::Save() {
    // The stored taxes always match the line as saved.
    ReconcileTax(false);
    // Should this save lead to the save of another line on the same thread, the outer line is
    // remembered and put back when the inner one ends, by an exception too.
    const TSuiteOrderItem* outer = reconciledLine;
    reconciledLine = this;
    struct TBack {
        const TSuiteOrderItem* outer;
        ~TBack() { reconciledLine = outer; }
    } back{outer};
    TBASEObject::Save();
}

// A statement built by way of Save finds its taxes ready; on another route they are worked out
// here, so the stored taxes fit the line either way.
void TSuiteOrderItemDB::SetObjectStrings(TSQLStrings& lines) {
    auto* i = static_cast<TSuiteOrderItem*>(OwnerObject());
    if (i != reconciledLine)
        i->ReconcileTax(false);
    // These four have to be set before TKindDB::SetObjectStrings, whose columns read them from
    // written_ and not from the line.
    TSuiteOrderItem::TWrittenFigures& w = i->written_;
    w.sellQuantity = i->GetVirtualUnitAmount();
    w.sellPrice = cappedPrice(i->GetVirtualUnitPrice());
    w.total = i->CalculatedTotalPrice(false);
    w.lineTotal = i->CalculatedLineTotal(false);
    TKindDB::SetObjectStrings(lines);
    for (double v : {i->Quantity.Amount, cappedPrice(i->Quantity.AltPrice), w.sellQuantity, w.sellPrice, w.total, i->TaxInclusive,
                     i->TaxExclusive, i->BaseUnitQOH, i->BaseUnitPAR, i->UnitCost, w.lineTotal, i->DiscountAmount})
        CheckAmount(lines, v, QStringLiteral("A suite order line's amount"));
}

void TSuiteOrderItemDB::ObjectsLoaded() {
    for (TSuiteOrderItem* i : rowsOf<TSuiteOrderItem>(OwnerManager())) {
        // Amounts were read as stored; the stock load must not reset them.
        const double amount = i->Quantity.Amount, price = i->Quantity.AltPrice;
        loadHeld(i->Stock(), i->DB->DirectorCode);
        loadHeld(i->ServiceDescription, i->DB->DirectorCode);
        i->Quantity.Amount = amount;
        i->Quantity.AltPrice = price;
    }
}

void TSuiteOrderItemDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuiteOrderItem*>(OwnerManager());
    if (!m)
        return;
    if (m->Filter.SuiteOrder)
        lines.Add(QStringLiteral("  ( SuiteOrderID = ? )"), {SqlInt(m->Filter.SuiteOrder->ID)});
    if (m->Filter.Stock)
        lines.Add(QStringLiteral("  ( StockID = ? )"), {SqlInt(m->Filter.Stock->ID)});
    // Mode 1 keeps lines of invoiced orders, mode 2 those of the others; another value adds no
    // condition.
    if (m->Filter.InvoicedMode == 1 || m->Filter.InvoicedMode == 2)
        lines.Add(QStringLiteral("  ( SuiteOrderID in ( select ID from tblSuiteOrder where ( OrderState ") +
                  (m->Filter.InvoicedMode == 2 ? QStringLiteral(" not ") : QString()) + QStringLiteral("in ( 'I' ) ) ) )"));
}

// Tests a line in memory against the filter that GetWhereFilterSQL turns into SQL, so a new filter
// field needs a test in both. The invoiced modes look at the state of Filter.SuiteOrder, so
// without that order set no line matches them.
bool TmgrSuiteOrderItem::Matches(const TSuiteOrderItem& i) const {
    if (Filter.SuiteOrder && (!i.Order || i.Order->ID != Filter.SuiteOrder->ID))
        return false;
    if (Filter.Stock && i.Stock().ID != Filter.Stock->ID)
        return false;
    if (Filter.InvoicedMode == 1 && !(Filter.SuiteOrder && Filter.SuiteOrder->IsOrderInvoiced()))
        return false;
    if (Filter.InvoicedMode == 2 && !(Filter.SuiteOrder && !Filter.SuiteOrder->IsOrderInvoiced()))
        return false;
    return true;
}

std::vector<TSuiteOrderItem*> TmgrSuiteOrderItem::All() const { return rowsOf<TSuiteOrderItem>(this); }

// This choice stands behind the price and tax totals: with flag set it takes the lines not printed
// yet, removed ones included; without it, the lines not removed, printed or not. The totals pass
// the same flag on to a line's own price calculation, which would otherwise count a removed line
// as 0.
std::vector<TSuiteOrderItem*> TmgrSuiteOrderItem::Selected(bool flag) const {
    std::vector<TSuiteOrderItem*> out;
    for (TSuiteOrderItem* i : All())
        if (flag ? !i->Printed : !i->IsRemoved())
            out.push_back(i);
    return out;
}

// Finds removed lines too, so that the importing methods can bring a line back instead of adding a
// second one for the same stock. ObjectByStockUnremoved is the one that passes over them.
TSuiteOrderItem* TmgrSuiteOrderItem::ObjectByStockID(qint32 id) const {
    for (TSuiteOrderItem* i : All())
        if (i->Stock().ID == id)
            return i;
    return nullptr;
}

TSuiteOrderItem* TmgrSuiteOrderItem::ObjectByStock(const TBASEObject* stock) const {
    return stock ? ObjectByStockID(stock->ID) : nullptr;
}

TSuiteOrderItem* TmgrSuiteOrderItem::ObjectByStockUnremoved(const TBASEObject* stock) const {
    if (!stock)
        return nullptr;
    for (TSuiteOrderItem* i : All())
        if (!i->IsRemoved() && i->Stock().ID == stock->ID)
            return i;
    return nullptr;
}

TSuiteOrderItem* TmgrSuiteOrderItem::ObjectByPLU(const QString& text) const {
    bool ok = false;
    const qint32 plu = text.trimmed().toInt(&ok);
    for (TSuiteOrderItem* i : All())
        if (i->Stock().PLU == (ok ? plu : 0))
            return i;
    return nullptr;
}

double TmgrSuiteOrderItem::CalculatedTotalPrice(bool flag) const {
    double sum = 0;
    for (TSuiteOrderItem* i : Selected(flag))
        sum += i->CalculatedTotalPrice(flag);
    return sum;
}

// Totals the lines whose stock category the discount does not exclude, before DiscountAmount comes
// off: lines of 30 and 20 with the second one's category excluded give 30. Without a discount the
// answer is 0.
double TmgrSuiteOrderItem::CalculatedDiscountableItemsPrice(TSuiteDiscount* discount, bool flag) const {
    if (!discount)
        return 0;
    discount->ActivateSubjects(true, false);
    std::set<qint32> excluded;
    if (discount->ExcludedCategories)
        for (TBASEObject* o : rowsOf<TBASEObject>(discount->ExcludedCategories.get()))
            excluded.insert(static_cast<TCategoryLink*>(o)->Category.ID);
    double sum = 0;
    for (TSuiteOrderItem* i : Selected(flag))
        if (!excluded.count(i->Stock().CategoryID))
            sum += i->CalculatedTotalPrice(flag);
    return sum;
}

double TmgrSuiteOrderItem::CalculatedTotalQuantity() const {
    double sum = 0;
    for (TSuiteOrderItem* i : Selected(false))
        sum += i->Quantity.Amount;
    return sum;
}

// Adds up the stored taxes without working them out, so ReconcileTax has to run first when
// quantities, prices or discounts have changed.
double TmgrSuiteOrderItem::CalculatedTotalTaxExclusive(bool flag) const {
    double sum = 0;
    for (TSuiteOrderItem* i : Selected(flag))
        sum += i->TaxExclusive;
    return sum;
}

double TmgrSuiteOrderItem::CalculatedTotalTaxInclusive(bool flag) const {
    double sum = 0;
    for (TSuiteOrderItem* i : Selected(flag))
        sum += i->TaxInclusive;
    return sum;
}

void TmgrSuiteOrderItem::CalculatedTaxBrokenOut(std::array<double, 8>& out, bool flag) const {
    out.fill(0);
    for (TSuiteOrderItem* i : Selected(flag))
        i->CalculatedTaxBrokenOut(out, flag);
}

// Removed lines are left out, so a removed line and a live one for the same stock do not count as
// duplicates. insert gives false in second when the ID is already in the set.
bool TmgrSuiteOrderItem::ContainsDuplicates() const {
    std::set<qint32> seen;
    for (TSuiteOrderItem* i : Selected(false))
        if (!seen.insert(i->Stock().ID).second)
            return true;
    return false;
}

bool TmgrSuiteOrderItem::RemoveEmptyItems() {
    for (TSuiteOrderItem* i : All())
        if (i->Quantity.Amount == 0)
            i->SetRemoved();
    return false;
}

// With flag set, removed lines are reconciled as well. Inside a TTaxScope on the order, the lines
// share what was read of the tax levels and event rows; without one, these are read again line by
// line.
void TmgrSuiteOrderItem::ReconcileTax(bool flag) {
    for (TSuiteOrderItem* i : All())
        if (flag || !i->IsRemoved())
            i->ReconcileTax(flag);
    SetChanged();
}

void TmgrSuiteOrderItem::SetAmountToPAR() {
    for (TSuiteOrderItem* i : Selected(false)) {
        i->Quantity.Amount = i->BaseUnitPAR;
        i->SetChanged();
    }
    SetChanged();
}

// Category first, then the stock's display text, both without regard to case. Lines with no known
// category have empty text and come first.
void TmgrSuiteOrderItem::SortByCategory() {
    Sort([](const TBASEObject* a, const TBASEObject* b) {
        auto* x = static_cast<const TSuiteOrderItem*>(a);
        auto* y = static_cast<const TSuiteOrderItem*>(b);
        const int c = x->CategoryText().compare(y->CategoryText(), Qt::CaseInsensitive);
        return c != 0 ? c : x->Stock().DisplayString().compare(y->Stock().DisplayString(), Qt::CaseInsensitive);
    });
}

// A line belongs to the pantry by its stock, through the pantry's stock family, or by its own
// GenericPantryID. The test for 0 keeps lines with no pantry of their own from matching a pantry
// that has no ID yet.
bool TmgrSuiteOrderItem::HasItemsInPantry(TSuitePantry& pantry, bool flag) const {
    const QList<qint32> members = pantry.GetStockFamily().ID ? pantry.GetStockFamily().MemberStockIDs() : QList<qint32>();
    for (TSuiteOrderItem* i : Selected(flag))
        if (members.contains(i->Stock().ID) || (i->GenericPantryID != 0 && i->GenericPantryID == pantry.ID))
            return true;
    return false;
}

// Narrows the order to the family: the lines are first marked removed, then those whose stock is a
// member come back. Members without a line are not added. With a null family the lines stay
// removed and the answer is false.
bool TmgrSuiteOrderItem::ImportStockFamilyItemsInclusive(TStockFamily* family) {
    for (TSuiteOrderItem* i : All())
        i->SetRemoved();
    if (!family)
        return false;
    for (qint32 id : family->MemberStockIDs())
        if (TSuiteOrderItem* i = ObjectByStockID(id); i && i->IsRemoved())
            i->SetUnRemoved();
    return true;
}

// Widens the order to the family: a member without a line gets one with amount 0, and a removed
// line is brought back. Unlike the Inclusive version it leaves lines outside the family as they
// are.
bool TmgrSuiteOrderItem::ImportStockFamilyItems(TStockFamily* family, bool saleableOnly) {
    if (!family)
        return false;
    for (qint32 id : family->MemberStockIDs()) {
        TSuiteOrderItem* line = ObjectByStockID(id);
        if (!line) {
            TStock stock;
            stock.ID = id;
            stock.Load();
            if (stock.ID == 0 || (saleableOnly && !stock.Saleable))
                continue;
            line = Add();
            line->Stock().Assign(&stock);
            line->Quantity.Amount = 0;
            line->SetChanged();
        } else {
            if (saleableOnly && !line->Stock().Saleable)
                continue;
            if (line->IsRemoved())
                line->SetUnRemoved();
        }
        // Comes last, since it may mark the line removed again: with false, a stock does not stay
        // on the order when the order's suite has no active row for it.
        line->PerformSnap(false);
    }
    return true;
}

namespace {
// The items of a stock quantity family: (stock ID, base amount) in row order.
std::vector<std::pair<qint32, double>> quantityFamilyItems(TBASEObjectDB& db, qint32 familyID) {
    std::vector<std::pair<qint32, double>> out;
    if (familyID <= 0)
        return out;
    TQtDatabaseDirector* d = venue::QtDirectorOf(db);
    if (!d)
        return out;
    auto q = d->Run(QStringLiteral("select StockID, Amount from tblStockQuantityFamilyItem where FamilyID = ? order by ID"),
                    {SqlInt(familyID)});
    if (!q || !q->IsSuccessful())
        return out;
    for (q->First(); !q->GetEOF(); q->Next()) {
        out.emplace_back(q->FieldByName(QStringLiteral("StockID")).AsInteger(), q->FieldByName(QStringLiteral("Amount")).AsFloat());
    }
    return out;
}
} // namespace

// Adds a line for the stock and, through AddStockLinks, lines for what is linked to it. A stock
// that has a line already is brought back if removed, keeps its amount and has no links followed,
// which also ends a circle of links.
void TmgrSuiteOrderItem::ExecuteAddItemStock(const TStock& stock, int depth, qint32 quantityFamilyID, double amount) {
    if (TSuiteOrderItem* existing = ObjectByStock(&stock)) {
        if (existing->IsRemoved())
            existing->SetUnRemoved();
        return;
    }
    TSuiteOrderItem* line = Add();
    line->Stock().Assign(&stock);
    line->Quantity.Amount = amount;
    // The stock's own amount in the family wins over the amount passed in; with several items for
    // it, the first by ID counts.
    for (const auto& [id, a] : quantityFamilyItems(*DB, quantityFamilyID))
        if (id == stock.ID) {
            line->Quantity.Amount = a;
            break;
        }
    line->SetChanged();
    // With true the line stays even if the suite has no active row for the stock, unlike in
    // ImportStockFamilyItems.
    line->PerformSnap(true);
    if (Filter.SuiteOrder) {
        const qint32 id = Filter.SuiteOrder->Customer.ServiceDescriptionID;
        TServiceDescription customers;
        if (id != 0) {
            customers.ID = id;
            customers.Load();
        }
        auto d = DefaultServiceDescription(id != 0 ? &customers : nullptr);
        line->ServiceDescription.Assign(d.get());
    }
    // Limits how far links are followed. Started at depth 0, a chain of 15 linked stocks yields 11
    // lines: the first and ten more, as the call at depth 10 counts up to 11 and stops.
    if (++depth <= 10)
        AddStockLinks(stock, depth);
}

void TmgrSuiteOrderItem::AddStockLinks(const TStock& stock, int depth) {
    TmgrSuiteStockLink links;
    links.LoadFromReferenceFlag = false;
    links.DB->DirectorCode = DB->DirectorCode;
    links.Filter.Stock = &stock;
    links.Load();
    for (TSuiteStockLink* link : rowsOf<TSuiteStockLink>(&links))
        for (const auto& [id, amount] : quantityFamilyItems(*DB, link->StockQuantityFamilyID)) {
            TStock item;
            item.ID = id;
            item.Load();
            if (item.ID != 0)
                ExecuteAddItemStock(item, depth, link->StockQuantityFamilyID, amount);
        }
}

// ---- TSuiteOrderTransaction ----------------------------------------------------------------

// The order is the list's (kept by a copy that has one, dropped by a clear
// unless the payment owns it); a payment that owns its order reads it as
// its ID and loads it once the rows are in. The payment type is stored as
// its number, the amounts with ten decimals, the flags set only by "Y".
const TKindDecl<TSuiteOrderTransaction>& TSuiteOrderTransaction::Kind() {
    using T = TSuiteOrderTransaction;
    using K = TColumnKind;
    static const TKindDecl<T> k{
        kSuiteOrderTransactionTable,
        {Custom<T>(
             "SuiteOrderID", K::Integer, 0, [](const T& t) { return SqlInt(t.Order ? t.Order->ID : 0); },
             [](T& t, const TFieldValue& f) {
                 // A payment that does not own its order gets it from the list, so the stored ID
                 // is passed over. One that owns it starts with an order holding just the ID;
                 // Order has to point to the new object, as the former one is destroyed here.
                 if (!t.OwnsOrder)
                     return;
                 t.ownOrder_ = std::make_unique<TSuiteOrder>();
                 t.ownOrder_->ID = f.AsInteger();
                 t.Order = t.ownOrder_.get();
             },
             [](T& to, const T& from) {
                 if (!to.Order)
                     to.Order = from.Order;
             },
             [](T& t) { t.Order = t.ownOrder_ ? t.Order : nullptr; }),
         Column<&T::InvoicePayment>("InvoicePayment", 1, crExactlyY, K::Text),
         Custom<T>(
             "PaymentTypeID", K::Integer, 0, [](const T& t) { return SqlInt(t.GetPaymentTypeAsInteger()); },
             [](T& t, const TFieldValue& f) { t.SetPaymentTypeAsInteger(f.AsInteger()); },
             [](T& to, const T& from) { to.PaymentType = from.PaymentType; }, [](T& t) { t.PaymentType = ptCash; }),
         Column<&T::PaymentCCType>("PaymentCCType"), Column<&T::PaymentCCName>("PaymentCCName", 100),
         Column<&T::PaymentCCNumber>("PaymentCCNumber"), Column<&T::PaymentCCExpiry>("PaymentCCExpiry", 0, crPlain, K::DateTime),
         Rounded<&T::Amount, kPlaces>("Amount"), Column<&T::DateCreated>("DateCreated", 0, crPlain, K::DateTime),
         Column<&T::Adjusted>("Adjusted", 1, crExactlyY, K::Text), Rounded<&T::TipAmount, kPlaces>("TipAmount"),
         Column<&T::Comments>("Comments", 1000), Column<&T::Authorisation>("Authorisation"),
         Column<&T::ExpiryStr>("ExpiryStr", 16), Column<&T::LogicalID>("LogicalID"),
         Column<&T::PriorAuthed>("PriorAuthed", 1, crExactlyY, K::Text), Column<&T::TagID>("TagID"),
         Column<&T::AddedToSale>("AddedToSale", 1, crExactlyY, K::Text)},
        {{}, {}, {}, {{QStringLiteral("SuiteOrderID")}}}};
    return k;
}

TSuiteOrderTransaction::TSuiteOrderTransaction() : TKindObject(nullptr) {}

TSuiteOrderTransaction::~TSuiteOrderTransaction() = default;

void TSuiteOrderTransaction::ImportPaymentDetailsFromCustomer() {
    if (!Order)
        return;
    TCustomer& c = Order->Customer;
    PaymentType = c.PaymentType;
    // DefaultCreditCard is one of the customer's subjects, so they are loaded before the card is
    // copied onto the payment.
    c.ActivateSubjects(true, false);
    CopyPaymentCard(*this, c.DefaultCreditCard);
}

qint32 TSuiteOrderTransaction::GenerateLogicalID() {
    // The number goes out as a card reference before the payment is saved, so
    // it is taken under the table's lock and stored at once, in a short
    // transaction of its own: a stored payment's row takes it; a payment not
    // stored yet gets a row of its own, belonging to no order until the
    // payment's save fills it, so no other taker (thread or process) can
    // take the same number meanwhile.
    const qint32 before = LogicalID, id = ID;
    const TPersistentState state = DB->State;
    const auto restore = [&] {
        LogicalID = before;
        ID = id;
        DB->State = state;
    };
    QString error;
    const auto body = [&] {
        try {
            TQtDatabaseDirector* d = venue::QtDirectorOf(*DB);
            if (!d)
                return false;
            const QString lock = d->Dialect().LockTable(kSuiteOrderTransactionTable);
            if (!lock.isEmpty())
                run(*DB, lock);
            auto q = run(*DB, QStringLiteral("select max(LogicalID) as MaxValue from ") + kSuiteOrderTransactionTable);
            q->First();
            const qint32 next = (q->GetEOF() ? 0 : q->FieldByName(QStringLiteral("MaxValue")).AsInteger()) + 1;
            // Lets go of the result before the same database connection runs the update or insert.
            q.reset();
            if (id != 0) {
                run(*DB, QStringLiteral("update ") + kSuiteOrderTransactionTable + QStringLiteral(" set LogicalID = ? where ID = ?"),
                    {SqlInt(next), SqlInt(id)});
            } else {
                run(*DB,
                    QStringLiteral("insert into ") + kSuiteOrderTransactionTable +
                        QStringLiteral(" (SuiteOrderID, LogicalID, Amount, TipAmount, Adjusted, AddedToSale) values (0, ?, 0, 0, 'N', 'N')"),
                    {SqlInt(next)});
                // Finds the ID of the row just added by the number it was given. SuiteOrderID = 0
                // leaves out payments that belong to an order, and the highest ID comes first.
                auto row = run(*DB,
                               QStringLiteral("select ID from ") + kSuiteOrderTransactionTable +
                                   QStringLiteral(" where LogicalID = ? and SuiteOrderID = 0 order by ID desc"),
                               {SqlInt(next)});
                row->First();
                if (row->GetEOF())
                    return false;
                ID = row->FieldByName(QStringLiteral("ID")).AsInteger();
                // The payment's next save writes its row rather than adding one.
                DB->State = psChanged;
            }
            LogicalID = next;
            return ID != 0 || id != 0;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            return false;
        }
    };
    if (InWriteTransaction(*DB, body, restore, error))
        return LogicalID;
    // InWriteTransaction calls restore between attempts but not after the last, so it is done
    // here. The answer 0 means that no number was taken.
    restore();
    return 0;
}

void TSuiteOrderTransaction::Save() {
    // An adjusted payment on a complete order is booked to the order's sale once; AddedToSale
    // keeps later saves from booking it again. Without a loaded sale the payment is just saved.
    if (Order && Order->OrderState == ssComplete && Adjusted && !AddedToSale && Order->Sale.ID != 0 && Order->Sale.DB->IsLoaded()) {
        TSale& sale = Order->Sale;
        sale.ensureSubjects();
        if (TagID != 0) {
            // The tag is charged by a relative update, so a concurrent charge is kept.
            run(*DB, QStringLiteral("update tblTag set Balance = COALESCE(Balance, 0) - ? where ID = ?"),
                {SqlFloat(Amount + TipAmount), SqlInt(TagID)});
            // The sale is booked to the tag paid with.
            TTagHolder tag;
            tag.ID = TagID;
            tag.Load();
            if (tag.Found)
                sale.GetAccount().Assign(&tag);
        }
        auto add = [&](qint32 media, double amount) { sale.Transactions->AddPayment(media, amount); };
        // Indexed by the payment type's number, so the order of the entries must follow
        // TPaymentType.
        static const qint32 media[] = {1, 3, 9992, 65526, 9997, 9997, 9991, 9997};
        // The entries cancel out. For 50 plus a tip of 10 they are +60 for the payment type, -10
        // and +10 for the tip, and -60 at the end, which sum to 0.
        add(media[PaymentType], Amount + TipAmount);
        if (TipAmount != 0) {
            add(65523, -TipAmount);
            add(65503, TipAmount);
        }
        add(9997, -(Amount + TipAmount));
        sale.Transactions->SetChanged();
        sale.SetChanged();
        sale.Save();
        // Throwing here leaves AddedToSale unset, so the payment still counts as not booked.
        if (sale.DB->IsSaveErr())
            throw framework::Exception(QStringLiteral("The payment could not be added to the sale."));
        AddedToSale = true;
        SetChanged();
    }
    if (DateCreated == 0)
        DateCreated = nowValue();
    TBASEObject::Save();
}

void TSuiteOrderTransaction::AssignRest(const TSuiteOrderTransaction& s) {
    Dynamic = s.Dynamic;
    // An owned order is copied as an object of its own, so two payments do not share one that
    // either of them would destroy.
    if (OwnsOrder && s.ownOrder_) {
        ownOrder_ = std::make_unique<TSuiteOrder>();
        ownOrder_->Assign(s.ownOrder_.get());
        Order = ownOrder_.get();
    }
}

void TSuiteOrderTransactionDB::SetObjectStrings(TSQLStrings& lines) {
    TKindDB::SetObjectStrings(lines);
    auto* t = static_cast<TSuiteOrderTransaction*>(OwnerObject());
    CheckAmount(lines, t->Amount, QStringLiteral("A suite order payment's amount"));
    CheckAmount(lines, t->TipAmount, QStringLiteral("A suite order payment's tip"));
}

void TSuiteOrderTransactionDB::ObjectsLoaded() {
    for (TSuiteOrderTransaction* t : rowsOf<TSuiteOrderTransaction>(OwnerManager()))
        if (t->ownOrder_) {
            t->ownOrder_->LoadFromReferenceFlag = false;
            t->ownOrder_->DB->DirectorCode = t->DB->DirectorCode;
            t->ownOrder_->Load();
        }
}

void TSuiteOrderTransactionDB::GetWhereFilterSQL(TSQLStrings& lines) {
    lines.Clear();
    auto* m = dynamic_cast<TmgrSuiteOrderTransaction*>(OwnerManager());
    if (!m)
        return;
    const auto& f = m->Filter;
    if (f.SuiteOrder)
        lines.Add(QStringLiteral("  ( SuiteOrderID = ? )"), {SqlInt(f.SuiteOrder->ID)});
    if (f.Customer)
        lines.Add(QStringLiteral("  ( SuiteOrderID in ( select ID from tblSuiteOrder where CustomerID = ? ) )"), {SqlInt(f.Customer->ID)});
    // For these modes 1 keeps the named type and 2 keeps the rest, so CreditCardMode 2 gives
    // PaymentTypeID <> 2. The numbers beside the modes are payment types as stored in the table.
    const std::pair<quint8, int> modes[] = {{f.CashMode, 1}, {f.CreditCardMode, 2}, {f.EscrowMode, 4}};
    for (const auto& [mode, type] : modes)
        if (mode == 1 || mode == 2)
            lines.Add(mode == 1 ? QStringLiteral(" ( PaymentTypeID = ? ) ") : QStringLiteral(" ( PaymentTypeID <> ? ) "), {SqlInt(type)});
    if (f.InvoicedMode == 1 || f.InvoicedMode == 2)
        lines.Add(QStringLiteral("  ( SuiteOrderID in ( select ID from tblSuiteOrder where ( OrderState ") +
                  (f.InvoicedMode == 2 ? QStringLiteral(" not ") : QString()) + QStringLiteral("in ( 'I' ) ) ) )"));
}

bool TmgrSuiteOrderTransaction::Matches(const TSuiteOrderTransaction& t) const {
    if (Filter.SuiteOrder && (!t.Order || t.Order->ID != Filter.SuiteOrder->ID))
        return false;
    if (Filter.Customer && (!t.Order || t.Order->Customer.ID != Filter.Customer->ID))
        return false;
    // Mode 0 lets any type through. Otherwise both sides must agree: mode 1 needs the type to
    // match, mode 2 needs it to differ. The three modes have to hold together.
    auto mode = [&](quint8 m, TPaymentType type) { return m == 0 || (m == 1) == (t.PaymentType == type); };
    if (!mode(Filter.CashMode, ptCash) || !mode(Filter.CreditCardMode, ptCreditCard) || !mode(Filter.EscrowMode, ptEscrow))
        return false;
    if (Filter.InvoicedMode == 1 && !(Filter.SuiteOrder && Filter.SuiteOrder->IsOrderInvoiced()))
        return false;
    if (Filter.InvoicedMode == 2 && !(Filter.SuiteOrder && !Filter.SuiteOrder->IsOrderInvoiced()))
        return false;
    return true;
}

std::vector<TSuiteOrderTransaction*> TmgrSuiteOrderTransaction::All() const { return rowsOf<TSuiteOrderTransaction>(this); }

TSuiteOrderTransaction* TmgrSuiteOrderTransaction::ObjectByDynamicPayment() const {
    for (TSuiteOrderTransaction* t : All())
        if (t->Dynamic && t->Adjusted && t->PaymentType != ptCredit)
            return t;
    return nullptr;
}

TSuiteOrderTransaction* TmgrSuiteOrderTransaction::ObjectByInvoicePaymentDynamic() const {
    for (TSuiteOrderTransaction* t : All())
        if (t->InvoicePayment && t->Dynamic)
            return t;
    return nullptr;
}

namespace {
double sumOf(const TmgrSuiteOrderTransaction& m, const std::function<bool(const TSuiteOrderTransaction&)>& take) {
    double sum = 0;
    for (TSuiteOrderTransaction* t : m.All())
        if (!t->IsRemoved() && take(*t))
            sum += t->Amount;
    return sum;
}
} // namespace

double TmgrSuiteOrderTransaction::CalculatedTotalAmount() const { return sumOf(*this, [](auto&) { return true; }); }
// Together with the next three this splits CalculatedTotalAmount without overlap: static adjusted,
// static not adjusted, dynamic other than credit, and dynamic credit.
double TmgrSuiteOrderTransaction::CalculatedNonDynamicTotalAmount() const {
    return sumOf(*this, [](const TSuiteOrderTransaction& t) { return !t.Dynamic && t.Adjusted; });
}
double TmgrSuiteOrderTransaction::CalculatedNonAdjustedTotalAmount() const {
    return sumOf(*this, [](const TSuiteOrderTransaction& t) { return !t.Dynamic && !t.Adjusted; });
}
double TmgrSuiteOrderTransaction::CalculatedDynamicTotalAmount() const {
    return sumOf(*this, [](const TSuiteOrderTransaction& t) { return t.Dynamic && t.PaymentType != ptCredit; });
}
double TmgrSuiteOrderTransaction::CalculatedDynamicTotalCreditAmount() const {
    return sumOf(*this, [](const TSuiteOrderTransaction& t) { return t.Dynamic && t.PaymentType == ptCredit; });
}
// Cuts across the four sums above: an invoice payment is also in one of them, so the two must not
// be added.
double TmgrSuiteOrderTransaction::CalculatedInvoicePaymentTotalAmount() const {
    return sumOf(*this, [](const TSuiteOrderTransaction& t) { return t.InvoicePayment; });
}
int TmgrSuiteOrderTransaction::CountDynamicTransactions() const {
    int n = 0;
    for (TSuiteOrderTransaction* t : All())
        n += t->Dynamic && !t->IsRemoved();
    return n;
}
// Takes the payments whose Adjusted differs from the argument: false adds up the tips of adjusted
// payments, true those of the others.
double TmgrSuiteOrderTransaction::CalculatedTipAmount(bool notAdjusted) const {
    double sum = 0;
    for (TSuiteOrderTransaction* t : All())
        if (!t->IsRemoved() && t->Adjusted != notAdjusted)
            sum += t->TipAmount;
    return sum;
}
double TmgrSuiteOrderTransaction::CalculatedTipNonDynamic() const {
    double sum = 0;
    for (TSuiteOrderTransaction* t : All())
        if (!t->Dynamic)
            sum += t->TipAmount;
    return sum;
}

// Settles the dynamic payments, or with adjustedOnly just those already adjusted. A settled
// payment is no longer dynamic, so a second call passes over it and leaves the balance alone. The
// customer's balance is written at once while the payment is merely marked changed, so the list
// has to be saved afterwards.
void TmgrSuiteOrderTransaction::SetDynamicTransactionsStatic(bool adjustedOnly, const QString& receipt) {
    for (TSuiteOrderTransaction* t : All()) {
        if (!t->Dynamic || (adjustedOnly && !t->Adjusted))
            continue;
        if (TSuiteOrder* o = t->Order) {
            // Settling a payment takes it off what the customer owes.
            if (o->Customer.ID != 0)
                run(*t->DB, QStringLiteral("update tblCustomer set Balance = COALESCE(Balance, 0) - ? where ID = ?"),
                    {SqlFloat(t->Amount), SqlInt(o->Customer.ID)});
            // The copy in memory follows the stored balance: 120 less a payment of 50 is 70 in
            // both places, if they agreed before.
            o->Customer.Balance -= t->Amount;
            o->AddResultReceipt(receipt);
        }
        t->Dynamic = false;
        t->Adjusted = true;
        t->SetChanged();
    }
    SetChanged();
}

// Puts the same payment details on the dynamic payments other than credits. With a type other than
// credit card the four PaymentCC fields are emptied, so no card of an earlier choice stays in
// them. A tagID of 0 leaves the tag as it was.
void TmgrSuiteOrderTransaction::UpdateDynamicTransactions(TPaymentType type, const QString& cardType, const QString& cardName,
                                                          const QString& cardNumber, double cardExpiry, const QString& comments,
                                                          const QString& expiryText, const QString& authorisation, qint32 tagID) {
    for (TSuiteOrderTransaction* t : All()) {
        if (!t->Dynamic || t->PaymentType == ptCredit)
            continue;
        t->PaymentType = type;
        const bool card = type == ptCreditCard;
        t->PaymentCCType = card ? cardType : QString();
        t->PaymentCCName = card ? cardName : QString();
        t->PaymentCCNumber = card ? cardNumber : QString();
        t->PaymentCCExpiry = card ? cardExpiry : 0;
        if (tagID != 0)
            t->TagID = tagID;
        t->ExpiryStr = expiryText;
        t->Authorisation = authorisation;
        t->Comments = comments;
        t->SetChanged();
    }
    SetChanged();
}

} // namespace objects::suites

namespace objects::suites {

// ---- tax read once per operation ----------------------------------------------------------

TSuiteOrder::TTaxScope::TTaxScope(TSuiteOrder& order) : order_(order) { ++order_.taxDepth_; }

// Scopes can nest: the kept taxes go when the outermost one ends, and pointers got from TaxLevel
// go with them. The scope holds a reference, so the order has to outlive it.
TSuiteOrder::TTaxScope::~TTaxScope() {
    if (--order_.taxDepth_ == 0) {
        order_.taxLevels_.clear();
        order_.eventTax_.clear();
    }
}

// The order owns the level that is returned. A level that cannot be loaded gives null, and inside
// a scope that null is kept too, so the read is not repeated for the next line.
venue::TTaxLevel* TSuiteOrder::TaxLevel(int n) {
    auto it = taxLevels_.find(n);
    if (it == taxLevels_.end() || taxDepth_ == 0) {
        auto level = std::make_unique<venue::TTaxLevel>();
        level->ID = n;
        level->Load();
        level->ActivateSubjects(true, false);
        ++gTaxReads;
        if (level->ID == 0 || !level->DB->IsLoaded())
            level.reset();
        if (taxDepth_ == 0) {
            // Outside an operation nothing is kept: the one answer is held
            // until the next call.
            taxLevels_[n] = std::move(level);
            venue::TTaxLevel* out = taxLevels_[n].get();
            return out;
        }
        it = taxLevels_.insert_or_assign(n, std::move(level)).first;
    }
    return it->second.get();
}

// Inside a scope the answer is kept under level, price level and category, whether a row was found
// or not. The event is not part of the key, so the order's event must stay the same while a scope
// is open.
TSuiteOrder::TEventTaxRow TSuiteOrder::EventTaxRow(int n, qint32 priceLevelID, qint32 categoryID) {
    const auto key = std::make_tuple(n, priceLevelID, categoryID);
    if (taxDepth_ > 0)
        if (auto it = eventTax_.find(key); it != eventTax_.end())
            return it->second;
    TEventTaxRow row;
    if (TdsdZavarUviager* d = ApplicationDatasource()) {
        ++gTaxReads;
        row.found = d->Query_tblEventTaxPriceLevel_EventTaxLevelPriceLevelCategory(Event.ID, n, priceLevelID, categoryID, row.isIncluded,
                                                                                   row.isGross, row.isActive, row.percentage,
                                                                                   row.isAlternative);
    }
    if (taxDepth_ > 0)
        eventTax_[key] = row;
    return row;
}

// ---- card payments --------------------------------------------------------------------------

bool PostCreditCardPayment(TSuiteOrder& order, double first, double second, TSuiteOrderTransaction& transaction, QString& result1,
                           QString& result2, QString& result3, const QString& number) {
    TCardCheckRequest r;
    r.number = number;
    venue::TCreditCardConfig config;
    config.LoadAsDefault();
    r.terminalID = QString::number(config.TerminalID);
    // Has to come before the reference is built from LogicalID. The number is taken before the
    // card is checked, so a refused payment uses one up too.
    transaction.GenerateLogicalID();
    // Five digits of the order ID and one of the payment's number: order 1234567 with LogicalID 89
    // gives 345679.
    r.reference = (qint64(order.ID) % 100000) * 10 + (transaction.LogicalID % 10);
    r.clerkLogicalID = order.Clerk.LogicalID;
    // Rounds to the nearest cent; plain truncation would turn 19.99, whose product comes out
    // slightly below 1999, into 1998.
    const auto cents = [](double v) { return qint64(std::llround(v * 100.0)); };
    // With an authorisation the two amounts are sent apart; without one both fields carry the sum.
    // For 20.00 and 3.00 that is 2000 and 300, or 2300 twice.
    if (!transaction.Authorisation.isEmpty()) {
        r.firstCents = cents(first);
        r.secondCents = cents(second);
    } else {
        r.firstCents = r.secondCents = cents(first + second);
    }
    r.cardNumber = transaction.PaymentCCNumber;
    r.expiryMMYY = platform::fromDateTimeValue(transaction.PaymentCCExpiry).date().toString(QStringLiteral("MMyy"));
    r.authorisation = transaction.Authorisation;
    // With no card check set the payment is not approved, and the three results stay as the caller
    // passed them.
    if (!cardCheck())
        return false;
    const TCardCheckResult res = cardCheck()(r);
    result1 = res.result1;
    result2 = res.result2;
    result3 = res.result3;
    return res.approved;
}

} // namespace objects::suites
