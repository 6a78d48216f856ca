/*
 * Answers for the main window what the launch commands, the module launcher, the tool buttons and
 * the tool commands ask of it. The constructor registers the dialog openers, Started() opens the
 * command endpoint and fills the tool bar, and Stopping() undoes both. Most answers are passed on
 * to the window's user interface or to a service hook; where that is not there, the call does
 * nothing or gives a neutral value such as null or false.
 */
#include "shell/fMainLaunch.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

#include "components/fTableManager.h"
#include "platform/localtables.h"
#include "components/fToolbarConfig.h"
#include "components/fTillTest.h"
#include "components/htmlhelp.h"
#include "services/activityqueue.h"
#include "services/dialogregistry.h"
#include "shell/editions.h"
#include "shell/fMainUi.h"
#include "shell/fMainWiring.h"
#include "shell/fmain.h"
#include "services/kmbridge.h"
#include "shell/logon.h"
#include "services/programhooks.h"
#include "shell/startup.h"
#include "tillstore/systemsettings.h"

namespace shell {

namespace {

// Stands in while the local database is not there: no rows, nothing stored.
class NoToolButtonTable : public components::ToolButtonTable {
public:
    std::vector<components::BTS> displayedRows() override { return {}; }
    std::vector<components::BTS> rowsOfApplicationType(int32_t) override { return {}; }
    // False reports that no such button exists; the caller's record is left untouched.
    bool selectButton(int32_t, components::BTS&) override { return false; }
    void saveButton(components::BTS&) override {}
    void clearButtons() override {}
};

// One shared object is enough because it holds no state, and being static it outlives every
// reference handed out.
NoToolButtonTable& noTable() {
    static NoToolButtonTable table;
    return table;
}

void reportToolButtonError(const std::exception& e) {
    services::PostActivityLine(QStringLiteral("Tool buttons: ") + QString::fromLocal8Bit(e.what()), platform::Listed);
}

} // namespace


// commands_ and launcher_ receive this object while it is still being built. table_, ownPrograms_
// and toolbarConfig_ are declared after them and do not exist yet, so neither constructor may call
// back into the host.
MainWindowLaunch::MainWindowLaunch(TfrmMain& window) : window_(window), commands_(*this), launcher_(*this) {
    if (TfrmMainUi* ui = MainUi()) ui->host().loadUserToolButtons = [this] { ReloadToolButtons(); };
    services::RegisterDialog(services::DialogId::ToolbarConfig, [this](QWidget* owner) {
        // A second request brings the open window to the front instead of making another.
        if (components::TfrmToolbarConfig* open = components::TfrmToolbarConfig::instance()) {
            open->raise();
            open->activateWindow();
            return;
        }
        toolbarConfig_ = new components::TfrmToolbarConfig(*this, owner);
        toolbarConfig_->open();
    });
    // The menu commands that reach the module libraries and the data-access
    // module.
    RegisterDialog(services::DialogId::LanguageSetup,
                   [this](QWidget*) { launcher_.InvokeModuleDialog(QStringLiteral("DialogInvokeHandleClerk"), QLatin1String(kLanguageLibrary)); });
    RegisterDialog(services::DialogId::PluNotes,
                   [this](QWidget*) { launcher_.InvokeModuleDialog(QStringLiteral("DialogInvokeHandlePath"), QStringLiteral("Pennock.dll")); });
    RegisterDialog(services::DialogId::RequestExchangeSales, [](QWidget*) { RequestExchangeSales(); });
    // One till test window at a time; the menu does nothing while it is open.
    RegisterDialog(services::DialogId::TillTest, [](QWidget* owner) {
        if (components::TfrmTillTest::instance()) return;
        (new components::TfrmTillTest(owner))->open();
    });
    RegisterDialog(services::DialogId::TableManager, [](QWidget* owner) {
        if (components::TfrmTableManager* open = components::TfrmTableManager::instance()) {
            open->raise();
            open->activateWindow();
            return;
        }
        // The table manager works on the local database; without a query to reach it through, the
        // command does nothing.
        platform::LocalQuery* q = services::MainServices().generalQuery ? services::MainServices().generalQuery() : nullptr;
        if (!q) return;
        // "Unlock Table" goes to the dispatch's table-changed hook, which
        // does nothing with the table number.
        (new components::TfrmTableManager(q->database(), {}, owner))->open();
    });
    RegisterDialog(services::DialogId::Help, [](QWidget* owner) {
        components::CallHtmlHelp(owner, components::HelpFileName() + QStringLiteral("::/main.htm"),
                                 components::HH_DISPLAY_TOPIC, {});
    });
    // The item has toggled its own check mark when this runs.
    RegisterDialog(services::DialogId::ForceDeviceOnline, [this](QWidget*) {
        TfrmMainUi* ui = MainUi();
        if (!ui) return;
        // The menu item leads: its new check mark is copied to the window's flag, which is then
        // written out.
        window_.forceDeviceOnline = ui->item(QStringLiteral("miForceDeviceOnline"))->isChecked();
        WriteForceDeviceOnline(window_.forceDeviceOnline);
    });
}

// Several openers capture this object, so every id registered in the constructor is given an empty
// opener here; one left out could later be called on a destroyed object. A dialog added to the
// constructor needs its id in this list too.
MainWindowLaunch::~MainWindowLaunch() {
    // The dialog edits through this object: it goes first.
    for (services::DialogId id : {services::DialogId::ToolbarConfig, services::DialogId::LanguageSetup, services::DialogId::PluNotes,
                        services::DialogId::RequestExchangeSales, services::DialogId::ForceDeviceOnline, services::DialogId::Help,
                        services::DialogId::TillTest, services::DialogId::TableManager})
        services::RegisterDialog(id, {});
    // The QPointer turns null when the dialog has already been deleted, and deleting null does
    // nothing.
    delete toolbarConfig_.data();
    // This may be the second run, after the window's own call at the start of its destruction, so
    // the steps in Stopping() must bear repeating.
    Stopping();
}

// A failure to listen is only reported; the tool bar is loaded all the same.
void MainWindowLaunch::Started() {
    if (!commands_.listen())
        services::PostActivityLine(QStringLiteral("Launch commands cannot be received"), platform::Listed);
    ReloadToolButtons();
}

void MainWindowLaunch::Stopping() {
    commands_.close();
    if (TfrmMainUi* ui = MainUi()) components::ClearToolButtons(ui->tbrToolButtons);
    // The query goes with the local database, closed later in the destruction.
    table_.reset();
}

// LoadUserToolButtons calls back into this object for what it needs of the window. Only a table
// error is caught here; any other exception goes on to the caller.
void MainWindowLaunch::ReloadToolButtons() {
    TfrmMainUi* ui = MainUi();
    if (!ui) return;
    try {
        components::LoadUserToolButtons(*this, ui->mnuMain, ui->PopupMenu2);
    } catch (const components::ToolButtonTableError& e) {
        reportToolButtonError(e);
    }
}

// ---- LaunchCommandHost

bool MainWindowLaunch::sqlMode() const { return tillstore::SystemSettings().sqlMode() != 0; }

// An open modal dialog is raised and the command dropped, whatever its number. Otherwise the
// command is mapped by its distance from lcKeypads: lcKeypads + 2 opens the dialog two places
// after DialogId::Keypads. The ids up to lcSystem must therefore stand in the same order in both
// enumerations.
void MainWindowLaunch::openSetupDialog(int32_t command) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (command < lcKeypads || command > lcSystem) return;
    services::OpenDialog(services::DialogId(int(services::DialogId::Keypads) + command - lcKeypads), &window_);
}

bool MainWindowLaunch::closeModuleDialogs() { return ModuleLauncher::CloseModuleDialogs(); }

bool MainWindowLaunch::modalFormActive() const { return QApplication::activeModalWidget() != nullptr; }

void MainWindowLaunch::showWarning(const QString& text, const QString& caption) {
    if (window_.warn) window_.warn(text, caption);
}

// With no confirm function set the answer is no, so the question is never taken as agreed.
bool MainWindowLaunch::confirm(const QString& text) { return window_.confirm && window_.confirm(text); }

void MainWindowLaunch::saveWindowLayout() { SaveMainWindowLayout(); }

// The queued call lets the caller return before the window starts to close. It is posted to the
// application object rather than the window, so it still runs if the window goes first; the
// QPointer is then null and the event loop is ended with code 0 instead.
void MainWindowLaunch::terminateApplication() {
    // The window's own orderly end, once the events already posted have run.
    QPointer<TfrmMain> w(&window_);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [w] {
            if (w) w->Exit2Click();
            else QCoreApplication::exit(0);
        },
        Qt::QueuedConnection);
}

void MainWindowLaunch::setActivityWindowAlone(bool alone) {
    if (TfrmMainUi* ui = MainUi()) ui->SetActivityWindowAlone(alone);
}

void MainWindowLaunch::modemReset(int32_t portIndex) {
    if (services::MainServices().modemReset) services::MainServices().modemReset(portIndex);
}

// ---- ModuleLaunchHost

uintptr_t MainWindowLaunch::mainWindowHandle() const { return uintptr_t(window_.internalWinId()); }

// Gives 0 both when nobody is logged on and when the logon has no clerk record; loggedOnClerkId()
// keeps the two apart.
int32_t MainWindowLaunch::logonClerkId() const { return loggedOnClerkId().value_or(0); }

namespace {
// The callback is a plain function pointer with no room for an object, so the hook is looked up at
// each call. A hook set after the pointer was handed out is still reached.
extern "C" void suiteRestore(const char* text, int32_t) {
    if (services::Hooks().suiteRestore) services::Hooks().suiteRestore(text);
}
} // namespace

SuiteRestoreCallbackFn MainWindowLaunch::suiteRestoreCallback() const { return &suiteRestore; }

// The check needs the local form of the path, while LaunchToolProgram is given the path as the
// rule made it.
void MainWindowLaunch::LaunchCashUpProgram() {
    const QString path = components::ApplyToolPathRule(QLatin1String(CashUpProgram));
    // A tool program that does not start is not reported; the cash-up
    // command says why nothing opened.
    if (!QFileInfo(components::LocalPath(path)).isExecutable()) {
        services::PostActivityLine(QStringLiteral("Cash Up: no cash-up program %1").arg(components::LocalPath(path)),
                                   platform::Listed);
        return;
    }
    components::LaunchToolProgram(*this, path);
}

// ---- components::ToolButtonHost

QToolBar* MainWindowLaunch::toolButtonBar() { return MainUi() ? MainUi()->tbrToolButtons : nullptr; }
QMenuBar* MainWindowLaunch::mainMenu() { return MainUi() ? MainUi()->mnuMain : nullptr; }
QMenu* MainWindowLaunch::trayPopupMenu() { return MainUi() ? MainUi()->PopupMenu2 : nullptr; }

bool MainWindowLaunch::corporateFlag() const { return corporateLink(); }

bool MainWindowLaunch::clerkLogonRequired() const { return MainUi() && MainUi()->clerkLogonRequired(); }

// No value means nobody is logged on; 0 means a logon without a clerk record.
std::optional<int32_t> MainWindowLaunch::loggedOnClerkId() const {
    if (!LoggedOn()) return std::nullopt;
    const TLogonClerk& clerk = LogonClerk();
    return clerk.Clerk ? clerk.Clerk->ID : 0;
}

std::optional<std::array<uint8_t, 50>> MainWindowLaunch::clerkAccessRights() const {
    if (!LoggedOn()) return std::nullopt;
    return LogonClerk().Rights;
}

void MainWindowLaunch::sizeToolButton(QToolButton* button) {
    ApplyToolButtonStyle(button, sqlMode(), tillstore::SystemSettings().toolbarCaptionsBelow() != 0);
}

// RunToolCommand works through this object as its host. A table error ends here as an activity
// line and does not reach whoever passed on the click.
void MainWindowLaunch::toolCommandClicked(int32_t tag) {
    try {
        RunToolCommand(*this, tag);
    } catch (const components::ToolButtonTableError& e) {
        reportToolButtonError(e);
    }
}

void MainWindowLaunch::invokeModuleDialog(const QString& functionName, const QString& libraryPath) {
    launcher_.InvokeModuleDialog(functionName, libraryPath);
}

void MainWindowLaunch::openDialog(int32_t command, int32_t data) { commands_.OpenDialog(command, data); }

// Without the local database no buttons are added, and the caller is not told.
void MainWindowLaunch::addDefaultToolButtons(bool kitchenMonitorPresent) {
    platform::LocalQuery* q = services::MainServices().generalQuery ? services::MainServices().generalQuery() : nullptr;
    if (q) AddDefaultToolButtons(*q, kitchenMonitorPresent);
}

bool MainWindowLaunch::kitchenMonitorPresent() { return services::KMInit(nullptr); }

components::ToolButtonTable& MainWindowLaunch::toolButtonTable() {
    if (!table_) {
        // The local database exists only from the window's creation on.
        platform::LocalQuery* q = services::MainServices().generalQuery ? services::MainServices().generalQuery() : nullptr;
        if (!q) return noTable();
        table_ = std::make_unique<components::LocalToolButtonTable>(*q);
    }
    return *table_;
}

// The list from LaunchedPrograms() goes first; the object's own list serves only while there is
// none. The choice is made anew at each call, so callers should not assume they get the same list
// every time.
components::StartedPrograms& MainWindowLaunch::startedPrograms() {
    if (components::StartedPrograms* programs = LaunchedPrograms()) return *programs;
    return ownPrograms_;
}

// ---- ToolCommandHost

void MainWindowLaunch::toolButtonClick(int32_t tag) { components::ToolButtonClick(*this, tag); }

int MainWindowLaunch::editionLevel() const { return EditionLevel(); }

tillstore::TradingDateStruct MainWindowLaunch::tradingDate() const { return TradingDateRecord(); }

void MainWindowLaunch::launchReportModule(int32_t reportListMode, double tradeDayStart, const QString& text) {
    launcher_.CallLaunchReportModule(reportListMode, tradeDayStart, text);
}

void MainWindowLaunch::exportRPLFile(const QString& fileName, const std::array<bool, 14>& sections) {
    // With no hook set nothing is exported, and the caller gets no sign of it.
    if (services::MainServices().exportRPLFile) services::MainServices().exportRPLFile(fileName, sections);
}

void MainWindowLaunch::openFerrow() {
    if (services::MainServices().openFerrow) services::MainServices().openFerrow();
}

} // namespace shell
