// The GLOBAL back-office connection on both engines: settings, start-up
// dialogue and version rule, the wrappers' T-SQL texts, the query bodies,
// the text copy's masked password and the schema set-up.
#include <clocale>
#include <QDate>
#include <QLocale>

#include "framework/db/procedures.h"
#include "framework/db/schema.h"
#include "framework/db/tablestate.h"
#include "framework/db/zavaruviager.h"
#include "platform/settings.h"
#include "tests/framework/db/dbfixture.h"

using namespace framework::db;

namespace {

const QString kPassword = QStringLiteral("Pa55'word!");

// Every test here runs once per engine. db_ is the fixture's own connection, ds_ the object under
// test, which finds its database only through the stored settings. rec_ collects the log lines,
// message boxes and questions, and its answer field replies to the questions.
class BackOfficeTest : public dbtest::EngineTest {
protected:
    // The order matters: the base class provides the database and the recorder, and the tables
    // must be declared before the schema set-up that creates them. The settings are written before
    // ds_ is made, and the logs are cleared last so a test sees only its own lines.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterFrameworkProcedures();
        RegisterFrameworkQueries();
        DeclareFrameworkTables();
        ASSERT_TRUE(SetupBackOfficeSchema(*db_).ok);
        writeSettings();
        ds_ = std::make_unique<TdsdZavarUviager>();
        rec_.logs.clear();
    }
    // ds_ goes first, while the database and the recorder of the base class that it works with
    // still exist.
    void TearDown() override {
        ds_.reset();
        EngineTest::TearDown();
    }
    // Writes the machine-wide settings for the engine of this run. The password is stored
    // encrypted, the form the connection code expects to read.
    void writeSettings() {
        auto& m = platform::SettingsStore::machine();
        if (backend() == TBackend::SQLite) {
            m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
            m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
            m.writeString(kPalomirKey, QStringLiteral("File"), sqliteFile());
            m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("backoffice"));
            m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
            m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(kPassword));
        } else {
            const auto pg = dbtest::Pg();
            m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
            // Host and port travel in one value, joined by a colon.
            m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("%1:%2").arg(pg->host).arg(pg->port));
            m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), dbtest::PgTestDatabase());
            m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), pg->user);
            m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), Encrypt(pg->password));
        }
    }
    // Only updates, so the Version row must already exist; after the row is deleted this changes
    // nothing. The value goes into the statement unescaped, so keep quotes out of it.
    void setVersion(const QString& v) {
        Raw(QStringLiteral("update tblPROPERTIES set Value = '%1' where Description = 'Version'").arg(v));
    }
    // The T-SQL text a call logged.
    QString lastStatement() const {
        // Searches from the newest line back for a database entry that carries SQL. The text
        // starts 8 characters on when the marker has a colon, since that marker is 8 long, and 6
        // characters on otherwise. The last character belongs to the log line, not to the
        // statement, and is cut off.
        for (qsizetype i = rec_.logs.size() - 1; i >= 0; --i) {
            const QString& l = rec_.logs[i];
            const qsizetype at = l.indexOf(QLatin1String("] SQL"));
            if (l.startsWith(QLatin1String("DB|")) && at > 0)
                return l.mid(at + (l.mid(at).startsWith(QLatin1String("] SQL : ")) ? 8 : 6)).chopped(1);
        }
        // With nothing logged the result is empty, so a comparison with an expected statement
        // fails.
        return {};
    }
    std::unique_ptr<TdsdZavarUviager> ds_;
};

TEST_P(BackOfficeTest, GlobalIsBuiltFromTheSettings) {
    TQtDatabaseDirector* g = ds_->Global();
    // Stops here on null, because the lines below go through the pointer.
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->IDGenerationKind, TIDGenerationType::itTwoPartKey);
    EXPECT_EQ(g->TableTracking, TServerSyncType::syTableState);
    EXPECT_EQ(g->TableStateManager().AppKeyLength, 3);
    // A good start-up connects, accepts the version and finds or makes the workstation row, all
    // without a message box.
    EXPECT_TRUE(ds_->InitialiseConnection());
    EXPECT_TRUE(rec_.boxes.isEmpty()) << rec_.boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(ds_->SystemWorkstationID(), 0);
    // The workstation row is found again, not made twice.
    TdsdZavarUviager again;
    // A second object on the same settings has to arrive at the same workstation ID, which a
    // second inserted row would not give.
    EXPECT_TRUE(again.InitialiseConnection());
    EXPECT_EQ(again.SystemWorkstationID(), ds_->SystemWorkstationID());
    for (const QString& l : rec_.logs)
        EXPECT_FALSE(l.contains(kPassword)) << l.toStdString();
}

TEST_P(BackOfficeTest, VersionRule) {
    const QString question = QStringLiteral("Database version %1 detected.  This application requires version 2.4.0 and may not perform correctly.  Do you wish to continue?");
    // Holds the reply the recorder gives, the expected result, and the exact questions and boxes.
    // The rows that ask nothing use false as the reply, so the true results for 2.4.0 and 2.4.7
    // cannot come from it. The third part of the version is free; 2.4 without it and 2.5.0 both
    // ask, and then the reply decides. An empty version and 0.9.1 are refused with a box and no
    // question.
    struct Case {
        QString version;
        bool answer, result;
        QStringList questions, boxes;
    } cases[] = {
        {QStringLiteral("2.4.0"), false, true, {}, {}},
        {QStringLiteral("2.4.7"), false, true, {}, {}},
        {QStringLiteral("2.4"), true, true, {question.arg(QStringLiteral("2.4"))}, {}},
        {QStringLiteral("2.5.0"), false, false, {question.arg(QStringLiteral("2.5.0"))}, {}},
        {QStringLiteral(""), false, false, {}, {QStringLiteral("Could not detect database version.  Please check your database connection or obtain an updated database.")}},
        {QStringLiteral("0.9.1"), false, false, {}, {QStringLiteral("Beta database version detected.  Please obtain and install database version 1.0.0.")}},
    };
    // The version is read from the database, so the connection must be open before the loop.
    ASSERT_TRUE(ds_->Global()->Connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString());
        setVersion(c.version);
        // Both lists are emptied for each case, since they are compared whole and would otherwise
        // still hold the entries of the case before.
        rec_.questions.clear();
        rec_.boxes.clear();
        rec_.answer = c.answer;
        EXPECT_EQ(ds_->ValidateDatabaseVersion(), c.result);
        EXPECT_EQ(rec_.questions, c.questions);
        EXPECT_EQ(rec_.boxes, c.boxes);
    }
    // A missing row is not the same as an empty value: it reads as 0.9.0. This stays last because
    // setVersion cannot bring the row back.
    Raw(QStringLiteral("delete from tblPROPERTIES"));
    EXPECT_EQ(ds_->DatabaseVersion(), QStringLiteral("0.9.0"));
}

TEST_P(BackOfficeTest, ThreeFailedConnectionsShowThreeBoxes) {
    auto& m = platform::SettingsStore::machine();
    // Each engine gets a target that fails at once: a file in a folder that does not exist, or a
    // local port where no server is expected.
    if (backend() == TBackend::SQLite)
        m.writeString(kPalomirKey, QStringLiteral("File"), folder_->file(QStringLiteral("no/such/folder/x.sqlite")));
    else
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("127.0.0.1:1"));
    // A fresh object is made after the settings have changed, so it does not carry over a
    // connection set up from the good ones.
    TdsdZavarUviager ds;
    // Every question is answered with yes, so it is the limit of three attempts that ends the
    // start-up, not a refusal.
    rec_.answer = true; // start the server, re-enter the settings
    EXPECT_FALSE(ds.InitialiseConnection());
    // filter keeps the entries that contain the text, so other boxes may appear in between without
    // upsetting the count.
    EXPECT_EQ(rec_.boxes.filter(QStringLiteral("Error: Could not connect to the Global Database ")).size(), 3);
    EXPECT_EQ(rec_.questions.filter(QStringLiteral("Retry connection?")).size(), 0);
    for (const QString& b : rec_.boxes)
        EXPECT_FALSE(b.contains(kPassword));
}

TEST_P(BackOfficeTest, DamagedSettingsFailConnectWithoutShowingThem) {
    // These characters cannot be the output of Encrypt, so reading the password back fails.
    platform::SettingsStore::machine().writeString(kPalomirKey, QStringLiteral("DatabasePassword"), QString::fromUtf8("\u20ac\u20ac"));
    TdsdZavarUviager ds;
    // Global still returns an object when the settings cannot be read. The failure shows in
    // Connect and LastError, so callers can use the pointer and must check the result.
    EXPECT_FALSE(ds.Global()->Connect());
    EXPECT_TRUE(ds.Global()->LastError.contains(QStringLiteral("damaged")));
    // The same holds for a backend name the program does not know: connecting fails, and a query
    // returns false instead of running.
    platform::SettingsStore::machine().writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("Paradox"));
    TdsdZavarUviager other;
    EXPECT_FALSE(other.Global()->Connect());
    EXPECT_FALSE(other.ExecuteQuery(QStringLiteral("select 1")));
}

TEST_P(BackOfficeTest, WrapperTexts) {
    // Both the C library and Qt are switched to German, where 0.1 prints as 0,1 and month names
    // differ. Any wrapper that formats through either locale would then produce a different
    // statement.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    platform::TDateTime when = 0;
    platform::encodeDate(2026, 1, 14, when);
    platform::TDateTime tod = 0;
    platform::encodeTime(13, 5, 9, 0, tod);
    // The date and the time of day add up to 14 January 2026, 13:05:09, which the expected texts
    // below contain.
    when += tod;
    TdsdZavarUviager& d = *ds_;
    // Ten different values, so the text shows where each one lands: the statement lists 9 before 7
    // and 8.
    const qint64 ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Pairs the procedure a wrapper runs with the call and the exact text logged. The order and
    // the values are not always those of the call: the transaction insert moves 2.5 to third place
    // and writes it as 2.50, and the price level row sends 4.5, which is 3 times 1.5.
    // sp_tblStock_AvgAdj gets a closing 1 that the caller does not pass. Blanks and semicolons
    // count as well.
    struct Case {
        QString proc;
        std::function<void()> call;
        QString text;
    } cases[] = {
        {QStringLiteral("sp_tblTillUpdate_AddTill"), [&] { d.StoredProc_sp_tblTillUpdate_AddTill(5, 3, QString()); }, QStringLiteral("execute sp_tblTillUpdate_AddTill 5 , 3 , '' ; ")},
        {QStringLiteral("sp_tblTillUpdate_Add"), [&] { d.StoredProc_sp_tblTillUpdate_Add(1, QStringLiteral("O'Neil")); }, QStringLiteral("execute sp_tblTillUpdate_Add 1 , 'O''Neil' ; ")},
        {QStringLiteral("sp_tblEventLocationStock_StartQtyPost"), [&] { d.StoredProc_sp_tblEventLocationStock_StartQtyPost(1, 2, 3, 0.1); }, QStringLiteral("execute sp_tblEventLocationStock_StartQtyPost 1 , 2 , 3 , 0.1 ; ")},
        {QStringLiteral("sp_tblEventLocationTillStock_PriceLevelAdj2"), [&] { d.StoredProc_sp_tblEventLocationTillStock_PriceLevelAdj(1, 2, 3, 4, 5, 3, 1.5, 0, -2, 0.25); }, QStringLiteral("execute sp_tblEventLocationTillStock_PriceLevelAdj2 1 , 2 , 3 , 4 , 5 , 3 , 4.5 , 0 , -2 , 0.25 ; ")},
        {QStringLiteral("sp_tblCapturedSaleNewTransaction_Insert"), [&] { d.StoredProc_sp_tblCapturedSaleNewTransaction_Insert(9, 8, 7, 6, 2.5, 0.1); }, QStringLiteral("DECLARE @a integer; execute @a = sp_tblCapturedSaleNewTransaction_Insert 9, 8, 2.50, 7, 6, 0.1 ; select @a as ID")},
        {QStringLiteral("sp_tblTillOnline_Add"), [&] { d.StoredProc_sp_tblTillOnline_Add(7, 2, when); }, QStringLiteral("execute sp_tblTillOnline_Add 7 , '14 Jan 2026 13:05:09' , 2 ; ")},
        {QStringLiteral("sp_Log"), [&] { d.StoredProc_sp_Log(QStringLiteral("a"), QStringLiteral("b")); }, QStringLiteral("execute sp_Log 'a','b';")},
        {QStringLiteral("sp_tblStock_AvgAdj"), [&] { d.StoredProc_sp_tblStock_AvgAdj(4, 1.25, 2); }, QStringLiteral("execute sp_tblStock_AvgAdj 4 , 1.25 , 2 , 1")},
        {QStringLiteral("sp_tblRepEventLocationStock_Generate"), [&] { d.StoredProc_sp_tblRepEventLocationStock_Generate(QStringLiteral("1,2"), QString()); }, QStringLiteral("execute sp_tblRepEventLocationStock_Generate '1,2', '' ; ")},
        {QStringLiteral("sp_ArchiveMoveEventByEventID"), [&] { d.StoredProc_sp_ArchiveMoveEventByEventID(QStringLiteral("db"), QStringLiteral("x"), 12, when, when, true); }, QStringLiteral("execute sp_ArchiveMoveEventByEventID 'db' , 'x' , '12' , '14 Jan 2026 13:05:09' , '14 Jan 2026 13:05:09' , 1")},
        {QStringLiteral("sp_ArchiveMoveEventDataByCutoffExtra"), [&] { d.StoredProc_sp_ArchiveMoveEventDataByCutoffExtra(QStringLiteral("a"), QStringLiteral("b"), when, when, ten); }, QStringLiteral("sp_ArchiveMoveEventDataByCutoffExtra 'a' , 'b' , '14 Jan 2026 13:05:09' , '14 Jan 2026 13:05:09' , 1 , 2 , 3 , 4 , 5 , 6 , 9 , 7 , 8 , 10")},
        {QStringLiteral("sp_tblCapturedSale_Next"), [&] { d.StoredProc_sp_tblCapturedSale_Next(); }, QStringLiteral("execute sp_tblCapturedSale_Next ;")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.proc.toStdString());
        RegisterProcedure(c.proc, [](TProcContext&, const TSqlValues&) { return TRows{}; });
        // Cleared so that lastStatement cannot find the text of an earlier case.
        rec_.logs.clear();
        c.call();
        EXPECT_EQ(lastStatement(), c.text);
    }
    // Both locales belong to the whole process. Left in German, they would change the number and
    // date forms of the tests that follow.
    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_ALL, "C");
}

TEST_P(BackOfficeTest, IdCallsReadTheirIDColumn) {
    // Three shapes of result are set up: a row whose ID is null, a result with the column but no
    // row, and an ID worked out from the first argument.
    RegisterProcedure(QStringLiteral("sp_tblCapturedSaleNewItem_Insert"), [](TProcContext&, const TSqlValues&) { return SingleValue(QStringLiteral("ID"), QVariant()); });
    RegisterProcedure(QStringLiteral("sp_tblEventLocationTillStock_GetIDSingle"), [](TProcContext&, const TSqlValues&) { return TRows{{QStringLiteral("ID")}, {}}; });
    RegisterProcedure(QStringLiteral("sp_tblCapturedSaleNewTransaction_Insert"), [](TProcContext&, const TSqlValues& a) { return SingleValue(QStringLiteral("ID"), a[0].value.toLongLong() * 10); });
    // A null ID reads as 0.
    EXPECT_EQ(ds_->StoredProc_sp_tblCapturedSaleNewItem_Insert(1, 2, 3, 4, 1, 2, 3, 4, 5, QStringLiteral("x"), 6), 0);
    // With no row at all this wrapper answers 1, its own fallback, so 1 does not prove that a row
    // was found.
    EXPECT_EQ(ds_->StoredProc_sp_tblEventLocationTillStock_GetIDSingle(1, 2, 3, 4), 1);
    // 42 times 10 gives 420, which shows both that the first argument reaches the procedure and
    // that its ID comes back.
    EXPECT_EQ(ds_->StoredProc_sp_tblCapturedSaleNewTransaction_Insert(42, 0, 0, 0, 0, 0), 420);
    // A procedure no unit provides: false, reported, never true.
    rec_.boxes.clear();
    // The schema and query set-up do not register this procedure, so the call has to fail visibly.
    EXPECT_FALSE(ds_->StoredProc_sp_tblSale_GroupSales());
    EXPECT_EQ(rec_.boxes, QStringList{QStringLiteral("procedure sp_tblSale_GroupSales is not provided")});
}

TEST_P(BackOfficeTest, QueryBodies) {
    Raw(QStringLiteral("create table tblCashroom ( ID integer primary key, EventID integer, LocationID integer, TillID integer, DropNumber integer )"));
    // With no drop recorded, numbering starts at 1. Once drop 4 exists for the same event,
    // location and till, the next number is 5.
    EXPECT_EQ(ds_->Query_tblCashroom_GetDropNumber(1, 2, 3), 1);
    Raw(QStringLiteral("insert into tblCashroom values ( 1, 1, 2, 3, 4 )"));
    EXPECT_EQ(ds_->Query_tblCashroom_GetDropNumber(1, 2, 3), 5);

    Raw(QStringLiteral("create table tblMedia ( ID integer primary key, LogicalID integer )"));
    Raw(QStringLiteral("create table tblSaleTransaction ( ID integer primary key, SaleID integer, MediaID integer, Amount double precision )"));
    // Two media with different logical IDs: sale 10 has 1.00 on the first and 11.00 on the second,
    // while sale 11 has an amount on the first only.
    Raw(QStringLiteral("insert into tblMedia values ( 1, 65503 )"));
    Raw(QStringLiteral("insert into tblMedia values ( 2, 65524 )"));
    Raw(QStringLiteral("insert into tblSaleTransaction values ( 1, 10, 1, 1.00 )"));
    Raw(QStringLiteral("insert into tblSaleTransaction values ( 2, 10, 2, 11.00 )"));
    Raw(QStringLiteral("insert into tblSaleTransaction values ( 3, 11, 1, 5.00 )"));
    // The amount that matches is the difference, 11.00 - 1.00 = 10.00. One cent off still matches,
    // five cents do not.
    EXPECT_TRUE(ds_->Query_tblSaleTransaction_CCMatch(10, 10.00));
    EXPECT_TRUE(ds_->Query_tblSaleTransaction_CCMatch(10, 10.01));
    EXPECT_FALSE(ds_->Query_tblSaleTransaction_CCMatch(10, 10.05));
    // Sale 11 has no amount on the second medium, so even its difference of -5.00 is no match.
    // Sale 12 has no rows, and an amount of 0 does not match either.
    EXPECT_FALSE(ds_->Query_tblSaleTransaction_CCMatch(11, -5.00));
    EXPECT_FALSE(ds_->Query_tblSaleTransaction_CCMatch(12, 0));

    Raw(QStringLiteral("create table tblEvent ( ID integer primary key, ProgressStateID integer )"));
    // No open event gives an empty text, not a 0 or a lone comma, so check for that before putting
    // the list into a statement.
    EXPECT_EQ(ds_->Query_tblEvent_OpenEventIDs(), QString());
    for (const char* row : {"(4, 1)", "(5, 2)", "(9, 1)"})
        Raw(QStringLiteral("insert into tblEvent values %1").arg(QLatin1String(row)));
    // Only the events in state 1 are listed; event 5 is in state 2 and stays out.
    EXPECT_EQ(ds_->Query_tblEvent_OpenEventIDs(), QStringLiteral("4, 9"));

    // The closing bracket in the name is the character that ends a T-SQL bracketed name, so it
    // tests the quoting.
    Raw(QStringLiteral("create table \"odd]name\" ( ID integer primary key )"));
    Raw(QStringLiteral("insert into \"odd]name\" values ( 1 )"));
    Raw(QStringLiteral("insert into \"odd]name\" values ( 2 )"));
    rec_.logs.clear();
    EXPECT_EQ(ds_->Query_TABLEROWS(QStringLiteral("odd]name")), 2);
    // The logged T-SQL doubles the bracket inside the name. The engine itself needs its own
    // quoting, and the count of 2 shows that the right table was reached.
    EXPECT_EQ(lastStatement(), QStringLiteral("select count(ID) as Rows from [odd]]name]"));
    EXPECT_EQ(ds_->Query_TABLEROWS(QStringLiteral("tblEvent")), 3);
}

TEST_P(BackOfficeTest, TextCopyNeverShowsThePassword) {
    // The picture table is missing: the statement fails and is reported.
    rec_.boxes.clear();
    // The last argument gives the direction: false copies from the table to the file, true from
    // the file into the table.
    ds_->StoredProc_sp_textcopy(QStringLiteral("tblStockImage"), QStringLiteral("StockImage"), QStringLiteral("pic.jpg"),
                                QStringLiteral("where StockID = 5"), false);
    // A failed query is also written to a file named after the current day, so there is a third
    // place where the password could appear.
    const QString file = folder_->file(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("_QueryError.txt"));
    const QString written = QString::fromLocal8Bit(folder_->read(QFileInfo(file).fileName()));
    // The password in use differs by engine, and the check has to look for the real one.
    const QString secret = backend() == TBackend::SQLite ? kPassword : dbtest::Pg()->password;
    ASSERT_EQ(rec_.boxes.size(), 1);
    // Goes through the boxes, the log and the error file. The masked form must be present in each,
    // because a missing password would prove nothing if the statement had not been reported there
    // at all.
    for (const QString& text : {rec_.boxes.join(QLatin1Char('\n')), rec_.logs.join(QLatin1Char('\n')), written}) {
        EXPECT_TRUE(text.contains(QStringLiteral("@password = ********, @dbname"))) << text.toStdString();
        EXPECT_FALSE(text.contains(secret));
    }
    // With the table there, the copy runs both ways.
    Raw(QStringLiteral("create table tblStockImage ( ID integer primary key, StockID integer, StockImage %1 )")
            .arg(backend() == TBackend::SQLite ? QStringLiteral("blob") : QStringLiteral("bytea")));
    // The row is made first, with an empty picture, so the copy has a row that its where clause
    // can match.
    Raw(QStringLiteral("insert into tblStockImage values ( 1, 5, NULL )"));
    // The length is given because the data holds a zero byte, at which a plain C string would end:
    // 3 bytes, 7 letters and 1 byte make 11.
    const QByteArray picture("\xff\xd8\x00picture\x01", 11);
    folder_->write(QStringLiteral("in.jpg"), picture);
    EXPECT_TRUE(ds_->StoredProc_sp_textcopy(QStringLiteral("tblStockImage"), QStringLiteral("StockImage"), QStringLiteral("in.jpg"),
                                            QStringLiteral("where StockID = 5"), true));
    EXPECT_TRUE(ds_->StoredProc_sp_textcopy(QStringLiteral("tblStockImage"), QStringLiteral("StockImage"), QStringLiteral("out.jpg"),
                                            QStringLiteral("where StockID = 5"), false));
    // Compares every byte, so a copy that stopped at the zero or changed the encoding would fail.
    EXPECT_EQ(folder_->read(QStringLiteral("out.jpg")), picture);
    // A where clause beyond "column = value" never reaches a statement.
    EXPECT_FALSE(ds_->StoredProc_sp_textcopy(QStringLiteral("tblStockImage"), QStringLiteral("StockImage"), QStringLiteral("out.jpg"),
                                             QStringLiteral("where 1=1; drop table tblStockImage"), false));
    // Looks at the database itself: the call returned false, and the drop in the clause was not
    // run either.
    EXPECT_TRUE(ds_->Global()->TableExists(QStringLiteral("tblStockImage")));
}

TEST_P(BackOfficeTest, SetupCreatesThenWidensAndKeepsTheVersion) {
    // Puts an older form of the table in place, without the LanguageID column, to give the set-up
    // something to add.
    Raw(QStringLiteral("drop table tblWorkstation"));
    Raw(QStringLiteral("create table tblWorkstation ( ID integer primary key, ComputerName varchar(64) )"));
    setVersion(QStringLiteral("2.4.3"));
    // The engine is part of the name because declarations are kept outside the fixture. SetUp
    // creates what is declared, so a probe left by the run on one engine could already exist on
    // the other and would not be reported as created.
    const QString probe = QStringLiteral("tblSetupProbe") + QLatin1String(dbtest::EngineName(backend()));
    DeclareTable({probe, {{QStringLiteral("Name"), TColumnKind::Text, 20}, {QStringLiteral("Qty"), TColumnKind::Float}}, {}});
    const TSetupResult r = SetupBackOfficeSchema(*ds_->Global());
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    // Exactly one table is new, so the set-up left all the others that were there alone.
    EXPECT_EQ(r.created, QStringList{probe});
    EXPECT_EQ(r.widened, QStringList{QStringLiteral("tblWorkstation.LanguageID")});
    // The set-up may write a version only where there is none; the 2.4.3 of an existing database
    // must survive it.
    EXPECT_EQ(ds_->DatabaseVersion(), QStringLiteral("2.4.3"));
    // A second run finds everything in place and reports nothing, so the set-up can be run at each
    // start.
    const TSetupResult again = SetupBackOfficeSchema(*ds_->Global());
    EXPECT_TRUE(again.created.isEmpty());
    EXPECT_TRUE(again.widened.isEmpty());
}

TEST_P(BackOfficeTest, SetupDelimitsColumnsNamedByReservedWords) {
    const QString table = QStringLiteral("tblReservedSetup") + QLatin1String(dbtest::EngineName(backend()));
    const TSqlDialect& d = ds_->Global()->Dialect();
    // An ordinary name passes through unquoted and only a reserved word is delimited. PostgreSQL
    // folds unquoted names to lower case, so the delimited form is written in lower case there to
    // name the same column.
    EXPECT_EQ(d.Identifier(QStringLiteral("Description")), QStringLiteral("Description"));
    EXPECT_EQ(d.Identifier(QStringLiteral("Offset")),
              backend() == TBackend::PostgreSQL ? QStringLiteral("\"offset\"") : QStringLiteral("\"Offset\""));
    // An older table without the reserved columns is widened by them.
    Raw(QStringLiteral("drop table if exists %1").arg(table));
    Raw(QStringLiteral("create table %1 ( ID integer primary key, Description varchar(20) )").arg(table));
    // The last part of the declaration names the column that must be unique, itself a reserved
    // word here.
    DeclareTable({table,
                  {{QStringLiteral("Description"), TColumnKind::Text, 20},
                   {QStringLiteral("Offset"), TColumnKind::Integer},
                   {QStringLiteral("Order"), TColumnKind::Text, 10}},
                  QStringLiteral("Order")});
    TSetupResult r = SetupBackOfficeSchema(*ds_->Global());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.widened, (QStringList{table + QStringLiteral(".Offset"), table + QStringLiteral(".Order")}));
    // A new table is made with them.
    Raw(QStringLiteral("drop table %1").arg(table));
    // The same declaration now takes the other path: with the table gone, the set-up creates it
    // whole instead of adding columns.
    r = SetupBackOfficeSchema(*ds_->Global());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.created.contains(table));
    // Statements written by hand must put these names through Identifier as well, or the engine
    // reads them as keywords.
    const QString insert = QStringLiteral("insert into %1 ( ID, %2, %3 ) values ( ?, ?, ? )")
                               .arg(table, d.Identifier(QStringLiteral("Offset")), d.Identifier(QStringLiteral("Order")));
    // This row also serves the next insert, which has a new ID but the same text, so only the
    // unique column can make that one fail.
    EXPECT_TRUE(ds_->Global()->Run(insert, {SqlInt(1), SqlInt(12), SqlText(QStringLiteral("a"))})->IsSuccessful());
    // The unique column is unique.
    EXPECT_FALSE(ds_->Global()->Run(insert, {SqlInt(2), SqlInt(13), SqlText(QStringLiteral("a"))})->IsSuccessful());
    auto q = ds_->Global()->Run(QStringLiteral("select %1 from %2").arg(d.Identifier(QStringLiteral("Offset")), table));
    ASSERT_TRUE(q->IsSuccessful());
    // The look-up finds the field under its declared spelling even where the engine stores the
    // name in lower case.
    EXPECT_EQ(q->FieldByName(QStringLiteral("Offset")).AsInteger(), 12);
}

// A text column an existing table holds narrower than declared is widened
// where the engine holds texts to their widths (PostgreSQL; SQLite does not,
// so there nothing changes), never narrowed: any length is the widest, and a
// declared width the table already holds or exceeds stays as it is.
TEST_P(BackOfficeTest, SetupWidensTextsDeclaredWiderAndNeverNarrows) {
    const QString table = QStringLiteral("tblWidenSetup") + QLatin1String(dbtest::EngineName(backend()));
    Raw(QStringLiteral("drop table if exists %1").arg(table));
    Raw(QStringLiteral("create table %1 ( ID integer primary key, Name varchar(20), Note varchar(255), Memo varchar(40), "
                       "Code varchar(10), Body text, Qty integer )")
            .arg(table));
    // Each row gives a column of the table above, the width now declared for it, whether that
    // should widen it, and how long a text it must hold afterwards. Memo is declared as 20 but
    // held as 40, so it must still take 40 characters.
    const struct {
        const char* column;
        TColumnKind kind;
        int declared; // 0: any length
        bool widened;
        int longest; // the text the column then holds whole
    } cases[] = {
        {"Name", TColumnKind::Text, 40, true, 40},    // wider
        {"Note", TColumnKind::Text, 0, true, 600},    // any length is the widest
        {"Memo", TColumnKind::Text, 20, false, 40},   // narrower: kept
        {"Code", TColumnKind::Text, 10, false, 10},   // the same
        {"Body", TColumnKind::Text, 30, false, 600},  // any length already
        {"Qty", TColumnKind::Integer, 0, false, 0},   // no text
    };
    // The declaration and the expected list are built from the same rows in the same order,
    // because the two lists are compared in order.
    TTableDecl decl{table, {}, {}};
    QStringList widened;
    for (const auto& c : cases) {
        decl.columns.push_back({QLatin1String(c.column), c.kind, c.declared});
        if (c.widened && backend() == TBackend::PostgreSQL)
            widened << table + QLatin1Char('.') + QLatin1String(c.column);
    }
    DeclareTable(decl);
    TSetupResult r = SetupBackOfficeSchema(*ds_->Global());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // widened lists columns that were added, widenedTexts those made longer. No column is missing
    // here, so the first stays empty on both engines.
    EXPECT_TRUE(r.widened.isEmpty());
    EXPECT_EQ(r.widenedTexts, widened);
    // Each text column holds its longest text whole.
    int id = 100;
    for (const auto& c : cases) {
        if (c.kind != TColumnKind::Text)
            continue;
        SCOPED_TRACE(c.column);
        const QString text(c.longest, QLatin1Char('w'));
        // Each column gets a row of its own, with IDs from 101 on. A failed insert stops the test,
        // since there would be nothing to read back.
        ASSERT_TRUE(ds_->Global()
                        ->Run(QStringLiteral("insert into %1 ( ID, %2 ) values ( ?, ? )").arg(table, QLatin1String(c.column)),
                              {SqlInt(++id), SqlText(text)})
                        ->IsSuccessful());
        auto q = ds_->Global()->Run(QStringLiteral("select %2 from %1 where ID = ?").arg(table, QLatin1String(c.column)),
                                    {SqlInt(id)});
        ASSERT_TRUE(q->IsSuccessful());
        // Compares the text itself, so a value cut short without an error would fail too.
        EXPECT_EQ(q->Field(0).AsString(), text);
    }
    // Once widened, the next set-up finds nothing to do.
    r = SetupBackOfficeSchema(*ds_->Global());
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.widenedTexts.isEmpty());
    // On PostgreSQL a text longer than a column still held narrow is refused.
    if (backend() == TBackend::PostgreSQL) {
        // ID 1 is still free, as the rows above start at 101. The refusal can therefore only come
        // from 41 characters in a column of 40.
        EXPECT_FALSE(ds_->Global()
                         ->Run(QStringLiteral("insert into %1 ( ID, Memo ) values ( 1, ? )").arg(table), {SqlText(QString(41, QLatin1Char('m')))})
                         ->IsSuccessful());
    }
    Raw(QStringLiteral("drop table %1").arg(table));
}

// A transaction opened inside another on the same connection is a savepoint
// of it: ending it without a commit takes back only its own rows, and only
// the outermost commit makes anything stay.
TEST_P(BackOfficeTest, ATransactionInsideAnotherIsASavepointOfIt) {
    TQtDatabaseDirector& g = *ds_->Global();
    ASSERT_TRUE(g.Connect());
    ASSERT_TRUE(g.Run(QStringLiteral("create table tblNested ( ID integer )"))->IsSuccessful());
    // Reads the rows back in order as one text. A failed query ends the loop at once and gives an
    // empty text, which no comparison below accepts.
    auto ids = [&] {
        QStringList out;
        auto q = g.Run(QStringLiteral("select ID from tblNested order by ID"));
        for (; q->IsSuccessful() && !q->GetEOF(); q->Next())
            out << QString::number(q->Field(0).AsInteger());
        return out.join(QLatin1Char(','));
    };
    auto insert = [&](int id) {
        return g.Run(QStringLiteral("insert into tblNested ( ID ) values ( ? )"), {SqlInt(id)})->IsSuccessful();
    };
    {
        // The object ends its transaction when it leaves scope, and without a Commit before that
        // its rows are taken back. The braces in this test are therefore part of what is tested.
        TDbTransaction outer(g);
        EXPECT_TRUE(InTransaction(g));
        EXPECT_TRUE(insert(1));
        {
            // Ends without Commit, so row 2 goes, while row 1 of the outer transaction stays.
            TDbTransaction dropped(g);
            EXPECT_TRUE(insert(2));
        }
        {
            TDbTransaction kept(g);
            EXPECT_TRUE(insert(3));
            {
                // Two levels down, row 4 survives only because this transaction, the one around it
                // and the outermost one are all committed.
                TDbTransaction deeper(g);
                EXPECT_TRUE(insert(4));
                deeper.Commit();
            }
            kept.Commit();
        }
        // Ending the inner ones must leave the outer one open.
        EXPECT_TRUE(InTransaction(g));
        outer.Commit();
    }
    EXPECT_FALSE(InTransaction(g));
    EXPECT_EQ(ids(), QStringLiteral("1,3,4"));
    {
        TDbTransaction outer(g);
        {
            // The inner commit only hands row 5 to the outer transaction. That one ends without a
            // commit, so row 5 disappears and the list is unchanged.
            TDbTransaction inner(g);
            EXPECT_TRUE(insert(5));
            inner.Commit();
        }
    }
    EXPECT_FALSE(InTransaction(g));
    EXPECT_EQ(ids(), QStringLiteral("1,3,4"));
}

// Runs each TEST_P above for the engines listed in DB_ENGINES; without this line none of them
// would run.
INSTANTIATE_TEST_SUITE_P(Engines, BackOfficeTest, DB_ENGINES);

} // namespace

// A table is declared once by name whatever its case: a later declaration
// replaces the earlier one in its place, and the look-up by name finds it
// in any case.
TEST(DeclaredTables, ATableIsFoundAndReplacedByItsNameInAnyCase) {
    const QString name = QStringLiteral("tblDeclaredProbe");
    DeclareTable({name, {{QStringLiteral("Name"), TColumnKind::Text, 20}}, {}});
    // Counted after the first declaration, so an unchanged count means that the second one
    // replaced it and was not added beside it.
    const size_t count = DeclaredTables().size();
    DeclareTable({QStringLiteral("TBLDECLAREDPROBE"), {{QStringLiteral("Qty"), TColumnKind::Float}}, {}});
    EXPECT_EQ(DeclaredTables().size(), count);
    const std::optional<TTableDecl> found = DeclaredTable(QStringLiteral("tbldeclaredprobe"));
    ASSERT_TRUE(found.has_value());
    // The entry takes the spelling of the later declaration, not the first one and not that of the
    // look-up.
    EXPECT_EQ(found->name, QStringLiteral("TBLDECLAREDPROBE"));
    // The columns are replaced as a whole and not merged: Name is gone and only Qty is left.
    ASSERT_EQ(found->columns.size(), 1u);
    EXPECT_EQ(found->columns[0].name, QStringLiteral("Qty"));
    bool inPlace = false;
    // Compares the names exactly, so the list itself must hold the new spelling, not only the
    // look-up result.
    for (const TTableDecl& t : DeclaredTables()) inPlace |= t.name == found->name;
    EXPECT_TRUE(inPlace);
    // An unknown name gives an empty optional, so callers must test it before use.
    EXPECT_FALSE(DeclaredTable(QStringLiteral("tblNeverDeclared")).has_value());
}
