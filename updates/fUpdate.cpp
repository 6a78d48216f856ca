/*
 * Runs the till manager window, where the operator marks data updates, code upgrades and RAM
 * resets per till and sets the system-wide update switches. The constructor builds the pages,
 * loads a row per till from the till store or, when serving a back office, from its list, and only
 * then sets up the wrappers that show the rows. Ticking a box marks rows in memory; ApplyChanges
 * turns the marks into flags on the till records or into calls to the data-access module. The
 * lists' nodes point at the rows, so a row must outlive its node. RefreshOnlineStates updates the
 * states and adds tills seen since.
 */
#include "updates/fUpdate.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/panesize.h"
#include "components/recentedit.h"
#include "components/treelistwrapper.h"
#include "links/ethernetlinks.h"
#include "platform/mainthread.h"
#include "platform/settings.h"
#include "platform/settingsgroup.h"
#include "platform/translate.h"
#include "services/mainstate.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "platform/localtables.h"
#include "tillstore/attacheddata.h"
#include "tillstore/clerkclock.h"
#include "tillstore/activetills.h"
#include "tillstore/firmware.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/tilltexts.h"
#include "tillstore/updateflags.h"
#include "updates/backoffice.h"
#include "updates/sqldataaccesscore.h"
#include "updates/updateframe.h"

namespace updates {

using tillstore::SRMStruct;
using tillstore::TillStruct;

namespace {

// The open window, set by the constructor and cleared by the destructor. OpenTillManager brings it
// forward instead of making a second one.
TfrmUpdate* current = nullptr;

const QString SystemKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
const QString NoneText = QStringLiteral(" <None>");

// Object name and caption of one update box. The entry's place in Boxes is its bit in UpdateFlags,
// so an entry put in the middle would shift the meaning of the bits after it.
struct BoxSpec {
    const char* name;
    const char* caption;
};
// In bit order.
constexpr BoxSpec Boxes[UpdateBitCount] = {
    {"chk_Full", "Full update"},     {"chk_Pending", "Clear pending"}, {"chk_Priority", "Priority Send"},
    {"chkSendInfo", "Request information"}, {"chk_Prompt", "Till prompt"}, {"chk_Time", "Time synchronization"},
    {"chk_Till", "Till"},            {"chk_Location", "Location"},     {"chk_Keypad", "Keypad"},
    {"chk_Stock", "Stock"},          {"chk_Category", "Category"},     {"chk_Clerk", "Clerk"},
    {"chk_System", "System"},        {"chk_Tax", "Tax"},               {"chk_Member", "Member"},
    {"chk_Calibration", "Calibration"}, {"chk_Dequeue", "Dequeue msgs"},
};
// The single-kind boxes "Full update" disables.
constexpr int SingleKindBits[] = {ubTime, ubTill, ubLocation, ubKeypad, ubStock, ubMember,
                                  ubCategory, ubClerk, ubSystem, ubTax, ubSendInfo, ubPrompt};
// The per-kind bits of the file-mode apply step, in its order, with the
// pending-update kind each sets.
constexpr std::pair<int, int> KindBits[] = {
    {ubTill, tillstore::ukTill},         {ubLocation, tillstore::ukArea},  {ubKeypad, tillstore::ukKeypad},
    {ubStock, tillstore::ukPLUs},        {ubMember, tillstore::ukMembers}, {ubCategory, tillstore::ukCategories},
    {ubClerk, tillstore::ukClerks},      {ubSystem, tillstore::ukSystem},  {ubTax, tillstore::ukTax},
    {ubPrompt, tillstore::ukTillPrompts},
};

bool has(uint32_t flags, int bit) { return (flags >> bit) & 1u; }

// Callers use ep only after true. A till that is online at another server is not found here and
// counts as false; showOnlineStates gives such a till state 2 instead of 1.
bool onlineEndpoint(uint32_t tillId, SRMStruct& ep) {
    tillstore::TActiveTills* online = tillstore::OnlineTills();
    return online && online->FindTill(uint16_t(tillId), ep);
}

// Area 0, a process without record stores and a number with no record all read as NoneText.
QString areaName(int32_t number) {
    if (number == 0) return NoneText;
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    uint8_t* record = stores ? tillstore::FindRecordByNumber(uint16_t(number), stores->store(tillstore::StoreKind::Area)) : nullptr;
    if (!record) return NoneText;
    return tillstore::AreaStruct(platform::ByteView(record, tillstore::AreaStruct::Size)).name();
}

// Without a store or a matching record the result has no data. Callers test data() and also that
// tillId() is the id they asked for before they use the record, and a new caller has to do the
// same.
TillStruct tillRecord(uint32_t id) {
    uint8_t* record = nullptr;
    if (tillstore::ListStruct* store = tillstore::ProcessTillStore()) tillstore::FindTillRecord(record, uint16_t(id), *store);
    return record ? TillStruct(platform::ByteView(record, TillStruct::Size)) : TillStruct();
}

// A code image that scans as one of the kind: its version and build.
bool scansAsImage(const QString& path, int kind, uint16_t& version, uint16_t& build) {
    uint16_t family = 0;
    // The scan can throw on a file; that counts here as "not an image", so one bad file does not
    // break off the loops over the rows in applyCodeMarks and applyBackOfficeRequests.
    try {
        return tillstore::ScanFirmwareImage(path, version, build, kind, family);
    } catch (const tillstore::FirmwareFileError&) {
        return false;
    }
}

// One of the window's row lists as a tree list's objects; the window owns
// the rows.
class RowView : public components::TreeObjectList {
public:
    // Keeps a reference, not a copy, so rows added to the vector later are seen at the wrapper's
    // next Populate. The vector must live longer than the view: the window's destructor drops the
    // wrappers, which own the views, while its vectors still stand.
    explicit RowView(const std::vector<std::unique_ptr<UpdateData>>& rows) : rows_(rows) {}
    int count() const override { return int(rows_.size()); }
    void* at(int index) const override { return rows_[size_t(index)].get(); }

private:
    const std::vector<std::unique_ptr<UpdateData>>& rows_;
};

using Col = components::TdxTreeList::Column;
using Cls = components::TreeColumnClass;

// The pictures belong to the Image columns, whose value is a row's OnlineState: 0 offline, 1
// online here, 2 online elsewhere according to the back office.
components::TdxTreeList* makeList(const char* name, const QList<Col>& columns) {
    auto* list = new components::TdxTreeList;
    list->setObjectName(QLatin1String(name));
    list->setColumns(columns);
    list->Images = components::OnlineStatePictures();
    return list;
}

} // namespace

// Defined here, where treelistwrapper.h is included, because a unique_ptr to the wrapper needs the
// complete type to destroy it.
CodeModelGroup::CodeModelGroup() = default;
CodeModelGroup::~CodeModelGroup() = default;

QString TextBeforeBrace(const QString& text) {
    const qsizetype at = text.indexOf(QStringLiteral(" {"));
    return at < 0 ? text : text.left(at);
}

// Types 12, 13 and 14 are the second model. addModelRow picks the code group by this, and
// reflectSelection shows the calibration box only when such a till is selected.
bool IsSorrelTerminalType(int terminalType) { return terminalType >= 12 && terminalType <= 14; }

// Queues the two bytes 01 03 to the till. The endpoint comes from the caller, so this can be used
// only for a till that onlineEndpoint has just found.
bool SendCalibrationRequest(uint16_t tillId, const SRMStruct& endpoint, int deviceType) {
    const uint8_t data[2] = {0x01, 0x03};
    tillstore::QueueTillMessage(18, 0, 0, tillId, 2, data, &endpoint, 0, deviceType);
    return true;
}

TfrmUpdate* TfrmUpdate::Instance() { return current; }

// The steps lean on each other. The pages come first, because what follows uses their widgets; the
// rows are loaded before setUpLists, so that the wrappers find them; the selections are restored
// after it, because they need the nodes. Moving one of these steps forward leaves it working on
// null pointers or empty lists.
TfrmUpdate::TfrmUpdate(QWidget* owner) : components::TfrmDialog(owner) {
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QStringLiteral("Till manager"));
    Tag = 579;
    current = this;
    auto* layout = new QVBoxLayout(body());
    pgeManager = new QTabWidget(body());
    pgeManager->setObjectName(QStringLiteral("pgeManager"));
    layout->addWidget(pgeManager);
    auto* data = new QWidget;
    data->setObjectName(QStringLiteral("TabSheet2"));
    auto* code = new QWidget;
    code->setObjectName(QStringLiteral("TabSheet1"));
    auto* mismatch = new QWidget;
    mismatch->setObjectName(QStringLiteral("TabSheet3"));
    pgeManager->addTab(data, QStringLiteral("Data updates"));
    pgeManager->addTab(code, QStringLiteral("Code upgrades"));
    pgeManager->addTab(mismatch, QStringLiteral("Code mismatch"));
    auto* boot = new QWidget;
    boot->setObjectName(QStringLiteral("tagBootLog"));
    pgeManager->addTab(boot, QStringLiteral("Cold boot log"));
    buildBootPage(boot);
    buildDataPage(data);
    buildMismatchPage(mismatch);
    buildCodePage(code);

    // A saved index outside the tabs is ignored and the first page stays open.
    const int page = platform::SettingsStore::machine().readInteger(SystemKey, QStringLiteral("TillManagerPageIndex")).value_or(0);
    if (page >= 0 && page < pgeManager->count()) pgeManager->setCurrentIndex(page);

    // Global switches, read before their handlers are attached.
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    // One word holds the main switch and its four parts: 0 means updates are off, bit 1 is keypad,
    // bit 2 PLU, bit 3 member and bit 4 other. A stored 6 therefore opens with Keypad and PLU
    // ticked and the other two clear.
    const uint16_t selective = settings.updateOptions();
    chkEnableUpdates->setChecked(selective != 0);
    chkPLUResets->setChecked(!services::MainState().noTillResets);
    chkSales->setChecked(settings.salesIntake() != 0);
    for (QCheckBox* b : {chk_SU_Keypad, chk_SU_PLU, chk_SU_Member, chk_SU_Other}) {
        b->setChecked(chkEnableUpdates->isChecked());
        b->setEnabled(chkEnableUpdates->isChecked());
    }
    if (chkEnableUpdates->isChecked()) {
        chk_SU_PLU->setChecked(has(selective, 2));
        chk_SU_Keypad->setChecked(has(selective, 1));
        chk_SU_Member->setChecked(has(selective, 3));
        chk_SU_Other->setChecked(has(selective, 4));
    }
    cbxExclusiveUpdate->addItem(NoneText, 0);
    if (ServingBackOffice()) {
        // The back office decides what each till gets: no exclusive till
        // and no selective switches here.
        if (auto* label = findChild<QWidget*>(QStringLiteral("Label4"))) label->hide();
        cbxExclusiveUpdate->hide();
        if (auto* selectiveBoxes = findChild<QWidget*>(QStringLiteral("GroupBox3"))) selectiveBoxes->hide();
        loadBackOfficeRows();
    } else {
        // File mode: the update string is not used and bit 9 is "PLU".
        txtUpdate->hide();
        if (auto* label = findChild<QWidget*>(QStringLiteral("Label2"))) label->hide();
        // UpdatesText takes its wording from the boxes, so the new caption shows in the Updates
        // column too.
        boxes_[ubStock]->setText(QStringLiteral("PLU"));
        loadFileModeRows();
    }
    // Switching the main box sets all four parts to its own state and opens or greys them. A
    // selective choice made before is not remembered: off and on again gives all four ticked.
    connect(chkEnableUpdates, &QCheckBox::toggled, this, [this](bool on) {
        for (QCheckBox* b : {chk_SU_Keypad, chk_SU_PLU, chk_SU_Member, chk_SU_Other}) {
            b->setChecked(on);
            b->setEnabled(on);
        }
    });
    setUpLists();
    // The saved till may not be among the rows; findData then gives -1 and the box falls back to
    // its first entry, <None>.
    const int exclusive = cbxExclusiveUpdate->findData(int(settings.exclusiveUpdateSelection()));
    cbxExclusiveUpdate->setCurrentIndex(exclusive < 0 ? 0 : exclusive);
    chkRAMCodeUpgrades->setChecked(!services::MainState().noRamUpdates);
    // Without second-model tills the first group fills the page.
    sorrel.group->setVisible(!sorrel.rows.empty());
    btnUpgrade->setEnabled(false);
    // clicked is raised by the operator and not by setChecked, so putting the tick back after a No
    // does not run this handler again. A confirmed switch-off wipes the reset and upgrade marks of
    // both code groups and of the mismatch page. The switch itself takes effect in ApplyChanges,
    // not here.
    connect(chkRAMCodeUpgrades, &QCheckBox::clicked, this, [this](bool on) {
        if (!on && QMessageBox::question(this, QStringLiteral("Confirm"),
                                         QStringLiteral("WARNING: Disabling this feature will clear any pending "
                                                        "upgrades.\r\n\r\nDo you wish to continue?"),
                                         QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
            chkRAMCodeUpgrades->setChecked(true);
            return;
        }
        for (CodeModelGroup* g : {&dextrel, &sorrel}) {
            g->group->setEnabled(on);
            if (on) continue;
            for (auto& row : g->rows) row->ResetMark.clear(), row->UpgradeMark.clear();
            repaintModel(*g);
        }
        ggFirmwareMismatch->setEnabled(on);
        btnUpgrade->setEnabled(on && ggFirmwareMismatch->selectedCount() > 0);
        if (!on) {
            for (auto& row : mismatch_) row->UpdateMark.clear();
            repaintMismatch();
        }
    });

    restoreSelections();
    // Called once by hand: the saved page was chosen before the signal was connected, and a window
    // that opens on the boot log has to load it all the same.
    pgeManagerChange();
    connect(pgeManager, &QTabWidget::currentChanged, this, [this] { pgeManagerChange(); });
    // A double-click opens the till-modify module (SQL mode only).
    for (components::TdxTreeList* list : {ggTill, dextrel.list, sorrel.list, ggFirmwareMismatch, ggBoot})
        connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] { ggTillDblClick(list); });

    cmbApply->setEnabled(true);
    connect(cmbOK, &QPushButton::clicked, this, [this] { ApplyChanges(); }, Qt::DirectConnection);
    connect(cmbApply, &QPushButton::clicked, this, [this] { cmbApplyClick(); });
    reflectSelection();
    restoreFormSizes();

    Loaded();
}

// Saves the pane sizes and the boot filters, then cuts the lists loose. This runs however the
// window is closed, so sizes and filters are kept even when nothing was applied, unlike the page
// index and the selections, which ApplyChanges saves.
TfrmUpdate::~TfrmUpdate() {
    saveFormSizes();
    auto& machine = platform::SettingsStore::machine();
    // The boxes are filled on the first visit to the boot page. If there was none, the index is -1
    // and the ids saved earlier stay as they are.
    if (cbxBootTill->currentIndex() >= 0)
        machine.writeInteger(SystemKey, QStringLiteral("BootTill"), cbxBootTill->currentData().toInt());
    if (cbxBootClerk->currentIndex() >= 0)
        machine.writeInteger(SystemKey, QStringLiteral("BootClerk"), cbxBootClerk->currentData().toInt());
    if (current == this) current = nullptr;
    // Nothing the lists raise while they are taken down reaches this window.
    tillWrapper_.reset();
    mismatchWrapper_.reset();
    bootWrapper_.reset();
    dextrel.wrapper.reset();
    sorrel.wrapper.reset();
    // The lists are child widgets and are destroyed by the base class, after this class's own
    // members. A callback still attached then would work on a window that is half gone.
    for (components::TdxTreeList* list : {ggTill, dextrel.list, sorrel.list, ggFirmwareMismatch, ggBoot}) {
        list->OnSelectedCountChange = nullptr;
        list->disconnect(this);
    }
}

namespace {
// The window's own sizes, and the code-file edits' recent entries with the
// second model's group height, each per user under the forms key.
QString sizesKey() { return QString::fromLatin1(components::FormsKey) + QStringLiteral("\\TfrmUpdate"); }
QString codeFilesKey() { return QString::fromLatin1(components::FormsKey) + QStringLiteral("\\TillManager"); }
const QString SystemHeight = QStringLiteral("GroupBox4.Height");
const QString BoxesWidth = QStringLiteral("Panel19.Width");
const QString SorrelHeight = QStringLiteral("GroupBox1.Height");
} // namespace

// Puts the saved splitter sizes and recent code files back. It runs near the end of the
// constructor, when all the splitters and panes it names exist; saveFormSizes relies on the three
// PaneSize objects made here.
void TfrmUpdate::restoreFormSizes() {
    platform::SettingsReadGroup reads(platform::SettingsRoot::User);
    const platform::SettingsStore& user = platform::SettingsStore::user();
    // saveFormSizes writes this height under both keys. The window's own key is asked first and
    // the code-files key only when that holds no value.
    std::optional<int32_t> sorrelHeight = user.readInteger(sizesKey(), SorrelHeight);
    if (!sorrelHeight) sorrelHeight = user.readInteger(codeFilesKey(), SorrelHeight);
    systemHeight_ = new components::PaneSize(splData, GroupBox4, user.readInteger(sizesKey(), SystemHeight));
    boxesWidth_ = new components::PaneSize(splManager, Panel19, user.readInteger(sizesKey(), BoxesWidth));
    sorrelHeight_ = new components::PaneSize(splCode, sorrel.group, sorrelHeight);
    dextrel.file->LoadEntries(codeFilesKey());
    sorrel.file->LoadEntries(codeFilesKey());
}

void TfrmUpdate::saveFormSizes() const {
    // Sizes that cannot be kept cost the window nothing.
    platform::SettingsWriteGroup gathered(platform::SettingsRoot::User);
    platform::SettingsStore& user = platform::SettingsStore::user();
    // A pane that reports no size is not written, so the value saved before stays.
    if (const auto v = systemHeight_->size()) user.writeInteger(sizesKey(), SystemHeight, *v);
    if (const auto v = boxesWidth_->size()) user.writeInteger(sizesKey(), BoxesWidth, *v);
    if (const auto v = sorrelHeight_->size()) {
        user.writeInteger(sizesKey(), SorrelHeight, *v);
        user.writeInteger(codeFilesKey(), SorrelHeight, *v);
    }
    dextrel.file->SaveEntries(codeFilesKey());
    sorrel.file->SaveEntries(codeFilesKey());
}

void TfrmUpdate::buildBootPage(QWidget* page) {
    auto* layout = new QHBoxLayout(page);
    ggBoot = makeList("ggBoot", {{QStringLiteral("ggBoot_Time"), Cls::Text, QStringLiteral("Time"), 60},
                                 {QStringLiteral("ggBoot_Name"), Cls::Text, QStringLiteral("Name"), 140},
                                 {QStringLiteral("ggBoot_Clerk"), Cls::Text, QStringLiteral("Clerk"), 120},
                                 {QStringLiteral("ggBoot_LastSaleId"), Cls::Text, QStringLiteral("Last sale id"), 90},
                                 {QStringLiteral("ggBoot_ResetType"), Cls::Text, QStringLiteral("Reset type"), 90}});
    ggBoot->SortByColumn(2, components::csUp);
    ggBoot->KeepLayout(QStringLiteral("ggBoot"));
    layout->addWidget(ggBoot, 1);
    auto* filters = new QGroupBox(QStringLiteral("Filters"));
    auto* f = new QVBoxLayout(filters);
    f->addWidget(new QLabel(QStringLiteral("Date")));
    dedBootDate = new QDateEdit;
    dedBootDate->setObjectName(QStringLiteral("dedBootDate"));
    dedBootDate->setCalendarPopup(true);
    f->addWidget(dedBootDate);
    f->addWidget(new QLabel(QStringLiteral("Till")));
    cbxBootTill = new QComboBox;
    cbxBootTill->setObjectName(QStringLiteral("cbxBootTill"));
    f->addWidget(cbxBootTill);
    f->addWidget(new QLabel(QStringLiteral("Clerk")));
    cbxBootClerk = new QComboBox;
    cbxBootClerk->setObjectName(QStringLiteral("cbxBootClerk"));
    f->addWidget(cbxBootClerk);
    btnBootLoad = new QPushButton(QStringLiteral("Load"));
    btnBootLoad->setObjectName(QStringLiteral("btnBootLoad"));
    f->addWidget(btnBootLoad);
    f->addStretch();
    layout->addWidget(filters);
    connect(btnBootLoad, &QPushButton::clicked, this, [this] { btnBootLoadClick(); });
    // pgeManagerChange sets today's date itself, which raises dateChanged as well. Until
    // bootDateSet_ is true that signal is ignored, so the log is not loaded before the filters are
    // in place.
    connect(dedBootDate, &QDateEdit::dateChanged, this, [this] {
        if (bootDateSet_) btnBootLoadClick();
    });
}

// Fills the boot page when it is shown; index 3 is the boot log, the last tab added. The date, the
// tills and the clerks are set up once and then kept, while the saved filters are chosen and the
// log is read on each visit.
void TfrmUpdate::pgeManagerChange() {
    if (pgeManager->currentIndex() != 3) return;
    if (!bootDateSet_) {
        dedBootDate->setDate(tillstore::today());
        // Set after setDate, not before it: the handler tests this flag, and the load at the end
        // of this method is the one wanted.
        bootDateSet_ = true;
    }
    if (cbxBootTill->count() == 0) {
        cbxBootTill->addItem(QStringLiteral(" <All>"), 0);
        if (tillstore::ListStruct* store = tillstore::ProcessTillStore()) {
            int32_t cursor = 0;
            store->First(cursor);
            while (uint8_t* record = store->Next(cursor)) {
                const TillStruct till(platform::ByteView(record, TillStruct::Size));
                // A record with till id 0 ends the list; loadFileModeRows stops at it in the same
                // way.
                if (till.tillId() == 0) break;
                cbxBootTill->addItem(till.name(), int(till.tillId()));
            }
        }
    }
    if (cbxBootClerk->count() == 0) {
        // All clerks is -1 here, not 0 as with the tills, because 0 is the <None> entry and a
        // filter value of its own in LoadBootLog.
        cbxBootClerk->addItem(QStringLiteral(" <All>"), -1);
        cbxBootClerk->addItem(NoneText, 0);
        if (platform::LocalQuery* q = services::MainServices().generalQuery ? services::MainServices().generalQuery() : nullptr) {
            // Held over the read and the delete together, so that no other holder of the lock gets
            // in between. It is recursive, so code that already has it may come here.
            std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
            try {
                q->Close();
                q->clear();
                q->add(QStringLiteral("select ID, Name from Clerks order by ID"));
                q->Open();
                bool zero = false;
                for (; !q->eof(); q->Next()) {
                    const int id = q->field(0).toInt();
                    // Only noted while the rows are being read: the delete uses the same query
                    // object, so it has to wait until the select is closed.
                    if (id == 0) zero = true;
                    else cbxBootClerk->addItem(q->field(1).toString(), id);
                }
                q->Close();
                // A clerk row without an ID is dropped from the table.
                if (zero) {
                    q->clear();
                    q->add(QStringLiteral("delete from Clerks where ID = 0"));
                    q->ExecSQL();
                }
            } catch (const std::exception&) {
            }
            // Reached after a failure too. The general query is shared, so it is left closed and
            // empty; the clerk box keeps the entries read up to then.
            q->Close();
            q->clear();
        }
    }
    // Chooses the entry that carries the id. An id no longer in the box falls back to the entry
    // with data 0, which is <All> for tills and <None> for clerks, and if even that is missing to
    // the first entry.
    const auto select = [](QComboBox* box, int id) {
        int index = box->findData(id);
        if (index < 0) index = std::max(0, box->findData(0));
        box->setCurrentIndex(index);
    };
    auto& machine = platform::SettingsStore::machine();
    select(cbxBootTill, machine.readInteger(SystemKey, QStringLiteral("BootTill")).value_or(0));
    select(cbxBootClerk, machine.readInteger(SystemKey, QStringLiteral("BootClerk")).value_or(0));
    btnBootLoadClick();
}

void TfrmUpdate::btnBootLoadClick() {
    // With an empty box there is no filter to read, and the list stays as it is.
    if (cbxBootTill->currentIndex() < 0 || cbxBootClerk->currentIndex() < 0) return;
    // The nodes go before the rows they show.
    ggBoot->clear();
    boot_.clear();
    LoadBootLog();
}

// Reads the cold boots of one day into boot_ and hands them to the list. Rows are only appended
// here; btnBootLoadClick has emptied the list and the vector before. Without a valid date or a
// query the list is simply shown empty.
void TfrmUpdate::LoadBootLog() {
    const int tillId = cbxBootTill->currentData().toInt();
    const int clerkId = cbxBootClerk->currentData().toInt();
    const QDate day = dedBootDate->date();
    platform::LocalQuery* q = services::MainServices().generalQuery ? services::MainServices().generalQuery() : nullptr;
    if (day.isValid() && q) {
        // The day and the filters are bound, never written into the text.
        try {
            q->Close();
            q->clear();
            q->add(QStringLiteral("select * from tblBootLog"));
            // The range takes in the day's midnight and stops short of the next one: a boot at
            // 23:59:59 belongs to the day, one at 00:00:00 the night after does not.
            QString where = QStringLiteral("where DateTime >= :from and DateTime < :to");
            q->bind(QStringLiteral("from"), QDateTime(day, QTime(0, 0)));
            q->bind(QStringLiteral("to"), QDateTime(day.addDays(1), QTime(0, 0)));
            if (tillId != 0) {
                where += QStringLiteral(" and TillID = :till");
                q->bind(QStringLiteral("till"), tillId);
            }
            // Clerk 0 is a real choice, the boots with no clerk, so the test is >= 0 and only -1
            // leaves the condition out. For tills 0 itself means all.
            if (clerkId >= 0) {
                where += QStringLiteral(" and LastClerkID = :clerk");
                q->bind(QStringLiteral("clerk"), clerkId);
            }
            q->add(where);
            q->Open();
            for (; !q->eof(); q->Next()) {
                auto row = std::make_unique<UpdateData>();
                row->ID = q->field(QStringLiteral("TillID")).toUInt();
                const QVariant at = q->field(QStringLiteral("DateTime"));
                // The column may arrive as a date-time or as text; both end up in BootTime.
                row->BootTime = at.metaType().id() == QMetaType::QDateTime ? at.toDateTime()
                                                                           : platform::timestampFromText(at.toString());
                row->VersionText = q->field(QStringLiteral("Version")).toString();
                row->LastSaleID = q->field(QStringLiteral("LastSaleID")).toUInt();
                row->ResetType = q->field(QStringLiteral("ResetType")).toUInt();
                row->LastClerkID = q->field(QStringLiteral("LastClerkID")).toUInt();
                const TillStruct till = tillRecord(row->ID);
                // A till without a record of its own still keeps its log line, under the name
                // "Unknown".
                row->HasTillRecord = till.data() && till.tillId() == row->ID;
                row->Name = row->HasTillRecord ? till.name() : QStringLiteral("Unknown");
                boot_.push_back(std::move(row));
            }
        } catch (const std::exception&) {
            // What was read so far is shown.
        }
        q->Close();
        q->UnPrepare();
        q->clear();
        // Clerk names are looked up once the general query is free again.
        for (auto& row : boot_) row->ClerkText = tillstore::ClerkName(int32_t(row->LastClerkID));
    }
    // Made at the first load and kept afterwards, while Setup gets a new view of boot_ each time.
    // The other wrappers are made in setUpLists, since their rows are there from the start.
    if (!bootWrapper_) bootWrapper_ = std::make_unique<components::TreeListWrapper>();
    bootWrapper_->Setup(
        [](components::TdxTreeListNode* node, components::TdxTreeList*) {
            const UpdateData& row = *static_cast<const UpdateData*>(node->Data);
            node->setText(0, row.BootTime.time().toString(QStringLiteral("HH:mm")));
            node->setText(1, row.Name);
            node->setText(2, row.ClerkText);
            node->setText(3, QString::number(row.LastSaleID));
            node->setText(4, row.ResetType != 0 ? QStringLiteral("Backoffice") : QStringLiteral("Till"));
        },
        std::make_unique<RowView>(boot_), ggBoot, nullptr, nullptr);
}

namespace {
// Set through InstallTillManagerBackOffice and not owned: nothing here deletes it, so the object
// has to live as long as it is installed. While it is null, loadBackOfficeRows makes no rows and a
// double-click skips the refresh of the row.
TillManagerBackOffice* backOffice = nullptr;
}

void InstallTillManagerBackOffice(TillManagerBackOffice* b) { backOffice = b; }

void InvokeTillModifyDialog(QWidget* window, int32_t tillLogicalId) {
    using InvokeFn = void (*)(void* window, int32_t tillLogicalId);
    static bool bound = false;
    static InvokeFn invoke = nullptr;
    // The function is looked up at the first call only. A lookup that fails is remembered as well,
    // and later calls then do nothing instead of trying to load the module again.
    if (!bound) {
        bound = true;
        // The cast checks nothing: InvokeFn has to match the exported function exactly, in its
        // parameters and its calling convention.
        invoke = reinterpret_cast<InvokeFn>(
            SQLDataAccessCore::LoadFunction("TillLogicalInvokeDialogHandle", QStringLiteral("Welmont.dll"), false));
    }
    if (invoke) invoke(window ? reinterpret_cast<void*>(window->winId()) : nullptr, tillLogicalId);
}

// Opens the till-modify module for the row double-clicked, then reads the till's name and location
// from the back office again, since the module may have changed them. It needs exactly one
// selected row, because the selection and not the clicked item decides which till is meant.
void TfrmUpdate::ggTillDblClick(components::TdxTreeList* list) {
    // The till-modify module works on back-office tills: file mode has none.
    if (!ServingBackOffice()) return;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.size() != 1) return;
    QTreeWidgetItem* item = selected.front();
    UpdateData* row = RowOf(item);
    if (!row) return;
    InvokeTillModifyDialog(this, int32_t(row->ID));
    if (!backOffice) return;
    const auto till = backOffice->TillByLogicalID(int32_t(row->ID));
    if (!till) return;
    row->Name = till->first;
    row->Location = till->second.isEmpty() ? NoneText : till->second;
    if (list == ggTill) populateTill(item, *row);
}

// Rows hang on the top-level nodes only, so a child node gives null, as does a null pointer. The
// cast relies on the lists' nodes being TdxTreeListNode objects.
UpdateData* TfrmUpdate::RowOf(const QTreeWidgetItem* node) {
    if (!node || node->parent()) return nullptr;
    return static_cast<UpdateData*>(static_cast<const components::TdxTreeListNode*>(node)->Data);
}

// The pointers lead into the window's own rows, so a change made through them is a change to the
// row itself. They hold until that row is removed.
std::vector<UpdateData*> TfrmUpdate::selectedRows(const components::TdxTreeList* list) {
    std::vector<UpdateData*> rows;
    for (QTreeWidgetItem* item : list->selectedItems())
        if (UpdateData* row = RowOf(item)) rows.push_back(row);
    return rows;
}

void TfrmUpdate::setUpLists() {
    // The selection menus go first: each wrapper adds its "Filter" item.
    addSelectMenu(ggTill, "pmuUpdateManager", false);
    addSelectMenu(dextrel.list, "pmuCodeUpgrade", true);
    addSelectMenu(sorrel.list, "PopupMenu1", true);
    auto* mismatchMenu = new QMenu(ggFirmwareMismatch);
    mismatchMenu->setObjectName(QStringLiteral("pmuCodeMismatch"));
    mismatchMenu->addAction(platform::TranslateText(QStringLiteral("Select all")), ggFirmwareMismatch, &QTreeWidget::selectAll);
    mismatchMenu->addAction(platform::TranslateText(QStringLiteral("Unselect all")), ggFirmwareMismatch,
                            &QTreeWidget::clearSelection);
    ggFirmwareMismatch->PopupMenu = mismatchMenu;

    tillWrapper_ = std::make_unique<components::TreeListWrapper>();
    tillWrapper_->Setup([this](components::TdxTreeListNode* node, components::TdxTreeList*) { populateTill(node, *RowOf(node)); },
                        std::make_unique<RowView>(tills_), ggTill,
                        std::make_unique<QStringList>(QStringList{QStringLiteral("ggTill_Updates")}), Panel9);
    // Both code groups are wired alike. The lambdas keep the pointer g, which stays good because
    // dextrel and sorrel are members of the window and its destructor drops the wrappers.
    for (CodeModelGroup* g : {&dextrel, &sorrel}) {
        g->wrapper = std::make_unique<components::TreeListWrapper>();
        g->wrapper->Setup(
            [this, g](components::TdxTreeListNode* node, components::TdxTreeList*) {
                // The second model has no Reset box and so no Reset column. Passing that on keeps
                // the cells after it under their own headings.
                populateModel(node, *RowOf(node), g->reset != nullptr);
            },
            std::make_unique<RowView>(g->rows), g->list, nullptr, nullptr);
    }
    mismatchWrapper_ = std::make_unique<components::TreeListWrapper>();
    mismatchWrapper_->Setup(
        [this](components::TdxTreeListNode* node, components::TdxTreeList*) { populateMismatch(node, *RowOf(node)); },
        std::make_unique<RowView>(mismatch_), ggFirmwareMismatch, nullptr, findChild<QWidget*>(QStringLiteral("Panel21")));
}

void TfrmUpdate::buildDataPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    splData = new QSplitter(Qt::Vertical, page);
    splData->setObjectName(QStringLiteral("splData"));
    splData->setChildrenCollapsible(false);
    layout->addWidget(splData);
    auto* manager = new QGroupBox(QStringLiteral("Update manager"));
    manager->setObjectName(QStringLiteral("grpUpdateManager"));
    auto* managerLayout = new QHBoxLayout(manager);
    splManager = new QSplitter(Qt::Horizontal, manager);
    splManager->setObjectName(QStringLiteral("splManager"));
    splManager->setChildrenCollapsible(false);
    managerLayout->addWidget(splManager);
    // The list sits in a panel of its own: its wrapper puts a host panel
    // with the filter bar in its place there.
    auto* listPanel = new QWidget;
    listPanel->setObjectName(QStringLiteral("pnlTillList"));
    auto* listLayout = new QVBoxLayout(listPanel);
    listLayout->setContentsMargins(0, 0, 0, 0);
    ggTill = makeList("ggTill", {{QStringLiteral("ggTill_Online"), Cls::Image, QStringLiteral("Online"), 62},
                                 {QStringLiteral("ggTill_ID"), Cls::Text, QStringLiteral("ID"), 50},
                                 {QStringLiteral("ggTill_Name"), Cls::Text, QStringLiteral("Name"), 140},
                                 {QStringLiteral("ggTill_Location"), Cls::Text, QStringLiteral("Location"), 120},
                                 {QStringLiteral("ggTill_Updates"), Cls::Text, QStringLiteral("Updates"), 200}});
    ggTill->SortByColumn(0, components::csUp);
    ggTill->KeepLayout(QStringLiteral("ggUM_Till"));
    listLayout->addWidget(ggTill);
    splManager->addWidget(listPanel);
    Panel19 = new QWidget;
    Panel19->setObjectName(QStringLiteral("Panel19"));
    auto* panel19Layout = new QVBoxLayout(Panel19);
    panel19Layout->setContentsMargins(0, 0, 0, 0);
    Panel9 = new QWidget;
    Panel9->setObjectName(QStringLiteral("Panel9"));
    auto* boxLayout = new QVBoxLayout(Panel9);
    boxLayout->setContentsMargins(4, 0, 0, 0);
    // Two columns of boxes, in bit order down each; a hidden box leaves no
    // gap in its column.
    auto* columns = new QHBoxLayout;
    QVBoxLayout* column[2] = {new QVBoxLayout, new QVBoxLayout};
    // With the table's 17 boxes this is (17 + 1) / 2 = 9: bits 0 to 8 go into the left column and
    // 9 to 16 into the right. The + 1 gives an odd box to the left; without it the last bit would
    // index a third column.
    constexpr int Rows = (UpdateBitCount + 1) / 2;
    for (int bit = 0; bit < UpdateBitCount; ++bit) {
        auto* box = new QCheckBox(QString::fromLatin1(Boxes[bit].caption));
        box->setObjectName(QString::fromLatin1(Boxes[bit].name));
        boxes_[bit] = box;
        column[bit / Rows]->addWidget(box);
        // clicked and not toggled, so that code which sets the boxes, as reflectSelection and
        // cmbApplyClick do, does not stamp the rows.
        connect(box, &QCheckBox::clicked, this, [this, box] {
            if (!reflecting_) chk_FullClick(box);
        });
    }
    for (QVBoxLayout* c : column) {
        c->addStretch();
        columns->addLayout(c);
    }
    boxLayout->addLayout(columns);
    // Grayed states come from a mixed selection; a click picks a state.
    auto* updateLabel = new QLabel(QStringLiteral("Update string"));
    updateLabel->setObjectName(QStringLiteral("Label2"));
    boxLayout->addWidget(updateLabel);
    txtUpdate = new QLineEdit;
    txtUpdate->setObjectName(QStringLiteral("txtUpdate"));
    boxLayout->addWidget(txtUpdate);
    boxLayout->addStretch();
    panel19Layout->addWidget(Panel9, 1);
    splManager->addWidget(Panel19);
    splManager->setStretchFactor(0, 1);
    splManager->setStretchFactor(1, 0);
    splData->addWidget(manager);

    auto* system = new QGroupBox(QStringLiteral("System"));
    system->setObjectName(QStringLiteral("GroupBox4"));
    GroupBox4 = system;
    auto* systemLayout = new QHBoxLayout(system);
    auto* switches = new QVBoxLayout;
    chkEnableUpdates = new QCheckBox(QStringLiteral("Updates (normally enabled)"));
    chkEnableUpdates->setObjectName(QStringLiteral("chkEnableUpdates"));
    switches->addWidget(chkEnableUpdates);
    auto* selective = new QGroupBox;
    selective->setObjectName(QStringLiteral("GroupBox3"));
    auto* selectiveLayout = new QHBoxLayout(selective);
    chk_SU_Keypad = new QCheckBox(QStringLiteral("Keypad"));
    chk_SU_PLU = new QCheckBox(QStringLiteral("PLU"));
    chk_SU_Member = new QCheckBox(QStringLiteral("Member"));
    chk_SU_Other = new QCheckBox(QStringLiteral("Other"));
    for (QCheckBox* b : {chk_SU_Keypad, chk_SU_PLU, chk_SU_Member, chk_SU_Other}) selectiveLayout->addWidget(b);
    switches->addWidget(selective);
    switches->addStretch();
    systemLayout->addLayout(switches);
    auto* resets = new QVBoxLayout;
    chkPLUResets = new QCheckBox(QStringLiteral("PLU resets (normally enabled)"));
    chkPLUResets->setObjectName(QStringLiteral("chkPLUResets"));
    chkSales = new QCheckBox(QStringLiteral("Download sales (normally enabled)"));
    chkSales->setObjectName(QStringLiteral("chkSales"));
    resets->addWidget(chkPLUResets);
    resets->addWidget(chkSales);
    resets->addStretch();
    systemLayout->addLayout(resets);
    auto* exclusive = new QVBoxLayout;
    auto* exclusiveLabel = new QLabel(QStringLiteral("Exclusive update"));
    exclusiveLabel->setObjectName(QStringLiteral("Label4"));
    exclusive->addWidget(exclusiveLabel);
    cbxExclusiveUpdate = new QComboBox;
    cbxExclusiveUpdate->setObjectName(QStringLiteral("cbxExclusiveUpdate"));
    cbxExclusiveUpdate->setMinimumContentsLength(16);
    exclusive->addWidget(cbxExclusiveUpdate);
    exclusive->addStretch();
    systemLayout->addLayout(exclusive);
    systemLayout->addStretch();
    splData->addWidget(system);
    splData->setStretchFactor(0, 1);
    splData->setStretchFactor(1, 0);

    // The wrapper enables the controls of Panel9 with a selection first.
    ggTill->OnSelectedCountChange = [this](components::TdxTreeList*) { reflectSelection(); };
}

void TfrmUpdate::buildMismatchPage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("Panel21"));
    auto* panelLayout = new QHBoxLayout(panel);
    btnUpgrade = new QPushButton(QStringLiteral("Upgrade"));
    btnUpgrade->setObjectName(QStringLiteral("btnUpgrade"));
    panelLayout->addWidget(btnUpgrade);
    panelLayout->addStretch();
    layout->addWidget(panel);
    ggFirmwareMismatch =
        makeList("ggFirmwareMismatch", {{QStringLiteral("ggFM_Update"), Cls::Text, QString(), 20},
                                        {QStringLiteral("ggFM_Online"), Cls::Image, QStringLiteral("On"), 30},
                                        {QStringLiteral("ggFirmwareMismatch_ID"), Cls::Text, QStringLiteral("ID"), 50},
                                        {QStringLiteral("ggFM_Name"), Cls::Text, QStringLiteral("Name"), 140},
                                        {QStringLiteral("ggFM_Version"), Cls::Text, QStringLiteral("Version"), 90},
                                        {QStringLiteral("ggFM_RAMVersion"), Cls::Text, QStringLiteral("RAM Version"), 90},
                                        {QStringLiteral("ggFM_Location"), Cls::Text, QStringLiteral("Location"), 120}});
    ggFirmwareMismatch->SortByColumn(4, components::csUp);
    ggFirmwareMismatch->KeepLayout(QStringLiteral("ggCodeMismatch"));
    layout->addWidget(ggFirmwareMismatch, 1);
    // Panel21, the wrapper's button panel, enables "Upgrade" with a selection.
    connect(btnUpgrade, &QPushButton::clicked, this, [this] { btnUpgradeClick(); });
}

// Makes the rows from the till store. A till gets a row for the data page, a copy for the code
// group of its model if it has one, and a further copy for the mismatch page when its code version
// differs from the required one. The copies are separate objects, so a mark set on one page does
// not show on another.
void TfrmUpdate::loadFileModeRows() {
    tillstore::ListStruct* store = tillstore::ProcessTillStore();
    if (!store) return;
    int32_t cursor = 0;
    store->First(cursor);
    while (uint8_t* record = store->Next(cursor)) {
        const TillStruct till(platform::ByteView(record, TillStruct::Size));
        if (till.tillId() == 0) break;
        SRMStruct ep;
        const bool online = onlineEndpoint(till.tillId(), ep);
        auto row = std::make_unique<UpdateData>();
        row->ID = till.tillId();
        row->TerminalType = till.deviceType();
        row->OnlineState = online ? 1 : 0;
        row->Name = till.name();
        row->Location = areaName(till.areaNumber());
        if (tillstore::TillCodeVersionDiffers(till)) {
            auto m = std::make_unique<UpdateData>(*row);
            m->VersionText = tillstore::FormatCodeVersion(till.codeVersion(), till.build());
            m->RAMVersionText = tillstore::FormatCodeVersion(till.requiredCodeVersion(), till.requiredSubVersion());
            mismatch_.push_back(std::move(m));
        }
        // These two texts are filled in just for the copy that addModelRow takes and are cleared
        // straight after, as the data page has no columns for them.
        row->VersionText = tillstore::FormatCodeVersion(till.codeVersion(), till.build());
        row->RAMFileText = till.codeFile();
        addModelRow(*row, false);
        row->VersionText.clear();
        row->RAMFileText.clear();
        // The till id goes along as the entry's data; the constructor finds the saved till by it
        // and ApplyChanges reads it back, so the wording of the entry is free to change.
        cbxExclusiveUpdate->addItem(row->Name + (online ? QString() : QStringLiteral(" - Offline")), int(row->ID));
        tills_.push_back(std::move(row));
    }
}

// Does the work of loadFileModeRows from the back office's list. A till found online here has
// state 1; one that only the back office lists as online has 2, and the rest have 0. No entries
// are added to the exclusive-till box, which is hidden in this mode.
void TfrmUpdate::loadBackOfficeRows() {
    if (!backOffice) return;
    for (const TillManagerTill& t : backOffice->Tills()) {
        if (t.logicalId == 0) continue;
        auto row = std::make_unique<UpdateData>();
        row->ID = uint32_t(t.logicalId);
        row->TerminalType = t.terminalType;
        SRMStruct ep;
        row->OnlineState = onlineEndpoint(row->ID, ep) ? 1 : t.listedOnline ? 2 : 0;
        row->Name = t.name;
        row->Location = t.location.isEmpty() ? NoneText : t.location;
        // The versions as a till record holds them, for the mismatch test.
        tillstore::Record<TillStruct> till;
        till.setDeviceTypeByte(uint8_t(t.terminalType));
        // The back office packs a code version into one number, with the version in the lower 16
        // bits and the build in the upper 16. 131077 is 2 * 65536 + 5, so version 5, build 2. The
        // required version is packed the same way.
        till.setCodeVersion(uint16_t(t.version & 0xFFFF));
        till.setBuild(uint16_t(t.version >> 16));
        till.setRequiredCodeVersion(uint16_t(t.ramVersion & 0xFFFF));
        till.setRequiredSubVersion(uint16_t(t.ramVersion >> 16));
        if (tillstore::TillCodeVersionDiffers(till)) {
            auto m = std::make_unique<UpdateData>(*row);
            m->VersionText = tillstore::FormatCodeVersion(till.codeVersion(), till.build());
            m->RAMVersionText = tillstore::FormatCodeVersion(till.requiredCodeVersion(), till.requiredSubVersion());
            mismatch_.push_back(std::move(m));
        }
        row->VersionText = tillstore::FormatCodeVersion(till.codeVersion(), till.build());
        row->RAMFileText = TextBeforeBrace(t.ramFile);
        addModelRow(*row, false);
        row->VersionText.clear();
        row->RAMFileText.clear();
        tills_.push_back(std::move(row));
    }
}

// Turns the marks into calls on the data-access module and returns whether any was made;
// ApplyChanges then has the module work through them. Queue drops, calibration and information
// requests go straight to the tills that are online here and do not count, so marks of only those
// kinds give false.
bool TfrmUpdate::applyBackOfficeRequests() {
    const QString text = txtUpdate->text();
    bool made = false;
    // The rows go to the module on the data-access worker, in this order.
    using services::CallDataAccess;
    // Carries out one set of marks. `till` is the id given to the module, with 0 for every till at
    // once, while `rows` names the tills whose queues are handled here one by one. The order
    // matters: the queues are emptied before calibration and information requests are put into
    // them.
    const auto requests = [&](int32_t till, uint32_t flags, const std::vector<const UpdateData*>& rows) {
        const bool priority = has(flags, ubPriority);
        const auto online = [&](const auto& f) {
            for (const UpdateData* r : rows) {
                SRMStruct ep;
                if (onlineEndpoint(r->ID, ep)) f(uint16_t(r->ID), ep);
            }
        };
        const auto dropQueue = [](uint16_t id, SRMStruct& ep) { DequeueTill(id, &ep); };
        if (has(flags, ubPending)) {
            CallDataAccess([till] { SQLDataAccessCore::RemoveTillUpdate(till, 0); });
            made = true;
            online(dropQueue);
        }
        if (has(flags, ubDequeue)) online(dropQueue);
        if (has(flags, ubCalibration))
            online([](uint16_t id, SRMStruct& ep) { SendCalibrationRequest(id, ep, links::DefaultTillDeviceType()); });
        // A full update takes the place of the single kinds, so the information request and the
        // table below are skipped.
        if (has(flags, ubFull)) {
            CallDataAccess([till, priority] { SQLDataAccessCore::SetTillUpdate2(till, 18, QString(), priority); });
            made = true;
            return;
        }
        if (has(flags, ubSendInfo))
            online([](uint16_t id, SRMStruct& ep) { links::SendGetInformation(id, ep, links::DefaultTillDeviceType()); });
        static constexpr std::pair<int, int32_t> Types[] = {{ubTime, 22},    {ubTill, 8},   {ubLocation, 5}, {ubKeypad, 6},
                                                            {ubStock, 9},    {ubMember, 11}, {ubCategory, 10}, {ubClerk, 12},
                                                            {ubSystem, 7},   {ubTax, 2},    {ubPrompt, 3}};
        for (const auto& [bit, type] : Types) {
            if (!has(flags, bit)) continue;
            // Only stock, member and clerk updates carry the operator's update string; the other
            // types go out with an empty one. Typed text therefore has no effect when, say, only
            // Tax is ticked.
            const bool withText = bit == ubStock || bit == ubMember || bit == ubClerk;
            // Everything is captured by value: the call runs on the worker, perhaps after this
            // method has returned, when references to its locals would be dead.
            CallDataAccess([till, type, objectText = withText ? text : QString(), priority] {
                SQLDataAccessCore::SetTillUpdate2(till, type, objectText, priority);
            });
            made = true;
        }
    };
    // Code upgrades of the mismatch page first, at priority.
    for (const auto& row : mismatch_) {
        if (row->UpdateMark.isEmpty()) continue;
        CallDataAccess([id = int32_t(row->ID)] { SQLDataAccessCore::SetTillUpdate2(id, tillstore::ukCodeUpgrade, QString(), true); });
        made = true;
    }
    // Every till, not only every row the filter shows, must be selected.
    const std::vector<UpdateData*> marked = selectedRows(ggTill);
    // The test for an empty list is needed: with no rows 0 == 0 would hold, and front() would read
    // from an empty vector.
    if (!tills_.empty() && marked.size() == tills_.size()) {
        // Every till at once: the first row's marks, till 0 to the module.
        std::vector<const UpdateData*> all;
        for (const auto& row : tills_) all.push_back(row.get());
        requests(0, tills_.front()->UpdateFlags, all);
    } else {
        // Goes through all the rows and not just the selected ones, because marks made under an
        // earlier selection still count.
        for (const auto& row : tills_)
            if (row->UpdateFlags != 0) requests(int32_t(row->ID), row->UpdateFlags, {row.get()});
    }
    // Then the code page's RAM resets and upgrades: an upgrade names its
    // image and version to the back office before its row is queued; one
    // whose image does not scan asks for nothing.
    for (CodeModelGroup* g : {&dextrel, &sorrel}) {
        for (const auto& row : g->rows) {
            if (!row->ResetMark.isEmpty()) {
                CallDataAccess([id = int32_t(row->ID)] { SQLDataAccessCore::SetTillUpdate2(id, tillstore::ukCodeReset, QString(), true); });
                made = true;
            }
            if (row->UpgradeMark.isEmpty()) continue;
            const QString path = TextBeforeBrace(row->RAMFileText);
            uint16_t version = 0, build = 0;
            if (!scansAsImage(path, g->imageKind, version, build)) continue;
            SQLDataAccessCore::TillInformation info;
            info.ramFile = path;
            // The packing that loadBackOfficeRows takes apart: build 2 and version 5 give 2 *
            // 65536 + 5 = 131077. The arithmetic is done in 32 bits, so the largest build still
            // fits.
            info.ramVersion = QString::number(uint32_t(build) * 65536u + version);
            CallDataAccess([id = int32_t(row->ID), info] {
                // Both calls sit in one job so that the image and version are set before the
                // upgrade that needs them is queued.
                SQLDataAccessCore::TillInformationSet(id, info);
                SQLDataAccessCore::SetTillUpdate2(id, tillstore::ukCodeUpgrade, QString(), true);
            });
            made = true;
        }
    }
    return made;
}

QCheckBox* TfrmUpdate::UpdateBox(int bit) const {
    return bit >= 0 && bit < UpdateBitCount ? boxes_[bit] : nullptr;
}

// The text of the Updates column, in bit order: Clear pending with Category gives "Clear pending,
// Category". With a full update the order changes to priority, full, then the extras, and single
// kinds are left out, as they are not sent either.
QString TfrmUpdate::UpdatesText(uint32_t flags) const {
    if (flags == 0) return NoneText;
    QStringList parts;
    if (!has(flags, ubFull)) {
        for (int bit = 1; bit < UpdateBitCount; ++bit)
            if (has(flags, bit)) parts << boxes_[bit]->text();
    } else {
        if (has(flags, ubPriority)) parts << boxes_[ubPriority]->text();
        parts << boxes_[ubFull]->text();
        for (int bit : {int(ubPending), int(ubCalibration), int(ubDequeue)})
            if (has(flags, bit)) parts << boxes_[bit]->text();
    }
    return parts.join(QStringLiteral(", "));
}

void TfrmUpdate::populateTill(QTreeWidgetItem* item, const UpdateData& row) const {
    // A number and not a text: the column draws the picture that belongs to the state.
    ggTill->SetValue(item, 0, int(row.OnlineState));
    item->setText(1, QString::number(row.ID));
    item->setText(2, row.Name);
    item->setText(3, row.Location);
    item->setText(4, UpdatesText(row.UpdateFlags));
}

void TfrmUpdate::populateMismatch(QTreeWidgetItem* item, const UpdateData& row) const {
    item->setText(0, row.UpdateMark);
    ggFirmwareMismatch->SetValue(item, 1, int(row.OnlineState));
    item->setText(2, QString::number(row.ID));
    item->setText(3, row.Name);
    item->setText(4, row.VersionText);
    item->setText(5, row.RAMVersionText);
    item->setText(6, row.Location);
}

void TfrmUpdate::repaintTills() {
    // Null until setUpLists has run and again once the destructor has dropped it; a repaint then
    // has nothing to do.
    if (tillWrapper_) tillWrapper_->RefreshAll();
}

void TfrmUpdate::repaintMismatch() {
    if (mismatchWrapper_) mismatchWrapper_->RefreshAll();
}

// The single-kind boxes are open only with a till selected and "Full update" clear. Pending,
// priority, calibration and dequeue are not in SingleKindBits, as they can go together with a full
// update.
void TfrmUpdate::EnableUpdateBoxes() {
    const bool full = boxes_[ubFull]->isChecked();
    const bool any = ggTill->selectedCount() > 0;
    for (int bit : SingleKindBits) boxes_[bit]->setEnabled(any && !full);
}

// Builds one word from the boxes and stamps it on every selected row, in place of what the row
// held. A box that is still gray counts as off in that word, so after a click on any box the
// selected rows all carry the same marks.
void TfrmUpdate::chk_FullClick(QCheckBox* clicked) {
    // A click settles a grayed box.
    if (clicked->checkState() == Qt::PartiallyChecked) clicked->setCheckState(Qt::Checked);
    clicked->setTristate(false);
    EnableUpdateBoxes();
    if (clicked == boxes_[ubPriority] && clicked->isChecked())
        QMessageBox::warning(this, QStringLiteral("Warning"),
                             QStringLiteral("Enabling this option will result in these updates being sent out "
                                            "immediately & prior to any queued updates."));
    const auto on = [this](int bit) { return boxes_[bit]->checkState() == Qt::Checked; };
    // Category (bit 10) and Tax (bit 13) ticked give 1024 + 8192 = 9216. With "Full update" ticked
    // the single-kind bits stay out even if their boxes still show a tick, and only priority,
    // pending, calibration and dequeue can join it.
    uint32_t word = 0;
    if (on(ubPending)) word |= 1u << ubPending;
    if (on(ubDequeue)) word |= 1u << ubDequeue;
    if (on(ubCalibration)) word |= 1u << ubCalibration;
    if (on(ubFull)) {
        word |= 1u << ubFull;
        if (on(ubPriority)) word |= 1u << ubPriority;
    } else {
        // Starts at 2 because bit 0, full, is known to be clear here and bit 1, pending, is
        // already in the word.
        for (int bit = 2; bit < UpdateBitCount; ++bit)
            if (on(bit)) word |= 1u << bit;
    }
    for (UpdateData* row : selectedRows(ggTill)) row->UpdateFlags = word;
    if (tillWrapper_) tillWrapper_->RefreshSelected();
}

// The way back from chk_FullClick: shows in the boxes what the selected rows hold. With three rows
// selected, a bit set in one or two of them makes its box gray, a bit set in all three ticks it,
// and a bit set in none clears it. With no selection every box is clear.
void TfrmUpdate::reflectSelection() {
    const std::vector<UpdateData*> rows = selectedRows(ggTill);
    reflecting_ = true;
    bool sorrel = false;
    for (const UpdateData* r : rows) sorrel = sorrel || IsSorrelTerminalType(r->TerminalType);
    for (int bit = 0; bit < UpdateBitCount; ++bit) {
        int set = 0;
        for (const UpdateData* r : rows) set += has(r->UpdateFlags, bit) ? 1 : 0;
        QCheckBox* box = boxes_[bit];
        const bool mixed = set > 0 && set < int(rows.size());
        box->setTristate(mixed);
        box->setCheckState(mixed ? Qt::PartiallyChecked : (set > 0 ? Qt::Checked : Qt::Unchecked));
    }
    reflecting_ = false;
    // One second-model till among the selected rows is enough to show the box. Priority depends on
    // the mode alone, since only the back office's calls take it.
    boxes_[ubCalibration]->setVisible(sorrel);
    boxes_[ubPriority]->setVisible(ServingBackOffice() != nullptr);
    EnableUpdateBoxes();
}

// Adds a till that was first heard from while the window is open: a row for the data page and, if
// its type has a code group, one there. The state is 1 because showOnlineStates calls this for
// tills it has just found online.
void TfrmUpdate::AddTill(const TillStruct* till) {
    if (!till) return;
    auto row = std::make_unique<UpdateData>();
    row->ID = till->tillId();
    row->OnlineState = 1;
    row->Name = till->name();
    row->Location = NoneText;
    row->TerminalType = till->deviceType();
    // Copied before the move, after which `row` is empty. The rows sit behind unique_ptrs, so the
    // vector may grow without moving the rows that existing nodes point to.
    const UpdateData model = *row;
    tills_.push_back(std::move(row));
    if (tillWrapper_) tillWrapper_->Populate();
    addModelRow(model, true);
}

// Puts a copy of the row into its model's code group. Type 13 goes to the second model, while type
// 9 is in neither group and gets no row. Types 7 and 252 go to the first group when the lists are
// loaded but are left out when a till is added later, which is what addTill tells apart.
void TfrmUpdate::addModelRow(const UpdateData& row, bool addTill) {
    const int t = row.TerminalType;
    CodeModelGroup* g = nullptr;
    if (IsSorrelTerminalType(t)) g = &sorrel;
    else if (!(t == 2 || t == 8 || t == 9 || t == 11 || t == 15 || t == 255 || (addTill && (t == 7 || t == 252))))
        g = &dextrel;
    if (!g) return;
    g->rows.push_back(std::make_unique<UpdateData>(row));
    // While the constructor loads the rows there is no wrapper yet, and setUpLists shows them all
    // at once; for a till added later the list has to be filled again here.
    if (g->wrapper) g->wrapper->Populate();
}

void TfrmUpdate::buildCodePage(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    chkRAMCodeUpgrades = new QCheckBox(QStringLiteral("Allow RAM code upgrades"));
    chkRAMCodeUpgrades->setObjectName(QStringLiteral("chkRAMCodeUpgrades"));
    layout->addWidget(chkRAMCodeUpgrades);
    // The last argument becomes the group's imageKind, which the firmware scan is given and by
    // which the file filter, the messages and the warning text are chosen. The flag before it
    // decides whether the group gets a Reset box and column.
    buildModelGroup(dextrel, QStringLiteral("Dextrel code upgrades"), true, 1);
    buildModelGroup(sorrel, QStringLiteral("Sorrel code upgrades"), false, 12);
    dextrel.group->setObjectName(QStringLiteral("GroupBox6"));
    dextrel.list->setObjectName(QStringLiteral("ggAllTills"));
    dextrel.file->setObjectName(QStringLiteral("txtCodeVers"));
    dextrel.upgrade->setObjectName(QStringLiteral("chkRAMUpgrade"));
    dextrel.reset->setObjectName(QStringLiteral("chkRAMReset"));
    sorrel.group->setObjectName(QStringLiteral("GroupBox1"));
    sorrel.list->setObjectName(QStringLiteral("ggAllSRTills"));
    sorrel.file->setObjectName(QStringLiteral("txtSRCodeVers"));
    sorrel.upgrade->setObjectName(QStringLiteral("chkSRRAMUpgrade"));
    // The second model's group below the first, its height the operator's.
    splCode = new QSplitter(Qt::Vertical, page);
    splCode->setObjectName(QStringLiteral("splCode"));
    splCode->setChildrenCollapsible(false);
    splCode->addWidget(dextrel.group);
    splCode->addWidget(sorrel.group);
    splCode->setStretchFactor(0, 1);
    splCode->setStretchFactor(1, 0);
    layout->addWidget(splCode, 1);
}

// Builds one model's file edit, boxes and list and connects them. The handlers keep a reference to
// g after this returns, so g has to be a member that lives as long as the widgets, as dextrel and
// sorrel do; a local would leave them dangling.
void TfrmUpdate::buildModelGroup(CodeModelGroup& g, const QString& title, bool withReset, int kind) {
    g.imageKind = kind;
    auto* box = new QGroupBox(title);
    g.group = box;
    auto* layout = new QVBoxLayout(box);
    auto* panel = new QWidget;
    panel->setObjectName(withReset ? QStringLiteral("Panel12") : QStringLiteral("Panel5"));
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* name = new QLabel(QStringLiteral("File name"));
    if (!withReset) name->setObjectName(QStringLiteral("lblCodeName"));
    panelLayout->addWidget(name);
    g.file = new components::RecentEntriesEdit;
    panelLayout->addWidget(g.file, 1);
    if (withReset) {
        g.reset = new QCheckBox(QStringLiteral("Reset"));
        panelLayout->addWidget(g.reset);
    }
    g.upgrade = new QCheckBox(QStringLiteral("Upgrade"));
    // Stays off until a file that exists is named; the handler of the file edit and
    // reflectModelSelection both decide this.
    g.upgrade->setEnabled(false);
    panelLayout->addWidget(g.upgrade);
    layout->addWidget(panel);
    const QString list = withReset ? QStringLiteral("ggAllTills") : QStringLiteral("ggAllSRTills");
    QList<Col> columns{{list + QStringLiteral("_Online"), Cls::Image, QStringLiteral("On"), 30},
                       {list + QStringLiteral("_ID"), Cls::Text, QStringLiteral("ID"), 50},
                       {list + QStringLiteral("_Name"), Cls::Text, QStringLiteral("Name"), 140},
                       {list + QStringLiteral("_Location"), Cls::Text, QStringLiteral("Location"), 120}};
    if (withReset) columns << Col{list + QStringLiteral("_ResetCode"), Cls::Text, QStringLiteral("Reset"), 50};
    columns << Col{list + QStringLiteral("_UpgradeCode"), Cls::Text, QStringLiteral("Upgrade"), 55}
            << Col{list + QStringLiteral("_Version"), Cls::Text, QStringLiteral("Version"), 90}
            << Col{list + QStringLiteral("_RAMFile"), Cls::Text, QStringLiteral("RAM file"), 200};
    g.list = makeList(withReset ? "ggAllTills" : "ggAllSRTills", columns);
    // The cells are marked through the boxes, never typed in.
    g.list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (!withReset) g.list->SortByColumn(0, components::csUp);
    g.list->KeepLayout(list);
    layout->addWidget(g.list, 1);

    connect(g.file, &components::RecentEntriesEdit::buttonClicked, this, [this, &g] {
        const QString filter = g.imageKind == 1 ? QStringLiteral("Dextrel RAM Code Files (*.com)")
                                                : QStringLiteral("Sorrel RAM Code Files (*.bin)");
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Select"), QString(), filter);
        if (!path.isEmpty()) ChooseCodeFile(g, path);
    });
    connect(g.file, &components::RecentEntriesEdit::textChanged, this, [this, &g](const QString& text) {
        // reflectModelSelection also writes into this edit. Without the flag its text, which is
        // blank for a mixed selection, would be stamped on the selected rows and wipe their file
        // names.
        if (reflecting_) return;
        // Rows take the text as it stands, version in braces included; it is cut off with
        // TextBeforeBrace wherever the path is used.
        for (UpdateData* row : selectedRows(g.list)) row->RAMFileText = text;
        if (g.wrapper) g.wrapper->RefreshSelected();
        g.upgrade->setEnabled(QFileInfo::exists(TextBeforeBrace(text)));
    });
    if (g.reset) {
        connect(g.reset, &QCheckBox::clicked, this, [this, &g](bool on) {
            if (on && QMessageBox::question(this, QStringLiteral("Confirm"),
                                            QStringLiteral("Are you sure you wish to Reset the RAM in the selected "
                                                           "till(s)\n\r\n\rResetting the till(s) may cause data loss ?"),
                                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
                // After a No the box is cleared and the call below goes ahead with `on` false, so
                // the selected rows lose a Reset mark they had. setChecked does not raise clicked,
                // so the question is not put twice.
                g.reset->setChecked(false);
                on = false;
            }
            markModelRows(g, true, on);
        });
    }
    connect(g.upgrade, &QCheckBox::clicked, this, [this, &g](bool on) {
        if (on) {
            // Only the second model has images of family 1, which need the sterner ROM warning. A
            // file that cannot be scanned leaves family at 0 and gets the ordinary text; such a
            // file is sorted out when the marks are applied.
            uint16_t version = 0, build = 0, family = 0;
            if (g.imageKind == 12) {
                try {
                    tillstore::ScanFirmwareImage(TextBeforeBrace(g.file->text()), version, build, 12, family);
                } catch (const tillstore::FirmwareFileError&) {
                }
            }
            if (!confirmCodeUpgrade(g.imageKind == 12 && family == 1)) {
                g.upgrade->setChecked(false);
                on = false;
            }
        }
        markModelRows(g, false, on);
    });
    connect(g.list, &QTreeWidget::itemSelectionChanged, this, [this, &g] { reflectModelSelection(g); });
}

// Checks the chosen file against the group's model before anything changes; a wrong one gives a
// message and leaves the edit and the rows alone. For a good one the rows are not set here:
// setText raises textChanged, and that handler stamps the selected rows and opens the Upgrade box.
bool TfrmUpdate::ChooseCodeFile(CodeModelGroup& g, const QString& path) {
    uint16_t version = 0, build = 0, family = 0;
    bool valid = false;
    try {
        valid = tillstore::ScanFirmwareImage(path, version, build, g.imageKind, family);
    } catch (const tillstore::FirmwareFileError&) {
    }
    if (!valid) {
        QMessageBox::critical(this, QStringLiteral("Error"),
                              g.imageKind == 1 ? QStringLiteral("Error: The file selected is not a valid Dextrel firmware file.")
                                               : QStringLiteral("Error: The file selected is not a valid Sorrel firmware file."));
        return false;
    }
    const QString text = path + QStringLiteral(" {") + tillstore::FormatCodeVersion(version, build) + QStringLiteral("}");
    g.file->setText(text);
    g.file->Remember(text);
    return true;
}

// A mark is a "*" in the row's column, and an empty text means none; the code that applies the
// marks looks only at whether the text is empty.
void TfrmUpdate::markModelRows(CodeModelGroup& g, bool reset, bool on) {
    for (UpdateData* row : selectedRows(g.list)) (reset ? row->ResetMark : row->UpgradeMark) = on ? QStringLiteral("*") : QString();
    if (g.wrapper) g.wrapper->RefreshSelected();
}

// Shows the selected rows in the group's boxes and file edit. The edit gets a path only if all the
// rows share it and the file still scans as the group's kind; otherwise it is blank, while the
// rows keep their own texts.
void TfrmUpdate::reflectModelSelection(CodeModelGroup& g) {
    const std::vector<UpdateData*> rows = selectedRows(g.list);
    const auto state = [&](auto mark) {
        int set = 0;
        for (const UpdateData* r : rows) set += (r->*mark).isEmpty() ? 0 : 1;
        // The test for 0 comes first on purpose: with no rows selected both comparisons hold, and
        // the box should then be clear and not ticked.
        return set == 0 ? Qt::Unchecked : (set == int(rows.size()) ? Qt::Checked : Qt::PartiallyChecked);
    };
    // Starts from the first row's text and empties it at the first that differs. It cannot fill
    // again after that: rows "a", "b", "a" end with an empty text, since the last "a" differs from
    // the empty one as well.
    QString common = rows.empty() ? QString() : rows.front()->RAMFileText;
    for (const UpdateData* r : rows)
        if (r->RAMFileText != common) common.clear();
    reflecting_ = true;
    if (g.reset) {
        const Qt::CheckState s = state(&UpdateData::ResetMark);
        g.reset->setTristate(s == Qt::PartiallyChecked);
        g.reset->setCheckState(s);
    }
    const Qt::CheckState s = state(&UpdateData::UpgradeMark);
    g.upgrade->setTristate(s == Qt::PartiallyChecked);
    g.upgrade->setCheckState(s);
    const QString path = TextBeforeBrace(common);
    const bool exists = !path.isEmpty() && QFileInfo::exists(path);
    g.upgrade->setEnabled(exists);
    uint16_t version = 0, build = 0, family = 0;
    bool valid = false;
    if (exists) {
        try {
            valid = tillstore::ScanFirmwareImage(path, version, build, g.imageKind, family);
        } catch (const tillstore::FirmwareFileError&) {
        }
    }
    // The version is scanned afresh from the file and not taken from the row, so the text shows
    // what the file holds now.
    const QString text =
        valid ? path + QStringLiteral(" {") + tillstore::FormatCodeVersion(version, build) + QStringLiteral("}") : QString();
    g.file->setText(text);
    g.file->Remember(text);
    reflecting_ = false;
}

// The counter c gives each cell its column, so the optional Reset cell moves the ones after it.
// The order has to match the columns made in buildModelGroup.
void TfrmUpdate::populateModel(QTreeWidgetItem* item, const UpdateData& row, bool withReset) const {
    int c = 0;
    static_cast<components::TdxTreeList*>(item->treeWidget())->SetValue(item, c++, int(row.OnlineState));
    item->setText(c++, QString::number(row.ID));
    item->setText(c++, row.Name);
    item->setText(c++, row.Location);
    if (withReset) item->setText(c++, row.ResetMark);
    item->setText(c++, row.UpgradeMark);
    item->setText(c++, row.VersionText);
    item->setText(c++, TextBeforeBrace(row.RAMFileText));
}

void TfrmUpdate::repaintModel(CodeModelGroup& g) {
    if (g.wrapper) g.wrapper->RefreshAll();
}

// File mode: writes the marks of the mismatch page and the code page into the till records. Rows
// whose till has no record are passed over. The mismatch marks are left for cmbApplyClick to
// clear, while the code page's are cleared here once their till has been handled.
void TfrmUpdate::applyCodeMarks() {
    for (const auto& row : mismatch_) {
        if (row->UpdateMark.isEmpty()) continue;
        const TillStruct till = tillRecord(row->ID);
        if (till.data() && till.tillId() == row->ID) till.setUpdate(tillstore::ukCodeUpgrade, 1);
    }
    for (CodeModelGroup* g : {&dextrel, &sorrel}) {
        for (auto& row : g->rows) {
            const TillStruct till = tillRecord(row->ID);
            if (!till.data() || till.tillId() != row->ID) continue;
            // Reset is handled before upgrade. It sets the required version to 0, and an upgrade
            // marked on the same row then writes the new version over that; the other way round
            // the upgrade would lose its version.
            if (!row->ResetMark.isEmpty()) {
                till.setUpdate(tillstore::ukCodeReset, 1);
                till.setRequiredCodeVersion(0);
                till.setRequiredSubVersion(0);
                row->ResetMark.clear();
            }
            if (!row->UpgradeMark.isEmpty()) {
                const QString path = TextBeforeBrace(row->RAMFileText);
                uint16_t version = 0, build = 0;
                // The file is scanned again because it may have changed or gone since it was
                // chosen. If it no longer scans, the record is left as it was, and the mark still
                // goes.
                if (scansAsImage(path, g->imageKind, version, build)) {
                    till.setUpdate(tillstore::ukCodeUpgrade, 1);
                    till.setCodeFile(path.left(255));
                    till.setRequiredCodeVersion(version);
                    till.setRequiredSubVersion(build);
                }
                row->UpgradeMark.clear();
            }
        }
        repaintModel(*g);
    }
}

// Shows what is known at once and, when serving a back office, again when the list of tills online
// elsewhere has arrived.
void TfrmUpdate::RefreshOnlineStates() {
    // In SQL mode a till online at another server is listed by the back
    // office: the list is read on the data-access worker and the states are
    // shown again once it is here; meanwhile the last list read stands.
    if (ServingBackOffice()) {
        // The window may be closed before the worker is done. The guarded pointer turns null then,
        // and it is looked at only back on the main thread, where the window lives and dies.
        QPointer<TfrmUpdate> self(this);
        services::CallDataAccess([self] {
            std::vector<int32_t> elsewhere;
            const int32_t batch = SQLDataAccessCore::TillOnlineBatchRequestAll();
            int32_t id = 0;
            while (SQLDataAccessCore::TillOnlineBatchGet(batch, &id) != 0) elsewhere.push_back(id);
            SQLDataAccessCore::TillOnlineBatchClose(batch);
            // showOnlineStates looks ids up with binary_search, which needs them in order.
            std::sort(elsewhere.begin(), elsewhere.end());
            platform::postToMain([self, elsewhere = std::move(elsewhere)] {
                if (!self) return;
                self->elsewhere_ = elsewhere;
                self->showOnlineStates();
            });
        });
    }
    showOnlineStates();
}

// Gives each row its state, adds tills heard from since and repaints only if a state changed,
// which keeps a refresh without news from redrawing the lists. Being online here goes first: a
// till found here and also listed elsewhere has state 1, not 2.
void TfrmUpdate::showOnlineStates() {
    const std::vector<int32_t>& elsewhere = elsewhere_;
    // The mismatch list keeps the states it was made with.
    bool changed = false;
    for (auto* rows : {&tills_, &dextrel.rows, &sorrel.rows}) {
        for (auto& row : *rows) {
            SRMStruct ep;
            const uint32_t state = onlineEndpoint(row->ID, ep) ? 1
                                   : std::binary_search(elsewhere.begin(), elsewhere.end(), int32_t(row->ID)) ? 2
                                                                                                              : 0;
            if (row->OnlineState != state) changed = true;
            row->OnlineState = state;
        }
    }
    // A till first heard from while the window is open gets its row.
    if (tillstore::TActiveTills* online = tillstore::OnlineTills()) {
        int index = 0;
        SRMStruct ep;
        while (online->GetNext(index, ep)) {
            const uint16_t id = ep.TillID;
            // An entry with till id 0 is treated as known, so no row is made for it.
            bool known = id == 0;
            for (const auto& row : tills_) known = known || row->ID == id;
            if (known) continue;
            const TillStruct till = tillRecord(id);
            // A till without a record in the store gets no row, as there is no name or type to
            // show. One that is added needs no repaint below, because AddTill fills the lists
            // itself.
            if (till.data() && till.tillId() == id) AddTill(&till);
        }
    }
    if (!changed) return;
    repaintTills();
    repaintModel(dextrel);
    repaintModel(sorrel);
}

// Any answer but Yes counts as No, closing the message box included.
bool TfrmUpdate::confirmCodeUpgrade(bool rom) {
    const QString text = rom ? QStringLiteral(
        "WARNING: selecting to upgrade the ROM code will reset all data in these tills and may cause unforseen "
        "problems. DO NOT select this option if the the tills are currently in use or you are not confident to use "
        "this feature. If this update fails the till(s) will no longer OPERATE, ensure that power is maintained to "
        "units until the process is complete.") : QStringLiteral("WARNING: selecting to upgrade the firmware will reset all data in "
                                                "these tills and may cause unforseen problems. DO NOT select this "
                                                "option if the the tills are currently in use or you are not "
                                                "confident to use this feature");
    return QMessageBox::question(this, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// Marks the selected rows with "*" after the warning has been accepted. Nothing is sent yet: the
// marks are taken up by applyCodeMarks or applyBackOfficeRequests when the operator applies.
void TfrmUpdate::btnUpgradeClick() {
    if (!confirmCodeUpgrade()) return;
    for (UpdateData* row : selectedRows(ggFirmwareMismatch))
        if (row->UpdateMark.isEmpty()) row->UpdateMark = QStringLiteral("*");
    if (mismatchWrapper_) mismatchWrapper_->RefreshSelected();
}

// File mode: turns each row's marks into flags on its till record and, for a till online here,
// drops queued messages or sends requests directly. Rows without marks or without a record are
// skipped. Priority is not looked at, as its box is hidden in this mode.
void TfrmUpdate::applyFileModeFlags() {
    for (const auto& row : tills_) {
        const uint32_t flags = row->UpdateFlags;
        if (flags == 0) continue;
        const TillStruct till = tillRecord(row->ID);
        if (!till.data() || till.tillId() != row->ID) continue;
        SRMStruct ep;
        const bool online = onlineEndpoint(row->ID, ep);
        const auto dropQueue = [&] {
            if (online) DequeueTill(uint16_t(row->ID), &ep);
        };
        if (has(flags, ubPending)) {
            // Clearing comes before the kinds are set further down, so "Clear pending" with Tax
            // leaves just the tax update pending. The other way round it would wipe the marks made
            // a moment before.
            till.ClearUpdateFlags();
            dropQueue();
        }
        if (has(flags, ubDequeue)) dropQueue();
        if (has(flags, ubCalibration) && online) SendCalibrationRequest(uint16_t(row->ID), ep, links::DefaultTillDeviceType());
        // All the flags are set in one go, so the single kinds below have nothing to add and the
        // row is done.
        if (has(flags, ubFull)) {
            dropQueue();
            till.SetAllUpdateFlags();
            continue;
        }
        if (has(flags, ubSendInfo) && online) links::SendGetInformation(uint16_t(row->ID), ep, links::DefaultTillDeviceType());
        // Time has no entry in KindBits; it is marked by giving the record an empty date.
        if (has(flags, ubTime)) till.setDate(QDate());
        for (const auto& [bit, kind] : KindBits) {
            if (!has(flags, bit)) continue;
            // What is queued for this kind goes before the kind is marked again. An offline till
            // has no endpoint to do this with, and only its record is marked.
            if (online) DequeueTillKind(uint16_t(row->ID), kind, &ep);
            till.setUpdate(kind, 1);
            // Stock, members and clerks also have a pending list of single items on the record; it
            // is set to all, so that the update covers the whole table.
            if (bit == ubStock) tillstore::SetPendingListAll(till, TillStruct::PendingPLUs);
            if (bit == ubMember) tillstore::SetPendingListAll(till, TillStruct::PendingMembers);
            if (bit == ubClerk) tillstore::SetPendingListAll(till, TillStruct::PendingClerks);
        }
        if ((flags & 0x7FF8u) == 0) dropQueue();   // none of bits 3 to 14
    }
}

// Selects or unselects the rows that match and leaves the others as they are, so choices add up.
// State 2, online elsewhere, is never "online" here; it counts as offline only with
// offlineIsNotOne. The code lists pass true and the data list false, where "Offline" takes state 0
// alone.
void TfrmUpdate::SelectRows(components::TdxTreeList* list, RowChoice choice, bool select, bool offlineIsNotOne) {
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        const UpdateData* row = RowOf(item);
        if (!row) continue;
        const uint32_t state = row->OnlineState;
        const bool match = choice == RowChoice::All || (choice == RowChoice::Online && state == 1) ||
                           (choice == RowChoice::Offline && (offlineIsNotOne ? state != 1 : state == 0));
        if (match) item->setSelected(select);
    }
}

void TfrmUpdate::addSelectMenu(components::TdxTreeList* list, const char* menuName, bool offlineIsNotOne) {
    auto* menu = new QMenu(list);
    menu->setObjectName(QLatin1String(menuName));
    for (bool select : {true, false}) {
        // Menu items are translated where they are made.
        const auto text = [](const char* english) { return platform::TranslateText(QLatin1String(english)); };
        QMenu* sub = menu->addMenu(text(select ? "Select" : "Unselect"));
        // Captured by value, since the actions fire long after this method has returned. The menu
        // is a child of the list, so the list pointer is good whenever an action can run.
        sub->addAction(text("All"), [=] { SelectRows(list, RowChoice::All, select, offlineIsNotOne); });
        sub->addAction(text("Online till(s)"), [=] { SelectRows(list, RowChoice::Online, select, offlineIsNotOne); });
        sub->addAction(text("Offline till(s)"), [=] { SelectRows(list, RowChoice::Offline, select, offlineIsNotOne); });
    }
    list->PopupMenu = menu;
}

namespace {
const QString SelectionRoot = QStringLiteral("Software\\Kelvo POS\\Corvix\\Forms\\frmUpdate\\");
}

// A selected row is kept as a value named by its ID, per list, for the user.
void TfrmUpdate::restoreSelections() {
    auto& user = platform::SettingsStore::user();
    const auto restore = [&](QTreeWidget* list, const char* name) {
        const QString key = SelectionRoot + QLatin1String(name);
        if (!user.keyExists(key)) return;
        QTreeWidgetItem* top = nullptr;
        // Runs from the bottom up, so `top` ends as the uppermost selected row, the one scrolled
        // to. Only whether a value exists counts; what it holds is not looked at.
        for (int i = list->topLevelItemCount() - 1; i >= 0; --i) {
            const UpdateData* row = RowOf(list->topLevelItem(i));
            if (!row || !user.readInteger(key, QString::number(row->ID))) continue;
            list->topLevelItem(i)->setSelected(true);
            top = list->topLevelItem(i);
        }
        if (top) list->scrollToItem(top, QAbstractItemView::PositionAtTop);
    };
    restore(ggFirmwareMismatch, "ggFirmwareMismatch");
    restore(dextrel.list, "ggAllTills");
    restore(sorrel.list, "ggAllSRTills");
    restore(ggTill, "ggTill");
}

void TfrmUpdate::saveSelections() {
    auto& user = platform::SettingsStore::user();
    const auto save = [&](const components::TdxTreeList* list, const char* name) {
        const QString key = SelectionRoot + QLatin1String(name);
        // The key is removed first, or rows no longer selected would come back at the next start.
        // If that or a write fails, this list is given up and the others are still saved.
        if (user.keyExists(key) && !user.removeKey(key)) return;
        for (const UpdateData* row : selectedRows(list))
            if (!user.writeInteger(key, QString::number(row->ID), int32_t(row->ID))) return;
    };
    save(ggTill, "ggTill");
    save(ggFirmwareMismatch, "ggFirmwareMismatch");
    save(dextrel.list, "ggAllTills");
    save(sorrel.list, "ggAllSRTills");
}

// Used by OK and by Apply: stores the switches and the page, then turns the marks into work for
// the tills. It does not clear the data page's marks; cmbApplyClick does that when the window
// stays open.
void TfrmUpdate::ApplyChanges() {
    services::MainState().noRamUpdates = !chkRAMCodeUpgrades->isChecked();
    saveSelections();
    auto& machine = platform::SettingsStore::machine();
    machine.writeInteger(SystemKey, QStringLiteral("TillManagerPageIndex"), pgeManager->currentIndex());
    services::MainState().noTillResets = !chkPLUResets->isChecked();
    machine.writeInteger(SystemKey, QStringLiteral("SystemNoTillResets"), services::MainState().noTillResets ? 1 : 0);
    tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    bool changed = false;
    if ((settings.salesIntake() != 0) != chkSales->isChecked()) {
        settings.setSalesIntake(chkSales->isChecked() ? 1 : 0);
        services::MainState().salesChecked = chkSales->isChecked();
        changed = true;
    }
    uint16_t selective = settings.updateOptions();
    if (!chkEnableUpdates->isChecked()) {
        selective = 0;
    } else {
        const auto flag = [&](int bit, bool on) {
            // Changes one bit and leaves the rest of the word alone. From 0, with all four boxes
            // ticked, the result is 2 + 4 + 8 + 16 = 30. With none of them ticked these bits are
            // 0, and a word of 0 reads as updates switched off.
            selective = on ? uint16_t(selective | (1u << bit)) : uint16_t(selective & ~(1u << bit));
        };
        flag(2, chk_SU_PLU->isChecked());
        flag(1, chk_SU_Keypad->isChecked());
        flag(3, chk_SU_Member->isChecked());
        flag(4, chk_SU_Other->isChecked());
    }
    if (selective != settings.updateOptions()) {
        settings.setUpdateOptions(selective);
        changed = true;
    }
    if (cbxExclusiveUpdate->currentIndex() >= 0) {
        const uint16_t id = uint16_t(cbxExclusiveUpdate->currentData().toInt());
        if (id != settings.exclusiveUpdateSelection()) {
            settings.setExclusiveUpdateSelection(id);
            changed = true;
        }
    }
    if (ServingBackOffice()) {
        // The back office's rows go to the data-access module, which hands
        // them to the update procedure at its next round.
        if (applyBackOfficeRequests()) {
            // With updates switched off only the priority updates are processed; the other
            // requests have been handed to the module all the same.
            services::CallDataAccess(chkEnableUpdates->isChecked() ? SQLDataAccessCore::RequestTillUpdates2
                                                                    : SQLDataAccessCore::ProcessPriorityUpdates2);
        }
    } else {
        applyCodeMarks();
        applyFileModeFlags();
    }
    // The settings are written once, after all the changes, and only if one of them differs from
    // what was stored.
    if (changed) tillstore::SaveSystemSettings(settings);
}

// Applies and keeps the window open, so the boxes and marks have to be cleared by hand; left
// standing, they would go out again with the next Apply or OK.
void TfrmUpdate::cmbApplyClick() {
    ApplyChanges();
    // The boxes cleared restamp the selected rows with no marks.
    for (int bit = 0; bit < UpdateBitCount; ++bit) {
        // Tristate goes first, so that a box left gray by a mixed selection becomes an ordinary
        // clear one.
        boxes_[bit]->setTristate(false);
        boxes_[bit]->setChecked(false);
    }
    for (UpdateData* row : selectedRows(ggTill)) row->UpdateFlags = 0;
    for (auto& row : mismatch_) row->UpdateMark.clear();
    for (CodeModelGroup* g : {&dextrel, &sorrel}) {
        for (QCheckBox* b : {g->reset, g->upgrade})
            if (b) b->setTristate(false), b->setChecked(false);
        for (auto& row : g->rows) row->ResetMark.clear(), row->UpgradeMark.clear();
        repaintModel(*g);
    }
    repaintTills();
    repaintMismatch();
    EnableUpdateBoxes();
}

// Brings an open window forward or runs a new one as a modal dialog, returning when it is closed.
// With WA_DeleteOnClose the dialog is gone by then, so the pointer must not be used after exec.
void OpenTillManager(QWidget* owner) {
    if (TfrmUpdate* open = TfrmUpdate::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmUpdate(owner);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

} // namespace updates
