#pragma once
// The links' part in the running program: message routing as the till
// store's queue and the Ethernet queue maintenance of the port objects
// (links/ethernetservers.h), the start and close of communications with the
// port slots, their event handlers and the status panels
// (links/mainlinks.h), the port drop of a till's full reset and the till
// test window's view of the port slots. The program entry calls InstallIntoProgram once,
// before the program runs. Main thread.

namespace links {

void InstallIntoProgram();

} // namespace links
