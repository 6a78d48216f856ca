#pragma once
// TfrmProgress: the shared progress window (no border, 342 x 50, centred on
// the main window): "Please wait...", the message, the bar and Cancel. Its
// director is TddProgress (framework/bo/progress.h). Main thread.

#include <QDialog>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;

namespace framework {

class TfrmProgress : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget* owner = nullptr);
    QFrame* bvlBorder = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblMessage = nullptr;
    QProgressBar* pgbProgress = nullptr;
    QPushButton* btnCancel = nullptr;
    // Puts the window in the middle of the main window (or the screen).
    void CentreOnMainForm();
};

} // namespace framework
