/*
 * Runs dialogs on behalf of director objects, which show a form, wait for it and turn the outcome
 * into a result code. InitializeFormState ties a form to its director and prepares the saved
 * state, ActivateFormState loads that state just before showing, and FinalizeFormState saves and
 * releases it. In TddBASEMod the button handlers leave the outcome in Okay, which the show methods
 * read once the form has closed. Forms are held by QPointer, so a form deleted elsewhere reads as
 * null, and the methods test for that before they use it.
 */
#include "modules/framework/modbase.h"

#include <QApplication>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/app/appinterfaces.h"
#include "framework/app/appmgr.h"
#include "framework/app/languagedll.h"
#include "framework/bo/boservices.h"

namespace modules::framework {

namespace {

// Ends its loop when the watched widget hides or goes.
class HideWatcher : public QObject {
public:
    // The filter needs no removal by hand: Qt drops it when the watcher is destroyed.
    HideWatcher(QWidget* w, QEventLoop* loop) : loop_(loop) { w->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) loop_->quit();
        // False lets the event go on to the widget, so watching does not change how the form
        // behaves.
        return false;
    }

private:
    QEventLoop* loop_;
};

} // namespace

void WaitUntilHidden(QWidget* form) {
    // A form that is already hidden would send no further Hide event, and the loop below would not
    // end.
    if (!form || !form->isVisible()) return;
    QEventLoop loop;
    HideWatcher watcher(form, &loop);
    // Covers a form that is deleted while the loop runs. With the loop as receiver, the connection
    // ends when this function returns.
    QObject::connect(form, &QObject::destroyed, &loop, &QEventLoop::quit);
    loop.exec();
}

// Qt keeps override cursors on a stack, so scopes may be nested: the wait cursor stays until the
// outermost scope has ended.
TCursorScope::TCursorScope() { QApplication::setOverrideCursor(Qt::WaitCursor); }
TCursorScope::~TCursorScope() { QApplication::restoreOverrideCursor(); }

void OpenApplicationHelp() {
    if (!::framework::AppMgr) return;
    // The cast gives null when no help interface is set or it is of another type, and the request
    // is then dropped silently.
    if (auto* help = dynamic_cast<::framework::THelpInterface*>(::framework::AppMgr->HelpInterface.get()))
        help->CallTopic(QString());
}

namespace {
QFrame* panel(QWidget* owner, const char* name) {
    auto* f = new QFrame(owner);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}
QPushButton* button(QWidget* owner, const char* name, const QString& text) {
    auto* b = new QPushButton(text, owner);
    b->setObjectName(QString::fromLatin1(name));
    // Buttons in a QDialog are auto-default, so one with the focus would take the Enter key.
    // Turning this off leaves Enter to btnOk, which is made the default.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// Only builds the controls. The three buttons do nothing until TddBASEMod::InitializeFormState
// connects them.
TfrmBASEDialog::TfrmBASEDialog(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmBASEDialog"));
    setWindowTitle(QStringLiteral(" "));
    auto* layout = new QVBoxLayout(this);
    pnlDialogMain = panel(this, "pnlDialogMain");
    pnlDialogBottom = panel(this, "pnlDialogBottom");
    pnlDialogBottomRight = panel(pnlDialogBottom, "pnlDialogBottomRight");
    btnOk = button(pnlDialogBottomRight, "btnOk", QStringLiteral("OK"));
    btnOk->setDefault(true);
    btnCancel = button(pnlDialogBottomRight, "btnCancel", QStringLiteral("Cancel"));
    btnHelp = button(pnlDialogBottomRight, "btnHelp", QStringLiteral("Help"));
    auto* right = new QHBoxLayout(pnlDialogBottomRight);
    right->addWidget(btnOk);
    right->addWidget(btnCancel);
    right->addWidget(btnHelp);
    auto* bottom = new QHBoxLayout(pnlDialogBottom);
    bottom->addStretch();
    bottom->addWidget(pnlDialogBottomRight);
    layout->addWidget(pnlDialogMain, 1);
    layout->addWidget(pnlDialogBottom);
}

void TfrmBASEDialog::keyPressEvent(QKeyEvent* e) {
    // A handler that returns true uses up the key. Other keys reach QDialog, which needs them for
    // Enter and Escape.
    if (OnKeyDown && OnKeyDown(e->key())) return;
    QDialog::keyPressEvent(e);
}

// ---- TddBASEMod ---------------------------------------------------------------

TddBASEMod::TddBASEMod(::framework::bo::TTabDirector* parentTab) : TModifyDialogDirector(parentTab) { SetModeReadOnly(); }

TddBASEMod::~TddBASEMod() = default;

// Call this once per form: a second call would connect the buttons again and run each handler
// twice per click. The connections end with the form, but they hold this director, so it must live
// as long as the form can be used.
void TddBASEMod::InitializeFormState(TfrmBASEDialog* form, const QString& key) {
    Form = form;
    InitializeFormStateDD(form);
    if (!form) return;
    QObject::connect(form->btnOk, &QPushButton::clicked, form, [this, form] { OnSelectButtonOK(form->btnOk); });
    QObject::connect(form->btnCancel, &QPushButton::clicked, form, [this, form] { OnSelectButtonCancel(form->btnCancel); });
    QObject::connect(form->btnHelp, &QPushButton::clicked, form, [this, form] { OnSelectButtonHelp(form->btnHelp); });
    form->OnKeyDown = [this](int key) { return FormKeyDown(key); };
    // Without form state both state directors stay null, and ActivateFormState and
    // FinalizeFormState then do nothing.
    if (!UseFormState) return;
    FormState = std::make_unique<TOrpheusFormStateDirector>(form);
    FormState->InitializeRegistry(key);
    ComponentState = std::make_unique<TOrpheusComponentStateDirector>(form);
    ComponentState->InitializeRegistry(key);
    DefineStateComponents();
}

void TddBASEMod::ActivateFormState() {
    if (FormState) FormState->Load();
    if (ComponentState) ComponentState->Load();
}

// Saving comes before the reset that destroys each state director. A second call finds both null
// and does nothing.
void TddBASEMod::FinalizeFormState() {
    if (FormState) {
        FormState->Save();
        FormState.reset();
    }
    if (ComponentState) {
        // The components are listed anew so that the save covers those that exist now, not those
        // from the time of initialisation.
        DefineStateComponents();
        ComponentState->Save();
        ComponentState.reset();
    }
}

void TddBASEMod::DefineStateComponents() {
    try {
        // Clearing first keeps components from being listed twice, as this runs both at
        // initialisation and before saving.
        if (ComponentState) ComponentState->ClearComponents();
        DefineAdditionalStateComponents();
    } catch (...) {
        // Any failure is replaced by one that names the concrete class through ClassName. The text
        // of the first exception is not carried over.
        throw ::framework::Exception(QStringLiteral("TddBASEMod ( ") + ClassName() +
                                     QStringLiteral(" ) : ComponentStates not defined"));
    }
}

int TddBASEMod::FormShowRealModal() {
    try {
        if (!Form) throw ::framework::Exception(QStringLiteral("no form"));
        if (UseFormState) {
            ActivateFormState();
            RestoreAdditionalStateComponents();
        }
        Form->OnKeyDown = [this](int key) { return FormKeyDown(key); };
        // Qt hides a visible window when its flags change, so this has to come before exec.
        Form->setWindowFlags((Form->windowFlags() & ~Qt::WindowMinimizeButtonHint) | Qt::WindowSystemMenuHint |
                             Qt::WindowMaximizeButtonHint);
        // Clears the outcome of an earlier showing. Escape and the close box do not set Okay, so
        // they end as mrCancel.
        Okay = false;
        Form->exec();
        return Okay ? ::framework::bo::mrOK : ::framework::bo::mrCancel;
    } catch (const std::exception& e) {
        ::framework::bo::ShowError(QStringLiteral("Error creating form: ") + QString::fromUtf8(e.what()));
        return ShowFailed;
    }
}

int TddBASEMod::FormShowFakeModal() {
    try {
        if (!Form) throw ::framework::Exception(QStringLiteral("no form"));
        ActivateFormState();
        RestoreAdditionalStateComponents();
        Okay = false;
        // show returns at once and the form is not made modal here, so it is the wait below that
        // holds up the caller.
        Form->show();
        WaitUntilHidden(Form);
        // Reads the director's own flag, since the form may have been destroyed during the wait.
        return Okay ? ::framework::bo::mrOK : ::framework::bo::mrCancel;
    } catch (const std::exception& e) {
        ::framework::bo::ShowError(QStringLiteral("Error creating form: ") + QString::fromUtf8(e.what()));
        return ShowFailed;
    }
}

void TddBASEMod::OnSelectButtonOK(QObject*) {
    CopyGUIToObject();
    if (ValidatedGUI()) {
        // The show method returns only after this handler is done, so ExecuteFormOkay still runs
        // before the caller gets its result. Its base version copies the form into the object a
        // second time.
        Okay = true;
        if (Form) Form->done(QDialog::Accepted);
        ExecuteFormOkay();
    } else {
        Okay = false;
        // setResult stores the code without closing, so the form stays up for another try.
        if (Form) Form->setResult(0);
    }
}

void TddBASEMod::OnSelectButtonCancel(QObject*) {
    Okay = false;
    if (Form) Form->done(QDialog::Rejected);
    ExecuteFormCancel();
}

bool TddBASEMod::FormKeyDown(int key) {
    if (key == Qt::Key_F1) {
        ExecuteHelpFile();
        return true;
    }
    return false;
}

// ---- TddBASEForm --------------------------------------------------------------

TddBASEForm::~TddBASEForm() = default;

// Unlike TddBASEMod, this connects no buttons and has no switch for the state. The form must call
// accept or reject itself.
void TddBASEForm::InitializeFormState(QDialog* form, const QString& key) {
    InitializeForm(form);
    if (!form) return;
    FormState = std::make_unique<TOrpheusFormStateDirector>(form);
    FormState->InitializeRegistry(key);
    ComponentState = std::make_unique<TOrpheusComponentStateDirector>(form);
    ComponentState->InitializeRegistry(key);
    DefineStateComponents();
}

void TddBASEForm::ActivateFormState() {
    if (FormState) FormState->Load();
    if (ComponentState) ComponentState->Load();
}

void TddBASEForm::FinalizeFormState() {
    if (FormState) {
        FormState->Save();
        FormState.reset();
    }
    if (ComponentState) {
        DefineStateComponents();
        ComponentState->Save();
        ComponentState.reset();
    }
}

void TddBASEForm::DefineStateComponents() {
    try {
        if (ComponentState) ComponentState->ClearComponents();
        DefineAdditionalStateComponents();
    } catch (...) {
        throw ::framework::Exception(QStringLiteral("TddBASEForm ( ") + ClassName() +
                                     QStringLiteral(" ) : ComponentStates not defined"));
    }
}

int TddBASEForm::Direct() {
    if (Form) {
        Form->setWindowTitle(::framework::GetLanguageStringDLL(Form->windowTitle()));
        ::framework::AssignObjectProperties(Form);
    }
    CopyObjectToGUI();
    const int result = FormShowModal();
    // Cancel and ShowFailed both skip the copy, so the object keeps its values unless the form was
    // accepted.
    if (result == ::framework::bo::mrOK) CopyGUIToObject();
    return result;
}

int TddBASEForm::FormShowModal() {
    try {
        if (!Form) throw ::framework::Exception(QStringLiteral("no form"));
        ActivateFormState();
        RestoreAdditionalStateComponents();
        const int r = Form->exec();
        return r == QDialog::Accepted ? ::framework::bo::mrOK : ::framework::bo::mrCancel;
    } catch (const std::exception& e) {
        ::framework::bo::ShowError(QStringLiteral("Error creating form: ") + QString::fromUtf8(e.what()));
        return ShowFailed;
    }
}

int TddBASEForm::FormShowFakeModal() {
    try {
        if (!Form) throw ::framework::Exception(QStringLiteral("no form"));
        ActivateFormState();
        RestoreAdditionalStateComponents();
        Okay = false;
        // There is no exec result here, so the accepted signal supplies the outcome. QDialog hides
        // before it sends that signal, but the hide only asks the loop to quit. The loop returns
        // after the click has been handled, and Okay is set by then.
        QObject::connect(Form, &QDialog::accepted, Form, [this] { Okay = true; });
        Form->show();
        WaitUntilHidden(Form);
        return Okay ? ::framework::bo::mrOK : ::framework::bo::mrCancel;
    } catch (const std::exception& e) {
        ::framework::bo::ShowError(QStringLiteral("Error creating form: ") + QString::fromUtf8(e.what()));
        return ShowFailed;
    }
}

// ---- TddBASEMainForm ----------------------------------------------------------

TddBASEMainForm::TddBASEMainForm() : TDialogDirector(static_cast<QObject*>(nullptr)) {}
// Defined here because the header only forward declares QPrintDialog, and unique_ptr needs the
// full type to delete it.
TddBASEMainForm::~TddBASEMainForm() = default;

void TddBASEMainForm::OnSelectPrintSetup(QObject*) {
    // Created on first use and then kept, so later calls show the same dialog object.
    if (!PrinterSetup) PrinterSetup = std::make_unique<QPrintDialog>();
    PrinterSetup->exec();
}

// Each call needs its own StopLoad on every way out, errors included, or the wait cursor stays.
// TCursorScope does that by itself.
void TddBASEMainForm::StartLoad() { QApplication::setOverrideCursor(Qt::WaitCursor); }
void TddBASEMainForm::StopLoad() { QApplication::restoreOverrideCursor(); }

} // namespace modules::framework
