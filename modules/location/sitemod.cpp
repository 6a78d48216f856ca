/*
 * Runs the dialog that adds or changes a site, built on a template location. The constructor
 * builds the form and loads the templates and location types; Direct then fills the form from a
 * working copy, shows it and stores the result on OK. Choosing a template rebuilds the three type
 * lists and the parameter grid, and saving reads those widgets back, so they hold the pending
 * state while the dialog is open. Two kinds of number are in play: the template box carries
 * logical IDs, while the type lists and link sets carry row IDs.
 */
#include "modules/location/sitemod.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "framework/bo/boservices.h"
#include "modules/location/locationui.h"
#include "modules/location/moduleinterface.h"

using namespace modules::framework;
using ::framework::db::SqlInt;

namespace modules::location {

namespace {
// Item data slot that holds the row ID of the location type; the item's text is only for display.
constexpr int kTypeRole = Qt::UserRole + 1;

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
// Reads a list box back as a set of type row IDs, which makes the lists themselves the record of
// what the user has chosen so far.
std::set<qint32> typesIn(const QListWidget* box) {
    std::set<qint32> ids;
    for (int i = 0; i < box->count(); ++i)
        ids.insert(box->item(i)->data(kTypeRole).toInt());
    return ids;
}
} // namespace

TfrmSiteMod::TfrmSiteMod(QWidget* owner) : TfrmBASEDialog(owner) {
    setObjectName(QStringLiteral("frmSiteMod"));
    setWindowTitle(QStringLiteral("Add/Modify Site"));
    auto* main = new QVBoxLayout(pnlDialogMain);
    auto* top = new QWidget(pnlDialogMain);
    cmbSiteTemplate = new QComboBox(top);
    cmbSiteTemplate->setObjectName(QStringLiteral("cmbSiteTemplate"));
    edtLogicalID = new QLineEdit(top);
    edtLogicalID->setObjectName(QStringLiteral("edtLogicalID"));
    edtLogicalID->setReadOnly(true);
    edtDescription = new QLineEdit(top);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtLastSaleDate = new QLineEdit(top);
    edtLastSaleDate->setObjectName(QStringLiteral("edtLastSaleDate"));
    edtLastSaleDate->setReadOnly(true);
    AddRow(top, QStringLiteral("Template"), "lblSiteTemplate", cmbSiteTemplate);
    AddRow(top, QStringLiteral("Logical ID"), "lblLogicalID", edtLogicalID);
    AddRow(top, QStringLiteral("Description"), "lblDescription", edtDescription);
    AddRow(top, QStringLiteral("Last Sale"), "lblLastSaleDate", edtLastSaleDate);
    main->addWidget(top);
    pgcDetails = new QTabWidget(pnlDialogMain);
    pgcDetails->setObjectName(QStringLiteral("pgcDetails"));
    main->addWidget(pgcDetails, 1);
}

TfrmSiteLocationTypeSelTab::TfrmSiteLocationTypeSelTab(QWidget* owner) : TfrmBASETab(owner) {
    setObjectName(QStringLiteral("frmSiteLocationTypeSelTab"));
    auto* grid = new QGridLayout(tabBASE);
    lbAvailable = listBox(tabBASE, "lbAvailable");
    lbSelected = listBox(tabBASE, "lbSelected");
    lbDefault = listBox(tabBASE, "lbDefault");
    // Overrides the extended selection given by listBox: default types follow from the template
    // and cannot be picked or moved by hand.
    lbDefault->setSelectionMode(QAbstractItemView::NoSelection);
    auto* centre = new QWidget(tabBASE);
    centre->setObjectName(QStringLiteral("pnlTabCentre"));
    auto* buttons = new QVBoxLayout(centre);
    btnSelectSingle = button(centre, "btnSelectSingle", ">");
    btnUnselectSingle = button(centre, "btnUnselectSingle", "<");
    btnSelectAll = button(centre, "btnSelectAll", ">>");
    btnUnselectAll = button(centre, "btnUnselectAll", "<<");
    for (QPushButton* b : {btnSelectSingle, btnUnselectSingle, btnSelectAll, btnUnselectAll})
        buttons->addWidget(b);
    grid->addWidget(new QLabel(QStringLiteral("Available"), tabBASE), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Selected"), tabBASE), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Default"), tabBASE), 0, 3);
    grid->addWidget(lbAvailable, 1, 0);
    grid->addWidget(centre, 1, 1);
    grid->addWidget(lbSelected, 1, 2);
    grid->addWidget(lbDefault, 1, 3);
}

TfrmSiteParametersTab::TfrmSiteParametersTab(QWidget* owner) : TfrmBASETab(owner) {
    setObjectName(QStringLiteral("frmSiteParametersTab"));
    auto* l = new QVBoxLayout(tabBASE);
    dxReview = new TdxTreeList(tabBASE);
    dxReview->setObjectName(QStringLiteral("dxReview"));
    l->addWidget(dxReview);
}

TddSiteMod::TddSiteMod(::framework::bo::TTabDirector* parentTab) : TddBASEMod(parentTab) {
    SiteForm = new TfrmSiteMod(parentTab ? parentTab->TabForm.data() : nullptr);
    // Qt::Window keeps the form a separate top-level window even when it has a parent widget.
    SiteForm->setWindowFlag(Qt::Window, true);
    ::framework::bo::TDialogDirector::Form = SiteForm;
    InitializeFormState(SiteForm, ModuleKey(QStringLiteral("SiteMod")));
    GroupsForm = new TfrmSiteLocationTypeSelTab(SiteForm);
    // Only the inner tabBASE widget goes into the page control, which reparents it; the
    // surrounding form stays hidden.
    GroupsForm->hide();
    SiteForm->pgcDetails->addTab(GroupsForm->tabBASE, QStringLiteral("Report Groups"));
    ParamsForm = new TfrmSiteParametersTab(SiteForm);
    ParamsForm->hide();
    SiteForm->pgcDetails->addTab(ParamsForm->tabBASE, QStringLiteral("Parameters"));
    // The director works on the tree inside the form, so it is released before the form in the
    // destructor. Of its three columns only the value is made editable.
    ParamsDirector = std::make_unique<TDevExTreeListDirector>(ParamsForm->dxReview);
    ParamsDirector->AddField(QStringLiteral("ParamLocated"), QStringLiteral("Located"), 80, false);
    ParamsDirector->AddField(QStringLiteral("ParamParameter"), QStringLiteral("Parameter"), 120, false);
    ParamsDirector->AddField(QStringLiteral("ParamValue"), QStringLiteral("Value"), 120, false);
    ParamsDirector->SetFieldEditable(QStringLiteral("ParamValue"), true);
    ParamsDirector->SetAsNormalGrid();
    auto* g = GroupsForm;
    QObject::connect(g->btnSelectSingle, &QPushButton::clicked, g, [this, g] { MoveEntries(g->lbAvailable, g->lbSelected, false); });
    QObject::connect(g->btnUnselectSingle, &QPushButton::clicked, g, [this, g] { MoveEntries(g->lbSelected, g->lbAvailable, false); });
    QObject::connect(g->btnSelectAll, &QPushButton::clicked, g, [this, g] { MoveEntries(g->lbAvailable, g->lbSelected, true); });
    QObject::connect(g->btnUnselectAll, &QPushButton::clicked, g, [this, g] { MoveEntries(g->lbSelected, g->lbAvailable, true); });
    QObject::connect(g->lbAvailable, &QListWidget::itemDoubleClicked, g, [this, g] { MoveEntries(g->lbAvailable, g->lbSelected, false); });
    QObject::connect(g->lbSelected, &QListWidget::itemDoubleClicked, g, [this, g] { MoveEntries(g->lbSelected, g->lbAvailable, false); });
    // The site's logical ID until add mode gives it one above 1000.
    Site.Set(QStringLiteral("LogicalID"), UnusedLocationLogicalID(1, 255));
    // Template candidates are the non-external locations with logical IDs 1 to 1000. New sites are
    // numbered from 1001, so they stay out of this list. Each match is moved out of the loaded
    // list, and Templates then owns it.
    for (auto& l : LoadLocations(false))
        if (l->LogicalID() >= 1 && l->LogicalID() <= 1000 && !l->Flag(QStringLiteral("IsExternal")))
            Templates.push_back(std::move(l));
    // The blank entry carries 0, which the code below reads as no template chosen.
    SiteForm->cmbSiteTemplate->addItem(QString(), 0);
    for (auto& t : Templates)
        SiteForm->cmbSiteTemplate->addItem(t->DisplayString(), t->LogicalID());
    // Types are filtered by logical ID, but the lists and links later use their row ID.
    for (auto& t : objects::rows::LoadRows<TLocationType>())
        if (t->LogicalID() >= 1 && t->LogicalID() <= 1000)
            AllTypes.push_back(std::move(t));
    // Connected after the entries are added, so filling the box raises no change. The handler
    // catches exceptions itself because they must not pass through Qt's signal delivery.
    QObject::connect(SiteForm->cmbSiteTemplate, &QComboBox::currentIndexChanged, SiteForm, [this] {
        try {
            OnChangeMasterLocation();
        } catch (const std::exception& e) {
            ShowError(QString::fromLocal8Bit(e.what()));
        }
    });
}

// Form state is finalized while the form still exists, and the director goes before the tree it
// was built on.
TddSiteMod::~TddSiteMod() {
    FinalizeFormState();
    ParamsDirector.reset();
    delete SiteForm;
}

// Edits go to the copy in Site, so cancelling leaves the caller's object unchanged. The caller's
// object must outlive the dialog's save, because SaveSite reloads it through Original.
void TddSiteMod::InitializeModify(TLocation* site) {
    Original = site;
    SetModeModify();
    Object = site;
    Site.Assign(site);
}

// Takes a logical ID and must be called before Direct; it is used only in add mode, and a value of
// 0 or less preselects nothing.
void TddSiteMod::DefaultTemplate(qint32 logicalID) { preselected_ = logicalID; }

void TddSiteMod::CopyObjectToGUI() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("CopyObjectToGUI"));
    // While this is set, index changes made by the code do not trigger a template load through
    // OnChangeMasterLocation.
    Populating = true;
    if (IsAdd())
        Site.Set(QStringLiteral("LogicalID"), UnusedLocationLogicalID(1001, 20000));
    // Shows the logical ID without its thousands: 1001 appears as 1 and 12345 as 345. The full
    // number stays in Site.
    SiteForm->edtLogicalID->setText(QString::number(Site.LogicalID() % 1000));
    SiteForm->edtDescription->setText(Site.Description());
    QComboBox* box = SiteForm->cmbSiteTemplate;
    if (IsAdd()) {
        if (preselected_ > 0) {
            const int at = box->findData(preselected_);
            if (at >= 0)
                box->setCurrentIndex(at);
        }
        // Setting the index above was ignored because of the flag. Dropping the flag for one
        // explicit call loads the preselected template exactly once; with the blank entry nothing
        // is loaded.
        Populating = false;
        OnChangeMasterLocation();
        Populating = true;
    } else {
        const int at = box->findData(Site.CopiedLogicalID());
        if (at >= 0)
            box->setCurrentIndex(at);
        // Called directly with the stored logical ID, so the lists are filled even when the box
        // has no entry for that template.
        SetMasterLocation(Site.CopiedLogicalID());
    }
    SiteForm->edtLastSaleDate->setText(Site.LastSaleDate() != 0 ? DisplayDateTime(Site.LastSaleDate())
                                                                : QStringLiteral("NO SALE RECORDED"));
    Populating = false;
}

void TddSiteMod::OnChangeMasterLocation() {
    const qint32 logical = SiteForm->cmbSiteTemplate->currentData().toInt();
    if (logical > 0 && !Populating)
        SetMasterLocation(logical);
}

// Rebuilds the type lists and parameter rows for a template. Example: a site has chosen type 3 and
// default type 5. Opening it puts 3 under Selected and 5 under Default. Switching to a template
// linked to 3 and 7 keeps 3 selected, makes 7 the default and returns 5 to Available.
void TddSiteMod::SetMasterLocation(qint32 logicalID) {
    auto* g = GroupsForm;
    // The site's own links.
    std::set<qint32> siteDefaults, siteChosen;
    // A new site has ID 0 and no links, so both sets stay empty.
    if (Site.ID)
        for (const auto& link : LinksOf(Site.ID))
            (link->Flag(QStringLiteral("DefaultAdded")) ? siteDefaults : siteChosen).insert(link->Int(QStringLiteral("LocationTypeID")));
    std::set<qint32> selected;
    // With a template already loaded, the user's unsaved picks are taken from the list box, less
    // the old template's defaults. Otherwise the stored links are the start. This must run before
    // DefaultTypes is cleared and the boxes are refilled.
    if (Template) {
        selected = typesIn(g->lbSelected);
        for (qint32 t : DefaultTypes)
            selected.erase(t);
    } else {
        selected = siteChosen;
        selected.insert(siteDefaults.begin(), siteDefaults.end());
    }
    Template = LoadLocationByLogicalID(logicalID);
    DefaultTypes.clear();
    if (Template) {
        // For the template the site was stored with, the defaults come from the site's own links,
        // so reopening shows what was saved and not the template's present links.
        if (Template->LogicalID() == Site.CopiedLogicalID() && Site.ID) {
            DefaultTypes = siteDefaults;
        } else {
            for (const auto& link : LinksOf(Template->ID)) {
                const qint32 t = link->Int(QStringLiteral("LocationTypeID"));
                // A type the site has stored as its own choice is not turned into a default, even
                // if the new template links to it.
                if (!siteChosen.count(t))
                    DefaultTypes.insert(t);
            }
        }
    }
    // A type that is now a default leaves the selected set, so each type lands in exactly one of
    // the three lists.
    for (qint32 t : DefaultTypes)
        selected.erase(t);
    auto fill = [this](QListWidget* box, const std::function<bool(qint32)>& take) {
        box->clear();
        for (const auto& t : AllTypes)
            if (take(t->ID)) {
                // Passing the box to the constructor appends the item and gives the box ownership.
                auto* item = new QListWidgetItem(t->Description(), box);
                item->setData(kTypeRole, t->ID);
            }
    };
    fill(g->lbAvailable, [&](qint32 id) { return !selected.count(id) && !DefaultTypes.count(id); });
    fill(g->lbSelected, [&](qint32 id) { return selected.count(id) > 0; });
    fill(g->lbDefault, [&](qint32 id) { return DefaultTypes.count(id) > 0; });
    // Parameters named by the template's texts.
    ParamsDirector->ClearRows();
    // An unknown template leaves the grid empty; the type lists have been refilled by then.
    if (!Template)
        return;
    const QString params = Site.Text(QStringLiteral("TextParameters"));
    struct Source {
        const char* located;
        const char* column;
        const char* open;
        const char* close;
    };
    // Each entry ties a label shown in the grid to a text column of the template and to the
    // section of the site's parameter text that holds its values.
    for (const Source& s : {Source{"Header", "HeaderText", "<HEADER>", "</HEADER>"},
                            Source{"Trailer", "TrailerText", "<TRAILER>", "</TRAILER>"},
                            Source{"Idle String", "IdleText", "<IDLE>", "</IDLE>"}}) {
        // Cutting out the section first lets the header and the trailer use the same parameter
        // name with different values.
        const QString section = BetweenTags(params, QLatin1String(s.open), QLatin1String(s.close));
        // The template decides which parameters appear, and the site's stored text supplies their
        // values by section and name.
        for (const QString& name : ParameterNames(Template->Text(QLatin1String(s.column)))) {
            ParamsDirector->AddRowGet();
            ParamsDirector->AddRowValue(QStringLiteral("ParamLocated"), QLatin1String(s.located));
            ParamsDirector->AddRowValue(QStringLiteral("ParamParameter"), name);
            ParamsDirector->AddRowValue(QStringLiteral("ParamValue"),
                                        BetweenTags(section, QLatin1Char('<') + name + QLatin1Char('>'),
                                                    QStringLiteral("</") + name + QLatin1Char('>')));
        }
    }
}

void TddSiteMod::MoveEntries(QListWidget* from, QListWidget* to, bool all) {
    // Runs from the end because takeItem shifts the later indexes down. Entries are appended as
    // they are met, so moving A, B, C to an empty list gives C, B, A.
    for (int i = from->count() - 1; i >= 0; --i) {
        QListWidgetItem* item = from->item(i);
        if (!all && !item->isSelected())
            continue;
        if (DefaultTypes.count(item->data(kTypeRole).toInt()))
            continue;
        auto* moved = new QListWidgetItem(item->text());
        moved->setData(kTypeRole, item->data(kTypeRole));
        if (all)
            to->addItem(moved);
        else
            to->insertItem(to->count(), moved);
        // takeItem hands the item back to the caller, so it has to be deleted here; the copy made
        // above lives on in the other list.
        delete from->takeItem(i);
    }
}

// Takes the values from the grid as they stand, including edits not yet stored. Both validation
// and saving use it.
std::vector<TParameterRow> TddSiteMod::ParameterRows() const {
    std::vector<TParameterRow> rows;
    QStandardItemModel* m = ParamsForm->dxReview->Model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStandardItem* node = m->item(r);
        rows.push_back({ParamsDirector->GetRowValue(node, QStringLiteral("ParamLocated")),
                        ParamsDirector->GetRowValue(node, QStringLiteral("ParamParameter")),
                        ParamsDirector->GetRowValue(node, QStringLiteral("ParamValue"))});
    }
    return rows;
}

// Collects every problem in ErrorList instead of stopping at the first one. The description is
// checked trimmed, the same form in which SaveSite stores it.
void TddSiteMod::ValidateGUI() {
    ::framework::bo::LogLine(ClassName(), QStringLiteral("ValidateGUI"));
    TddBASEMod::ValidateGUI();
    const QString d = SiteForm->edtDescription->text().trimmed();
    if (d.isEmpty())
        ErrorList << QStringLiteral("Must enter a Description.");
    else if (LocationNameExists(Site.ID, d))
        ErrorList << QStringLiteral("Description already exists. ");
    if (d.size() > 64)
        ErrorList << QStringLiteral("Description must not be longer than 64 characters.");
    // The blank entry gives 0, and so does an empty current selection, so both are refused.
    if (SiteForm->cmbSiteTemplate->currentData().toInt() <= 0)
        ErrorList << QStringLiteral("Must select a site template.");
    // Values are stored between angle-bracket tags, so a bracket inside a value would upset the
    // later lookup. Only the first offending parameter is reported.
    for (const TParameterRow& r : ParameterRows())
        if (r.value.contains(QLatin1Char('<')) || r.value.contains(QLatin1Char('>'))) {
            ErrorList << QStringLiteral("The value of parameter ") + r.name + QStringLiteral(" must not hold < or >.");
            break;
        }
}

// Stores only when the dialog ends with mrOK; any other result is returned with nothing written.
int TddSiteMod::Direct() {
    BeforeDirect();
    CopyObjectToGUI();
    const int result = FormShowModal();
    if (result == ::framework::bo::mrOK)
        SaveSite();
    return result;
}

// Writes the site row first, then its type links, then the template. The later steps need the
// site's ID, which a new site has only after Store.
void TddSiteMod::SaveSite() {
    const qint32 templLogical = SiteForm->cmbSiteTemplate->currentData().toInt();
    Site.Set(QStringLiteral("Description"), SiteForm->edtDescription->text().trimmed());
    Site.Set(QStringLiteral("CopiedLogicalID"), templLogical);
    Site.Set(QStringLiteral("TextParameters"), BuildTextParameters(ParameterRows()));
    // Must be read before Store, since an ID of 0 is what marks a new site.
    const bool added = Site.ID == 0;
    Site.Store();
    if (added)
        AddSiteTill(Site);
    // Links: the chosen and the default groups; the rest go.
    std::set<qint32> chosen = typesIn(GroupsForm->lbSelected);
    // Kept apart from the chosen types so that new links can be flagged as default or chosen.
    const std::set<qint32> defaults = typesIn(GroupsForm->lbDefault);
    std::set<qint32> wanted = chosen;
    wanted.insert(defaults.begin(), defaults.end());
    std::set<qint32> have;
    // Compares stored links with the wanted types. With 3 and 5 stored and 3 and 7 wanted, 5 is
    // removed, 3 stays as it is and 7 is added below.
    for (const auto& link : LinksOf(Site.ID)) {
        const qint32 t = link->Int(QStringLiteral("LocationTypeID"));
        if (!wanted.count(t)) {
            DeleteRow(LocationLocationTypeSpec().table, link->ID);
            // Each link has a counterpart in the type's member table, so both rows must go
            // together.
            for (const auto& m : MembersOf(t))
                if (m->Int(QStringLiteral("LocationID")) == Site.ID)
                    DeleteRow(LocationTypeLocationSpec().table, m->ID);
        } else {
            have.insert(t);
        }
    }
    for (qint32 t : wanted) {
        if (have.count(t))
            continue;
        TLocationLocationType link;
        link.Set(QStringLiteral("LocationID"), Site.ID);
        link.Set(QStringLiteral("LocationTypeID"), t);
        link.SetFlag(QStringLiteral("DefaultAdded"), defaults.count(t) > 0);
        link.Store();
        // The counterpart row carries the same default flag as the link, so the relation reads the
        // same from either side.
        TLocationTypeLocation member;
        member.Set(QStringLiteral("LocationTypeID"), t);
        member.Set(QStringLiteral("LocationID"), Site.ID);
        member.SetFlag(QStringLiteral("DefaultAdded"), defaults.count(t) > 0);
        member.Store();
    }
    // The template is loaded afresh and saved only after the site and its links are written.
    if (templLogical > 0)
        if (auto templ = LoadLocationByLogicalID(templLogical))
            SaveLocation(*templ, true);
    // Brings the caller's object up to date with the stored row; in add mode there is no such
    // object.
    if (Original)
        Original->LoadByID(Site.ID);
    // Counts completed saves: an exception in an earlier step skips it.
    ++Saves;
}

} // namespace modules::location
