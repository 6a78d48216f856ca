// "Price level setup" (the names of price levels 1 to 10, "Zero" and
// "Open", kept in the settings copy) and the table covers page ("Table
// covers" and "Seat PLU" pick a PLU each).
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/writers.h"
#include "setup/system/fSystem.h"
#include "setup/system/programinstall.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::StoreKind;

namespace {

// Grid key -> price level (the key order of the grid's twelve rows).
int levelOfKey(uint32_t key) { return key <= 10 ? int(key) : key == 11 ? 0 : 11; }

// Twelve fixed rows, one per price level. Their items point into the settings copy, so a finished
// edit already stands there and Save() has the database table of names left to write.
class PriceLevelPage : public SystemPage {
public:
    explicit PriceLevelPage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {33}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        auto* label = new QLabel(QStringLiteral("&Price level names"), tab);
        ggPLVList = new TOvcCustomTable1(tab);
        ggPLVList->setObjectName(QStringLiteral("ggPLVList"));
        label->setBuddy(ggPLVList);
        lay->addWidget(label);
        lay->addWidget(ggPLVList);
        ggPLVList->OnDefineColumns = [this](TOvcCustomTable1* g) {
            g->AddCellComponent(
                Tr("Price levels"), components::wpString, 0, 80, {},
                [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                    // Keys 1 to 10 show the level's number, so key 3 gives "Level 3". Keys 11 and
                    // 12 must stay in step with levelOfKey(), which turns them into levels 0 and
                    // 11.
                    const QString text = key == 12 ? Tr("Open")
                                         : key == 11 ? Tr("Zero")
                                                     : QStringLiteral("%1 %2").arg(Tr("Level")).arg(key);
                    // The cell gets a pointer into label_, so the text has to live in the page and
                    // not in a local. One buffer serves all the rows and holds the text of the
                    // latest call; the zero fill clears what a longer earlier text left behind.
                    label_.fill('\0', 64);
                    platform::ByteView(label_).setText(0, 63, text);
                    *field = reinterpret_cast<uint8_t*>(label_.data());
                },
                [](TOvcCustomTable1*, uint32_t, const components::GridCell&, void*) {}, {}, {}, true,
                [](uint32_t, void*) { return true; }, 64);
            g->AddCellComponent(Tr("Labels"), components::wpString, 0, 100, {}, {}, {}, {}, {}, true, {}, 17);
        };
        // Save() skips the name table unless priceLevelNames is set, so an edit that did not pass
        // through here would not reach the database.
        ggPLVList->OnFlagUpdate = [this](uint32_t, void*, int) {
            s_.flags.priceLevelNames = true;
            // The tills take the names with the settings block.
            s_.flags.settings = true;
            return true;
        };
        // Called after the callbacks above are assigned, so the grid has its column definition and
        // its flag handler by then.
        ggPLVList->Loaded();
    }

    void Show(const ListItem&) override {
        // A filled grid is kept on later visits. It is built again here once AfterImport() or
        // Close() has emptied it.
        if (!ggPLVList->RowList.empty()) return;
        ggPLVList->ClearList();
        for (uint32_t key = 1; key <= 12; ++key)
            ggPLVList->AddTList(key, s_.settings.PriceLevelName(levelOfKey(key)));
        ggPLVList->SetRows();
    }

    // Takes part in two steps of the save. CommitGrids brings an edit still open in a cell into
    // the settings copy, and has to come before the names are read for the table.
    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) ggPLVList->CommitChanges();
        // The table is written when a name was edited, the edition level is 3 and the state has a
        // database; otherwise this step does nothing.
        if (step != SaveStep::PriceLevelTable || !s_.flags.priceLevelNames || s_.editionLevel != 3 || !s_.data())
            return;
        // The writer holds a pointer to the state, not to the page, and reads the names when it
        // runs rather than when it is handed over.
        SystemSetupState* state = &s_;
        // The names being saved: the settings copy's.
        save.commit.writeTables([state] {
            platform::LocalQuery& q = state->data()->qryGeneral;
            // The order of the grid's rows: ten levels, then 0 and 11. The first name that fails
            // to save ends the run with false and leaves the later levels unwritten.
            for (int level : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 11})
                if (!localdb::SavePLVToDB(q, state->settings.priceLevelName(level), -1, level, 0, 0.0f, 0))
                    return false;
            return true;
        });
    }

    void AfterImport() override {
        // The rows point into the settings copy, which the import renewed.
        ggPLVList->ClearList();
        // The grid stays empty until Show() fills it from the renewed copy.
        ggPLVList->SetRows();
    }

    void Close() override { ggPLVList->ClearList(); }

    TOvcCustomTable1* ggPLVList = nullptr;

private:
    TfrmSystem& d_;
    SystemSetupState& s_;
    QByteArray label_;
};

// One chooser serves two tree items: kind 35 edits the table covers PLU, kind 75 the seat PLU.
// Show() sets caption and selection for the item at hand, and changed() asks for the active item
// again to decide which setting to write.
class CoversPage : public SystemPage {
public:
    explicit CoversPage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {35, 75}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        Label19 = new QLabel(QStringLiteral("&Table covers"), tab);
        Label19->setObjectName(QStringLiteral("Label19"));
        cboCovers = new QComboBox(tab);
        cboCovers->setObjectName(QStringLiteral("cboCovers"));
        Label19->setBuddy(cboCovers);
        lay->addWidget(Label19);
        lay->addWidget(cboCovers);
        lay->addStretch();
        // Qt sends activated for the operator's choice and not for setCurrentIndex(), so Show()
        // can set the selection without writing a setting.
        QObject::connect(cboCovers, &QComboBox::activated, cboCovers, [this](int) { changed(); });
    }

    // The PLU list is filled when the page is first shown: a full PLU store
    // would otherwise cost every opening of the dialog.
    void fillList() {
        if (filled_) return;
        filled_ = true;
        std::vector<std::pair<QString, int32_t>> items;
        // In SQL mode without a function for the saleable items, the list ends up with " <None>"
        // alone.
        if (s_.sqlMode()) {
            // The back office's saleable items take the place of the PLU
            // store's records.
            if (const auto& saleable = SaleableStockItems()) items = saleable();
        } else {
            int32_t cursor;
            const tillstore::ListStruct& plus = s_.live(StoreKind::PLU);
            plus.First(cursor);
            while (uint8_t* p = plus.Next(cursor)) {
                const tillstore::ProdStruct r(platform::ByteView(p, tillstore::ProdStruct::Size));
                // Records numbered 0 are passed over; 0 is the value of " <None>" below.
                if (r.number() != 0) items.push_back({r.description(), r.number()});
            }
        }
        // The leading space sorts this entry ahead of names that begin with a letter or a digit.
        // PLUs with equal descriptions keep the order in which they were read.
        items.push_back({Tr(" <None>"), 0});
        // A sorted list: " <None>" comes first.
        std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [text, number] : items) tillstore::AddComboBoxItem(cboCovers, text, number);
    }

    void Show(const ListItem& node) override {
        fillList();
        const bool seat = node.Kind == 75;
        Label19->setText(seat ? Tr("&Seat PLU") : Tr("&Table covers"));
        cboCovers->setCurrentIndex(
            tillstore::ComboBoxIndexOfID(cboCovers, seat ? s_.settings.seatPLU() : s_.settings.tableCoversPLU()));
    }

    QLabel* Label19 = nullptr;
    QComboBox* cboCovers = nullptr;

private:
    void changed() {
        const uint16_t kind = d_.ActiveItem().Kind;
        if (kind != 35 && kind != 75) return;
        const uint16_t chosen = uint16_t(SelectedNumber(cboCovers));
        const uint16_t stored = kind == 35 ? s_.settings.tableCoversPLU() : s_.settings.seatPLU();
        // Choosing the entry that is already stored leaves the settings and the tills' flag alone.
        if (chosen == stored) return;
        if (kind == 35) s_.settings.setTableCoversPLU(chosen);
        else s_.settings.setSeatPLU(chosen);
        s_.flags.tillSettings = true;
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    bool filled_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakePriceLevelPage(TfrmSystem& d) { return std::make_unique<PriceLevelPage>(d); }
std::unique_ptr<SystemPage> MakeCoversPage(TfrmSystem& d) { return std::make_unique<CoversPage>(d); }

} // namespace setup::system
