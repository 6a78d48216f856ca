/*
 * Replays recorded till messages from fixture files through an Intake, then checks the answers,
 * the journal lines and what a walk of the stored sale found. WalkingStores registers itself as
 * the installed sale store while it lives, so a sale being posted reaches its walk. Each test or
 * case builds its own Intake and store, so counts start from zero.
 */
#include <gtest/gtest.h>

#include <QFile>
#include "sales/salewalk.h"
#include "tests/sales/salefixture.h"

using namespace salestest;

namespace {

// A store that walks every sale it is handed and keeps the walk.
struct WalkingStores : sales::SaleStores {
    WalkingStores() { sales::InstallSaleStores(this); }
    ~WalkingStores() override { sales::InstallSaleStores(nullptr); }
    bool StoreFileModeSale(const sales::SaleToStore& s) override {
        sales::ScanInput in = sales::ScanInputFor(s, platform::ByteView(entries));
        in.showSaleLines = true;
        // Added before the scan, so a walk that fails is still kept and counted.
        walks.emplace_back();
        return sales::ScanSaleInfo(in, walks.back());
    }
    bool ExportSqlModeSale(const sales::SaleToStore&) override { return false; }
    QByteArray entries = QByteArray(8 * 31 * 8, '\0');
    std::vector<sales::ScanResult> walks;
};

// Sends the fixture's 255-byte slots (till ID, sale block) as sale messages.
std::vector<bool> replay(Intake& in, const QString& fixture) {
    QFile f(QStringLiteral(SALES_FIXTURES) + fixture);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << fixture.toStdString();
    const QByteArray all = f.readAll();
    std::vector<bool> results;
    // A tail shorter than 255 bytes is not sent, and an empty or unopened file gives no results.
    for (qsizetype at = 0; at + 255 <= all.size(); at += 255) {
        QByteArray slot = all.mid(at, 255);
        results.push_back(in.send(platform::ByteView(slot).u16(0), slot.mid(2)));
    }
    return results;
}

TEST(SaleFixtures, APartAfterAMissingOneIsRefusedAndTheSaleStillCompletes) {
    Intake in;
    EXPECT_EQ(replay(in, "part-three-without-two.sale"), (std::vector<bool>{true, false, true}));
    ASSERT_EQ(in.queue.messages.size(), 2u);
    // The length is given because the payload holds zero bytes; without it the array would end
    // after the second byte.
    EXPECT_EQ(in.queue.messages[1].payload, QByteArray("A\x1e\x00\x20\x00", 5));
}

TEST(SaleFixtures, BrokenSalesAreWalkedWhenTheNextSaleArrives) {
    struct Case {
        const char* fixture;
        // Null skips the journal check for that case.
        const char* line;
        size_t items;
    } cases[] = {
        {"levy-pair-in-next-block.sale", "    Button Number: 42", 31},
        {"text-item-cut-off.sale", nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        Intake in;
        WalkingStores stores;
        in.journal();
        for (bool ok : replay(in, c.fixture)) EXPECT_TRUE(ok);
        ASSERT_EQ(stores.walks.size(), 1u);
        if (c.line) { EXPECT_TRUE(in.journal().contains(c.line)); }
        EXPECT_EQ(stores.walks[0].itemStatements.size(), c.items);
    }
}

TEST(SaleFixtures, ARecordCountAbove31IsReportedAndWalkedByItsLowBits) {
    Intake in;
    WalkingStores stores;
    replay(in, "record-count-above-31.sale");
    in.journal();
    ASSERT_TRUE(sales::ClearTillSaleBuffer(7, in.till));
    ASSERT_EQ(stores.walks.size(), 1u);
    EXPECT_TRUE(in.journal().contains("To many items 40"));
    // 40 is 32 + 8, so its low five bits leave 8 items.
    EXPECT_EQ(stores.walks[0].itemStatements.size(), 8u);
}

} // namespace
