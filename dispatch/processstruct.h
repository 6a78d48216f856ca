#pragma once
// One message received from a till, as the receiving handler copied it: the
// unit of work of the process queue and of every message handler.
//
// Ownership: made by the receiving handler, owned by the process queue once
// pushed, by the processing thread from the pop until it is freed after
// processing. Handlers get it by reference and copy what they keep.

#include <cstdint>
#include <cstring>
#include <QString>

#include "platform/bytes.h"

namespace dispatch {

struct Process_Struct {
    // Room for the longest message the links deliver (256 bytes) and the
    // terminating zero byte a handler may write behind it.
    static constexpr int DataSize = 261;
    static constexpr int MaxMessage = 256;

    uint32_t TillID = 0;
    uint8_t Data[DataSize] = {};
    uint16_t Length = 0;
    int32_t Port = 0;
    uint8_t Slot = 0;
    QString Address;

    Process_Struct() = default;
    // A longer message is cut to MaxMessage bytes.
    Process_Struct(uint32_t tillId, const uint8_t* data, int length, int32_t port, uint8_t slot,
                   const QString& address)
        : TillID(tillId), Port(port), Slot(slot), Address(address) {
        if (length < 0) length = 0;
        if (length > MaxMessage) length = MaxMessage;
        if (length > 0) std::memcpy(Data, data, size_t(length));
        Length = uint16_t(length);
    }

    uint8_t type() const { return Length > 0 ? Data[0] : 0; }
    platform::ByteView view() { return platform::ByteView(Data, DataSize); }
    // The 16-bit value at byte `at`, low byte first (0 past the buffer).
    uint16_t u16(int at) const {
        return at >= 0 && at + 1 < DataSize ? uint16_t(Data[at] | (Data[at + 1] << 8)) : 0;
    }
    void setU16(int at, uint16_t v) {
        if (at >= 0 && at + 1 < DataSize) {
            Data[at] = uint8_t(v);
            Data[at + 1] = uint8_t(v >> 8);
        }
    }
};

} // namespace dispatch
