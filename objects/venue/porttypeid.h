#pragma once
// The port-type ID of a till port, the one place that packs and reads it.
// A plain ID names a row of tblPortType (1, 9 and 30 are the printers). A
// remote-till port names a port of another till instead:
//   bits  0-15  that till's LogicalID
//   bits 16-23  the kind of port (1 and 9 are printers)
//   bits 24-31  the port number on that till
// A port is a remote-till port when its PortNumber is above 3, or above 4
// on a till whose terminal type has ID 7.

#include <cstdint>

namespace objects::venue {

inline constexpr int32_t kPlainPrinterPortType1 = 1;
inline constexpr int32_t kPlainPrinterPortType2 = 9;
inline constexpr int32_t kLabelPrinterPortType = 30;
// The terminal type whose tills have a fourth local port.
inline constexpr int32_t kFivePortTerminalType = 7;

struct TRemotePortType {
    uint16_t tillLogicalID = 0;
    uint8_t kind = 0;
    uint8_t portNumber = 0;
};

inline TRemotePortType DecodeRemotePortType(int32_t portTypeID) {
    const uint32_t v = uint32_t(portTypeID);
    return {uint16_t(v & 0xFFFFu), uint8_t((v >> 16) & 0xFFu), uint8_t((v >> 24) & 0xFFu)};
}

inline int32_t EncodeRemotePortType(const TRemotePortType& p) {
    return int32_t(uint32_t(p.tillLogicalID) | (uint32_t(p.kind) << 16) | (uint32_t(p.portNumber) << 24));
}

// The low 16 bits: the till number of a remote-till port type.
inline uint16_t PortTypeTillNumber(int32_t portTypeID) { return uint16_t(uint32_t(portTypeID) & 0xFFFFu); }

// The same port type pointing at another till's number (bits 16-31 kept).
inline int32_t WithPortTypeTillNumber(int32_t portTypeID, int32_t tillLogicalID) {
    return int32_t((uint32_t(portTypeID) & 0xFFFF0000u) + uint32_t(tillLogicalID));
}

inline bool IsRemoteTillPort(int32_t portNumber, int32_t terminalTypeID) {
    return portNumber > (terminalTypeID == kFivePortTerminalType ? 4 : 3);
}

inline bool IsPrinterKind(int32_t kind) { return kind == kPlainPrinterPortType1 || kind == kPlainPrinterPortType2; }

} // namespace objects::venue
