// The running program in SQL mode takes a till's sales into the back office:
// a till comes online through the Ethernet interface and sends its sales;
// each is posted when the till's next sale arrives, an ordinary sale as a
// captured sale with its items and payments, a cash count as a cash-room
// count of the till's location, on SQLite and on the PostgreSQL server
// that scripts/services starts.

#include <algorithm>
#include <cstring>
#include <unistd.h>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <condition_variable>
#include <thread>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QTemporaryDir>

#include "backoffice/builders.h"
#include "backoffice/salebindings.h"
#include "backoffice/sqlsaleexport.h"
#include "backoffice/tillrecords.h"
#include "cards/storedvalue.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "links/mainlinks.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
#include "platform/hooks.h"
#include "platform/libraries.h"
#include "platform/settings.h"
#include "sales/salerecords.h"
#include "services/backofficestart.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/tillonline.h"
#include "tests/program/salesite.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/delayproxy.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loyaltyserver.h"
#include "tests/support/loopback.h"
#include "tests/support/membernode.h"
#include "tests/support/skippingclock.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/recordstores.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "tillstore/datedfiles.h"
#include "tillstore/updateflags.h"

namespace {

using framework::db::TBackend;
using programtest::saleBlock;
using programtest::saleRecord;
using testsupport::InterfaceSimulator;
using testsupport::waitFor;

constexpr uint16_t TillId = 7;
const QString SettingsKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");
const QString LoyaltyKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\LoyaltyService");
const QString LoyaltyNs = QStringLiteral("http://loyalty.example/service");
using Answer = testsupport::LoyaltyServerStandIn::Answer;

QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

// A till's block of one sale in area 1.
QByteArray areaSale(uint16_t sale, const std::vector<QByteArray>& records) {
    QByteArray b = saleBlock(sale, 0, records);
    sales::SaleBlock(platform::ByteView(b)).setAreaNumber(1);
    return b;
}

class ProgramSqlSales : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("sqlsale"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::InstallStockObjects();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        dataaccess::InstallDataAccessKinds();
        objects::suites::InstallSuiteKinds();
        backoffice::DeclareBackOfficeRows();
        backoffice::DeclareBuilderRows();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // Till 7 at location 1 "Bar", clerk 4 and lager (PLU 100).
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (207, 7, 'Front Bar', 101, 0, '600', 1, 0, 0, 'N', '', 0)",
              "insert into tblTerminalType (ID, LogicalID, Description) values (1, 1, 'Till')",
              "insert into tblClerk (ID, LogicalID, FirstName, LastName, ClerkTypeID, Password) values (61, 4, 'Ann', 'Lee', 0, '1234')",
              "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder) "
              "values (401, 100, 'Lager', 'Lager', 'S', 'B', 'S', 1, 1, 0, 0)",
              "insert into tblMovementType (ID, Description) values (8, 'Stocktake')",
              "insert into tblSystemOption (ID, Value, Description) values (94, 'N', 'Stocktake')"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        block.setEthernetTills(1);
        block.setSalesIntake(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(server, 0));
        port = probe.serverPort();
        probe.close();
        auto& m = platform::SettingsStore::machine();
        m.writeString(SettingsKey, "EthernetInterfaceAddress", server.toString());
        m.writeInteger(SettingsKey, "EthernetInterfacePort", port);
    }
    void TearDown() override {
        sim.reset();
        Finalize();
        // The libraries are bound again by the next program run.
        backoffice::ResetSaleBindings();
        if (window) programtest::endInProcess(window);
        clockInForce.reset();
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty()) tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("sqlsale"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }

    // The file of sales kept aside goes once its last sale is through, after
    // that sale's line: the file and its posting copy are gone.
    bool keptSalesFileGone() {
        return waitFor([&] {
            return !home.exists(QStringLiteral("Unposted20260301.sls")) &&
                   !home.exists(QStringLiteral("Unposted20260301.sls.posting"));
        });
    }
    void startOnline() {
        programtest::startWithTillOnline(window, sim, server, port, TillId,
                                         [&] { return number(QStringLiteral("select count(*) from tblTillOnline")); });
    }
    // One sale message of the till; what the server sends it is confirmed
    // as its interface does.
    void sendSale(const QByteArray& block) { sim->message(TillId, 0, QByteArray(1, 'S') + block); }
    void confirmAll() {
        for (; confirmed < sim->records().size(); ++confirmed) {
            const auto& r = sim->records()[confirmed];
            if (r.kind == 9) sim->sent(r.count, r.dbTag, r.type, uint16_t(r.tillId), 0, 1, 1);
        }
    }
    bool waitRows(const QString& sql, qint64 want, int ms = testsupport::WaitLimitMs) {
        return waitFor([&] {
            confirmAll();
            return number(sql) == want;
        }, ms);
    }
    qint64 number(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInt64() : -1;
    }
    double real(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsFloat() : -1;
    }
    QString journal() {
        QStringList out;
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            if (f.endsWith(QLatin1String(".jnl")) || f.endsWith(QLatin1String(".atw")) || f.endsWith(QLatin1String(".txt")) || f.endsWith(QLatin1String(".log")))
                out << f + QStringLiteral(": ") + QString::fromLatin1(home.read(f).right(2500));
        out << QStringLiteral("files: ") + QDir(home.path()).entryList(QDir::Files).join(QLatin1Char(' '));
        out << QStringLiteral("movement rows: %1, captured sales: %2")
                   .arg(number(QStringLiteral("select count(*) from tblLocationStockMovement")))
                   .arg(number(QStringLiteral("select count(*) from tblCapturedSaleNew")));
        return out.join(QLatin1Char('\n'));
    }

    // Option 191 "D" with option 186 17, the sales-submission library in the
    // program folder, the loyalty service at the stand-in.
    void submitToLoyaltyService(const testsupport::LoyaltyServerStandIn& service, int timeoutMs) {
        for (const char* sql : {"insert into tblSystemOption (ID, Value, Description) values (191, 'D', 'Submission')",
                                "insert into tblSystemOption (ID, Value, Description) values (186, '17', 'Value')"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        ASSERT_TRUE(QFile::copy(QStringLiteral(HALCOT_SUBMIT_LIBRARY), home.file(QStringLiteral("libHalcotSubmitSales.so"))));
        auto& m = platform::SettingsStore::machine();
        m.writeString(LoyaltyKey, "LoyaltyServiceNamespace", LoyaltyNs);
        m.writeString(LoyaltyKey, "LoyaltyServiceURL", service.url());
        m.writeInteger(LoyaltyKey, "LoyaltyServiceTimeout", timeoutMs);
    }
    // Till 7's sales the sales-submission library accepted.
    QByteArray submittedSales() { return home.read(QStringLiteral("SubmittedSales.txt")); }
    bool journalHas(const QString& text) {
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            if (QString::fromLatin1(home.read(f)).contains(text)) return true;
        return false;
    }
    // How many lines of the activity journal hold the text.
    int activityLines(const QString& text) {
        int n = 0;
        for (const QString& f : QDir(home.path()).entryList({QStringLiteral("*.atw")}, QDir::Files))
            for (const QByteArray& line : home.read(f).split('\n'))
                if (QString::fromLatin1(line).contains(text)) ++n;
        return n;
    }
    // The activity journal alone (the query-error file names columns too).
    bool activityHas(const QString& text) {
        for (const QString& f : QDir(home.path()).entryList({QStringLiteral("*.atw")}, QDir::Files))
            if (QString::fromLatin1(home.read(f)).contains(text)) return true;
        return false;
    }
    QByteArray cashSale(uint16_t sale) {
        return areaSale(sale, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 2, 450),
                               saleRecord(sales::salerecord::Media, 1, 900)});
    }
    // Tills of the back office at location 1, besides till 7, up on the
    // interface beside it.
    void moreTillsOnline(const std::vector<uint16_t>& tills) {
        ASSERT_NO_FATAL_FAILURE(programtest::addTillsOnline(*director, *sim, tills));
        ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblTillOnline"), qint64(tills.size()) + 1))
            << journal().toStdString();
    }
    // The sale numbers the server has acknowledged to a till, in order.
    std::vector<uint16_t> acknowledged(uint16_t till) {
        std::vector<uint16_t> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == till && r.message.size() == 5 && r.message[0] == 'A')
                out.push_back(uint16_t(uint8_t(r.message[1]) | (uint8_t(r.message[2]) << 8)));
        return out;
    }
    // A change to the back office's schema, on a connection of the test's
    // own (a function body is one statement of several lines).
    void change(const char* sql) {
        const QString name = QStringLiteral("sqlsale.change");
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(director->ThreadConnection(), name);
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The last sale acknowledged to till 7 (0: none), the server's records
    // confirmed first.
    uint16_t lastAcknowledged() {
        confirmAll();
        const std::vector<uint16_t> acks = acknowledged(TillId);
        return acks.empty() ? 0 : acks.back();
    }
    // The till's next sale, sent as a till sends it: once its last one is
    // acknowledged.
    void sellNext(const QByteArray& block) {
        if (lastSold) {
            EXPECT_TRUE(waitFor([&] { return lastAcknowledged() == *lastSold; })) << "sale " << *lastSold << " not acknowledged\n" << journal().toStdString();
        }
        QByteArray copy = block;
        lastSold = sales::SaleBlock(platform::ByteView(copy)).saleNumber();
        sendSale(block);
    }
    // What several tills selling at once saw (selling() below).
    struct Selling {
        bool done = false;
        std::vector<std::string> early;  // acknowledged before the sale before it was stored
        std::vector<qint64> sales, presence;  // round trips, ms
        int resent = 0;
    };
    // Each till sends its sales first to last and one more, the next once
    // its last is acknowledged, and sends a sale again when the journal
    // says its posting failed, as a till does with one left unanswered; a
    // till that is not selling checks its presence all the while. `step`
    // runs after each acknowledgement with the number seen so far, `tick`
    // at each look with what was seen so far.
    Selling selling(const std::vector<uint16_t>& tills, uint16_t first, uint16_t last, uint16_t presenceTill,
                    int timeoutMs, const std::function<void(int)>& step = {},
                    const std::function<void(const Selling&)>& tick = {}) {
        Selling out;
        const auto posted = [&](uint16_t till, uint16_t sale) {
            return number(QStringLiteral("select count(*) from tblCapturedSaleNew where TillLogicalID = %1 and SaleNumber = %2")
                              .arg(till)
                              .arg(sale));
        };
        const auto failures = [&](uint16_t till) {
            qsizetype n = 0;
            const QByteArray line = "FW_Sale " + QByteArray::number(till) + ' ';
            for (const QString& f : QDir(home.path()).entryList({QStringLiteral("*.atw")}, QDir::Files))
                n += home.read(f).count(line);
            return n;
        };
        std::map<uint16_t, size_t> answered;
        std::map<uint16_t, uint16_t> current;
        std::map<uint16_t, qsizetype> failed;
        std::map<uint16_t, qint64> sentAt;
        QElapsedTimer clock;
        clock.start();
        const auto sell = [&](uint16_t till, uint16_t sale) {
            current[till] = sale;
            sentAt[till] = clock.elapsed();
            sim->message(till, 0, QByteArray(1, 'S') + cashSale(sale));
        };
        qint64 presenceSentAt = 0;
        qsizetype presenceSeen = 0;
        const auto checkPresence = [&] {
            presenceSentAt = clock.elapsed();
            sim->message(presenceTill, 0, QByteArray(1, char(0x0A)));
        };
        int acks = 0;
        for (uint16_t t : tills) sell(t, first);
        checkPresence();
        out.done = waitFor(
            [&] {
                confirmAll();
                qsizetype replies = 0;
                for (const auto& r : sim->records())
                    if (r.tillId == presenceTill && r.message == QByteArray(1, char(0x8A))) ++replies;
                if (replies > presenceSeen) {
                    presenceSeen = replies;
                    out.presence.push_back(clock.elapsed() - presenceSentAt);
                    checkPresence();
                }
                bool all = true;
                for (uint16_t t : tills) {
                    const std::vector<uint16_t> got = acknowledged(t);
                    bool moved = false;
                    for (; answered[t] < got.size(); ++answered[t]) {
                        const uint16_t sale = got[answered[t]];
                        if (sale != current[t]) continue;
                        moved = true;
                        ++acks;
                        out.sales.push_back(clock.elapsed() - sentAt[t]);
                        if (sale > first && posted(t, uint16_t(sale - 1)) != 1)
                            out.early.push_back("till " + std::to_string(t) + " sale " + std::to_string(sale));
                        if (sale <= last) sell(t, uint16_t(sale + 1));
                        if (step) step(acks);
                    }
                    if (!moved && current[t] <= last + 1) {
                        const qsizetype f = failures(t);
                        if (f > failed[t]) {
                            failed[t] = f;
                            ++out.resent;
                            sell(t, current[t]);
                        }
                    }
                    if (got.empty() || got.back() != uint16_t(last + 1)) all = false;
                }
                if (tick) tick(out);
                return all;
            },
            timeoutMs);
        std::sort(out.sales.begin(), out.sales.end());
        std::sort(out.presence.begin(), out.presence.end());
        return out;
    }
    void recordFigures(const Selling& s, const QString& prefix = {}) {
        const auto at = [](const std::vector<qint64>& v, double q) {
            return v.empty() ? -1 : int(v[size_t(q * double(v.size() - 1))]);
        };
        RecordProperty((prefix + QStringLiteral("sale_round_trip_ms_median")).toStdString(), at(s.sales, 0.5));
        RecordProperty((prefix + QStringLiteral("sale_round_trip_ms_p99")).toStdString(), at(s.sales, 0.99));
        RecordProperty((prefix + QStringLiteral("presence_round_trip_ms_median")).toStdString(), at(s.presence, 0.5));
        RecordProperty((prefix + QStringLiteral("presence_round_trip_ms_p99")).toStdString(), at(s.presence, 0.99));
        RecordProperty((prefix + QStringLiteral("presence_checks")).toStdString(), int(s.presence.size()));
        RecordProperty((prefix + QStringLiteral("sales_sent_again")).toStdString(), s.resent);
    }
    // Each sale of the tills from 1 to `last` in the back office once, its
    // items with it, and nothing kept aside.
    void expectPostedOnce(const std::vector<uint16_t>& tills, uint16_t last) {
        const qint64 all = qint64(tills.size()) * last;
        EXPECT_EQ(number(QStringLiteral("select max(SaleNumber) from tblCapturedSaleNew")), last);
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew")), all) << journal().toStdString();
        EXPECT_EQ(number(QStringLiteral("select count(*) from (select distinct TillLogicalID, SaleNumber from "
                                        "tblCapturedSaleNew) d")),
                  all);
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), all);
        EXPECT_TRUE(nothingKeptAside()) << journal().toStdString();
    }
    bool nothingKeptAside() {
        return !journalHas(QStringLiteral("kept in Unposted")) &&
               QDir(home.path()).entryList({QStringLiteral("Unposted*")}, QDir::Files).isEmpty();
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database, baseName;
    std::unique_ptr<shell::TfrmMain> window;
    std::unique_ptr<InterfaceSimulator> sim;
    QHostAddress server = testsupport::nextLoopbackAddress();
    quint16 port = 0;
    int confirmed = 0;
    std::optional<uint16_t> lastSold;
    // A clock a test puts in place for the program; it goes after the program.
    testsupport::SkippingClock programClock;
    std::unique_ptr<platform::ScopedClock> clockInForce;
};

TEST_P(ProgramSqlSales, AnOrdinarySaleBecomesOneCapturedSaleWithItsItemsAndPayment) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // Two lagers at 4.50 paid by cash (media 1); the next sale posts it.
    sendSale(areaSale(100, {saleRecord(100, 2, 450), saleRecord(sales::salerecord::Media, 1, 900)}));
    sendSale(areaSale(101, {saleRecord(100, 1, 450), saleRecord(sales::salerecord::Media, 1, 450)}));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where TillLogicalID = 7 and SaleNumber = 100"), 1))
        << journal().toStdString();
    const qint64 id = number(QStringLiteral("select ID from tblCapturedSaleNew where SaleNumber = 100"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem where CapturedSaleID = %1").arg(id)), 1);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Quantity from tblCapturedSaleNewItem where CapturedSaleID = %1").arg(id)), 2.0);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Price from tblCapturedSaleNewItem where CapturedSaleID = %1").arg(id)), 9.0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewTransaction where CapturedSaleID = %1").arg(id)), 1);
    EXPECT_EQ(number(QStringLiteral("select MediaID from tblCapturedSaleNewTransaction where CapturedSaleID = %1").arg(id)), 1);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Amount from tblCapturedSaleNewTransaction where CapturedSaleID = %1").arg(id)), 9.0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 101")), 0)
        << "the till's last sale waits for its next one";
}

// A back office one version older lacks columns the program writes and
// reads: the till update's ID list, the captured sale's clerk and its items'
// price level. The SQL-mode start widens it as the set-up step does and
// says so in the journal: the sales post whole, none goes to the unposted
// file, and a display-text update reaches the till.
TEST_P(ProgramSqlSales, ABackOfficeOneVersionOlderIsWidenedAtTheStart) {
    for (const char* sql : {"alter table tblTillUpdate drop column IDList",
                            "alter table tblCapturedSaleNew drop column ClerkLogicalID",
                            "alter table tblCapturedSaleNewItem drop column PriceLevelID"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_TRUE(waitFor([&] { return activityHas(QStringLiteral("Back office widened to this version's tables: ")); }))
        << journal().toStdString();
    for (const char* column : {"tblTillUpdate.IDList", "tblCapturedSaleNew.ClerkLogicalID", "tblCapturedSaleNewItem.PriceLevelID"})
        EXPECT_TRUE(activityHas(QLatin1String(column))) << column << "\n" << journal().toStdString();
    // Widened once: the next start finds nothing to add.
    const framework::db::TSchemaGaps left = framework::db::FindSchemaGaps(*director);
    EXPECT_TRUE(left.error.isEmpty() && left.None()) << left.error.toStdString() << left.Text().toStdString();
    sendSale(cashSale(300));
    sendSale(cashSale(301));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 300 and ClerkLogicalID = 4"), 1))
        << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem where CapturedSaleID = "
                                    "(select ID from tblCapturedSaleNew where SaleNumber = 300)")), 1);
    const qsizetype before = sim->records().size();
    programtest::onWorker([&] { ::SetTillUpdate2(TillId, 37, "Hello till", 100); });
    services::RequestTillUpdatesNow();
    EXPECT_TRUE(waitFor([&] {
        confirmAll();
        for (qsizetype i = before; i < sim->records().size(); ++i)
            if (sim->records()[i].message.startsWith("D\x01") && sim->records()[i].message.contains("Hello till")) return true;
        return false;
    })) << journal().toStdString();
    for (const QString& f : QDir(home.path()).entryList(QDir::Files))
        EXPECT_FALSE(f.startsWith(QLatin1String("Unposted"))) << f.toStdString();
}

// A tag charged below the limit of its automatic top-up asks the program's
// card expense check for the top-up (its amount and the tag's two card
// texts) while the sale is posted; the check passes nothing, so the tag
// keeps its charged balance and the sale is stored.
TEST_P(ProgramSqlSales, ATagTopUpAsksTheCardExpenseCheckWhichPassesNothing) {
    for (const char* sql : {"insert into tblTag (ID, LogicalID, Name, Balance, CC_EnableAuto, CC_Limit, CC_TopUp, CC_Number, "
                            "CC_Expiry) values (1, 60009, 'Guest', 5, 'Y', 10, 20, '4111111111111111', '1229')",
                            "insert into tblSystemOption (ID, Value, Description) values (184, 'T', 'Tag charges')"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    platform::Hook<links::CreditCardExpenseFn>& check = links::CreditCardExpenseCheck();
    ASSERT_TRUE(check) << "the program leaves the card expense check empty";
    const std::function<links::CreditCardExpenseFn> installed = check.function();
    struct Asked {
        double amount;
        QString card, card2, text;
        bool passed;
    };
    std::mutex lock;
    std::vector<Asked> asked;
    check = [&](double amount, const QString& card, const QString& card2, bool& passed) {
        passed = true;  // the check must say so itself
        const QString text = installed(amount, card, card2, passed);
        std::lock_guard g(lock);
        asked.push_back({amount, card, card2, text, passed});
        return text;
    };
    struct Restore {
        platform::Hook<links::CreditCardExpenseFn>& hook;
        std::function<links::CreditCardExpenseFn> fn;
        ~Restore() { hook = fn; }
    } restore{check, installed};

    // 8.50 of lager charged to member 60009 (not staff), whose tag holds 5.00.
    sendSale(areaSale(140, {saleRecord(sales::salerecord::ClerkMember, 4, 60009), saleRecord(100, 1, 850),
                            saleRecord(sales::salerecord::Media, sales::media::MemberCredit, 850)}));
    sendSale(cashSale(141));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 140"), 1))
        << journal().toStdString();
    std::lock_guard g(lock);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_DOUBLE_EQ(asked[0].amount, 20.0);
    EXPECT_EQ(asked[0].card, QStringLiteral("4111111111111111"));
    EXPECT_EQ(asked[0].card2, QStringLiteral("1229"));
    EXPECT_FALSE(asked[0].passed);
    EXPECT_TRUE(asked[0].text.isEmpty()) << asked[0].text.toStdString();
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Balance from tblTag where LogicalID = 60009")), -3.5);
}

// The SQL-mode start copies the back office's card options into the
// settings block (memory and file), every hook of the program is filled,
// and a sale of the tips item (option 119) posts as the two tips tenders,
// not as an item.
TEST_P(ProgramSqlSales, BackOfficeOptionsReachTheSettingsBlockAndTheTipsItemPostsAsTwoTenders) {
    for (const char* sql : {"insert into tblSystemOption (ID, Value, Description) values (146, '1111', 'Card number')",
                            "insert into tblSystemOption (ID, Value, Description) values (147, '2222', 'Authorisation')",
                            "insert into tblSystemOption (ID, Value, Description) values (148, '3333', 'Expiry')",
                            "insert into tblSystemOption (ID, Value, Description) values (119, '100', 'Tips')",
                            "insert into tblSystemOption (ID, Value, Description) values (172, '45', 'Delay')",
                            "insert into tblSystemOption (ID, Value, Description) values (118, 'Card text', 'Mask')"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    const std::vector<QString> empty = platform::EmptyHooks();
    EXPECT_TRUE(empty.empty()) << QStringList(empty.begin(), empty.end()).join(QStringLiteral(", ")).toStdString();
    QByteArray sys = home.read(tillstore::BaseName() + QStringLiteral(".sys"));
    ASSERT_EQ(sys.size(), 4152);
    const platform::ByteView b(sys);
    EXPECT_EQ(b.i32(2564), 1111);
    EXPECT_EQ(b.i32(2568), 2222);
    EXPECT_EQ(b.i32(2572), 3333);
    EXPECT_EQ(b.i32(4112), 100);
    EXPECT_EQ(b.i32(2300), 45);
    EXPECT_EQ(sys.mid(2992, 10), QByteArray("Card text\0", 10));
    EXPECT_EQ(tillstore::SystemSettings().cardTipsChoice(), 100);

    // A tip of 2.00 (the tips item) with 9.00 cash.
    sendSale(areaSale(130, {saleRecord(100, 1, 200), saleRecord(sales::salerecord::Media, 1, 900)}));
    sendSale(cashSale(131));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 130"), 1))
        << journal().toStdString();
    const qint64 id = number(QStringLiteral("select ID from tblCapturedSaleNew where SaleNumber = 130"));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem where CapturedSaleID = %1").arg(id)), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewTransaction where CapturedSaleID = %1").arg(id)), 3);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Amount from tblCapturedSaleNewTransaction where CapturedSaleID = %1 "
                                         "and MediaID = 65503").arg(id)), 2.0);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Amount from tblCapturedSaleNewTransaction where CapturedSaleID = %1 "
                                         "and MediaID = 65523").arg(id)), -2.0);
}

// The captured sale is also the back office's own sale: its header names
// the till, location and clerk by their rows, its line and payment follow.
TEST_P(ProgramSqlSales, AnOrdinarySaleIsAlsoTheBackOfficesSaleWithItsLineAndPayment) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(areaSale(110, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 3, 450),
                            saleRecord(sales::salerecord::Media, 1, 1350)}));
    sendSale(areaSale(111, {saleRecord(100, 1, 450), saleRecord(sales::salerecord::Media, 1, 450)}));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblSale where SaleNumber = '110'"), 1)) << journal().toStdString();
    const qint64 id = number(QStringLiteral("select ID from tblSale where SaleNumber = '110'"));
    EXPECT_EQ(number(QStringLiteral("select TillID from tblSale where ID = %1").arg(id)), 207);
    EXPECT_EQ(number(QStringLiteral("select LocationID from tblSale where ID = %1").arg(id)), 101);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSaleItem where SaleID = %1 and StockID = 401").arg(id)), 1);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select UnitQuantity from tblSaleItem where SaleID = %1").arg(id)), 3.0);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select TotalPrice from tblSaleItem where SaleID = %1").arg(id)), 13.5);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSaleTransaction where SaleID = %1").arg(id)), 1);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Amount from tblSaleTransaction where SaleID = %1").arg(id)), 13.5);
}

// Sales kept aside in an unposted-sale file (a refusal, or a lock taken for
// one by an older start) are posted when the back office first takes a sale
// of this start, each once; the file goes when none is left in it, and a
// sale it refuses again stays there.
TEST_P(ProgramSqlSales, SalesKeptAsideArePostedOnceWhenTheBackOfficeFirstTakesASale) {
    QByteArray kept = sales::MakeBufferedSaleBlock(TillId, cashSale(750)) + sales::MakeBufferedSaleBlock(TillId, cashSale(751));
    home.write(QStringLiteral("Unposted20260301.sls"), kept);
    // A sale the back office refuses (its stocktake has no line) stays.
    const QByteArray refusedAgain = sales::MakeBufferedSaleBlock(
        TillId, areaSale(752, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(65535, 65025, 0)}));
    home.write(QStringLiteral("Unposted20260302.sls"), refusedAgain);
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sellNext(cashSale(753));
    sellNext(cashSale(754));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber in (750, 751, 753)"), 3))
        << journal().toStdString();
    EXPECT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID 750")); }))
        << journal().toStdString();
    sellNext(cashSale(755));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 754"), 1))
        << journal().toStdString();
    // The kept files are done with before the sales after them are posted.
    EXPECT_FALSE(home.exists(QStringLiteral("Unposted20260301.sls")));
    EXPECT_EQ(home.read(QStringLiteral("Unposted20260302.sls")), refusedAgain);
    for (int sale : {750, 751, 753, 754})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_EQ(home.read(QStringLiteral("Unposted20260302.sls")), refusedAgain);
}

// A start stopped between posting a kept sale and rewriting its file leaves
// the sale in the back office and in the file: the next start drops it from
// the file without posting it again (no second journal line, no second
// daily-file copy) and posts the rest of the file once.
TEST_P(ProgramSqlSales, AKeptSaleTheBackOfficeHoldsAlreadyIsNotPostedAgain) {
    // Stamped 1 March 2026, 14:05:09.
    const auto stamped = [](uint16_t sale) {
        QByteArray stamp(8, '\0');
        sales::SaleRecord::encodeTimeStamp(platform::ByteView(stamp), tillstore::TimeRecord{9, 5, 14},
                                           tillstore::DateRecord{1, 3, 2026});
        return areaSale(sale, {stamp, saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 2, 450),
                               saleRecord(sales::salerecord::Media, 1, 900)});
    };
    home.write(QStringLiteral("Unposted20260301.sls"),
               sales::MakeBufferedSaleBlock(TillId, stamped(760)) + sales::MakeBufferedSaleBlock(TillId, stamped(761)));
    // Sale 760 as the stopped start stored it.
    const double when = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)));
    ASSERT_TRUE(director
                    ->Run(QStringLiteral("insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, ConvertState, "
                                         "TillLogicalID, LocationLogicalID, ClerkLogicalID, Posted) values "
                                         "(1, 207, 760, ?, 'N', 7, 1, 4, 'N')"),
                         {framework::db::SqlDate(when)})
                    ->IsSuccessful());
    ASSERT_NO_FATAL_FAILURE(startOnline());
    tillstore::DateRecord started;
    tillstore::GetCurrentDateRecord(started);
    const QString firstDaily = tillstore::FormatDailySalesFileName(started);
    sendSale(cashSale(762));
    sendSale(cashSale(763));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID 761")); }))
        << journal().toStdString();
    EXPECT_FALSE(home.exists(QStringLiteral("Unposted20260301.sls")));
    EXPECT_TRUE(journalHas(QStringLiteral(
        "Sale already in the back office, not posted again from Unposted20260301.sls: Till ID 7, Sale ID 760")))
        << journal().toStdString();
    EXPECT_FALSE(journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID 760")))
        << journal().toStdString();
    for (int sale : {760, 761, 762})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSale where SaleNumber = '760'")), 0);
    // The daily sales file holds the copies of 761 and 762, none of 760.
    tillstore::DateRecord today;
    tillstore::GetCurrentDateRecord(today);
    QStringList dailyFiles{tillstore::FormatDailySalesFileName(today)};
    if (!dailyFiles.contains(firstDaily)) dailyFiles << firstDaily;  // a midnight passed
    std::map<uint16_t, int> copies;
    for (const QString& f : dailyFiles) {
        QByteArray daily = home.read(f);
        for (qsizetype at = 0; at + 8 <= daily.size(); at += 8) {
            const platform::ByteView r(reinterpret_cast<uint8_t*>(daily.data() + at), 8);
            if (r.u16(0) == sales::salerecord::SaleHeader) ++copies[r.u16(2)];
        }
    }
    EXPECT_EQ(copies[760], 0);
    EXPECT_EQ(copies[761], 1);
    EXPECT_EQ(copies[762], 1);
}

// An unstamped kept sale has no date of its own: the start that posts it
// notes the date it gives it before the post. A stop before the file's
// rewrite leaves the note; the next start posts each noted sale with its
// noted date, or, when the back office holds it at that date already,
// drops it from the file without posting it again. Sale 770 was posted
// before the stop, 771 was noted but not reached; 772 was never tried.
TEST_P(ProgramSqlSales, AnUnstampedKeptSaleHandedOverBeforeAStopIsPostedOnceWithItsNotedDate) {
    const QByteArray slots770 = sales::MakeBufferedSaleBlock(TillId, cashSale(770));
    const QByteArray slots771 = sales::MakeBufferedSaleBlock(TillId, cashSale(771));
    home.write(QStringLiteral("Unposted20260301.sls"), slots770 + slots771 + sales::MakeBufferedSaleBlock(TillId, cashSale(772)));
    const double posted = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 9)));
    const double noted = platform::toDateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 10)));
    const auto note = [](double at, const QByteArray& blocks) {
        QByteArray n(12, '\0');
        platform::ByteView(n).setU32(0, uint32_t(blocks.size()));
        std::memcpy(n.data() + 4, &at, sizeof at);
        return n + blocks;
    };
    home.write(QStringLiteral("Unposted20260301.sls.posting"), note(posted, slots770) + note(noted, slots771));
    ASSERT_TRUE(director
                    ->Run(QStringLiteral("insert into tblCapturedSaleNew (ID, TillID, SaleNumber, SaleDate, ConvertState, "
                                         "TillLogicalID, LocationLogicalID, ClerkLogicalID, Posted) values "
                                         "(1, 207, 770, ?, 'N', 7, 1, 4, 'N')"),
                         {framework::db::SqlDate(posted)})
                    ->IsSuccessful());
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(cashSale(773));
    sendSale(cashSale(774));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID 772")); }))
        << journal().toStdString();
    EXPECT_TRUE(keptSalesFileGone());
    EXPECT_TRUE(journalHas(QStringLiteral(
        "Sale already in the back office, not posted again from Unposted20260301.sls: Till ID 7, Sale ID 770")))
        << journal().toStdString();
    for (int sale : {770, 771, 772, 773})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSale where SaleNumber = '770'")), 0);
    auto q = director->Run(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 771 and SaleDate = ?"),
                           {framework::db::SqlDate(noted)});
    ASSERT_TRUE(q && q->IsSuccessful());
    EXPECT_EQ(q->Field(0).AsInteger(), 1) << "the noted sale keeps the date it was noted with";
}

// A start stopped after posting kept movements and cash counts and before
// rewriting their file leaves them in the back office and in the file, each
// noted as tried. The next start finds each one the back office holds by
// what its post left there and drops it from the file without posting it
// again; the ones it does not hold it posts, once:
//   780, 781  a till's adjustment (kind 13), stamped: found by till, type,
//             sale number and date among the movement rows;
//   782, 783  a handheld's stock order (kind 21), stamped: the same;
//   784, 785  two cash counts of the same media, unstamped: a count bears
//             the time of its close, so it is found among the till's counts
//             stored since its note with the same media; 784's count, stored
//             within a second of 785's note, is not taken for 785's;
//   788, 789  two transfer requests (kind 9), unstamped: found the same way
//             among the transfers the till requested.
// 780, 782, 784 and 788 were posted before the stop.
TEST_P(ProgramSqlSales, KeptMovementsAndCashCountsPostedBeforeAStopAreNotPostedAgain) {
    for (const char* sql :
         {"insert into tblEvent (ID, LogicalID, Description, EventTypeID, ProgressStateID) values (51, 1, 'Match', 0, 1)",
          "insert into tblEventLocation (ID, EventID, LocationID, CashCount, CreditCount, ClerkCount, ManagerCountBased, "
          "Status) values (52, 51, 101, 0, 0, 0, 'N', 'O')",
          "insert into tblCashMedia (ID, LogicalID, Description, Denomination, MediaID) values (31, 1, 'Cash', 'N', 1)",
          "insert into tblMovementType (ID, Description) values (13, 'Meals')",
          "insert into tblMovementType (ID, Description) values (21, 'Order')",
          "insert into tblMovementType (ID, Description) values (9, 'Transfer')",
          "insert into tblAdjustmentType (ID, Description, AdjustmentGroupID) values (802, 'Staff meal', 1)",
          "insert into tblAdjustmentGroup (ID, Description, DefaultTypeID, MovementTypeID) values (1, 'Meals', 802, 13)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    const auto at = [](int second) {
        return platform::toDateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 0).addSecs(second)));
    };
    const auto stamp = [](int second) {
        const QTime t = QTime(14, 5, 0).addSecs(second);
        QByteArray r(8, '\0');
        sales::SaleRecord::encodeTimeStamp(platform::ByteView(r),
                                           tillstore::TimeRecord{uint16_t(t.second()), uint16_t(t.minute()), uint16_t(t.hour())},
                                           tillstore::DateRecord{1, 3, 2026});
        return r;
    };
    const auto clerk = saleRecord(sales::salerecord::ClerkMember, 4, 0);
    // Two lagers for the staff's meals; a handheld's order of 3 of stock 401
    // (order 9) for location 1; a count of 3 of cash media 1.
    const auto adjustment = [&](uint16_t sale, int second) {
        return areaSale(sale, {stamp(second), clerk, saleRecord(100, 2, 450), saleRecord(65535, 65030, 0)});
    };
    const auto order = [&](uint16_t sale, int second) {
        return areaSale(sale, {stamp(second), clerk, saleRecord(65022, 0, 9), saleRecord(65023, 2, 1 << 16),
                               saleRecord(401, 0, 3)});
    };
    const auto count = [&](uint16_t sale) { return areaSale(sale, {clerk, saleRecord(1, 3, 100), saleRecord(65535, 65033, 0)}); };
    const auto transfer = [&](uint16_t sale) {
        return areaSale(sale, {clerk, saleRecord(100, 2, 450), saleRecord(65535, 65032, 0)});
    };
    const std::vector<std::pair<QByteArray, double>> kept = {
        {sales::MakeBufferedSaleBlock(TillId, adjustment(780, 1)), at(30)},
        {sales::MakeBufferedSaleBlock(TillId, adjustment(781, 2)), at(31)},
        {sales::MakeBufferedSaleBlock(TillId, order(782, 3)), at(32)},
        {sales::MakeBufferedSaleBlock(TillId, order(783, 4)), at(33)},
        {sales::MakeBufferedSaleBlock(TillId, count(784)), at(34)},
        {sales::MakeBufferedSaleBlock(TillId, count(785)), at(34) + 0.7 / 86400},
        {sales::MakeBufferedSaleBlock(TillId, transfer(788)), at(35)},
        {sales::MakeBufferedSaleBlock(TillId, transfer(789)), at(35) + 0.6 / 86400},
    };
    QByteArray file, notes;
    for (const auto& [saleBlocks, tried] : kept) {
        file += saleBlocks;
        QByteArray n(12, '\0');
        platform::ByteView(n).setU32(0, uint32_t(saleBlocks.size()));
        std::memcpy(n.data() + 4, &tried, sizeof tried);
        notes += n + saleBlocks;
    }
    home.write(QStringLiteral("Unposted20260301.sls"), file);
    home.write(QStringLiteral("Unposted20260301.sls.posting"), notes);
    // What the stopped start stored of 780, 782 and 784.
    const auto run = [&](const QString& sql, const framework::db::TSqlValues& values) {
        auto q = director->Run(sql, values);
        return q && q->IsSuccessful();
    };
    const QString movement = QStringLiteral(
        "insert into tblLocationStockMovement (LocationID, StockID, ClerkID, TillID, MoveDate, MoveTypeID, Quantity, "
        "SaleNumber, EventID) values (101, 401, 61, 207, ?, ?, ?, ?, ?)");
    using framework::db::SqlDate;
    using framework::db::SqlInt;
    ASSERT_TRUE(run(movement, {SqlDate(at(1)), SqlInt(13), framework::db::SqlFloat(2), SqlInt(780), SqlInt(51)}));
    ASSERT_TRUE(run(movement, {SqlDate(at(3)), SqlInt(21), framework::db::SqlFloat(3), SqlInt(782), SqlInt(0)}));
    ASSERT_TRUE(run(QStringLiteral("insert into tblCashroom (ID, EventID, TillID, LocationID, ClerkID, CashierID, Created) "
                                   "values (91, 51, 207, 101, 61, 61, ?)"),
                    {SqlDate(at(34) + 0.5 / 86400)}));
    ASSERT_TRUE(run(QStringLiteral("insert into tblCashroomTillMedia (ID, CashroomID, CashMediaID, Quantity) values (92, 91, 31, 3)"),
                    {}));
    ASSERT_TRUE(run(QStringLiteral("insert into tblStockTransfer (ID, Ref, DestLocationID, DestTillID, DestDate, ActualDate, "
                                   "TransferState) values (93, 'T93', 101, 207, ?, ?, 'R')"),
                    {SqlDate(at(35) + 0.3 / 86400), SqlDate(at(35) + 0.3 / 86400)}));

    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(cashSale(786));
    sendSale(cashSale(787));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID 789")); }))
        << journal().toStdString();
    EXPECT_TRUE(keptSalesFileGone());
    for (uint16_t sale : {780, 782, 784, 788}) {
        EXPECT_TRUE(journalHas(QStringLiteral(
            "Sale already in the back office, not posted again from Unposted20260301.sls: Till ID 7, Sale ID %1").arg(sale)))
            << sale << "\n" << journal().toStdString();
        EXPECT_FALSE(journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID %1").arg(sale))) << sale;
    }
    for (uint16_t sale : {781, 783, 785})
        EXPECT_TRUE(journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID %1").arg(sale)))
            << sale << "\n" << journal().toStdString();
    for (uint16_t sale : {780, 781, 782, 783})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblLocationStockMovement where SaleNumber = %1").arg(sale)), 1)
            << sale;
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblLocationStockMovement where SaleNumber = 781 and MoveTypeID = 13")), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblLocationStockMovement where SaleNumber = 783 and MoveTypeID = 21")), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCashroom")), 2) << "784's count once, 785's once";
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCashroomTillMedia where CashMediaID = 31 and Quantity = 3")), 2);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblStockTransfer where DestTillID = 207")), 2)
        << "788's request once, 789's once";
    // The live sales go on as ever.
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 786")), 1);
}

// A start stopped after posting kept stocktakes and stand counts and before
// rewriting their file (the run ends there, as a kill would end it) leaves
// each one's count in the back office with the key of its try; the next
// start finds the keys and drops the counts from the file without posting
// them again, then forgets the keys. Each count adds to what is counted
// (overwrite 0), so a second post would show in the quantities:
//   800  a start count (kind 10) of 2 lagers;
//   801  an end count (kind 11) of 3 lagers;
//   802  a stocktake (kind 8) of 4 ciders in the open event.
// Sale 803, an end count kept after them, was not reached before the stop
// and is posted once by the next start.
TEST_P(ProgramSqlSales, KeptStocktakesAndStandCountsPostedBeforeAStopArePostedOnce) {
    for (const char* sql :
         {"insert into tblEvent (ID, LogicalID, Description, EventTypeID, ProgressStateID) values (51, 1, 'Match', 0, 1)",
          "insert into tblEventLocation (ID, EventID, LocationID, CashCount, CreditCount, ClerkCount, ManagerCountBased, "
          "Status) values (52, 51, 101, 0, 0, 0, 'N', 'O')",
          "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
          "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder) "
          "values (402, 101, 'Cider', 'Cider', 'S', 'B', 'S', 1, 1, 0, 0)",
          "insert into tblMovementType (ID, Description) values (10, 'Start count')",
          "insert into tblMovementType (ID, Description) values (11, 'End count')"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    const auto clerk = saleRecord(sales::salerecord::ClerkMember, 4, 0);
    const auto count = [&](uint16_t sale, uint16_t plu, uint16_t quantity, uint16_t marker) {
        return sales::MakeBufferedSaleBlock(TillId, areaSale(sale, {clerk, saleRecord(plu, quantity, 0), saleRecord(65535, marker, 0)}));
    };
    home.write(QStringLiteral("Unposted20260301.sls"),
               count(800, 100, 2, 65038) + count(801, 100, 3, 65039) + count(802, 101, 4, 65035) + count(803, 100, 5, 65039));
    const QString stand = QStringLiteral("select %1 from tblEventLocationStock where EventID = 51 and StockID = %2");
    int posts = 0;
    backoffice::SetKeptSaleStopHook([&] { return ++posts == 3; });
    struct Unhook {
        ~Unhook() { backoffice::SetKeptSaleStopHook({}); }
    } unhook;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(cashSale(804));
    sendSale(cashSale(805));
    ASSERT_TRUE(waitFor([&] { return posts == 3; })) << journal().toStdString();
    // What the stop leaves: the counts and their keys stored, the file and
    // its note as they were.
    EXPECT_EQ(real(stand.arg(QStringLiteral("PhysicalStartQty")).arg(401)), 2.0);
    EXPECT_EQ(real(stand.arg(QStringLiteral("PhysicalEndQty")).arg(401)), 3.0);
    EXPECT_EQ(real(stand.arg(QStringLiteral("PhysicalEndQty")).arg(402)), 4.0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblKeptSalePost")), 3);
    EXPECT_EQ(home.read(QStringLiteral("Unposted20260301.sls")).size(), 4 * 255);
    EXPECT_TRUE(home.exists(QStringLiteral("Unposted20260301.sls.posting")));

    backoffice::SetKeptSaleStopHook({});
    sim.reset();
    Finalize();
    backoffice::ResetSaleBindings();
    programtest::endInProcess(window);
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(cashSale(806));
    sendSale(cashSale(807));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 7, Sale ID 803")); }))
        << journal().toStdString();
    EXPECT_TRUE(keptSalesFileGone());
    for (uint16_t sale : {800, 801, 802})
        EXPECT_TRUE(journalHas(QStringLiteral(
            "Sale already in the back office, not posted again from Unposted20260301.sls: Till ID 7, Sale ID %1").arg(sale)))
            << sale << "\n" << journal().toStdString();
    EXPECT_EQ(real(stand.arg(QStringLiteral("PhysicalStartQty")).arg(401)), 2.0);
    EXPECT_EQ(real(stand.arg(QStringLiteral("PhysicalEndQty")).arg(401)), 8.0) << "801's 3 once and 803's 5";
    EXPECT_EQ(real(stand.arg(QStringLiteral("PhysicalEndQty")).arg(402)), 4.0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblKeptSalePost")), 0) << "the keys go with the file";
}

// "Reset sales" for every till queues the back office's sales-reset update
// for the till instead of marking the till records.
TEST_P(ProgramSqlSales, ResetSalesForEveryTillQueuesTheBackOfficeUpdate) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    tillstore::RecordStores* stores = tillstore::RecordStores::instance();
    ASSERT_NE(stores, nullptr);
    tillstore::SetTerminalsResetSalesFlag(stores->tills());
    // The row goes to the back office on the data-access worker, and the
    // request after it may serve it at once: the row queued, or its job's
    // line for the till.
    EXPECT_TRUE(waitFor([&] {
        return number(QStringLiteral("select count(*) from tblTillUpdate where TillID = 207 and UpdateTypeID = 15")) >= 1 ||
               journalHas(QStringLiteral("Reset till data, 7"));
    })) << journal().toStdString();
}

// A full reset of an online till first drops what is queued for it on its
// port: the interface, which understands dequeue notices, is told so.
TEST_P(ProgramSqlSales, AFullResetOfAnOnlineTillDropsItsQueue) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sim->version(200);
    // The answer to a sale sent after it: the version has been taken.
    sendSale(cashSale(770));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Send sale delete 7 Sale ID 770,")); }))
        << journal().toStdString();
    const auto notices = [&] {
        int n = 0;
        for (const auto& r : sim->records()) n += r.kind == 13 && r.tillId == TillId ? 1 : 0;
        return n;
    };
    ASSERT_EQ(notices(), 0);
    uint8_t* record = nullptr;
    tillstore::FindTillRecord(record, TillId);
    ASSERT_NE(record, nullptr);
    tillstore::TillStruct(platform::ByteView(record, tillstore::TillStruct::Size)).SetAllUpdateFlags();
    EXPECT_TRUE(waitFor([&] {
        confirmAll();
        return notices() == 1;
    }));
}

// Area 0 in a block is the till's own area: the sale and a stocktake are
// stored for the till's location, not for location 0.
TEST_P(ProgramSqlSales, ASaleInTheTillsOwnAreaIsStoredForTheTillsLocation) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    const auto ownArea = [](uint16_t sale, const std::vector<QByteArray>& records) {
        return saleBlock(sale, 0, records);
    };
    sellNext(ownArea(140, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 2, 450),
                           saleRecord(sales::salerecord::Media, 1, 900)}));
    sellNext(ownArea(141, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 3, 450),
                           saleRecord(65535, 65025, 0)}));
    sellNext(ownArea(142, {saleRecord(100, 1, 450), saleRecord(sales::salerecord::Media, 1, 450)}));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblStockTakeLocationItem where StockID = 401"), 1))
        << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select LocationLogicalID from tblCapturedSaleNew where SaleNumber = 140")), 1);
    EXPECT_EQ(number(QStringLiteral("select LocationID from tblSale where SaleNumber = '140'")), 101);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select CountTotalBaseUnitQuantity from tblStockTakeLocationItem where StockID = 401")), 3.0);
    EXPECT_FALSE(journalHas(QStringLiteral("Invalid Location ID"))) << journal().toStdString();
    EXPECT_FALSE(journalHas(QStringLiteral("kept in Unposted"))) << journal().toStdString();
}

// A till the back office does not know: its sale is not stored as till 0,
// the journal names the till, and the sale is kept in the side file.
TEST_P(ProgramSqlSales, AnUnknownTillsSaleIsNamedAndKeptNotStoredAsTillZero) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sim->deviceUp(9, 1);
    const auto send9 = [&](uint16_t sale) { sim->message(9, 0, QByteArray(1, 'S') + cashSale(sale)); };
    send9(150);
    send9(151);
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return journalHas(QStringLiteral("Till ID 9, Sale ID 150 kept in Unposted"));
    })) << journal().toStdString();
    EXPECT_TRUE(waitFor([&] { return journalHas(QStringLiteral("SubmitKLSSale Failed - Till 9 is not in the back office.")); }))
        << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSale")), 0);
    // The known till's sales go on as before.
    sendSale(cashSale(152));
    sendSale(cashSale(153));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 152 and TillLogicalID = 7"), 1))
        << journal().toStdString();
}

// A till's stocktake goes to the back office as a MOVEMENT document whose
// close lands the count in the stocktake's counted line, and no sale.
TEST_P(ProgramSqlSales, AStocktakeLandsInTheCountedLineAndIsNoSale) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // Clerk 4's stocktake of three lagers, marked by its last record.
    sendSale(areaSale(200, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 3, 450),
                            saleRecord(65535, 65025, 0)}));
    sendSale(areaSale(201, {saleRecord(100, 1, 450), saleRecord(sales::salerecord::Media, 1, 450)}));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblStockTakeLocationItem where StockID = 401"), 1))
        << journal().toStdString();
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select CountTotalBaseUnitQuantity from tblStockTakeLocationItem where StockID = 401")), 3.0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 200")), 0)
        << "a stocktake is no sale";
}

TEST_P(ProgramSqlSales, ACashCountIsStoredForTheTillsLocationAndClerk) {
    // An open event at the bar and a counted cash media.
    for (const char* sql :
         {"insert into tblEvent (ID, LogicalID, Description, EventTypeID, ProgressStateID) "
          "values (51, 1, 'Match', 0, 1)",
          "insert into tblEventLocation (ID, EventID, LocationID, CashCount, CreditCount, ClerkCount, "
          "ManagerCountBased, Status) values (52, 51, 101, 0, 0, 0, 'N', 'O')",
          "insert into tblCashMedia (ID, LogicalID, Description, Denomination, MediaID) values (31, 1, 'Cash', 'N', 1)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // Clerk 4 counts 3 of media 1.
    sendSale(areaSale(300, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(1, 3, 100),
                            saleRecord(65535, 65033, 0)}));
    sendSale(areaSale(301, {saleRecord(100, 1, 450), saleRecord(sales::salerecord::Media, 1, 450)}));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCashroom"), 1)) << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select TillID from tblCashroom")), 207);
    EXPECT_EQ(number(QStringLiteral("select LocationID from tblCashroom")), 101);
    EXPECT_EQ(number(QStringLiteral("select EventID from tblCashroom")), 51);
    EXPECT_EQ(number(QStringLiteral("select ClerkID from tblCashroom")), 61);
    const qint64 count = number(QStringLiteral("select ID from tblCashroom"));
    EXPECT_EQ(number(QStringLiteral("select CashMediaID from tblCashroomTillMedia where CashroomID = %1").arg(count)), 31);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select Quantity from tblCashroomTillMedia where CashroomID = %1").arg(count)), 3.0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 300")), 0)
        << "a cash count is no sale";
}

// With option 191 "D" each sale also goes to the loyalty service through
// the sales-submission library, once, in the service's own form; the back
// office stores the till's sales while the service has not yet answered.
TEST_P(ProgramSqlSales, WithOption191DASaleGoesOnceToTheLoyaltyServiceWhichTheBackOfficeDoesNotWaitFor) {
    testsupport::LoyaltyServerStandIn service(LoyaltyNs);
    ASSERT_NO_FATAL_FAILURE(submitToLoyaltyService(service, 20000));
    service.hold();
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // Sold as a till sells, each sale once the one before is acknowledged:
    // a block that comes while the sale before it is being posted is left
    // unanswered, and this till does not send it again.
    sellNext(cashSale(400));
    sellNext(cashSale(401));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 400"), 1))
        << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return service.sales().size() == 1; })) << service.violations().join('\n').toStdString();
    // The service holds its answer: the next sale is stored all the same.
    sellNext(cashSale(402));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 401"), 1))
        << journal().toStdString();
    EXPECT_EQ(service.requests(), 1) << "one exchange at a time";
    EXPECT_FALSE(submittedSales().contains("7 400 ")) << "not accepted yet";
    service.release();
    ASSERT_TRUE(waitFor([&] { return submittedSales().contains("7 400 ") && submittedSales().contains("7 401 "); }))
        << journal().toStdString();
    EXPECT_EQ(service.requests(), 2) << "once per sale";
    EXPECT_TRUE(service.violations().isEmpty()) << service.violations().join('\n').toStdString();
    const auto sent = service.sales();
    ASSERT_EQ(sent.size(), 2u);
    const auto& sale = sent[0];
    EXPECT_EQ(sale.attributes.at(QStringLiteral("ID")), QStringLiteral("400"));
    EXPECT_EQ(sale.attributes.at(QStringLiteral("TerminalID")), QStringLiteral("7"));
    EXPECT_EQ(sale.attributes.at(QStringLiteral("RevenueCenterID")), QStringLiteral("1"));
    EXPECT_EQ(sale.attributes.at(QStringLiteral("LoyaltyID")), QStringLiteral("0"));
    ASSERT_EQ(sale.items.size(), 1u);
    EXPECT_EQ(sale.items[0].at(QStringLiteral("ID")), QStringLiteral("100"));
    EXPECT_EQ(sale.items[0].at(QStringLiteral("Qty")), QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(sale.items[0].at(QStringLiteral("LineTotal")).toDouble(), 9.0);
    EXPECT_TRUE(sale.taxes.empty());
    ASSERT_EQ(sale.tenders.size(), 1u);
    EXPECT_EQ(sale.tenders[0].at(QStringLiteral("ID")), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(sale.tenders[0].at(QStringLiteral("Amount")).toDouble(), 9.0);
    // The back office's own record of the sale says it was handed on.
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber in (400, 401)")), 2);
}

// A fault, an HTTP 500 and a service that does not answer in time each give
// the till's line with the library's code; the sales are stored all the
// same and none is kept as accepted.
TEST_P(ProgramSqlSales, WithOption191DARefusedOrUnansweredSubmissionIsALineAndTheSaleIsStoredAllTheSame) {
    testsupport::LoyaltyServerStandIn service(LoyaltyNs);
    ASSERT_NO_FATAL_FAILURE(submitToLoyaltyService(service, 1000));
    const struct {
        uint16_t sale;
        Answer answer;
        int code;
    } cases[] = {{410, Answer::Fault, 3}, {411, Answer::Http500, 3}, {412, Answer::Silent, 4}};
    for (const auto& c : cases) service.answerSale(c.sale, c.answer);
    ASSERT_NO_FATAL_FAILURE(startOnline());
    for (const auto& c : cases) sellNext(cashSale(c.sale));
    sellNext(cashSale(413));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber in (410, 411, 412)"), 3))
        << journal().toStdString();
    for (const auto& c : cases)
        EXPECT_TRUE(waitFor(
            [&] {
                return journalHas(QStringLiteral("WebServiceDll SubmitSQLSaleError: Sale failed, Till 7, Sale %1, Code %2")
                                      .arg(c.sale)
                                      .arg(c.code));
            }))
            << c.sale << "\n" << journal().toStdString();
    EXPECT_EQ(service.requests(), 3);
    EXPECT_TRUE(service.violations().isEmpty()) << service.violations().join('\n').toStdString();
    EXPECT_FALSE(submittedSales().contains("7 41")) << "none was accepted";
}

// A sale charged to an account of an online till hands the account
// engine one posting of the account's new charge, through the member node's
// program, once the back office has the sale.
TEST_P(ProgramSqlSales, AnAccountSaleIsPostedToTheAccountEngineOnce) {
    const QString program = home.file(QStringLiteral("accounts.sh"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\ncat \"$1\" >> \"$(dirname \"$1\")/postings.txt\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setMemberData(1);
    block.setMemberLink0On(1);
    block.setMemberLink0SendAdjustments(1);
    block.setMemberLink0Path(program);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // Two lagers charged to account 12345.
    sendSale(areaSale(430, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 2, 450),
                            saleRecord(sales::salerecord::Media, 65535, 12345)}));
    sendSale(cashSale(431));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 430"), 1))
        << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return !home.read(QStringLiteral("postings.txt")).isEmpty(); })) << journal().toStdString();
    EXPECT_EQ(home.read(QStringLiteral("postings.txt")), QByteArray("eA, 12345, -9.00\r\n"));
}

// In SQL mode too a till's member questions go to the member-node program
// when the member link is on: the node gets the request file, and the
// members of its answer reach the till as its member list. Port 10 asks
// through link 1 (a member look-up), port 11 through link 0 (an account).
TEST_P(ProgramSqlSales, MemberQuestionsGoToTheMemberNodeProgramAndItsMembersReachTheTill) {
    const QString node = home.file(QStringLiteral("node/node.sh"));
    ASSERT_TRUE(testsupport::WriteMemberNodeStandIn(node));
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setMemberLink1On(1);
    block.setMemberLink1Path(node);
    block.setLoyaltyDialogChoice(0);
    block.setMemberLink0On(1);
    block.setMemberLink0Path(node);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    ASSERT_NO_FATAL_FAILURE(startOnline());
    struct Case {
        uint8_t port;
        uint32_t member;
        QByteArray answer, request, name;
        char list;  // the member list its entries come in
    };
    const std::vector<Case> cases = {
        {10, 5, "5,\"Smith\",3,120.5,25\r\n", "5\r\n", "Smith", 1},
        {11, 77, "77,\"Jones\",1500,5000\r\n", "77\r\n", "Jones", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        home.write(QStringLiteral("node/answer.txt"), c.answer);
        const qsizetype seen = sim->records().size();
        // "D", the port, the number and its selector, the end of the text,
        // then the 16-bit extra value.
        sim->message(TillId, 0, QByteArray("D") + char(c.port) + QByteArray::number(c.member) + ' ' + QByteArray(3, '\0'));
        const auto listed = [&] {
            confirmAll();
            for (qsizetype i = seen; i < sim->records().size(); ++i) {
                const QByteArray& m = sim->records()[i].message;
                if (m.startsWith(QByteArray("\x00\x55\x55" "a", 4) + char(c.list)) && m.contains(c.name)) return true;
            }
            return false;
        };
        ASSERT_TRUE(waitFor(listed)) << journal().toStdString();
        EXPECT_EQ(home.read(QStringLiteral("node/last.in")), c.request);
    }
    EXPECT_FALSE(journalHas(QStringLiteral("No member node"))) << journal().toStdString();
}

// A member card swiped on a till's peripheral ports 5 (a timed session
// starts) and 9 (it ends) goes to the member-node program when the member
// link is on, in SQL mode as in file mode: the node gets a member request
// for the swiped number each time, and the member line of its answer reaches
// the till's display.
TEST_P(ProgramSqlSales, SessionSwipesGoToTheMemberNodeProgramAndItsLineReachesTheTill) {
    const QString node = home.file(QStringLiteral("node/node.sh"));
    ASSERT_TRUE(testsupport::WriteMemberNodeStandIn(node));
    home.write(QStringLiteral("node/answer.txt"), "5,\"Smith\",3,120.5,25\r\n");
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setMemberLink1On(1);
    block.setMemberLink1Path(node);
    block.setLoyaltyDialogChoice(0);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // The member line as the till's 32-character display takes it.
    const QByteArray line =
        (QByteArray(" ") + QByteArray("Smith").leftJustified(16, ' ') + QByteArray("120").rightJustified(16, ' ')).left(32);
    for (uint8_t port : {uint8_t(5), uint8_t(9)}) {
        SCOPED_TRACE(port);
        QFile::remove(home.file(QStringLiteral("node/last.in")));
        const qsizetype seen = sim->records().size();
        sim->message(TillId, 0, QByteArray("D") + char(port) + QByteArray("5") + QByteArray(2, '\0'));
        const auto shown = [&] {
            confirmAll();
            for (qsizetype i = seen; i < sim->records().size(); ++i)
                if (sim->records()[i].message.contains(line)) return true;
            return false;
        };
        ASSERT_TRUE(waitFor(shown)) << journal().toStdString();
        EXPECT_EQ(home.read(QStringLiteral("node/last.in")), QByteArray("5\r\n"));
    }
    EXPECT_FALSE(journalHas(QStringLiteral("No member node"))) << journal().toStdString();
}

// With the back office's option 184 "L" the loyalty library answers a
// till's member questions (mode 3) in place of the member link: a look-up
// on port 10 reaches the library, not the member-node program, and the
// library's member reaches the till's member list; a swipe on port 5 gets
// the server's own member line.
TEST_P(ProgramSqlSales, OptionLPutsTheLoyaltyLibraryInPlaceOfTheMemberLink) {
    ASSERT_TRUE(director->Run(QStringLiteral("insert into tblSystemOption (ID, Value, Description) values (184, 'L', 'Loyalty')"))
                    ->IsSuccessful());
    const QString node = home.file(QStringLiteral("node/node.sh"));
    ASSERT_TRUE(testsupport::WriteMemberNodeStandIn(node));
    home.write(QStringLiteral("node/answer.txt"), "60009,\"Smith\",3,120.5,25\r\n");
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setMemberLink1On(1);
    block.setMemberLink1Path(node);
    block.setLoyaltyDialogChoice(0);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/libCressil.so"), home.file(QStringLiteral("libCressil.so"))));
    qputenv("STANDIN_LOG", home.file(QStringLiteral("calls.txt")).toLocal8Bit());
    qputenv("STANDIN_MEMBER", "60009");
    struct Unbind {
        ~Unbind() {
            platform::unloadLibrary(QStringLiteral("Cressil.dll"));
            cards::ResetCardLibraryBindings();
            qunsetenv("STANDIN_LOG");
            qunsetenv("STANDIN_MEMBER");
        }
    } unbind;
    cards::ResetCardLibraryBindings();
    ASSERT_NO_FATAL_FAILURE(startOnline());

    qsizetype seen = sim->records().size();
    // A card number (60000 and up; lower numbers are clerks).
    sim->message(TillId, 0, QByteArray("D\x0A", 2) + QByteArray("60009 ") + QByteArray(3, '\0'));
    const auto listed = [&] {
        confirmAll();
        for (qsizetype i = seen; i < sim->records().size(); ++i) {
            const QByteArray& m = sim->records()[i].message;
            if (m.startsWith(QByteArray("\x00\x55\x55" "a\x01", 5)) && m.contains("Ann")) return true;
        }
        return false;
    };
    ASSERT_TRUE(waitFor(listed)) << journal().toStdString() << home.read(QStringLiteral("calls.txt")).toStdString();
    EXPECT_TRUE(home.read(QStringLiteral("calls.txt")).contains("RequestLoyaltyRecord(60009)"));

    seen = sim->records().size();
    sim->message(TillId, 0, QByteArray("D\x05", 2) + QByteArray("60009") + QByteArray(2, '\0'));
    const auto unknown = [&] {
        confirmAll();
        for (qsizetype i = seen; i < sim->records().size(); ++i)
            if (sim->records()[i].message.contains("Unknown Member")) return true;
        return false;
    };
    ASSERT_TRUE(waitFor(unknown)) << journal().toStdString();
    EXPECT_FALSE(QFile::exists(home.file(QStringLiteral("node/last.in")))) << "the member node was not asked";
}

// A block that claims more records than a block holds is refused with the
// till's line, and nothing of it is posted.
TEST_P(ProgramSqlSales, ABlockOfMoreThan31RecordsIsRefusedAndPostsNothing) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    QByteArray bad = programtest::saleBlock(420, 0, {saleRecord(100, 2, 450), saleRecord(sales::salerecord::Media, 1, 900)}, 32);
    sales::SaleBlock(platform::ByteView(bad)).setAreaNumber(1);
    sendSale(bad);
    sendSale(cashSale(421));
    sendSale(cashSale(422));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("To many items 32")); })) << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 420")), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")),
              number(QStringLiteral("select count(*) from tblCapturedSaleNew")))
        << "no line of the refused sale";
}

// A stocktake of till 7 at location 1 by clerk 4 with the given stock items.
QByteArray stocktakeDocument(uint16_t sale, const QString& stock) {
    return QStringLiteral("<MOVEMENT><HEADER><TYPE>8</TYPE><SALENUMBER>%1</SALENUMBER><TILLID>7</TILLID><LOCATIONID>1"
                          "</LOCATIONID><DATETIME>46082.5</DATETIME><OVERWRITE>1</OVERWRITE><CLERKID>4</CLERKID>"
                          "<MEMBERID>0</MEMBERID></HEADER><STOCKITEMS>%2</STOCKITEMS><MEDIAITEMS></MEDIAITEMS></MOVEMENT>")
        .arg(sale)
        .arg(stock)
        .toLatin1();
}
const QString LagerCount = QStringLiteral(
    "<STOCK><PLU>100</PLU><PLID>1</PLID><TOTPRICE>1350.00</TOTPRICE><QTY>%1</QTY><CLERKID>4</CLERKID></STOCK>");

// Documents and sales the back office cannot take are refused whole, each
// with its line, and leave no row; the till's next good sale and a good
// document after them are taken, once.
TEST_P(ProgramSqlSales, BadDocumentsAndSalesAreRefusedWholeAndGoodOnesAreTakenAfterThem) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    const auto rows = [&] {
        QStringList out;
        for (const char* table : {"tblCapturedSaleNew", "tblCapturedSaleNewItem", "tblCapturedSaleNewTransaction", "tblSale",
                                  "tblSaleItem", "tblLocationStockMovement", "tblStockTakeLocationItem"})
            out << QStringLiteral("%1 %2").arg(QLatin1String(table)).arg(number(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))));
        return out.join(QStringLiteral(", "));
    };
    const QString none = rows();
    backoffice::SaleLibraries& libraries = backoffice::ProgramSaleLibraries();
    const QByteArray good = stocktakeDocument(500, LagerCount.arg(QStringLiteral("3.00")));
    QByteArray noise(300, '\0');
    QRandomGenerator random(7);
    for (char& c : noise) c = char(1 + random.bounded(255));
    const std::vector<std::pair<const char*, QByteArray>> documents = {
        {"an extra tag", QByteArray(good).replace("</QTY>", "</QTY><X>1</X>")},
        {"a missing tag", QByteArray(good).replace("<OVERWRITE>1</OVERWRITE>", "")},
        {"a bare stock line", stocktakeDocument(501, QStringLiteral("<STOCK><STOCKID>401</STOCKID></STOCK>"))},
        {"a bare header", "<MOVEMENT><HEADER></HEADER></MOVEMENT>"},
        {"a header without a line", stocktakeDocument(502, QString())},
        {"a known line, then an unknown one", stocktakeDocument(503, LagerCount.arg(QStringLiteral("3.00")) +
                                                                         QString(LagerCount).replace(QStringLiteral(">100<"), QStringLiteral(">999<")).arg(QStringLiteral("1.00")))},
        {"random text", "Bar <STOCK> 12 & ]]>"},
        {"random bytes", noise},
    };
    // The refusals the activity journal holds.
    const auto refusals = [&] {
        qsizetype n = 0;
        for (const QString& f : QDir(home.path()).entryList(QDir::Files)) n += home.read(f).count("MovementXMLAdd Failed - ");
        return n;
    };
    for (const auto& [name, document] : documents) {
        const qsizetype before = refusals();
        EXPECT_FALSE(programtest::onWorker([&] { return libraries.MovementXMLAdd(document); })) << name;
        EXPECT_TRUE(waitFor([&] { return refusals() > before; })) << name << "\n" << journal().toStdString();
        EXPECT_EQ(rows(), none) << name;
    }

    // The till's sales the back office cannot take.
    QByteArray text(16, '\0');
    for (char& c : text) c = char(random.bounded(256));
    text[1] = char(uint8_t(text[1]) & 0x7F);  // never a record code of its own
    text[9] = char(uint8_t(text[9]) & 0x7F);
    const std::vector<QByteArray> refusedSales = {
        // A stocktake with no line.
        areaSale(600, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(65535, 65025, 0)}),
        // A stocktake whose text item is random bytes, after a good line.
        areaSale(601, {saleRecord(sales::salerecord::ClerkMember, 4, 0), saleRecord(100, 3, 450),
                       saleRecord(sales::salerecord::TextItem, 9999, 16), text.left(8), text.mid(8),
                       saleRecord(65535, 65025, 0)}),
        // A staff sale whose charge to the account is beyond 32 bits.
        areaSale(602, {saleRecord(sales::salerecord::ClerkMember, 4, 1500), saleRecord(100, 1, INT32_MAX),
                       saleRecord(100, 1, INT32_MAX), saleRecord(sales::salerecord::Media, 65535, 0)}),
    };
    for (const QByteArray& sale : refusedSales) sellNext(sale);
    QByteArray tooMany = programtest::saleBlock(603, 0, {saleRecord(100, 2, 450), saleRecord(sales::salerecord::Media, 1, 900)}, 32);
    sales::SaleBlock(platform::ByteView(tooMany)).setAreaNumber(1);
    sellNext(tooMany);
    // A good sale after them, posted by the next one.
    sellNext(cashSale(604));
    sellNext(cashSale(605));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 604"), 1)) << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew")), 1) << rows().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), 1) << rows().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblLocationStockMovement")), 0) << rows().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblStockTakeLocationItem")), 0) << rows().toStdString();
    EXPECT_TRUE(waitFor([&] { return journalHas(QStringLiteral("To many items 32")); })) << journal().toStdString();
    // Each kept in the dated unposted-sale file, with its line.
    for (uint16_t sale : {600, 601, 602, 603})
        EXPECT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Till ID 7, Sale ID %1 kept in Unposted").arg(sale)); }))
            << sale << "\n" << journal().toStdString();

    // And a good document after all of them: taken, once.
    EXPECT_TRUE(programtest::onWorker([&] { return libraries.MovementXMLAdd(good); })) << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblStockTakeLocationItem where StockID = 401")), 1);
    EXPECT_DOUBLE_EQ(real(QStringLiteral("select CountTotalBaseUnitQuantity from tblStockTakeLocationItem where StockID = 401")), 3.0);
}

// Another program's hold on the back office's sale tables: its writes
// wait, its reads go on, until released.
class BackOfficeLock {
public:
    BackOfficeLock(TBackend engine, const QString& sqliteFile, const QString& database) {
        if (engine == TBackend::SQLite) {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
            db_.setDatabaseName(sqliteFile);
        } else {
            db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
            db_.setHostName(qEnvironmentVariable("CORVIX_PG_HOST"));
            db_.setPort(qEnvironmentVariable("CORVIX_PG_PORT").toInt());
            db_.setUserName(qEnvironmentVariable("CORVIX_PG_USER"));
            db_.setPassword(qEnvironmentVariable("CORVIX_PG_PASSWORD"));
            db_.setDatabaseName(database);
        }
        if (!db_.open()) {
            error_ = db_.lastError().text();
            return;
        }
        QSqlQuery q(db_);
        const QStringList hold = engine == TBackend::SQLite
                                     ? QStringList{QStringLiteral("BEGIN EXCLUSIVE")}
                                     : QStringList{QStringLiteral("BEGIN"),
                                                   QStringLiteral("LOCK TABLE tblCapturedSaleNew IN EXCLUSIVE MODE")};
        for (const QString& sql : hold)
            if (!q.exec(sql)) {
                error_ = q.lastError().text();
                return;
            }
        held_ = true;
    }
    ~BackOfficeLock() {
        release();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
    }
    void release() {
        if (held_) QSqlQuery(db_).exec(QStringLiteral("ROLLBACK"));
        held_ = false;
        db_.close();
    }
    QString error() const { return error_; }

private:
    QString name_ = QStringLiteral("sqlsale.lock");
    QSqlDatabase db_;
    QString error_;
    bool held_ = false;
};

// A back office another program holds locked for 30 s is an outage, not a
// refusal: the sale the program holds stays in its buffer, the till's next
// sale is not acknowledged, the server goes on serving (no wait for the lock
// on its main thread), and once the lock goes the sales are posted, each
// once, with nothing kept in a side file. The 30 s pass on the program's
// clock: the till sends its sale again every 5 s of it, and the test moves
// the clock on by that much after each try.
TEST_P(ProgramSqlSales, ASaleDuringABackOfficeLockIsAcknowledgedOnlyOnceStoredAndTheServerKeepsServing) {
    constexpr int64_t LockMs = 30000, ResendMs = 5000;
    clockInForce = std::make_unique<platform::ScopedClock>(&programClock);
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(cashSale(740));
    sendSale(cashSale(741));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 740"), 1))
        << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Send sale delete 7 Sale ID 741,")); }))
        << journal().toStdString();
    const auto attempts = [&] {
        qsizetype n = 0;
        for (const QString& f : QDir(home.path()).entryList(QDir::Files)) n += home.read(f).count("FW_Sale 7 741 ");
        return n;
    };
    {
        BackOfficeLock lock(GetParam(), home.file(QStringLiteral("backoffice.sqlite")), database);
        ASSERT_TRUE(lock.error().isEmpty()) << lock.error().toStdString();
        // The till's presence checks the server has answered.
        const auto presenceAnswers = [&] {
            qsizetype n = 0;
            for (const auto& r : sim->records())
                if (r.tillId == TillId && r.message == QByteArray(1, char(0x8A))) ++n;
            return n;
        };
        const bool server = GetParam() == TBackend::PostgreSQL;
        // The server processes of the back office's database that wait for
        // a lock (PostgreSQL shows them; SQLite's wait is inside the engine).
        const auto lockWaiters = [&] {
            QSet<qint64> out;
            auto q = director->Run(QStringLiteral("select l.pid from pg_locks l join pg_stat_activity a on a.pid = l.pid "
                                                  "where not l.granted and a.datname = current_database()"));
            for (; q && q->IsSuccessful() && !q->IsEmpty() && !q->GetEOF(); q->Next()) out.insert(q->Field(0).AsInt64());
            return out;
        };
        // The main thread answers a presence check while a posting is
        // known to wait for the lock: the wait is a worker's, not its own.
        bool answeredDuringAWait = false;
        // The till sends its next sale again while it has no answer, for as
        // long as the lock holds on the program's clock.
        const int64_t lockedAt = programClock.skipped();
        for (qsizetype tries = 1; programClock.skipped() - lockedAt < LockMs; ++tries) {
            sendSale(cashSale(742));
            QSet<qint64> waiting;
            if (server && !answeredDuringAWait)
                waitFor([&] {
                    waiting = lockWaiters();
                    return !waiting.isEmpty() || attempts() >= tries;
                });
            const qsizetype answered = presenceAnswers();
            sim->message(TillId, 0, QByteArray(1, char(0x0A)));
            ASSERT_TRUE(waitFor([&] { return presenceAnswers() > answered; })) << "a presence check went unanswered";
            if (!waiting.isEmpty() && lockWaiters().intersects(waiting)) answeredDuringAWait = true;
            ASSERT_TRUE(waitFor([&] { return attempts() >= tries; })) << journal().toStdString();
            programClock.skip(ResendMs);
        }
        if (server) {
            EXPECT_TRUE(answeredDuringAWait) << "no presence check was answered while a posting waited for the lock";
        }
        EXPECT_FALSE(journalHas(QStringLiteral("Send sale delete 7 Sale ID 742,"))) << journal().toStdString();
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 741")), 0);
        lock.release();
    }
    sellNext(cashSale(742));
    sellNext(cashSale(743));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber in (741, 742)"), 2))
        << journal().toStdString();
    EXPECT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Send sale delete 7 Sale ID 742,")); }))
        << journal().toStdString();
    for (int sale : {740, 741, 742})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")),
              number(QStringLiteral("select count(*) from tblCapturedSaleNew")));
    EXPECT_FALSE(journalHas(QStringLiteral("kept in Unposted"))) << journal().toStdString();
    EXPECT_TRUE(QDir(home.path()).entryList({QStringLiteral("Unposted*")}, QDir::Files).isEmpty());
}

// Several tills sell at once, each sending its next sale once its last one
// is acknowledged, as a till does: every sale is posted once, and a sale's
// acknowledgement leaves only once the till's sale before it is in the back
// office (a till's sale is posted as its next one arrives). The postings
// run off the main thread: a till's presence checks are answered all the
// while (their round trips are recorded).
TEST_P(ProgramSqlSales, SalesOfSeveralTillsArePostedOnceAndAcknowledgedOnlyOnceTheOneBeforeIsStored) {
    const std::vector<uint16_t> tills{7, 8, 9, 10};
    constexpr uint16_t Sales = 25;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_NO_FATAL_FAILURE(moreTillsOnline({8, 9, 10, 11}));
    const Selling s = selling(tills, 1, Sales, 11, 120000);
    ASSERT_TRUE(s.done) << journal().toStdString();
    EXPECT_TRUE(s.early.empty()) << "acknowledged before the sale before it was stored: " << ::testing::PrintToString(s.early);
    EXPECT_EQ(s.resent, 0) << journal().toStdString();
    expectPostedOnce(tills, Sales);
    EXPECT_FALSE(sim->protocolError());
    recordFigures(s);
}

// A failure of the back office that is not the sale's own is an outage: the
// sale stays in its buffer, the till's next sale is not acknowledged, nothing
// goes to a side file, and once the fault is mended the till's sales (sent
// again, as the till does) are posted, each once.
TEST_P(ProgramSqlSales, AFailureThatIsNotTheSalesIsAnOutageNotARefusal) {
    struct Fault {
        const char* name;
        bool postgresOnly;
        std::vector<const char*> make, mend;
    };
    const std::vector<Fault> faults{
        {"a column missing", false,
         {"alter table tblCapturedSaleNewItem rename column PriceLevelID to PriceLevelGone"},
         {"alter table tblCapturedSaleNewItem rename column PriceLevelGone to PriceLevelID"}},
        // The server's own refusal of a write the login may not make.
        {"a permission refused", true,
         {"create function corvix_refuse() returns trigger as $$ begin raise exception 'permission denied for table "
          "tblcapturedsalenew' using errcode = '42501'; end $$ language plpgsql",
          "create trigger corvix_refuse before insert on tblCapturedSaleNew for each row execute function corvix_refuse()"},
         {"drop trigger corvix_refuse on tblCapturedSaleNew", "drop function corvix_refuse()"}},
    };
    ASSERT_NO_FATAL_FAILURE(startOnline());
    uint16_t sale = 800;
    sendSale(cashSale(sale));
    for (const Fault& f : faults) {
        if (f.postgresOnly && GetParam() != TBackend::PostgreSQL) continue;
        SCOPED_TRACE(f.name);
        const uint16_t held = sale + 1u, next = sale + 2u;
        sendSale(cashSale(held));
        ASSERT_TRUE(waitFor([&] { return lastAcknowledged() == held; })) << journal().toStdString();
        for (const char* sql : f.make) ASSERT_NO_FATAL_FAILURE(change(sql));
        sendSale(cashSale(next));
        const QString failed = QStringLiteral("FW_Sale 7 %1 ").arg(held);
        ASSERT_TRUE(waitFor([&] { return journalHas(failed); })) << journal().toStdString();
        EXPECT_NE(lastAcknowledged(), next);
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(held)), 0);
        EXPECT_TRUE(nothingKeptAside()) << journal().toStdString();
        for (const char* sql : f.mend) ASSERT_NO_FATAL_FAILURE(change(sql));
        sendSale(cashSale(next));
        ASSERT_TRUE(waitFor([&] { return lastAcknowledged() == next; })) << journal().toStdString();
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(held)), 1);
        sale = next;
    }
    sendSale(cashSale(sale + 1u));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale), 1))
        << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew")), sale - 799);
    EXPECT_EQ(number(QStringLiteral("select count(*) from (select distinct SaleNumber from tblCapturedSaleNew) d")), sale - 799);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), sale - 799);
    EXPECT_TRUE(nothingKeptAside()) << journal().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramSqlSales, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

// A back office that can be lost: the PostgreSQL server, which can refuse
// the database's connections and drop those it has.
class ProgramSqlSalesOutage : public ProgramSqlSales {
public:
    void TearDown() override {
        ProgramSqlSales::TearDown();
        services::SetBackOfficeStartPauseMs(2000);
    }
    static testsupport::DelayProxy::Options farServer(int delayMs) { return programtest::FarTestCluster(delayMs); }
    void startRefused(testsupport::DelayProxy& proxy);
    // A proxy between the program and the server, forwarding at once, named
    // in the connection settings; null when it cannot listen.
    std::unique_ptr<testsupport::DelayProxy> proxyToServer() { return programtest::ProxyToTestCluster(); }
    void allowConnections(bool on) {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("sqlsale.admin")));
        EXPECT_TRUE(q.exec(QStringLiteral("alter database %1 allow_connections %2").arg(database, on ? "true" : "false")))
            << q.lastError().text().toStdString();
        if (!on) {
            EXPECT_TRUE(q.exec(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity "
                                              "where datname = '%1' and backend_type = 'client backend'").arg(database)))
                << q.lastError().text().toStdString();
        }
    }
};

// While the server is lost the till's sales stay with the till: the one
// the program holds is kept, the ones after it are not acknowledged, and
// nothing goes to the unposted-sale file. Once the server is back the
// till's sales (sent again, as the till does with unacknowledged ones) are
// posted, each once. The outage is named once, with the server's reason,
// however many postings fail in it, and so is its end.
TEST_P(ProgramSqlSalesOutage, SalesDuringAnOutageWaitAtTheTillAndArePostedOnceTheServerIsBack) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(cashSale(700));
    sendSale(cashSale(701));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 700"), 1)) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Send sale delete 7 Sale ID 701,")); })) << journal().toStdString();
    allowConnections(false);
    struct Back {
        ProgramSqlSalesOutage* t;
        ~Back() { t->allowConnections(true); }
    } back{this};
    // Each sale the till sends (again, and the next) tries to post 701
    // first; its data-access call fails and 701 is kept: the till's sale is
    // not acknowledged, and the till sends it again.
    for (int tries = 1; tries <= 3; ++tries) {
        sendSale(cashSale(tries == 3 ? 703 : 702));
        ASSERT_TRUE(waitFor([&] { return journal().count(QStringLiteral("FW_Sale 7 701 ")) >= tries; })) << journal().toStdString();
    }
    EXPECT_FALSE(journalHas(QStringLiteral("kept in Unposted"))) << journal().toStdString();
    for (int sale : {702, 703})
        EXPECT_FALSE(journalHas(QStringLiteral("Send sale delete 7 Sale ID %1,").arg(sale))) << sale << "\n" << journal().toStdString();
    EXPECT_EQ(activityLines(QStringLiteral("Back office outage: ")), 1) << journal().toStdString();
    EXPECT_TRUE(activityHas(QStringLiteral("is not currently accepting connections")) ||
                activityHas(QStringLiteral("terminating connection")))
        << journal().toStdString();
    EXPECT_EQ(activityLines(QStringLiteral("Back office outage over after ")), 0);
    allowConnections(true);
    for (uint16_t sale : {702, 703, 704, 705}) sellNext(cashSale(sale));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber in (701, 702, 703, 704)"), 4))
        << journal().toStdString();
    for (int sale : {700, 701, 702, 703, 704})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")),
              number(QStringLiteral("select count(*) from tblCapturedSaleNew")));
    EXPECT_FALSE(journalHas(QStringLiteral("kept in Unposted"))) << journal().toStdString();
    EXPECT_EQ(activityLines(QStringLiteral("Back office outage: ")), 1) << journal().toStdString();
    EXPECT_EQ(activityLines(QStringLiteral("Back office outage over after ")), 1) << journal().toStdString();
}

// A login that may read and write the back office's rows but not alter its
// tables (the venue's own login, the owner's kept at head office): a back
// office one version older cannot be widened by it, so the journal says
// what is missing and how to mend it.
class ProgramSqlSalesPlainLogin : public ProgramSqlSalesOutage {
protected:
    void TearDown() override {
        ProgramSqlSalesOutage::TearDown();
        if (role.isEmpty()) return;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("sqlsale.role"));
            admin.setHostName(qEnvironmentVariable("CORVIX_PG_HOST"));
            admin.setPort(qEnvironmentVariable("CORVIX_PG_PORT").toInt());
            admin.setUserName(qEnvironmentVariable("CORVIX_PG_USER"));
            admin.setPassword(qEnvironmentVariable("CORVIX_PG_PASSWORD"));
            admin.setDatabaseName(qEnvironmentVariable("CORVIX_PG_DATABASE"));
            EXPECT_TRUE(admin.open()) << admin.lastError().text().toStdString();
            QSqlQuery q(admin);
            EXPECT_TRUE(q.exec(QStringLiteral("drop role if exists %1").arg(role))) << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("sqlsale.role"));
    }
    QString role;
};

TEST_P(ProgramSqlSalesPlainLogin, ABackOfficeItMayNotWidenIsNamedWithItsMend) {
    role = QStringLiteral("corvix_plain_%1").arg(::getpid());
    for (const QString& sql : {QStringLiteral("drop role if exists %1").arg(role),
                               QStringLiteral("create role %1 login password 'plain;login'").arg(role),
                               QStringLiteral("grant select, insert, update, delete on all tables in schema public to %1").arg(role),
                               QStringLiteral("grant usage, select on all sequences in schema public to %1").arg(role),
                               QStringLiteral("alter table tblTillUpdate drop column IDList"),
                               QStringLiteral("alter table tblCapturedSaleNew drop column ClerkLogicalID")})
        ASSERT_TRUE(director->Run(sql)->IsSuccessful()) << sql.toStdString();
    auto& m = platform::SettingsStore::machine();
    m.writeString(framework::db::kPalomirKey, QStringLiteral("DatabaseLogin"), role);
    m.writeString(framework::db::kPalomirKey, QStringLiteral("DatabasePassword"), framework::db::Encrypt(QStringLiteral("plain;login")));
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_TRUE(waitFor([&] { return activityHas(QStringLiteral("The back office lacks ")); })) << journal().toStdString();
    for (const char* said : {"tblTillUpdate.IDList", "tblCapturedSaleNew.ClerkLogicalID", " and could not be widened (",
                             "): run \"corvix --setup-back-office\" with a login that may alter its tables."})
        EXPECT_TRUE(activityHas(QLatin1String(said))) << said << "\n" << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from information_schema.columns where table_schema = current_schema() "
                                    "and table_name = 'tbltillupdate' and column_name = 'idlist'")),
              0);
}

// The server ends every session of the back office's database, as a restart
// does: the sale the program holds (the till's last, acknowledged) is
// neither lost nor kept aside. Its posting meets the dead session, which is
// an outage: the till's next sale waits unacknowledged, and sent again it
// is posted, after the one held, on a new session.
TEST_P(ProgramSqlSalesOutage, ASessionTheServerEndedLosesNoSaleAndKeepsNoneAside) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(cashSale(710));
    sendSale(cashSale(711));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 710"), 1)) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return lastAcknowledged() == 711; }));
    QSqlQuery q(QSqlDatabase::database(QStringLiteral("sqlsale.admin")));
    ASSERT_TRUE(q.exec(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where datname = '%1' "
                                      "and backend_type = 'client backend'")
                           .arg(database)))
        << q.lastError().text().toStdString();
    sendSale(cashSale(712));
    ASSERT_TRUE(waitFor([&] {
        return lastAcknowledged() == 712 || journalHas(QStringLiteral("FW_Sale 7 711 "));
    })) << journal().toStdString();
    // Sent again while unacknowledged, as the till does.
    if (lastAcknowledged() != 712) sendSale(cashSale(712));
    ASSERT_TRUE(waitFor([&] { return lastAcknowledged() == 712; })) << journal().toStdString();
    sendSale(cashSale(713));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber in (711, 712)"), 2))
        << journal().toStdString();
    for (int sale : {710, 711, 712})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNewItem")), 3);
    EXPECT_TRUE(nothingKeptAside()) << journal().toStdString();
}

// The back office a network hop away: the program reaches the server
// through a proxy that holds every chunk the given time each way. At each
// distance tills sell at once, and halfway the proxy cuts every connection,
// as a restart of the server does to its clients. Every sale is posted
// once, each acknowledged only once the one before it is stored, nothing
// is kept aside; a posting the cut broke is an outage, and its till's
// sale, sent again, is taken. The round trips are recorded.
TEST_P(ProgramSqlSalesOutage, SalesAtADistanceArePostedOnceThroughACut) {
    const std::unique_ptr<testsupport::DelayProxy> far = proxyToServer();
    ASSERT_TRUE(far);
    testsupport::DelayProxy& proxy = *far;
    // Every posting is a few dozen round trips: a few sales at each distance.
    const std::vector<uint16_t> tills{7, 8};
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_NO_FATAL_FAILURE(moreTillsOnline({8, 11}));
    const struct {
        int delayMs;
        uint16_t sales;
    } distances[] = {{60, 4}, {150, 2}};
    uint16_t first = 1;
    for (const auto& d : distances) {
        SCOPED_TRACE(d.delayMs);
        proxy.setDelayMs(d.delayMs);
        const uint16_t last = uint16_t(first + d.sales - 1);
        bool cut = false;
        const Selling s = selling(tills, first, last, 11, 240000, [&](int acks) {
            if (!cut && acks >= int(tills.size()) * d.sales / 2) {
                cut = true;
                proxy.cutAll();
            }
        });
        ASSERT_TRUE(s.done) << journal().toStdString();
        EXPECT_TRUE(cut);
        EXPECT_TRUE(s.early.empty()) << ::testing::PrintToString(s.early);
        expectPostedOnce(tills, last);
        recordFigures(s, QStringLiteral("at_%1ms_").arg(d.delayMs));
        first = uint16_t(last + 2);
    }
}

// The back office 60 ms away each way and refusing its connections when
// the program starts: the till server listens at once and answers the
// till, the start's failure is named once, and the till's sales are held,
// unacknowledged, never refused. Once the link answers the start is done
// by itself, without a restart: the held sales are posted once each, the
// recovery is named once, and the update queue is served.
// The back office 60 ms away each way behind `proxy`, refusing its
// connections: the program started with the start under way, the till up
// on its link and its presence check answered, the start's failure named.
void ProgramSqlSalesOutage::startRefused(testsupport::DelayProxy& proxy) {
    // The program's whole schema, so that the start has nothing to widen.
    shell::InstallProgram();
    {
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
    }
    services::SetBackOfficeStartPauseMs(200);
    proxy.setMode(testsupport::DelayProxy::Mode::Refuse);
    platform::SettingsStore::machine().writeString(framework::db::kPalomirKey, QStringLiteral("ServerName"),
                                                   QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    ASSERT_NO_FATAL_FAILURE(programtest::startInProcess(window, false));
    sim = std::make_unique<InterfaceSimulator>(testsupport::nextLoopbackAddress());
    confirmed = 0;
    sim->connectTo(server, port);
    ASSERT_TRUE(waitFor([&] { return sim->connected(); }));
    sim->deviceUp(TillId, 1);
    sim->message(TillId, 0, QByteArray(1, char(0x0A)));
    ASSERT_TRUE(waitFor([&] {
        for (const auto& r : sim->records())
            if (r.tillId == TillId && r.message == QByteArray(1, char(0x8A))) return true;
        return false;
    })) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return activityHas(QStringLiteral("the back office could not be reached (start of ")); }))
        << journal().toStdString();
    EXPECT_FALSE(services::BackOfficeStarted());
}

TEST_P(ProgramSqlSalesOutage, AStartTheBackOfficeRefusesHoldsTheSalesAndPostsThemOnceTheLinkHeals) {
    testsupport::DelayProxy proxy(farServer(60));
    std::string why;
    ASSERT_TRUE(proxy.start(&why)) << why;
    ASSERT_NO_FATAL_FAILURE(startRefused(proxy));
    // Sale 1 is posted when sale 2 comes: held while the start fails.
    sendSale(cashSale(1));
    sendSale(cashSale(2));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Send sale delete 7 Sale ID 1,")); })) << journal().toStdString();
    // Sale 1 was taken into the till's buffer; sale 2 waits for its posting.
    EXPECT_EQ(lastAcknowledged(), 1) << journal().toStdString();
    QElapsedTimer healed;
    proxy.setMode(testsupport::DelayProxy::Mode::Forward);
    healed.start();
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 1"), 1, 60000))
        << journal().toStdString();
    RecordProperty("healing_to_posting_ms", int(healed.elapsed()));
    ASSERT_TRUE(waitFor([&] { return lastAcknowledged() == 2; })) << journal().toStdString();
    lastSold = 2;
    sellNext(cashSale(3));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 2"), 1)) << journal().toStdString();
    for (int sale : {1, 2})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_TRUE(nothingKeptAside()) << journal().toStdString();
    // The till that came before the back office is online there now, and
    // a row of its update queue is served.
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblTillOnline"), 1)) << journal().toStdString();
    programtest::onWorker([&] { ::SetTillUpdate2(TillId, 13, "1", 100); });
    services::RequestTillUpdatesNow();
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblTillUpdate where TillID = 207"), 0)) << journal().toStdString();
    ASSERT_TRUE(waitFor([&] { return activityHas(QStringLiteral("The back office answers again (")); })) << journal().toStdString();
    QString all;
    for (const QString& f : QDir(home.path()).entryList({QStringLiteral("*.atw")}, QDir::Files)) all += QString::fromLatin1(home.read(f));
    EXPECT_EQ(all.count(QStringLiteral("the back office could not be reached")), 1) << all.toStdString();
    EXPECT_EQ(all.count(QStringLiteral("The back office answers again")), 1) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("not initialized"))) << all.toStdString();
}

// The program closes while its start still fails, holding a till's sale:
// nothing is lost. Started again with the link answering, the sale the
// till's buffer kept is posted once, and the till's next sale after it.
TEST_P(ProgramSqlSalesOutage, ARestartDuringAFailingStartLosesNoSale) {
    testsupport::DelayProxy proxy(farServer(60));
    std::string why;
    ASSERT_TRUE(proxy.start(&why)) << why;
    ASSERT_NO_FATAL_FAILURE(startRefused(proxy));
    sendSale(cashSale(1));
    sendSale(cashSale(2));
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Send sale delete 7 Sale ID 1,")); })) << journal().toStdString();
    sim.reset();
    programtest::endInProcess(window);
    backoffice::ResetSaleBindings();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew")), 0);
    proxy.setMode(testsupport::DelayProxy::Mode::Forward);
    confirmed = 0;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // The till sends its unanswered sale again, then the next.
    lastSold.reset();
    sellNext(cashSale(2));
    sellNext(cashSale(3));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber in (1, 2)"), 2, 60000))
        << journal().toStdString();
    for (int sale : {1, 2})
        EXPECT_EQ(number(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = %1").arg(sale)), 1) << sale;
    EXPECT_TRUE(nothingKeptAside()) << journal().toStdString();
    EXPECT_FALSE(activityHas(QStringLiteral("not initialized"))) << journal().toStdString();
}

// The link to the back office holds what it is given and passes nothing on
// (a middle box that stops forwarding, which no TCP time-out sees) for some
// times the connection's time-out (ConnectTimeout, 2 s here). The tills are
// answered all the while: presence checks go on being answered in the hole,
// after the outage is named as before. The posting under way gives up at the
// time-out; the outage is named once, with its cause, and once the link
// forwards again its end once. Every sale is posted once, each acknowledged
// only once the one before it is stored, and none is kept aside. The hole
// ends when the tills have been answered in it; should the program stop
// answering them it ends after two minutes, and the test fails.
TEST_P(ProgramSqlSalesOutage, ABlackHoleKeepsTheTillsAnsweredAndIsNamedOnceWithItsEnd) {
    const std::unique_ptr<testsupport::DelayProxy> far = proxyToServer();
    ASSERT_TRUE(far);
    testsupport::DelayProxy& proxy = *far;
    platform::SettingsStore::machine().writeString(framework::db::kPalomirKey, QStringLiteral("ConnectTimeout"),
                                                   QStringLiteral("2"));
    const std::vector<uint16_t> tills{7, 8};
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_NO_FATAL_FAILURE(moreTillsOnline({8, 11}));

    // Ends the hole after two minutes should the test not end it first.
    std::mutex holeLock;
    std::condition_variable holeChanged;
    bool holeOver = false, endedBySafety = false;
    std::thread safety([&] {
        std::unique_lock g(holeLock);
        if (!holeChanged.wait_for(g, std::chrono::minutes(2), [&] { return holeOver; })) {
            endedBySafety = true;
            proxy.setMode(testsupport::DelayProxy::Mode::Forward);
        }
    });
    struct Join {
        std::thread& t;
        std::function<void()> end;
        ~Join() {
            end();
            t.join();
        }
    } join{safety, [&] {
               std::lock_guard g(holeLock);
               holeOver = true;
               holeChanged.notify_all();
           }};

    bool holeOpen = false;
    size_t presenceAtOutage = 0, looked = 0;
    qint64 longestInHole = 0;
    std::optional<size_t> presenceAtEnd;
    const Selling s = selling(
        tills, 1, 5, 11, 240000,
        [&](int acks) {
            if (acks == int(tills.size()) && !holeOpen && !presenceAtEnd) {
                holeOpen = true;
                proxy.setMode(testsupport::DelayProxy::Mode::BlackHole);
            }
        },
        [&](const Selling& seen) {
            for (; looked < seen.presence.size(); ++looked)
                if (holeOpen) longestInHole = std::max(longestInHole, seen.presence[looked]);
            if (!holeOpen || presenceAtEnd) return;
            if (presenceAtOutage == 0 && activityHas(QStringLiteral("Back office outage: ")))
                presenceAtOutage = seen.presence.size();
            // Answered in the hole, well after the outage was named.
            if (presenceAtOutage != 0 && seen.presence.size() >= presenceAtOutage + 10) {
                presenceAtEnd = seen.presence.size();
                proxy.setMode(testsupport::DelayProxy::Mode::Forward);
                holeOpen = false;
            }
        });
    ASSERT_TRUE(s.done) << journal().toStdString();
    EXPECT_FALSE(endedBySafety) << "the tills were not answered in the hole";
    ASSERT_TRUE(presenceAtEnd);
    EXPECT_TRUE(s.early.empty()) << ::testing::PrintToString(s.early);
    expectPostedOnce(tills, 5);
    ASSERT_TRUE(waitFor([&] { return activityHas(QStringLiteral("Back office outage over after ")); }))
        << journal().toStdString();
    EXPECT_EQ(activityLines(QStringLiteral("Back office outage: ")), 1) << journal().toStdString();
    EXPECT_EQ(activityLines(QStringLiteral("Back office outage over after ")), 1) << journal().toStdString();
    // Named with its cause: the posting under way or the login after it.
    EXPECT_TRUE(activityHas(QStringLiteral("Back office outage: The back office did not answer within 2 s.")) ||
                activityHas(QStringLiteral("failed: timeout expired")))
        << journal().toStdString();
    recordFigures(s);
    RecordProperty("presence_round_trip_ms_max_in_hole", int(longestInHole));
}

INSTANTIATE_TEST_SUITE_P(Server, ProgramSqlSalesOutage, ::testing::Values(TBackend::PostgreSQL),
                         [](const auto&) { return "PostgreSQL"; });
INSTANTIATE_TEST_SUITE_P(Server, ProgramSqlSalesPlainLogin, ::testing::Values(TBackend::PostgreSQL),
                         [](const auto&) { return "PostgreSQL"; });

} // namespace
