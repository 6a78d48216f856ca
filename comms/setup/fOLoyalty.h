#pragma once
// TfrmOLoyalty, "Member Data": whether an outside engine answers the tills'
// member and account questions (a member node program or the room
// interface), the two member node programs and the loyalty answer layout,
// the room interface's serial settings, the tills' time-out and where the
// tills take member data from. OK stores the settings in the settings
// block, rewrites the settings file, rebuilds the room interface link when
// its port, baud rate or highest room changed, and flags the till updates
// (System for a new time-out, Area for a new "Data" choice, and all
// members as well when the tills keep the data themselves again). Cancel
// and closing change nothing.
//
// One dialog at a time (Instance()); it frees itself when it closes. Main
// thread only.

#include <functional>

#include "components/fDialog.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace comms::setup {

// Frees the running room interface link and makes a new one on the
// settings block's port and baud rate (the room link installs it; empty
// while there is none).
std::function<void()>& RoomInterfaceRebuild();

class TfrmOLoyalty : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmOLoyalty(QWidget* owner = nullptr);
    ~TfrmOLoyalty() override;
    static TfrmOLoyalty* Instance();

    // The program file picker; tests answer it (empty: not confirmed).
    std::function<QString(const QString& start)> ChooseProgram;

    QTabWidget* pgeLoyalty = nullptr;
    QCheckBox *chkLoyaltyEnabled = nullptr, *chkLoyaltyAdjust = nullptr, *chkAccountEnabled = nullptr,
              *chkAccountAdjust = nullptr;
    QComboBox *cbxMode = nullptr, *cbxLineFormat = nullptr, *cbxComPort = nullptr, *cbxBaud = nullptr;
    QStackedWidget* pgeMode = nullptr;
    QLineEdit *txtLoyaltyProgram = nullptr, *txtAccountProgram = nullptr, *txtTimeout = nullptr, *txtMaxRoom = nullptr;
    QToolButton *btnLoyaltyProgram = nullptr, *btnAccountProgram = nullptr;
    QRadioButton *rbAtTill = nullptr, *rbFromHost = nullptr;

    void cmbOKClick();

private:
    void showModePage();
};

void OpenMemberSettingsDialog(QWidget* owner);

} // namespace comms::setup
