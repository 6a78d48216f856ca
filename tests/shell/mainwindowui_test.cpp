/*
 * Drives a real main window through its menu items and checks its start states, the quit path and
 * the sales check mark. A test stores its settings first and then calls start(), because the
 * expected menu states come from what was stored before the window was created. Questions and
 * warnings land in lists instead of dialogs, so a test can compare their exact text, and the
 * answer flag decides how a question is answered. Program state is set up around each test, and
 * the window is destroyed before that state ends.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "components/nubospanel.h"
#include "platform/mainthread.h"
#include "platform/settings.h"
#include "services/activityqueue.h"
#include "shell/fMainUi.h"
#include "shell/fMainWiring.h"
#include "shell/fmain.h"
#include "services/programhooks.h"
#include "services/registry.h"
#include "tests/shell/programstate.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"

using namespace shell;
using namespace services;

namespace {

// The program's main window with its controls, created as start-up does.
class MainWindowUi : public ::testing::Test {
protected:
    // Creates no window, so that a test can still change settings before it calls start().
    void SetUp() override {
        mainwindowtest::startProgramState();
    }
    void TearDown() override {
        // Left to the fixture's own destruction, the window would outlive the program state ended
        // on the next line.
        window.reset();
        mainwindowtest::endProgramState();
    }
    void start() {
        // The quit test calls start() twice, so a queue that already exists is kept.
        if (!services::ActivityQueue()) services::CreateActivityQueue();
        window = std::make_unique<TfrmMain>();
        // The reply is read when the question is asked, so a test can change the answer between
        // two triggers on the same window.
        window->confirm = [this](const QString& text) {
            questions << text;
            return answer;
        };
        window->warn = [this](const QString& text, const QString&) { warnings << text; };
        // Runs after both callbacks are set, so a message raised during creation is recorded too.
        window->FormCreate();
        ui = MainUi();
        ASSERT_NE(ui, nullptr);
        ASSERT_EQ(ui->window(), window.get());
    }
    QAction* item(const char* name) { return ui->item(QLatin1String(name)); }

    testsupport::TempProgramFolder home;
    std::unique_ptr<TfrmMain> window;
    TfrmMainUi* ui = nullptr;
    QStringList questions, warnings;
    bool answer = true;
};

} // namespace

TEST_F(MainWindowUi, FileModeStartStates) {
    tillstore::SystemSettings().setUpdateOptions(0x06);
    tillstore::SystemSettings().setSalesIntake(0);
    services::WriteRegInteger("SystemNoTillResets", 1, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
    WriteRegInteger("SplitATW", 1, services::regsection::SystemSettings, HKEY_LOCAL_MACHINE);
    start();
    EXPECT_TRUE(item("PreparationInstructions1")->isVisible());
    EXPECT_FALSE(item("TableRestore1")->isVisible());
    EXPECT_FALSE(item("RequestUpdates1")->isVisible());
    EXPECT_FALSE(item("miForceDeviceOnline")->isVisible());
    EXPECT_TRUE(item("NoResetTills1")->isChecked());
    EXPECT_FALSE(item("NoRAMUpdates1")->isChecked());
    EXPECT_FALSE(item("Update1")->isChecked());
    EXPECT_TRUE(item("smuPLU")->isChecked());
    EXPECT_FALSE(item("smuMember")->isChecked());
    EXPECT_FALSE(item("Sales2")->isChecked());
    EXPECT_TRUE(item("SplitATW1")->isChecked());
    EXPECT_FALSE(ui->pnlUpdateATW->isHidden());
    // Without a layout key the window is 600 high.
    EXPECT_EQ(window->height(), 600);
}

TEST_F(MainWindowUi, SqlModeStartStates) {
    // In SQL mode the visibility of the four items checked first is the reverse of the file-mode
    // test.
    tillstore::SystemSettings().setSqlMode(1);
    tillstore::SystemSettings().setUpdateOptions(0);
    services::WriteRegInteger("ForceDeviceOnline", 1, services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
    start();
    EXPECT_FALSE(item("PreparationInstructions1")->isVisible());
    EXPECT_TRUE(item("TableRestore1")->isVisible());
    EXPECT_TRUE(item("RequestUpdates1")->isVisible());
    EXPECT_TRUE(item("miForceDeviceOnline")->isVisible());
    EXPECT_TRUE(item("miForceDeviceOnline")->isChecked());
    ui->UpdateViewMenus();
    EXPECT_EQ(item("RequestUpdates1")->text(), "Request Priority Msgs");
}

TEST_F(MainWindowUi, QuitSavesTheLayoutThatTheNextStartRestores) {
    start();
    window->show();
    window->move(30, 20);
    window->resize(1000, 700);
    ui->DockToolBar(ui->docBottom);
    // The item starts unchecked, so one trigger checks it; the quit must then store 1 and the next
    // start must show it checked.
    item("NoRAMUpdates1")->trigger();
    // A refused quit asks its question but saves nothing, which the missing layout key shows.
    answer = false;
    item("Exit1")->trigger();
    EXPECT_EQ(questions, QStringList{"Are you sure you wish to Quit?"});
    EXPECT_FALSE(platform::SettingsStore::user().keyExists(QLatin1String(components::kMainPropertiesKey)));
    answer = true;
    item("Exit1")->trigger();
    window.reset();
    EXPECT_EQ(services::ReadRegInteger("SystemNoRAMUpdates", services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE, -1), 1);
    EXPECT_TRUE(platform::SettingsStore::user().readInteger(services::RegSectionKey(services::regsection::StatusBar), "pnlLogoff"));
    EXPECT_EQ(services::ReadRegInteger("ATWPanelAlign", services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE, -1), 5);

    // Both windows live in one process, so the state left by the first quit is cleared before the
    // second start.
    platform::resumeRunning();
    ShuttingDown = 0;
    // Replaces both window and ui, so the checks below read the new window.
    start();
    EXPECT_EQ(window->size(), QSize(1000, 700));
    EXPECT_EQ(window->pos(), QPoint(30, 20));
    EXPECT_EQ(ui->toolBarDock(), ui->docBottom);
    EXPECT_TRUE(item("NoRAMUpdates1")->isChecked());
}

TEST_F(MainWindowUi, ModuleDialogOpenRefusesTheQuit) {
    services::Hooks().modifyDialogsOpen = [] { return true; };
    start();
    item("Exit1")->trigger();
    EXPECT_EQ(warnings, QStringList{"Close all Modify dialods before exiting!"});
    EXPECT_TRUE(questions.isEmpty());
}

// The "&Sales" check mark follows a changed sales-intake setting on the
// second timer tick that finds them different, not on the first; the
// window's own timer does it.
TEST_F(MainWindowUi, SalesCheckMarkFollowsTheSettingOnTheSecondTick) {
    tillstore::SystemSettings().setSalesIntake(0);
    start();
    // With the timer stopped, the direct calls below are the only ticks, which makes the count
    // exact.
    window->Timer1->stop();
    ASSERT_FALSE(item("Sales2")->isChecked());
    tillstore::SystemSettings().setSalesIntake(1);
    SyncSalesMenuCheck(*window);
    EXPECT_FALSE(item("Sales2")->isChecked());
    SyncSalesMenuCheck(*window);
    EXPECT_TRUE(item("Sales2")->isChecked());
    EXPECT_TRUE(window->salesChecked);
    SyncSalesMenuCheck(*window);   // in step: nothing counts
    EXPECT_TRUE(item("Sales2")->isChecked());

    tillstore::SystemSettings().setSalesIntake(0);
    // Setting and check mark differ again here, 0 against checked, and no direct call follows, so
    // only the running timer can clear the mark.
    window->Timer1->start();
    EXPECT_TRUE(testsupport::waitFor([&] { return !item("Sales2")->isChecked(); }, testsupport::WaitLimitAfter(10000)));
}
