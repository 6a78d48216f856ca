/*
 * Sets up and takes down the stock part of the program: table declarations, kinds, procedures, the
 * log flush hook and the global stock references. Companions and tables come before the reference
 * managers, which find their declarations when made. The reference pointers are the shared state:
 * installing fills those that are null, and removal frees them and sets them to null again.
 */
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
#include "framework/bo/reference.h"

using namespace framework::bo;
using namespace framework::db;

namespace objects {

namespace {
// Owned here: created by InstallStockObjects and deleted by RemoveStockObjects.
TmgrStock* StockStubRef = nullptr;

void declareStockTable() {
    DeclareTableMerged(TStock::Kind().Table());
    // The row kind's columns join (those already present keep this form).
    rows::DeclareRowTable(rows::StockSpec());
}
} // namespace

void InstallStockObjects() {
    // Before any reference manager: each companion finds its declaration when made.
    InstallStockCompanions();
    declareStockTable();
    // Hands the flushing of held log lines to the stock quantity log until RemoveStockObjects
    // clears the hook.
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
    // The null test lets the function run more than once, as InstallStockKinds also calls it; a
    // second run keeps the manager and adds no second reference.
    if (!StockRef) {
        StockRef = new TmgrStock();
        // Being a reference itself, this manager is not to be filled from one.
        StockRef->ReferenceManager = nullptr;
        StockRef->LoadFromReferenceFlag = false;
        framework::bo::References(framework::bo::kGlobalDirector).AddReference(StockRef);
    }
    MakeReference<TmgrStock>(StockDynRef);
    if (!StockStubRef) {
        StockStubRef = new TmgrStock();
        StockStubRef->ReferenceManager = nullptr;
        StockStubRef->LoadFromReferenceFlag = false;
        // The name is set before AddReference, so the entry is already named when the director
        // receives it.
        StockStubRef->ReferenceName = kStockStubReferenceName;
        framework::bo::References(framework::bo::kGlobalDirector).AddReference(StockStubRef);
    }
}

void RemoveStockObjects() {
    // Pending lines are written while the stock objects still exist, and the hook is cleared
    // before anything is freed.
    FlushStockQuantityLog();
    framework::HeldLogLinesFlush() = nullptr;
    auto& refs = framework::bo::References(framework::bo::kGlobalDirector);
    // Runs backwards because deleting an entry moves the later ones down. The entries go before
    // the managers they point to are deleted.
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
