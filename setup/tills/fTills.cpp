#include "setup/tills/fTills.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QHeaderView>
#include <QStyle>
#include <QHash>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "components/captions.h"
#include "components/devicekinds.h"
#include "components/fFirmwareMismatch.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "links/fcom.h"
#include "links/portslots.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "localdb/writers.h"
#include "platform/activity.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "setup/tills/choicemodel.h"
#include "setup/tills/fTillFlags.h"
#include "setup/tills/formlabel.h"
#include "tillstore/activetills.h"
#include "tillstore/firmware.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillcommit.h"
#include "tillstore/tilltexts.h"
#include "tillstore/updateflags.h"
#include "updates/fSRDisp.h"
#include "updates/sqldataaccesscore.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::AreaStruct;
using tillstore::TillStruct;

namespace {

QPointer<TfrmTills>& instanceTills() {
    static QPointer<TfrmTills> p;
    return p;
}

TillStruct viewTillTills(uint8_t* p) { return TillStruct(platform::ByteView(p, TillStruct::Size)); }
AreaStruct viewArea(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

// The records of the list up to the first of till 0, in order, until `f`
// answers true: that record, or null.
template <class F>
uint8_t* findTill(ListStruct& tills, F&& f) {
    int32_t cursor;
    tills.First(cursor);
    while (uint8_t* p = tills.Next(cursor)) {
        if (viewTillTills(p).tillId() == 0) break;
        if (f(p)) return p;
    }
    return nullptr;
}

template <class F>
void forEachTillTills(ListStruct& tills, F&& f) {
    findTill(tills, [&](uint8_t* p) {
        f(p);
        return false;
    });
}

// A location as the till list offers it: "name {number}".
QString areaChoiceText(const AreaStruct& area) { return NumberedChoiceText(area.name(), area.number()); }

template <class F>
void forEachArea(ListStruct& areas, F&& f) {
    int32_t cursor;
    areas.First(cursor);
    while (uint8_t* p = areas.Next(cursor))
        if (viewArea(p).number() != 0) f(p);
}

constexpr int colActive = 0, colUpdate = 2, colLocation = 4, colKeypad = 5, colJournal = 6, colReceipt = 7;

// The messages of a snoop or snapshot request go as local data, both tags 0,
// at priority 1.
constexpr int RequestPriority = 1;

} // namespace

const QImage& ActivePicture(int index) {
    static const std::array<QImage, 2> pictures = [] {
        std::array<QImage, 2> p;
        for (int i = 0; i < 2; ++i) {
            p[size_t(i)] = QImage(16, 16, QImage::Format_RGB32);
            p[size_t(i)].fill(i == 0 ? Qt::green : Qt::blue);
        }
        return p;
    }();
    return pictures[index == 1 ? 1 : 0];
}

uint8_t KeypadFamilyOfTerminal(uint8_t deviceKind) { return components::DeviceKindOf(deviceKind).keypadLayout; }

void OpenTillDialog(QWidget* owner) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (TfrmTills* open = TfrmTills::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmTills(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    dialog->exec();
}

TfrmTills* TfrmTills::Instance() { return instanceTills().data(); }

int& TfrmTills::LocalPortCount() {
    static int count = 3;
    return count;
}

TillStruct TfrmTills::tillOf(uint8_t* record) const { return viewTillTills(record); }

ListStruct* TfrmTills::AreaCopy() const { return ws_.Areas(); }

TfrmTills::TfrmTills(QWidget* owner, localdb::LocalData* data)
    : components::TfrmDialog(owner), data_(data ? data : localdb::ProgramLocalData()),
      stores_(tillstore::RecordStores::instance()), ws_(stores_) {
    setObjectName(QStringLiteral("frmTills"));
    setWindowTitle(QStringLiteral("Till Setup"));
    Tag = 62;
    instanceTills() = this;
    legend_ = QByteArray(256, '\0');
    printerName_ = QByteArray(257, '\0');
    platform::ByteView(printerName_).setText(0, 257, QStringLiteral("None"));
    clearedPort_.Clear();
    ActiveSerial = ActivePicture(0);
    ActiveEthernet = ActivePicture(1);

    // The till copy is made while the form is built (ws_; nothing before
    // the ports' load changes the live till store).
    buildForm();
    wireTillList();
    wirePorts();
    wireChecks();
    // The ports grid first: it makes the working copies.
    ggPorts->Loaded();
    // The list's load moves to its active till more than once (its sort,
    // then its rows shown): the details are shown once, after the load, for
    // the till it ends on. A list without tills moves to no row: the form
    // keeps its design state, the upgrade boxes as the empty list left them
    // (off and disabled).
    loadingTills_ = true;
    ggTillList->Loaded();
    loadingTills_ = false;
    if (!ggTillList->RowList.empty()) ShowTillDetails();

    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    connect(Button1, &QPushButton::clicked, this, &TfrmTills::Label1Click);
    connect(mitSnoop, &QAction::triggered, this, &TfrmTills::mitSnoopClick);
    connect(Snapshot1, &QAction::triggered, this, &TfrmTills::Snapshot1Click);
    // One size in every state: the category print group shows and hides
    // with the port, and the form neither grows when it first shows nor
    // hides a printing port's columns behind a scroll bar. (A size the
    // operator left is restored over it, never below it.)
    const QSize least = openSize();
    setMinimumSize(least);
    resize(least);
    Loaded();
}

TfrmTills::~TfrmTills() {
    if (instanceTills() == this) instanceTills() = nullptr;
    if (ggPorts) ggPorts->ClearList();
    if (ggTillList) ggTillList->ClearList();
    // The firmware warning is the program's one window: only its list goes.
    if (auto* w = components::TfrmFirmwareMismatch::instance(nullptr); w && w->isVisible()) w->hide();
}

// ---------------------------------------------------------------- form

void TfrmTills::buildForm() {
    auto* lay = new QVBoxLayout(body());
    lay->setContentsMargins(6, 6, 6, 0);
    auto* split = new QSplitter(Qt::Vertical, body());
    lay->addWidget(split);

    // Both panes before either is filled: the splitter measures every pane
    // it holds as each one comes in, and a filled pane's measure is thrown
    // away at the first show.
    auto* top = new QWidget(split);
    auto* bottom = new QWidget(split);
    auto* topLay = new QHBoxLayout(top);
    topLay->setContentsMargins(0, 0, 0, 0);
    ggTillList = new TOvcCustomTable1(top);
    ggTillList->setObjectName(QStringLiteral("ggTillList"));
    topLay->addWidget(ggTillList, 3);

    auto* side = new QVBoxLayout;
    auto* details = new QGroupBox(QStringLiteral("Details"), top);
    details->setObjectName(QStringLiteral("grpDetails"));
    auto* dg = new QGridLayout(details);
    // The captions and values of one line measure themselves with one
    // layout of their text.
    auto valueLabel = [details](QLabel*& l, const char* name) {
        l = new FormLabel(details);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    int r = 0;
    for (auto [caption, target, name] : {std::tuple{"Type", &txtType, "txtType"},
                                         {"Version", &txtVersion, "txtVersion"},
                                         {"Total memory units", &txtTotMem, "txtTotMem"},
                                         {"Available memory units", &txtAvailMem, "txtAvailMem"},
                                         {"Port ID", &txtPortID, "txtPortID"}}) {
        dg->addWidget(new FormLabel(QString::fromLatin1(caption), details), r, 0);
        dg->addWidget(valueLabel(*target, name), r++, 1);
    }
    side->addWidget(details);

    auto* upgrade = new QGroupBox(top);
    upgrade->setObjectName(QStringLiteral("grpUpgrade"));
    auto* ug = new QGridLayout(upgrade);
    lblCodeFile = new QLabel(QStringLiteral("Co&de file name"), upgrade);
    txtCodeVers = new QLineEdit(QStringLiteral("None"), upgrade);
    txtCodeVers->setObjectName(QStringLiteral("txtCodeVers"));
    txtCodeVers->setReadOnly(true);
    lblCodeFile->setBuddy(txtCodeVers);
    btnFWUpdate = new QPushButton(QStringLiteral("..."), upgrade);
    btnFWUpdate->setObjectName(QStringLiteral("btnFWUpdate"));
    btnFWUpdate->setToolTip(QStringLiteral("Select code file"));
    btnFWUpdate->setAutoDefault(false);
    ug->addWidget(lblCodeFile, 0, 0, 1, 2);
    ug->addWidget(txtCodeVers, 1, 0);
    ug->addWidget(btnFWUpdate, 1, 1);
    auto check = [upgrade](QCheckBox*& box, const char* name, const char* caption) {
        box = new QCheckBox(QString::fromLatin1(caption), upgrade);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    ug->addWidget(check(chkCodeUp, "chkCodeUp", "C&ode upgrade"), 2, 0, 1, 2);
    ug->addWidget(check(chkFUpdate, "chkFUpdate", "Force &update"), 3, 0, 1, 2);
    ug->addWidget(check(chkReset, "chkReset", "&Reset code"), 4, 0, 1, 2);
    ug->addWidget(check(chkUnsuspend, "chkUnsuspend", "U&nsuspend"), 5, 0, 1, 2);
    ug->addWidget(check(chkAllTills, "chkAllTills", "&Apply to all tills"), 6, 0, 1, 2);
    lblOpenDelay = new QLabel(QStringLiteral("&Open delay (>150)"), upgrade);
    lblOpenDelay->setObjectName(QStringLiteral("lblOpenDelay"));
    numOpenDelay = new QSpinBox(upgrade);
    numOpenDelay->setObjectName(QStringLiteral("numOpenDelay"));
    numOpenDelay->setRange(0, 0x7fffffff);
    lblOpenDelay->setBuddy(numOpenDelay);
    ug->addWidget(lblOpenDelay, 7, 0);
    ug->addWidget(numOpenDelay, 7, 1);
    ug->addWidget(check(chkLoadBarcodes, "chkLoadBarcodes", "Load barcodes"), 8, 0, 1, 2);
    side->addWidget(upgrade);

    auto* legend = new QGroupBox(QStringLiteral("Update legend"), top);
    legend->setObjectName(QStringLiteral("grpLegend"));
    auto* lg = new QGridLayout(legend);
    int lr = 0;
    for (auto [letter, text] : {std::pair{"u", "= Update pending"}, {"w", "= Till is currently updating"},
                                {"x", "= Code mismatch"}}) {
        lg->addWidget(new FormLabel(QString::fromLatin1(letter), legend), lr, 0);
        lg->addWidget(new FormLabel(QString::fromLatin1(text), legend), lr++, 1);
    }
    lg->addWidget(new FormLabel(QStringLiteral("p"), legend), lr, 0);
    auto* pText = new QLabel(legend);
    components::SetCaptionAsShown(
        pText, TranslateText("=") + QLatin1Char(' ') +
                   TranslateText("Active price levels pending. Ensure PLU Resets is enabled in the till manager dialog."));
    pText->setWordWrap(true);
    lg->addWidget(pText, lr, 1);
    side->addWidget(legend);
    side->addStretch(1);
    topLay->addLayout(side, 1);

    auto* bl = new QHBoxLayout(bottom);
    bl->setContentsMargins(0, 0, 0, 0);
    ggPorts = new TOvcCustomTable1(bottom);
    ggPorts->setObjectName(QStringLiteral("ggPorts"));
    bl->addWidget(ggPorts, 3);
    // The category print group comes here (makeCategoryGroup); its list's
    // entries are kept from the open whether it is made or not.
    portsRow_ = bl;
    categoryFollows_ = previousInFocusChain();
    categoryChecks_ = new CheckListModel(this);
    categoryGroup.setBuild([this] { makeCategoryGroup(); });
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    // The context menus are made at their first use; their actions are the
    // form's from the start.
    auto action = [this](QAction*& a, const char* text, const char* name) {
        a = new QAction(TranslateText(QString::fromLatin1(text)), this);
        a->setObjectName(QString::fromLatin1(name));
    };
    action(mitSnoop, "&Snoop", "mitSnoop");
    mitSnoop->setCheckable(true);
    action(Snapshot1, "Snapshot", "Snapshot1");
    tillMenu_.setBuild([this] {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu1"));
        menu->addAction(mitSnoop);
        menu->addAction(Snapshot1);
        PopupMenu1 = menu;
    });
    ggTillList->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ggTillList->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ggTillList->view()->viewport()->mapToGlobal(at)); });

    action(mniLocalPrinters, "&Show printers within location only", "mniLocalPrinters");
    mniLocalPrinters->setCheckable(true);
    portMenu_.setBuild([this] {
        auto* menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("PopupMenu2"));
        menu->addAction(mniLocalPrinters);
        PopupMenu2 = menu;
    });
    ggPorts->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ggPorts->view(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(ggPorts->view()->viewport()->mapToGlobal(at)); });
    connect(mniLocalPrinters, &QAction::triggered, this, [this] { ggPorts->MyStopEditingState(true); });

    Button1 = new QPushButton(QStringLiteral("&Flags"), pnlBottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->setGeometry(8, 11, 80, 25);
}

namespace {

// The category print group's list and button, laid out in `group`; the list
// as wide as its longest fixed entry with its check and a scroll bar.
void fillCategoryGroup(QGroupBox* group, QListView*& list, QPushButton*& all) {
    group->setObjectName(QStringLiteral("grpCategory"));
    auto* cl = new QVBoxLayout(group);
    list = new QListView(group);
    list->setObjectName(QStringLiteral("clbCategory"));
    const QFontMetrics fm(list->font());
    list->setFixedWidth(fm.horizontalAdvance(TranslateText("<Category from remote>")) + 2 * fm.height() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list));
    cl->addWidget(list);
    all = new QPushButton(QStringLiteral("Select All"), group);
    all->setObjectName(QStringLiteral("btnSelectAll"));
    all->setAutoDefault(false);
    cl->addWidget(all);
}

// The ports grid's columns that a printing port does not show: the Windows
// printer's list, the error detection of some tills, the EFTPOS master of a
// PT11.
constexpr int RarePortColumns[] = {2, 11, 12};

} // namespace

QSize TfrmTills::openSize() const {
    // The group is made when a port first shows it: a stand-in of the same
    // make is measured (once per font).
    static QHash<QString, QSize> measured;
    const QString key = font().key();
    auto found = measured.find(key);
    if (found == measured.end()) {
        QGroupBox stand(QStringLiteral(" &Category Print"));
        stand.setFont(font());
        QListView* list = nullptr;
        QPushButton* all = nullptr;
        fillCategoryGroup(&stand, list, all);
        found = measured.insert(key, stand.minimumSizeHint());
    }
    const QSize group = *found;
    const int columns = ggPorts->WholeWidth(std::vector<int>(std::begin(RarePortColumns), std::end(RarePortColumns)));
    // Beside the grid in the ports row, under the till pane; the rest of the
    // form as it is.
    const QSize form = minimumSizeHint();
    const QSize row = portsRow_->minimumSize();
    const auto* panes = static_cast<const QWidget*>(portsRow_->parentWidget()->parentWidget());
    const int panesWide = panes->minimumSizeHint().width();
    const int spacing = std::max(0, portsRow_->spacing());
    const int width = form.width() - panesWide + std::max(panesWide, columns + spacing + group.width());
    const int height = form.height() + std::max(0, group.height() - row.height());
    // No larger than the screen (a small one scrolls the grid instead).
    const QSize room = screen() ? screen()->availableGeometry().size() : QSize(width, height);
    return QSize(std::max(900, std::min(width, room.width())), std::max(600, std::min(height, room.height())));
}

void TfrmTills::makeCategoryGroup() {
    QWidget* pane = portsRow_->parentWidget();
    auto* group = new QGroupBox(QStringLiteral(" &Category Print"), pane);
    QListView* list = nullptr;
    QPushButton* all = nullptr;
    fillCategoryGroup(group, list, all);
    list->setModel(categoryChecks_);
    grpCategory = group;
    clbCategory = list;
    btnSelectAll = all;
    // Hidden until a port shows it, as every port without a print list
    // leaves it.
    group->setVisible(false);
    portsRow_->addWidget(group, 0);
    connect(all, &QPushButton::clicked, this, &TfrmTills::selectAllClicked);
    // The caption walk of the form's load may have passed already.
    components::TranslateCaptionOnce(group);
    components::TranslateCaptionOnce(all);
    // In the focus chain where the form's build would have put the group:
    // after the ports grid, before the controls made after it. (The chain is
    // reordered only between widgets that take focus: those that take none
    // take it for the move.)
    if (categoryFollows_) {
        std::vector<std::pair<QWidget*, Qt::FocusPolicy>> moved{{categoryFollows_, categoryFollows_->focusPolicy()}};
        for (QWidget* w = group; w && w != this; w = w->nextInFocusChain()) moved.push_back({w, w->focusPolicy()});
        for (auto [w, policy] : moved)
            if (policy == Qt::NoFocus) w->setFocusPolicy(Qt::TabFocus);
        for (size_t i = 1; i < moved.size(); ++i) QWidget::setTabOrder(moved[i - 1].first, moved[i].first);
        // Back in reverse: a scroll area's viewport passes its policy on to
        // the area it stands for.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) it->first->setFocusPolicy(it->second);
    }
}

// ---------------------------------------------------------------- till grid

uint8_t* TfrmTills::CurrentTill() const { return static_cast<uint8_t*>(ggTillList->GetCurrentItem()); }

uint8_t* TfrmTills::LiveTill(uint16_t tillId) const { return ws_.LiveTill(tillId); }

void TfrmTills::wireTillList() {
    TOvcCustomTable1* g = ggTillList;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        ws_.StartList();
        LoadCategoryList();
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        const int active = grid->AddCellComponent(
            TranslateText("Active"), components::wpBitmap, 0, 40, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                *field = nullptr;
                tillstore::SRMStruct e;
                tillstore::TActiveTills* online = tillstore::OnlineTills();
                if (!online || !online->FindTill(uint16_t(key), e)) return;
                const bool ethernet = !e.Socket.Address.isEmpty() || e.Port == links::PortSlots().EthernetSlot();
                *field = const_cast<uint8_t*>(ethernet ? ActiveEthernet.constBits() : ActiveSerial.constBits());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; });
        if (active >= 0)
            grid->ColumnList[size_t(active)]->OnPicture = [this](const uint8_t* field) {
                return field == ActiveEthernet.constBits() ? ActiveEthernet : ActiveSerial;
            };
        grid->AddCellComponent(TranslateText("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {}, {}, false,
                               [](uint32_t, void*) { return true; });
        grid->AddCellComponent(
            TranslateText("Update"), components::wpString, 0, 45, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                legend_.fill('\0');
                if (item) platform::ByteView(legend_).setText(0, 256, LegendLetter(static_cast<uint8_t*>(item)));
                *field = reinterpret_cast<uint8_t*>(legend_.data());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; }, 256);
        grid->AddCellComponent(TranslateText("Name"), components::wpString, 2, 120, {}, {}, {}, {}, {}, true, {}, 17);
        grid->AddCellComponent(
            TranslateText("Location"), components::wpCombobox, 2124, 90,
            [this](components::TWideComboBox& combo, uint32_t, void*, int) {
                if (stores_)
                    forEachArea(stores_->store(tillstore::StoreKind::Area), [&](uint8_t* p) {
                        const AreaStruct area = viewArea(p);
                        components::AddComboItem(combo, areaChoiceText(area), area.number(), 0, 0);
                    });
                components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            },
            {}, {},
            [this](TOvcCustomTable1*, uint32_t key, void* item, bool& update) {
                update = false;
                if (!item) return;
                ws_.LocationEdited(static_cast<uint8_t*>(item));
                showEdited(item);
            });
        grid->AddCellComponent(
            TranslateText("Keypad"), components::wpCombobox, 2128, 90,
            [this](components::TWideComboBox& combo, uint32_t, void* item, int loading) {
                if (!stores_) return;
                const uint8_t family = item ? KeypadFamilyOfTerminal(viewTillTills(static_cast<uint8_t*>(item)).deviceType()) : 0;
                int32_t cursor;
                ListStruct& keypads = stores_->store(tillstore::StoreKind::Keypad);
                keypads.First(cursor);
                while (uint8_t* p = keypads.Next(cursor)) {
                    const tillstore::KeypadStruct k(platform::ByteView(p, tillstore::KeypadStruct::Size));
                    if (k.number() == 0) continue;
                    if (loading == 0 && k.layoutType() != family) continue;
                    components::AddComboItem(combo, NumberedChoiceText(k.name(), k.number()), k.number(), 0, 0);
                }
                components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            },
            {}, {},
            [this](TOvcCustomTable1*, uint32_t key, void* item, bool& update) {
                update = false;
                if (!item) return;
                ws_.KeypadEdited(static_cast<uint8_t*>(item));
                showEdited(item);
            });
        for (auto [heading, offset] : {std::pair{"Journal", 2137}, {"Receipt", 2133}}) {
            const int c = grid->AddCellComponent(TranslateText(heading), components::wpCombobox, uint32_t(offset), 50);
            grid->AddOnToCellComponent(c, 1, TranslateText("On"));
            grid->AddOnToCellComponent(c, 0, TranslateText("Off"));
            grid->AddOnToCellComponent(c, 2, TranslateText("Auto"));
        }
        grid->AddCellComponent(TranslateText("Magstripe"), components::wpCheckbox, 2132, 60);
    };
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        if (!ws_.Tills()) return;
        // Whether a device kind is listed, looked up once a kind (the tills
        // of a site are of a few kinds).
        std::array<int8_t, 256> listed;
        listed.fill(-1);
        forEachTillTills(*ws_.Tills(), [&](uint8_t* p) {
            const TillStruct t = viewTillTills(p);
            int8_t& shown = listed[t.deviceType()];
            if (shown < 0) shown = components::DeviceKindOf(t.deviceType()).listed ? 1 : 0;
            if (shown) grid->AddTList(t.tillId(), p);
        });
    };
    g->OnFlagUpdate = [this](uint32_t key, void* item, int value) { return ggTillListFlagUpdate(key, item, value); };
    // A till dragged onto another swaps the two.
    g->OnDragDrop = [this](TOvcCustomTable1* grid, int, int toRow) {
        if (toRow < 1 || size_t(toRow) > grid->RowList.size()) return;
        SwapWithActive(grid->RowList[size_t(toRow - 1)]->Key);
    };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void*) {
        ggPorts->CommitChanges();
        categoriesChanged_ = false;
        if (!loadingTills_) ShowTillDetails();
    };
    g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*& item) {
        ggPorts->CommitChanges();
        leavingTill(static_cast<uint8_t*>(item));
    };
    g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) { deleteTill(static_cast<uint8_t*>(item)); };
    // With no till, nothing is there to update, delay, load or give a port.
    auto enable = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{chkFUpdate, chkReset, chkCodeUp, txtCodeVers, btnFWUpdate,
                                                          chkAllTills, chkUnsuspend, numOpenDelay, lblOpenDelay,
                                                          chkLoadBarcodes, ggPorts})
            w->setEnabled(on);
    };
    g->OnDisable = [enable](TOvcCustomTable1*) { enable(false); };
    g->OnEnable = [enable](TOvcCustomTable1*) { enable(true); };

}

bool TfrmTills::ggTillListFlagUpdate(uint32_t, void* item, int value) {
    ws_.TillEdited(static_cast<uint8_t*>(item), value);
    showEdited(item);
    return true;
}

void TfrmTills::showEdited(void* item) {
    if (!item || !ws_.Tills()) return;
    refreshAfterFlag();
    for (components::GridRow* r : ggTillList->AllRowList)
        if (r->Item == item) r->Changed = true;
}

void TfrmTills::refreshAfterFlag() { RefreshUpdateColumn(); }

void TfrmTills::RefreshActiveColumn() { ggTillList->Refresh_Col(colActive); }
void TfrmTills::RefreshUpdateColumn() { ggTillList->Refresh_Col(colUpdate); }

void TfrmTills::ggTillListAdd(const uint8_t* live) {
    uint8_t* p = ws_.AddFromLive(live);
    if (!p) return;
    const uint16_t id = viewTillTills(p).tillId();
    for (components::GridRow* r : ggTillList->AllRowList)
        if (r->Key == id) {
            r->Item = p;
            ggTillList->Refresh_All();
            return;
        }
    ggTillList->AddToList(id, p);
}

QString TfrmTills::LegendLetter(uint8_t* copyRecord) const {
    return ws_.LegendLetter(copyRecord, chkAllTills->isChecked());
}

void TfrmTills::ShowTillDetails() {
    // What the form sets here is the till's, not the operator's.
    const QScopedValueRollback<bool> showing(showingTill_, true);
    tillstore::Record<TillStruct> none;
    none.SetDefaults();
    uint8_t* record = CurrentTill();
    const TillStruct t = record ? viewTillTills(record) : none.view();
    const components::DeviceKind& kind = components::DeviceKindOf(t.deviceType());
    Snapshot1->setVisible(kind.snapshot);
    LocalPortCount() = kind.localPorts;
    // The ports grid shows the till's used ports in slot order.
    ggPorts->ClearList();
    if (record)
        for (int k = 0; k < TillStruct::PortCount; ++k)
            if (t.port(k).inUse() != 0) ggPorts->AddTList(t.port(k).inUse(), t.port(k).bytes().data());
    ggPorts->SetRows();
    PortRowChange(CurrentPort(), false);
    txtVersion->setText(t.codeVersion() != 0 ? tillstore::FormatTillCodeVersion(t) : QString());
    mitSnoop->setChecked(t.snoop() != 0);
    numOpenDelay->setValue(t.deviceOption());
    chkLoadBarcodes->setChecked(t.deviceOption() != 0);
    numOpenDelay->setVisible(kind.openDelay);
    lblOpenDelay->setVisible(kind.openDelay);
    chkLoadBarcodes->setVisible(kind.loadBarcodes);
    for (QWidget* w : std::initializer_list<QWidget*>{chkCodeUp, chkReset, lblCodeFile, txtCodeVers, btnFWUpdate})
        w->setEnabled(kind.upgradeControls);
    components::SetCaptionAsShown(txtType, t.tillId() == 0 ? QString() : components::DeviceTypeText(t.deviceType()));
    if (t.totalMemory() != 0) {
        const QLocale l;
        txtTotMem->setText(l.toString(int(t.totalMemory())));
        txtAvailMem->setText(l.toString(int(t.availableMemory())));
    } else {
        txtTotMem->clear();
        txtAvailMem->clear();
    }
    txtPortID->clear();
    tillstore::SRMStruct e;
    if (t.tillId() != 0 && tillstore::OnlineTills() && tillstore::OnlineTills()->FindTill(t.tillId(), e)) {
        if (!e.Socket.Address.isEmpty()) {
            txtPortID->setText(e.Socket.Address + QLatin1Char(':') + QString::number(e.Socket.Slot));
        } else if (links::TBKelvoNet2* port = links::PortSlots().at(e.Port)) {
            txtPortID->setText(QString::number(port->GetComPort()));
        }
    }
    QString file;
    if (chkAllTills->isChecked()) {
        const TillWorkingSet::AllTills& wide = ws_.Wide();
        file = wide.codeFile;
        chkCodeUp->setChecked(wide.codeUpgrade);
        chkFUpdate->setChecked(wide.force);
        chkReset->setChecked(wide.reset);
        chkUnsuspend->setChecked(wide.unsuspend);
    } else {
        file = t.codeFile();
        chkFUpdate->setChecked(t.update(tillstore::ukForceUpdate) != 0);
        chkReset->setChecked(t.update(tillstore::ukCodeReset) != 0);
        chkCodeUp->setChecked(t.update(tillstore::ukCodeUpgrade) != 0);
    }
    btnFWUpdate->setEnabled(kind.upgradeControls && chkCodeUp->isChecked());
    txtCodeVers->setText(txtCodeVers->isEnabled() ? QFileInfo(file).fileName() : QString());
}

void TfrmTills::leavingTill(uint8_t* record) {
    if (!record) return;
    const TillStruct t = viewTillTills(record);
    const components::DeviceKind& kind = components::DeviceKindOf(t.deviceType());
    TillWorkingSet::SetDeviceOption(record, kind.openDelay ? numOpenDelay->value() : chkLoadBarcodes->isChecked() ? 1 : 0);
    if (categoriesChanged_) ws_.PrintCategoriesEdited(record, LocalPortCount());
    categoriesChanged_ = false;
}

// ---------------------------------------------------------------- check boxes

void TfrmTills::setUpdateWord(QCheckBox* box, bool& wide, int kind) {
    if (showingTill_) return;
    if (chkAllTills->isChecked()) wide = box->isChecked();
    else if (uint8_t* r = CurrentTill()) {
        ws_.SetUpgradeKind(r, kind, box->isChecked());
        showEdited(r);
    }
    RefreshUpdateColumn();
}

void TfrmTills::wireChecks() {
    // The boxes store what they show however it was changed (a click, a key,
    // an accessibility action); what the form shows for a till is not an edit.
    connect(chkCodeUp, &QCheckBox::toggled, this, [this] {
        if (showingTill_) return;
        btnFWUpdate->setEnabled(chkCodeUp->isChecked());
        setUpdateWord(chkCodeUp, ws_.Wide().codeUpgrade, tillstore::ukCodeUpgrade);
    });
    connect(chkFUpdate, &QCheckBox::toggled, this,
            [this] { setUpdateWord(chkFUpdate, ws_.Wide().force, tillstore::ukForceUpdate); });
    connect(chkReset, &QCheckBox::toggled, this, [this] { setUpdateWord(chkReset, ws_.Wide().reset, tillstore::ukCodeReset); });
    connect(chkUnsuspend, &QCheckBox::toggled, this, [this] {
        if (showingTill_) return;
        if (chkAllTills->isChecked()) ws_.Wide().unsuspend = chkUnsuspend->isChecked();
        RefreshUpdateColumn();
    });
    connect(chkAllTills, &QCheckBox::toggled, this, [this] {
        if (showingTill_ || !CurrentTill()) return;
        if (chkAllTills->isChecked()) {
            TillWorkingSet::AllTills& wide = ws_.Wide();
            wide.codeUpgrade = chkCodeUp->isChecked();
            wide.force = chkFUpdate->isChecked();
            wide.unsuspend = chkUnsuspend->isChecked();
            wide.reset = chkReset->isChecked();
            wide.codeFile = viewTillTills(CurrentTill()).codeFile();
        }
        ShowTillDetails();
        RefreshUpdateColumn();
    });
    categoryChecks_->OnUserCheck = [this](int row) {
        // Only the list's own edits come here (a click, a key, an
        // accessibility action); the form fills it without them.
        if (clbCategory.built()) categoryClicked(row);
    };
}

// ---------------------------------------------------------------- swap, delete

void TfrmTills::showEvent(QShowEvent* e) {
    components::TfrmDialog::showEvent(e);
    if (checked_) return;
    checked_ = true;
    QMetaObject::invokeMethod(this, [this] { FirmwareCheck(); }, Qt::QueuedConnection);
}

void TfrmTills::SwapWithActive(uint32_t targetKey) {
    ggTillList->CommitChanges();
    uint8_t* a = CurrentTill();
    uint8_t* b = nullptr;
    for (components::GridRow* r : ggTillList->AllRowList)
        if (r->Key == targetKey) b = r->Item;
    if (!a || !b || a == b) return;
    if (!ask(TranslateText("Confirm"), TranslateText("Are you sure to swap these tills ?"))) return;
    ws_.SwapTills(a, b);
    for (components::GridRow* r : ggTillList->AllRowList)
        if (r->Item) r->Key = viewTillTills(r->Item).tillId();
    ggTillList->Refresh_All();
    ShowTillDetails();
}

void TfrmTills::deleteTill(uint8_t* record) {
    if (!record || !ws_.Tills() || !AreaCopy()) return;
    const uint16_t id = viewTillTills(record).tillId();
    ggPorts->ClearList();
    ws_.DeleteTill(record);
    // The sequential store closed the gap: the rows point at new places.
    for (components::GridRow* r : ggTillList->AllRowList) {
        if (r->Item == record && r->Key == id) r->Item = nullptr;
    }
    std::vector<std::pair<uint32_t, uint8_t*>> rows;
    forEachTillTills(*ws_.Tills(), [&](uint8_t* p) {
        if (components::DeviceKindOf(viewTillTills(p).deviceType()).listed) rows.push_back({viewTillTills(p).tillId(), p});
    });
    QMetaObject::invokeMethod(this, [this, rows] {
        ggTillList->ClearList();
        for (auto [k, p] : rows) ggTillList->AddTList(k, p);
        ggTillList->SetRows();
        ShowTillDetails();
    }, Qt::QueuedConnection);
}

// ---------------------------------------------------------------- firmware check

void TfrmTills::FirmwareCheck() {
    // The locations as this dialog has them: the live store until a change
    // made the copy.
    ListStruct* areas = ws_.AreasAsShown();
    ListStruct* tills = ws_.Tills();
    if (!tills || !areas) return;
    struct FirmwareCheckEntry {
        uint16_t master = 0, version = 0, build = 0;
        uint8_t kind = 1;
    };
    std::array<FirmwareCheckEntry, 256> entries{};
    // The tills by ID, made once at the first location with a master till,
    // instead of a walk of the store per location.
    std::unordered_map<uint16_t, uint8_t*> byId;
    bool indexed = false, anyMaster = false;
    forEachArea(*areas, [&](uint8_t* p) {
        const AreaStruct area = viewArea(p);
        if (area.number() > 255) return;
        FirmwareCheckEntry& e = entries[area.number()];
        if (area.masterTill() == 0) {
            e = FirmwareCheckEntry();
            return;
        }
        if (!indexed) {
            indexed = true;
            forEachTillTills(*tills, [&](uint8_t* t) { byId[viewTillTills(t).tillId()] = t; });
        }
        // The last till of that ID, as a walk of the store would find it.
        const auto found = byId.find(uint16_t(area.masterTill()));
        uint8_t* master = found != byId.end() ? found->second : nullptr;
        if (master) {
            e.master = area.masterTill();
            const TillStruct m = viewTillTills(master);
            if (m.deviceType() != 7) {
                e.version = m.codeVersion();
                e.build = m.build();
                e.kind = m.deviceType();
            }
        } else if (area.masterTill() == 1) {
            e.master = 1;
        }
    });
    // A till is checked against its location's master: without one at any
    // location there is nothing to check.
    for (const FirmwareCheckEntry& e : entries) anyMaster = anyMaster || e.master != 0;
    if (!anyMaster) return;
    components::TfrmFirmwareMismatch* warning = nullptr;
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    forEachTillTills(*tills, [&](uint8_t* p) {
        const TillStruct t = viewTillTills(p);
        if (!components::DeviceKindOf(t.deviceType()).firmwareCheck) return;
        if (t.areaNumber() < 0 || t.areaNumber() > 255) return;
        FirmwareCheckEntry& e = entries[size_t(t.areaNumber())];
        if (e.master == 0 || e.master == t.tillId()) return;
        tillstore::SRMStruct endpoint;
        if (!online || !online->FindTill(t.tillId(), endpoint)) return;
        if (e.version == 0) {
            e.version = t.codeVersion();
            e.build = t.build();
            e.kind = t.deviceType();
        }
        if (t.codeVersion() != e.version || (t.deviceType() == e.kind && t.build() != 0 && t.build() != e.build)) {
            if (!warning) warning = components::TfrmFirmwareMismatch::instance(this);
            warning->AddTill(t);
        }
    });
    if (warning) warning->exec();
}

// ---------------------------------------------------------------- snoop, snapshot, flags

bool TfrmTills::sendToTill(uint16_t tillId, const QByteArray& payload) {
    tillstore::SRMStruct endpoint;
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    if (!online || !online->FindTill(tillId, endpoint)) return false;
    uint8_t* live = LiveTill(tillId);
    const uint8_t kind = live ? viewTillTills(live).deviceType() : 0;
    return tillstore::QueueTillMessage(tillstore::LocalDataKind, 0, 0, tillId, int(payload.size()),
                                       reinterpret_cast<const uint8_t*>(payload.constData()), &endpoint,
                                       RequestPriority, kind);
}

void TfrmTills::mitSnoopClick() {
    uint8_t* r = CurrentTill();
    // The action toggles its own mark; the till's state decides.
    if (!r) return;
    const TillStruct t = viewTillTills(r);
    const bool wasOn = t.snoop() != 0;
    mitSnoop->setChecked(wasOn);
    tillstore::SRMStruct endpoint;
    if (!tillstore::OnlineTills() || !tillstore::OnlineTills()->FindTill(t.tillId(), endpoint)) return;
    const char request[3] = {'p', 'V', wasOn ? 'c' : '\n'};
    if (!sendToTill(t.tillId(), QByteArray(request, 3))) {
        platform::postActivity(QStringLiteral("Snoop request to till %1 was not sent").arg(t.tillId()));
        return;
    }
    const bool on = !wasOn;
    mitSnoop->setChecked(on);
    t.setSnoop(on ? 1 : 0);
    if (uint8_t* live = LiveTill(t.tillId())) viewTillTills(live).setSnoop(on ? 1 : 0);
    if (!on) updates::SQLDataAccessCore::LorvetRemove(t.tillId());
}

void TfrmTills::Snapshot1Click() {
    uint8_t* r = CurrentTill();
    if (!r) return;
    const QString text =
        TranslateText("Requesting a snapshot will generate heavy network traffic & may adversly affect "
                      "Kelvonet performance. It is recommended that this functionality only be utilised "
                      "when the site is not trading. \r\n\r\nDo you wish to continue?");
    if (!ask(TranslateText("Warning"), text)) return;
    const uint16_t tillId = viewTillTills(r).tillId();
    tillstore::SRMStruct endpoint;
    if (!tillstore::OnlineTills() || !tillstore::OnlineTills()->FindTill(tillId, endpoint)) return;
    uint8_t* live = LiveTill(tillId);
    if (!updates::SendSnapshotRequest(tillId, live ? viewTillTills(live).deviceType() : 0))
        platform::postActivity(QStringLiteral("Snapshot request to till %1 was not sent").arg(tillId));
}

void TfrmTills::Label1Click() {
    auto* flags = new TfrmTillFlags(this);
    flags->setAttribute(Qt::WA_DeleteOnClose);
    flags->exec();
}

bool TfrmTills::ask(const QString& title, const QString& text) {
    if (Confirm) return Confirm(title, text);
    return QMessageBox::warning(this, title, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// ---------------------------------------------------------------- OK

bool TfrmTills::Save() {
    if (!stores_ || !ws_.Tills()) return false;
    ggPorts->CommitChanges();
    ggTillList->CommitChanges();
    if (uint8_t* r = CurrentTill()) leavingTill(r);
    std::vector<uint8_t*> listed;
    for (components::GridRow* row : ggTillList->AllRowList) listed.push_back(row->Item);
    components::DialogCommit commit(data_ ? &data_->Database1 : nullptr);
    ws_.Commit(commit, data_ ? &data_->qryGeneral : nullptr, listed, chkAllTills->isChecked());
    if (!commit.Run()) {
        services::PostActivityLine(QStringLiteral("Till Setup not saved: ") + commit.failure(), platform::Listed);
        const QString text = TranslateText(components::SaveFailedText);
        if (ShowSaveError) ShowSaveError(text);
        else QMessageBox::warning(this, TranslateText("Error"), text);
        return false;
    }
    ggPorts->ClearList();
    ggTillList->ClearList();
    return true;
}

} // namespace setup::tills
