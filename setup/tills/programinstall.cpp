/*
 * Connects the setup dialogs to the program's dialog registry and fills the hooks through which
 * other code refreshes open till lists. The hooks hold no dialog pointers: they look up the open
 * instance at each call and do nothing for a dialog that is closed.
 */
#include "setup/tills/programinstall.h"

#include <QApplication>

#include "services/dialogregistry.h"
#include "services/programhooks.h"
#include "setup/tills/fClerk.h"
#include "setup/tills/fComboWizard.h"
#include "setup/tills/fMember.h"
#include "setup/tills/fPLU.h"
#include "setup/tills/fTills.h"
#include "updates/fUpdate.h"

namespace setup::tills {

void OpenProductDialog(QWidget* owner) {
    // Any modal window wins, even one of another kind: it comes to the front and the request is
    // dropped.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (TfrmPLU* open = TfrmPLU::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmPLU(owner);
    // The dialog deletes itself on closing, so the pointer must not be used once exec returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    dialog->exec();
}

void InstallIntoProgram() {
    services::RegisterDialog(services::DialogId::Products, OpenProductDialog);
    services::RegisterDialog(services::DialogId::Locations, OpenLocationDialog);
    services::RegisterDialog(services::DialogId::Tills, OpenTillDialog);
    services::RegisterDialog(services::DialogId::Clerks, OpenClerkDialog);
    services::RegisterDialog(services::DialogId::Members, OpenMemberDialog);
    InstallComboWizard();
    // The open till lists follow the online-till list and the till store.
    auto& hooks = services::Hooks();
    hooks.refreshTillLists = [] {
        if (TfrmTills* t = TfrmTills::Instance()) t->RefreshActiveColumn();
        if (updates::TfrmUpdate* u = updates::TfrmUpdate::Instance()) u->RefreshOnlineStates();
    };
    hooks.tillRecordAdded = [](uint16_t tillId) {
        // The row is built from the live record; an ID the live store lacks adds none.
        if (TfrmTills* t = TfrmTills::Instance())
            if (const uint8_t* live = t->LiveTill(tillId)) t->ggTillListAdd(live);
        if (updates::TfrmUpdate* u = updates::TfrmUpdate::Instance()) u->RefreshOnlineStates();
    };
    hooks.refreshUpdateColumn = [] {
        if (TfrmTills* t = TfrmTills::Instance()) t->RefreshUpdateColumn();
    };
}

} // namespace setup::tills
