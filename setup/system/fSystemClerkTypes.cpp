// "Clerk types": the clerk-type records of the tills on a working copy,
// with the key groups (access levels 1 to 7) each type holds and, when
// clerks log on at the server in file mode, the level of access each type
// has to the server's own dialogs (0 full, 1 hide, 2 read-only; the bytes
// the dialogs' read-only check reads). A changed type gives every till a
// clerk update for each clerk of that type.
#include <map>
#include <mutex>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "components/workingstores.h"
#include "platform/localtables.h"
#include "setup/system/fSystem.h"
#include "setup/system/systemcontrols.h"
#include "tillstore/accessrights.h"
#include "tillstore/clerkclock.h"
#include "tillstore/liststruct.h"
#include "tillstore/staffrecords.h"
#include "tillstore/updateflags.h"

namespace setup::system {

using components::TOvcCustomTable1;
using tillstore::ClerkTypeStruct;
using tillstore::ListStruct;
using tillstore::StoreKind;

// The server areas a clerk type's access bytes cover, with their texts.
bool ModuleAccessName(int area, QString& text) {
    // The name stays null for areas the switch does not list, such as 0, 1 and 8. The text then
    // becomes "?" and the result false, which LoadProfileData uses to leave those areas out of the
    // list.
    const char* name = nullptr;
    switch (area) {
    case 2: name = "Keypads"; break;
    case 3: name = "Tills"; break;
    case 4: name = "Locations"; break;
    case 5: name = "Products"; break;
    case 6: name = "Clerks"; break;
    case 7: name = "Members"; break;
    case 9: name = "System"; break;
    case 10: name = "Exit"; break;
    case 12: name = "Till manager"; break;
    default: break;
    }
    text = name ? Tr(name) : QStringLiteral("?");
    return name != nullptr;
}

namespace {

// Name slots lie end to end in the settings block: slot n starts at 3580 + 33 * (n - 1), so slot 1
// is at 3580 and slot 7 at 3778.
constexpr size_t AccessNameOffset = 3580, AccessNameSlot = 33;

// Lays the struct over the bytes at p without copying them, so a setter on the result changes the
// record in the working copy itself. A null p gives a view of length 0, so callers test the
// pointer before they use any field.
ClerkTypeStruct typeOf(void* p) {
    return ClerkTypeStruct(platform::ByteView(static_cast<uint8_t*>(p), p ? ClerkTypeStruct::Size : 0));
}

class ClerkTypePage : public SystemPage {
public:
    explicit ClerkTypePage(TfrmSystem& d) : s_(d.state()) {}

    std::vector<uint16_t> Kinds() const override { return {44}; }

    void Build(QWidget* tab) override {
        auto* lay = new QHBoxLayout(tab);
        ggCTList = new TOvcCustomTable1(tab);
        ggCTList->setObjectName(QStringLiteral("ggCTList"));
        lay->addWidget(ggCTList, 1);
        auto* right = new QVBoxLayout;
        auto* accessLabel = new QLabel(QStringLiteral("Key group access"), tab);
        ggAccessList = new TOvcCustomTable1(tab);
        ggAccessList->setObjectName(QStringLiteral("ggAccessList"));
        right->addWidget(accessLabel);
        right->addWidget(ggAccessList, 1);
        Panel44 = new QWidget(tab);
        Panel44->setObjectName(QStringLiteral("Panel44"));
        auto* panelLay = new QVBoxLayout(Panel44);
        panelLay->setContentsMargins(0, 0, 0, 0);
        panelLay->addWidget(new QLabel(QStringLiteral("Application module access"), Panel44));
        ggPDataList = new TOvcCustomTable1(Panel44);
        ggPDataList->setObjectName(QStringLiteral("ggPDataList"));
        panelLay->addWidget(ggPDataList, 1);
        right->addWidget(Panel44, 1);
        lay->addLayout(right, 1);

        const auto labels = [](TOvcCustomTable1* grid) {
            grid->AddLabel = QStringLiteral("Add");
            grid->DeleteLabel = QStringLiteral("Delete");
            grid->DefaultLabel = QStringLiteral("Default");
        };
        // All three grids must exist by now, because buildModuleGrid also sets a handler on the
        // key-group grid. The handlers are in place before Loaded() is called on each grid.
        buildTypeGrid(labels);
        buildAccessGrid(labels);
        buildModuleGrid();
        ggCTList->Loaded();
        ggAccessList->Loaded();
        ggPDataList->Loaded();
        setModulePanelVisible();
    }

    void FillAtCreation() override {
        // The first seven access-level names of the settings copy.
        ggAccessList->ClearList();
        // The row key is the access level, which GetAccessLevelBit turns into a bit position. The
        // row item is the address of the name inside the settings copy, so these rows must be
        // rebuilt whenever that copy is renewed.
        for (uint32_t n = 1; n <= 7; ++n) ggAccessList->AddTList(n, accessName(n));
        ggAccessList->SetRows();
    }

    void Show(const ListItem&) override {
        ListStruct& types = s_.copy(StoreKind::ClerkType);
        // Filled only while the list is empty, so coming back to the page keeps the rows and the
        // selection. AfterImport empties the list, which makes the next Show read the new copy.
        if (ggCTList->RowList.empty()) {
            ggCTList->ClearList();
            for (uint32_t n = 1; n < types.Capacity(); ++n) {
                uint8_t* p = nullptr;
                if (!types.GetRecordPointer(n, p) || !p) continue;
                // Number 0 marks a deleted or vacated slot. It stays in the store but gets no row.
                if (typeOf(p).number() != 0) ggCTList->AddTList(typeOf(p).number(), p);
            }
            ggCTList->SetRows();
        }
        if (!clerksRead_) readClerks();
        // Worked out again at each showing, since the settings it depends on can change while the
        // dialog is open.
        setModulePanelVisible();
    }

    void Save(SaveStep step, SystemSave& save) override {
        if (step == SaveStep::CommitGrids) {
            // The detail grids are committed first: their handlers write to the type in current_,
            // and those edits have to be in the working copy before it is made live in the later
            // step.
            ggAccessList->CommitChanges();
            ggPDataList->CommitChanges();
            ggCTList->CommitChanges();
        }
        if (step == SaveStep::SwapClerkTypes && s_.hasCopy(StoreKind::ClerkType)) save.makeLive(StoreKind::ClerkType);
    }

    void AfterImport() override {
        // The pointer leads into the clerk-type copy that the import replaces. With it null, the
        // tick and flag handlers of the detail grids touch no type until a row is selected again.
        current_ = nullptr;
        ggCTList->ClearList();
        ggCTList->SetRows();
        ggPDataList->ClearList();
        ggPDataList->SetRows();
        // The names point into the settings copy, which the import renewed.
        FillAtCreation();
    }

    void Close() override {
        // The rows of all three grids point into working copies, so the lists are emptied along
        // with the selection when the page closes.
        current_ = nullptr;
        ggPDataList->ClearList();
        ggAccessList->ClearList();
        ggCTList->ClearList();
    }

    TOvcCustomTable1* ggCTList = nullptr;
    TOvcCustomTable1* ggAccessList = nullptr;
    TOvcCustomTable1* ggPDataList = nullptr;
    QWidget* Panel44 = nullptr;

private:
    template <class Labels>
    void buildTypeGrid(Labels labels) {
        TOvcCustomTable1* g = ggCTList;
        g->OnInitData = labels;
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(Tr("ID"), components::wpPrimary, 0, 50, {}, {}, {}, {},
                                   [this](uint32_t o, uint32_t n, int&) { return ggCTChangePrimary(o, n); });
            grid->AddCellComponent(Tr("Description"), components::wpString, 4, 175, {}, {}, {}, {}, {}, true, {}, 17);
        };
        g->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
            id = 0;
            item = nullptr;
            ListStruct& types = s_.copy(StoreKind::ClerkType);
            tillstore::Record<ClerkTypeStruct> r;
            r.InitNew(types);
            // Without a number there is no slot to put the record in, so the grid gets ID 0 and a
            // null item.
            if (r.number() == 0) return;
            r.setChanged(1);
            types.PutRecord(r.number(), r.data(), 0, ClerkTypeStruct::Size);
            id = r.number();
            // The grid needs the address inside the store, because r is a local that ends with
            // this handler.
            item = types.FindRecord(id);
        };
        g->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
            if (!item) return;
            // Has to come before the number is zeroed: with type 0 FlagClerksOfClerkType returns
            // at once, and the tills would not hear of the deletion. The record keeps its slot as
            // a changed blank.
            FlagClerksOfClerkType(typeOf(item).number());
            typeOf(item).setNumber(0);
            typeOf(item).setChanged(1);
            if (item == current_) current_ = nullptr;
        };
        g->OnFlagUpdate = [this](uint32_t, void* item, int) {
            if (!item) return true;
            typeOf(item).setChanged(1);
            FlagClerksOfClerkType(typeOf(item).number());
            return true;
        };
        g->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) { select(item); };
        // Pending ticks and access choices are committed while current_ is still the type being
        // left. Done after the change of row, the ticks would be stored in the newly selected
        // type.
        g->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*&) {
            ggAccessList->CommitChanges();
            ggPDataList->CommitChanges();
        };
        g->OnDisable = [this](TOvcCustomTable1*) { enableDetails(false); };
        g->OnEnable = [this](TOvcCustomTable1*) { enableDetails(true); };
        g->ConfirmDelete = [](const QString&) { return true; };
    }

    template <class Labels>
    void buildAccessGrid(Labels labels) {
        TOvcCustomTable1* g = ggAccessList;
        g->OnInitData = labels;
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(
                QString(), components::wpCheckbox, 0, 25, {},
                [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                    // The grid wants the address of a byte, but a tick is one bit of the type's
                    // mask. So the bit is unpacked into bit_, which holds the value of the last
                    // cell asked for and is overwritten by the next.
                    bit_ = GetAccessLevelBit(key);
                    *field = &bit_;
                },
                [this](TOvcCustomTable1*, uint32_t key, const components::GridCell& cell, void*) {
                    // The row's item is the name, not the type, so the tick is written through
                    // current_ by its key.
                    SaveAccessLevelBit(key, (uint8_t(cell.i) & 1) != 0);
                });
            grid->AddCellComponent(Tr("Access descriptions"), components::wpString, 0, 165, {}, {}, {}, {}, {}, true,
                                   {}, 17);
        };
        g->OnFlagUpdate = [this](uint32_t, void*, int) {
            // A name lives in the settings block; a bit in the selected type.
            s_.flags.settings = true;
            // The handler does not look at which column changed, so a renamed level also marks the
            // selected type and its clerks. With no type selected only the settings are marked.
            if (current_ && typeOf(current_).number() != 0) {
                typeOf(current_).setChanged(1);
                FlagClerksOfClerkType(typeOf(current_).number());
            }
            return true;
        };
    }

    void buildModuleGrid() {
        TOvcCustomTable1* g = ggPDataList;
        g->OnDefineColumns = [this](TOvcCustomTable1* grid) {
            grid->AddCellComponent(
                Tr("Modules"), components::wpString, 0, 90, {},
                [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                    QString text;
                    // Keys are the area plus one: key 3 is area 2, "Keypads".
                    ModuleAccessName(int(key) - 1, text);
                    // A member holds the text because the grid reads it through the pointer after
                    // this handler has returned. It is zeroed first so that nothing of a longer
                    // previous name is left behind.
                    moduleText_.fill('\0', 32);
                    platform::ByteView(moduleText_).setText(0, 31, text);
                    *field = reinterpret_cast<uint8_t*>(moduleText_.data());
                },
                [](TOvcCustomTable1*, uint32_t, const components::GridCell&, void*) {}, {}, {}, true,
                [](uint32_t, void*) { return true; }, 32);
            // The field offset is 0 because the row's item is already the address of the single
            // access byte. The chosen value 0, 1 or 2 is stored there as it is.
            const int access = grid->AddCellComponent(Tr("Access"), components::wpByteCombobox, 0, 80);
            grid->AddOnToCellComponent(access, 0, Tr("Full"));
            grid->AddOnToCellComponent(access, 1, Tr("Hide"));
            grid->AddOnToCellComponent(access, 2, Tr("Read-Only"));
        };
        g->OnFlagUpdate = [this](uint32_t, void*, int) {
            if (current_ && typeOf(current_).number() != 0) {
                typeOf(current_).setChanged(1);
                FlagClerksOfClerkType(typeOf(current_).number());
            }
            return true;
        };
        // Edits still open in a detail grid are committed when the focus moves elsewhere, so they
        // do not wait for a change of row or the save.
        g->OnLoseFocus = [](TOvcCustomTable1* grid) { grid->CommitChanges(); };
        ggAccessList->OnLoseFocus = [](TOvcCustomTable1* grid) { grid->CommitChanges(); };
    }

    uint8_t* accessName(uint32_t n) { return s_.settings.view().data() + AccessNameOffset + AccessNameSlot * (n - 1); }

    void select(void* item) {
        // Set before the refresh, since the tick column reads its bits through current_. Only
        // column 0 is redrawn: the level names are the same for every type.
        current_ = item;
        LoadProfileData(item);
        ggAccessList->RefreshCol(0);
    }

    void LoadProfileData(void* item) {
        ggPDataList->ClearList();
        if (item) {
            QString text;
            // Nine of these fourteen areas have a name and get a row. Each row points at its own
            // access byte in the record, for example area 5 at AccessRights + 5, so an edit needs
            // no copying back. A null item leaves the list empty.
            for (int area = 0; area <= 13; ++area)
                if (ModuleAccessName(area, text))
                    ggPDataList->AddTList(uint32_t(area + 1),
                                          static_cast<uint8_t*>(item) + ClerkTypeStruct::AccessRights + size_t(area));
        }
        ggPDataList->SetRows();
    }

    // Level 1 is the lowest bit. With a mask of 5 (binary 101), keys 1 and 3 give 1 and key 2
    // gives 0. No selection, a deleted type or a key outside 1 to 16 reads as not ticked.
    uint8_t GetAccessLevelBit(uint32_t key) const {
        if (!current_ || typeOf(current_).number() == 0 || key == 0 || key > 16) return 0;
        return (uint32_t(typeOf(current_).userGroups()) >> (key - 1)) & 1u;
    }
    void SaveAccessLevelBit(uint32_t key, bool on) {
        if (!current_ || typeOf(current_).number() == 0 || key == 0 || key > 16) return;
        uint32_t mask = uint32_t(typeOf(current_).userGroups());
        const uint32_t bit = 1u << (key - 1);
        // Changes one bit and keeps the others: from mask 5, ticking key 2 gives 7, and clearing
        // key 1 after that gives 6.
        mask = on ? (mask | bit) : (mask & ~bit);
        typeOf(current_).setUserGroups(int32_t(mask));
    }

    // Every clerk of the type gets a clerk update on every till.
    void FlagClerksOfClerkType(uint16_t type) {
        // Type 0 stands for a deleted type. Going on with it would flag every clerk whose stored
        // type is 0.
        if (type == 0) return;
        for (const auto& [id, clerkType] : clerks_)
            if (id != 0 && clerkType == type) tillstore::SetTerminalsClerkFlag(s_.tills(), id);
    }

    // The clerks and their types, read once per dialog.
    void readClerks() {
        // Set before the read, so a missing database or a failed query is not tried again in this
        // dialog. No clerk is flagged for what could not be read.
        clerksRead_ = true;
        platform::LocalDatabase* db = tillstore::ClerkDatabase();
        if (!db) return;
        // Declared before the query, so the table stays locked until the query has been destroyed.
        std::lock_guard<std::recursive_mutex> lock(tillstore::ClerkTableLock());
        platform::LocalQuery q(*db);
        try {
            q.add(QStringLiteral("select ID, Type from Clerks"));
            q.Open();
            for (; !q.eof(); q.Next()) {
                const int id = q.field(0).toInt();
                // The range test keeps the narrowing honest: an ID of 65537 would otherwise be
                // stored as clerk 1.
                if (id > 0 && id <= 0xFFFF) clerks_[uint16_t(id)] = q.field(1).toInt();
            }
        } catch (...) {
            // A clerk table that cannot be read leaves the clerks read so far.
        }
        q.Close();
    }

    // Moves a type to another number; 1 accepts the change and 0 refuses it. Moving 3 to 8 needs 8
    // to be free and below the capacity; the records are then swapped, slot 3 gets a blank and the
    // row takes the address of slot 8.
    int ggCTChangePrimary(uint32_t oldId, uint32_t newId) {
        ListStruct& types = s_.copy(StoreKind::ClerkType);
        if (newId != 0) {
            // A number in use is refused. That includes the type's own number, as its record is
            // found there.
            uint8_t* p = types.FindRecord(newId);
            if (p && typeOf(p).number() != 0) return 0;
        }
        if (oldId >= types.Capacity() || newId >= types.Capacity()) return 0;
        if (!types.SwapRecords(oldId, newId)) return 0;
        // The old slot: a marker the save drops.
        tillstore::Record<ClerkTypeStruct> blank;
        blank.Clear();
        blank.setNumber(0);
        blank.setChanged(1);
        for (size_t a = 0; a < tillstore::AccessRightCount; ++a) blank.setAccessRight(int(a), 0);
        types.PutRecord(oldId, blank.data(), 0, ClerkTypeStruct::Size);
        uint8_t* moved = types.FindRecord(newId);
        if (moved) typeOf(moved).setChanged(1);
        // The grid keeps the address of the moved record.
        for (auto* row : ggCTList->RowList)
            if (row->Key == oldId) row->Item = moved;
        // The selection follows the record to its new slot. Left alone, current_ would point at
        // the blank, whose number 0 makes the tick handlers do nothing.
        if (current_ && !moved) current_ = nullptr;
        else if (current_) current_ = moved;
        return 1;
    }

    void enableDetails(bool on) {
        ggAccessList->setEnabled(on);
        ggPDataList->setEnabled(on);
        setModulePanelVisible();
    }

    void setModulePanelVisible() {
        // Both conditions are needed: clerks log on at the server and the program is not in SQL
        // mode.
        Panel44->setVisible(s_.settings.clerkLogonAtServer() != 0 && !s_.sqlMode());
    }

    // The state belongs to the dialog, which declares it before its pages, so the pages are
    // destroyed first and the reference holds for their whole life.
    SystemSetupState& s_;
    // Record of the selected type inside the working copy, not owned; null when nothing is
    // selected.
    void* current_ = nullptr;
    uint8_t bit_ = 0;
    QByteArray moduleText_;
    // Clerk ID to clerk type, as read from the table when the page was first shown.
    std::map<uint16_t, int32_t> clerks_;
    bool clerksRead_ = false;
};

} // namespace

std::unique_ptr<SystemPage> MakeClerkTypePage(TfrmSystem& d) { return std::make_unique<ClerkTypePage>(d); }

} // namespace setup::system
