/*
 * Sends one mail over SMTP with libcurl and formats the date of its header. SendSmtp checks server
 * and recipients first, so that bad input returns before curl is touched, then builds the whole
 * message in memory and runs one blocking transfer. During the transfer libcurl calls back into
 * readBody for the next piece of the message and into watch for the server's replies. The state of
 * a send lives on the stack of SendSmtp; the one thing shared between sends is the global curl
 * set-up, made once.
 */
#include "services/smtp.h"

#include <curl/curl.h>
#include <cstring>
#include <mutex>

#include <QDateTime>
#include <QLocale>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/cp1252.h"

namespace services {

namespace {

void curlOnce() {
    // Sends may start on several threads at once; call_once lets one of them set libcurl up while
    // the others wait for it.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Upload {
    QByteArray data;
    qsizetype at = 0;
};

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    // Copies no more than libcurl has room for. With 100 bytes to send and room for 64 the calls
    // return 64, 36 and then 0, and the 0 tells libcurl that the message is complete.
    const size_t room = size * count;
    const size_t left = size_t(up->data.size() - up->at);
    const size_t n = std::min(room, left);
    std::memcpy(buffer, up->data.constData() + up->at, n);
    up->at += qsizetype(n);
    return n;
}

// Keeps the server's replies: the last one is the answer's text.
int watch(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_IN) {
        QString line = QString::fromLatin1(data, qsizetype(size)).trimmed();
        if (!line.isEmpty()) *static_cast<QString*>(user) = line;
    }
    return 0;
}

QString angle(const QString& address) {
    const QString a = address.trimmed();
    return a.startsWith(QLatin1Char('<')) ? a : QLatin1Char('<') + a + QLatin1Char('>');
}

} // namespace

QString MailDate(const QDateTime& when) {
    // English names whatever the locale, and the time's own zone as an offset.
    const QDateTime& local = when;
    // Whole minutes east of UTC. An offset of -12600 seconds gives -210, printed as "-" with 03
    // and 30; the sign is taken apart so that the digits come from the absolute value.
    const int offset = local.offsetFromUtc() / 60;
    const QChar sign = offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return QLocale::c().toString(local, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) + sign +
           QStringLiteral("%1%2").arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0')).arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

SmtpResult SendSmtp(const SmtpMessage& m) {
    SmtpResult result;
    QStringList recipients;
    for (const QString& r : m.to + m.cc)
        if (!r.trimmed().isEmpty()) recipients << r.trimmed();
    if (m.server.trimmed().isEmpty()) {
        result.serverText = QStringLiteral("No mail server");
        return result;
    }
    if (recipients.isEmpty()) {
        result.serverText = QStringLiteral("No recipient");
        return result;
    }

    QStringList copies;
    for (const QString& c : m.cc)
        if (!c.trimmed().isEmpty()) copies << c.trimmed();
    QString text = QStringLiteral("Date: ") + MailDate(platform::clock().now()) + QStringLiteral("\r\nFrom: ") + m.from +
                   QStringLiteral("\r\nTo: ") + m.to.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    // A header with nothing in it is no header (readers show it as broken).
    if (!copies.isEmpty()) text += QStringLiteral("Cc: ") + copies.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
    text += QStringLiteral("Subject: ") + m.subject + QStringLiteral("\r\n\r\n");
    for (const QString& line : m.lines) text += line + QStringLiteral("\r\n");
    // libcurl reads from this object during the transfer, so it has to live until
    // curl_easy_perform has returned.
    Upload upload{platform::toCp1252(text), 0};

    curlOnce();
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.serverText = QStringLiteral("Mail transfer could not start");
        return result;
    }
    QString helo = m.helo;
    if (helo.isEmpty()) helo = m.from.section(QLatin1Char('@'), 1).remove(QLatin1Char('>')).trimmed();
    if (helo.isEmpty()) helo = QStringLiteral("localhost");
    // libcurl takes the path of an smtp URL as the name to give in its greeting.
    const QByteArray url = QStringLiteral("smtp://%1:%2/%3").arg(m.server.trimmed()).arg(m.port).arg(helo).toUtf8();
    const QByteArray from = angle(m.from).toUtf8();
    curl_slist* rcpt = nullptr;
    // curl_slist_append copies the text, so the temporary byte array may go at once.
    for (const QString& r : recipients) rcpt = curl_slist_append(rcpt, angle(r).toUtf8().constData());
    char error[CURL_ERROR_SIZE] = {};
    QString lastReply;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m.connectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(m.totalTimeoutMs));
    // Time-outs must not use signals in a program with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, watch);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &lastReply);
    // Without verbose mode libcurl never calls the debug function, and lastReply would stay empty.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);

    const CURLcode rc = curl_easy_perform(curl);
    result.sent = rc == CURLE_OK;
    if (result.sent) result.serverText = lastReply;
    else result.serverText = QString::fromLatin1(error[0] ? error : curl_easy_strerror(rc));
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    return result;
}

} // namespace services
