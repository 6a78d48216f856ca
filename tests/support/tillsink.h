#pragma once
// A till event sink that keeps what the links hand to the message dispatch:
// messages with the route they came by, send failures and confirmations,
// and whether each arrived on the main thread.

#include <array>
#include <cstdint>
#include <QByteArray>
#include <QList>
#include <QString>

#include "links/tillevents.h"
#include "platform/mainthread.h"

namespace testsupport {

struct ReceivedTillMessage {
    uint16_t till;
    tillstore::EthernetSocket socket;
    QByteArray message;
};

class RecordingSink : public links::TillEventSink {
public:
    QList<ReceivedTillMessage> messages;
    // port, count, dbTag, type, till, code
    QList<std::array<uint32_t, 6>> failed;
    // port, count, dbTag, type, till, link, reply, slot byte
    QList<std::array<uint32_t, 8>> sent;
    // Every event so far came on the main thread.
    bool onMainThread = true;

    void TillMessageReceived(int, uint16_t till, const tillstore::EthernetSocket& s, int length,
                             const uint8_t* m) override {
        onMainThread = onMainThread && platform::isMainThread();
        messages.append({till, s, QByteArray(reinterpret_cast<const char*>(m), length)});
    }
    void TillSendFailed(int port, uint32_t c, uint32_t d, uint32_t t, uint16_t till, uint8_t code) override {
        onMainThread = onMainThread && platform::isMainThread();
        failed.append({uint32_t(port), c, d, t, till, code});
    }
    void TillMessageSent(int port, uint32_t c, uint32_t d, uint32_t t, uint16_t till, uint32_t link, uint32_t reply,
                         uint8_t slotByte, const QString&) override {
        onMainThread = onMainThread && platform::isMainThread();
        sent.append({uint32_t(port), c, d, t, till, link, reply, slotByte});
    }
    void SyncTillUpdateFlags(uint8_t*) override {}
};

} // namespace testsupport
