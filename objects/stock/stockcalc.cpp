/*
 * Works out the cost, stock and tax figures of a stock item from its own fields and from database
 * queries. A read of a cost figure goes through figures(), which decides by Mode whether
 * Recalculate runs first; Recalculate builds a complete set, walking the recipe tree where there
 * is one, and stores it with its time. The location and suite calculators instead fill hash tables
 * keyed by ID, and the TStock methods turn a location or suite object into such a look-up. Free
 * functions that need a connection borrow the DB of a temporary TStock.
 */
#include "objects/stock/stockcalc.h"

#include <cmath>

#include "framework/common/exceptions.h"
#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/purchaseorder.h"
#include "objects/stock/stock.h"
#include "objects/venue/location.h"
#include "objects/venue/locationstock.h"
#include "objects/venue/suite.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/venuequery.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
// Null when there is no application data source. Callers treat that like a missing table and leave
// their figures at 0.
TQtDatabaseDirector* global() {
    TdsdZavarUviager* ds = ApplicationDatasource();
    return ds ? ds->Global() : nullptr;
}

QVariant scalar(const QString& sql, const TSqlValues& values) {
    TStock probe;
    TSQLStrings lines;
    lines.Add(sql, values);
    auto q = probe.DB->ExecuteSQL(lines);
    if (!q || !q->IsSuccessful() || q->GetEOF())
        return {};
    return q->FieldByName(QStringLiteral("cnt")).Value();
}

// -1 when the tree reaches the depth limit below this level.
double recipeCost(qint32 recipeID, int level) {
    if (level >= kRecipeTreeDepthLimit)
        return -1;
    TStock probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select r.StockID, r.Amount, s.StockType, s.BaseUnitCurrentCost, "
                             "s.DS_SupplyUnitCost, s.DS_SupplyUnitBaseQty"));
    lines.Add(QStringLiteral("from tblStockRecipe r join tblStock s on s.ID = r.StockID"));
    lines.Add(QStringLiteral("where r.ParentStockID = ?"), {SqlInt(recipeID)});
    auto q = probe.DB->ExecuteSQL(lines);
    // A failed query counts as a cost of 0; -1 stays reserved for the depth limit.
    if (!q || !q->IsSuccessful())
        return 0;
    struct Row { qint32 id; double quantity; TStockType type; double supplyCost, supplyBase; };
    // The rows are copied out first because a nested recipe runs a query of its own, and because
    // the depth check below must know whether there are any.
    std::vector<Row> rows;
    for (; !q->GetEOF(); q->Next())
        rows.push_back({q->FieldByName(QStringLiteral("StockID")).AsInteger(),
                        q->FieldByName(QStringLiteral("Amount")).AsFloat(),
                        ReturnCharAsStockType(q->FieldByName(QStringLiteral("StockType")).AsString()),
                        q->FieldByName(QStringLiteral("DS_SupplyUnitCost")).AsFloat(),
                        q->FieldByName(QStringLiteral("DS_SupplyUnitBaseQty")).AsFloat()});
    // The ingredients sit one level below the recipe.
    if (!rows.empty() && level + 1 >= kRecipeTreeDepthLimit)
        return -1;
    double sum = 0;
    for (const Row& r : rows) {
        double unit = 0;
        if (r.type == stRecipe) {
            unit = recipeCost(r.id, level + 1);
            // One branch that is too deep voids the whole tree: -1 goes up unchanged, so no
            // partial sum is taken for a cost.
            if (unit < 0)
                return -1;
        } else if (r.type == stSupplied || r.type == stOther) {
            // Example: a supply unit that costs 24 and holds 12 base units gives 2 per base unit,
            // so an Amount of 3 adds 6. Ingredients of the remaining types keep a unit cost of 0.
            unit = Divide(r.supplyCost, r.supplyBase);
        }
        sum += unit * r.quantity;
    }
    return sum;
}
} // namespace

// Starts the walk at level 1 and turns the depth signal into 0, so callers never see the -1.
double RecipeBaseUnitCost(qint32 recipeID) {
    const double c = recipeCost(recipeID, 1);
    return c < 0 ? 0 : c;
}

void TStockCalc::Recalculate() {
    ++Recalculations;
    // The figures are built in a local copy and stored in one step at the end, so f_ keeps the
    // previous complete set until then.
    Figures f;
    const double T = stock_.GetTransferUnitBaseQty(), S = stock_.GetStockUnitBaseQty();
    f.supplierBase = Divide(stock_.DS_SupplyUnitCost, stock_.DS_SupplyUnitBaseQty);
    f.supplierTransfer = T * f.supplierBase;
    f.supplierStock = S * f.supplierBase;
    f.recipeBase = stock_.IsRecipe() && stock_.ID != 0 ? RecipeBaseUnitCost(stock_.ID) : 0;
    f.supplier = stock_.DS_SupplyUnitCost;
    // Types without a case keep 0 in the general cost fields, while the supplier figures above are
    // filled for them too. Example for a supplied item with a supply cost of 24 for 12 base units
    // and a transfer unit of 6: base 2, transfer 12, cost 24.
    switch (stock_.StockType) {
        case stSupplied:
            f.base = f.supplierBase; f.transfer = f.supplierTransfer; f.stockUnit = f.supplierStock; f.cost = f.supplier;
            break;
        case stOther:
            f.base = f.transfer = f.stockUnit = f.supplierBase; f.cost = f.supplier;
            break;
        case stRecipe:
        case stCoupon:
            f.base = f.transfer = f.stockUnit = f.cost = f.recipeBase;
            break;
        default:
            break;
    }
    // Must follow the switch on the stock type, since it picks one of the costs set there.
    switch (stock_.SellingUnitType.Value) {
        case suBase: f.selling = f.base; break;
        case suTransfer: f.selling = f.transfer; break;
        case suStock: f.selling = f.stockUnit; break;
        default: f.selling = 0; break;
    }
    f.parcel = stock_.DS_OrderUnitQty;
    // An item with ID 0 has no stored rows, so its quantity stays 0 without a query.
    if (stock_.ID != 0)
        if (TQtDatabaseDirector* d = global(); d && d->TableExists(QStringLiteral("tblLocationStock")))
            f.onHand = scalar(QStringLiteral("select SUM( Quantity ) as cnt from tblLocationStock where StockID = ?"),
                              {SqlInt(stock_.ID)}).toDouble();
    f.onHandSupply = Divide(f.onHand, stock_.DS_SupplyUnitBaseQty);
    f.averageValue = stock_.BaseUnitAverageCost * f.onHand;
    f.currentValue = f.cost * f.onHand;
    f_ = f;
    // Restarts the age that cmCached compares with CacheMilliseconds. A manual call to Recalculate
    // therefore also renews the cache.
    since_.start();
}

double TStockCalc::GetQuantityOnOrder() {
    if (stock_.ID == 0)
        return 0;
    TQtDatabaseDirector* d = global();
    if (!d || !d->TableExists(QStringLiteral("tblPurchaseOrder")) || !d->TableExists(QStringLiteral("tblPurchaseOrderItem")))
        return 0;
    // The condition on poi.StockID drops orders without a matching line, so the outer join acts as
    // an inner one. A line with 24 ordered and 10 delivered adds 14; one delivered beyond its
    // order adds a negative amount.
    return scalar(QStringLiteral("select SUM(COALESCE(poi.BaseUnitQuantity, 0) - COALESCE(poi.BaseUnitQuantityDelivered, 0)) AS cnt "
                                 "from tblPurchaseOrder po "
                                 "LEFT OUTER JOIN tblPurchaseOrderItem poi ON po.ID = poi.PurchaseOrderID "
                                 "where poi.StockID = ? AND po.OrderState = 'N' AND COALESCE(po.IsDeleted, 'N') <> 'Y'"),
                  {SqlInt(stock_.ID)})
        .toDouble();
}

double TStockCalc::GetQuantityOnOrderAsSupplyUnit() { return Divide(GetQuantityOnOrder(), stock_.DS_SupplyUnitBaseQty); }

// ---- per location and per suite -------------------------------------------------

double TStockLocationCalc::GetQuantityOnHand(qint32 locationID) {
    RecalculateIfRequired();
    return QOH(locationID);
}

double TStockLocationCalc::GetQuantityOnOrder(qint32 locationID) {
    RecalculateIfRequired();
    return QOO(locationID);
}

// The tables are emptied before the ID test, so an item without an ID shows 0 and locations whose
// rows have gone do not linger. If a location had two rows, the later one would replace the
// earlier, not add to it.
void TStockLocationCalc::Recalculations() {
    onHand_.clear();
    onOrder_.clear();
    if (stock_.ID == 0)
        return;
    venue::TmgrLocationStock rows;
    rows.Filter.StockID = stock_.ID;
    rows.Load();
    auto g = rows.LockList();
    for (const auto& o : rows.GetList()) {
        auto* r = static_cast<venue::TLocationStock*>(o.get());
        onHand_[r->Location.ID] = r->Quantity;
        onOrder_[r->Location.ID] = r->QuantityOnOrder;
    }
}

double TStockSuiteCalc::GetQuantityOnHand(qint32 suiteID) {
    RecalculateIfRequired();
    // value() gives the default for a suite without a row and, unlike operator[], inserts nothing.
    return onHand_.value(suiteID, 0);
}

double TStockSuiteCalc::GetParLevel(qint32 suiteID) {
    RecalculateIfRequired();
    return par_.value(suiteID, 0);
}

bool TStockSuiteCalc::GetActive(qint32 suiteID) {
    RecalculateIfRequired();
    return active_.value(suiteID, false);
}

void TStockSuiteCalc::Recalculations() {
    // Cleared before the early returns, so a missing table yields zeros and inactive suites, not
    // the figures of an earlier read.
    onHand_.clear();
    par_.clear();
    active_.clear();
    if (stock_.ID == 0)
        return;
    TQtDatabaseDirector* d = global();
    if (!d || !d->TableExists(QStringLiteral("tblSuiteStock")))
        return;
    TStock probe;
    TSQLStrings lines;
    lines.Add(QStringLiteral("select SuiteID, Quantity, MinimumLevel, Active from tblSuiteStock"));
    lines.Add(QStringLiteral("where StockID = ?"), {SqlInt(stock_.ID)});
    auto q = probe.DB->ExecuteSQL(lines);
    // The condition tests the result pointer and its success on the way in, so a failed query
    // leaves the tables empty.
    for (; q && q->IsSuccessful() && !q->GetEOF(); q->Next()) {
        const qint32 suite = q->FieldByName(QStringLiteral("SuiteID")).AsInteger();
        onHand_[suite] = q->FieldByName(QStringLiteral("Quantity")).AsFloat();
        par_[suite] = q->FieldByName(QStringLiteral("MinimumLevel")).AsFloat();
        active_[suite] = q->FieldByName(QStringLiteral("Active")).AsBoolean();
    }
}

// ---- the item's figures by location, suite and tax --------------------------------

namespace {
const QString kOnHandAtLocationNil = QStringLiteral("CalculatedQuantityOnHandAtLocation - Unexpected nil parameter");

// Reads a single row straight from the table, bypassing LocationCalc and its load of all the
// item's rows. A location without a row gives 0; a null location throws.
double quickAtLocation(TBASEObjectDB& db, qint32 stockID, const venue::TLocation* location) {
    if (!location)
        throw framework::Exception(kOnHandAtLocationNil);
    return venue::QueryScalar(db, QStringLiteral("select Quantity from tblLocationStock where LocationID = ? and StockID = ?"),
                              {SqlInt(location->ID), SqlInt(stockID)})
        .toDouble();
}
} // namespace

double TStock::CalculatedQuantityOnHandAtLocation(const venue::TLocation* location) {
    if (!location)
        throw framework::Exception(kOnHandAtLocationNil);
    return LocationCalc->GetQuantityOnHand(location->ID);
}

double TStock::CalculatedQuantityOnOrderAtLocation(const venue::TLocation* location) {
    if (!location)
        throw framework::Exception(QStringLiteral("CalculatedQuantityOnOrderAtLocation - Unexpected nil parameter"));
    return LocationCalc->GetQuantityOnOrder(location->ID);
}

double TStock::CalculatedQuantityOnHandAtSuite(const venue::TSuite* suite) {
    if (!suite)
        throw framework::Exception(QStringLiteral("CalculatedQuantityOnHandAtSuite - Unexpected nil parameter"));
    return SuiteCalc->GetQuantityOnHand(suite->ID);
}

double TStock::CalculatedQuantityOnHandAtLocationQuick(const venue::TLocation* location) const {
    return quickAtLocation(*DB, ID, location);
}

double TStockStub::CalculatedQuantityOnHandAtLocationQuick(const venue::TLocation* location) const {
    TStock probe;
    return quickAtLocation(*probe.DB, ID, location);
}

namespace {
// Sums what is still outstanding on order lines due in a date range; the callers pass 0 for the
// end they leave open. An exception on the way gives 0, which callers cannot tell from nothing
// outstanding.
double outstanding(const TStock& stock, double from, double to) {
    if (stock.ID == 0)
        return 0;
    try {
        TmgrPurchaseOrderItem items;
        items.Filter.StockID = stock.ID;
        items.Filter.DateDueFrom = from;
        items.Filter.DateDueTo = to;
        items.Filter.OrderClosedMode = 2;
        items.Load();
        return items.CalculatedTotalQuantityOutstanding();
    } catch (...) {
        return 0;
    }
}
} // namespace

double TStock::CalculatedQuantityDeliveredAfterDate(double date) { return outstanding(*this, date, 0); }
double TStock::CalculatedQuantityDeliveredBeforeDate(double date) { return outstanding(*this, 0, date); }

// Takes tax out of an inclusive price or adds it to an exclusive one. At a rate of 10, an
// inclusive 110 gives 100 and an exclusive 100 gives 110. Levels are applied to the given price,
// not to a running total: 100 with rates 10 and 5 becomes 115.
double TStock::CalculatePriceTax(qint32 priceLevelID, bool inclusive, double price) const {
    venue::TmgrTaxLevel levels;
    levels.Load();
    double sum = 0;
    for (int k = 0; k < levels.GetCount(); ++k) {
        venue::TTaxLevel* level = levels.GetItem(k);
        if (!level->Active)
            continue;
        // The style as stored now: the level's copy holds what the style
        // reference had when the level was read.
        venue::TTaxStyle style;
        style.ID = level->TaxStyle.ID;
        if (style.ID != 0)
            style.Load();
        if (!style.IncludedInItemPrice || !level->AppliesTo(CategoryID, priceLevelID))
            continue;
        // A rate of -100 would divide by zero, so such a level contributes nothing.
        if (inclusive)
            sum += level->Rate + 100 == 0 ? 0 : price * (1 - 100 / (level->Rate + 100));
        else
            sum += price * level->Rate / 100;
    }
    return inclusive ? price - sum : price + sum;
}

// In cmManual nothing is recalculated here, so the figures are 0 until the first Recalculate. In
// cmCached the timer is invalid before that first run, which forces it.
const TStockCalc::Figures& TStockCalc::figures() {
    if (Mode == cmAlways || (Mode == cmCached && (!since_.isValid() || since_.elapsed() >= CacheMilliseconds)))
        Recalculate();
    return f_;
}

// With a cost of 50 and a price of 80 the margin is 37.5, the cost of sale 62.5 and the markup 60.
// The zero test also keeps the divisions defined.
double GrossMargin(double cost, double price) { return cost == 0 || price == 0 ? 0 : 100 - cost / price * 100; }
double CostOfSale(double cost, double price) { return cost == 0 || price == 0 ? 0 : cost / price * 100; }
double Markup(double cost, double price) { return cost == 0 || price == 0 ? 0 : price / cost * 100 - 100; }

double ReorderAmount(double required, double parcel) {
    if (parcel <= 0 || required <= 0)
        return 0;
    // Whole parcels that hold the quantity: an exact fit takes no extra parcel.
    const double n = required / parcel;
    // The small allowance absorbs rounding in the division: a quotient of 3.0000000000000004 stays
    // at 3 parcels. A real excess still rounds up, so 25 required in parcels of 12 gives 36.
    const double whole = std::ceil(n - 1e-9);
    return whole * parcel;
}

} // namespace objects
