// The running program in SQL mode carries out the back office's till update
// rows: a till comes online through the Ethernet interface, rows are queued
// through the data-access library, the library's handler hands them to the
// program's update procedure, the update thread sends the till its bytes,
// and each row is closed (gone from tblTillUpdate once passed); a seat
// assignment the program's seat objects save brings a seated till its
// ranges. On SQLite and on the PostgreSQL server that scripts/services
// starts.

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>

#include "backoffice/builders.h"
#include "backoffice/sqlupdatethread.h"
#include "backoffice/tillrecords.h"
#include "dataaccess/iokinds.h"
#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockinstall.h"
#include "objects/stock/stockkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/seatassignment.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "services/modulebinder.h"
#include "services/programhooks.h"
#include "shell/editions.h"
#include "tillstore/tilllookup.h"
#include "tillstore/tillrecords.h"
#include "updates/sqldataaccesscore.h"
#include "platform/datetime.h"
#include "tests/program/inprocess.h"
#include "tests/program/tillonline.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/delayproxy.h"
#include "tests/support/hex.h"
#include "tests/support/interfacesim.h"
#include "tests/support/loopback.h"
#include "tests/support/tempfolder.h"
#include "tests/support/waitfor.h"

namespace {

using framework::db::TBackend;
using testsupport::InterfaceSimulator;
using testsupport::waitFor;

constexpr uint16_t TillId = 7;
const QString SettingsKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\System Settings");

QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramSqlTillUpdates : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("sqlupd"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The back office as the set-up step makes it, with the columns the
        // update jobs read.
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::InstallStockObjects();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        objects::InstallEventObjects();
        objects::suites::InstallSuiteKinds();
        dataaccess::InstallDataAccessKinds();
        backoffice::DeclareBackOfficeRows();
        backoffice::DeclareBuilderRows();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description) values (101, 1, 'Bar')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (207, 7, 'Front Bar', 101, 0, '600', 1, 0, 0, 'N', '', 0)",
              "insert into tblTerminalType (ID, LogicalID, Description) values (1, 1, 'Till')",
              "insert into tblClerk (ID, LogicalID, FirstName, LastName, ClerkTypeID, Password) values (61, 4, 'Ann', 'Lee', 0, '1234')",
              "insert into tblTaxStyle (ID, Description, IncludedInItemPrice) values (1, 'Inclusive', 'Y')",
              "insert into tblTaxLevel (ID, LogicalID, Description, TaxStyleID, Rate, MinThreshold, DisplayTax, Active, IsGross) "
              "values (1, 1, 'GST', 1, 10, 0, 'Y', 'Y', 'N')",
              "insert into tblCategory (ID, LogicalID, Description) values (71, 5, 'Beer')"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        ASSERT_TRUE(director->Run(QStringLiteral("insert into tblStock (ID, Code, Description, ShortDescription, PLU, "
                                                 "CategoryID, Saleable, PriceLevel01) values (401, 'L1', 'Lager', 'Lager', 100, 71, 'Y', 4.5)"))
                        ->IsSuccessful());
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
        sim.reset();
        Finalize();
        if (window) programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty()) tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("sqlupd"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    qint64 number(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsInt64() : -1;
    }
    // Queues one row through the library and answers its ID.
    qint64 queue(int type, const char* data) {
        mark = int(sim->records().size());
        programtest::onWorker([&] { ::SetTillUpdate2(TillId, type, data, 100); });
        // As the main window's "Request Updates" does; the handler's own
        // timer runs once a minute.
        services::RequestTillUpdatesNow();
        return number(QStringLiteral("select max(ID) from tblTillUpdate where TillID = 207 and UpdateTypeID = %1").arg(type));
    }
    // What the back office and the till have, for a failure's message.
    QString state() {
        QStringList out;
        auto q = director->Run(QStringLiteral("select ID, UpdateTypeID, Updating, Priority from tblTillUpdate order by ID"));
        for (q->First(); q && !q->GetEOF(); q->Next())
            out << QStringLiteral("row %1 type %2 %3 %4").arg(q->Field(0).AsInteger()).arg(q->Field(1).AsInteger())
                       .arg(q->Field(2).AsString()).arg(q->Field(3).AsInteger());
        for (const auto& r : sim->records())
            out << QStringLiteral("till kind %1 type %2 count %3 tag %4 %5").arg(r.kind).arg(r.type).arg(r.count).arg(r.dbTag)
                       .arg(QString::fromLatin1(r.message.toHex(' ').left(30)));
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            if (f.endsWith(QLatin1String(".jnl")) || f.endsWith(QLatin1String(".txt")) || f.endsWith(QLatin1String(".log")))
                out << f + QStringLiteral(": ") + QString::fromLatin1(home.read(f).right(2500));
        out << QStringLiteral("online: ") + QString::number(number(QStringLiteral("select TillLogicalID from tblTillOnline")));
        return out.join(QLatin1Char('\n'));
    }
    bool rowGone(qint64 id) { return number(QStringLiteral("select count(*) from tblTillUpdate where ID = %1").arg(id)) == 0; }
    // Confirms every message the till got, as its interface does.
    void confirmAll() {
        for (int i = confirmed; i < sim->records().size(); ++i) {
            const auto& r = sim->records()[i];
            if (r.kind == 9) sim->sent(r.count, r.dbTag, r.type, TillId, 1, 5, 5);
        }
        confirmed = int(sim->records().size());
    }
    // The messages the till got for one row.
    // (Row IDs come again once a row is gone: only what came since the
    // row was queued counts.)
    QList<QByteArray> messagesOf(qint64 row) {
        QList<QByteArray> out;
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].kind == 9 && sim->records()[i].dbTag == uint32_t(row)) out << sim->records()[i].message;
        return out;
    }
    const InterfaceSimulator::Record* lastOf(qint64 row) {
        const InterfaceSimulator::Record* last = nullptr;
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].kind == 9 && sim->records()[i].dbTag == uint32_t(row)) last = &sim->records()[i];
        return last;
    }
    bool waitClosed(qint64 row, int ms = testsupport::WaitLimitMs) {
        return waitFor([&] {
            confirmAll();
            return rowGone(row);
        }, ms);
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    // The program started, and the till online on its link.
    void startOnline() {
        programtest::startWithTillOnline(window, sim, server, port, TillId,
                                         [&] { return number(QStringLiteral("select count(*) from tblTillOnline")); });
    }

    QString database, baseName;
    std::unique_ptr<shell::TfrmMain> window;
    std::unique_ptr<InterfaceSimulator> sim;
    QHostAddress server = testsupport::nextLoopbackAddress();
    quint16 port = 0;
    int confirmed = 0, mark = 0;
};

TEST_P(ProgramSqlTillUpdates, QueuedRowsReachTheOnlineTillAndEachRowCloses) {
    programtest::startInProcess(window);
    // A job that queued messages refreshes its port's status panel.
    EXPECT_TRUE(backoffice::UpdateJobServices().showPortStatus);
    sim = std::make_unique<InterfaceSimulator>(testsupport::nextLoopbackAddress());
    sim->connectTo(server, port);
    ASSERT_TRUE(waitFor([&] { return sim->connected(); }));
    sim->deviceUp(TillId, 1);
    ASSERT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTillOnline where TillID = 7")) > 0 ||
                                     number(QStringLiteral("select count(*) from tblTillOnline")) > 0; }));

    // Tax: 'j' with one entry, the price level table (version 600), 'J'.
    const qint64 tax = queue(2, "");
    ASSERT_TRUE(waitClosed(tax)) << "the 'J' confirmation closes the tax row; " << state().toStdString();
    QList<QByteArray> got = messagesOf(tax);
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].size(), 56);
    EXPECT_EQ(got[0][0], 'j');
    EXPECT_EQ(got[0].mid(8, 16), QByteArray("GST").leftJustified(16, ' '));
    EXPECT_EQ(got[1].size(), 17);
    EXPECT_EQ(got[2], QByteArray("J"));
    EXPECT_EQ(lastOf(tax)->type, 2u);
    EXPECT_EQ(lastOf(tax)->count, 0u);

    // Clerks: the one clerk, 'a' 3, then 'J'.
    const qint64 clerks = queue(12, "0");
    ASSERT_TRUE(waitClosed(clerks));
    got = messagesOf(clerks);
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0].left(2), QByteArray("a\x03", 2));
    EXPECT_EQ(got[0].size(), 2 + 28);
    EXPECT_EQ(got[0].mid(6, 16), QByteArray("Ann Lee").leftJustified(16, ' '));

    // Price level change to level 1: 'L' 1 with first tag 1, then 'J'.
    const qint64 level = queue(13, "1");
    ASSERT_TRUE(waitClosed(level));
    got = messagesOf(level);
    // Its 'J' goes at high priority, so the link may send it first.
    EXPECT_EQ(got.size(), 2);
    EXPECT_TRUE(got.contains(QByteArray("L\x01", 2)));
    EXPECT_TRUE(got.contains(QByteArray("J")));

    // PLU 100 from the stock cache: its messages end with 'J'.
    const qint64 plu = queue(9, "100");
    ASSERT_TRUE(waitClosed(plu));
    got = messagesOf(plu);
    ASSERT_GE(got.size(), 2);
    bool named = false;
    for (const QByteArray& m : got) named = named || (m.startsWith('N') && m.contains("Lager"));
    EXPECT_TRUE(named);
    EXPECT_EQ(got.last(), QByteArray("J"));

    // Time, display text and graphics close at once.
    const qint64 time = queue(22, "");
    ASSERT_TRUE(waitClosed(time));
    EXPECT_FALSE(messagesOf(time).isEmpty() && sim->records().isEmpty());
    const qint64 text = queue(37, "Hello till");
    ASSERT_TRUE(waitClosed(text));
    EXPECT_TRUE(waitFor([&] {
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].message.startsWith("D\x01") && sim->records()[i].message.contains("Hello till")) return true;
        return false;
    }));
    const qint64 graphics = queue(28, "");
    ASSERT_TRUE(waitClosed(graphics));
    EXPECT_EQ(number(QStringLiteral("select count(*) from tblTillUpdate where TillID = 207 and UpdateTypeID = 6 and Priority = 0")), 1)
        << "the keypad update at priority 0";

    // Enabling PLU 100: its price at each of the till's levels, then 'J'.
    const qint64 enable = queue(36, "100");
    ASSERT_TRUE(waitClosed(enable)) << state().toStdString();
    got = messagesOf(enable);
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got[0], QByteArray("P\x01\x64\x00\xC2\x01\x00\x00", 8));
    EXPECT_EQ(got.last(), QByteArray("J"));
    // Disabling it: the not-set price.
    const qint64 disable = queue(35, "100");
    ASSERT_TRUE(waitClosed(disable));
    got = messagesOf(disable);
    ASSERT_GE(got.size(), 2);
    EXPECT_EQ(got[0], QByteArray("P\x01\x64\x00\x00\xE1\xF5\x05", 8));

    // Table names: the event-day orders with a table, labelled with their
    // suite and customer, "OLD" before those of an event that is not the
    // open event of the till's location.
    for (const char* sql :
         {"insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (90, 1, 'Gala', 1)",
          "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (91, 2, 'Earlier', 2)",
          "insert into tblEventLocation (ID, EventID, LocationID) values (1, 90, 101)",
          "insert into tblSuite (ID, Code) values (21, 'S12')", "insert into tblSuite (ID, Code) values (22, 'BOX9')",
          "insert into tblCustomer (ID, Code) values (31, 'ACME')",
          "insert into tblCustomer (ID, Code) values (32, 'ZENITH INDUSTRIES')",
          "insert into tblSuiteOrder (ID, OrderType, RequestType, EventID, SuiteID, CustomerID, TableNumber, OrderState) "
          "values (1, 'E', 'T', 90, 21, 31, 12, 'P')",
          "insert into tblSuiteOrder (ID, OrderType, RequestType, EventID, SuiteID, CustomerID, TableNumber, OrderState) "
          "values (2, 'E', 'T', 91, 22, 32, 40, 'P')"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    const qint64 names = queue(38, "");
    ASSERT_TRUE(waitClosed(names)) << state().toStdString();
    got = messagesOf(names);
    ASSERT_EQ(got.size(), 2) << state().toStdString();
    QByteArray labels("2");
    labels += QByteArray("\x0C\x00", 2) + "S12 ACME        ";
    labels += QByteArray("\x28\x00", 2) + "OLD BOX9 ZENITH ";
    EXPECT_EQ(got[0].toHex(' ').toStdString(), labels.toHex(' ').toStdString());
    EXPECT_EQ(got[1], QByteArray("J"));
    // Nothing the orders hold failed to load on the way.
    for (const QString& f : QDir(home.path()).entryList(QDir::Files))
        EXPECT_FALSE(f.endsWith(QLatin1String("_QueryError.txt"))) << state().toStdString();

    // A full update: closed at once, and the rows it queued bring the till
    // its tax and till record again.
    const qint64 full = queue(18, "");
    const int before = int(sim->records().size());
    ASSERT_TRUE(waitClosed(full));
    EXPECT_TRUE(waitFor([&] {
        confirmAll();
        bool taxAgain = false, till = false;
        for (int i = before; i < sim->records().size(); ++i) {
            const auto& r = sim->records()[i];
            taxAgain = taxAgain || (r.type == 2 && r.message.startsWith('j'));
            till = till || (r.type == 8 && r.message == QByteArray("J"));
        }
        return taxAgain && till;
    }));
}

// A location with two price levels: the PLU reset the till gets counts
// two levels, and the day's activity journal says "PLV 2".
TEST_P(ProgramSqlTillUpdates, ATwoLevelLocationsTillIsResetForTwoPriceLevels) {
    ASSERT_TRUE(director->Run(QStringLiteral("insert into tblLocationPriceLevel (ID, LocationID, PriceLevelID) values (1, 101, 1)"))
                    ->IsSuccessful());
    ASSERT_TRUE(director->Run(QStringLiteral("insert into tblLocationPriceLevel (ID, LocationID, PriceLevelID) values (2, 101, 2)"))
                    ->IsSuccessful());
    startOnline();
    const qint64 reset = queue(21, "");
    ASSERT_TRUE(waitClosed(reset)) << state().toStdString();
    ASSERT_TRUE(waitFor([&] {
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].message == QByteArray("\x7A\xA5\xA5\x02", 4)) return true;
        return false;
    })) << state().toStdString();
    ASSERT_TRUE(waitFor([&] {
        for (const QString& f : QDir(home.path()).entryList(QDir::Files))
            if (f.endsWith(QLatin1String(".atw")) && home.read(f).contains("Reset PLU, PLV 2, Till 7")) return true;
        return false;
    })) << state().toStdString();
}

// Rows the data-access library stores itself (the variance receipt of an
// end count) and the rows the program queues share one numbering: every
// one of 3,000 updates queued after the receipt reaches the till, and the
// receipt's text reaches its printer.
TEST_P(ProgramSqlTillUpdates, ThousandsOfUpdatesQueuedAfterAVarianceCloseAllReachTheTill) {
    for (const char* sql :
         {"insert into tblMovementType (ID, Description) values (10, 'Start count')",
          "insert into tblMovementType (ID, Description) values (11, 'End count')",
          "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (90, 1, 'Gala', 1)",
          "insert into tblEventLocation (ID, EventID, LocationID) values (1, 90, 101)",
          "insert into tblSystemOption (ID, Value, Description) values (113, '10', 'Variance')",
          "update tblLocation set TrailerText = 'Thank you' where ID = 101"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    startOnline();
    auto open = reinterpret_cast<decltype(&::MovementOpen3)>(updates::SQLDataAccessCore::LoadDataAccessFunction("MovementOpen3"));
    auto add = reinterpret_cast<decltype(&::MovementAddStock)>(updates::SQLDataAccessCore::LoadDataAccessFunction("MovementAddStock"));
    auto close = reinterpret_cast<decltype(&::MovementClose)>(updates::SQLDataAccessCore::LoadDataAccessFunction("MovementClose"));
    ASSERT_TRUE(open && add && close);
    const double now = platform::toDateTimeValue(QDateTime::currentDateTime());
    programtest::onWorker([&] {
        for (const auto& [type, count] : {std::pair{10, 50.0}, std::pair{11, 44.0}}) {
            open(TillId, type, 1, 0, 0, 0, now, 1);
            add(100, count);
            ASSERT_EQ(close(), 0);
        }
    });
    ASSERT_EQ(number(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 26")), 1) << state().toStdString();
    mark = int(sim->records().size());
    constexpr int kQueued = 3000;
    programtest::onWorker([&] {
        for (int i = 0; i < kQueued; ++i)
            ::SetTillUpdate2(TillId, 37, QByteArray("Line ").append(QByteArray::number(i)).constData(), 100);
    });
    ASSERT_EQ(number(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 37")), kQueued) << state().toStdString();
    services::RequestTillUpdatesNow();
    std::set<QByteArray> shown;
    bool notice = false;
    const auto take = [&] {
        for (int i = mark; i < sim->records().size(); ++i) {
            const QByteArray& m = sim->records()[i].message;
            if (m.startsWith("D\x01")) shown.insert(m.mid(2).trimmed());
            notice = notice || m.contains("End Count error. Check receipt");
        }
        mark = int(sim->records().size());
        return int(shown.size()) >= kQueued && notice;
    };
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return take();
    }, 600000)) << shown.size() << " shown; " << state().right(3000).toStdString();
    for (int i = 0; i < kQueued; i += 999)
        EXPECT_EQ(shown.count(QByteArray("Line ").append(QByteArray::number(i))), 1u) << i;
    EXPECT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTillUpdate")) == 0; }))
        << state().right(3000).toStdString();
}

// A seated (Rovane) till gets the seat numbering stored for its location:
// the running program's seat objects save a changed assignment with its
// location update pending, which queues the location update for the
// location's till, and the update thread sends the till the stored ranges
// after the seat clear message: rows, then seats, each range as start and
// end in width + 1 zero-filled bytes.
TEST_P(ProgramSqlTillUpdates, ASeatUpdateToATillCarriesTheStoredRanges) {
    for (const char* sql :
         {"insert into tblTerminalType (ID, LogicalID, Description) values (15, 15, 'Rovane')",
          "update tblTill set TerminalTypeID = 15 where ID = 207",
          "insert into tblSeatAssignment (ID, Description, SeatEnabled, RowEnabled, SectionEnabled, SeatLength, RowLength, "
          "SectionLength, SeatDescription, RowDescription, SectionDescription) "
          "values (61, 'Stand', 'Y', 'Y', 'N', 3, 1, 1, 'Seat', 'Row', 'Section')",
          "insert into tblSeatAssignmentRange (ID, SeatAssignmentID, RangeType, RangeStartQty, RangeEndQty) "
          "values (901, 61, 'R', 'A', 'K')",
          "insert into tblSeatAssignmentRange (ID, SeatAssignmentID, RangeType, RangeStartQty, RangeEndQty) "
          "values (902, 61, 'S', '001', '040')",
          "update tblLocation set SeatAssignmentID = 61 where ID = 101"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    startOnline();

    objects::venue::TSeatAssignment seats;
    programtest::onWorker([&] {
        seats.LoadFromReferenceFlag = false;
        seats.ID = 61;
        seats.Load();
        ASSERT_TRUE(seats.DB->IsLoaded());
        seats.ActivateSubjects(true, true);
    });
    ASSERT_EQ(seats.RowRanges->GetCount(), 1);
    objects::venue::TSeatAssignmentRange* more = seats.RowRanges->Add();
    more->RangeStartQty = QStringLiteral("M");
    more->RangeEndQty = QStringLiteral("P");
    seats.RowRanges->SetChanged();
    seats.LocationUpdatePending = true;
    seats.SetChanged();
    const QString lastLocationRow = QStringLiteral("select max(ID) from tblTillUpdate where TillID = 207 and UpdateTypeID = 5");
    const qint64 before = number(lastLocationRow);
    mark = int(sim->records().size());
    programtest::onWorker([&] { seats.Save(); });
    const qint64 row = number(lastLocationRow);
    ASSERT_GT(row, std::max<qint64>(before, 0)) << "the save queues the location update; " << state().toStdString();
    services::RequestTillUpdatesNow();
    ASSERT_TRUE(waitClosed(row)) << state().toStdString();

    const QList<QByteArray> got = messagesOf(row);
    const qsizetype clear = got.indexOf(QByteArray("\x06\x0A\x00", 3));
    ASSERT_GE(clear, 0) << state().toStdString();
    ASSERT_GT(got.size(), clear + 2);
    const QByteArray rows = QByteArray("\x06\x0A\x02", 3) + QByteArray("Row").leftJustified(16, '\0') +
                            QByteArray("\x01" "A\0K\0M\0P\0", 9);
    const QByteArray seatRanges = QByteArray("\x06\x0A\x03", 3) + QByteArray("Seat").leftJustified(16, '\0') +
                                  QByteArray("\x03" "001\0" "040\0", 9);
    EXPECT_EQ(got[clear + 1].toHex(' ').toStdString(), rows.toHex(' ').toStdString());
    EXPECT_EQ(got[clear + 2].toHex(' ').toStdString(), seatRanges.toHex(' ').toStdString());
    EXPECT_TRUE(got.contains(QByteArray("J")));
}

// A keypad change the back office queues once it has given the till another
// keypad: the till gets that keypad under the change's own kind, message by
// message as the keypad update lays them out (the options, the physical and
// virtual keys, the member-level key's place, the security map, 'J'), and
// the change is announced on its printer; the row closes.
TEST_P(ProgramSqlTillUpdates, AKeypadChangeSendsTheTillItsNewKeypadAndAnnouncesIt) {
    for (const char* sql :
         {"insert into tblKeypad (ID, LogicalID, Description, TermTypeID, FastClerkKeyLogicalID, Sticky, KeypadEntry, "
          "Voids, CS, DefaultFinaliser) values (31, 3, 'Happy Hour', 1, 9, 'Y', 'N', 'Y', 'N', 0)",
          "insert into tblKeypadKey (ID, LogicalID, KeypadID, Description, TillDescription, KeyTypeID, DiscountAmount, "
          "Spare, Data, HasPassword, PasswordText, FontSize, FontBold, FontColourID, Security, KeypadGraphicID, KeySize) "
          "values (3101, 5, 31, 'Drawer', 'Drawer', 6, 0, 0, 0, 'N', '', 0, 'N', 0, 2, 0, 0)",
          "update tblTill set KeypadID = 31 where ID = 207"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    startOnline();
    const qint64 change = queue(tillstore::ukKeypadChange, "");
    ASSERT_GT(change, 0) << state().toStdString();
    ASSERT_TRUE(waitClosed(change)) << state().toStdString();

    // The series under the change's kind; the key entries queued on the way
    // carry no row tag, the rest the row's.
    QList<QByteArray> got;
    for (int i = mark; i < sim->records().size(); ++i) {
        const auto& r = sim->records()[i];
        if (r.kind != 9 || r.type != uint32_t(tillstore::ukKeypadChange)) continue;
        const bool entries = r.message.startsWith('K') || r.message.startsWith('M');
        EXPECT_TRUE(r.dbTag == uint32_t(change) || (entries && r.dbTag == 0)) << r.message.toHex(' ').toStdString();
        got << r.message;
    }
    ASSERT_GE(got.size(), 8) << state().toStdString();
    // Fast clerk key, sticky, voids, the keypad options; no option byte for
    // a till of version 580 or later.
    EXPECT_EQ(got[0], QByteArray("p\x10\x09", 3));
    EXPECT_EQ(got[1], QByteArray("pE\x01", 3));
    EXPECT_EQ(got[2], QByteArray("pL\x01", 3));
    EXPECT_EQ(got[3], QByteArray("p%\x01", 3));
    EXPECT_EQ(got.last(), QByteArray("J"));

    // The key entries: 4 bytes each in 'K', 17 in 'M'.
    std::map<int, QByteArray> keys, texts;
    int memberLevel = 0, security = 0;
    for (const QByteArray& m : got) {
        if (m.startsWith('K')) {
            ASSERT_EQ((m.size() - 1) % 4, 0);
            for (qsizetype i = 1; i < m.size(); i += 4) keys[uint8_t(m[i])] = m.mid(i, 4);
        } else if (m.startsWith('M')) {
            ASSERT_EQ((m.size() - 1) % 17, 0);
            for (qsizetype i = 1; i < m.size(); i += 17) texts[uint8_t(m[i])] = m.mid(i + 1, 16);
        } else if (m.startsWith(QByteArray("p\x1E", 2))) {
            ++memberLevel;
            EXPECT_EQ(m, QByteArray("p\x1E\xFF", 3)) << "no member-level key without host look-up";
        } else if (m.startsWith('v')) {
            ++security;
            EXPECT_TRUE(m.size() == 252 || m.size() == 256) << m.size();
            EXPECT_EQ(uint8_t(m[1 + 5]), 2) << "key 5's security";
        }
    }
    EXPECT_EQ(memberLevel, 1);
    EXPECT_EQ(security, 1);
    ASSERT_EQ(keys.count(5), 1u) << "the new keypad's key 5";
    EXPECT_EQ(keys[5], QByteArray("\x05\x06\x63\x00", 4)) << "a no-sale key, value 99";
    EXPECT_EQ(texts[5], QByteArray("Drawer").leftJustified(16, ' '));
    // The virtual keys behind the 240 physical ones of a plain till: one
    // price-level key (version 586 or later), credit item, no sale.
    EXPECT_EQ(keys[240], QByteArray("\xF0\x12\x65\x00", 4));
    EXPECT_EQ(keys[241], QByteArray("\xF1\x33\x00\x00", 4));
    EXPECT_EQ(keys[242], QByteArray("\xF2\x06\x63\x00", 4));
    EXPECT_EQ(texts[242], QByteArray("No sale").leftJustified(16, ' '));

    const QByteArray announce = QByteArray("D\x01", 2) + QByteArray("Keypad change: Happy Hour").leftJustified(32, ' ');
    EXPECT_TRUE(waitFor([&] {
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].message == announce) return true;
        return false;
    })) << state().toStdString();
    EXPECT_FALSE(sim->protocolError());
}

// A handheld till (terminal type 15) with a menu keypad gets the keypad's
// menus from the back office's menu nodes, as the same keypad gives it in
// file mode: the menu option and names, the key node's name and the menu
// stream, then the menu keys as a plain keypad (key 7 a no-sale key) with
// its 'J', and last the end of the menus; the row closes.
TEST_P(ProgramSqlTillUpdates, AHandheldsKeypadUpdateSendsTheMenusOfItsMenuKeypad) {
    for (const char* sql :
         {"insert into tblTerminalType (ID, LogicalID, Description) values (9, 9, 'Menus')",
          "insert into tblTerminalType (ID, LogicalID, Description) values (15, 15, 'Handheld')",
          "insert into tblKeypad (ID, LogicalID, Description, TermTypeID, FastClerkKeyLogicalID, Sticky, KeypadEntry, "
          "Voids, CS, DefaultFinaliser) values (41, 4, 'Handheld', 9, 255, 'Y', 'N', 'N', 'N', 0)",
          "insert into tblKeypadMenu (ID, KeypadID, NodeIndex, RootNodeIndex, NodeType, ItemLogicalID, Description, "
          "SortType, Sticky, LinkType, LinkNodeIndex, TillDescription, KeyTypeID, DiscountAmount, Spare, Data, "
          "HasPassword, PasswordText, FontSize, FontBold, FontColourID, Security, MultiValues, KeypadGraphicID, KeySize) "
          "values (1, 41, 0, 0, 'R', 0, 'Main', '0', 'N', 'N', 0, '', 0, 0, 0, 0, 'N', '', 0, 'N', 0, 0, '', 0, 0)",
          "insert into tblKeypadMenu (ID, KeypadID, NodeIndex, RootNodeIndex, NodeType, ItemLogicalID, Description, "
          "SortType, Sticky, LinkType, LinkNodeIndex, TillDescription, KeyTypeID, DiscountAmount, Spare, Data, "
          "HasPassword, PasswordText, FontSize, FontBold, FontColourID, Security, MultiValues, KeypadGraphicID, KeySize) "
          "values (2, 41, 1, 0, 'K', 50007, 'Drawer', '0', 'N', 'N', 0, '', 6, 0, 0, 0, 'N', '', 0, 'N', 0, 0, '', 0, 0)",
          "update tblTill set KeypadID = 41, TerminalTypeID = 15 where ID = 207"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    startOnline();
    const qint64 row = queue(tillstore::ukKeypad, "");
    ASSERT_GT(row, 0) << state().toStdString();
    ASSERT_TRUE(waitClosed(row)) << state().toStdString();
    const QByteArray menusEnd = QByteArray::fromHex("067e7e00");
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].kind == 9 && sim->records()[i].message == menusEnd) return true;
        return false;
    })) << state().toStdString();

    QList<QByteArray> got;
    for (int i = mark; i < sim->records().size(); ++i) {
        const auto& r = sim->records()[i];
        if (r.kind == 9 && (r.type == uint32_t(tillstore::ukKeypad) || r.type == 18)) got << r.message;
    }
    ASSERT_GE(got.size(), 6) << state().toStdString();
    EXPECT_EQ(got[0], QByteArray::fromHex("067f0001")) << "the keypad's sticky option";
    EXPECT_EQ(got[1], QByteArray::fromHex("063f"));
    EXPECT_EQ(got[2], QByteArray::fromHex("063f6b") + QByteArray("Drawer").leftJustified(16, ' '));
    EXPECT_EQ(got[3], QByteArray::fromHex("067e7e00" "214e" "57c3")) << "menu 1 holding key item 50007";
    bool noSaleKey = false;
    for (const QByteArray& m : got)
        if (m.startsWith('K'))
            for (qsizetype i = 1; i + 4 <= m.size(); i += 4)
                if (m.mid(i, 4) == QByteArray("\x07\x06\x63\x00", 4)) noSaleKey = true;
    EXPECT_TRUE(noSaleKey) << "the key node as key 7 of the plain keypad";
    EXPECT_EQ(got[got.size() - 2], QByteArray("J"));
    EXPECT_EQ(got.last(), menusEnd);
    EXPECT_FALSE(sim->protocolError());
}

// A till's information reply reaches its back-office row; its cold boot
// with reset queues the full update (type 29), which the update pass serves
// at once ("Downloading..." on the till); a PLU enable from the till queues
// its row, served at once too.
TEST_P(ProgramSqlTillUpdates, ATillsInformationAndItsResetRequestReachTheBackOffice) {
    startOnline();
    // Version 0x0105 of build 7, memory 2 and 3, device type 1.
    sim->message(TillId, 1, testsupport::hex("52 05 01 02 00 03 00 00 01 07 00"));
    ASSERT_TRUE(waitFor([&] {
        return number(QStringLiteral("select count(*) from tblTill where ID = 207 and MemoryTotal = 2 and MemoryAvailable = 3 "
                                     "and Version = '%1'").arg(0x0105 + 65536 * 7)) == 1;
    })) << state().toStdString();

    mark = int(sim->records().size());
    sim->message(TillId, 1, testsupport::hex("55 05 01 04 00 05 00 00 01 07 00"));
    const auto shown = [&](const char* text) {
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].message.startsWith("D\x01") && sim->records()[i].message.contains(text)) return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return shown("Downloading...");
    })) << state().toStdString();
    EXPECT_EQ(number(QStringLiteral("select MemoryTotal from tblTill where ID = 207")), 4);
    // The rows the full update queued are served in turn to its end.
    EXPECT_TRUE(waitFor([&] {
        confirmAll();
        return shown("Download        Completed");
    }, 60000)) << state().toStdString();

    mark = int(sim->records().size());
    sim->message(TillId, 1, testsupport::hex("46 36 FC") + "100");
    EXPECT_TRUE(waitFor([&] {
        confirmAll();
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].message == QByteArray("P\x01\x64\x00\xC2\x01\x00\x00", 8)) return true;
        return false;
    })) << state().toStdString();
}

// The look-ups the dispatch asks of the back office answer later, on the
// main thread: a till's area change brings it the location's name and
// number, and a cold boot that reloads the till's record takes the back
// office's till (its name) into the stored record before the boot goes on
// to queue the till's full update.
TEST_P(ProgramSqlTillUpdates, AnAreaChangeAndARecordReloadAreAnsweredFromTheBackOffice) {
    startOnline();
    mark = int(sim->records().size());
    sim->message(TillId, 1, testsupport::hex("46 01 FE"));
    const auto got = [&](const QByteArray& message) {
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].message == message) return true;
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return got(QByteArray("p\"") + QByteArray("Bar").leftJustified(16, ' ')); }))
        << state().toStdString();
    EXPECT_TRUE(got(QByteArray("p[\x01", 3)));
    // An unknown location: the till gets its 'Q' and nothing more.
    sim->message(TillId, 1, testsupport::hex("46 09 FE"));
    sim->message(TillId, 1, testsupport::hex("46 01 FE"));
    ASSERT_TRUE(waitFor([&] {
        int n = 0;
        for (int i = mark; i < sim->records().size(); ++i) n += sim->records()[i].message == QByteArray("p[\x01", 3);
        return n == 2;
    })) << state().toStdString();
    for (int i = mark; i < sim->records().size(); ++i) EXPECT_NE(sim->records()[i].message, QByteArray("p[\x09", 3));

    uint8_t* stored = nullptr;
    tillstore::FindTillRecord(stored, TillId);
    ASSERT_NE(stored, nullptr);
    tillstore::TillStruct(platform::ByteView(stored, tillstore::TillStruct::Size)).setName(QStringLiteral("Old name"));
    mark = int(sim->records().size());
    sim->message(TillId, 1, testsupport::hex("C0 05 01 02 00 03 00 00 01 07 00"));
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        for (int i = mark; i < sim->records().size(); ++i)
            if (sim->records()[i].message.startsWith("D\x01") && sim->records()[i].message.contains("Downloading...")) return true;
        return false;
    })) << state().toStdString();
    stored = nullptr;
    tillstore::FindTillRecord(stored, TillId);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(tillstore::TillStruct(platform::ByteView(stored, tillstore::TillStruct::Size)).name().toStdString(), "Front Bar");
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramSqlTillUpdates, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

// The back office a network hop away: the program reaches the server
// through a proxy that holds every chunk the given time each way.
class ProgramSqlTillUpdatesFar : public ProgramSqlTillUpdates {
protected:
    void SetUp() override {
        ProgramSqlTillUpdates::SetUp();
        if (HasFatalFailure()) return;
        proxy = programtest::ProxyToTestCluster();
        ASSERT_TRUE(proxy);
    }
    void TearDown() override {
        ProgramSqlTillUpdates::TearDown();
        proxy.reset();
    }
    // Tills of the back office at location 1, besides till 7, up on the
    // interface beside it.
    void moreTillsOnline(const std::vector<uint16_t>& tills) {
        ASSERT_NO_FATAL_FAILURE(programtest::addTillsOnline(*director, *sim, tills));
        ASSERT_TRUE(waitFor([&] { return number(QStringLiteral("select count(*) from tblTillOnline")) == qint64(tills.size()) + 1; }))
            << state().toStdString();
    }
    // The snoop messages a till got.
    int snoops(uint16_t till) {
        int n = 0;
        for (const auto& r : sim->records())
            if (r.kind == 9 && r.tillId == till && r.message == QByteArray("\x70\x56\x0A", 3)) ++n;
        return n;
    }
    int presenceReplies(uint16_t till) {
        int n = 0;
        for (const auto& r : sim->records())
            if (r.tillId == till && r.message == QByteArray(1, char(0x8A))) ++n;
        return n;
    }
    std::unique_ptr<testsupport::DelayProxy> proxy;
};

// Tills' snoop requests ("1,5") fill the update queue; at each distance the
// queue is served to the end while a till that is not updated checks its
// presence all the while and the main thread's longest gap is recorded.
TEST_P(ProgramSqlTillUpdatesFar, ABusyUpdateQueueAtADistance) {
    const std::vector<uint16_t> tills{7, 8, 9};
    constexpr uint16_t PresenceTill = 11;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_NO_FATAL_FAILURE(moreTillsOnline({8, 9, PresenceTill}));
    constexpr int rowsPerTill = 1;
    for (int delay : {0, 60, 150}) {
        SCOPED_TRACE(delay);
        proxy->setDelayMs(0);
        std::map<uint16_t, int> before;
        for (uint16_t t : tills) {
            before[t] = snoops(t);
            programtest::onWorker([&] {
                for (int i = 0; i < rowsPerTill; ++i) ::SetTillUpdate2(t, 23, "1,5", 100);
            });
        }
        proxy->setDelayMs(delay);
        QElapsedTimer since, clock;
        since.start();
        clock.start();
        qint64 longest = 0;
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&] { longest = std::max(longest, since.restart()); });
        tick.start(20);
        std::vector<qint64> presence;
        int seen = presenceReplies(PresenceTill);
        qint64 sentAt = clock.elapsed();
        sim->message(PresenceTill, 0, QByteArray(1, char(0x0A)));
        services::RequestTillUpdatesNow();
        const bool served = waitFor([&] {
            confirmAll();
            const int replies = presenceReplies(PresenceTill);
            if (replies > seen) {
                seen = replies;
                presence.push_back(clock.elapsed() - sentAt);
                sentAt = clock.elapsed();
                sim->message(PresenceTill, 0, QByteArray(1, char(0x0A)));
            }
            for (uint16_t t : tills)
                if (snoops(t) < before[t] + rowsPerTill) return false;
            return number(QStringLiteral("select count(*) from tblTillUpdate where UpdateTypeID = 23")) == 0;
        }, 600000);
        tick.stop();
        longest = std::max(longest, since.elapsed());
        ASSERT_TRUE(served) << state().toStdString();
        std::sort(presence.begin(), presence.end());
        const auto at = [&](double q) { return presence.empty() ? -1 : int(presence[size_t(q * double(presence.size() - 1))]); };
        const QString prefix = QStringLiteral("at_%1ms_").arg(delay);
        RecordProperty((prefix + QStringLiteral("main_thread_longest_gap_ms")).toStdString(), int(longest));
        RecordProperty((prefix + QStringLiteral("presence_round_trip_ms_median")).toStdString(), at(0.5));
        RecordProperty((prefix + QStringLiteral("presence_round_trip_ms_p99")).toStdString(), at(0.99));
        RecordProperty((prefix + QStringLiteral("presence_checks")).toStdString(), int(presence.size()));
        RecordProperty((prefix + QStringLiteral("queue_served_ms")).toStdString(), int(clock.elapsed()));
    }
}

// While the link to the back office holds everything it is sent, the main
// thread goes on: each of its roads to the data-access library (the
// updates the window asks for, the close a till's confirmation makes, a
// till coming online, the update switches, the module's own timed pass)
// starts a call that waits in the link, and a till's presence check is
// answered each time. Once the link forwards again, each call is made:
// the row the request took reaches its till after every presence reply.
TEST_P(ProgramSqlTillUpdatesFar, TheTillsAreAnsweredWhileEveryDataAccessCallWaitsOnTheBackOffice) {
    constexpr uint16_t PresenceTill = 11, LateTill = 12;
    ASSERT_NO_FATAL_FAILURE(startOnline());
    ASSERT_NO_FATAL_FAILURE(moreTillsOnline({PresenceTill}));
    // Till 12 is in the back office, and comes online later.
    ASSERT_TRUE(director->Run(QStringLiteral("insert into tblTill (ID, LogicalID, Description, LocationID, Version, TerminalTypeID) "
                                             "values (212, 12, 'Till 12', 101, '600', 1)"))
                    ->IsSuccessful());
    // A tax row served to its 'J', whose confirmation waits; and a snoop row
    // queued, for the request made while the link holds.
    const qint64 tax = queue(2, "");
    ASSERT_TRUE(waitFor([&] { return lastOf(tax) && lastOf(tax)->message == QByteArray("J"); })) << state().toStdString();
    programtest::onWorker([&] { ::SetTillUpdate2(TillId, 23, "1,5", 100); });
    const int snoopsBefore = snoops(TillId);

    // Should the main thread wait in the link, the link forwards again after
    // a while: the replies then come too late, after the link forwarded.
    std::mutex mu;
    std::condition_variable cv;
    bool done = false;
    std::atomic<bool> released{false};
    proxy->setMode(testsupport::DelayProxy::Mode::BlackHole);
    std::thread releaser([&] {
        std::unique_lock lk(mu);
        if (!cv.wait_for(lk, std::chrono::milliseconds(testsupport::WaitLimitAfter(60000)), [&] { return done; })) {
            released = true;
            proxy->setMode(testsupport::DelayProxy::Mode::Forward);
        }
    });
    struct Join {
        std::mutex& mu;
        std::condition_variable& cv;
        bool& done;
        std::thread& t;
        ~Join() {
            {
                std::lock_guard lk(mu);
                done = true;
            }
            cv.notify_all();
            if (t.joinable()) t.join();
        }
    } join{mu, cv, done, releaser};

    // The first road's call reaches the link and waits there; the roads
    // after it wait their turn behind it. A presence check is answered
    // after each.
    // The number of the till's records once each reply was in.
    std::vector<int> repliedBy;
    const auto answered = [&](const char* road, const std::function<void()>& take, bool first = false) {
        SCOPED_TRACE(road);
        const int64_t held = proxy->bytesFromClients();
        take();
        if (first) {
            ASSERT_TRUE(waitFor([&] { return proxy->bytesFromClients() > held; })) << "nothing reached the link";
        }
        const int replies = presenceReplies(PresenceTill);
        sim->message(PresenceTill, 0, QByteArray(1, char(0x0A)));
        ASSERT_TRUE(waitFor([&] { return presenceReplies(PresenceTill) > replies; }));
        EXPECT_FALSE(released.load()) << "answered only once the link forwarded again";
        repliedBy.push_back(int(sim->records().size()));
    };
    ASSERT_NO_FATAL_FAILURE(answered("the window's request", [] { services::RequestTillUpdatesNow(); }, true));
    ASSERT_NO_FATAL_FAILURE(answered("a confirmation's close", [&] { confirmAll(); }));
    ASSERT_NO_FATAL_FAILURE(answered("a till online", [&] { sim->deviceUp(LateTill, 3); }));
    ASSERT_NO_FATAL_FAILURE(answered("the update switches", [] { services::Hooks().reportUpdateState(true); }));
    EXPECT_GE(services::DataAccessWorker().Waiting(), 4u) << "the request held, the three after it in their turn";
    EXPECT_EQ(snoops(TillId), snoopsBefore) << "the snoop row was served with the link holding";

    proxy->setMode(testsupport::DelayProxy::Mode::Forward);
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return snoops(TillId) > snoopsBefore && rowGone(tax) &&
               number(QStringLiteral("select count(*) from tblTillOnline where TillLogicalID = 12")) == 1;
    })) << state().toStdString();
    int snoopAt = 0;
    for (int i = 0; i < sim->records().size(); ++i)
        if (sim->records()[i].tillId == TillId && sim->records()[i].message == QByteArray("\x70\x56\x0A", 3)) snoopAt = i;
    EXPECT_GE(snoopAt, repliedBy.back()) << "the row's message came after every presence reply";

    // The module's timed pass, a tick a second, on its own thread.
    programtest::onWorker([&] {
        ::UpdateState(1, 1);
        ::SetTillUpdate2(TillId, 23, "1,5", 100);
    });
    proxy->setMode(testsupport::DelayProxy::Mode::BlackHole);
    ASSERT_NO_FATAL_FAILURE(answered("the timed pass", [] {}, true));
    proxy->setMode(testsupport::DelayProxy::Mode::Forward);
    ASSERT_TRUE(waitFor([&] {
        confirmAll();
        return snoops(TillId) > snoopsBefore + 1;
    })) << state().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Server, ProgramSqlTillUpdatesFar, ::testing::Values(TBackend::PostgreSQL),
                         [](const auto&) { return "PostgreSQL"; });

} // namespace
