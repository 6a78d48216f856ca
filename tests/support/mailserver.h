#pragma once
// A real mail server for the tests: aiosmtpd (Debian's python3-aiosmtpd) on
// 127.0.0.1 at a free port, keeping each message it accepts, as received, and
// its envelope. Starts in the constructor; a server that cannot start fails
// the test.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "tests/support/waitfor.h"

namespace testsupport {

class MailServer {
public:
    MailServer() : port(freePort()) {
        peer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer_.start("/usr/bin/python3", {QStringLiteral(CORVIX_SMTP_PEER), QString::number(port), dir_.path()});
        EXPECT_TRUE(peer_.waitForStarted(testsupport::WaitLimitMs)) << "python3 with aiosmtpd is needed";
        EXPECT_TRUE(peer_.waitForReadyRead(testsupport::WaitLimitMs));
        EXPECT_TRUE(peer_.readAll().startsWith("ready"));
    }
    ~MailServer() {
        peer_.closeWriteChannel();
        if (!peer_.waitForFinished(5000)) peer_.kill();
        peer_.waitForFinished(2000);
    }
    // Message n (from 1) as received, and its envelope: the sender, then
    // each recipient, a line each.
    QByteArray message(int n) const { return read(QStringLiteral("/%1.eml").arg(n)); }
    QByteArray envelope(int n) const { return read(QStringLiteral("/%1.env").arg(n)); }
    int count() const { return int(QDir(dir_.path()).entryList({"*.eml"}, QDir::Files).size()); }
    const quint16 port;

    // A loopback port nothing listens on (now).
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private:
    QByteArray read(const QString& name) const {
        QFile f(dir_.path() + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir_;
    QProcess peer_;
};

} // namespace testsupport
