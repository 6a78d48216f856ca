#include "setup/tills/productworkingset.h"

#include "localdb/writers.h"
#include "platform/localtables.h"
#include "tillstore/liststruct.h"
#include "tillstore/prodrecords.h"
#include "tillstore/recordstores.h"
#include "tillstore/systemsettings.h"
#include "tillstore/tillrecords.h"
#include "tillstore/updateflags.h"

namespace setup::tills {

using tillstore::CategoryStruct;
using tillstore::ListStruct;
using tillstore::ProdStruct;
using tillstore::TillStruct;

namespace {

ProdStruct prodAt(uint8_t* p) { return ProdStruct(platform::ByteView(p, ProdStruct::Size)); }
CategoryStruct categoryAt(uint8_t* p) { return CategoryStruct(platform::ByteView(p, CategoryStruct::Size)); }

// The devices whose keypads show PLU texts.
bool keypadShowsPLUs(const TillStruct& t) { return t.deviceType() == 15 || t.deviceType() == 9; }

// A device that holds the categories as PLUs.
constexpr uint8_t kCategoriesAsPLUs = 253;

} // namespace

ProductWorkingSet::ProductWorkingSet(tillstore::RecordStores* stores) : stores_(stores) {
    if (!stores_) return;
    // The rows are gathered on the worker, each record as it is copied: the
    // main thread, building the form meanwhile, would walk twenty thousand
    // records from memory that another core wrote.
    started_ = &stores_->store(tillstore::StoreKind::PLU);
    listed_.reserve(started_->Capacity());
    plusAhead_.start(*started_, [this](uint32_t slot, uint8_t* record) { listCopied(slot, record); });
    cats_ = components::WorkingCopy(stores_->store(tillstore::StoreKind::Category));
    // Nothing is edited yet. (Cleared here, not by the category list's load:
    // the list may be made after edits have flagged categories.)
    int32_t cursor;
    cats_->First(cursor);
    while (uint8_t* p = cats_->Next(cursor)) categoryAt(p).setChanged(0);
}

ProductWorkingSet::~ProductWorkingSet() = default;

ListStruct* ProductWorkingSet::Tills() const {
    if (!tills_ && stores_) tills_ = components::WorkingTillCopy(stores_->tills());
    return tills_.get();
}

ListStruct* ProductWorkingSet::TakePLUs() {
    if (!plus_ && stores_) {
        const ListStruct& live = stores_->store(tillstore::StoreKind::PLU);
        plus_ = plusAhead_.take(live);
        // A copy of another store than the one started is walked afresh.
        if (&live != started_) listedTaken_ = true;
    }
    return plus_.get();
}

// Slot 0 holds no PLU (a keyed store's numbers start at 1): the walk of the
// list's load passes it by, and so does this one.
void ProductWorkingSet::listCopied(uint32_t slot, uint8_t* record) {
    if (slot == 0) return;
    const ProdStruct r = prodAt(record);
    r.setChanged(0);
    r.bytes().setI32(568, 0);
    const uint16_t number = r.number();
    if (number == 0) return;
    listedAscending_ = listedAscending_ && number > lastListed_;
    lastListed_ = number;
    listed_.push_back({number, record});
}

std::vector<components::GridRowEntry> ProductWorkingSet::ListPLUs(bool& ascending) {
    if (!plus_) return {};
    if (!listedTaken_) {
        listedTaken_ = true;
        ascending = listedAscending_;
        return std::move(listed_);
    }
    listed_.clear();
    lastListed_ = 0;
    listedAscending_ = true;
    plus_->ForEachRecord([this](uint32_t slot, uint8_t* record) { listCopied(slot, record); });
    ascending = listedAscending_;
    return std::move(listed_);
}

ListStruct* ProductWorkingSet::Rules() {
    if (!rules_ && stores_) rules_ = components::WorkingCopy(stores_->store(tillstore::StoreKind::Rule));
    return rules_.get();
}

ListStruct* ProductWorkingSet::Upsizes() {
    if (!upsizes_ && stores_) upsizes_ = components::WorkingCopy(stores_->store(tillstore::StoreKind::Upsize));
    return upsizes_.get();
}

uint8_t* ProductWorkingSet::PLU(uint32_t number) const {
    if (!plus_ || number == 0 || number >= plus_->Capacity()) return nullptr;
    uint8_t* p = plus_->FindRecord(number);
    return p && prodAt(p).number() != 0 ? p : nullptr;
}

// ---------------------------------------------------------------- edits

void ProductWorkingSet::PLUEdited(uint32_t plu, uint8_t* record, int scope) {
    if (record) prodAt(record).setChanged(1);
    if (!Tills()) return;
    tillstore::ForEachTill(*Tills(), [&](const TillStruct& t) {
        if (keypadShowsPLUs(t)) t.setUpdate(tillstore::ukKeypad, 1);
        t.setUpdate(tillstore::ukPLUs, 1);
        tillstore::AddToPLUPendingList(t, uint16_t(plu));
        if (scope != 0) tillstore::SetFullReloadFlags(t);
    });
}

void ProductWorkingSet::CategoryEdited(uint8_t* record, int scope) {
    if (record) categoryAt(record).setChanged(1);
    if (!Tills()) return;
    tillstore::ForEachTill(*Tills(), [&](const TillStruct& t) {
        if (t.deviceType() == kCategoriesAsPLUs) {
            t.setUpdate(tillstore::ukPLUs, 1);
            tillstore::SetPendingListAll(t, TillStruct::PendingPLUs);
            t.setUpdate(tillstore::ukCategories, 1);
            return;
        }
        if (keypadShowsPLUs(t)) t.setUpdate(tillstore::ukKeypad, 1);
        t.setUpdate(tillstore::ukCategories, 1);
        if (scope == 2) {
            t.setUpdate(tillstore::ukPLUs, 1);
            tillstore::SetPendingListAll(t, TillStruct::PendingPLUs);
        } else if (scope > 0) {
            tillstore::SetFullReloadFlags(t);
        }
    });
}

void ProductWorkingSet::ModifiersEdited() {
    if (!Tills()) return;
    tillstore::ForEachTill(*Tills(), [](const TillStruct& t) {
        t.setUpdate(tillstore::ukKeypad, 1);
        t.setUpdate(tillstore::ukPLUs, 1);
        tillstore::SetPendingListAll(t, TillStruct::PendingPLUs);
    });
}

uint32_t ProductWorkingSet::AddPLU() {
    if (!plus_) return 0;
    tillstore::Record<ProdStruct> r;
    r.Construct();
    r.InitNew(*plus_);
    // A full store gives no new PLU.
    if (r.number() == 0 || r.number() >= plus_->Capacity() || PLU(r.number())) return 0;
    if (!plus_->PutRecord(r.number(), r.data(), 0, ProdStruct::Size)) return 0;
    return r.number();
}

bool ProductWorkingSet::RenumberPLU(uint32_t from, uint32_t to, bool& wider) {
    wider = false;
    if (!plus_ || to == 0 || to >= plus_->Capacity()) return false;
    if (PLU(to)) return false;
    uint8_t* p = plus_->FindRecord(from);
    if (!p) return false;
    // The first number it had stays with it.
    if (prodAt(p).bytes().u16(4) == 0) prodAt(p).bytes().setU16(4, uint16_t(from));
    if (!plus_->SwapRecords(from, to)) return false;
    if (uint8_t* moved = plus_->FindRecord(to)) prodAt(moved).setNumber(uint16_t(to));
    tillstore::Record<ProdStruct> empty;
    empty.setChanged(1);
    plus_->PutRecord(from, empty.data(), 0, ProdStruct::Size);
    if (uint8_t* left = plus_->FindRecord(from)) prodAt(left).setChanged(1);
    uint8_t* was = stores_->store(tillstore::StoreKind::PLU).FindRecord(from);
    wider = was && prodAt(was).number() != 0;
    return true;
}

// ---------------------------------------------------------------- OK

void ProductWorkingSet::CommitEdits(components::DialogCommit& commit, platform::LocalQuery* q,
                                    const std::vector<std::unique_ptr<QByteArray>>& groupRows, uint8_t autoInsert,
                                    uint8_t autoSort) {
    // The groups, rebuilt from the rows in their order.
    groups_ = components::WorkingCopy(stores_->store(tillstore::StoreKind::Group));
    groups_->FreeRecords();
    for (const auto& row : groupRows) groups_->AddRecord(row->constData(), row->constData(), false);
    if (q)
        commit.writeTables([q, &groupRows] {
            if (!localdb::ClearGroupsInDB(*q)) return false;
            for (const auto& row : groupRows) {
                const tillstore::GroupStruct gr{platform::ByteView(*row)};
                if (!localdb::SaveGroupToDB(*q, gr.bytes(), gr.number())) return false;
            }
            return true;
        });

    // The group flags, written only when they change.
    const tillstore::SystemSettingsStruct& live = tillstore::SystemSettings();
    if ((autoInsert != 0) != (live.groupAutoInsert() != 0) || (autoSort != 0) != (live.groupAutoSort() != 0)) {
        tillstore::SystemSettingsStruct block = live;
        block.setGroupAutoInsert(autoInsert);
        block.setGroupAutoSort(autoSort);
        tillstore::ForEachTill(*Tills(), [](const TillStruct& t) { t.setUpdate(tillstore::ukCategories, 1); });
        commit.writeSettings(block);
    }

    // The PLUs, with the reset of every till when a PLU lost a barcode.
    commit.writeTables([this, q] {
        bool reset = false;
        const ListStruct& livePLUs = stores_->store(tillstore::StoreKind::PLU);
        int32_t cursor;
        plus_->First(cursor);
        while (uint8_t* p = plus_->Next(cursor)) {
            const ProdStruct r = prodAt(p);
            if (!r.changed()) continue;
            if (q && !localdb::SavePLUToDB(*q, platform::ByteView(p, ProdStruct::Size), cursor)) return false;
            if (reset || r.number() == 0) continue;
            if (uint8_t* was = livePLUs.FindRecord(r.number()); was && prodAt(was).number() == r.number())
                if (CountBarcodes(r.Barcode()) < CountBarcodes(prodAt(was).Barcode())) {
                    tillstore::ResetPLUFlags(*Tills());
                    reset = true;
                }
        }
        return true;
    });

    // The categories.
    if (q)
        commit.writeTables([this, q] {
            int32_t cursor;
            cats_->First(cursor);
            while (uint8_t* p = cats_->Next(cursor)) {
                const CategoryStruct c = categoryAt(p);
                if (c.changed() && !localdb::SaveCategoryToDB(*q, c.bytes(), cursor)) return false;
            }
            return true;
        });
}

void ProductWorkingSet::MakeLive(components::DialogCommit& commit, bool tillsFlaggedInCommit) {
    // (No till copy otherwise: no edit flagged a till, and the till store
    // stays.)
    if (tillsFlaggedInCommit) Tills();
    if (tills_) commit.makeTillsLive(stores_->slot(tillstore::StoreKind::Till), tills_);
    commit.makeLive(stores_->slot(tillstore::StoreKind::PLU), plus_);
    commit.makeLive(stores_->slot(tillstore::StoreKind::Category), cats_);
    commit.makeLive(stores_->slot(tillstore::StoreKind::Group), groups_);
    if (rules_) commit.makeLive(stores_->slot(tillstore::StoreKind::Rule), rules_);
    if (upsizes_) commit.makeLive(stores_->slot(tillstore::StoreKind::Upsize), upsizes_);
}

int CountBarcodes(const QString& field) {
    // The barcodes are the ";"-separated pieces (empty pieces skipped), each
    // read up to a blank, apostrophe or line feed, at most 14 characters;
    // counting ends at the first that reads empty.
    auto readsEmpty = [](const QString& piece) {
        const QChar c = piece.at(0);
        return c == QLatin1Char(' ') || c == QLatin1Char('\'') || c == QLatin1Char('\n');
    };
    int count = 0;
    for (const QString& piece : field.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (readsEmpty(piece)) break;
        ++count;
    }
    return count;
}

} // namespace setup::tills
