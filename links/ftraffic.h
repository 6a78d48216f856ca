#pragma once
// The till traffic window: one line per till heard from (messages, sales and
// sales per second) and the total, refreshed every 500 ms; "&Clear" sets the
// counts back to 0. Opened modally by the main window's "Till Traffic"
// command. Main thread only.

#include <QDialog>

class QListWidget;
class QPushButton;
class QTimer;

namespace links {

class TTraffic;

class TfrmTraffic : public QDialog {
    Q_OBJECT
public:
    static constexpr int RefreshMs = 500;

    TfrmTraffic(TTraffic& traffic, QWidget* owner = nullptr);
    void Report();
    void btnClearClick();

    QListWidget* ListBox1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnClear = nullptr;
    QTimer* Timer1 = nullptr;

private:
    TTraffic& traffic_;
};

// Registers the window as the "Till Traffic" dialog of the main window.
void RegisterTrafficDialog();

} // namespace links
