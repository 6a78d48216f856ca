/*
 * Checks how fixed-size binary records and seat structures end up as rows of the local database. A
 * test fills a record by byte offset, hands it to a writer through a view, and reads the row back
 * as one joined SQL string, so a wrong column or format shows up in a single comparison. The
 * writers share the one general query of the database, so several tests also check that a call
 * leaves it unprepared for the next user. The last record tests compare two fresh databases, one
 * written record by record and one written as a whole store, and expect the same rows in both.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "localdb/localtablemaint.h"
#include "localdb/mirrorsync.h"
#include "localdb/seatrows.h"
#include "localdb/writers.h"
#include "tests/localdb/fixture.h"

using namespace localdb;
using namespace localdbtest;

namespace {

// A fresh database with its tables brought up to date before a test starts. A failed upgrade is
// reported here but doesn't stop the test, so later failures may only follow from it.
struct Tables : Db {
    FakeSources src;
    Tables() { EXPECT_TRUE(UpgradeLocalTables(*data, src)); }
    LocalQuery& q() { return data->qryGeneral; }
};

// Builds a 572-byte price record. The 50 price levels are 4 bytes each from offset 64, so they end
// at 264, where the cost begins; the barcode text takes 268 to 567. Levels above the first stay as
// record() made them.
QByteArray plu(uint16_t number, const QByteArray& description, int32_t level1) {
    QByteArray r = record(572, number);
    platform::ByteView v(r);
    v.setRawText(6, 20, description);
    v.setI32(64, level1);
    v.setI32(264, 99);
    v.setRawText(268, 300, "123;456");
    return r;
}

} // namespace

// A value is stored as its literal reads back, bit for bit, whether or not
// the literal is made: whole, half and 1/64 steps (which skip it), tenths,
// thirds, float quantities, both signs, zeros, the edges of the skip and
// values that are not finite.
TEST(RecordWriters, AFixedValueIsTheValueItsLiteralReadsBack) {
    // The reference result: print with d decimals, then parse the text. 2.675 at two decimals
    // gives 2.67, because the nearest double lies just below 2.675.
    const auto literal = [](double v, int d) { return QString::number(v, 'f', d).toDouble(); };
    std::vector<double> values{0.0, -0.0, 0x1p40, -0x1p40, 0x1p40 - 1, 0x1p52, 1e300, -1e-300, 0.1, 1.0 / 3, 2.675,
                               std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), double(0.3f), double(1.15f)};
    for (int n = -5000; n <= 5000; ++n) {
        // 1/64 is 0.015625, six decimals, so at 6 and 7 decimals these values come back unchanged,
        // while at 0, 1 and 2 many of them are rounded.
        values.push_back(n / 64.0);
        values.push_back(n / 100.0);
        values.push_back(double(float(n) / 7.0f));
        values.push_back(n * 1234.5678);
    }
    for (int d : {0, 1, 2, 6, 7}) {
        for (double v : values) {
            const double want = literal(v, d), got = Fixed(v, d);
            // Two NaNs may differ in their bits, so they are compared by kind and kept away from
            // the byte comparison below.
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got)) << v << " at " << d;
                continue;
            }
            // Bytes are compared because == takes 0.0 and -0.0 as equal, and the sign of zero has
            // to survive too.
            EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << v << " at " << d << ": " << got << " != " << want;
        }
    }
}

// The record's own number picks the row to write. When that number is 0, the last argument names
// the row to delete instead, and a delete that finds no row still answers true.
TEST(RecordWriters, PluIsInsertedThenChangedInPlaceThenDeleted) {
    Tables t;
    QByteArray r = plu(7, "Cola", 250);
    EXPECT_TRUE(SavePLUToDB(t.q(), platform::ByteView(r), 0));
    // The number stays 7 and only level 1 goes from 250 to 300, so the second save has to change
    // the row rather than add one.
    platform::ByteView(r).setI32(64, 300);
    EXPECT_TRUE(SavePLUToDB(t.q(), platform::ByteView(r), 0));
    EXPECT_EQ(t.count("tblPLU"), 1);
    EXPECT_EQ(t.texts("select PLV1 || '/' || Cost || '/' || Barcode from tblPLU where ID = 7"), QStringList{"300/99/123;456"});
    EXPECT_FALSE(t.q().prepared());

    QByteArray gone = record(572, 0);
    EXPECT_TRUE(SavePLUToDB(t.q(), platform::ByteView(gone), 0));  // ID 0: no row to delete
    EXPECT_EQ(t.count("tblPLU"), 1);
    EXPECT_TRUE(SavePLUToDB(t.q(), platform::ByteView(gone), 7));
    EXPECT_EQ(t.count("tblPLU"), 0);
}

TEST(RecordWriters, TextsWithQuotesAndSingleByteCharactersRoundTrip) {
    Tables t;
    // The space after \xe9 also ends the hex escape, which would otherwise take in a following hex
    // digit. The text is 15 bytes, inside the 20-byte field.
    const QByteArray raw("Caf\xe9 \"O'Neil\" \x80");  // Windows-1252: e-acute, euro sign
    QByteArray r = plu(3, raw, 1);
    ASSERT_TRUE(SavePLUToDB(t.q(), platform::ByteView(r), 0));
    const QString stored = t.texts("select Description from tblPLU where ID = 3").value(0);
    EXPECT_EQ(stored, QString::fromUtf8("Caf\u00e9 \"O'Neil\" \u20ac"));
    // Goes the other way, from stored Unicode text to single bytes. The comparison covers the 15
    // text bytes and leaves the rest of the field unchecked.
    QByteArray back(20, '\0');
    platform::ByteView(back).setText(0, 20, stored);
    EXPECT_EQ(back.left(raw.size()), raw);
}

TEST(RecordWriters, MirrorWritersFillTheirColumns) {
    Tables t;
    QByteArray c = record(304, 12);
    platform::ByteView v(c);
    // The text fields lie end to end: 6 + 17 = 23, 23 + 101 = 124, 124 + 21 = 145 and 145 + 21 =
    // 166. A wrong width would therefore run into the next field.
    v.setTextZ(6, 17, "Ann");
    v.setTextZ(23, 101, "1 Main St");
    v.setTextZ(124, 21, "555");
    v.setTextZ(145, 21, "556");
    v.setU8(166, 1);
    v.setI32(172, 900001);
    v.setU16(184, 2);
    v.setU8(186, 1);
    v.setI32(196, 250);
    v.setI32(200, 1500);
    v.setF64(288, 12.345);
    ASSERT_TRUE(SaveCustomerToDB(t.q(), v, 0));
    // Limit is an SQL keyword and needs its quotes. Limit and Balance are integers in the record
    // but come back as 250.0 and 1500.0, because the columns hold reals.
    EXPECT_EQ(t.texts("select Name || '|' || Address || '|' || PhoneH || '|' || PhoneW || '|' || MemberID || '|' || "
                      "MemberActive || '|' || MemberType || '|' || AccountActive || '|' || \"Limit\" || '|' || Balance "
                      "from tblCustomer"),
              QStringList{"Ann|1 Main St|555|556|900001|1|2|1|250.0|1500.0"});
    EXPECT_NEAR(t.values("select Points from tblCustomer").value(0).toDouble(), 12.35, 1e-9);  // two decimals
    // These two setters find the customer by member ID, 900001, and not by the record number 12.
    EXPECT_TRUE(SetCustomerPointsInDB(t.q(), 900001, 20.5));
    EXPECT_TRUE(SetCustomerBalanceInDB(t.q(), 900001, -75));
    EXPECT_TRUE(SetCustomerPointsInDB(t.q(), 4, 1));  // nobody: still true
    EXPECT_EQ(t.texts("select Points || '/' || Balance from tblCustomer"), QStringList{"20.5/-75.0"});

    QByteArray cat = record(44, 4);
    platform::ByteView(cat).setTextZ(3, 17, "Hot");
    platform::ByteView(cat).setU8(21, 2);
    platform::ByteView(cat).setU16(32, 6);
    ASSERT_TRUE(SaveCategoryToDB(t.q(), platform::ByteView(cat), 0));
    // The result reads Hot, 6, 2: the 16-bit value at offset 32 goes to GroupID and the byte at 21
    // to Instruction.
    EXPECT_EQ(t.texts("select Description || GroupID || Instruction from tblCategory"), QStringList{"Hot62"});

    // The remaining writers share one signature, so a table of function pointers can drive them.
    // Record size and name offset differ by type: the name starts at 2, 3 or 4.
    struct Case { RecordWriter writer; const char* table; const char* column; int size; size_t nameOff; };
    const Case cases[] = {{SaveGroupToDB, "tblGroup", "Description", 24, 3},   {SaveTillToDB, "tblTill", "Description", 5726, 2},
                          {SaveLocationToDB, "tblLocation", "Description", 2776, 3}, {SaveMediaToDB, "tblMedia", "Description", 32, 2},
                          {SaveMemberTypeToDB, "tblMemberType", "Name", 26, 4}};
    for (const Case& k : cases) {
        QByteArray r = record(k.size, 9);
        platform::ByteView(r).setTextZ(k.nameOff, 17, "Nine");
        // The save order is spelled out because a call through a function pointer can't use
        // default arguments.
        ASSERT_TRUE(k.writer(t.q(), platform::ByteView(r), 0, SaveOrder::UpdateFirst)) << k.table;
        EXPECT_EQ(t.texts(QString("select ID || %1 from %2").arg(k.column, k.table)), QStringList{"9Nine"}) << k.table;
    }
    EXPECT_TRUE(ClearCustomersInDB(t.q()));
    EXPECT_TRUE(ClearGroupsInDB(t.q()));
    EXPECT_EQ(t.count("tblCustomer"), 0);
    EXPECT_EQ(t.count("tblGroup"), 0);
}

TEST(RecordWriters, PriceLevelAliasRules) {
    Tables t;
    // Starts from an empty table, so the final count of 0 depends on row 30 alone.
    t.db().exec("delete from tblPLV");
    // An alias of -1 means none was given. A new row then stores 0, while an existing row keeps
    // its alias: after 5 is saved, the third call changes description, percentage and level but
    // leaves the 5.
    EXPECT_TRUE(SavePLVToDB(t.q(), "Happy", -1, 30, 0, 10.0f, 2));
    EXPECT_EQ(t.texts("select Alias from tblPLV where ID = 30"), QStringList{"0"});
    EXPECT_TRUE(SavePLVToDB(t.q(), "Happy", 5, 30, 0, 10.0f, 2));
    EXPECT_TRUE(SavePLVToDB(t.q(), "Happier", -1, 30, 0, 12.5f, 3));
    EXPECT_EQ(t.texts("select Description || '/' || Alias || '/' || Percentage || '/' || PLV from tblPLV where ID = 30"),
              QStringList{"Happier/5/12.5/3"});
    // ID 0 with 30 in the next argument deletes row 30, the same convention as the record writers
    // use.
    EXPECT_TRUE(SavePLVToDB(t.q(), "x", 0, 0, 30, 0, 0));
    EXPECT_EQ(t.count("tblPLV"), 0);
}

// A record cut short of its last field stores nothing, in either order,
// and leaves nothing behind for the next record.
TEST(RecordWriters, ARecordCutShortStoresNothing) {
    Tables t;
    for (SaveOrder order : {SaveOrder::UpdateFirst, SaveOrder::InsertFirst}) {
        // The barcode field ends at byte 568, so 567 bytes leave it one byte short, though all the
        // other columns are complete.
        QByteArray cut = plu(5, "Tea", 120).left(567);
        EXPECT_FALSE(SavePLUToDB(t.q(), platform::ByteView(cut), 0, order));
        EXPECT_EQ(t.count("tblPLU"), 0);
        EXPECT_FALSE(t.q().prepared());
        QByteArray whole = plu(6, "Milk", 80);
        ASSERT_TRUE(SavePLUToDB(t.q(), platform::ByteView(whole), 0, order));
        // PLV2 must be 0 and the texts those of the second record; anything of the refused Tea
        // record still bound to the statement would show here.
        EXPECT_EQ(t.texts("select ID || '/' || Description || '/' || PLV1 || '/' || PLV2 || '/' || Cost || '/' || "
                          "Barcode from tblPLU"),
                  QStringList{"6/Milk/80/0/99/123;456"});
        // Empties the table so that the second order starts under the same conditions as the
        // first.
        EXPECT_TRUE(ClearPLUsInDB(t.q()));
    }
}

TEST(RecordWriters, AMissingTableAnswersFalseAndLeavesTheQueryClosed) {
    Tables t;
    t.db().exec("drop table tblGroup");
    QByteArray g = record(24, 2);
    EXPECT_FALSE(SaveGroupToDB(t.q(), platform::ByteView(g), 0));
    EXPECT_FALSE(t.q().isOpen());
    EXPECT_FALSE(t.q().prepared());
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

TEST(SeatRows, NewSeatTakesTheRowItInsertedAndItemsFollow) {
    Tables t;
    // With row 40 present the new seat must get 41. An ID counted from the number of rows would be
    // 2 and fail the check.
    t.db().exec("insert into tblSeat (ID, Description) values (40, 'Later')");
    Seat s;
    s.Description = "Stalls";
    ASSERT_TRUE(SaveSeatToDB(t.q(), s));
    EXPECT_EQ(s.ID, 41);
    EXPECT_EQ(t.texts("select Description from tblSeat where ID = 41"), QStringList{"Stalls"});

    SeatConfig item;
    item.SeatConfigID = s.ID;
    item.SeatConfigItemID = 2;
    ASSERT_TRUE(SaveSeatConfigToDB(t.q(), item));
    // The row number is read back from the table and put into item.ID, which turns the next save
    // from an insert into an update of that row.
    const int itemRow = t.values("select max(ID) from tblSeatConfig").value(0).toInt();
    item.ID = itemRow;
    item.Enabled = 0;
    item.SLength = 4;
    item.SeatConfigID = 99;  // not changed by an update
    ASSERT_TRUE(SaveSeatConfigToDB(t.q(), item));
    EXPECT_EQ(t.texts("select SeatConfigID || '/' || SeatConfigItemID || '/' || Enabled || '/' || SLength from tblSeatConfig"),
              QStringList{"41/2/0/4"});

    ConfigRanges r;
    // The range is given the row number of the seat's item, not the seat's ID 41.
    r.SeatConfigID = itemRow;
    r.Start = "A";
    r.Finish = "K";
    ASSERT_TRUE(SaveSeatConfigRangeToDB(t.q(), r));
    EXPECT_EQ(t.texts("select Start || Finish from tblSeatConfigRanges"), QStringList{"AK"});

    // No item description has the number 77, so one is added. It gets the next row number, 4,
    // rather than 77.
    item.SeatConfigItemID = 77;
    item.Description = "Box";
    ASSERT_TRUE(SetSeatConfigItemDescriptionInDB(t.q(), item));
    EXPECT_EQ(t.texts("select ID || Description from tblSeatConfigItems where ID > 3"), QStringList{"4Box"});

    // Rows 40 and 41 exist at this point. Saving a seat with Deleted set removes its row, which
    // leaves one.
    s.Deleted = 1;
    ASSERT_TRUE(SaveSeatToDB(t.q(), s));
    EXPECT_EQ(t.count("tblSeat"), 1);
}

TEST(SeatRows, AFailedInsertLeavesNoRowAndNoID) {
    Tables t;
    // The hook sees each statement's SQL: a non-empty answer makes the statement fail with that
    // text, an empty one lets it run.
    t.db().setFaultHook([](const QString& sql) { return sql.startsWith("insert into tblSeat") ? QString("forced") : QString(); });
    Seat s;
    EXPECT_FALSE(SaveSeatToDB(t.q(), s));
    EXPECT_EQ(s.ID, 0);
    EXPECT_EQ(t.count("tblSeat"), 0);
}

namespace {

// Every column of every tblPLU row, quoted as stored (texts in quotes,
// numbers bare, nulls as NULL).
QStringList pluRows(Db& db) {
    QStringList columns{"ID", "Description", "CategoryID", "Barcode"};
    for (int level = 1; level <= 50; ++level) columns << QStringLiteral("PLV%1").arg(level);
    columns << "Cost";
    QStringList quoted;
    // quote() turns a null into the word NULL; without it one null column would make the whole
    // joined row null and hide the other 54 columns. It also keeps the text '5' apart from the
    // number 5.
    for (const QString& c : columns) quoted << "quote(" + c + ")";
    return db.texts("select " + quoted.join(" || '|' || ") + " from tblPLU order by ID");
}

// Gives the price levels distinct values so that swapped columns are noticed. With base 10, level
// 1 is 10, level 2 is 20 and level 7 is -7, since multiples of 7 store the negated level. Level 50
// sits at 64 + 196 = 260, the last slot before the cost.
QByteArray fullPlu(uint16_t number, const QByteArray& description, int32_t base) {
    QByteArray r = plu(number, description, base);
    platform::ByteView v(r);
    v.setU16(26, uint16_t(number % 5));
    for (int level = 1; level <= 50; ++level) v.setI32(64 + 4 * size_t(level - 1), level % 7 ? base * level : -level);
    v.setI32(264, -base);
    return r;
}

} // namespace

// A whole store written at once leaves tblPLU as writing its records one by
// one, insert first, leaves it: a number given twice, a row there already,
// a record too short, texts of single-byte characters and texts filling
// their fields, and a fed statement the database refuses (each row then
// goes on its own).
TEST(RecordWriters, AWholePluStoreWrittenAtOnceMatchesItsRecordsWrittenOneByOne) {
    // Both texts fill their fields to the last byte, 20 and 300, so no terminating zero marks
    // their end.
    const QByteArray full20(20, 'D'), full300 = QByteArray(299, '7') + "\xe9";
    QByteArray longBarcode = fullPlu(8, full20, 80);
    platform::ByteView(longBarcode).setRawText(268, 300, full300);
    // The rows in before go into both databases first. The field rows is the count expected at the
    // end, so two tables that are wrong in the same way can't pass as equal.
    struct Case {
        const char* what;
        std::vector<QByteArray> before, store;
        bool refuseFed;
        int rows;
    };
    const Case cases[] = {
        {"a fresh table", {}, {fullPlu(1, "Cola", 10), fullPlu(65000, "Last", 20), fullPlu(2, "", 30)}, false, 3},
        {"a number twice", {}, {fullPlu(3, "First", 1), fullPlu(4, "Other", 2), fullPlu(3, "Later", 3)}, false, 2},
        {"a row there already", {fullPlu(5, "Old", 9)}, {fullPlu(6, "New", 1), fullPlu(5, "Changed", 2)}, false, 2},
        {"a record too short", {}, {fullPlu(7, "Kept", 1), record(300, 9), fullPlu(10, "Kept too", 2)}, false, 2},
        {"texts of single-byte characters and full fields",
         {},
         {fullPlu(11, "Caf\xe9 \"O'Neil\" \x80\x9f", 5), longBarcode},
         false,
         2},
        {"the fed statement refused", {fullPlu(5, "Old", 9)}, {fullPlu(5, "New", 1), fullPlu(12, "Also", 2)}, true, 2},
    };
    for (const Case& c : cases) {
        Tables one, all;
        for (Tables* t : {&one, &all})
            for (QByteArray r : c.before) ASSERT_TRUE(SavePLUToDB(t->q(), platform::ByteView(r), 0)) << c.what;
        // The result isn't checked here, because the store with a 300-byte record makes this call
        // answer false for it.
        for (QByteArray r : c.store) SavePLUToDB(one.q(), platform::ByteView(r), 0, SaveOrder::InsertFirst);
        // Set on the second database only, and after the earlier rows are in, so it hits just the
        // statement that feeds many rows. The write must still answer true by way of single rows.
        if (c.refuseFed)
            all.db().setFaultHook([](const QString& sql) { return sql.contains("row_feed") ? QString("busy") : QString(); });
        PLURowsToDB rows;
        // Records are gathered with add in store order, then write finishes the job. The order
        // matters when a number comes twice.
        for (QByteArray r : c.store) rows.add(all.q(), platform::ByteView(r));
        EXPECT_TRUE(rows.write(all.q())) << c.what;
        all.db().setFaultHook(nullptr);
        EXPECT_EQ(pluRows(all), pluRows(one)) << c.what;
        EXPECT_EQ(all.count("tblPLU"), c.rows) << c.what;
        EXPECT_FALSE(all.q().prepared()) << c.what;
    }
}

// A store of thousands of records written at once, texts of three-byte
// characters filling both fields of a row among them, reads back as its
// records written one by one, and the engine finds the file sound.
TEST(RecordWriters, AWholeStoreOfManyPagesWrittenAtOnceLeavesASoundTable) {
    std::vector<QByteArray> store;
    for (uint16_t n = 1; n <= 3000; ++n) {
        QByteArray r = fullPlu(n, "PLU " + QByteArray::number(n), n);
        // Byte 0x80 is the euro sign, three bytes in UTF-8, so 20 and 300 characters grow to 60
        // and 900 bytes. This happens for 30 of the 3000 records and gives rows of very uneven
        // length.
        if (n % 97 == 0) {
            platform::ByteView(r).setRawText(6, 20, QByteArray(20, '\x80'));
            platform::ByteView(r).setRawText(268, 300, QByteArray(300, '\x80'));
        }
        store.push_back(r);
    }
    // Repeats number 1500 far from its first place, so 3001 records must leave 3000 rows.
    store.push_back(fullPlu(1500, "Again", 7));
    Tables one, all;
    {
        // One transaction spans all the single saves, which spares a commit per record. The block
        // closes it before the tables are read.
        platform::LocalTransaction tx(one.db());
        for (QByteArray& r : store) SavePLUToDB(one.q(), platform::ByteView(r), 0, SaveOrder::InsertFirst);
        tx.commit();
    }
    PLURowsToDB rows;
    for (QByteArray& r : store) rows.add(all.q(), platform::ByteView(r));
    ASSERT_TRUE(rows.write(all.q()));
    EXPECT_EQ(pluRows(all), pluRows(one));
    EXPECT_EQ(all.count("tblPLU"), 3000);
    EXPECT_EQ(all.texts("pragma integrity_check"), QStringList{"ok"});
}
