#pragma once
// Customer records for the sale tests: a loyalty member that collects
// points (status byte 160), as the till side stores one.

#include <cstdint>
#include <QByteArray>
#include <QString>

#include "platform/bytes.h"
#include "tillstore/hashstruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"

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

// An account member in the program's stores: customer record `number`,
// member `memberId`, with `balance` on the account.
inline bool PutAccountMember(uint16_t number, uint32_t memberId, int32_t balance) {
    tillstore::Record<tillstore::CustomerStruct> c;
    c.setNumber(number);
    c.setMemberID(memberId);
    c.setLoyaltyMember(1);
    c.setAccountBalance(balance);
    if (!tillstore::RecordStores::instance()->customers().PutRecord(number, c.data())) return false;
    tillstore::RecordStores::instance()->memberIndex().Insert(memberId, number);
    return true;
}

// The account balance of member `memberId`, -1 when no record has it.
inline int64_t AccountBalanceOf(uint32_t memberId) {
    uint8_t* r = tillstore::FindMemberByID(memberId);
    return r ? tillstore::CustomerStruct(platform::ByteView(r, tillstore::CustomerStruct::Size)).accountBalance() : -1;
}

} // namespace testsupport
