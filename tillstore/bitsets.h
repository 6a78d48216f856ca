#pragma once
// Option sets inside till records. A 256-bit set is 32 bytes with bit n in
// byte n / 8 under mask 0x80 >> (n mod 8), so bit 0 is the top bit of byte
// 0 (where a layout says so, bit 0 stands for "all"). Single-byte flags
// count from the top bit as well; 16- and 32-bit flag words count from the
// bottom bit.

#include <cstdint>
#include <cstddef>

namespace tillstore {

constexpr size_t BitSet256Size = 32;

void CopyBitSet256(uint8_t* target, const uint8_t* source);
// Copies only the source bytes that are non-zero.
void MergeBitSet256(uint8_t* target, const uint8_t* source);
// Clears the set; with firstBitOn byte 0 becomes 0x80.
void InitBitSet256(uint8_t* set, bool firstBitOn);
// Sets every bit of the first byteCount bytes when bit 0 of `on` is set;
// otherwise leaves them.
void SetAllBits(uint8_t* set, uint32_t on, size_t byteCount);
void SetBit(unsigned n, uint8_t* set);
void ClearBit(unsigned n, uint8_t* set);
int TestBit(unsigned n, const uint8_t* set);

void SetFlag8(unsigned n, uint8_t& byte);
bool TestFlag8(unsigned n, uint8_t byte);
void SetFlag16(unsigned n, uint16_t& word);
void ClearFlag16(unsigned n, uint16_t& word);
bool TestFlag16(unsigned n, uint16_t word);
void SetFlag32(unsigned n, uint32_t& word);
bool TestFlag32(unsigned n, uint32_t word);

} // namespace tillstore
