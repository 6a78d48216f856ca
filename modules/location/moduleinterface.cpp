/*
 * Runs the life cycle of the module's framework and its one review dialog. Initialize builds the
 * global AppMgr through the replaceable StartFramework function and starts a timer; the invocation
 * calls then go through runGuarded, which creates the dialog or brings the open one forward. The
 * timer frees a modeless dialog once it reports that it is ready to close. DialogCount ties these
 * together: it limits creation to one dialog and makes Finalize refuse while a dialog is counted.
 */
#include "modules/location/moduleinterface.h"

#include <dlfcn.h>
#include <mutex>
#include <QApplication>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "framework/app/appmgr.h"
#include "framework/common/prompter.h"
#include "framework/db/appservices.h"
#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "modules/framework/modulervw.h"
#include "modules/location/locationdata.h"
#include "modules/location/locationrvw.h"
#include "objects/venue/venuekind.h"
#include "platform/mainthread.h"
#include "platform/programfolder.h"

namespace modules::location {

namespace {
// The native window id a new dialog is parented to; OwnerWindow turns it into a widget when
// DialogCreate runs.
uintptr_t ownerHandle = 0;
// Keeps a type chosen before AppMgr exists; startFramework hands it over.
int applicationType = 0;

QString modulePath() {
    // dladdr looks up the binary that contains GlobalLocationModule, so the path is that of the
    // shared library when this code lives in one, not that of the program.
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&GlobalLocationModule), &info) && info.dli_fname)
        return QString::fromLocal8Bit(info.dli_fname);
    return {};
}

void errorBox(const QString& text) { ::framework::prompter().show(::framework::BoxKind::Error, text, 0); }

bool startFramework(TBaseVeyraModuleInterface& m) {
    // The registrations run once per process, even when a failed start is tried again; everything
    // below them runs on each attempt.
    static std::once_flag once;
    std::call_once(once, [] {
        ::framework::db::RegisterFrameworkProcedures();
        ::framework::db::RegisterFrameworkQueries();
        ::framework::db::DeclareFrameworkTables();
    });
    // The host's program folder as it stands now (this module keeps its own
    // copy of the platform layer).
    platform::setProgramFolder(platform::defaultProgramFolder());
    objects::InstallVenueKinds();
    DeclareLocationTables();
    ::framework::AppMgr = new ::framework::TApplicationManager();
    ::framework::AppMgr->VersionDirector->SetFileName(modulePath());
    ::framework::AppMgr->LogDirector->SetTrace();
    ::framework::AppMgr->LogDirector->Active = true;
    // The connection is set up locally and then moved into AppMgr. The local pointer is null after
    // the move, so the global director is fetched beforehand for use after Run.
    auto connection = std::make_unique<::framework::db::TZavarUviagerConnection>();
    // Started on a worker (the program's back-office start, which names a
    // failure and tries again): nobody is asked, and the main thread's
    // statements (the dialogs') never log in or wait on the network there.
    ::framework::db::TQtDatabaseDirector* global = connection->Director->Global();
    const bool elsewhere = !platform::isMainThread();
    if (elsewhere) {
        connection->Director->AskWhenUnreached = false;
        if (global)
            global->NoLockWaitOnMainThread = true;
    }
    ::framework::AppMgr->DatasourceDirector = std::move(connection);
    ::framework::AppMgr->ApplicationName = m.ModuleName;
    ::framework::AppMgr->AuthorName = m.VendorText;
    ::framework::AppMgr->ApplicationType = ::framework::TApplicationType(applicationType);
    const bool ok = ::framework::AppMgr->Run();
    if (ok && elsewhere && global)
        global->PrepareMainThreadLogin();
    return ok;
}
} // namespace

void SetApplicationType(int type) {
    applicationType = type;
    if (::framework::AppMgr)
        ::framework::AppMgr->ApplicationType = ::framework::TApplicationType(type);
}
// AppMgr's own value wins once it exists; before that the last type set is returned.
int ApplicationType() { return ::framework::AppMgr ? int(::framework::AppMgr->ApplicationType) : applicationType; }

uintptr_t OwnerHandle() { return ownerHandle; }

QWidget* OwnerWindow() {
    if (!ownerHandle || !qApp)
        return nullptr;
    // internalWinId only reads the handle, whereas winId would create a native window for each
    // widget that has none. Widgets without a handle give 0 and are passed over.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->internalWinId() && uintptr_t(w->internalWinId()) == ownerHandle)
            return w;
    return nullptr;
}

// ---- base -------------------------------------------------------------------

std::function<bool(TBaseVeyraModuleInterface&)>& TBaseVeyraModuleInterface::StartFramework() {
    // The caller gets a reference to the static, so assigning to it replaces the start-up for the
    // module interface objects of the process.
    static std::function<bool(TBaseVeyraModuleInterface&)> f = startFramework;
    return f;
}

TBaseVeyraModuleInterface::TBaseVeyraModuleInterface() = default;
// The timer has no parent object, so it is deleted here.
TBaseVeyraModuleInterface::~TBaseVeyraModuleInterface() { delete closeTimer_; }

void TBaseVeyraModuleInterface::SetOwnerHandle(uintptr_t handle) {
    ownerHandle = handle;
    if (::framework::AppMgr)
        ::framework::AppMgr->OwnerWindowHandle = intptr_t(handle);
}

bool TBaseVeyraModuleInterface::Initialize() {
    // An existing AppMgr means the module is already running. The caller gets false with ID 1002,
    // while Initialized keeps its value.
    if (::framework::AppMgr) {
        SetResult(QStringLiteral("Already Initialized."), rmAlreadyInitialized);
        return false;
    }
    try {
        Initialized = StartFramework()(*this);
        // The timer belongs to the main thread, whose loop runs it.
        if (qApp && QThread::currentThread() != qApp->thread())
            QMetaObject::invokeMethod(qApp, [this] { startCloseTimer(); }, Qt::QueuedConnection);
        else
            startCloseTimer();
    } catch (...) {
        // Only an exception leads to ID 1001; a start that merely returns false sets no result
        // here.
        SetResult(QStringLiteral("Initialization Failed."), rmInitFailed);
    }
    // Nothing of a failed start stays: the next Initialize starts afresh.
    if (!Initialized && ::framework::AppMgr) {
        // If freeing a half-built framework throws, the pointer is still set to null, since a
        // non-null AppMgr would make the next Initialize answer "Already Initialized."
        try {
            ::framework::FreeAppMgr();
        } catch (...) {
            ::framework::AppMgr = nullptr;
        }
    }
    return Initialized;
}

void TBaseVeyraModuleInterface::startCloseTimer() {
    // The timer is made and connected once; a later Initialize restarts the same one, so a tick
    // never calls the handler twice.
    if (!closeTimer_) {
        closeTimer_ = new QTimer();
        closeTimer_->setInterval(1000);
        QObject::connect(closeTimer_, &QTimer::timeout, [this] { OnTimerReadyToClose(); });
    }
    closeTimer_->start();
}

void TBaseVeyraModuleInterface::Finalize() {
    try {
        // The dialog count is tested before anything is freed, because an open dialog still uses
        // the framework. The call then ends with ID 1011 and changes nothing.
        if (DialogCount != 0) {
            SetResult(QStringLiteral("No Dialog Instances to Finalize."), rmDialogInstances);
            return;
        }
        if (!::framework::AppMgr) {
            SetResult(QStringLiteral("Already Finalized."), rmAlreadyFinalized);
            return;
        }
        ::framework::FreeAppMgr();
        SetResult(QStringLiteral("Finalized"), rmOk);
    } catch (...) {
        SetResult(QStringLiteral("Already Finalized."), rmAlreadyFinalized);
    }
}

// Common path of the modal and modeless invocations. The modal one frees the dialog as soon as
// DialogDirect returns; the modeless one leaves that to the close timer. Exceptions end here as an
// error box and ID 1004.
void TBaseVeyraModuleInterface::runGuarded(bool modal) {
    if (!Initialized)
        return;
    SetResult(QStringLiteral("Dialog Invoked."), rmOk);
    try {
        if (!::framework::AppMgr) {
            SetResult(QStringLiteral("Could not invoke Dialog as AppMgr was not initialized."), rmNoAppMgr);
            throw std::runtime_error("AppMgr was not initialised.");
        }
        // With DialogCount 0 the dialog is created and the count becomes 1; the next call then
        // fails the test 1 < 1 and only brings the open dialog forward.
        if (DialogAllowed()) {
            DialogCreate();
            DialogDirect();
            if (modal)
                DialogFree();
        } else {
            DialogToFront();
        }
    } catch (const std::exception& e) {
        errorBox(QStringLiteral("Error : ") + QString::fromLocal8Bit(e.what()));
        SetResult(QStringLiteral("Error invoking Dialog."), rmInvokeError);
    } catch (...) {
        errorBox(QStringLiteral("Error : unknown error"));
        SetResult(QStringLiteral("Error invoking Dialog."), rmInvokeError);
    }
}

void TBaseVeyraModuleInterface::InvokeDialog() { runGuarded(true); }
void TBaseVeyraModuleInterface::InvokeDialogModeless() { runGuarded(false); }

namespace {
// Prefers the caller's window, then this process's active window, then 0. Calling winId makes sure
// the active window has a native handle, which OwnerWindow can match later.
uintptr_t activeOr(uintptr_t window) {
    if (window)
        return window;
    QWidget* active = qApp ? QApplication::activeWindow() : nullptr;
    return active ? uintptr_t(active->winId()) : 0;
}
} // namespace

// The owner handle is needed only while the call runs, so it is cleared afterwards, also when the
// invocation threw.
void TBaseVeyraModuleInterface::InvokeDialogHandle(uintptr_t window) {
    if (!Initialized)
        return;
    SetOwnerHandle(activeOr(window));
    try {
        InvokeDialog();
    } catch (...) {
        errorBox(QStringLiteral("Error invoking Dialog."));
    }
    SetOwnerHandle(0);
}

// The handle stays set on return because the dialog outlives the call; CloseDialogModeless clears
// it.
void TBaseVeyraModuleInterface::InvokeDialogModelessHandle(uintptr_t window) {
    if (!Initialized)
        return;
    SetOwnerHandle(activeOr(window));
    try {
        InvokeDialogModeless();
    } catch (...) {
        errorBox(QStringLiteral("Error invoking Dialog."));
    }
}

void TBaseVeyraModuleInterface::OnTimerReadyToClose() {
    try {
        if (DialogReadyToClose())
            CloseDialogModeless();
    } catch (...) {
        // The timer asks again on its next tick; the dialog stays as it is.
    }
}

void TBaseVeyraModuleInterface::CloseDialogModeless() {
    SetOwnerHandle(0);
    DialogFree();
}

// ---- location module --------------------------------------------------------

TLocationModuleInterface::TLocationModuleInterface() { ModuleName = QStringLiteral("Location Manager"); }
TLocationModuleInterface::~TLocationModuleInterface() = default;

// The object is built on first use. C++ makes that initialisation thread-safe, which matters
// because the first caller may be the start-up worker.
TLocationModuleInterface& GlobalLocationModule() {
    static TLocationModuleInterface module;
    return module;
}

// An embedded dialog shows its pages inside another window, so the timer leaves it alone even when
// it is ready to close.
bool TLocationModuleInterface::DialogReadyToClose() { return ReviewDialog && ReviewDialog->ReadyToClose && !ReviewDialog->Embedded; }

void TLocationModuleInterface::DialogCreate() {
    TBaseVeyraModuleInterface::DialogCreate();
    // OwnerWindow reads the stored handle, so SetOwnerHandle has to run before this point for the
    // dialog to get an owner.
    if (!ReviewDialog)
        ReviewDialog = std::make_unique<TddLocationModuleRvw>(OwnerWindow());
}

void TLocationModuleInterface::DialogDirect() {
    TBaseVeyraModuleInterface::DialogDirect();
    if (ReviewDialog)
        ReviewDialog->DirectModeless();
}

void TLocationModuleInterface::DialogFree() {
    // The test comes before the base call, which lowers DialogCount; a repeated free would
    // otherwise take the count below zero.
    if (!ReviewDialog)
        return;
    TBaseVeyraModuleInterface::DialogFree();
    ReviewDialog.reset();
}

void TLocationModuleInterface::DialogToFront() {
    TBaseVeyraModuleInterface::DialogToFront();
    if (ReviewDialog && ReviewDialog->Form) {
        // A minimised window would stay minimised if it were only raised. Clearing the state also
        // returns a maximised window to its normal size.
        ReviewDialog->Form->setWindowState(Qt::WindowNoState);
        ReviewDialog->Form->show();
        ReviewDialog->Form->raise();
        ReviewDialog->Form->activateWindow();
    }
}

// The type is set first so that it is in force while the dialog is created. The clerk is passed on
// even when the dialog was already open, so a second call can change it.
void TLocationModuleInterface::InvokeHandleClerk(uintptr_t window, int32_t clerkID, int applicationType) {
    SetApplicationType(applicationType);
    InvokeDialogModelessHandle(window);
    if (ReviewDialog)
        ReviewDialog->InitializeSystemClerk(clerkID);
}

bool TLocationModuleInterface::UnloadReady() const { return !ReviewDialog || !ReviewDialog->OpenFormNamesExist(); }

uint8_t TLocationModuleInterface::Close() {
    if (ReviewDialog) {
        ReviewDialog->CloseModeless();
        // Lets the events queued by closing run before the caller goes on. The dialog object
        // itself is freed later, by the timer or by Shutdown.
        QCoreApplication::processEvents();
    }
    return 1;
}

void TLocationModuleInterface::SiteTabSheet(QWidget* parent, bool restore) {
    if (!restore) {
        if (!parent)
            return;
        SetApplicationType(2);
        if (!Initialized || !::framework::AppMgr)
            return;
        // DialogCreate is called directly, not through runGuarded, so DialogDirect never shows the
        // dialog as a window of its own. DialogCount still rises. An open dialog is reused.
        if (!ReviewDialog)
            DialogCreate();
        ReviewDialog->EmbedPages(parent);
        return;
    }
    if (ReviewDialog)
        ReviewDialog->RestorePages();
}

void TLocationModuleInterface::CorporateSitesTab(QTabWidget* pageControl) {
    if (!pageControl)
        return;
    SetApplicationType(2);
    // An existing CorporateSites ends the call, so repeated calls add no second tab.
    if (!Initialized || !::framework::AppMgr || CorporateSites)
        return;
    CorporateSites = std::make_unique<TddSiteDevExTab>();
    CorporateSites->InitializePC(pageControl);
    CorporateSites->InitializeCaption(QStringLiteral("&Sites"));
    CorporateSites->ExecuteReloadDataFromExternal();
}

void TLocationModuleInterface::Shutdown() {
    CorporateSites.reset();
    if (ReviewDialog)
        Close();
    // Does the timer's work at once instead of waiting for a tick. If the dialog is still not
    // ready, DialogCount stays above 0 and the framework is left running.
    OnTimerReadyToClose();
    // Nothing to finalise: the result of the last call stays.
    if (DialogCount != 0 || !::framework::AppMgr)
        return;
    try {
        Finalize();
    } catch (...) {
        errorBox(QStringLiteral("Error during LocationModule finalization"));
    }
}

bool LocalInit() { return GlobalLocationModule().Initialize(); }
void LocalFinit() { GlobalLocationModule().Shutdown(); }

} // namespace modules::location
