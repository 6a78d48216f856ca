#pragma once
// EthernetFrameBuffer: the receive state of one Ethernet connection. Bytes
// are fed as they arrive, split anywhere (one byte per read included); a
// record comes out once it is whole, and the state between reads says how
// far the record has come (kind byte, length field, payload).
//
// Sizes come from services/ethernetrecord.h. A message whose length field asks
// for more than 256 bytes (an ECM's entry list for more than 300) is lost
// framing: the buffer reports it and the
// owner closes the connection (nothing is dispatched from it). Kinds the
// dialect does not name are one byte long and come out like any record, to
// be ignored by the owner.
//
// Not thread-safe: one owner (the connection's thread).

#include <array>
#include <cstddef>
#include <cstdint>
#include <QByteArray>

#include "links/ethernetrecord.h"

namespace links {

class EthernetFrameBuffer {
public:
    enum class Step { NeedMore, Record, FramingError };

    explicit EthernetFrameBuffer(links::Dialect dialect, int linkVersion = 0)
        : dialect_(dialect), linkVersion_(linkVersion) {}

    // The thread-per-connection dialect sizes its result records by the link
    // version; a change applies from the next kind byte.
    void setLinkVersion(int v) { linkVersion_ = v; }
    int linkVersion() const { return linkVersion_; }

    // Takes bytes from data[pos..size) and advances pos past them. Stops
    // after a whole record (Record: record() holds it until the next feed),
    // when the input is used up (NeedMore), or at lost framing
    // (FramingError: pos is just past the length field; the state is reset).
    Step feed(const uint8_t* data, size_t size, size_t& pos);

    // The last whole record: kind byte, length field (kind 6), payload.
    QByteArray record() const;
    // Its kind byte without a copy of it (0 before a whole record).
    uint8_t recordKind() const { return complete_ ? data_[0] : 0; }
    // Lost framing: the record size the length field asked for (the payload
    // after the length field), and the kind and length bytes read.
    int framingLength() const { return framingLength_; }
    QByteArray framingHeader() const { return framingHeader_; }

    // The bytes the current record still lacks as far as is known now: 1
    // for a kind byte, the rest of a length field, the rest of the payload
    // (a blocking reader asks for exactly this many).
    int needed() const;

    // Between records (nothing of a record read yet).
    bool idle() const { return headerBytes_ == 0 || complete_; }
    void reset();

private:
    // The kind byte, at most two length bytes, the largest payload.
    static constexpr size_t Room = 1 + 2 + links::kMaxCountedPayload;

    links::Dialect dialect_;
    int linkVersion_;
    std::array<uint8_t, Room> data_{};
    int headerBytes_ = 0;   // kind and length bytes read; 0 = waiting for a kind
    int expected_ = 0;      // payload bytes after the header
    int received_ = 0;
    bool sized_ = false;    // expected_ is known
    bool complete_ = false;
    int framingLength_ = 0;
    QByteArray framingHeader_;
};

} // namespace links
