#pragma once
// The display companions of the event kinds: what a list row of each shows,
// what its code combo matches, and whether a removed one stays listed as
// inactive. InstallEventObjects registers them first.

namespace objects {

void InstallEventCompanions();

} // namespace objects
