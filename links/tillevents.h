#pragma once
// The till events every link raises: a till came up or went down, a message
// arrived, a send failed or was confirmed. Device up and down are handled
// here (the online-till list, the information request of a till without a
// record, the dequeue of a till that went down); what happens to a message
// and to a send result belongs to the message dispatch, which installs its
// TillEventSink at start-up.
//
// Threading: main thread. Links with threads of their own hand their events
// to the main thread first.

#include <cstdint>
#include <QString>

#include "tillstore/srmstruct.h"

namespace links {

class TillEventSink {
public:
    virtual ~TillEventSink() = default;
    // `socket` carries the peer address and slot of a TCP till (with its
    // server and connection); empty for a serial till.
    virtual void TillMessageReceived(int port, uint16_t tillId, const tillstore::EthernetSocket& socket, int length,
                                     const uint8_t* message) = 0;
    virtual void TillSendFailed(int port, uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId,
                                uint8_t failCode) = 0;
    virtual void TillMessageSent(int port, uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId,
                                 uint32_t linkTime, uint32_t replyTime, uint8_t slotByte, const QString& address) = 0;
    // Outside SQL mode, after a till came up: counters left at "being sent"
    // go back to "pending". `tillRecord` may be null.
    virtual void SyncTillUpdateFlags(uint8_t* tillRecord) = 0;
};

// Installed once by the dispatch's install (null: the events are journalled and
// go no further). The sink outlives every link.
void InstallTillEventSink(TillEventSink* sink);
TillEventSink* tillEventSink();

// A till reached through `port` (and for TCP `address`, `slot` and the
// connection in `route`) came up; till ID 0 does nothing.
void TillDeviceUp(int port, uint16_t tillId, const QString& address, uint8_t slot,
                  const tillstore::EthernetSocket& route = {});
void TillDeviceDown(uint16_t tillId);
// Rewrites the status panel of the slot when it holds a port object.
void RefreshPortStatus(int slot);

} // namespace links
