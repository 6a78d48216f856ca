/*
 * Saves rules, their items and extra-data records through the objects and checks the result both
 * by SQL and by loading it into other objects. Rows inserted by SQL are followed by a reload mark
 * on the reference managers, so that lookups find them. The second test also compares what a
 * manager lists with what a single object's load accepts.
 */
#include "objects/venue/rule.h"
#include "tests/objects/venue/venuefixture.h"

using namespace objects::venue;

namespace venuetest {
namespace {

class RuleTest : public VenueTest {};

TEST_P(RuleTest, NewRuleTakesTheFreeNumberAndItsItemsCarryItsNewID) {
    // The gap at 4 tells the lowest free number apart from one past the highest, which would be 6.
    for (int n : {1, 2, 3, 5})
        Exec(QStringLiteral("insert into tblRule (ID, Description, LogicalID, RuleTypeID) values (%1, 'R%1', %1, 1)").arg(n));
    Exec(QStringLiteral("insert into tblCategory (ID, LogicalID, Description) values (107, 7, 'Wine')"));
    Exec(QStringLiteral("insert into tblPriceLevel (ID, Description) values (2, 'Happy hour')"));
    RuleRef->MarkForReload();
    StockCategoryRef->MarkForReload();
    TRule r;
    r.GenerateLogicalID();
    EXPECT_EQ(r.LogicalID, 4);
    r.Description = QStringLiteral("Two 'for' one");
    r.RuleTypeID = 3;
    r.ActivateSubjects(true, false);
    // The third quantity has seven decimals; the check below expects it stored as 0.123457,
    // rounded to six.
    for (double q : {1.5, 2.0, 0.1234567}) {
        TRuleItem* i = r.Items->Add();
        i->Quantity = q;
        i->Category.ID = 107;
        i->PriceLevel.ID = 2;
    }
    r.Save();
    ASSERT_GT(r.ID, 5);
    EXPECT_EQ(Number(QStringLiteral("select count(*) from tblRuleItem where RuleID = %1").arg(r.ID)), 3);
    EXPECT_NEAR(Raw(QStringLiteral("select max(Quantity) from tblRuleItem where Quantity < 1")).toDouble(), 0.123457, 1e-9);

    TRule read;
    read.ID = r.ID;
    read.Load();
    EXPECT_EQ(read.Description, r.Description);
    read.ActivateSubjects(true, false);
    ASSERT_EQ(read.Items->GetCount(), 3);
    EXPECT_EQ(read.Items->GetItem(0)->Rule.Description, r.Description);
    EXPECT_EQ(read.Items->GetItem(0)->Category.Description, QStringLiteral("Wine"));
    EXPECT_EQ(read.Items->GetItem(0)->PriceLevel.Description, QStringLiteral("Happy hour"));
    TRule other;
    other.ID = 1;
    other.Load();
    other.ActivateSubjects(true, false);
    // Rule 1 has no items, so a count above 0 would mean items were loaded without regard to their
    // rule.
    EXPECT_EQ(other.Items->GetCount(), 0);
    // The first argument is the ID left out of the search: r holds number 4 itself, so asking with
    // r.ID finds no other.
    EXPECT_TRUE(RuleLogicalIDExists(0, 4));
    EXPECT_FALSE(RuleLogicalIDExists(r.ID, 4));
    EXPECT_TRUE(RuleDescriptionExists(0, r.Description));

    // A quantity that is not a number is not stored, so the table keeps its three rows.
    TRuleItem bad;
    bad.Quantity = std::numeric_limits<double>::quiet_NaN();
    bad.Save();
    EXPECT_EQ(rowCount(kRuleItemTable), 3);
}

TEST_P(RuleTest, ExtraDataManagersListDeletedOnesAndSinglesHideThem) {
    TExtraData e;
    e.LogicalID = 4;
    e.Description = QStringLiteral("Large");
    e.ExtraDataTypeID = 2;
    e.Save();
    ASSERT_GT(e.ID, 0);
    EXPECT_EQ(Text(QStringLiteral("select Description from tblExtraData where LogicalID = 4 and ExtraDataTypeID = 2")),
              QStringLiteral("Large"));
    // The deleted row takes the next ID, which lets the loop below reach it as e.ID + 1.
    Exec(QStringLiteral("insert into tblExtraData (ID, LogicalID, Description, ExtraDataTypeID, IsDeleted) values "
                        "(%1, 5, 'Gone', 3, 'Y')")
             .arg(e.ID + 1));
    ExtraDataRef->MarkForReload();
    TmgrExtraData every;
    every.Load();
    EXPECT_EQ(every.GetCount(), 2);
    TmgrExtraData two;
    two.Filter.ExtraDataTypeID = 2;
    two.LoadFromReferenceFlag = false;
    two.Load();
    EXPECT_EQ(two.GetCount(), 1);
    for (qint32 id : {e.ID, e.ID + 1}) {
        TExtraData single;
        single.LoadFromReferenceFlag = false;
        single.ID = id;
        single.Load();
        EXPECT_EQ(single.DB->IsLoaded(), id == e.ID) << id;
    }
    EXPECT_NE(every.ObjectByDescription(QStringLiteral("Large")), nullptr);
    EXPECT_EQ(every.ObjectByDescription(QStringLiteral("large")), nullptr);
}

// TEST_P bodies run only through an instantiation, once for each value in DB_ENGINES.
INSTANTIATE_TEST_SUITE_P(Engines, RuleTest, DB_ENGINES);

} // namespace
} // namespace venuetest
