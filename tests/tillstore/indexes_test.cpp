#include <gtest/gtest.h>
#include "tillstore/diskstruct.h"
#include "tillstore/hashstruct.h"

using namespace tillstore;

TEST(OffsetIndex, FreshIndexKnowsNoOffsets) {
    DiskStruct d;
    EXPECT_EQ(d.capacity(), 20000);
    int32_t off = 123;
    for (uint32_t n : {0u, 1u, 10000u, 10001u, 19999u, 20000u}) EXPECT_FALSE(d.GetOffset(n, off)) << n;
    EXPECT_EQ(off, 123);
}

TEST(OffsetIndex, NumbersSplitOverTwoArrays) {
    struct Case { uint32_t n; int array; int entry; };
    for (const Case c : {Case{0, 0, 0}, Case{10000, 0, 10000}, Case{10001, 1, 1}, Case{19999, 1, 9999},
                         Case{20000, 1, 0}}) {
        int a = -1, e = -1;
        ASSERT_TRUE(DiskStruct::EntryOf(c.n, a, e)) << c.n;
        EXPECT_EQ(a, c.array) << c.n;
        EXPECT_EQ(e, c.entry) << c.n;
    }
    int a, e;
    EXPECT_FALSE(DiskStruct::EntryOf(20001, a, e));

    DiskStruct d;
    d.SetOffset(10000, 150);
    d.SetOffset(10001, 158);
    int32_t off = 0;
    ASSERT_TRUE(d.GetOffset(10000, off));
    EXPECT_EQ(off, 150);
    ASSERT_TRUE(d.GetOffset(10001, off));
    EXPECT_EQ(off, 158);
    EXPECT_FALSE(d.GetOffset(1, off));
    d.SetOffset(40000, 9);  // beyond the index: ignored
    d.SetOffset(10000, -1);
    EXPECT_FALSE(d.GetOffset(10000, off));
    d.SetOffset(0, 0);
    EXPECT_TRUE(d.GetOffset(0, off)) << "offset 0 is a place";
    d.SetOffset(10000, 3);
    d.SetOffset(20000, 4);
    d.Clear();
    for (uint32_t n : {0u, 10000u, 10001u, 20000u}) EXPECT_FALSE(d.GetOffset(n, off)) << n;
}

TEST(HashIndex, CollidingKeysKeepTheirOwnValues) {
    HashStruct h;
    EXPECT_EQ(h.slotCount(), 23001);
    EXPECT_EQ(HashStruct::HomeSlot(5), HashStruct::HomeSlot(23006));
    EXPECT_EQ(h.Insert(5, 11), 11);
    EXPECT_EQ(h.Insert(23006, 22), 22);
    EXPECT_EQ(h.Lookup(5), 11);
    EXPECT_EQ(h.Lookup(23006), 22);
    EXPECT_EQ(h.FindSlot(23006), 6);
    EXPECT_EQ(h.Lookup(46007), 0) << "same home, never inserted";
}

TEST(HashIndex, EmptyTableAndDuplicates) {
    HashStruct h;
    EXPECT_EQ(h.Lookup(12345), 0);
    EXPECT_EQ(h.Insert(0, 5), 0) << "key 0 marks an empty slot";
    EXPECT_EQ(h.Lookup(0), 0);
    h.Insert(77, 7);
    h.Insert(77, 9);
    EXPECT_EQ(h.Lookup(77), 7);
    h.Remove(77);
    EXPECT_EQ(h.Lookup(77), 9) << "the second copy is found after the first goes";
    h.Clear();
    EXPECT_EQ(h.Lookup(77), 0);
}

TEST(HashIndex, WrapsFromTheLastSlotToTheFirst) {
    HashStruct h;
    h.Insert(23000, 1);
    h.Insert(46001, 2);  // home 23000 as well
    EXPECT_EQ(h.FindSlot(46001), 0);
    EXPECT_EQ(h.Lookup(46001), 2);
}

TEST(HashIndex, RemoveKeepsTheRestOfTheRunReachable) {
    HashStruct h;
    h.Insert(5, 1);
    h.Insert(23006, 2);
    h.Insert(6, 3);  // home 6, pushed on to slot 7
    h.Insert(46007, 4);
    h.Remove(5);
    EXPECT_EQ(h.Lookup(5), 0);
    EXPECT_EQ(h.Lookup(23006), 2);
    EXPECT_EQ(h.Lookup(6), 3);
    EXPECT_EQ(h.Lookup(46007), 4);
    h.Remove(999);  // absent: nothing happens
    EXPECT_EQ(h.Lookup(6), 3);
}

TEST(HashIndex, FullTableRefusesInsteadOfOverwriting) {
    HashStruct h;
    for (uint32_t k = 1; k <= HashStruct::SlotCount; ++k) ASSERT_EQ(h.Insert(k, uint16_t(k % 60000 + 1)), uint16_t(k % 60000 + 1));
    EXPECT_EQ(h.Insert(99999, 5), 0);
    for (uint32_t k : {1u, 500u, 23000u, 23001u}) EXPECT_EQ(h.Lookup(k), uint16_t(k % 60000 + 1)) << k;
    EXPECT_EQ(h.Lookup(99999), 0);
    EXPECT_EQ(h.FindSlot(99999), -1);
    h.Remove(99999);
    EXPECT_EQ(h.Lookup(1), 2);
}
