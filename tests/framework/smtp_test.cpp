// The mail sender against a real SMTP server (aiosmtpd) on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "framework/common/tpsmtp.h"
#include "tests/support/mailserver.h"
#include "tests/support/waitfor.h"

using namespace framework;

namespace {

using testsupport::MailServer;

TPSMTP mailTo(quint16 port, const QString& to) {
    TPSMTP m;
    m.MailServer = "127.0.0.1";
    m.Port = port;
    m.MessageFrom = "server@venue.example";
    m.MessageTo = to;
    m.MessageSubject = "Minor alert";
    m.TimeoutSeconds = 15;
    return m;
}

} // namespace

TEST(Mail, BodyReachesTheServerIntactWithTheServersAnswer) {
    MailServer server;
    TPSMTP m = mailTo(server.port, "manager@venue.example");
    m.SetMessageText({"Clerk 12 is still clocked on.", ".", "..two", QString::fromUtf8("Café")});
    const services::SmtpResult r = m.SendMail();
    EXPECT_TRUE(r.sent) << r.serverText.toStdString();
    EXPECT_TRUE(r.serverText.contains("250")) << r.serverText.toStdString();
    EXPECT_EQ(m.Step(), 8);
    ASSERT_TRUE(testsupport::waitFor([&] { return server.count() == 1; }));
    const QByteArray mail = server.message(1);
    EXPECT_TRUE(mail.startsWith("From: server@venue.example\r\nTo: manager@venue.example\r\nCc: \r\n"
                                "Subject: Minor alert\r\n\r\n"))
        << mail.toStdString();
    EXPECT_TRUE(mail.endsWith("\r\nClerk 12 is still clocked on.\r\n.\r\n..two\r\nCaf\xe9\r\n")) << mail.toStdString();
    // Only the one recipient was named; no empty one went to the server.
    EXPECT_EQ(server.envelope(1), "server@venue.example\nmanager@venue.example\n");
}

TEST(Mail, NotSentWithoutRecipientOrServer) {
    MailServer server;
    TPSMTP m = mailTo(server.port, "  ");
    const services::SmtpResult r = m.SendMail();
    EXPECT_FALSE(r.sent);
    EXPECT_EQ(r.serverText, "No recipient");
    EXPECT_EQ(m.Step(), 0);
    EXPECT_EQ(server.count(), 0);
}

TEST(Mail, RefusedConnectionAnswersNotSent) {
    TPSMTP m = mailTo(MailServer::freePort(), "manager@venue.example");
    m.SetMessageText({"x"});
    const services::SmtpResult r = m.SendMail();
    EXPECT_FALSE(r.sent);
    EXPECT_FALSE(r.serverText.isEmpty());
    EXPECT_LT(m.Step(), 8);
}
