#pragma once
// Offset index: where each record of a store stands in its record file, so
// one record can be rewritten in place even when records differ in size.
// Never written to disk; rebuilt by every load and whole write. The stores
// that use one share it with their copies and never own it.

#include <array>
#include <cstdint>
#include <memory>

namespace tillstore {

class DiskStruct {
public:
    static constexpr uint16_t Capacity = 20000;
    static constexpr int ArrayEntries = 10001;

    DiskStruct();
    ~DiskStruct();
    DiskStruct(const DiskStruct&) = delete;
    DiskStruct& operator=(const DiskStruct&) = delete;

    uint16_t capacity() const { return Capacity; }

    // Forgets every offset (record numbers 0 to 20000).
    void Clear();
    // True with the offset when the record has a known place in the file.
    bool GetOffset(uint32_t recordNumber, int32_t& offset) const;
    // -1 forgets the offset. Numbers outside the index are ignored.
    void SetOffset(uint32_t recordNumber, int32_t offset);

    // Which array and entry hold a record number: numbers up to 10000 use the
    // first array at the number, larger ones the second at number mod 10000.
    // False for numbers the index cannot hold.
    static bool EntryOf(uint32_t recordNumber, int& array, int& entry);

private:
    std::unique_ptr<std::array<int32_t, ArrayEntries>> first_;
    std::unique_ptr<std::array<int32_t, ArrayEntries>> second_;
};

} // namespace tillstore
