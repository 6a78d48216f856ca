#pragma once
// How a new record of each kind gets its number. Each kind's InitNew names
// its rule. Every rule answers a number the store can hold, or 0 when none
// is free.

#include <cstdint>

namespace tillstore {

class ListStruct;

enum class NumberingRule { FirstEmptySlot, CountingWalk, RestartingWalk, ProbeByKey, ProbeBySlot, GapWalk };

// Walks with ReadNext counting from 1: the count at the first record read
// whose key is 0; 0 when none.
uint32_t NumberByFirstEmptySlot(const ListStruct& store);
// n = 1; every record whose key equals n raises n; n after the walk.
uint32_t NumberByCountingWalk(const ListStruct& store);
// n = 1; a record whose key equals n raises n and restarts the walk; n when
// a walk ends without a hit. stopAtKeyZero ends the search at the first
// stored record with key 0 (the media rule).
uint32_t NumberByRestartingWalk(const ListStruct& store, bool stopAtKeyZero = false);
// n = 1; while the store finds a record with key n, raise n. Stops at
// capacity - 1: a full store answers 0.
uint32_t NumberByProbingKeys(const ListStruct& store);
// n = 1; while slot n holds a record whose key is n, raise n; 0 when the
// slot cannot be read (beyond the capacity).
uint32_t NumberByProbingSlots(const ListStruct& store);
// Walks the stored records with Next counting from 1: the first record
// whose number is not the count gives the count; without a gap the count
// after the last record, 0 when that is beyond the store.
uint32_t NumberByGapWalk(const ListStruct& store);

uint32_t NextNumber(NumberingRule rule, const ListStruct& store);

} // namespace tillstore
