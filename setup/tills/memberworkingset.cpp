/*
 * Collects member edits in a working copy of the customer store and, on OK, merges just the
 * changed slots into a fresh copy of the live store. Each edit leaves its trace in the record
 * itself: the changed flag, number 0 for a deletion, the first number of a moved member and the
 * scope of a wider edit. The static setters cannot reach the tills; they return a Change whose
 * scope is meant for MemberEdited, which flags them. TakeMembers must come before Commit, and
 * RebuildMemberIndex after the commit has run.
 */
#include "setup/tills/memberworkingset.h"

#include "localdb/writers.h"
#include "platform/localtables.h"
#include "platform/translate.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace setup::tills {

using platform::TranslateText;
using tillstore::CustomerStruct;
using tillstore::ListStruct;
using tillstore::TillStruct;

namespace {

CustomerStruct memberAt(uint8_t* p) { return CustomerStruct(platform::ByteView(p, CustomerStruct::Size)); }
platform::ByteView memberBytes(uint8_t* p) { return platform::ByteView(p, CustomerStruct::Size); }

// Words of a copy's record the dialog uses while it is open: the number a
// renumbered member had first (cleared as the record goes live) and the
// scope its edits have grown to (old member numbers or'd in, 1 for a switch
// turned off).
constexpr size_t kFirstNumber = 4, kScope = 204;

} // namespace

MemberWorkingSet::MemberWorkingSet(tillstore::RecordStores* stores) : stores_(stores) {
    if (stores_) membersAhead_.start(stores_->customers());
}

MemberWorkingSet::~MemberWorkingSet() = default;

ListStruct* MemberWorkingSet::TakeMembers() {
    if (!members_ && stores_) members_ = membersAhead_.take(stores_->customers());
    return members_.get();
}

ListStruct* MemberWorkingSet::Tills() const {
    if (!tills_ && stores_) tills_ = components::WorkingTillCopy(stores_->tills());
    return tills_.get();
}

MemberWorkingSet::Totals MemberWorkingSet::Sum() const {
    Totals t;
    if (!members_) return t;
    int32_t cursor;
    members_->First(cursor);
    // The sums run over the copy, so edits not yet saved count, and a member with both switches on
    // adds to both sums.
    while (uint8_t* p = members_->Next(cursor)) {
        const CustomerStruct c = memberAt(p);
        if (c.number() == 0 || c.MemberID() == 0) continue;
        if (c.loyaltyMember()) t.points += c.pointsBalance();
        if (c.accountHolder()) t.balance += c.accountBalance();
    }
    return t;
}

void MemberWorkingSet::MarkListed(uint8_t* record) {
    memberAt(record).setChanged(0);
    memberBytes(record).setI32(kScope, 0);
}

// ---------------------------------------------------------------- edits

void MemberWorkingSet::MemberEdited(uint8_t* record, int scope) {
    if (!record) return;
    const CustomerStruct c = memberAt(record);
    c.setChanged(1);
    // A member whose last switch was just turned off is no longer indexed, yet the tills must
    // still learn of it; the nonzero scope is what gets that edit past this line.
    if (!c.indexed() && scope == 0) return;
    ListStruct* tills = Tills();
    if (!tills) return;
    tillstore::ForEachTill(*tills, [&](const TillStruct& t) {
        for (bool on : {c.loyaltyMember() != 0, c.accountHolder() != 0})
            if (on) {
                t.setUpdate(tillstore::ukMembers, 1);
                tillstore::AddToMemberPendingList(t, c.MemberID());
            }
        if (scope == 0) return;
        uint8_t fromHost = tillstore::SystemSettings().memberData();
        // The location is read from the live store. Example: with a system setting of 0, a
        // numbered location that does not use the global settings and has 1 of its own gives 1, so
        // its tills are not reloaded whole.
        if (uint8_t* a = stores_->store(tillstore::StoreKind::Area).FindRecord(uint32_t(t.areaNumber()))) {
            const tillstore::AreaStruct area(platform::ByteView(a, tillstore::AreaStruct::Size));
            if (area.number() != 0 && area.useGlobalMemberSettings() == 0) fromHost = area.memberData();
        }
        if (fromHost == 0) tillstore::SetFullReloadFlags(t);
    });
}

MemberWorkingSet::Change MemberWorkingSet::SetActive(uint8_t* record, bool loyalty, bool on) {
    if (!record) return {};
    const CustomerStruct c = memberAt(record);
    const bool was = loyalty ? c.loyaltyMember() != 0 : c.accountHolder() != 0;
    if (was == on) return {};
    if (loyalty) c.setLoyaltyMember(on ? 1 : 0);
    else c.setAccountHolder(on ? 1 : 0);
    c.setChanged(1);
    // Any nonzero scope makes the edit wider, so 1 is enough; it replaces old numbers or'd in
    // before. Turning a switch on leaves the scope as it was.
    if (!on) memberBytes(record).setI32(kScope, 1);
    return {true, c.MemberID() != 0, memberBytes(record).i32(kScope)};
}

MemberWorkingSet::Change MemberWorkingSet::SetMemberNumber(uint8_t* record, uint32_t number) {
    if (!record) return {};
    const CustomerStruct c = memberAt(record);
    if (number == c.MemberID()) return {};
    const platform::ByteView b = memberBytes(record);
    // Changing 12 to 34 and then to 5 gives scope 12, then 12 | 34 = 46; what matters to
    // MemberEdited is that it is not 0. A member who had no number adds 0, so the edit stays a
    // plain one.
    b.setI32(kScope, b.i32(kScope) | int32_t(c.MemberID()));
    c.setMemberID(number);
    c.setChanged(1);
    return {true, c.indexed(), b.i32(kScope)};
}

bool MemberWorkingSet::SetAccountLimit(uint8_t* record, int32_t limit) {
    if (!record || limit == memberAt(record).accountLimit()) return false;
    memberAt(record).setAccountLimit(limit);
    memberAt(record).setChanged(1);
    return true;
}

bool MemberWorkingSet::SetMemberType(uint8_t* record, uint16_t type) {
    if (!record || type == memberAt(record).memberType()) return false;
    memberAt(record).setMemberType(type);
    memberAt(record).setChanged(1);
    return true;
}

bool MemberWorkingSet::SetDetail(uint8_t* record, Detail which, const QString& text) {
    if (!record) return false;
    const CustomerStruct c = memberAt(record);
    switch (which) {
    case Detail::Address:
        // Compared after the cut, so text that differs only beyond character 100 is no change and
        // does not mark the member.
        if (text.left(100) == c.address()) return false;
        c.setAddress(text.left(100));
        break;
    case Detail::HomePhone:
        if (text.left(20) == c.homePhone()) return false;
        c.setHomePhone(text.left(20));
        break;
    case Detail::OtherPhone:
        if (text.left(20) == c.otherPhone()) return false;
        c.setOtherPhone(text.left(20));
        break;
    }
    c.setChanged(1);
    return true;
}

QString MemberWorkingSet::CheckMemberNumber(int64_t number, const uint8_t* record) const {
    // The 64-bit parameter lets a number too large for 32 bits reach this test instead of wrapping
    // into the range.
    if (number < 0 || number > 999999999) return TranslateText("Invalid ID (Range:1 - 999999999)");
    uint8_t* self = const_cast<uint8_t*>(record);
    // Zero stands for no member number, so it passes and several members may have it.
    if (!record || !members_ || number == 0 || uint32_t(number) == memberAt(self).MemberID()) return {};
    int32_t cursor;
    members_->First(cursor);
    // A deleted member's slot still holds its ID; skipping slots with number 0 frees that ID for
    // use again.
    while (uint8_t* p = members_->Next(cursor))
        if (p != record && memberAt(p).number() != 0 && memberAt(p).MemberID() == uint32_t(number))
            return TranslateText("ID already exists");
    return {};
}

uint32_t MemberWorkingSet::AddMember() {
    if (!members_) return 0;
    tillstore::Record<CustomerStruct> r;
    r.InitNew(*members_);
    if (r.number() == 0 || r.number() >= members_->Capacity()) return 0;
    if (uint8_t* at = members_->FindRecord(r.number()); at && memberAt(at).number() != 0) return 0;
    r.setChanged(1);
    if (!members_->PutRecord(r.number(), r.data(), 0, CustomerStruct::Size)) return 0;
    return r.number();
}

void MemberWorkingSet::DeleteMember(uint8_t* record) {
    if (!record) return;
    memberAt(record).setNumber(0);
    memberAt(record).setChanged(1);
}

bool MemberWorkingSet::RenumberMember(uint32_t from, uint32_t to) {
    // Record numbers start at 1.
    if (!members_ || to == 0 || to >= members_->Capacity()) return false;
    if (uint8_t* at = members_->FindRecord(to); at && memberAt(at).number() != 0) return false;
    uint8_t* p = members_->FindRecord(from);
    if (!p) return false;
    // Set before the swap so that it travels with the record. Only the first move writes it: 5 to
    // 8 to 12 keeps 5, the number under which Commit looks for the member in the live store.
    if (memberBytes(p).u16(kFirstNumber) == 0) memberBytes(p).setU16(kFirstNumber, uint16_t(from));
    memberAt(p).setChanged(1);
    if (!members_->SwapRecords(from, to)) return false;
    if (uint8_t* moved = members_->FindRecord(to)) memberAt(moved).setNumber(uint16_t(to));
    tillstore::Record<CustomerStruct> placeholder;
    placeholder.Clear();
    placeholder.setNumber(0);
    placeholder.setChanged(1);
    members_->PutRecord(from, placeholder.data(), 0, CustomerStruct::Size);
    return true;
}

// ---------------------------------------------------------------- OK

void MemberWorkingSet::Commit(components::DialogCommit& commit, platform::LocalQuery* q) {
    // Copied at OK and not when the dialog opened, so that what the tills posted in between is in
    // it.
    committed_ = components::WorkingCopy(stores_->customers());
    // `target` is both where the live amounts are read and where the changed members are written,
    // so the order of the passes matters. With member 3 moved to 7, the first pass reads the
    // amounts in slot 3 and writes slot 7, and the second empties slot 3. The other way round,
    // slot 3 would already have number 0, `same` would be false and the current amounts would not
    // be taken over.
    ListStruct& target = *committed_;
    // Renumbered members first, so a member moved into a number another
    // left is not written over by that one's empty slot.
    for (int pass = 0; pass < 2; ++pass) {
        int32_t cursor;
        members_->First(cursor);
        while (uint8_t* p = members_->Next(cursor)) {
            if (!memberAt(p).changed()) continue;
            const uint16_t first = memberBytes(p).u16(kFirstNumber);
            if ((pass == 0) != (first != 0)) continue;
            const uint32_t slot = uint32_t(cursor);
            // Changed in a separate buffer, because the table loop below still goes by the changed
            // flags in `members_`.
            QByteArray rec(reinterpret_cast<const char*>(p), CustomerStruct::Size);
            const platform::ByteView r(rec);
            // A member moved from 3 to 7 has slot 7 and counterpart 3; one that never moved is
            // matched with its own slot.
            const uint32_t counterpart = first ? first : slot;
            if (first == 65535) {
                r.setI32(296, 0);
                r.setI32(300, 0);
            } else {
                uint8_t* live = target.FindRecord(counterpart);
                const bool same = live && memberAt(live).number() != 0 &&
                                  ((memberAt(live).number() == counterpart && memberBytes(live).u16(kFirstNumber) == 0) ||
                                   memberBytes(live).u16(kFirstNumber) == counterpart);
                if (same) {
                    // The tills' points and balance, as they are now.
                    r.setF64(288, memberAt(live).pointsBalance());
                    r.setI32(200, memberAt(live).accountBalance());
                    for (size_t at : {size_t(204), size_t(224), size_t(264), size_t(296), size_t(300)}) r.setI32(at, 0);
                } else {
                    r.setI32(296, 0);
                    r.setI32(300, 0);
                }
            }
            r.setU16(kFirstNumber, 0);
            // Number 0 must stay, as it marks a deletion; any other record takes the number of the
            // slot it is written to.
            if (r.u16(0) != 0) r.setU16(0, uint16_t(slot));
            target.PutRecord(slot, rec.constData(), 0, CustomerStruct::Size);
        }
    }
    if (q)
        commit.writeTables([this, q] {
            int32_t cursor;
            members_->First(cursor);
            while (uint8_t* p = members_->Next(cursor)) {
                if (!memberAt(p).changed()) continue;
                // `members_` tells which slots changed, but the bytes come from `committed_`,
                // which has the merged points and balance. The slot is passed along because a
                // deleted record's own number is 0.
                uint8_t* rec = committed_->FindRecord(uint32_t(cursor));
                if (!rec) continue;
                if (!localdb::SaveCustomerToDB(*q, platform::ByteView(rec, CustomerStruct::Size), cursor)) return false;
            }
            return true;
        });
    // (No till copy: no edit flagged a till, and the till store stays.)
    if (tills_) commit.makeTillsLive(stores_->slot(tillstore::StoreKind::Till), tills_);
    commit.makeLive(stores_->slot(tillstore::StoreKind::Customer), committed_);
}

// Must run once the new customer store is live, or the index would be filled from the old one.
// Clearing first drops members who no longer belong in it.
void MemberWorkingSet::RebuildMemberIndex() {
    stores_->memberIndex().Clear();
    tillstore::FillMemberIndex(stores_->memberIndex(), stores_->customers());
}

} // namespace setup::tills
