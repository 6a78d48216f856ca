// "Upsizes": each ties a category to a price offset, on a working copy of
// the upsize store (no number column: a new upsize takes the lowest free
// number). A change gives every till its keypad update at OK.
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ListStruct;
using tillstore::StoreKind;
using tillstore::UpsizeStruct;

namespace {

UpsizeStruct upsizeOf(void* p) {
    return UpsizeStruct(platform::ByteView(static_cast<uint8_t*>(p), p ? UpsizeStruct::Size : 0));
}

class UpsizePage : public SystemPage {
public:
    explicit UpsizePage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {70}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        ggUS = new TOvcCustomTable1(tab);
        ggUS->setObjectName(QStringLiteral("ggUS"));
        lay->addWidget(ggUS);
        TOvcCustomTable1* g = ggUS;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 170, {}, {}, {}, {}, {}, true, {}, 17);
            const int cat = grid->AddCellComponent(Tr("Category"), components::wpWordCombobox, 36, 120);
            const ListStruct& cats = s_.live(StoreKind::Category);
            int32_t cursor;
            cats.First(cursor);
            while (uint8_t* p = cats.Next(cursor)) {
                const tillstore::CategoryStruct c(platform::ByteView(p, tillstore::CategoryStruct::Size));
                if (c.number() != 0) grid->AddOnToCellComponent(cat, c.number(), c.name());
            }
            grid->AddCellComponent(QStringLiteral("Offset"), components::wpLong, 38, 60);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& upsizes = s_.copy(StoreKind::Upsize);
            tillstore::Record<UpsizeStruct> r;
            r.InitNew(upsizes);
            if (r.number() == 0 || r.number() >= upsizes.Capacity()) return;
            upsizes.PutRecord(r.number(), r.data(), 0, UpsizeStruct::Size);
            id = r.number();
            item = upsizes.FindRecord(id);
        };
        g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            upsizeOf(item).setNumber(0);
            upsizeOf(item).setChanged(1);
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (item) upsizeOf(item).setChanged(1);
            s_.flags.media = true;
            return true;
        };
        g->ConfirmDelete = [](const QString&) { return true; };
        g->Loaded();
    }

    void Show(const ListItem&) override {
        ListStruct& upsizes = s_.copy(StoreKind::Upsize);
        if (!ggUS->RowList.empty()) return;
        ggUS->ClearList();
        for (uint32_t n = 1; n < upsizes.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!upsizes.GetRecordPointer(n, p) || !p) continue;
            if (upsizeOf(p).number() != 0) ggUS->AddTList(upsizeOf(p).number(), p);
        }
        ggUS->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) ggUS->CommitChanges();
        if (step == SaveStep::SwapUpsizes && s_.hasCopy(StoreKind::Upsize)) save.makeLive(StoreKind::Upsize);
    }

    void AfterImport() override {
        ggUS->ClearList();
        ggUS->SetRows();
    }
    void Close() override { ggUS->ClearList(); }

    TOvcCustomTable1* ggUS = nullptr;

private:
    SystemSetupState& s_;
};

} // namespace

std::unique_ptr<SystemPage> MakeUpsizePage(TfrmSystem& d) { return std::make_unique<UpsizePage>(d); }

} // namespace setup::system
