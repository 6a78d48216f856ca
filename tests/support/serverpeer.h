#pragma once
// What the simulated peers of the Ethernet servers have in common: one TCP
// connection to the server from a loopback address of their own, a clock
// started when they are made, the bytes the server sent that are not read
// yet, and whether they have seen a protocol error or the server's close.
// How they write and how strictly they read is each simulator's own.
//
// Driven by the event loop of the thread that created it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>

class QTcpSocket;

namespace testsupport {

class ServerPeer : public QObject {
    Q_OBJECT
public:
    ~ServerPeer() override;

    // Starts connecting; connected() tells when it is up.
    void connectTo(const QHostAddress& server, quint16 port);
    bool connected() const;
    bool disconnected() const { return disconnected_; }
    QHostAddress localAddress() const { return local_; }
    void close();
    void abort();

    bool protocolError() const { return protocolError_; }
    qint64 elapsedMs() const { return clock_.elapsed(); }

signals:
    // The server's bytes that arrived have been read.
    void serverRead();

protected:
    ServerPeer(const QHostAddress& local, QObject* parent);
    // Called whenever the server's bytes arrive; they are still on the socket.
    virtual void readServer() = 0;

    QHostAddress local_;
    QTcpSocket* socket_;
    QByteArray pending_;
    bool protocolError_ = false;
    bool disconnected_ = false;
    QElapsedTimer clock_;
};

} // namespace testsupport
