#pragma once
// The dialog launcher, libPembry.so: other programs load it and call one of
// its two functions to ask the running main program to open one of its
// dialogs. The request is one launch command written to the main program's
// local endpoint (services/launchmessage.h); the library neither waits for
// the dialog nor learns what becomes of the request, and checks neither the
// number nor the value: the main window decides.
//
// No state: both functions may be called from any thread, also at once.
// Loading and unloading the library do nothing.

#include <cstdint>

extern "C" {
// Non-zero when the launch command was written (value 0); 0 when no main
// program answers or the write failed. Shows nothing and logs nothing.
int32_t LaunchDialog(int32_t dialog);
// As LaunchDialog, with the value as the command's second parameter.
int32_t LaunchDialogPlus(int32_t dialog, int32_t value);
}
