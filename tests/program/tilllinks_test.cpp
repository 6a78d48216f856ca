#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTemporaryDir>

#include "platform/settings.h"
#include "tests/program/programrun.h"
#include "tests/support/hex.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/systemsettings.h"

using namespace programtest;

namespace {

const QString SystemSettingsKey = "Software\\Kelvo POS\\Corvix\\System Settings";

// A free port on `address` (the program gets it from its settings).
quint16 freePort(const QHostAddress& address) {
    QTcpServer probe;
    return probe.listen(address, 0) ? probe.serverPort() : 0;
}

bool hasRecord(const testsupport::InterfaceSimulator& sim, uint32_t tillId, const QByteArray& message) {
    for (const auto& r : sim.records())
        if (r.kind == 9 && r.tillId == tillId && r.message == message) return true;
    return false;
}

} // namespace

// With the settings block's Ethernet till switch on, the started program
// serves till interfaces: tills that come up on an interface without a
// record are asked for their information, and a till message is answered
// through the connection the till came up on.
TEST(ProgramTillLinks, TillInterfaceServesTillsFromTheStart) {
    const QString exe = programPath();
    if (exe.isEmpty()) GTEST_SKIP() << "CORVIX_TEST_BINARY_DIR is set by ctest";
    QTemporaryDir runtime;
    testsupport::TempProgramFolder home;
    platform::SettingsStore::reset();
    tillstore::SystemSettingsStruct block;
    block.SetDefaults();
    block.setEthernetTills(1);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    const QHostAddress server = testsupport::nextLoopbackAddress();
    const quint16 port = freePort(server);
    ASSERT_NE(port, 0);
    platform::SettingsStore::machine().writeString(SystemSettingsKey, "EthernetInterfaceAddress", server.toString());
    platform::SettingsStore::machine().writeInteger(SystemSettingsKey, "EthernetInterfacePort", port);

    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(journalHas(home.path(), "Corvix Startup")) << run.process().readAllStandardError().toStdString();

    testsupport::InterfaceSimulator sim(testsupport::nextLoopbackAddress());
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            if (sim.connected()) return true;
            sim.connectTo(server, port);
            return testsupport::waitFor([&] { return sim.connected(); }, 500);
        },
        15000))
        << run.process().readAllStandardError().toStdString();

    // Two tills up on two slots: each without a record gets the request for
    // its information, on its own slot's record.
    sim.send(testsupport::hex("04 07 00 00 00 00 04 09 00 00 00 03"));
    ASSERT_TRUE(testsupport::waitFor([&] { return sim.records().size() >= 2; }, 5000));
    EXPECT_TRUE(hasRecord(sim, 7, QByteArray("R")));
    EXPECT_TRUE(hasRecord(sim, 9, QByteArray("R")));
    for (const auto& r : sim.records())
        if (r.tillId == 7) EXPECT_EQ(r.wire, testsupport::hex("09 000000000000000000000000 07000000 00 0100 52"));

    // A presence message from till 9 is routed back to it on that connection.
    sim.message(9, 3, testsupport::hex("0A"));
    EXPECT_TRUE(testsupport::waitFor([&] { return hasRecord(sim, 9, testsupport::hex("8A")); }, 5000));
    EXPECT_FALSE(hasRecord(sim, 7, testsupport::hex("8A")));
    EXPECT_FALSE(sim.protocolError());

    ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
    EXPECT_TRUE(testsupport::waitFor([&] { return sim.disconnected(); }, 5000));
    const QString journal = journalOf(home.path());
    EXPECT_TRUE(journal.contains("Ethernet Up" + sim.localAddress().toString())) << journal.toStdString();
    EXPECT_TRUE(journal.contains("Ethernet Down" + sim.localAddress().toString())) << journal.toStdString();
}
