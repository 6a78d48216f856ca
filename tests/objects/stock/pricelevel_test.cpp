// Stock price levels (the prices of a corporate site's items) and the
// quantity-on-hand view of the stock rows.

#include <QLocale>

#include "objects/stock/stock.h"
#include "objects/stock/stockpricelevel.h"
#include "objects/venue/taxlevel.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

class PriceLevelTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        framework::AppMgr->ApplicationType = framework::atOrvaneCorporate; // a fresh manager per test
        for (int id = 1; id <= 10; ++id)
            Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (%1, 'Level %1')").arg(id));
        PriceLevelRef->MarkForReload();
    }
    // "level=price in cents" of the item's rows.
    QStringList rows(qint32 stockID) {
        QStringList out;
        const qint64 n = Number(QStringLiteral("select count(*) from tblStockPriceLevel where StockID = %1").arg(stockID));
        for (qint64 k = 0; k < n; ++k)
            out << Text(QStringLiteral("select PriceLevelID || '=' || CAST(Price * 100 AS INTEGER) from tblStockPriceLevel where StockID = %1 "
                                       "order by PriceLevelID limit 1 offset %2")
                            .arg(stockID)
                            .arg(k));
        return out;
    }
    std::unique_ptr<TStock> fresh(qint32 id) {
        auto s = std::make_unique<TStock>();
        s->ID = id;
        s->NamedReferenceFlag = s->LoadFromReferenceFlag = false;
        s->Load();
        EXPECT_TRUE(s->DB->IsLoaded());
        return s;
    }
};

TEST_P(PriceLevelTest, ACorporateItemKeepsItsPricesAsRowsAndAZeroPriceDeletesOne) {
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TStock s;
    s.Code = QStringLiteral("P1");
    s.SetPriceByPriceLevelID(3, 4);
    s.SetPriceByPriceLevelID(1, 2.5);
    s.SetPriceByPriceLevelID(11, 9); // the site has no level 11
    s.SetPriceByPriceLevelID(5, 0);  // a new level priced 0 writes nothing
    EXPECT_EQ(s.GetPriceListAsString(), QStringLiteral("2.50,0.00,4.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"));
    s.Save();
    ASSERT_TRUE(s.DB->IsLoaded());
    EXPECT_EQ(rows(s.ID), (QStringList{"1=250", "3=400"}));
    QLocale::setDefault(before);

    auto back = fresh(s.ID);
    EXPECT_EQ(back->GetPriceListAsString(), QStringLiteral("2.50,0.00,4.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00"));
    // By position the second price present is level 3's.
    EXPECT_EQ(back->Price(2), 4);
    EXPECT_EQ(back->Price(3), 0);
    EXPECT_EQ(back->PriceByPriceLevelID(3), 4);
    EXPECT_EQ(back->GetPriceLevels().ObjectByPriceLevelID(1)->PriceLevel.Description, QStringLiteral("Level 1"));

    // A stored level priced 0 is deleted; the list text drops the rest.
    back->SetPriceByPriceLevelID(3, 0);
    back->SetChanged();
    back->Save();
    EXPECT_EQ(rows(s.ID), QStringList{"1=250"});
    const struct { const char* text; QStringList rows; } cases[] = {
        {"1,2,3,4", {"1=100", "2=200", "3=300", "4=400"}},
        {"7,x", {"1=700"}},
        {"'; drop table tblStockPriceLevel --,5", {"2=500"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        auto item = fresh(s.ID);
        item->SetPriceListAsString(QLatin1String(c.text));
        item->SetChanged();
        item->Save();
        EXPECT_EQ(rows(s.ID), c.rows) << c.text;
    }
}

TEST_P(PriceLevelTest, TheSetIsCompletedAtAMillionAndTaxIsTakenOutOfIncludedPrices) {
    TmgrStockPriceLevel empty;
    empty.CalculateTaxPrice(); // nothing to compute, no stock
    EXPECT_EQ(empty.GetCount(), 0);

    TStock s;
    s.CategoryID = 7;
    s.SetPriceByPriceLevelID(2, 100);
    TmgrStockPriceLevel& levels = s.GetPriceLevels();
    levels.GetItem(0)->SetRemoved();
    levels.CompletePriceLevelSet();
    ASSERT_EQ(levels.GetCount(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(levels.GetItem(i)->IsRemoved()) << i;
        EXPECT_EQ(levels.GetItem(i)->Price, levels.GetItem(i)->PriceLevel.ID == 2 ? 100 : kPriceLevelUnsetPrice) << i;
    }
    s.SetPriceListAsString(QStringLiteral("100,100"));

    // Tax 1 (10 %) and 2 (5 %) are in the price, 3 (20 %) is added to it;
    // tax 1 leaves out price level 2, tax 2 leaves out category 7.
    Exec("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (1, 'Inclusive', 'Y')");
    Exec("insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (2, 'Added', 'N')");
    for (const char* values : {"1, 1, 'GST', 1, 10", "2, 2, 'Levy', 1, 5", "3, 3, 'Sales', 2, 20"})
        Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, "
                            "DisplayTax, Active, IsGross) values (%1, 0, 'Y', 'N', 'N')").arg(QLatin1String(values)));
    Exec("insert into tblTaxLevelPriceLevelEx (TaxLevelID, PriceLevelID) values (1, 2)");
    Exec("insert into tblTaxLevelCategoryEx (TaxLevelID, CategoryID) values (2, 7)");
    venue::TaxStyleRef->MarkForReload();
    venue::TaxLevelRef->MarkForReload();
    const double ten = 100 * (1 - 100.0 / 110), five = 100 * (1 - 100.0 / 105);
    const struct { qint32 category; double level1, level2; } cases[] = {
        {7, -ten, 0},
        {8, -ten - five, -five},
    };
    for (const auto& c : cases) {
        s.CategoryID = c.category;
        levels.CalculateTaxPrice();
        EXPECT_NEAR(levels.ObjectByPriceLevelID(1)->TaxPrice, c.level1, 1e-9) << c.category;
        EXPECT_NEAR(levels.ObjectByPriceLevelID(2)->TaxPrice, c.level2, 1e-9) << c.category;
        EXPECT_NEAR(s.PriceIncTax(1), 100 + c.level1, 1e-9) << c.category;
    }
    EXPECT_EQ(s.PriceIncTax(3), 0);
}

// A copy holds the price rows of its source, tied to itself, and none when
// its source holds none (a copy's earlier rows go).
TEST_P(PriceLevelTest, ACopyHoldsItsSourcesPriceRowsOrNone) {
    TStock priced;
    priced.SetPriceByPriceLevelID(2, 100);
    TStock copy;
    copy.Assign(&priced);
    TStockPriceLevel* two = copy.GetPriceLevels().ObjectByPriceLevelID(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->Price, 100);
    EXPECT_EQ(two->Stock, &copy);
    EXPECT_EQ(copy.PriceByPriceLevelID(2), 100);
    const TStock none;
    copy.Assign(&none);
    EXPECT_EQ(copy.GetPriceLevels().GetCount(), 0);
    EXPECT_EQ(copy.PriceByPriceLevelID(2), 0);
    copy.Assign(&priced);
    EXPECT_EQ(copy.PriceByPriceLevelID(2), 100);
    copy.Clear();
    EXPECT_EQ(copy.GetPriceLevels().GetCount(), 0);
}

// Completing the set only fills the list for editing: like any list it is
// written once a price in it is set. The first save after that stores the
// whole completed set (the placeholder prices with it), the level set to 0
// aside; a save of an untouched completion writes no row.
TEST_P(PriceLevelTest, ACompletedSetIsStoredByTheFirstSaveAfterAPriceIsSet) {
    const QStringList placeholders = {"1=100000000", "2=100000000", "3=100000000", "5=100000000", "6=100000000",
                                      "7=100000000", "8=100000000", "9=100000000", "10=100000000"};
    TStock untouched;
    untouched.Code = QStringLiteral("CP1");
    untouched.GetPriceLevels().CompletePriceLevelSet();
    untouched.Save();
    ASSERT_TRUE(untouched.DB->IsLoaded());
    EXPECT_TRUE(rows(untouched.ID).isEmpty());

    TStock set;
    set.Code = QStringLiteral("CP2");
    set.GetPriceLevels().CompletePriceLevelSet();
    set.SetPriceByPriceLevelID(4, 0);
    set.SetPriceByPriceLevelID(2, 3.5);
    set.Save();
    ASSERT_TRUE(set.DB->IsLoaded());
    QStringList expected = placeholders;
    expected[1] = QStringLiteral("2=350");
    EXPECT_EQ(rows(set.ID), expected) << "the first save";
    EXPECT_EQ(fresh(set.ID)->GetPriceListAsString(),
              QStringLiteral("1000000.00,3.50,1000000.00,0.00,1000000.00,1000000.00,1000000.00,1000000.00,1000000.00,1000000.00"));
}

TEST_P(PriceLevelTest, TheQuantityViewReadsEveryRowAndWritesOnlyThePLU) {
    storeItem(QStringLiteral("Q1"), 1234);
    storeItem(QStringLiteral("Q2"), 77);
    Exec("update tblStock set TotalQuantityOnHand = 12.5, TotalQuantityOnOrder = 3 where PLU = 1234");
    TmgrStockQOH all;
    ASSERT_NE(all.ObjectByPLU(1234), nullptr);
    EXPECT_EQ(all.GetCount(), 2);
    EXPECT_EQ(all.ObjectByPLU(1234)->TotalQuantityOnHand, 12.5);
    EXPECT_EQ(all.ObjectByPLU(1234)->TotalQuantityOnOrder, 3);
    EXPECT_EQ(all.ObjectByPLU(5), nullptr);

    TStockQOH byPLU;
    byPLU.PLU = 1234;
    byPLU.MatchByKey = true;
    byPLU.Load();
    ASSERT_TRUE(byPLU.DB->IsLoaded());
    EXPECT_EQ(byPLU.TotalQuantityOnHand, 12.5);
    EXPECT_TRUE(byPLU.ObjectMatch(all.ObjectByPLU(1234), QStringLiteral("ID")));

    TStockQOH added;
    added.PLU = 900;
    added.TotalQuantityOnHand = 50;
    added.Save();
    ASSERT_NE(added.ID, 0);
    EXPECT_EQ(Number(QStringLiteral("select PLU from tblStock where ID = %1").arg(added.ID)), 900);
    EXPECT_EQ(Raw(QStringLiteral("select TotalQuantityOnHand from tblStock where ID = %1").arg(added.ID)).toDouble(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, PriceLevelTest, DB_ENGINES);

} // namespace
} // namespace stocktest
