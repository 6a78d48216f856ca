// Seat assignments: the dialog's levels, the range texts fitted to their
// lengths, the validation, the range tabs, and what reaches the back office.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "modules/location/seatassignment.h"
#include "tests/modules/location/locfixture.h"

using namespace modules::location;

namespace {

// Covers the three things fitting does. A short number is filled with zeros on the left ("7" at 3
// gives "007"), and an empty text counts as one. A short text with a letter is filled with "A"
// ("B5" gives "AB5"). A text that is too long keeps its left part ("12345" at 3 gives "123"), so
// length 0 leaves nothing.
TEST(RangeTexts, AreFittedToTheirLevelsLength) {
    struct Case {
        const char* text;
        int length;
        const char* shown;
    };
    for (const Case& c : {Case{"7", 3, "007"}, Case{"12", 3, "012"}, Case{"B5", 3, "AB5"}, Case{"12345", 3, "123"},
                          Case{"", 2, "00"}, Case{"007", 2, "00"}, Case{"A1", 0, ""}, Case{"abc", 3, "abc"}}) {
        // The cases share one expectation, so the trace is what names the failing one.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FitRangeText(QString::fromLatin1(c.text), c.length), QString::fromLatin1(c.shown));
    }
}

class Seats : public loctest::LocationTest {
protected:
    // Finds the page by its widget, not by taking the level for a tab index, so the answer does
    // not depend on the tabs' order.
    QString tabText(TddSeatAssignmentMod& d, int level) {
        QTabWidget* p = d.SeatForm->pgcDetails;
        return p->tabText(p->indexOf(d.Tabs[level]->Form->tabBASE));
    }
    // Sets a level's length as the user does: types it and leaves the edit.
    void setLength(TddSeatAssignmentMod& d, int level, const QString& text) {
        // setText does not emit editingFinished, so the signal is raised by hand; without it the
        // ranges would not be fitted to the new length.
        d.SeatForm->edtLength[level]->setText(text);
        emit d.SeatForm->edtLength[level]->editingFinished();
    }
    // Column 0 holds the start of a range and column 1 its end.
    QString cell(TddSeatAssignmentRangeDevExTab& tab, int row, int column) {
        return tab.Form->dxReview->Model()->item(row, column)->text();
    }
};

TEST_P(Seats, ANewSchemeShowsItsThreeLevelsTickedWithLengthZero) {
    TddSeatAssignmentMod d;
    d.SetModeAdd();
    d.CopyObjectToGUI();
    QTabWidget* p = d.SeatForm->pgcDetails;
    ASSERT_EQ(p->count(), 3);
    EXPECT_EQ(p->tabText(0), "Section (s)");
    EXPECT_EQ(p->tabText(1), "Row (s)");
    EXPECT_EQ(p->tabText(2), "Seat (s)");
    for (int l = 0; l < 3; ++l) {
        EXPECT_TRUE(d.SeatForm->chk[l]->isChecked());
        EXPECT_EQ(d.SeatForm->edtLength[l]->text(), "0");
    }
    // Typing a level's description re-captions its tab at every keystroke.
    d.SeatForm->edtDesc[saSeat]->clear();
    // Real key events are sent, one per letter, into an edit emptied first; otherwise "Bl" would
    // join the text already there. The caption is the description with " (s)" behind it.
    QTest::keyClicks(d.SeatForm->edtDesc[saSeat], "Bl");
    EXPECT_EQ(tabText(d, saSeat), "Bl (s)");
    // Unticking a level hides its tab and disables its fields.
    d.SeatForm->chk[saRow]->setChecked(false);
    // A hidden page stays in the tab widget and keeps its index, so indexOf still finds it.
    EXPECT_FALSE(p->isTabVisible(p->indexOf(d.Tabs[saRow]->Form->tabBASE)));
    EXPECT_FALSE(d.SeatForm->edtLength[saRow]->isEnabled());
}

TEST_P(Seats, RangesFollowTheLengthAndAnAddedRangeSurvivesAPageChange) {
    TddSeatAssignmentMod d;
    d.SetModeAdd();
    d.CopyObjectToGUI();
    TddSeatAssignmentRangeDevExTab& seats = *d.Tabs[saSeat];
    setLength(d, saSeat, "2");
    seats.Form->btnAdd->click();
    ASSERT_EQ(seats.Form->dxReview->Model()->rowCount(), 1);
    // A new range shows what an empty text is fitted to at length 2, at both ends.
    EXPECT_EQ(cell(seats, 0, 0), "00");
    EXPECT_EQ(cell(seats, 0, 1), "00");
    // Leaving the range unedited, to another page and back.
    d.SeatForm->pgcDetails->setCurrentIndex(0);
    // Index 2 is the seat page, so the row count below is read after the page was left and shown
    // again.
    d.SeatForm->pgcDetails->setCurrentIndex(2);
    EXPECT_EQ(seats.Form->dxReview->Model()->rowCount(), 1);
    // An edit at length 3, then the length cut to 2.
    setLength(d, saSeat, "3");
    seats.Form->dxReview->Model()->item(0, 0)->setText("7");
    // The item's own change is enough to have the text fitted; no signal is raised by hand here.
    EXPECT_EQ(cell(seats, 0, 0), "007");
    setLength(d, saSeat, "2");
    // The cut works on the fitted text, not on what was typed: "007" loses its right end and
    // becomes "00", where fitting "7" afresh would have given "07".
    EXPECT_EQ(cell(seats, 0, 0), "00");
    // A length that is no number is 0, and 0 cuts every text to empty.
    setLength(d, saSeat, "abc");
    EXPECT_EQ(d.SeatForm->edtLength[saSeat]->text(), "0");
    EXPECT_EQ(cell(seats, 0, 0), "");
}

TEST_P(Seats, DeleteWithoutARangeSaysSoAndChangesNothing) {
    TddSeatAssignmentMod d;
    d.SetModeAdd();
    d.CopyObjectToGUI();
    TddSeatAssignmentRangeDevExTab& rows = *d.Tabs[saRow];
    // The row level has no range yet, so there is nothing to select and the button can only
    // report.
    rows.Form->btnDelete->click();
    EXPECT_EQ(errors(), QStringList({"No Range selected."}));
    EXPECT_EQ(rows.Form->dxReview->Model()->rowCount(), 0);
}

// Calls the validation without running the dialog. The lengths are set without editingFinished, so
// the result shows that the texts standing in the edits are what is judged.
TEST_P(Seats, LengthsOfFourPassAndFiveAreRefused) {
    TddSeatAssignmentMod d;
    d.SetModeAdd();
    d.CopyObjectToGUI();
    // 64 characters is the longest description accepted; the 65 used further down is the first one
    // refused.
    d.SeatForm->edtDescription->setText(QString(64, 'D'));
    for (int l = 0; l < 3; ++l)
        d.SeatForm->edtLength[l]->setText("4");
    EXPECT_TRUE(d.ValidatedGUI()) << errors().join("|").toStdString();
    d.SeatForm->edtLength[saSeat]->setText("5");
    d.SeatForm->edtLength[saSection]->setText("9");
    d.SeatForm->edtDescription->setText(QString(65, 'D'));
    EXPECT_FALSE(d.ValidatedGUI());
    // All faults come in one box, parted by a carriage return, in a fixed order: description, then
    // seat, then section. Seat is named before section although its tab comes last.
    EXPECT_EQ(errors().last(), "Error : Description must not be longer than 64 characters.\r"
                               "Error : Seat length must be less than 5.\r"
                               "Error : Section length must be less than 5.");
}

TEST_P(Seats, AnAcceptedSchemeIsStoredWithItsRangesAndCancelStoresNothing) {
    TddSeatAssignmentRvwTab tab;
    // Takes the place of the tab's own way of running the dialog. Direct blocks until the dialog
    // closes, so the clicks have to be queued before it is called. Capturing d by reference holds
    // because Direct returns only after the step has pressed a button.
    tab.RunDialog = [this](TddSeatAssignmentMod& d) {
        loctest::Later([&d, this] {
            d.SeatForm->edtDescription->setText("Stand");
            d.SeatForm->edtLength[saSeat]->setText("3");
            emit d.SeatForm->edtLength[saSeat]->editingFinished();
            d.Tabs[saSeat]->Form->btnAdd->click();
            d.Tabs[saSeat]->Form->dxReview->Model()->item(0, 0)->setText("7");
            d.Tabs[saSeat]->Form->dxReview->Model()->item(0, 1)->setText("12");
            // An unticked level is still stored with the scheme, only marked "N" in RowEnabled.
            d.SeatForm->chk[saRow]->setChecked(false);
            d.SeatForm->btnOk->click();
        });
        return d.Direct();
    };
    tab.ExecuteAddItem();
    EXPECT_EQ(count("select count(*) from tblSeatAssignment where Description = 'Stand'"), 1);
    // The ends are stored as fitted, not as typed: "7" and "12" at length 3 become "007" and
    // "012". Ranges of the seat level carry the letter S.
    EXPECT_EQ(text("select RangeStartQty || '-' || RangeEndQty from tblSeatAssignmentRange where RangeType = 'S'"), "007-012");
    EXPECT_EQ(text("select RowEnabled from tblSeatAssignment"), "N");
    ASSERT_EQ(tab.SeatAssignments.size(), 1u);

    tab.RunDialog = [](TddSeatAssignmentMod& d) {
        loctest::Later([&d] {
            d.SeatForm->edtDescription->setText("Other");
            d.SeatForm->btnCancel->click();
        });
        return d.Direct();
    };
    tab.ExecuteAddItem();
    // The count covers the whole table, so a cancelled scheme stored under any description would
    // show up as a second row.
    EXPECT_EQ(count("select count(*) from tblSeatAssignment"), 1);
    // Delete asks nothing.
    tab.TabFormOf()->odvReview->SetCurrentRow(0);
    // Works on the current row, which is why row 0 is made current first; the scheme's ranges must
    // go with it.
    tab.ExecuteDeleteItem();
    EXPECT_EQ(count("select count(*) from tblSeatAssignment"), 0);
    EXPECT_EQ(count("select count(*) from tblSeatAssignmentRange"), 0);
    EXPECT_TRUE(prompter.asked.isEmpty());
}

// A scheme changed through the dialog reaches the tills of the locations on
// it: a location update for each of their tills, with the ranges stored
// under their levels' letters, which the till updates read. Adding a scheme
// queues nothing (no location is on it yet).
TEST_P(Seats, AChangedSchemeQueuesALocationUpdateForTheTillsOfItsLocations) {
    TddSeatAssignmentRvwTab tab;
    tab.RunDialog = [this](TddSeatAssignmentMod& d) {
        loctest::Later([&d, this] {
            d.SeatForm->edtDescription->setText("Stand");
            // The length comes before the range: at the starting length 0 both "A" and "K" would
            // be cut to empty texts.
            setLength(d, saRow, "1");
            d.Tabs[saRow]->Form->btnAdd->click();
            d.Tabs[saRow]->Form->dxReview->Model()->item(0, 0)->setText("A");
            d.Tabs[saRow]->Form->dxReview->Model()->item(0, 1)->setText("K");
            d.SeatForm->btnOk->click();
        });
        return d.Direct();
    };
    tab.ExecuteAddItem();
    const qint64 scheme = count("select ID from tblSeatAssignment where Description = 'Stand'");
    ASSERT_GT(scheme, 0);
    EXPECT_EQ(text("select RangeStartQty || '-' || RangeEndQty from tblSeatAssignmentRange where RangeType = 'R'"), "A-K");
    EXPECT_EQ(count("select count(*) from tblTillUpdate"), 0);

    const qint32 bar = location(1, "Bar"), lounge = location(2, "Lounge");
    Raw(QStringLiteral("update tblLocation set SeatAssignmentID = %1 where ID = %2").arg(scheme).arg(bar));
    // Tills 11 and 12 belong to Bar, which was just put on the scheme; till 13 belongs to Lounge,
    // which is on none and serves as the counter-example.
    Raw(QStringLiteral("insert into tblTill (ID, LogicalID, LocationID) values (11, 11, %1), (12, 12, %1), (13, 13, %2)")
            .arg(bar)
            .arg(lounge));

    tab.RunDialog = [](TddSeatAssignmentMod& d) {
        loctest::Later([&d] {
            // The dialog opens on the stored range, so row 0 is A-K and only its end changes.
            d.Tabs[saRow]->Form->dxReview->Model()->item(0, 1)->setText("M");
            d.SeatForm->btnOk->click();
        });
        return d.Direct();
    };
    tab.TabFormOf()->odvReview->SetCurrentRow(0);
    tab.ExecuteModifyItem();
    EXPECT_EQ(text("select RangeStartQty || '-' || RangeEndQty from tblSeatAssignmentRange where RangeType = 'R'"), "A-M");
    // The filtered count and the total below are both 2, which leaves no room for an update to
    // till 13 or for one of another type.
    EXPECT_EQ(count("select count(*) from tblTillUpdate where UpdateTypeID = 5 and TillID in (11, 12)"), 2);
    EXPECT_EQ(count("select count(*) from tblTillUpdate"), 2) << "the other location's till is left alone";
}

// Runs the fixture's tests once for each engine. RangeTexts is a plain TEST outside it, as it
// needs no database.
INSTANTIATE_TEST_SUITE_P(Engines, Seats, DB_ENGINES);

} // namespace
