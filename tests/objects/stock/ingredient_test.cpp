/*
 * Checks recipes on each database engine: how their ingredients are saved, costed, removed and
 * walked as a tree, and, with no database, how a barcode list turns into text and back. The
 * fixture stores items through TStock but writes recipe rows straight into tblStockRecipe, which
 * lets a test build loops and repeated ingredients at will. Objects are then read afresh by ID, so
 * the expectations rest on stored rows and not on the objects that wrote them. Items must exist
 * before the rows that link them, since the rows need their IDs.
 */
#include <QStandardItem>

#include "objects/stock/stock.h"
#include "objects/stock/stockingredient.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

class IngredientTest : public StockTest {
protected:
    // A stored item; a supplied one costs supplyCost a base unit.
    qint32 item(const QString& code, TStockType type, double supplyCost = 0) {
        TStock s;
        s.Code = code;
        s.Description = QStringLiteral("Item ") + code;
        s.StockType = type;
        s.DS_SupplyUnitCost = supplyCost;
        // With one base unit in each supply unit, the cost of a base unit equals supplyCost, which
        // keeps the sums in the tests easy to follow.
        s.DS_SupplyUnitBaseQty = 1;
        s.Save();
        EXPECT_TRUE(s.DB->IsLoaded()) << code.toStdString();
        return s.ID;
    }
    // Goes round the recipe object, so nothing stops a row from naming its own recipe or closing a
    // loop.
    void row(qint32 recipe, qint32 ingredient, double amount = 1) {
        Exec(QStringLiteral("insert into tblStockRecipe (ID, ParentStockID, StockID, Amount, DoPrint) "
                            "values (%1, %2, %3, %4, 'N')")
                 .arg(++row_)
                 .arg(recipe)
                 .arg(ingredient)
                 .arg(amount));
    }
    static std::unique_ptr<TStock> read(qint32 id) {
        auto s = std::make_unique<TStock>();
        s->ID = id;
        // Both flags go off before Load, so the item comes from the table and not from a shared
        // reference that may predate the rows just inserted.
        s->NamedReferenceFlag = s->LoadFromReferenceFlag = false;
        s->Load();
        return s;
    }
    // A chain of recipes whose deepest ingredient sits at the given level.
    qint32 chain(int levels) {
        qint32 below = item(QStringLiteral("C%1").arg(levels), stSupplied, 1);
        // Builds upwards from the supplied item: chain(9) makes one supplied item and eight
        // recipes, and returns the top recipe.
        for (int level = levels - 1; level >= 1; --level) {
            const qint32 r = item(QStringLiteral("C%1_%2").arg(levels).arg(level), stRecipe);
            row(r, below);
            below = r;
        }
        return below;
    }
    int row_ = 0;
};

TEST_P(IngredientTest, ARecipeSavesItsIngredientsAndCostsTheirSum) {
    const qint32 a = item(QStringLiteral("A"), stSupplied, 2.00);
    const qint32 b = item(QStringLiteral("B"), stSupplied, 1.25);
    const qint32 c = item(QStringLiteral("C"), stSupplied, 9.00);
    TStock recipe;
    recipe.Code = QStringLiteral("R");
    recipe.Description = QStringLiteral("Recipe");
    recipe.StockType = stRecipe;
    for (auto [id, amount] : {std::pair{a, 0.5}, std::pair{b, 2.0}, std::pair{c, 1.0 / 3}}) {
        TStockIngredient* i = recipe.GetIngredients().Add();
        // The ID alone links the ingredient; its description is checked only after the recipe is
        // read back.
        i->Quantity.Stock->ID = id;
        i->Quantity.Amount = amount;
    }
    recipe.Save();
    ASSERT_TRUE(recipe.DB->IsLoaded());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockRecipe where ParentStockID = %1").arg(recipe.ID)), 3);
    // Compares eight characters only, so the engines may differ in how many further digits of 1/3
    // they keep.
    EXPECT_EQ(Text(QStringLiteral("select Amount from tblStockRecipe where StockID = %1").arg(c)).left(8),
              QStringLiteral("0.333333"));

    auto back = read(recipe.ID);
    TmgrStockIngredient& ingredients = back->GetIngredients();
    ASSERT_EQ(ingredients.GetCount(), 3);
    EXPECT_EQ(ingredients.GetItem(0)->Quantity.Stock->Description, QStringLiteral("Item A"));
    EXPECT_EQ(ingredients.GetItem(0)->ParentStock, back.get());
    // The third goes: it adds nothing and its row is deleted, not marked.
    ingredients.GetItem(2)->SetRemoved();
    // 0.5 x 2.00 + 2 x 1.25 = 3.50; the removed third would have added about 3.00.
    EXPECT_DOUBLE_EQ(ingredients.CalculatedCost(), 3.50);
    QList<QStandardItem*> line{new QStandardItem()};
    ingredients.GetItem(2)->GUI->CopyToListItem(line);
    EXPECT_EQ(line.first()->text(), QStringLiteral("Item C"));  // removed ingredients are hidden, not marked
    QList<QStandardItem*> first{new QStandardItem()};
    ingredients.GetItem(0)->GUI->CopyToListItem(first);
    // The list went in with one cell and was extended to four; cell 1 shows the amount and cell 3
    // the cost, 0.5 x 2.00.
    ASSERT_EQ(first.size(), 4);
    EXPECT_EQ(first[1]->text(), QStringLiteral("0.50"));
    EXPECT_EQ(first[3]->text(), QStringLiteral("1.00"));
    // No model took the cells over, so the test frees them, including those the call added.
    qDeleteAll(line);
    qDeleteAll(first);
    back->SetChanged();
    back->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockRecipe where ParentStockID = %1").arg(recipe.ID)), 2);
    EXPECT_DOUBLE_EQ(read(recipe.ID)->CalculatedBaseUnitCost(), 3.50);

    // Each term rounded first: 0.333 + 0.333.
    const qint32 unit = item(QStringLiteral("T"), stSupplied, 1);
    const qint32 rounded = item(QStringLiteral("RR"), stRecipe);
    row(rounded, unit, 0.333);
    row(rounded, unit, 0.333);
    auto r = read(rounded);
    // Rounding the sum instead of the terms would give 0.67, so 0.66 tells the two orders apart.
    EXPECT_NEAR(r->GetIngredients().CalculatedCost(), 0.666, 1e-9);
    EXPECT_NEAR(r->GetIngredients().CalculatedCostRounded(), 0.66, 1e-9);

    // An item saved as supplied drops the rows it had as a recipe.
    r->StockType = stSupplied;
    r->SetChanged();
    r->Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockRecipe where ParentStockID = %1").arg(rounded)), 0);
}

TEST_P(IngredientTest, TreeDepthParentsAndUsesEndOnCycles) {
    // The boundary: nine levels pass and ten fail.
    EXPECT_TRUE(read(chain(9))->CheckRecipeTreeDepth());
    EXPECT_FALSE(read(chain(10))->CheckRecipeTreeDepth());

    const qint32 self = item(QStringLiteral("SELF"), stRecipe);
    row(self, self);
    EXPECT_FALSE(read(self)->CheckRecipeTreeDepth());
    // Two recipes holding each other below a third: the walk stops past ten levels.
    const qint32 top = item(QStringLiteral("TOP"), stRecipe);
    const qint32 x = item(QStringLiteral("X"), stRecipe);
    const qint32 y = item(QStringLiteral("Y"), stRecipe);
    row(top, x);
    row(x, y);
    row(y, x);
    // Counting starts at 1 with a limit of 10, so 11 is the first value past the limit.
    EXPECT_EQ(read(top)->RecipeTreeDepth(1, 10, top), 11);
    EXPECT_FALSE(read(top)->CheckRecipeTreeDepth());
    // A looping recipe costs nothing; the calculation ends instead of running on.
    EXPECT_EQ(read(top)->CalculatedBaseUnitCost(), 0);

    const qint32 lemon = item(QStringLiteral("L"), stSupplied, 1);
    const qint32 drink = item(QStringLiteral("D"), stRecipe);
    const qint32 jug = item(QStringLiteral("J"), stRecipe);
    const qint32 other = item(QStringLiteral("O"), stRecipe);
    row(drink, lemon);
    row(jug, drink);
    auto l = read(lemon);
    auto d = read(drink);
    auto o = read(other);
    EXPECT_TRUE(l->IsRecipeIngredient());
    EXPECT_FALSE(read(jug)->IsRecipeIngredient());
    // The drink is the only recipe holding the lemon so far, so there is no other one.
    EXPECT_FALSE(l->IsOtherRecipeIngredient(d.get()));
    row(other, lemon);
    // The lemon was read before this row was added, so the answer follows the stored rows and not
    // what was loaded.
    EXPECT_TRUE(l->IsOtherRecipeIngredient(d.get()));
    EXPECT_TRUE(l->IsOtherRecipeIngredient(o.get()));

    EXPECT_EQ(read(jug)->GetParentsIDsAsString(), QString());
    // Nearest parents come first, in ascending ID, then the jug that holds the drink.
    EXPECT_EQ(l->GetParentsIDsAsString(),
              QStringLiteral("%1,%2,%3").arg(qMin(drink, other)).arg(qMax(drink, other)).arg(jug));
    // The loop leads from x back to y, so y is listed among its own parents, once.
    EXPECT_EQ(read(y)->GetParentsIDsAsString(), QStringLiteral("%1,%2,%3").arg(x).arg(top).arg(y));
}

TEST(Barcodes, TextAndListBothWays) {
    // A closing semicolon ends an entry and starts none: "A;B;" gives two lines and ";" one empty
    // line. Text therefore need not come back as it went in, while an empty line in the middle
    // survives.
    const struct { const char* text; QStringList lines; const char* back; } cases[] = {
        {"a;;b", {"a", "", "b"}, "a;;b"},
        {"", {}, ""},
        {";", {""}, ""},
        {"A;B;", {"A", "B"}, "A;B"},
        {"A;C", {"A", "C"}, "A;C"},
        {"'; drop table tblStock; --", {"'", " drop table tblStock", " --"}, "'; drop table tblStock; --"},
    };
    for (const auto& c : cases) {
        TBarcodes b;
        // An entry from before must be gone afterwards: SetAsString replaces the list.
        b << QStringLiteral("old");
        b.SetAsString(QLatin1String(c.text));
        EXPECT_EQ(QStringList(b), c.lines) << c.text;
        EXPECT_EQ(b.GetAsString(), QLatin1String(c.back)) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, IngredientTest, DB_ENGINES);

} // namespace
} // namespace stocktest
