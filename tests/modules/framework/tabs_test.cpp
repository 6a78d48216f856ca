/*
 * Builds two small review tabs, one on a report view and one on a tree list, and follows their
 * state through the user settings store. A tab reads its stored settings while it is constructed
 * and writes them when it is destroyed, so the tests use inner scopes to close one tab before they
 * look at the store or open the next. Both tab classes write under the same key, and each puts its
 * sheet into the page widget owned by the fixture. Menu, buttons, multi-delete and error wrapping
 * are checked on a live tab.
 */
#include <QPushButton>
#include <QTabWidget>

#include "modules/framework/smalldialogs.h"
#include "modules/framework/tabs.h"
#include "tests/modules/framework/fwfixture.h"

using namespace modules::framework;

namespace {

const QString kKey = QStringLiteral("Software\\Kelvo POS\\Palomir\\TestModule\\SiteRvw");

class Tabs : public fwtest::FrameworkTest {
protected:
    // Call this before a tab is built; a live tab has already read its settings and writes its own
    // over them when it closes.
    void put(const QString& name, const QString& value) { platform::SettingsStore::user().writeString(kKey, name, value); }
    QTabWidget dialogPages;
};

class SiteRvw : public TddBASERvwTab {
public:
    // The order matters: fields and view must exist before the state is activated, because stored
    // field names that are unknown are dropped. The sheet joins the page widget last.
    SiteRvw(QTabWidget* pages) {
        CreateForm(form);
        InitializeForm(form);
        ListDirector->AddField("Name", "Name", 80, false);
        ListDirector->AddField("Code", "Code", 40, false);
        ListDirector->AddFieldInteger("Seats", "Seats", 40, false);
        ListDirector->AddFieldFloat("Area", "Area", 40, 1);
        ListDirector->AddView("Default", "Default");
        ListDirector->AddViewField("Default", "Name");
        ListDirector->SetView("Default");
        InitializeFormState(kKey + "\\");
        ActivateFormState();
        InitializePC(pages);
    }
    // Finalize runs here, not in a base destructor, where calls to virtual methods would no longer
    // reach this class. The form is deleted after it, as the sheet and the controls belong to that
    // form.
    ~SiteRvw() override {
        Finalize();
        delete form;
    }
    QString ClassName() const override { return "TddSiteRvw"; }
    void ExecuteFilterVisible(bool v) override { filterCalls << v; }
    // Throws a plain standard exception on demand, so that a test can see how the base class
    // rewraps it.
    void DefineAdditionalStateComponents() override {
        if (breakState) throw std::runtime_error("broken");
        TddBASERvwTab::DefineAdditionalStateComponents();
    }
    bool breakState = false;
    QList<bool> filterCalls;
    TfrmBASEOrpheusRvwTab* form = nullptr;
};

class TypeRvw : public TddBASEDevExRvwTab {
public:
    TypeRvw(QTabWidget* pages) {
        CreateForm(form);
        InitializeForm(form, true);
        ListDirector->AddField("Name", "Name", 80, false);
        ListDirector->AddFieldFloat("Rate", "Rate", 40, 2);
        InitializeFormState(kKey + "\\");
        ActivateFormState();
        InitializePC(pages);
    }
    ~TypeRvw() override {
        Finalize();
        delete form;
    }
    QString ClassName() const override { return "TddTypeRvw"; }
    // Refuses objects by their display text, so a test can mix deletable and locked rows.
    bool CanDeleteObject(framework::bo::TBASEObject* o) override { return o->DisplayString() != "locked"; }
    void ExecuteSaveData() override { ++saves; }
    int saves = 0;
    TfrmBASEDevExTreeListRvwTab* form = nullptr;
};

TEST_F(Tabs, SelectedFieldsMissingKeepsTheTabsOwnFieldsAndSavedOnesComeBack) {
    {
        SiteRvw tab(&dialogPages);
        EXPECT_EQ(tab.ListDirector->GetViewFieldsAsString("Default"), "Name");
        EXPECT_EQ(dialogPages.count(), 1);
        EXPECT_EQ(dialogPages.widget(0), tab.form->tabBASE);
        // Differs from the designed fields in both count and order, so the later check cannot pass
        // on the defaults.
        tab.ListDirector->SetViewFieldsAsString("Default", "Code;Name");
    }
    EXPECT_EQ(dialogPages.count(), 0); // the sheet went back to its own form
    EXPECT_EQ(user(kKey, "SelectedFields"), "Code;Name");
    EXPECT_EQ(user(kKey, "TabVisible"), "true");
    SiteRvw again(&dialogPages);
    EXPECT_EQ(again.ListDirector->GetViewFieldsAsString("Default"), "Code;Name");
}

TEST_F(Tabs, OnlyFalseInLowerCaseHidesTheTab) {
    // Hiding needs the exact text false; an empty, differently cased or garbled value leaves the
    // tab visible.
    for (auto [value, visible] : std::vector<std::pair<QString, bool>>{
             {"", true}, {"False", true}, {"true", true}, {"false", false}, {"\x01garbage", true}}) {
        SCOPED_TRACE(value.toStdString());
        put("TabVisible", value);
        SiteRvw tab(&dialogPages);
        EXPECT_EQ(dialogPages.isTabVisible(0), visible);
    }
}

TEST_F(Tabs, ReportSortIsKeptInTheTagAndBadTagsLeaveTheDesignedSort) {
    {
        SiteRvw tab(&dialogPages);
        tab.form->odvReview->SetSortDescending(true);
        tab.ListDirector->SortField("Area", true); // field 3
    }
    // Column and direction share one number: field 3 doubled, plus 1 for descending, gives 7.
    EXPECT_EQ(user(kKey, "odvReview.Tag"), "7");
    {
        SiteRvw tab(&dialogPages);
        EXPECT_EQ(tab.form->odvReview->SortColumn(), 3);
        EXPECT_TRUE(tab.form->odvReview->SortDescending());
    }
    // A negative number, the largest 32-bit value, one beyond 32 bits and a text: each leaves the
    // view unsorted. The tab of one round is closed before the next text is stored, so its own
    // save cannot overwrite it.
    for (const char* bad : {"-1", "2147483647", "9999999999", "x"}) {
        SCOPED_TRACE(bad);
        put("odvReview.Tag", bad);
        SiteRvw tab(&dialogPages);
        EXPECT_EQ(tab.form->odvReview->SortColumn(), -1);
    }
}

TEST_F(Tabs, TreeListSavedWithoutSortComesBackAscendingOnItsFirstColumn) {
    {
        TypeRvw tab(&dialogPages);
        // Opening a tab writes nothing; the widths appear only after it has closed.
        EXPECT_EQ(user(kKey, "Name.Width"), "<none>");
    }
    // No sort is stored as 0, the same number as column 0 ascending, so the next tab comes up
    // sorted that way.
    EXPECT_EQ(user(kKey, "dxReview.Tag"), "0");
    EXPECT_EQ(user(kKey, "Name.Width"), "80");
    EXPECT_EQ(user(kKey, "Rate.Visible"), "true");
    TypeRvw tab(&dialogPages);
    EXPECT_EQ(tab.ListDirector->FieldByName("Name")->Sorted, csUp);
    EXPECT_EQ(tab.form->dxReview->SortedColumn(), 0);
}

TEST_F(Tabs, ButtonsMenuAndFilterToggle) {
    SiteRvw tab(&dialogPages);
    tab.UpdateButtons(false);
    EXPECT_TRUE(tab.form->btnAdd->isEnabled());
    EXPECT_FALSE(tab.form->btnModify->isEnabled());
    EXPECT_FALSE(tab.form->btnDelete->isEnabled());
    EXPECT_FALSE(tab.PopupDirector->GetMenuItem("mnuExecuteAddItem"));
    EXPECT_TRUE(tab.PopupDirector->GetItemCheck("mnuVisible"));
    tab.PopupDirector->GetMenuItem("mnuVisible")->trigger();
    tab.PopupDirector->GetMenuItem("mnuVisible")->trigger();
    EXPECT_TRUE(tab.PopupDirector->GetItemCheck("mnuVisible"));
    // Two triggers give hide, then show. The exact list also proves that building the tab made no
    // such call.
    EXPECT_EQ(tab.filterCalls, QList<bool>({false, true}));
    TypeRvw tree(&dialogPages);
    EXPECT_TRUE(tree.PopupDirector->GetMenuItem("mnuExecuteDeleteItem"));
}

TEST_F(Tabs, DeleteMultiWithNothingDeletableShowsNothingCancelSavesNothing) {
    TypeRvw tab(&dialogPages);
    tab.ListDirector->AddMultiSelect();
    fwtest::Named locked("locked"), free1("Bar"), free2("Deck");
    int shown = 0;
    tab.ShowDeleteConfirmation = [&](TddDeleteObjectDevEx& d) {
        ++shown;
        // Answers 2 for two objects, which the tab takes as cancelled, and 1 otherwise, which it
        // takes as confirmed.
        return d.Count() == 2 ? 2 : 1;
    };
    EXPECT_FALSE(tab.ExecuteDeleteMulti()); // no selection
    tab.ListDirector->AddRow();
    tab.ListDirector->SetRowData(&locked);
    tab.ListDirector->SelectFirstItem();
    EXPECT_FALSE(tab.ExecuteDeleteMulti()); // refused by CanDeleteObject
    EXPECT_EQ(shown, 0);
    for (auto* o : {&free1, &free2}) {
        tab.ListDirector->AddRow();
        tab.ListDirector->SetRowData(o);
        tab.form->dxReview->SelectNode(tab.ListDirector->CurrentRow, true);
    }
    EXPECT_FALSE(tab.ExecuteDeleteMulti()); // cancelled
    EXPECT_EQ(tab.saves, 0);
    EXPECT_FALSE(free1.IsRemoved());
    // Takes the second free object out of the selection. One deletable object is left, so the
    // confirmation now answers 1 and a single save follows.
    tab.form->dxReview->SelectNode(tab.form->dxReview->LastNode(), false);
    EXPECT_TRUE(tab.ExecuteDeleteMulti());
    EXPECT_EQ(tab.saves, 1);
}

TEST_F(Tabs, AStateFailureNamesTheBaseAndTheTab) {
    SiteRvw tab(&dialogPages);
    // Set only once the tab is built, since the constructor sets up the state too.
    tab.breakState = true;
    try {
        tab.DefineStateComponents();
        ADD_FAILURE() << "no exception";
    } catch (const framework::Exception& e) {
        EXPECT_EQ(e.Message(), "TddBASERvwTab ( TddSiteRvw ) : ComponentStates not defined");
    }
    // Switched off before the tab is destroyed: an exception leaving a destructor would end the
    // program.
    tab.breakState = false;
}

} // namespace
