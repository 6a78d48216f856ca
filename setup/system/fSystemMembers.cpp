// "Member types" and "PLU promo": two keyed list pages (up to 100 records
// each) on working copies. Add takes the first free number, delete marks
// the record with number 0, a key change moves the record and leaves a
// blank marked record behind; the store's writer drops records numbered 0.
// Member types are mirrored into tblMemberType at the analysis edition; an
// edited promotion flags a location update for the tills of the locations
// that use it.
#include <cmath>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/writers.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/staffrecords.h"
#include "tillstore/tillrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ListStruct;
using tillstore::StoreKind;

namespace {

// Changed word at 2 of every record of these pages.
void markChanged(void* record) { platform::ByteView(static_cast<uint8_t*>(record), 4).setU16(2, 1); }
// Both words lie in the first four bytes whatever the record type, so one function serves both
// pages. Setting the changed word matters as much as the zero: it is how MemberTypePage::Save()
// notices a deleted member type.
void markDeleted(void* record) {
    platform::ByteView v(static_cast<uint8_t*>(record), 4);
    v.setU16(0, 0);
    v.setU16(2, 1);
}

// The changed word in the records runs through the whole page. Show() clears it, adding, editing
// and deleting set it, and Save() writes to tblMemberType the records that carry it. Anything that
// alters a record without setting the word would reach the store but not the table.
class MemberTypePage : public SystemPage {
public:
    explicit MemberTypePage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {38}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        ggMTList = new TOvcCustomTable1(tab);
        ggMTList->setObjectName(QStringLiteral("ggMTList"));
        lay->addWidget(ggMTList);
        TOvcCustomTable1* g = ggMTList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 50, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) {
                                       return MoveKeyedRecord(s_.copy(StoreKind::MemberType), o, n);
                                   });
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 360, {}, {}, {}, {}, {}, true, {}, 17);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& types = s_.copy(StoreKind::MemberType);
            tillstore::Record<tillstore::MemberTypeStruct> r;
            r.InitNew(types);
            // A number of 0 means that none was free. The outputs were cleared above, so the grid
            // is told that nothing was added.
            if (r.number() == 0) return;
            // Marked at once, so that a new type reaches the table even if its description is left
            // as it is.
            r.setChanged(1);
            types.PutRecord(r.number(), r.data(), 0, tillstore::MemberTypeStruct::Size);
            id = r.number();
            // The record built here is a local; the grid needs the address of the one now in the
            // store.
            item = types.FindRecord(id);
        };
        g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
            if (item) markDeleted(item);
        };
        g->OnFlagUpdate = [](uint32_t, void* item, int) {
            if (item) markChanged(item);
            return true;
        };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
    }

    void Show(const ListItem&) override {
        ListStruct& types = s_.copy(StoreKind::MemberType);
        // This return protects more than the list: the loop below clears the changed words, and
        // running it again with edits pending would keep them from tblMemberType.
        if (!ggMTList->RowList.empty()) return;
        ggMTList->ClearList();
        // Only what this dialog changes reaches tblMemberType.
        for (uint32_t n = 1; n < types.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!types.GetRecordPointer(n, p) || !p) continue;
            tillstore::MemberTypeStruct t(platform::ByteView(p, tillstore::MemberTypeStruct::Size));
            // Cleared for blank records too, before the test of the number. Otherwise a slot
            // deleted and marked earlier would be written to the table again.
            t.setChanged(0);
            if (t.number() != 0) ggMTList->AddTList(t.number(), p);
        }
        ggMTList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) ggMTList->CommitChanges();
        // With no working copy the page has nothing to save. The steps come in separate calls, so
        // the commit above has its own step and is not held back by this test.
        if (step != SaveStep::MemberTypes || !s_.hasCopy(StoreKind::MemberType)) return;
        if (s_.editionLevel == 3 && s_.data()) {
            SystemSetupState* state = &s_;
            save.commit.writeTables([state] {
                ListStruct& types = state->copy(StoreKind::MemberType);
                platform::LocalQuery& q = state->data()->qryGeneral;
                for (uint32_t n = 1; n < types.Capacity(); ++n) {
                    uint8_t* p = nullptr;
                    if (!types.GetRecordPointer(n, p) || !p) continue;
                    const platform::ByteView v(p, tillstore::MemberTypeStruct::Size);
                    // A deleted type passes this test because it is marked as changed. Its own
                    // number is already 0, so the slot n is handed over as well: after type 7 is
                    // deleted the call gets a record numbered 0 together with 7, which tells which
                    // type it was.
                    if (v.u16(2) == 0) continue;
                    if (!localdb::SaveMemberTypeToDB(q, v, int32_t(n))) return false;
                }
                return true;
            });
        }
        // Outside the edition test: the store takes over the changes at any edition, and the table
        // alone depends on the level.
        save.makeLive(StoreKind::MemberType);
    }

    void AfterImport() override {
        ggMTList->ClearList();
        ggMTList->SetRows();
    }
    void Close() override { ggMTList->ClearList(); }

    TOvcCustomTable1* ggMTList = nullptr;

private:
    SystemSetupState& s_;
};

// A grid of promotions with a panel for the active one. The two sides save differently: a category
// click changes the record at once, while amount and PLU stay in the controls until leavePromo()
// collects them. Save() therefore has to call leavePromo() itself for the row still open.
class PromoPage : public SystemPage {
public:
    explicit PromoPage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {61}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        ggPPList = new TOvcCustomTable1(tab);
        ggPPList->setObjectName(QStringLiteral("ggPPList"));
        lay->addWidget(ggPPList, 1);
        auto* panel = new QFormLayout;
        chkPPCategories = new QListWidget(tab);
        chkPPCategories->setObjectName(QStringLiteral("chkPPCategories"));
        txtPPAmount = new QDoubleSpinBox(tab);
        txtPPAmount->setObjectName(QStringLiteral("txtPPAmount"));
        txtPPAmount->setDecimals(2);
        // The limits apply to stored amounts as well. A record holding 0 is shown as 0.01, and
        // leaving its row stores 1.
        txtPPAmount->setRange(0.01, 600);
        txtPPAmount->setValue(0.01);
        cbxPPPLU = new QComboBox(tab);
        cbxPPPLU->setObjectName(QStringLiteral("cbxPPPLU"));
        panel->addRow(new QLabel(QStringLiteral("Categories"), tab), chkPPCategories);
        panel->addRow(new QLabel(QStringLiteral("Amount"), tab), txtPPAmount);
        panel->addRow(new QLabel(QStringLiteral("Promo PLU"), tab), cbxPPPLU);
        lay->addLayout(panel, 1);

        TOvcCustomTable1* g = ggPPList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 50, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) {
                                       return MoveKeyedRecord(s_.copy(StoreKind::PLUPromo), o, n);
                                   });
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 100, {}, {}, {}, {}, {}, true, {}, 17);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& promos = s_.copy(StoreKind::PLUPromo);
            tillstore::Record<tillstore::PLUPromoStruct> r;
            r.InitNew(promos);
            if (r.number() == 0) return;
            r.setChanged(1);
            promos.PutRecord(r.number(), r.data(), 0, tillstore::PLUPromoStruct::Size);
            id = r.number();
            item = promos.FindRecord(id);
        };
        g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
            if (item) markDeleted(item);
        };
        // A change reported through the grid does more here than on the member page: flagPromo()
        // also marks the tills that use the promotion.
        g->OnFlagUpdate = [this](uint32_t, void* item, int) { return flagPromo(item); };
        // This handler fills the panel from the row just entered, and the next one writes the
        // panel back to the row being left.
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { showPromo(item); };
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t& id, void*& item) { leavePromo(id, item); };
        g->OnDisable = [this](TOvcCustomTable1*) { enable(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { enable(true); };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
        // The signal comes for ticks set by the program as well as for clicks; categoryClicked()
        // tells them apart by loading_.
        QObject::connect(chkPPCategories, &QListWidget::itemChanged, chkPPCategories,
                         [this](QListWidgetItem* item) { categoryClicked(item); });
    }

    // The PLU list is filled when the page is first shown: a full PLU store
    // would otherwise cost every opening of the dialog.
    void fillPluList() {
        if (plusFilled_) return;
        // Set before the loop and not reset, so the list is filled once in the life of the page,
        // even when the store turns out to be empty.
        plusFilled_ = true;
        int32_t cursor;
        const ListStruct& plus = s_.live(StoreKind::PLU);
        plus.First(cursor);
        while (uint8_t* p = plus.Next(cursor)) {
            const tillstore::ProdStruct r(platform::ByteView(p, tillstore::ProdStruct::Size));
            if (r.number() != 0) tillstore::AddComboBoxItem(cbxPPPLU, r.description(), r.number());
        }
    }

    void Show(const ListItem&) override {
        fillPluList();
        ListStruct& promos = s_.copy(StoreKind::PLUPromo);
        // Filled once: the " <All>" entry is added even without categories, so the count is not 0
        // afterwards. Setting up the ticks can raise itemChanged, hence loading_ around it.
        if (chkPPCategories->count() == 0) {
            loading_ = true;
            int32_t cursor;
            const ListStruct& categories = s_.live(StoreKind::Category);
            categories.First(cursor);
            while (uint8_t* p = categories.Next(cursor)) {
                const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
                if (c.number() != 0) AddCheckItem(chkPPCategories, c.name(), c.number());
            }
            // Number 0 is free for this entry because categories numbered 0 are left out above.
            // categoryClicked() recognises it by that number.
            AddCheckItem(chkPPCategories, Tr(" <All>"), 0);
            loading_ = false;
        }
        // Coming back to the page keeps the rows and the active promotion; the list is rebuilt
        // after Close() or an import has emptied it.
        if (!ggPPList->RowList.empty()) return;
        ggPPList->ClearList();
        int32_t cursor;
        promos.First(cursor);
        while (uint8_t* p = promos.Next(cursor)) {
            const uint16_t n = platform::ByteView(p, 2).u16(0);
            if (n != 0) ggPPList->AddTList(n, p);
        }
        ggPPList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) {
            // OK can be pressed while a row is still active, and its amount and PLU are then in
            // the panel alone. They are moved into the record before the grid commits, or the last
            // entry would be lost. With no active row the item is null and leavePromo() does
            // nothing.
            uint32_t id = 0;
            void* item = ggPPList->GetCurrentItem();
            if (components::GridRow* r = currentRow()) id = r->Key;
            leavePromo(id, item);
            ggPPList->CommitChanges();
        }
        if (step == SaveStep::SwapPromos) save.makeLive(StoreKind::PLUPromo);
    }

    void AfterImport() override {
        ggPPList->ClearList();
        ggPPList->SetRows();
    }
    void Close() override { ggPPList->ClearList(); }

    TOvcCustomTable1* ggPPList = nullptr;
    QListWidget* chkPPCategories = nullptr;
    QDoubleSpinBox* txtPPAmount = nullptr;
    QComboBox* cbxPPPLU = nullptr;

private:
    using Promo = tillstore::PLUPromoStruct;
    // Opens the record in place, so the setters write straight to the working copy.
    static Promo promoOf(void* p) { return Promo(platform::ByteView(static_cast<uint8_t*>(p), Promo::Size)); }

    components::GridRow* currentRow() const {
        // Active rows count from 1 and the list from 0, so row 3 is entry 2. A row outside the
        // list gives null.
        const int row = ggPPList->ActiveRow();
        return row >= 1 && size_t(row) <= ggPPList->RowList.size() ? ggPPList->RowList[size_t(row - 1)] : nullptr;
    }

    void showPromo(void* item) {
        if (!item) return;
        const Promo p = promoOf(item);
        loading_ = true;
        // The set has places for 0 to 255, and a higher category number wraps round: 300 uses
        // place 44 and shares it with category 44. categoryClicked() must reduce numbers in the
        // same way.
        SetChecks(chkPPCategories, [&](int32_t n) { return p.inSet(unsigned(n) % 256); });
        // The record holds hundredths, so 1250 is shown as 12.50.
        txtPPAmount->setValue(p.long64() * 0.01);
        cbxPPPLU->setCurrentIndex(tillstore::ComboBoxIndexOfID(cbxPPPLU, p.long60()));
        loading_ = false;
    }

    // The amount and the PLU reach the record when its row is left (or the
    // grid commits on OK). Amounts round to the nearest hundredth.
    void leavePromo(uint32_t id, void* item) {
        if (!item) return;
        const Promo p = promoOf(item);
        bool changed = false;
        // Rounding is needed because most decimal amounts are not exact in binary: 4.35 times 100
        // comes out just below 435, and cutting it off would store 434.
        const int32_t amount = int32_t(std::lround(txtPPAmount->value() * 100.0));
        // Values are compared before they are written, so that merely passing through a row does
        // not mark the promotion as changed or send the tills an update.
        if (amount != p.long64()) {
            p.setLong64(amount);
            changed = true;
        }
        // With nothing chosen in the list the stored PLU number is kept, for instance when that
        // PLU has no entry to show.
        if (cbxPPPLU->currentIndex() >= 0) {
            const int32_t plu = SelectedNumber(cbxPPPLU);
            if (plu != p.long60()) {
                p.setLong60(plu);
                changed = true;
            }
        }
        if (!changed) return;
        // A promotion with a row in the grid is reported through the grid, so that the row's own
        // changed state is kept up. Without a row the record and the tills are marked directly.
        if (components::GridRow* row = RowOfKey(ggPPList, id)) ggPPList->FlagUpdate(row->Changed, row->Key, row->Item, 1, false);
        else flagPromo(item);
    }

    bool flagPromo(void* item) {
        if (!item) return false;
        markChanged(item);
        // Promotions are not linked to tills directly. The way leads over the locations: with
        // promotion 3 used by location 5, the tills whose area number is 5 get the ukArea mark.
        // Several locations may use the same promotion, so the search goes on after a match.
        const uint16_t number = promoOf(item).number();
        int32_t cursor;
        const ListStruct& areas = s_.live(StoreKind::Area);
        areas.First(cursor);
        while (uint8_t* a = areas.Next(cursor)) {
            const tillstore::AreaStruct area(platform::ByteView(a, tillstore::AreaStruct::Size));
            if (area.number() == 0 || area.pluPromoNumber() != number) continue;
            int32_t t;
            s_.tills().First(t);
            while (uint8_t* p = s_.tills().Next(t)) {
                const tillstore::TillStruct till(platform::ByteView(p, tillstore::TillStruct::Size));
                // A till id of 0 ends the list of tills here, while a location numbered 0 is
                // merely passed over.
                if (till.tillId() == 0) break;
                if (till.areaNumber() == area.number()) till.setUpdate(tillstore::ukArea, 1);
            }
        }
        return true;
    }

    void categoryClicked(QListWidgetItem* item) {
        if (loading_) return;
        // The ticks show the active promotion, so without one there is no record to change.
        void* record = ggPPList->GetCurrentItem();
        if (!record) return;
        const Promo p = promoOf(record);
        const int32_t n = ItemNumber(chkPPCategories, chkPPCategories->row(item));
        const bool on = item->checkState() == Qt::Checked;
        bool changed = false;
        // Three cases meet here. A category ticked or unticked changes its own place in the set,
        // unticking " <All>" is treated the same way for place 0, and ticking " <All>" goes to the
        // other branch.
        if (n != 0 || !on) {
            // Nothing is flagged when the set already agrees with the tick.
            if (p.inSet(unsigned(n) % 256) == on) return;
            p.setInSet(unsigned(n) % 256, on);
            changed = true;
        } else {
            // Ticking " <All>" selects every category and clears itself.
            loading_ = true;
            // The set and the ticks are brought up together. Without loading_, each
            // setCheckState() that changes a tick would call this method again from inside the
            // loop.
            for (int i = 0; i < chkPPCategories->count(); ++i) {
                const int32_t m = ItemNumber(chkPPCategories, i);
                if (m == 0) continue;
                if (!p.inSet(unsigned(m) % 256)) {
                    p.setInSet(unsigned(m) % 256, true);
                    changed = true;
                }
                chkPPCategories->item(i)->setCheckState(Qt::Checked);
            }
            // Place 0 belongs to the " <All>" entry and does not stay set. Clearing it counts as a
            // change if the record had it; a category whose number is a multiple of 256 falls on
            // the same place.
            if (p.inSet(0)) changed = true;
            p.setInSet(0, false);
            item->setCheckState(Qt::Unchecked);
            loading_ = false;
        }
        // Reported for the active row, which is the one whose record was changed above.
        if (changed) ggPPList->FlagActiveUpdate(1, false);
    }

    void enable(bool on) {
        chkPPCategories->setEnabled(on);
        txtPPAmount->setEnabled(on);
    }

    SystemSetupState& s_;
    // Set while the page itself fills or ticks the category list, so that categoryClicked() does
    // not write those ticks to a promotion.
    bool loading_ = false;
    bool plusFilled_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakeMemberTypePage(TfrmSystem& d) { return std::make_unique<MemberTypePage>(d); }
std::unique_ptr<SystemPage> MakePromoPage(TfrmSystem& d) { return std::make_unique<PromoPage>(d); }

} // namespace setup::system
