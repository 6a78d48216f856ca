// The report form through its widgets: the report tree, the pick lists and
// their loaders, the report texts, the date presets and pickers, the list
// selectors, and the report runs as the engine's trace records them.

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "libs/reportmodule/engine/engine.h"
#include "libs/reportmodule/freportmain.h"
#include "libs/reportmodule/fselector.h"
#include "libs/reportmodule/reportlists.h"
#include "tests/libs/reportmodule/reportfixture.h"
#include "tests/support/fixedclock.h"

using namespace reportmodule;

namespace {

// Monday 1 March 2004, 06:00: the trading week starts on Mondays at 06:00.
platform::TDateTime mondaySix() {
    // A TDateTime counts whole days, with the time of day as the fraction, so a quarter of a day
    // added to midnight gives 06:00.
    return platform::toDateValue(QDate(2004, 3, 1)) + 0.25;
}

// Spells a date and time the way the form writes them into engine formulas. The results are
// compared as plain text, so the numbers are unpadded: 06:00:00 comes out as
// ToNumber(6),ToNumber(0),ToNumber(0).
QString dt(int y, int m, int d, int h, int mi, int s) {
    return QStringLiteral("DateTime(ToNumber(%1),ToNumber(%2),ToNumber(%3),ToNumber(%4),ToNumber(%5),ToNumber(%6))")
        .arg(y).arg(m).arg(d).arg(h).arg(mi).arg(s);
}

// Reads the captions in display order and looks at top-level nodes only, so the callers can check
// the sorting as well as the content.
QStringList treeCaptions(QTreeWidget* tree) {
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->text(0);
    return out;
}

// The report number travels with its node in the UserRole data of column 0. It comes back in the
// same order as the captions do.
QList<int> treeNumbers(QTreeWidget* tree) {
    QList<int> out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) out << tree->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    return out;
}

// Shared set-up: a clock standing on a Friday, a report folder with its database, and helpers that
// work the form as a user would. The tests keep their forms as locals, so a form is gone before
// the folder and the clock are torn down.
class ReportFormTest : public ::testing::Test {
protected:
    // The IDs and names seeded here turn up again in the expected formulas, for example [2,3] for
    // Bob's Bistro and Deck, so changing a row means changing those expectations too.
    void SetUp() override {
        // The doubled quote is SQL's way of writing one apostrophe; the stored name is Bob's
        // Bistro, which the test on quoting depends on.
        folder.exec("INSERT INTO tblLocation VALUES (1, 'Bar'), (2, 'Bob''s Bistro'), (3, 'Deck')");
        folder.exec("INSERT INTO Clerks (ID, Name) VALUES (1, 'Ann'), (2, 'Ben')");
        // The numbers are padded to two digits so that sorting by name equals sorting by ID.
        // Without the padding "Level 10" would come before "Level 2".
        for (int n = 1; n <= 12; ++n)
            folder.exec("INSERT INTO tblPLV (ID, Description) VALUES (?, ?)", {n, QStringLiteral("Level %1").arg(n, 2, 10, QChar('0'))});
        folder.exec("INSERT INTO tblCategory (ID, Description) VALUES (1, 'Beer'), (2, 'Wine')");
    }

    // Builds a form without showing it and hands it to the caller, who owns it. The mode and the
    // start of the trading day are set before Prepare() so that they are in place when it fills
    // the form; mode 1 is the full tree.
    std::unique_ptr<TfrmReportMain> prepared(int mode = 1) {
        auto form = std::make_unique<TfrmReportMain>(nullptr);
        form->ReportListMode = mode;
        form->TradeDayStart = mondaySix();
        form->Prepare();
        return form;
    }

    // Selects the node that carries the report number and lets the form react to the change of
    // current item. If no node has the number, the closing check fails, but an ASSERT leaves only
    // this helper and the calling test runs on.
    static void choose(TfrmReportMain& form, int report) {
        for (int i = 0; i < form.trvReports->topLevelItemCount(); ++i)
            if (form.trvReports->topLevelItem(i)->data(0, Qt::UserRole).toInt() == report)
                form.trvReports->setCurrentItem(form.trvReports->topLevelItem(i));
        ASSERT_EQ(form.ReportNumber, report);
    }

    // Chooses an entry by its attached ID, not by its position, since the lists are sorted. Qt
    // sends activated() only when a user chooses, never for setCurrentIndex(), so the signal is
    // emitted by hand to make the form react.
    static void pick(QComboBox* combo, int id) {
        const int index = ComboIndexOfID(combo, id);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Unchecks the selector's "All" box, marks the named entries in the
    // selector dialog and presses OK (or Cancel).
    static void select(TfrmReportMain& form, int n, const QStringList& names, bool ok = true) {
        // Unchecking "All" opens the selector and does not return until it is closed, so the work
        // inside the dialog has to be queued first. It then runs in the dialog's own event loop,
        // while the captured references are still alive.
        QTimer::singleShot(0, [&] {
            TfrmSelector* d = frmSelector;
            ASSERT_NE(d, nullptr);
            for (int i = 0; i < d->ltbAvailable->count(); ++i)
                if (names.contains(d->ltbAvailable->item(i)->text())) d->ltbAvailable->item(i)->setSelected(true);
            QTest::mouseClick(ok ? d->btnOK : d->btnCancel, Qt::LeftButton);
        });
        // Here the dialog opens and the queued step runs. Selectors are numbered from 1 by the
        // tests, but the array starts at 0.
        form.fmeListSelector[n - 1]->chbAll->setChecked(false);
    }

    void preset(TfrmReportMain& form, int id) { pick(form.cbxDateRange, id); }

    // Friday 5 March 2004 at 14:30 lies in the trading day that began at 06:00 that morning and in
    // the week that began on Monday 1 March. The scoped clock keeps a pointer to this object, so
    // it must be declared before it.
    testsupport::FixedClock friday{QDateTime(QDate(2004, 3, 5), QTime(14, 30))};
    platform::ScopedClock clock{&friday};
    // Declared after the clock, so the folder is created under the fixed time and destroyed before
    // that time is lifted.
    reporttest::ReportFolder folder;
};

// Launching blocks until the form is closed, so everything about the open form is read from a
// queued step and judged after the call has returned.
TEST_F(ReportFormTest, LaunchOffersFiveReportsInModeZeroAndTwentySevenInModeOne) {
    struct Mode {
        int mode;
        int nodes;
    };
    for (const Mode m : {Mode{0, 5}, Mode{1, 27}}) {
        SCOPED_TRACE(m.mode);
        QStringList captions;
        QList<int> numbers;
        QString title;
        // Captions, numbers and title are copied out here because the form no longer exists once
        // the launch returns. The step ends by closing the form, without which the launch would
        // never come back.
        QTimer::singleShot(0, [&] {
            ASSERT_NE(frmReportMain, nullptr);
            EXPECT_TRUE(frmReportMain->isModal());
            captions = treeCaptions(frmReportMain->trvReports);
            numbers = treeNumbers(frmReportMain->trvReports);
            title = frmReportMain->windowTitle();
            // No report has been chosen yet, so there is nothing to preview and no filter to show.
            EXPECT_FALSE(frmReportMain->btnPreview->isEnabled());
            EXPECT_FALSE(frmReportMain->pnlDateRange->isVisible());
            QTest::mouseClick(frmReportMain->btnClose, Qt::LeftButton);
        });
        LaunchReportModule(m.mode, mondaySix(), QString());
        // Both globals must be null again after the launch, which also lets the second pass of the
        // loop start from the same state as the first.
        EXPECT_EQ(frmReportMain, nullptr);
        EXPECT_EQ(ReportEngine, nullptr);
        EXPECT_EQ(title, QString("Reports v0.2.17"));
        EXPECT_EQ(captions.size(), m.nodes);
        QStringList sorted = captions;
        // The order wanted is alphabetical without regard to case, so "PLU Sales by Price Level"
        // stands before "Price List", l coming before r. Comparing with a sorted copy checks this
        // without listing all 27 captions.
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        EXPECT_EQ(captions, sorted);
        // Numbers 8 and 19 are left out of the tree in both modes.
        EXPECT_FALSE(numbers.contains(8));
        EXPECT_FALSE(numbers.contains(19));
        if (m.mode == 0) {
            EXPECT_EQ(captions, (QStringList{"Cash Up", "Clerk Clock On", "Media, Clerk & Group Summary",
                                             "PLU Sales by Price Level", "Price List"}));
        }
    }
}

// The start of the trading day and the text are stored first and picked up later by an entry that
// takes no arguments. That entry opens the form in mode 0.
TEST_F(ReportFormTest, TheModuleEntriesKeepTheStoredStartAndText) {
    SetTradeDayStart(mondaySix(), "site text");
    EXPECT_EQ(StoredTradeDayStart, mondaySix());
    EXPECT_EQ(StoredReportText(), QString("site text"));
    int mode = -1;
    platform::TDateTime start = 0;
    // The starting values -1 and 0 differ from the expected ones, so the checks below fail if this
    // step never runs.
    QTimer::singleShot(0, [&] {
        mode = frmReportMain->ReportListMode;
        start = frmReportMain->TradeDayStart;
        frmReportMain->close();
    });
    DialogInvokeHandle();
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(start, mondaySix());
    EXPECT_STREQ(ModuleVersion(), "0.0.1");
}

TEST_F(ReportFormTest, ReportTextsComeFromTheTableTheLibrarySeeds) {
    {
        // The inner scope destroys the first form before the row is changed, so the second form
        // has to read its texts afresh.
        auto form = prepared();
        EXPECT_EQ(folder.value("SELECT Description FROM tblReportLanguage WHERE ID = 864").toString(),
                  QString("Media, Clerk & Group Summary"));
        EXPECT_GT(folder.value("SELECT COUNT(*) FROM tblReportLanguage").toInt(), 100);
        EXPECT_EQ(form->GetLanguageString(953, "Balance"), QString("Balance"));
        // The second argument is the fallback: an ID without a row gives back exactly what was
        // passed in, be it an empty string or "kept".
        EXPECT_EQ(form->GetLanguageString(12345, QString()), QString());
        EXPECT_EQ(form->GetLanguageString(12345, "kept"), QString("kept"));
    }
    // A site's own text is used and never seeded over.
    folder.exec("UPDATE tblReportLanguage SET Description = 'Till Summary' WHERE ID = 864");
    // Preparing a second form over the same database runs the seeding again. Row 864 already
    // exists by then, so its changed text must survive and must also reach the tree.
    auto form = prepared();
    EXPECT_TRUE(treeCaptions(form->trvReports).contains("Till Summary"));
    EXPECT_EQ(folder.value("SELECT Description FROM tblReportLanguage WHERE ID = 864").toString(), QString("Till Summary"));
    EXPECT_TRUE(folder.boxes.isEmpty());
}

// Every report node of the tree shows the report picture, its chosen form
// while selected; entries without a report and groups have their own.
TEST_F(ReportFormTest, TreeNodesShowTheirPictures) {
    auto form = prepared();
    ASSERT_GT(form->trvReports->topLevelItemCount(), 0);
    for (int i = 0; i < form->trvReports->topLevelItemCount(); ++i) {
        QTreeWidgetItem* node = form->trvReports->topLevelItem(i);
        EXPECT_EQ(node->data(0, TfrmReportMain::ReportNodeImageRole).toInt(), 0) << node->text(0).toStdString();
        EXPECT_EQ(node->data(0, TfrmReportMain::ReportNodeSelectedImageRole).toInt(), 1);
        EXPECT_FALSE(node->icon(0).isNull());
        // QPixmap has no comparison by content, so both sides are turned into images. The icon
        // holds two pictures, and Qt picks the second one when the node is drawn as selected.
        EXPECT_EQ(node->icon(0).pixmap(16, QIcon::Normal).toImage(), TfrmReportMain::ReportTreeImage(0).toImage());
        EXPECT_EQ(node->icon(0).pixmap(16, QIcon::Selected).toImage(), TfrmReportMain::ReportTreeImage(1).toImage());
    }
    struct Case {
        int number, image;
    };
    // The number decides the pair of pictures: 0 takes 4 and 5, -1 takes 2 and 3, and a real
    // report such as 7 takes 0 and 1. The selected picture is the normal one plus 1 in each case.
    for (Case c : {Case{0, 4}, Case{-1, 2}, Case{7, 0}}) {
        form->AddReportNode(c.number, QStringLiteral("entry"));
        // The new node is looked up as the last one, which relies on AddReportNode() appending and
        // not sorting the entry in among the others.
        QTreeWidgetItem* node = form->trvReports->topLevelItem(form->trvReports->topLevelItemCount() - 1);
        EXPECT_EQ(node->data(0, TfrmReportMain::ReportNodeImageRole).toInt(), c.image) << c.number;
        EXPECT_EQ(node->data(0, TfrmReportMain::ReportNodeSelectedImageRole).toInt(), c.image + 1) << c.number;
    }
    for (int i = 0; i < 6; ++i) EXPECT_FALSE(TfrmReportMain::ReportTreeImage(i).isNull()) << i;
    // The pictures come in pairs starting at even indexes, and the two of a pair must differ or a
    // selection would not be visible.
    for (int i = 0; i < 6; i += 2)
        EXPECT_NE(TfrmReportMain::ReportTreeImage(i).toImage(), TfrmReportMain::ReportTreeImage(i + 1).toImage()) << i;
}

TEST_F(ReportFormTest, WithoutItsDatabaseTheFormUsesTheDefaultTextsAndSaysSoOnce) {
    // The alias has to be changed before the form is prepared, because the texts are read during
    // the preparation.
    SetActiveAlias("NoSuchAlias");
    auto form = prepared();
    EXPECT_EQ(treeCaptions(form->trvReports).size(), 27);
    EXPECT_TRUE(treeCaptions(form->trvReports).contains("Media, Clerk & Group Summary"));
    EXPECT_TRUE(folder.boxes.isEmpty()) << folder.boxes.join('\n').toStdString();
    const QStringList journal = QString::fromUtf8(folder.read("log.txt")).split('\n', Qt::SkipEmptyParts);
    // The tree looks up many texts, yet the missing database may leave only one journal line
    // naming the table. A line for each failed lookup would swamp the log.
    EXPECT_EQ(journal.filter("tblReportLanguage").size(), 1) << journal.join('\n').toStdString();
}

TEST_F(ReportFormTest, ReportSixWithAllAndTodayRunsTheBarePeriod) {
    auto form = prepared();
    choose(*form, 6);
    preset(*form, 1);
    // Emptied just before the run, so that the trace's first entry below belongs to the run and
    // not to the preparation or the choice of report.
    ReportEngine->clearTrace();
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_TRUE(folder.boxes.isEmpty()) << folder.boxes.join('\n').toStdString();

    // With the clock on 5 March, "today" is the trading day from 06:00 to 06:00 the next morning,
    // not the calendar day from midnight.
    const QString period = "{tblSaleHeader.DateTime} in " + dt(2004, 3, 5, 6, 0, 0) + " to " + dt(2004, 3, 6, 6, 0, 0);
    // Both selectors stand on "All" and so add no condition, leaving the period alone at index 0.
    // Indexes 3 to 6 have fixed conditions of their own, which go in front of the period and are
    // joined to it with "and".
    EXPECT_EQ(ReportEngine->selectionOf(0), QStringList{period});
    EXPECT_EQ(ReportEngine->selectionOf(3),
              QStringList{"({tblSaleMedia.MediaID} < 65000 or {tblSaleMedia.MediaID} > 65524) and "
                          "Not({tblSaleMedia.MediaID} in [99,100,9995,65529]) and " + period});
    EXPECT_EQ(ReportEngine->selectionOf(4),
              QStringList{"not ({tblSaleMedia.MediaID} in [1, 2, 3, 4, 65525, 65526, 65533, 65535, 9996, 9998, 9999])"
                          " and " + period});
    EXPECT_EQ(ReportEngine->selectionOf(5), QStringList{"{tblSaleItems.PLU} < 20001 and " + period});
    EXPECT_EQ(ReportEngine->selectionOf(6), QStringList{"{tblSaleItems.PLU} < 20001 and " + period});
    EXPECT_EQ(ReportEngine->formulaOf(0, "02StrReportHeader"), QStringList{"ToNumber(864)"});
    EXPECT_EQ(ReportEngine->formulaOf(0, "06StartDate"), QStringList{dt(2004, 3, 5, 6, 0, 0)});
    // The filter text is itself a formula: quoted literals joined by Chr(13), a carriage return,
    // so that each filter prints on its own line.
    EXPECT_EQ(ReportEngine->formulaOf(0, "FilterString"), QStringList{"'Location - <ALL>' + Chr(13) +'Clerks - <ALL>'"});
    const QStringList& trace = ReportEngine->trace();
    EXPECT_EQ(trace.first(), QString("Clear"));
    EXPECT_TRUE(trace.contains("ReportName := " + folder.path() + "_45BK/_45BK_6.bkr"));
    EXPECT_TRUE(trace.contains("Formulas.ByName(02StrReportHeader).Formula := ToNumber(864)"));
    EXPECT_TRUE(trace.contains("WindowStyle.Title := Media, Clerk & Group Summary"));
    // Five entries in a row are compared, so their order counts: the table path is set and
    // propagated before the output is chosen, and Execute comes last.
    const QStringList tail = trace.mid(trace.indexOf("Tables.Items(0).Path := :Corvix32DB:"), 5);
    EXPECT_EQ(tail, (QStringList{"Tables.Items(0).Path := :Corvix32DB:", "Tables.Propagate := True",
                                 "Output := toWindow", "WindowState := wsMaximized", "Execute"}));
    ASSERT_NE(ReportEngine->previewWindow(), nullptr);
    EXPECT_EQ(ReportEngine->previewWindow()->windowTitle(), QString("Media, Clerk & Group Summary"));
}

TEST_F(ReportFormTest, ChosenNamesWithQuotesKeepTheFilterOneFormula) {
    auto form = prepared();
    choose(*form, 6);
    // An apostrophe inside a quoted literal of the formula has to be doubled. Left single, it
    // would end the literal after "Bob" and the rest would no longer parse.
    select(*form, 1, {"Bob's Bistro", "Deck"});
    EXPECT_FALSE(form->fmeListSelector[0]->chbAll->isChecked());
    QTest::mouseClick(form->btnPreview, Qt::LeftButton);
    EXPECT_TRUE(folder.boxes.isEmpty()) << folder.boxes.join('\n').toStdString();
    EXPECT_EQ(ReportEngine->formulaOf(0, "FilterString"),
              QStringList{"'Location - Bob''s Bistro, Deck' + Chr(13) +'Clerks - <ALL>'"});
    // The selection holds the IDs 2 and 3, not the names, and is appended after the period.
    // value(0) gives an empty string for an empty list, so a missing selection fails the check
    // instead of crashing.
    EXPECT_TRUE(ReportEngine->selectionOf(0).value(0).endsWith(" and {tblLocation.ID} in [2,3]"));
    EXPECT_GE(ReportEngine->lastPageCount(), 1);
}

TEST_F(ReportFormTest, ReportOneByPluWithTwoPriceLevels) {
    auto form = prepared();
    choose(*form, 1);
    pick(form->cbxComboSelection[0], 1);  // "PLU Number"
    select(*form, 3, {"Level 02", "Level 04"});
    ReportEngine->clearTrace();
    form->GenerateReport(0);
    EXPECT_TRUE(folder.boxes.isEmpty()) << folder.boxes.join('\n').toStdString();
    // The number in the file name is not the report number: report 1 runs file 11 when listed by
    // PLU and file 9 when listed by category.
    EXPECT_EQ(ReportEngine->ReportName(), folder.path() + "_45BK/_45BK_11.bkr");
    // The chosen levels fill the slots from the front and unused slots are set to -1. Levels 2 and
    // 4 therefore give 2, 4, -1, -1.
    const char* expected[] = {"ToNumber(2)", "ToNumber(4)", "ToNumber(-1)", "ToNumber(-1)"};
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(ReportEngine->formulaOf(0, QStringLiteral("PLNumber%1").arg(k)), QStringList{expected[k - 1]});
    // Price levels reach this report through the formulas above and every category is wanted, so
    // no selection may be set at all.
    EXPECT_TRUE(ReportEngine->selectionOf(0).isEmpty());
    EXPECT_TRUE(ReportEngine->trace().filter("Selection.Formula").isEmpty());
    EXPECT_EQ(ReportEngine->formulaOf(0, "FilterString"),
              QStringList{"'Category - <ALL>'+ Chr(13)+'Price Level - 2,4'"});
    // This report has no date range; the start date formula is present but empty.
    EXPECT_EQ(ReportEngine->formulaOf(0, "06StartDate"), QStringList{QString()});
}

TEST_F(ReportFormTest, ReportOneByCategoryShowsTheCategoriesAndSelectsOne) {
    auto form = prepared();
    choose(*form, 1);
    // Item index 0 of the sorted choices is "Category".
    EXPECT_EQ(form->cbxComboSelection[0]->currentText(), QString("Category"));
    // Listing by category brings up a second pick list, which starts on "All" and is disabled
    // until that box is unchecked.
    EXPECT_TRUE(form->pnlCombo[1]->isVisibleTo(form.get()));
    EXPECT_TRUE(form->chbComboSelection[1]->isChecked());
    EXPECT_EQ(form->chbComboSelection[1]->text(), QString("<ALL>"));
    EXPECT_FALSE(form->cbxComboSelection[1]->isEnabled());
    // Only with "All" unchecked does the picked category reach the selection. ID 2 is Wine, hence
    // {tblCategory.ID} = 2 below.
    form->chbComboSelection[1]->setChecked(false);
    pick(form->cbxComboSelection[1], 2);
    form->GenerateReport(0);
    EXPECT_EQ(ReportEngine->ReportName(), folder.path() + "_45BK/_45BK_9.bkr");
    EXPECT_EQ(ReportEngine->selectionOf(0), QStringList{"{tblCategory.ID} = 2"});
    // Any trace of the category list must go once the report is listed by something else.
    pick(form->cbxComboSelection[0], 2);
    EXPECT_FALSE(form->pnlCombo[1]->isVisibleTo(form.get()));
}

TEST_F(ReportFormTest, ReportTwelveSaleValueOverATextThatIsNoNumber) {
    auto form = prepared();
    choose(*form, 12);
    // The third filter of this report is a typed value, so the edit box takes the place of the
    // pick list.
    EXPECT_TRUE(form->edtEditSelection[2]->isVisibleTo(form.get()));
    EXPECT_FALSE(form->cbxComboSelection[2]->isVisibleTo(form.get()));
    EXPECT_EQ(form->edtEditSelection[2]->text(), QString("0"));
    pick(form->cbxComboSelection[1], 5);
    // A text that is no number counts as 0: the run goes through without a message and compares
    // with ToNumber(0).
    form->edtEditSelection[2]->setText("abc");
    form->GenerateReport(0);
    EXPECT_EQ(ReportEngine->groupSelectionOf(0), QStringList{"Sum ({@SaleAmount}, {tblSaleItems.ID}) > ToNumber(0)"});
    form->edtEditSelection[2]->setText("5");
    // The entry in the second list decides both what is summed and how it is compared. ID 5 means
    // the sale amount greater than the value, ID 1 the quantity equal to it.
    pick(form->cbxComboSelection[1], 1);
    form->GenerateReport(0);
    EXPECT_EQ(ReportEngine->groupSelectionOf(0), QStringList{"Sum ({tblSaleItems.Quantity}, {tblSaleItems.ID}) = ToNumber(5)"});
    EXPECT_TRUE(ReportEngine->formulaOf(0, "FilterString").value(0).endsWith(" + Chr(13) +'Item Quantity Equal to - 5'"));
    EXPECT_TRUE(folder.boxes.isEmpty()) << folder.boxes.join('\n').toStdString();
}

TEST_F(ReportFormTest, AFormulaTheFileLacksIsShownAndTheRunGoesOn) {
    auto form = prepared();
    choose(*form, 6);
    // Loads the report file straight into the engine, so SetFormula() can be tried against its
    // real formula names without running a report.
    ReportEngine->setReportName(folder.path() + "_45BK/_45BK_6.bkr");
    form->SetFormula("NoSuchField", "ToNumber(1)");
    EXPECT_EQ(folder.boxes.size(), 1);
    EXPECT_TRUE(folder.boxes.value(0).contains("Error finding formula name: NoSuchField"));
    // A valid name must still work after the failed one, so one unknown formula does not stop
    // those that follow.
    form->SetFormula("FilterString", "'x'");
    EXPECT_EQ(ReportEngine->formulaOf(0, "FilterString"), QStringList{"'x'"});
}

TEST_F(ReportFormTest, ThePickersGiveTheirDateTimeFormula) {
    auto form = prepared();
    form->dtpDTSDate[0]->setDateTime(QDateTime(QDate(2004, 3, 5), QTime(23, 59, 59)));
    // The date comes from the first picker and the time from the second; the 1999 date here and
    // the 23:59:59 above must both be ignored. The half second is cut off, not rounded up, so
    // 09.500 gives 9.
    form->dtpDTSTime[0]->setDateTime(QDateTime(QDate(1999, 1, 1), QTime(7, 5, 9, 500)));
    EXPECT_EQ(form->DateTimeFormula(form->dtpDTSDate[0], form->dtpDTSTime[0]), dt(2004, 3, 5, 7, 5, 9));
}

TEST_F(ReportFormTest, AppendIDListListsTheChosenIDsAndNames) {
    auto form = prepared();
    QListWidget list;
    AddListItem(&list, "X", 7, 0, 0);
    // The ID list is appended to whatever the string already holds, here the field name. With an
    // empty string, as further down, the result starts with the blank before "in".
    QString selection = "{Clerks.ID}", names;
    form->AppendIDList(selection, &list, &names);
    EXPECT_EQ(selection, QString("{Clerks.ID} in [7]"));
    EXPECT_EQ(names, QString("X"));
    // X was added first, yet the result reads A, B, X: the entries come out in name order. The IDs
    // follow their names, giving 3, 12, 7, and are not sorted as numbers.
    AddListItem(&list, "A", 3, 0, 0);
    AddListItem(&list, "B", 12, 0, 0);
    selection.clear();
    names.clear();
    form->AppendIDList(selection, &list, &names);
    EXPECT_EQ(selection, QString(" in [3,12,7]"));
    EXPECT_EQ(names, QString("A, B, X"));
}

TEST_F(ReportFormTest, DatePresetsFollowTheTradingDayAndWeek) {
    struct Case {
        QDate today;
        int preset;
        QDateTime start, end;
    };
    const QTime six(6, 0);
    // Ends are exclusive day starts, so a range closes at 06:00 on the day after its last one.
    // February 2004 has 29 days and February 2100 has 28, yet both months must end on 1 March.
    // January's "last month" crosses into the old year, and preset 9 sets both ends to day zero of
    // TDateTime, at midnight.
    const Case cases[] = {
        {{2004, 3, 5}, 1, {{2004, 3, 5}, six}, {{2004, 3, 6}, six}},
        {{2004, 3, 5}, 2, {{2004, 3, 4}, six}, {{2004, 3, 5}, six}},
        {{2004, 3, 5}, 3, {{2004, 3, 1}, six}, {{2004, 3, 8}, six}},
        {{2004, 3, 5}, 4, {{2004, 2, 23}, six}, {{2004, 3, 1}, six}},
        // Sunday comes before Monday in the week's numbering: the week is
        // still the one that began last Monday, never the next one.
        {{2004, 3, 7}, 3, {{2004, 3, 1}, six}, {{2004, 3, 8}, six}},
        {{2004, 3, 7}, 4, {{2004, 2, 23}, six}, {{2004, 3, 1}, six}},
        {{2004, 3, 1}, 3, {{2004, 3, 1}, six}, {{2004, 3, 8}, six}},
        {{2004, 2, 10}, 5, {{2004, 2, 1}, six}, {{2004, 3, 1}, six}},
        {{2100, 2, 10}, 5, {{2100, 2, 1}, six}, {{2100, 3, 1}, six}},
        {{2004, 1, 10}, 6, {{2003, 12, 1}, six}, {{2004, 1, 1}, six}},
        {{2004, 3, 5}, 7, {{2004, 1, 1}, six}, {{2005, 1, 1}, six}},
        {{2004, 3, 5}, 8, {{2003, 1, 1}, six}, {{2004, 1, 1}, six}},
        {{2004, 3, 5}, 9, {{1899, 12, 30}, QTime(0, 0)}, {{1899, 12, 30}, QTime(0, 0)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 preset %2").arg(c.today.toString(Qt::ISODate)).arg(c.preset).toStdString());
        // Covers the fixture's Friday for this pass. The form is created after it, so both the
        // preparation and the preset see the date of the case.
        testsupport::FixedClock at(QDateTime(c.today, QTime(12, 0)));
        platform::ScopedClock use(&at);
        auto form = prepared();
        preset(*form, c.preset);
        // Each picker holds a full date and time, even though one shows the date and the other the
        // time, so both must be set to the same moment.
        EXPECT_EQ(form->dtpDTSDate[0]->dateTime(), c.start);
        EXPECT_EQ(form->dtpDTSTime[0]->dateTime(), c.start);
        EXPECT_EQ(form->dtpDTSDate[1]->dateTime(), c.end);
        EXPECT_EQ(form->dtpDTSTime[1]->dateTime(), c.end);
    }
}

TEST_F(ReportFormTest, PreparedFormShowsSelectDateOverTodaysRange) {
    auto form = prepared();
    EXPECT_EQ(form->cbxDateRange->currentText(), QString(" <Select Date>"));
    // The blank at the front belongs to the caption and sorts it ahead of the presets, which keeps
    // it at index 0.
    EXPECT_EQ(form->cbxDateRange->itemText(0), QString(" <Select Date>"));
    // The pickers already hold the start of today's trading day although no preset has been
    // chosen.
    EXPECT_EQ(form->dtpDTSDate[0]->dateTime(), QDateTime(QDate(2004, 3, 5), QTime(6, 0)));
    EXPECT_EQ(form->ReportNumber, 0);
}

TEST_F(ReportFormTest, MovingTheStartPastTheEndDragsTheEndAlong) {
    auto form = prepared();
    choose(*form, 2);
    preset(*form, 1);  // 5 March 06:00 .. 6 March 06:00
    // Changing a picker by hand means the range no longer matches a preset, so the list falls back
    // to its neutral entry.
    form->dtpDTSTime[0]->setDateTime(QDateTime(QDate(2004, 3, 5), QTime(9, 0)));
    EXPECT_EQ(form->cbxDateRange->currentText(), QString(" <Select Date>"));
    // The start is now 9 March 09:00, past the end at 6 March 06:00. The end follows in both date
    // and time, which leaves an empty range but never a reversed one.
    form->dtpDTSDate[0]->setDateTime(QDateTime(QDate(2004, 3, 9), QTime(9, 0)));
    EXPECT_EQ(form->dtpDTSDate[1]->dateTime().date(), QDate(2004, 3, 9));
    EXPECT_EQ(form->dtpDTSTime[1]->dateTime().time(), QTime(9, 0));
    // On one day an end time before the start time is moved up to it.
    form->dtpDTSDate[1]->setDateTime(QDateTime(QDate(2004, 3, 9), QTime(9, 0)));
    form->dtpDTSTime[1]->setDateTime(QDateTime(QDate(2004, 3, 9), QTime(8, 0)));
    EXPECT_EQ(form->dtpDTSTime[1]->dateTime().time(), QTime(9, 0));
}

TEST_F(ReportFormTest, WeekStartMovesFollowTheTradingWeek) {
    auto form = prepared();
    QDateTimeEdit* p = form->dtpDTSDate[0];
    p->setDateTime(QDateTime(QDate(2004, 3, 3), QTime(10, 0)));  // Wednesday
    // Only the date moves. From Wednesday 3 March the week start is Monday the 1st going back and
    // Monday the 8th going forward, and 10:00 stays as it was.
    form->BackToWeekStart(p);
    EXPECT_EQ(p->dateTime(), QDateTime(QDate(2004, 3, 1), QTime(10, 0)));
    p->setDateTime(QDateTime(QDate(2004, 3, 3), QTime(10, 0)));
    form->ForwardToWeekStart(p);
    EXPECT_EQ(p->dateTime(), QDateTime(QDate(2004, 3, 8), QTime(10, 0)));
    // Already on the first day of the week: going back and then forward has to end on the same
    // Monday.
    p->setDateTime(QDateTime(QDate(2004, 3, 1), QTime(10, 0)));
    form->BackToWeekStart(p);
    form->ForwardToWeekStart(p);
    EXPECT_EQ(p->dateTime().date(), QDate(2004, 3, 1));
}

TEST_F(ReportFormTest, FilterSetUpFollowsTheReport) {
    auto form = prepared();
    choose(*form, 27);
    EXPECT_TRUE(form->pnlDateRange->isVisibleTo(form.get()));
    // Whether this report needs a period depends on the choice in its third list, so the date
    // panel has to follow the list and not just the report.
    pick(form->cbxComboSelection[2], 2);  // "Last Zero Balance"
    EXPECT_FALSE(form->pnlDateRange->isVisibleTo(form.get()));
    choose(*form, 15);
    EXPECT_FALSE(form->pnlDateRangePeriod->isVisibleTo(form.get()));
    // This report takes a single date: the second half of the range is hidden and the time cannot
    // be edited.
    EXPECT_FALSE(form->dtpDTSTime[0]->isEnabled());
    EXPECT_EQ(form->lblDateTimeSelection[0]->text(), QString("Last Sold Before"));
    choose(*form, 3);
    EXPECT_EQ(form->cbxComboSelection[0]->itemText(0), QString("<ALL Consolidated>"));
    // The consolidated entry is no location, so it carries the reserved ID -999, which no seeded
    // row uses.
    EXPECT_EQ(AttachedData(form->cbxComboSelection[0]->itemData(0)).ID, -999);
    choose(*form, 10);
    // Item index 1 of the sorted choices: "Data Report", ID 1.
    EXPECT_EQ(form->ChoiceID(2), QString("1"));
    EXPECT_TRUE(form->btnPreview->isEnabled());
    EXPECT_TRUE(folder.boxes.isEmpty()) << folder.boxes.join('\n').toStdString();
}

TEST_F(ReportFormTest, SelectorMarkingAllOrNoneOrCancellingKeepsAll) {
    auto form = prepared();
    choose(*form, 2);
    TTfmeListSelector* f = form->fmeListSelector[0];
    // Marking every entry means the same as "All", so the box is checked again and the list of
    // chosen entries stays empty. Marking none, further down, has the same result.
    select(*form, 1, {"Bar", "Bob's Bistro", "Deck"});
    EXPECT_TRUE(f->chbAll->isChecked());
    EXPECT_EQ(f->ltbSelected->count(), 0);
    EXPECT_EQ(f->toolTip(), QString("Location Selected: All"));
    select(*form, 1, {});
    EXPECT_TRUE(f->chbAll->isChecked());

    select(*form, 1, {"Deck", "Bar"});
    EXPECT_FALSE(f->chbAll->isChecked());
    ASSERT_EQ(f->ltbSelected->count(), 2);
    EXPECT_EQ(f->ltbSelected->item(0)->text(), QString("Bar")) << "in the dialog's sorted order";
    // Each chosen entry keeps its ID beside its name; the second one is Deck, which was seeded
    // with ID 3.
    EXPECT_EQ(AttachedData(f->ltbSelected->item(1)->data(Qt::UserRole)).ID, 3);
    EXPECT_EQ(f->toolTip(), QString("Location Selected:\nBar\nDeck\n"));
    // Cancel drops an earlier choice.
    f->chbAll->setChecked(true);
    select(*form, 1, {"Deck"}, false);
    EXPECT_TRUE(f->chbAll->isChecked());
    EXPECT_EQ(f->ltbSelected->count(), 0);
}

TEST_F(ReportFormTest, AfterReportOneTheSelectorTakesAtMostFiveMarks) {
    auto form = prepared();
    choose(*form, 1);
    EXPECT_EQ(form->SelectionLimit, 5);
    int marked = -1;
    // These are real clicks, sent to the viewport because that is the widget of a Qt item view
    // that receives mouse events. The limit has to hold against them: five marks stay and the
    // sixth is refused.
    QTimer::singleShot(0, [&] {
        QListWidget* list = frmSelector->ltbAvailable;
        for (int i = 0; i < 6; ++i)
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
        marked = int(list->selectedItems().size());
        EXPECT_FALSE(list->item(5)->isSelected());
        QTest::mouseClick(frmSelector->btnOK, Qt::LeftButton);
    });
    form->fmeListSelector[2]->chbAll->setChecked(false);
    EXPECT_EQ(marked, 5);
    EXPECT_EQ(form->fmeListSelector[2]->ltbSelected->count(), 5);
}

TEST_F(ReportFormTest, ReportTwentyOneNeverOffersPriceLevelEleven) {
    auto form = prepared();
    choose(*form, 21);
    QStringList offered;
    QTimer::singleShot(0, [&] {
        for (int i = 0; i < frmSelector->ltbAvailable->count(); ++i) offered << frmSelector->ltbAvailable->item(i)->text();
        QTest::mouseClick(frmSelector->btnCancel, Qt::LeftButton);
    });
    form->fmeListSelector[1]->chbAll->setChecked(false);
    // Twelve levels were seeded, so eleven remain when only number 11 is held back.
    EXPECT_EQ(offered.size(), 11);
    EXPECT_FALSE(offered.contains("Level 11"));
}

TEST_F(ReportFormTest, AFailedPickListReadSaysWhichTable) {
    // The table is dropped before the form exists, so its very first read of the locations fails.
    folder.exec("DROP TABLE tblLocation");
    auto form = prepared();
    choose(*form, 2);
    ASSERT_EQ(folder.boxes.size(), 1);
    // Only the start of the message is fixed; what follows the colon is the database's own error
    // text.
    EXPECT_TRUE(folder.boxes[0].startsWith("EXCEPTION - LoadDBTableItems() - tblLocation: ")) << folder.boxes[0].toStdString();
    EXPECT_TRUE(form->btnPreview->isEnabled());
}

// ---- the loaders, straight on the arrays

struct LoaderCase {
    const char* name;
    std::vector<int> ids;
    // Chooses the loader: true packs the rows one after another in table order, false places each
    // row by its ID.
    bool indirect;
    int capacity;
    std::vector<std::pair<int, int>> expected;  // index -> ID
    // The count the loader must report. For loading by ID it is the highest used index plus 1, so
    // gaps are counted as well.
    int count;
};

// By ID, a row goes to the index equal to its ID if there is a row 0, otherwise to ID - 1. So 1,
// 2, 5 land at 0, 1, 4 with a count of 5, and index 2 stays blank. With 255 places ID 255 still
// fits at 254, while 300 is dropped. In table order 0, 3, 7 land at 0, 1, 2.
TEST(PickListLoaders, IndexingRulesAndBounds) {
    reporttest::ReportFolder folder;
    const LoaderCase cases[] = {
        {"by ID without a row 0", {1, 2, 5}, false, 255, {{0, 1}, {1, 2}, {4, 5}, {2, 0}}, 5},
        {"by ID with a row 0", {0, 1, 2}, false, 255, {{0, 0}, {1, 1}, {2, 2}}, 3},
        {"negative IDs skipped", {-3, 2}, false, 255, {{1, 2}, {0, 0}}, 2},
        {"past the capacity", {1, 254, 255, 300}, false, 255, {{0, 1}, {253, 254}, {254, 255}}, 255},
        {"in table order", {0, 3, 7}, true, 255, {{0, 0}, {1, 3}, {2, 7}}, 3},
        {"table order past the capacity", {1, 2, 3, 4}, true, 3, {{0, 1}, {2, 3}}, 3},
    };
    for (const LoaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one database, so the rows of the previous case have to go first.
        folder.exec("DELETE FROM tblLocation");
        for (int id : c.ids)
            folder.exec("INSERT INTO tblLocation VALUES (?, ?)", {id, QStringLiteral("Loc %1").arg(id)});
        // The size of the array is its capacity. The loaders fill it in place and must not resize
        // it, which is checked after the load.
        std::vector<ReportListItem> list(size_t(c.capacity));
        // What an earlier load left is cleared first.
        for (auto& item : list) item = ReportListItem{99, "old", 0};
        int count = -1;
        if (c.indirect) LoadDBTableItemsIndirect(folder.db(), "tblLocation", "ID", "", count, list, "Description");
        else LoadDBTableItems(folder.db(), "tblLocation", "ID", "", count, list, "Description");
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(int(list.size()), c.capacity);
        for (const auto& [index, id] : c.expected) {
            EXPECT_EQ(list[size_t(index)].ID, id) << "index " << index;
            // An expected ID of 0 may be a gap or a real row 0, so the name is compared only for
            // the other IDs.
            if (id) { EXPECT_EQ(list[size_t(index)].Name, QStringLiteral("Loc %1").arg(id)); }
        }
        // Runs over the whole array and not just up to the count, because stale entries behind the
        // last row would count as a fault too.
        for (const auto& item : list) EXPECT_NE(item.Name, QString("old"));
    }
}

TEST(PickListLoaders, NamesAreCutToFiftyAndExtrasRead) {
    reporttest::ReportFolder folder;
    // The name is 60 characters long, ten more than an entry keeps, and MemberType is the column
    // asked for as the extra value.
    folder.exec("INSERT INTO tblCustomer (ID, Name, MemberType) VALUES (4, ?, 7)", {QString(60, 'n')});
    std::vector<ReportListItem> list(10);
    int count = 0;
    LoadDBTableItemsIndirect(folder.db(), "tblCustomer", "ID", "MemberType", count, list, "Name");
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].Name, QString(50, 'n'));
    EXPECT_EQ(list[0].Extra, 7);
    // A failed read leaves the count and the array as they were.
    EXPECT_THROW(LoadDBTableItems(folder.db(), "tblMissing", "ID", "", count, list, "Name"), std::runtime_error);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[0].ID, 4);
}

} // namespace
