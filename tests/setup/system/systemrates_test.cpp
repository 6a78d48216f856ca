// The exchange-rate and upsize pages through their grids.
#include <gtest/gtest.h>

#include "components/recordgrid.h"
#include "tests/setup/system/systemsite.h"
#include "tillstore/prodrecords.h"
#include "tillstore/tenderrecords.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using tillstore::ExchangeRateStruct;
using tillstore::UpsizeStruct;

namespace {

// Gives a view into the store's own record. A number that isn't there gives a null pointer with
// size 0, so the tests ask data() whether a rate exists.
ExchangeRateStruct rate(const SystemSite& site, uint16_t n) {
    uint8_t* p = site.store(StoreKind::ExchangeRate).FindRecord(n);
    return ExchangeRateStruct(platform::ByteView(p, p ? ExchangeRateStruct::Size : 0));
}

// Stops at the first till whose keypad flag is 0. With no tills it would return true, but the site
// always has three.
bool keypadFlagged(const SystemSite& site) {
    for (const tillstore::TillStruct& t : site.tills())
        if (t.update(tillstore::ukKeypad) == 0) return false;
    return true;
}

} // namespace

TEST(ExchangeRatePage, AddFillsTheGapRenumberMovesTheRateAndOKFlagsTheKeypads) {
    SystemSite site;
    // Numbers 1, 2 and 4 leave 3 as the gap that Add has to fill.
    for (uint16_t n : {1, 2, 4}) {
        tillstore::Record<ExchangeRateStruct> r;
        r.SetDefaults();
        r.setNumber(n);
        r.setName(QStringLiteral("Rate %1").arg(n));
        site.store(StoreKind::ExchangeRate).PutRecord(n, r.data(), 0, ExchangeRateStruct::Size);
    }
    // The file now holds 1, 2 and 4, so finding 5 and not 2 in it at the end shows that OK wrote
    // it.
    ASSERT_TRUE(site.store(StoreKind::ExchangeRate).SaveFile());
    {
        Dialog d(site);
        d.show(62);
        auto* grid = d.find<TOvcCustomTable1>("ggExRateList");
        ASSERT_EQ(grid->RowList.size(), 3u);
        grid->btnAdd->click();
        ASSERT_GT(rowOfKey(grid, 3), 0);
        EXPECT_FALSE(grid->EditCell(rowOfKey(grid, 2), 0, QStringLiteral("4"))) << "number in use";
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 2), 0, QStringLiteral("5")));
        // No deleting on this page.
        grid->MoveActiveCell(rowOfKey(grid, 1), 1);
        // Calls the grid's delete directly, with rate 1 active, so the refusal doesn't depend on
        // the state of a button.
        grid->Delete();
        EXPECT_GT(rowOfKey(grid, 1), 0);
        d.ok();
    }
    // The row added in the gap keeps its defaults: a name made from its number, and a rate of 1.
    EXPECT_EQ(rate(site, 3).name(), QStringLiteral("Exchange Rate 3"));
    EXPECT_DOUBLE_EQ(rate(site, 3).rate(), 1.0);
    EXPECT_EQ(rate(site, 2).data(), nullptr);
    // The whole record moved: the name given to number 2 is now under 5, and 2 is gone.
    EXPECT_EQ(rate(site, 5).name(), QStringLiteral("Rate 2"));
    EXPECT_NE(rate(site, 1).data(), nullptr);
    // The file holds them as saved.
    ListStruct reread(site.store(StoreKind::ExchangeRate));
    // The records in memory are dropped first, so whatever FindRecord returns below was read from
    // the file.
    reread.FreeRecords();
    reread.LoadFile();
    EXPECT_NE(reread.FindRecord(5), nullptr);
    EXPECT_EQ(reread.FindRecord(2), nullptr);
    EXPECT_TRUE(keypadFlagged(site));
}

TEST(UpsizePage, AnEditedUpsizeKeepsItsCategoryAndOffsetAndFlagsTheKeypadsADeletedOneGoes) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(70);
        auto* grid = d.find<TOvcCustomTable1>("ggUS");
        // The store has no upsizes yet, so the two clicks give keys 1 and 2.
        grid->btnAdd->click();
        grid->btnAdd->click();
        ASSERT_EQ(grid->RowList.size(), 2u);
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 1), 1, 1));   // category 2
        ASSERT_TRUE(grid->EditCell(rowOfKey(grid, 1), 2, QStringLiteral("-150")));
        // The delete button acts on the active row, so row 2 must be made active first.
        grid->MoveActiveCell(rowOfKey(grid, 2), 0);
        grid->btnDelete->click();
        d.ok();
    }
    uint8_t* p = site.store(StoreKind::Upsize).FindRecord(1);
    ASSERT_NE(p, nullptr);
    // The view reads straight from p, which is why the null check above has to end the test rather
    // than only record a failure.
    const UpsizeStruct u(platform::ByteView(p, UpsizeStruct::Size));
    EXPECT_EQ(u.category(), 2);
    EXPECT_EQ(u.offset(), -150);
    EXPECT_EQ(site.store(StoreKind::Upsize).FindRecord(2), nullptr);
    EXPECT_TRUE(keypadFlagged(site));
}

TEST(UpsizePage, CancelKeepsTheStoreAndFlagsNoTill) {
    SystemSite site;
    {
        Dialog d(site);
        d.show(70);
        d.find<TOvcCustomTable1>("ggUS")->btnAdd->click();
        d.cancel();
    }
    // The added row would have had key 1, so a missing record 1 shows that it never reached the
    // store.
    EXPECT_EQ(site.store(StoreKind::Upsize).FindRecord(1), nullptr);
    for (const tillstore::TillStruct& t : site.tills()) EXPECT_EQ(t.update(tillstore::ukKeypad), 0);
}
