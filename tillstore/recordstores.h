#pragma once
// The catalogue of record stores: one ListStruct per kind of till
// programming data, made once at start-up and kept for the life of the
// process, plus the memory-only lists the dialogs build for kinds whose rows
// live in local tables.
//
// The process-wide stores are reached through RecordStores::instance(); the
// shell creates them at start-up (Create) and frees them at exit (after
// SaveOnExit). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <QString>

namespace tillstore {

class DiskStruct;
class HashStruct;
class ListStruct;

enum class StoreKind : int {
    Till, ECM, Tax, Media, ExchangeRate, Group, Area, LoyaltyCondition, Font, Graphic, DataName,
    AuditJournal, Rule, Upsize, MemberType, PLUPromo, ClerkType, DiscountType, Dialup, FTPSite,
    PriceLevelChange, KeypadChange, PLU, Keypad, Customer, Category,
    Count
};
constexpr int FileBackedStoreCount = int(StoreKind::Count);

struct StoreSpec {
    StoreKind kind;
    const char* store;       // "till store" ...
    const char* recordType;  // "TillStruct" ...
    int16_t code;
    const char* extension;   // ".trm" ...
    const char* backupName;
    uint16_t capacity;
    uint16_t recordSize;
    bool keyed;
    uint16_t keyOffset, keyLength;
    uint16_t flagOffset, flagLength;
    uint16_t countOffset, elementSize;  // 0, 0: no variable part
    bool offsetIndex;
    bool memoryOnlyInSqlMode;
};
// In the order start-up creates them.
const std::array<StoreSpec, FileBackedStoreCount>& FileBackedStores();
const StoreSpec& SpecOf(StoreKind kind);
// The catalogue entry of a record code; null for codes without a file-backed store.
const StoreSpec* SpecOfCode(int16_t code);

struct MemoryListSpec {
    int16_t code;
    const char* kind;
    const char* recordType;
    uint16_t capacity;
    uint16_t recordSize;
    const char* table;  // the local table the list is filled from
};
const std::array<MemoryListSpec, 10>& MemoryOnlyLists();
const MemoryListSpec* MemoryListOfCode(int16_t code);
// A memory-only list for one of those codes (keyed, key at 0 length 2,
// changed word at 2, no variable part); null for any other code.
std::unique_ptr<ListStruct> MakeMemoryOnlyList(int16_t code);

class RecordStores {
public:
    // Start-up: the till, ECM, tax, media and exchange rate stores, the seven
    // offset indexes, the other stores in catalogue order, the member index
    // filled from the customer store, and the default media that the media
    // store lacks. File names are BaseName() + extension.
    static std::unique_ptr<RecordStores> Create();
    ~RecordStores();

    ListStruct& store(StoreKind kind) const { return *stores_[size_t(kind)]; }
    ListStruct& tills() const { return store(StoreKind::Till); }
    ListStruct& media() const { return store(StoreKind::Media); }
    ListStruct& taxes() const { return store(StoreKind::Tax); }
    ListStruct& customers() const { return store(StoreKind::Customer); }
    ListStruct* byCode(int16_t code) const;
    // The slot that holds a store, so that a dialog's memory-only copy can be
    // swapped in (CommitTillStore, SwapRecordStores). After a swap a
    // reference taken from store() names the old list: take it again.
    // Never leave a slot empty.
    std::unique_ptr<ListStruct>& slot(StoreKind kind) { return stores_[size_t(kind)]; }
    HashStruct& memberIndex() const { return *memberIndex_; }

    // SQL mode: the stores whose data comes from the back office become
    // memory-only; their files keep their last file-mode content.
    void SetSqlModeMemoryOnly();
    // Exit: the till store alone is written back whole.
    bool SaveOnExit();

    // The process-wide stores (null before start-up made them).
    static RecordStores* instance();
    static void install(std::unique_ptr<RecordStores> stores);

private:
    RecordStores();
    std::array<std::unique_ptr<ListStruct>, FileBackedStoreCount> stores_;
    std::array<std::unique_ptr<DiskStruct>, 7> offsetIndexes_;
    std::unique_ptr<HashStruct> memberIndex_;
};

// Fills the member index from the customer store: every customer that is a
// loyalty member or an account holder, by member number.
void FillMemberIndex(HashStruct& index, const ListStruct& customers);

} // namespace tillstore
