#include "objects/venue/programinstall.h"

#include "framework/db/zavaruviager.h"
#include "dispatch/families.h"
#include "objects/venue/backofficesource.h"
#include "objects/venue/tip.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/workstation.h"

namespace objects {

void InstallWorkstationDiscovery() {
    framework::db::WorkstationDiscovery() = [](const QString& computerName) {
        const TWorkstationIdentity found = FindOrAddWorkstation(computerName);
        return framework::db::TWorkstationRow{found.id, found.languageID};
    };
}

void InstallIntoProgram() {
    InstallVenueKinds();
    InstallWorkstationDiscovery();
    // The update senders ask it only in SQL mode, so it stands from the start.
    updates::InstallBackOfficeUpdateSource(&venue::VenueBackOfficeSource());
    // The dispatch stores card tips through the tip objects (SQL mode only).
    dispatch::RegisterBackOffice(&venue::TipOffice());
}

} // namespace objects
