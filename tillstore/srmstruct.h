#pragma once
// A till's endpoint: the route by which a message came from a till and by
// which every answer or notice goes back to it. A plain value: copies are
// snapshots that do not follow later changes of the online-till list.
//
// Port is the index 0..11 of the port slot (serial or modem port, or the one
// slot that stands for every TCP connection). For a till on TCP, Address is
// the peer address of the connection and Slot the till's number on it (0..8,
// it picks one of the connection's send queues); a serial or modem till has
// an empty Address and Slot 0.
//
// QString's implicit sharing is thread-safe, so copies of one Address may be
// made and released on different threads.

#include <cstdint>
#include <QString>

namespace tillstore {

// The TCP servers a till can be reached through.
enum EthernetServerKind : uint8_t { esNone = 0, esThreaded = 1, esInterface = 2, esEcm = 3 };

struct EthernetSocket {
    QString Address;
    uint16_t Slot = 0;
    uint8_t Server = esNone;
    uint32_t Connection = 0;   // the connection's number, 0 for none

    bool operator==(const EthernetSocket&) const = default;
};

struct SRMStruct {
    uint16_t TillID = 0;
    int16_t Port = 0;
    uint8_t Online = 0;
    EthernetSocket Socket;

    bool operator==(const SRMStruct&) const = default;
    // Valid port slots of the port slot table.
    static constexpr int PortSlotCount = 12;
    bool portInRange() const { return Port >= 0 && Port < PortSlotCount; }
};

} // namespace tillstore
