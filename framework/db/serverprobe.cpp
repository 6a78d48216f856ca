#include "framework/db/serverprobe.h"

#include <cerrno>
#include <chrono>
#include <vector>
#include <libpq-fe.h>
#include <poll.h>

namespace framework::db {

bool ServerAnswersWithin(const TConnectionSpec& spec, int boundMs, QString& why) {
    const QByteArray host = spec.host.toUtf8(), port = QByteArray::number(spec.port > 0 ? spec.port : 5432),
                     database = spec.database.toUtf8(), user = spec.user.toUtf8(), password = spec.password.toUtf8();
    std::vector<const char*> keys{"host", "port", "dbname"}, values{host.constData(), port.constData(), database.constData()};
    if (!user.isEmpty()) {
        keys.push_back("user");
        values.push_back(user.constData());
    }
    if (!password.isEmpty()) {
        keys.push_back("password");
        values.push_back(password.constData());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectStartParams(keys.data(), values.data(), 0);
    struct Finish {
        PGconn* c;
        ~Finish() {
            if (c) PQfinish(c);
        }
    } finish{conn};
    if (!conn) {
        why = QStringLiteral("No memory for a connection.");
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    if (PQstatus(conn) == CONNECTION_BAD) state = PGRES_POLLING_FAILED;
    for (;;) {
        if (state == PGRES_POLLING_OK) return true;
        if (state == PGRES_POLLING_FAILED) {
            why = QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed();
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            why = QStringLiteral("The server %1:%2 did not answer within %3 ms.")
                      .arg(spec.host, QString::fromLatin1(port))
                      .arg(boundMs);
            return false;
        }
        pollfd p{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        if (p.fd < 0) {
            why = QString::fromLocal8Bit(PQerrorMessage(conn)).trimmed();
            return false;
        }
        const int n = ::poll(&p, 1, int(left.count()));
        if (n < 0 && errno != EINTR) {
            why = QStringLiteral("The connection could not be waited on.");
            return false;
        }
        if (n > 0) state = PQconnectPoll(conn);
    }
}

} // namespace framework::db
