#include "tillstore/diskstruct.h"

namespace tillstore {

DiskStruct::DiskStruct()
    : first_(std::make_unique<std::array<int32_t, ArrayEntries>>()),
      second_(std::make_unique<std::array<int32_t, ArrayEntries>>()) {
    first_->fill(-1);
    second_->fill(-1);
}

DiskStruct::~DiskStruct() = default;

// Every entry a record number can reach lies in one of the two arrays, so
// both are emptied whole.
void DiskStruct::Clear() {
    first_->fill(-1);
    second_->fill(-1);
}

bool DiskStruct::EntryOf(uint32_t n, int& array, int& entry) {
    if (n > Capacity) return false;
    if (n <= 10000) {
        array = 0;
        entry = int(n);
    } else {
        array = 1;
        entry = int(n % 10000);
    }
    return true;
}

bool DiskStruct::GetOffset(uint32_t n, int32_t& offset) const {
    int a, e;
    if (!EntryOf(n, a, e)) return false;
    const int32_t v = (a == 0 ? *first_ : *second_)[size_t(e)];
    if (v < 0) return false;
    offset = v;
    return true;
}

void DiskStruct::SetOffset(uint32_t n, int32_t offset) {
    int a, e;
    if (!EntryOf(n, a, e)) return;
    (a == 0 ? *first_ : *second_)[size_t(e)] = offset < 0 ? -1 : offset;
}

} // namespace tillstore
