#include "setup/tills/programinstall.h"

#include <QApplication>

#include "services/dialogregistry.h"
#include "setup/tills/fClerk.h"
#include "setup/tills/fComboWizard.h"
#include "setup/tills/fMember.h"
#include "setup/tills/fPLU.h"
#include "setup/tills/fTills.h"

namespace setup::tills {

void OpenProductDialog(QWidget* owner) {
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
}

} // namespace setup::tills
