#pragma once
// The interface program's side of the till interface server: one TCP
// connection from its own loopback address that reports tills up and down,
// relays their messages and send results, and takes the server's records.
// It reads the server's stream as strictly as an interface must: a kind
// other than a till message (9) or a dequeue notice (13), a message length
// outside 1..256 or a notice with non-zero tags sets protocolError.
//
// Driven by the event loop of the thread that created it (tests wait with
// testsupport::waitFor).

#include <cstdint>
#include <functional>
#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include "tests/support/serverpeer.h"

namespace testsupport {

class InterfaceSimulator : public ServerPeer {
    Q_OBJECT
public:
    struct Record {
        uint8_t kind = 0;           // 9 or 13
        uint32_t count = 0, dbTag = 0, type = 0, tillId = 0;
        uint8_t priority = 0;
        QByteArray message;
        QByteArray wire;            // the record as received
        qint64 atMs = 0;            // since the simulator was made
        qint64 atNs = 0;            // steady clock, nanoseconds since its epoch
    };

    explicit InterfaceSimulator(const QHostAddress& local, QObject* parent = nullptr);
    ~InterfaceSimulator() override;

    void send(const QByteArray& bytes);
    // One write (and one flush) per byte.
    void sendBytewise(const QByteArray& bytes);
    void deviceUp(uint16_t tillId, uint8_t slot);
    void deviceDown(uint16_t tillId);
    void message(uint16_t tillId, uint8_t slot, const QByteArray& message);
    void version(uint16_t version);
    void sendFailed(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint8_t failCode);
    void sent(uint32_t count, uint32_t dbTag, uint32_t type, uint16_t tillId, uint8_t slotByte, uint32_t linkTime,
              uint32_t replyTime);

    const QList<Record>& records() const { return records_; }
    void clearRecords() { records_.clear(); }

    // Proves what the server did not send: two presence checks of a till it
    // knows (0x0A, answered 0x8A), the second sent once the first is
    // answered. The server sends whatever its queues hold at each send tick
    // (far fewer than a tick's 500 records here), so the first answer leaves
    // in the tick that sends every record queued before it, and the second
    // in a later tick: once it is in, every record the server queued before
    // the first check has arrived. False when an answer does not come.
    // `between` runs at each turn of the waits (a test that confirms the
    // records it takes).
    bool earlierRecordsArrived(uint16_t tillId, const std::function<void()>& between = {});

private:
    void readServer() override;

    QList<Record> records_;
};

} // namespace testsupport
