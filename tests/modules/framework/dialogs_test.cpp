/*
 * Exercises the base classes for dialogs and module windows, along with the small ready-made
 * dialogs, through tiny subclasses that record what the base calls. Blocking calls are paired with
 * Later, whose code clicks a button while the dialog is up; the call then returns 1 for OK and 2
 * for cancel. Messages and questions go to the fixture's prompter, which logs them and gives the
 * preset answer. Window placement is saved under a user key, so some tests destroy one dialog and
 * then read the key or build a second dialog.
 */
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "framework/bo/bmanager.h"
#include "modules/framework/modbase.h"
#include "modules/framework/modulervw.h"
#include "modules/framework/smalldialogs.h"
#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

class Dialogs : public fwtest::FrameworkTest {};

// ---- the modify base ----------------------------------------------------------

class NameMod : public TddBASEMod {
public:
    // UseFormState is set before InitializeFormState runs. The edit is parented to the dialog's
    // panel, so deleting the form deletes it as well.
    NameMod(bool useState = true) {
        UseFormState = useState;
        CreateForm(form);
        edit = new QLineEdit(form->pnlDialogMain);
        edit->setObjectName("edtName");
        InitializeFormState(form, PalomirUserKey("TestModule\\NameMod\\"));
    }
    // The form state is finalized while the form still exists; the delete has to come second.
    ~NameMod() override {
        FinalizeFormState();
        delete form;
    }
    void CopyObjectToGUI() override { edit->setText(name); }
    void CopyGUIToObject() override {
        name = edit->text();
        ++copies;
    }
    // An entry in ErrorList refuses OK outright, while one in WarningList turns into a yes or no
    // question. The length must be 1 to 10, and a text of blanks alone doesn't pass.
    void ValidateGUI() override {
        if (!ValidEditLength(edit, 1, 10)) ErrorList << "Name";
        if (edit->text() == "warn") WarningList << "Odd name";
    }
    // Counts the calls in place of storing anything, so a test can tell one save from none or two.
    void SaveToList() override { ++saves; }
    TfrmBASEDialog* form = nullptr;
    QLineEdit* edit = nullptr;
    QString name = "old";
    int copies = 0, saves = 0;
};

TEST_F(Dialogs, ModifyCloseBoxGivesCancelAndLeavesTheObject) {
    NameMod mod;
    framework::bo::TBASEObjectManager manager;
    mod.Manager = &manager;
    mod.SetModeModify();
    // The edit is changed before closing, so the unchanged name afterwards shows that the text
    // wasn't copied back.
    fwtest::Later([&] {
        mod.edit->setText("changed");
        mod.form->close();
    });
    EXPECT_EQ(mod.Direct(), 2);
    EXPECT_FALSE(mod.Okay);
    EXPECT_EQ(mod.name, "old");
    EXPECT_EQ(mod.saves, 0);
}

TEST_F(Dialogs, ModifyRefusedOkSavesNothingAcceptedOkSavesOnce) {
    NameMod mod;
    framework::bo::TBASEObjectManager manager;
    mod.Manager = &manager;
    mod.SetModeModify();
    // The refused click leaves the dialog open, so the same blocking call goes on to take the
    // second click. One message and one save are expected in total.
    fwtest::Later([&] {
        mod.edit->setText("   ");
        mod.form->btnOk->click(); // refused: blanks only
        EXPECT_TRUE(mod.form->isVisible());
        EXPECT_EQ(mod.saves, 0);
        mod.edit->setText("new");
        mod.form->btnOk->click();
    });
    EXPECT_EQ(mod.Direct(), 1);
    EXPECT_EQ(prompter.shown.size(), 1);
    EXPECT_EQ(mod.name, "new");
    EXPECT_EQ(mod.saves, 1);
}

TEST_F(Dialogs, ModifyWarningsAskAndNoKeepsTheDialogOpen) {
    NameMod mod;
    mod.SetModeModify();
    prompter.answer = false;
    fwtest::Later([&] {
        // Four characters pass the length check, so the warning is the only thing between the
        // click and closing. Answering no keeps the dialog; the second click asks again and gets
        // yes.
        mod.edit->setText("warn");
        mod.form->btnOk->click();
        EXPECT_TRUE(mod.form->isVisible());
        EXPECT_EQ(prompter.asked.size(), 1);
        prompter.answer = true;
        mod.form->btnOk->click();
    });
    EXPECT_EQ(mod.Direct(), 1);
    EXPECT_TRUE(prompter.asked.front().contains("Warning : Odd name"));
}

TEST_F(Dialogs, ModifyWithoutFormStateWritesNothing) {
    {
        // The inner block destroys the dialog before the key is read, so a write made on
        // destruction would be caught too. The second block is the counterpart, with form state
        // on.
        NameMod mod(false);
        mod.form->setGeometry(10, 10, 200, 100);
        fwtest::Later([&] { mod.form->btnCancel->click(); });
        EXPECT_EQ(mod.Direct(), 2);
    }
    EXPECT_EQ(user(PalomirUserKey("TestModule\\NameMod"), FormPlacementValue), "<none>");
    {
        NameMod mod(true);
        fwtest::Later([&] { mod.form->btnCancel->click(); });
        mod.Direct();
    }
    EXPECT_NE(user(PalomirUserKey("TestModule\\NameMod"), FormPlacementValue), "<none>");
}

TEST_F(Dialogs, ModifyFakeModalWaitsForTheFormToHide) {
    NameMod mod;
    // The click comes with a delay, so the form is up when it lands. The text "ok" satisfies the
    // length check of 1 to 10.
    fwtest::Later([&] { mod.form->btnOk->click(); }, 20);
    mod.edit->setText("ok");
    EXPECT_EQ(mod.FormShowFakeModal(), 1);
    EXPECT_FALSE(mod.form->isVisible());
}

TEST_F(Dialogs, TheHourglassEndsWhenACommandThrows) {
    struct Throwing : TReviewDialogDirector {
        void ExecuteAddItem() override { throw std::runtime_error("fails"); }
    } director;
    // The exception must reach the caller and the wait cursor must still be taken off; a null
    // override cursor means that none is left on the stack.
    EXPECT_THROW(director.OnSelectAdd(nullptr), std::runtime_error);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// ---- the module dialog --------------------------------------------------------

class Module : public TddBASEModuleRvw {
public:
    Module() {
        CreateForm(form);
        for (int i = 0; i < 4; ++i) {
            auto* page = new QWidget;
            // Page 2 gets tag 99, which keeps it out of the tab menu, and page 1 gets 77, which
            // puts it there disabled. Pages 0 and 3 are ordinary.
            page->setProperty("Tag", i == 2 ? 99 : i == 1 ? 77 : 0);
            form->pgcPseudoForms->addTab(page, QStringLiteral("Page%1").arg(i));
        }
        // Connected after the pages are added, because a tab widget reports a change of page when
        // its first tab arrives, and OnTabChange would then run on a half-built form.
        QObject::connect(form->pgcPseudoForms, &QTabWidget::currentChanged, form, [this] { OnTabChange(nullptr); });
        InitializeFormState(form, PalomirUserKey("TestModule\\"));
    }
    ~Module() override {
        FinalizeFormState();
        delete form;
    }
    // Records the page instead of translating it, so repeated calls can be counted.
    void TranslatePage(QWidget* page) override { translated << page; }
    QList<QWidget*> translated;
    TfrmBASEPageControlDialog* form = nullptr;
};

TEST_F(Dialogs, ModuleSavedMinimizedComesBackNormal) {
    {
        Module m;
        m.form->show();
        m.form->setGeometry(30, 40, 500, 300);
        // Minimized just before the block destroys the module, so the saved placement carries that
        // state. The second module must load it without coming up minimized.
        m.form->setWindowState(Qt::WindowMinimized);
    }
    EXPECT_TRUE(user(PalomirUserKey("TestModule"), FormPlacementValue).endsWith(",1"));
    Module m;
    m.ActivateFormState();
    EXPECT_FALSE(m.form->windowState() & Qt::WindowMinimized);
    // Without a form and its key there is no state to activate, and this throws instead of doing
    // nothing.
    TddBASEModuleRvw bare;
    EXPECT_THROW(bare.ActivateFormState(), framework::Exception);
}

TEST_F(Dialogs, ModuleTabMenuSkipsTag99KeepsPositionsAndKeepsOneTabVisible) {
    Module m;
    m.CreatePopupItems();
    QMenu* menu = m.PopupDirector->GetPopup();
    QStringList names;
    for (QAction* a : menu->actions()) names << a->objectName();
    // Item names follow tab positions, not places in the menu: with page 2 left out, the third
    // entry is still i3.
    EXPECT_EQ(names, QStringList({"i0", "i1", "i3"}));
    EXPECT_FALSE(m.PopupDirector->GetMenuItem("i1")->isEnabled());
    m.PopupDirector->GetMenuItem("i0")->trigger();
    m.PopupDirector->GetMenuItem("i3")->trigger();
    QTabWidget* pc = m.form->pgcPseudoForms;
    // Tabs 0 and 3 were hidden through the menu and the other two are hidden here, past the menu
    // and its rule. Tab 3 is then shown alone.
    pc->setTabVisible(1, false);
    pc->setTabVisible(2, false);
    EXPECT_FALSE(pc->isTabVisible(0));
    EXPECT_FALSE(pc->isTabVisible(3));
    pc->setTabVisible(3, true);
    // Rebuilt so that the check marks match the tabs again: i3 checked, i0 not. Triggering i3
    // would now hide the last tab, so it is refused with a message.
    m.CreatePopupItems();
    m.PopupDirector->GetMenuItem("i3")->trigger(); // the last visible tab
    EXPECT_TRUE(pc->isTabVisible(3));
    EXPECT_EQ(prompter.shown, QStringList({"At least one tab must be visible"}));
    m.PopupDirector->GetMenuItem("i0")->trigger(); // an unchecked one shows
    EXPECT_TRUE(pc->isTabVisible(0));
}

TEST_F(Dialogs, ModulePageIsTranslatedOnceAndF5AddsNothing) {
    Module m;
    QTabWidget* pc = m.form->pgcPseudoForms;
    m.translated.clear();
    // One flag per page, all cleared. Going to 3, 0 and 3 again then translates two pages, as the
    // second visit to 3 finds its flag set.
    m.TabTranslated.assign(4, false);
    pc->setCurrentIndex(3);
    pc->setCurrentIndex(0);
    pc->setCurrentIndex(3);
    EXPECT_EQ(m.translated.size(), 2);
    QTest::keyClick(m.form, Qt::Key_F5);
    EXPECT_EQ(m.translated.size(), 2);
}

TEST_F(Dialogs, ModuleCountsDialogsOpenFromTabsAlsoAfterAFailedOne) {
    Module m;
    EXPECT_FALSE(m.OpenFormNamesExist());
    m.OnTabFormOpen(nullptr, "frmSiteMod");
    EXPECT_TRUE(m.OpenFormNamesExist());
    try {
        // Stands for a dialog that fails while open. The close call in the handler has to match
        // the open one by name, or the module would go on counting it as open.
        throw std::runtime_error("dialog failed");
    } catch (...) {
        m.OnTabFormClose(nullptr, "frmSiteMod");
    }
    EXPECT_FALSE(m.OpenFormNamesExist());
}

TEST_F(Dialogs, ModuleBusyBarAndStatusBar) {
    Module m;
    // A child widget counts as visible only when its window is shown, so the form comes first.
    m.form->show();
    m.SetStatusBar("Loading", true);
    EXPECT_TRUE(m.WaitingProgress->isVisible());
    EXPECT_TRUE(m.WaitingProgress->Timer->isActive());
    EXPECT_EQ(m.form->Panel0->text(), "Loading");
    m.SetStatusBar("Done", false);
    EXPECT_FALSE(m.WaitingProgress->isVisible());
    EXPECT_FALSE(m.WaitingProgress->Timer->isActive());
    EXPECT_TRUE(m.form->fcStatusBar1->isVisible());
}

TEST_F(Dialogs, ModuleFakeModalEndsWhenHiddenAndClosingAnswersTrue) {
    Module m;
    fwtest::Later([&] { m.form->btnOk->click(); }, 20);
    EXPECT_EQ(m.DirectFakeModal(), 1);
    EXPECT_TRUE(m.CloseModeless());
    EXPECT_TRUE(m.ReadyToClose);
    EXPECT_FALSE(m.form->pnlFooterButtonCancel->isVisible());
    // With no form created, both ways of showing the module return 0 or false and report an error
    // message; neither throws.
    TddBASEModuleRvw bare;
    EXPECT_EQ(bare.DirectFakeModal(), 0);
    EXPECT_FALSE(bare.DirectModeless());
    EXPECT_TRUE(prompter.shown.back().startsWith("Error creating form: "));
}

// ---- the small dialogs --------------------------------------------------------

TEST_F(Dialogs, ErrorListSortsItemsAndCountsOnlyThem) {
    TddErrorListBox box;
    box.SetErrorMessage("These locations have no sales:");
    // Each call adds a line to the message, so the empty one leaves a trailing line break. Message
    // lines don't enter the item count.
    box.SetErrorMessage("");
    for (const char* s : {"Kiosk", "Bar", "Deck"}) box.AddString(s);
    EXPECT_EQ(box.Count(), 3);
    EXPECT_EQ(box.ErrorForm->lstItems->item(0)->text(), "Bar");
    EXPECT_EQ(box.ErrorForm->lstItems->item(2)->text(), "Kiosk");
    EXPECT_EQ(box.ErrorForm->mmoError->toPlainText(), "These locations have no sales:\n");
    // The same box is run twice, so cancelling must leave it ready to be shown again.
    fwtest::Later([&] { box.ErrorForm->btnCancel->click(); });
    EXPECT_EQ(box.Direct(), 2);
    fwtest::Later([&] { box.ErrorForm->btnOK->click(); });
    EXPECT_EQ(box.Direct(), 1);
}

TEST_F(Dialogs, DeleteConfirmationCancelChangesNothingDeleteAllMarksAll) {
    // Declared outside the dialogs, so they can be examined after one is gone. Delete all marks
    // the objects as removed and leaves them in existence.
    fwtest::Named a("Bar"), b("Deck");
    {
        TddDeleteObjectDevEx dialog;
        dialog.AddObject(&a);
        dialog.AddObject(&b);
        dialog.InitializeObjectList();
        EXPECT_EQ(dialog.ListDirector->GetRowValue(dialog.DeleteForm->dxReview->TopNode(), "colDescription"), "Bar");
        fwtest::Later([&] { dialog.DeleteForm->btnCancel->click(); });
        EXPECT_EQ(dialog.Direct(), 2);
    }
    EXPECT_FALSE(a.IsRemoved());
    EXPECT_FALSE(b.IsRemoved());
    TddDeleteObjectDevEx dialog;
    dialog.AddObject(&a);
    dialog.AddObject(&b);
    dialog.InitializeObjectList();
    fwtest::Later([&] { dialog.DeleteForm->btnDeleteAll->click(); });
    EXPECT_EQ(dialog.Direct(), 1);
    EXPECT_TRUE(a.IsRemoved());
    EXPECT_TRUE(b.IsRemoved());
}

TEST_F(Dialogs, BusyBarStopAfterStartIsHiddenAtZeroAndStartsAgainUpwards) {
    QWidget host;
    host.show();
    Tam2WaitingProgress bar(&host);
    bar.Start();
    // Ticks are called by hand, so the count doesn't depend on the clock.
    bar.OnTimer();
    bar.OnTimer();
    EXPECT_EQ(bar.value(), 2);
    bar.Stop();
    EXPECT_FALSE(bar.isVisible());
    EXPECT_EQ(bar.value(), 0);
    bar.Start();
    bar.OnTimer();
    EXPECT_EQ(bar.value(), 1);
    // From 1, nine ticks reach 10 and the tenth goes down to 9. Start must also reset the
    // direction to upwards, which the value of 1 after the restart shows.
    for (int i = 0; i < 10; ++i) bar.OnTimer();
    EXPECT_EQ(bar.value(), 9); // turned at 10
    EXPECT_EQ(bar.Timer->interval(), 50);
}

} // namespace
