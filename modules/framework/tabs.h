/*
 * Routes what the user does on a module dialog's review tab to virtual commands that a module
 * overrides. The button and menu handlers ignore their sender and call the matching Execute
 * method, so one override serves both the tab's own controls and calls from outside. TddTabBase
 * carries the state the tabs share: the form, the borrowed page control and the store key. It lets
 * a tab vary the shared steps through protected hooks with harmless defaults. Shared code knows
 * the form only as baseForm_, while each tab base also has a typed Form. The column commands of
 * the list tabs need their directors to exist first.
 */
#pragma once
// The review tabs of the module dialogs.
//
// A tab form (TfrmBASETab) holds one sheet, tabBASE, in its own page
// control pgcPageControl; InitializePC lends the sheet to the module
// dialog's page control and Finalize takes it back.
//   TReviewTabDirector   the review commands, the status-bar procedure.
//   TddBASETab           a plain tab; "TabVisible" kept per user.
//   TddBASERvwTab        a report-view list with Add / Modify / Delete /
//                        Copy, a context menu, column choice, the sort in
//                        the list's Tag (column x 2 + 1 when descending).
//   TddBASEDevExRvwTab   the same over a tree list, with multi-selection
//                        delete.
// State under the tab's key in the user store: "SelectedFields" (the
// "Default" view's fields joined by ";"), "TabVisible" ("false" alone
// hides), and the component state (Parts' properties of the list's columns
// and the list's Tag). Main thread only.

#include <functional>
#include <memory>
#include <QPointer>
#include <QWidget>

#include "framework/bo/directors.h"
#include "framework/db/registrydirector.h"
#include "modules/framework/reportview.h"
#include "modules/framework/statedirectors.h"
#include "modules/framework/treelist.h"

class QFrame;
class QPushButton;
class QSplitter;
class QTabWidget;

namespace framework::bo {
class TBASEObject;
}

namespace modules::framework {

using StatusBarProcedure = std::function<void(const QString& text, bool busy)>;

class TfrmBASETab : public QWidget {
    Q_OBJECT
public:
    explicit TfrmBASETab(QWidget* owner = nullptr);
    QTabWidget* pgcPageControl;
    QWidget* tabBASE;
};

// The review panels and buttons on tabBASE; the list goes into pnlTabMain.
class TfrmBASERvwTabPanels : public TfrmBASETab {
    Q_OBJECT
public:
    explicit TfrmBASERvwTabPanels(QWidget* owner = nullptr);
    QFrame* pnlTabEntire;
    QSplitter* splLeft;
    QFrame* pnlTabLeft;
    QFrame* pnlTabRight;
    QFrame* pnlTabCentre;
    QFrame* pnlTabHeader;
    QFrame* pnlTabFooter;
    QFrame* pnlTabMain;
    QFrame* pnlTabMainFooter;
    QFrame* pnlReviewButtonAdd;
    QFrame* pnlReviewButtonModify;
    QFrame* pnlReviewButtonDelete;
    QFrame* pnlReviewButtonCopy;
    QPushButton* btnAdd;
    QPushButton* btnModify;
    QPushButton* btnDelete;
    QPushButton* btnCopy;

protected:
    void placeList(QWidget* list);
};

class TfrmBASEOrpheusRvwTab : public TfrmBASERvwTabPanels {
    Q_OBJECT
public:
    explicit TfrmBASEOrpheusRvwTab(QWidget* owner = nullptr);
    TOvcDataReportView* odvReview;
};

class TfrmBASEDevExTreeListRvwTab : public TfrmBASERvwTabPanels {
    Q_OBJECT
public:
    explicit TfrmBASEDevExTreeListRvwTab(QWidget* owner = nullptr);
    TdxTreeList* dxReview;
};

// The commands do nothing by default, so a tab overrides just those it supports and a button
// without an override has no effect. CanCloseForm lets the dialog close unless a tab objects.
class TReviewTabDirector : public ::framework::bo::TTabDirector {
public:
    using TTabDirector::TTabDirector;
    std::function<void(QObject*)> OnTabChanged;
    StatusBarProcedure StatusBarProc;

    virtual void ExecuteReloadData() {}
    virtual void ExecuteRefreshData() {}
    virtual void ExecuteSaveData() {}
    virtual void ExecuteAddItem() {}
    virtual void ExecuteModifyItem() {}
    virtual void ExecuteDeleteItem() {}
    virtual void ExecuteCopyItem() {}
    // Takes the procedure by value and moves it in, replacing any earlier one. An override that
    // wants the text for itself must still store it, or StatusBarProc stays unset.
    virtual void InitializeStatusBarProc(StatusBarProcedure p) { StatusBarProc = std::move(p); }
    virtual void StopLoading(bool) {}
    virtual bool CanCloseForm() { return true; }

    // The handlers pass on to the virtual Execute methods, so a tab changes what a button does by
    // overriding ExecuteAddItem and its like, not the handler.
    void OnSelectAdd(QObject*) { ExecuteAddItem(); }
    void OnSelectModify(QObject*) { ExecuteModifyItem(); }
    void OnSelectDelete(QObject*) { ExecuteDeleteItem(); }
    void OnSelectCopy(QObject*) { ExecuteCopyItem(); }
    void OnSelectRefreshData(QObject*) { ExecuteRefreshData(); }
    void OnSelectReloadData(QObject*) { ExecuteReloadData(); }
    void OnSelectSaveData(QObject*) { ExecuteSaveData(); }
    void ExecuteDeleteItemFromExternal() { ExecuteDeleteItem(); }
    void DoStatusBarProcedure(const QString& text, bool busy);
};

// What the three tab bases share.
class TddTabBase : public TReviewTabDirector {
public:
    explicit TddTabBase(::framework::bo::TDialogDirector* parent = nullptr);
    ~TddTabBase() override;

    ::framework::db::TRegistryDirector Registry;
    // The events may stay unset. The Execute and Flag helpers below test them before the call and
    // pass a null sender, so a handler must not use the sender it is given.
    std::function<void(QObject*)> OnBeforeUpdate, OnAfterUpdate;
    std::function<void(QObject*, const QString&)> OnFormOpened, OnFormClosed;
    int64_t SystemClerkLogicalID = 0;
    std::unique_ptr<TOrpheusComponentStateDirector> ComponentState;

    virtual void ChangeSystemClerk() {}
    virtual void DefineAdditionalStateComponents() {}
    virtual void RestoreAdditionalStateComponents() {}
    // Pure, as is BaseName, so a concrete tab has to name itself; BaseName is already answered by
    // the tab bases below.
    virtual QString ClassName() const = 0;

    void InitializePC(QWidget* pageControl) override;
    void Finalize() override;
    void InitializeFormState(const QString& key);
    void ActivateFormState();
    void FinalizeFormState();
    void DefineStateComponents();
    // The new ID is stored before ChangeSystemClerk runs, so an override can read
    // SystemClerkLogicalID and find the clerk just set. It runs on every call, even when the ID is
    // the same as before.
    void InitializeSystemClerk(int64_t logicalID) {
        SystemClerkLogicalID = logicalID;
        ChangeSystemClerk();
    }
    void InitializeCaption(const QString& text);
    void FlagFormOpen(const QString& name) {
        if (OnFormOpened) OnFormOpened(nullptr, name);
    }
    void FlagFormClose(const QString& name) {
        if (OnFormClosed) OnFormClosed(nullptr, name);
    }
    void ExecuteBeforeUpdate() {
        if (OnBeforeUpdate) OnBeforeUpdate(nullptr);
    }
    void ExecuteAfterUpdate() {
        if (OnAfterUpdate) OnAfterUpdate(nullptr);
    }
    void ExecuteReloadDataFromExternal() { ExecuteReloadData(); }
    // Null before a form is given and again after the form is destroyed, because the pointer
    // behind it is guarded.
    TfrmBASETab* BaseForm() const { return baseForm_; }

protected:
    virtual const char* BaseName() const = 0;
    // The hooks from here on tell the shared code how a tab differs. The tree list tab answers
    // false here, the others keep true.
    virtual bool ReadsTabVisible() const { return true; }
    // False for a plain tab; TddRvwTabBase turns it on for the list tabs, which then supply
    // SelectedFields and ApplySelectedFields.
    virtual bool KeepsSelectedFields() const { return false; }
    virtual QString SelectedFields() const { return {}; }
    virtual void ApplySelectedFields(const QString&) {}
    virtual void DefineBaseStateComponents() {}
    // An override in a list tab replaces the one in TddRvwTabBase, so it has to see to
    // PopupDirector as well as to its own ListDirector.
    virtual void FreeDirectors() {}
    // Both widgets belong to others and may be destroyed before the director. The guarded pointers
    // then read as null, so test them before use.
    QPointer<TfrmBASETab> baseForm_;
    QPointer<QTabWidget> lentTo_;
    QString key_;
};

class TddBASETab : public TddTabBase {
public:
    using TddTabBase::TddTabBase;
    QPointer<TfrmBASETab> Form;
    // Both pointers must name the same form: module code uses the typed Form, the shared code in
    // TddTabBase only baseForm_. Setting one without the other would leave the two halves working
    // on different forms.
    void InitializeForm(TfrmBASETab* form) {
        Form = form;
        baseForm_ = form;
    }

protected:
    const char* BaseName() const override { return "TddBASETab"; }
};

// The review bases: buttons, menu, column choice and sort.
class TddRvwTabBase : public TddTabBase {
public:
    using TddTabBase::TddTabBase;
    ~TddRvwTabBase() override;
    // The Disable methods below use this without a null test, so call them only while the director
    // exists. FreeDirectors resets it.
    std::unique_ptr<TPopupMenuDirector> PopupDirector;

    virtual void OnListSelectItem(QObject* sender) = 0;
    virtual void UpdateButtons(bool hasItems);
    virtual void ExecuteChangeColumns() = 0;
    // A tab that reacts to a chosen row or to the filter item overrides these two; otherwise the
    // choice is ignored.
    virtual void ExecuteSelectItem() {}
    virtual void ExecuteFilterVisible(bool) {}
    virtual void SetupReportViewDefaults() {}

    void InitializeTabVisible(bool visible);
    // Resetting the columns means running the module's own defaults again. A tab that does not
    // override SetupReportViewDefaults gets no change from the menu item.
    void ExecuteResetColumns() { SetupReportViewDefaults(); }
    void OnPopupItemVisible(QObject*);
    void OnPopupItemReload(QObject*) { ExecuteReloadData(); }
    void OnPopupItemColumns(QObject*) { ExecuteChangeColumns(); }
    void OnPopupItemResetColumns(QObject*) { ExecuteResetColumns(); }
    void DisableFilterVisible() { PopupDirector->SetItemVisible(QStringLiteral("mnuVisible"), false); }
    void DisableReload() { PopupDirector->SetItemVisible(QStringLiteral("mnuReload"), false); }
    // Hides the column choice together with its reset, since a reset is of no use to a user who
    // cannot change the columns.
    void DisableColumns() {
        PopupDirector->SetItemVisible(QStringLiteral("mnuColumns"), false);
        PopupDirector->SetItemVisible(QStringLiteral("mnuColReset"), false);
    }

protected:
    void bindPanels(TfrmBASERvwTabPanels* form, bool editItems);
    bool KeepsSelectedFields() const override { return true; }
    void FreeDirectors() override { PopupDirector.reset(); }
};

class TddBASERvwTab : public TddRvwTabBase {
public:
    using TddRvwTabBase::TddRvwTabBase;
    ~TddBASERvwTab() override;
    QPointer<TfrmBASEOrpheusRvwTab> Form;
    std::unique_ptr<TOrpheusReportViewDirector> ListDirector;

    void InitializeForm(TfrmBASEOrpheusRvwTab* form);
    void OnListSelectItem(QObject*) override;
    // Needs ListDirector to exist. The empty list of exclusions offers every column of the
    // "Default" view for choice.
    void ExecuteChangeColumns() override {
        ListDirector->ModifyViewFieldsUsingDualList(QStringLiteral("Default"), {});
    }
    void DefineAdditionalStateComponents() override;
    void RestoreAdditionalStateComponents() override;
    // Its own status-bar procedure, whose exceptions pass to the caller.
    void InitializeOwnStatusBarProc(StatusBarProcedure p) { ownStatusBar_ = std::move(p); }
    // Independent of StatusBarProc in the base: setting one does not set the other. Without a
    // procedure the call does nothing.
    void DoOwnStatusBarProcedure(const QString& text, bool busy) {
        if (ownStatusBar_) ownStatusBar_(text, busy);
    }

protected:
    const char* BaseName() const override { return "TddBASERvwTab"; }
    QString SelectedFields() const override;
    void ApplySelectedFields(const QString& text) override;
    void DefineBaseStateComponents() override;
    void FreeDirectors() override;

private:
    StatusBarProcedure ownStatusBar_;
};

class TddBASEDevExRvwTab : public TddRvwTabBase {
public:
    using TddRvwTabBase::TddRvwTabBase;
    ~TddBASEDevExRvwTab() override;
    QPointer<TfrmBASEDevExTreeListRvwTab> Form;
    std::unique_ptr<TDevExTreeListDirector> ListDirector;

    // Lets every object be deleted by default; a module overrides it to protect some of them.
    virtual bool CanDeleteObject(::framework::bo::TBASEObject*) { return true; }
    void InitializeForm(TfrmBASEDevExTreeListRvwTab* form, bool editItems);
    void OnListSelectItem(QObject*) override;
    void ExecuteChangeColumns() override {
        ListDirector->ModifyViewFieldsUsingDualList(QStringLiteral("Default"), {});
    }
    void DefineAdditionalStateComponents() override;
    void RestoreAdditionalStateComponents() override;
    void SaveFormState();
    void ClearReportView();
    void EndReportView();
    bool ExecuteDeleteMulti();
    // Shows the delete confirmation; a test answers it in place.
    std::function<int(class TddDeleteObjectDevEx&)> ShowDeleteConfirmation;

protected:
    const char* BaseName() const override { return "TddBASEDevExRvwTab"; }
    // A stored "TabVisible" is not read for this tab, unlike for the other tab bases.
    bool ReadsTabVisible() const override { return false; }
    // Answers an empty text once the list director is gone, so a late call does not reach a freed
    // director.
    QString SelectedFields() const override { return ListDirector ? ListDirector->GetViewFieldsAsString(QStringLiteral("Default")) : QString(); }
    // Text handed in here changes no column, so this tab's fields are set by other means than the
    // stored field list.
    void ApplySelectedFields(const QString&) override {}
    void DefineBaseStateComponents() override;
    void FreeDirectors() override;
};

} // namespace modules::framework
