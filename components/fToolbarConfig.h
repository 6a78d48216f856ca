#pragma once
// TfrmToolbarConfig: the modal dialog "Toolbar Configuration" in which the
// operator edits the rows of tblToolButtons offered for the current
// application type. Edits stay in the dialog's own BTS records until OK,
// which saves the changed ones and rebuilds the tool bar; Cancel drops them;
// Reset writes the default rows again.
//
// Open it with open() (window-modal, no nested event loop). The dialog frees
// itself when closed. Main thread only.

#include <memory>
#include <vector>

#include <QDialog>
#include <QPoint>

class QButtonGroup;
class QFileDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;

namespace components {

class BTS;
class ToolButtonHost;

class TfrmToolbarConfig : public QDialog {
    Q_OBJECT
public:
    explicit TfrmToolbarConfig(ToolButtonHost& host, QWidget* parent = nullptr);
    ~TfrmToolbarConfig() override;

    // The open dialog, or null.
    static TfrmToolbarConfig* instance();

    // The kind shown by chkType (0 Default, 1 DLL, 2 EXE).
    int shownType() const;
    // The records, loaded and added ones, deleted ones included.
    const std::vector<std::unique_ptr<BTS>>& records() const { return buttons_; }
    BTS* recordAt(int line) const;

    // Event handlers, as the controls call them.
    void clbButtonsClick();
    void StoreDisplayedCheck(QListWidgetItem* item);
    void spbButtonUpClick();
    void spbButtonDownClick();
    void btnAddClick();
    void btnDeleteClick();
    void btnBrowseClick();
    void spbIconClick();
    void btnOKClick();
    void btnResetClick();
    void SwapButtons(int from, int to);

    static QString MakeProgramRelative(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LoadButtonList();
    void ShowButtonKind(BTS& record);
    void SaveChangedButtons();
    void setShownType(int type);
    void showPicture(const QString& iconPath);
    void addLine(BTS* record);
    void appFileChosen(const QString& file);
    void pictureChosen(const QString& file);
    void showError(const QString& text);

    ToolButtonHost& host_;
    int applicationType_ = 0;
    std::vector<std::unique_ptr<BTS>> buttons_;
    int dragStart_ = -1;
    QPoint pressPos_;
    bool pressed_ = false;
    bool dragging_ = false;
    QString picturePath_;
    bool filling_ = false;

    QLabel* lblDefault = nullptr;
    QListWidget* clbButtons = nullptr;
    QToolButton* spbButtonUp = nullptr;
    QToolButton* spbButtonDown = nullptr;
    QPushButton* btnAdd = nullptr;
    QPushButton* btnDelete = nullptr;
    QLabel* lblExecutable = nullptr;
    QGroupBox* chkType = nullptr;
    QButtonGroup* typeButtons = nullptr;
    QLineEdit* edtButtonCaption = nullptr;
    QGroupBox* pnlFilename = nullptr;
    QLineEdit* edtExePath = nullptr;
    QPushButton* btnBrowse = nullptr;
    QGroupBox* pnlFunction = nullptr;
    QLineEdit* edtFunction = nullptr;
    QGroupBox* pnlIcon = nullptr;
    QToolButton* spbIcon = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnReset = nullptr;
    QFileDialog* dlgAppExe = nullptr;
    QFileDialog* pdgIcon = nullptr;
};

} // namespace components
