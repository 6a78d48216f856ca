#pragma once
// The records queued for an Ethernet connection, one layout per server kind.
// The thread-per-connection server (port 8888) sends the old record as it
// stands; the event-driven till and ECM servers (8885, 8884) use the new one.
//
// Old record (18 + L bytes)          New record (20 + L bytes; notice 17)
//   0  byte   kind (9)                 0  byte   kind (9 message, 13 notice)
//   1  u32    tag 1                    1  u32    tag 1
//   5  u32    tag 2                    5  u32    tag 2
//   9  u32    kind tag                 9  u32    kind tag (65535 in a notice)
//  13  u16    till ID                 13  u32    till ID
//  15  byte   priority flag           17  byte   priority flag
//  16  u16    payload length L        18  u16    payload length L
//  18  L      payload                 20  L      payload

#include <cstdint>
#include <QByteArray>

namespace shell {

constexpr uint8_t kTillMessageRecord = 9;
constexpr uint8_t kDequeueNoticeRecord = 13;

namespace oldrecord {
constexpr int Kind = 0, Tag1 = 1, Tag2 = 5, KindTag = 9, TillID = 13, Priority = 15, Length = 16, Payload = 18;
constexpr int PayloadRoom = 257;  // the writers' block holds at most this much
} // namespace oldrecord

namespace newrecord {
constexpr int Kind = 0, Tag1 = 1, Tag2 = 5, KindTag = 9, TillID = 13, Priority = 17, Length = 18, Payload = 20;
constexpr int PayloadRoom = 300;
constexpr int NoticeSize = 17;
constexpr uint32_t NoticeKindTag = 65535;
} // namespace newrecord

// Builders for the producers; an empty result when the payload does not fit
// the record's room.
QByteArray MakeOldTillMessage(uint32_t tag1, uint32_t tag2, uint32_t kindTag, uint16_t tillId, bool priority,
                              const QByteArray& payload);
QByteArray MakeNewTillMessage(uint32_t tag1, uint32_t tag2, uint32_t kindTag, uint32_t tillId, bool priority,
                              const QByteArray& payload);
QByteArray MakeNewDequeueNotice(uint32_t tag1, uint32_t tag2, uint32_t tillId);

} // namespace shell
