#include <gtest/gtest.h>

#include "platform/activity.h"
#include "platform/bytes.h"
#include "links/ethernetrecord.h"
#include "links/tcpipqueue.h"

using namespace links;

namespace {
QByteArray oldRecord(uint16_t till, int payload) {
    return links::MakeOldTillMessage(1, 2, 3, till, false, QByteArray(payload, 'p'));
}
QByteArray newRecord(uint32_t till, int payload) {
    return links::MakeNewTillMessage(1, 2, 3, till, false, QByteArray(payload, 'p'));
}
} // namespace

TEST(TCPIPQueue, PopsByPriorityThenInOrder) {
    links::TTCPIPQueueOld q;
    EXPECT_TRUE(q.Empty());
    // Priority -> expected pop position.
    q.Push(oldRecord(10, 1), 0);
    q.Push(oldRecord(11, 1), 1);
    q.Push(oldRecord(12, 1), 2);
    q.Push(oldRecord(13, 1), -5);
    q.Push(oldRecord(14, 1), 7);
    EXPECT_EQ(q.Count(), 5);
    std::vector<uint16_t> order;
    QByteArray r;
    while (q.Pop(r) > 0) {
        order.push_back(platform::ByteView(r).u16(links::oldrecord::TillID));
        // The last one left (priority -5) keeps the queue not empty.
        EXPECT_EQ(q.Empty(), order.size() == 5) << order.size();
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{12, 14, 11, 10, 13}));
    QByteArray untouched("keep");
    EXPECT_EQ(q.Pop(untouched), 0);
    EXPECT_EQ(untouched, QByteArray("keep"));
}

TEST(TCPIPQueue, RecordSizesAndLayouts) {
    links::TTCPIPQueueOld old;
    links::TTCPIPQueueNew neu;
    QByteArray r = links::MakeOldTillMessage(0x11223344, 0x55667788, 22, 0x0102, true, "0123456789");
    EXPECT_EQ(r.toHex(), QByteArray("09443322118877665516000000020101" "0a00" "30313233343536373839"));
    old.Push(r, 1);
    EXPECT_EQ(old.Pop(r), 28);

    r = links::MakeNewTillMessage(1, 2, 22, 0x01020304, true, "0123456789");
    EXPECT_EQ(r.left(20).toHex(), QByteArray("090100000002000000160000000403020101" "0a00"));
    neu.Push(r, 0);
    neu.Push(links::MakeNewDequeueNotice(1, 2, 5), 0);
    EXPECT_EQ(neu.Pop(r), 30);
    EXPECT_EQ(r.size(), 30);
    EXPECT_EQ(neu.Pop(r), 17);
    EXPECT_EQ(r.toHex(), QByteArray("0d0100000002000000ffff000005000000"));
    EXPECT_TRUE(links::MakeOldTillMessage(0, 0, 0, 1, false, QByteArray(258, 'x')).isEmpty());
    EXPECT_TRUE(links::MakeNewTillMessage(0, 0, 0, 1, false, QByteArray(301, 'x')).isEmpty());
}

TEST(TCPIPQueue, UnknownOrShortRecordsAreDroppedWithALine) {
    platform::setActivitySink(nullptr);
    platform::takeUnsunkActivity();
    links::TTCPIPQueueNew q;
    QByteArray bad = newRecord(1, 4);
    bad[0] = char(42);
    QByteArray truncated = newRecord(2, 10).left(25);
    q.Push(bad, 2);
    q.Push(truncated, 2);
    q.Push(newRecord(3, 2), 0);
    QByteArray r;
    EXPECT_EQ(q.Pop(r), 22);
    EXPECT_EQ(platform::ByteView(r).u32(links::newrecord::TillID), 3u);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(platform::takeUnsunkActivity(),
              (QStringList{"Invalid WTCP Message Popped, Type 42", "Invalid WTCP Message Popped, Type 9"}));
}

TEST(TCPIPQueue, RemoveIfTakesOneTillsRecordsFromEveryLevel) {
    links::TTCPIPQueueNew q;
    for (int p : {0, 1, 2}) {
        q.Push(newRecord(5, 1), p);
        q.Push(newRecord(6, 1), p);
    }
    EXPECT_EQ(q.RemoveIf([](const QByteArray& r) { QByteArray c = r; return platform::ByteView(c).u32(links::newrecord::TillID) == 5; }), 3);
    EXPECT_EQ(q.Count(), 3);
    EXPECT_FALSE(q.Empty());
    EXPECT_EQ(q.RemoveIf([](const QByteArray&) { return true; }), 3);
    EXPECT_TRUE(q.Empty());
    q.Push(newRecord(7, 1), 1);
    EXPECT_FALSE(q.Empty());
}

// Each device slot's queue carries the device's RAM-code download state,
// zeroed when the queue is made and its own: traffic leaves it alone.
TEST(TCPIPQueue, EachQueueCarriesItsOwnPendingRamState) {
    links::TTCPIPQueueNew first, second;
    for (const links::PendingRAM* p : {&first.Pending(), &second.Pending()}) {
        EXPECT_EQ(p->Value1, 0u);
        EXPECT_EQ(p->Value2, 0u);
        EXPECT_EQ(p->Flag, 0);
        EXPECT_EQ(p->Count, 0);
    }
    first.Pending().Value1 = 70;
    first.Pending().Count = 3;
    first.Push(newRecord(5, 10), 1);
    QByteArray r;
    EXPECT_EQ(first.Pop(r), 30);
    EXPECT_EQ(first.Pending().Value1, 70u);
    EXPECT_EQ(first.Pending().Count, 3);
    EXPECT_EQ(second.Pending().Value1, 0u);
    links::TTCPIPQueueOld old;
    EXPECT_EQ(old.Pending().Flag, 0);
}
