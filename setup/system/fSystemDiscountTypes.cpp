// "Discount types", beside the price level names: named percentages, each
// attached to one of the ten price levels, on a working copy of the
// discount-type store. A change gives every till the settings update; at
// the analysis edition the changed types are also rows 20 + number of
// tblPLV, and a type deleted or moved away in this dialog deletes the row
// of the number it had.
#include <set>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/writers.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/tenderrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::DiscountTypeStruct;
using tillstore::ListStruct;
using tillstore::StoreKind;

namespace {

constexpr int32_t DiscountTypeRowBase = 20;

// A view on the record's own bytes, not a copy: setters write straight into the working store.
// Null gives an empty view, so the pointer is tested before any field is used.
DiscountTypeStruct typeOf(void* p) {
    return DiscountTypeStruct(platform::ByteView(static_cast<uint8_t*>(p), p ? DiscountTypeStruct::Size : 0));
}

class DiscountTypePage : public SystemPage {
public:
    explicit DiscountTypePage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {33}; }

    void Build(QWidget* tab) override {
        // The tab may already have a layout holding the price level names. Qt does not install a
        // second layout on a widget, so the existing one is extended.
        QLayout* lay = tab->layout();
        if (!lay) lay = new QVBoxLayout(tab);
        auto* label = new QLabel(QStringLiteral("&Discount types"), tab);
        ggDTList = new TOvcCustomTable1(tab);
        ggDTList->setObjectName(QStringLiteral("ggDTList"));
        // The "&" in the label makes Alt+D move the focus to the grid.
        label->setBuddy(ggDTList);
        lay->addWidget(label);
        lay->addWidget(ggDTList);
        TOvcCustomTable1* g = ggDTList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 20, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) { return ggDTChangePrimary(o, n); });
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 80, {}, {}, {}, {}, {}, true, {}, 17);
            // The names as they stand when the dialog opens.
            const int level = grid->AddCellComponent(Tr("Price level"), components::wpWordCombobox, 33, 75);
            // The value stored in the record is the level number n itself; the name is only what
            // the operator sees.
            for (int n = 1; n <= 10; ++n) grid->AddOnToCellComponent(level, uint32_t(n), s_.settings.priceLevelName(n));
            grid->AddCellComponent(Tr("Percentage"), components::wpDoublePerc, 25, 70);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& types = s_.copy(StoreKind::DiscountType);
            tillstore::Record<DiscountTypeStruct> r;
            r.InitNew(types);
            // A record without a number, or with one the store has no slot for, is not added; the
            // grid then gets ID 0 and a null item.
            if (r.number() == 0 || r.number() >= types.Capacity()) return;
            r.setChanged(1);
            types.PutRecord(r.number(), r.data(), 0, DiscountTypeStruct::Size);
            id = r.number();
            item = types.FindRecord(id);
            // The new type may take a number deleted earlier in this dialog. Its tblPLV row is
            // then to be written again, not removed.
            deleted_.erase(uint16_t(id));
        };
        g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            // The number is noted before it is zeroed, since the blank left in the slot no longer
            // tells which row it had.
            if (typeOf(item).number() != 0) deleted_.insert(typeOf(item).number());
            typeOf(item).setNumber(0);
            typeOf(item).setChanged(1);
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (item) typeOf(item).setChanged(1);
            // The settings flag is for the tills' update; the price level flag is the one saveRows
            // tests before it writes anything to tblPLV.
            s_.flags.settings = true;
            s_.flags.priceLevelNames = true;
            return true;
        };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
    }

    void Show(const ListItem&) override {
        ListStruct& types = s_.copy(StoreKind::DiscountType);
        // Leaves before the loop below when rows exist. Going through it again on a second visit
        // would clear the changed marks of edits already made, and saveRows would skip those
        // types.
        if (!ggDTList->RowList.empty()) return;
        ggDTList->ClearList();
        // Only what this dialog changes reaches tblPLV.
        for (uint32_t n = 1; n < types.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!types.GetRecordPointer(n, p) || !p) continue;
            // Marks carried over from the live store are dropped, from blank slots too, so that a
            // mark found at the save comes from this dialog.
            typeOf(p).setChanged(0);
            if (typeOf(p).number() != 0) ggDTList->AddTList(typeOf(p).number(), p);
        }
        ggDTList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) ggDTList->CommitChanges();
        // Queued from the working copy; the swap that makes this copy live is a step of its own.
        if (step == SaveStep::PriceLevelTable) saveRows(save);
        if (step == SaveStep::SwapDiscountTypes && s_.hasCopy(StoreKind::DiscountType))
            save.makeLive(StoreKind::DiscountType);
    }

    void AfterImport() override {
        // The noted deletions belong to the copy the import replaced. Kept, they could remove rows
        // of imported types.
        deleted_.clear();
        ggDTList->ClearList();
        ggDTList->SetRows();
    }
    void Close() override { ggDTList->ClearList(); }

    TOvcCustomTable1* ggDTList = nullptr;

private:
    // Gives a type another number: 1 accepts, 0 refuses. Changing 4 to 9 is refused when 9 is in
    // use or not below the capacity. Otherwise the records are swapped, slot 4 becomes a changed
    // blank, and row 24 is noted for deletion while row 29 gets written.
    int ggDTChangePrimary(uint32_t oldId, uint32_t newId) {
        ListStruct& types = s_.copy(StoreKind::DiscountType);
        if (newId != 0) {
            uint8_t* p = types.FindRecord(newId);
            if (p && typeOf(p).number() != 0) return 0;
        }
        if (oldId >= types.Capacity() || newId >= types.Capacity()) return 0;
        if (!types.SwapRecords(oldId, newId)) return 0;
        tillstore::Record<DiscountTypeStruct> blank;
        blank.Clear();
        blank.setNumber(0);
        blank.setChanged(1);
        types.PutRecord(oldId, blank.data(), 0, DiscountTypeStruct::Size);
        if (uint8_t* moved = types.FindRecord(newId)) typeOf(moved).setChanged(1);
        // The row of the number it had goes; the new number's row comes.
        if (oldId != 0) deleted_.insert(uint16_t(oldId));
        // The new number may have been freed earlier in this dialog; its row must now stay.
        deleted_.erase(uint16_t(newId));
        return 1;
    }

    // Queues the table changes of this dialog on the commit. Nothing is queued unless a price
    // level flag is set, the edition level is 3, there is a database and the page has a working
    // copy.
    void saveRows(SystemSave& save) {
        if (!s_.flags.priceLevelNames || s_.editionLevel != 3 || !s_.data() || !s_.hasCopy(StoreKind::DiscountType))
            return;
        SystemSetupState* state = &s_;
        // The job gets its own copy of the deleted numbers, so clearing or changing deleted_ later
        // does not affect it. The state is held by pointer and must live until the job has run.
        const std::set<uint16_t> gone = deleted_;
        save.commit.writeTables([state, gone] {
            ListStruct& types = state->copy(StoreKind::DiscountType);
            platform::LocalQuery& q = state->data()->qryGeneral;
            std::set<uint16_t> written;
            for (uint32_t n = 1; n < types.Capacity(); ++n) {
                uint8_t* p = nullptr;
                if (!types.GetRecordPointer(n, p) || !p) continue;
                const DiscountTypeStruct t = typeOf(p);
                // Only types changed in this dialog are written; blanks have no row of their own
                // to write.
                if (t.changed() == 0 || t.number() == 0) continue;
                // Type 3 with 12.5 percent on price level 2 is written as row 23 with those two
                // values. A failed write returns false and ends the job there.
                if (!localdb::SavePLVToDB(q, t.name(), -1, DiscountTypeRowBase + t.number(), 0,
                                          float(t.percentage()), t.priceLevel()))
                    return false;
                written.insert(t.number());
            }
            // Deletes pass 0 where a write passes its row, and give the row in the next argument:
            // 23 for type 3. A number written just above is skipped, or its new row would be lost
            // again.
            for (uint16_t n : gone)
                if (!written.count(n) && !localdb::SavePLVToDB(q, QString(), -1, 0, DiscountTypeRowBase + n, 0.0f, 0))
                    return false;
            return true;
        });
    }

    SystemSetupState& s_;
    std::set<uint16_t> deleted_;   // numbers whose tblPLV row goes
};

} // namespace

std::unique_ptr<SystemPage> MakeDiscountTypePage(TfrmSystem& d) { return std::make_unique<DiscountTypePage>(d); }

} // namespace setup::system
