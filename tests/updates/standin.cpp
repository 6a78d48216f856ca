// A stand-in for a module library: every export appends one line naming
// itself and its arguments to the file that STANDIN_LOG names, and so does
// the library's unloading.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/standinlog.h"

__attribute__((destructor)) static void standinUnload() { logLine("unload"); }

extern "C" {

#ifdef STANDIN_DATAACCESS
void PerformBeforeDLLDestroy() { logLine("PerformBeforeDLLDestroy"); }
int32_t RequestSaleReceipt(int32_t till, int32_t zero, int32_t receipt) {
    logLine("RequestSaleReceipt(%d,%d,%d)", till, zero, receipt);
    return 7;
}
void SetTillUpdate2(int32_t till, int32_t type, const char* text, int32_t priority) {
    logLine("SetTillUpdate2(%d,%d,%s,%d)", till, type, text, priority);
}
void TillInformationSet(int32_t till, const char* text) { logLine("TillInformationSet(%d,%s)", till, text); }
int32_t UpdateClose(int32_t id, uint8_t flag) {
    if (id < 0) throw std::runtime_error("refused");
    logLine("UpdateClose(%d,%d)", id, flag);
    return 1;
}
void RemoveTillUpdate(int32_t till, int32_t type) { logLine("RemoveTillUpdate(%d,%d)", till, type); }
void RequestTillUpdates2() { logLine("RequestTillUpdates2"); }
void ProcessPriorityUpdates2() { logLine("ProcessPriorityUpdates2"); }
// The tills the back office lists online: the numbers of STANDIN_ONLINE
// ("9,12"), one per call.
static const char* onlineAt = nullptr;
int32_t TillOnlineBatchRequestAll() {
    onlineAt = std::getenv("STANDIN_ONLINE");
    return 1;
}
int32_t TillOnlineBatchGet(int32_t, int32_t* till) {
    if (!onlineAt || !*onlineAt) return 0;
    char* end = nullptr;
    *till = int32_t(std::strtol(onlineAt, &end, 10));
    onlineAt = *end == ',' ? end + 1 : end;
    return 1;
}
void TillOnlineBatchClose(int32_t batch) { logLine("TillOnlineBatchClose(%d)", batch); }
#ifdef STANDIN_OLD_UPDATE_INFORMATION
void SetUpdateInformation(int32_t value) { logLine("SetUpdateInformation(%d)", value); }
#else
void SetUpdateInformation2(int32_t value) { logLine("SetUpdateInformation2(%d)", value); }
#endif
#endif

#ifdef STANDIN_LORVET
#ifdef LORVET_VERSION
uint32_t version() { return LORVET_VERSION; }
#endif
void init() { logLine("init"); }
void finit() { logLine("finit"); }
#endif

#ifdef STANDIN_WELMONT
void TillLogicalInvokeDialogHandle(void* window, int32_t till) {
    logLine("TillLogicalInvokeDialogHandle(%s,%d)", window ? "window" : "null", till);
}
#endif

#ifdef STANDIN_MABRY
void OpenFerrow() { logLine("OpenFerrow"); }
#endif
}
