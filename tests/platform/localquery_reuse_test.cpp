// A query that runs the same texts again takes back the statements it
// compiled; what it writes is what a freshly compiled statement writes.
#include <gtest/gtest.h>

#include "platform/localtables.h"
#include "tests/support/tempfolder.h"

using namespace platform;

namespace {

struct Db {
    testsupport::TempProgramFolder folder;
    LocalDatabase db{"CorvixDB", folder.path() + "Corvix32DB/"};
    Db() { db.exec("CREATE TABLE tblR (ID INTEGER PRIMARY KEY, Name CHAR(10), Qty INTEGER)"); }
    QStringList rows() {
        LocalQuery q(db);
        q.add("select ID || '/' || coalesce(Name, '-') || '/' || coalesce(Qty, '-') from tblR order by ID");
        QStringList out;
        for (q.Open(); !q.eof(); q.Next()) out << q.field(0).toString();
        return out;
    }
};

void insert(LocalQuery& q, int id, const QVariant& name, const QVariant& qty) {
    q.clear();
    q.add("insert into tblR (ID, Name, Qty)");
    q.add("values (:ID, :Name, :Qty)");
    q.bind("ID", id);
    if (name.isValid()) q.bind("Name", name);
    if (qty.isValid()) q.bind(":Qty", qty);
    q.Prepare();
    q.ExecSQL();
    q.Close();
    q.UnPrepare();
}

} // namespace

TEST(LocalQueryReuse, NamesWithoutAValueRunAsNullEachTime) {
    Db d;
    LocalQuery q(d.db);
    insert(q, 1, "Cola", 3);
    insert(q, 2, QVariant(), 4);  // the earlier name must not come back
    insert(q, 3, "Tea", QVariant());
    EXPECT_FALSE(q.prepared());
    EXPECT_EQ(d.rows(), (QStringList{"1/Cola/3", "2/-/4", "3/Tea/-"}));
}

TEST(LocalQueryReuse, KeptStatementsFollowSchemaChangesAndNewConnections) {
    Db d;
    LocalQuery q(d.db);
    insert(q, 1, "Cola", 3);
    // The table made again with its columns in another order.
    d.db.exec("CREATE TABLE tblR2 (Qty INTEGER, Name CHAR(10), ID INTEGER PRIMARY KEY)");
    d.db.exec("INSERT INTO tblR2 (Qty, Name, ID) SELECT Qty, Name, ID FROM tblR");
    d.db.exec("DROP TABLE tblR");
    d.db.exec("ALTER TABLE tblR2 RENAME TO tblR");
    insert(q, 2, "Tea", 4);
    d.db.closeThreadConnection();
    insert(q, 3, "Milk", 5);
    EXPECT_EQ(d.rows(), (QStringList{"1/Cola/3", "2/Tea/4", "3/Milk/5"}));
}

TEST(LocalQueryReuse, AKeptStatementHoldsNoLock) {
    Db d;
    LocalQuery q(d.db);
    insert(q, 1, "Cola", 3);
    insert(q, 2, "Tea", 4);
    q.clear();
    q.add("select Name from tblR");
    q.Open();
    ASSERT_FALSE(q.eof());
    q.UnPrepare();  // put aside with a row still to come
    // Dropping a table fails while any statement on it is still running.
    EXPECT_NO_THROW(d.db.exec("DROP TABLE tblR"));
}
