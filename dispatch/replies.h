#pragma once
// Replies and notices of the message dispatch: queued for the till through
// the message router with kind tag 18, both other tags 0 and device type 1.

#include <cstdint>
#include <initializer_list>
#include <QByteArray>

#include "tillstore/srmstruct.h"
#include "tillstore/tilltexts.h"

namespace dispatch {

constexpr uint8_t ReplyQ = 0x51;   // 'Q': the request needs no other answer

inline bool SendReply(uint16_t tillId, const tillstore::SRMStruct& endpoint, const QByteArray& bytes, int priority) {
    return tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, tillId, int(bytes.size()),
                                       reinterpret_cast<const uint8_t*>(bytes.constData()), &endpoint, priority, 1);
}
inline bool SendReply(uint16_t tillId, const tillstore::SRMStruct& endpoint, std::initializer_list<uint8_t> bytes,
                      int priority) {
    QByteArray b;
    for (uint8_t c : bytes) b.append(char(c));
    return SendReply(tillId, endpoint, b, priority);
}

} // namespace dispatch
