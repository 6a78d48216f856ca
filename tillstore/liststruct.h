#pragma once
// The record store of one kind of till programming data, kept in step with
// the kind's record file (see recordfile.h).
//
// Two arrangements:
//  - keyed: the record with key n lives in slot n; numbers run from 1 to
//    capacity - 1 and key 0 means "no record". Only keyed lists have a
//    variable part (an element count at the count offset and count x
//    element size bytes behind the base size).
//  - sequential: records fill slots 0, 1, 2 ... with no holes; the key is a
//    search value and the first empty slot ends the list.
//
// Records are heap blocks owned by the list. Pointers handed out point into
// them and stay valid until that record is deleted, the list is emptied or
// reloaded, or the list is destroyed; callers never free them. A record
// keeps its size for life: to change a variable part's element count,
// delete the record and put it again. A memory-only list that has no file
// (a dialog's own working list, never a store or a copy of one) makes its
// new records in shared blocks instead of one allocation each; a deleted
// record's bytes there go with the list or its next emptying. The records
// a load reads stay in the bytes read from the file the same way, until the
// next load or emptying.
//
// Memory-only lists (the setup dialogs' working copies) never touch a file:
// every file operation answers true. The flag may be set and cleared at any
// time (a committed copy swaps it with the live list).
//
// The list keeps the file position of every record it has read or written,
// so a single-record write always reaches that record's own copy in the
// file. When an offset index is attached (shared with copies, owned by the
// program) the positions are kept there as well, for its other readers.
//
// A whole write replaces the file atomically; single-record and flagged
// writes change it in place under an undo journal (recordpatch.h). Either
// way a failed write answers false and leaves the file as it was, and a
// crash never leaves a half-written record behind. Writes made while a
// GroupedWrites is open on the list reach the file together, as one change.
//
// No locking: a list belongs to the main thread, and code that shares one
// between threads serialises every call.

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <QByteArray>
#include <QString>

#include "tillstore/recordconversion.h"

namespace tillstore {

class DiskStruct;
struct FilePatch;

class ListStruct {
public:
    static constexpr int PageSlots = 10001;
    static constexpr int MaxPages = 6;
    static constexpr uint32_t MaxCapacity = 60000;  // what six pages can address

    // File-backed list: stores the layout, allocates the pages and loads the
    // file (creating it when missing). A load that fails leaves the list
    // empty or partly filled; see LoadFile for what is journalled.
    ListStruct(const QString& backupName, uint16_t capacity, uint16_t baseSize, int16_t recordCode,
               const QString& fileName, bool keyed, uint16_t keyOffset, uint16_t keyLength,
               DiskStruct* offsetIndex, uint16_t flagOffset, uint16_t flagLength, uint16_t countOffset,
               uint16_t elementSize);
    // Memory-only list with the same layout and no file.
    ListStruct(uint16_t capacity, uint16_t baseSize, int16_t recordCode, bool keyed, uint16_t keyOffset,
               uint16_t keyLength, uint16_t flagOffset, uint16_t flagLength, uint16_t countOffset,
               uint16_t elementSize);
    // Memory-only copy: the other list's layout, file names, offset index and
    // a deep copy of its records. Throws std::bad_alloc when the records'
    // block cannot be had, rather than answer a copy without them.
    ListStruct(const ListStruct& other);
    // Each record of a copy as it is copied: its slot number and its bytes
    // in the copy, slot by slot in rising order.
    using EachCopied = std::function<void(uint32_t slot, uint8_t* record)>;
    // The same copy, each record handed to `eachCopied` once it is copied:
    // a walk of the copy made there finds the record still in the cache,
    // where a walk after the copy reads every record from memory again.
    ListStruct(const ListStruct& other, const EachCopied& eachCopied);
    ListStruct& operator=(const ListStruct&) = delete;
    // Frees every record; writes nothing.
    ~ListStruct();

    // ---- layout
    bool IsMemoryOnly() const { return memoryOnly_; }
    void SetMemoryOnly(bool on) { memoryOnly_ = on; }
    bool IsKeyed() const { return keyed_; }
    bool IsPaged() const { return paged_; }
    int16_t RecordCode() const { return recordCode_; }
    uint16_t BaseSize() const { return baseSize_; }
    uint16_t Capacity() const { return capacity_; }
    uint16_t CountOffset() const { return countOffset_; }
    uint16_t ElementSize() const { return elementSize_; }
    uint16_t FlagOffset() const { return flagOffset_; }
    uint16_t FlagLength() const { return flagLength_; }
    uint16_t KeyOffset() const { return keyOffset_; }
    uint16_t KeyLength() const { return keyLength_; }
    // Relative to the program folder.
    const QString& FileName() const { return fileName_; }
    const QString& BackupName() const { return backupName_; }
    QString FilePath() const;
    DiskStruct* OffsetIndex() const { return offsetIndex_; }

    // Back-office change stamps of the tables the store was last reloaded
    // from (SQL mode); -1 after every constructor.
    double CacheStamp = -1;
    double CacheStamp2 = -1;

    // Where record number n lives: page n / 10000 and slot n mod 10000 in a
    // paged list above 10000, otherwise page 0 and slot n.
    static void PageSlot(bool paged, uint32_t n, int& page, int& slot);
    // Number of pages allocated and the slots of each (for inspection).
    int PageCount() const;
    int PageSize(int page) const;

    // ---- record access (record numbers, not keys)
    // Length 0 means the base size. Null data: nothing happens, true. An
    // empty slot gets a new record first (base size plus, keyed, the element
    // count found at the count offset of data put at offset 0). A range
    // outside the record is refused with false. With write-through the bytes
    // then go to the file and that write's result is answered.
    bool PutRecord(uint32_t index, const void* data, uint32_t offset = 0, uint32_t length = 0,
                   bool writeThrough = false);
    bool WriteRecord(uint32_t index, const void* data, uint32_t offset = 0, uint32_t length = 0);
    // Copies length bytes from offset into buffer. An empty slot or an index
    // beyond the capacity: a keyed list read at offset 0 zeroes the buffer's
    // key and flag bytes; empty slots answer true in keyed lists, false in
    // sequential ones; beyond the capacity false.
    bool GetRecord(uint32_t index, void* buffer, uint32_t offset = 0, uint32_t length = 0) const;
    bool ReadRecord(uint32_t index, void* buffer, uint32_t offset = 0, uint32_t length = 0) const;
    // Pointer to the record or null for an empty slot; false beyond capacity.
    bool GetRecordPointer(uint32_t index, uint8_t*& out) const;
    // Size in bytes of the record's block; 0 for an empty slot.
    uint32_t RecordSize(uint32_t index) const;
    // Keyed: the record of that number. Sequential: the first record whose
    // key bytes equal the low key bytes of the value.
    uint8_t* FindRecord(uint32_t keyValue) const;
    bool SwapRecords(uint32_t index1, uint32_t index2);
    uint16_t VariableCount(const void* record) const;
    uint32_t KeyValue(const void* keyBytes) const;
    bool KeyDiffers(const void* keyBytes, uint32_t index) const;

    // ---- iteration (the cursor belongs to the caller)
    void First(int32_t& cursor) const;
    void SetCursor(int32_t& cursor, int32_t index) const;
    // GetRecord at cursor + 1; advances the cursor when that answers true.
    // Keyed lists answer true for every slot up to capacity - 1 (empty ones
    // with key and flag zeroed), sequential ones stop at the first empty slot.
    bool ReadNext(int32_t& cursor, void* buffer, uint32_t offset = 0, uint32_t length = 0) const;
    // Next record, skipping empty slots in keyed lists; null at the end.
    uint8_t* Next(int32_t& cursor) const;
    // The walk First and Next make, in one go: f(number, record) for every
    // record it meets, in the same order, without a call per step (a walk
    // of twenty thousand records costs a look at each slot). The list must
    // not gain or lose records while f runs.
    template <class F>
    void ForEachRecord(F&& f) const;

    // ---- changing by key
    // Stores data (write-through). Keyed: at the number given by the key.
    // Sequential: in the slot carrying the key (only with overwrite; without
    // it the answer is true and nothing changes), or the first empty or
    // key-0 slot; false for key 0 or when no place is left.
    bool AddRecord(const void* keyBytes, const void* data, bool overwrite);
    // Memory only; the file follows at the next whole write. Sequential
    // lists close the gap by moving later records down one slot.
    void DeleteRecord(const void* keyBytes);

    // ---- whole list
    void AllocatePages();
    bool CopyRecordsFrom(const ListStruct& other, const EachCopied& eachCopied = {});
    void FreeRecords();
    // Counts every record read from the file, kept or dropped. Answers true
    // only when a sequential list was filled to its capacity. Whatever the
    // load gives up is kept and journalled, never lost: a file too short for
    // a header is kept under the backup name and restarted; an outdated one
    // is kept there and converted (a result that fails the layout's checks is
    // refused); one ending inside a record is kept there and cut back to its
    // last whole record, so appends stay aligned; one that cannot be read is
    // held (HoldsUnreadFile). A backup never replaces an earlier one.
    bool LoadFile(uint32_t& count);
    bool LoadFile() { uint32_t n; return LoadFile(n); }
    // Whole write: header and every record in slot order, records with key 0
    // dropped from file and memory.
    bool SaveFile();
    // Writes the records whose first flag byte is set, in place when their
    // position is known, appended otherwise. Flags are left as they are.
    bool SaveFlagged();
    // Writes one part of a record to its place in the file (appending a
    // record whose place is not known yet).
    bool WriteRecordToFile(uint32_t index, const void* data, uint32_t offset = 0, uint32_t length = 0);
    // Replaces the file with a header and no records.
    bool WriteHeader();
    // The 150-byte header this list writes, dated now.
    QByteArray HeaderBytes() const;

    // Hands an outdated file to the converter (the file has been copied to
    // backupPath); the converter writes the current layout under the record
    // file's name. False when it could not.
    bool ConvertFile(const QByteArray& oldLayoutBlock, const QString& backupPath);

    // The backup name used when a backup of that name exists already: the
    // number n written over the name's first characters
    // ("TP_till.tmp", 1 -> "1P_till.tmp", 10 -> "10_till.tmp"); empty when
    // the number is longer than the name.
    static QString NumberedBackupName(const QString& name, int n);

    // Known file position of a record number, -1 when none (for tests and
    // the converter).
    int32_t FileOffsetOf(uint32_t index) const;
    // True after a load found a file it could not read (not convertible, or
    // an interrupted change that could not be undone); the list is empty and
    // file writes answer false, so the unread file is never overwritten.
    bool HoldsUnreadFile() const { return fileRefused_; }
    // The layout stamp the last load found in the file, before any
    // conversion: it names the release that wrote the file. None when there
    // was no file or it was too short to carry one.
    const std::optional<LayoutId>& FoundLayout() const { return foundLayout_; }
    // True while a GroupedWrites gathers this list's writes.
    bool InWriteGroup() const { return group_ != nullptr; }

private:
    friend class GroupedWrites;
    struct Gathered;
    // A record's bytes: its own allocation, or a place in one of the list's
    // blocks (a whole copy of another list is made in one block, a
    // file-less memory-only list's new records are cut from blocks), which
    // the list frees with itself.
    struct RecordBytes {
        constexpr RecordBytes() noexcept : inBlock(false) {}
        explicit constexpr RecordBytes(bool block) noexcept : inBlock(block) {}
        bool inBlock;
        void operator()(uint8_t* p) const noexcept {
            if (!inBlock) delete[] p;
        }
    };
    struct Record {
        using Bytes = std::unique_ptr<uint8_t[], RecordBytes>;
        Bytes data;
        uint32_t size = 0;
    };

    void init(uint16_t capacity, uint16_t baseSize, int16_t recordCode, bool keyed, uint16_t keyOffset,
              uint16_t keyLength, uint16_t flagOffset, uint16_t flagLength, uint16_t countOffset,
              uint16_t elementSize);
    Record* slot(uint32_t index) const;
    Record* slotOrNull(uint32_t index) const;
    uint32_t keyOf(const Record& r) const;
    uint32_t loadKey(const uint8_t* record) const;
    void zeroKeyAndFlag(void* buffer, uint32_t length) const;
    // Bytes of a record as they go to the file: base size plus the variable
    // part its count names, never beyond the block. writeImage puts them at
    // out, which has room for fileImageSize bytes.
    QByteArray fileImage(const Record& r) const;
    uint32_t fileImageSize(const Record& r) const;
    void writeImage(const Record& r, char* out) const;
    bool hasVariablePart() const;
    // The element count as the file gets it: the record's own, cut to what
    // its block holds.
    uint32_t fileCount(const Record& r) const;
    bool flagged(const Record& r) const;

    // File positions (and sizes there) are a property of the file, shared by
    // a list and its copies. A list is "in step" while its slots still match
    // the table; a list out of step makes its next file write a whole write.
    struct Place {
        int32_t at = -1;   // -1: not in the file
        uint32_t size = 0;
    };
    struct Positions {
        std::vector<Place> places;
        uint64_t generation = 1;
    };
    bool inStep() const { return generation_ == positions_->generation; }
    Place placeOf(uint32_t index) const;
    void setPlace(uint32_t index, Place place);
    // Starts a new table generation that this list is in step with.
    void renewPositions(std::vector<Place> places);
    // After slots were reordered by permutation `from` (new slot i took the
    // record of old slot from[i], -1 for none).
    void reorderedSlots(const std::vector<int32_t>& from);

    // Answers where the whole records end (the content's size when nothing
    // is left over but records beyond a sequential list's capacity).
    // A record whose key is 0 with good records after it is damage (the
    // program never writes one there): `zeroKeyed` counts them and
    // `firstZeroKeyed` is the first one's number in the file (from 1).
    qint64 loadRecords(QByteArray& content, uint32_t& count, bool& full, uint32_t& zeroKeyed,
                       uint32_t& firstZeroKeyed);
    // Writes a copy of content under the first free backup name (the name
    // itself, then numbered); answers that name, empty on failure.
    QString keepAside(const QByteArray& content) const;
    // The file holds a cut record after its last whole one at `whole`.
    void cutPartialTail(const QByteArray& content, qint64 whole);
    bool convertOnLoad(const QByteArray& oldLayoutBlock, const QByteArray& original, QByteArray& converted);
    bool replaceFile(const QByteArray& content) const;

    // The file's length once a change a crash cut short is undone (within
    // a group: with the gathered appends); false when the file cannot be
    // opened or is shorter than a header.
    bool fileEnd(qint64& end);
    // Where a record is or will be once the gathered writes are in.
    Place knownPlace(uint32_t index) const;
    // Writes the patches now, or gathers them in the open group. `placed`
    // are the positions of records the patches append, `end` the file's
    // length after them; `mirrors` says every byte is the list's own.
    bool submit(std::vector<FilePatch> patches, const std::vector<std::pair<uint32_t, Place>>& placed,
                qint64 end, bool mirrors);
    // Writes what the group gathered; false (and the group failed) when the
    // file did not take it.
    bool flushGroup();
    // Forgets what the group gathered (a whole write has superseded it).
    void dropGathered();

    bool memoryOnly_ = false;
    bool keyed_ = false;
    bool paged_ = false;
    bool hasPages_ = false;
    int16_t recordCode_ = 0;
    uint16_t baseSize_ = 0;
    uint16_t capacity_ = 0;
    uint16_t countOffset_ = 0;
    uint16_t elementSize_ = 1;
    uint16_t flagOffset_ = 0;
    uint16_t flagLength_ = 0;
    uint16_t keyOffset_ = 0;
    uint16_t keyLength_ = 1;
    QString fileName_;
    QString backupName_;
    DiskStruct* offsetIndex_ = nullptr;

    // The blocks that records of a whole copy live in (Record::data).
    std::vector<std::unique_ptr<uint8_t[]>> blocks_;
    // The bytes of the file last loaded, which its records point into.
    QByteArray loaded_;
    // Zeroed room for `size` bytes of a new record, cut from the unused end
    // of the last block cut from (spare_, spareBytes_) or from a new block;
    // null when memory runs out.
    uint8_t* cutRecord(uint32_t size);
    uint8_t* spare_ = nullptr;
    size_t spareBytes_ = 0;
    std::array<std::vector<Record>, MaxPages> pages_;
    std::shared_ptr<Positions> positions_;
    uint64_t generation_ = 0;
    // Set when the file could not be read: the list then starts empty and
    // refuses to write over it.
    bool fileRefused_ = false;
    std::optional<LayoutId> foundLayout_;
    std::unique_ptr<Gathered> group_;
    int groupDepth_ = 0;
};

template <class F>
void ListStruct::ForEachRecord(F&& f) const {
    if (!hasPages_) return;
    if (!keyed_) {
        // Slots 0, 1, 2 ... up to the first empty one.
        for (uint32_t n = 0; n < capacity_; ++n) {
            const Record* r = slotOrNull(n);
            if (!r) return;
            f(n, r->data.get());
        }
        return;
    }
    // Numbers 1 to capacity - 1: up to 10000 in the first page at their own
    // slot, above that page n / 10000 at slot n mod 10000 (slot 0 of the
    // second page is never a number's).
    const uint32_t capacity = capacity_;
    for (int p = 0; p < MaxPages; ++p) {
        const std::vector<Record>& page = pages_[size_t(p)];
        const uint32_t base = !paged_ || p == 0 ? 0 : uint32_t(p) * 10000u;
        if (base >= capacity) break;
        const uint32_t first = p <= 1 ? 1 : 0;
        uint32_t end = uint32_t(std::min<size_t>(page.size(), capacity - base));
        if (p > 0) end = std::min<uint32_t>(end, 10000u);
        else if (paged_) end = std::min<uint32_t>(end, 10001u);
        const Record* held = page.data();
        for (uint32_t s = first; s < end; ++s)
            if (uint8_t* data = held[s].data.get()) f(base + s, data);
        if (!paged_) break;
    }
}

// Gathers the single-record and flagged writes made to one list while it
// lives into one change of the record file: one undo journal and one sync
// for all of them, however many records they touch. Each write answers true
// once gathered; Commit (or the end of the scope) writes them and answers
// whether the file took them, all or none. A whole write inside the group
// (SaveFile) carries the gathered records with it, so a walk that ends in
// one costs one whole write. Groups on one list nest; the outermost commits
// (an inner Commit answers true). Main thread, like the list.
class GroupedWrites {
public:
    explicit GroupedWrites(ListStruct& list);
    ~GroupedWrites();
    GroupedWrites(const GroupedWrites&) = delete;
    GroupedWrites& operator=(const GroupedWrites&) = delete;
    bool Commit();

private:
    ListStruct& list_;
    bool closed_ = false;
    bool result_ = true;
};

} // namespace tillstore
