#include "objects/venue/furtherkinds.h"

#include "objects/venue/suite.h"
#include "objects/venue/tilltable.h"
#include "objects/venue/tip.h"

namespace objects::venue {

void InstallFurtherVenueKinds() {
    InstallTillTableKinds();
    InstallSuiteKind();
    InstallTipKind();
}

void RemoveFurtherVenueKinds() {
    RemoveTipKind();
    RemoveSuiteKind();
    RemoveTillTableKinds();
}

} // namespace objects::venue
