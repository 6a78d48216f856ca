#pragma once
// The suite-catering and sale kinds' part in the running program: their
// tables declared for the back-office set-up step and their global
// references made. The program entry calls InstallSuitesIntoProgram once,
// on the main thread, after the venue, stock and event kinds are installed
// and before the set-up step or the program runs. RemoveSuiteKinds frees
// the references (tests).

namespace objects {
class TEvent;
}

namespace objects::suites {

void InstallSuiteKinds();
void RemoveSuiteKinds();
void InstallSuitesIntoProgram();
// The event's pending advance-day orders made complete and saved; false
// when one could not be saved (what an event's start runs, through the
// hook InstallSuitesIntoProgram fills).
bool CompleteEventAdvanceDayOrders(const objects::TEvent& event);

} // namespace objects::suites
