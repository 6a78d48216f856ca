#pragma once
// The module-library binder: the one place that loads module libraries by
// file name at run time, and the fixed wrappers of the data-access library
// (DataAccessLibraryPath), the screen library "Lorvet.dll" and the POS
// utility library "Mabry.dll".
//
// Libraries go through the platform loader ("Name.dll" is the platform's
// "libName.so", program folder first). LoadedLibraries lists, in load order,
// every library the binder loaded itself; one that was already loaded when
// the binder was first asked for it is used but not listed. At exit
// UnloadLoadedLibraries releases them in that order, giving the data-access
// library its before-destroy call first; no wrapper may be called after it.
//
// Exports are plain C functions. Texts cross as zero-terminated
// Windows-1252, date-times as TDateTime doubles, flag bytes as uint8_t.
//
// Wrappers bind their export on first use and never retry a failed bind (so
// a missing export is reported once), except SetUpdateInformation2's
// fall-back. Binding takes a lock, so two threads binding at once bind once;
// the export itself is called outside the lock. A missing library or export
// never stops the program: the wrapper answers its neutral value. Wrappers
// may be called from any thread; only UpdateClose catches an exception of the
// export, every other wrapper lets it reach its caller.

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

namespace updates {

// Signatures of the exports.
extern "C" {
using SQLTillUpdateProcedureFn = uint8_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                                             const char*, const char*);
using CompletionFn = void (*)();
}

namespace SQLDataAccessCore {

// Outcome codes of LoadFunction.
enum : int { BindFound = 0, BindNoLibrary = 1, BindNoExport = 2 };

// The handle of the library, loading it when needed; null when it cannot be
// loaded (no message at this level).
void* LoadDLL(const QString& library);
// The export's address or null. outcome (when given): 0 found, 1 library
// missing, 2 export missing. Unless quiet, a miss posts
// services::UnableToLoadText (the library named as this system's file).
void* LoadFunction(const char* exportName, const QString& library, bool quiet, int* outcome = nullptr);
// True when no such library is loaded or it was released; false when the
// release failed.
bool FreeDLL(const QString& library);
// LoadFunction on the data-access library, not quiet.
void* LoadDataAccessFunction(const char* exportName);

// Start-up creates the list together with the activity queue; libraries
// loaded before then are not listed.
void CreateLoadedLibraries();
QStringList LoadedLibraries();
// Program exit: first to last, the data-access library's before-destroy call
// first, then FreeDLL; a failure drops the entry and goes on. The list is
// gone afterwards.
void UnloadLoadedLibraries();

// How FreeDLL releases a library. The program installs the platform's
// platform::unloadLibrary, which releases that one library at once; without
// a releaser a library stays mapped until the platform's own unload at exit,
// which follows the binder's and closes the rest in load order.
using LibraryReleaser = bool (*)(const QString& library);
void SetLibraryReleaser(LibraryReleaser releaser);

// ---- data-access library ----
void PerformBeforeDLLDestroy();
int32_t RequestSaleReceipt(int32_t tillId, int32_t receiptNumber);
int32_t ConsolidatedTillReport(int32_t a, double dateTime, int32_t b, int32_t c, int32_t d);
// Without the export the completion callback is called here, so a caller
// waiting for it goes on.
void ProcessOrvaneUpdates(const QString& folder, CompletionFn completion);
void ProcessOrvaneSales(const QString& folder);
void ProcessPriorityUpdates2();
void RequestTillUpdates2();
// "SetUpdateInformation2" with 10; when that is missing, every call tries
// "SetUpdateInformation" with 1 until one is bound.
void SetUpdateInformation2();
void SetTillUpdate(int32_t tillLogicalId, int32_t updateTypeId, const QString& objectText);
void SetTillUpdate2(int32_t tillLogicalId, int32_t updateTypeId, const QString& objectText, bool priority);
void AddTillUpdate(int32_t tillLogicalId, int32_t updateTypeId, bool priority, const QString& objectText,
                   uint8_t flag);
void RemoveTillUpdate(int32_t tillLogicalId, int32_t updateTypeId);
void UpdateState(uint8_t flag, int32_t value);
void SetUpdateProcedure3(SQLTillUpdateProcedureFn procedure);
// 0 when missing; an exception of the export gives 0 and an error line.
int32_t UpdateClose(int32_t updateRecordId, uint8_t flag);
bool DestroyAllSalesOrdersDeliveriesTransfers();
bool DestroyAllStockOnHandOnOrder();
// The seven texts joined with "," (absent = empty): version, terminal type
// ID, total memory, available memory, screen-snoop flag, RAM file, RAM
// version. 1 when sent, 0 when the export is missing.
struct TillInformation {
    std::optional<QString> version, terminalTypeId, totalMemory, availableMemory, screenSnoop, ramFile, ramVersion;
};
QString TillInformationText(const TillInformation& info);
int32_t TillInformationSet(int32_t tillId, const TillInformation& info);
int32_t ClerkBatchRequestAll();
int32_t ClerkBatchGet(int32_t batchId, void* record);
void ClerkBatchClose(int32_t batchId);
int32_t ClerkTypeBatchRequestIDs(const QString& idList);
int32_t ClerkTypeBatchGet(int32_t batchId, void* record);
void ClerkTypeBatchClose(int32_t batchId);
int32_t TillOnlineBatchRequestAll();
int32_t TillOnlineBatchGet(int32_t batchId, int32_t* tillLogicalId);
void TillOnlineBatchClose(int32_t batchId);
int32_t TillPortBatchRequestPrinters();
int32_t TillPortBatchGet(int32_t batchId, void* record);
void TillPortBatchClose(int32_t batchId);
int32_t XMLTillOnline(const QString& datapacket);

// ---- screen library "Lorvet.dll" ----
// Binds "version" quietly; a version of 1000001 or less, or a library
// without the export, asks for a newer library. A missing library says
// nothing here.
void LorvetCheckVersion();
void LorvetInit();
void LorvetFinit();
// Non-zero when the library opened a new mirror window for the till.
int32_t LorvetDisplay(uint16_t tillId, uint16_t length, const uint8_t* data);
void LorvetRemove(uint16_t tillId);
void LorvetForm(uint16_t tillId, const QString& caption, void* panel);
// "a.b.c.d" of a version number as the version check reports it.
QString LorvetVersionText(uint32_t version);

// ---- POS utility library "Mabry.dll" ----
void OpenFerrow();

// Tests: every wrapper unbound again, the list and releaser reset.
void ResetForTests();

} // namespace SQLDataAccessCore

// Requests of the SQL-mode update thread; each binds its export (the name
// without "Call") once and never retries.
void CallRequestKelvoSQLExchangeTillUpdate(int32_t a, int32_t b);
int32_t CallRequestLoyaltyCentralServerTillUpdate(int32_t a, int32_t b, const QString& text);

} // namespace updates
