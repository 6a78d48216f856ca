#pragma once
// TfrmKeypad, "Keypad Setup": the keypad editor's window. The picture of
// the current keypad (imgKeypad) with the keypad tabs above it, the keypad
// combo and its "..." popup (Add per terminal model, Delete, Copy, Print),
// the keypad options, the key-type list with one page per kind of key data,
// the key group and the key popup (colour, key size).
//
// Every rule lives in TKeypadEditor (keypadeditor.h); the form binds its
// controls to it and shows what it says. OK commits the editor (keypad and
// till stores made live with their files, the per-user values written);
// Cancel drops it. One instance at a time, reached through Instance().
//
// The key data pages carry the controls the key data editors fill in; the
// menu design panel stands in for the picture on menu keypads.
//
// Main thread only.

#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <QWidget>

#include "components/fDialog.h"
#include "setup/keypad/keypadeditor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace tillstore {
class RecordStores;
}

namespace setup::keypad {

class TfrmKeypad;

// The picture widget: paints the editor's image and hands the mouse to it.
class KeypadImage : public QWidget {
    Q_OBJECT
public:
    explicit KeypadImage(TfrmKeypad* form, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    TfrmKeypad* form_;
};

// The main window's way in (launch command 1, its tool button): the open
// modal window or dialog to the front, else a new dialog shown modally.
void OpenKeypadDialog(QWidget* owner);

class TfrmKeypad : public components::TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmKeypad(QWidget* owner = nullptr, tillstore::RecordStores* stores = nullptr);
    ~TfrmKeypad() override;

    static TfrmKeypad* Instance();
    TKeypadEditor& editor() { return *editor_; }

    // ---- controls
    QTabBar* tbcKeypad = nullptr;
    QWidget *pnlKeypad = nullptr, *pnlMenuDesign = nullptr, *pnlKeyDetails = nullptr;
    KeypadImage* imgKeypad = nullptr;
    QComboBox *cbxKeyPad = nullptr, *cbxKeyGroup = nullptr, *cbxKPChangeKeypad = nullptr;
    QPushButton* btnKeypadOptions = nullptr;
    QCheckBox *chbSticky = nullptr, *chbBlankLockedKeys = nullptr, *chbLargeMenus = nullptr,
              *chbMenuRecordVoids = nullptr, *chbClearRecordVoids = nullptr, *chbDeleteRecordVoids = nullptr,
              *chbRecordCancel = nullptr, *chbProtected = nullptr;
    QLabel *lblKeyType = nullptr, *lblNoneDesc = nullptr, *lblSecurity = nullptr, *lblPassword = nullptr;
    QListWidget* ltbKeyType = nullptr;
    QLineEdit *edtDescription = nullptr, *edtPassword = nullptr;
    QWidget* pnlPassword = nullptr;
    QStackedWidget* pgcKeyType = nullptr;
    QMenu *ppmKeypad = nullptr, *pmiPKeypadAdd = nullptr, *ppmColor = nullptr, *Size1 = nullptr;
    QAction *psmKPTill = nullptr, *psmKPRoziz645 = nullptr, *psmKPRoziz445 = nullptr, *psmKPTouch = nullptr,
            *psmKPLoyalty = nullptr, *RovaneMenu1 = nullptr, *psmVSTill = nullptr, *pmiPKeyadDelete = nullptr,
            *pmiPKeypadCopy = nullptr, *Print1 = nullptr, *Color1 = nullptr, *N2xWidth1 = nullptr,
            *N2xHeight1 = nullptr, *N2xWidthheight1 = nullptr, *Single1 = nullptr;
    QTimer* Timer1 = nullptr;

    // ---- handlers (also driven by tests)
    void cbxKeyPadClick();
    void tbcKeypadChange(int index);
    void cbxKeyPadChange(const QString& text);
    void AddKeypad(uint8_t layoutType);
    void pmiPKeypadCopyClick();
    void pmiPKeyadDeleteClick();
    void ltbKeyTypeClick();
    void ltbKeyTypeDblClick();
    void cbxKeyGroupClick(int index);
    void ppmColorPopup();
    void DisplayColorDialog();
    void Timer1Timer();
    // The key page of a key type code, its keypad-entry box (null when none).
    QCheckBox* EntryBox(const char* name) const;

    // ---- the key data pages, the menu design and the printed layout (fKeypadData.cpp)
    QTreeWidget *trvMenus = nullptr, *trvCategoryStock = nullptr;
    QPushButton *btnAdd = nullptr, *btnAddKey = nullptr, *btnMenuClear = nullptr;
    QLabel* lblMenuItemCountValue = nullptr;
    QComboBox* cbxMenuDefaultFinaliser = nullptr;
    QMenu *ppmMenuOptions = nullptr, *ppmMKKeys = nullptr;
    void Print1Click();
    // The workbook the last print wrote.
    const QString& lastWorkbook() const { return workbook_; }
    bool ConfirmTableIndexing(int form);
    void btnAddClick();
    void btnAddKeyClick();
    // The node under the mouse was clicked (trvMenusMouseUp).
    void trvMenusMouseUp(QTreeWidgetItem* item);
    void Delete1Click();
    // A drop on the design: from the source tree (its selected node) or a
    // design node moved before the target or into it as its last child.
    void DropOnMenus(QTreeWidgetItem* target, QTreeWidgetItem* dragged, bool fromSource, bool asLastChild);
    // A design node dropped on the source tree: removed without asking.
    void DropOnSource(QTreeWidgetItem* dragged);
    void SetMenuLink(int32_t link);
    MenuNode* nodeOf(QTreeWidgetItem* item) const;
    QTreeWidgetItem* itemOf(MenuNode* node) const;

    // Questions and messages (tests may answer them).
    std::function<bool(const QString& text, const QString& caption)> Confirm;
    std::function<void(const QString& text, const QString& caption)> ShowMessage;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class KeypadImage;
    void buildForm();
    void buildPages();
    void fillLists();
    void syncKeypads();
    void layoutChanged();
    void fitPicture();
    void FillKeyTypeList();
    void ShowKey(bool selected);
    void ShowKeyData();
    void ShowKeyPage(int page, const QString& description, const char* entryBox);
    // The medium of a media key in its page's normal or stock list.
    void ShowMedium(bool mediaPage, uint16_t medium);
    void showOptions();
    void message(const QString& text, const QString& caption);
    bool CheckTabHover(const QPoint& global);
    void commit();
    void buildDataEditors(std::vector<QVBoxLayout*>& layouts);
    void ShowPageData();
    void buildMenuDesign();
    void RefreshMenuTree(MenuNode* select);
    void FillCategoryTree();
    void ShowMenuCount(MenuNode* node);
    void ShowRecordedList();
    void FillPLUList(QListWidget* list, int category);
    void StoreMultiList(bool plu);
    void FillSelectedList(bool plu);
    bool operatorEdit(QWidget* w) const;
    void keyEdited(QWidget* w);
    void showKeyItemBoxes(bool keyItem);

    tillstore::RecordStores* stores_;
    std::unique_ptr<TKeypadEditor> editor_;
    uint8_t listLayout_ = 255;
    bool focusFlag_ = false;
    bool listOnly_ = false;
    QListWidgetItem* typeAtPress_ = nullptr;   // the key type current when the list was last pressed
    bool syncing_ = false;
    std::map<MenuNode*, QTreeWidgetItem*> treeItems_;
    int filterPosition_ = -1;
    QString workbook_;
};

} // namespace setup::keypad
