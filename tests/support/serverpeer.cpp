#include "tests/support/serverpeer.h"

#include <QNetworkProxy>
#include <QTcpSocket>

namespace testsupport {

ServerPeer::ServerPeer(const QHostAddress& local, QObject* parent)
    : QObject(parent), local_(local), socket_(new QTcpSocket(this)) {
    clock_.start();
    // Straight to the server on loopback: no proxy lookup, which runs on a
    // thread of its own that opens and closes descriptors behind the test.
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::readyRead, this, [this] {
        readServer();
        emit serverRead();
    });
    connect(socket_, &QTcpSocket::disconnected, this, [this] { disconnected_ = true; });
}

ServerPeer::~ServerPeer() = default;

void ServerPeer::connectTo(const QHostAddress& server, quint16 port) {
    socket_->bind(local_, 0);
    socket_->connectToHost(server, port);
}

bool ServerPeer::connected() const { return socket_->state() == QAbstractSocket::ConnectedState; }
void ServerPeer::close() { socket_->disconnectFromHost(); }
void ServerPeer::abort() { socket_->abort(); }

} // namespace testsupport
