#include "tillstore/liststruct.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <stdexcept>
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/programfolder.h"
#include "tillstore/diskstruct.h"
#include "tillstore/programvalues.h"
#include "tillstore/recordfile.h"
#include "tillstore/recordpatch.h"
#include "tillstore/sharedhelpers.h"
#include "tillstore/systemsettings.h"

namespace tillstore {

namespace {
uint32_t readLE(const uint8_t* p, int len) {
    uint32_t v = 0;
    for (int i = 0; i < len; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}
uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
} // namespace

struct ListStruct::Gathered {
    bool endKnown = false;  // the file was checked and `end` read from it
    qint64 end = 0;         // the file's length with the gathered appends
    std::vector<FilePatch> patches;
    std::vector<std::pair<uint32_t, Place>> placed;
    bool mirrorsMemory = true;
    bool failed = false;    // a flush of this group did not reach the file
};

// ---------------------------------------------------------------- construction

void ListStruct::init(uint16_t capacity, uint16_t baseSize, int16_t recordCode, bool keyed, uint16_t keyOffset,
                      uint16_t keyLength, uint16_t flagOffset, uint16_t flagLength, uint16_t countOffset,
                      uint16_t elementSize) {
    if (capacity > MaxCapacity) throw std::invalid_argument("record list capacity beyond six pages");
    capacity_ = capacity;
    baseSize_ = baseSize;
    recordCode_ = recordCode;
    keyed_ = keyed;
    keyOffset_ = keyOffset;
    keyLength_ = keyLength == 0 ? 1 : keyLength;
    flagOffset_ = flagOffset;
    flagLength_ = flagLength;
    countOffset_ = countOffset;
    elementSize_ = elementSize == 0 ? 1 : elementSize;
    paged_ = capacity >= 10000;
    positions_ = std::make_shared<Positions>();
    positions_->places.assign(std::max<size_t>(capacity_, 1), Place{});
    generation_ = positions_->generation;
}

ListStruct::ListStruct(const QString& backupName, uint16_t capacity, uint16_t baseSize, int16_t recordCode,
                       const QString& fileName, bool keyed, uint16_t keyOffset, uint16_t keyLength,
                       DiskStruct* offsetIndex, uint16_t flagOffset, uint16_t flagLength, uint16_t countOffset,
                       uint16_t elementSize) {
    init(capacity, baseSize, recordCode, keyed, keyOffset, keyLength, flagOffset, flagLength, countOffset,
         elementSize);
    backupName_ = backupName.left(254);
    fileName_ = fileName.left(254);
    offsetIndex_ = offsetIndex;
    AllocatePages();
    LoadFile();
}

ListStruct::ListStruct(uint16_t capacity, uint16_t baseSize, int16_t recordCode, bool keyed, uint16_t keyOffset,
                       uint16_t keyLength, uint16_t flagOffset, uint16_t flagLength, uint16_t countOffset,
                       uint16_t elementSize) {
    init(capacity, baseSize, recordCode, keyed, keyOffset, keyLength, flagOffset, flagLength, countOffset,
         elementSize);
    memoryOnly_ = true;
    AllocatePages();
}

ListStruct::ListStruct(const ListStruct& other) : ListStruct(other, EachCopied{}) {}

ListStruct::ListStruct(const ListStruct& other, const EachCopied& eachCopied) {
    init(other.capacity_, other.baseSize_, other.recordCode_, other.keyed_, other.keyOffset_, other.keyLength_,
         other.flagOffset_, other.flagLength_, other.countOffset_, other.elementSize_);
    memoryOnly_ = true;
    paged_ = other.paged_;
    fileName_ = other.fileName_;
    backupName_ = other.backupName_;
    offsetIndex_ = other.offsetIndex_;
    positions_ = other.positions_;
    generation_ = other.generation_;
    fileRefused_ = other.fileRefused_;
    foundLayout_ = other.foundLayout_;
    AllocatePages();
    // A copy that could not have its block would hold no records: a working
    // copy taken as the store would then write the store empty.
    if (!CopyRecordsFrom(other, eachCopied)) throw std::bad_alloc();
}

ListStruct::~ListStruct() { FreeRecords(); }

QString ListStruct::FilePath() const { return platform::programPath(fileName_); }

// ---------------------------------------------------------------- pages

void ListStruct::PageSlot(bool paged, uint32_t n, int& page, int& slot) {
    if (!paged || n <= 10000) {
        page = 0;
        slot = int(n);
    } else {
        page = int(n / 10000);
        slot = int(n % 10000);
    }
}

void ListStruct::AllocatePages() {
    if (hasPages_) return;
    pages_[0].resize(paged_ ? PageSlots : size_t(capacity_) + 1);
    // Enough further pages for the highest record number, capacity - 1.
    const int lastPage = paged_ && capacity_ > 0 ? int((capacity_ - 1) / 10000) : 0;
    for (int p = 1; p <= lastPage && p < MaxPages; ++p) pages_[size_t(p)].resize(PageSlots);
    hasPages_ = true;
}

int ListStruct::PageCount() const {
    int n = 0;
    for (const auto& p : pages_)
        if (!p.empty()) ++n;
    return n;
}

int ListStruct::PageSize(int page) const {
    if (page < 0 || page >= MaxPages) return 0;
    return int(pages_[size_t(page)].size());
}

namespace {
// Number n lies at slot s of page p; the slots after s hold the numbers
// after n up to the end this answers (s or less: n's slot is beyond the
// page). A page after the first ends where the next page's numbers start.
size_t pageRunEnd(bool paged, int p, int s, size_t pageSize, uint32_t n, uint32_t capacity) {
    size_t end = pageSize;
    if (paged && p > 0) end = std::min<size_t>(end, 10000);
    return std::min<size_t>(end, size_t(s) + (capacity - n));
}
} // namespace

ListStruct::Record* ListStruct::slot(uint32_t index) const {
    if (index >= capacity_ || !hasPages_) return nullptr;
    int p, s;
    PageSlot(paged_, index, p, s);
    auto& page = const_cast<std::vector<Record>&>(pages_[size_t(p)]);
    if (size_t(s) >= page.size()) return nullptr;
    return &page[size_t(s)];
}

ListStruct::Record* ListStruct::slotOrNull(uint32_t index) const {
    Record* r = slot(index);
    return r && r->data ? r : nullptr;
}

// ---------------------------------------------------------------- keys

uint32_t ListStruct::KeyValue(const void* keyBytes) const {
    if (!keyBytes) return 0;
    return readLE(static_cast<const uint8_t*>(keyBytes), std::min<int>(keyLength_, 4));
}

uint32_t ListStruct::keyOf(const Record& r) const {
    if (!r.data || uint32_t(keyOffset_) + std::min<int>(keyLength_, 4) > r.size) return 0;
    return KeyValue(r.data.get() + keyOffset_);
}

// Loading reads the record number as a 16-bit word up to key length 2.
uint32_t ListStruct::loadKey(const uint8_t* record) const {
    const int len = keyLength_ <= 2 ? 2 : 4;
    if (uint32_t(keyOffset_) + len > baseSize_) return 0;
    return readLE(record + keyOffset_, len);
}

uint16_t ListStruct::VariableCount(const void* record) const {
    if (countOffset_ == 0 || !record) return 0;
    return readU16(static_cast<const uint8_t*>(record) + countOffset_);
}

bool ListStruct::KeyDiffers(const void* keyBytes, uint32_t index) const {
    if (keyed_) return KeyValue(keyBytes) != index;
    const Record* r = slotOrNull(index);
    if (!r) return KeyValue(keyBytes) != 0;
    const int len = std::min<int>(keyLength_, 4);
    if (uint32_t(keyOffset_) + len > r->size) return true;
    return std::memcmp(r->data.get() + keyOffset_, keyBytes, size_t(len)) != 0;
}

bool ListStruct::flagged(const Record& r) const {
    return r.data && flagOffset_ < r.size && r.data[flagOffset_] != 0;
}

// ---------------------------------------------------------------- record access

bool ListStruct::PutRecord(uint32_t index, const void* data, uint32_t offset, uint32_t length, bool writeThrough) {
    if (!data) return true;
    if (index >= capacity_) return false;
    Record* r = slot(index);
    if (!r) return false;
    const uint32_t len = length ? length : baseSize_;
    bool created = false;
    if (!r->data) {
        uint32_t count = 0;
        // The element count can only be taken from data that is the fixed
        // part of the record.
        if (keyed_ && countOffset_ && offset == 0 && len >= uint32_t(countOffset_) + 2)
            count = VariableCount(data);
        const uint32_t size = baseSize_ + (keyed_ ? count * elementSize_ : 0);
        if (memoryOnly_ && fileName_.isEmpty()) {
            // A dialog's working list of thousands of records (a day's
            // clock rows) is made in a few blocks, not one allocation per
            // record. Stores (memory-only in SQL mode) and their copies
            // keep one allocation per record: they live long and delete and
            // put records again, and a deleted record's room in a block is
            // not taken back.
            uint8_t* place = cutRecord(size);
            if (!place) return false;
            r->data = Record::Bytes(place, RecordBytes(true));
        } else {
            try {
                r->data = Record::Bytes(new uint8_t[size]());
            } catch (const std::bad_alloc&) {
                return false;
            }
        }
        r->size = size;
        created = true;
    }
    if (uint64_t(offset) + len > r->size) {
        if (created) *r = Record{};
        return false;
    }
    std::memcpy(r->data.get() + offset, data, len);
    if (!writeThrough) return true;
    return WriteRecordToFile(index, data, offset, length);
}

bool ListStruct::WriteRecord(uint32_t index, const void* data, uint32_t offset, uint32_t length) {
    return PutRecord(index, data, offset, length, true);
}

void ListStruct::zeroKeyAndFlag(void* buffer, uint32_t length) const {
    auto* b = static_cast<uint8_t*>(buffer);
    auto zero = [&](uint32_t off, uint32_t n) {
        for (uint32_t i = off; i < off + n && i < length; ++i) b[i] = 0;
    };
    zero(keyOffset_, keyLength_);
    zero(flagOffset_, flagLength_);
}

bool ListStruct::GetRecord(uint32_t index, void* buffer, uint32_t offset, uint32_t length) const {
    if (!buffer) return false;
    const uint32_t len = length ? length : baseSize_;
    const Record* r = slotOrNull(index);
    if (!r) {
        if (keyed_ && offset == 0) zeroKeyAndFlag(buffer, len);
        return keyed_ && index < capacity_;
    }
    if (uint64_t(offset) + len > r->size) return false;
    std::memcpy(buffer, r->data.get() + offset, len);
    return true;
}

bool ListStruct::ReadRecord(uint32_t index, void* buffer, uint32_t offset, uint32_t length) const {
    return GetRecord(index, buffer, offset, length);
}

bool ListStruct::GetRecordPointer(uint32_t index, uint8_t*& out) const {
    out = nullptr;
    if (index >= capacity_) return false;
    if (const Record* r = slotOrNull(index)) out = r->data.get();
    return true;
}

uint32_t ListStruct::RecordSize(uint32_t index) const {
    const Record* r = slotOrNull(index);
    return r ? r->size : 0;
}

uint8_t* ListStruct::FindRecord(uint32_t keyValue) const {
    if (keyed_) {
        const Record* r = slotOrNull(keyValue);
        return r ? r->data.get() : nullptr;
    }
    const int len = std::min<int>(keyLength_, 4);
    uint8_t key[4];
    for (int i = 0; i < 4; ++i) key[i] = uint8_t(keyValue >> (8 * i));
    // The records up to 10000 all lie in the first page, in order: they are
    // compared in place, the key as a little-endian number of its bytes.
    uint32_t i = 0;
    if (hasPages_) {
        const std::vector<Record>& first = pages_[0];
        const uint32_t inFirst = std::min<uint32_t>(capacity_, 10001);
        const uint32_t need = uint32_t(keyOffset_) + uint32_t(len);
        const uint32_t wanted = readLE(key, len);
        const uint32_t end = std::min<uint32_t>(inFirst, uint32_t(first.size()));
        auto scan = [&](auto keyAt) -> const Record* {
            for (; i < end; ++i) {
                const Record& r = first[i];
                if (!r.data) return &r;
                if (need <= r.size && keyAt(r.data.get() + keyOffset_) == wanted) return &r;
            }
            return nullptr;
        };
        const Record* hit = len == 2 ? scan([](const uint8_t* p) { return uint32_t(readU16(p)); })
                                     : scan([len](const uint8_t* p) { return readLE(p, len); });
        if (hit) return hit->data.get();
        if (i < inFirst) return nullptr;  // past the first page's records: an empty slot
    }
    for (; i < capacity_; ++i) {
        const Record* r = slotOrNull(i);
        if (!r) return nullptr;
        if (uint32_t(keyOffset_) + len <= r->size && std::memcmp(r->data.get() + keyOffset_, key, size_t(len)) == 0)
            return r->data.get();
    }
    return nullptr;
}

bool ListStruct::SwapRecords(uint32_t index1, uint32_t index2) {
    Record* a = slot(index1);
    Record* b = slot(index2);
    if (!a || !b) return false;
    if (index1 == index2) return true;
    std::swap(*a, *b);
    std::vector<int32_t> from(capacity_);
    for (uint32_t i = 0; i < capacity_; ++i) from[i] = int32_t(i);
    from[index1] = int32_t(index2);
    from[index2] = int32_t(index1);
    reorderedSlots(from);
    return true;
}

// ---------------------------------------------------------------- iteration

void ListStruct::First(int32_t& cursor) const { cursor = keyed_ ? 0 : -1; }

void ListStruct::SetCursor(int32_t& cursor, int32_t index) const {
    cursor = index >= 0 && uint32_t(index) < capacity_ ? index : 0;
}

bool ListStruct::ReadNext(int32_t& cursor, void* buffer, uint32_t offset, uint32_t length) const {
    const int64_t next = int64_t(cursor) + 1;
    if (next < 0 || next > int64_t(UINT32_MAX)) return false;
    if (!GetRecord(uint32_t(next), buffer, offset, length)) return false;
    ++cursor;
    return true;
}

uint8_t* ListStruct::Next(int32_t& cursor) const {
    ++cursor;
    if (cursor < 0) return nullptr;
    if (!keyed_) {
        const Record* r = slotOrNull(uint32_t(cursor));
        return r ? r->data.get() : nullptr;
    }
    // The empty slots are passed over a page at a time: a walk of a store
    // of tens of thousands of slots looks each one up only once.
    uint32_t n = uint32_t(cursor);
    while (hasPages_ && n < capacity_) {
        int p, s;
        PageSlot(paged_, n, p, s);
        const std::vector<Record>& page = pages_[size_t(p)];
        const size_t end = pageRunEnd(paged_, p, s, page.size(), n, capacity_);
        if (size_t(s) >= end) {
            ++n;
            continue;
        }
        size_t i = size_t(s);
        while (i < end && !page[i].data) ++i;
        n += uint32_t(i - size_t(s));
        if (i < end) {
            cursor = int32_t(n);
            return page[i].data.get();
        }
    }
    cursor = int32_t(std::max<uint32_t>(n, capacity_));
    return nullptr;
}

// ---------------------------------------------------------------- changing by key

bool ListStruct::AddRecord(const void* keyBytes, const void* data, bool overwrite) {
    if (!keyBytes) return false;
    const auto* kb = static_cast<const uint8_t*>(keyBytes);
    if (keyed_) {
        const uint32_t index = keyLength_ <= 2 ? readU16(kb) : readLE(kb, 4);
        return PutRecord(index, data, 0, 0, true);
    }
    if (KeyValue(keyBytes) == 0) return false;
    for (uint32_t i = 0; i < capacity_; ++i) {
        const Record* r = slotOrNull(i);
        if (!r) return PutRecord(i, data, 0, 0, true);
        if (!KeyDiffers(keyBytes, i)) return overwrite ? PutRecord(i, data, 0, 0, true) : true;
        if (keyOf(*r) == 0) return PutRecord(i, data, 0, 0, true);
    }
    return false;
}

void ListStruct::DeleteRecord(const void* keyBytes) {
    if (!keyBytes) return;
    const auto* kb = static_cast<const uint8_t*>(keyBytes);
    if (keyed_) {
        const uint32_t index = keyLength_ <= 2 ? readU16(kb) : readLE(kb, 4);
        if (Record* r = slot(index)) *r = Record{};
        return;
    }
    uint32_t found = capacity_;
    uint32_t end = capacity_;
    for (uint32_t i = 0; i < capacity_; ++i) {
        if (!slotOrNull(i)) {
            end = i;
            break;
        }
        if (found == capacity_ && !KeyDiffers(keyBytes, i)) found = i;
    }
    if (found == capacity_) return;
    *slot(found) = Record{};
    std::vector<int32_t> from(capacity_);
    for (uint32_t i = 0; i < capacity_; ++i) from[i] = int32_t(i);
    for (uint32_t i = found; i + 1 < end; ++i) {
        std::swap(*slot(i), *slot(i + 1));
        from[i] = int32_t(i + 1);
    }
    from[end - 1] = -1;
    reorderedSlots(from);
}

// ---------------------------------------------------------------- whole list

bool ListStruct::CopyRecordsFrom(const ListStruct& other, const EachCopied& eachCopied) {
    AllocatePages();
    // Every record of the copy in one block: a working copy of a store of
    // twenty thousand records is made (and freed) in one allocation. Places
    // keep the alignment of an allocation of their own.
    constexpr uint32_t Align = alignof(std::max_align_t);
    auto rounded = [](uint64_t n) { return (n + Align - 1) / Align * Align; };
    // Lists of one layout hold each number in the same page and slot: both
    // are walked a page at a time, each page and slot found once.
    bool sameLayout = other.hasPages_ && other.capacity_ == capacity_ && other.paged_ == paged_;
    for (int p = 0; p < MaxPages && sameLayout; ++p)
        sameLayout = pages_[size_t(p)].size() == other.pages_[size_t(p)].size();
    const auto eachSlot = [&](auto&& f) {
        if (!sameLayout) {
            for (uint32_t i = 0; i < capacity_; ++i)
                if (Record* mine = slot(i)) f(i, *mine, i < other.capacity_ ? other.slotOrNull(i) : nullptr);
            return;
        }
        for (uint32_t n = 0; n < capacity_;) {
            int p, s;
            PageSlot(paged_, n, p, s);
            std::vector<Record>& page = pages_[size_t(p)];
            const std::vector<Record>& theirs = other.pages_[size_t(p)];
            const size_t end = pageRunEnd(paged_, p, s, page.size(), n, capacity_);
            if (size_t(s) >= end) {
                ++n;
                continue;
            }
            for (size_t i = size_t(s); i < end; ++i, ++n) f(n, page[i], theirs[i].data ? &theirs[i] : nullptr);
        }
    };
    uint64_t total = 0;
    eachSlot([&](uint32_t, Record&, const Record* theirs) {
        if (theirs) total += rounded(theirs->size);
    });
    std::unique_ptr<uint8_t[]> block;
    try {
        if (total) block.reset(new uint8_t[size_t(total)]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The blocks of an earlier copy go once no record points into them.
    std::vector<std::unique_ptr<uint8_t[]>> earlier = std::move(blocks_);
    blocks_.clear();
    uint64_t at = 0;
    eachSlot([&](uint32_t n, Record& mine, const Record* theirs) {
        if (!theirs) {
            mine = Record{};
            return;
        }
        uint8_t* place = block.get() + at;
        at += rounded(theirs->size);
        std::memcpy(place, theirs->data.get(), theirs->size);
        Record copy;
        copy.data = Record::Bytes(place, RecordBytes(true));
        copy.size = theirs->size;
        mine = std::move(copy);
        if (eachCopied) eachCopied(n, place);
    });
    if (block) blocks_.push_back(std::move(block));
    spare_ = nullptr;
    spareBytes_ = 0;
    return true;
}

uint8_t* ListStruct::cutRecord(uint32_t size) {
    // Places keep the alignment of an allocation of their own.
    constexpr size_t Align = alignof(std::max_align_t);
    const size_t need = std::max<size_t>(Align, (size_t(size) + Align - 1) / Align * Align);
    if (spareBytes_ < need) {
        // Blocks grow from 16 records to about 64 KiB, so a list of a few
        // records holds little room it never uses.
        const size_t records = std::min<size_t>(size_t(16) << std::min<size_t>(blocks_.size(), 8),
                                                std::max<size_t>(1, (size_t(64) << 10) / need));
        const size_t bytes = std::max(need, records * need);
        try {
            blocks_.push_back(std::unique_ptr<uint8_t[]>(new uint8_t[bytes]));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        spare_ = blocks_.back().get();
        spareBytes_ = bytes;
    }
    uint8_t* place = spare_;
    std::memset(place, 0, need);
    spare_ += need;
    spareBytes_ -= need;
    return place;
}

void ListStruct::FreeRecords() {
    for (auto& page : pages_)
        for (auto& r : page) r = Record{};
    blocks_.clear();
    loaded_ = QByteArray();
    spare_ = nullptr;
    spareBytes_ = 0;
}

// ---------------------------------------------------------------- file positions

ListStruct::Place ListStruct::placeOf(uint32_t index) const {
    if (index >= positions_->places.size()) return {};
    return positions_->places[index];
}

int32_t ListStruct::FileOffsetOf(uint32_t index) const { return inStep() ? placeOf(index).at : -1; }

void ListStruct::setPlace(uint32_t index, Place place) {
    if (index >= positions_->places.size()) return;
    positions_->places[index] = place;
    if (offsetIndex_) offsetIndex_->SetOffset(index, place.at);
}

void ListStruct::renewPositions(std::vector<Place> places) {
    positions_->places = std::move(places);
    positions_->places.resize(std::max<size_t>(capacity_, 1));
    generation_ = ++positions_->generation;
    if (offsetIndex_) {
        offsetIndex_->Clear();
        for (uint32_t i = 0; i < positions_->places.size(); ++i)
            if (positions_->places[i].at >= 0) offsetIndex_->SetOffset(i, positions_->places[i].at);
    }
}

void ListStruct::reorderedSlots(const std::vector<int32_t>& from) {
    // Gathered appends name slots by their old numbers.
    flushGroup();
    // A working copy must not move the live list's positions; it only knows
    // that its own slots no longer match them.
    if (memoryOnly_ || !inStep()) {
        generation_ = 0;
        return;
    }
    std::vector<Place> places(positions_->places.size());
    for (size_t i = 0; i < from.size() && i < places.size(); ++i)
        if (from[i] >= 0) places[i] = placeOf(uint32_t(from[i]));
    renewPositions(std::move(places));
}

// ---------------------------------------------------------------- file image

bool ListStruct::hasVariablePart() const {
    return keyed_ && countOffset_ && uint32_t(countOffset_) + 2 <= baseSize_;
}

uint32_t ListStruct::fileCount(const Record& r) const {
    // The count goes to the file as the block can back it, so the file
    // always reads back record for record.
    const uint32_t held = (r.size - std::min(r.size, uint32_t(baseSize_))) / elementSize_;
    return std::min<uint32_t>(VariableCount(r.data.get()), held);
}

uint32_t ListStruct::fileImageSize(const Record& r) const {
    return hasVariablePart() ? baseSize_ + fileCount(r) * elementSize_ : baseSize_;
}

void ListStruct::writeImage(const Record& r, char* out) const {
    const uint32_t fixed = std::min(r.size, uint32_t(baseSize_));
    std::memcpy(out, r.data.get(), fixed);
    std::memset(out + fixed, 0, baseSize_ - fixed);
    if (!hasVariablePart()) return;
    const uint32_t count = fileCount(r);
    out[countOffset_] = char(count & 0xFF);
    out[countOffset_ + 1] = char(count >> 8);
    std::memcpy(out + baseSize_, r.data.get() + baseSize_, count * elementSize_);
}

QByteArray ListStruct::fileImage(const Record& r) const {
    QByteArray out(qsizetype(fileImageSize(r)), Qt::Uninitialized);
    writeImage(r, out.data());
    return out;
}

QByteArray ListStruct::HeaderBytes() const {
    return recordfile::BuildHeader(baseSize_, countOffset_, elementSize_, RecordFileTitle(), platform::clock().now(),
                                   SystemSettings().DayFirstDates());
}

bool ListStruct::replaceFile(const QByteArray& content) const {
    // A change cut short is undone first, so no journal outlives the file
    // it was written for.
    if (!RollBackPendingPatch(FilePath())) return false;
    return platform::replaceFileAtomic(FilePath(), content);
}

// ---------------------------------------------------------------- writes

bool ListStruct::fileEnd(qint64& end) {
    if (group_ && group_->endKnown) {
        end = group_->end;
        return true;
    }
    platform::FileLayer& fl = platform::files();
    if (!RollBackPendingPatch(FilePath())) return false;
    platform::FileHandle fh(fl.open(FilePath(), O_RDONLY, platform::ShareMode::DenyWrite));
    if (!fh.valid()) return false;
    end = fl.size(fh.get());
    if (end < recordfile::HeaderSize) return false;
    if (group_) {
        group_->endKnown = true;
        group_->end = end;
    }
    return true;
}

ListStruct::Place ListStruct::knownPlace(uint32_t index) const {
    if (group_)
        for (auto it = group_->placed.rbegin(); it != group_->placed.rend(); ++it)
            if (it->first == index) return it->second;
    return placeOf(index);
}

bool ListStruct::submit(std::vector<FilePatch> patches, const std::vector<std::pair<uint32_t, Place>>& placed,
                        qint64 end, bool mirrors) {
    if (group_) {
        Gathered& g = *group_;
        for (FilePatch& p : patches) g.patches.push_back(std::move(p));
        g.placed.insert(g.placed.end(), placed.begin(), placed.end());
        g.end = end;
        g.mirrorsMemory = g.mirrorsMemory && mirrors;
        return true;
    }
    if (!patches.empty() && !PatchRecordFile(FilePath(), patches)) return false;
    for (auto [i, at] : placed) setPlace(i, at);
    return true;
}

bool ListStruct::flushGroup() {
    if (!group_ || group_->patches.empty()) return true;
    Gathered& g = *group_;
    const bool ok = PatchRecordFile(FilePath(), g.patches);
    if (ok)
        for (auto [i, at] : g.placed) setPlace(i, at);
    else
        g.failed = true;
    dropGathered();
    return ok;
}

void ListStruct::dropGathered() {
    if (!group_) return;
    group_->patches.clear();
    group_->placed.clear();
    group_->endKnown = false;
    group_->mirrorsMemory = true;
}

bool ListStruct::WriteHeader() {
    if (!replaceFile(HeaderBytes())) return false;
    dropGathered();
    renewPositions({});
    return true;
}

bool ListStruct::SaveFile() {
    if (memoryOnly_) return true;
    if (!hasPages_ || fileRefused_) return false;
    // Gathered bytes that are not the records' own go to the file first; the
    // others are in the image and are superseded by it.
    if (group_ && !group_->mirrorsMemory && !flushGroup()) return false;

    // The image is built in one buffer of its final size: the places and
    // sizes first, then every record copied straight to its place.
    const QByteArray header = HeaderBytes();
    std::vector<Place> places(std::max<size_t>(capacity_, 1));
    std::vector<uint32_t> dropped, kept;
    qint64 total = header.size();
    for (uint32_t i = 0; i < capacity_; ++i) {
        const Record* r = slotOrNull(i);
        if (!r) {
            if (!keyed_) break;
            continue;
        }
        if (keyOf(*r) == 0) {
            dropped.push_back(i);
            continue;
        }
        places[i] = {int32_t(total), fileImageSize(*r)};
        total += places[i].size;
        kept.push_back(i);
    }
    QByteArray content(total, Qt::Uninitialized);
    std::memcpy(content.data(), header.constData(), size_t(header.size()));
    for (uint32_t i : kept) writeImage(*slot(i), content.data() + places[i].at);
    if (!replaceFile(content)) return false;
    dropGathered();

    for (uint32_t i : dropped) *slot(i) = Record{};
    if (!keyed_ && !dropped.empty()) {
        // Close the gaps the dropped records left, as the file has none.
        uint32_t to = 0;
        std::vector<Place> packed(places.size());
        for (uint32_t i = 0; i < capacity_; ++i) {
            Record* r = slot(i);
            if (!r->data) {
                if (i > dropped.back()) break;
                continue;
            }
            if (to != i) std::swap(*slot(to), *r);
            packed[to] = places[i];
            ++to;
        }
        places = std::move(packed);
    }
    renewPositions(std::move(places));
    return true;
}

bool ListStruct::SaveFlagged() {
    if (memoryOnly_) return true;
    if (!hasPages_ || fileRefused_) return false;
    if (!inStep()) return SaveFile();

    platform::FileLayer& fl = platform::files();
    if (!RollBackPendingPatch(FilePath())) return false;
    // Only a missing file is started afresh; one that exists but cannot be
    // opened is left alone and the answer is false.
    const bool missing = !fl.exists(FilePath());
    qint64 end = recordfile::HeaderSize;
    if (missing) {
        // What a group gathered for the file that went can no longer land.
        flushGroup();
    } else if (!fileEnd(end)) {
        return false;
    }

    std::vector<FilePatch> patches;
    std::vector<std::pair<uint32_t, Place>> placed;
    std::vector<uint32_t> freed;
    for (uint32_t i = 0; i < capacity_; ++i) {
        const Record* r = slotOrNull(i);
        if (!r) {
            if (!keyed_) break;
            continue;
        }
        if (!flagged(*r)) continue;
        const QByteArray image = fileImage(*r);
        Place at = missing ? Place{} : knownPlace(i);
        if (at.at < 0 || at.size != uint32_t(image.size())) {
            // New to the file, or its variable part changed size: the record
            // goes on the end, where loading takes the later copy.
            at = {int32_t(end), uint32_t(image.size())};
            end += image.size();
            placed.push_back({i, at});
        }
        patches.push_back({at.at, image});
        if (keyed_ && elementSize_ == 1 && keyOf(*r) == 0) freed.push_back(i);
    }

    if (missing) {
        QByteArray content = HeaderBytes();
        for (const FilePatch& p : patches) content.append(p.bytes);
        if (!replaceFile(content)) return false;
        renewPositions({});
        for (auto [i, at] : placed) setPlace(i, at);
    } else if (!submit(std::move(patches), placed, end, true)) {
        return false;
    }
    for (uint32_t i : freed) *slot(i) = Record{};
    return true;
}

bool ListStruct::WriteRecordToFile(uint32_t index, const void* data, uint32_t offset, uint32_t length) {
    if (memoryOnly_) return true;
    if (!hasPages_ || fileRefused_) return false;
    if (index >= capacity_ || !data) return false;
    const uint32_t len = length ? length : baseSize_;
    const Record* r = slotOrNull(index);

    // A list whose slots no longer match the known positions, or a record
    // whose variable part no longer fits its copy in the file, goes out
    // whole first so every position is right again.
    Place at = knownPlace(index);
    if (!inStep() || (at.at >= 0 && r && at.size != fileImageSize(*r))) {
        if (!SaveFile()) return false;
        at = knownPlace(index);
    }
    qint64 end = 0;
    if (!fileEnd(end)) return false;
    const bool mirrors =
        r && uint64_t(offset) + len <= r->size && std::memcmp(r->data.get() + offset, data, len) == 0;

    if (at.at < 0) {
        // A record new to the file goes on the end whole, so the file always
        // holds complete records.
        QByteArray bytes;
        if (r) {
            bytes = fileImage(*r);
        } else {
            if (offset != 0 || len != baseSize_) return false;
            bytes = QByteArray(int(len), '\0');
        }
        if (uint64_t(offset) + len > uint64_t(bytes.size())) return false;
        std::memcpy(bytes.data() + offset, data, len);
        at = {int32_t(end), uint32_t(bytes.size())};
        return submit({{at.at, bytes}}, {{index, at}}, end + bytes.size(), mirrors);
    }
    if (uint64_t(offset) + len > at.size) return false;
    return submit({{qint64(at.at) + offset, QByteArray(static_cast<const char*>(data), int(len))}}, {}, end, mirrors);
}

// ---------------------------------------------------------------- grouped writes

GroupedWrites::GroupedWrites(ListStruct& list) : list_(list) {
    if (list_.groupDepth_++ == 0) list_.group_ = std::make_unique<ListStruct::Gathered>();
}

GroupedWrites::~GroupedWrites() { Commit(); }

bool GroupedWrites::Commit() {
    if (closed_) return result_;
    closed_ = true;
    if (--list_.groupDepth_ > 0) return result_ = true;
    const bool flushed = list_.flushGroup();
    result_ = flushed && !list_.group_->failed;
    list_.group_.reset();
    return result_;
}

// ---------------------------------------------------------------- loading

bool ListStruct::LoadFile(uint32_t& count) {
    // What a group gathered goes in before the file is read back.
    flushGroup();
    count = 0;
    AllocatePages();
    FreeRecords();
    fileRefused_ = false;
    foundLayout_.reset();
    renewPositions({});

    platform::FileLayer& fl = platform::files();
    const QString path = FilePath();
    // Every file held unread, restarted, converted or cut is named in the
    // journal with where its old bytes are.
    const auto refuse = [&](const QString& why) {
        fileRefused_ = true;
        PostActivityLine(QStringLiteral("Record file %1 %2; it is left as it is and this store starts empty, "
                                        "its changes are not saved")
                             .arg(fileName_, why),
                         platform::MainListed);
        return false;
    };
    // A change that a crash cut short is undone before anything is read.
    if (!RollBackPendingPatch(path)) return refuse(QStringLiteral("holds an interrupted change that cannot be undone"));
    QByteArray content;
    {
        platform::FileHandle fh(fl.open(path, O_RDONLY, platform::ShareMode::DenyWrite));
        if (!fh.valid()) {
            if (!fl.exists(path)) {
                WriteHeader();
                return false;
            }
            // There but unreadable: never written over by a list that could
            // not read it.
            return refuse(QStringLiteral("cannot be opened"));
        }
        const qint64 size = fl.size(fh.get());
        content.resize(std::max<qint64>(size, 0));
        if (size < 0 || (size > 0 && !platform::readExact(fh.get(), content.data(), size)))
            return refuse(QStringLiteral("cannot be read"));
    }

    if (content.size() < recordfile::LayoutOffset + recordfile::LayoutSize) {
        // Too short to say what it holds: it starts again with no records.
        // What it did hold is kept under the backup name.
        QString kept;
        if (!content.isEmpty()) {
            kept = keepAside(content);
            if (kept.isEmpty()) return refuse(QStringLiteral("is too short to read and no backup could be written"));
        }
        WriteHeader();
        PostActivityLine(
            QStringLiteral("Record file %1 is too short to read (%2 bytes); it starts again with no records%3")
                .arg(fileName_)
                .arg(content.size())
                .arg(kept.isEmpty() ? QString() : QStringLiteral(", what it held is kept as ") + kept),
            platform::MainListed);
        return false;
    }
    const QByteArray block = content.mid(recordfile::LayoutOffset, recordfile::LayoutSize);
    const recordfile::LayoutInfo found = recordfile::ReadLayout(block);
    foundLayout_ = LayoutId{found.version, found.build};
    if (!found.isCurrent()) {
        QByteArray converted;
        if (!convertOnLoad(block, content, converted)) {
            fileRefused_ = true;
            return false;
        }
        content = converted;
    }

    bool full = false;
    uint32_t zeroKeyed = 0, firstZeroKeyed = 0;
    const qint64 whole = loadRecords(content, count, full, zeroKeyed, firstZeroKeyed);
    if (zeroKeyed > 0) {
        // Whatever those records were, their bytes stay on disk.
        const QString kept = keepAside(content);
        PostActivityLine(QStringLiteral("Record file %1 holds %2 record(s) with key 0 between good records (the "
                                        "first is record %3 of the file); they are left out, %4")
                             .arg(fileName_)
                             .arg(zeroKeyed)
                             .arg(firstZeroKeyed)
                             .arg(kept.isEmpty() ? QStringLiteral("and no copy of the file could be written")
                                                 : QStringLiteral("the file as it was is kept as ") + kept),
                         platform::MainListed);
    }
    if (whole < content.size()) cutPartialTail(content, whole);
    return full;
}

QString ListStruct::keepAside(const QByteArray& content) const {
    // An earlier backup is never replaced: a later one takes a numbered name,
    // 1P_till.tmp, 2P_till.tmp ... 10_till.tmp, the number over the name's start.
    platform::FileLayer& fl = platform::files();
    QString name = backupName_;
    for (int n = 1; fl.exists(platform::programPath(name)); ++n) {
        name = NumberedBackupName(backupName_, n);
        if (name.isEmpty()) return {};
    }
    return platform::replaceFileAtomic(platform::programPath(name), content) ? name : QString();
}

void ListStruct::cutPartialTail(const QByteArray& content, qint64 whole) {
    // Appends go at the end of the file: a tail that is not a whole record
    // would shift every record written after it.
    const QString kept = keepAside(content);
    bool cut = false;
    if (!kept.isEmpty()) {
        platform::FileLayer& fl = platform::files();
        platform::FileHandle fh(fl.open(FilePath(), O_RDWR, platform::ShareMode::DenyWrite));
        cut = fh.valid() && fl.truncate(fh.get(), whole) && fl.sync(fh.get());
    }
    if (!cut) {
        fileRefused_ = true;
        PostActivityLine(QStringLiteral("Record file %1 ends inside a record (%2 bytes after the last whole record) "
                                        "and cannot be cut back; its changes are not saved")
                             .arg(fileName_)
                             .arg(content.size() - whole),
                         platform::MainListed);
        return;
    }
    PostActivityLine(QStringLiteral("Record file %1 ends inside a record: %2 bytes after the last whole record are "
                                    "cut off, the file as it was is kept as %3")
                         .arg(fileName_)
                         .arg(content.size() - whole)
                         .arg(kept),
                     platform::MainListed);
}

qint64 ListStruct::loadRecords(QByteArray& content, uint32_t& count, bool& full, uint32_t& zeroKeyed,
                               uint32_t& firstZeroKeyed) {
    uint8_t* file = reinterpret_cast<uint8_t*>(content.data());
    loaded_ = content;
    const uint8_t* bytes = file;
    const qint64 size = content.size();
    qint64 at = recordfile::HeaderSize;
    std::vector<Place> places(std::max<size_t>(capacity_, 1));
    full = false;
    // Zero-keyed records seen since the last good one; they count as damage
    // once a good record follows them.
    uint32_t pendingZero = 0, pendingFirst = 0;
    zeroKeyed = firstZeroKeyed = 0;
    const auto seen = [&](bool zero) {
        if (zero) {
            if (pendingZero++ == 0) pendingFirst = count;
            return;
        }
        if (pendingZero == 0) return;
        if (zeroKeyed == 0) firstZeroKeyed = pendingFirst;
        zeroKeyed += pendingZero;
        pendingZero = 0;
    };

    // The records read stay where the read put them: each points into the
    // file's bytes, which the list keeps until it is emptied or loaded
    // again, so a load makes no allocation and no copy per record.
    const auto bytesFor = [&](qint64 start) { return Record::Bytes(file + start, RecordBytes(true)); };

    if (keyed_) {
        while (at + baseSize_ <= size) {
            const qint64 start = at;
            const uint8_t* fixed = bytes + at;
            at += baseSize_;
            uint32_t elements = 0;
            if (countOffset_ && uint32_t(countOffset_) + 2 <= baseSize_) elements = VariableCount(fixed);
            const qint64 varBytes = qint64(elements) * elementSize_;
            if (at + varBytes > size) {
                at = start;
                break;
            }
            at += varBytes;
            const uint32_t key = loadKey(fixed);
            ++count;
            seen(key == 0);
            if (key < capacity_) places[key] = {int32_t(start), uint32_t(baseSize_ + varBytes)};
            if (key == 0 || key >= capacity_) continue;
            Record r;
            r.data = bytesFor(start);
            r.size = uint32_t(baseSize_ + varBytes);
            *slot(key) = std::move(r);
        }
    } else {
        uint32_t kept = 0;
        while (kept < capacity_ && at + baseSize_ <= size) {
            const qint64 start = at;
            const uint8_t* rec = bytes + at;
            at += baseSize_;
            ++count;
            seen(loadKey(rec) == 0);
            if (loadKey(rec) == 0) continue;
            Record r;
            r.data = bytesFor(start);
            r.size = baseSize_;
            *slot(kept) = std::move(r);
            places[kept] = {int32_t(start), baseSize_};
            ++kept;
        }
        full = kept == capacity_;
        // Records beyond the capacity are whole; only a cut one is a tail.
        if (kept == capacity_ || at + baseSize_ <= size) at = size;
    }
    renewPositions(std::move(places));
    return std::min(at, size);
}

QString ListStruct::NumberedBackupName(const QString& name, int n) {
    const QString digits = QString::number(n);
    if (digits.size() > name.size()) return {};
    return digits + name.mid(digits.size());
}

bool ListStruct::convertOnLoad(const QByteArray& oldLayoutBlock, const QByteArray& original, QByteArray& converted) {
    platform::FileLayer& fl = platform::files();
    // The old file stays under its own name until the converter replaces it
    // whole; the backup is a copy, so no crash leaves the store without it.
    const QString name = keepAside(original);
    if (name.isEmpty()) {
        PostActivityLine(QStringLiteral("Record file %1 is in an older layout and no backup of it could be written; "
                                        "it is left as it is and this store starts empty, its changes are not saved")
                             .arg(fileName_),
                         platform::MainListed);
        return false;
    }
    const QString backupPath = platform::programPath(name);

    bool ok = ConvertFile(oldLayoutBlock, backupPath);
    if (ok) {
        auto now = platform::readWholeFile(FilePath());
        ok = now && now->size() >= recordfile::HeaderSize &&
             recordfile::ReadLayout(now->mid(recordfile::LayoutOffset, recordfile::LayoutSize)).isCurrent();
        if (ok) converted = *now;
    }
    if (!ok) {
        auto now = platform::readWholeFile(FilePath());
        if (!now || *now != original) platform::replaceFileAtomic(FilePath(), original);
        fl.remove(backupPath);
        return false;
    }
    const recordfile::LayoutInfo old = recordfile::ReadLayout(oldLayoutBlock);
    PostActivityLine(QStringLiteral("Record file %1 (layout %2, build %3) converted to the current layout; the "
                                    "original is kept as %4")
                         .arg(fileName_)
                         .arg(old.version)
                         .arg(old.build)
                         .arg(name),
                     platform::MainListed);
    return true;
}

} // namespace tillstore
