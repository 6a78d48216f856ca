/*
 * Runs the modal logon dialog that stands in front of the hidden main window. The constructor
 * builds the controls, loads the last choice and lets chkNameClick show the matching field.
 * "Logon" goes through CheckLogon to CheckLogonCredentials and closes the dialog only when that
 * does not refuse; "Shutdown" sets a flag and rejects. Both ways of closing pass through done(),
 * which stores the choice once.
 */
#include "shell/fLogon.h"

#include <climits>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>

#include "platform/translate.h"
#include "shell/logon.h"
#include "services/registry.h"

namespace shell {

using platform::TranslateText;

TfrmVELLogon::TfrmVELLogon(bool sqlMode, platform::LocalDatabase* db, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      sqlMode_(sqlMode), db_(db) {
    setObjectName(QStringLiteral("frmVELLogon"));
    setWindowTitle(TranslateText(QStringLiteral("Logon")));
    setModal(true);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(48, 48));

    lblID = new QLabel(TranslateText(QStringLiteral("Clerk id")), this);
    lblID->setObjectName(QStringLiteral("lblID"));
    nedID = new QSpinBox(this);
    nedID->setObjectName(QStringLiteral("nedID"));
    // A spin box starts with the range 0 to 99 and clamps what it is given, so without this a
    // stored number such as 1234 would load as 99.
    nedID->setRange(0, INT_MAX);
    nedID->setButtonSymbols(QAbstractSpinBox::NoButtons);
    lblName = new QLabel(TranslateText(QStringLiteral("Clerk name")), this);
    lblName->setObjectName(QStringLiteral("lblName"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    auto* lblPassword = new QLabel(TranslateText(QStringLiteral("Password")), this);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    nedPassword = new QLineEdit(this);
    nedPassword->setObjectName(QStringLiteral("nedPassword"));
    nedPassword->setEchoMode(QLineEdit::Password);
    chkName = new QCheckBox(TranslateText(QStringLiteral("Logon using clerk name")), this);
    chkName->setObjectName(QStringLiteral("chkName"));
    btnLogon = new QPushButton(TranslateText(QStringLiteral("Logon")), this);
    btnLogon->setObjectName(QStringLiteral("btnLogon"));
    btnLogon->setDefault(true);
    Button1 = new QPushButton(TranslateText(QStringLiteral("Shutdown")), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Push buttons in a dialog are auto-default, which lets Enter press the one that has the
    // focus; this keeps Enter from pressing "Shutdown".
    Button1->setAutoDefault(false);

    auto* grid = new QGridLayout;
    // The number and the name pair share one place; only one is shown.
    grid->addWidget(lblID, 0, 0);
    grid->addWidget(nedID, 0, 1);
    grid->addWidget(lblName, 0, 0);
    grid->addWidget(txtName, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(nedPassword, 1, 1);
    grid->addWidget(chkName, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnLogon);
    buttons->addWidget(Button1);
    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(grid, 1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addLayout(buttons);

    // Only the default: the member is public and can be replaced once the constructor is done.
    showError = [this](const QString& text, const QString& caption) { QMessageBox::warning(this, caption, text); };
    connect(btnLogon, &QPushButton::clicked, this, &TfrmVELLogon::btnLogonClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmVELLogon::Button1Click);
    connect(chkName, &QCheckBox::clicked, this, &TfrmVELLogon::chkNameClick);

    // The main window stays hidden while the logon is asked.
    if (mainWindow) mainWindow->hide();
    LoadLogonSettings();
    // setChecked() does not emit clicked, so the loaded state has to be applied by hand, and only
    // after the loading, because the focus depends on the loaded name and number.
    chkNameClick();
    if (mainWindow) {
        // The size must be settled first, since the centring below uses the dialog's own
        // rectangle.
        adjustSize();
        move(mainWindow->geometry().center() - rect().center());
    }
}

TfrmVELLogon::~TfrmVELLogon() = default;

// Reads the box, the name and the number in that order. If only chkName = 1 is stored, the box is
// checked while the name stays empty and the number 0.
void TfrmVELLogon::LoadLogonSettings() {
    const QString key = services::RegSectionKey(LogonPropertiesSection);
    platform::SettingsStore& user = platform::SettingsStore::user();
    if (!user.keyExists(key)) return;
    // A missing value ends the reading where it is.
    const std::optional<int32_t> byName = user.readInteger(key, QStringLiteral("chkName"));
    if (!byName) return;
    chkName->setChecked(*byName != 0);
    const std::optional<QString> name = user.readString(key, QStringLiteral("txtName"));
    if (!name) return;
    txtName->setText(*name);
    const std::optional<int32_t> id = user.readInteger(key, QStringLiteral("nedID"));
    if (!id) return;
    nedID->setValue(*id);
}

// Writes all three values whichever way the clerk logs on, so the hidden field keeps its last
// entry too. The password is not stored.
void TfrmVELLogon::SaveLogonSettings() {
    services::WriteRegInteger(QStringLiteral("chkName"), chkName->isChecked() ? 1 : 0, LogonPropertiesSection,
                    services::HKEY_CURRENT_USER);
    services::WriteRegString(QStringLiteral("txtName"), txtName->text(), LogonPropertiesSection, services::HKEY_CURRENT_USER);
    services::WriteRegInteger(QStringLiteral("nedID"), nedID->value(), LogonPropertiesSection, services::HKEY_CURRENT_USER);
}

// Swaps the visible pair and puts the focus on the first thing still to be typed: the name or
// number when it is empty or 0, otherwise the password. With number 12 remembered, the clerk can
// type the password at once.
void TfrmVELLogon::chkNameClick() {
    const bool byName = chkName->isChecked();
    lblName->setVisible(byName);
    txtName->setVisible(byName);
    lblID->setVisible(!byName);
    nedID->setVisible(!byName);
    if (byName)
        (txtName->text().isEmpty() ? static_cast<QWidget*>(txtName) : nedPassword)->setFocus();
    else
        (nedID->value() == 0 ? static_cast<QWidget*>(nedID) : nedPassword)->setFocus();
}

// Hands over both the name and the number; byName tells which one the clerk chose. A refusal
// leaves the fields and the previous hint as they are, so the dialog stays open for another try.
bool TfrmVELLogon::CheckLogon() {
    LogonAttempt attempt;
    attempt.byName = chkName->isChecked();
    attempt.name = txtName->text();
    attempt.id = nedID->value();
    attempt.password = nedPassword->text();
    const LogonResult r = CheckLogonCredentials(attempt, sqlMode_, db_);
    // Every outcome other than Refused counts as a logon.
    if (r.outcome == LogonOutcome::Refused) {
        if (showError) showError(TranslateText(QStringLiteral("Incorrect password")), TranslateText(QStringLiteral("Error")));
        return false;
    }
    hint_ = r.hint;
    return true;
}

void TfrmVELLogon::btnLogonClick() {
    if (!CheckLogon()) return;
    // Runs while this dialog is still open, before accept() ends it.
    if (bringMainWindowUp) bringMainWindowUp();
    accept();
}

void TfrmVELLogon::Button1Click() {
    // Nothing may ask for a logon again while the program ends.
    LogOnMasterRights();
    // Set before reject(), so that code reacting to the dialog's end already sees it. Escape
    // rejects as well but leaves the flag false, so the dialog result alone does not tell a
    // shutdown.
    shutdown_ = true;
    reject();
}

// accept() and reject() both end here. The flag is set before the saving, so a further call closes
// the dialog without writing the settings again.
void TfrmVELLogon::done(int r) {
    if (!saved_) {
        saved_ = true;
        SaveLogonSettings();
    }
    QDialog::done(r);
}

} // namespace shell
