#pragma once
// The record-store reads the file-mode senders share: one stored record by
// its number, and a walk over a store in record order. Main thread (the
// stores belong to it); without installed stores nothing is found.

#include <cstdint>
#include <optional>

#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

namespace updates {

inline tillstore::ListStruct* StoreOf(tillstore::StoreKind kind) {
    tillstore::RecordStores* rs = tillstore::RecordStores::instance();
    return rs ? &rs->store(kind) : nullptr;
}

// The stored record of that number (a view of the store's own bytes); none
// for number 0 or an empty slot.
template <class L>
std::optional<L> Stored(tillstore::StoreKind kind, uint32_t number) {
    tillstore::ListStruct* s = StoreOf(kind);
    uint8_t* p = s && number ? s->FindRecord(number) : nullptr;
    if (!p) return std::nullopt;
    return L(platform::ByteView(p, L::Size));
}

// f(record view) for each stored record in order, until f answers false.
template <class L, class F>
void ForEachStored(tillstore::StoreKind kind, F f) {
    tillstore::ListStruct* store = StoreOf(kind);
    if (!store) return;
    int32_t cursor = 0;
    store->First(cursor);
    for (uint8_t* rec = store->Next(cursor); rec; rec = store->Next(cursor))
        if (!f(L(platform::ByteView(rec, L::Size)))) return;
}

} // namespace updates
