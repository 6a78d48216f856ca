// The local tables as the first start-up seeds them from the record stores
// and the record writers then change them, dumped row for row with the stored
// type of every value, against the dump kept beside the tests. How the rows
// get written may change; what the tables hold may not.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include "localdb/clockrows.h"
#include "localdb/localtablemaint.h"
#include "localdb/seatrows.h"
#include "localdb/stockrows.h"
#include "localdb/writers.h"
#include "tests/localdb/fixture.h"
#include "tests/support/keptdump.h"

using namespace localdb;
using namespace localdbtest;

namespace {

// The macro is joined to the name as adjacent string literals, so it must itself end in a path
// separator.
const QString DumpFile = QStringLiteral(LOCALDB_FIXTURES "seeded-and-written-tables.dump");

// Builds a PLU whose values follow from number and base, so a row in the dump can be checked by
// hand. Number 12 with base 777 gives level 1 the price -778, because 12 divides by 3, and leaves
// level 5 at 0.
QByteArray plu(uint16_t number, const QByteArray& description, int32_t base) {
    QByteArray r = record(572, number);
    platform::ByteView v(r);
    v.setRawText(6, 20, description);
    v.setU16(26, uint16_t(number % 7 + 1));
    // Every fifth level left at 0; a negative price now and then.
    for (int level = 1; level <= 50; ++level)
        if (level % 5) v.setI32(64 + 4 * size_t(level - 1), (number % 3 == 0 ? -1 : 1) * (base + level));
    // Level 50 occupies bytes 260 to 263, so this value follows directly after the price array.
    v.setI32(264, base / 3);
    // Two codes in one field, parted by a semicolon: number 12 gives 930012;12.
    v.setRawText(268, 300, QByteArray::number(930000 + number) + ";" + QByteArray::number(number));
    return r;
}

// Serves the stores whose records differ in size and in where the name starts. The caller must
// leave 17 bytes from nameAt on, as a 24-byte group does with its name at 3.
QByteArray named(int size, uint16_t number, size_t nameAt, const QByteArray& name) {
    QByteArray r = record(size, number);
    platform::ByteView(r).setRawText(nameAt, 17, name);
    return r;
}

QByteArray customer(uint16_t number, const QByteArray& name, int32_t member, double points) {
    QByteArray c = record(304, number);
    platform::ByteView v(c);
    v.setRawText(6, 17, name);
    // The quotes inside the address check that text reaches the table unchanged.
    v.setRawText(23, 101, "1 Quay St, \"Top\" floor");
    v.setRawText(124, 21, "555 0101");
    v.setU8(166, number % 2);
    v.setI32(172, member);
    v.setU16(184, 2);
    v.setU8(186, 1);
    v.setI32(196, 25000);
    // Scales with the number, so customers 1, 2 and 3 hold -1250, -2500 and -3750 and a mixed-up
    // row shows.
    v.setI32(200, -1250 * number);
    v.setF64(288, points);
    return c;
}

// One record of every source store, with the awkward cases: quotes and
// single-byte characters in texts, a record numbered 0 (skipped), two
// records of the same number (the later one wins).
FakeSources sources() {
    FakeSources s;
    using S = SourceStore;
    for (uint16_t n = 1; n <= 40; ++n) s.add(S::PLU, plu(n, "PLU " + QByteArray::number(n), 100 * n));
    s.add(S::PLU, plu(0, "gone", 1));
    s.add(S::PLU, plu(12, "Caf\xe9 \"O'Neil\" \x80", 777));
    // A number near the top of 16 bits, with prices from 65001 up that no longer fit in 16 bits.
    s.add(S::PLU, plu(65000, "Last PLU", 65000));
    for (uint16_t n = 1; n <= 6; ++n) {
        QByteArray c = named(44, n, 3, "Cat " + QByteArray::number(n));
        platform::ByteView(c).setU8(21, uint8_t(n % 3));
        // Gives groups 1, 2, 2, 3, 3, 4 for categories 1 to 6, so each one refers to a group added
        // below.
        platform::ByteView(c).setU16(32, uint16_t(n / 2 + 1));
        s.add(S::Category, c);
    }
    for (uint16_t n = 1; n <= 4; ++n) s.add(S::Group, named(24, n, 3, "Group " + QByteArray::number(n)));
    for (uint16_t n = 1; n <= 3; ++n) s.add(S::Till, named(5726, n, 2, "Till " + QByteArray::number(n)));
    for (uint16_t n = 1; n <= 2; ++n) s.add(S::Area, named(2776, n, 3, "Area " + QByteArray::number(n)));
    for (uint16_t n = 1; n <= 5; ++n) s.add(S::Media, named(32, n, 2, n == 3 ? QByteArray("Card's") : "Media " + QByteArray::number(n)));
    for (uint16_t n = 1; n <= 2; ++n) {
        QByteArray t = record(64, n);
        // One tax gets type 0 and the other type 1, since the type decides which media number a
        // tax receives.
        platform::ByteView(t).setU16(4, uint16_t(n - 1));
        platform::ByteView(t).setRawText(16, 17, "Tax " + QByteArray::number(n));
        s.add(S::Tax, t);
    }
    for (uint16_t n = 1; n <= 3; ++n) s.add(S::MemberType, named(26, n, 4, "Type " + QByteArray::number(n)));
    s.add(S::Customer, customer(1, "Ann", 900001, 12.345));
    s.add(S::Customer, customer(2, "Bj\xf6rn", 900002, 0.005));
    s.add(S::Customer, customer(3, "", 0, -3.5));
    for (uint16_t n = 1; n <= 3; ++n) {
        QByteArray d = record(40, n);
        platform::ByteView v(d);
        v.setRawText(4, 21, "Disc " + QByteArray::number(n));
        // Gives 2.625, 5.125 and 7.625, which a double holds exactly, so the dump shows no
        // rounding noise for them.
        v.setF64(25, 2.5 * n + 0.125);
        v.setU16(33, uint16_t(n + 1));
        s.add(S::DiscountType, d);
    }
    // The view writes straight into s.settings, so the texts travel with the returned sources.
    platform::ByteView settings(s.settings);
    settings.setRawText(102, 21, "Standard");
    settings.setRawText(123, 21, "Happy \"hour\"");
    settings.setRawText(207, 21, "Level 0");
    return s;
}

// The changes after start-up: saves over rows there, new rows, deletes,
// in a transaction and outside one.
void write(Db& db) {
    LocalQuery& q = db.data->qryGeneral;
    {
        platform::LocalTransaction tx(db.db());
        // The range straddles the seeded numbers: 30 to 40 overwrite rows that exist, 41 to 45 add
        // new ones.
        for (uint16_t n = 30; n <= 45; ++n) {
            QByteArray r = plu(n, "Changed " + QByteArray::number(n), 3 * n);
            ASSERT_TRUE(SavePLUToDB(q, platform::ByteView(r), 0));
        }
        // A record numbered 0, passed with the number of an existing row, is the delete case: PLU
        // 7 here, group 3 further down.
        QByteArray gone = record(572, 0);
        ASSERT_TRUE(SavePLUToDB(q, platform::ByteView(gone), 7));
        tx.commit();
    }
    QByteArray cat = named(44, 2, 3, "Hot");
    platform::ByteView(cat).setU16(32, 9);
    ASSERT_TRUE(SaveCategoryToDB(q, platform::ByteView(cat), 0));
    QByteArray noGroup = record(24, 0);
    ASSERT_TRUE(SaveGroupToDB(q, platform::ByteView(noGroup), 3));
    QByteArray c = customer(4, "Dee", 900004, 99.999);
    ASSERT_TRUE(SaveCustomerToDB(q, platform::ByteView(c), 0));
    // Customers are addressed by member number here, not by record number: 900001 is Ann, whose
    // seeded 12.345 points are replaced.
    ASSERT_TRUE(SetCustomerPointsInDB(q, 900001, 20.5));
    ASSERT_TRUE(SetCustomerBalanceInDB(q, 900002, -75.25));
    // Number 30 is saved twice with different values, so the dump covers a save over a row that
    // did not come from the start-up.
    ASSERT_TRUE(SavePLVToDB(q, "Late", -1, 30, 0, 10.0f, 2));
    ASSERT_TRUE(SavePLVToDB(q, "Later", 5, 30, 0, 12.5f, 3));
    ASSERT_TRUE(SavePLVToDB(q, "x", 0, 0, 22, 0, 0));
    QByteArray till = named(5726, 2, 2, "Bar till");
    ASSERT_TRUE(SaveTillToDB(q, platform::ByteView(till), 0));

    tillstore::ClerkClockStruct clock;
    clock.ClerkID = 5;
    clock.TillID = 2;
    clock.Type = 1;
    clock.Year = 2024, clock.Month = 2, clock.Day = 29, clock.Hour = 23, clock.Minute = 59, clock.Second = 58;
    clock.JobDescription = "Bar";
    clock.Rate = 21.455;
    ASSERT_TRUE(SaveClerkClockDataToDB(q, clock, 1));
    // Only the rate differs from the save before. The dump pins down what a repeated save of the
    // same clocking leaves behind.
    clock.Rate = 22;
    ASSERT_TRUE(SaveClerkClockDataToDB(q, clock, 1));

    IngredientStruct lime;
    lime.ID = 3;
    lime.Name = "Lime";
    lime.Cost = 0.333333333;
    lime.UnitLabel = "each";
    lime.TransferUnits = 12;
    lime.TransferLabel = "box";
    ASSERT_TRUE(SaveIngredientToDB(q, lime, 3));
    // The set has to come before the add: 40 and then -4 leave 36 for ingredient 3 at location 1.
    ASSERT_TRUE(SetQOHInDB(q, 1, 3, 40, 0));
    ASSERT_TRUE(AddQOHInDB(q, 1, 3, -4, 0));

    Seat seat;
    seat.Description = "Terrace";
    SeatConfig item;
    item.Description = "Table";
    // One default range inside one item makes the save go through every nested level of the seat.
    item.Ranges.push_back({});
    seat.Items.push_back(item);
    ASSERT_TRUE(SaveSeatToDB(q, seat));
}

// Every table in name order; each row in row order as "type:value" pairs,
// reals to the last digit.
QStringList dump(Db& db) {
    QStringList out;
    // No table is filtered out, so SQLite's own sqlite_sequence is dumped too once an
    // AUTOINCREMENT table exists, and a changed counter shows as a difference.
    for (const QString& table : db.texts("select name from sqlite_master where type = 'table' order by name")) {
        out << QStringLiteral("== ") + table;
        QStringList cells;
        for (const QString& column : db.columns(table)) {
            const QString c = platform::quoteName(column);
            // The type prefix keeps 1, 1.0 and '1' apart, which plain text output would blur.
            // SQLite's printf stops at 16 significant digits without the ! flag, so 17 need it.
            // The arg call replaces every %1 and leaves %! alone, as no digit follows the percent
            // sign.
            cells << QStringLiteral("typeof(%1) || ':' || case typeof(%1) when 'real' then printf('%!.17g', %1) "
                                    "else coalesce(quote(%1), '') end")
                         .arg(c);
        }
        // Without columns the select below would have an empty list and fail; the table's heading
        // is still kept.
        if (cells.isEmpty()) continue;
        out << db.texts(QStringLiteral("select %1 from %2 order by rowid")
                            .arg(cells.join(QStringLiteral(" || '|' || ")), platform::quoteName(table)));
    }
    return out;
}

} // namespace

TEST(TableDump, SeedingAndTheWritersStoreWhatTheyAlwaysStored) {
    Db db;
    FakeSources src = sources();
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    write(db);
    const QStringList now = dump(db);
    // Catches a dump that came out nearly empty before it is compared with the kept one.
    ASSERT_GT(now.size(), 100);

    testsupport::ExpectKeptDump(DumpFile, now);
}
