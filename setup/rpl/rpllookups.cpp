/*
 * Resolves names to stored records in one pass over a store, noting the first free number on the
 * way so that a miss can be stored without a second walk. The records passed in are written
 * through const references, so the caller reads the outcome from its own record. Till flags take
 * one of two paths: without a run they go into the till records at once, with a run they collect
 * in its deferred set. RaiseDeferredTillFlags must then be called to bring that set into the till
 * store, and it empties the set.
 */
#include "setup/rpl/rpllookups.h"

#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "setup/rpl/rplimport.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/saleamounts.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace setup::rpl {

namespace {
constexpr uint16_t FirstUnstoredCategory = 253;
constexpr size_t CategoryName = 3, CategoryNameWidth = 17;
constexpr size_t AreaName = 3, AreaNameWidth = 17;
constexpr size_t KeypadName = 3, KeypadNameWidth = 20;

QByteArray textAt(const uint8_t* record, size_t size, size_t offset, size_t width) {
    return platform::ByteView(const_cast<uint8_t*>(record), size).rawText(offset, width);
}
} // namespace

platform::LocalQuery* AnalysisEditionQuery() {
    const tillstore::SaleAmountHooks& h = tillstore::SaleAmountHooksInForce();
    if (!h.editionLevel || h.editionLevel() != 3) return nullptr;
    localdb::LocalData* data = localdb::ProgramLocalData();
    return data ? &data->qryGeneral : nullptr;
}

// The gap test compares with the last number seen, so it relies on the slots giving their numbers
// in ascending order. With 1, 2 and 5 stored, reaching 5 finds last at 2 and sets free to 3; with
// 1, 2 and 3 there is no gap and free becomes 4 after the loop. An empty store gives 1.
void EnterCategoryList(const tillstore::CategoryStruct& category, tillstore::ListStruct& categories) {
    using tillstore::CategoryStruct;
    const QByteArray wanted = category.bytes().rawText(CategoryName, CategoryNameWidth);
    uint16_t last = 0, free = 0;
    for (uint32_t n = 1; n < categories.Capacity(); ++n) {
        uint8_t* stored = nullptr;
        categories.GetRecordPointer(n, stored);
        if (!stored) continue;
        const uint16_t number = platform::ByteView(stored, CategoryStruct::Size).u16(0);
        if (number == 0) continue;
        if (textAt(stored, CategoryStruct::Size, CategoryName, CategoryNameWidth) == wanted) {
            category.bytes().copyIn(0, stored, CategoryStruct::Size);
            return;
        }
        if (free == 0 && number > last + 1) free = uint16_t(last + 1);
        last = number;
    }
    if (free == 0) free = uint16_t(last + 1);
    if (category.number() == 0) category.setNumber(free);
    const uint16_t number = category.number();
    // With 1 to 252 all in use, free comes to 253: the caller gets that number although nothing is
    // stored, so it has to look the record up before relying on it.
    if (number == 0 || number >= FirstUnstoredCategory) return;
    category.Clear();
    category.setModifierCount(0);
    categories.PutRecord(number, category.data(), 0, CategoryStruct::Size, true);
}

// The slot index itself becomes the number of a new record. The walk goes on past an empty slot,
// since the name may still stand in a later one.
void EnterAreaByName(const tillstore::AreaStruct& area, tillstore::ListStruct& areas) {
    using tillstore::AreaStruct;
    const QByteArray wanted = area.bytes().rawText(AreaName, AreaNameWidth);
    uint16_t free = 0;
    for (uint32_t n = 1; n < areas.Capacity(); ++n) {
        uint8_t* stored = nullptr;
        areas.GetRecordPointer(n, stored);
        if (!stored || platform::ByteView(stored, AreaStruct::Size).u16(0) == 0) {
            if (free == 0) free = uint16_t(n);
            continue;
        }
        if (textAt(stored, AreaStruct::Size, AreaName, AreaNameWidth) == wanted) {
            area.bytes().copyIn(0, stored, AreaStruct::Size);
            return;
        }
    }
    if (area.number() == 0) area.setNumber(free);
    if (area.number() == 0) return;
    area.SetDefaults();
    areas.PutRecord(area.number(), area.data(), 0, 0, true);
}

// Unlike the two look-ups above, a match hands back only the number and leaves the rest of the
// header alone. False covers both a keypad just created and a full store; a header number still at
// 0 tells the second from the first.
bool EnterKeypadByName(const tillstore::KeypadStruct& header, tillstore::ListStruct& keypads) {
    using tillstore::KeypadStruct;
    const QByteArray wanted = header.bytes().rawText(KeypadName, KeypadNameWidth);
    uint16_t free = 0;
    for (uint32_t n = 1; n < keypads.Capacity(); ++n) {
        uint8_t* stored = nullptr;
        keypads.GetRecordPointer(n, stored);
        if (!stored || platform::ByteView(stored, KeypadStruct::HeaderSize).u16(0) == 0) {
            if (free == 0) free = uint16_t(n);
            continue;
        }
        if (textAt(stored, KeypadStruct::HeaderSize, KeypadName, KeypadNameWidth) == wanted) {
            header.setNumber(platform::ByteView(stored, KeypadStruct::HeaderSize).u16(0));
            return true;
        }
    }
    if (header.number() == 0) header.setNumber(free);
    if (header.number() == 0) return false;
    tillstore::Record<KeypadStruct> keypad;
    keypad.ClearKeys();
    keypad.setNumber(header.number());
    keypad.bytes().setRawText(KeypadName, KeypadNameWidth, wanted);
    keypads.PutRecord(header.number(), keypad.data(), 0, 0, true);
    return false;
}

// A till ID of 0 counts as not found whatever the store returns for it.
bool FindTillByID(const tillstore::TillStruct& till, const tillstore::ListStruct& tills) {
    const uint8_t* stored = tills.FindRecord(till.tillId());
    if (!stored || till.tillId() == 0) return false;
    till.bytes().copyIn(0, stored, tillstore::TillStruct::Size);
    return true;
}

void SetTerminalsPLUFlagForKind(tillstore::ListStruct& tills, uint16_t plu, uint16_t deviceKind) {
    using tillstore::TillStruct;
    tillstore::GroupedWrites group(tills);
    tillstore::Record<TillStruct> till;
    // Written back into the slot it was read from: a search by till ID per
    // till would make a PLU line cost the square of the tills.
    for (uint32_t slot = 0; tills.ReadRecord(slot, till.data(), 0, TillStruct::Size); ++slot) {
        // The first till ID of 0 ends the walk, so the tills have to fill the slots from 0 without
        // gaps.
        if (till.tillId() == 0) break;
        if (deviceKind != 0 && till.deviceType() != deviceKind) continue;
        till.setUpdate(tillstore::ukPLUs, 1);
        tillstore::AddToPLUPendingList(till, plu);
        tills.PutRecord(slot, till.data(), 0, TillStruct::Size, true);
    }
    group.Commit();
}

// During a run a PLU is queued once, however many lines change it: listed answers by number
// without a search, and plus keeps the order of arrival.
void FlagTillsForPLU(RplRunState* run, uint16_t plu) {
    if (!run) {
        SetTerminalsPLUFlagForKind(tillstore::RecordStores::instance()->tills(), plu, 0);
        return;
    }
    RplRunState::DeferredTillFlags& d = run->deferred;
    if (d.listed[plu]) return;  // a pending list holds each PLU once
    d.listed[plu] = true;
    d.plus.push_back(plu);
}

void FlagTillsForCategories(RplRunState* run) {
    if (!run)
        tillstore::SetTerminalsCategoryFlag(tillstore::RecordStores::instance()->tills());
    else
        run->deferred.categories = true;
}

// The number serves as an index into the deferred set, so one outside 0 to 65535 is dropped during
// a run.
void FlagTillsForKeypad(RplRunState* run, int32_t keypad) {
    if (!run) {
        tillstore::SetTerminalsKeypadFlag(tillstore::RecordStores::instance()->tills(), keypad);
    } else if (keypad >= 0 && keypad <= 0xFFFF) {
        run->deferred.keypads[size_t(keypad)] = true;
        run->deferred.anyKeypad = true;
    }
}

// Costs at most one write per till, whatever the length of the run: 3000 changed PLUs and 20 tills
// mean 20 record writes, not 60000.
void RaiseDeferredTillFlags(RplRunState& run, tillstore::ListStruct& tills) {
    using tillstore::TillStruct;
    RplRunState::DeferredTillFlags& d = run.deferred;
    if (!d.categories && !d.anyKeypad && d.plus.empty()) return;
    tillstore::GroupedWrites group(tills);
    tillstore::Record<TillStruct> till;
    for (uint32_t slot = 0; tills.ReadRecord(slot, till.data(), 0, TillStruct::Size); ++slot) {
        if (till.tillId() == 0) break;
        const int32_t keypad = till.keypadNumber();
        const bool keypadFlag = d.anyKeypad && keypad >= 0 && keypad <= 0xFFFF && d.keypads[size_t(keypad)];
        // With only keypad 4 flagged, a till on keypad 2 is passed over and not rewritten.
        if (!d.categories && !keypadFlag && d.plus.empty()) continue;
        if (d.categories) till.setUpdate(tillstore::ukCategories, 1);
        if (keypadFlag) till.setUpdate(tillstore::ukKeypad, 1);
        if (!d.plus.empty()) {
            till.setUpdate(tillstore::ukPLUs, 1);
            for (uint16_t plu : d.plus) {
                if (till.pending(TillStruct::PendingPLUs, 0) == -1) break;  // all PLUs already
                tillstore::AddToPLUPendingList(till, plu);
            }
        }
        tills.PutRecord(slot, till.data(), 0, TillStruct::Size, true);
    }
    group.Commit();
    // Cleared after the commit, listed included, so that a PLU changed later can be queued again.
    d = RplRunState::DeferredTillFlags();
}

} // namespace setup::rpl
