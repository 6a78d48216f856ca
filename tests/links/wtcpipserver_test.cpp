#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <vector>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "links/ethernetservers.h"
#include "links/listenacceptor.h"
#include "links/portslots.h"
#include "links/tillevents.h"
#include "links/wtcpipserver.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "platform/sockets.h"
#include "links/ethernetrecord.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/systemsettings.h"
#include "tests/links/ethernetserverstest.h"
#include "tests/support/hex.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/tillsink.h"
#include "tests/support/waitfor.h"

using namespace links;
using testsupport::hex;
using testsupport::InterfaceSimulator;
using testsupport::waitFor;

namespace {

using linkstest::SystemKey;

// The till interface server as the program starts it: switched on in the
// settings block, on its own loopback address and a free port.
class InterfaceServer : public linkstest::EthernetServersTest<InterfaceSimulator> {
protected:
    void SetUp() override {
        EthernetServersTest::SetUp();
        tillstore::SystemSettings().setEthernetTills(1);
        auto& m = platform::SettingsStore::machine();
        m.writeString(SystemKey, "EthernetInterfaceAddress", address.toString());
        m.writeInteger(SystemKey, "EthernetInterfacePort", 0);
        m.writeString(SystemKey, "ThreadedTillServerAddress", address.toString());
        m.writeInteger(SystemKey, "ThreadedTillServerPort", 0);
        m.writeInteger(SystemKey, "SystemSupportECMs", 0);
    }
    void start() {
        startServers();
        ASSERT_TRUE(servers->InterfaceServer() && servers->InterfaceServer()->listening())
            << platform::takeUnsunkActivity().join('\n').toStdString();
    }
    InterfaceSimulator& connectSim(const QHostAddress& from = testsupport::nextLoopbackAddress()) {
        InterfaceSimulator& s = addSim(servers->InterfaceServer()->serverPort(), from);
        EXPECT_TRUE(waitFor([&] { return s.connected(); }));
        return s;
    }
    size_t clientCount() const { return servers->InterfaceServer()->clients().size(); }
    bool linePosted(const QString& start) {
        for (const QString& l : platform::takeUnsunkActivity())
            if (l.startsWith(start)) return true;
        return false;
    }
};

} // namespace

TEST_F(InterfaceServer, TillWithoutARecordIsAskedForItsInformationAtTheNextTick) {
    start();
    InterfaceSimulator& sim = connectSim();
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    sim.send(hex("04 07 00 00 00 00"));
    // The ask is the first record the interface gets.
    ASSERT_TRUE(waitFor([&] { return !sim.records().isEmpty(); }));
    EXPECT_EQ(sim.records()[0].wire, hex("09 000000000000000000000000 07000000 00 0100 52"));
    EXPECT_FALSE(sim.protocolError());
    tillstore::SRMStruct e;
    ASSERT_TRUE(tillstore::OnlineTills()->FindTill(7, e));
    EXPECT_EQ(e.Port, PortSlots().EthernetSlot());
    EXPECT_EQ(e.Socket.Address, sim.localAddress().toString());
    EXPECT_EQ(e.Socket.Server, tillstore::esInterface);
    EXPECT_EQ(e.Socket.Connection, servers->InterfaceServer()->clients()[0]->number());
}

TEST_F(InterfaceServer, DeviceDownSendsADequeueNoticeOnlyFromVersion200) {
    start();
    for (uint16_t version : {210, 199}) {
        InterfaceSimulator& sim = connectSim();
        platform::takeUnsunkActivity();
        sim.version(version);
        sim.send(hex("04 07 00 00 00 00"));
        sim.send(hex("04 08 00 00 00 00"));
        ASSERT_TRUE(waitFor([&] { return sim.records().size() == 2; })) << version;
        sim.clearRecords();
        sim.send(hex("05 07 00 00 00 00"));
        // A marker behind the notice: a message for till 8 at low priority.
        ASSERT_TRUE(waitFor([&] {
            tillstore::SRMStruct e;
            return !tillstore::OnlineTills()->FindTill(7, e);
        }));
        tillstore::SRMStruct eight;
        ASSERT_TRUE(tillstore::OnlineTills()->FindTill(8, eight));
        ASSERT_TRUE(tillstore::QueueTillMessage(18, 0, 0, 8, 1, reinterpret_cast<const uint8_t*>("Q"), &eight, 0, 1));
        ASSERT_TRUE(waitFor([&] { return !sim.records().isEmpty() && sim.records().back().tillId == 8; }));
        const bool warned = linePosted("Unable to do Code upgrades with this version of ZUVAvazer. Requires v2.0.13+ "
                                       "or v2.1.0.1+");
        if (version >= 200) {
            ASSERT_EQ(sim.records().size(), 2);
            EXPECT_EQ(sim.records()[0].wire, hex("0D 00000000 00000000 FFFF0000 07000000"));
            EXPECT_FALSE(warned);
        } else {
            EXPECT_EQ(sim.records().size(), 1);
            EXPECT_TRUE(warned);
        }
        EXPECT_FALSE(sim.protocolError());
        tillstore::OnlineTills()->TillOffline(8);
    }
}

TEST_F(InterfaceServer, RecordsSentOneBytePerWriteAreDispatchedOnce) {
    start();
    InterfaceSimulator& sim = connectSim();
    const QByteArray full(256, 'm');
    // Length 00 00 carries 256 bytes.
    const QByteArray message = hex("06 0000 09000000") + full + hex("00 04");
    sim.sendBytewise(message + hex("07 01000000 02000000 03000000 0900 0000 05") +
                     hex("08 01000000 02000000 03000000 0900 0000 06 0A000000 0B000000"));
    ASSERT_TRUE(waitFor([&] { return sink.sent.size() == 1; }));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].till, 9);
    EXPECT_EQ(sink.messages[0].message, full);
    EXPECT_EQ(sink.messages[0].socket.Slot, 4);
    EXPECT_EQ(sink.messages[0].socket.Address, sim.localAddress().toString());
    const uint32_t port = uint32_t(PortSlots().EthernetSlot());
    ASSERT_EQ(sink.failed.size(), 1);
    EXPECT_EQ(sink.failed[0], (std::array<uint32_t, 6>{port, 1, 2, 3, 9, 5}));
    EXPECT_EQ(sink.sent[0], (std::array<uint32_t, 8>{port, 1, 2, 3, 9, 10, 11, 6}));
}

TEST_F(InterfaceServer, LostFramingClosesThatConnectionWithADumpAndNoBox) {
    start();
    InterfaceSimulator& good = connectSim();
    InterfaceSimulator& bad = connectSim();
    ASSERT_TRUE(waitFor([&] { return clientCount() == 2; }));
    bad.send(hex("06 0101 07000000") + QByteArray(20, 'x'));
    ASSERT_TRUE(waitFor([&] { return bad.disconnected(); }));
    const QStringList lines = platform::takeUnsunkActivity();
    ASSERT_FALSE(lines.filter("WTCPDEBUG: ReceivedData: Length 263, Data: |6|1|1|7|0|0|0|120").isEmpty())
        << lines.join('\n').toStdString();
    EXPECT_TRUE(sink.messages.isEmpty());
    good.message(3, 0, "S");
    ASSERT_TRUE(waitFor([&] { return sink.messages.size() == 1; }));
    EXPECT_TRUE(good.connected());
}

TEST_F(InterfaceServer, SecondConnectionFromAnAddressSupersedesTheFirstAndTillsStayWhileOneIsLeft) {
    start();
    const QHostAddress host = testsupport::nextLoopbackAddress();
    InterfaceSimulator& older = connectSim(host);
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    older.deviceUp(21, 0);
    ASSERT_TRUE(waitFor([&] { return !older.records().isEmpty(); }));
    InterfaceSimulator& newer = connectSim(host);
    ASSERT_TRUE(waitFor([&] { return clientCount() == 2; }));
    const auto& clients = servers->InterfaceServer()->clients();
    EXPECT_EQ(clients[0]->Tag.load(), 1);
    EXPECT_EQ(clients[1]->Tag.load(), 0);
    EXPECT_TRUE(linePosted(QStringLiteral("Ignoring existing Ethernet connection{TCP} (DUP connection): %1, "
                                          "Addresses {New}%2, {Old}%3")
                               .arg(host.toString())
                               .arg(clients[1]->number())
                               .arg(clients[0]->number())));
    EXPECT_TRUE(older.connected());
    tillstore::SRMStruct e;
    older.close();
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    EXPECT_TRUE(tillstore::OnlineTills()->FindTill(21, e));
    newer.close();
    ASSERT_TRUE(waitFor([&] { return clientCount() == 0; }));
    EXPECT_FALSE(tillstore::OnlineTills()->FindTill(21, e));
}

TEST_F(InterfaceServer, AllowListRefusesOtherAddressesAndLogsEachConnection) {
    const QHostAddress allowed = testsupport::nextLoopbackAddress();
    platform::SettingsStore::machine().writeString(SystemKey, "EthernetInterfaceHosts", allowed.toString() + ", 10.1.1.1");
    start();
    InterfaceSimulator& in = connectSim(allowed);
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    const QHostAddress other = testsupport::nextLoopbackAddress();
    sims.push_back(std::make_unique<InterfaceSimulator>(other));
    sims.back()->connectTo(address, servers->InterfaceServer()->serverPort());
    ASSERT_TRUE(waitFor([&] { return sims.back()->disconnected(); }));
    const QStringList lines = platform::takeUnsunkActivity();
    EXPECT_EQ(lines.filter("Ethernet connection refused (address not in EthernetInterfaceHosts): " + other.toString())
                  .size(),
              1);
    EXPECT_EQ(lines.filter("Ethernet Up" + allowed.toString() + ", Address ").size(), 1);
    EXPECT_EQ(clientCount(), 1u);
    EXPECT_TRUE(in.connected());
}

TEST_F(InterfaceServer, RefusedBindIsReportedAndAShortWriteShutsTheConnection) {
    struct Breaking : platform::SocketLayer {
        bool refuseListen = true;
        bool cutWrites = false;
        bool listen(QTcpServer& s, const QHostAddress& a, quint16 p, QString& error) override {
            if (refuseListen) {
                error = "address in use";
                return false;
            }
            return SocketLayer::listen(s, a, p, error);
        }
        qint64 write(QAbstractSocket& s, const char* d, qint64 n) override {
            return cutWrites ? SocketLayer::write(s, d, n / 2) : SocketLayer::write(s, d, n);
        }
    } layer;
    platform::ScopedSocketLayer scoped(&layer);
    servers = std::make_unique<EthernetServers>();
    servers->Start();
    EXPECT_TRUE(linePosted("Exception opening WTCPIPServer: address in use"));
    layer.refuseListen = false;
    servers->Start();
    ASSERT_TRUE(servers->InterfaceServer()->listening());
    InterfaceSimulator& sim = connectSim();
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    layer.cutWrites = true;
    sim.deviceUp(31, 0);
    ASSERT_TRUE(waitFor([&] { return sim.disconnected(); }));
    EXPECT_TRUE(sim.records().isEmpty());
}

// 200 interface connections, four behind each address, five tills on each:
// every message reaches its till and the server hears every till's messages
// from the connection it came up on; a connection that sends garbage is
// closed and the rest go on.
TEST_F(InterfaceServer, TwoHundredConnectionsCarryEveryMessageOnceToItsTill) {
    constexpr int Connections = 200, TillsEach = 5, Messages = 20;
    start();
    std::vector<QHostAddress> hosts;
    for (int i = 0; i < Connections / 4; ++i) hosts.push_back(testsupport::nextLoopbackAddress());
    std::vector<InterfaceSimulator*> list;
    for (int c = 0; c < Connections; ++c) list.push_back(&connectSim(hosts[size_t(c / 4)]));
    ASSERT_TRUE(waitFor([&] { return clientCount() == size_t(Connections); }));
    const auto tillOf = [](int c, int t) { return uint16_t(1000 + c * TillsEach + t); };
    for (int c = 0; c < Connections; ++c)
        for (int t = 0; t < TillsEach; ++t) list[size_t(c)]->deviceUp(tillOf(c, t), uint8_t(t));
    ASSERT_TRUE(waitFor([&] { return tillstore::OnlineTills()->Count() == Connections * TillsEach; }));
    // Wait for the information requests, then count only what follows.
    ASSERT_TRUE(waitFor(
        [&] {
            for (auto* s : list)
                if (s->records().size() < TillsEach) return false;
            return true;
        }));
    for (auto* s : list) s->clearRecords();

    InterfaceSimulator& garbage = connectSim(hosts[0]);
    garbage.send(hex("06 FFFF") + QByteArray(40, char(0xEE)));
    for (int c = 0; c < Connections; ++c)
        for (int t = 0; t < TillsEach; ++t) {
            tillstore::SRMStruct e;
            ASSERT_TRUE(tillstore::OnlineTills()->FindTill(tillOf(c, t), e));
            for (int m = 0; m < Messages; ++m) {
                const QByteArray body = "M" + QByteArray::number(m);
                ASSERT_TRUE(tillstore::QueueTillMessage(18, m, 0, e.TillID, int(body.size()),
                                                        reinterpret_cast<const uint8_t*>(body.constData()), &e, 1, 1));
                list[size_t(c)]->message(e.TillID, uint8_t(t), "S" + QByteArray::number(m));
            }
        }
    ASSERT_TRUE(waitFor([&] { return sink.messages.size() == Connections * TillsEach * Messages; }, 60000))
        << sink.messages.size();
    ASSERT_TRUE(waitFor(
        [&] {
            for (auto* s : list)
                if (s->records().size() < TillsEach * Messages) return false;
            return true;
        },
        60000));
    EXPECT_TRUE(garbage.disconnected());

    for (int c = 0; c < Connections; ++c) {
        InterfaceSimulator& s = *list[size_t(c)];
        EXPECT_FALSE(s.protocolError());
        EXPECT_TRUE(s.connected());
        ASSERT_EQ(s.records().size(), TillsEach * Messages) << c;
        std::map<uint32_t, int> next;
        for (const auto& r : s.records()) {
            EXPECT_GE(r.tillId, tillOf(c, 0));
            EXPECT_LE(r.tillId, tillOf(c, TillsEach - 1));
            EXPECT_EQ(r.message, "M" + QByteArray::number(next[r.tillId]));
            EXPECT_EQ(r.count, uint32_t(next[r.tillId]));
            ++next[r.tillId];
        }
    }
    std::map<uint16_t, int> nextIn;
    for (const testsupport::ReceivedTillMessage& r : sink.messages) {
        EXPECT_EQ(r.message, "S" + QByteArray::number(nextIn[r.till]++));
        tillstore::SRMStruct e;
        ASSERT_TRUE(tillstore::OnlineTills()->FindTill(r.till, e));
        EXPECT_EQ(r.socket.Connection, e.Socket.Connection);
    }
    for (const auto& [till, n] : nextIn) EXPECT_EQ(n, Messages) << till;
}

// ---- hostile and unlucky clients ----

namespace {

// A raw client from an address of its own.
std::unique_ptr<QTcpSocket> rawClient(const QHostAddress& server, quint16 port,
                                      const QHostAddress& from = testsupport::nextLoopbackAddress()) {
    auto s = std::make_unique<QTcpSocket>();
    s->bind(from);
    s->connectToHost(server, port);
    EXPECT_TRUE(s->waitForConnected(3000));
    return s;
}

bool closedByServer(QTcpSocket& s, int timeoutMs) {
    return waitFor([&] { return s.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
}

} // namespace

TEST_F(InterfaceServer, EndlessStreamIsHeldToTheReadBoundWhileAnotherTillIsServed) {
    start();
    auto hostile = rawClient(address, servers->InterfaceServer()->serverPort());
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    QTcpSocket* side = servers->InterfaceServer()->clients()[0]->socket();
    EXPECT_EQ(side->readBufferSize(), TWTCPIPServer::ReadBufferBytes);
    // Version records: whole, valid and cheap, 3 bytes each.
    QByteArray block;
    for (int i = 0; i < 100000; ++i) block += hex("0B D2 00");
    InterfaceSimulator& good = connectSim();
    good.send(hex("04 07 00 00 00 00"));
    qint64 most = 0, streamed = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            if (hostile->bytesToWrite() < block.size()) {
                hostile->write(block);
                streamed += block.size();
            }
            most = std::max(most, side->bytesAvailable());
            return !good.records().isEmpty();
        }));
    EXPECT_TRUE(online(7));
    // The stream went on the whole time and the server never held more than its bound.
    EXPECT_GT(streamed, 2 * block.size());
    EXPECT_LE(most, TWTCPIPServer::ReadBufferBytes);
    EXPECT_EQ(hostile->state(), QAbstractSocket::ConnectedState);
}

// A device up no interface sends (for till 0, a till beyond 16 bits, a slot
// beyond the nine) closes the connection with a line, and nothing after it is
// taken; kinds the table does not name are one byte without action, and a
// well-formed device up still brings its till up.
TEST_F(InterfaceServer, GarbageDeviceUpClosesTheConnectionAndBringsNoTillUp) {
    start();
    struct Case {
        const char* bytes;
        const char* line;  // null: the till comes up
    };
    for (const Case& k : {Case{"04 00 00 00 00 00", "(device up for till 0 slot 0)"},
                          Case{"04 09 00 01 00 00", "(device up for till 65545 slot 0)"},
                          Case{"04 09 00 00 00 09", "(device up for till 9 slot 9)"},
                          Case{"04 09 00 00 00 FF 04 09 00 00 00 00", "(device up for till 9 slot 255)"},
                          Case{"00 01 02 03 09 0A 0C 0E FF 04 09 00 00 00 08", nullptr},
                          Case{"04 09 00 00 00 08", nullptr}}) {
        auto c = rawClient(address, servers->InterfaceServer()->serverPort());
        ASSERT_TRUE(waitFor([&] { return clientCount() == 1; })) << k.bytes;
        platform::takeUnsunkActivity();
        c->write(hex(k.bytes));
        if (k.line) {
            EXPECT_TRUE(closedByServer(*c, testsupport::WaitLimitAfter(3000))) << k.bytes;
            EXPECT_TRUE(linePosted(QStringLiteral("Closing Ethernet connection ") + k.line)) << k.bytes;
            EXPECT_FALSE(online(9)) << k.bytes;
        } else {
            EXPECT_TRUE(waitFor([&] { return online(9); })) << k.bytes;
            EXPECT_EQ(c->state(), QAbstractSocket::ConnectedState) << k.bytes;
        }
        c.reset();
        ASSERT_TRUE(waitFor([&] { return clientCount() == 0 && !online(9); })) << k.bytes;
    }
}

// Connections that send random bytes: each is closed at its first garbage,
// none brings a till up or hands a message to the dispatch, and an interface
// trading meanwhile keeps its till.
TEST_F(InterfaceServer, RandomBytesBringNoTillUpAndEveryConnectionIsClosed) {
    start();
    InterfaceSimulator& good = connectSim();
    good.deviceUp(21, 0);
    ASSERT_TRUE(waitFor([&] { return online(21); }));
    tillstore::TActiveTills* seen = tillstore::SeenTills();
    const int onlineBefore = tillstore::OnlineTills()->Count(), seenBefore = seen ? seen->Count() : 0;
    std::mt19937 random(66);
    std::vector<std::unique_ptr<QTcpSocket>> hostile;
    for (int i = 0; i < 64; ++i) {
        hostile.push_back(rawClient(address, servers->InterfaceServer()->serverPort()));
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& b : bytes) b = char(random() & 0xFF);
        hostile.back()->write(bytes);
    }
    EXPECT_TRUE(waitFor([&] {
        for (auto& h : hostile)
            if (h->state() != QAbstractSocket::UnconnectedState) return false;
        return true;
    }));
    hostile.clear();
    EXPECT_TRUE(waitFor([&] { return clientCount() == 1; }));
    EXPECT_EQ(tillstore::OnlineTills()->Count(), onlineBefore);
    EXPECT_TRUE(online(21));
    if (seen) { EXPECT_EQ(seen->Count(), seenBefore); }
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_TRUE(good.connected());
}

TEST_F(InterfaceServer, AConnectionWhoseAnswersPileUpWaitsToBeReadUntilTheyGoOut) {
    platform::SettingsStore::machine().writeInteger(SystemKey, "EthernetInterfaceMaxQueuedRecords", 200);
    start();
    auto hostile = rawClient(address, servers->InterfaceServer()->serverPort());
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    TTcpSrvClient* side = servers->InterfaceServer()->clients()[0];
    // More answers wait for the connection than go out in many ticks.
    const QByteArray answer = links::MakeNewTillMessage(0, 0, 1, 9, false, QByteArray(1, char(0x8A)));
    for (int i = 0; i < 50000; ++i) side->queue(1)->Push(answer, 1);
    // What it sends now waits in the kernel: its till does not come up.
    hostile->write(links::MakeInDeviceUp(links::Dialect::Current, 9, 1));
    ASSERT_TRUE(waitFor([&] { return side->readHeld; }));
    // Two ticks send answers and find the queue still above half: held on,
    // its till is not read.
    const int queued = side->queuedRecords();
    ASSERT_TRUE(waitFor([&] { return side->queuedRecords() <= queued - 2 * TWTCPIPServer::RecordsPerTick; }));
    EXPECT_TRUE(side->readHeld);
    EXPECT_FALSE(online(9));
    EXPECT_EQ(hostile->state(), QAbstractSocket::ConnectedState);
    // Once its answers have gone (below half the bound) it is read again.
    side->queue(1)->RemoveIf([](const QByteArray&) { return true; });
    EXPECT_TRUE(waitFor([&] { return online(9); }));
    EXPECT_FALSE(side->readHeld);
}

TEST_F(InterfaceServer, CapsCloseTheOldestSupersededConnectionFirstAndThenRefuse) {
    auto& m = platform::SettingsStore::machine();
    m.writeInteger(SystemKey, "EthernetInterfaceMaxPerHost", 2);
    m.writeInteger(SystemKey, "EthernetInterfaceMaxConnections", 3);
    start();
    const quint16 port = servers->InterfaceServer()->serverPort();
    const QHostAddress a = testsupport::nextLoopbackAddress();
    // Three from one address: the third closes the first (superseded), and the
    // interface that reconnects is never locked out.
    auto a1 = rawClient(address, port, a);
    ASSERT_TRUE(waitFor([&] { return clientCount() == 1; }));
    auto a2 = rawClient(address, port, a);
    ASSERT_TRUE(waitFor([&] { return clientCount() == 2; }));
    auto a3 = rawClient(address, port, a);
    EXPECT_TRUE(closedByServer(*a1, testsupport::WaitLimitAfter(3000)));
    ASSERT_TRUE(waitFor([&] { return clientCount() == 2; }));
    EXPECT_EQ(a2->state(), QAbstractSocket::ConnectedState);
    EXPECT_TRUE(linePosted("Closing Ethernet connection (too many connections from that address)"));
    // Total of three: the next new address takes the place of the superseded a2 ...
    auto b = rawClient(address, port);
    ASSERT_TRUE(waitFor([&] { return clientCount() == 3; }));
    auto c = rawClient(address, port);
    EXPECT_TRUE(closedByServer(*a2, testsupport::WaitLimitAfter(3000)));
    ASSERT_TRUE(waitFor([&] { return clientCount() == 3; }));
    // ... and with none superseded left, and a till up on each, a fourth is refused.
    uint16_t till = 21;
    for (QTcpSocket* s : {a3.get(), b.get(), c.get()}) s->write(links::MakeInDeviceUp(links::Dialect::Current, till++, 0));
    ASSERT_TRUE(waitFor([&] { return online(21) && online(22) && online(23); }));
    platform::takeUnsunkActivity();
    auto d = rawClient(address, port);
    EXPECT_TRUE(closedByServer(*d, testsupport::WaitLimitAfter(3000)));
    EXPECT_TRUE(linePosted("Ethernet connection refused (too many connections): "));
    EXPECT_EQ(clientCount(), 3);
    for (QTcpSocket* s : {a3.get(), b.get(), c.get()}) EXPECT_EQ(s->state(), QAbstractSocket::ConnectedState);
}

// Connections that say their version and bring no till up hold no room: at
// the cap in all the oldest of them makes room for a new one, and each is
// closed when its time without a till is up; an interface that brought a
// till up stays.
TEST_F(InterfaceServer, AConnectionThatBringsNoTillUpMakesRoomAtTheCapAndGoesInTime) {
    auto& m = platform::SettingsStore::machine();
    m.writeInteger(SystemKey, "EthernetInterfaceMaxConnections", 3);
    start();
    quint16 port = servers->InterfaceServer()->serverPort();
    auto carrying = rawClient(address, port);
    carrying->write(hex("0B D2 00") + links::MakeInDeviceUp(links::Dialect::Current, 31, 0));
    ASSERT_TRUE(waitFor([&] { return online(31); }));
    auto silent1 = rawClient(address, port);
    auto silent2 = rawClient(address, port);
    for (QTcpSocket* s : {silent1.get(), silent2.get()}) s->write(hex("0B D2 00"));
    ASSERT_TRUE(waitFor([&] { return clientCount() == 3; }));
    platform::takeUnsunkActivity();
    auto joiner = rawClient(address, port);
    EXPECT_TRUE(closedByServer(*silent1, testsupport::WaitLimitAfter(3000)));
    EXPECT_TRUE(linePosted("Closing Ethernet connection (too many connections): " + silent1->localAddress().toString()));
    joiner->write(links::MakeInDeviceUp(links::Dialect::Current, 32, 0));
    EXPECT_TRUE(waitFor([&] { return online(32); }));
    EXPECT_EQ(silent2->state(), QAbstractSocket::ConnectedState);

    // With a time of its own without a till (the servers open again).
    m.writeInteger(SystemKey, "EthernetInterfaceTillUpTimeout", 400);
    servers->Start();
    port = servers->InterfaceServer()->serverPort();
    auto silent = rawClient(address, port);
    auto up = rawClient(address, port);
    silent->write(hex("0B D2 00"));
    up->write(hex("0B D2 00") + links::MakeInDeviceUp(links::Dialect::Current, 33, 0));
    ASSERT_TRUE(waitFor([&] { return online(33); }));
    EXPECT_TRUE(closedByServer(*silent, testsupport::WaitLimitAfter(5000)));
    EXPECT_TRUE(linePosted("Closing Ethernet connection (no till up since it connected): " +
                           silent->localAddress().toString()));
    // The interface with a till is served on, past its own time: two
    // messages, each after the last has arrived, are a send-timer tick
    // (500 ms) apart at least.
    for (int i = 0; i < 2; ++i) {
        up->readAll();
        EXPECT_TRUE(queueFor(33, hex("8A"), 18, 0, 0));
        EXPECT_TRUE(waitFor([&] { return up->bytesAvailable() > 0; })) << i;
    }
    EXPECT_EQ(up->state(), QAbstractSocket::ConnectedState);
}

// A device down counts only from the connection its till is up on; from any
// other it takes nothing queued for the till and the till stays up. Once the
// till's own connection has gone, another of the same address carries it on.
TEST_F(InterfaceServer, ADeviceDownCountsOnlyFromTheConnectionTheTillIsUpOn) {
    start();
    const QHostAddress host = testsupport::nextLoopbackAddress();
    InterfaceSimulator& own = connectSim(host);
    own.deviceUp(7, 0);
    ASSERT_TRUE(waitFor([&] { return !own.records().isEmpty(); }));
    own.clearRecords();
    // The send timer holds the queue while the strangers speak.
    servers->Timer2()->stop();
    ASSERT_TRUE(queueFor(7, hex("8A"), 18, 0, 0));
    const auto queued = [&] { return servers->InterfaceServer()->clients()[0]->queuedRecords(); };
    ASSERT_EQ(queued(), 1);
    struct Case {
        const char* name;
        QHostAddress from;
    } cases[] = {{"another address", testsupport::nextLoopbackAddress()}, {"a newer connection of that address", host}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InterfaceSimulator& stranger = connectSim(c.from);
        platform::takeUnsunkActivity();
        stranger.version(210);
        stranger.deviceDown(7);
        ASSERT_TRUE(waitFor([&] {
            return linePosted(QStringLiteral("Device Down 7 ignored (the till is not up on this connection): ") +
                              c.from.toString());
        }));
        EXPECT_TRUE(online(7));
        EXPECT_EQ(queued(), 1) << "the till's message is still queued";
    }
    servers->Timer2()->start();
    ASSERT_TRUE(waitFor([&] { return !own.records().isEmpty(); }));
    EXPECT_EQ(own.records()[0].message, hex("8A"));

    // Its own connection gone, the newer one of that address takes it down.
    own.close();
    ASSERT_TRUE(waitFor([&] { return clientCount() == 2; }));
    EXPECT_TRUE(online(7));
    sims.back()->deviceDown(7);
    EXPECT_TRUE(waitFor([&] { return !online(7); }));
}

TEST_F(InterfaceServer, SlowRecordAndSilentConnectionAreClosedAndAnIdentifiedOneStays) {
    auto& m = platform::SettingsStore::machine();
    m.writeInteger(SystemKey, "EthernetInterfaceFrameTimeout", 300);
    m.writeInteger(SystemKey, "EthernetInterfaceIdentifyTimeout", 600);
    start();
    const quint16 port = servers->InterfaceServer()->serverPort();
    auto slow = rawClient(address, port);
    auto silent = rawClient(address, port);
    auto known = rawClient(address, port);
    // Silent too, and taken in after the identified one: its identify time
    // ends after that one's would.
    auto later = rawClient(address, port);
    ASSERT_TRUE(waitFor([&] { return clientCount() == 4; }));
    known->write(hex("0B D2 00"));
    // A whole record, then the first byte of the next one, and one more every 100 ms.
    slow->write(hex("0B D2 00 04"));
    QElapsedTimer t;
    t.start();
    const QByteArray rest = hex("07 00 00 00 00");
    int sent = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            if (sent < rest.size() && t.elapsed() > 100 * (sent + 1)) slow->write(rest.mid(sent++, 1));
            return slow->state() == QAbstractSocket::UnconnectedState;
        }));
    EXPECT_LT(sent, rest.size());
    EXPECT_FALSE(online(7));
    EXPECT_TRUE(closedByServer(*silent, testsupport::WaitLimitMs));
    EXPECT_TRUE(linePosted("Closing Ethernet connection (record not completed in time)"));
    EXPECT_TRUE(closedByServer(*later, testsupport::WaitLimitMs));
    EXPECT_EQ(known->state(), QAbstractSocket::ConnectedState);
    EXPECT_EQ(clientCount(), 1);
}

namespace {

// Raw connects from addresses of their own that the kernel completes into
// the listening socket's backlog while no event of the test runs.
std::vector<int> connectsInTheBacklog(const QHostAddress& server, quint16 port, int count) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(testsupport::nextLoopbackAddress().toIPv4Address());
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(server.toIPv4Address());
        const int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        EXPECT_TRUE(r == 0 || errno == EINPROGRESS) << errno;
        fds.push_back(fd);
    }
    return fds;
}

// Counts the connections taken in at the moment a till's message arrives.
struct CountingSink : testsupport::RecordingSink {
    std::function<size_t()> takenIn;
    size_t atMessage = 0;
    void TillMessageReceived(int port, uint16_t till, const tillstore::EthernetSocket& s, int length,
                             const uint8_t* m) override {
        if (messages.isEmpty()) atMessage = takenIn();
        RecordingSink::TillMessageReceived(port, till, s, length, m);
    }
};

} // namespace

// Hundreds of connects waiting at once are taken in a batch per event, so
// the record an established interface sent meanwhile is read after a batch
// or two, not after all of them.
TEST_F(InterfaceServer, WaitingConnectsAreTakenInBatchesAndAnOpenInterfaceIsReadBetweenThem) {
    start();
    InterfaceSimulator& good = connectSim();
    good.send(hex("04 07 00 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return online(7) && clientCount() == 1; }));
    CountingSink counting;
    counting.takenIn = [&] { return clientCount(); };
    links::InstallTillEventSink(&counting);
    const int flood = 8 * TWTCPIPServer::AcceptBatch;
    const std::vector<int> fds = connectsInTheBacklog(address, servers->InterfaceServer()->serverPort(), flood);
    good.message(7, 0, hex("0A"));
    ASSERT_TRUE(waitFor([&] { return clientCount() == size_t(1 + flood) && !counting.messages.isEmpty(); }))
        << clientCount();
    EXPECT_LE(counting.atMessage, size_t(1 + 3 * TWTCPIPServer::AcceptBatch));
    links::InstallTillEventSink(&sink);
    for (int fd : fds) ::close(fd);
}

// With no descriptor left accepting fails: the server pauses accepting with
// one line instead of spinning on the readable listening socket, an open
// interface is still read, a retry that fails again adds no line, and once
// there are descriptors again the waiting connects are all taken in.
TEST_F(InterfaceServer, OutOfDescriptorsPausesAcceptingWithOneLineAndResumes) {
    start();
    InterfaceSimulator& good = connectSim();
    good.send(hex("04 07 00 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return online(7) && clientCount() == 1; }));
    sink.messages.clear();
    const std::vector<int> fds = connectsInTheBacklog(address, servers->InterfaceServer()->serverPort(), 5);
    platform::takeUnsunkActivity();
    const ListenAcceptor& acceptor = servers->InterfaceServer()->acceptor();
    const int refusedBefore = acceptor.refused();

    // Not one descriptor to spare: the limit is just past the highest one
    // open, and every free number below it is taken, again before each turn
    // of the event loop in case another thread closed one meanwhile. Put
    // back however the test ends.
    struct Exhaustion {
        rlimit old{};
        std::vector<int> held;
        bool tightened = false;
        bool tighten() {
            if (::getrlimit(RLIMIT_NOFILE, &old) != 0) return false;
            int highest = 2;
            for (const QString& name : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System))
                highest = std::max(highest, name.toInt());
            rlimit tight = old;
            tight.rlim_cur = rlim_t(highest + 1);
            tightened = ::setrlimit(RLIMIT_NOFILE, &tight) == 0;
            topUp();
            return tightened;
        }
        void topUp() {
            for (int fd; tightened && (fd = ::dup(0)) >= 0;) held.push_back(fd);
        }
        bool restore() {
            if (!tightened) return true;
            tightened = false;
            for (int fd : held) ::close(fd);
            held.clear();
            return ::setrlimit(RLIMIT_NOFILE, &old) == 0;
        }
        ~Exhaustion() { restore(); }
    } limit;
    ASSERT_TRUE(limit.tighten());
    ASSERT_EQ(::dup(0), -1);

    QStringList lines;
    const auto collect = [&] {
        limit.topUp();
        lines += platform::takeUnsunkActivity();
    };
    good.message(7, 0, hex("0A"));
    // The first refusal, and the open interface read meanwhile.
    const bool pausedAndRead = waitFor([&] {
        collect();
        return acceptor.refused() > refusedBefore && !sink.messages.isEmpty();
    });
    QElapsedTimer sinceFirst;
    sinceFirst.start();
    // The server tries twice more, refused each time: one pause after the other, not a spin.
    const bool retried = waitFor(
        [&] {
            collect();
            return acceptor.refused() >= refusedBefore + 3;
        },
        10 * ListenAcceptor::PauseMs);
    const qint64 twoRetries = sinceFirst.elapsed();
    const int refused = acceptor.refused() - refusedBefore;
    const size_t takenIn = clientCount();
    ASSERT_TRUE(limit.restore());
    lines += platform::takeUnsunkActivity();

    EXPECT_TRUE(pausedAndRead) << "refused " << refused << ", read " << sink.messages.size();
    EXPECT_TRUE(retried) << "refused " << refused;
    EXPECT_GE(twoRetries, qint64(ListenAcceptor::PauseMs)) << "the main thread spun: refused " << refused;
    EXPECT_EQ(takenIn, 1u);
    const auto pauseLines = [&] {
        return std::count_if(lines.begin(), lines.end(), [](const QString& l) { return l.contains("(accepting paused)"); });
    };
    EXPECT_EQ(pauseLines(), 1) << lines.join('\n').toStdString();
    // The next retry takes them all in, with no further line.
    EXPECT_TRUE(waitFor([&] { return clientCount() == 1 + fds.size(); }, 10 * ListenAcceptor::PauseMs)) << clientCount();
    lines += platform::takeUnsunkActivity();
    EXPECT_EQ(pauseLines(), 1) << lines.join('\n').toStdString();
    for (int fd : fds) ::close(fd);
}
