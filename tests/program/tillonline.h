#pragma once
// The program started inside the test's process with one till online on its
// link: the till simulator connected to the program's till server, its device
// up, and the till's row in tblTillOnline.

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <QHostAddress>

#include "tests/program/inprocess.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/waitfor.h"

namespace programtest {

// `onlineRows` counts the rows of tblTillOnline through the test's own
// connection to the back office.
inline void startWithTillOnline(std::unique_ptr<shell::TfrmMain>& window,
                                std::unique_ptr<testsupport::InterfaceSimulator>& sim, const QHostAddress& server,
                                quint16 port, uint16_t till, const std::function<qint64()>& onlineRows) {
    startInProcess(window);
    sim = std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress());
    sim->connectTo(server, port);
    ASSERT_TRUE(testsupport::waitFor([&] { return sim->connected(); }));
    sim->deviceUp(till, 1);
    ASSERT_TRUE(testsupport::waitFor([&] { return onlineRows() > 0; }));
}

} // namespace programtest
