// The sites tree of the corporate variant: templates and their sites, the
// recycle bin, drops, expanded templates kept per user, last-sale colours,
// and the module dialog's tabs by variant and availability.

#include <map>
#include <QFile>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>

#include "modules/location/locationmodify.h"
#include "modules/location/locationrvw.h"
#include "modules/location/locationtype.h"
#include "modules/location/moduleinterface.h"
#include "objects/venue/systemoption.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "tests/modules/location/locfixture.h"
#include "tests/support/waitfor.h"

using namespace modules::location;
using modules::framework::TdxTreeList;

namespace {

// The tests write here before a tab is made to give it a past, and read here once it is gone to
// see what it kept.
const QString kSiteKey = QStringLiteral("Software\\Kelvo POS\\Palomir\\LocationModule\\SiteRvw\\");

// Seeds three templates, whose copied number is 0, and four sites. A site names its template by
// logical number, not by ID: 1005 and 1006 belong to 1 (Bar), 1007 to 2 (Cafe). Gone and its site
// Orphan are both deleted. Seven locations in all, a total a later test relies on.
class Sites : public loctest::LocationTest {
protected:
    void SetUp() override {
        LocationTest::SetUp();
        if (HasFatalFailure())
            return;
        // Must follow the base SetUp, which sets type 1, and come before a tab or dialog is made.
        SetApplicationType(2);
        bar = location(1, "Bar");
        cafe = location(2, "Cafe");
        gone = location(3, "Gone", 0, true);
        location(1005, "Bar North", 1);
        location(1006, "Bar South", 1);
        location(1007, "Cafe East", 2);
        orphan = location(1008, "Orphan", 3, true);
    }
    // Flattens the tree to one line per template, so that a whole state compares in a single
    // expectation: "Bar: 5=Bar North 6=Bar South". A template without sites gives just "Bar:".
    QStringList rows(TddSiteDevExTab& tab) {
        QStringList out;
        QStandardItemModel* m = tab.TabFormOf()->dxReview->Model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStandardItem* t = m->item(r);
            QString line = tab.ListDirector->GetRowValue(t, "SiteTemplate") + ":";
            for (int c = 0; c < t->rowCount(); ++c)
                line += " " + tab.ListDirector->GetRowValue(t->child(c), "SiteLogicalID") + "=" +
                        tab.ListDirector->GetRowValue(t->child(c), "SiteDesc");
            out << line;
        }
        return out;
    }
    // Lists the bin in the order it is shown. The bin is flat, with templates and sites side by
    // side.
    QStringList bin(TddSiteDevExTab& tab) {
        QStringList out;
        QStandardItemModel* m = tab.TabFormOf()->dxRecycleBin->Model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << tab.BinDirector->GetRowValue(m->item(r), "BinDescription");
        return out;
    }
    // Clears first, so that a node left from an earlier step is not acted on as well; focus and
    // selection then rest on the same row.
    void select(TdxTreeList* tree, QStandardItem* node) {
        tree->clearSelection();
        tree->FocusNode(node);
        tree->SelectNode(node, true);
    }
    qint32 bar = 0, cafe = 0, gone = 0, orphan = 0;
};

TEST_P(Sites, TemplatesHoldTheirSitesAndASiteOfADeletedTemplateIsNotShown) {
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    // Numbers are shown modulo 1000, so 1005 appears as 5. Sites stand under the template whose
    // number they copied.
    EXPECT_EQ(rows(tab), QStringList({"Bar: 5=Bar North 6=Bar South", "Cafe: 7=Cafe East"}));
    EXPECT_EQ(bin(tab), QStringList({"Gone", "Orphan"}));
    // The orphan cannot come back while its template is deleted.
    TLocation* o = static_cast<TLocation*>(tab.BinDirector->NodeObject(tab.TabFormOf()->dxRecycleBin->Model()->item(1)));
    // Hands the stored object straight to the restore, without a drop. The refusal has to show
    // twice: as a message, and as a flag left at "Y" in the table.
    tab.ExecuteRestoreLocation(*o);
    EXPECT_EQ(errors(), QStringList({"Must restore site into a non-deleted template"}));
    EXPECT_EQ(text(QString("select IsDeleted from tblLocation where ID = %1").arg(orphan)), "Y");
}

// The tree and the bin judge the deleted and transit flags as a location's
// flag does, whatever spelling the row holds.
TEST_P(Sites, FlagsInAnySpellingSortSitesIntoTheTreeTheBinOrNeither) {
    // The flags are pieces of SQL with their own quotes, so that null can be told from a text.
    struct Case {
        qint32 logical;
        const char *name, *deleted, *transit;
    };
    const Case cases[] = {
        {1010, "Del y", "'y'", "null"}, {1011, "Del T", "'T'", "'N'"},  {1012, "Del 1", "'1'", "'n'"},
        {1013, "Live n", "'n'", "null"}, {1014, "Live null", "null", "null"}, {1015, "Transit Y", "'N'", "'Y'"},
        {1016, "Transit t", "null", "'t'"}, {1017, "Live 0", "'0'", "'0'"}, {1018, "Del t", "'t'", "'0'"},
    };
    for (const Case& c : cases) {
        // The row is first stored as a normal site of Cafe, then its flags are overwritten by SQL,
        // because SetFlag takes a bool and could not give these spellings.
        const qint32 id = location(c.logical, c.name, 2);
        Raw(QString("update tblLocation set IsDeleted = %1, IsTransit = %2 where ID = %3").arg(c.deleted, c.transit).arg(id));
    }
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    // "n", "0" and null all count as not set, which leaves 1013, 1014 and 1017 in the tree. The
    // two transit rows, 1015 and 1016, must be missing here and from the bin below.
    EXPECT_EQ(rows(tab), QStringList({"Bar: 5=Bar North 6=Bar South", "Cafe: 7=Cafe East 13=Live n 14=Live null 17=Live 0"}));
    EXPECT_EQ(bin(tab), QStringList({"Gone", "Orphan", "Del y", "Del T", "Del 1", "Del t"}));
}

// The report-groups column: a location's first five groups in the order it
// was linked to them; a link to a type that is gone shows nothing.
TEST_P(Sites, ReportGroupsShowTheFirstFiveLinksInLinkOrder) {
    std::map<QString, qint32> types;
    // The right side of the assignment is evaluated before types[name] inserts its entry (since
    // C++17), so the sizes 0 to 5 give the numbers 1 to 6.
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta", "Eps", "Zeta"})
        types[name] = locationType(qint32(types.size()) + 1, name);
    const qint32 north = Raw("select ID from tblLocation where LogicalID = 1005").toInt();
    const qint32 south = Raw("select ID from tblLocation where LogicalID = 1006").toInt();
    // Zeta was created last but is linked first, so sorting by name or by ID would give another
    // text. Eps is the sixth link and must drop out.
    for (const char* name : {"Zeta", "Alpha", "Beta", "Gamma", "Delta", "Eps"})
        link(north, types[name], false);
    link(bar, types["Gamma"], true);
    link(south, 999, false); // no such type
    link(south, types["Beta"], false);
    // The same link twice: the column lists links, not distinct groups, so the name is shown
    // twice.
    link(south, types["Beta"], false);
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    QStringList shown;
    QStandardItemModel* m = tab.TabFormOf()->dxReview->Model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem* t = m->item(r);
        shown << tab.ListDirector->GetRowValue(t, "SiteTemplate") + "=" + tab.ListDirector->GetRowValue(t, "SiteReportGroups");
        for (int c = 0; c < t->rowCount(); ++c)
            shown << tab.ListDirector->GetRowValue(t->child(c), "SiteDesc") + "=" +
                         tab.ListDirector->GetRowValue(t->child(c), "SiteReportGroups");
    }
    // Bar South has three links, of which the one to type 999 vanishes without leaving a comma.
    // Cafe and its site have no links and show an empty text.
    EXPECT_EQ(shown, QStringList({"Bar=Gamma", "Bar North=Zeta, Alpha, Beta, Gamma, Delta", "Bar South=Beta, Beta", "Cafe=",
                                  "Cafe East="}));
}

TEST_P(Sites, DroppingATemplateOnAnotherMovesItsSitesWithTheirDefaultGroups) {
    // Each template gets a group of its own with a default link. Only Bar North is linked to Bar's
    // group as well, so it is the site on which the change of groups can be seen.
    const qint32 barGroup = locationType(1, "Bar (system)", bar);
    const qint32 cafeGroup = locationType(2, "Cafe (system)", cafe);
    link(bar, barGroup, true);
    link(cafe, cafeGroup, true);
    const qint32 north = Raw("select ID from tblLocation where LogicalID = 1005").toInt();
    link(north, barGroup, true);
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    TdxTreeList* tree = tab.TabFormOf()->dxReview;
    select(tree, tree->Model()->item(0)); // Bar
    // The first argument is the node dropped on, the second the tree the dragged selection comes
    // from. The target is a site, so the move has to go to the template above it.
    tab.GridDragDrop(tree->Model()->item(1)->child(0), tree); // onto a site of Cafe
    // Bar itself stays where it is, now empty; only its sites move, and they are listed among
    // Cafe's by number.
    EXPECT_EQ(rows(tab), QStringList({"Bar:", "Cafe: 5=Bar North 6=Bar South 7=Cafe East"}));
    // The default link to the old template's group must go, or the site would be counted in both
    // groups.
    EXPECT_EQ(count(QString("select count(*) from tblLocationTypeLocation where LocationID = %1 and LocationTypeID = %2")
                        .arg(north).arg(barGroup)), 0);
    EXPECT_EQ(count(QString("select count(*) from tblLocationTypeLocation where LocationID = %1 and LocationTypeID = %2 "
                            "and DefaultAdded = 'Y'").arg(north).arg(cafeGroup)), 1);
}

TEST_P(Sites, ABinRowDroppedOnEmptySpaceIsRestoredAndASiteDroppedOnTheBinIsDeleted) {
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    TdxTreeList* binTree = tab.TabFormOf()->dxRecycleBin;
    select(binTree, binTree->Model()->item(0)); // Gone
    // A null target stands for empty space in the tree, and the source tells the tab that the row
    // comes from the bin.
    tab.GridDragDrop(nullptr, binTree);
    EXPECT_EQ(text(QString("select IsDeleted from tblLocation where ID = %1").arg(gone)), "N");
    // Gone is a template, so it returns as a third top row beside Bar and Cafe.
    EXPECT_EQ(rows(tab).size(), 3);
    TdxTreeList* tree = tab.TabFormOf()->dxReview;
    // Cafe is still row 1 after the restore, because Gone, with number 3, comes behind it.
    select(tree, tree->Model()->item(1)->child(0)); // Cafe East
    tab.BinDragDrop(tree);
    EXPECT_EQ(count("select count(*) from tblLocation where LogicalID = 1007 and IsDeleted = 'Y'"), 1);
    // A drop is carried out without a question, whereas deleting the same kind of site through
    // ExecuteDeleteItem asks first.
    EXPECT_TRUE(prompter.asked.isEmpty());
}

TEST_P(Sites, ATemplateDroppedOnTheBinGoesWithoutTheDeleteChecksAndTakesItsSitesOutOfTheTree) {
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    TdxTreeList* tree = tab.TabFormOf()->dxReview;
    select(tree, tree->Model()->item(0)); // Bar, with two sites
    // The same template with the same two sites is refused by ExecuteDeleteItem; the drop takes
    // another path, with no such check.
    tab.BinDragDrop(tree);
    EXPECT_TRUE(errors().isEmpty());
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(text(QString("select IsDeleted from tblLocation where ID = %1").arg(bar)), "Y");
    // Bar's sites are now in neither list. The tree shows sites only under a live template, and
    // the bin below gains Bar alone, as the sites were not deleted themselves.
    EXPECT_EQ(rows(tab), QStringList({"Cafe: 7=Cafe East"}));
    EXPECT_EQ(bin(tab), QStringList({"Bar", "Gone", "Orphan"}));
}

TEST_P(Sites, ATemplateWithSitesCannotBeDeleted) {
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    TdxTreeList* tree = tab.TabFormOf()->dxReview;
    select(tree, tree->Model()->item(0));
    tab.ExecuteDeleteItem();
    // The refusal comes before the question, so the prompter must not have been asked.
    EXPECT_EQ(errors(), QStringList({"Cannot delete template that has sites assigned to it."}));
    EXPECT_TRUE(prompter.asked.isEmpty());
    // A site asks first.
    select(tree, tree->Model()->item(0)->child(1));
    tab.ExecuteDeleteItem();
    // The question names the kind and the description, which also proves that child 1 was the row
    // acted on.
    EXPECT_EQ(prompter.asked, QStringList({"Are you sure you wish to delete this Site 'Bar South' ?"}));
    EXPECT_EQ(count("select count(*) from tblLocation where LogicalID = 1006 and IsDeleted = 'Y'"), 1);
}

TEST_P(Sites, ExpandedTemplatesAreKeptAndAnEmptyTreeLeavesThemAlone) {
    auto& user = platform::SettingsStore::user();
    // An empty entry, a text and a negative number are mixed in with Cafe's ID; reading must pass
    // over them and still open Cafe, the last entry.
    user.writeString(kSiteKey, "ExpandedNodes", "1,,x,-5," + QString::number(cafe));
    {
        TddSiteDevExTab tab;
        tab.ExecuteReloadData();
        TdxTreeList* tree = tab.TabFormOf()->dxReview;
        EXPECT_FALSE(tree->isExpanded(tree->ViewIndex(tree->Model()->item(0))));
        EXPECT_TRUE(tree->isExpanded(tree->ViewIndex(tree->Model()->item(1))));
        tree->expand(tree->ViewIndex(tree->Model()->item(0)));
        tab.SaveExpandedNodes();
        // Saving writes the IDs of the open templates in tree order and replaces the whole list,
        // so the unusable entries are gone.
        EXPECT_EQ(user.readString(kSiteKey, "ExpandedNodes").value_or(""), QString("%1,%2").arg(bar).arg(cafe));
        tab.ExternalSaveExpandedNode(); // a tab change: saved, then the tree is emptied
        // The tree is empty by now, and a save that took it at its word would wipe the list.
        tab.SaveExpandedNodes();
    }
    // Read once the tab is destroyed, so that a save made on its way out would be noticed too.
    EXPECT_EQ(user.readString(kSiteKey, "ExpandedNodes").value_or(""), QString("%1,%2").arg(bar).arg(cafe));
}

// Closing, opening and sizing the bin are kept per user: the next tab shows
// it the same, its images matching; a closed bin opens at the default height.
TEST_P(Sites, TheBinsOpenOrClosedStateAndItsHeightAreKeptPerUser) {
    auto& user = platform::SettingsStore::user();
    // Gives the bin's state as a pair, open and height, and checks on the way that the panel and
    // the two images agree with the splitter. isVisibleTo is needed because the form is never
    // shown here, and isVisible would be false for everything on it.
    auto state = [](TddSiteDevExTab& tab) {
        TfrmSiteDevExTab* f = tab.TabFormOf();
        const bool open = f->splRecyle->isVisibleTo(f->pnlTabFooter);
        EXPECT_EQ(f->pnlRecyleBin->isVisibleTo(f->pnlTabFooter), open);
        EXPECT_EQ(f->imgHide->isVisibleTo(f->pnlRecyleHeader), open);
        EXPECT_EQ(f->imgShow->isVisibleTo(f->pnlRecyleHeader), !open);
        // setFixedHeight sets the maximum height too, so it can be read back without a layout
        // having run.
        return std::pair{open, f->pnlTabFooter->maximumHeight()};
    };
    {
        TddSiteDevExTab tab; // nothing kept yet: open at the default height
        EXPECT_EQ(state(tab), std::pair(true, 150));
        tab.TabFormOf()->pnlTabFooter->setFixedHeight(220); // the splitter dragged
    }
    EXPECT_EQ(user.readString(kSiteKey, "pnlTabFooter.Height").value_or(""), "220");
    EXPECT_EQ(user.readString(kSiteKey, "splRecyle.Visible").value_or(""), "true");
    {
        // A new tab in its own block: the kept values are the only thing it can have from the one
        // before.
        TddSiteDevExTab tab;
        EXPECT_EQ(state(tab), std::pair(true, 220));
        // A toggle: here it closes an open bin, and in the next block the same call opens a closed
        // one.
        tab.OnRecyleHide();
    }
    EXPECT_EQ(user.readString(kSiteKey, "splRecyle.Visible").value_or(""), "false");
    {
        TddSiteDevExTab tab;
        // Only the open state is compared, since the height says little while the bin is closed.
        EXPECT_FALSE(state(tab).first);
        tab.OnRecyleHide();
        // The height of 220 used earlier does not come back; opening goes to 150.
        EXPECT_EQ(state(tab), std::pair(true, 150));
    }
    // Values the tab cannot read leave the bin as it starts.
    user.writeString(kSiteKey, "splRecyle.Visible", "maybe");
    user.writeString(kSiteKey, "pnlTabFooter.Height", "x");
    // Made after both values are written, because the state is checked without any reload.
    TddSiteDevExTab tab;
    EXPECT_EQ(state(tab), std::pair(true, 150));
}

TEST_P(Sites, LastSaleColoursFollowTheOptionsAndAlarmRowsBlink) {
    // Both limits start at 0, and with that even a site that has never sold gets no colour.
    Raw("insert into tblSystemOption (ID, Value, Description) values (158, '0', 'Warning days')");
    Raw("insert into tblSystemOption (ID, Value, Description) values (159, '0', 'Alarm days')");
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    // With no sale date set this location is past any limit, while the other one sold just now and
    // is within it.
    TLocation never;
    TLocation recent;
    recent.Set("LastSaleDate", platform::toDateTimeValue(QDateTime::currentDateTime()));
    EXPECT_FALSE(tab.SiteColour(never).has_value());
    ASSERT_TRUE(objects::SetSystemOptionValueByID(159, "3"));
    // The new limit is looked for only after a reload; changing the option alone is not relied on
    // to reach the tab.
    tab.ExecuteReloadData();
    EXPECT_EQ(tab.AlarmDays, 3);
    // Forces the red half of the blink. No events run between this and the next check, so the
    // tab's timer cannot turn it over in the meantime.
    tab.Flash = false;
    EXPECT_EQ(tab.SiteColour(never), QColor(Qt::red));
    // Runs the event loop until the timer has turned the flag by itself, with a limit for slow
    // machines.
    QTRY_VERIFY_WITH_TIMEOUT(tab.Flash, testsupport::WaitLimitAfter(1500));
    EXPECT_EQ(tab.SiteColour(never), QColor(Qt::white));
    // White belongs to the blink of an alarm row; a site within the limit has no colour in that
    // half either.
    EXPECT_FALSE(tab.SiteColour(recent).has_value());
    // The tree paints the site's cells so.
    QStandardItem* site = tab.TabFormOf()->dxReview->Model()->item(0)->child(0);
    // Bar North was seeded with sale date 0, so it is in alarm. The flag is still set, as no
    // events have run since the wait.
    EXPECT_EQ(tab.TabFormOf()->dxReview->CellColours(site, 1, false).first, QColor(Qt::white));
}

TEST_P(Sites, TheCorporateDialogShowsSitesAndReportGroupsUnlessTheTabIsSwitchedOff) {
    {
        // Kept in a block, so that this dialog is gone before the availability changes and a
        // second one is built.
        TddLocationModuleRvw dialog;
        QTabWidget* pages = dialog.DialogForm->pgcPseudoForms;
        ASSERT_EQ(pages->count(), 2);
        EXPECT_EQ(pages->tabText(0), "&Sites");
        EXPECT_EQ(pages->tabText(1), "&Report Groups");
        EXPECT_TRUE(pages->isTabVisible(1));
    }
    ASSERT_TRUE(objects::SetAvailableByTabName("ddLocType", false));
    TddLocationModuleRvw dialog;
    QTabWidget* pages = dialog.DialogForm->pgcPseudoForms;
    // The page is hidden, not removed: it keeps index 1, which is how its Tag can still be read
    // below.
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_EQ(pages->widget(1)->property("Tag").toInt(), 99);
    SetApplicationType(1);
    // The variant is settled when a dialog is made, so the type is changed first and a new dialog
    // built; it has three pages where the other has two.
    TddLocationModuleRvw standard;
    QTabWidget* p = standard.DialogForm->pgcPseudoForms;
    ASSERT_EQ(p->count(), 3);
    EXPECT_EQ(p->tabText(0), "Locations");
    EXPECT_EQ(p->tabText(1), "Location &Types");
    EXPECT_EQ(p->tabText(2), "&Seat Assignment");
}

// The module's own tab change (which reloads the page) still leaves the
// translation of a page to its first showing.
TEST_P(Sites, APageOfTheDialogIsTranslatedWhenItIsFirstShown) {
    // Sites works with type 2, whose dialog has only two pages; type 1 gives the three needed
    // here.
    SetApplicationType(1);
    TddLocationModuleRvw dialog;
    QTabWidget* pages = dialog.DialogForm->pgcPseudoForms;
    ASSERT_EQ(dialog.TabTranslated.size(), 3u);
    // Page 0 is left out of these checks, as it is the one on show from the start.
    EXPECT_FALSE(dialog.TabTranslated[1]);
    EXPECT_FALSE(dialog.TabTranslated[2]);
    // Jumps over page 1, so that its flag staying false shows that pages are translated one by one
    // and not all up to the current one.
    pages->setCurrentIndex(2);
    EXPECT_TRUE(dialog.TabTranslated[2]);
    EXPECT_FALSE(dialog.TabTranslated[1]);
    pages->setCurrentIndex(1);
    EXPECT_TRUE(dialog.TabTranslated[1]);
}

// The location-modify stand-in in the program folder, answering `result`
// after running `sql` on the test's back office.
class SitesWithLibrary : public Sites {
protected:
    void SetUp() override {
        Sites::SetUp();
        if (HasFatalFailure())
            return;
        // The binding outlasts a single test, so it is reset before the library is put in place,
        // and again in TearDown before the next test's folder takes over.
        ResetLocationModifyBinding();
        // QFile::copy does not overwrite, so this also fails if the folder already holds a library
        // of that name.
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSTRIN_STANDIN_DIR "/full/libOstrin.so"), folder_->file("libOstrin.so")));
        if (backend() == framework::db::TBackend::SQLite) {
            qputenv("OSTRIN_DRIVER", "QSQLITE");
            qputenv("OSTRIN_DATABASE", sqliteFile().toLocal8Bit());
        } else {
            const auto pg = dbtest::Pg();
            ASSERT_TRUE(pg);
            qputenv("OSTRIN_DRIVER", "QPSQL");
            qputenv("OSTRIN_DATABASE", dbtest::PgTestDatabase().toLocal8Bit());
            qputenv("OSTRIN_HOST", pg->host.toLocal8Bit());
            qputenv("OSTRIN_PORT", QByteArray::number(pg->port));
            qputenv("OSTRIN_USER", pg->user.toLocal8Bit());
            qputenv("OSTRIN_PASSWORD", pg->password.toLocal8Bit());
        }
    }
    void TearDown() override {
        ResetLocationModifyBinding();
        // The environment belongs to the whole process, so values left behind would reach later
        // tests. A variable added in SetUp or in answer has to be added to this list too.
        for (const char* v : {"OSTRIN_DRIVER", "OSTRIN_DATABASE", "OSTRIN_HOST", "OSTRIN_PORT", "OSTRIN_USER",
                              "OSTRIN_PASSWORD", "OSTRIN_SQL", "OSTRIN_RESULT"})
            qunsetenv(v);
        Sites::TearDown();
    }
    // Sets both variables on each call, so that calling it without sql also clears a statement
    // given earlier.
    void answer(int result, const QString& sql = {}) {
        qputenv("OSTRIN_RESULT", QByteArray::number(result));
        qputenv("OSTRIN_SQL", sql.toLocal8Bit());
    }
};

TEST_P(SitesWithLibrary, ATemplatesCopyTakesItsListsAndAReportGroupOfItsOwn) {
    const qint32 barGroup = locationType(1, "Bar (system)", bar);
    // Bar gets one default link, to its own group, and below one made by hand, to Drinks. A copy
    // must treat the two differently.
    link(bar, barGroup, true);
    const qint32 drinks = locationType(2, "Drinks");
    link(bar, drinks, false);
    Raw(QString("update tblLocation set ReportGroupID = %1 where ID = %2").arg(barGroup).arg(bar));
    // Category 6 and till 8 need no rows of their own; they are just values to find again on the
    // copy.
    Raw(QString("insert into tblLocationCategory (LocationID, CategoryID) values (%1, 6)").arg(bar));
    Raw(QString("insert into tblLocationTill (LocationID, TillID) values (%1, 8)").arg(bar));
    // The library saves the new template the copy opened.
    answer(9050, "insert into tblLocation (ID, LogicalID, Description, CopiedLogicalID, IsDeleted) "
               "values (9050, 4, 'Copy of Bar', 0, 'N')");
    // Made after the answer is set, though the library is only needed once the copy runs.
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    TdxTreeList* tree = tab.TabFormOf()->dxReview;
    select(tree, tree->Model()->item(0)); // Bar
    tab.ExecuteCopyItem();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
    // The new template has number 4 and so comes last; it starts without sites, as those of Bar
    // are not copied.
    EXPECT_EQ(rows(tab), QStringList({"Bar: 5=Bar North 6=Bar South", "Cafe: 7=Cafe East", "Copy of Bar:"}));
    // Here count returns the selected ID itself, not a number of rows: the expected 6 is the
    // category copied from Bar.
    EXPECT_EQ(count("select CategoryID from tblLocationCategory where LocationID = 9050"), 6);
    EXPECT_EQ(count("select TillID from tblLocationTill where LocationID = 9050"), 8);
    // The link made by hand is taken over with its flag still "N".
    EXPECT_EQ(count(QString("select count(*) from tblLocationLocationType where LocationID = 9050 and LocationTypeID = %1 "
                            "and DefaultAdded = 'N'").arg(drinks)), 1);
    // Not in the original's system group, but in a group of its own.
    for (const char* table : {"tblLocationLocationType", "tblLocationTypeLocation"})
        EXPECT_EQ(count(QString("select count(*) from %1 where LocationID = 9050 and LocationTypeID = %2").arg(table).arg(barGroup)), 0)
            << table;
    // The group is reached through the new row's ReportGroupID, which proves that the field was
    // set anew and does not still point to Bar's group.
    const qint32 own = Raw("select ReportGroupID from tblLocation where ID = 9050").toInt();
    EXPECT_EQ(text(QString("select Description from tblLocationType where ID = %1").arg(own)), "Copy of Bar (system)");
    // The link to this new group is a default one, as Bar's is to its own.
    EXPECT_EQ(count(QString("select count(*) from tblLocationLocationType where LocationID = 9050 and LocationTypeID = %1 "
                            "and DefaultAdded = 'Y'").arg(own)), 1);
    // The original keeps its own.
    EXPECT_EQ(count(QString("select count(*) from tblLocationLocationType where LocationID = %1").arg(bar)), 2);
    // Still one row for Bar, so its lists were copied and not moved to the new template.
    EXPECT_EQ(count(QString("select count(*) from tblLocationCategory where LocationID = %1").arg(bar)), 1);
}

TEST_P(SitesWithLibrary, AnIDTheLibraryAnswersThatNamesNoLocationAddsNothing) {
    // No statement goes with the answer, so 999 is an ID that no row has.
    answer(999);
    TddSiteDevExTab tab;
    tab.ExecuteReloadData();
    // Taken after the reload, so that the comparison at the end sees only what the three calls
    // changed.
    const QStringList before = rows(tab);
    const qint64 types = count("select count(*) from tblLocationType");
    TdxTreeList* tree = tab.TabFormOf()->dxReview;
    select(tree, tree->Model()->item(0));
    // Copying, adding and modifying all go through the library, so all three are given the same
    // useless ID. None may report an error or leave a half-made group behind.
    tab.ExecuteCopyItem();
    tab.OnSelectAddTemplate();
    // The node is fetched from the model again, since a reload in the calls above would have
    // replaced the items.
    select(tree, tree->Model()->item(0));
    tab.ExecuteModifyItem();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(" | ").toStdString();
    EXPECT_EQ(rows(tab), before);
    EXPECT_EQ(count("select count(*) from tblLocationType"), types);
    // The seven locations seeded by Sites: three templates and four sites.
    EXPECT_EQ(count("select count(*) from tblLocation"), 7);
}

// A derived fixture is a suite of its own and needs its own line; the tests of Sites are not run
// again for it.
INSTANTIATE_TEST_SUITE_P(Engines, SitesWithLibrary, DB_ENGINES);

INSTANTIATE_TEST_SUITE_P(Engines, Sites, DB_ENGINES);

} // namespace
