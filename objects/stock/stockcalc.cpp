#include "objects/stock/stockcalc.h"

#include <cmath>

#include "framework/db/appservices.h"
#include "framework/db/director.h"
#include "framework/db/zavaruviager.h"
#include "objects/stock/stock.h"

using namespace framework::db;

namespace objects {

namespace {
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
    if (!q || !q->IsSuccessful())
        return 0;
    struct Row { qint32 id; double quantity; TStockType type; double supplyCost, supplyBase; };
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
            if (unit < 0)
                return -1;
        } else if (r.type == stSupplied || r.type == stOther) {
            unit = Divide(r.supplyCost, r.supplyBase);
        }
        sum += unit * r.quantity;
    }
    return sum;
}
} // namespace

double RecipeBaseUnitCost(qint32 recipeID) {
    const double c = recipeCost(recipeID, 1);
    return c < 0 ? 0 : c;
}

void TStockCalc::Recalculate() {
    ++Recalculations;
    Figures f;
    const double T = stock_.GetTransferUnitBaseQty(), S = stock_.GetStockUnitBaseQty();
    f.supplierBase = Divide(stock_.DS_SupplyUnitCost, stock_.DS_SupplyUnitBaseQty);
    f.supplierTransfer = T * f.supplierBase;
    f.supplierStock = S * f.supplierBase;
    f.recipeBase = stock_.IsRecipe() && stock_.ID != 0 ? RecipeBaseUnitCost(stock_.ID) : 0;
    f.supplier = stock_.DS_SupplyUnitCost;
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
    switch (stock_.SellingUnitType.Value) {
        case suBase: f.selling = f.base; break;
        case suTransfer: f.selling = f.transfer; break;
        case suStock: f.selling = f.stockUnit; break;
        default: f.selling = 0; break;
    }
    f.parcel = stock_.DS_OrderUnitQty;
    if (stock_.ID != 0)
        if (TQtDatabaseDirector* d = global(); d && d->TableExists(QStringLiteral("tblLocationStock")))
            f.onHand = scalar(QStringLiteral("select SUM( Quantity ) as cnt from tblLocationStock where StockID = ?"),
                              {SqlInt(stock_.ID)}).toDouble();
    f_ = f;
    since_.start();
}

const TStockCalc::Figures& TStockCalc::figures() {
    if (Mode == cmAlways || (Mode == cmCached && (!since_.isValid() || since_.elapsed() >= CacheMilliseconds)))
        Recalculate();
    return f_;
}

double GrossMargin(double cost, double price) { return cost == 0 || price == 0 ? 0 : 100 - cost / price * 100; }
double CostOfSale(double cost, double price) { return cost == 0 || price == 0 ? 0 : cost / price * 100; }
double Markup(double cost, double price) { return cost == 0 || price == 0 ? 0 : price / cost * 100 - 100; }

double ReorderAmount(double required, double parcel) {
    if (parcel <= 0 || required <= 0)
        return 0;
    // Whole parcels that hold the quantity: an exact fit takes no extra parcel.
    const double n = required / parcel;
    const double whole = std::ceil(n - 1e-9);
    return whole * parcel;
}

} // namespace objects
