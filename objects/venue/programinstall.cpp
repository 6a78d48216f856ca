#include "objects/venue/programinstall.h"

#include "framework/db/zavaruviager.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/workstation.h"

namespace objects {

void InstallIntoProgram() {
    InstallVenueKinds();
    framework::db::WorkstationDiscovery() = [](const QString& computerName) {
        const TWorkstationIdentity found = FindOrAddWorkstation(computerName);
        return framework::db::TWorkstationRow{found.id, found.languageID};
    };
}

} // namespace objects
