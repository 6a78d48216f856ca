#include "framework/bo/directors.h"

#include <QLineEdit>
#include <QPalette>

#include "framework/app/fLogin.h"
#include "framework/app/languagedll.h"
#include "framework/bo/bmanager.h"
#include "framework/bo/boservices.h"

namespace framework::bo {

// ---- validation ------------------------------------------------------------------

bool ValidatedLists(const std::function<void()>& validate, QStringList& errors, QStringList& warnings) {
    errors.clear();
    warnings.clear();
    validate();
    QStringList lines;
    for (const QString& e : errors) lines << QStringLiteral("Error : ") + e;
    for (const QString& w : warnings) lines << QStringLiteral("Warning : ") + w;
    if (lines.isEmpty()) return true;
    if (!errors.isEmpty()) {
        ShowError(lines.join(QLatin1Char('\r')));
        return false;
    }
    lines << QString() << QStringLiteral("Is this okay?");
    return ShowAndConfirm(lines.join(QLatin1Char('\r')));
}

// ---- TDialogDirector -----------------------------------------------------------

TDialogDirector::TDialogDirector(QObject* parent, bool stayOnTop) : ParentComponent(parent), StayOnTop(stayOnTop) {}
TDialogDirector::TDialogDirector(TDialogDirector* parent, bool stayOnTop) : ParentDirector(parent), StayOnTop(stayOnTop) {}
TDialogDirector::TDialogDirector(TTabDirector* parent, bool stayOnTop) : ParentTab(parent), StayOnTop(stayOnTop) {}
TDialogDirector::~TDialogDirector() = default;

QWidget* TDialogDirector::ParentDirectorComponent() const {
    if (ParentDirector) return ParentDirector->Form;
    if (ParentTab) return ParentTab->TabForm;
    return nullptr;
}

bool TDialogDirector::ValidatedGUI() {
    warningsCreated_ = true;
    return ValidatedLists([this] { ValidateGUI(); }, ErrorList, WarningList);
}

namespace {
QDialog* ownerDialog(QObject* sender) {
    auto* w = qobject_cast<QWidget*>(sender);
    return w ? qobject_cast<QDialog*>(w->window()) : nullptr;
}
} // namespace

void TDialogDirector::OnFormOK(QObject* sender) {
    // A form that is not validated on OK stays open.
    if (ValidateOnFormOK()) OnSelectOK(sender);
}

void TDialogDirector::OnSelectOK(QObject* sender) {
    if (!ValidatedGUI()) return;
    if (QDialog* d = ownerDialog(sender)) d->done(mrOK);
}

// ---- TModifyDialogDirector -----------------------------------------------------

TModifyDialogDirector::~TModifyDialogDirector() { Finalize(); }

void TModifyDialogDirector::InitializeAdd(TBASEObjectManager* manager) {
    Mode = dmAdd;
    SetOriginalToObject();
    Manager = manager;
}

void TModifyDialogDirector::InitializeModify(TBASEObject* object) {
    Mode = dmModify;
    Object = object;
    AssignOriginalToObject();
    Manager = object ? object->OwnerManager : nullptr;
}

void TModifyDialogDirector::BeforeDirect() {
    if (!TranslationForm) return;
    TranslationForm->setWindowTitle(framework::GetLanguageStringDLL(TranslationForm->windowTitle()));
    framework::AssignObjectProperties(TranslationForm);
}

int TModifyDialogDirector::Direct() {
    BeforeDirect();
    CopyObjectToGUI();
    BeforeShow();
    const int result = FormShowModal();
    if (result != mrOK) return result;
    CopyGUIToObject();
    if (Object && !Object->OwnerManager) Object->OwnerManager = Manager;
    if (Manager) {
        if (Mode == dmAdd)
            AddToList();
        else
            SaveToList();
    }
    if (Mode == dmMultiSelect && !Manager) SaveToList();
    if (Object) Object->SetChanged();
    return mrOK;
}

// ---- TVeyraModifyDialogDirector ------------------------------------------------

void TVeyraModifyDialogDirector::SetEditColorValid(QLineEdit* edit, bool valid) {
    if (!edit) return;
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, valid ? QColor(Qt::white) : QColor(0xFF, 0xFF, 0xE1));
    edit->setPalette(p);
}

bool TVeyraModifyDialogDirector::ValidTextLength(const QString& text, int minimum, int maximum) {
    const qsizetype n = text.trimmed().size();
    return n >= minimum && n <= maximum;
}

bool TVeyraModifyDialogDirector::ValidEditLength(const QLineEdit* edit, int minimum, int maximum) {
    return edit && ValidTextLength(edit->text(), minimum, maximum);
}

// ---- TTabDirector --------------------------------------------------------------

TTabDirector::TTabDirector(TDialogDirector* parent) : Parent(parent) {}
TTabDirector::~TTabDirector() = default;

QWidget* TTabDirector::ParentDirectorComponent() const { return Parent ? Parent->Form.data() : nullptr; }

bool TTabDirector::ValidatedGUI() {
    return ValidatedLists([this] { ValidateGUI(); }, ErrorList, WarningList);
}

// ---- TLoginDialogDirector ------------------------------------------------------

TLoginDialogDirector::TLoginDialogDirector() : LoginForm(std::make_unique<framework::TfrmLogin>()) {}
TLoginDialogDirector::~TLoginDialogDirector() = default;

QString TLoginDialogDirector::GetLoginFROMGUI() {
    LoginName = LoginForm->edtLogin->text();
    return LoginName;
}

bool TLoginDialogDirector::DirectLogin() {
    if (!LoginRequired()) return true;
    bool ok = false;
    for (int attempt = 1; attempt <= MaxAttempts && !ok; ++attempt) {
        if (LoginForm->exec() != QDialog::Accepted) return false;
        GetLoginFROMGUI();
        ok = ValidLogin();
        if (ok) {
            ok = ValidPassword();
            if (!ok) OnInvalidPassword();
        } else {
            OnInvalidUserName();
        }
        if (!ok && attempt == MaxAttempts) OnMaximumNumberOfLoginAttempts();
    }
    return ok;
}

// ---- TBatchUpdateDialogDirector ------------------------------------------------

TBatchUpdateDialogDirector::~TBatchUpdateDialogDirector() { TDialogDirector::Finalize(); }

int TBatchUpdateDialogDirector::Direct() {
    CopyObjectToGUI();
    const int result = FormShowModal();
    if (result == mrOK) {
        CopyGUIToObject();
        ExecuteUpdate();
    }
    return result;
}

} // namespace framework::bo
