/*
 * Builds and runs the dialog that edits one stock movement, from loading it into widgets to
 * writing it back. SetTransfer keeps the caller's pointers and calls LoadTransfer, which fills the
 * combos and reads the items into items_; the grid holds raw pointers to those items and edits
 * them in place through the callbacks set in wireGrid. Store compares the widgets with a copy of
 * the movement, saves what differs and assigns the copy back at the end. Quantities stay in base
 * units throughout, and the unit choice changes just how they are shown and typed. The grid list
 * has to be emptied before items_ is, and location_ must be set before loading, since it decides
 * the direction.
 */
#include "setup/tills/fTransfer.h"

#include <cmath>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "platform/clock.h"
#include "platform/cp1252.h"
#include "platform/money.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "services/mainstate.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/saleamounts.h"
#include "tillstore/tillrecords.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;

namespace {

// A QPointer turns null by itself when the dialog is destroyed, so Instance() gives null rather
// than a dangling pointer.
QPointer<TfrmTransfer>& instanceTransfer() {
    static QPointer<TfrmTransfer> p;
    return p;
}
TransferItemStruct* itemOf(void* p) { return static_cast<TransferItemStruct*>(p); }
// Read failures go to the journal without a message box, so the form still opens with whatever
// could be read.
void report(const QString& what, const std::exception& e) {
    services::PostActivityLine(what + QString::fromUtf8(e.what()), platform::JournalOnly);
}
// Clears all 51 bytes and copies at most 50, so the last byte stays a terminator and no tail of a
// longer earlier label remains. The cut is made after conversion to CP1252, where one character is
// one byte.
void setLabel(char* field, const QString& text) {
    std::fill(field, field + 51, '\0');
    const QByteArray t = platform::toCp1252(text).left(50);
    std::copy(t.begin(), t.end(), field);
}
QString label(const char* field) { return platform::fromCp1252(QByteArray(field, int(qstrnlen(field, 51)))); }
// Gives 0 for no selection or no attached data, the same value as the rows for no clerk, an
// external location and base units. The mask keeps results between 0 and 65535.
int32_t chosen(const QComboBox* box) {
    if (box->currentIndex() < 0) return 0;
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? int32_t(d->ID & 0xFFFF) : 0;
}
// These indexes must match the order of the AddCellComponent calls in wireGrid; a column inserted
// there shifts the ones after it.
constexpr int ColIngredient = 0, ColBase = 1, ColTransfer = 2, ColUnits = 3, ColValue = 4;

} // namespace

// A new movement is dated today at midnight by the platform clock, the same midnight form Store
// builds from the date field, so leaving the date alone does not count as a change.
TransferStruct::TransferStruct()
    : Notes(QStringLiteral(" ")),
      DateTime(platform::toDateTimeValue(QDateTime(platform::clock().now().date(), QTime(0, 0)))),
      Code(QStringLiteral(" ")) {}

localdb::TransferData TransferStruct::Data() const {
    localdb::TransferData d;
    // Inactive means deleted after being stored: Key 0 with ID 12 gives 0. Key 0 with ID 0 still
    // gives 1, because a movement that has no row yet cannot have been deleted from the table.
    d.Active = Key != 0 || ID == 0 ? 1 : 0;
    d.ID = ID;
    d.Notes = Notes.left(255);
    d.DateTime = DateTime;
    d.ToLocationID = ToLocationID;
    d.FromLocationID = FromLocationID;
    d.ClerkID = ClerkID;
    d.Code = Code.left(50);
    d.State = State;
    d.Stocktake = Stocktake;
    return d;
}

localdb::TransferItemStruct TransferItemStruct::Data() const {
    localdb::TransferItemStruct d;
    // An item without an ingredient is written inactive just like a deleted one, since live()
    // needs both a key and an ingredient.
    d.Active = live() ? 1 : 0;
    d.ID = ID;
    d.TransferID = TransferID;
    d.IngredientID = IngredientID;
    d.Quantity = int32_t(Quantity);
    d.Variance = Variance;
    return d;
}

TfrmTransfer* TfrmTransfer::Instance() { return instanceTransfer().data(); }

TfrmTransfer::TfrmTransfer(QWidget* owner, localdb::LocalData* data) : components::TfrmDialog(owner), data_(data) {
    setObjectName(QStringLiteral("frmTransfer"));
    setWindowTitle(QStringLiteral("Add/Modify stock movements"));
    instanceTransfer() = this;
    // The buffer must have its full size before the grid asks for text, because the text cells cut
    // to its size less one.
    cellText_ = QByteArray(64, '\0');
    buildForm();
    wireGrid();
    ggTransferItems->Loaded();
    // Removes any clicked connection that already has this dialog as receiver. One left in place
    // could close the dialog even when Store refuses; now done(1) follows a successful Store.
    disconnect(cmbOK, &QPushButton::clicked, this, nullptr);
    connect(cmbOK, &QPushButton::clicked, this, [this] {
        if (Store()) done(1);
    });
    resize(560, 480);
    Loaded();
}

TfrmTransfer::~TfrmTransfer() {
    // The grid is a child widget and is destroyed after this class's members, so it must drop its
    // raw item pointers before items_ frees the items.
    ggTransferItems->ClearList();
    // A newer dialog may have registered itself meanwhile; its entry must survive the end of an
    // older one.
    if (instanceTransfer() == this) instanceTransfer() = nullptr;
}

void TfrmTransfer::buildForm() {
    auto* lay = new QVBoxLayout(body());
    auto* top = new QHBoxLayout;
    // Makes a titled box of exclusive radio buttons and stores each button through the given
    // member address. The captions are walked in step with the buttons without a check, so both
    // lists need the same length.
    auto radios = [&](const char* name, const char* title, std::initializer_list<QRadioButton**> buttons,
                      std::initializer_list<const char*> captions) {
        auto* box = new QGroupBox(QLatin1String(title), body());
        box->setObjectName(QLatin1String(name));
        auto* bl = new QHBoxLayout(box);
        auto* group = new QButtonGroup(box);
        auto caption = captions.begin();
        int id = 0;
        for (QRadioButton** b : buttons) {
            *b = new QRadioButton(QLatin1String(*caption++), box);
            group->addButton(*b, id++);
            bl->addWidget(*b);
        }
        return box;
    };
    rgpTransState = radios("rgpTransState", "State", {&rbPending, &rbComplete}, {"Pending", "Complete"});
    rbPending->setChecked(true);
    top->addWidget(rgpTransState);
    rgpTransferType = radios("rgpTransferType", "Transfer", {&rbTransferTo, &rbTransferFrom, &rbStocktake},
                             {"Transfer To", "Transfer From", "Stocktake"});
    rbTransferTo->setChecked(true);
    top->addWidget(rgpTransferType, 1);
    lay->addLayout(top);
    // The clicked signal comes from the user and not from setChecked, which is why SetTransferType
    // calls the handler itself.
    for (QRadioButton* b : {rbTransferTo, rbTransferFrom, rbStocktake})
        connect(b, &QRadioButton::clicked, this, [this] { rgpTransferTypeClick(); });

    auto* form = new QFormLayout;
    dedTransferDate = new QDateEdit(body());
    dedTransferDate->setObjectName(QStringLiteral("dedTransferDate"));
    dedTransferDate->setCalendarPopup(true);
    cbxTransferClerk = new QComboBox(body());
    cbxTransferClerk->setObjectName(QStringLiteral("cbxTransferClerk"));
    edtTransCode = new QLineEdit(body());
    edtTransCode->setObjectName(QStringLiteral("edtTransCode"));
    edtTransCode->setMaxLength(50);
    Label38 = new QLabel(QStringLiteral("Location"), body());
    Label38->setObjectName(QStringLiteral("Label38"));
    cbxTransferLocation = new QComboBox(body());
    cbxTransferLocation->setObjectName(QStringLiteral("cbxTransferLocation"));
    cbxUnits = new QComboBox(body());
    cbxUnits->setObjectName(QStringLiteral("cbxUnits"));
    form->addRow(QStringLiteral("Date"), dedTransferDate);
    form->addRow(QStringLiteral("Clerk"), cbxTransferClerk);
    form->addRow(QStringLiteral("Code"), edtTransCode);
    form->addRow(Label38, cbxTransferLocation);
    form->addRow(QStringLiteral("Units"), cbxUnits);
    lay->addLayout(form);
    // Unlike clicked, currentIndexChanged also fires on changes made by code, including the first
    // item added to an empty combo; LoadTransfer blocks it while filling.
    connect(cbxUnits, &QComboBox::currentIndexChanged, this, [this] { cbxUnitsChange(); });

    PageControl1 = new QTabWidget(body());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    tabTransItems = new QWidget;
    tabTransItems->setObjectName(QStringLiteral("tabTransItems"));
    tabTransNotes = new QWidget;
    tabTransNotes->setObjectName(QStringLiteral("tabTransNotes"));
    PageControl1->addTab(tabTransItems, QStringLiteral("Items"));
    PageControl1->addTab(tabTransNotes, QStringLiteral("Notes"));
    auto* il = new QVBoxLayout(tabTransItems);
    ggTransferItems = new TOvcCustomTable1(tabTransItems);
    ggTransferItems->setObjectName(QStringLiteral("ggTransferItems"));
    il->addWidget(ggTransferItems);
    auto* nl = new QVBoxLayout(tabTransNotes);
    Memo1 = new QPlainTextEdit(tabTransNotes);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    nl->addWidget(Memo1);
    lay->addWidget(PageControl1, 1);
}

int32_t TfrmTransfer::unitChoice() const { return chosen(cbxUnits); }

void TfrmTransfer::wireGrid() {
    TOvcCustomTable1* g = ggTransferItems;
    g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        // The probe serves just to work out the byte offset of IngredientID, through which the
        // grid reads and writes that field directly. The other columns get their values from
        // callbacks.
        TransferItemStruct probe;
        const int ingredient = grid->AddCellComponent(
            QStringLiteral("Ingredient"), components::wpCombobox,
            uint32_t(components::FieldOffset(&probe, &probe.IngredientID)), 90, {}, {}, {},
            [this](TOvcCustomTable1*, uint32_t, void* item, bool& update) {
                update = true;
                if (TransferItemStruct* it = itemOf(item)) ingredientChosen(*it);
            });
        // Ingredient 0 keeps the item from being live, so it is stored inactive and not applied to
        // the quantities on hand.
        grid->AddOnToCellComponent(ingredient, 0, QStringLiteral(" <None>"));
        if (data_) {
            try {
                components::ForEachBoundRow(data_->qryGeneral2, {"select ID, Name from tblIngredients"}, {},
                                            [&](platform::LocalQuery& q) {
                                                grid->AddOnToCellComponent(ingredient, q.field(0).toUInt(),
                                                                           q.field(1).toString());
                                            });
            } catch (const std::exception& e) {
                report(QStringLiteral("Stock movement: ingredients not read: "), e);
            }
        }
        // Value is computed from the quantity and not stored, so its cell has to be redrawn after
        // a quantity edit in the same row.
        auto refreshValue = [](TOvcCustomTable1* sender, uint32_t, void*, uint32_t row, uint32_t) {
            sender->Refresh_Cell(row, ColValue);
        };
        grid->AddCellComponent(
            QStringLiteral("Quantity"), components::wpDWORD, 0, 60, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void* item, int) {
                // The grid gets a pointer and not a value, so the number must sit in a member that
                // outlives the lambda. It holds until the next cell read overwrites it.
                cellWord_ = key && item ? itemOf(item)->Quantity : 0;
                *field = reinterpret_cast<uint8_t*>(&cellWord_);
            },
            [this](TOvcCustomTable1*, uint32_t key, const components::GridCell& cell, void* item) {
                TransferItemStruct* it = itemOf(item);
                // Two columns edit the same Quantity, and each setter ignores calls while the
                // other's unit is chosen. Otherwise a hidden column could overwrite what was typed
                // in the visible one.
                if (!key || !it || unitChoice() != 0) return;
                if (uint32_t(cell.i) != it->Quantity) it->Quantity = uint32_t(cell.i);
            },
            {}, {}, true, {}, 17, false, refreshValue);
        grid->AddCellComponent(
            QStringLiteral("Quantity"), components::wpDouble, 0, 60, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void* item, int) {
                const TransferItemStruct* it = itemOf(item);
                // Shows base units as transfer units: Quantity 30 with TransferUnits 12 gives 2.5.
                // TransferUnits 0 would divide by zero, so the base quantity is shown as it is.
                cellNumber_ = !key || !it ? 0
                              : it->TransferUnits == 0 ? double(it->Quantity)
                                                       : double(it->Quantity) / double(it->TransferUnits);
                *field = reinterpret_cast<uint8_t*>(&cellNumber_);
            },
            [this](TOvcCustomTable1*, uint32_t key, const components::GridCell& cell, void* item) {
                TransferItemStruct* it = itemOf(item);
                if (!key || !it || unitChoice() == 0) return;
                const double x = it->TransferUnits == 0 ? cell.d : cell.d * double(it->TransferUnits);
                // Written as a negated range so that NaN is refused too. A negative value or one
                // from 2 to the power 32 up would not fit uint32_t, and converting it would be
                // undefined; the old quantity stays.
                if (!(x >= 0 && x < 4294967296.0)) return;
                // Fractions of a base unit are dropped: 1.3 transfer units of 12 make 15.6, stored
                // as 15, which then shows as 1.25.
                if (x != double(it->Quantity)) it->Quantity = uint32_t(std::trunc(x));
            },
            {}, {}, true, {}, 17, false, refreshValue);
        // Text cells share one buffer. It is cleared first and one byte is held back, so the text
        // is at most 63 bytes and ends in a zero.
        auto text = [this](uint8_t** field, const QString& t) {
            cellText_.fill('\0');
            const QByteArray b = platform::toCp1252(t).left(cellText_.size() - 1);
            std::copy(b.begin(), b.end(), cellText_.begin());
            *field = reinterpret_cast<uint8_t*>(cellText_.data());
        };
        grid->AddCellComponent(QStringLiteral("Units"), components::wpString, 0, 100, {},
                               [this, text](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                                   const TransferItemStruct* it = itemOf(item);
                                   text(field, !it ? QStringLiteral("Units")
                                                   : label(unitChoice() == 0 ? it->UnitLabel : it->TransferLabel));
                               });
        grid->AddCellComponent(
            QStringLiteral("Value"), components::wpString, 0, 100, {},
            [this, text](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                const TransferItemStruct* it = itemOf(item);
                // Rounded to four decimals before formatting: 3 at a cost of 1.23456 is 3.70368
                // and becomes 3.7037.
                const double value = it ? std::round(double(it->Quantity) * it->Cost * 10000.0) / 10000.0 : 0.0;
                text(field, tillstore::FormatCurrency(value));
            });
    };
    // Key 1 marks the item as not deleted, and several new items may share it; ID 0 is what shows
    // that it has no row yet. The pointer handed to the grid stays good when items_ grows, because
    // the vector moves the owning pointers and not the items.
    g->OnAdd = [this](TOvcCustomTable1*, uint32_t& key, void*& item) {
        auto it = std::make_unique<TransferItemStruct>();
        it->Key = 1;
        it->changed = true;
        key = 1;
        item = it.get();
        items_.push_back(std::move(it));
    };
    // The item stays in items_ with its ID, so Store can still write it as inactive. Erasing it
    // here would leave its stored row as it was.
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (TransferItemStruct* it = itemOf(item)) {
            it->Key = 0;
            it->changed = true;
        }
    };
    g->OnFlagUpdate = [](uint32_t, void* item, int) {
        // Store skips unchanged items unless the movement is being completed, so each edit must
        // leave this mark.
        if (TransferItemStruct* it = itemOf(item)) it->changed = true;
        return true;
    };
}

// Expects IngredientID to hold the new choice already. Labels, units and cost are copied into the
// item so that drawing a cell needs no query.
void TfrmTransfer::ingredientChosen(TransferItemStruct& item) {
    if (!data_) return;
    try {
        components::ForEachBoundRow(
            data_->qryGeneral2,
            {"select UnitLabel, TransferLabel, TransferUnits, Cost from tblIngredients", "where ID = :id"},
            {{"id", item.IngredientID}}, [&](platform::LocalQuery& q) {
                setLabel(item.UnitLabel, q.field(0).toString());
                setLabel(item.TransferLabel, q.field(1).toString());
                item.TransferUnits = q.field(2).toUInt();
                item.Cost = q.field(3).toDouble();
            });
    } catch (const std::exception& e) {
        report(QStringLiteral("Stock movement: ingredient not read: "), e);
    }
    // The active row counts one higher than the row Refresh_Row takes: active row 3 refreshes row
    // 2. Below 1 there is nothing to refresh.
    if (ggTransferItems->ActiveRow() >= 1) ggTransferItems->Refresh_Row(uint32_t(ggTransferItems->ActiveRow() - 1));
}

// Keeps both pointers without copying, so the movement and the location store must outlive their
// use by the dialog.
bool TfrmTransfer::SetTransfer(int32_t location, TransferStruct* transfer, const tillstore::ListStruct* areas) {
    if (!transfer) return false;
    location_ = location;
    transfer_ = transfer;
    areas_ = areas;
    if (transfer->State != 0) {
        for (QWidget* w : {static_cast<QWidget*>(rgpTransferType), static_cast<QWidget*>(rgpTransState),
                           static_cast<QWidget*>(cbxTransferLocation), static_cast<QWidget*>(Memo1)})
            w->setEnabled(false);
        // Each column has an access of its own, so the columns are locked as well as the grid.
        for (auto& col : ggTransferItems->ColumnList) col->Access = components::otxReadOnly;
        ggTransferItems->Access = components::otxReadOnly;
        for (QWidget* b : {static_cast<QWidget*>(ggTransferItems->btnAdd), static_cast<QWidget*>(ggTransferItems->btnDelete)})
            if (b) b->hide();
        if (ggTransferItems->mnuAdd) ggTransferItems->mnuAdd->setVisible(false);
        if (ggTransferItems->mnuDelete) ggTransferItems->mnuDelete->setVisible(false);
    }
    LoadTransfer();
    return true;
}

// The buttons are exclusive; with neither of the last two checked the type is 0, a transfer to
// another location.
int TfrmTransfer::TransferType() const { return rbStocktake->isChecked() ? 2 : rbTransferFrom->isChecked() ? 1 : 0; }

void TfrmTransfer::SetTransferType(int type) {
    (type == 2 ? rbStocktake : type == 1 ? rbTransferFrom : rbTransferTo)->setChecked(true);
    rgpTransferTypeClick();
}

// A stocktake concerns the own location alone, so the other location is hidden.
void TfrmTransfer::rgpTransferTypeClick() {
    const bool shown = TransferType() != 2;
    Label38->setVisible(shown);
    cbxTransferLocation->setVisible(shown);
}

void TfrmTransfer::LoadTransfer() {
    if (!transfer_) return;
    const TransferStruct& t = *transfer_;
    dedTransferDate->setDate(platform::fromDateTimeValue(t.DateTime).date());
    // Units and clerks are filled once, so a second load keeps the unit the user chose.
    if (cbxUnits->count() == 0) {
        const QSignalBlocker b(cbxUnits);
        tillstore::AddComboBoxItem(cbxUnits, QStringLiteral("Base"), 0);
        tillstore::AddComboBoxItem(cbxUnits, QStringLiteral("Transfer"), 1);
        cbxUnits->setCurrentIndex(0);
    }
    if (cbxTransferClerk->count() == 0) {
        tillstore::AddComboBoxItem(cbxTransferClerk, QStringLiteral(" <None>"), 0);
        if (data_) {
            try {
                // The lock is held across both the delete and the read, so other holders of it
                // cannot change the clerks between the two.
                std::lock_guard<std::recursive_mutex> lock(services::MainState().clerksLock);
                // A clerk row without a number is no clerk: it goes.
                components::ExecBound(data_->qryGeneral2, {"delete from Clerks", "where ID = 0"});
                components::ForEachBoundRow(data_->qryGeneral2, {"select ID, Name from Clerks", "order by ID"}, {},
                                            [&](platform::LocalQuery& q) {
                                                tillstore::AddComboBoxItem(cbxTransferClerk, q.field(1).toString(),
                                                                           q.field(0).toInt());
                                            });
            } catch (const std::exception& e) {
                report(QStringLiteral("Stock movement: clerks not read: "), e);
            }
        }
    }
    // A clerk missing from the list gives a negative index, raised here to 0, the row for none.
    cbxTransferClerk->setCurrentIndex(std::max(tillstore::ComboBoxIndexOfID(cbxTransferClerk, t.ClerkID), 0));
    edtTransCode->setText(t.Code);
    // The attached ID objects are freed while the rows still lead to them; after clear() they
    // could no longer be reached.
    components::FreeListItemObjects(cbxTransferLocation);
    cbxTransferLocation->clear();
    tillstore::AddComboBoxItem(cbxTransferLocation, QStringLiteral(" <External>"), 0);
    if (areas_) {
        int32_t cursor;
        areas_->First(cursor);
        while (uint8_t* p = areas_->Next(cursor)) {
            const tillstore::AreaStruct a(platform::ByteView(p, tillstore::AreaStruct::Size));
            // Number 0 is taken by the external row, and a location cannot exchange stock with
            // itself.
            if (a.number() != 0 && a.number() != location_) tillstore::AddComboBoxItem(cbxTransferLocation, a.name(), a.number());
        }
    }
    auto choose = [this](int32_t id) {
        cbxTransferLocation->setCurrentIndex(std::max(tillstore::ComboBoxIndexOfID(cbxTransferLocation, id), 0));
    };
    // The direction is seen from location_. With location_ 3, a movement from 7 to 3 loads as
    // Transfer From with 7 chosen; one from 3 to 0 loads as Transfer To with the external row.
    if (t.Stocktake) {
        SetTransferType(2);
        choose(0);
    } else if (t.ToLocationID == location_) {
        SetTransferType(1);
        choose(t.FromLocationID);
    } else {
        SetTransferType(0);
        choose(t.ToLocationID);
    }
    (t.State != 0 ? rbComplete : rbPending)->setChecked(true);
    Memo1->setPlainText(t.Notes);

    // The grid lets go of its pointers before the items they point to are freed.
    ggTransferItems->ClearList();
    items_.clear();
    if (data_ && t.ID != 0) {
        try {
            // Cost, labels and units come from the ingredient as it is now, so an old movement
            // shows its value at the present cost. The inner join leaves out items whose
            // ingredient row no longer exists.
            components::ForEachBoundRow(
                data_->qryGeneral2,
                {"select i.ID, i.TransferID, i.IngredientID, i.Quantity, i.Variance, g.Cost, g.UnitLabel, "
                 "g.TransferLabel, g.TransferUnits",
                 "from tblTransferItem i join tblIngredients g on g.ID = i.IngredientID", "where i.TransferID = :id",
                 "order by i.ID"},
                {{"id", t.ID}}, [&](platform::LocalQuery& q) {
                    auto it = std::make_unique<TransferItemStruct>();
                    it->ID = q.field(0).toInt();
                    it->Key = uint32_t(it->ID);
                    it->TransferID = q.field(1).toInt();
                    it->IngredientID = q.field(2).toInt();
                    // Undoes the int32_t cast in Data(): a stored -1 comes back as 4294967295.
                    it->Quantity = uint32_t(q.field(3).toLongLong());
                    it->Variance = q.field(4).toInt();
                    it->Cost = q.field(5).toDouble();
                    setLabel(it->UnitLabel, q.field(6).toString());
                    setLabel(it->TransferLabel, q.field(7).toString());
                    it->TransferUnits = q.field(8).toUInt();
                    // The raw pointer is taken before the move, which would leave the local
                    // pointer null.
                    ggTransferItems->AddTList(it->Key, it.get());
                    items_.push_back(std::move(it));
                });
        } catch (const std::exception& e) {
            report(QStringLiteral("Stock movement: items not read: "), e);
        }
    }
    // Settles which quantity column is hidden, since the combo's own signal was blocked while it
    // was filled.
    cbxUnitsChange();
    ggTransferItems->SetRows();
}

void TfrmTransfer::cbxUnitsChange() {
    for (uint32_t c : {ColBase, ColTransfer, ColUnits, ColValue})
        if (int(c) < ggTransferItems->ColCount()) ggTransferItems->Refresh_Col(c);
    // Before the columns are defined there is nothing to switch, and indexing ColumnList would run
    // past its end.
    if (ggTransferItems->ColCount() <= ColTransfer) return;
    const bool base = unitChoice() == 0;
    // The column about to be shown takes the width of the one being hidden, at least 60. If the
    // user widened the base column to 110, the transfer column appears at 110 too.
    const int width = std::max(ggTransferItems->ColWidth(base ? ColTransfer : ColBase), 60);
    auto& cols = ggTransferItems->ColumnList;
    // Both the column record and the table view are set, so the grid's own state agrees with what
    // is on screen.
    cols[ColBase]->Hidden = !base;
    cols[ColTransfer]->Hidden = base;
    ggTransferItems->SetColWidth(base ? ColBase : ColTransfer, width);
    if (QTableView* v = ggTransferItems->view()) {
        v->setColumnHidden(ColBase, !base);
        v->setColumnHidden(ColTransfer, base);
    }
}

void TfrmTransfer::message(const QString& text) {
    if (ShowMessage) ShowMessage(text);
    else QMessageBox::warning(this, TranslateText("Error"), text);
}

bool TfrmTransfer::Store() {
    if (!transfer_ || !data_) return false;
    const QString code = edtTransCode->text();
    if (code.isEmpty()) {
        message(TranslateText("Please, enter a transfer code"));
        edtTransCode->setFocus();
        return false;
    }
    platform::LocalQuery& q = data_->qryGeneral2;
    bool taken = false;
    try {
        // Compares the code cut to 50 characters, the form in which it is stored. The ID test lets
        // a movement keep its own code; a new one has ID 0 and is checked against the other rows.
        components::ForEachBoundRow(q, {"select ID from tblTransfer", "where Code = :code and ID <> :id"},
                                    {{"code", code.left(50)}, {"id", transfer_->ID}},
                                    [&](platform::LocalQuery&) { taken = true; });
    } catch (const std::exception& e) {
        report(QStringLiteral("Stock movement: codes not read: "), e);
    }
    if (taken) {
        message(TranslateText("Transfer code already exists."));
        edtTransCode->setFocus();
        return false;
    }
    // Comes after the code checks and before items_ is read, so a cell edit it hands over is part
    // of what gets stored.
    ggTransferItems->CommitChanges();

    // The movement as OK leaves it; the caller's copy takes it only once
    // everything is stored.
    TransferStruct t = *transfer_;
    bool changed = false, stateChanged = false;
    // Assigns and marks a change just when the value differs, so an untouched movement with an ID
    // causes no write of its row.
    auto take = [&changed](auto& field, const auto& value) {
        if (field == value) return;
        field = value;
        changed = true;
    };
    // The field holds a date alone, so a movement stored with a time of day is moved to midnight
    // and counts as changed.
    take(t.DateTime, platform::toDateTimeValue(QDateTime(dedTransferDate->date(), QTime(0, 0))));
    take(t.ClerkID, chosen(cbxTransferClerk));
    const int32_t other = chosen(cbxTransferLocation);
    const int type = TransferType();
    take(t.Stocktake, uint8_t(type == 2 ? 1 : 0));
    if (type == 1) {
        take(t.ToLocationID, location_);
        take(t.FromLocationID, other);
    } else {
        // A stocktake takes this branch too, which makes FromLocationID the location being
        // counted.
        take(t.FromLocationID, location_);
        take(t.ToLocationID, other);
    }
    take(t.Code, code.left(50));
    const int32_t state = rbComplete->isChecked() ? 1 : 0;
    // The state box is disabled for a complete movement, so a difference here means pending to
    // complete. Saving a complete movement again therefore does not apply its items a second time.
    if (state != t.State) {
        t.State = state;
        stateChanged = changed = true;
    }
    take(t.Notes, Memo1->toPlainText().left(255));

    bool ok = true;
    try {
        platform::LocalTransaction tx(data_->Database1);
        // A new movement is saved even with nothing changed, because its items need its ID. An ID
        // of 0 coming back means the save failed.
        if (t.ID == 0 || changed) {
            const int32_t id = localdb::SaveTransferToDB(q, t.Data());
            ok = id != 0;
            t.ID = id;
            t.Key = uint32_t(id);
        }
        // Taken after the save, so it carries the new ID and the new state into the item updates.
        const localdb::TransferData stored = t.Data();
        for (size_t i = 0; ok && i < items_.size(); ++i) {
            TransferItemStruct& it = *items_[i];
            localdb::TransferItemStruct row = it.Data();
            // New items hold TransferID 0 until here; the movement's ID may have been made a
            // moment ago.
            row.TransferID = t.ID;
            // A stocktake being completed waits: its rows are saved once, after the quantities are
            // applied, so that a Variance set on the row by that step is stored. In other cases a
            // changed item is saved first.
            if (it.changed && !(stateChanged && t.Stocktake)) ok = localdb::SaveTransferItemToDB(q, row);
            if (ok && stateChanged) {
                // A deleted item must not move stock, yet in a stocktake its row is still saved
                // below, so the deletion is recorded.
                if (it.live()) ok = localdb::ApplyTransferItemQOH(q, stored, row);
                if (ok && t.Stocktake) ok = localdb::SaveTransferItemToDB(q, row);
            }
            it.Variance = row.Variance;
        }
        if (ok) tx.commit();
    } catch (const std::exception& e) {
        report(QStringLiteral("Stock movement not saved: "), e);
        ok = false;
    }
    // Reached both by a save that reported failure and by an exception; t is dropped, so a new
    // movement still has ID 0 and the next OK inserts it afresh.
    if (!ok) {
        services::PostActivityLine(QStringLiteral("Stock movement not saved: ") + t.Code, platform::Listed);
        message(TranslateText(components::SaveFailedText));
        return false;
    }
    *transfer_ = t;
    return true;
}

} // namespace setup::tills
