// The data-access library as the running program in SQL mode binds it
// hands out the back office's till prompts in a batch: the record's fields
// at their offsets, the reserved byte left as the caller had it. On SQLite
// and on the PostgreSQL server that scripts/services starts.

#include <gtest/gtest.h>
#include <cstring>
#include <map>
#include <string>
#include <vector>
#include <memory>
#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "dataaccess/quenby.h"
#include "framework/app/appmgr.h"
#include "framework/db/director.h"
#include "framework/db/appservices.h"
#include "framework/db/zavaruviager.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "objects/events/eventkinds.h"
#include "objects/stock/stockkinds.h"
#include "objects/venue/venuekind.h"
#include "platform/datetime.h"
#include "platform/settings.h"
#include "shell/editions.h"
#include "tests/program/inprocess.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "updates/backoffice.h"
#include "updates/sqldataaccesscore.h"

namespace {

using framework::db::TBackend;

// The library keeps the settings folder it first read: both runs share one.
QTemporaryDir& settingsDir() {
    // Built on the first call and kept until the process exits, so the folder outlasts each
    // fixture and its path is the same for each engine.
    static QTemporaryDir dir;
    return dir;
}

// Gives each test its own program folder and a freshly seeded back office on the engine named by
// the parameter, with settings saved so that the start comes up in SQL mode. The test bodies start
// the program themselves, which lets them add rows first.
class ProgramDataBatches : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        qputenv("CORVIX_HOME", home.path().toLocal8Bit());
        qputenv("CORVIX_SETTINGS", settingsDir().path().toLocal8Bit());
        platform::SettingsStore::reset();
        // An empty string means success; otherwise it holds the reason. FAIL leaves only SetUp,
        // and TearDown still runs, which is why that checks the window and the base name before
        // using them.
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home.file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("db6"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The back office as the set-up step makes it, and a till with a
        // printer port, its location and a prompt.
        framework::db::DeclareFrameworkTables();
        // The kinds are installed before the schema is set up, since that call is handed nothing
        // but the director.
        objects::InstallVenueKinds();
        objects::rows::InstallTillKinds();
        objects::rows::InstallStockKinds();
        objects::rows::InstallEventKinds();
        ASSERT_TRUE(director->Connect()) << director->LastError.toStdString();
        const framework::db::TSetupResult r = framework::db::SetupBackOfficeSchema(*director);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // The inserts run in order and stop at the first failure. The port and the location refer
        // to rows inserted earlier by their IDs 201 and 101. The single prompt, 14, is what the
        // first test expects back.
        for (const char* sql :
             {"insert into tblLocation (ID, LogicalID, Description, TransferFromLocationID, TransferFromLocationID2, "
              "StockFamilyID, TrailerText) values (101, 1, 'Bar', 0, 0, 0, '')",
              "insert into tblTill (ID, LogicalID, Description, LocationID, KeypadID, Version, TerminalTypeID, "
              "MemoryTotal, MemoryAvailable, Snoopy, RAMFile, RAMVersion) values (201, 1, 'Till One', 101, 0, '1', 1, 0, 0, 'N', '', 0)",
              "insert into tblTillPort (TillID, ListPosition, PortNumber, PortTypeID, BaudRate) values (201, 1, 2, 9, 9600)",
              "insert into tblTillPrompt (LogicalID, Description, Definition) values (14, 'Total', 'TOTAL DUE')",
              "update tblLocation set HeaderText = 'Welcome' where ID = 101"})
            ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
        // The settings block the start reads, named after the program.
        baseName = tillstore::BaseName();
        // The old name is kept for TearDown. The new one must be in place before the block is
        // saved, or the settings would be stored under a name the start does not read.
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
        // The program's application manager (and its "GLOBAL") would
        // outlive the start and keep this back office for the next.
        framework::FreeAppMgr();
        tillstore::SystemSettings().SetDefaults();
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        // The fixture's own connection is released before the database goes, as PostgreSQL refuses
        // to drop a database that still has sessions.
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("db6"), database);
        qunsetenv("CORVIX_HOME");
        qunsetenv("CORVIX_SETTINGS");
        platform::SettingsStore::reset();
    }
    // Declared first and so destroyed last: the SQLite file lies in this folder, and the director
    // and window below are gone before it is removed.
    testsupport::TempProgramFolder home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database;
    QString baseName;
    // Held by the fixture so that TearDown can end the program even when an assertion leaves the
    // test early.
    std::unique_ptr<shell::TfrmMain> window;
};

// The cast is unchecked. Callers pass decltype of the linked function, which keeps the signature
// in step with the library's header, and they test the pointers for null before the first call.
template <class F>
F bound(const char* name) {
    return reinterpret_cast<F>(updates::SQLDataAccessCore::LoadDataAccessFunction(name));
}

TEST_P(ProgramDataBatches, TheBoundLibraryHandsOutTillPromptsInABatch) {
    framework::FreeAppMgr();
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        auto requestAll = bound<decltype(&::TillPromptBatchRequestAll)>("TillPromptBatchRequestAll");
        auto get = bound<decltype(&::TillPromptBatchGet)>("TillPromptBatchGet");
        auto close = bound<decltype(&::TillPromptBatchClose)>("TillPromptBatchClose");
        ASSERT_TRUE(requestAll && get && close);
        const int32_t batch = requestAll();
        ASSERT_GE(batch, 1);
        // The filler makes an untouched byte distinguishable from one written as zero. The ID
        // takes bytes 0 to 3, byte 4 is reserved, the description starts at 5 and the definition
        // at 261, 256 bytes later.
        std::vector<char> record(520, '\xAB');
        ASSERT_EQ(get(batch, record.data()), 1);
        int32_t logicalID = 0;
        // Copied out rather than read through a cast pointer, which would break the aliasing rules
        // for a char buffer.
        std::memcpy(&logicalID, record.data(), 4);
        EXPECT_EQ(logicalID, 14);
        EXPECT_EQ(record[4], '\xAB') << "the reserved byte";
        EXPECT_STREQ(record.data() + 5, "Total");
        EXPECT_STREQ(record.data() + 261, "TOTAL DUE");
        EXPECT_EQ(get(batch, record.data()), 0) << "one prompt";
        EXPECT_EQ(close(batch), 1);
    });
}

// Stock items by PLU: the light stock record of each listed PLU, its
// description and row key at their offsets.
TEST_P(ProgramDataBatches, TheBoundLibraryHandsOutStockItemsByTheirPLUs) {
    // Added before the start. PLU 300 is there to prove that the request filters, and the
    // category's key 901 differs from its logical ID 12 to show which of them the record carries.
    for (const char* sql :
         {"insert into tblCategory (ID, LogicalID, Description) values (901, 12, 'Beer')",
          "insert into tblStock (ID, PLU, Code, Description, ShortDescription, StockType, CategoryID, Saleable, "
          "PriceLevel01) values (401, 100, 'L1', 'Lager', 'Lgr', 'S', 901, 'Y', 4.5), "
          "(402, 200, 'C1', 'Cola', 'Cola', 'S', 0, 'Y', 2), (403, 300, 'P1', 'Pie', 'Pie', 'S', 0, 'Y', 3)"})
        ASSERT_TRUE(director->Run(QString::fromLatin1(sql))->IsSuccessful()) << sql;
    framework::FreeAppMgr();
    programtest::startInProcess(window);
    programtest::onWorker([&] {
        auto requestIDs = bound<decltype(&::StockBatchRequestIDs)>("StockBatchRequestIDs");
        auto get = bound<decltype(&::StockBatchGet)>("StockBatchGet");
        auto close = bound<decltype(&::StockBatchClose)>("StockBatchClose");
        ASSERT_TRUE(requestIDs && get && close);
        // The list holds PLUs, not row keys: 100 and 200 stand for rows 401 and 402.
        const int32_t batch = requestIDs("100,200");
        ASSERT_GE(batch, 1);
        // Keyed by PLU, so the check does not depend on the order in which the batch returns its
        // records.
        std::map<int32_t, std::pair<std::string, int32_t>> items;
        // Two records and the closing zero need three passes; the limit of five ends the loop even
        // if the batch never reports its end.
        for (int guard = 0; guard < 5; ++guard) {
            std::vector<char> record(2576, '\xAB');
            if (!get(batch, record.data()))
                break;
            int32_t plu = 0, id = 0, category = 0;
            std::memcpy(&plu, record.data(), 4);
            // The category comes back as its logical ID, 0 where the item has none, and the row
            // key follows it in the next four bytes.
            std::memcpy(&category, record.data() + 2568, 4);
            std::memcpy(&id, record.data() + 2572, 4);
            // Text and numbers are folded into one value per item. Row keys here are below 1000,
            // so the sum stays unambiguous: Lager gives 401 + 1000 * 12 = 12401, Cola 402 + 0 =
            // 402.
            items[plu] = {std::string(record.data() + 260) + "/" + std::string(record.data() + 518), id + 1000 * category};
        }
        // The price text has ten levels with two decimals. Only the first was inserted, so 4.5
        // reads as 4.50 and the other nine as 0.00.
        EXPECT_EQ(items, (std::map<int32_t, std::pair<std::string, int32_t>>{
                             {100, {"Lager/4.50,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00", 12401}},
                             {200, {"Cola/2.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00", 402}}}))
            << "PLUs 100 and 200, not 300";
        EXPECT_EQ(close(batch), 1);
    });
}

// Runs each test once per engine, with the engine's name as the suffix of the test name in place
// of an index.
INSTANTIATE_TEST_SUITE_P(Engines, ProgramDataBatches,
                         ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
