#pragma once
// What the RPL exchange puts into the running program: the drop-file import
// of the one-second timer. The program entry calls this once, before the
// main window's timers start, and fills the run's services
// (RplServices(), rplimport.h) with the main window's own.

namespace setup::system {

void InstallIntoProgram();

} // namespace setup::system
