/*
 * Runs one reload of a manager on a detached thread and carries its objects and texts to the main
 * thread. Initialize ties thread, manager and director code together; ReLoad then starts Execute,
 * which shows the loading text, reloads, shows the row count and calls the end procedure. Calls
 * for the main thread pass through DoSynchronize and test the terminated flag again there. Execute
 * ends by releasing the manager, the connection and the owner's variable, in that order, and
 * deletes the object. InitializeNewDB stands apart and supplies a configured director by name.
 */
#include "framework/bo/managerthread.h"

#include <thread>

#include "framework/bo/bmanager.h"
#include "framework/bo/boservices.h"
#include "framework/common/exceptions.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/tablestate.h"
#include "platform/mainthread.h"
#include "platform/translate.h"

namespace framework::bo {

using namespace framework::db;

TManagerThread::TManagerThread(TBASEObjectManager* manager) : manager_(manager) {}

TManagerThread::~TManagerThread() = default;

void TManagerThread::Initialize(void* ownerData, TUpdateProcedure update, const QString& directorCode) {
    ownerData_ = ownerData;
    update_ = std::move(update);
    directorCode_ = directorCode;
    // The director is looked up by its code, not made here; it stays null without a datasource
    // director, and Execute then has no connection to drop.
    if (TDatasourceDirector* ds = Datasource())
        director_ = ds->DatabaseDirector(directorCode);
    if (manager_) {
        manager_->InitializeThreadManager(this);
        if (manager_->DB)
            manager_->DB->DirectorCode = directorCode;
    }
}

void TManagerThread::InitializeStatusBar(TStatusBarUpdate procedure) {
    if (!statusBar_)
        statusBar_ = std::move(procedure);
}

void TManagerThread::ReLoad(std::atomic<TManagerThread*>* threadVariable) {
    threadVariable_ = threadVariable;
    ExecuteType = etReload;
    // The members are set before the thread starts, and nothing of this object may be touched
    // afterwards: Execute can finish and delete it before ReLoad returns.
    std::thread([this] { Execute(); }).detach();
}

void TManagerThread::DoSynchronize(const std::function<void()>& method) {
    inCritical_.store(true);
    // Clears the flag on return and on exception alike, so a throwing procedure does not leave
    // IsInCritical true.
    struct Off {
        std::atomic<bool>& flag;
        ~Off() { flag.store(false); }
    } off{inCritical_};
    platform::runOnMain(method);
}

void TManagerThread::PerformStatusBarProc(const QString& text, bool progress) {
    statusText_ = text;
    progress_ = progress;
    DoSynchronize([this] {
        if (!IsTerminated() && statusBar_)
            statusBar_(statusText_, progress_);
    });
}

void TManagerThread::showProgress() {
    if (!statusBar_)
        return;
    switch (ProgressState) {
    case psLoading:
        PerformStatusBarProc(QStringLiteral(" ") + platform::TranslateText(QStringLiteral("Loading")) + QStringLiteral(" ..."), true);
        break;
    case psRows:
        // With 12 visible objects and no translation the text is " Rows : 12"; without a manager
        // the count is 0.
        PerformStatusBarProc(QStringLiteral(" ") + platform::TranslateText(QStringLiteral("Rows")) + QStringLiteral(" : ") +
                                 QString::number(manager_ ? manager_->CountVisible() : 0),
                             false);
        break;
    case psTerminating:
        PerformStatusBarProc(QStringLiteral(" ") + platform::TranslateText(QStringLiteral("Terminating")) + QStringLiteral(" ..."),
                             false);
        break;
    default:
        break;
    }
}

void TManagerThread::PerformUpdateProcedure(TBASEObject* object) {
    if (!manager_)
        return;
    current_ = object;
    if (object && object->DB)
        object->DB->SetLoaded();
    // The object is already marked loaded here, terminated or not; returning early saves the trip
    // to the main thread.
    if (IsTerminated())
        return;
    DoSynchronize([this] {
        if (!IsTerminated() && update_)
            update_(ownerData_, current_, this);
    });
}

void TManagerThread::Execute() {
    try {
        ProgressState = psLoading;
        if (!IsTerminated())
            showProgress();
        if (manager_)
            manager_->Reload();
        if (!IsTerminated()) {
            ProgressState = psRows;
            showProgress();
            if (endProc_)
                DoSynchronize([this] {
                    if (!IsTerminated())
                        endProc_();
                });
        }
    } catch (const std::exception& e) {
        const QString message = dynamic_cast<const framework::Exception*>(&e)
                                    ? static_cast<const framework::Exception&>(e).Message()
                                    : QString::fromStdString(e.what());
        ShowError(QStringLiteral("Exception in manager thread (") + (manager_ ? manager_->GetDirectorCode() : QString()) +
                  QStringLiteral(")\r") + message);
    } catch (...) {
        // An exception leaving a thread's function would end the program, so everything else is
        // caught too, and the cleanup below runs either way.
        ShowError(QStringLiteral("Exception in manager thread (") + (manager_ ? manager_->GetDirectorCode() : QString()) +
                  QStringLiteral(")\r"));
    }
    ProgressState = psStopped;
    if (manager_)
        manager_->InitializeThreadManager(nullptr);
    // This thread's connection of the director closes with the thread.
    if (director_)
        director_->DropThreadConnection();
    // Comes after the last use of the manager and the director, since an owner that sees null may
    // take the thread as ended.
    if (threadVariable_)
        threadVariable_->store(nullptr);
    delete this;
}

TDatabaseDirector* InitializeNewDB(const QString& directorName) {
    TDatasourceDirector* ds = Datasource();
    if (!ds)
        return nullptr;
    if (TDatabaseDirector* known = ds->DatabaseDirector(directorName))
        return known;
    auto* d = new TADODatabaseDirector(directorName);
    TVeyraRegistryDirector settings;
    settings.Direct(true, false);
    d->Location = settings.FieldValue(QStringLiteral("ServerName")) + QLatin1Char(';') +
                  settings.FieldValue(QStringLiteral("DatabaseName"));
    d->Parameters = LoginParameters(settings.FieldValue(QStringLiteral("DatabaseLogin")), settings.GetPassword());
    const QString backend = settings.FieldValue(QStringLiteral("Backend")).trimmed();
    // Case does not matter: PostgreSQL picks that engine, an empty setting or SQLite leaves the
    // director's default, and another name is reported in SettingsError.
    if (backend.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        d->Backend = TBackend::PostgreSQL;
    else if (!backend.isEmpty() && backend.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) != 0)
        d->SettingsError = QStringLiteral("The back-office settings name an engine this program does not know : ") + backend;
    d->File = settings.FieldValue(QStringLiteral("File"));
    if (TDatabaseDirector* global = ds->DatabaseDirector(kGlobalDirector))
        d->LockWaitMs = global->LockWaitMs;
    d->ConnectTimeoutSeconds = ConnectTimeoutSetting(settings);
    d->IDGenerationKind = TIDGenerationType::itTwoPartKey;
    d->TableTracking = TServerSyncType::syTableState;
    d->TableStateManager().AppKeyLength = 3;
    // The settings above must be in place before connecting; registering comes last so that a
    // lookup by name does not find a half-configured director.
    d->Connect();
    ds->AddDatabaseDirector(d);
    return d;
}

} // namespace framework::bo
