#include "platform/localipc.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <algorithm>
#include <mutex>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

#include "platform/activity.h"
#include "platform/bytes.h"

namespace platform {

namespace {

std::mutex folderMu;
QString folderOverride;

constexpr int kFramesPerTurn = 64;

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

namespace {
QString userTmpFolder() { return QStringLiteral("/tmp/corvix-%1/").arg(::geteuid()); }
} // namespace

QString localEndpointFolder() {
    {
        std::lock_guard lk(folderMu);
        if (!folderOverride.isEmpty()) return folderOverride;
    }
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) return QString::fromLocal8Bit(runtime) + QStringLiteral("/corvix/");
    return userTmpFolder();
}

void setLocalEndpointFolder(const QString& folder) {
    std::lock_guard lk(folderMu);
    folderOverride = folder;
    if (!folderOverride.isEmpty() && !folderOverride.endsWith('/')) folderOverride += '/';
}

QString localEndpointPath(const QString& windowClass) {
    const QString folder = localEndpointFolder();
    const QString path = folder + windowClass;
    // A socket address holds a path of at most sun_path less its NUL. A
    // runtime folder too deep for that would leave the endpoint unable to
    // listen and every sender unable to connect: both ends take a folder
    // named for the runtime folder under the user's folder in /tmp instead,
    // by the same rule, so they still meet, and programs of other runtime
    // folders keep out of each other's way as they would in their own.
    if (size_t(QFile::encodeName(path).size()) < sizeof(sockaddr_un{}.sun_path)) return path;
    const QByteArray key = QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha1).toHex().left(16);
    return userTmpFolder() + QString::fromLatin1(key) + QLatin1Char('/') + windowClass;
}

LocalEndpoint::LocalEndpoint(const QString& windowClass, QObject* parent)
    : LocalEndpoint(windowClass, LocalEndpointLimits{}, parent) {}

LocalEndpoint::LocalEndpoint(const QString& windowClass, const LocalEndpointLimits& limits, QObject* parent)
    : QObject(parent), windowClass_(windowClass), limits_(limits) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &LocalEndpoint::onNewConnection);
    watch_ = new QTimer(this);
    watch_->setInterval(limits_.watchMs);
    connect(watch_, &QTimer::timeout, this, &LocalEndpoint::watch);
    clock_.start();
}

LocalEndpoint::~LocalEndpoint() { close(); }

QString LocalEndpoint::path() const { return localEndpointPath(windowClass_); }

bool LocalEndpoint::isListening() const { return server_.isListening(); }

bool LocalEndpoint::listen() {
    if (server_.isListening()) return true;
    if (!startListening()) return false;
    wanted_ = true;
    watch_->start();
    return true;
}

bool LocalEndpoint::startListening() {
    if (windowClass_.isEmpty() || windowClass_.contains('/')) return false;
    const QString p = path();
    const QString folder = p.left(p.lastIndexOf(QLatin1Char('/')));
    // The folder in /tmp a deep runtime folder falls back to lies one level
    // under the user's own: both must be ours and closed to others.
    if (folder.startsWith(userTmpFolder()) && !safeFolder(userTmpFolder())) return false;
    if (!safeFolder(folder)) return false;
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
    wanted_ = false;
    if (watch_) watch_->stop();
    const bool was = server_.isListening();
    const QString p = server_.fullServerName();
    server_.close();
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    connections_.clear();
    if (was && !p.isEmpty()) {
        QFile::remove(p);
        // A fallback folder of a deep runtime folder goes with its last
        // endpoint (rmdir leaves one still in use alone).
        const QString folder = p.left(p.lastIndexOf(QLatin1Char('/')));
        if (folder.startsWith(userTmpFolder())) ::rmdir(QFile::encodeName(folder).constData());
    }
}

void LocalEndpoint::drop(QLocalSocket* s) {
    connections_.remove(s);
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void LocalEndpoint::watch() {
    if (!wanted_) return;
    const qint64 now = clock_.elapsed();
    QList<QLocalSocket*> silent;
    for (auto it = connections_.begin(); it != connections_.end(); ++it)
        if (now - it->lastHeardMs >= limits_.idleMs ||
            (it->frameStartMs >= 0 && now - it->frameStartMs >= limits_.frameMs))
            silent << it.key();
    for (QLocalSocket* s : silent) drop(s);

    // The server stops for good when accepting fails (no descriptors left)
    // and takes its socket file with it: listen again once it can.
    if (server_.isListening()) return;
    const QString why = server_.errorString();
    if (startListening()) {
        postActivity(QStringLiteral("Local endpoint %1 stopped accepting connections (%2); it listens again")
                         .arg(path(), why));
        relistenReported_ = false;
    } else if (!relistenReported_) {
        relistenReported_ = true;
        postActivity(QStringLiteral("Local endpoint %1 stopped accepting connections (%2) and cannot listen again "
                                    "yet; it keeps trying")
                         .arg(path(), why));
    }
}

void LocalEndpoint::onNewConnection() {
    while (QLocalSocket* s = server_.nextPendingConnection()) {
        if (!peerIsSameUser(s->socketDescriptor())) {
            s->abort();
            s->deleteLater();
            continue;
        }
        // Full: the connection silent longest yields to the new one, so a
        // crowd of slow senders cannot keep every command out.
        if (connections_.size() >= limits_.maxConnections) {
            QLocalSocket* oldest = nullptr;
            qint64 heard = 0;
            for (auto it = connections_.begin(); it != connections_.end(); ++it)
                if (!oldest || it->lastHeardMs < heard) {
                    oldest = it.key();
                    heard = it->lastHeardMs;
                }
            if (oldest) drop(oldest);
        }
        // Unread bytes stay in the kernel, not in our memory.
        const qint64 frame = localmessage::kHeader + qint64(limits_.maxPayload);
        s->setReadBufferSize(frame * std::max(1, limits_.bufferedFrames));
        connections_.insert(s, Connection{{}, clock_.elapsed()});
        connect(s, &QLocalSocket::readyRead, this, [this, s] { onReadyRead(s); });
        // A sender that wrote more than one turn takes and then went keeps
        // its connection until the rest has been taken.
        connect(s, &QLocalSocket::disconnected, this, [this, s] {
            auto it = connections_.find(s);
            if (it == connections_.end()) return;
            it->ended = true;
            onReadyRead(s);
        });
        if (s->bytesAvailable() > 0) onReadyRead(s);
    }
}

void LocalEndpoint::finishIfEnded(QLocalSocket* s) {
    auto it = connections_.find(s);
    if (it == connections_.end() || !it->ended || s->bytesAvailable() > 0) return;
    connections_.erase(it);
    s->disconnect(this);
    s->deleteLater();
}

void LocalEndpoint::onReadyRead(QLocalSocket* s) {
    auto it = connections_.find(s);
    if (it == connections_.end()) return;
    const qint64 frame = localmessage::kHeader + qint64(limits_.maxPayload);
    for (int taken = 0;; ++taken) {
        it = connections_.find(s);  // a receiver may have closed the endpoint
        if (it == connections_.end()) return;
        // A sender that never pauses does not hold the thread: the rest is
        // taken from the event loop, after whatever else is waiting there.
        if (taken == kFramesPerTurn) {
            QPointer<QLocalSocket> later(s);
            QMetaObject::invokeMethod(
                this, [this, later] { if (later) onReadyRead(later); }, Qt::QueuedConnection);
            return;
        }
        // Never more than one frame's worth beyond what is being taken apart.
        const qint64 room = frame - it->buffer.size();
        if (room > 0 && s->bytesAvailable() > 0) {
            const QByteArray more = s->read(room);
            if (!more.isEmpty()) {
                if (it->buffer.isEmpty()) it->frameStartMs = clock_.elapsed();
                it->buffer.append(more);
                it->lastHeardMs = clock_.elapsed();
            }
        }
        QByteArray& buf = it->buffer;
        if (buf.size() < localmessage::kHeader) {
            finishIfEnded(s);
            return;
        }
        ByteView v(buf);
        const uint32_t kind = v.u32(localmessage::kKind);
        const uint32_t len = v.u32(localmessage::kLength);
        if (len > limits_.maxPayload) {
            drop(s);
            return;
        }
        if (buf.size() < localmessage::kHeader + qsizetype(len)) {
            if (s->bytesAvailable() > 0) continue;
            finishIfEnded(s);
            return;
        }
        QByteArray payload = buf.mid(localmessage::kHeader, len);
        buf.remove(0, localmessage::kHeader + len);
        // The next frame's clock runs from now if part of it is here already.
        it->frameStartMs = buf.isEmpty() ? -1 : clock_.elapsed();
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

// ---- LocalSender -----------------------------------------------------------

LocalSender::LocalSender(int timeoutMs) : timeoutMs_(timeoutMs) {}

LocalSender::~LocalSender() = default;

namespace {

// A kept connection is of no more use once its endpoint has closed it.
bool stillOpen(QLocalSocket& s) {
    if (s.state() != QLocalSocket::ConnectedState) return false;
    if (s.waitForReadyRead(0)) s.readAll();  // endpoints say nothing back
    return s.state() == QLocalSocket::ConnectedState;
}

} // namespace

bool LocalSender::send(const QString& windowClass, uint32_t kind, const QList<QByteArray>& payloads) {
    QByteArray msg;
    for (const QByteArray& payload : payloads) {
        if (uint32_t(payload.size()) > kMaxLocalPayload) return false;
        msg += encodeLocalMessage(kind, payload);
    }
    const QString path = localEndpointPath(windowClass);
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::unique_ptr<QLocalSocket>& s = links_[path];
        const bool kept = s && stillOpen(*s);
        if (!kept) {
            s = std::make_unique<QLocalSocket>();
            s->connectToServer(path);
            if (!s->waitForConnected(timeoutMs_) || !peerIsSameUser(s->socketDescriptor())) {
                links_.erase(path);
                return false;
            }
        }
        bool written = s->write(msg) == msg.size();
        while (written && s->bytesToWrite() > 0)
            written = s->waitForBytesWritten(timeoutMs_);
        if (written) return true;
        // An endpoint that took nothing in the time may have part of the
        // messages: they are dropped with the connection, never sent twice
        // or out of order over another.
        const bool timedOut = s->error() == QLocalSocket::SocketTimeoutError;
        links_.erase(path);
        // A kept connection the endpoint dropped while idle fails on its
        // first write: one fresh connection carries the messages instead.
        if (!kept || timedOut) return false;
    }
    return false;
}

void LocalSender::prune() {
    for (auto it = links_.begin(); it != links_.end();)
        it = stillOpen(*it->second) ? std::next(it) : links_.erase(it);
}

} // namespace platform
