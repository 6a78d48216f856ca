#pragma once
// The servers' sockets reach the operating system through this layer: a
// listen, a datagram bind and every write. A test installs a layer of its own
// (ScopedSocketLayer) to refuse a bind or to cut a connection part-way
// through a write; the default layer calls Qt's sockets.
//
// Threading: the installed layer is read atomically and may be called from
// any thread, always on the thread that owns the socket it is given. A layer
// must outlive every call made while it is installed.

#include <QByteArray>
#include <QHostAddress>
#include <QString>

class QAbstractSocket;
class QTcpServer;
class QUdpSocket;

namespace platform {

class SocketLayer {
public:
    virtual ~SocketLayer() = default;
    // Starts the server listening; false with the reason in `error`.
    virtual bool listen(QTcpServer& server, const QHostAddress& address, quint16 port, QString& error);
    virtual bool bind(QUdpSocket& socket, const QHostAddress& address, quint16 port, QString& error);
    // Hands bytes to the socket: how many it took, -1 on an error. Fewer than
    // `size` means the rest never leaves.
    virtual qint64 write(QAbstractSocket& socket, const char* data, qint64 size);
};

SocketLayer& socketLayer();

class ScopedSocketLayer {
public:
    explicit ScopedSocketLayer(SocketLayer* layer);
    ~ScopedSocketLayer();
    ScopedSocketLayer(const ScopedSocketLayer&) = delete;
    ScopedSocketLayer& operator=(const ScopedSocketLayer&) = delete;

private:
    SocketLayer* previous_;
};

} // namespace platform
