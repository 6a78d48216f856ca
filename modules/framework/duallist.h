#pragma once
// TDualListDialog: splits a set of texts into an available list (left,
// sorted) and a selected list (right, in the user's order). Each item may
// carry an object (Qt::UserRole) that travels with it.
// TDualListDialogMgr wraps it so callers deal with two lists and a yes/no.
//
// A failure while the dialog is up shows "Error occurred in dual list
// dialog." and counts as cancelled: the caller never applies a half-moved
// list. Main thread only.

#include <functional>
#include <QDialog>
#include <QList>
#include <QString>
#include <QVariant>

class QLabel;
class QListWidget;
class QPushButton;
class QToolButton;

namespace modules::framework {

struct TDualListItem {
    QString text;
    QVariant object;
    bool operator==(const TDualListItem& o) const { return text == o.text; }
};
using TDualItems = QList<TDualListItem>;
TDualItems DualItems(const QStringList& texts);
QStringList DualTexts(const TDualItems& items);

class TDualListDialog : public QDialog {
    Q_OBJECT
public:
    explicit TDualListDialog(QWidget* owner = nullptr);

    QLabel* SrcLabel;
    QLabel* DstLabel;
    QListWidget* SrcList;
    QListWidget* DstList;
    QToolButton* IncludeBtn;
    QToolButton* IncAllBtn;
    QToolButton* ExcludeBtn;
    QToolButton* ExAllBtn;
    QToolButton* btnMoveUp;
    QToolButton* btnMoveDown;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* HelpBtn;

    QString DialogCaption = QStringLiteral("Choices Dialog");
    QString SourceCaption = QStringLiteral("Source List:");
    QString DestinationCaption = QStringLiteral("Destination List:");
    bool HelpVisible = false;

    bool Execute();
    TDualItems GetList1() const;
    void SetList1(const TDualItems& items);
    TDualItems GetList2() const;
    void SetList2(const TDualItems& items);

    void IncludeBtnClick();
    void ExcludeBtnClick();
    void IncAllBtnClick();
    void ExcAllBtnClick();
    void btnMoveUpClick();
    void btnMoveDownClick();
    void SetButtons();
    int GetFirstSelection(QListWidget* list) const;
    void SetItem(QListWidget* list, int index);
    void MoveSelected(QListWidget* from, QListWidget* to);

    // The show step; a test puts its own in place to make it fail.
    std::function<int(TDualListDialog&)> ShowModal = [](TDualListDialog& d) { return d.exec(); };
};

class TDualListDialogMgr {
public:
    TDualListDialogMgr();
    ~TDualListDialogMgr();
    TDualListDialogMgr(const TDualListDialogMgr&) = delete;
    TDualListDialogMgr& operator=(const TDualListDialogMgr&) = delete;

    TDualItems GetAvailableList() const { return Dialog ? Dialog->GetList1() : TDualItems{}; }
    void SetAvailableList(const TDualItems& items) { if (Dialog) Dialog->SetList1(items); }
    TDualItems GetSelectedList() const { return Dialog ? Dialog->GetList2() : TDualItems{}; }
    void SetSelectedList(const TDualItems& items) { if (Dialog) Dialog->SetList2(items); }
    void SetCaption(const QString& text) { if (Dialog) Dialog->DialogCaption = text; }
    bool Manage() { return Dialog && Dialog->Execute(); }

    TDualListDialog* Dialog;
};

// Lets a test answer the dual list dialog: called with the dialog in place
// of showing it (null: the dialog is shown). Main thread.
std::function<int(TDualListDialog&)>& DualListShowHook();

} // namespace modules::framework
