/*
 * Installs the venue kinds before the base set-up and removes them after its tear-down.
 */
#include "tests/objects/venue/venuefixture.h"

#include "objects/venue/venuekind.h"

namespace venuetest {

void VenueTest::SetUp() {
    objects::RemoveVenueKinds();
    objects::InstallVenueKinds();
    BoTest::SetUp();
}

void VenueTest::TearDown() {
    BoTest::TearDown();
    objects::RemoveVenueKinds();
}

} // namespace venuetest
