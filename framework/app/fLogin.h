#pragma once
// TfrmLogin: the login form of the login step: login and password (shown as
// "*"), with the base dialog's OK and Cancel. Main thread.

#include "components/fDialog.h"

class QLabel;
class QLineEdit;

namespace framework {

class TfrmLogin : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* owner = nullptr);
    QLabel* lblLogin = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* edtLogin = nullptr;
    QLineEdit* edtPassword = nullptr;
};

} // namespace framework
