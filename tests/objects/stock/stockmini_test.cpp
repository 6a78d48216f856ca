// Stock minis: the filter's criteria as the till exports combine them
// (families joined by OR or AND, the stock-type group, deleted and open
// items), the price text, and the mini store's batches, on both engines.
#include <algorithm>

#include "objects/stock/stockmini.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

// Each test starts from the same five items, row keys 1 to 5 with PLUs ten times the key, so a
// list of PLUs cannot be mistaken for a list of row keys.
class StockMiniTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (71, 4, 'Beer')"));
        // The rows differ so that each criterion has something to catch: 1 is supplied, priced and
        // in the category, 2 is a recipe, 3 is not saleable, 4 is deleted and 5, type G, is the
        // open item.
        Exec(QStringLiteral("insert into tblStock (ID, Code, PLU, Description, ShortDescription, StockType, CategoryID, "
                            "Saleable, IsDeleted, PriceLevel01, PriceLevel10) values "
                            "(1, 'A', 10, 'Ale', 'Ale', 'S', 71, 'Y', 'N', 1.5, 9), "
                            "(2, 'B', 20, 'Bitter', 'Bitter', 'R', 0, 'Y', 'N', 0, 0), "
                            "(3, 'C', 30, 'Cider', 'Cider', 'O', 0, 'N', 'N', 0, 0), "
                            "(4, 'D', 40, 'Draught', 'Draught', 'S', 0, 'Y', 'Y', 0, 0), "
                            "(5, 'E', 50, 'Extra', 'Extra', 'G', 0, 'Y', 'N', 0, 0)"));
        // Item 2 is the overlap: families 1 and 2 joined by AND give PLU 20, joined by OR they
        // give 10, 20 and 30.
        Exec(QStringLiteral("insert into tblStockFamilyItem (FamilyID, StockID) values (1, 1), (1, 2), (2, 2), (2, 3)"));
    }
    // The PLUs a filter set up by the function loads, ascending.
    template <class F>
    QList<qint32> plus(F set) {
        // A fresh manager for each call keeps one filter's settings from reaching the next.
        TmgrStockMini m;
        set(m.Filter);
        m.Load();
        EXPECT_TRUE(m.IsLoaded());
        QList<qint32> out;
        for (int i = 0; i < m.GetCount(); ++i)
            out << m.GetItem(i)->PLU;
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(StockMiniTest, FiltersCombineFamiliesStockTypesAndLeaveOutDeletedAndOpenItems) {
    EXPECT_EQ(plus([](TfltStockMini&) {}), (QList<qint32>{10, 20, 30})) << "no deleted, no open item";
    // GenericType 0 lifts the default that leaves out item 5, and IncludeDeleted brings in item 4.
    EXPECT_EQ(plus([](TfltStockMini& f) { f.GenericType = 0; f.IncludeDeleted = true; }),
              (QList<qint32>{10, 20, 30, 40, 50}));
    EXPECT_EQ(plus([](TfltStockMini& f) { f.FamilyID = 1; f.Family2ID = 2; }), (QList<qint32>{20})) << "in both families";
    EXPECT_EQ(plus([](TfltStockMini& f) { f.FamilyID = 1; f.Family2ID = 2; f.FamiliesOr = true; }),
              (QList<qint32>{10, 20, 30}));
    EXPECT_EQ(plus([](TfltStockMini& f) { f.Family2ID = 2; f.FamiliesOr = true; }), (QList<qint32>{20, 30}))
        << "one family set: its condition alone";
    // A 1 asks for the type, and the types asked for are alternatives: an item has one StockType,
    // so joined by AND they would match nothing.
    EXPECT_EQ(plus([](TfltStockMini& f) { f.SuppliedType = 1; f.RecipeType = 1; }), (QList<qint32>{10, 20}))
        << "supplied or recipe";
    // A 2 shuts the type out: PLU 10 goes, while the recipe and the type O item stay.
    EXPECT_EQ(plus([](TfltStockMini& f) { f.SuppliedType = 2; }), (QList<qint32>{20, 30}));
    // Different criteria join by AND: 30 is listed but lies above the maximum of 20, so 10 is
    // left.
    EXPECT_EQ(plus([](TfltStockMini& f) { f.PLUList = QStringLiteral("30,10"); f.MaxPLU = 20; }), (QList<qint32>{10}));
    EXPECT_EQ(plus([](TfltStockMini& f) { f.CategoryID = 71; }), (QList<qint32>{10}));
    EXPECT_EQ(plus([](TfltStockMini& f) { f.NotInIDList = QStringLiteral("1,3"); }), (QList<qint32>{20}));

    TmgrStockMini m;
    m.Filter.IDList = QStringLiteral("1");
    m.Load();
    ASSERT_EQ(m.GetCount(), 1);
    const TStockMini* ale = m.ObjectByPLU(10);
    ASSERT_NE(ale, nullptr);
    EXPECT_EQ(ale->CategoryLogicalID, 4);
    EXPECT_TRUE(ale->Saleable);
    EXPECT_EQ(ale->GetPriceListAsString(), QStringLiteral("1.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,9.00"));
    EXPECT_DOUBLE_EQ(ale->PriceByPriceLevelID(10), 9);
    // The levels end at 10; one past the end answers 0.
    EXPECT_DOUBLE_EQ(ale->PriceByPriceLevelID(11), 0);
    TStockMini copy;
    // Text that is no number counts as 0 but keeps its place, so the 3 lands on level 3. The
    // levels past the end of the text stay 0.
    copy.SetPriceListAsString(QStringLiteral("2,x,3"));
    EXPECT_EQ(copy.GetPriceListAsString(), QStringLiteral("2.00,0.00,3.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"));
}

TEST_P(StockMiniTest, TheStoreHandsOutWholeSaleableSuppliedAndListedBatches) {
    TStockMiniStakkum store;
    // Pops until the store has nothing more to give, so the batch is spent afterwards. Sorting
    // keeps the order of popping out of the test.
    const auto drain = [&](int id) {
        QList<qint32> out;
        TStockMini s;
        while (store.PopStak(id, &s))
            out << s.PLU;
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(drain(store.CreateStak()), (QList<qint32>{10, 20, 30}));
    EXPECT_EQ(drain(store.CreateStakSet(QString())), (QList<qint32>{10, 20, 30})) << "an empty list is every item";
    EXPECT_EQ(drain(store.CreateStakSet(QStringLiteral("30,40"))), (QList<qint32>{30})) << "PLUs";
    EXPECT_EQ(drain(store.CreateStakSet(QStringLiteral("2"), true)), (QList<qint32>{20})) << "row keys";
    // Item 5 is marked saleable too, but the open item stays out of this store's batches.
    EXPECT_EQ(drain(store.CreateStakBySaleable()), (QList<qint32>{10, 20}));
    EXPECT_EQ(drain(store.CreateStakBySupplied()), (QList<qint32>{10}));
    TStockMini s;
    EXPECT_FALSE(store.PopStak(1, &s)) << "a known, spent batch";
    // Spent batches still count: the six made above were drained, not closed.
    EXPECT_EQ(store.CountStak(), 6);
}

// The full items' store takes PLU or row-key lists the same way.
TEST_P(StockMiniTest, TheFullStockStoreTakesPLUsRowKeysAndSaleableItems) {
    // Item 3 becomes saleable but loses its PLU, so the saleable batch below has to drop it for
    // the missing PLU alone.
    Exec(QStringLiteral("update tblStock set PLU = 0 where ID = 3"));
    Exec(QStringLiteral("update tblStock set Saleable = 'Y' where ID = 3"));
    TStockStakkum store;
    const auto drain = [&](int id) {
        QList<qint32> out;
        TStock s;
        while (store.PopStak(id, &s))
            out << qint32(s.ID);
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(drain(store.CreateStakSet(QStringLiteral("10,40"))), (QList<qint32>{1})) << "PLUs; no deleted item";
    EXPECT_EQ(drain(store.CreateStakSet(QStringLiteral("2,3"), true)), (QList<qint32>{2, 3})) << "row keys";
    // Unlike the mini store, this one hands out the open item 5.
    EXPECT_EQ(drain(store.CreateStakBySaleable()), (QList<qint32>{1, 2, 5})) << "saleable with a PLU";
}

INSTANTIATE_TEST_SUITE_P(Engines, StockMiniTest, DB_ENGINES);

} // namespace
} // namespace stocktest
