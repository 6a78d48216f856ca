// The running program in SQL mode starts and stops an event through the
// event objects it installs: the start runs the back office's procedures as
// the program registered them, opens the event's run and, with the
// advance-day orders option set to "Y", completes the event's pending
// advance-day suite orders through the suite objects the program installed;
// the stop posts the stands, ends the run and stamps who posted it. On
// SQLite and on PostgreSQL.

#include <gtest/gtest.h>
#include <memory>
#include <QCoreApplication>
#include <QTemporaryDir>

#include "dataaccess/quenby.h"
#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/event.h"
#include "objects/events/eventinstall.h"
#include "objects/events/eventkinds.h"
#include "objects/suites/suiteinstall.h"
#include "objects/venue/venuekind.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "tillstore/activetills.h"

namespace {

using framework::db::TBackend;

QTemporaryDir& settingsDir() {
    static QTemporaryDir dir;
    return dir;
}

class ProgramEventStart : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("evs"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        framework::db::DeclareFrameworkTables();
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        objects::InstallEventObjects();
        objects::suites::InstallSuiteKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // A bar with a till and its worksheet; the event to start (its stand
        // validated, so the stop can post it) and an event of another day;
        // an advance-day order of each, an event-day order of the first.
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText, HasWorksheet, IsDeleted) values (101, 1, 'Bar', 0, 0, 0, '', 'Y', 'N')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 1, 'Till One', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblSystemOption (ID, Value, Description) values (109, 'Y', 'Complete advance-day orders at start')",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (501, 1, 'Derby', 0)",
              "insert into tblEvent (ID, LogicalID, Description, ProgressStateID) values (502, 2, 'Next week', 0)",
              "insert into tblEventLocation (ID, EventID, LocationID, Status) values (601, 501, 101, 'V')",
              "insert into tblSuiteOrder (ID, OrderType, RequestType, EventID, SuiteID, CustomerID, TableNumber, OrderState) "
              "values (1, 'A', 'T', 501, 0, 0, 0, 'P')",
              "insert into tblSuiteOrder (ID, OrderType, RequestType, EventID, SuiteID, CustomerID, TableNumber, OrderState) "
              "values (2, 'E', 'T', 501, 0, 0, 0, 'P')",
              "insert into tblSuiteOrder (ID, OrderType, RequestType, EventID, SuiteID, CustomerID, TableNumber, OrderState) "
              "values (3, 'A', 'T', 502, 0, 0, 0, 'P')",
              // A sale at the stand: the stop asks nothing.
              "insert into tblSale (ID, LocationID, EventID) values (1, 101, 501)"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(shell::EditionOf(shell::ExecutableBaseName(QCoreApplication::applicationFilePath())).baseName);
        tillstore::SystemSettingsStruct& block = tillstore::SystemSettings();
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
    }
    void TearDown() override {
        // The module outlives the program's window: the next start initialises it anew.
        Finalize();
        if (window)
            programtest::endInProcess(window);
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("evs"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    QString text(const QString& sql) {
        auto q = director->Run(sql);
        return q && q->IsSuccessful() && !q->IsEmpty() ? q->Field(0).AsString().trimmed() : QStringLiteral("<none>");
    }

    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    std::unique_ptr<shell::TfrmMain> window;
};

// The start and the stop run many statements in turn: on a worker of their
// own (programtest::onWorker), as every call of the test into the objects.
using programtest::onWorker;

TEST_P(ProgramEventStart, StartCompletesTheAdvanceDayOrdersAndTheStopEndsTheRun) {
    programtest::startInProcess(window);
    objects::TEvent event;
    event.LoadFromReferenceFlag = false;
    event.ID = 501;
    QString message;
    ASSERT_TRUE(onWorker([&] {
        event.Load();
        return event.DB->IsLoaded();
    }));
    ASSERT_TRUE(onWorker([&] { return event.ValidateEventStart(message); })) << message.toStdString();
    ASSERT_TRUE(onWorker([&] { return event.PerformEventStart(); }));
    EXPECT_EQ(text(QStringLiteral("select ProgressStateID from tblEvent where ID = 501")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("select SuiteADOClosed from tblEvent where ID = 501")), QStringLiteral("Y"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from tblEventHistory where EventID = 501")), QStringLiteral("1"));
    // The till at the stand is online for the event.
    EXPECT_EQ(text(QStringLiteral("select TillID from tblEventTillOnline where EventID = 501")), QStringLiteral("201"));
    // Only the event's advance-day order is completed.
    EXPECT_EQ(text(QStringLiteral("select OrderState from tblSuiteOrder where ID = 1")), QStringLiteral("C"));
    EXPECT_EQ(text(QStringLiteral("select OrderState from tblSuiteOrder where ID = 2")), QStringLiteral("P"));
    EXPECT_EQ(text(QStringLiteral("select OrderState from tblSuiteOrder where ID = 3")), QStringLiteral("P"));

    ASSERT_TRUE(onWorker([&] { return event.ValidateEventStop(message); })) << message.toStdString();
    ASSERT_TRUE(onWorker([&] { return event.PerformEventStop(); }));
    EXPECT_EQ(text(QStringLiteral("select ProgressStateID from tblEvent where ID = 501")), QStringLiteral("2"));
    EXPECT_EQ(text(QStringLiteral("select Status from tblEventLocation where ID = 601")), QStringLiteral("P"));
    EXPECT_EQ(text(QStringLiteral("select count(*) from tblEventHistory where EventID = 501 and EndTime > StartTime")),
              QStringLiteral("1"));
    EXPECT_NE(text(QStringLiteral("select PostedBy from tblEvent where ID = 501")), QString());
    EXPECT_EQ(text(QStringLiteral("select count(*) from tblEventTillOnline where EventID = 501")), QStringLiteral("0"));
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramEventStart, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
