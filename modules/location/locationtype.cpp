/*
 * Shows location types in a tree and edits them in a modal dialog; the corporate variant presents
 * them as report groups whose members are sites. The tab loads the rows into Types, filters them
 * and hands raw pointers to the tree, so the rows and Types have to be replaced together. Add and
 * modify run the dialog under a guard that turns exceptions into an error box, and then reload the
 * list. The dialog edits its own copy of the row and keeps the membership in three list boxes
 * whose entries carry location IDs. Nothing is written until an accepted OK reaches SaveType,
 * which stores the type first and then adjusts its member rows to match the lists.
 */
#include "modules/location/locationtype.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/bo/boservices.h"
#include "framework/bo/sharedtexts.h"
#include "modules/location/locationui.h"
#include "modules/location/moduleinterface.h"

using namespace modules::framework;

namespace modules::location {

namespace {
// Item data slot that holds the location's ID. The entry text differs from box to box, so the ID
// is what links an entry back to AllLocations through locationOf.
constexpr int kLocationRole = Qt::UserRole + 1;

// Runs one command and shows a std::exception as an error message instead of letting it escape
// into Qt's signal handling. Exceptions of other types still pass through. Whatever follows the
// guarded call runs even after a failure, which the add and modify commands use to reload
// regardless.
template <class F>
void guarded(F body) {
    try {
        body();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}
// Extended selection lets MoveEntries carry several rows over in one click.
QListWidget* listBox(QWidget* host, const char* name) {
    auto* l = new QListWidget(host);
    l->setObjectName(QLatin1String(name));
    l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return l;
}
QPushButton* button(QWidget* host, const char* name, const char* text) {
    auto* b = new QPushButton(QLatin1String(text), host);
    b->setObjectName(QLatin1String(name));
    return b;
}
} // namespace

// ---- tab ----------------------------------------------------------------------

TfrmLocationTypeDevExTab::TfrmLocationTypeDevExTab(QWidget* owner) : TfrmBASEDevExTreeListRvwTab(owner) {
    setObjectName(QStringLiteral("frmLocationTypeDevExTab"));
    auto* filters = new QHBoxLayout(pnlTabHeader);
    lblDepartment = new QLabel(QStringLiteral("Department"), pnlTabHeader);
    lblDepartment->setObjectName(QStringLiteral("lblDepartment"));
    cmbDepartment = new QComboBox(pnlTabHeader);
    cmbDepartment->setObjectName(QStringLiteral("cmbDepartment"));
    lblCode = new QLabel(QStringLiteral("Description"), pnlTabHeader);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    edtCode = new QLineEdit(pnlTabHeader);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    filters->addWidget(lblDepartment);
    filters->addWidget(cmbDepartment);
    filters->addWidget(lblCode);
    filters->addWidget(edtCode);
}

TddLocationTypeDevExTab::TddLocationTypeDevExTab() {
    CreateForm(form_);
    InitializeForm(form_, true);
    auto* f = form_;
    filling_ = true;
    Departments = std::make_unique<objects::venue::TmgrDepartment>();
    // A failed load is shown and construction goes on, since the filter combo is only an aid to
    // the list.
    guarded([this] { Departments->Load(); });
    Departments->GUI->LoadComboBoxWildcard(f->cmbDepartment, ::framework::bo::WILDCARDSTRINGNONE());
    filling_ = false;
    // Both filters reload on each change, so every typed character queries the rows again.
    // filling_ holds this back while code rather than the user is changing the combo.
    QObject::connect(f->edtCode, &QLineEdit::textChanged, f, [this] {
        if (!filling_)
            guarded([this] { ExecuteReloadData(); });
    });
    QObject::connect(f->cmbDepartment, &QComboBox::currentIndexChanged, f, [this] {
        if (!filling_)
            guarded([this] { ExecuteReloadData(); });
    });
    auto& d = *ListDirector;
    d.AddFieldInteger(QStringLiteral("LocationTypeLogicalID"), QStringLiteral("Logical ID"), 80, false);
    d.AddField(QStringLiteral("LocationTypeDescription"), QStringLiteral("Description"), 160, false);
    d.AddField(QStringLiteral("LocationTypeLocations"), Corporate() ? QStringLiteral("Site Names") : QStringLiteral("Locations"),
               160, false);
    d.SetAsNormalGrid();
    InitializeFormState(ModuleKey(QStringLiteral("LocationTypeRvw")));
    ActivateFormState();
    // The department filter is hidden, not left out: ExecuteReloadData and the state methods use
    // the combo in both variants.
    if (Corporate()) {
        f->lblDepartment->hide();
        f->cmbDepartment->hide();
    }
}

// Finalize has to run while the form still exists, so the form is deleted last.
TddLocationTypeDevExTab::~TddLocationTypeDevExTab() {
    Finalize();
    delete form_;
}

// Loads the types afresh and applies the filters in memory. A type has no department of its own;
// it gets one through its stock family. With department 3 chosen and families 7 and 9 belonging to
// it, a type of family 9 stays and one of family 4 is dropped, as is a type whose family is not
// found. A department of 0 or less switches this filter off.
void TddLocationTypeDevExTab::ExecuteReloadData() {
    const qint32 department = Departments->GUI->GetIDFromComboBox(form_->cmbDepartment);
    const QString code = form_->edtCode->text().trimmed();
    std::set<qint32> inDepartment;
    if (department > 0)
        for (auto& f : objects::rows::LoadRows<TRowOf<StockFamilySpec>>())
            if (f->Int(QStringLiteral("DepartmentID")) == department)
                inDepartment.insert(f->ID);
    // The tree's rows point into Types, so they go first; clearing Types before them would leave
    // the rows with dangling pointers.
    ListDirector->ClearRows();
    Types.clear();
    for (auto& t : objects::rows::LoadRows<TLocationType>()) {
        if (department > 0 && !inDepartment.count(t->Int(QStringLiteral("StockFamilyID"))))
            continue;
        if (!code.isEmpty() && !t->Description().contains(code, Qt::CaseInsensitive))
            continue;
        // In the corporate variant only logical IDs 1 to 1000 are listed: 1000 is shown, 0 and
        // 1001 are not.
        if (Corporate() && (t->LogicalID() < 1 || t->LogicalID() > 1000))
            continue;
        Types.push_back(std::move(t));
    }
    ExecuteRefreshData();
}

// Rebuilds the tree from Types without loading anything, so it shows the result of the last
// ExecuteReloadData.
void TddLocationTypeDevExTab::ExecuteRefreshData() {
    auto& d = *ListDirector;
    d.BeginUpdate();
    d.ClearRows();
    for (auto& t : Types) {
        d.AddRowGet();
        d.AddRowValueAsInteger(QStringLiteral("LocationTypeLogicalID"), t->LogicalID());
        d.AddRowValue(QStringLiteral("LocationTypeDescription"), t->Description());
        d.AddRowValue(QStringLiteral("LocationTypeLocations"), t->Text(QStringLiteral("ItemDescriptions")));
        // The row gets a plain pointer while Types keeps ownership. SelectedData casts it back, so
        // nothing but a TLocationType may be attached here.
        d.SetRowData(t.get());
    }
    d.EndUpdate(true);
    DoStatusBarProcedure(::framework::bo::THREAD_ROWS() + QString::number(Types.size()), false);
}

// The result belongs to Types and is valid only until the next ExecuteReloadData. Callers have to
// allow for null when no row is focused.
TLocationType* TddLocationTypeDevExTab::SelectedData() const {
    return static_cast<TLocationType*>(ListDirector->NodeObject(form_->dxReview->FocusedNode()));
}

void TddLocationTypeDevExTab::ExecuteAddItem() {
    guarded([this] {
        TddLocationTypeMod dialog(this);
        dialog.SetModeAdd();
        FlagFormOpen(QStringLiteral("frmLocationTypeMod"));
        // The open flag must be taken back on every way out, so any exception clears it and is
        // then passed on to the guard, which reports it.
        try {
            RunDialog ? RunDialog(dialog) : dialog.Direct();
        } catch (...) {
            FlagFormClose(QStringLiteral("frmLocationTypeMod"));
            throw;
        }
        FlagFormClose(QStringLiteral("frmLocationTypeMod"));
    });
    // Reloads after a cancel or a failure as well. It stands in a guard of its own so that an
    // error in the dialog does not skip it.
    guarded([this] { ExecuteReloadData(); });
}

void TddLocationTypeDevExTab::ExecuteModifyItem() {
    guarded([this] {
        TLocationType* t = SelectedData();
        if (!t)
            return;
        // Reads the row again so that the dialog starts from the stored values, not from those of
        // the last reload.
        t->LoadByID(t->ID);
        TddLocationTypeMod dialog(this);
        dialog.InitializeModify(t);
        // A report group counts as linked only if its from-location can still be loaded. With an
        // ID that no longer leads to a location it opens for normal editing.
        if (Corporate() && t->Int(QStringLiteral("TransferFromLocationID")) > 0 &&
            LoadLocation(t->Int(QStringLiteral("TransferFromLocationID"))))
            dialog.InitializeReadOnly();
        FlagFormOpen(QStringLiteral("frmLocationTypeMod"));
        try {
            RunDialog ? RunDialog(dialog) : dialog.Direct();
        } catch (...) {
            FlagFormClose(QStringLiteral("frmLocationTypeMod"));
            throw;
        }
        FlagFormClose(QStringLiteral("frmLocationTypeMod"));
    });
    // The dialog keeps a pointer to the selected row and writes to it on saving, and this reload
    // destroys that row. It therefore has to come after the dialog is gone.
    guarded([this] { ExecuteReloadData(); });
}

void TddLocationTypeDevExTab::ExecuteDeleteItem() {
    guarded([this] {
        TLocationType* t = SelectedData();
        if (!t)
            return;
        if (Corporate() && t->Int(QStringLiteral("TransferFromLocationID")) > 0 &&
            LoadLocation(t->Int(QStringLiteral("TransferFromLocationID")))) {
            ShowError(QStringLiteral("Cannot delete this report group.  It is linked to a template."));
            return;
        }
        // The rows that refer to the type go before the type itself, so a failure part way leaves
        // the type in place and the delete can be repeated.
        for (const auto& m : MembersOf(t->ID))
            DeleteRow(LocationTypeLocationSpec().table, m->ID);
        for (auto& link : objects::rows::LoadRows<TLocationLocationType>(
                 {{QStringLiteral("LocationTypeID"), ::framework::db::SqlInt(t->ID)}}))
            DeleteRow(LocationLocationTypeSpec().table, link->ID);
        DeleteRow(LocationTypeSpec().table, t->ID);
        // Comes last because it frees the object t points to.
        ExecuteReloadData();
    });
}

// Finds the clerk's department by way of the clerk type. A department above 0 is selected and both
// the label and the combo are locked; with 0 the filter is unlocked and keeps its current choice.
void TddLocationTypeDevExTab::ChangeSystemClerk() {
    qint32 department = 0;
    guarded([&] {
        objects::rows::TRowSpec clerk{QStringLiteral("tblClerk"), {{QStringLiteral("ClerkTypeID"), ::framework::db::TColumnKind::Integer, 0}}};
        objects::rows::TVenueRow c(clerk);
        if (SystemClerkLogicalID > 0 && c.LoadByID(qint32(SystemClerkLogicalID)))
            department = ClerkTypeDepartment(c.Int(QStringLiteral("ClerkTypeID")));
    });
    form_->lblDepartment->setEnabled(department <= 0);
    form_->cmbDepartment->setEnabled(department <= 0);
    if (department > 0)
        Departments->GUI->SetComboBoxByID(form_->cmbDepartment, department);
}

// Besides the tree's sort: the department filter's index. A clerk held to a
// department (the filter disabled) keeps that department.
void TddLocationTypeDevExTab::DefineAdditionalStateComponents() {
    TddBASEDevExRvwTab::DefineAdditionalStateComponents();
    if (ComponentState)
        KeepComboIndex(*ComponentState, form_->cmbDepartment);
}

void TddLocationTypeDevExTab::RestoreAdditionalStateComponents() {
    TddBASEDevExRvwTab::RestoreAdditionalStateComponents();
    if (!form_->cmbDepartment->isEnabled())
        return;
    // Restoring the index would otherwise start a reload through the combo's change signal. The
    // earlier value is put back, not plain false, so a caller that already holds the flag keeps
    // it.
    const bool was = filling_;
    filling_ = true;
    RestoreComboIndex(form_->cmbDepartment);
    filling_ = was;
}

// ---- dialog -------------------------------------------------------------------

TfrmLocationTypeMod::TfrmLocationTypeMod(QWidget* owner) : TfrmBASEDialog(owner) {
    setObjectName(QStringLiteral("frmLocationTypeMod"));
    setWindowTitle(QStringLiteral("Add/Modify Location Type"));
    auto* main = new QVBoxLayout(pnlDialogMain);
    auto* top = new QWidget(pnlDialogMain);
    top->setObjectName(QStringLiteral("pnlTop"));
    edtLogicalID = new QLineEdit(top);
    edtLogicalID->setObjectName(QStringLiteral("edtLogicalID"));
    edtDescription = new QLineEdit(top);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    cmbStockFamily = new QComboBox(top);
    cmbStockFamily->setObjectName(QStringLiteral("cmbStockFamily"));
    cmbTransferFromLocation = new QComboBox(top);
    cmbTransferFromLocation->setObjectName(QStringLiteral("cmbTransferFromLocation"));
    // The label names matter: the dialog director finds these labels by name to hide or disable
    // them together with their fields.
    AddRow(top, QStringLiteral("ID"), "lblLogicalID", edtLogicalID);
    AddRow(top, QStringLiteral("Description"), "lblDescription", edtDescription);
    AddRow(top, QStringLiteral("Stock Family"), "lblStockFamily", cmbStockFamily);
    AddRow(top, QStringLiteral("From Location"), "lblTransferFromLocation", cmbTransferFromLocation);
    main->addWidget(top);
    pgcDetails = new QTabWidget(pnlDialogMain);
    pgcDetails->setObjectName(QStringLiteral("pgcDetails"));
    main->addWidget(pgcDetails, 1);
    tabLocations = new QWidget(pgcDetails);
    tabLocations->setObjectName(QStringLiteral("tabBASE"));
    auto* grid = new QGridLayout(tabLocations);
    lbAvailable = listBox(tabLocations, "lbAvailable");
    lbSelected = listBox(tabLocations, "lbSelected");
    lbDefault = listBox(tabLocations, "lbDefault");
    auto* centre = new QWidget(tabLocations);
    centre->setObjectName(QStringLiteral("pnlTabCentre"));
    auto* buttons = new QVBoxLayout(centre);
    btnSelectSingle = button(centre, "btnSelectSingle", ">");
    btnUnselectSingle = button(centre, "btnUnselectSingle", "<");
    btnSelectAll = button(centre, "btnSelectAll", ">>");
    btnUnselectAll = button(centre, "btnUnselectAll", "<<");
    for (QPushButton* b : {btnSelectSingle, btnUnselectSingle, btnSelectAll, btnUnselectAll})
        buttons->addWidget(b);
    grid->addWidget(new QLabel(QStringLiteral("Available"), tabLocations), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Selected"), tabLocations), 0, 2);
    auto* defaultLabel = new QLabel(QStringLiteral("Default"), tabLocations);
    defaultLabel->setObjectName(QStringLiteral("lblDefault"));
    grid->addWidget(defaultLabel, 0, 3);
    grid->addWidget(lbAvailable, 1, 0);
    grid->addWidget(centre, 1, 1);
    grid->addWidget(lbSelected, 1, 2);
    grid->addWidget(lbDefault, 1, 3);
    pgcDetails->addTab(tabLocations, QStringLiteral("Locations"));
}

TddLocationTypeMod::TddLocationTypeMod(::framework::bo::TTabDirector* parentTab) : TddBASEMod(parentTab) {
    TypeForm = new TfrmLocationTypeMod(parentTab ? parentTab->TabForm.data() : nullptr);
    TypeForm->setWindowFlag(Qt::Window, true);
    TypeForm->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ::framework::bo::TDialogDirector::Form = TypeForm;
    InitializeFormState(TypeForm, ModuleKey(QStringLiteral("LocationTypeMod")));
    auto* f = TypeForm;
    // Entry 0 carries the ID 0, so "none" is stored as 0. CopyObjectToGUI also falls back to it
    // when a stored ID is not in the list.
    f->cmbStockFamily->addItem(::framework::bo::WILDCARDSTRINGNONE(), 0);
    for (auto& s : objects::rows::LoadRows<TRowOf<StockFamilySpec>>())
        f->cmbStockFamily->addItem(s->Description(), s->ID);
    f->cmbTransferFromLocation->addItem(::framework::bo::WILDCARDSTRINGNONE(), 0);
    // A warehouse is offered as from-location even if it is external, while external locations
    // cannot be members. The combo must be filled first, because the push_back moves l away.
    for (auto& l : LoadLocations(false)) {
        if (l->Flag(QStringLiteral("Warehouse")))
            f->cmbTransferFromLocation->addItem(l->DisplayString(), l->ID);
        if (!l->Flag(QStringLiteral("IsExternal")))
            AllLocations.push_back(std::move(l));
    }
    QObject::connect(f->btnSelectSingle, &QPushButton::clicked, f, [this, f] { MoveEntries(f->lbAvailable, f->lbSelected, false); });
    QObject::connect(f->btnUnselectSingle, &QPushButton::clicked, f, [this, f] { MoveEntries(f->lbSelected, f->lbAvailable, false); });
    QObject::connect(f->btnSelectAll, &QPushButton::clicked, f, [this, f] { MoveEntries(f->lbAvailable, f->lbSelected, true); });
    QObject::connect(f->btnUnselectAll, &QPushButton::clicked, f, [this, f] { MoveEntries(f->lbSelected, f->lbAvailable, true); });
    // A double click acts like the single-move button and so takes along every selected entry, not
    // just the one clicked.
    QObject::connect(f->lbAvailable, &QListWidget::itemDoubleClicked, f, [this, f] { MoveEntries(f->lbAvailable, f->lbSelected, false); });
    QObject::connect(f->lbSelected, &QListWidget::itemDoubleClicked, f, [this, f] { MoveEntries(f->lbSelected, f->lbAvailable, false); });
    if (Corporate()) {
        // The hidden fields still take part: the logical ID and the stock family are filled in by
        // CopyObjectToGUI and read back on saving.
        for (QWidget* w : {static_cast<QWidget*>(f->cmbStockFamily), static_cast<QWidget*>(f->cmbTransferFromLocation),
                           static_cast<QWidget*>(f->edtLogicalID)})
            w->hide();
        for (const char* n : {"lblStockFamily", "lblTransferFromLocation", "lblLogicalID"})
            if (QWidget* l = f->findChild<QWidget*>(QLatin1String(n)))
                l->hide();
        f->setWindowTitle(QStringLiteral("Add/Modify Report Group"));
        f->pgcDetails->setTabText(0, QStringLiteral("Sites"));
    } else {
        f->lbDefault->hide();
        f->findChild<QWidget*>(QStringLiteral("lblDefault"))->hide();
    }
}

TddLocationTypeMod::~TddLocationTypeMod() {
    FinalizeFormState();
    delete TypeForm;
}

// Edits go into Type, a working copy, so a cancel leaves the caller's row as it was. The row is
// not owned and must outlive the dialog, since SaveType copies the result back into it. For an
// add, Original stays null.
void TddLocationTypeMod::InitializeModify(TLocationType* type) {
    SetModeModify();
    Original = type;
    Object = type;
    Type.Assign(type);
}

// Disabling the buttons is not enough, because double clicks on the lists still reach MoveEntries;
// ReadOnly stops those.
void TddLocationTypeMod::InitializeReadOnly() {
    ReadOnly = true;
    TypeForm->edtDescription->setEnabled(false);
    TypeForm->findChild<QWidget*>(QStringLiteral("lblDescription"))->setEnabled(false);
    for (QPushButton* b : {TypeForm->btnSelectSingle, TypeForm->btnUnselectSingle, TypeForm->btnSelectAll, TypeForm->btnUnselectAll})
        b->setEnabled(false);
}

const TLocation* TddLocationTypeMod::locationOf(qint32 id) const {
    for (const auto& l : AllLocations)
        if (l->ID == id)
            return l.get();
    return nullptr;
}

// Available shows the bare description and the other boxes the display string, so an entry that
// changes boxes is built anew. Passing the box to the constructor appends the item and gives the
// box ownership.
void TddLocationTypeMod::addEntry(QListWidget* box, const TLocation& l) {
    QString text = box == TypeForm->lbAvailable ? l.Description() : l.DisplayString();
    if (Corporate() && l.LogicalID() < 1000)
        text += QStringLiteral(" (template)");
    auto* item = new QListWidgetItem(text, box);
    item->setData(kLocationRole, l.ID);
}

void TddLocationTypeMod::CopyObjectToGUI() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("CopyObjectToGUI"));
    // A new type receives its logical ID when the dialog opens, before anything is stored.
    if (Type.LogicalID() <= 0)
        Type.Set(QStringLiteral("LogicalID"), NextLocationTypeLogicalID());
    auto* f = TypeForm;
    f->edtLogicalID->setText(QString::number(Type.LogicalID()));
    f->edtDescription->setText(Type.Description());
    const int family = f->cmbStockFamily->findData(Type.Int(QStringLiteral("StockFamilyID")));
    f->cmbStockFamily->setCurrentIndex(family < 0 ? 0 : family);
    if (!Corporate()) {
        const int from = f->cmbTransferFromLocation->findData(Type.Int(QStringLiteral("TransferFromLocationID")));
        f->cmbTransferFromLocation->setCurrentIndex(from < 0 ? 0 : from);
    }
    // Maps each member's location ID to its DefaultAdded flag. In the corporate variant flagged
    // members go to Default and the rest to Selected; otherwise all members go to Selected. A type
    // not yet stored has ID 0 and starts with no members.
    std::map<qint32, bool> members;
    if (Type.ID)
        for (const auto& m : MembersOf(Type.ID))
            members[m->Int(QStringLiteral("LocationID"))] = m->Flag(QStringLiteral("DefaultAdded"));
    f->lbAvailable->clear();
    f->lbSelected->clear();
    f->lbDefault->clear();
    for (const auto& l : AllLocations) {
        auto it = members.find(l->ID);
        if (it == members.end())
            addEntry(f->lbAvailable, *l);
        else if (Corporate() && it->second)
            addEntry(f->lbDefault, *l);
        else
            addEntry(f->lbSelected, *l);
    }
}

void TddLocationTypeMod::MoveEntries(QListWidget* from, QListWidget* to, bool all) {
    if (ReadOnly)
        return;
    // Runs backwards because taking an item out shifts those after it. Entries are appended as
    // they are met, so A, B, C arrive as C, B, A.
    for (int i = from->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = from->item(i);
        if (!all && !item->isSelected())
            continue;
        const TLocation* l = locationOf(item->data(kLocationRole).toInt());
        if (!l)
            continue;
        addEntry(to, *l);
        // takeItem hands ownership to the caller, hence the delete.
        delete from->takeItem(i);
    }
    RecomputeDefaults();
}

// Works out Default from scratch after each move: all its entries return to Available, then each
// template in Selected draws its sites out again. With template 12 selected, site 1005 whose
// copied logical ID is 12 goes to Default; once the template is unselected, the site is back in
// Available. Sites picked by hand stay in Selected, as only Available is searched.
void TddLocationTypeMod::RecomputeDefaults() {
    if (!Corporate() || ReadOnly)
        return;
    auto* f = TypeForm;
    while (f->lbDefault->count() > 0) {
        const TLocation* l = locationOf(f->lbDefault->item(0)->data(kLocationRole).toInt());
        delete f->lbDefault->takeItem(0);
        if (l)
            addEntry(f->lbAvailable, *l);
    }
    for (int s = 0; s < f->lbSelected->count(); ++s) {
        const TLocation* templ = locationOf(f->lbSelected->item(s)->data(kLocationRole).toInt());
        // Logical IDs below 1000 are templates and those above 1000 are sites; 1000 itself is
        // treated as neither here.
        if (!templ || templ->LogicalID() >= 1000)
            continue;
        for (int i = 0; i < f->lbAvailable->count();) {
            const TLocation* site = locationOf(f->lbAvailable->item(i)->data(kLocationRole).toInt());
            if (site && site->CopiedLogicalID() == templ->LogicalID() && site->LogicalID() > 1000) {
                delete f->lbAvailable->takeItem(i);
                addEntry(f->lbDefault, *site);
                // The removal has shifted the list, so the scan starts over. It ends because each
                // restart leaves Available one entry shorter.
                i = 0;
            } else {
                ++i;
            }
        }
    }
}

void TddLocationTypeMod::ValidateGUI() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("ValidateGUI"));
    TddBASEMod::ValidateGUI();
    const QString d = TypeForm->edtDescription->text().trimmed();
    if (d.isEmpty())
        ErrorList << QStringLiteral("Must enter a Description.");
    else if (LocationTypeNameExists(Type.ID, d))
        ErrorList << QStringLiteral("Description already exists. ");
    // Checked apart from the tests above, so a long duplicate reports both errors. 64 characters
    // pass, 65 do not.
    if (d.size() > 64)
        ErrorList << QStringLiteral("Description must not be longer than 64 characters.");
}

void TddLocationTypeMod::CopyGUIToObject() {
    auto* f = TypeForm;
    bool ok = false;
    const int logical = f->edtLogicalID->text().trimmed().toInt(&ok);
    // Text that is not a number is stored as 0.
    Type.Set(QStringLiteral("LogicalID"), ok ? logical : 0);
    Type.Set(QStringLiteral("Description"), f->edtDescription->text());
    Type.Set(QStringLiteral("StockFamilyID"), f->cmbStockFamily->currentData().toInt());
    // The corporate variant never sets this combo from the row, so reading it would overwrite the
    // link with 0. ExecuteModifyItem and ExecuteDeleteItem rely on that link to recognise a
    // template's report group.
    if (!Corporate())
        Type.Set(QStringLiteral("TransferFromLocationID"), f->cmbTransferFromLocation->currentData().toInt());
}

// Set the mode, and the row for a modify, before calling this, as the form is filled from Type
// here. Any result other than mrOK returns without saving.
int TddLocationTypeMod::Direct() {
    BeforeDirect();
    CopyObjectToGUI();
    const int result = FormShowModal();
    if (result == ::framework::bo::mrOK)
        SaveType();
    return result;
}

void TddLocationTypeMod::SaveType() {
    CopyGUIToObject();
    // Stored first because the member rows below need the type's ID.
    Type.Store();
    std::set<qint32> collected;
    for (QListWidget* box : {TypeForm->lbSelected, TypeForm->lbDefault})
        for (int i = 0; i < box->count(); ++i)
            collected.insert(box->item(i)->data(kLocationRole).toInt());
    // Only the differences are written. With stored members 4 and 7 and lists holding 7 and 9, the
    // row for 4 is deleted, 7 keeps its row and its DefaultAdded flag, and 9 gets a new row with
    // the flag off.
    std::set<qint32> kept;
    for (const auto& m : MembersOf(Type.ID)) {
        const qint32 l = m->Int(QStringLiteral("LocationID"));
        if (!collected.count(l))
            DeleteRow(LocationTypeLocationSpec().table, m->ID);
        else
            kept.insert(l);
    }
    for (qint32 l : collected) {
        if (kept.count(l))
            continue;
        TLocationTypeLocation m;
        m.Set(QStringLiteral("LocationTypeID"), Type.ID);
        m.Set(QStringLiteral("LocationID"), l);
        m.SetFlag(QStringLiteral("DefaultAdded"), false);
        m.Store();
    }
    // Runs once the type and its member rows are in their final state.
    SaveLocationType(Type, Corporate());
    if (Original)
        Original->Assign(&Type);
}

} // namespace modules::location
