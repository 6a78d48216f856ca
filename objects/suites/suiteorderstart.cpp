// What an event's start does to its suite orders (suiteinstall.h).
#include "objects/events/event.h"
#include "objects/suites/suiteinstall.h"
#include "objects/suites/suiteorder.h"

namespace objects::suites {

// Gives true when no order matches, and false at the first loaded order that carries a save error.
// Director code, event, state and type must be set before LoadFromDB, because they choose the
// orders that are then completed.
bool CompleteEventAdvanceDayOrders(const objects::TEvent& event) {
    TmgrSuiteOrder orders;
    orders.LoadFromReferenceFlag = false;
    orders.DB->DirectorCode = event.DB->DirectorCode;
    orders.Filter.Event = &event;
    orders.Filter.OrderStates.AddPending();
    orders.Filter.OrderTypes.AddAdvanceDayOrder();
    orders.LoadFromDB();
    orders.SetEventAdvanceDayOrdersComplete(&event);
    for (const TSuiteOrder* o : orders.All())
        if (o->DB->IsSaveErr())
            return false;
    return true;
}

} // namespace objects::suites
