#pragma once
// The status-bar configuration dialog: whether and when (time of day) the
// status bar's sales totals reset themselves.
//
// The reset time is 0 for off, else 1 + the time of day in units of 1/3600
// of a day (24 seconds), truncated; so midnight is 1, not off.
//
// Main thread only.

#include <cstdint>
#include <QDialog>
#include <QTime>

class QCheckBox;
class QTimeEdit;
class QPushButton;

namespace shell {

int32_t EncodeStatusbarResetTime(const QTime& timeOfDay);
// The time shown for a stored value (null time for 0).
QTime DecodeStatusbarResetTime(int32_t value);

class TfrmSBConfig : public QDialog {
    Q_OBJECT
public:
    // resetTime: the main window's field, read at creation and set by OK.
    TfrmSBConfig(int32_t& resetTime, QWidget* parent = nullptr);
    void FormCreate();
    void chkAutoResetClick();
    void cmbOKClick();

    QCheckBox* chkAutoReset = nullptr;
    QTimeEdit* dteResetTime = nullptr;
    QPushButton* cmbOK = nullptr;

private:
    int32_t& resetTime_;
};

// "Auto reset": brings an active modal form or the open dialog to the front,
// else opens the dialog modally. The dialog frees itself when closed.
void OpenStatusbarConfig(int32_t& resetTime, QWidget* owner);

} // namespace shell
