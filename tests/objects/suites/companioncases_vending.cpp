// The companion table's vendor order rows (companioncases.h).

#include "objects/suites/vending.h"
#include "tests/objects/suites/companioncases.h"

namespace companiontest {

// Gives a vendor order's row, listed under its order number, and an order line's row, listed under
// the description of the stock item that stockOf puts into its order quantity.
std::vector<TCase> VendingCases() {
    using namespace objects::suites;
    return {
        Row<TmgrVendorEventOrder, TVendorEventOrder>("TVendorEventOrderGUI", [](auto& o) { o.OrderNumber = "VO-3"; }, "VO-3", {}),
        Row<TmgrVendorEventOrderItem, TVendorEventOrderItem>("TVendorEventOrderItemGUI",
                                                             [](auto& o) { stockOf(o.OrderQuantity, "Hot dog"); }, "Hot dog", {}),
    };
}

} // namespace companiontest
