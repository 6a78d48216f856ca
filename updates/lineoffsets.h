#pragma once
// The time offsets of the till lines, as the time message adds them
// (AdjustTimeForTill, updates/senders.h): the links' port slots and TCP
// connections, and the time offset the communications set-up stores in the
// ECM record of each interface address.
//
// A till on the TCP slot gets the sum of the offsets of the live connections
// of the two till servers (8885 and 8888) from its endpoint's address; a
// superseded or closing connection does not count. Each connection's offset
// is that of the ECM record whose address is the connection's peer address
// (0 without one). Serial and modem lines keep no time offset in their port
// records, so their tills get none.
//
// Reads the ECM store, so it is asked on the main thread, where the file-mode
// senders run; the connection registry is read under its own lock.

#include "updates/senders.h"

namespace updates {

class LinkLineTimeOffsets final : public LineTimeOffsets {
public:
    int OffsetMinutes(const SRMStruct& endpoint) const override;
};

// The offset the ECM record of that address carries; 0 without one.
int EcmTimeOffset(const QString& address);

} // namespace updates
