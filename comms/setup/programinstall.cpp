#include "comms/setup/programinstall.h"

#include "comms/ftpexchange.h"
#include "comms/roomcharge.h"
#include "comms/setup/fCommunications.h"
#include "comms/setup/fCreditCardCheck.h"
#include "comms/setup/fCredit.h"
#include "comms/setup/fOLoyalty.h"
#include "links/mainlinks.h"
#include "objects/suites/suiteorder.h"
#include "platform/mainthread.h"
#include "services/dialogregistry.h"
#include "setup/rpl/rplimport.h"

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
    // An RPL file's "#ResetTotals": the credit setup dialog, when it is open,
    // drops its card transactions.
    ::setup::rpl::RplServices().removeCreditTransactions = [] {
        if (TfrmCredit* credit = TfrmCredit::Instance()) credit->RemoveAllTransactions();
    };
    // A suite order's card payment is approved through the card verification
    // dialog, shown on the main thread whichever thread asks.
    objects::suites::SetSuiteCardCheck([](const objects::suites::TCardCheckRequest& r) {
        objects::suites::TCardCheckResult out;
        platform::runOnMain([&] {
            TddCreditCardCheck check;
            const auto number = uint16_t(r.number.toUInt());
            check.Initialize(number, number, r.terminalID.toUInt(), uint32_t(r.reference), uint32_t(r.clerkLogicalID),
                             int32_t(r.firstCents), int32_t(r.secondCents), 0, r.cardNumber, r.expiryMMYY, r.authorisation);
            out.approved = check.Direct() == 1;
            out.result1 = check.Message;
            out.result2 = check.ExpiryText;
            out.result3 = check.AuthText;
        });
        return out;
    });
}

} // namespace comms::setup
