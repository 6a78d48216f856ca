#include "links/ethernetrecord.h"

#include <algorithm>

#include "platform/bytes.h"

namespace links {

namespace {

// Where the two queued-record layouts differ: the till ID's width and
// everything behind it. Kind and the three tags stand at the same offsets.
struct MessageLayout {
    int tillIdBytes, priority, length, payload, room;
};

constexpr MessageLayout OldMessage{2, oldrecord::Priority, oldrecord::Length, oldrecord::Payload,
                                   oldrecord::PayloadRoom};
constexpr MessageLayout NewMessage{4, newrecord::Priority, newrecord::Length, newrecord::Payload,
                                   newrecord::PayloadRoom};
static_assert(oldrecord::Kind == newrecord::Kind && oldrecord::Tag1 == newrecord::Tag1 &&
              oldrecord::Tag2 == newrecord::Tag2 && oldrecord::KindTag == newrecord::KindTag &&
              oldrecord::TillID == newrecord::TillID);

QByteArray makeTillMessage(const MessageLayout& l, uint32_t tag1, uint32_t tag2, uint32_t kindTag, uint32_t tillId,
                           bool priority, const QByteArray& payload) {
    if (payload.size() > l.room) return {};
    QByteArray r(l.payload + payload.size(), '\0');
    platform::ByteView v(r);
    v.setU8(newrecord::Kind, kTillMessageRecord);
    v.setU32(newrecord::Tag1, tag1);
    v.setU32(newrecord::Tag2, tag2);
    v.setU32(newrecord::KindTag, kindTag);
    if (l.tillIdBytes == 2) v.setU16(newrecord::TillID, uint16_t(tillId));
    else v.setU32(newrecord::TillID, tillId);
    v.setU8(size_t(l.priority), priority ? 1 : 0);
    v.setU16(size_t(l.length), uint16_t(payload.size()));
    v.copyIn(size_t(l.payload), payload.constData(), size_t(payload.size()));
    return r;
}

} // namespace

QByteArray MakeOldTillMessage(uint32_t tag1, uint32_t tag2, uint32_t kindTag, uint16_t tillId, bool priority,
                              const QByteArray& payload) {
    return makeTillMessage(OldMessage, tag1, tag2, kindTag, tillId, priority, payload);
}

QByteArray MakeNewTillMessage(uint32_t tag1, uint32_t tag2, uint32_t kindTag, uint32_t tillId, bool priority,
                              const QByteArray& payload) {
    return makeTillMessage(NewMessage, tag1, tag2, kindTag, tillId, priority, payload);
}

QByteArray MakeNewDequeueNotice(uint32_t tag1, uint32_t tag2, uint32_t tillId, uint32_t kindTag) {
    // Only the first 17 bytes of a notice count, so it carries no priority flag.
    QByteArray r(newrecord::NoticeSize, '\0');
    platform::ByteView v(r);
    v.setU8(newrecord::Kind, kDequeueNoticeRecord);
    v.setU32(newrecord::Tag1, tag1);
    v.setU32(newrecord::Tag2, tag2);
    v.setU32(newrecord::KindTag, kindTag);
    v.setU32(newrecord::TillID, tillId);
    return r;
}

} // namespace links

namespace links {

namespace {

bool threaded(Dialect d) { return d == Dialect::Threaded; }

} // namespace

QByteArray RelayOldRecord(const QByteArray& queued, int linkVersion) {
    if (queued.size() < oldrecord::Payload || uint8_t(queued[oldrecord::Kind]) != kTillMessageRecord) return {};
    QByteArray q = queued;
    const platform::ByteView in(q);
    const int length = in.u16(oldrecord::Length);
    if (oldrecord::Payload + length > q.size()) return {};
    if (linkVersion > linkversion::FullTagsAbove) return q.left(oldrecord::Payload + length);

    const uint32_t combined = CombinedTag(in.u32(oldrecord::Tag1), in.u32(oldrecord::KindTag));
    const int tagBytes = linkVersion < linkversion::Combined16Below ? 2 : 4;
    const int dbBytes = linkVersion == linkversion::WithDBTag ? 4 : 0;
    QByteArray out(1 + tagBytes + dbBytes + 2 + 1 + 2 + length, '\0');
    platform::ByteView v(out);
    size_t at = 0;
    v.setU8(at++, kTillMessageRecord);
    if (tagBytes == 2) v.setU16(at, uint16_t(combined));
    else v.setU32(at, combined);
    at += size_t(tagBytes);
    if (dbBytes) v.setU32(at, in.u32(oldrecord::Tag2));
    at += size_t(dbBytes);
    v.setU16(at, in.u16(oldrecord::TillID));
    at += 2;
    v.setU8(at++, in.u8(oldrecord::Priority));
    v.setU16(at, uint16_t(length));
    at += 2;
    v.copyIn(at, q.constData() + oldrecord::Payload, size_t(length));
    return out;
}

ResultLayout SendFailedLayout(Dialect dialect, int linkVersion) {
    ResultLayout l;
    if (!threaded(dialect)) {
        l.payload = 17, l.dbTag = 5, l.type = 9, l.tillId = 13, l.failCode = 17;
    } else if (linkVersion > linkversion::FullTagsAbove) {
        l.payload = 15, l.dbTag = 5, l.type = 9, l.tillId = 13, l.failCode = 15;
    } else if (linkVersion == linkversion::WithDBTag) {
        l.payload = 11, l.combined = true, l.dbTag = 5, l.tillId = 9, l.failCode = 11;
    } else if (linkVersion >= linkversion::Combined16Below) {
        l.payload = 7, l.combined = true, l.tillId = 5, l.failCode = 7;
    } else {
        l.payload = 5, l.combined = true, l.tagBytes = 2, l.tillId = 3, l.failCode = 5;
    }
    return l;
}

ResultLayout SentLayout(Dialect dialect, int linkVersion) {
    ResultLayout l;
    if (!threaded(dialect)) {
        l.payload = 25, l.dbTag = 5, l.type = 9, l.tillId = 13, l.slotByte = 17, l.linkTime = 18, l.replyTime = 22;
    } else if (linkVersion > linkversion::FullTagsAbove) {
        l.payload = 23, l.dbTag = 5, l.type = 9, l.tillId = 13, l.slotByte = 15, l.linkTime = 16, l.replyTime = 20;
    } else if (linkVersion == linkversion::WithDBTag) {
        l.payload = 19, l.combined = true, l.dbTag = 5, l.tillId = 9, l.slotByte = 11, l.linkTime = 12,
        l.replyTime = 16;
    } else if (linkVersion >= linkversion::Combined16Below) {
        l.payload = 15, l.combined = true, l.tillId = 5, l.slotByte = 7, l.linkTime = 8, l.replyTime = 12;
    } else if (linkVersion >= linkversion::TimesFrom) {
        l.payload = 13, l.combined = true, l.tagBytes = 2, l.tillId = 3, l.slotByte = 5, l.linkTime = 6,
        l.replyTime = 10;
    } else {
        l.payload = 5, l.combined = true, l.tagBytes = 2, l.tillId = 3, l.slotByte = 5;
    }
    return l;
}

namespace {

int ecmPayloadSize(uint8_t kind) {
    switch (kind) {
    case inrecord::DeviceUp:
    case inrecord::DeviceDown:
    case inrecord::Sent:
        return 4;
    case inrecord::SendFailed:
        return 5;
    case inrecord::Version:
        return ecm::identity::Size;
    default:
        return 0;
    }
}

} // namespace

int InPayloadSize(Dialect dialect, uint8_t kind, int linkVersion) {
    if (dialect == Dialect::Ecm) return ecmPayloadSize(kind);
    switch (kind) {
    case inrecord::DeviceUp:
    case inrecord::DeviceDown:
        return threaded(dialect) ? 3 : 5;
    case inrecord::SendFailed:
        return SendFailedLayout(dialect, linkVersion).payload;
    case inrecord::Sent:
        return SentLayout(dialect, linkVersion).payload;
    case inrecord::Version:
        return 2;
    default:
        return 0;
    }
}

bool InHasLengthField(Dialect dialect, uint8_t kind) {
    return kind == inrecord::Message || (dialect == Dialect::Ecm && kind == inrecord::EcmEntries);
}

int InCountedPayload(Dialect dialect, uint8_t kind, int field) {
    if (kind == inrecord::EcmEntries) return field * 4 > kMaxCountedPayload ? -1 : field * 4;
    if (field > kMaxTillMessage) return -1;
    return InMessageLength(field) + InMessageFixedPart(dialect);
}

int InLengthBytes(Dialect dialect) { return threaded(dialect) ? 1 : 2; }
int InMessageFixedPart(Dialect dialect) {
    switch (dialect) {
    case Dialect::Threaded: return 4;
    case Dialect::Ecm: return 4;
    default: return 6;
    }
}

namespace {

int tillIdBytes(Dialect d) { return threaded(d) ? 2 : 4; }

void readResult(const platform::ByteView& v, const ResultLayout& l, EthernetInRecord& r) {
    if (l.combined) {
        const uint32_t tag = l.tagBytes == 2 ? v.u16(size_t(l.count)) : v.u32(size_t(l.count));
        r.count = tag >> 6;
        r.type = tag & 63;
        r.dbTag = l.dbTag >= 0 ? v.u32(size_t(l.dbTag)) : tag;
    } else {
        r.count = v.u32(size_t(l.count));
        r.dbTag = v.u32(size_t(l.dbTag));
        r.type = v.u32(size_t(l.type));
    }
    r.tillId = v.u16(size_t(l.tillId));
    if (l.failCode >= 0) r.failCode = v.u8(size_t(l.failCode));
    if (l.slotByte >= 0) r.slotByte = v.u8(size_t(l.slotByte));
    if (l.linkTime >= 0) r.linkTime = v.u32(size_t(l.linkTime));
    if (l.replyTime >= 0) r.replyTime = v.u32(size_t(l.replyTime));
}

QByteArray writeResult(const ResultLayout& l, uint8_t kind, uint32_t count, uint32_t dbTag, uint32_t type,
                       uint16_t tillId, uint8_t failCode, uint8_t slotByte, uint32_t linkTime, uint32_t replyTime) {
    QByteArray out(1 + l.payload, '\0');
    platform::ByteView v(out);
    v.setU8(0, kind);
    if (l.combined) {
        const uint32_t tag = CombinedTag(count, type);
        if (l.tagBytes == 2) v.setU16(size_t(l.count), uint16_t(tag));
        else v.setU32(size_t(l.count), tag);
        if (l.dbTag >= 0) v.setU32(size_t(l.dbTag), dbTag);
    } else {
        v.setU32(size_t(l.count), count);
        v.setU32(size_t(l.dbTag), dbTag);
        v.setU32(size_t(l.type), type);
    }
    v.setU16(size_t(l.tillId), tillId);
    if (l.failCode >= 0) v.setU8(size_t(l.failCode), failCode);
    if (l.slotByte >= 0) v.setU8(size_t(l.slotByte), slotByte);
    if (l.linkTime >= 0) v.setU32(size_t(l.linkTime), linkTime);
    if (l.replyTime >= 0) v.setU32(size_t(l.replyTime), replyTime);
    return out;
}

} // namespace

namespace {

EthernetInRecord decodeEcm(const platform::ByteView& v) {
    EthernetInRecord r;
    r.kind = v.u8(0);
    switch (r.kind) {
    case inrecord::DeviceUp:
    case inrecord::DeviceDown:
        r.tillId = v.u16(inrecord::TillID);
        r.slot = inrecord::EcmSlot;
        break;
    case inrecord::Message: {
        const int length = InMessageLength(v.u16(1));
        r.tillId = v.u16(3);
        r.message = QByteArray(reinterpret_cast<const char*>(v.sub(7, size_t(length)).data()), length);
        r.slot = inrecord::EcmSlot;
        break;
    }
    case inrecord::SendFailed:
        r.failCode = v.u8(inrecord::EcmFailCode);
        break;
    case inrecord::Version:
        r.version = v.u16(1 + ecm::identity::Version);
        break;
    default:
        break;
    }
    return r;
}

} // namespace

EthernetInRecord DecodeInRecord(Dialect dialect, int linkVersion, const QByteArray& record) {
    QByteArray copy = record;
    const platform::ByteView v(copy);
    if (dialect == Dialect::Ecm) return decodeEcm(v);
    EthernetInRecord r;
    r.kind = v.u8(0);
    switch (r.kind) {
    case inrecord::DeviceUp:
    case inrecord::DeviceDown:
        r.tillId = v.u16(inrecord::TillID);
        if (r.kind == inrecord::DeviceUp)
            r.slot = v.u8(threaded(dialect) ? inrecord::ThreadedDeviceSlot : inrecord::CurrentDeviceSlot);
        break;
    case inrecord::Message: {
        const size_t lengthAt = 1;
        const int field = threaded(dialect) ? v.u8(lengthAt) : v.u16(lengthAt);
        const int length = InMessageLength(field);
        const size_t body = lengthAt + size_t(InLengthBytes(dialect));
        r.tillId = v.u16(body);
        const size_t msg = body + size_t(tillIdBytes(dialect));
        r.message = QByteArray(reinterpret_cast<const char*>(v.sub(msg, size_t(length)).data()), length);
        r.slot = v.u8(msg + size_t(length) + 1);
        break;
    }
    case inrecord::SendFailed:
        readResult(v, SendFailedLayout(dialect, linkVersion), r);
        break;
    case inrecord::Sent:
        readResult(v, SentLayout(dialect, linkVersion), r);
        break;
    case inrecord::Version:
        r.version = v.u16(inrecord::VersionField);
        break;
    default:
        break;
    }
    return r;
}

QByteArray MakeInDeviceUp(Dialect dialect, uint16_t tillId, uint8_t slot) {
    QByteArray out(1 + InPayloadSize(dialect, inrecord::DeviceUp, 0), '\0');
    platform::ByteView v(out);
    v.setU8(0, inrecord::DeviceUp);
    v.setU16(inrecord::TillID, tillId);
    if (dialect != Dialect::Ecm)
        v.setU8(threaded(dialect) ? inrecord::ThreadedDeviceSlot : inrecord::CurrentDeviceSlot, slot);
    return out;
}

QByteArray MakeInDeviceDown(Dialect dialect, uint16_t tillId) {
    QByteArray out(1 + InPayloadSize(dialect, inrecord::DeviceDown, 0), '\0');
    platform::ByteView v(out);
    v.setU8(0, inrecord::DeviceDown);
    v.setU16(inrecord::TillID, tillId);
    return out;
}

QByteArray MakeInMessage(Dialect dialect, uint16_t tillId, uint8_t slot, const QByteArray& message) {
    const int length = int(message.size());
    if (length < 1 || length > kMaxTillMessage) return {};
    const int lengthBytes = InLengthBytes(dialect);
    QByteArray out(1 + lengthBytes + length + InMessageFixedPart(dialect), '\0');
    platform::ByteView v(out);
    v.setU8(0, inrecord::Message);
    const int field = length == kMaxTillMessage ? 0 : length;
    if (lengthBytes == 1) v.setU8(1, uint8_t(field));
    else v.setU16(1, uint16_t(field));
    const size_t body = size_t(1 + lengthBytes);
    v.setU16(body, tillId);
    const size_t msg = body + size_t(tillIdBytes(dialect));
    v.copyIn(msg, message.constData(), size_t(length));
    if (dialect != Dialect::Ecm) v.setU8(msg + size_t(length) + 1, slot);
    return out;
}

QByteArray MakeInSendFailed(Dialect dialect, int linkVersion, uint32_t count, uint32_t dbTag, uint32_t type,
                            uint16_t tillId, uint8_t failCode) {
    if (dialect == Dialect::Ecm) {
        QByteArray out(1 + ecmPayloadSize(inrecord::SendFailed), '\0');
        out[0] = char(inrecord::SendFailed);
        out[inrecord::EcmFailCode] = char(failCode);
        return out;
    }
    return writeResult(SendFailedLayout(dialect, linkVersion), inrecord::SendFailed, count, dbTag, type, tillId,
                       failCode, 0, 0, 0);
}

QByteArray MakeInSent(Dialect dialect, int linkVersion, uint32_t count, uint32_t dbTag, uint32_t type,
                      uint16_t tillId, uint8_t slotByte, uint32_t linkTime, uint32_t replyTime) {
    return writeResult(SentLayout(dialect, linkVersion), inrecord::Sent, count, dbTag, type, tillId, 0, slotByte,
                       linkTime, replyTime);
}

QByteArray MakeInVersion(uint16_t version) {
    QByteArray out(3, '\0');
    platform::ByteView v(out);
    v.setU8(0, inrecord::Version);
    v.setU16(inrecord::VersionField, version);
    return out;
}

} // namespace links

namespace links::ecm {

QByteArray MakeFrame(uint32_t tillId, const QByteArray& message) {
    if (message.isEmpty() || message.size() > kMaxTillMessage) return {};
    QByteArray out(FramePayload + message.size(), '\0');
    platform::ByteView v(out);
    v.setU8(0, kTillMessageRecord);
    v.setU32(FrameTillID, tillId);
    v.setU16(FrameLength, uint16_t(message.size()));
    v.copyIn(FramePayload, message.constData(), size_t(message.size()));
    return out;
}

namespace {
void copy4(const platform::ByteView& v, size_t at, uint8_t* to) {
    for (size_t i = 0; i < 4; ++i) to[i] = v.u8(at + i);
}
} // namespace

Identity DecodeIdentity(const QByteArray& record) {
    QByteArray copy = record;
    const platform::ByteView v(copy);
    const size_t b = 1;
    Identity id;
    id.version = v.u16(b + identity::Version);
    id.id = v.u32(b + identity::Id);
    id.name = QByteArray(reinterpret_cast<const char*>(v.sub(b + identity::Name, identity::NameSize).data()),
                         identity::NameSize);
    copy4(v, b + identity::OwnAddress, id.ownAddress);
    copy4(v, b + identity::Subnet, id.subnet);
    copy4(v, b + identity::Gateway, id.gateway);
    copy4(v, b + identity::Host, id.host);
    copy4(v, b + identity::Host2, id.host2);
    id.broadcast = v.u8(b + identity::Broadcast);
    return id;
}

QByteArray MakeIdentity(const Identity& id) {
    QByteArray out(1 + identity::Size, '\0');
    platform::ByteView v(out);
    const size_t b = 1;
    v.setU8(0, inrecord::Version);
    v.setU16(b + identity::Version, id.version);
    v.setU32(b + identity::Id, id.id);
    v.copyIn(b + identity::Name, id.name.constData(), size_t(std::min<qsizetype>(id.name.size(), identity::NameSize)));
    v.copyIn(b + identity::OwnAddress, id.ownAddress, 4);
    v.copyIn(b + identity::Subnet, id.subnet, 4);
    v.copyIn(b + identity::Gateway, id.gateway, 4);
    v.copyIn(b + identity::Host, id.host, 4);
    v.copyIn(b + identity::Host2, id.host2, 4);
    v.setU8(b + identity::Broadcast, id.broadcast);
    return out;
}

QByteArray MakeDiscoveryRequest(uint32_t ecmId) {
    QByteArray out(discovery::RequestSize, '\0');
    platform::ByteView v(out);
    v.setU8(0, discovery::Request);
    v.setU32(1, ecmId);
    return out;
}

QByteArray MakeDiscoveryReply(uint16_t port, uint32_t ipv4, const QByteArray& password) {
    QByteArray out(discovery::ReplySize, '\0');
    platform::ByteView v(out);
    v.setU8(0, discovery::Reply);
    v.setU16(discovery::Port, port);
    for (int i = 0; i < 4; ++i) v.setU8(size_t(discovery::Address + i), uint8_t(ipv4 >> (24 - 8 * i)));
    QByteArray secret = password.left(discovery::PasswordSize);
    secret.append(QByteArray(discovery::PasswordSize - secret.size(), ' '));
    ScramblePassword(reinterpret_cast<uint8_t*>(secret.data()), discovery::PasswordSize);
    v.copyIn(discovery::Password, secret.constData(), discovery::PasswordSize);
    return out;
}

namespace {
// The three fixed parameters of the running key: its start, and the
// multiplier and increment that step it after each byte.
constexpr uint32_t KeyStart = 0x4B1D, KeyMultiplier = 0x6D, KeyIncrement = 0x3A7;

uint8_t keyByte(uint32_t key) { return uint8_t(key >> 8); }
uint32_t nextKey(uint32_t key, uint8_t cipher) { return (uint32_t(cipher) + key) * KeyMultiplier + KeyIncrement; }
} // namespace

void ScramblePassword(uint8_t* buffer, int length) {
    uint32_t key = KeyStart;
    for (int i = 0; i < length; ++i) {
        buffer[i] = uint8_t(buffer[i] ^ keyByte(key));
        key = nextKey(key, buffer[i]) & 0xFFFF;
    }
}

void UnscramblePassword(uint8_t* buffer, int length) {
    uint32_t key = KeyStart;
    for (int i = 0; i < length; ++i) {
        const uint8_t cipher = buffer[i];
        buffer[i] = uint8_t(cipher ^ keyByte(key));
        key = nextKey(key, cipher) & 0xFFFF;
    }
}

} // namespace links::ecm
