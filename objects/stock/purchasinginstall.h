#pragma once
// The purchasing and stocktake objects' part in the running program:
// suppliers, stock suppliers, purchase orders and deliveries, stocktakes,
// their tables declared for the set-up step, their references
// (SupplierRef, PurchaseOrderRef, PurchaseDeliveryRef, StockTakeRef) and
// the stocktake procedures. InstallStockObjects calls it once, on the main
// thread; RemovePurchasingObjects frees the references and empties the
// batch stores (tests).

namespace objects {

void InstallPurchasingObjects();
void RemovePurchasingObjects();

} // namespace objects
