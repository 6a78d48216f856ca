/*
 * Calls one of two entry points of a library loaded at run time, chosen by the variant, and turns
 * each failure on the way into a shown error and the answer 0.
 */
#include "modules/location/locationmodify.h"

#include <QString>

#include "modules/location/locationui.h"
#include "modules/location/moduleinterface.h"
#include "platform/libraries.h"

namespace modules::location {

namespace {
const QString kLibrary = QStringLiteral("Ostrin.dll");
using InvokeFn = int32_t (*)(uintptr_t window, int32_t locationID);
} // namespace

void ResetLocationModifyBinding() { platform::unloadLibrary(kLibrary); }

int32_t InvokeModule(uintptr_t window, int32_t locationID) {
    if (!platform::loadLibrary(kLibrary)) {
        ShowError(QStringLiteral("Could not find Ostrin.dll"));
        return 0;
    }
    const char* name = Corporate() ? "LocationInvokeDialogHandleOVCorporate" : "LocationInvokeDialogHandle";
    auto fn = platform::resolveFunction<InvokeFn>(kLibrary, name);
    if (!fn) {
        ShowError(QStringLiteral("Error finding procedure ") + QLatin1String(name));
        return 0;
    }
    // An exception out of the library ends here, so the caller sees 0, the same answer as a
    // cancel, and needs no handler of its own.
    try {
        return fn(window, locationID);
    } catch (...) {
        ShowError(QStringLiteral("Error calling ") + QLatin1String(name));
        return 0;
    }
}

} // namespace modules::location
