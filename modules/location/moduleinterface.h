#pragma once
// The module interface objects: one per module and process, each starting
// and stopping the business-object framework (AppMgr and its back-office
// datasource) for the module, running the module's one dialog under an
// outside owner window and reporting the outcome of every call as a result
// ID and message.
//
// TBaseVeyraModuleInterface: Initialize once, any number of invocations,
// Finalize at the end. Invoking does nothing until Initialize succeeded;
// at most one dialog exists; a modeless dialog the user closed is freed by
// the close timer (1000 ms). No exception leaves an operation.
//
// TLocationModuleInterface ("Location Manager") runs the location module's
// review dialog (TddLocationModuleRvw). GlobalLocationModule() is the one
// object of this process (of this copy of the module: the shared library
// holds its own). Main thread only, but for Initialize: the program starts
// the module on a worker, since its framework logs in to the back office.
// There the close timer is made and started on the main thread, the
// framework's connection neither shows nor asks anything when it fails,
// and the main thread's own connection is logged in for it before
// Initialize answers. A start that failed leaves no framework behind, so
// Initialize may be called again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <QPointer>
#include <QString>

class QTabWidget;
class QTimer;
class QWidget;

namespace modules::location {

class TddLocationModuleRvw;
class TddSiteDevExTab;

enum TModuleResult : int32_t {
    rmOk = 0,
    rmInitFailed = 1001,
    rmAlreadyInitialized = 1002,
    rmNoAppMgr = 1003,
    rmInvokeError = 1004,
    rmDialogInstances = 1011,
    rmAlreadyFinalized = 1012,
};

class TBASEModuleInterface {
public:
    virtual ~TBASEModuleInterface() = default;
    void SetResult(const QString& message, int32_t id) {
        message_ = message;
        id_ = id;
    }
    int32_t ResultID() const { return id_; }
    // At most 255 characters (the length byte of the caller's buffer).
    QString ResultMessage() const { return message_.left(255); }

private:
    QString message_;
    int32_t id_ = 0;
};

class TBaseVeyraModuleInterface : public TBASEModuleInterface {
public:
    TBaseVeyraModuleInterface();
    ~TBaseVeyraModuleInterface() override;

    bool SkipVersionCheck = false;
    QString ModuleName = QStringLiteral("Veyra Module");
    QString VendorText = QStringLiteral("Corvix back-office modules");
    int32_t DialogCount = 0;
    // Set once the framework has started (read by the host's main thread
    // while a start runs on a worker).
    std::atomic<bool> Initialized{false};

    virtual bool DialogAllowed() { return DialogCount < 1; }
    virtual bool DialogReadyToClose() { return false; }
    virtual void DialogCreate() { ++DialogCount; }
    virtual void DialogDirect() {}
    virtual void DialogFree() { --DialogCount; }
    virtual void DialogToFront() {}

    bool Initialize();
    void Finalize();
    void InvokeDialog();
    void InvokeDialogHandle(uintptr_t window);
    void InvokeDialogModeless();
    void InvokeDialogModelessHandle(uintptr_t window);
    void OnTimerReadyToClose();
    void CloseDialogModeless();
    QTimer* CloseTimer() const { return closeTimer_; }

    // How Initialize builds the framework; a test replaces it to make a
    // start-up step fail. Returns the start-up's result.
    static std::function<bool(TBaseVeyraModuleInterface&)>& StartFramework();

protected:
    // The application-wide owner handle, 0 for none.
    static void SetOwnerHandle(uintptr_t handle);
    void runGuarded(bool modal);

private:
    void startCloseTimer();
    QTimer* closeTimer_ = nullptr;
};

class TLocationModuleInterface : public TBaseVeyraModuleInterface {
public:
    TLocationModuleInterface();
    ~TLocationModuleInterface() override;

    std::unique_ptr<TddLocationModuleRvw> ReviewDialog;

    bool DialogReadyToClose() override;
    void DialogCreate() override;
    void DialogDirect() override;
    void DialogFree() override;
    void DialogToFront() override;

    // The entry points' work (see corvixmodule.h).
    void InvokeHandleClerk(uintptr_t window, int32_t clerkID, int applicationType);
    bool UnloadReady() const;
    uint8_t Close();
    void SiteTabSheet(QWidget* parent, bool restore);
    // The main window's corporate page: a sites tab of its own on the
    // window's page control, captioned "&Sites" (the corporate variant).
    void CorporateSitesTab(QTabWidget* pageControl);
    std::unique_ptr<TddSiteDevExTab> CorporateSites;
    // Unit finalisation at program end.
    void Shutdown();
};

TLocationModuleInterface& GlobalLocationModule();

// The owner handle the module's forms take (0: none); the native id of a
// window of this process only.
uintptr_t OwnerHandle();
// The window of this process with that native id, or null.
QWidget* OwnerWindow();

// The application type the entry points set: 2 is the corporate variant,
// anything else the standard one. Mirrored into AppMgr when it exists.
void SetApplicationType(int type);
int ApplicationType();
inline bool Corporate() { return ApplicationType() == 2; }

bool LocalInit();
void LocalFinit();

} // namespace modules::location
