#pragma once
// The binding to the maker's location-modify library ("Ostrin.dll", here
// libOstrin.so found by platform/libraries: the program folder, beside the
// executable, then the library path; never the working folder). Its two
// exports open the library's own modal location dialog under the owner
// window, for a new location when the ID is 0, save the location to the
// back office themselves and answer the saved location's ID, 0 for cancel:
//   int32_t LocationInvokeDialogHandle(uintptr_t window, int32_t locationID)
//   int32_t LocationInvokeDialogHandleOVCorporate(uintptr_t window, int32_t locationID)
// (the corporate one in the corporate variant). The library is loaded on the
// first call that finds it and stays loaded; while it is missing each call
// looks for it again, so one installed later is found without a restart.
// Failures go to the error handler and answer 0.
// Main thread.

#include <cstdint>

namespace modules::location {

int32_t InvokeModule(uintptr_t window, int32_t locationID);
// Releases the library (tests).
void ResetLocationModifyBinding();

} // namespace modules::location
