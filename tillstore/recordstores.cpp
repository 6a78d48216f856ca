/*
 * Holds two constant tables, one of file-backed stores and one of memory-only lists, and builds
 * the process's record stores from the first. Create makes one ListStruct per table row, lends
 * some of them an offset index, then fills the member index and adds the default media. The caller
 * hands the result to install, after which instance() gives access to it. Lookups by record code
 * go through the tables, and no code appears in both, so a code names at most one kind.
 */
#include "tillstore/recordstores.h"

#include "platform/bytes.h"
#include "tillstore/diskstruct.h"
#include "tillstore/hashstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/medianumbers.h"
#include "tillstore/programvalues.h"
#include "tillstore/staffrecords.h"

namespace tillstore {

// Rows must stand in StoreKind order, because SpecOf uses the kind as the row's position. The four
// numbers after the keyed flag are key offset, key length, changed flag offset and changed flag
// length; the next two describe the variable part. For the PLU row that is key at 0 for 2 bytes,
// flag at 2 for 2 bytes, and 4-byte elements with their count at 60. The table is built on the
// first call and shared by reference afterwards.
const std::array<StoreSpec, FileBackedStoreCount>& FileBackedStores() {
    // Where the changed flag is the key's low byte (offset 0, length 1) the
    // kind has no changed field of its own.
    static const std::array<StoreSpec, FileBackedStoreCount> specs = {{
        {StoreKind::Till, "till store", "TillStruct", 4, ".trm", "TP_till.tmp", 1000, 5726, false, 0, 2, 0, 1, 0, 0, false, false},
        {StoreKind::ECM, "ECM store", "ECMStruct", 59, ".ecm", "TP_ecm.tmp", 100, 340, false, 0, 4, 2, 2, 0, 0, false, false},
        {StoreKind::Tax, "tax store", "TaxStruct", 17, ".tax", "tax.tmp", 51, 76, true, 0, 2, 0, 1, 0, 0, false, true},
        {StoreKind::Media, "media store", "MediaStruct", 2, ".fin", "TP_media.tmp", 1000, 32, false, 0, 2, 0, 1, 0, 0, false, true},
        {StoreKind::ExchangeRate, "exchange rate store", "ExchangeRateStruct", 52, ".exr", "TP_exrate.tmp", 16, 32, true, 0, 2, 0, 1, 0, 0, false, false},
        {StoreKind::Group, "group store", "GroupStruct", 19, ".grp", "TP_group.tmp", 15, 24, false, 0, 2, 0, 1, 0, 0, true, true},
        {StoreKind::Area, "area store", "AreaStruct", 3, ".are", "TP_area.tmp", 1000, 2776, true, 0, 2, 2, 2, 0, 0, false, true},
        {StoreKind::LoyaltyCondition, "loyalty condition store", "LoyaltyConditionStruct", 33, ".lyt", "Lylt.tmp", 100, 555, true, 0, 2, 2, 2, 0, 0, false, true},
        {StoreKind::Font, "font store", "FontStruct", 38, ".tff", "TF.tmp", 100, 36, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::Graphic, "graphic store", "GraphicStruct", 55, ".vtg", "VG.tmp", 100, 282, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::DataName, "data name store", "DataNameStruct", 42, ".atm", "ATM.tmp", 100, 24, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::AuditJournal, "audit journal store", "AJLStruct", 40, ".ajc", "AJL.tmp", 10, 274, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::Rule, "rule store", "RuleStruct", 37, ".crl", "CRules.tmp", 50, 88, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::Upsize, "upsize store", "UpsizeStruct", 58, ".ups", "USize.tmp", 255, 42, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::MemberType, "member type store", "MemberTypeStruct", 28, ".mty", "TP_mt.tmp", 100, 26, true, 0, 2, 2, 2, 0, 0, false, true},
        {StoreKind::PLUPromo, "PLU promotion store", "PLUPromoStruct", 51, ".ppr", "TP_pp.tmp", 100, 68, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::ClerkType, "clerk type store", "ClerkTypeStruct", 35, ".cty", "TP_ct.tmp", 100, 188, true, 0, 2, 2, 2, 0, 0, false, true},
        {StoreKind::DiscountType, "discount type store", "DiscountTypeStruct", 36, ".dty", "TP_dt.tmp", 21, 35, true, 0, 2, 2, 2, 0, 0, false, true},
        {StoreKind::Dialup, "dial-up store", "DialupStruct", 12, ".mdm", "TP_mdm.tmp", 100, 84, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::FTPSite, "FTP site store", "FTPStruct", 57, ".ftp", "TP_ftp.tmp", 100, 428, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::PriceLevelChange, "price level change store", "PriceLevelChangeStruct", 11, ".plc", "TP_plc.tmp", 100, 33, true, 0, 2, 2, 2, 0, 0, false, true},
        {StoreKind::KeypadChange, "keypad change store", "KeypadChangeStruct", 54, ".kpc", "TP_kpc.tmp", 100, 41, true, 0, 2, 2, 2, 0, 0, false, false},
        {StoreKind::PLU, "PLU store", "ProdStruct", 6, ".prd", "TP_plu.tmp", 20000, 572, true, 0, 2, 2, 2, 60, 4, true, true},
        {StoreKind::Keypad, "keypad store", "KeypadStruct", 5, ".tep", "TP_kpad.tmp", 100, 50510, true, 0, 2, 2, 2, 0, 0, true, true},
        {StoreKind::Customer, "customer store", "CustomerStruct", 8, ".cus", "TP_cust.tmp", 20000, 304, true, 0, 2, 2, 2, 0, 0, true, true},
        {StoreKind::Category, "category store", "CategoryStruct", 7, ".cat", "TP_cat.tmp", 254, 44, true, 0, 2, 2, 2, 24, 17, true, true},
    }};
    return specs;
}

// The kind is not range-checked: StoreKind::Count would index past the last row.
const StoreSpec& SpecOf(StoreKind kind) { return FileBackedStores()[size_t(kind)]; }

// The pointer leads into the static table, so callers may keep it but never free it.
const StoreSpec* SpecOfCode(int16_t code) {
    for (const StoreSpec& s : FileBackedStores())
        if (s.code == code) return &s;
    return nullptr;
}

// Each row gives code, kind, record type, capacity, record size and local table. The length 10 is
// part of the type here and in the header, so a new row means raising it in each place. Capacities
// are 16-bit and cannot go above 65535.
const std::array<MemoryListSpec, 10>& MemoryOnlyLists() {
    static const std::array<MemoryListSpec, 10> specs = {{
        {9, "clerks", "ClerkStruct", 60000, 248, "Clerks"},
        {29, "messages (exception types)", "ExceptionTypeStruct", 20000, 1044, "ExceptionTypes"},
        {43, "job codes", "JobCodeStruct", 255, 40, "JobCode"},
        {44, "job groups", "JobGroupStruct", 255, 40, "JobGroup"},
        {45, "clerks' job codes with rates", "JobCodeDataStruct", 20000, 52, "JobCodeData"},
        {46, "job group members", "JobGroupDataStruct", 20000, 12, "JobGroupData"},
        {47, "job schedules", "JobScheduleStruct", 20000, 56, "JobScheduleData"},
        {48, "clerk clock rows", "clerk clock record", 20000, 236, "tblClerkClockData"},
        {50, "families", "FamilyStruct", 255, 40, "tblStockFamily"},
        {53, "ingredients", "IngredientStruct", 20000, 176, "tblIngredients"},
    }};
    return specs;
}

const MemoryListSpec* MemoryListOfCode(int16_t code) {
    for (const MemoryListSpec& s : MemoryOnlyLists())
        if (s.code == code) return &s;
    return nullptr;
}

// Each call makes a new list that the caller owns. Code 43 gives room for 255 records of 40 bytes;
// code 4 gives null, since the till store is file-backed.
std::unique_ptr<ListStruct> MakeMemoryOnlyList(int16_t code) {
    const MemoryListSpec* s = MemoryListOfCode(code);
    if (!s) return nullptr;
    return std::make_unique<ListStruct>(s->capacity, s->recordSize, s->code, true, 0, 2, 2, 2, 0, 0);
}

namespace {
// The pointer is returned by reference so that install can assign it. It owns nothing; owned()
// below keeps the stores alive.
RecordStores*& current() {
    static RecordStores* stores = nullptr;
    return stores;
}
std::unique_ptr<RecordStores>& owned() {
    static std::unique_ptr<RecordStores> stores;
    return stores;
}
} // namespace

RecordStores* RecordStores::instance() { return current(); }

// The set installed before is destroyed here, which ends every pointer and reference into it.
// Installing null frees the stores and makes instance() return null.
void RecordStores::install(std::unique_ptr<RecordStores> stores) {
    owned() = std::move(stores);
    current() = owned().get();
}

// Constructor and destructor are defined here because the unique_ptr members need the complete
// ListStruct, DiskStruct and HashStruct types to delete them.
RecordStores::RecordStores() = default;
// Members are destroyed in reverse order of declaration, which would free the offset indexes
// first, so the stores are emptied by hand beforehand.
RecordStores::~RecordStores() {
    // Stores go before the offset indexes they use.
    for (auto& s : stores_) s.reset();
}

std::unique_ptr<RecordStores> RecordStores::Create() {
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<RecordStores> rs(new RecordStores);
    // The index is lent to the store as a plain pointer and stays owned by offsetIndexes_.
    // BaseName() is read here, so it must be set before Create runs.
    auto make = [&](StoreKind kind, DiskStruct* index) {
        const StoreSpec& s = SpecOf(kind);
        rs->stores_[size_t(kind)] = std::make_unique<ListStruct>(
            QString::fromLatin1(s.backupName), s.capacity, s.recordSize, s.code,
            BaseName() + QString::fromLatin1(s.extension), s.keyed, s.keyOffset, s.keyLength, index, s.flagOffset,
            s.flagLength, s.countOffset, s.elementSize);
    };
    // These kinds get no index whatever their table row says.
    for (StoreKind k : {StoreKind::Till, StoreKind::ECM, StoreKind::Tax, StoreKind::Media, StoreKind::ExchangeRate})
        make(k, nullptr);
    // Seven offset indexes: five serve a store each, two none.
    for (auto& d : rs->offsetIndexes_) d = std::make_unique<DiskStruct>();
    int nextIndex = 0;
    // Indexes are handed out in kind order: Group, PLU, Keypad, Customer and Category take 0 to 4.
    // nextIndex is not checked, so at most seven rows may ask for one.
    for (int k = int(StoreKind::Group); k < FileBackedStoreCount; ++k) {
        const StoreKind kind = StoreKind(k);
        make(kind, SpecOf(kind).offsetIndex ? rs->offsetIndexes_[size_t(nextIndex++)].get() : nullptr);
    }
    rs->memberIndex_ = std::make_unique<HashStruct>();
    // This walks the customer store, so it must come after the loop that makes it.
    FillMemberIndex(*rs->memberIndex_, rs->customers());
    AddDefaultMedia(rs->media());
    return rs;
}

// Codes of memory-only lists, such as 9, give null as well. The list still belongs to its slot, so
// the pointer ends when that slot's list is destroyed.
ListStruct* RecordStores::byCode(int16_t code) const {
    const StoreSpec* s = SpecOfCode(code);
    return s ? stores_[size_t(s->kind)].get() : nullptr;
}

// This marks the lists that are in the slots now and has no way back to file mode; a list swapped
// in later is not marked by this call. The till store's row is not flagged, so it is left alone.
void RecordStores::SetSqlModeMemoryOnly() {
    for (const StoreSpec& s : FileBackedStores())
        if (s.memoryOnlyInSqlMode) stores_[size_t(s.kind)]->SetMemoryOnly(true);
}

bool RecordStores::SaveOnExit() { return tills().SaveFile(); }

// Nothing is cleared first; Create passes a new index. The entry holds the customer's number
// rather than a pointer to the record: member ID 500 on customer 12 goes in as 500 with 12.
void FillMemberIndex(HashStruct& index, const ListStruct& customers) {
    int32_t cursor;
    customers.First(cursor);
    while (uint8_t* rec = customers.Next(cursor)) {
        const CustomerStruct c(platform::ByteView(rec, CustomerStruct::Size));
        // A member ID of 0 counts as having none, so such customers are left out even when
        // indexed() is true.
        if (c.indexed() && c.MemberID() != 0) index.Insert(c.MemberID(), c.number());
    }
}

} // namespace tillstore
