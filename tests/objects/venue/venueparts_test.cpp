/*
 * Tests departments, upsizes, promotion items and countries on the engines named by DB_ENGINES.
 * Rows written with raw SQL bypass the shared references, so a helper or test that adds them marks
 * the reference for reload before objects use it. Many checks run twice, once from the reference
 * and once from the table, and expect the same answer. Texts with quotes and double dashes go
 * through the objects to show that they are stored as plain data.
 */
#include <limits>

#include "objects/venue/country.h"
#include "objects/venue/clerk.h"
#include "objects/venue/department.h"
#include "objects/venue/pricelevel.h"
#include "objects/venue/promoitem.h"
#include "objects/venue/rule.h"
#include "objects/venue/stockcategory.h"
#include "objects/venue/systemoption.h"
#include "tests/objects/venue/venuefixture.h"

using namespace framework::bo;
using namespace objects::venue;

namespace venuetest {
namespace {

class DepartmentTest : public VenueTest {
protected:
    // Stores one live department, 31, and one marked deleted, 32. The reload mark is needed
    // because the reference does not see raw inserts.
    void storeDepartments() {
        Exec(QStringLiteral("insert into tblDepartment (ID, Description, IsDeleted) values (31, 'Bars', 'N')"));
        Exec(QStringLiteral("insert into tblDepartment (ID, Description, IsDeleted) values (32, 'Gone', 'Y')"));
        DepartmentRef->MarkForReload();
    }
    // Replaces the option row, so a test can call it repeatedly for one ID without leaving
    // duplicates. The value is placed between quotes as it is, so it must not contain a quote
    // itself.
    void setOption(qint32 id, const QString& value) {
        Exec(QStringLiteral("delete from tblSystemOption where ID = %1").arg(id));
        Exec(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (%1, '%2', 'Department')")
                 .arg(id)
                 .arg(value));
        objects::SystemOptionRef->MarkForReload();
    }
    QString option(qint32 id) { return Text(QStringLiteral("select Value from tblSystemOption where ID = %1").arg(id)); }
};

TEST_P(DepartmentTest, GlobalDepartmentIsTheOneOption74NamesWhenItIsNotDeleted) {
    storeDepartments();
    // There are three outcomes. A live department is loaded, with blanks around its ID ignored. An
    // ID of a deleted or missing department, 32 or 33, clears the object to ID 0. A value that is
    // no positive number, such as "7a" or "-1", leaves the object untouched.
    const struct {
        const char* value;
        bool found;
        qint32 id; // -1: the department is left as it was
    } cases[] = {
        {"31", true, 31}, {" 31 ", true, 31}, {"32", false, 0}, {"33", false, 0},
        {"", false, -1},  {"0", false, -1},   {"7a", false, -1}, {"-1", false, -1},
    };
    for (const auto& c : cases) {
        setOption(kGlobalDepartmentOption, QString::fromLatin1(c.value));
        for (bool fromReference : {true, false}) {
            TDepartment d;
            d.LoadFromReferenceFlag = fromReference;
            // The preset ID and description make it possible to tell an object that was cleared
            // from one that was left alone.
            d.ID = 99;
            d.Description = QStringLiteral("Kept");
            EXPECT_EQ(DepartmentGlobal(d), c.found) << c.value << fromReference;
            EXPECT_EQ(d.ID, c.id < 0 ? 99 : c.id) << c.value << fromReference;
            if (c.found) {
                EXPECT_EQ(d.Description, QStringLiteral("Bars"));
            } else if (c.id < 0) {
                EXPECT_EQ(d.Description, QStringLiteral("Kept"));
            }
        }
    }
}

TEST_P(DepartmentTest, OrvaneDepartmentIsMadeWhenOption122NamesNoneAndLoadedAfterwards) {
    storeDepartments();
    qint64 made = 0;
    // None of these values names a live department: 32 exists but is deleted. The option row
    // itself is present each time, which is what lets the new ID be stored.
    for (const char* value : {"", "0", "32", "word"}) {
        setOption(kOrvaneDepartmentOption, QString::fromLatin1(value));
        TDepartment d;
        ASSERT_TRUE(DepartmentOrvane(d)) << value;
        ++made;
        // The highest ID stored by hand is 32, so a larger one shows a new row rather than the
        // deleted one brought back.
        EXPECT_GT(d.ID, 32) << value;
        EXPECT_EQ(d.Description, kOrvaneDepartmentDescription);
        EXPECT_EQ(option(kOrvaneDepartmentOption), QString::number(d.ID)) << value;
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblDepartment where Description = 'Orvane Corporate Department'")),
                  made);
        // The second call must find the department through the option just written, so the count
        // does not grow. Each pass resets the option and makes one more, which is why made rises
        // from 1 to 4.
        TDepartment again;
        ASSERT_TRUE(DepartmentOrvane(again));
        EXPECT_EQ(again.ID, d.ID);
        EXPECT_EQ(Number(QStringLiteral("select count(*) from tblDepartment where Description = 'Orvane Corporate Department'")),
                  made);
    }
    setOption(kOrvaneDepartmentOption, QStringLiteral("31"));
    TDepartment named;
    ASSERT_TRUE(DepartmentOrvane(named));
    EXPECT_EQ(named.ID, 31);
    // A department the option already names is used as it is, and its description is not replaced.
    EXPECT_EQ(named.Description, QStringLiteral("Bars"));
}

// Without a row for option 122 the new ID cannot be stored: nothing is kept.
TEST_P(DepartmentTest, OrvaneDepartmentThatCannotBeNamedByItsOptionIsNotKept) {
    storeDepartments();
    TDepartment d;
    EXPECT_FALSE(DepartmentOrvane(d));
    EXPECT_EQ(d.ID, 0);
    // Just the two departments stored by hand remain, so the new row is gone from the table and
    // not merely hidden.
    EXPECT_EQ(rowCount(kDepartmentTable), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSystemOption where ID = 122")), 0);
    // The list is read afresh so that it shows the table's state. It holds one entry because
    // deleted department 32 is left out.
    DepartmentRef->MarkForReload();
    TmgrDepartment all;
    all.Load();
    EXPECT_EQ(all.GetCount(), 1);
}

// A department that cannot be inserted is not named by option 122 either.
TEST_P(DepartmentTest, OrvaneDepartmentWhoseInsertFailsLeavesTheOptionAsItWas) {
    setOption(kOrvaneDepartmentOption, QStringLiteral("32"));
    // With its table gone the department cannot be inserted, while the option could still be
    // written. That separates this case from the one before.
    Exec("drop table tblDepartment");
    DepartmentRef->MarkForReload();
    TDepartment d;
    EXPECT_FALSE(DepartmentOrvane(d));
    EXPECT_EQ(d.ID, 0);
    EXPECT_EQ(option(kOrvaneDepartmentOption), QStringLiteral("32"));
}

TEST_P(DepartmentTest, PriceLevelNamesAreCompletedRestoredAndDeletedWithTheDepartment) {
    // Six price levels exist but the department gets names for four, which leaves levels 5 and 6
    // to be completed later.
    for (int n = 1; n <= 6; ++n)
        Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (%1, 'Level %1')").arg(n));
    objects::PriceLevelRef->MarkForReload();
    TDepartment d;
    d.Description = QStringLiteral("Bar's --");
    d.ActivateSubjects(true, false);
    for (int n = 1; n <= 4; ++n) {
        TDepartmentPriceLevel* e = d.PriceLevels->Add();
        objects::ReadPriceLevels();
        // Fills the entry's price level from the levels read just before, so that the entry refers
        // to level n by its ID.
        objects::LoadPriceLevel(e->PriceLevel, n);
        e->PriceLevelDescription = QStringLiteral("Bar %1").arg(n);
    }
    d.PriceLevels->SetChanged();
    d.Save();
    ASSERT_GT(d.ID, 0);
    // A new department's entries carry the ID its own insert gave it.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblDepartmentPriceLevel where DepartmentID = %1").arg(d.ID)), 4);

    TDepartment read;
    read.ID = d.ID;
    read.Load();
    ASSERT_TRUE(read.DB->IsLoaded());
    EXPECT_EQ(read.Description, d.Description);
    read.ActivateSubjects(true, false);
    ASSERT_EQ(read.PriceLevels->GetCount(), 4);
    // An ID is enough here, because entries are found by the ID of their price level.
    objects::TPriceLevel two;
    two.ID = 2;
    TDepartmentPriceLevel* second = read.PriceLevels->ObjectByPriceLevel(two);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->PriceLevel.Description, QStringLiteral("Level 2"));
    second->SetRemoved();
    EXPECT_EQ(read.PriceLevels->ObjectByPriceLevel(two), second); // removed ones are found

    // The list variant adds what is missing but marks nothing.
    TmgrDepartmentPriceLevel listed;
    listed.Department = &read;
    listed.Load();
    listed.LoadPriceLevels();
    EXPECT_EQ(listed.GetCount(), 6);
    EXPECT_FALSE(listed.IsChanged());

    // Restores the removed entry for level 2 and adds levels 5 and 6. Unlike the list variant, it
    // marks the list as changed, so the Save that follows has something to write.
    read.CompletePriceLevels();
    ASSERT_EQ(read.PriceLevels->GetCount(), 6);
    EXPECT_FALSE(second->IsRemoved());
    EXPECT_TRUE(read.PriceLevels->IsChanged());
    read.Save();
    // A restored entry keeps the department's own name, Bar 2, while an added one starts with the
    // price level's name, as level 5 shows below.
    EXPECT_EQ(Text(QStringLiteral("select PriceLevelDescription from tblDepartmentPriceLevel where DepartmentID = %1 and "
                                  "PriceLevelID = 2")
                       .arg(d.ID)),
              QStringLiteral("Bar 2"));
    EXPECT_EQ(Text(QStringLiteral("select PriceLevelDescription from tblDepartmentPriceLevel where DepartmentID = %1 and "
                                  "PriceLevelID = 5")
                       .arg(d.ID)),
              QStringLiteral("Level 5"));
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblDepartmentPriceLevel where DepartmentID = %1").arg(d.ID)), 6);

    EXPECT_TRUE(DepartmentDescriptionExists(0, d.Description));
    // The first argument leaves one department out of the search, so a department does not clash
    // with itself.
    EXPECT_FALSE(DepartmentDescriptionExists(d.ID, d.Description));
    TmgrDepartment all;
    EXPECT_NE(all.ObjectByDescription(d.Description), nullptr);
    // The lookup by description distinguishes case.
    EXPECT_EQ(all.ObjectByDescription(d.Description.toUpper()), nullptr);

    // Removed with its subjects: the row stays, marked, its names go.
    read.SetRemoved();
    read.Save();
    EXPECT_EQ(Text(QStringLiteral("select IsDeleted from tblDepartment where ID = %1").arg(d.ID)), QStringLiteral("Y"));
    EXPECT_EQ(rowCount(kDepartmentPriceLevelTable), 0);
    // The description check ignores departments marked deleted, but the name check on the next
    // line still counts them.
    EXPECT_FALSE(DepartmentDescriptionExists(0, d.Description));
    EXPECT_TRUE(DepartmentNameExists(0, d.Description));
}

class UpsizePromoTest : public VenueTest {
protected:
    // A category's ID is its number plus 100, so category 7 has ID 107. Code that takes one for
    // the other finds nothing or the wrong row.
    void storeCategories() {
        for (int n : {3, 5, 7})
            Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (%1, %2, 'Cat %2')")
                     .arg(100 + n)
                     .arg(n));
        StockCategoryRef->MarkForReload();
    }
};

TEST_P(UpsizePromoTest, UpsizesAreNumberedStoredWithTheirOffsetAndFilteredByLenientLists) {
    storeCategories();
    // The numbers leave a gap at 3, and GenerateLogicalID below must return it instead of going on
    // to 5.
    for (int n : {1, 2, 4}) {
        TUpsize stored;
        stored.LogicalID = n;
        stored.Description = QStringLiteral("Up %1").arg(n);
        stored.Save();
    }
    TUpsize u;
    ASSERT_TRUE(u.GenerateLogicalID());
    EXPECT_EQ(u.LogicalID, 3);
    u.Description = QStringLiteral("Large 'double' --");
    u.Category.ID = 107;
    u.Offset = -2;
    u.Save();
    ASSERT_FALSE(u.DB->IsSaveErr());
    ASSERT_GT(u.ID, 0);
    TUpsize seven;
    seven.LogicalID = 7;
    seven.Description = QStringLiteral("Jug");
    seven.Category.ID = 105;
    seven.Offset = 40;
    seven.Save();

    // An empty text means no filter, while ",," is a filter without numbers and selects nothing.
    // 2147483648 is one more than a qint32 can hold and is skipped, not wrapped round. Blanks
    // around a number are ignored.
    const struct {
        const char* list;
        QList<qint32> numbers;
    } cases[] = {
        {"3,7,word", {3, 7}}, {"", {1, 2, 3, 4, 7}}, {",,", {}}, {"-0,2147483648", {}}, {" 4 ,x", {4}},
    };
    for (bool fromReference : {true, false})
        for (const auto& c : cases) {
            TmgrUpsize m;
            m.LoadFromReferenceFlag = fromReference;
            m.Filter.LogicalIDList = QString::fromLatin1(c.list);
            m.Load();
            QList<qint32> got;
            for (int i = 0; i < m.GetCount(); ++i)
                got << m.GetItem(i)->LogicalID;
            // The order of the list is not part of this check, so the numbers are sorted before
            // they are compared.
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, c.numbers) << c.list << fromReference;
        }
    TmgrUpsize all;
    TUpsize* read = all.ObjectByLogicalID(3);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Description, u.Description);
    EXPECT_EQ(read->Offset, -2);
    // The upsize stored category ID 107, and reading it back brings the category's number and
    // description too.
    EXPECT_EQ(read->Category.LogicalID, 7);
    EXPECT_EQ(read->Category.Description, QStringLiteral("Cat 7"));
    EXPECT_TRUE(read->LogicalIDExistsInIDList(QStringLiteral("x,3")));
    // Items are compared as whole numbers: neither -3 nor "03a" counts as 3.
    EXPECT_FALSE(read->LogicalIDExistsInIDList(QStringLiteral("-3,03a")));
    // Text that is not entirely a number sets 0, so the leading 7 is not used. These calls change
    // the object in memory and do not save it.
    read->SetLogicalIDAsString(QStringLiteral("7a"));
    EXPECT_EQ(read->LogicalID, 0);
    read->SetLogicalIDAsString(QStringLiteral("12"));
    EXPECT_EQ(read->GetLogicalIDAsString(), QStringLiteral("12"));
    EXPECT_TRUE(UpsizeLogicalIDExists(0, 7));
    EXPECT_FALSE(UpsizeLogicalIDExists(seven.ID, 7));
    EXPECT_TRUE(UpsizeNameExists(0, u.Description));
    EXPECT_FALSE(UpsizeNameExists(u.ID, u.Description));
}

TEST_P(UpsizePromoTest, PromotionItemsKeepTwoDecimalAmountsAndTheirCategoryLists) {
    storeCategories();
    Exec(QStringLiteral("insert into tblStock (ID, Description) values (501, 'Cola')"));
    TPromoItem p;
    p.LogicalID = 4;
    p.Description = QStringLiteral("Happy 'hour' --");
    p.Stock.ID = 501;
    p.Amount = 2.5;
    TSQLStrings values;
    p.DB->SetObjectStrings(values);
    // The amount is the last value written and has exactly two decimals, so 2.5 becomes 2.50.
    EXPECT_EQ(values.Literal().last(), QStringLiteral("2.50"));
    p.ActivateSubjects(true, false);
    EXPECT_EQ(p.Categories->GetLogicalIDList(), QString());
    // The list takes category numbers, which are turned into the IDs the link rows need.
    p.Categories->SetLogicalIDList(QStringLiteral("5,7"));
    p.Save();
    ASSERT_FALSE(p.DB->IsSaveErr());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPromoItemCategory where PromoItemID = %1").arg(p.ID)), 2);

    TmgrPromoItem all;
    TPromoItem* read = all.ObjectByLogicalID(4);
    ASSERT_NE(read, nullptr);
    EXPECT_DOUBLE_EQ(read->Amount, 2.5);
    EXPECT_EQ(read->Stock.Description(), QStringLiteral("Cola"));
    read->ActivateSubjects(true, false);
    EXPECT_EQ(read->Categories->GetLogicalIDList(), QStringLiteral("5,7"));
    read->Categories->SetLogicalIDList(QStringLiteral("3,5"));
    // Category 5 is kept, 7 is marked removed but stays at its place, and 3 is appended. The text
    // therefore still shows 7 until the item is saved and read again.
    EXPECT_EQ(read->Categories->GetLogicalIDList(), QStringLiteral("5,7,3"));
    EXPECT_TRUE(read->Categories->GetItem(1)->IsRemoved());
    EXPECT_TRUE(read->Categories->IsChanged());
    // A removed entry still holds its number; 0, words and numbers no
    // category has add nothing.
    read->Categories->AddCategoryStubByID(7);
    read->Categories->SetLogicalIDList(QStringLiteral("3,5,0,x,9"));
    EXPECT_EQ(read->Categories->GetLogicalIDList(), QStringLiteral("5,7,3"));
    read->Save();
    // One row is deleted and one is added, so the count remains 2, now for categories 5 and 3.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPromoItemCategory where PromoItemID = %1").arg(p.ID)), 2);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPromoItemCategory where CategoryID = 0")), 0);

    TPromoItem single;
    // Reads from the table instead of the reference, which shows what was actually stored.
    single.LoadFromReferenceFlag = false;
    single.ID = p.ID;
    single.Load();
    EXPECT_EQ(single.Stock.Description(), QStringLiteral("Cola"));
    single.ActivateSubjects(true, false);
    EXPECT_EQ(single.Categories->GetLogicalIDList(), QStringLiteral("3,5")); // in category order

    TPromoItem apple;
    apple.Description = QStringLiteral("apple");
    apple.LogicalID = 5;
    apple.Save();
    TPromoItem banana;
    banana.Description = QStringLiteral("Banana");
    banana.LogicalID = 6;
    banana.Save();
    TmgrPromoItem sorted;
    sorted.Load();
    sorted.SortByDescription();
    ASSERT_EQ(sorted.GetCount(), 3);
    // By character code the capital B would come before the small a, so this order shows that
    // sorting ignores case.
    EXPECT_EQ(sorted.GetItem(0)->Description, QStringLiteral("apple"));
    EXPECT_EQ(sorted.GetItem(1)->Description, QStringLiteral("Banana"));
    // A promotion item is found by its description here, since the test sets no separate code.
    EXPECT_NE(sorted.ObjectByCode(QStringLiteral("Banana")), nullptr);
    EXPECT_EQ(sorted.ObjectByDescription(QStringLiteral("banana")), nullptr);
    EXPECT_TRUE(PromoItemNameExists(0, p.Description));
    EXPECT_FALSE(PromoItemNameExists(p.ID, p.Description));
    EXPECT_TRUE(PromoItemLogicalIDExists(0, 6));

    // Removed once its categories are loaded: both go.
    single.SetRemoved();
    single.Save();
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblPromoItem where ID = %1").arg(p.ID)), 0);
    EXPECT_EQ(rowCount(kPromoItemCategoryTable), 0);

    TPromoItem bad;
    // Not-a-number has no decimal form to store, so the item must not be written. The two rows
    // that remain are apple and Banana.
    bad.Amount = std::numeric_limits<double>::quiet_NaN();
    bad.Save();
    EXPECT_EQ(rowCount(kPromoItemTable), 2);
}

class CountryTest : public VenueTest {};

TEST_P(CountryTest, CountriesCarryTheirCurrencyAndAreFoundByIDAndCode) {
    Exec(QStringLiteral("insert into tblCurrency (ID, LogicalID, Name, Symbol, FormatID, InternationalSymbol, "
                        "InternationalFormatID, DecimalPlaces) values (7, 1, 'Euro', 'E', 0, 'EUR', 0, 2)"));
    CurrencyRef->MarkForReload();
    TCountry c;
    c.LogicalID = 3;
    // The name mixes an accented letter, a quote and a double dash, and all of them must come back
    // unchanged.
    c.Name = QStringLiteral("Côte d'Ivoire --");
    c.Currency.ID = 7;
    c.EUCode = QStringLiteral("CI");
    c.MainTimeZone = QStringLiteral("Africa/Abidjan");
    // The code exists in memory alone. The object read back below has an empty one.
    c.Code = QStringLiteral("not stored");
    c.Save();
    ASSERT_GT(c.ID, 0);
    TCountry second;
    second.LogicalID = 4;
    second.Name = QStringLiteral("Malta");
    second.Save();

    TCountry* found = CountryByID(c.ID);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, c.Name);
    EXPECT_EQ(found->Currency.Name, QStringLiteral("Euro"));
    EXPECT_EQ(found->Currency.InternationalSymbol, QStringLiteral("EUR"));
    EXPECT_EQ(found->EUCode, QStringLiteral("CI"));
    EXPECT_EQ(found->MainTimeZone, QStringLiteral("Africa/Abidjan"));
    EXPECT_TRUE(found->Code.isEmpty());
    // The sum of both IDs plus one is larger than either of them, so no country can have it
    // whatever IDs the engine gave.
    EXPECT_EQ(CountryByID(c.ID + second.ID + 1), nullptr);

    TmgrCountry all;
    all.Load();
    EXPECT_EQ(all.GetCount(), 2);
    // Nobody set a code: the empty one is every country's.
    EXPECT_NE(all.ObjectByCode(QString()), nullptr);
    // The lookup compares the unstored code, not EUCode, although one country has CI there.
    EXPECT_EQ(all.ObjectByCode(QStringLiteral("CI")), nullptr);
    EXPECT_TRUE(CountryNameExists(0, QStringLiteral("Malta")));
    EXPECT_FALSE(CountryNameExists(second.ID, QStringLiteral("Malta")));
    EXPECT_TRUE(CountryLogicalIDExists(0, 3));
    EXPECT_FALSE(CountryLogicalIDExists(c.ID, 3));
}

// The text filters on names: "%" and "_" are plain characters and case is
// ignored, alike from the reference and from the table, on both engines.
TEST_P(DepartmentTest, NameFiltersTakeWildcardsAsPlainCharactersIgnoringCase) {
    int id = 40;
    // The first four names form two pairs that a wildcard would not tell apart. As a pattern,
    // "50%" would find both bars and "k_b" would find both snack names, instead of one each.
    for (const char* d : {"Bar 50% off", "Bar 50 off", "Snack_bar", "Snackxbar", "LOUNGE"}) {
        Exec(QStringLiteral("insert into tblDepartment (ID, Description, IsDeleted) values (%1, '%2', 'N')").arg(id).arg(QLatin1String(d)));
        // The same number serves as the clerk's ID and logical number, and the name equals the
        // department's, so one expected count fits both kinds.
        Exec(QStringLiteral("insert into tblClerk (ID, LogicalID, FullName, ClerkTypeID, IsDeleted) values (%1, %1, '%2', 0, 'N')")
                 .arg(id)
                 .arg(QLatin1String(d)));
        ++id;
    }
    DepartmentRef->MarkForReload();
    ClerkRef->MarkForReload();
    // "BAR" is found in four of the five names, all but LOUNGE, whatever the case. No name
    // contains "!", so it must find nothing.
    const struct { const char* text; int count; } cases[] = {{"50%", 1}, {"k_b", 1}, {"lounge", 1}, {"BAR", 4}, {"!", 0}};
    for (const auto& c : cases)
        for (bool fromReference : {true, false}) {
            TmgrDepartment departments;
            departments.LoadFromReferenceFlag = fromReference;
            departments.Filter.DescriptionLike = QString::fromUtf8(c.text);
            departments.Load();
            EXPECT_EQ(departments.GetCount(), c.count) << c.text << (fromReference ? " reference" : " table");
            TmgrClerk clerks;
            clerks.LoadFromReferenceFlag = fromReference;
            clerks.Filter.FullNameLike = QString::fromUtf8(c.text);
            clerks.Load();
            EXPECT_EQ(clerks.GetCount(), c.count) << c.text << (fromReference ? " reference" : " table") << " (clerks)";
        }
}

// Repeats the fixture's tests for each engine in DB_ENGINES. A new parameterised fixture needs a
// line of its own here, or its tests have no engine to run on.
INSTANTIATE_TEST_SUITE_P(Engines, DepartmentTest, DB_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, UpsizePromoTest, DB_ENGINES);
INSTANTIATE_TEST_SUITE_P(Engines, CountryTest, DB_ENGINES);

} // namespace
} // namespace venuetest
