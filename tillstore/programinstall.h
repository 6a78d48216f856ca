#pragma once
// The till store's part in the running program: the hooks of the till-side
// helpers that the record stores themselves serve (the audit-journal
// definitions of the AJL store, the member flag of the till records and the
// online-till look-up of the sale amounts). The program entry calls InstallIntoProgram
// once, before the program runs. Main thread.

namespace tillstore {

void InstallIntoProgram();

} // namespace tillstore
