#pragma once
// Back-office test fixtures: a director on a fresh SQLite file or on a fresh
// schema of the PostgreSQL server that scripts/services starts, and the
// services seam recording what the user would have been shown.

#include <memory>
#include <mutex>
#include <optional>
#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QStringList>

#include "framework/db/director.h"
#include "tests/support/tempfolder.h"

namespace dbtest {

struct PgSettings {
    QString host;
    int port = 0;
    QString user, password, database;
};
// The server's settings; fails the test when there is no server.
std::optional<PgSettings> Pg();

// The port by which the code under test reaches the server. It is the
// server's own, unless CORVIX_PG_DELAY_MS names a delay: then it is the port
// of a delaying proxy in front of the server (each chunk held that many ms
// each way, as a back office at head office is), made on first use and kept
// for the process. The fixture's own connections (set-up, checks) always go
// to the server directly. 0 when there is no server or no proxy could start.
int PgPortUnderTest();

// A database of this test process on the server, made on first use.
QString PgTestDatabase();

const char* EngineName(framework::db::TBackend b);

// Points a director at the fixture's database.
void Aim(framework::db::TDatabaseDirector& d, framework::db::TBackend backend, const QString& sqliteFile);

// What reached the user and the log. Workers of a test may report at the
// same time: each record is added under the lock.
struct Recorded {
    QStringList boxes, memos, questions, logs;
    bool answer = true; // what a question is answered
    std::mutex mu;
};
void RecordServices(Recorded& r);

// A second connection that holds a write lock on a table.
class LockHolder {
public:
    LockHolder(framework::db::TBackend backend, const QString& sqliteFile, const QString& table);
    ~LockHolder();
    void Hold();
    void Release();

private:
    framework::db::TBackend backend_;
    QString name_, table_;
    bool held_ = false;
};

// Runs one statement on its own connection (set-up and checks of a test).
QVariant Raw(framework::db::TBackend backend, const QString& sqliteFile, const QString& sql);

class EngineTest : public ::testing::TestWithParam<framework::db::TBackend> {
protected:
    void SetUp() override;
    void TearDown() override;
    framework::db::TBackend backend() const { return GetParam(); }
    // A new director named so, aimed at this test's database (not connected).
    std::unique_ptr<framework::db::TADODatabaseDirector> MakeDirector(const QString& name = QStringLiteral("GLOBAL"));
    QVariant Raw(const QString& sql) { return dbtest::Raw(backend(), sqliteFile_, sql); }
    QString sqliteFile() const { return sqliteFile_; }

    std::unique_ptr<testsupport::TempProgramFolder> folder_;
    Recorded rec_;
    std::unique_ptr<framework::db::TADODatabaseDirector> db_;
    QString sqliteFile_;
};

std::string ParamName(const ::testing::TestParamInfo<framework::db::TBackend>& info);

#define DB_ENGINES                                                                                       \
    ::testing::Values(framework::db::TBackend::SQLite, framework::db::TBackend::PostgreSQL), dbtest::ParamName

} // namespace dbtest
