#include "comms/setup/programinstall.h"

#include "comms/setup/fCommunications.h"
#include "services/dialogregistry.h"

namespace comms::setup {

void InstallIntoProgram(std::function<int()> editionLevel) {
    TfrmCommunications::EditionLevel() = std::move(editionLevel);
    services::RegisterDialog(services::DialogId::Communications, OpenCommunicationsDialog);
}

} // namespace comms::setup
