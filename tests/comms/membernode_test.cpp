#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <thread>

#include "comms/membernode.h"
#include "platform/activity.h"
#include "platform/clock.h"
#include "tests/support/membernode.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"

using namespace comms;
using testsupport::waitFor;

namespace {

struct Sent {
    uint16_t till;
    QByteArray bytes;
    int priority;
};

class Queue final : public tillstore::TillMessageQueue {
public:
    bool QueueTillMessage(int kind, int, int, uint16_t tillId, int length, const uint8_t* data,
                          const tillstore::SRMStruct*, int priority, int) override {
        EXPECT_EQ(kind, 18);
        sent.push_back({tillId, QByteArray(reinterpret_cast<const char*>(data), length), priority});
        return true;
    }
    std::vector<Sent> sent;
};

class MemberNode : public ::testing::Test {
protected:
    void SetUp() override {
        stores = tillstore::RecordStores::Create();
        tillstore::InstallTillMessageQueue(&queue);
        ASSERT_TRUE(testsupport::WriteMemberNodeStandIn(program()));
        tillstore::SystemSettings().setPointsRedemptionDivisor(10);
    }
    void TearDown() override { tillstore::InstallTillMessageQueue(nullptr); }
    QString program() const { return home.file("node/node.sh"); }
    void run(int code, uint32_t member, int64_t layoutOrAmount, char range) {
        MemberNodeRequest r;
        r.code = code;
        r.member = member;
        r.program = program();
        r.layoutOrAmount = layoutOrAmount;
        r.till = QByteArray(int(tillstore::TillStruct::Size), '\0');
        r.till[0] = 7;
        r.range = range;
        ASSERT_TRUE(StartLoyaltyThread(r));
        ASSERT_TRUE(waitFor([] { return RunningLoyaltyThreads() == 0; }));
    }
    QStringList args() const { return QString::fromLatin1(home.read("node/args")).split('\n', Qt::SkipEmptyParts); }
    testsupport::TempProgramFolder home;
    std::unique_ptr<tillstore::RecordStores> stores;
    Queue queue;
};

TEST_F(MemberNode, RangeLookUpWritesTenNumbersAndAnswersTheTill) {
    home.write("node/answer.txt", "5,\"Smith\",3,120.5,25\r\n");
    run(0, 1234, 0, '*');
    QByteArray expected;
    for (int i = 0; i < 10; ++i) expected += QByteArray::number(12340 + i) + "\r\n";
    EXPECT_EQ(home.read("node/last.in"), expected);
    // The files carry the till and a request number of their own, and are
    // removed afterwards.
    const QStringList a = args();
    ASSERT_EQ(a.size(), 2);
    EXPECT_TRUE(QFileInfo(a[0]).fileName().startsWith("L7_")) << a[0].toStdString();
    EXPECT_TRUE(a[0].endsWith(".in"));
    EXPECT_TRUE(a[1].endsWith(".out"));
    EXPECT_FALSE(QFileInfo::exists(a[0]));
    EXPECT_FALSE(QFileInfo::exists(a[1]));

    ASSERT_EQ(queue.sent.size(), 3u);
    EXPECT_EQ(queue.sent[0].bytes, QByteArray("pO\x19\x00", 4));
    EXPECT_EQ(tillstore::SystemSettings().pointsRedemptionDivisor(), 25);
    EXPECT_EQ(queue.sent[1].bytes.left(5), QByteArray("\x00\x55\x55" "a\x02", 5));
    EXPECT_EQ(queue.sent[2].bytes.left(5), QByteArray("\x00\x55\x55" "a\x01", 5));
    for (int i : {1, 2}) {
        ASSERT_EQ(queue.sent[size_t(i)].bytes.size(), 5 + 28);
        EXPECT_EQ(uint8_t(queue.sent[size_t(i)].bytes[5]), 5);
        EXPECT_EQ(queue.sent[size_t(i)].bytes.mid(9, 5), QByteArray("Smith"));
        EXPECT_EQ(queue.sent[size_t(i)].till, 7);
    }
}

TEST_F(MemberNode, AccountPostingWritesItsLineAndWaitsForNoAnswer) {
    home.write("node/answer.txt", "77,\"Never read\",0,0\r\n");
    run(4, 77, 1250, ' ');
    EXPECT_EQ(home.read("node/last.in"), QByteArray("eA, 77, 12.50\r\n"));
    EXPECT_TRUE(QFileInfo(args().value(0)).fileName().startsWith("A7_"));
    EXPECT_TRUE(queue.sent.empty());
}

TEST_F(MemberNode, AnswersBeyondTheNinthLineAreNotReadAndBadIdsTakeTheAskedNumber) {
    QByteArray answer;
    answer += "x,\"Bad id\",1,2,10\r\n";
    for (int i = 1; i < 10; ++i) answer += QByteArray::number(100 + i) + ",\"M\",1,2,10\r\n";
    home.write("node/answer.txt", answer);
    run(0, 42, 0, ' ');
    ASSERT_GE(queue.sent.size(), 3u);
    const QByteArray plain = queue.sent.back().bytes;
    // The first line's entry is invalid (skipped by the entry builder); eight more.
    EXPECT_EQ((plain.size() - 5) / 28, 8);
}

// A display request shows the member's name and whole points on the till's
// display (port 1, the line fitted to 32 characters), or "Unknown Member"
// for an answer that does not read.
TEST_F(MemberNode, DisplayRequestShowsTheMembersLine) {
    home.write("node/answer.txt", "5,\"Smith\",3,15.9,10\r\n,\"\",x,0,10\r\n");
    run(2, 5, 0, ' ');
    // The two display lines, then list 1 (no price-level list, no notice).
    ASSERT_EQ(queue.sent.size(), 3u);
    EXPECT_EQ(queue.sent[2].bytes.left(5), QByteArray("\x00\x55\x55" "a\x01", 5));
    EXPECT_EQ(queue.sent[0].bytes, QByteArray("D\x01") + QString::asprintf(" %-16s%16d", "Smith", 15).left(32).toLatin1());
    EXPECT_EQ(queue.sent[1].bytes, QByteArray("D\x01") + QByteArray(" Unknown Member").leftJustified(32, ' '));
    EXPECT_EQ(queue.sent[0].priority, 1);
}

TEST(MemberNodeFormats, PromotionQuantities) {
    EXPECT_EQ(membernode::EncodePromoQuantity(2.5), 10025);
    EXPECT_EQ(membernode::EncodePromoQuantity(3), 3);
    EXPECT_EQ(membernode::EncodePromoQuantity(0.125), 30125);
}

} // namespace

namespace {
// A clock whose tick the test moves; read by the node's thread. It counts
// the reads of other threads than the test's, so the test can tell the
// node's thread has taken its start and gone round its wait.
class StepClock final : public platform::Clock {
public:
    uint32_t ticks() const override {
        if (std::this_thread::get_id() != owner) ++othersRead;
        return tick.load();
    }
    // Waits until another thread has read the clock twice more: its first
    // read since may be the wait's start, the second is a round of the wait.
    bool waitForTwoMoreReads() const {
        const int from = othersRead.load();
        return waitFor([&] { return othersRead.load() >= from + 2; });
    }
    std::atomic<uint32_t> tick{1000};
    mutable std::atomic<int> othersRead{0};
    const std::thread::id owner = std::this_thread::get_id();
};
} // namespace

// A node that does not end within 60 seconds of the system's clock is
// stopped, the time-out journalled and nothing sent to the till; up to then
// it is waited for.
TEST_F(MemberNode, NodeThatNeverAnswersIsStoppedAfterSixtySeconds) {
    home.write("node/node.sh", "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\nexec sleep 300\n");
    StepClock clock;
    platform::ScopedClock scoped(&clock);
    platform::takeUnsunkActivity();
    MemberNodeRequest r;
    r.code = 0;
    r.member = 5;
    r.program = program();
    r.till = QByteArray(int(tillstore::TillStruct::Size), '\0');
    r.till[0] = 7;
    ASSERT_TRUE(StartLoyaltyThread(r));
    ASSERT_TRUE(waitFor([&] { return home.read("node/pid").trimmed().toInt() > 0; }));
    const pid_t pid = home.read("node/pid").trimmed().toInt();
    // The node runs, so its thread is past the start: once it has read the
    // clock twice more, its wait has begun at the first tick.
    ASSERT_TRUE(clock.waitForTwoMoreReads());
    clock.tick = 1000 + 59999;
    // The node is still waited for: a round of the wait later it runs.
    ASSERT_TRUE(clock.waitForTwoMoreReads());
    EXPECT_EQ(RunningLoyaltyThreads(), 1);
    EXPECT_EQ(::kill(pid, 0), 0);
    clock.tick = 1000 + 60000;
    ASSERT_TRUE(waitFor([] { return RunningLoyaltyThreads() == 0; }));
    EXPECT_NE(::kill(pid, 0), 0) << "the node is stopped";
    EXPECT_TRUE(platform::takeUnsunkActivity().contains("Timed-out while waiting for third party Member response"));
    EXPECT_TRUE(queue.sent.empty());
}

// A door request for a member whose type the till's area sends to price
// level 48 opens the door (the till's drawer output), writes the audit
// journal and journals the command; another type opens nothing.
TEST_F(MemberNode, DoorRequestOpensTheDoorForAMemberTypeOfLevel48) {
    tillstore::RecordStores::install(tillstore::RecordStores::Create());
    tillstore::Record<tillstore::AreaStruct> area;
    area.SetDefaults();
    area.setNumber(8);
    area.setMemberTypePriceLevel(3, 48);
    area.setMemberTypePriceLevel(4, 2);
    ASSERT_TRUE(tillstore::RecordStores::instance()->store(tillstore::StoreKind::Area).AddRecord(area.data(), area.data(), true));
    auto door = [&](const char* answer) {
        queue.sent.clear();
        platform::takeUnsunkActivity();
        home.write("node/answer.txt", answer);
        MemberNodeRequest r;
        r.code = 3;
        r.member = 5;
        r.program = program();
        r.till = QByteArray(int(tillstore::TillStruct::Size), '\0');
        const tillstore::TillStruct t(platform::ByteView(reinterpret_cast<uint8_t*>(r.till.data()), size_t(r.till.size())));
        t.setTillId(7);
        t.setName(QStringLiteral("Door"));
        t.setAreaNumber(8);
        EXPECT_TRUE(StartLoyaltyThread(r));
        EXPECT_TRUE(waitFor([] { return RunningLoyaltyThreads() == 0; }));
        return platform::takeUnsunkActivity();
    };
    const QStringList opened = door("5,\"Smith\",3,15.9,10\r\n");
    EXPECT_TRUE(opened.contains("Sent door command to Door, Loyalty# 5")) << opened.join('\n').toStdString();
    ASSERT_FALSE(queue.sent.empty());
    EXPECT_EQ(queue.sent[0].bytes, QByteArray("O"));
    EXPECT_EQ(queue.sent[0].till, 7);
    QByteArray audit;
    for (QDirIterator it(home.path(), {"*.ajl", "*.AJL"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly)) audit += f.readAll();
    }
    EXPECT_TRUE(audit.contains("H, 7, -1")) << "the audit journal has the door's lines: " << audit.constData();

    const QStringList shut = door("5,\"Smith\",4,15.9,10\r\n");
    EXPECT_FALSE(shut.join('\n').contains("Sent door command")) << shut.join('\n').toStdString();
    for (const Sent& m : queue.sent) EXPECT_NE(m.bytes, QByteArray("O"));
    tillstore::RecordStores::install(nullptr);
}
