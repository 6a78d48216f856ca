#pragma once
// The display companions of the staff, site, member, tax and till kinds:
// what a list row of each shows, what its code combo matches, and whether a
// removed one stays listed as inactive. InstallVenueKinds registers them
// before it makes the reference managers.

namespace objects::venue {

void InstallVenueCompanions();

} // namespace objects::venue
