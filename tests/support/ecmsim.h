#pragma once
// An ECM as the ECM server and discovery see it: a TCP connection from its
// own loopback address and a datagram socket on the same address. It
// identifies itself, reports its tills, relays their answers and its own
// failures, and reads the server's stream strictly: ECM frames (9, u32 till
// ID, u16 length 1..256, message), the sync byte 10 and the byte 16, nothing
// else (protocolError otherwise).
//
// Driven by the event loop of the thread that created it.

#include <cstdint>
#include <QByteArray>
#include <QHostAddress>
#include <QList>

#include "links/ethernetrecord.h"
#include "tests/support/serverpeer.h"

class QUdpSocket;

namespace testsupport {

class EcmSimulator : public ServerPeer {
    Q_OBJECT
public:
    struct Item {
        uint8_t kind = 0;        // 9 (a frame), 10 or 16
        uint32_t tillId = 0;
        QByteArray message;
        QByteArray wire;
        qint64 atMs = 0;
    };

    explicit EcmSimulator(const QHostAddress& local, QObject* parent = nullptr);
    ~EcmSimulator() override;

    void send(const QByteArray& bytes);
    void identify(const links::ecm::Identity& identity);
    void deviceUp(uint16_t tillId);
    void deviceDown(uint16_t tillId);
    void message(uint16_t tillId, const QByteArray& message);
    void sendFailed(uint8_t failCode);
    void syncRequest();

    // Discovery: sends the request (or any bytes) from the simulator's own
    // address and collects the answers.
    void discover(const QHostAddress& server, quint16 port, const QByteArray& request);
    const QList<QByteArray>& discoveryAnswers() const { return answers_; }

    const QList<Item>& items() const { return items_; }
    QList<Item> frames() const;
    int count(uint8_t kind) const;
    void clear() { items_.clear(); }

private:
    void readServer() override;

    QUdpSocket* udp_;
    QList<Item> items_;
    QList<QByteArray> answers_;
};

} // namespace testsupport
