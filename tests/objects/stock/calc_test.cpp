/*
 * Checks how stock costs, margins and reorder amounts are worked out. The first two tests use
 * TStock objects in memory and plain functions, so they need no fixture and run once. The recipe
 * test runs per database engine, because RecipeBaseUnitCost gets only an ID and has to find the
 * stored items and the rows in tblStockRecipe. Items must therefore be stored before the recipe
 * rows that name them, and those rows before the cost is asked for.
 */
#include "objects/stock/stock.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

class StockCalcTest : public StockTest {
protected:
    // Stores an item with its supplier cost and quantity only and returns its ID; type is the
    // one-letter code the database uses, such as "S" or "R". The base unit cost follows as
    // supplyCost / supplyBase.
    qint32 storeRaw(const QString& code, const char* type, double supplyCost, double supplyBase) {
        TStock s;
        s.Code = code;
        s.StockType = ReturnCharAsStockType(QLatin1String(type));
        s.DS_SupplyUnitCost = supplyCost;
        s.DS_SupplyUnitBaseQty = supplyBase;
        s.Save();
        EXPECT_TRUE(s.DB->IsLoaded());
        return s.ID;
    }
    // Writes the recipe row straight into the table, so no stock object is saved and no stored
    // cost changes as a side effect.
    void ingredient(qint32 recipe, qint32 item, double quantity) {
        Exec(QStringLiteral("insert into tblStockRecipe (ID, ParentStockID, StockID, Amount) values (%1, %2, %3, %4)")
                 .arg(++recipeRow_).arg(recipe).arg(item).arg(quantity));
    }
    // Last row ID used. GoogleTest builds a new fixture for each test, so numbering starts again
    // at 1, and the increment before use keeps the IDs apart within one test.
    int recipeRow_ = 0;
};

TEST(StockCalc, CostsByStockTypeAndSellingUnit) {
    // A supplied item costs 24 / 12 = 2 a base unit, 2 * 6 = 12 a transfer unit and 2 * 24 = 48 a
    // stock unit; selected is the one its selling unit picks. stOther keeps the base cost of 2 for
    // every unit, while generic items and coupons cost 0 even with supplier figures filled in.
    const struct {
        TStockType type; TEnumStockUnitType selling;
        double base, transfer, stockUnit, cost, selected;
    } cases[] = {
        {stSupplied, suBase, 2, 12, 48, 24, 2},
        {stSupplied, suTransfer, 2, 12, 48, 24, 12},
        {stSupplied, suStock, 2, 12, 48, 24, 48},
        {stOther, suTransfer, 2, 2, 2, 24, 2},
        {stGeneric, suBase, 0, 0, 0, 0, 0},
        {stCoupon, suBase, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        TStock s;
        s.StockType = c.type;
        s.SellingUnitType.Value = c.selling;
        s.DS_SupplyUnitCost = 24;
        s.DS_SupplyUnitBaseQty = 12;
        s.TransferUnitBaseQty = 6;
        s.StockUnitBaseQty = 24;
        EXPECT_EQ(s.CalculatedBaseUnitCost(), c.base) << int(c.type);
        EXPECT_EQ(s.CalculatedTransferUnitCost(), c.transfer) << int(c.type);
        EXPECT_EQ(s.CalculatedStockUnitCost(), c.stockUnit) << int(c.type);
        EXPECT_EQ(s.Calc->GetCost(), c.cost) << int(c.type);
        EXPECT_EQ(s.CalculatedCost(), c.selected) << int(c.type);
    }
    // With no base quantity set, the result is 0 instead of a division by zero.
    TStock zero;
    zero.DS_SupplyUnitCost = 24;
    EXPECT_EQ(zero.CalculatedSupplierBaseUnitCost(), 0);
}

TEST(StockCalc, MarginsReorderAmountsAndModes) {
    // Markup relates the gain to the cost, (5 - 2) / 2 = 150 %, and gross margin to the price, (5
    // - 2) / 5 = 60 %. A zero cost or a zero price gives a markup of 0; the plain formula would
    // give -100 for the latter.
    EXPECT_EQ(Markup(2, 5), 150);
    EXPECT_EQ(Markup(0, 5), 0);
    EXPECT_EQ(Markup(2, 0), 0);
    EXPECT_EQ(GrossMargin(2, 5), 60);
    // Amounts are rounded up to whole parcels: 30 in parcels of 12 takes three, so 36. A parcel
    // size of 0 gives 0.
    const struct { double required, parcel, amount; } cases[] = {
        {24, 12, 24}, {30, 12, 36}, {1, 12, 12}, {0, 12, 0}, {24, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReorderAmount(c.required, c.parcel), c.amount) << c.required << " in " << c.parcel;

    TStock s;
    s.DS_SupplyUnitCost = 10;
    s.DS_SupplyUnitBaseQty = 1;
    EXPECT_EQ(s.CalculatedBaseUnitCost(), 10);
    // In manual mode a read returns the last result, so the new supplier cost of 20 does not show
    // until the mode changes.
    s.Calc->Mode = cmManual;
    s.DS_SupplyUnitCost = 20;
    EXPECT_EQ(s.CalculatedBaseUnitCost(), 10);
    s.Calc->Mode = cmAlways;
    EXPECT_EQ(s.CalculatedBaseUnitCost(), 20);
    const int before = s.Calc->Recalculations;
    s.CalculatedBaseUnitCost();
    s.CalculatedCost();
    EXPECT_EQ(s.Calc->Recalculations, before + 2); // every read recalculates
}

TEST_P(StockCalcTest, RecipeCostsFollowTheirIngredientsAndEndBeforeTenLevels) {
    const qint32 lemon = storeRaw(QStringLiteral("L"), "S", 2, 4);  // 0.50 a base unit
    const qint32 gin = storeRaw(QStringLiteral("G"), "S", 30, 10);  // 3.00
    const qint32 drink = storeRaw(QStringLiteral("D"), "R", 0, 0);
    ingredient(drink, gin, 1);
    ingredient(drink, lemon, 1);
    EXPECT_DOUBLE_EQ(RecipeBaseUnitCost(drink), 3.5);

    // A chain of recipes: level 1 is the top; ingredient at level 9 counts, at 10 not.
    auto chain = [&](int levels) {
        qint32 below = lemon;
        qint32 top = 0;
        // The loop makes levels - 1 recipes from the bottom up, and the lemon is the last level.
        // chain(9) is eight recipes with the lemon at level 9; chain(10) puts it at level 10,
        // where it adds nothing and the whole chain costs 0.
        for (int i = 0; i < levels - 1; ++i) {
            top = storeRaw(QStringLiteral("R%1_%2").arg(levels).arg(i), "R", 0, 0);
            ingredient(top, below, 1);
            below = top;
        }
        return top;
    };
    EXPECT_DOUBLE_EQ(RecipeBaseUnitCost(chain(9)), 0.5);
    EXPECT_EQ(RecipeBaseUnitCost(chain(10)), 0);
    // A recipe that holds itself ends and costs nothing.
    const qint32 loop = storeRaw(QStringLiteral("LOOP"), "R", 0, 0);
    ingredient(loop, loop, 1);
    EXPECT_EQ(RecipeBaseUnitCost(loop), 0);

    // Saving an ingredient resets the recipes' stored cost.
    TStock g;
    g.ID = gin;
    // Both flags are switched off so that the item is read from the database before it is saved
    // again.
    g.NamedReferenceFlag = g.LoadFromReferenceFlag = false;
    g.Load();
    // The drink's stored cost is wiped first, so the 3.5 found at the end can only come from
    // saving the gin.
    Exec(QStringLiteral("update tblStock set BaseUnitCurrentCost = 0 where ID = %1").arg(drink));
    g.SetChanged();
    g.Save();
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select BaseUnitCurrentCost from tblStock where ID = %1").arg(gin)).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(Raw(QStringLiteral("select BaseUnitCurrentCost from tblStock where ID = %1").arg(drink)).toDouble(), 3.5);
}

INSTANTIATE_TEST_SUITE_P(Engines, StockCalcTest, DB_ENGINES);

} // namespace
} // namespace stocktest
