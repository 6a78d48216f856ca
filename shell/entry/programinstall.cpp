#include "shell/entry/programinstall.h"

#include "dispatch/programinstall.h"
#include "localdb/programinstall.h"
#include "sales/programinstall.h"
#include "shell/fMainUi.h"
#include "shell/kmbridge.h"
#include "shell/modulelaunch.h"
#include "shell/programhooks.h"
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
} // namespace

void InstallProgram() {
    installShell();
    localdb::InstallIntoProgram();
    dispatch::InstallIntoProgram();
    sales::InstallIntoProgram();
    updates::InstallIntoProgram();
}

} // namespace shell
