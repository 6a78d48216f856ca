/*
 * Exercises the local table layer on real database files, each test working in its own temporary
 * folder. Most tests build a Fixture, change tblT through LocalTable, LocalQuery or plain exec,
 * and then read the result back by another route, so that a value held only in memory cannot pass
 * for a stored one. Failures are forced through the database's fault hook, which sees each
 * statement's SQL and refuses it by returning a non-empty text. The last tests need no tblT: they
 * check how the database file is opened and created, and how timestamps become text and are read
 * back.
 */
#include <gtest/gtest.h>

#include <thread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include "platform/localtables.h"
#include "tests/support/tempfolder.h"

using namespace platform;

namespace {

// The order of the members matters: db takes its path from folder, so folder has to be built
// first, and it is destroyed after db.
struct Fixture {
    testsupport::TempProgramFolder folder;
    LocalDatabase db{"CorvixDB", folder.path() + "Corvix32DB/"};
    Fixture() {
        LocalTable t(db, "tblT");
        // Name holds 5 characters, which the tests rely on: "alpha-long" comes back as "alpha".
        t.fieldDefs = {{"ID", FieldType::AutoInc, 0}, {"Name", FieldType::Char, 5}, {"Qty", FieldType::Integer, 0},
                       {"Limit", FieldType::Float, 0}, {"At", FieldType::TimeStamp, 0}};
        // The primary index has an empty name and is looked up as findIndex(""). The second index
        // shares its name with the column it covers.
        t.indexDefs = {{"", "ID", ixPrimary | ixUnique}, {"Name", "Name", ixCaseInsensitive}};
        t.createTable();
    }
    // Reads with a query of its own instead of a LocalTable, so it shows what has been written and
    // not a table's pending changes. Ordering by ID gives the rows in the order they were
    // inserted.
    QStringList names() {
        LocalQuery q(db);
        q.add("select Name from tblT order by ID");
        q.Open();
        QStringList out;
        for (; !q.eof(); q.Next()) out << q.field("Name").toString();
        return out;
    }
};

} // namespace

TEST(LocalTables, DefinitionsRoundTripThroughTheFile) {
    Fixture f;
    LocalTable t(f.db, "tblT");
    ASSERT_TRUE(t.exists());
    // This t was given no definitions, so everything checked below comes from these two loads.
    t.loadFieldDefs();
    t.loadIndexDefs();
    ASSERT_EQ(t.fieldDefs.size(), 5);
    EXPECT_EQ(t.fieldDefs[0].type, FieldType::AutoInc);
    EXPECT_EQ(t.fieldDefs[1].type, FieldType::Char);
    EXPECT_EQ(t.fieldDefs[1].size, 5);
    EXPECT_EQ(t.fieldDefs[3].name, "Limit");
    EXPECT_EQ(t.fieldDefs[4].type, FieldType::TimeStamp);
    // The index was created as "Name"; finding it as "name" shows that the lookup ignores case.
    ASSERT_TRUE(t.findIndex("name"));
    EXPECT_EQ(t.findIndex("Name")->options, ixCaseInsensitive);
    EXPECT_TRUE(t.findIndex(""));
    EXPECT_FALSE(t.findIndex("Qty"));
    EXPECT_FALSE(LocalTable(f.db, "tblNone").exists());
}

TEST(LocalTables, CursorAppendsEditsLocatesAndDeletes) {
    Fixture f;
    LocalTable t(f.db, "tblT");
    t.open();
    const QDateTime at(QDate(2004, 3, 5), QTime(14, 7, 9));
    for (const char* n : {"alpha-long", "beta", "gamma"}) {
        t.append();
        t.setField("Name", n);
        t.setField("Qty", 3);
        t.setField("At", at);
        t.post();
    }
    // After the third post the cursor still stands on the row just added, so its ID can be read
    // without a locate.
    EXPECT_EQ(t.field("ID").toInt(), 3);  // the table numbers the rows
    EXPECT_EQ(f.names(), (QStringList{"alpha", "beta", "gamma"}));  // cut to the column's size
    // All the listed fields must match. Qty is 3 in every row, so Name decides, and the cursor
    // moves to beta, the row that the edit below changes.
    ASSERT_TRUE(t.locate({"Name", "Qty"}, {"beta", 3}));
    EXPECT_EQ(t.field("ID").toInt(), 2);
    t.edit();
    t.setField("Limit", 2.5);
    t.post();
    EXPECT_FALSE(t.locate({"Name"}, {"delta"}));
    ASSERT_TRUE(t.locate({"ID"}, {1}));
    t.deleteRow();
    // Reopening makes the checks read stored values. With row 1 deleted, beta (ID 2) and gamma (ID
    // 3) remain, and open stands on the first of them.
    t.close();
    t.open();
    EXPECT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.field("Name").toString(), "beta");
    EXPECT_DOUBLE_EQ(t.field("Limit").toDouble(), 2.5);
    EXPECT_EQ(timestampFromText(t.field("At").toString()), at);
    t.edit();
    t.setField("Name", "zzz");
    t.cancel();
    EXPECT_EQ(t.field("Name").toString(), "beta");
}

TEST(LocalTables, FilterKeepsMatchingRows) {
    Fixture f;
    f.db.exec("insert into tblT (Name, Qty) values ('a', 1), ('b', 5), ('c', 9)");
    LocalTable t(f.db, "tblT");
    // The filter receives the table itself, positioned on the row in question. Of the quantities
    // 1, 5 and 9 only the last two exceed 2.
    t.setFilter([](const LocalTable& row) { return row.field("Qty").toInt() > 2; });
    t.open();
    QStringList seen;
    for (t.first(); !t.eof(); t.next()) seen << t.field("Name").toString();
    EXPECT_EQ(seen, (QStringList{"b", "c"}));
}

TEST(LocalTables, CachedUpdatesApplyTogetherOrNotAtAll) {
    Fixture f;
    f.db.exec("insert into tblT (Name, Qty) values ('a', 1)");
    LocalTable t(f.db, "tblT");
    t.setCachedUpdates(true);
    t.open();
    t.edit();
    t.setField("Qty", 2);
    t.post();
    t.append();
    t.setField("Name", "new");
    t.post();
    t.edit();  // an edit of the row not yet written
    t.setField("Qty", 7);
    t.post();
    // Each post counts as one update: the edit of "a", the insert of "new", and the later edit of
    // "new", which is not merged into its insert.
    EXPECT_EQ(t.pendingUpdates(), 3);
    EXPECT_EQ(f.names(), QStringList{"a"});  // nothing written yet

    int updates = 0;
    // The counter rises only for statements starting with UPDATE, because && stops early for
    // others. The updates run as UPDATE a, INSERT new, UPDATE new, so the refusal hits the third
    // statement, when two have already succeeded and must be undone.
    f.db.setFaultHook([&](const QString& sql) { return sql.startsWith("UPDATE") && ++updates == 2 ? QString("forced") : QString(); });
    EXPECT_THROW(t.applyUpdates(), LocalTableError);
    EXPECT_EQ(f.names(), QStringList{"a"});  // the insert went back too
    EXPECT_EQ(t.pendingUpdates(), 3);
    f.db.setFaultHook(nullptr);
    // The failed attempt kept its three updates, so the same call can simply be repeated once the
    // hook is gone.
    t.applyUpdates();
    EXPECT_EQ(t.pendingUpdates(), 0);
    LocalQuery q(f.db);
    q.add("select Name || ':' || Qty from tblT order by ID");
    q.Open();
    QStringList rows;
    for (; !q.eof(); q.Next()) rows << q.field(0).toString();
    EXPECT_EQ(rows, (QStringList{"a:2", "new:7"}));
}

TEST(LocalTables, QueryBindsTextAndReportsRowsAffected) {
    Fixture f;
    LocalQuery q(f.db);
    // Limit is an SQL keyword, so as a column name it has to be quoted in handwritten SQL.
    q.add("insert into tblT (Name, \"Limit\")");
    q.add("values (:n, :l)");
    // The value contains both kinds of quote and is exactly 5 characters long, so it fits Name
    // uncut. Binding keeps it out of the SQL text, where the single quote would end a literal.
    q.bind("n", "O'Br\"");
    q.bind("l", 1500.0);
    q.Prepare();
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    EXPECT_EQ(q.lastInsertId().toInt(), 1);
    q.clear();
    // No Prepare call comes before this ExecSQL, unlike the insert above: executing an unprepared
    // query works too.
    q.add("update tblT set Qty = 4 where Name = :n");
    q.bind("n", "O'Br\"");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 1);
    q.clear();
    q.add("select * from tblNothing");
    EXPECT_THROW(q.Open(), LocalTableError);
    q.UnPrepare();
    EXPECT_FALSE(q.prepared());
    EXPECT_EQ(f.names(), QStringList{"O'Br\""});
}

TEST(LocalTables, TransactionRollsBackUnlessCommitted) {
    Fixture f;
    {
        // Leaving the block without commit() lets the destructor roll the insert back.
        LocalTransaction t(f.db);
        f.db.exec("insert into tblT (Name) values ('x')");
    }
    EXPECT_TRUE(f.names().isEmpty());
    {
        LocalTransaction outer(f.db);
        f.db.exec("insert into tblT (Name) values ('y')");
        {
            // The inner transaction ends uncommitted and takes only 'z' with it; 'y', written
            // before it began, is still there for the outer commit.
            LocalTransaction inner(f.db);
            f.db.exec("insert into tblT (Name) values ('z')");
        }
        outer.commit();
    }
    EXPECT_EQ(f.names(), QStringList{"y"});
}

TEST(LocalTables, SchemaChangesKeepRows) {
    Fixture f;
    f.db.exec("insert into tblT (Name, Qty) values ('a', 1), ('b', 2)");
    LocalTable t(f.db, "tblT");
    t.addColumn({"Extra", FieldType::Float, 0});
    t.createIndex("Qty", "Qty");
    t.loadIndexDefs();
    ASSERT_TRUE(t.findIndex("Qty"));
    EXPECT_EQ(t.findIndex("Qty")->options, 0);
    t.dropIndex("Qty");
    t.dropColumn("Extra");
    t.loadIndexDefs();
    EXPECT_FALSE(t.findIndex("Qty"));
    LocalTable copy(f.db, "TempT");
    // TempT does not exist yet and is given no definitions here: the batch copy creates the table
    // as well as filling it.
    copy.batchCopyFrom(t);
    EXPECT_EQ(copy.exists(), true);
    copy.open();
    EXPECT_EQ(copy.recordCount(), 2);
    // Creating a table that exists replaces it with an empty one.
    copy.close();
    copy.createTable();
    copy.open();
    EXPECT_EQ(copy.recordCount(), 0);
    copy.appendRowsFrom(t);
    // copy is still open from the check above. Opening it again makes the count include the two
    // appended rows.
    copy.open();
    EXPECT_EQ(copy.recordCount(), 2);
}

// Making a table runs its statements together: one the engine or the
// fault hook refuses leaves the table it was to replace as it was, rows
// and indexes, and the error names the refusal.
TEST(LocalTables, ATableMadeAgainIsMadeWholeOrNotAtAll) {
    struct Case {
        const char* what;
        // Names the field that follows Code. Passing "Code" again produces the duplicate column.
        const char* secondField;
        bool hookRefusesIndex;
        const char* error;  // nullptr: made
    };
    const Case cases[] = {
        {"a field named twice, refused by the engine", "Code", false, "duplicate column name: Code"},
        {"the index refused by the hook", "Qty", true, "refused"},
        {"made", "Qty", false, nullptr},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.db.exec("insert into tblT (Name, Qty) values ('kept', 1)");
        LocalTable t(f.db, "tblT");
        // The new layout has neither the field nor the index called Name, but does have Code and
        // Other, so the checks below can tell the old table from the new one.
        t.fieldDefs = {{"ID", FieldType::Integer, 0}, {"Code", FieldType::Char, 8}, {c.secondField, FieldType::Integer, 0}};
        t.indexDefs = {{"", "ID", ixPrimary | ixUnique}, {"Other", "Code", 0}};
        // An index can only be created once its table exists, so this refusal comes after the new
        // table was made, and that work has to be undone.
        if (c.hookRefusesIndex)
            f.db.setFaultHook([](const QString& sql) { return sql.startsWith("CREATE INDEX") ? QString("refused") : QString(); });
        if (c.error) {
            try {
                t.createTable();
                ADD_FAILURE() << c.what;
            } catch (const LocalTableError& e) {
                EXPECT_TRUE(e.message().contains(c.error)) << c.what << ": " << e.message().toStdString();
            }
        } else {
            t.createTable();
        }
        f.db.setFaultHook(nullptr);
        // A fresh object is needed because t still holds the new definitions assigned above, even
        // when createTable failed.
        LocalTable disk(f.db, "tblT");
        disk.loadFieldDefs();
        disk.loadIndexDefs();
        if (c.error) {
            EXPECT_EQ(f.names(), QStringList{"kept"}) << c.what;
            EXPECT_TRUE(disk.findField("Name")) << c.what;
            EXPECT_TRUE(disk.findIndex("Name")) << c.what;
            EXPECT_FALSE(disk.findIndex("Other")) << c.what;
        } else {
            EXPECT_FALSE(disk.findField("Name"));
            EXPECT_TRUE(disk.findField("Code"));
            EXPECT_TRUE(disk.findIndex("Other"));
            EXPECT_FALSE(disk.findIndex("Name"));
            disk.open();
            EXPECT_EQ(disk.recordCount(), 0);
        }
    }
}

TEST(LocalTables, EveryThreadHasItsOwnConnection) {
    Fixture f;
    // The connection belongs to the calling thread, so the same call on the worker yields another
    // name.
    const QString mine = f.db.connection().connectionName();
    QString theirs;
    std::thread worker([&] {
        theirs = f.db.connection().connectionName();
        f.db.exec("insert into tblT (Name) values ('w')");
        // Has to run on the worker itself, since it closes the calling thread's connection. It
        // also removes the name from Qt's list, as the last check shows.
        f.db.closeThreadConnection();
    });
    worker.join();
    EXPECT_NE(mine, theirs);
    EXPECT_TRUE(theirs.startsWith("CorvixDB"));
    EXPECT_EQ(f.names(), QStringList{"w"});
    EXPECT_FALSE(QSqlDatabase::contains(theirs));
}

TEST(LocalDatabaseFile, ADamagedFileIsNamedWithItsConsequenceAndKept) {
    testsupport::TempProgramFolder folder;
    const QByteArray junk = QByteArray("not a database at all, ") + QByteArray(4096, '\x5a');
    QDir().mkpath(folder.file("Corvix32DB"));
    folder.write("Corvix32DB/CorvixDB.db", junk);
    // Constructed outside the try block: the file is not opened until connection() is called, and
    // that is where the error is thrown.
    LocalDatabase db{"CorvixDB", folder.path() + "Corvix32DB/"};
    try {
        db.connection();
        ADD_FAILURE() << "a damaged file opened";
    } catch (const LocalTableError& e) {
        const QString text = QString::fromLocal8Bit(e.what());
        EXPECT_TRUE(text.contains(folder.file("Corvix32DB/CorvixDB.db"))) << text.toStdString();
        EXPECT_TRUE(text.contains("the program runs without local tables")) << text.toStdString();
    }
    // Comparing every byte shows that the failed open neither repaired, emptied nor replaced the
    // file.
    EXPECT_EQ(folder.read("Corvix32DB/CorvixDB.db"), junk);
}

TEST(LocalDatabaseFile, ANewFileIsOwnerOnly) {
    testsupport::TempProgramFolder folder;
    LocalDatabase db{"CorvixDB", folder.path() + "Fresh/"};
    db.exec("create table t (a integer)");
    // In Qt's permission flags 0x0070 is the group's and 0x0007 everyone else's read, write and
    // execute, so a zero result leaves access to the owner alone. The folder, also created by the
    // first use, is held to the same rule.
    EXPECT_EQ(QFile::permissions(db.filePath()) & 0x0077, 0);
    EXPECT_EQ(QFileInfo(folder.file("Fresh")).permissions() & 0x0077, 0);
}

// Whole seconds, or milliseconds when there are any; years of four digits
// zero-padded, and the others as the date's own text gives them.
TEST(LocalTimestamps, StoredFormsAreWritten) {
    // The UTC case gives the same text as local time: the clock reading is written unconverted and
    // without a zone mark. A null timestamp becomes an empty string.
    const struct {
        QDateTime at;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45)), "2024-03-05 14:30:45"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45, 120)), "2024-03-05 14:30:45.120"},
        {QDateTime(QDate(2024, 12, 31), QTime(9, 5, 0, 7)), "2024-12-31 09:05:00.007"},
        {QDateTime(QDate(1, 1, 1), QTime(0, 0)), "0001-01-01 00:00:00"},
        {QDateTime(QDate(999, 2, 3), QTime(1, 2, 3, 999)), "0999-02-03 01:02:03.999"},
        {QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)), "9999-12-31 23:59:59.999"},
        {QDateTime(QDate(10000, 1, 2), QTime(3, 4, 5)), "10000-01-02 03:04:05"},
        {QDateTime(QDate(-44, 3, 15), QTime(12, 0)), "-0044-03-15 12:00:00"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45), Qt::UTC), "2024-03-05 14:30:45"},
        {QDateTime(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::timestampText(c.at), QString::fromLatin1(c.text)) << c.text;
}

TEST(LocalTimestamps, StoredFormsAndOthersReadBack) {
    // Either a space or a T may separate date and time. An impossible date (30 February), an hour
    // of 24, a stray letter or an empty text gives an invalid QDateTime instead of a corrected
    // value.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2024-03-05 14:30:45", QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45))},
        {"2024-03-05 14:30:45.120", QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45, 120))},
        {"2024-03-05T14:30:45", QDateTime(QDate(2024, 3, 5), QTime(14, 30, 45))},
        {"2024-02-30 14:30:45", QDateTime()},
        {"2024-03-05 24:30:45", QDateTime()},
        {"2024-03-05 14:3x:45", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::timestampFromText(QString::fromLatin1(c.text)), c.expected) << c.text;
}
