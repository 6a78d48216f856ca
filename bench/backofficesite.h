#pragma once
// The back office a business-object bench runs against: the machine
// settings of one engine (a file of the bench's own for SQLite, the server
// scripts/services starts for PostgreSQL, CORVIX_PG_*), and a fresh
// application manager whose "GLOBAL" reaches it, with the framework's
// procedures, queries and tables declared. The bench declares its own kinds
// after it, then connects and runs the set-up step.

#include <memory>
#include <utility>
#include <benchmark/benchmark.h>
#include <QSqlDatabase>
#include <QString>

#include "framework/app/appmgr.h"
#include "framework/db/appservices.h"
#include "framework/db/dbservices.h"
#include "framework/db/director.h"
#include "framework/db/procedures.h"
#include "framework/db/registrydirector.h"
#include "framework/db/schema.h"
#include "framework/db/zavaruviager.h"
#include "platform/settings.h"

namespace bench {

inline bool PostgreSQLAvailable() { return !qEnvironmentVariableIsEmpty("CORVIX_PG_HOST"); }

inline void StartBackOfficeApplication(framework::db::TBackend engine, const QString& sqliteFile) {
    namespace db = framework::db;
    platform::SettingsStore::reset();
    auto& m = platform::SettingsStore::machine();
    if (engine == db::TBackend::SQLite) {
        m.writeString(db::kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
        m.writeString(db::kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
        m.writeString(db::kPalomirKey, QStringLiteral("File"), sqliteFile);
        m.writeString(db::kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("backoffice"));
        m.writeString(db::kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
        m.writeString(db::kPalomirKey, QStringLiteral("DatabasePassword"), db::Encrypt(QStringLiteral("x")));
    } else {
        m.writeString(db::kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
        m.writeString(db::kPalomirKey, QStringLiteral("ServerName"),
                      qEnvironmentVariable("CORVIX_PG_HOST") + QLatin1Char(':') + qEnvironmentVariable("CORVIX_PG_PORT"));
        m.writeString(db::kPalomirKey, QStringLiteral("DatabaseName"), qEnvironmentVariable("CORVIX_PG_DATABASE"));
        m.writeString(db::kPalomirKey, QStringLiteral("DatabaseLogin"), qEnvironmentVariable("CORVIX_PG_USER"));
        m.writeString(db::kPalomirKey, QStringLiteral("DatabasePassword"), db::Encrypt(qEnvironmentVariable("CORVIX_PG_PASSWORD")));
    }
    db::ResetDbServices();
    framework::FreeAppMgr();
    framework::AppMgr = new framework::TApplicationManager();
    framework::AppMgr->DatasourceDirector = std::make_unique<db::TZavarUviagerConnection>();
    db::UseApplicationServices();
    db::RegisterFrameworkProcedures();
    db::RegisterFrameworkQueries();
    db::DeclareFrameworkTables();
}

// A plain connection (not yet open) to the same back office, for the anchors.
inline QSqlDatabase AddRawBackOffice(framework::db::TBackend engine, const QString& sqliteFile, const QString& name) {
    QSqlDatabase raw = QSqlDatabase::addDatabase(
        engine == framework::db::TBackend::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (engine == framework::db::TBackend::SQLite) {
        raw.setDatabaseName(sqliteFile);
    } else {
        raw.setHostName(qEnvironmentVariable("CORVIX_PG_HOST"));
        raw.setPort(qEnvironmentVariable("CORVIX_PG_PORT").toInt());
        raw.setDatabaseName(qEnvironmentVariable("CORVIX_PG_DATABASE"));
        raw.setUserName(qEnvironmentVariable("CORVIX_PG_USER"));
        raw.setPassword(qEnvironmentVariable("CORVIX_PG_PASSWORD"));
    }
    return raw;
}

// Makes the site of the engine a benchmark's first argument names (0 SQLite,
// 1 PostgreSQL) and labels the run with it; false, the run marked with the
// reason, when that engine is not to be had or its back office could not be
// set up (the site then answers ok false). Further arguments go to the
// site's constructor after the engine.
template <class Site, class... Args>
bool PrepareSite(benchmark::State& state, std::unique_ptr<Site>& site, Args&&... args) {
    const framework::db::TBackend b = state.range(0) ? framework::db::TBackend::PostgreSQL : framework::db::TBackend::SQLite;
    if (b == framework::db::TBackend::PostgreSQL && !PostgreSQLAvailable()) {
        state.SkipWithError("no PostgreSQL server (scripts/services start)");
        return false;
    }
    site = std::make_unique<Site>(b, std::forward<Args>(args)...);
    state.SetLabel(b == framework::db::TBackend::PostgreSQL ? "PostgreSQL" : "SQLite");
    if (!site->ok) {
        state.SkipWithError("the back office could not be set up");
        return false;
    }
    return true;
}

} // namespace bench
