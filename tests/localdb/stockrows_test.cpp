/*
 * Checks the rows behind stock keeping and clocking: quantities on hand, recipes, transfers with
 * their items, ingredients, clerk clock entries and the boot log. Each test starts from freshly
 * upgraded tables and calls the save functions through one of the two queries shared by the
 * fixture. Most saves insert, update or delete depending on the ID and on a flag in the data, so
 * tests call the same function several times and read the rows after it. Transfers are also saved
 * under forced failures to show that nothing is left half done.
 */
#include <gtest/gtest.h>

#include "localdb/clockrows.h"
#include "localdb/localtablemaint.h"
#include "localdb/stockrows.h"
#include "platform/clock.h"
#include "tests/localdb/fixture.h"
#include "tillstore/tillrecords.h"
#include "tests/support/fixedclock.h"

using namespace localdb;
using namespace localdbtest;

namespace {

struct Stock : Db {
    FakeSources src;
    Stock() { EXPECT_TRUE(UpgradeLocalTables(*data, src)); }
    platform::LocalQuery& q() { return data->qryGeneral; }
    platform::LocalQuery& q2() { return data->qryGeneral2; }
    // Gives the whole table as location/ingredient=quantity in a fixed order, so one comparison
    // also catches rows that should not be there.
    QStringList qoh() { return texts("select LocationID || '/' || IngredientID || '=' || QOH from tblQOH order by LocationID, IngredientID"); }
};

using testsupport::FixedClock;

} // namespace

// Arguments after the query are location, ingredient, quantity and a delete flag. Adding to a
// missing row creates it, even below zero, and adding again sums: -5 + 2 = -3. Setting replaces
// the quantity, and the flag removes that one row.
TEST(StockRows, QuantitiesOnHandAddSetAndDelete) {
    Stock s;
    EXPECT_TRUE(AddQOHInDB(s.q(), 3, 12, -5, 0));
    EXPECT_EQ(s.qoh(), QStringList{"3/12=-5"});
    EXPECT_TRUE(AddQOHInDB(s.q(), 3, 12, 2, 0));
    EXPECT_EQ(s.qoh(), QStringList{"3/12=-3"});
    EXPECT_TRUE(SetQOHInDB(s.q(), 3, 12, 40, 0));
    EXPECT_TRUE(SetQOHInDB(s.q(), 4, 12, 7, 0));
    EXPECT_EQ(s.qoh(), (QStringList{"3/12=40", "4/12=7"}));
    EXPECT_TRUE(AddQOHInDB(s.q(), 3, 12, 0, 1));
    EXPECT_EQ(s.qoh(), QStringList{"4/12=7"});
}

TEST(StockRows, RecipeDeductionCutsTowardZero) {
    Stock s;
    s.db().exec("insert into tblRecipeItems (PLUID, IngredientID, Quantity) values (5, 7, 0.5), (5, 9, 3), (6, 7, 0.3)");
    SetQOHInDB(s.q(), 1, 7, 10, 0);
    SetQOHInDB(s.q(), 1, 9, 10, 0);
    SetQOHInDB(s.q(), 2, 7, 10, 0);
    // Sells 2 of PLU 5 at location 1: 2 x 0.5 takes 1 from ingredient 7 and 2 x 3 takes 6 from
    // ingredient 9. Location 2 stays at 10.
    EXPECT_TRUE(DeductRecipeFromQOH(s.q(), 2, 1, 5));
    EXPECT_EQ(s.qoh(), (QStringList{"1/7=9", "1/9=4", "2/7=10"}));
    EXPECT_TRUE(DeductRecipeFromQOH(s.q(), 1, 1, 6));  // 0.3 is cut to 0
    EXPECT_EQ(s.qoh().value(0), "1/7=9");
    EXPECT_FALSE(DeductRecipeFromQOH(s.q(), 1, 1, 99));  // no recipe
    EXPECT_FALSE(DeductRecipeFromQOH(s.q(), 1, 8, 5));   // no rows at that location
    // The calls that returned false must not have created rows.
    EXPECT_EQ(s.count("tblQOH"), 3);
}

TEST(StockRows, RecipeBecomesTransferItems) {
    Stock s;
    s.db().exec("insert into tblRecipeItems (PLUID, IngredientID, Quantity) values (5, 7, 0.4), (5, 9, 2.5)");
    TransferData t;
    t.ID = 31;
    struct Case { const char* multiplier; float quantity; int first; int second; };
    // Line quantity, multiplier and recipe quantity are multiplied and cut toward zero: 3 x 2.5 =
    // 7.5 gives 7, and 2 x -1 x 0.4 = -0.8 gives 0. An empty or unreadable multiplier counts as 1,
    // and blanks around it are ignored.
    const Case cases[] = {{"", 3, 1, 7}, {" 2 ", 3, 2, 15}, {"x", 1, 0, 2}, {"-1", 2, 0, -5}};
    for (const Case& c : cases) {
        std::vector<TransferItemStruct> items;
        TQOHUpdateStruct line{c.quantity, 5, 1, c.multiplier};
        ASSERT_TRUE(SelectRecipeItemsFromDB(s.q2(), line, t, items));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].IngredientID, 7);
        EXPECT_EQ(items[0].TransferID, 31);
        EXPECT_EQ(items[0].Quantity, c.first) << c.multiplier;
        EXPECT_EQ(items[1].Quantity, c.second) << c.multiplier;
        EXPECT_EQ(items[0].Active, 1);
    }
    // The query is shared, so the function must leave it released for the next user.
    EXPECT_FALSE(s.q2().prepared());
}

TEST(StockRows, TransfersSaveWithTheirOwnIdAndDeleteWithTheirItems) {
    Stock s;
    s.db().exec("insert into tblTransfer (ID, Code) values (40, 'old')");
    TransferData t;
    // The 400 milliseconds are there to show that the stored text stops at whole seconds.
    t.DateTime = platform::toDateTimeValue(QDateTime(QDate(2004, 3, 5), QTime(14, 7, 9, 400)));
    t.ToLocationID = 2;
    t.FromLocationID = 1;
    t.Code = "T-1";
    t.Notes = "Till 3 said \"count\" it's done";
    t.State = 1;
    t.Stocktake = 1;
    // No ID has been set, so a new row is made with the number after the highest one, 40 + 1.
    const int32_t id = SaveTransferToDB(s.q2(), t);
    EXPECT_EQ(id, 41);
    EXPECT_EQ(s.texts("select DateTime || '|' || Notes || '|' || Stocktake from tblTransfer where ID = 41"),
              QStringList{"2004-03-05 14:07:09|Till 3 said \"count\" it's done|1"});
    // The returned ID has to be put into the transfer, otherwise the next save would not find its
    // row.
    t.ID = id;
    t.State = 2;
    EXPECT_EQ(SaveTransferToDB(s.q2(), t), 41);
    EXPECT_EQ(s.texts("select State from tblTransfer where ID = 41"), QStringList{"2"});

    TransferItemStruct item;
    item.TransferID = id;
    item.IngredientID = 7;
    item.Quantity = 3;
    EXPECT_TRUE(SaveTransferItemToDB(s.q2(), item));
    EXPECT_TRUE(SaveTransferItemToDB(s.q2(), item));  // ID 0: another row
    TransferItemStruct none;
    none.IngredientID = 0;
    EXPECT_TRUE(SaveTransferItemToDB(s.q2(), none));  // nothing written
    EXPECT_EQ(s.count("tblTransferItem"), 2);

    // A transfer whose row vanished is saved again under its number.
    s.db().exec("delete from tblTransfer where ID = 41");
    EXPECT_EQ(SaveTransferToDB(s.q2(), t), 41);
    EXPECT_EQ(s.texts("select Code from tblTransfer where ID = 41"), QStringList{"T-1"});

    // Clearing Active turns the save into a delete of the transfer and its items. It still returns
    // the ID, so 41 here means success; the row left over is number 40.
    t.Active = 0;
    EXPECT_EQ(SaveTransferToDB(s.q2(), t), 41);
    EXPECT_EQ(s.count("tblTransfer"), 1);
    EXPECT_EQ(s.count("tblTransferItem"), 0);
}

TEST(StockRows, TransferSaveIsAtomicUnderAForcedFailure) {
    Stock s;
    TransferData t;
    t.Code = "T-2";
    const int32_t id = SaveTransferToDB(s.q2(), t);
    ASSERT_GT(id, 0);
    TransferItemStruct item;
    item.TransferID = id;
    item.IngredientID = 3;
    ASSERT_TRUE(SaveTransferItemToDB(s.q2(), item));

    // Only the deletion of the items fails. Transfer and items have to be removed in one
    // transaction, or one would remain without the other.
    s.db().setFaultHook([](const QString& sql) { return sql.startsWith("delete from tblTransferItem") ? QString("locked") : QString(); });
    t.ID = id;
    t.Active = 0;
    // A result of 0 reports the failure, which is why a real transfer can never have that ID.
    EXPECT_EQ(SaveTransferToDB(s.q2(), t), 0);
    EXPECT_EQ(s.count("tblTransfer"), 1);  // not half deleted
    EXPECT_EQ(s.count("tblTransferItem"), 1);

    // An insert whose row cannot be read back is undone as a whole.
    s.db().setFaultHook([](const QString& sql) { return sql.startsWith("insert into tblTransfer") ? QString("full") : QString(); });
    TransferData fresh;
    EXPECT_EQ(SaveTransferToDB(s.q2(), fresh), 0);
    EXPECT_EQ(s.count("tblTransfer"), 1);
    // Failure must release the shared query as well.
    EXPECT_FALSE(s.q2().prepared());
}

TEST(StockRows, IngredientsSaveAndDelete) {
    Stock s;
    IngredientStruct g;
    g.ID = 4;
    g.Name = "Lime 'fresh'";
    g.Cost = 0.1234567;
    g.UnitLabel = "each";
    g.TransferUnits = 12;
    g.TransferLabel = "box";
    ASSERT_TRUE(SaveIngredientToDB(s.q(), g, 4));
    // Saving again under ID 4 updates the row: the count stays at 1 and the new units show.
    g.TransferUnits = 24;
    ASSERT_TRUE(SaveIngredientToDB(s.q(), g, 4));
    EXPECT_EQ(s.count("tblIngredients"), 1);
    EXPECT_EQ(s.texts("select Name || '|' || TransferUnits from tblIngredients"), QStringList{"Lime 'fresh'|24"});
    // The cost is stored with six decimals, so 0.1234567 becomes 0.123457.
    EXPECT_DOUBLE_EQ(s.values("select Cost from tblIngredients").value(0).toDouble(), 0.123457);
    // A save with Deleted set removes the row.
    g.Deleted = 1;
    ASSERT_TRUE(SaveIngredientToDB(s.q(), g, 4));
    EXPECT_EQ(s.count("tblIngredients"), 0);
}

TEST(ClockRows, EntriesSaveUpdateAndDelete) {
    Stock s;
    tillstore::ClerkClockStruct e;
    e.ClerkID = 8;
    e.Year = 2004;
    e.Month = 3;
    e.Day = 5;
    e.Hour = 14;
    e.Minute = 7;
    e.Second = 9;
    e.Rate = 12.345;
    e.JobDescription = "Bar \"late\"";
    ASSERT_TRUE(SaveClerkClockDataToDB(s.q(), e, 0));
    ASSERT_TRUE(SaveClerkClockDataToDB(s.q(), e, 0));  // row 0 never exists: inserted again
    EXPECT_EQ(s.count("tblClerkClockData"), 2);
    // The rate is stored with two decimals, 12.345 as 12.35.
    EXPECT_EQ(s.texts("select DateTime || '|' || Rate || '|' || JobDescription from tblClerkClockData where ID = 1"),
              QStringList{"2004-03-05 14:07:09|12.35|Bar \"late\""});
    e.Type = 1;
    // The last argument names the row to update, here the second of the two inserted above.
    ASSERT_TRUE(SaveClerkClockDataToDB(s.q(), e, 2));
    EXPECT_EQ(s.texts("select Type from tblClerkClockData where ID = 2"), QStringList{"1"});

    tillstore::ClerkClockStruct bad = e;
    // Month 0 makes no valid date, so the entry is refused and no row is written. The entry with
    // just a clerk number fails for the same reason.
    bad.Month = 0;
    EXPECT_FALSE(SaveClerkClockDataToDB(s.q(), bad, 0));
    tillstore::ClerkClockStruct zero;
    EXPECT_FALSE(SaveClerkClockDataToDB(s.q(), [] { tillstore::ClerkClockStruct z; z.ClerkID = 3; return z; }(), 0));
    EXPECT_EQ(s.count("tblClerkClockData"), 2);
    // An entry left at its defaults, with no clerk, deletes the row named by the last argument;
    // row 2 remains.
    ASSERT_TRUE(SaveClerkClockDataToDB(s.q(), zero, 1));
    EXPECT_EQ(s.texts("select ID from tblClerkClockData"), QStringList{"2"});
}

TEST(ClockRows, BootLogTakesTheTillsValues) {
    Stock s;
    FixedClock clock(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5, 600)));
    platform::ScopedClock scoped(&clock);
    QByteArray rec(int(tillstore::TillStruct::Size), '\0');
    // The till is a view onto the zeroed bytes, so it has ID 0 until setTillId is called. Both a
    // null till and one with ID 0 are refused.
    tillstore::TillStruct till{platform::ByteView(rec)};
    EXPECT_FALSE(InsertBootLogToDB(s.q(), nullptr, 1));
    EXPECT_FALSE(InsertBootLogToDB(s.q(), &till, 1));
    till.setTillId(6);
    till.bytes().setU16(5567, 321);
    till.bytes().setU16(5626, 9);
    ASSERT_TRUE(InsertBootLogToDB(s.q(), &till, 1));
    till.bytes().setU16(5567, 322);
    // The log only grows: a second call for the same till at the same time adds another row with
    // the values of that moment.
    ASSERT_TRUE(InsertBootLogToDB(s.q(), &till, 0));
    EXPECT_EQ(s.texts("select DateTime || '|' || TillID || '|' || LastSaleID || '|' || LastClerkID || '|' || ResetType from tblBootLog order by ID"),
              (QStringList{"2026-01-02 03:04:05|6|321|9|1", "2026-01-02 03:04:05|6|322|9|0"}));
    EXPECT_EQ(s.texts("select Version from tblBootLog where ID = 1"),
              QStringList{tillstore::FormatTillCodeVersion(till).trimmed()});
}

TEST(StockRows, TransferCodesAdvanceLikeAnOdometer) {
    // Counting starts at the right and carries to the left: in a9 the 9 becomes 0 and a becomes b.
    // A carry past the first character adds one of the same kind, so 99 gives 100 and Z gives AA.
    // Other characters are passed over, and a code made of nothing else gets a 1 in front.
    const std::pair<const char*, const char*> cases[] = {{"", ""},     {"1", "2"},   {"a9", "b0"}, {"Z", "AA"},
                                                         {"z", "aa"}, {"99", "100"}, {"-", "1-"}, {"T-09", "T-10"}};
    for (const auto& [from, to] : cases) EXPECT_EQ(localdb::IncrementTransferCode(from), to) << from;
}
