#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <chrono>
#include <limits>
#include <random>
#include <thread>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QElapsedTimer>

#include "links/ethernetservers.h"
#include "links/tcpipserver.h"
#include "links/tillevents.h"
#include "platform/activity.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "links/ethernetrecord.h"
#include "services/programhooks.h"
#include "tillstore/activetills.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tests/links/ethernetserverstest.h"
#include "tests/support/hex.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/threadedsim.h"
#include "tests/support/tillsink.h"
#include "tests/support/waitfor.h"

using namespace links;
using testsupport::hex;
using testsupport::ThreadedInterfaceSimulator;
using testsupport::waitFor;

namespace {

using linkstest::SystemKey;

// The threaded till server as the program starts it: switched on by the
// settings block, on its own loopback address and a free port, its link
// version read from the settings as at start-up.
class ThreadedServer : public linkstest::EthernetServersTest<ThreadedInterfaceSimulator> {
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
        shell::ReadLinkVersion(tillstore::SystemSettings());
        startServers();
        ASSERT_TRUE(servers->ThreadedServer() && servers->ThreadedServer()->listening())
            << platform::takeUnsunkActivity().join('\n').toStdString();
    }
    void TearDown() override {
        sims.clear();
        servers.reset();
        EXPECT_EQ(TTCPIPServer::RunningReaders(), 0);
        EthernetServersTest::TearDown();
    }
    TTCPIPServer& server() { return *servers->ThreadedServer(); }
    ThreadedInterfaceSimulator& connectSim(int version = 118,
                                           const QHostAddress& from = testsupport::nextLoopbackAddress()) {
        const uint32_t newest = server().clients().empty() ? 0 : server().clients().back()->number();
        ThreadedInterfaceSimulator& s = addSim(server().serverPort(), from, version);
        EXPECT_TRUE(waitFor([&] {
            return s.connected() && !server().clients().empty() && server().clients().back()->number() != newest;
        }));
        return s;
    }
    static bool queue(uint16_t till, const QByteArray& message, int type = 18, int count = 0) {
        return queueFor(till, message, type, count, 0);
    }
    // A new interface brings till 8 up and trades: three rounds of a message
    // that reaches the dispatch and an answer that comes at the next poll.
    void tradeOnANewConnection() {
        ThreadedInterfaceSimulator& good = connectSim();
        good.deviceUp(8, 0);
        ASSERT_TRUE(waitFor([&] { return online(8); }));
        for (int round = 0; round < 3; ++round) {
            sink.messages.clear();
            good.clear();
            good.message(8, 0, QByteArray(1, char(0x0A)));
            ASSERT_TRUE(waitFor([&] { return !sink.messages.isEmpty(); })) << round;
            EXPECT_EQ(sink.messages.back().till, 8);
            ASSERT_TRUE(queue(8, QByteArray(1, char(0x8A))));
            good.poll();
            EXPECT_TRUE(waitFor([&] { return !good.records().isEmpty() && good.syncCount() > 0; })) << round;
        }
    }
    bool linePosted(const QString& text) {
        for (const QString& l : platform::takeUnsunkActivity())
            if (l.contains(text)) return true;
        return false;
    }
};

} // namespace

// With no link version in the settings an interface is read at 118: a till
// without a record is asked for its information at the next poll, in the
// 16-bit combined-tag layout, and the sync byte follows the acknowledgement.
TEST_F(ThreadedServer, DefaultVersionAnswersAPollWithTheQueuedRecordThenTheSyncByteAfterTheAck) {
    start();
    EXPECT_EQ(tillstore::SystemSettings().linkVersion(), 118);
    ThreadedInterfaceSimulator& sim = connectSim();
    sim.autoAck = false;
    sim.send(hex("04 07 00 00"));
    ASSERT_TRUE(waitFor([&] { return online(7); }));
    sim.poll();
    ASSERT_TRUE(waitFor([&] { return sim.records().size() == 1; }));
    EXPECT_EQ(sim.records()[0].wire, hex("09 00 00 07 00 00 01 00 52"));
    // Until the interface acknowledges, nothing else comes: the sync byte
    // arrives after the acknowledgement left the interface.
    EXPECT_EQ(sim.syncCount(), 0);
    const qint64 acknowledgedAt = sim.elapsedMs();
    sim.send(hex("00 00"));
    ASSERT_TRUE(waitFor([&] { return sim.syncCount() == 1; }));
    ASSERT_EQ(sim.items().size(), 2);
    EXPECT_GE(sim.items()[1].atMs, acknowledgedAt);
    EXPECT_FALSE(sim.items()[0].sync);

    // A poll with nothing queued gets the sync byte alone.
    sim.clear();
    sim.poll();
    ASSERT_TRUE(waitFor([&] { return sim.syncCount() == 1; }));
    EXPECT_TRUE(sim.records().isEmpty());
    EXPECT_FALSE(sim.protocolError());
    EXPECT_TRUE(sink.onMainThread);
}

// About ten seconds without a byte from the interface close the connection,
// and its tills go offline with it.
TEST_F(ThreadedServer, TenSecondsOfSilenceCloseTheConnection) {
    start();
    ThreadedInterfaceSimulator& sim = connectSim();
    sim.send(hex("04 09 00 02"));
    ASSERT_TRUE(waitFor([&] { return online(9); }));
    QElapsedTimer quiet;
    quiet.start();
    constexpr int SilenceMs = TTCPIPServer::WaitSlices * TTCPIPServer::WaitSliceMs;
    ASSERT_TRUE(waitFor([&] { return sim.disconnected(); }, testsupport::WaitLimitAfter(SilenceMs)));
    EXPECT_GE(quiet.elapsed(), 9500);
    EXPECT_TRUE(waitFor([&] { return !online(9) && server().clients().empty(); }));
    EXPECT_TRUE(linePosted("Ethernet Down" + sim.localAddress().toString()));
}

// At link version 108 (the settings' value) one record answers a poll and
// no sync byte follows it; with nothing queued the sync byte comes alone.
TEST_F(ThreadedServer, Version108GetsOneRecordPerPollAndNoSyncAfterIt) {
    platform::SettingsStore::machine().writeInteger(SystemKey, "Brontel", 108);
    start();
    ThreadedInterfaceSimulator& old = connectSim(108);
    old.send(hex("04 0B 00 01"));
    ASSERT_TRUE(waitFor([&] { return online(11); }));
    ASSERT_TRUE(queue(11, "Q1"));
    old.poll();  // the message first (normal before low), then the information request
    ASSERT_TRUE(waitFor([&] { return old.records().size() == 1; }));
    old.poll();
    ASSERT_TRUE(waitFor([&] { return old.records().size() == 2; }));
    old.poll();
    ASSERT_TRUE(waitFor([&] { return old.syncCount() == 1; }));
    EXPECT_EQ(old.records().size(), 2);
    EXPECT_EQ(old.items().size(), 3);
    EXPECT_EQ(old.records()[0].wire, hex("09 1200 0B00 01 0200") + "Q1");
    EXPECT_EQ(old.records()[1].message, QByteArray("R"));
    EXPECT_FALSE(old.protocolError());
}

// A version record above 120 becomes the link version: the queued layout,
// up to 100 records per poll, each acknowledged with 4 bytes, and the sync
// byte after the last.
TEST_F(ThreadedServer, VersionAbove120GetsTheQueuedLayoutAHundredRecordsPerPoll) {
    start();
    ThreadedInterfaceSimulator& sim = connectSim(118);
    sim.version(211);
    ASSERT_TRUE(waitFor([&] { return linePosted(" Brontel Version 211"); }));
    sim.send(hex("04 0C 00 03"));
    ASSERT_TRUE(waitFor([&] { return online(12); }));
    for (int i = 0; i < 149; ++i) ASSERT_TRUE(queue(12, QByteArray("M") + QByteArray::number(i), 5, i + 1));
    sim.poll();
    ASSERT_TRUE(waitFor([&] { return sim.syncCount() == 1; }));
    ASSERT_EQ(sim.records().size(), 100);
    EXPECT_TRUE(sim.items().back().sync);
    EXPECT_EQ(sim.records()[0].wire, hex("09 01000000 00000000 05000000 0C00 01 0200") + "M0");
    sim.poll();
    ASSERT_TRUE(waitFor([&] { return sim.syncCount() == 2; }));
    EXPECT_EQ(sim.records().size(), 150);
    EXPECT_EQ(sim.records().back().message, QByteArray("R"));
    EXPECT_FALSE(sim.protocolError());
}

// A version record of 120 or below leaves the link version as it is but
// still warns that code upgrades need a newer interface.
TEST_F(ThreadedServer, LowVersionRecordKeepsTheLinkVersionAndWarns) {
    start();
    ThreadedInterfaceSimulator& sim = connectSim();
    sim.send(hex("0B 76 00"));
    ASSERT_TRUE(waitFor([&] {
        return linePosted("Unable to do Code upgrades with this version of ZUZuvuro. Requires v2.0.13+ or v2.1.0.1+");
    }));
    ASSERT_TRUE(waitFor([&] { return !server().clients().empty(); }));
    EXPECT_EQ(server().clients().front()->LinkVersion.load(), 118);
}

// Messages and send results reach the dispatch on the main thread with the
// route they came by; below 120 the combined tag stands in for DBTag.
TEST_F(ThreadedServer, MessagesAndResultsReachTheDispatchOnTheMainThread) {
    start();
    ThreadedInterfaceSimulator& sim = connectSim();
    sim.send(hex("04 0D 00 04"));
    sim.message(13, 4, "ab");
    sim.sent(3, 0, 5, 13, 2, 16, 32);
    sim.sendFailed(3, 0, 5, 13, 9);
    ASSERT_TRUE(waitFor([&] { return sink.failed.size() == 1; }));
    ASSERT_EQ(sink.messages.size(), 1);
    EXPECT_EQ(sink.messages[0].message, QByteArray("ab"));
    EXPECT_EQ(sink.messages[0].socket.Slot, 4);
    EXPECT_EQ(sink.messages[0].socket.Server, tillstore::esThreaded);
    EXPECT_EQ(sink.messages[0].socket.Address, sim.localAddress().toString());
    const uint32_t combined = 3 * 64 + 5;
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0][1], 3u);
    EXPECT_EQ(sink.sent[0][2], combined);
    EXPECT_EQ(sink.sent[0][3], 5u);
    EXPECT_EQ(sink.sent[0][5], 16u);
    EXPECT_EQ(sink.sent[0][6], 32u);
    EXPECT_EQ(sink.failed[0][2], combined);
    EXPECT_EQ(sink.failed[0][5], 9u);
    EXPECT_TRUE(sink.onMainThread);
}

// A new connection from an address closes the older one; the older one's
// disconnect leaves the address's tills online while the newer one lives.
TEST_F(ThreadedServer, ReconnectClosesTheOlderConnectionAndKeepsTheTillsOfTheNewer) {
    start();
    const QHostAddress from = testsupport::nextLoopbackAddress();
    ThreadedInterfaceSimulator& first = connectSim(118, from);
    first.send(hex("04 0E 00 00"));
    ASSERT_TRUE(waitFor([&] { return online(14); }));
    ThreadedInterfaceSimulator& second = connectSim(118, from);
    ASSERT_TRUE(waitFor([&] { return first.disconnected() && server().clients().size() == 1; }));
    EXPECT_TRUE(linePosted("Closing existing Ethernet connection: " + from.toString()));
    EXPECT_TRUE(online(14));
    second.send(hex("04 0E 00 00"));
    ASSERT_TRUE(queue(14, "hello"));
    second.poll();
    EXPECT_TRUE(waitFor([&] {
        for (const auto& r : second.records())
            if (r.message == "hello") return true;
        return false;
    }));
    second.close();
    EXPECT_TRUE(waitFor([&] { return !online(14) && server().clients().empty(); }));
}

// Many interfaces at once with random disconnects: afterwards no till is
// online without a live connection, and closing the server leaves no
// reader thread behind.
TEST_F(ThreadedServer, ManyConnectionsWithRandomDisconnectsLeaveNoTillOnlineWithoutAConnection) {
    start();
    constexpr int Connections = 50, Tills = 3;
    std::mt19937 random(19);
    for (int c = 0; c < Connections; ++c) {
        ThreadedInterfaceSimulator& s = connectSim(c % 2 ? 118 : 121);
        for (int t = 0; t < Tills; ++t) s.deviceUp(uint16_t(1000 + c * Tills + t), uint8_t(t));
    }
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < Connections * Tills; ++i)
            if (!online(uint16_t(1000 + i))) return false;
        return true;
    }));
    std::vector<int> dropped;
    for (int c = 0; c < Connections; ++c) {
        if (random() % 3 == 0) {
            dropped.push_back(c);
            if (random() % 2) sims[size_t(c)]->abort();
            else sims[size_t(c)]->close();
        } else {
            sims[size_t(c)]->poll();
        }
    }
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == size_t(Connections) - dropped.size(); }));
    for (int c : dropped)
        for (int t = 0; t < Tills; ++t) EXPECT_FALSE(online(uint16_t(1000 + c * Tills + t))) << c;
    for (int c = 0; c < Connections; ++c) {
        if (std::find(dropped.begin(), dropped.end(), c) != dropped.end()) continue;
        for (int t = 0; t < Tills; ++t) EXPECT_TRUE(online(uint16_t(1000 + c * Tills + t))) << c;
    }
    servers->Stop();
    EXPECT_EQ(TTCPIPServer::RunningReaders(), 0);
    for (int i = 0; i < Connections * Tills; ++i) EXPECT_FALSE(online(uint16_t(1000 + i))) << i;
}

// ---- hostile and unlucky clients ----

namespace {

// A blocking-free raw client from that address; with receiveBuffer its
// socket takes in at most about that many bytes.
int rawConnectFrom(const QHostAddress& from, const QHostAddress& server, quint16 port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(from.toIPv4Address());
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(server.toIPv4Address());
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::fcntl(fd, F_SETFL, O_NONBLOCK);
    return fd;
}

// A blocking-free raw client from an address of its own.
int rawConnect(const QHostAddress& server, quint16 port) {
    return rawConnectFrom(testsupport::nextLoopbackAddress(), server, port);
}

// Waits with the main thread's events left waiting: what happens meanwhile
// happens on other threads.
template <class Pred>
bool waitOffMain(Pred pred, int timeoutMs = testsupport::WaitLimitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The server closed it: a read sees the end (or a reset).
bool closedByServer(int fd, int timeoutMs) {
    return waitFor(
        [&] {
            char b[256];
            const ssize_t n = ::recv(fd, b, sizeof b, 0);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        },
        timeoutMs);
}

} // namespace

// More than the kernel holds for one connection on loopback.
constexpr size_t StreamCapBytes = size_t(64) << 20;

// A connection streaming records while the main thread is busy: the reader
// hands over at most its bound and then stops reading, so the sender's
// writes block; once the main thread takes them, reading resumes.
TEST_F(ThreadedServer, StreamingReaderStopsAtItsHandOverBoundAndResumesWhenTaken) {
    start();
    const int fd = rawConnect(address, server().serverPort());
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 1; }));
    const std::shared_ptr<TTCPReadConnection> c = server().clients()[0];
    QByteArray block;
    while (block.size() < 64 * 1024) block += hex("05 09 00 00");
    // The main thread takes nothing here: the reader hands over its bound
    // and stops reading, so what the sender writes after that stays in the
    // kernel's buffers, a few megabytes at most, until the socket refuses.
    size_t written = 0;
    bool refused = false;
    EXPECT_TRUE(waitOffMain([&] {
        const ssize_t n = ::send(fd, block.constData(), size_t(block.size()), MSG_NOSIGNAL);
        if (n > 0) written += size_t(n);
        refused = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        return c->handedOver() == TTCPIPServer::HandOverBound && (refused || written > StreamCapBytes);
    }));
    EXPECT_TRUE(refused) << "the sender was never held back after " << written << " bytes";
    EXPECT_EQ(c->handedOver(), TTCPIPServer::HandOverBound);
    // The main thread takes them: the reader reads again and the sender may write.
    bool wroteAgain = false;
    EXPECT_TRUE(waitFor([&] {
        wroteAgain = wroteAgain || ::send(fd, block.constData(), 4, MSG_NOSIGNAL) == 4;
        return wroteAgain;
    }));
    EXPECT_FALSE(c->closing.load());
    // Closing the server ends the reader even while it waits to hand over.
    servers.reset();
    EXPECT_EQ(TTCPIPServer::RunningReaders(), 0);
    ::close(fd);
}

// The frame time-out counts from a record's first byte: a record that keeps
// trickling in, a byte every third of the time-out, is closed long before
// its last byte, and nothing of it is passed on.
TEST_F(ThreadedServer, RecordTricklingInPastTheFrameTimeOutClosesAndPassesNothingOn) {
    constexpr int FrameTimeoutMs = 300;
    platform::SettingsStore::machine().writeInteger(SystemKey, "ThreadedTillServerFrameTimeout", FrameTimeoutMs);
    start();
    const int fd = rawConnect(address, server().serverPort());
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 1; }));
    sink.messages.clear();
    // Whole only after 256 times the gap: far past the time-out.
    const QByteArray record = links::MakeInMessage(links::Dialect::Threaded, 9, 2, QByteArray(256, 'x'));
    QElapsedTimer t;
    t.start();
    int sent = 0;
    bool closed = false;
    waitFor(
        [&] {
            if (sent < record.size() && t.elapsed() >= FrameTimeoutMs / 3 * sent) {
                if (::send(fd, record.constData() + sent, 1, MSG_NOSIGNAL) == 1) ++sent;
            }
            char b;
            const ssize_t n = ::recv(fd, &b, 1, 0);
            closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            return closed;
        },
        60000);
    EXPECT_TRUE(closed) << sent << " bytes sent";
    EXPECT_LT(sent, record.size());
    EXPECT_TRUE(linePosted("Closing Ethernet connection (record not completed in time)"));
    EXPECT_TRUE(waitFor([&] { return server().clients().empty(); }));
    EXPECT_TRUE(sink.messages.isEmpty());
    EXPECT_FALSE(online(9));
    ::close(fd);
}

// Garbage shaped as a device up (till 0, a slot beyond the nine) closes the
// connection and adds no till; a well-formed one still adds its till.
TEST_F(ThreadedServer, GarbageDeviceUpClosesTheConnectionAndAddsNoTill) {
    start();
    struct Case {
        const char* bytes;
        uint16_t till;
        bool adds;
    };
    for (const Case& k : {Case{"04 00 00 00", 0, false}, Case{"04 09 00 09", 9, false},
                          Case{"04 09 00 C7 5A 13 00 04", 9, false}, Case{"04 09 00 08", 9, true}}) {
        const int fd = rawConnect(address, server().serverPort());
        ASSERT_TRUE(waitFor([&] { return server().clients().size() == 1; })) << k.bytes;
        ASSERT_EQ(::send(fd, hex(k.bytes).constData(), size_t(hex(k.bytes).size()), MSG_NOSIGNAL),
                  hex(k.bytes).size());
        if (k.adds) {
            EXPECT_TRUE(waitFor([&] { return online(k.till); })) << k.bytes;
        } else {
            EXPECT_TRUE(closedByServer(fd, testsupport::WaitLimitAfter(3000))) << k.bytes;
            EXPECT_TRUE(waitFor([&] { return server().clients().empty(); })) << k.bytes;
            EXPECT_FALSE(online(k.till)) << k.bytes;
        }
        ::close(fd);
        ASSERT_TRUE(waitFor([&] { return server().clients().empty(); })) << k.bytes;
        tillstore::OnlineTills()->TillOffline(k.till);
    }
}

// A message is taken from a till that has a record or that came up from
// the connection's address; any other is dropped, with one
// line for the connection however many follow.
TEST_F(ThreadedServer, AMessageFromATillWithoutARecordThatDidNotComeUpHereIsDropped) {
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    struct Uninstall {
        ~Uninstall() { tillstore::RecordStores::install(nullptr); }
    } uninstall;
    tillstore::Record<tillstore::TillStruct> stored;
    stored.setTillId(33);
    stored.SetDefaults();
    ASSERT_TRUE(tillstore::ProcessTillStore()->AddRecord(stored.data(), stored.data(), true));
    start();
    ThreadedInterfaceSimulator& here = connectSim();
    ThreadedInterfaceSimulator& there = connectSim();
    here.deviceUp(32, 1);
    ASSERT_TRUE(waitFor([&] { return online(32); }));
    platform::takeUnsunkActivity();
    struct Case {
        ThreadedInterfaceSimulator* from;
        uint16_t till;
        bool taken;
    };
    const Case cases[] = {
        {&here, 31, false},   // no record, never came up
        {&here, 31, false},   // the same again: no second line
        {&here, 32, true},    // came up from this address
        {&there, 32, false},  // came up, but from another address
        {&here, 33, true},    // has a record, never came up
        {&there, 33, true},
    };
    for (const Case& k : cases) k.from->message(k.till, 1, "ab");
    // A last message on each connection known to be taken: everything each
    // sent before it was handled (the two connections' in no fixed order).
    here.message(32, 1, "end");
    there.message(33, 1, "end");
    const auto ended = [&] {
        int n = 0;
        for (const auto& m : sink.messages) n += m.message == "end" ? 1 : 0;
        return n == 2;
    };
    ASSERT_TRUE(waitFor(ended)) << sink.messages.size();
    QList<std::pair<uint16_t, QString>> expected, got;
    for (const Case& k : cases)
        if (k.taken) expected.append({k.till, k.from->localAddress().toString()});
    for (const auto& m : sink.messages)
        if (m.message == "ab") got.append({m.till, m.socket.Address});
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    const QStringList lines = platform::takeUnsunkActivity();
    EXPECT_EQ(lines.filter("Till message dropped (till 31 has no record and has not come up from this address): " +
                           here.localAddress().toString()).size(),
              1)
        << lines.join('\n').toStdString();
    EXPECT_EQ(lines.filter("Till message dropped (till 32 has no record and has not come up from this address): " +
                           there.localAddress().toString()).size(),
              1)
        << lines.join('\n').toStdString();
    // Neither connection was closed for it.
    EXPECT_TRUE(here.connected() && there.connected());
    // Once till 31 comes up here, its messages are taken.
    here.deviceUp(31, 2);
    here.message(31, 2, "cd");
    EXPECT_TRUE(waitFor([&] { return sink.messages.back().message == "cd" && sink.messages.back().till == 31; }));
}

// SQL mode keeps the same rule: the stranger's message is dropped with its
// line, and the look-up gives the store no record for the number it sent.
TEST_F(ThreadedServer, InSqlModeAStrangersMessageIsDroppedAndAddsNoTillRecord) {
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    tillstore::SystemSettings().setSqlMode(1);
    struct Restore {
        ~Restore() {
            tillstore::SystemSettings().setSqlMode(0);
            tillstore::RecordStores::install(nullptr);
        }
    } restore;
    start();
    ThreadedInterfaceSimulator& here = connectSim();
    here.deviceUp(32, 1);
    ASSERT_TRUE(waitFor([&] { return online(32); }));
    platform::takeUnsunkActivity();
    here.message(41, 1, "ab");
    here.message(32, 1, "end");
    ASSERT_TRUE(waitFor([&] { return !sink.messages.empty() && sink.messages.back().message == "end"; }));
    for (const auto& m : sink.messages) EXPECT_NE(m.till, 41);
    EXPECT_EQ(tillstore::ProcessTillStore()->FindRecord(41), nullptr);
    const QStringList lines = platform::takeUnsunkActivity();
    EXPECT_EQ(lines.filter("Till message dropped (till 41 has no record and has not come up from this address): " +
                           here.localAddress().toString()).size(),
              1)
        << lines.join('\n').toStdString();
}

// Random bytes on many connections beside a trading interface: none of what
// parses as a till's message reaches the dispatch (a record made of random
// bytes would add a till), and the good interface keeps trading.
TEST_F(ThreadedServer, RandomBytesOnManyConnectionsHandNoStrangersMessageToTheDispatch) {
    start();
    ThreadedInterfaceSimulator& good = connectSim();
    good.deviceUp(21, 0);
    ASSERT_TRUE(waitFor([&] { return online(21); }));
    std::mt19937 random(66);
    std::vector<int> hostile;
    for (int i = 0; i < 256; ++i) {
        const int fd = rawConnect(address, server().serverPort());
        QByteArray bytes(4096, Qt::Uninitialized);
        for (char& b : bytes) b = char(random() & 0xFF);
        (void)!::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        // Nothing more comes: the server reads to the end and closes.
        ::shutdown(fd, SHUT_WR);
        hostile.push_back(fd);
    }
    const QString goodAddress = good.localAddress().toString();
    const auto goodGot = [&](const QByteArray& text) {
        for (const auto& m : sink.messages)
            if (m.socket.Address == goodAddress && m.till == 21 && m.message == text) return true;
        return false;
    };
    for (int i = 0; i < 20; ++i) {
        good.message(21, 0, QByteArray::number(i));
        ASSERT_TRUE(waitFor([&] { return goodGot(QByteArray::number(i)); })) << i;
    }
    // Every hostile connection read to its end; none was offered as a message.
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 1; }, testsupport::WaitLimitAfter(15000))) << server().clients().size();
    QStringList strangers;
    for (const auto& m : sink.messages)
        if (m.socket.Address != goodAddress) strangers << QStringLiteral("till %1 from %2").arg(m.till).arg(m.socket.Address);
    EXPECT_TRUE(strangers.isEmpty()) << strangers.join(", ").toStdString();
    EXPECT_TRUE(online(21));
    EXPECT_TRUE(good.connected());
    ASSERT_TRUE(queue(21, "hello"));
    good.poll();
    EXPECT_TRUE(waitFor([&] {
        for (const auto& r : good.records())
            if (r.message == "hello") return true;
        return false;
    }));
    for (int fd : hostile) ::close(fd);
}

// An interface that sends without polling while its answers are at the queue
// bound is not read until they fall to half: its device up waits in the
// kernel, the connection stays open, and once the answers are gone the record
// is read. One that polls is served however much is queued for it. A peer
// that hangs up while held ends its reader.
TEST_F(ThreadedServer, AnInterfaceThatDoesNotPollItsPiledUpAnswersIsNotReadUntilTheyFallToHalf) {
    platform::SettingsStore::machine().writeInteger(SystemKey, "EthernetInterfaceMaxQueuedRecords", 200);
    start();
    const QByteArray answer = links::MakeOldTillMessage(0, 0, 1, 9, false, QByteArray(1, char(0x8A)));
    const auto pile = [&](TTCPReadConnection& c, int n) {
        for (int i = 0; i < n; ++i) c.queue(i % TTCPReadConnection::QueueCount)->Push(answer, 1);
    };

    // Polling: records and polls in turn with far more than the bound queued.
    ThreadedInterfaceSimulator& polling = connectSim();
    pile(*server().clients().back(), 400);
    for (int i = 0; i < 2 * TTCPIPServer::HoldAfterUnpolled; ++i) {
        polling.send(links::MakeInDeviceDown(links::Dialect::Threaded, 8));
        if (i % 50 == 0) polling.poll();
    }
    polling.send(links::MakeInDeviceUp(links::Dialect::Threaded, 8, 0));
    polling.poll();
    EXPECT_TRUE(waitFor([&] { return online(8) && polling.records().size() >= 100; }));
    EXPECT_FALSE(server().clients().back()->readHeld.load());

    const int fd = rawConnect(address, server().serverPort());
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 2; }));
    const std::shared_ptr<TTCPReadConnection> c = server().clients().back();
    pile(*c, 200);
    QByteArray unpolled;
    for (int i = 0; i < TTCPIPServer::HoldAfterUnpolled; ++i)
        unpolled += links::MakeInDeviceDown(links::Dialect::Threaded, 9);
    unpolled += links::MakeInDeviceUp(links::Dialect::Threaded, 9, 1);
    ASSERT_EQ(::send(fd, unpolled.constData(), size_t(unpolled.size()), MSG_NOSIGNAL), unpolled.size());
    ASSERT_TRUE(waitFor([&] { return c->readHeld.load(); }));
    // The held reader looks at its queues again and again; while it stays
    // held after looking, the device up behind the records it read is
    // still in the kernel.
    const auto looksTwiceMore = [&] {
        const int from = c->heldLooks.load();
        return waitFor([&] { return c->heldLooks.load() >= from + 2; });
    };
    ASSERT_TRUE(looksTwiceMore());
    EXPECT_TRUE(c->readHeld.load());
    EXPECT_FALSE(online(9));
    EXPECT_FALSE(c->closing.load());
    // Down to just above half: still held once it has looked again.
    for (int i = 0; i < 99; ++i) {
        QByteArray r;
        c->queue(i % TTCPReadConnection::QueueCount)->Pop(r);
    }
    ASSERT_TRUE(looksTwiceMore());
    EXPECT_TRUE(c->readHeld.load());
    EXPECT_FALSE(online(9));
    QByteArray r;
    c->queue(0)->Pop(r);
    EXPECT_TRUE(waitFor([&] { return online(9); }));
    EXPECT_FALSE(c->readHeld.load());

    // Held again, the peer goes: the reader ends and the connection is gone.
    pile(*c, 200);
    const QByteArray message = links::MakeInMessage(links::Dialect::Threaded, 9, 1, QByteArray(1, char(0x0A)));
    QByteArray more;
    for (int i = 0; i < 4; ++i) more += message;
    ASSERT_EQ(::send(fd, more.constData(), size_t(more.size()), MSG_NOSIGNAL), more.size());
    ASSERT_TRUE(waitFor([&] { return c->readHeld.load(); }));
    ::close(fd);
    EXPECT_TRUE(waitFor([&] { return server().clients().size() == 1; }));
    // Nothing but the test holds the connection: its reader has let go.
    EXPECT_TRUE(waitFor([&] { return c.use_count() == 1; }));
}

// While one connection is held at the queue bound, another interface's
// records still reach the dispatch and its answers still go out at its polls.
TEST_F(ThreadedServer, AHeldConnectionLeavesAnotherInterfaceTrading) {
    platform::SettingsStore::machine().writeInteger(SystemKey, "EthernetInterfaceMaxQueuedRecords", 200);
    start();
    const int fd = rawConnect(address, server().serverPort());
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 1; }));
    const std::shared_ptr<TTCPReadConnection> held = server().clients()[0];
    const QByteArray answer = links::MakeOldTillMessage(0, 0, 1, 9, false, QByteArray(1, char(0x8A)));
    for (int i = 0; i < 200; ++i) held->queue(1)->Push(answer, 1);
    QByteArray stream = links::MakeInDeviceUp(links::Dialect::Threaded, 9, 1);
    for (int i = 0; i < 2 * TTCPIPServer::HoldAfterUnpolled; ++i)
        stream += links::MakeInMessage(links::Dialect::Threaded, 9, 1, QByteArray(1, char(0x0A)));
    ASSERT_EQ(::send(fd, stream.constData(), size_t(stream.size()), MSG_NOSIGNAL), stream.size());
    ASSERT_TRUE(waitFor([&] { return held->readHeld.load(); }));

    tradeOnANewConnection();
    EXPECT_TRUE(held->readHeld.load());
    ::close(fd);
}

// An interface that polls for a large answer and then reads nothing leaves
// the server's bytes in its socket: the connection waits for room on its
// own, and every other interface goes on trading meanwhile.
TEST_F(ThreadedServer, AnInterfaceThatStopsReadingHoldsUpNoOtherConnection) {
    start();
    const int fd = rawConnectFrom(testsupport::nextLoopbackAddress(), address, server().serverPort(), 4096);
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 1; }));
    const std::shared_ptr<TTCPReadConnection> stuck = server().clients()[0];
    // Far more than the kernel holds between the two sockets.
    const QByteArray answer = links::MakeOldTillMessage(0, 0, 1, 9, false, QByteArray(200, char(0x8A)));
    constexpr int Piled = 40000;
    for (int i = 0; i < Piled; ++i) stuck->queue(i % TTCPReadConnection::QueueCount)->Push(answer, 1);
    // Polls, each with its acknowledgements sent ahead, and then silence.
    QByteArray polls;
    for (int p = 0; p < Piled / TTCPIPServer::RecordsPerPoll; ++p)
        polls += hex("0A") + QByteArray(2 * TTCPIPServer::RecordsPerPoll, '\0');
    for (qsizetype at = 0; at < polls.size();) {
        const ssize_t n = ::send(fd, polls.constData() + at, size_t(polls.size() - at), MSG_NOSIGNAL);
        if (n > 0) at += n;
        else ASSERT_TRUE(waitFor([&] {
            pollfd p{fd, POLLOUT, 0};
            return ::poll(&p, 1, 0) == 1;
        }));
    }
    ASSERT_TRUE(waitFor([&] { return stuck->queuedRecords() < Piled; }));

    tradeOnANewConnection();
    // Still far from sent: the socket was never read.
    EXPECT_GT(stuck->queuedRecords(), 0);
    EXPECT_FALSE(stuck->closing.load());
    // Closing the server does not wait on it either.
    servers.reset();
    EXPECT_EQ(TTCPIPServer::RunningReaders(), 0);
    ::close(fd);
}

// Polls that find nothing pause the reader only when nothing else waits: a
// run of polls sent at once does not hold back the record behind it for a
// pause each.
TEST_F(ThreadedServer, PollsAlreadyWaitingAreAnsweredWithoutAPauseEach) {
    start();
    ThreadedInterfaceSimulator& sim = connectSim();
    sim.deviceUp(8, 0);
    ASSERT_TRUE(waitFor([&] { return online(8); }));
    sim.poll();
    ASSERT_TRUE(waitFor([&] { return sim.records().size() == 1; }));  // the information request
    sim.clear();
    sink.messages.clear();
    QByteArray polls;
    for (int i = 0; i < 250; ++i) polls += hex("0A");
    sim.send(polls + links::MakeInMessage(links::Dialect::Threaded, 8, 0, QByteArray(1, char(0x0A))));
    // 250 pauses of 20 ms would take 5 s.
    EXPECT_TRUE(waitFor([&] { return !sink.messages.isEmpty(); }, 2500));
    EXPECT_TRUE(waitFor([&] { return sim.syncCount() >= 250; }, 2500)) << sim.syncCount();
}

// A poll that found nothing pauses the reader a whole pause, even when the
// next poll comes during it; a peer that hangs up during the pause ends its
// connection at once, not at the end of the silence. Timed on a raw socket
// read off the main thread.
TEST_F(ThreadedServer, AnEmptyPollPausesTheReaderAndAHangUpDuringThePauseEndsItAtOnce) {
    start();
    // A second interface, silent since its one poll was answered before the
    // first's polls begin: its silence ends before the first's would.
    const int earlier = rawConnect(address, server().serverPort());
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 1; }));
    const std::shared_ptr<TTCPReadConnection> silent = server().clients()[0];
    const int fd = rawConnect(address, server().serverPort());
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 2; }));
    const std::shared_ptr<TTCPReadConnection> c = server().clients()[1];
    using Clock = std::chrono::steady_clock;
    const auto syncAt = [&](int socket) {
        pollfd p{socket, POLLIN, 0};
        char b = 0;
        if (::poll(&p, 1, testsupport::WaitLimitMs) != 1 || ::recv(socket, &b, 1, 0) != 1) ADD_FAILURE() << "no sync byte";
        EXPECT_EQ(b, char(links::kSyncByte));
        return Clock::now();
    };
    const char pollByte = char(links::inrecord::Poll);
    ASSERT_EQ(::send(earlier, &pollByte, 1, MSG_NOSIGNAL), 1);
    syncAt(earlier);
    // The pause follows the sync byte of the poll before: the next sync
    // cannot come sooner than a pause after that poll was sent, however
    // late either sync is read. Each poll is sent as soon as the sync before
    // it is read, inside the pause, so it waits for the pause's end.
    Clock::time_point polled = Clock::now();
    ASSERT_EQ(::send(fd, &pollByte, 1, MSG_NOSIGNAL), 1);
    syncAt(fd);
    for (int round = 0; round < 5; ++round) {
        const Clock::time_point before = polled;
        polled = Clock::now();
        ASSERT_EQ(::send(fd, &pollByte, 1, MSG_NOSIGNAL), 1);
        const Clock::time_point at = syncAt(fd);
        EXPECT_GE(at - before, std::chrono::milliseconds(TTCPIPServer::IdleSleepMs)) << round;
    }
    ::close(fd);
    // At once: not at the end of the silence a reader otherwise waits out,
    // which cannot end before the silence of the interface that went quiet
    // first has ended its connection.
    bool silentOpen = false;
    EXPECT_TRUE(waitOffMain([&] {
        if (!c->closing.load()) return false;
        silentOpen = !silent->closing.load();
        return true;
    }));
    EXPECT_TRUE(silentOpen) << "the hang-up was taken only once the silence had passed";
    ::close(earlier);
    EXPECT_TRUE(waitFor([&] { return server().clients().empty(); }));
}


// ---- floods of connects and closes ----

// Connections come and go while the main thread is busy: their readers are
// started and end without it. What they read waits until the main thread has
// taken the connection in, and then comes up on it.
TEST_F(ThreadedServer, ReadersStartAndEndWithoutTheMainThreadAndReadOnlyOnceTakenIn) {
    start();
    constexpr int Connections = 40;
    std::vector<int> fds;
    for (int i = 0; i < Connections; ++i) {
        fds.push_back(rawConnect(address, server().serverPort()));
        const QByteArray r = links::MakeInDeviceUp(links::Dialect::Threaded, uint16_t(3000 + i), 0);
        ASSERT_EQ(::send(fds.back(), r.constData(), size_t(r.size()), MSG_NOSIGNAL), r.size());
    }
    EXPECT_TRUE(waitOffMain([] { return TTCPIPServer::RunningReaders() == Connections; }));
    EXPECT_TRUE(server().clients().empty());
    EXPECT_FALSE(online(3000));
    ASSERT_TRUE(waitFor([&] {
        if (server().clients().size() != size_t(Connections)) return false;
        for (int i = 0; i < Connections; ++i)
            if (!online(uint16_t(3000 + i))) return false;
        return true;
    }));
    // Accept order, and each till on the connection it came from.
    const auto clients = server().clients();
    for (size_t i = 1; i < clients.size(); ++i) EXPECT_LT(clients[i - 1]->number(), clients[i]->number());
    tillstore::SRMStruct e;
    ASSERT_TRUE(tillstore::OnlineTills()->FindTill(3000, e));
    EXPECT_EQ(e.Socket.Connection, clients.front()->number());

    for (int fd : fds) ::close(fd);
    EXPECT_TRUE(waitOffMain([] { return TTCPIPServer::RunningReaders() == 0; }));
    EXPECT_EQ(server().clients().size(), size_t(Connections));
    EXPECT_TRUE(waitFor([&] { return server().clients().empty() && !online(3000) && !online(3000 + Connections - 1); }));
}

// The server closes while accepted connections still wait to be taken in:
// their readers end, and the connects that come late take nothing in.
TEST_F(ThreadedServer, ClosingWithConnectionsNotYetTakenInLeavesNoReaderAndTakesNothingIn) {
    start();
    std::vector<int> fds;
    for (int i = 0; i < 20; ++i) fds.push_back(rawConnect(address, server().serverPort()));
    ASSERT_TRUE(waitOffMain([] { return TTCPIPServer::RunningReaders() == 20; }));
    server().Close();
    EXPECT_EQ(TTCPIPServer::RunningReaders(), 0);
    for (int fd : fds) EXPECT_TRUE(closedByServer(fd, testsupport::WaitLimitMs));
    // What the readers handed the main thread before they ended is
    // delivered now: it takes nothing in.
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(server().clients().empty());
    EXPECT_EQ(EthernetConnections().Count(), 0);
    for (int fd : fds) ::close(fd);
}

// Interleaved addresses: a new connection closes only the open one of its
// own address; once that has gone by itself there is nothing to close.
TEST_F(ThreadedServer, ANewConnectionClosesOnlyTheOpenOneOfItsOwnAddress) {
    start();
    const QHostAddress a = testsupport::nextLoopbackAddress(), b = testsupport::nextLoopbackAddress();
    struct Step {
        const QHostAddress* from;
        int closes;         // the earlier connection (index) it closes, or -1
        int hangUpBefore;   // a connection whose peer goes first, or -1
    };
    const Step steps[] = {{&a, -1, -1}, {&b, -1, -1}, {&a, 0, -1}, {&b, 1, -1}, {&a, -1, 2}, {&b, 3, -1}};
    std::vector<int> fds;
    for (const Step& s : steps) {
        if (s.hangUpBefore >= 0) {
            uint32_t gone = 0;
            for (const auto& c : server().clients())
                if (c->peerAddress() == s.from->toString()) gone = c->number();
            ::close(fds[size_t(s.hangUpBefore)]);
            fds[size_t(s.hangUpBefore)] = -1;
            ASSERT_TRUE(waitFor([&] {
                for (const auto& c : server().clients())
                    if (c->number() == gone) return false;
                return true;
            }));
        }
        platform::takeUnsunkActivity();
        const size_t before = server().clients().size();
        const uint32_t newest = before == 0 ? 0 : server().clients().back()->number();
        fds.push_back(rawConnectFrom(*s.from, address, server().serverPort()));
        ASSERT_TRUE(waitFor([&] {
            const auto open = server().clients();
            return !open.empty() && open.back()->number() > newest &&
                   open.size() == (s.closes >= 0 ? before : before + 1);
        })) << fds.size();
        if (s.closes >= 0) {
            EXPECT_TRUE(closedByServer(fds[size_t(s.closes)], testsupport::WaitLimitAfter(2000))) << fds.size();
            EXPECT_TRUE(linePosted("Closing existing Ethernet connection: " + s.from->toString())) << fds.size();
        } else {
            EXPECT_FALSE(linePosted("Closing existing Ethernet connection")) << fds.size();
        }
    }
    // Left open: the last of each address, a's taken in before b's.
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 2; }));
    const auto open = server().clients();
    EXPECT_EQ(open[0]->peerAddress(), a.toString());
    EXPECT_EQ(open[1]->peerAddress(), b.toString());
    EXPECT_EQ(EthernetConnections().CountFrom(a.toString()), 1);
    EXPECT_EQ(EthernetConnections().CountFrom(b.toString()), 1);
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

// The total cap: beyond it a connection from a new address is refused with
// a line, one from an address with an open connection is taken in and
// supersedes that one, and a connection that went makes room again.
TEST_F(ThreadedServer, ConnectionsBeyondTheCapAreRefusedButAReconnectIsTakenIn) {
    platform::SettingsStore::machine().writeInteger(SystemKey, "EthernetInterfaceMaxConnections", 3);
    start();
    std::vector<QHostAddress> from;
    std::vector<int> fds;
    for (int i = 0; i < 3; ++i) {
        from.push_back(testsupport::nextLoopbackAddress());
        fds.push_back(rawConnectFrom(from.back(), address, server().serverPort()));
    }
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 3; }));
    platform::takeUnsunkActivity();

    const QHostAddress stranger = testsupport::nextLoopbackAddress();
    const int refused = rawConnectFrom(stranger, address, server().serverPort());
    EXPECT_TRUE(closedByServer(refused, testsupport::WaitLimitAfter(2000)));
    EXPECT_TRUE(linePosted("Ethernet connection refused (too many connections): " + stranger.toString()));
    EXPECT_EQ(server().clients().size(), 3u);
    ::close(refused);

    // The interface of the first address reconnects while its old connection is open.
    const int again = rawConnectFrom(from[0], address, server().serverPort());
    EXPECT_TRUE(closedByServer(fds[0], testsupport::WaitLimitAfter(2000)));
    EXPECT_TRUE(waitFor([&] {
        const auto open = server().clients();
        return open.size() == 3 && open.back()->peerAddress() == from[0].toString();
    }));
    ::close(fds[0]);
    fds[0] = again;

    // One goes: a new address finds room.
    ::close(fds[1]);
    fds[1] = -1;
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == 2 && TTCPIPServer::RunningReaders() == 2; }));
    const int newcomer = rawConnectFrom(stranger, address, server().serverPort());
    EXPECT_TRUE(waitFor([&] {
        const auto open = server().clients();
        return open.size() == 3 && open.back()->peerAddress() == stranger.toString();
    }));
    EXPECT_FALSE(closedByServer(newcomer, 300));
    ::close(newcomer);
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
}

// With an allow-list of its own the threaded server closes a connection
// from any other address at once, says so, and serves the listed one.
TEST_F(ThreadedServer, AnAddressOutsideItsListIsRefusedWithALine) {
    const QHostAddress listed = testsupport::nextLoopbackAddress(), other = testsupport::nextLoopbackAddress();
    platform::SettingsStore::machine().writeString(SystemKey, "ThreadedTillServerHosts", listed.toString() + ";10.1.1.1");
    start();
    const int refused = rawConnectFrom(other, address, server().serverPort());
    EXPECT_TRUE(closedByServer(refused, testsupport::WaitLimitAfter(2000)));
    EXPECT_TRUE(waitFor([&] {
        return linePosted("Ethernet connection refused (address not in ThreadedTillServerHosts): " + other.toString());
    }));
    ::close(refused);
    ThreadedInterfaceSimulator& in = connectSim(118, listed);
    in.deviceUp(7, 0);
    ASSERT_TRUE(waitFor([&] { return online(7); }));
    EXPECT_EQ(server().clients().size(), 1u);
}

// A flood of connects while the main thread is busy: the listening thread
// leaves at most its bound waiting to be taken in and the kernel holds the
// rest; once the main thread runs, every one is taken in.
TEST_F(ThreadedServer, ConnectsWaitingForTheMainThreadStopAtTheirBound) {
    start();
    const int total = 3 * TTCPIPServer::PendingBound;
    std::vector<int> fds;
    for (int i = 0; i < total; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(testsupport::nextLoopbackAddress().toIPv4Address());
        ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(server().serverPort());
        a.sin_addr.s_addr = htonl(address.toIPv4Address());
        const int r = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ASSERT_TRUE(r == 0 || errno == EINPROGRESS) << errno;
        fds.push_back(fd);
    }
    // The main thread's events wait: only the listening thread runs.
    EXPECT_TRUE(waitOffMain([&] { return server().pendingConnections() == TTCPIPServer::PendingBound; }));
    // It has looked at its bound and waited, twice, and accepted no more.
    const int looks = server().boundLooks();
    EXPECT_TRUE(waitOffMain([&] { return server().boundLooks() >= looks + 2; }));
    EXPECT_EQ(server().pendingConnections(), TTCPIPServer::PendingBound);
    EXPECT_EQ(TTCPIPServer::RunningReaders(), TTCPIPServer::PendingBound);
    EXPECT_TRUE(waitFor([&] { return server().clients().size() == size_t(total); }))
        << server().clients().size();
    EXPECT_EQ(server().pendingConnections(), 0);
    for (int fd : fds) ::close(fd);
}

// Idle connections by the hundred, each from an address of its own: every
// one is taken in and stays open until its own silence ends it, however
// many there are (none closed early, none refused below the cap).
TEST_F(ThreadedServer, HundredsOfIdleConnectionsStayOpenUntilTheirSilenceEnds) {
    start();
    const int total = 300;
    std::vector<int> fds;
    for (int i = 0; i < total; ++i) fds.push_back(rawConnect(address, server().serverPort()));
    ASSERT_TRUE(waitFor([&] { return server().clients().size() == size_t(total); }))
        << server().clients().size();
    EXPECT_EQ(TTCPIPServer::RunningReaders(), total);
    // Every one is still served: a poll on each is answered with the sync
    // byte, which a connection closed early would not send.
    const char pollByte = char(links::inrecord::Poll);
    for (int fd : fds) ASSERT_EQ(::send(fd, &pollByte, 1, MSG_NOSIGNAL), 1);
    int open = 0;
    for (int fd : fds) {
        pollfd p{fd, POLLIN, 0};
        char b = 0;
        open += ::poll(&p, 1, testsupport::WaitLimitMs) == 1 && ::recv(fd, &b, 1, 0) == 1 && b == char(links::kSyncByte) ? 1 : 0;
    }
    EXPECT_EQ(open, total);
    EXPECT_EQ(server().clients().size(), size_t(total));
    for (int fd : fds) ::close(fd);
    EXPECT_TRUE(waitFor([&] { return server().clients().empty(); }));
}

// The slot turn the connections share steps 0 to 8 and round again from any
// count it starts at, the largest an int holds included (a plain counter
// taken modulo 9 turns negative past it and names no queue), and from many
// threads at once it hands every slot out equally often.
TEST(ThreadedServerSlotTurn, StepsInOrderFromAnyCountAndSharesFairlyAcrossThreads) {
    constexpr int Slots = TTCPReadConnection::QueueCount;
    for (const int start : {0, 8, 9, 1000, std::numeric_limits<int>::max() - 2, std::numeric_limits<int>::max(),
                            std::numeric_limits<int>::min()}) {
        SlotTurn turn(start);
        int last = turn.next();
        EXPECT_TRUE(last >= 0 && last < Slots) << start;
        for (int i = 0; i < 3 * Slots; ++i) {
            const int at = turn.next();
            EXPECT_EQ(at, (last + 1) % Slots) << start << " step " << i;
            last = at;
        }
    }
    SlotTurn shared;
    constexpr int Threads = 8, Rounds = 2000;
    std::vector<std::array<int, Slots>> seen(Threads, std::array<int, Slots>{});
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < Rounds * Slots; ++i) {
                const int at = shared.next();
                if (at >= 0 && at < Slots) ++seen[size_t(t)][size_t(at)];
            }
        });
    for (auto& th : threads) th.join();
    for (int s = 0; s < Slots; ++s) {
        int n = 0;
        for (const auto& counts : seen) n += counts[size_t(s)];
        EXPECT_EQ(n, Threads * Rounds) << "slot " << s;
    }
}
