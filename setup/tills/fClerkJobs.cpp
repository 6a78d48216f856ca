// The clerk dialog's job pages: job codes, job groups with their links,
// each clerk's job assignments with pay rates, default job and schedule.
#include "setup/tills/fClerk.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/recordgrid.h"
#include "localdb/localdata.h"
#include "platform/translate.h"
#include "services/activityqueue.h"
#include "setup/tills/clerkrows.h"
#include "tillstore/attacheddata.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"
#include "tillstore/staffrecords.h"

using platform::TranslateText;

namespace setup::tills {

using components::TOvcCustomTable1;
using tillstore::JobCodeDataStruct;
using tillstore::JobCodeStruct;
using tillstore::JobGroupDataStruct;
using tillstore::JobGroupStruct;
using tillstore::JobScheduleStruct;
using tillstore::ListStruct;

namespace {

// These helpers lay a typed view over the bytes at p and copy nothing, so a setter called on the
// temporary, as in assignment(p).setClerkID(...), changes the stored record itself. The pointer
// must refer to a whole record of the matching type.
JobCodeStruct code(uint8_t* p) { return JobCodeStruct(platform::ByteView(p, JobCodeStruct::Size)); }
JobGroupStruct group(uint8_t* p) { return JobGroupStruct(platform::ByteView(p, JobGroupStruct::Size)); }
JobGroupDataStruct link(uint8_t* p) { return JobGroupDataStruct(platform::ByteView(p, JobGroupDataStruct::Size)); }
JobCodeDataStruct assignment(uint8_t* p) { return JobCodeDataStruct(platform::ByteView(p, JobCodeDataStruct::Size)); }
JobScheduleStruct entry(uint8_t* p) { return JobScheduleStruct(platform::ByteView(p, JobScheduleStruct::Size)); }
tillstore::ClerkStruct clerkClerkJobs(uint8_t* p) { return tillstore::ClerkStruct(platform::ByteView(p, tillstore::ClerkStruct::Size)); }

// Every record of a store with a non-zero ID (16-bit, at 0).
template <class F>
void forEachRecord(ListStruct* store, F&& f) {
    // Stores are loaded on demand; one that is not loaded yet is walked as if it were empty.
    if (!store) return;
    int32_t cursor;
    store->First(cursor);
    // The ID is tested before f runs, so f may set the ID of the record it is given to 0, as the
    // delete handlers do. The cursor passed along is the slot, which still identifies the record
    // once its ID is gone.
    while (uint8_t* p = store->Next(cursor))
        if (platform::ByteView(p, 2).u16(0) != 0) f(p, cursor);
}

TOvcCustomTable1* newGridClerkJobs(QWidget* parent, const char* name) {
    auto* g = new TOvcCustomTable1(parent);
    g->setObjectName(QString::fromLatin1(name));
    return g;
}

// Loads a store from its table: rows of ID 0 are deleted from the table.
template <class Rec>
std::unique_ptr<ListStruct> loadStore(localdb::LocalData* data, const QString& table) {
    // Without a database, or after a failed read, the caller still gets a store, empty or with the
    // rows put so far. LoadJobCodes and loadAssignments test just for a null store, so they do not
    // repeat a failed read.
    auto store = tillstore::MakeMemoryOnlyList(Rec::Code);
    if (!data) return store;
    platform::LocalQuery& q = data->qryGeneral;
    bool zero = false;
    try {
        clerkrows::ForEachTableRow(q, table, [&](tillstore::RowDataset& row) {
            tillstore::Record<Rec> r;
            r.LoadFromTable(row);
            // With the flag cleared, saveStore passes over this record until something edits it.
            r.setChanged(0);
            if (r.ID() == 0) zero = true;
            else store->PutRecord(r.ID(), r.data(), 0, Rec::Size);
        });
        // The deletion waits until the walk is over, because both run on the same query object.
        if (zero) clerkrows::DeleteZeroRows(q, table);
    } catch (const std::exception& e) {
        services::PostActivityLine(table + QStringLiteral(" not read: ") + QString::fromUtf8(e.what()),
                                   platform::Listed);
    }
    return store;
}

// Writes the changed records of a store; `counts` says which are considered.
template <class Rec, class Counts>
void saveStore(platform::LocalQuery& q, ListStruct* store, const QString& table, Counts counts) {
    int32_t cursor;
    store->First(cursor);
    while (uint8_t* p = store->Next(cursor)) {
        const Rec r(platform::ByteView(p, Rec::Size));
        // The filter is asked before the ID is looked at, so it decides about deletions too: a
        // deleted record must keep the fields that `counts` tests.
        if (!r.changed() || !counts(r)) continue;
        if (r.ID() == 0) {
            // The record's own ID is already 0, so the slot names the row. If record 7 was
            // deleted, its ID reads 0 but the cursor is still 7, and row 7 is removed.
            clerkrows::DeleteRow(q, table, cursor);
            continue;
        }
        clerkrows::CollectedRow row;
        r.SaveToTable(row);
        clerkrows::WriteRow(q, table, cursor, row.values);
    }
}

// A new record with the lowest free ID, stored; null when the store is full.
template <class Rec>
uint8_t* addRecord(ListStruct* store) {
    if (!store) return nullptr;
    tillstore::Record<Rec> r;
    r.InitNew(*store);
    // Usable IDs run from 1 to Capacity() - 1; with a capacity of 256, 255 would be the last one
    // accepted.
    if (r.ID() == 0 || r.ID() >= store->Capacity()) return nullptr;
    // A live record is not overwritten, but a slot whose ID is 0 may be taken again. The changed
    // flag set below then makes saveStore write the new record to that row instead of deleting it.
    if (uint8_t* at = store->FindRecord(r.ID()); at && platform::ByteView(at, 2).u16(0) != 0) return nullptr;
    r.setChanged(1);
    if (!store->PutRecord(r.ID(), r.data(), 0, Rec::Size)) return nullptr;
    // The result points into the store, not at the local r, so callers fill in the owner fields in
    // place.
    return store->FindRecord(r.ID());
}

// The assignment and schedule rows: a deleted row keeps its slot with ID 0,
// an edited one is marked changed.
void deleteRow(TOvcCustomTable1*, uint32_t, void* item) {
    if (!item) return;
    // The ID lies at offset 0 and the changed flag at offset 2 in both record types, so one
    // handler serves both grids. Clerk and job code stay untouched on purpose: the filters in
    // saveJobTables need them non-zero, or the deletion would be skipped.
    platform::ByteView(static_cast<uint8_t*>(item), 4).setU16(0, 0);
    platform::ByteView(static_cast<uint8_t*>(item), 4).setU16(2, 1);
}
bool flagRow(uint32_t, void* item, int) {
    if (item) platform::ByteView(static_cast<uint8_t*>(item), 4).setU16(2, 1);
    return true;
}

void setLabelsClerkJobs(TOvcCustomTable1* g) {
    g->AddLabel = QStringLiteral("Add");
    g->DeleteLabel = QStringLiteral("Delete");
    g->DefaultLabel = QStringLiteral("Default");
}

} // namespace

void TfrmClerk::buildJobPages() {
    tabTimeAttendance = new QWidget;
    tabTimeAttendance->setObjectName(QStringLiteral("tabTimeAttendance"));
    PageControl2->addTab(tabTimeAttendance, QStringLiteral("Job Assignment"));
    tabSchedule = new QWidget;
    tabSchedule->setObjectName(QStringLiteral("tabSchedule"));
    PageControl2->addTab(tabSchedule, QStringLiteral("Job Schedule"));
    // (Their controls are made by buildJobAssignmentPage and
    // buildJobSchedulePage when the page is first needed.)
}

// The order matters: the combo box and grid members are set before the handlers that use them, the
// handlers are in place before Loaded, and showAssignments comes last because it fills both
// controls. ShowClerkJobs skips a page that is not built, so the page has to fetch the current
// clerk itself.
void TfrmClerk::buildJobAssignmentPage() {
    auto* al = new QVBoxLayout(tabTimeAttendance);
    auto* def = new QFormLayout;
    auto* combo = new QComboBox(tabTimeAttendance);
    combo->setObjectName(QStringLiteral("cbxDefaultJob"));
    cbxDefaultJob = combo;
    def->addRow(QStringLiteral("Default"), combo);
    al->addLayout(def);
    TOvcCustomTable1* grid = newGridClerkJobs(tabTimeAttendance, "ggJobCodeDataList");
    ggJobCodeDataList = grid;
    al->addWidget(grid);
    // Qt emits activated for a choice made by the user, not for changes made in code, so the
    // refill of the combo box inside defaultJobLeaving does not call it again.
    connect(combo, qOverload<int>(&QComboBox::activated), this, [this](int) { defaultJobLeaving(); });
    wireAssignmentGrid();
    grid->Loaded();
    showAssignments(currentClerk());
}

void TfrmClerk::buildJobSchedulePage() {
    auto* sl = new QVBoxLayout(tabSchedule);
    TOvcCustomTable1* grid = newGridClerkJobs(tabSchedule, "grdJobSchedule");
    grdJobSchedule = grid;
    sl->addWidget(grid);
    wireScheduleGrid();
    grid->Loaded();
    showSchedule(currentClerk());
}

// Both grid members are assigned before wireJobSetupGrids, which dereferences them to attach the
// handlers. No records are shown yet; loadJobSetup adds the rows.
void TfrmClerk::buildJobSetupPage() {
    auto* jl = new QHBoxLayout(tabJobGroup);
    auto* split = new QSplitter(tabJobGroup);
    jl->addWidget(split);
    TOvcCustomTable1* groups = newGridClerkJobs(split, "grdJobGroup");
    TOvcCustomTable1* codes = newGridClerkJobs(split, "grpCodeSelection");
    grdJobGroup = groups;
    grpCodeSelection = codes;
    split->addWidget(groups);
    split->addWidget(codes);
    wireJobSetupGrids();
    groups->Loaded();
    codes->Loaded();
}

// The store is read once and then kept, so unsaved edits survive repeated calls and record
// pointers held by the grids are not replaced by a reload.
void TfrmClerk::LoadJobCodes() {
    if (!jobCodes_) jobCodes_ = loadStore<JobCodeStruct>(data_, QStringLiteral("JobCode"));
}

// Assignments and schedule are loaded as a pair, so callers may dereference both stores
// afterwards, whichever of the two pages is open.
void TfrmClerk::loadAssignments() {
    if (!assignments_) assignments_ = loadStore<JobCodeDataStruct>(data_, QStringLiteral("JobCodeData"));
    if (!schedule_) schedule_ = loadStore<JobScheduleStruct>(data_, QStringLiteral("JobScheduleData"));
}

void TfrmClerk::wireAssignmentGrid() {
    // Job codes with a non-zero ID as combo choices, optionally filtered.
    auto codeChoices = [this](components::TWideComboBox& combo, const std::function<bool(int32_t)>& take) {
        LoadJobCodes();
        forEachRecord(jobCodes_.get(), [&](uint8_t* p, int32_t) {
            if (take(code(p).ID())) components::AddComboItem(combo, code(p).Name(), code(p).ID(), 0, 0);
        });
    };

    // ---- job assignments of the current clerk
    ggJobCodeDataList->OnDefineColumns = [this, codeChoices](TOvcCustomTable1* grid) {
        LoadJobCodes();
        grid->AddCellComponent(
            TranslateText("Job code"), components::wpCombobox, 4, 160,
            [this, codeChoices](components::TWideComboBox& combo, uint32_t, void* item, int mode) {
                if (mode != 0) {
                    // In the non-zero modes the list does not depend on the row, so it is filled
                    // once with the whole set of codes and then reused.
                    if (combo.count()) return;
                    codeChoices(combo, [](int32_t) { return true; });
                    components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
                    return;
                }
                // The codes the clerk has in no other row.
                codeChoices(combo, [this, item](int32_t id) {
                    // The row's own code must stay on offer. If the clerk's rows hold codes 3 and
                    // 5 and the row with 5 is asked about, 3 is refused while 5 and the unused
                    // codes are listed.
                    for (const components::GridRow* r : ggJobCodeDataList->RowList)
                        if (r->Item && r->Item != item && assignment(r->Item).JobCodeID() == id) return false;
                    return true;
                });
                // A row whose code was never chosen keeps " <None>" until one
                // is: the grid would otherwise take the first code offered
                // for it, and OK would write an assignment nobody chose.
                if (!combo.count() || (item && assignment(static_cast<uint8_t*>(item)).JobCodeID() == 0))
                    components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            });
        grid->AddCellComponent(TranslateText("Rate"), components::wpDoubleCurrency, 12, 90);
    };
    ggJobCodeDataList->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        // ID 0 with a null item is the answer when no row can be added: there is no clerk, the
        // clerk's ID is 0, or the store is full.
        id = 0;
        item = nullptr;
        uint8_t* c = currentClerk();
        if (!c || clerkClerkJobs(c).ID() == 0) return;
        loadAssignments();
        uint8_t* p = addRecord<JobCodeDataStruct>(assignments_.get());
        if (!p) return;
        // The new record belongs to the clerk from the start, but as long as its job code is 0 the
        // filter in saveJobTables keeps it from being written.
        assignment(p).setClerkID(clerkClerkJobs(c).ID());
        id = assignment(p).ID();
        item = p;
    };
    ggJobCodeDataList->OnDelete = deleteRow;
    ggJobCodeDataList->OnFlagUpdate = flagRow;
    // Edits to the assignments change which default jobs can be offered, so leaving the grid also
    // refreshes the combo box.
    ggJobCodeDataList->OnLoseFocus = [this](TOvcCustomTable1*) { defaultJobLeaving(); };
}

void TfrmClerk::wireScheduleGrid() {
    grdJobSchedule->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("Date"), components::wpDate, 48, 90);
        grid->AddCellComponent(
            TranslateText("Job code"), components::wpCombobox, 52, 160,
            [this](components::TWideComboBox& combo, uint32_t, void* item, int mode) {
                uint8_t* c = currentClerk();
                // Without a clerk there are no jobs to offer. In the non-zero modes a list that
                // already has entries is kept.
                if ((mode != 0 && combo.count()) || !c) return;
                // The walk below dereferences jobCodes_, which may not have been loaded yet.
                LoadJobCodes();
                forEachRecord(assignments_.get(), [&](uint8_t* p, int32_t) {
                    const JobCodeDataStruct a = assignment(p);
                    if (a.JobCodeID() == 0 || a.ClerkID() != clerkClerkJobs(c).ID() || clerkClerkJobs(c).ID() == 0) return;
                    // An assignment can refer to a code that has been deleted or is not in the
                    // store; such a code has no name to show and is left out.
                    uint8_t* jc = jobCodes_->FindRecord(uint32_t(a.JobCodeID()));
                    if (jc && code(jc).ID() != 0) components::AddComboItem(combo, code(jc).Name(), a.JobCodeID(), 0, 0);
                });
                // As for assignments: an entry whose code was never chosen
                // keeps " <None>" rather than taking the first code.
                const bool unchosen = item && entry(static_cast<uint8_t*>(item)).JobCodeID() == 0;
                // " <None>" is left out in just one case: mode 0, with at least one job on offer
                // and no unchosen code in the row. A clerk without assignments therefore still
                // gets one entry.
                if (mode == 0 && combo.count() && !unchosen) return;
                components::AddComboItem(combo, TranslateText(" <None>"), 0, 0, 0);
            });
    };
    grdJobSchedule->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        id = 0;
        item = nullptr;
        uint8_t* c = currentClerk();
        // A schedule entry needs an owner, so no record is created for a missing clerk or one with
        // ID 0.
        if (!c || clerkClerkJobs(c).ID() == 0) return;
        loadAssignments();
        uint8_t* p = addRecord<JobScheduleStruct>(schedule_.get());
        if (!p) return;
        entry(p).setClerkID(clerkClerkJobs(c).ID());
        id = entry(p).ID();
        item = p;
    };
    grdJobSchedule->OnDelete = deleteRow;
    grdJobSchedule->OnFlagUpdate = flagRow;
}

void TfrmClerk::wireJobSetupGrids() {
    // ---- job groups and the codes of the active group
    grdJobGroup->OnInitData = [](TOvcCustomTable1* grid) { setLabelsClerkJobs(grid); };
    grpCodeSelection->OnInitData = [](TOvcCustomTable1* grid) { setLabelsClerkJobs(grid); };
    grdJobGroup->OnDefineColumns = [](TOvcCustomTable1* grid) {
        grid->AddCellComponent(TranslateText("Job group"), components::wpString, 4, 220, {}, {}, {}, {}, {}, true, {},
                               17);
    };
    grpCodeSelection->OnDefineColumns = [this](TOvcCustomTable1* grid) {
        LoadJobCodes();
        grid->AddCellComponent(
            QString(), components::wpCheckbox, 0, 25, {},
            [this](components::TGridData&, uint32_t key, uint8_t** field, void*, int) {
                // GetGroupCodeCheck
                static uint8_t checked;
                // The grid receives the address of this byte, which is why it is static. The next
                // call overwrites it, so the value holds just for the row asked about last.
                checked = 0;
                uint8_t* g = static_cast<uint8_t*>(grdJobGroup->GetCurrentItem());
                // The row key is the job code's ID. The link is created if missing, so showing a
                // tick can add a record to links_; a new link carries code 0 and reads as
                // unticked.
                if (g && group(g).ID() != 0)
                    if (uint8_t* l = linkOf(group(g).ID(), uint16_t(key), true)) checked = link(l).JobCodeID() != 0;
                *field = &checked;
            },
            [this](TOvcCustomTable1*, uint32_t key, const components::GridCell& cell, void*) {
                // StoreGroupCodeCheck; a link unticked after it was saved is
                // deleted with its row.
                uint8_t* g = static_cast<uint8_t*>(grdJobGroup->GetCurrentItem());
                if (!g || group(g).ID() == 0) return;
                // No link is made here. The one to change already exists, because activateGroup or
                // the getter above created it.
                uint8_t* l = linkOf(group(g).ID(), uint16_t(key), false);
                if (!l) return;
                // A ticked link carries its code and an unticked one carries 0. For key 12,
                // ticking stores 12 and unticking stores 0, which saveJobTables takes as an order
                // to delete the row.
                const int32_t want = (cell.i & 0xFF) ? int32_t(key) : 0;
                // Storing the same state again must not mark the link as changed, or saving would
                // touch rows nobody edited.
                if (link(l).JobCodeID() == want) return;
                link(l).setJobCodeID(want);
                link(l).setChanged(1);
            });
        grid->AddCellComponent(TranslateText("Job code"), components::wpString, 4, 220, {}, {}, {}, {}, {}, true, {},
                               17);
    };
    grdJobGroup->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        // Pending ticks belong to the group that is still current, so they are stored before a new
        // group can take its place.
        grpCodeSelection->CommitChanges();
        uint8_t* p = addRecord<JobGroupStruct>(groups_.get());
        id = p ? group(p).ID() : 0;
        item = p;
    };
    grdJobGroup->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        // The ID is copied first, because the record's own field is set to 0 at the end of this
        // handler.
        const uint16_t id = group(static_cast<uint8_t*>(item)).ID();
        forEachRecord(links_.get(), [&](uint8_t* p, int32_t) {
            if (link(p).JobGroupID() == id) {
                // Just the link's ID is cleared. Its group ID must remain, since saveJobTables
                // skips links whose group ID is 0 and their rows would then stay in the table.
                link(p).setID(0);
                link(p).setChanged(1);
            }
        });
        // If the ID is given to a new group later, that group must not find the old group's slots.
        holders_.erase(id);
        group(static_cast<uint8_t*>(item)).setID(0);
        group(static_cast<uint8_t*>(item)).setChanged(1);
    };
    grdJobGroup->OnActiveRowChange = [this](TOvcCustomTable1*, uint32_t, void* item) {
        // The group's links are prepared before the columns are refreshed, so the tick column has
        // records to read and, later, to write to.
        activateGroup(static_cast<uint8_t*>(item));
        grpCodeSelection->Refresh_Col(0);
        grpCodeSelection->Refresh_Col(1);
    };
    // The tick setter looks up the current group at the moment it runs. Committing after the row
    // had changed would store the ticks under the wrong group.
    grdJobGroup->OnLeavingRowChange = [this](TOvcCustomTable1*, uint32_t&, void*&) { grpCodeSelection->CommitChanges(); };
    grdJobGroup->OnEnable = [this](TOvcCustomTable1*) { grpCodeSelection->setEnabled(true); };
    grdJobGroup->OnDisable = [this](TOvcCustomTable1*) { grpCodeSelection->setEnabled(false); };
    grpCodeSelection->OnAdd = [this](TOvcCustomTable1*, uint32_t& id, void*& item) {
        LoadJobCodes();
        uint8_t* p = addRecord<JobCodeStruct>(jobCodes_.get());
        id = p ? code(p).ID() : 0;
        item = p;
    };
    grpCodeSelection->OnDelete = [this](TOvcCustomTable1*, uint32_t, void* item) {
        if (!item) return;
        // Taken before drop clears the record's ID, as the walks below compare against it.
        const int32_t id = code(static_cast<uint8_t*>(item)).ID();
        // Dropping clears the ID and flags the change but leaves the job code in place, which the
        // save filters for assignments and schedule require before they delete a row.
        auto drop = [](uint8_t* p) {
            platform::ByteView(p, 4).setU16(0, 0);
            platform::ByteView(p, 4).setU16(2, 1);
        };
        forEachRecord(links_.get(), [&](uint8_t* p, int32_t) { if (link(p).JobCodeID() == id) drop(p); });
        // The assignment and schedule pages may never have been opened; without this load, the
        // rows that use the code would be missed.
        loadAssignments();
        forEachRecord(assignments_.get(), [&](uint8_t* p, int32_t) { if (assignment(p).JobCodeID() == id) drop(p); });
        forEachRecord(schedule_.get(), [&](uint8_t* p, int32_t) { if (entry(p).JobCodeID() == id) drop(p); });
        // The slot remembered for this code is forgotten in each group, so a new code that gets
        // the same ID starts with its own link.
        for (auto& [g, holder] : holders_)
            if (id > 0 && id < 256) (*holder)[size_t(id)] = 0;
        drop(static_cast<uint8_t*>(item));
    };
    for (TOvcCustomTable1* g : {grdJobGroup.get(), grpCodeSelection.get()})
        g->OnFlagUpdate = [](uint32_t, void* item, int) {
            if (item) platform::ByteView(static_cast<uint8_t*>(item), 4).setU16(2, 1);
            return true;
        };
}

void TfrmClerk::loadJobSetup() {
    // A second load would replace links_ and groups_, losing unsaved edits and leaving grid rows
    // that point into the old stores.
    if (jobSetupLoaded_) return;
    jobSetupLoaded_ = true;
    grpCodeSelection->CommitChanges();
    LoadJobCodes();
    if (grpCodeSelection->RowList.empty()) {
        forEachRecord(jobCodes_.get(), [&](uint8_t* p, int32_t) { grpCodeSelection->AddTList(code(p).ID(), p); });
        grpCodeSelection->SetRows();
    }
    // Links come before the group rows are set. If a group became active while links_ was still
    // null, holderOf would cache an empty index for it, and its saved ticks would not appear.
    links_ = loadStore<JobGroupDataStruct>(data_, QStringLiteral("JobGroupData"));
    groups_ = loadStore<JobGroupStruct>(data_, QStringLiteral("JobGroup"));
    forEachRecord(groups_.get(), [&](uint8_t* p, int32_t) { grdJobGroup->AddTList(group(p).ID(), p); });
    grdJobGroup->SetRows();
}

// Returns a table of 256 entries for group g, indexed by job code ID and holding the slot of the
// matching link, with 0 for none. With a link in slot 9 for group 2 and code 12, holderOf(2,
// true)[12] is 9. The table is built once per group and cached; with make false, an uncached group
// gives null.
uint32_t* TfrmClerk::holderOf(uint16_t g, bool make) {
    auto it = holders_.find(g);
    if (it != holders_.end()) return it->second->data();
    if (!make) return nullptr;
    auto holder = std::make_unique<std::vector<uint32_t>>(256, 0);
    forEachRecord(links_.get(), [&](uint8_t* p, int32_t slot) {
        const JobGroupDataStruct l = link(p);
        // An unticked link carries code 0 and so cannot be indexed. If two links name the same
        // group and code, the one met later in the walk wins.
        if (l.JobGroupID() == g && l.JobCodeID() >= 1 && l.JobCodeID() <= 255) (*holder)[size_t(l.JobCodeID())] = uint32_t(slot);
    });
    uint32_t* out = holder->data();
    // Moving the unique_ptr hands over ownership without moving the vector's data, so the pointer
    // taken just before stays valid for as long as the group is in holders_.
    holders_[g] = std::move(holder);
    return out;
}

uint8_t* TfrmClerk::linkOf(uint16_t g, uint16_t c, bool make) {
    // The table covers codes 1 to 255; a code outside that range has no link and cannot be ticked.
    if (c == 0 || c > 255 || !links_) return nullptr;
    uint32_t* holder = holderOf(g, make);
    if (!holder) return nullptr;
    // A remembered slot may belong to a link deleted since. Its ID is then 0, and the code is
    // treated as having no link.
    if (holder[c] != 0)
        if (uint8_t* p = links_->FindRecord(holder[c]); p && link(p).ID() != 0) return p;
    if (!make) return nullptr;
    // Every job code gets a link in every group shown; an unchecked new link
    // is not written.
    uint8_t* p = addRecord<JobGroupDataStruct>(links_.get());
    if (!p) return nullptr;
    link(p).setJobGroupID(g);
    // Code 0 means unticked; the tick column's setter puts the real code in.
    link(p).setJobCodeID(0);
    // While the link is unticked, nothing in the record says which code it stands for. This entry
    // is the sole connection between the two.
    holder[c] = link(p).ID();
    return p;
}

// Creates the links for all known codes in advance, because the tick setter relies on finding
// them. A null or deleted group is ignored.
void TfrmClerk::activateGroup(uint8_t* g) {
    if (!g || group(g).ID() == 0) return;
    holderOf(group(g).ID(), true);
    forEachRecord(jobCodes_.get(), [&](uint8_t* p, int32_t) { linkOf(group(g).ID(), code(p).ID(), true); });
}

// Works from the stores alone, so it gives the same answer whether or not the assignment page is
// built. Choices come in store order, without assignments whose code is 0 or no longer exists. A
// null record or one with ID 0 gives an empty list.
std::vector<std::pair<QString, int32_t>> TfrmClerk::defaultJobChoices(uint8_t* record) {
    std::vector<std::pair<QString, int32_t>> choices;
    if (!record || clerkClerkJobs(record).ID() == 0) return choices;
    loadAssignments();
    LoadJobCodes();
    forEachRecord(assignments_.get(), [&](uint8_t* p, int32_t) {
        const JobCodeDataStruct a = assignment(p);
        if (a.JobCodeID() == 0 || a.ClerkID() != clerkClerkJobs(record).ID()) return;
        uint8_t* jc = jobCodes_->FindRecord(uint32_t(a.JobCodeID()));
        if (jc && code(jc).ID() != 0) choices.emplace_back(code(jc).Name(), a.JobCodeID());
    });
    return choices;
}

// Once the combo box exists, its selection is the answer and `record` is not consulted, so the box
// must be showing that same clerk. No selection, or an entry without attached data, gives 0.
int32_t TfrmClerk::DefaultJobShown(uint8_t* record) {
    if (QComboBox* jobs = cbxDefaultJob.get()) {
        const tillstore::TAttachedData* chosen =
            jobs->currentIndex() >= 0 ? tillstore::AttachedDataOf(jobs, jobs->currentIndex()) : nullptr;
        return chosen ? chosen->ID : 0;
    }
    // As the list would show it: the stored job when the clerk has it, else
    // the first of the clerk's jobs, else none.
    const auto choices = defaultJobChoices(record);
    if (choices.empty()) return 0;
    // If the clerk has jobs 3 and 5, a stored default of 5 gives 5, while a stored 8 gives 3. A
    // null record cannot get here, since its list of choices is empty.
    for (const auto& [name, id] : choices)
        if (id == clerkClerkJobs(record).DefaultJobType()) return id;
    return choices.front().second;
}

void TfrmClerk::fillDefaultJobs(uint8_t* record) {
    // The attached objects are released while the items still exist; after clear they could no
    // longer be reached through the combo box.
    components::FreeListItemObjects(cbxDefaultJob);
    cbxDefaultJob->clear();
    for (const auto& [name, id] : defaultJobChoices(record)) tillstore::AddComboBoxItem(cbxDefaultJob, name, id);
    if (record && clerkClerkJobs(record).ID() != 0)
        cbxDefaultJob->setCurrentIndex(
            cbxDefaultJob->count() ? tillstore::ComboBoxIndexOfID(cbxDefaultJob, clerkClerkJobs(record).DefaultJobType()) : -1);
}

void TfrmClerk::ShowClerkJobs(uint8_t* record) {
    // (A page not built yet shows the clerk current when it is.)
    if (jobAssignmentPage.built()) showAssignments(record);
    if (jobSchedulePage.built()) showSchedule(record);
}

// Needs the assignment page to be built, because the combo box and the grid are used without a
// test. SetRows also runs when there is no clerk, so the previous clerk's rows disappear.
void TfrmClerk::showAssignments(uint8_t* record) {
    loadAssignments();
    fillDefaultJobs(record);
    ggJobCodeDataList->ClearList();
    if (record && clerkClerkJobs(record).ID() != 0) {
        const int32_t id = clerkClerkJobs(record).ID();
        forEachRecord(assignments_.get(), [&](uint8_t* p, int32_t) {
            // An added row that never got a job code stays in the store but is not listed again
            // when the clerk is next shown.
            if (assignment(p).JobCodeID() != 0 && assignment(p).ClerkID() == id)
                ggJobCodeDataList->AddTList(assignment(p).ID(), p);
        });
    }
    ggJobCodeDataList->SetRows();
}

void TfrmClerk::showSchedule(uint8_t* record) {
    loadAssignments();
    grdJobSchedule->ClearList();
    if (record && clerkClerkJobs(record).ID() != 0) {
        const int32_t id = clerkClerkJobs(record).ID();
        forEachRecord(schedule_.get(), [&](uint8_t* p, int32_t) {
            if (entry(p).JobCodeID() != 0 && entry(p).ClerkID() == id) grdJobSchedule->AddTList(entry(p).ID(), p);
        });
    }
    grdJobSchedule->SetRows();
}

// The selection is read first, since the refill at the end rebuilds the combo box. The grid is
// committed before that refill so that a job just assigned is offered at once. Both controls must
// exist.
void TfrmClerk::defaultJobLeaving() {
    uint8_t* c = currentClerk();
    if (c && clerkClerkJobs(c).ID() != 0) {
        const int32_t job = DefaultJobShown(c);
        // The clerk is marked as changed just when the default really differs, so merely leaving
        // the field causes no write.
        if (job != clerkClerkJobs(c).DefaultJobType()) {
            clerkClerkJobs(c).setDefaultJobType(job);
            clerkClerkJobs(c).setChanged(1);
        }
    }
    ggJobCodeDataList->CommitChanges();
    fillDefaultJobs(c);
}

// A store that was never loaded is null and has nothing to save. Where a grid exists, it is
// committed before its store is walked, so that a cell still being edited is included. The result
// is always true; a failure can reach the caller just as an exception.
bool TfrmClerk::saveJobTables(platform::LocalQuery& q) {
    // (The job setup grids are committed only when their page was built.)
    TOvcCustomTable1* codes = grpCodeSelection.get();
    TOvcCustomTable1* groupGrid = grdJobGroup.get();
    if (jobCodes_) {
        if (codes) codes->CommitChanges();
        saveStore<JobCodeStruct>(q, jobCodes_.get(), QStringLiteral("JobCode"), [](const JobCodeStruct&) { return true; });
    }
    if (groups_) {
        if (groupGrid) groupGrid->CommitChanges();
        saveStore<JobGroupStruct>(q, groups_.get(), QStringLiteral("JobGroup"), [](const JobGroupStruct&) { return true; });
    }
    if (links_) {
        if (codes) codes->CommitChanges();
        int32_t cursor;
        links_->First(cursor);
        while (uint8_t* p = links_->Next(cursor)) {
            const JobGroupDataStruct l = link(p);
            // Deleted links pass this test, because deleting clears their ID and not their group.
            if (!l.changed() || l.JobGroupID() == 0) continue;
            // A link whose code was unticked (or whose group or code went)
            // deletes its row; a checked one is written.
            if (l.ID() == 0 || l.JobCodeID() == 0) {
                // This is why links do not go through saveStore: there, a filter on code 0 would
                // skip the record, whereas here it must remove the row. New links that were never
                // ticked also come this way, as addRecord marks them changed.
                clerkrows::DeleteRow(q, QStringLiteral("JobGroupData"), cursor);
                continue;
            }
            clerkrows::CollectedRow row;
            l.SaveToTable(row);
            clerkrows::WriteRow(q, QStringLiteral("JobGroupData"), cursor, row.values);
        }
    }
    // (Nor are the job assignment and schedule grids: rows edited elsewhere,
    // by a job code's delete, are written as they are.)
    if (assignments_) {
        if (TOvcCustomTable1* g = ggJobCodeDataList.get()) g->CommitChanges();
        // Rows added without choosing a job code are left out, while deleted ones pass because
        // they keep their clerk and code.
        saveStore<JobCodeDataStruct>(q, assignments_.get(), QStringLiteral("JobCodeData"),
                                     [](const JobCodeDataStruct& a) { return a.JobCodeID() != 0 && a.ClerkID() != 0; });
    }
    if (schedule_) {
        if (TOvcCustomTable1* g = grdJobSchedule.get()) g->CommitChanges();
        // The same rule as for assignments: a deleted entry still names its clerk and code and so
        // reaches the deletion in saveStore.
        saveStore<JobScheduleStruct>(q, schedule_.get(), QStringLiteral("JobScheduleData"),
                                     [](const JobScheduleStruct& s) { return s.ClerkID() != 0 && s.JobCodeID() != 0; });
    }
    return true;
}

} // namespace setup::tills
