// "Exchange rates": the foreign currencies the tills accept, on a working
// copy of the exchange-rate store. Rates are added and renumbered, never
// deleted here; a change gives every till its keypad update at OK.
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/tenderrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ExchangeRateStruct;
using tillstore::ListStruct;
using tillstore::StoreKind;

namespace {

// Shows the rates in a grid whose rows point straight into the working copy of the store, so what
// the operator edits lands in that copy, and Save later makes the copy live. Build must come
// first, because the other methods use the grid without testing its pointer. An emptied grid is
// the signal for the next Show to read the store again.
class ExchangeRatePage : public SystemPage {
public:
    explicit ExchangeRatePage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {62}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        ggExRateList = new TOvcCustomTable1(tab);
        ggExRateList->setObjectName(QStringLiteral("ggExRateList"));
        lay->addWidget(ggExRateList);
        TOvcCustomTable1* g = ggExRateList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 45, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) { return ggExRateChangePrimary(o, n); });
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 180, {}, {}, {}, {}, {}, true, {}, 17);
            grid->AddCellComponent(Tr("Rate"), components::wpDouble, 24, 60);
        };
        // The new record is built in a local and then written to its slot; the grid gets the
        // address of the stored one, because the local ends with this handler. For number 0, or a
        // number at or past the capacity, id stays 0, item stays null and nothing is stored.
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& rates = s_.copy(StoreKind::ExchangeRate);
            tillstore::Record<ExchangeRateStruct> r;
            r.InitNew(rates);
            if (r.number() == 0 || r.number() >= rates.Capacity()) return;
            rates.PutRecord(r.number(), r.data(), 0, ExchangeRateStruct::Size);
            id = r.number();
            item = rates.FindRecord(id);
        };
        // No deleting: the tills' keypads may name any rate.
        g->OnFlagUpdate = [this](uint32_t, void*, int) {
            s_.flags.media = true;
            return true;
        };
        g->ConfirmDelete = [](const QString&) { return false; };
        g->Loaded();
    }

    void Show(const ListItem&) override {
        ListStruct& rates = s_.copy(StoreKind::ExchangeRate);
        // Rows already there are kept, so coming back to the page does not rebuild the list.
        if (!ggExRateList->RowList.empty()) return;
        ggExRateList->ClearList();
        // Slot 0 is left out, since number 0 stands for an empty record.
        for (uint32_t n = 1; n < rates.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!rates.GetRecordPointer(n, p) || !p) continue;
            const ExchangeRateStruct r(platform::ByteView(p, ExchangeRateStruct::Size));
            if (r.number() != 0) ggExRateList->AddTList(r.number(), p);
        }
        ggExRateList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        // Edits still open in the grid have to reach the copy before the swap step makes it live.
        if (step == SaveStep::CommitGrids) ggExRateList->CommitChanges();
        if (step == SaveStep::SwapExchangeRates && s_.hasCopy(StoreKind::ExchangeRate))
            save.makeLive(StoreKind::ExchangeRate);
    }

    void AfterImport() override {
        ggExRateList->ClearList();
        ggExRateList->SetRows();
    }
    void Close() override { ggExRateList->ClearList(); }

    TOvcCustomTable1* ggExRateList = nullptr;

private:
    // Moves a rate to a new number and returns 1, or returns 0 when refused. With rates 1 and 2
    // stored, changing 1 to 2 finds record 2 in use and returns 0; changing 1 to a free 5 within
    // the capacity swaps slots 1 and 5, then clears slot 1.
    int ggExRateChangePrimary(uint32_t oldId, uint32_t newId) {
        ListStruct& rates = s_.copy(StoreKind::ExchangeRate);
        if (newId != 0) {
            uint8_t* p = rates.FindRecord(newId);
            if (p && ExchangeRateStruct(platform::ByteView(p, ExchangeRateStruct::Size)).number() != 0) return 0;
        }
        if (oldId >= rates.Capacity() || newId >= rates.Capacity()) return 0;
        if (!rates.SwapRecords(oldId, newId)) return 0;
        QByteArray blank(int(ExchangeRateStruct::Size), '\0');
        // After the swap the old slot holds whatever was in the new one; zeros make its number 0,
        // so Show skips it.
        rates.PutRecord(oldId, blank.constData(), 0, ExchangeRateStruct::Size);
        return 1;
    }

    SystemSetupState& s_;
};

} // namespace

std::unique_ptr<SystemPage> MakeExchangeRatePage(TfrmSystem& d) { return std::make_unique<ExchangeRatePage>(d); }

} // namespace setup::system
