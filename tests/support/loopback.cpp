#include "tests/support/loopback.h"

#include <atomic>
#include <cerrno>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QByteArray>
#include <QTcpServer>

namespace testsupport {

QHostAddress nextLoopbackAddress() {
    static std::atomic<unsigned> next{2};
    unsigned n = next++;
    // 127.0.x.y with y in 2..254, wrapping into the next x.
    unsigned x = (n - 2) / 253, y = (n - 2) % 253 + 2;
    return QHostAddress(QStringLiteral("127.0.%1.%2").arg(x).arg(y));
}

quint16 freeTcpPort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

int rawConnection(const QHostAddress& from, const QHostAddress& server, quint16 port, const QByteArray& bytes,
                  bool end) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from.toIPv4Address());
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(server.toIPv4Address());
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    if (!bytes.isEmpty()) (void)!::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    if (end) ::shutdown(fd, SHUT_WR);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

bool closedByServer(int fd) {
    char b[256];
    for (;;) {
        const ssize_t n = ::recv(fd, b, sizeof b, 0);
        if (n > 0) continue;
        return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
}

} // namespace testsupport
