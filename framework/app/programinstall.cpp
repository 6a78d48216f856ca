/*
 * Forces creation of the shared utility object, then registers an opener that passes the dialog's
 * owner to OpenAboutBox.
 */
#include "framework/app/programinstall.h"

#include "framework/app/fAbout.h"
#include "framework/common/common.h"
#include "services/dialogregistry.h"

namespace framework {

void InstallIntoProgram() {
    Common();
    services::RegisterDialog(services::DialogId::About, [](QWidget* owner) { OpenAboutBox(owner); });
}

} // namespace framework
