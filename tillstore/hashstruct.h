#pragma once
// Hash index from a 32-bit number to a 16-bit record number: open
// addressing over 23001 slots, linear probing from key mod 23001. The
// member index (member number -> customer record number) is the one in use.
// Key 0 marks an empty slot and cannot be stored; value 0 is what a failed
// look-up answers, so stored values start at 1. No locking: main thread.

#include <cstdint>
#include <vector>

namespace tillstore {

class HashStruct {
public:
    static constexpr uint16_t SlotCount = 23001;

    HashStruct();
    ~HashStruct();

    uint16_t slotCount() const { return SlotCount; }

    void Clear();
    // Stores the pair in the first empty slot of the key's probe sequence
    // without looking for the key first (a second insert of a key stores a
    // second copy; Lookup finds the first). Answers the value, or 0 when the
    // table is full or the key is 0 and nothing was stored.
    uint16_t Insert(uint32_t key, uint16_t value);
    // The value of the first slot holding the key; 0 when an empty slot
    // comes first or the key is nowhere.
    uint16_t Lookup(uint32_t key) const;
    // The first slot of the probe sequence that holds the key or is empty;
    // -1 when the table is full and lacks the key.
    int FindSlot(uint32_t key) const;
    // Removes the first copy of the key. The rest of its run is placed again
    // so that every key stored further along stays reachable.
    void Remove(uint32_t key);

    static uint16_t HomeSlot(uint32_t key) { return uint16_t(key % SlotCount); }
    // For inspection: the key and value held in a slot.
    uint32_t SlotKey(int slot) const { return keys_[size_t(slot)]; }
    uint16_t SlotValue(int slot) const { return values_[size_t(slot)]; }

private:
    std::vector<uint32_t> keys_;
    std::vector<uint16_t> values_;
};

} // namespace tillstore
