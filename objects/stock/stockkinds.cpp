#include "objects/stock/stockkinds.h"

#include "framework/bo/bobjectdb.h"

using namespace framework::db;

namespace objects::rows {

namespace {
using K = TColumnKind;
TRowColumn I(const char* n) { return {QLatin1String(n), K::Integer}; }
TRowColumn F(const char* n) { return {QLatin1String(n), K::Float}; }
TRowColumn D(const char* n) { return {QLatin1String(n), K::DateTime}; }
TRowColumn T(const char* n, int w = 50) { return {QLatin1String(n), K::Text, w}; }
TRowColumn Y(const char* n) { return {QLatin1String(n), K::Flag}; }
} // namespace

const TRowSpec& StockSpec() {
    static const TRowSpec s{QStringLiteral("tblStock"),
                            {I("LogicalID"), T("Description"), T("ShortDescription", 20), I("StockTypeID"),
                             I("DataInputUnitTypeID"), I("SellingUnitTypeID"), F("SellingUnitQuantity"),
                             F("TransferUnitQuantity"), F("StockUnitQuantity"), F("PurchaseUnitQuantity"),
                             T("UnitDescription", 20), I("ChargeableItemID"), I("ChargeableRecipeID"),
                             I("StockFamilyID"), F("QuantityOnHand"), F("QuantityOnOrder")}};
    return s;
}
const TRowSpec& StockRecipeSpec() {
    static const TRowSpec s{QStringLiteral("tblStockRecipe"), {I("StockID"), I("IngredientStockID"), F("Quantity")}};
    return s;
}
const TRowSpec& MovementTypeSpec() {
    static const TRowSpec s{QStringLiteral("tblMovementType"), {T("Description")}};
    return s;
}
const TRowSpec& LocationStockMovementSpec() {
    static const TRowSpec s{QStringLiteral("tblLocationStockMovement"),
                            {I("LocationID"), I("StockID"), I("ClerkID"), I("TillID"), D("MoveDate"), I("MoveTypeID"),
                             F("Quantity"), I("MediaID"), I("PriceLevelID"), F("TotalPrice"), I("MemberID"),
                             I("AccountID"), I("SaleNumber"), I("EventID")}};
    return s;
}
const TRowSpec& StockTransferSpec() {
    static const TRowSpec s{QStringLiteral("tblStockTransfer"),
                            {I("TransferNumber"), T("State", 1), I("SourceLocationID"), I("SourceTillID"),
                             I("SourceClerkID"), D("SourceDate"), I("DestinationLocationID"), I("DestinationTillID"),
                             I("DestinationClerkID"), D("DestinationDate"), D("ActualDate")}};
    return s;
}
const TRowSpec& StockTransferItemSpec() {
    static const TRowSpec s{QStringLiteral("tblStockTransferItem"),
                            {I("StockTransferID"), I("StockID"), I("UnitTypeID"), F("BaseUnitQuantity")}};
    return s;
}
const TRowSpec& StockTakeSpec() {
    static const TRowSpec s{QStringLiteral("tblStockTake"), {D("DateDue"), D("ActualDate"), T("State", 1)}};
    return s;
}
const TRowSpec& StockTakeLocationSpec() {
    static const TRowSpec s{QStringLiteral("tblStockTakeLocation"),
                            {I("StockTakeID"), I("LocationID"), Y("ItemsGenerated")}};
    return s;
}
const TRowSpec& StockTakeLocationItemSpec() {
    static const TRowSpec s{QStringLiteral("tblStockTakeLocationItem"),
                            {I("StockTakeLocationID"), I("StockID"), F("BaseUnitQuantity"), F("CountBaseUnitQuantity"),
                             Y("CountBaseUnitPosted"), F("CountTransferUnitQuantity"), Y("CountTransferUnitPosted"),
                             F("CountStockUnitQuantity"), Y("CountStockUnitPosted"), F("CountPurchaseUnitQuantity"),
                             Y("CountPurchaseUnitPosted")}};
    return s;
}
const TRowSpec& AdjustmentGroupSpec() {
    static const TRowSpec s{QStringLiteral("tblAdjustmentGroup"),
                            {T("Description"), I("MovementTypeID"), I("AdjustmentTypeID"), I("GroupTypeID")}};
    return s;
}
const TRowSpec& AdjustmentTypeSpec() {
    static const TRowSpec s{QStringLiteral("tblAdjustmentType"), {T("Description")}};
    return s;
}

double TStock::SellingUnitQuantity() const {
    const double q = Float(QStringLiteral("SellingUnitQuantity"));
    return q > 0 ? q : 1.0;
}

double TStock::UnitFactor(qint32 unitType) const {
    double f = 1.0;
    switch (unitType) {
    case utTransfer: f = Float(QStringLiteral("TransferUnitQuantity")); break;
    case utStockUnit: f = Float(QStringLiteral("StockUnitQuantity")); break;
    case utPurchase: f = Float(QStringLiteral("PurchaseUnitQuantity")); break;
    default: break;
    }
    return f > 0 ? f : 1.0;
}

QString TStock::ShortDescription() const {
    const QString s = Text(QStringLiteral("ShortDescription")).trimmed();
    return s.isEmpty() ? Description().trimmed() : s;
}

bool AdjustmentGroupByMovementTypeID(qint32 movementTypeID, TAdjustmentGroup& group) {
    return group.LoadWhere(QStringLiteral("MovementTypeID"), SqlInt(movementTypeID));
}

bool AdjustmentTypeByID(qint32 id, TAdjustmentType& type) { return type.LoadByID(id); }

bool LoadCurrentStockTakeWithLocation(qint32 locationID, TStockTake& take) {
    for (auto& entry : LoadRows<TStockTakeLocation>({{QStringLiteral("LocationID"), SqlInt(locationID)}}))
        if (take.LoadByID(entry->Int(QStringLiteral("StockTakeID"))) && take.Text(QStringLiteral("State")) == QLatin1String("O"))
            return true;
    take.Clear();
    return false;
}

void GenerateStockTakeItems(TStockTake& take, qint32 locationID) {
    TStockTakeLocation entry;
    if (entry.LoadWhere({{QStringLiteral("StockTakeID"), SqlInt(take.ID)}, {QStringLiteral("LocationID"), SqlInt(locationID)}}))
        return;
    entry.Set(QStringLiteral("StockTakeID"), take.ID);
    entry.Set(QStringLiteral("LocationID"), locationID);
    entry.SetFlag(QStringLiteral("ItemsGenerated"), false);
    entry.Store();
}

qint32 GenerateUniqueTransferNumber() {
    TStockTransfer probe;
    TSQLStrings none;
    return probe.DB->GetIntegerFieldMax(QStringLiteral("TransferNumber"), none) + 1;
}

void InstallStockKinds() {
    for (auto spec : {StockSpec, StockRecipeSpec, MovementTypeSpec, LocationStockMovementSpec, StockTransferSpec,
                      StockTransferItemSpec, StockTakeSpec, StockTakeLocationSpec, StockTakeLocationItemSpec,
                      AdjustmentGroupSpec, AdjustmentTypeSpec})
        DeclareRowTable(spec());
}

} // namespace objects::rows
