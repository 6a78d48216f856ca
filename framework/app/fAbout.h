#pragma once
// TfrmAbout: the about box of Help > About: the program's short name and
// version, the interface line, the release date and the maker's lines. At
// most one exists: OpenAboutBox shows it, or brings the open one to the
// front; closing frees it. Main thread.

#include <QDialog>

class QLabel;
class QToolButton;

namespace framework {

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* owner = nullptr);
    ~TfrmAbout() override;
    QLabel* lblProgram = nullptr;
    QLabel* lblInterface = nullptr;
    QLabel* lblRelease = nullptr;
    QLabel* lblMaker = nullptr;
    QLabel* lblRights = nullptr;
    QLabel* lblWeb = nullptr;
    QToolButton* btnOK = nullptr;
};

// The open about box, or null.
TfrmAbout* AboutBox();
void OpenAboutBox(QWidget* owner);

} // namespace framework
