// The locations tab: filters, deletion, copies of a master location.

#include <QComboBox>
#include <QLineEdit>

#include "modules/location/locationrvw.h"
#include "tests/modules/location/locfixture.h"

using namespace modules::location;

namespace {

class Locations : public loctest::LocationTest {
protected:
    QStringList listed(TddLocationRvwTab& tab) {
        QStringList out;
        for (auto& l : tab.Locations)
            out << l->Description();
        return out;
    }
    void select(TddLocationRvwTab& tab, const QString& description) {
        for (int r = 0; r < tab.TabFormOf()->odvReview->Model()->rowCount(); ++r)
            if (static_cast<TLocation*>(tab.ListDirector->RowObject(r))->Description() == description) {
                tab.TabFormOf()->odvReview->SetCurrentRow(r);
                tab.ExecuteSelectItem();
                return;
            }
        FAIL() << description.toStdString();
    }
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
    EXPECT_EQ(listed(tab), QStringList({"Bar", "Bistro"}));
    QTest::keyClick(tab.TabFormOf()->edtCode, 'a');
    EXPECT_EQ(listed(tab), QStringList({"Bar"}));
}

TEST_P(Locations, ADepartmentKeepsLocationsWithoutAValidStockFamily) {
    Raw("insert into tblDepartment (ID, Description) values (1, 'Food')");
    Raw("insert into tblDepartment (ID, Description) values (2, 'Drink')");
    Raw("insert into tblStockFamily (ID, Description, DepartmentID) values (10, 'Kitchen', 1)");
    Raw("insert into tblStockFamily (ID, Description, DepartmentID) values (20, 'Cellar', 2)");
    for (auto [id, family] : {std::pair{location(1, "Kitchen"), 10}, {location(2, "Cellar"), 20}, {location(3, "Unset"), 0},
                              {location(4, "Dangling"), 99}})
        Raw(QString("update tblLocation set StockFamilyID = %1 where ID = %2").arg(family).arg(id));
    TddLocationRvwTab tab;
    QComboBox* box = tab.TabFormOf()->cmbDepartment;
    box->setCurrentIndex(box->findText("Food"));
    EXPECT_EQ(listed(tab), QStringList({"Kitchen", "Unset", "Dangling"}));
}

TEST_P(Locations, AMasterOfCopiesOffersOnlyNoneAndNoneStoresZeroUnasked) {
    location(1, "Bar");
    location(2, "Bar Copy", 1);
    location(3, "Cafe");
    TddLocationRvwTab tab;
    tab.ExecuteReloadData();
    select(tab, "Bar");
    EXPECT_EQ(masters(tab), QStringList({" <None>"}));
    select(tab, "Bar Copy");
    EXPECT_EQ(tab.TabFormOf()->cmbAreaCopy->currentText(), "Bar");
    QComboBox* box = tab.TabFormOf()->cmbAreaCopy;
    box->setCurrentIndex(0);
    emit box->activated(0);
    EXPECT_EQ(count("select CopiedLogicalID from tblLocation where LogicalID = 2"), 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
    // Designating a master asks, and a refusal changes nothing.
    prompter.answer = false;
    box->setCurrentIndex(box->findText("Cafe"));
    emit box->activated(box->currentIndex());
    EXPECT_EQ(prompter.asked.size(), 1);
    EXPECT_EQ(count("select CopiedLogicalID from tblLocation where LogicalID = 2"), 0);
}

TEST_P(Locations, ALocationInAnOpenEventIsNotDeleted) {
    const qint32 bar = location(1, "Bar");
    location(2, "Cafe");
    Raw("insert into tblEvent (ID, ProgressState) values (7, 1)");
    Raw(QString("insert into tblEventLocation (ID, EventID, LocationID) values (1, 7, %1)").arg(bar));
    TddLocationRvwTab tab;
    tab.ExecuteReloadData();
    select(tab, "Bar");
    tab.ExecuteDeleteItem();
    EXPECT_EQ(prompter.shown, QStringList({"An event is open with this location"}));
    EXPECT_TRUE(prompter.asked.isEmpty());
    select(tab, "Cafe");
    tab.ExecuteDeleteItem();
    EXPECT_EQ(prompter.asked, QStringList({"Are you sure you wish to delete the location 'Cafe' ?"}));
    EXPECT_EQ(listed(tab), QStringList({"Bar"}));
    EXPECT_EQ(count("select count(*) from tblLocation where IsDeleted = 'Y'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, Locations, DB_ENGINES);

} // namespace
