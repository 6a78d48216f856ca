#pragma once
// The one SMTP sender of the program: one plain-text message to a mail
// server through libcurl. The message is sent as given: headers "Date:"
// (the program clock's time), "From:", "To:", "Cc:" (only when there is a
// copy recipient), "Subject:", an empty line and the body lines, each ended by
// CR LF, in Windows-1252; a body line that begins with "." keeps it (the
// transfer adds the one extra point the protocol asks for). Recipients
// that are empty are never named to the server; with none left nothing is
// sent. The answer says whether the server took the message and gives its
// last reply (or the failure: refused connection, unknown host, time-out).
// Blocks the calling thread for the length of the dialogue, at most
// totalTimeoutMs: call it from a worker, never from the main thread. Any
// number of threads may send at once.

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace services {

struct SmtpMessage {
    QString server;       // host name or address
    int port = 25;
    QString helo;         // the name this side gives; empty: the sender's mail domain
    QString from;
    QStringList to;
    QStringList cc;       // shown in the header; the mail also goes to them
    QString subject;
    QStringList lines;
    int connectTimeoutMs = 10000;
    int totalTimeoutMs = 60000;
};

struct SmtpResult {
    bool sent = false;
    QString serverText;   // the server's last reply, or why nothing was sent
};

SmtpResult SendSmtp(const SmtpMessage& message);

// The date of a mail header: "Wed, 30 Dec 2026 09:15:00 +0100" (RFC 5322).
QString MailDate(const QDateTime& when);

} // namespace services
