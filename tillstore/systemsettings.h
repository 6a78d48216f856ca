#pragma once
// The global settings block: 4152 bytes held in one process-wide copy and
// stored whole in the settings file. Fields are read and written at their
// offsets through the accessors; bytes no accessor names are kept as read.
// The block belongs to the main thread; other threads only read it.

#include <array>
#include <cstdint>
#include "platform/bytes.h"

namespace tillstore {

class SystemSettingsStruct {
public:
    static constexpr size_t Size = 4152;

    // Field offsets.
    static constexpr size_t DayFirstDatesOffset = 497;  // 1 = DD-MM-YY, 0 = MM-DD-YY

    SystemSettingsStruct() { bytes_.fill(0); }

    platform::ByteView view() { return platform::ByteView(bytes_.data(), Size); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t* data() { return bytes_.data(); }

    // Date order of texts the server writes (record file headers, dated
    // names): day first when non-zero.
    bool DayFirstDates() const { return bytes_[DayFirstDatesOffset] != 0; }
    void SetDayFirstDates(bool on) { bytes_[DayFirstDatesOffset] = on ? 1 : 0; }

private:
    std::array<uint8_t, Size> bytes_;
};

// The process-wide block.
SystemSettingsStruct& SystemSettings();

} // namespace tillstore
