#pragma once
// The display companions of the suite catering, customer, sale, event-type
// and vending kinds: what a list row of each shows, what its code combo
// matches, and whether a removed one stays listed as inactive.
// InstallSuiteKinds registers them first.

namespace objects::suites {

void InstallSuiteCompanions();
// The vending kinds' part of it.
void InstallVendingCompanions();

} // namespace objects::suites
