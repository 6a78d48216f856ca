#pragma once
// The KelvoNet serial link on the wire: control bytes, the host's message
// frame, the till's frame and the DLE status record. One place for the
// offsets, used by the frame builder and the receive buffer alike.
//
//   host -> till   SOH, length (256 as 0), device ID (LE), payload, sum
//                  (8-bit sum of length, ID and payload; SOH not summed)
//   till -> host   after STX: length (0 = 256), device ID (LE), payload, sum
//                  (8-bit sum of every preceding frame byte)
//   DLE status     N, then N device IDs (LE); complete at 2N + 1 bytes

#include <cstdint>
#include <QByteArray>

namespace links::knframe {

constexpr uint8_t SOH = 0x01;
constexpr uint8_t STX = 0x02;
constexpr uint8_t ETX = 0x03;
constexpr uint8_t ENQ = 0x05;
constexpr uint8_t ACK = 0x06;
constexpr uint8_t DLE = 0x10;
constexpr uint8_t DC1 = 0x11;   // buffer full, try again later
constexpr uint8_t DC2 = 0x12;   // unknown device ID (device not online)
constexpr uint8_t DC3 = 0x13;   // illegal device ID
constexpr uint8_t NAK = 0x15;
constexpr uint8_t SYN = 0x16;   // second byte of the modem ACK

constexpr int MaxPayload = 256;

// Host frame.
constexpr int HostLengthAt = 1;
constexpr int HostDeviceAt = 2;
constexpr int HostPayloadAt = 4;

// Till frame (the STX before it is not part of it).
constexpr int TillLengthAt = 0;
constexpr int TillDeviceAt = 1;
constexpr int TillTypeAt = 3;
constexpr int TillOverhead = 4;       // length, ID, sum
constexpr int TillReceiveBuffer = 266;

// DLE status record.
constexpr int DleRecordSize = 257;

inline uint8_t Sum8(const char* p, qsizetype n) {
    uint8_t s = 0;
    for (qsizetype i = 0; i < n; ++i) s = uint8_t(s + uint8_t(p[i]));
    return s;
}

// The host's frame for a payload of 1 to 256 bytes.
inline QByteArray BuildMsgOut(uint16_t deviceID, const QByteArray& payload) {
    QByteArray f;
    f.reserve(payload.size() + 5);
    f.append(char(SOH));
    f.append(char(payload.size() & 0xFF));
    f.append(char(deviceID & 0xFF));
    f.append(char(deviceID >> 8));
    f += payload;
    f.append(char(Sum8(f.constData() + HostLengthAt, f.size() - HostLengthAt)));
    return f;
}

} // namespace links::knframe
