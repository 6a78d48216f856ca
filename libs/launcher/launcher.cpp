#include "libs/launcher/launcher.h"

#include "services/launchmessage.h"

#define PEMBRY_EXPORT __attribute__((visibility("default")))

namespace {
// A local socket connects or fails at once; the limit only covers a main
// program that accepts but does not read.
constexpr int WriteLimitMs = 2000;
} // namespace

extern "C" {

PEMBRY_EXPORT int32_t LaunchDialog(int32_t dialog) { return LaunchDialogPlus(dialog, 0); }

PEMBRY_EXPORT int32_t LaunchDialogPlus(int32_t dialog, int32_t value) {
    return services::SendLaunchDialog(dialog, value, WriteLimitMs) ? 1 : 0;
}
}
