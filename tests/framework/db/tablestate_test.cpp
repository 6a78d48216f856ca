// Table states and two-part keys on both engines.
#include <QProcess>
#include <set>

#include "framework/db/schema.h"
#include "framework/db/tablestate.h"
#include "tests/framework/db/dbfixture.h"

using namespace framework::db;

namespace {

class TableStateTest : public dbtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        DeclareFrameworkTables();
        ASSERT_TRUE(SetupBackOfficeSchema(*db_).ok);
        rec_.logs.clear();
    }
    int logged(const QString& part) const { return int(rec_.logs.filter(part).size()); }
};

TEST_P(TableStateTest, SetDirtyWritesOncePerFiveSecondsAndForcedWritesEachTime) {
    TTableStateManager& m = db_->TableStateManager();
    EXPECT_TRUE(m.SetDirty(QStringLiteral("tblClerk")));
    EXPECT_FALSE(m.SetDirty(QStringLiteral("tblClerk")));
    EXPECT_EQ(logged(QStringLiteral("update tblTABLESTATES set LastUpdate")), 2); // the row was made on the way
    rec_.logs.clear();
    EXPECT_TRUE(m.SetDirtyForced(QStringLiteral("tblClerk")));
    EXPECT_TRUE(m.SetDirtyForced(QStringLiteral("tblClerk")));
    EXPECT_EQ(logged(QStringLiteral("update tblTABLESTATES set LastUpdate")), 2);
    EXPECT_EQ(logged(QStringLiteral("insert into tblTABLESTATES")), 0);
}

TEST_P(TableStateTest, DirtyStaysUntilTheTableIsReadAgain) {
    auto other = MakeDirector(QStringLiteral("OTHER"));
    ASSERT_TRUE(other->Connect());
    TTableStateManager& mine = db_->TableStateManager();
    platform::TDateTime clock = mine.Now();
    mine.Now = [&] { return clock; };
    mine.SetClean(QStringLiteral("tblMedia"));
    // Nothing changed since the read: clean.
    clock += 6.0 / 86400;
    EXPECT_FALSE(mine.IsDirty(QStringLiteral("tblMedia")));
    // Another process changes the table a little later.
    other->TableStateManager().SetDirtyForced(QStringLiteral("tblMedia"));
    clock += 6.0 / 86400;
    rec_.logs.clear();
    EXPECT_TRUE(mine.IsDirty(QStringLiteral("tblMedia")));
    EXPECT_TRUE(mine.IsDirty(QStringLiteral("tblMedia")));
    EXPECT_EQ(logged(QStringLiteral("select LastUpdate from tblTABLESTATES")), 1);
    mine.SetClean(QStringLiteral("tblMedia"));
    EXPECT_FALSE(mine.IsDirty(QStringLiteral("tblMedia")));
}

TEST_P(TableStateTest, KeysComeInBlocksOfTheApplicationKey) {
    TTableStateManager& m = db_->TableStateManager();
    m.AppKeyLength = 3;
    EXPECT_EQ(m.GenerateTwoPartKeyID(QStringLiteral("tblTill")), QStringLiteral("         2001"));
    QString key;
    for (int i = 2; i <= 999; ++i)
        key = m.GenerateTwoPartKeyID(QStringLiteral("tblTill"));
    EXPECT_EQ(key, QStringLiteral("         2999"));
    EXPECT_EQ(m.GenerateTwoPartKeyID(QStringLiteral("tblTill")), QStringLiteral("         3001"));
    EXPECT_EQ(Raw(QStringLiteral("select KeyValue from tblTABLESTATES where TableName = 'tblTill'")).toInt(), 3);
    // A second director takes the next block, never one already taken.
    auto other = MakeDirector(QStringLiteral("OTHER"));
    other->TableStateManager().AppKeyLength = 3;
    EXPECT_EQ(other->TableStateManager().GenerateTwoPartKeyID(QStringLiteral("tblTill")), QStringLiteral("         4001"));
}

TEST_P(TableStateTest, TwoProcessesTakeKeysWithoutDuplicates) {
    Raw(QStringLiteral("create table tblKeyTest ( ID bigint primary key, Worker integer )"));
    const QStringList args{backend() == TBackend::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite"),
                           sqliteFile(), QStringLiteral("tblKeyTest"), QStringLiteral("5000"),
                           backend() == TBackend::PostgreSQL ? dbtest::PgTestDatabase() : QString()};
    QProcess a, b;
    a.start(QStringLiteral(DB_KEYWORKER), args);
    b.start(QStringLiteral(DB_KEYWORKER), args);
    ASSERT_TRUE(a.waitForFinished(120000));
    ASSERT_TRUE(b.waitForFinished(120000));
    EXPECT_EQ(a.exitCode(), 0) << a.readAllStandardError().toStdString();
    EXPECT_EQ(b.exitCode(), 0) << b.readAllStandardError().toStdString();
    EXPECT_EQ(a.readAllStandardOutput().trimmed(), QByteArray("duplicates=0 failures=0"));
    EXPECT_EQ(b.readAllStandardOutput().trimmed(), QByteArray("duplicates=0 failures=0"));
    EXPECT_EQ(Raw(QStringLiteral("select count(distinct ID) from tblKeyTest")).toInt(), 10000);
}

INSTANTIATE_TEST_SUITE_P(Engines, TableStateTest, DB_ENGINES);

TEST(TwoPartKey, AsStringPadsBothParts) {
    TTwoPartKey k;
    k.SetTblKeyLength(10);
    k.SetAppKeyLength(3);
    k.TblKey = 2;
    k.AppKey = 7;
    EXPECT_EQ(k.AsString(), QStringLiteral("         2007"));
    EXPECT_EQ(k.AppKeyMax, 999);
    EXPECT_EQ(k.TblKeyMax, 9999999999LL);
}

} // namespace
