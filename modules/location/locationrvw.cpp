/*
 * Runs the locations dialog: a filtered list of locations in one variant, a tree of templates and
 * their sites with a recycle bin in the corporate one. The dialog builds its tabs once and reloads
 * the active one when the tab changes. A tab keeps the rows it reads in members and gives its list
 * or tree raw pointers to them, so the view must be cleared before those members change. Commands
 * take the object behind the selected row, store the change and reload, after which the old
 * pointers are dead. Failures in commands end in guarded, which shows them.
 */
#include "modules/location/locationrvw.h"

#include <tuple>
#include <algorithm>
#include <map>
#include <QComboBox>
#include <QDateTime>
#include <QDropEvent>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "framework/app/appmgr.h"
#include "framework/bo/sharedtexts.h"
#include "framework/common/common.h"
#include "platform/datetime.h"
#include "modules/location/locationmodify.h"
#include "modules/location/locationtype.h"
#include "modules/location/locationui.h"
#include "modules/location/moduleinterface.h"
#include "modules/location/seatassignment.h"
#include "modules/location/sitemod.h"
#include "objects/venue/systemoption.h"

using namespace modules::framework;
using objects::rows::TRowLoadError;

namespace modules::location {

namespace {
// The native handle of the widget's top-level window, passed on as the owner of the library's
// modal dialog; 0 when there is no widget.
uintptr_t handleOf(QWidget* w) { return w ? uintptr_t(w->window()->winId()) : 0; }

// Runs a command body and shows its exception as an error. A throw abandons the rest of the body,
// but the code after the guarded call still runs, so steps that must happen in either case, such
// as clearing a form flag, stand outside it. Only exceptions derived from std::exception are
// caught.
template <class F>
void guarded(F body) {
    try {
        body();
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

QString yesNo(bool b) { return ::framework::TCommonConvert().BooleanToFullString(b); }

// An ID of 0 or less means no location and costs no read. A load error passes through to the
// caller, unlike in nameOf below.
QString descriptionOf(qint32 id) {
    if (id <= 0)
        return {};
    auto l = LoadLocation(id);
    return l ? l->Description() : QString();
}

// Reads one text column of one row through a row kind declared on the spot. A failed load gives an
// empty text here, so one lookup that fails leaves a blank cell and the rest of the list still
// fills.
QString nameOf(const QString& table, const QString& column, qint32 id) {
    if (id <= 0)
        return {};
    objects::rows::TRowSpec spec{table, {{column, ::framework::db::TColumnKind::Text, 50}}};
    objects::rows::TVenueRow row(spec);
    try {
        return row.LoadByID(id) ? row.Text(column) : QString();
    } catch (const TRowLoadError&) {
        return {};
    }
}
} // namespace

// ---- forms --------------------------------------------------------------------

TfrmLocationModuleRvw::TfrmLocationModuleRvw(QWidget* owner) : TfrmBASEPageControlDialog(owner) {
    setObjectName(QStringLiteral("frmLocationModuleRvw"));
    setWindowTitle(QStringLiteral("Locations"));
}

TfrmLocationRvwTab::TfrmLocationRvwTab(QWidget* owner) : TfrmBASEOrpheusRvwTab(owner) {
    setObjectName(QStringLiteral("frmLocationRvwTab"));
    pgcPageControl->setTabText(0, QStringLiteral("Locations"));
    auto* header = new QVBoxLayout(pnlTabHeader);
    pnlFilters = new QFrame(pnlTabHeader);
    pnlFilters->setObjectName(QStringLiteral("pnlFilters"));
    auto* filters = new QHBoxLayout(pnlFilters);
    lblCode = new QLabel(QStringLiteral("Code"), pnlFilters);
    lblCode->setObjectName(QStringLiteral("lblCode"));
    edtCode = new QLineEdit(pnlFilters);
    edtCode->setObjectName(QStringLiteral("edtCode"));
    lblDepartment = new QLabel(QStringLiteral("Department"), pnlFilters);
    lblDepartment->setObjectName(QStringLiteral("lblDepartment"));
    cmbDepartment = new QComboBox(pnlFilters);
    cmbDepartment->setObjectName(QStringLiteral("cmbDepartment"));
    filters->addWidget(lblCode);
    filters->addWidget(edtCode);
    filters->addWidget(lblDepartment);
    filters->addWidget(cmbDepartment);
    header->addWidget(pnlFilters);
    pnlAreaData = new QFrame(pnlTabHeader);
    pnlAreaData->setObjectName(QStringLiteral("pnlAreaData"));
    edtArea = new QLineEdit(pnlAreaData);
    edtArea->setObjectName(QStringLiteral("edtArea"));
    edtArea->setReadOnly(true);
    cmbAreaCopy = new QComboBox(pnlAreaData);
    cmbAreaCopy->setObjectName(QStringLiteral("cmbAreaCopy"));
    AddRow(pnlAreaData, QStringLiteral("Location"), "lblArea", edtArea);
    AddRow(pnlAreaData, QStringLiteral("Copy Data from Master Location"), "lblAreaCopy", cmbAreaCopy);
    header->addWidget(pnlAreaData);
    // Hidden until a location is selected; CopySelectedToDataPanel then fills and shows it.
    pnlAreaData->hide();
    pnlReviewButtonCopy->show();
}

// ---- the dialog ---------------------------------------------------------------

TddLocationModuleRvw::TddLocationModuleRvw(QWidget* owner) {
    DialogForm = new TfrmLocationModuleRvw(owner);
    // Qt::Window makes the form a top-level window of its own even though it has a parent.
    if (owner)
        DialogForm->setWindowFlag(Qt::Window, true);
    Form = DialogForm;
    ::framework::bo::TDialogDirector::Form = DialogForm;
    QTabWidget* pages = DialogForm->pgcPseudoForms;
    const bool corporate = Corporate();
    // The tabs report through these callbacks: status texts and the opening and closing of forms
    // go to the dialog's own handlers.
    auto connectTab = [this](TddTabBase& tab) {
        tab.InitializeStatusBarProc([this](const QString& text, bool busy) { SetStatusBar(text, busy); });
        tab.OnFormOpened = [this](QObject* s, const QString& n) { OnTabFormOpen(s, n); };
        tab.OnFormClosed = [this](QObject* s, const QString& n) { OnTabFormClose(s, n); };
    };
    // All four tab objects exist in both variants, because OnTabChange and InitializeSystemClerk
    // call them without a null test. The variant decides only which of them get a page in the tab
    // control.
    LocationsTab = std::make_unique<TddLocationRvwTab>();
    if (!corporate) {
        LocationsTab->InitializePC(pages);
        connectTab(*LocationsTab);
        SetTabEnabled(QStringLiteral("ddLocation"), LocationsTab->TabFormOf()->tabBASE);
    }
    SitesTab = std::make_unique<TddSiteDevExTab>();
    if (corporate) {
        SitesTab->InitializePC(pages);
        connectTab(*SitesTab);
        SitesTab->InitializeCaption(QStringLiteral("&Sites"));
        SitesTab->OnTabChanged = [this](QObject* s) { OnTabChange(s); };
    }
    TypesTab = std::make_unique<TddLocationTypeDevExTab>();
    TypesTab->InitializePC(pages);
    connectTab(*TypesTab);
    TypesTab->InitializeCaption(corporate ? QStringLiteral("&Report Groups") : QStringLiteral("Location &Types"));
    SetTabEnabled(objects::kLocationTypeTab, TypesTab->TabFormOf()->tabBASE);
    SeatsTab = std::make_unique<TddSeatAssignmentRvwTab>();
    if (!corporate) {
        SeatsTab->InitializePC(pages);
        connectTab(*SeatsTab);
        SeatsTab->InitializeCaption(QStringLiteral("&Seat Assignment"));
    }
    InitializeFormState(DialogForm, ModuleKey());
    ActivateFormState();
    if (corporate && ::framework::AppMgr) {
        const auto& v = *::framework::AppMgr->VersionDirector;
        DialogForm->setWindowTitle(QStringLiteral("Site Manager (") + v.VersionAsString() + QLatin1Char('.') +
                                   v.BuildAsString() + QLatin1Char(')'));
    }
    // Connected last, so that adding pages, hiding them and restoring the form state above do not
    // load any tab's data.
    QObject::connect(pages, &QTabWidget::currentChanged, DialogForm, [this] { OnTabChange(nullptr); });
}

TddLocationModuleRvw::~TddLocationModuleRvw() {
    // The pages go back to the dialog form first, so that they are deleted with it and not left
    // behind in the embedding parent.
    RestorePages();
    FinalizeFormState();
    // Removing the tabs' pages can change the current page, and the handler of that signal uses
    // the tab objects being deleted here.
    if (DialogForm)
        DialogForm->pgcPseudoForms->blockSignals(true);
    SitesTab.reset();
    LocationsTab.reset();
    TypesTab.reset();
    SeatsTab.reset();
    delete DialogForm;
}

// Hides the page of a tab whose availability row says no. The flag starts as true, so a lookup
// that fails shows its error and leaves the tab visible.
void TddLocationModuleRvw::SetTabEnabled(const QString& tabName, QWidget* sheet) {
    bool available = true;
    guarded([&] { available = TabAvailable(tabName); });
    if (available || !DialogForm)
        return;
    QTabWidget* pages = DialogForm->pgcPseudoForms;
    const int i = pages->indexOf(sheet);
    if (i >= 0 && pages->isTabVisible(i))
        pages->setTabVisible(i, false);
    sheet->setProperty("Tag", 99);
}

// Reloads the page that has come to the front, so that it shows what the other tabs have stored
// meanwhile. The sites tree is saved and emptied on each change, also when another tab opens, and
// fills again when its own page becomes active. changing_ stops a page change set off by the
// reload from starting a second one.
void TddLocationModuleRvw::OnTabChange(QObject* sender) {
    if (changing_ || !DialogForm)
        return;
    changing_ = true;
    guarded([&] {
        SitesTab->ExternalSaveExpandedNode();
        QWidget* active = DialogForm->pgcPseudoForms->currentWidget();
        if (active == LocationsTab->TabFormOf()->tabBASE)
            LocationsTab->ExecuteReloadDataFromExternal();
        else if (active == SitesTab->TabFormOf()->tabBASE)
            SitesTab->ExecuteReloadDataFromExternal();
        else if (active == TypesTab->TabFormOf()->tabBASE)
            TypesTab->ExecuteReloadDataFromExternal();
        else if (active == SeatsTab->TabFormOf()->tabBASE)
            SeatsTab->ExecuteReloadDataFromExternal();
    });
    TddBASEModuleRvw::OnTabChange(sender);
    changing_ = false;
}

void TddLocationModuleRvw::InitializeSystemClerk(int32_t clerkID) {
    LocationsTab->InitializeSystemClerk(clerkID);
    TypesTab->InitializeSystemClerk(clerkID);
}

// Lends the tab control to another parent and loads the active page, since moving it sets off no
// tab change. Embedded records the loan, so that RestorePages can undo it before the form is
// destroyed.
void TddLocationModuleRvw::EmbedPages(QWidget* parent) {
    QTabWidget* pages = DialogForm->pgcPseudoForms;
    pages->setParent(parent);
    if (parent->layout())
        parent->layout()->addWidget(pages);
    pages->show();
    Embedded = true;
    OnTabChange(nullptr);
}

// Does nothing unless the pages are lent out, so the destructor can call it in either case.
void TddLocationModuleRvw::RestorePages() {
    if (!Embedded || !DialogForm)
        return;
    QTabWidget* pages = DialogForm->pgcPseudoForms;
    pages->setParent(DialogForm->pnlMain);
    if (DialogForm->pnlMain->layout())
        DialogForm->pnlMain->layout()->addWidget(pages);
    Embedded = false;
}

// ---- locations tab ------------------------------------------------------------

TddLocationRvwTab::TddLocationRvwTab() {
    CreateForm(form_);
    InitializeForm(form_);
    auto* f = form_;
    // Both filters reload at each change, but not while filling_ is set: loading and sorting the
    // department box below changes its index too.
    QObject::connect(f->edtCode, &QLineEdit::textChanged, f, [this] {
        if (!filling_)
            guarded([this] { ExecuteReloadData(); });
    });
    QObject::connect(f->cmbDepartment, &QComboBox::currentIndexChanged, f, [this] {
        if (!filling_)
            guarded([this] { ExecuteReloadData(); });
    });
    // The activated signal comes only from a choice of the user, so refilling the box in
    // CopySelectedToDataPanel does not ask for confirmation.
    QObject::connect(f->cmbAreaCopy, &QComboBox::activated, f, [this] { guarded([this] { OnSelectCopyLocation(); }); });
    QObject::connect(f->odvReview->selectionModel(), &QItemSelectionModel::currentChanged, f,
                     [this] { ExecuteSelectItem(); });
    filling_ = true;
    Departments = std::make_unique<objects::venue::TmgrDepartment>();
    guarded([this] { Departments->Load(); });
    Departments->GUI->LoadComboBoxWildcard(f->cmbDepartment, ::framework::bo::WILDCARDSTRINGNONE());
    // Sorting moves the entries, so the place of the wildcard is looked up by its text afterwards
    // and not taken from the order of loading.
    f->cmbDepartment->model()->sort(0);
    f->cmbDepartment->setCurrentIndex(f->cmbDepartment->findText(::framework::bo::WILDCARDSTRINGNONE()));
    filling_ = false;
    SetupReportView();
    InitializeFormState(ModuleKey(QStringLiteral("LocationRvw")));
    ActivateFormState();
    if (Corporate()) {
        f->pnlAreaData->hide();
        f->lblDepartment->hide();
        f->cmbDepartment->hide();
    }
}

TddLocationRvwTab::~TddLocationRvwTab() {
    Finalize();
    delete form_;
}

// Declares the columns. PopulateReportView fills them by name and tests the variant in the same
// way, so a column added or made conditional here needs the same change there.
void TddLocationRvwTab::SetupReportView() {
    const bool corporate = Corporate();
    auto& d = *ListDirector;
    d.ClearFields();
    d.AddFieldInteger(QStringLiteral("LogicalID"), QStringLiteral("Logical ID"), 80, false);
    d.AddField(QStringLiteral("Description"), corporate ? QStringLiteral("Site Code") : QStringLiteral("Location Code"), 120, false);
    d.AddField(QStringLiteral("Name"), corporate ? QStringLiteral("Site Name") : QStringLiteral("Location Name"), 120, false);
    d.AddField(QStringLiteral("DefaultPriceLevel"), QStringLiteral("Default Price Level"), 80, false);
    if (!corporate) {
        d.AddField(QStringLiteral("CopiedLocation"), QStringLiteral("Copied From"), 80, false);
        d.AddField(QStringLiteral("TransferFrom"), QStringLiteral("Transfer From"), 80, false);
        d.AddField(QStringLiteral("MasterWorkstation"), QStringLiteral("Master Workstation"), 80, false);
        d.AddField(QStringLiteral("MasterTill"), QStringLiteral("Master Till"), 80, false);
    }
    d.AddField(QStringLiteral("StockFamily"), QStringLiteral("Family"), 80, false);
    if (!corporate) {
        d.AddField(QStringLiteral("HasWorksheet"), QStringLiteral("Worksheet"), 50, false);
        d.AddField(QStringLiteral("Retail"), QStringLiteral("Retail"), 50, false);
        d.AddField(QStringLiteral("Warehouse"), QStringLiteral("Warehouse"), 50, false);
    }
    SetupReportViewDefaults();
}

// The default view gets its columns in the order given here. LogicalID and Name are declared as
// fields but left out of it.
void TddLocationRvwTab::SetupReportViewDefaults() {
    auto& d = *ListDirector;
    d.ClearViews();
    d.AddView(QStringLiteral("Default"), QString());
    QStringList fields = {QStringLiteral("Description"), QStringLiteral("DefaultPriceLevel")};
    if (!Corporate())
        fields << QStringLiteral("MasterTill") << QStringLiteral("CopiedLocation") << QStringLiteral("MasterWorkstation")
               << QStringLiteral("TransferFrom") << QStringLiteral("HasWorksheet") << QStringLiteral("Retail")
               << QStringLiteral("Warehouse");
    fields << QStringLiteral("StockFamily");
    for (const QString& f : fields)
        d.AddViewField(QStringLiteral("Default"), f);
    d.SetView(QStringLiteral("Default"));
}

// Reads the locations, applies the filters and hands what remains to ExecuteRefreshData. The
// selected ID is noted first, because clearing the rows loses the selection.
void TddLocationRvwTab::ExecuteReloadData() {
    const qint32 department = Departments->GUI->GetIDFromComboBox(form_->cmbDepartment);
    const QString code = form_->edtCode->text().trimmed();
    if (const TLocation* was = SelectedData())
        keepSelected_ = was->ID;
    // The rows go before the objects they carry.
    ListDirector->ClearRows();
    // Stock families of the department, and every family that exists.
    std::set<qint32> inDepartment, families;
    // Needed only when a department is chosen. For department 3, a location whose family belongs
    // to department 4 drops out, while one with no family, or with a family ID that no row has,
    // stays in the list.
    if (department > 0)
        for (auto& f : objects::rows::LoadRows<TRowOf<StockFamilySpec>>()) {
            families.insert(f->ID);
            if (f->Int(QStringLiteral("DepartmentID")) == department)
                inDepartment.insert(f->ID);
        }
    Locations.clear();
    for (auto& l : LoadLocations(false)) {
        if (l->Flag(QStringLiteral("IsExternal")))
            continue;
        if (department > 0) {
            const qint32 family = l->Int(QStringLiteral("StockFamilyID"));
            if (family > 0 && families.count(family) && !inDepartment.count(family))
                continue;
        }
        // A part of the code is enough and letter case does not matter: "bar" finds "Main Bar".
        if (!code.isEmpty() && !l->Description().contains(code, Qt::CaseInsensitive))
            continue;
        // The corporate variant keeps templates only, the logical IDs 1 to 1000.
        if (Corporate() && (l->LogicalID() < 1 || l->LogicalID() > 1000))
            continue;
        Locations.push_back(std::move(l));
    }
    ExecuteRefreshData();
}

// Rebuilds the rows from Locations without reading that list again. After a reload keepSelected_
// already holds the ID; when called directly, as by OnSelectCopyLocation, the old rows are still
// there and the ID is read from them.
void TddLocationRvwTab::ExecuteRefreshData() {
    DoStatusBarProcedure(::framework::bo::THREAD_LOADING(), true);
    // The selected location stays selected.
    if (!keepSelected_)
        if (const TLocation* was = SelectedData())
            keepSelected_ = was->ID;
    const qint32 selectedID = keepSelected_;
    // Used once, so that a later refresh does not jump back to an old selection.
    keepSelected_ = 0;
    ListDirector->BeginUpdate();
    PopulateReportView();
    ListDirector->EndUpdate(true);
    // The location is found again by its ID, as its row number may have changed. If the filters
    // have removed it, no row matches and none is set here.
    for (int r = 0; selectedID && r < form_->odvReview->Model()->rowCount(); ++r)
        if (static_cast<TLocation*>(ListDirector->RowObject(r))->ID == selectedID)
            form_->odvReview->SetCurrentRow(r);
    DoStatusBarProcedure(::framework::bo::THREAD_ROWS() + QString::number(Locations.size()), false);
}

// One row per location, each value going to the row added last. The names behind the ID columns
// are loaded one by one for each row, so the cost grows with the length of the list.
void TddLocationRvwTab::PopulateReportView() {
    auto& d = *ListDirector;
    d.ClearRows();
    for (auto& l : Locations) {
        d.AddRow();
        d.AddRowValueAsInteger(QStringLiteral("LogicalID"), l->LogicalID());
        d.AddRowValue(QStringLiteral("Description"), l->Description());
        d.AddRowValue(QStringLiteral("Name"), l->Text(QStringLiteral("LongDescription")));
        d.AddRowValue(QStringLiteral("DefaultPriceLevel"),
                      nameOf(QStringLiteral("tblPriceLevel"), QStringLiteral("Description"), l->Int(QStringLiteral("DefaultPriceLevelID"))));
        if (!Corporate()) {
            QString copied;
            // The master is looked up by logical ID, since CopiedLogicalID holds that and not a
            // row ID.
            if (l->CopiedLogicalID() > 0)
                if (auto m = LoadLocationByLogicalID(l->CopiedLogicalID()))
                    copied = m->Description();
            d.AddRowValue(QStringLiteral("CopiedLocation"), copied);
            QString from = descriptionOf(l->Int(QStringLiteral("TransferFromLocationID")));
            // The second source is added only when it is set, giving for example "Cellar, Main
            // Store".
            if (l->Int(QStringLiteral("TransferFromLocationID2")) > 0)
                from += QStringLiteral(", ") + descriptionOf(l->Int(QStringLiteral("TransferFromLocationID2")));
            d.AddRowValue(QStringLiteral("TransferFrom"), from);
            d.AddRowValue(QStringLiteral("MasterWorkstation"),
                          nameOf(QStringLiteral("tblWorkstation"), QStringLiteral("ComputerName"), l->Int(QStringLiteral("MasterWorkstationID"))));
            d.AddRowValue(QStringLiteral("MasterTill"),
                          nameOf(QStringLiteral("tblTill"), QStringLiteral("Description"), l->Int(QStringLiteral("MasterTillID"))));
            d.AddRowValue(QStringLiteral("HasWorksheet"), yesNo(l->Flag(QStringLiteral("HasWorksheet"))));
            d.AddRowValue(QStringLiteral("Retail"), yesNo(l->Flag(QStringLiteral("Retail"))));
            d.AddRowValue(QStringLiteral("Warehouse"), yesNo(l->Flag(QStringLiteral("Warehouse"))));
        }
        d.AddRowValue(QStringLiteral("StockFamily"),
                      nameOf(QStringLiteral("tblStockFamily"), QStringLiteral("Description"), l->Int(QStringLiteral("StockFamilyID"))));
        // The row only borrows the pointer, which Locations owns; SelectedData casts it back to
        // TLocation, so no other kind of object may be stored here.
        d.SetRowData(l.get());
    }
}

// Null without a current row. The pointer belongs to Locations and is dead after the next reload.
TLocation* TddLocationRvwTab::SelectedData() const {
    const int row = form_->odvReview->CurrentRow();
    return row < 0 ? nullptr : static_cast<TLocation*>(ListDirector->RowObject(row));
}

// ID 0 asks the library for a new location. The list reloads whatever the answer, and the form
// flag is cleared outside guarded so that it also ends after an error.
void TddLocationRvwTab::ExecuteAddItem() {
    FlagFormOpen(QStringLiteral("LocationAdd"));
    guarded([this] {
        InvokeModule(handleOf(form_), 0);
        ExecuteReloadData();
    });
    FlagFormClose(QStringLiteral("LocationAdd"));
}

// The reload destroys the object l points at, so the library is called first and nothing uses l
// afterwards. Without a selection only the form flag is set and cleared.
void TddLocationRvwTab::ExecuteModifyItem() {
    FlagFormOpen(QStringLiteral("LocationAdd"));
    guarded([this] {
        if (TLocation* l = SelectedData()) {
            InvokeModule(handleOf(form_), l->ID);
            ExecuteReloadData();
        }
    });
    FlagFormClose(QStringLiteral("LocationAdd"));
}

void TddLocationRvwTab::ExecuteDeleteItem() {
    guarded([this] {
        TLocation* l = SelectedData();
        if (!l)
            return;
        // A location in an open event is refused before the question is asked.
        if (IsInOpenEvent(l->ID)) {
            Inform(QStringLiteral("An event is open with this location"));
            return;
        }
        if (!Confirm(QStringLiteral("Are you sure you wish to delete the location ") + Quoted(l->Description()) +
                     QStringLiteral(" ?")))
            return;
        SoftDeleteLocation(*l);
        ExecuteReloadData();
    });
}

// Makes an independent duplicate of the selected location under the lowest free logical ID of the
// range, described for example as "Copy of Bar".
void TddLocationRvwTab::ExecuteCopyItem() {
    guarded([this] {
        TLocation* l = SelectedData();
        if (!l)
            return;
        TLocation copy;
        copy.Assign(l);
        // Assign takes over the original's data; ID 0 makes the duplicate a new row, so that
        // storing it does not overwrite the original.
        copy.ID = 0;
        copy.Set(QStringLiteral("LogicalID"), UnusedLocationLogicalID(1, 255));
        copy.Set(QStringLiteral("Description"), QStringLiteral("Copy of ") + l->Description());
        // The duplicate follows no master, even when the original does.
        copy.Set(QStringLiteral("CopiedLogicalID"), 0);
        // Stored before its lists, whose new rows must refer to the ID of the stored copy.
        copy.Store();
        CopyOwnedLists(*l, copy);
        ExecuteReloadData();
    });
}

void TddLocationRvwTab::ExecuteSelectItem() {
    TddBASERvwTab::ExecuteSelectItem();
    guarded([this] { CopySelectedToDataPanel(); });
}

// Fills the panel that ties the selected location to a master. It does nothing in the corporate
// variant or without a selection, so the panel then keeps its former state.
void TddLocationRvwTab::CopySelectedToDataPanel() {
    TLocation* l = SelectedData();
    if (Corporate() || !l)
        return;
    form_->pnlAreaData->show();
    MasterCandidates.clear();
    bool copied = false;
    // Read afresh and not taken from Locations, because a copy hidden by the filters still counts
    // in the test below.
    LocationList all = LoadLocations(false);
    for (auto& other : all)
        copied = copied || (other->ID != l->ID && other->CopiedLogicalID() == l->LogicalID());
    // A location that others copy gets no candidates, which keeps copies one level deep. If B
    // copies A, selecting A offers only the wildcard entry, while selecting B offers A and the
    // other locations that copy nothing.
    if (!copied)
        for (auto& other : all)
            if (other->ID != l->ID && other->CopiedLogicalID() == 0)
                MasterCandidates.push_back(std::move(other));
    QComboBox* box = form_->cmbAreaCopy;
    box->blockSignals(true);
    box->clear();
    box->addItem(::framework::bo::WILDCARDSTRINGNONE(), 0);
    for (auto& m : MasterCandidates)
        box->addItem(m->DisplayString(), m->LogicalID());
    form_->edtArea->setText(l->Description());
    // The wildcard entry at index 0 stands for no master. A master that is missing from the
    // candidates gives -1 and falls back to the same entry.
    const int at = l->CopiedLogicalID() > 0 ? box->findData(l->CopiedLogicalID()) : 0;
    box->setCurrentIndex(at < 0 ? 0 : at);
    box->blockSignals(false);
}

// Makes the selected location a copy of the chosen master. The wildcard entry carries 0, which
// matches no master and so ends the link.
void TddLocationRvwTab::OnSelectCopyLocation() {
    TLocation* l = SelectedData();
    if (!l)
        return;
    const qint32 chosen = form_->cmbAreaCopy->currentData().toInt();
    TLocation* master = nullptr;
    for (auto& m : Locations)
        if (chosen > 0 && m->LogicalID() == chosen)
            master = m.get();
    if (master) {
        if (!Confirm(QStringLiteral("This will designate the location ") + Quoted(l->Description()) +
                     QStringLiteral(" as a copy of the master location ") + Quoted(master->Description()) +
                     QStringLiteral(", and the information will be kept synchronised ") +
                     QStringLiteral("until you unselect this option.  Do you wish to continue? "))) {
            // A refusal refills the panel, which sets the box back to the master still in force.
            CopySelectedToDataPanel();
            return;
        }
        // The mark must be stored before the master is saved: SaveLocation finds the copies by
        // their CopiedLogicalID and writes the master's data to them. The selected row is then
        // loaded again, because its columns were changed on the server and not in this object.
        l->Set(QStringLiteral("CopiedLogicalID"), master->LogicalID());
        l->Store();
        SaveLocation(*master, false);
        l->LoadByID(l->ID);
    } else {
        // Only the mark is cleared; the data taken over from the master stays as it is.
        l->Set(QStringLiteral("CopiedLogicalID"), 0);
        l->Store();
    }
    ExecuteRefreshData();
}

// Holds a clerk whose type belongs to a department to that department: the box is set to it and
// disabled. A type without a department gives 0, which leaves the choice free. Setting the box to
// another entry also reloads the list, through the filter's own handler.
void TddLocationRvwTab::ChangeSystemClerk() {
    ClerkDepartmentID = 0;
    guarded([this] {
        objects::rows::TRowSpec clerk{QStringLiteral("tblClerk"), {{QStringLiteral("ClerkTypeID"), ::framework::db::TColumnKind::Integer, 0}}};
        objects::rows::TVenueRow c(clerk);
        if (SystemClerkLogicalID > 0 && c.LoadByID(qint32(SystemClerkLogicalID)))
            ClerkDepartmentID = ClerkTypeDepartment(c.Int(QStringLiteral("ClerkTypeID")));
    });
    QComboBox* box = form_->cmbDepartment;
    const bool restricted = ClerkDepartmentID > 0;
    form_->lblDepartment->setEnabled(!restricted);
    box->setEnabled(!restricted);
    if (restricted)
        Departments->GUI->SetComboBoxByID(box, ClerkDepartmentID);
}

// Besides the view's sort: the department filter's index and the code filter.
void TddLocationRvwTab::DefineAdditionalStateComponents() {
    TddBASERvwTab::DefineAdditionalStateComponents();
    if (!ComponentState)
        return;
    KeepComboIndex(*ComponentState, form_->cmbDepartment);
    KeepEditText(*ComponentState, form_->edtCode);
}

// The filters come back without a reload of their own: the tab reloads when
// it becomes active. A clerk held to a department keeps that department.
void TddLocationRvwTab::RestoreAdditionalStateComponents() {
    TddBASERvwTab::RestoreAdditionalStateComponents();
    // The former value is put back, not simply false, so that a restore running inside another
    // filling does not end the suppression early.
    const bool was = filling_;
    filling_ = true;
    RestoreEditText(form_->edtCode);
    if (ClerkDepartmentID <= 0)
        RestoreComboIndex(form_->cmbDepartment);
    filling_ = was;
}

// ---- sites tab ----------------------------------------------------------------

TfrmSiteDevExTab::TfrmSiteDevExTab(QWidget* owner) : TfrmBASEDevExTreeListRvwTab(owner) {
    setObjectName(QStringLiteral("frmSiteDevExTab"));
    btnAdd->setText(QStringLiteral("&Add Site"));
    btnAddGroup = new QPushButton(QStringLiteral("A&dd Template"), pnlTabMainFooter);
    btnAddGroup->setObjectName(QStringLiteral("btnAddGroup"));
    // Index 1 places the button directly after the first item of the footer. The cast relies on
    // the footer's layout being a QHBoxLayout.
    static_cast<QHBoxLayout*>(pnlTabMainFooter->layout())->insertWidget(1, btnAddGroup);
    pnlReviewButtonCopy->show();
    pnlTabHeader->hide();
    auto* footer = new QVBoxLayout(pnlTabFooter);
    footer->setContentsMargins(0, 0, 0, 0);
    // A bar of fixed height. Whether it is shown doubles as the record of the bin being open,
    // which OnRecyleHide and the saved state read.
    splRecyle = new QSplitter(Qt::Horizontal, pnlTabFooter);
    splRecyle->setObjectName(QStringLiteral("splRecyle"));
    splRecyle->setFixedHeight(4);
    footer->addWidget(splRecyle);
    pnlRecyleHeader = new QFrame(pnlTabFooter);
    pnlRecyleHeader->setObjectName(QStringLiteral("pnlRecyleHeader"));
    auto* head = new QHBoxLayout(pnlRecyleHeader);
    head->setContentsMargins(2, 2, 2, 2);
    lblRecyleBin = new QLabel(QStringLiteral("Recyle Bin"), pnlRecyleHeader);
    lblRecyleBin->setObjectName(QStringLiteral("lblRecyleBin"));
    imgHide = new QLabel(QStringLiteral("v"), pnlRecyleHeader);
    imgHide->setObjectName(QStringLiteral("imgHide"));
    imgShow = new QLabel(QStringLiteral("^"), pnlRecyleHeader);
    imgShow->setObjectName(QStringLiteral("imgShow"));
    imgShow->hide();
    head->addWidget(lblRecyleBin, 1);
    head->addWidget(imgHide);
    head->addWidget(imgShow);
    footer->addWidget(pnlRecyleHeader);
    pnlRecyleBin = new QFrame(pnlTabFooter);
    pnlRecyleBin->setObjectName(QStringLiteral("pnlRecyleBin"));
    auto* bin = new QVBoxLayout(pnlRecyleBin);
    bin->setContentsMargins(0, 0, 0, 0);
    dxRecycleBin = new TdxTreeList(pnlRecyleBin);
    dxRecycleBin->setObjectName(QStringLiteral("dxRecycleBin"));
    btnRestore = new QPushButton(QStringLiteral("&Restore"), pnlRecyleBin);
    btnRestore->setObjectName(QStringLiteral("btnRestore"));
    bin->addWidget(dxRecycleBin, 1);
    bin->addWidget(btnRestore, 0, Qt::AlignLeft);
    footer->addWidget(pnlRecyleBin, 1);
    // A fixed height makes minimum and maximum equal, which is how FooterHeight knows that the
    // height has been set.
    pnlTabFooter->setFixedHeight(150);
    // The header and the three labels on it are all watched, so a click on any of them toggles the
    // bin.
    for (QWidget* w : {static_cast<QWidget*>(pnlRecyleHeader), static_cast<QWidget*>(lblRecyleBin),
                       static_cast<QWidget*>(imgHide), static_cast<QWidget*>(imgShow)})
        w->installEventFilter(this);
    // Both trees are source and target of a drag and allow several rows at once. What a drop does
    // is decided by the DropFilter on each viewport, in place of the view's own handling.
    for (TdxTreeList* t : {dxReview, dxRecycleBin}) {
        t->setDragEnabled(true);
        t->setAcceptDrops(true);
        t->setDragDropMode(QAbstractItemView::DragDrop);
        t->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
}

// A handled release ends here. If it went on from a label to the watched header behind it, one
// click would toggle the bin twice.
bool TfrmSiteDevExTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease && OnRecyleClick) {
        OnRecyleClick();
        return true;
    }
    return TfrmBASEDevExTreeListRvwTab::eventFilter(watched, event);
}

namespace {
// Drops between the two trees run the tab's handlers; nothing else drops.
class DropFilter : public QObject {
public:
    // The filter is meant for the viewport of tree. The drop function receives the node under the
    // cursor, or null over blank space, and the tree the drag came from.
    DropFilter(TdxTreeList* tree, std::function<void(QStandardItem*, TdxTreeList*)> drop, QObject* parent)
        : QObject(parent), tree_(tree), drop_(std::move(drop)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt delivers no drop unless the enter and move events were accepted. A drag that does
            // not come from a tree of this class is refused.
            auto* d = static_cast<QDropEvent*>(e);
            if (qobject_cast<TdxTreeList*>(d->source()))
                d->acceptProposedAction();
            else
                d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            auto* source = qobject_cast<TdxTreeList*>(d->source());
            if (source) {
                // The filter sits on the viewport, so the event's position is already in the
                // coordinates indexAt expects. Children and row objects belong to the first column
                // and the view shows a proxy, so the index is moved to column 0 and mapped to the
                // source model.
                const QModelIndex at = tree_->indexAt(d->position().toPoint());
                QStandardItem* node = nullptr;
                if (at.isValid()) {
                    const QModelIndex src = tree_->Proxy()->mapToSource(at.siblingAtColumn(0));
                    node = tree_->Model()->itemFromIndex(src);
                }
                // After a move action Qt would remove the dragged rows from the source view by
                // itself. The handlers rebuild the trees from the stored data instead.
                d->setDropAction(Qt::IgnoreAction);
                d->accept();
                // Runs once the drop event has returned, since the handler clears the very rows
                // the drag is still working on. With the filter as context, the call is dropped if
                // the filter is destroyed first.
                QTimer::singleShot(0, this, [this, node, source] { drop_(node, source); });
            }
            return true;
        }
        default: return false;
        }
    }

private:
    TdxTreeList* tree_;
    std::function<void(QStandardItem*, TdxTreeList*)> drop_;
};
} // namespace

TddSiteDevExTab::TddSiteDevExTab() {
    CreateForm(form_);
    InitializeForm(form_, true);
    SetupReportView();
    BinDirector = std::make_unique<TDevExTreeListDirector>(form_->dxRecycleBin);
    BinDirector->AddField(QStringLiteral("BinDescription"), QStringLiteral("Description"), 160, false);
    BinDirector->AddFieldInteger(QStringLiteral("BinLogicalID"), QStringLiteral("Logical ID"), 80, false);
    ListDirector->SetAsGroupGrid();
    // Wraps the tree's own colouring and replaces its first colour only for sites, the nodes with
    // a parent; templates keep what the tree gives them.
    auto base = form_->dxReview->CellColours;
    form_->dxReview->CellColours = [this, base](QStandardItem* node, int column, bool selected) {
        auto colours = base ? base(node, column, selected)
                            : std::pair<std::optional<QColor>, std::optional<QColor>>{};
        if (node && node->parent())
            if (const TSiteRow* site = NodeRow(node))
                if (auto c = SiteColour(site->LastSaleDate))
                    colours.first = c;
        return colours;
    };
    // Flash turns over each second and the tree is repainted, so sites past the alarm limit blink.
    // SiteColour reads Flash while the cells are painted.
    FlashTimer = new QTimer(form_);
    FlashTimer->setInterval(1000);
    QObject::connect(FlashTimer, &QTimer::timeout, form_, [this] {
        Flash = !Flash;
        form_->dxReview->viewport()->update();
    });
    FlashTimer->start();
    QObject::connect(form_->btnAddGroup, &QPushButton::clicked, form_, [this] { guarded([this] { OnSelectAddTemplate(); }); });
    QObject::connect(form_->btnRestore, &QPushButton::clicked, form_, [this] { guarded([this] { OnSelectRestore(); }); });
    form_->OnRecyleClick = [this] { OnRecyleHide(); };
    form_->dxReview->viewport()->installEventFilter(new DropFilter(
        form_->dxReview, [this](QStandardItem* n, TdxTreeList* s) { guarded([&] { GridDragDrop(n, s); }); }, form_));
    form_->dxRecycleBin->viewport()->installEventFilter(new DropFilter(
        form_->dxRecycleBin, [this](QStandardItem*, TdxTreeList* s) { guarded([&] { BinDragDrop(s); }); }, form_));
    InitializeFormState(ModuleKey(QStringLiteral("SiteRvw")));
    ActivateFormState();
}

TddSiteDevExTab::~TddSiteDevExTab() {
    try {
        // Saved first, while the tree still has its rows; the form is deleted below.
        SaveExpandedNodes();
    } catch (...) {
        // A destructor must not throw: the tree's expanded nodes are only a convenience.
    }
    Finalize();
    BinDirector.reset();
    delete form_;
}

// One set of columns serves both levels. A template's row fills the first column and the report
// groups, a site's row the columns from the logical ID on.
void TddSiteDevExTab::SetupReportView() {
    auto& d = *ListDirector;
    d.ClearFields();
    d.AddField(QStringLiteral("SiteTemplate"), QStringLiteral("Template"), 160, false);
    d.AddFieldInteger(QStringLiteral("SiteLogicalID"), QStringLiteral("Logical ID"), 80, false);
    d.AddField(QStringLiteral("SiteDesc"), QStringLiteral("Site Name"), 160, false);
    d.AddField(QStringLiteral("SiteReportGroups"), QStringLiteral("Report Groups"), 160, false);
    d.AddFieldDateTime(QStringLiteral("SiteLastSaleDate"), QStringLiteral("Last Sale"), 160,
                       QStringLiteral("dd mmm yyyy hh:mm:ss"), false);
}

void TddSiteDevExTab::SetupReportViewDefaults() {}

// Besides the tree's sort: whether the recycle bin is open (the splitter's
// "Visible") and the footer's "Height".
void TddSiteDevExTab::DefineAdditionalStateComponents() {
    TddBASEDevExRvwTab::DefineAdditionalStateComponents();
    if (!ComponentState)
        return;
    // The saved state works on properties by name, so the present visibility and height are copied
    // into properties before the two components are registered.
    form_->splRecyle->setProperty("Visible", form_->splRecyle->isVisibleTo(form_->pnlTabFooter));
    form_->pnlTabFooter->setProperty("Height", FooterHeight());
    ComponentState->AddComponent(form_->splRecyle, QStringLiteral("Visible"));
    ComponentState->AddComponent(form_->pnlTabFooter, QStringLiteral("Height"));
}

// Puts the restored state in place, then toggles the bin twice: that leaves
// the restored open or closed state with matching images, and an open bin
// at least its default height.
void TddSiteDevExTab::RestoreAdditionalStateComponents() {
    TddBASEDevExRvwTab::RestoreAdditionalStateComponents();
    const QVariant visible = form_->splRecyle->property("Visible");
    const QVariant height = form_->pnlTabFooter->property("Height");
    if (visible.isValid())
        form_->splRecyle->setVisible(visible.toBool());
    if (height.isValid() && height.toInt() > 0)
        form_->pnlTabFooter->setFixedHeight(height.toInt());
    // A bin saved open at 200 closes here and opens again at 200. One saved closed at 24 opens
    // first, where 24 is too low and 150 is taken, and then closes with 150 remembered for the
    // next opening.
    RememberedFooterHeight = FooterHeight();
    OnRecyleHide();
    OnRecyleHide();
}

// The footer's height as set (it is fixed once the bin has been toggled),
// whether or not the tab has been laid out yet; before that, the height the
// bin opens at.
int TddSiteDevExTab::FooterHeight() const {
    const QWidget* footer = form_->pnlTabFooter;
    return footer->minimumHeight() == footer->maximumHeight() ? footer->maximumHeight() : RememberedFooterHeight;
}

// The closed footer keeps its header in sight, which is what the user clicks to open the bin
// again.
int TddSiteDevExTab::ClosedFooterHeight() const { return form_->pnlRecyleHeader->sizeHint().height(); }

// The nodes point into the Sites vector, so that vector must not change while the tree has rows.
const TSiteRow* TddSiteDevExTab::NodeRow(QStandardItem* node) const {
    return static_cast<const TSiteRow*>(ListDirector->NodeObject(node));
}

// Loads the full location behind a tree row on first use and keeps it in loaded_ under its ID, so
// repeated calls give the same object. The pointer holds until clearRows. When nothing is loaded
// the answer is null and the next call tries again.
TLocation* TddSiteDevExTab::NodeLocation(QStandardItem* node) const {
    const TSiteRow* row = NodeRow(node);
    if (!row)
        return nullptr;
    std::unique_ptr<TLocation>& held = loaded_[row->ID];
    if (!held)
        held = LoadLocation(row->ID);
    return held.get();
}

// Searches the top level only, by row ID and not by logical ID; null when no template there has
// it.
QStandardItem* TddSiteDevExTab::TemplateNode(qint32 locationID) const {
    QStandardItemModel* m = form_->dxReview->Model();
    for (int r = 0; r < m->rowCount(); ++r)
        if (const TSiteRow* l = NodeRow(m->item(r)); l && l->ID == locationID)
            return m->item(r);
    return nullptr;
}

// Drops the rows together with the locations loaded for them. A pointer obtained from NodeLocation
// must not be used after this call.
void TddSiteDevExTab::clearRows() {
    ListDirector->ClearRows();
    loaded_.clear();
}

TLocation* TddSiteDevExTab::selected() const { return NodeLocation(form_->dxReview->FocusedNode()); }

// A linear search that answers null when the ID is absent. The list keeps the ownership of what is
// returned.
TLocation* TddSiteDevExTab::findIn(LocationList& list, qint32 id) {
    for (auto& l : list)
        if (l->ID == id)
            return l.get();
    return nullptr;
}

std::optional<QColor> TddSiteDevExTab::SiteColour(const TLocation& site) const {
    return SiteColour(site.LastSaleDate());
}

// The colour for a last sale, counted in days; a date of 0 means no sale and counts as overdue.
// With a warning limit of 2 and an alarm limit of 5, a sale one day ago gives no colour, three
// days ago red, and six days ago red and white in turn. The alarm test comes second so that it
// overrides the warning.
std::optional<QColor> TddSiteDevExTab::SiteColour(double last) const {
    const double now = platform::toDateTimeValue(QDateTime::currentDateTime());
    std::optional<QColor> c;
    if (WarningDays != 0 && (last == 0 || last < now - WarningDays))
        c = QColor(Qt::red);
    if (AlarmDays != 0 && (last == 0 || last < now - AlarmDays))
        c = Flash ? QColor(Qt::white) : QColor(Qt::red);
    return c;
}

void TddSiteDevExTab::ExecuteReloadData() {
    // An option that is empty or not a number reads as 0, which switches its limit off.
    WarningDays = SystemOptionInt(158);
    AlarmDays = SystemOptionInt(159);
    // The expanded nodes are saved while the tree still has rows. Both views are then emptied
    // before Sites and RecycleBin are replaced, because their nodes point into these.
    SaveExpandedNodes();
    clearRows();
    BinDirector->ClearRows();
    std::tie(Sites, RecycleBin) = LoadSiteRowsAndRecycleBin();
    ExecuteRefreshData();
}

void TddSiteDevExTab::ExecuteRefreshData() {
    DoStatusBarProcedure(::framework::bo::THREAD_LOADING(), true);
    PopulateReportView();
    DoStatusBarProcedure(::framework::bo::THREAD_ROWS() + QString::number(Sites.size()), false);
}

// Builds the tree in two passes over Sites, templates first, so that a site finds its parent
// whatever the order of the rows. The nodes get pointers to the elements of Sites itself, not to
// copies.
void TddSiteDevExTab::PopulateReportView() {
    auto& d = *ListDirector;
    clearRows();
    // Report groups of every location, read once for the whole tree.
    const QHash<qint32, QString> groups = ReportGroupTextsOfLocations(5);
    const int templateAt = d.FieldIndexByName(QStringLiteral("SiteTemplate"));
    const int logicalAt = d.FieldIndexByName(QStringLiteral("SiteLogicalID"));
    const int nameAt = d.FieldIndexByName(QStringLiteral("SiteDesc"));
    const int groupsAt = d.FieldIndexByName(QStringLiteral("SiteReportGroups"));
    const int saleAt = d.FieldIndexByName(QStringLiteral("SiteLastSaleDate"));
    // Each template's row takes its sites before it joins the tree, so only
    // the templates' rows are inserted into the model.
    std::vector<QList<QStandardItem*>> templateRows;
    std::map<qint32, QStandardItem*> templates;
    std::vector<std::pair<int, QString>> texts;
    for (TSiteRow& l : Sites) {
        if (l.LogicalID > 1000)
            continue;
        texts = {{templateAt, l.DisplayString()}, {groupsAt, groups.value(l.ID)}};
        templateRows.push_back(d.MakeRow(texts, &l));
        // Sites name their template by logical ID, so the map is keyed by it. Its value is the
        // first item of the template's row, the one that sites are appended to.
        templates.emplace(l.LogicalID, templateRows.back().front());
    }
    for (TSiteRow& l : Sites) {
        if (l.LogicalID <= 1000)
            continue;
        // A site whose template is not among the live ones is left out of the tree.
        auto parent = templates.find(l.CopiedLogicalID);
        if (parent == templates.end())
            continue;
        // A site shows the last three digits of its logical ID: 2015 appears as 15 under the
        // template that its CopiedLogicalID names.
        texts = {{logicalAt, QString::number(l.LogicalID % 1000)},
                 {nameAt, l.DisplayString()},
                 {groupsAt, groups.value(l.ID)}};
        // Without a sale the cell stays empty and does not show the date that 0 stands for.
        if (l.LastSaleDate != 0)
            texts.emplace_back(saleAt, DisplayDateTime(l.LastSaleDate));
        parent->second->appendRow(d.MakeRow(texts, &l));
    }
    d.BeginUpdate();
    for (const auto& row : templateRows)
        d.AddMadeRow(row);
    d.EndUpdate(true);
    QStandardItemModel* m = form_->dxReview->Model();
    ::framework::db::TRegistryDirector expandedKey;
    // Opens the templates that SaveExpandedNodes has stored. The list holds row IDs, as row
    // numbers may differ from load to load, and parts that are not positive numbers are skipped:
    // "12,x,7" opens 12 and 7.
    expandedKey.SetRootKeyCURRENT_USER();
    expandedKey.Load(ModuleKey(QStringLiteral("SiteRvw")), true);
    const QString expanded = expandedKey.FieldValue(QStringLiteral("ExpandedNodes"));
    std::set<qint32> ids;
    for (const QString& part : expanded.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids.insert(id);
    }
    for (int r = 0; r < m->rowCount(); ++r)
        if (ids.count(NodeRow(m->item(r))->ID))
            form_->dxReview->expandRecursively(form_->dxReview->ViewIndex(m->item(r)));
    // Unlike the nodes of the sites tree, these carry TLocation objects directly, owned by
    // RecycleBin.
    BinDirector->ClearRows();
    for (auto& l : RecycleBin) {
        BinDirector->AddRowGet();
        BinDirector->AddRowValue(QStringLiteral("BinDescription"), l->DisplayString());
        BinDirector->AddRowValueAsInteger(QStringLiteral("BinLogicalID"), l->LogicalID());
        BinDirector->SetRowData(l.get());
    }
}

// An empty tree stores nothing. ExternalSaveExpandedNode empties the tree after saving, and the
// next reload calls this again; without the test that second call would overwrite the stored list
// with an empty one.
void TddSiteDevExTab::SaveExpandedNodes() {
    QStandardItemModel* m = form_->dxReview->Model();
    if (m->rowCount() == 0)
        return;
    QStringList ids;
    for (int r = 0; r < m->rowCount(); ++r)
        if (form_->dxReview->isExpanded(form_->dxReview->ViewIndex(m->item(r))))
            if (const TSiteRow* l = NodeRow(m->item(r)))
                ids << QString::number(l->ID);
    ::framework::db::TRegistryDirector expandedKey;
    expandedKey.SetRootKeyCURRENT_USER();
    expandedKey.Load(ModuleKey(QStringLiteral("SiteRvw")), true);
    expandedKey.SetValue(QStringLiteral("ExpandedNodes"), ids.join(QLatin1Char(',')));
    expandedKey.Save();
}

// The dialog calls this at a tab change. The rows can go because the tab reloads when its page
// becomes active, and the stored list then opens the same templates.
void TddSiteDevExTab::ExternalSaveExpandedNode() {
    SaveExpandedNodes();
    clearRows();
}

void TddSiteDevExTab::ExecuteAddItem() {
    guarded([this] {
        SaveExpandedNodes();
        // Taken before the dialog runs. A focused template becomes the default template of the new
        // site; a focused site gives no default.
        const TSiteRow* sel = NodeRow(form_->dxReview->FocusedNode());
        TddSiteMod dialog(this);
        dialog.InitializeAdd(nullptr);
        if (sel && sel->LogicalID <= 1000)
            dialog.DefaultTemplate(sel->LogicalID);
        FlagFormOpen(QStringLiteral("frmSiteMod"));
        try {
            // RunSiteDialog, when set, takes the place of the dialog's own Direct.
            RunSiteDialog ? RunSiteDialog(dialog) : dialog.Direct();
        } catch (...) {
            // The form flag is cleared before the exception goes on to guarded, so that opening
            // and closing stay paired.
            FlagFormClose(QStringLiteral("frmSiteMod"));
            throw;
        }
        FlagFormClose(QStringLiteral("frmSiteMod"));
    });
    // In a guarded of its own, so that the tree reloads even when the dialog has failed.
    guarded([this] { ExecuteReloadData(); });
}

void TddSiteDevExTab::ExecuteModifyItem() {
    guarded([this] {
        TLocation* sel = selected();
        if (!sel)
            return;
        SaveExpandedNodes();
        // Sites and templates part here. A site opens in the module's own dialog and the tree
        // reloads only after OK; a template opens in the library and the tree reloads in any case.
        if (sel->LogicalID() > 1000) {
            TddSiteMod dialog(this);
            dialog.InitializeModify(sel);
            FlagFormOpen(QStringLiteral("frmSiteMod"));
            int result = 0;
            try {
                result = RunSiteDialog ? RunSiteDialog(dialog) : dialog.Direct();
            } catch (...) {
                FlagFormClose(QStringLiteral("frmSiteMod"));
                throw;
            }
            FlagFormClose(QStringLiteral("frmSiteMod"));
            if (result == ::framework::bo::mrOK)
                ExecuteReloadData();
            return;
        }
        const qint32 id = sel->ID;
        if (InvokeModule(handleOf(form_), id) != 0) {
            // The template may have been renamed, so its system report group is described after it
            // again: "North" gives "North (system)", cut to 64 characters. The template is loaded
            // anew because sel still holds the values from before the dialog.
            if (auto templ = LoadLocation(id)) {
                TLocationType group;
                if (templ->ReportGroupID() > 0 && group.LoadByID(templ->ReportGroupID())) {
                    group.Set(QStringLiteral("Description"), (templ->Description() + QStringLiteral(" (system)")).left(64));
                    SaveLocationType(group, true);
                }
            }
        }
        ExecuteReloadData();
    });
}

// A saved template gets its system report group at once. A cancel answers 0, so no group is made
// and the tree only reloads.
void TddSiteDevExTab::OnSelectAddTemplate() {
    const qint32 id = InvokeModule(handleOf(form_), 0);
    if (id != 0)
        if (auto templ = LoadLocation(id))
            CreateSystemReportGroup(*templ);
    ExecuteReloadData();
}

void TddSiteDevExTab::ExecuteCopyItem() {
    guarded([this] {
        TLocation* sel = selected();
        if (!sel)
            return;
        // Noted from the original, as lists are copied only from one template to another.
        const bool templ = sel->LogicalID() < 1001;
        // The library opens a new location (ID 0) for the copy and saves it.
        const qint32 id = InvokeModule(handleOf(form_), 0);
        if (id != 0)
            if (auto copy = LoadLocation(id)) {
                if (copy->LogicalID() <= 1000 && templ) {
                    // The template's copy takes its lists, then leaves its
                    // system report group for one of its own.
                    CopyOwnedLists(*sel, *copy);
                    // The copied links include the one to the original's system group. Such a
                    // membership is kept twice, as a link of the location and as a member row of
                    // the group, so both are removed before the copy gets a group of its own.
                    if (sel->ReportGroupID() > 0) {
                        for (const auto& link : LinksOf(copy->ID))
                            if (link->Int(QStringLiteral("LocationTypeID")) == sel->ReportGroupID())
                                DeleteRow(LocationLocationTypeSpec().table, link->ID);
                        for (const auto& member : MembersOf(sel->ReportGroupID()))
                            if (member->Int(QStringLiteral("LocationID")) == copy->ID)
                                DeleteRow(LocationTypeLocationSpec().table, member->ID);
                    }
                    CreateSystemReportGroup(*copy);
                }
            }
        ExecuteReloadData();
    });
}

void TddSiteDevExTab::ExecuteDeleteItem() {
    guarded([this] {
        QStandardItem* node = form_->dxReview->FocusedNode();
        TLocation* sel = NodeLocation(node);
        if (!sel)
            return;
        // Sites appear in the tree only below their template, so a template can go only once no
        // site hangs under it.
        if (node->hasChildren()) {
            ShowError(QStringLiteral("Cannot delete template that has sites assigned to it."));
            return;
        }
        if (!Confirm(QStringLiteral("Are you sure you wish to delete this Site ") + Quoted(sel->DisplayString()) +
                     QStringLiteral(" ?")))
            return;
        // A template takes its report group and the member rows of that group with it. These rows
        // are deleted outright, while the template itself is only marked as deleted.
        if (sel->LogicalID() <= 1000 && sel->ReportGroupID() > 0) {
            DeleteRow(LocationTypeSpec().table, sel->ReportGroupID());
            for (const auto& m : MembersOf(sel->ReportGroupID()))
                DeleteRow(LocationTypeLocationSpec().table, m->ID);
        }
        SoftDeleteLocation(*sel);
        ExecuteReloadData();
    });
}

// Handles a drop on the sites tree, from the tree itself or from the bin. On blank space a deleted
// location is restored, and only the first one selected is looked at. On a node, the dragged
// locations go to the template of that node.
void TddSiteDevExTab::GridDragDrop(QStandardItem* target, TdxTreeList* source) {
    if (!source)
        return;
    // The two trees carry different objects, a TLocation in the bin and a TSiteRow in the sites
    // tree, so the source decides how a node is read.
    auto locationOf = [this, source](QStandardItem* n) -> TLocation* {
        return source == form_->dxRecycleBin ? static_cast<TLocation*>(BinDirector->NodeObject(n)) : NodeLocation(n);
    };
    if (!target) {
        const QList<QStandardItem*> nodes = source->SelectedNodes();
        if (!nodes.isEmpty())
            if (TLocation* l = locationOf(nodes.front()); l && l->IsDeleted())
                ExecuteRestoreLocation(*l);
        return;
    }
    // A drop on a site counts as a drop on its template.
    QStandardItem* templNode = target->parent() ? target->parent() : target;
    TLocation* templ = NodeLocation(templNode);
    if (!templ)
        return;
    TLocation newTemplate;
    newTemplate.Assign(templ);
    for (QStandardItem* n : source->SelectedNodes()) {
        TLocation* l = locationOf(n);
        if (!l || l->ID == newTemplate.ID)
            continue;
        // A location dragged out of the bin becomes live before it is moved.
        if (l->IsDeleted()) {
            l->SetFlag(QStringLiteral("IsDeleted"), false);
            l->Store();
        }
        if (l->LogicalID() > 1000) {
            MoveSiteToTemplate(*l, newTemplate);
        } else {
            // A dragged template stays in place and hands over its sites: dropping template 3 on
            // template 5 moves the sites whose CopiedLogicalID is 3.
            for (auto& site : objects::rows::LoadRows<TLocation>(
                     {{QStringLiteral("CopiedLogicalID"), ::framework::db::SqlInt(l->LogicalID())}}))
                if (site->LogicalID() > 1000)
                    MoveSiteToTemplate(*site, newTemplate);
        }
    }
    // Reloaded once after the loop, because a reload destroys the nodes and locations the loop is
    // working through.
    ExecuteReloadData();
}

// A drag within the bin changes nothing. Rows from the sites tree are marked as deleted one after
// another, and the reload waits until all of them are done.
void TddSiteDevExTab::BinDragDrop(TdxTreeList* source) {
    if (!source || source == form_->dxRecycleBin)
        return;
    for (QStandardItem* n : source->SelectedNodes())
        if (TLocation* l = NodeLocation(n))
            SoftDeleteLocation(*l);
    ExecuteReloadData();
}

void TddSiteDevExTab::OnSelectRestore() {
    TLocation* l = static_cast<TLocation*>(BinDirector->NodeObject(form_->dxRecycleBin->FocusedNode()));
    if (!l)
        return;
    if (!Confirm(QStringLiteral("Sure to restore ") + Quoted(l->DisplayString())))
        return;
    ExecuteRestoreLocation(*l);
}

// A site is refused while its template is deleted: it would be live, but PopulateReportView would
// find no parent for it, and it would show in neither the tree nor the bin. The reload destroys
// the bin's locations, possibly this one too, so it must stay the last step.
void TddSiteDevExTab::ExecuteRestoreLocation(TLocation& location) {
    if (location.LogicalID() > 1000) {
        auto templ = LoadLocationByLogicalID(location.CopiedLogicalID());
        if (templ && templ->IsDeleted()) {
            ShowError(QStringLiteral("Must restore site into a non-deleted template"));
            return;
        }
    }
    location.SetFlag(QStringLiteral("IsDeleted"), false);
    location.Store();
    ExecuteReloadData();
}

void TddSiteDevExTab::OnRecyleHide() {
    if (form_->splRecyle->isVisibleTo(form_->pnlTabFooter)) {
        form_->splRecyle->hide();
        // Noted before the footer shrinks; afterwards FooterHeight would give the closed height.
        RememberedFooterHeight = FooterHeight();
        form_->pnlRecyleBin->hide();
        form_->pnlTabFooter->setFixedHeight(ClosedFooterHeight());
        form_->imgShow->show();
        form_->imgHide->hide();
    } else {
        form_->splRecyle->show();
        // A closed bin's height is no height to open it at.
        if (RememberedFooterHeight <= std::max(25, ClosedFooterHeight()))
            RememberedFooterHeight = 150;
        form_->pnlRecyleBin->show();
        form_->pnlTabFooter->setFixedHeight(RememberedFooterHeight);
        form_->imgShow->hide();
        form_->imgHide->show();
    }
}

} // namespace modules::location
