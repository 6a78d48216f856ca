/*
 * Sets, clears, merges and tests option bits in 32-byte sets, single bytes and flag words. Bit
 * numbers wrap at the width of their storage, so bit 256 of a set is bit 0.
 */
#include "tillstore/bitsets.h"

#include <cstring>
#include "platform/bytes.h"

namespace tillstore {

namespace {
platform::ByteView set256(uint8_t* set) { return platform::ByteView(set, BitSet256Size); }
} // namespace

void CopyBitSet256(uint8_t* target, const uint8_t* source) { std::memcpy(target, source, BitSet256Size); }

// Works by whole bytes, not bits: target 0xF0 with source 0x0F becomes 0x0F, not 0xFF.
void MergeBitSet256(uint8_t* target, const uint8_t* source) {
    for (size_t i = 0; i < BitSet256Size; ++i)
        if (source[i] != 0) target[i] = source[i];
}

void InitBitSet256(uint8_t* set, bool firstBitOn) {
    std::memset(set, 0, BitSet256Size);
    if (firstBitOn) set[0] = 0x80;
}

void SetAllBits(uint8_t* set, uint32_t on, size_t byteCount) {
    if (on & 1) std::memset(set, 0xFF, byteCount);
}

void SetBit(unsigned n, uint8_t* set) { set256(set).setSetBit(0, n % 256, true); }
void ClearBit(unsigned n, uint8_t* set) { set256(set).setSetBit(0, n % 256, false); }
// The cast is there because ByteView takes a writable pointer; the set is only read.
int TestBit(unsigned n, const uint8_t* set) { return set256(const_cast<uint8_t*>(set)).setBit(0, n % 256) ? 1 : 0; }

// n = 9 wraps to 1 and sets 0x40, whereas SetFlag16 with 1 sets 0x0002.
void SetFlag8(unsigned n, uint8_t& byte) { byte |= uint8_t(0x80u >> (n % 8)); }
bool TestFlag8(unsigned n, uint8_t byte) { return (byte & (0x80u >> (n % 8))) != 0; }
void SetFlag16(unsigned n, uint16_t& word) { word |= uint16_t(1u << (n % 16)); }
void ClearFlag16(unsigned n, uint16_t& word) { word &= uint16_t(~(1u << (n % 16))); }
bool TestFlag16(unsigned n, uint16_t word) { return (word & (1u << (n % 16))) != 0; }
void SetFlag32(unsigned n, uint32_t& word) { word |= 1u << (n % 32); }
bool TestFlag32(unsigned n, uint32_t word) { return (word & (1u << (n % 32))) != 0; }

} // namespace tillstore
