#include "comms/setup/programinstall.h"

#include "comms/ftpexchange.h"
#include "comms/roomcharge.h"
#include "comms/setup/fCommunications.h"
#include "comms/setup/fCreditCardCheck.h"
#include "comms/setup/fCredit.h"
#include "comms/setup/fOLoyalty.h"
#include "links/mainlinks.h"
#include "services/dialogregistry.h"

namespace comms::setup {

void InstallIntoProgram(std::function<int()> editionLevel) {
    comms::FtpEditionLevel() = editionLevel;
    TfrmCommunications::EditionLevel() = std::move(editionLevel);
    services::RegisterDialog(services::DialogId::Communications, OpenCommunicationsDialog);
    services::RegisterDialog(services::DialogId::Credit, OpenCreditDialog);
    services::RegisterDialog(services::DialogId::Loyalty, OpenMemberSettingsDialog);
    // A tag's automatic top-up in the back office asks the card expense check.
    links::CreditCardExpenseCheck() = PerformCreditCardExpense;
    // The member settings' new room interface settings take effect at once:
    // the running link goes and a new one opens the port as now set.
    RoomInterfaceRebuild() = [] {
        comms::DestroyProgramRoomLink();
        comms::CreateProgramRoomLink();
    };
}

} // namespace comms::setup
