/*
 * Holds the working copy of the till store, and of the area store once something needs it, while
 * the tills are edited. The constructor starts the till copy and TakeTills must collect it before
 * edits or Commit can use it. Edits write straight into the copy's records and raise the update
 * flags that each change calls for, on other tills as well where those refer to the edited one.
 * The live store is only read, for comparison, until Commit hands the copies over.
 */
#include "setup/tills/tillworkingset.h"

#include <cstring>
#include <map>
#include <set>

#include "components/devicekinds.h"
#include "localdb/writers.h"
#include "platform/localtables.h"
#include "tillstore/firmware.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillcommit.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace setup::tills {

using tillstore::AreaStruct;
using tillstore::ListStruct;
using tillstore::TillStruct;

namespace {

// A view over the record's own bytes, not a copy: a setter called on the result changes the list
// itself.
TillStruct tillRecordAt(uint8_t* p) { return TillStruct(platform::ByteView(p, TillStruct::Size)); }
AreaStruct areaRecordAt(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

// The till records of the list, as tillstore::ForEachTill walks them.
template <class F>
void eachTillRecord(ListStruct& tills, F&& f) {
    // Hands out the record's address, so callers can tell records apart by pointer. A return in
    // the callback only moves on to the next till.
    tillstore::ForEachTill(tills, [&](const TillStruct& t) { f(t.bytes().data()); });
}

template <class F>
void eachAreaRecord(ListStruct& areas, F&& f) {
    int32_t cursor;
    areas.First(cursor);
    // An area numbered 0 is passed over and the walk goes on, whereas LiveTill stops at its first
    // till ID 0.
    while (uint8_t* p = areas.Next(cursor))
        if (areaRecordAt(p).number() != 0) f(p);
}

// A port's device kind that names another till's port: till ID (bits
// 0-15), device class, port ID.
bool namesATill(uint32_t kind) { return kind >= 0x10000; }

// The option bit of a port's print categories that says it prints them.
constexpr unsigned kPrintsCategories = 253;

} // namespace

TillWorkingSet::TillWorkingSet(tillstore::RecordStores* stores) : stores_(stores) {
    if (stores_) tillsAhead_.start(stores_->tills());
}

TillWorkingSet::~TillWorkingSet() = default;

ListStruct* TillWorkingSet::TakeTills() {
    // Later calls return the same copy, edits included.
    if (!tills_ && stores_) tills_ = tillsAhead_.take(stores_->tills());
    return tills_.get();
}

ListStruct* TillWorkingSet::Areas() const {
    // Once this copy exists, Commit replaces the live area store with it, so ask for it only when
    // a location may change.
    if (!areas_ && stores_) areas_ = components::WorkingCopy(stores_->store(tillstore::StoreKind::Area));
    return areas_.get();
}

ListStruct* TillWorkingSet::AreasAsShown() const {
    // For display: reads the live areas while no copy exists, so that merely looking at them does
    // not create one.
    if (areas_) return areas_.get();
    return stores_ ? &stores_->store(tillstore::StoreKind::Area) : nullptr;
}

uint8_t* TillWorkingSet::LiveTill(uint16_t tillId) const {
    if (!stores_ || tillId == 0) return nullptr;
    // Asked for every cell of the list it paints: the walk stops at the till.
    int32_t cursor;
    ListStruct& live = stores_->tills();
    live.First(cursor);
    while (uint8_t* p = live.Next(cursor)) {
        // ID 0 ends the used part of the list.
        if (tillRecordAt(p).tillId() == 0) break;
        if (tillRecordAt(p).tillId() == tillId) return p;
    }
    return nullptr;
}

void TillWorkingSet::StartList() {
    wide_.codeUpgrade = wide_.force = wide_.reset = wide_.unsuspend = false;
    // The copy starts with no update pending, so flags found in it later come from this session's
    // edits. Flags in the live store are left alone.
    if (tills_) tillstore::ClearTillStoreUpdateFlags(*tills_);
}

// ---------------------------------------------------------------- edits

uint8_t* TillWorkingSet::till65535() {
    // A miss is remembered as well as a hit, so repeated edits do not walk the list again. The
    // search is not marked done while there is no copy to search.
    if (!till65535Looked_ && tills_) {
        till65535Looked_ = true;
        eachTillRecord(*tills_, [&](uint8_t* p) {
            if (tillRecordAt(p).tillId() == 65535) till65535_ = p;
        });
    }
    return till65535_;
}

void TillWorkingSet::TillEdited(uint8_t* record, int scope) {
    if (!record || !tills_) return;
    const TillStruct t = tillRecordAt(record);
    t.setUpdate(tillstore::ukTill, 1);
    // The record with ID 65535, if there is one, is flagged along with any edited till; the full
    // reload below goes to the edited till alone.
    if (uint8_t* all = till65535()) tillRecordAt(all).setUpdate(tillstore::ukTill, 1);
    if (scope != 0) tillstore::SetFullReloadFlags(t);
}

void TillWorkingSet::LocationEdited(uint8_t* record) {
    if (!record) return;
    tillRecordAt(record).setUpdate(tillstore::ukArea, 1);
    // Scope 1: a changed location makes the till reload in full, unlike the keypad and port edits
    // below, which pass 0.
    TillEdited(record, 1);
}

void TillWorkingSet::KeypadEdited(uint8_t* record) {
    if (!record) return;
    tillRecordAt(record).setUpdate(tillstore::ukKeypad, 1);
    TillEdited(record, 0);
}

void TillWorkingSet::PortsEdited(uint8_t* record) {
    if (!record) return;
    tillRecordAt(record).setUpdate(tillstore::ukTill, 1);
    // A port change counts for the till's area too.
    tillRecordAt(record).setUpdate(tillstore::ukArea, 1);
    TillEdited(record, 0);
}

void TillWorkingSet::MonitorPortShown(uint8_t* record) {
    // Only the area flag is raised: showing the port is not an edit, so neither the till flag nor
    // record 65535 is touched.
    if (record) tillRecordAt(record).setUpdate(tillstore::ukArea, 1);
}

void TillWorkingSet::SetUpgradeKind(uint8_t* record, int kind, bool on) {
    if (!record) return;
    tillRecordAt(record).setUpdate(kind, on ? 1 : 0);
    // Switching a kind off is an edit as well, so the till flag goes up for either value of `on`.
    TillEdited(record, 0);
}

bool TillWorkingSet::SetDeviceOption(uint8_t* record, int32_t value) {
    // An unchanged value raises no flag, and false tells the caller that nothing happened.
    if (!record || value == tillRecordAt(record).deviceOption()) return false;
    tillRecordAt(record).setDeviceOption(value);
    tillRecordAt(record).setUpdate(tillstore::ukArea, 1);
    return true;
}

// Flags the other tills that print categories through a port of this one. The edited record itself
// is skipped.
void TillWorkingSet::PrintCategoriesEdited(uint8_t* record, int localPorts) {
    if (!record || !tills_) return;
    const uint16_t id = tillRecordAt(record).tillId();
    eachTillRecord(*tills_, [&](uint8_t* p) {
        if (p == record) return;
        const TillStruct other = tillRecordAt(p);
        for (int k = 0; k < TillStruct::PortCount; ++k) {
            const tillstore::TillPortStruct port = other.port(k);
            const uint32_t kind = uint32_t(port.deviceKind());
            // With ID 5, kind 0x20005 matches: its low half is 5 and it reaches 0x10000. A plain
            // kind 5 has the same low half but names no till. Ports numbered up to localPorts are
            // left out.
            if (int(uint32_t(port.port())) > localPorts && (kind & 0xFFFF) == id && namesATill(kind) &&
                port.option(kPrintsCategories)) {
                other.setUpdate(tillstore::ukTill, 1);
                // One matching port is enough to flag the till.
                break;
            }
        }
    });
}

// Exchanges the identities of two records, which keep their places and other settings. Ports and
// areas that named one ID are rewritten to the other, so each reference still leads to the same
// record.
void TillWorkingSet::SwapTills(uint8_t* a, uint8_t* b) {
    if (!a || !b || a == b) return;
    const TillStruct ta = tillRecordAt(a), tb = tillRecordAt(b);
    const uint16_t idA = ta.tillId(), idB = tb.tillId();
    // The references first, while the IDs are as they were.
    if (tills_ && Areas()) {
        // Both directions are mapped in one step, so no value is swapped twice. With IDs 5 and 9,
        // 0x20005 becomes 0x20009 and 0x20009 becomes 0x20005; the upper half is kept.
        auto swapped = [&](uint32_t v) -> uint32_t {
            const uint16_t id = uint16_t(v & 0xFFFF);
            if (id == idA) return (v & 0xFFFF0000u) | idB;
            if (id == idB) return (v & 0xFFFF0000u) | idA;
            return v;
        };
        eachTillRecord(*tills_, [&](uint8_t* p) {
            const TillStruct t = tillRecordAt(p);
            for (int k = 0; k < TillStruct::PortCount; ++k) {
                const tillstore::TillPortStruct port = t.port(k);
                const uint32_t kind = uint32_t(port.deviceKind());
                if (!namesATill(kind)) continue;
                // Only a till with a rewritten port is flagged.
                if (const uint32_t to = swapped(kind); to != kind) {
                    port.setDeviceKind(int32_t(to));
                    t.setUpdate(tillstore::ukTill, 1);
                }
            }
        });
        eachAreaRecord(*areas_, [&](uint8_t* p) {
            const AreaStruct area = areaRecordAt(p);
            if (area.masterTill() != idA && area.masterTill() != idB) return;
            area.setMasterTill(area.masterTill() == idA ? idB : idA);
            area.setChanged(1);
            // The tills of that area must learn of its new master, so their area flag is raised in
            // the copy.
            tillstore::SetTerminalsAreaFlag(area.number(), *tills_);
        });
    }
    // Saved first, because ta is a view and the setters below overwrite the name in place.
    const QString nameA = ta.name();
    ta.setTillId(idB);
    ta.setName(tb.name());
    tb.setTillId(idA);
    tb.setName(nameA);
    ta.setUpdate(tillstore::ukTill, 1);
    tb.setUpdate(tillstore::ukTill, 1);
    // Type and keypad number move together with the ID. Between tills of one type neither moves,
    // even where the keypad numbers differ.
    if (ta.deviceType() != tb.deviceType()) {
        const uint8_t kind = ta.deviceType();
        const int32_t keypad = ta.keypadNumber();
        ta.setDeviceTypeByte(tb.deviceType());
        ta.setKeypadNumber(tb.keypadNumber());
        tb.setDeviceTypeByte(kind);
        tb.setKeypadNumber(keypad);
    }
}

void TillWorkingSet::DeleteTill(uint8_t* record) {
    if (!record || !tills_ || !Areas()) return;
    // Read before the deletion, since the areas are matched against it afterwards.
    const uint16_t id = tillRecordAt(record).tillId();
    // The list's key is the ID in four bytes, lowest first: 300 (0x012C) gives 2C 01 00 00.
    const uint8_t key[4] = {uint8_t(id), uint8_t(id >> 8), 0, 0};
    // The remembered pointer would otherwise outlive its record.
    if (till65535_ == record) till65535_ = nullptr;
    tills_->DeleteRecord(key);
    eachAreaRecord(*areas_, [&](uint8_t* p) {
        const AreaStruct area = areaRecordAt(p);
        if (area.masterTill() != id) return;
        // An area that loses its master till is left with 0, and its terminals are told.
        area.setMasterTill(0);
        area.setChanged(1);
        tillstore::SetTerminalsAreaFlag(area.number(), *tills_);
    });
}

uint8_t* TillWorkingSet::AddFromLive(const uint8_t* live) {
    if (!live || !tills_) return nullptr;
    // Works on a local copy, so clearing the flags does not touch the live record.
    tillstore::Record<TillStruct> copy;
    std::memcpy(copy.data(), live, TillStruct::Size);
    for (int k = 0; k <= tillstore::ukKeypadChange; ++k) copy.setUpdate(k, 0);
    const uint8_t key[4] = {uint8_t(copy.tillId()), uint8_t(copy.tillId() >> 8), 0, 0};
    if (!tills_->AddRecord(key, copy.data(), true)) return nullptr;
    uint8_t* p = nullptr;
    // AddRecord only reports success, so the new record is looked up by its ID to give the caller
    // its address within the list.
    eachTillRecord(*tills_, [&](uint8_t* r) {
        if (tillRecordAt(r).tillId() == copy.tillId()) p = r;
    });
    return p;
}

// Picks one letter for the till's row, the most pressing first: w, u, p, then x, or none. A till
// absent from the live store gets none.
QString TillWorkingSet::LegendLetter(uint8_t* record, bool allTillsShown) const {
    if (!record) return {};
    const TillStruct copy = tillRecordAt(record);
    uint8_t* liveP = LiveTill(copy.tillId());
    if (!liveP) return {};
    const TillStruct live = tillRecordAt(liveP);
    // The marks meant for all tills count only while all tills are shown.
    const bool wideAny = allTillsShown && (wide_.codeUpgrade || wide_.force || wide_.reset);
    const components::DeviceKind& kind = components::DeviceKindOf(live.deviceType());
    if (kind.legendRule == 'N') return {};
    // A flag counts when either the edited copy or the live record carries it.
    auto either = [&](int k, auto test) { return test(copy.update(k)) || test(live.update(k)); };
    auto above1 = [](int32_t v) { return v > 1; };
    auto nonZero = [](int32_t v) { return v != 0; };
    if (kind.legendRule == 'A') {
        // Here w looks at the copy alone: a till flag of 0 in the copy and 2 in the live store
        // gives u, not w.
        if (copy.update(tillstore::ukTill) > 1) return QStringLiteral("w");
        if (wideAny || either(tillstore::ukTill, nonZero) || either(tillstore::ukForceUpdate, nonZero) ||
            either(tillstore::ukCodeReset, nonZero))
            return QStringLiteral("u");
        return {};
    }
    if (kind.legendRule == 'B') {
        // This rule looks at the PLU flag only; the marks for all tills play no part.
        if (either(tillstore::ukPLUs, above1)) return QStringLiteral("w");
        if (either(tillstore::ukPLUs, nonZero)) return QStringLiteral("u");
        return {};
    }
    auto anyKind = [&](auto test) {
        for (int k = 0; k <= tillstore::ukClerks; ++k)
            if (either(k, test)) return true;
        return either(tillstore::ukForceUpdate, test) || either(tillstore::ukCodeReset, test);
    };
    // The test for values above 1 must come first, as any such value would also pass the non-zero
    // test.
    if (anyKind(above1)) return QStringLiteral("w");
    if (wideAny || anyKind(nonZero)) return QStringLiteral("u");
    // The last two letters depend on the live record only.
    if (live.update(tillstore::uk22) != 0) return QStringLiteral("p");
    if (tillstore::TillCodeVersionDiffers(live)) return QStringLiteral("x");
    return {};
}

// ---------------------------------------------------------------- OK

void TillWorkingSet::Commit(components::DialogCommit& commit, platform::LocalQuery* q,
                            const std::vector<uint8_t*>& listed, bool applyToAll) {
    if (applyToAll)
        for (uint8_t* p : listed) {
            if (!p) continue;
            const TillStruct t = tillRecordAt(p);
            // Marks that are off are written too, so a listed till's own setting is replaced by 0.
            t.setUpdate(tillstore::ukCodeUpgrade, wide_.codeUpgrade ? 1 : 0);
            t.setUpdate(tillstore::ukForceUpdate, wide_.force ? 1 : 0);
            t.setUpdate(tillstore::ukCodeReset, wide_.reset ? 1 : 0);
            t.setCodeFile(wide_.codeFile);
        }
    // The queued write keeps `this` and `q`, so both must live until the commit has run it.
    if (q)
        commit.writeTables([this, q] {
            // The table ends as emptying and rewriting it would leave it: a
            // row (ID, name) for every till of the copy with a non-zero ID
            // and no other. Only the rows that differ are written.
            std::map<int, QString> stored;
            components::ForEachBoundRow(*q, {QStringLiteral("select ID, Description from tblTill")}, {},
                                        [&](platform::LocalQuery& row) {
                                            stored[row.field(0).toInt()] = row.field(1).toString();
                                        });
            std::set<int> kept;
            bool ok = true;
            eachTillRecord(*tills_, [&](uint8_t* p) {
                const TillStruct t = tillRecordAt(p);
                // The walk cannot be broken off, so after a failed save the remaining tills are
                // passed over and the deletions below are skipped.
                if (!ok || t.tillId() == 0) return;
                // Noted before the comparison: a till whose row needs no write must still be
                // spared by the deletions.
                kept.insert(t.tillId());
                const auto it = stored.find(t.tillId());
                // Names are compared by their first 40 characters, so a 45-character name stored
                // cut to 40 is not rewritten at each OK.
                if (it != stored.end() && it->second == t.name().left(40)) return;
                ok = localdb::SaveTillToDB(*q, platform::ByteView(p, TillStruct::Size), t.tillId(),
                                           it == stored.end() ? localdb::SaveOrder::InsertFirst
                                                              : localdb::SaveOrder::UpdateFirst);
            });
            // What remains in the table without a till in the copy is deleted.
            for (const auto& [id, name] : stored)
                if (ok && !kept.count(id))
                    components::ExecBound(*q, {QStringLiteral("delete from tblTill where ID = :id")},
                                          {{QStringLiteral("id"), id}});
            return ok;
        });
    commit.makeTillsLive(stores_->slot(tillstore::StoreKind::Till), tills_);
    // (No location copy: no change reached a location, and the store stays.)
    if (areas_) commit.makeLive(stores_->slot(tillstore::StoreKind::Area), areas_);
}

} // namespace setup::tills
