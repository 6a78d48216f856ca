#pragma once
// The suite-catering online database link: a connection of its own, apart
// from the program's other connections, under a name no other connection
// of the process uses. Its settings live in the machine settings store
// under kSuiteCateringOnlineKey: Driver ("QPSQL" by default, or "QSQLITE"),
// Host, Port, DatabaseName ("kelvosuite"), UserName ("kelvo2") and
// Password, scrambled as the back-office password is (there is no built-in
// password). The password is never logged or shown.
//
// Run opens the connection; a failure is shown through the error handler
// with the driver's message and answers false, and Run may be called again.
// Query failures are the caller's.
//
// Threads: the object and its queries belong to the thread that made it.

#include <memory>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

namespace objects::suites {

inline const QString kSuiteCateringOnlineKey = QStringLiteral("Software\\Kelvo POS\\Corvix\\Suite Catering Online");

struct TSuiteCateringOnlineSettings {
    QString driver = QStringLiteral("QPSQL");
    QString host;
    int port = 0;
    QString databaseName = QStringLiteral("kelvosuite");
    QString userName = QStringLiteral("kelvo2");
    QString password;
};
TSuiteCateringOnlineSettings ReadSuiteCateringOnlineSettings();
// Writes them (the password scrambled); false when the store refused.
bool WriteSuiteCateringOnlineSettings(const TSuiteCateringOnlineSettings& s);

class TSuiteCateringOnlineInterface {
public:
    TSuiteCateringOnlineInterface();
    ~TSuiteCateringOnlineInterface();
    TSuiteCateringOnlineInterface(const TSuiteCateringOnlineInterface&) = delete;
    TSuiteCateringOnlineInterface& operator=(const TSuiteCateringOnlineInterface&) = delete;

    // Reads the settings into the closed connection.
    void Initialize();
    bool Run();
    bool IsOpen() const;
    // A query on the connection; the caller owns it.
    std::unique_ptr<QSqlQuery> CreateTQuery() const;
    // Prepares the text, runs it when asked, then lets the statement go.
    void ExecuteQuery(QSqlQuery& query, const QString& sql, bool execute);
    const QString& ConnectionName() const { return name_; }

private:
    QString name_;
};

} // namespace objects::suites
