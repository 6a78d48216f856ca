/*
 * Keeps one named Qt SQL connection whose settings come from the machine settings store. The
 * constructor picks a unique name and registers the connection closed; Run opens it, and queries
 * made by CreateTQuery reach it by that name. The object holds only the name, so the methods look
 * the connection up with false as the second argument, which stops Qt from opening it on its own.
 */
#include "objects/suites/onlineinterface.h"

#include <atomic>
#include <QSqlError>

#include "framework/bo/boservices.h"
#include "framework/db/registrydirector.h"
#include "platform/settings.h"

namespace objects::suites {

TSuiteCateringOnlineSettings ReadSuiteCateringOnlineSettings() {
    platform::SettingsStore& m = platform::SettingsStore::machine();
    const QString& k = kSuiteCateringOnlineKey;
    TSuiteCateringOnlineSettings s;
    s.driver = m.readString(k, QStringLiteral("Driver")).value_or(s.driver);
    s.host = m.readString(k, QStringLiteral("Host")).value_or(s.host);
    // A missing port reads as 0, which Initialize takes as "leave the driver's own port".
    s.port = m.readInteger(k, QStringLiteral("Port")).value_or(0);
    s.databaseName = m.readString(k, QStringLiteral("DatabaseName")).value_or(s.databaseName);
    s.userName = m.readString(k, QStringLiteral("UserName")).value_or(s.userName);
    s.password = framework::db::Decrypt(m.readString(k, QStringLiteral("Password")).value_or(QString()));
    return s;
}

bool WriteSuiteCateringOnlineSettings(const TSuiteCateringOnlineSettings& s) {
    platform::SettingsStore& m = platform::SettingsStore::machine();
    const QString& k = kSuiteCateringOnlineKey;
    // The chain stops at the first value the store refuses; values written before it stay written.
    return m.writeString(k, QStringLiteral("Driver"), s.driver) && m.writeString(k, QStringLiteral("Host"), s.host) &&
           m.writeInteger(k, QStringLiteral("Port"), s.port) &&
           m.writeString(k, QStringLiteral("DatabaseName"), s.databaseName) &&
           m.writeString(k, QStringLiteral("UserName"), s.userName) &&
           m.writeString(k, QStringLiteral("Password"), framework::db::Encrypt(s.password));
}

TSuiteCateringOnlineInterface::TSuiteCateringOnlineInterface() {
    // Atomic, so that objects made on two threads at once still get different names.
    static std::atomic<int> serial{0};
    name_ = QStringLiteral("SuiteCateringOnlineInterfaceSession_%1").arg(++serial);
    Initialize();
}

TSuiteCateringOnlineInterface::~TSuiteCateringOnlineInterface() {
    {
        // The handle lives in its own block because removeDatabase expects no QSqlDatabase copy of
        // the connection to be left.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name_);
}

void TSuiteCateringOnlineInterface::Initialize() {
    const TSuiteCateringOnlineSettings s = ReadSuiteCateringOnlineSettings();
    {
        QSqlDatabase old = QSqlDatabase::database(name_, false);
        if (old.isValid())
            old.close();
    }
    // On the first call there is no such connection and this does nothing. On a later call,
    // queries made before it stop working.
    QSqlDatabase::removeDatabase(name_);
    QSqlDatabase db = QSqlDatabase::addDatabase(s.driver, name_);
    db.setHostName(s.host);
    if (s.port > 0)
        db.setPort(s.port);
    db.setDatabaseName(s.databaseName);
    db.setUserName(s.userName);
    db.setPassword(s.password);
    // The option belongs to the PostgreSQL client and counts seconds; it bounds the wait for a
    // server that does not answer.
    if (s.driver == QLatin1String("QPSQL"))
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
}

bool TSuiteCateringOnlineInterface::Run() {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    if (!db.isValid()) {
        framework::bo::ShowError(QStringLiteral("The suite catering online database driver is not available."), 0);
        return false;
    }
    if (db.isOpen())
        return true;
    if (db.open())
        return true;
    // The driver's text names the server, never the password.
    framework::bo::ShowError(db.lastError().text(), 0);
    return false;
}

bool TSuiteCateringOnlineInterface::IsOpen() const {
    QSqlDatabase db = QSqlDatabase::database(name_, false);
    return db.isValid() && db.isOpen();
}

std::unique_ptr<QSqlQuery> TSuiteCateringOnlineInterface::CreateTQuery() const {
    return std::make_unique<QSqlQuery>(QSqlDatabase::database(name_, false));
}

void TSuiteCateringOnlineInterface::ExecuteQuery(QSqlQuery& query, const QString& sql, bool execute) {
    query.prepare(sql);
    if (execute)
        query.exec();
    // Releases the result, so no rows can be read from the query after this call.
    query.finish();
}

} // namespace objects::suites
