// The flat C entry points of corvixmodule.h over the module object; each
// turns any exception into a box and a failed result, so none leaves.
#include <cstring>

#include "modules/location/corvixmodule.h"
#include "modules/location/moduleinterface.h"
#include "framework/common/prompter.h"
#include "platform/cp1252.h"
#include <QTabWidget>

// C linkage keeps the plain names a host binds by, and default visibility exports them even when
// the library is built with hidden symbols.
#define CORVIX_EXPORT extern "C" __attribute__((visibility("default")))

using modules::location::GlobalLocationModule;
using modules::location::TLocationModuleInterface;

namespace {
// Runs body on the global module and returns its value. After an exception it shows the error box,
// records rmInvokeError for GetResult to report and returns fallback, so a caller sees an ordinary
// value either way.
template <class R, class F>
R guard(R fallback, F body) {
    try {
        return body(GlobalLocationModule());
    } catch (const std::exception& e) {
        ::framework::prompter().show(::framework::BoxKind::Error, QStringLiteral("Error : ") + QString::fromLocal8Bit(e.what()), 0);
    } catch (...) {
        ::framework::prompter().show(::framework::BoxKind::Error, QStringLiteral("Error : unknown error"), 0);
    }
    GlobalLocationModule().SetResult(QStringLiteral("Error invoking Dialog."), modules::location::rmInvokeError);
    return fallback;
}
template <class F>
void guardVoid(F body) {
    // The int result exists only because guard must return something; it is dropped.
    guard<int>(0, [&](TLocationModuleInterface& m) {
        body(m);
        return 0;
    });
}
} // namespace

CORVIX_EXPORT uint8_t LocationModuleLocalInit(void) {
    return guard<uint8_t>(0, [](TLocationModuleInterface&) { return uint8_t(modules::location::LocalInit()); });
}
CORVIX_EXPORT void LocationModuleLocalFinit(void) {
    guardVoid([](TLocationModuleInterface&) { modules::location::LocalFinit(); });
}
CORVIX_EXPORT void DialogInvoke(void) {
    guardVoid([](TLocationModuleInterface& m) { m.InvokeDialogModeless(); });
}
CORVIX_EXPORT void DialogInvokeHandle(uintptr_t window) {
    guardVoid([&](TLocationModuleInterface& m) { m.InvokeDialogModelessHandle(window); });
}
CORVIX_EXPORT void DialogInvokeHandleClerk(uintptr_t window, int32_t clerkID) {
    // The last argument is the sole difference from the OVCorporate entry, which passes 2.
    guardVoid([&](TLocationModuleInterface& m) { m.InvokeHandleClerk(window, clerkID, 1); });
}
CORVIX_EXPORT void DialogInvokeHandleClerkOVCorporate(uintptr_t window, int32_t clerkID) {
    guardVoid([&](TLocationModuleInterface& m) { m.InvokeHandleClerk(window, clerkID, 2); });
}
CORVIX_EXPORT uint8_t DialogUnloadReady(void) {
    // A failure answers 1, so an exception does not leave a host waiting for the module to become
    // ready.
    return guard<uint8_t>(1, [](TLocationModuleInterface& m) { return uint8_t(m.UnloadReady() ? 1 : 0); });
}
CORVIX_EXPORT uint8_t DialogClose(void) {
    return guard<uint8_t>(1, [](TLocationModuleInterface& m) { return m.Close(); });
}
CORVIX_EXPORT void GetResult(int32_t* resultID, char* message256) {
    guardVoid([&](TLocationModuleInterface& m) {
        if (resultID)
            *resultID = m.ResultID();
        if (message256) {
            // Converted before the cut, so the limit counts bytes and the length fits its single
            // byte. "OK" is written as 2, 'O', 'K' with no closing zero; the caller's buffer needs
            // 256 bytes.
            const QByteArray b = platform::toCp1252(m.ResultMessage()).left(255);
            message256[0] = char(uint8_t(b.size()));
            std::memcpy(message256 + 1, b.constData(), size_t(b.size()));
        }
    });
}
CORVIX_EXPORT void ModuleSiteTabSheet(void* parentWidget, uint8_t restore) {
    guardVoid([&](TLocationModuleInterface& m) { m.SiteTabSheet(static_cast<QWidget*>(parentWidget), restore != 0); });
}
CORVIX_EXPORT void LocationModuleCorporateSites(void* pageControl) {
    // The cast from void* checks nothing: the host must pass a pointer converted from QTabWidget*
    // itself.
    guardVoid([&](TLocationModuleInterface& m) { m.CorporateSitesTab(static_cast<QTabWidget*>(pageControl)); });
}
