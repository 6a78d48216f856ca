#pragma once
// The communications folder's part in the running program: the FTP
// schedule as the main timer's minute job, the member node and the room
// interface as the dispatch's member services, the member-node postings of
// the sale amounts, the room postings of the sales intake, the room link
// made when communications start and the member mode is the room interface,
// and the FTP client and room link ended with the servers and ports. The
// program entry calls InstallIntoProgram once, after the links' install.
// Main thread.

namespace comms {

void InstallIntoProgram();

} // namespace comms
