#pragma once
// The event objects' part in the running program: their tables declared for
// the back-office set-up step (with the indexes the sale road's look-ups
// use), the global references made (EventRef and the deposits'), and the
// bodies of the event procedures registered where no other part provides
// them. The program entry calls InstallEventsIntoProgram once, on the main
// thread, after the stock objects' install and before the set-up step or
// the program runs; RemoveEventObjects frees the references (tests).
//
// The procedures' contracts (what the event objects rely on):
//   sp_tblEventLocationTillStock_StoreTax e    the event's tax snapshot: the
//       tax tables live outside this back office, nothing to store here
//   sp_tblEventLocationStock_StartQtyPostAutoAll e  a stand-sheet line per
//       stock the stand's location holds, StartQty its quantity on hand
//   sp_tblEventTillOnline_Generate e / _Delete e   the tills at the event's
//       stand locations in tblEventTillOnline, or none of the event's
//   sp_tblEventLocation_StockQtyAdj e, l   the location's stock of every item
//       of the stand sheet set to its counted end: recomputed from the
//       sheet, so running it again changes nothing
//   sp_tblEventLocationStock_PreTransferAdj / _EventTransferAdj e, l, s, in, out
//       add in and out to the line's pre-event or during-event transfer
//       figures (the line is made when missing)
//   sp_tblLocationStock_QtyAdj l, s, q, 0   adds q to the location's stock

namespace objects {

void InstallEventObjects();
// The bodies above, where none is registered (replace: in any case).
void RegisterEventProcedures(bool replace);
void RemoveEventObjects();
void InstallEventsIntoProgram();

} // namespace objects
