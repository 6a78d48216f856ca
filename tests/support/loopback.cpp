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
    // Test programs run side by side (ctest -j). Each takes a block of its
    // own of 127.0.0.0/8, chosen by its process number, so a port that one
    // program probed and let go on an address is not taken by another's
    // socket on the same address before its server binds it. A block is
    // eight /24s of 253 addresses (x.2 to x.254), from 127.1.0.0 upwards.
    constexpr unsigned PerNet = 253, NetsPerBlock = 8, Blocks = 8000;
    static const unsigned block = unsigned(::getpid()) % Blocks;
    static std::atomic<unsigned> next{0};
    const unsigned n = next++ % (PerNet * NetsPerBlock);
    const unsigned net = block * NetsPerBlock + n / PerNet;
    return QHostAddress(QStringLiteral("127.%1.%2.%3").arg(1 + net / 256).arg(net % 256).arg(n % PerNet + 2));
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
