// The locations tab: filters, deletion, copies of a master location.

#include <QComboBox>
#include <QLineEdit>

#include "framework/bo/companion.h"
#include "framework/bo/sharedtexts.h"
#include "modules/location/locationrvw.h"
#include "platform/settings.h"
#include "tests/modules/location/locfixture.h"

using namespace modules::location;

namespace {

class Locations : public loctest::LocationTest {
protected:
    // Keeps the order of tab.Locations, so the comparisons in the tests check the order as well as
    // the content.
    QStringList listed(TddLocationRvwTab& tab) {
        QStringList out;
        for (auto& l : tab.Locations)
            out << l->Description();
        return out;
    }
    // Looks rows up through ListDirector, because the view's row number is what SetCurrentRow
    // needs. Setting the row is followed by ExecuteSelectItem, which makes the tab take up the
    // selection. An unknown description fails the test but returns only from this helper.
    void select(TddLocationRvwTab& tab, const QString& description) {
        for (int r = 0; r < tab.TabFormOf()->odvReview->Model()->rowCount(); ++r)
            if (static_cast<TLocation*>(tab.ListDirector->RowObject(r))->Description() == description) {
                tab.TabFormOf()->odvReview->SetCurrentRow(r);
                tab.ExecuteSelectItem();
                return;
            }
        FAIL() << description.toStdString();
    }
    // The master choices in display order, the none entry included. They depend on the selected
    // location, so call select first.
    QStringList masters(TddLocationRvwTab& tab) {
        QStringList out;
        for (int i = 0; i < tab.TabFormOf()->cmbAreaCopy->count(); ++i)
            out << tab.TabFormOf()->cmbAreaCopy->itemText(i);
        return out;
    }
};

TEST_P(Locations, EveryKeystrokeInCodeReloads) {
    location(1, "Bar");
    location(2, "Bistro");
    location(3, "Cafe");
    TddLocationRvwTab tab;
    tab.ExecuteReloadData();
    EXPECT_EQ(listed(tab).size(), 3);
    QTest::keyClick(tab.TabFormOf()->edtCode, 'B');
    // No reload is asked for after the key press; the edit's own change has to trigger it. "B"
    // leaves Bar and Bistro, and the next key makes it "Ba", which leaves only Bar.
    EXPECT_EQ(listed(tab), QStringList({"Bar", "Bistro"}));
    QTest::keyClick(tab.TabFormOf()->edtCode, 'a');
    EXPECT_EQ(listed(tab), QStringList({"Bar"}));
}

TEST_P(Locations, ADepartmentKeepsLocationsWithoutAValidStockFamily) {
    Raw("insert into tblDepartment (ID, Description) values (1, 'Food')");
    Raw("insert into tblDepartment (ID, Description) values (2, 'Drink')");
    Raw("insert into tblStockFamily (ID, Description, DepartmentID) values (10, 'Kitchen', 1)");
    Raw("insert into tblStockFamily (ID, Description, DepartmentID) values (20, 'Cellar', 2)");
    // location returns the row's ID, which the update needs; its first argument is the LogicalID.
    // Family 10 belongs to Food and 20 to Drink, while 0 and 99 name no family row.
    for (auto [id, family] : {std::pair{location(1, "Kitchen"), 10}, {location(2, "Cellar"), 20}, {location(3, "Unset"), 0},
                              {location(4, "Dangling"), 99}})
        Raw(QString("update tblLocation set StockFamilyID = %1 where ID = %2").arg(family).arg(id));
    TddLocationRvwTab tab;
    QComboBox* box = tab.TabFormOf()->cmbDepartment;
    box->setCurrentIndex(box->findText("Food"));
    // Choosing the department reloads the list by itself. Cellar goes because its family 20 leads
    // to department 2; Unset and Dangling lead to no department and so stay.
    EXPECT_EQ(listed(tab), QStringList({"Kitchen", "Unset", "Dangling"}));
}

// The department filter reads the stock objects' family table: the module's
// set-up makes that table, not a thinner one of its own.
TEST_P(Locations, TheFamilyTableIsTheStockObjectsOne) {
    // A hundred characters, so that on an engine that enforces lengths a narrower Description
    // column would refuse or cut the name, and the count below would not be 1.
    const QString name(100, QLatin1Char('n'));
    Raw(QString("insert into tblStockFamily (ID, Description, Comments, DepartmentID, ItemDescriptions) "
                "values (10, '%1', 'c', 1, 'i')").arg(name));
    EXPECT_EQ(count(QString("select count(*) from tblStockFamily where Description = '%1' and DepartmentID = 1").arg(name)), 1);
}

TEST_P(Locations, TheFiltersAreKeptPerUser) {
    Raw("insert into tblDepartment (ID, Description) values (1, 'Food')");
    Raw("insert into tblDepartment (ID, Description) values (2, 'Drink')");
    location(1, "Bar");
    location(2, "Bistro");
    {
        // The block destroys this tab before the next one is made, so the second can know the
        // filters only from the kept settings.
        TddLocationRvwTab tab;
        tab.TabFormOf()->cmbDepartment->setCurrentIndex(tab.TabFormOf()->cmbDepartment->findText("Drink"));
        tab.TabFormOf()->edtCode->setText("Bi");
    }
    {
        TddLocationRvwTab tab;
        EXPECT_EQ(tab.TabFormOf()->cmbDepartment->currentText(), "Drink");
        EXPECT_EQ(tab.TabFormOf()->edtCode->text(), "Bi");
        tab.ExecuteReloadData();
        // Both restored filters apply. No stock family exists here, so Drink drops neither
        // location, and "Bi" then leaves Bistro alone.
        EXPECT_EQ(listed(tab), QStringList({"Bistro"}));
    }
    // A kept index that names no department leaves the filter at none.
    platform::SettingsStore::user().writeString(
        "Software\\Kelvo POS\\Palomir\\LocationModule\\LocationRvw\\", "cmbDepartment.Tag", "99");
    TddLocationRvwTab tab;
    // 99 matches neither department 1 nor 2, so the box falls back to the entry with data 0. The
    // kept code text is still restored beside it.
    EXPECT_EQ(tab.TabFormOf()->cmbDepartment->currentData().toInt(), 0);
    EXPECT_EQ(tab.TabFormOf()->edtCode->text(), "Bi");
}

TEST_P(Locations, AMasterOfCopiesOffersOnlyNoneAndNoneStoresZeroUnasked) {
    location(1, "Bar");
    // The third argument is the LogicalID of the master, stored as CopiedLogicalID: this row
    // copies Bar.
    location(2, "Bar Copy", 1);
    location(3, "Cafe");
    TddLocationRvwTab tab;
    tab.ExecuteReloadData();
    select(tab, "Bar");
    // Bar already has a copy, so it may not become a copy itself; offering Cafe here would allow a
    // chain of copies.
    EXPECT_EQ(masters(tab), QStringList({" <None>"}));
    select(tab, "Bar Copy");
    EXPECT_EQ(tab.TabFormOf()->cmbAreaCopy->currentText(), "Bar");
    QComboBox* box = tab.TabFormOf()->cmbAreaCopy;
    box->setCurrentIndex(0);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test emits it
    // by hand to reach the tab's handler.
    emit box->activated(0);
    EXPECT_EQ(count("select CopiedLogicalID from tblLocation where LogicalID = 2"), 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
    // Designating a master asks, and a refusal changes nothing.
    prompter.answer = false;
    box->setCurrentIndex(box->findText("Cafe"));
    emit box->activated(box->currentIndex());
    EXPECT_EQ(prompter.asked.size(), 1);
    // Still the 0 stored by the none choice above; had the refusal been ignored, this would be 3,
    // the LogicalID of Cafe.
    EXPECT_EQ(count("select CopiedLogicalID from tblLocation where LogicalID = 2"), 0);
}

TEST_P(Locations, ALocationInAnOpenEventIsNotDeleted) {
    const qint32 bar = location(1, "Bar");
    location(2, "Cafe");
    Raw("insert into tblEvent (ID, ProgressStateID) values (7, 1)");
    // The event refers to the location by row ID, not by LogicalID, hence the value returned by
    // location.
    Raw(QString("insert into tblEventLocation (ID, EventID, LocationID) values (1, 7, %1)").arg(bar));
    TddLocationRvwTab tab;
    tab.ExecuteReloadData();
    select(tab, "Bar");
    tab.ExecuteDeleteItem();
    EXPECT_EQ(prompter.shown, QStringList({"An event is open with this location"}));
    // The open event stops the deletion before the question, so the user is not asked to confirm
    // something that is then refused.
    EXPECT_TRUE(prompter.asked.isEmpty());
    select(tab, "Cafe");
    tab.ExecuteDeleteItem();
    EXPECT_EQ(prompter.asked, QStringList({"Are you sure you wish to delete the location 'Cafe' ?"}));
    EXPECT_EQ(listed(tab), QStringList({"Bar"}));
    // Deleting marks the row with IsDeleted instead of removing it. The count of 1 is Cafe alone,
    // so Bar was not marked by the refused attempt.
    EXPECT_EQ(count("select count(*) from tblLocation where IsDeleted = 'Y'"), 1);
}

TEST_P(Locations, ACopyTakesTheOwnedListsAsRowsOfItsOwnAndLeavesTheKeypadsAndTheOriginalAlone) {
    const qint32 bar = location(1, "Bar");
    const qint32 drinks = locationType(1, "Drinks");
    // The true becomes DefaultAdded = 'Y' on the link, which the copy has to carry over as well.
    link(bar, drinks, true);
    // Each owned list's table, one row of the original, the column that
    // names the linked row and the value it holds.
    struct Owned {
        // The table, columns and values are pasted into the insert, with LocationID put in front;
        // linked and value are what the copy's row is checked against.
        const char* table;
        const char* columns;
        const char* values;
        const char* linked;
        int value;
    };
    const Owned owned[] = {
        {"tblLocationPriceLevel", "PriceLevelID", "3", "PriceLevelID", 3},
        {"tblLocationPriceLevelPeriod", "PriceLevelID, StartDayOfWeek, EndDayOfWeek, IsActive, ActiveDays",
         "4, 1, 5, 'Y', '1,2,3,4,5'", "PriceLevelID", 4},
        {"tblLocationMemberType", "MemberTypeID", "5", "MemberTypeID", 5},
        {"tblLocationMemberTypePriceLevel", "MemberTypeID, PriceLevelType, PriceLevelID", "5, 'A', 3", "MemberTypeID", 5},
        {"tblLocationCategory", "CategoryID", "6", "CategoryID", 6},
        {"tblLocationClerkType", "ClerkTypeID", "7", "ClerkTypeID", 7},
        {"tblLocationTill", "TillID", "8", "TillID", 8},
    };
    // For the last entry this runs: insert into tblLocationTill (LocationID, TillID) values (bar's
    // ID, 8). Table and columns go through one arg call, which fills %1 and %2 together; the later
    // calls fill %3 and %4.
    for (const Owned& o : owned)
        Raw(QString("insert into %1 (LocationID, %2) values (%3, %4)").arg(o.table, o.columns).arg(bar).arg(o.values));
    // The counterexample: keypads are not an owned list, so this row must not turn up under the
    // copy.
    Raw(QString("insert into tblLocationKeypad (LocationID, KeypadID) values (%1, 9)").arg(bar));

    TddLocationRvwTab tab;
    tab.ExecuteReloadData();
    select(tab, "Bar");
    tab.ExecuteCopyItem();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
    const qint32 copy = Raw("select ID from tblLocation where Description = 'Copy of Bar'").toInt();
    // A missing copy reads as 0. Stopping here avoids a string of misleading failures from the
    // queries below, which all use this ID.
    ASSERT_GT(copy, 0);
    // The copy is a new location and not another row of Bar: Bar holds LogicalID 1, so the copy
    // gets the next one, 2.
    EXPECT_EQ(count(QString("select LogicalID from tblLocation where ID = %1").arg(copy)), 2);
    // For tblLocationTill the copy must have one row with TillID 8 while Bar keeps its one. The
    // last count would drop to 0 if rows were moved to the copy, and rise to 2 if they were added
    // to the original.
    for (const Owned& o : owned) {
        SCOPED_TRACE(o.table);
        EXPECT_EQ(count(QString("select count(*) from %1 where LocationID = %2").arg(o.table).arg(copy)), 1);
        EXPECT_EQ(count(QString("select %1 from %2 where LocationID = %3").arg(o.linked, o.table).arg(copy)), o.value);
        EXPECT_EQ(count(QString("select count(*) from %1 where LocationID = %2").arg(o.table).arg(bar)), 1);
    }
    // The day list is text with commas of its own, so it is compared whole, apart from the numeric
    // columns in the loop.
    EXPECT_EQ(text(QString("select ActiveDays from tblLocationPriceLevelPeriod where LocationID = %1").arg(copy)), "1,2,3,4,5");
    EXPECT_EQ(count(QString("select count(*) from tblLocationKeypad where LocationID = %1").arg(copy)), 0);
    // The link between location and type is held in two tables, one for each side. A copy written
    // to only one of them would show the type from one side and not from the other.
    EXPECT_EQ(count(QString("select count(*) from tblLocationLocationType where LocationID = %1 and LocationTypeID = %2 "
                            "and DefaultAdded = 'Y'").arg(copy).arg(drinks)), 1);
    EXPECT_EQ(count(QString("select count(*) from tblLocationTypeLocation where LocationID = %1 and LocationTypeID = %2")
                        .arg(copy).arg(drinks)), 1);
}

// The department filter lists the department objects through their
// companion: each entry carries its department, and the list's filter reads
// the chosen one's ID back from it.
TEST_P(Locations, TheDepartmentFilterCarriesEachDepartmentObject) {
    Raw("insert into tblDepartment (ID, Description) values (1, 'Food')");
    Raw("insert into tblDepartment (ID, Description) values (2, 'Drink')");
    TddLocationRvwTab tab;
    QComboBox* box = tab.TabFormOf()->cmbDepartment;
    // Two departments and the none entry, which comes first and is selected in a new tab. It
    // carries no object, so code that reads an entry's object must expect null.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), ::framework::bo::WILDCARDSTRINGNONE());
    EXPECT_EQ(framework::bo::ObjectOfEntry(box, box->currentIndex()), nullptr);
    const int drink = box->findText("Drink");
    ASSERT_GE(drink, 0);
    // The cast checks the real class of the carried object: an entry holding some other type gives
    // null and stops the test before d is used.
    auto* d = dynamic_cast<objects::venue::TDepartment*>(framework::bo::ObjectOfEntry(box, drink));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ID, 2);
    EXPECT_EQ(d->GUI->Declared()->name, std::string("TDepartmentGUI"));
    box->setCurrentIndex(drink);
    // The companion finds the ID through the entry's object, so Drink gives 2, the department's
    // own ID and not its position in the box.
    EXPECT_EQ(tab.Departments->GUI->GetIDFromComboBox(box), 2);
}

// Runs the tests above once for each engine in DB_ENGINES; without it the TEST_P bodies would have
// no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Engines, Locations, DB_ENGINES);

} // namespace
