#include "tillstore/hashstruct.h"

namespace tillstore {

HashStruct::HashStruct() : keys_(SlotCount, 0), values_(SlotCount, 0) {}
HashStruct::~HashStruct() = default;

void HashStruct::Clear() {
    std::fill(keys_.begin(), keys_.end(), 0u);
    std::fill(values_.begin(), values_.end(), uint16_t(0));
}

uint16_t HashStruct::Insert(uint32_t key, uint16_t value) {
    if (key == 0) return 0;
    int slot = HomeSlot(key);
    for (int step = 0; step < SlotCount; ++step) {
        if (keys_[size_t(slot)] == 0) {
            keys_[size_t(slot)] = key;
            values_[size_t(slot)] = value;
            return value;
        }
        slot = (slot + 1) % SlotCount;
    }
    // A full table keeps every pair it holds.
    return 0;
}

int HashStruct::FindSlot(uint32_t key) const {
    int slot = HomeSlot(key);
    for (int step = 0; step < SlotCount; ++step) {
        const uint32_t k = keys_[size_t(slot)];
        if (k == key || k == 0) return slot;
        slot = (slot + 1) % SlotCount;
    }
    return -1;
}

uint16_t HashStruct::Lookup(uint32_t key) const {
    if (key == 0) return 0;
    const int slot = FindSlot(key);
    if (slot < 0 || keys_[size_t(slot)] != key) return 0;
    return values_[size_t(slot)];
}

void HashStruct::Remove(uint32_t key) {
    if (key == 0) return;
    int slot = FindSlot(key);
    if (slot < 0 || keys_[size_t(slot)] != key) return;
    keys_[size_t(slot)] = 0;
    values_[size_t(slot)] = 0;
    // Emptying a slot would cut the probe run of every key stored behind it;
    // those entries are taken out and stored again in run order, which also
    // keeps the order of duplicate copies.
    int next = (slot + 1) % SlotCount;
    while (keys_[size_t(next)] != 0 && next != slot) {
        const uint32_t k = keys_[size_t(next)];
        const uint16_t v = values_[size_t(next)];
        keys_[size_t(next)] = 0;
        values_[size_t(next)] = 0;
        Insert(k, v);
        next = (next + 1) % SlotCount;
    }
}

} // namespace tillstore
