#include <gtest/gtest.h>
#include <cstddef>
#include <cstring>
#include <map>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include "platform/activity.h"
#include "platform/files.h"
#include "tests/support/tempfolder.h"
#include "tests/tillstore/recordimage.h"
#include "tests/tillstore/storefixtures.h"
#include "tillstore/diskstruct.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordpatch.h"

using namespace tillstore;
using namespace storefixtures;

namespace {
// Keyed list of 8-byte records, key word at 0, flag word at 2.
std::unique_ptr<ListStruct> keyedFile(const QString& name, uint16_t capacity = 51, DiskStruct* index = nullptr) {
    return std::make_unique<ListStruct>("K.tmp", capacity, 8, 3, name, true, 0, 2, index, 2, 2, 0, 0);
}
// Sequential list of 8-byte records keyed by the word at 0.
std::unique_ptr<ListStruct> sequentialFile(const QString& name, uint16_t capacity = 10, DiskStruct* index = nullptr) {
    return std::make_unique<ListStruct>("S.tmp", capacity, 8, 4, name, false, 0, 2, index, 2, 2, 0, 0);
}
ListStruct keyedMemory(uint16_t capacity = 51) { return ListStruct(capacity, 8, 3, true, 0, 2, 2, 2, 0, 0); }
ListStruct sequentialMemory(uint16_t capacity = 10) { return ListStruct(capacity, 8, 4, false, 0, 2, 2, 2, 0, 0); }

// The records a walk meets, with their numbers: by First and Next, and in
// one go (ForEachRecord).
using Walked = std::vector<std::pair<uint32_t, uint8_t*>>;
Walked walkByNext(const ListStruct& l) {
    Walked out;
    int32_t c;
    l.First(c);
    while (uint8_t* p = l.Next(c)) out.push_back({uint32_t(c), p});
    return out;
}
Walked walkInOneGo(const ListStruct& l) {
    Walked out;
    l.ForEachRecord([&](uint32_t n, uint8_t* p) { out.push_back({n, p}); });
    return out;
}

uint16_t payloadAt(const ListStruct& l, uint32_t index) {
    uint8_t* p = nullptr;
    l.GetRecordPointer(index, p);
    return p ? word(p, 4) : 0;
}
QByteArray key(uint16_t k) { return QByteArray(reinterpret_cast<const char*>(&k), 2); }
} // namespace

// ---------------------------------------------------------------- loading

TEST(ListLoad, KeyedLoadPlacesByKeyLaterDuplicateWinsAndDropsOutOfRangeKeys) {
    testsupport::TempProgramFolder tmp;
    const QByteArray file = fixture("keyed-duplicate-and-stray-keys.dat");
    ASSERT_EQ(file, recordFile({record(7, 70), record(3, 30), record(0, 1), record(51, 2), record(60000, 3),
                                record(7, 71), record(50, 500)}));
    tmp.write("k.dat", file);
    auto list = keyedFile("k.dat");
    EXPECT_EQ(payloadAt(*list, 3), 30);
    EXPECT_EQ(payloadAt(*list, 7), 71);
    EXPECT_EQ(payloadAt(*list, 50), 500);
    int n = 0;
    int32_t c;
    list->First(c);
    while (list->Next(c)) ++n;
    EXPECT_EQ(n, 3);

    uint32_t count = 0;
    list->LoadFile(count);
    EXPECT_EQ(count, 7u) << "every record read counts, kept or dropped";
}

TEST(ListLoad, SequentialLoadSkipsKeyZeroAndStopsAtCapacity) {
    testsupport::TempProgramFolder tmp;
    const QByteArray file = fixture("sequential-key-zero-between.dat");
    ASSERT_EQ(file, recordFile({record(5, 1), record(0, 2), record(9, 3), record(5, 4), record(12, 5)}));
    tmp.write("s.dat", file);
    auto list = sequentialFile("s.dat", 3);
    EXPECT_EQ(payloadAt(*list, 0), 1);
    EXPECT_EQ(payloadAt(*list, 1), 3);
    EXPECT_EQ(payloadAt(*list, 2), 4) << "a sequential list keeps records in file order, even a repeated key";
    uint32_t count = 0;
    EXPECT_TRUE(list->LoadFile(count)) << "filled to capacity";
    EXPECT_EQ(count, 4u);
}

TEST(ListLoad, MissingFileIsCreatedWithAHeaderAndTheListStartsEmpty) {
    testsupport::TempProgramFolder tmp;
    auto list = keyedFile("none.dat");
    EXPECT_EQ(tmp.read("none.dat").size(), 150);
    EXPECT_EQ(list->FindRecord(1), nullptr);
}

TEST(ListLoad, FileTooShortForTheLayoutBlockStartsEmpty) {
    testsupport::TempProgramFolder tmp;
    const QByteArray cut = fixture("layout-block-cut-short.dat");
    ASSERT_EQ(cut.size(), 139);
    for (int size : {0, 99, 139}) {
        QByteArray shortFile = cut.left(size);
        tmp.write("short.dat", shortFile);
        auto list = keyedFile("short.dat");
        int32_t c;
        list->First(c);
        EXPECT_EQ(list->Next(c), nullptr) << size;
        const QByteArray now = tmp.read("short.dat");
        EXPECT_EQ(now.size(), 150) << size;
        EXPECT_TRUE(recordfile::ReadLayout(now.mid(100, 40)).isCurrent()) << size;
        // What it held is kept aside; a later backup takes a numbered name.
        if (size == 99) {
            EXPECT_EQ(tmp.read("K.tmp"), shortFile);
        }
        if (size == 139) {
            EXPECT_EQ(tmp.read("1.tmp"), shortFile);
        }
    }
}

TEST(ListLoad, FileThatCannotBeReadIsNeverWrittenOver) {
    testsupport::TempProgramFolder tmp;
    const QByteArray file = recordFile({record(1, 10)});
    tmp.write("locked.dat", file);
    RefusedOpen refused(tmp.file("locked.dat"));
    std::unique_ptr<ListStruct> list;
    {
        platform::ScopedFileLayer use(&refused);
        list = keyedFile("locked.dat");
    }
    EXPECT_TRUE(list->HoldsUnreadFile());
    EXPECT_FALSE(list->SaveFile());
    EXPECT_EQ(tmp.read("locked.dat"), file);
    list->LoadFile();
    EXPECT_FALSE(list->HoldsUnreadFile());
    EXPECT_EQ(payloadAt(*list, 1), 10);
}

TEST(ListLoad, ShortRecordAtTheEndIsIgnored) {
    testsupport::TempProgramFolder tmp;
    tmp.write("tail.dat", fixture("last-record-cut-short.dat"));
    auto list = keyedFile("tail.dat");
    EXPECT_EQ(payloadAt(*list, 1), 10);
    EXPECT_EQ(list->FindRecord(2), nullptr);
}

TEST(ListLoad, VariablePartsFollowTheirRecords) {
    testsupport::TempProgramFolder tmp;
    // Base 8, count word at 6, 4-byte elements.
    QByteArray a = record(2, 20);
    a[6] = 2;
    a += QByteArray("AAAABBBB");
    QByteArray b = record(4, 40);
    tmp.write("v.dat", recordFile({a, b}, 8, 6, 4));
    ListStruct list("V.tmp", 10, 8, 6, "v.dat", true, 0, 2, nullptr, 2, 2, 6, 4);
    EXPECT_EQ(list.RecordSize(2), 16u);
    EXPECT_EQ(list.RecordSize(4), 8u);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(list.FindRecord(2)) + 8, 8), QByteArray("AAAABBBB"));
    EXPECT_EQ(list.VariableCount(list.FindRecord(2)), 2);
}

TEST(ListLoad, OutdatedFileIsConvertedAndKeptUnderTheBackupName) {
    testsupport::TempProgramFolder tmp;
    // Build 48 at offset 36, but a legacy build byte that takes its place.
    const QByteArray old = fixture("legacy-build-byte-set.dat");
    ASSERT_EQ(dword(old, 136), 48u);
    ASSERT_EQ(uint8_t(old[119]), 47);
    tmp.write("old.dat", old);
    auto list = keyedFile("old.dat");
    EXPECT_NE(list->FindRecord(1), nullptr);
    EXPECT_FALSE(list->HoldsUnreadFile());
    EXPECT_EQ(tmp.read("K.tmp"), old);
    const QByteArray now = tmp.read("old.dat");
    EXPECT_EQ(uint8_t(now[119]), 0);
    EXPECT_EQ(word(now, 122), 104);
    EXPECT_EQ(dword(now, 136), 48u);
    EXPECT_EQ(now.mid(150), old.mid(150));
}

TEST(ListLoad, FileWithoutMagicIsHandedToTheConverter) {
    testsupport::TempProgramFolder tmp;
    const QByteArray raw = fixture("no-layout-magic.dat");
    ASSERT_EQ(raw.size(), 166);
    tmp.write("raw.dat", raw);
    auto list = keyedFile("raw.dat");
    EXPECT_FALSE(list->HoldsUnreadFile());
    EXPECT_EQ(tmp.read("K.tmp"), raw);
    // Read as the oldest area layout from byte 0: too short for one record.
    EXPECT_EQ(tmp.read("raw.dat").size(), 150);
}

// ---------------------------------------------------------------- pages

TEST(ListPages, RecordNumbersMapToPagesAndSlots) {
    struct Case { uint32_t n; int page; int slot; };
    for (const Case c : {Case{0, 0, 0}, Case{9999, 0, 9999}, Case{10000, 0, 10000}, Case{10001, 1, 1},
                         Case{19999, 1, 9999}, Case{20000, 2, 0}}) {
        int p, s;
        ListStruct::PageSlot(true, c.n, p, s);
        EXPECT_EQ(p, c.page) << c.n;
        EXPECT_EQ(s, c.slot) << c.n;
    }
    int p, s;
    ListStruct::PageSlot(false, 999, p, s);
    EXPECT_EQ(p, 0);
    EXPECT_EQ(s, 999);

    ListStruct big(20000, 8, 6, true, 0, 2, 2, 2, 0, 0);
    EXPECT_TRUE(big.IsPaged());
    EXPECT_EQ(big.PageCount(), 2);
    EXPECT_EQ(big.PageSize(0), 10001);
    EXPECT_EQ(big.PageSize(1), 10001);
    for (uint32_t n : {10000u, 10001u, 19999u}) {
        ASSERT_TRUE(big.PutRecord(n, record(uint16_t(n), uint16_t(n)).constData()));
        EXPECT_EQ(payloadAt(big, n), uint16_t(n));
    }
    EXPECT_FALSE(big.PutRecord(20000, record(1, 1).constData()));

    ListStruct small(51, 8, 3, true, 0, 2, 2, 2, 0, 0);
    EXPECT_FALSE(small.IsPaged());
    EXPECT_EQ(small.PageCount(), 1);
    EXPECT_EQ(small.PageSize(0), 52);

    // A capacity between the page sizes in use still reaches its last number.
    ListStruct odd(15000, 8, 3, true, 0, 2, 2, 2, 0, 0);
    EXPECT_TRUE(odd.PutRecord(14999, record(14999, 5).constData()));
    EXPECT_EQ(payloadAt(odd, 14999), 5);
}

// ---------------------------------------------------------------- access

TEST(ListAccess, PutRecordRules) {
    ListStruct l = keyedMemory();
    EXPECT_TRUE(l.PutRecord(5, nullptr));
    EXPECT_EQ(l.FindRecord(5), nullptr) << "null data creates nothing";
    EXPECT_FALSE(l.PutRecord(51, record(51, 1).constData())) << "index equal to the capacity";
    ASSERT_TRUE(l.PutRecord(5, record(5, 50).constData()));
    const uint16_t v = 77;
    EXPECT_TRUE(l.PutRecord(5, &v, 4, 2));
    EXPECT_EQ(payloadAt(l, 5), 77);
    EXPECT_FALSE(l.PutRecord(5, record(5, 1).constData(), 4, 8)) << "past the record's end";
    EXPECT_FALSE(l.PutRecord(6, &v, 7, 2)) << "past the end of a new record";
    EXPECT_EQ(l.FindRecord(6), nullptr);
}

TEST(ListAccess, GetRecordOnEmptyAndMissingSlots) {
    ListStruct keyed = keyedMemory();
    QByteArray buf(8, '\x55');
    EXPECT_TRUE(keyed.GetRecord(9, buf.data()));
    EXPECT_EQ(buf, QByteArray("\0\0\0\0\x55\x55\x55\x55", 8)) << "only key and flag bytes are zeroed";

    buf.fill('\x55');
    EXPECT_TRUE(keyed.GetRecord(9, buf.data(), 4, 2));
    EXPECT_EQ(buf, QByteArray(8, '\x55')) << "a read at an offset leaves the buffer alone";

    buf.fill('\x55');
    EXPECT_FALSE(keyed.GetRecord(51, buf.data()));
    EXPECT_EQ(buf.left(4), QByteArray(4, '\0'));

    ListStruct seq = sequentialMemory();
    buf.fill('\x55');
    EXPECT_FALSE(seq.GetRecord(0, buf.data()));
    EXPECT_FALSE(seq.GetRecord(10, buf.data()));
    EXPECT_EQ(buf, QByteArray(8, '\x55'));

    uint8_t* p = reinterpret_cast<uint8_t*>(1);
    EXPECT_TRUE(keyed.GetRecordPointer(9, p));
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(keyed.GetRecordPointer(51, p));
}

TEST(ListAccess, KeyedIterationVisitsEverySlotBelowTheCapacity) {
    ListStruct l = keyedMemory(51);
    ASSERT_TRUE(l.PutRecord(3, record(3, 30).constData()));
    ASSERT_TRUE(l.PutRecord(7, record(7, 70).constData()));
    int32_t c;
    l.First(c);
    EXPECT_EQ(c, 0);
    QByteArray buf(8, '\0');
    int reads = 0, withKey = 0;
    while (l.ReadNext(c, buf.data())) {
        ++reads;
        if (word(buf, 0) != 0) ++withKey;
    }
    EXPECT_EQ(reads, 50);
    EXPECT_EQ(withKey, 2);

    l.First(c);
    uint8_t* r = l.Next(c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(word(r, 0), 3);
    r = l.Next(c);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(word(r, 0), 7);
    EXPECT_EQ(l.Next(c), nullptr);

    l.SetCursor(c, 60);
    EXPECT_EQ(c, 0);
    l.SetCursor(c, 6);
    EXPECT_EQ(word(l.Next(c), 0), 7);
}

TEST(ListAccess, SequentialIterationEndsAtTheFirstEmptySlot) {
    ListStruct l = sequentialMemory();
    for (uint16_t k : {5, 9}) ASSERT_TRUE(l.AddRecord(key(k).constData(), record(k, k).constData(), false));
    int32_t c;
    l.First(c);
    EXPECT_EQ(c, -1);
    QByteArray buf(8, '\0');
    int reads = 0;
    while (l.ReadNext(c, buf.data())) ++reads;
    EXPECT_EQ(reads, 2);
    l.First(c);
    EXPECT_NE(l.Next(c), nullptr);
    EXPECT_NE(l.Next(c), nullptr);
    EXPECT_EQ(l.Next(c), nullptr);
    // In one go: slots 0 and 1, then the empty slot ends it; a full list
    // ends at its capacity, and one with no records meets none.
    EXPECT_EQ(walkInOneGo(l), walkByNext(l));
    EXPECT_EQ(walkInOneGo(l).size(), 2u);
    ListStruct full = sequentialMemory(3);
    for (uint16_t k : {4, 8, 15}) ASSERT_TRUE(full.AddRecord(key(k).constData(), record(k, k).constData(), false));
    EXPECT_EQ(walkInOneGo(full), walkByNext(full));
    EXPECT_EQ(walkInOneGo(full).size(), 3u);
    EXPECT_TRUE(walkInOneGo(sequentialMemory()).empty());
}

TEST(ListAccess, FindRecordAndKeyDiffers) {
    ListStruct seq = sequentialMemory(3);
    for (uint16_t k : {4, 8, 15}) ASSERT_TRUE(seq.AddRecord(key(k).constData(), record(k, k * 10).constData(), false));
    EXPECT_EQ(word(seq.FindRecord(8), 4), 80);
    EXPECT_EQ(seq.FindRecord(16), nullptr) << "a full list without the key";
    EXPECT_EQ(word(seq.FindRecord(0x10008), 4), 80) << "only the key's low bytes count";
    EXPECT_FALSE(seq.KeyDiffers(key(8).constData(), 1));
    EXPECT_TRUE(seq.KeyDiffers(key(9).constData(), 1));

    ListStruct keyed = keyedMemory();
    ASSERT_TRUE(keyed.PutRecord(7, record(7, 1).constData()));
    EXPECT_NE(keyed.FindRecord(7), nullptr);
    EXPECT_EQ(keyed.FindRecord(8), nullptr);
    EXPECT_EQ(keyed.FindRecord(51), nullptr);
    EXPECT_FALSE(keyed.KeyDiffers(key(7).constData(), 7));
    EXPECT_TRUE(keyed.KeyDiffers(key(7).constData(), 8));
    EXPECT_EQ(keyed.KeyValue(key(0x1234).constData()), 0x1234u);

    ListStruct empty = sequentialMemory();
    EXPECT_TRUE(empty.KeyDiffers(key(3).constData(), 0));
    EXPECT_FALSE(empty.KeyDiffers(key(0).constData(), 0));
}

// A keyed walk (Next) visits exactly the records the slots hold, in number
// order, across the page edges of paged lists of several sizes, with the
// cursor on each record's number; it ends with the cursor at the capacity,
// and a step past that end leaves it one further.
TEST(ListAccess, AKeyedWalkVisitsEveryRecordOverThePageEdges) {
    for (uint16_t capacity : {uint16_t(51), uint16_t(10000), uint16_t(15000), uint16_t(20000), uint16_t(60000)}) {
        SCOPED_TRACE(capacity);
        ListStruct l(capacity, 8, 3, true, 0, 2, 2, 2, 0, 0);
        std::vector<uint32_t> put;
        for (uint32_t n : {1u, 2u, 49u, 50u, 9999u, 10000u, 10001u, 14999u, 19999u, 20000u, 20001u, 29999u, 30000u,
                           50000u, 59999u})
            if (n < capacity && l.PutRecord(n, record(uint16_t(n), uint16_t(n)).constData())) put.push_back(n);
        ASSERT_FALSE(put.empty());
        std::vector<uint32_t> filled;
        for (uint32_t n = 0; n < capacity; ++n) {
            uint8_t* p = nullptr;
            l.GetRecordPointer(n, p);
            if (p) filled.push_back(n);
        }
        EXPECT_EQ(filled, put);
        std::vector<uint32_t> walked;
        int32_t c;
        l.First(c);
        while (uint8_t* p = l.Next(c)) {
            uint8_t* at = nullptr;
            l.GetRecordPointer(uint32_t(c), at);
            EXPECT_EQ(p, at) << c;
            walked.push_back(uint32_t(c));
        }
        EXPECT_EQ(walked, put);
        EXPECT_EQ(c, int32_t(capacity));
        // The walk in one go meets the same records at the same numbers.
        EXPECT_EQ(walkInOneGo(l), walkByNext(l));
        EXPECT_EQ(walkInOneGo(l).size(), put.size());
        // A whole copy holds the same records at the same numbers, and a
        // copy into a list of another capacity those that fit it.
        ListStruct copy(l);
        ListStruct narrower(10001, 8, 3, true, 0, 2, 2, 2, 0, 0);
        ASSERT_TRUE(narrower.CopyRecordsFrom(l));
        for (uint32_t n : put) {
            EXPECT_EQ(payloadAt(copy, n), uint16_t(n)) << n;
            EXPECT_NE(copy.FindRecord(n), l.FindRecord(n)) << n;
            if (n < 10001) { EXPECT_EQ(payloadAt(narrower, n), uint16_t(n)) << n; }
        }
        std::vector<uint32_t> copied;
        for (copy.First(c); copy.Next(c);) copied.push_back(uint32_t(c));
        EXPECT_EQ(copied, put);
        EXPECT_EQ(walkInOneGo(copy), walkByNext(copy));
        EXPECT_EQ(l.Next(c), nullptr);
        EXPECT_EQ(c, int32_t(capacity) + 1);
        // From a cursor set on a record, the walk goes on with the next one.
        l.SetCursor(c, int32_t(put.front()));
        walked.clear();
        while (l.Next(c)) walked.push_back(uint32_t(c));
        EXPECT_EQ(walked, std::vector<uint32_t>(put.begin() + 1, put.end()));
        // A list with no records walks to its end at once.
        l.FreeRecords();
        l.First(c);
        EXPECT_EQ(l.Next(c), nullptr);
        EXPECT_EQ(c, int32_t(capacity));
        EXPECT_TRUE(walkInOneGo(l).empty());
    }
}

// A sequential list's look-up answers the first record, in slot order, whose
// key bytes match, and stops at the first empty slot: over the pages of a
// paged list (filled up to 10000 in the first page, then 10001 onwards in the
// next), for keys of other places and lengths, and records too short to hold
// the key.
TEST(ListAccess, FindRecordAnswersTheFirstMatchInSlotOrder) {
    // Every index answers what a walk over the slots finds.
    auto walk = [](const ListStruct& l, uint32_t keyValue) -> uint8_t* {
        const int len = std::min<int>(l.KeyLength(), 4);
        for (uint32_t i = 0; i < l.Capacity(); ++i) {
            uint8_t* p = nullptr;
            l.GetRecordPointer(i, p);
            if (!p) return nullptr;
            bool same = l.KeyOffset() + len <= int(l.RecordSize(i));
            for (int b = 0; same && b < len; ++b) same = p[l.KeyOffset() + b] == uint8_t(keyValue >> (8 * b));
            if (same) return p;
        }
        return nullptr;
    };

    ListStruct paged(12000, 8, 4, false, 0, 2, 2, 2, 0, 0);
    ASSERT_TRUE(paged.IsPaged());
    for (uint32_t k = 1; k <= 11500; ++k)
        ASSERT_TRUE(paged.AddRecord(key(uint16_t(k)).constData(), record(uint16_t(k), uint16_t(k * 3)).constData(), false));
    for (uint32_t k : {1u, 2u, 9999u, 10000u, 10001u, 10002u, 10003u, 11500u}) {
        ASSERT_NE(paged.FindRecord(k), nullptr) << k;
        EXPECT_EQ(word(paged.FindRecord(k), 0), uint16_t(k)) << k;
        EXPECT_EQ(word(paged.FindRecord(k), 4), uint16_t(k * 3)) << k;
        EXPECT_EQ(paged.FindRecord(k), walk(paged, k)) << k;
    }
    EXPECT_EQ(paged.FindRecord(11501), nullptr);
    EXPECT_EQ(paged.FindRecord(0x10000 + 10002), paged.FindRecord(10002)) << "only the key's low bytes count";

    struct Case {
        const char* what;
        uint16_t keyOffset, keyLength;
    };
    for (const Case& c : {Case{"a word at 0", 0, 2}, Case{"three bytes at 1", 1, 3}, Case{"a byte at 5", 5, 1},
                          Case{"four bytes at 4", 4, 4}, Case{"a key past the record", 6, 4}}) {
        SCOPED_TRACE(c.what);
        ListStruct l(20, 8, 4, false, c.keyOffset, c.keyLength, 2, 2, 0, 0);
        // Records 0 to 5 hold keys 1..6 in their key bytes, record 6 holds
        // key 3 again, slot 7 stays empty and slot 8 holds key 9.
        auto make = [&](uint32_t k) {
            QByteArray r(8, '\0');
            for (int b = 0; b < c.keyLength && c.keyOffset + b < 8; ++b) r[c.keyOffset + b] = char(uint8_t(k >> (8 * b)));
            r[c.keyOffset == 0 ? 7 : 0] = char(0x40 + k);  // a byte outside the key
            return r;
        };
        for (uint32_t i = 0; i < 6; ++i) ASSERT_TRUE(l.PutRecord(i, make(i + 1).constData()));
        ASSERT_TRUE(l.PutRecord(6, make(3).constData()));
        ASSERT_TRUE(l.PutRecord(8, make(9).constData()));
        for (uint32_t k : {1u, 3u, 6u, 9u, 10u, 0u}) EXPECT_EQ(l.FindRecord(k), walk(l, k)) << k;
        uint8_t* third = nullptr;
        l.GetRecordPointer(2, third);
        if (c.keyOffset + c.keyLength <= 8) {
            EXPECT_EQ(l.FindRecord(3), third) << "the first of two records with the key";
        } else {
            EXPECT_EQ(l.FindRecord(3), nullptr) << "no record holds the key's bytes";
        }
        EXPECT_EQ(l.FindRecord(9), nullptr) << "the look-up stops at the empty slot";
    }
}

TEST(ListAccess, SequentialAddRecord) {
    ListStruct l = sequentialMemory(3);
    EXPECT_FALSE(l.AddRecord(key(0).constData(), record(0, 1).constData(), true)) << "key 0";
    ASSERT_TRUE(l.AddRecord(key(5).constData(), record(5, 50).constData(), false));
    EXPECT_TRUE(l.AddRecord(key(5).constData(), record(5, 51).constData(), false));
    EXPECT_EQ(payloadAt(l, 0), 50) << "present key, overwrite clear: unchanged";
    EXPECT_TRUE(l.AddRecord(key(5).constData(), record(5, 52).constData(), true));
    EXPECT_EQ(payloadAt(l, 0), 52);

    ASSERT_TRUE(l.AddRecord(key(6).constData(), record(6, 60).constData(), false));
    ASSERT_TRUE(l.AddRecord(key(7).constData(), record(7, 70).constData(), false));
    EXPECT_FALSE(l.AddRecord(key(8).constData(), record(8, 80).constData(), false)) << "full";
    EXPECT_EQ(l.FindRecord(8), nullptr);

    // A record whose key was cleared is a free place.
    const uint16_t zero = 0;
    ASSERT_TRUE(l.PutRecord(1, &zero, 0, 2));
    EXPECT_TRUE(l.AddRecord(key(8).constData(), record(8, 80).constData(), false));
    EXPECT_EQ(payloadAt(l, 1), 80);
}

TEST(ListAccess, SequentialDeleteClosesTheGap) {
    ListStruct l = sequentialMemory();
    for (uint16_t k : {5, 9, 12}) ASSERT_TRUE(l.AddRecord(key(k).constData(), record(k, k).constData(), false));
    l.DeleteRecord(key(9).constData());
    EXPECT_EQ(payloadAt(l, 0), 5);
    EXPECT_EQ(payloadAt(l, 1), 12);
    uint8_t* p;
    l.GetRecordPointer(2, p);
    EXPECT_EQ(p, nullptr);
    l.DeleteRecord(key(40).constData());
    EXPECT_EQ(payloadAt(l, 1), 12);
}

TEST(ListAccess, KeyedAddDeleteAndSwap) {
    ListStruct l = keyedMemory();
    ASSERT_TRUE(l.AddRecord(key(4).constData(), record(4, 40).constData(), false));
    EXPECT_EQ(payloadAt(l, 4), 40);
    ASSERT_TRUE(l.AddRecord(key(9).constData(), record(9, 90).constData(), false));
    EXPECT_TRUE(l.SwapRecords(4, 9));
    EXPECT_EQ(payloadAt(l, 4), 90);
    EXPECT_EQ(payloadAt(l, 9), 40);
    EXPECT_FALSE(l.SwapRecords(4, 51));
    l.DeleteRecord(key(4).constData());
    EXPECT_EQ(l.FindRecord(4), nullptr);
    l.DeleteRecord(key(200).constData());
}

TEST(ListAccess, VariablePartIsSizedWhenTheRecordIsMade) {
    ListStruct l(10, 8, 6, true, 0, 2, 2, 2, 6, 4);
    QByteArray fixed = record(2, 20);
    fixed[6] = 3;
    ASSERT_TRUE(l.PutRecord(2, fixed.constData()));
    EXPECT_EQ(l.RecordSize(2), 20u);
    EXPECT_TRUE(l.PutRecord(2, "ABCDEFGHIJKL", 8, 12));
    EXPECT_FALSE(l.PutRecord(2, "ABCDEFGHIJKLMNOP", 8, 16)) << "the record keeps its size";
    ListStruct seq(10, 8, 6, false, 0, 2, 2, 2, 6, 4);
    ASSERT_TRUE(seq.PutRecord(0, fixed.constData()));
    EXPECT_EQ(seq.RecordSize(0), 8u) << "sequential lists have no variable part";
    EXPECT_EQ(ListStruct(10, 8, 6, true, 0, 0, 2, 2, 0, 0).KeyLength(), 1);
    EXPECT_EQ(ListStruct(10, 8, 6, true, 0, 2, 2, 2, 0, 0).ElementSize(), 1);
}

TEST(ListAccess, CopyIsDeepAndMemoryOnly) {
    testsupport::TempProgramFolder tmp;
    DiskStruct index;
    tmp.write("c.dat", recordFile({record(1, 10), record(2, 20)}));
    auto live = keyedFile("c.dat", 51, &index);
    ListStruct copy(*live);
    EXPECT_TRUE(copy.IsMemoryOnly());
    EXPECT_EQ(copy.FileName(), "c.dat");
    EXPECT_EQ(copy.OffsetIndex(), &index);
    EXPECT_EQ(copy.CacheStamp, -1);
    EXPECT_EQ(copy.CacheStamp2, -1);
    EXPECT_NE(copy.FindRecord(1), live->FindRecord(1));
    const uint16_t v = 99;
    ASSERT_TRUE(copy.PutRecord(1, &v, 4, 2));
    EXPECT_EQ(payloadAt(*live, 1), 10);
    EXPECT_EQ(payloadAt(copy, 1), 99);
}

TEST(ListAccess, CopyMadeAgainHoldsOnlyTheNewRecordsEachInBytesOfItsOwn) {
    // Keyed records with a variable part (count word at 6, 4-byte elements),
    // so the records of one copy differ in size.
    auto list = [] { return ListStruct(20, 8, 6, true, 0, 2, 2, 2, 6, 4); };
    auto rec = [](uint16_t key, uint16_t count, char fill) {
        QByteArray r(8 + count * 4, fill);
        std::memcpy(r.data(), &key, 2);
        std::memset(r.data() + 2, 0, 2);
        std::memcpy(r.data() + 6, &count, 2);
        return r;
    };
    auto bytesOf = [](const ListStruct& l, uint32_t i) {
        QByteArray out(int(l.RecordSize(i)), '\0');
        return l.GetRecord(i, out.data(), 0, uint32_t(out.size())) ? out : QByteArray();
    };
    ListStruct first = list(), second = list();
    for (uint16_t k = 1; k <= 9; ++k) {
        const QByteArray r = rec(k, k % 3, char('a' + k));
        ASSERT_TRUE(first.PutRecord(k, r.constData(), 0, uint32_t(r.size())));
    }
    std::map<uint16_t, QByteArray> wanted;
    for (uint16_t k : {2, 5, 11}) {
        wanted[k] = rec(k, uint16_t(k % 4 + 1), char('A' + k));
        ASSERT_TRUE(second.PutRecord(k, wanted[k].constData(), 0, uint32_t(wanted[k].size())));
    }
    ListStruct copy(first);
    ASSERT_TRUE(copy.CopyRecordsFrom(second));
    for (uint32_t i = 0; i < 20; ++i) {
        uint8_t* p = nullptr;
        copy.GetRecordPointer(i, p);
        if (!wanted.count(uint16_t(i))) {
            EXPECT_EQ(p, nullptr) << "record " << i << " of the first copy stays";
            continue;
        }
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(bytesOf(copy, i), wanted[uint16_t(i)]) << i;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << i;
    }
    // Filling one record whole leaves its neighbours and the source alone.
    const QByteArray z(int(copy.RecordSize(2)), 'z');
    ASSERT_TRUE(copy.PutRecord(2, z.constData(), 0, uint32_t(z.size())));
    EXPECT_EQ(bytesOf(copy, 5), wanted[5]);
    EXPECT_EQ(bytesOf(copy, 11), wanted[11]);
    EXPECT_EQ(bytesOf(second, 2), wanted[2]);
    // A record deleted from the copy is made again in bytes of its own.
    const uint16_t five = 5;
    copy.DeleteRecord(&five);
    EXPECT_EQ(copy.RecordSize(5), 0u);
    const QByteArray again = rec(5, 6, 'q');
    ASSERT_TRUE(copy.PutRecord(5, again.constData(), 0, uint32_t(again.size())));
    EXPECT_EQ(bytesOf(copy, 5), again);
    EXPECT_EQ(bytesOf(copy, 11), wanted[11]);
    copy.FreeRecords();
    EXPECT_EQ(copy.RecordSize(11), 0u);
    ASSERT_TRUE(copy.PutRecord(11, again.constData(), 0, uint32_t(again.size())));
    EXPECT_EQ(copy.RecordSize(11), uint32_t(again.size()));
}

TEST(ListAccess, MemoryOnlyRecordsShareBlocksYetKeepTheirOwnBytes) {
    // Variable parts (count word at 6, 4-byte elements): records of many
    // sizes, more than one block holds.
    ListStruct list(5000, 8, 6, true, 0, 2, 2, 2, 6, 4);
    auto rec = [](uint16_t key, char fill) {
        const uint16_t count = key % 7;
        QByteArray r(8 + count * 4, fill);
        std::memcpy(r.data(), &key, 2);
        std::memset(r.data() + 2, 0, 2);
        std::memcpy(r.data() + 6, &count, 2);
        return r;
    };
    auto bytesOf = [](const ListStruct& l, uint32_t i) {
        QByteArray out(int(l.RecordSize(i)), '\0');
        return l.GetRecord(i, out.data(), 0, uint32_t(out.size())) ? out : QByteArray();
    };
    std::map<uint16_t, QByteArray> wanted;
    for (uint16_t k = 1; k < 4000; ++k) {
        wanted[k] = rec(k, char('a' + k % 26));
        ASSERT_TRUE(list.PutRecord(k, wanted[k].constData(), 0, uint32_t(wanted[k].size())));
    }
    // A field given alone starts from zeroes, whatever its room held.
    const uint16_t one = 4001, payload = 7;
    ASSERT_TRUE(list.PutRecord(one, &one, 0, 2));
    ASSERT_TRUE(list.PutRecord(one, &payload, 4, 2));
    EXPECT_EQ(bytesOf(list, one), QByteArray::fromHex("a10f000007000000"));
    // Filling each record whole after all were made leaves every other one.
    for (auto& [k, r] : wanted) {
        r.fill(char('A' + k % 26));
        std::memcpy(r.data(), &k, 2);
        std::memset(r.data() + 2, 0, 2);
        const uint16_t count = k % 7;
        std::memcpy(r.data() + 6, &count, 2);
        ASSERT_TRUE(list.PutRecord(k, r.constData(), 0, uint32_t(r.size())));
    }
    for (const auto& [k, r] : wanted) {
        uint8_t* p = nullptr;
        list.GetRecordPointer(k, p);
        ASSERT_NE(p, nullptr) << k;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(std::max_align_t), 0u) << k;
        ASSERT_EQ(bytesOf(list, k), r) << k;
    }
    EXPECT_EQ(payloadAt(list, one), 7);
    // A deleted record is made again with the size its new bytes name; a
    // copy of the list and the list stay apart.
    const uint16_t five = 5;
    list.DeleteRecord(&five);
    EXPECT_EQ(list.RecordSize(5), 0u);
    const QByteArray again = rec(6, 'q');   // six elements, where 5 had five
    QByteArray five6 = again;
    std::memcpy(five6.data(), &five, 2);
    ASSERT_TRUE(list.PutRecord(5, five6.constData(), 0, uint32_t(five6.size())));
    EXPECT_EQ(bytesOf(list, 5), five6);
    EXPECT_EQ(bytesOf(list, 4), wanted[4]);
    EXPECT_EQ(bytesOf(list, 6), wanted[6]);
    ListStruct copy(list);
    ASSERT_TRUE(copy.PutRecord(6, again.constData(), 0, uint32_t(again.size())));
    EXPECT_EQ(bytesOf(list, 6), wanted[6]);
    const QByteArray fresh = rec(4500, 'n');
    ASSERT_TRUE(copy.PutRecord(4500, fresh.constData(), 0, uint32_t(fresh.size())));
    EXPECT_EQ(bytesOf(copy, 4500), fresh);
    EXPECT_EQ(list.RecordSize(4500), 0u);
    EXPECT_EQ(bytesOf(list, 7), wanted[7]);
    // Emptied, the list makes its records anew.
    list.FreeRecords();
    EXPECT_EQ(list.RecordSize(3999), 0u);
    ASSERT_TRUE(list.PutRecord(3999, wanted[3999].constData(), 0, uint32_t(wanted[3999].size())));
    EXPECT_EQ(bytesOf(list, 3999), wanted[3999]);
    EXPECT_EQ(bytesOf(copy, 3999), wanted[3999]);
}

// ---------------------------------------------------------------- writing

TEST(ListSave, WholeWriteInSlotOrderDropsKeyZeroRecords) {
    testsupport::TempProgramFolder tmp;
    DiskStruct index;
    auto list = keyedFile("w.dat", 51, &index);
    for (uint16_t k : {9, 2, 5}) ASSERT_TRUE(list->PutRecord(k, record(k, k * 10).constData()));
    const uint16_t zero = 0;
    ASSERT_TRUE(list->PutRecord(5, &zero, 0, 2));  // key cleared: a record to drop
    ASSERT_TRUE(list->SaveFile());
    const auto recs = recordsOf(tmp.read("w.dat"), 8);
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0], record(2, 20));
    EXPECT_EQ(recs[1], record(9, 90));
    EXPECT_EQ(list->FindRecord(5), nullptr) << "dropped from memory as well";
    int32_t off = 0;
    EXPECT_TRUE(index.GetOffset(9, off));
    EXPECT_EQ(off, 158);
    EXPECT_FALSE(index.GetOffset(5, off));
}

// The whole write is the header and then every kept record's image in slot
// order: the fixed part, the count as the block backs it and that many
// elements. Appending the same records one by one gives the same bytes.
TEST(ListSave, WholeWriteIsTheHeaderThenEveryRecordsImageByteForByte) {
    testsupport::TempProgramFolder tmp;
    FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    platform::ScopedClock scoped(&clock);
    // 8-byte fixed part, element count at 6, 4-byte elements.
    ListStruct list("V.tmp", 20, 8, 6, "img.dat", true, 0, 2, nullptr, 2, 2, 6, 4);
    auto withCount = [](uint16_t key, uint16_t payload, uint16_t count) {
        QByteArray r = record(key, payload);
        r[6] = char(count);
        return r;
    };
    const QByteArray one = withCount(1, 10, 0), three = withCount(3, 30, 1), five = withCount(5, 50, 2),
                     nine = withCount(9, 90, 0);
    for (const QByteArray& r : {one, three, five, nine, withCount(7, 70, 1)})
        ASSERT_TRUE(list.PutRecord(word(r, 0), r.constData()));
    ASSERT_TRUE(list.PutRecord(3, "WXYZ", 8, 4));
    ASSERT_TRUE(list.PutRecord(5, "abcdefgh", 8, 8));
    const uint16_t beyond = 9, zero = 0;
    ASSERT_TRUE(list.PutRecord(5, &beyond, 6, 2));  // more than the block holds: two go out
    ASSERT_TRUE(list.PutRecord(7, &zero, 0, 2));    // key cleared: dropped

    const QByteArray expected = list.HeaderBytes() + one + three + "WXYZ" + five + "abcdefgh" + nine;
    ASSERT_TRUE(list.SaveFile());
    EXPECT_EQ(tmp.read("img.dat"), expected) << recordimage::firstDifferences(tmp.read("img.dat"), expected);

    ASSERT_TRUE(list.WriteHeader());
    for (uint16_t k : {1, 3, 5, 9}) ASSERT_TRUE(list.PutRecord(k, "\1", 2, 1));
    ASSERT_TRUE(list.SaveFlagged());
    QByteArray flagged = expected;
    for (int at : {150, 158, 170, 186}) flagged[at + 2] = 1;
    EXPECT_EQ(tmp.read("img.dat"), flagged) << recordimage::firstDifferences(tmp.read("img.dat"), flagged);
}

TEST(ListSave, SequentialWholeWriteKeepsTheListWithoutHoles) {
    testsupport::TempProgramFolder tmp;
    auto list = sequentialFile("sw.dat");
    for (uint16_t k : {3, 4, 5}) ASSERT_TRUE(list->AddRecord(key(k).constData(), record(k, k).constData(), false));
    const uint16_t zero = 0;
    ASSERT_TRUE(list->PutRecord(1, &zero, 0, 2));
    ASSERT_TRUE(list->SaveFile());
    EXPECT_EQ(recordsOf(tmp.read("sw.dat"), 8), (QList<QByteArray>{record(3, 3), record(5, 5)}));
    EXPECT_EQ(payloadAt(*list, 1), 5);
    EXPECT_EQ(list->FindRecord(5), list->FindRecord(5));
    EXPECT_NE(list->FindRecord(5), nullptr);
}

TEST(ListSave, InterruptedWholeWriteLeavesThePreviousFileByteIdentical) {
    testsupport::TempProgramFolder tmp;
    tmp.write("keep.dat", recordFile({record(1, 10), record(2, 20)}));
    auto list = keyedFile("keep.dat");
    const QByteArray before = tmp.read("keep.dat");
    for (uint16_t k = 3; k < 40; ++k) ASSERT_TRUE(list->PutRecord(k, record(k, k).constData()));
    for (qint64 budget : {0, 1, 100, 151, 200}) {
        FailingWrites failing(budget);
        platform::ScopedFileLayer use(&failing);
        EXPECT_FALSE(list->SaveFile()) << budget;
    }
    EXPECT_EQ(tmp.read("keep.dat"), before);
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"keep.dat"}) << "no temporary left behind";
    EXPECT_EQ(payloadAt(*list, 39), 39) << "memory unchanged";
    EXPECT_TRUE(list->SaveFile());
    EXPECT_EQ(recordsOf(tmp.read("keep.dat"), 8).size(), 39);
}

TEST(ListSave, MemoryOnlyListsNeverTouchTheDisk) {
    testsupport::TempProgramFolder tmp;
    tmp.write("m.dat", recordFile({record(1, 10)}));
    auto live = keyedFile("m.dat");
    const QByteArray before = tmp.read("m.dat");
    ListStruct copy(*live);
    ListStruct plain = keyedMemory();
    CountingLayer counting;
    platform::ScopedFileLayer use(&counting);
    for (ListStruct* l : {&copy, &plain}) {
        EXPECT_TRUE(l->WriteRecord(4, record(4, 40, 8, 1).constData()));
        EXPECT_TRUE(l->AddRecord(key(5).constData(), record(5, 50, 8, 1).constData(), false));
        EXPECT_TRUE(l->SaveFlagged());
        EXPECT_TRUE(l->SaveFile());
        EXPECT_TRUE(l->WriteRecordToFile(4, record(4, 41).constData()));
    }
    EXPECT_EQ(counting.writes, 0);
    EXPECT_EQ(counting.renames, 0);
    EXPECT_EQ(counting.writeOpens, 0);
    EXPECT_EQ(tmp.read("m.dat"), before);
}

TEST(ListSave, FlaggedWriteWritesOnlyFlaggedRecords) {
    testsupport::TempProgramFolder tmp;
    DiskStruct index;
    tmp.write("f.dat", recordFile({record(1, 10), record(2, 20), record(3, 30)}));
    auto list = keyedFile("f.dat", 51, &index);
    // In memory: 1 changed and flagged, 2 changed but not flagged, 7 new and flagged.
    ASSERT_TRUE(list->PutRecord(1, record(1, 11, 8, 1).constData()));
    ASSERT_TRUE(list->PutRecord(2, record(2, 21).constData()));
    ASSERT_TRUE(list->PutRecord(7, record(7, 70, 8, 1).constData()));
    ASSERT_TRUE(list->SaveFlagged());
    EXPECT_EQ(recordsOf(tmp.read("f.dat"), 8),
              (QList<QByteArray>{record(1, 11, 8, 1), record(2, 20), record(3, 30), record(7, 70, 8, 1)}));
    int32_t off = 0;
    EXPECT_TRUE(index.GetOffset(7, off));
    EXPECT_EQ(off, 150 + 3 * 8);
    EXPECT_EQ(word(list->FindRecord(1), 2), 1) << "flags are the callers' to clear";

    // Again: the appended record is now written in place, nothing grows.
    ASSERT_TRUE(list->SaveFlagged());
    EXPECT_EQ(tmp.read("f.dat").size(), 150 + 4 * 8);
}

TEST(ListSave, FlaggedWriteNeverTruncatesAFileItCannotOpen) {
    testsupport::TempProgramFolder tmp;
    tmp.write("g.dat", recordFile({record(1, 10), record(2, 20)}));
    auto list = keyedFile("g.dat");
    const QByteArray before = tmp.read("g.dat");
    ASSERT_TRUE(list->PutRecord(1, record(1, 11, 8, 1).constData()));
    {
        RefusedOpen refused(tmp.file("g.dat"));
        platform::ScopedFileLayer use(&refused);
        EXPECT_FALSE(list->SaveFlagged());
    }
    EXPECT_EQ(tmp.read("g.dat"), before);

    // A file that is really missing starts afresh with the flagged records.
    QFile::remove(tmp.file("g.dat"));
    ASSERT_TRUE(list->SaveFlagged());
    EXPECT_EQ(recordsOf(tmp.read("g.dat"), 8), QList<QByteArray>{record(1, 11, 8, 1)});
}

TEST(ListSave, SingleRecordWritesLandOnTheRecordsOwnCopy) {
    testsupport::TempProgramFolder tmp;
    // A keyed file packed in any order, with gaps in the numbering.
    tmp.write("p.dat", recordFile({record(9, 90), record(2, 20), record(30, 300)}));
    auto keyed = keyedFile("p.dat");
    ASSERT_TRUE(keyed->WriteRecord(30, record(30, 301).constData()));
    const uint16_t v = 21;
    ASSERT_TRUE(keyed->WriteRecord(2, &v, 4, 2));
    ASSERT_TRUE(keyed->WriteRecord(12, record(12, 120).constData()));
    EXPECT_EQ(recordsOf(tmp.read("p.dat"), 8),
              (QList<QByteArray>{record(9, 90), record(2, 21), record(30, 301), record(12, 120)}));
    auto reread = keyedFile("p.dat");
    EXPECT_EQ(payloadAt(*reread, 30), 301);
    EXPECT_EQ(payloadAt(*reread, 12), 120);

    // A sequential file with a key-0 record before the one written.
    tmp.write("q.dat", recordFile({record(4, 40), record(0, 0), record(6, 60)}));
    auto seq = sequentialFile("q.dat");
    ASSERT_TRUE(seq->WriteRecord(1, record(6, 61).constData()));
    EXPECT_EQ(recordsOf(tmp.read("q.dat"), 8), (QList<QByteArray>{record(4, 40), record(0, 0), record(6, 61)}));

    // After a delete the later records still write to their own copies.
    seq->DeleteRecord(key(4).constData());
    ASSERT_TRUE(seq->WriteRecord(0, record(6, 62).constData()));
    EXPECT_EQ(recordsOf(tmp.read("q.dat"), 8), (QList<QByteArray>{record(4, 40), record(0, 0), record(6, 62)}));

    // The group-store arrangement: sequential with an offset index.
    DiskStruct index;
    tmp.write("grp.dat", recordFile({record(1, 10), record(2, 20)}));
    auto groups = sequentialFile("grp.dat", 15, &index);
    ASSERT_TRUE(groups->WriteRecord(1, record(2, 22).constData()));
    EXPECT_EQ(recordsOf(tmp.read("grp.dat"), 8), (QList<QByteArray>{record(1, 10), record(2, 22)}));
}

TEST(ListSave, FailedSingleRecordWriteLeavesTheFile) {
    testsupport::TempProgramFolder tmp;
    tmp.write("r.dat", recordFile({record(1, 10)}));
    auto list = keyedFile("r.dat");
    const QByteArray before = tmp.read("r.dat");
    FailingWrites failing(3);
    platform::ScopedFileLayer use(&failing);
    EXPECT_FALSE(list->WriteRecord(1, record(1, 11).constData()));
    EXPECT_FALSE(list->WriteRecord(2, record(2, 20).constData()));
    EXPECT_EQ(tmp.read("r.dat"), before);
}

TEST(ListSave, VariableSizeRecordsAreRewrittenWhenTheirSizeChanges) {
    testsupport::TempProgramFolder tmp;
    ListStruct list("V.tmp", 10, 8, 6, "vv.dat", true, 0, 2, nullptr, 2, 2, 6, 4);
    QByteArray a = record(3, 30);
    a[6] = 1;
    ASSERT_TRUE(list.PutRecord(3, a.constData()));
    ASSERT_TRUE(list.WriteRecord(3, "WXYZ", 8, 4));
    ASSERT_TRUE(list.WriteRecord(1, record(1, 10).constData()));
    EXPECT_EQ(tmp.read("vv.dat").mid(150), a + QByteArray("WXYZ") + record(1, 10));

    // Same size: in place.
    ASSERT_TRUE(list.WriteRecord(3, "wxyz", 8, 4));
    EXPECT_EQ(tmp.read("vv.dat").mid(150), a + QByteArray("wxyz") + record(1, 10));

    // Two elements now: delete and put again, then the list goes out whole.
    const uint16_t three = 3;
    list.DeleteRecord(&three);
    QByteArray b = record(3, 31);
    b[6] = 2;
    ASSERT_TRUE(list.PutRecord(3, b.constData()));
    ASSERT_TRUE(list.WriteRecord(3, "AAAABBBB", 8, 8));
    EXPECT_EQ(tmp.read("vv.dat").mid(150), record(1, 10) + b + QByteArray("AAAABBBB"));

    // A count raised in place beyond the block goes out as the block holds it.
    const uint16_t many = 9;
    ASSERT_TRUE(list.PutRecord(3, &many, 6, 2));
    ASSERT_TRUE(list.SaveFile());
    ListStruct reread("V.tmp", 10, 8, 6, "vv.dat", true, 0, 2, nullptr, 2, 2, 6, 4);
    EXPECT_EQ(reread.RecordSize(3), 16u);
    EXPECT_EQ(reread.VariableCount(reread.FindRecord(3)), 2);
    EXPECT_EQ(payloadAt(reread, 1), 10);
}

TEST(ListSave, FlaggedRecordThatGrewIsAppended) {
    testsupport::TempProgramFolder tmp;
    DiskStruct index;
    tmp.write("cu.dat", recordFile({record(1, 10), record(2, 20)}, 8, 6, 4));
    ListStruct list("C.tmp", 10, 8, 8, "cu.dat", true, 0, 2, &index, 2, 2, 6, 4);
    const uint16_t one = 1;
    list.DeleteRecord(&one);
    QByteArray grown = record(1, 11, 8, 1);
    grown[6] = 1;
    ASSERT_TRUE(list.PutRecord(1, grown.constData()));
    ASSERT_TRUE(list.PutRecord(1, "EEEE", 8, 4));
    ASSERT_TRUE(list.SaveFlagged());
    EXPECT_EQ(tmp.read("cu.dat").mid(150), record(1, 10) + record(2, 20) + grown + "EEEE");
    int32_t off = 0;
    ASSERT_TRUE(index.GetOffset(1, off));
    EXPECT_EQ(off, 166);
    ListStruct reread("C.tmp", 10, 8, 8, "cu.dat", true, 0, 2, nullptr, 2, 2, 6, 4);
    EXPECT_EQ(payloadAt(reread, 1), 11) << "the later copy wins";
    EXPECT_EQ(reread.RecordSize(1), 12u);
}

TEST(ListSave, CommittedCopyWritesWholeAfterReordering) {
    testsupport::TempProgramFolder tmp;
    tmp.write("t.dat", recordFile({record(4, 40), record(6, 60), record(8, 80)}));
    auto live = sequentialFile("t.dat");
    ListStruct copy(*live);
    copy.DeleteRecord(key(4).constData());
    // The dialog's copy takes over as the file-backed list.
    live->SetMemoryOnly(true);
    copy.SetMemoryOnly(false);
    ASSERT_TRUE(copy.WriteRecord(0, record(6, 61).constData()));
    EXPECT_EQ(recordsOf(tmp.read("t.dat"), 8), (QList<QByteArray>{record(6, 61), record(8, 80)}));
}

TEST(ListSave, WriteHeaderEmptiesTheRecordArea) {
    testsupport::TempProgramFolder tmp;
    tmp.write("h.dat", recordFile({record(1, 10)}));
    auto list = keyedFile("h.dat");
    ASSERT_TRUE(list->WriteHeader());
    EXPECT_EQ(tmp.read("h.dat").size(), 150);
    EXPECT_EQ(list->HeaderBytes().size(), 150);
}

// ---------------------------------------------------------------- conversion hand-over

namespace {
// Backups that cannot be deleted, and a record of where renames land.
class StuckBackups : public platform::FileLayer {
public:
    explicit StuckBackups(QStringList stuck) : stuck_(std::move(stuck)) {}
    bool remove(const QString& path) override {
        if (stuck_.contains(QFileInfo(path).fileName())) return false;
        return FileLayer::remove(path);
    }
    bool rename(const QString& from, const QString& to) override {
        targets << QFileInfo(to).fileName();
        return FileLayer::rename(from, to);
    }
    QStringList targets;
private:
    QStringList stuck_;
};
} // namespace

TEST(ListConvert, NumberedBackupNames) {
    struct Case { int n; const char* name; };
    for (const Case c : {Case{1, "1P_till.tmp"}, Case{2, "2P_till.tmp"}, Case{9, "9P_till.tmp"}, Case{10, "10_till.tmp"},
                         Case{123, "123till.tmp"}})
        EXPECT_EQ(ListStruct::NumberedBackupName("TP_till.tmp", c.n), c.name);
    EXPECT_EQ(ListStruct::NumberedBackupName("ab", 100), QString());
}

TEST(ListConvert, BackupThatCannotBeDeletedGetsANumberedName) {
    testsupport::TempProgramFolder tmp;
    QByteArray old = recordFile({record(1, 10)});
    platform::ByteView(old).setU16(122, 103);
    tmp.write("till.dat", old);
    tmp.write("TP_till.tmp", "stuck");
    tmp.write("1P_till.tmp", "stuck too");
    StuckBackups layer({"TP_till.tmp", "1P_till.tmp"});
    {
        platform::ScopedFileLayer use(&layer);
        ListStruct list("TP_till.tmp", 100, 8, 4, "till.dat", false, 0, 2, nullptr, 0, 1, 0, 0);
        EXPECT_FALSE(list.HoldsUnreadFile());
        EXPECT_NE(list.FindRecord(1), nullptr);
    }
    EXPECT_TRUE(layer.targets.contains("2P_till.tmp")) << layer.targets.join(",").toStdString();
    EXPECT_EQ(tmp.read("2P_till.tmp"), old);
    EXPECT_EQ(word(tmp.read("till.dat"), 122), 104);
    EXPECT_EQ(tmp.read("TP_till.tmp"), "stuck");
}

// ---------------------------------------------------------------- interrupted in-place writes

TEST(ListPatch, WriteCutShortIsUndoneAtOnce) {
    testsupport::TempProgramFolder tmp;
    tmp.write("u.dat", recordFile({record(1, 10), record(2, 20)}));
    auto list = keyedFile("u.dat", 51);
    const QByteArray before = tmp.read("u.dat");
    for (qint64 budget : {0, 3}) {
        for (uint16_t k : {2, 9}) {
            FailingFileWrites failing(tmp.file("u.dat"), budget, true);
            platform::ScopedFileLayer use(&failing);
            // Four bytes change, more than the budget lets through.
            EXPECT_FALSE(list->WriteRecord(k, record(k, 0x9999, 8, 0x7777).constData())) << budget << " " << k;
        }
    }
    {
        FailingFileWrites failing(tmp.file("u.dat"), 3, true);
        platform::ScopedFileLayer use(&failing);
        ASSERT_TRUE(list->PutRecord(2, record(2, 0x2222, 8, 1).constData()));
        EXPECT_FALSE(list->SaveFlagged());
    }
    EXPECT_EQ(tmp.read("u.dat"), before);
    EXPECT_FALSE(tmp.exists("u.dat.undo"));
    EXPECT_TRUE(list->WriteRecord(9, record(9, 91).constData())) << "the next write goes through";
    EXPECT_EQ(recordsOf(tmp.read("u.dat"), 8).size(), 3);
}

TEST(ListPatch, CrashDuringAWriteIsRolledBackOnTheNextLoad) {
    testsupport::TempProgramFolder tmp;
    tmp.write("x.dat", recordFile({record(1, 10), record(2, 20)}));
    const QByteArray before = tmp.read("x.dat");
    {
        auto list = keyedFile("x.dat", 51);
        FailingFileWrites crash(tmp.file("x.dat"), 5, false);
        platform::ScopedFileLayer use(&crash);
        ASSERT_TRUE(list->PutRecord(1, record(1, 0xBEEF, 8, 1).constData()));
        ASSERT_TRUE(list->PutRecord(5, record(5, 50, 8, 1).constData()));
        EXPECT_FALSE(list->SaveFlagged());
    }
    // Half written, and the journal of the old bytes is still there.
    EXPECT_NE(tmp.read("x.dat"), before);
    ASSERT_TRUE(tmp.exists("x.dat.undo"));

    auto reloaded = keyedFile("x.dat", 51);
    EXPECT_EQ(tmp.read("x.dat"), before);
    EXPECT_FALSE(tmp.exists("x.dat.undo"));
    EXPECT_EQ(payloadAt(*reloaded, 1), 10);
    EXPECT_EQ(reloaded->FindRecord(5), nullptr);
}

TEST(ListPatch, LeftOverJournalIsUndoneBeforeAWholeWrite) {
    testsupport::TempProgramFolder tmp;
    tmp.write("y.dat", recordFile({record(1, 10)}));
    auto list = keyedFile("y.dat", 51);
    {
        FailingFileWrites crash(tmp.file("y.dat"), 2, false);
        platform::ScopedFileLayer use(&crash);
        EXPECT_FALSE(list->WriteRecord(1, record(1, 0x1111, 8, 1).constData()));
    }
    ASSERT_TRUE(tmp.exists("y.dat.undo"));
    ASSERT_TRUE(list->SaveFile());
    EXPECT_FALSE(tmp.exists("y.dat.undo"));
    EXPECT_EQ(recordsOf(tmp.read("y.dat"), 8), QList<QByteArray>{record(1, 0x1111, 8, 1)});
    auto reread = keyedFile("y.dat", 51);
    EXPECT_EQ(payloadAt(*reread, 1), 0x1111);
}

TEST(ListPatch, DamagedJournalIsDiscarded) {
    testsupport::TempProgramFolder tmp;
    const QByteArray file = recordFile({record(1, 10)});
    tmp.write("z.dat", file);
    tmp.write("z.dat.undo", "CVXUNDO1 but nothing sensible after it");
    auto list = keyedFile("z.dat", 51);
    EXPECT_FALSE(list->HoldsUnreadFile());
    EXPECT_FALSE(tmp.exists("z.dat.undo"));
    EXPECT_EQ(tmp.read("z.dat"), file);
    EXPECT_EQ(payloadAt(*list, 1), 10);
}

// ---------------------------------------------------------------- grouped writes

namespace {
// Counts the syncs and the undo journals put in place.
struct SyncCounter : platform::FileLayer {
    bool sync(int fd) override {
        ++syncs;
        return FileLayer::sync(fd);
    }
    bool syncFolder(const QString& folder) override {
        ++folderSyncs;
        return FileLayer::syncFolder(folder);
    }
    bool rename(const QString& from, const QString& to) override {
        if (to.endsWith(QStringLiteral(".undo"))) ++journals;
        else ++wholeWrites;
        return FileLayer::rename(from, to);
    }
    int syncs = 0, folderSyncs = 0, journals = 0, wholeWrites = 0;
};

// The same writes, one by one or in a group: records 1 and 3 whole, a part
// of 2, record 12 new to the file and then a part of it.
void someWrites(ListStruct& l) {
    const uint16_t v = 21, w = 122;
    ASSERT_TRUE(l.WriteRecord(1, record(1, 11).constData()));
    ASSERT_TRUE(l.WriteRecord(3, record(3, 31).constData()));
    ASSERT_TRUE(l.WriteRecord(2, &v, 4, 2));
    ASSERT_TRUE(l.WriteRecord(12, record(12, 120).constData()));
    ASSERT_TRUE(l.WriteRecord(12, &w, 4, 2));
}
} // namespace

TEST(ListGroup, WritesOfAGroupReachTheFileAsOneChangeByteForByte) {
    testsupport::TempProgramFolder tmp;
    const QByteArray file = recordFile({record(1, 10), record(2, 20), record(3, 30), record(4, 40)});
    tmp.write("one.dat", file);
    tmp.write("grouped.dat", file);
    auto one = keyedFile("one.dat");
    someWrites(*one);

    auto grouped = keyedFile("grouped.dat");
    SyncCounter counter;
    {
        platform::ScopedFileLayer use(&counter);
        GroupedWrites outer(*grouped);
        {
            GroupedWrites inner(*grouped);
            someWrites(*grouped);
            EXPECT_TRUE(inner.Commit()) << "an inner group leaves the commit to the outer one";
        }
        EXPECT_EQ(tmp.read("grouped.dat"), file) << "nothing reaches the file before the commit";
        EXPECT_EQ(grouped->FileOffsetOf(12), -1);
        EXPECT_TRUE(outer.Commit());
        EXPECT_FALSE(grouped->InWriteGroup());
    }
    EXPECT_EQ(counter.journals, 1);
    EXPECT_LE(counter.syncs, 2) << "the journal and the file, once each";
    EXPECT_EQ(tmp.read("grouped.dat"), tmp.read("one.dat"));
    EXPECT_EQ(grouped->FileOffsetOf(12), one->FileOffsetOf(12));
    EXPECT_FALSE(tmp.exists("grouped.dat.undo"));
    // Positions are right after the commit: a later write lands in place.
    ASSERT_TRUE(grouped->WriteRecord(12, record(12, 123).constData()));
    EXPECT_EQ(recordsOf(tmp.read("grouped.dat"), 8).last(), record(12, 123));
}

TEST(ListGroup, FailedCommitLeavesTheFileAsBeforeTheGroup) {
    testsupport::TempProgramFolder tmp;
    tmp.write("f.dat", recordFile({record(1, 10), record(2, 20), record(3, 30)}));
    const QByteArray before = tmp.read("f.dat");
    auto list = keyedFile("f.dat");
    {
        FailingFileWrites failing(tmp.file("f.dat"), 3, true);
        platform::ScopedFileLayer use(&failing);
        GroupedWrites group(*list);
        someWrites(*list);
        EXPECT_FALSE(group.Commit());
    }
    EXPECT_EQ(tmp.read("f.dat"), before);
    EXPECT_FALSE(tmp.exists("f.dat.undo"));
    EXPECT_EQ(list->FileOffsetOf(12), -1) << "a record that never reached the file has no place there";

    // Cut short with no way back (a crash): the next load undoes it.
    {
        FailingFileWrites crash(tmp.file("f.dat"), 5, false);
        platform::ScopedFileLayer use(&crash);
        GroupedWrites group(*list);
        someWrites(*list);
        EXPECT_FALSE(group.Commit());
    }
    ASSERT_TRUE(tmp.exists("f.dat.undo"));
    auto reloaded = keyedFile("f.dat");
    EXPECT_EQ(tmp.read("f.dat"), before);
    EXPECT_EQ(payloadAt(*reloaded, 1), 10);
    EXPECT_EQ(reloaded->FindRecord(12), nullptr);
}

TEST(ListGroup, WholeWriteInsideAGroupCarriesTheGatheredRecords) {
    testsupport::TempProgramFolder tmp;
    tmp.write("w.dat", recordFile({record(1, 10), record(2, 20), record(3, 30)}));
    auto list = keyedFile("w.dat");
    SyncCounter counter;
    {
        platform::ScopedFileLayer use(&counter);
        GroupedWrites group(*list);
        someWrites(*list);
        ASSERT_TRUE(list->SaveFile());
        EXPECT_TRUE(group.Commit());
    }
    EXPECT_EQ(counter.journals, 0);
    EXPECT_EQ(counter.wholeWrites, 1);
    EXPECT_EQ(recordsOf(tmp.read("w.dat"), 8),
              (QList<QByteArray>{record(1, 11), record(2, 21), record(3, 31), record(12, 122)}));
}

TEST(ListPatch, OnlyChangedBytesAreJournalledAndTheFileEndsAsIfEveryPatchWereWritten) {
    testsupport::TempProgramFolder tmp;
    QByteArray file = recordFile({record(1, 10), record(2, 20), record(3, 30)});
    tmp.write("c.dat", file);
    const qint64 r1 = recordfile::HeaderSize, r2 = r1 + 8;
    // Two touching patches (the later one wins where they overlap), one
    // that changes nothing, and one beyond the end after a gap.
    const std::vector<FilePatch> patches = {
        {r1, record(1, 0x0A0B)}, {r1 + 4, QByteArray("\x0C\x0D", 2)}, {r2, record(2, 20)},
        {r2 + 24, record(9, 90)}};
    QByteArray want = file;
    want.replace(int(r1), 8, record(1, 0x0D0C));
    want += QByteArray(8, '\0') + record(9, 90);
    struct JournalSize : platform::FileLayer {
        bool rename(const QString& from, const QString& to) override {
            if (to.endsWith(QStringLiteral(".undo"))) size = QFileInfo(from).size();
            return FileLayer::rename(from, to);
        }
        qint64 size = -1;
    } journal;
    {
        platform::ScopedFileLayer use(&journal);
        ASSERT_TRUE(PatchRecordFile(tmp.file("c.dat"), patches));
    }
    EXPECT_EQ(tmp.read("c.dat"), want);
    // Header, the two changed bytes of record 1 and the append's empty region.
    EXPECT_EQ(journal.size, 20 + (12 + 2) + 12 + 2);
    journal.size = -1;
    {
        platform::ScopedFileLayer use(&journal);
        ASSERT_TRUE(PatchRecordFile(tmp.file("c.dat"), {{r2, record(2, 20)}}));
    }
    EXPECT_EQ(journal.size, -1) << "a patch that changes nothing writes nothing";
    EXPECT_EQ(tmp.read("c.dat"), want);
}

TEST(ListPatch, ChangedRunsLessThanAPageApartGoInOneWriteAndRollBackWhole) {
    testsupport::TempProgramFolder tmp;
    // Whole records of 600 bytes patched, as a flagged write patches them,
    // with four bytes changed in each: the journal keeps every run on its
    // own, the write takes each dense stretch in one call.
    constexpr int Size = 600, Count = 40;
    QByteArray file = recordFile({}, Size);
    for (int i = 0; i < Count; ++i) file += QByteArray(Size, char('a' + i % 26));
    tmp.write("d.dat", file);
    std::vector<FilePatch> patches;
    QByteArray want = file;
    auto change = [&](int record) {
        const qint64 at = recordfile::HeaderSize + qint64(record) * Size;
        want.replace(int(at) + 64, 4, QByteArray("\x01\x02\x03\x04", 4));
        patches.push_back({at, want.mid(int(at), Size)});
    };
    for (int i = 0; i < 20; ++i) change(i);  // records 0 to 19, dense
    change(39);                              // far beyond a page from the rest
    struct Writes : platform::FileLayer {
        qint64 writeAt(int fd, const void* buf, qint64 len, qint64 offset) override {
            calls.push_back({offset, len});
            return FileLayer::writeAt(fd, buf, len, offset);
        }
        bool rename(const QString& from, const QString& to) override {
            if (to.endsWith(QStringLiteral(".undo"))) journal = QFileInfo(from).size();
            return FileLayer::rename(from, to);
        }
        std::vector<std::pair<qint64, qint64>> calls;
        qint64 journal = -1;
    } writes;
    {
        platform::ScopedFileLayer use(&writes);
        ASSERT_TRUE(PatchRecordFile(tmp.file("d.dat"), patches));
    }
    EXPECT_EQ(tmp.read("d.dat"), want);
    const qint64 first = recordfile::HeaderSize + 64;
    EXPECT_EQ(writes.calls, (std::vector<std::pair<qint64, qint64>>{{first, 19 * Size + 4}, {first + 39 * Size, 4}}));
    EXPECT_EQ(writes.journal, 20 + 21 * (12 + 4) + 2);

    // A crash part way through the long write leaves old and new bytes
    // mixed; the journal puts every changed run back.
    const QByteArray before = tmp.read("d.dat");
    for (FilePatch& p : patches) p.bytes.replace(64, 4, QByteArray("\x05\x06\x07\x08", 4));
    {
        FailingFileWrites crash(tmp.file("d.dat"), 5000, false);
        platform::ScopedFileLayer use(&crash);
        EXPECT_FALSE(PatchRecordFile(tmp.file("d.dat"), patches));
    }
    EXPECT_NE(tmp.read("d.dat"), before);
    ASSERT_TRUE(RollBackPendingPatch(tmp.file("d.dat")));
    EXPECT_EQ(tmp.read("d.dat"), before);
    EXPECT_FALSE(tmp.exists("d.dat.undo"));
}
