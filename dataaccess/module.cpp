#include "dataaccess/module.h"

#include "dataaccess/batches.h"
#include "dataaccess/orvanesales.h"
#include "dataaccess/orvaneupdates.h"
#include "dataaccess/iokinds.h"

#include <cmath>
#include <dlfcn.h>
#include <mutex>

#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/dbservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "objects/events/event.h"
#include "objects/stock/stockinstall.h"
#include "objects/suites/eventforecast.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/clerkclock.h"
#include "objects/venue/systemoption.h"
#include "objects/venue/venuekind.h"
#include "objects/venue/workstation.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/datetime.h"
#include "platform/settings.h"

using namespace objects::rows;
using namespace framework::db;

namespace dataaccess {

namespace {
struct TResult {
    QString message;
    int32_t id = 0;
};
thread_local TResult threadResult;
} // namespace

void TBASEModuleInterface::SetResult(const QString& message, int32_t id) {
    threadResult.message = message;
    threadResult.id = id;
}
int32_t TBASEModuleInterface::ResultID() const { return threadResult.id; }
QString TBASEModuleInterface::ResultMessage() const { return MessagePrefix + threadResult.message; }
QString TBASEModuleInterface::LastResultText() const { return threadResult.message; }

QString PadRight(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' ')); }
QString PadLeft(const QString& s, int width) { return s.rightJustified(width, QLatin1Char(' ')); }

void TMovementHeader::Clear() {
    till.Clear();
    location.Clear();
    type.Clear();
    clerk.Clear();
    member.Clear();
    event.Clear();
    moveDate = 0;
    accountID = saleNumber = employeeSaleID = 0;
    replaceQuantities = true;
}

TDataAccessModuleInterface& globalinterface() {
    static TDataAccessModuleInterface module;
    return module;
}

TDataAccessModuleInterface::TDataAccessModuleInterface() = default;
TDataAccessModuleInterface::~TDataAccessModuleInterface() {
    // A tick under way reads the module: it ends while the module is whole.
    Handler.EndTimerThread();
}

namespace {
QString modulePath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&globalinterface), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return {};
}

// The module's own back-office layer: its tables, references and bodies.
void installLayer() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterFrameworkProcedures();
        RegisterFrameworkQueries();
        DeclareFrameworkTables();
        RegisterDataAccessProcedures();
        RegisterSaleProcedures();
    });
    objects::InstallVenueKinds();
    InstallTillKinds();
    InstallStockKinds();
    InstallEventKinds();
    InstallDataAccessKinds();
    objects::suites::InstallSuiteKinds();
    // The database layer's log service is not filled here, so its lines
    // would go nowhere: none is made (each would cost a statement's text
    // written out with its values).
    DbServices().Logging = [] { return false; };
    WorkstationDiscovery() = [](const QString& computerName) {
        const objects::TWorkstationIdentity found = objects::FindOrAddWorkstation(computerName);
        return TWorkstationRow{found.id, found.languageID};
    };
}

// The stock-figure lines of an event's forecast as the trace shows them:
// "stock ID:per-person amount", in list order.
QString forecastLines(objects::TEvent& event) {
    QStringList lines;
    if (objects::suites::TmgrEventStock* stocks = objects::suites::EventStocks(event)) {
        auto g = stocks->LockList();
        for (const auto& o : stocks->GetList()) {
            const auto* line = static_cast<const objects::suites::TEventStock*>(o.get());
            if (!o->IsRemoved())
                lines << QString::number(line->StockID) + QLatin1Char(':') + QString::number(line->PerPersonAmount);
        }
    }
    return lines.join(QLatin1Char(','));
}

// What the module's calls need of the objects' own start-up beyond the
// kinds: the event forecasting an event's subject load runs. (The stock
// kinds bring the stock objects whole, among them the dynamic stock
// reference the PLU description look-up reads.) The library links the
// objects folders in a copy of its own, so the program's start-up fills the
// program's copy and never this one, and this never the program's. Each
// Initialize installs it afresh and removeObjectServices undoes it with the
// stock objects, so nothing cached from one back office serves the next
// and a host that finalises and unloads the library leaves none of it.
void installObjectServices() {
    objects::suites::InstallEventStockForecasting();
    // Each rebuild is traced, so a host can see what an event's load built
    // (and that the sale road's look-ups build nothing).
    const auto rebuild = objects::EventStockReconcile().function();
    objects::EventStockReconcile() = [rebuild](objects::TEvent& event, qint32 departmentID) {
        rebuild(event, departmentID);
        globalinterface().Log(QStringLiteral("ReconcileStockRecords : EventID=%1 StockLines=%2")
                                  .arg(event.ID)
                                  .arg(forecastLines(event)));
    };
}

void removeObjectServices() {
    objects::suites::RemoveEventStockForecasting();
    objects::RemoveStockObjects();
}
} // namespace

bool TDataAccessModuleInterface::Initialized() const { return framework::AppMgr != nullptr && ApplicationDatasource(); }

bool TDataAccessModuleInterface::Initialize() {
    SetResult(QStringLiteral("Initialized."), rSuccess);
    if (framework::AppMgr) {
        SetResult(QStringLiteral("Already Initialized."), rAlreadyInitialized);
        return false;
    }
    bool ok = false;
    // The host waits for this call: on its main thread too, it logs in.
    framework::db::TMainThreadStart start;
    framework::db::TQtDatabaseDirector* global = nullptr;
    StartFailure.clear();
    try {
        MessagePrefix = QStringLiteral("DataAccessModule : ");
        framework::AppMgr = new framework::TApplicationManager();
        framework::AppMgr->LogDirector->SetTrace();
        framework::AppMgr->LogDirector->Active = true;
        framework::AppMgr->VersionDirector->SetFileName(modulePath());
        auto connection = std::make_unique<TZavarUviagerConnection>();
        // The host calls on its main thread (the program's sales among them):
        // a lock held there is an outage at once, never a wait.
        global = connection->Director->Global();
        if (global)
            global->NoLockWaitOnMainThread = true;
        framework::AppMgr->DatasourceDirector = std::move(connection);
        framework::AppMgr->ApplicationName = QStringLiteral("Data Access Module");
        framework::AppMgr->AuthorName = QStringLiteral("Corvix");
        installLayer();
        installObjectServices();
        // The database layer keeps its own services here: its boxes go to the
        // standard error and its questions answer Cancel, so a host's thread
        // (the program's main thread among them) never waits on a dialog.
        ok = framework::AppMgr->Run();
        framework::AppMgr->ErrorHandler->DefaultDelay = 3;
        // Started on a worker of the host: the host's main thread gets its
        // own connection now, not at its first call.
        if (ok && global)
            global->PrepareMainThreadLogin();
    } catch (const std::exception& e) {
        ok = false;
        StartFailure = QString::fromLocal8Bit(e.what());
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        if (global && !global->LastError.trimmed().isEmpty())
            StartFailure = framework::db::MaskSecrets(global->LastError.trimmed());
        // A module without its connection serves nothing: it stays
        // uninitialised, so the host may try again.
        SetResult(QStringLiteral("Initialization Failed."), rInitFailed);
        removeObjectServices();
        objects::suites::RemoveSuiteKinds();
        objects::RemoveVenueKinds();
        framework::FreeAppMgr();
    }
    return ok;
}

void TDataAccessModuleInterface::Finalize() {
    if (!framework::AppMgr) {
        SetResult(QStringLiteral("Already Finalized."), rAlreadyFinalized);
        return;
    }
    // The handler's timer would run passes on a back office that is gone.
    Handler.SetTimerEnabled(false);
    // The Orvane threads read through this module's back office: they end first.
    WaitForOrvaneSalesImports();
    WaitForOrvaneUpdates();
    SetResult(QStringLiteral("Finalized"), rSuccess);
    MovementItems.clear();
    Movement.Clear();
    MovementOpened = MovementAdded = false;
    CashCountOpened = CashCountAdded = false;
    ClerkMovements.clear();
    ClerkClocks.clear();
    // Working state belongs to this connection's rows: a later Initialize
    // starts afresh.
    CashCount.Clear();
    CashCountMedia.clear();
    CashCountTillMedia.clear();
    CurrentClerk.Clear();
    CurrentTill.Clear();
    CurrentLocation.Clear();
    CurrentTime = 0;
    OutputLines.clear();
    CloseAllBatches();
    Handler.Pending.clear();
    Handler.ClearHeldBack();
    Handler.WorkstationID = 0;
    Handler.ErrorCode = 0;
    // The cached stock items and the forecasting belong to this back office.
    removeObjectServices();
    objects::suites::RemoveSuiteKinds();
    objects::RemoveVenueKinds();
    framework::FreeAppMgr();
    // Texts of a module without a back office carry no module prefix.
    MessagePrefix.clear();
}

void TDataAccessModuleInterface::DataAccessModuleMode(int32_t mode) {
    if (!framework::AppMgr)
        return;
    if (mode == 0)
        framework::AppMgr->ApplicationType = framework::atPalomir;
    else if (mode == 1)
        framework::AppMgr->ApplicationType = framework::atOrvaneCorporate;
}

void TDataAccessModuleInterface::SetLog(int32_t on) {
    if (framework::AppMgr && framework::AppMgr->LogDirector)
        framework::AppMgr->LogDirector->Active = (on & 0xFF) != 0;
}

TdsdZavarUviager& TDataAccessModuleInterface::Datasource() {
    TdsdZavarUviager* d = ApplicationDatasource();
    if (!framework::AppMgr || !d || !d->Global())
        throw std::logic_error("the data-access module is not initialised");
    return *d;
}

void TDataAccessModuleInterface::Log(const QString& text) {
    if (framework::AppMgr && framework::AppMgr->LogDirector)
        framework::AppMgr->LogDirector->Write(QStringLiteral("TDataAccessModuleInterface"), text);
}

void TDataAccessModuleInterface::Output(const QStringList& lines) {
    if (!OutputProcedure)
        return;
    const TCp1252LineArray text(lines);
    OutputProcedure(text.Lines(), text.Count());
}

TCp1252LineArray::TCp1252LineArray(const QStringList& lines) {
    bytes_.reserve(size_t(lines.size()));
    for (const QString& l : lines)
        bytes_.push_back(platform::toCp1252(l));
    pointers_.reserve(bytes_.size());
    for (const QByteArray& b : bytes_)
        pointers_.push_back(b.constData());
}

bool TDataAccessModuleInterface::ExternalSQLAllowed() {
    return platform::SettingsStore::machine()
               .readInteger(kDataAccessKey, QStringLiteral("AllowExternalSQL"))
               .value_or(1) != 0;
}

} // namespace dataaccess
