#pragma once
// Distinct loopback addresses for simulated tills and ECMs: the servers tell
// connections apart by peer address, so two tills on one host must not share
// 127.0.0.1. Each call answers the next unused address of this test
// program's own block of 127.0.0.0/8 (never one of 127.0.0.x).

#include <QHostAddress>

namespace testsupport {

QHostAddress nextLoopbackAddress();
// A TCP port on 127.0.0.1 that was free a moment ago.
quint16 freeTcpPort();

// A raw connection from `from` to server:port (a blocking connect) that has
// sent `bytes`, and then its end of writing when `end` is set; it does not
// block afterwards. -1 when the connect failed. The caller closes it.
int rawConnection(const QHostAddress& from, const QHostAddress& server, quint16 port, const QByteArray& bytes = {},
                  bool end = false);
// Whether the server closed a raw connection; what it sent is read and dropped.
bool closedByServer(int fd);

} // namespace testsupport
