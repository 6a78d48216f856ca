// The settings of one location: showing them, the operator's edits, and
// what is taken when the location is left.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QAbstractListModel>
#include <cstring>
#include <string>

#include "components/gridcells.h"
#include "components/recordgrid.h"
#include "components/devicekinds.h"
#include "setup/tills/fArea.h"
#include "platform/cp1252.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/receipttext.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"

namespace setup::tills {

using tillstore::AreaStruct;
using tillstore::TillStruct;

namespace {

AreaStruct areaAreaSettings(uint8_t* p) { return AreaStruct(platform::ByteView(p, AreaStruct::Size)); }

int32_t selectedIdAreaSettings(const QComboBox* box) {
    if (box->currentIndex() < 0) return 0;
    const tillstore::TAttachedData* d = tillstore::AttachedDataOf(box, box->currentIndex());
    return d ? d->ID : 0;
}

// An ID that no row has selects a row of ID 0 instead, or failing that row 0, so an unknown stored
// value still shows something.
void select(QComboBox* box, int32_t id) { box->setCurrentIndex(tillstore::ComboBoxIndexOfID(box, id)); }

// Gives -1 when no button is down; leaveArea tests for a result above 0, so none and the first
// button count alike.
int checkedIndex(QRadioButton* const* buttons, int n) {
    for (int i = 0; i < n; ++i)
        if (buttons[i]->isChecked()) return i;
    return -1;
}

// Offsets of the settings this page keeps in bytes.
constexpr size_t ClerkMode = 20 + 1, IdleMode = 136, Scrollable = 137, RunningTotal = 914, LookupMode = 915,
                 PrintPLU = 964, DataInputMode = 1056, ItemOverride = 1058, GroupHeaders = 1059, Accounts = 2176,
                 TipMode = 2177, UseGlobal = 2178, MemberFromHost = 2179, LoyaltyOn = 2180, AccountOn = 2181,
                 Compulsory = 2702, LoyaltyAdjust = 2717, LineFormat = 2718, AccountAdjust = 2719,
                 DrinkHourly = 2725, DrinkDefault = 2726, DrinkMode = 2727, DrinkSale = 2772;

} // namespace

// The tills that can be a master till, after " <None>": each row's text is
// the till's name and its user data an attachment with the till's ID, made
// when first asked for (the list-item freeing may take it: the row then
// makes a new one if asked again). The names are kept as the records held
// them when the list was filled and spelt when a row is first shown: the
// box shows one and its list a screenful of a site's thousand tills.
class MasterTillChoices : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // Attachments still held here are the model's to delete. Those freed from outside have been
    // set to null by setData, so none is deleted twice.
    ~MasterTillChoices() override {
        for (tillstore::TAttachedData* d : attached_) delete d;
    }
    // The name field as a till record keeps it (TillStruct::name).
    static constexpr size_t NameAt = 2, NameWidth = 17;
    void fill(const ListStruct* tills) {
        // Row 0 is " <None>" with ID 0, while raw_ begins with row 1. The model sends no reset
        // signals, so the list has to be filled before the box gets the model, as
        // makeMasterTillList does.
        ids_ = {0};
        raw_.clear();
        if (tills) {
            int32_t cursor;
            tills->First(cursor);
            while (uint8_t* p = tills->Next(cursor)) {
                const TillStruct t(platform::ByteView(p, TillStruct::Size));
                // Here a till ID of 0 ends the list; it does not just skip one record.
                if (t.tillId() == 0) break;
                switch (t.deviceType()) {
                case 255: case 13: case 2: case 8: case 10: case 11: continue;
                default:
                    ids_.push_back(t.tillId());
                    raw_.append(reinterpret_cast<const char*>(p) + NameAt, NameWidth);
                }
            }
        }
        names_.assign(ids_.size(), QString());
        names_[0] = QStringLiteral(" <None>");
        spelt_.assign(ids_.size(), false);
        spelt_[0] = true;
        attached_.assign(ids_.size(), nullptr);
    }
    // As the combo boxes' ID look-up: the row of the ID, else the last row
    // of ID 0, else row 0.
    int indexOfId(int32_t id) const {
        // With IDs 0, 5 and 9, asking for 9 gives row 2 and asking for 7 gives row 0, " <None>".
        int none = -1;
        for (size_t i = 0; i < ids_.size(); ++i) {
            if (ids_[i] == id) return int(i);
            if (ids_[i] == 0) none = int(i);
        }
        return none < 0 ? 0 : none;
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(ids_.size()); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || size_t(index.row()) >= ids_.size()) return {};
        const size_t row = size_t(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole: return name(row);
        case Qt::UserRole:
            // Made on first request, even though data() is const, and kept, so asking again
            // returns the same pointer.
            if (!attached_[row]) attached_[row] = new tillstore::TAttachedData(ids_[row], 0, 0);
            return QVariant::fromValue(attached_[row]);
        default: return {};
        }
    }
    // Only the freeing of the list's attachments sets data: it has deleted
    // the row's attachment and clears it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::UserRole || !index.isValid() || size_t(index.row()) >= ids_.size()) return false;
        if (value.value<tillstore::TAttachedData*>() != nullptr) return false;
        // The old pointer is dropped without a delete, because the caller has already freed it;
        // deleting here would free it twice.
        attached_[size_t(index.row())] = nullptr;
        return true;
    }

private:
    // The row's name as the record's text reads (up to its first NUL).
    const QString& name(size_t row) const {
        if (!spelt_[row]) {
            // Row 0 was spelt in fill, so row is at least 1 here. Fields have a fixed width: row 3
            // starts at 2 * 17 = 34.
            const char* at = raw_.data() + (row - 1) * NameWidth;
            // A name that fills its 17 bytes has no NUL, so the length is bounded by the field,
            // lest the next row's name be read too.
            names_[row] = platform::fromCp1252(at, qsizetype(strnlen(at, NameWidth)));
            spelt_[row] = true;
        }
        return names_[row];
    }

    // ids_, names_, spelt_ and attached_ have one element per row and are indexed alike; fill
    // sizes them together.
    std::vector<int32_t> ids_;
    std::string raw_;   // the names' fields, one after another, from row 1
    mutable std::vector<QString> names_;
    mutable std::vector<bool> spelt_;
    mutable std::vector<tillstore::TAttachedData*> attached_;
};

void TfrmArea::makeMasterTillList() {
    // The box is the model's parent and deletes it with itself. ShowArea uses masterTills_ for its
    // look-up, so this has to run before a location is shown.
    masterTills_ = new MasterTillChoices(cbxMasterTill);
    // The tills of the working set come first if they have been made, then those of the live
    // store; with neither, the list holds just " <None>".
    masterTills_->fill(ws_.TillsIfMade() ? ws_.TillsIfMade() : stores_ ? &stores_->tills() : nullptr);
    cbxMasterTill->setModel(masterTills_);
}

// The common way for a control to store a one-byte setting: calls made while loading or without a
// location are ignored, and only a real change is written and flagged. The show methods can
// therefore set controls under loading_ without touching the record.
void TfrmArea::setByteField(size_t offset, int value, int flagValue) {
    uint8_t* p = CurrentArea();
    if (!p || loading_) return;
    const platform::ByteView v(p, AreaStruct::Size);
    // Both sides are compared as bytes, the way they are stored; without the cast a value outside
    // 0 to 255 would never match.
    if (v.u8(offset) == uint8_t(value)) return;
    v.setU8(offset, uint8_t(value));
    flag(flagValue);
}

void TfrmArea::wireSettings() {
    // Combo boxes compare the chosen value with the field.
    auto comboByte = [this](QComboBox* box, size_t offset, int flagValue) {
        connect(box, &QComboBox::currentIndexChanged, this,
                [this, box, offset, flagValue] { setByteField(offset, selectedIdAreaSettings(box), flagValue); });
    };
    comboByte(cbxDataInMode, DataInputMode, LocationWorkingSet::Settings);
    comboByte(cbxTips, TipMode, LocationWorkingSet::Settings);
    comboByte(cbxDrinkMode, DrinkMode, LocationWorkingSet::Settings);
    connect(cbxMemLookUp, &QComboBox::currentIndexChanged, this, [this] {
        // Stands before the loading test so that the panel also follows the box when a location is
        // being shown. The panel is null until its page is built, and showMember then sets it.
        if (QWidget* panel = Panel18.get()) panel->setVisible(selectedIdAreaSettings(cbxMemLookUp) == 2);
        uint8_t* p = CurrentArea();
        if (!p || loading_) return;
        const AreaStruct a = areaAreaSettings(p);
        // The old mode is kept because it is needed after the write: leaving mode 3 flags the
        // members as well as the settings.
        const int was = a.memberLookupMode();
        const int now = selectedIdAreaSettings(cbxMemLookUp);
        if (was == now) return;
        a.setMemberLookupMode(uint8_t(now));
        flag(LocationWorkingSet::Settings);
        if (was == 3) flag(LocationWorkingSet::Members);
    });
    // textEdited comes from typing and not from setText, so no loading test is needed. The text is
    // cut to 40 characters before comparing, so a 41st changes nothing.
    connect(txtDataMask, &QLineEdit::textEdited, this, [this](const QString& text) {
        uint8_t* p = CurrentArea();
        if (!p || areaAreaSettings(p).dataInputMask() == text.left(40)) return;
        areaAreaSettings(p).setDataInputMask(text.left(40));
        flag(LocationWorkingSet::Settings);
    });
    connect(cbxMasterTill, &QComboBox::currentIndexChanged, this, [this] {
        uint8_t* p = CurrentArea();
        if (!p || loading_ || cbxMasterTill->currentIndex() < 0) return;
        const int32_t id = selectedIdAreaSettings(cbxMasterTill);
        if (areaAreaSettings(p).masterTill() == id) return;
        areaAreaSettings(p).setMasterTill(uint16_t(id));
        flag(LocationWorkingSet::Settings);
    });
    connect(cbxFamily, &QComboBox::currentIndexChanged, this, [this] {
        uint8_t* p = CurrentArea();
        if (!p || loading_) return;
        const int32_t id = selectedIdAreaSettings(cbxFamily);
        if (areaAreaSettings(p).familyNumber() == id) return;
        // The tills reload their PLUs for the new family.
        flag(LocationWorkingSet::PLUReset);
        areaAreaSettings(p).setFamilyNumber(uint16_t(id));
        if (QWidget* panel = Panel9.get()) panel->setVisible(id == 0);
    });
    connect(cbxPP, &QComboBox::currentIndexChanged, this, [this] {
        uint8_t* p = CurrentArea();
        if (!p || loading_) return;
        const int32_t id = selectedIdAreaSettings(cbxPP);
        if (areaAreaSettings(p).pluPromoNumber() == id) return;
        areaAreaSettings(p).setPluPromoNumber(uint16_t(id));
        flag(LocationWorkingSet::Settings);
    });
    connect(cbxSeatConfig, &QComboBox::currentIndexChanged, this, [this] {
        uint8_t* p = CurrentArea();
        if (!p || loading_) return;
        const int32_t id = selectedIdAreaSettings(cbxSeatConfig);
        if (areaAreaSettings(p).seatConfiguration() == id) return;
        areaAreaSettings(p).setSeatConfiguration(id);
        flag(LocationWorkingSet::Settings);
    });
    // Buttons, boxes and numbers: the operator's changes only (the form's
    // own settings are made while loading), however they were made: a
    // click, a key or an accessibility action.
    for (int i = 0; i < 4; ++i)
        connect(clerkModes[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A change of choice toggles two buttons, one off and one on; only the one going on
            // carries the new value.
            if (on) setByteField(ClerkMode, i, LocationWorkingSet::Settings);
        });
    wireNumber(numDrinkDefault, DrinkDefault, false);
    wireNumber(numSaleLimit, DrinkSale, false);
    wireNumber(numDrinkRate, DrinkHourly, false);
}

void TfrmArea::wireBrowse(QPushButton* button, QLineEdit* text, size_t offset) {
    connect(button, &QPushButton::clicked, this, [this, text, offset] {
        uint8_t* p = CurrentArea();
        if (!p) return;
        const QString file = QFileDialog::getOpenFileName(this, QString(), text->text(),
                                                          QStringLiteral("Verification S/W (*.exe)"));
        // Cancelling the dialog gives an empty name, which leaves both the record and the box as
        // they were.
        if (file.isEmpty()) return;
        // 259 characters and the closing NUL fill the 260-byte field; the box shows the same cut
        // text.
        platform::ByteView(p, AreaStruct::Size).setTextZ(offset, 260, file.left(259));
        text->setText(file.left(259));
    });
}

// Expects the member level box to be filled already, as a level is picked in it by ID. With no
// location only the two path boxes are reset.
void TfrmArea::showMember(uint8_t* record) {
    if (!record) {
        for (QLineEdit* e : {txtLoyaltyApprovalSW.get(), txtAccountApprovalSW.get()}) e->setText(QStringLiteral("None"));
        return;
    }
    const bool was = loading_;
    loading_ = true;
    const AreaStruct a = areaAreaSettings(record);
    chkSystemOffline->setChecked(a.useGlobalMemberSettings() != 0);
    memberOffline[a.memberData() != 0 ? 1 : 0]->setChecked(true);
    chkLoyaltyEnable->setChecked(a.memberLink1On() != 0);
    chkAccountEnable->setChecked(a.memberLink0On() != 0);
    chkLoyaltyAdjustments->setChecked(a.memberLink1SendAdjustments() != 0);
    chkAccountAdjustments->setChecked(a.memberLink0SendAdjustments() != 0);
    select(chkLoyaltyLineFormat, a.loyaltyLineFormat());
    txtLoyaltyApprovalSW->setText(a.memberLink1Path());
    txtAccountApprovalSW->setText(a.memberLink0Path());
    cbxMemPlvDefault->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxMemPlvDefault, a.memberTypePriceLevel(0)));
    Panel18->setVisible(a.memberLookupMode() == 2);
    loading_ = was;
}

void TfrmArea::wireNumber(QSpinBox* s, size_t offset, bool word) {
    // editingFinished comes on Enter or when the box loses focus, so a number being typed is not
    // stored digit by digit.
    connect(s, &QSpinBox::editingFinished, this, [this, s, offset, word] {
        uint8_t* p = CurrentArea();
        if (!p || loading_) return;
        const platform::ByteView v(p, AreaStruct::Size);
        // word picks a four-byte field. The others are one byte and keep the low eight bits of the
        // number.
        if (word) {
            if (v.i32(offset) == s->value()) return;
            v.setI32(offset, s->value());
            flag(LocationWorkingSet::Settings);
        } else {
            setByteField(offset, s->value() & 0xFF, LocationWorkingSet::Settings);
        }
    });
}

void TfrmArea::wireBox(QCheckBox* b, size_t offset, int onFlag, int offFlag) {
    connect(b, &QCheckBox::toggled, this, [this, b, offset, onFlag, offFlag] {
        // On and off can flag different things: chkAccounts flags the members when ticked and a
        // PLU reset when cleared.
        setByteField(offset, b->isChecked() ? 1 : 0, b->isChecked() ? onFlag : offFlag);
    });
}

void TfrmArea::wireDisplay() {
    for (int i = 0; i < 3; ++i)
        connect(displayModes[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) setByteField(IdleMode, i, LocationWorkingSet::Settings);
        });
    wireBox(chkScrollable, Scrollable, LocationWorkingSet::Settings, LocationWorkingSet::Settings);
    wireBox(chkItemOverride, ItemOverride, LocationWorkingSet::Settings, LocationWorkingSet::Settings);
    wireBox(chkRunningSub, RunningTotal, LocationWorkingSet::Settings, LocationWorkingSet::Settings);
    // These two fields are four bytes each: 140 to 143 ends right before the receipt header at
    // 144, and 132 to 135 right before IdleMode at 136.
    wireNumber(numScroll, 140, true);
    wireNumber(numDelay, 132, true);
    wireTexts(false);
}

void TfrmArea::showDisplay(uint8_t* record) {
    if (!record) return;
    const bool was = loading_;
    loading_ = true;
    const AreaStruct a = areaAreaSettings(record);
    const platform::ByteView v = a.bytes();
    if (v.u8(IdleMode) < 3) displayModes[v.u8(IdleMode)]->setChecked(true);
    chkScrollable->setChecked(a.scrollMode() != 0);
    numScroll->setValue(a.scrollRate());
    numDelay->setValue(a.idleDelay());
    // An amount in the list selects its row; another is written as text into the box. leaveArea
    // reads both forms back.
    if (int i = tillstore::ComboBoxFindID(cbxCashWarn, a.cashWarning()); i >= 0) cbxCashWarn->setCurrentIndex(i);
    else cbxCashWarn->setEditText(components::FormatHundredthsCurrency(a.cashWarning()));
    chkItemOverride->setChecked(a.itemOverride() != 0);
    chkRunningSub->setChecked(a.runningSubtotal() != 0);
    memIdleString->setPlainText(a.idleText());
    rewrap(memIdleString);
    loading_ = was;
}

void TfrmArea::wireData() {
    wireBox(chkAccounts, Accounts, LocationWorkingSet::Members, LocationWorkingSet::PLUReset);
    auto checkList = [this](QListWidget* list, size_t set, int setFlag) {
        connect(list, &QListWidget::itemChanged, this,
                [this, list, set, setFlag](QListWidgetItem* item) { checkListClicked(list, set, setFlag, item); });
    };
    checkList(clbCategories, AreaStruct::CategorySet, LocationWorkingSet::PLUs);
    checkList(clbMT, AreaStruct::MemberTypeSet, LocationWorkingSet::Members);
    checkList(clbCT, AreaStruct::ClerkTypeSet, LocationWorkingSet::Clerks);
}

void TfrmArea::showData(uint8_t* record) {
    if (!record) return;
    const bool was = loading_;
    loading_ = true;
    const AreaStruct a = areaAreaSettings(record);
    chkAccounts->setChecked(a.accounts() != 0);
    Panel9->setVisible(a.familyNumber() == 0);
    auto checks = [&](QListWidget* list, size_t set) {
        for (int i = 0; i < list->count(); ++i) {
            QListWidgetItem* item = list->item(i);
            // The item's number is used as the bit in the set, limited to 0 to 255;
            // checkListClicked must use the same rule or a tick would land on another bit.
            const unsigned bit = unsigned(item->data(Qt::UserRole + 1).toInt()) & 0xFF;
            item->setCheckState(a.inSet(set, bit) ? Qt::Checked : Qt::Unchecked);
        }
    };
    checks(clbCategories, AreaStruct::CategorySet);
    checks(clbMT, AreaStruct::MemberTypeSet);
    checks(clbCT, AreaStruct::ClerkTypeSet);
    loading_ = was;
}

void TfrmArea::wirePrinter() {
    for (auto [b, offset] : {std::pair<QCheckBox*, size_t>{chkGrpHeaders, GroupHeaders}, {chkPrintPLU, PrintPLU}})
        connect(b, &QCheckBox::toggled, this,
                [this, b, offset] { setByteField(offset, b->isChecked() ? 1 : 0, LocationWorkingSet::Settings); });
    wireTexts(true);
}

void TfrmArea::showPrinter(uint8_t* record) {
    if (!record) return;
    const bool was = loading_;
    loading_ = true;
    const AreaStruct a = areaAreaSettings(record);
    chkGrpHeaders->setChecked(a.groupHeaders() != 0);
    chkPrintPLU->setChecked(a.printPLUNumbers() != 0);
    txtHiInstruc->setText(a.instructionEscape());
    txtHiNorm->setText(a.normalEscape());
    memRHeader->setPlainText(a.receiptHeader());
    memRJTrailer->setPlainText(platform::ByteView(record, AreaStruct::Size).text(401, 513));
    for (QPlainTextEdit* m : {memRHeader.get(), memRJTrailer.get()}) rewrap(m);
    loading_ = was;
}

void TfrmArea::checkListClicked(QListWidget*, size_t set, int setFlag, QListWidgetItem* item) {
    uint8_t* p = CurrentArea();
    if (!p || loading_ || !item) return;
    const AreaStruct a = areaAreaSettings(p);
    const unsigned bit = unsigned(item->data(Qt::UserRole + 1).toInt()) & 0xFF;
    const bool on = item->checkState() == Qt::Checked;
    // itemChanged also comes for changes other than the tick, so the set is compared before
    // anything is written or flagged.
    if (a.inSet(set, bit) == on) return;
    a.setInSet(set, bit, on);
    // Ticking raises the list's own flag, unticking raises flag 1 for all three lists.
    flag(on ? setFlag : 1);
}

// Edits that leaveArea collects from the controls must have been taken before this runs, since it
// overwrites those controls. loading_ stays on while the fields are set, so the handlers store
// nothing; the nested show methods put it back to true, not false.
void TfrmArea::ShowArea(uint8_t* record) {
    loading_ = true;
    // 1. the warning comes once per shown location
    plWarning_ = 1;
    // 2. (the tills that can be a master till are listed once, as the form
    // is built: their names as the live store has them)
    if (!record) {
        if (memberPage.built()) showMember(nullptr);
        loading_ = false;
        return;
    }
    const AreaStruct a = areaAreaSettings(record);
    // 3. the fields into their controls
    select(cbxMemLookUp, a.memberLookupMode());
    select(cbxDataInMode, a.dataInputMode());
    txtDataMask->setText(a.dataInputMask());
    // The model searches its own IDs, so no attachment has to be made for the rows passed on the
    // way.
    cbxMasterTill->setCurrentIndex(masterTills_->indexOfId(a.masterTill()));
    if (a.clerkMode() < 4) clerkModes[a.clerkMode()]->setChecked(true);
    select(cbxTips, a.tipMode());
    select(cbxFamily, a.familyNumber());
    select(cbxPP, a.pluPromoNumber());
    select(cbxSeatConfig, a.seatConfiguration());
    select(cbxDrinkMode, a.ageVerificationMode());
    numDrinkDefault->setValue(a.ageDefaultLimit());
    numSaleLimit->setValue(a.ageSaleLimit());
    numDrinkRate->setValue(a.ageHourlyLimit());
    // 4. price levels, schedules, member pricing, the texts and the check
    // lists (a page never built shows the location when it is)
    if (pricesPage.built()) showPriceLevels(record);
    // Comes after showPriceLevels, which rebuilds the level list that showMember selects from.
    if (memberPage.built()) showMember(record);
    fillScheduleRows();
    if (displayPage.built()) showDisplay(record);
    if (printerPage.built()) showPrinter(record);
    if (dataPage.built()) showData(record);
    loading_ = false;
    // 7. a stock page on show reloads for this location (one never built
    // loads when it is)
    if (qohPage.built()) {
        ggQOH->ClearList();
        qohRows_.clear();
        ggQOH->SetRows();
    }
    if (transfersPage.built()) {
        ggTransfers->ClearList();
        transferRows_.clear();
        ggTransfers->SetRows();
    }
    // Comes last, when loading_ is off again and the stock grids hold no rows of the earlier
    // location.
    pgeAreasChange();
}

// Takes what is collected when a location is left: the texts, the cash warning, the member
// settings and pending grid changes. It works on record and not on CurrentArea(), and must run
// while the controls still show that location.
void TfrmArea::leaveArea(uint8_t* record) {
    if (!record) return;
    const AreaStruct a = areaAreaSettings(record);
    const platform::ByteView v = a.bytes();
    // 1. the texts, cut to their fields
    auto text = [&](QPlainTextEdit* memo, size_t offset, int most) {
        QString t = memo->toPlainText();
        // The record keeps CR LF, the memo just LF. Converting before the cut makes the limit
        // count stored characters: two lines "a" and "b" take 4, not 3.
        t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        t = t.left(most);
        if (v.text(offset, size_t(most) + 1) == t) return;
        v.setTextZ(offset, size_t(most) + 1, t);
        ggAreaListFlagUpdate(a.number(), record, LocationWorkingSet::Settings);
    };
    // (A page never built has no text edited.)
    if (displayPage.built()) text(memIdleString, 22, 108);
    if (printerPage.built()) {
        // 256 characters and a NUL from 144 end at 400, right before the trailer at 401, whose 513
        // bytes end at 913, right before RunningTotal at 914.
        text(memRHeader, 144, 256);
        text(memRJTrailer, 401, 512);
    }
    // 2. the cash warning (as the display page left it)
    if (displayPage.built()) {
        int32_t cash;
        const int i = cbxCashWarn->currentIndex();
        // The box can be typed in, and its index may still name a row after the text was changed.
        // The row's ID counts only while the text is still the row's; otherwise the typed amount
        // is parsed.
        if (i >= 0 && cbxCashWarn->currentText() == cbxCashWarn->itemText(i)) cash = selectedIdAreaSettings(cbxCashWarn);
        else cash = components::TextToHundredths(cbxCashWarn->currentText(), 0);
        if (cash != a.cashWarning()) {
            a.setCashWarning(cash);
            ggAreaListFlagUpdate(a.number(), record, LocationWorkingSet::Settings);
        }
    }
    // 3. member settings, in their order
    auto byte = [&](size_t offset, int value, int flagFirst) {
        if (v.u8(offset) == uint8_t(value)) return;
        v.setU8(offset, uint8_t(value));
        // A flagFirst of -1 means no extra flag; the settings flag follows in either case, after
        // the extra one.
        if (flagFirst >= 0) ggAreaListFlagUpdate(a.number(), record, flagFirst);
        ggAreaListFlagUpdate(a.number(), record, LocationWorkingSet::Settings);
    };
    // (A member page never built has nothing edited.)
    const tillstore::SystemSettingsStruct& settings = tillstore::SystemSettings();
    if (memberPage.built()) {
        const int useGlobal = chkSystemOffline->isChecked() ? 1 : 0;
        // Members are flagged when the location stops using the global settings and the system's
        // own memberData is 0.
        byte(UseGlobal, useGlobal, useGlobal == 0 && settings.memberData() == 0 ? LocationWorkingSet::Members : -1);
        const int fromHost = checkedIndex(memberOffline, 2) > 0 ? 1 : 0;
        byte(MemberFromHost, fromHost, fromHost == 0 ? LocationWorkingSet::Members : -1);
        byte(AccountOn, chkAccountEnable->isChecked() ? 1 : 0, -1);
        byte(LoyaltyOn, chkLoyaltyEnable->isChecked() ? 1 : 0, -1);
        byte(AccountAdjust, chkAccountAdjustments->isChecked() ? 1 : 0, -1);
        byte(LoyaltyAdjust, chkLoyaltyAdjustments->isChecked() ? 1 : 0, -1);
        byte(LineFormat, selectedIdAreaSettings(chkLoyaltyLineFormat), -1);
    }
    // 4. the schedule and pricing grids
    for (components::TOvcCustomTable1* g : {ggPLC.get(), ggKPC.get(), ggMTList.get()})
        if (g) g->CommitChanges();
    // 5. the stock grids' widths
    if (qohPage.built()) ggQOH->SaveColumnWidths();
    if (transfersPage.built()) ggTransfers->SaveColumnWidths();
}

} // namespace setup::tills
