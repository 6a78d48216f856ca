#include <gtest/gtest.h>
#include <atomic>
#include <random>
#include <sys/ioctl.h>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "links/ecmserver.h"
#include "links/ethernetservers.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "links/ethernetrecord.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tests/links/ethernetserverstest.h"
#include "tests/support/ecmsim.h"
#include "tests/support/hex.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/tillsink.h"
#include "tests/support/waitfor.h"

using namespace links;
using testsupport::EcmSimulator;
using testsupport::hex;
using testsupport::waitFor;

namespace {

using linkstest::SystemKey;

std::unique_ptr<tillstore::ListStruct> memoryEcmStore() {
    const tillstore::StoreSpec& s = tillstore::SpecOf(tillstore::StoreKind::ECM);
    return std::make_unique<tillstore::ListStruct>(s.capacity, s.recordSize, s.code, s.keyed, s.keyOffset,
                                                   s.keyLength, s.flagOffset, s.flagLength, s.countOffset,
                                                   s.elementSize);
}

links::ecm::Identity identityOf(uint32_t id, uint16_t version) {
    links::ecm::Identity i;
    i.version = version;
    i.id = id;
    i.name = QByteArray("BAR ECM         ");
    const uint8_t mask[4] = {255, 255, 255, 0}, host[4] = {192, 168, 1, 10};
    std::copy(mask, mask + 4, i.subnet);
    std::copy(host, host + 4, i.host);
    i.broadcast = 1;
    return i;
}

// The ECM server and discovery as the program starts them, on their own
// loopback address and free ports, with a memory-only ECM store.
class EcmServer : public linkstest::EthernetServersTest<EcmSimulator> {
protected:
    std::unique_ptr<tillstore::ListStruct> store = memoryEcmStore();

    void SetUp() override {
        EthernetServersTest::SetUp();
        tillstore::SystemSettings().setEthernetTills(0);
        auto& m = platform::SettingsStore::machine();
        m.writeString(SystemKey, "ECMServerAddress", address.toString());
        m.writeInteger(SystemKey, "ECMServerPort", 0);
        m.writeString(SystemKey, "ECMDiscoveryAddress", address.toString());
        m.writeInteger(SystemKey, "ECMDiscoveryPort", 0);
    }
    void start() {
        startServers();
        ASSERT_TRUE(servers->EcmServer() && servers->EcmServer()->listening() && servers->Discovery()->listening())
            << platform::takeUnsunkActivity().join('\n').toStdString();
        ecm().setEcmStore(store.get());
    }
    TWEZUZuvuro& ecm() { return *servers->EcmServer(); }
    EcmSimulator& connectSim(const QHostAddress& from = testsupport::nextLoopbackAddress()) {
        const size_t before = ecm().clients().size();
        EcmSimulator& s = addSim(ecm().serverPort(), from);
        EXPECT_TRUE(waitFor([&] { return s.connected() && ecm().clients().size() > before; }));
        return s;
    }
    // Connected and identified (firmware 200: no byte 16), its hello taken.
    EcmSimulator& identifiedSim(uint32_t id) {
        EcmSimulator& s = connectSim();
        s.identify(identityOf(id, 200));
        EXPECT_TRUE(waitFor([&] { return s.frames().size() == 1; }));
        s.clear();
        return s;
    }
    static bool queue(uint16_t till, const QByteArray& message, int type = 18) {
        return queueFor(till, message, type, 7, 9);
    }
    QStringList lines;
    bool linePosted(const QString& text) {
        lines += platform::takeUnsunkActivity();
        for (const QString& l : lines)
            if (l.contains(text)) return true;
        return false;
    }
};

} // namespace

// A discovery request from an unknown ECM creates its record and is answered
// with the ECM server's port, its address and the scrambled default password.
TEST_F(EcmServer, DiscoveryAnswersWithPortAddressAndPasswordAndCreatesTheRecord) {
    start();
    EcmSimulator sim(testsupport::nextLoopbackAddress());
    sim.discover(address, servers->Discovery()->localPort(), hex("0E 01 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return sim.discoveryAnswers().size() == 1; }));
    QByteArray reply = sim.discoveryAnswers()[0];
    ASSERT_EQ(reply.size(), 23);
    const platform::ByteView v(reply);
    EXPECT_EQ(v.u8(0), 0x0F);
    EXPECT_EQ(v.u16(1), ecm().serverPort());
    const quint32 ip = address.toIPv4Address();
    const char ipBytes[4] = {char(ip >> 24), char(ip >> 16), char(ip >> 8), char(ip)};
    EXPECT_EQ(reply.mid(3, 4), QByteArray(ipBytes, 4));
    QByteArray password = reply.mid(7, 16);
    links::ecm::UnscramblePassword(reinterpret_cast<uint8_t*>(password.data()), 16);
    EXPECT_EQ(password, tillstore::DefaultECMPassword().toLatin1().leftJustified(16, ' '));
    ASSERT_NE(ecm().ECMFindRecord(1), nullptr);
    EXPECT_TRUE(linePosted("ECM discovery answered, ID: 1"));

    // A first byte other than 14 gets nothing and no line.
    lines.clear();
    platform::takeUnsunkActivity();
    sim.discover(address, servers->Discovery()->localPort(), hex("0F 02 00 00 00"));
    sim.discover(address, servers->Discovery()->localPort(), hex("0E 03 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return sim.discoveryAnswers().size() == 2; }));
    EXPECT_EQ(ecm().ECMFindRecord(2), nullptr);
    EXPECT_FALSE(linePosted("never identified after discovery), ID: 2"));
}

// With new ECMs refused, an unknown ECM is told nothing; an ECM flagged not
// to be accepted neither; and discovery creates no more records than the
// ECM count allows.
TEST_F(EcmServer, DiscoveryRefusesUnknownFlaggedAndRecordsBeyondTheLimit) {
    auto& m = platform::SettingsStore::machine();
    m.writeInteger(SystemKey, "SystemAllowNewECMs", 0);
    start();
    EcmSimulator sim(testsupport::nextLoopbackAddress());
    const quint16 port = servers->Discovery()->localPort();
    sim.discover(address, port, hex("0E 01 00 00 00"));
    EXPECT_TRUE(waitFor([&] { return linePosted("ECM Connection refused (not accepting new connections), ID: 1"); }));
    EXPECT_EQ(ecm().ECMFindRecord(1), nullptr);

    m.writeInteger(SystemKey, "SystemAllowNewECMs", 1);
    m.writeInteger(SystemKey, "SystemECMCount", 2);
    links::ReadLinkSettings();
    servers->Start();
    ecm().setEcmStore(store.get());
    ASSERT_NE(ecm().ECMAddRecord(5), nullptr);
    tillstore::ECMStruct(platform::ByteView(ecm().ECMFindRecord(5), tillstore::ECMStruct::Size)).setAllowed(0);
    sim.discover(address, servers->Discovery()->localPort(), hex("0E 05 00 00 00"));
    EXPECT_TRUE(waitFor([&] { return linePosted("ECM Connection refused (Not an allowed ECM), ID: 5"); }));
    sim.discover(address, servers->Discovery()->localPort(), hex("0E 06 00 00 00"));
    sim.discover(address, servers->Discovery()->localPort(), hex("0E 07 00 00 00"));
    EXPECT_TRUE(waitFor([&] { return linePosted("ECM Connection refused (ECM record limit reached), ID: 7"); }));
    EXPECT_EQ(sim.discoveryAnswers().size(), 1);
    EXPECT_NE(ecm().ECMFindRecord(6), nullptr);
    EXPECT_EQ(ecm().ECMFindRecord(7), nullptr);
}

// With a list of its own, discovery answers only the hosts on it (its answer
// carries the ECM's password): another host gets nothing, no record is made
// for it, and the refusal is said.
TEST_F(EcmServer, DiscoveryAnswersOnlyTheHostsOfItsList) {
    const QHostAddress listed = testsupport::nextLoopbackAddress(), other = testsupport::nextLoopbackAddress();
    platform::SettingsStore::machine().writeString(SystemKey, "ECMDiscoveryHosts", "10.1.1.1 " + listed.toString());
    start();
    EcmSimulator stranger(other), known(listed);
    stranger.discover(address, servers->Discovery()->localPort(), hex("0E 08 00 00 00"));
    EXPECT_TRUE(waitFor([&] {
        return linePosted("ECM discovery refused (address not in ECMDiscoveryHosts), ID: 8, from " + other.toString());
    }));
    known.discover(address, servers->Discovery()->localPort(), hex("0E 09 00 00 00"));
    EXPECT_TRUE(waitFor([&] { return known.discoveryAnswers().size() == 1; }));
    EXPECT_TRUE(stranger.discoveryAnswers().isEmpty());
    EXPECT_EQ(ecm().ECMFindRecord(8), nullptr);
    EXPECT_NE(ecm().ECMFindRecord(9), nullptr);
}

// Identification copies the identity into the ECM record, sends the byte 16
// to firmware above 210 and then the hello 0A 01 for till 0.
TEST_F(EcmServer, IdentityFillsTheRecordAndIsAnsweredWith16ThenTheHello) {
    start();
    EcmSimulator& sim = connectSim();
    sim.identify(identityOf(0x1234, 211));
    ASSERT_TRUE(waitFor([&] { return sim.items().size() == 2; }));
    EXPECT_EQ(sim.items()[0].wire, hex("10"));
    EXPECT_EQ(sim.items()[1].wire, hex("09 00000000 0200 0A01"));
    uint8_t* found = ecm().ECMFindRecord(0x1234);
    ASSERT_NE(found, nullptr);
    const tillstore::ECMStruct r(platform::ByteView(found, tillstore::ECMStruct::Size));
    EXPECT_EQ(r.firmwareVersion(), 211);
    EXPECT_EQ(r.name(), QString("BAR ECM         "));
    EXPECT_EQ(r.dhcp(), 1);
    EXPECT_EQ(tillstore::ipText(r.bytes(), tillstore::ECMStruct::StaticIP), sim.localAddress().toString());
    EXPECT_EQ(tillstore::ipText(r.bytes(), tillstore::ECMStruct::SubnetMask), "255.255.255.0");
    EXPECT_EQ(tillstore::ipText(r.bytes(), tillstore::ECMStruct::HostIP), "192.168.1.10");
    EXPECT_EQ(r.broadcastForHost(), 1);
    EXPECT_FALSE(sim.protocolError());
}

// An unanswered request is resent twice, 2 s apart after identification,
// then fails with code 6; an answer settles it and the next frame follows at
// once; a type with the high bit goes out without it, 0x8A as it is.
TEST_F(EcmServer, OneMessageInFlightWithResendsReplyPairingAndTheHighBitRule) {
    start();
    EcmSimulator& sim = identifiedSim(77);
    // Every try is timed from before the till came up: a first try that a
    // busy machine delivers late must not make the second look early.
    const qint64 upAt = sim.elapsedMs();
    sim.send(hex("04 05 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return online(5); }));
    ASSERT_TRUE(waitFor([&] { return sink.failed.size() == 1; }, testsupport::WaitLimitAfter(15000)));
    const QList<EcmSimulator::Item> tries = sim.frames();
    ASSERT_EQ(tries.size(), 3);
    for (const auto& t : tries) EXPECT_EQ(t.wire, hex("09 05000000 0100 52"));
    for (int i = 1; i < 3; ++i) EXPECT_GE(tries[i].atMs - upAt, 1900 * i) << "try " << i;
    EXPECT_EQ(sink.failed[0][4], 5u);
    EXPECT_EQ(sink.failed[0][5], 6u);

    // Answered: the answer is passed on, the send reported, the next goes out.
    sim.clear();
    ASSERT_TRUE(queue(5, "R"));
    ASSERT_TRUE(queue(5, hex("85 01")));
    ASSERT_TRUE(queue(5, hex("8A")));
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 1; }));
    EXPECT_EQ(sim.frames().size(), 1);  // one in flight
    // The next goes out only after the answer: it arrives after the answer
    // left the simulator.
    const qint64 answeredAt = sim.elapsedMs();
    sim.message(5, "R-info");
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 2; }));
    EXPECT_GE(sim.frames()[1].atMs, answeredAt);
    EXPECT_EQ(sim.frames()[1].wire, hex("09 05000000 0200 05 01"));
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0][1], 7u);
    EXPECT_EQ(sink.sent[0][2], 9u);
    EXPECT_EQ(sink.sent[0][3], 18u);
    ASSERT_FALSE(sink.messages.isEmpty());
    EXPECT_EQ(sink.messages.back().message, QByteArray("R-info"));
    // 0x85 awaits an answer but is never resent; 0x8A awaits none.
    sim.message(5, hex("85"));
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 3; }));
    EXPECT_EQ(sim.frames()[2].wire, hex("09 05000000 0100 8A"));
    EXPECT_EQ(sink.sent.size(), 2);
    // Nothing is awaited after it: the next message goes out at once, with
    // no resend and no failure before it.
    ASSERT_TRUE(queue(5, hex("85 02")));
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 4; }));
    EXPECT_EQ(sim.frames()[3].wire, hex("09 05000000 0200 05 02"));
    EXPECT_EQ(sink.failed.size(), 1);
    EXPECT_FALSE(sim.protocolError());
}

// The answer to a '!' request reaches the dispatch as 0xA1; an answer for
// another till is passed on and the outstanding message keeps waiting; a
// failure record while nothing is outstanding is only journalled.
TEST_F(EcmServer, AnswersArePairedByTillAndAStrayFailureIsIgnored) {
    start();
    EcmSimulator& sim = identifiedSim(78);
    sim.deviceUp(6);
    ASSERT_TRUE(waitFor([&] { return online(6); }));
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 1; }));  // the information request
    sim.message(6, "R");
    ASSERT_TRUE(waitFor([&] { return sink.sent.size() == 1; }));
    sim.clear();
    sink.messages.clear();
    ASSERT_TRUE(queue(6, "!x"));
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 1; }));
    sim.message(8, "R8");
    ASSERT_TRUE(waitFor([&] { return sink.messages.size() == 1; }));
    EXPECT_EQ(sink.sent.size(), 1);
    sim.message(6, "Rz");
    ASSERT_TRUE(waitFor([&] { return sink.sent.size() == 2; }));
    EXPECT_EQ(sink.messages.back().message, hex("A1 7A"));

    const size_t failures = sink.failed.size();
    sim.sendFailed(3);
    EXPECT_TRUE(waitFor([&] { return linePosted("ECM send failure ignored, nothing outstanding (code 3)"); }));
    EXPECT_EQ(sink.failed.size(), failures);
}

// A message that awaits no answer is settled once it is out; a failure
// notice that comes while nothing is outstanding is the ECM's only word on
// it and applies to it: resent while resends are left, then reported failed
// with its tags. A further notice finds nothing to apply to.
TEST_F(EcmServer, AFailureNoticeAfterAMessageThatAwaitsNoAnswerAppliesToIt) {
    start();
    EcmSimulator& sim = identifiedSim(79);
    sim.deviceUp(6);
    ASSERT_TRUE(waitFor([&] { return online(6); }));
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 1; }));  // the information request
    sim.message(6, "R");
    ASSERT_TRUE(waitFor([&] { return sink.sent.size() == 1; }));
    sim.clear();
    ASSERT_TRUE(queueFor(6, hex("8A"), 18, 21, 22));
    ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 1; }));
    const QByteArray frame = sim.frames()[0].wire;
    EXPECT_EQ(frame, hex("09 06000000 0100 8A"));
    for (int resend = 1; resend <= 2; ++resend) {
        sim.sendFailed(4);
        ASSERT_TRUE(waitFor([&] { return sim.frames().size() == 1 + resend; })) << resend;
        EXPECT_EQ(sim.frames().back().wire, frame);
    }
    const qsizetype failures = sink.failed.size();
    sim.sendFailed(4);
    ASSERT_TRUE(waitFor([&] { return sink.failed.size() == failures + 1; }));
    const auto& f = sink.failed.back();
    EXPECT_EQ(f[1], 21u);  // count
    EXPECT_EQ(f[2], 22u);  // DB tag
    EXPECT_EQ(f[3], 18u);  // kind
    EXPECT_EQ(f[4], 6u);   // till
    EXPECT_EQ(f[5], 4u);   // the notice's code
    sim.sendFailed(4);
    EXPECT_TRUE(waitFor([&] { return linePosted("ECM send failure ignored, nothing outstanding (code 4)"); }));
    EXPECT_EQ(sink.failed.size(), failures + 1);
    EXPECT_EQ(sim.frames().size(), 3);
    EXPECT_FALSE(sim.protocolError());
}

// The ECM server and discovery follow the link settings the start of
// communications read, not what the settings store says later: a reopen of
// the servers keeps them.
TEST_F(EcmServer, TheServersKeepTheLinkSettingsReadAtTheStart) {
    auto& m = platform::SettingsStore::machine();
    m.writeInteger(SystemKey, "SystemECMCount", 3);
    m.writeInteger(SystemKey, "SystemAllowNewECMs", 0);
    m.writeInteger(SystemKey, "SystemSupportECMs", 1);
    links::ReadLinkSettings();
    m.writeInteger(SystemKey, "SystemECMCount", 9);
    m.writeInteger(SystemKey, "SystemAllowNewECMs", 1);
    m.writeInteger(SystemKey, "SystemSupportECMs", 0);
    servers = std::make_unique<links::EthernetServers>();
    servers->Start();
    ASSERT_TRUE(servers->EcmServer() && servers->EcmServer()->listening());
    EXPECT_EQ(ecm().options().ecmCount, 3);
    EXPECT_FALSE(ecm().options().allowNewEcms);

    links::ReadLinkSettings();   // now with ECM support off
    m.writeInteger(SystemKey, "SystemSupportECMs", 1);
    servers->Start();
    EXPECT_FALSE(servers->EcmServer()->listening());
    EXPECT_FALSE(servers->Discovery()->listening());
}

// Up to SystemECMCount ECMs may be connected at once; the next is refused.
TEST_F(EcmServer, ConnectionsBeyondTheEcmCountAreRefused) {
    platform::SettingsStore::machine().writeInteger(SystemKey, "SystemECMCount", 2);
    start();
    connectSim();
    connectSim();
    EcmSimulator extra(testsupport::nextLoopbackAddress());
    extra.connectTo(address, ecm().serverPort());
    EXPECT_TRUE(waitFor([&] { return extra.disconnected(); }));
    EXPECT_TRUE(linePosted("Closing existing Ethernet connection (Too many ECM connections): " +
                           extra.localAddress().toString()));
    EXPECT_EQ(ecm().clients().size(), 2);
}

// The watchdog at its defaults: an ECM that never sent anything gets the
// sync byte every 11 checks (5.5 s of the 500 ms timer) and stays; one that
// fell silent after traffic is closed at the first check more than 31 s
// after its last frame (33.5 s: a silent ECM is looked at every 11 checks).
// The checks are made here, each after 500 ms of the test clock's ticks.
TEST_F(EcmServer, WatchdogKeepsANeverTalkingEcmAndClosesASilentOne) {
    struct StepClock : platform::Clock {
        std::atomic<uint32_t> tick{100000};
        uint32_t ticks() const override { return tick.load(); }
    } clock;
    platform::ScopedClock scoped(&clock);
    start();
    servers->Timer2()->stop();
    EcmSimulator& quiet = connectSim();
    EcmSimulator& talker = connectSim();
    talker.syncRequest();
    ASSERT_TRUE(waitFor([&] { return talker.count(10) == 1; }));
    const uint32_t framedAt = clock.tick;
    quiet.clear();

    uint32_t closedAfter = 0;
    int syncs = 0;
    for (int check = 1; check <= 100 && !closedAfter; ++check) {
        clock.tick += uint32_t(EthernetServers::Timer2Interval);
        ecm().Watchdog();
        if (linePosted("Closing Ethernet connection (No traffic on connection): ")) closedAfter = clock.tick - framedAt;
        if (check % (TWEZUZuvuro::WatchdogIdleTicks + 1) == 1 && check > 1) {
            ++syncs;
            ASSERT_TRUE(waitFor([&] { return quiet.items().size() >= syncs; })) << "check " << check;
            EXPECT_EQ(quiet.items().size(), syncs) << "check " << check;
        }
    }
    EXPECT_EQ(closedAfter, 33500u);
    EXPECT_TRUE(linePosted("Closing Ethernet connection (No traffic on connection): " +
                           talker.localAddress().toString()));
    EXPECT_TRUE(waitFor([&] { return talker.disconnected(); }));
    EXPECT_EQ(ecm().clients().size(), 1u);
    EXPECT_TRUE(quiet.connected());
    EXPECT_EQ(syncs, 6);
    for (const EcmSimulator::Item& item : quiet.items()) EXPECT_EQ(item.kind, 10);
}

// The age of the last frame is read on the steady tick: a wall clock set a
// day ahead closes nothing, 31 s of ticks without a frame close the ECM at
// the next check. The watchdog's ticks are driven by hand here.
TEST_F(EcmServer, TheSilenceOfAnEcmIsMeasuredOnTheSteadyTickNotTheWallClock) {
    struct SteppedClock : platform::Clock {
        std::atomic<uint32_t> tickAhead{0};
        QDateTime now() const override { return platform::Clock::now().addDays(1); }
        uint32_t ticks() const override { return platform::Clock::ticks() + tickAhead.load(); }
    } stepped;
    platform::ScopedClock scoped(&stepped);
    start();
    EcmSimulator& talker = connectSim();
    talker.syncRequest();
    ASSERT_TRUE(waitFor([&] { return talker.count(10) == 1; }));
    const auto checks = [&] {
        for (int i = 0; i <= TWEZUZuvuro::WatchdogIdleTicks + 1; ++i) ecm().Watchdog();
    };
    checks();
    EXPECT_TRUE(waitFor([&] { return talker.count(10) >= 2; }));
    // Still served: a request sent after the checks is answered (a close
    // they decided would have come first).
    const int answered = talker.count(10);
    talker.syncRequest();
    EXPECT_TRUE(waitFor([&] { return talker.count(10) == answered + 1; }));
    EXPECT_FALSE(talker.disconnected());
    EXPECT_FALSE(linePosted("No traffic on connection"));
    stepped.tickAhead = uint32_t(TTcpECMClient::NoTrafficSeconds) * 1000 + 500;
    checks();
    EXPECT_TRUE(waitFor([&] { return talker.disconnected(); }));
    EXPECT_TRUE(linePosted("Closing Ethernet connection (No traffic on connection): " +
                           talker.localAddress().toString()));
}

// What an ECM sent and the server has not read yet is traffic: a watchdog
// tick that comes before the socket's read (a main thread held up) finds
// the last frame read 31 s old, yet closes nothing while bytes wait, and
// the waiting request is answered once the main thread reads it.
TEST_F(EcmServer, BytesWaitingUnreadAreTrafficToTheWatchdog) {
    struct SteppedClock : platform::Clock {
        std::atomic<uint32_t> tickAhead{0};
        uint32_t ticks() const override { return platform::Clock::ticks() + tickAhead.load(); }
    } stepped;
    platform::ScopedClock scoped(&stepped);
    start();
    EcmSimulator& talker = connectSim();
    talker.syncRequest();
    ASSERT_TRUE(waitFor([&] { return talker.count(10) == 1; }));
    TTcpECMClient* served = nullptr;
    for (TTcpECMClient* c : ecm().clients())
        if (c->peerAddress() == talker.localAddress().toString()) served = c;
    ASSERT_NE(served, nullptr);
    const int fd = int(served->socket()->socketDescriptor());
    stepped.tickAhead = uint32_t(TTcpECMClient::NoTrafficSeconds) * 1000 + 500;
    // Sent, and in the server's kernel buffer; no event runs meanwhile.
    talker.syncRequest();
    const auto waiting = [&] {
        int n = 0;
        return ::ioctl(fd, FIONREAD, &n) == 0 && n > 0;
    };
    for (int i = 0; i < testsupport::WaitLimitMs / 2 && !waiting(); ++i) QThread::msleep(2);
    ASSERT_TRUE(waiting());
    for (int i = 0; i <= TWEZUZuvuro::WatchdogIdleTicks + 1; ++i) ecm().Watchdog();
    EXPECT_FALSE(served->closing);
    EXPECT_FALSE(linePosted("No traffic on connection"));
    EXPECT_TRUE(waitFor([&] { return talker.count(10) == 2; }));
    // Still served: the next request is answered.
    talker.syncRequest();
    EXPECT_TRUE(waitFor([&] { return talker.count(10) == 3; }));
    EXPECT_FALSE(talker.disconnected());
    // Silent from here: 31 s of ticks later it goes.
    stepped.tickAhead = stepped.tickAhead.load() + uint32_t(TTcpECMClient::NoTrafficSeconds) * 1000 + 500;
    for (int i = 0; i <= TWEZUZuvuro::WatchdogIdleTicks + 1; ++i) ecm().Watchdog();
    EXPECT_TRUE(waitFor([&] { return talker.disconnected(); }));
    EXPECT_TRUE(linePosted("Closing Ethernet connection (No traffic on connection): " +
                           talker.localAddress().toString()));
}

// Ten ECMs with their tills, some dropped at random: no till stays online
// without its connection.
TEST_F(EcmServer, RandomDisconnectsLeaveNoTillOnlineWithoutItsEcm) {
    start();
    std::mt19937 random(20);
    for (int i = 0; i < 10; ++i) {
        EcmSimulator& s = identifiedSim(uint32_t(100 + i));
        s.deviceUp(uint16_t(2000 + i));
    }
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < 10; ++i)
            if (!online(uint16_t(2000 + i))) return false;
        return true;
    }));
    std::vector<bool> dropped(10, false);
    for (int i = 0; i < 10; ++i)
        if (random() % 2) {
            dropped[size_t(i)] = true;
            sims[size_t(i)]->abort();
        }
    EXPECT_TRUE(waitFor([&] {
        for (int i = 0; i < 10; ++i)
            if (online(uint16_t(2000 + i)) == dropped[size_t(i)]) return false;
        return true;
    }));
    servers->Stop();
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(online(uint16_t(2000 + i)));
}

// Discovery's record for an ECM that never identifies goes again after the
// grace time, with a line; one whose ECM identified stays.
TEST_F(EcmServer, DiscoveredRecordWithoutIdentificationIsRemovedAfterTheGraceTime) {
    platform::SettingsStore::machine().writeInteger(SystemKey, "ECMDiscoveryIdentifyTimeout", 400);
    start();
    EcmSimulator sim(testsupport::nextLoopbackAddress());
    const quint16 port = servers->Discovery()->localPort();
    sim.discover(address, port, hex("0E 01 00 00 00"));
    sim.discover(address, port, hex("0E 02 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return sim.discoveryAnswers().size() == 2; }));
    // A third, discovered after the second: its grace ends after the
    // second's.
    sim.discover(address, port, hex("0E 03 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return sim.discoveryAnswers().size() == 3; }));
    ASSERT_NE(ecm().ECMFindRecord(1), nullptr);
    identifiedSim(2);
    EXPECT_TRUE(waitFor([&] { return ecm().ECMFindRecord(1) == nullptr && ecm().ECMFindRecord(3) == nullptr; }));
    EXPECT_TRUE(linePosted("ECM record removed (never identified after discovery), ID: 1"));
    EXPECT_TRUE(linePosted("ECM record removed (never identified after discovery), ID: 3"));
    EXPECT_NE(ecm().ECMFindRecord(2), nullptr);
    EXPECT_FALSE(linePosted("never identified after discovery), ID: 2"));
}

// A record discovery made before a stop still goes when its ECM has not
// identified within the grace time (the default three minutes, on the
// steady tick) after the next start, with its line; the record of an ECM
// that identified stays, and so does the removal across a further start.
TEST_F(EcmServer, ADiscoveredRecordLeftByAStopIsRemovedAfterTheGraceTimeFromTheNextStart) {
    struct SteppedClock : platform::Clock {
        std::atomic<uint32_t> tickAhead{0};
        uint32_t ticks() const override { return platform::Clock::ticks() + tickAhead.load(); }
    } stepped;
    platform::ScopedClock scoped(&stepped);
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    struct Uninstall {
        ~Uninstall() { tillstore::RecordStores::install(nullptr); }
    } uninstall;
    // The program's own ECM store, on file in the program folder.
    const auto startOnFile = [&] {
        startServers();
        ASSERT_TRUE(servers->EcmServer() && servers->EcmServer()->listening() && servers->Discovery()->listening());
    };
    const auto restart = [&] {
        sims.clear();
        servers.reset();
        tillstore::RecordStores::install(nullptr);
        tillstore::RecordStores::install(tillstore::RecordStores::Create());
        startOnFile();
    };
    // In the program folder, whatever folder the program was started from.
    const QString pending = home.file(tillstore::RecordStores::instance()->store(tillstore::StoreKind::ECM).FileName() +
                                      ".pending");
    const QString inWorkingFolder =
        QDir::current().filePath(tillstore::RecordStores::instance()->store(tillstore::StoreKind::ECM).FileName() +
                                 ".pending");
    ASSERT_NE(QFileInfo(pending).absoluteFilePath(), QFileInfo(inWorkingFolder).absoluteFilePath());
    startOnFile();
    EcmSimulator sim(testsupport::nextLoopbackAddress());
    sim.discover(address, servers->Discovery()->localPort(), hex("0E 01 00 00 00"));
    sim.discover(address, servers->Discovery()->localPort(), hex("0E 02 00 00 00"));
    ASSERT_TRUE(waitFor([&] { return sim.discoveryAnswers().size() == 2; }));
    identifiedSim(2);
    EXPECT_EQ(platform::readWholeFile(pending).value_or("none"), QByteArray("1\n"));
    EXPECT_FALSE(QFile::exists(inWorkingFolder));

    restart();
    ASSERT_NE(ecm().ECMFindRecord(1), nullptr);
    ASSERT_NE(ecm().ECMFindRecord(2), nullptr);
    stepped.tickAhead = 179000;
    // Two of the grace checks find it not yet due.
    QTimer* grace = nullptr;
    for (QTimer* timer : ecm().findChildren<QTimer*>(Qt::FindDirectChildrenOnly))
        if (timer->interval() == TWEZUZuvuro::GraceCheckMs) grace = timer;
    ASSERT_NE(grace, nullptr);
    int graceChecks = 0;
    const QMetaObject::Connection counting = QObject::connect(grace, &QTimer::timeout, [&] { ++graceChecks; });
    EXPECT_TRUE(waitFor([&] { return graceChecks >= 2; }));
    QObject::disconnect(counting);
    EXPECT_NE(ecm().ECMFindRecord(1), nullptr);
    stepped.tickAhead = 180000 + TWEZUZuvuro::GraceCheckMs;
    EXPECT_TRUE(waitFor([&] { return ecm().ECMFindRecord(1) == nullptr; }));
    EXPECT_TRUE(linePosted("ECM record removed (never identified after discovery), ID: 1"));
    EXPECT_FALSE(linePosted("never identified after discovery), ID: 2"));
    EXPECT_FALSE(QFile::exists(pending));

    restart();
    EXPECT_EQ(ecm().ECMFindRecord(1), nullptr);
    EXPECT_NE(ecm().ECMFindRecord(2), nullptr);
}

// A connection streaming whole records is held to the read bound, and another
// ECM identifies and is answered meanwhile.
TEST_F(EcmServer, EndlessStreamIsHeldToTheReadBoundWhileAnotherEcmIsServed) {
    start();
    QTcpSocket hostile;
    hostile.bind(testsupport::nextLoopbackAddress());
    hostile.connectToHost(address, ecm().serverPort());
    ASSERT_TRUE(hostile.waitForConnected(testsupport::WaitLimitMs));
    ASSERT_TRUE(waitFor([&] { return ecm().clients().size() == 1; }));
    QTcpSocket* side = ecm().clients()[0]->socket();
    EXPECT_EQ(side->readBufferSize(), TWEZUZuvuro::ReadBufferBytes);
    QByteArray block;
    while (block.size() < 300000) block += hex("05 07 00 00 00");
    EcmSimulator& good = connectSim();
    good.identify(identityOf(3, 200));
    qint64 most = 0, streamed = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            if (hostile.bytesToWrite() < block.size()) {
                hostile.write(block);
                streamed += block.size();
            }
            most = std::max(most, side->bytesAvailable());
            return good.frames().size() == 1;
        }));
    EXPECT_GE(streamed, 2 * block.size());
    EXPECT_LE(most, TWEZUZuvuro::ReadBufferBytes);
    EXPECT_EQ(hostile.state(), QAbstractSocket::ConnectedState);
}
