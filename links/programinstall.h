#pragma once
// The links' part in the running program: message routing as the till
// store's queue, the Ethernet queue maintenance of the port objects, and the
// Ethernet side started with communications and closed with the servers
// (links/ethernetservers.h). The program entry calls InstallIntoProgram
// once, before the program runs. Main thread.

namespace links {

void InstallIntoProgram();

} // namespace links
