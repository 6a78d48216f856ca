#pragma once
// The stock objects' part in the running program: their tables declared
// for the back-office set-up step, their global references made (StockRef,
// also the "GLOBAL" director's named references "STOCK" and "STOCKSTUB"),
// and their procedure bodies registered. The program entry calls
// InstallStockObjects once, on the main thread, before the set-up step or
// the program runs; RemoveStockObjects frees the references (tests).
//
// tblStock is also read and written by the data-access row kind of
// stockkinds.h: its declaration here lists this unit's columns in their
// order and then every column the row kind declares that this unit does
// not have, so either declaration's rows fit the table the set-up step
// makes.

namespace objects {

void InstallStockObjects();
void RemoveStockObjects();

} // namespace objects
