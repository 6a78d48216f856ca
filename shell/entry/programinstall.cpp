#include "shell/entry/programinstall.h"

#include "backoffice/builders.h"
#include "backoffice/programinstall.h"
#include "backoffice/tillrecords.h"
#include "backoffice/tillrequests.h"
#include "cards/programinstall.h"
#include "comms/programinstall.h"
#include "comms/setup/programinstall.h"
#include "components/fDialog.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/programinstall.h"
#include "dispatch/programinstall.h"
#include "framework/app/programinstall.h"
#include "framework/bo/programinstall.h"
#include "links/programinstall.h"
#include "localdb/programinstall.h"
#include "modules/framework/programinstall.h"
#include "modules/location/programinstall.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockkinds.h"
#include "objects/stock/stockprogram.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/programinstall.h"
#include "objects/venue/tillkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/programinstall.h"
#include "reports/emailreportobjects.h"
#include "reports/programinstall.h"
#include "reports/timeattendance.h"
#include "sales/programinstall.h"
#include "services/dialogregistry.h"
#include "services/kmbridge.h"
#include "services/languagebinding.h"
#include "services/mainstate.h"
#include "services/programhooks.h"
#include "setup/keypad/programinstall.h"
#include "setup/rpl/programinstall.h"
#include "setup/rpl/rplimport.h"
#include "setup/system/programinstall.h"
#include "setup/tills/programinstall.h"
#include "shell/editions.h"
#include "shell/fMainUi.h"
#include "shell/fMainWiring.h"
#include "shell/fMinorAlert.h"
#include "shell/fmain.h"
#include "shell/logon.h"
#include "shell/modulelaunch.h"
#include "shell/startup.h"
#include "shell/toolbuttontable.h"
#include "tillstore/programinstall.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "updates/programinstall.h"

namespace shell {

namespace {

// The shell's own hooks, filled with what the shell itself does.
void installShell() {
    // The one state of the main window's switches, owned by the program and
    // shown by its window; the folders below read it.
    static services::MainWindowState state;
    static services::ScopedMainState installed(state);
    services::ProgramHooks& h = services::Hooks();
    h.kitchenMonitorInit = [] { return services::KMInit(nullptr); };
    h.modifyDialogsOpen = [] { return !ModuleLauncher::CloseModuleDialogs(); };
    h.showLogon = [] {
        if (TfrmMainUi* ui = MainUi()) ui->ShowLogon();
    };
    // The setup dialogs open read-only for a clerk whose type may only read their area.
    components::SetLogonAccessLookup([](int area) -> std::optional<uint8_t> {
        const TLogonClerk& clerk = LogonClerk();
        const int32_t right = MapAccessRight(area, tillstore::SystemSettings().sqlMode() != 0);
        if (!clerk.Rights || right < 0 || right >= int32_t(clerk.Rights->size())) return std::nullopt;
        return (*clerk.Rights)[size_t(right)];
    });
    // The amounts the till side formats take the till text file's symbol.
    tillstore::SaleAmountHooks amounts = tillstore::SaleAmountHooksInForce();
    amounts.currencySymbol = GetCurrencySymbol;
    tillstore::SetSaleAmountHooks(std::move(amounts));
}

// In SQL mode the locations live in the back office: the Locations command
// opens the location module (libCorvix.so) through the module launcher, for
// the main window and the logged-on clerk; in file mode the set-up dialog.
class LocationModuleHost : public ModuleLaunchHost {
public:
    uintptr_t mainWindowHandle() const override {
        TfrmMain* w = MainWindow();
        return w ? uintptr_t(w->internalWinId()) : 0;
    }
    int32_t logonClerkId() const override {
        if (!LoggedOn())
            return 0;
        const TLogonClerk& clerk = LogonClerk();
        return clerk.Clerk ? clerk.Clerk->ID : 0;
    }
};

void openLocations(QWidget* owner) {
    if (tillstore::SystemSettings().sqlMode() == 0) {
        setup::tills::OpenLocationDialog(owner);
        return;
    }
    static LocationModuleHost host;
    ModuleLauncher launcher(host);
    launcher.InvokeModuleDialog(QStringLiteral("DialogInvokeHandleClerk"), QStringLiteral("Corvix.dll"));
}

// What the folders ask of the main window, once they are all in: the
// minors' error window, the Locations command (over the set-up dialog's),
// and what an RPL run does to the Update menu, the settings, the program's
// end and the trading date.
void installMainWindowServices() {
    reports::MinorAlerts().showMinorError = [](const QString& text) { ShowMinorError(text); };
    services::RegisterDialog(services::DialogId::Locations, openLocations);
    setup::rpl::RplRunServices& r = setup::rpl::RplServices();
    r.showUpdateMenuChecks = [] {
        if (TfrmMain* window = MainWindow()) window->ShowUpdateMenuChecks();
    };
    r.checkSelectiveUpdateItems = [](uint16_t word) {
        if (TfrmMain* window = MainWindow()) window->CheckSelectiveUpdateItems(word);
    };
    r.saveGlobalSettings = [] { SaveGlobalSettings(); };
    r.quitProgram = [] { RequestProgramClose(); };
    r.tradingDate = [] { return TradingDateRecord(); };
}

} // namespace

void DeclareBackOfficeTables() {
    // The units in the order InstallProgram installs them, so the columns
    // each declares join the others' for the same tables as they do there.
    objects::InstallVenueKinds();
    objects::InstallStockIntoProgram();
    objects::InstallEventsIntoProgram();
    objects::suites::InstallSuitesIntoProgram();
    reports::InstallEmailReportKind();
    objects::rows::InstallTillKinds();
    objects::rows::InstallStockKinds();
    objects::rows::InstallEventKinds();
    dataaccess::InstallDataAccessKinds();
    backoffice::DeclareBackOfficeRows();
    backoffice::DeclareBuilderRows();
}

void InstallProgram() {
    platform::InstallIntoProgram();
    // Texts are translated through the language library from the first one on.
    services::InstallLanguageBinding();
    framework::InstallIntoProgram();
    framework::bo::InstallIntoProgram();
    objects::InstallIntoProgram();
    objects::InstallStockIntoProgram();
    objects::InstallEventsIntoProgram();
    objects::suites::InstallSuitesIntoProgram();
    tillstore::InstallIntoProgram();
    installShell();
    localdb::InstallIntoProgram({
        [] { return AliasFolder(); },
        [] { return EditionLevel(); },
        [](platform::LocalQuery& query, bool kitchenMonitor) { AddDefaultToolButtons(query, kitchenMonitor); },
    });
    SetLogonDatabase(localdb::ProgramDatabaseConnection);
    dispatch::InstallIntoProgram();
    sales::InstallIntoProgram();
    cards::InstallIntoProgram();
    reports::InstallIntoProgram();
    links::InstallIntoProgram();
    updates::InstallIntoProgram();
    ::modules::framework::InstallIntoProgram();
    // The location module starts before the data-access module does.
    ::modules::location::InstallIntoProgram();
    dataaccess::InstallIntoProgram();
    backoffice::InstallIntoProgram();
    backoffice::InstallTillRequestsIntoProgram();
    setup::tills::InstallIntoProgram();
    setup::keypad::InstallIntoProgram();
    comms::setup::InstallIntoProgram([] { return EditionLevel(); });
    comms::InstallIntoProgram();
    setup::rpl::InstallIntoProgram();
    setup::system::InstallIntoProgram();
    installMainWindowServices();
}

} // namespace shell
