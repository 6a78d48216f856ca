#pragma once
// The back office's sold-quantity functions and the procedures that feed
// event ordering, as bodies of the procedure host (framework/db/procedures.h)
// and functions of the database (framework/db/schema.h): the same code on
// both engines, each procedure in one transaction on the caller's
// connection, every value bound.
//
// Functions, callable inside SQL over rows:
//   func_EventLocationStock_PhysicalSoldQty (event, location, stock)
//   func_EventStock_PhysicalSoldQty (event, stock)
//       what the stand sheets of the event (at that stand; else at all its
//       stands) say was physically sold of the item: per line the opening
//       count, plus the pre-event transfers in less out, plus the transfers
//       in less out during the event, less meals and spoilage, plus the
//       inventory adjustments in less out, less the closing count. The
//       opening count is the manager's count once it is posted at a stand
//       counted by its manager, else the begin count; when that manager's
//       count was taken after the pre-event transfers ("E"), those transfers
//       are in it already and are not added again. The same figure as a
//       stand-sheet line's own physical sold quantity (TEventLocationStock).
//       0 when the event has no line of the item.
//   The look-ups Query_tblEventLocationStock_PhysicalSoldQty and
//   Query_tblEventStock_PhysicalSoldQty answer them as "PhysicalSoldQty".
//
// Procedures:
//   sp_tblEvent_GetStocksPhysicalSoldQtyEstimate_Select (event, department, now)
//       how much of each item the event is expected to sell, judged by the
//       events of its type that started before now (the five most recent,
//       the event itself left out): per supplied item of the department (0:
//       every department) that has a stand-sheet line in one of them, the
//       mean of its physical sold quantity over those events (an event
//       without a line of the item counts 0). Rows "StockID",
//       "EstimatedPhysicalSoldQty", by stock ID. No earlier event of the
//       type, or no such event at all: no rows. The estimate rests on what
//       was counted at the stands, not on a per-person figure, because the
//       counts are what the site has actually seen the type of event use.
//   sp_tblEvent_GetAutoPurchaseOrderData (event, department, now, 0)
//       the ordering figures of the items the event's type lists per person,
//       supplied and not deleted, of the department (0: every department),
//       one row each by stock ID:
//         StockID, StockCode, StockDescription, the base, transfer and stock
//           units' IDs and descriptions;
//         QOHBefore     the item's total quantity on hand now;
//         QOHRequired   its reorder level: what should still be there after
//                       the event;
//         DeliveredBefore / DeliveredAfter
//                       what open purchase orders (not deleted, not
//                       complete or cancelled) still have to deliver, in
//                       base units, due by the event's start (or with no due
//                       date) / due after it;
//         SupplierID, SupplierDescription, SupplierParcelQty
//                       the default supplier and its order-unit quantity;
//         EventsBefore  the events other than this one that start between
//                       now and this event's start;
//         UsedBefore    the sum of their estimates (as the procedure above);
//         UsedDuring    this event's own estimate.
//       The fourth argument is taken and changes nothing. An unknown event:
//       no rows.
//   sp_tblEmployeeSaleTransaction_Add (employee sale, media, amount)
//       records the payment of an employee sale as a row of
//       tblEmployeeSaleTransaction with the time it was recorded. A sale or
//       media ID below 1, or an amount that is no finite number, is refused
//       with an error that names the call; nothing is written then.
//
// Registration at start-up, from RegisterStockProcedures.

namespace objects {

void RegisterForecastProcedures();

} // namespace objects
