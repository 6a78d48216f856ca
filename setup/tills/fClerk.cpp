/*
 * Runs the clerk setup dialog, which edits a working copy of the clerk table and writes it back on
 * OK. Grid rows point straight at records in the working set; the edits beside the list are filled
 * from the current record and copied back when its row is left. Changes set a mark on the record,
 * and a clerk number of 0 means deleted. Save goes through the marked records and hands the table
 * writes and the till update to one commit. Several pages are built on demand, so their grids can
 * still be null.
 */
#include "setup/tills/fClerk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/datetime.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "setup/tills/clerkrows.h"
#include "tillstore/attacheddata.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::ClerkStruct;
using tillstore::ListStruct;
using tillstore::TillStruct;

namespace {

// The QPointer turns null by itself when the dialog is destroyed, so Instance does not return a
// dangling pointer.
QPointer<TfrmClerk>& instanceClerk() {
    static QPointer<TfrmClerk> p;
    return p;
}

// Gives a view on the record's bytes, not a copy: a setter called on the result, even on a
// temporary, changes the record in the store.
ClerkStruct clerkClerk(uint8_t* p) { return ClerkStruct(platform::ByteView(p, ClerkStruct::Size)); }


TOvcCustomTable1* newGridClerk(QWidget* parent, const char* name) {
    auto* g = new TOvcCustomTable1(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

void setLabelsClerk(TOvcCustomTable1* g) {
    g->AddLabel = QStringLiteral("Add");
    g->DeleteLabel = QStringLiteral("Delete");
    g->DefaultLabel = QStringLiteral("Default");
}

} // namespace

TfrmClerk* TfrmClerk::Instance() { return instanceClerk().data(); }

ListStruct* TfrmClerk::TillCopy() const { return ws_.Tills(); }

TfrmClerk::TfrmClerk(QWidget* owner, localdb::LocalData* data)
    : components::TfrmDialog(owner), data_(data ? data : localdb::ProgramLocalData()) {
    setObjectName(QStringLiteral("frmClerk"));
    setWindowTitle(QStringLiteral("Clerk Setup"));
    Tag = 211;
    instanceClerk() = this;
    // Cell callbacks hand the grid a pointer into these two buffers, so they are members and keep
    // their size for the dialog's life.
    textBuffer_ = QByteArray(256, '\0');
    passwordMask_ = QByteArray(16, '\0');

    buildForm();
    // Comes after buildForm, which has set the callbacks of both grids by then.
    for (TOvcCustomTable1* g : {ggClerkList, ggClockIn}) g->Loaded();

    // FormCreate: the clerk page and personal details first.
    pgeClerk->setCurrentWidget(tabClerk);
    PageControl2->setCurrentWidget(tabSettings);
    // The job setup page loads its groups and codes when shown (pageChanged);
    // the preferences page shows the settings as read when it is built.
    AddDemandPage(jobSetupPage, pgeClerk, tabJobGroup, [this] { buildJobSetupPage(); });
    AddDemandPage(preferencesPage, pgeClerk, tabPreferences, [this] {
        buildPreferencesPage();
        loadPreferences();
    });
    // The clerk's job assignments and schedule are read when either page
    // is first needed.
    AddDemandPage(jobAssignmentPage, PageControl2, tabTimeAttendance, [this] { buildJobAssignmentPage(); });
    AddDemandPage(jobSchedulePage, PageControl2, tabSchedule, [this] { buildJobSchedulePage(); });
    // Connected after the opening pages are chosen, so that choice does not run pageChanged; the
    // first clerk is shown by the call that follows.
    connect(pgeClerk, &QTabWidget::currentChanged, this, &TfrmClerk::pageChanged);
    ShowClerkDetails(currentClerk());

    // Takes away whatever this dialog already had connected to the OK button, so that a failed
    // Save leaves it open.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Save()) accept();
    });
    // Wide enough that the clerk list shows its columns whole beside the
    // clerk's pages (within the screen); the list takes that room.
    const int listWide = ggClerkList->WholeWidth();
    const int pagesWide = PageControl2->sizeHint().width();
    const int splitWide = clerkSplit_->minimumSizeHint().width();
    // Swaps the splitter's share of the form's minimum width for the width wanted. With a form of
    // 500, a splitter of 450, a list of 600, a handle of 5 and pages of 300, it gives 500 - 450 +
    // 600 + 5 + 300 = 955.
    int wide = minimumSizeHint().width() - splitWide + listWide + clerkSplit_->handleWidth() + pagesWide;
    if (const QScreen* s = screen()) wide = std::min(wide, s->availableGeometry().width());
    resize(std::max(780, wide), 560);
    clerkSplit_->setSizes({listWide, pagesWide});
    Loaded();
}

TfrmClerk::~TfrmClerk() {
    // The pointer is cleared only if it still names this dialog, so a newer one stays registered.
    if (instanceClerk() == this) instanceClerk() = nullptr;
    // The grids point into the stores: they go first.
    for (TOvcCustomTable1* g : {ggClerkList, ggJobCodeDataList.get(), grdJobSchedule.get(), grdJobGroup.get(),
                                grpCodeSelection.get(), ggClockIn})
        if (g) g->ClearList();
}

// Returns null for a day that is not in days_. The store stays owned by its entry there, so the
// pointer lasts no longer than that entry.
ListStruct* TfrmClerk::ClockDayStore(const QDate& day) const {
    for (const ClockDay& d : days_)
        if (d.day == day) return d.store.get();
    return nullptr;
}

// A ShowWarning handler, when set, takes the place of the message box, which would wait for the
// user.
void TfrmClerk::refuse(const QString& text) {
    if (ShowWarning) ShowWarning(text);
    else QMessageBox::warning(this, TranslateText("Error"), text);
}

// The pointer leads into the working set, so writing through it edits the clerk. Callers must
// allow for null, which means no current clerk.
uint8_t* TfrmClerk::currentClerk() const { return static_cast<uint8_t*>(ggClerkList->GetCurrentItem()); }

// ---------------------------------------------------------------- the form

void TfrmClerk::buildForm() {
    auto* lay = new QVBoxLayout(body());
    lay->setContentsMargins(6, 6, 6, 0);
    pgeClerk = new QTabWidget(body());
    pgeClerk->setObjectName(QStringLiteral("pgeClerk"));
    lay->addWidget(pgeClerk);
    auto page = [this](QWidget*& tab, const char* name, const char* caption) {
        tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        pgeClerk->addTab(tab, QString::fromLatin1(caption));
    };
    page(tabClerk, "tabClerk", "Clerks");
    page(tabJobGroup, "tabJobGroup", "Job Setup");
    page(tabPreferences, "tabPreferences", "Preferences");
    page(tabReports, "tabReports", "Clock In/Clock Out Times");
    buildClerkPage();
    buildJobPages();
    buildClockPage();
    // The wiring follows the page builders because it sets callbacks on grids they create, such as
    // ggClerkList.
    wireClerkList();
    wireClockGrid();
}

void TfrmClerk::buildClerkPage() {
    auto* lay = new QHBoxLayout(tabClerk);
    auto* split = new QSplitter(tabClerk);
    clerkSplit_ = split;
    lay->addWidget(split);
    ggClerkList = newGridClerk(split, "ggClerkList");
    split->addWidget(ggClerkList);
    PageControl2 = new QTabWidget(split);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    split->addWidget(PageControl2);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    tabSettings = new QWidget;
    tabSettings->setObjectName(QStringLiteral("tabSettings"));
    PageControl2->addTab(tabSettings, QStringLiteral("Personal"));
    auto* form = new QFormLayout(tabSettings);
    memAddress = new QPlainTextEdit(tabSettings);
    memAddress->setObjectName(QStringLiteral("memAddress"));
    txtPhoneH = new QLineEdit(tabSettings);
    txtPhoneH->setObjectName(QStringLiteral("txtPhoneH"));
    txtPhoneO = new QLineEdit(tabSettings);
    txtPhoneO->setObjectName(QStringLiteral("txtPhoneO"));
    dpkDOB = new QDateEdit(tabSettings);
    dpkDOB->setObjectName(QStringLiteral("dpkDOB"));
    dpkDOB->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dpkDOB->setCalendarPopup(true);
    form->addRow(QStringLiteral("A&ddress"), memAddress);
    form->addRow(QStringLiteral("&Home:"), txtPhoneH);
    form->addRow(QStringLiteral("&Other:"), txtPhoneO);
    form->addRow(QStringLiteral("DOB:"), dpkDOB);
    auto* remote = new QGroupBox(QStringLiteral("Remote viewing"), tabSettings);
    auto* rl = new QVBoxLayout(remote);
    chkSales = new QCheckBox(QStringLiteral("&Sale totals"), remote);
    chkSales->setObjectName(QStringLiteral("chkSales"));
    chkExceptions = new QCheckBox(QStringLiteral("&Exceptions"), remote);
    chkExceptions->setObjectName(QStringLiteral("chkExceptions"));
    rl->addWidget(chkSales);
    rl->addWidget(chkExceptions);
    form->addRow(remote);
    remote->hide();   // the form keeps remote viewing hidden

    // Ties a box to one bit of Mode: bit 0 is sales and bit 1 exceptions, the same bits
    // ShowClerkDetails tests as 1 and 2. With Mode at 1, ticking exceptions gives 1 | 2 = 3, and
    // clearing sales then gives 3 & ~1 = 2.
    auto bitClick = [this](QCheckBox* box, int bit) {
        // Stored however the box was changed; what showing a clerk sets is
        // the clerk's.
        connect(box, &QCheckBox::toggled, this, [this, box, bit] {
            uint8_t* p = currentClerk();
            if (showing_ || !p) return;
            const ClerkStruct c = clerkClerk(p);
            const bool on = (c.Mode() >> bit) & 1;
            // A box that already agrees with the record must not mark the clerk as changed, or OK
            // would write the row needlessly.
            if (on == box->isChecked()) return;
            c.setMode(box->isChecked() ? (c.Mode() | (1 << bit)) : (c.Mode() & ~(1 << bit)));
            c.setChanged(1);
        });
    };
    bitClick(chkSales, 0);
    bitClick(chkExceptions, 1);
}

// ---------------------------------------------------------------- clerk list

void TfrmClerk::wireClerkList() {
    TOvcCustomTable1* g = ggClerkList;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        // (The till copy is made by the first edit that flags a till.)
        setLabelsClerk(grid);
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("ID"), components::wpPrimary, 0, 40, {}, {}, {}, {},
                               [this](uint32_t oldKey, uint32_t newKey, int& resetV) -> int {
                                   return ClerkNumberChange(oldKey, newKey, resetV) ? 1 : 0;
                               });
        grid->AddCellComponent(TranslateText("Name"), components::wpString, 6, 120, {}, {}, {}, {}, {}, true, {}, 17);
        grid->AddCellComponent(TranslateText("Clerk type"), components::wpCombobox, 168, 100,
                               [](components::TWideComboBox& combo, uint32_t, void*, int) {
                                   // Type 0 is skipped because 0 is the value of the <None> entry
                                   // added below. Without the record stores, <None> is the sole
                                   // choice.
                                   if (tillstore::RecordStores* st = tillstore::RecordStores::instance()) {
                                       const ListStruct& types = st->store(tillstore::StoreKind::ClerkType);
                                       int32_t cursor;
                                       types.First(cursor);
                                       while (uint8_t* p = types.Next(cursor)) {
                                           const tillstore::ClerkTypeStruct t(
                                               platform::ByteView(p, tillstore::ClerkTypeStruct::Size));
                                           if (t.number() != 0)
                                               components::AddComboItem(combo, t.name(), t.number(), 0, 0);
                                       }
                                   }
                                   components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
                               });
        // The password is never shown: the cell holds one mask character per
        // digit, and a typed number replaces the stored one.
        grid->AddCellComponent(
            TranslateText("Password"), components::wpPassword, 0, 65, {},
            [this](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                passwordMask_.fill('\0');
                if (item) {
                    const uint32_t pw = clerkClerk(static_cast<uint8_t*>(item)).Password();
                    // Password 0 counts as none and shows an empty cell. A 32-bit number has at
                    // most ten digits, so the mask fits the 16-byte buffer and still ends in a
                    // zero.
                    const int digits = pw == 0 ? 0 : int(QString::number(pw).size());
                    for (int i = 0; i < digits; ++i) passwordMask_[i] = '*';
                }
                *field = reinterpret_cast<uint8_t*>(passwordMask_.data());
            },
            [](TOvcCustomTable1*, uint32_t, const components::GridCell& cell, void* item) {
                if (!item || !cell.present) return;
                const QString typed = QString::fromLatin1(cell.buffer).trimmed();
                // A cell left alone comes back as its own mask, so pure asterisks or nothing at
                // all keep the stored password. Typing 0 sets it to 0. A mixture such as 12*, or a
                // number beyond 32 bits, fails the conversion and also changes nothing.
                if (typed.isEmpty() || typed.count(QLatin1Char('*')) == typed.size()) return;
                bool ok = false;
                const uint32_t pw = typed.toUInt(&ok);
                if (ok) clerkClerk(static_cast<uint8_t*>(item)).setPassword(pw);
            },
            {}, {}, true, {}, 11);
        grid->AddCellComponent(
            TranslateText("Clocked in at"), components::wpString, 0, 100, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void* item, int) {
                const QString text = GetClockedInText(key, static_cast<const uint8_t*>(item));
                // The buffer is shared by all rows, so it is emptied first to leave nothing of a
                // longer text behind. Cutting at 255 characters keeps the last of the 256 bytes
                // zero.
                textBuffer_.fill('\0');
                platform::ByteView(textBuffer_).setText(0, 256, text.left(255));
                *field = reinterpret_cast<uint8_t*>(textBuffer_.data());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; }, 256);
    };
    // Starts a fresh working set even without a database, so the list is then empty rather than
    // missing.
    g->OnLoadData = [this](TOvcCustomTable1* grid) {
        ListStruct& clerks = ws_.NewClerks();
        if (!data_) return;
        std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
        platform::LocalQuery& q = data_->qryGeneral;
        bool zeroRows = false;
        try {
            clerkrows::ForEachTableRow(q, QStringLiteral("Clerks"), [&](tillstore::RowDataset& row) {
                tillstore::Record<ClerkStruct> r;
                r.setChanged(0);
                r.LoadFromTable(row);
                // Cleared again after loading, because a record still marked would be written back
                // by saveClerks as if it had been edited.
                r.setChanged(0);
                // Number 0 marks a deleted clerk in the working set, so such a row cannot be
                // listed. It is only noted here and deleted after the walk, which is still using
                // the same query.
                if (r.ID() == 0) {
                    zeroRows = true;
                    return;
                }
                if (!clerks.PutRecord(r.ID(), r.data(), 0, ClerkStruct::Size)) return;
                // The grid is given the record inside the store, since r is gone when this
                // callback returns.
                grid->AddTList(r.ID(), clerks.FindRecord(r.ID()));
            });
            if (zeroRows) clerkrows::DeleteZeroRows(q, QStringLiteral("Clerks"));
        } catch (const std::exception& e) {
            // A read error ends the loading but not the dialog: clerks read before it stay listed,
            // and the reason goes to the activity list.
            services::PostActivityLine(QStringLiteral("Clerk Setup: clerks not read: ") + QString::fromUtf8(e.what()),
                                       platform::Listed);
        }
    };
    // An id of 0 with a null item tells the grid that nothing was added. AddClerk answers 0 when
    // it has no number to give.
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        if (!ws_.Clerks()) return;
        id = ws_.AddClerk();
        if (id == 0) {
            refuse(TranslateText("No more clerks can be added"));
            return;
        }
        item = ws_.Clerks()->FindRecord(id);
    };
    // The record stays in its slot, since the slot is what still tells which row to remove.
    // Deleting clerk 12 sets ID 0 and the changed mark in slot 12, and on OK saveClerks deletes
    // row 12.
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        clerkClerk(static_cast<uint8_t*>(item)).setID(0);
        clerkClerk(static_cast<uint8_t*>(item)).setChanged(1);
    };
    g->OnFlagUpdate = [this](uint32_t key, void* item, int value) { return ggClerkListFlagUpdate(key, item, value); };
    g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) {
        ShowClerkDetails(static_cast<uint8_t*>(item));
    };
    // The edits beside the list have no commit of their own, so they are copied back here while
    // the record being left is still known.
    g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*& item) {
        leaveClerk(static_cast<uint8_t*>(item));
    };
    auto enable = [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{memAddress, txtPhoneH, txtPhoneO, dpkDOB, chkSales, chkExceptions})
            w->setEnabled(on);
    };
    g->OnDisable = [enable](TOvcCustomTable1*) { enable(false); };
    g->OnEnable = [enable](TOvcCustomTable1*) { enable(true); };
}

// Key 0, a missing record and a clock-on location of 0 all give the text for not clocked in.
// Otherwise the text is the location's name, then date and time in the system's format.
QString TfrmClerk::GetClockedInText(uint32_t key, const uint8_t* record) {
    QString text = TranslateText("Not clocked in");
    if (key != 0 && record) {
        // ByteView takes a writable pointer, hence the cast; the record is only read here.
        const ClerkStruct c(platform::ByteView(const_cast<uint8_t*>(record), ClerkStruct::Size));
        if (c.ClockOnLocation() != 0) {
            const QDateTime at = platform::fromDateTimeValue(c.TALastClockOn());
            text = tillstore::AreaName(uint16_t(c.ClockOnLocation())) + QLatin1Char(' ') +
                   QLocale::system().toString(at.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
                   QLocale::system().toString(at.time(), QLocale::LongFormat);
        }
    }
    return text.left(255);
}

void TfrmClerk::ShowClerkDetails(uint8_t* record) {
    // Raised while the boxes are set, so that their toggled signals do not write one clerk's
    // settings into another's record.
    showing_ = true;
    // Stands in when there is no clerk, so the edits go blank. It must live as long as c, which
    // only views its bytes.
    tillstore::Record<ClerkStruct> none;
    none.Clear();
    const ClerkStruct c = record ? clerkClerk(record) : ClerkStruct(none.view());
    memAddress->setPlainText(c.Address());
    txtPhoneH->setText(c.PhoneH());
    txtPhoneO->setText(c.PhoneW());
    dpkDOB->setDate(platform::fromDateValue(c.DOB()));
    chkSales->setChecked(c.Mode() & 1);
    chkExceptions->setChecked(c.Mode() & 2);
    shownClerk_ = record;
    showing_ = false;
    ShowClerkJobs(record);
}

// The counterpart of ShowClerkDetails: it copies the edits into the record and marks the clerk
// only where a value differs. Simply moving through the list therefore leaves nothing to save. The
// job grids are committed first, even when there is no record.
void TfrmClerk::leaveClerk(uint8_t* record) {
    // (Job pages never built hold no edits.)
    if (TOvcCustomTable1* g = ggJobCodeDataList.get()) g->CommitChanges();
    if (TOvcCustomTable1* g = grdJobSchedule.get()) g->CommitChanges();
    if (!record) return;
    const ClerkStruct c = clerkClerk(record);
    auto text = [&](const QString& now, const QString& stored, int width, auto set) {
        // Cut before comparing, so that the comparison sees what would be stored: of a
        // 120-character address the first 100 count.
        const QString cut = now.left(width);
        if (cut == stored) return;
        set(cut);
        c.setChanged(1);
    };
    text(memAddress->toPlainText(), c.Address(), 100, [&](const QString& v) { c.setAddress(v); });
    text(txtPhoneH->text(), c.PhoneH(), 20, [&](const QString& v) { c.setPhoneH(v); });
    text(txtPhoneO->text(), c.PhoneW(), 20, [&](const QString& v) { c.setPhoneW(v); });
    // The job shown is compared as well, so a changed default job marks the clerk even when the
    // personal details are untouched.
    if (const int32_t job = DefaultJobShown(record); job != c.DefaultJobType()) {
        c.setDefaultJobType(job);
        c.setChanged(1);
    }
    const double dob = platform::toDateValue(dpkDOB->date());
    if (dob != c.DOB()) {
        c.setDOB(dob);
        c.setChanged(1);
    }
}

// Returns false when the working set refuses the move, with resetV left at 0. The table keeps the
// old number until OK, so looking it up there tells a saved clerk from a new one: moving saved
// clerk 5 to 8 sets resetV to 1, while a clerk added in this session leaves it at 0.
bool TfrmClerk::ClerkNumberChange(uint32_t oldNumber, uint32_t newNumber, int& resetV) {
    resetV = 0;
    if (!ws_.RenumberClerk(oldNumber, newNumber)) return false;
    // The tills know a clerk the table holds: they must forget its number.
    if (data_) {
        std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
        try {
            if (clerkrows::RowExists(data_->qryGeneral, QStringLiteral("Clerks"), int32_t(oldNumber))) resetV = 1;
        } catch (const std::exception&) {
            // An unreadable table answers no row: the move stands and the
            // tills are only told of the clerk itself.
        }
    }
    return true;
}

// The edit is passed on to the working set, which deals with the clerk and the tills; the answer
// is always true.
bool TfrmClerk::ggClerkListFlagUpdate(uint32_t key, void* item, int value) {
    ws_.ClerkEdited(key, static_cast<uint8_t*>(item), value);
    return true;
}

void TfrmClerk::pageChanged(int to) {
    QWidget* page = pgeClerk->widget(to);
    if (page == tabClerk) {
        // The code selection is committed before the clerk's jobs are shown again, so that they
        // reflect what was just chosen. The grid is null if its page was never built.
        if (TOvcCustomTable1* codes = grpCodeSelection.get()) codes->CommitChanges();
        ShowClerkJobs(currentClerk());
    } else if (page == tabJobGroup) {
        loadJobSetup();
    } else if (page == tabReports) {
        // Today is loaded on the first visit only; a date picked later survives switching pages.
        if (!loadedDate_.isValid()) SetLoadedDate(tillstore::today());
    }
}

// ---------------------------------------------------------------- OK

bool TfrmClerk::saveClerks(platform::LocalQuery& q) {
    // Held for the whole pass, so other code taking the same lock does not see the table half
    // written.
    std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
    int32_t cursor;
    ws_.Clerks()->First(cursor);
    while (uint8_t* p = ws_.Clerks()->Next(cursor)) {
        const ClerkStruct c = clerkClerk(p);
        if (!c.changed()) continue;
        // The row is found by slot, not by ID, because a deleted clerk's ID is already 0. With
        // slot 12 and ID 0, row 12 is removed and nothing is written.
        const int32_t slot = cursor;
        if (c.ID() == 0) {
            clerkrows::DeleteRow(q, QStringLiteral("Clerks"), slot);
            continue;
        }
        clerkrows::CollectedRow row;
        c.SaveToTable(row);
        clerkrows::WriteRow(q, QStringLiteral("Clerks"), slot, row.values);
        // Unmarked clerks were skipped above, so an entry in recalc_ takes effect only if its
        // clerk also carries the changed mark. An entry of 0 asks for nothing.
        if (auto it = recalc_.find(c.ID()); it != recalc_.end() && it->second != 0)
            RecalcClerkClockState(q, c.ID(), it->second);
    }
    return true;
}

// Returns true only when the commit went through; the OK button closes the dialog on that answer
// alone.
bool TfrmClerk::Save() {
    if (!ws_.Clerks()) return false;
    // Brings a cell still being edited into its record before the records are saved.
    ggClerkList->CommitChanges();
    // The time-attendance settings stand on their own: written first, kept
    // whatever happens to the rest.
    savePreferences();

    tillstore::RecordStores* st = tillstore::RecordStores::instance();
    if (!st) return false;
    platform::LocalQuery* q = data_ ? &data_->qryGeneral : nullptr;
    components::DialogCommit commit(data_ ? &data_->Database1 : nullptr);
    // A failed save can be tried again in the same dialog, so entries from the earlier attempt
    // must not linger.
    recalc_.clear();
    if (q) {
        // The writers are handed over in the order jobs, clock days, clerks. Since saveClerks
        // reads recalc_, a step that fills it has to come before that one.
        commit.writeTables([this, q] { return saveJobTables(*q); });
        commit.writeTables([this, q] { return saveClockDays(*q); });
        commit.writeTables([this, q] { return saveClerks(*q); });
    }
    // Joins the same commit as the table writes, and is added even when there is no database to
    // write to.
    ws_.MakeTillsLive(commit, *st);
    if (!commit.Run()) {
        // The detailed reason goes to the activity list, while the user gets a general message.
        // Returning false keeps the dialog open with the working set in place.
        services::PostActivityLine(QStringLiteral("Clerk Setup not saved: ") + commit.failure(), platform::Listed);
        const QString text = TranslateText(components::SaveFailedText);
        if (ShowSaveError) ShowSaveError(text);
        else QMessageBox::warning(this, TranslateText("Error"), text);
        return false;
    }
    return true;
}

// At most one clerk dialog is opened: a modal window already up is brought to the front instead,
// whichever it is, and then an existing clerk dialog that is not modal.
void OpenClerkDialog(QWidget* owner) {
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    if (TfrmClerk* open = TfrmClerk::Instance()) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* dialog = new TfrmClerk(owner);
    // The dialog deletes itself once closed, so the pointer must not be used after exec returns.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->raise();
    dialog->exec();
}

} // namespace setup::tills
