#pragma once
// TfrmLogon, the log-on dialog the access check opens when the current
// clerk lacks a right: a clerk number (or, with "Logon using clerk name",
// the clerk's name) and a numeric password, both whole numbers of up to 11
// digits, the password masked. The by-name switch and the name are kept in
// the user settings store under the registry path (kLogonStateKey unless
// InitializeRegistryPath names another).
//
// The password compares by value, as the tills read it: stored "0123" is
// 123; an empty or non-numeric stored password never logs on.
//
// Main thread only.

#include <memory>
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace objects::venue {

class TClerk;
class TmgrClerk;

inline const QString kLogonStateKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\TfrmLogon");

class TfrmLogon : public QDialog {
public:
    explicit TfrmLogon(QWidget* owner = nullptr);
    ~TfrmLogon() override;

    QLabel* lblID = nullptr;
    QLineEdit* nedID = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* nedPassword = nullptr;
    QLabel* lblName = nullptr;
    QLineEdit* txtName = nullptr;
    QCheckBox* chkName = nullptr;
    QPushButton* btnLogon = nullptr;
    QPushButton* btnShutdown = nullptr;

    // The list searched (the form owns it); all clerks not deleted when unset.
    std::unique_ptr<TmgrClerk> Clerks;
    bool LoggedOn = false;
    // The clerk who logged on.
    std::unique_ptr<TClerk> Clerk;

    void InitializeClerks(std::unique_ptr<TmgrClerk> list);
    void InitializeShutDownCaption(const QString& text);
    void InitializeRegistryPath(const QString& key) { registryPath_ = key; }
    bool ClerkLogon();

    void btnLogonClick();
    void btnShutdownClick();
    void chkNameClick();
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void saveState();
    QString registryPath_ = kLogonStateKey;
};

} // namespace objects::venue
