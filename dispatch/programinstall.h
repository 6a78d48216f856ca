#pragma once
// The dispatch's part in the running program: the start of communications
// starts the processing thread, the main window's destruction ends it. The
// program entry calls InstallIntoProgram once, after the links' install
// (whose start and close steps it chains onto) and before the families
// above it register. Main thread.

namespace dispatch {

void InstallIntoProgram();

} // namespace dispatch
