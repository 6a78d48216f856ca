#pragma once
// The dispatch's part in the running program: the links' till events go
// into the dispatch, the start of communications applies the schedules in
// force and starts the processing thread, the main window's destruction ends it, and
// Timer1 runs the dispatch's periodic work and its minute jobs (printer
// re-sends, the daily reset of the status-bar sales totals, the modem
// ports' scheduled dial-out). The
// program entry calls InstallIntoProgram once, after the links' install
// (whose start and close steps it chains onto) and before the families
// above it register. Main thread.

namespace dispatch {

void InstallIntoProgram();

} // namespace dispatch
