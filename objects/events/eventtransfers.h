#pragma once
// What events do with stock transfers and tags (stocktransfer.h): a
// transfer's event at either end found from its location, and the pieces
// of event start and stop that work on transfers, tag balances and the
// stands' sales.
//
// Threads: the caller's thread and its "GLOBAL" connection.

#include <QStringList>

namespace objects {

class TEvent;
class TStockTransfer;

// The open event with a stand at the destination (not pre-event), else a
// pending one (pre-event); with neither the event is cleared and the flag
// left as it was.
void ReconcileDestEvent(TStockTransfer& transfer);
void ReconcileSourceEvent(TStockTransfer& transfer);

// The display strings of the event's stands (not removed) whose location
// has no sale booked to the event.
QStringList EventLocationsWithoutSales(TEvent& event);

// The message lines of the question the stop asks when some stands have no
// sales (the stands are listed below them).
QStringList NoSalesConfirmationLines();

} // namespace objects
