/*
 * Hands raw till messages to TillMessageReceived and checks where each ends up: in the processing
 * queue, with the card approval, answered at once, handled on the spot or dropped. The first byte
 * is the message type, and for 'F' messages the two bytes after it are the code, low byte first.
 * SetUp ends the processing thread but keeps its queue, so queued messages wait until drain()
 * takes them off, highest priority first.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>
#include <thread>

#include "dispatch/families.h"
#include "dispatch/incoming.h"
#include "dispatch/processqueue.h"
#include "links/fsalestats.h"
#include "tests/dispatch/fixture.h"
#include "tests/support/waitfor.h"
#include "tillstore/systemsettings.h"

using namespace dispatch;
using namespace tillstore;
using dispatchtest::bytes;

namespace {
void receive(uint32_t till, const QByteArray& b) {
    TillMessageReceived(0, till, reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()), 0, QString());
}

// Stands in for the card approval: the first 'failures' starts throw, attempts counts those too,
// and started holds only the requests that got through.
struct FakeCards : CardApproval {
    void StartCardRequest(const CardRequest& r) override {
        ++attempts;
        if (failures > 0) {
            --failures;
            throw std::runtime_error("no thread");
        }
        started.push_back(r);
    }
    std::optional<QByteArray> RunCardRequest(const CardRequest&) override { return std::nullopt; }
    std::vector<CardRequest> started;
    int attempts = 0;
    int failures = 0;
};

bool anyEndsWith(const QStringList& l, const QString& s) {
    for (const QString& x : l)
        if (x.endsWith(s)) return true;
    return false;
}
} // namespace

// The queue the messages land in, without a thread taking them off.
class IncomingTest : public dispatchtest::DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        // Started and at once told to end: it never pops, the queue stays.
        thread = StartProcessingThread([](Process_Struct&) { return true; });
        thread->Terminate();
        // Once this returns, drain() is the only one taking messages off the queue.
        thread->wait();
        RegisterCardApproval(&cards);
    }
    void TearDown() override {
        RegisterCardApproval(nullptr);
        // The thread and its queue go before the base class removes the stores and till lists.
        TerminateProcessingThread();
        DispatchTest::TearDown();
    }
    // Empties the queue and returns till and type in the order of popping, so a test can check
    // priority as well as content.
    std::vector<std::pair<uint32_t, uint8_t>> drain() {
        std::vector<std::pair<uint32_t, uint8_t>> out;
        while (auto m = thread->Queue().Pop()) out.push_back({m->TillID, m->type()});
        return out;
    }
    TThreadProcessMsg* thread = nullptr;
    FakeCards cards;
};

TEST_F(IncomingTest, FunctionRequestsAreQueuedOrStartedByCode) {
    receive(1, bytes({'S', 1, 0, 1, 0, 0}));        // priority 0
    receive(2, bytes({'F', 0x01, 0xF1, 'x'}));      // outside the card range: 1
    receive(3, bytes({'F', 0x0D, 0xF0, 'x'}));      // 0xF00D: 2, logged
    receive(4, bytes({'F', 0x00, 0xF0, 7, 0, 'x'})); // a card request: started, not queued
    // The order is the reverse of arrival because the priorities are 2, 1 and 0; till 4 is missing
    // since its request went to the card approval.
    EXPECT_EQ(drain(), (std::vector<std::pair<uint32_t, uint8_t>>{{3, 'F'}, {2, 'F'}, {1, 'S'}}));
    ASSERT_EQ(cards.started.size(), 1u);
    EXPECT_EQ(cards.started[0].TillID, 4);
    // The payload starts at the code, without the leading 'F'; the 7, 0 after the code is the
    // Ref#7 of the activity line.
    EXPECT_EQ(cards.started[0].Payload, bytes({0x00, 0xF0, 7, 0, 'x'}));
    const QStringList l = lines();
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const QString& s) { return s.endsWith(" Push CC Msg"); }), 2);
    EXPECT_TRUE(anyEndsWith(l, QStringLiteral(", Till#4, Ref#7 About to run CC thread")));
}

TEST_F(IncomingTest, CardRequestsOfOneTillGetConsecutiveReferences) {
    addTill(4).setCardReference(41);
    receive(4, bytes({'F', 0x10, 0xF0}));
    receive(4, bytes({'F', 0x10, 0xF0}));
    ASSERT_EQ(cards.started.size(), 2u);
    EXPECT_EQ(cards.started[0].Reference, 41u);
    EXPECT_EQ(cards.started[1].Reference, 42u);
    // The record holds the next reference to give out: 41 and 42 were used, so 43 is stored.
    EXPECT_EQ(till(4).cardReference(), 43u);
}

TEST_F(IncomingTest, ACardRequestIsTriedFiveTimesAndALongOneIsMarked) {
    // Five failures use up all five tries, so this request is given up; the counter is then at 0
    // and the long request below starts at its first try.
    cards.failures = 5;
    receive(4, bytes({'F', 0x10, 0xF0}));
    EXPECT_EQ(cards.attempts, 5);
    QStringList l = lines();
    EXPECT_EQ(l.count(QStringLiteral("CC thread raised an exception")), 5);
    EXPECT_TRUE(l.contains(QStringLiteral("CC thread raised to many exceptions")));

    QByteArray longRequest = bytes({'F', 0x10, 0xF0});
    longRequest.append(QByteArray(200, 'z'));
    receive(4, longRequest);
    ASSERT_EQ(cards.started.size(), 1u);
    // Without the 'F' the request has 202 bytes; it is cut to the limit and marked, not dropped.
    EXPECT_EQ(cards.started[0].Payload.size(), CardRequest::PayloadLimit);
    EXPECT_TRUE(cards.started[0].Oversized) << "the card family refuses it";
}

TEST_F(IncomingTest, OnlyFunctionMessagesStartCardRequests) {
    // The bytes 0x10, 0xF0 would be a card code behind an 'F', but the type here is 0x01, so the
    // message is queued.
    receive(4, bytes({0x01, 0x10, 0xF0, 0, 0}));
    EXPECT_TRUE(cards.started.empty());
    EXPECT_EQ(drain(), (std::vector<std::pair<uint32_t, uint8_t>>{{4, 0x01}}));
}

TEST_F(IncomingTest, PresenceChecksAreAnsweredForKnownTillsOnly) {
    receive(9, bytes({0x0A}));
    EXPECT_TRUE(queue.sent.empty());
    online(9, 2);
    receive(9, bytes({0x0A}));
    ASSERT_EQ(queue.sent.size(), 1u);
    // The answer is the request byte with its top bit set: 0x0A becomes 0x8A.
    EXPECT_EQ(queue.sent[0].bytes, bytes({0x8A}));
    EXPECT_EQ(queue.sent[0].priority, 2);
    // The message itself was received with 0 in the first argument, so port 2 comes from the
    // endpoint stored when the till went online.
    EXPECT_EQ(queue.sent[0].endpoint.Port, 2);
    EXPECT_TRUE(drain().empty());
}

TEST_F(IncomingTest, SalesAreDroppedWithALineWhileIntakeIsOff) {
    SystemSettings().setSalesIntake(0);
    // Bytes 1 and 2 hold the sale ID, low byte first, so 3, 0 is the Sale ID 3 of the line below.
    receive(5, bytes({'S', 3, 0, 1, 0, 0}));
    receive(5, bytes({'Z'}));
    EXPECT_EQ(drain(), (std::vector<std::pair<uint32_t, uint8_t>>{{5, 'Z'}}));
    EXPECT_TRUE(lines().contains(QStringLiteral("Sale dropped while sales intake is off, Till 5 Sale ID 3")));
}

TEST_F(IncomingTest, ASaleIsLoggedAndCountedAsASaleOnlyWithByteFiveZero) {
    // The links' traffic statistics count both messages, one as a sale.
    links::CreateStatistics();
    receive(5, bytes({'S', 3, 0, 0x02, 0x01, 0}));
    receive(5, bytes({'S', 4, 0, 1, 0, 1}));
    // Copied out before the statistics are freed, so the checks below do not depend on them.
    const std::vector<links::TrafficEntry> counted = links::Traffic()->Entries();
    links::FreeStatistics();
    ASSERT_EQ(counted.size(), 1u);
    EXPECT_EQ(counted[0].TillID, 5);
    EXPECT_EQ(counted[0].Messages, 2u);
    EXPECT_EQ(counted[0].Sales, 1u);
    EXPECT_TRUE(anyEndsWith(lines(), QStringLiteral("Push Sale 5 Sale ID 4, RawItems 1, RawItems 1")));
    EXPECT_EQ(drain().size(), 2u);
}

TEST_F(IncomingTest, AColdBootNoticeOfNineBytesHasBuildZero) {
    // A view into the store, so the checks after the notice read what it wrote; the fields get
    // nonzero values first to make the reset visible.
    const TillStruct t = addTill(5);
    t.setBuild(77);
    t.setLastSaleNumber(12);
    t.setUpdate(ukCodeReset, 1);
    receive(5, bytes({0xA1, 0x64, 0x02, 0, 0, 0, 0, 0, 1}));
    // The version is read low byte first: 0x64, 0x02 is 0x0264, which is 612.
    EXPECT_EQ(t.codeVersion(), 612);
    EXPECT_EQ(t.build(), 0);
    EXPECT_EQ(t.lastSaleNumber(), 0);
    EXPECT_EQ(t.update(ukCodeReset), 0);
    EXPECT_TRUE(lines().contains(QStringLiteral("cold boot 5 (v%1)").arg(FormatTillCodeVersion(t))));
    EXPECT_TRUE(drain().empty());
}

TEST_F(IncomingTest, AMessageFromAReaderThreadIsTakenOnTheMainThread) {
    std::thread reader([] { receive(6, bytes({'Z'})); });
    // Waits before joining: if the hand-over held the reader until the main thread took the
    // message, joining first would block both.
    ASSERT_TRUE(testsupport::waitFor([&] { return thread->Queue().Count() == 1; }));
    reader.join();
    EXPECT_EQ(drain(), (std::vector<std::pair<uint32_t, uint8_t>>{{6, 'Z'}}));
}
