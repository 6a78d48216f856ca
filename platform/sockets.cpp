/*
 * Forwards listens, binds and writes to Qt's sockets and keeps one process-wide pointer to the
 * layer in force, which a ScopedSocketLayer swaps on construction and puts back on destruction.
 */
#include "platform/sockets.h"

#include <atomic>
#include <QTcpServer>
#include <QUdpSocket>

namespace platform {

namespace {
SocketLayer defaultLayer;
std::atomic<SocketLayer*> installed{&defaultLayer};
} // namespace

bool SocketLayer::listen(QTcpServer& server, const QHostAddress& address, quint16 port, QString& error) {
    if (server.listen(address, port)) return true;
    error = server.errorString();
    return false;
}

bool SocketLayer::bind(QUdpSocket& socket, const QHostAddress& address, quint16 port, QString& error) {
    if (socket.bind(address, port)) return true;
    error = socket.errorString();
    return false;
}

qint64 SocketLayer::write(QAbstractSocket& socket, const char* data, qint64 size) {
    return socket.write(data, size);
}

SocketLayer& socketLayer() { return *installed.load(); }

// Null installs the default layer. Nested scopes must end in reverse order, since each puts back
// the layer it found.
ScopedSocketLayer::ScopedSocketLayer(SocketLayer* layer)
    : previous_(installed.exchange(layer ? layer : &defaultLayer)) {}
ScopedSocketLayer::~ScopedSocketLayer() { installed.store(previous_); }

} // namespace platform
