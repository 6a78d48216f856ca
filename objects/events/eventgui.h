#pragma once
// The display companions of the event kinds: what a list row of each shows,
// what its code combo matches, and whether a removed one stays listed as
// inactive. InstallEventObjects registers them first.
//
// The companions' own combo operations (beside the declared ones every
// companion has) take the object the companion serves. Main thread.

class QComboBox;

namespace objects {

class TEvent;

void InstallEventCompanions();

struct TEventGUI {
    // The event's logical ID becomes that of the event the selected entry
    // carries; 0 when nothing is selected or the entry carries no event.
    static void SetLogicalIDByComboBox(TEvent& event, QComboBox* box);
};

} // namespace objects
