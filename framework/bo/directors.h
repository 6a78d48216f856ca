#pragma once
// Dialog directors: a director creates and owns one form, copies a business
// object into the form's controls and back, validates the input and reacts
// to the form's OK, Cancel, Apply, Help and Close.
//
//   TDialogDirector         a dialog; the base of the others.
//   TDisplayDialogDirector  a dialog that only shows.
//   TModifyDialogDirector   adds or modifies one business object of a manager.
//   TTabDirector            a form on a tab page of a parent director's form.
//   TVeyraModifyDialogDirector  the module dialogs' edit helpers.
//   TLoginDialogDirector    the login step (up to three attempts).
//   TBatchUpdateDialogDirector  one set of field values for many objects.
//
// Life: the opener creates the director, calls Initialize (a subclass makes
// its form with CreateForm and wires the form's buttons to the On...
// handlers), runs Direct, then Finalize (DestroyForm), and frees it. A form
// made for a director whose parent is another director (or a tab director)
// is owned by that director's form.
//
// Modal results: 0 none (the form stays open), 1 OK, 2 Cancel.
//
// Validation (ValidatedGUI): ValidateGUI fills ErrorList and WarningList;
// any error shows every line ("Error : ..." then "Warning : ...") and
// answers false; warnings alone are shown with "Is this okay?" and the
// operator's answer is the result.
//
// C++ runs no subclass override from a destructor: a subclass whose
// Finalize must run when it is freed calls Finalize itself, or the opener
// does before freeing it.
//
// Main thread.

#include <functional>
#include <memory>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include "framework/app/appinterfaces.h"
#include "framework/common/exceptions.h"

class QLineEdit;

namespace framework {
class TfrmLogin;
}

namespace framework::bo {

class TBASEObject;
class TBASEObjectManager;
class TTabDirector;

enum TModalResult : int { mrNone = 0, mrOK = 1, mrCancel = 2 };

class TDialogDirector {
public:
    explicit TDialogDirector(QObject* parent = nullptr, bool stayOnTop = false);
    TDialogDirector(TDialogDirector* parent, bool stayOnTop = false);
    TDialogDirector(TTabDirector* parent, bool stayOnTop = false);
    virtual ~TDialogDirector();
    TDialogDirector(const TDialogDirector&) = delete;
    TDialogDirector& operator=(const TDialogDirector&) = delete;

    QObject* ParentComponent = nullptr;
    TDialogDirector* ParentDirector = nullptr;
    TTabDirector* ParentTab = nullptr;
    QPointer<QWidget> Form;
    bool StayOnTop = false;
    QStringList ErrorList;
    QStringList WarningList;

    virtual void ValidateGUI() {}
    virtual bool ValidateOnFormOK() { return true; }
    virtual void Initialize() {}
    virtual void Finalize() {}
    virtual void CopyObjectToGUI() {}
    virtual void CopyGUIToObject() {}
    virtual int Direct() { return mrOK; }
    virtual void ExecuteOK() {}
    virtual void ExecuteCancel() {}
    virtual void ExecuteApply() {}
    virtual void ExecuteHelp() {}
    virtual void ExecuteClose(bool& freeForm) {}

    // The form of the parent director (or tab director); null otherwise.
    QWidget* ParentDirectorComponent() const;

    template <class F>
    bool CreateForm(F*& form) {
        try {
            auto* f = new F(ParentDirectorComponent());
            if (StayOnTop) f->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            form = f;
            Form = f;
            return true;
        } catch (...) {
            return false;
        }
    }
    template <class F>
    bool DestroyForm(F*& form) {
        if (form) form->deleteLater();
        if (Form == form) Form = nullptr;
        form = nullptr;
        return true;
    }

    bool ValidatedGUI();

    // Handlers for the form's controls (sender: the control).
    void OnFormOK(QObject* sender);
    void OnSelectOK(QObject* sender);
    void OnSelectCancel(QObject*) { ExecuteCancel(); }
    void OnSelectApply(QObject*) { ExecuteApply(); }
    void OnSelectHelp(QObject*) { ExecuteHelp(); }
    void OnSelectClose(QObject*, bool& freeForm) {
        freeForm = true;
        ExecuteClose(freeForm);
    }

protected:
    bool warningsCreated_ = false;
};

class TDisplayDialogDirector : public TDialogDirector {
public:
    using TDialogDirector::TDialogDirector;
    virtual int FormShowModal() = 0;
    virtual void CopyObjectToDisplay() = 0;
    int Direct() override {
        CopyObjectToDisplay();
        return FormShowModal();
    }
};

enum TModifyDialogMode : uint8_t { dmAdd = 0, dmModify = 1, dmReadOnly = 2, dmMultiSelect = 3 };

class TModifyDialogDirector : public TDialogDirector {
public:
    using TDialogDirector::TDialogDirector;
    ~TModifyDialogDirector() override;

    TBASEObject* Object = nullptr;
    TBASEObjectManager* Manager = nullptr;
    QPointer<QWidget> TranslationForm;
    TModifyDialogMode Mode = dmReadOnly;

    virtual int FormShowModal() { return mrCancel; }
    virtual void SetOriginalToObject() {}
    virtual void AssignOriginalToObject() {}
    virtual void SetObjectChanged() {}
    virtual void AddToList() {}
    virtual void SaveToList() {}
    virtual void BeforeDirect();
    virtual void BeforeShow() {}

    void InitializeAdd(TBASEObjectManager* manager);
    void InitializeModify(TBASEObject* object);
    void InitializeFormStateDD(QWidget* form) { TranslationForm = form; }
    int Direct() override;
    bool DirectBoolean() { return Direct() == mrOK; }

    bool IsModeAdd() const { return Mode == dmAdd; }
    bool IsModeModify() const { return Mode == dmModify; }
    bool IsModeReadOnly() const { return Mode == dmReadOnly; }
    bool IsModeMultiSelect() const { return Mode == dmMultiSelect; }
    void SetModeAdd() { Mode = dmAdd; }
    void SetModeModify() { Mode = dmModify; }
    void SetModeReadOnly() { Mode = dmReadOnly; }
    void SetModeMultiSelect() { Mode = dmMultiSelect; }
};

class TVeyraModifyDialogDirector : public TModifyDialogDirector {
public:
    using TModifyDialogDirector::TModifyDialogDirector;
    // The edit's background: the window colour when valid, the hint colour when not.
    static void SetEditColorValid(QLineEdit* edit, bool valid);
    // The trimmed text's length lies in [minimum, maximum].
    static bool ValidEditLength(const QLineEdit* edit, int minimum, int maximum);
    static bool ValidTextLength(const QString& text, int minimum, int maximum);
};

class TTabDirector {
public:
    explicit TTabDirector(TDialogDirector* parent = nullptr);
    virtual ~TTabDirector();
    TTabDirector(const TTabDirector&) = delete;
    TTabDirector& operator=(const TTabDirector&) = delete;

    TDialogDirector* Parent = nullptr;
    QPointer<QWidget> TabForm;
    QStringList ErrorList;
    QStringList WarningList;

    virtual void ValidateGUI() {}
    virtual void Initialize() {}
    virtual void InitializePC(QWidget* pageControl) = 0;
    virtual void Finalize() {}
    virtual void SelectHelp() {}

    QWidget* ParentDirectorComponent() const;
    // Raises "Error creating form : <class>" when the form cannot be made.
    template <class F>
    bool CreateForm(F*& form) {
        try {
            auto* f = new F(ParentDirectorComponent());
            form = f;
            TabForm = f;
            return true;
        } catch (...) {
            throw framework::Exception(QStringLiteral("Error creating form : ") +
                                       QString::fromLatin1(F::staticMetaObject.className()));
        }
    }
    template <class F>
    bool DestroyForm(F*& form) {
        try {
            if (form) form->deleteLater();
            form = nullptr;
            return true;
        } catch (...) {
            return false;
        }
    }
    bool ValidatedGUI();
    void OnSelectHelp(QObject*) { SelectHelp(); }
};

// The shared validation of dialog and tab directors.
bool ValidatedLists(const std::function<void()>& validate, QStringList& errors, QStringList& warnings);

class TDialogDirectorInterface {
public:
    template <class D>
    static void InvokeInstance() {}
};

class TDateRange {};

// The login step: the form up to MaxAttempts times, each time the name and
// then the password checked; a form not closed with OK ends at once.
class TLoginDialogDirector : public TDialogDirector, public framework::TLoginNameSource {
public:
    TLoginDialogDirector();
    ~TLoginDialogDirector() override;

    std::unique_ptr<framework::TfrmLogin> LoginForm;
    int32_t MaxAttempts = 3;
    QString LoginName;

    virtual bool ValidLogin() = 0;
    virtual bool ValidPassword() = 0;
    virtual void OnMaximumNumberOfLoginAttempts() {}
    virtual void OnInvalidUserName() {}
    virtual void OnInvalidPassword() {}
    virtual bool LoginRequired() { return true; }

    bool DirectLogin();
    QString GetLoginFROMGUI();
    QString LastLoginName() const override { return LoginName; }
};

// The application manager's login step over a login director it owns.
class TLoginStep : public framework::TDirectingStep, public framework::TLoginNameSource {
public:
    explicit TLoginStep(std::unique_ptr<TLoginDialogDirector> director) : Director(std::move(director)) {}
    bool Direct() override { return Director->DirectLogin(); }
    QString LastLoginName() const override { return Director->LoginName; }
    std::unique_ptr<TLoginDialogDirector> Director;
};

class TBatchUpdateDialogDirector : public TDialogDirector {
public:
    using TDialogDirector::TDialogDirector;
    ~TBatchUpdateDialogDirector() override;

    QStringList FieldNames;
    QStringList FieldValues;

    virtual void UpdateDescription() = 0;
    virtual void ExecuteUpdate() = 0;
    virtual int FormShowModal() { return mrCancel; }
    void CopyObjectToGUI() override = 0;
    void CopyGUIToObject() override = 0;
    void ValidateGUI() override {}
    int Direct() override;

    void ClearFieldValues() {
        FieldNames.clear();
        FieldValues.clear();
    }
    void AddFieldValue(const QString& field, const QString& value) {
        FieldNames << field;
        FieldValues << value;
    }
};

} // namespace framework::bo
