#pragma once
// TPSMTP: a minimal mail sender for one plain-text message, over the
// program's one SMTP sender (services/smtp.h). Fill the properties, call
// SendMail, read the answer: sent or not, with the server's text. An empty
// MessageTo names no recipient and sends nothing. Step counts the dialogue
// as the callers expect it: 8 once the message went out, 0 otherwise.
// SendMail blocks the calling thread for the dialogue (at most
// TimeoutSeconds): use it from a worker, never the main thread. One thread
// per object.

#include <cstdint>
#include <QString>
#include <QStringList>

#include "services/smtp.h"

namespace framework {

class TPSMTP {
public:
    QString MailServer;
    int Port = 25;
    QString MessageTo;
    QString MessageFrom;
    QString MessageSubject;
    int TimeoutSeconds = 60;

    const QStringList& MessageText() const { return messageText_; }
    void SetMessageText(const QStringList& lines) { messageText_ = lines; }
    int32_t Step() const { return step_; }

    services::SmtpResult SendMail();

private:
    QStringList messageText_;
    int32_t step_ = 0;
};

} // namespace framework
