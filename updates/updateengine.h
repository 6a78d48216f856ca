#pragma once
// The update engine's share of the till message dispatch: the confirmed
// start of a code upgrade starts the code download, a send result closes its
// back-office update record (SQL mode), the dispatch asks whether a till has
// finished its updates, a till's area-change request gets its area, a
// keypad request the keypad it names (a keypad change, announced on the
// till's printer) and a PLU enable or disable request goes to the tills of
// its area.
//
// The printer-error window takes the print jobs nobody could print.
// What the engine does not serve yet (stock handhelds, till screens,
// SQL-mode update requests) keeps
// the family's default answer, so the dispatch names it as unserved.
//
// RegisterUpdateEngine is called by the install step before communications
// start; every call comes on the main thread.

namespace updates {

void RegisterUpdateEngine();

} // namespace updates
