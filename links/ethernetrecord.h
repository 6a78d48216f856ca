#pragma once
// The Ethernet till records: what the server queues for and sends to an
// Ethernet till interface or ECM, and what those send back. Every offset and
// size of the format lives here; the queues, the servers, the simulators in
// the tests and the fuzz target all read and write through it.
//
// Records go back to back on a TCP stream: one kind byte, then a payload
// whose size the kind sets (and, on the thread-per-connection server's
// stream, the interface's link version), or a length field and a payload that
// depends on it. Integers little-endian, no checksum, no end marker.
//
// Three dialects: the current one (the till interface server), the older one
// of the thread-per-connection server, whose records change with the link
// version (below 119, 119, 120, above 120), and the ECMs' own (ECM frames,
// identity and discovery at the end of this header).
//
// Queued records (server to interface)
//   Old record (18 + L bytes)          New record (20 + L bytes; notice 17)
//   0  byte   kind (9)                 0  byte   kind (9 message, 13 notice)
//   1  u32    tag 1 (Count)            1  u32    tag 1 (Count)
//   5  u32    tag 2 (DBTag)            5  u32    tag 2 (DBTag)
//   9  u32    kind tag (Type)          9  u32    kind tag (Type; 65535 = all)
//  13  u16    till ID                 13  u32    till ID
//  15  byte   priority flag           17  byte   priority flag
//  16  u16    payload length L        18  u16    payload length L
//  18  L      payload                 20  L      payload
//
// The old record is re-laid for link versions below 121 when it is written
// (RelayOldRecord): Count and Type travel as one combined tag, Count x 64 +
// Type, 16-bit below 119 and 32-bit at 119 and 120; only 120 keeps DBTag.
//
// Incoming records: see the in-record tables below DecodeInRecord.

#include <cstdint>
#include <QByteArray>

namespace links {

constexpr uint8_t kTillMessageRecord = 9;
constexpr uint8_t kDequeueNoticeRecord = 13;
// The byte a thread-per-connection server ends every poll answer with; also
// the keep-alive of the ECM link.
constexpr uint8_t kSyncByte = 10;
// A till message is at most this long; a longer length field is lost framing.
constexpr int kMaxTillMessage = 256;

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
// A dequeue notice: the interface drops what it holds for the till, of one
// kind tag or (65535) of every kind.
QByteArray MakeNewDequeueNotice(uint32_t tag1, uint32_t tag2, uint32_t tillId,
                                uint32_t kindTag = newrecord::NoticeKindTag);

// Link versions of the thread-per-connection dialect.
namespace linkversion {
constexpr int Combined16Below = 119;    // below: 16-bit combined tag
constexpr int WithDBTag = 120;          // 120: 32-bit combined tag and DBTag
constexpr int FullTagsAbove = 120;      // above: the queued layout unchanged
constexpr int TimesFrom = 108;          // a sent confirmation carries times from here
constexpr int Default = 118;            // when the machine setting is absent
} // namespace linkversion

constexpr uint32_t CombinedTag(uint32_t count, uint32_t type) { return count * 64 + (type & 63); }

// The queued old record as the interface of that link version reads it;
// empty when the record is not a whole old till message.
QByteArray RelayOldRecord(const QByteArray& queued, int linkVersion);

// ---- incoming records ----
enum class Dialect : uint8_t {
    Current,   // till interface server: 2-byte length, 4-byte till IDs
    Threaded,  // thread-per-connection server: 1-byte length, by link version
    Ecm,       // ECMs: 2-byte length, 4-byte till IDs, no slots, identity
};

namespace inrecord {
constexpr uint8_t DeviceUp = 4, DeviceDown = 5, Message = 6, SendFailed = 7, Sent = 8, Poll = 10, Version = 11,
                  SyncRequest = 13, UpdateRequest = 14, EcmEntries = 17;
} // namespace inrecord

// Field offsets of the device, message and version records, counted from
// the kind byte. Kind 6 offsets count from the end of its length field.
//              Current  Threaded
//  device up   1 u32 till ID, 5 slot       1 u16 till ID, 3 slot
//  device down 1 u32 till ID, 5 unused     1 u16 till ID, 3 unused
//  message     u32 till ID, L bytes, unused, slot   u16 till ID, L, unused, slot
//  version     1 u16 (both)
namespace inrecord {
constexpr int TillID = 1, CurrentDeviceSlot = 5, ThreadedDeviceSlot = 3, VersionField = 1;
} // namespace inrecord

// Where the failure (kind 7) and confirmation (kind 8) records keep their
// fields, counted from the kind byte; -1 for a field the layout does not
// carry. With a combined tag (`tagBytes` 2 or 4 at `count`) Count and Type
// come from it, and DBTag is the raw combined tag unless the layout has one.
//
//  Current, 7 (17)   1 Count, 5 DBTag, 9 Type, 13 u16 till, 17 fail code
//  Current, 8 (25)   1 Count, 5 DBTag, 9 Type, 13 u16 till, 17 slot, 18 link, 22 reply
//  Threaded above 120:  7 (15) 1 C, 5 D, 9 T, 13 till, 15 fail; 8 (23) ... 15 slot, 16 link, 20 reply
//  Threaded 120:        7 (11) 1 comb32, 5 D, 9 till, 11 fail; 8 (19) ... 11 slot, 12 link, 16 reply
//  Threaded 119:        7 (7)  1 comb32, 5 till, 7 fail;      8 (15) ... 7 slot, 8 link, 12 reply
//  Threaded below 119: 7 (5)  1 comb16, 3 till, 5 fail
//  Threaded 108..118:                                         8 (13) 1 comb16, 3 till, 5 slot, 6 link, 10 reply
//  Threaded below 108:                                        8 (5)  1 comb16, 3 till, 5 slot; no times
struct ResultLayout {
    int payload = 0;          // bytes after the kind byte
    int tagBytes = 4;         // 4 with separate tags; 2 or 4 for a combined tag
    bool combined = false;
    int count = 1, dbTag = -1, type = -1, tillId = -1, failCode = -1, slotByte = -1, linkTime = -1, replyTime = -1;
};
ResultLayout SendFailedLayout(Dialect dialect, int linkVersion);
ResultLayout SentLayout(Dialect dialect, int linkVersion);

// The ECM records besides those above (sizes after the kind byte):
//  4, 5   4   u16 till ID, 2 unused (an ECM's tills are all on slot 1)
//  6      2 + L + 4   u16 L (0 = 256), u32 till ID, L message bytes
//  7      5   4 unused, fail code
//  8      4   unused
//  11     43  identity (ecm::Identity below)
//  13     0   sync request (answered with the sync byte)
//  17     2 + 4N  u16 N, N four-byte entries (not used)
namespace inrecord {
constexpr int EcmFailCode = 5;
constexpr uint8_t EcmSlot = 1;
} // namespace inrecord

// Payload bytes after the kind byte of a fixed-size kind; kinds that carry
// nothing (and kinds the dialect does not name) answer 0. Not for the kinds
// with a length field.
int InPayloadSize(Dialect dialect, uint8_t kind, int linkVersion);
// Kinds whose length field follows the kind byte (6, and 17 from an ECM).
bool InHasLengthField(Dialect dialect, uint8_t kind);
// The payload after a length field of `field`; -1 when that is lost framing
// (a message over 256 bytes, ECM entries over 300 bytes).
int InCountedPayload(Dialect dialect, uint8_t kind, int field);
// The most payload any record carries after its length field.
constexpr int kMaxCountedPayload = 300;
// Kind 6: the length field's bytes, and the bytes that follow it besides the
// message itself (till ID, and on the interface servers the unused byte and
// the slot).
int InLengthBytes(Dialect dialect);
int InMessageFixedPart(Dialect dialect);
// Message length of a length field: 0 stands for 256.
inline int InMessageLength(int field) { return field == 0 ? kMaxTillMessage : field; }

// One decoded incoming record.
struct EthernetInRecord {
    uint8_t kind = 0;
    uint16_t tillId = 0;
    uint8_t slot = 0;          // device up and message: the till's slot
    uint32_t count = 0;        // failure and confirmation tags
    uint32_t dbTag = 0;
    uint32_t type = 0;
    uint8_t failCode = 0;
    uint8_t slotByte = 0;      // confirmation: passed on, never read
    uint32_t linkTime = 0;
    uint32_t replyTime = 0;
    uint16_t version = 0;      // kind 11
    QByteArray message;        // kind 6
};

// Decodes one whole record: the kind byte and its payload (for kind 6 the
// length field first). The caller has framed it with the sizes above, so a
// record too short for its kind is a programming error (std::out_of_range).
EthernetInRecord DecodeInRecord(Dialect dialect, int linkVersion, const QByteArray& record);

// Encoders of incoming records, for the peers that speak the interface side
// (the simulators of the tests and the benchmarks).
QByteArray MakeInDeviceUp(Dialect dialect, uint16_t tillId, uint8_t slot);
QByteArray MakeInDeviceDown(Dialect dialect, uint16_t tillId);
// `message` of 1 to 256 bytes (256 is written as length 0).
QByteArray MakeInMessage(Dialect dialect, uint16_t tillId, uint8_t slot, const QByteArray& message);
QByteArray MakeInSendFailed(Dialect dialect, int linkVersion, uint32_t count, uint32_t dbTag, uint32_t type,
                            uint16_t tillId, uint8_t failCode);
QByteArray MakeInSent(Dialect dialect, int linkVersion, uint32_t count, uint32_t dbTag, uint32_t type,
                      uint16_t tillId, uint8_t slotByte, uint32_t linkTime, uint32_t replyTime);
QByteArray MakeInVersion(uint16_t version);

// ---- ECMs ----
namespace ecm {

// Server to ECM: one till message, L + 7 bytes.
//  0 byte 9, 1 u32 till ID, 5 u16 L (1..256), 7 L message bytes
constexpr int FrameTillID = 1, FrameLength = 5, FramePayload = 7;
QByteArray MakeFrame(uint32_t tillId, const QByteArray& message);
// The single byte sent once after identification to firmware above 210.
constexpr uint8_t kIdentifiedByte = 16;

// Identity, kind 11 (43 bytes after the kind byte; offsets after it):
//  0 u16 firmware version (hundredths)   2 u32 ECM ID   6 16 name
//  22 4 own address (0.0.0.0: DHCP)      26 4 subnet mask   30 4 gateway
//  34 4 host address   38 4 second host address   42 byte broadcast
namespace identity {
constexpr int Size = 43;
constexpr int Version = 0, Id = 2, Name = 6, NameSize = 16, OwnAddress = 22, Subnet = 26, Gateway = 30, Host = 34,
              Host2 = 38, Broadcast = 42;
} // namespace identity
struct Identity {
    uint16_t version = 0;
    uint32_t id = 0;
    QByteArray name;          // 16 bytes as they stand
    uint8_t ownAddress[4]{}, subnet[4]{}, gateway[4]{}, host[4]{}, host2[4]{};
    uint8_t broadcast = 0;
};
// From a whole kind-11 record (kind byte first).
Identity DecodeIdentity(const QByteArray& record);
QByteArray MakeIdentity(const Identity& identity);

// Discovery over UDP. Request (only the first 5 bytes count): 14, u32 ECM
// ID. Reply, 23 bytes: 15, u16 ECM server port, the server's IPv4 address
// most significant byte first, 16 bytes of the ECM's password (cut or filled
// with blanks) scrambled by ScramblePassword.
namespace discovery {
constexpr uint8_t Request = 14, Reply = 15;
constexpr int RequestSize = 5, ReplySize = 23, Port = 1, Address = 3, Password = 7, PasswordSize = 16;
} // namespace discovery
QByteArray MakeDiscoveryRequest(uint32_t ecmId);
QByteArray MakeDiscoveryReply(uint16_t port, uint32_t ipv4, const QByteArray& password);

// The password scramble of the discovery reply, and its reverse (the ECM's
// side): a running key of three fixed parameters, one step per byte.
void ScramblePassword(uint8_t* buffer, int length);
void UnscramblePassword(uint8_t* buffer, int length);

} // namespace ecm

} // namespace links
