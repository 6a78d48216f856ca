// Hosts on the venue network that are not the site's till interfaces, met by
// the running program while its tills trade: a stranger's device down for a
// live till, a thousand connections that say their version and nothing more,
// hosts outside the threaded server's and discovery's lists, and a flood of
// connections whose lines would fill the journal.

#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>
#include <QRegularExpression>

#include "platform/settings.h"
#include "tests/program/salesite.h"
#include "tests/support/ecmsim.h"
#include "tests/support/hex.h"
#include "tests/support/threadedsim.h"

using namespace programtest;
using testsupport::hex;

namespace {

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

// The lines the servers post about connections, all of which the program
// holds to a bound.
const char* const ConnectionLineTexts[] = {
    "Ethernet Up",          "Ethernet Down",        "Ethernet connection refused", "Closing Ethernet connection",
    "Closing existing Ethernet connection",        "Ignoring existing Ethernet connection", "Device Down",
    "Brontel Version",      "Till message dropped", "Unable to do Code upgrades", "ECM Connection refused",
    "ECM discovery",        "Winsock error",        "DEBUG: ReceivedData",
};
bool isConnectionLine(const QString& line) {
    for (const char* t : ConnectionLineTexts)
        if (line.contains(QLatin1String(t))) return true;
    return false;
}
const QRegularExpression CountLine(QStringLiteral("Connections from .*: (\\d+) more lines were not journalled"));

// Room for a thousand raw connections in this process, whatever the
// machine's soft limit.
bool roomForDescriptors(rlim_t wanted) {
    rlimit l{};
    if (::getrlimit(RLIMIT_NOFILE, &l) != 0) return false;
    if (l.rlim_cur >= wanted) return true;
    if (l.rlim_max < wanted) return false;
    l.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_NOFILE, &l) == 0;
}

// The sale site with the threaded server, the ECM server and discovery on
// the site's own loopback address too.
class HostileHosts : public SaleSite {
protected:
    void SetUp() override {
        SaleSite::SetUp();
        auto& m = platform::SettingsStore::machine();
        m.writeString(SystemKey, "ThreadedTillServerAddress", server.toString());
        m.writeInteger(SystemKey, "ThreadedTillServerPort", threadedPort);
        m.writeString(SystemKey, "ECMServerAddress", server.toString());
        m.writeInteger(SystemKey, "ECMServerPort", testsupport::freeTcpPort());
        m.writeString(SystemKey, "ECMDiscoveryAddress", server.toString());
        m.writeInteger(SystemKey, "ECMDiscoveryPort", discoveryPort);
    }
    void setting(const char* name, int value) {
        platform::SettingsStore::machine().writeInteger(SystemKey, name, value);
        platform::SettingsStore::reset();
    }
    void setting(const char* name, const QString& value) {
        platform::SettingsStore::machine().writeString(SystemKey, name, value);
        platform::SettingsStore::reset();
    }
    // One sale of one item through the site's interface, answered.
    ::testing::AssertionResult trades(uint16_t till) {
        sendSale(till, itemSale(nextSale++, 0, 1));
        if (nextReply(till).left(1) == "A") return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "till " << till << " got no sale answer";
    }
    // Polls a threaded interface until a record for the till whose message
    // starts with `type` has come.
    static bool polledAnswer(testsupport::ThreadedInterfaceSimulator& sim, uint16_t till, char type) {
        const auto got = [&] {
            for (const auto& r : sim.records())
                if (r.tillId == till && r.message.startsWith(type)) return true;
            return false;
        };
        return testsupport::waitFor(
            [&] {
                if (got()) return true;
                sim.poll();
                return testsupport::waitFor(got, 300);
            });
    }
    // A journal line the program wrote (the journal is written once a second).
    bool journalled(const QString& text) const { return journalHas(home.path(), text); }

    quint16 threadedPort = testsupport::freeTcpPort();
    quint16 discoveryPort = testsupport::freeTcpPort();
    uint16_t nextSale = 200;
};

} // namespace

// A device down for a live till from a connection it is not up on (another
// host on the threaded server; another address after one version record on
// the interface server) is journalled as ignored: the till stays up and the
// answer queued for its sale still goes out. On the threaded server the
// answer waits for the interface's poll, so the stranger's device down
// arrives while it is queued.
TEST_F(HostileHosts, AStrangersDeviceDownNeitherTakesATillDownNorCostsItsAnswer) {
    start();
    testsupport::ThreadedInterfaceSimulator threaded(testsupport::nextLoopbackAddress(), 118);
    ASSERT_TRUE(connectWhileStarting(threaded, server, threadedPort));
    sim->deviceUp(8, 0);
    threaded.deviceUp(9, 0);
    ASSERT_TRUE(trades(8));
    ASSERT_TRUE(journalled(QStringLiteral(" Device Up, Port %1, 0, Device 9").arg(threaded.localAddress().toString())));

    struct Case {
        const char* server;
        uint16_t till;
        std::function<void(uint16_t sale)> sell;
        quint16 port;
        QByteArray strangerSays;
        std::function<::testing::AssertionResult()> answered;
    } cases[] = {
        {"threaded server", 9,
         [&](uint16_t sale) { threaded.message(9, 0, QByteArray(1, 'S') + itemSale(sale, 0, 1)); }, threadedPort,
         hex("05 09 00 00"),
         [&]() -> ::testing::AssertionResult {
             if (polledAnswer(threaded, 9, 'A')) return ::testing::AssertionSuccess();
             return ::testing::AssertionFailure() << "no answer polled";
         }},
        {"interface server", 8, [&](uint16_t sale) { sendSale(8, itemSale(sale, 0, 1)); }, port,
         hex("0B D2 00 05 08 00 00 00 00"),
         [&]() -> ::testing::AssertionResult {
             if (nextReply(8).left(1) == "A") return ::testing::AssertionSuccess();
             return ::testing::AssertionFailure() << "no answer";
         }},
    };
    std::vector<int> strangers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        const uint16_t sale = nextSale++;
        c.sell(sale);
        // The answer is queued (its line is written as it is).
        ASSERT_TRUE(journalled(QStringLiteral("Send sale delete %1 Sale ID %2").arg(c.till).arg(sale)));
        const QHostAddress stranger = testsupport::nextLoopbackAddress();
        strangers.push_back(testsupport::rawConnection(stranger, server, c.port, c.strangerSays));
        ASSERT_GE(strangers.back(), 0);
        EXPECT_TRUE(journalled(QStringLiteral("Device Down %1 ignored (the till is not up on this connection): %2")
                                   .arg(c.till)
                                   .arg(stranger.toString())));
        EXPECT_TRUE(c.answered());
        EXPECT_FALSE(journal().contains(QRegularExpression(QStringLiteral("Device Down %1\\r?$").arg(c.till),
                                                           QRegularExpression::MultilineOption)))
            << "the till was taken down";
        // The till trades on.
        c.sell(nextSale++);
        EXPECT_TRUE(c.answered());
    }
    EXPECT_FALSE(threaded.protocolError() || sim->protocolError());
    for (int fd : strangers) ::close(fd);
    EXPECT_EQ(run->terminate(), 0);
}

// A thousand connections from a thousand addresses, each saying its version
// and nothing more, hold no room on the interface server: a new interface
// that connects in the middle of them trades at once, each of them is closed
// when its time without a till is up (3 s here), and the new interface, which
// brought a till up, is still served afterwards.
TEST_F(HostileHosts, SilentIdentifiedConnectionsDoNotKeepANewTillOut) {
    ASSERT_TRUE(roomForDescriptors(1500)) << "this test holds a thousand connections";
    setting("EthernetInterfaceTillUpTimeout", 3000);
    start();
    sim->deviceUp(7, 0);
    ASSERT_TRUE(trades(7));
    std::vector<int> silent;
    for (int i = 0; i < 1000; ++i) {
        const int fd = testsupport::rawConnection(testsupport::nextLoopbackAddress(), server, port, hex("0B D2 00"));
        ASSERT_GE(fd, 0) << i;
        silent.push_back(fd);
    }
    connectInterface();
    sim->deviceUp(8, 0);
    EXPECT_TRUE(trades(8)) << "the new interface is kept out";
    int closed = 0;
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            for (int& fd : silent)
                if (fd >= 0 && testsupport::closedByServer(fd)) {
                    ::close(fd);
                    fd = -1;
                    ++closed;
                }
            return closed == int(silent.size());
        },
        60000))
        << closed << " of " << silent.size() << " closed";
    EXPECT_TRUE(trades(8));
    EXPECT_FALSE(sim->protocolError() || sim->disconnected());
    for (int fd : silent)
        if (fd >= 0) ::close(fd);
    EXPECT_EQ(run->terminate(), 0);
}

// The threaded server and ECM discovery with lists of their own: a host
// outside the list is refused with a line (and discovery sends it no answer,
// which would carry an ECM's password), a listed one is served.
TEST_F(HostileHosts, TheThreadedServerAndDiscoveryRefuseHostsOutsideTheirLists) {
    const QHostAddress listed = testsupport::nextLoopbackAddress(), other = testsupport::nextLoopbackAddress();
    setting("ThreadedTillServerHosts", listed.toString() + ", 10.1.1.1");
    setting("ECMDiscoveryHosts", listed.toString());
    start();
    testsupport::ThreadedInterfaceSimulator outside(other, 118);
    outside.connectTo(server, threadedPort);
    EXPECT_TRUE(testsupport::waitFor([&] { return outside.disconnected(); }));
    EXPECT_TRUE(journalled("Ethernet connection refused (address not in ThreadedTillServerHosts): " + other.toString()));
    testsupport::ThreadedInterfaceSimulator inside(listed, 118);
    ASSERT_TRUE(connectWhileStarting(inside, server, threadedPort));
    inside.deviceUp(40, 0);
    EXPECT_TRUE(polledAnswer(inside, 40, 'R')) << "a till without a record is asked for its information";

    testsupport::EcmSimulator stranger(other), known(listed);
    stranger.discover(server, discoveryPort, hex("0E 05 00 00 00"));
    EXPECT_TRUE(journalled("ECM discovery refused (address not in ECMDiscoveryHosts), ID: 5, from " + other.toString()));
    known.discover(server, discoveryPort, hex("0E 06 00 00 00"));
    EXPECT_TRUE(testsupport::waitFor([&] { return known.discoveryAnswers().size() == 1; }));
    EXPECT_TRUE(stranger.discoveryAnswers().isEmpty());
    EXPECT_TRUE(trades(7)) << "the site's interface trades on";
    EXPECT_EQ(run->terminate(), 0);
}

// A flood of hostile connections on every port (refused beyond the cap,
// saying old versions, taking a stranger's till down, sending a stranger
// till's message, asking discovery for ECMs past the limit) while a till
// trades: in one window (the whole run here) the journal gets at most 100
// lines about connections and at most eleven lines with the counts of the
// rest, which a clean stop writes.
TEST_F(HostileHosts, AFloodOfHostileConnectionsAddsABoundedNumberOfJournalLines) {
    setting("ConnectionLinesWindow", 3600000);
    setting("EthernetInterfaceMaxConnections", 4);
    start();
    sim->deviceUp(7, 0);
    ASSERT_TRUE(trades(7));
    // The interface server's room is taken by interfaces that carry tills.
    std::vector<std::unique_ptr<testsupport::InterfaceSimulator>> holders;
    for (uint16_t till = 8; till <= 10; ++till) {
        holders.push_back(std::make_unique<testsupport::InterfaceSimulator>(testsupport::nextLoopbackAddress()));
        ASSERT_TRUE(connectWhileStarting(*holders.back(), server, port));
        holders.back()->deviceUp(till, 0);
    }
    ASSERT_TRUE(journalled(QStringLiteral(" Device Up, Port %1, 0, Device 10").arg(holders.back()->localAddress().toString())));

    std::vector<QHostAddress> hosts;
    for (int i = 0; i < 100; ++i) hosts.push_back(testsupport::nextLoopbackAddress());
    testsupport::EcmSimulator asker(hosts[0]);
    int connections = 0;
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < int(hosts.size()); ++i) {
            const QHostAddress& from = hosts[size_t(i)];
            const int fds[] = {
                // Refused: the interface server is full.
                testsupport::rawConnection(from, server, port, hex("0B 96 00 05 07 00 00 00 00"), true),
                // An old version, a device down for a till up elsewhere, a
                // message from a till with no record.
                testsupport::rawConnection(from, server, threadedPort, hex("0B 96 00 05 07 00 00 06 01 63 00 0A 00 00"),
                                           true),
            };
            for (int fd : fds) {
                if (fd < 0) continue;
                ::close(fd);
                ++connections;
            }
        }
        for (uint32_t id = 1; id <= 50; ++id)
            asker.discover(server, discoveryPort, hex("0E") + QByteArray(reinterpret_cast<const char*>(&id), 1) +
                                                      hex("00 00 00"));
        EXPECT_TRUE(trades(7)) << round;
    }
    EXPECT_GT(connections, 1000);
    ASSERT_EQ(run->terminate(), 0);

    const QStringList lines = journal().split('\n');
    int about = 0, counts = 0;
    qint64 counted = 0;
    for (const QString& line : lines) {
        if (const QRegularExpressionMatch m = CountLine.match(line); m.hasMatch()) {
            ++counts;
            counted += m.captured(1).toLongLong();
        } else if (isConnectionLine(line)) {
            ++about;
        }
    }
    EXPECT_LE(about, 100);
    EXPECT_GE(counts, 1);
    EXPECT_LE(counts, 11);
    EXPECT_GT(counted, 1000) << "what was held back is counted";
    std::cout << "lines about connections journalled: " << about << ", count lines: " << counts
              << ", lines counted: " << counted << " (" << connections << " connections, 300 discovery requests)\n";
}
