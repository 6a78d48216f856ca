#pragma once
// The bridges to the two optional messaging libraries: the kitchen-monitor
// library "Fenlow.dll" and the banquet library "Harrick.dll". Each bridge
// binds its export by name on its first call (quietly, through the module
// binder) and never tries again; a missing library or export makes it a
// no-op that answers false or nothing.
//
// The kitchen-monitor library is represented to the till side by a
// pseudo-till (ID 65535, "KM Module", device type 253) in the till store, so
// the normal update round feeds it its PLUs, groups and tills.
//
// Exports (plain C functions; texts zero-terminated Windows-1252):
//   InitBanquet(send callback, connection count, program version)
//   BanquetMsgRcv(device ID, bytes, length, 0, 0)
//   BanquetTillNotify(till ID, online byte)
//   InitKM(send callback, program version, language) -> version (16-bit)
//   InitKMPrintFunc(print callback)
//   KMMsgRcv(device ID, bytes, length, 0, 0)
//   KMTillNotify2(till ID, online byte, device type, till name)
//   KMPLURcv / KMTillRcv / KMGroupRcv(entries, entry count)   (kmrecords.h)
//   KMSaleRcv(till ID, sale number, source byte, pairs, pair count, 0)
//
// Threads: every bridge and both callbacks run on the main thread.

#include <cstdint>
#include <optional>
#include <QString>
#include <QStringList>

#include "platform/bytes.h"
#include "tillstore/recordstores.h"

namespace tillstore {
class ListStruct;
class TActiveTills;
} // namespace tillstore

namespace services {

inline constexpr const char* kKitchenMonitorLibrary = "Fenlow.dll";
inline constexpr const char* kBanquetLibrary = "Harrick.dll";
constexpr uint16_t KMTillId = 65535;
constexpr uint8_t KMDeviceType = 253;
// Tag of the till messages the libraries send through ModuleSendToTill.
constexpr int ModuleMessageKind = 22;

extern "C" {
using ModuleSendToTillFn = int32_t (*)(int32_t tillId, const uint8_t* data, int32_t length, int32_t tag1,
                                       int32_t tag2);
using KMPrintCallbackFn = int32_t (*)(int32_t tillId, const char* text);

using InitBanquetFn = void (*)(ModuleSendToTillFn send, int32_t count, const char* version);
using ModuleMsgRcvFn = void (*)(int32_t deviceId, const uint8_t* data, int32_t length, int32_t, int32_t);
using BanquetTillNotifyFn = void (*)(int32_t tillId, uint8_t online);
using InitKMFn = uint16_t (*)(ModuleSendToTillFn send, const char* version, const char* language);
using InitKMPrintFuncFn = void (*)(KMPrintCallbackFn print);
using KMTillNotify2Fn = void (*)(int32_t tillId, uint8_t online, int32_t deviceType, const char* name);
using KMListRcvFn = void (*)(const uint8_t* entries, int32_t count);
using KMSaleRcvFn = void (*)(int32_t tillId, uint16_t saleNumber, uint8_t source, const uint8_t* pairs,
                             int32_t count, int32_t reserved);
using DataAccessModuleModeFn = void (*)(int32_t mode);

// Callbacks given to the libraries.
// 1 when the data was queued for the till, 0 when the till is not online.
int32_t ModuleSendToTill(int32_t tillId, const uint8_t* data, int32_t length, int32_t tag1, int32_t tag2);
// Prints the text with the till's area trailer on the till's journal
// printers; 1 when the till is online and has a record, else 0.
int32_t KMPrintCallback(int32_t tillId, const char* text);
}

// What the bridges read of the rest of the program; the defaults are the
// process-wide stores, lists and settings.
class ModuleBridgeServices {
public:
    virtual ~ModuleBridgeServices() = default;
    virtual tillstore::ListStruct* store(tillstore::StoreKind kind);
    virtual tillstore::TActiveTills* onlineTills();
    virtual bool sqlMode() const;
    // SQL mode: the till information of a new till for the back office
    // (version, terminal type, total and available memory, three texts).
    virtual void tillInformationSet(uint16_t tillId, const QStringList& fields) {}
    // A back-office system option (SQL mode); none when it cannot be read.
    // The default asks the program's hook (programhooks.h).
    virtual std::optional<QString> systemOption(int optionId);
};
// The main window installs its own (nullptr: the defaults). The object
// outlives every bridge call.
void SetModuleBridgeServices(ModuleBridgeServices* services);

// "English"; in SQL mode back-office option 145, trimmed, when not empty.
QString ProgramLanguage();
// Binds "DataAccessModuleMode" of the data-access library once (its miss is
// reported) and calls it.
void CallDataAccessModuleMode(int32_t mode);

void BanquetInit(ModuleSendToTillFn send, int32_t count);
void BanquetPassMessage(int32_t deviceId, const uint8_t* data, int32_t length);
void BanquetNotifyTill(int32_t tillId, bool online);

// With a callback: initialises the library and makes sure the pseudo-till
// exists. Without one it only learns whether the library is there. Answers
// whether "InitKM" is bound.
bool KMInit(ModuleSendToTillFn send);
void KMInitPrintFunc(KMPrintCallbackFn print);
void KMPassMessage(int32_t deviceId, const uint8_t* data, int32_t length);
void KMNotifyTill(int32_t tillId, bool online, uint8_t deviceType, const QString& name);
// pluList: a till's pending PLU list (100 32-bit entries); an empty view or a
// first entry of -1 sends every PLU with a header entry. Entries sent are
// cleared to 0 in the list. False when unbound, when nothing is to be sent,
// or when the library raised an error.
bool KMSendPLUs(platform::ByteView pluList = {});
bool KMSendTills();
bool KMSendGroups();
// Collects the item pairs of one sale across calls (the first call's
// capacity sizes the buffer; pairs beyond it are dropped with an activity
// line) and hands them to the library on the call with last set. Items are
// read only as far as blockLength reaches.
void KMSendSaleItems(int32_t tillId, const uint8_t* saleBlock, size_t blockLength, int capacity, bool last,
                     uint8_t source);

// Communications start: the banquet library with the send callback and the
// banquet connection count (word 1938 when bit 10 of the edition flags is
// set, else 0), the kitchen-monitor library with the send and print
// callbacks. In that order. (The data-access module's mode belongs to the
// SQL-mode steps of the start of communications, links/mainlinks.)
void StartMessagingBridges();

// Tests: every bridge unbound again and the sale buffer dropped.
void ResetModuleBridgesForTests();

} // namespace services
