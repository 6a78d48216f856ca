// The tills' buffer writes sharing their syncs: no answer leaves before its
// block is on disk, the blocks taken while a sync runs share the next one,
// and a run stopped between any two of the steps (killed, or with the power
// cut so that what was not synced is gone) loses no answered block and
// posts every sale once when the till goes on.

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <QFile>
#include <cstdio>
#include "platform/files.h"
#include "sales/sharedsyncs.h"
#include "tests/sales/salefixture.h"
#include "tests/support/filepowercut.h"
#include "tests/support/waitfor.h"

using namespace salestest;
using sales::SharedSaleSyncs;
using Step = SharedSaleSyncs::Step;
using testsupport::PowerCut;

namespace {

// An intake with shared syncs under a power-cut layer; every answer is
// checked, as it is queued, against what the buffer holds on disk.
struct SharedIntake {
    PowerCut layer;
    platform::ScopedFileLayer scope{&layer};
    Intake in{{7, 8, 9, 10, 11, 12}};
    std::unique_ptr<SharedSaleSyncs> syncs;
    // Per till, the block each answer answered (the last sent one).
    std::map<uint16_t, QByteArray> lastSent;
    std::vector<QString> faults;
    size_t checked = 0;

    SharedIntake() { restart(); }
    ~SharedIntake() {
        sales::InstallSharedSaleSyncs(nullptr);
        syncs.reset();
    }
    void restart() {
        sales::InstallSharedSaleSyncs(nullptr);
        syncs = std::make_unique<SharedSaleSyncs>();
        sales::InstallSharedSaleSyncs(syncs.get());
    }
    QString bufferPath(uint16_t till) const { return in.folder.file(QString::number(till) + ".sls"); }
    bool send(uint16_t till, const QByteArray& blk) {
        lastSent[till] = blk;
        return in.send(till, blk);
    }
    // Checks the answers queued since the last call: each one's block is in
    // its buffer on disk.
    void checkAnswers() {
        for (; checked < in.queue.messages.size(); ++checked) {
            const tillfakes::QueuedMessage& m = in.queue.messages[checked];
            const QByteArray onDisk = layer.durable(bufferPath(m.tillId));
            const QByteArray slot = sales::MakeBufferedSaleBlock(m.tillId, lastSent[m.tillId]);
            if (!onDisk.contains(slot)) faults.push_back(QStringLiteral("till %1 answered before its block was on disk").arg(m.tillId));
        }
    }
    bool waitAnswers(size_t n) {
        const bool got = testsupport::waitFor([&] { return in.queue.messages.size() >= n; });
        checkAnswers();
        return got;
    }
};

QByteArray reply(const tillfakes::QueuedMessage& m) { return m.payload; }

TEST(SharedSyncs, EveryAnswerWaitsForItsBlockOnDisk) {
    SharedIntake s;
    ASSERT_TRUE(s.send(7, itemsBlock(200, 1, 31)));
    ASSERT_TRUE(s.waitAnswers(1));
    ASSERT_TRUE(s.send(7, itemsBlock(200, 2, 31)));
    ASSERT_TRUE(s.waitAnswers(2));
    ASSERT_TRUE(s.send(7, itemsBlock(200, 0, 5)));
    ASSERT_TRUE(s.waitAnswers(3));
    ASSERT_TRUE(s.send(7, itemsBlock(201, 0, 2)));  // posts 200
    ASSERT_TRUE(s.waitAnswers(4));
    EXPECT_TRUE(s.faults.empty()) << s.faults.front().toStdString();
    EXPECT_EQ(reply(s.in.queue.messages[0]), QByteArray("Q"));
    EXPECT_EQ(reply(s.in.queue.messages[2]).toHex(), QByteArray("41c8004300"));
    EXPECT_EQ(reply(s.in.queue.messages[3]).toHex(), QByteArray("41c9000200"));
    for (const auto& m : s.in.queue.messages) {
        EXPECT_EQ(m.kind, sales::SaleReplyKind);
        EXPECT_EQ(m.priority, sales::SaleReplyPriority);
        EXPECT_EQ(m.tillId, 7);
    }
    ASSERT_EQ(s.in.stores.posted.size(), 1u);
    EXPECT_EQ(s.in.stores.posted[0].saleNumber, 200);
}

TEST(SharedSyncs, BlocksTakenWhileASyncRunsShareTheNextOne) {
    SharedIntake s;
    // The first round is held once taken, while five more tills send.
    std::mutex mu;
    std::condition_variable cv;
    bool taken = false, release = false;
    s.syncs->SetStepProbe([&](Step step) {
        if (step != Step::Taken) return true;
        std::unique_lock lock(mu);
        if (!taken) {
            taken = true;
            cv.notify_all();
            cv.wait_for(lock, std::chrono::seconds(30), [&] { return release; });
        }
        return true;
    });
    ASSERT_TRUE(s.send(7, itemsBlock(100, 0, 1)));
    {
        std::unique_lock lock(mu);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return taken; })) << "the round was never taken";
    }
    for (uint16_t till = 8; till <= 12; ++till) {
        ASSERT_TRUE(s.send(till, itemsBlock(100, 0, 1)));
        ASSERT_TRUE(s.send(till, itemsBlock(100, 0, 1))) << "sent again before its answer";
    }
    EXPECT_TRUE(s.in.queue.messages.empty()) << "no answer before its sync";
    {
        std::lock_guard lock(mu);
        release = true;
        cv.notify_all();
    }
    ASSERT_TRUE(s.waitAnswers(11));
    EXPECT_TRUE(s.faults.empty()) << s.faults.front().toStdString();
    EXPECT_EQ(s.syncs->RoundsSynced(), 2u);
    EXPECT_EQ(s.syncs->BufferSyncs(), 6u) << "one sync a buffer a round";
}

// A buffer's sync handle is kept from round to round only while it is open
// on the file the buffer's writer wrote: a buffer made afresh under its name
// (the old one removed, or another renamed over it) is synced through a
// handle on the new file, and every answer still waits for its block on disk.
TEST(SharedSyncs, ABufferMadeAfreshIsSyncedThroughItsNewFile) {
    SharedIntake s;
    const QString path = s.bufferPath(7);
    ASSERT_TRUE(s.send(7, itemsBlock(100, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(1));
    ASSERT_TRUE(s.send(7, itemsBlock(101, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(2));

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(s.send(7, itemsBlock(102, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(3));
    s.in.folder.write(QStringLiteral("7.other"), s.in.buffer(7));
    ASSERT_EQ(::rename(s.in.folder.file(QStringLiteral("7.other")).toLocal8Bit().constData(),
                       path.toLocal8Bit().constData()),
              0);
    ASSERT_TRUE(s.send(7, itemsBlock(103, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(4));
    EXPECT_TRUE(s.faults.empty()) << s.faults.front().toStdString();
    EXPECT_EQ(s.layer.staleSyncs, 0) << "a sync went through a handle on a file the buffer's name had left";
    EXPECT_EQ(s.syncs->BufferSyncs(), 4u);
}

TEST(SharedSyncs, AFailedSyncAnswersNothingAndTheBlockSentAgainIsTakenOnce) {
    SharedIntake s;
    s.layer.failSyncsOf = s.bufferPath(7);
    s.layer.failSyncs = 1;
    ASSERT_TRUE(s.send(7, itemsBlock(100, 0, 1)));
    ASSERT_TRUE(testsupport::waitFor([&] { return s.in.journal().join('\n').contains("not synced, 1 answers held back"); }));
    EXPECT_TRUE(s.in.queue.messages.empty());
    ASSERT_TRUE(s.send(7, itemsBlock(100, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(1));
    EXPECT_TRUE(s.faults.empty()) << s.faults.front().toStdString();
    ASSERT_TRUE(s.send(7, itemsBlock(101, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(2));
    ASSERT_EQ(s.in.stores.posted.size(), 1u);
    EXPECT_EQ(s.in.stores.posted[0].saleNumber, 100);
}

TEST(SharedSyncs, ARunAfterTheWorkersWereStoppedSharesItsSyncsAgain) {
    SharedIntake s;
    ASSERT_TRUE(s.send(7, itemsBlock(100, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(1));
    s.syncs->Stop();
    ASSERT_TRUE(s.send(7, itemsBlock(101, 0, 1)));
    ASSERT_TRUE(s.waitAnswers(2));
    EXPECT_TRUE(s.faults.empty()) << s.faults.front().toStdString();
    EXPECT_EQ(s.syncs->RoundsSynced(), 2u);
}

// A run stopped at each step of a block's answer, killed (what was written
// stays) or with the power cut (what was not synced is gone), then started
// again: the till sends its unanswered block again, then its next sales.
// Every answer it got was for a block on disk, and each sale is posted once.
TEST(SharedSyncs, ARunStoppedBetweenAnyTwoStepsLosesNoAnsweredBlockAndPostsEachSaleOnce) {
    struct Case {
        Step at;
        bool powerCut;
    };
    const Case cases[] = {{Step::Written, false}, {Step::Written, true}, {Step::Taken, false}, {Step::Taken, true},
                          {Step::Synced, false},  {Step::Synced, true},  {Step::Answered, false},
                          {Step::Answered, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stopped at step " << int(c.at) << (c.powerCut ? ", power cut" : ", killed"));
        SharedIntake s;
        // Sale 100 is answered; sale 101's first of two blocks meets the stop.
        ASSERT_TRUE(s.send(7, itemsBlock(100, 0, 1)));
        ASSERT_TRUE(s.waitAnswers(1));
        std::atomic<bool> stopped{false};
        s.syncs->SetStepProbe([&](Step step) {
            if (step != c.at) return true;
            stopped = true;
            return false;
        });
        ASSERT_TRUE(s.send(7, itemsBlock(101, 1, 2)));
        ASSERT_TRUE(testsupport::waitFor([&] { return stopped.load(); }));
        const bool answered = s.in.queue.messages.size() == 2;
        s.checkAnswers();
        EXPECT_EQ(answered, c.at == Step::Answered);

        // The run ends here; the next starts with its own syncs (and the
        // disk as a power cut left it).
        s.restart();
        if (c.powerCut) s.layer.cut();
        const size_t before = s.in.queue.messages.size();
        if (!answered) {
            ASSERT_TRUE(s.send(7, itemsBlock(101, 1, 2)));
            ASSERT_TRUE(s.waitAnswers(before + 1));
        }
        ASSERT_TRUE(s.send(7, itemsBlock(101, 0, 1)));
        ASSERT_TRUE(s.waitAnswers(s.in.queue.messages.size() + 1));
        ASSERT_TRUE(s.send(7, itemsBlock(102, 0, 1)));
        ASSERT_TRUE(s.waitAnswers(s.in.queue.messages.size() + 1));
        ASSERT_TRUE(sales::ClearTillSaleBuffer(7, s.in.till));
        EXPECT_TRUE(s.faults.empty()) << s.faults.front().toStdString();
        // A cut that takes back the block over sale 100 offers 100 again; the
        // store answers it from its posting (a sale store's own guarantee).
        std::vector<uint16_t> posted;
        for (const PostedSale& p : s.in.stores.posted)
            if (posted.empty() || posted.back() != p.saleNumber) posted.push_back(p.saleNumber);
        EXPECT_EQ(posted, (std::vector<uint16_t>{100, 101, 102}));
        const bool offeredAgain = c.powerCut && (c.at == Step::Written || c.at == Step::Taken);
        EXPECT_EQ(s.in.stores.posted.size(), offeredAgain ? 4u : 3u);
        for (const PostedSale& p : s.in.stores.posted)
            if (p.saleNumber == 101) {
                EXPECT_EQ(p.blockCount, 2u);
            }
    }
}

} // namespace
