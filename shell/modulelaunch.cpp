/*
 * Calls module libraries through exports looked up by name, trying entries with more arguments
 * before plainer ones. InvokeModuleDialog rewrites the name at each miss and lets it fall to the
 * next test, and AfterModuleDialog follows whichever stage ends the chain. The unload check reads
 * the binder's list of loaded libraries, while the report entry is kept in the launcher after its
 * first lookup.
 */
#include "shell/modulelaunch.h"

#include "platform/cp1252.h"
#include "platform/programfolder.h"
#include "services/modulebinder.h"
#include "services/registry.h"
#include "tillstore/programvalues.h"
#include "tillstore/systemsettings.h"

namespace shell {

namespace {
// The longer names contain the shorter ones, so the tests must run from the most specific entry
// down.
const QString kClerkEntry = QStringLiteral("DialogInvokeHandleClerk");
const QString kCorporateClerkEntry = QStringLiteral("DialogInvokeHandleClerkOVCorporate");
const QString kPathEntry = QStringLiteral("DialogInvokeHandlePath");
const QString kHandleEntry = QStringLiteral("DialogInvokeHandle");
const QString kPlainEntry = QStringLiteral("DialogInvoke");

// A C export carries no argument types, so Fn must match the module's real signature.
template <typename Fn>
Fn bind(const QString& exportName, const QString& library, bool quiet) {
    const QByteArray name = exportName.toLatin1();
    return services::LoadModuleFunctionAs<Fn>(name.constData(), library, quiet);
}
} // namespace

bool ModuleLaunchHost::corporateLink() const { return tillstore::SystemSettings().corporateLink() != 0; }

QString ModuleLaunchHost::pluFileName() const { return tillstore::BaseName() + QStringLiteral(".prd"); }

QString ModuleLaunchHost::suiteModuleName() const {
    return services::ReadRegString(QStringLiteral("SuiteModuleName"), services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
}

QString ModuleLaunchHost::suiteModuleFile() const {
    return services::ReadRegString(QStringLiteral("SuiteModuleFile"), services::regsection::SystemSettings, services::HKEY_LOCAL_MACHINE);
}

void ModuleLauncher::InvokeModuleDialog(const QString& exportName, const QString& library) {
    QString name = exportName;
    const uintptr_t window = host_.mainWindowHandle();

    if (name.contains(kClerkEntry)) {
        // With the link on, a miss goes straight to the handle entry; the plain clerk entry is not
        // tried.
        if (host_.corporateLink()) name = kCorporateClerkEntry;
        if (auto fn = bind<DialogInvokeHandleClerkFn>(name, library, false)) {
            fn(window, host_.logonClerkId());
            AfterModuleDialog(library);
            return;
        }
        name = kHandleEntry;
    }
    if (name.contains(kPathEntry)) {
        if (auto fn = bind<DialogInvokeHandlePathFn>(name, library, false)) {
            // Held in a local so that the pointer stays valid while the dialog runs.
            const QByteArray plu = platform::toCp1252(host_.pluFileName());
            fn(window, plu.constData());
            AfterModuleDialog(library);
            return;
        }
        name = kHandleEntry;
    }
    if (name.contains(kHandleEntry)) {
        if (auto fn = bind<DialogInvokeHandleFn>(name, library, false)) {
            fn(window);
            AfterModuleDialog(library);
            return;
        }
        name = kPlainEntry;
    }
    // The follow-up below runs even when nothing was bound here.
    if (auto fn = bind<DialogInvokeFn>(name, library, false)) fn();
    AfterModuleDialog(library);
}

void ModuleLauncher::AfterModuleDialog(const QString& library) {
    const QString suite = host_.suiteModuleName();
    // Every string contains the empty one, so without the first test a missing suite name would
    // match all libraries.
    if (suite.isEmpty() || !library.contains(suite)) return;
    auto fn = bind<InitializeSuiteRestoreFunctionFn>(QStringLiteral("InitializeSuiteRestoreFunction"),
                                                     platform::programFolder() + host_.suiteModuleFile(), false);
    if (fn) fn(host_.suiteRestoreCallback());
}

int ModuleLauncher::ModuleDialogUnloadReady(const QString& library) {
    auto fn = bind<DialogUnloadReadyFn>(QStringLiteral("DialogUnloadReady"), library, true);
    // Only the low byte is the answer: 0x0100 counts as 0, not ready. The lookup is quiet because
    // lacking this export is an accepted case.
    return fn ? (fn() & 0xFF) : 2;
}

int ModuleLauncher::ModuleDialogClose(const QString& library) {
    auto fn = bind<DialogCloseFn>(QStringLiteral("DialogClose"), library, true);
    return fn ? (fn() & 0xFF) : 2;
}

bool ModuleLauncher::CloseModuleDialogs() {
    // The list is read again at every step: a module may load another one.
    for (int i = 0; i < services::LoadedModuleLibraries().size(); ++i) {
        try {
            // value(i) gives an empty string instead of failing if the list has shrunk since the
            // size test.
            const QString entry = services::LoadedModuleLibraries().value(i);
            const int ready = ModuleDialogUnloadReady(entry);
            if (ready == 0) return false;
            // 2 means there is no export to ask, so no close is tried; the result of a close is
            // ignored.
            if (ready != 2) ModuleDialogClose(entry);
        } catch (...) {
            // A module that cannot answer does not hold the others' dialogs open.
        }
    }
    return true;
}

void ModuleLauncher::CallLaunchReportModule(int32_t reportListMode, double tradeDayStart, const QString& text) {
    if (!reportBound_) {
        // Set before the lookup, so a failed one is not repeated by later calls, which then return
        // without doing anything.
        reportBound_ = true;
        report_ = bind<LaunchReportModuleFn>(QStringLiteral("LaunchReportModule"), QString::fromLatin1(kReportLibrary),
                                             false);
    }
    if (!report_) return;
    const QByteArray t = platform::toCp1252(text);
    report_(host_.applicationWindowHandle(), reportListMode, tradeDayStart, t.constData());
}

} // namespace shell
