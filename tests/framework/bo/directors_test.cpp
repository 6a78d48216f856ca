// Dialog, modify, tab, login and batch-update directors driven through
// their forms' widgets.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/app/appmgr.h"
#include "framework/app/fLogin.h"
#include "framework/bo/directors.h"
#include "framework/common/prompter.h"
#include "tests/framework/bo/samplekind.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

using namespace framework::bo;
using botest::TmgrSample;
using botest::TSample;

namespace {

// Takes the place of the message boxes: shown texts and asked questions are kept in order, and
// confirm returns at once with the preset answer. No modal box opens, so a test can click through
// a validation and then read what the user would have seen.
class RecordingPrompter : public framework::Prompter {
public:
    void show(framework::BoxKind, const QString& text, int) override { shown << text; }
    bool confirm(const QString& text, framework::ConfirmButtons) override {
        asked << text;
        return answer;
    }
    QStringList shown, asked;
    // False stands for Cancel; a test sets it to true before the click that is to accept the
    // warnings.
    bool answer = false;
};

// The button is a child of the dialog, so Qt deletes it with the form; btnOK is a plain pointer
// that is valid only while the form lives.
class OkForm : public QDialog {
public:
    explicit OkForm(QWidget* owner) : QDialog(owner) {
        auto* column = new QVBoxLayout(this);
        btnOK = new QPushButton(QStringLiteral("OK"), this);
        btnOK->setObjectName(QStringLiteral("btnOK"));
        column->addWidget(btnOK);
    }
    QPushButton* btnOK;
};

// A dialog director whose validation result is set from outside. A click on OK goes through
// OnFormOK to ValidateGUI, which hands over whatever the test last put in errors and warnings, so
// each click can be given a different outcome.
class Director : public TDialogDirector {
public:
    using TDialogDirector::TDialogDirector;
    QStringList errors, warnings;
    OkForm* form = nullptr;
    void Initialize() override {
        CreateForm(form);
        // The form is the context object of the connection, so Qt drops the connection when the
        // form is destroyed and the lambda can't run with a form pointer that is gone.
        QObject::connect(form->btnOK, &QPushButton::clicked, form, [this] { OnFormOK(form->btnOK); });
    }
    void Finalize() override { DestroyForm(form); }
    // Only appends to the two lists. It relies on the caller having emptied them, otherwise the
    // lines of an earlier click would turn up again.
    void ValidateGUI() override {
        ErrorList << errors;
        WarningList << warnings;
    }
};

} // namespace

TEST(DialogDirector, ValidationShowsEveryLineAndKeepsTheFormOpenUntilAccepted) {
    RecordingPrompter prompts;
    framework::ScopedPrompter scoped(&prompts);
    framework::TApplicationManager manager;
    framework::AppMgr = &manager;
    Director d;
    d.Initialize();
    ASSERT_NE(d.form, nullptr);
    // Shown without a modal loop, so that click() returns to the test and the form's visibility
    // can be checked after each answer.
    d.form->show();

    // Warnings only: the question; Cancel keeps the form open.
    d.warnings = {QStringLiteral("Name is short"), QStringLiteral("No tax")};
    d.form->btnOK->click();
    ASSERT_EQ(prompts.asked.size(), 1);
    // Each warning becomes one line with its prefix and a carriage return; a further return sets
    // off the closing question. The recorder's answer is still false here, which is the Cancel
    // case.
    EXPECT_EQ(prompts.asked[0], "Warning : Name is short\rWarning : No tax\r\rIs this okay?");
    EXPECT_TRUE(d.form->isVisible());

    // An error and a warning: both shown, no question.
    d.errors = {QStringLiteral("Name missing")};
    d.warnings = {QStringLiteral("No tax")};
    d.form->btnOK->click();
    ASSERT_EQ(prompts.shown.size(), 1);
    // Errors come before warnings. Only the start is compared, so whatever text follows the two
    // lines is left open.
    EXPECT_TRUE(prompts.shown[0].startsWith("Error : Name missing\rWarning : No tax"));
    EXPECT_EQ(prompts.asked.size(), 1);
    EXPECT_TRUE(d.form->isVisible());

    // The lists are emptied for each validation; nothing to say closes with OK.
    d.errors.clear();
    d.warnings.clear();
    d.form->btnOK->click();
    EXPECT_FALSE(d.form->isVisible());
    EXPECT_EQ(d.form->result(), mrOK);
    // ValidateGUI never removes anything, so the error of the second click would still be in this
    // list if the director didn't empty it before validating.
    EXPECT_TRUE(d.ErrorList.isEmpty());

    // Warnings accepted close it too.
    d.form->show();
    d.warnings = {QStringLiteral("No tax")};
    prompts.answer = true;
    d.form->btnOK->click();
    EXPECT_FALSE(d.form->isVisible());
    d.Finalize();
    // The manager is a local of this test; the global pointer would dangle once it is destroyed.
    framework::AppMgr = nullptr;
}

// The director passed to the constructor decides the Qt parent of a new form: a dialog director
// gives its form, a tab director gives its page, and without a parent director the form is a
// top-level window.
TEST(DialogDirector, AChildDirectorsFormIsOwnedByItsParentsForm) {
    Director parent;
    parent.Initialize();
    Director child(&parent);
    child.Initialize();
    EXPECT_EQ(child.form->parentWidget(), parent.form);
    struct Tab : TTabDirector {
        using TTabDirector::TTabDirector;
        // Nothing is put on the page, since only who owns it matters here.
        void InitializePC(QWidget*) override {}
    } tab(&parent);
    QWidget* page = nullptr;
    ASSERT_TRUE(tab.CreateForm(page));
    EXPECT_EQ(page->parentWidget(), parent.form);
    Director onTab(&tab);
    onTab.Initialize();
    EXPECT_EQ(onTab.form->parentWidget(), page);
    Director alone;
    alone.Initialize();
    EXPECT_EQ(alone.form->parentWidget(), nullptr);
    // Innermost forms go first. A Qt widget deletes its children, so finalizing the parent before
    // the others would leave child and onTab holding pointers to deleted forms.
    for (Director* d : {&onTab, &child, &alone, &parent}) d->Finalize();
}

namespace {

// Answers the modal form at once and counts the calls the base class makes. The overrides change
// neither object nor list, so any change of state seen by the test comes from the base class
// itself.
class Modify : public TModifyDialogDirector {
public:
    using TModifyDialogDirector::TModifyDialogDirector;
    int answer = mrOK;
    int adds = 0, saves = 0, copiedBack = 0;
    int FormShowModal() override { return answer; }
    void CopyGUIToObject() override { ++copiedBack; }
    void AddToList() override { ++adds; }
    void SaveToList() override { ++saves; }
};

} // namespace

TEST(ModifyDialogDirector, AddAddsOnceModifySavesOnceCancelTouchesNothing) {
    TmgrSample manager;
    TSample* sample = manager.Add();
    sample->ID = 4;
    sample->DB->State = psLoaded;  // as loaded from its row
    // Object and list both start as unchanged. The psChanged and IsChanged checks further down can
    // then only be met by the modify run.
    manager.SetLoaded();

    Modify add;
    add.InitializeAdd(&manager);
    EXPECT_TRUE(add.IsModeAdd());
    EXPECT_TRUE(add.DirectBoolean());
    EXPECT_EQ(add.adds, 1);
    EXPECT_EQ(add.saves, 0);

    Modify modify;
    modify.InitializeModify(sample);
    // Only the sample was passed in; the director took the manager from the object that
    // manager.Add made.
    EXPECT_EQ(modify.Manager, &manager);
    EXPECT_EQ(modify.Direct(), mrOK);
    EXPECT_EQ(modify.adds, 0);
    EXPECT_EQ(modify.saves, 1);
    EXPECT_EQ(sample->DB->State, psChanged);
    EXPECT_TRUE(manager.IsChanged());

    TSample other;
    // This object belongs to no manager. Its loaded state is set by hand so that a cancelled run
    // that marked it changed would show.
    other.DB->State = psLoaded;
    Modify cancelled;
    cancelled.InitializeModify(&other);
    cancelled.answer = mrCancel;
    EXPECT_EQ(cancelled.Direct(), mrCancel);
    EXPECT_EQ(cancelled.copiedBack, 0);
    EXPECT_EQ(cancelled.saves + cancelled.adds, 0);
    EXPECT_EQ(other.DB->State, psLoaded);

    // Multi-select saves even without a manager; read-only without one saves nothing.
    Modify multi;
    // The object and the mode are set directly here, in place of an Initialize call, and the form
    // still answers mrOK.
    multi.Object = &other;
    multi.SetModeMultiSelect();
    multi.Direct();
    EXPECT_EQ(multi.saves, 1);
    Modify readOnly;
    // A director that was never initialized is in read-only mode, so even an OK leads to neither
    // an add nor a save.
    EXPECT_TRUE(readOnly.IsModeReadOnly());
    readOnly.Direct();
    EXPECT_EQ(readOnly.saves + readOnly.adds, 0);
}

// Both bounds are inclusive and apply to the trimmed text: "  ab " counts 2 and fits 1 to 2, three
// blanks count 0 and fall below 1, "abc" counts 3 and is too long, and an empty text fits 0 to 0.
TEST(ModifyDialogDirector, EditLengthIsMeasuredWithoutOuterBlanks) {
    struct Case {
        const char* text;
        int min, max;
        bool valid;
    } cases[] = {{"  ab ", 1, 2, true}, {"   ", 1, 2, false}, {"abc", 1, 2, false}, {"", 0, 0, true}};
    for (const Case& c : cases) {
        QLineEdit edit(QString::fromLatin1(c.text));
        EXPECT_EQ(TVeyraModifyDialogDirector::ValidEditLength(&edit, c.min, c.max), c.valid) << c.text;
    }
    QLineEdit edit;
    TVeyraModifyDialogDirector::SetEditColorValid(&edit, false);
    // The mark is the palette's Base role, the background of the entry field: pale yellow for an
    // invalid text and white again for a valid one.
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xE1));
    TVeyraModifyDialogDirector::SetEditColorValid(&edit, true);
    EXPECT_EQ(edit.palette().color(QPalette::Base), QColor(Qt::white));
}

namespace {

// The two checks return flags set by the test, so an attempt can be made to fail at the name, at
// the password or not at all, while the hooks count which end was reached.
class Login : public TLoginDialogDirector {
public:
    bool nameOK = false, passwordOK = false;
    int badNames = 0, badPasswords = 0, maxed = 0;
    bool ValidLogin() override { return nameOK; }
    bool ValidPassword() override { return passwordOK; }
    void OnInvalidUserName() override { ++badNames; }
    void OnInvalidPassword() override { ++badPasswords; }
    void OnMaximumNumberOfLoginAttempts() override { ++maxed; }
};

// Answers the login form whenever it is up: types a name, presses the button.
class Operator {
public:
    // DirectLogin doesn't return while its form waits for an answer, so the answer has to come
    // from a timer running in the event loop. The lambda keeps references to the login and to this
    // object; an Operator must therefore be declared after its Login, so that it is destroyed
    // first.
    Operator(Login& login, bool ok) {
        QObject::connect(&timer, &QTimer::timeout, [&login, ok, this] {
            framework::TfrmLogin* form = login.LoginForm.get();
            // Ticks that fall between two attempts or after the login has ended find the form
            // hidden and must not press anything or be counted.
            if (!form->isVisible()) return;
            ++shown;
            form->edtLogin->setText(QStringLiteral("manager"));
            (ok ? form->cmbOK : form->cmbCancel)->click();
        });
        timer.start(5);
    }
    QTimer timer;
    int shown = 0;
};

} // namespace

// With the name refused, the password is not checked: three showings give three bad names, no bad
// password and one call of the attempts hook. The name last typed is kept even though no attempt
// succeeded.
TEST(LoginDialogDirector, ThreeFailedNamesEndInTheAttemptsHook) {
    testsupport::TempProgramFolder home;
    Login login;
    EXPECT_EQ(login.LoginForm->windowTitle(), "Login");
    EXPECT_EQ(login.LoginForm->edtPassword->echoMode(), QLineEdit::Password);
    Operator op(login, true);
    EXPECT_FALSE(login.DirectLogin());
    EXPECT_EQ(op.shown, 3);
    EXPECT_EQ(login.badNames, 3);
    EXPECT_EQ(login.badPasswords, 0);
    EXPECT_EQ(login.maxed, 1);
    EXPECT_EQ(login.LastLoginName(), "manager");

    login.nameOK = true;
    login.badNames = login.maxed = 0;
    // The names pass now, so the same three failures land on the password hook. The attempts hook
    // fires once more, which shows that each DirectLogin starts its count afresh.
    EXPECT_FALSE(login.DirectLogin());
    EXPECT_EQ(login.badPasswords, 3);
    EXPECT_EQ(login.maxed, 1);
    login.passwordOK = true;
    EXPECT_TRUE(login.DirectLogin());
    EXPECT_EQ(login.badPasswords, 3);
}

TEST(LoginDialogDirector, ACancelledFormEndsAtOnceWithoutAHook) {
    testsupport::TempProgramFolder home;
    Login login;
    Operator op(login, false);
    TLoginStep step(std::unique_ptr<TLoginDialogDirector>(new Login));
    EXPECT_FALSE(login.DirectLogin());
    EXPECT_EQ(op.shown, 1);
    EXPECT_EQ(login.badNames + login.badPasswords + login.maxed, 0);

    // Without a required login the result is true with no form shown. The operator watches only
    // the other director's form, so a form opened here would wait with nobody to answer it.
    struct NoLogin : Login {
        bool LoginRequired() override { return false; }
    } none;
    EXPECT_TRUE(none.DirectLogin());
}

// OK runs in a fixed order: object to widgets, widgets back to object, then the update. Cancel
// stops after the first step. UpdateDescription is recorded too, and its absence from the lists
// shows that neither AddFieldValue nor Direct calls it.
TEST(BatchUpdateDialogDirector, OKCopiesBackAndUpdates) {
    struct Batch : TBatchUpdateDialogDirector {
        int answer = mrOK;
        QStringList calls;
        void UpdateDescription() override { calls << "description"; }
        void ExecuteUpdate() override { calls << "update"; }
        int FormShowModal() override { return answer; }
        void CopyObjectToGUI() override { calls << "toGUI"; }
        void CopyGUIToObject() override { calls << "fromGUI"; }
    } batch;
    batch.AddFieldValue(QStringLiteral("Price"), QStringLiteral("2.50"));
    EXPECT_EQ(batch.FieldValues, QStringList({"2.50"}));
    EXPECT_EQ(batch.Direct(), mrOK);
    EXPECT_EQ(batch.calls, QStringList({"toGUI", "fromGUI", "update"}));
    batch.calls.clear();
    batch.answer = mrCancel;
    EXPECT_EQ(batch.Direct(), mrCancel);
    EXPECT_EQ(batch.calls, QStringList({"toGUI"}));
    batch.ClearFieldValues();
    EXPECT_TRUE(batch.FieldNames.isEmpty());
}
