#pragma once
// The review dialog director and the base of a module's main dialog.
//
// TReviewDialogDirector runs each review command and data operation under
// the hourglass; the normal cursor comes back however the command ends.
// TddBASEModuleRvw drives TfrmBASEPageControlDialog: its page control
// pgcPseudoForms holds the tabs' sheets; a status bar carries the status
// text and the busy bar; the tab context menu shows and hides tabs; each
// page is translated the first time it becomes active; Delete, F1 and F5
// act through the key preview. DirectModeless shows and returns;
// DirectFakeModal waits on one event loop that ends when the dialog hides
// (it returns 1 then, 0 when showing failed); CloseModeless always answers
// true. OpenFormNames counts the add and modify dialogs open from tabs.
// Main thread only.

#include <functional>
#include <memory>
#include <vector>
#include <QDialog>
#include <QPointer>
#include <QStringList>

#include "framework/bo/directors.h"
#include "modules/framework/smalldialogs.h"
#include "modules/framework/statedirectors.h"

class QFrame;
class QLabel;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QMenuBar;

namespace modules::framework {

class TfrmBASEPageControlDialog : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBASEPageControlDialog(QWidget* owner = nullptr);
    QMenuBar* mnuMain;
    QFrame* pnlHeader;
    QFrame* pnlMain;
    QTabWidget* pgcPseudoForms;
    QFrame* pnlFooter;
    QFrame* pnlFooterMarginRight;
    QFrame* pnlFooterButtons;
    QFrame* pnlFooterButtonOk;
    QFrame* pnlFooterButtonCancel;
    QFrame* pnlFooterButtonApply;
    QFrame* pnlFooterButtonHelp;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnApply;
    QPushButton* btnHelp;
    QStatusBar* fcStatusBar1;
    QLabel* Panel0;
    QFrame* Panel1;
    QFrame* Panel2;

    std::function<bool(int key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void()> OnActivate;
    std::function<void()> OnClose;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;
};

class TReviewDialogDirector : public ::framework::bo::TDialogDirector {
public:
    TReviewDialogDirector() : TDialogDirector(static_cast<QObject*>(nullptr)) {}
    virtual void ExecuteFilter() {}
    virtual void ExecuteRefresh() {}
    virtual void ExecuteAddItem() {}
    virtual void ExecuteModifyItem() {}
    virtual void ExecuteDeleteItem() {}
    virtual void SaveData() {}
    virtual void ReloadData() {}
    virtual void RefreshData() {}
    int Direct() override { return ::framework::bo::mrCancel; }

    void SaveAndRemain();
    void SaveAndExit();
    void DiscardAndExit() { TCursorScope cursor; }
    void OnSelectFilter(QObject*);
    void OnSelectRefresh(QObject*);
    void OnSelectAdd(QObject*);
    void OnSelectModify(QObject*);
    void OnSelectDelete(QObject*);
};

class TddBASEModuleRvw : public TReviewDialogDirector {
public:
    TddBASEModuleRvw();
    ~TddBASEModuleRvw() override;

    QPointer<TfrmBASEPageControlDialog> Form;
    bool ReadyToClose = false;
    QStringList OpenFormNames;
    std::unique_ptr<TPopupMenuDirector> PopupDirector;
    QPointer<Tam2WaitingProgress> WaitingProgress;
    std::vector<bool> TabTranslated;
    std::unique_ptr<TOrpheusFormStateDirector> FormState;
    std::unique_ptr<TOrpheusComponentStateDirector> ComponentState;

    virtual void OnFormClose() { CloseModeless(); }
    virtual void OnTabChange(QObject* sender);
    virtual void OnTabDelete() {}
    virtual void ExecuteHelpFile() { OpenApplicationHelp(); }
    virtual bool DirectModeless();
    // Translates one page's controls (the language binding's walk).
    virtual void TranslatePage(QWidget* page);
    int Direct() override { return DirectFakeModal(); }

    void InitializeFormStateSimple(TfrmBASEPageControlDialog* form);
    void InitializeFormState(TfrmBASEPageControlDialog* form, const QString& key);
    void ActivateFormState();
    void FinalizeFormState();
    void InitializeFormCaptions();
    int DirectFakeModal();
    int DirectModal();
    bool CloseModeless();
    void AddOpenFormName(const QString& name) { OpenFormNames << name; }
    void OnTabFormOpen(QObject*, const QString& name) { AddOpenFormName(name); }
    void RemoveOpenFormName(const QString& name) { OpenFormNames.removeOne(name); }
    void OnTabFormClose(QObject*, const QString& name) { RemoveOpenFormName(name); }
    bool OpenFormNamesExist() const { return !OpenFormNames.isEmpty(); }
    void SetStatusBar(const QString& text, bool busy);
    void CreatePopupItems();
    void OnContextPopup();
    void OnSelectPopupItem(QObject* sender);
    bool FormKeyDown(int key);
    bool OnFormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void ExecuteDebug();
    void OnFormActivate();
    void OnSelectButtonOK() {
        if (Form) Form->close();
    }
    // The version text the caption carries after two blanks.
    static QString ApplicationVersionText();
};

} // namespace modules::framework
