/*
 * Sends messages through EthernetRouter to a serial port object or to registered Ethernet
 * connections, then drains the queues to see where each one landed and in what form. The
 * endpoint's Port picks the slot; on the Ethernet slot, the named connection is tried first and
 * the address second. The connections are test doubles around real queues, so record layout,
 * priority order and dequeue notices are the real ones. The slot table, the connection registry
 * and the activity lines are global, so fixture and connections undo their own entries.
 */
#include <gtest/gtest.h>

#include "links/ethernetlinks.h"
#include "links/fcom.h"
#include "links/portslots.h"
#include "platform/activity.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "links/ethernetrecord.h"
#include "links/tcpipqueue.h"

using namespace links;
using tillstore::SRMStruct;

namespace {

// A connection of any server with real queues, registered while it lives.
class QueuedConnection : public EthernetConnection {
public:
    QueuedConnection(tillstore::EthernetServerKind server, const QString& address, int version = 0)
        : EthernetConnection(server, address), version_(version) {
        // A threaded connection gets queues with the old record layout, the other kinds the new
        // one. This decides which offsets a test may use on a drained record.
        for (auto& q : queues_) {
            if (server == tillstore::esThreaded) q = std::make_unique<links::TTCPIPQueueOld>();
            else q = std::make_unique<links::TTCPIPQueueNew>();
        }
        // Registered last, when the queues already exist. The order of registration is also the
        // age that routing by address goes by.
        EthernetConnections().add(this);
    }
    // Runs before the members are destroyed, so the registry lets go of the connection while its
    // queues are still there.
    ~QueuedConnection() override { EthernetConnections().remove(this); }
    // An ECM connection has a single queue, so any slot number leads to queue 0. For the others,
    // slots 0 to 8 are valid and 9 gives null, which the router must treat as not delivered.
    links::TCPIPQueueBase* queue(int slot) override {
        if (server() == tillstore::esEcm) slot = 0;
        return slot >= 0 && slot < 9 ? queues_[size_t(slot)].get() : nullptr;
    }
    int queueSlots() const override { return server() == tillstore::esEcm ? 1 : 9; }
    int dequeueVersion() const override { return version_; }
    bool routable() const override { return !closing; }
    void pushed() override { ++pushes; }

    // Everything queued on the slot, in the order it would leave.
    QList<QByteArray> drain(int slot) {
        QList<QByteArray> out;
        QByteArray r;
        while (queue(slot)->Pop(r) > 0) out << r;
        return out;
    }
    // Set by a test to make routable() false while the connection is still registered, as when it
    // is about to go away.
    bool closing = false;
    int pushes = 0;

private:
    int version_;
    std::array<std::unique_ptr<links::TCPIPQueueBase>, 9> queues_;
};

class Routing : public ::testing::Test {
protected:
    TBKelvoNet2 serial, ethernet;
    EthernetRouter router;

    // Entry 0 is the serial port and entry 1 the Ethernet slot, whose number is 2 because it
    // counts from 1. SetComPort gives the serial object its queue layer, without which it could
    // hold no message.
    void SetUp() override {
        platform::setActivitySink(nullptr);
        platform::takeUnsunkActivity();
        serial.Tag = 0;
        serial.SetComPort(1);
        ethernet.Tag = 1;
        ethernet.PortKind = TBKelvoNet2::EthernetKind;
        PortSlots().set(0, &serial);
        PortSlots().set(1, &ethernet);
        PortSlots().SetEthernetPortNumber(2);
    }
    void TearDown() override {
        // The table holds plain pointers to members of this fixture, so they must be taken out
        // before the fixture is destroyed.
        for (int i = 0; i < PortSlotTable::Count; ++i) PortSlots().set(i, nullptr);
        PortSlots().SetEthernetPortNumber(0);
        platform::takeUnsunkActivity();
    }
    // Port 1 is the Ethernet entry set up above. Without a connection the server and connection
    // fields keep their defaults, which leaves the router only the address to go by.
    static SRMStruct tcpTill(uint16_t till, const QString& address, uint16_t slot,
                             const EthernetConnection* on = nullptr) {
        SRMStruct e;
        e.TillID = till;
        e.Port = 1;
        e.Socket.Address = address;
        e.Socket.Slot = slot;
        if (on) {
            e.Socket.Server = on->server();
            e.Socket.Connection = on->number();
        }
        return e;
    }
    // The defaults fix the text of the error lines: type 18, count 4 and tag 5 appear there as
    // "Type:18 Count:4 DBTag:5".
    bool queue(const SRMStruct& e, const QByteArray& msg, int priority = 1, int type = 18) {
        return router.QueueTillMessage(type, 4, 5, e.TillID, int(msg.size()),
                                       reinterpret_cast<const uint8_t*>(msg.constData()), &e, priority, 1);
    }
};

// Valid only for records in the new layout, so not for those drained from a threaded connection.
uint32_t tillOf(const QByteArray& newRecord) {
    QByteArray c = newRecord;
    return platform::ByteView(c).u32(links::newrecord::TillID);
}

} // namespace

TEST_F(Routing, UnroutableEndpointsAnswerFalseWithTheirLine) {
    SRMStruct e = tcpTill(5, "127.0.0.2", 0);
    // The table has 12 entries, 0 to 11. Ports 12 and -1 lie outside it and 7 is inside but empty,
    // hence the two different texts.
    const struct {
        int16_t port;
        const char* line;
    } cases[] = {
        {12, "Invalid PortNum, Error pushing Msg to queue, TillID: 5 Type:18 Count:4 DBTag:5"},
        {-1, "Invalid PortNum, Error pushing Msg to queue, TillID: 5 Type:18 Count:4 DBTag:5"},
        {7, "Invalid port, Error pushing Msg to queue, TillID: 5 Type:18 Count:4 DBTag:5"},
        // The Ethernet slot with no connection from that address.
        {1, "Error pushing Msg to queue, TillID: 5 Type:18 Count:4 DBTag:5"},
    };
    for (const auto& c : cases) {
        e.Port = c.port;
        EXPECT_FALSE(queue(e, "R")) << c.port;
        EXPECT_EQ(platform::takeUnsunkActivity(), QStringList{c.line}) << c.port;
    }
    // A null endpoint has no port at all and is answered like one out of range, without being
    // dereferenced.
    EXPECT_FALSE(router.QueueTillMessage(18, 4, 5, 5, 1, reinterpret_cast<const uint8_t*>("R"), nullptr, 1, 1));
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{"Invalid PortNum, Error pushing Msg to queue, TillID: 5 Type:18 Count:4 DBTag:5"});
}

TEST_F(Routing, SerialTillGoesToItsPortWithTheCallersBytesUntouched) {
    SRMStruct e;
    e.TillID = 9;
    e.Port = 0;
    QByteArray msg = QByteArray("\x85\x01", 2);
    // The count is compared with its earlier value, so the check holds whatever the queue layer
    // contained after it was created.
    const int before = serial.GetMessageCount();
    EXPECT_TRUE(queue(e, msg));
    EXPECT_EQ(serial.GetMessageCount(), before + 1);
    // The high bit comes off once, in the queue layer.
    EXPECT_EQ(uint8_t(msg[0]), 0x85);
}

TEST_F(Routing, TooLongMessageIsLoggedAndCutTo256) {
    QueuedConnection c(tillstore::esInterface, "127.0.0.2");
    const SRMStruct e = tcpTill(5, "127.0.0.2", 3, &c);
    // Being cut does not make the call fail: the message is queued and the answer is true. The
    // "Msg ID:120" in the line is the first byte, 'x'.
    EXPECT_TRUE(queue(e, QByteArray(300, 'x')));
    EXPECT_EQ(platform::takeUnsunkActivity(),
              QStringList{"Error: Msg length greater than 256. Actual length =  300, Till ID:5 Type:18 Count:4 "
                          "DBTag:5 Msg ID:120"});
    const QList<QByteArray> out = c.drain(3);
    ASSERT_EQ(out.size(), 1);
    // A record is 20 bytes of header followed by the payload, here the 256 bytes that were kept of
    // 300.
    EXPECT_EQ(out[0].size(), 20 + 256);
}

// A sale's acknowledgement ('A', sale ID, items) leaves with a journal line
// that names the tick, the till, the sale and its items; other messages and
// a cut-short 'A' leave without one. The line goes out whether or not a
// connection takes the message.
TEST_F(Routing, AnAcknowledgementJournalsItsSaleAndItems) {
    // A fixed tick count makes the start of the journal line predictable. The clock is declared
    // before the ScopedClock that refers to it, so it outlives it.
    struct Ticks : platform::Clock {
        uint32_t ticks() const override { return at; }
        uint32_t at = 0;
    } clock;
    platform::ScopedClock scoped(&clock);
    QueuedConnection c(tillstore::esInterface, "127.0.0.2");
    // The sale ID is bytes 1 and 2, low byte first, and the item count is byte 3: 34 12 00 gives
    // sale 4660 with 0 items. Four bytes are enough for a line; with three the item count is
    // missing and none is written. Till, sale, items and tick are also tried at their highest
    // values, which must not come out negative.
    const struct {
        uint16_t till;
        QByteArray message;
        uint32_t tick;
        QStringList lines;
    } cases[] = {
        {7, QByteArray("A\x05\x00\x03\x00", 5), 0, {"0Send sale delete 7 Sale ID 5, Items 3"}},
        {65535, QByteArray("A\xff\xff\xff", 4), 4294967295u,
         {"4294967295Send sale delete 65535 Sale ID 65535, Items 255"}},
        {12, QByteArray("A\x34\x12\x00\x01", 5), 120034, {"120034Send sale delete 12 Sale ID 4660, Items 0"}},
        {12, QByteArray("A\x34\x12", 3), 5, {}},
        {12, QByteArray("B\x34\x12\x00\x01", 5), 5, {}},
    };
    for (const auto& k : cases) {
        clock.at = k.tick;
        EXPECT_TRUE(queue(tcpTill(k.till, "127.0.0.2", 0, &c), k.message)) << k.till;
        EXPECT_EQ(platform::takeUnsunkActivity(), k.lines) << k.till;
    }
    // All five messages were queued, including the two that left no line.
    EXPECT_EQ(c.drain(0).size(), 5);
    clock.at = 0;
    EXPECT_FALSE(queue(tcpTill(9, "127.0.0.9", 0), QByteArray("A\x01\x00\x02", 4)));
    // The journal line comes before the error, since it is written before a connection is looked
    // for.
    EXPECT_EQ(platform::takeUnsunkActivity(),
              (QStringList{"0Send sale delete 9 Sale ID 1, Items 2",
                           "Error pushing Msg to queue, TillID: 9 Type:18 Count:4 DBTag:5"}));
}

TEST_F(Routing, RoutesByConnectionThenFallsBackToTheLiveAddress) {
    QueuedConnection threaded(tillstore::esThreaded, "127.0.0.3");
    // Held by pointer so that the test can destroy it halfway and see its till move to the other
    // connection.
    auto first = std::make_unique<QueuedConnection>(tillstore::esInterface, "127.0.0.2");
    QueuedConnection second(tillstore::esInterface, "127.0.0.2");
    QueuedConnection ecm(tillstore::esEcm, "127.0.0.4");
    // Two interface programs behind one address: the older one is marked
    // superseded, yet its own tills still reach it.
    first->Tag = 1;
    EXPECT_TRUE(queue(tcpTill(1, "127.0.0.2", 0, first.get()), "a"));
    EXPECT_TRUE(queue(tcpTill(2, "127.0.0.2", 0, &second), "b"));
    // Without a connection named, the newest live one from the address.
    EXPECT_TRUE(queue(tcpTill(3, "127.0.0.2", 0), "c"));
    EXPECT_TRUE(queue(tcpTill(4, "127.0.0.3", 2), "d"));
    // Slot 7 is folded into the only queue of the ECM connection, so the message is drained from
    // slot 0 below. The router also calls pushed() on the connection, once for this message.
    EXPECT_TRUE(queue(tcpTill(5, "127.0.0.4", 7, &ecm), "e"));
    EXPECT_EQ(ecm.pushes, 1);
    // Slot 9 names no queue of a till interface or threaded connection.
    EXPECT_FALSE(queue(tcpTill(6, "127.0.0.2", 9), "f"));
    EXPECT_FALSE(queue(tcpTill(6, "127.0.0.3", 9), "f"));

    const QList<QByteArray> onFirst = first->drain(0), onSecond = second.drain(0);
    ASSERT_EQ(onFirst.size(), 1);
    EXPECT_EQ(tillOf(onFirst[0]), 1u);
    ASSERT_EQ(onSecond.size(), 2);
    EXPECT_EQ(tillOf(onSecond[0]), 2u);
    EXPECT_EQ(tillOf(onSecond[1]), 3u);
    const QList<QByteArray> onThreaded = threaded.drain(2);
    ASSERT_EQ(onThreaded.size(), 1);
    // The old record is only as long as its message: the header up to Payload plus the one byte
    // "d".
    EXPECT_EQ(onThreaded[0].size(), links::oldrecord::Payload + 1);
    EXPECT_EQ(ecm.drain(0).size(), 1);

    // Once the connection a till came up on is going, its address decides.
    first->closing = true;
    // The endpoint still names the first connection, but that one is no longer routable, so the
    // message goes to the second one at the same address.
    EXPECT_TRUE(queue(tcpTill(1, "127.0.0.2", 0, first.get()), "g"));
    EXPECT_EQ(second.drain(0).size(), 1);
    first.reset();
    // Queued without a connection, because first has been destroyed and can no longer supply its
    // number.
    EXPECT_TRUE(queue(tcpTill(1, "127.0.0.2", 0), "h"));
    EXPECT_EQ(second.drain(0).size(), 1);
}

// By address alone: a threaded connection first, the oldest of them, then
// the newest till interface; connections from other addresses, and those
// gone from the registry, never take the message.
TEST_F(Routing, ByAddressTheOldestThreadedThenTheNewestInterface) {
    // Threaded, and the oldest of all, but at another address. It would win if the address were
    // not compared.
    QueuedConnection other(tillstore::esThreaded, "127.0.0.5");
    auto interfaceOld = std::make_unique<QueuedConnection>(tillstore::esInterface, "127.0.0.6");
    QueuedConnection interfaceNew(tillstore::esInterface, "127.0.0.6");
    EXPECT_TRUE(queue(tcpTill(1, "127.0.0.6", 0), "a"));
    EXPECT_EQ(interfaceNew.drain(0).size(), 1);
    EXPECT_TRUE(interfaceOld->drain(0).isEmpty());

    auto threadedOld = std::make_unique<QueuedConnection>(tillstore::esThreaded, "127.0.0.6");
    QueuedConnection threadedNew(tillstore::esThreaded, "127.0.0.6");
    EXPECT_TRUE(queue(tcpTill(2, "127.0.0.6", 1), "b"));
    // Age works in opposite directions: among threaded connections the older one wins, among
    // interfaces the newer. A threaded one beats both interfaces although it was registered after
    // them.
    EXPECT_EQ(threadedOld->drain(1).size(), 1);
    EXPECT_TRUE(threadedNew.drain(1).isEmpty());
    EXPECT_TRUE(interfaceNew.drain(1).isEmpty());
    EXPECT_EQ(EthernetConnections().CountFrom("127.0.0.6"), 4);

    threadedOld.reset();
    interfaceOld.reset();
    EXPECT_EQ(EthernetConnections().CountFrom("127.0.0.6"), 2);
    // With the older threaded connection gone, the remaining one takes over and still comes before
    // the interface.
    EXPECT_TRUE(queue(tcpTill(3, "127.0.0.6", 1), "c"));
    EXPECT_EQ(threadedNew.drain(1).size(), 1);
    EXPECT_TRUE(other.drain(1).isEmpty());
    EXPECT_FALSE(queue(tcpTill(4, "127.0.0.7", 1), "d"));
}

TEST_F(Routing, PriorityFlagAndTypeTravelUnchanged) {
    QueuedConnection c(tillstore::esInterface, "127.0.0.2");
    const SRMStruct e = tcpTill(5, "127.0.0.2", 0, &c);
    EXPECT_TRUE(queue(e, QByteArray("\x85\x01", 2), 0));
    EXPECT_TRUE(queue(e, "N", 2));
    const QList<QByteArray> out = c.drain(0);
    ASSERT_EQ(out.size(), 2);
    // Queued second with priority 2, this message overtakes the one queued with 0. Its record
    // carries 1 in the priority byte, the other carries 0.
    EXPECT_EQ(uint8_t(out[0][links::newrecord::Priority]), 1);   // the high one first
    EXPECT_EQ(uint8_t(out[1][links::newrecord::Priority]), 0);
    // The high bit of 0x85 is still set in the Ethernet record, unlike on the serial path, where
    // the queue layer takes it off.
    EXPECT_EQ(uint8_t(out[1][links::newrecord::Payload]), 0x85);
}

TEST_F(Routing, DequeueTellsAnInterfaceFrom200OnAndGoesFirst) {
    // 199 and 200 stand on either side of the limit; 0 is the version of a connection that names
    // none.
    for (int version : {0, 199, 200, 210}) {
        QueuedConnection c(tillstore::esInterface, "127.0.0.2", version);
        const SRMStruct e = tcpTill(7, "127.0.0.2", 1, &c);
        const SRMStruct other = tcpTill(8, "127.0.0.2", 1, &c);
        queue(e, "a", 0);
        // A second type and priority for the same till: a dequeue without a kind must remove both
        // messages and leave only that of till 8.
        queue(e, "b", 1, 3);
        queue(other, "c", 0);
        DequeueEthernetTill(7, &e);
        const QList<QByteArray> out = c.drain(1);
        if (version >= 200) {
            ASSERT_EQ(out.size(), 2) << version;
            // The notice was queued after the message for till 8 and still leaves before it, so
            // the interface hears of the dequeue first.
            EXPECT_EQ(out[0], links::MakeNewDequeueNotice(0, 0, 7)) << version;
            EXPECT_EQ(tillOf(out[1]), 8u);
        } else {
            ASSERT_EQ(out.size(), 1) << version;
            EXPECT_EQ(tillOf(out[0]), 8u);
        }
    }
}

TEST_F(Routing, DequeueOfOneKindAndClearingEverything) {
    QueuedConnection c(tillstore::esInterface, "127.0.0.2", 210);
    QueuedConnection t(tillstore::esThreaded, "127.0.0.3");
    const SRMStruct e = tcpTill(7, "127.0.0.2", 1, &c);
    const SRMStruct te = tcpTill(7, "127.0.0.3", 1, &t);
    queue(e, "a", 1, 3);
    queue(e, "b", 1, 4);
    queue(te, "a", 1, 3);
    queue(te, "b", 1, 4);
    // Both connections hold types 3 and 4 for till 7. Only type 3 is removed, and the interface
    // also gets a notice naming that kind, so each message 'b' remains.
    DequeueEthernetTillKind(7, 3, &e);
    DequeueEthernetTillKind(7, 3, &te);
    QList<QByteArray> out = c.drain(1);
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], links::MakeNewDequeueNotice(0, 0, 7, 3));
    EXPECT_EQ(out[1][links::newrecord::Payload], 'b');
    out = t.drain(1);
    ASSERT_EQ(out.size(), 1);   // nothing is sent to a threaded connection
    EXPECT_EQ(out[0][links::oldrecord::Payload], 'b');

    // The drains above left both connections empty, so the count of 2 comes from these two
    // messages alone.
    queue(e, "x");
    queue(te, "y");
    EXPECT_EQ(EthernetConnections().QueuedCount(), 2);
    ClearAllEthernetQueues();
    EXPECT_EQ(EthernetConnections().QueuedCount(), 0);
}

TEST_F(Routing, PortObjectsDequeueThroughTheEthernetQueues) {
    QueuedConnection c(tillstore::esInterface, "127.0.0.2", 210);
    // Connects the port object to the Ethernet queues through the global callback. This fixture
    // does not reset portServices(), so the test empties it again itself.
    portServices().dequeueEthernetTill = [](uint16_t till, const SRMStruct* e, int x) { DequeueEthernetTill(till, e, x); };
    const SRMStruct e = tcpTill(7, "127.0.0.2", 0, &c);
    queue(e, "a");
    ethernet.DeviceDeQueue(7, &e);
    portServices() = {};
    const QList<QByteArray> out = c.drain(0);
    // The message "a" has been removed and the notice is all that is left, as version 210 is high
    // enough to be told.
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(uint8_t(out[0][0]), links::kDequeueNoticeRecord);
}

// A till that no connection takes is said to be so once: the first failed
// message shows its line, the next ones only journal theirs, until a
// connection takes one of its messages again. Other tills keep their own
// first line.
TEST_F(Routing, AnUnreachableTillShowsItsErrorLineOnceUntilItIsReachedAgain) {
    struct Line {
        QString text;
        bool shown;
    };
    QList<Line> lines;
    // With a sink installed the test sees the show flag of each line as well as its text. The sink
    // refers to the local list, so it is removed before that list goes out of scope.
    platform::setActivitySink([&](const QString& text, const platform::ActivityFlags& f) { lines.append({text, f.show}); });
    const QString till5 = QStringLiteral("Error pushing Msg to queue, TillID: 5 Type:18 Count:4 DBTag:5");
    const QString till6 = QStringLiteral("Error pushing Msg to queue, TillID: 6 Type:18 Count:4 DBTag:5");
    const SRMStruct five = tcpTill(5, "127.0.0.2", 0), six = tcpTill(6, "127.0.0.2", 0);
    EXPECT_FALSE(queue(five, "a"));
    EXPECT_FALSE(queue(five, "b"));
    EXPECT_FALSE(queue(six, "c"));
    EXPECT_FALSE(queue(five, "d"));
    {
        QueuedConnection c(tillstore::esInterface, "127.0.0.2");
        EXPECT_TRUE(queue(tcpTill(5, "127.0.0.2", 0, &c), "e"));
    }
    EXPECT_FALSE(queue(five, "f"));
    platform::setActivitySink(nullptr);
    // Six messages but five lines, because the delivered "e" leaves none. Its delivery also resets
    // till 5, so "f" is shown where "b" and "d" were not.
    ASSERT_EQ(lines.size(), 5);
    const struct {
        QString text;
        bool shown;
    } want[] = {{till5, true}, {till5, false}, {till6, true}, {till5, false}, {till5, true}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[i].text, want[i].text) << i;
        EXPECT_EQ(lines[i].shown, want[i].shown) << i;
    }
}
