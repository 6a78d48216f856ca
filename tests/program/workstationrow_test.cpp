// This computer's workstation row, written by the real program on SQLite and
// on the PostgreSQL server that scripts/services starts: "corvix
// --setup-back-office" writes it with the tables and a second run finds it;
// a SQL-mode start on a back office without it adds it, and the next start
// finds it again. The row is a business object with a two-part key: its ID
// is the table key taken from tblTABLESTATES followed by three digits of
// the program's own, and a start that finds the row takes no new table key.

#include <gtest/gtest.h>
#include <memory>
#include <QSysInfo>
#include <QTemporaryDir>

#include "framework/db/director.h"
#include "platform/settings.h"
#include "tests/program/programrun.h"
#include "tests/program/sqlbackoffice.h"
#include "tests/support/tempfolder.h"
#include "tillstore/programvalues.h"
#include "tillstore/systemsettings.h"

namespace {

using framework::db::TBackend;

struct WorkstationRows {
    qint64 count = -1, id = 0, tableKey = -1;
};

class ProgramWorkstationRow : public ::testing::TestWithParam<TBackend> {
protected:
    void SetUp() override {
        exe = programtest::programPath();
        ASSERT_TRUE(programtest::programFound(exe));
        ASSERT_TRUE(runtime.isValid());
        qunsetenv("CORVIX_SETTINGS");
        home = std::make_unique<testsupport::TempProgramFolder>();
        platform::SettingsStore::reset();
        if (const QString why = programtest::MakeSqlBackOffice(GetParam(), home->file(QStringLiteral("backoffice.sqlite")),
                                                               QStringLiteral("ws"), director, database);
            !why.isEmpty())
            FAIL() << why.toStdString();
        // The settings block of the program's own edition, in SQL mode.
        baseName = tillstore::BaseName();
        tillstore::SetBaseName(QStringLiteral("Corvix"));
        tillstore::SystemSettingsStruct block;
        block.SetDefaults();
        block.setSqlMode(1);
        ASSERT_TRUE(tillstore::SaveSystemSettings(block));
        platform::SettingsStore::reset();
    }
    void TearDown() override {
        director.reset();
        programtest::DropSqlBackOffice(QStringLiteral("ws"), database);
        if (!baseName.isEmpty())
            tillstore::SetBaseName(baseName);
        platform::SettingsStore::reset();
        home.reset();
    }

    // The set-up step as its own run; its exit code, what it printed in out.
    int setupStep(QString& out) {
        programtest::ProgramRun run(exe, home->path(), runtime.path(), {QStringLiteral("--setup-back-office")});
        if (!run.started() || !run.process().waitForFinished(60000))
            return -1;
        out = QString::fromLocal8Bit(run.process().readAllStandardOutput() + run.process().readAllStandardError());
        return run.process().exitStatus() == QProcess::NormalExit ? run.process().exitCode() : -1;
    }

    // One SQL-mode start, ended in order once it is up: the close request is
    // taken by the event loop, after the start (and its connection) is done.
    void startAndEnd() {
        programtest::ProgramRun run(exe, home->path(), runtime.path());
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(programtest::journalHas(home->path(), QStringLiteral("Corvix Startup, version")))
            << run.process().readAllStandardError().toStdString();
        ASSERT_EQ(run.terminate(), 0) << run.process().readAllStandardError().toStdString();
        EXPECT_FALSE(programtest::journalOf(home->path()).contains(QStringLiteral("workstation identity")))
            << programtest::journalOf(home->path()).toStdString();
    }

    // This computer's rows, and the table key of tblWorkstation.
    WorkstationRows rows() {
        WorkstationRows r;
        if (!director->Connect())
            return r;
        auto q = director->Run(QStringLiteral("select ID, ComputerName from tblWorkstation"));
        if (!q->IsSuccessful())
            return r;
        r.count = 0;
        for (q->First(); !q->GetEOF(); q->Next()) {
            if (q->FieldByName(QStringLiteral("ComputerName")).AsString() != QSysInfo::machineHostName())
                continue;
            ++r.count;
            r.id = q->FieldByName(QStringLiteral("ID")).AsInt64();
        }
        q.reset();
        auto k = director->Run(QStringLiteral("select KeyValue from tblTABLESTATES where TableName = 'tblWorkstation'"));
        if (k->IsSuccessful() && !k->IsEmpty())
            r.tableKey = k->Field(0).AsInt64();
        return r;
    }

    static void expectTwoPartKey(const WorkstationRows& r) {
        EXPECT_GT(r.tableKey, 0);
        EXPECT_EQ(r.id / 1000, r.tableKey) << r.id;
        EXPECT_GT(r.id % 1000, 0) << r.id;
    }

    QString exe;
    QTemporaryDir runtime;
    std::unique_ptr<testsupport::TempProgramFolder> home;
    std::unique_ptr<framework::db::TADODatabaseDirector> director;
    QString database, baseName;
};

TEST_P(ProgramWorkstationRow, TheSetupStepWritesTheRowAndTheStepAndTheStartFindItAgain) {
    QString out;
    ASSERT_EQ(setupStep(out), 0) << out.toStdString();
    const WorkstationRows made = rows();
    ASSERT_EQ(made.count, 1) << out.toStdString();
    expectTwoPartKey(made);
    EXPECT_TRUE(out.contains(QStringLiteral("Workstation %1: ID %2.").arg(QSysInfo::machineHostName()).arg(made.id)))
        << out.toStdString();

    director->Disconnect();
    ASSERT_EQ(setupStep(out), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("0 tables created"))) << out.toStdString();
    const WorkstationRows again = rows();
    EXPECT_EQ(again.count, 1);
    EXPECT_EQ(again.id, made.id);
    EXPECT_EQ(again.tableKey, made.tableKey);

    director->Disconnect();
    startAndEnd();
    const WorkstationRows started = rows();
    EXPECT_EQ(started.count, 1);
    EXPECT_EQ(started.id, made.id);
    EXPECT_EQ(started.tableKey, made.tableKey);
}

// The step makes the tables and columns of every unit the running program
// reads through, not only those of the units the entry has installed before
// it: a back office it made serves the program's event list, suite orders,
// till ports and clerk types.
TEST_P(ProgramWorkstationRow, TheSetupStepMakesTheColumnsTheRunningProgramReads) {
    QString out;
    ASSERT_EQ(setupStep(out), 0) << out.toStdString();
    ASSERT_TRUE(director->Connect());
    for (const char* read : {"select DeliveryLeadTimeDays, PostedTime, CashroomClosed, WantDisplay from tblEvent",
                             "select EventID, SuiteID, CustomerID, TableNumber, OrderType, RequestType from tblSuiteOrder",
                             "select ListPosition, PortType2ID from tblTillPort",
                             "select ClerkTypeID, AccessLevelID from tblClerkTypeAccessLevel",
                             "select ClerkTypeID from tblLocationClerkType"})
        EXPECT_TRUE(director->Run(QString::fromLatin1(read))->IsSuccessful()) << read;
}

TEST_P(ProgramWorkstationRow, ASqlModeStartAddsTheRowAndTheNextStartFindsIt) {
    // The back office as the set-up step makes it, without the row.
    QString out;
    ASSERT_EQ(setupStep(out), 0) << out.toStdString();
    const WorkstationRows before = rows();
    ASSERT_TRUE(director->Run(QStringLiteral("delete from tblWorkstation"))->IsSuccessful());
    ASSERT_EQ(rows().count, 0);
    director->Disconnect();

    startAndEnd();
    const WorkstationRows added = rows();
    ASSERT_EQ(added.count, 1);
    expectTwoPartKey(added);
    EXPECT_NE(added.id, before.id);

    director->Disconnect();
    startAndEnd();
    const WorkstationRows found = rows();
    EXPECT_EQ(found.count, 1);
    EXPECT_EQ(found.id, added.id);
    EXPECT_EQ(found.tableKey, added.tableKey);
}

INSTANTIATE_TEST_SUITE_P(Engines, ProgramWorkstationRow, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         [](const auto& info) { return info.param == TBackend::SQLite ? "SQLite" : "PostgreSQL"; });

} // namespace
