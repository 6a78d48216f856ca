/*
 * Applies clerk edits to a working store and notes on a till copy which tills need the change.
 * NewClerks has to run first, or AddClerk and RenumberClerk fail. Tills() makes the till copy on
 * demand, and MakeTillsLive takes its presence as the sign that there is something to commit.
 */
#include "setup/tills/clerkworkingset.h"

#include "components/workingstores.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace setup::tills {

using tillstore::ClerkStruct;
using tillstore::ListStruct;
using tillstore::TillStruct;

namespace {

// A view on the store's own bytes: setting a field through it changes the record in place.
ClerkStruct clerkAt(uint8_t* p) { return ClerkStruct(platform::ByteView(p, ClerkStruct::Size)); }

} // namespace

// Defined here because unique_ptr needs the complete ListStruct to delete it, and the header only
// declares that type.
ClerkWorkingSet::ClerkWorkingSet() = default;
ClerkWorkingSet::~ClerkWorkingSet() = default;

ListStruct& ClerkWorkingSet::NewClerks() {
    clerks_ = tillstore::MakeMemoryOnlyList(ClerkStruct::Code);
    return *clerks_;
}

ListStruct* ClerkWorkingSet::Tills() const {
    // If there are no stores yet, the pointer stays null and the next call tries again.
    if (!tills_)
        if (tillstore::RecordStores* st = tillstore::RecordStores::instance())
            tills_ = components::WorkingTillCopy(st->tills());
    return tills_.get();
}

void ClerkWorkingSet::ClerkEdited(uint32_t clerk, uint8_t* record, int scope) {
    if (record) clerkAt(record).setChanged(1);
    ListStruct* tills = Tills();
    if (!tills) return;
    tillstore::ForEachTill(*tills, [&](const TillStruct& t) {
        t.setUpdate(tillstore::ukClerks, 1);
        tillstore::AddToClerkPendingList(t, uint16_t(clerk));
        if (scope != 0) tillstore::SetFullReloadFlags(t);
    });
}

uint32_t ClerkWorkingSet::AddClerk() {
    if (!clerks_) return 0;
    tillstore::Record<ClerkStruct> r;
    r.InitNew(*clerks_);
    // A proposed number that is already taken is refused, so PutRecord cannot overwrite a clerk.
    if (r.ID() == 0 || r.ID() >= Capacity || clerks_->FindRecord(r.ID())) return 0;
    r.setChanged(1);
    if (!clerks_->PutRecord(r.ID(), r.data(), 0, ClerkStruct::Size)) return 0;
    return r.ID();
}

bool ClerkWorkingSet::RenumberClerk(uint32_t from, uint32_t to) {
    // Clerk numbers start at 1, as the other grids' numbers do.
    if (!clerks_ || to == 0 || to >= Capacity) return false;
    // A record with ID 0 counts as free, such as the one an earlier renumbering left.
    if (uint8_t* at = clerks_->FindRecord(to); at && clerkAt(at).ID() != 0) return false;
    uint8_t* p = clerks_->FindRecord(from);
    if (!p) return false;
    clerkAt(p).setChanged(1);
    if (!clerks_->SwapRecords(from, to)) return false;
    // Looked up again, since the swap changed what sits where. Renumbering 5 to 9 gives slot 9 the
    // clerk with ID 9 and slot 5 a cleared record with ID 0.
    if (uint8_t* moved = clerks_->FindRecord(to)) clerkAt(moved).setID(uint16_t(to));
    tillstore::Record<ClerkStruct> placeholder;
    placeholder.Clear();
    placeholder.setID(0);
    placeholder.setChanged(1);
    clerks_->PutRecord(from, placeholder.data(), 0, ClerkStruct::Size);
    if (uint8_t* left = clerks_->FindRecord(from)) {
        clerkAt(left).setID(0);
        clerkAt(left).setChanged(1);
    }
    return true;
}

void ClerkWorkingSet::MakeTillsLive(components::DialogCommit& commit, tillstore::RecordStores& stores) {
    // (No till copy: no edit flagged a till, and the till store stays.)
    if (tills_) commit.makeTillsLive(stores.slot(tillstore::StoreKind::Till), tills_);
}

} // namespace setup::tills
