// The entry points of the report library libBrekkon.so: plain C functions,
// the only symbols the library exports. Window handles are native window
// ids and are not used; the trade-day start is a TDateTime (days since 30
// December 1899); texts are zero-terminated Windows-1252.

#include <cstdint>

#include "libs/reportmodule/reportmodule.h"
#include "platform/cp1252.h"

#define BREKKON_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QString fromText(const char* text) { return text ? platform::fromCp1252(QByteArray(text)) : QString(); }
} // namespace

BREKKON_EXPORT void LaunchReportModule(uintptr_t /*window*/, int32_t reportListMode, double tradeDayStart,
                                       const char* text) {
    reportmodule::LaunchReportModule(reportListMode, tradeDayStart, fromText(text));
}

BREKKON_EXPORT void SetTradeDayStart(double tradeDayStart, const char* text) {
    reportmodule::SetTradeDayStart(tradeDayStart, fromText(text));
}

BREKKON_EXPORT void DialogInvokeHandle(uintptr_t /*window*/) { reportmodule::DialogInvokeHandle(); }

// A text owned by the library, for any caller that only reads it.
BREKKON_EXPORT const char* ModuleVersion() { return reportmodule::ModuleVersion(); }

BREKKON_EXPORT void DialogClear() {}

BREKKON_EXPORT void DialogReset() {}
