#pragma once
// The small dialogs of the module framework and the busy bar.
//
//   Tam2WaitingProgress  a QProgressBar (0..10) whose position sweeps back
//                        and forth on a 50 ms timer while work runs.
//   TddErrorListBox      message lines above a sorted list, OK / Cancel.
//   TddDeleteObjectDevEx the "Delete Objects" confirmation of the tree-list
//                        tabs: "Delete All" marks every listed object removed
//                        (it frees none).
//   TddLog               the "Application Log" viewer over a list of lines.
// Main thread only.

#include <memory>
#include <QDialog>
#include <QProgressBar>
#include <QStringList>
#include <vector>

#include "modules/framework/modbase.h"
#include "modules/framework/treelist.h"

class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace framework::bo {
class TBASEObject;
}

namespace modules::framework {

class Tam2WaitingProgress : public QProgressBar {
    Q_OBJECT
public:
    explicit Tam2WaitingProgress(QWidget* owner = nullptr);
    QTimer* Timer;
    bool Ascending = true;
    void Start();
    void Stop();
    void OnTimer();
};

class TfrmErrorListBox : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErrorListBox(QWidget* owner = nullptr);
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPlainTextEdit* mmoError;
    QListWidget* lstItems;
};

class TddErrorListBox : public TddBASEForm {
public:
    TddErrorListBox();
    ~TddErrorListBox() override;
    void AddString(const QString& text);
    int Count() const;
    void SetErrorMessage(const QString& text);
    QString ClassName() const override { return QStringLiteral("TddErrorListBox"); }
    TfrmErrorListBox* ErrorForm = nullptr;
};

class TfrmDeleteObjectDevEx : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDeleteObjectDevEx(QWidget* owner = nullptr);
    QGroupBox* grpMain;
    QLabel* lblDisclaimer;
    TdxTreeList* dxReview;
    QPushButton* btnDeleteAll;
    QPushButton* btnCancel;
};

class TddDeleteObjectDevEx : public TddBASEForm {
public:
    TddDeleteObjectDevEx();
    ~TddDeleteObjectDevEx() override;
    void SetupReportView();
    void AddObject(::framework::bo::TBASEObject* object) { Objects.push_back(object); }
    int Count() const { return int(Objects.size()); }
    void InitializeObjectList();
    void OnDeleteAll();
    QString ClassName() const override { return QStringLiteral("TddDeleteObjectDevEx"); }

    TfrmDeleteObjectDevEx* DeleteForm = nullptr;
    std::unique_ptr<TDevExTreeListDirector> ListDirector;
    std::vector<::framework::bo::TBASEObject*> Objects; // not owned
};

class TfrmLog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLog(QWidget* owner = nullptr);
    QTreeWidget* lvLog;
    QPlainTextEdit* memDetail;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QPushButton* btnCopy;
};

class TddLog : public ::framework::bo::TDialogDirector {
public:
    TddLog();
    ~TddLog() override;
    void Initialize() override;
    int Direct() override;
    void RefreshList();
    void OnSelectCopy();
    void OnSelectListItem();
    std::unique_ptr<TfrmLog> LogForm;
    QStringList Lines;
};

} // namespace modules::framework
