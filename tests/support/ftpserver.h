#pragma once
// A real FTP server for the tests: pyftpdlib (Debian's python3-pyftpdlib)
// on 127.0.0.1 at a free port, serving a temporary folder the test fills
// and reads, with MS-DOS style listings. User "store", password "secret".
// With a key and certificate it is an FTPS server (python3-openssl).
// Starts in the constructor; a server that cannot start fails the test.

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "tests/support/waitfor.h"

namespace testsupport {

class FtpServer {
public:
    struct Options {
        // A PEM file of the server's key and certificate: with one the
        // server speaks FTPS (explicit TLS on control and data) ...
        QString tlsKeyAndCertificate;
        // ... and only FTPS, unless plain sessions are taken as well.
        bool tlsOptional = false;
        // The first download of each file ends after this many bytes,
        // reported complete, and SIZE goes unanswered (-1: whole files).
        qint64 shortFirstDownload = -1;
    };
    explicit FtpServer(const QString& tlsKeyAndCertificate = QString())
        : FtpServer(Options{tlsKeyAndCertificate, false, -1}) {}
    explicit FtpServer(const Options& options) : port(freePort()) {
        peer_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList arguments{QStringLiteral(CORVIX_FTP_PEER), QString::number(port), dir_.path()};
        if (!options.tlsKeyAndCertificate.isEmpty()) arguments << options.tlsKeyAndCertificate;
        if (options.tlsOptional) arguments << QStringLiteral("--tls-optional");
        if (options.shortFirstDownload >= 0)
            arguments << QStringLiteral("--short-first-download=%1").arg(options.shortFirstDownload);
        peer_.start("/usr/bin/python3", arguments);
        EXPECT_TRUE(peer_.waitForStarted(testsupport::WaitLimitMs)) << "python3 with pyftpdlib is needed";
        EXPECT_TRUE(peer_.waitForReadyRead(testsupport::WaitLimitMs));
        EXPECT_TRUE(peer_.readLine().startsWith("ready"));
        QObject::connect(&peer_, &QProcess::readyReadStandardOutput, [this] {
            while (peer_.canReadLine())
                if (peer_.readLine().trimmed() == "protected") ++protectedSessions_;
        });
    }
    // Sessions put under TLS so far (a server that takes plain ones too).
    int protectedSessions() const { return protectedSessions_; }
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

    // A key and a self-signed certificate for 127.0.0.1 in one PEM file in
    // folder, made with openssl; its path, or empty when it could not be made.
    static QString makeCertificate(const QString& folder) {
        const QString key = folder + QStringLiteral("/server.key"), cert = folder + QStringLiteral("/server.crt");
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", cert});
        if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return {};
        QFile k(key), c(cert), both(folder + QStringLiteral("/server.pem"));
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly) || !both.open(QIODevice::WriteOnly)) return {};
        both.write(k.readAll() + c.readAll());
        return both.fileName();
    }

    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

private:
    QTemporaryDir dir_;
    QProcess peer_;
    int protectedSessions_ = 0;
};

} // namespace testsupport
