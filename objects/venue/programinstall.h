#pragma once
// The venue objects' part in the running program: their tables declared
// for the back-office set-up step, their global references made, and the
// back-office connection's workstation look-up answered by the workstation
// objects. The program entry calls InstallIntoProgram once, on the main
// thread, before the program runs.

namespace objects {

void InstallIntoProgram();
// The back-office connection's workstation look-up answered by the
// workstation objects (also for the set-up step, which writes the row).
void InstallWorkstationDiscovery();

} // namespace objects
