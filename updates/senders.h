#pragma once
// The update senders: each builds one update kind's messages for one till
// and queues them as a series (updates/updateframe.h). The per-till
// dispatcher calls them in file mode with no thread; the SQL-mode update
// thread calls them with itself.
//
// Every sender answers true when every message of its series, the closing
// 'J' included, was queued, and false at the first message that could not be
// queued (messages already queued stay queued). None posts a failure line:
// the caller does. Senders read the record stores and the settings block, so
// without a thread they run on the main thread.
//
// Clerk and key passwords travel only in the message bytes; no sender
// journals or shows them.

#include <cstdint>

#include "tillstore/staffrecords.h"
#include "tillstore/tillrecords.h"
#include "updates/tillarea.h"
#include "updates/updateframe.h"

namespace updates {

using tillstore::AreaStruct;
using tillstore::TillStruct;

// ---- till prompts (kind 0)
bool SendPromptUpdate(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int tag2, int deviceType,
                      const AreaStruct& area);

// ---- location (kind 5)
// The area is the caller's and is not changed. Sets recordChanged when the
// till's price level last sent was stored.
bool SendAreaUpdate(UpdateThread* thread, const AreaStruct& area, int tag2, uint16_t tillId, int deviceType,
                    uint16_t codeVersion, const PriceLevelSet& levels, const SRMStruct* endpoint,
                    bool& recordChanged);
// File mode: the till's area record (a cleared one when it has none). The
// price level last sent is also written into the caller's copy.
bool SendTillAreaUpdate(const TillStruct& till, const PriceLevelSet& levels, const SRMStruct* endpoint,
                        bool& recordChanged);

// ---- members (kind 11)
constexpr int MemberEntrySize = 28;
bool MemberIsPending(uint32_t member, const TillStruct& till);
bool AnyMemberPending(const TillStruct& till);
// Entries at buffer + 2 + 28 x count; nothing for member number 0, nor for
// customer number 0 below code version 601.
void AddMemberEntry(uint8_t* buffer, const tillstore::CustomerStruct& customer, int& count, const TillStruct& till);
void AddMemberEntryWithPriceLevel(uint8_t* buffer, const tillstore::CustomerStruct& customer, bool fixedLevel,
                                  int& count, const TillStruct& till, const PriceLevelSet& levels,
                                  const AreaStruct& area, bool useMemberTypeLevels);
// The price-level key of a device type at place k (0 to 14).
uint8_t PriceLevelKey(uint8_t deviceType, int k);
// File mode: the pending (or, under a full reload, every) member and account
// entries, 'a' 2 and 'a' 1. With nothing to send no message goes, the
// till's member counter becomes 0 and its pending list is emptied (in the
// caller's record). SQL mode sends nothing and does the same.
bool SendMemberUpdate(const TillStruct& till, const SRMStruct* endpoint, const AreaStruct& area,
                      const PriceLevelSet& levels);

// ---- clerks (kind 12)
bool ClerkIsPending(uint32_t clerk, const TillStruct& till);
bool AnyClerkPending(const TillStruct& till);
bool SendClerkUpdate(const TillStruct& till, const SRMStruct* endpoint, const AreaStruct& area);

// ---- till (kind 8)
bool SendTillUpdate(UpdateThread* thread, const TillStruct& till, const SRMStruct* endpoint, int tag2,
                    const AreaStruct* area);
// 'p' 99 (code version 600 on) and 'p' 24; the counter (when given) runs on
// from its value and keeps the new count.
bool SendJournalMode(int kind, UpdateThread* thread, int* counter, const TillStruct& till,
                     const SRMStruct* endpoint, int tag2, const AreaStruct* area);
bool SendJournalMode(UpdateSeries& series, const TillStruct& till, const AreaStruct* area);
// The slot a peripheral port is sent in (0: not sent); marks it taken in
// the 8-place slot map. Changes the port record (link target, type,
// options), so callers pass a copy.
int AssignPortSlot(UpdateThread* thread, const tillstore::TillPortStruct& port, uint8_t* slotMap, int localSlots);

// ---- PLUs (kind 9)
// TakePendingPLU marks the PLU taken (-2) in the copy of the pending list;
// false for PLU 0 and for one not listed. A first entry of -1 means all.
bool TakePendingPLU(uint32_t plu, const TillStruct& copy);
bool HasPendingPLUs(const TillStruct& copy);
// Letters and digits only.
QByteArray CleanBarcodeText(const QByteArray& token);
// The till's pending PLUs, or under a full resend (kind 21) every PLU of
// its source list: 'N' names, 'P' prices of the active levels, '_'
// barcodes, then 'J'. The pending list of the caller's record is not
// changed. File mode walks the area's family list (every PLU for family 0
// or above 255, then only those of the area's categories).
bool SendPLUUpdate(UpdateThread* thread, int tag2, const TillStruct& till, const AreaStruct& area,
                   const PriceLevelSet& levels, const SRMStruct* endpoint);
// The dispatcher's kind 9: sends and advances the caller's counter; the
// kitchen system hands its pending list to the kitchen-monitor module and
// waits for no confirmation.
bool HandlePLUUpdate(const TillStruct& till, const AreaStruct& area, const PriceLevelSet& levels,
                     const SRMStruct* endpoint, bool& sent);
// A till's request to enable or disable one PLU: its prices (or the
// not-set price) to every online till of the requester's area, and the
// requester is told on its display.
bool SendPLUEnable(bool enable, const TillStruct& requester, uint32_t plu);
// The prices of the listed PLUs from the PLU store (kind 9): a 'P' batch per
// active level, each entry the PLU's price at that level, or the not-set
// price when disabling; PLUs the store lacks are left out. The final 'J'
// follows only when something was sent; `counter` carries the series count
// (0 afterwards: nothing was sent, the caller closes the update itself).
// False when a send was refused.
bool SendPLUPriceUpdate(UpdateThread* thread, bool enable, int tag2, const TillStruct& till, const AreaStruct& area,
                        const PriceLevelSet& levels, const SRMStruct* endpoint, int& counter,
                        const std::vector<uint32_t>& plus);

// ---- categories (kind 10)
// The category PLU lists ('d', every category sent, possibly empty), from
// code version 581 the rule table '8' and the category rule slots '7', the
// flag set 'k' 0, from version 500 the links 'u' and the sets 'k' 1 and 2,
// and (by device type and version) the group names '{' and the group map
// '|', then 'J'. An RF line gets shorter '7', '|' and '{' messages.
bool SendCategoryUpdate(UpdateThread* thread, int tag2, uint16_t tillId, int deviceType, uint16_t codeVersion,
                        const AreaStruct& area, const SRMStruct* endpoint, const PriceLevelSet& levels);
// The dispatcher's kind 10: sends and advances the caller's counter; the
// kitchen system hands the groups to the kitchen-monitor module and waits
// for no confirmation.
bool HandleCategoryUpdate(const TillStruct& till, const AreaStruct& area, const SRMStruct* endpoint,
                          const PriceLevelSet& levels, bool& sent);
// For the keypad update: one 'k' set (selector 3) of the values' low bytes,
// counted as kind 6 from the caller's counter, which keeps the new count.
bool SendCategorySet(UpdateThread* thread, int tag2, int* counter, uint16_t tillId, int deviceType,
                     const SRMStruct* endpoint, const int32_t* values, int count);

// ---- system (kind 7), time, sales reset
bool SendSystemUpdate(UpdateThread* thread, const AreaStruct& area, uint16_t tillId, uint16_t codeVersion,
                      int deviceType, const PriceLevelSet& levels, const SRMStruct* endpoint, int tag2);
bool SendSystemHeader(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int deviceType);
// Whether the time message was queued: the day's synchronisation is stored
// only then, so a till that could not be reached gets it on its next visit.
bool SendTimeSync(UpdateThread* thread, uint16_t tillId, const SRMStruct* endpoint, int deviceType);
// The time message 'p' 6 for a local date and time.
QByteArray TimeMessage(const QDateTime& local);
// The local time shifted by the time offset of the till's line.
QDateTime AdjustTimeForTill(const QDateTime& local, const SRMStruct* endpoint);
bool SendSalesReset(uint16_t tillId, const SRMStruct* endpoint, int deviceType);

// The time offsets the till lines add: a serial or modem slot's own offset
// when enabled, or on the TCP slot the offsets of the connections from the
// endpoint's peer address. Installed by the links; none gives no offset.
class LineTimeOffsets {
public:
    virtual ~LineTimeOffsets() = default;
    virtual int OffsetMinutes(const SRMStruct& endpoint) const = 0;
};
void InstallLineTimeOffsets(const LineTimeOffsets* offsets);

// ---- tax (kind 2), price-level change (13), PLU reset
bool SendTaxUpdate(const TillStruct& till, const PriceLevelSet& levels, const SRMStruct* endpoint);
// Stores the level in the caller's record as the price level last sent.
bool SendPriceLevelChange(const TillStruct& till, const SRMStruct* endpoint, const PriceLevelSet& levels);
// Device type 12: the caller's record loses its picture list and gets a
// keypad update.
bool SendPLUReset(const TillStruct& till, const PriceLevelSet& levels, const SRMStruct* endpoint, int deviceType);

} // namespace updates
