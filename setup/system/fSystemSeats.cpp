// "Seat assignment": the named seat configurations of tblSeat, the numbering
// items each one uses (tblSeatConfig joined with tblSeatConfigItems) and the
// ranges of numbers each item accepts (tblSeatConfigRanges), in three linked
// grids. Nothing reaches the tables before OK: an item a configuration has
// no row for yet is shown as a new one (enabled, length 1) and inserted at
// OK under the configuration's real ID, after the configuration's own row;
// a deleted configuration takes its item and range rows with it. Cancel
// leaves the tables as they were.
#include <QLabel>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "localdb/localdata.h"
#include "localdb/seatrows.h"
#include "localdb/writers.h"
#include "setup/system/fSystem.h"
#include "setup/system/seatranges.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/liststruct.h"
#include "tillstore/updateflags.h"

namespace setup::system {

using components::TOvcCustomTable1;
using platform::ByteView;

// Brings both ends of a range to exactly `length` characters: each text is cut on the right,
// characters of the wrong sort become the fill, and short texts are padded in front. At length 3,
// numeric "7B" becomes "70" and then "070"; at length 2, alpha "1" becomes "A" and then "AA". Only
// ASCII letters and digits count, and an empty text ends up as all fill.
void NormalizeSeatRange(QString& start, QString& finish, int length, SeatRangeKind kind) {
    // The cut stays inside the 40-byte fields.
    if (length <= 0) length = 2;
    length = std::min(length, localdb::SeatTextLength);
    const QChar fill = kind == SeatRangeKind::Alpha ? QLatin1Char('A') : QLatin1Char('0');
    auto one = [&](QString& text) {
        text = text.left(length);
        for (QChar& c : text) {
            const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
            const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (!(kind == SeatRangeKind::Alpha ? letter : digit)) c = fill;
        }
        while (text.size() < length) text.prepend(fill);
    };
    one(start);
    one(finish);
}

// Only the first character decides, so "A1" is Alpha and the normalizing that follows makes it
// "AA". An empty text counts as Numeric.
SeatRangeKind SeatRangeKindOf(const QString& start) {
    if (start.isEmpty()) return SeatRangeKind::Numeric;
    const QChar c = start[0];
    const bool letter = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    return letter ? SeatRangeKind::Alpha : SeatRangeKind::Numeric;
}

namespace {

constexpr int TextField = localdb::SeatTextLength + 1;   // 40 bytes with the terminator
constexpr int MaxItemLength = 5;
constexpr uint32_t MaxSeatNumber = 255;
// Index of the Length cell in an item row. It has to follow the order in which wireItems adds its
// columns: Enabled 0, Description 1, Length 2.
constexpr size_t LengthColumn = 2;

// The grids' views of the three kinds of row, at these offsets.
constexpr size_t SeatDescription = 0;
// An item row is one flag byte, then 40 bytes of text at 1 to 40, then the 16-bit length at 41.
// The array size in ItemRow has to agree with these offsets.
constexpr size_t ItemEnabled = 0, ItemDescription = 1, ItemLength = 1 + TextField;
constexpr size_t RangeStart = 0, RangeFinish = TextField, RangeKind = 2 * TextField;

// One range as the grid edits it: Start and Finish text followed by a 32-bit kind, all in `bytes`.
// An ID of 0 means the table has no row for it yet.
struct RangeRow {
    std::array<uint8_t, 2 * TextField + 4> bytes{};
    int32_t ID = 0;
    bool changed = false, deleted = false;
    ByteView view() { return ByteView(bytes.data(), bytes.size()); }
    QString start() { return view().text(RangeStart, TextField); }
    QString finish() { return view().text(RangeFinish, TextField); }
    // The integer is also the Type combobox's value: 1 is Alpha and anything else Numeric, so a
    // zero-filled new row starts out Numeric.
    SeatRangeKind kind() { return view().i32(RangeKind) == 1 ? SeatRangeKind::Alpha : SeatRangeKind::Numeric; }
    // Rewrites both texts and the kind together, so the three stay consistent. It does not set
    // `changed`: tidying a range for display alone does not cause it to be written.
    void normalize(int length, SeatRangeKind k) {
        QString s = start(), f = finish();
        NormalizeSeatRange(s, f, length, k);
        view().setTextZ(RangeStart, TextField, s);
        view().setTextZ(RangeFinish, TextField, f);
        view().setI32(RangeKind, int32_t(k));
    }
};

// One numbering item within one configuration. The length is held twice, as SLength for the code
// and as 16 bits in `bytes` for the grid, and whoever changes one has to update the other.
struct ItemRow {
    std::array<uint8_t, 1 + TextField + 2> bytes{};
    int32_t ID = 0;            // tblSeatConfig row; 0 until OK inserts it
    int32_t SeatConfigItemID = 0;
    int32_t SLength = 2;
    bool changed = false, deleted = false;
    // Empty until the item is first selected; an engaged but empty vector means it was loaded and
    // has no ranges. The rows are held by pointer because the grid keeps their addresses while the
    // vector grows.
    std::optional<std::vector<std::unique_ptr<RangeRow>>> ranges;
    ByteView view() { return ByteView(bytes.data(), bytes.size()); }
    void show() {
        view().setU16(ItemLength, uint16_t(SLength));
    }
};

// One configuration. For a new one the ID is only a number free within this page, used as the grid
// key; writeSeats obtains the real one.
struct SeatRow {
    std::array<uint8_t, TextField> bytes{};
    int32_t ID = 0;            // provisional for a new configuration
    bool isNew = false;
    bool changed = false, deleted = false;
    std::optional<std::vector<std::unique_ptr<ItemRow>>> items;
    ByteView view() { return ByteView(bytes.data(), bytes.size()); }
    QString description() { return view().text(SeatDescription, TextField); }
};

// The grids hand rows back as void pointers. The cast is right only because each grid is filled
// with a single row type, so a handler has to name the type of its own grid.
template <class Row>
Row* rowOf(void* p) {
    return static_cast<Row*>(p);
}

void labels(TOvcCustomTable1* grid) {
    grid->AddLabel = QStringLiteral("Add");
    grid->DeleteLabel = QStringLiteral("Delete");
    grid->DefaultLabel = QStringLiteral("Default");
}

// Selection drives the loading: an active configuration calls LoadSeatConfigs, which fills the
// item grid, and an active item calls LoadSeatRanges, which fills the range grid. Edits and
// deletions only change the rows in memory and their flags, and writeSeats later turns the flags
// into table writes.
class SeatPage : public SystemPage {
public:
    explicit SeatPage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {58}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        ggSeat = grid(tab, "ggSeat");
        lay->addWidget(ggSeat, 1);
        auto* right = new QVBoxLayout;
        right->addWidget(new QLabel(Tr("Configuration"), tab));
        ggSeatConfigSettings = grid(tab, "ggSeatConfigSettings");
        right->addWidget(ggSeatConfigSettings, 1);
        right->addWidget(new QLabel(Tr("Ranges"), tab));
        ggSeatRange = grid(tab, "ggSeatRange");
        right->addWidget(ggSeatRange, 1);
        lay->addLayout(right, 2);
        wireSeats();
        wireItems();
        wireRanges();
        ggSeat->Loaded();
        ggSeatConfigSettings->Loaded();
        ggSeatRange->Loaded();
    }

    void Show(const ListItem&) override {
        // The tables are read once. Coming back to the page keeps the rows in memory, along with
        // edits not yet saved.
        if (seats_) return;
        seats_.emplace();
        LoadSeats();
    }

    void Save(SaveStep step, SystemSave& save) override {
        // Commits the grids' pending edits, so that the rows already hold them when writeSeats
        // reads the rows in the later step.
        if (step == SaveStep::CommitGrids && seats_) {
            ggSeat->CommitChanges();
            ggSeatConfigSettings->CommitChanges();
            ggSeatRange->CommitChanges();
        }
        if (step != SaveStep::Seats || !seats_ || !s_.data()) return;
        save.commit.writeTables([this] { return writeSeats(); });
        save.afterCommit.push_back([this] {
            // The list goes once it is saved; the page reads the tables
            // afresh when next shown.
            ggSeatRange->ClearList();
            ggSeatConfigSettings->ClearList();
            ggSeat->ClearList();
            // This comes last because the grids hold plain pointers into these rows and have to be
            // emptied first. With seats_ disengaged, the next Show loads again.
            seats_.reset();
        });
    }

    // Makes the grids drop their row pointers, the dependent grids first. The rows themselves
    // still belong to seats_.
    void Close() override {
        ggSeatRange->ClearList();
        ggSeatConfigSettings->ClearList();
        ggSeat->ClearList();
    }

    TOvcCustomTable1 *ggSeat = nullptr, *ggSeatConfigSettings = nullptr, *ggSeatRange = nullptr;

private:
    static TOvcCustomTable1* grid(QWidget* tab, const char* name) {
        auto* g = new TOvcCustomTable1(tab);
        g->setObjectName(QString::fromLatin1(name));
        g->OnInitData = labels;
        // Deletion needs no question by default; wireItems replaces this with a refusal for its
        // own grid, so it has to run after the grid is created.
        g->ConfirmDelete = [](const QString&) { return true; };
        return g;
    }

    // ---- loading

    void LoadSeats() {
        ggSeat->ClearList();
        if (s_.data()) try {
            components::ForEachBoundRow(s_.data()->qryGeneral, {QStringLiteral("select ID, Description from tblSeat")},
                                        {}, [&](platform::LocalQuery& q) {
                                            auto seat = std::make_unique<SeatRow>();
                                            seat->ID = q.field(QStringLiteral("ID")).toInt();
                                            seat->view().setTextZ(SeatDescription, TextField,
                                                                  q.field(QStringLiteral("Description")).toString());
                                            seats_->push_back(std::move(seat));
                                        });
        } catch (const std::exception&) {
            // What was read stays.
        }
        // The grid is filled only after reading has ended, so configurations read before an error
        // are still listed.
        for (auto& seat : *seats_) ggSeat->AddTList(uint32_t(seat->ID), seat.get());
        ggSeat->SetRows();
    }

    // Fills the item grid for one configuration. The tables are read on the first selection only;
    // later calls show the rows kept in memory, edits included.
    void LoadSeatConfigs(SeatRow& seat) {
        if (!seat.items) {
            seat.items.emplace();
            std::vector<std::pair<int32_t, QString>> all;
            // The configuration's own rows are read before the full item list. If that first query
            // fails, `all` stays empty, so no item is mistaken for a missing one and added a
            // second time.
            if (s_.data()) try {
                // A new configuration's ID is provisional and is no key in tblSeatConfig, so there
                // is nothing to look up for it.
                if (!seat.isNew)
                    components::ForEachBoundRow(
                        s_.data()->qryGeneral2,
                        {QStringLiteral("select SC.ID as SCID, SC.SLength as SCSLength, SC.Enabled as SCEnabled, "
                                        "SCI.Description as SCIDescription, SCI.ID as SCIID"),
                         QStringLiteral("from tblSeatConfig SC, tblSeatConfigItems SCI"),
                         QStringLiteral("where SC.SeatConfigID = :seat and SC.SeatConfigItemID = SCI.ID"),
                         QStringLiteral("order by SC.ID")},
                        {{QStringLiteral("seat"), seat.ID}}, [&](platform::LocalQuery& q) {
                            auto item = std::make_unique<ItemRow>();
                            item->ID = q.field(QStringLiteral("SCID")).toInt();
                            item->SeatConfigItemID = q.field(QStringLiteral("SCIID")).toInt();
                            item->view().setU8(ItemEnabled, q.field(QStringLiteral("SCEnabled")).toInt() != 0);
                            int length = q.field(QStringLiteral("SCSLength")).toInt();
                            // Keeps the length within the text field: 40 or more becomes 39, and 0
                            // becomes 2. A stored 12 stays 12 here, since the limit of 5 applies
                            // only when the cell is edited.
                            if (length >= 40) length = 39;
                            if (length == 0) length = 2;
                            item->SLength = length;
                            item->view().setTextZ(ItemDescription, TextField,
                                                  q.field(QStringLiteral("SCIDescription")).toString().left(39));
                            item->show();
                            seat.items->push_back(std::move(item));
                        });
                components::ForEachBoundRow(
                    s_.data()->qryGeneral2,
                    {QStringLiteral("select ID, Description from tblSeatConfigItems order by ID")}, {},
                    [&](platform::LocalQuery& q) {
                        all.push_back({q.field(QStringLiteral("ID")).toInt(),
                                       q.field(QStringLiteral("Description")).toString()});
                    });
            } catch (const std::exception&) {
                // An error ends the loading; the items read stay.
            }
            // The items the configuration has no row for: new rows, written
            // at OK.
            for (const auto& [id, description] : all) {
                // With items 1, 2 and 3 in the list and rows for 1 and 3, only item 2 gets a new
                // row. The match is on the numbering item's ID, not on the tblSeatConfig row ID.
                bool present = false;
                for (auto& item : *seat.items) present = present || item->SeatConfigItemID == id;
                if (present) continue;
                auto item = std::make_unique<ItemRow>();
                item->SeatConfigItemID = id;
                item->view().setU8(ItemEnabled, 1);
                item->SLength = 1;
                // Marked as changed from the start, so writeSeats inserts the row even if nobody
                // edits it. This applies only to configurations whose items were loaded.
                item->changed = true;
                item->view().setTextZ(ItemDescription, TextField, description.left(39));
                item->show();
                seat.items->push_back(std::move(item));
            }
        }
        // The range grid still shows the ranges of the previous selection. It is refilled only
        // when an item becomes active, so without this they would stay on view for a configuration
        // that has no items.
        ggSeatRange->ClearList();
        ggSeatRange->SetRows();
        ggSeatConfigSettings->ClearList();
        // Keyed by the numbering item: a new row has no ID of its own yet.
        for (auto& item : *seat.items) ggSeatConfigSettings->AddTList(uint32_t(item->SeatConfigItemID), item.get());
        ggSeatConfigSettings->SetRows();
    }

    // Fills the range grid for one item, reading the table on first use. It is also called after a
    // length change, to bring the rows to the new length.
    void LoadSeatRanges(ItemRow& item) {
        if (!item.ranges) {
            item.ranges.emplace();
            // An item not yet inserted cannot have range rows, so its list simply starts empty.
            if (item.ID != 0) {
                if (s_.data()) try {
                    components::ForEachBoundRow(
                        s_.data()->qryGeneral2,
                        {QStringLiteral("select ID,Start,Finish from tblSeatConfigRanges"),
                         QStringLiteral("where SeatConfigID = :item")},
                        {{QStringLiteral("item"), item.ID}}, [&](platform::LocalQuery& q) {
                            auto range = std::make_unique<RangeRow>();
                            range->ID = q.field(QStringLiteral("ID")).toInt();
                            range->view().setTextZ(RangeStart, TextField, q.field(QStringLiteral("Start")).toString());
                            range->view().setTextZ(RangeFinish, TextField, q.field(QStringLiteral("Finish")).toString());
                            // The query brings no kind, so it is worked out from Start, and Finish
                            // is made to fit: at length 2, "B" to "9" loads as Alpha "AB" to "AA".
                            range->normalize(item.SLength, SeatRangeKindOf(range->start()));
                            item.ranges->push_back(std::move(range));
                        });
                } catch (const std::exception&) {
                }
            }
        }
        ggSeatRange->ClearList();
        for (auto& range : *item.ranges) {
            // A deleted range is left out of the grid but stays in the vector, because writeSeats
            // still has to remove its row.
            if (range->deleted) continue;
            // Needed again for rows loaded earlier, since SLength may have changed in the
            // meantime.
            range->normalize(item.SLength, SeatRangeKindOf(range->start()));
            // Ranges without a table row all share the key 1, so the key does not identify a
            // range. The handlers work with the row pointer instead.
            ggSeatRange->AddTList(range->ID != 0 ? uint32_t(range->ID) : 1u, range.get());
        }
        ggSeatRange->SetRows();
    }

    SeatRow* selectedSeat() const { return rowOf<SeatRow>(ggSeat->GetCurrentItem()); }
    ItemRow* selectedItem() const { return rowOf<ItemRow>(ggSeatConfigSettings->GetCurrentItem()); }
    // Falls back to 2, the same length NormalizeSeatRange uses when it is given none.
    int selectedLength() const {
        ItemRow* item = selectedItem();
        return item ? item->SLength : 2;
    }

    // ---- the grids

    void wireSeats() {
        TOvcCustomTable1* g = ggSeat;
        g->OnDefineColumns = [](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("Description"), components::wpString, SeatDescription, 130, {}, {}, {}, {}, {},
                                   true, {}, TextField);
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t id, void* item) {
            if (id != 0 && item) LoadSeatConfigs(*rowOf<SeatRow>(item));
        };
        // The lower grids' handlers mark whatever selectedSeat() returns, so their pending edits
        // are committed on leaving the row, before another configuration's items are loaded.
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*&) {
            ggSeatConfigSettings->CommitChanges();
            ggSeatRange->CommitChanges();
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            if (!seats_) return;
            uint32_t n = 1;
            // Finds the lowest number not in use: with 1, 2 and 4 taken, the new configuration
            // gets 3. Deleted configurations stay in seats_ and keep their numbers until the save.
            for (;; ++n) {
                bool taken = false;
                for (auto& seat : *seats_) taken = taken || seat->ID == int32_t(n);
                if (!taken) break;
            }
            // With 1 to 255 all taken, the handler returns with id 0 and no item, so no row is
            // created.
            if (n > MaxSeatNumber) return;
            auto seat = std::make_unique<SeatRow>();
            seat->ID = int32_t(n);
            seat->isNew = true;
            seat->changed = true;
            seat->view().setTextZ(SeatDescription, TextField, QStringLiteral("SeatConfiguration"));
            id = n;
            // The address is taken before the move. The row lives on the heap, so the pointer
            // stays valid once the vector owns it.
            item = seat.get();
            seats_->push_back(std::move(seat));
        };
        g->OnDelete = [](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            // The row is only flagged. It has to stay in seats_ so that writeSeats knows which
            // table rows to delete.
            rowOf<SeatRow>(item)->deleted = true;
            rowOf<SeatRow>(item)->changed = true;
        };
        g->OnFlagUpdate = [](uint32_t, void* item, int) {
            if (item) rowOf<SeatRow>(item)->changed = true;
            return true;
        };
        g->OnDisable = [this](TOvcCustomTable1*) { ggSeatConfigSettings->setEnabled(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { ggSeatConfigSettings->setEnabled(true); };
    }

    void wireItems() {
        TOvcCustomTable1* g = ggSeatConfigSettings;
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("Enabled"), components::wpCheckbox, ItemEnabled, 50);
            grid->AddCellComponent(Tr("Description"), components::wpString, ItemDescription, 130, {}, {}, {}, {}, {},
                                   true, {}, TextField);
            grid->AddCellComponent(Tr("Length"), components::wpNumerical, ItemLength, 75, {}, {}, {}, {}, {}, true, {},
                                   17, false,
                                   [this](TOvcCustomTable1* sender, uint32_t, void* item, uint32_t, uint32_t) {
                                       StoreSeatConfigLength(sender, rowOf<ItemRow>(item));
                                   });
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t id, void* item) {
            if (id != 0 && item) LoadSeatRanges(*rowOf<ItemRow>(item));
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (!item) return false;
            rowOf<ItemRow>(item)->changed = true;
            // The item would be saved on its own flag. Marking the configuration as well is what
            // makes writeSeats flag the terminals for it.
            if (SeatRow* seat = selectedSeat()) seat->changed = true;
            return true;
        };
        g->OnDisable = [this](TOvcCustomTable1*) { ggSeatRange->setEnabled(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { ggSeatRange->setEnabled(true); };
        g->ConfirmDelete = [](const QString&) { return false; };   // items are never deleted here
    }

    void wireRanges() {
        TOvcCustomTable1* g = ggSeatRange;
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            auto shown = [this](size_t offset) {
                return [this, offset](components::TGridData&, uint32_t, uint8_t** field, void* item, int) {
                    if (!item) return;
                    RangeRow* r = rowOf<RangeRow>(item);
                    // The chosen type decides here, not the text: "B" typed into a Numeric range
                    // of length 2 is shown as "00". The grid is then pointed straight at the row's
                    // own bytes, so the row has to outlive its display.
                    r->normalize(selectedLength(), r->kind());
                    *field = r->bytes.data() + offset;
                };
            };
            auto stored = [](size_t offset) {
                return [offset](TOvcCustomTable1*, uint32_t, const components::GridCell& cell, void* item) {
                    if (!item) return;
                    // Stores the text as typed, cut to 39 characters so that the field keeps room
                    // for its terminator. It is brought into shape at the next display, or at the
                    // latest in writeSeats.
                    rowOf<RangeRow>(item)->view().setRawText(offset, TextField - 1, cell.text.left(TextField - 1));
                };
            };
            grid->AddCellComponent(Tr("Start"), components::wpString, RangeStart, 65, {}, shown(RangeStart),
                                   stored(RangeStart), {}, {}, true, {}, TextField);
            grid->AddCellComponent(Tr("Finish"), components::wpString, RangeFinish, 65, {},
                                   shown(RangeFinish), stored(RangeFinish), {}, {}, true, {}, TextField);
            const int kind = grid->AddCellComponent(Tr("Type"), components::wpIntCombobox, RangeKind, 90,
                                                    {}, {}, {}, [this](TOvcCustomTable1*, uint32_t, void* item, bool&) {
                                                        SeatRangeTypeChanged(rowOf<RangeRow>(item));
                                                    });
            // The values 0 and 1 are the ones RangeRow::kind() reads back, so they have to change
            // together.
            grid->AddOnToCellComponent(kind, 0, Tr("Numeric"));
            grid->AddOnToCellComponent(kind, 1, Tr("Alpha"));
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            // A length still being edited has to reach the item first, because the new range is
            // shaped with it: at length 3 it starts as "001" to "001".
            ggSeatConfigSettings->CommitChanges();
            ItemRow* config = selectedItem();
            if (!config || !config->ranges) return;
            auto range = std::make_unique<RangeRow>();
            range->view().setTextZ(RangeStart, TextField, QStringLiteral("1"));
            range->view().setTextZ(RangeFinish, TextField, QStringLiteral("1"));
            range->normalize(config->SLength, SeatRangeKind::Numeric);
            range->changed = true;
            item = range.get();
            id = 1;
            config->ranges->push_back(std::move(range));
            // An item without a table row has to be written along with its new range, since the
            // range row needs the item's ID as its parent.
            config->changed = config->changed || config->ID == 0;
            if (SeatRow* seat = selectedSeat()) seat->changed = true;
        };
        g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            rowOf<RangeRow>(item)->deleted = true;
            rowOf<RangeRow>(item)->changed = true;
            if (SeatRow* seat = selectedSeat()) seat->changed = true;
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (!item) return true;
            rowOf<RangeRow>(item)->changed = true;
            if (SeatRow* seat = selectedSeat()) seat->changed = true;
            return true;
        };
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*&) { ggSeatRange->InternalCommit(); };
    }

    // A length above 5 is stored as 5; the item's ranges show with the new
    // length at once.
    void StoreSeatConfigLength(TOvcCustomTable1* grid, ItemRow* item) {
        if (!item) return;
        // The edited cell: its row is not committed yet.
        int value = item->SLength;
        // Looks up the grid row by its item pointer and takes the number typed there. If no row
        // matches, the length already held is used.
        for (components::GridRow* r : grid->RowList)
            if (static_cast<void*>(r->Item) == static_cast<void*>(item) && r->Cells.size() > LengthColumn) value = r->Cells[LengthColumn].i;
        // Zero is accepted here, and NormalizeSeatRange then shapes the ranges as if the length
        // were 2.
        if (value < 0) value = 0;
        if (value > MaxItemLength) value = MaxItemLength;
        item->view().setU16(ItemLength, uint16_t(value));
        // Typing 12 where the length is already 5 ends up here: nothing changes for the ranges,
        // but the cell has to be redrawn to show 5 again.
        if (value == item->SLength) {
            ggSeatConfigSettings->Refresh_All();
            return;
        }
        item->SLength = value;
        ggSeatConfigSettings->Refresh_All();
        // Only the selected item's ranges are on view; those of another item are reshaped when it
        // is selected. Shortening really cuts the texts: "123" at length 2 becomes "12", and back
        // at length 3 it is "012".
        if (item == selectedItem()) LoadSeatRanges(*item);
    }

    void SeatRangeTypeChanged(RangeRow* range) {
        if (!range) return;
        // The commit comes first so that kind() reads the newly chosen type from the row.
        // Switching "12" to Alpha gives "AA", and switching back gives "00", as the old digits are
        // gone.
        ggSeatRange->InternalCommit();
        range->normalize(selectedLength(), range->kind());
        ggSeatRange->Refresh_All();
    }

    // ---- saving (inside the save's transaction)

    bool writeSeats() {
        platform::LocalQuery& q = s_.data()->qryGeneral;
        for (auto& seat : *seats_) {
            if (seat->deleted && seat->isNew) continue;   // never written
            int32_t seatId = seat->ID;
            // The ranges go first: they are found through the tblSeatConfig rows, which the second
            // statement removes.
            if (seat->deleted) {
                // The item and range rows go with it, loaded in this dialog or not.
                components::ExecBound(q,
                                      {QStringLiteral("delete from tblSeatConfigRanges where SeatConfigID in"),
                                       QStringLiteral("(select ID from tblSeatConfig where SeatConfigID = :seat)")},
                                      {{QStringLiteral("seat"), seatId}});
                components::ExecBound(q, {QStringLiteral("delete from tblSeatConfig where SeatConfigID = :seat")},
                                      {{QStringLiteral("seat"), seatId}});
            }
            if (seat->changed) {
                localdb::Seat row;
                // An ID of 0 stands for a new configuration, and the real ID is read back from the
                // row after the save. From there on seatId is used, since seat->ID still holds the
                // provisional number.
                row.ID = seat->isNew ? 0 : seatId;
                row.Description = seat->description();
                row.Deleted = seat->deleted;
                if (!localdb::SaveSeatToDB(q, row)) return false;
                seatId = row.ID;
                if (!seat->deleted) tillstore::SetTerminalsAreaFlagByAreaKey(uint16_t(seatId), s_.tills());
            }
            // Items that were never loaded cannot have been edited, so there is nothing to write
            // for them.
            if (seat->deleted || !seat->items) continue;
            for (auto& item : *seat->items) {
                int32_t itemId = item->ID;
                if (item->changed) {
                    localdb::SeatConfig row;
                    row.ID = itemId;
                    row.SeatConfigItemID = item->SeatConfigItemID;
                    row.SeatConfigID = seatId;
                    row.Description = item->view().text(ItemDescription, TextField);
                    row.Enabled = item->view().u8(ItemEnabled) ? 1 : 0;
                    row.SLength = item->SLength;
                    // A new item is inserted directly, as its generated ID is needed for the
                    // ranges below. That ID has to be read before the query is finished or used
                    // again.
                    if (itemId == 0) {
                        localdb::InsertRow(q, QStringLiteral("tblSeatConfig"),
                                           {{QStringLiteral("SeatConfigID"), seatId},
                                            {QStringLiteral("SeatConfigItemID"), row.SeatConfigItemID},
                                            {QStringLiteral("Enabled"), int(row.Enabled)},
                                            {QStringLiteral("SLength"), row.SLength}});
                        itemId = int32_t(q.lastInsertId().toLongLong());
                        localdb::FinishQuery(q);
                        if (itemId <= 0) return false;
                    } else if (!localdb::SaveSeatConfigToDB(q, row)) {
                        return false;
                    }
                    // LoadSeatConfigs reads the description from tblSeatConfigItems, not from the
                    // configuration's own row, so it is saved separately. The text is shared by
                    // all configurations that use the item.
                    if (!localdb::SetSeatConfigItemDescriptionInDB(q, row)) return false;
                }
                if (!item->ranges) continue;
                for (auto& range : *item->ranges) {
                    // A range added and deleted again before saving has no table row, so there is
                    // nothing to remove.
                    if (!range->changed || (range->deleted && range->ID == 0)) continue;
                    // Text typed since the last display may still be in its raw form, so the shape
                    // is enforced once more before it reaches the table.
                    range->normalize(item->SLength, range->kind());
                    localdb::ConfigRanges row;
                    row.ID = range->ID;
                    row.SeatConfigID = itemId;
                    row.Start = range->start();
                    row.Finish = range->finish();
                    row.Deleted = range->deleted;
                    if (!localdb::SaveSeatConfigRangeToDB(q, row)) return false;
                }
            }
        }
        return true;
    }

    SystemSetupState& s_;
    // Owns all the rows, while the grids hold only plain pointers to them. Disengaged means not
    // loaded, which is what Show and Save test.
    std::optional<std::vector<std::unique_ptr<SeatRow>>> seats_;
};

} // namespace

std::unique_ptr<SystemPage> MakeSeatPage(TfrmSystem& d) { return std::make_unique<SeatPage>(d); }

} // namespace setup::system
