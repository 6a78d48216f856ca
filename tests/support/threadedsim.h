#pragma once
// The interface program's side of the threaded till server: one TCP
// connection from its own loopback address that speaks the older dialect at
// a link version of its own. It reports tills, relays their traffic, polls,
// and reads the server's answers as strictly as such an interface must: a
// till message record in the layout of its link version or the sync byte 10,
// nothing else (protocolError otherwise). With autoAck on it acknowledges
// every record (2 bytes below version 119, 4 from 119, none below 110).
//
// Driven by the event loop of the thread that created it.

#include <cstdint>
#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include "tests/support/serverpeer.h"

namespace testsupport {

class ThreadedInterfaceSimulator : public ServerPeer {
    Q_OBJECT
public:
    struct Record {
        uint32_t count = 0, dbTag = 0, type = 0;   // type and count from the combined tag below 121
        uint32_t combined = 0;                     // below 121
        uint16_t tillId = 0;
        uint8_t priority = 0;
        QByteArray message;
        QByteArray wire;
        qint64 atMs = 0;
        qint64 atNs = 0;   // steady clock, nanoseconds since its epoch
    };
    // What arrived, in order: a record or the sync byte.
    struct Item {
        bool sync = false;
        int record = -1;   // index into records()
        qint64 atMs = 0;
    };

    ThreadedInterfaceSimulator(const QHostAddress& local, int linkVersion, QObject* parent = nullptr);
    ~ThreadedInterfaceSimulator() override;

    int linkVersion() const { return version_; }

    void send(const QByteArray& bytes);
    void poll();
    void deviceUp(uint16_t tillId, uint8_t slot);
    void deviceDown(uint16_t tillId);
    void message(uint16_t tillId, uint8_t slot, const QByteArray& message);
    // Reports a version; above 120 the simulator reads in that layout from then on.
    void version(uint16_t version);
    void sendFailed(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint8_t failCode);
    void sent(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint8_t slotByte, uint32_t linkTime,
              uint32_t replyTime);

    bool autoAck = true;
    const QList<Record>& records() const { return records_; }
    const QList<Item>& items() const { return items_; }
    int syncCount() const;
    void clear() { records_.clear(); items_.clear(); }

private:
    void readServer() override;

    int version_;
    QList<Record> records_;
    QList<Item> items_;
};

} // namespace testsupport
