#pragma once
// The calling side of the module entry protocol: how the main window opens a
// module library's dialog, asks the loaded modules whether they may be
// unloaded before a quit or logoff, and starts the report library.
//
// Entries, all plain C exports of the module library:
//   DialogInvokeHandleClerk(window, clerk ID)        (its "...OVCorporate"
//   DialogInvokeHandleClerkOVCorporate(window, clerk ID)  form with the
//                                                      corporate link on)
//   DialogInvokeHandlePath(window, PLU file name)
//   DialogInvokeHandle(window)
//   DialogInvoke()
//   DialogUnloadReady() -> low byte 0 = not ready, else ready
//   DialogClose()
//   InitializeSuiteRestoreFunction(callback)
//   LaunchReportModule(application window, report-list mode, trade-day
//                      start as a TDateTime, text)     (report library)
// Window handles are the native window ids (0 when there is none), texts are
// zero-terminated Windows-1252. The calls are synchronous: a module's dialog
// runs inside the call. Main thread only.
//
// Libraries are bound through the shell's module binder (modulebinder.h).

#include <cstdint>
#include <QString>

namespace shell {

extern "C" {
using DialogInvokeHandleClerkFn = void (*)(uintptr_t window, int32_t clerkId);
using DialogInvokeHandlePathFn = void (*)(uintptr_t window, const char* pluFileName);
using DialogInvokeHandleFn = void (*)(uintptr_t window);
using DialogInvokeFn = void (*)();
using DialogUnloadReadyFn = int32_t (*)();
using DialogCloseFn = int32_t (*)();
// The main program's suite-restore hook: a text and a value it ignores.
using SuiteRestoreCallbackFn = void (*)(const char* text, int32_t ignored);
using InitializeSuiteRestoreFunctionFn = void (*)(SuiteRestoreCallbackFn callback);
using LaunchReportModuleFn = void (*)(uintptr_t applicationWindow, int32_t reportListMode, double tradeDayStart,
                                      const char* text);
}

inline constexpr const char* kReportLibrary = "Brekkon.dll";

// What the launcher reads of the main window. The defaults are the program's
// own values where it has them; the main window gives the rest.
class ModuleLaunchHost {
public:
    virtual ~ModuleLaunchHost() = default;
    virtual uintptr_t mainWindowHandle() const { return 0; }
    virtual uintptr_t applicationWindowHandle() const { return mainWindowHandle(); }
    // The logged-on clerk's ID, 0 when nobody is logged on.
    virtual int32_t logonClerkId() const { return 0; }
    // Corporate-link byte of the settings block (offset 1881).
    virtual bool corporateLink() const;
    // BaseName + ".prd".
    virtual QString pluFileName() const;
    // The suite catering module: the name recognised inside a library path
    // and the file loaded from the program folder for its restore hook.
    // Installation settings: "SuiteModuleName" and "SuiteModuleFile" of
    // "System Settings" (machine); an empty name means there is none.
    virtual QString suiteModuleName() const;
    virtual QString suiteModuleFile() const;
    virtual SuiteRestoreCallbackFn suiteRestoreCallback() const { return nullptr; }
};

class ModuleLauncher {
public:
    explicit ModuleLauncher(ModuleLaunchHost& host) : host_(host) {}

    // Opens a module's dialog. The name is matched by containment: a clerk
    // entry (or its corporate form) falls back to the handle entry and then
    // to the entry without arguments, a path entry the same way; any other
    // name is called once as given, without arguments. Each stage that binds
    // nothing posts its "Unable to load function" line.
    void InvokeModuleDialog(const QString& exportName, const QString& library);
    // After every module dialog: the suite module gets the restore hook.
    void AfterModuleDialog(const QString& library);
    // Low byte of the module's answer; 2 when it lacks the export.
    static int ModuleDialogUnloadReady(const QString& library);
    static int ModuleDialogClose(const QString& library);
    // Asks every loaded library; false as soon as one is not ready (those
    // asked before may have closed their dialogs). An error of one module is
    // passed over.
    static bool CloseModuleDialogs();
    // Starts the report library; its entry is bound on the first call only,
    // a miss included.
    void CallLaunchReportModule(int32_t reportListMode, double tradeDayStart, const QString& text);

private:
    ModuleLaunchHost& host_;
    bool reportBound_ = false;
    LaunchReportModuleFn report_ = nullptr;
};

} // namespace shell
