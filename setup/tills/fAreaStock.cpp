// The stock pages of a location: quantities on hand and stock movements,
// read from and written to the local tables at once.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "components/gridcells.h"
#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/stockrows.h"
#include "platform/settings.h"
#include "platform/settingsgroup.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "services/mainstate.h"
#include "setup/tills/fArea.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/tillrecords.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::AreaStruct;

namespace {

// Views the record at p as an AreaStruct of AreaStruct::Size bytes, so p must point to a whole
// record and not be null.
AreaStruct areaAreaStock(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

// Gives 0 both for an empty selection and for an entry whose attached ID is 0, such as " <None>"
// or " <External>". A caller that must tell these apart has to test currentIndex() first, as
// fillStockFilters does for the location.
int32_t selectedIdAreaStock(const QComboBox* box) {
    if (box->currentIndex() < 0) return 0;
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? d->ID : 0;
}

// Used in the catch blocks of the database work here: the failure becomes a line in the activity
// list and goes no further, so the caller carries on with whatever was read.
void report(const QString& what, const std::exception& e) {
    services::PostActivityLine(what + QString::fromUtf8(e.what()), platform::Listed);
}

} // namespace

QString TfrmArea::stockStateKey() const { return FormStateKey() + QStringLiteral("\\TfrmArea"); }

// Only fills stockState_; the widgets may not exist yet. A value absent from the settings leaves
// its field unset, so that the page builders and fillStockFilters can tell "never stored" from a
// stored 0 and keep their own defaults.
void TfrmArea::readStockState() {
    platform::SettingsReadGroup reads(platform::SettingsRoot::User);
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = stockStateKey();
    auto number = [&](const char* name) { return user.readInteger(key, QString::fromLatin1(name)); };
    stockState_.category = number("cbxCategory");
    stockState_.units = number("cbxUnits");
    stockState_.clerk = number("cbxTransferClerk");
    stockState_.location = number("cbxTransferLocation");
    stockState_.pageWidth = number("pgeAreas.Width");
    if (auto v = number("chkFamilyOnly")) stockState_.familyOnly = *v != 0;
    if (auto v = number("mniTransPending")) stockState_.defaultPending = *v != 0;
}

// The values of a page are written only if that page was built. Its widgets do not exist before
// that, and skipping them leaves the settings from an earlier session as they were.
void TfrmArea::writeStockState() const {
    // Failures to keep the state are of no consequence to the dialog.
    platform::SettingsStore& user = platform::SettingsStore::user();
    const QString key = stockStateKey();
    auto put = [&](const char* name, int32_t value) { user.writeInteger(key, QString::fromLatin1(name), value); };
    if (pgeAreas) put("pgeAreas.Width", pgeAreas->width());
    if (qohPage.built()) {
        put("cbxCategory", selectedIdAreaStock(cbxCategory.get()));
        put("cbxUnits", selectedIdAreaStock(cbxUnits.get()));
        put("chkFamilyOnly", chkFamilyOnly.get()->isChecked() ? 1 : 0);
    }
    if (transfersPage.built()) {
        put("cbxTransferClerk", selectedIdAreaStock(cbxTransferClerk.get()));
        put("cbxTransferLocation", selectedIdAreaStock(cbxTransferLocation.get()));
        // One value is enough for both menu entries, because "Complete" is always set to the
        // opposite of "Pending".
        put("mniTransPending", mniTransPending.get()->isChecked() ? 1 : 0);
    }
}

void TfrmArea::buildQOHPage() {
    auto* lay = new QVBoxLayout(tabQOH);
    auto* filters = new QGroupBox(QStringLiteral("Filters"), tabQOH);
    auto* fl = new QHBoxLayout(filters);
    cbxCategory = new QComboBox(filters);
    cbxCategory->setObjectName(QStringLiteral("cbxCategory"));
    chkFamilyOnly = new QCheckBox(QStringLiteral("Load only family items"), filters);
    chkFamilyOnly->setObjectName(QStringLiteral("chkFamilyOnly"));
    cbxUnits = new QComboBox(filters);
    cbxUnits->setObjectName(QStringLiteral("cbxUnits"));
    // Only the check box can be restored here. The two combo boxes are still empty, and a stored
    // ID can be selected only once fillStockFilters has added the items.
    if (stockState_.familyOnly) chkFamilyOnly->setChecked(*stockState_.familyOnly);
    fl->addWidget(new QLabel(QStringLiteral("Category"), filters));
    fl->addWidget(cbxCategory);
    fl->addWidget(chkFamilyOnly);
    fl->addWidget(new QLabel(QStringLiteral("Units"), filters));
    fl->addWidget(cbxUnits);
    lay->addWidget(filters);
    ggQOH = new TOvcCustomTable1(tabQOH);
    ggQOH->setObjectName(QStringLiteral("ggQOH"));
    lay->addWidget(ggQOH, 1);
}

void TfrmArea::buildTransfersPage() {
    auto* lay = new QVBoxLayout(tabTransfers);
    auto* filters = new QGroupBox(QStringLiteral("Filters"), tabTransfers);
    // Two rows: the date and states above the location and clerk, so that
    // the page fits the dialog's width.
    auto* fl = new QGridLayout(filters);
    dedTransferDate = new QDateEdit(QDate::currentDate(), filters);
    dedTransferDate->setObjectName(QStringLiteral("dedTransferDate"));
    dedTransferDate->setCalendarPopup(true);
    chkTPending = new QCheckBox(QStringLiteral("Pending"), filters);
    chkTPending->setObjectName(QStringLiteral("chkTPending"));
    chkTComplete = new QCheckBox(QStringLiteral("Complete"), filters);
    chkTComplete->setObjectName(QStringLiteral("chkTComplete"));
    chkStocktakes = new QCheckBox(QStringLiteral("Stocktakes"), filters);
    chkStocktakes->setObjectName(QStringLiteral("chkStocktakes"));
    chkTPending->setChecked(true);
    chkTComplete->setChecked(true);
    cbxTransferLocation = new QComboBox(filters);
    cbxTransferLocation->setObjectName(QStringLiteral("cbxTransferLocation"));
    cbxTransferClerk = new QComboBox(filters);
    cbxTransferClerk->setObjectName(QStringLiteral("cbxTransferClerk"));
    fl->addWidget(new QLabel(QStringLiteral("Date"), filters), 0, 0);
    fl->addWidget(dedTransferDate, 0, 1);
    fl->addWidget(chkTPending, 0, 2);
    fl->addWidget(chkTComplete, 0, 3);
    fl->addWidget(chkStocktakes, 0, 4);
    fl->addWidget(new QLabel(QStringLiteral("Location"), filters), 1, 0);
    fl->addWidget(cbxTransferLocation, 1, 1);
    fl->addWidget(new QLabel(QStringLiteral("Clerk"), filters), 1, 2);
    fl->addWidget(cbxTransferClerk, 1, 3, 1, 2);
    fl->setColumnStretch(5, 1);
    lay->addWidget(filters);
    ggTransfers = new TOvcCustomTable1(tabTransfers);
    ggTransfers->setObjectName(QStringLiteral("ggTransfers"));
    lay->addWidget(ggTransfers, 1);
    // An action made by addAction has the menu as its parent. wireTransfers relies on this to find
    // the menu again through mniTransPending->parent(), so the actions must not be given another
    // parent.
    auto* menu = new QMenu(QStringLiteral("Default State"), this);
    mniTransPending = menu->addAction(TranslateText("Pending"));
    mniTransPending->setObjectName(QStringLiteral("mniTransPending"));
    mniTransComplete = menu->addAction(TranslateText("Complete"));
    mniTransComplete->setObjectName(QStringLiteral("mniTransComplete"));
    for (QAction* a : {mniTransPending.get(), mniTransComplete.get()}) a->setCheckable(true);
    // With nothing stored, new movements start as pending. ggTransfersAdd reads these two entries
    // when it creates a movement.
    mniTransPending->setChecked(stockState_.defaultPending.value_or(true));
    mniTransComplete->setChecked(!mniTransPending->isChecked());
}

void TfrmArea::wireQOH() {
    TOvcCustomTable1* q = ggQOH;
    q->Access = components::otxReadOnly;
    q->OnInitData = [](TOvcCustomTable1*) {};
    // Puts the text of a cell into cellText_ and returns a pointer into it. The buffer is replaced
    // on each call and is shared with the movements grid, so a pointer holds good only until the
    // next cell is asked for. Text is cut to 51 characters to fit the 52 bytes that the columns
    // declare.
    auto text = [this](const QString& s) {
        cellText_ = QByteArray(52, '\0');
        platform::ByteView(cellText_).setText(0, 51, s.left(51));
        return reinterpret_cast<uint8_t*>(cellText_.data());
    };
    auto row = [](void* item) { return static_cast<const QOHStruct*>(item); };
    q->OnDefineColumns = [this, text, row](TOvcCustomTable1* grid) {
        auto col = [&](const char* heading, std::function<QString(const QOHStruct*)> f) {
            // Only "Ingredient" begins with 'I', so it alone gets 130 and the other columns get
            // 100. A new heading with that initial would be widened too.
            grid->AddCellComponent(QString::fromLatin1(heading), components::wpString, 0, heading[0] == 'I' ? 130 : 100,
                                   {},
                                   [text, f, row](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                                       *field = text(f(row(item)));
                                   },
                                   {}, {}, {}, false, [](uint32_t, void*) { return true; }, 52);
        };
        col("Ingredient", [](const QOHStruct* r) { return r ? r->Name : QString(); });
        // Units ID 1 is "Transfer": the base quantity is divided by TransferUnits and shown with
        // six decimals. With QOH 30 and TransferUnits 12 the cell reads 2.500000; with
        // TransferUnits 0 the divisor becomes 1, which avoids a division by zero. "Base" shows the
        // plain integer 30.
        col("QOH", [this](const QOHStruct* r) {
            if (!r) return QStringLiteral("0");
            if (selectedIdAreaStock(cbxUnits) == 1)
                return QString::number(double(r->QOH) / (r->TransferUnits ? r->TransferUnits : 1), 'f', 6);
            return QString::number(r->QOH);
        });
        col("Units", [this](const QOHStruct* r) {
            if (!r) return QStringLiteral("Units");
            return selectedIdAreaStock(cbxUnits) == 1 ? r->TransferLabel : r->UnitLabel;
        });
        // The value is worked out from the base quantity whichever unit is selected. A QOH of 30
        // at a Cost of 0.25 gives 7.5, which is rounded to 750 hundredths for the formatter.
        col("Value", [](const QOHStruct* r) {
            const double v = r ? r->QOH * r->Cost : 0.0;
            return components::FormatHundredthsCurrency(int32_t(qRound64(v * 100.0)));
        });
    };
    q->OnFlagUpdate = [](uint32_t, void*, int) { return true; };
    // A change of unit alters only how the loaded rows are drawn, so a refresh will do. Category
    // and family change which rows are selected and need LoadQOH. Those two use activated and
    // clicked, which setCurrentIndex and setChecked do not emit, so filling or restoring the
    // filters starts no load.
    connect(cbxUnits, &QComboBox::currentIndexChanged, this, [this] { ggQOH->Refresh_All(); });
    connect(cbxCategory, &QComboBox::activated, this, [this] { LoadQOH(); });
    connect(chkFamilyOnly, &QCheckBox::clicked, this, [this] { LoadQOH(); });
}

void TfrmArea::wireTransfers() {
    auto text = [this](const QString& s) {
        cellText_ = QByteArray(52, '\0');
        platform::ByteView(cellText_).setText(0, 51, s.left(51));
        return reinterpret_cast<uint8_t*>(cellText_.data());
    };
    TOvcCustomTable1* t = ggTransfers;
    t->Access = components::otxReadOnly;
    t->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Modify");
    };
    auto transfer = [](void* item) { return static_cast<const TransferStruct*>(item); };
    // Turns a location number into its name. 0 is the outside world, not a record. Other numbers
    // must lie below Capacity() and the record found must carry the same number, otherwise "
    // <None>" is shown. A deleted or unknown location therefore never borrows another one's name.
    auto locationName = [this](int32_t n) {
        if (n == 0) return QStringLiteral("<External>");
        if (ws_.Areas() && n > 0 && n < ws_.Areas()->Capacity())
            if (uint8_t* p = ws_.Areas()->FindRecord(uint32_t(n)); p && areaAreaStock(p).number() == n) return areaAreaStock(p).name();
        return QStringLiteral(" <None>");
    };
    t->OnDefineColumns = [this, text, transfer, locationName](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("ID"), components::wpPrimary, 0, 0);
        auto col = [&](const char* heading, std::function<QString(const TransferStruct*)> f) {
            grid->AddCellComponent(
                TranslateText(heading), components::wpString, 0, 100, {},
                [text, f, transfer](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                    *field = text(item ? f(transfer(item)) : QString());
                },
                {}, {}, {}, false, [](uint32_t, void*) { return true; }, 52);
        };
        col("Code", [](const TransferStruct* r) { return r->Code; });
        col("To location", [locationName](const TransferStruct* r) { return locationName(r->ToLocationID); });
        col("From location", [locationName](const TransferStruct* r) { return locationName(r->FromLocationID); });
        // The name comes from the clerk filter's own items, not from a query, so the filter has to
        // be filled before rows are drawn; pgeAreasChange keeps that order. A clerk who is not in
        // the list shows as " <None>".
        col("Clerk", [this](const TransferStruct* r) {
            if (r->ClerkID == 0) return QStringLiteral(" <None>");
            const int i = tillstore::ComboBoxFindID(cbxTransferClerk, r->ClerkID);
            return i >= 0 ? cbxTransferClerk->itemText(i) : QStringLiteral(" <None>");
        });
        col("State", [](const TransferStruct* r) { return r->State ? QStringLiteral("Complete") : QStringLiteral("Pending"); });
    };
    // The grid expects the new row back through id and item, while ggTransfersAdd returns nothing.
    // It signals success by appending to transferRows_ and setting pendingNew_. Without that flag,
    // a cancelled dialog would hand the grid the last existing row a second time. A null item with
    // id 0 means nothing was added.
    t->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        ggTransfersAdd();
        if (!transferRows_.empty() && transferRows_.back()->Key != 0 && pendingNew_) {
            id = transferRows_.back()->Key;
            item = transferRows_.back().get();
        }
        pendingNew_ = false;
    };
    t->OnDefault = [this](TOvcCustomTable1*, uint32_t, void*) { ggTransfersDefault(); };
    t->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
        if (item) ggTransfersDelete(static_cast<TransferStruct*>(item));
    };
    t->OnFlagUpdate = [](uint32_t, void*, int) { return true; };

    auto reload = [this] { LoadTransfers(); };
    connect(dedTransferDate, &QDateEdit::userDateChanged, this, reload);
    connect(cbxTransferLocation, &QComboBox::activated, this, reload);
    connect(cbxTransferClerk, &QComboBox::activated, this, reload);
    // With both states unticked LoadTransfers would add no state condition and list everything,
    // against what the boxes show. Ticking both again keeps boxes and list in agreement.
    // setChecked does not emit clicked, so this handler is not entered again and the list loads
    // once.
    auto states = [this] {
        if (!chkTPending->isChecked() && !chkTComplete->isChecked()) {
            chkTPending->setChecked(true);
            chkTComplete->setChecked(true);
        }
        LoadTransfers();
    };
    connect(chkTPending, &QCheckBox::clicked, this, states);
    connect(chkTComplete, &QCheckBox::clicked, this, states);
    connect(chkStocktakes, &QCheckBox::clicked, this, reload);
    // triggered arrives after the clicked action has already toggled, so its new state is the one
    // to oppose. If "Pending" is ticked and "Complete" is clicked, "Complete" is now on and
    // "Pending" is switched off. setChecked does not emit triggered, so the two handlers do not
    // call each other.
    auto invert = [this](QAction* clicked) {
        // The two are always opposite: a click on either inverts both.
        QAction* other = clicked == mniTransPending ? mniTransComplete : mniTransPending;
        other->setChecked(!clicked->isChecked());
    };
    connect(mniTransPending, &QAction::triggered, this, [invert, this] { invert(mniTransPending); });
    connect(mniTransComplete, &QAction::triggered, this, [invert, this] { invert(mniTransComplete); });
    if (QMenu* m = qobject_cast<QMenu*>(mniTransPending->parent())) {
        t->view()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(t->view(), &QWidget::customContextMenuRequested, this,
                [m, t](const QPoint& at) { m->popup(t->view()->mapToGlobal(at)); });
    }
}

// Fills the filters of one page: quantities when qoh is true, movements otherwise. It runs on each
// visit to the page. Categories, units and clerks are added only while their boxes are empty, but
// the locations are rebuilt each time. Stored selections are applied once, after the items they
// refer to have been added.
void TfrmArea::fillStockFilters(bool qoh) {
    if (qoh) {
        if (cbxCategory->count() == 0) {
            tillstore::AddComboBoxItem(cbxCategory, QStringLiteral(" <None>"), 0);
            if (stores_) {
                const ListStruct& s = stores_->store(tillstore::StoreKind::Category);
                int32_t cursor;
                s.First(cursor);
                while (uint8_t* p = s.Next(cursor)) {
                    const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
                    // Number 0 already stands for " <None>" in this box, so a record numbered 0 is
                    // left out.
                    if (c.number() != 0) tillstore::AddComboBoxItem(cbxCategory, c.name(), c.number());
                }
            }
            cbxCategory->setCurrentIndex(0);
        }
        if (cbxCategory->currentIndex() < 0) cbxCategory->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxCategory, 0));
        if (cbxUnits->count() == 0) {
            tillstore::AddComboBoxItem(cbxUnits, QStringLiteral("Base"), 0);
            tillstore::AddComboBoxItem(cbxUnits, QStringLiteral("Transfer"), 1);
        }
        if (cbxUnits->currentIndex() < 0) cbxUnits->setCurrentIndex(0);
        // Stored choices count only on the first fill. On later visits the flag keeps them from
        // overwriting what the user has selected since.
        if (!qohFiltersRestored_) {
            qohFiltersRestored_ = true;
            if (stockState_.category)
                cbxCategory->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxCategory, *stockState_.category));
            if (stockState_.units) cbxUnits->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxUnits, *stockState_.units));
        }
        return;
    }
    if (cbxTransferClerk->count() == 0) {
        // The movement filters need two special IDs: -1 sets no condition at all, while 0 is a
        // real condition that matches movements without a clerk.
        tillstore::AddComboBoxItem(cbxTransferClerk, QStringLiteral(" <All>"), -1);
        tillstore::AddComboBoxItem(cbxTransferClerk, QStringLiteral(" <None>"), 0);
        if (data_) {
            // The lock is held over both the delete and the read, so other holders of clerksLock
            // cannot change the clerks between the two statements.
            std::lock_guard<std::recursive_mutex> lock(services::MainState().clerksLock);
            try {
                // A clerk row without an ID is no clerk: it goes.
                components::ExecBound(data_->qryGeneral2, {"delete from Clerks", "where ID = 0"});
                components::ForEachBoundRow(data_->qryGeneral2, {"select ID, Name from Clerks", "order by ID"}, {},
                                            [this](platform::LocalQuery& q) {
                                                tillstore::AddComboBoxItem(cbxTransferClerk, q.field(1).toString(),
                                                                           q.field(0).toInt());
                                            });
            } catch (const std::exception& e) {
                report(QStringLiteral("Clerks not read: "), e);
            }
        }
    }
    if (cbxTransferClerk->currentIndex() < 0) cbxTransferClerk->setCurrentIndex(0);
    // The list is about to be emptied, so the selected ID is remembered, not the index, which may
    // shift when locations are added or removed. The index test matters: with nothing selected,
    // selectedIdAreaStock gives 0, which would choose " <External>" in place of " <All>".
    int32_t keep = cbxTransferLocation->currentIndex() >= 0 ? selectedIdAreaStock(cbxTransferLocation) : -1;
    if (!transferFiltersRestored_) {
        transferFiltersRestored_ = true;
        if (stockState_.clerk)
            cbxTransferClerk->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxTransferClerk, *stockState_.clerk));
        if (stockState_.location) keep = *stockState_.location;
    }
    // The attached ID objects are released before clear(), since afterwards the items that lead to
    // them are gone.
    components::FreeListItemObjects(cbxTransferLocation);
    cbxTransferLocation->clear();
    tillstore::AddComboBoxItem(cbxTransferLocation, QStringLiteral(" <All>"), -1);
    tillstore::AddComboBoxItem(cbxTransferLocation, QStringLiteral(" <External>"), 0);
    if (ws_.Areas()) {
        int32_t cursor;
        ws_.Areas()->First(cursor);
        while (uint8_t* p = ws_.Areas()->Next(cursor))
            if (areaAreaStock(p).number() != 0) tillstore::AddComboBoxItem(cbxTransferLocation, areaAreaStock(p).name(), areaAreaStock(p).number());
    }
    // This does not emit activated, so rebuilding the list starts no query; pgeAreasChange decides
    // whether to load.
    cbxTransferLocation->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxTransferLocation, keep));
}

// Fills the filters first, because LoadTransfers gives up while a combo box has no selection. Rows
// are then loaded only if the grid is empty. Other methods use this: clearing ggQOH is enough to
// have the quantities read again when its page is next opened. A page whose query found nothing is
// queried again on each visit.
void TfrmArea::pgeAreasChange() {
    QWidget* page = pgeAreas->currentWidget();
    if (page == tabQOH) {
        fillStockFilters(true);
        if (ggQOH->RowList.empty()) LoadQOH();
    } else if (page == tabTransfers) {
        fillStockFilters(false);
        if (ggTransfers->RowList.empty()) LoadTransfers();
    }
}

// Gives the location a zero quantity row for each ingredient that has none. LoadQOH joins
// tblIngredients to tblQOH, so an ingredient without such a row would not appear in the list.
void TfrmArea::EnsureLocationQOHRows(int32_t location) {
    if (!data_) return;
    platform::LocalQuery& q = data_->qryGeneral2;
    // The IDs are collected before anything is inserted, because the reading and the inserts use
    // the same query object.
    std::vector<int32_t> missing;
    try {
        components::ForEachBoundRow(q,
                                    {"select ID from tblIngredients", "where ID not in",
                                     "(select IngredientID from tblQOH where LocationID = :location)"},
                                    {{"location", location}},
                                    [&](platform::LocalQuery& r) { missing.push_back(r.field(0).toInt()); });
        if (missing.empty()) return;
        // All the inserts share one transaction. A failed one throws before commit() is reached,
        // so no partly completed set is committed.
        platform::LocalTransaction tx(data_->Database1);
        for (int32_t ingredient : missing)
            if (!localdb::AddQOHInDB(q, location, ingredient, 0, 0))
                throw platform::LocalTableError(QStringLiteral("the quantity row of ingredient %1 was not added").arg(ingredient));
        tx.commit();
    } catch (const std::exception& e) {
        report(QStringLiteral("Quantities on hand not completed: "), e);
    }
}

// Rebuilds the quantity list from the database for the current location and the chosen filters.
// Does nothing when there is no current location.
void TfrmArea::LoadQOH() {
    uint8_t* p = CurrentArea();
    if (!p) return;
    ggQOH->CommitChanges();
    const AreaStruct a = areaAreaStock(p);
    // The value at 2708 marks whether the quantity rows of this location have been checked. It is
    // 0 at first and set to 1 here, so the search for missing rows is not repeated on each change
    // of filter.
    if (a.bytes().i32(2708) == 0) {
        a.bytes().setI32(2708, 1);
        EnsureLocationQOHRows(a.number());
    }
    const int32_t category = selectedIdAreaStock(cbxCategory);
    // The grid holds plain pointers to the rows that qohRows_ owns, so it must let go of them
    // before they are destroyed.
    ggQOH->ClearList();
    qohRows_.clear();
    if (data_) {
        const bool family = a.familyNumber() != 0;
        QStringList sql{"select i.ID, i.Name, i.Cost, i.UnitLabel, i.TransferUnits, i.TransferLabel, q.QOH",
                        "from tblIngredients i join tblQOH q on q.IngredientID = i.ID",
                        "where q.LocationID = :location"};
        QVariantMap values{{"location", int(a.number())}};
        // The family narrows the list only if the location has one, and then when a category is
        // chosen or the box is ticked. With family 3: category 5 gives the items of category 5
        // within family 3, no category with the box ticked gives all of family 3, and neither
        // gives every ingredient. Without a family the box has no effect.
        const bool byFamily = family && (category != 0 || chkFamilyOnly->isChecked());
        if (byFamily || category != 0) {
            // Keeps the ingredients used in the recipe of at least one matching item. "where 1 =
            // 1" lets each condition below be added with a leading "and", whether one or both
            // apply. The two brackets opened here are closed when the clause is appended.
            QString recipe = QStringLiteral("and i.ID in (select r.IngredientID from tblRecipeItems r where r.PLUID in "
                                            "(select p.ID from tblPLU p where 1 = 1");
            if (category != 0) {
                recipe += QStringLiteral(" and p.CategoryID = :category");
                values[QStringLiteral("category")] = category;
            }
            if (byFamily) {
                recipe += QStringLiteral(" and p.ID in (select f.PLUID from tblPLUFamily f where f.FamilyID = :family)");
                values[QStringLiteral("family")] = int(a.familyNumber());
            }
            sql << recipe + QStringLiteral("))");
        }
        try {
            components::ForEachBoundRow(data_->qryGeneral2, sql, values, [this](platform::LocalQuery& r) {
                auto row = std::make_unique<QOHStruct>();
                row->ID = r.field(0).toInt();
                row->Name = r.field(1).toString().left(50);
                row->Cost = r.field(2).toDouble();
                row->UnitLabel = r.field(3).toString().left(50);
                row->TransferUnits = r.field(4).toInt();
                row->TransferLabel = r.field(5).toString().left(50);
                row->QOH = r.field(6).toInt();
                // The pointer is taken before the move. Moving the unique_ptr leaves the object
                // where it is, so the grid's pointer stays good for as long as qohRows_ keeps the
                // row.
                ggQOH->AddTList(uint32_t(row->ID), row.get());
                qohRows_.push_back(std::move(row));
            });
        } catch (const std::exception& e) {
            report(QStringLiteral("Quantities on hand not read: "), e);
        }
    }
    // Also reached after a failed read, so the grid then shows the rows that were added before the
    // error.
    ggQOH->SetRows();
}

// Reads the movements of one day that go to or from the current location. It needs a selection in
// both combo boxes, so fillStockFilters(false) must have run before.
void TfrmArea::LoadTransfers() {
    uint8_t* p = CurrentArea();
    if (!p || cbxTransferLocation->currentIndex() < 0 || cbxTransferClerk->currentIndex() < 0) return;
    ggTransfers->ClearList();
    transferRows_.clear();
    if (data_) {
        const QDate day = dedTransferDate->date();
        QStringList sql{"select ID, DateTime, ToLocationID, FromLocationID, ClerkID, Code, Notes, State, Stocktake",
                        "from tblTransfer",
                        "where DateTime >= :from and DateTime < :to",
                        "and (ToLocationID = :location or FromLocationID = :location)"};
        // The day runs from midnight up to, but not including, the next midnight. A movement at
        // 23:59:59 belongs to it, and one at 00:00 of the next day does not, so no movement falls
        // on two days.
        QVariantMap values{{"from", QDateTime(day, QTime(0, 0))},
                           {"to", QDateTime(day.addDays(1), QTime(0, 0))},
                           {"location", int(areaAreaStock(p).number())}};
        // This comes on top of the condition on the current location. At location 4 with 7
        // selected, movements from 4 to 7 and from 7 to 4 are listed. Selecting 4 itself narrows
        // nothing, and 0 leaves only movements with the outside.
        if (const int32_t other = selectedIdAreaStock(cbxTransferLocation); other != -1) {
            sql << "and (ToLocationID = :other or FromLocationID = :other)";
            values[QStringLiteral("other")] = other;
        }
        if (const int32_t clerk = selectedIdAreaStock(cbxTransferClerk); clerk != -1) {
            sql << "and ClerkID = :clerk";
            values[QStringLiteral("clerk")] = clerk;
        }
        // State 0 is pending and anything above 0 is complete. With both boxes ticked no condition
        // is needed.
        if (chkTPending->isChecked() && !chkTComplete->isChecked()) sql << "and State = 0";
        if (!chkTPending->isChecked() && chkTComplete->isChecked()) sql << "and State > 0";
        // The box switches between two lists and does not add to one: ticked shows only
        // stocktakes, unticked shows only ordinary movements.
        sql << (chkStocktakes->isChecked() ? "and Stocktake > 0" : "and Stocktake = 0");
        try {
            components::ForEachBoundRow(data_->qryGeneral2, sql, values, [this](platform::LocalQuery& r) {
                auto t = std::make_unique<TransferStruct>();
                t->ID = r.field(0).toInt();
                // A loaded row uses its database ID as Key, which is also the ID the grid knows it
                // by.
                t->Key = uint32_t(t->ID);
                t->DateTime = platform::toDateTimeValue(r.field(1).toDateTime());
                t->ToLocationID = r.field(2).toInt();
                t->FromLocationID = r.field(3).toInt();
                t->ClerkID = r.field(4).toInt();
                t->Code = r.field(5).toString().left(50);
                t->Notes = r.field(6).toString().left(255);
                t->State = r.field(7).toInt();
                t->Stocktake = r.field(8).toInt() != 0 ? 1 : 0;
                ggTransfers->AddTList(t->Key, t.get());
                transferRows_.push_back(std::move(t));
            });
        } catch (const std::exception& e) {
            report(QStringLiteral("Stock movements not read: "), e);
        }
    }
    ggTransfers->SetRows();
}

// Callers must have checked CurrentArea() already, as p is used without a test. The dialog is
// given t itself and not a copy. Both callers take a result of 1 as accepted and drop out on any
// other.
int TfrmArea::runTransferDialog(TransferStruct& t) {
    uint8_t* p = CurrentArea();
    TfrmTransfer dialog(this, data_);
    dialog.SetTransfer(areaAreaStock(p).number(), &t, ws_.Areas());
    return RunTransfer(dialog);
}

// Called from the grid's OnAdd. Each early return leaves pendingNew_ unset, so OnAdd reports that
// nothing was added, and a refused movement is freed with t.
void TfrmArea::ggTransfersAdd() {
    if (!CurrentArea() || !data_) return;
    auto t = std::make_unique<TransferStruct>();
    t->Key = 1;
    t->State = mniTransComplete->isChecked() ? 1 : 0;
    t->Code = localdb::NextTransferCode(data_->qryGeneral2).trimmed().left(50);
    if (runTransferDialog(*t) != 1) return;
    // A completed movement makes the loaded quantities out of date. Emptying the grid makes
    // pgeAreasChange load them again; a pending movement leaves them as they are. The grid is
    // cleared before the rows it points to.
    if (t->State > 0) {
        // (A QOH page never built has nothing loaded to drop.)
        if (qohPage.built()) ggQOH->ClearList();
        qohRows_.clear();
    }
    transferRows_.push_back(std::move(t));
    pendingNew_ = true;
}

void TfrmArea::ggTransfersDefault() {
    auto* t = static_cast<TransferStruct*>(ggTransfers->GetCurrentItem());
    if (!CurrentArea() || !t) return;
    // The dialog works on the row itself, so the old state has to be noted before it opens.
    const int32_t state = t->State;
    if (runTransferDialog(*t) != 1) return;
    // ActiveRow() counts from 1 here while Refresh_Row takes a row counted from 0: active row 3
    // refreshes row 2. The test keeps 0 out, which would wrap to a huge unsigned number.
    if (ggTransfers->ActiveRow() >= 1) ggTransfers->Refresh_Row(uint32_t(ggTransfers->ActiveRow() - 1));
    // Either direction counts, from pending to complete or back, since both affect the quantities.
    // Edits that leave the state alone keep the loaded list.
    if (t->State != state) {
        // (A QOH page never built has nothing loaded to drop.)
        if (qohPage.built()) ggQOH->ClearList();
        qohRows_.clear();
    }
}

// The row object is not freed here. transferRows_ owns it until LoadTransfers next clears the
// list, so the grid's pointer to it stays valid meanwhile.
void TfrmArea::ggTransfersDelete(TransferStruct* t) {
    if (!data_) return;
    t->Key = 0;
    // A result of 0 is taken as failure, which is both listed as an activity and shown to the
    // user.
    if (localdb::SaveTransferToDB(data_->qryGeneral2, t->Data()) == 0) {
        services::PostActivityLine(QStringLiteral("Stock movement not deleted: ") + t->Code, platform::Listed);
        message(windowTitle(), TranslateText(components::SaveFailedText));
    }
}

} // namespace setup::tills
