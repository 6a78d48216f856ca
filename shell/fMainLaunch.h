#pragma once
// The main window's side of the launch commands, the module libraries, the
// user tool buttons and the messaging bridges: one object, owned by the
// window, that answers what each of those asks of the window.
//
// Main thread only. Built at the end of the window's construction; started
// when communications have started in the window's creation; stopped at the
// start of its destruction, before the ports and threads go.

#include "platform/hooks.h"
#include <array>
#include <functional>
#include <memory>

#include <QPointer>

#include "components/toolbuttons.h"
#include "services/programhooks.h"
#include "shell/launchcommands.h"
#include "shell/modulelaunch.h"
#include "shell/toolbuttontable.h"

namespace components {
class TfrmToolbarConfig;
}
namespace platform {
class LocalQuery;
}

namespace shell {

class TfrmMain;

// The file name of the suite's cash-up program in the program folder.
inline constexpr const char* CashUpProgram = "CXCashUp";

using services::MainServices;
using services::MainWindowServices;

class MainWindowLaunch : public LaunchCommandHost,
                         public ModuleLaunchHost,
                         public components::ToolButtonHost,
                         public ToolCommandHost {
public:
    explicit MainWindowLaunch(TfrmMain& window);
    ~MainWindowLaunch() override;

    // Communications have started (the messaging bridges with them): the
    // launch endpoint and the tool bar.
    void Started();
    // The endpoint closed and the tool bar emptied; the started programs are
    // asked to close when this object goes.
    void Stopping();

    LaunchCommands& launchCommands() { return commands_; }
    ModuleLauncher& moduleLauncher() { return launcher_; }
    // Rebuilds the tool bar and its menu entries; a table error is reported
    // as an activity line and leaves the bar as far as it was built.
    void ReloadToolButtons();
    // SQL mode's "Cash Up": the suite's cash-up program (CashUpProgram) from
    // the program folder, with the logged-on clerk; a copy still running
    // from an earlier start is left as it is.
    void LaunchCashUpProgram();

    // LaunchCommandHost
    bool sqlMode() const override;
    void openSetupDialog(int32_t command) override;
    bool closeModuleDialogs() override;
    bool modalFormActive() const override;
    void showWarning(const QString& text, const QString& caption) override;
    bool confirm(const QString& text) override;
    void saveWindowLayout() override;
    void terminateApplication() override;
    void setActivityWindowAlone(bool alone) override;
    void modemReset(int32_t portIndex) override;

    // ModuleLaunchHost
    uintptr_t mainWindowHandle() const override;
    int32_t logonClerkId() const override;
    SuiteRestoreCallbackFn suiteRestoreCallback() const override;

    // components::ToolButtonHost
    QToolBar* toolButtonBar() override;
    QMenuBar* mainMenu() override;
    QMenu* trayPopupMenu() override;
    bool corporateFlag() const override;
    bool clerkLogonRequired() const override;
    std::optional<int32_t> loggedOnClerkId() const override;
    std::optional<std::array<uint8_t, 50>> clerkAccessRights() const override;
    void sizeToolButton(QToolButton* button) override;
    void toolCommandClicked(int32_t tag) override;
    void invokeModuleDialog(const QString& functionName, const QString& libraryPath) override;
    void openDialog(int32_t command, int32_t data) override;  // also ToolCommandHost's
    void addDefaultToolButtons(bool kitchenMonitorPresent) override;
    bool kitchenMonitorPresent() override;
    components::ToolButtonTable& toolButtonTable() override;
    components::StartedPrograms& startedPrograms() override;

    // ToolCommandHost
    void toolButtonClick(int32_t tag) override;
    int editionLevel() const override;
    tillstore::TradingDateStruct tradingDate() const override;
    void launchReportModule(int32_t reportListMode, double tradeDayStart, const QString& text) override;
    void exportRPLFile(const QString& fileName, const std::array<bool, 14>& sections) override;
    void openFerrow() override;

private:
    TfrmMain& window_;
    LaunchCommands commands_;
    ModuleLauncher launcher_;
    std::unique_ptr<components::ToolButtonTable> table_;
    components::StartedPrograms ownPrograms_;
    QPointer<components::TfrmToolbarConfig> toolbarConfig_;
};

} // namespace shell
