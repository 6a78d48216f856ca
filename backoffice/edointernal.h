#pragma once
// Look-ups the event-day order worker's steps share (edothread.cpp,
// edoorders.cpp). Internal to the back office.

#include "objects/events/event.h"
#include "objects/suites/suiteorder.h"

namespace backoffice::edo {

// Loads a business object by its number; false when none is stored (or the
// number is 0).
template <class T>
bool loadByNumber(T& object, qint32 number) {
    object.LoadFromReferenceFlag = false;
    object.LogicalID = number;
    object.MatchByKey = true;
    if (number != 0) object.Load();
    return object.ID != 0;
}

// The EDOs of a table: order type EDO, request type till, by table number
// (and, when given, at that event and pending).
inline void loadTableEDOs(objects::suites::TmgrSuiteOrder& orders, qint32 table, const objects::TEvent* pendingAt) {
    orders.LoadFromReferenceFlag = false;
    orders.Filter.Clear();
    orders.Filter.TableNumber = table;
    orders.Filter.OrderTypes.AddEventDayOrder();
    orders.Filter.RequestTypes.AddTill();
    if (pendingAt) {
        orders.Filter.Event = pendingAt;
        orders.Filter.OrderStates.AddPending();
    }
    orders.Load();
}

} // namespace backoffice::edo
