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

} // namespace
