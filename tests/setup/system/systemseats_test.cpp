// The seat assignment page: configurations, their numbering items and
// ranges in three linked grids, written to the four local tables at OK only.
#include <gtest/gtest.h>

#include "components/recordgrid.h"
#include "setup/system/seatranges.h"
#include "tests/setup/system/systemsite.h"

using namespace systemtest;
using components::TOvcCustomTable1;
using setup::system::SeatRangeKind;

namespace {

// Till 1 is a handheld, so the tree offers the page; the numbering items
// are the seeded Section (1), Row (2) and Seat (3).
struct SeatSite : SystemSite {
    // Runs after the SystemSite constructor, so the till store is already filled. The device type
    // is written through a view into the stored record and then saved, before any dialog is built.
    SeatSite() {
        tillView(store(StoreKind::Till).FindRecord(1)).setDeviceTypeByte(9);
        EXPECT_TRUE(store(StoreKind::Till).SaveFile());
    }
    // The location must exist, as the record pointer is used unchecked; the site has locations 1
    // and 2.
    void seatOfLocation(uint16_t location, int32_t seat) {
        uint8_t* p = store(StoreKind::Area).FindRecord(location);
        tillstore::AreaStruct(platform::ByteView(p, tillstore::AreaStruct::Size)).setSeatConfiguration(seat);
        EXPECT_TRUE(store(StoreKind::Area).SaveFile());
    }
    // First column of the first row. Without rows, value(0) is an invalid QVariant, which converts
    // to 0.
    int count(const QString& sql) const { return column(sql).value(0).toInt(); }
};

// Takes grid rows, which count from 1, while the model's rows count from 0. Columns count from 0
// in both.
QString shown(TOvcCustomTable1* grid, int row, int col) { return grid->model()->displayText(row - 1, col); }

// Rows show sorted by their first column: tests find them by key.
// Makes the row of that key the active one, as a click on it does.
void select(TOvcCustomTable1* grid, uint32_t key, int col = 0) {
    const int row = rowOfKey(grid, key);
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_GT(row, 0) << key;
    // If the row is already active, moving to it would change nothing, so another row is made
    // active first: row 2 when leaving row 1, otherwise row 1. A single row has nowhere to go and
    // stays active.
    if (grid->ActiveRow() == row) grid->MoveActiveCell(row == 1 && grid->RowList.size() > 1 ? 2 : 1, col);
    grid->MoveActiveCell(row, col);
}

// Opens the seat page while being constructed and then looks up its three linked grids. Selecting
// a seat fills items, and selecting an item fills ranges. The grids belong to the dialog, so these
// pointers last only as long as it does.
struct SeatDialog : Dialog {
    explicit SeatDialog(SystemSite& site) : Dialog(site) {
        show(58);
        seats = find<TOvcCustomTable1>("ggSeat");
        items = find<TOvcCustomTable1>("ggSeatConfigSettings");
        ranges = find<TOvcCustomTable1>("ggSeatRange");
    }
    TOvcCustomTable1 *seats, *items, *ranges;
};

} // namespace

TEST(SeatRanges, NormalizeCutsFillsAndReplacesByKind) {
    struct Case {
        QString in;
        int length;
        SeatRangeKind kind;
        QString out;
    };
    // Short values are filled from the left and long ones lose their end: "12" becomes "0012",
    // "12345" becomes "123". A character of the wrong kind becomes the fill character: "1x3" gives
    // "0103", "A1" gives "AAA". A length of 0 or less counts as 2, and 60 is held to 39.
    for (const Case& c : {Case{"12", 4, SeatRangeKind::Numeric, "0012"}, Case{"1x3", 4, SeatRangeKind::Numeric, "0103"},
                          Case{"12345", 3, SeatRangeKind::Numeric, "123"}, Case{"B", 3, SeatRangeKind::Alpha, "AAB"},
                          Case{"A1", 3, SeatRangeKind::Alpha, "AAA"}, Case{"7", 0, SeatRangeKind::Numeric, "07"},
                          Case{"7", -4, SeatRangeKind::Numeric, "07"},
                          Case{"", 60, SeatRangeKind::Numeric, QString(39, '0')}}) {
        // Both ends are changed in place, so each gets its own copy of the input.
        QString start = c.in, finish = c.in;
        setup::system::NormalizeSeatRange(start, finish, c.length, c.kind);
        EXPECT_EQ(start, c.out) << c.in.toStdString() << " " << c.length;
        EXPECT_EQ(finish, c.out);
    }
}

TEST(SeatPage, ANewSeatIsWrittenAtOKUnderItsRealIDWithItsItemsAndFlagsTheTillsOfItsLocations) {
    SeatSite site;
    // The table gives the next configuration 8, the page's provisional
    // number is 1: only the location using 8 has its tills flagged.
    site.exec("insert into tblSeat(ID, Description) values(7, 'Bar seats')");
    // Location 1 gets the real ID and location 2 the provisional one, so flagging by the wrong
    // number would mark the wrong tills.
    site.seatOfLocation(1, 8);
    site.seatOfLocation(2, 1);
    {
        SeatDialog d(site);
        ASSERT_EQ(d.seats->RowList.size(), 1u);
        d.seats->btnAdd->click();
        ASSERT_EQ(d.seats->RowList.size(), 2u);
        EXPECT_EQ(shown(d.seats, rowOfKey(d.seats, 1), 0), "SeatConfiguration");
        select(d.seats, 1);
        // The new seat has no item rows in the table, so selecting it must supply one for each of
        // the three numbering items.
        ASSERT_EQ(d.items->RowList.size(), 3u);
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(shown(d.items, r, 2), "1") << "new items have length 1";
        EXPECT_EQ(site.count("select count(*) from tblSeatConfig"), 0) << "nothing written before OK";
        // A range on the Row item.
        select(d.items, 2, 1);
        d.ranges->btnAdd->click();
        ASSERT_EQ(d.ranges->RowList.size(), 1u);
        // Only the finish is edited. The start keeps the value it was added with, which the query
        // below reads back as 1.
        ASSERT_TRUE(d.ranges->EditCell(1, 1, QStringLiteral("9")));
        d.ok();
    }
    EXPECT_EQ(site.column("select Description from tblSeat where ID = 8"), QVariantList{"SeatConfiguration"});
    EXPECT_EQ(site.count("select count(*) from tblSeatConfig where SeatConfigID = 8 and Enabled = 1 and SLength = 1"), 3);
    EXPECT_EQ(site.count("select count(*) from tblSeatConfig where SeatConfigID = 1"), 0)
        << "nothing under the provisional number";
    // SeatConfigID means different things in the two tables: in the ranges it is the ID of an item
    // row, in the item rows it is the seat configuration. The join therefore goes through C.ID.
    EXPECT_EQ(site.column("select R.Start || '-' || R.Finish from tblSeatConfigRanges R, tblSeatConfig C "
                          "where R.SeatConfigID = C.ID and C.SeatConfigItemID = 2 and C.SeatConfigID = 8"),
              QVariantList{"1-9"});
    // Tills 1 and 2 are in location 1 and must be flagged; till 3 is in location 2 and must not
    // be.
    for (const tillstore::TillStruct& t : site.tills())
        EXPECT_EQ(t.update(tillstore::ukArea) != 0, t.areaNumber() == 1) << t.tillId();
}

TEST(SeatPage, CancelLeavesNoRowsEvenForTheItemsASelectedSeatLacked) {
    SeatSite site;
    site.exec("insert into tblSeat(ID, Description) values(7, 'Bar seats')");
    {
        SeatDialog d(site);
        // Seat 7 has no item rows, so selecting it makes the page supply three. They must stay in
        // the page until OK.
        select(d.seats, 7);
        ASSERT_EQ(d.items->RowList.size(), 3u);
        d.seats->btnAdd->click();
        select(d.seats, 1);
        d.cancel();
    }
    EXPECT_EQ(site.count("select count(*) from tblSeatConfig"), 0);
    EXPECT_EQ(site.count("select count(*) from tblSeat"), 1);
}

TEST(SeatPage, DeletingASeatRemovesItsItemAndRangeRowsWhetherShownOrNot) {
    // The first pass deletes the seat without selecting its item, the second after its range has
    // been shown. Both must clear the same rows.
    for (bool selected : {false, true}) {
        SeatSite site;
        site.exec("insert into tblSeat(ID, Description) values(7, 'Bar seats')");
        site.exec("insert into tblSeat(ID, Description) values(9, 'Lounge seats')");
        // Two separate chains: seat 7 owns item row 20, which owns range 30; seat 9 owns row 21,
        // which owns range 31. Only the first chain may go.
        site.exec("insert into tblSeatConfig(ID, SeatConfigID, SeatConfigItemID, Enabled, SLength) values(20, 7, 1, 1, 2)");
        site.exec("insert into tblSeatConfig(ID, SeatConfigID, SeatConfigItemID, Enabled, SLength) values(21, 9, 1, 1, 2)");
        site.exec("insert into tblSeatConfigRanges(ID, SeatConfigID, Start, Finish) values(30, 20, '01', '10')");
        site.exec("insert into tblSeatConfigRanges(ID, SeatConfigID, Start, Finish) values(31, 21, '01', '10')");
        {
            SeatDialog d(site);
            if (selected) {
                select(d.seats, 7);
                select(d.items, 1, 1);
                ASSERT_EQ(d.ranges->RowList.size(), 1u);
            }
            select(d.seats, 7);
            d.seats->btnDelete->click();
            d.ok();
        }
        EXPECT_EQ(site.column("select ID from tblSeat"), QVariantList{9}) << selected;
        EXPECT_EQ(site.count("select count(*) from tblSeatConfig where SeatConfigID = 7"), 0) << selected;
        // Looked up by its own ID, so any other item rows of seat 9 have no effect on the result.
        EXPECT_EQ(site.count("select count(*) from tblSeatConfig where ID = 21"), 1) << selected;
        EXPECT_EQ(site.column("select ID from tblSeatConfigRanges"), QVariantList{31}) << selected;
    }
}

TEST(SeatPage, LengthsAndRangeTypesShowTheRangesNormalisedAndOnlyChangedRangesAreWritten) {
    SeatSite site;
    site.exec("insert into tblSeat(ID, Description) values(7, 'Bar seats')");
    // The three lengths are one in range, one too small and one too large. Range 30 is wider than
    // it is stored: with length 3, '7' and '12' show as 007 and 012.
    site.exec("insert into tblSeatConfig(ID, SeatConfigID, SeatConfigItemID, Enabled, SLength) values(20, 7, 1, 1, 3)");
    site.exec("insert into tblSeatConfig(ID, SeatConfigID, SeatConfigItemID, Enabled, SLength) values(21, 7, 2, 0, 0)");
    site.exec("insert into tblSeatConfig(ID, SeatConfigID, SeatConfigItemID, Enabled, SLength) values(22, 7, 3, 1, 45)");
    site.exec("insert into tblSeatConfigRanges(ID, SeatConfigID, Start, Finish) values(30, 20, '7', '12')");
    site.exec("insert into tblSeatConfigRanges(ID, SeatConfigID, Start, Finish) values(31, 20, '5', '6')");
    {
        SeatDialog d(site);
        select(d.seats, 7);
        ASSERT_EQ(d.items->RowList.size(), 3u);
        EXPECT_EQ(shown(d.items, rowOfKey(d.items, 1), 2), "3");
        EXPECT_EQ(shown(d.items, rowOfKey(d.items, 2), 2), "2") << "a stored 0 shows as 2";
        EXPECT_EQ(shown(d.items, rowOfKey(d.items, 3), 2), "39") << "45 shows as 39";
        select(d.items, 1, 1);
        ASSERT_EQ(d.ranges->RowList.size(), 2u);
        const int r30 = rowOfKey(d.ranges, 30);
        EXPECT_EQ(shown(d.ranges, r30, 0), "007");
        EXPECT_EQ(shown(d.ranges, r30, 1), "012");
        // Alpha at once.
        d.ranges->MoveActiveCell(r30, 2);
        // Choosing Alpha turns every digit into the fill letter, so 007 becomes AAA without any
        // further edit.
        ASSERT_TRUE(d.ranges->EditCell(r30, 2, 1));
        EXPECT_EQ(shown(d.ranges, r30, 0), "AAA");
        // 8 is stored as 5, and the ranges show with five characters.
        ASSERT_TRUE(d.items->EditCell(d.items->ActiveRow(), 2, QStringLiteral("8")));
        EXPECT_EQ(shown(d.items, d.items->ActiveRow(), 2), "5");
        ASSERT_EQ(d.ranges->RowList.size(), 2u);
        // Range 31 is still numeric, so its start 5 is filled with zeros to the new length of
        // five.
        EXPECT_EQ(shown(d.ranges, rowOfKey(d.ranges, 31), 0), "00005");
        // The row is looked up by key again, as changed texts can change the sorting. "BC" is
        // filled to AAABC, and the finish, already AAA, grows to AAAAA.
        ASSERT_TRUE(d.ranges->EditCell(rowOfKey(d.ranges, 30), 0, QStringLiteral("BC")));
        d.ok();
    }
    EXPECT_EQ(site.column("select SLength from tblSeatConfig where ID = 20"), QVariantList{5});
    EXPECT_EQ(site.column("select Start || '-' || Finish from tblSeatConfigRanges where ID = 30"),
              QVariantList{"AAABC-AAAAA"});
    EXPECT_EQ(site.column("select Start || '-' || Finish from tblSeatConfigRanges where ID = 31"), QVariantList{"5-6"})
        << "only normalised on display: not written";
    // This length was shown as 2, but showing it must not write it back.
    EXPECT_EQ(site.column("select SLength from tblSeatConfig where ID = 21"), QVariantList{0}) << "untouched item";
}

TEST(SeatPage, ANewSeatTakesTheLowestFreeNumberOfTheList) {
    SeatSite site;
    // Inserted in the order 2, 1, so the new number can't simply follow from the last row added.
    site.exec("insert into tblSeat(ID, Description) values(2, 'Two')");
    site.exec("insert into tblSeat(ID, Description) values(1, 'One')");
    // Declared after the site and so destroyed before it, which matters because the dialog holds a
    // pointer to the site's local data.
    SeatDialog d(site);
    d.seats->btnAdd->click();
    ASSERT_EQ(d.seats->RowList.size(), 3u);
    EXPECT_GT(rowOfKey(d.seats, 3), 0);
}
