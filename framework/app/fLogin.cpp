#include "framework/app/fLogin.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace framework {

TfrmLogin::TfrmLogin(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    auto* grid = new QGridLayout(body());
    lblLogin = new QLabel(QStringLiteral("Login"), body());
    lblLogin->setObjectName(QStringLiteral("lblLogin"));
    lblPassword = new QLabel(QStringLiteral("Password"), body());
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtLogin = new QLineEdit(body());
    edtLogin->setObjectName(QStringLiteral("edtLogin"));
    edtPassword = new QLineEdit(body());
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(lblLogin, 0, 0);
    grid->addWidget(edtLogin, 0, 1);
    grid->addWidget(lblPassword, 1, 0);
    grid->addWidget(edtPassword, 1, 1);
    Loaded();
}

} // namespace framework
