#include "shell/entry/programinstall.h"

#include "dispatch/programinstall.h"
#include "localdb/programinstall.h"
#include "sales/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/kmbridge.h"
#include "shell/modulelaunch.h"
#include "shell/programhooks.h"
#include "shell/startup.h"
#include "tillstore/activetills.h"
#include "tillstore/programinstall.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/updateflags.h"
#include "updates/programinstall.h"

namespace shell {

namespace {
// The shell's own hooks, filled with what the shell itself does.
void installShell() {
    ProgramHooks& h = Hooks();
    h.kitchenMonitorInit = [] { return KMInit(nullptr); };
    h.modifyDialogsOpen = [] { return !ModuleLauncher::CloseModuleDialogs(); };
    h.showLogon = [] {
        if (TfrmMainUi* ui = MainUi()) ui->ShowLogon();
    };
}

// The till side's hooks that the till store and the shell serve.
void installTillSide() {
    tillstore::InstallIntoProgram();
    tillstore::SaleAmountHooks h = tillstore::SaleAmountHooksInForce();
    h.markTillsForMember = [](uint32_t member) {
        if (tillstore::RecordStores* stores = tillstore::RecordStores::instance())
            tillstore::SetTerminalsMemberFlag(stores->tills(), member);
    };
    h.tillOnline = [](uint16_t tillId) {
        tillstore::SRMStruct endpoint;
        tillstore::TActiveTills* online = tillstore::OnlineTills();
        return online && online->FindTill(tillId, endpoint);
    };
    h.currencySymbol = GetCurrencySymbol;
    tillstore::SetSaleAmountHooks(std::move(h));
}
} // namespace

void InstallProgram() {
    installShell();
    installTillSide();
    localdb::InstallIntoProgram();
    dispatch::InstallIntoProgram();
    sales::InstallIntoProgram();
    updates::InstallIntoProgram();
}

} // namespace shell
