// A recipe's families passed down to its ingredient items when the recipe
// is saved, and taken back from items that leave every recipe holding the
// family, while links the items have of their own stay.

#include <algorithm>

#include "framework/common/exceptions.h"
#include "objects/stock/stockcategory.h"
#include "objects/stock/stockfamily.h"
#include "objects/stock/stockingredient.h"
#include "objects/stock/stockstockfamily.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

class RecipeFamilyTest : public StockTest {
protected:
    qint32 item(const QString& code, TStockType type = stSupplied, qint32 category = 0) {
        TStock s;
        s.Code = code;
        s.Description = QStringLiteral("Item ") + code;
        s.StockType = type;
        s.CategoryID = category;
        s.Save();
        EXPECT_TRUE(s.DB->IsLoaded()) << code.toStdString();
        return s.ID;
    }
    void row(qint32 recipe, qint32 ingredient) {
        Exec(QStringLiteral("insert into tblStockRecipe (ID, ParentStockID, StockID, Amount, DoPrint) "
                            "values (%1, %2, %3, 1, 'N')")
                 .arg(++row_)
                 .arg(recipe)
                 .arg(ingredient));
    }
    int row_ = 0;
    // A family with direct links to the items (and categories), resolved.
    qint32 family(const QString& name, const QList<qint32>& stock, const QString& categories = QString()) {
        TStockFamily f;
        f.Description = name;
        QStringList ids;
        for (qint32 id : stock)
            ids << QString::number(id);
        f.StockIDs = ids.join(QLatin1Char(','));
        f.CategoryIDs = categories;
        f.LinksChanged = true;
        f.Save();
        EXPECT_TRUE(f.DB->IsLoaded()) << name.toStdString();
        StockFamilyRef->MarkForReload();
        return f.ID;
    }
    static std::unique_ptr<TStock> read(qint32 id) {
        auto s = std::make_unique<TStock>();
        s->ID = id;
        s->NamedReferenceFlag = s->LoadFromReferenceFlag = false;
        s->Load();
        EXPECT_TRUE(s->DB->IsLoaded()) << id;
        return s;
    }
    // The recipe read back and saved as an editor would.
    void save(qint32 recipe) {
        auto r = read(recipe);
        r->SetChanged();
        r->Save();
        EXPECT_FALSE(r->DB->IsSaveErr()) << recipe;
    }
    void drop(qint32 recipe, qint32 ingredient) {
        auto r = read(recipe);
        TmgrStockIngredient& list = r->GetIngredients();
        for (int k = 0; k < list.GetCount(); ++k)
            if (list.GetItem(k)->Quantity.Stock->ID == ingredient)
                list.GetItem(k)->SetRemoved();
        r->SetChanged();
        r->Save();
        EXPECT_FALSE(r->DB->IsSaveErr()) << recipe;
    }
    // The direct links of the item, "family id" each, in id order.
    QStringList links(qint32 stock) {
        QStringList out;
        const qint64 n = Number(QStringLiteral("select count(*) from tblStockFamilyStock where StockID = %1").arg(stock));
        for (qint64 k = 0; k < n; ++k)
            out << Text(QStringLiteral("select StockFamilyID from tblStockFamilyStock where StockID = %1 "
                                       "order by StockFamilyID limit 1 offset %2").arg(stock).arg(k));
        return out;
    }
    static QStringList ids(std::initializer_list<qint32> families) {
        QList<qint32> sorted(families);
        std::sort(sorted.begin(), sorted.end());
        QStringList out;
        for (qint32 f : sorted)
            out << QString::number(f);
        return out;
    }
};

TEST_P(RecipeFamilyTest, ASavedRecipePassesItsFamiliesDownItsTreeInItsTransaction) {
    const qint32 lime = item(QStringLiteral("LIME"));
    const qint32 soda = item(QStringLiteral("SODA"));
    const qint32 syrup = item(QStringLiteral("SYRUP"), stRecipe);
    const qint32 mojito = item(QStringLiteral("MOJITO"), stRecipe);
    const qint32 loose = item(QStringLiteral("LOOSE"));
    row(syrup, soda);
    row(mojito, lime);
    row(mojito, syrup);
    const qint32 bar = family(QStringLiteral("Bar"), {mojito});
    const qint32 kiosk = family(QStringLiteral("Kiosk"), {});

    // Saving the recipe reaches the ingredient of its ingredient too.
    save(mojito);
    for (qint32 id : {lime, syrup, soda})
        EXPECT_EQ(links(id), ids({bar})) << id;
    EXPECT_EQ(links(mojito), ids({bar}));
    EXPECT_TRUE(links(loose).isEmpty());
    // Saved again: nothing twice.
    save(mojito);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyStock where StockFamilyID = %1").arg(bar)), 4);

    // A new recipe with a family given in the editor: its own link is
    // direct, its ingredient's comes from it.
    TStock fresh;
    fresh.Code = QStringLiteral("FRESH");
    fresh.StockType = stRecipe;
    TStockIngredient* i = fresh.GetIngredients().Add();
    i->Quantity.Stock->ID = loose;
    TStockStockFamily* m = fresh.CreateFamilies().Add();
    m->Family.ID = kiosk;
    m->Family.Description = QStringLiteral("Kiosk");
    fresh.Families->SetChanged();
    fresh.Save();
    ASSERT_TRUE(fresh.DB->IsLoaded());
    EXPECT_EQ(links(fresh.ID), ids({kiosk}));
    EXPECT_EQ(links(loose), ids({kiosk}));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyRecipeStock where StockID = %1").arg(fresh.ID)), 0);

    // A recipe save that fails half-way leaves nothing of itself: the row,
    // the recipe's links and its ingredients' links go back together.
    const qint32 mint = item(QStringLiteral("MINT"));
    row(mojito, mint);
    Exec(QStringLiteral("drop table tblStockFamilyRecipeStock"));
    auto r = read(mojito);
    r->Description = QStringLiteral("Renamed");
    r->SetChanged();
    r->Save();
    EXPECT_TRUE(r->DB->IsSaveErr());
    EXPECT_TRUE(links(mint).isEmpty());
    EXPECT_EQ(Text(QStringLiteral("select Description from tblStock where ID = %1").arg(mojito)), QStringLiteral("Item MOJITO"));
}

TEST_P(RecipeFamilyTest, AnIngredientJoinsItsRecipesFamiliesOnItsOwn) {
    const qint32 lemon = item(QStringLiteral("LEMON"));
    const qint32 punch = item(QStringLiteral("PUNCH"), stRecipe);
    const qint32 bar = family(QStringLiteral("Bar"), {punch});
    const qint32 kiosk = family(QStringLiteral("Kiosk"), {punch});

    TStockIngredient orphan;
    orphan.Quantity.Stock->ID = lemon;
    EXPECT_NO_THROW(orphan.Save_ParentFamilies());
    EXPECT_TRUE(links(lemon).isEmpty());

    auto recipe = read(punch);
    TStockIngredient* i = recipe->GetIngredients().Add();
    i->Quantity.Stock->ID = lemon;
    i->Save_ParentFamilies();
    EXPECT_EQ(links(lemon), ids({bar, kiosk}));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblStockFamilyRecipeStock where StockID = %1").arg(lemon)), 2);

    // A failure raises the one message and writes nothing.
    const qint32 ice = item(QStringLiteral("ICE"));
    TStockIngredient* j = recipe->GetIngredients().Add();
    j->Quantity.Stock->ID = ice;
    Exec(QStringLiteral("drop table tblStockFamilyRecipeStock"));
    try {
        j->Save_ParentFamilies();
        ADD_FAILURE() << "no exception";
    } catch (const framework::Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error adding ingredient to parent families."));
    }
    EXPECT_TRUE(links(ice).isEmpty());
}

TEST_P(RecipeFamilyTest, StoredRecipeCyclesEndBothWays) {
    // X and Y hold each other below the saved recipe; SELF holds itself;
    // LOOP comes back to the saved recipe through A.
    const qint32 top = item(QStringLiteral("TOP"), stRecipe);
    const qint32 x = item(QStringLiteral("X"), stRecipe);
    const qint32 y = item(QStringLiteral("Y"), stRecipe);
    const qint32 self = item(QStringLiteral("SELF"), stRecipe);
    const qint32 loop = item(QStringLiteral("LOOP"), stRecipe);
    const qint32 a = item(QStringLiteral("A"), stRecipe);
    row(top, x);
    row(x, y);
    row(y, x);
    row(self, self);
    row(loop, a);
    row(a, loop);
    const qint32 bar = family(QStringLiteral("Bar"), {top, self, loop});
    const qint32 kiosk = family(QStringLiteral("Kiosk"), {y});

    save(top);
    EXPECT_EQ(links(x), ids({bar, kiosk})); // Y passes its own family on to X
    EXPECT_EQ(links(y), ids({bar, kiosk}));
    save(self);
    EXPECT_EQ(links(self), ids({bar}));
    save(loop);
    EXPECT_EQ(links(a), ids({bar}));
    EXPECT_EQ(links(loop), ids({bar}));

    // Leaving the recipe, the pair gives back what TOP gave; X keeps Y's
    // family, which Y holds of its own.
    drop(top, x);
    EXPECT_EQ(links(x), ids({kiosk}));
    EXPECT_EQ(links(y), ids({kiosk}));
}

TEST_P(RecipeFamilyTest, AnItemInSeveralRecipesKeepsAFamilyWhileOneOfThemHoldsIt) {
    const qint32 lemon = item(QStringLiteral("LEMON"));
    const qint32 tea = item(QStringLiteral("TEA"), stRecipe);
    const qint32 pie = item(QStringLiteral("PIE"), stRecipe);
    const qint32 tart = item(QStringLiteral("TART"), stRecipe);
    for (qint32 r : {tea, pie, tart})
        row(r, lemon);
    const qint32 bar = family(QStringLiteral("Bar"), {tea, tart});
    const qint32 kiosk = family(QStringLiteral("Kiosk"), {pie});
    for (qint32 r : {tea, pie, tart})
        save(r);
    EXPECT_EQ(links(lemon), ids({bar, kiosk}));

    drop(tea, lemon);
    EXPECT_EQ(links(lemon), ids({bar, kiosk})) << "TART still holds it in Bar";
    drop(tart, lemon);
    EXPECT_EQ(links(lemon), ids({kiosk}));
    // PIE saved as a supplied item drops its rows and with them Kiosk.
    auto p = read(pie);
    p->StockType = stSupplied;
    p->SetChanged();
    p->Save();
    EXPECT_TRUE(links(lemon).isEmpty());
}

TEST_P(RecipeFamilyTest, LeavingARecipeTakesBackWhatItGaveAndKeepsTheItemsOwnLinks) {
    TStockCategory cocktails;
    cocktails.LogicalID = 7;
    cocktails.Description = QStringLiteral("Cocktails");
    cocktails.Save();
    const qint32 lemon = item(QStringLiteral("LEMON"));
    const qint32 ice = item(QStringLiteral("ICE"));
    const qint32 rum = item(QStringLiteral("RUM"));
    const qint32 punch = item(QStringLiteral("PUNCH"), stRecipe);
    const qint32 sour = item(QStringLiteral("SOUR"), stRecipe, cocktails.ID);
    for (qint32 i : {lemon, ice, rum})
        row(punch, i);
    row(sour, rum);
    // LEMON is in Bar of its own; SOUR is in Bar through its category.
    const qint32 bar = family(QStringLiteral("Bar"), {punch, lemon}, QString::number(cocktails.ID));
    save(punch);
    save(sour);
    for (qint32 i : {lemon, ice, rum})
        EXPECT_EQ(links(i), ids({bar})) << i;

    // An editor gives ICE the family itself: from now on the link is ICE's.
    auto iceItem = read(ice);
    TStockStockFamily* own = iceItem->CreateFamilies().Add();
    own->Family.ID = bar;
    iceItem->Families->SetChanged();
    iceItem->SetChanged();
    iceItem->Save();

    for (qint32 i : {lemon, ice, rum})
        drop(punch, i);
    EXPECT_EQ(links(lemon), ids({bar}));
    EXPECT_EQ(links(ice), ids({bar}));
    EXPECT_EQ(links(rum), ids({bar})) << "SOUR still holds it";
    drop(sour, rum);
    EXPECT_TRUE(links(rum).isEmpty());

    // A recipe leaving the family takes it back from its ingredients too.
    row(punch, rum);
    save(punch);
    EXPECT_EQ(links(rum), ids({bar}));
    auto p = read(punch);
    ASSERT_NE(p->CreateFamilies().ObjectByFamilyID(bar), nullptr);
    p->Families->ObjectByFamilyID(bar)->SetRemoved();
    p->SetChanged();
    p->Save();
    EXPECT_TRUE(links(punch).isEmpty());
    EXPECT_TRUE(links(rum).isEmpty());
    EXPECT_EQ(links(lemon), ids({bar}));
}

INSTANTIATE_TEST_SUITE_P(Engines, RecipeFamilyTest, DB_ENGINES);

} // namespace
} // namespace stocktest
