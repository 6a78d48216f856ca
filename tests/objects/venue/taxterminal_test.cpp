/*
 * Seeds database rows with plain SQL or saves objects, then checks that the tax, exclusion, port
 * category and terminal type classes read, change and store them as expected. Checks look at both
 * sides: what a manager holds in memory and what row counts in the tables say after a save. The
 * reference lists and the application type are shared state, so rows inserted by SQL are followed
 * by a reload mark, and the test that changes the type sets it to atNone afterwards. Each case
 * runs once for every engine parameter.
 */
#include "framework/app/appmgr.h"
#include "objects/venue/taxlevel.h"
#include "objects/venue/terminaltype.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects;
using namespace objects::venue;

namespace venuetest {
namespace {

class TaxTerminalTest : public VenueTest {
protected:
    // Category rows: ID = 100 + logical number.
    void storeCategories(std::initializer_list<int> numbers) {
        // For n = 7 this gives ID 107, LogicalID 7 and 'Cat 7'; the second arg fills both places
        // of %2. ID and logical number differ on purpose in the checks: a mix-up of the two cannot
        // pass unnoticed.
        for (int n : numbers)
            Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (%1, %2, 'Cat %2')")
                     .arg(100 + n)
                     .arg(n));
        // The insert went past the objects, so a reference list that was already filled would not
        // know the new rows.
        StockCategoryRef->MarkForReload();
    }
    void storeTaxLevels(std::initializer_list<int> ids) {
        // Unlike categories, a tax level here has the same number as ID and LogicalID, since the
        // single arg fills every %1.
        for (int id : ids)
            Exec(QStringLiteral("insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, "
                                "DisplayTax, Active, IsGross) values (%1, %1, 'Tax %1', 0, 10, 0, 'Y', 'Y', 'N')")
                     .arg(id));
        TaxLevelRef->MarkForReload();
    }
    static QList<qint32> ids(TBASEObjectManager& m) {
        QList<qint32> out;
        for (const auto& o : m.GetList())
            out << o->ID;
        // QList compares element by element, so sorting keeps the checks independent of the order
        // in which rows are loaded.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_P(TaxTerminalTest, TaxLevelRangesFollowTheApplicationTypeInTheTableAndTheReference) {
    storeTaxLevels({1, 4, 5, 49, 50, 51});
    // The seeded IDs sit on the edges of the ranges: 4 is in and 5 out for the first two types, 50
    // is in and 51 out for the third.
    const struct { framework::TApplicationType type; QList<qint32> ids; } cases[] = {
        {framework::atNone, {1, 4}}, {framework::atPalomir, {1, 4}}, {framework::atOrvaneCorporate, {1, 4, 5, 49, 50}}};
    for (const auto& c : cases) {
        framework::AppMgr->ApplicationType = c.type;
        for (bool fromReference : {true, false}) {
            // The reference may still hold the levels loaded for the previous type, so it is
            // marked again after each switch.
            TaxLevelRef->MarkForReload();
            TmgrTaxLevel levels;
            levels.LoadFromReferenceFlag = fromReference;
            levels.Load();
            EXPECT_EQ(ids(levels), c.ids) << int(c.type) << fromReference;
        }
    }
    // AppMgr outlives this test, and the lookups below also depend on the 1 to 4 range.
    framework::AppMgr->ApplicationType = framework::atNone;
    TmgrTaxLevel filtered;
    // Only 4 selects a level; the text that is no number and the negative one neither match nor
    // spoil the filter.
    filtered.Filter.LogicalIDList = QStringLiteral("4,x,-1");
    filtered.Load();
    EXPECT_EQ(ids(filtered), QList<qint32>{4});
    // Code is in memory only: a loaded manager finds nothing by it.
    TmgrTaxLevel all;
    EXPECT_EQ(all.ObjectByCode(QStringLiteral("Tax 1")), nullptr);
    // Load is never called on this manager, so a lookup has to fill the list by itself.
    EXPECT_NE(all.ObjectByLogicalID(4), nullptr);
}

TEST_P(TaxTerminalTest, TaxLevelStoresRateWithTwoDecimalsItsStyleAndFlags) {
    TTaxStyle style;
    // Quotes and a double dash mean something in SQL; the text must come back unchanged.
    style.Description = QStringLiteral("Included 'VAT' --");
    style.IncludedInItemPrice = true;
    style.Save();
    ASSERT_GT(style.ID, 0);

    TTaxLevel t;
    EXPECT_TRUE(t.DisplayTax);
    EXPECT_TRUE(t.Active);
    EXPECT_TRUE(t.GetIsNett());
    t.LogicalID = 1;
    t.Description = QStringLiteral("Standard");
    t.TaxStyle.ID = style.ID;
    t.Rate = 12.5;
    t.IsGross = true;
    t.DisplayTax = false;
    TSQLStrings values;
    t.DB->SetObjectStrings(values);
    // The fourth and fifth values are Rate and MinThreshold, written with a dot and two decimals
    // even when zero.
    EXPECT_EQ(values.Literal().mid(3, 2), (QStringList{QStringLiteral("12.50"), QStringLiteral("0.00")}));
    t.Save();
    ASSERT_FALSE(t.DB->IsSaveErr());
    ASSERT_EQ(t.ID, 1) << Number(QStringLiteral("select count(*) from tblTaxLevel"));

    TmgrTaxLevel m;
    TTaxLevel* read = m.ObjectByLogicalID(1);
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->Rate, 12.5);
    EXPECT_TRUE(read->IsGross);
    EXPECT_FALSE(read->GetIsNett());
    EXPECT_FALSE(read->DisplayTax);
    EXPECT_TRUE(read->Active);
    EXPECT_EQ(read->TaxStyle.Description, style.Description);
    EXPECT_TRUE(read->TaxStyle.IncludedInItemPrice);
    // With the tax included, 112.5 at 12.5 % holds 112.5 - 112.5 / 1.125 = 12.5. With it excluded,
    // as set next, 100 * 0.125 gives the same 12.5.
    EXPECT_NEAR(read->TaxOn(112.5), 12.5, 1e-9);
    read->TaxStyle.IncludedInItemPrice = false;
    EXPECT_NEAR(read->TaxOn(100), 12.5, 1e-9);

    // The first argument is an ID to leave out of the search: 0 leaves out none, while the level's
    // own ID keeps it from clashing with itself.
    EXPECT_TRUE(TaxLevelNameExists(0, QStringLiteral("Standard")));
    EXPECT_FALSE(TaxLevelNameExists(t.ID, QStringLiteral("Standard")));
    EXPECT_TRUE(TaxLevelLogicalIDExists(0, 1));
    EXPECT_TRUE(TaxStyleNameExists(0, style.Description));
    TmgrTaxStyle styles;
    EXPECT_NE(styles.ObjectByDescription(style.Description), nullptr);
    EXPECT_EQ(styles.ObjectByDescription(QStringLiteral("included 'vat' --")), nullptr);

    TTaxLevel bad;
    bad.LogicalID = 2;
    // A rate that is not a number must stop the save, so the row count stays at 1.
    bad.Rate = std::numeric_limits<double>::quiet_NaN();
    bad.Save();
    EXPECT_NE(bad.DB->State, psLoaded);
    EXPECT_EQ(rowCount(kTaxLevelTable), 1);

    // New levels take the free numbers of the range; with all four used
    // the save fails and stores nothing.
    for (int n = 2; n <= 5; ++n) {
        TTaxLevel more;
        more.LogicalID = n;
        more.Save();
        if (n <= 4)
            EXPECT_EQ(more.ID, n);
        else
            EXPECT_TRUE(more.DB->IsSaveErr());
    }
    EXPECT_EQ(rowCount(kTaxLevelTable), 4);
}

TEST_P(TaxTerminalTest, TaxExclusionListsFollowTheirTextsAndAreSavedWithTheTaxLevel) {
    storeCategories({3, 7, 9});
    Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (2, 'Happy hour')"));
    TTaxLevel t;
    t.LogicalID = 1;
    t.Description = QStringLiteral("Standard");
    // Both objects in this test make this call before they touch their exclusion lists; keep that
    // order.
    t.ActivateSubjects(true, false);
    t.CategoriesEx->SetLogicalIDList(QStringLiteral("3,7,9"));
    // The seeded price level has no LogicalID, so the 2 in this text is matched with its ID.
    t.PriceLevelsEx->SetLogicalIDList(QStringLiteral("2"));
    EXPECT_EQ(t.CategoriesEx->GetLogicalIDList(), QStringLiteral("3,7,9"));
    t.Save();
    ASSERT_FALSE(t.DB->IsSaveErr());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTaxLevelCategoryEx where TaxLevelID = %1").arg(t.ID)), 3);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTaxLevelPriceLevelEx where TaxLevelID = %1 and "
                                    "PriceLevelID = 2")
                         .arg(t.ID)),
              1);

    TTaxLevel read;
    // Reading from the table instead of the reference shows what was really stored.
    read.LoadFromReferenceFlag = false;
    read.ID = t.ID;
    read.Load();
    read.ActivateSubjects(true, false);
    ASSERT_EQ(read.CategoriesEx->GetCount(), 3);
    EXPECT_EQ(read.PriceLevelsEx->GetLogicalIDList(), QStringLiteral("2"));
    EXPECT_EQ(read.PriceLevelsEx->GetItem(0)->PriceLevel.Description, QStringLiteral("Happy hour"));
    // The arguments are a category ID and a price level ID, and one exclusion is enough. 107 is
    // excluded category 7; 150 is not listed, so it fails only with price level 2.
    EXPECT_FALSE(read.AppliesTo(107, 1));
    EXPECT_FALSE(read.AppliesTo(150, 2));
    EXPECT_TRUE(read.AppliesTo(150, 1));

    // "3,9" removes only 7 and adds nothing; 7 removed stays removed when
    // the next text names it again, with no second entry.
    read.CategoriesEx->SetLogicalIDList(QStringLiteral("3, 9"));
    // GetCount still includes the entry marked as removed; its row goes only with the save below,
    // which leaves 2.
    EXPECT_EQ(read.CategoriesEx->GetCount(), 3);
    int removed = 0;
    for (const auto& o : read.CategoriesEx->GetList())
        if (o->IsRemoved()) {
            ++removed;
            EXPECT_EQ(static_cast<TTaxLevelCategoryEx*>(o.get())->Category.LogicalID, 7);
        }
    EXPECT_EQ(removed, 1);
    read.CategoriesEx->SetLogicalIDList(QStringLiteral("3,7,9"));
    EXPECT_EQ(read.CategoriesEx->GetCount(), 3);
    read.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTaxLevelCategoryEx where TaxLevelID = %1").arg(t.ID)), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTaxLevelCategoryEx where CategoryID = 107")), 0);

    // Removing the tax level removes its entries.
    read.SetRemoved();
    read.Save();
    // Whole tables are counted, so an entry left behind under another tax level ID would show as
    // well.
    EXPECT_EQ(rowCount(kTaxLevelTable), 0);
    EXPECT_EQ(rowCount(kTaxLevelCategoryExTable), 0);
    EXPECT_EQ(rowCount(kTaxLevelPriceLevelExTable), 0);
}

TEST_P(TaxTerminalTest, ExclusionAndPortCategoryTextsSkipWhatIsNoCategoryNumber) {
    storeCategories({3, 5, 7});
    // 2147483648 is one past the largest signed 32-bit number, and category 4 is not seeded, so
    // both are skipped. " 5 ,3,5" shows that blanks are trimmed, the order of the text is kept and
    // a repeated number counts once.
    const struct { const char* text; QString got; } cases[] = {
        {"3,,x,0", QStringLiteral("3")}, {"", QString()}, {",,", QString()}, {"-0,-1,abc", QString()},
        {"2147483648,3", QStringLiteral("3")}, {"3,4", QStringLiteral("3")}, {" 5 ,3,5", QStringLiteral("5,3")}};
    for (const auto& c : cases) {
        TmgrTaxLevelCategoryEx ex;
        ex.SetLogicalIDList(QString::fromUtf8(c.text));
        EXPECT_EQ(ex.GetLogicalIDList(), c.got) << c.text;
        TmgrTillPortCategory port;
        port.SetLogicalIDList(QString::fromUtf8(c.text));
        EXPECT_EQ(port.GetLogicalIDList(), c.got) << c.text;
    }
    TTaxLevel any;
    any.LogicalID = 0;
    // A failed conversion in Qt yields 0, which would wrongly match logical ID 0 if the result
    // were not checked; a written 0 does match.
    EXPECT_FALSE(any.LogicalIDExistsInIDList(QStringLiteral("-1,abc")));
    EXPECT_TRUE(any.LogicalIDExistsInIDList(QStringLiteral("x,0")));

    // The plain link kind lists category IDs.
    TmgrTaxLevelCategory plain;
    plain.SetLogicalIDList(QStringLiteral("103,x,999"));
    EXPECT_EQ(plain.GetLogicalIDList(), QStringLiteral("103"));
}

TEST_P(TaxTerminalTest, PortCategoriesKeepRemovedLinksUntilSavedAndDeleteUnselectedOnes) {
    storeCategories({3, 5, 7});
    TTerminalType port; // any object with an ID stands for the owning port
    port.ID = 42;
    {
        // This manager ends with the block, so the next one can get its links only from the table.
        TmgrTillPortCategory links;
        links.TillPort = &port;
        links.SetLogicalIDList(QStringLiteral("5,7"));
        links.Save();
    }
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillPortCategory where TillPortID = 42")), 2);
    TmgrTillPortCategory links;
    links.TillPort = &port;
    links.Load();
    ASSERT_EQ(links.GetCount(), 2);
    // Against the loaded 5 and 7, this text keeps 5, marks 7 as removed and appends 3. The list
    // text still shows 7 until the save, hence "5,7,3".
    links.SetLogicalIDList(QStringLiteral("3,5"));
    EXPECT_EQ(links.GetLogicalIDList(), QStringLiteral("5,7,3"));
    TStockCategory five;
    // Only the ID is set, so the lookup has to compare category IDs; 105 is category 5.
    five.ID = 105;
    ASSERT_NE(links.ObjectByCategory(five), nullptr);
    links.ObjectByCategory(five)->Selected = false;
    // Link 7 goes because it was removed, 5 because it is no longer selected, and the new 3 is
    // stored as category ID 103.
    links.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblTillPortCategory where TillPortID = 42")), 1);
    EXPECT_EQ(Number(QStringLiteral("select CategoryID from tblTillPortCategory where TillPortID = 42")), 103);
    // Port 42 still has a link at this point, so an empty list for port 43 proves that loading is
    // limited to the owner.
    TmgrTillPortCategory other;
    TTerminalType otherPort;
    otherPort.ID = 43;
    other.TillPort = &otherPort;
    other.Load();
    EXPECT_EQ(other.GetCount(), 0);
    // An empty text removes every link.
    TmgrTillPortCategory again;
    again.TillPort = &port;
    again.Load();
    again.SetLogicalIDList(QString());
    again.Save();
    EXPECT_EQ(rowCount(kTillPortCategoryTable), 0);
}

TEST_P(TaxTerminalTest, TerminalAndPortTypesShareTheRowKindsTableAndAnswerTheMenuSystem) {
    for (int id : {1, 9})
        Exec(QStringLiteral("insert into tblTerminalType (ID, LogicalID, Description, Disabled) values (%1, %1, "
                            "'Type %1', 'N')")
                 .arg(id));
    TerminalTypeRef->MarkForReload();
    TmgrTerminalType types;
    types.Load();
    ASSERT_EQ(types.GetCount(), 2);
    EXPECT_TRUE(types.ByID(9)->GetUseMenuSystem());
    EXPECT_FALSE(types.ByID(1)->GetUseMenuSystem());
    // Code is never stored: an empty code finds the first type.
    EXPECT_EQ(types.ObjectByCode(QString()), types.GetItem(0));
    EXPECT_EQ(types.ObjectByCode(QStringLiteral("x")), nullptr);

    TPortType p;
    p.Description = QStringLiteral("Kitchen 'printer'");
    p.Disabled = true;
    p.Save();
    ASSERT_GT(p.ID, 0);
    TmgrPortType ports;
    ports.Load();
    // Two terminal types are stored as well, so a count of 1 shows that they are not taken for
    // port types.
    ASSERT_EQ(ports.GetCount(), 1);
    EXPECT_TRUE(ports.GetItem(0)->Disabled);
    EXPECT_TRUE(PortTypeNameExists(0, p.Description));
    EXPECT_FALSE(PortTypeNameExists(p.ID, p.Description));
    EXPECT_TRUE(TerminalTypeNameExists(0, QStringLiteral("Type 9")));
    // The name check is case-sensitive: 'Type 9' is stored, 'type 9' counts as free.
    EXPECT_FALSE(TerminalTypeNameExists(0, QStringLiteral("type 9")));
}

INSTANTIATE_TEST_SUITE_P(Engines, TaxTerminalTest, DB_ENGINES);

} // namespace
} // namespace venuetest
