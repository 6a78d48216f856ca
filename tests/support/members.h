#pragma once
// Customer records for the sale tests: a loyalty member that collects
// points (status byte 160), as the till side stores one.

#include <cstdint>
#include <QByteArray>
#include <QString>

#include "platform/bytes.h"
#include "tillstore/staffrecords.h"

namespace testsupport {

inline QByteArray pointsMemberRecord(uint16_t number, const QString& name, uint32_t memberId) {
    QByteArray m(int(tillstore::CustomerStruct::Size), '\0');
    const tillstore::CustomerStruct v{platform::ByteView(m)};
    v.setNumber(number);
    v.setName(name);
    v.setLoyaltyMember(1);
    v.setMemberID(memberId);
    platform::ByteView(m).setU8(160, 1);
    return m;
}

} // namespace testsupport
