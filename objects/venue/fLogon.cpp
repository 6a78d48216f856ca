/*
 * Builds the log-on form and checks a clerk against a numeric password. Showing the form runs
 * FormShow, which restores the name and the by-name switch from the settings store. The Logon
 * button runs ClerkLogon, whose result goes to LoggedOn and, when true, closes the form as
 * accepted. InitializeRegistryPath has to come before the form is shown, because FormShow reads
 * from that path and the destructor writes back to it.
 */
#include "objects/venue/fLogon.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "framework/common/prompter.h"
#include "objects/venue/clerk.h"
#include "platform/settings.h"
#include "platform/translate.h"

using platform::TranslateText;

namespace objects::venue {

namespace {

// An entry as a whole number of 1-11 digits; none for anything else.
std::optional<qint64> entryNumber(const QString& text) { return PasswordNumber(text); }

} // namespace

TfrmLogon::TfrmLogon(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmLogon"));
    setWindowTitle(TranslateText("Logon"));
    // Zero digits are allowed so that a field can be emptied again; one validator serves both
    // number fields.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,11}")), this);
    lblID = new QLabel(TranslateText("Clerk ID"), this);
    lblID->setObjectName(QStringLiteral("lblID"));
    nedID = new QLineEdit(this);
    nedID->setObjectName(QStringLiteral("nedID"));
    nedID->setValidator(digits);
    nedID->setMaxLength(11);
    lblName = new QLabel(TranslateText("Clerk Name"), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    lblPassword = new QLabel(TranslateText("Password"), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    nedPassword = new QLineEdit(this);
    nedPassword->setObjectName(QStringLiteral("nedPassword"));
    nedPassword->setValidator(digits);
    nedPassword->setMaxLength(11);
    nedPassword->setEchoMode(QLineEdit::Password);
    chkName = new QCheckBox(TranslateText("Logon using clerk name"), this);
    chkName->setObjectName(QStringLiteral("chkName"));
    btnLogon = new QPushButton(TranslateText("Logon"), this);
    btnLogon->setObjectName(QStringLiteral("btnLogon"));
    btnLogon->setDefault(true);
    btnShutdown = new QPushButton(TranslateText("Shut down"), this);
    btnShutdown->setObjectName(QStringLiteral("btnShutdown"));

    auto* form = new QFormLayout;
    form->addRow(lblID, nedID);
    form->addRow(lblName, txtName);
    form->addRow(lblPassword, nedPassword);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogon);
    buttons->addWidget(btnShutdown);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(chkName);
    all->addLayout(buttons);

    connect(btnLogon, &QPushButton::clicked, this, [this] { btnLogonClick(); });
    connect(btnShutdown, &QPushButton::clicked, this, [this] { btnShutdownClick(); });
    connect(chkName, &QCheckBox::toggled, this, [this] { chkNameClick(); });
    Clerk = std::make_unique<TClerk>();
}

// This body runs before QObject deletes the child widgets, so their values can still be read. They
// are stored however the form was closed.
TfrmLogon::~TfrmLogon() { saveState(); }

void TfrmLogon::InitializeClerks(std::unique_ptr<TmgrClerk> list) { Clerks = std::move(list); }

void TfrmLogon::InitializeShutDownCaption(const QString& text) { btnShutdown->setText(text); }

void TfrmLogon::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    FormShow();
}

void TfrmLogon::FormShow() {
    LoggedOn = false;
    auto& store = platform::SettingsStore::user();
    if (auto name = store.readString(registryPath_, QStringLiteral("Name")))
        txtName->setText(*name);
    if (auto byName = store.readInteger(registryPath_, QStringLiteral("ByName"))) {
        // Keeps setChecked from firing toggled. chkNameClick is called below in any case, as the
        // fields must also be arranged when nothing is stored or the switch does not change.
        const QSignalBlocker block(chkName);
        chkName->setChecked(*byName != 0);
    }
    chkNameClick();
    // The password gets the focus only when the field in use is already filled; a clerk number of
    // 0 counts as not filled.
    const bool idGiven = entryNumber(nedID->text()).value_or(0) != 0;
    if ((!chkName->isChecked() && idGiven) || (chkName->isChecked() && !txtName->text().trimmed().isEmpty()))
        nedPassword->setFocus();
}

void TfrmLogon::chkNameClick() {
    const bool byName = chkName->isChecked();
    lblName->setVisible(byName);
    txtName->setVisible(byName);
    lblID->setVisible(!byName);
    nedID->setVisible(!byName);
}

bool TfrmLogon::ClerkLogon() {
    // An empty entry counts as 0, so it equals a stored "0" or "000"; an entry that is no number
    // stays without a value and is refused below.
    const std::optional<qint64> entered = nedPassword->text().isEmpty() ? std::optional<qint64>(0)
                                                                         : entryNumber(nedPassword->text());
    // Without a list from InitializeClerks, one is made and loaded on the first attempt and kept
    // for later ones.
    if (!Clerks) {
        Clerks = std::make_unique<TmgrClerk>();
        Clerks->Load();
    }
    TClerk* found = nullptr;
    if (chkName->isChecked()) {
        found = Clerks->ObjectByFullName(txtName->text());
    } else if (auto number = entryNumber(nedID->text()); number && *number <= 2147483647LL) {
        // The upper limit is tested before the cast because 11 digits can exceed 32 bits:
        // 4294967297 would wrap to 1 and find another clerk. Such an entry ends as an incorrect
        // clerk instead.
        found = Clerks->ObjectByLogicalID(qint32(*number));
    }
    if (!found) {
        framework::prompter().show(framework::BoxKind::Plain, TranslateText("Incorrect Clerk"), 0);
        return false;
    }
    Clerk->Assign(found);
    const std::optional<qint64> stored = PasswordNumber(found->Password);
    // Both numbers must exist before they are compared, since two empty optionals would compare as
    // equal.
    if (!stored || !entered || *stored != *entered) {
        framework::prompter().show(framework::BoxKind::Plain, TranslateText("Incorrect password"), 0);
        return false;
    }
    return true;
}

void TfrmLogon::btnLogonClick() {
    // A failed attempt leaves the form open for another try, with LoggedOn false.
    LoggedOn = ClerkLogon();
    if (LoggedOn)
        accept();
}

// Only closes the form as rejected; ending the program is left to the caller.
void TfrmLogon::btnShutdownClick() {
    LoggedOn = false;
    reject();
}

void TfrmLogon::saveState() {
    auto& store = platform::SettingsStore::user();
    store.writeString(registryPath_, QStringLiteral("Name"), txtName->text());
    store.writeInteger(registryPath_, QStringLiteral("ByName"), chkName->isChecked() ? 1 : 0);
}

} // namespace objects::venue
