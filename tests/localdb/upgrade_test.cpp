/*
 * Runs UpgradeLocalTables against empty, older, already upgraded and failing databases and checks
 * the schema, the rows and the activity log it leaves. Tests of older databases first create the
 * old tables by plain SQL, then start the upgrade once or twice and compare the result with the
 * definitions or with lists written out by hand. A fault hook on the database sees the SQL text
 * and makes a statement fail by answering with an error message; an empty answer lets it run. The
 * last tests call the column operations and LocalData directly.
 */
#include <gtest/gtest.h>

#include "localdb/localtablemaint.h"
#include "localdb/tabledefs.h"
#include "tests/localdb/fixture.h"

using namespace localdb;
using namespace localdbtest;
using platform::FieldType;

namespace {

// Lists the columns a newly made table would have, in order. The lookup is dereferenced unchecked,
// so the name must be one the definitions hold. A table that was altered may rightly have another
// order; such tests spell their list out.
QStringList definedColumns(const QString& table) {
    QStringList out;
    for (const auto& f : NewTableFields(*FindTableDefinition(table))) out << f.name;
    return out;
}

QStringList activityStarting(const QString& prefix) {
    QStringList out;
    for (const QString& l : platform::takeUnsunkActivity())
        if (l.startsWith(prefix)) out << l;
    return out;
}

// Writes into a slot of 21 bytes, the width of each name in the settings block and of the discount
// type's name.
void setText(QByteArray& block, int off, const char* text) { platform::ByteView(block).setTextZ(off, 21, text); }

} // namespace

TEST(UpgradeLocalTables, FreshDatabaseHasEveryTableWithItsColumnsInOrder) {
    Db db;
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    const auto& defs = LocalTableDefinitions();
    // A new table definition changes this count, the one below and the one in the failed-create
    // test.
    ASSERT_EQ(defs.size(), 39);
    QStringList names = db.tables();
    // The database must hold exactly the defined tables, so no helper table may be left behind on
    // a fresh start.
    EXPECT_EQ(names.size(), 39) << names.join(",").toStdString();
    for (const TableDefinition& d : defs) EXPECT_EQ(db.columns(d.name), definedColumns(d.name)) << d.name.toStdString();

    // Written out by hand because definedColumns draws on the same definitions as the upgrade and
    // could not notice a mistake in them.
    QStringList plu{"ID", "Description", "CategoryID", "Barcode"};
    for (int n = 1; n <= 50; ++n) plu << QString("PLV%1").arg(n);
    plu << "Cost";
    EXPECT_EQ(db.columns("tblPLU"), plu);
    EXPECT_EQ(db.typeOf("tblTips", "ID"), FieldType::AutoInc);
    EXPECT_EQ(db.typeOf("tblPLUFamily", "ID"), FieldType::AutoInc);
    EXPECT_EQ(db.typeOf("tblPLU", "Barcode"), FieldType::Char);
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

TEST(UpgradeLocalTables, NewTablesCarryTheirIndexes) {
    Db db;
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    platform::LocalTable tips(db.db(), "tblTips");
    tips.loadIndexDefs();
    QStringList names;
    for (const auto& ix : tips.indexDefs) {
        names << ix.name;
        // The primary index is the one with an empty name. The mask checks just its primary and
        // unique bits and tolerates others, while a named index must have the case-insensitive
        // option and nothing else.
        if (ix.name.isEmpty())
            EXPECT_EQ(ix.options & (platform::ixPrimary | platform::ixUnique), platform::ixPrimary | platform::ixUnique);
        else
            EXPECT_EQ(ix.options, platform::ixCaseInsensitive) << ix.name.toStdString();
    }
    // Sorting makes the check independent of the order in which indexes are loaded; the empty name
    // comes first.
    names.sort();
    EXPECT_EQ(names, (QStringList{"", "Authorisation", "DateTime", "RefID", "TillID"}));
    platform::LocalTable clerks(db.db(), "Clerks");
    clerks.loadIndexDefs();
    ASSERT_EQ(clerks.indexDefs.size(), 1);
    EXPECT_EQ(clerks.indexDefs[0].name, "");
    EXPECT_EQ(db.columns("Clerks").size(), 18);
}

TEST(UpgradeLocalTables, OtherEditionsLeaveTheAnalysisTablesAlone) {
    Db db;
    FakeSources src;
    src.edition = 2;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    const QStringList names = db.tables();
    // Edition 2 gets 21 of the 39 tables. The lists below sample both sides of that split.
    EXPECT_EQ(names.size(), 21);
    for (const char* absent : {"tblCustomer", "tblPLU", "tblSaleMedia", "tblQOH"}) EXPECT_FALSE(names.contains(absent));
    for (const char* present : {"tblStockFamily", "JobCode", "ExceptionTypes", "tblPLUFamily", "Tables", "TableItems"})
        EXPECT_TRUE(names.contains(present));
}

// The table manager's tables are made with the others, in every edition,
// with the fields it reads; a table of an older start that lacks a field
// gets it and keeps its rows.
TEST(UpgradeLocalTables, TheTableManagersTablesAreMadeWithTheOthers) {
    for (const int edition : {1, 3}) {
        // Adds the edition to any failure message, since both passes run the same lines.
        SCOPED_TRACE(edition);
        Db db;
        FakeSources src;
        src.edition = edition;
        ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
        EXPECT_EQ(db.columns("Tables"), (QStringList{"TableID", "Locked", "TillID"}));
        EXPECT_EQ(db.columns("TableItems"), (QStringList{"TableID", "PLU", "Quantity", "Price"}));
        for (const char* table : {"Tables", "TableItems"}) {
            platform::LocalTable t(db.db(), table);
            t.loadIndexDefs();
            EXPECT_TRUE(t.findIndex("TableID")) << table;
        }
        // The exec call answers with the number of rows changed, hence the 1.
        EXPECT_EQ(db.db().exec("insert into TableItems (TableID, PLU, Quantity, Price) values (12, 240, 2, 450)"), 1);
        EXPECT_EQ(db.texts("select PLU * Quantity from TableItems where TableID = 12"), QStringList{"480"});
    }

    // A separate database from those in the loop, this time with a Tables table that already
    // exists and lacks TillID.
    Db db;
    db.db().exec("CREATE TABLE Tables (TableID INTEGER, Locked INTEGER)");
    db.db().exec("insert into Tables values (12, 1)");
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    // The added column goes to the end, which is also its defined place here, so the order equals
    // that of a new table.
    EXPECT_EQ(db.columns("Tables"), (QStringList{"TableID", "Locked", "TillID"}));
    EXPECT_EQ(db.texts("select TableID || '/' || Locked from Tables"), QStringList{"12/1"});
}

TEST(UpgradeLocalTables, SeedsNewTables) {
    Db db;
    FakeSources src;
    // Where the ten price level names start, 21 bytes apart in two runs: levels 1 to 4 from 102
    // and levels 5 to 10 from 502. The slots after level 4, at 186 and 207, hold the two other
    // names set below.
    const int offsets[] = {102, 123, 144, 165, 502, 523, 544, 565, 586, 607};
    for (int i = 0; i < 10; ++i) setText(src.settings, offsets[i], QString("Price Level %1").arg(i + 1).toLatin1().constData());
    setText(src.settings, 207, "Zero");
    setText(src.settings, 186, "Open");
    QByteArray dt = record(35, 3);
    platform::ByteView(dt).setTextZ(4, 21, "Staff");
    platform::ByteView(dt).setF64(25, 12.5);
    platform::ByteView(dt).setU16(33, 4);
    src.add(SourceStore::DiscountType, dt);
    src.add(SourceStore::DiscountType, record(35, 0));  // empty slot: skipped

    QByteArray plu = record(572, 17);
    // Both kinds of quote in one text would break an insert that pasted the value into its SQL
    // without escaping.
    platform::ByteView(plu).setTextZ(6, 20, "Cola \"large\" 'x'");
    // Level n sits at 64 + 4 * (n - 1), so this is level 50 at byte 260, the last of the array.
    platform::ByteView(plu).setI32(64 + 4 * 49, -250);
    src.add(SourceStore::PLU, plu);
    QByteArray media = record(32, 1);
    platform::ByteView(media).setTextZ(2, 18, "Cash");
    src.add(SourceStore::Media, media);
    QByteArray tax1 = record(76, 1);
    platform::ByteView(tax1).setTextZ(16, 17, "GST");
    QByteArray tax2 = record(76, 2);
    // Tax 1 keeps type 0 and only tax 2 gets another, which leads to the two different media
    // numbers expected below.
    platform::ByteView(tax2).setU16(4, 2);
    platform::ByteView(tax2).setTextZ(16, 17, "VAT");
    src.add(SourceStore::Tax, tax1);
    src.add(SourceStore::Tax, tax2);
    src.kitchenMonitor = false;

    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    // Row 11 is the text from offset 186, and discount type 3 becomes row 23. The text Zero must
    // not show up in this table, and neither may a row for the discount type numbered 0.
    EXPECT_EQ(db.texts("select ID || ':' || Description from tblPLV order by ID"),
              (QStringList{"1:Price Level 1", "2:Price Level 2", "3:Price Level 3", "4:Price Level 4", "5:Price Level 5",
                           "6:Price Level 6", "7:Price Level 7", "8:Price Level 8", "9:Price Level 9",
                           "10:Price Level 10", "11:Open", "23:Staff"}));
    // The percentage comes from the double at offset 25 and the level from the 16-bit value at 33;
    // the alias is 0 for a discount row.
    EXPECT_EQ(db.texts("select Percentage || '/' || PLV || '/' || Alias from tblPLV where ID = 23"),
              QStringList{"12.5/4/0"});
    EXPECT_EQ(db.texts("select ID || ':' || Description from tblSeatConfigItems order by ID"),
              (QStringList{"1:Section", "2:Row", "3:Seat"}));
    // One entry means one call, and its value is the kitchen monitor setting made above.
    EXPECT_EQ(src.toolButtonSeeds, QList<bool>{false});
    EXPECT_EQ(db.count("tblToolButtons"), 1);
    EXPECT_EQ(db.texts("select Description from tblPLU where ID = 17"), QStringList{"Cola \"large\" 'x'"});
    EXPECT_EQ(db.values("select PLV50 from tblPLU").value(0).toInt(), -250);
    // Tax 1 (type 0) gives media 65488, tax 2 (another type) 65497.
    EXPECT_EQ(db.texts("select ID || ':' || Description from tblMedia order by ID"),
              (QStringList{"1:Cash", "65488:GST", "65497:VAT"}));
}

TEST(UpgradeLocalTables, SecondStartChangesNothing) {
    Db db;
    FakeSources src;
    src.add(SourceStore::Category, record(44, 5));
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    const QStringList schema = db.schema();
    // The user's own changes between two starts: a button added and all price levels deleted.
    // Seeding belongs to the making of a table, so the second start must neither remove the button
    // nor bring the levels back.
    db.db().exec("insert into tblToolButtons (ID, Name) values (2, 'Mine')");
    db.db().exec("delete from tblPLV");
    // Drops what the first start may have logged, so that the check at the end concerns the second
    // start alone.
    platform::takeUnsunkActivity();
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.schema(), schema);
    // One seeded button plus the one inserted above.
    EXPECT_EQ(db.count("tblToolButtons"), 2);  // never reseeded
    EXPECT_EQ(db.count("tblPLV"), 0);
    EXPECT_EQ(src.toolButtonSeeds.size(), 1);
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

// A checked database is marked: the next start reads the mark and the
// schema's text and checks no table. A defined table changed since (a column
// or an index gone, the table gone) is checked again and what it lacks is
// made again; a table the definitions do not name changes nothing.
TEST(UpgradeLocalTables, AMarkedDatabaseIsCheckedAgainOnlyWhenADefinedTableChanged) {
    // Each case damages one defined table in a different way: a column, an index or the whole
    // table is removed.
    struct Case {
        const char* change;
        const char* table;
    } cases[] = {
        {"ALTER TABLE tblPLU DROP COLUMN Cost", "tblPLU"},
        {"DROP INDEX \"tblTips_TillID\"", "tblTips"},
        {"DROP TABLE JobCode", "JobCode"},
    };
    for (const Case& c : cases) {
        Db db;
        FakeSources src;
        ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
        // SQLite's user_version holds the mark; it is 0 in a new database file.
        EXPECT_NE(db.values("PRAGMA user_version").value(0).toInt(), 0);
        const QString names = "select type || ' ' || name from sqlite_master order by name";
        // Taken before the foreign table is created, which is why that table has to be dropped
        // again before the comparison.
        const QStringList made = db.texts(names);
        db.db().exec("CREATE TABLE tblSomethingElse (ID INTEGER)");
        // Marked: nothing but the mark and the schema's text is read.
        db.db().setFaultHook([](const QString& sql) {
            return sql.startsWith("PRAGMA user_version") || sql.startsWith("SELECT type, name, tbl_name, sql")
                       ? QString()
                       : QString("checked again: ") + sql;
        });
        ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
        EXPECT_TRUE(activityStarting("Exception").isEmpty());
        // Has to go before the damage is done, as the hook would refuse that statement too.
        db.db().setFaultHook(nullptr);

        db.db().exec(c.change);
        ASSERT_TRUE(UpgradeLocalTables(*db.data, src)) << c.change;
        db.db().exec("DROP TABLE tblSomethingElse");
        EXPECT_EQ(db.texts(names), made) << c.change;
        // The order matches even after the dropped column is added at the end, because Cost is the
        // last defined column of tblPLU.
        EXPECT_EQ(db.columns(c.table), definedColumns(c.table)) << c.change;
    }
}

TEST(UpgradeLocalTables, MissingColumnIsAddedAfterTheOthers) {
    Db db;
    db.db().exec("CREATE TABLE tblClerkClockData (ID INTEGER PRIMARY KEY AUTOINCREMENT, ClerkID INTEGER, TillID INTEGER)");
    db.db().exec("insert into tblClerkClockData (ClerkID, TillID) values (4, 2)");
    // An old table that stops at level 2 but already has Cost. Levels 3 to 50 can only be
    // appended, so they end up after Cost, in contrast to a new table. Code that finds columns by
    // position would break on such a database.
    db.db().exec("CREATE TABLE tblPLU (ID INTEGER PRIMARY KEY, Description CHAR(40), CategoryID INTEGER, Barcode CHAR(300), "
                 "PLV1 INTEGER, PLV2 INTEGER, Cost INTEGER)");
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    // The eleven missing columns follow the three old ones in the order of the definitions.
    EXPECT_EQ(db.columns("tblClerkClockData"), (QStringList{"ID", "ClerkID", "TillID", "LocationID", "Type", "DateTime",
                                                            "JobTypeID", "PreviousHoursWorked", "JobDescription", "Rate",
                                                            "OT_Hours1", "OT_Rate1", "OT_Hours2", "OT_Rate2"}));
    EXPECT_EQ(db.typeOf("tblClerkClockData", "JobTypeID"), FieldType::Integer);
    EXPECT_EQ(db.count("tblClerkClockData"), 1);
    QStringList plu{"ID", "Description", "CategoryID", "Barcode", "PLV1", "PLV2", "Cost"};
    for (int n = 3; n <= 50; ++n) plu << QString("PLV%1").arg(n);
    EXPECT_EQ(db.columns("tblPLU"), plu);
    // The clock table lacked its ClerkID index: added by statement, no options.
    platform::LocalTable t(db.db(), "tblClerkClockData");
    t.loadIndexDefs();
    // Fatal on purpose: the next line dereferences the index found here.
    ASSERT_TRUE(t.findIndex("ClerkID"));
    EXPECT_EQ(t.findIndex("ClerkID")->options, 0);
}

TEST(UpgradeLocalTables, TipsTableIdBecomesFloatKeepingValues) {
    Db db;
    // Here TableID is an integer, while the definitions want a float. The table also lacks most of
    // its other columns.
    db.db().exec("CREATE TABLE tblTips (ID INTEGER PRIMARY KEY AUTOINCREMENT, DateTime TIMESTAMP, TableID INTEGER, State INTEGER)");
    db.db().exec("insert into tblTips (TableID, State) values (12, 1), (7, 2)");
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    const QStringList cols = db.columns("tblTips");
    EXPECT_EQ(cols.last(), "TableID");
    // The conversion goes by way of a column with the Temp suffix, and that helper stays in the
    // table. TableID itself is made anew behind it, so it is now the last column.
    EXPECT_EQ(cols[cols.size() - 2], "TableIDTemp");
    EXPECT_EQ(db.typeOf("tblTips", "TableID"), FieldType::Float);
    EXPECT_EQ(db.typeOf("tblTips", "TableIDTemp"), FieldType::Float);
    // SQLite writes a real as 12.0 and an integer as 12, so the text proves both the value and its
    // storage type.
    EXPECT_EQ(db.texts("select TableID || '/' || TableIDTemp from tblTips order by ID"), (QStringList{"12.0/12.0", "7.0/7.0"}));
    EXPECT_TRUE(activityStarting("Exception").isEmpty());
    // The next start finds it converted.
    const QStringList schema = db.schema();
    // The leftover Temp column must not start the conversion again or gain a second helper.
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.schema(), schema);
}

TEST(UpgradeLocalTables, SaleHeaderConvertsThreeColumnsInOrder) {
    Db db;
    // Thirteen columns, three of which have to change type: TableID, PreviousPoints and
    // AwardedPoints.
    db.db().exec("CREATE TABLE tblSaleHeader (ID INTEGER PRIMARY KEY AUTOINCREMENT, DateTime TIMESTAMP, SaleID INTEGER, "
                 "TillID INTEGER, LocationID INTEGER, PLV INTEGER, TableID INTEGER, ClerkID INTEGER, MemberID INTEGER, "
                 "AccountID INTEGER, PreviousPoints INTEGER, AwardedPoints INTEGER, PreviousBalance INTEGER)");
    db.db().exec("insert into tblSaleHeader (TableID, PreviousPoints, AwardedPoints) values (3, 40, 5)");
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    const QStringList cols = db.columns("tblSaleHeader");
    QStringList kept;
    for (const QString& c : cols)
        if (!c.endsWith("Temp")) kept << c;
    // With the helpers left out, the converted columns stand at the end in the order they were
    // converted, now behind PreviousBalance.
    EXPECT_EQ(kept.mid(kept.size() - 3), (QStringList{"TableID", "PreviousPoints", "AwardedPoints"}));
    // Thirteen old columns plus three helpers; the old table lacked nothing else.
    EXPECT_EQ(cols.size(), 16);
    for (const char* c : {"TableIDTemp", "PreviousPointsTemp", "AwardedPointsTemp"}) EXPECT_TRUE(cols.contains(c));
    EXPECT_EQ(db.texts("select TableID || '/' || PreviousPoints || '/' || AwardedPoints from tblSaleHeader"),
              QStringList{"3.0/40.0/5.0"});
}

TEST(UpgradeLocalTables, ExceptionTypeCharTypeBecomesInteger) {
    Db db;
    db.db().exec("CREATE TABLE ExceptionTypes (ID INTEGER PRIMARY KEY, Name CHAR(255), Path CHAR(255), Msg CHAR(255), "
                 "Type CHAR(10), PagerPort INTEGER, Pager CHAR(255), PrinterTill INTEGER, PrinterPort INTEGER)");
    db.db().exec("insert into ExceptionTypes (ID, Name, Type) values (1, 'Void', '42')");
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.columns("ExceptionTypes").last(), "Type");
    // The type has to be checked by itself, as the text '42' would also pass the toInt check
    // below.
    EXPECT_EQ(db.typeOf("ExceptionTypes", "Type"), FieldType::Integer);
    EXPECT_EQ(db.values("select Type from ExceptionTypes").value(0).toInt(), 42);
}

TEST(UpgradeLocalTables, CategoryWithoutInstructionIsRefilledFromTheStore) {
    Db db;
    db.db().exec("CREATE TABLE tblCategory (ID INTEGER PRIMARY KEY, Description CHAR(40), GroupID INTEGER)");
    // This row must not survive as it is: once Instruction is missing, the table is filled again
    // from the category store.
    db.db().exec("insert into tblCategory values (5, 'Old', 1)");
    FakeSources src;
    QByteArray c = record(44, 5);
    platform::ByteView(c).setTextZ(3, 17, "Drinks");
    platform::ByteView(c).setU8(21, 1);
    platform::ByteView(c).setU16(32, 2);
    src.add(SourceStore::Category, c);
    src.add(SourceStore::Category, record(44, 9));
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.columns("tblCategory"), (QStringList{"ID", "Description", "GroupID", "Instruction"}));
    // In SQLite one null makes a whole concatenation null. The text 9::0:0 therefore also shows
    // that a blank record stores an empty description and zeros, not nulls.
    EXPECT_EQ(db.texts("select ID || ':' || Description || ':' || GroupID || ':' || Instruction from tblCategory order by ID"),
              (QStringList{"5:Drinks:2:1", "9::0:0"}));
}

TEST(UpgradeLocalTables, PluFamilyKeyMigrationKeepsEveryRow) {
    Db db;
    // Older files: Integer ID, no primary index, even a repeated number.
    db.db().exec("CREATE TABLE tblPLUFamily (ID INTEGER, FamilyID INTEGER, PLUID INTEGER)");
    // Number 2 occurs twice and one row has none, so the old IDs cannot serve as a primary key.
    // The rows are told apart by PLUID from here on.
    db.db().exec("insert into tblPLUFamily values (1, 10, 100), (2, 10, 101), (2, 11, 102), (null, 12, 103)");
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.columns("tblPLUFamily"), (QStringList{"ID", "FamilyID", "PLUID"}));
    EXPECT_EQ(db.typeOf("tblPLUFamily", "ID"), FieldType::AutoInc);
    EXPECT_EQ(db.texts("select FamilyID || '/' || PLUID from tblPLUFamily order by PLUID"),
              (QStringList{"10/100", "10/101", "11/102", "12/103"}));
    // Counting distinct values skips nulls, so 4 means that every row now has a number of its own.
    EXPECT_EQ(db.values("select count(distinct ID) from tblPLUFamily").value(0).toInt(), 4);
    platform::LocalTable t(db.db(), "tblPLUFamily");
    t.loadIndexDefs();
    EXPECT_TRUE(t.findIndex(""));
    EXPECT_TRUE(t.findIndex("FamilyID"));
    EXPECT_TRUE(t.findIndex("PLUID"));
    // The helper table of the migration stays in the database, just as the Temp columns do.
    EXPECT_TRUE(db.tables().contains("TemptblPLUFamily"));
    // A new row is numbered by the table.
    db.db().exec("insert into tblPLUFamily (FamilyID, PLUID) values (13, 104)");
    EXPECT_EQ(db.count("tblPLUFamily"), 5);
    const QStringList schema = db.schema();
    // A further start must accept the migrated table, leftover helper included, and copy no row a
    // second time.
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.schema(), schema);
    EXPECT_EQ(db.count("tblPLUFamily"), 5);
}

TEST(UpgradeLocalTables, PluFamilyWithDistinctNumbersKeepsThem) {
    Db db;
    db.db().exec("CREATE TABLE tblPLUFamily (ID INTEGER, FamilyID INTEGER, PLUID INTEGER)");
    db.db().exec("insert into tblPLUFamily values (5, 10, 100), (9, 11, 101)");
    FakeSources src;
    // This table is made and migrated in other editions too, not only in the one with the analysis
    // tables.
    src.edition = 0;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    // Unique numbers are kept with their gaps: 5 and 9 do not become 1 and 2.
    EXPECT_EQ(db.texts("select ID || '/' || PLUID from tblPLUFamily order by ID"), (QStringList{"5/100", "9/101"}));
}

TEST(UpgradeLocalTables, MissingIndexesAreAddedAndRowsKept) {
    Db db;
    db.db().exec("CREATE TABLE tblQOH (ID INTEGER PRIMARY KEY AUTOINCREMENT, LocationID INTEGER, IngredientID INTEGER, QOH INTEGER)");
    // One of the two indexes is there already. The upgrade must cope with it and add only the
    // other.
    db.db().exec("CREATE INDEX tblQOH_LocationID ON tblQOH (LocationID)");
    db.db().exec("insert into tblQOH (LocationID, IngredientID, QOH) values (1, 2, 30)");
    db.db().exec("CREATE TABLE JobCode (ID INTEGER, Name CHAR(100))");  // no primary index
    db.db().exec("insert into JobCode values (3, 'Bar')");
    FakeSources src;
    ASSERT_TRUE(UpgradeLocalTables(*db.data, src));
    platform::LocalTable q(db.db(), "tblQOH");
    q.loadIndexDefs();
    EXPECT_TRUE(q.findIndex("IngredientID"));
    EXPECT_EQ(db.count("tblQOH"), 1);
    platform::LocalTable j(db.db(), "JobCode");
    j.loadIndexDefs();
    // Finding the primary index is fatal when it fails, because its fields are read next.
    ASSERT_TRUE(j.findIndex(""));
    EXPECT_EQ(j.findIndex("")->fields, "ID");
    EXPECT_EQ(db.texts("select ID || Name from JobCode"), QStringList{"3Bar"});
}

TEST(UpgradeLocalTables, FailedCreateEndsTheStepAndTheNextStartCompletes) {
    Db db;
    FakeSources src;
    db.db().setFaultHook([](const QString& sql) {
        // The closing quote belongs to the match; without it tblPLUFamily would be refused as
        // well.
        return sql.startsWith("CREATE TABLE \"tblPLU\"") ? QString("disk full") : QString();
    });
    EXPECT_FALSE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(activityStarting("Exception in FormCreate "), QStringList{"Exception in FormCreate disk full"});
    QStringList names = db.tables();
    // Tables are made in a fixed order. tblQOH comes before the failing one and is kept, while
    // tblTill comes after it and is never reached.
    EXPECT_TRUE(names.contains("tblQOH"));
    EXPECT_FALSE(names.contains("tblPLU"));
    EXPECT_FALSE(names.contains("tblTill"));
    db.db().setFaultHook(nullptr);
    // The failed run must not count as finished: this start makes the remaining tables up to all
    // 39.
    EXPECT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.tables().size(), 39);
}

TEST(UpgradeLocalTables, FailurePartWayThroughATableLeavesItForTheNextStart) {
    Db db;
    // Two clerks share a number: the primary index cannot be added.
    db.db().exec("CREATE TABLE Clerks (ID INTEGER, Name CHAR(100))");
    db.db().exec("insert into Clerks values (1, 'Ann'), (1, 'Bob')");
    FakeSources src;
    EXPECT_FALSE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(activityStarting("Exception in FormCreate ").size(), 1);
    // Nothing of the failed table's steps stays; the first table was done.
    EXPECT_EQ(db.columns("Clerks"), (QStringList{"ID", "Name"}));
    EXPECT_TRUE(db.tables().contains("tblToolButtons"));
    EXPECT_FALSE(db.tables().contains("tblTips"));
    // Removes the cause of the failure by hand; the next start then completes the table and both
    // clerks keep their names.
    db.db().exec("update Clerks set ID = 2 where Name = 'Bob'");
    EXPECT_TRUE(UpgradeLocalTables(*db.data, src));
    EXPECT_EQ(db.columns("Clerks"), definedColumns("Clerks"));
    EXPECT_EQ(db.texts("select ID || Name from Clerks order by ID"), (QStringList{"1Ann", "2Bob"}));
}

TEST(LocalTableOperations, AddColumnTriesSixNamesThenReports) {
    Db db;
    db.db().exec("CREATE TABLE tblX (ID INTEGER PRIMARY KEY)");
    QStringList tried;
    db.db().setFaultHook([&](const QString& sql) {
        if (!sql.startsWith("ALTER TABLE")) return QString();
        // Splitting at the double quotes puts the table name in part 1 and the column name in part
        // 3.
        tried << sql.section('"', 3, 3);
        return QString("locked");
    });
    platform::LocalTable t(db.db(), "tblX");
    t.loadFieldDefs();
    QString suffix = "S";
    // The suffix is passed by reference and grows by one digit after each refusal, from S to
    // S01234. The caller needs the final value to know which column was made. Only the last
    // failure is logged, so six attempts leave a single line.
    AddColumnToDB(t, "Col", suffix, 0, 0, FieldType::Integer);
    EXPECT_EQ(tried, (QStringList{"ColS", "ColS0", "ColS01", "ColS012", "ColS0123", "ColS01234"}));
    EXPECT_EQ(suffix, "S01234");
    EXPECT_EQ(activityStarting("Exception in AddColumnToDB "), QStringList{"Exception in AddColumnToDB locked"});
}

TEST(LocalTableOperations, AddColumnReplacesALeftOverColumnOfTheSameName) {
    Db db;
    // PointsTemp stands for the remains of an earlier conversion, with a type that no longer fits.
    db.db().exec("CREATE TABLE tblX (ID INTEGER PRIMARY KEY, PointsTemp CHAR(5), Points INTEGER)");
    platform::LocalTable t(db.db(), "tblX");
    t.loadFieldDefs();
    QString suffix = "Temp";
    AddColumnToDB(t, "Points", suffix, 0, 0, FieldType::Float);
    EXPECT_EQ(suffix, "Temp");
    // The old column is dropped and a new one added at the end. As the first name then works, the
    // suffix stays as it was.
    EXPECT_EQ(db.columns("tblX"), (QStringList{"ID", "Points", "PointsTemp"}));
    EXPECT_EQ(db.typeOf("tblX", "PointsTemp"), FieldType::Float);
}

TEST(LocalTableOperations, AlterToCharCopiesNoValue) {
    Db db;
    db.db().exec("CREATE TABLE tblX (ID INTEGER PRIMARY KEY, Code INTEGER)");
    db.db().exec("insert into tblX values (1, 77)");
    platform::LocalTable t(db.db(), "tblX");
    t.loadFieldDefs();
    // Unlike the conversions to a number above, one to text carries nothing over: 77 is found
    // neither in the new column nor in the helper.
    AlterColumnToDB(t, "Code", FieldType::Char, 10);
    EXPECT_EQ(db.columns("tblX"), (QStringList{"ID", "CodeTemp", "Code"}));
    EXPECT_EQ(db.typeOf("tblX", "Code"), FieldType::Char);
    EXPECT_TRUE(db.values("select Code from tblX").value(0).isNull());
    EXPECT_TRUE(db.values("select CodeTemp from tblX").value(0).isNull());
}

TEST(LocalTableOperations, DropColumnAnswersFalseQuietly) {
    Db db;
    db.db().exec("CREATE TABLE tblX (ID INTEGER PRIMARY KEY, A INTEGER)");
    platform::LocalTable t(db.db(), "tblX");
    EXPECT_TRUE(DropColumnFromDB(t, "A"));
    // A missing column is an ordinary answer here and not an error, so nothing may reach the log.
    EXPECT_FALSE(DropColumnFromDB(t, "Nope"));
    EXPECT_TRUE(platform::takeUnsunkActivity().isEmpty());
}

TEST(LocalData, DeclaredTablesAreCreatedWhenMissingAndEmptied) {
    Db db;
    db.data->EnsureDeclaredTables();
    // No ID is given, so the table has to number the row itself, starting at 1.
    db.db().exec("insert into Sales (AreaID, TillID, SaleTotal, Transactions) values (1, 2, 12.5, 3)");
    db.db().exec("insert into Exceptions (Type, LoggedTill, Handled) values (4, 2, 0)");
    db.db().exec("insert into Areas values (1, 'Bar')");
    EXPECT_EQ(db.values("select ID from Sales").value(0).toInt(), 1);
    db.data->EmptyDeclaredTables();
    for (const char* t : {"Areas", "Tills", "Sales", "Exceptions"}) EXPECT_EQ(db.count(t), 0) << t;
    // Emptying removes the rows but leaves the table and its columns in place.
    EXPECT_EQ(db.columns("Exceptions").size(), 10);
    EXPECT_EQ(db.typeOf("Sales", "ID"), FieldType::AutoInc);
}

TEST(LocalData, AliasFolderFollowsTheSwitch) {
    // Declared before the LocalData object and so destroyed after it, which means the folder
    // outlives the object that opened a file in it.
    testsupport::TempProgramFolder folder;
    EXPECT_EQ(AliasFolder(false), folder.path() + "Corvix32DB/");
    EXPECT_EQ(AliasFolder(true), folder.path() + "CXDB/");
    LocalData d(AliasFolder(true));
    // The database file is expected to exist after connecting, before any table is made.
    d.Connect();
    EXPECT_TRUE(QFile::exists(folder.path() + "CXDB/CorvixDB.db"));
}
