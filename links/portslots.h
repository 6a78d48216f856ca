#pragma once
// The port slot table: twelve entries, each null or a port object. The
// index is the port number every till endpoint carries (SRMStruct::Port).
// Serial and modem ports take the first entries; the one Ethernet slot, which
// stands for every TCP connection, comes after them, and EthernetPortNumber
// is its index plus one (0 while there is none).
//
// Threading: entries are set on the main thread (opening and closing the
// ports) and read from any thread (message routing). The objects are owned by
// whoever put them there and outlive every routing call made while they are
// in the table.

#include <array>
#include <atomic>

#include "tillstore/srmstruct.h"

namespace links {

class TBKelvoNet2;

class PortSlotTable {
public:
    static constexpr int Count = tillstore::SRMStruct::PortSlotCount;

    TBKelvoNet2* at(int index) const { return inRange(index) ? slots_[size_t(index)].load() : nullptr; }
    void set(int index, TBKelvoNet2* port) {
        if (inRange(index)) slots_[size_t(index)].store(port);
    }
    static bool inRange(int index) { return index >= 0 && index < Count; }

    int EthernetPortNumber() const { return ethernetPortNumber_.load(); }
    void SetEthernetPortNumber(int n) { ethernetPortNumber_.store(n); }
    // The Ethernet slot's index, -1 when there is none.
    int EthernetSlot() const { return ethernetPortNumber_.load() - 1; }

    // True from the moment the ports are closed until the Ethernet slot is
    // made again, and from the start of the main window's destruction.
    bool ServersClosing() const { return serversClosing_.load(); }
    void SetServersClosing(bool closing) { serversClosing_.store(closing); }

private:
    std::array<std::atomic<TBKelvoNet2*>, Count> slots_{};
    std::atomic<int> ethernetPortNumber_{0};
    std::atomic<bool> serversClosing_{false};
};

PortSlotTable& PortSlots();

} // namespace links
