/*
 * Checks how record stores are copied into the local tables for media, tills, PLUs, price levels
 * and discount types. Each test fills a store held in memory, passes it with the fixture's shared
 * query to a write function, and reads the table back. Two kinds of writing are covered: rewrites,
 * which leave just what the store holds, and writes of changed records, which leave other rows as
 * they are.
 */
#include <gtest/gtest.h>

#include "localdb/localtablemaint.h"
#include "localdb/mirrorsync.h"
#include "tests/localdb/fixture.h"
#include "tillstore/liststruct.h"
#include "tillstore/recordstores.h"

using namespace localdb;
using namespace localdbtest;

namespace {

struct Mirror : Db {
    FakeSources src;
    Mirror() {
        EXPECT_TRUE(UpgradeLocalTables(*data, src));
    }
    platform::LocalQuery& q() { return data->qryGeneral; }
};

// The name is written with a field length of 17 at the offset given, since each kind of record
// keeps its name elsewhere.
QByteArray named(int size, uint16_t number, size_t nameOff, const char* name) {
    QByteArray r = record(size, number);
    platform::ByteView(r).setTextZ(nameOff, 17, name);
    return r;
}

} // namespace

// The expected numbers fit 65487 plus the first argument, plus 8 when the second is 1 or 2: 65487
// + 2 + 8 = 65497 and 65487 + 4 + 8 = 65499.
TEST(MirrorTables, TaxMediaNumbers) {
    EXPECT_EQ(TaxMediaNumber(1, 0), 65488);
    EXPECT_EQ(TaxMediaNumber(2, 0), 65489);
    EXPECT_EQ(TaxMediaNumber(2, 2), 65497);
    EXPECT_EQ(TaxMediaNumber(4, 1), 65499);
}

TEST(MirrorTables, MediaRewriteSkipsTheTaxRangeAndAddsTheTaxRows) {
    Mirror m;
    auto media = memoryStore(tillstore::StoreKind::Media);
    auto taxes = memoryStore(tillstore::StoreKind::Tax);
    int slot = 0;
    // Slots 0, 1 and 2 differ from the media numbers, so the row IDs can come only from the
    // records. Number 65490 falls in the tax range and is left out.
    for (uint16_t n : {1, 65490, 7}) ASSERT_TRUE(media->PutRecord(slot++, named(32, n, 2, "M").constData()));
    QByteArray tax = named(76, 2, 16, "GST");
    ASSERT_TRUE(taxes->PutRecord(2, tax.constData()));
    m.db().exec("insert into tblMedia values (99, 'gone')");
    RewriteMediaInDB(m.q(), *media, *taxes);
    // Row 99 is gone because the rewrite drops what the store lacks. Tax 2 appears as 65489, the
    // number TaxMediaNumber(2, 0) gives.
    EXPECT_EQ(m.texts("select ID || Description from tblMedia order by ID"), (QStringList{"1M", "7M", "65489GST"}));
}

TEST(MirrorTables, TillRewriteLeavesExactlyTheTills) {
    Mirror m;
    auto tills = memoryStore(tillstore::StoreKind::Till);
    int slot = 0;
    for (uint16_t n : {1, 2, 5}) ASSERT_TRUE(tills->PutRecord(slot++, named(5726, n, 2, "T").constData()));
    m.db().exec("insert into tblTill values (9, 'old')");
    RewriteTillsInDB(m.q(), *tills);
    EXPECT_EQ(m.texts("select ID from tblTill order by ID"), (QStringList{"1", "2", "5"}));
}

// The byte at offset 2 marks a record as changed. Three cases are set up: PLU 7 changed, PLU 8
// unchanged and PLU 120 deleted.
TEST(MirrorTables, ChangedRecordsAreWrittenByTheirSlotAndDeletedOnesRemoved) {
    Mirror m;
    auto plus = memoryStore(tillstore::StoreKind::PLU);
    QByteArray kept = record(572, 7);
    platform::ByteView(kept).setU8(2, 1);  // changed
    QByteArray quiet = record(572, 8);
    ASSERT_TRUE(plus->PutRecord(7, kept.constData()));
    ASSERT_TRUE(plus->PutRecord(8, quiet.constData()));
    m.db().exec("insert into tblPLU (ID, Description) values (120, 'Old'), (8, 'Stays')");
    // PLU 120 deleted in the dialog: its slot keeps a record numbered 0.
    QByteArray gone = record(572, 120);
    ASSERT_TRUE(plus->PutRecord(120, gone.constData()));
    platform::ByteView(gone).setU16(0, 0);
    platform::ByteView(gone).setU8(2, 1);
    uint8_t* slot120 = nullptr;
    ASSERT_TRUE(plus->GetRecordPointer(120, slot120));
    // The bytes are overwritten in place, so the record stays in slot 120 while its own number is
    // 0. The slot is then the only clue to which row must go.
    std::memcpy(slot120, gone.constData(), size_t(gone.size()));
    WriteChangedRecordsToDB(m.q(), *plus, SavePLUToDB);
    // PLU 7 is written with its blank description, PLU 8 keeps the text already in the table
    // because its record is not marked, and row 120 is deleted.
    EXPECT_EQ(m.texts("select ID || Description from tblPLU order by ID"), (QStringList{"7", "8Stays"}));
}

TEST(MirrorTables, PriceLevelNamesKeepTheStoredAlias) {
    Mirror m;
    // The alias exists only in the table, so writing the name must update the row and not replace
    // it.
    m.db().exec("update tblPLV set Alias = 4 where ID = 2");
    QByteArray settings(4152, '\0');
    platform::ByteView(settings).setTextZ(123, 21, "Happy hour");
    WritePriceLevelNamesToDB(m.q(), platform::ByteView(settings), -1);
    EXPECT_EQ(m.texts("select Description || '/' || Alias from tblPLV where ID = 2"), QStringList{"Happy hour/4"});
    EXPECT_EQ(m.count("tblPLV"), 11);
    auto types = memoryStore(tillstore::StoreKind::DiscountType);
    QByteArray dt = record(35, 3);
    platform::ByteView(dt).setTextZ(4, 21, "Staff");
    ASSERT_TRUE(types->PutRecord(3, dt.constData()));
    WriteDiscountTypesToDB(m.q(), *types, true);
    EXPECT_EQ(m.count("tblPLV"), 11);  // not changed: not written
    // Now the record is marked as changed, and the same call adds the row. Discount type 3 lands
    // at ID 23, that is 20 above its number, clear of the price levels.
    platform::ByteView(dt).setU16(2, 1);
    ASSERT_TRUE(types->PutRecord(3, dt.constData()));
    WriteDiscountTypesToDB(m.q(), *types, true);
    EXPECT_EQ(m.texts("select Description from tblPLV where ID = 23"), QStringList{"Staff"});
}
