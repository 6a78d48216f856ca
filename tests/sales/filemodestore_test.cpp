#include <gtest/gtest.h>

#include "localdb/localtablemaint.h"
#include "sales/filemodestore.h"
#include "tests/localdb/fixture.h"
#include "tests/sales/salefixture.h"
#include "tillstore/datedfiles.h"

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
    std::unique_ptr<Intake> in;
    std::unique_ptr<sales::FileModeSaleStore> store;
    Store() {
        EXPECT_TRUE(localdb::UpgradeLocalTables(*data, src));
        in = std::make_unique<Intake>();
        store = std::make_unique<sales::FileModeSaleStore>([this] { return &db(); }, [this] { return free; });
        sales::InstallSaleStores(store.get());
    }
    ~Store() { sales::InstallSaleStores(nullptr); }
};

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

TEST(FileModeStore, AFailingTableWriteLeavesNoRecordInTheDailyFile) {
    Store s;
    ASSERT_TRUE(s.in->send(7, block(80, 0, {rec(1, 1, 1)})));
    s.db().setFaultHook([](const QString& sql) { return sql.contains("tblsalemedia") ? QString("disk I/O") : QString(); });
    EXPECT_FALSE(s.in->send(7, block(81, 0, {rec(1, 1, 1)})));
    s.db().setFaultHook({});
    EXPECT_EQ(s.count("tblSaleHeader"), 0);
    tillstore::DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    EXPECT_TRUE(s.in->folder.read(tillstore::FormatDailySalesFileName(today)).isEmpty());
    EXPECT_TRUE(s.in->send(7, block(81, 0, {rec(1, 1, 1)})));
    EXPECT_EQ(s.count("tblSaleHeader"), 1);
}

TEST(FileModeStore, ASaleOfferedAgainAfterItWasPostedIsStoredOnce) {
    Store s;
    const QByteArray stamp = stampRecord(9, 30, 0, 2, 3, 2024);
    ASSERT_TRUE(s.in->send(7, block(90, 0, {stamp, rec(12, 20150, 200)})));
    const QByteArray buffered = s.in->buffer();
    ASSERT_TRUE(s.in->send(7, block(91, 0, {rec(1, 1, 1)})));
    const QString name = tillstore::FormatDailySalesFileName({2, 3, 2024});
    const QByteArray daily = s.in->folder.read(name);
    ASSERT_FALSE(daily.isEmpty());
    // The run ended after the commit, before the buffer moved on.
    s.in->folder.write("7.sls", buffered);
    s.in->journal();
    ASSERT_TRUE(s.in->send(7, block(91, 0, {rec(1, 1, 1)})));
    EXPECT_TRUE(s.in->journal().contains("Sale already posted, Till ID 7, Sale ID 90"));
    EXPECT_EQ(s.in->folder.read(name), daily);
    EXPECT_EQ(s.count("tblSaleHeader"), 1);
    EXPECT_EQ(s.count("tblSaleItems"), 1);
}

TEST(FileModeStore, AnAppendCutShortByTheEndOfARunIsCompletedByTheNextRun) {
    Store s;
    const QByteArray stamp = stampRecord(9, 30, 0, 2, 3, 2024);
    const QString name = tillstore::FormatDailySalesFileName({2, 3, 2024});
    ASSERT_TRUE(s.in->send(7, block(95, 0, {stamp, rec(12, 20150, 200)})));
    ASSERT_TRUE(s.in->send(7, block(96, 0, {stamp, rec(13, 1, 100)})));
    const QByteArray whole = s.in->folder.read(name);
    // The run ended a few bytes into the append; its posting kept the bytes.
    s.db().exec("update tblSalePostings set DailyBytes = ? where SaleNumber = 95", {whole});
    s.in->folder.write(name, whole.left(11));
    // A new run: its first sale completes the append before anything else.
    s.store = std::make_unique<sales::FileModeSaleStore>([&s] { return &s.db(); }, [&s] { return s.free; });
    sales::InstallSaleStores(s.store.get());
    ASSERT_TRUE(s.in->send(7, block(97, 0, {stamp, rec(14, 1, 100)})));
    const QByteArray after = s.in->folder.read(name);
    EXPECT_EQ(after.left(whole.size()), whole);
    ASSERT_EQ(after.size(), 2 * whole.size()) << "sale 96 follows the whole of 95";
    EXPECT_EQ(after.mid(whole.size() + 2, 2), QByteArray("\x60\x00", 2));
    EXPECT_EQ(s.texts("select count(*) from tblSalePostings where DailyBytes is not null"), QStringList{"1"})
        << "only the last append keeps its bytes until the next commit";
}

} // namespace
