#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <random>
#include <vector>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>

#include "platform/settings.h"
#include "tests/program/programrun.h"
#include "tests/support/ecmsim.h"
#include "tests/support/hex.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadedsim.h"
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

quint16 freeUdpPort(const QHostAddress& address) {
    QUdpSocket probe;
    return probe.bind(address, 0) ? probe.localPort() : 0;
}

// Every server of the Ethernet side on `server`, each at a port free a
// moment ago.
struct ServerPorts {
    quint16 interface = 0, threaded = 0, ecm = 0, discovery = 0;
};
ServerPorts placeServers(const QHostAddress& server) {
    ServerPorts p{freePort(server), freePort(server), freePort(server), freeUdpPort(server)};
    auto& m = platform::SettingsStore::machine();
    m.writeString(SystemSettingsKey, "EthernetInterfaceAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "EthernetInterfacePort", p.interface);
    m.writeString(SystemSettingsKey, "ThreadedTillServerAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "ThreadedTillServerPort", p.threaded);
    m.writeString(SystemSettingsKey, "ECMServerAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "ECMServerPort", p.ecm);
    m.writeString(SystemSettingsKey, "ECMDiscoveryAddress", server.toString());
    m.writeInteger(SystemSettingsKey, "ECMDiscoveryPort", p.discovery);
    return p;
}

bool hasRecord(const testsupport::InterfaceSimulator& sim, uint32_t tillId, const QByteArray& message) {
    for (const auto& r : sim.records())
        if (r.kind == 9 && r.tillId == tillId && r.message == message) return true;
    return false;
}

// A program folder whose settings block has the Ethernet till switch on,
// and the loopback address the program's servers are placed on.
class ProgramTillLinks : public ::testing::Test {
protected:
    const QString exe = programPath();
    QTemporaryDir runtime;
    testsupport::TempProgramFolder home;
    const QHostAddress server = testsupport::nextLoopbackAddress();

    void SetUp() override {
        ASSERT_TRUE(programFound(exe));
        platform::SettingsStore::reset();
        tillstore::SystemSettingsStruct block;
        block.SetDefaults();
        block.setEthernetTills(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
};

} // namespace

// With the settings block's Ethernet till switch on, the started program
// serves till interfaces: tills that come up on an interface without a
// record are asked for their information, and a till message is answered
// through the connection the till came up on.
TEST_F(ProgramTillLinks, TillInterfaceServesTillsFromTheStart) {
    const quint16 port = placeServers(server).interface;
    ASSERT_NE(port, 0);

    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(journalHas(home.path(), "Corvix Startup")) << run.process().readAllStandardError().toStdString();

    testsupport::InterfaceSimulator sim(testsupport::nextLoopbackAddress());
    ASSERT_TRUE(connectWhileStarting(sim, server, port)) << run.process().readAllStandardError().toStdString();

    // Two tills up on two slots: each without a record gets the request for
    // its information, on its own slot's record.
    sim.send(testsupport::hex("04 07 00 00 00 00 04 09 00 00 00 03"));
    ASSERT_TRUE(testsupport::waitFor([&] { return sim.records().size() >= 2; }));
    EXPECT_TRUE(hasRecord(sim, 7, QByteArray("R")));
    EXPECT_TRUE(hasRecord(sim, 9, QByteArray("R")));
    for (const auto& r : sim.records())
        if (r.tillId == 7) { EXPECT_EQ(r.wire, testsupport::hex("09 000000000000000000000000 07000000 00 0100 52")); }

    // A presence message from till 9 is routed back to it on that connection.
    sim.message(9, 3, testsupport::hex("0A"));
    EXPECT_TRUE(testsupport::waitFor([&] { return hasRecord(sim, 9, testsupport::hex("8A")); }));
    EXPECT_FALSE(hasRecord(sim, 7, testsupport::hex("8A")));
    EXPECT_FALSE(sim.protocolError());

    ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
    EXPECT_TRUE(testsupport::waitFor([&] { return sim.disconnected(); }));
    const QString journal = journalOf(home.path());
    EXPECT_TRUE(journal.contains("Ethernet Up" + sim.localAddress().toString())) << journal.toStdString();
    EXPECT_TRUE(journal.contains("Ethernet Down" + sim.localAddress().toString())) << journal.toStdString();
}

// The started program also serves interfaces of the older dialect on its
// threaded till server, answers ECM discovery (keeping the new ECM's record
// in its ECM store) and takes the ECM's identity; it closes them all and
// leaves no thread behind when asked to stop.
TEST_F(ProgramTillLinks, ThreadedServerAndEcmsAreServedFromTheStart) {
    const ServerPorts ports = placeServers(server);

    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(journalHas(home.path(), "Corvix Startup")) << run.process().readAllStandardError().toStdString();

    testsupport::ThreadedInterfaceSimulator interface(testsupport::nextLoopbackAddress(), 118);
    ASSERT_TRUE(connectWhileStarting(interface, server, ports.threaded))
        << run.process().readAllStandardError().toStdString();
    interface.send(testsupport::hex("04 07 00 00"));
    ASSERT_TRUE(testsupport::waitFor(
        [&] {
            if (!interface.records().isEmpty()) return true;
            interface.poll();
            return testsupport::waitFor([&] { return !interface.records().isEmpty(); }, 300);
        }));
    EXPECT_EQ(interface.records()[0].wire, testsupport::hex("09 00 00 07 00 00 01 00 52"));

    testsupport::EcmSimulator ecm(testsupport::nextLoopbackAddress());
    ecm.discover(server, ports.discovery, testsupport::hex("0E 01 00 00 00"));
    ASSERT_TRUE(testsupport::waitFor([&] { return !ecm.discoveryAnswers().isEmpty(); }));
    const QByteArray answer = ecm.discoveryAnswers()[0];
    ASSERT_EQ(answer.size(), 23);
    EXPECT_EQ(answer.left(3), testsupport::hex("0F") + char(ports.ecm & 0xFF) + char(ports.ecm >> 8));
    ASSERT_TRUE(connectWhileStarting(ecm, server, ports.ecm));
    links::ecm::Identity identity;
    identity.version = 211;
    identity.id = 1;
    identity.name = QByteArray(16, ' ');
    ecm.identify(identity);
    ASSERT_TRUE(testsupport::waitFor([&] { return ecm.items().size() >= 2; }));
    EXPECT_EQ(ecm.items()[0].wire, testsupport::hex("10"));
    EXPECT_EQ(ecm.items()[1].wire, testsupport::hex("09 00000000 0200 0A01"));
    EXPECT_FALSE(ecm.protocolError());
    EXPECT_FALSE(interface.protocolError());

    ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
    EXPECT_TRUE(testsupport::waitFor([&] { return interface.disconnected() && ecm.disconnected(); }));
    // The ECM store holds the ECM discovery created: the header and one record.
    EXPECT_GE(fileOf(home.file("Corvix.ecm")).size(), 150 + 340);
}

namespace {

// One of the running program's till servers as a hostile or unlucky client
// meets it: each interface a simulator of that server's dialect.
template <class Sim>
void closesUnfinishedRecordsAndRefusesBeyondTheCap(const QString& home, const QHostAddress& server, quint16 port,
                                                    const std::function<std::unique_ptr<Sim>()>& make,
                                                    const QByteArray& begunRecord,
                                                    const std::function<bool(Sim&, uint16_t)>& answersTill) {
    // A record begun and never finished closes its connection.
    const std::unique_ptr<Sim> trickler = make();
    ASSERT_TRUE(connectWhileStarting(*trickler, server, port));
    trickler->send(begunRecord);
    EXPECT_TRUE(testsupport::waitFor([&] { return trickler->disconnected(); }));
    EXPECT_TRUE(journalHas(home, "Closing Ethernet connection (record not completed in time): " +
                                     trickler->localAddress().toString()));

    // Two interfaces fill the cap in all; a third from another address is refused.
    const std::unique_ptr<Sim> first = make(), second = make(), third = make();
    ASSERT_TRUE(connectWhileStarting(*first, server, port));
    ASSERT_TRUE(connectWhileStarting(*second, server, port));
    first->deviceUp(7, 0);
    second->deviceUp(9, 0);
    EXPECT_TRUE(answersTill(*first, 7));
    EXPECT_TRUE(answersTill(*second, 9));
    third->connectTo(server, port);
    EXPECT_TRUE(testsupport::waitFor([&] { return third->disconnected(); }));
    EXPECT_TRUE(journalHas(home, "Ethernet connection refused (too many connections): " +
                                     third->localAddress().toString()));
    // The interfaces taken in keep trading.
    first->message(7, 0, testsupport::hex("0A"));
    EXPECT_TRUE(answersTill(*first, 7));
    EXPECT_FALSE(first->disconnected() || second->disconnected());
}

} // namespace

// The running program's till servers at the caps and time-outs of its
// machine settings: on the interface server and on the threaded server
// alike, a record begun and never finished closes its connection, and
// beyond the cap in all a connection from a new address is refused while
// the interfaces already in keep trading.
TEST_F(ProgramTillLinks, ServersCloseUnfinishedRecordsAndRefuseConnectionsBeyondTheCap) {
    const ServerPorts ports = placeServers(server);
    auto& m = platform::SettingsStore::machine();
    m.writeInteger(SystemSettingsKey, "EthernetInterfaceMaxConnections", 2);
    m.writeInteger(SystemSettingsKey, "EthernetInterfaceFrameTimeout", 500);
    m.writeInteger(SystemSettingsKey, "ThreadedTillServerFrameTimeout", 500);

    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(journalHas(home.path(), "Corvix Startup")) << run.process().readAllStandardError().toStdString();

    using testsupport::InterfaceSimulator;
    using testsupport::ThreadedInterfaceSimulator;
    {
        SCOPED_TRACE("interface server");
        closesUnfinishedRecordsAndRefusesBeyondTheCap<InterfaceSimulator>(
            home.path(), server, ports.interface,
            [] { return std::make_unique<InterfaceSimulator>(testsupport::nextLoopbackAddress()); },
            testsupport::hex("04 07"), [](InterfaceSimulator& sim, uint16_t till) {
                const bool answered = testsupport::waitFor([&] {
                    for (const auto& r : sim.records())
                        if (r.kind == 9 && r.tillId == till) return true;
                    return false;
                });
                sim.clearRecords();
                return answered;
            });
    }
    {
        SCOPED_TRACE("threaded server");
        closesUnfinishedRecordsAndRefusesBeyondTheCap<ThreadedInterfaceSimulator>(
            home.path(), server, ports.threaded,
            [] { return std::make_unique<ThreadedInterfaceSimulator>(testsupport::nextLoopbackAddress(), 118); },
            testsupport::hex("04 09"), [](ThreadedInterfaceSimulator& sim, uint16_t till) {
                const bool answered = testsupport::waitFor(
                    [&] {
                        for (const auto& r : sim.records())
                            if (r.tillId == till) return true;
                        sim.poll();
                        return testsupport::waitFor(
                            [&] {
                                for (const auto& r : sim.records())
                                    if (r.tillId == till) return true;
                                return false;
                            },
                            300);
                    });
                sim.clear();
                return answered;
            });
    }
    EXPECT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
}

// Random bytes on many connections to the running program's threaded till
// server, beside an interface that trades: no till record is added (a till
// comes into the store only by a message after its device up), and the
// interface's till is answered throughout.
TEST_F(ProgramTillLinks, RandomBytesOnTheThreadedServerAddNoTillBesideATradingInterface) {
    const ServerPorts ports = placeServers(server);
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(journalHas(home.path(), "Corvix Startup")) << run.process().readAllStandardError().toStdString();

    testsupport::ThreadedInterfaceSimulator good(testsupport::nextLoopbackAddress(), 118);
    ASSERT_TRUE(connectWhileStarting(good, server, ports.threaded));
    const auto answered = [&](const QByteArray& message) {
        const bool got = testsupport::waitFor(
            [&] {
                for (const auto& r : good.records())
                    if (r.tillId == 8 && r.message == message) return true;
                good.poll();
                return testsupport::waitFor(
                    [&] {
                        for (const auto& r : good.records())
                            if (r.tillId == 8 && r.message == message) return true;
                        return false;
                    },
                    300);
            });
        good.clear();
        return got;
    };
    good.deviceUp(8, 0);
    ASSERT_TRUE(answered("R"));

    std::mt19937 random(66);
    std::vector<int> hostile;
    for (int i = 0; i < 256; ++i) {
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& b : bytes) b = char(random() & 0xFF);
        const int fd = testsupport::rawConnection(testsupport::nextLoopbackAddress(), server, ports.threaded, bytes, true);
        if (fd >= 0) hostile.push_back(fd);
        if (i % 64 == 0) {
            good.message(8, 0, testsupport::hex("0A"));
            EXPECT_TRUE(answered(testsupport::hex("8A"))) << i;
        }
    }
    ASSERT_EQ(hostile.size(), 256u);
    // Each hostile connection is read to its end and closed by the server.
    int closed = 0;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            for (int& fd : hostile) {
                if (fd < 0) continue;
                if (testsupport::closedByServer(fd)) {
                    ::close(fd);
                    fd = -1;
                    ++closed;
                }
            }
            return closed == int(hostile.size());
        }))
        << closed;
    good.message(8, 0, testsupport::hex("0A"));
    EXPECT_TRUE(answered(testsupport::hex("8A")));
    EXPECT_FALSE(good.protocolError() || good.disconnected());
    // What parsed as a message of a till neither stored nor up on that
    // connection was dropped and said so.
    EXPECT_TRUE(journalHas(home.path(), "Till message dropped (till "));

    ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
    for (int fd : hostile)
        if (fd >= 0) ::close(fd);
    // The till store the program wrote at its end holds its header alone.
    EXPECT_LE(fileOf(home.file("Corvix.trm")).size(), 150);
}

// A record ECM discovery made is still removed when the program stops before
// its grace time ends and its ECM never identifies: the next start gives it
// the grace time again and removes it with its line; the record of an ECM
// that identified stays.
TEST_F(ProgramTillLinks, ADiscoveredEcmThatNeverIdentifiesIsRemovedAfterARestart) {
    const ServerPorts ports = placeServers(server);
    {
        ProgramRun run(exe, home.path(), runtime.path());
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(journalHas(home.path(), "Corvix Startup")) << run.process().readAllStandardError().toStdString();
        testsupport::EcmSimulator ecm(testsupport::nextLoopbackAddress());
        ecm.discover(server, ports.discovery, testsupport::hex("0E 01 00 00 00"));
        ecm.discover(server, ports.discovery, testsupport::hex("0E 02 00 00 00"));
        ASSERT_TRUE(testsupport::waitFor([&] { return ecm.discoveryAnswers().size() == 2; }));
        ASSERT_TRUE(connectWhileStarting(ecm, server, ports.ecm));
        links::ecm::Identity identity;
        identity.version = 211;
        identity.id = 2;
        identity.name = QByteArray(16, ' ');
        ecm.identify(identity);
        ASSERT_TRUE(testsupport::waitFor([&] { return ecm.items().size() >= 1; }));
        ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
    }
    EXPECT_EQ(fileOf(home.file("Corvix.ecm")).size(), 150 + 2 * 340);
    // The ID still waiting is kept in the program folder, whatever folder the
    // program was started from.
    EXPECT_EQ(fileOf(home.file("Corvix.ecm.pending")), QByteArray("1\n"));
    EXPECT_FALSE(journalOf(home.path()).contains("never identified after discovery"));

    platform::SettingsStore::machine().writeInteger(SystemSettingsKey, "ECMDiscoveryIdentifyTimeout", 1000);
    ProgramRun run(exe, home.path(), runtime.path());
    ASSERT_TRUE(run.started());
    // The grace time runs from the server's listen, which a start on a busy
    // machine may reach late: the wait for the removal begins there.
    testsupport::EcmSimulator probe(testsupport::nextLoopbackAddress());
    ASSERT_TRUE(connectWhileStarting(probe, server, ports.ecm, 60000))
        << run.process().readAllStandardError().toStdString();
    EXPECT_TRUE(testsupport::waitFor(
        [&] { return journalHas(home.path(), "ECM record removed (never identified after discovery), ID: 1"); },
        30000))
        << "journal:\n" << journalOf(home.path()).right(3000).toStdString() << "\nerrors:\n"
        << run.process().readAllStandardError().toStdString();
    ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
    EXPECT_FALSE(journalOf(home.path()).contains("never identified after discovery), ID: 2"));
    EXPECT_EQ(fileOf(home.file("Corvix.ecm")).size(), 150 + 340);
}
