// The running program in SQL mode keeps the tills' restaurant tables in the
// back office: a till comes online through the Ethernet interface, parks a
// table in a packet, recalls it and acknowledges the recall, lists the
// tables and stores a message profile that the Table Restore dialog sends
// back; a suites' table goes to the event-day order worker, which
// acknowledges it. On SQLite and on the PostgreSQL server of scripts/services.

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QCoreApplication>
#include <QDateTime>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "backoffice/builders.h"
#include "backoffice/salebindings.h"
#include "backoffice/sqlsaleexport.h"
#include "backoffice/edothread.h"
#include "backoffice/ftablerestore.h"
#include "backoffice/tillrecords.h"
#include "components/treelistwrapper.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/quenby.h"
#include "dispatch/families.h"
#include "framework/common/prompter.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/stock/stock.h"
#include "objects/suites/customer.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "sales/salerecords.h"
#include "services/dialogregistry.h"
#include "shell/editions.h"
#include "shell/fMainUi.h"
#include "tests/program/inprocess.h"
#include "tests/program/tillonline.h"
#include "tests/program/salesite.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"
#include "tillstore/activetills.h"
#include "tillstore/attacheddata.h"

namespace {

using framework::db::TBackend;
using testsupport::InterfaceSimulator;
using testsupport::waitFor;

constexpr uint16_t TillId = 5;
const QString SettingsKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

QByteArray u16(uint16_t v) { return QByteArray(1, char(v & 0xFF)) + QByteArray(1, char(v >> 8)); }
QByteArray entry(uint16_t plu, uint16_t quantity, int32_t price) {
    QByteArray b = u16(plu) + u16(quantity);
    for (int i = 0; i < 4; ++i) b.append(char((uint32_t(price) >> (8 * i)) & 0xFF));
    return b;
}
QByteArray tableMessage(uint16_t tillNumber, char sub, const QByteArray& rest) {
    return QByteArray(1, '\0') + u16(tillNumber) + QByteArray(1, sub) + rest;
}

struct AnswerYes : framework::Prompter {
    void show(framework::BoxKind, const QString& text, int) override { shown << text; }
    bool confirm(const QString& text, framework::ConfirmButtons) override {
        asked << text;
        return true;
    }
    QStringList shown, asked;
};

class ProgramSqlTables : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("sqltables"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::InstallStockObjects();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        dataaccess::InstallDataAccessKinds();
        backoffice::DeclareBackOfficeRows();
        backoffice::DeclareBuilderRows();
        // The event and suite objects the order worker loads.
        objects::InstallEventObjects();
        objects::suites::InstallSuiteKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        objects::suites::RemoveSuiteKinds();
        objects::RemoveEventObjects();
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (205, 5, 'Front Bar', 101, 0, '600', 1, 0, 0, 'N', '', 0)",
              "insert into tblTerminalType (ID, LogicalID, Description) values (1, 1, 'Till')",
              // A suite at the bar with an event under way there.
              "insert into tblSuiteFamily (ID, Description, ClerkID, LocationID) values (1, 'Level 2', 0, 101)",
              "insert into tblSuite (ID, LogicalID, Code, Description, SuiteFamilyID, TransferFromLocationID, StockFamilyID, "
              "CaptainClerkID, CustomerOwnedStock) values (1, 1, 'S1', 'Suite One', 1, 0, 0, 0, 'N')",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (7, 7, 'Final', 1)",
              "insert into tblEventLocation (ID, EventID, LocationID) values (7, 7, 101)"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        block.setEthernetTills(1);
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
        backoffice::TEDOADOThread::SetTraceSink({});
        backoffice::SetCloseEDOWaitStep(1000);
        sim.reset();
        Finalize();
        backoffice::ResetSaleBindings();
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty()) tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("sqltables"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }

    void startOnline() {
        programtest::startWithTillOnline(window, sim, server, port, TillId,
                                         [&] { return number(QStringLiteral("select count(*) from tblTillOnline")); });
    }
    // The next message the server sends the till whose bytes start with `head`.
    QByteArray awaitReply(const QByteArray& head, int ms = testsupport::WaitLimitMs) {
        QByteArray found;
        waitFor([&] {
            for (; seen < sim->records().size(); ++seen) {
                const auto& r = sim->records()[seen];
                if (r.kind == 9 && r.message.startsWith(head)) {
                    found = r.message;
                    ++seen;
                    return true;
                }
            }
            return false;
        }, ms);
        return found;
    }
    // The program folder's journals, for a failure's message.
    QString journal() {
        QStringList out;
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            if (f.endsWith(QLatin1String(".jnl")) || f.endsWith(QLatin1String(".atw")) || f.endsWith(QLatin1String(".txt")) ||
                f.endsWith(QLatin1String(".log")))
                out << f + QStringLiteral(": ") + QString::fromLatin1(home.read(f).right(2500));
        return out.join(QLatin1Char('\n'));
    }
    qint64 number(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInt64() : -1;
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database, baseName;
    std::unique_ptr<shell::TfrmMain> window;
    std::unique_ptr<InterfaceSimulator> sim;
    QHostAddress server = testsupport::nextLoopbackAddress();
    quint16 port = 0;
    int seen = 0;
};

TEST_P(ProgramSqlTables, ATillsTableIsParkedRecalledAndListedThroughTheBackOffice) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // Table 12: two lagers, a modifier and a void pair; packet 1.
    const QByteArray items = entry(100, 2, 450) + entry(20100, 1, 0) + entry(300, 1, 200) + entry(300, 1, -200);
    sim->message(TillId, 1, tableMessage(TillId, 'n', u16(12) + QByteArray("\4\1", 2) + items));
    EXPECT_EQ(awaitReply(QByteArray("\0\5\0>", 4)), QByteArray("\0\5\0>\x0c\0\4\1", 8));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblTableItem")), 2);
    EXPECT_EQ(number(QStringLiteral("select TotalValue from tblTable where LogicalID = 12 and TillLogicalID = 5")), 900);

    // '=' lists it.
    sim->message(TillId, 1, tableMessage(TillId, '=', u16(0) + u16(1)));
    EXPECT_EQ(awaitReply(QByteArray("\0\5\0=", 4)),
              QByteArray("\0\5\0=", 4) + u16(12) + entry(900, 0, 0).left(4) + QByteArray(6, '\0'));

    // The recall sends both items; their acknowledgement deletes them.
    sim->message(TillId, 1, tableMessage(TillId, 'o', u16(12)));
    const QByteArray recall = awaitReply(QByteArray("\0\5\0n", 4));
    ASSERT_EQ(recall.size(), 8 + 16);
    EXPECT_EQ(recall.mid(8), entry(100, 2, 450) + entry(100, 1, 0));
    sim->message(TillId, 1, tableMessage(TillId, '>', recall.mid(4, 4)));
    EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTableItem")) == 0; }));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblTable where LogicalID = 12")), 1);
}

// A suites' table (till number 2) is stored and handed to the event-day
// order worker, whose text and acknowledgement reach the till.
TEST_P(ProgramSqlTables, ASuiteTableReachesTheOrderWorkerWhichAcknowledgesIt) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sim->message(TillId, 1, tableMessage(2, 'n', u16(40) + QByteArray("\1\x21", 2) + entry(20100, 1, 450)));
    // No order has that table: the worker says so on the till's display first.
    const QByteArray shownLine = awaitReply(QByteArray("D\1", 2));
    QStringList all;
    for (const auto& r : sim->records()) all << QString::fromLatin1(r.message.toHex());
    EXPECT_TRUE(shownLine.startsWith("D\1No EDO active")) << shownLine.toStdString() << all.join(' ').toStdString();
    seen = 0;
    EXPECT_EQ(awaitReply(QByteArray("\0\2\0>", 4)), QByteArray("\0\2\0>(\0\1\x21", 8));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblTableItem i, tblTable t where i.TableID = t.ID and "
                                    "t.LogicalID = 40 and t.TillLogicalID = 2 and i.PLU = 100")),
              1);
}

// A till's sale opens the event-day order of a suite's customer: the order
// and its till table are made in the back office (through the request entry
// the sale hand-over calls), the till recalls the table and the close
// completes the order.
TEST_P(ProgramSqlTables, AnEventDayOrderIsOpenedRecalledAndClosedThroughTheBackOffice) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    objects::suites::TCustomer customer;
    customer.LogicalID = 12;
    customer.Name = QStringLiteral("Acme");
    programtest::onWorker([&] { customer.Save(); });
    ASSERT_TRUE(customer.DB->IsLoaded());
    ASSERT_TRUE(director->Run(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID, Comments) values (1, %1, 1, '')")
                                  .arg(customer.ID))
                    ->IsSuccessful());
    dispatch::SqlModeHandlers* handlers = dispatch::SqlMode();
    ASSERT_NE(handlers, nullptr) << "SQL mode installs the order requests";
    dispatch::EventDayOrderRequestData open;
    open.Kind = backoffice::OpenEDO;
    open.A = 1;
    open.B = 12;
    open.C = 1;
    open.Endpoint.TillID = TillId;
    open.Endpoint.Online = 1;
    open.TableMessage = QByteArray("\0\0\0\0\5\0", 6);
    // The worker's texts, once it has ended (the back office is not read
    // while it writes).
    std::mutex lock;
    QList<QStringList> texts;
    backoffice::TEDOADOThread::SetTraceSink([&](const backoffice::TEDOADOThread::Trace& t) {
        std::lock_guard<std::mutex> g(lock);
        texts << t.tillTexts;
    });
    const auto ended = [&](int n) {
        return waitFor([&] {
            std::lock_guard<std::mutex> g(lock);
            return texts.size() >= n;
        });
    };
    ASSERT_TRUE(handlers->EventDayOrderRequest(open));
    ASSERT_TRUE(ended(1));
    EXPECT_EQ(texts.value(0).value(0), QStringLiteral("EDO(s) created"));
    const qint64 table = number(QStringLiteral("select TableNumber from tblSuiteOrder where OrderType = 'E' and OrderState = 'P'"));
    ASSERT_GT(table, 0);
    // The till recalls it: the suite's and the customer's lines, the end of
    // the advance orders.
    seen = 0;
    sim->message(TillId, 1, tableMessage(TillId, 'o', u16(uint16_t(table))));
    const QByteArray recall = awaitReply(QByteArray("\0\5\0n", 4));
    EXPECT_EQ(recall.mid(8), entry(58999, 1, 0) + entry(58488, 1, 0) + entry(65526, 0, 0)) << recall.toHex().toStdString();

    backoffice::SetCloseEDOWaitStep(1);
    dispatch::EventDayOrderRequestData close = open;
    close.Kind = backoffice::CloseEDO;
    close.E = int32_t(table);
    close.TableMessage.clear();
    ASSERT_TRUE(handlers->EventDayOrderRequest(close));
    EXPECT_TRUE(ended(2));
    backoffice::TEDOADOThread::SetTraceSink({});
    backoffice::SetCloseEDOWaitStep(1000);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSuiteOrder where OrderType = 'E' and OrderState = 'C'")), 1);
}

// The whole life of a suite's event-day order in the running program: a
// till's sale opens it (the sale hand-over starts the order worker), the
// till recalls its table, submits it back with an item and a cash payment
// (posted into the order, its total worked out again), the table is listed,
// the till finalises it (the table goes, the order keeps its lines) and the
// close completes the order.
TEST_P(ProgramSqlTables, AnEventDayOrderOpenedByASaleIsRecalledPostedFinalisedAndClosed) {
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setSalesIntake(1);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    for (const char* sql :
         {"insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, SellingUnitType, "
          "StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder, IsDeleted) "
          "values (401, 100, 'Lager', 'Lager', 'S', 'S', 'S', 1, 1, 0, 0, 'N')",
          "insert into tblKeypad (ID, LogicalID, Description, TermTypeID) values (61, 1, 'Pad', 1)",
          "update tblTill set KeypadID = 61 where ID = 205",
          "insert into tblKeypadKey (ID, KeypadID, LogicalID, KeyTypeID, Data) values (71, 61, 11, 4, 1)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    objects::suites::TCustomer customer;
    customer.LogicalID = 12;
    customer.Name = QStringLiteral("Acme");
    programtest::onWorker([&] { customer.Save(); });
    ASSERT_TRUE(customer.DB->IsLoaded());
    ASSERT_TRUE(director->Run(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID, Comments) values (1, %1, 1, '')")
                                  .arg(customer.ID))
                    ->IsSuccessful());
    std::mutex lock;
    QList<QStringList> texts;
    backoffice::TEDOADOThread::SetTraceSink([&](const backoffice::TEDOADOThread::Trace& t) {
        std::lock_guard<std::mutex> g(lock);
        texts << t.tillTexts;
    });
    // The back office is read only once the worker has ended.
    const auto ended = [&](int n) {
        return waitFor([&] {
            std::lock_guard<std::mutex> g(lock);
            return texts.size() >= n;
        });
    };
    const auto textsOf = [&](int n) {
        std::lock_guard<std::mutex> g(lock);
        return texts.value(n);
    };

    // The sale: suite 1 (18999), customer 12 (18488), the order marker.
    QByteArray sale = programtest::saleBlock(
        500, 0, {programtest::saleRecord(18999, 1, 0), programtest::saleRecord(18488, 1, 0), programtest::saleRecord(65535, 9994, 0)});
    sales::SaleBlock(platform::ByteView(sale)).setAreaNumber(1);
    sim->message(TillId, 0, QByteArray(1, 'S') + sale);
    // The till's next sale lets the buffered one go on to the back office.
    QByteArray next = programtest::saleBlock(501, 0, {programtest::saleRecord(100, 1, 450), programtest::saleRecord(sales::salerecord::Media, 1, 450)});
    sales::SaleBlock(platform::ByteView(next)).setAreaNumber(1);
    sim->message(TillId, 0, QByteArray(1, 'S') + next);
    // What the server sends the till is confirmed as its interface does.
    size_t confirmed = 0;
    ASSERT_TRUE(waitFor([&] {
        for (; confirmed < size_t(sim->records().size()); ++confirmed) {
            const auto& r = sim->records()[confirmed];
            if (r.kind == 9) sim->sent(r.count, r.dbTag, r.type, uint16_t(r.tillId), 0, 1, 1);
        }
        std::lock_guard<std::mutex> g(lock);
        return !texts.isEmpty();
    })) << journal().toStdString();
    EXPECT_EQ(textsOf(0).value(0), QStringLiteral("EDO(s) created")) << textsOf(0).join('|').toStdString();
    const qint64 table = number(QStringLiteral("select TableNumber from tblSuiteOrder where OrderType = 'E' and OrderState = 'P'"));
    ASSERT_GT(table, 0);

    // The suites' till (number 2) recalls the table and acknowledges it.
    sim->message(TillId, 1, tableMessage(2, 'o', u16(uint16_t(table))));
    const QByteArray recall = awaitReply(QByteArray("\0\2\0n", 4));
    EXPECT_EQ(recall.mid(8), entry(58999, 1, 0) + entry(58488, 1, 0) + entry(65526, 0, 0)) << recall.toHex().toStdString();
    sim->message(TillId, 1, tableMessage(2, '>', recall.mid(4, 4)));
    ASSERT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTableItem")) == 0; }));

    // It comes back with two lagers and a cash payment of 9.00 (key 11).
    const QByteArray posted = entry(58999, 1, 0) + entry(58488, 1, 0) + entry(65526, 0, 0) + entry(20100, 2, 450) +
                              entry(65520, 0x100 | 11, 900);
    sim->message(TillId, 1, tableMessage(2, 'n', u16(uint16_t(table)) + QByteArray("\5\7", 2) + posted));
    ASSERT_TRUE(ended(2));
    EXPECT_EQ(textsOf(1), QStringList{"EDO Committed, Suite One/Acme"});
    EXPECT_EQ(awaitReply(QByteArray("\0\2\0>", 4)), QByteArray("\0\2\0>", 4) + u16(uint16_t(table)) + QByteArray("\5\7", 2));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSuiteOrderItem i, tblStock s, tblSuiteOrder o where i.StockID = s.ID "
                                    "and s.PLU = 100 and i.SuiteOrderID = o.ID and o.TableNumber = %1 and i.Printed = 'Y'")
                         .arg(table)),
              1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSuiteOrderTransaction t, tblSuiteOrder o where t.SuiteOrderID = o.ID "
                                    "and o.TableNumber = %1 and t.Adjusted = 'Y' and t.Amount = 9")
                         .arg(table)),
              1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblTableItem i, tblTable t where i.TableID = t.ID and t.LogicalID = %1")
                         .arg(table)),
              5);

    // '=' lists it.
    sim->message(TillId, 1, tableMessage(2, '=', u16(0) + u16(1)));
    EXPECT_TRUE(awaitReply(QByteArray("\0\2\0=", 4)).startsWith(QByteArray("\0\2\0=", 4) + u16(uint16_t(table))));

    // Finalised in one packet: the table goes, the order keeps its lines.
    sim->message(TillId, 1, tableMessage(2, 'n', u16(uint16_t(table)) + QByteArray("\x81\x08", 2) + entry(100, 2, 450)));
    ASSERT_TRUE(ended(3));
    EXPECT_EQ(textsOf(2).value(0), QStringLiteral("EDO Committed, Suite One/Acme")) << textsOf(2).join('|').toStdString();
    EXPECT_EQ(awaitReply(QByteArray("\0\2\0>", 4)), QByteArray("\0\2\0>", 4) + u16(uint16_t(table)) + QByteArray("\1\x08", 2));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblTable where LogicalID = %1").arg(table)), 0);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSuiteOrderItem")), 1);

    backoffice::SetCloseEDOWaitStep(1);
    dispatch::EventDayOrderRequestData close;
    close.Kind = backoffice::CloseEDO;
    close.A = 1;
    close.B = 12;
    close.C = 1;
    close.E = int32_t(table);
    close.Endpoint.TillID = TillId;
    close.Endpoint.Online = 1;
    ASSERT_TRUE(dispatch::SqlMode()->EventDayOrderRequest(close));
    EXPECT_TRUE(ended(4));
    backoffice::TEDOADOThread::SetTraceSink({});
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblSuiteOrder where OrderType = 'E' and OrderState = 'C'")), 1);
}

// A start stopped after handing a kept event-day order on and before
// rewriting its file leaves the order in the back office and the sale in
// the file, noted as tried. The next start finds the order by its suite and
// the sale's date and drops the sale without handing it on again (which
// would make the order's table again); a kept order it does not find it
// hands on, once. Sale 790 (suite 1, customer 12) was handed on before the
// stop, 791 (customer 13) was not.
TEST_P(ProgramSqlTables, AKeptEventDayOrderHandedOnBeforeAStopIsNotHandedOnAgain) {
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setSalesIntake(1);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    const auto at = [](int second) {
        return platform::toDateTimeValue(QDateTime(QDate(2026, 3, 1), QTime(14, 5, 0).addSecs(second)));
    };
    const auto orderSale = [](uint16_t sale, int second, uint16_t customerItem) {
        const QTime t = QTime(14, 5, 0).addSecs(second);
        QByteArray stamp(8, '\0');
        sales::SaleRecord::encodeTimeStamp(platform::ByteView(stamp),
                                           tillstore::TimeRecord{uint16_t(t.second()), uint16_t(t.minute()), uint16_t(t.hour())},
                                           tillstore::DateRecord{1, 3, 2026});
        QByteArray b = programtest::saleBlock(sale, 0, {stamp, programtest::saleRecord(18999, 1, 0),
                                                        programtest::saleRecord(customerItem, 1, 0),
                                                        programtest::saleRecord(65535, 9994, 0)});
        sales::SaleBlock(platform::ByteView(b)).setAreaNumber(1);
        return sales::MakeBufferedSaleBlock(TillId, b);
    };
    const QByteArray sale790 = orderSale(790, 1, 18488), sale791 = orderSale(791, 2, 18487);
    home.write(QStringLiteral("Unposted20260301.sls"), sale790 + sale791);
    QByteArray notes;
    for (const auto& [saleBlocks, tried] : {std::pair{sale790, at(30)}, std::pair{sale791, at(31)}}) {
        QByteArray n(12, '\0');
        platform::ByteView(n).setU32(0, uint32_t(saleBlocks.size()));
        std::memcpy(n.data() + 4, &tried, sizeof tried);
        notes += n + saleBlocks;
    }
    home.write(QStringLiteral("Unposted20260301.sls.posting"), notes);

    ASSERT_NO_FATAL_FAILURE(startOnline());
    for (qint32 number : {12, 13}) {
        objects::suites::TCustomer customer;
        customer.LogicalID = number;
        customer.Name = QStringLiteral("Customer %1").arg(number);
        programtest::onWorker([&] { customer.Save(); });
        ASSERT_TRUE(customer.DB->IsLoaded());
        ASSERT_TRUE(director->Run(QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID, Comments) values (%1, %2, 1, '')")
                                      .arg(number)
                                      .arg(customer.ID))
                        ->IsSuccessful());
    }
    std::mutex lock;
    QList<QStringList> texts;
    backoffice::TEDOADOThread::SetTraceSink([&](const backoffice::TEDOADOThread::Trace& t) {
        std::lock_guard<std::mutex> g(lock);
        texts << t.tillTexts;
    });
    const auto ended = [&](int n) {
        return waitFor([&] {
            std::lock_guard<std::mutex> g(lock);
            return texts.size() >= n;
        });
    };
    // Sale 790's order as the stopped start handed it on.
    dispatch::EventDayOrderRequestData handed;
    handed.Kind = backoffice::OpenEDO;
    handed.A = 1;
    handed.B = 12;
    handed.C = 1;
    handed.DateTime = at(1);
    ASSERT_TRUE(tillstore::OnlineTills()->FindTill(TillId, handed.Endpoint));
    QByteArray tableRecord(264, '\0');
    platform::ByteView(tableRecord).setU16(8, 2);
    handed.TableMessage = tableRecord.mid(4);
    ASSERT_TRUE(dispatch::SqlMode()->EventDayOrderRequest(handed));
    const auto textsOf = [&](int n) {
        std::lock_guard<std::mutex> g(lock);
        return texts.value(n);
    };
    ASSERT_TRUE(ended(1));
    ASSERT_EQ(textsOf(0).value(0), QStringLiteral("EDO(s) created")) << textsOf(0).join('|').toStdString();
    const QString ordersOf = QStringLiteral("select count(*) from tblSuiteOrder o, tblCustomer c where o.CustomerID = c.ID and "
                                            "c.LogicalID = %1 and o.OrderType = 'E'");
    ASSERT_EQ(number(ordersOf.arg(12)), 1);
    const qint64 tables = number(QStringLiteral("select count(*) from tblTable"));

    // The till's next sale is the first the back office takes in this start.
    for (uint16_t sale : {792, 793}) {
        QByteArray next = programtest::saleBlock(sale, 0, {programtest::saleRecord(100, 1, 450),
                                                           programtest::saleRecord(sales::salerecord::Media, 1, 450)});
        sales::SaleBlock(platform::ByteView(next)).setAreaNumber(1);
        sim->message(TillId, 0, QByteArray(1, 'S') + next);
    }
    const auto journalHas = [&](const QString& text) {
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            if (QString::fromLatin1(home.read(f)).contains(text)) return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 5, Sale ID 791")); }))
        << journal().toStdString();
    EXPECT_TRUE(journalHas(QStringLiteral(
        "Sale already in the back office, not posted again from Unposted20260301.sls: Till ID 5, Sale ID 790")))
        << journal().toStdString();
    EXPECT_FALSE(journalHas(QStringLiteral("Sale posted from Unposted20260301.sls: Till ID 5, Sale ID 790")));
    // The file goes once its last sale is through, after that sale's line.
    EXPECT_TRUE(waitFor([&] {
        return !home.exists(QStringLiteral("Unposted20260301.sls")) &&
               !home.exists(QStringLiteral("Unposted20260301.sls.posting"));
    }));
    // 791's order is made by its own worker.
    ASSERT_TRUE(ended(2)) << journal().toStdString();
    backoffice::TEDOADOThread::SetTraceSink({});
    EXPECT_EQ(textsOf(1).value(0), QStringLiteral("EDO(s) created")) << textsOf(1).join('|').toStdString();
    EXPECT_EQ(number(ordersOf.arg(12)), 1);
    EXPECT_EQ(number(ordersOf.arg(13)), 1);
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblTable")), tables + 1) << "one table more: 791's";
}

// A start stopped after handing kept customer-summary requests on and
// before rewriting their file (the run ends there, as a kill would end it)
// leaves their receipts queued for the till, each request's key stored with
// them. The next start finds the keys and drops the requests from the file
// without handing them on again; sale 812, kept after them and not reached
// before the stop, is handed on once. Each asks for customer 12's summary
// in suite 1. The hand-overs are counted on their way to the order worker.
TEST_P(ProgramSqlTables, KeptSummaryRequestsPrintedBeforeAStopPrintOnce) {
    tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
    block.setSalesIntake(1);
    ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    ASSERT_TRUE(director
                    ->Run(QStringLiteral("insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
                                         "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, "
                                         "TotalQuantityOnOrder, IsDeleted) values (401, 100, 'Lager', 'Lager', 'S', 'S', 'S', 1, 1, 0, 0, 'N')"))
                    ->IsSuccessful());
    const auto summary = [](uint16_t sale) {
        QByteArray b = programtest::saleBlock(sale, 0, {programtest::saleRecord(18999, 1, 0), programtest::saleRecord(18488, 1, 0),
                                                        programtest::saleRecord(65535, 9993, 0)});
        sales::SaleBlock(platform::ByteView(b)).setAreaNumber(1);
        return sales::MakeBufferedSaleBlock(TillId, b);
    };
    home.write(QStringLiteral("Unposted20260301.sls"), summary(810) + summary(811) + summary(812));
    int posts = 0;
    backoffice::SetKeptSaleStopHook([&] { return ++posts == 2; });
    struct Unhook {
        ~Unhook() { backoffice::SetKeptSaleStopHook({}); }
    } unhook;
    // The program's handlers, the kept requests they are handed counted.
    struct Counting final : dispatch::SqlModeHandlers {
        dispatch::SqlModeHandlers* inner = nullptr;
        std::atomic<int> kept{0};
        void TableMessage(uint8_t code, const dispatch::Process_Struct& msg, const tillstore::SRMStruct& endpoint) override {
            inner->TableMessage(code, msg, endpoint);
        }
        void MessageProfile(const dispatch::Process_Struct& msg, const tillstore::TillStruct& till) override {
            inner->MessageProfile(msg, till);
        }
        bool EventDayOrderRequest(const dispatch::EventDayOrderRequestData& r) override {
            if (r.Kind == backoffice::PrintCustomerSummary && !r.KeptKey.isEmpty()) ++kept;
            return inner->EventDayOrderRequest(r);
        }
    } counting;
    const auto count = [&] {
        counting.inner = dispatch::SqlMode();
        ASSERT_NE(counting.inner, nullptr);
        dispatch::RegisterSqlModeHandlers(&counting);
    };
    struct Uncount {
        Counting& c;
        ~Uncount() {
            if (dispatch::SqlMode() == &c) dispatch::RegisterSqlModeHandlers(c.inner);
        }
    } uncount{counting};
    std::mutex lock;
    int requests = 0;
    QStringList shown;  // what the requests showed the till
    backoffice::TEDOADOThread::SetTraceSink([&](const backoffice::TEDOADOThread::Trace& t) {
        std::lock_guard<std::mutex> g(lock);
        ++requests;
        shown << t.tillTexts << t.logLines;
    });
    const auto texts = [&] {
        std::lock_guard<std::mutex> g(lock);
        return shown.join(QLatin1Char('|')).toStdString();
    };
    const auto ended = [&](int n) {
        return waitFor([&] {
            std::lock_guard<std::mutex> g(lock);
            return requests >= n;
        });
    };
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_NO_FATAL_FAILURE(count());
    // Customer 12's order at the event under way, with one item to print.
    objects::suites::TCustomer customer;
    customer.LogicalID = 12;
    customer.Name = QStringLiteral("Acme");
    programtest::onWorker([&] { customer.Save(); });
    ASSERT_TRUE(customer.DB->IsLoaded());
    for (const QString& sql :
         {QStringLiteral("insert into tblCustomerSuite (ID, CustomerID, SuiteID, Comments) values (1, %1, 1, '')").arg(customer.ID),
          QStringLiteral("insert into tblSuiteOrder (ID, EventID, CustomerID, SuiteID, OrderType, OrderState, OrderNumber) "
                         "values (901, 7, %1, 1, 'E', 'P', 901)")
              .arg(customer.ID),
          QStringLiteral("insert into tblSuiteOrderItem (ID, SuiteOrderID, StockID, BaseUnitQty, BaseUnitPrice) values (902, 901, 401, 2, 4.5)"),
          // The till's receipt printer.
          QStringLiteral("insert into tblTillPort (ID, TillID, ListPosition, PortNumber, PortTypeID) values (301, 205, 0, 2, 1)")})
        ASSERT_TRUE(director->Run(sql)->IsSuccessful()) << sql.toStdString();
    const auto sendNext = [&](uint16_t sale) {
        QByteArray next = programtest::saleBlock(sale, 0, {programtest::saleRecord(100, 1, 450),
                                                           programtest::saleRecord(sales::salerecord::Media, 1, 450)});
        sales::SaleBlock(platform::ByteView(next)).setAreaNumber(1);
        sim->message(TillId, 0, QByteArray(1, 'S') + next);
    };
    sendNext(813);
    sendNext(814);
    ASSERT_TRUE(waitFor([&] { return posts == 2; })) << journal().toStdString();
    EXPECT_EQ(counting.kept.load(), 2);
    ASSERT_TRUE(ended(2)) << journal().toStdString();
    // Each printed (nothing shown at the till) and stored its key with its
    // receipts; the till has not taken them all yet.
    EXPECT_EQ(texts(), "");
    EXPECT_GT(number(QStringLiteral("select count(*) from tblTillUpdate where TillID = 205")), 0) << journal().toStdString();
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblKeptSalePost")), 2);
    EXPECT_EQ(home.read(QStringLiteral("Unposted20260301.sls")).size(), 3 * 255) << "the file as the stop left it";
    EXPECT_TRUE(home.exists(QStringLiteral("Unposted20260301.sls.posting")));

    backoffice::SetKeptSaleStopHook({});
    dispatch::RegisterSqlModeHandlers(counting.inner);
    counting.kept = 0;
    sim.reset();
    Finalize();
    backoffice::ResetSaleBindings();
    programtest::endInProcess(window);
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_NO_FATAL_FAILURE(count());
    sendNext(815);
    sendNext(816);
    // The file goes once every sale of it has been handed on or dropped.
    ASSERT_TRUE(waitFor([&] { return !home.exists(QStringLiteral("Unposted20260301.sls")); })) << journal().toStdString();
    EXPECT_EQ(counting.kept.load(), 1) << "812 only";
    // Its note goes after it, with its keys.
    EXPECT_TRUE(waitFor([&] { return !home.exists(QStringLiteral("Unposted20260301.sls.posting")); }));
    const auto journalHas = [&](const QString& text) {
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            if (QString::fromLatin1(home.read(f)).contains(text)) return true;
        return false;
    };
    for (uint16_t sale : {810, 811})
        EXPECT_TRUE(waitFor([&] {
            return journalHas(QStringLiteral(
                "Sale already in the back office, not posted again from Unposted20260301.sls: Till ID 5, Sale ID %1").arg(sale));
        })) << sale << "\n" << journal().toStdString();
    ASSERT_TRUE(ended(3)) << journal().toStdString();
    EXPECT_EQ(texts(), "") << "812 printed";
    // 812's own key may be stored after its file's keys went.
    EXPECT_LE(number(QStringLiteral("select count(*) from tblKeptSalePost")), 1) << "810's and 811's keys went with the file";
    dispatch::RegisterSqlModeHandlers(counting.inner);
    backoffice::TEDOADOThread::SetTraceSink({});
}

// A message profile the till sent is listed by the dialog that the menu's
// "Table Restore" opens and goes back to the till on Restore.
TEST_P(ProgramSqlTables, AStoredProfileIsRestoredFromTheDialog) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    const QByteArray part = QByteArray("3\0\0\0\0\0", 6) + u16(1) + entry(100, 1, 450) + entry(0, 0, 0);
    sim->message(TillId, 1, part);
    ASSERT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTillMessageQueue")) == 1; }));

    AnswerYes answers;
    framework::ScopedPrompter scoped(&answers);
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        backoffice::TfrmTableRestore* d = backoffice::TfrmTableRestore::Instance();
        if (!d || !d->isVisible()) return;
        poll.stop();
        d->cbxTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(d->cbxTill, TillId));
        QTest::mouseClick(d->btnBootLoad, Qt::LeftButton);
        EXPECT_EQ(d->ggRestore->topLevelItemCount(), 1);
        EXPECT_EQ(d->ggRestore->topLevelItem(0)->text(2), QStringLiteral("2"));
        d->ggRestore->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(d->btnRestore, Qt::LeftButton);
        driven = true;
        d->reject();
    });
    poll.start();
    ASSERT_TRUE(services::IsDialogRegistered(services::DialogId::TableRestore));
    services::OpenDialog(services::DialogId::TableRestore, window.get());
    ASSERT_TRUE(driven);
    EXPECT_EQ(answers.asked, QStringList{backoffice::RestoreWarning});
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.join('\n').toStdString();
    EXPECT_EQ(awaitReply(QByteArray("nQ\xFF\0\0", 5)), QByteArray("nQ\xFF\0\0", 5) + entry(100, 1, 450) + entry(0, 0, 0));
}

// The main window's "Table Restore" item opens the dialog in SQL mode; of
// the till's two profiles only the one chosen goes back on Restore.
TEST_P(ProgramSqlTables, TheMenusTableRestoreSendsTheChosenProfileOnly) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    const QByteArray first = entry(100, 1, 450) + entry(0, 0, 0), second = entry(100, 2, 900) + entry(0, 0, 0);
    for (const QByteArray& entries : {first, second}) {
        const qint64 before = number(QStringLiteral("select count(*) from tblTillMessageQueue"));
        sim->message(TillId, 1, QByteArray("3\0\0\0\0\0", 6) + u16(1) + entries);
        ASSERT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTillMessageQueue")) == before + 1; }));
    }
    AnswerYes answers;
    framework::ScopedPrompter scoped(&answers);
    QAction* item = shell::MainUi()->item(QStringLiteral("TableRestore1"));
    ASSERT_TRUE(item);
    ASSERT_TRUE(item->isVisible()) << "SQL mode shows it";
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        backoffice::TfrmTableRestore* d = backoffice::TfrmTableRestore::Instance();
        if (!d || !d->isVisible() || driven) return;
        poll.stop();
        driven = true;
        d->cbxTill->setCurrentIndex(tillstore::ComboBoxIndexOfID(d->cbxTill, TillId));
        QTest::mouseClick(d->btnBootLoad, Qt::LeftButton);
        // Highest profile first: the first profile is the second row.
        ASSERT_EQ(d->ggRestore->topLevelItemCount(), 2);
        d->ggRestore->topLevelItem(1)->setSelected(true);
        QTest::mouseClick(d->btnRestore, Qt::LeftButton);
        d->reject();
    });
    poll.start();
    item->trigger();
    ASSERT_TRUE(waitFor([&] { return driven && !backoffice::TfrmTableRestore::Instance(); }));
    EXPECT_EQ(answers.asked, QStringList{backoffice::RestoreWarning});
    EXPECT_TRUE(answers.shown.isEmpty()) << answers.shown.join('\n').toStdString();
    EXPECT_EQ(awaitReply(QByteArray("nQ\xFF\0\0", 5)), QByteArray("nQ\xFF\0\0", 5) + first);
    // Everything the restore queued has arrived: none of it is the other profile.
    ASSERT_TRUE(sim->earlierRecordsArrived(TillId));
    for (int i = seen; i < sim->records().size(); ++i)
        EXPECT_FALSE(sim->records()[i].message.startsWith(QByteArray("nQ", 2))) << "the other profile stays";
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramSqlTables, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
