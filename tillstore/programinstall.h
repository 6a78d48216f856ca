#pragma once
// The till store's part in the running program: the hooks of the till-side
// helpers that the record stores themselves serve (the audit-journal
// definitions of the AJL store). The program entry calls InstallIntoProgram
// once, before the program runs. Main thread.

namespace tillstore {

void InstallIntoProgram();

} // namespace tillstore
