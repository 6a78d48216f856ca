// A location's active and default price levels, member-type pricing and the
// price-level and keypad change schedules.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>

#include "components/gridcells.h"
#include "components/recordgrid.h"
#include "platform/translate.h"
#include "services/mainstate.h"
#include "setup/tills/fArea.h"
#include "tillstore/attacheddata.h"
#include "tillstore/keypadrecord.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tenderrecords.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::AreaStruct;
using tillstore::TillStruct;

namespace {

AreaStruct areaAreaPrices(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

// Gives 0 for an empty selection, for a row without an attachment and for a row whose ID is 0.
// Callers that must tell these apart test currentIndex() before they call.
int32_t selectedIdAreaPrices(const QComboBox* box) {
    if (box->currentIndex() < 0) return 0;
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? d->ID : 0;
}

// The level number sits in the item's data beside its text, because the row position need not
// equal the level. clbActivePLClickCheck uses it as a bit position in a 16-bit word, so just 0 to
// 15 can be stored.
int levelOf(const QListWidgetItem* item) { return item->data(Qt::UserRole + 1).toInt(); }

const char* const Days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

} // namespace

// ---------------------------------------------------------------- levels

void TfrmArea::addDiscountLevelItems(QComboBox* box, int level) {
    if (!stores_) return;
    const ListStruct& s = stores_->store(tillstore::StoreKind::DiscountType);
    int32_t cursor;
    s.First(cursor);
    while (uint8_t* p = s.Next(cursor)) {
        const tillstore::DiscountTypeStruct d(platform::ByteView(p, tillstore::DiscountTypeStruct::Size));
        // A discount type's ID is its number plus 20, so type 3 is listed as 23. Plain levels are
        // bit positions in a 16-bit word, 15 at the most, and so the two kinds of ID stay apart in
        // one box. Records numbered 0 are passed over.
        if (d.number() != 0 && d.priceLevel() == level) tillstore::AddComboBoxItem(box, d.name(), d.number() + 20);
    }
}

// Turns the ticks into the record's level word and then rebuilds the lists that depend on them.
// The itemChanged handler calls it with byOperator true, showPriceLevels with false; in that case
// no message comes up and surplus ticks are dropped by the second loop alone.
void TfrmArea::clbActivePLClickCheck(bool byOperator) {
    const bool was = loading_;
    // setCheckState below emits itemChanged again; with loading_ on, the handler returns at once
    // instead of re-entering this method.
    loading_ = true;
    // 1. a fifth tick by the operator is taken back
    int ticked = 0;
    for (int i = 0; i < clbActivePL->count(); ++i)
        if (clbActivePL->item(i)->checkState() == Qt::Checked) ++ticked;
    // The current item is the row just ticked, since the handler makes it current first. Ticking a
    // fifth level therefore undoes that one tick and leaves the earlier four.
    if (byOperator && ticked > 4 && clbActivePL->currentItem()) {
        clbActivePL->currentItem()->setCheckState(Qt::Unchecked);
        message(TranslateText("Error"), TranslateText("A maximum of 4 active price levels can only be selected"));
    }
    // 2. at most four, in level order
    uint16_t word = 0;
    int kept = 0;
    for (int i = 0; i < clbActivePL->count(); ++i) {
        QListWidgetItem* item = clbActivePL->item(i);
        if (item->checkState() != Qt::Checked) continue;
        // Needed for a record that arrives with more than four bits set: if the rows of levels 1,
        // 2, 3, 5 and 6 are ticked in that order, the first four stay and 6 is cleared.
        if (kept == 4) {
            item->setCheckState(Qt::Unchecked);
            continue;
        }
        ++kept;
        word = uint16_t(word | (1u << levelOf(item)));
    }
    // The earlier value is put back, not false, because this also runs inside showPriceLevels and
    // ShowArea while they are still loading.
    loading_ = was;
    // 3. a changed word flags the tills' active price levels
    if (uint8_t* p = CurrentArea(); p && areaAreaPrices(p).activePriceLevels() != word) {
        areaAreaPrices(p).setActivePriceLevels(word);
        flag(LocationWorkingSet::PriceLevels);
        // ShowArea sets plWarning_ again for the next location; until then further changes are
        // stored and flagged without this message.
        if (plWarning_ && byOperator) {
            plWarning_ = 0;
            message(TranslateText("Warning"),
                    services::MainState().noTillResets
                        ? TranslateText(
                              "Changing the number of active price levels requires the \"PLU resets\" option to be "
                              "enabled in the till manager dialog. You are now required to enable the \"PLU Reset\" "
                              "option before the required full updates can be sent to all the tills in this location.")
                        : TranslateText(
                              "Changing the number of active price levels will flag all the tills in this location "
                              "for a full update. This will result in the tills being temporarily inoperable while "
                              "the updates take place."));
        }
    }
    rebuildDefaultLists();
}

void TfrmArea::rebuildDefaultLists() {
    const bool was = loading_;
    loading_ = true;
    // 4. both lists again from the ticked levels
    const bool hadDefault = cbxDefaultPL->currentIndex() >= 0;
    // The IDs are read before the rows go, since they live in the attachments freed below.
    // hadDefault is kept apart because 0 alone would not tell an empty selection from an ID of 0.
    const int32_t keepDefault = selectedIdAreaPrices(cbxDefaultPL);
    // (A member page not built yet takes its list when it is.)
    QComboBox* member = cbxMemPlvDefault.get();
    const int32_t keepMember = member ? selectedIdAreaPrices(member) : 0;
    for (QComboBox* box : {cbxDefaultPL.get(), member}) {
        if (!box) continue;
        // clear() drops the rows with their pointers but deletes no attachment, so these are freed
        // first.
        components::FreeListItemObjects(box);
        box->clear();
    }
    for (int i = 0; i < clbActivePL->count(); ++i) {
        const QListWidgetItem* item = clbActivePL->item(i);
        if (item->checkState() != Qt::Checked) continue;
        for (QComboBox* box : {cbxDefaultPL.get(), member}) {
            if (!box) continue;
            tillstore::AddComboBoxItem(box, item->text(), levelOf(item));
            addDiscountLevelItems(box, levelOf(item));
        }
    }
    cbxDefaultPL->model()->sort(0);
    // 5. the default kept where it is still listed, else the first level
    cbxDefaultPL->setCurrentIndex(-1);
    // The look-up comes after the sort, which moves rows. An ID no longer listed falls back to a
    // row of ID 0, or else to row 0: with default 3 unticked and rows for 1 and 2 left, the first
    // row becomes the default.
    if (hadDefault && cbxDefaultPL->count() > 0)
        cbxDefaultPL->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxDefaultPL, keepDefault));
    loading_ = was;
    // The selection was changed while loading_ was on, so its handler stored nothing and the
    // record is brought into line here. showPriceLevels clears the selection first, which leaves
    // hadDefault false and the record's default untouched.
    if (hadDefault && cbxDefaultPL->currentIndex() >= 0)
        if (uint8_t* p = CurrentArea(); p && areaAreaPrices(p).defaultPriceLevel() != selectedIdAreaPrices(cbxDefaultPL)) {
            // The ID is stored as one byte, so the highest discount type that fits is 235, as 235
            // + 20 = 255.
            areaAreaPrices(p).setDefaultPriceLevel(uint8_t(selectedIdAreaPrices(cbxDefaultPL)));
            flag(LocationWorkingSet::Settings);
        }
    // 6. the default for undefined members, " <None>" when no longer listed
    if (!member) return;
    loading_ = true;
    tillstore::AddComboBoxItem(member, QStringLiteral(" <None>"), 0);
    member->setCurrentIndex(tillstore::ComboBoxIndexOfID(member, keepMember));
    loading_ = was;
}

// Expects the member page to be built and its box to be empty, as it neither clears nor frees
// rows. Later changes of the ticks go through rebuildDefaultLists.
void TfrmArea::fillMemberLevels() {
    const bool was = loading_;
    loading_ = true;
    for (int i = 0; i < clbActivePL->count(); ++i) {
        const QListWidgetItem* item = clbActivePL->item(i);
        if (item->checkState() != Qt::Checked) continue;
        tillstore::AddComboBoxItem(cbxMemPlvDefault, item->text(), levelOf(item));
        addDiscountLevelItems(cbxMemPlvDefault, levelOf(item));
    }
    tillstore::AddComboBoxItem(cbxMemPlvDefault, QStringLiteral(" <None>"), 0);
    // Qt selects the first row added to an empty box; this undoes it, and showMember or
    // showPriceLevels then picks the row for the location.
    cbxMemPlvDefault->setCurrentIndex(-1);
    loading_ = was;
}

// record must be the current location, because clbActivePLClickCheck compares and stores through
// CurrentArea(). The order is fixed: the ticks, the lists built from them, then the selections in
// those lists.
void TfrmArea::showPriceLevels(uint8_t* record) {
    const AreaStruct a = areaAreaPrices(record);
    const bool was = loading_;
    loading_ = true;
    for (int i = 0; i < clbActivePL->count(); ++i) {
        QListWidgetItem* item = clbActivePL->item(i);
        item->setCheckState((a.activePriceLevels() >> levelOf(item)) & 1 ? Qt::Checked : Qt::Unchecked);
    }
    // With nothing selected, rebuildDefaultLists has no earlier default to keep. Otherwise the
    // default of the location shown before could be written into this one.
    cbxDefaultPL->setCurrentIndex(-1);
    clbActivePLClickCheck(false);
    loading_ = true;
    cbxDefaultPL->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxDefaultPL, a.defaultPriceLevel()));
    if (cbxDefaultPL->count() == 0) cbxDefaultPL->setCurrentIndex(-1);
    if (QComboBox* member = cbxMemPlvDefault.get())
        member->setCurrentIndex(tillstore::ComboBoxIndexOfID(member, a.memberTypePriceLevel(0)));
    chkLevelSelection->setChecked(a.compulsoryLevel() != 0);
    loading_ = was;
}

void TfrmArea::wirePrices() {
    connect(clbActivePL, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (loading_ || !CurrentArea()) return;
        // Clicking a check box need not make its row current, yet the taking back of a fifth tick
        // works on the current item.
        clbActivePL->setCurrentItem(item);
        clbActivePLClickCheck(true);
    });
    connect(cbxDefaultPL, &QComboBox::currentIndexChanged, this, [this] {
        uint8_t* p = CurrentArea();
        // The index is -1 when nothing is selected; storing the 0 that selectedIdAreaPrices gives
        // then would overwrite the default.
        if (!p || loading_ || cbxDefaultPL->currentIndex() < 0) return;
        const int32_t v = selectedIdAreaPrices(cbxDefaultPL);
        if (areaAreaPrices(p).defaultPriceLevel() == v) return;
        areaAreaPrices(p).setDefaultPriceLevel(uint8_t(v));
        flag(LocationWorkingSet::Settings);
    });
    connect(chkLevelSelection, &QCheckBox::toggled, this, [this](bool on) {
        uint8_t* p = CurrentArea();
        if (!p || loading_ || (areaAreaPrices(p).compulsoryLevel() != 0) == on) return;
        areaAreaPrices(p).setCompulsoryLevel(on ? 1 : 0);
        flag(LocationWorkingSet::Settings);
    });
}

// ---------------------------------------------------------------- grids

namespace {

// The schedule entries of the location into the grid.
void scheduleRows(TOvcCustomTable1* g, ListStruct* store, size_t size, uint16_t location) {
    if (!store) return;
    int32_t cursor;
    store->First(cursor);
    while (uint8_t* e = store->Next(cursor)) {
        const tillstore::ScheduleChangeStruct s(platform::ByteView(e, size));
        // The grid gets the address of the entry in the store, not a copy, so its cells work on
        // the entry itself. Number 0 marks a deleted entry, which wireScheduleRows leaves in the
        // store.
        if (s.number() != 0 && s.areaNumber() == location) g->AddTList(s.number(), e);
    }
}

void dayChoices(components::TWideComboBox& combo, bool date) {
    // The IDs are 0 for Sunday to 6 for Saturday. Date has 8 and is offered just in the keypad
    // schedules, which have date columns.
    for (int d = 0; d < 7; ++d) components::AddComboItem(combo, TranslateText(Days[d]), d, 0, 0);
    if (date) components::AddComboItem(combo, TranslateText("Date"), 8, 0, 0);
}

// The level choices of the schedule and member pricing grids: every level
// while rows load, else the ticked ones, each followed by its discount
// types.
void levelChoices(QListWidget* levels, const tillstore::RecordStores* stores, components::TWideComboBox& combo,
                  bool all) {
    for (int i = 0; i < levels->count(); ++i) {
        const QListWidgetItem* item = levels->item(i);
        if (!all && item->checkState() != Qt::Checked) continue;
        components::AddComboItem(combo, item->text(), levelOf(item), 0, 0);
        if (!stores) continue;
        const ListStruct& s = stores->store(tillstore::StoreKind::DiscountType);
        int32_t cursor;
        s.First(cursor);
        while (uint8_t* d = s.Next(cursor)) {
            const tillstore::DiscountTypeStruct t(platform::ByteView(d, tillstore::DiscountTypeStruct::Size));
            if (t.number() != 0 && t.priceLevel() == levelOf(item))
                components::AddComboItem(combo, t.name(), t.number() + 20, 0, 0);
        }
    }
}

// A schedule grid's deletion and flags.
void wireScheduleRows(TOvcCustomTable1* g) {
    // Deleting an entry zeroes its first four bytes in place; the next fill then skips it, because
    // its number is 0.
    g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        const platform::ByteView v(static_cast<uint8_t*>(item), 4);
        v.setU16(0, 0);
        v.setU16(2, 0);
    };
    // The schedule grids flag nothing: their entries reach the tills
    // through the schedule runner.
    g->OnFlagUpdate = [](uint32_t, void*, int) { return true; };
}

} // namespace

void TfrmArea::fillKeypadRows() {
    uint8_t* p = CurrentArea();
    ggKPC->ClearList();
    if (p) scheduleRows(ggKPC, ws_.KeypadSchedules(), tillstore::KeypadChangeStruct::Size, areaAreaPrices(p).number());
    ggKPC->SetRows();
}

void TfrmArea::fillPLCRows() {
    uint8_t* p = CurrentArea();
    ggPLC->ClearList();
    if (p) scheduleRows(ggPLC, ws_.PriceLevelSchedules(), tillstore::PriceLevelChangeStruct::Size, areaAreaPrices(p).number());
    ggPLC->SetRows();
}

void TfrmArea::fillMemberTypeRows() {
    uint8_t* p = CurrentArea();
    ggMTList->ClearList();
    if (p && stores_) {
        const ListStruct& types = stores_->store(tillstore::StoreKind::MemberType);
        int32_t cursor;
        types.First(cursor);
        while (uint8_t* t = types.Next(cursor)) {
            // The type's number is the first 16-bit word of its record. Type 0 is not listed,
            // since slot 0 has a box of its own.
            const uint16_t type = platform::ByteView(t, 2).u16(0);
            // The row points at the type's four-byte slot in the location's record: type 3 lies at
            // 1060 + 12 = 1072. The last type allowed, 254, starts at 2076. The address is good
            // only as long as p stays the current record.
            if (type != 0 && type < 255) ggMTList->AddTList(type, p + 1060 + 4 * size_t(type));
        }
    }
    ggMTList->SetRows();
}

void TfrmArea::fillScheduleRows() {
    // (A page never built is filled when it is.)
    if (pricesPage.built()) fillPLCRows();
    if (memberPage.built()) fillMemberTypeRows();
    if (keypadPage.built()) fillKeypadRows();
}

void TfrmArea::wirePLCGrid() {
    ggPLC->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    // In these calls the third argument is the place of the field within the entry. Columns shared
    // with the keypad schedules have the same places there, such as 13 for the start time and 5
    // for its day.
    ggPLC->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        auto day = [](components::TWideComboBox& c, uint32_t, void*, int) { dayChoices(c, false); };
        grid->AddCellComponent(TranslateText("Start time"), components::wpTime, 13, 60);
        grid->AddCellComponent(TranslateText("Day start"), components::wpIntCombobox, 5, 60, day);
        grid->AddCellComponent(TranslateText("End time"), components::wpTime, 17, 60);
        grid->AddCellComponent(TranslateText("Day end"), components::wpIntCombobox, 9, 60, day);
        grid->AddCellComponent(TranslateText("Price levels"), components::wpIntCombobox, 25, 65,
                               [this](components::TWideComboBox& c, uint32_t, void*, int loading) {
                                   levelChoices(clbActivePL, stores_, c, loading != 0);
                               });
        grid->AddCellComponent(TranslateText("Permanent"), components::wpCheckbox, 23, 60);
    };
    ggPLC->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        std::tie(id, item) = addScheduleEntry(ws_.PriceLevelSchedules(), false);
    };
    wireScheduleRows(ggPLC);
}

void TfrmArea::wireMember() {
    connect(cbxMemPlvDefault.get(), &QComboBox::currentIndexChanged, this, [this] {
        uint8_t* p = CurrentArea();
        if (!p || loading_ || cbxMemPlvDefault->currentIndex() < 0) return;
        const int32_t v = selectedIdAreaPrices(cbxMemPlvDefault);
        if (areaAreaPrices(p).memberTypePriceLevel(0) == v) return;
        areaAreaPrices(p).setMemberTypePriceLevel(0, v);
        // The tills price undefined members from their keypad data.
        flag(LocationWorkingSet::Keypads);
    });
    // The two paths have 260 bytes each and follow one another: 2182 + 260 = 2442.
    wireBrowse(btnLoyaltyBSW, txtLoyaltyApprovalSW, 2182);
    wireBrowse(btnAccountBSW, txtAccountApprovalSW, 2442);
    ggMTList->SupressSort = true;
    ggMTList->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    ggMTList->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(
            TranslateText("Member type"), components::wpString, 0, 120, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                QString name;
                if (stores_)
                    if (uint8_t* t = stores_->store(tillstore::StoreKind::MemberType).FindRecord(key))
                        name = tillstore::MemberTypeStruct(platform::ByteView(t, tillstore::MemberTypeStruct::Size)).name();
                // The grid receives a pointer, so the text has to outlive this call and is kept in
                // a member. The buffer holds 40 characters and a closing NUL; the next call
                // replaces it, so the pointer serves one cell at a time.
                cellText_ = QByteArray(41, '\0');
                platform::ByteView(cellText_).setText(0, 40, name.left(40));
                *field = reinterpret_cast<uint8_t*>(cellText_.data());
            },
            {}, {}, {}, false, [](uint32_t, void*) { return true; }, 41);
        grid->AddCellComponent(TranslateText("Price levels"), components::wpIntCombobox, 0, 110,
                               [this](components::TWideComboBox& c, uint32_t, void*, int loading) {
                                   if (!CurrentArea() && loading == 0) return;
                                   levelChoices(clbActivePL, stores_, c, loading != 0);
                                   // These choices go into the slot like a level ID, so it may
                                   // hold 50, 48 or -1, and code reading a slot must treat it as
                                   // signed.
                                   components::AddComboItem(c, QStringLiteral("Zero"), 50, 0, 0);
                                   components::AddComboItem(c, QStringLiteral("<Open Drawer>"), 48, 0, 0);
                                   components::AddComboItem(c, QStringLiteral("<Current Level>"), -1, 0, 0);
                               });
    };
    ggMTList->OnFlagUpdate = [this](uint32_t, void*, int) {
        uint8_t* p = CurrentArea();
        if (!p || !TillCopy()) return false;
        // (The member-type levels are the location's; its row is not marked.)
        ws_.LocationEdited(areaAreaPrices(p).number(), nullptr, LocationWorkingSet::Members);
        return true;
    };
}

std::pair<uint32_t, void*> TfrmArea::addScheduleEntry(ListStruct* store, bool keypad) {
    uint8_t* p = CurrentArea();
    if (!p || !store) return {0, nullptr};
    // One buffer type serves both kinds; only its length differs. For a price-level entry the
    // InitNew of its own type is run over the same bytes.
    tillstore::Record<tillstore::KeypadChangeStruct> e(keypad ? tillstore::KeypadChangeStruct::Size
                                                              : tillstore::PriceLevelChangeStruct::Size);
    if (keypad) e.InitNew(*store);
    else tillstore::PriceLevelChangeStruct(platform::ByteView(e.data(), tillstore::PriceLevelChangeStruct::Size))
             .InitNew(*store);
    if (e.number() == 0) return {0, nullptr};
    // Has to be set before PutRecord: scheduleRows lists entries by location and would not find
    // this one again.
    e.setAreaNumber(areaAreaPrices(p).number());
    const size_t size = keypad ? tillstore::KeypadChangeStruct::Size : tillstore::PriceLevelChangeStruct::Size;
    if (!store->PutRecord(e.number(), e.data(), 0, uint32_t(size))) return {0, nullptr};
    // The buffer ends with this method, so the address returned is that of the stored entry.
    return {e.number(), store->FindRecord(e.number())};
}

void TfrmArea::wireKeypad() {
    ggKPC->OnInitData = [](TOvcCustomTable1* grid) {
        grid->AddLabel = QStringLiteral("Add");
        grid->DeleteLabel = QStringLiteral("Delete");
        grid->DefaultLabel = QStringLiteral("Default");
    };
    ggKPC->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        auto day = [](components::TWideComboBox& c, uint32_t, void*, int) { dayChoices(c, true); };
        grid->AddCellComponent(TranslateText("Start time"), components::wpTime, 13, 60);
        grid->AddCellComponent(TranslateText("Day start"), components::wpIntCombobox, 5, 60, day);
        grid->AddCellComponent(TranslateText("Start Date"), components::wpDate, 33, 60);
        grid->AddCellComponent(TranslateText("End time"), components::wpTime, 17, 60);
        grid->AddCellComponent(TranslateText("Day end"), components::wpIntCombobox, 9, 60, day);
        grid->AddCellComponent(TranslateText("End date"), components::wpDate, 37, 60);
        grid->AddCellComponent(TranslateText("Keypad"), components::wpIntCombobox, 25, 65,
                               [this](components::TWideComboBox& c, uint32_t, void*, int) {
                                   if (!stores_) return;
                                   const ListStruct& s = stores_->store(tillstore::StoreKind::Keypad);
                                   int32_t cursor;
                                   s.First(cursor);
                                   while (uint8_t* k = s.Next(cursor)) {
                                       // The view covers the header alone; the number and the name
                                       // are read from it.
                                       const tillstore::KeypadStruct kp(platform::ByteView(k, tillstore::KeypadStruct::HeaderSize));
                                       if (kp.number() != 0) components::AddComboItem(c, kp.name(), kp.number(), 0, 0);
                                   }
                               });
        grid->AddCellComponent(TranslateText("Permanent"), components::wpCheckbox, 23, 60);
    };
    ggKPC->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        std::tie(id, item) = addScheduleEntry(ws_.KeypadSchedules(), true);
    };
    wireScheduleRows(ggKPC);
}

} // namespace setup::tills
