/*
 * Builds and runs the modal dialog for locations, with a grid of them on the left and pages for
 * the current one on the right. Edits go into the working copies held by ws_, and only Save passes
 * these to a DialogCommit that makes them live. The setup page is built at once and the others on
 * demand, so code that runs over the grids of all pages must expect null ones. Activating a row
 * calls ShowArea and leaving it calls leaveArea; Save and copyArea call leaveArea themselves for
 * the row still open.
 */
#include "setup/tills/fArea.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/devicekinds.h"
#include "components/gridcells.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "setup/tills/formlabel.h"
#include "setup/tills/programinstall.h"
#include "dispatch/schedules.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "localdb/writers.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::AreaStruct;
using tillstore::TillStruct;

namespace {

// The QPointer turns null when the dialog is destroyed, so Instance() cannot hand out a dead one.
// Being a local static, it is built at the first call and does not depend on start-up order.
QPointer<TfrmArea>& instanceArea() {
    static QPointer<TfrmArea> p;
    return p;
}

AreaStruct areaArea(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

// Every record of a store that has a number, handed on as its name and number.
template <typename Name, typename Each>
void walkNamedRecords(tillstore::RecordStores* stores, tillstore::StoreKind kind, size_t size, Name&& name,
                      Each&& each) {
    // Without the stores nothing is walked, and the lists are left with the " <None>" entries
    // their callers add.
    if (!stores) return;
    const ListStruct& s = stores->store(kind);
    int32_t cursor;
    s.First(cursor);
    while (uint8_t* p = s.Next(cursor)) {
        const platform::ByteView v(p, size);
        // The 16 bits at offset 0 are taken as the number whatever the record type, so the walk
        // suits only record types that begin with their number. A record with 0 there is passed
        // over.
        if (v.u16(0) != 0) each(name(v), int32_t(v.u16(0)));
    }
}

TOvcCustomTable1* newGridArea(QWidget* parent, const char* name) {
    auto* g = new TOvcCustomTable1(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// Gives back the same pointer with its own type, so a widget can be made, named and assigned to
// its member in one expression.
template <class W>
W* named(W* w, const char* name) {
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QComboBox* combo(QWidget* parent, const char* name, bool editable = false) {
    auto* c = named(new QComboBox(parent), name);
    c->setEditable(editable);
    return c;
}

// The location pages' tab bar, whose tabs are measured once all of them are
// in: at each insertion Qt lays every tab out again (to find the tab under
// the mouse), measuring each one. Held, a tab measures nothing; the
// insertion after the hold is let go lays the tabs out as Qt does.
class PageTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    // Clearing this asks for no new layout by itself, so at least one tab has to be added
    // afterwards. buildForm keeps the last tab back for that.
    bool held = false;

protected:
    QSize tabSizeHint(int index) const override { return held ? QSize() : QTabBar::tabSizeHint(index); }
    QSize minimumTabSizeHint(int index) const override {
        return held ? QSize() : QTabBar::minimumTabSizeHint(index);
    }
};

// A tab control over a PageTabBar, set up as Qt sets up its own.
class PageTabs : public QTabWidget {
public:
    explicit PageTabs(QWidget* parent) : QTabWidget(parent) {
        auto* bar = new PageTabBar(this);
        bar->setObjectName(QStringLiteral("qt_tabwidget_tabbar"));
        bar->setDrawBase(false);
        // Qt requires the bar to be replaced before the first tab is added, which is why this
        // happens in the constructor.
        setTabBar(bar);
    }
    // The cast holds because the constructor installs a PageTabBar and setTabBar is protected, so
    // users of the control cannot put in another kind.
    PageTabBar* pageBar() const { return static_cast<PageTabBar*>(tabBar()); }
};

// Items sorted by text, as the sorted lists of the form show them, so
// those beginning with a blank come first.
void sortItems(QComboBox* box) { box->model()->sort(0); }

} // namespace

TfrmArea* TfrmArea::Instance() { return instanceArea().data(); }

// With no database given, the program's own is used. That may be null too, so the uses of data_
// test it first. The body runs in a fixed order: build the form, load the list, connect the page
// and OK signals, then set the size and the kept state.
TfrmArea::TfrmArea(QWidget* owner, localdb::LocalData* data)
    : components::TfrmDialog(owner), data_(data ? data : localdb::ProgramLocalData()),
      stores_(tillstore::RecordStores::instance()), ws_(stores_) {
    setObjectName(QStringLiteral("frmArea"));
    setWindowTitle(QStringLiteral("Locations"));
    Tag = 96;
    instanceArea() = this;
    // The default shows the transfer dialog and waits for it. Assigning another function replaces
    // that step without touching the page.
    RunTransfer = [](TfrmTransfer& d) { return d.exec(); };

    // The location copy is made while the form is built (ws_; nothing
    // before the list's load changes the live location store).
    buildForm();
    // With an age limit of 0 in the system settings the group is hidden, though its widgets still
    // exist and can be filled and read like the others.
    gpbAlco->setVisible(tillstore::SystemSettings().drinkingAgeLimit() != 0);
    lblTips->setVisible(true);
    cbxTips->setVisible(true);

    // (The grids of the pages built on demand load with their pages.)
    ggAreaList->Loaded();
    // From here on the grid's enable and disable calls act on the pages directly. Those made
    // during the load only set pagesOn_, whose final value is applied in the next line.
    opening_ = false;
    if (!pagesOn_) pgeAreas->setEnabled(false);
    // The first page is chosen before currentChanged is connected, so opening the form does not
    // run pgeAreasChange.
    pgeAreas->setCurrentWidget(tabSetup);
    connect(pgeAreas, &QTabWidget::currentChanged, this, [this] { pgeAreasChange(); });

    // Any click handler this object already has on the button is taken off first. The dialog then
    // closes only when Save returns true, and a failed save leaves it open with its edits.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    // One size for every page: tall enough for the tallest (Member), wide
    // enough that every page's tab shows whole beside the location list.
    const int tabsWide = pgeAreas->tabBar()->sizeHint().width() + 12;
    // The splitter gives the pages three of its four parts, hence the 4 / 3. Tabs 700 wide come to
    // (700 + 30) * 4 / 3 + 30 = 1003 in whole numbers; narrower tabs fall back on the minimum of
    // 820.
    resize(std::max(820, (tabsWide + 30) * 4 / 3 + 30), 640);
    Loaded();
    readStockState();
    // With no row to activate, nothing else would bring the pages into their state for no
    // location.
    if (ggAreaList->RowList.empty()) ShowArea(nullptr);
}

void TfrmArea::showEvent(QShowEvent* e) {
    components::TfrmDialog::showEvent(e);
    // The page control takes its kept width once the form has its size.
    if (pageWidthRestored_) return;
    // Set at the first show, so that hiding and showing the form again keeps a width the user has
    // dragged since.
    pageWidthRestored_ = true;
    // The layout is carried out now, because the splitter's sizes are read next and must be those
    // of the form as shown.
    if (layout()) layout()->activate();
    const QList<int> sizes = split_->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    // A stored width is used only when it is positive and leaves something for the list. Of a
    // total of 1000, a stored 700 gives the list 300; a stored 1000 or more is ignored and the
    // stretch factors decide.
    if (stockState_.pageWidth && *stockState_.pageWidth > 0 && *stockState_.pageWidth < total)
        split_->setSizes({total - *stockState_.pageWidth, *stockState_.pageWidth});
}

TfrmArea::~TfrmArea() {
    // Only this dialog's own registration is removed. If another one has registered since,
    // Instance() goes on finding it.
    if (instanceArea() == this) instanceArea() = nullptr;
    // Written here, so the state is kept whether the dialog was accepted or cancelled.
    writeStockState();
    // The grids point into the copies and the row lists: they go first.
    // (Pages never built are not built now: get() looks without building.)
    for (TOvcCustomTable1* g :
         {ggAreaList, ggPLC.get(), ggKPC.get(), ggMTList.get(), ggQOH.get(), ggTransfers.get()})
        if (g) g->ClearList();
}

// ---------------------------------------------------------------- the form

void TfrmArea::buildForm() {
    auto* lay = new QHBoxLayout(body());
    lay->setContentsMargins(6, 6, 6, 0);
    auto* split = new QSplitter(body());
    split_ = split;
    lay->addWidget(split);
    ggAreaList = newGridArea(split, "ggAreaList");
    split->addWidget(ggAreaList);
    auto* tabs = named(new PageTabs(split), "pgeAreas");
    pgeAreas = tabs;
    split->addWidget(pgeAreas);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    // The tab comes in by reference, so one call both sets the form's member and adds the page.
    // The order of the calls is the order of the tabs.
    auto page = [this](QWidget*& tab, const char* name, const char* caption) {
        tab = named(new QWidget, name);
        pgeAreas->addTab(tab, QString::fromLatin1(caption));
    };
    // (The tabs are laid out once, as the last one comes in.)
    tabs->pageBar()->held = true;
    page(tabSetup, "tabSetup", "&Setup");
    page(tabDisplay, "tabDisplay", "&Display");
    page(tabPrices, "tabPrices", "Pr&ices");
    page(tabPrinter, "tabPrinter", "&Printer");
    page(tabMember, "tabMember", "&Member");
    page(tabData, "tabData", "Da&ta");
    page(tabKeypad, "tabKeypad", "Ke&ypad");
    page(tabQOH, "tabQOH", "QOH");
    tabs->pageBar()->held = false;
    page(tabTransfers, "tabTransfers", "Stock Movements");
    // This page cannot wait for its first visit: the list's load fills its boxes through
    // fillFixedLists, and it is the page the form opens on.
    buildSetupPage();
    // The builder ends by showing the current location, because the row was activated when these
    // widgets did not exist yet. The pointer is null when no location is current, so showDisplay
    // has to accept that; the other show calls below pass it on in the same way, apart from the
    // price levels.
    AddDemandPage(displayPage, pgeAreas, tabDisplay, [this] {
        buildDisplayPage();
        wireDisplay();
        showDisplay(CurrentArea());
    });
    AddDemandPage(pricesPage, pgeAreas, tabPrices, [this] {
        buildPricesPage();
        fillPriceLevelItems();
        wirePrices();
        wirePLCGrid();
        ggPLC->Loaded();
        // Without a current location the levels stay unticked, as fillPriceLevelItems left them.
        if (uint8_t* record = CurrentArea()) showPriceLevels(record);
        fillPLCRows();
    });
    AddDemandPage(printerPage, pgeAreas, tabPrinter, [this] {
        buildPrinterPage();
        wirePrinter();
        showPrinter(CurrentArea());
    });
    AddDemandPage(memberPage, pgeAreas, tabMember, [this] {
        // The level choices are the ticked levels of the prices page.
        pricesPage.ensure();
        buildMemberPage();
        wireMember();
        ggMTList->Loaded();
        fillMemberLevels();
        showMember(CurrentArea());
        fillMemberTypeRows();
    });
    AddDemandPage(dataPage, pgeAreas, tabData, [this] {
        buildDataPage();
        fillDataLists();
        wireData();
        showData(CurrentArea());
    });
    AddDemandPage(keypadPage, pgeAreas, tabKeypad, [this] {
        buildKeypadPage();
        wireKeypad();
        ggKPC->Loaded();
        fillKeypadRows();
    });
    AddDemandPage(qohPage, pgeAreas, tabQOH, [this] {
        buildQOHPage();
        wireQOH();
        ggQOH->Loaded();
    });
    AddDemandPage(transfersPage, pgeAreas, tabTransfers, [this] {
        buildTransfersPage();
        wireTransfers();
        ggTransfers->Loaded();
    });
    // The handlers have to be in place before the constructor loads the list, since they make the
    // copies, define the columns and supply the rows.
    wireAreaList();
    wireSettings();
}

void TfrmArea::buildSetupPage() {
    auto* lay = new QVBoxLayout(tabSetup);
    auto* form = new QFormLayout;
    cbxMemLookUp = combo(tabSetup, "cbxMemLookUp");
    cbxDataInMode = combo(tabSetup, "cbxDataInMode");
    txtDataMask = named(new QLineEdit(tabSetup), "txtDataMask");
    txtDataMask->setMaxLength(40);
    cbxMasterTill = combo(tabSetup, "cbxMasterTill");
    makeMasterTillList();
    // A site's thousand tills: the box is as wide as a till's name, not
    // measured by reading every name at its first show.
    cbxMasterTill->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxMasterTill->setMinimumContentsLength(16);
    // The drop-down then measures one row and takes the rest to be as high, which holds as long as
    // each entry is a single line in the same font.
    if (auto* v = qobject_cast<QListView*>(cbxMasterTill->view())) v->setUniformItemSizes(true);
    cbxTips = combo(tabSetup, "cbxTips");
    cbxFamily = combo(tabSetup, "cbxFamily");
    cbxPP = combo(tabSetup, "cbxPP");
    cbxSeatConfig = combo(tabSetup, "cbxSeatConfig");
    // The label is returned so that the tip row can keep it in lblTips, which the constructor
    // shows together with its box.
    auto row = [&](const char* caption, QWidget* w) {
        auto* l = new FormLabel(QString::fromLatin1(caption), tabSetup);
        // QFormLayout links a label to its field by itself only when it is given the caption as
        // text. Here it gets a finished widget, so without this line the underlined letter would
        // not move the focus.
        l->setBuddy(w);
        form->addRow(l, w);
        return l;
    };
    row("M&ember look up", cbxMemLookUp);
    row("Data &input mode", cbxDataInMode);
    row("Data input mas&k", txtDataMask);
    row("Master ti&ll", cbxMasterTill);
    lblTips = row("Tip mode", cbxTips);
    row("Family", cbxFamily);
    row("PLU P&romo", cbxPP);
    row("Seat &Configuration", cbxSeatConfig);
    lay->addLayout(form);
    grpClerkMode = named(new QGroupBox(QStringLiteral("Clerk mode"), tabSetup), "grpClerkMode");
    auto* cl = new QHBoxLayout(grpClerkMode);
    // The buttons get no caption here. fillFixedLists sets the four texts later by the same index,
    // so the two loops have to keep the same count and order.
    for (int i = 0; i < 4; ++i) {
        clerkModes[i] = new QRadioButton(grpClerkMode);
        cl->addWidget(clerkModes[i]);
    }
    lay->addWidget(grpClerkMode);
    gpbAlco = named(new QGroupBox(QStringLiteral("Drinking age verification"), tabSetup), "gpbAlco");
    auto* al = new QFormLayout(gpbAlco);
    cbxDrinkMode = combo(gpbAlco, "cbxDrinkMode");
    auto spin = [&](const char* name, int max) {
        auto* s = named(new QSpinBox(gpbAlco), name);
        s->setRange(0, max);
        return s;
    };
    numDrinkDefault = spin("numDrinkDefault", 255);
    numSaleLimit = spin("numSaleLimit", 255);
    numDrinkRate = spin("numDrinkRate", 255);
    AddFormRow(al, QStringLiteral("Mode"), cbxDrinkMode);
    AddFormRow(al, QStringLiteral("Default limit"), numDrinkDefault);
    AddFormRow(al, QStringLiteral("Sale limit"), numSaleLimit);
    AddFormRow(al, QStringLiteral("Hourly limit"), numDrinkRate);
    lay->addWidget(gpbAlco);
    lay->addStretch();
}

void TfrmArea::buildDisplayPage() {
    auto* lay = new QVBoxLayout(tabDisplay);
    grpCustDisplay = named(new QGroupBox(QStringLiteral("Customer display mode"), tabDisplay), "grpCustDisplay");
    auto* dl = new QHBoxLayout(grpCustDisplay);
    const char* modes[] = {"Off", "On", "Auto"};
    for (int i = 0; i < 3; ++i) {
        displayModes[i] = new QRadioButton(QString::fromLatin1(modes[i]), grpCustDisplay);
        dl->addWidget(displayModes[i]);
    }
    lay->addWidget(grpCustDisplay);
    grpIdleMessage = named(new QGroupBox(QStringLiteral("Idle string data"), tabDisplay), "grpIdleMessage");
    auto* il = new QGridLayout(grpIdleMessage);
    auto* idleLabel = new QLabel(QStringLiteral("Id&le message"), grpIdleMessage);
    il->addWidget(idleLabel, 0, 0);
    memIdleString = named(new QPlainTextEdit(grpIdleMessage), "memIdleString");
    idleLabel->setBuddy(memIdleString);
    // A fixed pitch keeps characters in columns from line to line. The style hint lets Qt choose
    // another monospaced font where the named one is not installed, and without wrapping a line on
    // screen is a line of the text.
    QFont fixed(QStringLiteral("Liberation Mono"));
    fixed.setStyleHint(QFont::Monospace);
    memIdleString->setFont(fixed);
    memIdleString->setLineWrapMode(QPlainTextEdit::NoWrap);
    il->addWidget(memIdleString, 1, 0, 1, 3);
    Menu = named(new QPushButton(QStringLiteral("M&enu"), grpIdleMessage), "Menu");
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // it. Switched off, Enter does not open the menu.
    Menu->setAutoDefault(false);
    il->addWidget(Menu, 0, 2);
    chkScrollable = named(new QCheckBox(QStringLiteral("S&crollable"), grpIdleMessage), "chkScrollable");
    il->addWidget(chkScrollable, 2, 0);
    numScroll = named(new QSpinBox(grpIdleMessage), "numScroll");
    numScroll->setRange(0, 255);
    numDelay = named(new QSpinBox(grpIdleMessage), "numDelay");
    numDelay->setRange(0, 9999999);
    il->addWidget(new QLabel(QStringLiteral("Scroll ra&te:"), grpIdleMessage), 3, 0);
    il->addWidget(numScroll, 3, 1);
    il->addWidget(new QLabel(QStringLiteral("x 0.1 second(s)"), grpIdleMessage), 3, 2);
    il->addWidget(new QLabel(QStringLiteral("D&elay:"), grpIdleMessage), 4, 0);
    il->addWidget(numDelay, 4, 1);
    il->addWidget(new QLabel(QStringLiteral("second(s)"), grpIdleMessage), 4, 2);
    lay->addWidget(grpIdleMessage);
    auto* form = new QFormLayout;
    cbxCashWarn = combo(tabDisplay, "cbxCashWarn", true);
    tillstore::AddComboBoxItem(cbxCashWarn, TranslateText(" <None>"), 200000000);
    form->addRow(QStringLiteral("Cash &warning:"), cbxCashWarn);
    // A typed amount shows in the money format once the box is left, as a
    // stored one does.
    connect(cbxCashWarn->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        QComboBox* box = cbxCashWarn.get();
        const int i = box->currentIndex();
        // A text that matches the current entry, such as " <None>", is left as it is. Otherwise it
        // would be read as an amount and overwritten with one.
        if (i >= 0 && box->currentText() == box->itemText(i)) return;
        // The text is rewritten from the number it was read as, so what stands in the box is what
        // it will be taken for. Setting the text from code does not raise editingFinished, so this
        // handler does not start itself again.
        box->setEditText(components::FormatHundredthsCurrency(components::TextToHundredths(box->currentText(), 0)));
    });
    lay->addLayout(form);
    chkItemOverride = named(new QCheckBox(QStringLiteral("&Item override"), tabDisplay), "chkItemOverride");
    chkRunningSub = named(new QCheckBox(QStringLiteral("&Running sub total"), tabDisplay), "chkRunningSub");
    lay->addWidget(chkItemOverride);
    lay->addWidget(chkRunningSub);
    lay->addStretch();
}

void TfrmArea::buildPricesPage() {
    auto* lay = new QVBoxLayout(tabPrices);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* activeLabel = new QLabel(QStringLiteral("A&ctive price levels"), tabPrices);
    left->addWidget(activeLabel);
    // Left empty here; the page's builder calls fillPriceLevelItems before wirePrices, so the
    // items are in before the page's signals are connected.
    clbActivePL = named(new QListWidget(tabPrices), "clbActivePL");
    activeLabel->setBuddy(clbActivePL);
    clbActivePL->setToolTip(QStringLiteral("Active price levels"));
    left->addWidget(clbActivePL);
    top->addLayout(left);
    auto* right = new QFormLayout;
    cbxDefaultPL = combo(tabPrices, "cbxDefaultPL");
    right->addRow(QStringLiteral("D&efault price level:"), cbxDefaultPL);
    chkLevelSelection = named(new QCheckBox(QStringLiteral("Compulsory level selection"), tabPrices), "chkLevelSelection");
    right->addRow(chkLevelSelection);
    top->addLayout(right);
    lay->addLayout(top);
    auto* changesLabel = new QLabel(QStringLiteral("P&rice level changes"), tabPrices);
    lay->addWidget(changesLabel);
    ggPLC = newGridArea(tabPrices, "ggPLC");
    changesLabel->setBuddy(ggPLC);
    lay->addWidget(ggPLC, 1);
}

void TfrmArea::buildPrinterPage() {
    auto* lay = new QGridLayout(tabPrinter);
    lay->addWidget(new QLabel(QStringLiteral("&Receipt header"), tabPrinter), 0, 0);
    Button1 = named(new QPushButton(QStringLiteral("M&enu"), tabPrinter), "Button1");
    Button1->setAutoDefault(false);
    lay->addWidget(Button1, 0, 1);
    memRHeader = named(new QPlainTextEdit(tabPrinter), "memRHeader");
    memRHeader->setLineWrapMode(QPlainTextEdit::NoWrap);
    lay->addWidget(memRHeader, 1, 0, 1, 2);
    lay->addWidget(new QLabel(QStringLiteral("R&eceipt/&Journal trailer"), tabPrinter), 0, 2);
    Button2 = named(new QPushButton(QStringLiteral("Men&u"), tabPrinter), "Button2");
    Button2->setAutoDefault(false);
    lay->addWidget(Button2, 0, 3);
    memRJTrailer = named(new QPlainTextEdit(tabPrinter), "memRJTrailer");
    memRJTrailer->setLineWrapMode(QPlainTextEdit::NoWrap);
    lay->addWidget(memRJTrailer, 1, 2, 1, 2);
    auto* hi = new QGroupBox(QStringLiteral("Printer highlights"), tabPrinter);
    auto* hl = new QFormLayout(hi);
    txtHiInstruc = named(new QLineEdit(hi), "txtHiInstruc");
    txtHiNorm = named(new QLineEdit(hi), "txtHiNorm");
    for (QLineEdit* e : {txtHiInstruc.get(), txtHiNorm.get()}) {
        e->setMaxLength(40);
        e->setToolTip(QStringLiteral("Enter escape codes"));
        // With this policy Qt raises customContextMenuRequested on a right click and does not open
        // the line edit's standard menu.
        e->setContextMenuPolicy(Qt::CustomContextMenu);
    }
    hl->addRow(QStringLiteral("&Instructions:"), txtHiInstruc);
    hl->addRow(QStringLiteral("&Normal:"), txtHiNorm);
    lay->addWidget(hi, 2, 0, 1, 2);
    auto* opts = new QGroupBox(QStringLiteral("Printer options"), tabPrinter);
    auto* ol = new QVBoxLayout(opts);
    chkGrpHeaders = named(new QCheckBox(QStringLiteral("Group &headers"), opts), "chkGrpHeaders");
    chkPrintPLU = named(new QCheckBox(QStringLiteral("P&LU#"), opts), "chkPrintPLU");
    ol->addWidget(chkGrpHeaders);
    ol->addWidget(chkPrintPLU);
    lay->addWidget(opts, 2, 2, 1, 2);
}

void TfrmArea::buildMemberPage() {
    auto* lay = new QVBoxLayout(tabMember);
    chkSystemOffline = named(new QCheckBox(QStringLiteral("Use global setting (recommended)"), tabMember), "chkSystemOffline");
    lay->addWidget(chkSystemOffline);
    grpMemberOffline = named(new QGroupBox(QStringLiteral("Member data"), tabMember), "grpMemberOffline");
    auto* ml = new QHBoxLayout(grpMemberOffline);
    memberOffline[0] = new QRadioButton(QStringLiteral("stored at till"), grpMemberOffline);
    memberOffline[1] = new QRadioButton(QStringLiteral("retrieved from host"), grpMemberOffline);
    ml->addWidget(memberOffline[0]);
    ml->addWidget(memberOffline[1]);
    lay->addWidget(grpMemberOffline);
    // The widgets of one engine group, handed back by value so that the loyalty and account
    // members can each take their own set. The pointers own nothing: the widgets belong to their
    // group box.
    struct Engine {
        QCheckBox *enable, *adjust;
        QLineEdit* path;
        QPushButton* browse;
        QGridLayout* grid;
    };
    auto engine = [&](const char* title, const char* enableName, const char* pathName, const char* browseName,
                      const char* adjustName) {
        auto* g = new QGroupBox(QString::fromLatin1(title), tabMember);
        Engine e;
        e.grid = new QGridLayout(g);
        // The first letter of the title picks the caption: "Loyalty" gets the loyalty wording, and
        // a title with another first letter gets the account wording. Renaming a group can
        // therefore change its check box text as well.
        e.enable = named(new QCheckBox(QString::fromLatin1(title[0] == 'L' ? "&Use third party loyalty engine"
                                                                           : "&Use third party account engine"),
                                       g),
                         enableName);
        e.grid->addWidget(e.enable, 0, 0, 1, 2);
        // The field cannot be typed into. It reads "None" until code sets another text.
        e.path = named(new QLineEdit(QStringLiteral("None"), g), pathName);
        e.path->setReadOnly(true);
        e.grid->addWidget(e.path, 1, 0);
        e.browse = named(new QPushButton(QStringLiteral("..."), g), browseName);
        e.browse->setAutoDefault(false);
        e.grid->addWidget(e.browse, 1, 1);
        e.adjust = named(new QCheckBox(QStringLiteral("&Send account balance adjustments"), g), adjustName);
        e.grid->addWidget(e.adjust, 2, 0, 1, 2);
        lay->addWidget(g);
        return e;
    };
    const Engine loyalty =
        engine("Loyalty", "chkLoyaltyEnable", "txtLoyaltyApprovalSW", "btnLoyaltyBSW", "chkLoyaltyAdjustments");
    chkLoyaltyEnable = loyalty.enable;
    txtLoyaltyApprovalSW = loyalty.path;
    btnLoyaltyBSW = loyalty.browse;
    chkLoyaltyAdjustments = loyalty.adjust;
    chkLoyaltyLineFormat = combo(tabMember, "chkLoyaltyLineFormat");
    // engine() has used rows 0 to 2 of the group's grid, so the line format goes into rows 3 and
    // 4, for loyalty only. Adding a widget to the grid also makes the group box its parent, which
    // is why the label needs none here.
    loyalty.grid->addWidget(new QLabel(QStringLiteral("Line format")), 3, 0, 1, 2);
    loyalty.grid->addWidget(chkLoyaltyLineFormat, 4, 0, 1, 2);
    using tillstore::AddComboBoxItem;
    // The IDs do not follow the rows, and the sort below moves the rows once more: afterwards they
    // carry 2, 0, 1 and 3 from the top. A format has to be looked up by its ID and not by its
    // position.
    AddComboBoxItem(chkLoyaltyLineFormat,
                    QStringLiteral("Loyalty: Member ID, Member Name, Member level, Points, Redemption ratio"), 0);
    AddComboBoxItem(chkLoyaltyLineFormat, QStringLiteral("Account: Member ID, Member Name, Balance, Limit"), 2);
    AddComboBoxItem(chkLoyaltyLineFormat,
                    QStringLiteral("Member: Member ID, Member Name, Member level, Points, Redemption ratio, Balance, Limit"),
                    1);
    AddComboBoxItem(chkLoyaltyLineFormat,
                    QStringLiteral("Member: Member ID, Member Name, Member level, Points, Redemption ratio, Balance, "
                                   "Limit, Promo PLU, Promo quantity, Promo value"),
                    3);
    sortItems(chkLoyaltyLineFormat);
    // The formats are long: the box takes the page's width, not its longest
    // text's, so the dialog keeps its width on this page; its list shows
    // them whole.
    chkLoyaltyLineFormat->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    chkLoyaltyLineFormat->setMinimumContentsLength(30);
    {
        // Measured in the box's own font after the entries are in. A longest text of 600 pixels
        // gives the open list a width of at least 624, while the closed box stays as narrow as the
        // page needs.
        const QFontMetrics fm(chkLoyaltyLineFormat->font());
        int widest = 0;
        for (int i = 0; i < chkLoyaltyLineFormat->count(); ++i)
            widest = std::max(widest, fm.horizontalAdvance(chkLoyaltyLineFormat->itemText(i)));
        chkLoyaltyLineFormat->view()->setMinimumWidth(widest + 24);
    }
    const Engine account =
        engine("Account", "chkAccountEnable", "txtAccountApprovalSW", "btnAccountBSW", "chkAccountAdjustments");
    chkAccountEnable = account.enable;
    txtAccountApprovalSW = account.path;
    btnAccountBSW = account.browse;
    chkAccountAdjustments = account.adjust;
    lay->addWidget(new QLabel(QStringLiteral("Pricing"), tabMember));
    ggMTList = newGridArea(tabMember, "ggMTList");
    // System Setup's member type grid has the same name: each keeps its own
    // layout.
    ggMTList->StateName = QStringLiteral("ggAreaMTList");
    lay->addWidget(ggMTList, 1);
    Panel18 = named(new QWidget(tabMember), "Panel18");
    auto* pl = new QFormLayout(Panel18);
    cbxMemPlvDefault = combo(Panel18, "cbxMemPlvDefault");
    pl->addRow(QStringLiteral("D&efault price level (for undefined members):"), cbxMemPlvDefault);
    lay->addWidget(Panel18);
}

void TfrmArea::buildDataPage() {
    auto* lay = new QHBoxLayout(tabData);
    auto list = [&](QWidget* parent, QLayout* into, const char* caption, const char* name) {
        auto* box = new QVBoxLayout;
        auto* l = new QLabel(QString::fromLatin1(caption), parent);
        auto* w = named(new QListWidget(parent), name);
        l->setBuddy(w);
        box->addWidget(l);
        box->addWidget(w);
        // The cast needs a box layout. Both callers pass one, the panel's vertical layout and the
        // page's horizontal one; a grid or form layout must not be given here.
        static_cast<QBoxLayout*>(into)->addLayout(box);
        return w;
    };
    Panel9 = named(new QWidget(tabData), "Panel9");
    auto* p9 = new QVBoxLayout(Panel9);
    p9->setContentsMargins(0, 0, 0, 0);
    clbCategories = list(Panel9, p9, "&Categories", "clbCategories");
    lay->addWidget(Panel9);
    clbMT = list(tabData, lay, "M&ember types", "clbMT");
    auto* right = new QVBoxLayout;
    auto* ct = new QLabel(QStringLiteral("C&lerk types"), tabData);
    // Put together by hand and not by the helper above, because this column also takes the
    // accounts check box below the list.
    clbCT = named(new QListWidget(tabData), "clbCT");
    ct->setBuddy(clbCT);
    right->addWidget(ct);
    right->addWidget(clbCT);
    chkAccounts = named(new QCheckBox(QStringLiteral("&Accounts"), tabData), "chkAccounts");
    right->addWidget(chkAccounts);
    lay->addLayout(right);
}

void TfrmArea::buildKeypadPage() {
    auto* lay = new QVBoxLayout(tabKeypad);
    lay->addWidget(new QLabel(QStringLiteral("Keypad changes"), tabKeypad));
    ggKPC = newGridArea(tabKeypad, "ggKPC");
    lay->addWidget(ggKPC, 1);
}

// ---------------------------------------------------------------- choice lists

void TfrmArea::fillFixedLists() {
    using tillstore::AddComboBoxItem;
    // The number with each text is the value the choice stands for, and the order of the calls
    // does not matter, since the boxes are sorted at the end. The blank at the start of " <None>"
    // is part of its sort position, so it must not be trimmed.
    AddComboBoxItem(cbxTips, QStringLiteral("Tips at the till"), 1);
    AddComboBoxItem(cbxTips, QStringLiteral("Tips at the host"), 2);
    AddComboBoxItem(cbxTips, QStringLiteral(" <None>"), 0);
    AddComboBoxItem(cbxMemLookUp, TranslateText("Must exist"), 1);
    AddComboBoxItem(cbxMemLookUp, TranslateText("All are valid"), 2);
    AddComboBoxItem(cbxDataInMode, TranslateText("Member"), 2);
    AddComboBoxItem(cbxDataInMode, TranslateText("Account"), 1);
    AddComboBoxItem(cbxDataInMode, TranslateText("Clerk"), 3);
    AddComboBoxItem(cbxDataInMode, TranslateText(" <None>"), 4);
    AddComboBoxItem(cbxDataInMode, TranslateText("Creditcard transaction"), 5);
    AddComboBoxItem(cbxDrinkMode, TranslateText("Swipe first"), 2);
    AddComboBoxItem(cbxDrinkMode, TranslateText("Swipe anytime"), 1);
    AddComboBoxItem(cbxDrinkMode, TranslateText("Prompt state"), 3);
    AddComboBoxItem(cbxDrinkMode, TranslateText(" <None>"), 0);

    // Families from their table; a table that cannot be read lists none.
    if (data_) {
        // Each table has a try of its own, so one that cannot be read does not keep the other from
        // being listed.
        try {
            // A row with ID 0 is left out because 0 is the value of the " <None>" choice added
            // below; otherwise two entries would share it.
            components::ForEachBoundRow(data_->qryGeneral, {"select ID, Name from tblStockFamily", "where ID <> 0"}, {},
                                        [this](platform::LocalQuery& q) {
                                            AddComboBoxItem(cbxFamily, q.field(1).toString(), q.field(0).toInt());
                                        });
        } catch (const std::exception&) {
        }
        try {
            components::ForEachBoundRow(data_->qryGeneral, {"select ID, Description from tblSeat"}, {},
                                        [this](platform::LocalQuery& q) {
                                            AddComboBoxItem(cbxSeatConfig, q.field(1).toString(), q.field(0).toInt());
                                        });
        } catch (const std::exception&) {
        }
    }
    AddComboBoxItem(cbxFamily, TranslateText(" <None>"), 0);
    AddComboBoxItem(cbxSeatConfig, TranslateText(" <None>"), 0);
    walkNamedRecords(stores_, tillstore::StoreKind::PLUPromo, tillstore::PLUPromoStruct::Size,
                     [](platform::ByteView v) { return tillstore::PLUPromoStruct(v).name(); },
                     [this](const QString& n, int32_t id) { AddComboBoxItem(cbxPP, n, id); });
    AddComboBoxItem(cbxPP, TranslateText(" <None>"), 0);

    const char* clerk[] = {"O&ff", "Si&ngle", "M&ulti", "F&ast"};
    for (int i = 0; i < 4; ++i) components::SetCaption(clerkModes[i], QString::fromLatin1(clerk[i]));

    // cbxMasterTill is not among these: makeMasterTillList fills it while the page is built, and
    // its order is left as that method made it.
    for (QComboBox* b : {cbxTips, cbxMemLookUp, cbxDataInMode, cbxDrinkMode, cbxFamily, cbxPP, cbxSeatConfig})
        sortItems(b);
}

// The prices page's levels, each with a check box.
void TfrmArea::fillPriceLevelItems() {
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    // Levels count from 1 and rows from 0, so level 3 is in row 2. The level itself is stored with
    // the item, which spares readers that conversion.
    for (int n = 1; n <= 10; ++n) {
        auto* item = new QListWidgetItem(settings.priceLevelName(n), clbActivePL);
        item->setData(Qt::UserRole + 1, n);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // A list item shows its box only once a check state has been set; the flag alone just
        // allows the user to change it.
        item->setCheckState(Qt::Unchecked);
    }
}

// The data page's check lists: " <None>" and every member type, clerk
// type and category, sorted by name.
void TfrmArea::fillDataLists() {
    // The ID goes into the item because the lists are sorted after filling, when a row no longer
    // tells which record it came from.
    auto checkList = [](QListWidget* list, const QString& text, int32_t id) {
        auto* item = new QListWidgetItem(text, list);
        item->setData(Qt::UserRole + 1, id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    };
    // ID 0 cannot clash with a record's, since walkNamedRecords passes over records numbered 0.
    for (QListWidget* l : {clbCategories.get(), clbMT.get(), clbCT.get()}) checkList(l, QStringLiteral(" <None>"), 0);
    walkNamedRecords(stores_, tillstore::StoreKind::MemberType, tillstore::MemberTypeStruct::Size,
                     [](platform::ByteView v) { return tillstore::MemberTypeStruct(v).name(); },
                     [&](const QString& n, int32_t id) { checkList(clbMT, n, id); });
    walkNamedRecords(stores_, tillstore::StoreKind::ClerkType, tillstore::ClerkTypeStruct::Size,
                     [](platform::ByteView v) { return tillstore::ClerkTypeStruct(v).name(); },
                     [&](const QString& n, int32_t id) { checkList(clbCT, n, id); });
    walkNamedRecords(stores_, tillstore::StoreKind::Category, tillstore::CategoryStruct::Size,
                     [](platform::ByteView v) { return tillstore::CategoryStruct(v).name(); },
                     [&](const QString& n, int32_t id) { checkList(clbCategories, n, id); });
    for (QListWidget* l : {clbCategories.get(), clbMT.get(), clbCT.get()}) l->sortItems();
}

// ---------------------------------------------------------------- location list

uint8_t* TfrmArea::CurrentArea() const { return static_cast<uint8_t*>(ggAreaList->GetCurrentItem()); }

// With no current location there is nothing to mark, so a change reported while the list is empty
// has no effect.
void TfrmArea::flag(int value) {
    if (CurrentArea()) ggAreaList->FlagActiveUpdate(value, false);
}

// When ShowMessage is set it receives the text and no message box opens, so the caller is not held
// up waiting for a click.
void TfrmArea::message(const QString& title, const QString& text) {
    if (ShowMessage) ShowMessage(title, text);
    else QMessageBox::warning(this, title, text);
}

void TfrmArea::wireAreaList() {
    TOvcCustomTable1* g = ggAreaList;
    // This step has to come before the rows are loaded: OnLoadData walks the location copy that
    // TakeAreas makes, and the setup page can show a location's values only once its choices are
    // in.
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        // 1. the copies; the till copy with nothing pending
        // (The till copy is made by the first edit that flags a till.)
        ws_.TakeAreas();
        // 2. the choice lists
        fillFixedLists();
        // 3. the schedule copies
        ws_.TakeSchedules();
        // 4. the buttons
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Copy");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        // The number column hands a changed ID to changePrimary, and ws_ decides whether it may be
        // used. The answer is 1 for a renumbering that was carried out and 0 for one that was
        // refused.
        grid->AddCellComponent(
            TranslateText("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {},
            [this](uint32_t oldKey, uint32_t newKey, int&) -> int { return changePrimary(oldKey, newKey) ? 1 : 0; });
        grid->AddCellComponent(TranslateText("Description"), components::wpString, 3, 130, {}, {}, {}, {}, {}, true, {},
                               17);
    };
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        ListStruct* areas = ws_.Areas();
        if (!areas) return;
        int32_t cursor;
        areas->First(cursor);
        while (uint8_t* p = areas->Next(cursor)) {
            // Done before the number is tested, so records numbered 0 are marked as well, although
            // they get no row.
            LocationWorkingSet::MarkListed(p);
            if (areaArea(p).number() != 0) grid->AddTList(areaArea(p).number(), p);
        }
    };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { ShowArea(static_cast<uint8_t*>(item)); };
    // The handler receives the record being left, not the one coming next, so the open values are
    // stored in the right location.
    g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*& item) { leaveArea(static_cast<uint8_t*>(item)); };
    g->OnFlagUpdate = [this](uint32_t key, void* item, int value) { return ggAreaListFlagUpdate(key, item, value); };
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        // An ID of 0 means that no location could be added, and the item is then null as well.
        // Otherwise the grid gets the address of the new record inside the copy and not a record
        // of its own.
        id = ws_.AddLocation();
        item = id ? ws_.Areas()->FindRecord(id) : nullptr;
    };
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        LocationWorkingSet::DeleteLocation(static_cast<uint8_t*>(item));
    };
    g->OnDefault = [this](TOvcCustomTable1*, uint32_t, void*) { copyArea(); };
    // (While the list first loads, the pages take only the state it ends
    // with: the load turns them off before its rows are in and on after.)
    g->OnDisable = [this](TOvcCustomTable1*) {
        if (opening_) pagesOn_ = false;
        else pgeAreas->setEnabled(false);
    };
    g->OnEnable = [this](TOvcCustomTable1*) {
        if (opening_) pagesOn_ = true;
        else pgeAreas->setEnabled(true);
    };
}

// No edit is refused at this point, so the answer is true whatever kind of change the value stands
// for.
bool TfrmArea::ggAreaListFlagUpdate(uint32_t key, void* item, int value) {
    ws_.LocationEdited(key, static_cast<uint8_t*>(item), value);
    return true;
}

bool TfrmArea::changePrimary(uint32_t oldKey, uint32_t newKey) { return ws_.RenumberLocation(oldKey, newKey); }

void TfrmArea::copyArea() {
    uint8_t* source = CurrentArea();
    if (!source || !ws_.Areas()) return;
    // The open values are stored first, so the new location starts from what the user sees and not
    // from the record as it was when the row was opened.
    leaveArea(source);
    // A key of 0 means no copy was made, and the list stays as it is.
    uint32_t key = ws_.CopyLocation(source);
    if (key == 0) return;
    void* item = ws_.Areas()->FindRecord(key);
    ggAreaList->AddItem(key, item);
}

// ---------------------------------------------------------------- OK

bool TfrmArea::Save() {
    // If the stores or one of the three copies are missing, nothing is written and the dialog
    // stays open, because the OK button accepts only on true.
    if (!stores_ || !ws_.Areas() || !ws_.PriceLevelSchedules() || !ws_.KeypadSchedules()) return false;
    // The row being edited, then every changed row into its record.
    if (uint8_t* a = CurrentArea()) leaveArea(a);
    ggAreaList->CommitChanges();
    // A grid whose page was never built is null and has no changed row to store.
    for (TOvcCustomTable1* g : {ggPLC.get(), ggKPC.get(), ggMTList.get()})
        if (g) g->CommitChanges();
    components::DialogCommit commit(data_ ? &data_->Database1 : nullptr);
    // The working set enters its changes into the commit here; Run below carries them out and
    // tells whether they succeeded. Row edits therefore have to be in the records before this
    // call, or they would be left behind.
    ws_.Commit(commit, data_ ? &data_->qryGeneral : nullptr);
    // The grids point into the copies that are about to become the former
    // live stores: empty them first.
    for (TOvcCustomTable1* g : {ggPLC.get(), ggKPC.get(), ggMTList.get()})
        if (g) g->ClearList();
    if (!commit.Run()) {
        // The activity line carries the reason for the failure, while the user is shown only the
        // general text.
        services::PostActivityLine(QStringLiteral("Locations not saved: ") + commit.failure(), platform::Listed);
        const QString text = TranslateText(components::SaveFailedText);
        if (ShowMessage) ShowMessage(windowTitle(), text);
        else QMessageBox::critical(this, windowTitle(), text);
        // The page grids were emptied before the attempt, so the current location is shown again
        // to fill them. The user can then go on editing or press OK once more.
        if (uint8_t* a = CurrentArea()) ShowArea(a);
        return false;
    }
    // Emptied only after success, because the failure path above still needs the current row of
    // this list.
    ggAreaList->ClearList();
    return true;
}

} // namespace setup::tills

namespace setup::tills {

void OpenLocationDialog(QWidget* owner) {
    // An open modal dialog would block one opened behind it, so it is brought to the front and no
    // new one is made, whichever dialog it is.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    // Catches a location dialog that exists but is not the active modal window, so there are not
    // two of them, each with its own copies to save.
    if (TfrmArea* open = TfrmArea::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmArea(owner);
    // The dialog deletes itself once it has closed, which runs the destructor and clears
    // Instance(). The pointer must not be used after exec() returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    dialog->exec();
}

} // namespace setup::tills
