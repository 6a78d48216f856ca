/*
 * Gathers each connection's bytes until the head and the announced body are in, then records the
 * request and sends the reply set last. The calling threads and the server's event loop share the
 * reply settings and requests_ under m_, while pending_ is touched by the server thread alone.
 */
#pragma once
// A one-answer HTTP server on loopback, run on a thread of its own so a
// caller that blocks its own thread on the request is still answered. Every
// request (head and body) is kept; each is answered with the status and
// body set, or not at all (silent). Given a TLS configuration (its
// certificate and key) it speaks HTTPS. Header-only.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSslConfiguration>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testsupport {

class HttpStub : public QThread {
public:
    explicit HttpStub(std::optional<QSslConfiguration> tls = std::nullopt) : tls_(std::move(tls)) {
        // Returns once run() has stored the port, so port() and url() are valid from the start.
        start();
        while (!ready_) QThread::msleep(1);
    }
    ~HttpStub() override {
        // The thread has to end before the members go, as the handlers set up in run() use them.
        quit();
        wait();
    }
    quint16 port() const { return port_; }
    QString url(const QString& path) const {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(tls_ ? QStringLiteral("https") : QStringLiteral("http")).arg(port_).arg(path);
    }
    void answer(int status, const QByteArray& body) {
        std::lock_guard l(m_);
        status_ = status;
        body_ = body;
        silent_ = false;
    }
    void silent() {
        std::lock_guard l(m_);
        silent_ = true;
    }
    QList<QByteArray> requests() const {
        std::lock_guard l(m_);
        return requests_;
    }

protected:
    void run() override {
        // Made here and not as a member, so that the server and its sockets belong to this thread
        // and exec() delivers their signals.
        std::unique_ptr<QTcpServer> owned;
        if (tls_) {
            auto ssl = std::make_unique<QSslServer>();
            ssl->setSslConfiguration(*tls_);
            owned = std::move(ssl);
        } else {
            owned = std::make_unique<QTcpServer>();
        }
        QTcpServer& server = *owned;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    QByteArray& in = pending_[s];
                    in += s->readAll();
                    const qsizetype end = in.indexOf("\r\n\r\n");
                    if (end < 0) return;
                    qsizetype length = 0;
                    // 15 is the length of "content-length:", and trimming drops the \r the split
                    // leaves. Without this header the length stays 0 and the request ends at the
                    // blank line.
                    for (const QByteArray& line : in.left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                    // The 4 is the \r\n\r\n after the head: with end at 40 and a length of 10, 54
                    // bytes must be in.
                    if (in.size() < end + 4 + length) return;
                    // Held through the write, so status and body come from the same answer() call.
                    std::lock_guard l(m_);
                    requests_ << in;
                    pending_.remove(s);
                    // The request is already recorded; the connection stays open and the client is
                    // left waiting.
                    if (silent_) return;
                    s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/xml; charset=utf-8\r\n"
                             "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                    // Closes only after the written bytes have gone out.
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        ready_ = true;
        exec();
    }

private:
    const std::optional<QSslConfiguration> tls_;
    mutable std::mutex m_;
    std::atomic<bool> ready_{false};
    std::atomic<quint16> port_{0};
    int status_ = 200;
    QByteArray body_;
    bool silent_ = false;
    QList<QByteArray> requests_;
    QHash<QTcpSocket*, QByteArray> pending_;
};

} // namespace testsupport
