#pragma once
// Restaurant tables of the tills, kept in the back office (SQL mode): a till
// parks a table in 'n' packets, recalls it ('o', then one 'n' packet per
// '>' acknowledgement), lists the parked tables ('=' and '5') and asks for
// the covers PLU ('q'). The wire layout is in namespace tablewire below.
//
// Threads: every handler runs on the main thread, one message at a time, as
// the central processor calls it; the tables are business objects on the
// main thread's back-office connection. A submitted table of a suite's
// event-day order is handed to the event-day order worker, which owns it from
// then on. Replies go out through tillstore::QueueTillMessage.
//
// Failures: a reply that cannot be queued is reported by a shown line and
// not retried; a table save runs in one transaction, so a failed save leaves
// neither the row nor its items half written. A message too short for its
// header is refused with a shown line and answered with nothing.

#include <cstdint>
#include <functional>
#include <memory>

#include "dispatch/families.h"
#include "dispatch/processstruct.h"
#include "tillstore/srmstruct.h"

namespace objects::venue {
class TTillTable;
}

namespace backoffice {

// Offsets and values of the table messages, from d[0]; numbers little-endian.
namespace tablewire {
constexpr int Till = 1;         // u16: the till number of the table
constexpr int SubType = 3;      // 'n' '>' 'o' '=' '5' 'q'
constexpr int Table = 4;        // u16: table number ('=' and '5': the bound)
constexpr int Items = 6;        // 'n'/'>': item count (a till's 'n': bit 7 finalised)
constexpr int Packet = 7;       // 'n'/'>': packet number
constexpr int Header = 8;       // an 'n' packet's entries start here
constexpr int EntrySize = 8;    // PLU u16, Quantity u16, Price i32
constexpr int FullPacket = 28;  // a packet of fewer entries is the last one
constexpr uint16_t TextHeader = 0xFFF4;
constexpr uint16_t MediaPLU = 0xFFF0, MediaPLU2 = 0xFFF2;
constexpr uint16_t ClerkPLU = 0xFFF6;
constexpr uint16_t MarkerPLU = 65526;
// A '5' reply holds at most this many entries in one 256-byte message.
constexpr int MaxList2Entries = (256 - 6) / 8;
}

// A posted table of an event-day order as the table handler hands it on:
// the request (kind 1, its table message and acknowledgement), the number of
// entries in the packet and the table with its items. False when no worker
// took it (the caller then acknowledges the packet itself).
using PostEDOTableStarter = std::function<bool(const dispatch::EventDayOrderRequestData& request, int itemCount,
                                               std::unique_ptr<objects::venue::TTillTable> table)>;

class TableMessages {
public:
    explicit TableMessages(PostEDOTableStarter startPostEDOTable = {});

    // Dispatches d[3] of a table message to its handler.
    void Handle(uint8_t code, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint);

    void SendTableCovers(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint);
    bool RecallTable(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint);
    void ReceiveRecallTableAck(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint,
                               uint16_t length);
    void SendTableList(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint);
    void SendTableList2(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint);
    bool SubmitTable(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint,
                     uint16_t length);

    // One recall packet of the table (items loaded); true when it was queued.
    bool SendRecallTablePacket(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint,
                               objects::venue::TTillTable& table);
    bool StoreTableItems(uint16_t till, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint,
                         uint16_t length, std::unique_ptr<objects::venue::TTillTable> table);

private:
    PostEDOTableStarter startPostEDOTable_;
};

// Items not removed that wait on the server (State 0).
int CountUnsentTableItems(const objects::venue::TTillTable& table);
// TotalValue from the items: sale lines by their encoded quantity, media
// lines subtracted except inclusive tax, text groups skipped.
void CalcTableTotalValue(objects::venue::TTillTable& table);
// Loads the table by number and till number (both when both are non-zero),
// with its items in the order they were stored. A table that does not exist
// comes back with ID 0 and no items.
std::unique_ptr<objects::venue::TTillTable> LoadTillTable(int32_t number, int32_t till);
// Saves the table and its items in one transaction; false when it failed.
bool SaveTillTable(objects::venue::TTillTable& table);

} // namespace backoffice
