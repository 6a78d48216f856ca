#pragma once
// The bases of the module dialogs' add/modify and simple dialogs.
//
//   TfrmBASEDialog   the dialog form: pnlDialogMain for the controls,
//                    pnlDialogBottom / pnlDialogBottomRight with btnOk,
//                    btnCancel, btnHelp.
//   TddBASEMod       add/modify base over a TfrmBASEDialog: OK validates
//                    and stays open when refused, Cancel and the close box
//                    give 2, F1 help, placement and component state per user.
//   TddBASEForm      base of simple dialogs over any QDialog.
//   TddBASEMainForm  the names and order of a main window's commands.
//
// OK copies the form into the object, then validates; only an accepted OK
// lets the caller (TModifyDialogDirector::Direct) save, once. A refused OK
// saves nothing and keeps the user's input in the form.
//
// Fake-modal showing waits on one event loop of its own that ends when the
// form hides (WaitUntilHidden); nothing spins. Main thread only.

#include <functional>
#include <memory>
#include <QDialog>
#include <QPointer>

#include "framework/bo/directors.h"
#include "modules/framework/statedirectors.h"

class QFrame;
class QLineEdit;
class QPushButton;
class QPrintDialog;

namespace modules::framework {

// Runs the event loop until the widget hides or is destroyed; returns at
// once when it is not visible.
void WaitUntilHidden(QWidget* form);

// The hourglass for one scope: the normal cursor comes back however the
// scope ends, a thrown exception included.
class TCursorScope {
public:
    TCursorScope();
    ~TCursorScope();
    TCursorScope(const TCursorScope&) = delete;
    TCursorScope& operator=(const TCursorScope&) = delete;
};

// Opens the application's help file at its start page.
void OpenApplicationHelp();

class TfrmBASEDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBASEDialog(QWidget* owner = nullptr);
    QFrame* pnlDialogMain;
    QFrame* pnlDialogBottom;
    QFrame* pnlDialogBottomRight;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    // Set by the director: key-down handler (F1) and the close-box hook.
    std::function<bool(int key)> OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

class TddBASEMod : public ::framework::bo::TModifyDialogDirector {
public:
    explicit TddBASEMod(::framework::bo::TTabDirector* parentTab = nullptr);
    ~TddBASEMod() override;

    bool UseFormState = true;
    bool Okay = false;
    QPointer<TfrmBASEDialog> Form;
    std::function<void(TddBASEMod*)> OnDialogClose;
    std::unique_ptr<TOrpheusFormStateDirector> FormState;
    std::unique_ptr<TOrpheusComponentStateDirector> ComponentState;

    virtual void DefineAdditionalStateComponents() {}
    virtual void RestoreAdditionalStateComponents() {}
    virtual void ExecuteHelpFile() { OpenApplicationHelp(); }
    virtual bool ExecuteFormOkay() {
        CopyGUIToObject();
        return true;
    }
    virtual bool ExecuteFormCancel() { return true; }
    int FormShowModal() override { return FormShowRealModal(); }

    void InitializeFormState(TfrmBASEDialog* form, const QString& key);
    void ActivateFormState();
    void FinalizeFormState();
    void DefineStateComponents();
    int FormShowRealModal();
    int FormShowFakeModal();
    bool IsAdd() const { return IsModeAdd(); }
    void OnSelectButtonOK(QObject* sender);
    void OnSelectButtonCancel(QObject* sender);
    void OnSelectButtonHelp(QObject*) { ExecuteHelpFile(); }
    bool FormKeyDown(int key);
    static void SetEditColorValid(QLineEdit* edit, bool valid) {
        ::framework::bo::TVeyraModifyDialogDirector::SetEditColorValid(edit, valid);
    }
    static bool ValidEditLength(const QLineEdit* edit, int minimum, int maximum) {
        return ::framework::bo::TVeyraModifyDialogDirector::ValidEditLength(edit, minimum, maximum);
    }
    void ExecuteOnDialogClose() {
        if (OnDialogClose) OnDialogClose(this);
    }
    // The name of the concrete dialog's class, for the state failure text.
    virtual QString ClassName() const { return QStringLiteral("TddBASEMod"); }
};

class TddBASEForm : public ::framework::bo::TDialogDirector {
public:
    explicit TddBASEForm(::framework::bo::TTabDirector* parentTab = nullptr) : TDialogDirector(parentTab) {}
    ~TddBASEForm() override;

    bool Okay = false;
    QPointer<QDialog> Form;
    std::function<void(TddBASEForm*)> OnDialogClose;
    std::unique_ptr<TOrpheusFormStateDirector> FormState;
    std::unique_ptr<TOrpheusComponentStateDirector> ComponentState;

    virtual void DefineAdditionalStateComponents() {}
    virtual void RestoreAdditionalStateComponents() {}
    virtual QString ClassName() const { return QStringLiteral("TddBASEForm"); }
    int Direct() override;

    void InitializeForm(QDialog* form) { Form = form; }
    void InitializeFormState(QDialog* form, const QString& key);
    void ActivateFormState();
    void FinalizeFormState();
    void DefineStateComponents();
    virtual int FormShowModal();
    int FormShowFakeModal();
    void ExecuteOnDialogClose() {
        if (OnDialogClose) OnDialogClose(this);
    }
};

class TddBASEMainForm : public ::framework::bo::TDialogDirector {
public:
    TddBASEMainForm();
    ~TddBASEMainForm() override;
    std::unique_ptr<QPrintDialog> PrinterSetup;

    virtual void OnSelectProgramExit(QObject* sender) = 0;
    virtual void OnSelectPrintSetup(QObject* sender);
    virtual void OnSelectHelpContents(QObject* sender) = 0;
    virtual void OnSelectHelpIndex(QObject* sender) = 0;
    virtual void OnSelectHelpSearch(QObject* sender) = 0;
    virtual void OnSelectHelpAbout(QObject* sender) = 0;
    virtual void LoadBackgroundImage() = 0;
    virtual void UpdateStatusBar() = 0;
    virtual void ClearAllMemoryReferences() = 0;
    void Initialize() override { TDialogDirector::Initialize(); }
    void Finalize() override { TDialogDirector::Finalize(); }
    void StartLoad();
    void StopLoad();
};

// The result a form shown through a director reports when showing failed.
inline constexpr int ShowFailed = 0;

} // namespace modules::framework
