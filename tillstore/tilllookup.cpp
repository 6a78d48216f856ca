/*
 * Looks till records up by ID, in a store the caller passes or in the process-wide one, which is
 * fetched afresh at each call. GetTillRecord copies a record out, while FindTillRecord hands back
 * a pointer to the stored one. In SQL mode a FindTillRecord miss also writes to the store.
 */
#include "tillstore/tilllookup.h"

#include <cstring>

#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace tillstore {

bool SqlModeActive() { return SystemSettings().sqlMode() != 0; }

uint16_t UpdateOptionsWord() { return SystemSettings().updateOptions(); }

ListStruct* ProcessTillStore() {
    RecordStores* rs = RecordStores::instance();
    return rs ? &rs->tills() : nullptr;
}

void GetTillRecord(const TillStruct& record, const ListStruct& store) {
    const uint16_t id = record.tillId();
    const uint8_t* found = id ? store.FindRecord(id) : nullptr;
    if (!found) {
        // A miss clears the ID alone; the other bytes keep what the caller had there, so test the
        // ID before using them.
        record.setTillId(0);
        return;
    }
    std::memcpy(record.data(), found, std::min<size_t>(record.size(), TillStruct::Size));
}

void GetTillRecord(const TillStruct& record) {
    if (ListStruct* store = ProcessTillStore())
        GetTillRecord(record, *store);
    else
        record.setTillId(0);
}

void FindTillRecord(uint8_t*& out, uint16_t tillId, ListStruct& store) {
    out = tillId ? store.FindRecord(tillId) : nullptr;
    if (out || tillId == 0 || !SqlModeActive()) return;
    // The ID goes in before SetDefaults, which builds the name from it and passes it to the reset
    // hook. The second search is needed because `fresh` dies with this call.
    Record<TillStruct> fresh;
    fresh.setTillId(tillId);
    fresh.SetDefaults();
    if (store.AddRecord(fresh.data(), fresh.data(), true)) out = store.FindRecord(tillId);
}

void FindTillRecord(uint8_t*& out, uint16_t tillId) {
    out = nullptr;
    if (ListStruct* store = ProcessTillStore()) FindTillRecord(out, tillId, *store);
}

} // namespace tillstore
