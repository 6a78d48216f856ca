#include "platform/localipc.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <mutex>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#include "platform/bytes.h"

namespace platform {

namespace {

std::mutex folderMu;
QString folderOverride;

bool peerIsSameUser(qintptr fd) {
    struct ucred cred = {};
    socklen_t len = sizeof cred;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::geteuid();
}

// The folder must be ours and closed to others, or a stranger could put a
// socket of their own under our window class name.
bool safeFolder(const QString& folder) {
    const QByteArray f = QFile::encodeName(folder);
    ::mkdir(f.constData(), 0700);
    struct stat st;
    if (::lstat(f.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid()) return false;
    if (st.st_mode & (S_IWGRP | S_IWOTH)) return false;
    return true;
}

} // namespace

QByteArray encodeLocalMessage(uint32_t kind, const QByteArray& payload) {
    QByteArray out(localmessage::kHeader + payload.size(), '\0');
    ByteView v(out);
    v.setU32(localmessage::kKind, kind);
    v.setU32(localmessage::kLength, uint32_t(payload.size()));
    v.copyIn(localmessage::kHeader, payload.constData(), size_t(payload.size()));
    return out;
}

QString localEndpointFolder() {
    {
        std::lock_guard lk(folderMu);
        if (!folderOverride.isEmpty()) return folderOverride;
    }
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) return QString::fromLocal8Bit(runtime) + QStringLiteral("/corvix/");
    return QStringLiteral("/tmp/corvix-%1/").arg(::geteuid());
}

void setLocalEndpointFolder(const QString& folder) {
    std::lock_guard lk(folderMu);
    folderOverride = folder;
    if (!folderOverride.isEmpty() && !folderOverride.endsWith('/')) folderOverride += '/';
}

QString localEndpointPath(const QString& windowClass) { return localEndpointFolder() + windowClass; }

LocalEndpoint::LocalEndpoint(const QString& windowClass, QObject* parent)
    : QObject(parent), windowClass_(windowClass) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LocalEndpoint::onNewConnection);
}

LocalEndpoint::~LocalEndpoint() { close(); }

QString LocalEndpoint::path() const { return localEndpointPath(windowClass_); }

bool LocalEndpoint::isListening() const { return server_.isListening(); }

bool LocalEndpoint::listen() {
    if (server_.isListening()) return true;
    if (windowClass_.isEmpty() || windowClass_.contains('/')) return false;
    if (!safeFolder(localEndpointFolder())) return false;
    const QString p = path();
    if (QFile::exists(p)) {
        QLocalSocket probe;
        probe.connectToServer(p);
        if (probe.waitForConnected(200)) return false;
        QLocalServer::removeServer(p);
    }
    if (!server_.listen(p)) return false;
    ::chmod(QFile::encodeName(p).constData(), 0600);
    return true;
}

void LocalEndpoint::close() {
    const bool was = server_.isListening();
    const QString p = server_.fullServerName();
    server_.close();
    for (auto it = buffers_.begin(); it != buffers_.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    buffers_.clear();
    if (was && !p.isEmpty()) QFile::remove(p);
}

void LocalEndpoint::onNewConnection() {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
        if (!peerIsSameUser(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        buffers_.insert(s, {});
        connect(s, &QLocalSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            onReadyRead(s);
            buffers_.remove(s);
            s->deleteLater();
        });
        if (s->bytesAvailable() > 0) onReadyRead(s);
    }
}

void LocalEndpoint::onReadyRead(QLocalSocket* s) {
    auto it = buffers_.find(s);
    if (it == buffers_.end()) return;
    it->append(s->readAll());
    // One readyRead may bring several messages: take every complete one.
    for (;;) {
        it = buffers_.find(s);  // a receiver may have closed the endpoint
        if (it == buffers_.end()) return;
        QByteArray& buf = *it;
        if (buf.size() < localmessage::kHeader) return;
        ByteView v(buf);
        const uint32_t kind = v.u32(localmessage::kKind);
        const uint32_t len = v.u32(localmessage::kLength);
        if (len > kMaxLocalPayload) {
            buffers_.erase(it);
            s->disconnect(this);
            s->abort();
            s->deleteLater();
            return;
        }
        if (buf.size() < localmessage::kHeader + qsizetype(len)) return;
        QByteArray payload = buf.mid(localmessage::kHeader, len);
        buf.remove(0, localmessage::kHeader + len);
        emit messageReceived(kind, payload);
    }
}

bool sendLocalMessage(const QString& windowClass, uint32_t kind, const QByteArray& payload, int timeoutMs) {
    if (uint32_t(payload.size()) > kMaxLocalPayload) return false;
    QLocalSocket s;
    s.connectToServer(localEndpointPath(windowClass));
    if (!s.waitForConnected(timeoutMs)) return false;
    if (!peerIsSameUser(s.socketDescriptor())) return false;
    const QByteArray msg = encodeLocalMessage(kind, payload);
    if (s.write(msg) != msg.size()) return false;
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(timeoutMs)) return false;
    s.disconnectFromServer();
    return true;
}

} // namespace platform
