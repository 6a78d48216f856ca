#include "dispatch/memberentries.h"

#include <algorithm>

#include "dispatch/families.h"
#include "platform/bytes.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilltexts.h"
#include "tillstore/tillrecords.h"

namespace dispatch {

namespace {
constexpr int BlockSize = 10;

bool send(const tillstore::TillStruct& till, const tillstore::SRMStruct& ep, const QByteArray& bytes, int priority) {
    return tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, till.tillId(), int(bytes.size()),
                                       reinterpret_cast<const uint8_t*>(bytes.constData()), &ep, priority,
                                       till.deviceType());
}

// The stored member, or the placeholder "Unknown" carrying the number. The
// placeholder has a record number of its own (no stored record has it), or
// the entry builders would send it without its name, or not at all.
constexpr uint16_t PlaceholderRecord = 0xFFFF;
QByteArray memberRecord(uint32_t number) {
    if (const uint8_t* p = tillstore::FindMemberByID(number))
        return QByteArray(reinterpret_cast<const char*>(p), int(tillstore::CustomerStruct::Size));
    QByteArray r(int(tillstore::CustomerStruct::Size), '\0');
    const tillstore::CustomerStruct c{platform::ByteView(r)};
    c.setNumber(PlaceholderRecord);
    c.setName(QStringLiteral("Unknown"));
    c.setMemberID(number);
    return r;
}

void sendEntries(const tillstore::TillStruct& till, const tillstore::SRMStruct& ep, char selector, uint32_t member,
                 uint8_t kind) {
    MemberEntryBuilder* builder = MemberEntries();
    if (!builder) {
        tillstore::PostActivityLine(
            QStringLiteral("No member entry builder, member %1 not sent to till %2").arg(member).arg(till.tillId()),
            platform::JournalOnly);
        return;
    }
    const int m = std::max(1, builder->MaxRecordsPerMessage(memberentry::HeaderSize, memberentry::EntrySize, ep));
    QList<uint32_t> numbers;
    if (selector == memberentry::BlockSelector)
        for (int k = 0; k < BlockSize; ++k) numbers << member * BlockSize + uint32_t(k);
    else
        numbers << member;
    QByteArray entries;
    for (uint32_t n : numbers) {
        const QByteArray c = memberRecord(n);
        const auto* p = reinterpret_cast<const uint8_t*>(c.constData());
        if (kind == memberentry::PriceLevelKind)
            builder->AddMemberEntryWithPriceLevel(entries, p, till);
        else
            builder->AddMemberEntry(entries, p, till);
        if (selector == memberentry::BlockSelector && entries.size() / memberentry::EntrySize >= m) {
            send(till, ep, memberentry::Header(kind) + entries, 1);
            entries.clear();
        }
    }
    send(till, ep, memberentry::Header(kind) + entries, 1);
}
} // namespace

QByteArray memberentry::Header(uint8_t kind) {
    return QByteArray::fromRawData("\x00\x55\x55\x61", 4) + char(kind);
}

QByteArray PriceLevelNotice() {
    QByteArray b("pO\0\0", 4);
    platform::ByteView(b).setU16(2, tillstore::SystemSettings().pointsRedemptionDivisor());
    return b;
}

void SendMemberEntries(const tillstore::TillStruct& till, const tillstore::SRMStruct& ep, char selector,
                       uint32_t member) {
    sendEntries(till, ep, selector, member, memberentry::PlainKind);
}

void SendMemberEntriesWithPriceLevel(const tillstore::TillStruct& till, const tillstore::SRMStruct& ep, char selector,
                                     uint32_t member) {
    send(till, ep, PriceLevelNotice(), 1);
    sendEntries(till, ep, selector, member, memberentry::PriceLevelKind);
}

bool SendMemberEntryMessages(const tillstore::TillStruct& till, const tillstore::SRMStruct& ep,
                             const QByteArray& message, int entries) {
    if (message.size() < memberentry::HeaderSize) return false;
    MemberEntryBuilder* builder = MemberEntries();
    const int m = std::max(1, builder ? builder->MaxRecordsPerMessage(memberentry::HeaderSize, memberentry::EntrySize, ep)
                                      : (256 - memberentry::HeaderSize) / memberentry::EntrySize);
    const QByteArray header = message.left(memberentry::HeaderSize);
    QByteArray rest = message.mid(memberentry::HeaderSize, entries * memberentry::EntrySize);
    int n = int(rest.size()) / memberentry::EntrySize;
    bool ok = true;
    while (n > m) {
        ok = send(till, ep, header + rest.left(m * memberentry::EntrySize), 2);
        rest.remove(0, m * memberentry::EntrySize);
        n -= m;
    }
    ok = send(till, ep, header + rest, 2);
    if (uint8_t(header[3]) == 'a' && uint8_t(header[4]) == memberentry::PriceLevelKind)
        return send(till, ep, PriceLevelNotice(), 1);
    return ok;
}

} // namespace dispatch
