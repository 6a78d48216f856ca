#pragma once
// The program started inside the test's process with one till online on its
// link: the till simulator connected to the program's till server, its device
// up, and the till's row in tblTillOnline.

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <QHostAddress>

#include "framework/db/director.h"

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

// Tills of the back office at location row 101 besides the first till, each
// with the row ID 200 + its number, brought up on the interface in the slots
// after the first one. The caller waits for their rows of tblTillOnline.
inline void addTillsOnline(framework::db::TQtDatabaseDirector& director, testsupport::InterfaceSimulator& sim,
                           const std::vector<uint16_t>& tills) {
    for (uint16_t t : tills)
        ASSERT_TRUE(director
                        .Run(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, "
                                            "TerminalTypeID, MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) "
                                            "values (%1, %2, 'Till %2', 101, 0, '600', 1, 0, 0, 'N', '', 0)")
                                 .arg(200 + t)
                                 .arg(t))
                        ->IsSuccessful());
    for (size_t i = 0; i < tills.size(); ++i) sim.deviceUp(tills[i], uint8_t(i + 2));
}

} // namespace programtest
