// The running program in SQL mode answers a till's requests from the back
// office: a member look-up on the till's member port finds the tag row, and
// a receipt asked for by sale number goes to the till's printer as receipt
// rows of the till's updates, and a card pre-authorisation the approval
// program grants lands as a tip, on SQLite and on the PostgreSQL server that
// scripts/services starts.

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>

#include "backoffice/builders.h"
#include "backoffice/salereceipt.h"
#include "framework/db/dialect.h"
#include "backoffice/tillrecords.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/schema.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/bytes.h"
#include "platform/settings.h"
#include "sales/salerecords.h"
#include "shell/editions.h"
#include "tests/cards/cardfixture.h"
#include "tests/program/inprocess.h"
#include "tests/program/programrun.h"
#include "tests/program/tillonline.h"
#include "tests/program/salesite.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/delayproxy.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

using framework::db::TBackend;
using programtest::saleBlock;
using programtest::saleRecord;
using testsupport::InterfaceSimulator;
using testsupport::waitFor;

constexpr uint16_t TillId = 7, HandheldId = 9;
const QString SettingsKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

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

class ProgramTillRequests : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("tillreq"), director, database);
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
              "insert into tblTerminalType (ID, LogicalID, Description) values (1, 1, 'Till'), (16, 16, 'Handheld')",
              // The stock handheld: a device of type 16.
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (209, 9, 'Handheld', 101, 0, '600', 16, 0, 0, 'N', '', 0)",
              "insert into tblUnit (ID, LogicalID, Description) values (31, 3, 'Bottle')",
              "insert into tblClerk (ID, LogicalID, FirstName, LastName, ClerkTypeID, Password) values (61, 4, 'Ann', 'Lee', 0, '1234')",
              "insert into tblStock (ID, PLU, Description, ShortDescription, StockType, DataInputUnitType, "
              "SellingUnitType, StockUnitBaseQty, TransferUnitBaseQty, TotalQuantityOnHand, TotalQuantityOnOrder) "
              "values (401, 100, 'Lager', 'Lager', 'S', 'B', 'S', 1, 1, 0, 0)",
              "update tblStock set Barcode = '5012345678900;', BaseUnitID = 31, BaseUnitCurrentCost = 1.255 where ID = 401",
              // A card type with its signature limit of 100.00.
              "insert into tblCreditcardTypeLimit (ID, Description, ProtobaseDescription, DisplayWarning) "
              "values (1, 'Amex', 'AMEX', 'N')",
              "insert into tblMovementType (ID, Description) values (8, 'Stocktake')",
              "insert into tblSystemOption (ID, Value, Description) values (94, 'N', 'Stocktake')",
              "insert into tblMedia (ID, LogicalID, Description) values (501, 1, 'Cash')",
              "insert into tblTagStatus (ID, Description, IsActive) values (1, 'Open', 'Y')",
              "insert into tblTag (ID, LogicalID, Name, TagTypeID, TagStatusID, EventID, MemberID, Balance, CreditLimit) "
              "values (801, 60001, 'Ann Card', 1, 1, 0, 0, -12.35, 100)"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        ASSERT_TRUE(director->Run(QStringLiteral("update tblCreditcardTypeLimit set %1 = 100 where ID = 1")
                                      .arg(framework::db::DialectOf(GetParam()).Identifier(QStringLiteral("Limit"))))
                        ->IsSuccessful());
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        block.setEthernetTills(1);
        block.setSalesIntake(1);
        // The card requests go to the stand-in approval program.
        QDir().mkpath(home.file(QStringLiteral("pb")));
        const QString approval = home.file(QStringLiteral("pb/approval"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(CARDS_STANDIN_DIR "/approval"), approval));
        QFile::setPermissions(approval, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        block.setCardSoftwareChoice(0);
        block.setCardItemText("Bar");
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(server, 0));
        port = probe.serverPort();
        probe.close();
        auto& m = platform::SettingsStore::machine();
        m.writeString(SettingsKey, "EthernetInterfaceAddress", server.toString());
        m.writeInteger(SettingsKey, "EthernetInterfacePort", port);
        // In SQL mode the approval program is named in the machine settings.
        m.writeString(SettingsKey, "CC_CreditFile", approval);
    }
    void TearDown() override {
        sim.reset();
        Finalize();
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty()) tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("tillreq"), database);
        qunsetenv("STANDIN_ANSWER");
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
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
        {
            auto q = director->Run(QStringLiteral("select TillID, UpdateTypeID, Data from tblTillUpdate order by ID"));
            if (q && q->IsSuccessful())
                for (; !q->GetEOF(); q->Next())
                    out << QStringLiteral("update row: %1 %2 %3").arg(q->Field(0).AsString(), q->Field(1).AsString(), q->Field(2).AsString());
            for (const auto& r : sim->records()) out << QStringLiteral("sent: ") + QString::fromLatin1(r.message.toHex());
        }
        out << QStringLiteral("files: ") + QDir(home.path()).entryList(QDir::Files).join(QLatin1Char(' '));
        out << QStringLiteral("movement rows: %1, captured sales: %2")
                   .arg(number(QStringLiteral("select count(*) from tblLocationStockMovement")))
                   .arg(number(QStringLiteral("select count(*) from tblCapturedSaleNew")));
        return out.join(QLatin1Char('\n'));
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database, baseName;
    std::unique_ptr<shell::TfrmMain> window;
    std::unique_ptr<InterfaceSimulator> sim;
    QHostAddress server = testsupport::nextLoopbackAddress();
    quint16 port = 0;
    int confirmed = 0;
};

// What the server sent the till that starts so.
const InterfaceSimulator::Record* sentStarting(const InterfaceSimulator& sim, const QByteArray& start) {
    for (const auto& r : sim.records())
        if (r.kind == 9 && r.message.startsWith(start)) return &r;
    return nullptr;
}

TEST_P(ProgramTillRequests, AMemberPortLookUpIsAnsweredWithTheBackOfficesTag) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sim->message(TillId, 0, QByteArray("D\x0A" "60001", 7) + QByteArray(3, '\0'));
    const QByteArray list("\x00\x55\x55" "a\x01", 5), detail("\x00\x55\x55" "a\x02", 5);
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return sentStarting(*sim, list) && sentStarting(*sim, detail);
    })) << journal().toStdString();
    const QByteArray m = sentStarting(*sim, list)->message;
    ASSERT_EQ(m.size(), 5 + 28);
    const platform::ByteView e(reinterpret_cast<uint8_t*>(const_cast<char*>(m.constData())) + 5, 28);
    EXPECT_EQ(e.u32(0), 60001u);
    EXPECT_EQ(m.mid(9, 16), QByteArray("Ann Card        "));
    EXPECT_EQ(e.i32(20), 10000);
    EXPECT_EQ(e.i32(24), -1235) << "half a cent away from zero";
    EXPECT_EQ(sentStarting(*sim, detail)->message.size(), 5 + 28);
    // The detail reply comes first on port 10, and the points rate after it.
    EXPECT_TRUE(sentStarting(*sim, QByteArray("pO", 2)));
}

TEST_P(ProgramTillRequests, AReceiptAskedForBySaleNumberGoesToTheTillsPrinter) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sendSale(areaSale(12, {saleRecord(100, 2, 450), saleRecord(sales::salerecord::Media, 1, 1000)}));
    sendSale(areaSale(13, {saleRecord(100, 1, 450), saleRecord(sales::salerecord::Media, 1, 450)}));
    ASSERT_TRUE(waitRows(QStringLiteral("select count(*) from tblCapturedSaleNew where SaleNumber = 12"), 1))
        << journal().toStdString();
    // The receipt is queued as printer rows of the till's updates; the update
    // worker may already have sent them on.
    auto receiptText = [&] {
        QString text;
        // The printer's digit, then the text (kept as bytes in IDList).
        auto q = director->Run(
            QStringLiteral("select Data, IDList from tblTillUpdate where TillID = 207 and UpdateTypeID = 26 order by ID"));
        if (q && q->IsSuccessful())
            for (; !q->GetEOF(); q->Next()) text += q->Field(0).AsString() + QString::fromLatin1(q->Field(1).AsBytes());
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.message.contains("Change")) text += QString::fromLatin1(r.message);
        return text;
    };
    sim->message(TillId, 0, QByteArray("F\x79\x4D" "12", 5) + QByteArray(1, '\0'));
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return receiptText().contains(QStringLiteral("Change"));
    })) << journal().toStdString();
    const QString text = receiptText();
    EXPECT_TRUE(text.startsWith(QLatin1Char('1'))) << "printer 1: " << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 Lager"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("1.00"))) << text.toStdString();

    // No sale of that number: a journal line, no receipt.
    const QString sent = receiptText();
    sim->message(TillId, 0, QByteArray("F\x79\x4D" "99", 5) + QByteArray(1, '\0'));
    EXPECT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("Sale receipt 99 of till 7 not sent: no such sale")); }))
        << journal().toStdString();
    EXPECT_EQ(receiptText(), sent);
    // Text that is no sale number: refused with a journal line.
    sim->message(TillId, 0, QByteArray("F\x79\x4D" "abc", 6) + QByteArray(1, '\0'));
    EXPECT_TRUE(waitFor([&] { return journal().contains(QStringLiteral("Sale receipt of till 7 not sent: 0 is not a sale number")); }))
        << journal().toStdString();
    EXPECT_EQ(receiptText(), sent);
}

// A sale datapacket a client hands the program's receipt worker: the
// worker reads it through the data-access library, hands its receipt to the
// client's sale procedure and prints it at the sale's till only when the
// packet asks; with no sale procedure the packet is read and dropped.
TEST_P(ProgramTillRequests, ASaleDatapacketOnTheReceiptWorkerPrintsAtTheTillOnlyWhenItAsks) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    for (const char* sql : {"insert into tblTillPort (TillID, ListPosition, PortNumber, PortTypeID, BaudRate) values (207, 1, 2, 9, 9600)",
                            "update tblLocation set HeaderText = 'Welcome to the Bar', TrailerText = 'Good night' where ID = 101"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    backoffice::TSaleReceiptThread* worker = backoffice::ProgramSaleReceiptThread();
    ASSERT_NE(worker, nullptr) << "the program starts its receipt worker in SQL mode";
    auto packet = [](int sale, const char* parameters) {
        return QStringLiteral("<DATAPACKET><PARAMETERS>%1</PARAMETERS><SALEDATA><SALE SaleID=\"%2\" TillID=\"7\" LocationID=\"1\" "
                              "SaleDate=\"46082.5\" ClerkID=\"4\"><SALEITEMDATA><SALEITEM StockID=\"100\" Price=\"900\" "
                              "Quantity=\"2\"/></SALEITEMDATA><SALETRANSACTIONDATA><SALETRANSACTION MediaID=\"1\" "
                              "Amount=\"1000\"/></SALETRANSACTIONDATA></SALE></SALEDATA></DATAPACKET>")
            .arg(QLatin1String(parameters))
            .arg(sale);
    };
    // What reached the till's printer port 2, as rows or as sent messages.
    auto printed = [&] {
        QString text;
        auto q = director->Run(
            QStringLiteral("select Data, IDList from tblTillUpdate where TillID = 207 and UpdateTypeID = 26 order by ID"));
        if (q && q->IsSuccessful())
            for (; !q->GetEOF(); q->Next()) text += q->Field(0).AsString() + QString::fromLatin1(q->Field(1).AsBytes());
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.message.contains("Welcome")) text += QString::fromLatin1(r.message);
        return text;
    };
    struct Handed {
        QStringList lines;
        double value;
    };
    std::vector<Handed> handed;

    // No sale procedure yet: read and dropped, though it asks for printing
    // (the worker's step, run here so the procedure cannot come first).
    programtest::onWorker([&] { worker->ProcessXML(packet(60, "<PRINTRECEIPT/> <DETAILED/>")); });
    EXPECT_EQ(printed(), QString());
    worker->InitializeSaleProc([&](const QStringList& lines, double value) { handed.push_back({lines, value}); });
    // Without <PRINTRECEIPT/>: the procedure has the one summary line, the till nothing.
    worker->AddXML(packet(61, ""));
    ASSERT_TRUE(waitFor([&] { return !handed.empty(); })) << journal().toStdString();
    ASSERT_EQ(handed.size(), 1u);
    ASSERT_EQ(handed[0].lines.size(), 1);
    EXPECT_TRUE(handed[0].lines[0].startsWith(QStringLiteral("Sale:61 "))) << handed[0].lines[0].toStdString();
    EXPECT_EQ(handed[0].value, 9.0);
    EXPECT_EQ(printed(), QString()) << "sales 60 and 61 printed nothing";

    worker->AddXML(packet(62, "<PRINTRECEIPT/> <DETAILED/>"));
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return handed.size() == 2 && printed().contains(QStringLiteral("Good night"));
    })) << handed.size() << " handed; printed: " << printed().toStdString() << "\n" << journal().toStdString();
    worker->InitializeSaleProc(nullptr);
    EXPECT_TRUE(handed[1].lines.front().startsWith(QStringLiteral("Sale# 62  (Till 7)"))) << handed[1].lines.join('|').toStdString();
    EXPECT_EQ(handed[1].value, 9.0);
    const QString text = printed();
    EXPECT_TRUE(text.contains(QStringLiteral("Welcome to the Bar\r\n\r\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Lager"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Sale# 62"))) << "the printed receipt is the location's, not the procedure's";
    EXPECT_EQ(worker->StringCount(), 0);
}

// What the server sent that device that starts so.
const InterfaceSimulator::Record* sentTo(const InterfaceSimulator& sim, uint16_t till, const QByteArray& start) {
    for (const auto& r : sim.records())
        if (r.kind == 9 && r.tillId == till && r.message.startsWith(start)) return &r;
    return nullptr;
}

TEST_P(ProgramTillRequests, AStockHandheldGetsTheLocationsAndASearchedItem) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    sim->deviceUp(HandheldId, 2);
    ASSERT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTillOnline")) > 1; }));
    sim->message(HandheldId, 0, QByteArray("\x07\x06", 2));
    const QByteArray locations("\x07\x01\x02", 3);
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return sentTo(*sim, HandheldId, locations);
    })) << journal().toStdString();
    EXPECT_EQ(sentTo(*sim, HandheldId, locations)->message, QByteArray("\x07\x01\x02\x01\x00" "Bar             ", 21));

    // Kind 8, mode 0, PLU 100, at location 1 without a clerk.
    QByteArray search(41, '\0');
    search[0] = 7;
    search[1] = 8;
    search[3] = 100;
    search[39] = 1;
    sim->message(HandheldId, 0, search);
    const QByteArray items("\x07\x02\x02", 3), codes("\x07\x03\x02", 3), units("\x07\x04\x02", 3);
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return sentTo(*sim, HandheldId, items) && sentTo(*sim, HandheldId, codes) && sentTo(*sim, HandheldId, units);
    })) << journal().toStdString();
    // Stock row 401, "Lager", quantity 0 (no clerk), 1.255 → 126 cents,
    // transfer and stock base quantities 1, base unit 3.
    QByteArray entry = QByteArray("\x91\x01\x00\x00", 4) + QByteArray("Lager           ") +
                       QByteArray("\x00\x00\x00\x00\x7e\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x03\x00\x00", 19);
    EXPECT_EQ(sentTo(*sim, HandheldId, items)->message.toHex(), (items + entry).toHex());
    EXPECT_EQ(sentTo(*sim, HandheldId, codes)->message.toHex(),
              (codes + QByteArray("\x91\x01\x00\x00" "5012345678900\0", 18)).toHex());
    EXPECT_EQ(sentTo(*sim, HandheldId, units)->message.toHex(),
              (units + QByteArray("\x03" "Bottle", 7) + QByteArray(10, '\0')).toHex());
    // Nothing of it went to the till.
    EXPECT_FALSE(sentTo(*sim, TillId, locations));

    // Kind 5: lager is in the stock family of location 1, not of location 2.
    // A message shorter than 8 bytes has no second location, so its bytes
    // 4-5 restrict nothing.
    for (const char* sql : {"update tblLocation set StockFamilyID = 6 where ID = 101",
                            "insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, "
                            "TransferFromLocationID2, StockFamilyID, TrailerText) values (102, 2, 'Cellar', 0, 0, 8, '')",
                            "insert into tblStockFamilyStock (ID, StockFamilyID, StockID) values (1, 6, 401)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    auto stockReplies = [&] {
        QList<QByteArray> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == HandheldId && r.message.startsWith(QByteArray("\x07\x02", 2))) out << r.message;
        return out;
    };
    const qsizetype sentBefore = stockReplies().size();
    sim->message(HandheldId, 0, QByteArray("\x07\x05\x01\x00\x02\x00", 6));
    ASSERT_TRUE(waitFor([&] { return stockReplies().size() > sentBefore; })) << journal().toStdString();
    EXPECT_EQ(stockReplies().last().mid(3, 4), QByteArray("\x91\x01\x00\x00", 4)) << "lager, location 1 alone";
    sim->message(HandheldId, 0, QByteArray("\x07\x05\x01\x00\x02\x00\x00\x00", 8));
    ASSERT_TRUE(waitFor([&] { return stockReplies().size() > sentBefore + 1; })) << journal().toStdString();
    EXPECT_EQ(stockReplies().last(), QByteArray("\x07\x02\x02", 3)) << "both families: no item";

}

TEST_P(ProgramTillRequests, TheApprovalProgramsCardTypeTakesItsSignatureLimitFromTheBackOffice) {
    auto limitRows = [&] {
        QStringList out;
        auto q = director->Run(QStringLiteral("select Description, ProtobaseDescription, %1, DisplayWarning from "
                                              "tblCreditcardTypeLimit order by ID")
                                   .arg(framework::db::DialectOf(GetParam()).Identifier(QStringLiteral("Limit"))));
        if (q && q->IsSuccessful())
            for (; !q->GetEOF(); q->Next())
                out << QStringLiteral("%1/%2/%3/%4").arg(q->Field(0).AsString(), q->Field(1).AsString())
                           .arg(q->Field(2).AsFloat()).arg(q->Field(3).AsString());
        return out;
    };
    auto approvals = [&] {
        QList<QByteArray> out;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == TillId && r.message.startsWith(QByteArray("\x00\x11\x00\x46", 4))) out << r.message;
        return out;
    };
    auto answer = [&](const QByteArray& type) {
        home.write(QStringLiteral("answer.txt"), "1003,0\r\n1001," + type + "\r\n3,4111111111111111\r\n4,1226\r\n6,123456\r\n"
                                                 "7,17\r\n109,3\r\n");
    };
    qputenv("STANDIN_ANSWER", home.file(QStringLiteral("answer.txt")).toLocal8Bit());
    ASSERT_NO_FATAL_FAILURE(startOnline());
    // 50.00 by card: a card type the back office does not know is added
    // without a limit, so the customer signs.
    answer("VISA");
    sim->message(TillId, 0, QByteArray("F") + cardtest::tableBlock({}).bytes().left(52));
    ASSERT_TRUE(waitFor([&] { return approvals().size() == 1; })) << journal().toStdString();
    EXPECT_EQ(approvals().at(0).mid(3, 2), QByteArray("\x46\xff", 2)) << "signature";
    EXPECT_EQ(limitRows(), (QStringList{"Amex/AMEX/100/N", "VISA/VISA/0/N"}));
    // A known card type with a limit above the amount: no signature, no row.
    answer("AMEX");
    sim->message(TillId, 0, QByteArray("F") + cardtest::tableBlock({}).bytes().left(52));
    ASSERT_TRUE(waitFor([&] { return approvals().size() == 2; })) << journal().toStdString();
    EXPECT_EQ(approvals().at(1).mid(3, 2), QByteArray("\x46\xf3", 2)) << "no signature";
    EXPECT_EQ(limitRows(), (QStringList{"Amex/AMEX/100/N", "VISA/VISA/0/N"}));
}

// A till's card pre-authorisation approved by the approval program lands as
// a tip in the back office, with the whole card number its completion needs,
// the till's location and the clerk; the till's tip completion makes it
// final. The journal shows the card only masked.
TEST_P(ProgramTillRequests, AnApprovedCardPreAuthorisationLandsAsATipAndItsCompletionMakesItFinal) {
    auto approvals = [&] {
        int n = 0;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == TillId && r.message.startsWith(QByteArray("\x00\x11\x00\x46", 4))) ++n;
        return n;
    };
    auto tipRow = [&] {
        auto q = director->Run(QStringLiteral("select State, RefID, TillID, LocationID, ClerkID, CardNumber, Authorisation, "
                                              "SaleTotal, Tendered, TaxTotal from tblTips"));
        QStringList out;
        if (q && q->IsSuccessful())
            for (; !q->GetEOF(); q->Next()) {
                QStringList row;
                for (int i = 0; i < 10; ++i) row << q->Field(i).AsString().trimmed();
                out << row.join(QLatin1Char('/'));
            }
        return out;
    };
    home.write(QStringLiteral("answer.txt"), "1003,0\r\n3,4111111111111111\r\n4,1226\r\n6,123456\r\n7,17\r\n109,3\r\n");
    qputenv("STANDIN_ANSWER", home.file(QStringLiteral("answer.txt")).toLocal8Bit());
    ASSERT_NO_FATAL_FAILURE(startOnline());
    cardtest::TableFields preAuth;
    preAuth.id = cards::msg::PreAuthNumber;
    preAuth.clerk = 4;
    sim->message(TillId, 0, QByteArray("F") + cardtest::tableBlock(preAuth).bytes().left(52));
    ASSERT_TRUE(waitFor([&] { return approvals() == 1 && !tipRow().isEmpty(); })) << journal().toStdString();
    EXPECT_EQ(tipRow(), QStringList{"0/17/207/101/61/4111111111111111/123456/5000/5000/500"});

    cardtest::TableFields completion;
    completion.id = cards::msg::TipCompletion;
    completion.clerk = 4;
    completion.tendered = 750;
    completion.authorisation = "1234560000700017";
    completion.prior = 5000;
    sim->message(TillId, 0, QByteArray("F") + cardtest::tableBlock(completion).bytes().left(72));
    ASSERT_TRUE(waitFor([&] { return approvals() == 2 && tipRow().value(0).startsWith(QLatin1String("1/")); }))
        << journal().toStdString() << "\n" << tipRow().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tipRow(), QStringList{"1/17/207/101/61/4111111111111111/123456/5000/5000/500"});
    QString activity;
    waitFor([&] { return (activity = programtest::journalOf(home.path())).contains(QStringLiteral("End of CC thread")); });
    EXPECT_TRUE(activity.contains(QStringLiteral("Card Data: ************1111"))) << activity.toStdString();
    EXPECT_FALSE(activity.contains(QStringLiteral("4111111111111111"))) << "the journal shows no card number";
}

// The back office a network hop away: the program reaches the server
// through a proxy, which the test makes hold every chunk 60 ms each way
// once the program has started.
class ProgramTillRequestsFar : public ProgramTillRequests {
protected:
    void SetUp() override {
        ProgramTillRequests::SetUp();
        if (HasFatalFailure()) return;
        proxy = programtest::ProxyToTestCluster();
        ASSERT_TRUE(proxy);
    }
    void TearDown() override {
        if (proxy) proxy->setDelayMs(0);
        ProgramTillRequests::TearDown();
        proxy.reset();
    }
    // The server's process of the session that read the clerk's tag last.
    qint64 tagReader() {
        return number(QStringLiteral("select max(pid) from pg_stat_activity where datname = current_database() and "
                                     "query like 'select Balance, CreditLimit from tblTag%'"));
    }
    std::unique_ptr<testsupport::DelayProxy> proxy;
};

// A till's clerk look-ups are read on one connection of the member worker,
// kept from one look-up to the next: the server's session that answers the
// third is the one that answered the first, and the server restarting the
// session between two look-ups (it ends every session, as a restart does)
// costs the next one a new login, not its answer. The look-ups' times are
// recorded.
TEST_P(ProgramTillRequestsFar, ClerkLookUpsShareOneKeptConnectionAndOutliveARestart) {
    ASSERT_NO_FATAL_FAILURE(startOnline());
    proxy->setDelayMs(60);
    const QByteArray list("\x00\x55\x55" "a\x01", 5);
    const auto lookUp = [&] {
        const auto replies = [&] {
            int n = 0;
            for (const auto& r : sim->records())
                if (r.kind == 9 && r.message.startsWith(list)) ++n;
            return n;
        };
        const int before = replies();
        QElapsedTimer clock;
        clock.start();
        sim->message(TillId, 0, QByteArray("D\x0A" "4", 3) + QByteArray(3, '\0'));
        EXPECT_TRUE(waitFor([&] {
            confirmAll();
            return replies() > before;
        }, 60000)) << journal().toStdString();
        return clock.elapsed();
    };
    const qint64 first = lookUp();
    const qint64 reader = tagReader();
    ASSERT_GT(reader, 0);
    const qint64 second = lookUp();
    const qint64 third = lookUp();
    EXPECT_EQ(tagReader(), reader) << "each look-up logged in again";
    {
        auto q = director->Run(QStringLiteral("select count(pg_terminate_backend(pid)) from pg_stat_activity where "
                                              "datname = current_database() and pid <> pg_backend_pid() and "
                                              "backend_type = 'client backend'"));
        ASSERT_TRUE(q && q->IsSuccessful());
    }
    const qint64 afterRestart = lookUp();
    EXPECT_NE(tagReader(), reader);
    EXPECT_FALSE(journal().contains(QStringLiteral("not answered"))) << journal().toStdString();
    RecordProperty("first_clerk_lookup_ms_at_60ms", int(first));
    RecordProperty("kept_clerk_lookup_ms_at_60ms", int(std::max(second, third)));
    RecordProperty("clerk_lookup_after_restart_ms_at_60ms", int(afterRestart));
}

INSTANTIATE_TEST_SUITE_P(Server, ProgramTillRequestsFar, ::testing::Values(TBackend::PostgreSQL),
                         [](const auto&) { return std::string("PostgreSQL"); });

INSTANTIATE_TEST_SUITE_P(Engines, ProgramTillRequests, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) {
                             return std::string(info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL");
                         });

} // namespace
