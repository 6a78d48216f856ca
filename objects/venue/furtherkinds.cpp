/*
 * Installs and removes a group of venue kinds by calling each kind's own step in a fixed order.
 * The removal runs through the same kinds in exactly the reverse order, so a kind goes before
 * those installed ahead of it. A kind added to one function needs its counterpart at the mirrored
 * place in the other.
 */
#include "objects/venue/furtherkinds.h"

#include "objects/venue/cardconfig.h"
#include "objects/venue/cardlog.h"
#include "objects/venue/cashroom.h"
#include "objects/venue/commission.h"
#include "objects/venue/reportlist.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/stockimage.h"
#include "objects/venue/suite.h"
#include "objects/venue/tilltable.h"
#include "objects/venue/tip.h"
#include "objects/venue/uniit.h"
#include "objects/venue/volunteergroup.h"

namespace objects::venue {

void InstallFurtherVenueKinds() {
    InstallTillTableKinds();
    InstallSuiteKind();
    InstallTipKind();
    InstallCashroomKinds();
    InstallCommissionKinds();
    InstallCardKinds();
    InstallCardLogKinds();
    InstallSeatAssignmentKinds();
    InstallUniitKind();
    InstallStockImageKind();
    InstallVolunteerGroupKinds();
    InstallReportListKinds();
}

void RemoveFurtherVenueKinds() {
    RemoveReportListKinds();
    RemoveVolunteerGroupKinds();
    RemoveStockImageKind();
    RemoveUniitKind();
    RemoveSeatAssignmentKinds();
    RemoveCardLogKinds();
    RemoveCardKinds();
    RemoveCommissionKinds();
    RemoveCashroomKinds();
    RemoveTipKind();
    RemoveSuiteKind();
    RemoveTillTableKinds();
}

} // namespace objects::venue
