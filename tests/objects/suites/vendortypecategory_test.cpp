// The categories of a vendor type: saved and read back with the type,
// imported, sorted active first, exported when active.
#include "objects/suites/vending.h"
#include "objects/suites/vendortypecategory.h"
#include "tests/objects/suites/suitefixture.h"

using namespace objects::suites;

namespace suitetest {
namespace {

// Seeds three categories and a commission group. The category IDs 41 to 43 differ from the logical
// IDs 1 to 3, so a mix-up of the two shows in the ID lists.
class VendorTypeCategoryTest : public SuiteTest {
protected:
    void SetUp() override {
        SuiteTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the inserts would run on a database that never came up.
        if (HasFatalFailure())
            return;
        Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (41, 1, 'apple'), (42, 2, 'Zebra'), "
                            "(43, 3, 'banana')"));
        Exec(QStringLiteral("insert into tblCommissionGroup (ID, Description) values (7, 'Standard')"));
        // The rows went in by plain SQL, which a category reference list already in memory does
        // not notice.
        if (objects::CategoryRef)
            objects::CategoryRef->MarkForReload();
    }
    // Walks the list under its lock, and casts because the list holds its entries by a base type.
    static QStringList order(TmgrVendorTypeCategory& m) {
        QStringList names;
        auto g = m.LockList();
        for (const auto& o : m.GetList())
            names << static_cast<TVendorTypeCategory*>(o.get())->Category.Description;
        return names;
    }
};

TEST_P(VendorTypeCategoryTest, CategoriesSaveWithTheirTypeSortActiveFirstAndImportExclusively) {
    TVendorType type;
    type.LoadFromReferenceFlag = false;
    type.Description = QStringLiteral("Roaming");
    for (int logical : {1, 2, 3, 2})
        type.GetCategories().AddCategoryByLogicalID(logical); // the second 2 adds nothing
    type.GetCategories().AddCategoryByLogicalID(99);          // no such category
    ASSERT_EQ(type.Categories->GetCount(), 3);
    // Entries stand in the order they were added, so index 1 is logical ID 2 and index 2 is
    // logical ID 3; apple at index 0 stays inactive.
    type.Categories->GetItem(1)->CategoryActive = true; // Zebra
    type.Categories->GetItem(2)->CategoryActive = true; // banana
    type.Categories->GetItem(2)->CommissionGroup.ID = 7;
    type.Save();
    ASSERT_TRUE(type.DB->IsLoaded());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblVendorTypeCategory where VendorTypeID = %1").arg(type.ID)), 3);

    TVendorType back;
    back.LoadFromReferenceFlag = false;
    back.ID = type.ID;
    back.LoadFromDB();
    TmgrVendorTypeCategory& cats = back.GetCategories();
    ASSERT_EQ(cats.GetCount(), 3);
    EXPECT_EQ(cats.GetCategoryIDList(), QStringLiteral("41,42,43"));
    EXPECT_EQ(cats.GetCategoryActiveIDList(), QStringLiteral("42,43"));
    // Active outranks the name, which puts apple last, and banana comes before Zebra only if
    // letter case is ignored.
    cats.SortByCategoryActiveAndDescription();
    EXPECT_EQ(order(cats), (QStringList{QStringLiteral("banana"), QStringLiteral("Zebra"), QStringLiteral("apple")}));
    EXPECT_EQ(cats.GetItem(0)->CommissionGroup.Description, QStringLiteral("Standard"));

    objects::TmgrStockCategory exported;
    exported.LoadFromReferenceFlag = false;
    back.ExportCategories(&exported);
    EXPECT_EQ(exported.GetCount(), 2);

    // An empty list removes every entry; importing brings them back.
    objects::TmgrStockCategory none;
    none.LoadFromReferenceFlag = false;
    // Entries are marked as removed but stay in the list until the type is saved.
    cats.ImportCategoriesExclusive(&none);
    for (int n = 0; n < cats.GetCount(); ++n)
        EXPECT_TRUE(cats.GetItem(n)->IsRemoved());
    // Only the two active categories were exported, so apple keeps its mark and the save leaves 3
    // - 1 = 2 rows.
    cats.ImportCategories(&exported);
    EXPECT_FALSE(cats.ObjectByCategory(exported.GetItem(0))->IsRemoved());
    back.SetChanged();
    back.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblVendorTypeCategory where VendorTypeID = %1").arg(type.ID)), 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, VendorTypeCategoryTest, DB_ENGINES);

} // namespace
} // namespace suitetest
