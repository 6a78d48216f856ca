/*
 * Brings up the purchasing kinds one after another, suppliers ahead of the orders and deliveries
 * that refer to them, and takes stocktakes, deliveries, orders and suppliers down in the opposite
 * order.
 */
#include "objects/stock/purchasinginstall.h"
#include "objects/stock/stockgui.h"

#include "objects/stock/purchasedelivery.h"
#include "objects/stock/purchaseorder.h"
#include "objects/stock/stocksupplier.h"
#include "objects/stock/stocktake.h"
#include "objects/stock/supplier.h"

using namespace framework::bo;

namespace objects {

void InstallPurchasingObjects() {
    InstallStockCompanions();
    InstallSupplierKind();
    InstallStockSupplierKind();
    InstallPurchaseOrderKind();
    InstallPurchaseDeliveryKind();
    InstallStockTakeKinds();
}

void RemovePurchasingObjects() {
    RemoveStockTakeKinds();
    RemovePurchaseDeliveryKind();
    RemovePurchaseOrderKind();
    RemoveSupplierKind();
}

} // namespace objects
