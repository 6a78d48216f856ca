// The vending and volunteer-type kinds' display companions (apart from the
// suite kinds: their order states share names).

#include "objects/suites/suitegui.h"

#include "framework/bo/companion.h"
#include "objects/suites/vending.h"
#include "objects/suites/volunteertype.h"

namespace objects::suites {

using framework::bo::Cell;
using framework::bo::Companion;
using framework::bo::Member;

void InstallVendingCompanions() {
    // Vending orders and volunteer types.
    Companion<TVendorEventOrder, TmgrVendorEventOrder>(
        {.name = "TVendorEventOrderGUI", .caption = Member<&TVendorEventOrder::OrderNumber>()});
    Companion<TVendorEventOrderItem, TmgrVendorEventOrderItem>(
        {.name = "TVendorEventOrderItemGUI", .caption = Cell<TVendorEventOrderItem>([](TVendorEventOrderItem& o) {
             return o.OrderQuantity.Stock ? o.OrderQuantity.Stock->Description : QString();
         })});
    Companion<TVolunteerType, TmgrVolunteerType>({.name = "TVolunteerTypeGUI", .caption = Member<&TVolunteerType::Code>(),
                                                  .subItems = {Member<&TVolunteerType::Description>()},
                                                  .code = Member<&TVolunteerType::Code>()});
}

} // namespace objects::suites
