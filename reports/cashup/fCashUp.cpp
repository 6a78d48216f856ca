/*
 * Runs the cash-up dialog, where the tips and takings of a chosen day are edited in grids and card
 * tips are sent for completion. The grids hold raw pointers to records owned by tips_ and
 * takings_, so a grid is emptied before its records are freed. Edits set a record's changed flag;
 * a new date, an add, a refresh or OK commits the open cell and saves, and all but OK then reload.
 * Card tips go out in a timer-driven walk over tips_, through slots shared with the running
 * requests, which may outlast the dialog.
 */
#include "reports/cashup/fCashUp.h"

#include <cmath>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "cards/cardrequest.h"
#include "cards/cardworkers.h"
#include "cards/programinstall.h"
#include "components/gridcells.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/programinstall.h"
#include "platform/bytes.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "services/mainstate.h"
#include "services/registry.h"
#include "tillstore/prodrecords.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"

using platform::TranslateText;

namespace reports::cashup {

using components::TOvcCustomTable1;

namespace {

// The dialog now open, or null. The QPointer empties itself when the widget is destroyed, so
// Instance() does not hand out a dangling pointer.
QPointer<TfrmCashUp>& instance() {
    static QPointer<TfrmCashUp> p;
    return p;
}
// Holds the function that SetCardRequestStarter installs. While it is empty, startTip turns to the
// program's card workers.
CardRequestStarter& starter() {
    static CardRequestStarter s;
    return s;
}
TipsStruct* tipOf(void* p) { return static_cast<TipsStruct*>(p); }
TakingsStruct* takingsOf(void* p) { return static_cast<TakingsStruct*>(p); }

// The date edits hold "no date" as their minimum, shown blank.
const QDate NoDate(1899, 12, 30);

QDateEdit* dateEdit(QWidget* parent, const char* name) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setCalendarPopup(true);
    e->setMinimumDate(NoDate);
    // The space matters: Qt shows the special text in place of the minimum date only when that
    // text is not empty.
    e->setSpecialValueText(QStringLiteral(" "));
    e->setDate(NoDate);
    return e;
}

void journal(const QString& text) { services::PostActivityLine(text, platform::JournalOnly); }

} // namespace

void SetCardRequestStarter(CardRequestStarter s) { starter() = std::move(s); }

// Turns typed text into hundredths, or into NoTipAmount when it does not read as a number. Digits
// past the second decimal are cut, not rounded: 1.999 gives 199.9 and is kept as 199.
int32_t TipAmountFromText(const QString& text) {
    QString t = text;
    components::StripToNumber(t);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return NoTipAmount;
    // Single precision absorbs the error of the multiplication before the cut: 0.29 * 100 is
    // 28.999999999999996 as a double, which would be cut to 28, but 29 as a float.
    const float hundredths = float(v * 100.0);
    // Keeps the cast below within int32_t, whose maximum is 2147483647. Written as a negated
    // comparison, it refuses an infinity too.
    if (!(std::fabs(hundredths) < 2.1e9f)) return NoTipAmount;
    return int32_t(std::trunc(hundredths));
}

// Returned by reference so that the probe can be replaced. The constructor asks it once, so Shift
// counts while the dialog is being opened; pressing it later changes nothing.
std::function<bool()>& TfrmCashUp::DeleteModeProbe() {
    static std::function<bool()> probe = [] {
        return QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    };
    return probe;
}

TfrmCashUp* TfrmCashUp::Instance() { return instance().data(); }

// data_ may still be null after this, so the loads and statements check it before use. The slots
// are shared from the start because a request can outlive the dialog.
TfrmCashUp::TfrmCashUp(QWidget* owner, localdb::LocalData* data)
    : components::TfrmDialog(owner), data_(data ? data : localdb::ProgramLocalData()),
      slots_(std::make_shared<CardSlots>()) {
    setObjectName(QStringLiteral("frmCashUp"));
    setWindowTitle(QStringLiteral("Cash Up"));
    instance() = this;
    cellText_ = QByteArray(64, '\0');
    // The OnInitData handlers of the tips and takings grids read deleteMode_, so it is set before
    // the grids are loaded. An empty probe means no deleting.
    deleteMode_ = DeleteModeProbe() && DeleteModeProbe()();
    auto* lay = new QVBoxLayout(body());
    pgeCashUp = new QTabWidget(body());
    pgeCashUp->setObjectName(QStringLiteral("pgeCashUp"));
    lay->addWidget(pgeCashUp);
    buildTips();
    buildTakings();
    buildSales();
    wireTips();
    wireTakings();
    wireSales();
    commitTimer_ = new QTimer(this);
    commitTimer_->setSingleShot(true);
    commitTimer_->setTimerType(Qt::PreciseTimer);
    connect(commitTimer_, &QTimer::timeout, this, [this] { commitStep(); });

    ggTips->Loaded();
    ggTakings->Loaded();
    ggSaleHeader->Loaded();
    ggSaleItems->Loaded();
    cmbCancel->setEnabled(false);
    // Drops what was tied to OK for this dialog before. The records have to be saved ahead of
    // accept(), because closing runs formClose, which empties both lists without saving them.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        ggTips->CommitChanges();
        SaveTips();
        ggTakings->CommitChanges();
        SaveTakings();
        accept();
    });
    connect(pgeCashUp, &QTabWidget::currentChanged, this, [this] { pgeCashUpChange(); });
    resize(760, 520);
    Loaded();
    // FormCreate: the tips page is the one showing.
    pgeCashUp->setCurrentWidget(TabSheet1);
    // When the tips page is already current, setCurrentWidget emits no currentChanged; this call
    // then sets today's date and loads the tips.
    pgeCashUpChange();
}

TfrmCashUp::~TfrmCashUp() {
    formClose();
    if (instance() == this) instance() = nullptr;
}

void TfrmCashUp::closeEvent(QCloseEvent* e) {
    // The close box discards unsaved edits, like any closing but OK.
    e->accept();
    components::TfrmDialog::closeEvent(e);
}

void TfrmCashUp::done(int result) {
    formClose();
    components::TfrmDialog::done(result);
}

// The closing work, reached from done() and from the destructor; closed_ lets it run once.
void TfrmCashUp::formClose() {
    if (closed_) return;
    closed_ = true;
    // Ends a walk under way: tips not yet started are not sent.
    commitTimer_->stop();
    if (cursorShown_) {
        QApplication::restoreOverrideCursor();
        cursorShown_ = false;
    }
    ClearSaleHeaders();
    SaveSalePanelHeight();
    // The grids are emptied first, since their rows point at the records that clearing tips_ and
    // takings_ frees.
    ggTips->ClearList();
    ggTakings->ClearList();
    tips_.clear();
    takings_.clear();
    // Requests still running finish on their own (an approval the card
    // program gave is still recorded in tblTips); they no longer reach
    // this dialog.
    slots_->closed.store(true);
    // An empty box has index -1, so the stored seat PLU is not overwritten when the list was not
    // filled.
    if (cbxSaleSeatPLU->currentIndex() >= 0)
        if (const tillstore::TAttachedData* d = tillstore::AttachedDataOf(cbxSaleSeatPLU, cbxSaleSeatPLU->currentIndex()))
            services::WriteRegInteger(QStringLiteral("Seat PLU"), int32_t(d->ID), QStringLiteral("System Settings"),
                                      services::HKEY_LOCAL_MACHINE);
    // Another dialog may have registered itself meanwhile; its entry is left alone.
    if (instance() == this) instance() = nullptr;
}

// Midnight at the start of the chosen day, or an invalid date-time for "no date". The loads then
// list nothing, and the adds stamp the present time instead.
QDateTime TfrmCashUp::chosenDay(const QDateEdit* edit) const {
    if (edit->date() <= NoDate) return {};
    return QDateTime(edit->date(), QTime(0, 0));
}

// Runs one statement with bound values. A failure ends here, as a journal line naming the task
// given in `what`, so a loop over several records goes on with the next one. The caller is not
// told.
void TfrmCashUp::runStatement(const QStringList& lines, const QVariantMap& values, const char* what) {
    if (!data_) return;
    try {
        components::ExecBound(data_->qryGeneral, lines, values);
    } catch (const std::exception& e) {
        journal(QStringLiteral("Cash up: %1 failed: %2").arg(QLatin1String(what), QString::fromUtf8(e.what())));
    }
}

// The clerks of the local Clerks table; a row without an ID is no clerk and
// goes.
void TfrmCashUp::addClerkChoices(TOvcCustomTable1* grid, int column, const QString& none) {
    // Key 0 is the choice of no clerk. It is added ahead of the database check, so the column
    // offers it even when there is no database.
    grid->AddOnToCellComponent(column, 0, none);
    if (!data_) return;
    try {
        // Held across the delete and the select, so that other users of clerksLock cannot change
        // the table between the two.
        std::lock_guard<std::recursive_mutex> lock(services::MainState().clerksLock);
        components::ExecBound(data_->qryGeneral, {"delete from Clerks", "where ID = 0"});
        components::ForEachBoundRow(data_->qryGeneral, {"select ID, Name from Clerks", "order by ID"}, {},
                                    [&](platform::LocalQuery& q) {
                                        grid->AddOnToCellComponent(column, q.field(0).toUInt(), q.field(1).toString());
                                    });
    } catch (const std::exception& e) {
        journal(QStringLiteral("Cash up: clerks not read: ") + QString::fromUtf8(e.what()));
    }
}

// The same list for a combo box. It adds no entry for "none": the caller puts its own in first, as
// the sales page does with -1 and 0.
void TfrmCashUp::addClerkChoices(QComboBox* box) {
    if (!data_) return;
    try {
        std::lock_guard<std::recursive_mutex> lock(services::MainState().clerksLock);
        components::ExecBound(data_->qryGeneral, {"delete from Clerks", "where ID = 0"});
        components::ForEachBoundRow(data_->qryGeneral, {"select ID, Name from Clerks", "order by ID"}, {},
                                    [&](platform::LocalQuery& q) {
                                        tillstore::AddComboBoxItem(box, q.field(1).toString(), q.field(0).toInt());
                                    });
    } catch (const std::exception& e) {
        journal(QStringLiteral("Cash up: clerks not read: ") + QString::fromUtf8(e.what()));
    }
}

// Fills a page when it is shown, not when it is built. A blank date or an empty box marks what is
// still to be filled, so coming back to a page keeps the choices made there, while a date that was
// blanked becomes today's again.
void TfrmCashUp::pgeCashUpChange() {
    const int page = pgeCashUp->currentIndex();
    if (page == 0) {
        if (dedLoadedDate->date() <= NoDate) {
            // Without the blocker setDate would emit dateChanged and load the grid a second time
            // beside the explicit call. The same holds for the dates of the other two pages.
            const QSignalBlocker b(dedLoadedDate);
            dedLoadedDate->setDate(platform::clock().now().date());
            dedLoadedDateChange();
        }
    } else if (page == 1) {
        if (dedTakingsDate->date() <= NoDate) {
            const QSignalBlocker b(dedTakingsDate);
            dedTakingsDate->setDate(platform::clock().now().date());
            dedTakingsDateChange();
        }
    } else if (page == 2) {
        if (dedSaleDate->date() <= NoDate) {
            const QSignalBlocker b(dedSaleDate);
            dedSaleDate->setDate(platform::clock().now().date());
            dedSaleDateChange();
        }
        tillstore::RecordStores* st = tillstore::RecordStores::instance();
        if (cbxSaleTill->count() == 0) {
            tillstore::AddComboBoxItem(cbxSaleTill, QStringLiteral(" <All>"), 0);
            if (st) {
                int32_t cursor;
                st->tills().First(cursor);
                while (uint8_t* p = st->tills().Next(cursor)) {
                    const tillstore::TillStruct t(platform::ByteView(p, tillstore::TillStruct::Size));
                    // A till with ID 0 ends the list, whereas areas and PLUs numbered 0 are merely
                    // passed over further down.
                    if (t.tillId() == 0) break;
                    tillstore::AddComboBoxItem(cbxSaleTill, t.name(), t.tillId());
                }
            }
            cbxSaleTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxSaleTill, 0));
        }
        if (cbxSaleLocation->count() == 0) {
            tillstore::AddComboBoxItem(cbxSaleLocation, QStringLiteral(" <All>"), 0);
            if (st) {
                const tillstore::ListStruct& areas = st->store(tillstore::StoreKind::Area);
                int32_t cursor;
                areas.First(cursor);
                while (uint8_t* p = areas.Next(cursor)) {
                    const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
                    // 0 already stands for <All> in this box, so an area with that number cannot
                    // be offered.
                    if (a.number() != 0) tillstore::AddComboBoxItem(cbxSaleLocation, a.name(), a.number());
                }
            }
            cbxSaleLocation->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxSaleLocation, 0));
        }
        if (cbxSaleClerk->count() == 0) {
            // <All> is -1 here because 0 means <None>; in the till and location boxes 0 is <All>.
            tillstore::AddComboBoxItem(cbxSaleClerk, QStringLiteral(" <All>"), -1);
            tillstore::AddComboBoxItem(cbxSaleClerk, QStringLiteral(" <None>"), 0);
            addClerkChoices(cbxSaleClerk);
            cbxSaleClerk->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxSaleClerk, -1));
            if (cbxSaleSeatPLU->count() == 0 && st) {
                // Keeps the fill and the restored choice from emitting the box's change signals.
                const QSignalBlocker b(cbxSaleSeatPLU);
                const tillstore::ListStruct& plus = st->store(tillstore::StoreKind::PLU);
                int32_t cursor;
                plus.First(cursor);
                while (uint8_t* p = plus.Next(cursor)) {
                    const tillstore::ProdStruct r(platform::ByteView(p, tillstore::ProdStruct::Size));
                    if (r.number() != 0) tillstore::AddComboBoxItem(cbxSaleSeatPLU, r.description(), r.number());
                }
                const int32_t seat = services::ReadRegInteger(QStringLiteral("Seat PLU"), QStringLiteral("System Settings"),
                                                              services::HKEY_LOCAL_MACHINE, 0);
                // std::max turns a negative index into the first entry. If the list is empty, Qt
                // leaves the index at -1 and formClose writes nothing back.
                cbxSaleSeatPLU->setCurrentIndex(std::max(tillstore::ComboBoxIndexOfID(cbxSaleSeatPLU, seat), 0));
            }
        }
    }
}

// ---------------------------------------------------------------- tips page

void TfrmCashUp::buildTips() {
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    pgeCashUp->addTab(TabSheet1, QStringLiteral("Tip assignment"));
    auto* lay = new QVBoxLayout(TabSheet1);
    auto* top = new QHBoxLayout;
    dedLoadedDate = dateEdit(TabSheet1, "dedLoadedDate");
    top->addWidget(new QLabel(QStringLiteral("Date"), TabSheet1));
    top->addWidget(dedLoadedDate);
    top->addStretch(1);
    Button3 = new QPushButton(QStringLiteral("Commit CC Tips"), TabSheet1);
    Button3->setObjectName(QStringLiteral("Button3"));
    top->addWidget(Button3);
    lay->addLayout(top);
    ggTips = new TOvcCustomTable1(TabSheet1);
    ggTips->setObjectName(QStringLiteral("ggTips"));
    lay->addWidget(ggTips, 1);
    // Connected after dateEdit has set the blank date, so building the page starts no load.
    connect(dedLoadedDate, &QDateEdit::dateChanged, this, [this] { dedLoadedDateChange(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
}

// Sets the grid's handlers, which work on the TipsStruct behind a row. Only OnAdd and OnDefault
// reach tblTips; the others change the record in memory, and SaveTips writes it later.
void TfrmCashUp::wireTips() {
    TOvcCustomTable1* g = ggTips;
    g->ActiveDefault = true;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        pgeCashUp->setCurrentWidget(TabSheet1);
        if (deleteMode_)
            grid->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
                if (TipsStruct* t = tipOf(item)) {
                    // The record stays in tips_ to carry the deletion: a tip with ID 57 becomes
                    // DeletedID 57 and ID 0, and SaveTips then deletes row 57.
                    t->DeletedID = t->ID;
                    t->ID = 0;
                    t->changed = 1;
                }
            };
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    // A cell's text through the dialog's one buffer (the grid copies it).
    auto showText = [this](uint8_t** field, const QString& text) {
        // Clears what a longer text left behind. At most 63 bytes are copied, so the last of the
        // 64 stays zero and ends the text.
        cellText_.fill('\0');
        const QByteArray t = platform::toCp1252(text).left(cellText_.size() - 1);
        std::copy(t.begin(), t.end(), cellText_.begin());
        *field = reinterpret_cast<uint8_t*>(cellText_.data());
    };
    // Cells of a tip whose completion was sent stay as they are.
    auto sentTip = [](uint32_t, void* item) { return item && tipOf(item)->RequestStarted; };
    g->OnDefineColumns = [this, showText, sentTip](TOvcCustomTable1* grid) {
        // The probe only serves to measure where ClerkID lies within a record; the grid finds the
        // member in each row's item by that offset.
        TipsStruct probe;
        auto text = [&](const char* heading, int width, std::function<QString(const TipsStruct&)> fn) {
            grid->AddCellComponent(TranslateText(heading), components::wpString, 0, width, {},
                                   [showText, fn](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                                       showText(field, item ? fn(*tipOf(item)) : QString());
                                   });
        };
        text("Type", 40, [](const TipsStruct& t) { return t.TipType != 0 ? QStringLiteral("Cash") : QStringLiteral("CC"); });
        // The last argument locks the cell for a row without a record, a card tip (TipType 0) or a
        // sent tip. This matches SaveTips, which writes ClerkID for cash tips only: a clerk
        // changed on a card tip would be lost at the next reload.
        const int clerk = grid->AddCellComponent(
            TranslateText("Clerk Name"), components::wpIntCombobox,
            uint32_t(components::FieldOffset(&probe, &probe.ClerkID)), 120, {}, {}, {}, {}, {}, true,
            [sentTip](uint32_t key, void* item) { return !item || tipOf(item)->TipType == 0 || sentTip(key, item); });
        addClerkChoices(grid, clerk, TranslateText(" <None>"));
        text("Auth#", 60, [](const TipsStruct& t) { return QString::number(t.Authorisation); });
        text("Till id", 40, [](const TipsStruct& t) { return QString::number(t.TillID); });
        text("Ref #", 40, [](const TipsStruct& t) { return QString::number(t.RefID); });
        text("Sale Total", 60, [](const TipsStruct& t) { return QString::asprintf("$%.2f", t.SaleTotal / 100.0); });
        // The tip takes any text: what reads as no amount is stored as none.
        grid->AddCellComponent(
            TranslateText("Tip"), components::wpString, 0, 60, {},
            [showText](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                // Amounts are hundredths, so 1234 shows as $12.34; one at or below NoTipAmount
                // shows as a blank cell.
                const TipsStruct* t = tipOf(item);
                showText(field, !t || t->TipAmount <= NoTipAmount ? QString()
                                                                  : QString::asprintf("$%.2f", t->TipAmount / 100.0));
            },
            [](TOvcCustomTable1*, uint32_t key, const components::GridCell& cell, void* item) {
                TipsStruct* t = tipOf(item);
                // Once a request has started, the record must keep the amount that was sent, so
                // text typed for it is dropped.
                if (!t || key == 0 || t->RequestStarted) return;
                t->TipAmount = TipAmountFromText(platform::fromCp1252(cell.text));
            },
            {}, {}, true, sentTip);
    };
    // The new tip goes into the table, not straight into the grid: id and item stay empty, and the
    // reload brings the row in with the ID the database gave it. TipType 1 and a DateTime on the
    // chosen day are what the query in LoadTips looks for.
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        const QDateTime day = chosenDay(dedLoadedDate);
        runStatement({"insert into tblTips(DateTime, State, RefID, TillID, LocationID, ClerkID, CardNumber, "
                      "ExpiryString, Authorisation, SaleTotal, Tendered, TaxTotal, TipAmount, PriorAuthAmount, "
                      "TipType, TableID)",
                      "values(:at,1,0,0,0,0,'','',0,0,0,0,0,0,1,0)"},
                     {{"at", day.isValid() ? day : platform::clock().now()}}, "adding a cash tip");
        dedLoadedDateChange();
    };
    g->OnDefault = [this](TOvcCustomTable1*, uint32_t, void*) { dedLoadedDateChange(); };
    // Marks a record for SaveTips. A deleted one, with ID 0, is refused; OnDelete has already set
    // its flag.
    g->OnFlagUpdate = [](uint32_t, void* item, int) {
        TipsStruct* t = tipOf(item);
        if (!t || t->ID == 0) return false;
        t->changed = 1;
        return true;
    };
}

// The order protects the edits: the open cell goes into its record, changed records are written,
// and only then is the list replaced. Rows are found by ID, so edits made under the former date
// still reach them although the date edit already shows the new one.
void TfrmCashUp::dedLoadedDateChange() {
    ggTips->CommitChanges();
    SaveTips();
    LoadTips();
}

// Lists the cash tips of the chosen day together with the card tips still in State 0, whatever
// their day. With a blank date nothing is listed, not even those card tips.
void TfrmCashUp::LoadTips() {
    ggTips->ClearList();
    // A tip whose completion runs keeps its record; the reloaded list is new.
    tips_.clear();
    const QDateTime day = chosenDay(dedLoadedDate);
    if (day.isValid() && data_) {
        try {
            components::ForEachBoundRow(
                data_->qryGeneral,
                {"select ID, DateTime, ClerkID, TipType, RefID, TillID, TipAmount, Authorisation, CardNumber, "
                 "ExpiryString, TableID, SaleTotal, TaxTotal, PriorAuthAmount from tblTips",
                 "where (DateTime >= :from and DateTime < :to and TipType = 1) or (TipType = 0 and State = 0)",
                 "order by ID"},
                {{"from", day}, {"to", day.addDays(1)}}, [&](platform::LocalQuery& q) {
                    // Each record has its own allocation, so the pointer handed to the grid stays
                    // good while tips_ grows and moves its elements.
                    auto t = std::make_unique<TipsStruct>();
                    t->ID = q.field(0).toInt();
                    t->DateTime = q.field(1).toDateTime();
                    t->ClerkID = q.field(2).toInt();
                    t->TipType = q.field(3).toInt();
                    t->RefID = q.field(4).toInt();
                    t->TillID = q.field(5).toInt();
                    t->TipAmount = q.field(6).toInt();
                    bool ok = false;
                    // Takes the first six characters as a number, or 0 if they are none. Leading
                    // zeros are lost here and put back by startTip: 012345 is held as 12345 and
                    // goes out as 012345.
                    const int auth = q.field(7).toString().left(6).toInt(&ok);
                    t->Authorisation = ok ? auth : 0;
                    t->CardNumber = q.field(8).toString();
                    t->ExpiryString = q.field(9).toString();
                    t->TableID = int32_t(std::trunc(q.field(10).toDouble()));
                    t->SaleTotal = q.field(11).toInt();
                    t->TaxTotal = q.field(12).toInt();
                    t->PriorAuthAmount = q.field(13).toInt();
                    // A tip whose completion still runs is not sent again.
                    for (const auto& busy : slots_->slot)
                        if (t->ID != 0 && busy.load() == t->ID) t->RequestStarted = true;
                    ggTips->AddTList(uint32_t(t->ID), t.get());
                    tips_.push_back(std::move(t));
                });
        } catch (const std::exception& e) {
            journal(QStringLiteral("Cash up: tips not read: ") + QString::fromUtf8(e.what()));
        }
    }
    // Reached after a failed read too, with the rows that were added before the error.
    ggTips->SetRows();
}

// What is written depends on the record: ID 0 means a deletion, a cash tip saves amount and clerk,
// and a card tip saves the amount alone, and only until its request has started. The changed flag
// stays set, so another call before a reload writes the record again.
void TfrmCashUp::SaveTips() {
    for (const auto& t : tips_) {
        if (!t->changed) continue;
        if (t->ID == 0)
            runStatement({"delete from tblTips", "where ID = :id"}, {{"id", t->DeletedID}}, "deleting a tip");
        else if (t->TipType != 0)
            runStatement({"update tblTips", "set TipAmount = :amount, ClerkID = :clerk", "where ID = :id"},
                         {{"amount", t->TipAmount}, {"clerk", t->ClerkID}, {"id", t->ID}}, "saving a tip");
        else if (!t->RequestStarted)
            runStatement({"update tblTips", "set TipAmount = :amount", "where ID = :id"},
                         {{"amount", t->TipAmount}, {"id", t->ID}}, "saving a tip");
    }
}

// Takes an approved tip's row out of the grid. The record stays in tips_, because commitIndex_
// counts positions there and removing an element would make the walk miss a tip. An ID that is no
// longer listed, say after a change of date, has no effect.
void TfrmCashUp::RemoveTip(int32_t tipId) {
    for (size_t i = 0; i < ggTips->RowList.size(); ++i) {
        components::GridRow* r = ggTips->RowList[i];
        TipsStruct* t = tipOf(r->Item);
        if (!t || t->ID != tipId) continue;
        ggTips->FlagUpdate(r->Changed, r->Key, r->Item, 0, true);
        ggTips->DeleteFromList(int(i));
        return;
    }
}

// ---------------------------------------------------------------- Commit CC Tips

bool TfrmCashUp::Committing() const { return commitTimer_->isActive() || cursorShown_; }

void TfrmCashUp::Button3Click() {
    // Edits are saved ahead of the question, so they are kept whichever answer is given.
    ggTips->CommitChanges();
    SaveTips();
    const QString question = TranslateText("Are you sure you want to commit all entered CC tips?");
    // Confirm, when set, answers in place of the message box.
    const bool yes = Confirm ? Confirm(question)
                             : QMessageBox::question(this, windowTitle(), question, QMessageBox::Yes | QMessageBox::No) ==
                                   QMessageBox::Yes;
    if (!yes) return;
    // Qt stacks override cursors. A second click during a walk must not push another one, since
    // the end of the walk restores just one.
    if (!cursorShown_) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorShown_ = true;
    }
    // Starts over at the first tip; those already sent are passed over by their RequestStarted
    // flag. Stopping the timer keeps a pending step of the earlier walk from running beside this
    // one.
    commitIndex_ = 0;
    commitTimer_->stop();
    commitStep();
}

// One step of the walk: skips what is not to be sent, then starts one
// request in a free slot, or waits 100 ms for one when all five are busy.
void TfrmCashUp::commitStep() {
    if (closed_) return;
    while (commitIndex_ < tips_.size()) {
        TipsStruct& t = *tips_[commitIndex_];
        // Cash tips are kept here, never sent to the card program.
        if (t.TipAmount <= NoTipAmount || t.RequestStarted || t.ID == 0 || t.TipType != 0) {
            ++commitIndex_;
            continue;
        }
        // A slot holding 0 is free, which is also why a tip with ID 0 must not be sent: its slot
        // would look unused.
        int free = -1;
        for (int k = 0; k < CardRequestSlots && free < 0; ++k)
            if (slots_->slot[size_t(k)].load() == 0) free = k;
        if (free < 0) {
            commitTimer_->start(100);
            return;
        }
        // A refused start leaves the index where it is, so the same tip is tried again at the next
        // step. A step starts one request at most: with free slots, three tips start at about 0,
        // 100 and 200 ms.
        if (startTip(t, free)) ++commitIndex_;
        commitTimer_->start(100);
        return;
    }
    // The walk has passed the last tip. The cursor comes back now, though the last requests may
    // still be running.
    if (cursorShown_) {
        QApplication::restoreOverrideCursor();
        cursorShown_ = false;
    }
}

// Builds the completion request for one card tip and starts it in the given slot. On false the
// slot is free again and the tip is unchanged, so commitStep can try it once more.
bool TfrmCashUp::startTip(TipsStruct& tip, int slot) {
    cards::Thread_Struct r;
    // The callback can come after a reload or after the dialog is gone. It therefore captures the
    // shared slots, a guarded pointer and the bare ID, not the tip, whose record may have been
    // freed by then.
    const std::shared_ptr<CardSlots> shared = slots_;
    const QPointer<TfrmCashUp> self(this);
    const int32_t id = tip.ID;
    // The record the request runs on holds the shared, so they outlive it.
    r.ApprovalListCallback = [shared, self, id](const QByteArray& block, const QByteArray& approved, uint16_t till) {
        cards::StoreApprovedCardTip(block, approved, till);
        if (!shared->closed.load() && self) self->RemoveTip(id);
    };
    r.BusySlot = &shared->slot[size_t(slot)];
    r.TillNumber = uint16_t(tip.TillID);
    if (tillstore::RecordStores::instance()) {
        uint8_t* p = nullptr;
        // p stays null when the till is not found, and the request then keeps its initial
        // CardRefNumber.
        tillstore::FindTillRecord(p, uint16_t(tip.TillID));
        if (p) {
            const tillstore::TillStruct till(platform::ByteView(p, tillstore::TillStruct::Size));
            r.CardRefNumber = till.cardReference();
            // Moves the till record on by one so that the next request for this till gets another
            // reference: if it held 41, this request carries 41 and the record now holds 42. A
            // refused start does not give the number back.
            till.setCardReference(till.cardReference() + 1);
        }
    }
    cards::CopyCardSettings(tillstore::SystemSettings(), r);
    cards::RequestBlock& b = r.Block;
    b.setU16(0, cards::msg::TipCompletion);
    b.setU16(cards::table::CardRef, uint16_t(tip.RefID));
    b.setU16(cards::table::Clerk, uint16_t(tip.ClerkID));
    b.setU16(cards::table::Table, uint16_t(tip.TableID));
    // The tip travels as the tendered amount beside a total of zero, and the sale it belongs to as
    // the prior amount. An $8.00 tip on a $50.00 sale gives Total 0, Tendered 800 and PriorAmount
    // 5000.
    b.setI32(cards::table::Total, 0);
    b.setI32(cards::table::Tendered, tip.TipAmount);
    b.setI32(cards::table::Tax, tip.TaxTotal);
    b.setText(cards::table::CardNumber, 16, platform::toCp1252(tip.CardNumber).left(16));
    b.setText(cards::table::Expiry, 16, platform::toCp1252(tip.ExpiryString).left(16));
    // Six digits of authorisation, five of till and five of reference fill the 16 characters:
    // 12345, till 3 and reference 42 give 0123450000300042. A number wider than its share pushes
    // the rest to the right, and left(16) cuts the end.
    b.setText(cards::table::Authorisation, 16,
              QString::asprintf("%06lu%05lu%05lu", (unsigned long)uint32_t(tip.Authorisation),
                                (unsigned long)uint32_t(tip.TillID), (unsigned long)uint32_t(tip.RefID))
                  .toLatin1()
                  .left(16));
    b.setI32(cards::table::PriorAmount, tip.SaleTotal);

    // The slot holds the tip's ID while its request runs.
    shared->slot[size_t(slot)].store(tip.ID);
    // The slot is filled ahead of the start because a request could end at once; storing the ID
    // after that would leave the slot taken with nothing running in it.
    bool started = false;
    // An installed starter takes precedence over the program's workers. With neither, the start
    // counts as refused.
    if (starter()) started = starter()(r);
    else if (cards::CardWorkers* w = cards::ProgramCardWorkers()) started = w->Start(r);
    if (!started) {
        // Frees the slot, which no request would otherwise do, as none was started.
        shared->slot[size_t(slot)].store(0);
        return false;
    }
    // From here the tip's editable cells are locked, SaveTips leaves its amount alone and the walk
    // passes it over.
    tip.RequestStarted = true;
    ggTips->Refresh_All();
    return true;
}

// ---------------------------------------------------------------- takings page

void TfrmCashUp::buildTakings() {
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    pgeCashUp->addTab(TabSheet2, QStringLiteral("Takings"));
    auto* lay = new QVBoxLayout(TabSheet2);
    auto* top = new QHBoxLayout;
    dedTakingsDate = dateEdit(TabSheet2, "dedTakingsDate");
    top->addWidget(new QLabel(QStringLiteral("Date"), TabSheet2));
    top->addWidget(dedTakingsDate);
    top->addStretch(1);
    lay->addLayout(top);
    ggTakings = new TOvcCustomTable1(TabSheet2);
    ggTakings->setObjectName(QStringLiteral("ggTakings"));
    ggTakings->DefaultLabel = QStringLiteral("Refresh");
    lay->addWidget(ggTakings, 1);
    connect(dedTakingsDate, &QDateEdit::dateChanged, this, [this] { dedTakingsDateChange(); });
}

// Set up like the tips grid, but clerk, location and amount are all bound by their offset in
// TakingsStruct, so the columns need no text handlers of their own.
void TfrmCashUp::wireTakings() {
    TOvcCustomTable1* g = ggTakings;
    g->ActiveDefault = true;
    g->OnInitData = [this](TOvcCustomTable1* grid) {
        if (deleteMode_)
            grid->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
                if (TakingsStruct* t = takingsOf(item)) {
                    // SaveTakings needs both values: ID 0 tells it that the row is to be deleted,
                    // DeletedID which one.
                    t->DeletedID = t->ID;
                    t->ID = 0;
                    t->changed = 1;
                }
            };
    };
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        TakingsStruct probe;
        const int clerk = grid->AddCellComponent(QStringLiteral("Clerk Name"), components::wpIntCombobox,
                                                 uint32_t(components::FieldOffset(&probe, &probe.ClerkID)), 120);
        addClerkChoices(grid, clerk, QStringLiteral("None"));
        const int location = grid->AddCellComponent(QStringLiteral("Location"), components::wpIntCombobox,
                                                    uint32_t(components::FieldOffset(&probe, &probe.LocationID)), 120);
        // Added outside the check for the record stores, so "None" can be chosen even without
        // them. Areas numbered 0 are left out below because they would share its key.
        grid->AddOnToCellComponent(location, 0, QStringLiteral("None"));
        if (tillstore::RecordStores* st = tillstore::RecordStores::instance()) {
            const tillstore::ListStruct& areas = st->store(tillstore::StoreKind::Area);
            int32_t cursor;
            areas.First(cursor);
            while (uint8_t* p = areas.Next(cursor)) {
                const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
                if (a.number() != 0) grid->AddOnToCellComponent(location, a.number(), a.name());
            }
        }
        grid->AddCellComponent(QStringLiteral("Takings"), components::wpDoubleCurrency,
                               uint32_t(components::FieldOffset(&probe, &probe.Takings)), 60);
    };
    // The new row starts without clerk, location or amount and reaches the grid through the
    // reload, which first saves the edits pending in other rows.
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        const QDateTime day = chosenDay(dedTakingsDate);
        runStatement({"insert into tblTakings(DateTime, TillID, LocationID, ClerkID, Takings, SaleID)",
                      "values(:at,0,0,0,0,0)"},
                     {{"at", day.isValid() ? day : platform::clock().now()}}, "adding takings");
        dedTakingsDateChange();
    };
    g->OnDefault = [this](TOvcCustomTable1*, uint32_t, void*) { dedTakingsDateChange(); };
    g->OnFlagUpdate = [](uint32_t, void* item, int) {
        TakingsStruct* t = takingsOf(item);
        if (!t || t->ID == 0) return false;
        t->changed = 1;
        return true;
    };
}

// The same order as on the tips page: loading first would free the records that still hold unsaved
// edits.
void TfrmCashUp::dedTakingsDateChange() {
    ggTakings->CommitChanges();
    SaveTakings();
    LoadTakings();
}

// The range runs from midnight up to, but not including, the next midnight, so a row stamped
// exactly at midnight belongs to one day only.
void TfrmCashUp::LoadTakings() {
    ggTakings->ClearList();
    takings_.clear();
    const QDateTime day = chosenDay(dedTakingsDate);
    if (day.isValid() && data_) {
        try {
            components::ForEachBoundRow(
                data_->qryGeneral,
                {"select ID, DateTime, ClerkID, LocationID, TillID, Takings from tblTakings",
                 "where (DateTime >= :from and DateTime < :to)", "order by ID"},
                {{"from", day}, {"to", day.addDays(1)}}, [&](platform::LocalQuery& q) {
                    auto t = std::make_unique<TakingsStruct>();
                    t->ID = q.field(0).toInt();
                    t->DateTime = q.field(1).toDateTime();
                    t->ClerkID = q.field(2).toInt();
                    t->LocationID = q.field(3).toInt();
                    t->TillID = q.field(4).toInt();
                    // The table holds whole hundredths while the grid edits a double: 12345 is
                    // shown as 123.45, and SaveTakings turns it back.
                    t->Takings = q.field(5).toLongLong() * 0.01;
                    ggTakings->AddTList(uint32_t(t->ID), t.get());
                    takings_.push_back(std::move(t));
                });
        } catch (const std::exception& e) {
            journal(QStringLiteral("Cash up: takings not read: ") + QString::fromUtf8(e.what()));
        }
    }
    ggTakings->SetRows();
}

// Each changed row is handled by itself: one that cannot be saved is journalled, and the others
// are still written.
void TfrmCashUp::SaveTakings() {
    for (const auto& t : takings_) {
        if (!t->changed) continue;
        if (t->ID == 0) {
            runStatement({"delete from tblTakings", "where ID = :id"}, {{"id", t->DeletedID}}, "deleting takings");
            continue;
        }
        // Rounded, not cut, because a decimal amount is seldom exact as a double: 0.29 * 100 comes
        // to 28.999999999999996 and has to be stored as 29.
        const double cents = std::round(t->Takings * 100.0);
        // Amounts of 21,000,000.00 or more, of either sign, are not saved, which keeps the
        // hundredths within 32 bits. The negated form catches NaN as well, since a comparison with
        // NaN is false.
        if (!(std::fabs(cents) < 2.1e9)) {
            journal(QStringLiteral("Cash up: takings of row %1 are out of range, not saved").arg(t->ID));
            continue;
        }
        runStatement({"update tblTakings", "set Takings = :amount, ClerkID = :clerk, LocationID = :location",
                      "where ID = :id"},
                     {{"amount", qlonglong(cents)}, {"clerk", t->ClerkID}, {"location", t->LocationID}, {"id", t->ID}},
                     "saving takings");
    }
}

void OpenCashUpDialog(QWidget* owner) {
    // SQL mode's cash-up is the suite's own program, which the main
    // window's command starts: the dialog is not used there.
    if (tillstore::SqlModeActive()) return;
    // Whatever modal window is open, this dialog or another, is brought forward and no new dialog
    // is made.
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
        return;
    }
    auto* dialog = new TfrmCashUp(owner);
    // The dialog deletes itself once closed, so the pointer must not be used after exec(). The
    // event loop of exec() also drives the timer of the card tip walk.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->exec();
}

} // namespace reports::cashup
