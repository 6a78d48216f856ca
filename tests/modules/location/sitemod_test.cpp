// The site dialog: its template and report groups, its parameters and their
// tagged text, its validation, and the one save of an accepted OK.

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "modules/location/locationrvw.h"
#include "modules/location/moduleinterface.h"
#include "modules/location/sitemod.h"
#include "tests/modules/location/locfixture.h"

using namespace modules::location;

namespace {

// The empty marker between A and B stops the reading, so B is not found although it is well
// formed. A marker that is opened and not closed is passed over without spoiling the names before
// it.
TEST(SiteParameters, MarkersAreReadInOrderAndAnEmptyOneEndsTheScan) {
    EXPECT_EQ(ParameterNames("Hello ->Name<- at ->Place<-!"), QStringList({"Name", "Place"}));
    EXPECT_EQ(ParameterNames("->A<- -><- ->B<-"), QStringList({"A"}));
    EXPECT_EQ(ParameterNames("->A<- ->open"), QStringList({"A"}));
    // Both values land in the section they name. The other two sections are written although they
    // are empty.
    EXPECT_EQ(BuildTextParameters({{"Header", "Name", "A"}, {"Header", "Place", "B"}}),
              "<HEADER><Name>A</Name><Place>B</Place></HEADER><TRAILER></TRAILER><IDLE></IDLE>");
    // Tags are found without regard to case; a missing closing tag gives nothing.
    EXPECT_EQ(BetweenTags("<header><Name>A</Name></HEADER>", "<HEADER>", "</HEADER>"), "<Name>A</Name>");
    EXPECT_EQ(BetweenTags("<HEADER><Name>A", "<HEADER>", "</HEADER>"), "");
    // The parameters come without their section tags, as BetweenTags cuts them out, and the whole
    // marker, arrows included, gives way to the value.
    EXPECT_EQ(ApplyParameters("Welcome to ->Place<-", "<Place>Row 5</Place>"), "Welcome to Row 5");
}

class SiteDialog : public loctest::LocationTest {
protected:
    // Seeds one template whose header has two markers while its trailer has none and its idle text
    // is empty. The dialog therefore has exactly two parameters, Name and Place.
    void SetUp() override {
        LocationTest::SetUp();
        if (HasFatalFailure())
            return;
        // The base fixture has just set type 1, so this must come after its SetUp.
        SetApplicationType(2);
        bar = location(1, "Bar");
        Raw(QString("update tblLocation set HeaderText = 'At ->Name<- in ->Place<-', TrailerText = 'Bye', "
                    "IdleText = '' where ID = %1").arg(bar));
        // The type names Bar as the location it comes from and is linked as a default, which makes
        // it the template's own group. "Drinks" is left unlinked, so the dialog can offer it as
        // available.
        barGroup = locationType(1, "Bar (system)", bar);
        link(bar, barGroup, true);
        extra = locationType(2, "Drinks");
    }
    QStringList entries(QListWidget* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->item(i)->text();
        return out;
    }
    // Column 2 holds the value. Rows follow the markers in the template's text: row 0 is Name, row
    // 1 is Place.
    void value(TddSiteMod& d, int row, const QString& v) {
        d.ParamsForm->dxReview->Model()->item(row, 2)->setText(v);
    }
    qint32 bar = 0, barGroup = 0, extra = 0;
};

TEST_P(SiteDialog, AddingFromATemplateRowPreselectsItWithItsGroupsAndParameters) {
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    tab.TabFormOf()->dxReview->FocusNode(tab.TabFormOf()->dxReview->Model()->item(0));
    // The checks sit inside the callback; without this flag the test would pass even if the dialog
    // were not opened at all.
    bool ran = false;
    tab.RunSiteDialog = [&](TddSiteMod& d) {
        d.CopyObjectToGUI();
        ran = true;
        EXPECT_EQ(d.SiteForm->cmbSiteTemplate->currentText(), "Bar");
        EXPECT_EQ(entries(d.GroupsForm->lbDefault), QStringList({"Bar (system)"}));
        EXPECT_EQ(entries(d.GroupsForm->lbAvailable), QStringList({"Drinks"}));
        // One row for each marker in the header; the trailer "Bye" and the empty idle text add
        // none.
        EXPECT_EQ(d.ParamsForm->dxReview->Model()->rowCount(), 2);
        EXPECT_EQ(d.SiteForm->edtLogicalID->text(), "1"); // 1001 shown modulo 1000
        EXPECT_EQ(d.SiteForm->edtLastSaleDate->text(), "NO SALE RECORDED");
        // Only 1 is an accepted dialog, so with 2 the tab must add nothing and the template stays
        // the sole location.
        return 2;
    };
    tab.ExecuteAddItem();
    EXPECT_TRUE(ran);
    EXPECT_EQ(count("select count(*) from tblLocation"), 1);
}

TEST_P(SiteDialog, ARefusedOkStoresNothingAndAnAcceptedOneSavesOnce) {
    TddSiteMod d;
    d.SetModeAdd();
    d.DefaultTemplate(1);
    // A refused OK leaves the dialog open, so this one step can correct the fields and press OK
    // again. Only the last press lets Direct return.
    loctest::Later([&] {
        d.SiteForm->edtDescription->setText(QString(65, 's'));
        d.SiteForm->btnOk->click();
        EXPECT_EQ(errors().last(), "Error : Description must not be longer than 64 characters.");
        d.SiteForm->edtDescription->setText("Bar West");
        // Values are written between tags in TextParameters, so an angle bracket in one would be
        // taken for part of a tag when the text is read back.
        value(d, 0, "<b>");
        d.SiteForm->btnOk->click();
        EXPECT_EQ(errors().last(), "Error : The value of parameter Name must not hold < or >.");
        EXPECT_EQ(count("select count(*) from tblLocation"), 1); // nothing stored yet
        value(d, 0, "Fred");
        value(d, 1, "Row 5");
        // "Drinks" is the only group not linked to the template, hence item 0 of the available
        // list.
        d.GroupsForm->lbAvailable->item(0)->setSelected(true);
        d.GroupsForm->btnSelectSingle->click();
        d.SiteForm->btnOk->click();
    });
    ASSERT_EQ(d.Direct(), 1);
    // Three presses of OK, one save: the two refused ones must not count.
    EXPECT_EQ(d.Saves, 1);
    EXPECT_EQ(count("select count(*) from tblLocation where LogicalID = 1001 and CopiedLogicalID = 1"), 1);
    EXPECT_EQ(text("select TextParameters from tblLocation where LogicalID = 1001"),
              "<HEADER><Name>Fred</Name><Place>Row 5</Place></HEADER><TRAILER></TRAILER><IDLE></IDLE>");
    // The template's save built the site's texts.
    EXPECT_EQ(text("select HeaderText from tblLocation where LogicalID = 1001"), "At Fred in Row 5");
    const qint32 site = Raw("select ID from tblLocation where LogicalID = 1001").toInt();
    // A group that came with the template is flagged "Y"; the one picked by hand, checked below,
    // is flagged "N".
    EXPECT_EQ(count(QString("select count(*) from tblLocationLocationType where LocationID = %1 and LocationTypeID = %2 "
                            "and DefaultAdded = 'Y'").arg(site).arg(barGroup)), 1);
    EXPECT_EQ(count(QString("select count(*) from tblLocationLocationType where LocationID = %1 and LocationTypeID = %2 "
                            "and DefaultAdded = 'N'").arg(site).arg(extra)), 1);
}

TEST_P(SiteDialog, ASiteAddedGetsItsTillOnceAndAnExistingTillIsLeftAsItIs) {
    // Builds a fresh dialog for each call and returns its result. The queued step refers to d and
    // description, which both live until Direct returns.
    auto add = [&](const QString& description) {
        TddSiteMod d;
        d.SetModeAdd();
        d.DefaultTemplate(1);
        loctest::Later([&] {
            d.SiteForm->edtDescription->setText(description);
            d.SiteForm->btnOk->click();
        });
        return d.Direct();
    };
    ASSERT_EQ(add("Bar West"), 1);
    const qint32 site = Raw("select ID from tblLocation where LogicalID = 1001").toInt();
    // The till takes the number and description of the site and points to it by ID, not by number.
    EXPECT_EQ(count(QString("select count(*) from tblTill where LogicalID = 1001 and Description = 'Bar West' "
                            "and LocationID = %1").arg(site)), 1);
    // Saving the site again adds no second till.
    {
        // Declared before the dialog, so it is destroyed after it; InitializeModify gets only a
        // bare pointer to the location.
        auto stored = LoadLocation(site);
        ASSERT_TRUE(stored);
        TddSiteMod d;
        d.InitializeModify(stored.get());
        loctest::Later([&] { d.SiteForm->btnOk->click(); });
        ASSERT_EQ(d.Direct(), 1);
    }
    EXPECT_EQ(count("select count(*) from tblTill"), 1);
    // A till that already holds the next site's number stays as it was.
    Raw("insert into tblTill (ID, LogicalID, Description, LocationID) values (900, 1002, 'Kiosk till', 0)");
    // Bar West took 1001, so this site gets 1002, the number till 900 already holds.
    ASSERT_EQ(add("Bar East"), 1);
    EXPECT_EQ(count("select count(*) from tblTill where LogicalID = 1002"), 1);
    EXPECT_EQ(text("select Description from tblTill where LogicalID = 1002"), "Kiosk till");
}

TEST_P(SiteDialog, AnEmptyDescriptionAndNoTemplateAreRefused) {
    TddSiteMod d;
    d.SetModeAdd();
    d.CopyObjectToGUI();
    // No template was chosen and no text typed, so both faults are reported together, the
    // description first.
    EXPECT_FALSE(d.ValidatedGUI());
    EXPECT_EQ(errors().last(), "Error : Must enter a Description.\rError : Must select a site template.");
}

INSTANTIATE_TEST_SUITE_P(Engines, SiteDialog, DB_ENGINES);

} // namespace
