// The companion table's purchase delivery row (companioncases.h).

#include "objects/stock/purchasedelivery.h"
#include "tests/objects/suites/companioncases.h"

namespace companiontest {

std::vector<TCase> DeliveryCases() {
    using namespace objects;
    return {Row<TmgrPurchaseDelivery, TPurchaseDelivery>("TPurchaseDeliveryGUI", [](auto& o) { o.OrderNumber = "PO-9"; }, "PO-9", {})};
}

} // namespace companiontest
