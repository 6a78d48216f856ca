/* The location module's entry points, exported by libCorvix.so (the system's
 * "main program's file"): the program links it and calls LocalInit and
 * LocalFinit; other hosts bind the rest by name.
 *
 * Calling order: LocationModuleLocalInit once (in SQL mode, by the program), any number of
 * invocations, LocationModuleLocalFinit at the end. Every call runs on the host's GUI
 * thread; no C++ exception leaves one. Window handles are native window ids
 * of this process (0 for none); an owner handle that names no window of this
 * process gives an unowned dialog. GetResult writes the last call's result ID
 * and its message as a length byte followed by at most 255 Windows-1252
 * characters; a null address is skipped. ModuleSiteTabSheet takes a QWidget
 * of the host (both sides share one Qt). */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The unit functions the program calls (LocalInit, LocalFinit): named apart
 * from the data-access library's, which the program links too. */
uint8_t LocationModuleLocalInit(void);
void LocationModuleLocalFinit(void);
void DialogInvoke(void);
void DialogInvokeHandle(uintptr_t window);
void DialogInvokeHandleClerk(uintptr_t window, int32_t clerkID);
void DialogInvokeHandleClerkOVCorporate(uintptr_t window, int32_t clerkID);
uint8_t DialogUnloadReady(void);
uint8_t DialogClose(void);
void GetResult(int32_t* resultID, char* message256);
void ModuleSiteTabSheet(void* parentWidget, uint8_t restore);
/* The program's main window with the corporate link: a sites tab on its
 * "Corporate" page control (a QTabWidget); inert before LocalInit. */
void LocationModuleCorporateSites(void* pageControl);

#ifdef __cplusplus
}
#endif
