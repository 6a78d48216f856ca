/*
 * Builds and runs the main window's user interface: the menu bar, popup menus, tray icon, activity
 * lists, tool bar docks and status bar. The constructor creates the widgets and gives them object
 * names, and the rest of the class finds menu entries again by those names through item(). Clicks
 * end in a dialog of the registry, in a change to the system settings or in a callback of host_,
 * which may be unset and is tested before it is called. Mouse and window events arrive through
 * eventFilter(), which drives the dragging of the two activity panels and the hiding to the tray.
 * Panel arrangement and tray switches are kept in the machine-wide registry, window and tool bar
 * places in the user's settings store, so saving and loading code must agree on the value names.
 */
#include "shell/fMainUi.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/menutoolbar.h"
#include "components/nubospanel.h"
#include "components/toolbuttons.h"
#include "platform/settings.h"
#include "platform/translate.h"
#include "services/dialogregistry.h"
#include "shell/fLogon.h"
#include "shell/fStatusBarConfig.h"
#include "shell/logon.h"
#include "shell/mainlayout.h"
#include "services/registry.h"
#include "tillstore/systemsettings.h"

namespace shell {

using components::PanelAlign;
using components::PanelAlignment;
using components::SetPanelAlignment;
using platform::TranslateText;

namespace {
// The constructor sets this and the destructor clears it, so MainUi() returns null before the
// first and after the last of these.
TfrmMainUi* g_ui = nullptr;

const QString kSys = services::regsection::SystemSettings;
QString layoutKey() { return QLatin1String(components::kMainPropertiesKey); }

// Reads the registry on every call; nothing is cached here, so a changed value takes effect the
// next time the code asks.
int sysInt(const char* name, int def) {
    return services::ReadRegInteger(QLatin1String(name), kSys, services::HKEY_LOCAL_MACHINE, def);
}
void setSysInt(const char* name, int v) { services::WriteRegInteger(QLatin1String(name), v, kSys, services::HKEY_LOCAL_MACHINE); }


// Ties a menu entry, by its object name, to the dialog it opens. Several entries may share one
// dialog: Contents1 and SearchforHelpOn1 both lead to Help, UpdateManager1 and TillManager1 both
// to TillManager.
struct DialogItem {
    const char* item;
    services::DialogId id;
};
// The names must equal the object names given in buildMenus(). A name with no matching entry is
// passed over without a message, because item() returns null for it, and its entry would then
// neither open a dialog nor be enabled and disabled.
constexpr DialogItem kDialogItems[] = {
    {"ToolBarConfiguration1", services::DialogId::ToolbarConfig}, {"CashUp1", services::DialogId::CashUp},
    {"mitCommunications", services::DialogId::Communications},    {"CreditData", services::DialogId::Credit},
    {"LoyaltyData1", services::DialogId::Loyalty},                {"Languagesetup1", services::DialogId::LanguageSetup},
    {"PreparationInstructions1", services::DialogId::PluNotes},   {"TillTraffic1", services::DialogId::TillTraffic},
    {"TableManager1", services::DialogId::TableManager},          {"TableRestore1", services::DialogId::TableRestore},
    {"TillTest1", services::DialogId::TillTest},                  {"UpdateManager1", services::DialogId::TillManager},
    {"TillManager1", services::DialogId::TillManager},            {"Contents1", services::DialogId::Help},
    {"SearchforHelpOn1", services::DialogId::Help},               {"About1", services::DialogId::About},
    {"RequestExchangeSales1", services::DialogId::RequestExchangeSales},
    {"miForceDeviceOnline", services::DialogId::ForceDeviceOnline},
};

// Who is logged on and with which rights: what the tool bar is built for.
struct ClerkState {
    std::optional<AccessRights> rights;
    std::optional<int32_t> clerk;
    // Two states with nobody logged on compare equal. A logoff followed by a cancelled logon
    // therefore can't be seen from two such states alone, which is why ShowLogon() also looks at
    // clerkLoggedOff_.
    bool operator==(const ClerkState&) const = default;
};
// Returns a copy, not a view of the logon data, so a state taken before a logon can be compared
// with one taken after it.
ClerkState clerkState() {
    const TLogonClerk& c = LogonClerk();
    return {c.Rights, c.Clerk ? std::optional<int32_t>(c.Clerk->ID) : std::nullopt};
}

// Gives the parent a layout filled by the list, so the parent must not have a layout yet. The
// custom context menu policy makes the list emit a signal, which buildActivityArea() connects to
// pmuATW.
QTreeWidget* makeList(QWidget* parent, const char* name) {
    auto* l = new QTreeWidget(parent);
    l->setObjectName(QLatin1String(name));
    l->setColumnCount(1);
    l->setHeaderHidden(true);
    l->setRootIsDecorated(false);
    l->setUniformRowHeights(true);
    l->header()->setStretchLastSection(true);
    l->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* lay = new QVBoxLayout(parent);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(l);
    return l;
}

// The layout made here is required: DockToolBar() adds the tool bar to dock->layout() without
// testing it. The object name matters too, since SaveWindowLayout() stores it as the place of the
// tool bar.
QWidget* makeDock(QWidget* parent, const char* name, bool vertical) {
    auto* d = new QWidget(parent);
    d->setObjectName(QLatin1String(name));
    // The cast gives both branches the common base type that the conditional operator needs.
    QBoxLayout* l = vertical ? static_cast<QBoxLayout*>(new QVBoxLayout(d)) : new QHBoxLayout(d);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return d;
}
} // namespace

TfrmMainUi* MainUi() { return g_ui; }

// The order counts. The menus come first because the tray icon takes PopupMenu2, and the status
// bar comes after the activity area because it is added to the layout of pnlActivity. The command
// states are set last, once the entries they look up exist.
TfrmMainUi::TfrmMainUi(QMainWindow* window, MainUiHost host) : QObject(window), window_(window), host_(std::move(host)) {
    setObjectName(QStringLiteral("frmMainUi"));
    buildMenus();
    buildActivityArea();
    buildStatusBar();

    tiKelvo = new QSystemTrayIcon(window_);
    tiKelvo->setObjectName(QStringLiteral("tiKelvo"));
    tiKelvo->setIcon(QApplication::windowIcon().isNull() ? window_->style()->standardIcon(QStyle::SP_ComputerIcon)
                                                         : QApplication::windowIcon());
    tiKelvo->setContextMenu(PopupMenu2);
    // Other activation reasons, such as the request for the context menu, are ignored here; Qt
    // shows the context menu by itself.
    connect(tiKelvo, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::Trigger) tiKelvoClick();
    });

    // The activity window service receives a pointer to this member, not to a local copy, so the
    // member has to be filled first and the pointer is withdrawn in the destructor.
    lists_.lstATW = lstATW;
    lists_.lstUpdateATW = lstUpdateATW;
    lists_.pnlUpdateATW = pnlUpdateATW;
    services::setActivityWindowLists(&lists_);
    g_ui = this;
    components::setFrmMain(this);
    // Lets eventFilter() see the window being minimized.
    window_->installEventFilter(this);
    services::setDialogRegistryListener([this] { UpdateCommandStates(); });
    UpdateCommandStates();
    // Nobody is logged on until the logon check ran.
    LogOffClerk();
}

TfrmMainUi::~TfrmMainUi() {
    // The listener captured this object and the lists point into it, so both are withdrawn before
    // the members go. The two global pointers are cleared only if they still name this object, so
    // a newer one stays registered.
    services::setDialogRegistryListener(nullptr);
    services::setActivityWindowLists(nullptr);
    if (components::frmMain() == this) components::setFrmMain(nullptr);
    if (g_ui == this) g_ui = nullptr;
    // The rubber band is created without a parent, so Qt does not delete it along with the window.
    // Deleting a null pointer is harmless if no drag ever took place.
    delete frameBand_;
}

QAction* TfrmMainUi::item(const QString& name) const {
    // The command states ask for every item at each change of the dialogs
    // registered: an item found once is not searched for again among the
    // window's thousands of objects.
    const auto kept = foundItems_.constFind(name);
    // A remembered entry counts only while its pointer is set and it still bears the name asked
    // for; otherwise the search runs again and replaces or removes the entry.
    if (kept != foundItems_.constEnd() && kept.value() && kept.value()->objectName() == name) return kept.value();
    QAction* found = nullptr;
    // Object names are expected to be unique; with a duplicate, the first one Qt lists wins.
    for (QAction* a : window_->findChildren<QAction*>(name)) {
        found = a;
        break;
    }
    // The menus may still be null while buildMenus() is at work, hence the test for m.
    for (QMenu* m : {pmuATW, pmuViews, PopupMenu2})
        if (!found && m)
            for (QAction* a : m->findChildren<QAction*>(name)) {
                found = a;
                break;
            }
    if (found)
        foundItems_.insert(name, found);
    else
        foundItems_.remove(name);
    return found;
}

// The caption is translated but the object name is not, so lookups by name work in any language.
// With a null slot the entry does nothing until the caller connects it or the dialog loop at the
// end of buildMenus() does.
QAction* TfrmMainUi::addItem(QMenu* menu, const char* name, const char* caption, void (TfrmMainUi::*slot)()) {
    QAction* a = menu->addAction(TranslateText(QString::fromLatin1(caption)));
    a->setObjectName(QLatin1String(name));
    a->setParent(menu);
    if (slot) connect(a, &QAction::triggered, this, slot);
    return a;
}

// The parent must be a QMenuBar or a QMenu, as anything that is not a menu bar is cast to QMenu
// without a test.
QMenu* TfrmMainUi::addSubmenu(QWidget* parent, const char* name, const char* caption) {
    QMenu* m;
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        m = bar->addMenu(TranslateText(QString::fromLatin1(caption)));
    else
        m = static_cast<QMenu*>(parent)->addMenu(TranslateText(QString::fromLatin1(caption)));
    m->setObjectName(QLatin1String(name));
    // The action gets the name as well, because item() searches for actions. Without it
    // SetActivityWindowAlone() could not find mngFile, Window1 and Views1 to hide them.
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

// Entries whose host callback may be missing test it at the click, and UpdateCommandStates() also
// disables them. Several entries start hidden and depend on other code to show them.
void TfrmMainUi::buildMenus() {
    mnuMain = new QMenuBar(window_);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    window_->setMenuBar(mnuMain);

    QMenu* file = addSubmenu(mnuMain, "mngFile", "&File");
    QAction* exit1 = addItem(file, "Exit1", "E&xit");
    exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
    connect(exit1, &QAction::triggered, this, [this] { if (host_.exitProgram) host_.exitProgram(); });

    QMenu* edit = addSubmenu(mnuMain, "mngEdit", "&Edit");
    // The user tool entries are kept at the top, above this line, with their
    // Ctrl+letter keys; the menu's own entries follow it.
    edit->addSeparator()->setObjectName(QStringLiteral("EditToolEntries"));
    addItem(edit, "ToolBarConfiguration1", "Toolbar Configuration");
    addItem(edit, "CashUp1", "Cash Up");
    addItem(edit, "mitCommunications", "Communications");
    addItem(edit, "CreditData", "Credit Cards");
    addItem(edit, "LoyaltyData1", "Member Data");
    addItem(edit, "Languagesetup1", "Language setup");
    addItem(edit, "PreparationInstructions1", "PLU Notes");
    addItem(edit, "ResetTillReportData1", "Reset Till Report Data", &TfrmMainUi::resetTillReportDataClick);
    QMenu* sb = addSubmenu(edit, "ResetStatusbarTotals1", "Statusbar Options");
    addItem(sb, "g1", "Clear sale totals", &TfrmMainUi::clearSaleTotalsClick);
    addItem(sb, "Autoreset2", "Auto reset", &TfrmMainUi::autoResetClick);
    QAction* traffic = addItem(edit, "TillTraffic1", "Till Traffic");
    traffic->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    traffic->setVisible(false);
    addItem(edit, "TableManager1", "Table Manager")->setVisible(false);
    addItem(edit, "TableRestore1", "Table Restore");
    addItem(edit, "TillTest1", "Till Test");
    addItem(edit, "UpdateManager1", "Till Manager");

    QMenu* win = addSubmenu(mnuMain, "Window1", "&Window");
    // The marks and the enabled state of the view entries are worked out just before a menu opens,
    // so they need not follow every change of visibility. The two popup menus do the same.
    connect(win, &QMenu::aboutToShow, this, &TfrmMainUi::UpdateViewMenus);
    QMenu* help = addSubmenu(mnuMain, "Help1", "&Help");
    addItem(help, "Contents1", "&Contents");
    addItem(help, "SearchforHelpOn1", "&Search for Help On...");
    addItem(help, "About1", "&About...");

    pmuATW = new QMenu(window_);
    pmuATW->setObjectName(QStringLiteral("pmuATW"));
    connect(pmuATW, &QMenu::aboutToShow, this, &TfrmMainUi::UpdateViewMenus);
    QMenu* views3 = addSubmenu(pmuATW, "Views1", "Views");
    // Stands for the four selective update entries together: checked when all four are on, as
    // ShowUpdateMenuChecks() and selectiveUpdateClick() work it out.
    QAction* update1 = addItem(pmuATW, "Update1", "&Update", &TfrmMainUi::updateOptionClick);
    update1->setCheckable(true);
    update1->setChecked(true);
    update1->setVisible(false);
    QAction* req = addItem(pmuATW, "RequestUpdates1", "Request Updates");
    connect(req, &QAction::triggered, this, [this] { if (host_.requestTillUpdatesNow) host_.requestTillUpdatesNow(); });
    for (const auto& [n, caption] : {std::pair{"NoResetTills1", "No Till Resets"}, std::pair{"NoRAMUpdates1", "No RAM Updates"}}) {
        QAction* a = addItem(pmuATW, n, caption);
        a->setCheckable(true);
        a->setVisible(false);
    }
    QMenu* sel = addSubmenu(pmuATW, "SelectiveUpdate1", "Selective U&pdate");
    sel->menuAction()->setVisible(false);
    const std::array<std::pair<const char*, const char*>, 4> smu = {
        {{"smuKeypad", "&Keypad"}, {"smuPLU", "&PLU"}, {"smuMember", "&Member"}, {"smuOther", "&Other"}}};
    // The position gives the bit in the update options word, counted from 1: smuKeypad is bit 1
    // (value 2), smuPLU bit 2 (4), smuMember bit 3 (8) and smuOther bit 4 (16). Together they make
    // the mask 0x1E used elsewhere. Reordering the list would change the meaning of stored
    // settings.
    for (int i = 0; i < 4; ++i) {
        QAction* a = addItem(sel, smu[size_t(i)].first, smu[size_t(i)].second);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, a, i] { selectiveUpdateClick(a, i + 1); });
    }
    QAction* sales = addItem(pmuATW, "Sales2", "&Sales", &TfrmMainUi::salesClick);
    sales->setCheckable(true);
    sales->setChecked(true);
    sales->setVisible(false);
    QAction* force = addItem(pmuATW, "ForceUpdateToAll1", "Force Update");
    // The update is forced first and the tills are asked afterwards, so that the request follows
    // the forcing. Either callback may be missing without stopping the other.
    connect(force, &QAction::triggered, this, [this] {
        if (host_.forceUpdateToAll) host_.forceUpdateToAll();
        if (host_.requestTillUpdatesNow) host_.requestTillUpdatesNow();
    });
    force->setVisible(false);
    addItem(pmuATW, "RequestExchangeSales1", "Request Exchange Sales")->setVisible(false);
    QAction* cash = addItem(pmuATW, "CashSales1", "Cash Sales");
    connect(cash, &QAction::triggered, this, [this] { if (host_.cashSales) host_.cashSales(); });
    cash->setVisible(false);
    QMenu* atw = addSubmenu(pmuATW, "ATWSettings1", "ATW Settings");
    QAction* detail = addItem(atw, "Detail1", "&Detail", &TfrmMainUi::detailClick);
    detail->setCheckable(true);
    detail->setChecked(true);
    QAction* split = addItem(atw, "SplitATW1", "Split ATW", &TfrmMainUi::SplitATW1Click);
    split->setCheckable(true);
    addItem(pmuATW, "TillManager1", "Till Manager");
    addItem(pmuATW, "miForceDeviceOnline", "Force Device Online")->setCheckable(true);

    pmuViews = new QMenu(window_);
    pmuViews->setObjectName(QStringLiteral("pmuViews"));
    connect(pmuViews, &QMenu::aboutToShow, this, &TfrmMainUi::UpdateViewMenus);

    // The three view groups: "...1" in "&Window", "...2" here, "...3" under "Views".
    const std::array<std::pair<const char*, const char*>, 4> views = {{{"ShowMain", "Show Menu"},
                                                                       {"ShowActivity", "Show Activity"},
                                                                       {"ShowStatusBar", "Show StatusBar"},
                                                                       {"ShowToolbar", "Show Toolbar"}}};
    // The order must follow the number suffix: index 0 gets "...1", index 1 "...2" and index 2
    // "...3".
    const std::array<QMenu*, 3> places = {win, pmuViews, views3};
    for (int g = 0; g < 3; ++g)
        for (int v = 0; v < 4; ++v) {
            // For example g = 2 and v = 1 give "ShowActivity3", the Show Activity entry under
            // "Views". checkGroup() and UpdateViewMenus() put the same names together again.
            const QByteArray name = QByteArray(views[size_t(v)].first) + QByteArray::number(g + 1);
            QAction* a = addItem(places[size_t(g)], name.constData(), views[size_t(v)].second);
            a->setCheckable(true);
            a->setChecked(true);
            // Passes the view number 1 to 4 (menu, activity, status bar, tool bar) that
            // viewItemClicked() and viewVisible() switch on.
            connect(a, &QAction::triggered, this, [this, a, v] { viewItemClicked(a, v + 1); });
        }
    QAction* below = addItem(pmuViews, "Displaytextbelow1", "Display text below");
    below->setCheckable(true);
    below->setChecked(true);
    connect(below, &QAction::triggered, this, [this](bool on) { if (host_.displayTextBelow) host_.displayTextBelow(on); });
    QMenu* status1 = addSubmenu(pmuViews, "Status1", "Statusbar Options");
    addItem(status1, "Clearsaletotals1", "Clear sale totals", &TfrmMainUi::clearSaleTotalsClick);
    addItem(status1, "Autoreset1", "Auto reset", &TfrmMainUi::autoResetClick);

    PopupMenu2 = new QMenu(window_);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    // An invisible marker by name rather than an entry: code that adds tool entries to the tray
    // menu can look it up as its place.
    QAction* anchor = PopupMenu2->addSeparator();
    anchor->setObjectName(QLatin1String(components::kTrayToolAnchor));
    anchor->setParent(PopupMenu2);
    QAction* exit2 = addItem(PopupMenu2, "Exit2", "Exit");
    connect(exit2, &QAction::triggered, this, [this] { if (host_.trayExit) host_.trayExit(); });

    // Must stay after all the menus are built, since an entry created later would not be found
    // here and would stay unconnected.
    for (const DialogItem& d : kDialogItems)
        if (QAction* a = item(QLatin1String(d.item)))
            connect(a, &QAction::triggered, this, [this, a] { openDialogItem(a); });
}

// Nests the area as pnlMainClient, pnlActivitySite, pnlActivity. The inner panel holds the menu
// tool bar, the four docks and the pages, so it can be moved to a floating window as one piece
// while pnlActivitySite stays behind to take it back.
void TfrmMainUi::buildActivityArea() {
    auto* central = new QWidget(window_);
    central->setObjectName(QStringLiteral("pnlMainClient"));
    auto* cl = new QVBoxLayout(central);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    pnlActivitySite = new QWidget(central);
    pnlActivitySite->setObjectName(QStringLiteral("pnlActivitySite"));
    auto* sl = new QVBoxLayout(pnlActivitySite);
    sl->setContentsMargins(0, 0, 0, 0);
    cl->addWidget(pnlActivitySite, 1);
    window_->setCentralWidget(central);

    pnlActivity = new components::TNubosPanel(pnlActivitySite);
    pnlActivity->setObjectName(QStringLiteral("pnlActivity"));
    sl->addWidget(pnlActivity);
    auto* al = new QVBoxLayout(pnlActivity);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(0);

    MenuToolBar1 = new components::TMenuToolBar(pnlActivity);
    MenuToolBar1->setObjectName(QStringLiteral("MenuToolBar1"));
    MenuToolBar1->hide();
    al->addWidget(MenuToolBar1);
    docTop = makeDock(pnlActivity, "docTop", false);
    al->addWidget(docTop);
    auto* middle = new QHBoxLayout;
    middle->setSpacing(0);
    // Both side docks are created before the page control, but the order in which they are added
    // to the row puts one on each side of it. The stretch of 1 gives the pages the spare width, as
    // docks take only what their content needs.
    docLeft = makeDock(pnlActivity, "docLeft", true);
    docRight = makeDock(pnlActivity, "docRight", true);
    middle->addWidget(docLeft);

    PageControl1 = new QTabWidget(pnlActivity);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    tabATW = new QWidget;
    tabATW->setObjectName(QStringLiteral("tabATW"));
    tabCorporate = new QWidget;
    tabCorporate->setObjectName(QStringLiteral("tabCorporate"));
    PageControl1->addTab(tabATW, TranslateText(QStringLiteral("ATW")));
    PageControl1->addTab(tabCorporate, TranslateText(QStringLiteral("Corporate")));
    // The tabs show only with the corporate link.
    PageControl1->tabBar()->hide();
    pnlCorp = new QWidget(tabCorporate);
    pnlCorp->setObjectName(QStringLiteral("pnlCorp"));
    pnlCorp->hide();
    auto* corpLayout = new QVBoxLayout(tabCorporate);
    corpLayout->setContentsMargins(0, 0, 0, 0);
    corpLayout->addWidget(pnlCorp);
    pgeCorp = new QTabWidget(pnlCorp);
    pgeCorp->setObjectName(QStringLiteral("pgeCorp"));
    auto* pageLayout = new QVBoxLayout(pnlCorp);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(pgeCorp);
    auto* tl = new QVBoxLayout(tabATW);
    tl->setContentsMargins(0, 0, 0, 0);
    // The two lists and the splitter are placed by this host according to their panel alignment,
    // not by a Qt layout, which is what lets the user drag them to another side.
    pnlATWHost = new AlignHost(tabATW);
    pnlATWHost->setObjectName(QStringLiteral("pnlATWHost"));
    pnlATWHost->setContextMenuPolicy(Qt::CustomContextMenu);
    tl->addWidget(pnlATWHost);
    middle->addWidget(PageControl1, 1);
    middle->addWidget(docRight);
    al->addLayout(middle, 1);
    docBottom = makeDock(pnlActivity, "docBottom", false);
    al->addWidget(docBottom);

    pnlUpdateATW = new components::TNubosPanel(pnlATWHost);
    pnlUpdateATW->setObjectName(QStringLiteral("pnlUpdateATW"));
    lstUpdateATW = makeList(pnlUpdateATW, "lstUpdateATW");
    sptATW = new AlignSplitter(pnlATWHost);
    sptATW->setObjectName(QStringLiteral("sptATW"));
    sptATW->setFrameShape(QFrame::NoFrame);
    pnlATW = new components::TNubosPanel(pnlATWHost);
    pnlATW->setObjectName(QStringLiteral("pnlATW"));
    lstATW = makeList(pnlATW, "lstATW");
    // Starts unsplit, with pnlATW filling the host; LayoutActivityPanels() shows the update panel
    // and the splitter when splitting is on.
    SetPanelAlignment(pnlATW, PanelAlign::Client);
    pnlUpdateATW->hide();
    sptATW->hide();

    for (QWidget* w : std::initializer_list<QWidget*>{pnlATWHost, lstATW, lstUpdateATW})
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& p) { pmuATW->popup(w->mapToGlobal(p)); });
    // A scrolling list receives its mouse events on the viewport, so the filter has to sit there
    // and not on the list itself. panelOf() knows the same four objects; a control added here must
    // be added there too.
    for (QWidget* w : std::initializer_list<QWidget*>{pnlATW, pnlUpdateATW, lstATW->viewport(), lstUpdateATW->viewport()})
        w->installEventFilter(this);

    tbrToolButtons = new QToolBar(docLeft);
    tbrToolButtons->setObjectName(QStringLiteral("tbrToolButtons"));
    tbrToolButtons->setMovable(false);
    tbrToolButtons->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tbrToolButtons, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmuViews->popup(tbrToolButtons->mapToGlobal(p)); });
    // Being a child of docLeft is not enough: this call also puts the tool bar into the dock's
    // layout and turns it upright.
    DockToolBar(docLeft);
}

// The dock is added last to the layout of pnlActivity and so lies below everything else in it. It
// travels along when the activity panel floats.
void TfrmMainUi::buildStatusBar() {
    pnlStatusDock = new QWidget(pnlActivity);
    pnlStatusDock->setObjectName(QStringLiteral("pnlStatusDock"));
    auto* dl = new QVBoxLayout(pnlStatusDock);
    dl->setContentsMargins(0, 0, 0, 0);
    // The cast relies on buildActivityArea() having given pnlActivity a QVBoxLayout.
    static_cast<QVBoxLayout*>(pnlActivity->layout())->addWidget(pnlStatusDock);
    pnlStatus = new components::TNuboPanelStatus(pnlStatusDock);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    pnlStatus->setFrameShape(QFrame::StyledPanel);
    pnlStatus->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlStatus, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmuViews->popup(pnlStatus->mapToGlobal(p)); });
    dl->addWidget(pnlStatus);
    auto* l = new QHBoxLayout(pnlStatus);
    l->setContentsMargins(2, 1, 2, 1);
    l->setSpacing(2);
    pnlLogoff = new QWidget(pnlStatus);
    pnlLogoff->setObjectName(QStringLiteral("pnlLogoff"));
    auto* ll = new QHBoxLayout(pnlLogoff);
    ll->setContentsMargins(0, 0, 0, 0);
    btnLogoff = new QPushButton(TranslateText(QStringLiteral("Logoff")), pnlLogoff);
    btnLogoff->setObjectName(QStringLiteral("btnLogoff"));
    btnLogoff->setToolTip(TranslateText(QStringLiteral("Logoff")));
    ll->addWidget(btnLogoff);
    l->addWidget(pnlLogoff);
    // Stays hidden until ShowLogon() finds that a clerk logon is required.
    pnlLogoff->hide();
    connect(btnLogoff, &QPushButton::clicked, this, &TfrmMainUi::btnLogoffClick);
}

// ---------------------------------------------------------------- commands

bool TfrmMainUi::confirm(const QString& text, const QString& caption) {
    // A host callback replaces the message box entirely. Without one, any answer other than Yes,
    // such as closing the box, counts as a refusal. Note that QMessageBox takes the caption before
    // the text, the reverse of this method.
    if (host_.confirm) return host_.confirm(text, caption);
    return QMessageBox::question(window_, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TfrmMainUi::warn(const QString& text, const QString& caption) {
    if (host_.warn) return host_.warn(text, caption);
    QMessageBox::warning(window_, caption, text);
}

// Called at construction and whenever the dialog registry reports a change. An entry is enabled
// exactly when there is something behind it: a registered dialog or a host callback.
void TfrmMainUi::UpdateCommandStates() {
    for (const DialogItem& d : kDialogItems)
        if (QAction* a = item(QLatin1String(d.item))) a->setEnabled(services::IsDialogRegistered(d.id));
    // An entry that does not exist is skipped, so names can be listed here without a test at each
    // call.
    auto enable = [this](const char* name, bool on) {
        if (QAction* a = item(QLatin1String(name))) a->setEnabled(on);
    };
    enable("RequestUpdates1", bool(host_.requestTillUpdatesNow));
    enable("ForceUpdateToAll1", bool(host_.forceUpdateToAll));
    enable("CashSales1", bool(host_.cashSales));
    enable("ResetTillReportData1", bool(host_.resetTillReportFlags));
    enable("g1", bool(host_.resetSaleStats));
    enable("Clearsaletotals1", bool(host_.resetSaleStats));
    enable("Autoreset1", host_.statusbarResetTime != nullptr);
    enable("Autoreset2", host_.statusbarResetTime != nullptr);
    enable("Exit1", bool(host_.exitProgram));
    enable("Exit2", bool(host_.trayExit));
}

// Finds the dialog from the entry's object name, so renaming an entry at run time would make its
// click do nothing.
void TfrmMainUi::openDialogItem(QAction* a) {
    for (const DialogItem& d : kDialogItems)
        if (a->objectName() == QLatin1String(d.item)) {
            // In SQL mode the cash-up is the suite's own program.
            if (d.id == services::DialogId::CashUp && tillstore::SystemSettings().sqlMode() != 0 && host_.cashUpProgram) {
                // When this callback is not set, the cash-up falls through to the registered
                // dialog in SQL mode as well.
                host_.cashUpProgram();
                return;
            }
            services::OpenDialog(d.id, window_);
            return;
        }
}

void TfrmMainUi::ShowUpdateMenuChecks() {
    const uint16_t w = tillstore::SystemSettings().updateOptions();
    // 0x1E covers bits 1 to 4, the four selective entries. A word of 0x0E ticks the first three of
    // them but leaves Update1 unticked; bits outside the mask have no say.
    item(QStringLiteral("Update1"))->setChecked((w & 0x1E) == 0x1E);
    CheckSelectiveUpdateItems(w);
}

// Reads bit i + 1 for entry i, matching the numbers handed to selectiveUpdateClick(). setChecked()
// does not emit triggered, so the marks can be set here without running the click handlers.
void TfrmMainUi::CheckSelectiveUpdateItems(uint16_t word) {
    const char* names[4] = {"smuKeypad", "smuPLU", "smuMember", "smuOther"};
    for (int i = 0; i < 4; ++i) item(QLatin1String(names[i]))->setChecked(word & (1u << (i + 1)));
}

void TfrmMainUi::updateOptionClick() {
    // The item toggled its own check mark already.
    tillstore::SystemSettings().setUpdateOptions(item(QStringLiteral("Update1"))->isChecked() ? 255 : 0);
    // Brings the four entries in line with the new word: 255 includes bits 1 to 4 and ticks them
    // all, 0 clears them all.
    CheckSelectiveUpdateItems(tillstore::SystemSettings().updateOptions());
    if (host_.saveGlobalSettings) host_.saveGlobalSettings();
}

// Changes one bit and keeps the others. With the word at 0x1E, unticking smuPLU (bit 2, value 4)
// gives 0x1A, and Update1 loses its mark since not all four bits are left; ticking it again brings
// 0x1E and the mark back.
void TfrmMainUi::selectiveUpdateClick(QAction* a, int bit) {
    uint16_t w = tillstore::SystemSettings().updateOptions();
    w = a->isChecked() ? uint16_t(w | (1u << bit)) : uint16_t(w & ~(1u << bit));
    tillstore::SystemSettings().setUpdateOptions(w);
    item(QStringLiteral("Update1"))->setChecked((w & 0x1E) == 0x1E);
    if (host_.saveGlobalSettings) host_.saveGlobalSettings();
}

void TfrmMainUi::salesClick() {
    const uint8_t on = item(QStringLiteral("Sales2"))->isChecked() ? 1 : 0;
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    // Nothing changed, so the settings file is not written again.
    if (s.salesIntake() == on) return;
    s.setSalesIntake(on);
    // A file that cannot be written keeps the new value in memory only.
    tillstore::SaveSystemSettings(s);
}

void TfrmMainUi::detailClick() {
    const uint8_t on = item(QStringLiteral("Detail1"))->isChecked() ? 1 : 0;
    tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    if (s.detailedReceipts() == on) return;
    s.setDetailedReceipts(on);
    // In SQL mode the host is told as well, in addition to the value kept in the settings file.
    if (s.sqlMode() && host_.setReceiptDetailed) host_.setReceiptDetailed(on != 0);
    tillstore::SaveSystemSettings(s);
}

// Resets both the report flags and the sale totals after one question; clearSaleTotalsClick()
// resets just the totals.
void TfrmMainUi::resetTillReportDataClick() {
    if (!confirm(TranslateText(QStringLiteral("Are you sure you wish to reset the till report data?")),
                 TranslateText(QStringLiteral("Confirm"))))
        return;
    if (host_.resetTillReportFlags) host_.resetTillReportFlags();
    if (host_.resetSaleStats) host_.resetSaleStats();
}

void TfrmMainUi::clearSaleTotalsClick() {
    if (!confirm(TranslateText(QStringLiteral("Are you sure you wish to clear the sales totals from the statusbar ?")),
                 TranslateText(QStringLiteral("Warning"))))
        return;
    if (host_.resetSaleStats) host_.resetSaleStats();
}

void TfrmMainUi::autoResetClick() {
    // The dialog receives the host's own reset time by reference, so the object behind the pointer
    // must outlive the call.
    if (host_.statusbarResetTime) OpenStatusbarConfig(*host_.statusbarResetTime, window_);
}

// ---------------------------------------------------------------- logon

bool TfrmMainUi::clerkLogonRequired() const { return tillstore::SystemSettings().clerkLogonAtServer() != 0; }

// With the system tray enabled the window stays hidden, and the user brings it up by clicking the
// tray icon. An already visible window is left alone and not raised.
void TfrmMainUi::BringMainWindowUp() {
    if (window_->isVisible() || sysInt("SystemTrayEnabled", 0) != 0) return;
    window_->show();
    window_->raise();
    window_->activateWindow();
}

// Settles who may work, in this order: an empty clerks table outside SQL mode grants master
// rights, no required logon or a clerk already logged on just shows the window, and otherwise the
// logon window runs. The constructor does not call this; until it has run, nobody is logged on.
void TfrmMainUi::ShowLogon() {
    // The tool bar shows what the clerk may use: rebuilt once whenever this
    // logon (or the logoff before it) changed who is logged on.
    struct Reload {
        TfrmMainUi& ui;
        // Taken when the guard is created, so it must stand before anything that can change the
        // logon, such as LogOnMasterRights().
        ClerkState before = clerkState();
        // Working in the destructor covers every return below, including the one after a shutdown
        // request.
        ~Reload() {
            // The flag is read and cleared first, so it never survives into a later logon. It is
            // needed because btnLogoffClick() logs the clerk off before this method starts: if the
            // new logon is cancelled, both states are empty and equal, yet the tool bar still
            // shows the old clerk's buttons.
            const bool changed = std::exchange(ui.clerkLoggedOff_, false) || clerkState() != before;
            if (changed && ui.host_.loadUserToolButtons) ui.host_.loadUserToolButtons();
        }
    } reload{*this};
    // Drops the hint of the previous clerk; a new one is set below if the logon supplies it.
    btnLogoff->setToolTip(TranslateText(QStringLiteral("Logoff")));
    const bool sql = tillstore::SystemSettings().sqlMode() != 0;
    platform::LocalDatabase* db = host_.localDatabase ? host_.localDatabase() : nullptr;
    if (!sql) {
        // A Clerks table that cannot be read does not waive the logon.
        bool empty = false;
        try {
            // Without a database the table does not count as empty, so a missing database does not
            // grant master rights.
            if (db) empty = ClerksTableEmpty(*db);
        } catch (const std::exception&) {
            empty = false;
        }
        // With no clerks there is nobody who could log on, so full rights are given and the logon
        // window is skipped.
        if (empty) {
            LogOnMasterRights();
            BringMainWindowUp();
            return;
        }
    }
    const bool required = clerkLogonRequired();
    pnlLogoff->setVisible(required);
    if (required && !LoggedOn()) {
        // Lives on the stack just for this block, so a runLogonWindow callback must not keep the
        // reference after it returns.
        TfrmVELLogon logon(sql, db, window_);
        logon.bringMainWindowUp = [this] { BringMainWindowUp(); };
        if (host_.runLogonWindow)
            host_.runLogonWindow(logon);
        else {
            logon.raise();
            logon.exec();
        }
        if (!logon.logoffHint().isEmpty()) btnLogoff->setToolTip(logon.logoffHint());
        // The program is about to end, so the menu entries below are left as they are.
        if (logon.shutdownRequested()) {
            if (host_.terminateApplication) host_.terminateApplication();
            return;
        }
    } else {
        // Returns before the visibility of Exit2 and the Till Manager entries is looked at; these
        // change only after the logon window has run.
        BringMainWindowUp();
        return;
    }
    // When the tray's user interface is disabled, a click on the icon does not open the window, so
    // the tray menu has to offer the way out.
    item(QStringLiteral("Exit2"))->setVisible(sysInt("SystemTrayUserInterfaceDisabled", 0) != 0);
    bool tillManager = true;
    // LoggedOn() has to be tested first because Rights is dereferenced without a check of its own.
    // A right of 1 hides both Till Manager entries; any other value shows them.
    if (required && LoggedOn())
        tillManager = (*LogonClerk().Rights)[size_t(MapAccessRight(12, sql))] != 1;
    item(QStringLiteral("UpdateManager1"))->setVisible(tillManager);
    item(QStringLiteral("TillManager1"))->setVisible(tillManager);
}

void TfrmMainUi::btnLogoffClick() {
    // Logging off is refused while a modify dialog is open, and the current clerk stays logged on.
    if (host_.modifyDialogsOpen && host_.modifyDialogsOpen()) {
        warn(TranslateText(QStringLiteral("Close all Modify dialods before logging off!")),
             TranslateText(QStringLiteral("Warning")));
        return;
    }
    // Must come before LogOffClerk(), since afterwards it could no longer be told whether anyone
    // had been logged on. ShowLogon() uses the flag to rebuild the tool bar.
    if (LoggedOn()) clerkLoggedOff_ = true;
    LogOffClerk();
    ShowLogon();
}

void TfrmMainUi::tiKelvoClick() {
    if (sysInt("SystemTrayUserInterfaceDisabled", 0) != 0 || window_->isVisible()) return;
    window_->showNormal();
    // If a modal dialog is open it blocks the main window, so the dialog is raised; otherwise the
    // user would face a window that does not respond.
    QWidget* front = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : window_;
    front->raise();
    front->activateWindow();
}

void TfrmMainUi::SetTrayIconActive(bool active) {
    trayActive_ = active;
    tiKelvo->setVisible(active);
}

void TfrmMainUi::ApplicationMinimize() {
    // Without a tray icon the window is merely minimized as usual, since a hidden window could not
    // be brought back by the user.
    if (!trayActive_) return;
    window_->hide();
}

// ---------------------------------------------------------------- activity lists

void TfrmMainUi::LayoutActivityPanels() {
    // The menu mark decides, not the registry value, so the mark has to be set before this is
    // called.
    const bool split = item(QStringLiteral("SplitATW1"))->isChecked();
    pnlUpdateATW->setVisible(split);
    sptATW->setVisible(split);
    pnlATW->show();
    // A stored number may be out of range, so it is held to 0 to 5 before it becomes an alignment:
    // 9 becomes 5 and -1 becomes 0.
    auto align = [](int code) { return PanelAlign(std::clamp(code, 0, 5)); };
    SetPanelAlignment(pnlUpdateATW, align(sysInt("ATWUpdatePanelAlign", 4)));
    auto sizes = [this] {
        pnlATW->resize(sysInt("ATWPanelWidth", 250), sysInt("ATWPanelHeight", 250));
        pnlUpdateATW->resize(sysInt("ATWUpdatePanelWidth", 250), sysInt("ATWUpdatePanelHeight", 250));
    };
    if (split) {
        // A panel with no alignment would not be placed beside the other, so it is made to fill
        // the space instead.
        if (PanelAlignment(pnlUpdateATW) == PanelAlign::None) {
            SetPanelAlignment(pnlATW, PanelAlign::Left);
            SetPanelAlignment(pnlUpdateATW, PanelAlign::Client);
        }
        // Also reached from the case just above, in which the stored alignment now replaces the
        // Left set there.
        if (PanelAlignment(pnlUpdateATW) == PanelAlign::Client) {
            SetPanelAlignment(pnlATW, align(sysInt("ATWPanelAlign", 5)));
            // Both panels can't fill the host; one must hold a side so that the splitter has an
            // edge to stand at.
            if (PanelAlignment(pnlATW) == PanelAlign::Client) SetPanelAlignment(pnlATW, PanelAlign::Left);
            PlaceActivitySplitter(pnlATW);
        } else {
            SetPanelAlignment(pnlATW, PanelAlign::Client);
            PlaceActivitySplitter(pnlUpdateATW);
        }
        // The stored sizes stand as stored, after the splitter's limits.
        sizes();
    } else {
        sizes();
        SetPanelAlignment(pnlATW, PanelAlign::Client);
    }
    pnlATWHost->Realign();
}

// Fits the panel to the host and puts the splitter at its inner edge. The panel keeps at least 10
// pixels and leaves 10 for the other one: in a host 300 wide, a width of 400 becomes 290 and a
// width of 4 becomes 10. In a very small host the minimum of 10 wins.
void TfrmMainUi::PlaceActivitySplitter(QWidget* panel) {
    const int H = pnlATWHost->height(), W = pnlATWHost->width();
    auto clampW = [&] { panel->resize(std::max(10, std::min(panel->width(), W - 10)), panel->height()); };
    auto clampH = [&] { panel->resize(panel->width(), std::max(10, std::min(panel->height(), H - 10))); };
    switch (PanelAlignment(panel)) {
    case PanelAlign::Left:
        clampW();
        // One pixel past the panel and 3 wide: a panel at x 0 with a width of 250 puts the
        // splitter at 251. For Right and Bottom it goes 5 pixels before the panel instead.
        sptATW->setGeometry(panel->x() + panel->width() + 1, sptATW->y(), 3, sptATW->height());
        SetPanelAlignment(sptATW, PanelAlign::Left);
        break;
    case PanelAlign::Right:
        clampW();
        sptATW->setGeometry(panel->x() - 5, sptATW->y(), 3, sptATW->height());
        SetPanelAlignment(sptATW, PanelAlign::Right);
        break;
    case PanelAlign::Top:
        clampH();
        sptATW->setGeometry(sptATW->x(), panel->y() + panel->height() + 1, sptATW->width(), 3);
        SetPanelAlignment(sptATW, PanelAlign::Top);
        break;
    case PanelAlign::Bottom:
        clampH();
        sptATW->setGeometry(sptATW->x(), panel->y() - 5, sptATW->width(), 3);
        SetPanelAlignment(sptATW, PanelAlign::Bottom);
        break;
    // A panel that fills the host or has no alignment has no edge for a splitter, which then keeps
    // its place and its control.
    default: return;
    }
    sptATW->setControl(panel);
    sptATW->setCursor(PanelAlignment(panel) == PanelAlign::Left || PanelAlignment(panel) == PanelAlign::Right
                          ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

// Works out where the dragged panel would land, from a point in the panel's own coordinates. The
// outer quarters of the host are the drop zones; top and bottom are tested first, so a corner
// counts as one of them and not as a side. The result is in screen coordinates, and an empty
// rectangle means there is nothing to drop.
DockRect TfrmMainUi::ComputeDockFrame(QWidget* panel, int X, int Y) {
    const QPoint c = panel->mapTo(pnlATWHost, QPoint(X, Y));
    const int x = c.x(), y = c.y();
    const int H = pnlATWHost->height(), W = pnlATWHost->width();
    const QRect P = panel->geometry();
    DockRect r;
    if (y < H / 4) {
        // The panel already lies at this edge, so there is no move to offer. A panel as high as
        // the host is not stopped here, because it can still change from a side to the top.
        if (P.height() < H - 2 && P.top() <= 2) return {};
        // In a host 400 high, a full-height panel is offered the upper half, 0 to 200. A panel
        // lying below with its top at 250 is offered the space above it, 0 to 250, so it trades
        // places with the other one.
        r = {0, 0, W, P.height() >= H - 2 ? H / 2 : P.top()};
    } else if (y > 3 * H / 4) {
        if (P.height() < H - 2 && P.top() + P.height() >= H - 2) return {};
        // The mirror case: a panel at the top with a height of 150 in a host 400 high is offered
        // 150 to 400.
        r = {0, P.height() >= H - 2 ? H / 2 : P.top() + P.height(), W, H};
    } else if (x < W / 4) {
        if (P.width() < W - 2 && P.left() <= 2) return {};
        r = {0, 0, P.width() >= W - 2 ? W / 2 : P.left(), H};
    } else if (x > 3 * W / 4) {
        if (P.width() < W - 2 && P.left() + P.width() >= W - 2) return {};
        r = {P.width() >= W - 2 ? W / 2 : P.left() + P.width(), 0, W, H};
    } else {
        // The middle of the host is no target; releasing there leaves the layout alone.
        return {};
    }
    // The rubber band is a window of its own and needs screen coordinates. mouseUp() converts them
    // back.
    const QPoint o = pnlATWHost->mapToGlobal(QPoint(0, 0));
    return {r.L + o.x(), r.T + o.y(), r.R + o.x(), r.B + o.y()};
}

// When showing, rect is the frame to draw. When hiding, rect hands back the frame last shown,
// which is how mouseUp() learns the drop place; if there was none, rect is left untouched.
void TfrmMainUi::DrawDockFrame(QWidget*, bool hide, DockRect& rect) {
    // The frame is a rubber band over the screen instead of inverted pixels;
    // showing and hiding keep the same bookkeeping.
    if (!frameBand_) {
        frameBand_ = new QRubberBand(QRubberBand::Rectangle);
        frameBand_->setObjectName(QStringLiteral("DockFrame"));
    }
    if (!hide) {
        // The mouse moves far more often than the frame changes, so an equal frame is not drawn
        // again.
        if (frameShown_ && rect == frame_) return;
        if (frameShown_) {
            DockRect old;
            DrawDockFrame(nullptr, true, old);
        }
        // An empty frame is recorded as shown too. Moving back to the middle thus replaces the
        // earlier target, and releasing there drops nothing.
        frame_ = rect;
        frameShown_ = true;
        if (!rect.isZero()) {
            // The right and bottom edges of the frame lie just outside it, while a QRect made of
            // two points includes both, hence the minus 1. L = 0 and R = 200 give a width of 200.
            frameBand_->setGeometry(QRect(QPoint(rect.L, rect.T), QPoint(rect.R - 1, rect.B - 1)));
            frameBand_->show();
        }
        return;
    }
    if (!frameShown_) return;
    frameShown_ = false;
    if (frame_.isZero()) return;
    frameBand_->hide();
    rect = frame_;
}

// Maps a list's viewport to the panel around it, so a drag may start on the list as well as on the
// panel; returns null for other objects.
QWidget* TfrmMainUi::panelOf(QObject* control) const {
    if (control == pnlATW || control == lstATW->viewport()) return pnlATW;
    if (control == pnlUpdateATW || control == lstUpdateATW->viewport()) return pnlUpdateATW;
    return nullptr;
}

// Kept in the coordinates of the pressed control. Qt sends the following moves and the release to
// that same control, so the distances can be compared directly.
void TfrmMainUi::mouseDown(QObject*, const QPoint& p) { pressPoint_ = p; }

void TfrmMainUi::mouseMove(QObject* control, const QPoint& p, Qt::MouseButtons buttons) {
    if (!(buttons & Qt::LeftButton) || !item(QStringLiteral("SplitATW1"))->isChecked()) return;
    // A drag starts once the mouse has moved more than 10 pixels in one direction, so a slightly
    // shaky click on a list is no drag: a move of 10 and 10 is ignored, one of 11 and 0 counts.
    if (std::abs(p.x() - pressPoint_.x()) <= 10 && std::abs(p.y() - pressPoint_.y()) <= 10) return;
    QWidget* panel = panelOf(control);
    if (!panel) return;
    dragPanel_ = panel;
    // The event position belongs to the viewport or the panel, while ComputeDockFrame() expects
    // panel coordinates.
    const QPoint inPanel = static_cast<QWidget*>(control)->mapTo(panel, p);
    DockRect r = ComputeDockFrame(panel, inPanel.x(), inPanel.y());
    DrawDockFrame(panel, false, r);
}

// Turns the last frame into a new arrangement: the dragged panel takes the side the frame lay on,
// the splitter goes to its inner edge and the other panel fills the rest.
void TfrmMainUi::mouseUp(QObject* control, const QPoint& p, Qt::MouseButton button) {
    if (button != Qt::LeftButton || !item(QStringLiteral("SplitATW1"))->isChecked()) return;
    if (std::abs(p.x() - pressPoint_.x()) <= 10 && std::abs(p.y() - pressPoint_.y()) <= 10) return;
    QWidget* panel = dragPanel_ ? dragPanel_.data() : panelOf(control);
    DockRect r;
    DrawDockFrame(panel, true, r);
    // Released where no frame was offered, so both panels stay where they are.
    if (r.isZero() || !panel) return;
    const QPoint o = pnlATWHost->mapFromGlobal(QPoint(r.L, r.T));
    // Only the origin needs converting; width and height are the same on the screen and in the
    // host.
    const int L = o.x(), T = o.y(), R = L + (r.R - r.L), B = T + (r.B - r.T);
    const int W = pnlATWHost->width();
    QWidget* other = panel == pnlATW ? static_cast<QWidget*>(pnlUpdateATW) : pnlATW;
    // A frame narrower than the host means a left or right side, otherwise top or bottom. In a
    // host 400 wide, a frame from 200 to 400 docks right, and a full-width frame starting at T =
    // 200 docks at the bottom. The 2 pixels of tolerance match ComputeDockFrame().
    if (R - L < W - 2) {
        if (L > 2) {
            SetPanelAlignment(panel, PanelAlign::Right);
            panel->setGeometry(L, panel->y(), R - L, panel->height());
            SetPanelAlignment(sptATW, PanelAlign::Right);
            sptATW->move(panel->x() - 1, sptATW->y());
        } else {
            SetPanelAlignment(panel, PanelAlign::Left);
            panel->setGeometry(L, panel->y(), R - L, panel->height());
            SetPanelAlignment(sptATW, PanelAlign::Left);
            sptATW->move(panel->x() + panel->width() + 1, sptATW->y());
        }
    } else {
        if (T > 2) {
            SetPanelAlignment(panel, PanelAlign::Bottom);
            panel->setGeometry(panel->x(), T, panel->width(), B - T);
            SetPanelAlignment(sptATW, PanelAlign::Bottom);
            sptATW->move(sptATW->x(), panel->y() - 1);
        } else {
            SetPanelAlignment(panel, PanelAlign::Top);
            panel->setGeometry(panel->x(), T, panel->width(), B - T);
            SetPanelAlignment(sptATW, PanelAlign::Top);
            sptATW->move(sptATW->x(), panel->y() + panel->height() + 1);
        }
    }
    // The splitter may have been turned by the drop, so its thickness is set again across the new
    // direction.
    if (PanelAlignment(sptATW) == PanelAlign::Left || PanelAlignment(sptATW) == PanelAlign::Right)
        sptATW->resize(3, sptATW->height());
    else
        sptATW->resize(sptATW->width(), 3);
    sptATW->setControl(panel);
    // Set last, so that the other panel takes over whatever the dragged panel and the splitter
    // leave when the host realigns.
    SetPanelAlignment(other, PanelAlign::Client);
    pnlATWHost->Realign();
}

// Serves both the main window and the controls of the activity lists. It returns false throughout,
// so nothing is swallowed and the lists still select and scroll as usual.
bool TfrmMainUi::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        // Hidden once the state change is over, not inside it.
        if (event->type() == QEvent::WindowStateChange && (window_->windowState() & Qt::WindowMinimized))
            QMetaObject::invokeMethod(this, [this] { ApplicationMinimize(); }, Qt::QueuedConnection);
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        mouseDown(watched, m->position().toPoint());
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        mouseMove(watched, m->position().toPoint(), m->buttons());
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* m = static_cast<QMouseEvent*>(event);
        mouseUp(watched, m->position().toPoint(), m->button());
        break;
    }
    default: break;
    }
    return false;
}

// Writes the values that LayoutActivityPanels() reads back, so the names must stay the same in
// both.
void TfrmMainUi::SaveActivityPanelLayout() {
    // The sizes the panels want: a window closed before it was ever shown
    // (or while too small) does not store what its host had room for.
    const QSize main = AlignHost::WantedSize(pnlATW), update = AlignHost::WantedSize(pnlUpdateATW);
    setSysInt("ATWPanelHeight", main.height());
    setSysInt("ATWPanelWidth", main.width());
    setSysInt("ATWPanelAlign", int(PanelAlignment(pnlATW)));
    setSysInt("ATWUpdatePanelHeight", update.height());
    setSysInt("ATWUpdatePanelWidth", update.width());
    setSysInt("ATWUpdatePanelAlign", int(PanelAlignment(pnlUpdateATW)));
}

void TfrmMainUi::SplitATW1Click() {
    const bool on = item(QStringLiteral("SplitATW1"))->isChecked();
    // The arrangement has to be stored while the panels still stand split; LayoutActivityPanels()
    // then makes pnlATW fill the host and the alignment chosen by the user would be lost.
    // Switching on stores nothing here and restores what was kept.
    if (!on) SaveActivityPanelLayout();
    setSysInt("SplitATW", on ? 1 : 0);
    LayoutActivityPanels();
}

// ---------------------------------------------------------------- views

bool TfrmMainUi::hasMenu() const { return !mnuMain->isHidden(); }

// View 1 is answered by the main window itself, not by the menu bar, whose state comes from
// hasMenu().
bool TfrmMainUi::viewVisible(int view) const {
    switch (view) {
    case 1: return window_->isVisible();
    // The panel's parent changes when it floats, so the current parent is asked as well as the
    // fixed site.
    case 2: return pnlActivity->parentWidget() && pnlActivity->parentWidget()->isVisible() && pnlActivitySite->isVisible();
    case 3: return pnlStatus->parentWidget() && pnlStatus->parentWidget()->isVisible();
    case 4: return tbrToolButtons->isVisible();
    default: return false;
    }
}

// Sets the mark in all three view groups. setChecked() does not emit triggered, so
// viewItemClicked() does not run and nothing is shown or hidden.
static void checkGroup(TfrmMainUi* ui, const char* base, bool v) {
    for (int g = 1; g <= 3; ++g)
        if (QAction* a = ui->item(QLatin1String(base) + QString::number(g))) a->setChecked(v);
}
void TfrmMainUi::CheckShowMenuItems(bool v) { checkGroup(this, "ShowMain", v); }
void TfrmMainUi::CheckShowActivityItems(bool v) { checkGroup(this, "ShowActivity", v); }
void TfrmMainUi::CheckShowStatusBarItems(bool v) { checkGroup(this, "ShowStatusBar", v); }
void TfrmMainUi::CheckShowToolbarItems(bool v) { checkGroup(this, "ShowToolbar", v); }

void TfrmMainUi::UpdateViewMenus() {
    const tillstore::SystemSettingsStruct& s = tillstore::SystemSettings();
    // Outside SQL mode the entry keeps its caption.
    if (s.sqlMode())
        item(QStringLiteral("RequestUpdates1"))
            ->setText(TranslateText(s.updateOptions() != 0 ? QStringLiteral("Request Updates")
                                                           : QStringLiteral("Request Priority Msgs")));
    CheckShowMenuItems(hasMenu());
    CheckShowToolbarItems(tbrToolButtons->isVisible());
    // Finds out whether a single view is left. If so, its entries in all three groups are
    // disabled, so the user can't hide the last thing on the screen. With just the status bar
    // visible, count is 1 and last is 3, and ShowStatusBar1 to ShowStatusBar3 are disabled.
    int count = 0, last = 0;
    for (int v = 1; v <= 4; ++v)
        if (viewVisible(v)) {
            ++count;
            last = v;
        }
    CheckShowActivityItems(viewVisible(2));
    CheckShowStatusBarItems(viewVisible(3));
    const char* bases[4] = {"ShowMain", "ShowActivity", "ShowStatusBar", "ShowToolbar"};
    for (int v = 1; v <= 4; ++v)
        for (int g = 1; g <= 3; ++g)
            item(QLatin1String(bases[v - 1]) + QString::number(g))->setEnabled(!(count == 1 && v == last));
}

// Qt flips the mark of a checkable entry before it emits triggered, so the opposite of the current
// mark is the state the user saw. The handlers take it as "was visible" and set the reverse.
void TfrmMainUi::viewItemClicked(QAction* a, int view) {
    // The item shows the state before the click; the next opening of a menu
    // sets the marks again.
    const bool wasChecked = !a->isChecked();
    a->setChecked(wasChecked);
    switch (view) {
    case 1: showMenuClick(wasChecked); break;
    case 2: showActivityClick(wasChecked); break;
    case 3: showStatusBarClick(wasChecked); break;
    case 4: showToolbarClick(wasChecked); break;
    }
}

void TfrmMainUi::showMenuClick(bool wasChecked) {
    mnuMain->setVisible(!wasChecked);
    if (host_.menuChanged) host_.menuChanged();
}

void TfrmMainUi::showActivityClick(bool wasChecked) {
    if (wasChecked) {
        // The tool bar floats whenever the activity area is hidden.
        if (toolBarDock()) {
            // The screen position is read while the tool bar is still docked, so it floats exactly
            // where it stood. It has to leave the dock first, as the docks lie inside the area
            // that is hidden next.
            const QPoint at = tbrToolButtons->mapToGlobal(QPoint(0, 0));
            FloatToolBar(QRect(at, tbrToolButtons->size()));
        }
    }
    pnlActivitySite->setVisible(!wasChecked);
}

// Hides the dock around the status bar and not the bar itself, so no empty strip remains;
// viewVisible() and SaveWindowLayout() look at the same parent.
void TfrmMainUi::showStatusBarClick(bool wasChecked) { pnlStatus->parentWidget()->setVisible(!wasChecked); }

void TfrmMainUi::showToolbarClick(bool wasChecked) { tbrToolButtons->setVisible(!wasChecked); }

// ---------------------------------------------------------------- tool bar docks

QWidget* TfrmMainUi::toolBarDock() const {
    // Returns null for a floating tool bar, and callers use that as the sign that it floats.
    QWidget* p = tbrToolButtons->parentWidget();
    if (tbrToolButtons->isWindow()) return nullptr;
    return (p == docTop || p == docLeft || p == docRight || p == docBottom) ? p : nullptr;
}

bool TfrmMainUi::toolBarFloating() const { return tbrToolButtons->isWindow(); }

void TfrmMainUi::DockToolBar(QWidget* dock) {
    // setParent() hides a widget, so its state is remembered and set again at the end. isHidden()
    // is asked because isVisible() would also be false while the main window is not yet shown.
    const bool shown = !tbrToolButtons->isHidden();
    // The old layout has to release the tool bar before the new one takes it.
    if (QWidget* old = tbrToolButtons->parentWidget(); old && old->layout()) old->layout()->removeWidget(tbrToolButtons);
    tbrToolButtons->setParent(dock, Qt::Widget);
    tbrToolButtons->setOrientation(dock == docLeft || dock == docRight ? Qt::Vertical : Qt::Horizontal);
    dock->layout()->addWidget(tbrToolButtons);
    tbrToolButtons->setVisible(shown);
}

// Expects bounds in screen coordinates, since the tool bar becomes a window of its own. It keeps
// its hidden or shown state like DockToolBar() does.
void TfrmMainUi::FloatToolBar(const QRect& bounds) {
    const bool shown = !tbrToolButtons->isHidden();
    if (QWidget* old = tbrToolButtons->parentWidget(); old && old->layout()) old->layout()->removeWidget(tbrToolButtons);
    // A tool window of the main window stays on top of it.
    tbrToolButtons->setParent(window_, Qt::Tool);
    tbrToolButtons->setOrientation(Qt::Horizontal);
    tbrToolButtons->move(bounds.topLeft());
    tbrToolButtons->resize(bounds.size());
    tbrToolButtons->setVisible(shown);
}

// ---------------------------------------------------------------- layout

QWidget* TfrmMainUi::activityPanel() { return pnlActivity; }
QWidget* TfrmMainUi::activitySite() { return pnlActivitySite; }

// Docked_To holds the object name of the dock, or "0" for a floating tool bar, whose place and
// size are then written too. While it is docked the Tool_ place values are not touched, so the
// last floating place stays stored.
void TfrmMainUi::SaveWindowLayout() {
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = layoutKey();
    auto wInt = [&](const QString& name, int v) { user.writeInteger(key, name, v); };
    if (QWidget* dock = toolBarDock()) {
        user.writeString(key, QStringLiteral("Docked_To"), dock->objectName());
    } else {
        user.writeString(key, QStringLiteral("Docked_To"), QStringLiteral("0"));
        wInt(QStringLiteral("Tool_Left"), tbrToolButtons->x());
        wInt(QStringLiteral("Tool_Top"), tbrToolButtons->y());
        wInt(QStringLiteral("Tool_Height"), tbrToolButtons->height());
        wInt(QStringLiteral("Tool_Width"), tbrToolButtons->width());
    }
    // With the tray icon active and its user interface enabled, the places of the activity and
    // status panels are not written and the earlier values remain.
    if (!(trayActive_ && sysInt("SystemTrayUserInterfaceDisabled", 0) == 0)) {
        SaveControlPosition(user, key, pnlActivity, QStringLiteral("Activity"));
        SaveControlPosition(user, key, pnlStatus, QStringLiteral("Status"));
    }
    SaveControlPosition(user, key, window_, QStringLiteral("Main"));
    wInt(QStringLiteral("Main_Height"), window_->height());
    wInt(QStringLiteral("Main_Width"), window_->width());
    // isHidden() tells what the user chose even if the main window is already closed, when
    // isVisible() would report false for everything in it.
    wInt(QStringLiteral("Tool_Visible"), tbrToolButtons->isHidden() ? 0 : 1);
    wInt(QStringLiteral("Main_Visible"), hasMenu() ? 1 : 0);
    QWidget* ap = pnlActivity->parentWidget();
    // A floating panel is judged by its own window, a docked one by the site that
    // showActivityClick() hides.
    const bool activityVisible = qobject_cast<components::TfrmFloatSite*>(ap) ? ap->isVisible()
                                                                               : !pnlActivitySite->isHidden();
    wInt(QStringLiteral("Activity_Visible"), activityVisible ? 1 : 0);
    wInt(QStringLiteral("Status_Visible"), pnlStatus->parentWidget()->isHidden() ? 0 : 1);
}

// Applies the stored values step by step and stops at the first one missing. What was applied
// before that stays; for example, without Tool_Visible the window and tool bar are already in
// place when fail() runs.
void TfrmMainUi::LoadWindowLayout() {
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = layoutKey();
    // The fallback keeps the current width and sets the height to 600.
    auto fail = [this] { window_->resize(window_->width(), 600); };
    if (!user.keyExists(key)) return fail();
    auto rInt = [&](const char* name) { return user.readInteger(key, QLatin1String(name)); };
    const auto left = rInt("Main_Left"), top = rInt("Main_Top"), height = rInt("Main_Height"), width = rInt("Main_Width");
    // All four are needed before the window is moved, so a half-written place is not applied.
    if (!left || !top || !height || !width) return fail();
    window_->move(*left, *top);
    window_->resize(*width, *height);
    const auto menu = rInt("Main_Visible");
    if (!menu) return fail();
    // There is no counterpart that shows the menu, because the menu bar is not hidden at the
    // start.
    if (*menu == 0) mnuMain->hide();
    const QString docked = user.readString(key, QStringLiteral("Docked_To")).value_or(QString());
    if (docked == QLatin1String("0")) {
        const auto tl = rInt("Tool_Left"), tt = rInt("Tool_Top"), th = rInt("Tool_Height"), tw = rInt("Tool_Width");
        if (!tl || !tt || !th || !tw) return fail();
        FloatToolBar(QRect(*tl, *tt, *tw, *th));
    } else {
        // An empty or unknown dock name matches nothing, and the tool bar stays where it is, at
        // first in docLeft.
        for (QWidget* dock : {docTop, docRight, docBottom, docLeft})
            if (!docked.isEmpty() && dock->objectName() == docked) DockToolBar(dock);
    }
    const auto toolVisible = rInt("Tool_Visible");
    if (!toolVisible) return fail();
    tbrToolButtons->setVisible(*toolVisible != 0);
    CheckShowToolbarItems(*toolVisible != 0);
}

// Alone, the activity panel floats in its own window and carries the main menu in MenuToolBar1,
// without the entries that concern the main window. Otherwise it returns to its site and the menu
// is given back.
void TfrmMainUi::SetActivityWindowAlone(bool alone) {
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = layoutKey();
    auto menusShown = [this](bool shown) {
        for (const char* n : {"mngFile", "Window1", "Views1"})
            if (QAction* a = item(QLatin1String(n))) a->setVisible(shown);
    };
    if (alone) {
        // Forced, so the panel floats even if it was last stored as docked.
        if (!RestoreFloatingControl(user, pnlActivity, QStringLiteral("Activity"), true)) return;
        QWidget* host = components::FloatingHostOf(pnlActivity);
        host->raise();
        host->activateWindow();
        menusShown(false);
        MenuToolBar1->SetMenu(nullptr);
        MenuToolBar1->SetMenu(mnuMain);
        MenuToolBar1->show();
        pnlActivity->show();
    } else {
        // Stored before the panel is docked again, while it still has its floating place.
        SaveControlPosition(user, key, pnlActivity, QStringLiteral("Activity"));
        SetPanelAlign(pnlActivity, PanelAlign::None);
        DockPanel(pnlActivity, pnlActivitySite, PanelAlign::None);
        MenuToolBar1->hide();
        menusShown(true);
        MenuToolBar1->SetMenu(nullptr);
        // With the main window hidden in the tray, the docked panel is hidden too.
        pnlActivity->setVisible(window_->isVisible());
    }
    SetPanelAlignment(pnlActivity, PanelAlign::Client);
}

void TfrmMainUi::ShowCorporatePage() {
    PageControl1->tabBar()->show();
    pnlCorp->show();
}

// A missing value reads as 0, so a place never saved comes back with no width or height, which
// RestoreFloatingControl() takes as the sign to choose a size itself.
QRect TfrmMainUi::ReadSavedBounds(platform::SettingsStore& store, const QString& name) {
    const QString key = layoutKey();
    auto r = [&](const char* suffix) { return store.readInteger(key, name + QLatin1String(suffix)).value_or(0); };
    const int left = r("_Left"), top = r("_Top"), height = r("_Height"), width = r("_Width");
    return QRect(left, top, width, height);
}

// Returns true if the panel now floats and false if it was stored as docked and force is not set.
// An existing floating window is used again; a new one is made only when the panel has none.
bool TfrmMainUi::RestoreFloatingControl(platform::SettingsStore& store, QWidget* panel, const QString& name, bool force) {
    // A place never saved reads as docked.
    const int32_t floating = store.readInteger(layoutKey(), name + QStringLiteral("_Floating")).value_or(0);
    if (floating == 0 && !force) return false;
    QWidget* host = components::FloatingHostOf(panel);
    QRect bounds = ReadSavedBounds(store, name);
    // With no size saved (a fresh installation) the window floats where the
    // panel stands, as large as it is.
    if (bounds.width() <= 0 || bounds.height() <= 0)
        bounds = QRect(host->mapToGlobal(QPoint(0, 0)), host->size().expandedTo(QSize(200, 150)));
    components::TfrmFloatSite* site = qobject_cast<components::TfrmFloatSite*>(host);
    if (!site) {
        site = new components::TfrmFloatSite(window_);
        site->FormDockDrop(panel);
    } else if (!site->isWindow()) {
        // Docked back earlier with its panel: it becomes a window again.
        if (QWidget* old = site->parentWidget(); old && old->layout()) old->layout()->removeWidget(site);
        site->setParent(window_, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                     Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    }
    // A docked window may still have an alignment from its former host; without one, the move and
    // resize below decide its place.
    SetPanelAlignment(site, PanelAlign::None);
    site->move(bounds.topLeft());
    site->resize(bounds.size());
    site->show();
    return true;
}

// Stores the width of each control under its object name, so a control without a name can't be
// stored and is skipped.
void TfrmMainUi::SaveStatusBarLayout() {
    for (QWidget* w : StatusBarControls())
        if (!w->objectName().isEmpty())
            services::WriteRegInteger(w->objectName(), w->width(), services::regsection::StatusBar, services::HKEY_CURRENT_USER);
}

// Lists the controls in the order of the layout and includes pnlLogoff. Spacers have no widget and
// are left out.
QList<QWidget*> TfrmMainUi::StatusBarControls() const {
    QList<QWidget*> controls;
    if (!pnlStatus) return controls;
    QLayout* l = pnlStatus->layout();
    for (int i = 0; i < l->count(); ++i)
        if (QWidget* w = l->itemAt(i)->widget()) controls << w;
    return controls;
}

// Works on a copied list, because deleting a widget also takes it out of the layout. pnlLogoff is
// kept since it is built once and ShowLogon() goes on using it. The deletion is immediate, so this
// must not be called from a signal of one of these controls.
void TfrmMainUi::ClearStatusBar() {
    QList<QWidget*> controls = StatusBarControls();
    for (qsizetype i = controls.size() - 1; i >= 0; --i)
        if (controls[i] != pnlLogoff) delete controls[i];
}

// Takes ownership of the control through its parent, and ClearStatusBar() deletes it later. New
// controls go in front of pnlLogoff, so the logoff button stays at the end. The call to show() is
// needed because a child added to a visible parent stays hidden.
void TfrmMainUi::AddStatusBarControl(QWidget* control, int stretch) {
    auto* l = static_cast<QHBoxLayout*>(pnlStatus->layout());
    control->setParent(pnlStatus);
    l->insertWidget(l->indexOf(pnlLogoff), control, stretch);
    control->show();
}

} // namespace shell
