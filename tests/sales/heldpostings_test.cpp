// Sales posted while the tills' buffers share their syncs: a sale's commit
// is not synced where it is made, so its appends, the rest of its work and
// its buffer's next block wait until the sync worker has synced the local
// database's log. Sales posted meanwhile follow it in every file, a journal
// writer waits for the held lines instead of finding the journal locked, and
// a run stopped at any step of a held sale (killed, or with the power cut)
// leaves every sale once in the tables and the files.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <QFile>

#include "localdb/localtablemaint.h"
#include "sales/filemodestore.h"
#include "sales/sharedsyncs.h"
#include "tests/localdb/fixture.h"
#include "tests/sales/salefixture.h"
#include "tests/support/filepowercut.h"
#include "tests/support/members.h"
#include "tests/support/sqlitepowercut.h"
#include "tests/support/waitfor.h"
#include "tillstore/datedfiles.h"
#include "tillstore/hashstruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/recordview.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"

using namespace salestest;
using PostingStep = sales::FileModeSaleStore::PostingStep;

namespace {

const tillstore::TimeRecord kTime{0, 30, 9};
const tillstore::DateRecord kDate{2, 3, 2024};

QByteArray stamp() {
    QByteArray r(8, '\0');
    sales::SaleRecord::encodeTimeStamp(platform::ByteView(r), kTime, kDate);
    return r;
}
QByteArray sale(uint16_t number) { return block(number, 0, {stamp(), rec(12, 20150, 200)}); }

// The real store over a real local database with the buffers' shared syncs,
// as the program runs them.
struct Held : localdbtest::Db {
    localdbtest::FakeSources src;
    std::unique_ptr<Intake> in;
    std::unique_ptr<sales::FileModeSaleStore> store;
    std::unique_ptr<sales::SharedSaleSyncs> syncs;
    Held() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        in = std::make_unique<Intake>(std::vector<uint16_t>{7, 8, 9});
        start();
    }
    ~Held() { stop(); }
    void start() {
        store = std::make_unique<sales::FileModeSaleStore>([this] { return &db(); }, [] { return 1e9; });
        sales::InstallSaleStores(store.get());
        syncs = std::make_unique<sales::SharedSaleSyncs>();
        sales::InstallSharedSaleSyncs(syncs.get());
    }
    // The run ends: its workers and its store go.
    void stop() {
        sales::InstallSharedSaleSyncs(nullptr);
        syncs.reset();
        sales::InstallSaleStores(nullptr);
        store.reset();
    }
    size_t answers() const { return in->queue.messages.size(); }
    bool waitAnswers(size_t n) { return testsupport::waitFor([&] { return answers() >= n; }); }
    bool waitIdle() { return testsupport::waitFor([&] { return store->HeldSales() == 0; }); }
    QString dailyName() const { return tillstore::FormatDailySalesFileName(kDate); }
    QByteArray daily() const { return in->folder.read(dailyName()); }
    QByteArray journal() const {
        return testsupport::PowerCut::WholeFile(tillstore::AuditJournalPathsAt(kTime, kDate, QString())[0]);
    }
    uint16_t bufferedSale(uint16_t till) const {
        const QByteArray b = in->buffer(till);
        if (b.size() < int(sales::salesbuffer::FirstSlotOffset + sales::bufferedblock::Size)) return 0;
        QByteArray slot = b.mid(int(sales::salesbuffer::FirstSlotOffset), int(sales::bufferedblock::Size));
        return sales::BufferedSaleBlock(platform::ByteView(slot)).block().saleNumber();
    }
};

// The sync worker held at the log's sync until the test lets it go.
struct Gate {
    std::mutex mu;
    std::condition_variable cv;
    bool reached = false, open = false;
    bool pass(PostingStep step) {
        if (step != PostingStep::LogSynced) return true;
        std::unique_lock lock(mu);
        reached = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return open; });
        return true;
    }
    bool waitReached() {
        std::unique_lock lock(mu);
        return cv.wait_for(lock, std::chrono::seconds(60), [&] { return reached; });
    }
    void letGo() {
        std::lock_guard lock(mu);
        open = true;
        cv.notify_all();
    }
};

// The sale header record of each sale in a daily file, as till and sale.
std::vector<std::pair<int, int>> salesIn(const QByteArray& daily) {
    std::vector<std::pair<int, int>> out;
    QByteArray copy = daily;
    const platform::ByteView v(copy);
    for (qsizetype at = 0; at + 8 <= copy.size(); at += 8)
        if (v.u16(size_t(at)) == sales::salerecord::SaleHeader)
            out.push_back({int(v.u32(size_t(at) + 4) & 0xffff), int(v.u16(size_t(at) + 2))});
    return out;
}

TEST(HeldPostings, ASalesWorkAndItsBuffersNextBlockWaitForTheLogsSync) {
    Held s;
    ASSERT_TRUE(s.in->send(7, sale(90)));
    ASSERT_TRUE(s.waitAnswers(1));
    Gate gate;
    s.store->SetPostingProbe([&](PostingStep step) { return gate.pass(step); });
    ASSERT_TRUE(s.in->send(7, sale(91)));  // posts 90
    ASSERT_TRUE(gate.waitReached());

    EXPECT_EQ(s.store->HeldSales(), 1u);
    EXPECT_EQ(s.count("tblSalePostings"), 1) << "committed";
    EXPECT_TRUE(s.daily().isEmpty()) << "nothing appended before the log is synced";
    EXPECT_EQ(s.bufferedSale(7), 90) << "the buffer keeps the sale until it is on disk";
    EXPECT_EQ(s.answers(), 1u);
    EXPECT_FALSE(s.in->send(7, sale(91))) << "sent again meanwhile: not taken yet";
    EXPECT_FALSE(sales::ClearTillSaleBuffer(7, s.in->till));

    gate.letGo();
    ASSERT_TRUE(s.waitAnswers(2));
    EXPECT_EQ(s.in->queue.messages[1].payload.toHex(), QByteArray("415b000200"));
    EXPECT_EQ(salesIn(s.daily()), (std::vector<std::pair<int, int>>{{7, 90}}));
    EXPECT_EQ(s.bufferedSale(7), 91);
    EXPECT_TRUE(s.in->journal().join('\n').contains("W_Sales 7 90"));
    ASSERT_TRUE(s.waitIdle());
}

// Sales of other tills posted while the first waits are placed after it in
// the daily file and the journal, and all reach them once, in commit order.
TEST(HeldPostings, SalesPostedWhileEarlierOnesWaitFollowThemInEveryFile) {
    Held s;
    for (uint16_t till : {7, 8, 9}) ASSERT_TRUE(s.in->send(till, sale(90)));
    ASSERT_TRUE(s.waitAnswers(3));
    Gate gate;
    s.store->SetPostingProbe([&](PostingStep step) { return gate.pass(step); });
    ASSERT_TRUE(s.in->send(7, sale(91)));
    ASSERT_TRUE(gate.waitReached());
    ASSERT_TRUE(s.in->send(8, sale(91)));
    EXPECT_EQ(s.store->HeldSales(), 2u);
    EXPECT_TRUE(s.daily().isEmpty());
    // A flush cannot wait: it syncs the log itself and does the held sales'
    // work before its own.
    ASSERT_TRUE(sales::ClearTillSaleBuffer(9, s.in->till));
    EXPECT_EQ(s.store->HeldSales(), 0u);
    EXPECT_EQ(salesIn(s.daily()).size(), 3u);

    gate.letGo();
    ASSERT_TRUE(s.waitAnswers(5));
    ASSERT_TRUE(s.waitIdle());
    const QByteArray daily = s.daily();
    EXPECT_EQ(salesIn(daily), (std::vector<std::pair<int, int>>{{7, 90}, {8, 90}, {9, 90}}));
    EXPECT_EQ(daily.size() % 3, 0);
    EXPECT_EQ(daily.left(daily.size() / 3).mid(8), daily.mid(daily.size() / 3, daily.size() / 3).mid(8))
        << "each sale whole, none over another";
    const QByteArray journal = s.journal();
    const qsizetype h7 = journal.indexOf("H, 7,"), h8 = journal.indexOf("H, 8,"), h9 = journal.indexOf("H, 9,");
    EXPECT_TRUE(h7 >= 0 && h7 < h8 && h8 < h9) << journal.toStdString();
    EXPECT_EQ(journal.count("H, 8,"), 1);
    for (uint16_t till : {7, 8}) EXPECT_EQ(s.bufferedSale(till), 91);
    EXPECT_EQ(s.in->header(9).toHex(), QByteArray("0000000000")) << "9's buffer emptied";
}

// A sale on an account an earlier held sale still charges waits for that
// sale's work, so that its walk and its step find the balance it leaves.
TEST(HeldPostings, ASaleOnAnAccountAHeldSaleChargesFindsTheBalanceThatSaleLeaves) {
    Held s;
    ASSERT_TRUE(testsupport::PutAccountMember(3, 880, 1000));
    auto balance = [] { return testsupport::AccountBalanceOf(880); };
    ASSERT_TRUE(s.in->send(7, block(60, 0, {stamp(), rec(12, 1, 2500), media(65535, 880)})));
    ASSERT_TRUE(s.in->send(8, block(70, 0, {stamp(), rec(12, 1, 200), media(65535, 880)})));
    ASSERT_TRUE(s.waitAnswers(2));
    Gate gate;
    s.store->SetPostingProbe([&](PostingStep step) { return gate.pass(step); });
    ASSERT_TRUE(s.in->send(7, sale(61)));  // posts 60, held
    ASSERT_TRUE(gate.waitReached());
    EXPECT_EQ(balance(), 1000);
    ASSERT_TRUE(s.in->send(8, sale(71)));  // posts 70 once 60's work is done
    EXPECT_EQ(balance(), -1500);
    EXPECT_EQ(s.store->HeldSales(), 1u);
    gate.letGo();
    ASSERT_TRUE(s.waitAnswers(4));
    ASSERT_TRUE(s.waitIdle());
    EXPECT_EQ(balance(), -1700);
    EXPECT_EQ(salesIn(s.daily()), (std::vector<std::pair<int, int>>{{7, 60}, {8, 70}}));
}

// A journal writer off the main thread that meets journals kept for held
// sales' lines waits until they are written, then writes after them. While
// it waits, the next sale does not hold the journals longer: it syncs the
// log itself and writes the held lines and its own, and the writer goes on
// before the sync worker is let go.
TEST(HeldPostings, AJournalWriterWaitsForTheHeldSalesLinesInsteadOfFindingItLocked) {
    Held s;
    ASSERT_TRUE(s.in->send(7, sale(90)));
    ASSERT_TRUE(s.in->send(8, sale(90)));
    ASSERT_TRUE(s.waitAnswers(2));
    Gate gate;
    s.store->SetPostingProbe([&](PostingStep step) { return gate.pass(step); });
    ASSERT_TRUE(s.in->send(7, sale(91)));
    ASSERT_TRUE(gate.waitReached());

    std::atomic<int> wrote{-1};
    std::thread writer([&] {
        tillstore::WaitForHeldJournals(60000);
        tillstore::AuditJournalSet set = tillstore::closedAuditJournals();
        const bool ok = tillstore::OpenAuditJournals(kDate, set) && tillstore::SeekAuditJournals(set, 0, SEEK_END) &&
                        tillstore::WriteAuditJournals(set, "K, 1, \"from another writer\"\n");
        tillstore::CloseAuditJournals(set);
        wrote = ok ? 1 : 0;
    });
    ASSERT_TRUE(testsupport::waitFor([] { return tillstore::JournalsWanted(); }));
    tillstore::AuditJournalSet now = tillstore::closedAuditJournals();
    EXPECT_FALSE(tillstore::OpenAuditJournals(kDate, now)) << "kept locked until the held lines are written";
    tillstore::CloseAuditJournals(now);
    EXPECT_EQ(wrote.load(), -1);

    ASSERT_TRUE(s.in->send(8, sale(91)));  // posts 8's 90 at once
    EXPECT_EQ(s.store->HeldSales(), 0u);
    const bool done = testsupport::waitFor([&] { return wrote.load() >= 0; });
    gate.letGo();
    writer.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(wrote.load(), 1);
    const QByteArray journal = s.journal();
    const qsizetype h7 = journal.indexOf("H, 7,"), h8 = journal.indexOf("H, 8,");
    const qsizetype other = journal.indexOf("from another writer");
    EXPECT_TRUE(h7 >= 0 && h7 < h8 && h8 < other) << journal.toStdString();
    ASSERT_TRUE(s.waitAnswers(4));
}

// A run stopped at each step of a held sale, killed (what was written stays)
// or with the power cut (what was not synced is gone, of the local database
// as of the program's files), then started again: the till sends its
// unanswered block again, then its next sale. Every sale is in the tables
// and the daily file once, in order.
TEST(HeldPostings, ARunStoppedAtAnyStepOfAHeldSaleLosesNoSaleAndDoublesNone) {
    struct Case {
        std::optional<PostingStep> at;  // none: once the block over the sale was answered
        bool powerCut;
        bool midAppends = false;  // killed after the daily file's append, a few bytes into the journal's
    };
    const Case cases[] = {{PostingStep::Committed, false},   {PostingStep::Committed, true},
                          {PostingStep::LogSynced, false},   {PostingStep::LogSynced, true},
                          {PostingStep::AppendsDone, false}, {PostingStep::AppendsDone, true},
                          {PostingStep::AppendsDone, false, true}, {std::nullopt, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stopped at step " << (c.at ? int(*c.at) : -1)
                                        << (c.powerCut ? ", power cut" : ", killed")
                                        << (c.midAppends ? ", mid-appends" : ""));
        testsupport::SqlitePowerCut sqlite;
        testsupport::PowerCut files;
        platform::ScopedFileLayer scope{&files};
        Held s;
        // The tables are on disk before the first sale, as a venue's are.
        s.db().exec("PRAGMA wal_checkpoint(FULL)");
        ASSERT_TRUE(s.in->send(7, sale(90)));
        ASSERT_TRUE(s.waitAnswers(1));
        ASSERT_TRUE(s.in->send(7, sale(91)));  // posts 90
        ASSERT_TRUE(s.waitAnswers(2));
        ASSERT_TRUE(s.waitIdle());
        const QByteArray one = s.daily();
        ASSERT_FALSE(one.isEmpty());

        std::atomic<bool> stopped{false};
        s.store->SetPostingProbe([&](PostingStep step) {
            if (step != c.at) return true;
            stopped = true;
            return false;
        });
        const qsizetype journalBefore = s.journal().size();
        ASSERT_TRUE(s.in->send(7, sale(92)));  // posts 91, held
        if (c.at) {
            ASSERT_TRUE(testsupport::waitFor([&] { return stopped.load(); }));
            EXPECT_EQ(s.answers(), 2u) << "no answer for the block over a sale not done";
            EXPECT_EQ(s.bufferedSale(7), 91);
        } else {
            ASSERT_TRUE(s.waitAnswers(3));
        }

        if (c.midAppends) {
            ASSERT_EQ(salesIn(s.daily()).size(), 2u);
            ASSERT_GT(s.journal().size(), journalBefore + 5);
            ASSERT_TRUE(QFile::resize(tillstore::AuditJournalPathsAt(kTime, kDate, QString())[0], journalBefore + 5));
        }
        if (c.powerCut) {
            files.off = true;
            sqlite.cut();
        }
        s.stop();
        s.db().closeThreadConnection();
        if (c.powerCut) {
            files.cut();
            sqlite.restore();
        }
        s.start();
        if (s.answers() == 2) {
            ASSERT_TRUE(s.in->send(7, sale(92)));  // sent again: posts 91
            ASSERT_TRUE(s.waitAnswers(3));
        }
        ASSERT_TRUE(s.in->send(7, sale(93)));  // posts 92
        ASSERT_TRUE(s.waitAnswers(4));
        ASSERT_TRUE(s.waitIdle());
        const QByteArray after = s.daily();
        EXPECT_EQ(salesIn(after), (std::vector<std::pair<int, int>>{{7, 90}, {7, 91}, {7, 92}}));
        EXPECT_EQ(after.size(), 3 * one.size());
        EXPECT_EQ(s.journal().count("H, 7,"), 3) << s.journal().toStdString();
        EXPECT_EQ(s.texts("select SaleNumber from tblSalePostings order by SaleNumber"),
                  (QStringList{"90", "91", "92"}));
        EXPECT_EQ(s.count("tblSaleHeader"), 3);
        // Every connection through the power cut's files ends with it.
        s.stop();
        s.db().closeThreadConnection();
    }
}

} // namespace
