// Quantity families: their member rows, the summary of the first five
// members, the imports between families, on both engines.
#include <gtest/gtest.h>

#include "objects/stock/quantityfamily.h"
#include "tests/objects/stock/stockfixture.h"

using namespace objects;

namespace stocktest {
namespace {

// Families built here are saved and then read into a second object, so the checks see what the
// table kept, not what was set in memory. The names and amounts come from the caller; the items
// must already be stored, since members refer to them by ID.
class QuantityFamilies : public StockTest {
protected:
    std::unique_ptr<TStockQuantityFamily> family(const QString& name, std::initializer_list<std::pair<qint32, double>> items) {
        auto f = std::make_unique<TStockQuantityFamily>();
        f->Description = name;
        for (auto [stock, amount] : items) {
            TStockQuantityFamilyItem* i = f->GetItems().Add();
            i->StockID = stock;
            i->Amount = amount;
        }
        // The member list is marked changed on its own, apart from the family, because its rows
        // were filled in field by field after Add.
        f->GetItems().SetChanged();
        f->Save();
        EXPECT_TRUE(f->DB->IsLoaded());
        return stored(f->ID);
    }
    // Reads the row from the database and not from the in-memory reference. GetItems is not called
    // here, so the members stay inactive until a test asks for them.
    std::unique_ptr<TStockQuantityFamily> stored(qint32 id) {
        auto f = std::make_unique<TStockQuantityFamily>();
        f->LoadFromReferenceFlag = false;
        f->ID = id;
        f->Load();
        return f;
    }
};

// Six members pass the limit of five named in the summary, so the sixth shows as "...". The first
// amount, 1.0 / 3, comes back as 0.33.
TEST_P(QuantityFamilies, TheSummaryFollowsLoadedMembersOnlyAndAmountsKeepTwoDecimals) {
    std::vector<qint32> s;
    for (int i = 1; i <= 6; ++i)
        s.push_back(storeItem(QStringLiteral("S%1").arg(i), 300 + i)->ID);
    auto f = family(QStringLiteral("Suite pack"), {{s[0], 1.0 / 3}, {s[1], 2}, {s[2], 2}, {s[3], 2}, {s[4], 2}, {s[5], 2}});
    EXPECT_EQ(f->ItemDescriptions, QStringLiteral("Item S1 , Item S2 , Item S3 , Item S4 , Item S5 ..."));
    EXPECT_DOUBLE_EQ(f->GetItems().GetItem(0)->Amount, 0.33);
    // Saved without its members activated: the stored summary stays.
    Exec(QStringLiteral("update tblStockQuantityFamily set ItemDescriptions = 'kept'"));
    // This object never calls GetItems, so its save has no members to build a summary from. The
    // planted text 'kept' would be gone if the save rebuilt it anyway.
    auto again = stored(f->ID);
    again->Description = QStringLiteral("Renamed");
    again->SetChanged();
    again->Save();
    EXPECT_EQ(Text(QStringLiteral("select ItemDescriptions from tblStockQuantityFamily")), QStringLiteral("kept"));
    // A member saved on its own belongs to no family.
    TStockQuantityFamilyItem loose;
    loose.StockID = s[0];
    loose.Save();
    EXPECT_EQ(Number(QStringLiteral("select FamilyID from tblStockQuantityFamilyItem where ID = %1").arg(loose.ID)), 0);
    // The first argument is the family to leave out of the check. With 0 the stored name counts as
    // taken; with the family's own ID it does not, so a family can keep its name.
    EXPECT_TRUE(StockQuantityFamilyNameExists(0, QStringLiteral("Renamed")));
    EXPECT_FALSE(StockQuantityFamilyNameExists(f->ID, QStringLiteral("Renamed")));
}

TEST_P(QuantityFamilies, ImportsCopyAmountsOnlyIntoLiveMembersAndKeepWhatEveryFamilyHolds) {
    const qint32 a = storeItem(QStringLiteral("A"), 401)->ID, b = storeItem(QStringLiteral("B"), 402)->ID,
                 c = storeItem(QStringLiteral("C"), 403)->ID;
    auto mine = family(QStringLiteral("Mine"), {{a, 1}, {b, 1}});
    auto theirs = family(QStringLiteral("Theirs"), {{a, 5}, {b, 6}, {c, 7}});
    // B is only marked removed in memory and never saved. The import then gives A the 5, leaves B
    // at its old 1, and does not add C, which only the other family holds.
    mine->GetItems().ObjectByStock(b)->SetRemoved();
    mine->GetItems().ImportStockQuantityFamilyItemAmounts(theirs->GetItems());
    EXPECT_DOUBLE_EQ(mine->GetItems().ObjectByStock(a)->Amount, 5);
    EXPECT_DOUBLE_EQ(mine->GetItems().ObjectByStock(b)->Amount, 1);
    EXPECT_EQ(mine->GetItems().ObjectByStock(c), nullptr);

    auto first = family(QStringLiteral("First"), {{a, 2}, {b, 3}});
    auto second = family(QStringLiteral("Second"), {{a, 1}, {b, 1}, {c, 1}});
    TStockQuantityFamily merged;
    std::vector<TStockQuantityFamily*> all{first.get(), second.get()};
    // The empty target takes the members common to all the families, with the first family's
    // amounts: {A 2, B 3} and {A 1, B 1, C 1} give A and B, and B has 3, not 1.
    merged.ImportInclusiveFamilies(all);
    ASSERT_EQ(merged.GetItems().GetCount(), 2);
    EXPECT_DOUBLE_EQ(merged.GetItems().ObjectByStock(b)->Amount, 3);
    // Against a family without B only A stays.
    auto onlyA = family(QStringLiteral("Only A"), {{a, 1}});
    // A single family narrows what the target already holds instead of starting again.
    merged.ImportInclusiveFamily(*onlyA);
    ASSERT_EQ(merged.GetItems().GetCount(), 1);
    EXPECT_EQ(merged.GetItems().GetItem(0)->StockID, a);
}

INSTANTIATE_TEST_SUITE_P(Engines, QuantityFamilies, DB_ENGINES);

} // namespace
} // namespace stocktest
