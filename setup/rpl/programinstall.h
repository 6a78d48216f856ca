#pragma once
// What the RPL exchange puts into the running program: its line kinds and
// export sections, the drop-file import of the minute jobs, and the RPL
// export of the import's "#Export" line and of the main window's command.
// The program entry calls this once, before the main window's timers start,
// and fills the run's services (RplServices(), rplimport.h) with the main
// window's own. Main thread.

namespace setup::rpl {

void InstallIntoProgram();

} // namespace setup::rpl
