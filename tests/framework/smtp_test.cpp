// The mail sender against a real SMTP server (aiosmtpd) on loopback.
#include <gtest/gtest.h>

#include <QDir>
#include <QTimeZone>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "framework/common/tpsmtp.h"
#include "tests/support/fixedclock.h"
#include "tests/support/mailserver.h"
#include "tests/support/waitfor.h"

using namespace framework;

namespace {

using testsupport::MailServer;

// Fills in everything but the text, so a test can send without one or add it with SetMessageText.
// The port varies because each test has its own server or none.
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
    // The zone is a fixed offset of 3600 seconds, so the header must end in +0100 whatever zone
    // the machine is in.
    testsupport::FixedClock clock(QDateTime(QDate(2026, 12, 30), QTime(9, 5, 7), QTimeZone(3600)));
    // Declared after the clock it points to, so it is destroyed first and the program does not
    // keep a clock that is gone.
    platform::ScopedClock scoped(&clock);
    TPSMTP m = mailTo(server.port, "manager@venue.example");
    // In SMTP a line with a single dot ends the mail, so leading dots have to be doubled on the
    // way and undone by the server. "." and "..two" must therefore arrive exactly as written, and
    // the line after the single dot must not be lost.
    m.SetMessageText({"Clerk 12 is still clocked on.", ".", "..two", QString::fromUtf8("Café")});
    const services::SmtpResult r = m.SendMail();
    EXPECT_TRUE(r.sent) << r.serverText.toStdString();
    EXPECT_TRUE(r.serverText.contains("250")) << r.serverText.toStdString();
    // Step tells how far the dialogue got: 8 after a complete send, 0 when it was not begun, less
    // than 8 when it broke off.
    EXPECT_EQ(m.Step(), 8);
    // The mail is waited for because the server may record it after the sender has its answer.
    ASSERT_TRUE(testsupport::waitFor([&] { return server.count() == 1; }));
    const QByteArray mail = server.message(1);
    // The program clock's time, as a reader sorts by it; no copy
    // recipient, so no "Cc:" header.
    EXPECT_TRUE(mail.startsWith("Date: Wed, 30 Dec 2026 09:05:07 +0100"
                                "\r\nFrom: server@venue.example\r\nTo: manager@venue.example\r\n"
                                "Subject: Minor alert\r\n\r\n"))
        << mail.toStdString();
    // The é arrives as the single byte E9, not as the two bytes of UTF-8.
    EXPECT_TRUE(mail.endsWith("\r\nClerk 12 is still clocked on.\r\n.\r\n..two\r\nCaf\xe9\r\n")) << mail.toStdString();
    // Only the one recipient was named; no empty one went to the server.
    EXPECT_EQ(server.envelope(1), "server@venue.example\nmanager@venue.example\n");
}

// The header date names its day and month in English and the zone as an
// offset, whatever the locale.
TEST(Mail, DateHeaderIsTheInternetMessageForm) {
    // The default locale is shared by the whole process. It is kept here and set back at the end,
    // or later tests would run in German.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    struct Case {
        QDateTime when;
        const char* text;
    };
    // The second case is -(10800 + 1800) = -12600 seconds, written -0330, and its day needs a
    // leading zero. UTC is written +0000, not as a name.
    for (const Case& c : {Case{QDateTime(QDate(2026, 12, 30), QTime(9, 5, 7), QTimeZone(3600)),
                               "Wed, 30 Dec 2026 09:05:07 +0100"},
                          Case{QDateTime(QDate(2027, 3, 1), QTime(23, 0, 0), QTimeZone(-(3 * 3600 + 1800))),
                               "Mon, 01 Mar 2027 23:00:00 -0330"},
                          Case{QDateTime(QDate(2026, 5, 2), QTime(0, 0, 1), QTimeZone::utc()), "Sat, 02 May 2026 00:00:01 +0000"}})
        EXPECT_EQ(services::MailDate(c.when), QLatin1String(c.text));
    QLocale::setDefault(before);
}

// A copy recipient is named in the header and gets the mail; an empty one
// is neither.
TEST(Mail, CopyRecipientsAreNamedOnlyWhenThereAreAny) {
    MailServer server;
    services::SmtpMessage m;
    m.server = "127.0.0.1";
    m.port = server.port;
    m.from = "server@venue.example";
    m.to = {"manager@venue.example"};
    // An entry of blanks counts as empty; it has to vanish from the header and from the envelope
    // alike.
    m.cc = {" ", "owner@venue.example"};
    m.subject = "Minor alert";
    m.lines = {"x"};
    const services::SmtpResult r = services::SendSmtp(m);
    ASSERT_TRUE(r.sent) << r.serverText.toStdString();
    ASSERT_TRUE(testsupport::waitFor([&] { return server.count() == 1; }));
    const QByteArray mail = server.message(1);
    EXPECT_TRUE(mail.contains("\r\nTo: manager@venue.example\r\nCc: owner@venue.example\r\nSubject: Minor alert\r\n"))
        << mail.toStdString();
    // The envelope lists the sender, then the To recipient, then the copy recipient. A blank one
    // passed on would show as a further line.
    EXPECT_EQ(server.envelope(1), "server@venue.example\nmanager@venue.example\nowner@venue.example\n");
}

TEST(Mail, NotSentWithoutRecipientOrServer) {
    MailServer server;
    // Two blanks count as no recipient. The send is refused with its own text and the step stays
    // at 0.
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
    // The wording of the failure is left open; the caller is promised some text to show.
    EXPECT_FALSE(r.serverText.isEmpty());
    EXPECT_LT(m.Step(), 8);
}
