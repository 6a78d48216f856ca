#include "backoffice/programinstall.h"

#include <memory>
#include <mutex>

#include "backoffice/builders.h"
#include "backoffice/edothread.h"
#include "backoffice/ftablerestore.h"
#include "backoffice/sqlmodehandlers.h"
#include "backoffice/source.h"
#include "backoffice/sqlsaleexport.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/sqlvalue.h"
#include "framework/db/zavaruviager.h"
#include "links/mainlinks.h"
#include "objects/stock/stock.h"
#include "objects/venue/systemoption.h"
#include "platform/mainthread.h"
#include "services/backofficeoutage.h"
#include "services/backofficestart.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "setup/system/programinstall.h"
#include "tillstore/datedfiles.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/updateflags.h"
#include "updates/sqldataaccesscore.h"
#include "updates/backoffice.h"

namespace backoffice {

namespace {
// Set while the program's application manager is the one made here.
bool ownManager = false;

// "Reset sales" for every till goes to the back office's update queue.
class BackOfficeTillUpdateRequests final : public tillstore::TillUpdateRequests {
public:
    void SetTillUpdateForAllTills(int updateType, const QString& objectText) override {
        services::CallDataAccess([updateType, objectText] { updates::SQLDataAccessCore::SetTillUpdate(0, updateType, objectText); });
    }
    void RequestTillUpdatesNow() override { services::RequestTillUpdatesNow(); }
};
} // namespace

std::optional<QString> BackOfficeSystemOption(int option) {
    if (!tillstore::SqlModeActive() || !objects::SystemOptionRef) return std::nullopt;
    QString value = objects::SystemOptionValueByID(option);
    if (value.isEmpty()) return std::nullopt;
    return value;
}

namespace {
// The data-access library keeps its own copy of these layers: the
// program's copy is registered on the main thread, before the back-office
// start's steps read it side by side.
void RegisterProgramLayer() {
    static std::once_flag once;
    std::call_once(once, [] {
        framework::db::RegisterFrameworkProcedures();
        framework::db::RegisterFrameworkQueries();
        framework::db::DeclareFrameworkTables();
    });
}
} // namespace

bool OpenProgramBackOffice(QString* why) {
    RegisterProgramLayer();
    // The manager is made on the main thread, whose windows and services
    // use it; the login and the checks of its start run where this is
    // called (the back-office start's worker), tried again while they fail.
    framework::db::TQtDatabaseDirector* global = nullptr;
    const auto make = [&global] {
        if (!framework::AppMgr) {
            framework::AppMgr = new framework::TApplicationManager();
            ownManager = true;
        }
        if (!framework::db::ApplicationDatasource()) {
            auto connection = std::make_unique<framework::db::TZavarUviagerConnection>();
            // The start names its failure itself and asks nobody.
            connection->Director->AskWhenUnreached = false;
            framework::AppMgr->DatasourceDirector = std::move(connection);
            framework::AppMgr->ApplicationName = QStringLiteral("Corvix");
        }
        framework::db::TdsdZavarUviager* ds = framework::db::ApplicationDatasource();
        global = ds ? ds->Global() : nullptr;
        // The main thread's statements never wait on the network: a worker
        // logs in for it.
        if (global) global->NoLockWaitOnMainThread = true;
    };
    if (!platform::runOnMain(make) || !global) return false;
    bool ok = false;
    try {
        ok = framework::AppMgr->Run();
    } catch (const std::exception& e) {
        if (why) *why = QString::fromLocal8Bit(e.what());
    } catch (...) {
    }
    if (!ok) {
        if (why && why->isEmpty()) *why = framework::db::MaskSecrets(global->LastError.trimmed());
        return false;
    }
    global->PrepareMainThreadLogin();
    return true;
}

void InstallIntoProgram() {
    // A start knows of no outage yet: the first call that meets one names it.
    services::ResetBackOfficeOutage();
    // The table covers list of SQL mode: every saleable item with a PLU,
    // whatever its stock type.
    setup::system::SaleableStockItems() = [] { return objects::SaleableStockPLUs(false); };
    DeclareBackOfficeRows();
    DeclareBuilderRows();
    // Stands in for the venue objects' source: it answers what that one
    // does, and the till records, areas and update thread of SQL mode.
    updates::InstallBackOfficeUpdateSource(&BackOfficeSource());
    // The till manager's rows and its till-modify refresh in SQL mode.
    updates::InstallTillManagerBackOffice(&BackOfficeTillManager());
    // SQL-mode sales go to the back office; file mode keeps its store.
    InstallSqlSaleExport();
    // Restaurant tables, message profiles and event-day orders (the
    // dispatch calls them in SQL mode only), and the table restore dialog.
    InstallSqlModeHandlers();
    RegisterTableRestoreDialog();
    services::Hooks().suiteRestore = [](const char* orderIds) { SuiteRestoreCallback(orderIds, 0); };
    TUpdateJobServices job;
    // A job that queued messages shows them on its port's status panel.
    job.showPortStatus = [](int port) { links::ShowPortStatus(port); };
    job.requestTillUpdatesNow = [] { services::RequestTillUpdatesNow(); };
    InstallUpdateJobServices(std::move(job));
    services::ProgramHooks& h = services::Hooks();
    // The back office's system options: the settings block's card items at
    // the SQL-mode start, the date order of the dated files.
    h.systemOption = BackOfficeSystemOption;
    tillstore::setSystemOptionLookup([](int option) { return BackOfficeSystemOption(option).value_or(QString()); });
    static BackOfficeTillUpdateRequests tillUpdateRequests;
    tillstore::InstallTillUpdateRequests(&tillUpdateRequests);
    auto before = std::make_shared<platform::Hook<void()>>(h.sqlEditionSetup);
    h.sqlEditionSetup = [before] {
        if (*before) (*before)();
        RegisterProgramLayer();
        services::AddBackOfficeStartStep({QStringLiteral("the program's back-office connection"), [](QString& why) {
                                              return OpenProgramBackOffice(&why);
                                          }});
    };
    // At the end, after the workers have stopped: the connection goes with
    // the program (a later start in the same process reads its settings anew).
    auto unload = std::make_shared<platform::Hook<void()>>(h.unloadLoadedLibraries);
    h.unloadLoadedLibraries = [unload] {
        if (ownManager) {
            framework::FreeAppMgr();
            ownManager = false;
        }
        if (*unload) (*unload)();
    };
}

} // namespace backoffice
