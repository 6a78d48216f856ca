// "Media types": the tenders the tills offer, on a working copy of the media
// store (sequential, keyed by the media number). Media are added and edited,
// never deleted; the numbers the program reserves keep their number and
// options. At the analysis edition the save also rewrites tblMedia from the
// media and the first four taxes, for this page and the tax page alike.
#include <QLabel>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/mirrorsync.h"
#include "localdb/writers.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/tenderrecords.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ListStruct;
using tillstore::MediaStruct;
using tillstore::StoreKind;

namespace {

// Used twice with different effect: ggMediaChangePrimary() lets 65024 past its range test, but
// isSystemNumber() counts it as reserved, so 65023 is the highest number an operator can reach.
constexpr uint32_t HighestMediaNumber = 65024;

// The reserved numbers: 9995 to 9999 are in, 9994 and 10000 are not. The grid uses this to lock
// the number and the two options, and ggMediaChangePrimary() uses it again to keep an ordinary
// medium from being renumbered into the range.
bool isSystemNumber(uint32_t n) {
    return n == 0 || n == 99 || n == 100 || (n >= 9995 && n <= 9999) || n >= HighestMediaNumber;
}

// A view on the bytes at p, not a copy, so setNumber() on the result changes the record in the
// store.
MediaStruct mediaOf(uint8_t* p) { return MediaStruct(platform::ByteView(p, MediaStruct::Size)); }

// The grid's rows carry pointers to records in the working copy, so a cell edit changes that copy
// directly and the live store follows at the SwapMedia step. The media flag records that something
// was edited and is what later lets the table be rewritten.
class MediaPage : public SystemPage {
public:
    explicit MediaPage(TfrmSystem& d) : d_(d), s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {37}; }

    void Build(QWidget* tab) override {
        auto* lay = new QVBoxLayout(tab);
        ggMediaList = new TOvcCustomTable1(tab);
        ggMediaList->setObjectName(QStringLiteral("ggMediaList"));
        lay->addWidget(ggMediaList);
        TOvcCustomTable1* g = ggMediaList;
        g->OnInitData = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        const auto systemRow = [](uint32_t key, void*) { return isSystemNumber(key); };
        g->OnDefineColumns = [this, systemRow](TOvcCustomTable1* grid) {
            grid->AddCellComponent(
                Tr("Media #"), components::wpPrimary, 0, 70, {}, {}, {}, {},
                [this](uint32_t oldId, uint32_t newId, int&) { return ggMediaChangePrimary(oldId, newId); }, true,
                systemRow);
            grid->AddCellComponent(Tr("Description"), components::wpString, 2, 115, {}, {}, {}, {}, {}, true, {}, 17);
            // This column has no field of its own in the record: the text is derived from the
            // medium's number whenever a cell asks for it. The empty handler discards anything
            // entered, and the last test answers true for all rows.
            grid->AddCellComponent(
                Tr("Type"), components::wpString, 0, 67, {},
                [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                    QString name;
                    tillstore::MediaNumberClass(key, &name);
                    // The grid receives a pointer to this text and reads it after the handler has
                    // returned, so it cannot be a local. Clearing all 32 bytes removes the rest of
                    // a longer name from the cell before, and writing at most 31 leaves a closing
                    // zero. The next cell overwrites the buffer.
                    scratch_.fill('\0', 32);
                    platform::ByteView(scratch_).setText(0, 31, Tr(name.toLatin1().constData()));
                    *field = reinterpret_cast<uint8_t*>(scratch_.data());
                },
                [](TOvcCustomTable1*, uint32_t, const components::GridCell&, void*) {}, {}, {}, true,
                [](uint32_t, void*) { return true; }, 32);
            // A second column headed Type, this one a stored choice. Unlike the number and the two
            // options it is not given systemRow.
            const int cls = grid->AddCellComponent(Tr("Type"), components::wpByteCombobox, 28, 67);
            grid->AddOnToCellComponent(cls, 0, Tr("Normal"));
            grid->AddOnToCellComponent(cls, 1, Tr("Stock"));
            grid->AddOnToCellComponent(cls, 2, Tr("System"));
            const int o1 = grid->AddCellComponent(Tr("Option 1"), components::wpWordCombobox, 20, 110, {}, {}, {}, {},
                                                  {}, true, systemRow);
            grid->AddOnToCellComponent(o1, 0, Tr(" <None>"));
            grid->AddOnToCellComponent(o1, 1, Tr("Disable cash drawer"));
            grid->AddOnToCellComponent(o1, 2, Tr("Reverse media display"));
            const int o2 = grid->AddCellComponent(Tr("Option 2"), components::wpWordCombobox, 22, 110, {}, {}, {}, {},
                                                  {}, true, systemRow);
            grid->AddOnToCellComponent(o2, 0, Tr(" <None>"));
            grid->AddOnToCellComponent(o2, 1, Tr("Finalise with no items"));
            grid->AddOnToCellComponent(o2, 2, Tr("Back office creditcard authentication"));
        };
        // The outputs are cleared first, so any early return reports that no medium was added. A
        // number of 0 after InitNew() means none could be given. The record built here is a local,
        // so it is looked up again after AddRecord() to hand the grid the address inside the
        // store.
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& media = s_.copy(StoreKind::Media);
            tillstore::Record<MediaStruct> r;
            r.InitNew(media);
            if (r.number() == 0 || !media.AddRecord(r.data(), r.data(), false)) return;
            id = r.number();
            item = media.FindRecord(id);
        };
        g->OnFlagUpdate = [this](uint32_t, void*, int) {
            s_.flags.media = true;
            return true;
        };
        g->Loaded();
    }

    void Show(const ListItem&) override {
        ListStruct& media = s_.copy(StoreKind::Media);
        // A filled list is kept when the operator comes back to the page. After Close() or an
        // import it is empty and is built again from the working copy.
        if (!ggMediaList->RowList.empty()) return;
        ggMediaList->ClearList();
        int32_t cursor;
        media.First(cursor);
        while (uint8_t* p = media.Next(cursor)) ggMediaList->AddTList(mediaOf(p).number(), p);
        ggMediaList->SetRows();
    }

    void Save(SaveStep step, SystemSave& save) override {
        // Called once for a step, with the steps of interest picked out here. CommitGrids brings
        // the grid's open edits into the records, which the table and the live store are then made
        // from.
        switch (step) {
        case SaveStep::CommitGrids: ggMediaList->CommitChanges(); break;
        case SaveStep::MediaTable: saveMediaTable(save); break;
        case SaveStep::SwapMedia: save.makeLive(StoreKind::Media); break;
        default: break;
        }
    }

    void AfterImport() override {
        // The rows point into the store's records, so they are dropped after an import and the
        // next Show() reads the records afresh.
        ggMediaList->ClearList();
        ggMediaList->SetRows();
    }

    void Close() override { ggMediaList->ClearList(); }

    TOvcCustomTable1* ggMediaList = nullptr;

private:
    // Only numbers of the Normal class are taken, and none another medium
    // carries.
    int ggMediaChangePrimary(uint32_t oldId, uint32_t newId) {
        ListStruct& media = s_.copy(StoreKind::Media);
        // FindRecord() also finds the medium itself, so entering the number it already has is
        // refused like any other number in use. The result 1 accepts the change and 0 turns it
        // down.
        if (newId == 0 || newId > HighestMediaNumber || media.FindRecord(newId)) return 0;
        if (tillstore::MediaNumberClass(newId) != tillstore::mcNormal || isSystemNumber(newId)) return 0;
        // The record is renumbered where it stands and not moved. The cast cannot lose anything,
        // as newId is at most 65024 by now.
        uint8_t* p = oldId ? media.FindRecord(oldId) : nullptr;
        if (!p) return 0;
        mediaOf(p).setNumber(uint16_t(newId));
        return 1;
    }

    void saveMediaTable(SystemSave& save) {
        // A change of taxes alone is enough, because tax rows share the table with the media.
        // Without a local database, or at another edition level, nothing is queued.
        if (!(s_.flags.media || s_.flags.tax) || s_.editionLevel != 3 || !s_.data()) return;
        SystemSetupState* state = &s_;
        save.commit.writeTables([state] {
            platform::LocalQuery& q = state->data()->qryGeneral;
            // The table is emptied first, so everything in it has to be written again below,
            // whichever of the two stores was changed. A failed write ends the work and returns
            // false.
            if (!localdb::ClearMediaInDB(q)) return false;
            // Asked when the tables are written, not when the work is queued. If media were not
            // opened and taxes alone changed, there may be no working copy and the live store is
            // read.
            const bool copy = state->hasCopy(StoreKind::Media);
            const ListStruct& media = copy ? state->copy(StoreKind::Media) : state->live(StoreKind::Media);
            int32_t cursor;
            media.First(cursor);
            while (uint8_t* p = media.Next(cursor)) {
                const uint16_t n = mediaOf(p).number();
                // Blank records are passed over. In a working copy, so are the numbers from
                // TaxMediaFirst to TaxMediaLast, since the loop over the taxes below supplies rows
                // of that kind.
                if (n == 0 || (copy && n >= localdb::TaxMediaFirst && n <= localdb::TaxMediaLast)) continue;
                if (!localdb::SaveMediaToDB(q, platform::ByteView(p, MediaStruct::Size), 0)) return false;
            }
            const ListStruct& taxes = state->hasCopy(StoreKind::Tax) ? state->copy(StoreKind::Tax) : state->live(StoreKind::Tax);
            for (uint16_t t = 1; t <= 4; ++t) {
                uint8_t* p = taxes.FindRecord(t);
                if (!p) continue;
                const tillstore::TaxStruct tax(platform::ByteView(p, tillstore::TaxStruct::Size));
                if (tax.number() == 0) continue;
                // A media record made up for the table alone; it is not added to the media store.
                // Its number comes from the tax's number and type, and the name is carried over as
                // raw bytes, so the text is not converted on the way.
                tillstore::Record<MediaStruct> row;
                row.setNumber(localdb::TaxMediaNumber(tax.number(), tax.type()));
                row.bytes().setRawText(localdb::mirror::MediaName, localdb::mirror::MediaNameWidth,
                                       tax.bytes().rawText(16, 17));
                if (!localdb::SaveMediaToDB(q, row.bytes(), 0)) return false;
            }
            return true;
        });
    }

    TfrmSystem& d_;
    SystemSetupState& s_;
    // Text of the computed Type cell last asked for, kept here so that it outlives the handler
    // that fills it.
    QByteArray scratch_;
};

} // namespace

std::unique_ptr<SystemPage> MakeMediaPage(TfrmSystem& d) { return std::make_unique<MediaPage>(d); }

} // namespace setup::system
