/*
 * Builds the forms of the review tabs and carries each tab from start to end: its sheet is made
 * inside its own form, can be moved into a caller's page control, and is taken back by Finalize.
 * TddTabBase does the moving and saving and leaves what differs to hooks, which TddBASERvwTab
 * fills for a report view and TddBASEDevExRvwTab for a tree list. InitializeFormState has to run
 * before ActivateFormState, which loads the stored values into the components registered there.
 * Both kinds of tab pack their sort into one Tag number, so it is stored like any other component
 * property.
 */
#include "modules/framework/tabs.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/bo/bobject.h"
#include "framework/common/exceptions.h"
#include "modules/framework/smalldialogs.h"

namespace modules::framework {

namespace {
QFrame* panel(QWidget* owner, const char* name) {
    auto* f = new QFrame(owner);
    f->setObjectName(QString::fromLatin1(name));
    return f;
}
QString keyPath(const QString& key) {
    QString k = key;
    while (k.endsWith(QLatin1Char('\\'))) k.chop(1);
    return k;
}
int tabIndex(QTabWidget* pc, QWidget* page) { return pc ? pc->indexOf(page) : -1; }
} // namespace

// ---- forms --------------------------------------------------------------------

TfrmBASETab::TfrmBASETab(QWidget* owner) : QWidget(owner) {
    setObjectName(QStringLiteral("frmBASETab"));
    setWindowTitle(QStringLiteral("BASE Tab Form"));
    pgcPageControl = new QTabWidget(this);
    pgcPageControl->setObjectName(QStringLiteral("pgcPageControl"));
    tabBASE = new QWidget;
    tabBASE->setObjectName(QStringLiteral("tabBASE"));
    // The sheet is created without a parent; addTab gives it to the page control, and a later move
    // gives it to the next one.
    pgcPageControl->addTab(tabBASE, QStringLiteral("BASE Tab"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(pgcPageControl);
    hide();
}

// A splitter holds the left, centre and right panels, and the centre stacks header, main and
// footer, with main taking the spare height. pnlTabMain gets no layout here: a derived constructor
// creates its list in it and then calls placeList.
TfrmBASERvwTabPanels::TfrmBASERvwTabPanels(QWidget* owner) : TfrmBASETab(owner) {
    pnlTabEntire = panel(tabBASE, "pnlTabEntire");
    auto* sheet = new QVBoxLayout(tabBASE);
    sheet->setContentsMargins(0, 0, 0, 0);
    sheet->addWidget(pnlTabEntire);
    splLeft = new QSplitter(Qt::Horizontal, pnlTabEntire);
    splLeft->setObjectName(QStringLiteral("splLeft"));
    pnlTabLeft = panel(splLeft, "pnlTabLeft");
    pnlTabCentre = panel(splLeft, "pnlTabCentre");
    pnlTabRight = panel(splLeft, "pnlTabRight");
    splLeft->addWidget(pnlTabLeft);
    splLeft->addWidget(pnlTabCentre);
    splLeft->addWidget(pnlTabRight);
    auto* entire = new QHBoxLayout(pnlTabEntire);
    entire->setContentsMargins(0, 0, 0, 0);
    entire->addWidget(splLeft);
    pnlTabHeader = panel(pnlTabCentre, "pnlTabHeader");
    pnlTabMain = panel(pnlTabCentre, "pnlTabMain");
    pnlTabFooter = panel(pnlTabCentre, "pnlTabFooter");
    auto* centre = new QVBoxLayout(pnlTabCentre);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(pnlTabHeader);
    centre->addWidget(pnlTabMain, 1);
    centre->addWidget(pnlTabFooter);
    pnlTabMainFooter = panel(pnlTabMain, "pnlTabMainFooter");
    auto* buttons = new QHBoxLayout(pnlTabMainFooter);
    buttons->setContentsMargins(0, 0, 0, 0);
    // Each button sits in a host panel of its own, so hiding the host takes the button and its
    // margins out of the row, as is done for Copy below.
    auto makeButton = [&](QFrame*& host, const char* hostName, QPushButton*& b, const char* name, const QString& text) {
        host = panel(pnlTabMainFooter, hostName);
        b = new QPushButton(text, host);
        b->setObjectName(QString::fromLatin1(name));
        auto* l = new QHBoxLayout(host);
        l->setContentsMargins(2, 2, 2, 2);
        l->addWidget(b);
        buttons->addWidget(host);
    };
    makeButton(pnlReviewButtonAdd, "pnlReviewButtonAdd", btnAdd, "btnAdd", QStringLiteral("&Add"));
    makeButton(pnlReviewButtonModify, "pnlReviewButtonModify", btnModify, "btnModify", QStringLiteral("&Modify"));
    makeButton(pnlReviewButtonDelete, "pnlReviewButtonDelete", btnDelete, "btnDelete", QStringLiteral("&Delete"));
    makeButton(pnlReviewButtonCopy, "pnlReviewButtonCopy", btnCopy, "btnCopy", QStringLiteral("&Copy"));
    buttons->addStretch();
    pnlReviewButtonCopy->hide();
}

// Call it once, after the list exists, because a widget can have only one layout. The list takes
// the spare height and the button row stays below it.
void TfrmBASERvwTabPanels::placeList(QWidget* list) {
    auto* l = new QVBoxLayout(pnlTabMain);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(list, 1);
    l->addWidget(pnlTabMainFooter);
}

TfrmBASEOrpheusRvwTab::TfrmBASEOrpheusRvwTab(QWidget* owner) : TfrmBASERvwTabPanels(owner) {
    setObjectName(QStringLiteral("frmBASEOrpheusRvwTab"));
    odvReview = new TOvcDataReportView(pnlTabMain);
    placeList(odvReview);
}

TfrmBASEDevExTreeListRvwTab::TfrmBASEDevExTreeListRvwTab(QWidget* owner) : TfrmBASERvwTabPanels(owner) {
    setObjectName(QStringLiteral("frmBASEDevExTreeListRvwTab"));
    dxReview = new TdxTreeList(pnlTabMain);
    placeList(dxReview);
}

// ---- TReviewTabDirector -------------------------------------------------------

void TReviewTabDirector::DoStatusBarProcedure(const QString& text, bool busy) {
    // The callback is optional. A std::exception from it is dropped, so a failing status display
    // does not break off the caller's work; other exception types pass through.
    if (!StatusBarProc) return;
    try {
        StatusBarProc(text, busy);
    } catch (const std::exception&) {
    }
}

// ---- the shared tab base ------------------------------------------------------

TddTabBase::TddTabBase(::framework::bo::TDialogDirector* parent) : TReviewTabDirector(parent) {
    Registry.SetRootKeyCURRENT_USER();
}

TddTabBase::~TddTabBase() = default;

// Initialize runs first, since baseForm_ is tested only after it. If pageControl is not a
// QTabWidget, the sheet stays in its own form.
void TddTabBase::InitializePC(QWidget* pageControl) {
    Initialize();
    auto* pc = qobject_cast<QTabWidget*>(pageControl);
    if (!pc || !baseForm_) return;
    QTabWidget* own = baseForm_->pgcPageControl;
    QWidget* sheet = baseForm_->tabBASE;
    // Caption and visibility belong to the tab and not to the page, so removeTab would lose them.
    // They are read first and set again on the new tab.
    const int i = own->indexOf(sheet);
    const QString caption = i >= 0 ? own->tabText(i) : sheet->windowTitle();
    const bool visible = i >= 0 ? own->isTabVisible(i) : true;
    if (i >= 0) own->removeTab(i);
    const int n = pc->addTab(sheet, caption);
    pc->setTabVisible(n, visible);
    lentTo_ = pc;
}

// State is saved first, while the list director can still report the selected fields and the sheet
// still sits where its visibility can be read. FreeDirectors must stay behind that.
void TddTabBase::Finalize() {
    FinalizeFormState();
    if (baseForm_) {
        QWidget* sheet = baseForm_->tabBASE;
        QString caption = sheet->windowTitle();
        bool visible = true;
        // A lent sheet is a child of the borrowed page control and would be destroyed with it, so
        // it goes back to its form with the caption and visibility it had there.
        if (lentTo_) {
            const int i = tabIndex(lentTo_, sheet);
            if (i >= 0) {
                caption = lentTo_->tabText(i);
                visible = lentTo_->isTabVisible(i);
                lentTo_->removeTab(i);
            }
        }
        // A sheet that was never lent is still in the form's control and is not added again.
        if (baseForm_->pgcPageControl->indexOf(sheet) < 0) {
            const int n = baseForm_->pgcPageControl->addTab(sheet, caption);
            baseForm_->pgcPageControl->setTabVisible(n, visible);
        }
    }
    lentTo_ = nullptr;
    FreeDirectors();
    TTabDirector::Finalize();
}

// The window title is set as well, because InitializePC and Finalize fall back to it when the
// sheet is in no tab. tabIndex gives -1 for a null control, so lentTo_ may be null in the loop.
void TddTabBase::InitializeCaption(const QString& text) {
    if (!baseForm_) return;
    QWidget* sheet = baseForm_->tabBASE;
    sheet->setWindowTitle(text);
    for (QTabWidget* pc : {lentTo_.data(), baseForm_->pgcPageControl}) {
        const int i = tabIndex(pc, sheet);
        if (i >= 0) pc->setTabText(i, text);
    }
}

namespace {
// The fallback is returned even if the sheet is not in it, so callers still have to test the
// index.
QTabWidget* holderOf(TfrmBASETab* form, QTabWidget* lent) {
    if (lent && lent->indexOf(form->tabBASE) >= 0) return lent;
    return form->pgcPageControl;
}
} // namespace

void TddTabBase::InitializeFormState(const QString& key) {
    key_ = keyPath(key);
    Registry.Load(key_, true);
    // Stored fields are applied before the component list is built at the end, because the report
    // view tab registers the fields its active view has at that moment. Empty text leaves the
    // designed fields.
    if (KeepsSelectedFields()) {
        const QString fields = Registry.FieldValue(QStringLiteral("SelectedFields"));
        if (!fields.isEmpty()) ApplySelectedFields(fields);
    }
    if (ReadsTabVisible() && baseForm_) {
        QTabWidget* pc = holderOf(baseForm_, lentTo_);
        const int i = pc->indexOf(baseForm_->tabBASE);
        // Only the exact text "false" hides the tab; a missing or odd value shows it.
        if (i >= 0) pc->setTabVisible(i, Registry.FieldValue(QStringLiteral("TabVisible")) != QLatin1String("false"));
    }
    ComponentState = std::make_unique<TOrpheusComponentStateDirector>(baseForm_);
    ComponentState->InitializeRegistry(key_);
    DefineStateComponents();
}

// Rebuilds the list on each call; without the clearing, entries would pile up, as AddComponent
// accepts duplicates. The hooks also refresh Tag from the current sort, which is why this runs
// again right before a save. A failure of any type leaves as one Exception naming the class.
void TddTabBase::DefineStateComponents() {
    try {
        if (!ComponentState) return;
        ComponentState->ClearComponents();
        DefineBaseStateComponents();
        DefineAdditionalStateComponents();
    } catch (...) {
        throw ::framework::Exception(QString::fromLatin1(BaseName()) + QStringLiteral(" ( ") + ClassName() +
                                     QStringLiteral(" ) : ComponentStates not defined"));
    }
}

// Load only puts the stored Tag number back on the list. The restore step then turns it into a
// sort, so it has to come second.
void TddTabBase::ActivateFormState() {
    if (ComponentState) ComponentState->Load();
    RestoreAdditionalStateComponents();
}

// Works once per InitializeFormState: the reset at the end makes a second call return at once.
void TddTabBase::FinalizeFormState() {
    if (!ComponentState) return;
    DefineStateComponents();
    ComponentState->Save();
    // The component values went to the store by another path, so Registry is reloaded before its
    // own values are set and saved.
    Registry.Reload();
    if (KeepsSelectedFields()) Registry.SetValue(QStringLiteral("SelectedFields"), SelectedFields());
    if (ReadsTabVisible() && baseForm_) {
        QTabWidget* pc = holderOf(baseForm_, lentTo_);
        const int i = pc->indexOf(baseForm_->tabBASE);
        // A sheet found in no tab counts as visible, so "false" is stored only for a tab that is
        // really hidden.
        const bool visible = i < 0 || pc->isTabVisible(i);
        Registry.SetValue(QStringLiteral("TabVisible"), visible ? QStringLiteral("true") : QStringLiteral("false"));
    }
    Registry.Save();
    ComponentState.reset();
}

// ---- the review bases ---------------------------------------------------------

TddRvwTabBase::~TddRvwTabBase() = default;

// Add stays enabled on an empty list, while Modify and Delete need an item to act on. Copy is left
// as it is.
void TddRvwTabBase::UpdateButtons(bool hasItems) {
    auto* f = qobject_cast<TfrmBASERvwTabPanels*>(baseForm_.data());
    if (!f) return;
    f->btnAdd->setEnabled(true);
    f->btnModify->setEnabled(hasItems);
    f->btnDelete->setEnabled(hasItems);
}

void TddRvwTabBase::InitializeTabVisible(bool visible) {
    if (!baseForm_) return;
    QTabWidget* pc = holderOf(baseForm_, lentTo_);
    const int i = pc->indexOf(baseForm_->tabBASE);
    if (i >= 0) pc->setTabVisible(i, visible);
}

// CreateItem has already undone the click's own flip, so this toggle is the only change. With the
// mark on, a click turns it off here and the filter call gets false.
void TddRvwTabBase::OnPopupItemVisible(QObject*) {
    PopupDirector->ToggleItemCheck(QStringLiteral("mnuVisible"));
    ExecuteFilterVisible(PopupDirector->GetItemCheck(QStringLiteral("mnuVisible")));
}

// Buttons and menu items lead to the same handlers. Without editItems the menu starts at "Show
// Filters" and has neither the three edit items nor the separator.
void TddRvwTabBase::bindPanels(TfrmBASERvwTabPanels* f, bool editItems) {
    QObject::connect(f->btnAdd, &QPushButton::clicked, f, [this, f] { OnSelectAdd(f->btnAdd); });
    QObject::connect(f->btnModify, &QPushButton::clicked, f, [this, f] { OnSelectModify(f->btnModify); });
    QObject::connect(f->btnDelete, &QPushButton::clicked, f, [this, f] { OnSelectDelete(f->btnDelete); });
    QObject::connect(f->btnCopy, &QPushButton::clicked, f, [this, f] { OnSelectCopy(f->btnCopy); });
    PopupDirector = std::make_unique<TPopupMenuDirector>(f->pnlTabEntire);
    if (editItems) {
        PopupDirector->AddItem(QStringLiteral("mnuExecuteAddItem"), QStringLiteral("Add"), [this](QObject* s) { OnSelectAdd(s); });
        PopupDirector->AddItem(QStringLiteral("mnuExecuteModifyItem"), QStringLiteral("Modify"), [this](QObject* s) { OnSelectModify(s); });
        PopupDirector->AddItem(QStringLiteral("mnuExecuteDeleteItem"), QStringLiteral("Delete"), [this](QObject* s) { OnSelectDelete(s); });
        PopupDirector->AddItem(QStringLiteral("mnuDEVEXBLANK"), QStringLiteral("-"));
    }
    PopupDirector->AddItem(QStringLiteral("mnuVisible"), QStringLiteral("Show Filters"), [this](QObject* s) { OnPopupItemVisible(s); });
    PopupDirector->AddItem(QStringLiteral("mnuReload"), QStringLiteral("Reload"), [this](QObject* s) { OnPopupItemReload(s); });
    PopupDirector->AddItem(QStringLiteral("mnuColumns"), QStringLiteral("Adjust Columns"), [this](QObject* s) { OnPopupItemColumns(s); });
    PopupDirector->AddItem(QStringLiteral("mnuColReset"), QStringLiteral("Reset Columns"), [this](QObject* s) { OnPopupItemResetColumns(s); });
    PopupDirector->SetItemCheck(QStringLiteral("mnuVisible"), true);
}

// ---- TddBASERvwTab ------------------------------------------------------------

TddBASERvwTab::~TddBASERvwTab() = default;

// Call it once per form, as each call connects the signals again. A ListDirector that is already
// set is kept.
void TddBASERvwTab::InitializeForm(TfrmBASEOrpheusRvwTab* form) {
    Form = form;
    baseForm_ = form;
    QObject::connect(form->odvReview, &QAbstractItemView::doubleClicked, form, [this, form] { OnSelectModify(form->odvReview); });
    bindPanels(form, false);
    if (!ListDirector) ListDirector = std::make_unique<TOrpheusReportViewDirector>(form->odvReview);
    QObject::connect(form->odvReview, &QAbstractItemView::clicked, form, [this, form] { OnListSelectItem(form->odvReview); });
}

// Modify and Delete follow the current row here, while the tree list version goes by whether there
// are rows.
void TddBASERvwTab::OnListSelectItem(QObject*) {
    UpdateButtons(Form && Form->odvReview->CurrentRow() >= 0);
    ExecuteSelectItem();
}

// Widths are registered for the fields of the active view only; with no active view none are.
void TddBASERvwTab::DefineBaseStateComponents() {
    if (!Form) return;
    if (Form->pgcPageControl->count() > 0) ComponentState->AddComponent(Form->pgcPageControl->widget(0), QStringLiteral("TabVisible"));
    if (TOvcView* v = Form->odvReview->Active())
        for (auto& vf : v->Fields)
            if (vf) ComponentState->AddComponent(vf, QStringLiteral("Width"));
}

// The sort is packed as column * 2, plus 1 when descending. Column 3 descending gives 7, and
// unpacking gives 7 / 2 = 3 with remainder 1.
void TddBASERvwTab::DefineAdditionalStateComponents() {
    if (!Form) return;
    TOvcDataReportView* rv = Form->odvReview;
    // -1: not sorted (a view shown as designed).
    rv->setProperty("Tag", rv->SortColumn() < 0 ? -1 : rv->SortColumn() * 2 + (rv->SortDescending() ? 1 : 0));
    ComponentState->AddComponent(rv, QStringLiteral("Tag"));
}

void TddBASERvwTab::RestoreAdditionalStateComponents() {
    if (!Form) return;
    TOvcDataReportView* rv = Form->odvReview;
    const int tag = rv->property("Tag").toInt();
    // A stored Tag outside the fields (negative, huge) leaves the sort as designed.
    if (tag < 0 || tag / 2 >= int(rv->Fields.size())) return;
    rv->SetSortDescending(tag % 2 > 0);
    rv->SetSortColumn(tag / 2);
}

// Reads the same "Default" view that ApplySelectedFields writes. Once FreeDirectors has run the
// result is empty.
QString TddBASERvwTab::SelectedFields() const {
    return ListDirector ? ListDirector->GetViewFieldsAsString(QStringLiteral("Default")) : QString();
}

void TddBASERvwTab::ApplySelectedFields(const QString& text) {
    if (ListDirector) ListDirector->SetViewFieldsAsString(QStringLiteral("Default"), text);
}

void TddBASERvwTab::FreeDirectors() {
    PopupDirector.reset();
    ListDirector.reset();
}

// ---- TddBASEDevExRvwTab -------------------------------------------------------

TddBASEDevExRvwTab::~TddBASEDevExRvwTab() = default;

void TddBASEDevExRvwTab::InitializeForm(TfrmBASEDevExTreeListRvwTab* form, bool editItems) {
    Form = form;
    baseForm_ = form;
    QObject::connect(form->dxReview, &QAbstractItemView::doubleClicked, form, [this, form] { OnSelectModify(form->dxReview); });
    bindPanels(form, editItems);
    if (!ListDirector) ListDirector = std::make_unique<TDevExTreeListDirector>(form->dxReview);
    QObject::connect(form->dxReview, &QAbstractItemView::clicked, form, [this, form] { OnListSelectItem(form->dxReview); });
}

// Counts the model's top-level rows, so Modify and Delete are enabled as long as the list has one.
void TddBASEDevExRvwTab::OnListSelectItem(QObject*) {
    UpdateButtons(Form && Form->dxReview->Model()->rowCount() > 0);
    ExecuteSelectItem();
}

// Load applies entries in the order they are added, so each column gets its width, position and
// visibility before the next column is touched.
void TddBASEDevExRvwTab::DefineBaseStateComponents() {
    if (!Form) return;
    for (auto& c : Form->dxReview->Columns) {
        if (!c) continue;
        ComponentState->AddComponent(c, QStringLiteral("Width"));
        ComponentState->AddComponent(c, QStringLiteral("ColIndex"));
        ComponentState->AddComponent(c, QStringLiteral("Visible"));
    }
}

void TddBASEDevExRvwTab::DefineAdditionalStateComponents() {
    if (!Form) return;
    TdxTreeList* tl = Form->dxReview;
    const int sorted = tl->SortedColumn();
    // Column 2 sorted down gives 5. An unsorted list stores 0, the same number as the first column
    // sorted up, and therefore comes back sorted that way.
    tl->setProperty("Tag", sorted < 0 ? 0 : sorted * 2 + (tl->Columns[size_t(sorted)]->Sorted == csDown ? 1 : 0));
    ComponentState->AddComponent(tl, QStringLiteral("Tag"));
}

void TddBASEDevExRvwTab::RestoreAdditionalStateComponents() {
    if (!Form) return;
    TdxTreeList* tl = Form->dxReview;
    // All marks are cleared first, so that a single column carries one when Resort runs.
    for (auto& c : tl->Columns)
        if (c) c->Sorted = csNone;
    if (tl->Columns.empty()) return;
    int tag = tl->property("Tag").toInt();
    // A Tag naming no column (negative, past the last) sorts the first one up.
    if (tag < 0 || tag / 2 >= int(tl->Columns.size())) tag = 0;
    tl->Columns[size_t(tag / 2)]->Sorted = tag % 2 ? csDown : csUp;
    tl->Resort();
}

// Saves the component values while the tab goes on working. ComponentState is kept for later
// saves, and the selected fields and tab visibility are not written here.
void TddBASEDevExRvwTab::SaveFormState() {
    if (!ComponentState) return;
    DefineStateComponents();
    ComponentState->Save();
}

// Does nothing without a list director. A std::exception is dropped here and in EndReportView, so
// callers are not told of it.
void TddBASEDevExRvwTab::ClearReportView() {
    try {
        if (ListDirector) ListDirector->ClearRows();
    } catch (const std::exception&) {
    }
}

void TddBASEDevExRvwTab::EndReportView() {
    try {
        if (ListDirector) ListDirector->EndUpdate(false);
    } catch (const std::exception&) {
    }
}

void TddBASEDevExRvwTab::FreeDirectors() {
    PopupDirector.reset();
    ListDirector.reset();
}

// Returns true only after a confirmed deletion has been saved and the list reloaded. With three
// nodes selected and one refused by CanDeleteObject, the dialog lists two; if none remain it is
// not shown.
bool TddBASEDevExRvwTab::ExecuteDeleteMulti() {
    if (!Form || !ListDirector) return false;
    TddDeleteObjectDevEx dialog;
    for (QStandardItem* node : Form->dxReview->SelectedNodes()) {
        // The cast is not checked at run time, so an object attached to a node must be a
        // TBASEObject. Nodes without an object are passed over.
        auto* object = static_cast<::framework::bo::TBASEObject*>(ListDirector->NodeObject(node));
        if (object && CanDeleteObject(object)) dialog.AddObject(object);
    }
    if (dialog.Count() == 0) return false;
    dialog.InitializeObjectList();
    // A ShowDeleteConfirmation callback, when set, replaces the dialog's own Direct and must
    // return mrOK for the deletion to go on.
    const int result = ShowDeleteConfirmation ? ShowDeleteConfirmation(dialog) : dialog.Direct();
    if (result != ::framework::bo::mrOK) return false;
    // "Delete All" only marks the objects as removed, so the save has to come before the reload.
    ExecuteSaveData();
    ExecuteReloadData();
    return true;
}

} // namespace modules::framework
