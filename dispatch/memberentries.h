#pragma once
// Member entries sent to a till that asked for a member through its member
// ports (file mode), and the splitting of prepared member-entry messages for
// the room interface. A member-entry message is 00, 55 55, 'a', the entry
// kind (1 plain, 2 with a price level), then n 28-byte entries.
//
// Any thread that may queue till messages; no state kept.

#include <cstdint>
#include <QByteArray>

#include "tillstore/srmstruct.h"

namespace tillstore {
class TillStruct;
}

namespace dispatch {

namespace memberentry {
constexpr int HeaderSize = 5, EntrySize = 28;
constexpr uint8_t PlainKind = 1, PriceLevelKind = 2;
constexpr char BlockSelector = '*';   // ten members from number x 10
QByteArray Header(uint8_t kind);
} // namespace memberentry

// 'p' 'O' and the settings block's word at 2084.
QByteArray PriceLevelNotice();

void SendMemberEntries(const tillstore::TillStruct& till, const tillstore::SRMStruct& endpoint, char selector,
                       uint32_t member);
void SendMemberEntriesWithPriceLevel(const tillstore::TillStruct& till, const tillstore::SRMStruct& endpoint,
                                     char selector, uint32_t member);
// The message holds `entries` entries behind its header; sent in parts the
// link takes, priority 2. Answers the result of the last send.
bool SendMemberEntryMessages(const tillstore::TillStruct& till, const tillstore::SRMStruct& endpoint,
                             const QByteArray& message, int entries);

} // namespace dispatch
