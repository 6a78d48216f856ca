// Stand-ins for the module libraries the shell binds: each variant exports
// only what its definitions ask for, and every call appends one line naming
// the export and its arguments to the file that STANDIN_LOG names.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tests/support/standinlog.h"

namespace {
// Writes two lowercase digits per byte, so 0x0A becomes "0a"; a length of 0 gives an empty string.
// Variants that export neither the KM nor the Banquet functions don't use it, hence the attribute.
[[maybe_unused]] std::string hex(const uint8_t* data, int32_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int32_t i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}
} // namespace

extern "C" {

#ifdef STANDIN_INVOKE
// C linkage keeps the exported symbol equal to the plain name, which is what a lookup by name
// needs.
void DialogInvoke() { logLine("DialogInvoke"); }
#endif
#ifdef STANDIN_CLERK
// The cast makes the argument match %lu whatever integer type uintptr_t stands for on the
// platform.
void DialogInvokeHandleClerk(uintptr_t window, int32_t clerk) {
    logLine("DialogInvokeHandleClerk %lu %d", (unsigned long)window, clerk);
}
#endif
#ifdef STANDIN_CORPORATE
void DialogInvokeHandleClerkOVCorporate(uintptr_t window, int32_t clerk) {
    logLine("DialogInvokeHandleClerkOVCorporate %lu %d", (unsigned long)window, clerk);
}
#endif
#ifdef STANDIN_PATH
void DialogInvokeHandlePath(uintptr_t window, const char* file) {
    logLine("DialogInvokeHandlePath %lu %s", (unsigned long)window, file);
}
#endif
#ifdef STANDIN_HANDLE
void DialogInvokeHandle(uintptr_t window) { logLine("DialogInvokeHandle %lu", (unsigned long)window); }
#endif
#ifdef STANDIN_OTHER
void OpenOwnDialog() { logLine("OpenOwnDialog"); }
#endif
#ifdef STANDIN_UNLOAD_READY
// The macro is both the switch and the answer. The #ifdef tests just that it is defined, so a
// variant built with the value 0 still exports the function and returns 0.
int32_t DialogUnloadReady() {
    logLine("DialogUnloadReady");
    return STANDIN_UNLOAD_READY;
}
// Shares the switch of DialogUnloadReady, so a library that can be asked can also be closed. The
// logged line shows whether the close was really requested.
int32_t DialogClose() {
    logLine("DialogClose");
    return 1;
}
#endif
#ifdef STANDIN_UNLOAD_THROWS
// The line is written before the throw, so the log proves the call arrived. The exception leaves
// through the exported function and has to be caught by the caller.
int32_t DialogUnloadReady() {
    logLine("DialogUnloadReady throws");
    throw std::runtime_error("busy");
}
#endif
#ifdef STANDIN_SUITE
// Calls back before returning, so whatever the callback touches must be ready when the hook is
// handed over. A null pointer is logged and not called.
void InitializeSuiteRestoreFunction(void (*callback)(const char*, int32_t)) {
    logLine("InitializeSuiteRestoreFunction %s", callback ? "callback" : "null");
    if (callback) callback("restore", 0);
}
#endif
#ifdef STANDIN_REPORT
// Six fixed decimals make the start time comparable as text: 1.5 is logged as 1.500000. The
// brackets keep an empty text visible.
void LaunchReportModule(uintptr_t window, int32_t mode, double start, const char* text) {
    logLine("LaunchReportModule %lu %d %.6f [%s]", (unsigned long)window, mode, start, text);
}
#endif

#ifdef STANDIN_KM
using SendFn = int32_t (*)(int32_t, const uint8_t*, int32_t, int32_t, int32_t);
using PrintFn = int32_t (*)(int32_t, const char*);
// Only the presence of the callback is logged, since its address can differ from run to run.
uint16_t InitKM(SendFn send, const char* version, const char* language) {
    logLine("InitKM %s %s %s", send ? "callback" : "null", version, language);
    return 123;
}
void InitKMPrintFunc(PrintFn print) { logLine("InitKMPrintFunc %s", print ? "callback" : "null"); }
// The temporary string from hex lives until the whole logLine call has ended, so its c_str stays
// valid there.
void KMMsgRcv(int32_t device, const uint8_t* data, int32_t length, int32_t a, int32_t b) {
    logLine("KMMsgRcv %d %s %d %d", device, hex(data, length).c_str(), a, b);
}
void KMTillNotify2(int32_t till, uint8_t online, int32_t type, const char* name) {
    logLine("KMTillNotify2 %d %u %d %s", till, online, type, name);
}
// Count is in entries, not bytes: each is 26 bytes here, 28 for tills and 22 for groups, so two
// entries log 104 hex digits. The buffer must hold that many bytes.
void KMPLURcv(const uint8_t* entries, int32_t count) {
    logLine("KMPLURcv %d %s", count, hex(entries, count * 26).c_str());
}
void KMTillRcv(const uint8_t* entries, int32_t count) {
    logLine("KMTillRcv %d %s", count, hex(entries, count * 28).c_str());
}
void KMGroupRcv(const uint8_t* entries, int32_t count) {
    logLine("KMGroupRcv %d %s", count, hex(entries, count * 22).c_str());
}
// Each pair takes 4 bytes, so count is again multiplied before the dump.
void KMSaleRcv(int32_t till, uint16_t sale, uint8_t source, const uint8_t* pairs, int32_t count, int32_t zero) {
    logLine("KMSaleRcv %d %u %u %d %s %d", till, sale, source, count, hex(pairs, count * 4).c_str(), zero);
}
#endif

#ifdef STANDIN_BANQUET
using SendFn = int32_t (*)(int32_t, const uint8_t*, int32_t, int32_t, int32_t);
void InitBanquet(SendFn send, int32_t count, const char* version) {
    logLine("InitBanquet %s %d %s", send ? "callback" : "null", count, version);
}
void BanquetMsgRcv(int32_t device, const uint8_t* data, int32_t length, int32_t a, int32_t b) {
    logLine("BanquetMsgRcv %d %s %d %d", device, hex(data, length).c_str(), a, b);
}
void BanquetTillNotify(int32_t till, uint8_t online) { logLine("BanquetTillNotify %d %u", till, online); }
#endif
}
