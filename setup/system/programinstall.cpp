#include "setup/system/programinstall.h"

#include "services/dialogregistry.h"
#include "setup/system/fSystem.h"
#include "setup/system/jobscheduler.h"

namespace setup::system {

platform::Hook<SaleableStockItemsFn>& SaleableStockItems() {
    static platform::Hook<SaleableStockItemsFn> hook("setup.saleableStockItems");
    return hook;
}

void InstallIntoProgram() {
    services::RegisterDialog(services::DialogId::SystemSetup, OpenSystemDialog);
    SchedulerInstallStep() = [](const QString& path) { InstallIntoUserCrontab(path); };
}

} // namespace setup::system
