#pragma once
// Distinct loopback addresses for simulated tills and ECMs: the servers tell
// connections apart by peer address, so two tills on one host must not share
// 127.0.0.1. Each call answers the next unused 127.0.0.x (x from 2).

#include <QHostAddress>

namespace testsupport {

QHostAddress nextLoopbackAddress();
// A TCP port on 127.0.0.1 that was free a moment ago.
quint16 freeTcpPort();

} // namespace testsupport
