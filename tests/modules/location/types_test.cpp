// Location types and report groups: the tab's delete, the dialog's logical
// ID and description rules, the system report group read-only, and the sites
// that follow a template into a report group.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "framework/bo/companion.h"
#include "framework/bo/sharedtexts.h"
#include "modules/location/locationtype.h"
#include "modules/location/moduleinterface.h"
#include "platform/settings.h"
#include "tests/modules/location/locfixture.h"

using namespace modules::location;

namespace {

// The helpers name list rows by the text shown in them, so a test compares and picks entries as
// the dialog displays them, in display order.
class Types : public loctest::LocationTest {
protected:
    QStringList entries(QListWidget* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->item(i)->text();
        return out;
    }
    // Sets the state of every row, so an earlier selection does not linger beside the new one. A
    // text that is not in the list leaves nothing selected.
    void selectEntry(QListWidget* box, const QString& text) {
        for (int i = 0; i < box->count(); ++i)
            box->item(i)->setSelected(box->item(i)->text() == text);
    }
};

// The application type is left as the fixture set it, while the report group tests further down
// switch to 2. Here the type goes without a question, although a location is linked to it, and its
// link row goes too.
TEST_P(Types, OutsideTheCorporateVariantDeleteHappensAtOnce) {
    const qint32 bar = location(1, "Bar");
    const qint32 t = locationType(4, "Bars", bar);
    link(bar, t, false);
    TddLocationTypeDevExTab tab;
    tab.ExecuteReloadData();
    // The delete works on the focused row, so the only row in the review is focused first.
    tab.TabFormOf()->dxReview->FocusNode(tab.TabFormOf()->dxReview->Model()->item(0));
    tab.ExecuteDeleteItem();
    EXPECT_EQ(count("select count(*) from tblLocationType"), 0);
    EXPECT_EQ(count("select count(*) from tblLocationTypeLocation"), 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_TRUE(errors().isEmpty());
}

// The department filter carries the department objects through their
// companion; the list reads the chosen one's ID back from it.
TEST_P(Types, TheDepartmentFilterCarriesEachDepartmentObject) {
    Raw("insert into tblDepartment (ID, Description) values (1, 'Food')");
    Raw("insert into tblDepartment (ID, Description) values (2, 'Drink')");
    TddLocationTypeDevExTab tab;
    QComboBox* box = tab.TabFormOf()->cmbDepartment;
    // Three entries: the "none" wildcard and the two departments.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), ::framework::bo::WILDCARDSTRINGNONE());
    // The wildcard entry stands for no department, so code that reads the object behind an entry
    // must expect null here.
    EXPECT_EQ(framework::bo::ObjectOfEntry(box, 0), nullptr);
    const int food = box->findText("Food");
    ASSERT_GE(food, 0);
    auto* d = dynamic_cast<objects::venue::TDepartment*>(framework::bo::ObjectOfEntry(box, food));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->ID, 1);
    box->setCurrentIndex(food);
    EXPECT_EQ(tab.Departments->GUI->GetIDFromComboBox(box), 1);
}

// Each tab lives in its own block and is gone before the next is built, so "Drink" in the second
// tab has come from the user's stored settings and not from a living control.
TEST_P(Types, TheDepartmentFilterIsKeptPerUser) {
    Raw("insert into tblDepartment (ID, Description) values (1, 'Food')");
    Raw("insert into tblDepartment (ID, Description) values (2, 'Drink')");
    {
        TddLocationTypeDevExTab tab;
        tab.TabFormOf()->cmbDepartment->setCurrentIndex(tab.TabFormOf()->cmbDepartment->findText("Drink"));
    }
    {
        TddLocationTypeDevExTab tab;
        EXPECT_EQ(tab.TabFormOf()->cmbDepartment->currentText(), "Drink");
    }
    // A stored value that is no department must not stop the tab from opening or leave a stray
    // choice: with -3 in the settings the box ends on the entry whose data is 0.
    platform::SettingsStore::user().writeString(
        "Software\\Kelvo POS\\Palomir\\LocationModule\\LocationTypeRvw\\", "cmbDepartment.Tag", "-3");
    TddLocationTypeDevExTab tab;
    EXPECT_EQ(tab.TabFormOf()->cmbDepartment->currentData().toInt(), 0);
}

TEST_P(Types, ANewTypeTakesTheNextLogicalIDAndTheRulesOfItsFields) {
    locationType(7, "Bars");
    TddLocationTypeDevExTab tab;
    // RunDialog replaces the way the tab shows its dialog. The steps are handed to Later before
    // Direct is called, because they click and read a form that has to be on screen.
    tab.RunDialog = [this](TddLocationTypeMod& d) {
        loctest::Later([&d, this] {
            // The highest logical ID stored is 7, so the dialog proposes 8.
            EXPECT_EQ(d.TypeForm->edtLogicalID->text(), "8");
            // One character over the limit of 64; the text of exactly 64 further down is accepted.
            d.TypeForm->edtDescription->setText(QString(65, 'x'));
            d.TypeForm->btnOk->click();
            EXPECT_TRUE(d.TypeForm->isVisible()); // refused, still open
            EXPECT_EQ(errors().last(), "Error : Description must not be longer than 64 characters.");
            // The type stored at the start already has this description, so the second OK is
            // refused as well.
            d.TypeForm->edtDescription->setText("Bars");
            d.TypeForm->btnOk->click();
            EXPECT_EQ(errors().last(), "Error : Description already exists. ");
            d.TypeForm->edtDescription->setText(QString(64, 'y'));
            // A logical ID that is no number does not hold up the save: it is stored as 0, which
            // the last query of the test looks for.
            d.TypeForm->edtLogicalID->setText("x");
            d.TypeForm->btnOk->click();
        });
        return d.Direct();
    };
    tab.ExecuteAddItem();
    // The type stored at the start and the one accepted entry; the two refused clicks have written
    // nothing.
    EXPECT_EQ(count("select count(*) from tblLocationType"), 2);
    EXPECT_EQ(count(QString("select count(*) from tblLocationType where LogicalID = 0 and Description = '%1'").arg(QString(64, 'y'))), 1);
}

TEST_P(Types, ASystemReportGroupOpensReadOnlyAndKeepsItsMembers) {
    SetApplicationType(2);
    const qint32 bar = location(1, "Bar");
    const qint32 site = location(1005, "Bar North", 1);
    const qint32 group = locationType(1, "Bar (system)", bar);
    link(bar, group, true);
    link(site, group, false);
    TddLocationTypeDevExTab tab;
    tab.ExecuteReloadData();
    tab.TabFormOf()->dxReview->FocusNode(tab.TabFormOf()->dxReview->Model()->item(0));
    // Application type 2 refuses the delete with an error, so the group is still there for the
    // dialog below to open.
    tab.ExecuteDeleteItem();
    EXPECT_EQ(errors(), QStringList({"Cannot delete this report group.  It is linked to a template."}));
    tab.RunDialog = [](TddLocationTypeMod& d) {
        loctest::Later([&d] {
            EXPECT_FALSE(d.TypeForm->edtDescription->isEnabled());
            d.TypeForm->lbSelected->item(0)->setSelected(true);
            // The signal is emitted directly in place of a real double-click. This and the button
            // after it are the two ways of taking members out, and both must have no effect here.
            emit d.TypeForm->lbSelected->itemDoubleClicked(d.TypeForm->lbSelected->item(0));
            d.TypeForm->btnUnselectAll->click();
            d.TypeForm->btnOk->click();
        });
        return d.Direct();
    };
    tab.ExecuteModifyItem();
    // Both links, the template's and the site's, are still stored after OK.
    EXPECT_EQ(count(QString("select count(*) from tblLocationTypeLocation where LocationTypeID = %1").arg(group)), 2);
}

TEST_P(Types, ChoosingATemplateBringsItsSitesAsOrdinaryMembers) {
    SetApplicationType(2);
    location(1, "Bar");
    // The last argument is the template's ID, so both sites belong to Bar; Cafe is a template
    // without sites.
    const qint32 north = location(1005, "Bar North", 1);
    location(1006, "Bar South", 1);
    location(2, "Cafe");
    TddLocationTypeDevExTab tab;
    tab.RunDialog = [this](TddLocationTypeMod& d) {
        loctest::Later([&d, this] {
            selectEntry(d.TypeForm->lbAvailable, "Bar (template)");
            d.TypeForm->btnSelectSingle->click();
            EXPECT_EQ(entries(d.TypeForm->lbSelected), QStringList({"Bar (template)"}));
            // Only the template was picked. Its two sites arrive in a list of their own, and Cafe
            // is all that stays available.
            EXPECT_EQ(entries(d.TypeForm->lbDefault), QStringList({"Bar North", "Bar South"}));
            EXPECT_EQ(entries(d.TypeForm->lbAvailable), QStringList({"Cafe (template)"}));
            d.TypeForm->edtDescription->setText("Bars");
            d.TypeForm->btnOk->click();
        });
        return d.Direct();
    };
    tab.ExecuteAddItem();
    // One template and two sites make three link rows, each with 'N'.
    EXPECT_EQ(count("select count(*) from tblLocationTypeLocation where DefaultAdded = 'N'"), 3);
    // The site came in through its template and must be linked once, not twice.
    EXPECT_EQ(count(QString("select count(*) from tblLocationTypeLocation where LocationID = %1").arg(north)), 1);
    EXPECT_EQ(text("select ItemDescriptions from tblLocationType"), "Bar (template) , Bar North , Bar South");
}

INSTANTIATE_TEST_SUITE_P(Engines, Types, DB_ENGINES);

} // namespace
