#include "objects/venue/discounttype.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/workstation.h"

namespace objects {

void InstallVenueKinds() {
    InstallSystemOptionKinds();
    InstallWorkstationKind();
    InstallPriceLevelKind();
    InstallDiscountTypeKind();
    rows::InstallTillKinds();
}

void RemoveVenueKinds() {
    RemoveDiscountTypeKind();
    RemovePriceLevelKind();
    RemoveWorkstationKind();
    RemoveSystemOptionKinds();
}

} // namespace objects
