#pragma once
// The card workers' part in the running program: one CardWorkers registered
// as the dispatch's card family, answering tills through the links' queue
// and handing table-form approvals to the tips table, registered with the
// program's workers so shutdown stops and joins them; the loyalty library
// the back office's member worker asks, and the card types' signature
// limits of the approval run. The program entry
// calls InstallIntoProgram once, after the dispatch's install and before
// communications start. Main thread.

#include <chrono>

namespace cards {

class CardWorkers;

void InstallIntoProgram();
// Asks every card worker to stop and waits for them within the limit; true
// when all ended.
bool StopCardWorkers(std::chrono::milliseconds limit);
CardWorkers* ProgramCardWorkers();

} // namespace cards
