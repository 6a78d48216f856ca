// Members ('a' 2) and accounts ('a' 1) a till may serve without asking the
// host, each a 28-byte entry.
#include <cmath>

#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "updates/backoffice.h"
#include "updates/senders.h"

namespace updates {

using tillstore::CustomerStruct;

namespace {
constexpr uint8_t MemberMessage = 'a';
constexpr uint8_t AccountSub = 1, MemberSub = 2, FullReloadOffset = 100;
constexpr uint8_t NoKey = 255, ExtendedKeyMark = 174;

const uint8_t keys3[15] = {184, 185, 186, 140, 188, 189, 190, 141, 164, 165, 166, 142, 160, 161, 162};
const uint8_t keys5[15] = {149, 150, 151, 224, 145, 146, 147, 232, 141, 142, 143, 240, 137, 138, 139};
const uint8_t keys7[15] = {215, 213, 211, 209, 207, 205, 203, 201, 199, 197, 195, 193, 191, 189, 187};

bool listIsAll(const TillStruct& till, size_t list) { return till.pending(list, 0) == -1; }

// In a pending list, -1 in the first slot stands for all records, 0 ends the list and -2 marks a
// number already taken. A hit is overwritten with -2, so a second call for the same number finds
// nothing; a list standing for all is left untouched.
bool takePending(uint32_t number, const TillStruct& till, size_t list) {
    if (number == 0) return false;
    if (listIsAll(till, list)) return true;
    for (int i = 0; i < TillStruct::PendingListLength; ++i) {
        const int32_t e = till.pending(list, i);
        if (e == 0) break;
        // The sign test keeps the -2 marks from matching: read as unsigned they equal 4294967294,
        // which a 32-bit number could also be.
        if (uint32_t(e) == number && e > 0) {
            till.setPending(list, i, -2);
            return true;
        }
    }
    return false;
}

// Looks at every slot and does not stop at a 0. Once takePending has marked each number, no
// positive entry remains and the answer turns false.
bool anyPending(const TillStruct& till, size_t list) {
    if (listIsAll(till, list)) return true;
    for (int i = 0; i < TillStruct::PendingListLength; ++i)
        if (till.pending(list, i) > 0) return true;
    return false;
}

bool skipped(const CustomerStruct& c, const TillStruct& till) {
    return c.MemberID() == 0 || (till.codeVersion() < 601 && c.number() == 0);
}

// Member number and the name field: blank-padded to 16, or a first zero
// byte for customer number 0.
platform::ByteView entryHead(uint8_t* buffer, int count, const CustomerStruct& c) {
    // Entries start two bytes into the buffer. count is the index of the entry to write; the
    // callers raise it once the entry is complete.
    platform::ByteView e(buffer + 2 + MemberEntrySize * count, MemberEntrySize);
    e.fill(0, MemberEntrySize, 0);
    e.setU32(0, c.MemberID());
    if (c.number() != 0) {
        QByteArray name = c.bytes().rawText(6, 16);
        e.copyIn(4, name.leftJustified(16, ' ', true).constData(), 16);
    }
    return e;
}
} // namespace

bool MemberIsPending(uint32_t member, const TillStruct& till) {
    return takePending(member, till, TillStruct::PendingMembers);
}
bool AnyMemberPending(const TillStruct& till) { return anyPending(till, TillStruct::PendingMembers); }
bool ClerkIsPending(uint32_t clerk, const TillStruct& till) {
    return takePending(clerk, till, TillStruct::PendingClerks);
}
bool AnyClerkPending(const TillStruct& till) { return anyPending(till, TillStruct::PendingClerks); }

// k counts from 0. The default branch gives 240 to 254 for k from 0 to 14, so it stays clear of
// NoKey.
uint8_t PriceLevelKey(uint8_t deviceType, int k) {
    if (k < 0 || k > 14) return NoKey;
    switch (deviceType) {
    case 3: return keys3[k];
    case 5:
    case 6: return keys5[k];
    case 7:
    case 12: return keys7[k];
    default: return uint8_t(240 + k);
    }
}

void AddMemberEntry(uint8_t* buffer, const CustomerStruct& c, int& count, const TillStruct& till) {
    if (skipped(c, till)) return;
    platform::ByteView e = entryHead(buffer, count, c);
    e.setI32(20, c.accountLimit());
    e.setI32(24, c.accountBalance());
    ++count;
}

void AddMemberEntryWithPriceLevel(uint8_t* buffer, const CustomerStruct& c, bool fixedLevel, int& count,
                                  const TillStruct& till, const PriceLevelSet& levels, const AreaStruct& area,
                                  bool useMemberTypeLevels) {
    if (skipped(c, till)) return;
    platform::ByteView e = entryHead(buffer, count, c);
    const uint16_t v = till.codeVersion();
    const uint8_t dt = till.deviceType();
    // n shifts the key index used below: version 600 with lookup mode 2 gives n = 2, so a fixed
    // level takes index 3, which is key 224 on device type 5.
    int n = v < 586 ? 4 : 1;
    if (area.memberLookupMode() == 2) ++n;
    uint32_t key = NoKey;
    if (fixedLevel) {
        key = PriceLevelKey(dt, n + 1);
    } else if (useMemberTypeLevels) {
        const int type = c.memberType() >= 255 ? 0 : c.memberType();
        // The stored byte is read as signed: 200 becomes -56, the remainder stays negative and the
        // key remains NoKey.
        const int c8 = int8_t(uint8_t(area.memberTypePriceLevel(type)));
        if (c8 == 48) {
            key = PriceLevelKey(dt, n + 1);
        } else {
            const int r = c8 % 100;
            if (r >= 0 && r <= 10 && v < 586) {
                const int g = MapPriceLevelToTill(r, levels);
                // Here the till gets one plain key, and only for a mapped level from 1 to n; level
                // 1 is the first key of the device type.
                key = (g >= 1 && g <= n) ? PriceLevelKey(dt, g - 1) : NoKey;
            } else if (r >= 1 && r <= 50) {
                const int g = MapPriceLevelToTill(r, levels);
                // Packs three bytes into the value: on device type 7 a mapped level 3 gives 215,
                // 174 and 103 from the lowest byte up, or 0x67AED7. Versions before 586 come here
                // only with r from 11 to 50.
                key = uint32_t(PriceLevelKey(dt, 0)) | (uint32_t(ExtendedKeyMark) << 8) | (uint32_t(g + 100) << 16);
            }
        }
    }
    e.setU32(20, key);
    e.setI32(24, int32_t(std::trunc(c.pointsBalance())));
    ++count;
}

bool SendMemberUpdate(const TillStruct& till, const SRMStruct* endpoint, const AreaStruct& area,
                      const PriceLevelSet& levels) {
    // Common ending when nothing is queued: it zeroes the counter and the pending list in the
    // caller's own record, and counts as success.
    auto nothingSent = [&] {
        till.setUpdate(tillstore::ukMembers, 0);
        for (int i = 0; i < TillStruct::PendingListLength; ++i) till.setPending(TillStruct::PendingMembers, i, 0);
        return true;
    };
    if (ServingBackOffice()) return nothingSent();

    // Numbers are taken from this copy, so a failure halfway through the walk leaves the caller's
    // list with its entries unmarked.
    tillstore::Record<TillStruct> copy;
    copy.bytes().copyIn(0, till.data(), TillStruct::Size);
    const bool fullReload = till.update(tillstore::ukPLUReset) != 0;
    // With a reset value of 1 and resets allowed, the sub-codes become 101 for accounts and 102
    // for members. Other non-zero values still send every record, but under the plain sub-codes.
    const uint8_t offset = till.update(tillstore::ukPLUReset) == 1 && !NoTillResets() ? FullReloadOffset : 0;

    UpdateSeries s(nullptr, tillstore::ukMembers, 0, till.tillId(), endpoint, till.deviceType());
    EntryBatch accounts(s, MessageHeader(MemberMessage, uint8_t(AccountSub + offset)), MemberEntrySize);
    EntryBatch members(s, MessageHeader(MemberMessage, uint8_t(MemberSub + offset)), MemberEntrySize);
    const bool fromHost =
        (area.useGlobalMemberSettings() ? tillstore::SystemSettings().memberData() : area.memberData()) != 0;

    auto add = [&](EntryBatch& b, auto&& build) {
        int count = 0;
        platform::ByteView slot = b.Next();
        // The builders write at base + 2 + 28 * count, so passing the slot less two bytes with
        // count 0 makes them write exactly into the slot. A builder that skips the customer leaves
        // count at 0 and nothing is committed.
        build(slot.data() - 2, count);
        return count == 0 || b.Commit();
    };

    auto* rs = tillstore::RecordStores::instance();
    if (rs && !fromHost) {
        const tillstore::ListStruct& customers = rs->customers();
        int32_t cursor = 0;
        customers.First(cursor);
        tillstore::Record<CustomerStruct> c;
        while (customers.ReadNext(cursor, c.data())) {
            if (c.number() == 0) continue;
            // Asked once per customer, because asking takes the number: a loyalty member who also
            // holds an account gets both entries from this one answer.
            if (fullReload || MemberIsPending(c.MemberID(), copy)) {
                if (c.loyaltyMember() && c.MemberID() != 0 && area.inSet(AreaStruct::MemberTypeSet, c.memberType() & 0xFF) &&
                    !add(members, [&](uint8_t* base, int& n) {
                        AddMemberEntryWithPriceLevel(base, c, false, n, copy, levels, area, true);
                    }))
                    return false;
                if (c.accountHolder() && c.MemberID() != 0 && area.accounts() &&
                    !add(accounts, [&](uint8_t* base, int& n) { AddMemberEntry(base, c, n, copy); }))
                    return false;
            }
            // A list of single numbers ends the walk once the last one is found; a list standing
            // for all keeps it going to the end.
            if (!fullReload && !AnyMemberPending(copy)) break;
        }
    }
    // Both batches feed one series, so what they still hold has to go out before its count can
    // tell whether anything was sent.
    if (!accounts.Flush() || !members.Flush()) return false;
    if (s.sent() == 0) return nothingSent();
    return s.Close();
}

} // namespace updates
