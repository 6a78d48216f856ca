#pragma once
// The back office of a program test started in SQL mode, on one engine: the
// machine settings the program's start reads and a director of the test's
// own aimed at the same place. On PostgreSQL (the server scripts/services
// starts, CORVIX_PG_*) the test gets a database of its own, made empty here
// and dropped by DropSqlBackOffice.

#include <memory>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include "framework/db/director.h"
#include "framework/db/registrydirector.h"
#include "platform/settings.h"
#include "tests/support/delayproxy.h"

namespace programtest {

// The test cluster behind a proxy `delayMs` away each way.
inline testsupport::DelayProxy::Options FarTestCluster(int delayMs) {
    testsupport::DelayProxy::Options o;
    o.targetHost = qEnvironmentVariable("CORVIX_PG_HOST").toStdString();
    o.targetPort = uint16_t(qEnvironmentVariable("CORVIX_PG_PORT").toUInt());
    o.delayMs = delayMs;
    return o;
}

// A proxy between the program and the test cluster, `delayMs` away each
// way, named in the connection settings; null (and a test failure) when it
// cannot listen.
inline std::unique_ptr<testsupport::DelayProxy> ProxyToTestCluster(int delayMs = 0) {
    auto proxy = std::make_unique<testsupport::DelayProxy>(FarTestCluster(delayMs));
    std::string why;
    if (!proxy->start(&why)) {
        ADD_FAILURE() << why;
        return nullptr;
    }
    platform::SettingsStore::machine().writeString(framework::db::kPalomirKey, QStringLiteral("ServerName"),
                                                   QStringLiteral("127.0.0.1:%1").arg(proxy->port()));
    return proxy;
}

// Empty when made, else why not. `tag` names the test's database and its
// admin connection.
inline QString MakeSqlBackOffice(framework::db::TBackend engine, const QString& sqliteFile, const QString& tag,
                                 std::unique_ptr<framework::db::TADODatabaseDirector>& director, QString& database) {
    using framework::db::kPalomirKey;
    using framework::db::TBackend;
    director = std::make_unique<framework::db::TADODatabaseDirector>(QStringLiteral("SETUP"));
    auto& m = platform::SettingsStore::machine();
    if (engine == TBackend::SQLite) {
        m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("SQLite"));
        m.writeString(kPalomirKey, QStringLiteral("ServerName"), QStringLiteral("localhost"));
        m.writeString(kPalomirKey, QStringLiteral("File"), sqliteFile);
        m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), QStringLiteral("backoffice"));
        m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), QStringLiteral("corvix"));
        m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), framework::db::Encrypt(QStringLiteral("x")));
        director->Backend = TBackend::SQLite;
        director->Location = QStringLiteral("localhost;backoffice");
        director->File = sqliteFile;
        return {};
    }
    const QString host = qEnvironmentVariable("CORVIX_PG_HOST"), port = qEnvironmentVariable("CORVIX_PG_PORT");
    const QString user = qEnvironmentVariable("CORVIX_PG_USER"), password = qEnvironmentVariable("CORVIX_PG_PASSWORD");
    if (host.isEmpty() || port.isEmpty()) return QStringLiteral("no PostgreSQL server: scripts/services start sets CORVIX_PG_*");
    database = QStringLiteral("corvix_%1_%2").arg(tag).arg(::getpid());
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), tag + QStringLiteral(".admin"));
        admin.setHostName(host);
        admin.setPort(port.toInt());
        admin.setUserName(user);
        admin.setPassword(password);
        admin.setDatabaseName(qEnvironmentVariable("CORVIX_PG_DATABASE"));
        if (!admin.open()) return admin.lastError().text();
        QSqlQuery q(admin);
        q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
        if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(database))) return q.lastError().text();
    }
    m.writeString(kPalomirKey, QStringLiteral("Backend"), QStringLiteral("PostgreSQL"));
    m.writeString(kPalomirKey, QStringLiteral("ServerName"), host + QLatin1Char(':') + port);
    m.writeString(kPalomirKey, QStringLiteral("File"), QString());
    m.writeString(kPalomirKey, QStringLiteral("DatabaseName"), database);
    m.writeString(kPalomirKey, QStringLiteral("DatabaseLogin"), user);
    m.writeString(kPalomirKey, QStringLiteral("DatabasePassword"), framework::db::Encrypt(password));
    director->Backend = TBackend::PostgreSQL;
    director->Location = host + QLatin1Char(':') + port + QLatin1Char(';') + database;
    director->Parameters = QStringLiteral("UID=%1;PWD=%2;").arg(user, password);
    return {};
}

// Drops the test's PostgreSQL database, if it made one.
inline void DropSqlBackOffice(const QString& tag, QString& database) {
    if (database.isEmpty()) return;
    const QString name = tag + QStringLiteral(".admin");
    QSqlQuery(QSqlDatabase::database(name)).exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(database));
    QSqlDatabase::removeDatabase(name);
    database.clear();
}

} // namespace programtest
