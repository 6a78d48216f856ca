#include "tests/support/loopback.h"

#include <atomic>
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

} // namespace testsupport
