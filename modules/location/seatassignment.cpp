/*
 * Lists, adds, changes and deletes seat assignment schemes, each with ranges on three levels:
 * section, row and seat. The review tab owns the loaded schemes and opens the dialog on one of
 * them. The dialog edits a working copy, and each range tab edits its own copies of one level's
 * ranges, which OnTabChanged sends back to the working copy after every edit. Only OK in Direct
 * saves that working copy. The review tab then reloads, which destroys the old scheme objects, so
 * pointers to them must not be kept across a reload.
 */
#include "modules/location/seatassignment.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/bo/boservices.h"
#include "framework/bo/sharedtexts.h"
#include "modules/location/locationui.h"

using namespace modules::framework;

namespace modules::location {

namespace {
// Shows a standard exception as an error box at the edge of a user action, because Qt does not
// support exceptions passing through its event loop.
template <class F>
void guarded(F body) {
    try {
        body();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}
// Blank, non-numeric or overflowing text counts as 0: " 4 " gives 4, "4a" gives 0.
int lengthOf(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
} // namespace

// ---- review tab ---------------------------------------------------------------

TddSeatAssignmentRvwTab::TddSeatAssignmentRvwTab() {
    CreateForm(form_);
    InitializeForm(form_);
    form_->pgcPageControl->setTabText(0, QStringLiteral("Seat Assignment"));
    form_->pnlTabHeader->hide();
    ListDirector->AddField(QStringLiteral("SeatAssignmentDescription"), QStringLiteral("Description"), 160, false);
    // The view refers to its field by name, so the field is added first. The form state comes
    // last, when columns and view exist.
    SetupReportViewDefaults();
    InitializeFormState(ModuleKey(QStringLiteral("SeatAssignmentRvw")));
    ActivateFormState();
}

TddSeatAssignmentRvwTab::~TddSeatAssignmentRvwTab() {
    // Finalize runs while the form still exists; only then is the form deleted.
    Finalize();
    delete form_;
}

void TddSeatAssignmentRvwTab::SetupReportViewDefaults() {
    ListDirector->ClearViews();
    ListDirector->AddView(QStringLiteral("Default"), QString());
    ListDirector->AddViewField(QStringLiteral("Default"), QStringLiteral("SeatAssignmentDescription"));
    ListDirector->SetView(QStringLiteral("Default"));
}

void TddSeatAssignmentRvwTab::ExecuteReloadData() {
    // The list rows hold plain pointers into SeatAssignments, so they are cleared before the
    // objects behind them are destroyed.
    ListDirector->ClearRows();
    SeatAssignments.clear();
    for (auto& s : objects::rows::LoadRows<TSeatAssignment>())
        SeatAssignments.push_back(std::move(s));
    ExecuteRefreshData();
}

void TddSeatAssignmentRvwTab::ExecuteRefreshData() {
    DoStatusBarProcedure(::framework::bo::THREAD_LOADING(), true);
    ListDirector->BeginUpdate();
    ListDirector->ClearRows();
    for (auto& s : SeatAssignments) {
        ListDirector->AddRow();
        ListDirector->AddRowValue(QStringLiteral("SeatAssignmentDescription"), s->Description());
        // The row does not own the scheme; SelectedData casts this pointer back.
        ListDirector->SetRowData(s.get());
    }
    ListDirector->EndUpdate(true);
    DoStatusBarProcedure(::framework::bo::THREAD_ROWS() + QString::number(SeatAssignments.size()), false);
}

TSeatAssignment* TddSeatAssignmentRvwTab::SelectedData() const {
    const int row = form_->odvReview->CurrentRow();
    // A negative row means that nothing is selected, and the callers treat the null result as
    // nothing to do.
    return row < 0 ? nullptr : static_cast<TSeatAssignment*>(ListDirector->RowObject(row));
}

void TddSeatAssignmentRvwTab::ExecuteAddItem() {
    guarded([this] {
        TddSeatAssignmentMod dialog(this);
        dialog.SetModeAdd();
        FlagFormOpen(QStringLiteral("frmSeatAssignmentMod"));
        try {
            // RunDialog, when set, runs in place of the modal dialog. Either way the form name
            // flagged open has to be cleared, so a throw is caught, the flag closed and the
            // exception passed on to guarded.
            RunDialog ? RunDialog(dialog) : dialog.Direct();
        } catch (...) {
            FlagFormClose(QStringLiteral("frmSeatAssignmentMod"));
            throw;
        }
        FlagFormClose(QStringLiteral("frmSeatAssignmentMod"));
    });
    // The reload has a guard of its own, so the list is refreshed even when the dialog failed.
    guarded([this] { ExecuteReloadData(); });
}

void TddSeatAssignmentRvwTab::ExecuteModifyItem() {
    guarded([this] {
        TSeatAssignment* s = SelectedData();
        if (!s)
            return;
        // The scheme is read again so that editing does not start from what the list loaded
        // earlier. Its ranges must be loaded before InitializeModify, which takes the copy the
        // dialog works on.
        s->LoadByID(s->ID);
        s->LoadRanges();
        TddSeatAssignmentMod dialog(this);
        dialog.InitializeModify(s);
        FlagFormOpen(QStringLiteral("frmSeatAssignmentMod"));
        try {
            RunDialog ? RunDialog(dialog) : dialog.Direct();
        } catch (...) {
            FlagFormClose(QStringLiteral("frmSeatAssignmentMod"));
            throw;
        }
        FlagFormClose(QStringLiteral("frmSeatAssignmentMod"));
    });
    // This reload destroys the scheme the dialog kept as Original. The dialog lives inside the
    // guarded body above, so it is already gone by now.
    guarded([this] { ExecuteReloadData(); });
}

void TddSeatAssignmentRvwTab::ExecuteDeleteItem() {
    guarded([this] {
        TSeatAssignment* s = SelectedData();
        if (!s)
            return;
        // Delete and reload share one guard: if DeleteAll throws, the reload is skipped and the
        // list stays as it was.
        s->DeleteAll();
        ExecuteReloadData();
    });
}

// ---- range tab ----------------------------------------------------------------

TfrmSeatAssignmentRangeDevExTab::TfrmSeatAssignmentRangeDevExTab(QWidget* owner) : TfrmBASETab(owner) {
    setObjectName(QStringLiteral("frmSeatAssignmentRangeDevExTab"));
    auto* l = new QVBoxLayout(tabBASE);
    dxReview = new TdxTreeList(tabBASE);
    dxReview->setObjectName(QStringLiteral("dxReview"));
    l->addWidget(dxReview, 1);
    auto* bottom = new QHBoxLayout();
    btnAdd = new QPushButton(QStringLiteral("&Add"), tabBASE);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnDelete = new QPushButton(QStringLiteral("&Delete"), tabBASE);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    bottom->addWidget(btnAdd);
    bottom->addWidget(btnDelete);
    bottom->addStretch();
    l->addLayout(bottom);
}

TddSeatAssignmentRangeDevExTab::TddSeatAssignmentRangeDevExTab(QTabWidget* pages, const QString& caption)
    : pages_(pages) {
    Form = new TfrmSeatAssignmentRangeDevExTab(pages);
    Form->hide();
    TabForm = Form;
    // Only the tabBASE page goes into the page control; the form around it stays hidden and serves
    // as the context of the connections below.
    pages->addTab(Form->tabBASE, caption);
    ListDirector = std::make_unique<TDevExTreeListDirector>(Form->dxReview);
    ListDirector->AddField(QStringLiteral("AssignmentRangeStartQty"), QStringLiteral("Start Qty"), 60, true);
    ListDirector->AddField(QStringLiteral("AssignmentRangeEndQty"), QStringLiteral("End Qty"), 60, true);
    ListDirector->SetFieldEditable(QStringLiteral("AssignmentRangeStartQty"), true);
    ListDirector->SetFieldEditable(QStringLiteral("AssignmentRangeEndQty"), true);
    ListDirector->SetAsNormalGrid();
    // Rows keep the order of Ranges, so an added range shows up at the end.
    Form->dxReview->setSortingEnabled(false);
    QObject::connect(Form->btnAdd, &QPushButton::clicked, Form, [this] { ExecuteAddItem(); });
    QObject::connect(Form->btnDelete, &QPushButton::clicked, Form, [this] { ExecuteDeleteItem(); });
    QObject::connect(Form->dxReview->Model(), &QStandardItemModel::itemChanged, Form, [this](QStandardItem* item) {
        // Filling the grid and writing fitted texts also raise itemChanged. Without this test they
        // would count as user edits, and ChangeGridNode would call itself again.
        if (refreshing_)
            return;
        // The edited cell may be in the second column, while ChangeGridNode expects the row's
        // first item. It is looked up under the parent, or at top level when there is none.
        QStandardItem* node = item->parent() ? item->parent()->child(item->row(), 0)
                                             : Form->dxReview->Model()->item(item->row(), 0);
        ChangeGridNode(node);
    });
}

TddSeatAssignmentRangeDevExTab::~TddSeatAssignmentRangeDevExTab() {
    // The director works on the form's tree list, so it goes before the form. The page is taken
    // out of the control before the form is deleted.
    ListDirector.reset();
    if (Form && pages_) {
        const int i = pages_->indexOf(Form->tabBASE);
        if (i >= 0)
            pages_->removeTab(i);
    }
    delete Form;
}

// Takes private copies of one level's ranges, so edits reach the scheme only through
// FinalizeSeatAssignment. A null scheme or a level outside 0 to 2 leaves the list empty.
void TddSeatAssignmentRangeDevExTab::InitializeSeatAssignment(TSeatAssignment* sa) {
    SeatAssignment = sa;
    Ranges.clear();
    if (sa && Level >= 0 && Level <= 2)
        for (const auto& r : sa->Ranges(Level)) {
            auto copy = std::make_unique<TSeatAssignmentRange>();
            copy->Assign(r.get());
            // The state is carried over explicitly, so a range marked as removed is still marked
            // in the copy.
            copy->ObjectState = r->ObjectState;
            Ranges.push_back(std::move(copy));
        }
    ExecuteRefreshData();
}

// Replaces the scheme's list for this level with fresh copies, including ranges marked as removed.
// A tab without a scheme returns early and so cannot empty a list it never loaded.
void TddSeatAssignmentRangeDevExTab::FinalizeSeatAssignment() {
    if (!SeatAssignment || Level < 0 || Level > 2)
        return;
    auto& target = SeatAssignment->Ranges(Level);
    target.clear();
    for (const auto& r : Ranges) {
        auto copy = std::make_unique<TSeatAssignmentRange>();
        copy->Assign(r.get());
        copy->ObjectState = r->ObjectState;
        target.push_back(std::move(copy));
    }
}

// Passing false for refresh suits a caller that loads the ranges right afterwards, since
// InitializeSeatAssignment refreshes anyway.
void TddSeatAssignmentRangeDevExTab::SetRangeLength(int length, bool refresh) {
    RangeLength = length;
    if (refresh)
        ExecuteRefreshData();
}

void TddSeatAssignmentRangeDevExTab::SetTabEnabled(bool on) {
    const int i = pages_->indexOf(Form->tabBASE);
    // The page is hidden, not removed, so it keeps its index and indexOf still finds it.
    if (i >= 0)
        pages_->setTabVisible(i, on);
}

void TddSeatAssignmentRangeDevExTab::ExecuteRefreshData() {
    refreshing_ = true;
    ListDirector->BeginUpdate();
    ListDirector->ClearRows();
    for (auto& r : Ranges) {
        // Removed ranges are left out of the grid but stay in Ranges, so their mark reaches the
        // scheme with the next copy back.
        if (r->IsRemoved())
            continue;
        for (const char* c : {"RangeStartQty", "RangeEndQty"}) {
            const QString had = r->Text(QLatin1String(c));
            const QString fitted = FitRangeText(had, RangeLength);
            // The length may have changed since the text was entered, so each text is fitted again
            // and written only if it differs. A range without an ID, such as one just added, is
            // not marked as changed.
            if (fitted != had) {
                r->Set(QLatin1String(c), fitted);
                if (r->ID)
                    r->SetChanged();
            }
        }
        ListDirector->AddRowGet();
        ListDirector->AddRowValue(QStringLiteral("AssignmentRangeStartQty"), r->Text(QStringLiteral("RangeStartQty")));
        ListDirector->AddRowValue(QStringLiteral("AssignmentRangeEndQty"), r->Text(QStringLiteral("RangeEndQty")));
        ListDirector->SetRowData(r.get());
    }
    ListDirector->EndUpdate(true);
    // New ranges are appended, so focusing the last row puts the user on the one just added.
    if (QStandardItem* last = Form->dxReview->LastNode())
        Form->dxReview->FocusNode(last);
    refreshing_ = false;
}

// Takes an edited row over into its range. Both cells are read and fitted whichever one changed,
// and the fitted texts are written back to the row so that grid and object agree.
void TddSeatAssignmentRangeDevExTab::ChangeGridNode(QStandardItem* node) {
    auto* r = static_cast<TSeatAssignmentRange*>(ListDirector->NodeObject(node));
    if (r) {
        const QString start = FitRangeText(ListDirector->GetRowValue(node, QStringLiteral("AssignmentRangeStartQty")), RangeLength);
        const QString end = FitRangeText(ListDirector->GetRowValue(node, QStringLiteral("AssignmentRangeEndQty")), RangeLength);
        r->Set(QStringLiteral("RangeStartQty"), start);
        r->Set(QStringLiteral("RangeEndQty"), end);
        if (r->ID)
            r->SetChanged();
        // The node shows the fitted texts; it stays in place (it is the one
        // being edited).
        refreshing_ = true;
        QStandardItemModel* m = Form->dxReview->Model();
        QStandardItem* parent = node->parent();
        const int row = node->row();
        // Column 0 is the start and column 1 the end, in the order in which the constructor added
        // the fields.
        for (int c = 0; c < 2; ++c) {
            QStandardItem* item = parent ? parent->child(row, c) : m->item(row, c);
            if (item)
                item->setText(c == 0 ? start : end);
        }
        refreshing_ = false;
        Form->dxReview->viewport()->update();
    }
    // In the dialog this ends in CopyGUIToObject_Qtys, which brings the working copy up to date
    // after each edit.
    DoOnTabChange();
}

TSeatAssignmentRange* TddSeatAssignmentRangeDevExTab::SelectedData() const {
    return static_cast<TSeatAssignmentRange*>(ListDirector->NodeObject(Form->dxReview->FocusedNode()));
}

void TddSeatAssignmentRangeDevExTab::ExecuteAddItem() {
    auto r = std::make_unique<TSeatAssignmentRange>();
    r->Set(QStringLiteral("RangeType"), RangeTypeAsChar(Level));
    if (SeatAssignment)
        r->Set(QStringLiteral("SeatAssignmentID"), SeatAssignment->ID);
    Ranges.push_back(std::move(r));
    ExecuteRefreshData();
    // The new range reaches the working copy at once.
    DoOnTabChange();
}

void TddSeatAssignmentRangeDevExTab::ExecuteDeleteItem() {
    TSeatAssignmentRange* r = SelectedData();
    if (!r) {
        ShowError(QStringLiteral("No Range selected."));
        return;
    }
    // The ID of a range that has one is noted in the working copy. One added in this session and
    // not yet given an ID needs no such note.
    if (r->ID && SeatAssignment)
        SeatAssignment->removedRanges.push_back(r->ID);
    // The object is only marked, not erased: the refresh hides it and the copy back passes the
    // mark on.
    r->ObjectState = ::framework::bo::osRemoved;
    ExecuteRefreshData();
    DoOnTabChange();
}

// ---- dialog -------------------------------------------------------------------

TfrmSeatAssignmentMod::TfrmSeatAssignmentMod(QWidget* owner) : TfrmBASEDialog(owner) {
    setObjectName(QStringLiteral("frmSeatAssignmentMod"));
    setWindowTitle(QStringLiteral("Add/Modify Seat Assignment"));
    setMinimumWidth(331);
    auto* main = new QVBoxLayout(pnlDialogMain);
    auto* header = new QWidget(pnlDialogMain);
    edtDescription = new QLineEdit(header);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    AddRow(header, QStringLiteral("Description"), "lblDescription", edtDescription);
    main->addWidget(header);
    auto* groups = new QHBoxLayout();
    // The groups appear as seat, row, section, but the arrays are indexed by level, so this order
    // affects only the layout. Object names come from the level name: a level named Row gives
    // chkRow, edtRow and edtRowLength.
    for (int l : {saSeat, saRow, saSection}) {
        const QString n = LevelName(l);
        auto* g = new QGroupBox(n, pnlDialogMain);
        g->setObjectName(QStringLiteral("grp") + n);
        auto* gl = new QGridLayout(g);
        chk[l] = new QCheckBox(g);
        chk[l]->setObjectName(QStringLiteral("chk") + n);
        edtDesc[l] = new QLineEdit(g);
        edtDesc[l]->setObjectName(QStringLiteral("edt") + n);
        lblLength[l] = new QLabel(QStringLiteral("Length"), g);
        lblLength[l]->setObjectName(QStringLiteral("lbl") + n + QStringLiteral("Length"));
        edtLength[l] = new QLineEdit(g);
        edtLength[l]->setObjectName(QStringLiteral("edt") + n + QStringLiteral("Length"));
        gl->addWidget(chk[l], 0, 0);
        gl->addWidget(edtDesc[l], 0, 1);
        gl->addWidget(lblLength[l], 1, 0);
        gl->addWidget(edtLength[l], 1, 1);
        groups->addWidget(g);
    }
    main->addLayout(groups);
    pgcDetails = new QTabWidget(pnlDialogMain);
    pgcDetails->setObjectName(QStringLiteral("pgcDetails"));
    main->addWidget(pgcDetails, 1);
}

TddSeatAssignmentMod::TddSeatAssignmentMod(::framework::bo::TTabDirector* parentTab) : TddBASEMod(parentTab) {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("Create"));
    SeatForm = new TfrmSeatAssignmentMod(parentTab ? parentTab->TabForm.data() : nullptr);
    // With a parent the widget would otherwise be drawn inside it; this flag makes it a window of
    // its own that still has an owner.
    SeatForm->setWindowFlag(Qt::Window, true);
    ::framework::bo::TDialogDirector::Form = SeatForm;
    InitializeFormState(SeatForm, ModuleKey(QStringLiteral("SeatAssignmentMod")));
    // The order of this list is the order of the pages: sections, rows, seats. Each tab learns its
    // level just after construction, before any ranges are loaded into it.
    for (int l : {saSection, saRow, saSeat}) {
        Tabs[l] = std::make_unique<TddSeatAssignmentRangeDevExTab>(
            SeatForm->pgcDetails, l == saSection ? QStringLiteral("Sections") : l == saRow ? QStringLiteral("Rows") : QStringLiteral("Seats"));
        Tabs[l]->InitializeRangeType(l);
        Tabs[l]->OnTabChanged = [this](QObject*) { CopyGUIToObject_Qtys(); };
    }
    auto* f = SeatForm;
    for (int l = 0; l < 3; ++l) {
        QObject::connect(f->chk[l], &QCheckBox::stateChanged, f, [this] { SetTabsEnabled(); });
        // The length is taken over when editing ends, not on each keystroke, because
        // OnChangeLength refits the range texts and a half-typed number would alter them.
        QObject::connect(f->edtLength[l], &QLineEdit::editingFinished, f, [this, l] { OnChangeLength(l); });
        // The page caption follows the description while it is typed: "Table" gives "Table (s)".
        QObject::connect(f->edtDesc[l], &QLineEdit::textChanged, f, [this, l](const QString& text) {
            const int i = SeatForm->pgcDetails->indexOf(Tabs[l]->Form->tabBASE);
            if (i >= 0)
                SeatForm->pgcDetails->setTabText(i, text + QStringLiteral(" (s)"));
        });
    }
    // The page being opened is loaded again from the working copy. No edit is lost, since each one
    // has already been copied there.
    QObject::connect(f->pgcDetails, &QTabWidget::currentChanged, f, [this](int index) {
        for (auto& t : Tabs)
            if (SeatForm->pgcDetails->indexOf(t->Form->tabBASE) == index)
                t->InitializeSeatAssignment(&SeatAssignment);
    });
}

TddSeatAssignmentMod::~TddSeatAssignmentMod() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("Destroy"));
    FinalizeFormState();
    // Removing pages changes the current page. The handler for that goes through all Tabs and
    // would meet entries already reset, so signals are blocked first.
    SeatForm->pgcDetails->blockSignals(true);
    // The tabs use the form's page control in their destructors, so they go before the form.
    for (auto& t : Tabs)
        t.reset();
    delete SeatForm;
}

// The dialog edits a full copy. The caller's scheme is kept by pointer, has to outlive the dialog,
// and is written by Direct only after OK and a completed save.
void TddSeatAssignmentMod::InitializeModify(TSeatAssignment* sa) {
    SetModeModify();
    Original = sa;
    Object = sa;
    SeatAssignment.AssignAll(*sa);
}

// Clearing a level's check box hides its page and disables its fields but keeps its texts and
// ranges, so checking it again brings them back.
void TddSeatAssignmentMod::SetTabsEnabled() {
    for (int l = 0; l < 3; ++l) {
        const bool on = SeatForm->chk[l]->isChecked();
        Tabs[l]->SetTabEnabled(on);
        SeatForm->lblLength[l]->setEnabled(on);
        SeatForm->edtLength[l]->setEnabled(on);
        SeatForm->edtDesc[l]->setEnabled(on);
    }
}

// The field is rewritten with the number understood, so "abc" becomes 0. The tab refits its texts
// before the copy, so the working copy receives the fitted ones.
void TddSeatAssignmentMod::OnChangeLength(int level) {
    const int v = lengthOf(SeatForm->edtLength[level]->text());
    SeatForm->edtLength[level]->setText(QString::number(v));
    Tabs[level]->SetRangeLength(v, true);
    CopyGUIToObject_Qtys();
}

void TddSeatAssignmentMod::CopyGUIToObject_Qtys() {
    for (auto& t : Tabs)
        t->FinalizeSeatAssignment();
}

void TddSeatAssignmentMod::CopyObjectToGUI() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("CopyObjectToGUI"));
    auto* f = SeatForm;
    f->edtDescription->setText(SeatAssignment.Description());
    for (int l = 0; l < 3; ++l) {
        // The length is set before the ranges are loaded at the end, so they are fitted to the
        // right length there; refreshing now would be wasted work.
        Tabs[l]->SetRangeLength(SeatAssignment.Length(l), false);
        f->chk[l]->setChecked(SeatAssignment.Enabled(l));
        f->edtLength[l]->setText(QString::number(SeatAssignment.Length(l)));
        f->edtDesc[l]->setText(SeatAssignment.Text(LevelName(l) + QStringLiteral("Description")));
        const int i = f->pgcDetails->indexOf(Tabs[l]->Form->tabBASE);
        // Set directly because textChanged is raised only when the text differs: an empty
        // description put into an empty field would otherwise leave the old caption.
        f->pgcDetails->setTabText(i, SeatAssignment.Text(LevelName(l) + QStringLiteral("Description")) + QStringLiteral(" (s)"));
    }
    // Called explicitly because a check box whose state did not change raises no signal.
    SetTabsEnabled();
    // In modify mode the ranges came with the copy made in InitializeModify; only a scheme being
    // added that already has an ID still needs them.
    if (SeatAssignment.ID && IsAdd())
        SeatAssignment.LoadRanges();
    for (int l : {saSeat, saRow, saSection})
        Tabs[l]->InitializeSeatAssignment(&SeatAssignment);
}

void TddSeatAssignmentMod::CopyGUIToObject() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("CopyGUIToObject"));
    auto* f = SeatForm;
    for (int l = 0; l < 3; ++l) {
        SeatAssignment.SetFlag(LevelName(l) + QStringLiteral("Enabled"), f->chk[l]->isChecked());
        SeatAssignment.Set(LevelName(l) + QStringLiteral("Length"), lengthOf(f->edtLength[l]->text()));
        SeatAssignment.Set(LevelName(l) + QStringLiteral("Description"), f->edtDesc[l]->text());
    }
    SeatAssignment.Set(QStringLiteral("Description"), f->edtDescription->text());
    CopyGUIToObject_Qtys();
}

void TddSeatAssignmentMod::ValidateGUI() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("ValidateGUI"));
    TddBASEMod::ValidateGUI();
    // The checks below read the working copy, so it takes over the fields first.
    CopyGUIToObject();
    const QString d = SeatAssignment.Description();
    // The chain reports at most one fault of the description; 64 characters pass and 65 do not.
    if (d.isEmpty())
        ErrorList << QStringLiteral("Must enter a Description.");
    else if (SeatAssignmentNameExists(SeatAssignment.ID, d))
        ErrorList << QStringLiteral("Description already exists.");
    else if (d.size() > 64)
        ErrorList << QStringLiteral("Description must not be longer than 64 characters.");
    ErrorList << SeatAssignment.CheckRanges();
    // Length 4 passes and 5 is reported, for levels that are switched off as well.
    for (int l : {saSeat, saRow, saSection})
        if (SeatAssignment.Length(l) >= 5)
            ErrorList << LevelName(l) + QStringLiteral(" length must be less than 5.");
}

// Fills the form, runs it and saves only on OK. Any other result leaves Original as it was, since
// all edits went into the working copy.
int TddSeatAssignmentMod::Direct() {
    BeforeDirect();
    CopyObjectToGUI();
    const int result = FormShowModal();
    if (result == ::framework::bo::mrOK) {
        CopyGUIToObject();
        // A changed scheme reaches the tills of the locations already on it;
        // a new one has none yet.
        SeatAssignment.LocationUpdatePending = Original != nullptr;
        SeatAssignment.SaveAll();
        // Comes after SaveAll, so a save that throws leaves Original unchanged.
        if (Original)
            Original->AssignAll(SeatAssignment);
    }
    return result;
}

} // namespace modules::location
