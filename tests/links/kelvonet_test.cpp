// The KelvoNet link layer against the simulated till line.
#include <algorithm>
#include <gtest/gtest.h>
#include <termios.h>
#include <QTimer>
#include "links/jkelvonet.h"
#include "platform/serialport.h"
#include "tests/support/hex.h"
#include "tests/support/pty.h"
#include "tests/support/tillsim.h"
#include "tests/support/waitfor.h"

using namespace links;
using platform::SerialPort;
using testsupport::TillSimulator;
using testsupport::waitFor;

namespace {

using testsupport::hex;

struct Fail {
    uint32_t tag, dbTag, typeTag;
    TFailSend reason;
};

// Runs the link layer directly against the till simulator, with short polls and callbacks that
// record what they are given. TearDown closes the link first and then fails the test if the
// simulator noted a breach of the line rules, so each test also checks the protocol even where it
// doesn't say so.
class KelvoNetLine : public ::testing::Test {
protected:
    testsupport::PtyPair pty;
    TillSimulator sim{pty};
    TKelvoNet link;
    QList<QByteArray> messages;
    QList<Fail> fails;
    QList<uint32_t> oks;
    int online = 0, offline = 0, dles = 0;

    void SetUp() override {
        SerialPort::setComDeviceMap([this](int) { return pty.slaveName(); });
        link.SetMessagePollRate(20);
        link.SetStatusPollRate(5000);   // status polls only where a test asks for them
        link.SetAckResponseTimeOut(10);
        link.OnMessage = [this](TMsgIn& m) { messages.append(m.GetRawString()); };
        link.OnSendFail = [this](uint32_t a, uint32_t b, uint32_t c, TFailSend r) { fails.append({a, b, c, r}); };
        link.OnSendOk = [this](uint32_t a, uint32_t, uint32_t, uint32_t) { oks.append(a); };
        link.OnOnline = [this](uint16_t) { ++online; };
        link.OnOffline = [this] { ++offline; };
        link.OnDLE = [this] { ++dles; };
    }
    void TearDown() override {
        link.SetOpen(false);
        SerialPort::setComDeviceMap(nullptr);
        EXPECT_TRUE(sim.violations().isEmpty()) << sim.violations().join(QStringLiteral("; ")).toStdString();
    }
    void openOnline() {
        link.SetOpen(true);
        ASSERT_TRUE(link.GetOpen());
        ASSERT_TRUE(waitFor([&] { return online == 1; }));
    }
    // Bytes of host answers the simulator got back for its frames.
    QList<QByteArray> answers() const { return sim.hostAnswers(); }
};

} // namespace

TEST(KelvoNetFrame, HostFrameLayout) {
    EXPECT_EQ(knframe::BuildMsgOut(0x1234, "R"), hex("01 01 34 12 52 99"));
    // A payload of 256 bytes does not fit the length byte, which wraps to 0. The frame is 4 header
    // bytes, 256 payload bytes and the sum, 261 in all; the sum is 0 + 1 + 0 + 512 = 513, kept as
    // 1.
    const QByteArray big = knframe::BuildMsgOut(1, QByteArray(256, 2));
    EXPECT_EQ(big.size(), 261);
    EXPECT_EQ(big[1], '\0');
    EXPECT_EQ(uint8_t(big[260]), uint8_t(0 + 1 + 0 + 256 * 2));
}

TEST(KelvoNetFrame, ReceiveBuffer) {
    TMsgIn in;
    EXPECT_EQ(in.AddBytes({}), msNoData);
    // Bytes may arrive in pieces. The length byte 01 tells the buffer to wait for 3 + 1 + 1 = 5
    // bytes, and only then is the sum judged: 01 + 34 + 12 + 0A = 51 in hex.
    EXPECT_EQ(in.AddBytes(hex("01 34")), msBuilding);
    EXPECT_EQ(in.AddBytes(hex("12 0A")), msBuilding);
    EXPECT_EQ(in.AddBytes(hex("51")), msGood);
    EXPECT_EQ(in.GetDeviceID(), 0x1234);
    EXPECT_EQ(in.GetMsgType(), 0x0A);
    EXPECT_EQ(in.BytePos(1), 0x0A);
    EXPECT_EQ(in.GetMsgString(), QStringLiteral("1# 52# 18# 10# 81# "));
    EXPECT_EQ(OrdString("AB"), QStringLiteral("65#66#"));
    in.Clear();
    EXPECT_TRUE(in.GetEmpty());
    EXPECT_EQ(in.AddBytes(hex("01 34 12 0A 50")), msBad);

    // Length byte 0 is 256 payload bytes: complete at 260, bad with one more.
    const QByteArray full = TillSimulator::encodeTillFrame(7, QByteArray(256, 'x'));
    ASSERT_EQ(full.size(), 260);
    in.Clear();
    EXPECT_EQ(in.AddBytes(full.left(259)), msBuilding);
    EXPECT_EQ(in.AddBytes(full.right(1)), msGood);
    in.Clear();
    EXPECT_EQ(in.AddBytes(full + 'y'), msBad);
    in.Clear();
    EXPECT_EQ(in.AddBytes(QByteArray(300, 0)), msBad);   // never grows past its buffer
    // The zero length byte announces 260 bytes, so 300 are too many; the count stops at 266 and
    // the rest is dropped.
    EXPECT_EQ(in.Count(), 266);
}

TEST_F(KelvoNetLine, SendMsgRefusesEmptyOversizedAndSecondMessages) {
    EXPECT_FALSE(link.SendMsg(1, 2, 3, 4, {}, false));
    EXPECT_FALSE(link.SendMsg(1, 2, 3, 4, QByteArray(257, 'a'), false));
    // The two refusals above leave nothing behind, so the largest allowed payload is still
    // accepted, even on a closed line. It then occupies the only slot until it is sent or fails,
    // which is why the next one is refused.
    EXPECT_TRUE(link.SendMsg(1, 2, 3, 4, QByteArray(256, 'a'), false));
    EXPECT_FALSE(link.SendMsg(1, 2, 3, 4, "b", false));
    EXPECT_TRUE(link.MsgPending());
}

TEST_F(KelvoNetLine, EnqTrainOpensTheLineAndTillFramesAreAcked) {
    openOnline();
    EXPECT_TRUE(sim.received().startsWith(QByteArray(8, 0x05)));

    sim.queueFrame(0x1234, hex("0A"));
    ASSERT_TRUE(waitFor([&] { return messages.size() == 1; }));
    EXPECT_EQ(messages[0], hex("01 34 12 0A 51"));
    ASSERT_TRUE(waitFor([&] { return answers().size() == 1; }));
    EXPECT_EQ(answers()[0], hex("06"));

    // A wrong sum is refused and the till offers the frame again.
    sim.queueRawFrame(hex("01 34 12 0A 50"));
    // The right sum is 51. The till repeats the refused frame, so there may be more than two
    // answers by now, and the frame has to be dropped before the test goes on.
    ASSERT_TRUE(waitFor([&] { return answers().size() >= 2; }));
    EXPECT_EQ(answers()[1], hex("15"));
    sim.dropWaitingFrames();
    sim.clearRecords();

    // 256 payload bytes with length byte 0 are taken whole.
    const QByteArray payload(256, 'S');
    messages.clear();
    sim.queueFrame(0x0042, payload);
    ASSERT_TRUE(waitFor([&] { return !messages.isEmpty() && messages.last().size() == 260; }));
    EXPECT_EQ(messages.last().mid(3, 256), payload);
    ASSERT_TRUE(waitFor([&] { return !answers().isEmpty() && answers().last() == hex("06"); }));
}

TEST_F(KelvoNetLine, ModemLineSendsLongTrainsAndTwoByteAcks) {
    SerialPort* port = link.GetApdComPort();
    port->setTapiMode(true);
    // The link takes over a port that is already open. In modem mode it sends 12 ENQ bytes per
    // train instead of 8, uses RTS as well as CTS, and acknowledges with two bytes (06 16).
    ASSERT_TRUE(port->open());   // a modem line's port is opened by the dialler
    link.SetOpen(true);
    ASSERT_TRUE(waitFor([&] { return online == 1; }));
    EXPECT_TRUE(sim.received().startsWith(QByteArray(12, 0x05)));
    EXPECT_EQ(port->hwFlowOptions(), platform::hwfUseRTS | platform::hwfRequireCTS);
    sim.queueFrame(0x1234, hex("0A"));
    ASSERT_TRUE(waitFor([&] { return !answers().isEmpty() && answers()[0].size() == 2; }));
    EXPECT_EQ(answers()[0], hex("06 16"));
}

TEST_F(KelvoNetLine, MessageFrameAckedAndAtMostTwoFramesPerPoll) {
    openOnline();
    QList<QByteArray> toSend = {"A1", "A2", "A3"};
    link.OnReadyForMessage = [&] {
        // The link asks for the next message when it can take one. The MsgPending check respects
        // its single slot: SendMsg would refuse a second message, and takeFirst would already have
        // removed it from the list.
        if (!toSend.isEmpty() && !link.MsgPending()) link.SendMsg(9, 8, 7, 0x1234, toSend.takeFirst(), false);
    };
    ASSERT_TRUE(waitFor([&] { return oks.size() == 3; }));
    // ENQ (ETX), frame, frame, then a poll again before the third frame.
    const QByteArray f1 = knframe::BuildMsgOut(0x1234, "A1");
    const QByteArray f2 = knframe::BuildMsgOut(0x1234, "A2");
    const QByteArray f3 = knframe::BuildMsgOut(0x1234, "A3");
    const QByteArray wire = sim.received();
    const qsizetype at1 = wire.indexOf(f1);
    ASSERT_GE(at1, 0);
    EXPECT_EQ(wire.at(at1 - 1), char(0x05));
    // Each frame is 4 + 2 + 1 = 7 bytes, so the second must start exactly at at1 + 7, without a
    // poll between them. The stretch from at1 + 14 to the third frame must hold an ENQ.
    EXPECT_EQ(wire.mid(at1 + f1.size(), f2.size()), f2);
    const qsizetype at3 = wire.indexOf(f3);
    ASSERT_GT(at3, at1);
    EXPECT_TRUE(wire.mid(at1 + f1.size() + f2.size(), at3 - at1 - f1.size() - f2.size()).contains(char(0x05)));
    EXPECT_TRUE(fails.isEmpty());
}

TEST_F(KelvoNetLine, FirstNakIsRetriedSecondIsReported) {
    openOnline();
    sim.answer = [](const TillSimulator::HostFrame&) { return hex("15"); };
    ASSERT_TRUE(link.SendMsg(5, 6, 7, 0x1234, "P1", false));
    ASSERT_TRUE(waitFor([&] { return fails.size() == 1; }));
    EXPECT_EQ(fails[0].reason, fsNack);
    EXPECT_EQ(fails[0].tag, 5u);
    // The attempt count is at its default of 2, so the frame goes out twice and the second 15 ends
    // it. The slot is then free again.
    EXPECT_EQ(sim.framePayloadsFor(0x1234).size(), 2);
    EXPECT_FALSE(link.MsgPending());
}

TEST_F(KelvoNetLine, DeviceAnswersMapToFailures) {
    struct { uint8_t answer; TFailSend reason; } cases[] = {{0x12, fsUnknownID}, {0x13, fsIllegalID}, {0x7E, fsStrange}};
    openOnline();
    for (auto c : cases) {
        fails.clear();
        sim.answer = [c](const TillSimulator::HostFrame&) { return QByteArray(1, char(c.answer)); };
        ASSERT_TRUE(link.SendMsg(c.answer, 0, 0, 0x1234, "P1", false));
        ASSERT_TRUE(waitFor([&] { return fails.size() == 1; })) << int(c.answer);
        EXPECT_EQ(fails[0].reason, c.reason);
        EXPECT_EQ(fails[0].tag, c.answer);
        EXPECT_EQ(offline, 0);
    }
}

TEST_F(KelvoNetLine, BufferFullUpToThresholdThenFailsAndReopens) {
    link.SetBufferFullThreshold(3);
    openOnline();
    sim.answer = [](const TillSimulator::HostFrame&) { return hex("11"); };
    ASSERT_TRUE(link.SendMsg(1, 0, 0, 0x1234, "P1", false));
    // Two answers of 11 are below the threshold of 3, so the message stays pending and is sent
    // again. The third fails it and takes the line offline once. The default attempt count of 2
    // does not apply to this answer.
    ASSERT_TRUE(waitFor([&] { return sim.framePayloadsFor(0x1234).size() == 2; }));
    EXPECT_TRUE(fails.isEmpty());
    EXPECT_TRUE(link.MsgPending());
    ASSERT_TRUE(waitFor([&] { return fails.size() == 1; }));
    EXPECT_EQ(fails[0].reason, fsBufferFull);
    EXPECT_EQ(sim.framePayloadsFor(0x1234).size(), 3);
    EXPECT_EQ(offline, 1);
}

TEST_F(KelvoNetLine, StatusRecordsRaiseDleOnlyWhenExact) {
    link.SetStatusPollRate(30);
    sim.setDevices({0x1234, 0x0007});
    openOnline();
    ASSERT_TRUE(waitFor([&] { return dles >= 1; }));
    QByteArray rec = link.dleRecord();
    EXPECT_EQ(rec.size(), 257);
    // The record starts with the number of devices, then two bytes for each, low byte first: 02,
    // 34 12, 07 00. Two devices fill 5 of the 257 bytes, which have room for (257 - 1) / 2 = 128.
    EXPECT_EQ(rec.left(5), hex("02 34 12 07 00"));

    sim.setDevices({});
    const int before = dles;
    // An empty record is still exact: N = 0 makes 1 byte, so the event is raised with a count of
    // 0.
    ASSERT_TRUE(waitFor([&] { return dles > before; }));
    EXPECT_EQ(link.dleRecord()[0], '\0');

    sim.setDevices({0x0001});
    sim.setDleTrailer(hex("99"));
    const int polls = sim.dlePolls();
    const int seen = dles;
    // One device should make 3 bytes and the extra 99 makes 4. Waiting for three further polls
    // gives the link time to receive and judge such a record before the event count is compared.
    ASSERT_TRUE(waitFor([&] { return sim.dlePolls() >= polls + 3; }));
    EXPECT_EQ(dles, seen + 0) << "a record longer than 2N + 1 raises nothing";
}

TEST_F(KelvoNetLine, EveryFifthTrainWaitsLonger) {
    sim.setSilent(true);
    link.SetOpen(true);
    auto* timeout = link.findChild<QTimer*>(QStringLiteral("TIMEOUT"));
    ASSERT_TRUE(timeout);
    // Trains are numbered from 1. The fourth waits the plain 100 ms and the fifth ten times as
    // long, which also leaves time to compare the bytes sent so far: 5 trains of 8.
    ASSERT_TRUE(waitFor([&] { return link.FOpenCount == 4; }));
    EXPECT_EQ(timeout->interval(), 100);
    ASSERT_TRUE(waitFor([&] { return link.FOpenCount == 5; }));
    EXPECT_EQ(timeout->interval(), 1000);
    EXPECT_EQ(link.State(), sOpen);
    EXPECT_EQ(sim.received(), QByteArray(5 * 8, 0x05));
}

TEST_F(KelvoNetLine, TimeoutFailureCarriesTheFailingMessagesTags) {
    openOnline();
    ASSERT_TRUE(link.SendMsg(11, 12, 13, 0x1234, "P1", false));
    ASSERT_TRUE(waitFor([&] { return oks.size() == 1; }));
    // An empty answer leaves the frames unanswered while polls are still served, so the message
    // runs into its time-out. The two messages have different tags so that values kept from the
    // confirmed one would show.
    sim.answer = [](const TillSimulator::HostFrame&) { return QByteArray(); };   // frames unanswered
    ASSERT_TRUE(link.SendMsg(21, 22, 23, 0x1234, "P2", false));
    ASSERT_TRUE(waitFor([&] { return fails.size() == 1; }, testsupport::WaitLimitAfter(8000)));
    EXPECT_EQ(fails[0].reason, fsTimeout);
    EXPECT_EQ(fails[0].tag, 21u);
    EXPECT_EQ(fails[0].dbTag, 22u);
    EXPECT_EQ(fails[0].typeTag, 23u);
    // The line keeps polling afterwards.
    const int polls = sim.enqPolls();
    EXPECT_TRUE(waitFor([&] { return sim.enqPolls() > polls + 2; }));
}

TEST_F(KelvoNetLine, StalledTillFrameReturnsToPolling) {
    link.SetTimeoutThreshold(1);
    openOnline();
    // A length of 5 means 3 + 5 + 1 = 9 bytes, of which 3 arrive, so the link can leave sRcvPkt
    // only by time-out. The threshold of 1 keeps that wait short.
    sim.queueRawFrame(hex("05 34 12"));   // announces 5 bytes, sends none
    ASSERT_TRUE(waitFor([&] { return link.State() == sRcvPkt; }));
    sim.dropWaitingFrames();
    ASSERT_TRUE(waitFor([&] { return link.State() != sRcvPkt; }));
    const int polls = sim.enqPolls();
    EXPECT_TRUE(waitFor([&] { return sim.enqPolls() > polls + 2; }));
    EXPECT_EQ(offline, 0);
}

TEST_F(KelvoNetLine, DeadLineGoesOfflineAndBackToTrains) {
    openOnline();
    sim.setSilent(true);
    ASSERT_TRUE(waitFor([&] { return offline == 1; }));
    EXPECT_EQ(link.State(), sOpen);
    EXPECT_TRUE(fails.isEmpty()) << "no message was pending";
    sim.setSilent(false);
    EXPECT_TRUE(waitFor([&] { return online == 2; }));
}

TEST_F(KelvoNetLine, HeldOutputTakesTheLineOfflineAndItCarriesOnWhenOutputFlows) {
    openOnline();
    pty.suspendOutput(true);
    ASSERT_TRUE(waitFor([&] { return offline == 1; }, testsupport::WaitLimitAfter(10000))) << "the link stalled on output it cannot send";
    const uint32_t trains = link.FOpenCount;
    const qsizetype onWire = sim.received().size();
    ASSERT_TRUE(waitFor([&] { return link.FOpenCount >= trains + 3; })) << "it keeps sending ENQ trains";
    EXPECT_EQ(sim.received().size(), onWire);
    pty.suspendOutput(false);
    ASSERT_TRUE(waitFor([&] { return online == 2; }));
    ASSERT_TRUE(link.SendMsg(1, 0, 0, 0x1234, "P1", false));
    EXPECT_TRUE(waitFor([&] { return oks.size() == 1; }));
}

TEST_F(KelvoNetLine, AfterIcmPlusOutputWaitsForCtsAndRtsStaysAsSet) {
    openOnline();
    SerialPort* port = link.GetApdComPort();
    port->setRts(true);
    // Even steps set CTS low and odd ones high, so step 15 leaves it high and output can flow. The
    // sixteenth change switches GetICMplus on; from then on only CTS is required and RTS stays as
    // set above.
    for (int i = 0; i < 16; ++i) port->injectCts(i % 2 == 1);   // 16 changes, CTS ends high
    ASSERT_TRUE(link.GetICMplus());
    EXPECT_EQ(port->hwFlowOptions(), unsigned(platform::hwfRequireCTS));
    termios tio{};
    ::tcgetattr(pty.slaveFd(), &tio);
    EXPECT_FALSE(tio.c_cflag & CRTSCTS) << "the driver's handshake would drive RTS";
    EXPECT_TRUE(port->rts());

    port->injectCts(false);
    // Bytes that left before CTS dropped are read first, by the time the
    // link has written (and the port held) its next poll.
    const uint16_t first = link.FEnqCount;
    ASSERT_TRUE(waitFor([&] { return link.FEnqCount > first; }));
    const qsizetype onWire = sim.received().size();
    const uint16_t polls = link.FEnqCount;
    // FEnqCount rises with each poll the link writes, even if the port holds it back. Two more
    // polls without a new byte at the simulator show that the port waits for CTS while the link
    // keeps running.
    ASSERT_TRUE(waitFor([&] { return link.FEnqCount >= polls + 2; }));
    EXPECT_EQ(sim.received().size(), onWire) << "nothing leaves while CTS is low";
    port->injectCts(true);
    ASSERT_TRUE(waitFor([&] { return sim.received().size() > onWire; }));
    ASSERT_TRUE(link.SendMsg(2, 0, 0, 0x1234, "P2", false));
    EXPECT_TRUE(waitFor([&] { return oks.contains(2u); }, testsupport::WaitLimitAfter(8000)));
}

TEST_F(KelvoNetLine, IcmPlusAfterSixteenCtsChanges) {
    openOnline();
    int icm = 0;
    link.OnICMplus = [&] { ++icm; };
    SerialPort* port = link.GetApdComPort();
    // The limit is tested from both sides: 15 changes do nothing, the 16th raises the event, and
    // the 17th does not raise it again.
    for (int i = 0; i < 15; ++i) port->injectModemStatusChange(platform::mlCTSChange);
    EXPECT_FALSE(link.GetICMplus());
    EXPECT_EQ(icm, 0);
    port->injectModemStatusChange(platform::mlCTSChange);
    EXPECT_TRUE(link.GetICMplus());
    EXPECT_EQ(icm, 1);
    EXPECT_EQ(port->hwFlowOptions(), unsigned(platform::hwfRequireCTS));
    port->injectModemStatusChange(platform::mlCTSChange);
    EXPECT_EQ(icm, 1);
}

// The line at the shipped settings: 300 ms polls, 100 ms ACK time-out,
// 500 ms status polls, 100 ms time-out.
class KelvoNetDefaultLine : public ::testing::Test {
protected:
    testsupport::PtyPair pty;
    TillSimulator sim{pty};
    TKelvoNet link;
    int online = 0;

    void SetUp() override {
        SerialPort::setComDeviceMap([this](int) { return pty.slaveName(); });
        sim.setPollPause(link.MessagePollRate());
        link.OnOnline = [this](uint16_t) { ++online; };
    }
    void TearDown() override {
        link.SetOpen(false);
        SerialPort::setComDeviceMap(nullptr);
        EXPECT_TRUE(sim.violations().isEmpty()) << sim.violations().join(QStringLiteral("; ")).toStdString();
    }
};

TEST_F(KelvoNetDefaultLine, IdleLineIsPolledOncePerPollRate) {
    link.SetOpen(true);
    ASSERT_TRUE(waitFor([&] { return online == 1; }));
    // A beat of the idle line that came short of its poll mark polls
    // nothing: the line stays idle and the beat is armed again, a whole
    // further period. However late a loaded machine lets the beats come,
    // each one polls.
    QTimer* heartbeat = link.findChild<QTimer*>(QStringLiteral("HEARTBEAT"));
    ASSERT_NE(heartbeat, nullptr);
    int beats = 0, idleBeats = 0;
    // Qt calls slots in the order they were connected, so this one runs after the link has handled
    // the beat. If the link is then idle with its timer running, it sent no poll and only armed
    // the next beat.
    const QMetaObject::Connection counting = QObject::connect(heartbeat, &QTimer::timeout, [&] {
        ++beats;
        if (link.State() == sIdle && heartbeat->isActive()) ++idleBeats;
    });
    sim.clearRecords();
    ASSERT_TRUE(waitFor([&] { return sim.enqPolls() >= 10; }));
    QObject::disconnect(counting);
    EXPECT_GT(beats, 0);
    EXPECT_EQ(idleBeats, 0) << "of " << beats << " beats";
    QList<uint32_t> gaps;
    const TillSimulator::Poll* last = nullptr;
    for (const auto& p : sim.polls()) {
        if (p.byte != 0x05) continue;
        if (last) gaps.append(p.tick - last->tick);
        last = &p;
    }
    std::sort(gaps.begin(), gaps.end());
    // None sooner than the pause (the simulator holds the host to it).
    EXPECT_GE(gaps.front(), 300u);
    // Ten ENQs take at least 9 * 300 = 2700 ms, room for five status polls at 500 ms; asking for
    // three leaves slack for a busy machine.
    EXPECT_GE(sim.dlePolls(), 3) << "status polls every 500 ms come between the ENQs";
}

TEST_F(KelvoNetDefaultLine, TrainsWaitTheirFullTimeOut) {
    sim.setSilent(true);
    link.SetOpen(true);
    QList<std::pair<uint32_t, uint32_t>> trains;   // (train number, tick)
    ASSERT_TRUE(waitFor([&] {
        // Each train is noted with its start tick the first time the wait sees its number. A late
        // check may miss a train, so below only neighbouring numbers are compared; a gap across a
        // missed train would prove nothing.
        if (trains.isEmpty() || trains.last().first != link.FOpenCount) trains.append({link.FOpenCount, link.OpenTick()});
        return link.FOpenCount >= 7;
    }, testsupport::WaitLimitAfter(8000)));
    int checked = 0;
    for (int i = 1; i < trains.size(); ++i) {
        const auto [n, tick] = trains[i - 1];
        if (trains[i].first != n + 1) continue;
        const uint32_t wait = n % 5 == 0 ? 1000 : 100;   // every fifth train waits 1000 ms
        EXPECT_GE(trains[i].second - tick, wait) << "after train " << n;
        ++checked;
    }
    EXPECT_GE(checked, 4);
}

TEST(KelvoNetDefaults, AsShipped) {
    TKelvoNet link;
    // Qt's coarse timers may fire up to 5 percent off, so with them a 300 ms beat could come at
    // 285 ms, before its poll is due.
    for (const char* name : {"HEARTBEAT", "TIMEOUT"})
        EXPECT_EQ(link.findChild<QTimer*>(QString::fromLatin1(name))->timerType(), Qt::PreciseTimer) << name;
    EXPECT_EQ(link.ComPort(), 1);
    EXPECT_EQ(link.BaudRate(), b115200);
    EXPECT_EQ(link.MessagePollRate(), 300);
    EXPECT_EQ(link.AttemptCount(), 2);
    EXPECT_EQ(link.StatusPollRate(), 500);
    EXPECT_EQ(link.AckResponseTimeOut(), 100);
    EXPECT_EQ(link.TimeoutFactor(), 1);
    EXPECT_EQ(link.TimeoutThreshold(), 10);
    EXPECT_EQ(link.BufferFullThreshold(), 5);
    EXPECT_FALSE(link.GetICMplus());
    EXPECT_EQ(link.State(), sClosed);
    EXPECT_EQ(link.findChild<QTimer*>(QStringLiteral("HEARTBEAT"))->interval(), 300);
    EXPECT_EQ(link.findChild<QTimer*>(QStringLiteral("TIMEOUT"))->interval(), 100);
    EXPECT_EQ(link.GetApdComPort()->hwFlowOptions(), unsigned(platform::hwfRequireCTS));
    EXPECT_FALSE(link.GetApdComPort()->isOpen());
}

TEST_F(KelvoNetLine, PropertyRules) {
    // Factors are held between 1 and 50 and scale a base of 100 ms: 0 becomes 1 and gives 100 ms,
    // 60 becomes 50 and gives 5000.
    struct { uint8_t set; uint8_t factor; int interval; } factors[] = {{0, 1, 100}, {7, 7, 700}, {60, 50, 5000}};
    auto* timeout = link.findChild<QTimer*>(QStringLiteral("TIMEOUT"));
    for (auto f : factors) {
        link.SetTimeoutFactor(f.set);
        EXPECT_EQ(link.TimeoutFactor(), f.factor);
        EXPECT_EQ(timeout->interval(), f.interval);
    }
    link.SetStatusPollRate(1);
    EXPECT_EQ(link.StatusPollRate(), 10);
    link.SetStatusPollRate(9000);
    EXPECT_EQ(link.StatusPollRate(), 5000);
    link.SetMessagePollRate(0);
    EXPECT_EQ(link.MessagePollRate(), 1);
    link.SetAttemptCount(0);
    EXPECT_EQ(link.AttemptCount(), 1);
    link.SetTimeoutThreshold(0);
    EXPECT_EQ(link.TimeoutThreshold(), 1);
    link.SetBufferFullThreshold(200);
    EXPECT_EQ(link.BufferFullThreshold(), 100);
    // Unlike the rates and counts above, a port number out of range is ignored, not moved to the
    // nearest limit: 21 leaves port 1 in place.
    link.SetComPort(0);
    link.SetComPort(21);
    EXPECT_EQ(link.ComPort(), 1);
    link.SetComPort(4);
    EXPECT_EQ(link.ComPort(), 4);
    EXPECT_EQ(link.BaudRate(), b115200);
    link.SetBaudRate(b9600);
    EXPECT_EQ(link.BaudRate(), b9600);
    EXPECT_EQ(link.GetApdComPort()->baudRate(), 9600);
    EXPECT_STREQ(TStateMap[sBufferFull], "sBufferFull");
}
