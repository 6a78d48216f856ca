#pragma once
// The logon window: a clerk number (or, with the box checked, a clerk name)
// and a password. "Logon" checks them and closes on success; "Shutdown"
// ends the program without a logon. The last choice, name and number are kept
// per user under "Logon\Properties".
//
// Main thread only.

#include <functional>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace platform {
class LocalDatabase;
}

namespace shell {

inline const QString LogonPropertiesSection = QStringLiteral("Logon\\Properties");

class TfrmVELLogon : public QDialog {
    Q_OBJECT
public:
    // db: the local database (file mode); may be null in SQL mode.
    TfrmVELLogon(bool sqlMode, platform::LocalDatabase* db, QWidget* mainWindow);
    ~TfrmVELLogon() override;

    bool CheckLogon();
    void btnLogonClick();
    void Button1Click();
    void chkNameClick();
    void LoadLogonSettings();
    void SaveLogonSettings();

    // Set once "Shutdown" was pressed; the program ends when the window goes.
    bool shutdownRequested() const { return shutdown_; }
    // The logoff hint of the last accepted logon.
    QString logoffHint() const { return hint_; }

    // How the refusal is shown; tests and a headless run put their own.
    std::function<void(const QString& text, const QString& caption)> showError;
    // Brings the main window up after a logon (set by the main window).
    std::function<void()> bringMainWindowUp;

    QSpinBox* nedID = nullptr;
    QLineEdit* txtName = nullptr;
    QLineEdit* nedPassword = nullptr;
    QCheckBox* chkName = nullptr;
    QPushButton* btnLogon = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* lblID = nullptr;
    QLabel* lblName = nullptr;

protected:
    void done(int r) override;

private:
    bool sqlMode_;
    platform::LocalDatabase* db_;
    bool shutdown_ = false;
    bool saved_ = false;
    QString hint_;
};

} // namespace shell
