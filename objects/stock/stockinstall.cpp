#include "objects/stock/stockinstall.h"
#include "objects/stock/stockgui.h"
#include "objects/stock/quantityfamily.h"
#include "objects/stock/stocktransfer.h"

#include "framework/app/logdirector.h"
#include "framework/bo/filters.h"
#include "framework/db/schema.h"
#include "objects/stock/locationstockmovement.h"
#include "objects/stock/procedures.h"
#include "objects/stock/purchasinginstall.h"
#include "objects/stock/stock.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockkinds.h"
#include "objects/stock/stockpricelevel.h"
#include "objects/stock/stocksource.h"
#include "objects/stock/stockunits.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
TmgrStock* StockStubRef = nullptr;

// This unit's columns first, then the ones another declaration of the same
// table (the data-access row kind's) holds that this one lacks.
void declareMerged(TTableDecl table) {
    std::vector<TColumnDecl> others;
    if (const std::optional<TTableDecl> declared = DeclaredTable(table.name)) others = declared->columns;
    for (const TColumnDecl& c : others) {
        bool have = false;
        for (const TColumnDecl& mine : table.columns)
            have = have || mine.name.compare(c.name, Qt::CaseInsensitive) == 0;
        if (!have)
            table.columns.push_back(c);
    }
    DeclareTable(table);
}

void declareStockTable() {
    using K = TColumnKind;
    auto I = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Integer, 0}; };
    auto F = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Float, 0}; };
    auto T = [](const char* n, int w) { return TColumnDecl{QLatin1String(n), K::Text, w}; };
    auto Y = [](const char* n) { return TColumnDecl{QLatin1String(n), K::Flag, 0}; };
    TTableDecl t{kStockTable,
                 {T("Code", 20), T("ShortDescription", 20), T("Description", 50), I("PLU"), T("Barcode", 255),
                  I("CategoryID"), T("StockType", 1), I("DefaultSupplierID"), I("DS_SupplierID"),
                  T("DS_SupplierCode", 30), F("DS_SupplyUnitCost"), I("DS_SupplyUnitID"), T("DS_SupplyUnitType", 1),
                  F("DS_SupplyUnitBaseQty"), F("DS_SupplyUnitTransferQty"), F("DS_OrderUnitQty"), I("BaseUnitID"),
                  I("TransferUnitID"), F("TransferUnitBaseQty"), I("StockUnitID"), F("StockUnitBaseQty"),
                  T("SellingUnitType", 1), Y("Saleable"), Y("StringPLU"), Y("OpenPrice"), Y("Base"),
                  I("ChargeableItemID"), I("ChargeableParentID"), I("ChargeableRecipeID"), F("ReorderLevel"),
                  F("TotalQuantityOnHand"), F("TotalQuantityOnOrder"), F("CriticalFactor"), T("Notes", 2000),
                  I("SaleableGLCodeID"), I("SuppliedGLCodeID"), F("CouponGrossValue"), F("CouponNetValue"),
                  Y("IsDeleted"), F("BaseUnitAverageCost"), F("BaseUnitCurrentCost")},
                 {}};
    for (int i = 1; i <= kStockPriceLevels; ++i)
        t.columns.push_back({QStringLiteral("PriceLevel%1").arg(i, 2, 10, QLatin1Char('0')), K::Float, 0});
    for (const TColumnDecl& c : {Y("SupplierTaxExempt"), T("DataInputUnitType", 1), T("GraphicPath", 255),
                                 Y("ExcludedSuiteServiceCharge")})
        t.columns.push_back(c);
    declareMerged(t);
    // The row kind's columns join (those already present keep this form).
    rows::DeclareRowTable(rows::StockSpec());
}
} // namespace

void InstallStockObjects() {
    // Before any reference manager: each companion finds its declaration when made.
    InstallStockCompanions();
    declareStockTable();
    framework::HeldLogLinesFlush() = [] { FlushStockQuantityLog(); };
    rows::DeclareRowTable(rows::StockRecipeSpec());
    rows::DeclareRowTable(rows::UnitSpec());
    InstallStockCategoryKinds();
    InstallLocationStockMovementKind();
    InstallStockFamilyKind();
    InstallStockPriceLevelKinds();
    RegisterStockProcedures();
    InstallStockSource();
    InstallPurchasingObjects();
    InstallStockTransferKinds();
    InstallQuantityFamilyKinds();
    if (!StockRef) {
        StockRef = new TmgrStock();
        StockRef->ReferenceManager = nullptr;
        StockRef->LoadFromReferenceFlag = false;
        framework::bo::References(framework::bo::kGlobalDirector).AddReference(StockRef);
    }
    if (!StockDynRef) {
        StockDynRef = new TmgrStock();
        StockDynRef->SetAsReference();
    }
    if (!StockStubRef) {
        StockStubRef = new TmgrStock();
        StockStubRef->ReferenceManager = nullptr;
        StockStubRef->LoadFromReferenceFlag = false;
        StockStubRef->ReferenceName = kStockStubReferenceName;
        framework::bo::References(framework::bo::kGlobalDirector).AddReference(StockStubRef);
    }
}

void RemoveStockObjects() {
    FlushStockQuantityLog();
    framework::HeldLogLinesFlush() = nullptr;
    auto& refs = framework::bo::References(framework::bo::kGlobalDirector);
    for (int i = refs.Count() - 1; i >= 0; --i) {
        TReference* r = refs.GetItem(i);
        if (r && (r->Manager == StockRef || r->Manager == StockStubRef))
            refs.DeleteObject(r);
    }
    delete StockRef;
    StockRef = nullptr;
    delete StockStubRef;
    StockStubRef = nullptr;
    delete StockDynRef;
    StockDynRef = nullptr;
    RemoveStockSource();
    RemovePurchasingObjects();
    RemoveQuantityFamilyKinds();
    RemoveStockCategoryKinds();
    RemoveLocationStockMovementKind();
    RemoveStockFamilyKind();
}

} // namespace objects
