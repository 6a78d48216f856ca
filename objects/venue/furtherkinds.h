#pragma once
// The install step of the venue kinds of tips, cash rooms and bank
// templates, suites, commission groups, card configurations and types, seat
// assignments, units and stock images, volunteer groups, report lists and
// till tables: their tables declared for the set-up step and their global
// references made (idempotent). Called by InstallVenueKinds.

namespace objects::venue {

void InstallFurtherVenueKinds();
void RemoveFurtherVenueKinds();

} // namespace objects::venue
