/*
 * Checks the reference objects around suites (charges, service descriptions, event groups,
 * discounts, families, pantries, stock and types) against a test database. The usual path is to
 * fill an object, Save it, and read it back through a second object or plain SQL, so that the
 * values compared come from the table and not from memory. Pantry and stock link filters run with
 * LoadFromReferenceFlag both on and off and must agree, while the clerk filter of families is
 * pinned as differing. The text conversions need no database and stand in a plain TEST; the TEST_P
 * cases run once for each engine in DB_ENGINES.
 */
#include "objects/suites/categorylinks.h"
#include "objects/suites/historicaleventgroup.h"
#include "objects/suites/servicecharge.h"
#include "objects/suites/suitediscount.h"
#include "objects/suites/suitefamily.h"
#include "objects/suites/suitepantry.h"
#include "objects/suites/suitestock.h"
#include "tests/objects/suites/suitefixture.h"

using namespace framework::bo;
using namespace objects::suites;

namespace suitetest {
namespace {

// The match is exact: "F" alone gives the fixed type, and what is not recognised, lower-case "f"
// and the empty text included, falls back to percent.
TEST(SuiteCharges, TypesAndValueTexts) {
    const struct { const char* text; TChargeType type; } chars[] = {
        {"F", ctFixed}, {"P", ctPercent}, {"f", ctPercent}, {"X", ctPercent}, {"", ctPercent}};
    for (const auto& c : chars)
        EXPECT_EQ(ChargeTypeFromChar(QString::fromLatin1(c.text)), c.type) << c.text;
    // The percentage comes second and the fixed amount third; the type picks which of the two is
    // shown, so (ctFixed, 0, 25) reads 25 and (ctPercent, 10, 0) reads 10.
    EXPECT_EQ(ChargeValueAsString(ctFixed, 0, 25), QStringLiteral("$25.00"));
    EXPECT_EQ(ChargeValueAsString(ctPercent, 10, 0), QStringLiteral("10.00%"));
    EXPECT_EQ(ChargeValueAsString(ctPercent, 12.5, 0), QStringLiteral("12.50%"));
    EXPECT_EQ(ChargeValueAsString(ctFixed, 0, 5), QStringLiteral("$5.00"));
    // A type outside the known ones gives an empty text, not a percentage.
    EXPECT_EQ(ChargeTypeAsString(7), QString());
    // Case matters here too: "a" is not the average type and falls back to percentage.
    EXPECT_EQ(ReturnCharAsHistoricalEventGroupType(QStringLiteral("a")), gtPercentage);
    EXPECT_EQ(ReturnCharAsHistoricalEventGroupType(QStringLiteral("A")), gtAverage);
}

// Adds nothing to SuiteTest; the name of its own lets these tests be instantiated for the engines
// apart from other suites.
class SuiteReferenceTest : public SuiteTest {};

TEST_P(SuiteReferenceTest, ServiceChargeKeepsTwoDecimals) {
    TServiceCharge c;
    c.Description = QStringLiteral("Lunch");
    // The third decimal is rounded on the way to the table, not cut off: 12.345 comes back as
    // 12.35, where cutting would give 12.34.
    c.PercentValue = 12.345;
    c.ApplyTaxLevel2 = true;
    c.Save();
    ASSERT_TRUE(c.DB->IsLoaded());
    TServiceCharge back;
    back.ID = c.ID;
    back.Load();
    EXPECT_DOUBLE_EQ(back.PercentValue, 12.35);
    EXPECT_TRUE(back.ApplyTaxLevel2);
    EXPECT_FALSE(back.ApplyTaxLevel1);
    // The first argument is the ID of the row to leave out, so a charge does not clash with its
    // own name; 0 leaves out no stored row and the name is found.
    EXPECT_FALSE(ServiceChargeNameExists(c.ID, QStringLiteral("Lunch")));
    EXPECT_TRUE(ServiceChargeNameExists(0, QStringLiteral("Lunch")));
}

TEST_P(SuiteReferenceTest, SecondDefaultDescriptionClearsTheFirst) {
    // With no default stored the answer is an object with ID 0, not a null pointer, so it can be
    // read without a check.
    EXPECT_EQ(DefaultServiceDescription()->ID, 0);
    TServiceDescription a, b;
    a.Description = QStringLiteral("Hot");
    a.IsDefault = true;
    a.Save();
    b.Description = QStringLiteral("Cold");
    b.IsDefault = true;
    b.Save();
    // Read by SQL because saving b has to change a's row, which a itself was not asked to do. The
    // flag is stored as Y or N.
    EXPECT_EQ(Text(QStringLiteral("select IsDefault from tblServiceDescription where ID = %1").arg(a.ID)), QStringLiteral("N"));
    EXPECT_EQ(Text(QStringLiteral("select IsDefault from tblServiceDescription where ID = %1").arg(b.ID)), QStringLiteral("Y"));
    EXPECT_EQ(DefaultServiceDescription()->Description, QStringLiteral("Cold"));
    TmgrServiceDescription others;
    // The filter value 2 selects the descriptions that are not the default: of Hot (N) and Cold
    // (Y) only Hot is loaded.
    others.Filter.IsDefault = 2;
    others.Load();
    ASSERT_EQ(others.GetCount(), 1);
    EXPECT_EQ(others.GetItem(0)->Description, QStringLiteral("Hot"));
}

TEST_P(SuiteReferenceTest, HistoricalGroupEventsCountOnlyWhenSet) {
    Exec(QStringLiteral("insert into tblEvent (ID, Description) values (8, 'Final')"));
    THistoricalEventGroup fresh;
    EXPECT_EQ(fresh.PercEventDefault, 1);
    EXPECT_EQ(fresh.PercEvent2Percent, 100);
    THistoricalEventGroup g;
    g.Description = QStringLiteral("Finals");
    g.GroupType = gtAverage;
    // Slots 0 and 1 stay empty on purpose, so that a count of the set events differs from the
    // slot's index.
    g.AvgEvents[2].ID = 8;
    g.PercEvent1.ID = 8;
    g.PercEvent1Percent = 33.333;
    // Points the default at the second percentage event, which is never given an ID.
    g.PercEventDefault = 2;
    g.Save();
    ASSERT_TRUE(g.DB->IsLoaded());
    THistoricalEventGroup back;
    back.ID = g.ID;
    back.Load();
    ASSERT_NE(back.AvgEventValid(1), nullptr);
    // AvgEventValid counts from 1 over the set events: the first one is in slot 2, and there is no
    // second, so 2 gives null.
    EXPECT_EQ(back.AvgEventValid(1), &back.AvgEvents[2]);
    EXPECT_EQ(back.AvgEventValid(2), nullptr);
    EXPECT_EQ(back.PercEventDefaultEvent(), nullptr);
    // An unset default event yields 0, although a new group carries 100 as its second percentage;
    // once the default is 1, the stored 33.33 is returned.
    EXPECT_EQ(back.PercEventDefaultPercentage(), 0);
    EXPECT_DOUBLE_EQ(back.PercEvent1Percent, 33.33);
    back.PercEventDefault = 1;
    EXPECT_DOUBLE_EQ(back.PercEventDefaultPercentage(), 33.33);
    // An ID that names no event is not set.
    back.AvgEvents[0].ID = 404;
    // Slot 0 comes before slot 2, so 404 would be the answer to 1 if it counted.
    EXPECT_EQ(back.AvgEventValid(1), &back.AvgEvents[2]);

    TmgrHistoricalEventGroup all;
    all.Load();
    // An ID that no group has must leave no row marked; the real ID then marks exactly one.
    all.SetDefaultById(9999);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblHistoricalEventGroup where IsDefault = 'Y'")), 0);
    all.SetDefaultById(g.ID);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblHistoricalEventGroup where IsDefault = 'Y'")), 1);
}

TEST_P(SuiteReferenceTest, CategoryListFollowsTheLogicalIDs) {
    // IDs are ten times the logical IDs (30, 40, 50), so a mix-up of the two numbers shows in the
    // results.
    for (int n : {3, 4, 5})
        Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (%1, %2, 'Cat %2')").arg(n * 10).arg(n));
    // Has to follow the inserts: they go straight to the table, and the lists below look up their
    // logical IDs among the categories read here.
    objects::venue::ReadStockCategories();
    TSuiteDiscount d;
    d.Description = QStringLiteral("Staff");
    d.CreateSubjects();
    TmgrSuiteDiscountCategoryEx& list = *d.ExcludedCategories;
    objects::venue::TStockCategory c4;
    // Only the ID is set, which shows that the lookup goes by ID and not by logical ID.
    c4.ID = 40;
    EXPECT_EQ(list.ObjectByCategory(c4), nullptr);
    // Each text replaces the list left by the case before. Duplicates, words and 0 are dropped,
    // "03" is read as 3 and blanks are ignored. The last case leaves 4 and 5, which the save below
    // relies on.
    const struct { const char* text; const char* kept; } cases[] = {
        {"3,3", "3"}, {"3,abc,0", "3"}, {"03,4", "3,4"}, {"4", "4"}, {"", ""}, {"5, 4", "4,5"}};
    for (const auto& c : cases) {
        list.SetLogicalIDList(QString::fromLatin1(c.text));
        QStringList kept;
        // Holds the list's lock while GetList is walked; the guard lives until the end of the loop
        // body.
        auto g = list.LockList();
        // An entry dropped by a later text may still be in the list, marked as removed, so such
        // entries are skipped before comparing.
        for (const auto& o : list.GetList())
            if (!o->IsRemoved())
                kept << QString::number(static_cast<TCategoryLink*>(o.get())->Category.LogicalID);
        kept.sort();
        EXPECT_EQ(kept.join(QLatin1Char(',')), QString::fromLatin1(c.kept)) << c.text;
    }
    d.Save();
    ASSERT_TRUE(d.DB->IsLoaded());
    // Two rows, for 4 and 5; category 3, kept by earlier cases, leaves none behind.
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteDiscountCategoryEx where SuiteDiscountID = %1").arg(d.ID)), 2);
    TSuiteDiscount back;
    back.ID = d.ID;
    back.Load();
    back.ActivateSubjects(true, false);
    ASSERT_TRUE(back.ExcludedCategories);
    EXPECT_EQ(back.ExcludedCategories->GetCount(), 2);
    EXPECT_NE(back.ExcludedCategories->ObjectByCategory(c4), nullptr);
    EXPECT_EQ(back.ExcludedCategories->GetLogicalIDList(), QStringLiteral("4,5"));
    EXPECT_TRUE(SuiteDiscountNameExists(0, QStringLiteral("STAFF")));
    EXPECT_FALSE(SuiteDiscountNameExists(d.ID, QStringLiteral("Staff")));
}

TEST_P(SuiteReferenceTest, FamilyPantryNamesSkipRemovedEntries) {
    QStringList ids;
    for (const char* p : {"A", "B", "C", "D"}) {
        TSuitePantry pantry;
        pantry.Description = QString::fromLatin1(p);
        pantry.Save();
        ids << QString::number(pantry.ID);
    }
    TSuiteFamily f;
    f.Description = QStringLiteral("North");
    f.CreateSubjects();
    // Seven entries go in (A, B, C, D, D again, 0 and x) and four stay, as the duplicate, the zero
    // and the non-number are dropped.
    f.Pantries->SetPantryIDList(ids.join(',') + ',' + ids[3] + QStringLiteral(",0,x"));
    ASSERT_EQ(f.Pantries->GetCount(), 4);
    // B is only marked here; its link row goes with the save, which leaves 3.
    f.Pantries->GetItem(1)->SetRemoved();
    // The argument is the number of names wanted. Removed B is passed over, so two names are A and
    // C, with dots because D is left; with one name no dots are added.
    EXPECT_EQ(f.PantryNames(1), QStringLiteral("A"));
    EXPECT_EQ(f.PantryNames(2), QStringLiteral("A , C ..."));
    f.Save();
    ASSERT_TRUE(f.DB->IsLoaded());
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblSuiteFamilyPantry")), 3);
    TSuiteFamily back;
    back.ID = f.ID;
    back.Load();
    // Pantries are numbered from 1: with three stored, 0 and 4 lie just outside the range and give
    // null.
    EXPECT_EQ(back.PantryByIndex(0), nullptr);
    EXPECT_EQ(back.PantryByIndex(4), nullptr);
    EXPECT_EQ(back.PantryNames(2), QStringLiteral("A , C ..."));
    EXPECT_EQ(back.Pantries->GetPantryIDList(), QStringList({ids[0], ids[2], ids[3]}).join(','));
}

TEST_P(SuiteReferenceTest, FamilyFilterOfClerkZeroDiffersByPath) {
    for (int clerk : {0, 7}) {
        TSuiteFamily f;
        f.Description = QStringLiteral("F%1").arg(clerk);
        f.Clerk.ID = clerk;
        f.Save();
    }
    // Never given an ID, it stands for clerk 0. The reference path takes that as no filter and
    // returns both families; the database path compares it with the column and returns F0 alone.
    TBASEObject none;
    TmgrSuiteFamily byReference;
    byReference.Filter.Clerk = &none;
    byReference.Load();
    EXPECT_EQ(byReference.GetCount(), 2);
    TmgrSuiteFamily byDatabase;
    byDatabase.LoadFromReferenceFlag = false;
    byDatabase.Filter.Clerk = &none;
    byDatabase.Load();
    ASSERT_EQ(byDatabase.GetCount(), 1);
    EXPECT_EQ(byDatabase.GetItem(0)->Description, QStringLiteral("F0"));
}

TEST_P(SuiteReferenceTest, PantryFilterAndPrinterType) {
    for (bool receipt : {true, false}) {
        TSuitePantry p;
        p.Description = receipt ? QStringLiteral("Yes") : QStringLiteral("No");
        p.ReceiptPrinter = receipt;
        p.Till.ID = 3;
        p.SetSuitePrinterTypeAsString(QStringLiteral("T"));
        p.Save();
    }
    for (bool reference : {true, false}) {
        TmgrSuitePantry m;
        m.LoadFromReferenceFlag = reference;
        m.Filter.ReceiptPrinter = bfFilterNo;
        m.Load();
        ASSERT_EQ(m.GetCount(), 1);
        EXPECT_EQ(m.GetItem(0)->Description, QStringLiteral("No"));
        EXPECT_EQ(m.GetItem(0)->Till.ID, 3);
        // No till 3 exists in this test: the pantry keeps the ID it was given, and the description
        // stays empty.
        EXPECT_EQ(m.GetItem(0)->Till.Description, QString());
        EXPECT_EQ(m.GetItem(0)->GetSuitePrinterTypeAsString(), QStringLiteral("T"));
    }
    TSuitePantry p;
    // Only the exact "T" sets a printer type here; lower case, empty and other letters give 0.
    for (const char* t : {"t", "", "W"}) {
        p.SetSuitePrinterTypeAsString(QString::fromLatin1(t));
        EXPECT_EQ(p.PrinterType, 0) << t;
    }
    // A printer path alone is not enough to print dockets; the type must be set as well.
    p.PrinterPath = QStringLiteral("Kitchen");
    EXPECT_FALSE(p.PrintsDockets());
    p.SetSuitePrinterTypeAsString(QStringLiteral("T"));
    EXPECT_TRUE(p.PrintsDockets());
}

TEST_P(SuiteReferenceTest, SuiteStockRowsAndLinks) {
    TSuiteStock row;
    row.Quantity = 3;
    row.MinimumLevel = 10;
    // Restocking fills up to the minimum level, 10 - 3 = 7, and never goes below 0: 12 on hand
    // gives 0, not -2.
    EXPECT_EQ(row.CalculatedRestockQuantity(), 7);
    row.Quantity = 12;
    EXPECT_EQ(row.CalculatedRestockQuantity(), 0);
    TmgrSuiteStock empty;
    EXPECT_EQ(empty.CalculatedQuantityOnHand(), 0);

    auto a = item(QStringLiteral("XABCX"), 101, 3, QStringLiteral("A"));
    auto b = item(QStringLiteral("B50"), 102, 3, QStringLiteral("B"));
    Exec(QStringLiteral("insert into tblStockFamily (ID, Description) values (1, 'Bar')"));
    Exec(QStringLiteral("insert into tblStockFamilyItem (ID, FamilyID, StockID) values (1, 1, %1)").arg(a->ID));
    Exec(QStringLiteral("insert into tblStockFamilyItem (ID, FamilyID, StockID) values (2, 1, %1)").arg(b->ID));
    objects::TStockFamily family;
    family.ID = 1;
    TmgrSuiteStock rows;
    rows.GenerateFamilyStock(&family);
    // Without a suite in the filter there is nothing to generate rows for, so the list stays
    // empty.
    EXPECT_EQ(rows.GetCount(), 0);
    objects::venue::TSuite suite;
    suite.ID = 4;
    rows.Filter.Suite = &suite;
    rows.GenerateFamilyStock(&family);
    // The second call must add nothing: the family's two items already have their rows.
    rows.GenerateFamilyStock(&family);
    ASSERT_EQ(rows.GetCount(), 2);
    // Saves one of the two rows, so the query below meets a single row; a generated row is stored
    // as inactive.
    rows.GetItem(0)->Save();
    EXPECT_EQ(Text(QStringLiteral("select Active from tblSuiteStock")), QStringLiteral("N"));

    TSuiteStockLink link;
    link.Stock.Stock.ID = a->ID;
    link.Save();
    TSuiteStockLink other;
    other.Stock.Stock.ID = b->ID;
    other.Save();
    // The text is sought anywhere and in any case: "abc" finds XABCX and "b5" finds B50. The SQL
    // wildcards % and _ are taken as plain characters and find nothing; an empty text does not
    // filter.
    const struct { const char* text; int count; } cases[] = {{"abc", 1}, {"b5", 1}, {"%", 0}, {"_", 0}, {"", 2}};
    for (bool reference : {true, false})
        for (const auto& c : cases) {
            TmgrSuiteStockLink m;
            m.LoadFromReferenceFlag = reference;
            m.Filter.CodeOrDesc = QString::fromLatin1(c.text);
            m.Load();
            EXPECT_EQ(m.GetCount(), c.count) << c.text << (reference ? " reference" : " database");
        }
}

TEST_P(SuiteReferenceTest, SuiteTypesByDescription) {
    TSuiteType t;
    t.Description = QStringLiteral("Corner");
    t.Save();
    TmgrSuiteType all;
    // The lookup respects case while the name check does not, so "corner" is not found as an
    // object and still counts as taken.
    EXPECT_NE(all.ObjectByDescription(QStringLiteral("Corner")), nullptr);
    EXPECT_EQ(all.ObjectByDescription(QStringLiteral("corner")), nullptr);
    EXPECT_TRUE(SuiteTypeNameExists(0, QStringLiteral("corner")));
}

INSTANTIATE_TEST_SUITE_P(Engines, SuiteReferenceTest, DB_ENGINES);

} // namespace
} // namespace suitetest
