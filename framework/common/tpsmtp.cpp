/*
 * Copies the properties into one message, sends it over the shared SMTP sender and sets the step
 * from the answer.
 */
#include "framework/common/tpsmtp.h"

namespace framework {

services::SmtpResult TPSMTP::SendMail() {
    step_ = 0;
    services::SmtpMessage m;
    m.server = MailServer;
    m.port = Port;
    m.from = MessageFrom;
    if (!MessageTo.trimmed().isEmpty()) m.to << MessageTo;
    m.subject = MessageSubject;
    m.lines = messageText_;
    m.totalTimeoutMs = TimeoutSeconds * 1000;
    // Connecting gets at most 10 s of the total: 60 s allows 10, 5 s allows 5.
    m.connectTimeoutMs = std::min(m.totalTimeoutMs, 10000);
    const services::SmtpResult r = services::SendSmtp(m);
    if (r.sent) step_ = 8;
    return r;
}

} // namespace framework
