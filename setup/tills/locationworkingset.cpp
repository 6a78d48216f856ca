/*
 * Holds the edits of locations and schedules in working copies and, on OK, makes those copies the
 * live stores. A location's slot carries its own state: the changed flag puts it before Commit's
 * table write, and number 0 with that flag means its row is to go. Edits also flag the location's
 * tills, in a till copy made on first need. TakeAreas and TakeSchedules must have run before
 * Commit, which relies on their copies.
 */
#include "setup/tills/locationworkingset.h"

#include <QByteArray>

#include "dispatch/schedules.h"
#include "localdb/writers.h"
#include "platform/localtables.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace setup::tills {

using tillstore::AreaStruct;
using tillstore::ListStruct;
using tillstore::TillStruct;

namespace {

// A view, not a copy: setters on the result write straight into the record at `p`.
AreaStruct locationAt(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

// The tills of a location.
template <class F>
void eachTillOf(ListStruct& tills, uint32_t location, F&& f) {
    tillstore::ForEachTill(tills, [&](const TillStruct& t) {
        if (uint32_t(t.areaNumber()) == location) f(t);
    });
}

// Fields of the record the list's load clears (the first also a copy), which
// the record's layout leaves unnamed.
constexpr size_t kEditMarks[] = {2708, 2712};
constexpr size_t kEditByte = 2716;

} // namespace

LocationWorkingSet::LocationWorkingSet(tillstore::RecordStores* stores) : stores_(stores) {
    if (stores_) areasAhead_.start(stores_->store(tillstore::StoreKind::Area));
}

// Defined here, where ListStruct is a complete type; the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
LocationWorkingSet::~LocationWorkingSet() = default;

void LocationWorkingSet::TakeAreas() {
    if (!areas_ && stores_) areas_ = areasAhead_.take(stores_->store(tillstore::StoreKind::Area));
}

// Each call replaces both schedule copies, so edits in the old ones are dropped and pointers
// handed out earlier no longer hold.
void LocationWorkingSet::TakeSchedules() {
    if (!stores_) return;
    plcs_ = components::WorkingCopy(stores_->store(tillstore::StoreKind::PriceLevelChange));
    kpcs_ = components::WorkingCopy(stores_->store(tillstore::StoreKind::KeypadChange));
}

ListStruct* LocationWorkingSet::Tills() const {
    if (!tills_ && stores_) tills_ = components::WorkingTillCopy(stores_->tills());
    return tills_.get();
}

// Run this before the record is edited: Commit goes by the changed flag, so clearing it after an
// edit would keep that edit out of the table.
void LocationWorkingSet::MarkListed(uint8_t* record) {
    const AreaStruct a = locationAt(record);
    a.setChanged(0);
    for (size_t at : kEditMarks) a.bytes().setI32(at, 0);
    a.bytes().setU8(kEditByte, 0);
}

// ---------------------------------------------------------------- edits

void LocationWorkingSet::LocationEdited(uint32_t location, uint8_t* record, int learn) {
    if (record) locationAt(record).setChanged(1);
    // From here the till copy exists, even if no till turns out to belong to the location, and
    // Commit will then make it the live till store.
    if (!Tills()) return;
    eachTillOf(*Tills(), location, [learn](const TillStruct& t) {
        switch (learn) {
        case Settings: t.setUpdate(tillstore::ukArea, 1); break;
        case PLUReset: t.setUpdate(tillstore::ukPLUReset, 1); break;
        case PLUs:
            t.setUpdate(tillstore::ukPLUs, 1);
            tillstore::SetPendingListAll(t, TillStruct::PendingPLUs);
            break;
        case Members:
            t.setUpdate(tillstore::ukMembers, 1);
            tillstore::SetPendingListAll(t, TillStruct::PendingMembers);
            break;
        case Clerks:
            t.setUpdate(tillstore::ukClerks, 1);
            tillstore::SetPendingListAll(t, TillStruct::PendingClerks);
            break;
        case PriceLevels: t.setUpdate(tillstore::uk22, 1); break;
        case Keypads: t.setUpdate(tillstore::ukKeypad, 1); break;
        default: break;
        }
    });
}

uint32_t LocationWorkingSet::AddLocation() {
    if (!areas_) return 0;
    tillstore::Record<AreaStruct> r;
    r.InitNew(*areas_);
    r.setChanged(1);
    // A full store gives no new row.
    if (r.number() == 0 || r.number() >= areas_->Capacity()) return 0;
    if (!areas_->PutRecord(r.number(), r.data(), 0, AreaStruct::Size)) return 0;
    return r.number();
}

uint32_t LocationWorkingSet::CopyLocation(const uint8_t* source) {
    if (!source || !areas_) return 0;
    // The changes below go into this separate buffer, so the source record stays as it is.
    QByteArray copy(reinterpret_cast<const char*>(source), int(AreaStruct::Size));
    const AreaStruct c(platform::ByteView(reinterpret_cast<uint8_t*>(copy.data()), AreaStruct::Size));
    tillstore::Record<AreaStruct> probe;
    probe.InitNew(*areas_);
    const uint16_t n = probe.number();
    // Usable numbers run from 1 to Capacity() - 1: with a capacity of 100, 99 is the last one.
    if (n == 0 || n >= areas_->Capacity()) return 0;
    c.setNumber(n);
    c.FormatName();
    // A copy is always new to the table.
    c.setChanged(1);
    c.bytes().setI32(kEditMarks[0], 0);
    if (!areas_->PutRecord(n, copy.constData(), 0, AreaStruct::Size)) return 0;
    return n;
}

void LocationWorkingSet::DeleteLocation(uint8_t* record) {
    if (!record) return;
    const AreaStruct a = locationAt(record);
    // Only these two fields change. The slot keeps its place, which is how Commit can still tell
    // whose row to remove, and the location's tills are left alone.
    a.setNumber(0);
    a.setChanged(1);
}

// Moving 3 to 7: slot 7 must be empty, the two records swap, slot 3 becomes number 0 and changed,
// and the tills with location number 3 get 7 and the ukArea flag. Moving a location to its own
// number is refused, as that number is in use.
bool LocationWorkingSet::RenumberLocation(uint32_t from, uint32_t to) {
    if (!areas_ || to == 0 || to >= areas_->Capacity()) return false;
    if (uint8_t* at = areas_->FindRecord(to); at && locationAt(at).number() != 0) return false;
    if (!areas_->SwapRecords(from, to)) return false;
    tillstore::Record<AreaStruct> empty;
    empty.setNumber(0);
    empty.setChanged(1);
    areas_->PutRecord(from, empty.data(), 0, AreaStruct::Size);
    if (uint8_t* left = areas_->FindRecord(from)) {
        locationAt(left).setNumber(0);
        locationAt(left).setChanged(1);
    }
    if (Tills())
        eachTillOf(*Tills(), from, [to](const TillStruct& t) {
            t.setAreaNumber(int32_t(to));
            t.setUpdate(tillstore::ukArea, 1);
        });
    return true;
}

// ---------------------------------------------------------------- OK

void LocationWorkingSet::Commit(components::DialogCommit& commit, platform::LocalQuery* q) {
    // An entry with number 0 that is still in force was deleted while its effect was on the tills;
    // other entries are passed over. The Tills() calls may make the till copy, which is why
    // `tills_` is tested only after both runs.
    auto undo = [this](ListStruct& entries, size_t size, bool keypads) {
        int32_t cursor;
        entries.First(cursor);
        while (uint8_t* p = entries.Next(cursor)) {
            const tillstore::ScheduleChangeStruct e(platform::ByteView(p, size));
            if (e.number() != 0 || e.inForce() == 0) continue;
            if (keypads) {
                dispatch::ApplyKeypadSchedule(e, 0, *Tills());
                continue;
            }
            // The default as this dialog leaves it; -1 lets the schedules
            // read it from the live location when the copy has none.
            int32_t level = -1;
            int32_t at;
            areas_->First(at);
            while (uint8_t* a = areas_->Next(at))
                if (locationAt(a).number() == e.areaNumber()) {
                    // The cast reads the level as signed, so 255 becomes -1 and goes the same way
                    // as a location that was not found.
                    level = int8_t(locationAt(a).defaultPriceLevel());
                    break;
                }
            dispatch::ApplyPriceLevelSchedule(e, level, *Tills());
        }
    };
    undo(*kpcs_, tillstore::KeypadChangeStruct::Size, true);
    undo(*plcs_, tillstore::PriceLevelChangeStruct::Size, false);

    if (q)
        commit.writeTables([this, q] {
            int32_t cursor;
            areas_->First(cursor);
            while (uint8_t* p = areas_->Next(cursor)) {
                const AreaStruct a = locationAt(p);
                if (!a.changed()) continue;
                // After Next the cursor is the slot of the record it gave. A deleted location has
                // number 0, so only the slot still tells which row is meant. The first failed
                // write ends the loop.
                if (!localdb::SaveLocationToDB(*q, a.bytes(), cursor)) return false;
            }
            return true;
        });
    // The copies become the live stores, their files rewritten.
    // (No till copy: no edit flagged a till, and the till store stays.)
    if (tills_) commit.makeTillsLive(stores_->slot(tillstore::StoreKind::Till), tills_);
    commit.makeLive(stores_->slot(tillstore::StoreKind::Area), areas_);
    commit.makeLive(stores_->slot(tillstore::StoreKind::PriceLevelChange), plcs_);
    commit.makeLive(stores_->slot(tillstore::StoreKind::KeypadChange), kpcs_);
}

} // namespace setup::tills
