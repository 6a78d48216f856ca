#include <gtest/gtest.h>
#include <QDir>

#include "localdb/localtablemaint.h"
#include "platform/clock.h"
#include "sales/filemodestore.h"
#include "tests/localdb/fixture.h"
#include "tests/sales/salefixture.h"
#include "tests/support/filepowercut.h"
#include "tests/support/sqlitepowercut.h"
#include "tests/support/members.h"
#include "tests/support/waitfor.h"
#include "tillstore/datedfiles.h"
#include "tillstore/hashstruct.h"
#include "tillstore/recordview.h"
#include "tillstore/saleamounts.h"
#include "tillstore/systemsettings.h"
#include "tillstore/staffrecords.h"
#include "tillstore/storeiterators.h"
#include "sales/accountcharge.h"
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QThread>
#include <mutex>
#include <fcntl.h>

using namespace salestest;

namespace {

QByteArray stampRecord(int h, int m, int s, int day, int month, int year) {
    QByteArray r(8, '\0');
    tillstore::TimeRecord t{uint16_t(s), uint16_t(m), uint16_t(h)};
    tillstore::DateRecord d{uint16_t(day), uint16_t(month), uint16_t(year)};
    sales::SaleRecord::encodeTimeStamp(platform::ByteView(r), t, d);
    return r;
}

// The real store over a real local database, the sale buffered by the
// intake and posted when the next sale arrives.
struct Store : localdbtest::Db {
    localdbtest::FakeSources src;
    double free = 1e9;
    int freeAsked = 0;
    std::unique_ptr<Intake> in;
    std::unique_ptr<sales::FileModeSaleStore> store;
    Store() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        in = std::make_unique<Intake>();
        store = std::make_unique<sales::FileModeSaleStore>([this] { return &db(); }, [this] {
            ++freeAsked;
            return free;
        });
        sales::InstallSaleStores(store.get());
    }
    ~Store() { sales::InstallSaleStores(nullptr); }
    // A new run of the program: a new store over the same tables and files.
    void restart() {
        store = std::make_unique<sales::FileModeSaleStore>([this] { return &db(); }, [this] {
            ++freeAsked;
            return free;
        });
        sales::InstallSaleStores(store.get());
    }
};

// The bytes read from till 7's buffer, by any read.
struct BufferReads : platform::FileLayer {
    int open(const QString& path, int flags, platform::ShareMode share, int perm) override {
        const int fd = FileLayer::open(path, flags, share, perm);
        if (fd >= 0 && path.endsWith(QStringLiteral("/7.sls"))) buffer = fd;
        return fd;
    }
    qint64 read(int fd, void* buf, qint64 len) override { return counted(fd, FileLayer::read(fd, buf, len)); }
    qint64 readAt(int fd, void* buf, qint64 len, qint64 offset) override {
        return counted(fd, FileLayer::readAt(fd, buf, len, offset));
    }
    qint64 counted(int fd, qint64 n) {
        if (fd == buffer && n > 0) bytes += n;
        return n;
    }
    int buffer = -1;
    qint64 bytes = 0;
};

// A stored sale's header and slots are read from its buffer once on their
// way into the store, and the store keeps what it keeps when it reads them.
TEST(FileModeStore, AStoredSaleIsReadFromItsBufferOnce) {
    BufferReads layer;
    platform::ScopedFileLayer scope(&layer);
    Store s;
    const QByteArray stamp = stampRecord(14, 5, 9, 1, 3, 2024);
    ASSERT_TRUE(s.in->send(7, block(60, 0, {stamp, rec(1, 1, 100), media(1, 100)})));
    layer.bytes = 0;
    ASSERT_TRUE(s.in->send(7, block(61, 1, {stamp, rec(1, 1, 200)})));
    EXPECT_EQ(layer.bytes, 5 + 255) << "sale 60, one block";
    ASSERT_TRUE(s.in->send(7, block(61, 2, {rec(1, 1, 300)})));
    ASSERT_TRUE(s.in->send(7, block(61, 0, {media(1, 500)})));
    layer.bytes = 0;
    ASSERT_TRUE(s.in->send(7, block(62, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(layer.bytes, 5 + 3 * 255) << "sale 61, three blocks";
    const QByteArray daily = s.in->folder.read(tillstore::FormatDailySalesFileName({1, 3, 2024}));
    EXPECT_EQ(daily.toHex().toStdString(), (rec(65523, 60, 7 | (1 << 16)) + stamp + rec(65524, 1, 0) + rec(1, 1, 100) + media(1, 100) +
                              rec(65523, 61, 7 | (1 << 16)) + stamp + rec(65524, 1, 0) + rec(1, 1, 200) +
                              rec(1, 1, 300) + media(1, 500))
                                 .toHex()
                                 .toStdString());
    EXPECT_EQ(s.texts("select SaleID from tblSaleHeader order by ID"), (QStringList{"60", "61"}));
}

TEST(FileModeStore, ATwoBlockSaleReachesTheDailyFileAndTheLocalTables) {
    Store s;
    Intake::tillRecord(7).setScheduledPriceLevel(2);
    const QByteArray stamp = stampRecord(14, 5, 9, 1, 3, 2024);
    ASSERT_TRUE(s.in->send(7, block(60, 1, {stamp, rec(12, 20150, 200)})));
    ASSERT_TRUE(s.in->send(7, block(60, 0, {media(1, 300)})));
    ASSERT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));

    const QByteArray daily = s.in->folder.read(tillstore::FormatDailySalesFileName({1, 3, 2024}));
    const QByteArray want = rec(65523, 60, 7 | (1 << 16)) + stamp + rec(65524, 2, 0) + rec(12, 20150, 200) +
                            media(1, 300);
    EXPECT_EQ(daily.toHex(), want.toHex());
    EXPECT_EQ(s.texts("select SaleID || ' ' || TillID || ' ' || LocationID from tblSaleHeader"), QStringList{"60 7 1"});
    EXPECT_EQ(s.texts("select h.SaleID || ' ' || i.PLU || ' ' || i.Quantity || ' ' || i.LinePrice from tblSaleItems i "
                      "join tblSaleHeader h on h.ID = i.SaleID"),
              QStringList{"60 12 1.5 300"});
    EXPECT_EQ(s.texts("select MediaID || ' ' || Amount from tblSaleMedia order by ID"), (QStringList{"1 300", "9996 0"}));
    EXPECT_EQ(Intake::tillRecord(7).lastSaleId(), 60);
}

// The item and media rows go several to an insert: every row is stored, in
// the sale's order, under its own header, across runs longer than one
// insert takes and across blocks. The posting row keeps the clerk the walk
// found, also where the first clerk record is not the one it takes (the
// pair of a button levy is not a clerk record).
TEST(FileModeStore, EveryRowOfASaleIsStoredInOrderAndItsPostingKeepsTheWalksClerk) {
    using sales::salerecord::ButtonLevy;
    using sales::salerecord::ClerkMember;
    const auto items = [](int first, int n) {
        std::vector<QByteArray> r;
        for (int i = first; i < first + n; ++i) r.push_back(rec(uint16_t(100 + i), 1, 10 + i));
        return r;
    };
    const auto join = [](std::vector<QByteArray> a, const std::vector<QByteArray>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case {
        const char* name;
        std::vector<std::vector<QByteArray>> blocks;
        int items;  // PLU 100 on, in order; -1: not looked at
        QStringList media;
        int clerk;
    };
    const std::vector<Case> cases{
        {"one item", {{rec(100, 1, 10), media(1, 10)}}, 1, {"1 10", "9996 0"}, 0},
        {"a run across inserts and blocks",
         {join({rec(ClerkMember, 0, 0), rec(ClerkMember, 4, 0)}, items(0, 29)),
          join(items(29, 6), {media(1, 500), media(2, 300), media(3, 200)})},
         35,
         {"1 500", "2 300", "3 200", "9996 -55"},
         4},
        {"a clerk after a levy's pair", {{rec(ButtonLevy, 1, 0), rec(ClerkMember, 5, 0), rec(ClerkMember, 9, 0)}}, -1, {}, 9},
        {"no clerk but a levy's pair", {{rec(ButtonLevy, 1, 0), rec(ClerkMember, 5, 0)}}, -1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        for (size_t b = 0; b < c.blocks.size(); ++b)
            ASSERT_TRUE(s.in->send(7, block(60, uint8_t(b + 1 < c.blocks.size() ? b + 1 : 0), c.blocks[b])));
        ASSERT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));
        EXPECT_EQ(s.texts("select Clerk from tblSalePostings"), QStringList{QString::number(c.clerk)});
        EXPECT_EQ(s.texts("select ClerkID from tblSaleHeader"), QStringList{QString::number(c.clerk)});
        if (c.items < 0) continue;
        QStringList want;
        for (int i = 0; i < c.items; ++i) want << QStringLiteral("60 %1 1.0 %2").arg(100 + i).arg(10 + i);
        EXPECT_EQ(s.texts("select h.SaleID || ' ' || i.PLU || ' ' || i.Quantity || ' ' || i.LinePrice from "
                          "tblSaleItems i join tblSaleHeader h on h.ID = i.SaleID order by i.ID"),
                  want);
        EXPECT_EQ(s.texts("select m.MediaID || ' ' || m.Amount from tblSaleMedia m join tblSaleHeader h on "
                          "h.ID = m.SaleID order by m.ID"),
                  c.media);
    }
}

TEST(FileModeStore, NotEnoughDiskRoomStoresNothingAndKeepsTheSale) {
    Store s;
    s.free = 3000;
    ASSERT_TRUE(s.in->send(7, block(70, 1, {rec(1, 1, 1)})));
    ASSERT_TRUE(s.in->send(7, block(70, 2, {rec(1, 1, 1)})));
    ASSERT_TRUE(s.in->send(7, block(70, 0, {rec(1, 1, 1)})));
    s.in->journal();
    EXPECT_FALSE(s.in->send(7, block(71, 0, {rec(1, 1, 1)})));
    EXPECT_TRUE(s.in->journal().contains("DISK FULL ERROR"));
    EXPECT_EQ(s.count("tblSaleHeader"), 0);
    EXPECT_EQ(s.in->header(), QByteArray("\x03\x00\x00\x00\x01", 5));
}

// Plenty of room found at one sale serves the sales of the next second;
// little room, or a query that failed, is asked again at every sale.
TEST(FileModeStore, TheFreeSpaceIsAskedAgainWhenItIsLowFailedOrOld) {
    struct StillClock : platform::Clock {
        uint32_t tick = 1000;
        uint32_t ticks() const override { return tick; }
    } clock;
    platform::ScopedClock scoped(&clock);
    struct Case {
        double free;
        int askedForThreeSales;
    };
    for (const Case c : {Case{1e9, 1}, Case{100.0 * 1024 * 1024, 3}, Case{-1, 3}}) {
        Store s;
        s.free = c.free;
        ASSERT_TRUE(s.in->send(7, block(60, 0, {rec(1, 1, 1)})));
        for (uint16_t n = 61; n <= 63; ++n) EXPECT_EQ(s.in->send(7, block(n, 0, {rec(1, 1, 1)})), c.free > 0);
        EXPECT_EQ(s.freeAsked, c.askedForThreeSales) << c.free;
        EXPECT_EQ(s.count("tblSaleHeader"), c.free > 0 ? 3 : 0) << c.free;
        if (c.free < 0) { EXPECT_TRUE(s.in->journal().contains("FW_Sale, Unable to check drive size")); }
    }
    Store s;
    ASSERT_TRUE(s.in->send(7, block(60, 0, {rec(1, 1, 1)})));
    ASSERT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));
    s.free = 1000;
    clock.tick += sales::FreeSpaceKeptMs - 1;
    ASSERT_TRUE(s.in->send(7, block(62, 0, {rec(1, 1, 1)}))) << "the answer of a moment ago serves";
    clock.tick += 1;
    s.in->journal();
    EXPECT_FALSE(s.in->send(7, block(63, 0, {rec(1, 1, 1)})));
    EXPECT_TRUE(s.in->journal().contains("DISK FULL ERROR"));
    EXPECT_EQ(s.freeAsked, 2);
}

// A sale that fails at one of its rows, or at its commit, leaves nothing of
// itself (rows, posting, daily file) and no transaction open on the
// connection; sent again it is stored once.
TEST(FileModeStore, AFailingTableWriteLeavesNoRecordInTheDailyFile) {
    for (const QString& failing : {QStringLiteral("tblsalemedia"), QStringLiteral("RELEASE sale")}) {
        SCOPED_TRACE(failing.toStdString());
        Store s;
        ASSERT_TRUE(s.in->send(7, block(80, 0, {rec(1, 1, 1)})));
        int failed = 0;
        s.db().setFaultHook([&](const QString& sql) {
            return sql.contains(failing) && failed++ == 0 ? QString("disk I/O") : QString();
        });
        EXPECT_FALSE(s.in->send(7, block(81, 0, {rec(1, 1, 1)})));
        s.db().setFaultHook({});
        EXPECT_EQ(failed, failing.startsWith("RELEASE") ? 2 : 1) << "the commit, then the end of the undo";
        EXPECT_EQ(s.count("tblSaleHeader"), 0);
        EXPECT_EQ(s.count("tblSalePostings"), 0);
        tillstore::DateRecord today;
        tillstore::GetCurrentDateRecord(today);
        EXPECT_TRUE(s.in->folder.read(tillstore::FormatDailySalesFileName(today)).isEmpty());
        QSqlQuery q(s.db().connection());
        EXPECT_TRUE(q.exec("BEGIN") && q.exec("COMMIT")) << "no transaction left open";
        EXPECT_TRUE(s.in->send(7, block(81, 0, {rec(1, 1, 1)})));
        EXPECT_EQ(s.count("tblSaleHeader"), 1);
        EXPECT_EQ(s.count("tblSalePostings"), 1);
    }
}

// A buffer cut short under its header (its last slot gone) is no sale to
// post: nothing of it is stored, the buffer stays as it is and the till is
// not answered, until the buffer holds what its header counts.
TEST(FileModeStore, ABufferShorterThanItsHeaderSaysPostsNothingAndKeepsTheSale) {
    Store s;
    ASSERT_TRUE(s.in->send(7, block(90, 1, {rec(1, 1, 1)})));
    ASSERT_TRUE(s.in->send(7, block(90, 0, {rec(1, 1, 1)})));
    const QByteArray whole = s.in->buffer();
    ASSERT_EQ(whole.size(), 5 + 2 * 255);
    ASSERT_TRUE(QFile::resize(s.in->folder.path() + "/7.sls", 5 + 255));
    s.in->journal();
    s.in->queue.messages.clear();
    EXPECT_FALSE(s.in->send(7, block(91, 0, {rec(1, 1, 1)})));
    const QString journal = s.in->journal().join('\n');
    EXPECT_TRUE(journal.contains("FW_Sale, Read fail 2")) << journal.toStdString();
    EXPECT_TRUE(journal.contains("FW_Sale 7 90 2 1")) << journal.toStdString();
    EXPECT_EQ(s.count("tblSaleHeader"), 0);
    EXPECT_TRUE(s.in->queue.messages.empty());
    EXPECT_EQ(s.in->buffer(), whole.left(5 + 255));

    {
        QFile f(s.in->folder.path() + "/7.sls");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(whole);
    }
    ASSERT_TRUE(s.in->send(7, block(91, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(s.texts("select SaleID from tblSaleHeader"), QStringList{"90"});
    ASSERT_FALSE(s.in->queue.messages.empty());
    EXPECT_EQ(s.in->queue.messages.back().payload.toHex(), QByteArray("415b000100")) << "sale 91, one record";
}

// A sale offered again is caught by its posting row, whose key is unique;
// the posting holds the clerk the walk found. Postings made under the
// former three-column index get the key at the next run.
TEST(FileModeStore, ASaleOfferedAgainAfterItWasPostedIsStoredOnce) {
    Store s;
    const QByteArray stamp = stampRecord(9, 30, 0, 2, 3, 2024);
    ASSERT_TRUE(s.in->send(7, block(90, 0, {stamp, rec(sales::salerecord::ClerkMember, 3, 0), rec(12, 20150, 200)})));
    const QByteArray buffered = s.in->buffer();
    ASSERT_TRUE(s.in->send(7, block(91, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(s.texts("select TillID || ' ' || SaleNumber || ' ' || Clerk from tblSalePostings"), QStringList{"7 90 3"});
    const QString name = tillstore::FormatDailySalesFileName({2, 3, 2024});
    const QByteArray daily = s.in->folder.read(name);
    ASSERT_FALSE(daily.isEmpty());
    // The run ended after the commit, before the buffer moved on.
    s.db().exec("drop index tblSalePostings_Key");
    s.db().exec("create index tblSalePostings_Sale on tblSalePostings (TillID, SaleNumber, DailyFile)");
    s.restart();
    s.in->folder.write("7.sls", buffered);
    s.in->journal();
    ASSERT_TRUE(s.in->send(7, block(91, 0, {rec(1, 1, 1)})));
    EXPECT_TRUE(s.in->journal().contains("Sale already posted, Till ID 7, Sale ID 90"));
    EXPECT_EQ(s.in->folder.read(name), daily);
    EXPECT_EQ(s.count("tblSaleHeader"), 1);
    EXPECT_EQ(s.count("tblSaleItems"), 1);
    EXPECT_EQ(s.texts("select Clerk from tblSalePostings"), QStringList{"3"});
    EXPECT_EQ(s.texts("select name from sqlite_master where type = 'index' and tbl_name = 'tblSalePostings'"),
              QStringList{"tblSalePostings_Key"});
    EXPECT_THROW(s.db().exec("insert into tblSalePostings (TillID, SaleNumber, DailyFile, Digest, Clerk) "
                             "select TillID, SaleNumber, DailyFile, Digest, 0 from tblSalePostings"),
                 std::exception);
    ASSERT_TRUE(s.in->send(7, block(92, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(s.count("tblSaleHeader"), 2) << "the till's next sale posts as usual";
    EXPECT_EQ(s.count("tblSalePostings"), 2);
}

TEST(FileModeStore, AnAppendCutShortByTheEndOfARunIsCompletedByTheNextRun) {
    Store s;
    const QByteArray stamp = stampRecord(9, 30, 0, 2, 3, 2024);
    const QString name = tillstore::FormatDailySalesFileName({2, 3, 2024});
    ASSERT_TRUE(s.in->send(7, block(95, 0, {stamp, rec(12, 20150, 200)})));
    ASSERT_TRUE(s.in->send(7, block(96, 0, {stamp, rec(13, 1, 100)})));
    const QByteArray whole = s.in->folder.read(name);
    // The run ended a few bytes into the append; its posting kept the bytes.
    s.in->folder.write(name, whole.left(11));
    // A new run: its first sale completes the append before anything else.
    s.restart();
    ASSERT_TRUE(s.in->send(7, block(97, 0, {stamp, rec(14, 1, 100)})));
    const QByteArray after = s.in->folder.read(name);
    EXPECT_EQ(after.left(whole.size()), whole);
    ASSERT_EQ(after.size(), 2 * whole.size()) << "sale 96 follows the whole of 95";
    EXPECT_EQ(after.mid(whole.size() + 2, 2), QByteArray("\x60\x00", 2));
}

// The power cut right after a sale's posting, or once the posting's files
// were synced and its work forgotten: what was not synced is gone, of the
// local database as of the program's files. The next run holds each sale
// once, in the local tables and the daily file alike.
TEST(FileModeStore, APowerCutAfterAPostingLosesNoSaleAndDoublesNone) {
    struct Case {
        const char* what;
        bool workForgotten;
    };
    const Case cases[] = {{"right after the posting", false}, {"once the posting's work was forgotten", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::SqlitePowerCut sqlite;
        testsupport::PowerCut files;
        platform::ScopedFileLayer scope{&files};
        Store s;
        // The tables are on disk before the first sale, as a venue's are.
        s.db().exec("PRAGMA wal_checkpoint(FULL)");
        const QByteArray stamp = stampRecord(9, 30, 0, 2, 3, 2024);
        const QString name = tillstore::FormatDailySalesFileName({2, 3, 2024});
        ASSERT_TRUE(s.in->send(7, block(90, 0, {stamp, rec(12, 20150, 200)})));
        ASSERT_TRUE(s.in->send(7, block(91, 0, {stamp, rec(12, 20150, 200)})));  // posts 90
        const QByteArray first = s.in->folder.read(name);
        ASSERT_FALSE(first.isEmpty());
        if (c.workForgotten) {
            ASSERT_TRUE(testsupport::waitFor([&] { return s.count("tblSalePostingWork") == 0; },
                                             3 * sales::DoneAppendLingerMs + 2000));
        }
        // The power goes; the run's workers and connections end after it.
        files.off = true;
        sqlite.cut();
        sales::InstallSaleStores(nullptr);
        s.store.reset();
        s.db().closeThreadConnection();
        files.cut();
        sqlite.restore();

        s.restart();
        ASSERT_TRUE(s.in->send(7, block(92, 0, {stamp, rec(12, 20150, 200)})));  // posts 91
        const QByteArray after = s.in->folder.read(name);
        EXPECT_EQ(after.left(first.size()), first);
        ASSERT_EQ(after.size(), 2 * first.size()) << "sale 91 follows the whole of 90, once";
        EXPECT_EQ(after.mid(first.size() + 2, 2), QByteArray("\x5b\x00", 2));
        EXPECT_EQ(s.texts("select SaleNumber from tblSalePostings order by SaleNumber"), (QStringList{"90", "91"}));
        EXPECT_EQ(s.count("tblSaleHeader"), 2);
        // Every connection through the power cut's files ends with it.
        sales::InstallSaleStores(nullptr);
        s.store.reset();
        s.db().closeThreadConnection();
    }
}

TEST(FileModeStore, DoneAppendsAreForgottenInBatches) {
    Store s;
    const int batch = int(sales::DoneAppendBatch);
    // Each posted sale leaves two appends (daily file, journal) until the
    // sync worker has synced a batch of them; the next commit forgets it.
    int n = 1;
    for (; n <= 3 * batch; ++n) ASSERT_TRUE(s.in->send(7, block(uint16_t(n), 0, {rec(1, 1, 1)})));
    EXPECT_TRUE(testsupport::waitFor(
        [&] {
            if (s.count("tblSalePostingWork") < 2 * batch) return true;
            EXPECT_TRUE(s.in->send(7, block(uint16_t(n++), 0, {rec(1, 1, 1)})));
            return false;
        }))
        << s.count("tblSalePostingWork") << " rows of work after " << n << " sales";
    EXPECT_EQ(s.count("tblSalePostings"), n - 2);
}

// Held sales wait for the sync worker's log sync. The worker writes no row
// (the rows it synced are forgotten on the main thread), so it never waits
// for a write lock: a transaction the main thread holds across its slices
// of other work (an RPL import's rows) cannot hold a sale's answer back.
TEST(FileModeStore, TheSyncWorkerWritesNoRowSoNoLockOfTheMainThreadHoldsItBack) {
    Store s;
    const QThread* mainThread = QThread::currentThread();
    std::mutex m;
    QStringList offMain;
    s.db().setFaultHook([&](const QString& sql) {
        const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
        if (QThread::currentThread() != mainThread && (verb == "insert" || verb == "update" || verb == "delete")) {
            std::lock_guard lock(m);
            offMain << sql;
        }
        return QString();
    });
    const int batch = int(sales::DoneAppendBatch);
    for (int n = 1; n <= 2 * batch + 1; ++n) ASSERT_TRUE(s.in->send(7, block(uint16_t(n), 0, {rec(1, 1, 1)})));
    EXPECT_TRUE(testsupport::waitFor([&] { return s.count("tblSalePostingWork") == 0; },
                                     3 * sales::DoneAppendLingerMs + 2000))
        << s.count("tblSalePostingWork") << " rows of work left";
    s.db().setFaultHook(nullptr);
    std::lock_guard lock(m);
    EXPECT_EQ(offMain, QStringList());
}

// A posting's work rows hold the appended bytes (card numbers among them):
// with no further sale they still go once the files are synced, within the
// batch's linger time.
TEST(FileModeStore, ALastSalesWorkIsForgottenWithoutAnotherSale) {
    Store s;
    ASSERT_TRUE(s.in->send(7, block(40, 0, {rec(1, 1, 1)})));
    ASSERT_TRUE(s.in->send(7, block(41, 0, {rec(1, 1, 1)})));
    EXPECT_GT(s.count("tblSalePostingWork"), 0);
    EXPECT_TRUE(testsupport::waitFor([&] { return s.count("tblSalePostingWork") == 0; },
                                     3 * sales::DoneAppendLingerMs + 2000))
        << s.count("tblSalePostingWork") << " rows of work left";
    EXPECT_EQ(s.count("tblSalePostings"), 1);
}

TEST(FileModeStore, TheJournalGetsTheSaleLineByLine) {
    Store s;
    ASSERT_TRUE(s.in->send(7, block(60, 0, {stampRecord(14, 5, 9, 1, 3, 2024), rec(12, 20150, 200),
                                            rec(12, 20150, -200), media(1, 1000)})));
    ASSERT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));
    const QByteArray text = s.in->folder.read(tillstore::FormatDatedFileName({1, 3, 2024}, "ajl"));
    EXPECT_EQ(text, "H, 7, 60, 14,  5, 01, 03, 2024, 1\r\nI, 12, 1.5, 3.00\r\nI, 12, -1.5, 3.00\r\nT, 1, 10.00\r\n");
    EXPECT_EQ(QFile(s.in->folder.file(tillstore::FormatDatedFileName({1, 3, 2024}, "ajl"))).permissions() & 0x0077, 0)
        << "owner-only";
}

TEST(FileModeStore, AnAccountTenderWritesTheAccountChargeFile) {
    Store s;
    const QByteArray stamp = stampRecord(14, 5, 9, 7, 3, 2024);
    ASSERT_TRUE(s.in->send(7, block(117, 0, {stamp, rec(12, 1, 2500), media(65535, 5005)})));
    ASSERT_TRUE(s.in->send(7, block(118, 0, {stamp, rec(12, 1, 100), media(65535, 5005)})));
    ASSERT_TRUE(s.in->send(7, block(119, 0, {rec(1, 1, 1)})));
    const QByteArray file = s.in->folder.read("account.chg");
    const QList<QByteArray> lines = file.split('\n');
    ASSERT_EQ(lines.size(), 4) << file.constData();
    EXPECT_EQ(lines[0] + '\n', sales::accountcharge::Header);
    EXPECT_TRUE(lines[1].endsWith("           25.00\r")) << lines[1].constData();
    EXPECT_TRUE(lines[2].endsWith("            1.00\r")) << lines[2].constData();
    EXPECT_TRUE(s.in->folder.read(tillstore::FormatDatedFileName({7, 3, 2024}, "ajl")).contains("A, 5005, 25.00\r\n"));
    EXPECT_EQ(s.texts("select MediaID || ' ' || Amount from tblSaleMedia order by ID"),
              (QStringList{"65535 2500", "9996 0", "65535 100", "9996 0"}));
}

TEST(FileModeStore, WithTheAccountFileOffNoFileIsMade) {
    Store s;
    tillstore::SystemSettings().setAccountInterfaceOff(1);
    ASSERT_TRUE(s.in->send(7, block(117, 0, {rec(12, 1, 2500), media(65535, 5005)})));
    ASSERT_TRUE(s.in->send(7, block(118, 0, {rec(1, 1, 1)})));
    tillstore::SystemSettings().setAccountInterfaceOff(0);
    EXPECT_FALSE(s.in->folder.exists("account.chg"));
    EXPECT_EQ(s.count("tblSaleHeader"), 1);
}

TEST(FileModeStore, ALockedAccountFileKeepsItsLinesForTheNextSale) {
    Store s;
    s.in->folder.write("account.chg", sales::accountcharge::Header);
    {
        // Another program holds the file for writing.
        platform::FileHandle held(
            platform::files().open(s.in->folder.file("account.chg"), O_RDWR, platform::ShareMode::DenyWrite));
        ASSERT_GE(held.get(), 0);
        ASSERT_TRUE(s.in->send(7, block(117, 0, {rec(12, 1, 2500), media(65535, 5005)})));
        s.in->journal();
        ASSERT_TRUE(s.in->send(7, block(118, 0, {rec(1, 1, 1)}))) << "the sale is stored all the same";
        EXPECT_TRUE(s.in->journal().join('\n').contains("account.chg not open, Till ID 7, Sale ID 117"));
        EXPECT_EQ(s.count("tblSaleHeader"), 1);
        EXPECT_EQ(s.in->folder.read("account.chg"), sales::accountcharge::Header);
    }
    ASSERT_TRUE(s.in->send(7, block(119, 0, {rec(1, 1, 1)})));
    const QByteArray file = s.in->folder.read("account.chg");
    EXPECT_TRUE(file.startsWith(sales::accountcharge::Header));
    EXPECT_EQ(file.count('\n'), 2);
    EXPECT_TRUE(file.endsWith("           25.00\r\n"));
}

// Two ingredients for PLU 12, none for PLU 13; stock at location 1.
void addRecipes(Store& s) {
    s.db().exec("insert into tblRecipeItems (PLUID, IngredientID, Quantity) values (12, 100, 2), (12, 101, 1)");
    s.db().exec("insert into tblQOH (LocationID, IngredientID, QOH) values (1, 100, 50), (1, 101, 50)");
}

TEST(FileModeStore, AnOrdinarySaleLowersTheStockOfEveryIngredient) {
    Store s;
    addRecipes(s);
    ASSERT_TRUE(s.in->send(7, block(60, 0, {rec(12, 2, 200), rec(13, 1, 100)})));
    s.in->journal();
    ASSERT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(s.texts("select IngredientID || ' ' || QOH from tblQOH order by IngredientID"),
              (QStringList{"100 46", "101 48"}));
    EXPECT_TRUE(s.in->journal().contains("Unable to adjust QOH, LocationID 1, PLUID 13, Quantity 1.00"));
    EXPECT_EQ(s.count("tblTransfer"), 0);
}

TEST(FileModeStore, AStocktakeOrATransferFromATillBecomesAStockMovement) {
    struct Case {
        uint16_t code;
        int to, from, stocktake;
        const char* notes;
        QStringList qoh;
    };
    const Case cases[] = {
        {65025, 1, 1, 1, "Stocktake from till 7", {"100 4", "101 2"}},
        {65027, 1, 0, 0, "Transfer out from till 7", {"100 54", "101 52"}},
        {65026, 0, 1, 0, "Transfer out from till 7", {"100 46", "101 48"}},
    };
    for (const Case& c : cases) {
        Store s;
        addRecipes(s);
        ASSERT_TRUE(s.in->send(7, block(60, 0, {rec(12, 2, 200), rec(sales::salerecord::Unused14, c.code, 0)})));
        ASSERT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));
        EXPECT_EQ(s.texts("select ToLocationID || ' ' || FromLocationID || ' ' || Stocktake || ' ' || Notes || ' ' || "
                          "Code || ' ' || State from tblTransfer"),
                  QStringList{QStringLiteral("%1 %2 %3 %4 1 1").arg(c.to).arg(c.from).arg(c.stocktake).arg(c.notes)})
            << c.code;
        EXPECT_EQ(s.texts("select IngredientID || ' ' || Quantity from tblTransferItem order by IngredientID"),
                  (QStringList{"100 4", "101 2"}))
            << c.code;
        EXPECT_EQ(s.texts("select IngredientID || ' ' || QOH from tblQOH order by IngredientID"), c.qoh) << c.code;
    }
}

TEST(FileModeStore, AClockEntryIsKeptOnlyWithItsSale) {
    Store s;
    s.data->InstallTillStoreLinks([] { return 3; });
    s.db().exec("insert into Clerks (ID, Name, TALastClockOn, TALastClockOff) values (12, 'Sam', 1, 2)");
    const QDateTime now = QDateTime::currentDateTime();
    const QByteArray stamp = stampRecord(now.time().hour(), now.time().minute(), now.time().second(),
                                         now.date().day(), now.date().month(), now.date().year());
    ASSERT_TRUE(s.in->send(7, block(80, 0, {stamp, rec(sales::salerecord::Event, sales::event::ClockIn, 12)})));
    s.db().setFaultHook([](const QString& sql) { return sql.contains("tblsalemedia") ? QString("disk I/O") : QString(); });
    EXPECT_FALSE(s.in->send(7, block(81, 0, {rec(1, 1, 1)})));
    s.db().setFaultHook({});
    EXPECT_EQ(s.count("tblClerkClockData"), 0) << "the failed sale took its clock entry with it";
    ASSERT_TRUE(s.in->send(7, block(81, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(s.count("tblClerkClockData"), 1);
    EXPECT_EQ(s.count("tblSaleHeader"), 1);
}

TEST(FileModeStore, AnAccountChargeIsMadeOnceWhicheverRunMakesIt) {
    Store s;
    ASSERT_TRUE(testsupport::PutAccountMember(3, 880, 1000));
    auto balance = [] { return testsupport::AccountBalanceOf(880); };
    ASSERT_EQ(balance(), 1000);
    ASSERT_TRUE(s.in->send(7, block(60, 0, {rec(12, 1, 2500), media(65535, 880)})));
    ASSERT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(balance(), -1500);
    // A new run finds the step's row: the balance has moved on, so it is not
    // made again.
    s.restart();
    ASSERT_TRUE(s.in->send(7, block(62, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(balance(), -1500);

    // The run ended after the commit, before the step.
    ASSERT_TRUE(s.in->send(7, block(63, 0, {rec(12, 1, 200), media(65535, 880)})));
    ASSERT_TRUE(s.in->send(7, block(64, 0, {rec(1, 1, 1)})));
    ASSERT_EQ(balance(), -1700);
    tillstore::CustomerStruct(platform::ByteView(tillstore::FindMemberByID(880), tillstore::CustomerStruct::Size))
        .setAccountBalance(-1500);
    s.restart();
    ASSERT_TRUE(s.in->send(7, block(65, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(balance(), -1700);
    EXPECT_EQ(s.count("tblSaleHeader"), 5);
}

} // namespace

// A line total above 2^31 cents is stored whole. A member sale whose points
// base the 32-bit member fields cannot hold is refused with a journal line:
// nothing of it is stored, it leaves the buffer for its dated copy, and the
// till's next sale is taken.
TEST(FileModeStore, ALineTotalAboveTwoToTheThirtyFirstIsStoredWholeOrItsSaleRefused) {
    const QByteArray stamp = stampRecord(10, 0, 0, 4, 3, 2024);
    const QByteArray bigLine = rec(12, 9999, 1000000);  // 9999 x 10,000.00
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        bool stored;
        QString line;
    } cases[] = {
        {"no member", {stamp, bigLine, media(1, 0)}, true, {}},
        {"a member",
         {stamp, rec(sales::salerecord::ClerkMember, 3, 5001), bigLine, media(1, 0)},
         false,
         "FW_Sale, member points base -9999000000 does not fit its field, Till ID 7, Sale ID 60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Store s;
        {
            // Member 5001 collects points.
            const QByteArray m = testsupport::pointsMemberRecord(2, QStringLiteral("Ann"), 5001);
            ASSERT_TRUE(tillstore::RecordStores::instance()->customers().PutRecord(2, m.constData()));
            tillstore::RecordStores::instance()->memberIndex().Insert(5001, 2);
        }
        ASSERT_TRUE(s.in->send(7, block(60, 0, c.records)));
        const QByteArray buffered = s.in->buffer();
        s.in->journal();
        EXPECT_TRUE(s.in->send(7, block(61, 0, {rec(1, 1, 1)})));
        if (c.stored) {
            EXPECT_EQ(s.texts("select LinePrice from tblSaleItems"), QStringList{"9999000000"});
            continue;
        }
        const QStringList journal = s.in->journal();
        EXPECT_TRUE(journal.contains(c.line));
        EXPECT_EQ(journal.filter("Refused sale kept as 7_60_").size(), 1) << journal.join('\n').toStdString();
        EXPECT_EQ(s.count("tblSaleHeader"), 0);
        EXPECT_EQ(s.count("tblSaleItems"), 0);
        const QStringList kept = QDir(s.in->folder.path()).entryList({"7_60_*.refused"}, QDir::Files);
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(s.in->folder.read(kept[0]), buffered);
        EXPECT_NE(s.in->buffer(), buffered) << "the buffer holds sale 61";
        EXPECT_TRUE(s.in->folder.read(tillstore::FormatDailySalesFileName({4, 3, 2024})).isEmpty());
    }
}

// The daily file's price-level record is the till's level as the sale found
// it, not the level a price-level record of the sale set.
TEST(FileModeStore, TheDailyPriceLevelRecordIsTheTillsLevelBeforeTheSale) {
    Store s;
    Intake::tillRecord(7).setScheduledPriceLevel(2);
    const QByteArray stamp = stampRecord(11, 0, 0, 5, 3, 2024);
    ASSERT_TRUE(s.in->send(7, block(62, 0, {stamp, rec(sales::salerecord::PriceLevel, 3, 0), rec(12, 1, 100)})));
    ASSERT_TRUE(s.in->send(7, block(63, 0, {rec(1, 1, 1)})));
    const QByteArray daily = s.in->folder.read(tillstore::FormatDailySalesFileName({5, 3, 2024}));
    ASSERT_GE(daily.size(), 24);
    EXPECT_EQ(daily.mid(16, 8).toHex(), rec(sales::salerecord::PriceLevel, 2, 0).toHex());
    EXPECT_EQ(Intake::tillRecord(7).scheduledPriceLevel(), 3) << "the sale's level stays the till's now";
}

// A sale's lines and its closing line show the symbol asked for once at the
// sale's first amount; the next sale asks again and shows a changed symbol.
TEST(FileModeStore, EverySaleAsksForTheCurrencySymbolOnceAndShowsItOnEachAmount) {
    Store s;
    const tillstore::SaleAmountHooks before = tillstore::SaleAmountHooksInForce();
    int asked = 0;
    QString symbol = QStringLiteral("kr");
    tillstore::SaleAmountHooks h = before;
    h.currencySymbol = [&] {
        ++asked;
        return symbol;
    };
    tillstore::SetSaleAmountHooks(h);
    struct Case {
        uint8_t detailed;
        const char* shows;
    } cases[] = {{1, "    Sub-Total           kr6.00"}, {0, "(kr"}};
    uint16_t sale = 60;
    for (const Case& c : cases) {
        tillstore::SystemSettings().setDetailedReceipts(c.detailed);
        for (const char* sym : {"kr", "EU"}) {
            symbol = QString::fromLatin1(sym);
            QString want = QString::fromLatin1(c.shows);
            want.replace(QLatin1String("kr"), symbol);
            ASSERT_TRUE(s.in->send(7, block(sale, 0, {stampRecord(14, 5, 9, 1, 3, 2024), rec(12, 20150, 200),
                                                      rec(12, 20150, 200), media(1, 1000)})));
            s.in->journal();
            asked = 0;
            ASSERT_TRUE(s.in->send(7, block(uint16_t(sale + 1), 0, {rec(1, 1, 1)})));  // posts the sale before it
            const QStringList lines = s.in->journal();
            EXPECT_EQ(asked, 1) << lines.join('\n').toStdString();
            EXPECT_FALSE(lines.filter(want).isEmpty()) << want.toStdString() << "\n" << lines.join('\n').toStdString();
            if (c.detailed) {
                const QStringList amounts = lines.filter(QRegularExpression(QStringLiteral("^\\s.*\\d\\.\\d\\d\\}?$")));
                EXPECT_GE(amounts.size(), 3) << lines.join('\n').toStdString();
                for (const QString& l : amounts) EXPECT_TRUE(l.contains(symbol)) << l.toStdString();
            }
            sale = uint16_t(sale + 2);
        }
    }
    tillstore::SetSaleAmountHooks(before);
    tillstore::SystemSettings().setDetailedReceipts(0);
}

// A sale commits with the connection's commits synced and its longer log.
// Sales that follow each other set that once; once they stop, the connection
// gets its usual setting back, and the next sale sets the synced one again.
TEST(FileModeStore, SalesCommitSyncedAndTheUsualSettingComesBackWhenTheyStop) {
    Store s;
    int settings = 0;
    s.db().setFaultHook([&](const QString& sql) {
        if (sql.startsWith(QLatin1String("PRAGMA synchronous=FULL"))) ++settings;
        return QString();
    });
    auto pragma = [&](const char* name) {
        QSqlQuery q(s.db().connection());
        return q.exec(QStringLiteral("PRAGMA ") + QLatin1String(name)) && q.next() ? q.value(0).toInt() : -1;
    };
    const QByteArray stamp = stampRecord(9, 30, 0, 2, 3, 2024);
    uint16_t sale = 40;
    auto send = [&] {
        const bool ok = s.in->send(7, block(sale, 0, {stamp, rec(12, 20150, 200)}));
        ++sale;
        return ok;
    };
    ASSERT_TRUE(send());
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(send());  // posts the sale before it
        EXPECT_EQ(pragma("synchronous"), 2) << "FULL while sales come";
        EXPECT_EQ(pragma("wal_autocheckpoint"), 4000);
    }
    EXPECT_EQ(settings, 1);
    EXPECT_EQ(s.count("tblSaleHeader"), 4);

    EXPECT_TRUE(testsupport::waitFor([&] { return pragma("synchronous") == 1; }, testsupport::WaitLimitAfter(3000))) << "NORMAL again";
    EXPECT_EQ(pragma("wal_autocheckpoint"), 1000);

    ASSERT_TRUE(send());
    EXPECT_EQ(settings, 2) << "the next sale sets it again";
    EXPECT_EQ(pragma("synchronous"), 2);
    EXPECT_EQ(s.count("tblSaleHeader"), 5);

    // A connection opened anew has the usual setting: the next sale sets the
    // synced one on it, whatever the old connection held.
    s.db().closeThreadConnection();
    EXPECT_EQ(pragma("synchronous"), 1);
    ASSERT_TRUE(send());
    EXPECT_EQ(settings, 3);
    EXPECT_EQ(pragma("synchronous"), 2);
    s.db().setFaultHook({});
}
