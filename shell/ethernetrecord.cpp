/*
 * Builds the byte records that producers queue for an Ethernet connection. Each builder allocates
 * a zero-filled array of the exact final size and writes the fields at the offsets named in the
 * header, so a byte that no setter reaches stays zero.
 */
#include "shell/ethernetrecord.h"

#include "platform/bytes.h"

namespace shell {

QByteArray MakeOldTillMessage(uint32_t tag1, uint32_t tag2, uint32_t kindTag, uint16_t tillId, bool priority,
                              const QByteArray& payload) {
    // An empty payload passes and gives a bare 18-byte record with length 0, so an empty result
    // can only mean a refusal. The longest payload, 257 bytes, gives 275.
    if (payload.size() > oldrecord::PayloadRoom) return {};
    QByteArray r(oldrecord::Payload + payload.size(), '\0');
    platform::ByteView v(r);
    v.setU8(oldrecord::Kind, kTillMessageRecord);
    v.setU32(oldrecord::Tag1, tag1);
    v.setU32(oldrecord::Tag2, tag2);
    v.setU32(oldrecord::KindTag, kindTag);
    v.setU16(oldrecord::TillID, tillId);
    v.setU8(oldrecord::Priority, priority ? 1 : 0);
    v.setU16(oldrecord::Length, uint16_t(payload.size()));
    v.copyIn(oldrecord::Payload, payload.constData(), size_t(payload.size()));
    return r;
}

QByteArray MakeNewTillMessage(uint32_t tag1, uint32_t tag2, uint32_t kindTag, uint32_t tillId, bool priority,
                              const QByteArray& payload) {
    if (payload.size() > newrecord::PayloadRoom) return {};
    QByteArray r(newrecord::Payload + payload.size(), '\0');
    platform::ByteView v(r);
    v.setU8(newrecord::Kind, kTillMessageRecord);
    v.setU32(newrecord::Tag1, tag1);
    v.setU32(newrecord::Tag2, tag2);
    v.setU32(newrecord::KindTag, kindTag);
    v.setU32(newrecord::TillID, tillId);
    v.setU8(newrecord::Priority, priority ? 1 : 0);
    // The room check above keeps the size at 300 or less, so the cast to 16 bits loses nothing.
    v.setU16(newrecord::Length, uint16_t(payload.size()));
    v.copyIn(newrecord::Payload, payload.constData(), size_t(payload.size()));
    return r;
}

QByteArray MakeNewDequeueNotice(uint32_t tag1, uint32_t tag2, uint32_t tillId) {
    // Only the first 17 bytes of a notice count, so it carries no priority flag.
    QByteArray r(newrecord::NoticeSize, '\0');
    // The till ID takes four bytes from offset 13 and ends the array at 17; writing Priority or
    // Length here would run past it.
    platform::ByteView v(r);
    v.setU8(newrecord::Kind, kDequeueNoticeRecord);
    v.setU32(newrecord::Tag1, tag1);
    v.setU32(newrecord::Tag2, tag2);
    v.setU32(newrecord::KindTag, newrecord::NoticeKindTag);
    v.setU32(newrecord::TillID, tillId);
    return r;
}

} // namespace shell
