// "Additional AJL's" and "Additional till data": two list pages, each on a
// working copy of its keyed store. Every line of the day's audit journal is
// also written to one file per additional journal (its extension, its
// folder); those records reach no till. The data names belong to the tills:
// a change gives every till its System update at OK.
#include <QLabel>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/devicerecords.h"
#include "tillstore/liststruct.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::AJLStruct;
using tillstore::DataNameStruct;
using tillstore::ListStruct;
using tillstore::StoreKind;

namespace {

tillstore::OutputResourceStruct resourceOf(void* p) {
    return tillstore::OutputResourceStruct(platform::ByteView(static_cast<uint8_t*>(p), p ? 4 : 0));
}

// One keyed list page: number at 0, changed flag at 2; a deleted record
// keeps its slot with number 0 and is dropped when the store is saved.
template <class Record>
class KeyedListPage : public SystemPage {
public:
    KeyedListPage(TfrmSystem& d, StoreKind kind, uint16_t node, SaveStep swap, const char* gridName)
        : s_(d.state()), kind_(kind), node_(node), swap_(swap), gridName_(gridName) {}

    std::vector<uint16_t> Kinds() const override { return {node_}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        grid = new TOvcCustomTable1(tab);
        grid->setObjectName(QString::fromLatin1(gridName_));
        lay->addWidget(grid);
        grid->OnDefineColumns = [this](TOvcCustomTable1* g) { DefineColumns(g); };
        grid->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& store = s_.copy(kind_);
            tillstore::Record<Record> r;
            r.InitNew(store);
            if (r.number() == 0 || r.number() >= store.Capacity()) return;
            store.PutRecord(r.number(), r.data(), 0, Record::Size);
            id = r.number();
            item = store.FindRecord(id);
        };
        grid->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            resourceOf(item).setNumber(0);
            resourceOf(item).setChanged(1);
        };
        grid->ConfirmDelete = [](const QString&) { return true; };
        Wire(grid);
        grid->Loaded();
    }

    void Show(const ListItem&) override {
        ListStruct& store = s_.copy(kind_);
        if (!grid->RowList.empty()) return;
        grid->ClearList();
        for (uint32_t n = 1; n < store.Capacity(); ++n) {
            uint8_t* p = nullptr;
            if (!store.GetRecordPointer(n, p) || !p) continue;
            if (resourceOf(p).number() != 0) grid->AddTList(resourceOf(p).number(), p);
        }
        grid->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) grid->CommitChanges();
        if (step == swap_ && s_.hasCopy(kind_)) save.makeLive(kind_);
    }

    void AfterImport() override {
        grid->ClearList();
        grid->SetRows();
    }
    void Close() override { grid->ClearList(); }

    TOvcCustomTable1* grid = nullptr;

protected:
    virtual void DefineColumns(TOvcCustomTable1* g) = 0;
    virtual void Wire(TOvcCustomTable1*) {}
    // The ID column moves the record to the slot of its new number, so a
    // record never sits in a slot other than its number.
    int ChangePrimary(uint32_t oldId, uint32_t newId) { return MoveKeyedRecord(s_.copy(kind_), oldId, newId); }

    SystemSetupState& s_;

private:
    StoreKind kind_;
    uint16_t node_;
    SaveStep swap_;
    const char* gridName_;
};

class AuditJournalPage : public KeyedListPage<AJLStruct> {
public:
    explicit AuditJournalPage(TfrmSystem& d)
        : KeyedListPage(d, StoreKind::AuditJournal, 63, SaveStep::SwapAJL, "ggAJLList") {}

protected:
    void Wire(TOvcCustomTable1* g) override {
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        // The journals reach no till: a change flags nothing.
        g->OnFlagUpdate = [](uint32_t, void* item, int) {
            if (item) resourceOf(item).setChanged(1);
            return true;
        };
    }
    void DefineColumns(TOvcCustomTable1* g) override {
        const auto left = components::otaCenterLeft;
        g->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 50, {}, {}, {}, {},
                            [this](uint32_t o, uint32_t n, int&) { return ChangePrimary(o, n); }, true, {}, 17,
                            false, {}, left);
        g->AddCellComponent(Tr("Extension"), components::wpString, 4, 200, {}, {}, {}, {}, {}, true, {}, 4, false, {},
                            left);
        g->AddCellComponent(Tr("Path"), components::wpString, 14, 400, {}, {}, {}, {}, {}, true, {}, 260, false, {},
                            left);
    }
};

class DataNamePage : public KeyedListPage<DataNameStruct> {
public:
    explicit DataNamePage(TfrmSystem& d)
        : KeyedListPage(d, StoreKind::DataName, 59, SaveStep::SwapDataNames, "ggATMList") {}

    void Build(QWidget* tab) override {
        KeyedListPage::Build(tab);
        auto* caption = new QLabel(QStringLiteral("&Messages"), tab);
        caption->setBuddy(grid);
        static_cast<QVBoxLayout*>(tab->layout())->insertWidget(0, caption);
    }

protected:
    void Wire(TOvcCustomTable1* g) override {
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (item) resourceOf(item).setChanged(1);
            s_.flags.settings = true;
            return true;
        };
    }
    void DefineColumns(TOvcCustomTable1* g) override {
        const auto left = components::otaCenterLeft;
        g->AddCellComponent(Tr("Description"), components::wpString, 4, 0, {}, {}, {}, {}, {}, true, {}, 17, false, {},
                            left);
        g->AddCellComponent(Tr("Type"), components::wpByte, 21, 0, {}, {}, {}, {}, {}, true, {}, 17, false, {}, left);
        g->AddCellComponent(Tr("Data"), components::wpNumerical, 22, 0, {}, {}, {}, {}, {}, true, {}, 17, false, {},
                            left);
    }
};

} // namespace

std::unique_ptr<SystemPage> MakeAuditJournalPage(TfrmSystem& d) { return std::make_unique<AuditJournalPage>(d); }
std::unique_ptr<SystemPage> MakeDataNamePage(TfrmSystem& d) { return std::make_unique<DataNamePage>(d); }

} // namespace setup::system
