#pragma once
// A real FTP server for the tests: pyftpdlib (Debian's python3-pyftpdlib)
// on 127.0.0.1 at a free port, serving a temporary folder the test fills
// and reads, with MS-DOS style listings. User "store", password "secret".
// Starts in the constructor; a server that cannot start fails the test.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

namespace testsupport {

class FtpServer {
public:
    FtpServer() : port(freePort()) {
        peer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        peer_.start("/usr/bin/python3", {QStringLiteral(CORVIX_FTP_PEER), QString::number(port), dir_.path()});
        EXPECT_TRUE(peer_.waitForStarted(10000)) << "python3 with pyftpdlib is needed";
        EXPECT_TRUE(peer_.waitForReadyRead(15000));
        EXPECT_TRUE(peer_.readAll().startsWith("ready"));
    }
    ~FtpServer() {
        peer_.closeWriteChannel();
        if (!peer_.waitForFinished(5000)) peer_.kill();
        peer_.waitForFinished(2000);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port); }
    // The server's files, by their server path ("/DevazOdur/Sales").
    QString local(const QString& serverPath) const { return dir_.path() + serverPath; }
    bool exists(const QString& serverPath) const { return QFileInfo::exists(local(serverPath)); }
    void put(const QString& serverPath, const QByteArray& bytes) const {
        QDir().mkpath(QFileInfo(local(serverPath)).path());
        QFile f(local(serverPath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    void mkdir(const QString& serverPath) const { QDir().mkpath(local(serverPath)); }
    QStringList entries(const QString& serverPath) const {
        return QDir(local(serverPath)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
    const quint16 port;

    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private:
    QTemporaryDir dir_;
    QProcess peer_;
};

} // namespace testsupport
