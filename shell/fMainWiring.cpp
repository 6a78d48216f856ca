/*
 * Connects the main window's controls to the window and to the service layers, so that neither
 * side has to know the other. AttachMainUi fills a MainUiHost with lambdas and builds the
 * controls, MainUiCreated later brings menus and layout in line with the window's fields and the
 * settings, and MainUiDestroying takes state back before the controls go. In the other direction,
 * WindowView lets services reach the status bar, menu ticks and modem reset. Apart from
 * AttachMainUi, the code finds the controls through MainUi() at each call and does nothing to them
 * while that is null.
 */
#include "shell/fMainWiring.h"

#include <QAction>
#include <QCoreApplication>
#include <QHeaderView>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTreeWidget>

#include "modules/location/corvixmodule.h"
#include "platform/libraries.h"
#include "platform/programfolder.h"
#include "shell/fMainLaunch.h"
#include "shell/fMainUi.h"
#include "shell/fmain.h"
#include "shell/mainlayout.h"
#include "services/modulebinder.h"
#include "services/mainstate.h"
#include "services/programhooks.h"
#include "shell/toolbuttontable.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/updateflags.h"

namespace shell {

namespace {
// The hook is a function-local static, so it is built on first use and can be reached from other
// static initialisers whatever their order.
platform::Hook<platform::LocalDatabase*()>& logonDatabase() {
    static platform::Hook<platform::LocalDatabase*()> db{"shell.logonDatabase"};
    return db;
}
// Listed from the start, so a program that never installs it says so.
[[maybe_unused]] const bool logonDatabaseListed = (logonDatabase(), true);
} // namespace

void SetLogonDatabase(std::function<platform::LocalDatabase*()> database) { logonDatabase() = std::move(database); }

namespace {
// The window as the links, dispatch and updates see it.
class WindowView final : public services::MainWindowView {
public:
    // Holds the window by reference, so the view must not outlive it. The controls are looked up
    // per call, so the view may be made before they exist.
    explicit WindowView(TfrmMain& window) : window_(window) {}
    QWidget* widget() override { return &window_; }
    bool hasStatusBar() const override { return statusUi() != nullptr; }
    void clearStatusBar() override {
        if (TfrmMainUi* ui = statusUi()) ui->ClearStatusBar();
    }
    void addStatusBarControl(QWidget* control, int stretch) override {
        if (TfrmMainUi* ui = statusUi()) ui->AddStatusBarControl(control, stretch);
    }
    // Without controls both functions are dropped, not kept for later, so call this after
    // AttachMainUi. UpdateCommandStates must follow the assignments, because a command whose host
    // function is empty is disabled.
    void setLinkCommands(std::function<void()> resetSaleStats, std::function<void(bool)> setReceiptDetailed) override {
        TfrmMainUi* ui = MainUi();
        if (!ui) return;
        ui->host().resetSaleStats = std::move(resetSaleStats);
        ui->host().setReceiptDetailed = std::move(setReceiptDetailed);
        ui->UpdateCommandStates();
    }
    // An unknown item name is ignored. A real change of tick emits toggled, so setting
    // NoResetTills1 or NoRAMUpdates1 here also changes the window's field.
    void setMenuChecked(const QString& itemName, bool checked) override {
        if (TfrmMainUi* ui = MainUi())
            if (QAction* item = ui->item(itemName)) item->setChecked(checked);
    }
    // False means the window has no launch object and nothing was posted; true says only that the
    // request was handed on.
    bool postModemReset(int slot) override {
        MainWindowLaunch* launch = window_.launch();
        if (!launch) return false;
        launch->launchCommands().PostModemReset(slot);
        return true;
    }
    void refresh() override { window_.update(); }

private:
    // Null also while the controls exist but the status panel does not, which turns the status bar
    // calls into no-ops.
    static TfrmMainUi* statusUi() {
        TfrmMainUi* ui = MainUi();
        return ui && ui->pnlStatus ? ui : nullptr;
    }
    TfrmMain& window_;
};
} // namespace

std::unique_ptr<services::MainWindowView> MakeMainWindowView(TfrmMain& window) {
    return std::make_unique<WindowView>(window);
}

void AttachMainUi(TfrmMain& w) {
    MainUiHost host;
    // The hook is read at each call, so a database function installed after the controls were
    // built still takes effect.
    host.localDatabase = []() -> platform::LocalDatabase* { return logonDatabase() ? logonDatabase()() : nullptr; };
    host.modifyDialogsOpen = [] { return services::Hooks().modifyDialogsOpen && services::Hooks().modifyDialogsOpen(); };
    host.saveGlobalSettings = [] { SaveGlobalSettings(); };
    host.requestTillUpdatesNow = [] { services::RequestTillUpdatesNow(); };
    host.displayTextBelow = [&w](bool below) {
        ApplyDisplayTextBelow(&w, below, tillstore::SystemSettings().sqlMode() != 0);
    };
    host.cashUpProgram = [&w] {
        if (MainWindowLaunch* launch = w.launch()) launch->LaunchCashUpProgram();
    };
    host.exitProgram = [&w] { w.Exit1Click(); };
    host.trayExit = [&w] { w.Exit2Click(); };
    // Before the message loop runs, ending it must wait until it has begun.
    host.terminateApplication = [] {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    };
    host.resetTillReportFlags = [] {
        if (tillstore::RecordStores* stores = tillstore::RecordStores::instance())
            tillstore::SetTerminalsResetSalesFlag(stores->tills());
    };
    host.statusbarResetTime = &w.statusbarResetTime;
    // The caption is dropped because the window's confirm takes only the text. With no confirm
    // function set, the answer is no.
    host.confirm = [&w](const QString& text, const QString&) { return w.confirm && w.confirm(text); };
    host.warn = [&w](const QString& text, const QString& caption) {
        if (w.warn) w.warn(text, caption);
    };
    auto* ui = new TfrmMainUi(&w, std::move(host));
    // Ticks are set before toggled is connected, so only later changes write back to the window's
    // fields.
    ui->item(QStringLiteral("NoResetTills1"))->setChecked(w.noTillResets);
    ui->item(QStringLiteral("NoRAMUpdates1"))->setChecked(w.noRamUpdates);
    QObject::connect(ui->item(QStringLiteral("NoResetTills1")), &QAction::toggled, &w, [&w](bool on) { w.noTillResets = on; });
    QObject::connect(ui->item(QStringLiteral("NoRAMUpdates1")), &QAction::toggled, &w, [&w](bool on) { w.noRamUpdates = on; });
    if (w.trayEnabled) ui->SetTrayIconActive(true);
}

// Needs the controls from AttachMainUi. Each item name used here must match one the menus build,
// since the result is dereferenced at once.
void MainUiCreated(TfrmMain& w) {
    TfrmMainUi* ui = MainUi();
    if (!ui) return;
    ui->tiKelvo->setToolTip(w.trayHint);
    ui->ShowUpdateMenuChecks();
    ui->item(QStringLiteral("Sales2"))->setChecked(w.salesChecked);
    ui->item(QStringLiteral("Detail1"))->setChecked(w.detailChecked);
    QAction* force = ui->item(QStringLiteral("miForceDeviceOnline"));
    force->setChecked(w.forceDeviceOnline);
    force->setVisible(w.forceDeviceOnlineVisible);
    ui->item(QStringLiteral("PreparationInstructions1"))->setVisible(w.pluNotesVisible);
    ui->item(QStringLiteral("TableRestore1"))->setVisible(w.tableRestoreVisible);
    ui->item(QStringLiteral("RequestUpdates1"))->setVisible(w.requestUpdatesVisible);
    ui->item(QStringLiteral("RequestExchangeSales1"))->setVisible(w.requestUpdatesVisible);
    ui->item(QStringLiteral("Displaytextbelow1"))->setChecked(tillstore::SystemSettings().toolbarCaptionsBelow() != 0);
    if (tillstore::SystemSettings().corporateLink() != 0) {
        ui->ShowCorporatePage();
        // The corporate page's sites tab is the location module's, bound by
        // name from the library the program links (inert outside SQL mode,
        // where the module was not started).
        if (auto sites = platform::resolveFunction<decltype(&::LocationModuleCorporateSites)>(
                QStringLiteral("Corvix.dll"), "LocationModuleCorporateSites"))
            sites(ui->pgeCorp);
    }
    ui->pnlATWHost->show();
    // The stored layout is loaded first and the split tick set next, so the lists are laid out
    // with both in place.
    ui->LoadWindowLayout();
    ui->item(QStringLiteral("SplitATW1"))->setChecked(w.splitATW);
    ui->LayoutActivityPanels();
    ui->lstATW->resizeColumnToContents(0);
    ui->lstUpdateATW->resizeColumnToContents(0);
}

// Brings the "Sales2" tick in line with the setting, but acts only on every second call that finds
// a difference. From a counter of 0, the first such call makes it 1 and returns; the next makes it
// 2 and applies the setting. Calls that find no difference leave the counter alone, so the two
// need not be consecutive. Without the menu item, the window's own field is compared instead.
void SyncSalesMenuCheck(TfrmMain& w) {
    TfrmMainUi* ui = MainUi();
    QAction* sales = ui ? ui->item(QStringLiteral("Sales2")) : nullptr;
    const bool setting = tillstore::SystemSettings().salesIntake() != 0;
    if ((sales ? sales->isChecked() : w.salesChecked) == setting) return;
    if (++w.salesMenuSyncCounter % 2 != 0) return;
    w.salesChecked = setting;
    if (sales) sales->setChecked(setting);
}

void SaveMainWindowLayout() {
    if (TfrmMainUi* ui = MainUi()) ui->SaveWindowLayout();
}

// Must run while the controls are alive, since it reads their ticks and sizes. The split tick has
// no toggled connection here, so this is where it gets back to the window; the general window
// layout is saved separately by SaveMainWindowLayout.
void MainUiDestroying(TfrmMain& w) {
    TfrmMainUi* ui = MainUi();
    if (!ui) return;
    ui->SaveStatusBarLayout();
    ui->SaveActivityPanelLayout();
    w.noTillResets = ui->item(QStringLiteral("NoResetTills1"))->isChecked();
    w.noRamUpdates = ui->item(QStringLiteral("NoRAMUpdates1"))->isChecked();
    w.splitATW = ui->item(QStringLiteral("SplitATW1"))->isChecked();
}

} // namespace shell
