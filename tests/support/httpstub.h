#pragma once
// A one-answer HTTP server on loopback, run on a thread of its own so a
// caller that blocks its own thread on the request is still answered. Every
// request (head and body) is kept; each is answered with the status and
// body set, or not at all (silent). Header-only.

#include <atomic>
#include <mutex>
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace testsupport {

class HttpStub : public QThread {
public:
    HttpStub() {
        start();
        while (!ready_) QThread::msleep(1);
    }
    ~HttpStub() override {
        quit();
        wait();
    }
    quint16 port() const { return port_; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path); }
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
        QTcpServer server;
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    QByteArray& in = pending_[s];
                    in += s->readAll();
                    const qsizetype end = in.indexOf("\r\n\r\n");
                    if (end < 0) return;
                    qsizetype length = 0;
                    for (const QByteArray& line : in.left(end).split('\n'))
                        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
                    if (in.size() < end + 4 + length) return;
                    std::lock_guard l(m_);
                    requests_ << in;
                    pending_.remove(s);
                    if (silent_) return;
                    s->write("HTTP/1.1 " + QByteArray::number(status_) + " X\r\nContent-Type: text/xml; charset=utf-8\r\n"
                             "Content-Length: " + QByteArray::number(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_);
                    s->disconnectFromHost();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        ready_ = true;
        exec();
    }

private:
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
