/*
 * Marks till records with the kinds of data each till must receive, and keeps related references
 * in product, keypad and button-update files in step when something is removed. Most setters run a
 * small change function over the till store through one of two walks: one stores each changed
 * record, the other alters the records in memory and leaves writing to someone else. Both walks
 * stop at the first record whose till ID is 0. Kinds that concern single products, members or
 * clerks also fill a pending list in the record. A whole-store save that fails, or is asked for,
 * waits in one shared slot until SaveRequestedTillStore runs.
 */
#include "tillstore/updateflags.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/files.h"
#include "platform/hooks.h"
#include "platform/programfolder.h"
#include "tillstore/activetills.h"
#include "tillstore/bitsets.h"
#include "tillstore/buttonupdatefile.h"
#include "tillstore/filehelpers.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

namespace tillstore {

namespace {

platform::ObjectHook<TillUpdateRequests> installedRequests{"tillstore.tillUpdateRequests"};

constexpr int KeyTypeLinkedGraphic = 62;
constexpr int SalesResetUpdateType = 15;

// A view onto the given bytes, not a copy: setters called on it change the record itself, which
// inPlace relies on.
TillStruct tillAt(uint8_t* p) { return TillStruct(platform::ByteView(p, TillStruct::Size)); }

// Read, change, store with write-through; the stores of one walk reach the
// file as one change. `allStored` reports whether every store succeeded.
template <class Change>
bool writtenBack(ListStruct& tills, Change change, bool* allStored = nullptr) {
    // The change function gets a copy of the record and answers whether to store it; on false the
    // copy is dropped and the slot stays as it was. The result tells how the walk ended, not
    // whether the stores worked: true when it met a record with till ID 0, false when it ran out
    // of records.
    GroupedWrites group(tills);
    Record<TillStruct> rec;
    int32_t cursor;
    tills.First(cursor);
    bool last;
    bool ok = true;
    while ((last = tills.ReadNext(cursor, rec.data()))) {
        // Used records are expected to lie together at the front, so a record behind an empty one
        // would not be reached.
        if (rec.tillId() == 0) break;
        // Back into the slot just read (a search by till ID for each till
        // would make a walk over every till cost the square of the tills).
        if (change(rec.view())) ok = tills.PutRecord(uint32_t(cursor), rec.data(), 0, 0, true) && ok;
    }
    ok = group.Commit() && ok;
    if (allStored) *allStored = ok;
    return last;
}

// Written back, then the store written whole: the whole write carries the
// walk's records, so the pair costs one whole write. Answers that write's
// result; a store the write failed for stays requested for the next tick.
template <class Change>
bool writtenBackThenSaved(ListStruct& tills, Change change) {
    GroupedWrites group(tills);
    writtenBack(tills, change);
    const bool saved = tills.SaveFile();
    group.Commit();
    // The changes are already in the store at this point, so the later attempt only has to write
    // it again and need not repeat the walk.
    if (!saved) RequestTillStoreSave(tills);
    return saved;
}

// Works on the store's own bytes and starts no write, so the changes reach the file only with a
// later save of the store. Whatever the change function returns is ignored, which lets setKind
// serve this walk as well as writtenBack.
template <class Change>
void inPlace(ListStruct& tills, Change change) {
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        const TillStruct t = tillAt(p);
        if (t.tillId() == 0) break;
        change(t);
    }
}

auto setKind(int kind) {
    return [kind](const TillStruct& t) {
        // Answering true makes writtenBack store every till it visits, including one whose flag
        // was already set.
        t.setUpdate(kind, 1);
        return true;
    };
}

// Uses the caller's area store, or else the shared one. With neither, the answer is null, areaOf
// then finds no area for any till, and the area-based setters change nothing.
const ListStruct* areaStore(const ListStruct* areas) {
    if (areas) return areas;
    RecordStores* rs = RecordStores::instance();
    return rs ? &rs->store(StoreKind::Area) : nullptr;
}

// The till's area record, when there is one with a non-zero number.
const uint8_t* areaOf(const TillStruct& t, const ListStruct* areas) {
    if (!areas || t.areaNumber() <= 0) return nullptr;
    const uint8_t* a = areas->FindRecord(uint32_t(t.areaNumber()));
    if (!a) return nullptr;
    const AreaStruct area(platform::ByteView(const_cast<uint8_t*>(a), AreaStruct::Size));
    return area.number() ? a : nullptr;
}

// The cast only satisfies ByteView, which wants a writable pointer; the callers here just read
// through the result.
AreaStruct areaView(const uint8_t* a) { return AreaStruct(platform::ByteView(const_cast<uint8_t*>(a), AreaStruct::Size)); }

// A pending list is filled from the front: 0 marks a free slot, and -1 in slot 0 means everything
// is pending, so single numbers add nothing. With 5, 9, 0 in the list, adding 9 changes nothing
// and adding 12 fills the third slot. When no slot is free and the number is not listed, the list
// turns into "everything", so the till receives more than needed rather than missing an entry.
template <class Same>
void addToPending(const TillStruct& till, size_t list, int32_t number, Same same) {
    if (till.pending(list, 0) == -1) return;
    for (int i = 0; i < TillStruct::PendingListLength; ++i) {
        const int32_t e = till.pending(list, i);
        if (e != 0 && same(e)) return;
        if (e == 0) {
            till.setPending(list, i, number);
            return;
        }
    }
    SetPendingListAll(till, list);
}

// Devices that never hold a delayed sale.
bool noDelayedSales(uint8_t type) {
    switch (type) {
    case 255: case 13: case 2: case 8: case 11: case 10: return true;
    default: return false;
    }
}

// Holds at most one store waiting for a whole write; null means none. The mutex guards only this
// pointer, not the contents of the store.
struct DeferredSave {
    std::mutex mutex;
    ListStruct* store = nullptr;
};
DeferredSave& deferred() {
    static DeferredSave d;
    return d;
}

} // namespace

void InstallTillUpdateRequests(TillUpdateRequests* requests) { installedRequests.install(requests); }

// ---------------------------------------------------------------- pending lists

void SetPendingListAll(const TillStruct& till, size_t list) {
    // The -1 alone decides the meaning; clearing the other slots keeps old numbers from lingering
    // behind it.
    till.setPending(list, 0, -1);
    for (int i = 1; i < TillStruct::PendingListLength; ++i) till.setPending(list, i, 0);
}

// Changes only the record behind the view, so storing it is up to the caller. The three pending
// lists are set to "everything" along with their flags, as a flag with a short list would describe
// just the numbers in it.
void SetFullReloadFlags(const TillStruct& till) {
    for (int k : {ukLevy, ukButtons, ukKeypad, ukPLUs, ukCategories, ukMembers, ukClerks, ukPLUReset})
        till.setUpdate(k, 1);
    for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks})
        SetPendingListAll(till, list);
}

void AddToPLUPendingList(const TillStruct& till, uint16_t plu) {
    // Numbers compare as 16 bits: a list entry may hold a wider value.
    addToPending(till, TillStruct::PendingPLUs, plu, [plu](int32_t e) { return uint16_t(e) == plu; });
}

void AddToMemberPendingList(const TillStruct& till, uint32_t member) {
    addToPending(till, TillStruct::PendingMembers, int32_t(member), [member](int32_t e) { return uint32_t(e) == member; });
}

void AddToClerkPendingList(const TillStruct& till, uint16_t clerk) {
    // 0 is the mark of a free slot and cannot be listed; on a full list it would even turn the
    // list into "everything".
    if (clerk == 0) return;
    addToPending(till, TillStruct::PendingClerks, clerk, [clerk](int32_t e) { return uint16_t(e) == clerk; });
}

// ---------------------------------------------------------------- written back

bool SetTerminals_SystemFlag(ListStruct& tills) { return writtenBack(tills, setKind(ukSystem)); }
bool SetTerminals_SystemFlag2(ListStruct& tills) { return SetTerminals_SystemFlag(tills); }
bool SetTerminalsInterFlag(ListStruct& tills) { return writtenBack(tills, setKind(ukTillPrompts)); }
bool SetTerminalsTaxFlag(ListStruct& tills) { return writtenBack(tills, setKind(ukTax)); }
bool SetTerminalsButtonFlag(ListStruct& tills) { return writtenBack(tills, setKind(ukButtons)); }
bool SetTerminalsLevyFlag(ListStruct& tills) { return writtenBack(tills, setKind(ukLevy)); }
bool SetTerminalsCategoryFlag(ListStruct& tills) { return writtenBack(tills, setKind(ukCategories)); }

void SetTerminalsResetSalesFlag(ListStruct& tills) {
    // In SQL mode the request goes to the installed request object, which is also told to act at
    // once, and the flags in `tills` stay untouched.
    if (SqlModeActive()) {
        if (TillUpdateRequests* r = installedRequests.get()) {
            r->SetTillUpdateForAllTills(SalesResetUpdateType, QString());
            r->RequestTillUpdatesNow();
        }
        return;
    }
    writtenBack(tills, setKind(ukSalesReset));
}

bool SetTerminalsClerkFlag(ListStruct& tills, uint16_t clerk) {
    return writtenBack(tills, [clerk](const TillStruct& t) {
        t.setUpdate(ukClerks, 1);
        AddToClerkPendingList(t, clerk);
        return true;
    });
}

bool SetTerminalsAreaFlag(int32_t area, ListStruct& tills) {
    return writtenBack(tills, [area](const TillStruct& t) {
        // Area 0 addresses every till. Answering false skips the store for tills of other areas.
        if (area != 0 && t.areaNumber() != area) return false;
        t.setUpdate(ukArea, 1);
        return true;
    });
}

bool SetTerminalsKeypadFlag(ListStruct& tills, int32_t keypad) {
    return writtenBack(tills, [keypad](const TillStruct& t) {
        if (t.keypadNumber() != keypad) return false;
        t.setUpdate(ukKeypad, 1);
        return true;
    });
}

bool RemoveKeypadFromTerminals(ListStruct& tills, int32_t keypad) {
    return writtenBack(tills, [keypad](const TillStruct& t) {
        if (t.keypadNumber() != keypad) return false;
        // The number is cleared and the flag raised in the same record write, so the file does not
        // get one without the other.
        t.setKeypadNumber(0);
        t.setUpdate(ukKeypad, 1);
        return true;
    });
}

bool ClearTerminalsKeypad(ListStruct& tills) {
    return writtenBack(tills, [](const TillStruct& t) {
        t.setKeypadNumber(0);
        t.setUpdate(ukKeypad, 1);
        return true;
    });
}

// Covers less than SetFullReloadFlags: the levy, button and keypad flags keep their values. Each
// till visited leaves a line in the journal.
void ResetPLUFlags(ListStruct& tills) {
    writtenBack(tills, [](const TillStruct& t) {
        for (int k : {int(ukPLUs), int(ukCategories), int(ukMembers), int(ukClerks)}) t.setUpdate(k, 1);
        PostActivityLine(QString::asprintf("ResetPLUFlags - all_f, Till %u", unsigned(t.tillId())),
                         platform::JournalOnly);
        t.setUpdate(ukPLUReset, 1);
        for (size_t list : {TillStruct::PendingPLUs, TillStruct::PendingMembers, TillStruct::PendingClerks})
            SetPendingListAll(t, list);
        return true;
    });
}

// Unlike the setters above, this one and the next two answer whether the whole store was written.
// On false the flags are still set in the store and a later save has been requested.
bool SetTerminalsMemberFlag(ListStruct& tills, uint32_t member) {
    return writtenBackThenSaved(tills, [member](const TillStruct& t) {
        t.setUpdate(ukMembers, 1);
        AddToMemberPendingList(t, member);
        return true;
    });
}

bool SetTerminalsAllMembersFlag(ListStruct& tills) {
    return writtenBackThenSaved(tills, [](const TillStruct& t) {
        t.setUpdate(ukMembers, 1);
        SetPendingListAll(t, TillStruct::PendingMembers);
        return true;
    });
}

bool SetTerminalsKind18Flag(ListStruct& tills, uint8_t deviceType) {
    return writtenBackThenSaved(tills, [deviceType](const TillStruct& t) {
        // Device type 0 selects every till.
        if (deviceType != 0 && t.deviceType() != deviceType) return false;
        t.setUpdate(ukForceUpdate, 1);
        return true;
    });
}

// ---------------------------------------------------------------- in place

void SetTerminalsTillFlag(ListStruct& tills) { inPlace(tills, setKind(ukTill)); }

void SetTerminalsPLUFlag(uint16_t plu, ListStruct& tills) {
    inPlace(tills, [plu](const TillStruct& t) {
        t.setUpdate(ukPLUs, 1);
        AddToPLUPendingList(t, plu);
    });
}

void SetTerminalsAllClerksFlag(ListStruct& tills) {
    inPlace(tills, [](const TillStruct& t) {
        t.setUpdate(ukClerks, 1);
        SetPendingListAll(t, TillStruct::PendingClerks);
    });
}

void SetTerminalsKeypadFlagForKind(ListStruct& tills, uint8_t deviceType) {
    inPlace(tills, [deviceType](const TillStruct& t) {
        if (deviceType == 0 || t.deviceType() == deviceType) t.setUpdate(ukKeypad, 1);
    });
}

// Tills without an area number, or whose area record is not found or has number 0, are left alone.
// Only the low 16 bits of the area's value are compared with the key.
void SetTerminalsAreaFlagByAreaKey(uint16_t key, ListStruct& tills, const ListStruct* areas) {
    areas = areaStore(areas);
    inPlace(tills, [&](const TillStruct& t) {
        const uint8_t* a = areaOf(t, areas);
        if (a && uint16_t(areaView(a).seatConfiguration()) == key) t.setUpdate(ukArea, 1);
    });
}

void SetTerminalsAreaFlagForMarkedAreas(ListStruct& tills, const ListStruct* areas) {
    areas = areaStore(areas);
    inPlace(tills, [&](const TillStruct& t) {
        const uint8_t* a = areaOf(t, areas);
        if (a && areaView(a).ageVerificationMode() != 0) t.setUpdate(ukArea, 1);
    });
}

// Family 0 accepts any area, but a till still needs a valid area record. With `forceUpdateOnly`
// the force flag is the only change and `plu` is not looked at. Otherwise product 0 asks for all
// products, while another number joins the pending list.
void SetTerminalsAreaPLUFlags(bool forceUpdateOnly, uint16_t family, uint16_t plu, ListStruct& tills,
                              const ListStruct* areas) {
    areas = areaStore(areas);
    inPlace(tills, [&](const TillStruct& t) {
        const uint8_t* a = areaOf(t, areas);
        if (!a) return;
        if (family != 0 && areaView(a).familyNumber() != family) return;
        if (forceUpdateOnly) {
            t.setUpdate(ukForceUpdate, 1);
            return;
        }
        if (t.deviceType() == 15 || t.deviceType() == 9) t.setUpdate(ukKeypad, 1);
        t.setUpdate(ukCategories, 1);
        t.setUpdate(ukPLUs, 1);
        if (plu != 0)
            AddToPLUPendingList(t, plu);
        else
            SetPendingListAll(t, TillStruct::PendingPLUs);
    });
}

// ---------------------------------------------------------------- graphic lists

void ForgetTillGraphic(ListStruct& tills, uint8_t graphic, uint16_t tillId) {
    // Closes the gap that a removed graphic leaves, because a graphic list ends at its first 0 and
    // entries behind a hole would no longer be seen. Removing 7 from 4, 7, 9 moves 9 to slot 1 and
    // clears slot 2, giving 4, 9. Till ID 0 addresses all tills.
    inPlace(tills, [&](const TillStruct& t) {
        if (tillId != 0 && t.tillId() != tillId) return;
        int kept = 0;
        int i = 0;
        for (; i < TillStruct::GraphicListLength && t.graphicNumber(i) != 0; ++i) {
            if (t.graphicNumber(i) == graphic) continue;
            if (kept != i) {
                // Number, byte and changed mark are parallel lists, so all three must move
                // together or a graphic would take on its neighbour's values.
                t.setGraphicNumber(kept, t.graphicNumber(i));
                t.setGraphicByte(kept, t.graphicByte(i));
                t.setGraphicChanged(kept, t.graphicChanged(i));
            }
            ++kept;
        }
        // After the loop `i` is the old length and `kept` the new one; the slots between still
        // hold old entries and have to be emptied.
        for (int j = kept; j < i; ++j) {
            t.setGraphicNumber(j, 0);
            t.setGraphicByte(j, 0);
            t.setGraphicChanged(j, 0);
        }
    });
}

void FlagTillGraphicChanged(ListStruct& tills, uint8_t graphic) {
    inPlace(tills, [graphic](const TillStruct& t) {
        // Marks the first matching entry and leaves the till; a till that does not list the
        // graphic stays unchanged.
        for (int i = 0; i < TillStruct::GraphicListLength && t.graphicNumber(i) != 0; ++i) {
            if (t.graphicNumber(i) == graphic) {
                t.setGraphicChanged(i, 1);
                return;
            }
        }
    });
}

// ---------------------------------------------------------------- removals

void RemoveCatFromProducts(ListStruct& plus, const uint8_t* categorySet, uint8_t& changed) {
    // The writes of the walk are grouped. `changed` is only ever set to 1 here and never reset, so
    // the caller must clear it first and can collect the result of several calls in it.
    GroupedWrites group(plus);
    Record<ProdStruct> rec;
    int32_t cursor;
    plus.First(cursor);
    while (plus.ReadNext(cursor, rec.data())) {
        // A record numbered 0 is skipped, not taken as the end, so unlike the till walks this one
        // goes on behind empty records.
        if (rec.number() == 0 || !TestBit(rec.CategoryID(), categorySet)) continue;
        rec.setCategoryID(0);
        plus.WriteRecord(uint32_t(cursor), rec.data());
        changed = 1;
    }
}

// `map256` must hold 256 entries, indexed by the old category; an entry of 0 leaves the category
// as it is. Each product is mapped once from the value it was read with, so a swap works: with 3
// mapped to 5 and 5 to 3, no product is changed twice.
void RenameCatInProducts(ListStruct& plus, const uint8_t* map256) {
    GroupedWrites group(plus);
    Record<ProdStruct> rec;
    int32_t cursor;
    plus.First(cursor);
    while (plus.ReadNext(cursor, rec.data())) {
        if (rec.number() == 0 || rec.CategoryID() == 0 || rec.CategoryID() > 255) continue;
        const uint8_t to = map256[rec.CategoryID()];
        if (to == 0) continue;
        rec.setCategoryID(to);
        plus.WriteRecord(uint32_t(cursor), rec.data());
    }
}

void ClearKeypadKeysOfType62(ListStruct& keypads, uint8_t value, uint8_t& changed) {
    GroupedWrites group(keypads);
    Record<KeypadStruct> rec;
    int32_t cursor;
    keypads.First(cursor);
    while (keypads.ReadNext(cursor, rec.data())) {
        if (rec.number() == 0) continue;
        bool any = false;
        for (int k = 0; k < KeypadStruct::KeyCount; ++k) {
            const KeypadKey key = rec.key(k);
            // The value sits above the low 8 bits of the key data: 1283 shifted right by 8 gives
            // 5, so that key matches value 5 whatever its low byte holds.
            if (key.keyType() != KeyTypeLinkedGraphic || (key.keyData() >> 8) != value) continue;
            key.setKeyType(0);
            key.setPrintLabel(QString());
            any = true;
        }
        if (!any) continue;
        changed = 1;
        // Written once after all keys have been looked at, however many were cleared.
        keypads.PutRecord(rec.number(), rec.data(), 0, 0, true);
    }
}

// ---------------------------------------------------------------- button update file

QString ButtonUpdateFileName() { return BaseName() + QStringLiteral(".cnb"); }

// The key must match in every case. ButtonKindAny then takes all its records, and ButtonKindExact
// takes records of that same kind without regard to the limit. Another kind needs `useLimit` and a
// sequence up to and including the limit: with limit 10, sequence 10 matches and 11 does not.
// ButtonKindAnyMarker additionally picks the records that are themselves stored with kind
// ButtonKindAny.
bool ButtonUpdateMatches(const uint8_t* record, int32_t key, int kind, int limit, bool useLimit) {
    const ButtonUpdateRecord r(platform::ByteView(const_cast<uint8_t*>(record), ButtonUpdateRecord::Size));
    if (r.key() != key) return false;
    if (kind == ButtonKindAny) return true;
    if (r.kind() == kind && (kind == ButtonKindExact || (useLimit && int(r.sequence()) <= limit))) return true;
    return kind == ButtonKindAnyMarker && r.kind() == ButtonKindAny;
}

// Rewrites the file without the matching records, then moves each till's read position to suit.
// True means that records were removed and the new file is in place. An unreadable file, no match
// or a failed replacement gives false and leaves file and positions alone.
bool RemoveButtonUpdates(int32_t key, int kind, int limit, ListStruct& tills, int* handle, bool useLimit) {
    if (handle && *handle >= 0) {
        // Closed before the file is replaced, since an open handle would go on referring to the
        // old file or block the replacement. Every way out below calls `reopen`, so a caller must
        // use the new value in `*handle`, not a saved copy.
        platform::files().close(*handle);
        *handle = -1;
    }
    const QString name = ButtonUpdateFileName();
    auto reopen = [&] {
        if (handle) *handle = OpenProgramFile(name, O_RDWR, ShareMode::Exclusive);
    };

    const std::optional<QByteArray> old = platform::readWholeFile(platform::programPath(name));
    if (!old) {
        reopen();
        return false;
    }
    // Records dropped, by 0-based number; a short tail that is not a whole
    // record is kept as it is.
    std::vector<qsizetype> dropped;
    QByteArray kept;
    kept.reserve(old->size());
    const qsizetype whole = old->size() / qsizetype(ButtonUpdateRecord::Size);
    for (qsizetype i = 0; i < whole; ++i) {
        const char* r = old->constData() + i * qsizetype(ButtonUpdateRecord::Size);
        if (ButtonUpdateMatches(reinterpret_cast<const uint8_t*>(r), key, kind, limit, useLimit))
            dropped.push_back(i);
        else
            kept.append(r, qsizetype(ButtonUpdateRecord::Size));
    }
    kept.append(old->mid(whole * qsizetype(ButtonUpdateRecord::Size)));

    // The old file stays in place until the new one is complete.
    if (dropped.empty() || !platform::replaceFileAtomic(platform::programPath(name), kept)) {
        reopen();
        return false;
    }
    reopen();

    // Runs only after the replacement has succeeded; shifting positions while the old file is
    // still in place would make tills read the wrong records.
    writtenBack(tills, [&](const TillStruct& t) {
        const uint16_t pos = t.buttonUpdatePosition();
        // Counts the dropped records in front of the position; the binary search works because
        // `dropped` was filled in ascending order. With 2, 5 and 7 dropped, position 6 becomes 4.
        // Position 5 also becomes 4: the dropped record itself is not counted, and its place is
        // taken by the next one kept.
        const auto before = std::lower_bound(dropped.begin(), dropped.end(), qsizetype(pos)) - dropped.begin();
        if (before == 0) return false;
        t.setButtonUpdatePosition(uint16_t(pos - before));
        return true;
    });
    return true;
}

// ---------------------------------------------------------------- delayed sales

void RemindDSaleExists(ListStruct& tills, TActiveTills* online) {
    if (!online) online = OnlineTills();
    inPlace(tills, [online](const TillStruct& t) {
        // 0 means no reminder is due. Otherwise the counter rises by one on each call that finds
        // the till online, and a message goes out when it was even: starting from 1, the first
        // call only counts, the second sends, the third only counts. For an offline till it stands
        // still, so the rhythm resumes when the till is back.
        const int32_t counter = t.update(ukDelayedSaleReminder);
        if (noDelayedSales(t.deviceType())) {
            if (counter != 0) t.setUpdate(ukDelayedSaleReminder, 0);
            return;
        }
        SRMStruct endpoint;
        if (counter == 0 || !online || !online->FindTill(t.tillId(), endpoint)) return;
        if (counter % 2 == 0) SendDSaleExists(t.tillId(), endpoint, t.deviceType());
        t.setUpdate(ukDelayedSaleReminder, counter + 1);
    });
}

// ---------------------------------------------------------------- deferred whole write

void RequestTillStoreSave(ListStruct& tills) {
    std::lock_guard lk(deferred().mutex);
    deferred().store = &tills;
}

bool TillStoreSaveRequested() {
    std::lock_guard lk(deferred().mutex);
    return deferred().store != nullptr;
}

// Answers true when nothing was waiting or the write succeeded.
bool SaveRequestedTillStore() {
    ListStruct* store;
    {
        std::lock_guard lk(deferred().mutex);
        store = deferred().store;
        // The slot is emptied before the write and the mutex is released during it. A request made
        // while SaveFile runs therefore stays in the slot and leads to another save, instead of
        // being wiped out when this one ends.
        deferred().store = nullptr;
    }
    if (!store) return true;
    if (store->SaveFile()) return true;
    std::lock_guard lk(deferred().mutex);
    // A failed store goes back for the next attempt, unless a newer request has taken the slot
    // meanwhile.
    if (!deferred().store) deferred().store = store;
    return false;
}

// Moves a waiting request along when the store object is exchanged, so that the slot does not keep
// the address of the old one. A request for a different store is not touched; null as `to` cancels
// the request for `from`.
void RetargetTillStoreSave(const ListStruct* from, ListStruct* to) {
    std::lock_guard lk(deferred().mutex);
    if (deferred().store == from) deferred().store = to;
}

} // namespace tillstore
