/*
 * Drives a dual-list dialog through its real buttons and compares the two lists it hands back. The
 * fixture holds one dialog: the lists are set first, then items are selected, then a button is
 * clicked, because a move acts on the selection of that moment. The last two tests go through the
 * manager instead, whose modal call is ended by clicks queued beforehand or replaced outright by a
 * function that throws.
 */
#include "modules/framework/duallist.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

class DualList : public fwtest::FrameworkTest {
protected:
    void select(QListWidget* list, const QStringList& texts) {
        // Without the clear, items left selected from an earlier step would go along with the next
        // move.
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (texts.contains(list->item(i)->text())) list->item(i)->setSelected(true);
    }
    TDualListDialog d;
};

TEST_F(DualList, MovesCarryTheirOrderAndSeveralAtOnceArriveLastFirst) {
    d.SetList1(DualItems({"A", "B", "C", "D"}));
    d.SetList2({});
    select(d.SrcList, {"C"});
    d.IncludeBtn->click();
    select(d.SrcList, {"A"});
    d.IncludeBtn->click();
    EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"C", "A"}));
    // B and D go over together and arrive as D, B, behind C and A from the earlier clicks.
    select(d.SrcList, {"B", "D"});
    d.IncludeBtn->click();
    EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"C", "A", "D", "B"}));
}

TEST_F(DualList, AllOnAnEmptyListChangesNothingAndDisablesTheMoveButtons) {
    d.SetList1({});
    d.SetList2(DualItems({"X"}));
    d.IncAllBtn->click();
    EXPECT_TRUE(d.GetList1().isEmpty());
    EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"X"}));
    EXPECT_FALSE(d.IncludeBtn->isEnabled());
    EXPECT_FALSE(d.IncAllBtn->isEnabled());
}

TEST_F(DualList, UpOnTheFirstItemDoesNothingDownMovesOnlyTheFirstSelected) {
    d.SetList1({});
    d.SetList2(DualItems({"P", "Q", "R"}));
    d.SetItem(d.DstList, 0);
    d.btnMoveUp->click();
    EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"P", "Q", "R"}));
    // The click on up left P selected at index 0, so down swaps P with Q.
    d.btnMoveDown->click();
    EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"Q", "P", "R"}));
    d.SetItem(d.DstList, 99); // past the end: the last item
    d.btnMoveDown->click();
    EXPECT_EQ(DualTexts(d.GetList2()), QStringList({"Q", "P", "R"}));
}

TEST_F(DualList, AllBackGivesTheAvailableListAlphabeticallyAndDisablesUpAndDown) {
    d.SetList1(DualItems({"m"}));
    d.SetList2(DualItems({"Zed", "alpha", "Beta"}));
    d.SetItem(d.DstList, 1);
    EXPECT_TRUE(d.btnMoveUp->isEnabled());
    d.ExAllBtn->click();
    // Letters compare by character code here, so the capitals of Beta and Zed come before alpha
    // and m.
    EXPECT_EQ(DualTexts(d.GetList1()), QStringList({"Beta", "Zed", "alpha", "m"}));
    EXPECT_FALSE(d.btnMoveUp->isEnabled());
    EXPECT_FALSE(d.btnMoveDown->isEnabled());
    EXPECT_FALSE(d.ExcludeBtn->isEnabled());
}

TEST_F(DualList, CancelAfterMovesAnswersFalseOkTrue) {
    TDualListDialogMgr mgr;
    mgr.SetAvailableList(DualItems({"A", "B"}));
    mgr.SetSelectedList({});
    // Manage blocks until the dialog closes, so the clicks must be queued before the call.
    fwtest::Later([&] {
        mgr.Dialog->IncAllBtn->click();
        mgr.Dialog->CancelBtn->click();
    });
    EXPECT_FALSE(mgr.Manage());
    fwtest::Later([&] { mgr.Dialog->OKBtn->click(); });
    EXPECT_TRUE(mgr.Manage());
    EXPECT_EQ(mgr.Dialog->windowTitle(), QStringLiteral("Select Items"));
    EXPECT_EQ(mgr.Dialog->SrcLabel->text(), QStringLiteral("Available"));
}

TEST_F(DualList, AFailureWhileShownSaysSoAndCountsAsCancelled) {
    TDualListDialogMgr mgr;
    mgr.Dialog->ShowModal = [](TDualListDialog&) -> int { throw std::runtime_error("broken"); };
    EXPECT_FALSE(mgr.Manage());
    EXPECT_EQ(prompter.shown, QStringList({"Error occurred in dual list dialog."}));
}

} // namespace
