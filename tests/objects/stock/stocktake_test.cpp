/*
 * Checks stocktakes from reading a state letter up to turning counts into stock on hand. The first
 * tests work on objects in memory; the rest run against the database. There a stocktake is saved
 * first, then its location entries are generated, then the lines of an entry, then counts are
 * saved on the lines, and saving the stocktake as committed moves them into tblLocationStock and
 * the items' totals. Results are mostly read back by SQL, so that an object's memory cannot hide a
 * missing write. Dates are day numbers whose fraction is the time of day, so today + 0.25 is six
 * in the morning.
 */
#include <cmath>
#include <functional>

#include "objects/stock/purchasingsql.h"
#include "objects/stock/stocktake.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/stock/purchasingfixture.h"

using namespace objects;

namespace stocktest {
namespace {

// Small letters are taken like capitals. X and an empty text both end as stNew, which shows the
// same text as stPending, so the two states can be told apart by Value but not by the text.
TEST(StockTakeStates, CharactersAndTexts) {
    const struct { const char* text; TEnumStockTakeState state; const char* shown; } cases[] = {
        {"c", stCommitted, "Committed"}, {"X", stNew, "Pending"}, {"p", stPending, "Pending"},
        {"R", stReopened, "Reopened"},   {"", stNew, "Pending"}};
    for (const auto& c : cases) {
        TStockTakeState s;
        s.SetAsChar(QLatin1String(c.text));
        EXPECT_EQ(s.Value, c.state) << c.text;
        EXPECT_EQ(s.GetAsString(), QLatin1String(c.shown)) << c.text;
    }
}

// The option's time is set on the day of the given moment, whose own time is dropped: 45000.7 with
// six in the morning gives 45000.25. Half past six in the evening gives about 45000.77, later than
// the moment passed in, and still the same day. The text 0600 has neither seconds nor the a or p
// and so counts as no time.
TEST(StockTakeDayStart, OptionTextsThatAreNoTimeStartAtMidnight) {
    const struct { const char* text; double start; } cases[] = {
        {"", 45000.0}, {"garbage", 45000.0}, {"060000a", 45000.25}, {"063000p", 45000.0 + 18.5 / 24}, {"0600", 45000.0}};
    // The tolerance is in days and comes to less than a thousandth of a second.
    for (const auto& c : cases)
        EXPECT_NEAR(StockTakeDayStart(QLatin1String(c.text), 45000.7), c.start, 1e-9) << c.text;
}

// Two stock units of 12, one transfer unit of 6 and 3 base units make 24 + 6 + 3 = 33. One
// purchase unit of 24, taken from the supply unit's size, brings it to 57.
TEST(StockTakeLines, TheTotalCountAddsEveryUnitInBaseUnits) {
    TStockTakeLocationItem line;
    line.Quantity.Stock->StockUnitBaseQty = 12;
    line.Quantity.Stock->TransferUnitBaseQty = 6;
    line.Quantity.Stock->DS_SupplyUnitBaseQty = 24;
    line.CountStockUnitQuantity = 2;
    line.CountTransferUnitQuantity = 1;
    line.CountBaseUnitQuantity = 3;
    EXPECT_DOUBLE_EQ(line.TotalCountAsBaseUnit(), 33);
    line.CountPurchaseUnitQuantity = 1;
    EXPECT_DOUBLE_EQ(line.TotalCountAsBaseUnit(), 57);
    // A count that is not a number adds nothing instead of spoiling the sum: 57 less the 3 base
    // units is 54.
    line.CountBaseUnitQuantity = std::nan("");
    EXPECT_DOUBLE_EQ(line.TotalCountAsBaseUnit(), 54);
    // Quantity.Amount is the expected quantity, not a count. Blanking clears the counts and their
    // posted flags and has to leave the 40 alone.
    line.Quantity.Amount = 40;
    line.CountBaseUnitQuantityPosted = true;
    line.BlankEnteredValues();
    EXPECT_EQ(line.TotalCountAsBaseUnit(), 0);
    EXPECT_FALSE(line.HasPostedCount());
    EXPECT_EQ(line.Quantity.Amount, 40);
}

// Gives each test two locations and one item. Their IDs are kept because most checks go to the
// tables by SQL.
class StockTakeTest : public PurchasingTest {
protected:
    void SetUp() override {
        PurchasingTest::SetUp();
        // A fatal assertion in the base set-up ends that function only, so without this check the
        // lines below would go on storing rows without a working database.
        if (HasFatalFailure())
            return;
        bar = storeLocation(1, QStringLiteral("Bar"));
        cellar = storeLocation(2, QStringLiteral("Cellar"));
        ale = storeUnitItem(QStringLiteral("ALE"), 1);
    }
    // Stores a stocktake due on the day it is held, then makes its location entries. The save
    // comes first because the entries refer to the stocktake by its ID. The entries have no lines
    // yet; a test that needs them calls GenerateLocationItems.
    std::unique_ptr<TStockTake> storeTake(double actualDate, const char* state = "N") {
        auto t = std::make_unique<TStockTake>();
        t->ActualDate = actualDate;
        t->DateDue = actualDate;
        t->State.SetAsChar(QLatin1String(state));
        t->Save();
        t->GenerateItems();
        return t;
    }
    // Tells whether the stocktake is flagged as adjusted, as 1 or 0. It does not count how often
    // stock was adjusted, so the tests see a repeated adjustment in the quantities.
    qint64 adjustments(qint32 id) {
        return Number(QStringLiteral("select count(*) from tblStockTake where ID = %1 and Adjusted = 'Y'").arg(id));
    }
    qint32 bar = 0, cellar = 0;
    std::unique_ptr<TStock> ale;
};

TEST_P(StockTakeTest, CommittingAdjustsOnceAndAgainOnlyAfterAReopening) {
    auto t = storeTake(std::floor(purchasing::NowValue()));
    TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(bar);
    ASSERT_TRUE(entry);
    // ObjectByStock can find the item only after this call has made the entry's lines.
    ASSERT_TRUE(t->GenerateLocationItems(*entry));
    TStockTakeLocationItem* line = entry->GetItems().ObjectByStock(ale->ID);
    ASSERT_TRUE(line);
    line->CountBaseUnitQuantity = 7;
    line->CountBaseUnitQuantityPosted = true;
    line->SetChanged();
    line->Save();
    // The line's save works out the total in base units and stores it: 7 base units give 7.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select CountTotalBaseUnitQuantity from tblStockTakeLocationItem where ID = %1").arg(line->ID)).toDouble(), 7);

    const QString qoh = QStringLiteral("select TotalQuantityOnHand from tblStock where ID = %1").arg(ale->ID);
    t->State.Value = stCommitted;
    t->SetChanged();
    t->Save();
    EXPECT_DOUBLE_EQ(onHand(bar, ale->ID), 7);
    EXPECT_DOUBLE_EQ(Raw(qoh).toDouble(), 7);
    // A marker: a second adjustment would write the counted 7 over this 1, so a 1 that survives
    // the next save shows that none was made.
    Exec(QStringLiteral("update tblLocationStock set Quantity = 1"));
    t->SetChanged();
    t->Save(); // committed again: no second adjustment
    EXPECT_DOUBLE_EQ(onHand(bar, ale->ID), 1);
    // Reopening moves no stock by itself, and the marker stays. It does allow the next commit to
    // adjust again, which brings the 7 back.
    t->State.Value = stReopened;
    t->SetChanged();
    t->Save();
    EXPECT_DOUBLE_EQ(onHand(bar, ale->ID), 1);
    t->State.Value = stCommitted;
    t->SetChanged();
    t->Save();
    EXPECT_DOUBLE_EQ(onHand(bar, ale->ID), 7);
    EXPECT_EQ(adjustments(t->ID), 1);
}

TEST_P(StockTakeTest, CommittingKeepsTheItemsTotalEqualToItsLocationsCountsWhateverRowsTheyHadBefore) {
    // The bar holds a row for the item already, the cellar none; the bar's
    // entry counts the item on two lines.
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) values (%1, %2, 5, 0)").arg(bar).arg(ale->ID));
    // The total starts equal to the bar's one row. The commit has to move it by the change at each
    // location, from 5 to 9 and from nothing to 4.
    Exec(QStringLiteral("update tblStock set TotalQuantityOnHand = 5 where ID = %1").arg(ale->ID));
    auto t = storeTake(std::floor(purchasing::NowValue()));
    const struct { qint32 location; double count; } counts[] = {{bar, 7}, {cellar, 4}};
    // Kept for the extra line inserted after the loop.
    qint32 barEntry = 0;
    for (const auto& c : counts) {
        TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(c.location);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(t->GenerateLocationItems(*entry));
        TStockTakeLocationItem* line = entry->GetItems().ObjectByStock(ale->ID);
        ASSERT_TRUE(line);
        line->CountBaseUnitQuantity = c.count;
        line->CountBaseUnitQuantityPosted = true;
        line->SetChanged();
        line->Save();
        if (c.location == bar)
            barEntry = entry->ID;
    }
    // Written by SQL, which bypasses the line's save, so the total column has to be filled in here
    // as well. Being inserted last, this line comes after the one counted as 7.
    Exec(QStringLiteral("insert into tblStockTakeLocationItem (StockTakeLocationID, StockID, CountBaseUnitQuantity, CountBaseUnitQuantityPosted, "
                        "CountTotalBaseUnitQuantity) values (%1, %2, 9, 'Y', 9)").arg(barEntry).arg(ale->ID));
    t->State.Value = stCommitted;
    t->SetChanged();
    t->Save();
    // One row for each location: the bar's old row is updated and the cellar's is new.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStock where StockID = %1").arg(ale->ID)), 2);
    // The later line of the two stands.
    EXPECT_DOUBLE_EQ(onHand(bar, ale->ID), 9);
    EXPECT_DOUBLE_EQ(onHand(cellar, ale->ID), 4);
    // 5 + (9 - 5) + (4 - 0) = 13. If the bar's first line also moved the total, by 7 - 5, the
    // result would be 15.
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select TotalQuantityOnHand from tblStock where ID = %1").arg(ale->ID)).toDouble(), 9 + 4);
}

TEST_P(StockTakeTest, CommittingManyLinesWritesEveryCountedLocationRowAndItemTotal) {
    // More lines than one write takes. Item k (its PLU): odd ones are held at
    // the bar (2, or a row with no quantity when k is a multiple of 3) with a
    // total of 5, even ones nowhere with no total; the bar counts every item
    // (k mod 5 + 0.25), the cellar only the even ones (1.5), and its other
    // lines stay uncounted.
    constexpr int kItems = 1203;
    // The database numbers the items itself with a recursive query, which takes one statement
    // instead of 1203 saves.
    Exec(QStringLiteral("with recursive n(k) as (select 1 union all select k + 1 from n where k < %1) "
                        "insert into tblStock (Code, Description, PLU, StockType, DS_SupplyUnitBaseQty, StockUnitBaseQty, "
                        "TransferUnitBaseQty, IsDeleted) select 'M', 'Many', k, 'S', 1, 1, 1, 'N' from n").arg(kItems));
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity, QuantityOnOrder) select %1, ID, "
                        "case when PLU % 3 = 0 then null else 2 end, 0 from tblStock where Code = 'M' and PLU % 2 = 1").arg(bar));
    // The 5 deliberately disagrees with the bar's row of 2 or nothing. A commit that summed the
    // locations afresh would give another total than one that adds the change, and the check at
    // the end expects the change.
    Exec(QStringLiteral("update tblStock set TotalQuantityOnHand = 5 where Code = 'M' and PLU % 2 = 1"));
    auto t = storeTake(std::floor(purchasing::NowValue()));
    // Both texts are pieces of SQL: the first gives the count for an item, the second picks the
    // items that are counted at the location.
    const struct { qint32 location; const char* counted; const char* which; } counts[] = {
        {bar, "(S.PLU % 5) + 0.25", "1 = 1"}, {cellar, "1.5", "S.PLU % 2 = 0"}};
    for (const auto& c : counts) {
        TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(c.location);
        ASSERT_TRUE(entry);
        ASSERT_TRUE(t->GenerateLocationItems(*entry));
        // Sets the posted flag and the total directly, as saving each line would be slow. The join
        // on Code keeps ale, which also has a line here, uncounted.
        Exec(QStringLiteral("update tblStockTakeLocationItem set CountBaseUnitQuantityPosted = 'Y', CountTotalBaseUnitQuantity = "
                            "(select %1 from tblStock S where S.ID = StockID) where StockTakeLocationID = %2 and StockID in "
                            "(select S.ID from tblStock S where S.Code = 'M' and %3)")
                 .arg(QLatin1String(c.counted)).arg(entry->ID).arg(QLatin1String(c.which)));
    }
    t->State.Value = stCommitted;
    t->SetChanged();
    t->Save();

    // Counts the location's rows for the many items that meet a condition. Comparing the count
    // with the number of items checks them together in one query.
    auto rows = [&](qint32 location, const QString& match) {
        return Number(QStringLiteral("select count(*) from tblLocationStock LS join tblStock S on S.ID = LS.StockID "
                                     "where S.Code = 'M' and LS.LocationID = %1 and %2").arg(location).arg(match));
    };
    EXPECT_EQ(rows(bar, QStringLiteral("1 = 1")), kItems);
    // The same number as without the condition, so no row is missing, doubled or wrong. The small
    // tolerance allows for quantities stored as fractions.
    EXPECT_EQ(rows(bar, QStringLiteral("abs(LS.Quantity - ((S.PLU % 5) + 0.25)) < 0.000001")), kItems);
    // 1203 / 2 is 601 in whole numbers, the count of even PLUs. The cellar's uncounted lines for
    // odd items must not create rows.
    EXPECT_EQ(rows(cellar, QStringLiteral("1 = 1")), kItems / 2);
    EXPECT_EQ(rows(cellar, QStringLiteral("S.PLU % 2 = 0 and LS.Quantity = 1.5")), kItems / 2);
    // Item 1 ends at 5 + 1.25 - 2 = 4.25, item 3, whose row had no quantity, at 5 + 3.25 - 0 =
    // 8.25, and item 2, which had no total, at 2.25 + 1.5 = 3.75. A total left null would fail the
    // comparison and lower the count.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStock S where S.Code = 'M' and abs(S.TotalQuantityOnHand - "
                                    "(case when S.PLU % 2 = 1 then 5 + (S.PLU % 5) + 0.25 - (case when S.PLU % 3 = 0 then 0 else 2 end) "
                                    "else (S.PLU % 5) + 0.25 + 1.5 end)) < 0.000001")),
              kItems);
    EXPECT_EQ(adjustments(t->ID), 1);
}

TEST_P(StockTakeTest, TheCurrentStocktakeIsTodaysNewestWithAnAvailableEntry) {
    const double today = std::floor(purchasing::NowValue());
    // Half a day before midnight, so this one lies outside today and must not be found by the
    // search for the current stocktake.
    auto yesterday = storeTake(today - 0.5);
    auto older = storeTake(today + 0.1);
    auto newest = storeTake(today + 0.2);
    // Moves the due date past the older one's by more, while it stays below the committed one's.
    newest->DateDue = today + 0.3;
    newest->SetChanged();
    newest->Save();
    // Has the latest date of the day, so it would win if its state were not looked at.
    auto committed = storeTake(today + 0.4, "C");
    TStockTake found;
    ASSERT_TRUE(found.LoadCurrentStockTakeWithLocation(bar));
    EXPECT_EQ(found.ID, newest->ID);

    // An entry that is not available does not count.
    Exec(QStringLiteral("update tblStockTakeLocation set Available = 'N' where StockTakeID = %1 and LocationID = %2").arg(newest->ID).arg(bar));
    // The same object is loaded again and now holds the older stocktake, the next one whose bar
    // entry is available.
    ASSERT_TRUE(found.LoadCurrentStockTakeWithLocation(bar));
    EXPECT_EQ(found.ID, older->ID);
    // Takes the bar out of every stocktake. The cellar's entries are untouched, so the search
    // there still succeeds.
    Exec(QStringLiteral("update tblStockTakeLocation set Available = 'N' where LocationID = %1").arg(bar));
    EXPECT_FALSE(found.LoadCurrentStockTakeWithLocation(bar));
    EXPECT_TRUE(found.LoadCurrentStockTakeWithLocation(cellar));
    // Without a window the last pending one of any day is found.
    EXPECT_TRUE(found.LoadLastPendingStockTakeWithLocation(cellar));
    EXPECT_EQ(found.ID, newest->ID);
    EXPECT_FALSE(found.LoadLastPendingStockTakeWithLocation(9999));
}

// The entry the one-select search answers is the one the whole load and
// its look-up by location give, or none when the entry's lines are not made.
TEST_P(StockTakeTest, TheCurrentEntryReadInOneSelectIsTheOneTheWholeLoadFinds) {
    const double today = std::floor(purchasing::NowValue());
    // The long way round, used as the yardstick: load the current stocktake, look up the
    // location's entry and answer its ID, or 0 if either is missing or the entry's lines are not
    // made.
    auto wholeLoad = [](qint32 location) -> qint32 {
        TStockTake t;
        if (!t.LoadCurrentStockTakeWithLocation(location))
            return 0;
        TStockTakeLocation* e = t.GetLocations().ObjectByLocation(location);
        return e && e->ItemsCreated ? e->ID : 0;
    };
    // Takes the lowest ID because one of the cases adds a second bar entry to the newest
    // stocktake, and the first is the one expected.
    auto entryOf = [&](qint32 take, qint32 location) {
        return qint32(Number(QStringLiteral("select min(ID) from tblStockTakeLocation where StockTakeID = %1 and LocationID = %2")
                                 .arg(take)
                                 .arg(location)));
    };
    EXPECT_EQ(TStockTake::CurrentEntryWithItems(bar), 0); // no stocktake
    auto yesterday = storeTake(today - 0.5);
    auto older = storeTake(today + 0.1);
    auto newest = storeTake(today + 0.2);
    auto committed = storeTake(today + 0.3, "C");
    // Later than the others today, so it would be found if the deleted flag were ignored.
    auto deleted = storeTake(today + 0.4);
    Exec(QStringLiteral("update tblStockTake set IsDeleted = 'Y' where ID = %1").arg(deleted->ID));
    // Only the flag is set and no lines exist: the searches compared here go by the flag.
    Exec(QStringLiteral("update tblStockTakeLocation set ItemsCreated = 'Y'"));
    // Returns a change to be run later, when its case comes up. The text is captured by value
    // because the parameter is gone by then; the stocktakes and the bar's ID outlive the calls and
    // are captured by reference. Each statement may use the three marks it needs and leave out the
    // others.
    auto sql = [&](const char* text) {
        return [&, text] {
            Exec(QString::fromLatin1(text)
                     .replace(QStringLiteral("%1"), QString::number(newest->ID))
                     .replace(QStringLiteral("%2"), QString::number(older->ID))
                     .replace(QStringLiteral("%3"), QString::number(bar)));
        };
    };
    // Changes the dates through the object's own save. The stocktake is held by reference, so it
    // has to live until the case has run.
    auto dates = [](TStockTake& t, double due, double actual) {
        return [&t, due, actual] {
            t.DateDue = due;
            t.ActualDate = actual;
            t.SetChanged();
            t.Save();
        };
    };
    // The cases build on each other, since nothing is undone in between, so their order matters.
    // When the newest has no lines made at the bar, the answer is 0 and not the older one's entry:
    // lines are looked at after the stocktake is chosen. Moving only the newest's ActualDate out
    // of the day drops it, so the day goes by that date and the ranking by DateDue. A missing
    // state rules a stocktake out, while a missing deleted flag does not.
    const struct {
        const char* what;
        std::function<void()> change;
        qint32 bar, cellar; // 1 the newest's entry, 2 the older's, 0 none
    } cases[] = {
        {"as stored", [] {}, 1, 1},
        {"lines not made at the bar", sql("update tblStockTakeLocation set ItemsCreated = 'N' where StockTakeID = %1 and LocationID = %3"), 0, 1},
        {"no lines made", sql("update tblStockTakeLocation set ItemsCreated = NULL where StockTakeID = %1"), 0, 0},
        {"lines made", sql("update tblStockTakeLocation set ItemsCreated = 'Y'"), 1, 1},
        {"bar not available", sql("update tblStockTakeLocation set Available = 'N' where StockTakeID = %1 and LocationID = %3"), 2, 1},
        // A second entry that is available makes the stocktake current; the
        // first entry is the one answered.
        {"a second bar entry",
         sql("insert into tblStockTakeLocation (StockTakeID, LocationID, Available, SnapShotTaken, ItemsCreated, DataEntered) "
             "values (%1, %3, 'Y', 'N', 'Y', 'N')"),
         1, 1},
        {"older due later", dates(*older, today + 0.9, today + 0.1), 2, 2},
        {"due together: the higher ID", dates(*older, today + 0.2, today + 0.1), 1, 1},
        {"newest out of the day", dates(*newest, today + 0.2, today + 2.2), 2, 2},
        {"older's state missing", sql("update tblStockTake set StockTakeState = NULL where ID = %2"), 0, 0},
        {"older reopened, deleted flag missing", sql("update tblStockTake set StockTakeState = 'R', IsDeleted = NULL where ID = %2"), 2, 2},
        {"none available", sql("update tblStockTakeLocation set Available = 'N'"), 0, 0},
    };
    for (const auto& c : cases) {
        c.change();
        // Both searches are held against the same expected entry, so a failure shows which of the
        // two went astray.
        for (const auto& [location, expected] : {std::pair{bar, c.bar}, std::pair{cellar, c.cellar}}) {
            const qint32 entry = expected == 1 ? entryOf(newest->ID, location) : expected == 2 ? entryOf(older->ID, location) : 0;
            EXPECT_EQ(TStockTake::CurrentEntryWithItems(location), entry) << c.what << " at " << location;
            EXPECT_EQ(wholeLoad(location), entry) << c.what << " at " << location;
        }
    }
    // A location without any entry answers 0, as having no stocktake does.
    EXPECT_EQ(TStockTake::CurrentEntryWithItems(9999), 0);
}

// Every location and item pair must have a line in the stocktake. An empty list asks for nothing
// and passes, and one pair at an unknown location fails the whole list, even though the other pair
// is covered.
TEST_P(StockTakeTest, MovementsAreSatisfiedOnlyByCoveredLocationsAndItems) {
    auto t = storeTake(std::floor(purchasing::NowValue()));
    t->GenerateLocationItems(*t->GetLocations(true).ObjectByLocation(bar));
    EXPECT_TRUE(t->CanSatisfyMovements({}));
    EXPECT_TRUE(t->CanSatisfyMovements({{bar, ale->ID}}));
    EXPECT_FALSE(t->CanSatisfyMovements({{bar, ale->ID}, {9999, ale->ID}}));
    EXPECT_FALSE(t->CanSatisfyMovements({{cellar, ale->ID}})); // no lines generated there
    TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(bar);
    // The index is the line's position in the entry, so 0 is a hit and -1 a miss; a plain truth
    // test would read them the wrong way round.
    EXPECT_EQ(entry->StockIndex(ale->ID), 0);
    EXPECT_EQ(entry->StockIndex(424242), -1);
    // The bar has lines, but nothing has been entered on them, and lines alone do not count as
    // data.
    EXPECT_TRUE(t->LocationNamesWithData().isEmpty());
}

TEST_P(StockTakeTest, UntouchedLinesGetZerosOrTheExpectedQuantityAndCountAsEntered) {
    // Becomes the expected quantity on ale's line when the lines are generated.
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity) values (%1, %2, 9)").arg(bar).arg(ale->ID));
    auto stout = storeUnitItem(QStringLiteral("STOUT"), 2);
    auto t = storeTake(std::floor(purchasing::NowValue()));
    TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(bar);
    t->GenerateLocationItems(*entry);
    // Drops the lines held in memory, so GetItems reads them again from the database. Pointers to
    // lines taken before this call must not be used after it.
    entry->DestroySubjects();
    TStockTakeLocationItem* counted = entry->GetItems().ObjectByStock(stout->ID);
    // Counted in transfer units only, which leaves the base unit's posted flag unset. The check
    // below on that flag shows that the line was passed over.
    counted->CountTransferUnitQuantity = 2;
    counted->CountTransferUnitQuantityPosted = true;
    counted->SetChanged();
    counted->Save();
    TStockTakeLocationItem* blank = entry->GetItems().ObjectByStock(ale->ID);
    EXPECT_DOUBLE_EQ(blank->Quantity.Amount, 9);
    blank->BlankEnteredValues();
    // Ale's line has no posted count and gets a posted 0, although 9 were expected. Stout's line
    // has a count and stays as it was entered.
    entry->WriteZeros();
    const QString row = QStringLiteral("select %1 from tblStockTakeLocationItem where StockID = %2");
    EXPECT_EQ(Text(row.arg(QStringLiteral("CountBaseUnitQuantityPosted")).arg(ale->ID)), QStringLiteral("Y"));
    EXPECT_DOUBLE_EQ(Raw(row.arg(QStringLiteral("CountBaseUnitQuantity")).arg(ale->ID)).toDouble(), 0);
    EXPECT_EQ(Text(row.arg(QStringLiteral("CountBaseUnitQuantityPosted")).arg(stout->ID)), QStringLiteral("N"));
    // The item's transfer unit is one base unit, so a count of 2 gives a total of 2.
    EXPECT_DOUBLE_EQ(Raw(row.arg(QStringLiteral("CountTotalBaseUnitQuantity")).arg(stout->ID)).toDouble(), 2);
    EXPECT_TRUE(entry->HasDataEntered());
    // Each name is followed by a carriage return, the last one too. The cellar is left out, as
    // nothing was entered there.
    EXPECT_EQ(t->LocationNamesWithData(), QStringLiteral("Bar") + QChar(13));
}

TEST_P(StockTakeTest, TodaysSnapshotReadsTheStockOnHandAndAPastDayTheRebuiltTable) {
    Exec(QStringLiteral("insert into tblLocationStock (LocationID, StockID, Quantity) values (%1, %2, 9)").arg(bar).arg(ale->ID));
    const double now = purchasing::NowValue();
    // Dated far in the future, so it lies after both snapshots. The two engines get the moment in
    // different forms, with the time of day for SQLite and as a bare date otherwise.
    Exec(QStringLiteral("insert into tblLocationStockMovement (LocationID, StockID, Quantity, MoveDate) values (%1, %2, 4, '%3')")
             .arg(bar).arg(ale->ID)
             .arg(backend() == framework::db::TBackend::SQLite ? QStringLiteral("2999-01-01 00:00:00") : QStringLiteral("2999-01-01")));
    auto t = storeTake(std::floor(now));
    // No lines were generated before this, so the call makes them as well as filling in their
    // expected quantities.
    t->Generate_QOH(now);
    const QString expected = QStringLiteral("select I.BaseUnitQuantity from tblStockTakeLocationItem I join tblStockTakeLocation L "
                                            "on L.ID = I.StockTakeLocationID where L.StockTakeID = %1 and L.LocationID = %2 and I.StockID = %3");
    // Today's figure is the 9 on hand as it stands; the movement of 4 is not taken off.
    EXPECT_DOUBLE_EQ(Raw(expected.arg(t->ID).arg(bar).arg(ale->ID)).toDouble(), 9);
    // The table for rebuilt quantities stays empty, as a snapshot of today has nothing to rebuild.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblLocationStockTemp")), 0);
    EXPECT_EQ(Text(QStringLiteral("select SnapShotTaken from tblStockTake where ID = %1").arg(t->ID)), QStringLiteral("Y"));

    auto past = storeTake(std::floor(now) - 1);
    past->Generate_QOH(now - 1);
    EXPECT_GT(Number(QStringLiteral("select count(*) from tblLocationStockTemp where StockTakeID = %1").arg(past->ID)), 0);
    // The movement dated after yesterday is taken off.
    EXPECT_DOUBLE_EQ(Raw(expected.arg(past->ID).arg(bar).arg(ale->ID)).toDouble(), 5);
}

TEST_P(StockTakeTest, TheLineFilterReachesTheStocktakesDueDateThroughItsEntry) {
    const double today = std::floor(purchasing::NowValue());
    auto t = storeTake(today);
    TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(bar);
    t->GenerateLocationItems(*entry);
    TmgrStockTakeLocationItem lines;
    // A line has no date of its own; the range is compared with the due date of the stocktake that
    // its entry belongs to.
    lines.Filter.DateFrom = today - 1;
    lines.Filter.DateTo = today + 1;
    lines.Load();
    // The one line is ale at the bar, since the cellar's lines were never generated.
    EXPECT_EQ(lines.GetCount(), 1);
    TmgrStockTakeLocationItem none;
    // With no end date the range is open upwards, so the start alone has to shut the line out.
    none.Filter.DateFrom = today + 2;
    none.Load();
    EXPECT_EQ(none.GetCount(), 0);
    // A load that finds nothing still counts as loaded, which tells an empty result from a failed
    // one.
    EXPECT_TRUE(none.DB->IsLoaded());
}

TEST_P(StockTakeTest, TheStoreNumbersBatchesFromTheLowestFreeAndServesIDLists) {
    // Two stocktakes, so that the batch of everything and the batch by ID differ in size.
    auto first = storeTake(45000);
    auto second = storeTake(45001);
    TStocktakeStakkum store;
    EXPECT_EQ(store.CreateStak(), 1);
    EXPECT_EQ(store.CreateStak(), 2);
    EXPECT_EQ(store.CreateStakSet(QString::number(second->ID)), 3);
    // Closing gives the number 2 back, and the next batch takes it instead of 4.
    EXPECT_TRUE(store.CloseStack(2));
    // A text that is no list of IDs still gets a batch number, but the batch hands out nothing.
    EXPECT_EQ(store.CreateStakSet(QStringLiteral("1;select")), 2);
    TStockTake out;
    EXPECT_FALSE(store.PopStak(2, &out));
    ASSERT_TRUE(store.PopStak(3, &out));
    EXPECT_EQ(out.ID, second->ID);
    // A pop that fails leaves the target as it was, so callers must go by the result and not by
    // what the object holds.
    EXPECT_FALSE(store.PopStak(3, &out));
    EXPECT_EQ(out.ID, second->ID);
    int popped = 0;
    while (store.PopStak(1, &out))
        ++popped;
    // Batch 1 still holds both stocktakes: closing batch 2 and emptying batch 3 did not touch it.
    EXPECT_EQ(popped, 2);
}

TEST_P(StockTakeTest, ALineOfADeletedItemKeepsItsCountsWithDefaultUnits) {
    auto gone = storeUnitItem(QStringLiteral("GONE"), 9);
    gone->SetRemoved();
    gone->Save();
    auto t = storeTake(45000);
    TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(bar);
    TStockTakeLocationItem* line = entry->GetItems().Add();
    // Only the ID is set, so the save has to find the units by itself. With the item removed, a
    // stock unit counts as one base unit and the total is 2 x 1 = 2.
    line->Quantity.Stock->ID = gone->ID;
    line->CountStockUnitQuantity = 2;
    line->CountStockUnitQuantityPosted = true;
    line->Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select CountTotalBaseUnitQuantity from tblStockTakeLocationItem where ID = %1").arg(line->ID)).toDouble(), 2);
    entry->DestroySubjects();
    // Read back from the database, the line is still there and found by the item's ID, at the
    // first position.
    EXPECT_EQ(entry->StockIndex(gone->ID), 0);
}

TEST_P(StockTakeTest, AnEntrysLoadedLinesHoldTheirStockAsALoadOfEachReadsItAndALineOfAGoneRowKeepsItsID) {
    auto stout = storeUnitItem(QStringLiteral("STOUT"), 2);
    // Sizes unlike the other items', so a line that was given the wrong item's data would show it.
    stout->StockUnitBaseQty = 24;
    stout->TransferUnitBaseQty = 6;
    stout->ShortDescription = QStringLiteral("Stout");
    stout->SetChanged();
    stout->Save();
    auto cider = storeUnitItem(QStringLiteral("CIDER"), 3);
    auto gone = storeUnitItem(QStringLiteral("GONE"), 4);
    auto t = storeTake(45000);
    TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(bar);
    ASSERT_TRUE(entry);
    // The lines are added by hand, each with nothing but the item's ID and the same count.
    for (TStock* s : {ale.get(), stout.get(), cider.get(), gone.get()}) {
        TStockTakeLocationItem* line = entry->GetItems().Add();
        line->Quantity.Stock->ID = s->ID;
        line->CountStockUnitQuantity = 2;
        line->CountStockUnitQuantityPosted = true;
        line->Save();
    }
    // Takes the row away altogether, after the line was saved, so the reload below finds an ID
    // with no item behind it.
    Exec(QStringLiteral("delete from tblStock where ID = %1").arg(gone->ID));
    entry->DestroySubjects();
    TmgrStockTakeLocationItem& lines = entry->GetItems();
    ASSERT_EQ(lines.GetCount(), 4);
    for (TStock* s : {ale.get(), stout.get(), cider.get()}) {
        TStockTakeLocationItem* line = lines.ObjectByStock(s->ID);
        ASSERT_TRUE(line) << s->Code.toStdString();
        TStock alone;
        // Loads the item by itself as the yardstick; the item held by the line must match it field
        // by field.
        purchasing::LoadByID(alone, s->ID, QString());
        const TStock& held = *line->Quantity.Stock;
        EXPECT_TRUE(held.DB->IsLoaded()) << s->Code.toStdString();
        EXPECT_EQ(held.Code, alone.Code);
        EXPECT_EQ(held.PLU, alone.PLU);
        EXPECT_EQ(held.ShortDescription, alone.ShortDescription);
        EXPECT_EQ(held.Description, alone.Description);
        EXPECT_EQ(held.GetStockUnitBaseQty(), alone.GetStockUnitBaseQty());
        EXPECT_EQ(held.GetTransferUnitBaseQty(), alone.GetTransferUnitBaseQty());
        EXPECT_EQ(held.DataInputUnitType.Value, alone.DataInputUnitType.Value);
        // Back to 0 once the item has been read. A line read alone keeps the ID here instead, as
        // the next test shows.
        EXPECT_EQ(line->PendingStockID, 0);
    }
    // 2 stock units of 24 make 48, so the loaded unit size really is used in the sum.
    EXPECT_DOUBLE_EQ(lines.ObjectByStock(stout->ID)->TotalCountAsBaseUnit(), 48);
    // The line is found by its ID although the item could not be read: its stock object is not
    // loaded and has an empty code, but it keeps the ID.
    TStockTakeLocationItem* orphan = lines.ObjectByStock(gone->ID);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->Quantity.Stock->ID, gone->ID);
    EXPECT_FALSE(orphan->Quantity.Stock->DB->IsLoaded());
    EXPECT_TRUE(orphan->Quantity.Stock->Code.isEmpty());
}

// Lines read from results of different column orders, one after another,
// each read their own columns; a result lacking a column a line reads is
// refused as before, and the next whole result reads right again.
TEST_P(StockTakeTest, LinesReadEachResultByItsOwnColumnOrder) {
    auto stout = storeUnitItem(QStringLiteral("STOUT"), 2);
    auto t = storeTake(45000);
    TStockTakeLocation* entry = t->GetLocations(true).ObjectByLocation(bar);
    ASSERT_TRUE(entry);
    // No two quantities or costs are the same, and the posted flags of the two lines are
    // opposites, so reading a neighbouring column or the other line gives a visible difference.
    struct Stored {
        TStock* stock;
        double base, transfer, stock_, purchase, average, purchaseCost;
        bool basePosted, transferPosted, stockPosted, purchasePosted;
        qint32 id = 0;
    } stored[] = {{ale.get(), 1.5, 2, 3, 4, 0.25, 0.75, true, false, true, false},
                  {stout.get(), 5, 6.5, 7, 8.5, 1.25, 2.5, false, true, false, true}};
    for (Stored& s : stored) {
        TStockTakeLocationItem* line = entry->GetItems().Add();
        line->Quantity.Stock->ID = s.stock->ID;
        line->CountBaseUnitQuantity = s.base;
        line->CountTransferUnitQuantity = s.transfer;
        line->CountStockUnitQuantity = s.stock_;
        line->CountPurchaseUnitQuantity = s.purchase;
        line->CountBaseUnitQuantityPosted = s.basePosted;
        line->CountTransferUnitQuantityPosted = s.transferPosted;
        line->CountStockUnitQuantityPosted = s.stockPosted;
        line->CountPurchaseUnitQuantityPosted = s.purchasePosted;
        line->BaseUnitAverageCost = s.average;
        line->BaseUnitPurchaseCost = s.purchaseCost;
        line->Save();
        s.id = line->ID;
        ASSERT_NE(s.id, 0);
    }
    QStringList columns;
    {
        // Asks the table for its columns instead of listing them, so the test follows the order
        // and spelling the engine reports.
        auto q = global()->Run(QStringLiteral("select * from tblStockTakeLocationItem where ID = %1").arg(stored[0].id));
        ASSERT_TRUE(q && q->IsSuccessful());
        for (int i = 0; i < q->FieldCount(); ++i)
            columns << q->FieldName(i);
    }
    const QStringList reversed(columns.rbegin(), columns.rend());
    QStringList lacking = columns;
    // Compared without regard to case, as the spelling of the names comes from the engine. The
    // size check after it makes sure that exactly one column went.
    lacking.removeIf([](const QString& c) { return c.compare(QLatin1String("CountTotalBaseUnitQuantity"), Qt::CaseInsensitive) == 0; });
    ASSERT_EQ(lacking.size(), columns.size() - 1);
    // The order of the cases is the test. Column positions remembered from one result would
    // misread the next, so the order switches back and forth, and a whole result follows the
    // refused one.
    const struct {
        const QStringList* columns;
        int line;
    } cases[] = {{&columns, 0}, {&reversed, 1}, {&columns, 1}, {&lacking, 0}, {&reversed, 0}, {&columns, 0}};
    for (const auto& c : cases) {
        const Stored& s = stored[c.line];
        const std::string at = s.stock->Code.toStdString() + (c.columns == &reversed ? " reversed"
                                                              : c.columns == &lacking ? " lacking a column"
                                                                                      : " in order");
        auto q = global()->Run(QStringLiteral("select %1 from tblStockTakeLocationItem where ID = %2")
                                   .arg(c.columns->join(QStringLiteral(", ")))
                                   .arg(s.id));
        ASSERT_TRUE(q && q->IsSuccessful()) << at;
        q->First();
        ASSERT_FALSE(q->GetEOF()) << at;
        TStockTakeLocationItem line;
        // A missing column has to raise an error and not leave a silent 0. The line is not looked
        // at afterwards, since the load broke off.
        if (c.columns == &lacking) {
            EXPECT_THROW(line.DB->LoadObject(*q), std::exception) << at;
            continue;
        }
        line.DB->LoadObject(*q);
        EXPECT_EQ(line.ID, s.id) << at;
        EXPECT_EQ(line.Quantity.Stock->ID, s.stock->ID) << at;
        // Reading a single line sets the item's ID and notes it as pending; the item itself has
        // not been loaded.
        EXPECT_EQ(line.PendingStockID, s.stock->ID) << at;
        EXPECT_DOUBLE_EQ(line.CountBaseUnitQuantity, s.base) << at;
        EXPECT_DOUBLE_EQ(line.CountTransferUnitQuantity, s.transfer) << at;
        EXPECT_DOUBLE_EQ(line.CountStockUnitQuantity, s.stock_) << at;
        EXPECT_DOUBLE_EQ(line.CountPurchaseUnitQuantity, s.purchase) << at;
        EXPECT_EQ(line.CountBaseUnitQuantityPosted, s.basePosted) << at;
        EXPECT_EQ(line.CountTransferUnitQuantityPosted, s.transferPosted) << at;
        EXPECT_EQ(line.CountStockUnitQuantityPosted, s.stockPosted) << at;
        EXPECT_EQ(line.CountPurchaseUnitQuantityPosted, s.purchasePosted) << at;
        EXPECT_DOUBLE_EQ(line.BaseUnitAverageCost, s.average) << at;
        EXPECT_DOUBLE_EQ(line.BaseUnitPurchaseCost, s.purchaseCost) << at;
        EXPECT_DOUBLE_EQ(line.CountTotalBaseUnitQuantity,
                         Raw(QStringLiteral("select CountTotalBaseUnitQuantity from tblStockTakeLocationItem where ID = %1").arg(s.id))
                             .toDouble())
            << at;
        // Guards the comparison above, which would also hold if both sides had come back as 0.
        EXPECT_GT(line.CountTotalBaseUnitQuantity, 0) << at;
    }
}

// Runs each database test once for each engine; the tests in memory at the top are plain ones and
// run once.
INSTANTIATE_TEST_SUITE_P(Engines, StockTakeTest, DB_ENGINES);

} // namespace
} // namespace stocktest
