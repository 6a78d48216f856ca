#pragma once
// The about box of the back-office modules.
//
//   TfrmStockModuleAbout  borderless, centred form in a framing bevel: the
//                         product label, "Version …", "Build:" and its
//                         number, and "Ok" (the active control, closes it).
//   TddStockModuleAbout   fills the form from the application manager's
//                         version information and shows it modally.
//   TfrmDravelAbout       the credits box: picture, the developer's name,
//                         address and contact lines, "Close".
//
// While the about form has the focus it follows the five letters of
// KeySequence with a step counter: the next letter advances it, a letter of
// the sequence out of turn leaves it, any other key sets it to 0. The fifth
// letter sets it back to 0 and opens the credits box modally; the box is
// freed when it closes. Main thread only.

#include <memory>
#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace framework {
class TVersion;
}

namespace modules::framework {

class TfrmDravelAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDravelAbout(QWidget* owner = nullptr);
    QFrame* bvlFrame;
    QLabel* imgPicture;
    QLabel* lblFirmName;
    QLabel* lblAddress;
    QLabel* lblContact;
    QPushButton* btnClose;

protected:
    void showEvent(QShowEvent* e) override;
};

class TfrmStockModuleAbout : public QDialog {
    Q_OBJECT
public:
    // Upper-case key codes, all different.
    static constexpr char KeySequence[] = "CORVX";
    static constexpr int KeySequenceLength = 5;

    explicit TfrmStockModuleAbout(QWidget* owner = nullptr);
    QFrame* bvlFrame;
    QLabel* lblProduct;
    QLabel* lblVersion;
    QLabel* lblBuildCaption;
    QLabel* lblBuild;
    QPushButton* btnOk;
    // 0 to 5: how many letters of the sequence have been typed in turn.
    int KeyStep = 0;

    // Follows the sequence for one key; opens the credits box when the
    // key completes it.
    void FollowKey(int key);
    // Creates the credits box, shows it modally and frees it.
    void ShowCredits();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;
};

class TddStockModuleAbout {
public:
    TddStockModuleAbout();
    ~TddStockModuleAbout();
    TddStockModuleAbout(const TddStockModuleAbout&) = delete;
    TddStockModuleAbout& operator=(const TddStockModuleAbout&) = delete;

    std::unique_ptr<TfrmStockModuleAbout> AboutForm;

    // Sets the version and build labels from the version information.
    void Fill(const ::framework::TVersion& version);
    // Fills the form from the application manager's version information
    // (this program's own without a manager) and shows it modally.
    int Display();
};

} // namespace modules::framework
