// The KelvoNet queue layer over the simulated till line.
#include <gtest/gtest.h>
#include <map>
#include <thread>
#include "links/kncontrol.h"
#include "links/jkelvonet2.h"
#include "platform/activity.h"
#include "platform/clock.h"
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

struct Result {
    uint32_t tag, dbTag, typeTag;
    uint16_t device;
    int32_t reason;   // -1 for a confirmation
};

// Runs the queue layer against the till simulator over a pseudo-terminal pair, with callbacks that
// record what they are given. Tests act on net or sim, then wait in waitFor until the recorded
// lists or counters reach the expected value. The lists are declared after net and so are
// destroyed before it, which is why TearDown closes the line while they still exist.
class QueueLine : public ::testing::Test {
protected:
    testsupport::PtyPair pty;
    TillSimulator sim{pty};
    TKelvoNet2 net;
    QList<Result> results;
    QList<QByteArray> frames;
    QList<uint16_t> ups, downs;
    int online = 0, offline = 0;

    void SetUp() override {
        // The port number is ignored: whatever COM port the link opens, it gets the slave side of
        // this test's pair. The map captures this, so TearDown has to take it away before the
        // fixture goes.
        SerialPort::setComDeviceMap([this](int) { return pty.slaveName(); });
        net.SetMessagePollRate(20);
        net.SetStatusPollRate(40);
        net.SetAckResponseTimeout(10);
        net.ReplyTimeMs = 150;
        net.OnSendOK = [this](TKelvoNet2*, uint32_t a, uint32_t b, uint32_t c, uint16_t d, uint32_t, uint32_t) {
            results.append({a, b, c, d, -1});
        };
        net.OnSendFail = [this](TKelvoNet2*, uint32_t a, uint32_t b, uint32_t c, uint16_t d, int32_t r) {
            results.append({a, b, c, d, r});
        };
        net.OnMessage = [this](TKelvoNet2*, const QByteArray& f) { frames.append(f); };
        net.OnDeviceUp = [this](TKelvoNet2*, uint16_t id) { ups.append(id); };
        net.OnDeviceDown = [this](TKelvoNet2*, uint16_t id) { downs.append(id); };
        net.OnOnline = [this](TKelvoNet2*) { ++online; };
        net.OnOffline = [this](TKelvoNet2*) { ++offline; };
        platform::takeUnsunkActivity();
    }
    void TearDown() override {
        net.SetOpen(false);
        SerialPort::setComDeviceMap(nullptr);
    }
    void openOnline() {
        net.SetOpen(true);
        // Waits for exactly one online event, so it serves the first opening only; after a second
        // event online is 2 and the condition can't become true again.
        ASSERT_TRUE(waitFor([&] { return online == 1; }));
    }
    // The till answers each request of these types with a reply frame.
    void replyTo(const std::map<char, QByteArray>& replies) {
        // The map is captured by value because frames arrive after the caller's argument is gone.
        // Replies are looked up by the first payload byte as it went over the line, so a request
        // queued as 0x85 and sent as 0x05 needs the key 0x05. A type without an entry gets no
        // reply frame.
        sim.onFrame = [this, replies](const TillSimulator::HostFrame& f) {
            auto it = replies.find(f.payload.isEmpty() ? 0 : f.payload[0]);
            if (it != replies.end()) sim.queueFrame(f.deviceId, it->second);
        };
    }
};

} // namespace

TEST_F(QueueLine, UnknownTillComesUpAndIsAskedForItsInformation) {
    // What the main window does with a device that comes up on a serial line
    // and has no till record: a journal-only line and an information request.
    net.OnDeviceUp = [this](TKelvoNet2* sender, uint16_t id) {
        // This handler replaces the one from SetUp, so it has to record the device itself or the
        // wait on ups below would fail.
        ups.append(id);
        platform::postActivity(QString::number(platform::tickCount()) +
                                   QStringLiteral(" Device Up, Port , 0, Device ") + QString::number(id),
                               platform::JournalOnly);
        sender->SendRx(0, 0, 0, id, 0, QByteArray("R"));
    };
    replyTo({{'R', TillSimulator::infoPayload(150, 100, 95, 1, 3)}});
    sim.setDevices({0x1234});
    openOnline();
    ASSERT_TRUE(waitFor([&] { return ups.size() == 1; }));
    EXPECT_EQ(ups[0], 0x1234);
    EXPECT_GE(sim.dlePolls(), 2);
    // The host frame is 01, the length 01, the device number low byte first (34 12), the payload
    // 52 ('R') and a sum over everything after the first byte: 01 + 34 + 12 + 52 = 99 in hex.
    ASSERT_TRUE(waitFor([&] { return sim.received().contains(hex("01 01 34 12 52 99")); }));
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
    EXPECT_EQ(results[0].reason, -1);
    ASSERT_FALSE(frames.isEmpty());
    // A till frame has no leading 01 of its own: the length and two device bytes come first, so
    // the payload starts at index 3.
    EXPECT_EQ(frames.last().mid(3, 1), QByteArray("R"));
    bool journalled = false;
    // The line starts with a tick count that differs from run to run, so only its end is compared;
    // 0x1234 is 4660 in decimal.
    for (const QString& line : platform::takeUnsunkActivity())
        journalled |= line.endsWith(QStringLiteral(" Device Up, Port , 0, Device 4660"));
    EXPECT_TRUE(journalled);
}

TEST_F(QueueLine, UnansweredRequestGoesOutExactlyAttemptsTimes) {
    // All three rounds use the same open line. The results and the simulator's records are cleared
    // each time, so the frame count belongs to this round alone: 1, 2 and 3 frames, but one
    // failure each.
    for (int attempts : {1, 2, 3}) {
        results.clear();
        sim.clearRecords();
        net.SetAttempts(uint16_t(attempts));
        if (online == 0) openOnline();
        ASSERT_TRUE(net.SendRx(7, 8, 9, 0x1234, 0, QByteArray("R")));
        ASSERT_TRUE(waitFor([&] { return results.size() == 1; }, testsupport::WaitLimitAfter(8000))) << attempts;
        EXPECT_EQ(results[0].reason, sfNoHighAck);
        EXPECT_EQ(results[0].tag, 7u);
        EXPECT_EQ(results[0].device, 0x1234);
        EXPECT_EQ(sim.framePayloadsFor(0x1234).size(), attempts);
    }
}

TEST_F(QueueLine, QIsCompleteAtItsAckWithoutConfirmation) {
    openOnline();
    ASSERT_TRUE(net.SendRx(1, 0, 18, 0x1234, 0, QByteArray("Q")));
    ASSERT_TRUE(waitFor([&] { return sim.framePayloadsFor(0x1234).size() == 1 && net.Ready(); }));
    ASSERT_TRUE(net.SendRx(2, 0, 18, 0x1234, 0, QByteArray("Q")));
    ASSERT_TRUE(waitFor([&] { return sim.framePayloadsFor(0x1234).size() == 2 && net.Ready(); }));
    EXPECT_TRUE(results.isEmpty());
}

// A type queued with its high bit goes out without it and waits for its
// reply as the plain type does, but is never resent; the presence reply
// keeps its byte and awaits nothing; 0x80 keeps its byte, awaits a reply and
// is resent.
TEST_F(QueueLine, HighBitTypesAwaitTheirReplyWithoutResendsAndPresenceReplyKeepsItsType) {
    openOnline();
    // Two attempts make resending visible: 0x80 goes out twice, while 0x85 and 0x81 go out once,
    // as 05 and 01.
    net.SetAttempts(2);
    replyTo({{char(0x05), hex("85 07")}});
    ASSERT_TRUE(net.SendRx(1, 0, 18, 0x1234, 2, hex("85 01")));   // answered by 0x85
    ASSERT_TRUE(net.SendRx(2, 0, 18, 0x1234, 2, hex("8A")));
    ASSERT_TRUE(net.SendRx(3, 0, 18, 0x1234, 2, hex("81 02")));   // never answered
    ASSERT_TRUE(net.SendRx(4, 0, 18, 0x1234, 2, hex("80")));      // never answered
    ASSERT_TRUE(waitFor([&] { return results.size() == 3 && net.Ready(); }, testsupport::WaitLimitAfter(8000)));
    EXPECT_EQ(sim.framePayloadsFor(0x1234), (QList<QByteArray>{hex("05 01"), hex("8A"), hex("01 02"), hex("80"), hex("80")}));
    EXPECT_EQ(results[0].tag, 1u);
    EXPECT_EQ(results[0].reason, -1) << "the reply settled it";
    EXPECT_EQ(results[1].tag, 3u);
    EXPECT_EQ(results[1].reason, sfNoHighAck);
    EXPECT_EQ(results[2].tag, 4u);
    EXPECT_EQ(results[2].reason, sfNoHighAck);
    ASSERT_FALSE(frames.isEmpty());
    EXPECT_TRUE(frames.last().contains(hex("85 07"))) << frames.last().toHex().toStdString();
}

TEST_F(QueueLine, DeviceGoesDownTwoOrThreeRecordsAfterItIsDropped) {
    sim.setDevices({0x1234, 0x0002});
    openOnline();
    ASSERT_TRUE(waitFor([&] { return ups.size() == 2; }));
    EXPECT_TRUE(net.DeviceIsOn(0x1234));
    ASSERT_TRUE(net.SendRx(1, 0, 5, 0x1234, 0, hex("81")));   // queued while the line polls status only
    sim.setDevices({0x0002});
    const int polls = sim.dlePolls();
    ASSERT_TRUE(waitFor([&] { return downs.size() == 1; }));
    const int records = sim.dlePolls() - polls;
    EXPECT_GE(records, 2);
    EXPECT_LE(records, 3);
    EXPECT_EQ(downs[0], 0x1234);
    EXPECT_FALSE(net.DeviceIsOn(0x1234));
    EXPECT_TRUE(net.DeviceIsOn(0x0002));
    EXPECT_EQ(ups.size(), 2) << "no second up for the device that stayed";
}

TEST_F(QueueLine, BurstToFiveDevicesKeepsPriorityOrderAndPairsEveryReply) {
    net.SetStatusPollRate(2000);
    // Every request type 'x' is answered by a 0x01 reply frame.
    replyTo({{'x', hex("01")}});
    const uint16_t devices[] = {0x0101, 0x0202, 0x0303, 0x0404, 0x0505};
    // Everything is queued before the line opens, so messages of all three priorities are waiting
    // when sending starts and the order doesn't depend on timing. Message 7, for example, has tag
    // 1007, normal priority and device 0x0303.
    for (int i = 0; i < 100; ++i) {
        const int priority = i % 3;   // 0 low, 1 normal, 2 high
        QByteArray msg("x");
        msg.append(char(i));
        ASSERT_TRUE(net.SendRx(uint32_t(1000 + i), uint32_t(i), uint32_t(priority), devices[i % 5], priority, msg));
    }
    EXPECT_EQ(net.GetMessageCount(), 100);
    openOnline();
    ASSERT_TRUE(waitFor([&] { return results.size() == 100; }, 60000));
    QList<int> order;
    for (const auto& f : sim.frames()) order.append(uint8_t(f.payload[1]));
    QList<int> expected;
    // High goes first and each priority keeps its queueing order: 2, 5 and so on to 98, then 1, 4
    // to 97, then 0, 3 to 99. The index was put in the second payload byte for this check.
    for (int p : {2, 1, 0})
        for (int i = 0; i < 100; ++i)
            if (i % 3 == p) expected.append(i);
    EXPECT_EQ(order, expected);
    std::set<uint32_t> tags;
    for (const Result& r : results) {
        EXPECT_EQ(r.reason, -1);
        EXPECT_EQ(r.device, devices[(r.tag - 1000) % 5]);
        tags.insert(r.tag);
    }
    EXPECT_EQ(tags.size(), 100u);
    EXPECT_EQ(net.GetMessageCount(), 0);
    EXPECT_EQ(frames.size(), 0) << "paired replies are not passed on";
}

TEST_F(QueueLine, ReplyPairing) {
    net.SetStatusPollRate(2000);
    replyTo({{'!', hex("52 01")}, {'@', hex("52 02")}, {'P', hex("53")}, {'h', hex("53")}, {'Y', hex("5A")}});
    openOnline();
    ASSERT_TRUE(net.SendRx(1, 0, 0, 9, 0, hex("21 A5 A5 A5 A5")));
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
    ASSERT_EQ(frames.size(), 1);
    // Both queries are answered by an 'R' frame, so the type byte is rewritten before the frame is
    // passed on: it becomes the request type with its high bit set, 0x21 to 0xA1 here and 0x40 to
    // 0xC0 below. The receiver can then tell which query was answered.
    EXPECT_EQ(uint8_t(frames[0][3]), 0xA1);
    ASSERT_TRUE(net.SendRx(2, 0, 0, 9, 0, hex("40 A5 A5 A5 A5")));
    ASSERT_TRUE(waitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(uint8_t(frames[1][3]), 0xC0);

    // 'S' completes the sales-exist query only.
    ASSERT_TRUE(net.SendRx(3, 0, 0, 9, 0, hex("68")));
    ASSERT_TRUE(waitFor([&] { return results.size() == 3; }));
    EXPECT_EQ(results[2].reason, -1);
    net.SetAttempts(1);
    ASSERT_TRUE(net.SendRx(4, 0, 0, 9, 0, hex("50 01")));
    ASSERT_TRUE(waitFor([&] { return results.size() == 4; }, testsupport::WaitLimitAfter(3000)));
    EXPECT_EQ(results[3].reason, sfNoHighAck) << "the 'S' restarted the wait but did not answer 'P'";

    // 'Z' is a refusal.
    ASSERT_TRUE(net.SendRx(5, 0, 0, 9, 0, hex("59")));
    ASSERT_TRUE(waitFor([&] { return results.size() == 5; }));
    EXPECT_EQ(results[4].reason, sfBadHighAck);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(results[i].tag, uint32_t(i + 1));
}

TEST_F(QueueLine, FramesFromOtherDevicesPassWhileAReplyIsAwaited) {
    net.SetStatusPollRate(2000);
    openOnline();
    sim.onFrame = [this](const TillSimulator::HostFrame& f) {
        if (f.payload[0] == 'R') {
            sim.queueFrame(0x0777, hex("46 01"));   // someone else's request
            // Queued second, so the foreign frame reaches the host while the reply is still
            // awaited. It must neither complete the request nor be lost; both frames are passed on
            // in the order they came.
            sim.queueFrame(f.deviceId, TillSimulator::infoPayload(200, 10, 10, 0, 1));
        }
    };
    ASSERT_TRUE(net.SendRx(1, 0, 0, 0x1234, 0, QByteArray("R")));
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }));
    ASSERT_EQ(frames.size(), 2);
    EXPECT_EQ(frames[0], TillSimulator::encodeTillFrame(0x0777, hex("46 01")));
    EXPECT_EQ(frames[1].mid(3, 1), QByteArray("R"));
}

TEST_F(QueueLine, UnknownDeviceLosesItsQueue) {
    net.SetStatusPollRate(2000);
    sim.answer = [](const TillSimulator::HostFrame& f) { return f.deviceId == 0x0033 ? hex("12") : hex("06"); };
    // Three messages for the device to be refused and one for a device that is served, all queued
    // before opening. The answer 0x12 to the first drops the other two without sending them, so
    // one frame and one failure (tag 0) remain, and 0x0044 still gets its message.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(net.SendRx(uint32_t(i), 0, 0, 0x0033, 0, hex("51")));
    ASSERT_TRUE(net.SendRx(99, 0, 0, 0x0044, 0, hex("51")));
    // Traffic on the line since the hand-over makes the refusal final at once.
    sim.queueFrame(0x0055, hex("46"));
    openOnline();
    ASSERT_TRUE(waitFor([&] { return sim.framePayloadsFor(0x0044).size() == 1 && net.Ready(); }, testsupport::WaitLimitAfter(5000)));
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].reason, sfUnknownID);
    EXPECT_EQ(results[0].tag, 0u);
    EXPECT_EQ(downs, QList<uint16_t>{0x0033});
    EXPECT_EQ(sim.framePayloadsFor(0x0033).size(), 1);
    EXPECT_EQ(net.GetMessageCount(), 0);
}

TEST_F(QueueLine, RefusalOnAQuietLineIsSettledByTheReplyTime) {
    net.SetStatusPollRate(2000);
    openOnline();
    sim.answer = [](const TillSimulator::HostFrame&) { return hex("12"); };
    ASSERT_TRUE(net.SendRx(5, 0, 0, 0x0033, 0, hex("81")));
    ASSERT_TRUE(waitFor([&] { return results.size() == 1; }, testsupport::WaitLimitAfter(3000)));
    // The same 0x12 answer as in the test above ends differently here: with no other traffic the
    // reply wait runs out and the reason is sfNoHighAck, not sfUnknownID.
    EXPECT_EQ(results[0].reason, sfNoHighAck);
}

TEST_F(QueueLine, MessageDroppedByAnOfflineLineIsFailedNotLost) {
    net.SetStatusPollRate(2000);
    openOnline();
    sim.setSilent(true);
    ASSERT_TRUE(net.SendRx(42, 0, 0, 0x1234, 0, QByteArray("R")));
    ASSERT_TRUE(waitFor([&] { return offline >= 1; }));
    ASSERT_TRUE(waitFor([&] { return !results.isEmpty(); }, testsupport::WaitLimitAfter(8000)));
    EXPECT_EQ(results[0].tag, 42u);
    EXPECT_TRUE(results[0].reason == sfMessageStuck || results[0].reason == sfTimeout ||
                results[0].reason == sfNoHighAck)
        << results[0].reason;
    sim.setSilent(false);
    ASSERT_TRUE(waitFor([&] { return online >= 2; }, testsupport::WaitLimitAfter(5000)));
    ASSERT_TRUE(net.SendRx(43, 0, 0, 0x1234, 0, QByteArray("Q")));
    EXPECT_TRUE(waitFor([&] { return sim.framePayloadsFor(0x1234).contains(QByteArray("Q")); }));
}

TEST(QueueLayer, PriorityMappingAndDequeues) {
    TKelvoNet2 net;
    // Values outside 0 to 2 are accepted too. The tags become 15, 12, 11, 10 and 9, and only
    // priority 1 gets type tag 7. The next line gives device 4 the same type tag, so removing by
    // device 3 and tag 7 has to match both and takes one message.
    for (int p : {5, 2, 1, 0, -1}) net.SendRx(uint32_t(p + 10), 0, uint32_t(p == 1 ? 7 : 8), 3, p, QByteArray("x"));
    net.SendRx(1, 0, 7, 4, 1, QByteArray("x"));
    EXPECT_EQ(net.GetMessageCount(), 6);
    net.DeviceTagDeQueue(3, 7);
    EXPECT_EQ(net.GetMessageCount(), 5);
    net.DeviceDeQueue(4);
    EXPECT_EQ(net.GetMessageCount(), 4);
    net.DeQueueAll();
    EXPECT_EQ(net.GetMessageCount(), 0);
    net.DeQueueAll();   // empty queues stay usable, also from other threads
    std::thread t([&] { net.SendRx(1, 0, 0, 1, 0, QByteArray("x")); });
    t.join();
    EXPECT_EQ(net.GetMessageCount(), 1);
}

TEST(QueueLayer, SendListNeedsTheFirstPop) {
    TKelvoNet2 net;
    QList<TknMessage*> first{new TknmOpenDrawer(1), new TknmOpenDrawer(2)};
    // A refused list stays with the caller, messages included; an accepted one is emptied because
    // net has taken the messages over. One list can be waiting at a time, and a new object behaves
    // as if one were, until PopMessage is called.
    EXPECT_FALSE(net.SendList(first));
    EXPECT_EQ(first.size(), 2);
    net.PopMessage();   // nothing can go out on a closed line, but the stand-in list is gone
    EXPECT_TRUE(net.SendList(first));
    EXPECT_TRUE(first.isEmpty());
    QList<TknMessage*> second{new TknmOpenDrawer(3)};
    EXPECT_FALSE(net.SendList(second));
    net.PopMessage();
    EXPECT_TRUE(net.SendList(second));
    qDeleteAll(second);
}

TEST_F(QueueLine, InvalidMessagesAreDroppedAndTheNextQueueServed) {
    openOnline();
    // SendRx accepts the empty message, and its higher priority puts it ahead of the 'Q'. It is
    // dropped without a result when its turn comes, and it mustn't hold up the lower queue.
    ASSERT_TRUE(net.SendRx(1, 0, 0, 0x1234, 2, QByteArray()));   // an empty raw message
    ASSERT_TRUE(net.SendRx(2, 0, 0, 0x1234, 0, QByteArray("Q")));
    ASSERT_TRUE(waitFor([&] { return sim.framePayloadsFor(0x1234).size() == 1 && net.GetMessageCount() == 0; }));
    EXPECT_EQ(sim.framePayloadsFor(0x1234)[0], QByteArray("Q"));
    EXPECT_TRUE(results.isEmpty());
}

TEST_F(QueueLine, ClosingDropsTheQueues) {
    for (int i = 0; i < 3; ++i) net.SendRx(uint32_t(i), 0, 0, 1, 0, QByteArray("R"));
    openOnline();
    net.SetOpen(false);
    EXPECT_EQ(net.GetMessageCount(), 0);
    EXPECT_TRUE(net.Ready());
    EXPECT_FALSE(net.GetOpen());
}
