/*
 * Picks the number for a new record by scanning a store that is only read. NextNumber passes a
 * rule to its function, and each function counts up from 1 against the stored keys. Nothing is
 * reserved: the number stays free until the caller stores a record under it.
 */
#include "tillstore/recordnumbering.h"

#include <algorithm>
#include <vector>

#include "tillstore/liststruct.h"

namespace tillstore {

namespace {
uint32_t keyOf(const ListStruct& store, const uint8_t* record) { return store.KeyValue(record + store.KeyOffset()); }

// The walks read only the front of each record, up to the key (keypads are
// 50 kB records).
uint32_t keyPrefix(const ListStruct& store) {
    // With the key at offset 0 and length 2, two bytes of each record are read; the cap keeps the
    // read within BaseSize().
    return std::min<uint32_t>(store.BaseSize(), uint32_t(store.KeyOffset()) + store.KeyLength());
}

// A keyed store holds numbers 1 to capacity - 1 only; a number the store
// could not hold is no free number.
uint32_t bounded(const ListStruct& store, uint32_t n) {
    // With capacity 51, 50 passes and 51 becomes 0; for an unkeyed store n passes unchanged.
    return store.IsKeyed() && n >= store.Capacity() ? 0 : n;
}
} // namespace

uint32_t NumberByFirstEmptySlot(const ListStruct& store) {
    std::vector<uint8_t> buf(keyPrefix(store));
    int32_t cursor;
    store.First(cursor);
    // The answer is a position in the walk, not a key.
    for (uint32_t count = 1; store.ReadNext(cursor, buf.data(), 0, uint32_t(buf.size())); ++count)
        if (keyOf(store, buf.data()) == 0) return count;
    return 0;
}

uint32_t NumberByCountingWalk(const ListStruct& store) {
    std::vector<uint8_t> buf(keyPrefix(store));
    uint32_t n = 1;
    int32_t cursor;
    store.First(cursor);
    while (store.ReadNext(cursor, buf.data(), 0, uint32_t(buf.size()))) {
        const uint32_t key = keyOf(store, buf.data());
        // There is one pass only: keys met as 1, 2, 4 leave n at 3.
        if (key != 0 && key == n) ++n;
    }
    return bounded(store, n);
}

uint32_t NumberByRestartingWalk(const ListStruct& store, bool stopAtKeyZero) {
    std::vector<uint8_t> buf(keyPrefix(store));
    uint32_t n = 1;
    for (bool hit = true; hit;) {
        hit = false;
        int32_t cursor;
        store.First(cursor);
        while (store.ReadNext(cursor, buf.data(), 0, uint32_t(buf.size()))) {
            const uint32_t key = keyOf(store, buf.data());
            if (stopAtKeyZero && key == 0) return bounded(store, n);
            // Keys met as 2, 1, 3 need the restarts: 1 is hit first, then 2, which the first walk
            // had already passed, then 3, giving 4.
            if (key == n) {
                ++n;
                hit = true;
                break;
            }
        }
    }
    return bounded(store, n);
}

uint32_t NumberByProbingKeys(const ListStruct& store) {
    for (uint32_t n = 1; n < store.Capacity(); ++n) {
        const uint8_t* rec = store.FindRecord(n);
        // A record returned under another key also counts as n being free.
        if (!rec || keyOf(store, rec) != n) return n;
    }
    return 0;
}

uint32_t NumberByProbingSlots(const ListStruct& store) {
    std::vector<uint8_t> buf(keyPrefix(store));
    for (uint32_t n = 1;; ++n) {
        // This failed read is the loop's only upper bound.
        if (!store.GetRecord(n, buf.data(), 0, uint32_t(buf.size()))) return 0;
        if (keyOf(store, buf.data()) != n) return n;
    }
}

uint32_t NumberByGapWalk(const ListStruct& store) {
    int32_t cursor;
    store.First(cursor);
    uint32_t count = 1;
    while (const uint8_t* rec = store.Next(cursor)) {
        // Keys 1, 2, 4 give 3 at the third record.
        if (keyOf(store, rec) != count) return count;
        ++count;
    }
    // Unlike bounded(), this limit holds for unkeyed stores too.
    return count >= store.Capacity() ? 0 : count;
}

uint32_t NextNumber(NumberingRule rule, const ListStruct& store) {
    switch (rule) {
    case NumberingRule::FirstEmptySlot: return NumberByFirstEmptySlot(store);
    case NumberingRule::CountingWalk: return NumberByCountingWalk(store);
    case NumberingRule::RestartingWalk: return NumberByRestartingWalk(store);
    case NumberingRule::ProbeByKey: return NumberByProbingKeys(store);
    case NumberingRule::ProbeBySlot: return NumberByProbingSlots(store);
    case NumberingRule::GapWalk: return NumberByGapWalk(store);
    }
    return 0;
}

} // namespace tillstore
